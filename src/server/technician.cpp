/*
 * Turns the technician pages' JSON requests into reads and writes on two registers: equipment in
 * zz_basic/zz_revize (register "zz") and accessories in basic/revize (register "vp"). The read
 * side finds items by code, builds each register's card with its due checks and history, and
 * builds the equipment inspection form. The write side checks the submitted fields, then passes
 * them to tz::eq::enterInspection, tz::acc::recordAccessoryInspection or tz::eq::addPhoto. The
 * small parsers in the unnamed namespace throw tz::db::Error with a message for the user, and a
 * missing item throws NotFound. Callers pass in today's date, which drives due states and rejects
 * future dates.
 */
#include "technician.h"

#include "accessoryrules.h"
#include "attachments.h"
#include "dates.h"
#include "equipmentprint.h"
#include "inspectionentry.h"
#include "inspectionresult.h"
#include "inspections.h"
#include "intervals.h"
#include "itemcodes.h"
#include "massinspection.h"
#include "rows.h"
#include "templates.h"

#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

namespace tz::web::tech {

using tz::db::Database;
using tz::db::Dataset;
using tz::db::Error;
using tz::db::Params;
using tz::db::forEachRow;

namespace {

// An invalid or null date becomes JSON null rather than an empty string, so the page can tell "no
// date" apart from a date.
QJsonValue dateJson(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? QJsonValue(tz::formatDate(d)) : QJsonValue();
}

// Keeps an unknown value (null) apart from false. Otherwise the stored value goes through
// Database::fromEngine, because the engine's own bool form may differ.
QJsonValue boolJson(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue();
    return QJsonValue(Database::fromEngine(v, tz::db::FieldType::Boolean).toBool());
}

// "po" past due, "brzy" due within 30 days, "" otherwise (or no date).
QString dueState(const QDate &next, const QDate &today)
{
    if (!next.isValid())
        return {};
    if (next < today)
        return QStringLiteral("po");
    // Both ends are inclusive. With next equal to today the state is "brzy", with next 30 days
    // ahead it is still "brzy", and at 31 days it is "".
    if (next <= today.addDays(30))
        return QStringLiteral("brzy");
    return {};
}

QString companyName(Database &db, const QVariant &firma)
{
    return db.scalar(QStringLiteral("select Firma from firmy where PCFir=:f"), Params{{"f", firma}}).toString();
}

// Reads a field as text. Strings pass unchanged, missing or null gives "", and bool, array or
// object throws. Numbers go through QString::number in its default 'g' form with 6 digits, so 12
// becomes "12" but 1234567 becomes "1.23457e+06".
QString text(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isUndefined() || v.isNull())
        return {};
    throw Error(QStringLiteral("Údaj „%1“ má být text.").arg(QLatin1String(name)));
}

// Accepts only a non-negative whole number below 2147483647. A JSON 42 or the string " 42 " gives
// 42, while 3.5, -1 and "4.0" throw. A missing or null field gives 0 only when required is false;
// otherwise it falls through to the error.
int number(const QJsonObject &o, const char *name, bool required = true)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if ((v.isUndefined() || v.isNull()) && !required)
        return 0;
    if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())) && v.toDouble() >= 0 && v.toDouble() < 2147483647.0)
        return int(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok && n >= 0)
            return n;
    }
    throw Error(QStringLiteral("Údaj „%1“ má být celé číslo.").arg(QLatin1String(name)));
}

// Returns a null QVariant for a missing or null field, and a bool only for a real JSON boolean;
// the string "true" throws.
QVariant optionalBool(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull())
        return QVariant();
    if (v.isBool())
        return v.toBool();
    throw Error(QStringLiteral("Údaj „%1“ má být ano/ne.").arg(QLatin1String(name)));
}

// An empty or missing date means today. A later date is allowed one day of slack: tomorrow passes
// and the day after throws. The echoed text is cut to 40 characters.
QDate dateOf(const QJsonObject &o, const QDate &today)
{
    const QString t = text(o, "datum").trimmed();
    if (t.isEmpty())
        return today;
    const QDate d = pageDate(t);
    if (!d.isValid())
        throw Error(QStringLiteral("Datum „%1“ není platné; zadejte je jako den.měsíc.rok.").arg(t.left(40)));
    if (d > today.addDays(1))
        throw Error(QStringLiteral("Datum revize %1 je v budoucnosti.").arg(tz::formatDate(d)));
    return d;
}

} // namespace

// Tries ISO yyyy-MM-dd first, then tz::parseDate. Years outside 1..9999 are treated as no date, so
// callers only have to test isValid.
QDate pageDate(const QString &textIn)
{
    const QString t = textIn.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = tz::parseDate(t);
    return d.isValid() && d.year() >= 1 && d.year() <= 9999 ? d : QDate();
}

// A code with no evid part returns an empty list without touching the database. Each match is then
// given a name and location from its own register's table.
QJsonArray findItems(tz::db::TDM &dm, const QString &code)
{
    QJsonArray out;
    if (tz::parseItemCode(code).evid.isEmpty())
        return out;
    Database &db = *dm.db();
    for (const tz::CodeMatch &m : tz::findItemsByCode(dm, code)) {
        QJsonObject o{{"registr", tz::registerCode(m.reg)}, {"poradi", m.id}, {"evid", m.evid}, {"firma", m.company}};
        if (m.reg == tz::CodeRegister::Equipment) {
            forEachRow(db, QStringLiteral("select Typ_Zar, Umisteni1 from zz_basic where Poradi=:p"), Params{{"p", m.id}},
                       [&](Dataset &ds) {
                           o.insert("nazev", ds.value("Typ_Zar").toString());
                           o.insert("umisteni", ds.value("Umisteni1").toString());
                       });
        } else {
            forEachRow(db, QStringLiteral("select DRUH, POPIS, OZNACENI from basic where PORADI=:p"), Params{{"p", m.id}},
                       [&](Dataset &ds) {
                           const tz::acc::AccessoryKind *k = tz::acc::kindByLetter(ds.value("DRUH").toString());
                           // An accessory's name starts with its kind's name when the DRUH letter
                           // is known; otherwise it is just POPIS.
                           o.insert("nazev", (k ? k->name + QStringLiteral(" ") : QString()) + ds.value("POPIS").toString());
                           o.insert("umisteni", ds.value("OZNACENI").toString());
                       });
        }
        out.append(o);
    }
    return out;
}

// Fills the card only inside the row callback, so an empty card afterwards means there is no row
// for poradi. Druh and Firma are kept so that the kind name and company name can be looked up once
// the query is done.
QJsonObject equipmentCard(Database &db, int poradi, const QDate &today)
{
    QJsonObject card;
    QVariant druh, firma;
    forEachRow(db, QStringLiteral("select * from zz_basic where Poradi=:p"), Params{{"p", poradi}}, [&](Dataset &ds) {
        druh = ds.value("Druh");
        firma = ds.value("Firma");
        card.insert("registr", "zz");
        card.insert("poradi", poradi);
        for (const char *f : {"Evid_C", "Vyr_C", "Invent_C", "Typ_Zar", "Provozovatel", "Umisteni1", "Vyrobce", "Zakl_nosnost",
                              "Oznaceni", "Prov_Skup_Zar"})
            card.insert(QString::fromLatin1(f).toLower(), ds.value(f).toString());
        QJsonArray checks;
        for (const tz::eq::CheckInfo &c : tz::eq::checks()) {
            const QDate next = ds.value(c.nextField).toDate();
            checks.append(QJsonObject{{"druh", c.kind},
                                      {"nazev", c.label},
                                      {"posledni", dateJson(ds.value(c.lastField))},
                                      {"interval", ds.value(c.intervalField).isNull() ? QJsonValue() : QJsonValue(ds.value(c.intervalField).toInt())},
                                      {"pristi", dateJson(next)},
                                      {"stav", dueState(next, today)},
                                      {"zapis", c.records}});
        }
        card.insert("kontroly", checks);
    });
    if (card.isEmpty())
        throw NotFound(QStringLiteral("Zdvihací zařízení číslo %1 není v evidenci.").arg(poradi));
    card.insert("druh", druh.toString());
    card.insert("druh_nazev", db.scalar(QStringLiteral("select Nazev from zz_druhy where Druh=:d"), Params{{"d", druh}}).toString());
    card.insert("firma", companyName(db, firma));
    QJsonArray history;
    // Lists the newest first, with iD breaking ties within a day. The attachment and defect counts
    // come from subqueries, so an inspection with none shows 0.
    forEachRow(db,
               QStringLiteral("select r.iD, r.Datum, r.Typ, r.CisZapisu, r.CisZapisuNum, r.CisZapisu2, r.Zpusobile, r.Provedl, "
                              "r.Platnost, r.Body1, r.Body2, (select count(*) from prilohy p where p.r = r.iD) as prilohy, "
                              "(select count(*) from zz_zavady z where z.ID = r.Zavady) as zavady "
                              "from zz_revize r where r.Poradi=:p order by r.Datum desc, r.iD desc"),
               Params{{"p", poradi}}, [&](Dataset &ds) {
                   const QString typ = ds.value("Typ").toString();
                   const tz::eq::CheckInfo *c = tz::eq::checkByKind(typ);
                   history.append(QJsonObject{
                       {"id", ds.value("iD").toInt()},
                       {"datum", dateJson(ds.value("Datum"))},
                       {"druh", typ},
                       {"nazev", c ? c->label : typ},
                       {"protokol", ds.value("CisZapisu").toString() + ds.value("CisZapisuNum").toString()
                                        + ds.value("CisZapisu2").toString()},
                       {"zpusobile", boolJson(ds.value("Zpusobile"))},
                       {"provedl", ds.value("Provedl").toString()},
                       {"platnost", dateJson(ds.value("Platnost"))},
                       {"body1", ds.value("Body1").toString()},
                       {"body2", ds.value("Body2").toString()},
                       {"zavady", ds.value("zavady").toInt()},
                       {"prilohy", ds.value("prilohy").toInt()}});
               });
    card.insert("historie", history);
    return card;
}

// Follows the same pattern as equipmentCard: the card is filled in the row callback and stays
// empty when the item does not exist.
QJsonObject accessoryCard(Database &db, int poradi, const QDate &today)
{
    QJsonObject card;
    QString druh;
    QVariant firma;
    forEachRow(db, QStringLiteral("select * from basic where PORADI=:p"), Params{{"p", poradi}}, [&](Dataset &ds) {
        druh = ds.value("DRUH").toString();
        firma = ds.value("Firma");
        card.insert("registr", "vp");
        card.insert("poradi", poradi);
        for (const char *f : {"EVID_C", "VYR_C", "POPIS", "OZNACENI", "STREDISKO", "UZIVATEL", "VYROBCE", "umisteni1"})
            card.insert(QString::fromLatin1(f).toLower(), ds.value(f).toString());
        card.insert("nosnost", ds.value("NOSNOST_1").isNull() ? QJsonValue() : QJsonValue(ds.value("NOSNOST_1").toDouble()));
        const tz::acc::AccessoryKind *k = tz::acc::kindByLetter(druh);
        QJsonArray checks;
        struct S { const char *type, *name, *last, *next, *period; };
        for (const S &s : {S{"1", "Pravidelná (jednoletá) revize", "DAT_POSL_1", "DAT_PLAN_1", "PERIODA1"},
                           S{"3", "Důkladná (tříletá) revize", "DAT_POSL_3", "DAT_PLAN_3", "PERIODA3"}}) {
            // Leaves out the type "3" check only when the kind is known and offers no
            // period3Choices; an unknown kind keeps both checks.
            if (QLatin1String(s.type) == QLatin1String("3") && k && k->period3Choices.isEmpty())
                continue;
            const QDate next = ds.value(s.next).toDate();
            checks.append(QJsonObject{{"druh", s.type},
                                      {"nazev", QString::fromUtf8(s.name)},
                                      {"posledni", dateJson(ds.value(s.last))},
                                      {"interval", ds.value(s.period).isNull() ? QJsonValue() : QJsonValue(ds.value(s.period).toInt())},
                                      {"pristi", dateJson(next)},
                                      {"stav", dueState(next, today)},
                                      {"zapis", true}});
        }
        card.insert("kontroly", checks);
        // Falls back to the bare kind letter when kindByLetter knows no kind.
        card.insert("druh_nazev", k ? k->name : druh);
    });
    if (card.isEmpty())
        throw NotFound(QStringLiteral("Vázací prostředek číslo %1 není v evidenci.").arg(poradi));
    card.insert("druh", druh);
    card.insert("firma", companyName(db, firma));
    QJsonArray history;
    // Matches history on both PORADI and DRUH, so rows stored under another kind letter for the
    // same number are not shown.
    forEachRow(db,
               QStringLiteral("select DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, poznamka1 from revize "
                              "where PORADI=:p and DRUH=:d order by DATUM desc"),
               Params{{"p", poradi}, {"d", druh}}, [&](Dataset &ds) {
                   history.append(QJsonObject{{"datum", dateJson(ds.value("DATUM"))},
                                              {"druh", ds.value("TYPREVIZE").toString()},
                                              {"vysledek", tz::inspectionResultConclusion(ds.value("VYSLEDEK")).isEmpty()
                                                               ? ds.value("VYSLEDEK").toString()
                                                               : tz::inspectionResultConclusion(ds.value("VYSLEDEK"))},
                                              {"provedl", ds.value("PROVEDL").toString()},
                                              {"firma", ds.value("Firma").toString()},
                                              {"poznamka", ds.value("poznamka1").toString()}});
               });
    card.insert("historie", history);
    // Sends the list of allowed result words, which the page offers for a new accessory
    // inspection.
    card.insert("vysledky", QJsonArray::fromStringList(tz::inspectionResultWords()));
    return card;
}

// Refuses check kinds whose records flag is off before touching the item. The checklist rows come
// from the template set chosen for this kind and the item's Druh.
QJsonObject inspectionForm(Database &db, int poradi, const QString &kind)
{
    const tz::eq::CheckInfo *check = tz::eq::checkByKind(kind);
    if (!check || !check->records)
        throw Error(QStringLiteral("Záznam se zapisuje jen pro revizi (1), revizní zkoušku (2) a inspekci (3)."));
    const QVariant druh = db.scalar(QStringLiteral("select Druh from zz_basic where Poradi=:p"), Params{{"p", poradi}});
    if (!druh.isValid() || druh.isNull())
        throw NotFound(QStringLiteral("Zdvihací zařízení číslo %1 není v evidenci.").arg(poradi));
    const int sada = tz::eq::templateSet(db, check->kind, druh.toString());
    QJsonArray rows;
    for (const tz::eq::ChecklistRow &r : tz::eq::templatePreview(db, sada))
        rows.append(QJsonObject{{"polozka", r.polozka},
                                {"oznaceni", r.oznaceni},
                                {"popis", r.popis},
                                {"doplneni", r.doplneni},
                                {"anone", r.offersYesNo()},
                                {"hodnota", r.offersValue()},
                                {"text", r.offersText()}});
    QJsonArray catalogue;
    for (const tz::eq::CatalogueDefect &c : tz::eq::catalogue(db))
        catalogue.append(QJsonObject{{"pc", c.pc}, {"zavada", c.zavada}, {"skupina", c.skupina}});
    QString title = tz::eq::inspectionCaption(check->kind);
    // Every row with a non-empty Nadpis replaces the title, so the last one in ID order wins.
    // Without any such row, the caption from inspectionCaption stays.
    forEachRow(db, QStringLiteral("select Nadpis from zz_roz_revize where Typ_R=:r and Typ_Z=:z order by ID"),
               Params{{"r", check->kind}, {"z", druh}}, [&](Dataset &ds) {
                   if (!ds.value("Nadpis").toString().isEmpty())
                       title = ds.value("Nadpis").toString();
               });
    return QJsonObject{{"poradi", poradi},
                       {"druh", check->kind},
                       {"nazev", check->label},
                       {"nadpis", title},
                       {"polozky", rows},
                       {"katalog", catalogue},
                       {"technici", QJsonArray::fromStringList(tz::eq::technicianNames(db))},
                       {"odstranit", QJsonArray{QStringLiteral("Odstraněno během zkoušky"), QStringLiteral("Při GO"),
                                                QStringLiteral("Neprodleně")}}};
}

// Fields: klic (UUID), poradi, druh ("1" .. "3"), datum, provedl, poznamka,
// zpusobile (true/false/null), bezpprace, polozky [{polozka, vyhovuje, cislo,
// text}], zavady [{zavada, katalog, odstranit, nutne, overit}].
QJsonObject submitEquipmentInspection(Database &db, const QJsonObject &body, const QDate &today)
{
    tz::eq::InspectionEntry e;
    e.key = text(body, "klic").trimmed();
    e.poradi = number(body, "poradi");
    e.kind = text(body, "druh").trimmed();
    e.datum = dateOf(body, today);
    e.provedl = text(body, "provedl");
    e.poznamka = text(body, "poznamka");
    // A missing key counts as fit (true). An explicit null gives a null QVariant, meaning not
    // stated, and a bool is taken as given.
    e.zpusobile = body.contains(QLatin1String("zpusobile")) ? optionalBool(body, "zpusobile") : QVariant(true);
    e.bezpprace = optionalBool(body, "bezpprace");
    // Checks that the item exists after the header fields are parsed, so a bad field is reported
    // before an unknown number.
    if (db.scalar(QStringLiteral("select count(*) from zz_basic where Poradi=:p"), Params{{"p", e.poradi}}).toInt() == 0)
        throw NotFound(QStringLiteral("Zdvihací zařízení číslo %1 není v evidenci.").arg(e.poradi));
    const QJsonValue rows = body.value(QLatin1String("polozky"));
    if (!rows.isUndefined() && !rows.isNull() && !rows.isArray())
        throw Error(QStringLiteral("Údaj „polozky“ má být seznam."));
    // A missing or null list gives an empty array and so no answers. An element that is not an
    // object becomes an empty object and throws on its required polozka.
    for (const QJsonValue &v : rows.toArray()) {
        const QJsonObject o = v.toObject();
        tz::eq::ChecklistAnswer a;
        a.polozka = number(o, "polozka");
        // fulfilled is set only when vyhovuje was given, so an unanswered row stays unanswered
        // rather than false.
        if (const QVariant yes = optionalBool(o, "vyhovuje"); !yes.isNull())
            a.fulfilled = yes.toBool();
        if (o.contains(QLatin1String("cislo")) && !o.value(QLatin1String("cislo")).isNull())
            a.value = text(o, "cislo");
        if (o.contains(QLatin1String("text")) && !o.value(QLatin1String("text")).isNull())
            a.text = text(o, "text");
        e.answers << a;
    }
    const QJsonValue defects = body.value(QLatin1String("zavady"));
    if (!defects.isUndefined() && !defects.isNull() && !defects.isArray())
        throw Error(QStringLiteral("Údaj „zavady“ má být seznam."));
    for (const QJsonValue &v : defects.toArray()) {
        const QJsonObject o = v.toObject();
        tz::eq::DefectEntry d;
        d.zavada = text(o, "zavada");
        // A defect without a catalogue entry gets 0. nutne and overit default to false, because a
        // null QVariant converts to false.
        d.catalogue = number(o, "katalog", false);
        d.odstranit = text(o, "odstranit");
        d.nutne = optionalBool(o, "nutne").toBool();
        d.overit = optionalBool(o, "overit").toBool();
        e.defects << d;
    }
    // All writing and numbering happens in enterInspection; the reply only reports its result: the
    // new id, protocol number, defect numbers, fitness and the next dates.
    const tz::eq::EnteredInspection r = tz::eq::enterInspection(db, e, today);
    QJsonArray numbers;
    for (int pc : r.defectNumbers)
        numbers.append(pc);
    return QJsonObject{{"id", r.id},
                       {"protokol", r.protocolNumber},
                       {"znovu", r.earlier},
                       {"zavady", numbers},
                       {"zpusobile", boolJson(r.zpusobile)},
                       {"body1", r.body1.toString()},
                       {"body2", r.body2.toString()},
                       {"platnost", dateJson(r.platnost)},
                       {"pristi", dateJson(r.nextDate)}};
}

// Fields: klic, poradi, druh (kind letter), typ ("1"/"3"), datum, vysledek,
// poznamka, provedl, firma.
QJsonObject submitAccessoryInspection(Database &db, const QJsonObject &body, const QDate &today)
{
    tz::acc::AccessoryInspection in;
    in.key = text(body, "klic").trimmed();
    in.poradi = number(body, "poradi");
    in.druh = text(body, "druh").trimmed();
    in.datum = dateOf(body, today);
    in.type = text(body, "typ").trimmed();
    // A missing or empty type means the type "1" inspection.
    if (in.type.isEmpty())
        in.type = QStringLiteral("1");
    in.result = text(body, "vysledek").trimmed();
    const tz::InspectionResult res = tz::inspectionResult(in.result);
    // Rejects results that classify as None or Other, so only the three listed words are stored.
    if (res == tz::InspectionResult::None || res == tz::InspectionResult::Other)
        throw Error(QStringLiteral("Výsledek revize musí být Vyhovuje, Opraven nebo Nevyhovuje."));
    in.poznamka = text(body, "poznamka");
    in.provedl = text(body, "provedl");
    in.firma = text(body, "firma");
    const QVariant druh = db.scalar(QStringLiteral("select DRUH from basic where PORADI=:p"), Params{{"p", in.poradi}});
    // A kind letter sent by the page that differs from the stored one is treated as not found,
    // just like a missing item. After this check the stored letter replaces the sent one.
    if (!druh.isValid() || druh.isNull() || (!in.druh.isEmpty() && druh.toString() != in.druh))
        throw NotFound(QStringLiteral("Vázací prostředek číslo %1 není v evidenci.").arg(in.poradi));
    in.druh = druh.toString();
    const tz::acc::AccessoryInspectionOutcome o = tz::acc::recordAccessoryInspection(db, in, today);
    // Capitalises the first letter of the problem text before adding the suffix. An empty problem
    // leaves only the suffix.
    if (!o.stored()) {
        QString p = o.problem;
        if (!p.isEmpty())
            p[0] = p[0].toUpper();
        throw Error(p + QStringLiteral("; nic nebylo uloženo."));
    }
    QJsonObject out{{"poradi", in.poradi}, {"datum", tz::formatDate(in.datum)}, {"znovu", o.earlier}};
    // Reads the plan dates again after recording, so the page sees the next dates that the
    // recording just set.
    forEachRow(db, QStringLiteral("select DAT_PLAN_1, DAT_PLAN_3 from basic where PORADI=:p"), Params{{"p", in.poradi}},
               [&](Dataset &ds) {
                   out.insert("pristi1", dateJson(ds.value("DAT_PLAN_1")));
                   out.insert("pristi3", dateJson(ds.value("DAT_PLAN_3")));
               });
    return out;
}

QJsonObject addInspectionPhoto(Database &db, int inspection, int defect, const QString &fileName, const QByteArray &bytes,
                               const QDate &today)
{
    const QVariant poradi = db.scalar(QStringLiteral("select Poradi from zz_revize where iD=:id"), Params{{"id", inspection}});
    if (!poradi.isValid() || poradi.isNull())
        throw NotFound(QStringLiteral("Revize číslo %1 není uložena.").arg(inspection));
    // A positive defect number attaches the photo to that defect; 0 or less attaches it to the
    // inspection itself.
    const tz::eq::AttachmentOwner owner = defect > 0 ? tz::eq::AttachmentOwner::defectOf(poradi.toInt(), inspection, defect)
                                                     : tz::eq::AttachmentOwner::inspectionOf(poradi.toInt(), inspection);
    const QString popis = defect > 0 ? QStringLiteral("Fotografie závady %1").arg(defect) : QStringLiteral("Fotografie z revize");
    const int id = tz::eq::addPhoto(db, owner, fileName, bytes, popis, today);
    const tz::eq::Attachment a = tz::eq::attachment(db, id);
    // The size goes out as a double because JSON numbers are doubles.
    return QJsonObject{{"id", id}, {"jmeno", a.jmeno}, {"velikost", double(a.size)}, {"zavada", defect}};
}

QByteArray protocolPdf(tz::db::TDM &dm, const QString &programFolder, int inspection)
{
    if (dm.db()->scalar(QStringLiteral("select count(*) from zz_revize where iD=:id"), Params{{"id", inspection}}).toInt() == 0)
        throw NotFound(QStringLiteral("Revize číslo %1 není uložena.").arg(inspection));
    // QTemporaryDir removes its folder when it goes out of scope by default, so the PDF is read
    // into memory before returning.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral("Dočasnou složku pro protokol nelze vytvořit."));
    const QString path = dir.filePath(QStringLiteral("protokol.pdf"));
    tz::eq::ProtocolRun run(dm, programFolder);
    // Renders with the Simple layout, and the callback exports the finished report as PDF into the
    // temporary folder.
    const tz::rep::TSestError e = run.run(inspection, tz::eq::ProtocolLayout::Simple, [&](tz::rep::TSestava &rep) {
        return rep.exportTo(QStringLiteral("pdf"), path);
    });
    if (e != tz::rep::seOK)
        throw Error(QStringLiteral("Protokol nelze vytvořit.") + (run.problem().isEmpty() ? QString() : u' ' + run.problem()));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Protokol nelze přečíst: %1").arg(f.errorString()));
    return f.readAll();
}

} // namespace tz::web::tech
