// The main window with another workstation on the same data: the status bar
// names the open database, "Obnovit" (F5) shows rows stored elsewhere, and a
// row changed elsewhere opens in its stored state with a message.
#include "companydialogs.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "mainwindow.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

class TstWorkstationGui : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    std::unique_ptr<db::Database> m_other; // the other workstation's connection

    std::unique_ptr<TF_Main> start() { return startMainWindow(this, m_tmp->path(), *m_dm); }

private Q_SLOTS:
    void init()
    {
        openDemo(QStringLiteral("wsg"));
        m_prompts.install();
        m_other = std::make_unique<db::Database>(QStringLiteral("wsg_other"));
        m_other->openSqlite(m_db->dataDir());
    }
    void cleanup()
    {
        m_other.reset();
        closeDemo();
    }

    void rowsOfAnotherWorkstation()
    {
        auto w = start();
        auto *database = w->findChild<QLabel *>(QStringLiteral("StatusDatabase"));
        QVERIFY(database);
        QVERIFY2(database->text().contains(m_db->description()), qPrintable(database->text()));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 3"));

        m_other->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, POPIS) values (1, 41, 'R', 'Z jiné stanice')"));
        auto *reread = w->findChild<QAction *>(QStringLiteral("MIObnovit"));
        QVERIFY(reread);
        QCOMPARE(reread->shortcut(), QKeySequence(Qt::Key_F5));
        reread->trigger();
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 4"));

        // the card has read the row once; then another workstation changes it
        w->evidenceGrid()->selectRow(0);
        const int poradi = m_dm->Basic.field(QStringLiteral("PORADI"))->asInteger();
        whenModal<QDialog>(this, [](QDialog *d) { d->reject(); });
        w->DBGrid1DblClick();
        QVERIFY(m_prompts.messages.isEmpty());
        m_other->exec(QStringLiteral("update basic set POPIS='Změněno jinde' where PORADI=:p"), db::Params{{"p", poradi}});
        QString shown;
        whenModal<QDialog>(this, [this, &shown](QDialog *d) {
            shown = m_dm->BasicView.field(QStringLiteral("POPIS"))->asString();
            d->reject();
        });
        w->DBGrid1DblClick();
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages.first().contains(QStringLiteral("změnila jiná stanice")), qPrintable(m_prompts.messages.first()));
        QCOMPARE(shown, QStringLiteral("Změněno jinde"));
    }
};

QTEST_MAIN(TstWorkstationGui)
#include "tst_workstationgui.moc"
