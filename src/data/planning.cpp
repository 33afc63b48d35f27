/*
 * Plans due checks across five registers. Each register has a fixed list of plan-date columns
 * (checkKinds), and dueState grades a date against today using the kSoonDays window. dueChecks
 * runs one query per register, filtered to a company range and, for accessories and fall
 * protection, to items not withdrawn before today. It emits one entry per plan date inside the
 * asked period, sorted by date, register and record number. withdrawnDueCount counts the items
 * that the plan condition selects but that were withdrawn before today.
 */
#include "planning.h"
#include "dataset.h"
#include "rows.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace tz::db {

QString planRegisterCode(PlanRegister r)
{
    switch (r) {
    case PlanRegister::Accessories: return QStringLiteral("vp");
    case PlanRegister::Equipment: return QStringLiteral("zz");
    case PlanRegister::Persons: return QStringLiteral("osoby");
    case PlanRegister::Constructions: return QStringLiteral("ok");
    case PlanRegister::FallProtection: return QStringLiteral("oppp");
    }
    // Reached only for a value outside the enum's five members.
    return {};
}

QString planRegisterName(PlanRegister r)
{
    switch (r) {
    case PlanRegister::Accessories: return QStringLiteral("Vázací prostředky");
    case PlanRegister::Equipment: return QStringLiteral("Zdvihací zařízení");
    case PlanRegister::Persons: return QStringLiteral("Osoby");
    case PlanRegister::Constructions: return QStringLiteral("Ocelové konstrukce");
    case PlanRegister::FallProtection: return QStringLiteral("OPPP");
    }
    return {};
}

// Each column here must appear in the select list of registerSql for the same register, because
// dueChecks reads it by this name.
const QVector<CheckKind> &checkKinds(PlanRegister r)
{
    static const QVector<CheckKind> vp = {{QStringLiteral("DAT_PLAN_1"), QStringLiteral("Prohlídka")},
                                          {QStringLiteral("DAT_PLAN_3"), QStringLiteral("Důkladná prohlídka")}};
    static const QVector<CheckKind> zz = {{QStringLiteral("NEXT_REVIZE"), QStringLiteral("Revize")},
                                          {QStringLiteral("NEXT_REVZK"), QStringLiteral("Revizní zkouška")},
                                          {QStringLiteral("NEXT_INSPEKCE"), QStringLiteral("Inspekce")},
                                          {QStringLiteral("NEXT_ELEKTROREV"), QStringLiteral("Elektrorevize")},
                                          {QStringLiteral("NEXT_ZAMERENI"), QStringLiteral("Zaměření dráhy")}};
    static const QVector<CheckKind> osoby = {{QStringLiteral("Skoleni_Plan"), QStringLiteral("Školení")},
                                             {QStringLiteral("Prohlidka_Plan"), QStringLiteral("Lékařská prohlídka")}};
    static const QVector<CheckKind> ok = {{QStringLiteral("NEXT_PREV"), QStringLiteral("Preventivní prohlídka")},
                                          {QStringLiteral("NEXT_PODROBNA"), QStringLiteral("Podrobná prohlídka")}};
    static const QVector<CheckKind> oppp = {{QStringLiteral("DAT_PLAN_1"), QStringLiteral("Prohlídka")}};
    switch (r) {
    case PlanRegister::Accessories: return vp;
    case PlanRegister::Equipment: return zz;
    case PlanRegister::Persons: return osoby;
    case PlanRegister::Constructions: return ok;
    case PlanRegister::FallProtection: return oppp;
    }
    // A value outside the enum falls back to the fall-protection list.
    return oppp;
}

DueState dueState(const QDate &due, const QDate &today)
{
    if (!due.isValid())
        return DueState::None;
    // A date equal to today is Soon, not Overdue, because the test is strictly "before today".
    if (due < today)
        return DueState::Overdue;
    // The window includes its last day: today + kSoonDays is still Soon, and one day later is
    // Later.
    if (due <= today.addDays(kSoonDays))
        return DueState::Soon;
    return DueState::Later;
}

QDate earliestOf(const QVector<QDate> &dues)
{
    // Invalid dates are skipped. An empty list, or one with only invalid dates, returns an invalid
    // date, which dueState reads as None.
    QDate first;
    for (const QDate &d : dues)
        if (d.isValid() && (!first.isValid() || d < first))
            first = d;
    return first;
}

DueState dueState(const QVector<QDate> &dues, const QDate &today)
{
    return dueState(earliestOf(dues), today);
}

QString dueStateText(DueState s)
{
    switch (s) {
    case DueState::Overdue: return QStringLiteral("po termínu");
    case DueState::Soon: return QStringLiteral("do 30 dnů");
    default: return {};
    }
}

// Accepts a QDate, the date part of a QDateTime, or the first ten characters of text as an ISO
// date; null or invalid values give an invalid date.
static QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.isNull() || !v.isValid())
        return {};
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QDate earliestDue(PlanRegister r, const RowView &row)
{
    QVector<QDate> dues;
    for (const CheckKind &c : checkKinds(r))
        dues << dateOf(row.value(c.column));
    return earliestOf(dues);
}

bool recordsWithdrawal(PlanRegister r)
{
    // Only these two registers filter on DAT_VYRAZ (withdrawal date) in registerSql and
    // withdrawnDueCount.
    return r == PlanRegister::Accessories || r == PlanRegister::FallProtection;
}

// `t` is the table alias, and the caller must bind :_dnes. An item withdrawn today or later still
// counts as in service.
QString notWithdrawnCondition(const QString &t)
{
    return QStringLiteral("(%1.DAT_VYRAZ is null or %1.DAT_VYRAZ >= :_dnes)").arg(t);
}

// An accessory is due when its first plan date is on or before :_Datum or missing, or when its
// thorough plan date is on or before :_Datum. Other registers get an empty string.
QString planDueCondition(PlanRegister r)
{
    if (r == PlanRegister::Accessories)
        return QStringLiteral("(BASIC.DAT_PLAN_1 <=:_Datum or BASIC.DAT_PLAN_1 is null or BASIC.DAT_PLAN_3 <= :_Datum)");
    if (r == PlanRegister::FallProtection)
        return QStringLiteral("(OP_BASIC.DAT_PLAN_1 <=:_Datum or OP_BASIC.DAT_PLAN_1 is null)");
    return {};
}

// Uses the same joins and plan condition as the plan lists, but keeps only DAT_VYRAZ before today,
// the opposite of notWithdrawnCondition. The other three registers return 0 without a query.
int withdrawnDueCount(Database &db, PlanRegister r, const QDate &planDay, int from, int to, const QDate &today,
                      const QString &kind)
{
    QString sql;
    if (r == PlanRegister::Accessories)
        sql = QStringLiteral("select count(*) from basic, druhy, firmy where druhy.druh=basic.druh and basic.firma=firmy.pcfir");
    else if (r == PlanRegister::FallProtection)
        sql = QStringLiteral("select count(*) from op_basic, typy, firmy where typy.typ=op_basic.typ and typy.druh='O'"
                             " and op_basic.firma=firmy.pcfir");
    else
        return 0;
    // The lower-case table name here and the upper-case one in planDueCondition name the same
    // table, since unquoted SQL identifiers ignore case.
    const QString t = r == PlanRegister::Accessories ? QStringLiteral("basic") : QStringLiteral("op_basic");
    sql += QStringLiteral(" and ") + planDueCondition(r)
        + QStringLiteral(" and %1.firma >= :_firma and %1.firma <= :_firma2 and %1.DAT_VYRAZ < :_dnes").arg(t);
    Params params{{"_Datum", planDay}, {"_firma", from}, {"_firma2", to}, {"_dnes", today}};
    // The kind filter applies to accessories only; for fall protection `kind` is ignored.
    if (!kind.isEmpty() && r == PlanRegister::Accessories) {
        sql += QStringLiteral(" and basic.DRUH = :_kind");
        params.set(QStringLiteral("_kind"), kind);
    }
    return db.scalar(sql, params).toInt();
}

namespace {

// Parts are trimmed and blank ones dropped, so no separator is left dangling: {"Hala", ""} gives
// "Hala".
QString joined(const QStringList &parts, const QString &sep = QStringLiteral(", "))
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(sep);
}

// Every register's query names its identity columns with the same K_ aliases, so dueChecks reads
// all five the same way; plan columns keep the names used in checkKinds. Constructions uses a left
// join, so rows without a matching company still appear. Persons joins l_zarazeni and so gives one
// row per person and function.
QString registerSql(PlanRegister r)
{
    switch (r) {
    case PlanRegister::Accessories:
        return QStringLiteral(
                   "select b.PORADI as K_ITEM, d.NAZEV as K_KIND, b.EVID_C as K_EVID, b.OZNACENI as K_OZN, b.POPIS as K_POPIS,"
                   " f.Firma as K_FIRMA, b.Firma as K_FIRMA_NO, b.umisteni1 as K_U1, b.umisteni2 as K_U2,"
                   " b.DAT_PLAN_1, b.DAT_PLAN_3"
                   " from basic b, druhy d, firmy f where d.druh=b.druh and b.firma=f.pcfir"
                   " and b.firma >= :_firma and b.firma <= :_firma2 and ")
            + notWithdrawnCondition(QStringLiteral("b"));
    case PlanRegister::Equipment:
        return QStringLiteral(
            "select z.Poradi as K_ITEM, d.Nazev as K_KIND, z.Evid_C as K_EVID, z.Typ_Zar as K_OZN, z.Vyr_C as K_POPIS,"
            " f.Firma as K_FIRMA, z.Firma as K_FIRMA_NO, z.Umisteni1 as K_U1, z.Umisteni2 as K_U2,"
            " z.NEXT_REVIZE, z.NEXT_REVZK, z.NEXT_INSPEKCE, z.NEXT_ELEKTROREV, z.NEXT_ZAMERENI"
            " from zz_basic z, zz_druhy d, firmy f where z.druh=d.druh and z.firma=f.pcfir"
            " and z.firma >= :_firma and z.firma <= :_firma2");
    case PlanRegister::Persons:
        return QStringLiteral(
            "select p.Os_id as K_ITEM, z.Druh as K_FUNKCE, p.Os_cislo as K_EVID, p.Prijmeni as K_OZN, p.Jmeno as K_POPIS,"
            " f.Firma as K_FIRMA, p.Firma as K_FIRMA_NO, z.Skoleni_Plan, z.Prohlidka_Plan"
            " from l_basic p, l_zarazeni z, firmy f where p.os_id=z.os_id and p.firma=f.pcfir"
            " and p.firma >= :_firma and p.firma <= :_firma2");
    case PlanRegister::Constructions:
        return QStringLiteral(
            "select o.Poradi as K_ITEM, o.Typ_Zar as K_KIND, o.Evid_C as K_EVID, o.Oznaceni as K_OZN, o.Vyr_C as K_POPIS,"
            " f.Firma as K_FIRMA, o.Firma as K_FIRMA_NO, o.Umisteni1 as K_U1, o.Umisteni2 as K_U2,"
            " o.NEXT_PREV, o.NEXT_PODROBNA"
            " from ok_basic o left join firmy f on o.firma=f.pcfir"
            " where o.firma >= :_firma and o.firma <= :_firma2");
    case PlanRegister::FallProtection:
        return QStringLiteral(
                   "select o.PORADI as K_ITEM, t.NAZEV as K_KIND, o.EVID_C_SET as K_EVID, o.OZNACENI as K_OZN, o.POPIS as K_POPIS,"
                   " o.VYR_C as K_VYR, f.Firma as K_FIRMA, o.Firma as K_FIRMA_NO, o.umisteni1 as K_U1, o.umisteni2 as K_U2,"
                   " o.DAT_PLAN_1"
                   " from op_basic o, typy t, firmy f where t.typ=o.typ and t.druh='O' and o.firma=f.pcfir"
                   " and o.firma >= :_firma and o.firma <= :_firma2 and ")
            + notWithdrawnCondition(QStringLiteral("o"));
    }
    return {};
}

} // namespace

QVector<DueItem> dueChecks(Database &db, const QList<PlanRegister> &regs, int company, const QDate &from,
                            const QDate &to, const QDate &today)
{
    // A company of 0 or less, or 999 or more, means every company (range 0 to 999). Otherwise the
    // range narrows to that one company, for example 12 to 12.
    const bool all = company <= 0 || company >= 999;
    const Params params{{"_firma", all ? 0 : company}, {"_firma2", all ? 999 : company}, {"_dnes", today}};
    QVector<DueItem> out;
    for (PlanRegister r : regs) {
        QHash<QString, QString> functions;
        // Function codes are loaded per pass, only for Persons, to put their names in the entries.
        if (r == PlanRegister::Persons)
            forEachRow(db, QStringLiteral("select Druh, Nazev from l_funkce"), {}, [&](Dataset &f) {
                functions.insert(f.field(QStringLiteral("Druh"))->asString(), f.field(QStringLiteral("Nazev"))->asString());
            });
        forEachRow(db, registerSql(r), params, [&](Dataset &ds) {
            // Uses findField, so columns a query lacks (K_U1 for Persons, K_VYR outside fall
            // protection) read as empty rather than failing.
            auto text = [&](const char *name) {
                const Field *f = ds.findField(QString::fromLatin1(name));
                return f ? f->asString().trimmed() : QString();
            };
            DueItem base;
            base.reg = r;
            // Read with field() because every query in registerSql selects K_FIRMA_NO.
            base.companyNo = ds.field(QStringLiteral("K_FIRMA_NO"))->asInteger();
            base.company = text("K_FIRMA");
            base.location = joined({text("K_U1"), text("K_U2")});
            if (r == PlanRegister::Persons) {
                const QString fn = text("K_FUNKCE");
                // A person appears once per function, so the key joins the person id and the
                // function code, as in "17-J", to keep entries apart.
                base.key = text("K_ITEM") + QLatin1Char('-') + fn;
                // An unknown function code is shown as the code itself.
                base.kind = functions.value(fn, fn);
                base.evid = joined({text("K_OZN"), text("K_POPIS")}, QStringLiteral(" "));
                if (!text("K_EVID").isEmpty())
                    base.evid += QStringLiteral(" (os. č. %1)").arg(text("K_EVID"));
            } else {
                base.key = text("K_ITEM");
                base.kind = text("K_KIND");
                base.evid = text("K_EVID");
                base.note = joined({text("K_OZN"), text("K_POPIS"), text("K_VYR")});
                // A fall-protection set with no set number falls back to its serial number.
                if (base.evid.isEmpty() && r == PlanRegister::FallProtection)
                    base.evid = text("K_VYR");
            }
            // One entry per plan date inside the period, so an item with two dates in range
            // appears twice. An invalid `from` or `to` removes that bound.
            for (const CheckKind &c : checkKinds(r)) {
                const QDate d = ds.field(c.column)->asDate();
                if (!d.isValid() || (from.isValid() && d < from) || (to.isValid() && d > to))
                    continue;
                DueItem e = base;
                // Upper-cased so that, for example, "Skoleni_Plan" is stored as "SKOLENI_PLAN".
                e.check = c.column.toUpper();
                e.checkTitle = c.title;
                e.date = d;
                out << e;
            }
        });
    }
    QCollator coll(QLocale(QLocale::Czech));
    // Numeric mode compares digit runs as numbers, so "R-9" sorts before "R-10".
    coll.setNumericMode(true);
    // stable_sort keeps query order among entries equal in date, register and record number;
    // register order follows the enum's order.
    std::stable_sort(out.begin(), out.end(), [&](const DueItem &a, const DueItem &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.reg != b.reg)
            return int(a.reg) < int(b.reg);
        return coll.compare(a.evid, b.evid) < 0;
    });
    return out;
}

} // namespace tz::db
