/*
 * Turns a stored inspection result in either vocabulary into one enum value, and turns that value
 * back into the words of the history window or of the mass entry. It also builds the number
 * printed on an accessory protocol, from the inspection's own number or from its kind, order and
 * day.
 */
#include "inspectionresult.h"

#include <QDate>

namespace tz {

InspectionResult inspectionResult(const QVariant &stored)
{
    if (stored.isNull())
        return InspectionResult::None;
    const QString v = stored.toString().trimmed();
    if (v.isEmpty())
        return InspectionResult::None;
    // The literals hold non-ASCII letters, so they are read as UTF-8. The comparison ignores case,
    // and v has already been trimmed, so " vyhověl " gives Passed.
    auto is = [&v](const char *word) { return v.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0; };
    if (is("Vyhovuje") || is("Vyhověl"))
        return InspectionResult::Passed;
    if (is("Nevyhovuje") || is("Nevyhověl"))
        return InspectionResult::Failed;
    if (is("Opraven"))
        return InspectionResult::Repaired;
    // Any other non-blank text is Other, and both word functions map Other to an empty string.
    return InspectionResult::Other;
}

QString inspectionResultWord(InspectionResult r)
{
    switch (r) {
    case InspectionResult::Passed:
        return QStringLiteral("Vyhovuje");
    case InspectionResult::Failed:
        return QStringLiteral("Nevyhovuje");
    case InspectionResult::Repaired:
        return QStringLiteral("Opraven");
    default:
        return {};
    }
}

QString massResultWord(InspectionResult r)
{
    switch (r) {
    case InspectionResult::Passed:
        return QStringLiteral("Vyhověl");
    case InspectionResult::Failed:
        return QStringLiteral("Nevyhověl");
    case InspectionResult::Repaired:
        return QStringLiteral("Opraven");
    default:
        return {};
    }
}

QStringList inspectionResultWords()
{
    // Listed as Passed, Repaired, Failed, which is not the enum's order.
    return {inspectionResultWord(InspectionResult::Passed), inspectionResultWord(InspectionResult::Repaired),
            inspectionResultWord(InspectionResult::Failed)};
}

QString inspectionResultConclusion(const QVariant &stored)
{
    return inspectionResultWord(inspectionResult(stored));
}

QString accessoryProtocolNumber(const QVariant &own, const QVariant &druh, const QVariant &poradi, const QVariant &datum)
{
    // A null value, a blank string or "0" all count as having no own number.
    const QString number = own.isNull() ? QString() : own.toString().trimmed();
    if (!number.isEmpty() && number != QLatin1String("0"))
        return number;
    // Takes a QDate as it is, or the first ten characters of text as an ISO date, so a text that
    // also holds a time still gives its day.
    const QDate day = datum.typeId() == QMetaType::QDate ? datum.toDate() : QDate::fromString(datum.toString().left(10), Qt::ISODate);
    // With no order number or no readable day no number is built, and the protocol gets an empty
    // string.
    if (poradi.isNull() || !day.isValid())
        return {};
    // Kind "R" with order "41" gives "R41/" followed by the day written as yyyyMMdd.
    return QStringLiteral("%1%2/%3").arg(druh.toString().trimmed(), poradi.toString().trimmed(), day.toString(QStringLiteral("yyyyMMdd")));
}

} // namespace tz
