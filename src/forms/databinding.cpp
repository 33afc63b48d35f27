/*
 * Binds widgets to fields of a dataset's current row. bind records the widget, the field and a
 * cleaned caption and sets length limits. load pushes the row's values into the widgets and
 * remembers what each shows. readWidget converts a widget back and keeps the stored value whenever
 * the widget still shows what was loaded. commit converts every widget before writing any;
 * commitWidget and commitEach write one at a time and start editing only on a change. storeCardRow
 * date-stamps and posts an edited row.
 */
#include "databinding.h"
#include "prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace tz::gui {

using tz::db::Field;
using tz::db::FieldType;

void FieldBinder::bind(QWidget *w, const QString &field, const QString &caption)
{
    // Example: the caption "&Datum:" becomes "Datum"; the accelerator mark and the trailing colon
    // are dropped.
    QString shown = caption;
    shown.remove(QLatin1Char('&'));
    if (shown.endsWith(QLatin1Char(':')))
        shown.chop(1);
    // shown stays invalid until the first load.
    m_bindings.push_back({w, field, shown.trimmed()});
    const Field *f = m_ds->findField(field);
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        // A size of 0 sets no limit.
        if (f && f->type() == FieldType::String && f->size() > 0)
            le->setMaxLength(f->size());
        if (f && f->type() == FieldType::Date)
            le->setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    }
    if (auto *cb = qobject_cast<QComboBox *>(w))
        if (f && f->type() == FieldType::String && f->size() > 0 && cb->lineEdit())
            cb->lineEdit()->setMaxLength(f->size());
}

void FieldBinder::setCaption(const QString &field, const QString &caption)
{
    // Matches case-insensitively and renames every binding of the field.
    for (Binding &b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            b.caption = caption;
}

QString FieldBinder::editText(const Field *f)
{
    if (!f)
        return {};
    // Numeric fields use their display text; every other type uses its string value.
    if (f->type() == FieldType::Float || tz::db::isNumeric(f->type()))
        return f->displayText();
    return f->asString();
}

namespace {

// An edit limits what the user types to the field's size, but a stored value
// that is longer (data of older installations) is shown whole, never cut.
void fitMaxLength(QLineEdit *le, const Field *f, const QString &text)
{
    if (!le)
        return;
    // 32767 is QLineEdit's own default limit. Example: size 20 with a stored 25-character text
    // gives a limit of 25.
    const int limit = f->type() == FieldType::String && f->size() > 0 ? f->size() : 32767;
    le->setMaxLength(std::max<int>(limit, text.size()));
}

} // namespace

namespace {

// The widget's value as the user sees and edits it.
QVariant widgetValue(const QWidget *w)
{
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->text();
    if (auto *pe = qobject_cast<const QPlainTextEdit *>(w))
        return pe->toPlainText();
    if (auto *ch = qobject_cast<const QCheckBox *>(w))
        return ch->isChecked();
    if (auto *cb = qobject_cast<const QComboBox *>(w))
        return cb->currentText();
    return {};
}

} // namespace

FieldBinder::Binding *FieldBinder::bindingOf(const QWidget *w)
{
    for (Binding &b : m_bindings)
        if (b.widget == w)
            return &b;
    return nullptr;
}

void FieldBinder::loadBinding(Binding &b, const Field *f)
{
    QWidget *w = b.widget;
    // An editable combo's edit is fitted first; the combo itself then falls to the QComboBox
    // branch below.
    if (auto *cb = qobject_cast<QComboBox *>(w); cb && cb->lineEdit())
        fitMaxLength(cb->lineEdit(), f, editText(f));
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        fitMaxLength(le, f, editText(f));
        le->setText(editText(f));
    }
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        pe->setPlainText(f->asString());
    else if (auto *ch = qobject_cast<QCheckBox *>(w))
        ch->setChecked(f->asBoolean());
    else if (auto *cb = qobject_cast<QComboBox *>(w)) {
        if (cb->isEditable()) {
            cb->setCurrentText(editText(f));
        } else {
            // a stored text no item holds is shown as one more item, marked
            // as the stored one, and stays until another row is shown
            constexpr int kStoredRole = Qt::UserRole + 77;
            // Removes the items from the end, so removals do not shift indices not yet visited.
            for (int i = cb->count() - 1; i >= 0; --i)
                if (cb->itemData(i, kStoredRole).toBool())
                    cb->removeItem(i);
            const QString text = editText(f);
            int at = cb->findText(text);
            // An empty text adds no item. findText then gives -1, and setCurrentIndex(-1) leaves
            // nothing selected.
            if (at < 0 && !text.isEmpty()) {
                cb->addItem(text);
                at = cb->count() - 1;
                cb->setItemData(at, true, kStoredRole);
            }
            cb->setCurrentIndex(at);
        }
    }
    // Recorded after setting, in the widget's own form, which is the form readWidget compares
    // against.
    b.shown = widgetValue(w);
}

void FieldBinder::load()
{
    for (Binding &b : m_bindings) {
        const Field *f = m_ds->findField(b.field);
        if (b.widget && f)
            loadBinding(b, f);
    }
}

void FieldBinder::loadField(const QString &field)
{
    const Field *f = m_ds->findField(field);
    if (!f)
        return;
    for (Binding &b : m_bindings)
        if (b.widget && b.field.compare(field, Qt::CaseInsensitive) == 0)
            loadBinding(b, f);
}

QWidget *FieldBinder::widgetOf(const QString &field) const
{
    for (const Binding &b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

QString FieldBinder::fieldOf(const QWidget *w) const
{
    for (const Binding &b : m_bindings)
        if (b.widget == w)
            return b.field;
    return {};
}

bool FieldBinder::readWidget(QWidget *w, Field *f, QVariant *out, QWidget *parentForMessages, QVariant *raw) const
{
    QString caption;
    QVariant shown;
    // When a widget is bound more than once, the last binding's caption and shown value are used.
    for (const Binding &b : m_bindings)
        if (b.widget == w) {
            caption = b.caption;
            shown = b.shown;
        }
    const QVariant v = widgetValue(w);
    if (raw)
        *raw = v;
    // the value as shown, untouched: the stored value stays exactly as it is
    if ((shown.isValid() && v == shown) || (v.typeId() == QMetaType::QString && v.toString() == editText(f))) {
        *out = f->value();
        return true;
    }
    try {
        *out = f->convert(v, caption);
    } catch (const tz::db::Error &e) {
        w->setFocus();
        showError(parentForMessages, e.userText());
        return false;
    }
    return true;
}

bool FieldBinder::commitWidget(QWidget *w, QWidget *parentForMessages, bool *changed)
{
    if (changed)
        *changed = false;
    Field *f = m_ds->findField(fieldOf(w));
    // An unbound widget, a field the dataset lacks and a calculated field all write nothing and
    // count as success.
    if (!w || !f || f->isCalculated())
        return true;
    QVariant v, raw;
    if (!readWidget(w, f, &v, parentForMessages, &raw))
        return false;
    // the row now holds what the widget shows
    if (Binding *b = bindingOf(w))
        b->shown = raw;
    const QVariant cur = f->value();
    // Nullness is compared as well, so a null and a non-null value that compare equal still count
    // as a change.
    if (cur == v && cur.isNull() == v.isNull())
        return true;
    // Editing starts only when a value differs, so an unchanged browsing row stays browsing.
    if (!m_ds->isEditing())
        m_ds->edit();
    f->setValue(v);
    if (changed)
        *changed = true;
    return true;
}

bool FieldBinder::commitEach(QWidget *parentForMessages)
{
    for (const Binding &b : m_bindings)
        if (b.widget && !commitWidget(b.widget, parentForMessages))
            return false;
    return true;
}

bool FieldBinder::commit(QWidget *parentForMessages)
{
    // convert everything first, so that a bad value leaves the row untouched
    struct Taken
    {
        Binding *binding;
        Field *field;
        QVariant value, raw;
    };
    QVector<Taken> values;
    // First pass: every value is converted, and nothing is written yet.
    for (Binding &b : m_bindings) {
        Field *f = m_ds->findField(b.field);
        if (!b.widget || !f || f->isCalculated())
            continue;
        QVariant v, raw;
        // The first bad value returns here, before any field of the row has been set.
        if (!readWidget(b.widget, f, &v, parentForMessages, &raw))
            return false;
        values.push_back({&b, f, v, raw});
    }
    // Second pass: the values are written. This does not call edit(), so the dataset must already
    // be editing.
    for (Taken &t : values) {
        t.binding->shown = t.raw;
        if (!(t.field->value() == t.value) || t.field->value().isNull() != t.value.isNull())
            t.field->setValue(t.value);
    }
    return true;
}

bool storeCardRow(QWidget *parent, tz::db::Dataset &ds, const std::function<bool()> &commit, const QString &stampField)
{
    try {
        if (!commit())
            return false;
        // A browsing row that commit left unchanged is neither stamped nor posted, and the result
        // is still true.
        if (ds.isEditing()) {
            // The stamp is today's date, set after the edits so it is posted with them.
            ds.setFieldValue(stampField, QDate::currentDate());
            ds.post();
        }
    } catch (const tz::db::Error &e) {
        showError(parent, e.userText());
        return false;
    }
    return true;
}

} // namespace tz::gui
