/*
 * Builds the spreadsheet document of a main-window list: an optional heading for planning lists,
 * the owner's name and logo from the Majitel set, the column titles, and one typed cell per field
 * for each record. cellOf turns one stored value into a cell according to its field's type.
 * listDocument picks the fields, either those named by the caller or the visible ones ordered by
 * position, then walks every record by index.
 */
#include "listdocument.h"
#include <algorithm>

namespace tz::app {

using tz::db::Field;
using tz::db::FieldType;
using tz::xlsx::CellValue;

// Integer kinds become numbers with the whole-number format "0", and floats become plain numbers.
// A Date field gives a date cell only when the value really holds a QDate, otherwise its text.
// Pictures and blobs stay empty; every other type goes in as the field's display text.
static CellValue cellOf(const QVariant &v, const Field *f)
{
    if (v.isNull() || !v.isValid())
        return CellValue::empty();
    switch (f->type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return CellValue::fromNumber(v.toDouble(), QStringLiteral("0"));
    case FieldType::Float:
        return CellValue::fromNumber(v.toDouble());
    case FieldType::Date:
        return v.typeId() == QMetaType::QDate ? CellValue::fromDate(v.toDate(), QStringLiteral("d.m.yyyy"))
                                              : CellValue::fromText(v.toString());
    case FieldType::Graphic:
    case FieldType::Blob:
        return CellValue::empty();
    default:
        return CellValue::fromText(Field::textOf(v, f->type(), true));
    }
}

// Empty, invalid or zero parts are left out, so no company text, an invalid day and withdrawn 0
// give an empty heading. Company text "X", day 31.1.2027 and withdrawn 3 give three parts joined
// by " – ".
QString planningHeading(const tz::db::TDM &dm, const QDate &planDay, int withdrawn)
{
    QStringList parts;
    const QString company = dm.selectedCompany() == 999 ? QStringLiteral("Všechny firmy") : dm.companyText();
    if (!company.isEmpty())
        parts << QStringLiteral("Firma: ") + company;
    if (planDay.isValid())
        parts << QStringLiteral("plánováno ke dni %1").arg(planDay.toString(QStringLiteral("d.M.yyyy")));
    if (withdrawn > 0)
        parts << QStringLiteral("vynecháno vyřazených z provozu: %1").arg(withdrawn);
    return parts.join(QStringLiteral(" – "));
}

tz::ListDocument listDocument(tz::db::TDM &dm, tz::db::Dataset &list, const QString &registerName, bool planning,
                              const QStringList &fieldsIn, int withdrawn)
{
    tz::ListDocument doc;
    doc.title = tz::listTitle(registerName, planning);
    if (planning)
        doc.subtitle = planningHeading(dm, list.param(QStringLiteral("_Datum")).toDate(), withdrawn);
    // The owner set is opened on demand, and only its first row supplies the name and logo; an
    // empty set leaves both unset.
    tz::db::Dataset &owner = dm.Majitel;
    if (!owner.isOpen())
        owner.open();
    if (!owner.isEmpty()) {
        owner.first();
        doc.organisation = owner.field(QStringLiteral("FIRMA"))->asString();
        const QByteArray logo = owner.field(QStringLiteral("Logo"))->asBytes();
        if (!logo.isEmpty())
            doc.logo.loadFromData(logo);
    }
    QVector<const Field *> fields;
    if (fieldsIn.isEmpty()) {
        for (int i = 0; i < list.fieldCount(); ++i)
            if (list.fieldAt(i)->isVisible())
                fields << list.fieldAt(i);
        // stable_sort keeps the field order among fields with equal positions.
        std::stable_sort(fields.begin(), fields.end(), [](const Field *a, const Field *b) { return a->position() < b->position(); });
    } else {
        // Names the list does not know are skipped, so there can be fewer columns than names
        // given.
        for (const QString &n : fieldsIn)
            if (const Field *f = list.findField(n))
                fields << f;
    }
    for (const Field *f : fields)
        doc.columns << f->label();
    const int n = list.recordCount();
    doc.rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        std::vector<CellValue> row;
        row.reserve(size_t(fields.size()));
        for (const Field *f : fields) {
            const QVariant v = list.value(r, f->column());
            // a code with a name (a company's number, a function's letter) goes in as the name
            const QString named = f->hasValueNames() ? list.shownText(r, f) : QString();
            // For a field with value names, the shown text replaces the stored code; a null value
            // still goes through cellOf and comes out empty.
            row.push_back(f->hasValueNames() && !v.isNull() ? CellValue::fromText(named) : cellOf(v, f));
        }
        doc.rows.push_back(std::move(row));
    }
    return doc;
}

} // namespace tz::app
