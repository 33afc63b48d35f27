// Commands of the evidence page on a real database: new items, copies,
// removing the selected item or every item shown, the text list.
#include "codepage.h"
#include "datadir.h"
#include "recordcommands.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::app;
using namespace tz::db;

// Each test works on a fresh SQLite database in its own temporary folder, filled with the schema
// and the demo data, with company 1 selected. The commands under test (prepareNewItem,
// prepareCopy, removeShown, removeQuestion, writeTextList) take a MainState built on the TDM
// object. The results are checked both in the datasets TDM holds and in the tables through direct
// queries.
class TstRecordCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    // m_dm is built on m_db.get(), so it must be released before the database; init and cleanup
    // both reset it first.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;

    // Runs a single-value query on the test database and reads the value as an int; the assertions
    // use it to count rows left in a table after a command.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

private Q_SLOTS:
    void init()
    {
        // The previous TDM and database are released before the new Database with the same name
        // "rc" is made, and before a new folder replaces the old one.
        m_dm.reset();
        m_db.reset();
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>(QStringLiteral("rc"));
        // The database file goes into the new temporary folder, so no test sees rows another test
        // inserted or removed.
        m_db->openSqlite(m_tmp->path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
        // Company 1 is the default; tests that pass 999 use it as the all-companies choice, under
        // which nothing can be added or copied.
        m_dm->setSelectedCompany(1);
    }
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
    }

    // One row per kind: the kind chosen in the register, the form class the new item must open in,
    // and the JAK_TRIDA the new row must hold. An empty QVariant means the new row holds no class
    // of its own.
    void newItemValuesByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariant>("jakTrida");
        QTest::newRow("chain") << "Řetězy" << "TfVazaciRetez" << QVariant("8");
        QTest::newRow("rope") << "Lana" << "TfVazaciLana" << QVariant("1770");
        QTest::newRow("clamp keeps the carried class") << "Svěrky" << "TfVazaciSver" << QVariant();
    }
    // prepareNewItem returns a target only after putting BasicView into Insert with the next
    // PORADI, the kind's letter and the selected company's centre already filled in.
    void newItemValuesByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, form);
        QFETCH(QVariant, jakTrida);
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.setKind(kind);
        st.refresh();
        const auto t = prepareNewItem(st);
        QVERIFY(t);
        QCOMPARE(t->formClass, form);
        QCOMPARE(m_dm->BasicView.state(), Dataset::State::Insert);
        QCOMPARE(m_dm->BasicView.field("PORADI")->asInteger(), 7);
        QCOMPARE(m_dm->BasicView.field("DRUH")->asString(), st.kindLetter());
        QCOMPARE(m_dm->BasicView.field("STREDISKO")->asString(), QStringLiteral("Strojírny Šumperk a.s."));
        // Both sides are compared as strings so that a null field matches the empty QVariant of
        // the clamp row: both give an empty string.
        QCOMPARE(m_dm->BasicView.field("JAK_TRIDA")->value().toString(), jakTrida.toString());
        // The insert is cancelled so that BasicView does not stay in Insert when the next test
        // rebuilds the database.
        m_dm->BasicView.cancel();
    }

    // Two refusals are checked. The first has no kind chosen. The second has company 999 with a
    // kind chosen. Neither may leave BasicView in Insert.
    void noNewItemWithAllCompaniesOrWithoutKind()
    {
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.refresh();
        QVERIFY(!prepareNewItem(st));   // no kind chosen
        m_dm->setSelectedCompany(999);
        st.setKind("Řetězy");
        st.refresh();
        QVERIFY(!prepareNewItem(st));
        QCOMPARE(m_dm->BasicView.state() == Dataset::State::Insert, false);
    }

    void copyOfChainKeepsTechnicalValues()
    {
        // A picture is stored on item 1 first, so the copy can be shown to carry the binary Pict
        // column along with the numbers.
        m_db->exec("update basic set Pict=:p where poradi=1", Params{{"p", QByteArray("BMpicture")}});
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.setKind("Řetězy");
        st.refresh();
        // locate makes item 1 the current row of the evidence list; prepareCopy copies from that
        // row.
        QVERIFY(st.evidenceList()->locate("PORADI", 1));
        OpenTarget t;
        QCOMPARE(prepareCopy(st, &t), CopyResult::Prepared);
        QCOMPARE(t.formClass, QStringLiteral("TfVazaciRetez"));
        Dataset &v = m_dm->BasicView;
        QCOMPARE(v.field("PORADI")->asInteger(), 7);
        QCOMPARE(v.field("NOSNOST_1")->asFloat(), 6300.0);
        QCOMPARE(v.field("JAK_TRIDA")->asString(), QStringLiteral("8"));
        QCOMPARE(v.field("Pict")->asBytes(), QByteArray("BMpicture"));
        QCOMPARE(v.field("STREDISKO")->asString(), QStringLiteral("Lisovna"));
        // The evidence and serial numbers and both dates start empty in the copy. The capacity,
        // class, picture and centre above are taken from the source.
        QVERIFY(v.field("EVID_C")->isNull());
        QVERIFY(v.field("VYR_C")->isNull());
        QVERIFY(v.field("DAT_POSL_1")->isNull());
        QVERIFY(v.field("DAT_PLAN_1")->isNull());
        v.post();
        // After post, the saved row must hold the source's second capacity (4410) and the selected
        // company 1 under the new PORADI 7.
        QCOMPARE(count("select count(*) from basic where poradi=7 and druh='R' and firma=1 and nosnost_2=4410"), 1);
        // the saved copy's values are the next new accessory's
        QCOMPARE(m_dm->carryOver().stredisko.toString(), QStringLiteral("Lisovna"));
        // Saving the copy also updates carryOver, so its centre and TYP 2 become the defaults for
        // the next new accessory.
        QCOMPARE(m_dm->carryOver().typ.toInt(), 2);
    }

    // With every company shown the data are only viewed: no copy is made
    // (it could not belong to any company shown).
    void copyWithAllCompaniesIsRefused()
    {
        // The company is switched to 999 before MainState is made, so the state is built with all
        // companies shown.
        m_dm->setSelectedCompany(999);
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.refresh();
        QVERIFY(st.evidenceList()->locate("PORADI", 5));
        OpenTarget t;
        QCOMPARE(prepareCopy(st, &t), CopyResult::ViewOnly);
        QVERIFY(!m_dm->BasicView.isEditing());
        // Still six rows in basic: ViewOnly wrote nothing and left BasicView out of editing.
        QCOMPARE(count("select count(*) from basic"), 6);
    }

    void copyOfOtherRegisters()
    {
        MainState st(*m_dm);
        st.setRegister("Osoby");
        st.refresh();
        OpenTarget t;
        // The persons register gives NotSupported. The same target t is then reused for the
        // equipment register.
        QCOMPARE(prepareCopy(st, &t), CopyResult::NotSupported);
        st.setRegister("Zdvihací zařízení");
        st.refresh();
        QVERIFY(st.hasRows());
        QCOMPARE(prepareCopy(st, &t), CopyResult::Prepared);
        // An equipment copy goes into ZZBasicView, not BasicView, and is cancelled at the end so
        // that view is left unchanged.
        QCOMPARE(m_dm->ZZBasicView.state(), Dataset::State::Insert);
        QVERIFY(t.formClass.startsWith("TfZdvihaci"));
        m_dm->ZZBasicView.cancel();
    }

    void removeShownTakesOnlyTheFilteredRows()
    {
        // A second rope, PORADI 8, is added for company 2, and a revision is added for rope 3.
        // Removal must reach the revisions of the removed item but leave the hidden rope alone.
        m_db->exec("insert into basic (Firma, PORADI, DRUH, TYP) values (2, 8, 'L', 1)");
        m_db->exec("insert into revize (PORADI, DRUH, DATUM) values (3, 'L', '2025-01-15')");
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.setKind("Lana");
        st.refresh();
        // With company 1 and kind "Lana" only rope 3 is shown; rope 8 belongs to company 2 and is
        // filtered out.
        QCOMPARE(st.recordCount(), 1);
        const RemovalReport rep = removeShown(st);
        QCOMPARE(rep.removed, 1);
        QVERIFY(rep.failures.isEmpty());
        QCOMPARE(st.recordCount(), 0);
        QCOMPARE(count("select count(*) from basic where poradi=3"), 0);
        QCOMPARE(count("select count(*) from revize where poradi=3"), 0);
        // the rope of the other company and the chains stay
        QCOMPARE(count("select count(*) from basic where poradi=8"), 1);
        QCOMPARE(count("select count(*) from basic where druh='R'"), 2);
        // Chain 1's two revisions are still there, so only revisions of removed items are deleted.
        QCOMPARE(count("select count(*) from revize where poradi=1"), 2);
    }

    void removeShownPersonsOfAFunction()
    {
        MainState st(*m_dm);
        st.setRegister("Osoby");
        st.refresh();
        // The count is taken before removal; after it, l_basic must be smaller by exactly the
        // number of rows shown.
        const int before = count("select count(*) from l_basic");
        const int shown = st.recordCount();
        QVERIFY(shown > 0);
        const RemovalReport rep = removeShown(st);
        QCOMPARE(rep.removed, shown);
        QCOMPARE(count("select count(*) from l_basic"), before - shown);
        // The persons' rows in l_zarazeni (os_id 1 and 2) go with them.
        QCOMPARE(count("select count(*) from l_zarazeni where os_id in (1, 2)"), 0);
        QVERIFY(rep.summary().contains(QString::number(shown)));
    }

    // The question before removing names the item selected.
    void removeQuestionNamesTheItem_data()
    {
        // Each row gives the register, the company to select, and the start of the question. The
        // question is matched by its start only, since some questions go on past the given text.
        QTest::addColumn<QString>("reg");
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("question");
        QTest::newRow("accessory") << "Vázací prostředky" << 1
                                   << "Opravdu chcete odstranit položku Řetězy R-001 – ŘV 2-10-8, Dvoupramenný?";
        QTest::newRow("equipment") << "Zdvihací zařízení" << 1 << "Opravdu chcete odstranit položku Mostový MJ-01";
        QTest::newRow("person") << "Osoby" << 1 << "Opravdu chcete odstranit položku Malý Josef – os. č. 1021?";
        QTest::newRow("construction") << "Ocelové konstrukce" << 1 << "Opravdu chcete odstranit položku Jeřábová dráha JD-01";
        // The fall-protection row selects company 3 before item 1 is located.
        QTest::newRow("fall protection") << "OPPP" << 3
                                         << "Opravdu chcete odstranit položku Kompletní postroj Postroj P-50 – sada SET-01?";
    }
    void removeQuestionNamesTheItem()
    {
        QFETCH(QString, reg);
        QFETCH(int, company);
        QFETCH(QString, question);
        m_dm->setSelectedCompany(company);
        MainState st(*m_dm);
        st.setRegister(reg);
        st.refresh();
        // Persons are keyed by Os_id and every other register by Poradi; item 1 is made current
        // before the question is built.
        QVERIFY(st.evidenceList()->locate(reg == QLatin1String("Osoby") ? "Os_id" : "Poradi", 1));
        const QString asked = removeQuestion(st);
        QVERIFY2(asked.startsWith(question), qPrintable(asked));
        QVERIFY2(asked.endsWith(QLatin1Char('?')), qPrintable(asked));
    }

    void textList_data()
    {
        QTest::addColumn<bool>("windows1250");
        QTest::newRow("UTF-8") << false;
        QTest::newRow("Windows-1250 by the setting") << true;
    }
    void textList()
    {
        QFETCH(bool, windows1250);
        // The marking gets an apostrophe, a semicolon and double quotes, all three of which the
        // writer has to quote or escape.
        m_db->exec("update basic set OZNACENI=:o where poradi=1", Params{{"o", QStringLiteral("O'Brien; řetěz \"A\"")}});
        MainState st(*m_dm);
        st.setRegister("Vázací prostředky");
        st.setKind("Řetězy");
        st.refresh();
        Dataset *list = st.evidenceList();
        const QString path = m_tmp->filePath("Tavo.txt");
        QString error;
        // The writer is given four field names; the header row is made from their labels in that
        // order.
        QVERIFY(writeTextList(*list, {"EVID_C", "D", "OZNACENI", "NOSNOST_1"}, path, &error, windows1250));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        const QString text = windows1250 ? decode(bytes, CodePage::Cp1250) : QString::fromUtf8(bytes);
        // UTF-8 is what a Linux editor reads: the bytes are valid UTF-8 only then
        QCOMPARE(QString::fromUtf8(bytes).toUtf8() == bytes, !windows1250);
        // Split on '\n' only, so each line keeps its '\r'. The header comparison below therefore
        // ends in ";\r".
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.size(), 4);   // header, two chains, the empty rest after the last line end
        QCOMPARE(lines[0], list->field("EVID_C")->label() + ";" + list->field("D")->label() + ";"
                               + list->field("OZNACENI")->label() + ";" + list->field("NOSNOST_1")->label() + ";\r");
        // a value holding ";" or a quote is quoted, so that it stays one column
        QVERIFY2(text.contains(QStringLiteral("R-001;Řetězy;\"O'Brien; řetěz \"\"A\"\"\";6300;\r\n")), qPrintable(text));
        // the list shown is not moved by writing it
        QCOMPARE(list->recNo(), 0);
        // a folder that cannot be written gives the reason
        QVERIFY(!writeTextList(*list, {"EVID_C"}, m_tmp->filePath("missing/Tavo.txt"), &error, windows1250));
        // The second call uses a folder that does not exist. It returns false and sets error to
        // the reason.
        QVERIFY(error.contains("nelze zapsat"));
    }
};

QTEST_GUILESS_MAIN(TstRecordCommands)
#include "tst_recordcommands.moc"
