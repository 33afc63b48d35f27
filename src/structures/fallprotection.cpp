/*
 * Rules for fall-protection cards that need no widgets: which card variant and stock picture a
 * type gets, the offered periods, the next inspection date, the set lookup and the removal of a
 * securing system's parts. setCount and deleteParts query or write the database directly, while
 * setSql only hands out query text for a dataset that the caller binds with :evid_c_set and
 * :firma.
 */
#include "fallprotection.h"

#include "dates.h"

namespace tz::ok {

const FallProtectionForm &fallProtectionForm(int typ)
{
    static const FallProtectionForm personal{QStringLiteral("TFPostroje"),
                                             QStringLiteral("Osobní ochranné prostředky proti pádu"), false};
    static const FallProtectionForm system{QStringLiteral("TFJistici"), QStringLiteral("Jistící a záchytné systémy"), true};
    // Only type 5 gets the securing-system variant; every other value, including 0 or an unknown
    // type, gets the personal one. Both are function-local statics, so the returned reference
    // stays valid.
    return typ == 5 ? system : personal;
}

QString fallProtectionPicture(int typ)
{
    return typ >= 1 && typ <= 3 ? QStringLiteral("Iop%1").arg(typ) : QStringLiteral("Iop4");
}

QList<int> fallProtectionPeriods()
{
    return {2, 4, 8, 12, 24, 36};
}

QDate nextFallProtectionInspection(const QDate &last, const QVariant &period, const QDate &today)
{
    // A null, invalid or blank period returns an invalid QDate, which callers take as "no new
    // date" rather than as an error.
    if (period.isNull() || !period.isValid() || period.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    // The period goes through its text form, so a combo's string and a stored number parse alike:
    // " 12 " gives 12, while "0" or "abc" throws.
    const int months = period.toString().trimmed().toInt(&ok);
    if (!ok || months < 1)
        throw tz::db::Error(QStringLiteral("Interval prohlídky musí být kladný počet měsíců (zadáno: %1).").arg(period.toString()));
    return monthStep(last.isValid() ? last : today, months);
}

QString setKey(const QString &evidSet)
{
    // Only whitespace counts as no set; a non-blank number is returned untrimmed.
    return evidSet.trimmed().isEmpty() ? QStringLiteral("0000") : evidSet;
}

QString setSql()
{
    return QStringLiteral("select * from op_basic where evid_c_set=:evid_c_set and firma=:firma order by poradi");
}

int setCount(tz::db::Database &db, const QString &evidSet, int firma)
{
    return db.scalar(QStringLiteral("select count(*) from op_basic where evid_c_set=:s and firma=:f"),
                     tz::db::Params{{"s", setKey(evidSet)}, {"f", firma}})
        .toInt();
}

void deleteParts(tz::db::Database &db, int system, const QList<int> &parts)
{
    if (parts.isEmpty())
        return;
    // All deletions share one transaction; an Error from any exec propagates, so the commit is
    // reached only when every delete succeeded.
    tz::db::Transaction t(db, true);
    for (int p : parts)
        db.exec(QStringLiteral("delete from js_casti where poradi=:s and por_js=:p"), tz::db::Params{{"s", system}, {"p", p}});
    t.commit();
}

} // namespace tz::ok
