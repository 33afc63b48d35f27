/*
 * Turns events into iCalendar text. write emits each content line through addLine, which joins
 * name and value, encodes the result as UTF-8 and hands the octets to foldLine. Free-text values
 * pass through escapeText first, while fixed values and dates go in unescaped. Folding works on
 * the encoded octets because the line limit counts octets, not characters.
 */
#include "icalendar.h"

namespace tz::ical {

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // 'a,b;c' becomes 'a\,b\;c', because these characters separate values and parameters, so a
        // literal one must be escaped.
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\n");
            // CRLF counts as one break: the LF after a CR is skipped, so 'x' CR LF 'y' gives a
            // single '\n', not two.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            // other control characters are not allowed in TEXT
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray foldLine(const QByteArray &line)
{
    constexpr qsizetype kMax = 75;
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    qsizetype pos = 0;
    bool first = true;
    while (true) {
        // a continuation line's leading space counts within its 75 octets
        const qsizetype room = first ? kMax : kMax - 1;
        // Once the rest fits, it is written and the function returns; an empty input still yields
        // a bare CRLF.
        if (line.size() - pos <= room) {
            if (!first)
                out += ' ';
            out += line.mid(pos);
            out += "\r\n";
            return out;
        }
        // A 200-octet ASCII line gives 75 octets, then a space and 74, then a space and the last
        // 51.
        qsizetype cut = pos + room;
        // never inside a UTF-8 sequence: back to the start of the character
        while (cut > pos && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        if (cut == pos)
            cut = pos + room;   // not UTF-8 at all: cut where the octets end
        if (!first)
            out += ' ';
        out += line.mid(pos, cut - pos);
        out += "\r\n";
        pos = cut;
        first = false;
    }
}

namespace {

void addLine(QByteArray &out, const QString &name, const QString &value)
{
    out += foldLine((name + QLatin1Char(':') + value).toUtf8());
}

QString dateValue(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

QByteArray write(const Calendar &calendar, const QDateTime &stamp)
{
    // The stamp is converted to UTC before the Z suffix is written, whatever time zone the
    // caller's value is in.
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QByteArray out;
    addLine(out, QStringLiteral("BEGIN"), QStringLiteral("VCALENDAR"));
    addLine(out, QStringLiteral("VERSION"), QStringLiteral("2.0"));
    addLine(out, QStringLiteral("PRODID"), kProductId);
    addLine(out, QStringLiteral("CALSCALE"), QStringLiteral("GREGORIAN"));
    addLine(out, QStringLiteral("METHOD"), QStringLiteral("PUBLISH"));
    if (!calendar.name.isEmpty())
        addLine(out, QStringLiteral("X-WR-CALNAME"), escapeText(calendar.name));
    for (const Event &e : calendar.events) {
        // An event without a valid date is left out entirely, since neither DTSTART nor DTEND
        // could be written.
        if (!e.date.isValid())
            continue;
        addLine(out, QStringLiteral("BEGIN"), QStringLiteral("VEVENT"));
        addLine(out, QStringLiteral("UID"), escapeText(e.uid));
        addLine(out, QStringLiteral("DTSTAMP"), dtstamp);
        // an all-day event: the day itself up to the next day (exclusive)
        addLine(out, QStringLiteral("DTSTART;VALUE=DATE"), dateValue(e.date));
        // QDate handles month and year ends, so the exclusive end is always the following calendar
        // day.
        addLine(out, QStringLiteral("DTEND;VALUE=DATE"), dateValue(e.date.addDays(1)));
        addLine(out, QStringLiteral("SUMMARY"), escapeText(e.summary));
        if (!e.description.isEmpty())
            addLine(out, QStringLiteral("DESCRIPTION"), escapeText(e.description));
        if (!e.location.isEmpty())
            addLine(out, QStringLiteral("LOCATION"), escapeText(e.location));
        if (!e.categories.isEmpty()) {
            QStringList cats;
            for (const QString &c : e.categories)
                cats << escapeText(c);
            // Each category is escaped on its own and then joined with a bare comma, so a comma
            // inside a category stays part of it.
            addLine(out, QStringLiteral("CATEGORIES"), cats.join(QLatin1Char(',')));
        }
        // the day stays free in the calendar
        addLine(out, QStringLiteral("TRANSP"), QStringLiteral("TRANSPARENT"));
        addLine(out, QStringLiteral("END"), QStringLiteral("VEVENT"));
    }
    addLine(out, QStringLiteral("END"), QStringLiteral("VCALENDAR"));
    return out;
}

} // namespace tz::ical
