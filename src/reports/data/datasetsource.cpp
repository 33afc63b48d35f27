/*
 * Wraps a database dataset as report data, numbering fields so that the dataset's own fields come
 * first and the fields added by addEmptyField or addConstantField follow. Report labels are looked
 * up by lower-cased name before the field's own label. Database errors from opening or stepping
 * are caught and kept as text; a failed step sets a flag that keeps eof() true until first() or
 * open() succeeds. In current-row mode the stepping calls only toggle a past-the-row flag, so the
 * report sees one row or none.
 */
#include "datasetsource.h"

#include <algorithm>

#include "dataset.h"

namespace tz::rep {

using tz::db::FieldType;

DatasetSource::DatasetSource(tz::db::Dataset *dataset) : m_ds(dataset) {}

// Keys are lower-cased so that a label set for "dat_plan_1" is found for a field named DAT_PLAN_1;
// setting the same name again replaces the label.
void DatasetSource::setLabel(const QString &field, const QString &label) { m_labels.insert(field.toLower(), label); }

void DatasetSource::addEmptyField(const QString &name, const QString &label)
{
    // Nothing is appended for a name the dataset already has or one added before, so a name never
    // appears twice among the fields.
    if (m_ds && m_ds->findField(name))
        return;
    for (const Extra &e : m_extra)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return;
    m_extra.push_back({name, label, {}});
}

void DatasetSource::addConstantField(const QString &name, const QString &value, const QString &label)
{
    // When the dataset has the field, no extra exists and the loop finds nothing, so the dataset's
    // values win and the constant is dropped.
    addEmptyField(name, label);
    for (Extra &e : m_extra)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            e.value = value;
}

const DatasetSource::Extra *DatasetSource::extra(int i) const
{
    // With 5 dataset fields and 2 added ones, i = 5 gives the first added field and i = 7 gives
    // nullptr.
    const int x = i - datasetFields();
    return (x >= 0 && x < int(m_extra.size())) ? &m_extra[size_t(x)] : nullptr;
}

bool DatasetSource::isOpen() const { return m_ds && m_ds->isOpen(); }

bool DatasetSource::open(QString *error)
{
    if (!m_ds)
        return false;
    try {
        // The failure flag and kept error are cleared only when open() returns without throwing;
        // the result is the dataset's own state afterwards.
        m_ds->open();
        m_failed = false;
        m_error.clear();
    } catch (const tz::db::Error &e) {
        m_error = e.userText();
        if (error)
            *error = m_error;
        return false;
    }
    return m_ds->isOpen();
}

void DatasetSource::close()
{
    if (m_ds)
        m_ds->close();
}

int DatasetSource::datasetFields() const { return m_ds ? m_ds->fieldCount() : 0; }

int DatasetSource::fieldCount() const { return datasetFields() + int(m_extra.size()); }

tz::db::Field *DatasetSource::field(int i) const
{
    // Negative indices and those of added fields give nullptr, which the value methods use to tell
    // added fields apart.
    return (i >= 0 && i < datasetFields()) ? m_ds->fieldAt(i) : nullptr;
}

QString DatasetSource::fieldName(int i) const
{
    if (tz::db::Field *f = field(i))
        return f->name();
    const int x = i - datasetFields();
    return (x >= 0 && x < int(m_extra.size())) ? m_extra[size_t(x)].name : QString();
}

QString DatasetSource::fieldLabel(int i) const
{
    // The order is the report label, then the dataset field's label whatever it holds, then a
    // non-empty added label, then the plain name.
    const QString name = fieldName(i);
    const auto it = m_labels.constFind(name.toLower());
    if (it != m_labels.constEnd())
        return *it;
    if (tz::db::Field *f = field(i))
        return f->label();
    const int x = i - datasetFields();
    if (x >= 0 && x < int(m_extra.size()) && !m_extra[size_t(x)].label.isEmpty())
        return m_extra[size_t(x)].label;
    return name;
}

int DatasetSource::displayWidth(int i) const
{
    // the list's own width, else the stored length of a text
    if (tz::db::Field *f = field(i)) {
        if (f->displayWidth() > 0)
            return f->displayWidth();
        // A text without a set width uses its stored size capped at 40: size 60 gives 40, size 12
        // gives 12; everything else falls to the base class.
        if (fieldType(i) == SourceFieldType::String && f->size() > 0)
            return std::min(f->size(), 40);
    }
    return ReportDataSource::displayWidth(i);
}

SourceFieldType DatasetSource::fieldType(int i) const
{
    tz::db::Field *f = field(i);
    // Added fields and out-of-range indices count as text.
    if (!f)
        return SourceFieldType::String;
    switch (f->type()) {
    case FieldType::String: return SourceFieldType::String;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return SourceFieldType::Integer;
    case FieldType::Float: return SourceFieldType::Float;
    case FieldType::Date: return SourceFieldType::Date;
    case FieldType::Boolean: return SourceFieldType::Boolean;
    case FieldType::Memo: return SourceFieldType::Memo;
    case FieldType::Graphic: return SourceFieldType::Graphic;
    case FieldType::Blob: return SourceFieldType::Blob;
    case FieldType::Unknown: break;
    }
    return SourceFieldType::Unknown;
}

bool DatasetSource::hasCurrentRow() const
{
    // A row being edited or inserted counts as present even when recNo() is negative.
    return m_ds->isEditing() || m_ds->recNo() >= 0;
}

void DatasetSource::first()
{
    if (!isOpen())
        return;
    // Rewinds to the single row without touching the dataset or the failure flag.
    if (m_currentOnly) {
        m_pastCurrent = false;
        return;
    }
    try {
        m_failed = false;
        m_ds->first();
    } catch (const tz::db::Error &e) {
        m_error = e.userText();
        m_failed = true;
    }
}

void DatasetSource::next()
{
    // After a failed step nothing moves until first() or open() clears m_failed.
    if (!isOpen() || m_failed)
        return;
    if (m_currentOnly) {
        m_pastCurrent = true;
        return;
    }
    try {
        m_ds->next();
    } catch (const tz::db::Error &e) {
        m_error = e.userText();
        m_failed = true;
    }
}

bool DatasetSource::eof() const
{
    if (!isOpen() || m_failed)
        return true;
    // The row ends after the first next(): first() gives eof() false, next() then gives true.
    if (m_currentOnly)
        return m_pastCurrent || !hasCurrentRow();
    return m_ds->eof();
}

int DatasetSource::position() const
{
    if (eof())
        return -1;
    return m_currentOnly ? 0 : m_ds->recNo();
}

bool DatasetSource::moveTo(int row)
{
    if (!isOpen())
        return false;
    if (m_currentOnly) {
        // Only row 0 exists here; any other row marks the data as past its end and returns false.
        m_pastCurrent = row != 0;
        return !m_pastCurrent && hasCurrentRow();
    }
    try {
        // The error is kept but, unlike next(), does not set the failure flag.
        return m_ds->moveTo(row);
    } catch (const tz::db::Error &e) {
        m_error = e.userText();
        return false;
    }
}

QString DatasetSource::text(int i) const
{
    tz::db::Field *f = field(i);
    // An added field returns its constant on each row and nothing past the end.
    if (!f && extra(i) && !eof())
        return extra(i)->value;
    if (!f || eof())
        return {};
    // Pictures and blobs have no text here; picture() reads graphics.
    if (f->type() == FieldType::Graphic || f->type() == FieldType::Blob)
        return {};
    return f->displayText();
}

QString DatasetSource::fullText(int i) const
{
    tz::db::Field *f = field(i);
    if (!f)
        return text(i);
    if (eof())
        return {};
    // Memos give their whole string here; other fields fall to text().
    if (f->type() == FieldType::Memo)
        return f->asString();
    return text(i);
}

double DatasetSource::number(int i) const
{
    tz::db::Field *f = field(i);
    // Nulls, added fields and the end read as 0; dates become day numbers, booleans 1 or 0, and
    // texts are parsed by readNumberOr0.
    if (!f || eof() || f->isNull())
        return 0;
    switch (f->type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float: return f->asFloat();
    case FieldType::Date: return dateToNumber(f->asDate());
    case FieldType::Boolean: return f->asBoolean() ? 1 : 0;
    case FieldType::String:
    case FieldType::Memo: return readNumberOr0(f->asString());
    default: return 0;
    }
}

bool DatasetSource::isNull(int i) const
{
    tz::db::Field *f = field(i);
    // An added field with an empty value, as addEmptyField makes, is always null.
    if (!f && extra(i))
        return eof() || extra(i)->value.isEmpty();
    return !f || eof() || f->isNull();
}

QImage DatasetSource::picture(int i) const
{
    tz::db::Field *f = field(i);
    if (!f || eof() || f->type() != FieldType::Graphic || f->isNull())
        return {};
    return QImage::fromData(f->asBytes());
}

} // namespace tz::rep
