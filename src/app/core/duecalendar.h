#pragma once
// Due dates of the registers as an iCalendar file: one all-day event per item
// and check, for the calendar programs (Thunderbird, Evolution, GNOME
// Calendar) and a customer's calendar feed. No widgets.
#include "db.h"
#include "icalendar.h"
#include "planning.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>

namespace tz::app {

// The stable identifier of an item's check: the same item and check keep it
// whatever their date, so that a calendar updates the event instead of
// adding a second one.
QString dueEventUid(const tz::db::DueItem &c);

// The event of one due check: summary with the check, kind and evidence
// number; description with the company, the location, the item's texts and
// the planning state on `today` ("po termínu", "do 30 dnů").
tz::ical::Event dueEvent(const tz::db::DueItem &c, const QDate &today = QDate::currentDate());

// The due checks of the registers for a company (999 or 0: every company) in
// from..to (an invalid bound is open), items withdrawn from service left out.
tz::ical::Calendar dueCalendar(tz::db::Database &db, const QList<tz::db::PlanRegister> &regs, int company,
                               const QDate &from = {}, const QDate &to = {}, const QDate &today = QDate::currentDate());

// The same as the text of an .ics file. Engine errors propagate as tz::db::Error.
QByteArray dueCalendarText(tz::db::Database &db, const QList<tz::db::PlanRegister> &regs, int company,
                           const QDate &from = {}, const QDate &to = {},
                           const QDateTime &stamp = QDateTime::currentDateTimeUtc());

} // namespace tz::app
