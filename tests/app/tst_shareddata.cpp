// One data directory shared by the window, the command line and a second
// window: a window that shows a long list and an open card does not keep
// other processes from writing, sees their rows after "Obnovit", notices a
// restore made by another process (and still stores what was typed), and
// does not take the program's own code-list rename for another workstation's.
#include "accessorycard.h"
#include "codelists.h"
#include "codelistwindow.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "mainwindow.h"
#include "processrun.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

namespace {

const int kMany = 20000;

// Runs the command line on the data directory; a writer that found the data
// locked would wait for the engine's 10 s and fail with "database is locked".
Run cli(const QStringList &args)
{
    return runProcess(QStringLiteral(TAVOZZ_CLI), args, QProcessEnvironment::systemEnvironment(), 60000);
}

void verifyWrote(const Run &r)
{
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("locked")), qPrintable(r.err));
}

int countShown(TF_Main &w)
{
    const QString t = w.statusCount()->text();
    return t.mid(t.lastIndexOf(QLatin1Char(' ')) + 1).toInt();
}

} // namespace

class TstSharedData : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;

    QString dataDir() const { return m_db->dataDir(); }

    std::unique_ptr<TF_Main> start(db::TDM &dm) { return startMainWindow(this, m_tmp->path(), dm, QStringLiteral("Vázací prostředky")); }

    // A data directory of a large company: many accessories, stored at once.
    void fillMany()
    {
        m_db->exec(QStringLiteral(
                       "insert into basic (Firma, PORADI, DRUH, TYP, POPIS, EVID_C, DODAVATEL) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < :n) "
                       "select 1, 1000 + i, 'R', 1, 'Řetěz ' || i, 'M-' || i, 'Lana Bohumín' from n"),
                   db::Params{{"n", kMany}});
    }

    // Opens the card of the list's current row; `inside` runs while it is up.
    void openCard(TF_Main &w, std::function<void(QDialog *)> inside)
    {
        bool ran = false;
        whenModal<QDialog>(this, [&ran, inside](QDialog *d) {
            ran = true;
            inside(d);
            if (d->isVisible())
                d->reject();
        });
        w.DBGrid1DblClick();
        QVERIFY(ran);
    }

    // The text box of a field on the card (the accessory card or the general one).
    static QLineEdit *editor(QDialog *card, const QString &field)
    {
        if (auto *acc = qobject_cast<acc::TfVazaci *>(card))
            return qobject_cast<QLineEdit *>(acc->fieldWidget(field));
        return card->findChild<QLineEdit *>(field);
    }

    // The command line adds an accessory and a code-list value; both succeed.
    void writeFromCommandLine(const QString &value)
    {
        verifyWrote(cli({QStringLiteral("accessory"), QStringLiteral("add"), dataDir(), QStringLiteral("R"),
                          QStringLiteral("--popis"), QStringLiteral("Z příkazové řádky")}));
        verifyWrote(cli({QStringLiteral("codelist"), QStringLiteral("add"), dataDir(), QStringLiteral("V"), value}));
    }

private Q_SLOTS:
    void init()
    {
        openDemo(QStringLiteral("shared"));
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    void writersBesideOpenWindows_data()
    {
        QTest::addColumn<int>("windows");
        QTest::newRow("one window") << 1;
        QTest::newRow("two windows on one folder") << 2;
    }
    void writersBesideOpenWindows()
    {
        QFETCH(int, windows);
        fillMany();
        auto w = start(*m_dm);
        const int before = countShown(*w);
        QCOMPARE(before, kMany + 3);
        // the second window as the program opens it: its own connection and data module
        std::unique_ptr<db::Database> secondDb;
        std::unique_ptr<db::TDM> secondDm;
        std::unique_ptr<TF_Main> second;
        if (windows == 2) {
            secondDb = std::make_unique<db::Database>(QStringLiteral("shared_second"));
            app::openDataDirectory(*secondDb, app::ProgramFolder(m_tmp->path()), false);
            secondDm = std::make_unique<db::TDM>(secondDb.get());
            second = start(*secondDm);
            QCOMPARE(countShown(*second), kMany + 3);
            second->evidenceGrid()->selectRow(5);
        }
        // the list shows its first screen, a card is open, and meanwhile other processes write
        w->evidenceGrid()->selectRow(2);
        openCard(*w, [&](QDialog *) {
            writeFromCommandLine(QStringLiteral("Kladkostroje Děčín"));
            if (second) {
                // the second window writes too: the code list of its card
                QVERIFY(codelists::addValue(*secondDb, QLatin1Char('V'), QStringLiteral("Z druhého okna")));
            }
        });
        // the window sees the new rows after "Obnovit" (F5)
        w->findChild<QAction *>(QStringLiteral("MIObnovit"))->trigger();
        QCOMPARE(countShown(*w), before + 1);
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from extend_b where nazev_v in ('Kladkostroje Děčín', 'Z druhého okna')"))
                     .toInt(),
                 windows);
        if (second) {
            second->findChild<QAction *>(QStringLiteral("MIObnovit"))->trigger();
            QCOMPARE(countShown(*second), before + 1);
            // and the first window's list, shown, does not keep the second from writing through its card
            w->evidenceGrid()->selectRow(3);
            verifyWrote(cli({QStringLiteral("codelist"), QStringLiteral("add"), dataDir(), QStringLiteral("V"),
                             QStringLiteral("Po obnovení")}));
            second.reset();
            secondDm.reset();
            secondDb.reset();
        }
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(QLatin1Char('\n'))));
    }

    void restoreByAnotherProcessWhileCardIsOpen()
    {
        const QString zip = QDir(m_tmp->path()).filePath(QStringLiteral("zaloha.zip"));
        const Run archived = cli({QStringLiteral("archive"), dataDir(), QStringLiteral("--out"), zip});
        QVERIFY2(archived.code == 0, qPrintable(archived.out + archived.err));
        // a row stored after the archive: the restore takes it away
        m_db->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, POPIS) values (1, 77, 'R', 'Po archivaci')"));
        auto w = start(*m_dm);
        w->evidenceGrid()->selectRow(0);
        const int poradi = m_dm->Basic.field(QStringLiteral("PORADI"))->asInteger();
        QVERIFY(poradi != 77);
        bool saved = false;
        openCard(*w, [&](QDialog *d) {
            QLineEdit *popis = editor(d, QStringLiteral("OZNACENI"));
            QVERIFY(popis);
            popis->setText(QStringLiteral("Psáno během obnovy"));
            const Run restored = cli({QStringLiteral("restore"), dataDir(), zip, QStringLiteral("--yes")});
            QVERIFY2(restored.code == 0, qPrintable(restored.out + restored.err));
            d->findChild<QPushButton *>(QStringLiteral("Okbtn"))->click();
            saved = d->result() == QDialog::Accepted;
        });
        QVERIFY(saved);
        // stored into the restored data, and the user was told
        db::Database fresh(QStringLiteral("shared_fresh"));
        fresh.openSqlite(dataDir());
        QCOMPARE(fresh.scalar(QStringLiteral("select OZNACENI from basic where PORADI=:p"), db::Params{{"p", poradi}}).toString(),
                 QStringLiteral("Psáno během obnovy"));
        QCOMPARE(fresh.scalar(QStringLiteral("select count(*) from basic where PORADI=77")).toInt(), 0);
        fresh.close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts.messages.isEmpty(), 5000);
        QVERIFY2(m_prompts.messages.first().contains(QStringLiteral("obnovil z archivu jiný program")),
                 qPrintable(m_prompts.messages.join(QLatin1Char('\n'))));
        // the lists are read again once the card is closed: the row of the old data is gone
        QTRY_COMPARE_WITH_TIMEOUT(countShown(*w), 3, 5000);
        // and the window goes on writing without a word of a read-only database
        w->evidenceGrid()->selectRow(1);
        openCard(*w, [&](QDialog *d) {
            QLineEdit *popis = editor(d, QStringLiteral("OZNACENI"));
            QVERIFY(popis);
            popis->setText(QStringLiteral("Potom"));
            d->findChild<QPushButton *>(QStringLiteral("Okbtn"))->click();
            QCOMPARE(d->result(), int(QDialog::Accepted));
        });
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from basic where OZNACENI='Potom'")).toInt(), 1);
        QCOMPARE(m_prompts.messages.size(), 1);
    }

    void ownRenameIsNotAnotherWorkstations()
    {
        // a supplier of the code list on an accessory
        const QString before = QStringLiteral("Vázací technika s.r.o.");
        const int poradi = m_db->scalar(QStringLiteral("select min(PORADI) from basic where Firma=1")).toInt();
        m_db->exec(QStringLiteral("update basic set DODAVATEL=:d where PORADI=:p"), db::Params{{"d", before}, {"p", poradi}});
        m_db->exec(QStringLiteral("insert into extend_b (TYP, NAZEV_V, OZNACENI) values ('D', :d, 901)"), db::Params{{"d", before}});
        auto w = start(*m_dm);
        db::Dataset *list = w->state().evidenceList();
        auto selectRow = [&] {
            QVERIFY(list->locate(QStringLiteral("PORADI"), poradi));
            w->evidenceGrid()->selectRow(list->recNo());
        };
        // the card read once: its set holds the row
        selectRow();
        openCard(*w, [](QDialog *) {});
        // the user renames the supplier in the code-list window
        QAction *supplier = nullptr;
        for (QAction *a : w->menuBar()->findChildren<QAction *>())
            if (a->text() == QStringLiteral("Dodavatel") && !a->menu() && a->data().toInt() >= 1 && a->data().toInt() <= 11)
                supplier = a;
        QVERIFY(supplier);
        whenModal<TFPomCiselnik>(this, [&](TFPomCiselnik *d) {
            const auto closed = qScopeGuard([d] { d->reject(); });
            QVERIFY(d->selectValue(before));
            d->input = [](QWidget *, const QString &, const QString &, const QString &) { return QStringLiteral("Přejmenovaný dodavatel"); };
            d->ZmenitClick();
            d->OKClick();
        });
        supplier->trigger();
        QCOMPARE(m_db->scalar(QStringLiteral("select DODAVATEL from basic where PORADI=:p"), db::Params{{"p", poradi}}).toString(),
                 QStringLiteral("Přejmenovaný dodavatel"));
        // the card opens again without a word of another workstation, showing the new name
        list = w->state().evidenceList();
        selectRow();
        QString shown;
        openCard(*w, [&](QDialog *) { shown = m_dm->BasicView.field(QStringLiteral("DODAVATEL"))->asString(); });
        QCOMPARE(shown, QStringLiteral("Přejmenovaný dodavatel"));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(QLatin1Char('\n'))));
        // a change of another workstation is still reported
        db::Database other(QStringLiteral("shared_other"));
        other.openSqlite(dataDir());
        other.exec(QStringLiteral("update basic set POPIS='Jinde' where PORADI=:p"), db::Params{{"p", poradi}});
        openCard(*w, [](QDialog *) {});
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages.first().contains(QStringLiteral("změnila jiná stanice")));
    }
};

QTEST_MAIN(TstSharedData)
#include "tst_shareddata.moc"
