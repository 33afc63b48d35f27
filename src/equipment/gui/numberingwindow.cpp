/*
 * Two settings dialogs. TFCislaProt edits the fixed texts placed before and after the
 * automatically increased number of three protocol kinds. FormShow loads them from the database
 * into line edits found by object name, and SpeedButton1Click gathers them back into
 * ProtocolSettings and saves them. TFRTech edits the current record of dm.RTech through m_binder,
 * which ties each line edit to a dataset field. It saves with edit/commit/post and can remove the
 * technician. Each dialog ends with done(): 1 for a save, 2 for a cancel, and 3 when TFRTech
 * removes the record.
 */
#include "numberingwindow.h"
#include "windowsize.h"
#include "formwidgets.h"

#include "inspections.h"
#include "prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tz::db::Dataset;
using tz::db::Error;
using namespace tz::gui;

namespace tz::eq {

namespace {

// caption is the row label; before and after become object names of the prefix and suffix boxes,
// and FormShow and SpeedButton1Click look the boxes up by exactly these strings, so the two places
// must spell them alike.
struct NumberingRow
{
    const char *caption, *before, *after;
};
// in the order the window shows them
constexpr NumberingRow numberingRows[] = {{"Revizní protokol ZZ", "Rpred", "RZa"},
                                          {"Záznam o inspekci ZZ", "IPred", "IZa"},
                                          {"Záznam o revizní zkoušce ZZ", "RZPred", "RZZa"}};
// Starting maximum lengths of the prefix and suffix boxes; FormShow may raise a box's limit so
// that a longer stored text fits.
constexpr int BeforeWidth = 30, AfterWidth = 15;

} // namespace

// ---------------------------------------------------------------- TFCislaProt

TFCislaProt::TFCislaProt(tz::db::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFCislaProt"));
    setWindowTitle(QStringLiteral("Nastavení číslování protokolů"));
    auto *lay = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(10);
    // Headings go into row 0, columns 1 to 3, above the prefix, sample and suffix boxes; column 0
    // holds the row captions.
    const QStringList headings{QStringLiteral("Pevná část na začátku (30 znaků)"), QStringLiteral("Automaticky navyšovaná část"),
                               QStringLiteral("Pevná část na konci (15 znaků))")};
    for (int c = 0; c < headings.size(); ++c) {
        auto *h = new QLabel(headings[c]);
        h->setAlignment(Qt::AlignCenter);
        g->addWidget(h, 0, c + 1);
    }
    // Row 0 holds the headings, so the first numbering row goes into row 1.
    int row = 1;
    for (const NumberingRow &r : numberingRows) {
        g->addWidget(new QLabel(QString::fromUtf8(r.caption)), row, 0);
        auto *before = new QLineEdit;
        before->setObjectName(QString::fromLatin1(r.before));
        before->setMaxLength(BeforeWidth);
        before->setMinimumWidth(200);
        before->setAlignment(Qt::AlignRight);
        // The sample only shows where the counter part sits between the two fixed texts:
        // read-only, skipped by Tab because it takes no focus, and painted in the window colour so
        // it reads as not editable.
        auto *sample = new QLineEdit(QStringLiteral("123456789"));
        sample->setReadOnly(true);
        sample->setFocusPolicy(Qt::NoFocus);
        sample->setAlignment(Qt::AlignCenter);
        sample->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
        auto *after = new QLineEdit;
        after->setObjectName(QString::fromLatin1(r.after));
        after->setMaxLength(AfterWidth);
        after->setMinimumWidth(120);
        g->addWidget(before, row, 1);
        g->addWidget(sample, row, 2);
        g->addWidget(after, row, 3);
        ++row;
    }
    // The stretch factors 2 and 1 give the prefix column twice as much of the spare width as the
    // suffix column.
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    lay->addLayout(g);
    lay->addStretch();
    auto *buttons = new QHBoxLayout;
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("SpeedButton1"));
    auto *cancel = namedButton(QStringLiteral("Zrušit"), QStringLiteral("SpeedButton2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFCislaProt::SpeedButton1Click);
    connect(cancel, &QPushButton::clicked, this, &TFCislaProt::SpeedButton2Click);
    // Called at the end of the constructor, so the boxes already hold the stored texts when the
    // dialog first appears.
    FormShow();
}

// findChild searches all descendants by object name and returns null when no widget has that name.
QLineEdit *TFCislaProt::textBox(const QString &field) const
{
    return findChild<QLineEdit *>(field);
}

void TFCislaProt::FormShow()
{
    // If loading throws, the error is shown and s stays default-constructed, so the boxes show its
    // default texts.
    ProtocolSettings s;
    try {
        s = protocolSettings(m_db);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // a stored text longer than the box allows is shown whole
    auto put = [this](const char *field, const QString &text) {
        QLineEdit *e = textBox(QString::fromLatin1(field));
        e->setMaxLength(std::max<int>(e->maxLength(), int(text.size())));
        e->setText(text);
    };
    put("Rpred", s.rPred);
    put("RZa", s.rZa);
    put("IPred", s.iPred);
    put("IZa", s.iZa);
    put("RZPred", s.rzPred);
    put("RZZa", s.rzZa);
}

// Saves the six texts; on a database error the message is shown and the dialog stays open with the
// typed texts, and only a successful save closes it with 1.
void TFCislaProt::SpeedButton1Click()
{
    ProtocolSettings s;
    // the fixed texts are kept as typed, spaces included
    auto text = [this](const char *field) { return textBox(QString::fromLatin1(field))->text(); };
    s.rPred = text("Rpred");
    s.rZa = text("RZa");
    s.iPred = text("IPred");
    s.iZa = text("IZa");
    s.rzPred = text("RZPred");
    s.rzZa = text("RZZa");
    try {
        saveProtocolSettings(m_db, s);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    done(1);
}

// Result 2 tells the caller nothing was saved.
void TFCislaProt::SpeedButton2Click()
{
    done(2);
}

// QDialog calls reject for Escape and for the window's close button, so those end like the cancel
// button, with 2.
void TFCislaProt::reject()
{
    SpeedButton2Click();
}

// ---------------------------------------------------------------- TFRTech

TFRTech::TFRTech(tz::db::TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm), m_binder(&dm.RTech)
{
    // The constructor builds one labelled row per technician field, then shows the remove button
    // only for a stored record and loads the current values through m_binder.
    setObjectName(QStringLiteral("TFRTech"));
    setWindowTitle(QStringLiteral("Revizní technik"));
    auto *lay = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    int row = 0;
    // Width 0 lets the box fill column 1; a positive width caps the box and aligns it left so it
    // doesn't stretch across the cell. Each box is bound to its field under its caption, and the
    // box is returned so the caller can adjust it further.
    auto add = [&](const QString &caption, const QString &field, int width) {
        auto *e = new QLineEdit;
        e->setObjectName(field);
        if (width)
            e->setMaximumWidth(width);
        g->addWidget(new QLabel(caption), row, 0);
        if (width)
            g->addWidget(e, row, 1, Qt::AlignLeft);
        else
            g->addWidget(e, row, 1);
        m_binder.bind(e, field, caption);
        ++row;
        return e;
    };
    add(QStringLiteral("Revizní technik"), QStringLiteral("Technik"), 0)->setMinimumWidth(320);
    add(QStringLiteral("Adresa - sídlo"), QStringLiteral("Adresa1"), 0);
    add(QStringLiteral("Ulice a číslo"), QStringLiteral("Adresa2"), 0);
    add(QStringLiteral("Místo"), QStringLiteral("Adresa3"), 0);
    add(QStringLiteral("Psč"), QStringLiteral("Psc"), 90);
    add(QStringLiteral("IČO"), QStringLiteral("Ico"), 130);
    add(QStringLiteral("Telefon"), QStringLiteral("Telefon"), 200);
    add(QStringLiteral("E-mail"), QStringLiteral("Email"), 0);
    g->setColumnStretch(1, 1);
    lay->addLayout(g);
    auto *buttons = new QHBoxLayout;
    auto *remove = namedButton(QStringLiteral("Odstranit technika"), QStringLiteral("Odstranit"));
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("SpeedButton1"));
    auto *cancel = namedButton(QStringLiteral("Zrušit"), QStringLiteral("SpeedButton2"));
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &TFRTech::OdstranitClick);
    connect(ok, &QPushButton::clicked, this, &TFRTech::SpeedButton1Click);
    connect(cancel, &QPushButton::clicked, this, &TFRTech::SpeedButton2Click);

    Dataset &t = dm.RTech;
    // The dataset counts as positioned on an existing record when it is open, not inserting a new
    // row, and has a non-negative record number.
    const bool stored = t.isOpen() && t.state() != Dataset::State::Insert && t.recNo() >= 0;
    // only a stored technician can be removed
    remove->setVisible(stored);
    // Loaded after every add() call, so all bound boxes get their values.
    m_binder.load();
    // The width is fixed at 520 while the height follows the layout's size hint.
    tz::gui::fitWindow(this, QSize(520, sizeHint().height()));
}

QLineEdit *TFRTech::textBox(const QString &field) const
{
    return findChild<QLineEdit *>(field);
}

// With no open dataset, or neither an edit in progress nor a current record, there is nothing to
// save and the dialog closes as cancelled. Otherwise the record is put into edit state if needed,
// the boxes are committed into it, a non-blank name is required and the record is posted. Each
// failure keeps the dialog open.
void TFRTech::SpeedButton1Click()
{
    Dataset &t = m_dm.RTech;
    if (!t.isOpen() || (!t.isEditing() && t.recNo() < 0)) {
        done(2);
        return;
    }
    // Remembers whether the caller had already started an edit or insert, so a refused commit
    // cancels only the edit this method opened.
    const bool wasEditing = t.isEditing();
    try {
        if (!wasEditing)
            t.edit();
        if (!m_binder.commit(this)) {
            if (!wasEditing)
                t.cancel();
            return;
        }
        // Checked after commit, so the test sees the typed name as written into the record; a name
        // of only spaces counts as empty.
        if (t.value(QStringLiteral("Technik")).toString().trimmed().isEmpty()) {
            textBox(QStringLiteral("Technik"))->setFocus();
            warn(this, QStringLiteral("Revizní technik: napište jméno technika."));
            return;
        }
        t.post();
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    done(1);
}

// Any pending edit or insert is cancelled before closing, so nothing typed reaches the dataset.
void TFRTech::SpeedButton2Click()
{
    if (m_dm.RTech.isEditing())
        m_dm.RTech.cancel();
    done(2);
}

// Works only on a stored record, after a confirmation naming the technician. A pending edit is
// cancelled, the record is removed by its PCREV key and the dataset is refreshed. Result 3 tells
// the caller the record is gone.
void TFRTech::OdstranitClick()
{
    Dataset &t = m_dm.RTech;
    if (!t.isOpen() || t.state() == Dataset::State::Insert || t.recNo() < 0)
        return;
    const QString name = t.value(QStringLiteral("Technik")).toString();
    if (!askWarning(this, QStringLiteral("Opravdu chcete odstranit revizního technika %1?\n"
                                         "Záznamy o revizích si jeho jméno ponechají.")
                              .arg(name)))
        return;
    try {
        if (t.isEditing())
            t.cancel();
        removeTechnician(*m_dm.db(), t.value(QStringLiteral("PCREV")).toInt());
        t.refresh();
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    done(3);
}

// Routes Escape and the close button through SpeedButton2Click, so a pending edit is cancelled
// there as well.
void TFRTech::reject()
{
    SpeedButton2Click();
}

} // namespace tz::eq
