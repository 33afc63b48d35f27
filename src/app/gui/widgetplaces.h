#pragma once
// Where the widgets of the window in front are on the screen, written for the
// tests that drive the real program with real X input (the pointer is moved
// to a widget found by its name, never to a guessed pixel).
#include <QString>

namespace tz::gui {

// Writes, twenty times a second, into `file` (replaced as a whole each time):
//   tick N
//   window NAME CLASS x y w h          (the modal dialog or active window)
//   focus NAME CLASS                   (the widget with the keyboard focus)
//   toplevel NAME CLASS x y w h        (every visible window, for the record)
//   w NAME CLASS x y w h vx vy vw vh FLAGS VALUE
// one `w` line for every visible named widget of that window, in screen
// coordinates: the whole widget, then the part of it not scrolled or clipped
// away; FLAGS are letters: e enabled, f has the focus, t takes typed text,
// d the window's default button; VALUE is what an input widget shows. The
// rows of a named list follow it as NAME#ROW (c: the current row; the value
// is the row's texts), the scroll areas as area#N, the items of the menu bar
// and of an open menu as menu:NAME.
// Started by main() when TAVOZZ_TEST_GEOMETRY names the file.
void startWidgetPlaces(const QString &file);

} // namespace tz::gui
