// Steel constructions without windows: a construction stored through the
// editing set, read again, and listed by the planning view on its due days.
#include "constructionrules.h"
#include "datadir.h"
#include "datamodule.h"
#include "mainstate.h"
#include "program.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::app;
using namespace tz::db;

// Each test function below shares one SQLite database in a temporary folder and one TDM over it.
// Both are built in initTestCase, which QtTest runs first. Rows stored by one test stay for the
// next, so each test stores its own evidence numbers.
class TstConstructions : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // m_dm is built over m_db.get() and is declared after m_db, so it is destroyed first, while
    // the database it uses still exists.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;

    // Stores a construction of company 2 as the card does; gives its number.
    int store(const QString &evid, const QVariant &nextPrev, const QVariant &nextPodrobna)
    {
        // The stored row takes its company from the selection. storedAndReadAgain checks that
        // Firma is 2, and commandLinePlan asks the command line for "--firma 2" to match.
        m_dm->setSelectedCompany(2);
        Dataset &ds = m_dm->OKBasicView;
        // The view is opened only when closed, so repeated calls append to the same open view.
        if (!ds.isOpen())
            ds.open();
        ds.append();
        ds.setFieldValue("Evid_C", evid);
        ds.setFieldValue("Oznaceni", QStringLiteral("OK jeřábové dráhy"));
        ds.setFieldValue("Spojeni", QStringLiteral("šroubovaná"));
        ds.setFieldValue("DelkaDrahy", 48.5);
        ds.setFieldValue("Int_prev", 12);
        ds.setFieldValue("Int_podrobna", 60);
        // The next dates may be a null QVariant. listedOnItsDueDays passes one for an invalid
        // QDate, so nothing is written rather than an invalid date.
        ds.setFieldValue("Next_prev", nextPrev);
        ds.setFieldValue("Next_podrobna", nextPodrobna);
        ds.setFieldValue("J1", 3);
        ds.setFieldValue("RevTechnik", 1);
        // Poradi is read from the appended row before post. The caller later finds the stored row
        // again by this key.
        const int key = ds.value("Poradi").toInt();
        ds.post();
        return key;
    }

    // Builds a fresh MainState on the planning page of the steel-construction register for the
    // given day, and collects the EVID_C of every listed row.
    QStringList planned(const QDate &day)
    {
        MainState st(*m_dm);
        st.setRegister(QStringLiteral("Ocelové konstrukce"));
        st.setPage(Page::Planning);
        st.setPlanDate(day);
        st.refresh();
        Dataset *list = st.planningList();
        // A failing QCOMPARE returns from its enclosing function, which must return void. The
        // lambda takes that return, because planned itself returns a QStringList.
        [&] { QCOMPARE(list, &m_dm->PlanOK); }();
        QStringList evid;
        for (list->first(); !list->eof(); list->next())
            evid << list->value("EVID_C").toString();
        return evid;
    }

private Q_SLOTS:
    // A database whose operated cranes were small whole numbers gets text
    // columns at its next start; the numbers stored stay, and a crane's
    // evidence number such as "MJ-01" can be stored then.
    void olderCraneNumbersBecomeTexts()
    {
        // The test uses its own database, so the older table never reaches the shared fixture.
        QTemporaryDir tmp;
        Database db(QStringLiteral("older"));
        db.openSqlite(tmp.path());
        installSchema(db);
        // The table is recreated from the statement installSchema made, with each of J1 to J4
        // turned from varchar(20) into smallint by the word-bounded pattern.
        const QString made = db.scalar("select sql from sqlite_master where name = 'ok_basic'").toString();
        db.exec("drop table ok_basic");
        QString older = made;
        for (const char *c : {"J1", "J2", "J3", "J4"})
            older.replace(QRegularExpression(QStringLiteral("\\b%1\\s+varchar\\(20\\)").arg(QLatin1String(c))),
                          QStringLiteral("%1 smallint").arg(QLatin1String(c)));
        // If the pattern matched nothing, the test would only check the current schema.
        QVERIFY(older != made);
        db.exec(older);
        db.exec("insert into ok_basic (Firma, Poradi, Evid_C, J1, J2) values (1, 1, 'JD-01', 12, 7)");
        // The catalog is refreshed so columnType sees the recreated table.
        db.refreshCatalog();
        QCOMPARE(db.columnType("ok_basic", "J1"), FieldType::SmallInt);
        // The step is applied on two starts. The checks after it show that the second start keeps
        // the text columns and the values.
        for (int start = 0; start < 2; ++start)
            app::applySchemaStep(db, QDate(2026, 12, 10));
        for (const char *c : {"J1", "J2", "J3", "J4"})
            QCOMPARE(db.columnType("ok_basic", QString::fromLatin1(c)), FieldType::String);
        // The integer 12 stored earlier reads back as the text "12".
        QCOMPARE(db.scalar("select J1 from ok_basic where Poradi = 1").toString(), QStringLiteral("12"));
        QCOMPARE(db.scalar("select J2 from ok_basic where Poradi = 1").toString(), QStringLiteral("7"));
        QCOMPARE(db.scalar("select Evid_C from ok_basic where Poradi = 1").toString(), QStringLiteral("JD-01"));
        // A value like "MJ-01" can be stored only once J3 is a text column.
        db.exec("update ok_basic set J3 = :j where Poradi = 1", Params{{"j", QStringLiteral("MJ-01")}});
        QCOMPARE(db.scalar("select J3 from ok_basic where Poradi = 1").toString(), QStringLiteral("MJ-01"));
    }

    void initTestCase()
    {
        // The name "ok" and m_tmp.path() are what commandLinePlan hands to the program, so the
        // command line reads this same database.
        m_db = std::make_unique<Database>(QStringLiteral("ok"));
        m_db->openSqlite(m_tmp.path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
    }

    void storedAndReadAgain()
    {
        const int key = store(QStringLiteral("JD-77"), QDate(2027, 3, 15), QDate(2030, 3, 15));
        QCOMPARE(m_db->scalar("select Firma from ok_basic where Poradi=:k", Params{{"k", key}}).toInt(), 2);
        Dataset &ds = m_dm->OKBasicView;
        // Closing and reopening makes the checked values come from the database, not from the row
        // the view still holds.
        ds.close();
        ds.open();
        QVERIFY(ds.locate("Poradi", key));
        QCOMPARE(ds.value("Evid_C").toString(), QStringLiteral("JD-77"));
        QCOMPARE(ds.value("Spojeni").toString(), QStringLiteral("šroubovaná"));
        QCOMPARE(ds.value("DelkaDrahy").toDouble(), 48.5);
        QCOMPARE(ds.value("Next_prev").toDate(), QDate(2027, 3, 15));
        QCOMPARE(ds.value("J1").toInt(), 3);
        QCOMPARE(ds.value("RevTechnik").toInt(), 1);
    }

    void listedOnItsDueDays_data()
    {
        QTest::addColumn<QString>("evid");
        QTest::addColumn<QDate>("nextPrev");
        QTest::addColumn<QDate>("nextPodrobna");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("listed");
        // A construction is listed once the day reaches the next date of either schedule. Here the
        // preventive is due on 10 May 2027, so 9 May is not listed and 10 May and 1 June are.
        QTest::newRow("day before the preventive") << "P-1" << QDate(2027, 5, 10) << QDate(2031, 1, 1) << QDate(2027, 5, 9) << false;
        QTest::newRow("on the preventive") << "P-2" << QDate(2027, 5, 10) << QDate(2031, 1, 1) << QDate(2027, 5, 10) << true;
        QTest::newRow("after the preventive") << "P-3" << QDate(2027, 5, 10) << QDate(2031, 1, 1) << QDate(2027, 6, 1) << true;
        // The detailed schedule alone decides this row, on the leap day 29 February 2028.
        QTest::newRow("on the detailed only") << "P-4" << QDate(2031, 1, 1) << QDate(2028, 2, 29) << QDate(2028, 2, 29) << true;
        QTest::newRow("day before the detailed") << "P-5" << QDate(2031, 1, 1) << QDate(2028, 2, 29) << QDate(2028, 2, 28) << false;
        // With both next dates null, the construction is listed even on 1 January 2000.
        QTest::newRow("no next date at all") << "P-6" << QDate() << QDate() << QDate(2000, 1, 1) << true;
    }
    void listedOnItsDueDays()
    {
        QFETCH(QString, evid);
        QFETCH(QDate, nextPrev);
        QFETCH(QDate, nextPodrobna);
        QFETCH(QDate, day);
        QFETCH(bool, listed);
        store(evid, nextPrev.isValid() ? QVariant(nextPrev) : QVariant(), nextPodrobna.isValid() ? QVariant(nextPodrobna) : QVariant());
        // Every row stores a new construction under its own evidence number, so constructions
        // stored by earlier rows cannot change what contains finds.
        QCOMPARE(planned(day).contains(evid), listed);
        // another company's planning never lists it
        m_dm->setSelectedCompany(1);
        MainState st(*m_dm);
        st.setRegister(QStringLiteral("Ocelové konstrukce"));
        st.setPage(Page::Planning);
        st.setPlanDate(day);
        st.refresh();
        for (st.planningList()->first(); !st.planningList()->eof(); st.planningList()->next())
            QVERIFY(st.planningList()->value("EVID_C").toString() != evid);
    }

    void commandLinePlan_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("listed");
        QTest::newRow("before") << "14.08.2029" << false;
        QTest::newRow("on the day") << "15.08.2029" << true;
    }
    void commandLinePlan()
    {
        QFETCH(QString, day);
        QFETCH(bool, listed);
        // The day is part of the evidence number, so each row checks only its own construction,
        // due on 15 August 2029.
        store(QStringLiteral("CLI-%1").arg(day), QDate(2029, 8, 15), QDate(2033, 8, 15));
        QProcess p;
        // The arguments are the plan command, the data folder, the database name, the day in
        // dd.MM.yyyy form and the company.
        p.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("plan"), m_tmp.path(), QStringLiteral("ok"), day,
                                             QStringLiteral("--firma"), QStringLiteral("2")});
        // The program gets up to 120 seconds to finish.
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Standard error becomes the failure message when the exit code is not 0.
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
        QCOMPARE(out.contains(QStringLiteral("CLI-%1").arg(day)), listed);
    }

    void labelsOfTheSchedules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("preventive last") << "Dat_prev" << "Preventivní – poslední";
        QTest::newRow("detailed next") << "Next_podrobna" << "Podrobná – příští";
        // The field is written here in lower case, and it still gets its label.
        QTest::newRow("preventive interval") << "int_prev" << "Preventivní – interval";
        QTest::newRow("length") << "DelkaDrahy" << "Délka OK";
        QTest::newRow("crane 4") << "J4" << "Provozovaný jeřáb 4";
        // A field that is not on the card gets an empty label.
        QTest::newRow("not on the card") << "Typ_Zar" << "";
    }
    void labelsOfTheSchedules()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QCOMPARE(ok::constructionLabel(field), label);
    }

    void personsOfTheCompanyRange()
    {
        // With both company bounds at 1, the choices are exactly the persons of l_basic with firma
        // 1. Each choice is checked for its company and a non-empty text.
        const QVector<ok::PersonChoice> one = ok::personChoices(*m_db, 1, 1);
        const int inOne = m_db->scalar("select count(*) from l_basic where firma=1").toInt();
        QCOMPARE(one.size(), inOne);
        for (const ok::PersonChoice &p : one) {
            QCOMPARE(m_db->scalar("select firma from l_basic where os_id=:k", Params{{"k", p.osId}}).toInt(), 1);
            QVERIFY(!p.text.isEmpty());
        }
        // Widening the upper bound to 999 cannot give fewer choices than company 1 alone.
        QVERIFY(ok::personChoices(*m_db, 1, 999).size() >= one.size());
        // A person number with no person gives a generated text containing that number.
        QCOMPARE(ok::unknownPersonText(*m_db, 4242), QStringLiteral("osoba č. 4242"));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstConstructions)
#include "tst_constructions.moc"
