/*
 * Gives the abstract report data source its shared behaviour and implements the in-memory table.
 * ReportDataSource derives widths, case-insensitive lookup, numbers and the expression value
 * record from the subclass's fieldType, text, fullText and isNull. MemoryDataSource keeps columns
 * and QVariant rows with a cursor m_cur, turns cells into display text and numbers by their
 * QVariant type, and counts each step onto a row in m_steps.
 */
#include "datasource.h"

#include <QDate>

namespace tz::rep {

int ReportDataSource::displayWidth(int i) const
{
    // Strings and memos get 20 characters, Booleans 4, every other type 10.
    switch (fieldType(i)) {
    case SourceFieldType::String:
    case SourceFieldType::Memo: return 20;
    case SourceFieldType::Boolean: return 4;
    default: return 10;
    }
}

int ReportDataSource::fieldIndex(const QString &name) const
{
    // Linear scan; when two names differ only in case, the first wins.
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The display text read as a number, 0 when it cannot be read.
double ReportDataSource::number(int i) const { return readNumberOr0(text(i)); }

TCalcType ReportDataSource::value(int i) const
{
    TCalcType v;
    const SourceFieldType t = fieldType(i);
    v.null = isNull(i);
    // Memo fields take fullText, which defaults to text, so expressions see the whole value.
    v.text = (t == SourceFieldType::Memo) ? fullText(i) : text(i);
    switch (t) {
    case SourceFieldType::String:
    case SourceFieldType::Memo:
        v.kind = TCalcType::kText;
        // Texts carry a number as well, read from the text: "12" gives 12, "abc" gives 0.
        v.number = readNumberOr0(v.text);
        break;
    case SourceFieldType::Integer:
    case SourceFieldType::Float:
        v.kind = TCalcType::kNumber;
        v.number = number(i);
        break;
    default:
        v.kind = TCalcType::kOther;
        v.number = number(i);
        break;
    }
    return v;
}

QString MemoryDataSource::fieldLabel(int i) const
{
    const Column &c = m_columns.at(size_t(i));
    // A column without a label is shown by its name.
    return c.label.isEmpty() ? c.name : c.label;
}

void MemoryDataSource::first()
{
    // A step is counted only when a row is landed on; an empty table leaves m_steps unchanged.
    m_cur = 0;
    if (!eof())
        ++m_steps;
}

void MemoryDataSource::next()
{
    // With 2 rows, first() makes steps 1, next() steps 2, and the next next() reaches eof leaving
    // steps at 2; further calls at eof change nothing.
    if (!eof())
        ++m_cur;
    if (!eof())
        ++m_steps;
}

bool MemoryDataSource::moveTo(int row)
{
    // An out-of-range row returns false and leaves the cursor where it was; moveTo never counts a
    // step.
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    m_cur = row;
    return true;
}

QVariant MemoryDataSource::cell(int i) const
{
    // At eof, or past the end of a short row, the cell is an invalid QVariant and so reads as
    // null.
    if (eof() || i < 0 || i >= int(m_rows[size_t(m_cur)].size()))
        return {};
    return m_rows[size_t(m_cur)].at(i);
}

QString MemoryDataSource::text(int i) const
{
    const QVariant v = cell(i);
    if (v.isNull())
        return {};
    // Dates as d.M.yyyy, doubles through numberText, Booleans as "Ano"/"Ne", and pictures give no
    // text.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("d.M.yyyy"));
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    if (v.typeId() == QMetaType::QImage)
        return {};
    return v.toString();
}

double MemoryDataSource::number(int i) const
{
    const QVariant v = cell(i);
    // Dates go through dateToNumber, Booleans give 1 or 0, numeric types convert directly, and
    // anything else is read from its display text.
    if (v.typeId() == QMetaType::QDate)
        return dateToNumber(v.toDate());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return readNumberOr0(text(i));
}

bool MemoryDataSource::isNull(int i) const { return cell(i).isNull(); }

QImage MemoryDataSource::picture(int i) const
{
    const QVariant v = cell(i);
    // A cell that is not an image gives a null QImage.
    return v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage();
}

} // namespace tz::rep
