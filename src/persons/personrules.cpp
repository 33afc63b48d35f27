/*
 * Reads and writes the function rows a person holds in l_zarazeni, and reads the function
 * catalogue l_funkce. Small field helpers turn missing columns or NULLs into 0, an invalid date or
 * an empty string. The write side turns them back into NULLs, so a read followed by a save does
 * not change empty values. The date rules only compute dates from their arguments and touch no
 * database.
 */
#include "personrules.h"
#include "rows.h"
#include "dataset.h"
#include "dates.h"

#include <algorithm>

namespace tz::per {

using tz::db::Database;
using tz::db::Dataset;
using tz::db::Params;
using tz::db::forEachRow;
using tz::db::textOrNull;
using tz::db::dateOrNull;

namespace {

// An interval of 0 or less is stored as NULL. On reading, intOf turns it back into 0.
QVariant monthsOrNull(int m)
{
    return m > 0 ? QVariant(m) : QVariant();
}

// A missing column or a NULL gives 0.
int intOf(const Dataset &ds, const QString &f)
{
    const tz::db::Field *fld = ds.findField(f);
    return fld && !fld->isNull() ? fld->asInteger() : 0;
}

QDate dateOf(const Dataset &ds, const QString &f)
{
    const tz::db::Field *fld = ds.findField(f);
    return fld && !fld->isNull() ? fld->asDate() : QDate();
}

QString textOf(const Dataset &ds, const QString &f)
{
    const tz::db::Field *fld = ds.findField(f);
    return fld ? fld->asString() : QString();
}

} // namespace

QVector<FunctionDef> shownFunctions(Database &db)
{
    QVector<FunctionDef> out;
    forEachRow(db, QStringLiteral("Select * from l_funkce where zobrazit=1"), {}, [&](Dataset &ds) {
        FunctionDef f;
        f.druh = textOf(ds, QStringLiteral("Druh"));
        f.nazev = textOf(ds, QStringLiteral("Nazev"));
        // the parts of a row are offered unless the catalogue says otherwise
        auto flag = [&ds](const char *name) {
            const tz::db::Field *fld = ds.findField(QLatin1String(name));
            return !fld || fld->isNull() || fld->asBoolean();
        };
        f.prukaz = flag("Prukaz");
        f.skoleni = flag("Skoleni");
        f.prohlidka = flag("Prohlidka");
        f.intervalSkol = intOf(ds, QStringLiteral("Interval_Skol"));
        f.intervalProhl = intOf(ds, QStringLiteral("Interval_Prohl"));
        out << f;
    });
    return out;
}

static FunctionRow rowOf(const Dataset &ds)
{
    FunctionRow r;
    r.druh = textOf(ds, QStringLiteral("Druh"));
    r.cert.prukaz = textOf(ds, QStringLiteral("prukaz"));
    r.cert.datum = dateOf(ds, QStringLiteral("prukaz_datum"));
    r.cert.rozsah = textOf(ds, QStringLiteral("prukaz_rozsah"));
    r.cert.platnost = dateOf(ds, QStringLiteral("prukaz_platnost"));
    r.skoleni = dateOf(ds, QStringLiteral("Skoleni"));
    r.skoleniPlan = dateOf(ds, QStringLiteral("Skoleni_plan"));
    r.skoleniInterval = intOf(ds, QStringLiteral("Skoleni_interval"));
    r.prohlidka = dateOf(ds, QStringLiteral("Prohlidka"));
    r.prohlidkaPlan = dateOf(ds, QStringLiteral("Prohlidka_plan"));
    r.prohlidkaInterval = intOf(ds, QStringLiteral("Prohlidka_interval"));
    return r;
}

QVector<FunctionRow> readFunctionRows(Database &db, int osId)
{
    QVector<FunctionRow> out;
    forEachRow(db, QStringLiteral("Select * from l_zarazeni where Os_id=:os order by Druh"), Params{{"os", osId}},
               [&](Dataset &ds) { out << rowOf(ds); });
    return out;
}

static Params rowParams(int osId, const FunctionRow &r)
{
    return Params{{"os", osId},
                  {"druh", r.druh},
                  {"prukaz", textOrNull(r.cert.prukaz)},
                  {"pdatum", dateOrNull(r.cert.datum)},
                  {"prozsah", textOrNull(r.cert.rozsah)},
                  {"pplatnost", dateOrNull(r.cert.platnost)},
                  {"skol", dateOrNull(r.skoleni)},
                  {"skolplan", dateOrNull(r.skoleniPlan)},
                  {"skolint", monthsOrNull(r.skoleniInterval)},
                  {"proh", dateOrNull(r.prohlidka)},
                  {"prohplan", dateOrNull(r.prohlidkaPlan)},
                  {"prohint", monthsOrNull(r.prohlidkaInterval)}};
}

// The update lists only the certificate, training and check columns, so other columns of an
// existing row stay as they were. Every statement runs in one transaction, and any exception rolls
// it back and is thrown again.
void saveFunctionRows(Database &db, int osId, const QVector<FunctionRow> &held, const QStringList &offered)
{
    db.begin(true);
    try {
        for (const FunctionRow &r : held) {
            const Params p = rowParams(osId, r);
            // Checks whether the row exists to choose between update and insert.
            const int n = db.scalar(QStringLiteral("select count(*) from l_zarazeni where Os_id=:os and Druh=:druh"),
                                    Params{{"os", osId}, {"druh", r.druh}})
                              .toInt();
            if (n > 0)
                db.exec(QStringLiteral("update l_zarazeni set prukaz=:prukaz, prukaz_datum=:pdatum, prukaz_rozsah=:prozsah, "
                                       "prukaz_platnost=:pplatnost, Skoleni=:skol, Skoleni_plan=:skolplan, "
                                       "Skoleni_interval=:skolint, Prohlidka=:proh, Prohlidka_plan=:prohplan, "
                                       "Prohlidka_interval=:prohint where Os_id=:os and Druh=:druh"),
                        p);
            else
                db.exec(QStringLiteral("insert into l_zarazeni (Os_id, Druh, prukaz, prukaz_datum, prukaz_rozsah, "
                                       "prukaz_platnost, Skoleni, Skoleni_plan, Skoleni_interval, Prohlidka, "
                                       "Prohlidka_plan, Prohlidka_interval) values (:os, :druh, :prukaz, :pdatum, "
                                       ":prozsah, :pplatnost, :skol, :skolplan, :skolint, :proh, :prohplan, :prohint)"),
                        p);
        }
        // Deletes only codes that are offered and not held. Rows for codes outside offered are
        // left alone.
        for (const QString &druh : offered) {
            const bool isHeld = std::any_of(held.begin(), held.end(), [&](const FunctionRow &r) { return r.druh == druh; });
            if (!isHeld)
                db.exec(QStringLiteral("delete from l_zarazeni where Os_id=:os and Druh=:druh"),
                        Params{{"os", osId}, {"druh", druh}});
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Copies only the first matching row. out may be null to just test whether the row exists.
bool readCertificate(Database &db, int osId, const QString &druh, Certificate *out)
{
    bool found = false;
    forEachRow(db, QStringLiteral("Select * from l_zarazeni where Os_id=:os and Druh=:druh"),
               Params{{"os", osId}, {"druh", druh}}, [&](Dataset &ds) {
                   if (!found && out)
                       *out = rowOf(ds).cert;
                   found = true;
               });
    return found;
}

bool writeCertificate(Database &db, int osId, const QString &druh, const Certificate &c)
{
    // Treats a result of exec above zero as at least one row updated.
    return db.exec(QStringLiteral("update l_zarazeni set prukaz=:prukaz, prukaz_datum=:pdatum, prukaz_rozsah=:prozsah, "
                                  "prukaz_platnost=:pplatnost where Os_id=:os and Druh=:druh"),
                   Params{{"os", osId},
                          {"druh", druh},
                          {"prukaz", textOrNull(c.prukaz)},
                          {"pdatum", dateOrNull(c.datum)},
                          {"prozsah", textOrNull(c.rozsah)},
                          {"pplatnost", dateOrNull(c.platnost)}})
           > 0;
}

QDate nextByMonths(const QDate &last, int months)
{
    // An invalid last date or an interval below one month gives an invalid date.
    if (!last.isValid() || months < 1)
        return {};
    return tz::monthStep(last, months);
}

QDate nextTrainingOfEvent(const QDate &last, int months)
{
    if (!last.isValid() || months < 1)
        return {};
    // Counts 30 days per month, not calendar months. For example, 12 months adds 360 days, not one
    // year.
    return last.addDays(qint64(months) * 30);
}

bool lastDateChanged(const QDate &remembered, const QDate &now)
{
    // An invalid current value never counts as changed. If the remembered date is invalid and the
    // current one is valid, it does count.
    return now.isValid() && now != remembered;
}

// Example: "755212..." gives year 75, month 52 lowered to 2, and day 12, so 12 Feb 1975.
// Non-numeric digits give an invalid date. So does a month that is still impossible after
// lowering, such as 13 becoming -37, because QDate rejects it.
QDate birthDateFromRc(const QString &rc)
{
    if (rc.size() < 6)
        return {};
    bool okY = false, okM = false, okD = false;
    const int yy = rc.mid(0, 2).toInt(&okY);
    int mm = rc.mid(2, 2).toInt(&okM);
    const int dd = rc.mid(4, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        return {};
    if (mm > 12)
        mm -= 50;
    return QDate(1900 + yy, mm, dd);
}

} // namespace tz::per
