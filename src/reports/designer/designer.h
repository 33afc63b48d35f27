#pragma once
// Entry points of the report designer.
//
//   QApplication app(argc, argv);
//   tz::rep::gui::installReportWindows();
//   tz::rep::design::installReportDesigner();   // TSestava::Edit() and the preview's
//                                                // "Oprava předlohy..." open the designer
//
// editReport() is what Edit() runs: the "Čekejte prosím" window, the definition
// loaded with the report's fields (a missing file offered for creation), the
// designer window until "Konec oprav". runStandalone() is the program
// tavozz-designer: one definition file without the program's data.
#include "sestava.h"

namespace tz::rep::design {

void installReportDesigner();
TSestError editReport(TSestava &rep);
// Exit code of the program: 0 when the window closed with nothing unsaved.
int runStandalone(const QString &path);

// The engine's settings file of a report ("SestDLL.ini" in the current folder).
QString settingsFile(const TSestava *rep);

} // namespace tz::rep::design
