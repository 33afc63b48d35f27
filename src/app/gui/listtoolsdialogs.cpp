/*
 * Builds the list dialogs Filtr, Třídit, Hledat and Nastavení zobrazení. Each lays out its
 * editors, gives them object names by which they can be found, and takes its OK and Zrušit buttons
 * from buttons(). The dialogs only collect input: input(), chosen(), state() and fields() read the
 * editors back, while update() and changed() keep the editors consistent as the user edits them.
 */
#include "listtoolsdialogs.h"
#include "windowsize.h"

#include "fieldcaptions.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tz::app {

namespace {

// OK is the default button, so Enter accepts. The names OkBtn and CancelBtn are the ones
// TFNastaveniZobrazeni later looks up with findChild.
QDialogButtonBox *buttons(QDialog *d, const QString &ok)
{
    auto *box = new QDialogButtonBox;
    auto *okButton = box->addButton(ok, QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    okButton->setDefault(true);
    box->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

} // namespace

// --- Filtr -------------------------------------------------------------------

TFFiltr::TFFiltr(const QString &fieldLabel, const QString &currentValue, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFFiltr"));
    setWindowTitle(QStringLiteral("Filtr"));
    auto *lay = new QVBoxLayout(this);
    auto *head = new QLabel(QStringLiteral("Výběrová podmínka pro pole : <b>%1</b>").arg(fieldLabel.toHtmlEscaped()));
    lay->addWidget(head);
    auto *grid = new QGridLayout;
    m_rel1 = new QComboBox;
    m_rel2 = new QComboBox;
    m_rel1->setObjectName(QStringLiteral("Relace1"));
    m_rel2->setObjectName(QStringLiteral("Relace2"));
    for (QComboBox *c : {m_rel1, m_rel2})
        c->addItems(conditionRelations());
    // The first value starts with the current value, which is selected at the end so that typing
    // replaces it.
    m_val1 = new QLineEdit(currentValue);
    m_val2 = new QLineEdit;
    m_val1->setObjectName(QStringLiteral("Hodnota1"));
    m_val2->setObjectName(QStringLiteral("Hodnota2"));
    m_val1->setMinimumWidth(220);
    m_conn = new QComboBox;
    m_conn->setObjectName(QStringLiteral("Spojeni"));
    m_conn->addItems(conditionConnectors());
    grid->addWidget(new QLabel(QStringLiteral("Vztah")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Hodnota")), 0, 1);
    grid->addWidget(m_rel1, 1, 0);
    grid->addWidget(m_val1, 1, 1);
    auto *connLabel = new QLabel(QStringLiteral("Spojení"));
    connLabel->setBuddy(m_conn);
    grid->addWidget(connLabel, 2, 0);
    grid->addWidget(m_conn, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_rel2, 3, 0);
    grid->addWidget(m_val2, 3, 1);
    lay->addLayout(grid);
    lay->addWidget(buttons(this, QStringLiteral("Ok")));
    // A change of either relation, of the connector or of the first value reruns update(); the
    // second value's text does not affect any enabled state.
    for (QComboBox *c : {m_rel1, m_rel2, m_conn})
        connect(c, &QComboBox::currentIndexChanged, this, &TFFiltr::update);
    connect(m_val1, &QLineEdit::textChanged, this, &TFFiltr::update);
    // Run once so the editors are consistent before the dialog is first shown.
    update();
    m_val1->setFocus();
    m_val1->selectAll();
}

// A null-test relation clears and disables its value. The connector is enabled only when the first
// condition is complete. The second relation and value follow only a connector index above 0. For
// example, relation "=" with a value of spaces leaves both the connector and the second condition
// disabled.
void TFFiltr::update()
{
    // a null test has no value
    for (auto [rel, val] : {std::pair{m_rel1, m_val1}, std::pair{m_rel2, m_val2}}) {
        const bool nullTest = isNullTest(rel->currentText());
        if (nullTest)
            val->clear();
        val->setEnabled(!nullTest);
    }
    const bool first = !m_val1->text().trimmed().isEmpty() || isNullTest(m_rel1->currentText());
    m_conn->setEnabled(first);
    const bool second = first && m_conn->currentIndex() > 0;
    m_rel2->setEnabled(second);
    // This overrides what the loop set for the second value, so it stays disabled without a
    // connector even for a non-null relation.
    m_val2->setEnabled(second && !isNullTest(m_rel2->currentText()));
}

ConditionInput TFFiltr::input() const
{
    ConditionInput in;
    in.relation1 = m_rel1->currentText();
    in.value1 = m_val1->text();
    // A disabled connector reads as 0, which also empties value2. relation2 is always copied, even
    // when unused.
    in.connector = m_conn->isEnabled() ? m_conn->currentIndex() : 0;
    in.relation2 = m_rel2->currentText();
    in.value2 = in.connector > 0 ? m_val2->text() : QString();
    return in;
}

// --- Třídit ------------------------------------------------------------------

TFTridit::TFTridit(QStringList titles, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFTridit"));
    setWindowTitle(QStringLiteral("Třídit"));
    // Czech collation orders the titles as Czech readers expect. Sorting first puts duplicates
    // next to each other, and removeDuplicates then keeps one of each.
    QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    std::sort(titles.begin(), titles.end(), czech);
    titles.removeDuplicates();
    auto *lay = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    static const char *const labels[] = {"Seřadit podle", "Dále podle", "Pak podle"};
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QComboBox;
        m_boxes[i]->setObjectName(QStringLiteral("Tridit%1").arg(i + 1));
        // The empty first item means no title chosen.
        m_boxes[i]->addItem(QString());
        m_boxes[i]->addItems(titles);
        m_boxes[i]->setMinimumWidth(220);
        auto *l = new QLabel(QString::fromUtf8(labels[i]));
        l->setBuddy(m_boxes[i]);
        grid->addWidget(l, i, 0);
        grid->addWidget(m_boxes[i], i, 1);
        connect(m_boxes[i], &QComboBox::currentIndexChanged, this, [this, i] { changed(i); });
    }
    lay->addLayout(grid);
    lay->addWidget(buttons(this, QStringLiteral("Třídit")));
    // Called once with index 0 to set the enabled chain; the repeat check is skipped for box 0.
    changed(0);
}

void TFTridit::changed(int which)
{
    // a title chosen twice is taken back where it was chosen last
    if (which > 0) {
        const QString t = m_boxes[which]->currentText();
        for (int i = 0; i < 3; ++i)
            if (i != which && !t.isEmpty() && m_boxes[i]->currentText() == t) {
                m_boxes[which]->setCurrentIndex(0);
                break;
            }
    }
    // Each later box is enabled only when the one before it holds a title.
    m_boxes[1]->setEnabled(!m_boxes[0]->currentText().isEmpty());
    m_boxes[2]->setEnabled(m_boxes[1]->isEnabled() && !m_boxes[1]->currentText().isEmpty());
}

QStringList TFTridit::chosen() const
{
    QStringList out;
    // Collecting stops at the first disabled or empty box, so the result lists titles only from an
    // unbroken chain starting at box 0.
    for (QComboBox *b : m_boxes) {
        if (!b->isEnabled() || b->currentText().isEmpty())
            break;
        out << b->currentText();
    }
    return out;
}

// --- Hledat ------------------------------------------------------------------

TFHledat::TFHledat(const QString &fieldLabel, const SearchState &previous, bool sameField, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFHledat"));
    setWindowTitle(QStringLiteral("Hledat ...."));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("V poli <b>%1</b>").arg(fieldLabel.toHtmlEscaped())));
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("HledanyText"));
    m_text->setMinimumWidth(260);
    lay->addWidget(m_text);
    m_case = new QCheckBox(QStringLiteral("rozlišovat malá / velká"));
    m_whole = new QCheckBox(QStringLiteral("jen celé"));
    m_start = new QCheckBox(QStringLiteral("od začátku"));
    m_case->setObjectName(QStringLiteral("Velikost"));
    m_whole->setObjectName(QStringLiteral("Cele"));
    m_start->setObjectName(QStringLiteral("OdZacatku"));
    for (QCheckBox *c : {m_case, m_whole, m_start})
        lay->addWidget(c);
    // For the same field, the previous text and options come back with "od začátku" cleared. For a
    // new field the text is empty and "od začátku" is checked.
    if (sameField) {
        m_text->setText(previous.text);
        m_case->setChecked(previous.caseSensitive);
        m_whole->setChecked(previous.whole);
        m_start->setChecked(false);
    } else {
        m_start->setChecked(true);
    }
    m_text->selectAll();
    lay->addWidget(buttons(this, QStringLiteral("OK")));
}

SearchState TFHledat::state() const
{
    SearchState s;
    s.text = m_text->text();
    s.caseSensitive = m_case->isChecked();
    s.whole = m_whole->isChecked();
    s.fromStart = m_start->isChecked();
    return s;
}

// --- Nastavení zobrazení --------------------------------------------------------

TFNastaveniZobrazeni::TFNastaveniZobrazeni(tz::db::Dataset &plan, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFNastaveniZobrazeni"));
    setWindowTitle(QStringLiteral("Nastavení zobrazení"));
    auto *lay = new QVBoxLayout(this);
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("<b>Zobrazit pole</b>")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<b>Popis</b>")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>Pořadí</b>")), 0, 2);
    // One row per dataset field, in dataset order. Grid row i+1 is used because row 0 holds the
    // headers.
    for (int i = 0; i < plan.fieldCount(); ++i) {
        const tz::db::Field *f = plan.fieldAt(i);
        Row r;
        r.field = f->name();
        // the field by its Czech caption; its name for those who prepare lists
        r.shown = new QCheckBox(tz::db::fieldCaption(f->name()));
        r.shown->setToolTip(f->name());
        r.shown->setChecked(f->isVisible());
        r.title = new QLineEdit(f->label());
        r.title->setFixedWidth(250);
        // The position is shown as a number and read back as trimmed text; this dialog does not
        // check it.
        r.position = new QLineEdit(QString::number(f->position()));
        r.position->setFixedWidth(40);
        grid->addWidget(r.shown, i + 1, 0);
        grid->addWidget(r.title, i + 1, 1);
        grid->addWidget(r.position, i + 1, 2);
        m_rows << r;
    }
    // The stretch below the last row keeps the rows packed at the top of the scroll area.
    grid->setRowStretch(plan.fieldCount() + 1, 1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    lay->addWidget(scroll, 1);
    auto *box = buttons(this, QStringLiteral("OK"));
    // findChild finds these buttons only through the names set in buttons().
    box->findChild<QPushButton *>(QStringLiteral("OkBtn"))->setToolTip(QStringLiteral("Uložit změny a zavřít kartu"));
    box->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->setToolTip(QStringLiteral("Zavřít evidenční kartu bez uložení změn"));
    lay->addWidget(box);
    tz::gui::fitWindow(this, QSize(520, 560));
}

QVector<PlanField> TFNastaveniZobrazeni::fields() const
{
    QVector<PlanField> out;
    for (const Row &r : m_rows)
        out.push_back({r.field, r.shown->isChecked(), r.title->text(), r.position->text().trimmed()});
    return out;
}

// Field names are compared case-insensitively and the first matching row wins; an unknown field
// gives nullptr, as do title() and position().
QCheckBox *TFNastaveniZobrazeni::shown(const QString &field) const
{
    for (const Row &r : m_rows)
        if (r.field.compare(field, Qt::CaseInsensitive) == 0)
            return r.shown;
    return nullptr;
}

QLineEdit *TFNastaveniZobrazeni::title(const QString &field) const
{
    for (const Row &r : m_rows)
        if (r.field.compare(field, Qt::CaseInsensitive) == 0)
            return r.title;
    return nullptr;
}

QLineEdit *TFNastaveniZobrazeni::position(const QString &field) const
{
    for (const Row &r : m_rows)
        if (r.field.compare(field, Qt::CaseInsensitive) == 0)
            return r.position;
    return nullptr;
}

} // namespace tz::app
