/*
 * Builds the three-step new-definition wizard and turns what the user chose into WizardOptions. On
 * the first page the fields move between the available and chosen lists. Each item's Qt::UserRole
 * holds its index into m_fields; moveChosen uses it to restore the source order, and chosenOptions
 * uses it to look up the WizardField. The first page refuses to go on with no chosen field, while
 * "&Ručně" accepts the wizard at once with m_manual set. chosenOptions reads the widgets
 * afterwards and changes the given page set-up only through a chosen format and the orientation.
 */
#include "newdefinitionwizard.h"

#include "sestava.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace tz::rep::design {

namespace {

// A step whose "Další" may be refused.
class CheckedPage : public QWizardPage {
public:
    // This is optional: while it is empty the page always passes, so only pages that set it can
    // refuse to continue.
    std::function<bool()> check;
    bool validatePage() override { return !check || check(); }
};

const QString kNoFields = QStringLiteral("Nebyly vybrány žádné položky. Návrh nemůže být proveden!");

} // namespace

NewDefinitionWizard::NewDefinitionWizard(const QList<WizardField> &available, const DesignerSettings &settings,
                                         const PageSetup &page, const TListFormatu &formats, bool detail,
                                         QWidget *parent)
    : QWizard(parent), m_fields(available), m_detail(detail), m_page(page), m_formats(formats)
{
    setWindowTitle(QStringLiteral("Návrh nové předlohy"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveCustomButton1, true);
    setButtonText(QWizard::CustomButton1, QStringLiteral("&Ručně"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Navrhnout"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Další >"));
    setButtonText(QWizard::BackButton, QStringLiteral("< &Zpět"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Storno"));
    // The custom button accepts the dialog directly without validating the pages. manual() can
    // therefore be true with no fields chosen.
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which != QWizard::CustomButton1)
            return;
        m_manual = true;
        accept();
    });

    // 1. fields
    auto *p1 = new CheckedPage;
    p1->setTitle(QStringLiteral("Položky sestavy"));
    p1->setSubTitle(QStringLiteral("Vyberte položky zdroje dat, které má předloha obsahovat, v jejich pořadí."));
    auto *g = new QGridLayout(p1);
    g->addWidget(new QLabel(QStringLiteral("Dostupné položky:"), p1), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Vybrané položky:"), p1), 0, 2);
    m_available = new QListWidget(p1);
    m_available->setObjectName(QStringLiteral("dostupne"));
    m_available->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_chosen = new QListWidget(p1);
    m_chosen->setObjectName(QStringLiteral("vybrane"));
    m_chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_chosen->setDragDropMode(QAbstractItemView::InternalMove);   // reordering by dragging
    for (int i = 0; i < m_fields.size(); ++i) {
        const WizardField &f = m_fields[i];
        // The item shows the name alone when the label is empty or equal to it, otherwise "label
        // (name)".
        auto *it = new QListWidgetItem(f.label.isEmpty() || f.label == f.name ? f.name
                                                                               : QStringLiteral("%1 (%2)").arg(f.label, f.name));
        // The index into m_fields identifies an item in both lists. Ordering and the lookup in
        // chosenOptions depend on it, not on the item's text.
        it->setData(Qt::UserRole, i);
        m_available->addItem(it);
    }
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    // Each row gives a button its text, an object name by which it can be found, the direction and
    // whether it moves every item.
    const struct {
        const char *text, *name;
        bool toChosen, all;
    } moves[4] = {{">", "pridat", true, false}, {">>", "pridatVse", true, true}, {"<", "odebrat", false, false},
                  {"<<", "odebratVse", false, true}};
    for (const auto &mv : moves) {
        auto *b = new QPushButton(QString::fromLatin1(mv.text), p1);
        b->setObjectName(QString::fromLatin1(mv.name));
        b->setMaximumWidth(48);
        // The table entries are copied into plain bools so each lambda captures its own values.
        const bool toChosen = mv.toChosen, all = mv.all;
        connect(b, &QPushButton::clicked, this, [this, toChosen, all] { moveChosen(toChosen, all); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    g->addWidget(m_available, 1, 0);
    g->addLayout(buttons, 1, 1);
    g->addWidget(m_chosen, 1, 2);
    // A double click passes all=false, so the selected items move, or the current item when
    // nothing is selected.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { moveChosen(true, false); });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this] { moveChosen(false, false); });
    // Runs when the user leaves the first page. An empty chosen list shows the warning and keeps
    // the user on the page.
    p1->check = [this] {
        if (m_chosen->count() > 0)
            return true;
        showMessage(MessageKind::Warning, QStringLiteral("Varování"), kNoFields);
        return false;
    };
    addPage(p1);

    // 2. layout
    auto *p2 = new CheckedPage;
    p2->setTitle(QStringLiteral("Vzhled sestavy"));
    p2->setSubTitle(QStringLiteral("Seznam má položky vedle sebe ve sloupcích, karta pod sebou s popisy vlevo."));
    auto *f2 = new QFormLayout(p2);
    m_title = new QLineEdit(QStringLiteral("Nadpis sestavy"), p2);
    m_title->setObjectName(QStringLiteral("nadpis"));
    f2->addRow(QStringLiteral("Nadpis sestavy:"), m_title);
    auto *style = new QGroupBox(QStringLiteral("Styl"), p2);
    auto *sl = new QVBoxLayout(style);
    m_columns = new QRadioButton(QStringLiteral("Sloupce (seznam záznamů)"), style);
    m_columns->setObjectName(QStringLiteral("sloupce"));
    m_rows = new QRadioButton(QStringLiteral("Řádky (karta záznamu)"), style);
    m_rows->setObjectName(QStringLiteral("radky"));
    m_columns->setChecked(true);
    sl->addWidget(m_columns);
    sl->addWidget(m_rows);
    f2->addRow(style);
    m_labels = new QCheckBox(QStringLiteral("Popisy položek"), p2);
    m_labels->setObjectName(QStringLiteral("popisy"));
    m_labels->setChecked(true);
    m_labelsAsText = new QCheckBox(QStringLiteral("Popisy textem"), p2);
    m_labelsAsText->setObjectName(QStringLiteral("popisyTextem"));
    m_byName = new QCheckBox(QStringLiteral("Pol. podle názvu"), p2);
    m_byName->setObjectName(QStringLiteral("podleNazvu"));
    // The by-name option starts from the designer's trackByName setting.
    m_byName->setChecked(settings.trackByName);
    f2->addRow(m_labels);
    f2->addRow(m_labelsAsText);
    f2->addRow(m_byName);
    // "Popisy textem" is only editable while labels are on. chosenOptions still reads it either
    // way, but generateDefinition creates no label element at all when labels are off.
    connect(m_labels, &QCheckBox::toggled, m_labelsAsText, &QWidget::setEnabled);
    addPage(p2);

    // 3. paper
    auto *p3 = new CheckedPage;
    p3->setTitle(QStringLiteral("Formát papíru"));
    p3->setSubTitle(detail ? QStringLiteral("Detail sestavy se tiskne na papír své hlavní sestavy.")
                           : QStringLiteral("Papír a jeho orientace; okraje zůstávají, jak jsou nastaveny."));
    auto *f3 = new QFormLayout(p3);
    m_format = new QComboBox(p3);
    m_format->setObjectName(QStringLiteral("format"));
    // Data -1 marks the current custom paper size, so chosenOptions keeps the given width and
    // height for it.
    m_format->addItem(QStringLiteral("(vlastní rozměr %1 x %2)").arg(page.paperWidth).arg(page.paperHeight), -1);
    for (int i = 0; i < m_formats.formats().size(); ++i)
        m_format->addItem(m_formats.formats()[i].name, i);
    // When the size matches no format, or matches a value with no combo item, findData gives -1.
    // The max then selects the custom item at index 0.
    const int current = m_formats.find(page.paperWidth, page.paperHeight);
    m_format->setCurrentIndex(std::max(0, m_format->findData(current)));
    m_orientation = new QComboBox(p3);
    m_orientation->setObjectName(QStringLiteral("orientace"));
    m_orientation->addItems({QStringLiteral("na výšku"), QStringLiteral("na šířku")});
    // The combo has only two items, so an out-of-range orientation is clamped to portrait or
    // landscape.
    m_orientation->setCurrentIndex(std::clamp(page.orientation, 0, 1));
    f3->addRow(QStringLiteral("&Formát papíru:"), m_format);
    f3->addRow(QStringLiteral("Orientace:"), m_orientation);
    // For a detail both combos are disabled, so chosenOptions returns the initial format and the
    // clamped orientation.
    m_format->setEnabled(!detail);
    m_orientation->setEnabled(!detail);
    addPage(p3);
    resize(640, 460);
}

void NewDefinitionWizard::moveChosen(bool toChosen, bool all)
{
    QListWidget *from = toChosen ? m_available : m_chosen;
    QListWidget *to = toChosen ? m_chosen : m_available;
    QList<QListWidgetItem *> items;
    // All items are collected before any is taken, so removing items cannot shift the indices of
    // the scan.
    for (int i = 0; i < from->count(); ++i)
        if (all || from->item(i)->isSelected())
            items << from->item(i);
    // With nothing selected the current item moves. This also makes a double click move the
    // clicked item.
    if (items.isEmpty() && from->currentItem())
        items << from->currentItem();
    for (QListWidgetItem *it : items) {
        from->takeItem(from->row(it));
        // The selection is cleared so the moved item does not go back with the next
        // selection-based move from the target list.
        it->setSelected(false);
        // Chosen items are appended and keep the order in which they were chosen. Returned items
        // go before the first item with a larger index. Example: with 0, 2, 5 available, returning
        // 3 stops at 5 and gives 0, 2, 3, 5.
        if (toChosen) {
            to->addItem(it);
        } else {
            // back into the source's order
            int at = 0;
            while (at < to->count() && to->item(at)->data(Qt::UserRole).toInt() < it->data(Qt::UserRole).toInt())
                ++at;
            to->insertItem(at, it);
        }
    }
}

tz::rep::design::WizardOptions NewDefinitionWizard::chosenOptions() const
{
    tz::rep::design::WizardOptions o;
    for (int i = 0; i < m_chosen->count(); ++i)
        o.fields << m_fields.value(m_chosen->item(i)->data(Qt::UserRole).toInt());
    o.rowStyle = m_rows->isChecked();
    o.labels = m_labels->isChecked();
    o.labelsAsText = m_labelsAsText->isChecked();
    o.byName = m_byName->isChecked();
    o.title = m_title->text();
    o.detail = m_detail;
    o.page = m_page;
    // The custom item's -1 fails the range check, so the paper size from m_page stays.
    const int f = m_format->currentData().toInt();
    if (f >= 0 && f < m_formats.formats().size()) {
        o.page.paperWidth = m_formats.formats()[f].width;
        o.page.paperHeight = m_formats.formats()[f].height;
    }
    // The orientation is the combo index: 0 for portrait, 1 for landscape, the value
    // printableWidthOf checks.
    o.page.orientation = m_orientation->currentIndex();
    return o;
}

} // namespace tz::rep::design
