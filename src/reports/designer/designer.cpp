/*
 * Connects the report engine to the designer and runs the designer in two ways.
 * installReportDesigner puts editReport into the output backend. editReport loads a report's
 * definition from the lines stored in the report or from its definition file, then runs the
 * designer window. runStandalone does the same for one file with no report and turns the result
 * into an exit code. Both keep a waiting window up until the designer window is built, and both
 * close it before any error message.
 */
#include "designer.h"

#include "designdocument.h"
#include "designerdialogs.h"
#include "designersettings.h"
#include "designerwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace tz::rep::design {

namespace {
bool askCreate(const QString &path)
{
    return showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                       QStringLiteral("Nebyl nalezen soubor s předlohou tiskové sestavy \"%1\". Založit nový?").arg(path));
}
} // namespace

QString settingsFile(const TSestava *rep)
{
    // With no report, the engine's default name is used.
    const QString name = rep ? rep->IniFileName : QStringLiteral("SestDLL.ini");
    // An empty or absolute name is returned unchanged. A relative one is resolved against the
    // current folder at the time of the call.
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QDir::current().filePath(name);
}

void installReportDesigner()
{
    // The current backend is copied so its other entries are kept; only the edit entry is
    // replaced.
    OutputBackend b = outputBackend();
    b.edit = &editReport;
    setOutputBackend(b);
}

TSestError editReport(TSestava &rep)
{
    WaitWindow wait(QApplication::activeWindow());
    // showNow processes events, so the waiting window is painted before the loading below blocks
    // the event loop.
    wait.showNow();
    const DesignerSettings settings = DesignerSettings::load(settingsFile(&rep));
    DesignDocument doc;
    QList<QStringList> detailFields;
    // The details give one field list each, in the order details() returns them.
    for (TSestavaTyp *d : rep.details())
        detailFields << d->fieldNames;
    LoadStatus st;
    // A stored report keeps its definition as lines in Predloha. Saving then writes those lines
    // back into the report instead of a file, and always reports success.
    if (rep.IsStored) {
        st = doc.openLines(rep.Predloha, rep.Popis, rep.fieldNames, detailFields);
        doc.setSaveOverride([&rep](const TPredloha &lines) {
            rep.Predloha = lines;
            return LoadStatus{};
        });
    } else {
        st = doc.openForEditing(rep.DefinitionFileName(), &askCreate, rep.fieldNames, detailFields);
    }
    // The waiting window is closed first so the error message is not hidden behind it. An empty
    // message shows nothing, but the caller still gets seCteniPredlohy.
    if (!st.ok()) {
        wait.close();
        if (!st.message.isEmpty())
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), st.message);
        return seCteniPredlohy;
    }
    // Parameters and field labels come from the running report and are copied only after a
    // successful open.
    doc.report().Parametry = rep.Parametry;
    doc.report().fieldLabels = rep.fieldLabels;
    DesignerWindow w(&doc, &rep, settings, QApplication::activeWindow());
    w.setSettingsFile(settingsFile(&rep));
    wait.close();
    return w.run();
}

int runStandalone(const QString &path)
{
    WaitWindow wait;
    wait.showNow();
    const DesignerSettings settings = DesignerSettings::load(settingsFile(nullptr));
    DesignDocument doc;
    const LoadStatus st = doc.openForEditing(path, &askCreate);
    if (!st.ok()) {
        wait.close();
        if (!st.message.isEmpty())
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), st.message);
        return 2;
    }
    DesignerWindow w(&doc, nullptr, settings);
    w.setSettingsFile(settingsFile(nullptr));
    wait.close();
    const TSestError e = w.run();
    // Exit codes are 2 for a load failure, 0 for seOK and 1 for any other result of the window.
    return e == seOK ? 0 : 1;
}

} // namespace tz::rep::design
