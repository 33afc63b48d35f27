#pragma once
// The size of the program's windows: every window opens inside the available
// area of its screen (the desktop without its panels), at the size the user
// gave it the last time when the program keeps sizes, else at its preferred
// size. Windows whose content is larger than a small screen lay it out in
// scroll areas, so that their buttons stay on the screen.
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace tz::gui {

// The area a window may take on the screen it is (or will be) shown on: the
// screen of the window, else of its parent, else the primary screen.
QRect availableArea(const QWidget *w);

// Sizes a window before it is shown: the size kept for it (by its object
// name) when there is one, else `preferred` (an empty size: its layout's
// preferred size); never larger than the available area, never smaller than
// its layout needs. A size the user then gives it is kept when it is closed.
// Called again while the window is shown it takes `preferred` within the same
// bounds (a window that grows for content it shows now).
void fitWindow(QWidget *window, QSize preferred = {});

// Where the sizes the user gave the windows are kept: the program's settings
// file (section "Okna"). Without one (the command line, tests) no size is kept.
void setWindowSizeFile(const QString &iniPath);
QString windowSizeFile();

} // namespace tz::gui
