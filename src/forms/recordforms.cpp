/*
 * Opens record windows by form class name. A registry maps each name to a factory, and any name
 * without one gets the generic TGeneralCard built from the dataset's fields. TGeneralCard lays out
 * one input per stored field, lets the binder copy values in when it is built and back on OK, then
 * posts the row; cancelling cancels the dataset. showForViewingOnly turns any built form into a
 * view by locking its inputs and save buttons and adding a banner.
 */
#include "recordforms.h"
#include "windowsize.h"
#include "prompts.h"
#include "formwidgets.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTextEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tz::gui {

using tz::db::FieldType;

static QHash<QString, RecordFormFactory> &registry()
{
    // The registry is a function-local static, so it exists on first use, even when a registration
    // runs during static initialization elsewhere.
    static QHash<QString, RecordFormFactory> r;
    return r;
}

void registerRecordForm(const QString &formClass, RecordFormFactory factory)
{
    // insert replaces any factory registered earlier under the same name.
    registry().insert(formClass, std::move(factory));
}

QDialog *createRecordForm(const QString &formClass, tz::db::TDM &dm, const tz::db::OpenTarget &target, bool inserting,
                          QWidget *parent)
{
    if (auto it = registry().constFind(formClass); it != registry().constEnd())
        return (*it)(dm, target, inserting, parent);
    // The fallback uses only target.editSet and the class name, which becomes the card's object
    // name; dm and inserting are not passed on.
    return new TGeneralCard(target.editSet, formClass, parent);
}

void showForViewingOnly(QDialog *form, const QString &note, const QString &explanation)
{
    for (QLineEdit *e : form->findChildren<QLineEdit *>())
        e->setReadOnly(true);
    for (QPlainTextEdit *e : form->findChildren<QPlainTextEdit *>())
        e->setReadOnly(true);
    for (QTextEdit *e : form->findChildren<QTextEdit *>())
        e->setReadOnly(true);
    for (QAbstractSpinBox *e : form->findChildren<QAbstractSpinBox *>())
        e->setReadOnly(true);
    // Combo boxes are disabled rather than made read-only, because QComboBox has no read-only
    // state.
    for (QComboBox *c : form->findChildren<QComboBox *>())
        c->setEnabled(false);
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        // check boxes, radio buttons and the checkable choices of a card (types) fix a value
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || b->isCheckable()) {
            b->setEnabled(false);
            continue;
        }
        // Mnemonic ampersands are removed, so "&OK" still compares as OK. Other push buttons, such
        // as Zrušit, stay enabled so the form can still be closed.
        const QString text = b->text().remove(QLatin1Char('&')).trimmed();
        if (text.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0 || text.startsWith(QStringLiteral("Uložit")))
            b->setEnabled(false);
    }
    form->setWindowTitle(form->windowTitle() + QStringLiteral(" – ") + note);
    // The banner is added only when the top layout is a box layout, at index 0 so that it sits
    // above everything. Other layouts get the title change alone.
    if (auto *box = qobject_cast<QBoxLayout *>(form->layout())) {
        auto *banner = new QLabel(explanation);
        banner->setObjectName(QStringLiteral("ViewOnlyNote"));
        banner->setWordWrap(true);
        banner->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; border: 1px solid #d9b84a; padding: 4px; }"));
        box->insertWidget(0, banner);
    }
}

TGeneralCard::TGeneralCard(tz::db::Dataset *ds, const QString &caption, QWidget *parent)
    : QDialog(parent), m_ds(ds), m_binder(ds)
{
    setWindowTitle(QStringLiteral("Karta záznamu"));
    tz::gui::guardRecordForm(this);
    setObjectName(caption);
    auto *lay = new QVBoxLayout(this);
    // "NOVÁ" is shown only when the dataset is editing in Insert state. Editing an existing row,
    // or not editing, shows the plain title.
    auto *title = new QLabel(ds->isEditing() && ds->state() == tz::db::Dataset::State::Insert
                                 ? QStringLiteral("<b>NOVÁ EVIDENČNÍ KARTA</b>")
                                 : QStringLiteral("<b>Evidenční karta</b>"));
    lay->addWidget(title);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *form = new QFormLayout(inner);
    const tz::db::TableInfo *t = ds->database()->table(ds->updateTable());
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const tz::db::Field *f = ds->fieldAt(i);
        // Calculated fields are skipped, and so are fields with no column in the update table.
        // When that table is not known (t is null), only calculated fields are skipped.
        if (f->isCalculated() || (t && !t->column(f->name())))
            continue;
        QWidget *w = nullptr;
        switch (f->type()) {
        // Graphic and Blob fields get neither a widget nor a binding.
        case FieldType::Graphic:
        case FieldType::Blob:
            continue;
        case FieldType::Boolean:
            w = new QCheckBox;
            break;
        case FieldType::Memo: {
            auto *pe = new QPlainTextEdit;
            pe->setFixedHeight(70);
            w = pe;
            break;
        }
        default:
            w = new QLineEdit;
        }
        w->setObjectName(f->name());
        form->addRow(f->label(), w);
        // The widget carries the field's name as its object name and is bound to that field.
        // Values are filled by load after the loop, once all bindings exist.
        m_binder.bind(w, f->name());
    }
    scroll->setWidget(inner);
    lay->addWidget(scroll);
    auto *bb = new QDialogButtonBox;
    auto *ok = bb->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Okbtn"));
    auto *cancel = bb->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancelbtn"));
    connect(ok, &QPushButton::clicked, this, &TGeneralCard::OkbtnClick);
    connect(cancel, &QPushButton::clicked, this, &TGeneralCard::CancelbtnClick);
    lay->addWidget(bb);
    m_binder.load();
    tz::gui::fitWindow(this, QSize(520, 640));
}

void TGeneralCard::OkbtnClick()
{
    try {
        // Edit is started when needed so the binder can write into the row. When commit returns
        // false, the card stays open and post is not called.
        if (!m_ds->isEditing())
            m_ds->edit();
        if (!m_binder.commit(this))
            return;
        m_ds->post();
    } catch (const tz::db::Error &e) {
        showError(this, e.userText());
        return;
    }
    accept();
}

void TGeneralCard::CancelbtnClick()
{
    // Escape and the window's close button come here through reject, so every exit other than OK
    // cancels the dataset's pending changes.
    m_ds->cancel();
    QDialog::reject();
}

void TGeneralCard::reject()
{
    CancelbtnClick();
}

} // namespace tz::gui
