// The database engine interface on a real database with the program's schema,
// on SQLite and on PostgreSQL (enginefixture.h).
#include "datadir.h"
#include "dataset.h"
#include "db.h"
#include "enginefixture.h"

#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz::db;

// Each private slot is one test, and QtTest calls init before it and cleanup after it, so every
// test starts on a newly opened database holding only the rows init writes (plus whatever the
// schema itself brings).
class TstEngine : public QObject
{
    Q_OBJECT
    tztest::Engine m_engine;
    // Owned here and reset in cleanup, so one test's connection is closed before the next init
    // opens another.
    std::unique_ptr<Database> m_db;

    // Errors of the statement come back as thrown Error objects, as engineErrorsCarryTheEngineText
    // checks, so a failing statement ends the calling test unless caught.
    void exec(const QString &sql, const Params &p = {}) { m_db->exec(sql, p); }
    // `n` more accessories of company 1 from PORADI `first` on, in one transaction
    void insertHeap(int first, int n)
    {
        // One transaction around the whole batch; if an insert throws, the Transaction leaves
        // scope uncommitted and, as transactionsRollBackEverything shows, nothing of the batch
        // stays.
        Transaction tx(*m_db, true);
        // Row i gets PORADI first+i-1, TYP i%4, POPIS "Hromada i%10", NOSNOST_1 i*10.5 and, except
        // on every third row where it is null, DAT_PLAN_1 2027-01-(1+i%28); e.g. i=7 gives TYP 3,
        // "Hromada 7", 73.5, 2027-01-08.
        for (int i = 1; i <= n; ++i)
            exec("insert into basic (Firma, PORADI, DRUH, TYP, POPIS, NOSNOST_1, DAT_PLAN_1) values (1, :p, 'R', :t, :d, :n, :dp)",
                 Params{{"p", first + i - 1},
                        {"t", i % 4},
                        {"d", QStringLiteral("Hromada %1").arg(i % 10)},
                        {"n", i * 10.5},
                        {"dp", i % 3 == 0 ? QVariant() : QVariant(QDate(2027, 1, 1 + i % 28))}});
        // Without this commit the destructor of tx ends the transaction and the rows are not kept.
        tx.commit();
    }

private Q_SLOTS:
    // Fixture every test counts on: companies 1 and 2, accessories PORADI 1 and 2 of company 1 and
    // PORADI 3 of company 2; only row 3 has no DAT_PLAN_1, which the null-date cases rely on.
    void init()
    {
        TZ_ENGINE_INIT(m_engine);
        m_db = std::make_unique<Database>(QStringLiteral("test"));
        // The fixture decides the engine, SQLite or PostgreSQL, so every test below runs on both
        // unless it checks tztest::onPostgres or uses TZ_SQLITE_ONLY.
        m_engine.open(*m_db);
        exec("insert into firmy (PCFir, Firma) values (1, 'Alfa s.r.o.')");
        exec("insert into firmy (PCFir, Firma) values (2, 'Beta a.s.')");
        // Dates go in as ISO text literals; dateFieldsAreDates reads this one back as the QDate
        // 2026-01-10.
        exec("insert into basic (Firma, PORADI, DRUH, TYP, POPIS, EVID_C, DELKA, DAT_PLAN_1) values (1, 1, 'R', 2, 'Řetěz A', 'E1', 2.5, '2026-01-10')");
        // EVID_C is written in lower case here; the locate cases tell "e2" from "E2" by it.
        exec("insert into basic (Firma, PORADI, DRUH, TYP, POPIS, EVID_C, DELKA, DAT_PLAN_1) values (1, 2, 'L', 1, 'Lano B', 'e2', 4, '2026-03-01')");
        exec("insert into basic (Firma, PORADI, DRUH, TYP, POPIS, EVID_C, DELKA) values (2, 3, 'R', 4, 'Řetěz C', 'X3', 6)");
    }
    // Dropping the Database after each test leaves init free to open a fresh one.
    void cleanup() { m_db.reset(); }

    // Each row is a query through Dataset and the exact text its result must give; a null value
    // reads as empty text.
    void sqlConstructs_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // rows joined by "|", columns by ","
        // DRUH codes map to names through the druhy table: 'R' gives Řetězy and 'L' gives Lana.
        QTest::newRow("join in where, alias") << "select basic.poradi, druhy.nazev as D from basic, druhy where basic.druh=druhy.druh order by basic.poradi"
                                              << "1,Řetězy|2,Lana|3,Řetězy";
        // The expected text is unused for this row; sqlConstructs checks its duplicate Firma
        // columns separately.
        QTest::newRow("table.* after a column") << "select firmy.firma, basic.* from basic, firmy where basic.firma=firmy.pcfir and basic.poradi=3"
                                                 << "";
        QTest::newRow("count group by") << "select druh, count(*) from basic group by druh order by druh" << "L,1|R,2";
        QTest::newRow("distinct") << "select distinct firma from basic order by firma" << "1|2";
        // The .DB suffix on a table name must still find the table basic.
        QTest::newRow("table name with .DB") << "select poradi from basic.DB where poradi=2" << "2";
        QTest::newRow("quoted table name with .db") << "select poradi from \"basic.db\" where poradi=2" << "2";
        // Double quotes around L make a string value here, while the next rows keep double-quoted
        // PORADI and DRUH as column names.
        QTest::newRow("double-quoted string value") << "select poradi from basic where druh=\"L\"" << "2";
        QTest::newRow("is null") << "select poradi from basic where DAT_PLAN_1 is null" << "3";
        // An aggregate over an empty table gives one row with a null value, which joins to the
        // empty expected text.
        QTest::newRow("max on empty table") << "select max(id) from prilohy" << "";
        QTest::newRow("max") << "Select max(poradi) as maximum from Basic" << "3";
        QTest::newRow("quoted column names stay columns") << "select \"PORADI\" from basic where \"DRUH\" = \"L\"" << "2";
        // a column both joined tables have, named without its table: the
        // first table of the "from" list that has it
        QTest::newRow("shared column in where") << "select poradi from basic, firmy where firma=pcfir and pcfir=2" << "3";
        // The unqualified druh in both the select list and order by must resolve to one column
        // although basic and druhy both have it.
        QTest::newRow("shared column in select and order by")
            << "select druh, poradi from basic, druhy where basic.druh=druhy.druh order by druh, poradi" << "L,2|R,1|R,3";
        // Ordering by the result name d, descending, puts the R rows first, then PORADI within
        // them.
        QTest::newRow("result name in order by")
            << "select basic.druh as d, poradi from basic, druhy where basic.druh=druhy.druh order by d desc, poradi"
            << "R,1|R,3|L,2";
        // Counts rows of typy that come with the schema, not rows from init.
        QTest::newRow("typy of kind O in double quotes") << "select count(*) from typy where druh=\"O\"" << "5";
    }
    // Reads every row from first to eof and joins each field's asString, so the comparison covers
    // column order and the text form of each value.
    void sqlConstructs()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Dataset ds(m_db.get());
        ds.setSql(sql);
        ds.open();
        // A select with firmy.firma followed by basic.* yields two Firma columns: the first keeps
        // its name and holds "Beta a.s." (company 2), the second is renamed Firma_1 and holds the
        // row's company number 2.
        if (QByteArray(QTest::currentDataTag()) == "table.* after a column") {
            // (a server spells its column names in lower case)
            QCOMPARE(ds.fieldAt(0)->name().compare(QStringLiteral("Firma"), Qt::CaseInsensitive), 0);
            QVERIFY(ds.findField("Firma_1"));
            QCOMPARE(ds.field("Firma")->asString(), QStringLiteral("Beta a.s."));
            QCOMPARE(ds.field("Firma_1")->asInteger(), 2);
            QCOMPARE(ds.field("POPIS")->asString(), QStringLiteral("Řetěz C"));
            return;
        }
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cols;
            for (int i = 0; i < ds.fieldCount(); ++i)
                cols << ds.fieldAt(i)->asString();
            rows << cols.join(',');
        }
        QCOMPARE(rows.join('|'), expected);
    }

    // Lists read straight from SQLite hold the same values, of the same types,
    // as the engine's Qt driver gives through the field type's conversion.
    void valuesReadStraightMatchTheDriver_data()
    {
        QTest::addColumn<QString>("sql");
        // Covers every column type of the table, including dates, decimals and text with a
        // newline.
        QTest::newRow("every column of the accessories") << "select * from basic order by poradi";
        // These literals, the || operator and x'00ff' blobs are SQLite syntax, so this row is only
        // added on SQLite.
        if (!tztest::onPostgres()) // SQLite's own literals and types
            QTest::newRow("expressions without a declared type")
            << "select poradi, poradi * 1.5 as pul, popis || '!' as t, null as n, count(*) over () as pocet, "
               "DAT_PLAN_1 as datum, x'00ff' as b from basic order by poradi";
        QTest::newRow("joined tables") << "select firmy.firma, basic.* from basic, firmy where basic.firma=firmy.pcfir order by poradi";
    }
    // Row 2 gets values that stress conversion: a large decimal, text with a line break, and a
    // DAT_VYROBY that is an empty string on SQLite but null on the server.
    void valuesReadStraightMatchTheDriver()
    {
        QFETCH(QString, sql);
        exec("update basic set NOSNOST_1 = 3150, POZNAMKA = 'a\nb', DAT_VYROBY = :v where poradi = 2",
             Params{{"v", tztest::onPostgres() ? QVariant() : QVariant(QString())}});
        Dataset ds(m_db.get());
        ds.setSql(sql);
        ds.open();
        // A plain QSqlQuery on the raw handle runs the same SQL; its values pass through
        // Database::fromEngine with the Dataset field's type, so both sides are compared after one
        // and the same conversion.
        QSqlQuery q(m_db->handle());
        QVERIFY(q.exec(sql));
        int rows = 0;
        for (ds.first(); !ds.eof(); ds.next(), ++rows) {
            QVERIFY(q.next());
            for (int c = 0; c < q.record().count(); ++c) {
                const Field *f = ds.fieldAt(c);
                // Names are compared only up to the first underscore, in lower case, so the
                // renamed Firma_1 still matches the driver's firma and a server's lower-case
                // spelling matches.
                QCOMPARE(f->name().section('_', 0, 0).toLower(), q.record().fieldName(c).toLower().section('_', 0, 0));
                const QVariant expected = Database::fromEngine(q.value(c), f->type());
                const QVariant got = f->value();
                // Types must agree unless both values are null, since a null can carry different
                // variant types on the two sides.
                QVERIFY2(got.typeId() == expected.typeId() || (got.isNull() && expected.isNull()),
                         qPrintable(f->name() + ": " + got.typeName() + " / " + expected.typeName()));
                QVERIFY2(got == expected, qPrintable(f->name() + ": " + got.toString() + " / " + expected.toString()));
            }
        }
        // The driver must have no row the Dataset lacked; init leaves exactly 3.
        QVERIFY(!q.next());
        QCOMPARE(rows, 3);
    }

    // A filter over rows kept as the engine gave them (converted only when a
    // value is asked for) keeps the rows and values the driver gives for the
    // same condition, whether it is set before the list is opened or on an
    // open list read in part.
    void filterOnRowsAsReadMatchesTheDriver_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("where");
        QTest::newRow("number") << "TYP=2" << "TYP = 2";
        QTest::newRow("text") << "POPIS='Hromada 7'" << "POPIS = 'Hromada 7'";
        QTest::newRow("decimal") << "NOSNOST_1>1000" << "NOSNOST_1 > 1000";
        QTest::newRow("two columns") << "TYP=1 and POPIS='Hromada 3'" << "TYP = 1 and POPIS = 'Hromada 3'";
    }
    // Runs the filter twice: set before open, and set after open on a list not yet read to its
    // end; both must give the rows the driver returns for the matching where clause.
    void filterOnRowsAsReadMatchesTheDriver()
    {
        QFETCH(QString, filter);
        QFETCH(QString, where);
        // 1200 more rows so the list is longer than what open reads; e.g. TYP=2 then keeps init's
        // row 1 plus the 300 heap rows with i%4 == 2, and NOSNOST_1>1000 keeps heap rows i = 96 to
        // 1200, that is 1105.
        insertHeap(101, 1200);
        const QString sql = QStringLiteral("select * from basic order by poradi");
        for (const bool beforeOpen : {true, false}) {
            Dataset ds(m_db.get());
            ds.setSql(sql);
            if (beforeOpen) {
                ds.setFilter(filter);
                ds.setFiltered(true);
            }
            ds.open();
            if (!beforeOpen) {
                // Shows the filter really is applied to a partly read list.
                QVERIFY(!ds.allFetched());
                ds.setFilter(filter);
                ds.setFiltered(true);
            }
            QSqlQuery q(m_db->handle());
            // The filter syntax of the Dataset and the SQL where clause are given separately in
            // the data rows.
            QVERIFY(q.exec(QStringLiteral("select * from basic where %1 order by poradi").arg(where)));
            int rows = 0;
            for (ds.first(); !ds.eof(); ds.next(), ++rows) {
                // Fails with the row number as soon as the filtered list yields more rows than the
                // driver.
                QVERIFY2(q.next(), qPrintable(QStringLiteral("row %1 more than the driver's").arg(rows)));
                for (int c = 0; c < q.record().count(); ++c) {
                    const Field *f = ds.fieldAt(c);
                    const QVariant expected = Database::fromEngine(q.value(c), f->type());
                    const QVariant got = f->value();
                    QVERIFY2(got.typeId() == expected.typeId() || (got.isNull() && expected.isNull()),
                             qPrintable(f->name() + ": " + got.typeName() + " / " + expected.typeName()));
                    QVERIFY2(got == expected, qPrintable(f->name() + ": " + got.toString() + " / " + expected.toString()));
                }
            }
            QVERIFY(!q.next());
            QVERIFY(rows > 0);
            // With the filter on, recordCount counts only the rows kept, so it equals the number
            // traversed.
            QCOMPARE(ds.recordCount(), rows);
        }
    }

    // A list read only in part does not keep another connection from writing
    // (the write-ahead journal), and a write of its own connection first reads
    // it to its end, so that no statement stays open.
    void openListKeepsNoWriterWaiting()
    {
        TZ_SQLITE_ONLY("the write-ahead journal of the data file; a server has its own concurrency");
        // A recursive query adds 3000 rows, PORADI 101 to 3100, so open does not read the whole
        // list.
        exec("insert into basic (Firma, PORADI, DRUH, POPIS) with recursive n(i) as (select 1 union all select i + 1 from n "
             "where i < 3000) select 1, 100 + i, 'R', 'Hromada ' || i from n");
        // The test holds only in write-ahead journal mode, so that mode is checked first.
        QCOMPARE(m_db->scalar("pragma journal_mode").toString(), QStringLiteral("wal"));
        Dataset list(m_db.get());
        list.setSql("select * from basic order by poradi");
        list.open();
        QVERIFY(!list.allFetched());
        Database other(QStringLiteral("other"));
        other.openSqlite(m_db->dataDir());
        // With no busy wait, a lock held by the open list would make the insert fail at once
        // instead of blocking.
        other.exec("pragma busy_timeout = 0"); // no waiting at all
        other.begin(true);
        other.exec("insert into basic (Firma, PORADI, DRUH, POPIS) values (1, 9999, 'R', 'Jinde')");
        other.commit();
        // The other connection's commit does not make the list read itself to the end.
        QVERIFY(!list.allFetched());
        // a write of the list's own connection finishes the list first
        Transaction tx(*m_db, true);
        // 3003 is init's 3 rows plus the 3000 inserted; the other connection's row 9999 is not in
        // it, since the list's read began before that row was committed.
        QVERIFY(list.allFetched());
        QCOMPARE(list.recordCount(), 3003);
        exec("update basic set POPIS = 'Zde' where PORADI = 9999");
        tx.commit();
        // A refresh reads anew and now sees row 9999, hence 3004.
        list.refresh();
        QCOMPARE(list.recordCount(), 3004);
    }

    void maxOnEmptyIsOneEmptyValue()
    {
        Dataset ds(m_db.get());
        // An empty table with max and no group by: the result has one row, not none.
        ds.setSql("Select max(pcrev) from rtech");
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QVERIFY(ds.fieldAt(0)->isNull());
        QCOMPARE(ds.fieldAt(0)->asString(), QString());
    }

    void dateColumnsAgainstDateParameters()
    {
        Dataset ds(m_db.get());
        // The query names :_Datum and :_datum, which differ only in case, and only _Datum is set;
        // rows 1 (2026-01-10) and 3 (null date) match, while row 2 (2026-03-01) lies after
        // 2026-02-01.
        ds.setSql(QStringList{"select poradi from basic", "where DAT_PLAN_1 <= :_Datum or DAT_PLAN_1 is null",
                              "or DAT_PLAN_1 = :_datum order by poradi"});
        ds.setParam("_Datum", QDate(2026, 2, 1));
        ds.open();
        QStringList got;
        for (ds.first(); !ds.eof(); ds.next())
            got << ds.field("poradi")->asString();
        QCOMPARE(got, QStringList({"1", "3"}));
        // PORADI comes out as SmallInt, the type the field has in this schema.
        QCOMPARE(ds.findField("poradi")->type(), FieldType::SmallInt);
    }

    void dateFieldsAreDates()
    {
        Dataset ds(m_db.get());
        ds.setSql("select * from basic where poradi=1");
        ds.open();
        QCOMPARE(ds.field("DAT_PLAN_1")->type(), FieldType::Date);
        QCOMPARE(ds.field("DAT_PLAN_1")->asDate(), QDate(2026, 1, 10));
        // Dates read as text in day.month.year form without leading zeros, and decimals display
        // with a comma.
        QCOMPARE(ds.field("DAT_PLAN_1")->asString(), QStringLiteral("10.1.2026"));
        QCOMPARE(ds.field("DELKA")->displayText(), QStringLiteral("2,5"));
        QCOMPARE(ds.field("DELKA")->asFloat(), 2.5);
    }

    void dateColumnPlusDaysInUpdate()
    {
        // Adding a number to a date column adds days: 2026-01-10 + 30 is 2026-02-09.
        exec("update basic set DAT_PLAN_1 = DAT_PLAN_1 + 30 where poradi=1");
        // The parameter enters the arithmetic: 2026-03-01 + 2*30 days gives 2026-04-30; DELKA is
        // changed in the same statement.
        exec("update basic set DAT_PLAN_1 = DAT_PLAN_1 + :n*30, DELKA = 3 where poradi = 2", Params{{"n", 2}});
        exec("update basic set DAT_PLAN_1 = DAT_PLAN_1 + 10 where poradi = 3"); // null stays null
        Dataset ds(m_db.get());
        ds.setSql("select poradi, DAT_PLAN_1, DELKA from basic order by poradi");
        ds.open();
        QCOMPARE(ds.field("DAT_PLAN_1")->asDate(), QDate(2026, 2, 9));
        ds.next();
        QCOMPARE(ds.field("DAT_PLAN_1")->asDate(), QDate(2026, 4, 30));
        QCOMPARE(ds.field("DELKA")->asFloat(), 3.0);
        ds.next();
        QVERIFY(ds.field("DAT_PLAN_1")->isNull());
    }

    // The company name holds an apostrophe, an ampersand and a semicolon with SQL after it; it
    // must be stored and found as plain text, and table basic must still exist afterwards.
    void apostrophesAreBoundNotPasted()
    {
        Dataset ds(m_db.get());
        ds.setSql("Select * from firmy");
        ds.open();
        ds.append();
        ds.setFieldValue("PCFir", 3);
        ds.setFieldValue("Firma", "O'Brien & syn; drop table basic");
        ds.post();
        Dataset q(m_db.get());
        q.setSql("select PCFir from firmy where Firma = :f");
        q.setParam("f", "O'Brien & syn; drop table basic");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldAt(0)->asInteger(), 3);
        QVERIFY(m_db->hasTable("basic"));
        // Partial, case-insensitive locate must also handle the apostrophe, matching the start of
        // the name.
        QVERIFY(ds.locate("Firma", QStringLiteral("o'brien"), Dataset::CaseInsensitive | Dataset::PartialKey));
    }

    void missingParameterIsAnError()
    {
        Dataset ds(m_db.get());
        ds.setSql("select * from basic where poradi = :p");
        // No value was set for :p, so open throws and the Dataset stays closed.
        QVERIFY_THROWS_EXCEPTION(Error, ds.open());
        QVERIFY(!ds.isOpen());
    }

    void engineErrorsCarryTheEngineText()
    {
        try {
            m_db->exec("select nonsense from nowhere");
            QFAIL("no error");
        } catch (const Error &e) {
            // engineText must hold the engine's own message, which names the missing table;
            // userText only serves the failure message.
            QVERIFY2(e.engineText().contains("nowhere"), qPrintable(e.userText()));
        }
    }

    void liveEditingAndHooksOrder()
    {
        // Only firma 1 is selected by the two equal parameters, so the list starts with PORADI 1
        // and 2.
        Dataset ds(m_db.get(), "BasicView");
        ds.setSql("Select * from basic where firma>=:_firma and  firma<=:_firma2   ");
        ds.setParam("_firma", 1);
        ds.setParam("_firma2", 1);
        QStringList calls;
        // onNewRecord fills the key, company and kind as soon as a row is appended, before any
        // user input.
        ds.onNewRecord = [&](Dataset &d) {
            calls << "new";
            d.setFieldValue("PORADI", 10);
            d.setFieldValue("Firma", 1);
            d.setFieldValue("DRUH", "X");
        };
        // beforePost runs while the state is still Insert and may change fields that are then
        // stored; afterPost runs once the state is back to Browse.
        ds.beforePost = [&](Dataset &d) {
            calls << "before:" + QString::number(d.state() == Dataset::State::Insert);
            if (d.field("POPIS")->isNull())
                d.setFieldValue("POPIS", "Bez popisu");
        };
        ds.afterPost = [&](Dataset &d) { calls << "after:" + QString::number(d.state() == Dataset::State::Browse); };
        ds.open();
        // The table that edits are written to is taken from the select, here basic.
        QCOMPARE(ds.updateTable(), QStringLiteral("basic"));
        QCOMPARE(ds.recordCount(), 2);
        ds.append();
        // Positions count from 0, so the appended row is the third, after the two rows read.
        QCOMPARE(ds.recNo(), 2);
        // Text in day.month.year form is parsed into the date stored as 2027-07-05.
        ds.setFieldValue("DAT_PLAN_1", "5.7.2027");
        ds.post();
        QCOMPARE(calls, QStringList({"new", "before:1", "after:1"}));
        QCOMPARE(m_db->scalar("select POPIS from basic where PORADI=10").toString(), QStringLiteral("Bez popisu"));
        QCOMPARE(m_db->scalar("select DAT_PLAN_1 from basic where PORADI=10").toString(), QStringLiteral("2027-07-05"));

        // edit changes only what was changed
        QVERIFY(ds.locate("PORADI", 1));
        ds.edit();
        ds.setFieldValue("EVID_C", "E1-nové");
        ds.post();
        QCOMPARE(m_db->scalar("select EVID_C from basic where PORADI=1").toString(), QStringLiteral("E1-nové"));
        // cancel keeps the stored row
        ds.edit();
        ds.setFieldValue("EVID_C", "zahodit");
        ds.cancel();
        QCOMPARE(ds.field("EVID_C")->asString(), QStringLiteral("E1-nové"));
        // insert before the current row, then cancel: nothing stored, rows as before
        ds.insert();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.cancel();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), 4);
        // delete
        QVERIFY(ds.locate("PORADI", 10));
        // remove deletes the row both from the table and from the list.
        ds.remove();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(m_db->scalar("select count(*) from basic where PORADI=10").toInt(), 0);
    }

    void beforePostErrorKeepsTheInput()
    {
        Dataset ds(m_db.get());
        ds.setSql("select * from firmy");
        // A thrown Error in beforePost aborts the post.
        ds.beforePost = [](Dataset &d) {
            if (d.field("Firma")->isNull())
                throw Error("Zadejte název firmy.");
        };
        ds.open();
        ds.append();
        ds.setFieldValue("PCFir", 9);
        QVERIFY_THROWS_EXCEPTION(Error, ds.post());
        // After the failed post the row stays in Insert with its input, and nothing reached the
        // table.
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QCOMPARE(ds.field("PCFir")->asInteger(), 9);
        QCOMPARE(m_db->scalar("select count(*) from firmy where PCFir=9").toInt(), 0);
    }

    void badValuesAreRefusedInTheField()
    {
        Dataset ds(m_db.get());
        ds.setSql("select * from basic");
        ds.open();
        ds.edit();
        // 31 February is refused at the field, as is text for a number and 70000; each throws on
        // setFieldValue, before any post.
        QVERIFY_THROWS_EXCEPTION(Error, ds.setFieldValue("DAT_PLAN_1", "31.2.2026"));
        QVERIFY_THROWS_EXCEPTION(Error, ds.setFieldValue("PERIODA1", "dvanáct"));
        QVERIFY_THROWS_EXCEPTION(Error, ds.setFieldValue("PERIODA1", 70000));
        // A decimal comma is accepted, and empty text makes a date null.
        ds.setFieldValue("DELKA", "3,75");
        QCOMPARE(ds.field("DELKA")->asFloat(), 3.75);
        ds.setFieldValue("DAT_PLAN_1", "");
        QVERIFY(ds.field("DAT_PLAN_1")->isNull());
        ds.cancel();
    }

    // Two connections append the same next key: max(PORADI) + 1, i.e. 4 with init's rows.
    void keyCollisionOfTwoWorkstations()
    {
        // a second connection on the same file stands for another workstation
        Database other(QStringLiteral("other"));
        m_engine.openAgain(other);
        Dataset a(m_db.get()), b(&other);
        for (Dataset *d : {&a, &b}) {
            d->setSql("Select * from basic");
            d->open();
        }
        const int key = m_db->scalar("Select max(poradi) as maximum from Basic").toInt() + 1;
        a.append();
        a.setFieldValue("PORADI", key);
        a.setFieldValue("POPIS", "stanice A");
        b.append();
        b.setFieldValue("PORADI", key);
        b.setFieldValue("POPIS", "stanice B");
        a.post();
        try {
            b.post();
            QFAIL("second post with the same key must fail");
        } catch (const Error &e) {
            // The second post fails as a key violation; b keeps its state and input, and the
            // stored row is a's.
            QVERIFY(e.isKeyViolation());
        }
        QCOMPARE(b.state(), Dataset::State::Insert);
        QCOMPARE(b.field("POPIS")->asString(), QStringLiteral("stanice B"));
        QCOMPARE(m_db->scalar("select POPIS from basic where PORADI=:k", Params{{"k", key}}).toString(), QStringLiteral("stanice A"));
        b.setFieldValue("PORADI", key + 1);
        // Retrying with key + 1 (5) succeeds, leaving 3 + 2 rows.
        b.post();
        QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), 5);
    }

    void editOfARowDeletedMeanwhileIsReported()
    {
        Dataset ds(m_db.get());
        ds.setSql("select * from basic");
        ds.open();
        ds.edit();
        ds.setFieldValue("POPIS", "změna");
        // The row being edited is deleted through the connection before the post.
        exec("delete from basic where PORADI=1");
        QVERIFY_THROWS_EXCEPTION(Error, ds.post());
        // The post reports the missing row by throwing and leaves the Dataset in Edit.
        QCOMPARE(ds.state(), Dataset::State::Edit);
    }

    void locateOptions_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        // options holds Dataset::LocateOptions flags as int.
        QTest::addColumn<int>("found"); // PORADI or 0
        QTest::newRow("exact") << "EVID_C" << QVariantList{"e2"} << 0 << 2;
        QTest::newRow("exact is case-sensitive") << "EVID_C" << QVariantList{"E2"} << 0 << 0;
        QTest::newRow("case-insensitive") << "EVID_C" << QVariantList{"E2"} << int(Dataset::CaseInsensitive) << 2;
        QTest::newRow("case-insensitive diacritics") << "POPIS" << QVariantList{"řetĚz c"} << int(Dataset::CaseInsensitive) << 3;
        QTest::newRow("prefix") << "POPIS" << QVariantList{"Lano"} << int(Dataset::PartialKey) << 2;
        QTest::newRow("prefix not without option") << "POPIS" << QVariantList{"Lano"} << 0 << 0;
        // Fields are separated by ';' and the values follow in the same order: DRUH R with TYP 4
        // is row 3.
        QTest::newRow("two fields") << "DRUH;TYP" << QVariantList{"R", 4} << 0 << 3;
        QTest::newRow("number as text") << "PORADI" << QVariantList{"2"} << 0 << 2;
        QTest::newRow("date") << "DAT_PLAN_1" << QVariantList{QDate(2026, 3, 1)} << 0 << 2;
        // A null value finds the row whose date is null, PORADI 3.
        QTest::newRow("empty value finds null") << "DAT_PLAN_1" << QVariantList{QVariant()} << 0 << 3;
        QTest::newRow("not found") << "EVID_C" << QVariantList{"nic"} << int(Dataset::CaseInsensitive) << 0;
    }
    void locateOptions()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, found);
        Dataset ds(m_db.get());
        ds.setSql("select * from basic order by poradi");
        ds.open();
        // Starts on the second row so that a failed locate can be seen to leave the position
        // unchanged.
        ds.moveTo(1);
        const bool ok = ds.locate(fields, values, Dataset::LocateOptions(options));
        QCOMPARE(ok, found != 0);
        if (ok)
            QCOMPARE(ds.field("PORADI")->asInteger(), found);
        else
            QCOMPARE(ds.recNo(), 1); // stays where it was
    }

    // Revisions: two for PORADI 1 of kind R, one for PORADI 2 of kind L and one for PORADI 2 of
    // kind R.
    void masterDetailRereads()
    {
        exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE) values (1, 'R', '2025-01-10', '1')");
        exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE) values (1, 'R', '2026-01-10', '1')");
        exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE) values (2, 'L', '2026-02-01', '1')");
        exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE) values (2, 'R', '2026-02-02', '1')"); // other kind
        Dataset master(m_db.get(), "BasicView"), detail(m_db.get(), "PrubehRev");
        master.setSql("select * from basic order by poradi");
        // :poradi and :druh are filled from the master's current row, so each master row selects
        // revisions of its own number and kind.
        detail.setSql(QStringList{"Select * from revize", "where poradi=:poradi and druh=:druh"});
        detail.setMaster(&master);
        master.open();
        detail.open();
        // Master row 1 (R) has 2 revisions; row 2 (L) has only 1, since its R revision has the
        // other kind; row 3 has none.
        QCOMPARE(detail.recordCount(), 2);
        // Each move of the master reopens the detail once, signalled by opened.
        QSignalSpy reopened(&detail, &Dataset::opened);
        master.next();
        QCOMPARE(reopened.count(), 1);
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.field("DATUM")->asDate(), QDate(2026, 2, 1));
        master.next();
        QCOMPARE(detail.recordCount(), 0);
        // Closing the master closes its detail as well.
        master.close();
        QVERIFY(!detail.isOpen());
    }

    void calculatedFields()
    {
        Dataset ds(m_db.get());
        ds.setSql("select * from basic order by poradi");
        // The calculated value is TYP, except that TYP 5 gives 0.
        ds.addCalcField("prameny", FieldType::Integer, 0, [](const RowView &r) {
            const int t = r.value("TYP").toInt();
            return QVariant(t == 5 ? 0 : t);
        });
        ds.open();
        QCOMPARE(ds.field("prameny")->asInteger(), 2);
        // value(row, column) reads another row without moving: row index 2 is PORADI 3 with TYP 4.
        QCOMPARE(ds.value(2, ds.field("prameny")->column()).toInt(), 4);
        ds.edit();
        ds.setFieldValue("TYP", 5);
        QCOMPARE(ds.field("prameny")->asInteger(), 0); // computed from the edit buffer
        ds.cancel();
        // The parentheses make edit and then setFieldValue one macro argument; writing to a
        // calculated field throws.
        QVERIFY_THROWS_EXCEPTION(Error, (ds.edit(), ds.setFieldValue("prameny", 3)));
        ds.cancel();
    }

    void memoAndGraphicFields()
    {
        // A 4×3 red image encoded as PNG in memory gives the bytes stored in the picture field.
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        Dataset ds(m_db.get());
        ds.setSql("select * from basic where poradi=1");
        ds.open();
        ds.edit();
        ds.setFieldValue("Poznamka", "První řádek\nDruhý řádek s „uvozovkami“");
        ds.setFieldValue("Pict", png);
        ds.post();
        // Reading the row anew shows what the database holds, not the edit buffer.
        ds.refresh();
        QCOMPARE(ds.field("Poznamka")->type(), FieldType::Memo);
        // a server's bytea column is binary data; the declared picture type is SQLite's
        QCOMPARE(ds.field("Pict")->type(), tztest::onPostgres() ? FieldType::Blob : FieldType::Graphic);
        QCOMPARE(ds.field("Poznamka")->asString(), QStringLiteral("První řádek\nDruhý řádek s „uvozovkami“"));
        // A memo's display text is its first line followed by an ellipsis.
        QCOMPARE(ds.field("Poznamka")->displayText(), QStringLiteral("První řádek …"));
        QImage back;
        // The bytes must come back unchanged enough to decode to the same 4×3 image.
        QVERIFY(back.loadFromData(ds.field("Pict")->asBytes()));
        QCOMPARE(back.size(), QSize(4, 3));
    }

    void fieldsForGrids()
    {
        Dataset ds(m_db.get());
        ds.setSql("select firmy.firma, basic.* from basic, firmy where basic.firma=firmy.pcfir");
        // Hidden field names are matched regardless of case, as the lookups of Uzivatel and
        // PUJCENO show.
        ds.setHiddenFields({"UZIVATEL", "pujceno"});
        ds.open();
        QVERIFY(!ds.field("Uzivatel")->isVisible());
        QVERIFY(!ds.field("PUJCENO")->isVisible());
        QVERIFY(ds.field("poradi")->isVisible());
        ds.field("EVID_C")->setLabel("Evid. č.");
        // Label and position set on a field are read back through a lookup spelled in other case.
        ds.field("EVID_C")->setPosition(0);
        QCOMPARE(ds.field("evid_c")->label(), QStringLiteral("Evid. č."));
        QCOMPARE(ds.field("evid_c")->position(), 0);
        // a field without a title of its own reads as its Czech caption
        QCOMPARE(ds.field("POPIS")->label(), QStringLiteral("Popis"));
        QCOMPARE(ds.field("DAT_VYROBY")->label(), QStringLiteral("Datum výroby"));
    }

    void transactionsRollBackEverything()
    {
        try {
            Transaction tx(*m_db, true);
            exec("delete from revize");
            exec("delete from basic where poradi=1");
            // PORADI 2 already exists, so this insert throws before commit and tx leaves scope
            // uncommitted.
            exec("insert into basic (PORADI) values (2)"); // key violation
            tx.commit();
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.isKeyViolation());
        }
        // Both deletes are undone: 3 rows remain and no transaction is left open.
        QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), 3);
        QVERIFY(!m_db->inTransaction());
    }

    // A list longer than the first slice read stays whole whatever runs on
    // the same connection before it is read to its end: a look-up per row
    // (as an export or a mass entry makes), another list opened, a
    // transaction begun, written and committed. (On a server the driver's
    // row-by-row mode used to drop the rest of the result at the second
    // statement, and every list ended at 64 rows.)
    void listsStayWholeWhileOtherStatementsRun()
    {
        // PORADI 100 to 1599 are added, so with init's 3 rows there are 1503.
        insertHeap(100, 1500);
        const int all = 1503;
        {
            Dataset list(m_db.get());
            list.setSql("select * from basic order by poradi");
            list.open();
            int rows = 0;
            for (list.first(); !list.eof(); list.next(), ++rows)
                m_db->scalar("select count(*) from revize where poradi = :p", Params{{"p", list.field("PORADI")->asInteger()}});
            QCOMPARE(rows, all);
        }
        {
            Dataset list(m_db.get()), other(m_db.get());
            list.setSql("select poradi, popis from basic order by poradi");
            list.open();
            other.setSql("select * from firmy");
            // A second list opened on the same connection must not cut the first short.
            other.open();
            QCOMPARE(list.recordCount(), all);
        }
        {
            Dataset list(m_db.get());
            list.setSql("select poradi from basic order by poradi");
            list.open();
            Transaction tx(*m_db, true);
            Dataset inside(m_db.get());
            inside.setSql("select poradi from basic where poradi >= :p order by poradi");
            inside.setParam("p", 1000);
            inside.open();
            exec("update basic set POPIS = 'Zde' where PORADI = 1500");
            // Inside the transaction, PORADI 1000 to 1599 make 600 rows.
            QCOMPARE(inside.recordCount(), 600);
            tx.commit();
            QCOMPARE(list.recordCount(), all);
            int last = 0;
            for (list.first(); !list.eof(); list.next())
                last = list.field("poradi")->asInteger();
            // The last row read after the commit is the last inserted, 1599.
            QCOMPARE(last, 1599);
        }
    }

    void lazyReadingOfLargeResults()
    {
        Transaction tx(*m_db);
        for (int i = 100; i < 3100; ++i)
            exec("insert into basic (Firma, PORADI, DRUH, POPIS) values (1, :p, 'R', :d)", Params{{"p", i}, {"d", QString("položka %1").arg(i)}});
        tx.commit();
        Dataset ds(m_db.get());
        ds.setSql("select * from basic order by poradi");
        ds.open();
        // open reads only part of the result.
        QVERIFY(ds.fetchedCount() < 3000);
        QVERIFY(ds.moveTo(2500));
        // moveTo reads on as far as needed; positions 0–2 are init's rows and position 3 is PORADI
        // 100, so 2500 gives 2597.
        QCOMPARE(ds.field("PORADI")->asInteger(), 2597);
        QCOMPARE(ds.recordCount(), 3003);
        // The trailing * matches any rest of the text; init's rows do not start with "položka" and
        // are dropped.
        ds.setFilter("POPIS = 'položka 30*'");
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 110); // 300-309, 3000-3099
    }
};

// Generates main with a QCoreApplication and runs every private slot of TstEngine.
QTEST_GUILESS_MAIN(TstEngine)
#include "tst_engine.moc"
