#pragma once
// iCalendar files (RFC 5545) of due dates: one all-day event per item and
// check. Knows nothing of the database: the caller passes the events. The
// text is UTF-8 with CRLF line ends, content lines folded at 75 octets
// (never inside a UTF-8 sequence) and TEXT values escaped.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tz::ical {

struct Event
{
    QString uid;          // stable for an item and its check: a new file updates the event
    QDate date;           // the all-day event's day
    QString summary;
    QString description;  // may hold line breaks
    QString location;
    QStringList categories;
};

struct Calendar
{
    QString name;         // X-WR-CALNAME, the name a calendar program shows
    QVector<Event> events;
};

// PRODID of the files this program writes.
inline const QString kProductId = QStringLiteral("-//TAVO ZZ//Terminy revizi a prohlidek//CS");

// A TEXT value escaped: backslash, semicolon and comma get a backslash,
// a line break (CRLF, CR or LF) becomes "\n".
QString escapeText(const QString &text);

// One content line (without its line end) folded: at most 75 octets per
// line, continuation lines start with one space, a UTF-8 sequence is never
// split; each line ends with CRLF.
QByteArray foldLine(const QByteArray &line);

// The whole VCALENDAR; `stamp` is the DTSTAMP of every event (UTC).
QByteArray write(const Calendar &calendar, const QDateTime &stamp = QDateTime::currentDateTimeUtc());

} // namespace tz::ical
