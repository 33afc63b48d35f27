/*
 * Builds the JSON that a customer's account reads about its own company. listSql gives each
 * register one item query whose columns are renamed to shared K_ aliases. itemsOf runs that query,
 * merges the rows of one key into one object, and collects the valid next-check dates. It then
 * orders the items by evidence number and takes each item's overall state from its earliest date.
 * companyItems lists a whole register; companyItem narrows the same query to one key and adds the
 * inspection history from inspectionsOf. companyDueList takes its entries from dueChecks, and the
 * two scalar lookups give the owning company of a record.
 */
#include "customerdata.h"

#include "inspectionresult.h"
#include "rows.h"

#include <QCollator>
#include <QHash>

namespace tz::web {

using tz::db::Database;
using tz::db::Dataset;
using tz::db::DueState;
using tz::db::Params;
using tz::db::PlanRegister;

// Compares the code exactly against each register's planRegisterCode in kAllPlanRegisters order
// and returns the first match. An empty or unknown code falls through to nullopt.
std::optional<PlanRegister> registerOfCode(const QString &code)
{
    for (PlanRegister r : tz::db::kAllPlanRegisters)
        if (tz::db::planRegisterCode(r) == code)
            return r;
    return std::nullopt;
}

QJsonObject stateJson(DueState s)
{
    // Only Overdue and Soon get a class ("po", "brzy"); every other state gets an empty class next
    // to its dueStateText.
    return {{QStringLiteral("stav"), tz::db::dueStateText(s)},
            {QStringLiteral("trida"), s == DueState::Overdue ? QStringLiteral("po")
                                          : s == DueState::Soon ? QStringLiteral("brzy")
                                                                : QString()}};
}

namespace {

QString iso(const QDate &d)
{
    // An invalid or null date becomes an empty string, so the JSON never carries an invalid date
    // text.
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Each part is trimmed and blank parts are dropped, so {" A ", "", "B"} gives "A, B" and no usable
// part gives an empty text.
QString joined(const QStringList &parts, const QString &sep = QStringLiteral(", "))
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(sep);
}

// The item list of a register: key, kind, evidence number, texts, place,
// withdrawal, and the register's next-date columns (checkKinds).
QString listSql(PlanRegister r, const QString &whereTemplate)
{
    // The template holds %1 for the key column. With " and %1 = :k" and "b.PORADI" it appends "
    // and b.PORADI = :k". An empty template appends nothing, so the query covers the whole
    // company.
    const auto where = [&](const char *column) {
        return whereTemplate.isEmpty() ? QString() : whereTemplate.arg(QLatin1String(column));
    };
    // Every branch renames its columns to K_ITEM, K_KIND, K_EVID, K_OZN and K_POPIS; all branches
    // except Persons also give K_U1 and K_U2. Only Accessories and FallProtection give K_VYRAZ.
    // The columns left under their own names are read by itemsOf through checkKinds(r), so those
    // names must match the register's check kinds.
    switch (r) {
    case PlanRegister::Accessories:
        return QStringLiteral("select b.PORADI as K_ITEM, d.NAZEV as K_KIND, b.EVID_C as K_EVID, b.OZNACENI as K_OZN, b.POPIS as K_POPIS,"
                              " b.umisteni1 as K_U1, b.umisteni2 as K_U2, b.DAT_VYRAZ as K_VYRAZ, b.DAT_PLAN_1, b.DAT_PLAN_3"
                              " from basic b left join druhy d on d.druh=b.druh where b.Firma = :firma")
            + where("b.PORADI");
    case PlanRegister::Equipment:
        return QStringLiteral("select z.Poradi as K_ITEM, d.Nazev as K_KIND, z.Evid_C as K_EVID, z.Typ_Zar as K_OZN, z.Vyr_C as K_POPIS,"
                              " z.Umisteni1 as K_U1, z.Umisteni2 as K_U2,"
                              " z.NEXT_REVIZE, z.NEXT_REVZK, z.NEXT_INSPEKCE, z.NEXT_ELEKTROREV, z.NEXT_ZAMERENI"
                              " from zz_basic z left join zz_druhy d on z.druh=d.druh where z.Firma = :firma")
            + where("z.Poradi");
    case PlanRegister::Persons:
        // The left join with l_zarazeni yields one row per function of a person, so one Os_id can
        // come several times. The query has no location or withdrawal column, so a person is never
        // marked withdrawn.
        return QStringLiteral("select p.Os_id as K_ITEM, f.Nazev as K_KIND, p.Os_cislo as K_EVID, p.Prijmeni as K_OZN, p.Jmeno as K_POPIS,"
                              " z.Skoleni_Plan, z.Prohlidka_Plan"
                              " from l_basic p left join l_zarazeni z on p.os_id=z.os_id left join l_funkce f on f.Druh=z.Druh"
                              " where p.Firma = :firma")
            + where("p.Os_id");
    case PlanRegister::Constructions:
        return QStringLiteral("select o.Poradi as K_ITEM, o.Typ_Zar as K_KIND, o.Evid_C as K_EVID, o.Oznaceni as K_OZN, o.Vyr_C as K_POPIS,"
                              " o.Umisteni1 as K_U1, o.Umisteni2 as K_U2, o.NEXT_PREV, o.NEXT_PODROBNA"
                              " from ok_basic o where o.Firma = :firma")
            + where("o.Poradi");
    case PlanRegister::FallProtection:
        return QStringLiteral("select o.PORADI as K_ITEM, t.NAZEV as K_KIND, o.EVID_C_SET as K_EVID, o.OZNACENI as K_OZN, o.POPIS as K_POPIS,"
                              " o.umisteni1 as K_U1, o.umisteni2 as K_U2, o.DAT_VYRAZ as K_VYRAZ, o.DAT_PLAN_1"
                              " from op_basic o left join typy t on t.typ=o.typ and t.druh='O' where o.Firma = :firma")
            + where("o.PORADI");
    }
    // Reached only for a value outside the enumeration; the empty text then goes to forEachRow as
    // the query.
    return {};
}

// Optional aliases (K_VYRAZ, K_U1) are read through this helper: a column that the query lacks
// gives an empty text instead of a null field.
QString text(Dataset &ds, const char *name)
{
    const tz::db::Field *f = ds.findField(QString::fromLatin1(name));
    return f ? f->asString().trimmed() : QString();
}

// Items of a list query merged by key (persons come once per function).
QJsonArray itemsOf(Database &db, PlanRegister r, int firma, const QDate &today, const QString &where, const Params &extra)
{
    // The copy receives :firma, so every list and single-item query is limited to the given
    // company.
    Params p = extra;
    p.set(QStringLiteral("firma"), firma);
    // QHash keeps no order, so `order` records the keys in first-seen order for the sort below.
    // `dates` collects each key's valid next dates for the earliest one.
    QList<int> order;
    QHash<int, QJsonObject> items;
    QHash<int, QVector<QDate>> dates;
    tz::db::forEachRow(db, listSql(r, where), p, [&](Dataset &ds) {
        const int key = ds.field(QStringLiteral("K_ITEM"))->asInteger();
        QJsonObject o = items.value(key);
        // Only the first row of a key builds the base object. Later rows of the same key only add
        // a function name (Persons) and further checks.
        if (o.isEmpty()) {
            order << key;
            o.insert(QStringLiteral("registr"), tz::db::planRegisterCode(r));
            o.insert(QStringLiteral("klic"), key);
            o.insert(QStringLiteral("evid"), text(ds, "K_EVID"));
            if (r == PlanRegister::Persons) {
                o.insert(QStringLiteral("popis"), joined({text(ds, "K_OZN"), text(ds, "K_POPIS")}, QStringLiteral(" ")));
                o.insert(QStringLiteral("druh"), text(ds, "K_KIND"));
            } else {
                o.insert(QStringLiteral("druh"), text(ds, "K_KIND"));
                o.insert(QStringLiteral("popis"), joined({text(ds, "K_OZN"), text(ds, "K_POPIS")}));
                o.insert(QStringLiteral("umisteni"), joined({text(ds, "K_U1"), text(ds, "K_U2")}));
            }
            const tz::db::Field *vyraz = ds.findField(QStringLiteral("K_VYRAZ"));
            // An item counts as withdrawn only when it has a valid withdrawal date strictly before
            // today; a withdrawal dated today or later leaves it active.
            const bool withdrawn = vyraz && vyraz->asDate().isValid() && vyraz->asDate() < today;
            o.insert(QStringLiteral("vyrazeno"), withdrawn);
            o.insert(QStringLiteral("terminy"), QJsonArray());
        } else if (r == PlanRegister::Persons && !text(ds, "K_KIND").isEmpty()) {
            o.insert(QStringLiteral("druh"), joined({o.value(QStringLiteral("druh")).toString(), text(ds, "K_KIND")}));
        }
        // The checks of earlier rows are taken over and extended. A check column whose date is
        // invalid or null adds no entry.
        QJsonArray checks = o.value(QStringLiteral("terminy")).toArray();
        for (const tz::db::CheckKind &c : tz::db::checkKinds(r)) {
            const QDate d = ds.field(c.column)->asDate();
            if (!d.isValid())
                continue;
            QString title = c.title;
            // A person's check title gets the function name, so equal check kinds of two functions
            // stay apart.
            if (r == PlanRegister::Persons && !text(ds, "K_KIND").isEmpty())
                title += QStringLiteral(" – ") + text(ds, "K_KIND");
            // A withdrawn item's checks all get the None state (empty stav and trida), whatever
            // their dates.
            QJsonObject check = stateJson(o.value(QStringLiteral("vyrazeno")).toBool() ? DueState::None : tz::db::dueState(d, today));
            check.insert(QStringLiteral("kontrola"), title);
            check.insert(QStringLiteral("datum"), iso(d));
            checks.append(check);
            dates[key] << d;
        }
        o.insert(QStringLiteral("terminy"), checks);
        items.insert(key, o);
    });
    QJsonArray out;
    // Created once per thread. Czech rules with numeric mode sort "E2" before "E10" instead of by
    // character.
    static thread_local const QCollator coll = [] {
        QCollator c{QLocale(QLocale::Czech)};
        c.setNumericMode(true);
        return c;
    }();
    // stable_sort keeps query order among equal evidence numbers. Every key in `order` exists in
    // `items`, so operator[] adds nothing.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return coll.compare(items[a].value(QStringLiteral("evid")).toString(), items[b].value(QStringLiteral("evid")).toString()) < 0;
    });
    for (int key : order) {
        QJsonObject o = items[key];
        // `first` becomes the earliest of the item's valid dates. An item without any stays
        // invalid, and nejblizsi becomes "".
        QDate first;
        for (const QDate &d : dates.value(key))
            if (!first.isValid() || d < first)
                first = d;
        // The overall state comes from the earliest date, or None when withdrawn. Its stav and
        // trida keys are copied into the item.
        const DueState s = o.value(QStringLiteral("vyrazeno")).toBool() ? DueState::None : tz::db::dueState(first, today);
        const QJsonObject st = stateJson(s);
        for (auto it = st.begin(); it != st.end(); ++it)
            o.insert(it.key(), it.value());
        o.insert(QStringLiteral("nejblizsi"), iso(first));
        out.append(o);
    }
    return out;
}

} // namespace

QJsonArray companyItems(Database &db, PlanRegister reg, int firma, const QDate &today)
{
    // No filter template and no extra parameters: every item of the register for the company.
    return itemsOf(db, reg, firma, today, QString(), {});
}

QJsonArray companyDueList(Database &db, int firma, const QDate &today)
{
    QJsonArray out;
    // Firma values outside 1..998, including 0 and negatives, give an empty list.
    if (firma <= 0 || firma >= 999)
        return out;   // one company only, never all of them
    // An empty start date and an end of today plus kSoonDays: both overdue checks and checks due
    // soon are returned, across all registers.
    for (const tz::db::DueItem &c : tz::db::dueChecks(db, tz::db::kAllPlanRegisters, firma, QDate(), today.addDays(tz::db::kSoonDays), today)) {
        QJsonObject o = stateJson(tz::db::dueState(c.date, today));
        o.insert(QStringLiteral("registr"), tz::db::planRegisterCode(c.reg));
        o.insert(QStringLiteral("registrNazev"), tz::db::planRegisterName(c.reg));
        // Only the text before the first '-' of the due item's key is used as the item key; "12-3"
        // gives 12, and a key without '-' is converted whole.
        o.insert(QStringLiteral("klic"), c.key.section(QLatin1Char('-'), 0, 0).toInt());
        o.insert(QStringLiteral("kontrola"), c.checkTitle);
        o.insert(QStringLiteral("datum"), iso(c.date));
        o.insert(QStringLiteral("druh"), c.kind);
        o.insert(QStringLiteral("evid"), c.evid);
        o.insert(QStringLiteral("popis"), c.note);
        o.insert(QStringLiteral("umisteni"), c.location);
        out.append(o);
    }
    return out;
}

namespace {

QJsonArray inspectionsOf(Database &db, PlanRegister r, int key)
{
    // `add` binds :k to the item key and lets `fill` turn each row into one object. The queries
    // sort newest first. Persons and Constructions have no inspection query and return an empty
    // array.
    QJsonArray out;
    auto add = [&](const QString &sql, auto fill) {
        tz::db::forEachRow(db, sql, Params{{"k", key}}, [&](Dataset &ds) {
            QJsonObject o;
            fill(ds, o);
            out.append(o);
        });
    };
    switch (r) {
    case PlanRegister::Accessories:
        add(QStringLiteral("select r.DATUM, r.TYPREVIZE, r.VYSLEDEK, r.PROVEDL from revize r, basic b"
                           " where r.PORADI = b.PORADI and r.DRUH = b.DRUH and b.PORADI = :k order by r.DATUM desc"),
            [](Dataset &ds, QJsonObject &o) {
                o.insert(QStringLiteral("datum"), iso(ds.field(QStringLiteral("DATUM"))->asDate()));
                // TYPREVIZE "3" is shown as the thorough inspection; every other value as a plain
                // inspection.
                o.insert(QStringLiteral("druh"), text(ds, "TYPREVIZE") == QLatin1String("3") ? QStringLiteral("Důkladná prohlídka")
                                                                                              : QStringLiteral("Prohlídka"));
                o.insert(QStringLiteral("vysledek"), text(ds, "VYSLEDEK"));
                o.insert(QStringLiteral("provedl"), text(ds, "PROVEDL"));
            });
        break;
    case PlanRegister::Equipment:
        add(QStringLiteral("select iD, Datum, Typ, Zpusobile, Provedl, CisZapisu from zz_revize where Poradi = :k order by Datum desc, iD desc"),
            [](Dataset &ds, QJsonObject &o) {
                // Typ 1 to 5 selects one of these names (2 gives "Revizní zkouška"); any other
                // value is shown as its raw text.
                static const QStringList kinds = {QStringLiteral("Revize"), QStringLiteral("Revizní zkouška"), QStringLiteral("Inspekce"),
                                                  QStringLiteral("Elektrorevize"), QStringLiteral("Zaměření")};
                const int typ = text(ds, "Typ").toInt();
                o.insert(QStringLiteral("id"), ds.field(QStringLiteral("iD"))->asInteger());
                o.insert(QStringLiteral("datum"), iso(ds.field(QStringLiteral("Datum"))->asDate()));
                o.insert(QStringLiteral("druh"), typ >= 1 && typ <= 5 ? kinds[typ - 1] : text(ds, "Typ"));
                // A null Zpusobile leaves the result empty instead of reading it as false.
                o.insert(QStringLiteral("vysledek"), ds.field(QStringLiteral("Zpusobile"))->isNull() ? QString()
                                                     : ds.field(QStringLiteral("Zpusobile"))->asBoolean() ? QStringLiteral("Způsobilé")
                                                                                                          : QStringLiteral("Nezpůsobilé"));
                o.insert(QStringLiteral("provedl"), text(ds, "Provedl"));
                o.insert(QStringLiteral("cislo"), text(ds, "CisZapisu"));
                // Only equipment inspections carry the flag and an id. The protocol PDF route
                // takes that id.
                o.insert(QStringLiteral("protokol"), true);
            });
        break;
    case PlanRegister::FallProtection:
        add(QStringLiteral("select DATUM, VYSLEDEK, PROVEDL from revize_op where poradi = :k order by DATUM desc"),
            [](Dataset &ds, QJsonObject &o) {
                o.insert(QStringLiteral("datum"), iso(ds.field(QStringLiteral("DATUM"))->asDate()));
                o.insert(QStringLiteral("druh"), QStringLiteral("Prohlídka"));
                o.insert(QStringLiteral("vysledek"), text(ds, "VYSLEDEK"));
                o.insert(QStringLiteral("provedl"), text(ds, "PROVEDL"));
            });
        break;
    default:
        break;
    }
    return out;
}

} // namespace

std::optional<QJsonObject> companyItem(Database &db, PlanRegister reg, int key, int firma, const QDate &today)
{
    // The filter on the key is added to the company condition, so a key of another company yields
    // no row and so nullopt, like a missing item.
    const QJsonArray found = itemsOf(db, reg, firma, today, QStringLiteral(" and %1 = :k"), Params{{"k", key}});
    if (found.isEmpty())
        return std::nullopt;
    QJsonObject o = found.first().toObject();
    o.insert(QStringLiteral("registrNazev"), tz::db::planRegisterName(reg));
    o.insert(QStringLiteral("revize"), inspectionsOf(db, reg, key));
    // Only lifting accessories have an evidence card to download.
    o.insert(QStringLiteral("karta"), reg == PlanRegister::Accessories);
    return o;
}

int companyOfEquipmentInspection(Database &db, int inspectionId)
{
    // The company is reached through the inspection's equipment row. Routes compare it with the
    // account's company before composing a protocol.
    return db.scalar(QStringLiteral("select z.Firma from zz_revize r, zz_basic z where r.Poradi = z.Poradi and r.iD = :id"),
                     Params{{"id", inspectionId}})
        .toInt();
}

int companyOfAccessory(Database &db, int poradi)
{
    // Routes compare this with the account's company before composing an evidence card.
    return db.scalar(QStringLiteral("select Firma from basic where PORADI = :p"), Params{{"p", poradi}}).toInt();
}

} // namespace tz::web
