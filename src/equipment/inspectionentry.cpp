/*
 * Records a whole inspection in one write transaction. Kind, date, key format and text widths are
 * checked before the transaction opens. Inside it, a key already submitted returns the stored
 * inspection instead of a new one. Otherwise defect texts are resolved from the catalogue,
 * recordOnItem creates the inspection, and the checklist answers, defects and derived conclusion
 * are written to it. The submission key is stored last, just before the single commit.
 */
#include "inspectionentry.h"
#include "dates.h"
#include "intervals.h"
#include "rows.h"
#include "submissions.h"

#include <QSet>

namespace tz::eq {

using tz::db::Database;
using tz::db::Dataset;
using tz::db::Error;
using tz::db::Params;
using tz::db::forEachRow;
using tz::db::textOrNull;

namespace {

// Gives the declared size only for a string column the schema knows; 0 (unknown table or column,
// or a non-string type) turns the width check off.
int widthOf(Database &db, const QString &table, const QString &column)
{
    const tz::db::TableInfo *t = db.table(table);
    const tz::db::ColumnInfo *c = t ? t->column(column) : nullptr;
    return c && c->type == tz::db::FieldType::String ? c->size : 0;
}

// Example: a column of width 30 and a value of 35 characters throws "… nejvýše 30 znaků (zadáno
// 35)"; with width 0 nothing is checked.
void checkWidth(Database &db, const QString &table, const QString &column, const QString &value, const QString &label)
{
    const int w = widthOf(db, table, column);
    if (w > 0 && value.size() > w)
        throw Error(QStringLiteral("%1 smí mít nejvýše %2 znaků (zadáno %3); nic nebylo uloženo.").arg(label).arg(w).arg(value.size()));
}

// Rebuilds the result of an entry from its stored row when its key is repeated. The protocol
// number joins the three CisZapisu columns. Defect numbers are read only when Zavady is not null.
// A row that has since been deleted throws.
EnteredInspection storedInspection(Database &db, int id)
{
    EnteredInspection r;
    bool found = false;
    forEachRow(db, QStringLiteral("select iD, CisZapisu, CisZapisuNum, CisZapisu2, Zpusobile, Body1, Body2, Platnost, Zavady "
                                  "from zz_revize where iD=:id"),
               Params{{"id", id}}, [&](Dataset &ds) {
                   found = true;
                   r.id = ds.value("iD").toInt();
                   r.protocolNumber = ds.value("CisZapisu").toString() + ds.value("CisZapisuNum").toString()
                                      + ds.value("CisZapisu2").toString();
                   r.zpusobile = ds.value("Zpusobile");
                   r.body1 = ds.value("Body1");
                   r.body2 = ds.value("Body2");
                   r.platnost = ds.value("Platnost").toDate();
                   const QVariant z = ds.value("Zavady");
                   if (!z.isNull())
                       for (const Defect &d : defects(db, z.toInt()))
                           r.defectNumbers << d.pc;
               });
    if (!found)
        throw Error(QStringLiteral("Revize číslo %1 již není uložena.").arg(id));
    return r;
}

} // namespace

// Empty for unknown kinds and for kinds whose check does not record an entry.
QString inspectionKindName(const QString &kind)
{
    const CheckInfo *c = checkByKind(kind);
    return c && c->records ? c->label : QString();
}

EnteredInspection enterInspection(Database &db, const InspectionEntry &e, const QDate &today)
{
    const CheckInfo *check = checkByKind(e.kind);
    if (!check || !check->records)
        throw Error(QStringLiteral("Záznam se zapisuje jen pro revizi (1), revizní zkoušku (2) a inspekci (3)."));
    // Years outside 1..9999 are rejected even when the QDate itself is valid.
    if (!e.datum.isValid() || e.datum.year() < 1 || e.datum.year() > 9999)
        throw Error(QStringLiteral("Datum revize není platné datum."));
    if (!e.key.isEmpty() && !tz::db::isSubmissionKey(e.key.trimmed()))
        throw Error(QStringLiteral("Klíč záznamu není platný identifikátor (UUID); nic nebylo uloženo."));
    // Widths are checked on the trimmed texts, as they will be stored, and before the transaction,
    // so an over-long text fails before any write.
    checkWidth(db, QStringLiteral("zz_revize"), QStringLiteral("Provedl"), e.provedl.trimmed(), QStringLiteral("Revizi provedl"));
    for (const DefectEntry &d : e.defects) {
        checkWidth(db, QStringLiteral("zz_zavady"), QStringLiteral("Zavada"), d.zavada.trimmed(), QStringLiteral("Závada"));
        checkWidth(db, QStringLiteral("zz_zavady"), QStringLiteral("Odstranit"), d.odstranit.trimmed(), QStringLiteral("Odstranit do"));
    }

    // From here every throw leaves the function without reaching tx.commit().
    tz::db::Transaction tx(db, true);
    if (!e.key.isEmpty())
        if (const auto earlier = tz::db::findSubmission(db, e.key)) {
            // A known key is accepted only for register "zz" and the same item; any other use of
            // it is an error.
            if (earlier->registr != QLatin1String("zz") || earlier->poradi != e.poradi)
                throw Error(QStringLiteral("Klíč záznamu patří jinému záznamu; nic nebylo uloženo."));
            EnteredInspection r = storedInspection(db, earlier->zaznam);
            r.earlier = true;
            tx.commit();
            return r;
        }

    // the catalogue texts of defects taken from it
    QVector<Defect> toAdd;
    for (const DefectEntry &d : e.defects) {
        Defect def;
        def.zavada = d.zavada.trimmed();
        // Typed text wins; the catalogue text is fetched only when nothing was typed and a
        // catalogue Pc above 0 is given.
        if (def.zavada.isEmpty() && d.catalogue > 0) {
            const QVariant t = db.scalar(QStringLiteral("select Zavada from cis_zavady where Pc=:pc"), Params{{"pc", d.catalogue}});
            if (!t.isValid() || t.isNull())
                throw Error(QStringLiteral("Závada číslo %1 v číselníku závad není; nic nebylo uloženo.").arg(d.catalogue));
            def.zavada = t.toString();
        }
        if (def.zavada.isEmpty())
            throw Error(QStringLiteral("Závada nemá text; nic nebylo uloženo."));
        def.odstranit = d.odstranit.trimmed();
        def.nutne = d.nutne;
        def.overit = d.overit;
        toAdd << def;
    }

    // what the card records when the last date of the kind changes
    const std::optional<ItemInspection> rec = recordOnItem(db, e.poradi, check->tag, e.datum, today);
    // No inspection in the result means one of this kind is already recorded for that date.
    if (!rec || !rec->inspection)
        throw Error(QStringLiteral("%1 ze dne %2 je u zařízení již zapsána; nic nebylo uloženo.")
                        .arg(check->label, tz::formatDate(e.datum)));
    const NewInspection &n = *rec->inspection;

    // the checklist answers, only for rows the inspection's checklist holds
    QSet<int> rows;
    for (const ChecklistRow &row : checklist(db, n.polozky))
        rows.insert(row.polozka);
    // An answer for an item outside this inspection's checklist throws. Answers written before it
    // are left uncommitted.
    for (const ChecklistAnswer &a : e.answers) {
        if (!rows.contains(a.polozka))
            throw Error(QStringLiteral("Položka %1 v kontrolním seznamu této revize není; nic nebylo uloženo.").arg(a.polozka));
        if (a.fulfilled)
            setChecklistResult(db, n.polozky, a.polozka, *a.fulfilled);
        if (a.value) {
            checkWidth(db, QStringLiteral("zz_polozkyrev"), QStringLiteral("Cislo"), *a.value, QStringLiteral("Hodnota položky"));
            setChecklistValue(db, n.polozky, a.polozka, *a.value);
        }
        if (a.text)
            setChecklistText(db, n.polozky, a.polozka, *a.text);
    }

    EnteredInspection r;
    r.id = n.id;
    r.protocolNumber = n.protocolNumber();
    r.platnost = n.platnost;
    r.nextDate = rec->nextDate;
    // Defects are added in the order given, so defectNumbers matches e.defects index for index.
    for (const Defect &d : toAdd)
        r.defectNumbers << addDefect(db, n.zavady, d);

    // the conclusion as the inspection window derives it after its defects
    const Conclusion c = conclusionFromDefects(defects(db, n.zavady), QVariant(), QVariant(),
                                               e.zpusobile.isNull() ? QVariant() : QVariant(e.zpusobile.toBool()));
    r.zpusobile = c.zpusobile;
    r.body1 = c.body1;
    r.body2 = c.body2;
    db.exec(QStringLiteral("update zz_revize set Zpusobile=:zp, Body1=:b1, Body2=:b2, Bezpprace=:bp, Provedl=:prov, "
                           "Poznamka=:pozn where iD=:id"),
            Params{{"zp", c.zpusobile.isNull() ? QVariant() : QVariant(c.zpusobile.toBool())},
                   {"b1", textOrNull(c.body1.toString())},
                   {"b2", textOrNull(c.body2.toString())},
                   {"bp", e.bezpprace.isNull() ? QVariant() : QVariant(e.bezpprace.toBool())},
                   {"prov", textOrNull(e.provedl.trimmed())},
                   {"pozn", textOrNull(e.poznamka)},
                   {"id", n.id}});
    // The key is stored only after all writes succeed, so a repeat with it returns this
    // inspection.
    if (!e.key.isEmpty())
        tz::db::storeSubmission(db, e.key, tz::db::Submission{QStringLiteral("zz"), e.poradi, QString(), e.datum, n.id}, today);
    tx.commit();
    return r;
}

} // namespace tz::eq
