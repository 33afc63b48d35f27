/*
 * Reads and changes the checklist catalogue, the templates, their members and the assignment rows
 * through the Database helpers. Each change first checks text widths and standard numbers.
 * Numbered inserts then run under an AllocationLock committed after the insert, and
 * multi-statement changes run in a Transaction. members joins member rows to their catalogue items
 * and sorts them in code; memberOf and templatePreview build on it. Every refusal throws Error
 * with a Czech text.
 */
#include "templates.h"
#include "rows.h"
#include "datamodule.h"
#include "dataset.h"

#include <algorithm>

namespace tz::eq {

using tz::db::Database;
using tz::db::Dataset;
using tz::db::Error;
using tz::db::FieldType;
using tz::db::Params;
using tz::db::forEachRow;
using tz::db::textOrNull;

namespace {

// A null value counts as false; anything else is converted by the engine's Boolean rule.
bool flag(const QVariant &v)
{
    return !v.isNull() && Database::fromEngine(v, FieldType::Boolean).toBool();
}

// CISLO and TEXT are true only when exactly 1, so null or 2 read as false. members reuses this
// reader, which is why its query aliases the catalogue columns under these same names.
CatalogueItem itemFrom(const Dataset &ds)
{
    CatalogueItem c;
    c.polozka = ds.value("Polozka").toInt();
    c.popis = ds.value("Popis").toString();
    c.potvrzovat = flag(ds.value("Potvrzovat"));
    c.doplneni = ds.value("Doplneni").toString();
    c.cislo = ds.value("CISLO").toInt() == 1;
    c.text = ds.value("TEXT").toInt() == 1;
    return c;
}

// Shared by catalogueItems and catalogueItem so that itemFrom finds every column it reads.
const QString kItemColumns = QStringLiteral("Polozka, Popis, Potvrzovat, Doplneni, CISLO, TEXT");

// A condition of only spaces is refused. Lengths are counted in QString characters against the
// column widths from templates.h. An empty Doplneni passes.
void checkItemTexts(const CatalogueItem &item)
{
    if (item.popis.trimmed().isEmpty())
        throw Error(QStringLiteral("Zadejte popis položky (podmínku, která se při revizi ověřuje)."));
    if (item.popis.size() > CatalogueTextWidth)
        throw Error(QStringLiteral("Popis položky může mít nejvýše %1 znaků (zadáno %2).").arg(CatalogueTextWidth).arg(item.popis.size()));
    if (item.doplneni.size() > CatalogueValueTextWidth)
        throw Error(QStringLiteral("Doplňkový text může mít nejvýše %1 znaků (zadáno %2).")
                        .arg(CatalogueValueTextWidth).arg(item.doplneni.size()));
}

// Flags go out as 1/0 to match the "== 1" reading in itemFrom. An empty Doplneni is passed through
// textOrNull. polozka is the key in both the insert and the update.
Params itemParams(const CatalogueItem &item)
{
    return Params{{"popis", item.popis},           {"potvrzovat", item.potvrzovat}, {"doplneni", textOrNull(item.doplneni)},
                  {"cislo", item.cislo ? 1 : 0},   {"text", item.text ? 1 : 0},      {"polozka", item.polozka}};
}

QString templateName(Database &db, int id)
{
    return db.scalar(QStringLiteral("select Nazev from zz_h_sada_revize where ID=:id"), Params{{"id", id}}).toString();
}

bool templateExists(Database &db, int id)
{
    return db.scalar(QStringLiteral("select count(*) from zz_h_sada_revize where ID=:id"), Params{{"id", id}}).toInt() > 0;
}

// Only the number decides; the name is looked up just for the message, and `what` is the Czech
// verb placed into it.
void refuseStandardTemplate(Database &db, int id, const char *what)
{
    if (isStandardTemplate(id))
        throw Error(QStringLiteral("Protokol „%1“ je standardní; standardní protokoly nelze %2.")
                        .arg(templateName(db, id).trimmed(), QString::fromUtf8(what)));
}

} // namespace

QVector<CatalogueItem> catalogueItems(Database &db)
{
    QVector<CatalogueItem> out;
    forEachRow(db, QStringLiteral("select %1 from zz_cis_revize order by Polozka").arg(kItemColumns), {},
            [&](Dataset &ds) { out.push_back(itemFrom(ds)); });
    return out;
}

// Empty when no row has the number; should several rows match, the last one read is kept.
std::optional<CatalogueItem> catalogueItem(Database &db, int polozka)
{
    std::optional<CatalogueItem> out;
    forEachRow(db, QStringLiteral("select %1 from zz_cis_revize where Polozka=:p").arg(kItemColumns), Params{{"p", polozka}},
            [&](Dataset &ds) { out = itemFrom(ds); });
    return out;
}

// The text check runs before the lock is taken, so a refused item never allocates. The maximum is
// read and the row inserted under the lock, which is committed only after the insert; a failing
// insert skips the commit.
int addCatalogueItem(Database &db, const CatalogueItem &itemIn)
{
    checkItemTexts(itemIn);
    CatalogueItem item = itemIn;
    AllocationLock lock(db, {QStringLiteral("zz_cis_revize")});
    const QVariant max = db.scalar(QStringLiteral("select max(Polozka) from zz_cis_revize"));
    // Examples: an empty table gives max(8, 1) = 8, a maximum of 3 gives max(8, 4) = 8, and a
    // maximum of 12 gives 13.
    item.polozka = std::max(FirstOwnCatalogueItem, max.isNull() || !max.isValid() ? 1 : max.toInt() + 1);
    db.exec(QStringLiteral("insert into zz_cis_revize (Polozka, Popis, Potvrzovat, Doplneni, CISLO, TEXT) "
                           "values (:polozka, :popis, :potvrzovat, :doplneni, :cislo, :text)"),
            itemParams(item));
    lock.commit();
    return item.polozka;
}

// The standard check comes before the text check. False means no row matched the number.
bool updateCatalogueItem(Database &db, const CatalogueItem &item)
{
    if (isStandardItem(item.polozka))
        throw Error(QStringLiteral("Standartní položky nelze editovat"));
    checkItemTexts(item);
    return db.exec(QStringLiteral("update zz_cis_revize set Popis=:popis, Potvrzovat=:potvrzovat, Doplneni=:doplneni, "
                                  "CISLO=:cislo, TEXT=:text where Polozka=:polozka"),
                   itemParams(item)) > 0;
}

// Member rows in zz_sada_revize are not touched, so they stay and later show up in members with an
// empty item.
bool deleteCatalogueItem(Database &db, int polozka)
{
    if (isStandardItem(polozka))
        throw Error(QStringLiteral("Standartní položky nelze mazat"));
    return db.exec(QStringLiteral("delete from zz_cis_revize where Polozka=:p"), Params{{"p", polozka}}) > 0;
}

QVector<ChecklistTemplate> templates(Database &db)
{
    QVector<ChecklistTemplate> out;
    forEachRow(db, QStringLiteral("select ID, Nazev from zz_h_sada_revize order by ID"), {}, [&](Dataset &ds) {
        out.push_back(ChecklistTemplate{ds.value("ID").toInt(), ds.value("Nazev").toString()});
    });
    return out;
}

// The name is trimmed before both the empty check and the width check.
std::optional<int> createTemplate(Database &db, const QString &nameIn)
{
    const QString name = nameIn.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (name.size() > TemplateNameWidth)
        throw Error(QStringLiteral("Název protokolu může mít nejvýše %1 znaků (zadáno %2).").arg(TemplateNameWidth).arg(name.size()));
    AllocationLock lock(db, {QStringLiteral("zz_h_sada_revize")});
    const QVariant max = db.scalar(QStringLiteral("select max(ID) from zz_h_sada_revize"));
    // a new template never takes the number of a standard one
    const int id = std::max(LastStandardTemplate + 1, max.isNull() || !max.isValid() ? 1 : max.toInt() + 1);
    db.exec(QStringLiteral("insert into zz_h_sada_revize (ID, Nazev) values (:id, :nazev)"), Params{{"id", id}, {"nazev", name}});
    lock.commit();
    return id;
}

// The standard refusal happens before the transaction. Existence is checked inside it, and members
// are deleted before the template row. An early false return leaves the transaction uncommitted.
bool deleteTemplate(Database &db, int id)
{
    refuseStandardTemplate(db, id, "odstranit");
    tz::db::Transaction tx(db, true);
    if (!templateExists(db, id))
        return false;
    db.exec(QStringLiteral("delete from zz_sada_revize where ID=:id"), Params{{"id", id}});
    db.exec(QStringLiteral("delete from zz_h_sada_revize where ID=:id"), Params{{"id", id}});
    tx.commit();
    return true;
}

// Case-sensitive comparison by character code, so "Z" sorts before "a" and "" before everything.
bool labelLess(const QString &a, const QString &b)
{
    // as text, character by character: "1" < "10" < "2"
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// The left join keeps members whose item left the catalogue. For them the aliased catalogue
// Polozka is null and item stays empty, while spolozka still holds the member's own number.
QVector<TemplateMember> members(Database &db, int id)
{
    QVector<TemplateMember> out;
    forEachRow(db,
            QStringLiteral("select s.ID as sid, s.Oznaceni as oznaceni, s.Polozka as spolozka, c.Polozka as Polozka, "
                           "c.Popis as Popis, c.Potvrzovat as Potvrzovat, c.Doplneni as Doplneni, c.CISLO as CISLO, c.TEXT as TEXT "
                           "from zz_sada_revize s left join zz_cis_revize c on c.Polozka = s.Polozka where s.ID=:id"),
            Params{{"id", id}}, [&](Dataset &ds) {
                TemplateMember m;
                m.id = ds.value("sid").toInt();
                m.oznaceni = ds.value("oznaceni").toString();
                m.polozka = ds.value("spolozka").toInt();
                if (!ds.value("Polozka").isNull())
                    m.item = itemFrom(ds);
                out.push_back(m);
            });
    // the engines order text by their own collations; labels are compared as plain text here
    std::stable_sort(out.begin(), out.end(), [](const TemplateMember &a, const TemplateMember &b) {
        if (a.oznaceni != b.oznaceni)
            return labelLess(a.oznaceni, b.oznaceni);
        return a.polozka < b.polozka;
    });
    return out;
}

// Loads and sorts all members of the template, then searches them in order; the first match is
// returned.
std::optional<TemplateMember> memberOf(Database &db, int id, int polozka)
{
    for (const TemplateMember &m : members(db, id))
        if (m.polozka == polozka)
            return m;
    return std::nullopt;
}

// An invalid result from the scalar query is taken as "not held". A held item is named by its
// trimmed description, or by its number when it is gone from the catalogue. The label part is
// omitted when the stored label is blank.
QString duplicateMember(Database &db, int id, int polozka)
{
    const QVariant held = db.scalar(QStringLiteral("select Oznaceni from zz_sada_revize where ID=:id and Polozka=:p"),
                                    Params{{"id", id}, {"p", polozka}});
    if (!held.isValid())
        return {};
    const QString label = held.toString().trimmed();
    const std::optional<CatalogueItem> item = catalogueItem(db, polozka);
    return QStringLiteral("Položka „%1“ už v protokolu je%2. Každá položka číselníku může být v protokolu jen jednou.")
        .arg(item ? item->popis.trimmed() : QString::number(polozka),
             label.isEmpty() ? QString() : QStringLiteral(" (pořadí %1)").arg(label));
}

// The standard template refusal and the label width check need no reading of rows. The template,
// the item and the duplicate are then checked inside the transaction, and any throw there leaves
// it uncommitted.
void addMember(Database &db, int id, int polozka, const QString &oznaceni)
{
    refuseStandardTemplate(db, id, "upravovat");
    if (oznaceni.size() > MemberLabelWidth)
        throw Error(QStringLiteral("Pořadí (označení) položky může mít nejvýše %1 znaků (zadáno %2).")
                        .arg(MemberLabelWidth).arg(oznaceni.size()));
    tz::db::Transaction tx(db, true);
    if (!templateExists(db, id))
        throw Error(QStringLiteral("Protokol číslo %1 neexistuje.").arg(id));
    const std::optional<CatalogueItem> item = catalogueItem(db, polozka);
    if (!item)
        throw Error(QStringLiteral("Položka číslo %1 není v číselníku položek.").arg(polozka));
    if (const QString refusal = duplicateMember(db, id, polozka); !refusal.isEmpty())
        throw Error(refusal);
    db.exec(QStringLiteral("insert into zz_sada_revize (ID, Oznaceni, Polozka) values (:id, :oznaceni, :p)"),
            // an empty label is stored as empty text, so that it sorts first on every engine
            Params{{"id", id}, {"oznaceni", oznaceni.isNull() ? QStringLiteral("") : oznaceni}, {"p", polozka}});
    tx.commit();
}

// A single delete with no transaction; false when the template held no such item.
bool removeMember(Database &db, int id, int polozka)
{
    refuseStandardTemplate(db, id, "upravovat");
    return db.exec(QStringLiteral("delete from zz_sada_revize where ID=:id and Polozka=:p"), Params{{"id", id}, {"p", polozka}}) > 0;
}

// Built from members, so it keeps their label order. Answer fields keep the ChecklistRow defaults.
QVector<ChecklistRow> templatePreview(Database &db, int id)
{
    QVector<ChecklistRow> out;
    for (const TemplateMember &m : members(db, id)) {
        // members of items gone from the catalogue are not offered
        if (!m.item)
            continue;
        ChecklistRow r;
        r.polozka = m.polozka;
        r.oznaceni = m.oznaceni;
        r.popis = m.item->popis;
        r.doplneni = m.item->doplneni;
        r.potvrzovat = m.item->potvrzovat;
        r.valueItem = m.item->cislo;
        r.textItem = m.item->text;
        out.push_back(r);
    }
    return out;
}

// Rows come ordered by Typ_R as stored, then by ID. Both kind codes are trimmed before the layout
// names are looked up.
QVector<TemplateAssignment> assignments(Database &db)
{
    QVector<TemplateAssignment> out;
    forEachRow(db,
            QStringLiteral("select r.ID as ID, r.Typ_R as Typ_R, r.Typ_Z as Typ_Z, r.Nadpis as Nadpis, r.Sada as Sada, "
                           "h.Nazev as Nazev from zz_roz_revize r left join zz_h_sada_revize h on h.ID = r.Sada "
                           "order by r.Typ_R, r.ID"),
            {}, [&](Dataset &ds) {
                TemplateAssignment a;
                a.id = ds.value("ID").toInt();
                a.typR = ds.value("Typ_R").toString().trimmed();
                a.typZ = ds.value("Typ_Z").toString().trimmed();
                a.nadpis = ds.value("Nadpis").toString();
                const QVariant s = ds.value("Sada");
                // A missing template number stays a null QVariant, so callers can tell "none"
                // apart from 0.
                a.sada = s.isNull() || !s.isValid() ? QVariant() : QVariant(s.toInt());
                a.inspectionName = tz::db::TDM::layoutInspectionName(a.typR);
                a.equipmentName = tz::db::TDM::layoutEquipmentName(a.typZ);
                // Empty when the join finds no template with that number.
                a.templateName = ds.value("Nazev").toString();
                out.push_back(a);
            });
    return out;
}

// The width check needs no reading. The template's existence is checked in the same transaction as
// the update. An empty title is stored through textOrNull.
bool updateAssignment(Database &db, int id, const QString &nadpis, int sada)
{
    if (nadpis.size() > AssignmentTitleWidth)
        throw Error(QStringLiteral("Název revizního protokolu může mít nejvýše %1 znaků (zadáno %2).")
                        .arg(AssignmentTitleWidth).arg(nadpis.size()));
    tz::db::Transaction tx(db, true);
    if (!templateExists(db, sada))
        throw Error(QStringLiteral("Protokol číslo %1 neexistuje; vyberte jiný.").arg(sada));
    const bool done = db.exec(QStringLiteral("update zz_roz_revize set Nadpis=:nadpis, Sada=:sada where ID=:id"),
                              Params{{"nadpis", textOrNull(nadpis)}, {"sada", sada}, {"id", id}}) > 0;
    tx.commit();
    return done;
}

} // namespace tz::eq
