// Selection, sort and search on a list: the condition text of the "Filtr"
// dialog as a table (numbers with a decimal comma, dates, texts with an
// apostrophe, null tests, both parts), the conditions applied to a list
// with its kind condition, the command-line form, the order by the Czech
// alphabet kept over reopening, and the search with its options.
#include "datadir.h"
#include "gridlayout.h"
#include "inifile.h"
#include "listtools.h"
#include "mainstate.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::app;
using namespace tz::db;

class TstListTools : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;

    QStringList column(Dataset &ds, const char *field)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(QString::fromLatin1(field))->asString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<Database>(QStringLiteral("lt"));
        m_db->openSqlite(m_tmp.path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        // names that sort by the Czech alphabet, an apostrophe, an empty value
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, POPIS, DELKA) values (1, 20, 'L', 1, 'Ch-1', 'Chomout', 5)");
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, POPIS, DELKA) values (1, 21, 'L', 1, 'H-1', 'Hák O''Brien', 5.5)");
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, POPIS) values (1, 22, 'L', 1, 'C-1', 'cívka')");
        m_dm = std::make_unique<TDM>(m_db.get());
        m_dm->setSelectedCompany(1);
    }
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
        QDir(m_tmp.path()).removeRecursively();
        QDir().mkpath(m_tmp.path());
    }

    void conditionText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("rel1");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<int>("connector");
        QTest::addColumn<QString>("rel2");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QString>("text");
        QTest::newRow("both parts") << "DELKA" << ">" << "2" << 1 << "<=" << "5" << "(DELKA > 2) AND (DELKA <= 5)";
        QTest::newRow("text") << "EVID_C" << "=" << "A12" << 0 << "=" << "" << "EVID_C = 'A12'";
        QTest::newRow("apostrophe") << "POPIS" << "=" << "Hák O'Brien" << 0 << "=" << "" << "POPIS = 'Hák O''Brien'";
        QTest::newRow("null test") << "DAT_PLAN_1" << "IS NULL" << "" << 0 << "=" << "" << "DAT_PLAN_1 IS NULL ";
        QTest::newRow("date rewritten") << "DAT_PLAN_1" << "<" << "1.2.2005" << 0 << "=" << "" << "DAT_PLAN_1 < '01.02.2005'";
        QTest::newRow("decimal comma") << "DELKA" << ">=" << "2,5" << 0 << "=" << "" << "DELKA >= 2,5";
        QTest::newRow("or not") << "DELKA" << "<" << "3" << 4 << "IS NULL" << "" << "(DELKA < 3) OR NOT (DELKA IS NULL )";
        QTest::newRow("second without connector") << "DELKA" << "<" << "3" << 0 << ">" << "1" << "DELKA < 3";
        QTest::newRow("nothing") << "DELKA" << "=" << "" << 0 << "=" << "" << "";
    }
    void conditionText()
    {
        QFETCH(QString, field);
        QFETCH(QString, rel1);
        QFETCH(QString, value1);
        QFETCH(int, connector);
        QFETCH(QString, rel2);
        QFETCH(QString, value2);
        QFETCH(QString, text);
        Dataset &list = m_dm->Basic;
        list.open();
        ConditionInput in;
        in.relation1 = rel1;
        in.value1 = value1;
        in.connector = connector;
        in.relation2 = rel2;
        in.value2 = value2;
        QCOMPARE(buildCondition(*list.field(field), in), text);
        // and the list takes it
        list.setFiltered(false);
        list.setFilter(text);
        list.setFiltered(!text.isEmpty());
        QVERIFY(list.recordCount() >= 0);
    }

    void refusedValues()
    {
        Dataset &list = m_dm->Basic;
        list.open();
        ConditionInput in;
        in.value1 = "dvě";
        QVERIFY_THROWS_EXCEPTION(ConditionError, buildCondition(*list.field("DELKA"), in));
        in.value1 = "31.2.2020";
        QVERIFY_THROWS_EXCEPTION(ConditionError, buildCondition(*list.field("DAT_PLAN_1"), in));
        QVERIFY_THROWS_EXCEPTION(ConditionError, parseCommandCondition(list, "NEEXISTUJE = 1"));
        QVERIFY_THROWS_EXCEPTION(ConditionError, parseCommandCondition(list, "DELKA ~ 1"));
        QVERIFY_THROWS_EXCEPTION(ConditionError, parseCommandCondition(list, "DELKA >"));
        QCOMPARE(parseCommandCondition(list, "Evid. číslo = 'A ''B'''").second, QStringLiteral("EVID_C = 'A ''B'''"));
        QCOMPARE(parseCommandCondition(list, "dat_plan_3 is not null").second, QStringLiteral("DAT_PLAN_3 IS NOT NULL "));
    }

    // Conditions on the ropes' list: the kind condition still applies.
    void conditionsWithTheKind()
    {
        MainState st(*m_dm);
        st.setRegister(MainState::registerNames()[0]);
        st.setKind("Lana");
        st.refresh();
        Dataset &list = *st.evidenceList();
        QCOMPARE(list.recordCount(), 4);
        ConditionInput in;
        in.relation1 = ">";
        in.value1 = "4";
        in.connector = 1;
        in.relation2 = "<=";
        in.value2 = "5,5";
        st.conditions().insert("DELKA", buildCondition(*list.field("DELKA"), in));
        st.applyConditions();
        QStringList evid = column(list, "EVID_C");
        evid.sort();
        QCOMPARE(evid, (QStringList{"Ch-1", "H-1"}));
        // an apostrophe in a text condition
        st.conditions().insert("POPIS", parseCommandCondition(list, "POPIS = Hák O'Brien").second);
        st.applyConditions();
        QCOMPARE(column(list, "EVID_C"), QStringList{"H-1"});
    }

    // The order by the Czech alphabet (C < Č < H < Ch), empty values first,
    // by a second field for equal values; kept when the list is read again.
    void sortByTheCzechAlphabet()
    {
        Dataset &list = m_dm->Basic;
        list.open();
        list.setSortFields({"POPIS"});
        QCOMPARE(column(list, "POPIS"), (QStringList{"cívka", "Čtyřpramenný", "Dvoupramenný", "Hák O'Brien", "Chomout",
                                                     "Oko-oko"}));
        list.refresh();
        QCOMPARE(column(list, "POPIS").first(), QStringLiteral("cívka"));
        list.close();
        list.open();
        QCOMPARE(column(list, "POPIS").last(), QStringLiteral("Oko-oko"));
        list.setSortFields({"DELKA", "EVID_C"});
        QCOMPARE(column(list, "EVID_C"), (QStringList{"C-1", "R-001", "R-002", "L-014", "Ch-1", "H-1"}));
        list.setSortFields({});
        QCOMPARE(column(list, "PORADI"), (QStringList{"1", "2", "3", "20", "21", "22"}));
        // a sort on a filtered list keeps the filter
        list.setSortFields({"POPIS"});
        list.setFilter("DRUH = 'L'");
        list.setFiltered(true);
        QCOMPARE(column(list, "POPIS"), (QStringList{"cívka", "Hák O'Brien", "Chomout", "Oko-oko"}));
    }

    // The layout file of a list: written and read back whole (titles with
    // tabs and line breaks), a damaged file told and ignored.
    void layoutFile()
    {
        QCOMPARE(layoutFileName("Basic"), QStringLiteral("ZDS_basic.dat"));
        QCOMPARE(layoutFileName("OP_Basic"), QStringLiteral("Zds_op_basic.dat"));
        QVERIFY(layoutFileName("PlanRev").isEmpty());
        const QVector<ColumnLayout> columns{{"EVID_C", "Ev.\tč.\nštítku", 90, true}, {"POPIS", "Popis", 0, false}};
        QString error;
        QVERIFY(saveLayout(m_tmp.path(), "Basic", columns, &error));
        QCOMPARE(loadLayout(m_tmp.path(), "Basic", &error).value_or(QVector<ColumnLayout>{}), columns);
        QVERIFY(!loadLayout(m_tmp.path(), "ZZ_Basic", &error));
        for (const QByteArray &bad : {QByteArray("něco jiného\n"), QByteArray("TAVOZZ sloupce 1\nEVID_C\tx\n"),
                                      QByteArray("TAVOZZ sloupce 1\nEVID_C\tx\t-5\t1\n")}) {
            QFile f(QDir(m_tmp.path()).filePath("ZDS_basic.dat"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bad);
            f.close();
            error.clear();
            QVERIFY(!loadLayout(m_tmp.path(), "Basic", &error));
            QVERIFY2(error.contains("ZDS_basic.dat"), qPrintable(error));
        }
        // applied: order, titles, visibility; fields it does not name follow
        Dataset &list = m_dm->Basic;
        list.open();
        applyLayout(list, columns);
        QCOMPARE(list.field("EVID_C")->position(), 0);
        QCOMPARE(list.field("EVID_C")->label(), QStringLiteral("Ev.\tč.\nštítku"));
        QVERIFY(!list.field("POPIS")->isVisible());
        QVERIFY(list.field("DRUH")->position() > 1);
    }

    // Planning settings: titles and visibility from the settings file,
    // positions applied twice; a position that is no number is ignored.
    void planSettings()
    {
        Dataset &plan = m_dm->PlanRev;
        plan.open();
        IniFile ini(m_tmp.filePath("tavozz.ini"));
        QVector<PlanField> fields;
        for (int i = 0; i < plan.fieldCount(); ++i)
            fields.push_back({plan.fieldAt(i)->name(), true, plan.fieldAt(i)->label(), QString::number(i + 10)});
        fields[2].position = "0";
        fields[3].title = "Třetí";
        fields[3].shown = false;
        fields[4].position = "x";
        writePlanSettings(ini, "PlanRev", fields);
        QVERIFY(ini.save());
        IniFile back(ini.path());
        QVERIFY(back.load());
        plan.close();
        plan.open();
        const int before4 = plan.fieldAt(4)->position();
        applyPlanSettings(plan, back);
        QCOMPARE(plan.fieldAt(2)->position(), 0);
        QCOMPARE(plan.fieldAt(3)->label(), QStringLiteral("Třetí"));
        QVERIFY(!plan.fieldAt(3)->isVisible());
        QCOMPARE(plan.fieldAt(4)->position(), before4);
        QCOMPARE(plan.fieldAt(5)->position(), 15);
        // the planning list of fall protection has none
        QVERIFY(!hasPlanSettings("PlanOP"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("found");   // EVID_C of the rows found in turn
        QTest::newRow("prefix, any case") << "r-0" << false << false << QStringList{"R-001", "R-002"};
        QTest::newRow("prefix, case") << "r-0" << true << false << QStringList{};
        QTest::newRow("whole") << "R-00" << false << true << QStringList{};
        QTest::newRow("whole, found") << "l-014" << false << true << QStringList{"L-014"};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, whole);
        QFETCH(QStringList, found);
        Dataset &list = m_dm->Basic;
        list.open();
        SearchState s;
        s.field = "EVID_C";
        s.text = text;
        s.caseSensitive = caseSensitive;
        s.whole = whole;
        QStringList got;
        bool next = false;
        while (searchList(list, s, next)) {
            got << list.field("EVID_C")->asString();
            next = true;
        }
        QCOMPARE(got, found);
        // no further match: the list stays on its last row
        QCOMPARE(list.recNo(), list.recordCount() - 1);
    }
};

QTEST_GUILESS_MAIN(TstListTools)
#include "tst_listtools.moc"
