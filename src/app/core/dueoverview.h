#pragma once
// "Přehled termínů": per register, how many rows of its planning list are
// overdue, due within 30 days and due within 90 days, for the chosen company
// (or all). Counted over the planning lists themselves, so the figures are
// what the planning page and `tavozz-cli plan` list. No widgets.
#include "datamodule.h"
#include "planning.h"

#include <QDate>
#include <QVector>

namespace tz::app {

struct DueCounts
{
    tz::db::PlanRegister reg = tz::db::PlanRegister::Accessories;
    int overdue = 0;   // the earliest next date before today
    int soon = 0;      // today up to 30 days ahead
    int within90 = 0;  // today up to 90 days ahead (the 30 days included)
};

// The day each figure's planning list is opened for when the user clicks it:
// today (overdue), today + 30 days, today + 90 days.
enum class DueColumn { Overdue, Soon, Within90 };
QDate planDayOf(DueColumn c, const QDate &today);

// The counts of every register for a company (999: all), on its own data
// module (the window's lists stay as they are). Engine errors propagate as
// tz::db::Error.
QVector<DueCounts> dueOverview(tz::db::Database &db, int company, const QDate &today = QDate::currentDate());

} // namespace tz::app
