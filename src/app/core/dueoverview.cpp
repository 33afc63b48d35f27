/*
 * Counts overdue and upcoming items per register by running each register's own planning list on a
 * private TDM, so the window's data module and lists stay untouched. Each list is opened with
 * _Datum set to today + kOverviewDays. For each row, the earliest of the register's check columns
 * decides which figures it adds to. planDayOf maps a clicked figure to the day its planning list
 * is opened for.
 */
#include "dueoverview.h"
#include "mainstate.h"

namespace tz::app {

using namespace tz::db;

QDate planDayOf(DueColumn c, const QDate &today)
{
    switch (c) {
    case DueColumn::Overdue: return today;
    case DueColumn::Soon: return today.addDays(kSoonDays);
    case DueColumn::Within90: return today.addDays(kOverviewDays);
    }
    // Reached only for a value outside the enum.
    return today;
}

QVector<DueCounts> dueOverview(Database &db, int company, const QDate &today)
{
    TDM dm(&db);
    // Fixing today on the module makes the planning lists judge every row against the caller's day
    // instead of the clock.
    dm.today = [today] { return today; };
    dm.setSelectedCompany(company);
    const QDate last = today.addDays(kOverviewDays);
    QVector<DueCounts> out;
    for (PlanRegister r : kAllPlanRegisters) {
        DueCounts c;
        c.reg = r;
        Dataset *pl = planningListOf(dm, planRegisterName(r));
        pl->close();
        pl->setParam(QStringLiteral("_Datum"), last);
        pl->setParam(QStringLiteral("_dnes"), today);
        pl->open();
        for (pl->first(); !pl->eof(); pl->next()) {
            QVector<QDate> dues;
            for (const CheckKind &k : checkKinds(r))
                dues << pl->field(k.column)->asDate();
            const QDate first = earliestOf(dues);
            if (!first.isValid() || first > last)
                continue;   // listed only for a date never planned
            // A row due soon also counts in within90, because the 90-day window includes the 30
            // days. An overdue row counts only as overdue.
            switch (dueState(first, today)) {
            case DueState::Overdue: ++c.overdue; break;
            case DueState::Soon: ++c.soon; ++c.within90; break;
            default: ++c.within90; break;
            }
        }
        pl->close();
        out << c;
    }
    return out;
}

} // namespace tz::app
