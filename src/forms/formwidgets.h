#pragma once
// Small widgets the program's windows build alike, and the rules every form's
// input widgets follow.
#include <QString>

class QComboBox;
class QPushButton;
class QWidget;

namespace tz::gui {

// A push button with its object name (tests and handlers find it by that
// name) that does not take Enter for itself: Enter stays with the window's
// default action or the focused list.
QPushButton *namedButton(const QString &caption, const QString &name, QWidget *parent = nullptr);

// Input widgets never change a value by themselves, in every window of the
// program (installed once for the application, the first call does it):
// the mouse wheel over a combo box, spin box or date edit that does not have
// the focus scrolls the surrounding view (the card) instead of stepping the
// value; only a widget the user has clicked into or tabbed to takes the wheel.
// The wheel itself never gives such a widget the focus (their focus policy is
// Qt::StrongFocus), or a real notch would focus the box and then change it.
void installInputGuards();

// The same for a record form, and Enter in any of its one-line fields (edits,
// combo boxes, spin boxes, check and radio buttons) moves to the next field
// instead of pressing the form's buttons: Enter never prints, stores or closes
// a card. Multi-line notes keep Enter for a new line, buttons for a click.
void guardRecordForm(QWidget *form);

// An editable pick list of numbers (periods, intervals) keeps what the user
// types: "3" stays 3 although "36" is offered, Tab and leaving keep it too.
void keepTypedText(QComboBox *c);

} // namespace tz::gui
