#pragma once
// Small widgets the program's windows build alike.
#include <QString>

class QPushButton;
class QWidget;

namespace tz::gui {

// A push button with its object name (tests and handlers find it by that
// name) that does not take Enter for itself: Enter stays with the window's
// default action or the focused list.
QPushButton *namedButton(const QString &caption, const QString &name, QWidget *parent = nullptr);

} // namespace tz::gui
