// Main window rules without widgets: registers, kinds, pages and opening rows.
#include "datadir.h"
#include "listdocument.h"
#include "mainstate.h"
#include "xlsx/xlsxio.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::app;
using namespace tz::db;

// Every test shares one SQLite database in a temporary folder, filled once with the schema and
// demo data, and builds its own MainState over the shared TDM. Several tests change the selected
// company or rows, and only some of them put them back, so the tests depend on their order.
class TstMainState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Declared before m_dm so it is destroyed after it, because the TDM is given m_db.get() and
    // keeps that raw pointer.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;

private Q_SLOTS:
    // Runs once for the whole class, so changes made in one test (such as EVID_C '0012' or the
    // deleted row 3) are still there in every later test.
    void initTestCase()
    {
        m_db = std::make_unique<Database>(QStringLiteral("ms"));
        m_db->openSqlite(m_tmp.path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
    }

    // Each row gives a register name and the button captions in their order. A "\n" in a caption
    // is a two-line button text and is compared as written. Constructions and an unknown register
    // both expect no buttons.
    void kindButtonsOfEachRegister_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("accessories") << "Vázací prostředky" << QStringList{"Řetězy", "Lana", "Textilie", "Svěrky", "Traverzy", "Ostatní"};
        QTest::newRow("equipment") << "Zdvihací zařízení"
                                   << QStringList{"Mostový", "Portálový", "Konzolový", "Stožárový", "Mobilní", "Věžový",
                                                  "Zdvihadlo", "Zvedák \nvozidel", "Jiné zař."};
        QTest::newRow("persons (offered functions only)")
            << "Osoby" << QStringList{"Vazači", "Jeřábníci", "Revizní \ntechnici", "Udržovatelé", "Pracovníci \nve výškách", "Obsluha \nplošin"};
        QTest::newRow("constructions have none") << "Ocelové konstrukce" << QStringList{};
        QTest::newRow("fall protection") << "OPPP"
                                         << QStringList{"Kompletní postroj", "Pracovní pás", "Spojovací\nprostředek", "Ostatní prostředky", "Jistící\nsystém"};
        QTest::newRow("unknown register") << "Jeřáby" << QStringList{};
    }
    // The captions are compared as an ordered list, so reordering the buttons fails this test even
    // when the same captions are offered.
    void kindButtonsOfEachRegister()
    {
        QFETCH(QString, reg);
        QFETCH(QStringList, captions);
        MainState st(*m_dm);
        st.setRegister(reg);
        QStringList got;
        for (const KindButton &b : st.kindButtons())
            got << b.caption;
        QCOMPARE(got, captions);
    }

    // In the demo data company 1 has 3 accessories, 2 of them chains. Choosing "Řetězy" adds the
    // condition Druh='R' under the key "Druh", and adding is allowed only once a kind is chosen.
    void kindFilterCountAndAdd()
    {
        m_dm->setSelectedCompany(1);
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.refresh();
        QCOMPARE(st.recordCount(), 3);
        QVERIFY(!st.canAdd()); // no kind chosen
        st.setKind("Řetězy");
        st.refresh();
        QCOMPARE(st.recordCount(), 2);
        QCOMPARE(st.kindLetter(), QStringLiteral("R"));
        QCOMPARE(st.conditions().value("Druh"), QStringLiteral("Druh='R'"));
        QVERIFY(st.canAdd());
        QVERIFY(st.cardPrintVisible());
        // planning of chains on the chosen day
        st.setPage(Page::Planning);
        // With the plan date 10.12.2026, PlanRev holds exactly one of the two chains.
        st.setPlanDate(QDate(2026, 12, 10));
        st.refresh();
        QCOMPARE(st.planningList(), &m_dm->PlanRev);
        QCOMPARE(st.planningList()->recordCount(), 1);
        QVERIFY(st.massInspectionVisible());
        QVERIFY(!st.trainingVisible());
        // the register clears the kind
        st.setKind("Vázací prostředky");
        st.setPage(Page::Evidence);
        st.refresh();
        QCOMPARE(st.recordCount(), 3);
        QVERIFY(st.kindLetter().isEmpty());
    }

    // A list read with a kind holds that kind's rows only; a kind button on
    // such a list reads the other kind (never an empty list), and all kinds
    // again read everything. The rows are those of the whole list filtered.
    void kindReadsOnlyItsRows_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("kindA");
        QTest::addColumn<QString>("kindB");
        QTest::newRow("accessories") << "Vázací prostředky" << "Řetězy" << "Lana";
        QTest::newRow("equipment") << "Zdvihací zařízení" << "Mostový" << "Zdvihadlo";
        QTest::newRow("fall protection") << "OPPP" << "Kompletní postroj" << "Spojovací prostředek";
    }
    // Company 999 is selected here, the same number allCompaniesBlockAdding uses when it expects
    // adding to be refused.
    void kindReadsOnlyItsRows()
    {
        QFETCH(QString, reg);
        QFETCH(QString, kindA);
        QFETCH(QString, kindB);
        m_dm->setSelectedCompany(999);
        MainState st(*m_dm);
        st.setRegister(reg);
        // what each kind shows when the whole list is filtered on the open list
        st.refresh();
        const int all = st.recordCount();
        st.setKind(kindA);
        // refresh(false) only filters the list already open, while refresh() reads it again. The
        // sum a + b can be less than all because the register has other kinds too.
        st.refresh(false);
        const int a = st.recordCount();
        st.setKind(kindB);
        st.refresh(false);
        const int b = st.recordCount();
        QVERIFY(a > 0 && b > 0 && a + b <= all);
        // read again with kind B: only its rows are read, and shown
        st.refresh();
        QCOMPARE(st.evidenceList()->recordCount(), b);
        // The count stays b even with the filter off, which shows that the read itself brought
        // only kind B's rows.
        st.evidenceList()->setFiltered(false);
        QCOMPARE(st.evidenceList()->recordCount(), b);
        st.evidenceList()->setFiltered(true);
        // kind A on that list: read again, not an empty filter
        st.setKind(kindA);
        // The list now holds only kind B's rows, so kind A can give a rows only if refresh(false)
        // reads the list again instead of filtering it down to nothing.
        st.refresh(false);
        QCOMPARE(st.recordCount(), a);
        // every kind again
        st.setKind(reg);
        st.refresh(false);
        QCOMPARE(st.recordCount(), all);
    }

    // On the planning page only the planning list is read again; the
    // evidence list is read when its page is shown, and a change of company
    // always reads it for the new company.
    void planningPageReadsItsOwnList()
    {
        // The steel construction register is used because its planning list is driven by
        // Next_prev.
        m_dm->setSelectedCompany(1);
        MainState st(*m_dm);
        st.setRegister("Ocelové konstrukce");
        st.refresh();
        const int before = st.recordCount();
        st.setPage(Page::Planning);
        st.setPlanDate(QDate(2030, 1, 1));
        st.refresh();
        const int planned = st.planningList()->recordCount();
        // The row goes straight into the database behind MainState. Its Next_prev of 1.5.2029 is
        // before the plan date of 1.1.2030, so only a fresh read of the planning list can show it.
        m_db->exec("insert into ok_basic (Firma, Poradi, Evid_C, Next_prev) values (1, 900, 'JD-900', '2029-05-01')");
        st.refresh();
        QCOMPARE(st.planningList()->recordCount(), planned + 1);
        st.setPage(Page::Evidence);
        st.refresh();
        QCOMPARE(st.recordCount(), before + 1);
        // another company while planning: its evidence list, not the old one
        st.setPage(Page::Planning);
        st.refresh();
        // The company changes while the planning page is shown. The evidence list must still be
        // read for company 2, so JD-900, which belongs to company 1, must not be found.
        m_dm->setSelectedCompany(2);
        st.refresh();
        QVERIFY(st.evidenceList()->locate("Evid_C", QStringLiteral("JD-900")) == false);
        // Removes the added row so later tests see the demo counts again.
        m_db->exec("delete from ok_basic where Poradi=900");
    }

    void allCompaniesBlockAdding()
    {
        m_dm->setSelectedCompany(999);
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.setKind("Lana");
        st.refresh();
        QVERIFY(!st.canAdd());
        st.setRegister("Osoby");
        st.refresh();
        QVERIFY(!st.canAdd());
        st.setPage(Page::Planning);
        st.refresh();
        // With company 999 the planning list gets 0 as _firma and 999 as _firma2.
        QCOMPARE(m_dm->PlanL.param("_firma").toInt(), 0);
        QCOMPARE(m_dm->PlanL.param("_firma2").toInt(), 999);
        QVERIFY(st.trainingVisible());
        // Puts company 1 back because the database and TDM are shared with later tests.
        m_dm->setSelectedCompany(1);
    }

    void personsOfAFunction()
    {
        m_dm->setSelectedCompany(1);
        MainState st(*m_dm);
        st.setRegister("Osoby");
        st.refresh();
        // Without a function chosen, persons are listed from L_Basic. Choosing one switches to
        // L_Basic1, with J as the letter for "Jeřábníci".
        QCOMPARE(st.evidenceList(), &m_dm->L_Basic);
        QCOMPARE(st.recordCount(), 2);
        QVERIFY(st.canAdd());
        st.setKind("Jeřábníci");
        st.refresh();
        QCOMPARE(st.evidenceList(), &m_dm->L_Basic1);
        QCOMPARE(st.recordCount(), 1);
        QCOMPARE(st.kindLetter(), QStringLiteral("J"));
    }

    void fallProtectionKindLetterFromTheName()
    {
        // The expected letters 1, 3 and 5 are the places of these kinds among the OPPP buttons
        // listed in the first data set, counted from 1. The kind is given as "Spojovací
        // prostředek" without the caption's line break.
        m_dm->setSelectedCompany(3);
        MainState st(*m_dm);
        st.setRegister("OPPP");
        st.setKind("Spojovací prostředek");
        st.refresh();
        QCOMPARE(st.kindLetter(), QStringLiteral("3"));
        QCOMPARE(st.conditions().value("Typ"), QStringLiteral("Typ='3'"));
        QCOMPARE(st.recordCount(), 1);
        QCOMPARE(st.evidenceList()->field("OZNACENI")->asString(), QStringLiteral("Tlumič pádu TP-2"));
        st.setKind("Jistící systém");
        st.refresh();
        QCOMPARE(st.kindLetter(), QStringLiteral("5"));
        // Company 3 has no item of this kind, so the list is empty.
        QCOMPARE(st.recordCount(), 0);
        st.setKind("Kompletní postroj");
        st.refresh();
        QCOMPARE(st.kindLetter(), QStringLiteral("1"));
        QCOMPARE(st.recordCount(), 1);
        m_dm->setSelectedCompany(1);
    }

    void listExportOfTheShownList()
    {
        // A leading zero checks that the workbook keeps the number as text rather than 12. The
        // change is not undone, so openingARow sees it too.
        m_db->exec("update basic set EVID_C = '0012' where poradi = 1");
        m_dm->setSelectedCompany(1);
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.setKind("Řetězy");
        st.refresh();
        // the grid's order: evidence number first, then the description
        const ListDocument doc = listDocument(*m_dm, *st.evidenceList(), st.registerName(), false, {"EVID_C", "POPIS", "DELKA", "DAT_PLAN_1"});
        QCOMPARE(doc.title, tz::listTitle("Vázací prostředky", false));
        QCOMPARE(doc.organisation, QStringLiteral("Revize Zdvih s.r.o."));
        QCOMPARE(doc.columns, QStringList({"Evid. číslo", "Popis", "Délka [m]", "Příští prohlídka"}));
        QCOMPARE(int(doc.rows.size()), 2); // the kind filter applies
        const QString out = m_tmp.filePath("seznam.xlsx");
        // The install folder is found with QFINDTESTDATA relative to the test sources.
        tz::saveList(doc, QFINDTESTDATA("../../install"), out);
        const tz::xlsx::Workbook book = tz::xlsx::readWorkbook(out);
        const tz::xlsx::Sheet &sh = book.active();
        // The headings are on sheet row 5 and the data starts on row 6. An absent or empty row 8
        // shows that only the two chains were written.
        QCOMPARE(sh.cell(5, 1)->text, QStringLiteral("Evid. číslo"));
        QCOMPARE(sh.cell(6, 1)->kind, tz::xlsx::Cell::Kind::String);
        QCOMPARE(sh.cell(6, 1)->text, QStringLiteral("0012")); // a text stays a text
        QCOMPARE(sh.cell(6, 3)->kind, tz::xlsx::Cell::Kind::Number);
        QCOMPARE(sh.cell(6, 3)->number, 2.5);
        QCOMPARE(sh.cell(6, 4)->kind, tz::xlsx::Cell::Kind::Number); // a date is a date serial
        QCOMPARE(tz::xlsx::serialToDate(sh.cell(6, 4)->number), QDate(2027, 3, 10));
        QCOMPARE(sh.cell(7, 2)->text, QStringLiteral("Čtyřpramenný"));
        QVERIFY(!sh.cell(8, 1) || sh.cell(8, 1)->kind == tz::xlsx::Cell::Kind::Empty);
    }

    // prepareOpen loads the current row into the edit dataset and names the form for it. For
    // equipment the first row is MJ-01, a kind-1 item opened in TfZdvihaciMost. Accessory 3 is a
    // rope, so it opens TfVazaciLana and Typy gets druh 'L'.
    void openingARow()
    {
        m_dm->setSelectedCompany(1);
        MainState st(*m_dm);
        st.setRegister("Zdvihací zařízení");
        st.refresh();
        auto t = st.prepareOpen();
        QVERIFY(t);
        QCOMPARE(t->formClass, QStringLiteral("TfZdvihaciMost"));
        QCOMPARE(t->editSet, &m_dm->ZZBasicView);
        QCOMPARE(m_dm->ZZBasicView.field("Evid_C")->asString(), QStringLiteral("MJ-01"));
        QCOMPARE(st.kindLetter(), QStringLiteral("1"));

        st.setRegister("Vázací prostředky");
        st.refresh();
        QVERIFY(st.evidenceList()->locate("PORADI", 3));
        t = st.prepareOpen();
        QVERIFY(t);
        QCOMPARE(t->formClass, QStringLiteral("TfVazaciLana"));
        QCOMPARE(m_dm->BasicView.field("PORADI")->asInteger(), 3);
        QCOMPARE(m_dm->Typy.param("druh").toString(), QStringLiteral("L"));
        // returnToRow puts the evidence list back on the row that was opened, here PORADI 3.
        st.returnToRow(*t);
        QCOMPARE(st.evidenceList()->field("PORADI")->asInteger(), 3);

        // a row deleted meanwhile opens nothing
        m_db->exec("delete from basic where poradi = 3");
        // Row 3 is deleted under the list, so prepareOpen returns an empty result instead of a
        // target.
        t = st.prepareOpen();
        QVERIFY(!t);
    }
};

// Runs the tests with a core application only; MainState needs no widgets.
QTEST_GUILESS_MAIN(TstMainState)
#include "tst_mainstate.moc"
