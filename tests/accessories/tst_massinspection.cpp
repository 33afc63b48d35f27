// Mass inspection entry: the due list recorded in one pass (one inspection
// and the moved dates per accessory, each in its own transaction), an
// accessory inspected that day already skipped and reported, the thorough
// inspection including the regular one, the window's grid and its editing,
// and the command line over the same due list.
#include "datadir.h"
#include "dates.h"
#include "mainstate.h"
#include "massinspection.h"
#include "massinspectionwindow.h"
#include "prompts.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tz;
using namespace tz::acc;
using namespace tz::db;

class TstMassInspection : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;
    QStringList m_messages;

    // The accessories' dates, "POSL_1 PLAN_1 POSL_3 PLAN_3" in d.m.yyyy.
    QString dates(int poradi)
    {
        Dataset ds(m_db.get());
        ds.setSql("select DAT_POSL_1, DAT_PLAN_1, DAT_POSL_3, DAT_PLAN_3 from basic where PORADI = :p");
        ds.setParam("p", poradi);
        ds.open();
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << (ds.fieldAt(i)->isNull() ? QStringLiteral("-") : formatDate(ds.fieldAt(i)->asDate()));
        return out.join(' ');
    }
    // The inspections of an accessory on a day: "type result inspector firm".
    QStringList inspections(int poradi, const QDate &day)
    {
        Dataset ds(m_db.get());
        ds.setSql("select TYPREVIZE, VYSLEDEK, PROVEDL, Firma from revize where PORADI = :p and DATUM = :d");
        ds.setParam("p", poradi);
        ds.setParam("d", day);
        ds.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(ds.fieldAt(0)->asString(), ds.fieldAt(1)->asString(), ds.fieldAt(2)->asString(),
                            ds.fieldAt(3)->asString());
        return out;
    }
    // The due list of the planning page for a company and day.
    Dataset &dueList(int firma, const QDate &day, app::MainState &st)
    {
        m_dm->setSelectedCompany(firma);
        st.setRegister(app::MainState::registerNames()[0]);
        st.setPage(app::Page::Planning);
        st.setPlanDate(day);
        st.refresh();
        return *st.planningList();
    }
    int count(const QString &sql) { return m_db->scalar(sql).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        gui::prompts().message = [this](QWidget *, const QString &text, const QString &, int) { m_messages << text; };
        gui::prompts().question = [](QWidget *, const QString &, const QString &, bool) { return true; };
    }
    void init()
    {
        m_messages.clear();
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>(QStringLiteral("mass"));
        m_db->openSqlite(m_tmp->path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
    }
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
        m_tmp.reset();
    }

    // Company 1 on 15.3.2027: R-001, R-002 and L-014 are due; L-014 was
    // inspected that day already and is skipped with its reason, the others
    // get one inspection each and their next dates. Both chains are due for
    // their thorough check (next 10.3.2027 and 20.11.2026), so that is what
    // the list proposes and records; the rope only for its regular one.
    void dueListWithOneInspectedAlready()
    {
        const QDate day(2027, 3, 15);
        m_db->exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL) values "
                   "(3, 'L', '2027-03-15', '1', 'Vyhovuje', 'Tomáš Kříž')");
        const QString before3 = dates(3);
        app::MainState st(*m_dm);
        QVector<MassRow> rows = rowsOfDueList(dueList(1, day, st));
        QStringList evids;
        for (const MassRow &r : rows)
            evids << r.evidC;
        evids.sort();
        QCOMPARE(evids, (QStringList{"L-014", "R-001", "R-002"}));
        for (const MassRow &r : rows)
            QCOMPARE(r.type, QString(r.druh == "R" ? "3" : "1"));
        const int before = count("select count(*) from revize");

        MassInspection mass(*m_dm);
        const MassOutcome out = mass.record(rows, day, "Revize Zdvih s.r.o.", "Jan Zkoušek");
        QCOMPARE(out.inspected, 2);
        QCOMPARE(out.skipped.size(), 1);
        QCOMPARE(out.skipped[0].row.evidC, QStringLiteral("L-014"));
        QVERIFY2(out.skipped[0].reason.contains("15.3.2027"), qPrintable(out.skipped[0].reason));
        QVERIFY2(out.summary().contains("Zapsáno revizí: 2"), qPrintable(out.summary()));
        QVERIFY2(out.summary().contains("L-014"), qPrintable(out.summary()));

        QCOMPARE(count("select count(*) from revize"), before + 2);
        QCOMPARE(inspections(1, day), QStringList{"3 Vyhověl Jan Zkoušek Revize Zdvih s.r.o."});
        QCOMPARE(inspections(2, day), QStringList{"3 Vyhověl Jan Zkoušek Revize Zdvih s.r.o."});
        QCOMPARE(inspections(3, day), QStringList{"1 Vyhovuje Tomáš Kříž "});
        // the thorough check includes the regular one: regular dates moved by
        // 12 months, thorough ones by 36
        QCOMPARE(dates(1), QStringLiteral("15.3.2027 15.3.2028 15.3.2027 15.3.2030"));
        QCOMPARE(dates(2), QStringLiteral("15.3.2027 15.3.2028 15.3.2027 15.3.2030"));
        QCOMPARE(dates(3), before3);

        // a second run of the same day records nothing more
        const MassOutcome again = mass.record(rows, day, "Revize Zdvih s.r.o.", "Jan Zkoušek");
        QCOMPARE(again.inspected, 0);
        QCOMPARE(again.skipped.size(), 3);
        QCOMPARE(count("select count(*) from revize"), before + 2);
    }

    // The check due on a day: the thorough one when its date has come (it
    // includes the regular one), else the regular one with its date.
    void dueCheckOfADay_data()
    {
        QTest::addColumn<QDate>("next1");
        QTest::addColumn<QDate>("next3");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("date");
        const QDate day(2027, 3, 15);
        QTest::newRow("regular due") << QDate(2027, 3, 1) << QDate(2029, 1, 1) << "1" << QDate(2027, 3, 1);
        QTest::newRow("only the thorough due") << QDate(2027, 9, 1) << QDate(2027, 3, 1) << "3" << QDate(2027, 3, 1);
        QTest::newRow("both due") << QDate(2027, 3, 1) << QDate(2027, 3, 15) << "3" << QDate(2027, 3, 15);
        QTest::newRow("never inspected") << QDate() << QDate() << "1" << QDate();
        QTest::newRow("no thorough date") << QDate(2027, 1, 1) << QDate() << "1" << QDate(2027, 1, 1);
        QTest::newRow("thorough still ahead") << QDate() << QDate(2027, 3, 16) << "1" << QDate();
    }
    void dueCheckOfADay()
    {
        QFETCH(QDate, next1);
        QFETCH(QDate, next3);
        QFETCH(QString, type);
        QFETCH(QDate, date);
        const DueCheck c = dueCheck(next1, next3, QDate(2027, 3, 15));
        QCOMPARE(c.type, type);
        QCOMPARE(c.date, date);
    }

    // A chain due only for its thorough check: the window shows which check is
    // due and its date, proposes type 3, and "Uložit výsledky" records a
    // thorough check (both schedules moved); the rope beside it stays regular.
    void windowProposesTheCheckDue()
    {
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, PERIODA3, DAT_PLAN_1, DAT_PLAN_3) values "
                   "(1, 20, 'R', 2, 'R-020', 12, 36, '2027-09-01', '2027-03-01')");
        // a rope has no thorough check: a thorough date left in its row does not make it one
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, DAT_PLAN_1, DAT_PLAN_3) values "
                   "(1, 21, 'L', 1, 'L-021', 12, '2027-09-01', '2027-03-01')");
        app::MainState st(*m_dm);
        TFHromRev w(*m_dm);
        w.fill(dueList(1, QDate(2027, 3, 15), st));
        QStringList shown;
        for (int r = 0; r < w.grid()->rowCount(); ++r) {
            auto cell = [&](int c) { return w.grid()->item(r, c)->text(); };
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(cell(TFHromRev::ColEvid), cell(TFHromRev::ColKontrola), cell(TFHromRev::ColTermin),
                              cell(TFHromRev::ColTypRev));
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{"L-014 pravidelná 15.1.2027 1", "L-021 pravidelná 1.9.2027 1",
                                     "R-001 důkladná 10.3.2027 3", "R-002 důkladná 20.11.2026 3",
                                     "R-020 důkladná 1.3.2027 3"}));
        QCOMPARE(w.grid()->horizontalHeaderItem(TFHromRev::ColKontrola)->text(), QStringLiteral("KONTROLA"));
        w.dateEdit()->setText("15.3.2027");
        w.provedlEdit()->setText("Jan Zkoušek");
        w.button("UlozitVysledky")->click();
        QCOMPARE(w.result(), 1);
        QCOMPARE(w.outcome().inspected, 5);
        QCOMPARE(inspections(20, QDate(2027, 3, 15)), QStringList{"3 Vyhověl Jan Zkoušek "});
        QCOMPARE(inspections(21, QDate(2027, 3, 15)), QStringList{"1 Vyhověl Jan Zkoušek "});
        QCOMPARE(dates(20), QStringLiteral("15.3.2027 15.3.2028 15.3.2027 15.3.2030"));
        QCOMPARE(inspections(3, QDate(2027, 3, 15)), QStringList{"1 Vyhověl Jan Zkoušek "});
    }

    // A thorough check asked for a kind that has none is skipped with its reason.
    void thoroughOfAKindWithoutOne()
    {
        MassRow rope;
        rope.poradi = 3;
        rope.druh = "L";
        rope.evidC = "L-014";
        rope.type = "3";
        const QString before = dates(3);
        const MassOutcome out = MassInspection(*m_dm).record({rope}, QDate(2027, 3, 15), QString(), QString());
        QCOMPARE(out.inspected, 0);
        QCOMPARE(out.skipped.size(), 1);
        QVERIFY2(out.skipped[0].reason.contains("nemá důkladnou prohlídku"), qPrintable(out.skipped[0].reason));
        QCOMPARE(dates(3), before);
        QVERIFY(inspections(3, QDate(2027, 3, 15)).isEmpty());
    }

    // "3 letá" on 15.1.2006 with periods 12 and 36: both last dates, the next
    // regular one a year on, the next thorough one three years on, one row of
    // type 3. An empty period keeps its next date.
    void thoroughIncludesRegular()
    {
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, PERIODA3, DAT_PLAN_1, DAT_PLAN_3) values "
                   "(1, 20, 'R', 2, 'R-020', 12, 36, '2005-12-01', '2005-12-01')");
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, DAT_PLAN_1, DAT_PLAN_3) values "
                   "(1, 21, 'R', 2, 'R-021', 12, '2005-12-01', '2006-01-31')");
        MassRow a;
        a.poradi = 20;
        a.druh = "R";
        a.type = "3";
        a.result = "Opraven";
        MassRow b = a;
        b.poradi = 21;
        const QDate day(2006, 1, 15);
        const MassOutcome out = MassInspection(*m_dm).record({a, b}, day, QString(), "Jan Zkoušek");
        QCOMPARE(out.inspected, 2);
        QCOMPARE(dates(20), QStringLiteral("15.1.2006 15.1.2007 15.1.2006 15.1.2009"));
        QCOMPARE(inspections(20, day), QStringList{"3 Opraven Jan Zkoušek "});
        QCOMPARE(dates(21), QStringLiteral("15.1.2006 15.1.2007 15.1.2006 31.1.2006"));
    }

    // What is skipped, and what stops the whole run before anything is stored.
    void refusedRowsAndValues()
    {
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, PERIODA3) values "
                   "(1, 30, 'R', 2, 'R-030', 0, 36)");
        MassRow gone;
        gone.poradi = 99;
        gone.druh = "R";
        gone.evidC = "R-099";
        MassRow badPeriod;
        badPeriod.poradi = 30;
        badPeriod.druh = "R";
        badPeriod.evidC = "R-030";
        MassRow fine;
        fine.poradi = 2;
        fine.druh = "R";
        const QDate day(2027, 1, 10);
        MassInspection mass(*m_dm);
        const int before = count("select count(*) from revize");
        // a bad date or a name too long for its field: nothing stored
        QVERIFY_THROWS_EXCEPTION(Error, mass.record({fine}, QDate(), QString(), QString()));
        QVERIFY_THROWS_EXCEPTION(Error, mass.record({fine}, day, QString(31, 'x'), QString()));
        QCOMPARE(count("select count(*) from revize"), before);

        const MassOutcome out = mass.record({gone, badPeriod, fine}, day, QString(), QString());
        QCOMPARE(out.inspected, 1);
        QCOMPARE(out.skipped.size(), 2);
        QVERIFY2(out.skipped[0].reason.contains("není"), qPrintable(out.skipped[0].reason));
        QCOMPARE(out.skipped[1].row.evidC, QStringLiteral("R-030"));
        QCOMPARE(count("select count(*) from revize where PORADI = 30"), 0);
        QCOMPARE(dates(30), QStringLiteral("- - - -"));
        QCOMPARE(count("select count(*) from revize"), before + 1);
    }

    // The window holds the whole due list (30 accessories), its rows edited
    // with the key O and removed with "Smazat řádek"; "Uložit výsledky"
    // records what the grid shows.
    void windowGrid()
    {
        for (int i = 0; i < 30; ++i)
            m_db->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, PERIODA3, DAT_PLAN_1) "
                                      "values (3, %1, 'X', 1, 'X-%1', 12, 36, '2026-01-01')")
                           .arg(100 + i));
        app::MainState st(*m_dm);
        Dataset &plan = dueList(3, QDate(2026, 6, 1), st);
        QCOMPARE(plan.recordCount(), 31);   // and the clamp S-07 without dates
        TFHromRev w(*m_dm);
        w.fill(plan);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.grid()->rowCount(), 31);
        QCOMPARE(w.rows().size(), 31);
        // the first X row: "3 letá", "Nevyhověl" through the key O
        int row = -1;
        for (int r = 0; r < w.grid()->rowCount() && row < 0; ++r)
            if (w.grid()->item(r, TFHromRev::ColEvid)->text() == "X-100")
                row = r;
        QVERIFY(row >= 0);
        w.grid()->setCurrentCell(row, TFHromRev::ColTyp);
        QTimer::singleShot(0, this, [] {
            auto *d = qobject_cast<TZadejFrm *>(QApplication::activeModalWidget());
            if (!d)
                return;
            d->choose("3", "Nevyhověl");
            d->done(1);
        });
        QTest::keyClick(w.grid(), Qt::Key_O);
        QCOMPARE(w.grid()->item(row, TFHromRev::ColTypRev)->text(), QStringLiteral("3"));
        QCOMPARE(w.grid()->item(row, TFHromRev::ColVysledek)->text(), QStringLiteral("Nevyhověl"));
        // remove the clamp's row: it gets no inspection
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->item(r, TFHromRev::ColEvid)->text() == "S-07")
                w.grid()->setCurrentCell(r, 0);
        w.SmazatRadekClick();
        QCOMPARE(w.grid()->rowCount(), 30);
        w.dateEdit()->setText("1.6.2026");
        w.provedlEdit()->setText("Jan Zkoušek");
        w.button("UlozitVysledky")->click();
        QCOMPARE(w.result(), 1);
        QCOMPARE(w.outcome().inspected, 30);
        QCOMPARE(count("select count(*) from revize where DATUM = '2026-06-01'"), 30);
        QCOMPARE(inspections(100, QDate(2026, 6, 1)), QStringList{"3 Nevyhověl Jan Zkoušek "});
        QCOMPARE(count("select count(*) from revize where PORADI = 6"), 0);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("Zapsáno revizí: 30"));
    }

    // The only data row removed: the title row and one empty row stay; a bad
    // date is told at its field and nothing is stored.
    void windowEdges()
    {
        app::MainState st(*m_dm);
        Dataset &plan = dueList(3, QDate(2026, 6, 1), st);
        QCOMPARE(plan.recordCount(), 1);
        TFHromRev w(*m_dm);
        w.fill(plan);
        w.dateEdit()->setText("31.2.2026");
        w.button("UlozitVysledky")->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains("Datum revize"), qPrintable(m_messages[0]));
        QCOMPARE(count("select count(*) from revize where PORADI = 6"), 0);
        w.grid()->setCurrentCell(0, 0);
        w.SmazatRadekClick();
        QCOMPARE(w.grid()->rowCount(), 1);
        QVERIFY(w.rows().isEmpty());
        QCOMPARE(w.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("TYP"));
    }

    // The command line runs the same over the due list of a day.
    void commandLine()
    {
        const QString dir = m_tmp->filePath("cli");
        QProcess p;
        p.start(TAVOZZ_CLI, {"init", dir, "--demo"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        p.start(TAVOZZ_CLI, {"sql", dir, "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE) values (3, 'L', '2027-03-15', '1')"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        p.start(TAVOZZ_CLI, {"mass-inspect", dir, "--date", "15.3.2027", "--firma", "1", "--provedl", "Jan Zkoušek"});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
        QVERIFY2(out.contains("Zapsáno revizí: 2"), qPrintable(out));
        QVERIFY2(out.contains("L-014") && out.contains("již zapsána"), qPrintable(out));
        // a list whose every accessory is skipped records nothing: not a success
        p.start(TAVOZZ_CLI, {"mass-inspect", dir, "--date", "15.3.2027", "--firma", "1", "--kind", "L"});
        QVERIFY(p.waitForFinished(60000));
        const QString allSkipped = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(allSkipped.contains("Zapsáno revizí: 0") && allSkipped.contains("L-014"), qPrintable(allSkipped));
        // one kind only
        p.start(TAVOZZ_CLI, {"mass-inspect", dir, "--date", "15.3.2028", "--firma", "1", "--kind", "L"});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(QString::fromUtf8(p.readAllStandardOutput()).contains("Zapsáno revizí: 1"), "kind L");
        p.start(TAVOZZ_CLI, {"mass-inspect", dir, "--date", "15.3.2028", "--kind", "Q"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }

    // --type: the check due (default), or one type for every accessory. A
    // chain R-020 is due only for its thorough check, the rope L-014 for its
    // regular one.
    void commandLineType_data()
    {
        QTest::addColumn<QStringList>("type");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("chain");   // TYPREVIZE stored for R-020 (empty: none)
        QTest::addColumn<QString>("rope");    // and for L-014
        QTest::addColumn<QString>("printed");
        QTest::newRow("default: the check due") << QStringList{} << 0 << "3" << "1" << "Zapsáno revizí: 4";
        QTest::newRow("due") << QStringList{"--type", "due"} << 0 << "3" << "1" << "Zapsáno revizí: 4";
        QTest::newRow("regular for all") << QStringList{"--type", "1"} << 0 << "1" << "1" << "Zapsáno revizí: 4";
        QTest::newRow("thorough for all") << QStringList{"--type", "3"} << 0 << "3" << ""
                                          << "L-014 (Oko-oko) – druh lano nemá důkladnou prohlídku";
        QTest::newRow("unknown type") << QStringList{"--type", "2"} << 2 << "" << "" << "Neznámý typ prohlídky: 2";
    }
    void commandLineType()
    {
        QFETCH(QStringList, type);
        QFETCH(int, exitCode);
        QFETCH(QString, chain);
        QFETCH(QString, rope);
        QFETCH(QString, printed);
        const QString dir = m_tmp->filePath("clitype");
        QProcess p;
        p.start(TAVOZZ_CLI, {"init", dir, "--demo"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        p.start(TAVOZZ_CLI, {"sql", dir,
                             "insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, PERIODA1, PERIODA3, DAT_PLAN_1, DAT_PLAN_3) "
                             "values (1, 20, 'R', 2, 'R-020', 12, 36, '2027-09-01', '2027-03-01')"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        p.start(TAVOZZ_CLI, QStringList{"mass-inspect", dir, "--date", "15.3.2027", "--firma", "1"} + type);
        QVERIFY(p.waitForFinished(60000));
        const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(all.contains(printed), qPrintable(all));
        Database db(QStringLiteral("masstype"));
        db.openSqlite(dir);
        auto stored = [&db](int poradi) {
            return db.scalar("select TYPREVIZE from revize where PORADI = :p and DATUM = '2027-03-15'", Params{{"p", poradi}})
                .toString();
        };
        QCOMPARE(stored(20), chain);
        QCOMPARE(stored(3), rope);
        if (chain == "3")
            QCOMPARE(db.scalar("select DAT_PLAN_3 from basic where PORADI = 20").toDate(), QDate(2030, 3, 15));
        db.close();
    }

    // The window for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        app::MainState st(*m_dm);
        TFHromRev w(*m_dm);
        w.fill(dueList(1, QDate(2027, 3, 15), st));
        w.firmaEdit()->setText("Revize Zdvih s.r.o.");
        w.provedlEdit()->setText("Ing. Petr Dvořák");
        w.grid()->item(0, TFHromRev::ColTypRev)->setText("3");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(100);
        QVERIFY(w.grab().save(dir + "/mass-inspection.png"));
    }
};

QTEST_MAIN(TstMassInspection)
#include "tst_massinspection.moc"
