/*
 * The inspection window for one row of the data module's zz_revize. The constructor finds that
 * row, moving ZZBasicView to its item when needed, and builds two stacked pages: the detail page
 * (item header, date and record number, checklist, conclusion) and an overview grid of every
 * zz_revize row. Bound fields go to zz_revize through m_binder, and the two yes/no conclusions go
 * through storeChoices. Each checklist control writes straight to the database when it is left.
 * OK, attachments, printing and switching pages store the checklist, commit the edits and post the
 * row. Cancel stores the checklist and drops the row's edits. registerInspectionWindows installs
 * the window as TfZdvihaci's inspection window.
 */
#include "inspectionwindow.h"
#include "windowsize.h"
#include "formwidgets.h"

#include "checklistview.h"
#include "attachmentwindow.h"
#include "defectswindow.h"
#include "equipmentcard.h"
#include "inspections.h"
#include "numberingwindow.h"
#include "prompts.h"
#ifdef TZ_HAVE_EQUIPMENT_PRINT
#include "equipmentprint.h"
#include "paperprompts.h"
#endif

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using tz::db::Dataset;
using tz::db::Error;
using tz::db::Params;
using namespace tz::gui;

namespace tz::eq {

namespace {

// Selects which part of a checklist control writeChecklist stores: the yes/no choice, the number
// or the text.
enum Written { WriteChoice, WriteValue, WriteText };

// Builds the header's value boxes. Without focus, Tab skips them. The window-coloured background
// sets them apart from the editable fields. The cursor is set to 0 so a long value shows its
// beginning.
QLineEdit *readOnlyEdit(const QString &text)
{
    auto *e = new QLineEdit(text);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    e->setCursorPosition(0);
    return e;
}

// Gives empty text when the field is missing, the set is closed, or the set is neither on a row
// nor editing. Otherwise it gives the binder's edit text of the field.
QString itemText(const Dataset &item, const QString &field)
{
    const tz::db::Field *f = item.findField(field);
    return f && item.isOpen() && (item.recNo() >= 0 || item.isEditing()) ? FieldBinder::editText(f) : QString();
}

// A choice of two words for a yes/no field; none chosen while it is empty.
void showChoice(QComboBox *c, const QVariant &v)
{
    // True selects item 0 and false item 1. With "je"/"není", a true Zpusobile shows "je", and a
    // null one shows neither word.
    c->setCurrentIndex(v.isNull() || !v.isValid() ? -1 : (v.toBool() ? 0 : 1));
}

// Reverses showChoice: no item gives a null value, item 0 gives true and item 1 gives false.
QVariant choiceValue(const QComboBox *c)
{
    return c->currentIndex() < 0 ? QVariant() : QVariant(c->currentIndex() == 0);
}

} // namespace

// The window is always built, even when the inspection is not found. A database error during the
// search is shown and counts as not found; in that case FormShow only puts the not-found message
// into the heading.
TFZZRevize::TFZZRevize(tz::db::TDM &dm, int inspectionId, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_rules(dm), m_binder(&dm.zz_revize), m_id(inspectionId)
{
    setObjectName(QStringLiteral("TFZZRevize"));
    setWindowTitle(QStringLiteral("Průběh revizí"));
    tz::gui::guardRecordForm(this);
    try {
        m_valid = locateInspection(inspectionId);
    } catch (const Error &e) {
        showError(this, e.userText());
        m_valid = false;
    }

    auto *lay = new QVBoxLayout(this);
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildDetail());
    m_pages->addWidget(buildOverview());
    lay->addWidget(m_pages, 1);

    auto *bar = new QHBoxLayout;
    // the record printed or previewed, simpler (1) or detailed (2)
    auto *tisk = namedButton(QStringLiteral("Tisk protokolu"), QStringLiteral("Tisk"));
    auto *nahled = namedButton(QStringLiteral("Náhled protokolu"), QStringLiteral("Nahled"));
    auto *typLabel = new QLabel(QStringLiteral("Typ"));
    typLabel->setObjectName(QStringLiteral("TypLabel"));
    auto *typ = new QComboBox;
    typ->setObjectName(QStringLiteral("Typ"));
    typ->addItems({QStringLiteral("1"), QStringLiteral("2")});
    typ->setToolTip(QStringLiteral("Typ protokolu 1-jednodušší, 2-podrobnější"));
    m_protocolType = typ;
    // The print buttons and the protocol type are always created and added to the bar. When
    // TZ_HAVE_EQUIPMENT_PRINT is not defined they stay hidden, and NahledClick does nothing.
    for (QWidget *w : std::initializer_list<QWidget *>{tisk, nahled, typLabel, typ}) {
        bar->addWidget(w);
#ifndef TZ_HAVE_EQUIPMENT_PRINT
        w->setVisible(false);
#endif
    }
    connect(tisk, &QPushButton::clicked, this, [this] { NahledClick(false); });
    connect(nahled, &QPushButton::clicked, this, [this] { NahledClick(true); });
    auto *prilohy = namedButton(QStringLiteral("Přílohy ..."), QStringLiteral("SBPrilohy"));
    bar->addWidget(prilohy);
    connect(prilohy, &QPushButton::clicked, this, &TFZZRevize::SBPrilohyClick);
    m_toggle = namedButton(QStringLiteral("Zobrazit přehled revizí"), QStringLiteral("SpeedButton2"));
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("_040SpeedButton21"));
    auto *cancel = namedButton(QStringLiteral("Zrušit"), QStringLiteral("_097SpeedButton22"));
    bar->addWidget(m_toggle);
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(cancel);
    lay->addLayout(bar);
    connect(m_toggle, &QPushButton::clicked, this, &TFZZRevize::SpeedButton2Click);
    connect(ok, &QPushButton::clicked, this, &TFZZRevize::_040SpeedButton21Click);
    connect(cancel, &QPushButton::clicked, this, &TFZZRevize::_097SpeedButton22Click);

    // Only the pages, the page switch and OK are disabled, so Zrušit can still close a window
    // whose inspection was not found.
    if (!m_valid)
        for (QWidget *w : std::initializer_list<QWidget *>{m_pages, m_toggle, ok})
            w->setEnabled(false);
    // The fields are filled here, before the caller shows the window, so the first paint already
    // shows the record.
    FormShow();
    tz::gui::fitWindow(this, QSize(980, 880));
}

TFZZRevize::~TFZZRevize() = default;

// Looks up a child push button by its object name; null when no child has that name.
QPushButton *TFZZRevize::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// Returns the checklist host currently inside the scroll area. buildChecklist replaces it, so the
// pointer is valid only until the next rebuild.
QWidget *TFZZRevize::checklistArea() const
{
    return m_checklist ? m_checklist->widget() : nullptr;
}

// Page 1 is the overview, the second page the constructor adds.
bool TFZZRevize::showsOverview() const
{
    return m_pages->currentIndex() == 1;
}

// Puts zz_revize on the inspection `id`. If the set already stands on it, nothing is touched.
// Otherwise the item's Poradi is read from the database by iD, ZZBasicView is placed on that item,
// and zz_revize is reopened and located by iD. The result is false when the inspection, the item
// or the row cannot be found.
bool TFZZRevize::locateInspection(int id)
{
    Dataset &r = m_dm.zz_revize;
    if (r.isOpen() && (r.recNo() >= 0 || r.isEditing()) && r.value(QStringLiteral("iD")).toInt() == id)
        return true;
    // An unposted edit of another inspection is dropped before the set is closed and reopened.
    if (r.isEditing())
        r.cancel();
    // A missing row gives an invalid value, and a row with an empty Poradi gives a null one; both
    // end the search.
    const QVariant poradi = m_dm.db()->scalar(QStringLiteral("select Poradi from zz_revize where iD=:id"), Params{{"id", id}});
    if (!poradi.isValid() || poradi.isNull())
        return false;
    Dataset &item = m_dm.ZZBasicView;
    const bool onItem = item.isOpen() && (item.recNo() >= 0 || item.isEditing())
                        && item.value(QStringLiteral("Poradi")).toInt() == poradi.toInt();
    if (!onItem) {
        // the item set is moved only when no card edits it
        if (item.isEditing())
            return false;
        if (!item.isOpen())
            item.open();
        // The item is located before zz_revize is reopened, so the reopened set is read with
        // ZZBasicView already on the inspection's item.
        if (!item.locate(QStringLiteral("Poradi"), poradi))
            return false;
    }
    // the inspection may have been recorded after the list was read
    if (r.isOpen())
        r.close();
    r.open();
    return r.locate(QStringLiteral("iD"), id);
}

// Nine label/value pairs on a 3×3 grid. A cell's label goes to grid column col*2 and its value to
// col*2+1. For example, "Nosnost" (row 2, col 1) uses grid columns 2 and 3. The values are read
// once, when the page is built.
QWidget *TFZZRevize::buildHeader()
{
    Dataset &item = m_dm.ZZBasicView;
    auto *box = new QGroupBox(QStringLiteral("Zdvihací zařízení"));
    auto *g = new QGridLayout(box);
    g->setVerticalSpacing(4);
    struct Cell { const char *label, *field; int row, col; };
    const Cell cells[] = {{"Evidenční číslo", "Evid_C", 0, 0},       {"Výrobní číslo", "Vyr_C", 0, 1},
                          {"Inventární číslo", "Invent_C", 0, 2},    {"Majitel zařízení", "Provozovatel", 1, 0},
                          {"Typ zařízení", "Typ_Zar", 1, 1},         {"Označení", "Oznaceni", 1, 2},
                          {"Provozní sk.", "Prov_Skup_Zar", 2, 0},   {"Nosnost", "Max_nosnost", 2, 1},
                          {"Proj. omez. podm. (POP)", "omezp", 2, 2}};
    for (const Cell &c : cells) {
        g->addWidget(new QLabel(QString::fromUtf8(c.label)), c.row, c.col * 2);
        QLineEdit *e = readOnlyEdit(itemText(item, QString::fromLatin1(c.field)));
        e->setObjectName(QStringLiteral("hdr_") + QString::fromLatin1(c.field));
        g->addWidget(e, c.row, c.col * 2 + 1);
    }
    // Only the value columns 1, 3 and 5 stretch; the label columns keep their natural width.
    for (int c = 1; c < 6; c += 2)
        g->setColumnStretch(c, 1);
    return box;
}

QWidget *TFZZRevize::buildDetail()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(buildHeader());

    auto *top = new QHBoxLayout;
    auto *datum = new QLineEdit;
    datum->setObjectName(QStringLiteral("DBEdit32"));
    datum->setToolTip(QStringLiteral("Datum provedení revize"));
    datum->setFixedWidth(100);
    // The date edit is watched by eventFilter, so leaving it runs DBEdit32Exit. That is how
    // Platnost can follow a changed date.
    m_binder.bind(datum, QStringLiteral("Datum"), QStringLiteral("Datum"));
    datum->installEventFilter(this);
    auto *platnost = new QLineEdit;
    platnost->setObjectName(QStringLiteral("Platnost"));
    platnost->setFixedWidth(100);
    m_binder.bind(platnost, QStringLiteral("Platnost"), QStringLiteral("Platnost do"));
    top->addWidget(new QLabel(QStringLiteral("Datum ")));
    top->addWidget(datum);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Platnost do")));
    top->addWidget(platnost);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Číslo zápisu")));
    const QString hint = QStringLiteral("Číslo protokolu (inspekčního / revizního)");
    auto *pred = new QLineEdit;
    pred->setObjectName(QStringLiteral("CisZapisu"));
    pred->setFixedWidth(90);
    pred->setAlignment(Qt::AlignRight);
    auto *num = new QLineEdit;
    num->setObjectName(QStringLiteral("CisZapisuNum"));
    num->setFixedWidth(70);
    num->setAlignment(Qt::AlignCenter);
    auto *za = new QLineEdit;
    za->setObjectName(QStringLiteral("CisZapisu2"));
    za->setFixedWidth(110);
    // The record number is three bound fields, each named after its edit's object name (CisZapisu,
    // CisZapisuNum, CisZapisu2). fillOverview joins the same three columns through
    // TDM::protocolNumber.
    for (QLineEdit *e : {pred, num, za}) {
        e->setToolTip(hint);
        m_binder.bind(e, e->objectName(), QStringLiteral("Číslo zápisu"));
        top->addWidget(e);
    }
    top->setSpacing(4);
    top->addStretch();
    lay->addLayout(top);

    // Shows "Revize" until setCaptionByKind or the not-found message replaces it.
    m_heading = new QLabel(QStringLiteral("Revize"));
    m_heading->setObjectName(QStringLiteral("Nadpis"));
    QFont hf = m_heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.25);
    m_heading->setFont(hf);
    m_heading->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_heading);

    auto *headRow = new QHBoxLayout;
    headRow->addWidget(new QLabel(QStringLiteral("Průběh :")));
    headRow->addStretch();
    auto *vyhovuje = new QLabel(QStringLiteral("Vyhovuje"));
    vyhovuje->setObjectName(QStringLiteral("VyhovujeHeading"));
    vyhovuje->setFixedWidth(110);
    vyhovuje->setAlignment(Qt::AlignCenter);
    headRow->addWidget(vyhovuje);
    headRow->addSpacing(18);
    lay->addLayout(headRow);

    // The checklist host set by buildChecklist goes in here. widgetResizable lets it follow the
    // window's width.
    m_checklist = new QScrollArea;
    m_checklist->setObjectName(QStringLiteral("ScrollBox1"));
    m_checklist->setWidgetResizable(true);
    m_checklist->setMinimumHeight(240);
    lay->addWidget(m_checklist, 1);

    lay->addWidget(buildConclusion());
    return page;
}

QWidget *TFZZRevize::buildConclusion()
{
    auto *box = new QGroupBox(QStringLiteral("Závěr"));
    auto *v = new QVBoxLayout(box);
    v->setSpacing(5);

    auto *r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(QStringLiteral("Zařízení")));
    // These two yes/no boxes are not bound through m_binder. loadChoices fills them and
    // storeChoices writes them, so "je"/"má" (item 0) is true and "není"/"nemá" (item 1) is false.
    m_zpusobile = new QComboBox;
    m_zpusobile->setObjectName(QStringLiteral("Zpusobile"));
    m_zpusobile->addItems({QStringLiteral("je"), QStringLiteral("není")});
    r1->addWidget(m_zpusobile);
    r1->addWidget(new QLabel(QStringLiteral("způsobilé provozu.")));
    r1->addStretch();
    auto *zavady = namedButton(QStringLiteral("Zjištěné závady ..."), QStringLiteral("SpeedButton1"));
    r1->addWidget(zavady);
    connect(zavady, &QPushButton::clicked, this, &TFZZRevize::SpeedButton1Click);
    v->addLayout(r1);

    const QString bodyHint = QStringLiteral("Seznam závad např. 1, 3, 4, 8, 12");
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Používání je povoleno až po odstranění závad uvedených pod body:")), 0, 0);
    auto *body1 = new QLineEdit;
    body1->setObjectName(QStringLiteral("Body1"));
    body1->setToolTip(bodyHint);
    m_binder.bind(body1, QStringLiteral("Body1"), QStringLiteral("Používání je povoleno až po odstranění závad uvedených pod body"));
    g->addWidget(body1, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Odstranění závad uvedených pod body ")), 1, 0);
    auto *body2 = new QLineEdit;
    body2->setObjectName(QStringLiteral("Body2"));
    body2->setToolTip(bodyHint);
    m_binder.bind(body2, QStringLiteral("Body2"), QStringLiteral("Odstranění závad uvedených pod body"));
    g->addWidget(body2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("musí ověřit revizní technik")), 1, 2);
    g->setColumnStretch(1, 1);
    v->addLayout(g);

    auto *r3 = new QHBoxLayout;
    r3->addWidget(new QLabel(QStringLiteral("Majitel (uživatel) zařízení")));
    m_bezpprace = new QComboBox;
    m_bezpprace->setObjectName(QStringLiteral("Bezpprace"));
    m_bezpprace->addItems({QStringLiteral("má"), QStringLiteral("nemá")});
    r3->addWidget(m_bezpprace);
    r3->addWidget(new QLabel(QStringLiteral("zpracovaný systém bezpečné práce.")));
    auto *tisk1 = new QCheckBox(QStringLiteral("Tisknout v zápisu"));
    tisk1->setObjectName(QStringLiteral("Tisk1"));
    m_binder.bind(tisk1, QStringLiteral("Tisk1"), QStringLiteral("Tisknout v zápisu"));
    r3->addSpacing(12);
    r3->addWidget(tisk1);
    r3->addStretch();
    r3->addWidget(new QLabel(QStringLiteral("Stav POP :")));
    auto *pop = new QLineEdit;
    pop->setObjectName(QStringLiteral("stavPOP"));
    pop->setFixedWidth(110);
    m_binder.bind(pop, QStringLiteral("stavPOP"), QStringLiteral("Stav POP"));
    r3->addWidget(pop);
    v->addLayout(r3);

    auto *r4 = new QGridLayout;
    r4->addWidget(new QLabel(QStringLiteral("Poznámka")), 0, 0, Qt::AlignTop);
    auto *pozn = new QPlainTextEdit;
    pozn->setObjectName(QStringLiteral("Poznamka"));
    pozn->setTabChangesFocus(true);
    pozn->setFixedHeight(58);
    m_binder.bind(pozn, QStringLiteral("Poznamka"), QStringLiteral("Poznámka"));
    r4->addWidget(pozn, 0, 1, 2, 1);
    auto *tisk3 = new QCheckBox(QStringLiteral("Tisknout poznámku v zápisu"));
    tisk3->setObjectName(QStringLiteral("Tisk3"));
    m_binder.bind(tisk3, QStringLiteral("Tisk3"), QStringLiteral("Tisknout poznámku v zápisu"));
    auto *tisk2 = new QCheckBox(QStringLiteral("Tisknout v zápisu celou adresu"));
    tisk2->setObjectName(QStringLiteral("Tisk2"));
    m_binder.bind(tisk2, QStringLiteral("Tisk2"), QStringLiteral("Tisknout v zápisu celou adresu"));
    // Tisk2 is bound, so it shows the stored value, but it cannot be changed in this window.
    tisk2->setEnabled(false);
    r4->addWidget(tisk3, 0, 2);
    r4->addWidget(tisk2, 1, 2);
    r4->setColumnStretch(1, 1);
    v->addLayout(r4);

    auto *r5 = new QHBoxLayout;
    r5->addWidget(new QLabel(QStringLiteral("Revizi provedl:")));
    // The technician box is editable, but with NoInsert a typed name is not added to the list.
    // Both the box and its line edit are filtered so that a context menu on either opens the
    // technician window.
    m_provedl = new QComboBox;
    m_provedl->setObjectName(QStringLiteral("DBComboBox4"));
    m_provedl->setEditable(true);
    m_provedl->setInsertPolicy(QComboBox::NoInsert);
    m_provedl->setMinimumWidth(300);
    m_provedl->setToolTip(QStringLiteral("Pravým tlačítkem myši se otevřou údaje revizního technika"));
    m_binder.bind(m_provedl, QStringLiteral("Provedl"), QStringLiteral("Revizi provedl"));
    m_provedl->installEventFilter(this);
    m_provedl->lineEdit()->installEventFilter(this);
    r5->addWidget(m_provedl);
    auto *plus = namedButton(QStringLiteral("+"), QStringLiteral("SpeedButton3"));
    plus->setToolTip(QStringLiteral("Nový revizní technik"));
    plus->setFixedWidth(32);
    connect(plus, &QPushButton::clicked, this, &TFZZRevize::SpeedButton3Click);
    r5->addWidget(plus);
    r5->addStretch();
    // where the checklist's template is edited
    auto *note = new QLabel(QStringLiteral("Tento protokol lze změnit - v menu (Číselníky a nastavení-Revizní protokoly)"));
    note->setObjectName(QStringLiteral("TemplateNote"));
    r5->addWidget(note);
    v->addLayout(r5);
    return box;
}

// Six read-only columns, one selectable row at a time. fillOverview fills them. A double click
// opens the detail of the chosen row.
QWidget *TFZZRevize::buildOverview()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    m_overview = new QTableWidget(0, 6);
    m_overview->setObjectName(QStringLiteral("DbGridVamel1"));
    m_overview->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Druh"), QStringLiteral("Číslo zápisu"),
                                           QStringLiteral("Platnost do"), QStringLiteral("Způsobilé"),
                                           QStringLiteral("Revizi provedl")});
    m_overview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_overview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_overview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_overview->verticalHeader()->hide();
    m_overview->horizontalHeader()->setStretchLastSection(true);
    connect(m_overview, &QTableWidget::cellDoubleClicked, this, &TFZZRevize::DbGridVamel1DblClick);
    lay->addWidget(m_overview);
    return page;
}

// Prepares the shown inspection: the checklist lines and the technicians are opened, the
// technician list is filled, the checklist is built, the row is loaded, and the caption is set. An
// invalid window only gets the not-found heading.
void TFZZRevize::FormShow()
{
    if (!m_valid) {
        m_heading->setText(QStringLiteral("Záznam o revizi nebyl nalezen"));
        return;
    }
    try {
        // A failure to open these sets is shown but does not stop the rest; the calls below then
        // work with what can be read.
        for (Dataset *d : {&m_dm.zz_P_revize, &m_dm.RTech})
            if (!d->isOpen())
                d->open();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    loadTechnicians();
    buildChecklist();
    loadRow();
    setCaptionByKind();
    if (QWidget *w = fieldWidget(QStringLiteral("Datum")))
        w->setFocus();
}

// The caption comes from inspectionCaption(Typ) unless zz_roz_revize has a row for this inspection
// kind (Typ_R) and the item's Druh (Typ_Z). In that case the trimmed Nadpis of its lowest-ID row
// wins. A query error keeps the caption by kind. When both are empty, the title and the heading
// stay as they were.
void TFZZRevize::setCaptionByKind()
{
    const QString kind = m_dm.zz_revize.value(QStringLiteral("Typ")).toString().trimmed();
    const QString byKind = inspectionCaption(kind);
    QString title;
    try {
        Dataset q(m_dm.db());
        q.setSql(QStringLiteral("select Nadpis from zz_roz_revize where Typ_R=:r and Typ_Z=:z order by ID"));
        q.setParam(QStringLiteral("r"), kind);
        q.setParam(QStringLiteral("z"), m_dm.ZZBasicView.value(QStringLiteral("Druh")).toString());
        q.open();
        if (!q.isEmpty())
            title = q.value(QStringLiteral("Nadpis")).toString().trimmed();
    } catch (const Error &) {
        // the caption by the kind stays
    }
    // without an assigned title both show the caption of the kind
    const QString shown = !title.isEmpty() ? title : byKind;
    if (!shown.isEmpty()) {
        setWindowTitle(shown);
        m_heading->setText(shown);
    }
}

// Rebuilds the checklist from the rows of the zz_revize row's Polozky. built[i] belongs to
// rows[i]. Each Control remembers its row (polozka) and the value last shown or stored for each of
// its parts. The exit handlers compare against these values, so only real changes are written. A
// yes/no row whose vysledek is null counts as unanswered.
void TFZZRevize::buildChecklist()
{
    m_controls.clear();
    QVector<ChecklistRow> rows;
    try {
        rows = checklist(*m_dm.db(), m_dm.zz_revize.value(QStringLiteral("Polozky")).toInt());
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    sortChecklist(rows);
    QVector<ChecklistRowWidgets> built;
    QWidget *host = buildChecklistHost(rows, ChecklistMode::Entry, QStringLiteral("Záznam nemá žádné položky průběhu."), &built);
    m_controls.reserve(built.size());
    for (int i = 0; i < built.size(); ++i) {
        const ChecklistRowWidgets &w = built[i];
        const ChecklistRow &row = rows[i];
        Control c;
        c.polozka = row.polozka;
        if (w.text) {
            w.text->installEventFilter(this);
            c.text = w.text;
            c.shownText = row.text;
        }
        if (w.value) {
            // A number is stored when its editing finishes, and a choice when it is clicked. Texts
            // are stored on focus-out through eventFilter.
            connect(w.value, &QLineEdit::editingFinished, this, [this, p = row.polozka] { C_Exit(p); });
            c.value = w.value;
            c.shownValue = row.cislo;
        }
        if (w.yesNo) {
            connect(w.yesNo, &QButtonGroup::idClicked, this, [this, p = row.polozka] { V_Exit(p); });
            c.yesNo = w.yesNo;
            c.shownChoice = w.shownChoice;
            c.unanswered = row.vysledek.isNull() || !row.vysledek.isValid();
        }
        m_controls.push_back(c);
    }
    // the earlier controls go with their host
    m_checklist->setWidget(host);
}

// Linear search; gives the first control of that row, or null.
TFZZRevize::Control *TFZZRevize::controlOf(int polozka)
{
    for (Control &c : m_controls)
        if (c.polozka == polozka)
            return &c;
    return nullptr;
}

// Writes one part of a control into the checklist of this inspection's Polozky, then updates its
// shown value. Because of that update, the next exit with the same input writes nothing. After a
// failed write the shown value is unchanged, so the next exit tries again.
void TFZZRevize::writeChecklist(Control &c, int what)
{
    const int polozky = m_dm.zz_revize.value(QStringLiteral("Polozky")).toInt();
    try {
        switch (what) {
        case WriteChoice: {
            const int now = c.yesNo->checkedId();
            // Any checked id other than ChecklistYes is stored as false, including none checked
            // (-1).
            setChecklistResult(*m_dm.db(), polozky, c.polozka, now == ChecklistYes);
            c.shownChoice = now;
            c.unanswered = false;
            break;
        }
        case WriteValue:
            setChecklistValue(*m_dm.db(), polozky, c.polozka, c.value->text());
            c.shownValue = c.value->text();
            break;
        case WriteText:
            setChecklistText(*m_dm.db(), polozky, c.polozka, c.text->toPlainText());
            c.shownText = c.text->toPlainText();
            break;
        }
    } catch (const Error &e) {
        // the control keeps what was entered
        showError(this, e.userText());
    }
}

// Writes the choice only when the checked id differs from the last one shown or stored.
void TFZZRevize::V_Exit(int polozka)
{
    Control *c = controlOf(polozka);
    if (c && c->yesNo && c->yesNo->checkedId() != c->shownChoice)
        writeChecklist(*c, WriteChoice);
}

void TFZZRevize::C_Exit(int polozka)
{
    Control *c = controlOf(polozka);
    if (c && c->value && c->value->text() != c->shownValue)
        writeChecklist(*c, WriteValue);
}

void TFZZRevize::M_Exit(int polozka)
{
    Control *c = controlOf(polozka);
    if (c && c->text && c->text->toPlainText() != c->shownText)
        writeChecklist(*c, WriteText);
}

// Runs every control's exit checks, so edits that were never left are stored too. confirmShown
// first writes each unanswered yes/no whose displayed choice the user never changed, so the stored
// result equals what is shown. Zrušit passes false, which keeps such rows unanswered.
void TFZZRevize::storeChecklist(bool confirmShown)
{
    for (Control &c : m_controls) {
        // the paper prints what the window shows: a "ne" never clicked is stored as such
        if (confirmShown && c.yesNo && c.unanswered && c.yesNo->checkedId() == c.shownChoice)
            writeChecklist(c, WriteChoice);
        // After a forced write, shownChoice equals the checked id, so this check writes nothing
        // more for that row.
        V_Exit(c.polozka);
        C_Exit(c.polozka);
        M_Exit(c.polozka);
    }
}

// Refills the technician list from the database but keeps the typed or stored name. Signals are
// blocked so that clearing and adding items emit no change. The index is set to -1 before the text
// is restored, so the first list entry never replaces the name.
void TFZZRevize::loadTechnicians()
{
    const QString current = m_provedl->currentText();
    m_provedl->blockSignals(true);
    m_provedl->clear();
    try {
        m_provedl->addItems(technicianNames(*m_dm.db()));
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_provedl->setCurrentIndex(-1);
    m_provedl->setEditText(current);
    m_provedl->blockSignals(false);
}

void TFZZRevize::loadChoices()
{
    const Dataset &r = m_dm.zz_revize;
    showChoice(m_zpusobile, r.value(QStringLiteral("Zpusobile")));
    showChoice(m_bezpprace, r.value(QStringLiteral("Bezpprace")));
}

// Loads every bound field from the current zz_revize row, then the two choices. m_shownDate keeps
// the date text as loaded; storeAll compares against it to find a date typed but not yet left.
void TFZZRevize::loadRow()
{
    m_binder.load();
    loadChoices();
    if (QWidget *w = fieldWidget(QStringLiteral("Datum")))
        m_shownDate = static_cast<QLineEdit *>(w)->text();
}

// Puts only the choices that differ from the row into it. Null matches only null; otherwise the
// booleans are compared. For example, stored null and "je" chosen gives true, so the row is put
// into edit and Zpusobile is set. Always returns true.
bool TFZZRevize::storeChoices()
{
    Dataset &r = m_dm.zz_revize;
    for (auto [field, box] : {std::pair{"Zpusobile", m_zpusobile}, std::pair{"Bezpprace", m_bezpprace}}) {
        const QString f = QString::fromLatin1(field);
        const QVariant now = choiceValue(box);
        const QVariant stored = r.value(f);
        const bool same = now.isNull() ? stored.isNull() : (!stored.isNull() && stored.toBool() == now.toBool());
        if (same)
            continue;
        if (!r.isEditing())
            r.edit();
        r.setFieldValue(f, now);
    }
    return true;
}

// Moves the bound values and the choices into the zz_revize row but does not post it. The result
// is false when the set is not on a row, the binder refuses a value, or the database fails. An
// edit started here is cancelled on refusal; one already under way is kept.
bool TFZZRevize::commitEdits()
{
    Dataset &r = m_dm.zz_revize;
    if (!r.isOpen() || (r.recNo() < 0 && !r.isEditing()))
        return false;
    const bool wasEditing = r.isEditing();
    try {
        if (!wasEditing)
            r.edit();
        // every value converted first: a bad one leaves the row as it was
        if (!m_binder.commit(this)) {
            if (!wasEditing)
                r.cancel();
            return false;
        }
        storeChoices();
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    return true;
}

// Stores the date as leaving it does. When the date commit is refused or fails, m_shownDate keeps
// the old text. storeAll relies on that to notice the refusal. When the rules report a change of
// the validity date, Platnost is reloaded.
void TFZZRevize::DBEdit32Exit()
{
    auto *datum = qobject_cast<QLineEdit *>(fieldWidget(QStringLiteral("Datum")));
    if (!datum || !m_valid)
        return;
    bool changed = false;
    try {
        if (!m_binder.commitWidget(datum, this, &changed))
            return;
        if (m_rules.DBEdit32Exit())
            m_binder.loadField(QStringLiteral("Platnost"));
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    m_shownDate = datum->text();
}

void TFZZRevize::SpeedButton1Click()
{
    if (!m_valid)
        return;
    storeChecklist();
    // what was typed goes into the row first, so that the conclusion adds to it
    if (!commitEdits())
        return;
    TFZZ_zavady w(m_dm, this);
    // When execDefects is set, it runs the defects window instead of exec.
    if (execDefects)
        execDefects(w);
    else
        w.exec();
    try {
        // When the rules changed the conclusion from the defects, the fields they write (Body1,
        // Body2 and the choices) are shown again from the row.
        if (m_rules.applyDefectConclusion()) {
            m_binder.loadField(QStringLiteral("Body1"));
            m_binder.loadField(QStringLiteral("Body2"));
            loadChoices();
        }
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

// Prepares RTech for the technician window. A new row is started for "+" or an empty name. A known
// name is located. An unknown name starts a new row with that name cut to 40 characters. After the
// window closes, an unposted edit is dropped. On result 1, the current technician's name goes into
// the box, but not into zz_revize until the next commit.
void TFZZRevize::openTechnician(bool newRow)
{
    Dataset &t = m_dm.RTech;
    try {
        if (!t.isOpen())
            t.open();
        if (t.isEditing())
            t.cancel();
        const QString name = m_provedl->currentText().trimmed();
        if (newRow || name.isEmpty()) {
            t.append();
        } else if (!t.locate(QStringLiteral("Technik"), name)) {
            // a name typed here becomes a technician with that name
            t.append();
            t.setFieldValue(QStringLiteral("Technik"), name.left(40));
        }
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    TFRTech w(m_dm, this);
    const int rc = execTechnician ? execTechnician(w) : w.exec();
    // Whatever the technician window left unposted is discarded, so RTech is never left editing.
    if (t.isEditing())
        t.cancel();
    // The name is read before loadTechnicians, which restores the old text; it is set afterwards
    // so it replaces that text.
    const QString chosen = rc == 1 ? t.value(QStringLiteral("Technik")).toString() : QString();
    loadTechnicians();
    if (rc == 1)
        m_provedl->setEditText(chosen);
}

void TFZZRevize::DBComboBox4MouseDown()
{
    openTechnician(false);
}

void TFZZRevize::SpeedButton3Click()
{
    openTechnician(true);
}

// One grid row for each zz_revize record, read with value(row, column) without moving the set. A
// field that is missing gives column -1 and empty cells. Dates use d.M.yyyy. Zpusobile shows "je",
// "není" or nothing for null. Grid rows follow record order, so the current record's row can be
// selected by its recNo.
void TFZZRevize::fillOverview()
{
    Dataset &r = m_dm.zz_revize;
    m_overview->setRowCount(0);
    if (!r.isOpen())
        return;
    const int n = r.recordCount();
    m_overview->setRowCount(n);
    auto col = [&r](const char *f) {
        const tz::db::Field *x = r.findField(QString::fromLatin1(f));
        return x ? x->column() : -1;
    };
    const int cDatum = col("Datum"), cTyp = col("Typ"), cPred = col("CisZapisu"), cNum = col("CisZapisuNum"),
              cZa = col("CisZapisu2"), cPlat = col("Platnost"), cZp = col("Zpusobile"), cProv = col("Provedl");
    auto text = [&r](int row, int c) { return c < 0 ? QVariant() : r.value(row, c); };
    auto date = [](const QVariant &v) { return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("d.M.yyyy")) : QString(); };
    for (int i = 0; i < n; ++i) {
        const QVariant zp = text(i, cZp);
        const QStringList cells{date(text(i, cDatum)), tz::db::TDM::inspectionKindName(text(i, cTyp).toString()),
                                tz::db::TDM::protocolNumber(text(i, cPred), text(i, cNum), text(i, cZa)),
                                date(text(i, cPlat)),
                                zp.isNull() ? QString() : (zp.toBool() ? QStringLiteral("je") : QStringLiteral("není")),
                                text(i, cProv).toString()};
        for (int c = 0; c < cells.size(); ++c)
            m_overview->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_overview->resizeColumnsToContents();
    if (r.recNo() >= 0)
        m_overview->selectRow(r.recNo());
}

// The button's text tells which page is shown. Going to the overview stores the checklist, commits
// and posts the row; any failure keeps the detail page. Going back to the detail moves zz_revize
// to the selected row when it differs and loads that inspection into the page.
void TFZZRevize::SpeedButton2Click()
{
    if (!m_valid)
        return;
    Dataset &r = m_dm.zz_revize;
    if (m_toggle->text() != QLatin1String("Zobrazit detail revize")) {
        storeChecklist();
        // the inspection shown is stored before another one can be chosen
        if (!commitEdits())
            return;
        try {
            r.post();
        } catch (const Error &e) {
            showError(this, e.userText());
            return;
        }
        fillOverview();
        m_toggle->setText(QStringLiteral("Zobrazit detail revize"));
        setWindowTitle(QStringLiteral("Průběh revizí a zkoušek zdvihacího zařízení"));
        m_pages->setCurrentIndex(1);
        return;
    }
    const auto rows = m_overview->selectionModel()->selectedRows();
    if (!rows.isEmpty() && rows.first().row() != r.recNo()) {
        try {
            r.moveTo(rows.first().row());
        } catch (const Error &e) {
            showError(this, e.userText());
        }
        // m_id follows the shown inspection, so printing and attachments use it.
        m_id = r.value(QStringLiteral("iD")).toInt();
        buildChecklist();
        loadRow();
    }
    m_toggle->setText(QStringLiteral("Zobrazit přehled revizí"));
    setCaptionByKind();
    m_pages->setCurrentIndex(0);
}

// A double click on the overview acts as the switch button; the row under the pointer is the
// selected one by then.
void TFZZRevize::DbGridVamel1DblClick()
{
    if (showsOverview())
        SpeedButton2Click();
}

// The inspection is stored and posted first. On the overview page, its edits were already posted
// when the page was switched, so only the checklist is stored. The attachments are owned by the
// inspection's iD.
void TFZZRevize::SBPrilohyClick()
{
    if (!m_valid)
        return;
    Dataset &r = m_dm.zz_revize;
    // the inspection is stored as it stands before its attachments are shown
    storeChecklist();
    if (!showsOverview() && !commitEdits())
        return;
    AttachmentOwner owner;
    try {
        if (r.isEditing())
            r.post();
        owner = inspectionOwner(*m_dm.db(), r.value(QStringLiteral("iD")).toInt());
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    const Dataset &item = m_dm.ZZBasicView;
    showAttachments(*m_dm.db(), owner,
                    TFPrilohy::captionFor(owner.kind, itemText(item, QStringLiteral("Oznaceni")),
                                          itemText(item, QStringLiteral("Evid_C"))),
                    this);
    // an inspection with attachments is marked; the mark is never taken back.
    // Adding an attachment marked the stored row: the record reads it again,
    // and one whose attachments came before the mark existed is marked here.
    try {
        // The row is read again before the check, so a mark written while the attachments were
        // shown is seen and not written twice.
        r.rereadCurrent();
        if (!attachments(*m_dm.db(), owner).isEmpty() && r.value(QStringLiteral("Priloha")).toInt() != 1) {
            r.edit();
            r.setFieldValue(QStringLiteral("Priloha"), 1);
            r.post();
        }
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

// OK on a window whose inspection was not found closes with 2 and stores nothing. A failed store
// keeps the window open. m_closing is set before done, so reject and focus-out do nothing more.
void TFZZRevize::_040SpeedButton21Click()
{
    if (!m_valid) {
        done(2);
        return;
    }
    if (!storeAll())
        return;
    m_closing = true;
    done(1);
}

// Stores the checklist, then, on the detail page, a changed date and the edits, and finally posts
// the row. The result is false when anything is refused or fails, and the window stays as it is.
bool TFZZRevize::storeAll()
{
    storeChecklist();
    auto *datum = qobject_cast<QLineEdit *>(fieldWidget(QStringLiteral("Datum")));
    if (!showsOverview()) {
        // a date typed and not left yet gives its validity as leaving does
        if (datum && datum->text() != m_shownDate) {
            // A refused date leaves m_shownDate unchanged, so the text still differs and the store
            // stops.
            DBEdit32Exit();
            if (datum->text() != m_shownDate)
                return false; // refused; the message named the date
        }
        if (!commitEdits())
            return false;
    }
    Dataset &r = m_dm.zz_revize;
    try {
        if (r.isEditing())
            r.post();
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    return true;
}

// Protocol type index 1 ("2") prints the detailed layout; any other gives the simple one. The
// window title is passed only from the detail page, where it is the inspection's caption. The
// record printed is m_id.
void TFZZRevize::NahledClick(bool preview)
{
#ifdef TZ_HAVE_EQUIPMENT_PRINT
    // the paper shows what the window shows: the edits are stored first
    if (!m_valid || !storeAll())
        return;
    const auto layout = m_protocolType && m_protocolType->currentIndex() == 1 ? ProtocolLayout::Detailed
                                                                               : ProtocolLayout::Simple;
    ProtocolRun run(m_dm, QDir::currentPath());
    const QString title = showsOverview() ? QString() : windowTitle();
    runPaperFor(this, run, [&] { return run.run(m_id, layout, previewOrPrint(preview), title); });
#else
    Q_UNUSED(preview);
#endif
}

// The row's unposted edits are cancelled, but checklist values were already written to the
// database. Unanswered rows stay unanswered because confirmShown is false.
void TFZZRevize::_097SpeedButton22Click()
{
    // the checklist is stored as it is entered; only the record's edits are dropped
    if (m_valid)
        storeChecklist(false);
    if (m_dm.zz_revize.isEditing())
        m_dm.zz_revize.cancel();
    m_closing = true;
    done(2);
}

// Escape and the close button come here. Before closing, they go through Zrušit so the checklist
// is stored and the row's edits are dropped. Once m_closing is set, the base reject runs.
void TFZZRevize::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    _097SpeedButton22Click();
}

// Focus leaving the date runs DBEdit32Exit, and focus leaving a checklist text runs M_Exit for its
// row. Focus taken by the window losing activation or by a popup is not treated as leaving.
// Nothing runs once the window is closing. A context menu on the technician box opens the
// technician window and is consumed.
bool TFZZRevize::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // a message box or a menu taking the focus is no leaving
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (left && !m_closing) {
            if (o == fieldWidget(QStringLiteral("Datum")))
                DBEdit32Exit();
            else if (auto *text = qobject_cast<QPlainTextEdit *>(o))
                for (const Control &c : std::as_const(m_controls))
                    if (c.text == text)
                        M_Exit(c.polozka);
        }
    }
    if (e->type() == QEvent::ContextMenu && (o == m_provedl || o == m_provedl->lineEdit())) {
        DBComboBox4MouseDown();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Installs the window as the card's inspection window. A missing inspection gives a message naming
// its number and opens nothing. After the modal run, an open zz_P_revize is refreshed so it shows
// the checklist values written directly to the database. Errors from that refresh are ignored.
void registerInspectionWindows()
{
    TfZdvihaci::inspectionWindow() = [](tz::db::TDM &dm, int inspectionId, QWidget *parent) {
        TFZZRevize w(dm, inspectionId, parent);
        if (!w.isValid()) {
            showError(parent, QStringLiteral("Záznam o revizi číslo %1 nebyl nalezen.").arg(inspectionId));
            return;
        }
        w.exec();
        // the checklist was written straight into the table
        if (dm.zz_P_revize.isOpen()) {
            try {
                dm.zz_P_revize.refresh();
            } catch (const Error &) {
            }
        }
    };
}

} // namespace tz::eq
