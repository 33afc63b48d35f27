#include "formwidgets.h"

#include <QPushButton>

namespace tz::gui {

QPushButton *namedButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace tz::gui
