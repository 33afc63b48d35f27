// Lists longer than any slice the program reads at once, on both engines
// (enginefixture.h): 1,200 accessories of one company, every one due. Each
// job that reads a list gives all of them, the command line's export,
// planning list, workbook and mass entry, and the window's evidence list,
// planning list and overview of due dates. (On a server every list used to
// end at 64 rows without a word.)
#include "dueoverview.h"
#include "enginefixture.h"
#include "mainwindowtest.h"
#include "planning.h"
#include "processrun.h"
#include "program.h"
#include "prompts.h"
#include "xlsxio.h"

#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

namespace {
constexpr int kItems = 1200;
const QDate kToday = QDate::currentDate();
QString day(const QDate &d) { return d.toString(QStringLiteral("d.M.yyyy")); }
} // namespace

class TstListsAtSize : public QObject
{
    Q_OBJECT
    tztest::Engine m_engine;
    QString m_target;    // data directory or server address
    QString m_folder;    // the program folder of the window
    std::unique_ptr<db::Database> m_db;

    Run cli(QStringList args) const
    {
        args.insert(1, m_target);
        return runProcess(QStringLiteral(TAVOZZ_CLI), args, QProcessEnvironment::systemEnvironment(), 300000);
    }
    int count(const QString &sql) const { return m_db->scalar(sql).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        TZ_ENGINE_INIT(m_engine);
        m_folder = m_engine.folder(QStringLiteral("program"));
        // a new database as the command line makes it
        if (tztest::onPostgres()) {
            db::Database empty(QStringLiteral("empty"));
            m_engine.open(empty, false);
            m_target = m_engine.target();
        } else {
            m_target = QDir(m_folder).filePath(QStringLiteral("Datazz"));
        }
        const Run init = runProcess(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("init"), m_target});
        QVERIFY2(init.code == 0, qPrintable(init.out + init.err));
        m_db = std::make_unique<db::Database>(QStringLiteral("size"));
        if (tztest::onPostgres())
            m_engine.openAgain(*m_db);
        else
            m_db->openSqlite(m_target);
        db::Transaction tx(*m_db, true);
        m_db->exec(QStringLiteral("insert into firmy (PCFir, Firma) values (1, 'Velká firma a.s.'), (2, 'Malá s.r.o.')"));
        for (int i = 1; i <= kItems; ++i)
            m_db->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, OZNACENI, POPIS, DAT_PLAN_1, "
                                      "DAT_PLAN_3, PERIODA1, PERIODA3) values (1, :p, 'R', 1, :e, 'Řetěz', :o, :d1, :d3, 12, 36)"),
                       db::Params{{"p", i},
                                  {"e", QStringLiteral("E-%1").arg(i, 4, 10, QLatin1Char('0'))},
                                  {"o", QStringLiteral("Položka %1").arg(i)},
                                  {"d1", kToday.addDays(-(i % 20))},   // overdue or due today
                                  {"d3", kToday.addDays(400)}});
        // another company's item never counts
        m_db->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, DAT_PLAN_1) values (2, :p, 'R', 1, 'JINA', :d)"),
                   db::Params{{"p", kItems + 1}, {"d", kToday}});
        tx.commit();
        QCOMPARE(count(QStringLiteral("select count(*) from basic where firma = 1")), kItems);
        // the window's questions at a first start (the organisation) are answered "Ne"
        prompts().question = [](QWidget *, const QString &, const QString &, bool) { return false; };
        prompts().message = [](QWidget *, const QString &, const QString &, int) {};
    }
    void cleanupTestCase() { m_db.reset(); }

    // Every command that reads a list of the company gives the whole list.
    void commandLineListsAreWhole()
    {
        const QString dir = m_engine.folder(QStringLiteral("out"));
        {
            const QString file = QDir(dir).filePath(QStringLiteral("vp.txt"));
            const Run r = cli({QStringLiteral("export"), QStringLiteral("vp"), QStringLiteral("--firma"), QStringLiteral("1"),
                               QStringLiteral("--out"), file});
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
            QVERIFY2(r.out.contains(QStringLiteral("záznamů %1").arg(kItems)), qPrintable(r.out));
            QVERIFY2(!r.err.contains(QStringLiteral("lost")), qPrintable(r.err));
        }
        {
            const Run r = cli({QStringLiteral("plan"), QStringLiteral("vp"), day(kToday.addDays(30)), QStringLiteral("--firma"),
                               QStringLiteral("1")});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts).mid(1);
            QCOMPARE(rows.size(), kItems);
            QVERIFY(rows.last().contains(QStringLiteral("E-")));
        }
        {
            const QString file = QDir(dir).filePath(QStringLiteral("plan.xlsx"));
            const Run r = cli({QStringLiteral("xlsx-list"), QStringLiteral("vp"), QStringLiteral("--plan"), day(kToday.addDays(30)),
                               QStringLiteral("--firma"), QStringLiteral("1"), QStringLiteral("--out"), file});
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
            QVERIFY2(r.out.contains(QStringLiteral("Zapsáno řádků: %1 ").arg(kItems)), qPrintable(r.out));
            const xlsx::Workbook book = xlsx::readWorkbook(file);
            QSet<QString> numbers;
            for (const auto &[ref, cell] : book.sheets.front().cells)
                if (cell.text.startsWith(QLatin1String("E-")))
                    numbers.insert(cell.text);
            QCOMPARE(numbers.size(), kItems);
        }
    }

    // The window: the evidence list counts every row, the planning list too,
    // and the overview of due dates agrees.
    void windowListsAreWhole()
    {
        db::TDM dm(m_db.get());
        auto w = startMainWindow(this, m_folder, dm, QStringLiteral("Vázací prostředky"));
        w->resize(1366, 768);
        QTRY_COMPARE_WITH_TIMEOUT(w->evidenceGrid()->model()->rowCount(), kItems, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(w->statusCount()->text().startsWith(QStringLiteral("Počet záznamů: %1").arg(kItems)), 30000);
        w->SBPlanovaniClick();
        QTRY_COMPARE_WITH_TIMEOUT(w->planningGrid()->model()->rowCount(), kItems, 30000);
        const QVector<app::DueCounts> counts = app::dueOverview(*m_db, 1, kToday);
        int due = 0;
        for (const app::DueCounts &c : counts)
            if (c.reg == db::PlanRegister::Accessories)
                due = c.overdue + c.soon;
        QCOMPARE(due, kItems);
    }

    // Mass entry records an inspection for every item due, and then none is due.
    // (Runs last: it changes the dates.)
    void massEntryTakesEveryItem()
    {
        const Run r = cli({QStringLiteral("mass-inspect"), QStringLiteral("--date"), day(kToday), QStringLiteral("--firma"),
                           QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("1")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QCOMPARE(count(QStringLiteral("select count(*) from revize r, basic b where r.poradi = b.poradi and b.firma = 1")), kItems);
        const Run plan = cli({QStringLiteral("plan"), QStringLiteral("vp"), day(kToday.addDays(30)), QStringLiteral("--firma"),
                              QStringLiteral("1")});
        QVERIFY2(plan.code == 0 || plan.code == 1, qPrintable(plan.err));
        QCOMPARE(plan.out.split(u'\n', Qt::SkipEmptyParts).mid(1).size(), 0);
    }
};

QTEST_MAIN(TstListsAtSize)
#include "tst_listsatsize.moc"
