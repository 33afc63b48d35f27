// The data module: keys, new-row values, carry-over, save hooks, derived fields,
// planning queries and the removal of companies, on a real database of either
// engine (enginefixture.h).
#include "datadir.h"
#include "datamodule.h"
#include "deletion.h"
#include "enginefixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz::db;

// Each test gets a fresh database from init and loses it in cleanup, so rows seeded in one test
// never reach another.
class TstDataModule : public QObject
{
    Q_OBJECT
    tztest::Engine m_engine;
    // The module below receives the raw pointer from this member, so the database must outlive the
    // module.
    std::unique_ptr<Database> m_db;
    // The data module under test. It is rebuilt in every init, so each test starts with no
    // selected company, no carried values and no key notes.
    std::unique_ptr<TDM> m_dm;

    // Runs SQL straight on the connection, past the data module. It is used to seed rows and to
    // read back what a save wrote.
    void exec(const QString &sql, const Params &p = {}) { m_db->exec(sql, p); }
    // Collects one field of every row as text, in the order the dataset's query gives them.
    // Parameter and company changes made since the last open are applied.
    QStringList column(Dataset &ds, const QString &field)
    {
        QStringList out;
        // Closing first makes the open run the query again with the current parameters and
        // selected company, instead of reusing rows read earlier.
        ds.close();
        ds.open();
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(field)->asString();
        return out;
    }

private Q_SLOTS:
    // Runs before every test: it opens the chosen engine, seeds companies 1 and 7, builds the
    // module on that connection and pins its clock to 2026-12-10. Date stamps and planning
    // cut-offs are compared against that fixed day.
    void init()
    {
        TZ_ENGINE_INIT(m_engine);
        m_db = std::make_unique<Database>(QStringLiteral("dm"));
        m_engine.open(*m_db);
        exec("insert into firmy (PCFir, Firma) values (1, 'Alfa')");
        exec("insert into firmy (PCFir, Firma) values (7, 'Sedmá')");
        m_dm = std::make_unique<TDM>(m_db.get());
        // today is a callable, so replacing it fixes every date the module stamps or compares.
        m_dm->today = [] { return QDate(2026, 12, 10); };
    }
    // The module is dropped before the database it points into.
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
    }

    // One row per dataset that hands out its own integer key. seed inserts a row with key 41, so
    // the next key expected is 41 + 1 = 42.
    void keyAllocation_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("seed"); // a row with key 41
        QTest::newRow("accessories") << "BasicView" << "PORADI" << "insert into basic (Firma, PORADI, DRUH) values (1, 41, 'R')";
        QTest::newRow("equipment") << "ZZBasicView" << "Poradi" << "insert into zz_basic (Firma, Poradi, Druh) values (1, 41, '1')";
        QTest::newRow("persons") << "LBasicView" << "Os_id" << "insert into l_basic (Firma, Os_id) values (1, 41)";
        QTest::newRow("constructions") << "OKBasicView" << "Poradi" << "insert into ok_basic (Firma, Poradi) values (1, 41)";
        QTest::newRow("fall protection") << "OPBasicWiew" << "PORADI" << "insert into op_basic (Firma, PORADI, DRUH) values (1, 41, 'O')";
        QTest::newRow("technicians") << "RTech" << "PCREV" << "insert into rtech (PCREV) values (41)";
        QTest::newRow("trainings") << "L_Skoleni" << "skoleni_id" << "insert into l_skoleni (skoleni_id) values (41)";
        QTest::newRow("attachments") << "Prilohy" << "ID" << "insert into prilohy (ID) values (41)";
        QTest::newRow("equipment inspections") << "zz_revize" << "iD" << "insert into zz_revize (iD) values (41)";
    }
    // Finds the dataset by name among all(), then checks four steps. An empty table offers key 1.
    // After the seed it offers 42. Posting writes exactly one row with 42 into updateTable().
    // After that row is removed, the next append offers 42 again, so keys follow the current
    // maximum, not a running counter.
    void keyAllocation()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, key);
        QFETCH(QString, seed);
        Dataset *ds = nullptr;
        for (Dataset *d : m_dm->all())
            if (d->name() == dataset)
                ds = d;
        QVERIFY(ds);
        // zz_revize is appended while ZZBasicView is open on an equipment row, as the other detail
        // datasets in this file are opened under their parent row.
        if (dataset == "zz_revize") {
            exec("insert into zz_basic (Firma, Poradi, Druh) values (1, 1, '1')");
            m_dm->ZZBasicView.open();
        }
        ds->open();
        ds->append();
        QCOMPARE(ds->field(key)->asInteger(), 1); // empty table
        // The cancel writes nothing, so after the seed the highest key is 41.
        ds->cancel();
        exec(seed);
        ds->append();
        QCOMPARE(ds->field(key)->asInteger(), 42);
        ds->post();
        // Counts through updateTable(), because a dataset name such as BasicView differs from the
        // table it writes to.
        QCOMPARE(m_db->scalar(QString("select count(*) from %1 where %2 = 42").arg(ds->updateTable(), key)).toInt(), 1);
        // deleting the highest number gives it out again
        ds->remove();
        ds->append();
        QCOMPARE(ds->field(key)->asInteger(), 42);
        ds->cancel();
    }

    // With both seeded companies removed, the first proposed PCFir is 1. The count after cancel
    // shows that append alone inserts no row.
    void firstCompanyGetsNumberOne()
    {
        exec("delete from firmy");
        m_dm->Firmy.open();
        m_dm->Firmy.append();
        QCOMPARE(m_dm->Firmy.field("PCFir")->asInteger(), 1);
        m_dm->Firmy.cancel();
        QCOMPARE(m_db->scalar("select count(*) from firmy").toInt(), 0);
    }

    // A second connection with its own module appends in company 1 at the same time. Both modules
    // see an empty basic table, so both propose PORADI 1. The first post keeps 1. The second is
    // stored under 2, its field changes to 2, and only its takeKeyNote returns a note naming
    // number 2. The last two checks show both rows kept their own POPIS, so neither save overwrote
    // the other.
    void twoWorkstationsNeverOverwriteEachOther()
    {
        Database otherDb(QStringLiteral("dm-other"));
        // Attaches to the same data as m_db; the final queries through m_db see the rows saved by
        // both modules.
        m_engine.openAgain(otherDb);
        TDM other(&otherDb);
        for (TDM *dm : {m_dm.get(), &other}) {
            dm->setSelectedCompany(1);
            dm->BasicView.open();
            dm->BasicView.append();
        }
        QCOMPARE(m_dm->BasicView.field("PORADI")->asInteger(), 1);
        QCOMPARE(other.BasicView.field("PORADI")->asInteger(), 1);
        m_dm->BasicView.setFieldValue("POPIS", "stanice 1");
        other.BasicView.setFieldValue("POPIS", "stanice 2");
        m_dm->BasicView.post();
        other.BasicView.post();
        QCOMPARE(other.BasicView.field("PORADI")->asInteger(), 2);
        QVERIFY(other.takeKeyNote().contains(QStringLiteral("uložen pod číslem 2")));
        QVERIFY(m_dm->takeKeyNote().isEmpty());
        QCOMPARE(m_db->scalar("select POPIS from basic where PORADI=1").toString(), QStringLiteral("stanice 1"));
        QCOMPARE(m_db->scalar("select POPIS from basic where PORADI=2").toString(), QStringLiteral("stanice 2"));
    }

    // A fresh accessory takes Firma from the selected company and DRUH from the loaded kind. It
    // starts with PERIODA1 12, PERIODA3 36, TYP 0 and an empty JAK_TRIDA. After a post, the next
    // append copies TYP, PERIODA1, STREDISKO and JAK_TRIDA from the row just saved.
    void newAccessoryDefaultsAndCarryOver()
    {
        m_dm->setSelectedCompany(7);
        // Loads the type list for kind R; post looks up the name of type 2 in it to fill the empty
        // POPIS.
        m_dm->loadTypy("R");
        Dataset &bv = m_dm->BasicView;
        bv.open();
        bv.append();
        QCOMPARE(bv.field("Firma")->asInteger(), 7);
        QCOMPARE(bv.field("DRUH")->asString(), QStringLiteral("R"));
        QCOMPARE(bv.field("PERIODA1")->asInteger(), 12);
        QCOMPARE(bv.field("PERIODA3")->asInteger(), 36);
        QCOMPARE(bv.field("TYP")->asInteger(), 0);
        QVERIFY(bv.field("JAK_TRIDA")->isNull());
        bv.setFieldValue("TYP", 2);
        bv.setFieldValue("PERIODA1", 6);
        bv.setFieldValue("STREDISKO", "Lisovna");
        bv.setFieldValue("JAK_TRIDA", "8");
        bv.post();
        // empty POPIS took the type name, the day of change is stamped
        QCOMPARE(bv.field("POPIS")->asString(), QStringLiteral("Dvoupramenný"));
        QCOMPARE(bv.field("Datum_akt")->asDate(), QDate(2026, 12, 10));
        bv.append();
        QCOMPARE(bv.field("PERIODA1")->asInteger(), 6);
        QCOMPARE(bv.field("TYP")->asInteger(), 2);
        QCOMPARE(bv.field("STREDISKO")->asString(), QStringLiteral("Lisovna"));
        QCOMPARE(bv.field("JAK_TRIDA")->asString(), QStringLiteral("8"));
        // Clearing TYP before the post does not clear the carried value: the next append still
        // offers 2. STREDISKO carries the newly typed value instead.
        bv.setFieldValue("TYP", QVariant()); // an empty type keeps the carried one
        bv.setFieldValue("STREDISKO", "Svařovna");
        bv.post();
        bv.append();
        QCOMPARE(bv.field("TYP")->asInteger(), 2);
        QCOMPARE(bv.field("STREDISKO")->asString(), QStringLiteral("Svařovna"));
        bv.cancel();
    }

    // With 999 selected, which the test treats as all companies, an edit keeps Firma 1. With
    // company 7 selected, the same row is saved with Firma 7.
    void savedAccessoryMovesToTheSelectedCompany()
    {
        exec("insert into basic (Firma, PORADI, DRUH, TYP) values (1, 5, 'L', 1)");
        // all companies: the company stays
        m_dm->setSelectedCompany(999);
        Dataset &bv = m_dm->BasicView;
        bv.open();
        QVERIFY(bv.locate("PORADI", 5));
        bv.edit();
        bv.setFieldValue("EVID_C", "L-5");
        bv.post();
        QCOMPARE(m_db->scalar("select firma from basic where poradi=5").toInt(), 1);
        // company 7 selected: the row read with another number is moved to 7
        m_dm->setSelectedCompany(7);
        // The company range 1..999 lets the Firma-1 row still be read while 7 is selected. The
        // close and open apply it before locate.
        m_dm->setCompanyRange(1, 999);
        bv.close();
        bv.open();
        QVERIFY(bv.locate("PORADI", 5));
        bv.edit();
        bv.setFieldValue("EVID_C", "L-5b");
        bv.post();
        QCOMPARE(m_db->scalar("select firma from basic where poradi=5").toInt(), 7);
    }

    // The dataset takes Druh from currentKind and Firma from the selected company. It also sets
    // Int_Inspekce 12, PocetKladkostroju 1 and ZobrazitKl true. The post fills Typ_Zar from the
    // kind and stamps datum_akt with the pinned day.
    void newEquipmentAndItsSave()
    {
        m_dm->setSelectedCompany(1);
        m_dm->currentKind = "9";
        Dataset &zv = m_dm->ZZBasicView;
        zv.open();
        zv.append();
        QCOMPARE(zv.field("Druh")->asString(), QStringLiteral("9"));
        QCOMPARE(zv.field("Int_Inspekce")->asInteger(), 12);
        QCOMPARE(zv.field("PocetKladkostroju")->asInteger(), 1);
        QCOMPARE(zv.field("ZobrazitKl")->asBoolean(), true);
        QCOMPARE(zv.field("Firma")->asInteger(), 1);
        zv.post();
        QCOMPARE(zv.field("Typ_Zar")->asString(), QStringLiteral("Zdvihadlo"));
        QCOMPARE(zv.field("datum_akt")->asDate(), QDate(2026, 12, 10));
    }

    // Persons and fall protection both take Firma from the selected company. Fall protection
    // always starts with DRUH O, and a saved person gets datum_akt stamped.
    void personAndFallProtectionDefaults()
    {
        m_dm->setSelectedCompany(7);
        m_dm->LBasicView.open();
        m_dm->LBasicView.append();
        QCOMPARE(m_dm->LBasicView.field("Firma")->asInteger(), 7);
        m_dm->LBasicView.post();
        QCOMPARE(m_dm->LBasicView.field("datum_akt")->asDate(), QDate(2026, 12, 10));
        m_dm->OPBasicWiew.open();
        m_dm->OPBasicWiew.append();
        QCOMPARE(m_dm->OPBasicWiew.field("DRUH")->asString(), QStringLiteral("O"));
        QCOMPARE(m_dm->OPBasicWiew.field("Firma")->asInteger(), 7);
        m_dm->OPBasicWiew.cancel();
    }

    // A new inspection in Prubeh_rov copies PORADI and DRUH from the current BasicView row. It
    // numbers both protocols one past the last stored inspection: 17 gives 18 and 4 gives 5.
    // PROVEDL and Firma come from revTech and revFirma.
    void partnerInspectionDefaults()
    {
        exec("insert into basic (Firma, PORADI, DRUH, TYP) values (1, 3, 'R', 2)");
        exec("insert into revize (PORADI, DRUH, DATUM, CProtNDT, CRevZpr) values (3, 'R', '2025-01-01', 17, 4)");
        m_dm->revTech = "Jan Kos";
        m_dm->revFirma = "Partner s.r.o.";
        m_dm->BasicView.open();
        // BasicView is opened first, so Prubeh_rov has a current accessory (PORADI 3, kind R) to
        // take its keys from.
        m_dm->Prubeh_rov.open();
        m_dm->Prubeh_rov.append();
        Dataset &r = m_dm->Prubeh_rov;
        QCOMPARE(r.field("PORADI")->asInteger(), 3);
        QCOMPARE(r.field("DRUH")->asString(), QStringLiteral("R"));
        QCOMPARE(r.field("CProtNDT")->asInteger(), 18);
        QCOMPARE(r.field("CRevZpr")->asInteger(), 5);
        QCOMPARE(r.field("VYSLEDEK")->asString(), QStringLiteral("Vyhovuje"));
        QCOMPARE(r.field("TYPREVIZE")->asString(), QStringLiteral("1"));
        QCOMPARE(r.field("Voda")->asString(), QStringLiteral("A"));
        QCOMPARE(r.field("Benzin")->asString(), QStringLiteral("N"));
        QCOMPARE(r.field("PROVEDL")->asString(), QStringLiteral("Jan Kos"));
        QCOMPARE(r.field("Firma")->asString(), QStringLiteral("Partner s.r.o."));
        r.cancel();
    }

    // The static lookups need no database. kindName returns empty text for the unknown Q and for
    // the empty key, and the two-letter Rx resolves like R.
    void derivedFields()
    {
        const QHash<QString, QString> kinds{{"J", "Ostatní"}, {"L", "Lano"}, {"R", "Řetěz"}, {"S", "Svěrka"},
                                            {"T", "Traverza"}, {"X", "Textilie"}, {"Q", ""}, {"", ""}, {"Rx", "Řetěz"}};
        for (auto it = kinds.begin(); it != kinds.end(); ++it)
            QCOMPARE(TDM::kindName(it.key()), it.value());
        // Pairs of {type, expected legs}: types 1 to 4 map to themselves, 5 gives 0, 6 gives 2, 7
        // gives 4, 8 and 9 give 1, 0 gives 0, and 12 gives 12.
        const int legs[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 2}, {7, 4}, {8, 1}, {9, 1}, {0, 0}, {12, 12}};
        for (auto &l : legs)
            QCOMPARE(TDM::legsOfType(l[0]), l[1]);
        QCOMPARE(TDM::inspectionKindName("2"), QStringLiteral("Revizní zkouška"));
        QCOMPARE(TDM::inspectionKindName("5"), QStringLiteral("Zaměření"));
        QCOMPARE(TDM::inspectionKindName("6"), QString());
        // Prefix, number and suffix are joined. With prefix and number null, only the suffix /x
        // remains.
        QCOMPARE(TDM::protocolNumber("R-", 17, "/ZZ"), QStringLiteral("R-17/ZZ"));
        QCOMPARE(TDM::protocolNumber(QVariant(), QVariant(), "/x"), QStringLiteral("/x"));
        // The first part is padded to 14 characters (Brzdy plus 9 spaces) and the second to 10
        // (dráha: plus 4 spaces), then the value follows.
        QCOMPARE(TDM::longDescription("Brzdy", "dráha:", "12"), QStringLiteral("Brzdy         dráha:    12"));
        QCOMPARE(TDM::layoutInspectionName("3"), QStringLiteral("Inspekce"));
        QCOMPARE(TDM::layoutInspectionName("4"), QString());
        QCOMPARE(TDM::layoutEquipmentName("A"), QStringLiteral("Zvedák vozidel"));
        QCOMPARE(TDM::layoutEquipmentName("E"), QStringLiteral("Jiné zař."));

        // the calculated fields on the datasets themselves
        exec("insert into basic (Firma, PORADI, DRUH, TYP) values (1, 1, 'T', 5)");
        m_dm->loadTypy("T");
        m_dm->BasicView.open();
        QCOMPARE(m_dm->BasicView.field("C_Druh")->asString(), QStringLiteral("Traverza"));
        QCOMPARE(m_dm->BasicView.field("prameny")->asInteger(), 0);
        QVERIFY(m_dm->BasicView.field("Nazev_t")->isNull()); // no type 5 among spreader beams
        exec("insert into zz_basic (Firma, Poradi, Druh) values (1, 1, '1')");
        // Zpusobile is bound as a parameter, so each engine stores false in its own boolean form.
        // The looks show Inspekce and Ne. zapis joins CisZapisu, CisZapisuNum and CisZapisu2 into
        // I-8/26.
        exec("insert into zz_revize (iD, Poradi, Typ, Zpusobile, CisZapisu, CisZapisuNum, CisZapisu2) values (1, 1, '3', :z, 'I-', 8, '/26')",
             Params{{"z", false}});
        m_dm->ZZBasicView.open();
        m_dm->zz_revize.open();
        QCOMPARE(m_dm->zz_revize.field("Typ_look")->asString(), QStringLiteral("Inspekce"));
        QCOMPARE(m_dm->zz_revize.field("Zpusobile_Look")->asString(), QStringLiteral("Ne"));
        QCOMPARE(m_dm->zz_revize.field("zapis")->asString(), QStringLiteral("I-8/26"));
    }

    // Basic joins companies and kinds, so row 2 (company 3) and row 3 (kind Q) drop out and only
    // row 1 is listed. The company table's own Firma column appears as Firma_1. ZAVES is hidden
    // and DAT_PLAN_1 is shown.
    void listsJoinAndHide()
    {
        exec("insert into basic (Firma, PORADI, DRUH) values (1, 1, 'R')");
        exec("insert into basic (Firma, PORADI, DRUH) values (3, 2, 'R')");  // no such company
        exec("insert into basic (Firma, PORADI, DRUH) values (1, 3, 'Q')");  // no such kind
        m_dm->setSelectedCompany(999);
        QCOMPARE(column(m_dm->Basic, "PORADI"), QStringList{"1"});
        // (a server spells its column names in lower case)
        QCOMPARE(m_dm->Basic.fieldAt(0)->name().compare(QStringLiteral("Firma"), Qt::CaseInsensitive), 0);
        QVERIFY(m_dm->Basic.findField("Firma_1"));
        QVERIFY(!m_dm->Basic.field("ZAVES")->isVisible());
        QVERIFY(m_dm->Basic.field("DAT_PLAN_1")->isVisible());
        // the maximum still counts the invisible rows
        QCOMPARE(m_dm->newKey("Select max(poradi) as maximum from Basic"), 4);
    }

    // L_Basic lists Malý once even though Malý has two assignments. L_Basic1 keeps the persons who
    // hold the function given in _druh: J gives both persons, V gives only Malý.
    void personsByFunction()
    {
        exec("insert into l_basic (Firma, Os_id, Prijmeni) values (1, 1, 'Malý')");
        exec("insert into l_basic (Firma, Os_id, Prijmeni) values (1, 2, 'Velký')");
        exec("insert into l_zarazeni (Os_id, Druh) values (1, 'V')");
        exec("insert into l_zarazeni (Os_id, Druh) values (1, 'J')");
        exec("insert into l_zarazeni (Os_id, Druh) values (2, 'J')");
        m_dm->setSelectedCompany(1);
        QCOMPARE(column(m_dm->L_Basic, "Prijmeni"), QStringList({"Malý", "Velký"}));
        m_dm->L_Basic1.setParam("_druh", "J");
        QCOMPARE(column(m_dm->L_Basic1, "Prijmeni"), QStringList({"Malý", "Velký"}));
        QVERIFY(m_dm->L_Basic1.findField("os_id_1"));
        m_dm->L_Basic1.setParam("_druh", "V");
        QCOMPARE(column(m_dm->L_Basic1, "Prijmeni"), QStringList({"Malý"}));
    }

    // An accessory is due when DAT_PLAN_1 or DAT_PLAN_3 falls on or before _Datum, or when both
    // are null. On 2026-12-10, later has both dates after and is left out. thorough qualifies
    // through DAT_PLAN_3 and today through DAT_PLAN_1. On 2000-01-01 only never remains, so a
    // single null date is not enough. Company 7's row appears only with 999 selected, which sets
    // _firma to 0.
    void planningAccessories()
    {
        exec("insert into basic (Firma, PORADI, DRUH, EVID_C, DAT_PLAN_1, DAT_PLAN_3) values (1, 1, 'R', 'never', null, null)");
        exec("insert into basic (Firma, PORADI, DRUH, EVID_C, DAT_PLAN_1, DAT_PLAN_3) values (1, 2, 'R', 'thorough', '2027-05-01', '2026-12-10')");
        exec("insert into basic (Firma, PORADI, DRUH, EVID_C, DAT_PLAN_1, DAT_PLAN_3) values (1, 3, 'L', 'later', '2027-05-01', '2027-06-01')");
        exec("insert into basic (Firma, PORADI, DRUH, EVID_C, DAT_PLAN_1, DAT_PLAN_3) values (1, 4, 'L', 'today', '2026-12-10', null)");
        exec("insert into basic (Firma, PORADI, DRUH, EVID_C, DAT_PLAN_1) values (7, 5, 'L', 'other company', '2026-01-01')");
        m_dm->setSelectedCompany(1);
        Dataset &p = m_dm->PlanRev;
        p.setParam("_Datum", QDate(2026, 12, 10));
        QCOMPARE(column(p, "EVID_C"), QStringList({"never", "thorough", "today"}));
        p.setParam("_Datum", QDate(2000, 1, 1));
        QCOMPARE(column(p, "EVID_C"), QStringList({"never"}));
        m_dm->setSelectedCompany(999);
        QCOMPARE(p.param("_firma").toInt(), 0);
        p.setParam("_Datum", QDate(2026, 12, 10));
        QCOMPARE(column(p, "EVID_C"), QStringList({"never", "thorough", "today", "other company"}));
        // The filter runs on the rows already read: the two L rows left are today and other
        // company.
        p.setFilter("Druh='L'");
        p.setFiltered(true);
        QCOMPARE(p.recordCount(), 2);
    }

    // Every other date is in 2027, so a row is listed when its survey date is due or when its
    // electrical date is empty. An empty survey date alone does not list it.
    void planningEquipment()
    {
        const char *later = "'2027-06-01'";
        // Each date is passed as a ready SQL literal, either a quoted date or null.
        auto row = [&](int n, const char *evid, const char *zam, const char *rev, const char *insp, const char *rzk, const char *el) {
            exec(QString("insert into zz_basic (Firma, Poradi, Druh, Evid_C, Next_zamereni, Next_Revize, Next_Inspekce, Next_RevZk, Next_Elektrorev) "
                         "values (1, %1, '1', '%2', %3, %4, %5, %6, %7)").arg(n).arg(evid, zam, rev, insp, rzk, el));
        };
        row(1, "elektro empty", later, later, later, later, "null");
        row(2, "survey empty only", "null", later, later, later, later);
        row(3, "survey due", "'2026-12-01'", later, later, later, later);
        row(4, "all later", later, later, later, later, later);
        m_dm->setSelectedCompany(1);
        m_dm->PlanZZ.setParam("_Datum", QDate(2026, 12, 10));
        QCOMPARE(column(m_dm->PlanZZ, "EVID_C"), QStringList({"elektro empty", "survey due"}));
    }

    // The plan is per assignment. Only V has a training date before 2026-12-10; J's training and
    // both inspections are later, so only V is listed.
    void planningPersons()
    {
        exec("insert into l_basic (Firma, Os_id, Prijmeni) values (1, 1, 'Malý')");
        exec("insert into l_zarazeni (Os_id, Druh, Skoleni_plan, Prohlidka_plan) values (1, 'V', '2026-11-01', '2028-01-01')");
        exec("insert into l_zarazeni (Os_id, Druh, Skoleni_plan, Prohlidka_plan) values (1, 'J', '2027-11-01', '2028-01-01')");
        m_dm->setSelectedCompany(1);
        m_dm->PlanL.setParam("_Datum", QDate(2026, 12, 10));
        QCOMPARE(column(m_dm->PlanL, "Druh"), QStringList({"V"}));
    }

    // On 2026-12-10, OK-1 is listed through its past Next_podrobna and OK-7 through its null one;
    // OK-later has both dates ahead. OP-1 has no plan date and OP-7 a past one. Company 7's rows
    // are listed only with 999 selected.
    void planningConstructionsAndFallProtectionKeepToTheCompany()
    {
        exec("insert into ok_basic (Firma, Poradi, Evid_C, Next_podrobna, Next_prev) values (1, 1, 'OK-1', '2026-01-01', '2027-01-01')");
        exec("insert into ok_basic (Firma, Poradi, Evid_C, Next_podrobna, Next_prev) values (7, 2, 'OK-7', null, '2027-01-01')");
        exec("insert into ok_basic (Firma, Poradi, Evid_C, Next_podrobna, Next_prev) values (1, 3, 'OK-later', '2029-01-01', '2027-01-01')");
        exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, DAT_PLAN_1) values (1, 1, 'O', 1, 'OP-1', null)");
        exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, DAT_PLAN_1) values (7, 2, 'O', 2, 'OP-7', '2026-01-01')");
        m_dm->setSelectedCompany(1);
        for (Dataset *p : {&m_dm->PlanOK, &m_dm->PlanOP})
            p->setParam("_Datum", QDate(2026, 12, 10));
        QCOMPARE(column(m_dm->PlanOK, "EVID_C"), QStringList({"OK-1"}));
        QCOMPARE(column(m_dm->PlanOP, "OZNACENI"), QStringList({"OP-1"}));
        m_dm->setSelectedCompany(999);
        QCOMPARE(column(m_dm->PlanOK, "EVID_C"), QStringList({"OK-1", "OK-7"}));
        QCOMPARE(column(m_dm->PlanOP, "OZNACENI"), QStringList({"OP-1", "OP-7"}));
    }

    // Company 7 owns one row in each of basic, zz_basic, l_basic, op_basic and ok_basic, which
    // companyRows counts as 5. Deleting the company also removes the rows linked under them.
    // Company 1's accessory and its inspection stay, and so does the single-row count of basic and
    // revize.
    void deletingACompanyRemovesEverythingItOwned()
    {
        exec("insert into basic (Firma, PORADI, DRUH) values (7, 1, 'R')");
        exec("insert into basic (Firma, PORADI, DRUH) values (1, 2, 'R')");
        exec("insert into revize (PORADI, DRUH, DATUM) values (1, 'R', '2026-01-01')");
        exec("insert into revize (PORADI, DRUH, DATUM) values (2, 'R', '2026-01-01')");
        exec("insert into prilohy (ID, y) values (1, 1)");
        exec("insert into zz_basic (Firma, Poradi, Druh) values (7, 1, '1')");
        exec("insert into zz_revize (iD, Poradi, Polozky, Zavady) values (5, 1, 9, 9)");
        exec("insert into zz_polozkyrev (Revize, Polozka) values (9, 1)");
        exec("insert into zz_zavady (ID, PC, Zavada) values (9, 1, 'Trhlina')");
        exec("insert into prilohy (ID, x, r) values (2, 1, 5)");
        exec("insert into l_basic (Firma, Os_id) values (7, 1)");
        exec("insert into l_zarazeni (Os_id, Druh) values (1, 'V')");
        exec("insert into l_skoleni_ucast (skoleni_id, Os_id) values (1, 1)");
        exec("insert into op_basic (Firma, PORADI, DRUH) values (7, 1, 'O')");
        exec("insert into revize_op (poradi, druh, DATUM) values (1, 'O', '2026-01-01')");
        exec("insert into js_casti (PORADI, POR_JS) values (1, 1)");
        exec("insert into ok_basic (Firma, Poradi) values (7, 1)");
        const CompanyRows rows = companyRows(*m_db, 7);
        QCOMPARE(rows.total(), 5);
        deleteCompany(*m_db, 7);
        const char *empty[] = {"zz_basic", "zz_revize", "zz_polozkyrev", "zz_zavady", "prilohy", "l_basic", "l_zarazeni",
                               "l_skoleni_ucast", "op_basic", "revize_op", "js_casti", "ok_basic"};
        for (const char *t : empty)
            QVERIFY2(m_db->scalar(QString("select count(*) from %1").arg(t)).toInt() == 0, t);
        QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), 1);
        QCOMPARE(m_db->scalar("select count(*) from revize").toInt(), 1);
        QCOMPARE(m_db->scalar("select count(*) from firmy where pcfir=7").toInt(), 0);
        // a new company under the freed number inherits nothing
        m_dm->Firmy.open();
        m_dm->Firmy.append();
        m_dm->Firmy.setFieldValue("PCFir", 7);
        m_dm->Firmy.post();
        m_dm->setSelectedCompany(7);
        // Basic is opened only if it is not already open, then its rows are counted.
        QCOMPARE(m_dm->Basic.isOpen() ? m_dm->Basic.recordCount() : (m_dm->Basic.open(), m_dm->Basic.recordCount()), 0);
    }

    // The trigger makes deleting zz_revize fail. deleteItem then throws Error and leaves the
    // equipment row and its inspection item in place. Without the trigger it returns true and
    // removes them. A second call returns false because nothing with that number is left.
    void deletingAnItemIsAllOrNothing()
    {
        exec("insert into zz_basic (Firma, Poradi, Druh) values (1, 1, '1')");
        exec("insert into zz_revize (iD, Poradi, Polozky, Zavady) values (5, 1, 9, 9)");
        exec("insert into zz_polozkyrev (Revize, Polozka) values (9, 1)");
        // a trigger stands for a failure half-way
        tztest::addFailingTrigger(*m_db, "fail_delete", "delete", "zz_revize", "zamčeno");
        QVERIFY_THROWS_EXCEPTION(Error, deleteItem(*m_db, Register::Equipment, 1));
        QCOMPARE(m_db->scalar("select count(*) from zz_polozkyrev").toInt(), 1);
        QCOMPARE(m_db->scalar("select count(*) from zz_basic").toInt(), 1);
        tztest::dropFailingTrigger(*m_db, "fail_delete", "zz_revize");
        QVERIFY(deleteItem(*m_db, Register::Equipment, 1));
        QCOMPARE(m_db->scalar("select count(*) from zz_polozkyrev").toInt(), 0);
        QVERIFY(!deleteItem(*m_db, Register::Equipment, 1));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstDataModule)
#include "tst_datamodule.moc"
