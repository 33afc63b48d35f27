/*
 * Builds iCalendar events from the due checks of the planning registers. dueCalendar asks
 * tz::db::dueChecks for the items of the chosen registers, company and date range, and turns each
 * into an event through dueEvent; dueCalendarText hands that calendar to tz::ical::write. Each
 * event's uid comes from dueEventUid and is built from the register code, the item key and the
 * check only. An item whose date moves therefore keeps its identifier.
 */
#include "duecalendar.h"

namespace tz::app {

using tz::db::DueItem;

QString dueEventUid(const DueItem &c)
{
    // The date is not part of the uid, and the check is lower-cased, so its letter case does not
    // change the identifier either.
    return QStringLiteral("%1-%2-%3@tavozz").arg(tz::db::planRegisterCode(c.reg), c.key, c.check.toLower());
}

tz::ical::Event dueEvent(const DueItem &c, const QDate &today)
{
    tz::ical::Event e;
    e.uid = dueEventUid(c);
    e.date = c.date;
    QString what = c.kind;
    // For persons the kind and evidence are joined by a comma, or the evidence stands alone when
    // there is no kind. Other registers put "ev. č." before a non-empty evidence number. Without
    // one, the summary shows the kind alone.
    if (c.reg == tz::db::PlanRegister::Persons)
        what = c.kind.isEmpty() ? c.evid : QStringLiteral("%1, %2").arg(c.kind, c.evid);
    else if (!c.evid.isEmpty())
        what = (c.kind.isEmpty() ? QString() : c.kind + QLatin1Char(' ')) + QStringLiteral("ev. č. ") + c.evid;
    e.summary = QStringLiteral("%1 – %2").arg(c.checkTitle, what);
    QStringList lines;
    // Without a company name, the line shows the company's number.
    lines << QStringLiteral("Firma: %1").arg(c.company.isEmpty() ? QString::number(c.companyNo) : c.company);
    if (!c.location.isEmpty())
        lines << QStringLiteral("Umístění: %1").arg(c.location);
    lines << QStringLiteral("Evidence: %1").arg(tz::db::planRegisterName(c.reg));
    if (!c.note.isEmpty())
        lines << c.note;
    lines << QStringLiteral("Termín: %1").arg(c.date.toString(QStringLiteral("d.M.yyyy")));
    // the state as the planning lists show it, on the day the file was made
    const QString state = tz::db::dueStateText(tz::db::dueState(c.date, today));
    if (!state.isEmpty())
        lines << QStringLiteral("Stav k %1: %2").arg(today.toString(QStringLiteral("d.M.yyyy")), state);
    e.description = lines.join(QLatin1Char('\n'));
    e.location = c.location;
    e.categories = {tz::db::planRegisterName(c.reg), c.checkTitle};
    return e;
}

tz::ical::Calendar dueCalendar(tz::db::Database &db, const QList<tz::db::PlanRegister> &regs, int company,
                               const QDate &from, const QDate &to, const QDate &today)
{
    tz::ical::Calendar cal;
    cal.name = QStringLiteral("TAVO ZZ – termíny revizí a prohlídek");
    // 0 or below and 999 or above both mean every company, so the calendar name gets no company
    // suffix.
    const bool all = company <= 0 || company >= 999;
    if (!all) {
        const QString name = db.scalar(QStringLiteral("select Firma from firmy where PCFir = :f"),
                                       tz::db::Params{{"f", company}}).toString().trimmed();
        if (!name.isEmpty())
            cal.name += QStringLiteral(" – ") + name;
    }
    for (const DueItem &c : tz::db::dueChecks(db, regs, company, from, to, today))
        cal.events << dueEvent(c, today);
    return cal;
}

QByteArray dueCalendarText(tz::db::Database &db, const QList<tz::db::PlanRegister> &regs, int company,
                           const QDate &from, const QDate &to, const QDateTime &stamp)
{
    // The planning state of every event is judged on the stamp's local date, not on its UTC date.
    return tz::ical::write(dueCalendar(db, regs, company, from, to, stamp.toLocalTime().date()), stamp);
}

} // namespace tz::app
