#pragma once
// Due dates of the five registers: which checks each register plans, the
// state of a due date ("po termínu", "do 30 dnů") that every planning list,
// workbook, print, overview and calendar shows, the rule that leaves items
// withdrawn from service out, and the query of the due checks of a period.
#include "db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace tz::db {

class Dataset;
class RowView;

// The registers in the order of the main window's buttons.
enum class PlanRegister { Accessories, Equipment, Persons, Constructions, FallProtection };

inline const QList<PlanRegister> kAllPlanRegisters = {PlanRegister::Accessories, PlanRegister::Equipment,
                                                      PlanRegister::Persons, PlanRegister::Constructions,
                                                      PlanRegister::FallProtection};

// "vp", "zz", "osoby", "ok", "oppp".
QString planRegisterCode(PlanRegister r);
// The register's name as the main window shows it ("Vázací prostředky"...).
QString planRegisterName(PlanRegister r);

// One recurring check of a register: the column of its next date (in the
// register's table and its planning list) and its name.
struct CheckKind
{
    QString column;   // e.g. "DAT_PLAN_1", "NEXT_REVIZE", "Skoleni_Plan"
    QString title;    // e.g. "Prohlídka", "Revize", "Školení"
};
const QVector<CheckKind> &checkKinds(PlanRegister r);

// Days ahead that count as "due soon".
constexpr int kSoonDays = 30;
// Days ahead of the overview's widest column.
constexpr int kOverviewDays = 90;

enum class DueState { None, Later, Soon, Overdue };

// The state of one due date on a day: before the day "po termínu", up to
// kSoonDays after it "do 30 dnů", later "Later"; no date None.
DueState dueState(const QDate &due, const QDate &today);
// The earliest of several due dates (invalid when every one is empty).
QDate earliestOf(const QVector<QDate> &dues);
// The state of several due dates: that of the earliest one.
DueState dueState(const QVector<QDate> &dues, const QDate &today);
// "po termínu", "do 30 dnů", empty for the others.
QString dueStateText(DueState s);
// The earliest of the register's next dates in a row of its planning list
// (invalid when every one is empty).
QDate earliestDue(PlanRegister r, const RowView &row);

// Name of the state column of the planning lists.
inline const QString kStateField = QStringLiteral("Stav");

// Items withdrawn from service (DAT_VYRAZ before the day) stay out of the
// planning lists and the calendar; only accessories and fall protection
// record the withdrawal. The condition on the table alias, bound to :_dnes.
bool recordsWithdrawal(PlanRegister r);
QString notWithdrawnCondition(const QString &tableAlias);
// The due condition of the planning lists that record withdrawal (bound to
// :_Datum), shared by the list and the count of those left out.
QString planDueCondition(PlanRegister r);
// How many items the planning list of the day would have listed but are
// withdrawn; 0 for registers without withdrawal. `from`..`to` is the list's
// company range, `kind` the accessory kind the list is narrowed to (empty: all).
int withdrawnDueCount(Database &db, PlanRegister r, const QDate &planDay, int from, int to, const QDate &today,
                      const QString &kind = {});

// One check of an item falling due on a day.
struct DueItem
{
    PlanRegister reg = PlanRegister::Accessories;
    QString key;          // the item (persons: person and function), stable over time
    QString check;        // the check's column
    QString checkTitle;   // the check's name
    QDate date;
    QString kind;         // the kind's (function's) name
    QString evid;         // evidence number, person's name and number, ...
    QString company;      // company name
    int companyNo = 0;
    QString location;     // where the item is (empty for persons)
    QString note;         // designation, description, serial number
};

// Every check with a next date in from..to (an invalid bound is open) of the
// items of the registers, for a company (999 or 0: every company), without
// items withdrawn from service by `today`; in the order of date, register
// and evidence number. Engine errors propagate as tz::db::Error.
QVector<DueItem> dueChecks(Database &db, const QList<PlanRegister> &regs, int company, const QDate &from,
                            const QDate &to, const QDate &today = QDate::currentDate());

} // namespace tz::db
