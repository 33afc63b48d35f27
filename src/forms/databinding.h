#pragma once
// Data-aware edits: widgets bound to fields of a dataset's current row. The
// values are written into the row when the form commits; a value that does not
// convert is reported at its field and nothing of the form is written.
#include "dataset.h"

#include <QPointer>
#include <QVector>

#include <functional>

class QWidget;

namespace tz::gui {

class FieldBinder
{
public:
    explicit FieldBinder(tz::db::Dataset *ds) : m_ds(ds) {}
    tz::db::Dataset *dataset() const { return m_ds; }

    // Binds QLineEdit, QPlainTextEdit, QCheckBox, QComboBox (editable: its text)
    // or QDateEdit-free date edits (QLineEdit with a date field) to a field.
    // `caption` names the field in messages (the label the form shows it under;
    // default: the field's Czech caption).
    void bind(QWidget *w, const QString &field, const QString &caption = {});
    // Names a bound field in messages by another caption.
    void setCaption(const QString &field, const QString &caption);
    // Shows the row's values in the bound widgets. A widget that still shows
    // what load() put into it writes nothing back: the stored value stays as
    // it is, also one the widget cannot show exactly (an empty check box,
    // line breaks of another system). A list that offers fixed items shows a
    // stored text none of them holds as one more item (gone again when the
    // next row is shown).
    void load();
    // Writes every bound widget into the row (the dataset must be editing).
    // Returns false, with the message shown and the field focused, on a bad value.
    bool commit(QWidget *parentForMessages);
    // Writes one bound widget into the row, putting a browsing row into edit
    // state when its value changes. False, with the message shown and the
    // widget focused, on a bad value (the row keeps its value).
    bool commitWidget(QWidget *w, QWidget *parentForMessages, bool *changed = nullptr);
    // commitWidget for every bound widget in turn: a browsing row goes into
    // edit state only when something changed. False at the first bad value.
    bool commitEach(QWidget *parentForMessages);
    // Shows the row's value of one field again in the widgets bound to it.
    void loadField(const QString &field);
    // The widget bound to a field (the first one), or null.
    QWidget *widgetOf(const QString &field) const;
    // The field a widget is bound to; empty when it is not bound.
    QString fieldOf(const QWidget *w) const;
    // Text of a value as an edit shows it.
    static QString editText(const tz::db::Field *f);

private:
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        QString caption;
        // what the widget showed right after the row's value was put into it
        // (or last taken from it): while it shows the same, the user has not
        // changed it and the row keeps its stored value untouched
        QVariant shown;
    };
    void loadBinding(Binding &b, const tz::db::Field *f);
    bool readWidget(QWidget *w, tz::db::Field *f, QVariant *out, QWidget *parentForMessages, QVariant *raw = nullptr) const;
    Binding *bindingOf(const QWidget *w);
    tz::db::Dataset *m_ds;
    QVector<Binding> m_bindings;
};

// "OK" of a record card: `commit` takes the window's edits into the row
// (false: a bad value, already told to the user); a row being edited or
// inserted gets today's date in `stampField` and is stored. An engine error is
// shown and nothing is stored. True when the row is stored or unchanged.
bool storeCardRow(QWidget *parent, tz::db::Dataset &ds, const std::function<bool()> &commit, const QString &stampField);

} // namespace tz::gui
