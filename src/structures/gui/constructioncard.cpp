/*
 * Builds the steel-construction card as a dialog over the current row of OKBasicView. The
 * constructor lays out the field groups from constructionFields, the inspection schedules and the
 * note, and binds them through m_binder. It then fills the code-list, crane and person combos
 * around m_binder.load(). Person combos are not bound: loadPersons selects their entries from the
 * row, and commitAll writes the chosen keys back after the binder has committed. OK, Zrušit and
 * the window's close button all pass through m_closing, so a reject never cancels the row twice.
 */
#include "constructioncard.h"
#include "windowsize.h"

#include "fallprotectioncard.h"

#include "codelistcombos.h"
#include "formwidgets.h"
#include "notewindow.h"
#include "prompts.h"
#include "recordforms.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef TZ_HAVE_FALLPROTECTION_PRINT
#include "paperprompts.h"
#include "structuresprint.h"
#endif

using tz::db::Dataset;
using tz::db::Error;
using tz::db::FieldType;
using namespace tz::gui;

namespace tz::ok {

namespace {

QString groupTitle(Group g)
{
    // Every Group value has a title. buildGroup never gets Persons, because those fields are
    // placed inside the Placement box.
    switch (g) {
    case Group::Identification: return QStringLiteral("Základní identifikace ocelové konstrukce:");
    case Group::Dimensions: return QStringLiteral("Rozměry");
    case Group::Cranes: return QStringLiteral("Jeřáby");
    case Group::Placement: return QStringLiteral("Umístění");
    case Group::Persons: return QStringLiteral("Odpovědné osoby");
    case Group::Inspections: return QStringLiteral("Termíny prohlídek");
    }
    return {};
}

} // namespace

TFKonstrukce::TFKonstrukce(tz::db::TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ds(dm.OKBasicView), m_binder(&dm.OKBasicView)
{
    setObjectName(QStringLiteral("TFKonstrukce"));
    setWindowTitle(QStringLiteral("Ocelové konstrukce"));
    tz::gui::guardRecordForm(this);
    auto *lay = new QVBoxLayout(this);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(buildGroup(Group::Identification, groupTitle(Group::Identification), 1));
    left->addWidget(buildGroup(Group::Dimensions, groupTitle(Group::Dimensions), 1));
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(buildGroup(Group::Cranes, groupTitle(Group::Cranes), 2));
    right->addWidget(buildGroup(Group::Placement, groupTitle(Group::Placement), 1));
    right->addWidget(buildSchedules());
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    lay->addLayout(columns);

    auto *noteBox = new QHBoxLayout;
    auto *noteLabel = new QLabel(QStringLiteral(" Poznámka :  "));
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("Poznamka"));
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 12);
    noteLabel->setBuddy(m_note);
    m_binder.bind(m_note, QStringLiteral("Poznamka"), QStringLiteral("Poznámka"));
    noteBox->addWidget(noteLabel);
    noteBox->addWidget(m_note, 1);
    lay->addLayout(noteBox);

    auto *buttons = new QHBoxLayout;
    auto *poznamky = namedButton(QStringLiteral("Poznámky"), QStringLiteral("SBPoznamky"));
    poznamky->setToolTip(QStringLiteral("Otevře okno s poznámkami"));
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("Okbtn"));
    ok->setToolTip(QStringLiteral("Uložit změny a zavřít kartu"));
    auto *cancel = namedButton(QStringLiteral("Zrušit"), QStringLiteral("Cancelbtn"));
    cancel->setToolTip(QStringLiteral("Zavřít evidenční kartu bez uložení změn"));
    buttons->addWidget(poznamky);
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    auto *tisk = namedButton(QStringLiteral("Tisk evid. karty"), QStringLiteral("SBTiskKarty"));
    tisk->setToolTip(QStringLiteral("Tisk evidenční karty"));
    auto *nahled = namedButton(QStringLiteral("Náhled tisku"), QStringLiteral("SBNahled"));
    nahled->setToolTip(QStringLiteral("Náhled evidenční karty"));
    buttons->addWidget(tisk);
    buttons->addWidget(nahled);
    connect(tisk, &QPushButton::clicked, this, [this] { TiskClick(false); });
    connect(nahled, &QPushButton::clicked, this, [this] { TiskClick(true); });
#endif
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(poznamky, &QPushButton::clicked, this, &TFKonstrukce::PoznamkyClick);
    connect(ok, &QPushButton::clicked, this, &TFKonstrukce::OkbtnClick);
    connect(cancel, &QPushButton::clicked, this, &TFKonstrukce::CancelbtnClick);

    // Read before load, so isNew reports whether the main window opened the card on an inserted
    // row.
    m_openedNew = m_ds.state() == Dataset::State::Insert;
    bindCodeListCombos(this, *dm.db(), tz::codelists::FormKind::Equipment);
    // The crane lists are filled before m_binder.load(), so the bound combos already hold the
    // company's cranes when the row's value is shown. The persons follow load and read the row
    // directly.
    loadCranes();
    m_binder.load();
    loadPersons();
    // Focus goes to Evid_C only when that field has a bound widget.
    if (QWidget *first = m_binder.widgetOf(QStringLiteral("Evid_C")))
        first->setFocus();
    // The width is at least 900 pixels; the height is the layout's own hint.
    tz::gui::fitWindow(this, QSize(qMax(sizeHint().width(), 900), sizeHint().height()));
}

QWidget *TFKonstrukce::addField(QGridLayout *g, int row, int col, const ConstructionField &f)
{
    QWidget *w = nullptr;
    // A person field gets a plain, non-editable combo. It is recorded in m_persons and left out of
    // the binder.
    if (f.group == Group::Persons) {
        auto *c = new QComboBox;
        m_persons.append({f.field, c});
        w = c;
    } else if (f.codeListTag > 0 || f.group == Group::Cranes) {
        // offered from the code lists (new values are added to them), a
        // crane from the company's cranes
        auto *c = new QComboBox;
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // A code-list field carries its tag as a property. A crane field has tag 0 and is
        // collected in m_cranes for loadCranes.
        if (f.codeListTag > 0)
            c->setProperty("tag", f.codeListTag);
        else
            m_cranes.append(c);
        w = c;
    } else if (f.field == QLatin1String("Spojeni")) {
        auto *c = new QComboBox;
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItem(QString());
        c->addItems(jointKinds());
        w = c;
    } else {
        auto *e = new QLineEdit;
        if (f.group == Group::Cranes)   // a crane's number
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 24);
        w = e;
    }
    w->setObjectName(f.field);
    auto *l = new QLabel(f.label);
    l->setBuddy(w);
    if (!f.hint.isEmpty()) {
        w->setToolTip(f.hint);
        l->setToolTip(f.hint);
    }
    // Each logical column uses two grid columns: the label at col*2 and the widget at col*2+1. For
    // example, col 1 puts the label in grid column 2 and the widget in grid column 3.
    g->addWidget(l, row, col * 2);
    g->addWidget(w, row, col * 2 + 1);
    // Persons are handled by loadPersons and commitAll, because their combo keeps an os id in its
    // item data, not in its shown text.
    if (f.group != Group::Persons)
        m_binder.bind(w, f.field, f.label);
    return w;
}

QWidget *TFKonstrukce::buildGroup(Group group, const QString &title, int columns)
{
    auto *box = new QGroupBox(title);
    auto *g = new QGridLayout(box);
    // Only the widget columns (1, 3, …) stretch, so labels keep their natural width.
    for (int c = 0; c < columns; ++c)
        g->setColumnStretch(c * 2 + 1, 1);
    int n = 0;
    // n counts the cells used, and a field goes to row n / columns, column n % columns. With two
    // columns, the fifth field (n = 4) lands in row 2, column 0.
    auto place = [&](const ConstructionField &f) {
        // the cranes' list takes a whole line, their numbers two to a line
        if (f.field == QLatin1String("Jeraby")) {
            auto *l = new QLabel(f.label);
            auto *e = new QLineEdit;
            e->setObjectName(f.field);
            e->setToolTip(f.hint);
            l->setToolTip(f.hint);
            l->setBuddy(e);
            // The Jeraby edit runs from grid column 1 to the end of row 0. Setting n to columns
            // moves the next field to the start of row 1.
            g->addWidget(l, 0, 0);
            g->addWidget(e, 0, 1, 1, columns * 2 - 1);
            m_binder.bind(e, f.field, f.label);
            n = columns;
            return;
        }
        addField(g, n / columns, n % columns, f);
        ++n;
    };
    for (const ConstructionField &f : constructionFields())
        if (f.group == group)
            place(f);
    // The persons' fields follow the placement fields in the same grid and continue its cell
    // count.
    if (group == Group::Placement)
        for (const ConstructionField &f : constructionFields())
            if (f.group == Group::Persons)
                place(f);
    // The object name carries the enum's integer value; for example, Placement gives Panel3.
    box->setObjectName(QStringLiteral("Panel%1").arg(int(group)));
    return box;
}

QWidget *TFKonstrukce::buildSchedules()
{
    auto *box = new QGroupBox(groupTitle(Group::Inspections));
    box->setObjectName(QStringLiteral("PanelTerminy"));
    auto *g = new QGridLayout(box);
    const QStringList heads = {QStringLiteral("Poslední"), QStringLiteral("Příští"), QStringLiteral("Interval [měs.]")};
    // The headers sit in row 0 from grid column 1 onward; column 0 holds each schedule's title.
    for (int c = 0; c < heads.size(); ++c) {
        auto *h = new QLabel(heads[c]);
        h->setAlignment(Qt::AlignCenter);
        g->addWidget(h, 0, c + 1);
    }
    int r = 1;
    for (const ConstructionSchedule &s : constructionSchedules()) {
        g->addWidget(new QLabel(s.title), r, 0);
        int c = 1;
        // Each schedule row has last, next and interval in grid columns 1 to 3, in that order. The
        // interval is recognised by its field name to get its hint and narrower fixed width.
        for (const QString &field : {s.last, s.next, s.interval}) {
            auto *e = new QLineEdit;
            e->setObjectName(field);
            if (field == s.interval) {
                e->setToolTip(s.intervalHint);
                e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 24);
            } else {
                e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 24);
            }
            g->addWidget(e, r, c++);
            // The caption that the binder's messages use comes from constructionLabel.
            m_binder.bind(e, field, constructionLabel(field));
        }
        ++r;
    }
    // The two date columns stretch; the fixed-width interval column does not.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
    return box;
}

QComboBox *TFKonstrukce::personCombo(const QString &field) const
{
    // The match is case-insensitive. nullptr means the field has no person combo.
    for (const auto &[f, c] : m_persons)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

std::pair<int, int> TFKonstrukce::companyRange() const
{
    // Each bound falls back on its own to the main window's selected company when OK_basic has no
    // such parameter.
    const QVariant f1 = m_dm.OK_basic.param(QStringLiteral("_firma"));
    const QVariant f2 = m_dm.OK_basic.param(QStringLiteral("_firma2"));
    return {f1.isValid() ? f1.toInt() : m_dm.selectedCompany(), f2.isValid() ? f2.toInt() : m_dm.selectedCompany()};
}

void TFKonstrukce::loadCranes()
{
    QStringList cranes;
    // After a database error the message is shown and the lists hold only the blank entry.
    try {
        const auto [f1, f2] = companyRange();
        cranes = craneChoices(*m_dm.db(), f1, f2);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // A blank first entry lets a crane field be cleared.
    cranes.prepend(QString());
    for (QComboBox *c : m_cranes) {
        c->clear();
        c->addItems(cranes);
    }
}

void TFKonstrukce::loadPersons()
{
    QVector<PersonChoice> choices;
    try {
        const auto [f1, f2] = companyRange();
        choices = personChoices(*m_dm.db(), f1, f2);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // Each combo is rebuilt: index 0 is a blank entry with an invalid QVariant as data, followed
    // by each choice with its os id.
    for (const auto &[field, c] : m_persons) {
        c->clear();
        c->addItem(QString(), QVariant());
        for (const PersonChoice &p : choices)
            c->addItem(p.text, p.osId);
        const QVariant stored = m_ds.value(field);
        // A null or invalid stored key selects the blank entry.
        if (stored.isNull() || !stored.isValid()) {
            c->setCurrentIndex(0);
            continue;
        }
        // Stored keys are matched as int against the item data; for example, a stored 17 selects
        // the entry whose data is 17.
        int i = c->findData(stored.toInt());
        if (i < 0) {
            // a person outside the list keeps its place on the card
            QString text;
            try {
                text = unknownPersonText(*m_dm.db(), stored.toInt());
            } catch (const Error &) {
                // When even the lookup fails, the key itself is shown, for example "osoba č. 17".
                // Because the entry's data is the same key, commitAll sees no change and the value
                // survives.
                text = QStringLiteral("osoba č. %1").arg(stored.toInt());
            }
            c->addItem(text, stored.toInt());
            i = c->count() - 1;
        }
        c->setCurrentIndex(i);
    }
}

bool TFKonstrukce::commitAll()
{
    // The binder's commit or commitEach is chosen by whether the row is being edited. A false
    // result stops before any person field is written.
    if (!(m_ds.isEditing() ? m_binder.commit(this) : m_binder.commitEach(this)))
        return false;
    for (const auto &[field, c] : m_persons) {
        const QVariant chosen = c->currentData();
        const QVariant stored = m_ds.value(field);
        // When both sides hold a key, they are compared as ints; otherwise both must be empty.
        // Blank chosen with stored null counts as the same. Blank chosen with stored 5 differs, so
        // the field is set to null.
        const bool same = (chosen.isValid() && !stored.isNull() && stored.isValid()) ? chosen.toInt() == stored.toInt()
                                                                                      : chosen.isValid() == (stored.isValid() && !stored.isNull());
        if (same)
            continue;
        // The row is put into edit only when a person actually changed, so an untouched card stays
        // as it was.
        if (!m_ds.isEditing())
            m_ds.edit();
        m_ds.setFieldValue(field, chosen.isValid() ? chosen : QVariant());
    }
    return true;
}

void TFKonstrukce::OkbtnClick()
{
    // m_closing is set before storing, so a reject() during the store does not run CancelbtnClick.
    // It is cleared again when the store fails and the card stays open.
    m_closing = true;
    // storeCardRow is given commitAll as the step that moves the widgets into the row. A false
    // result keeps the card open.
    if (!storeCardRow(this, m_ds, [this] { return commitAll(); }, QStringLiteral("datum_akt"))) {
        m_closing = false;
        return;
    }
    // Result 1 tells the opener that the row was stored; Zrušit returns 2.
    done(1);
}

void TFKonstrukce::CancelbtnClick()
{
    m_closing = true;
    // Only an editing row is cancelled.
    if (m_ds.isEditing())
        m_ds.cancel();
    done(2);
}

void TFKonstrukce::reject()
{
    // Esc and the window's close button arrive here. The first time they act as Zrušit; once
    // m_closing is set, the ordinary reject runs.
    if (!m_closing)
        CancelbtnClick();
    else
        QDialog::reject();
}

void TFKonstrukce::PoznamkyClick()
{
    // the construction's own note: what the window keeps goes into the card's
    // note and is stored with the card
    tz::gui::TFPoznamka w(m_note->toPlainText(), this);
    const int r = execNote ? execNote(w) : w.exec();
    // Only result 1 with changed text touches the note editor, so the binder sees no change
    // otherwise. The note reaches the row only when the card is stored.
    if (r == 1 && w.text() != m_note->toPlainText())
        m_note->setPlainText(w.text());
}

void TFKonstrukce::TiskClick(bool preview)
{
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    // the card prints what the window shows: the edits go into the row first
    if (!commitAll())
        return;
    // The edits are committed into the row but not posted, so closing the card with Zrušit still
    // discards what was printed.
    ConstructionPrint card(m_dm, QDir::currentPath());
    runPaperFor(this, card, [&] { return card.card(previewOrPrint(preview)); });
#else
    Q_UNUSED(preview);
#endif
}

void registerStructureForms()
{
    // The fall-protection forms are registered first, then this card. The open target and flag are
    // ignored: the card always works on OKBasicView's current row.
    registerFallProtectionForms();
    tz::gui::registerRecordForm(QStringLiteral("TFKonstrukce"),
                                [](tz::db::TDM &dm, const tz::db::OpenTarget &, bool, QWidget *parent) -> QDialog * {
                                    return new TFKonstrukce(dm, parent);
                                });
}

} // namespace tz::ok
