// tavozz-cli equipment: next dates, default intervals and inspections from the
// command line, its refusal of malformed arguments, and several processes
// recording inspections at the same time without sharing any number (SQLite,
// and PostgreSQL when a test server is given by TAVOZZ_PG_*).
#include "equipmenttestdb.h"
#include "processrun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace tz;
using tz::db::Params;

namespace {

// Runs the built command-line program, whose path the TAVOZZ_CLI macro gives. It returns the
// program's exit code, standard output and standard error together as one Run. Without an env
// argument, the child inherits this process's environment.
Run cli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    return runProcess(QStringLiteral(TAVOZZ_CLI), args, env);
}

// "name\tvalue" lines of the output.
QString outputValue(const QString &out, const QString &name)
{
    // Takes the first line whose text up to the first tab equals name and returns everything after
    // that tab, further tabs included. With no such line the result is an empty string.
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.section(QLatin1Char('\t'), 0, 0) == name)
            return line.section(QLatin1Char('\t'), 1);
    return {};
}

// The default is used only when the variable is unset; a variable set to an empty value yields an
// empty string.
QString pgEnv(const char *n, const char *def = "") { return qEnvironmentVariable(n, QString::fromLatin1(def)); }

} // namespace

// Each case runs the command-line program as a separate process against a demo database from
// EquipmentTestDb. The test then checks both what the program prints and what it leaves in the
// tables.
class TstEquipmentCli : public QObject
{
    Q_OBJECT

    // Several processes record inspections of the demo items at once: kind 1
    // and kind 3, every one with a date of its own. Then every iD, link and
    // running number must be distinct, and every checklist whole.
    void concurrentInspections(const QString &target, db::Database &check)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This environment, with the extra variable, goes to all twelve children alike.
        env.insert(QStringLiteral("TAVOZZ_TEST_ALLOCATION_PAUSE_MS"), QStringLiteral("40"));
        struct Job { int poradi; QString kind; QDate date; };
        QVector<Job> jobs;
        // The twelve jobs cycle through items 1, 2 and 3, and only item 3 gets kind "3", so eight
        // jobs are kind 1 and four are kind 3. Dates run from 1.1.2030 one day apart; for example,
        // i = 5 gives item 3, kind 3, 6.1.2030.
        for (int i = 0; i < 12; ++i)
            jobs.push_back({i % 3 + 1, i % 3 == 2 ? QStringLiteral("3") : QStringLiteral("1"), QDate(2030, 1, 1).addDays(i)});
        std::vector<std::unique_ptr<QProcess>> procs;
        // Every process is started before any is waited for, so their inspections overlap in time.
        for (const Job &j : jobs) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(TAVOZZ_CLI), {"equipment", "inspect", target, QString::number(j.poradi), j.kind,
                                                 j.date.toString(QStringLiteral("d.M.yyyy"))});
            procs.push_back(std::move(p));
        }
        QSet<QString> printedIds;
        // Waiting in start order is enough: each process gets up to two minutes, and a child that
        // finished early keeps its output until it is read.
        for (auto &p : procs) {
            QVERIFY(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitCode() == 0, qPrintable(QString::fromUtf8(p->readAllStandardError())));
            // An output without an iD line adds an empty string, and a second one adds nothing
            // more. So the size check catches missing as well as repeated ids.
            printedIds << outputValue(out, "iD");
        }
        QCOMPARE(printedIds.size(), jobs.size());

        // Derived from the job list: 8 for kind 1, and 12 - 8 = 4 for kind 3.
        const int kind1 = int(std::count_if(jobs.begin(), jobs.end(), [](const Job &j) { return j.kind == "1"; }));
        const int kind3 = int(jobs.size()) - kind1;
        // Exactly one row per job means the table held no inspections before. Twelve distinct
        // values in each column then show that every inspection got its own iD, checklist link and
        // defect link.
        QCOMPARE(check.scalar("select count(*) from zz_revize").toInt(), int(jobs.size()));
        for (const char *col : {"iD", "Polozky", "Zavady"})
            QCOMPARE(check.scalar(QStringLiteral("select count(distinct %1) from zz_revize").arg(QLatin1String(col))).toInt(),
                     int(jobs.size()));
        // one running sequence per kind, without gaps or doubles
        for (const auto &[kind, n] : {std::pair<QString, int>{"1", kind1}, std::pair<QString, int>{"3", kind3}}) {
            const Params k{{"t", kind}};
            // The kind has n rows, so n distinct numbers with minimum 1 and maximum n can only be
            // 1, 2, ..., n, each once. For example, kind 3 must be numbered 1 to 4.
            QCOMPARE(check.scalar("select count(distinct CisZapisuNum) from zz_revize where Typ=:t", k).toInt(), n);
            QCOMPARE(check.scalar("select min(CisZapisuNum) from zz_revize where Typ=:t", k).toInt(), 1);
            QCOMPARE(check.scalar("select max(CisZapisuNum) from zz_revize where Typ=:t", k).toInt(), n);
        }
        // every checklist belongs to one inspection and is the whole set (12 items of a revision, 7 of an examination)
        QCOMPARE(check.scalar("select count(*) from zz_polozkyrev").toInt(), kind1 * 12 + kind3 * 7);
        // The line above expects 8 × 12 + 4 × 7 = 96 + 28 = 124 checklist rows. This one counts
        // inspections whose rows, those with Revize equal to their Polozky, are not the full set
        // for their Typ. There must be none.
        QCOMPARE(check.scalar("select count(*) from zz_revize r where (select count(*) from zz_polozkyrev p where p.Revize=r.Polozky) "
                              "<> case when r.Typ='1' then 12 else 7 end").toInt(),
                 0);
    }

private Q_SLOTS:
    void nextDate_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // Dates go in as d.M.yyyy and come out as dd.MM.yyyy. A day past the target month's end is
        // cut to its last day: 31.8.2005 plus 6 months gives 28.02.2006. An empty interval and -3
        // both advance three months. In the leap year 2008, the 31st still maps to 28.02.
        QTest::newRow("31st into February") << QStringList{"31.8.2005", "6"} << "28.02.2006";
        QTest::newRow("empty interval") << QStringList{"10.1.2005", ""} << "10.04.2005";
        QTest::newRow("negative interval") << QStringList{"15.3.2005", "-3"} << "15.06.2005";
        QTest::newRow("leap year") << QStringList{"31.1.2008", "1"} << "28.02.2008";
        // The --revzk date changes the result for the same start and interval. It is accepted
        // before the positional arguments as well as after them.
        QTest::newRow("out of the revision-test year") << QStringList{"15.4.2005", "12", "--revzk", "1.9.2006"} << "15.04.2007";
        QTest::newRow("option first, another year") << QStringList{"--revzk", "1.9.2007", "15.4.2005", "12"} << "15.04.2006";
    }
    void nextDate()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Run r = cli(QStringList{"equipment", "next"} + args);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), expected);
    }

    void malformedArguments_data()
    {
        QTest::addColumn<QStringList>("args"); // DIR stands for a data directory
        QTest::addColumn<QString>("message");
        // Each row pairs arguments with a fragment of the expected error message. 31.2.2005 does
        // not exist, and 31.12.9999 plus 12 months passes the last allowed year.
        QTest::newRow("bad date") << QStringList{"next", "31.2.2005", "1"} << "Neplatné datum";
        QTest::newRow("ISO date") << QStringList{"next", "2008-01-31", "1"} << "Neplatné datum";
        QTest::newRow("result after the year 9999") << QStringList{"next", "31.12.9999", "12"} << "mimo roky 1 až 9999";
        QTest::newRow("bad interval") << QStringList{"next", "1.1.2005", "x"} << "Interval musí být celé číslo";
        QTest::newRow("interval with a fraction") << QStringList{"next", "1.1.2005", "1,5"} << "Interval musí být celé číslo";
        QTest::newRow("option without value") << QStringList{"next", "1.1.2005", "1", "--revzk"} << "potřebuje hodnotu";
        QTest::newRow("bad test date") << QStringList{"next", "1.1.2005", "1", "--revzk", "2005"} << "Neplatné datum";
        QTest::newRow("unknown option") << QStringList{"next", "1.1.2005", "1", "--mesice", "3"} << "Neznámá volba";
        QTest::newRow("missing interval") << QStringList{"next", "1.1.2005"} << "Použití";
        // Four arguments after "intervals", one fewer than intervals_data passes, are refused with
        // the usage text.
        QTest::newRow("intervals: too few") << QStringList{"intervals", "DIR", "1", "", "J1"} << "Použití";
        QTest::newRow("inspect: bad item number") << QStringList{"inspect", "DIR", "x", "1", "1.1.2026"} << "Pořadové číslo";
        QTest::newRow("inspect: kind 4") << QStringList{"inspect", "DIR", "1", "4", "1.1.2026"} << "Druh revize musí být";
        QTest::newRow("inspect: bad date") << QStringList{"inspect", "DIR", "1", "1", "1.13.2026"} << "Neplatné datum";
        QTest::newRow("inspect: unknown option") << QStringList{"inspect", "DIR", "1", "1", "1.1.2026", "--force"} << "Neznámá volba";
        // Well-formed arguments are still refused, because the demo database has no item 42.
        QTest::newRow("inspect: no such item") << QStringList{"inspect", "DIR", "42", "1", "1.1.2026"} << "neexistuje";
        QTest::newRow("unknown command") << QStringList{"plan"} << "Neznámý příkaz";
        QTest::newRow("nothing") << QStringList{} << "Použití";
    }
    void malformedArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        EquipmentTestDb t;
        // Only an argument that is exactly DIR is replaced, with this row's own data directory.
        args.replaceInStrings(QRegularExpression("^DIR$"), t.dir.path());
        const Run r = cli(QStringList{"equipment"} + args);
        // A refused command exits with a positive code, prints nothing to standard output and
        // writes no inspection.
        QVERIFY2(r.code > 0, qPrintable(QString::number(r.code)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(t.count("select count(*) from zz_revize"), 0);
    }

    void intervals_data()
    {
        QTest::addColumn<QStringList>("classification");
        QTest::addColumn<QString>("heading");
        // Values follow the heading in the order of these five labels; an empty string means a
        // label printed with no value.
        QTest::addColumn<QStringList>("values"); // Revize, Revizní zkouška, Inspekce, Elektrorevize, Zaměření dráhy
        QTest::newRow("kind's own row") << QStringList{"5", "s hákem", "J2", "III"} << "Intervaly pro druh 5"
                                        << QStringList{"12", "24", "12", "12", ""};
        QTest::newRow("general row") << QStringList{"1", "drapákový", "J1", "I"} << "Obecné intervaly"
                                     << QStringList{"48", "96", "12", "24", "96"};
        // When no interval row matches, only the heading line is printed.
        QTest::newRow("no row") << QStringList{"1", "", "", ""} << "žádný řádek" << QStringList{};
    }
    void intervals()
    {
        QFETCH(QStringList, classification);
        QFETCH(QString, heading);
        QFETCH(QStringList, values);
        EquipmentTestDb t;
        const Run r = cli(QStringList{"equipment", "intervals", t.dir.path()} + classification);
        QCOMPARE(r.code, 0);
        // Skipping empty parts drops a trailing line break. A label with an empty value still
        // keeps its line, since that line holds the label and a tab.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.value(0).contains(heading), qPrintable(r.out));
        const QStringList labels{"Revize", "Revizní zkouška", "Inspekce", "Elektrorevize", "Zaměření dráhy"};
        // The output is the heading plus five labelled lines, or the heading alone.
        QCOMPARE(lines.size(), values.isEmpty() ? 1 : 6);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(lines.value(i + 1), labels[i] + '\t' + values[i]);
    }

    void inspect()
    {
        EquipmentTestDb t;
        // In a fresh demo database the first inspection gets iD 1 and number R-1/ZZ. For item 1,
        // 15.4.2027 leads to 15.04.2029, and both dates go into its zz_basic row.
        const Run r = cli({"equipment", "inspect", t.dir.path(), "1", "1", "15.4.2027"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(outputValue(r.out, "iD"), QStringLiteral("1"));
        QCOMPARE(outputValue(r.out, "Číslo protokolu"), QStringLiteral("R-1/ZZ"));
        QCOMPARE(outputValue(r.out, "Položek kontroly"), QStringLiteral("12"));
        QCOMPARE(outputValue(r.out, "Příští termín"), QStringLiteral("15.04.2029"));
        QCOMPARE(t.count("select count(*) from zz_basic where Poradi=1 and Dat_Revize=:l and Next_Revize=:n",
                         Params{{"l", QDate(2027, 4, 15)}, {"n", QDate(2029, 4, 15)}}),
                 1);
        // This first inspection's checklist link is 1 as well, and the checklist holds 12 items.
        QCOMPARE(t.count("select count(*) from zz_polozkyrev where Revize=1"), 12);
        // the same date again is no change: nothing is recorded
        const Run again = cli({"equipment", "inspect", t.dir.path(), "1", "1", "15.4.2027"});
        // Repeating the same item, kind and date fails with exit code 1 and adds no inspection.
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains("nic se nezapisuje"), qPrintable(again.err));
        QCOMPARE(t.count("select count(*) from zz_revize"), 1);
        // an examination starts its own sequence
        const Run exam = cli({"equipment", "inspect", t.dir.path(), "3", "3", "31.1.2027"});
        QCOMPARE(exam.code, 0);
        // The examination starts at I-1/ZZ although a revision already exists. 31.1.2027 plus 3
        // months is cut to the last day of April.
        QCOMPARE(outputValue(exam.out, "Číslo protokolu"), QStringLiteral("I-1/ZZ"));
        QCOMPARE(outputValue(exam.out, "Příští termín"), QStringLiteral("30.04.2027")); // demo item 3: every 3 months
    }

    void concurrentOnSqlite()
    {
        EquipmentTestDb t;
        // The CLI gets the data directory, while the checks read the same database through t.db.
        concurrentInspections(t.dir.path(), *t.db);
    }

    void concurrentOnPostgres()
    {
        // The test runs only when TAVOZZ_PG_DB is set. Host and port default to localhost and
        // 5432; user and password default to empty strings.
        if (pgEnv("TAVOZZ_PG_DB").isEmpty())
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        const QString schema = QStringLiteral("tz_equipment_cli");
        db::Database pg(QStringLiteral("eqpg"));
        try {
            pg.openPostgres(pgEnv("TAVOZZ_PG_HOST", "localhost"), pgEnv("TAVOZZ_PG_PORT", "5432").toInt(), pgEnv("TAVOZZ_PG_DB"),
                            pgEnv("TAVOZZ_PG_USER"), pgEnv("TAVOZZ_PG_PASSWORD"));
            // a schema of its own: other tests empty the public one
            pg.exec(QStringLiteral("drop schema if exists %1 cascade").arg(schema));
            // Dropping and recreating the schema makes the counts start from the demo data alone,
            // even after an earlier run stopped before its final drop.
            pg.exec(QStringLiteral("create schema %1").arg(schema));
            // The search path is set before the catalog refresh and the install, so the tables are
            // created in, and read from, the test schema.
            pg.exec(QStringLiteral("set search_path to %1").arg(schema));
            pg.refreshCatalog();
            db::installSchema(pg);
            db::loadDemoData(pg);
        } catch (const db::Error &e) {
            // A database error during setup ends the test with its user text, leaving the schema
            // for the next run's drop.
            QFAIL(qPrintable(e.userText()));
        }
        // The CLI reaches the same database through a postgresql URL whose schema query item names
        // the test schema.
        QUrl url;
        url.setScheme(QStringLiteral("postgresql"));
        url.setHost(pgEnv("TAVOZZ_PG_HOST", "localhost"));
        url.setPort(pgEnv("TAVOZZ_PG_PORT", "5432").toInt());
        url.setPath(QLatin1Char('/') + pgEnv("TAVOZZ_PG_DB"));
        url.setUserName(pgEnv("TAVOZZ_PG_USER"));
        url.setPassword(pgEnv("TAVOZZ_PG_PASSWORD"));
        url.setQuery(QStringLiteral("schema=") + schema);
        concurrentInspections(url.toString(), pg);
        // This line is reached even when a check inside concurrentInspections failed, because a
        // failed check only returns from the helper.
        pg.exec(QStringLiteral("drop schema %1 cascade").arg(schema));
    }
};

QTEST_GUILESS_MAIN(TstEquipmentCli)
#include "tst_equipmentcli.moc"
