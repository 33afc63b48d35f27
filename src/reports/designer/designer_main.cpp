// tavozz-designer FILE.pts: the report designer on one definition file.
#include "designer.h"
#include "reportwindows.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAVO ZZ - Oprava předlohy"));
    // Sets the Czech locale as the application default, so default-constructed QLocale objects
    // format Czech-style.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QStringList args = app.arguments().mid(1);
    // Exactly one argument is required, and one starting with '-' is refused rather than opened as
    // a file. Usage errors exit with 2, like a failed load.
    if (args.size() != 1 || args[0].startsWith(u'-')) {
        QTextStream(stderr) << "Použití: tavozz-designer SOUBOR.pts\n";
        return 2;
    }
    tz::rep::gui::installReportWindows();
    tz::rep::design::installReportDesigner();
    return tz::rep::design::runStandalone(args[0]);
}
