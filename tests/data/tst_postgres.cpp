// The same engine interface on PostgreSQL, the option for several workstations.
// Runs when TAVOZZ_PG_DB names a database the user may empty (see .ci/run);
// skipped otherwise.
#include "datadir.h"
#include "datamodule.h"
#include "dataset.h"
#include "program.h"

#include <QtTest>

using namespace tz;
using namespace tz::db;

// Test class for a real PostgreSQL database: before every test it drops and rebuilds the public
// schema and loads the demo data.
class TstPostgres : public QObject
{
    Q_OBJECT
    std::unique_ptr<Database> m_db;

    // Returns the environment variable, or def when it is unset.
    static QString env(const char *n, const char *def = "") { return qEnvironmentVariable(n, QString::fromLatin1(def)); }
    // Both the main connection and the extra ones use this, so they reach the same database, by
    // default on localhost:5432.
    void connect(Database &db)
    {
        db.openPostgres(env("TAVOZZ_PG_HOST", "localhost"), env("TAVOZZ_PG_PORT", "5432").toInt(), env("TAVOZZ_PG_DB"),
                        env("TAVOZZ_PG_USER"), env("TAVOZZ_PG_PASSWORD"));
    }

private Q_SLOTS:
    // Runs before every test function. It skips the test before connecting when no database is
    // named.
    void init()
    {
        if (env("TAVOZZ_PG_DB").isEmpty())
            QSKIP("no PostgreSQL database given (TAVOZZ_PG_DB)");
        m_db = std::make_unique<Database>(QStringLiteral("pg"));
        try {
            connect(*m_db);
            // The catalogue is refreshed after the schema is emptied, so that it matches an empty
            // database before installSchema and loadDemoData fill it.
            m_db->exec("drop schema public cascade");
            m_db->exec("create schema public");
            m_db->refreshCatalog();
            installSchema(*m_db);
            loadDemoData(*m_db);
        } catch (const Error &e) {
            // Any Error during setup fails the test with its Czech user text.
            QFAIL(qPrintable(e.userText()));
        }
    }
    // Drops the connection object after each test, so the next init starts from a new one.
    void cleanup() { m_db.reset(); }

    void catalogueAndTypes()
    {
        // The count and the values read below come from loadDemoData.
        QCOMPARE(m_db->scalar("select count(*) from druhy").toInt(), 6);
        QCOMPARE(m_db->columnType("basic", "DAT_PLAN_1"), FieldType::Date);
        QCOMPARE(m_db->columnType("basic", "PORADI"), FieldType::SmallInt);
        QCOMPARE(m_db->columnType("zz_cis_revize", "Polozka"), FieldType::AutoInc);
        // The table's key is reported in lower case, as "poradi".
        QCOMPARE(m_db->table("basic")->keys, QStringList{"poradi"});
        Dataset ds(m_db.get());
        ds.setSql("select * from basic where poradi=1");
        ds.open();
        QCOMPARE(ds.field("DAT_PLAN_1")->asDate(), QDate(2027, 3, 10));
        QCOMPARE(ds.field("DELKA")->asFloat(), 2.5);
        QCOMPARE(ds.field("POPIS")->asString(), QStringLiteral("Dvoupramenný"));
    }

    // The program's own statements end on a server that does not answer
    // them: the session's statement timeout is the program's own unless the
    // session sets one (libpq's PGOPTIONS); a statement beyond it ends with a
    // Czech sentence above the engine's text, and the connection goes on.
    void statementTimeout()
    {
        // Reads statement_timeout as an interval and converts it to milliseconds. For example, 300
        // ms gives 0.3 s × 1000 = 300, and qRound absorbs the floating error.
        const char *timeoutMs = "select extract(epoch from current_setting('statement_timeout')::interval) * 1000";
        QCOMPARE(qRound(m_db->scalar(timeoutMs).toDouble()), Database::StatementTimeoutMs);
        const QByteArray before = qgetenv("PGOPTIONS");
        // PGOPTIONS is changed only around this one connect and is restored on both the failing
        // and the passing path, so later connections in the process keep the program's own
        // timeout.
        qputenv("PGOPTIONS", "-c statement_timeout=300");
        Database short_(QStringLiteral("pg_short"));
        try {
            connect(short_);
        } catch (const Error &e) {
            qputenv("PGOPTIONS", before);
            QFAIL(qPrintable(e.userText()));
        }
        qputenv("PGOPTIONS", before);
        QCOMPARE(qRound(short_.scalar(timeoutMs).toDouble()), 300);
        try {
            // pg_sleep(30) runs far beyond the 300 ms limit, so the call must throw.
            short_.scalar("select pg_sleep(30)");
            QFAIL("a statement beyond the timeout went on");
        } catch (const Error &e) {
            // told in Czech; the engine's own words kept for the log
            QVERIFY2(e.userText().contains(QStringLiteral("časovém limitu")), qPrintable(e.userText()));
            QVERIFY2(e.engineText().contains(QStringLiteral("statement timeout")), qPrintable(e.engineText()));
        }
        // The same connection still answers after the timeout.
        QCOMPARE(short_.scalar("select 1").toInt(), 1);
    }

    void translatedTexts()
    {
        // Statements written in the program's own dialect (a double-quoted literal, a table named
        // basic.DB, a date plus a number) are expected to run on PostgreSQL as well.
        QCOMPARE(m_db->scalar("Select count(*) from typy where druh=\"O\"").toInt(), 5);
        QCOMPARE(m_db->scalar("select count(*) from basic.DB where \"DRUH\" = 'R'").toInt(), 2);
        m_db->exec("update basic set DAT_PLAN_1 = DAT_POSL_1 + 30 where poradi=1");
        QCOMPARE(m_db->scalar("select DAT_PLAN_1 from basic where poradi=1").toDate(), QDate(2026, 4, 9));
        Dataset ds(m_db.get());
        ds.setSql("Select firmy.firma, basic.* from basic, firmy where basic.firma=firmy.pcfir and basic.poradi=3");
        ds.open();
        // With firmy.firma and basic.* in one select, the second Firma column is named Firma_1.
        // The name FIRMA, in any case, finds the company name.
        QVERIFY(ds.findField("Firma_1"));
        QCOMPARE(ds.field("FIRMA")->asString(), QStringLiteral("Strojírny Šumperk a.s."));
    }

    void schemaStepOnce()
    {
        // The step is applied once: a later run date does not make it run again.
        QCOMPARE(app::applySchemaStep(*m_db, QDate(2026, 12, 10)), app::SchemaStep::Applied);
        QCOMPARE(app::applySchemaStep(*m_db, QDate(2026, 12, 11)), app::SchemaStep::AlreadyApplied);
        m_db->exec("update firmy set IDFIR = 'ABC' where pcfir = 1");
        // The value is read back without trailing blanks.
        QCOMPARE(m_db->scalar("select IDFIR from firmy where pcfir = 1").toString(), QStringLiteral("ABC")); // not padded
        // a database made with the former, narrower inspection columns is widened at the next start
        m_db->exec("alter table zz_revize alter column CisZapisu2 type varchar(10)");
        m_db->exec("alter table zz_revize alter column Provedl type varchar(30)");
        m_db->refreshCatalog();
        QCOMPARE(m_db->table("zz_revize")->column("CisZapisu2")->size, 10);
        // The step reports AlreadyApplied yet still widens the columns, from 10 to 15 and from 30
        // to 40.
        QCOMPARE(app::applySchemaStep(*m_db, QDate(2026, 12, 12)), app::SchemaStep::AlreadyApplied);
        QCOMPARE(m_db->table("zz_revize")->column("CisZapisu2")->size, 15);
        QCOMPARE(m_db->table("zz_revize")->column("Provedl")->size, 40);
        // A 40-character Provedl and a 13-character CisZapisu2 must fit the widened columns. The
        // row is deleted afterwards.
        m_db->exec("insert into zz_revize (iD, Provedl, CisZapisu2) values (9901, :p, :c)",
                   Params{{"p", QString(40, QLatin1Char('x'))}, {"c", QStringLiteral("/ZZ/2026/abcd")}});
        m_db->exec("delete from zz_revize where iD = 9901");
    }

    // Any Error from the body fails the test with its user text instead of ending the test
    // program.
    void editingPlanningAndTwoWorkstations()
    {
        try {
            twoWorkstations();
        } catch (const Error &e) {
            QFAIL(qPrintable(e.userText()));
        }
    }

private:
    void twoWorkstations()
    {
        // A second connection to the same database plays a second workstation.
        Database other(QStringLiteral("pg-other"));
        connect(other);
        TDM a(m_db.get()), b(&other);
        // Both workstations append a row before either one posts, so each picks a new number while
        // the other's row is not yet stored.
        for (TDM *dm : {&a, &b}) {
            dm->setSelectedCompany(1);
            dm->BasicView.open();
            dm->BasicView.append();
            dm->BasicView.setFieldValue("POPIS", "O'Brien");
        }
        a.BasicView.post();
        b.BasicView.post();
        // The first post gets 7 and the second gets 8. The second workstation is left with a key
        // note.
        QCOMPARE(a.BasicView.field("PORADI")->asInteger(), 7);
        QCOMPARE(b.BasicView.field("PORADI")->asInteger(), 8);
        QVERIFY(!b.takeKeyNote().isEmpty());
        // Both rows are stored, and the apostrophe value is passed as a bound parameter.
        QCOMPARE(m_db->scalar("select count(*) from basic where popis = :p", Params{{"p", "O'Brien"}}).toInt(), 2);
        // The _Datum parameter is set before open, which is when the query runs.
        a.PlanRev.setParam("_Datum", QDate(2026, 12, 10));
        a.PlanRev.open();
        QCOMPARE(a.PlanRev.recordCount(), 1 + 2); // R-002 and the two new ones without dates
    }
};

QTEST_GUILESS_MAIN(TstPostgres)
#include "tst_postgres.moc"
