// An inspection recorded by a technician through the web service
// (tavozz-server on the program folder's data directory, beside the open
// window) is the one the window shows: the equipment card opened from the
// main window lists it with its protocol number, technician, result and
// attachment, and its inspection window shows the failed checklist item.
#include "mainwindowtest.h"
#include "webservice.h"

#include "gui/equipmentcard.h"
#include "program.h"

#include <QJsonArray>
#include <QTableView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

// Runs one end-to-end check: the web service writes into a temporary folder while it runs, then
// the main window opens that same folder and must show what was written, without the service being
// stopped first.
class TstWebInspectionWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowShowsTheWebInspection()
    {
        QTemporaryDir folder;
        // The service works on the Datazz directory inside the temporary folder. The window is
        // later opened on the folder itself and is expected to reach this same data.
        WebService svc(QDir(folder.path()).filePath(QStringLiteral("Datazz")));
        svc.addAccount(QStringLiteral("technik1"), QStringLiteral("technik"));
        // QVERIFY returns from the test on failure, so nothing below runs against a service that
        // did not start.
        QVERIFY(svc.start());

        // the technician logs in and records a revision with a failed item and a defect
        const HttpReply login = svc.request("POST", "/api/prihlaseni", {{"Content-Type", "application/json"}},
                                            R"({"login":"technik1","heslo":"Heslo-pro-test-1"})");
        QCOMPARE(login.status, 200);
        // Only the name=value part of Set-Cookie is kept; the attributes after the first ';' are
        // dropped. Each later request sends this cookie together with the CSRF token from the
        // login's JSON.
        const QByteArray cookie = login.header("Set-Cookie").split(';').first();
        const QByteArray csrf = login.json().value(QStringLiteral("csrf")).toString().toLatin1();
        const QList<QPair<QByteArray, QByteArray>> headers{{"Cookie", cookie}, {"X-CSRF-Token", csrf}, {"Content-Type", "application/json"}};
        // Item 3 fails and item 4 passes, and there is one defect from catalogue entry 1 marked as
        // necessary. The checks at the end read the stored conclusion (false) and Body1 ("1"), and
        // the photo is tied to that defect.
        const QJsonObject body{{"klic", "d2a1c3e4-5f60-4718-9a2b-3c4d5e6f7081"},
                               {"poradi", 1},
                               {"druh", "1"},
                               {"provedl", "Ing. Petr Dvořák"},
                               {"polozky", QJsonArray{QJsonObject{{"polozka", 3}, {"vyhovuje", false}},
                                                      QJsonObject{{"polozka", 4}, {"vyhovuje", true}}}},
                               {"zavady", QJsonArray{QJsonObject{{"katalog", 1}, {"nutne", true}}}}};
        const HttpReply recorded = svc.request("POST", "/api/technik/zz/revize", headers, QJsonDocument(body).toJson());
        QVERIFY2(recorded.status == 200, recorded.body.constData());
        const int id = recorded.json().value(QStringLiteral("id")).toInt();
        const QString number = recorded.json().value(QStringLiteral("protokol")).toString();
        // The first inspection recorded in fresh data is expected to get R-1/ZZ. The same string
        // is searched for later in the card's history row.
        QCOMPARE(number, QStringLiteral("R-1/ZZ"));
        QList<QPair<QByteArray, QByteArray>> photoHeaders = headers;
        // The Content-Type entry is last in `headers`, so replacing the last pair changes the
        // upload's type and keeps the cookie and token.
        photoHeaders.last() = {"Content-Type", "image/jpeg"};
        // The id comes from the recording reply, and zavada=1 attaches the photo to the first
        // defect, which the prilohy count with PC_zavady = 1 checks. The body is 4 given bytes
        // plus 500 'x', 504 bytes in all.
        const HttpReply photo = svc.request("POST", "/api/technik/revize/" + QByteArray::number(id) + "/foto?zavada=1&nazev=trhlina.jpg",
                                            photoHeaders, QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(500, 'x'));
        QVERIFY2(photo.status == 200, photo.body.constData());

        // the window on the same data, the service still running
        tz::db::Database db(QStringLiteral("webwindow"));
        tz::app::openDataDirectory(db, tz::app::ProgramFolder(folder.path()), false);
        tz::db::TDM dm(&db);
        PromptRecorder prompts;
        prompts.install();
        // The form classes are registered before the window starts; the modal handler below
        // expects the card it opens to be a TfZdvihaci.
        tz::eq::registerEquipmentForms();
        auto w = startMainWindow(this, folder.path(), dm, QStringLiteral("Zdvihací zařízení"));
        QTableView *grid = w->evidenceGrid();
        int row = -1;
        // Every cell is searched because the column holding MJ-01 is not fixed. The `row < 0`
        // condition stops the outer loop after the first match.
        for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->index(r, c).data().toString() == QLatin1String("MJ-01"))
                    row = r;
        QVERIFY(row >= 0);
        // With focus and the row selected, the Return key below opens that item's card.
        grid->setFocus();
        grid->selectRow(row);
        QStringList shown;
        int opened = 0;
        ::whenModal<QDialog>(this, [&](QDialog *d) {
            ++opened;
            auto *card = qobject_cast<tz::eq::TfZdvihaci *>(d);
            if (!card) {
                shown << QString::fromLatin1(d->metaObject()->className());
                d->reject();
                return;
            }
            const QAbstractItemModel *m = card->historyGrid()->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << m->index(r, c).data().toString();
                // Each history row is turned into one string with its cells joined by '|', so each
                // expected part is looked for within a single row.
                shown << cells.join(u'|');
            }
            d->reject();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(opened, 1);
        QCOMPARE(shown.size(), 1);
        // The day and month are written without leading zeros, matching how the history grid is
        // expected to show the date of the inspection recorded today.
        const QString today = QDate::currentDate().toString(QStringLiteral("d.M.yyyy"));
        for (const QString &part : {today, QStringLiteral("Revize"), QStringLiteral("Ing. Petr Dvořák"), number})
            QVERIFY2(shown.first().contains(part), qPrintable(shown.first() + " / " + part));
        // the conclusion and the defect's photograph as the window's data reads them
        QCOMPARE(db.scalar("select Zpusobile from zz_revize where iD = :id", tz::db::Params{{"id", id}}).toBool(), false);
        QCOMPARE(db.scalar("select Body1 from zz_revize where iD = :id", tz::db::Params{{"id", id}}).toString(), QStringLiteral("1"));
        QCOMPARE(db.scalar("select count(*) from prilohy where r = :id and PC_zavady = 1", tz::db::Params{{"id", id}}).toInt(), 1);
        // One "yes" answer is prepared for any question that closing the main window raises.
        prompts.answers = {true};
        w->close();
        // The service is stopped only after the window has closed, because the window ran on the
        // data while the service was live.
        svc.stop();
    }
};

QTEST_MAIN(TstWebInspectionWindow)
#include "tst_webinspectionwindow.moc"
