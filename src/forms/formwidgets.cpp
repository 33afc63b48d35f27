#include "formwidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

namespace tz::gui {

QPushButton *namedButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

namespace {

const char *const kEnterMovesOn = "tzEnterMovesToNextField";

// The combo box or spin box a widget is, or belongs to (their inner edits).
QWidget *valueWidget(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            return p;
        if (p->isWindow() || qobject_cast<QAbstractItemView *>(p))
            break;
    }
    return nullptr;
}

// A spontaneous wheel event gives the focus to the widget under the pointer
// whose policy includes Qt::WheelFocus (combo and spin boxes have it) before
// any event filter sees the event: the guard would find the box focused and let
// the notch change it. Such a box takes the focus by a click or Tab only.
void noFocusByWheel(QObject *o)
{
    if (!qobject_cast<QComboBox *>(o) && !qobject_cast<QAbstractSpinBox *>(o))
        return;
    auto *w = static_cast<QWidget *>(o);
    if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

bool hasFocusWithin(QWidget *w)
{
    QWidget *f = QApplication::focusWidget();
    return w->hasFocus() || (f && w->isAncestorOf(f));
}

class InputGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Polish) {
            noFocusByWheel(o);
            return false;
        }
        if (e->type() == QEvent::Wheel) {
            auto *w = qobject_cast<QWidget *>(o);
            QWidget *box = w ? valueWidget(w) : nullptr;
            if (!box || hasFocusWithin(box))
                return false;
            auto *we = static_cast<QWheelEvent *>(e);
            scrollAround(box, we);
            // handled here: the notch goes to no parent of the box
            we->accept();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
                return false;
            if (k->modifiers() & ~(Qt::KeypadModifier))
                return false;
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || !w->window()->property(kEnterMovesOn).toBool() || !isField(w))
                return false;
            // as Tab does: the next field of the form
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &tab);
            return true;
        }
        return false;
    }

private:
    static bool isField(QWidget *w)
    {
        if (valueWidget(w))
            return true;
        if (auto *le = qobject_cast<QLineEdit *>(w))
            return !qobject_cast<QAbstractItemView *>(le->parentWidget() ? le->parentWidget()->parentWidget() : nullptr);
        auto *b = qobject_cast<QAbstractButton *>(w);
        return b && b->isCheckable() && !qobject_cast<QPushButton *>(w);
    }

    // The wheel goes to the view the widget sits in (the card's scroll area).
    static void scrollAround(QWidget *box, QWheelEvent *we)
    {
        for (QWidget *p = box->parentWidget(); p; p = p->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(p);
            if (!area)
                continue;
            QWidget *vp = area->viewport();
            QWheelEvent copy(vp->mapFromGlobal(we->globalPosition()), we->globalPosition(), we->pixelDelta(),
                             we->angleDelta(), we->buttons(), we->modifiers(), we->phase(), we->inverted(), we->source());
            QCoreApplication::sendEvent(vp, &copy);
            return;
        }
    }
};

} // namespace

void installInputGuards()
{
    static QPointer<QObject> guard;
    if (guard || !qApp)
        return;
    guard = new InputGuard(qApp);
    qApp->installEventFilter(guard);
    // the boxes polished before the guard was there
    for (QWidget *w : QApplication::allWidgets())
        noFocusByWheel(w);
}

void guardRecordForm(QWidget *form)
{
    installInputGuards();
    form->setProperty(kEnterMovesOn, true);
    for (QWidget *w : form->findChildren<QWidget *>())
        noFocusByWheel(w);
}

void keepTypedText(QComboBox *c)
{
    // no inline completion: the typed text is the value
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
}

} // namespace tz::gui
