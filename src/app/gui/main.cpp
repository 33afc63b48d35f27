// TAVO ZZ: the desktop program.
#include "savefile.h"
#include "datamodule.h"
#include "mainwindow.h"
#include "formwidgets.h"
#include "program.h"
#include "prompts.h"
#include "serverstart.h"
#include "splash.h"
#include "widgetplaces.h"
#ifdef TZ_HAVE_REPORTS
#include "reportwindows.h"
#endif
#ifdef TZ_HAVE_DESIGNER
#include "designer.h"
#endif
#ifdef TZ_HAVE_ACCESSORY_CARDS
#include "accessorycard.h"
#endif
#ifdef TZ_HAVE_EQUIPMENT_CARDS
#include "gui/equipmentcard.h"
#include "gui/inspectionwindow.h"
#endif
#ifdef TZ_HAVE_PERSON_FORMS
#include "personform.h"
#endif
#ifdef TZ_HAVE_STRUCTURE_CARDS
#include "constructioncard.h"
#include "windowsize.h"
#endif

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char **argv)
{
    tz::keepNewFilesPrivate();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAVO ZZ"));
    QApplication::setApplicationVersion(QStringLiteral("5.0.0"));
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // the wheel never changes an input widget the user is not in
    tz::gui::installInputGuards();
    // the real-input tests find the widgets by their place on the screen
    if (const QString places = qEnvironmentVariable("TAVOZZ_TEST_GEOMETRY"); !places.isEmpty())
        tz::gui::startWidgetPlaces(places);
    // the standard dialogs speak Czech; without the translations they stay in English
    QString translations;
    if (!tz::gui::installCzechTranslations(&translations))
        qWarning("Czech translations of Qt not found in %s", qPrintable(translations));
#ifdef TZ_HAVE_REPORTS
    tz::rep::gui::installReportWindows();
#endif
#ifdef TZ_HAVE_DESIGNER
    tz::rep::design::installReportDesigner();   // "Oprava předlohy..." of every report
#endif

#ifdef TZ_HAVE_ACCESSORY_CARDS
    tz::acc::registerAccessoryForms();
#endif
#ifdef TZ_HAVE_EQUIPMENT_CARDS
    tz::eq::registerEquipmentForms();
    tz::eq::registerInspectionWindows();   // the card opens an inspection in its window
#endif
#ifdef TZ_HAVE_PERSON_FORMS
    tz::per::registerPersonForms();
#endif
#ifdef TZ_HAVE_STRUCTURE_CARDS
    tz::ok::registerStructureForms();
#endif
    tz::gui::TFStart splash;
    splash.show();
    app.processEvents();

    // started from the desktop's launcher (in the home folder): the program folder ~/TavoZZ
    QString folderError;
    const tz::app::ProgramFolder folder = tz::app::ProgramFolder::enterAtStart(&folderError);
    if (!folderError.isEmpty()) {
        splash.hide();
        tz::gui::showError(nullptr, folderError);
        return 1;
    }
    tz::db::Database db;
    try {
        // the settings name a server ([Databaze]) or leave the data directory
        tz::db::ServerAddress server = tz::app::configuredServer(folder);
        if (server.isEmpty()) {
            tz::app::openDataDirectory(db, folder, true);
        } else {
            // a silent server: the user tries again or quits
            if (!tz::gui::openServerAtStart(db, server, &splash))
                return 1;
        }
    } catch (const tz::db::Error &e) {
        splash.hide();
        tz::gui::showError(nullptr, e.userText());
        return 1;
    }
    // a list whose rest could not be read while the program was idle says so
    tz::db::Dataset::onReadFailed = [](const QString &text) {
        QTimer::singleShot(0, qApp, [text] { tz::gui::showError(nullptr, text); });
    };
    tz::db::TDM dm(&db);
    // the sizes the user gives the windows are kept in the program's settings
    tz::gui::setWindowSizeFile(folder.iniPath());
    int rc = 0;
    {
        tz::gui::TF_Main w(folder, dm);
        splash.hide();
        w.showMaximized();
        rc = app.exec();
    }
    db.close();
    return rc;
}
