#pragma once
// Fall-protection equipment without widgets: what the item cards differ in,
// the next inspection date, sets (matched within one company) and the parts of
// securing systems.
#include "db.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace tz::ok {

// The two card variants: personal items (types 1 to 4) and securing systems (type 5).
struct FallProtectionForm
{
    QString formClass;        // "TFPostroje", "TFJistici"
    QString caption;          // window caption
    bool securingSystem;      // parts instead of a set, the installation date shown
};
const FallProtectionForm &fallProtectionForm(int typ);
// The standard picture of a type: "Iop1", "Iop2", "Iop3", otherwise "Iop4".
QString fallProtectionPicture(int typ);
// The periods offered, in months.
QList<int> fallProtectionPeriods();

// The next inspection: the last date (today when empty) plus the period in
// months by the month step; an empty period gives no date (the next date stays).
// A period below 1 is refused with a Czech message (tz::db::Error).
QDate nextFallProtectionInspection(const QDate &last, const QVariant &period, const QDate &today);

// The set number an item is counted under: "0000" for an item without one.
QString setKey(const QString &evidSet);
// Items of one company carrying a set number (an empty number counts as "0000").
int setCount(tz::db::Database &db, const QString &evidSet, int firma);
// The query of a set's items and its parameters (:evid_c_set, :firma).
QString setSql();

// Removes the given parts of a securing system (a cancelled new system's parts).
void deleteParts(tz::db::Database &db, int system, const QList<int> &parts);

} // namespace tz::ok
