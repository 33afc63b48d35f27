/*
 * A three-page dialog for checklist templates, the catalogue of checklist items and the assignment
 * of templates to inspection and equipment kinds. A group of checkable buttons switches a
 * QStackedWidget, and showPage keeps button and page in step. The template page shows a read-only
 * preview or, for non-standard templates, an editing mode whose member changes go to the database
 * at once. The catalogue and assignment pages hold edits as pending until they are saved, the grid
 * row changes or the dialog closes. The m_loadingItem and m_loadingAssignment flags mute the
 * row-change and pending handlers while code refills grids or forms. m_items feeds both catalogue
 * grids, and m_templates feeds both template combo boxes.
 */
#include "templateswindow.h"
#include "windowsize.h"
#include "formwidgets.h"

#include "checklistview.h"
#include "prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using tz::db::Error;
using namespace tz::gui;

namespace tz::eq {

namespace {

// The values are indexes into m_pages and ids in m_pageButtons, so they must follow the order in
// which the constructor adds the pages and buttons.
enum Page { PageTemplate, PageCatalogue, PageAssignment };

// Grey text marks standard catalogue items in the grids.
const QColor kStandardText(192, 192, 192);

QLabel *pageHeading(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

// Read-only grid with single whole-row selection and no row header; rows are the font height plus
// 8 pixels tall.
QTableWidget *grid(const QString &name, const QStringList &titles)
{
    auto *g = new QTableWidget(0, int(titles.size()));
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
    return g;
}

// Columns fitted to their content; the one column of long texts takes the rest.
void fitColumns(QTableWidget *g, int stretchColumn)
{
    for (int c = 0; c < g->columnCount(); ++c)
        g->horizontalHeader()->setSectionResizeMode(c, c == stretchColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// A text over 40 characters also becomes its tooltip, so a 41-character description can be read in
// full; shorter texts get no tooltip.
QTableWidgetItem *cell(const QString &text, bool standard = false)
{
    auto *i = new QTableWidgetItem(text);
    i->setToolTip(text.size() > 40 ? text : QString());
    if (standard)
        i->setForeground(kStandardText); // shown in the highlight colours while selected
    return i;
}

QString yesNo(bool v)
{
    return v ? QStringLiteral("ano") : QStringLiteral("ne");
}

// The "Uložit změny" / "Zrušit změny" row under the form of a page.
template <class Save, class Cancel>
QHBoxLayout *changesRow(TFProtokoly *w, const QString &saveName, const QString &cancelName, Save save, Cancel cancel)
{
    // The buttons are found later by object name in setItemPending and setAssignmentPending, which
    // enable them, so saveName and cancelName must match those lookups.
    auto *buttons = new QHBoxLayout;
    QPushButton *saveBtn = namedButton(QStringLiteral("Uložit změny"), saveName);
    QPushButton *cancelBtn = namedButton(QStringLiteral("Zrušit změny"), cancelName);
    buttons->addStretch();
    buttons->addWidget(saveBtn);
    buttons->addWidget(cancelBtn);
    QObject::connect(saveBtn, &QPushButton::clicked, w, save);
    QObject::connect(cancelBtn, &QPushButton::clicked, w, cancel);
    return buttons;
}

// Shared by the pick grid and the catalogue grid; fillItemGrid writes its five cells in this
// column order.
const QStringList kCatalogueColumns{QStringLiteral("Popis"), QStringLiteral("Potvrzovat"), QStringLiteral("Doplňkový popis"),
                                    QStringLiteral("Zadávat číslo"), QStringLiteral("Zadávat text")};

} // namespace

TFProtokoly::TFProtokoly(tz::db::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFProtokoly"));
    setWindowTitle(QStringLiteral("Editace revizních  protokolů"));
    auto *lay = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    // QButtonGroup is exclusive by default, so checking one page button unchecks the others; ids
    // 0, 1 and 2 match the Page values.
    m_pageButtons = new QButtonGroup(this);
    const struct { const char *caption, *name; } pageButtons[] = {
        {"Úprava protokolů", "SpeedButton8"},
        {"Číselník položek užívaných v protokolech", "SpeedButton9"},
        {"Přiřazení protokolu k zařízení", "SpeedButton10"}};
    int id = 0;
    for (const auto &pb : pageButtons) {
        QPushButton *b = namedButton(QString::fromUtf8(pb.caption), QString::fromLatin1(pb.name));
        b->setCheckable(true);
        m_pageButtons->addButton(b, id++);
        top->addWidget(b);
    }
    top->addStretch();
    lay->addLayout(top);
    // button() searches the dialog's children, so these lookups work only after top has been added
    // into the dialog's layout, which reparents its buttons to the dialog.
    connect(button(QStringLiteral("SpeedButton8")), &QPushButton::clicked, this, &TFProtokoly::SpeedButton8Click);
    connect(button(QStringLiteral("SpeedButton9")), &QPushButton::clicked, this, &TFProtokoly::SpeedButton9Click);
    connect(button(QStringLiteral("SpeedButton10")), &QPushButton::clicked, this, &TFProtokoly::SpeedButton10Click);

    m_pages = new QStackedWidget;
    m_pages->addWidget(buildTemplatePage());
    m_pages->addWidget(buildCataloguePage());
    m_pages->addWidget(buildAssignmentPage());
    lay->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton *close = namedButton(QStringLiteral("Zavřít"), QStringLiteral("Zavrit"));
    connect(close, &QPushButton::clicked, this, &TFProtokoly::reject);
    bottom->addWidget(close);
    lay->addLayout(bottom);

    tz::gui::fitWindow(this, QSize(1000, 760));
    // Runs after all three pages exist, because it fills widgets on every page.
    FormShow();
}

TFProtokoly::~TFProtokoly() = default;

// Lookup by object name, for buttons that are not kept in members.
QPushButton *TFProtokoly::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

QWidget *TFProtokoly::buildTemplatePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Protokol"));
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(pageHeading(QStringLiteral("ÚPRAVA PROTOKOLU:")));

    auto *chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Protokol:")));
    m_templateBox = new QComboBox;
    m_templateBox->setObjectName(QStringLiteral("ComboBox1"));
    m_templateBox->setMinimumWidth(280);
    m_templateBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted only on a user's choice, not on setCurrentIndex, so the index changes
    // made by loadTemplates don't call ComboBox1CloseUp.
    connect(m_templateBox, &QComboBox::activated, this, &TFProtokoly::ComboBox1CloseUp);
    chooser->addWidget(m_templateBox);
    QPushButton *add = namedButton(QStringLiteral("Nový protokol"), QStringLiteral("SpeedButton1"));
    add->setToolTip(QStringLiteral("Založit nový protokol"));
    QPushButton *del = namedButton(QStringLiteral("Odstranit protokol"), QStringLiteral("SpeedButton2"));
    del->setToolTip(QStringLiteral("Odstranit zvolený protokol (standardní protokoly nelze odstranit)"));
    QPushButton *edit = namedButton(QStringLiteral("Upravit položky protokolu"), QStringLiteral("SpeedButton3"));
    edit->setToolTip(QStringLiteral("Přidat nebo odebrat položky zvoleného protokolu (standardní protokoly nelze upravovat)"));
    for (QPushButton *b : {add, del, edit})
        chooser->addWidget(b);
    chooser->addStretch();
    connect(add, &QPushButton::clicked, this, &TFProtokoly::SpeedButton1Click);
    connect(del, &QPushButton::clicked, this, &TFProtokoly::SpeedButton2Click);
    connect(edit, &QPushButton::clicked, this, &TFProtokoly::SpeedButton3Click);
    lay->addLayout(chooser);

    // Index 0 is the preview and index 1 the editing widget; isEditingMembers depends on this
    // order.
    m_area = new QStackedWidget;
    m_preview = new QScrollArea;
    m_preview->setObjectName(QStringLiteral("ScrollBox1"));
    // A resizable widget lets each preview host take the scroll area's width.
    m_preview->setWidgetResizable(true);
    m_area->addWidget(m_preview);

    auto *editing = new QWidget;
    editing->setObjectName(QStringLiteral("Editing"));
    auto *e = new QVBoxLayout(editing);
    e->setContentsMargins(0, 0, 0, 0);
    m_memberGrid = grid(QStringLiteral("DBGrid2"), {QStringLiteral("Označení (pořadí)"), QStringLiteral("Popis položky")});
    fitColumns(m_memberGrid, 1);
    e->addWidget(m_memberGrid, 1);
    auto *memberButtons = new QHBoxLayout;
    QPushButton *remove = namedButton(QStringLiteral("Odstranit položku"), QStringLiteral("SpeedButton4"));
    QPushButton *ok = namedButton(QStringLiteral("OK"), QStringLiteral("SpeedButton7"));
    memberButtons->addWidget(remove);
    memberButtons->addStretch();
    memberButtons->addWidget(ok);
    connect(remove, &QPushButton::clicked, this, &TFProtokoly::SpeedButton4Click);
    connect(ok, &QPushButton::clicked, this, &TFProtokoly::SpeedButton7Click);
    e->addLayout(memberButtons);
    auto *hintRow = new QHBoxLayout;
    auto *hint = new QLabel(QStringLiteral("Položku z číselníku ve spodní části obrazovky označte levým tlačítkem myši a pomocí tlačítka Přesuň přidejte k protokolu "));
    hint->setObjectName(QStringLiteral("Hint"));
    hint->setWordWrap(true);
    hintRow->addWidget(hint, 1);
    QPushButton *move = namedButton(QStringLiteral("Přesuň"), QStringLiteral("SBPresun"));
    move->setToolTip(QStringLiteral("Přidat označenou položku číselníku k protokolu (také Enter nebo dvojklik na položce)"));
    connect(move, &QPushButton::clicked, this, &TFProtokoly::SBPresunClick);
    hintRow->addWidget(move);
    e->addLayout(hintRow);
    m_pickGrid = grid(QStringLiteral("DBGrid3"), kCatalogueColumns);
    fitColumns(m_pickGrid, 0);
    // The filter lets Enter on the pick grid add the item, as handled in eventFilter.
    m_pickGrid->installEventFilter(this);
    connect(m_pickGrid, &QTableWidget::cellDoubleClicked, this, [this] { SBPresunClick(); });
    e->addWidget(m_pickGrid, 1);
    m_area->addWidget(editing);
    lay->addWidget(m_area, 1);
    return page;
}

QWidget *TFProtokoly::buildCataloguePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Polozky"));
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(pageHeading(QStringLiteral("ČÍSELNÍK POLOŽEK UŽÍVANÝCH V PROTOKOLECH:")));

    auto *row = new QHBoxLayout;
    m_itemGrid = grid(QStringLiteral("DBGrid1"), kCatalogueColumns);
    fitColumns(m_itemGrid, 0);
    row->addWidget(m_itemGrid, 1);
    auto *side = new QVBoxLayout;
    QPushButton *add = namedButton(QStringLiteral("Přidat nový"), QStringLiteral("AddBtn"));
    QPushButton *del = namedButton(QStringLiteral("Odstranit"), QStringLiteral("DelBtn"));
    side->addWidget(add);
    side->addWidget(del);
    side->addStretch();
    row->addLayout(side);
    lay->addLayout(row, 1);
    connect(add, &QPushButton::clicked, this, &TFProtokoly::AddBtnClick);
    connect(del, &QPushButton::clicked, this, &TFProtokoly::DelBtnClick);
    // The previous row is passed along so that itemRowChanged can store a pending edit against the
    // item it was made on.
    connect(m_itemGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) { itemRowChanged(previous.row()); });

    auto *form = new QFormLayout;
    m_popis = new QLineEdit;
    m_popis->setObjectName(QStringLiteral("Popis"));
    m_popis->setMaxLength(CatalogueTextWidth);
    m_potvrzovat = new QCheckBox(QStringLiteral("Potvrzovat splnění podmínky"));
    m_potvrzovat->setObjectName(QStringLiteral("Potvrzovat"));
    m_doplneni = new QLineEdit;
    m_doplneni->setObjectName(QStringLiteral("Doplneni"));
    m_doplneni->setMaxLength(CatalogueValueTextWidth);
    m_cislo = new QCheckBox(QStringLiteral("Bude se zadávat číselná hodnota"));
    m_cislo->setObjectName(QStringLiteral("CISLO"));
    m_text = new QCheckBox(QStringLiteral("Vypisovat text"));
    m_text->setObjectName(QStringLiteral("TEXT"));
    form->addRow(QStringLiteral("Popis"), m_popis);
    form->addRow(QString(), m_potvrzovat);
    form->addRow(QStringLiteral("Doplňkový text"), m_doplneni);
    form->addRow(QString(), m_cislo);
    form->addRow(QString(), m_text);
    lay->addLayout(form);
    // textEdited and clicked fire only on user input, not on setText or setChecked, so filling the
    // form in showItem doesn't mark it pending. The event filters let eventFilter refuse edits of
    // standard items.
    for (QLineEdit *le : {m_popis, m_doplneni}) {
        le->installEventFilter(this);
        connect(le, &QLineEdit::textEdited, this, [this] { setItemPending(true); });
    }
    for (QCheckBox *cb : {m_potvrzovat, m_cislo, m_text}) {
        cb->installEventFilter(this);
        connect(cb, &QCheckBox::clicked, this, [this] { setItemPending(true); });
    }

    lay->addLayout(changesRow(this, QStringLiteral("SaveBtn"), QStringLiteral("CancelBtn"), &TFProtokoly::SaveBtnClick,
                              &TFProtokoly::CancelBtnClick));
    return page;
}

QWidget *TFProtokoly::buildAssignmentPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Pouziti"));
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(pageHeading(QStringLiteral("PŘIŘAZENÍ PROTOKOLŮ:")));
    m_assignGrid = grid(QStringLiteral("DBGrid4"), {QStringLiteral("Typ revize"), QStringLiteral("Druh zařízení"),
                                                    QStringLiteral("Nadpis protokolu"), QStringLiteral("Protokol")});
    fitColumns(m_assignGrid, 2);
    lay->addWidget(m_assignGrid, 1);
    // Same scheme as the catalogue grid: the previous row goes to assignmentRowChanged for storing
    // a pending edit.
    connect(m_assignGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) { assignmentRowChanged(previous.row()); });

    auto *form = new QFormLayout;
    m_nadpis = new QLineEdit;
    m_nadpis->setObjectName(QStringLiteral("Nadpis"));
    m_nadpis->setMaxLength(AssignmentTitleWidth);
    m_sada = new QComboBox;
    m_sada->setObjectName(QStringLiteral("Sada"));
    m_sada->setMinimumWidth(280);
    form->addRow(QStringLiteral("Název revizního protokolu"), m_nadpis);
    form->addRow(QStringLiteral("Protokol:"), m_sada);
    lay->addLayout(form);
    connect(m_nadpis, &QLineEdit::textEdited, this, [this] { setAssignmentPending(true); });
    connect(m_sada, &QComboBox::activated, this, [this] { setAssignmentPending(true); });

    lay->addLayout(changesRow(this, QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton6"),
                              &TFProtokoly::SpeedButton5Click, &TFProtokoly::SpeedButton6Click));
    return page;
}

// ---- showing and the pages ----

void TFProtokoly::FormShow()
{
    // Order matters: loadAssignments runs while the template list in m_sada is still empty, and
    // loadTemplates then fills m_sada and, with nothing pending, calls showAssignment again so the
    // combo shows the row's template. leaveEditing draws the preview of the template loadTemplates
    // chose.
    m_itemNew = m_itemPending = m_assignPending = false;
    loadCatalogue();
    loadAssignments(0);
    loadTemplates(0);
    leaveEditing();
    showPage(PageTemplate);
}

// Also checks the page's button, so a page switched to by code, as in reject, shows the matching
// button pressed.
void TFProtokoly::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    if (QAbstractButton *b = m_pageButtons->button(page))
        b->setChecked(true);
}

void TFProtokoly::SpeedButton8Click()
{
    showPage(PageTemplate);
}

void TFProtokoly::SpeedButton9Click()
{
    showPage(PageCatalogue);
}

void TFProtokoly::SpeedButton10Click()
{
    showPage(PageAssignment);
}

// With pending changes the user is asked whether to save them. On yes each pending part is stored,
// and a failure switches to that part's page and keeps the dialog open. On no, or after both
// stores succeed, the flags are cleared and the dialog closes, so the later showItem or
// showAssignment never sees stale pending flags.
void TFProtokoly::reject()
{
    if (m_itemPending || m_assignPending) {
        if (ask(this, QStringLiteral("Uložit provedené změny?"))) {
            if (m_itemPending && !storeItem()) {
                showPage(PageCatalogue);
                return;
            }
            if (m_assignPending && !storeAssignment()) {
                showPage(PageAssignment);
                return;
            }
        }
        m_itemPending = m_assignPending = m_itemNew = false;
    }
    QDialog::reject();
}

// Enter on the pick grid is consumed after adding the item. The two text boxes call PoleEnter only
// on focus the user caused. For a standard item the check boxes warn on a mouse press or Space and
// swallow press, release and double click, so the box never toggles; an editable item passes every
// event on.
bool TFProtokoly::eventFilter(QObject *o, QEvent *e)
{
    // Enter on a catalogue item of the editing mode adds it, as a double click does
    if (o == m_pickGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SBPresunClick();
            return true;
        }
    }
    if (o == m_popis || o == m_doplneni) {
        if (e->type() == QEvent::FocusIn) {
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            // coming back from a message box is no entering
            if (r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason)
                PoleEnter(static_cast<QWidget *>(o));
        }
    } else if (o == m_potvrzovat || o == m_cislo || o == m_text) {
        // An editable item or a new one is not locked, so its check boxes work normally.
        if (itemLocked()) {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
                PoleEnter(static_cast<QWidget *>(o));
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return true;
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
                    PoleEnter(static_cast<QWidget *>(o));
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- page "Protokol" ----

void TFProtokoly::loadTemplates(int selectId)
{
    try {
        m_templates = templates(m_db);
    } catch (const Error &e) {
        showError(this, e.userText());
        m_templates.clear();
    }
    // Saved before clearing m_sada, so a pending assignment edit keeps the template the user
    // chose; if that template is gone the combo shows no choice.
    const QVariant chosen = m_sada->currentData();
    m_templateBox->clear();
    m_sada->clear();
    for (const ChecklistTemplate &t : std::as_const(m_templates)) {
        m_templateBox->addItem(t.nazev.trimmed(), t.id);
        m_sada->addItem(t.nazev.trimmed(), t.id);
    }
    int index = m_templateBox->findData(selectId);
    if (index < 0 && !m_templates.isEmpty())
        index = 0;
    m_templateBox->setCurrentIndex(index);
    m_currentId = index >= 0 ? m_templates[index].id : 0;
    if (m_assignPending)
        m_sada->setCurrentIndex(chosen.isValid() ? m_sada->findData(chosen) : -1);
    else
        showAssignment();
}

// setCurrentIndex does not emit activated, so ComboBox1CloseUp is called directly to make the
// template current and redraw.
bool TFProtokoly::selectTemplate(int id)
{
    const int index = m_templateBox->findData(id);
    if (index < 0)
        return false;
    m_templateBox->setCurrentIndex(index);
    ComboBox1CloseUp(index);
    return true;
}

bool TFProtokoly::isEditingMembers() const
{
    return m_area->currentIndex() == 1;
}

QWidget *TFProtokoly::preview() const
{
    return m_preview->widget();
}

// Deleting and editing are enabled only for an existing template (m_currentId above 0) that is not
// standard.
void TFProtokoly::setTemplateButtons()
{
    const bool own = m_currentId > 0 && !isStandardTemplate(m_currentId);
    button(QStringLiteral("SpeedButton2"))->setEnabled(own);
    button(QStringLiteral("SpeedButton3"))->setEnabled(own);
}

// A new host widget is built on every call. The name comes from m_templates and rows are loaded
// only when a template is current. The empty-state text tells a template without items apart from
// having no template at all.
void TFProtokoly::drawPreview()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("PreviewHost"));
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QString name;
    for (const ChecklistTemplate &t : std::as_const(m_templates))
        if (t.id == m_currentId)
            name = t.nazev.trimmed();
    auto *title = new QLabel(name);
    title->setObjectName(QStringLiteral("PreviewName"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(10);
    title->setFont(f);
    title->setContentsMargins(8, 10, 8, 4);
    v->addWidget(title);
    QVector<ChecklistRow> rows;
    try {
        if (m_currentId > 0)
            rows = templatePreview(m_db, m_currentId);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // in the order and with the controls of the inspection window, empty
    sortChecklist(rows);
    v->addWidget(buildChecklistHost(rows, ChecklistMode::Preview,
                                    m_currentId > 0 ? QStringLiteral("Protokol nemá žádné položky.")
                                                    : QStringLiteral("Není založen žádný protokol.")),
                 1);
    // the earlier controls go with their host
    m_preview->setWidget(host);
}

// An index outside m_templates is ignored; any other choice makes that template current and
// returns from editing to its preview.
void TFProtokoly::ComboBox1CloseUp(int index)
{
    if (index < 0 || index >= m_templates.size())
        return;
    m_currentId = m_templates[index].id;
    leaveEditing();
}

// Same guard as the edit button. Members are loaded with none selected and the pick grid is
// refilled keeping its selected item, before the editing widget is shown.
void TFProtokoly::enterEditing()
{
    if (m_currentId <= 0 || isStandardTemplate(m_currentId))
        return;
    loadMembers(0);
    fillItemGrid(m_pickGrid, selectedItem(m_pickGrid));
    m_area->setCurrentIndex(1);
    setTemplateButtons();
}

// Redrawing here makes member changes made in editing mode appear in the preview.
void TFProtokoly::leaveEditing()
{
    m_area->setCurrentIndex(0);
    setTemplateButtons();
    drawPreview();
}

// When the prompt yields no name or creation throws, no id is set and the dialog just returns to
// the preview. Otherwise the list is reloaded with the new template selected and editing starts on
// it straight away.
void TFProtokoly::SpeedButton1Click()
{
    const std::optional<QString> name =
        askText(this, QStringLiteral("Zadejte pracovní název nového protokolu"), QStringLiteral("Název:"), QString(), TemplateNameWidth);
    std::optional<int> id;
    try {
        if (name)
            id = createTemplate(m_db, *name);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    if (!id) {
        // nothing created: the current template is shown, not edited
        leaveEditing();
        return;
    }
    loadTemplates(*id);
    enterEditing();
}

// Standard templates are refused even though their button is disabled.
void TFProtokoly::SpeedButton2Click()
{
    if (m_currentId <= 0 || isStandardTemplate(m_currentId))
        return;
    const int index = m_templateBox->currentIndex();
    const QString name = index >= 0 ? m_templates[index].nazev.trimmed() : QString();
    if (!askWarning(this, QStringLiteral("Opravdu chcete odstranit protokol ") + name + QStringLiteral("? ")))
        return;
    try {
        deleteTemplate(m_db, m_currentId);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    // the next template becomes current, or the one before the last
    const int next = index + 1 < m_templates.size() ? m_templates[index + 1].id : (index > 0 ? m_templates[index - 1].id : 0);
    loadTemplates(next);
    // the assignment list names the templates; an edit there stays as typed
    if (!m_assignPending)
        loadAssignments(m_assignRow >= 0 && m_assignRow < m_assignments.size() ? m_assignments[m_assignRow].id : 0);
    leaveEditing();
}

void TFProtokoly::SpeedButton3Click()
{
    enterEditing();
}

// On a load error the grid is emptied. A member whose item is missing from the catalogue shows a
// placeholder with its polozka number. The row whose polozka equals selectPolozka is selected, and
// a value matching no member selects nothing.
void TFProtokoly::loadMembers(int selectPolozka)
{
    try {
        m_members = members(m_db, m_currentId);
    } catch (const Error &e) {
        showError(this, e.userText());
        m_members.clear();
    }
    m_memberGrid->setRowCount(int(m_members.size()));
    int select = -1;
    for (int r = 0; r < m_members.size(); ++r) {
        const TemplateMember &m = m_members[r];
        m_memberGrid->setItem(r, 0, cell(m.oznaceni));
        m_memberGrid->setItem(r, 1, cell(m.item ? m.item->popis : QStringLiteral("(položka %1 není v číselníku)").arg(m.polozka)));
        if (m.polozka == selectPolozka)
            select = r;
    }
    if (select >= 0)
        m_memberGrid->selectRow(select);
}

bool TFProtokoly::selectMember(int polozka)
{
    for (int r = 0; r < m_members.size(); ++r)
        if (m_members[r].polozka == polozka) {
            m_memberGrid->selectRow(r);
            return true;
        }
    return false;
}

// Works only in editing mode on a non-standard template with a catalogue item selected.
// duplicateMember returns a refusal text, empty when the item may be added; on refusal the
// existing member is highlighted. A cancelled order prompt gives an empty label, and the item is
// still added with it. The reload then selects the new member.
void TFProtokoly::SBPresunClick()
{
    if (!isEditingMembers() || m_currentId <= 0 || isStandardTemplate(m_currentId))
        return;
    const int polozka = selectedItem(m_pickGrid);
    if (polozka <= 0) {
        warn(this, QStringLiteral("Označte položku v číselníku ve spodní části obrazovky."));
        return;
    }
    try {
        // the key holds an item once in a template: refused before the question
        if (const QString refusal = duplicateMember(m_db, m_currentId, polozka); !refusal.isEmpty()) {
            warn(this, refusal);
            selectMember(polozka);
            return;
        }
        const QString label = askText(this, QStringLiteral("Zadejte pořadí položky v protokolu"), QStringLiteral("Pořadí:"),
                                      QString(), MemberLabelWidth)
                                  .value_or(QString());
        addMember(m_db, m_currentId, polozka, label.trimmed());
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    loadMembers(polozka);
}

// Needs a selected member row. The member is copied before removal, and the next selection is
// chosen from the old list: with members a, b, c, removing b selects c and removing c selects b.
void TFProtokoly::SpeedButton4Click()
{
    const int row = m_memberGrid->currentRow();
    if (!isEditingMembers() || row < 0 || row >= m_members.size() || !m_memberGrid->selectionModel()->hasSelection())
        return;
    const TemplateMember m = m_members[row];
    if (!askWarning(this, QStringLiteral("Opravdu chcete odstranit položku ") + m.oznaceni + QStringLiteral("? ")))
        return;
    try {
        removeMember(m_db, m_currentId, m.polozka);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    loadMembers(row + 1 < m_members.size() ? m_members[row + 1].polozka : (row > 0 ? m_members[row - 1].polozka : 0));
}

void TFProtokoly::SpeedButton7Click()
{
    leaveEditing();
}

// ---- the catalogue ----

void TFProtokoly::loadCatalogue()
{
    const int onPick = selectedItem(m_pickGrid);
    const int onItem = selectedItem(m_itemGrid);
    try {
        m_items = catalogueItems(m_db);
    } catch (const Error &e) {
        showError(this, e.userText());
        m_items.clear();
    }
    fillItemGrid(m_pickGrid, onPick);
    fillItemGrid(m_itemGrid, onItem);
    showItem();
}

// m_loadingItem is saved and restored rather than cleared, so a call from storeItem or
// DelBtnClick, which already set it, doesn't end their muting early. While it is set, the
// currentRowChanged signals from refilling don't reach itemRowChanged. Only the catalogue grid
// falls back to row 0 and updates m_itemRow; the pick grid may stay unselected.
void TFProtokoly::fillItemGrid(QTableWidget *g, int selectPolozka)
{
    const bool loading = m_loadingItem;
    m_loadingItem = true;
    g->clearSelection();
    g->setRowCount(int(m_items.size()));
    int select = -1;
    for (int r = 0; r < m_items.size(); ++r) {
        const CatalogueItem &i = m_items[r];
        const bool standard = i.isStandard();
        g->setItem(r, 0, cell(i.popis, standard));
        g->setItem(r, 1, cell(yesNo(i.potvrzovat), standard));
        g->setItem(r, 2, cell(i.doplneni, standard));
        g->setItem(r, 3, cell(yesNo(i.cislo), standard));
        g->setItem(r, 4, cell(yesNo(i.text), standard));
        if (i.polozka == selectPolozka)
            select = r;
    }
    if (select < 0 && !m_items.isEmpty() && g == m_itemGrid)
        select = 0;
    if (select >= 0) {
        g->setCurrentCell(select, 0);
        g->selectRow(select);
    }
    if (g == m_itemGrid)
        m_itemRow = select;
    m_loadingItem = loading;
}

// Returns the item key of the current row, or 0 for no selection, a row outside m_items, or the
// catalogue grid while a new item is being entered.
int TFProtokoly::selectedItem(const QTableWidget *g) const
{
    if (!g || !g->selectionModel() || !g->selectionModel()->hasSelection())
        return 0;
    const int row = g->currentRow();
    if (g == m_itemGrid && m_itemNew)
        return 0;
    return row >= 0 && row < m_items.size() ? m_items[row].polozka : 0;
}

// Returns whether the grid's current row actually reached the item.
bool TFProtokoly::selectCatalogueItem(QTableWidget *g, int polozka)
{
    for (int r = 0; r < m_items.size(); ++r)
        if (m_items[r].polozka == polozka) {
            g->setCurrentCell(r, 0);
            g->selectRow(r);
            return g->currentRow() == r;
        }
    return false;
}

// A new item is never locked; otherwise only a standard item at m_itemRow is locked.
bool TFProtokoly::itemLocked() const
{
    if (m_itemNew)
        return false;
    return m_itemRow >= 0 && m_itemRow < m_items.size() && m_items[m_itemRow].isStandard();
}

// Fills the form from m_items[m_itemRow], or from a default CatalogueItem for a new item or no
// row, under m_loadingItem. Locked text boxes become read-only, while the check boxes are blocked
// in eventFilter. The last step clears pending and updates the save and cancel buttons.
void TFProtokoly::showItem()
{
    m_loadingItem = true;
    CatalogueItem item;
    if (!m_itemNew && m_itemRow >= 0 && m_itemRow < m_items.size())
        item = m_items[m_itemRow];
    m_popis->setText(item.popis);
    m_popis->setCursorPosition(0);
    m_doplneni->setText(item.doplneni);
    m_potvrzovat->setChecked(item.potvrzovat);
    m_cislo->setChecked(item.cislo);
    m_text->setChecked(item.text);
    const bool locked = itemLocked();
    m_popis->setReadOnly(locked);
    m_doplneni->setReadOnly(locked);
    const QString tip = locked ? QStringLiteral("Standartní položky nelze editovat") : QString();
    for (QWidget *w : std::initializer_list<QWidget *>{m_popis, m_doplneni, m_potvrzovat, m_cislo, m_text})
        w->setToolTip(tip);
    // a standard item cannot be deleted
    button(QStringLiteral("DelBtn"))->setEnabled(!m_itemNew && m_itemRow >= 0 && !locked);
    m_loadingItem = false;
    setItemPending(false);
}

// Ignored while the form is being filled, and a locked item can't become pending. Save and cancel
// stay enabled for a new item even when untouched, so it can be stored or dropped.
void TFProtokoly::setItemPending(bool pending)
{
    if (m_loadingItem)
        return;
    if (pending && itemLocked())
        return;
    m_itemPending = pending;
    const bool on = m_itemPending || m_itemNew;
    button(QStringLiteral("SaveBtn"))->setEnabled(on);
    button(QStringLiteral("CancelBtn"))->setEnabled(on);
}

// Sets a text box's read-only state to the lock and warns on a locked item; returns true when the
// item can be edited.
bool TFProtokoly::PoleEnter(QWidget *editor)
{
    const bool locked = itemLocked();
    if (auto *le = qobject_cast<QLineEdit *>(editor))
        le->setReadOnly(locked);
    if (locked)
        warn(this, QStringLiteral("Standartní položky nelze editovat"));
    return !locked;
}

// When an edit is pending, m_itemRow is set back to the previous row so storeItem writes to the
// item that was edited. If storing fails, the previous row is selected again with handlers muted
// and the typed values stay. Storing refills the grid, so the row the user moved to is selected
// again by its key from the refreshed list.
void TFProtokoly::itemRowChanged(int previousRow)
{
    if (m_loadingItem)
        return;
    const int row = m_itemGrid->currentRow();
    if (m_itemPending) {
        // the edited item is stored before another one is shown
        m_itemRow = previousRow;
        if (!storeItem()) {
            m_loadingItem = true;
            if (previousRow >= 0)
                m_itemGrid->selectRow(previousRow);
            else
                m_itemGrid->clearSelection();
            m_loadingItem = false;
            return;
        }
        selectCatalogueItem(m_itemGrid, row >= 0 && row < m_items.size() ? m_items[row].polozka : 0);
    }
    m_itemNew = false;
    m_itemRow = m_itemGrid->currentRow();
    showItem();
}

// A pending edit is stored first, and a failure keeps it. The current row is kept for
// CancelBtnClick, and the selection is cleared with handlers muted so itemRowChanged doesn't fire.
// showItem then shows an empty, unlocked form.
void TFProtokoly::AddBtnClick()
{
    if (m_itemPending && !storeItem())
        return;
    m_itemNew = true;
    m_rowBeforeNew = m_itemRow;
    m_loadingItem = true;
    m_itemGrid->clearSelection();
    m_itemGrid->setCurrentIndex(QModelIndex());
    m_itemRow = -1;
    m_loadingItem = false;
    showItem();
    m_popis->setFocus();
}

// Texts are trimmed. A new item is added and its returned key is used to reselect it; an existing
// one is updated by the key at m_itemRow, and a row outside m_items counts as success with nothing
// written. An update that finds no row only warns and still counts as stored. On an error false is
// returned and the flags stay, so the typed values remain pending.
bool TFProtokoly::storeItem()
{
    CatalogueItem item;
    item.popis = m_popis->text().trimmed();
    item.doplneni = m_doplneni->text().trimmed();
    item.potvrzovat = m_potvrzovat->isChecked();
    item.cislo = m_cislo->isChecked();
    item.text = m_text->isChecked();
    int select = 0;
    try {
        if (m_itemNew) {
            select = addCatalogueItem(m_db, item);
        } else {
            if (m_itemRow < 0 || m_itemRow >= m_items.size())
                return true;
            item.polozka = select = m_items[m_itemRow].polozka;
            if (!updateCatalogueItem(m_db, item))
                warn(this, QStringLiteral("Položka mezitím z číselníku zmizela; změny nebyly uloženy."));
        }
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    m_itemNew = false;
    m_itemPending = false;
    // Muted so that refilling the grids doesn't run itemRowChanged from inside a store.
    m_loadingItem = true;
    try {
        m_items = catalogueItems(m_db);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    const int onPick = selectedItem(m_pickGrid);
    fillItemGrid(m_pickGrid, onPick);
    fillItemGrid(m_itemGrid, select);
    m_loadingItem = false;
    showItem();
    // the preview shows the item's new texts
    if (!isEditingMembers())
        drawPreview();
    else
        loadMembers(0);
    return true;
}

// A failed store already showed its error and leaves the edit pending.
void TFProtokoly::SaveBtnClick()
{
    if (m_itemPending || m_itemNew)
        storeItem();
}

void TFProtokoly::CancelBtnClick()
{
    // a new item is dropped: the item shown before comes back
    if (m_itemNew && m_itemRow < 0) {
        // Brings back the row shown before AddBtnClick: with m_rowBeforeNew 3 and five items row 3
        // returns; if that row no longer exists row 0 is used, or none when the catalogue is
        // empty.
        const int row = m_rowBeforeNew >= 0 && m_rowBeforeNew < m_items.size() ? m_rowBeforeNew : (m_items.isEmpty() ? -1 : 0);
        m_loadingItem = true;
        if (row >= 0) {
            m_itemGrid->setCurrentCell(row, 0);
            m_itemGrid->selectRow(row);
        }
        m_itemRow = row;
        m_loadingItem = false;
    }
    m_itemNew = false;
    m_itemPending = false;
    // showItem reloads the form from m_items, dropping the typed values.
    showItem();
}

// Standard items are refused here as well, though their button is disabled.
void TFProtokoly::DelBtnClick()
{
    if (m_itemNew || m_itemRow < 0 || m_itemRow >= m_items.size())
        return;
    const CatalogueItem item = m_items[m_itemRow];
    if (item.isStandard()) {
        warn(this, QStringLiteral("Standartní položky nelze mazat"));
        return;
    }
    if (!askWarning(this, QStringLiteral("Opravdu chcete odstranit položku ?")))
        return;
    try {
        deleteCatalogueItem(m_db, item.polozka);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    const int row = m_itemRow;
    m_itemPending = false;
    m_loadingItem = true;
    try {
        m_items = catalogueItems(m_db);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    fillItemGrid(m_pickGrid, selectedItem(m_pickGrid));
    // The same row index stays selected: deleting row 2 of five selects the item that followed it,
    // deleting the last row selects the new last row, and an empty catalogue gives key 0.
    fillItemGrid(m_itemGrid, row < m_items.size() ? m_items[row].polozka : (m_items.isEmpty() ? 0 : m_items.last().polozka));
    m_loadingItem = false;
    showItem();
    // The deleted item may have belonged to the current template, so the member list or the
    // preview is refreshed.
    if (isEditingMembers())
        loadMembers(0);
    else
        drawPreview();
}

// ---- page "Použití" ----

void TFProtokoly::loadAssignments(int selectId)
{
    try {
        m_assignments = assignments(m_db);
    } catch (const Error &e) {
        showError(this, e.userText());
        m_assignments.clear();
    }
    m_loadingAssignment = true;
    m_assignGrid->clearSelection();
    m_assignGrid->setRowCount(int(m_assignments.size()));
    int select = m_assignments.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_assignments.size(); ++r) {
        const TemplateAssignment &a = m_assignments[r];
        m_assignGrid->setItem(r, 0, cell(a.inspectionName.isEmpty() ? a.typR : a.inspectionName));
        m_assignGrid->setItem(r, 1, cell(a.equipmentName.isEmpty() ? a.typZ : a.equipmentName));
        m_assignGrid->setItem(r, 2, cell(a.nadpis));
        m_assignGrid->setItem(r, 3, cell(a.templateName.trimmed()));
        if (a.id == selectId)
            select = r;
    }
    if (select >= 0) {
        m_assignGrid->setCurrentCell(select, 0);
        m_assignGrid->selectRow(select);
    }
    m_assignRow = select;
    m_loadingAssignment = false;
    showAssignment();
}

// The selection change runs assignmentRowChanged, which sets m_assignRow; the result tells whether
// it landed on this row.
bool TFProtokoly::selectAssignment(int id)
{
    for (int r = 0; r < m_assignments.size(); ++r)
        if (m_assignments[r].id == id) {
            m_assignGrid->setCurrentCell(r, 0);
            m_assignGrid->selectRow(r);
            return m_assignRow == r;
        }
    return false;
}

void TFProtokoly::showAssignment()
{
    // Nothing is shown until buildAssignmentPage has created the form.
    if (!m_nadpis)
        return;
    m_loadingAssignment = true;
    const bool on = m_assignRow >= 0 && m_assignRow < m_assignments.size();
    // With no valid row an empty assignment is shown and the form is disabled.
    const TemplateAssignment a = on ? m_assignments[m_assignRow] : TemplateAssignment{};
    m_nadpis->setText(a.nadpis);
    m_nadpis->setCursorPosition(0);
    // a template that is gone shows nothing chosen
    m_sada->setCurrentIndex(a.sada.isNull() ? -1 : m_sada->findData(a.sada.toInt()));
    m_nadpis->setEnabled(on);
    m_sada->setEnabled(on);
    m_loadingAssignment = false;
    setAssignmentPending(false);
}

// Ignored while the form is being filled; save and cancel are enabled exactly while an edit is
// pending.
void TFProtokoly::setAssignmentPending(bool pending)
{
    if (m_loadingAssignment)
        return;
    m_assignPending = pending;
    button(QStringLiteral("SpeedButton5"))->setEnabled(pending);
    button(QStringLiteral("SpeedButton6"))->setEnabled(pending);
}

// No selected row means nothing to store, which counts as success. Without a chosen template the
// store is refused and the edit stays pending. An update that finds no row only warns. The reload
// reselects the grid's current row, which during a row change is already the row the user moved
// to.
bool TFProtokoly::storeAssignment()
{
    if (m_assignRow < 0 || m_assignRow >= m_assignments.size())
        return true;
    const int id = m_assignments[m_assignRow].id;
    if (m_sada->currentIndex() < 0) {
        warn(this, QStringLiteral("Vyberte protokol, který se pro tento druh revize a zařízení použije."));
        return false;
    }
    try {
        if (!updateAssignment(m_db, id, m_nadpis->text().trimmed(), m_sada->currentData().toInt()))
            warn(this, QStringLiteral("Řádek přiřazení mezitím zmizel; změny nebyly uloženy."));
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    m_assignPending = false;
    const int row = m_assignGrid->currentRow();
    loadAssignments(row >= 0 && row < m_assignments.size() ? m_assignments[row].id : id);
    return true;
}

// Handled the same way as catalogue rows: a pending edit is stored against the previous row, a
// failure reselects that row with handlers muted, and success moves on to the row the user picked
// by its id.
void TFProtokoly::assignmentRowChanged(int previousRow)
{
    if (m_loadingAssignment)
        return;
    if (m_assignPending) {
        const int row = m_assignGrid->currentRow();
        m_assignRow = previousRow;
        if (!storeAssignment()) {
            m_loadingAssignment = true;
            if (previousRow >= 0)
                m_assignGrid->selectRow(previousRow);
            m_loadingAssignment = false;
            return;
        }
        if (row >= 0 && row < m_assignments.size())
            selectAssignment(m_assignments[row].id);
        return;
    }
    m_assignRow = m_assignGrid->currentRow();
    showAssignment();
}

void TFProtokoly::SpeedButton5Click()
{
    if (m_assignPending)
        storeAssignment();
}

// Shows the stored values again, which also clears pending.
void TFProtokoly::SpeedButton6Click()
{
    showAssignment();
}

} // namespace tz::eq
