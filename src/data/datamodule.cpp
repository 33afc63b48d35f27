/*
 * Holds the program's datasets as members of TDM and configures them. setupSql gives each dataset
 * its SQL, parameters, master, calculated fields and column layout. setupHooks gives new rows
 * their keys and defaults and adds the work done on storing. Company and planning ranges reach the
 * datasets as the _firma and _firma2 parameters. Values of the last stored accessory wait in
 * m_carry as defaults for the next new row, and notes on renumbered keys gather in m_keyNote until
 * takeKeyNote reads them. Hooks are chained, each later assignment wrapping the earlier one, so
 * the order of the setup calls matters.
 */
#include "datamodule.h"
#include "planning.h"
#include "inspectionresult.h"

#include <QSqlQuery>

namespace tz::db {

// Constructs a dataset member with the database and its own identifier as its name. For example,
// TZ_DS(Basic) becomes Basic(db, QStringLiteral("Basic")).
#define TZ_DS(n) n(db, QStringLiteral(#n))

namespace {

// code -> name of a small code table (the first two columns of the query)
QHash<QString, QString> namesOf(Database *db, const QString &sql)
{
    QHash<QString, QString> out;
    // Without an open database the result is empty, so the columns keep showing their stored
    // codes.
    if (!db || !db->isOpen())
        return out;
    QSqlQuery q(db->handle());
    // A failed query also gives an empty result. A code that appears on two rows keeps the name
    // from the later row, because insert replaces.
    if (q.exec(sql))
        while (q.next())
            out.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    return out;
}

void nameField(Dataset &ds, const char *field, const QHash<QString, QString> &names, const char *keyField = nullptr,
               const char *label = nullptr)
{
    // A dataset without the column is left unchanged, so one hook can serve datasets with
    // different columns. A null keyField becomes an empty string.
    Field *f = ds.findField(QString::fromLatin1(field));
    if (!f)
        return;
    f->setValueNames(names, keyField ? QString::fromLatin1(keyField) : QString());
    if (label)
        f->setLabel(QString::fromUtf8(label));
}

// The accessories' inspection types: 1 the regular, 3 the thorough one.
QHash<QString, QString> accessoryInspectionNames()
{
    return {{QStringLiteral("1"), QStringLiteral("Pravidelná")}, {QStringLiteral("3"), QStringLiteral("Důkladná")}};
}

} // namespace

// Both ranges start at company 1 only. Nothing is open yet, so setCompanyRange just stores the
// parameters.
TDM::TDM(Database *db)
    : TZ_DS(Basic), TZ_DS(ZZ_Basic), TZ_DS(L_Basic), TZ_DS(L_Basic1), TZ_DS(OK_basic), TZ_DS(OP_Basic),
      TZ_DS(BasicView), TZ_DS(ZZBasicView), TZ_DS(LBasicView), TZ_DS(OKBasicView), TZ_DS(OPBasicWiew),
      TZ_DS(PrubehRev), TZ_DS(Prubeh_rov), TZ_DS(PrubehrevEx), TZ_DS(Tisk_rev), TZ_DS(LZarazeniView), TZ_DS(zz_revize),
      TZ_DS(zz_zavady), TZ_DS(zz_P_revize), TZ_DS(zz_revizePopis), TZ_DS(ZZ_HSadaRev), TZ_DS(ZZ_SadaRevize),
      TZ_DS(PrubehRevOP), TZ_DS(Tisk_rev_op), TZ_DS(QSetOP), TZ_DS(QJistS_sloz), TZ_DS(L_Skoleni),
      TZ_DS(L_Skoleni_Ucast), TZ_DS(L_skolU_Detail), TZ_DS(ZZPrilohy), TZ_DS(RPrilohy), TZ_DS(Prilohy),
      TZ_DS(Druhy), TZ_DS(ZZ_Druhy), TZ_DS(L_Funkce), TZ_DS(OPDruhy), TZ_DS(Typy), TZ_DS(Nosnosti), TZ_DS(Firmy),
      TZ_DS(ListFirmy), TZ_DS(Majitel), TZ_DS(RTech), TZ_DS(PomQ), TZ_DS(PomQ1), TZ_DS(Extend_B), TZ_DS(PomCis),
      TZ_DS(PlanRev), TZ_DS(PlanZZ), TZ_DS(PlanL), TZ_DS(PlanOK), TZ_DS(PlanOP),
      TZ_DS(Basic_rov), TZ_DS(RovPrehFirmy), TZ_DS(RovPreh), TZ_DS(PREH_REV_DAT), TZ_DS(HistRev), TZ_DS(t_zz_revize),
      TZ_DS(t_zz_p_revize), TZ_DS(t_zz_zavady),
      m_db(db)
{
    setupSql();
    setupHooks();
    setCompanyRange(1, 1);
    setPlanningRange(1, 1);
}

#undef TZ_DS

// Clears every dataset's master link before the members are destroyed, so no dataset keeps a
// pointer to a sibling that is being torn down.
TDM::~TDM()
{
    for (Dataset *d : all())
        d->setMaster(nullptr);
}

// The destructor walks this list, so a new dataset member belongs here as well.
QVector<Dataset *> TDM::all()
{
    return {&Basic, &ZZ_Basic, &L_Basic, &L_Basic1, &OK_basic, &OP_Basic, &BasicView, &ZZBasicView, &LBasicView,
            &OKBasicView, &OPBasicWiew, &PrubehRev, &Prubeh_rov, &PrubehrevEx, &Tisk_rev, &LZarazeniView, &zz_revize,
            &zz_zavady, &zz_P_revize, &zz_revizePopis, &ZZ_HSadaRev, &ZZ_SadaRevize, &PrubehRevOP, &Tisk_rev_op,
            &QSetOP, &QJistS_sloz, &L_Skoleni, &L_Skoleni_Ucast, &L_skolU_Detail, &ZZPrilohy, &RPrilohy, &Prilohy,
            &Druhy, &ZZ_Druhy, &L_Funkce, &OPDruhy, &Typy, &Nosnosti, &Firmy, &ListFirmy, &Majitel, &RTech, &PomQ,
            &PomQ1, &Extend_B, &PomCis, &PlanRev, &PlanZZ, &PlanL, &PlanOK, &PlanOP, &Basic_rov, &RovPrehFirmy,
            &RovPreh, &PREH_REV_DAT, &HistRev, &t_zz_revize, &t_zz_p_revize, &t_zz_zavady};
}

void TDM::setupSql()
{
    // The register shows only companies from :_firma to :_firma2, which setCompanyRange sets and
    // changes.
    Basic.setSql(QStringList{"Select firmy.firma, druhy.nazev as D, basic.* from basic, firmy, druhy ",
                             "where basic.firma=firmy.pcfir and basic.druh=druhy.druh ",
                             "and basic.firma>=:_firma and basic.firma<=:_firma2"});
    ZZ_Basic.setSql(QStringList{"Select firmy.firma,zz_druhy.nazev as D, zz_basic.* from zz_basic, firmy, zz_druhy ",
                                "where zz_basic.firma=firmy.pcfir  and zz_druhy.Druh=zz_basic.Druh",
                                "and zz_basic.firma>=:_firma and zz_basic.firma<=:_firma2"});
    L_Basic.setSql(QStringList{"Select firmy.firma, l_basic.* from l_basic, firmy ", "where l_basic.firma=firmy.pcfir ",
                               "and l_basic.firma>=:_firma and l_basic.firma<=:_firma2"});
    L_Basic1.setSql(QStringList{"Select firmy.firma,l_basic.*,l_zarazeni.* from l_basic, firmy,l_zarazeni ",
                                "where l_basic.firma=firmy.pcfir ", "and l_basic.os_id=l_zarazeni.os_id ",
                                "and l_basic.firma>=:_firma and l_basic.firma<=:_firma2", "and l_zarazeni.druh=:_druh"});
    L_Basic1.setParam("_druh", QString());
    OK_basic.setSql(QStringList{"Select firmy.firma,ok_basic.* from ok_basic, firmy ", "where ok_basic.firma=firmy.pcfir ",
                                "and ok_basic.firma>=:_firma and ok_basic.firma<=:_firma2"});
    OP_Basic.setSql(QStringList{"Select firmy.firma,op_basic.* from op_basic, firmy ", "where op_basic.firma=firmy.pcfir ",
                                "and op_basic.firma>=:_firma and op_basic.firma<=:_firma2"});

    BasicView.setSql("Select * from basic where firma>=:_firma and  firma<=:_firma2   ");
    ZZBasicView.setSql("Select * from  zz_basic  where firma>=:_firma and firma<=:_firma2");
    LBasicView.setSql(QStringList{"Select * from l_basic where firma>=:_firma", "and firma<=:_firma2"});
    OKBasicView.setSql("Select * from  ok_basic");
    OPBasicWiew.setSql("Select * from  op_basic");

    // The three history lists share one statement. Its :poradi and :druh carry the names of the
    // master's PORADI and DRUH columns. PrubehrevEx follows Basic, the others follow BasicView.
    const QStringList prubeh{"Select * from revize", "where poradi=:poradi and druh=:druh"};
    PrubehRev.setSql(prubeh);
    PrubehRev.setMaster(&BasicView);
    Prubeh_rov.setSql(prubeh);
    Prubeh_rov.setMaster(&BasicView);
    PrubehrevEx.setSql(prubeh);
    PrubehrevEx.setMaster(&Basic);
    Tisk_rev.setSql(QStringList{"Select * from revize,basic", "where basic.poradi=:poradi and basic.druh=:druh",
                                "and revize.poradi=basic.poradi ", "and revize.druh=basic.druh",
                                "and revize.datum=:_datum"});
    // While _datum is null, revize.datum=:_datum matches no row, so the protocol stays empty until
    // a day is set.
    Tisk_rev.setParam("_datum", QVariant());
    Tisk_rev.setMaster(&BasicView);
    LZarazeniView.setSql("Select * from l_zarazeni where Os_id=:Os_id");
    LZarazeniView.setMaster(&LBasicView);
    zz_revize.setSql("Select * from zz_revize where poradi=:poradi");
    zz_revize.setMaster(&ZZBasicView);
    zz_zavady.setSql("Select * from zz_zavady where id=:zavady");
    zz_zavady.setMaster(&zz_revize);
    zz_P_revize.setSql("Select * from zz_polozkyRev where revize=:polozky");
    zz_P_revize.setMaster(&zz_revize);
    zz_revizePopis.setSql("Select * from zz_Cis_Revize where polozka=:polozka");
    zz_revizePopis.setMaster(&zz_P_revize);
    ZZ_HSadaRev.setSql("Select * from zz_h_sada_revize");
    ZZ_SadaRevize.setSql(QStringList{"Select * from zz_Sada_Revize ", "where id=:id"});
    ZZ_SadaRevize.setMaster(&ZZ_HSadaRev);
    PrubehRevOP.setSql(QStringList{"Select * from revize_OP", "where poradi=:poradi and druh='O'"});
    PrubehRevOP.setMaster(&OPBasicWiew);
    Tisk_rev_op.setSql(QStringList{"Select * from revize_OP,OP_basic", "where OP_basic.poradi=:poradi and OP_basic.druh=:druh",
                                   "and revize_OP.poradi=OP_basic.poradi ", "and revize_OP.datum=:_datum"});
    Tisk_rev_op.setParam("_datum", QVariant());
    Tisk_rev_op.setMaster(&OPBasicWiew);
    QSetOP.setSql("Select * from OP_basic where evid_C_Set=:evid_C_Set");
    QSetOP.setMaster(&OPBasicWiew);
    QJistS_sloz.setSql("Select * from js_casti where poradi=:poradi");
    QJistS_sloz.setMaster(&OPBasicWiew);
    L_Skoleni.setSql("Select * from L_Skoleni");
    L_Skoleni_Ucast.setSql("Select * from L_Skoleni_ucast where skoleni_id=:skoleni_id");
    L_Skoleni_Ucast.setMaster(&L_Skoleni);
    L_skolU_Detail.setSql("Select * from L_basic where os_id=:os_id");
    L_skolU_Detail.setMaster(&L_Skoleni_Ucast);
    // Attachments are filtered by owner. The owner parameters start at 0, and new rows copy them
    // into x, r or y in setupHooks.
    ZZPrilohy.setSql(QStringList{"Select * from Prilohy", "where x=:_vlastnik"});
    ZZPrilohy.setParam("_vlastnik", 0);
    RPrilohy.setSql(QStringList{"Select * from Prilohy", "where x=:_vlastnik", "and r=:_revize"});
    RPrilohy.setParam("_vlastnik", 0);
    RPrilohy.setParam("_revize", 0);
    Prilohy.setSql(QStringList{"Select * from Prilohy", "where y=:_vlastnik"});
    Prilohy.setParam("_vlastnik", 0);

    Druhy.setSql("Select * from druhy");
    ZZ_Druhy.setSql("Select * from  zz_druhy");
    L_Funkce.setSql("Select * from l_funkce where zobrazit=1");
    OPDruhy.setSql("Select * from typy where druh=\"O\"");
    Typy.setSql("Select * from typy where druh='R'");
    Nosnosti.setSql("select * from nosnosti");
    Firmy.setSql("Select * from firmy");
    ListFirmy.setSql("Select *  from firmy order by Firma");
    Majitel.setSql("Select * from Uzivatel");
    RTech.setSql("Select * from RTech");
    Extend_B.setSql("Select * from extend_b");
    PomCis.setSql(QStringList{"Select *  from extend_b", "where typ=:_typ"});
    PomCis.setHiddenFields({"TYP", "OZNACENI"});
    PomCis.afterOpen = [](Dataset &ds) {
        if (Field *f = ds.findField("NAZEV_V"))
            f->setLabel("Hodnota");
    };

    // The due rule and the withdrawn filter come from planDueCondition and notWithdrawnCondition,
    // so this list follows the rules kept with the planning code.
    PlanRev.setSql(QStringList{
        "select dRUHY.NAZEV AS D,BASIC.TYP,BASIC.OZNACENI,BASIC.POPIS, BASIC.EVID_C,",
        "BASIC.VYR_C,BASIC.DAT_PLAN_1,BASIC.DAT_PLAN_3, BASIC.DRUH,",
        "Basic.poradi, basic.dodavatel,basic.stredisko,basic.uzivatel, basic.umisteni1, basic.umisteni2, Firmy.Firma",
        "from BASIC, DRUHY, FIRMY", "WHERE DRUHY.DRUH=BASIC.DRUH",
        "aND " + planDueCondition(PlanRegister::Accessories),
        "and basic.firma>=:_firma and basic.firma<=:_firma2", "and basic.firma=firmy.pcfir",
        // items withdrawn from service are left out (and counted apart)
        "and " + notWithdrawnCondition(QStringLiteral("basic"))});
    // A row is due when any next date is on or before :_Datum, or when its next revision,
    // inspection, test or electrical revision date is null. A null NEXT_ZAMERENI alone does not
    // count.
    PlanZZ.setSql(QStringList{
        "select zz_dRUHY.NAZEV AS d, ZZ_BASIC.EVID_C, ZZ_BASIC.INVENT_C,ZZ_BASIC.VYR_C,ZZ_BASIC.NEXT_ZAMERENI,",
        "ZZ_BASIC.NEXT_REVIZE,ZZ_BASIC.NEXT_INSPEKCE,ZZ_BASIC.NEXT_REVZK,ZZ_BASIC.NEXT_ELEKTROREV, ZZ_BASIC.DRUH,",
        "FIRMY.Firma", "from ZZ_BASIC, zz_DRUHY, FIRMY", "where ZZ_BASIC.dRUH=ZZ_DRUHY.DRUH",
        "AND ( NEXT_ZAMERENI <= :_Datum", "OR NEXT_REVIZE <=:_Datum OR NEXT_REVIZE is null",
        "OR NEXT_INSPEKCE <=:_Datum OR NEXT_INSPEKCE is null", "OR NEXT_REVZK <=:_Datum OR NEXT_REVZK is null",
        "OR NEXT_ELEKTROREV <=:_Datum OR NEXT_ELEKTROREV  is null)",
        "and ZZ_basic.firma>=:_firma and ZZ_basic.firma<=:_firma2", "and ZZ_basic.firma=FIRMY.PCFIR"});
    PlanL.setSql(QStringList{
        "select L_BASIC.OS_ID,L_BASIC.OS_CISLO,L_BASIC.PRIJMENI,L_BASIC.JMENO, ",
        "L_Zarazeni.Druh, L_Zarazeni.Skoleni_Plan,L_Zarazeni.Prohlidka_Plan, Firmy.Firma", "from L_BASIC, l_zarazeni,Firmy  ",
        "where L_BASIC.os_id=l_zarazeni.os_id", "and L_BASIC.firma>=:_firma and L_BASIC.firma<=:_firma2",
        "and (l_zarazeni.PROHLIDKA_plan <=:_datum OR l_zarazeni.SKOLENI_Plan <=:_datum",
        "OR l_zarazeni.PROHLIDKA_plan is null OR l_zarazeni.SKOLENI_Plan is null)", " and l_basic.Firma=FIRMY.PCFIR"});
    // Constructions also keep to the chosen company: without the range the list
    // would show other customers' items.
    PlanOK.setSql(QStringList{"select EVID_C, INVENT_C, VYR_C, NEXT_PODROBNA, NEXT_PREV",
                              " from OK_BASIC where (NEXT_PODROBNA <=:_Datum OR NEXT_PREV <=:_Datum",
                              " OR NEXT_PODROBNA IS NULL OR NEXT_PREV IS NULL)",
                              " and firma>=:_firma and firma<=:_firma2"});
    PlanOP.setSql(QStringList{
        "select Typy.NAZEV AS D,OP_BASIC.OZNACENI,OP_BASIC.POPIS, OP_BASIC.EVID_C_SET,",
        "op_BASIC.VYR_C,op_BASIC.DAT_PLAN_1, OP_basic.dodavatel,OP_basic.stredisko,OP_basic.uzivatel_Jmeno, OP_basic.umisteni1, OP_basic.umisteni2, Firmy.Firma",
        "from OP_BASIC, typy, FIRMY", "WHERE typy.typ=OP_BASIC.typ and Typy.Druh='O'", "and op_basic.firma=firmy.pcfir",
        "aND " + planDueCondition(PlanRegister::FallProtection),
        "and op_basic.firma>=:_firma and OP_basic.firma<=:_firma2", "and op_basic.firma=firmy.pcfir",
        "and " + notWithdrawnCondition(QStringLiteral("op_basic"))});
    // planRegisters lists the registers in the same order as the loop's datasets, and planIndex
    // walks both together. For example, PlanOK, the fourth dataset, gets
    // PlanRegister::Constructions.
    const PlanRegister planRegisters[] = {PlanRegister::Accessories, PlanRegister::Equipment, PlanRegister::Persons,
                                          PlanRegister::Constructions, PlanRegister::FallProtection};
    int planIndex = 0;
    for (Dataset *p : {&PlanRev, &PlanZZ, &PlanL, &PlanOK, &PlanOP}) {
        // Both dates hold the day the datasets were set up and keep it until they are set again.
        p->setParam("_Datum", QDate::currentDate());
        p->setParam("_dnes", QDate::currentDate());
        // the state of the row's earliest next date on the day (today)
        const PlanRegister reg = planRegisters[planIndex++];
        // reg is captured by value, so each list computes its state from its own register, while
        // today() is called at each calculation.
        p->addCalcField(kStateField, FieldType::String, 12, [this, reg](const RowView &r) {
            return QVariant(dueStateText(dueState(earliestDue(reg, r), today())));
        });
        // the state stands beside the first column, where it is seen without scrolling
        p->afterOpen = [](Dataset &ds) {
            if (Field *f = ds.findField(kStateField))
                f->setPosition(0);
        };
    }

    // the chains of one company with their inspections of one day
    Basic_rov.setSql(QStringList{"Select * from basic,revize ", "where basic.firma=:_firma and revize.datum=:_datum",
                                 "and basic.poradi=revize.poradi and basic.druh=revize.druh", "and druh='R'"});
    // With the day null, revize.datum=:_datum matches no row until a protocol day is set.
    Basic_rov.setParam("_firma", 0);
    Basic_rov.setParam("_datum", QVariant());
    // the conclusion a protocol states: one word for each of the three
    // results, whichever vocabulary the inspection was stored in
    for (Dataset *d : {&Tisk_rev, &Basic_rov}) {
        d->addCalcField("Vysledek_zaver", FieldType::String, 10, [](const RowView &r) {
            return QVariant(tz::inspectionResultConclusion(r.value(QStringLiteral("VYSLEDEK"))));
        });
        // the numbers a protocol carries: the report's and the test's own
        // number where the inspection has one, else the inspection's key
        // (kind, accessory, day), the same on every print of it
        d->addCalcField("CisloProtokolu", FieldType::String, 30, [](const RowView &r) {
            return QVariant(accessoryProtocolNumber(r.value(QStringLiteral("CRevZpr")), r.value(QStringLiteral("DRUH")),
                                                    r.value(QStringLiteral("PORADI")), r.value(QStringLiteral("DATUM"))));
        });
        d->addCalcField("CisloNDT", FieldType::String, 30, [](const RowView &r) {
            return QVariant(accessoryProtocolNumber(r.value(QStringLiteral("CProtNDT")), r.value(QStringLiteral("DRUH")),
                                                    r.value(QStringLiteral("PORADI")), r.value(QStringLiteral("DATUM"))));
        });
    }
    // one inspection by its key (the item by the inspection's Poradi)
    t_zz_revize.setSql(QStringList{
        "SELECT D.Poradi, D.Datum, D.Typ, D.Polozky, D.Zavady, D.Zpusobile, D.Body1, D.Body2, D.Bezpprace, D.Provedl, "
        "D.Poznamka, D.CisZapisu, D.Platnost, D.Tisk1, D.Tisk2, D.Tisk3, D.stavPOP,",
        "D1.Firma,D1.Druh, D1.Evid_C, D1.Invent_C, D1.Vyr_C, D1.Skupina, D1.Druh_Pohonu, D1.SPZ, D1.Provoz, "
        "D1.Prov_Skup_Zar, D1.Vyrobce, D1.Dodavatel, D1.Umisteni1,",
        " D1.Umisteni2, D1.Rok_vyroby, D1.Rozpeti, D1.Zakl_nosnost, D1.Oznaceni, D1.Ovladani, D1.Udrzba, D1.RevTechnik, "
        "D1.ProvTechnik, D1.PoverOsoba , D1.Max_nosnost, D1.Vyska_Zdvihu,",
        "D.CisZapisuNum,D.CisZapisu2,D1.provozovatel,d1.typ_zar,",
        "d1.Typ_j, d1.pocetkladkostroju, d1.kl1_typ, d1.kl1_oznaceni, d1.kl1_vyrobce, d1.kl1_rv, d1.kl1_vyr_c, D.iD",
        "FROM zz_revize D, zz_basic D1", "WHERE", "D1.Poradi = D.Poradi", "And D.iD=:id"});
    t_zz_revize.setParam("id", 0);
    // Sorting by length first keeps numeric marks in numeric order: 2 comes before 10, which plain
    // text order would put after 1.
    t_zz_p_revize.setSql(QStringList{"select * from zz_polozkyrev,zz_cis_Revize where zz_polozkyrev.polozka= zz_cis_Revize.Polozka",
                                     "and revize=:polozky", "order by length(oznaceni), oznaceni"});
    t_zz_p_revize.setParam("polozky", QVariant());
    t_zz_zavady.setSql("Select * from zz_zavady where id=:zavady order by pc");
    t_zz_zavady.setParam("zavady", QVariant());
    // the protocol window shows what tells the chains and their inspections apart
    Basic_rov.afterOpen = [](Dataset &ds) {
        static const QList<std::pair<const char *, const char *>> shown = {
            {"EVID_C", "Evid. číslo"}, {"OZNACENI", "Označení"}, {"POPIS", "Popis"},     {"VYR_C", "Výr. číslo"},
            {"JAK_TRIDA", "Třída"},    {"TYPREVIZE", "Typ revize"}, {"VYSLEDEK", "Výsledek"}, {"PROVEDL", "Provedl"},
            {"Firma_1", "Provedla firma"}, {"CenaRev", "Cena"}};
        // All columns are hidden, then the listed ones are shown in list order. A missing column
        // is skipped without leaving a gap: without JAK_TRIDA, TYPREVIZE takes position 4.
        for (int i = 0; i < ds.fieldCount(); ++i)
            ds.fieldAt(i)->setVisible(false);
        int pos = 0;
        for (const auto &[f, label] : shown)
            if (Field *fl = ds.findField(QString::fromLatin1(f))) {
                fl->setVisible(true);
                fl->setLabel(QString::fromUtf8(label));
                fl->setPosition(pos++);
            }
        // TYPREVIZE codes 1 and 3 are shown by their names.
        nameField(ds, "TYPREVIZE", accessoryInspectionNames());
    };
    RovPrehFirmy.setSql(QStringList{"Select PcFir, Firma, PSC", "from firmy"});
    // Counts each kind's items for the company picked in RovPrehFirmy, whose PcFir fills :pcfir.
    RovPreh.setSql(QStringList{"Select DRUH,COUNT(DRUH) AS POCET   ", "from  basic", "where firma=:pcfir ", "GROUP BY DRUH"});
    RovPreh.setMaster(&RovPrehFirmy);
    // one row per inspection event: day, type, inspector, inspecting company
    // and kind, for each customer (basic.firma, the field "firma_1")
    PREH_REV_DAT.setSql(QStringList{
        "Select distinct revize.datum, revize.typrevize, revize.provedl, revize.firma, revize.druh,basic.firma",
        "from revize, basic where revize.poradi=basic.poradi and revize.druh=basic.druh ",
        "and basic.firma>=:firm1  and basic.firma<=:firm2"});
    // the accessories of the current event: of its customer only, and an
    // event without an inspector matches the inspections without one
    HistRev.setSql(QStringList{
        "Select druh,oznaceni,popis,evid_c,vyr_c,stredisko,vysledek,poznamka1,uzivatel, umisteni1",
        "from revize  ,basic ",
        "where datum=:datum and typrevize=:typrevize and coalesce(provedl,'')=coalesce(:provedl,'') ",
        "and coalesce(firma,'')=coalesce(:firma,'') and druh=:druh", "and basic.firma=:firma_1",
        "and revize.poradi=basic.poradi and revize.druh=basic.druh",
        "and basic.firma>=:firm1  and basic.firma<=:firm2", "order by evid_c,druh,oznaceni"});
    // HistRev follows the current event of PREH_REV_DAT. Its parameters carry that list's column
    // names, and the customer's basic.firma appears there as firma_1.
    HistRev.setMaster(&PREH_REV_DAT);
    for (Dataset *d : {&PREH_REV_DAT, &HistRev}) {
        // Both lists start over companies 0 to 999, so the overview spans all companies until the
        // range is narrowed.
        d->setParam("firm1", 0);
        d->setParam("firm2", 999);
    }
    PREH_REV_DAT.afterOpen = [](Dataset &ds) {
        static const QList<std::pair<const char *, const char *>> shown = {
            {"datum", "Datum"}, {"typrevize", "Typ revize"}, {"provedl", "Provedl"}, {"firma", "Firma"}};
        for (int i = 0; i < ds.fieldCount(); ++i)
            ds.fieldAt(i)->setVisible(false);
        int pos = 0;
        for (const auto &[f, label] : shown)
            if (Field *fl = ds.findField(QString::fromLatin1(f))) {
                fl->setVisible(true);
                fl->setLabel(QString::fromUtf8(label));
                fl->setPosition(pos++);
            }
        nameField(ds, "typrevize", accessoryInspectionNames());
    };
    // Unlike the other layouts, nothing is hidden here. The listed columns take the first
    // positions, and those with a null label keep their own label.
    HistRev.afterOpen = [](Dataset &ds) {
        static const QList<std::pair<const char *, const char *>> shown = {
            {"oznaceni", "Označení"}, {"popis", "Popis"}, {"evid_c", "Evidenční číslo"}, {"vyr_c", "Výrobní číslo"},
            {"stredisko", "Středisko"}, {"vysledek", "Výsledek"}, {"poznamka1", nullptr}, {"druh", nullptr},
            {"uzivatel", nullptr}, {"umisteni1", nullptr}};
        int pos = 0;
        for (const auto &[f, label] : shown)
            if (Field *fl = ds.findField(QString::fromLatin1(f))) {
                if (label)
                    fl->setLabel(QString::fromUtf8(label));
                fl->setPosition(pos++);
            }
    };

    Basic.setHiddenFields({"UZIVATEL", "MATERIAL", "LANO_PRUM", "LANO_DELKA", "Pujceno", "DAT_POSL_1", "DAT_POSL_3",
                           "PERIODA1", "PERIODA3", "DAT_VYRAZ", "ZAVES", "RETEZ", "SPOJ", "VAZ_HAK", "JINE_ZKRAC", "JINE"});
    QStringList zzHidden{"Firma", "Poradi", "C_Dokumentace", "Typ_Zar", "Trida", "Podtrida", "SPZ", "Rozvor", "Rozpeti",
                         "DelkaDrahy", "Rychlost", "Pojezd", "Prumer_Lano", "Prumer_Retez", "Delka_lana", "Ovladani",
                         "Udrzba", "revtechnik", "Provtechnik", "poverosoba", "pocetkladkostroju", "zobrazitkl", "poznamka"};
    for (const char *p : {"Dat_zamereni", "Dat_overzk", "Dat_Revize", "Dat_Inspekce", "Dat_RevZk", "Dat_Elektrorev",
                          "Int_zamereni", "Int_Revize", "Int_Inspekce", "Int_RevZk", "Int_Elektrorev"})
        zzHidden << QString::fromLatin1(p);
    // Each prefix is joined to each suffix, giving Kl1_typ, Kl1_Oznaceni and so on up to Kl3_RV:
    // 21 names in all.
    for (const char *k : {"Kl1_", "Kl2_", "Kl3_"})
        for (const char *f : {"typ", "Oznaceni", "Vyrobce", "Nosnost", "Hmotnost", "Vyr_C", "RV"})
            zzHidden << QString::fromLatin1(k) + QString::fromLatin1(f);
    ZZ_Basic.setHiddenFields(zzHidden);
    L_Basic.setHiddenFields({"firma", "Os_id", "RC", "Datum_akt", "Ulice", "Psc"});
    // nameCodes reads the hidden lists set above and wraps the plan lists' afterOpen hooks from
    // the loop, so it has to run after both.
    nameCodes();
    L_Basic1.setHiddenFields({"firma", "os_id", "druh", "os_id_1", "skoleni_plan", "skoleni_interval", "prohlidka_plan",
                              "prohlidka_interval", "Prukaz_datum", "Prukaz_platnost", "Prukaz_rozsah", "skoleni_id",
                              "prohlidka_id"});
}


// Columns that hold internal numbers and letters show names in the lists and
// their workbooks: the company's name for its number, the kind's, type's and
// function's name for its code. The stored values stay; the internal order
// numbers and codes that another column already names are not shown at first.
void TDM::nameCodes()
{
    for (Dataset *d : {&Basic, &ZZ_Basic, &OK_basic, &OP_Basic, &L_Basic, &L_Basic1}) {
        QStringList hidden = d->hiddenFields();
        // the company's name is the column "Firma"; where that is not shown,
        // the company's number shows the name instead
        if (!hidden.contains(QStringLiteral("Firma"), Qt::CaseInsensitive))
            hidden << QStringLiteral("Firma_1");
        if (d == &Basic || d == &OK_basic || d == &OP_Basic)
            hidden << QStringLiteral("PORADI");
        // the kind's name is the column "Druh"; a construction's letter has no name
        if (d == &Basic || d == &ZZ_Basic || d == &OP_Basic || d == &OK_basic)
            hidden << QStringLiteral("DRUH");
        d->setHiddenFields(hidden);
    }
    Database *db = m_db;
    // The lookups run again at each open, so the names follow the current firmy and typy tables.
    const auto companies = [db] { return namesOf(db, QStringLiteral("select PCFir, Firma from firmy")); };
    const auto types = [db] {
        // A type code is read within its kind, so the key joins kind and type with '|'. For
        // example, kind R and type 5 give the key R|5, and DRUH is passed as the key field when
        // TYP is named.
        QHash<QString, QString> out;
        if (!db || !db->isOpen())
            return out;
        QSqlQuery q(db->handle());
        if (q.exec(QStringLiteral("select DRUH, TYP, NAZEV from typy")))
            while (q.next())
                out.insert(q.value(0).toString().trimmed() + QLatin1Char('|') + q.value(1).toString().trimmed(),
                           q.value(2).toString().trimmed());
        return out;
    };
    for (Dataset *d : {&Basic, &ZZ_Basic, &OK_basic, &OP_Basic, &L_Basic, &L_Basic1})
        d->afterOpen = [=, this](Dataset &ds) {
            nameField(ds, "Firma_1", companies(), nullptr, "Firma");
            if (ds.findField(QStringLiteral("TYP")) && ds.findField(QStringLiteral("DRUH")) && &ds != &ZZ_Basic)
                nameField(ds, "TYP", types(), "DRUH");
            if (&ds == &Basic)
                nameField(ds, "DRUH", namesOf(db, QStringLiteral("select Druh, Nazev from druhy")), nullptr, "Druh");
            if (&ds == &ZZ_Basic)
                nameField(ds, "Druh", namesOf(db, QStringLiteral("select Druh, Nazev from zz_druhy")), nullptr, "Druh");
            if (&ds == &L_Basic1)
                nameField(ds, "Druh", namesOf(db, QStringLiteral("select Druh, Nazev from l_funkce")), nullptr, "Funkce");
        };
    PlanRev.setHiddenFields(PlanRev.hiddenFields() << QStringLiteral("PORADI") << QStringLiteral("DRUH"));
    // the planning lists keep their own hook (the state beside the first
    // column) and name their codes after it
    PlanRev.afterOpen = [=, before = PlanRev.afterOpen](Dataset &ds) {
        nameField(ds, "TYP", types(), "DRUH");
        nameField(ds, "DRUH", namesOf(db, QStringLiteral("select Druh, Nazev from druhy")), nullptr, "Druh");
        if (before)
            before(ds);
    };
    PlanZZ.setHiddenFields(PlanZZ.hiddenFields() << QStringLiteral("DRUH"));
    PlanZZ.afterOpen = [=, before = PlanZZ.afterOpen](Dataset &ds) {
        nameField(ds, "DRUH", namesOf(db, QStringLiteral("select Druh, Nazev from zz_druhy")), nullptr, "Druh");
        if (before)
            before(ds);
    };
    PlanL.afterOpen = [=, before = PlanL.afterOpen](Dataset &ds) {
        nameField(ds, "Druh", namesOf(db, QStringLiteral("select Druh, Nazev from l_funkce")), nullptr, "Funkce");
        if (before)
            before(ds);
    };
}

// Only the first letter counts, so "R" and "Rx" both give Řetěz. An empty or unknown code gives an
// empty string.
QString TDM::kindName(const QString &druh)
{
    switch (druh.isEmpty() ? char16_t(0) : druh.at(0).unicode()) {
    case 'J': return QStringLiteral("Ostatní");
    case 'L': return QStringLiteral("Lano");
    case 'R': return QStringLiteral("Řetěz");
    case 'S': return QStringLiteral("Svěrka");
    case 'T': return QStringLiteral("Traverza");
    case 'X': return QStringLiteral("Textilie");
    default: return {};
    }
}

// Types 5 to 9 are mapped to other counts. Any other value is returned as its own number: type 3
// gives 3, and a non-numeric value, which toInt reads as 0, gives 0.
int TDM::legsOfType(const QVariant &typ)
{
    const int t = typ.toInt();
    switch (t) {
    case 5: return 0;
    case 6: return 2;
    case 7: return 4;
    case 8:
    case 9: return 1;
    default: return t;
    }
}

// Adds words for display to an inspection list. Each field returns null rather than a word when
// the source is empty: a null Zpusobile gives null, not Ne.
void TDM::addInspectionWords(Dataset &inspections)
{
    inspections.addCalcField("Typ_look", FieldType::String, 20, [](const RowView &r) {
        const QString n = inspectionKindName(r.value("Typ").toString());
        return n.isEmpty() ? QVariant() : QVariant(n);
    });
    inspections.addCalcField("Zpusobile_Look", FieldType::String, 3, [](const RowView &r) -> QVariant {
        const QVariant v = r.value("Zpusobile");
        if (v.isNull())
            return {};
        return v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    });
    inspections.addCalcField("zapis", FieldType::String, 50, [](const RowView &r) {
        return QVariant(protocolNumber(r.value("CisZapisu"), r.value("CisZapisuNum"), r.value("CisZapisu2")));
    });
}

// Only a single digit from 1 to 5 after trimming has a name. " 3 " gives Inspekce, while "03" and
// "6" give an empty string.
QString TDM::inspectionKindName(const QString &typ)
{
    static const char *names[] = {"Revize", "Revizní zkouška", "Inspekce", "Elektrorevize", "Zaměření"};
    const int i = typ.trimmed().toInt();
    return i >= 1 && i <= 5 && typ.trimmed().size() == 1 ? QString::fromUtf8(names[i - 1]) : QString();
}

// Joins prefix, number and suffix: "RZ", 42 and "/A" give RZ42/A. A null number is left out rather
// than written as 0.
QString TDM::protocolNumber(const QVariant &pred, const QVariant &num, const QVariant &za)
{
    return pred.toString() + (num.isNull() ? QString() : QString::number(num.toLongLong())) + za.toString();
}

// An invalid or null result counts as not fulfilled.
bool TDM::checklistFulfilled(const QVariant &vysledek)
{
    return vysledek.isValid() && !vysledek.isNull() && vysledek.toBool();
}

// Only confirmed items that are not text items get a word. A confirmed item without a result gives
// nevyhovuje, because checklistFulfilled treats null as false.
QString TDM::checklistResultWord(const QVariant &potvrzovat, bool textItem, const QVariant &vysledek)
{
    if (potvrzovat.isNull() || !potvrzovat.toBool() || textItem)
        return {};
    return checklistFulfilled(vysledek) ? QStringLiteral("vyhovuje") : QStringLiteral("nevyhovuje");
}

// Uses the same layout as the DlouhyPopis field of t_zz_p_revize: nine spaces after the
// description and four before the number.
QString TDM::longDescription(const QVariant &popis, const QVariant &doplneni, const QVariant &cislo)
{
    return popis.toString() + QString(9, QLatin1Char(' ')) + doplneni.toString() + QString(4, QLatin1Char(' ')) + cislo.toString();
}

// Narrows inspectionKindName to the first three kinds, so 4 and 5 give an empty string.
QString TDM::layoutInspectionName(const QString &typR)
{
    const int i = typR.trimmed().toInt();
    return i >= 1 && i <= 3 ? inspectionKindName(typR) : QString();
}

// Unknown or empty codes give an empty string from QHash::value.
QString TDM::layoutEquipmentName(const QString &typZ)
{
    static const QHash<QString, QString> names = {
        {"1", "Mostový"}, {"2", "Portálový"}, {"3", "Konzolový"}, {"4", "Stožárový"}, {"5", "Mobilní"},
        {"6", "Věžový"},  {"9", "Zdvihadlo"}, {"A", "Zvedák vozidel"}, {"E", "Jiné zař."}};
    return names.value(typZ.trimmed());
}

// PomQ serves as a shared scratch query. Its SQL is replaced and it is closed again, so no caller
// can rely on what it held before. An empty table gives a null maximum and so key 1. A maximum
// read as "41.0" gives 42, and text that is not a number gives 1.
int TDM::newKey(const QString &maxStatement)
{
    PomQ.close();
    PomQ.setSql(maxStatement);
    PomQ.open();
    const QString text = PomQ.isEmpty() ? QString() : PomQ.fieldAt(0)->asString().trimmed();
    PomQ.close();
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const int v = int(text.toDouble(&ok));
    return ok ? v + 1 : 1;
}

// Returns the notes gathered since the last call and clears them, so each note is reported once.
QString TDM::takeKeyNote()
{
    QString n = m_keyNote;
    m_keyNote.clear();
    return n;
}

// Only 1 to 998 name a single company. 999 stands for all companies, and that value, like 0, gives
// no name.
QString TDM::selectedCompanyName() const
{
    if (m_selectedCompany < 1 || m_selectedCompany > 998)
        return {};
    return m_db->scalar(QStringLiteral("select Firma from firmy where PCFir = :pcfir"), Params{{"pcfir", m_selectedCompany}})
        .toString()
        .trimmed();
}

// 999 gives the notice that all data are shown. Any other value gives the company name, which is
// empty when there is none.
QString TDM::companyText() const
{
    if (m_selectedCompany == 999)
        return QStringLiteral("není proveden výběr firmy - zobrazena všechna data");
    return selectedCompanyName();
}

// Wraps the dataset's existing onNewRecord and allocateKey hooks, so it must be called after they
// are assigned. A later plain assignment would drop the check.
void TDM::guardKey(Dataset &ds, const QString &keyField, const QString &maxStatement, bool onlyProposed)
{
    // Inside the storing transaction: if another workstation has stored the
    // number shown meanwhile, the row takes the next free one and says so.
    // Several numbers of one row are checked in turn. `onlyProposed`: a number
    // the user typed over the proposed one is kept as typed.
    auto proposed = std::make_shared<QVariant>();
    // The value proposed on a new row is shared by the two hooks of this call, and each guardKey
    // call keeps its own.
    if (onlyProposed)
        ds.onNewRecord = [proposed, keyField, before = ds.onNewRecord](Dataset &d) {
            if (before)
                before(d);
            *proposed = d.field(keyField)->value();
        };
    ds.allocateKey = [this, keyField, maxStatement, onlyProposed, proposed, before = ds.allocateKey](Dataset &d) {
        if (before)
            before(d);
        Field *k = d.field(keyField);
        // A number the user typed over the proposal is kept without a check, but an empty key
        // still goes on to get a fresh number.
        if (onlyProposed && !k->isNull() && k->value() != *proposed)
            return;
        const QString table = d.updateTable();
        const int shown = k->asInteger();
        // An empty key counts as used, so it always receives newKey's number.
        const int used = k->isNull() ? 1
            : m_db->scalar(QStringLiteral("select count(*) from %1 where %2 = :k").arg(table, keyField), Params{{"k", shown}}).toInt();
        allocationTestPause();
        // The shown number is not in the stored table yet, so the row keeps it.
        if (used == 0)
            return;
        // For example, the row shows 17 and another station has already stored 17. The count is 1,
        // newKey gives 18 from the maximum 17, and the note names both numbers.
        const int fresh = newKey(maxStatement);
        k->setValue(fresh);
        // No note is written when the shown number was 0 or the key is still null.
        if (!k->isNull() && shown != 0) {
            const QString note = QStringLiteral("Číslo %1 mezitím použila jiná stanice; záznam byl uložen pod číslem %2.").arg(shown).arg(fresh);
            m_keyNote = m_keyNote.isEmpty() ? note : m_keyNote + QLatin1Char('\n') + note;
        }
    };
}

// Replaces the kind-R statement from setupSql, so Nazev_t on BasicView names types of the given
// kind only.
void TDM::loadTypy(const QString &kindLetter)
{
    Typy.close();
    Typy.setSql(QStringLiteral("Select * from typy where druh=:druh"));
    Typy.setParam("druh", kindLetter);
    Typy.open();
}

// Every kind except A takes its kind name into Typ_Zar; case is ignored and spaces are trimmed. A
// null kind counts as not A.
bool typZarIsKindName(const QVariant &druh)
{
    return druh.toString().trimmed().compare(QLatin1String("A"), Qt::CaseInsensitive) != 0;
}

void TDM::setupHooks()
{
    // keys and defaults of new rows
    BasicView.onNewRecord = [this](Dataset &d) {
        // The key is proposed from the current maximum and checked again by guardKey when the row
        // is stored. The other fields start with the values of the last stored item.
        d.setFieldValue("PORADI", newKey("Select max(poradi) as maximum from Basic"));
        d.setFieldValue("DRUH", "R");
        d.setFieldValue("Firma", m_carry.firma);
        d.setFieldValue("Perioda1", m_carry.perioda1);
        d.setFieldValue("Perioda3", m_carry.perioda3);
        d.setFieldValue("Jak_trida", m_carry.jakTrida);
        d.setFieldValue("Typ", m_carry.typ);
        d.setFieldValue("Stredisko", m_carry.stredisko);
        d.setFieldValue("Uzivatel", m_carry.uzivatel);
        d.setFieldValue("Dodavatel", m_carry.dodavatel);
        d.setFieldValue("Vyrobce", m_carry.vyrobce);
    };
    guardKey(BasicView, "PORADI", "Select max(poradi) as maximum from Basic");
    BasicView.addCalcField("C_Druh", FieldType::String, 10, [](const RowView &r) {
        const QString k = kindName(r.value("DRUH").toString());
        return k.isEmpty() ? QVariant() : QVariant(k);
    });
    BasicView.addCalcField("prameny", FieldType::Integer, 0, [](const RowView &r) { return QVariant(legsOfType(r.value("TYP"))); });
    // Looks the name up in Typy as loaded by loadTypy, comparing as integers. With Typy closed,
    // TYP null or no matching row, the name is null.
    BasicView.addCalcField("Nazev_t", FieldType::String, 20, [this](const RowView &r) -> QVariant {
        if (!Typy.isOpen())
            return {};
        const QVariant typ = r.value("TYP");
        if (typ.isNull())
            return {};
        const Field *t = Typy.findField("TYP");
        const Field *n = Typy.findField("NAZEV");
        if (!t || !n)
            return {};
        for (int i = 0; i < Typy.recordCount(); ++i)
            if (Typy.rowValue(i, t->column()).toInt() == typ.toInt())
                return Typy.rowValue(i, n->column());
        return {};
    });
    // An empty description is filled from the type name, and Datum_akt records the day the row is
    // stored.
    BasicView.beforePost = [this](Dataset &d) {
        if (d.field("POPIS")->isNull())
            d.setFieldValue("POPIS", d.field("Nazev_t")->value());
        d.setFieldValue("Datum_akt", today());
    };
    BasicView.afterPost = [this](Dataset &d) {
        // Only non-null values replace the carried ones, so leaving a field empty in one row keeps
        // the earlier default for the next.
        auto take = [&d](const char *f, QVariant &slot) {
            const Field *fl = d.field(QString::fromLatin1(f));
            if (!fl->isNull())
                slot = fl->value();
        };
        take("Perioda1", m_carry.perioda1);
        take("Perioda3", m_carry.perioda3);
        take("Jak_trida", m_carry.jakTrida);
        take("Typ", m_carry.typ);
        take("Stredisko", m_carry.stredisko);
        take("Uzivatel", m_carry.uzivatel);
        take("Dodavatel", m_carry.dodavatel);
        take("Vyrobce", m_carry.vyrobce);
        m_savedPoradi = d.field("PORADI")->asString();
        m_savedDruh = d.field("DRUH")->asString();
        // With a single company (1 to 998) selected, the stored row is moved to that company when
        // its firma is null or different. The row is reread only when the update changed
        // something.
        if (m_selectedCompany >= 1 && m_selectedCompany <= 998
            && m_db->exec(QStringList{"Update Basic set firma=:firma", "where poradi=:poradi", "and druh=:druh",
                                      "and (firma is null or firma<>:firma)"}.join('\n'),
                          Params{{"firma", m_selectedCompany}, {"poradi", m_savedPoradi.toInt()}, {"druh", m_savedDruh}}) > 0)
            d.rereadCurrent(); // the list holds the row as stored
    };

    ZZBasicView.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("Poradi", newKey("Select max(poradi) as maximum from ZZ_Basic"));
        // An empty currentKind leaves Druh null rather than storing an empty code.
        d.setFieldValue("Druh", currentKind.isEmpty() ? QVariant() : QVariant(currentKind));
        d.setFieldValue("pocetkladkostroju", 1);
        d.setFieldValue("zobrazitkl", true);
        d.setFieldValue("Firma", m_carry.firma);
        d.setFieldValue("Int_Inspekce", 12);
    };
    guardKey(ZZBasicView, "Poradi", "Select max(poradi) as maximum from ZZ_Basic");
    ZZBasicView.beforePost = [this](Dataset &d) {
        d.setFieldValue("Datum_akt", today());
        // ZZ_Druhy is opened on first need so that locate can read the kind's Nazev.
        if (!ZZ_Druhy.isOpen())
            ZZ_Druhy.open();
        if (typZarIsKindName(d.field("Druh")->value()) && ZZ_Druhy.locate("Druh", d.field("Druh")->value()))
            d.setFieldValue("Typ_Zar", ZZ_Druhy.field("Nazev")->value());
    };

    LBasicView.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("Os_id", newKey("Select max(os_id) as maximum from L_Basic"));
        d.setFieldValue("Firma", m_carry.firma);
    };
    guardKey(LBasicView, "Os_id", "Select max(os_id) as maximum from L_Basic");
    LBasicView.beforePost = [this](Dataset &d) { d.setFieldValue("Datum_akt", today()); };

    OKBasicView.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("Poradi", newKey("Select max(poradi) as maximum from OK_Basic"));
        d.setFieldValue("Firma", m_carry.firma);
    };
    guardKey(OKBasicView, "Poradi", "Select max(poradi) as maximum from OK_Basic");
    OPBasicWiew.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("PORADI", newKey("Select max(poradi) as maximum from OP_Basic"));
        d.setFieldValue("Firma", m_carry.firma);
        d.setFieldValue("DRUH", "O");
    };
    guardKey(OPBasicWiew, "PORADI", "Select max(poradi) as maximum from OP_Basic");

    // the history grids show the date, type, who inspected and the result
    for (Dataset *h : {&PrubehRev, &Prubeh_rov, &PrubehrevEx})
        h->afterOpen = [](Dataset &ds) {
            // This is the same layout rule as the protocol list: the listed columns are shown in
            // order, and missing ones are skipped.
            static const QList<std::pair<const char *, const char *>> shown = {
                {"DATUM", "Datum"}, {"TYPREVIZE", "Typ revize"}, {"Firma", "Provedl - firma"},
                {"PROVEDL", "Provedl - jméno"}, {"VYSLEDEK", "Výsledek"}};
            for (int i = 0; i < ds.fieldCount(); ++i)
                ds.fieldAt(i)->setVisible(false);
            int pos = 0;
            for (const auto &[f, label] : shown)
                if (Field *fl = ds.findField(QString::fromLatin1(f))) {
                    fl->setVisible(true);
                    fl->setLabel(QString::fromUtf8(label));
                    fl->setPosition(pos++);
                }
            nameField(ds, "TYPREVIZE", accessoryInspectionNames());
        };
    // A new inspection belongs to BasicView's current item through PORADI and DRUH, the values the
    // history list filters by.
    PrubehRev.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("PORADI", BasicView.field("PORADI")->value());
        d.setFieldValue("DRUH", BasicView.field("DRUH")->value());
    };
    Prubeh_rov.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("Poradi", BasicView.field("PORADI")->value());
        d.setFieldValue("Druh", BasicView.field("DRUH")->value());
        // Both protocol numbers are proposed from their maxima and checked again on storing.
        // Because guardKey runs with onlyProposed, a number typed over the proposal is kept.
        d.setFieldValue("CProtNDT", newKey("Select max(CprotNDT) from  revize"));
        d.setFieldValue("CRevZpr", newKey("Select max(CRevZpr) from  revize"));
        d.setFieldValue("Vysledek", tz::inspectionResultWord(tz::InspectionResult::Passed));
        d.setFieldValue("TypRevize", "1");
        d.setFieldValue("Voda", "A");
        d.setFieldValue("Benzin", "N");
        d.setFieldValue("Provedl", revTech);
        d.setFieldValue("Firma", revFirma);
    };
    // protocol numbers too are taken again when another workstation used them
    guardKey(Prubeh_rov, "CProtNDT", "Select max(CprotNDT) from  revize", true);
    // This call wraps the previous allocateKey, so CProtNDT is checked before CRevZpr, each
    // against its own proposal.
    guardKey(Prubeh_rov, "CRevZpr", "Select max(CRevZpr) from  revize", true);
    PrubehRevOP.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("poradi", OPBasicWiew.field("PORADI")->value());
        d.setFieldValue("Druh", OPBasicWiew.field("DRUH")->value());
        d.setFieldValue("Typrevize", "1");
        d.setFieldValue("cprot", newKey("select max(cprot) as maxim from revize_op"));
    };
    guardKey(PrubehRevOP, "cprot", "select max(cprot) as maxim from revize_op", true);
    QJistS_sloz.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("PORADI", OPBasicWiew.field("PORADI")->value());
        d.setFieldValue("POR_JS", newKey("Select max(por_JS) as maximum from JS_Casti"));
    };
    guardKey(QJistS_sloz, "POR_JS", "Select max(por_JS) as maximum from JS_Casti");
    zz_revize.onNewRecord = [this](Dataset &d) { d.setFieldValue("iD", newKey("Select max(id) from zz_revize")); };
    guardKey(zz_revize, "iD", "Select max(id) from zz_revize");
    addInspectionWords(zz_revize);
    // the printed record: the numbers and words the paper shows
    addInspectionWords(t_zz_revize);
    t_zz_revize.addCalcField("Zpusobile_text", FieldType::String, 4, [](const RowView &r) -> QVariant {
        const QVariant v = r.value("Zpusobile");
        return v.isNull() ? QVariant() : QVariant(v.toBool() ? QStringLiteral("je") : QStringLiteral("není"));
    });
    t_zz_revize.addCalcField("Bezpprace_text", FieldType::String, 4, [](const RowView &r) -> QVariant {
        const QVariant v = r.value("Bezpprace");
        return v.isNull() ? QVariant() : QVariant(v.toBool() ? QStringLiteral("má") : QStringLiteral("nemá"));
    });
    for (const char *flag : {"Tisk1", "Tisk2", "Tisk3"})
        t_zz_revize.addCalcField(QString::fromLatin1(flag) + QStringLiteral("_ano"), FieldType::String, 3,
                                 [f = QString::fromLatin1(flag)](const RowView &r) -> QVariant {
                                     // Creates Tisk1_ano, Tisk2_ano and Tisk3_ano, each holding
                                     // ano when its flag is true and an empty string otherwise.
                                     return r.value(f).toBool() ? QStringLiteral("ano") : QString();
                                 });
    t_zz_p_revize.addCalcField("DlouhyPopis", FieldType::String, 400, [](const RowView &r) {
        return QVariant(r.value("Popis").toString() + QString(9, QLatin1Char(' ')) + r.value("Doplneni").toString()
                        + QString(4, QLatin1Char(' ')) + r.value("Cislo").toString());
    });
    // the row's answer as printed: what the inspection window shows
    t_zz_p_revize.addCalcField("Vysledek_text", FieldType::String, 10, [](const RowView &r) -> QVariant {
        // A TEXT_1 of 1 marks a text item, which gets no word.
        const QString w = checklistResultWord(r.value("Potvrzovat"), r.value("TEXT_1").toInt() == 1, r.value("Vysledek"));
        return w.isEmpty() ? QVariant() : QVariant(w);
    });
    // the entered value with the text before it ("průměr lana (mm): 16")
    t_zz_p_revize.addCalcField("Hodnota", FieldType::String, 130, [](const RowView &r) -> QVariant {
        if (r.value("CISLO_1").toInt() != 1)
            return {};
        const QString value = r.value("Cislo").toString().trimmed();
        if (value.isEmpty())
            return {};
        const QString before = r.value("Doplneni").toString().trimmed();
        return before.isEmpty() ? value : before + QLatin1Char(' ') + value;
    });
    // A defect takes the defect group of the current inspection (its Zavady) and the next PC in
    // that group. With no defects yet, the maximum is null, toInt gives 0 and PC is 1.
    zz_zavady.onNewRecord = [this](Dataset &d) {
        const QVariant id = zz_revize.field("Zavady")->value();
        d.setFieldValue("ID", id);
        d.setFieldValue("PC", m_db->scalar("Select max(pc) from zz_zavady where id=:id", Params{{"id", id}}).toInt() + 1);
    };
    // New attachments copy the owner from the same parameters that filter the list, so a new row
    // carries the owner the list shows.
    ZZPrilohy.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("ID", newKey("Select max(id) from prilohy"));
        d.setFieldValue("x", ZZPrilohy.param("_vlastnik"));
    };
    RPrilohy.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("ID", newKey("Select max(id) from prilohy"));
        d.setFieldValue("x", RPrilohy.param("_vlastnik"));
        d.setFieldValue("r", RPrilohy.param("_revize"));
    };
    Prilohy.onNewRecord = [this](Dataset &d) {
        d.setFieldValue("ID", newKey("Select max(id) from prilohy"));
        d.setFieldValue("y", Prilohy.param("_vlastnik"));
    };
    for (Dataset *p : {&ZZPrilohy, &RPrilohy, &Prilohy})
        guardKey(*p, "ID", "Select max(id) from prilohy");
    RTech.onNewRecord = [this](Dataset &d) { d.setFieldValue("PCREV", newKey("Select max(pcrev) from rtech")); };
    guardKey(RTech, "PCREV", "Select max(pcrev) from rtech");
    L_Skoleni.onNewRecord = [this](Dataset &d) { d.setFieldValue("skoleni_id", newKey("Select max(skoleni_id) from L_skoleni")); };
    guardKey(L_Skoleni, "skoleni_id", "Select max(skoleni_id) from L_skoleni");
    Firmy.onNewRecord = [this](Dataset &d) { d.setFieldValue("PCFir", newKey("Select max(pcfir) from firmy")); };
    guardKey(Firmy, "PCFir", "Select max(pcfir) from firmy");
}

// Only open datasets whose range changes are reopened; closed ones keep the new parameters for
// their next open. Calling this twice with 3, 3 reopens only the first time.
void TDM::setCompanyRange(int from, int to)
{
    for (Dataset *d : {&Basic, &BasicView, &L_Basic, &L_Basic1, &LBasicView, &ZZ_Basic, &ZZBasicView, &OP_Basic, &OK_basic}) {
        const bool reopen = d->isOpen() && (d->param("_firma") != from || d->param("_firma2") != to);
        d->setParam("_firma", from);
        d->setParam("_firma2", to);
        if (reopen) {
            d->close();
            d->open();
        }
    }
}

// The planning lists are not reopened, so the range applies at their next open.
void TDM::setPlanningRange(int from, int to)
{
    for (Dataset *d : {&PlanRev, &PlanZZ, &PlanL, &PlanOK, &PlanOP}) {
        d->setParam("_firma", from);
        d->setParam("_firma2", to);
    }
}

// 999 selects all companies: the registers use 1 to 999 and the plans 0 to 999. A positive number
// narrows both to that company and makes it the Firma of new rows. 0 or less only records the
// choice.
void TDM::setSelectedCompany(int pcfir)
{
    m_selectedCompany = pcfir;
    if (pcfir == 999) {
        m_carry.firma = 999;
        setCompanyRange(1, 999);
        setPlanningRange(0, 999);
    } else if (pcfir > 0) {
        m_carry.firma = pcfir;
        setCompanyRange(pcfir, pcfir);
        setPlanningRange(pcfir, pcfir);
    }
}

} // namespace tz::db
