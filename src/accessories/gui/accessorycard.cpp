/*
 * Builds and runs the editing card for one lifting accessory of a given kind, with every widget
 * bound to the current row of BasicView through m_binder. The card shows a type panel while
 * inserting and the inspection history grid otherwise, along with the field groups and the
 * picture. When a field is left, fieldLeft commits it and afterFieldChange dispatches by field
 * name. Last-date and period exits go to PosledniExit, which checks the period, stores a new
 * accessory first, and then either settles a same-day inspection or opens the history window on a
 * started inspection row. It then steps the next due date through m_recorder, whose remembered
 * dates are retaken after loading and after stored changes, so an unchanged exit records nothing.
 * m_inFieldLeft keeps programmatic loads from re-entering these handlers. OK posts the row and
 * keeps what was created, while Zrušit discards a newly stored accessory together with its rows.
 */
#include "accessorycard.h"
#include "windowsize.h"

#include "datasetmodel.h"
#include "dates.h"
#include "formwidgets.h"
#include "historywindow.h"
#include "pictures.h"
#include "prompts.h"
#include "recordforms.h"
#include "sestava.h"
#ifdef TZ_HAVE_REPORT_DATA
#include "cardprint.h"
#endif

#include "codelistcombos.h"
#include "deletion.h"
#include "attachmentdialog.h"

#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using tz::db::Dataset;
using tz::db::Error;
using tz::db::FieldType;
using namespace tz::gui;

namespace tz::acc {

namespace {

// Size of the picture area in pixels; the CardPicture widget gets 4 more each way, 127 x 250.
constexpr int kPictureWidth = 123;
constexpr int kPictureHeight = 246;

// Case-insensitive prefix test: "dat_posl_1" and "DAT_PROVOZ" count as dates, while "DATUM" does
// not because the underscore is required.
bool isDateField(const QString &f)
{
    return f.startsWith(QLatin1String("DAT_"), Qt::CaseInsensitive);
}

} // namespace

// A function-local static, so one printer hook is shared by every card; while it is empty the
// print buttons stay hidden and a click prints nothing.
std::function<void(TfVazaci &, bool)> &TfVazaci::cardPrinter()
{
    static std::function<void(TfVazaci &, bool)> printer;
    return printer;
}

// Shared hook as well; each history window's printProtocol forwards the card, the window and the
// button tag to it when it is set.
std::function<void(TfVazaci &, THistoryWindow &, int)> &TfVazaci::protocolPrinter()
{
    static std::function<void(TfVazaci &, THistoryWindow &, int)> printer;
    return printer;
}

// loadRecord must run before m_recorder.remember(), so the remembered last dates are the ones the
// widgets show; remembering earlier would make the first exit of an untouched date look like a
// change.
TfVazaci::TfVazaci(tz::db::TDM &dm, const AccessoryKind &kind, QWidget *parent)
    : RecordCard(parent), m_dm(dm), m_kind(kind), m_ds(dm.BasicView), m_binder(&dm.BasicView), m_recorder(dm)
{
    // FormCreate
    setObjectName(kind.formClass);
    setWindowTitle(QStringLiteral("Vázací prostředky"));
    tz::gui::guardRecordForm(this);
    auto *lay = new QVBoxLayout(this);
    auto *caption = new QLabel(kind.mainCaption);
    caption->setObjectName(QStringLiteral("LCaption"));
    QFont cf = caption->font();
    cf.setBold(true);
    cf.setPointSizeF(cf.pointSizeF() * 1.4);
    caption->setFont(cf);
    caption->setAlignment(Qt::AlignCenter);
    lay->addWidget(caption);
    lay->addWidget(buildTypePanel());

    auto *middle = new QHBoxLayout;
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(buildFields());
    m_scroll->setFrameShape(QFrame::NoFrame);
    middle->addWidget(m_scroll, 1);
    middle->addWidget(buildPicture());
    lay->addLayout(middle);
    lay->addWidget(buildHistory());
    lay->addStretch(1);

    auto *buttons = new QHBoxLayout;
    auto *prilohy = new QPushButton(QStringLiteral("Přílohy ..."));
    prilohy->setObjectName(QStringLiteral("sbprilohy"));
    prilohy->setToolTip(QStringLiteral("Otevře okno s poznámkami"));
    prilohy->setAutoDefault(false);
    connect(prilohy, &QPushButton::clicked, this, &TfVazaci::sbprilohyClick);
    auto *tisk = new QPushButton(QStringLiteral("Tisk evid. karty"));
    tisk->setObjectName(QStringLiteral("TiskKarty"));
    auto *nahled = new QPushButton(QStringLiteral("Náhled tisku"));
    nahled->setObjectName(QStringLiteral("NahledKarty"));
    for (QPushButton *b : {tisk, nahled}) {
        b->setAutoDefault(false);   // printing only by a click
        const bool preview = b == nahled;
        b->setVisible(bool(cardPrinter()));   // the evidence card, once its report is installed
        connect(b, &QPushButton::clicked, this, [this, preview] {
            // the card prints what it shows: the typed values go into the
            // row being edited, which stays unstored ("Zrušit" discards it)
            try {
                // A false result means a typed value was refused; nothing is printed then.
                if (!commitAll())
                    return;
                // The kind letter goes into the unposted row, so the printed card sees a complete
                // record.
                if (inserting())
                    m_ds.setFieldValue(QStringLiteral("DRUH"), m_kind.letter);
            } catch (const Error &e) {
                showError(this, e.userText());
                return;
            }
            if (cardPrinter())
                cardPrinter()(*this, preview);
        });
    }
    // With neither default nor auto-default set, pressing Enter in a field does not trigger OK.
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("Okbtn"));
    ok->setDefault(false);
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Zrušit"));
    cancel->setObjectName(QStringLiteral("Cancelbtn"));
    cancel->setAutoDefault(false);
    buttons->addWidget(prilohy);
    buttons->addWidget(tisk);
    buttons->addWidget(nahled);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfVazaci::OkbtnClick);
    connect(cancel, &QPushButton::clicked, this, &TfVazaci::CancelbtnClick);

    // Runs after buildFields, so the code-list combos it binds already exist on the card.
    tz::gui::bindCodeListCombos(this, *dm.db(), tz::codelists::FormKind::Accessory);
    loadRecord();
    m_recorder.remember();
    tz::gui::fitWindow(this, QSize(880, 720));
}

TfVazaci::~TfVazaci() = default;

bool TfVazaci::inserting() const
{
    return m_ds.state() == Dataset::State::Insert;
}

QWidget *TfVazaci::typePanel() const
{
    return m_typePanel;
}

QWidget *TfVazaci::historyPanel() const
{
    return m_history;
}

// TYP is 1-based: typ 1 maps to m_typeButtons[0]. A null TYP read with toInt gives 0, which, like
// a value past the count, yields nullptr.
QToolButton *TfVazaci::typeButton(int typ) const
{
    return typ >= 1 && typ <= m_typeButtons.size() ? m_typeButtons[typ - 1] : nullptr;
}

// One checkable button per type hint in an exclusive group, so at most one stays checked. Each
// button's icon is the type's standard picture looked up with class "8" and scaled into 30 x 60
// with its aspect kept. Without a picture or the picture library, the button shows only its
// number.
QWidget *TfVazaci::buildTypePanel()
{
    m_typePanel = new QFrame;
    m_typePanel->setObjectName(QStringLiteral("PanelTypy"));
    m_typePanel->setFrameShape(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(m_typePanel);
    auto *title = new QLabel(QStringLiteral("NOVÁ EVIDENČNÍ KARTA"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    l->addWidget(title);
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < m_kind.typeHints.size(); ++i) {
        auto *b = new QToolButton;
        const int typ = i + 1;
        // For example, letter "S" and type 2 give the name "SBS2".
        b->setObjectName(QStringLiteral("SB%1%2").arg(m_kind.letter).arg(typ));
        b->setProperty("tag", typ);
        b->setToolTip(m_kind.typeHints[i]);
        b->setCheckable(true);
        b->setText(QString::number(typ));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(30, 60));
        const QString picture = standardPictureName(m_kind.letter, typ, QStringLiteral("8"));
        if (!picture.isEmpty() && pictureLibraryAvailable()) {
            const QImage img = standardPicture(picture);
            if (!img.isNull())
                b->setIcon(QIcon(QPixmap::fromImage(img.scaled(30, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        }
        group->addButton(b);
        row->addWidget(b);
        m_typeButtons << b;
        connect(b, &QToolButton::clicked, this, [this, typ] { TypeButtonClick(typ); });
    }
    row->addStretch();
    l->addLayout(row);
    return m_typePanel;
}

// Without a given widget, a line edit is made, 110 px wide for date-typed fields. The label goes
// into grid column col*2 and the widget into col*2+1, so col 1 uses columns 2 and 3, the stretched
// ones being 1 and 3. An empty hint falls back to the kind's hint for the field.
QWidget *TfVazaci::addField(QGridLayout *g, int row, int col, const QString &label, const QString &field, QWidget *w,
                            const QString &hint)
{
    if (!w) {
        auto *e = new QLineEdit;
        const tz::db::Field *f = m_ds.findField(field);
        if (f && (f->type() == FieldType::Date))
            e->setFixedWidth(110);
        w = e;
    }
    w->setObjectName(field);
    auto *l = new QLabel(label);
    l->setBuddy(w);
    const QString tip = hint.isEmpty() ? m_kind.hints.value(field) : hint;
    if (!tip.isEmpty()) {
        w->setToolTip(tip);
        l->setToolTip(tip);
    }
    g->addWidget(l, row, col * 2);
    g->addWidget(w, row, col * 2 + 1);
    m_binder.bind(w, field, label);
    watchField(w);
    return w;
}

// The combo is editable, but typed text is never inserted into its list. Tags 1 to 4 (STREDISKO,
// UZIVATEL, VYROBCE, DODAVATEL) get addOnExitOnly when the kind asks for it; the location combos,
// tagged 5 and 6, never get it.
QComboBox *TfVazaci::addCodeCombo(QGridLayout *g, int row, int col, const QString &label, const QString &field, int tag)
{
    auto *c = new QComboBox;
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setProperty("tag", tag);
    if (m_kind.addCodesOnExitOnly && tag <= 4)
        c->setProperty("addOnExitOnly", true);
    addField(g, row, col, label, field, c);
    return c;
}

QWidget *TfVazaci::buildFields()
{
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 4, 0);
    // Each group is a box with a four-column grid, label and value twice per row, and only the
    // value columns stretch.
    auto group = [&](const QString &title) {
        auto *box = new QGroupBox(title);
        auto *g = new QGridLayout(box);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        v->addWidget(box);
        return g;
    };

    QGridLayout *id = group(QStringLiteral("Označení"));
    addField(id, 0, 0, QStringLiteral("Typ"), QStringLiteral("POPIS"));
    addField(id, 0, 1, QStringLiteral("Výrobní označení"), QStringLiteral("OZNACENI"));
    QWidget *evid = addField(id, 1, 0, QStringLiteral("Evid. číslo"), QStringLiteral("EVID_C"));
    QWidget *vyr = addField(id, 1, 1, QStringLiteral("Výrobní číslo"), QStringLiteral("VYR_C"));
    // The numbers react to every keystroke, not to leaving the field. Each change is committed
    // first, and a refused value stops the picture refresh and the lookup.
    for (QWidget *w : {evid, vyr})
        connect(static_cast<QLineEdit *>(w), &QLineEdit::textEdited, this, [this, w] {
            // the shown number changed: picture and, in edit state, the capacities
            if (!m_binder.commitWidget(w, this))
                return;
            if (m_kind.letter != QLatin1String("L") && m_kind.letter != QLatin1String("J"))
                refreshPicture();
            runLookup(LookupOnNumbers);
        });
    // A list-only class combo gets an empty first item, so that no class can be chosen; otherwise
    // free text is allowed next to the choices.
    if (!m_kind.classChoices.isEmpty()) {
        auto *c = new QComboBox;
        c->setEditable(!m_kind.classListOnly);
        if (m_kind.classListOnly)
            c->addItem(QString());
        c->addItems(m_kind.classChoices);
        addField(id, 2, 0, m_kind.classLabel, QStringLiteral("JAK_TRIDA"), c);
        // This signal also fires while loadRecord fills the combo, and m_inFieldLeft makes those
        // changes return at once. Here only the picture follows the class; the capacity lookup
        // waits for the field to be left.
        connect(c, &QComboBox::currentTextChanged, this, [this, c] {
            if (m_inFieldLeft || !c->isVisible())
                return;
            if (!m_binder.commitWidget(c, this))
                return;
            refreshPicture();
        });
        // Picking an item in a list-only combo counts as leaving it, so afterFieldChange runs the
        // lookup and the picture at once.
        if (m_kind.classListOnly)
            connect(c, &QComboBox::activated, this, [this, c] { fieldLeft(c); });
    }

    QGridLayout *tech = group(QStringLiteral("Technické údaje"));
    int n = 0;
    for (const QString &f : m_kind.fields) {
        // MATERIAL is a radio group that m_binder does not bind; loadMaterial shows the stored
        // value, and the click handler writes it.
        if (f == QLatin1String("MATERIAL")) {
            auto *box = new QGroupBox(m_kind.labels.value(f));
            box->setObjectName(QStringLiteral("MATERIAL"));
            auto *bl = new QHBoxLayout(box);
            m_material = new QButtonGroup(this);
            for (auto [caption, value] : {std::pair{"Polyester", "PES"}, std::pair{"Polypropylen", "PP"}}) {
                auto *r = new QRadioButton(QString::fromLatin1(caption));
                r->setProperty("value", QString::fromLatin1(value));
                m_material->addButton(r);
                bl->addWidget(r);
            }
            connect(m_material, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) {
                // Clicking the value already stored changes nothing, so a browsed row is not put
                // into edit state for it.
                if (m_ds.value(QStringLiteral("MATERIAL")).toString() == b->property("value").toString())
                    return;
                if (!m_ds.isEditing())
                    m_ds.edit();
                m_ds.setFieldValue(QStringLiteral("MATERIAL"), b->property("value"));
            });
            // The material box takes one label-and-value slot: for n = 3 it lands in row 1, column
            // 2, spanning 2 columns.
            tech->addWidget(box, n / 2, (n % 2) * 2, 1, 2);
            ++n;
            continue;
        }
        QString label = m_kind.labels.value(f);
        if (label.isEmpty())
            label = f;
        // A capacity label holding a degree sign, such as "45°", becomes "Nosnost 45° [kg]".
        if (f.startsWith(QLatin1String("NOSNOST")) && label.contains(QChar(0x00B0)))
            label = QStringLiteral("Nosnost %1 [kg]").arg(label);
        // Fields fill two per row: even n on the left, odd n on the right, row n / 2.
        addField(tech, n / 2, n % 2, label, f);
        ++n;
    }

    QGridLayout *place = group(QStringLiteral("Umístění a původ"));
    addCodeCombo(place, 0, 0, QStringLiteral("Majitel"), QStringLiteral("STREDISKO"), 1);
    addCodeCombo(place, 0, 1, QStringLiteral("Provoz"), QStringLiteral("UZIVATEL"), 2);
    addCodeCombo(place, 1, 0, QStringLiteral("Umístění 1"), QStringLiteral("umisteni1"), 5);
    addCodeCombo(place, 1, 1, QStringLiteral("Umístění 2"), QStringLiteral("umisteni2"), 6);
    addCodeCombo(place, 2, 0, QStringLiteral("Výrobce"), QStringLiteral("VYROBCE"), 3);
    addCodeCombo(place, 2, 1, QStringLiteral("Dodavatel"), QStringLiteral("DODAVATEL"), 4);

    QGridLayout *dates = group(QStringLiteral("Data"));
    addField(dates, 0, 0, QStringLiteral("Datum výroby"), QStringLiteral("DAT_VYROBY"));
    addField(dates, 0, 1, QStringLiteral("Uvedeno do provozu"), QStringLiteral("DAT_PROVOZ"));
    addField(dates, 1, 0, QStringLiteral("Vyřazeno z provozu"), QStringLiteral("DAT_VYRAZ"));

    // Builds the last, period and next widgets of one schedule. The validator admits -999 to 999,
    // so zero and negative periods can be typed; periodProblem refuses them on exit, on
    // attachments and on OK.
    auto schedule = [&](const QString &title, const Schedule &s, const QList<int> &choices) {
        QGridLayout *g = group(title);
        addField(g, 0, 0, QStringLiteral("Poslední"), s.last);
        auto *period = new QComboBox;
        period->setEditable(true);
        for (int c : choices)
            period->addItem(QString::number(c));
        tz::gui::keepTypedText(period);
        period->setValidator(new QIntValidator(-999, 999, period));
        addField(g, 0, 1, QStringLiteral("Perioda [měsíce]"), s.period, period);
        addField(g, 1, 0, QStringLiteral("Příští"), s.next);
        // in messages the dates and the period are named with their schedule
        const QString of = title.toLower();
        m_binder.setCaption(s.last, QStringLiteral("Poslední %1").arg(of));
        m_binder.setCaption(s.period, QStringLiteral("Perioda – %1").arg(of));
        m_binder.setCaption(s.next, QStringLiteral("Příští %1").arg(of));
    };
    schedule(QStringLiteral("Prohlídka"), Schedule::regular(), m_kind.period1Choices);
    // Kinds without thorough period choices get no thorough widgets; offerNewerInspections skips
    // that schedule because widgetOf returns nothing for it.
    if (!m_kind.period3Choices.isEmpty())
        schedule(m_kind.thoroughLabel, Schedule::thorough(), m_kind.period3Choices);

    QGridLayout *note = group(QStringLiteral("Poznámka"));
    auto *memo = new QPlainTextEdit;
    memo->setFixedHeight(60);
    memo->setObjectName(QStringLiteral("Poznamka"));
    // Bound without a caption; the memo is watched like the other fields.
    m_binder.bind(memo, QStringLiteral("Poznamka"));
    watchField(memo);
    note->addWidget(memo, 0, 0, 1, 4);
    v->addStretch();
    return inner;
}

QWidget *TfVazaci::buildPicture()
{
    auto *col = new QWidget;
    auto *l = new QVBoxLayout(col);
    l->setContentsMargins(0, 0, 0, 0);
    m_picture = new CardPicture(QStringLiteral("Image1"), QSize(kPictureWidth + 4, kPictureHeight + 4));
    connect(m_picture, &CardPicture::changeRequested, this, [this] { ZmenitObrazekClick(); });
    connect(m_picture, &CardPicture::resetRequested, this, &TfVazaci::VratitObrazekClick);
    l->addWidget(m_picture);
    l->addStretch();
    return col;
}

// The grid is fixed at 120 px and allows extended selection; a double click opens the history
// window through PrubehrevClick.
QWidget *TfVazaci::buildHistory()
{
    m_history = new QGroupBox(QStringLiteral(" Průběh revizí:"));
    m_history->setObjectName(QStringLiteral("PanelPrubeh"));
    m_history->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *l = new QVBoxLayout(m_history);
    m_historyModel = new tz::gui::DatasetModel(this);
    m_historyGrid = tz::gui::makeInspectionGrid(m_historyModel, QStringLiteral("DBGridPrubeh"), QAbstractItemView::ExtendedSelection);
    m_historyGrid->setFixedHeight(120);
    m_historyGrid->setToolTip(QStringLiteral("Dvojklikem otevřete průběh revizních zkoušek"));
    connect(m_historyGrid, &QTableView::doubleClicked, this, &TfVazaci::PrubehrevClick);
    l->addWidget(m_historyGrid);
    return m_history;
}

// m_inFieldLeft is held during the load, so combo signals and fieldLeft ignore the programmatic
// changes. Before the first show, FormShow draws the picture instead, and kinds L and J skip the
// refresh here.
void TfVazaci::loadRecord()
{
    m_inFieldLeft = true;
    m_binder.load();
    loadMaterial();
    m_inFieldLeft = false;
    if (m_shownOnce && m_kind.letter != QLatin1String("L") && m_kind.letter != QLatin1String("J"))
        refreshPicture();
}

// Exclusivity is switched off while setting the buttons, because an exclusive group cannot uncheck
// its checked button; a MATERIAL matching neither "PES" nor "PP", a null one included, leaves both
// unchecked.
void TfVazaci::loadMaterial()
{
    if (!m_material)
        return;
    const QString v = m_ds.value(QStringLiteral("MATERIAL")).toString();
    m_material->setExclusive(false);
    for (QAbstractButton *b : m_material->buttons())
        b->setChecked(b->property("value").toString() == v);
    m_material->setExclusive(true);
}

// FormShow runs only on the first show, not each time the dialog is shown again.
void TfVazaci::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

// Inserting shows the type panel and a 500 px field area; otherwise the history shows and the
// fields get 420 px.
void TfVazaci::FormShow()
{
    const bool ins = inserting();
    m_typePanel->setVisible(ins);
    m_history->setVisible(!ins);
    m_scroll->setFixedHeight(ins ? 500 : 420);
    if (ins)
        tz::gui::fitWindow(this, QSize(width(), std::max(height(), sizeHint().height())));   // the type buttons need the room of the history
    else
        showHistoryRows();
    // a clamp's length is its other data when they are missing
    if (m_kind.letter == QLatin1String("S") && !m_ds.value(QStringLiteral("DELKA")).isNull()
        && m_ds.value(QStringLiteral("JINE")).toString().isEmpty()) {
        try {
            if (!m_ds.isEditing())
                m_ds.edit();
            m_ds.setFieldValue(QStringLiteral("JINE"), m_ds.field(QStringLiteral("DELKA"))->asString());
            m_binder.loadField(QStringLiteral("JINE"));
        } catch (const Error &err) {
            showError(this, err.userText());
        }
    }
    if (m_kind.focusDiameter)
        if (QWidget *w = m_binder.widgetOf(QStringLiteral("PRUMER")))
            w->setFocus();
    // every kind shows its picture from the stored row (the printed card
    // carries the picture shown)
    refreshPicture();
    // Runs only when the kind asks for it on show and the row is being edited.
    runLookup(LookupOnShow);
}

// An open error is reported, but the grid is attached to PrubehRev either way.
void TfVazaci::showHistoryRows()
{
    try {
        if (!m_dm.PrubehRev.isOpen())
            m_dm.PrubehRev.open();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_historyModel->setDataset(&m_dm.PrubehRev);
    m_historyGrid->resizeColumnsToContents();
}

// TYP and JAK_TRIDA choose the standard picture name; both the stored Pict bytes and that name go
// to showPicture. The returned image is kept in m_shownPicture for the handover picture.
void TfVazaci::refreshPicture()
{
    const int typ = m_ds.value(QStringLiteral("TYP")).toInt();
    m_pictureName = standardPictureName(m_kind.letter, typ, m_ds.value(QStringLiteral("JAK_TRIDA")).toString());
    m_shownPicture = m_picture->showPicture(m_ds.value(QStringLiteral("Pict")).toByteArray(), m_pictureName);
}

// TYP and POPIS change only in insert state, with POPIS copied from Nazev_t after TYP is set.
// While browsing, a click only checks its button and redraws the picture.
void TfVazaci::TypeButtonClick(int typ)
{
    if (inserting()) {
        m_ds.setFieldValue(QStringLiteral("TYP"), typ);
        m_ds.setFieldValue(QStringLiteral("POPIS"), m_ds.value(QStringLiteral("Nazev_t")));
        m_binder.loadField(QStringLiteral("POPIS"));
        if (m_kind.focusDiameter)
            if (QWidget *w = m_binder.widgetOf(QStringLiteral("PRUMER")))
                w->setFocus();
    }
    if (QToolButton *b = typeButton(typ))
        b->setChecked(true);
    refreshPicture();
}

// The trigger is tested as a bit mask against the kind's lookup flags. For example, lookup 9 (show
// and numbers) with trigger 8 gives 9 & 8 = 8 and runs, while trigger 4 gives 0 and is skipped.
// The three capacity widgets reload only when a row matched.
void TfVazaci::runLookup(int trigger)
{
    if (!(m_kind.lookup & trigger) || !m_ds.isEditing())
        return;
    try {
        if (lookupCapacity(m_dm.Nosnosti, m_ds))
            for (const char *f : {"NOSNOST_1", "NOSNOST_2", "NOSNOST_3"})
                m_binder.loadField(QString::fromLatin1(f));
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

bool TfVazaci::isDateField(const QString &field) const
{
    return tz::acc::isDateField(field);
}

void TfVazaci::leaveField(const QString &field)
{
    if (QWidget *w = m_binder.widgetOf(field))
        fieldLeft(w);
}

// The flag blocks nested exits while the commit runs, and a closing card ignores exits. A thrown
// commit counts as not committed. The flag is cleared before afterFieldChange, so the handlers it
// calls can react to their own loads.
void TfVazaci::fieldLeft(QWidget *w)
{
    if (m_inFieldLeft || closing())
        return;
    m_inFieldLeft = true;
    const QString field = m_binder.fieldOf(w);
    bool ok = false;
    try {
        ok = m_binder.commitWidget(w, this);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_inFieldLeft = false;
    if (ok)
        afterFieldChange(field);
}

void TfVazaci::afterFieldChange(const QString &field)
{
    // Names are compared upper-cased, so a lower-case binding such as "dat_posl_1" still
    // dispatches.
    const QString f = field.toUpper();
    if (f == QLatin1String("DAT_VYROBY"))
        DatVyrExit();
    else if (f == QLatin1String("DAT_POSL_1"))
        PosledniExit(Schedule::regular());
    else if (f == QLatin1String("DAT_POSL_3"))
        PosledniExit(Schedule::thorough());
    else if (f == QLatin1String("PERIODA1") && m_kind.recordOnPeriodExit)
        PosledniExit(Schedule::regular());
    else if (f == QLatin1String("PERIODA3") && m_kind.recordOnPeriodExit)
        PosledniExit(Schedule::thorough());
    else if (f == QLatin1String("PRUMER"))
        runLookup(LookupOnDiameterOrClass);
    else if (f == QLatin1String("JAK_TRIDA")) {
        // The class carries both class bits, 2 | 4 = 6, so kinds with either flag look up
        // capacities here.
        runLookup(LookupOnDiameterOrClass | LookupOnClass);
        refreshPicture();
    }
}

// This acts only on an edited row whose DAT_PROVOZ is empty: DAT_PROVOZ takes DAT_VYROBY, or today
// when that is empty too. A set DAT_PROVOZ is never overwritten.
void TfVazaci::DatVyrExit()
{
    if (!m_ds.isEditing() || !m_ds.value(QStringLiteral("DAT_PROVOZ")).isNull())
        return;
    const QVariant vyr = m_ds.value(QStringLiteral("DAT_VYROBY"));
    m_ds.setFieldValue(QStringLiteral("DAT_PROVOZ"), vyr.isNull() ? QVariant(m_dm.today()) : vyr);
    m_binder.loadField(QStringLiteral("DAT_PROVOZ"));
}

// The currently shown picture is handed over under the name "Rx.bmp" before the history window
// opens.
void TfVazaci::saveHandoverPicture()
{
    tz::rep::setHandoverPicture(QStringLiteral("Rx.bmp"), m_shownPicture);
}

// The order matters. The period is checked first, a new row is stored, and only then is an
// inspection started. The next date is stepped last, or the same-day handling does it.
void TfVazaci::PosledniExit(const Schedule &s)
{
    if (!m_ds.isEditing())
        return;
    // the period first: a period below one month is refused before anything is stored
    const QString problem = periodProblem(m_ds.value(s.period));
    if (!problem.isEmpty()) {
        if (QWidget *w = m_binder.widgetOf(s.period))
            w->setFocus();
        warn(this, problem);
        return;
    }
    try {
        // a new accessory is stored first, so that its inspection refers to it
        if (inserting()) {
            if (!commitAll())
                return;
            m_ds.setFieldValue(QStringLiteral("DRUH"), m_kind.letter);
        }
        // wasNew is read before prepareRecord stores the row; noteStored then keeps its PORADI, so
        // that Zrušit can remove it again.
        const bool wasNew = inserting();
        m_recorder.prepareRecord();
        if (wasNew)
            noteStored();
        bool recorded = false;
        // Only a last date that differs from the remembered one starts an inspection; an unchanged
        // exit goes straight to stepping the next date.
        if (m_recorder.changed(s)) {
            const SameDayCase same = m_recorder.sameDayCase(s);
            // A same-day case opens no history window, and sameDayInspection sets the dates
            // itself.
            if (same.kind != SameDay::None) {
                sameDayInspection(s, same);
                recorded = true;
            } else {
                const bool partner = m_dm.partnerMode;
                Dataset &hist = partner ? m_dm.Prubeh_rov : m_dm.PrubehRev;
                // The history set is closed before startInspection inserts the new row into it.
                hist.close();
                m_recorder.startInspection(hist, s);
                runHistoryWindow(partner);
            }
        }
        // This also runs when the last date is unchanged: leaving the period with a new value, say
        // 6 instead of 12, steps the next date from the same last date.
        if (!recorded) {
            m_recorder.updateNextDate(s);
            m_binder.loadField(s.next);
        }
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // Once the row is stored, the card switches to the look of an existing accessory: history
    // shown, type panel hidden.
    if (!inserting()) {
        m_typePanel->setVisible(false);
        m_history->setVisible(true);
        m_scroll->setFixedHeight(420);
    }
}

// A yes to RegularIntoThorough makes the stored inspection thorough, reloads both schedules and
// redraws the history; a no puts the old last date back. SameType and CoveredByThorough take the
// stored day as the last date and step the next one. OtherType refuses the date.
void TfVazaci::sameDayInspection(const Schedule &s, const SameDayCase &same)
{
    // one inspection per accessory and day: the card says what is stored that
    // day instead of recording a second one
    const QDate date = same.stored.datum;
    switch (same.kind) {
    case SameDay::RegularIntoThorough:
        if (ask(this, same.text, QStringLiteral("Prohlídka téhož dne"))) {
            m_recorder.makeThorough(date);
            for (const Schedule &each : {Schedule::regular(), Schedule::thorough()}) {
                m_binder.loadField(each.last);
                m_binder.loadField(each.next);
            }
            if (m_dm.partnerMode)
                m_dm.Prubeh_rov.close();
            m_dm.PrubehRev.close();
            showHistoryRows();
            return;
        }
        m_recorder.restoreLastDate(s);
        break;
    case SameDay::SameType:
    case SameDay::CoveredByThorough:
        inform(this, same.text, QStringLiteral("Prohlídka téhož dne"));
        m_recorder.adoptLastDate(s, date);
        m_binder.loadField(s.next);
        break;
    case SameDay::OtherType:
        warn(this, same.text, QStringLiteral("Prohlídka téhož dne"));
        m_recorder.restoreLastDate(s);
        break;
    case SameDay::None:
        break;
    }
    // Every case that falls through here reloads the schedule's last date, whether adopted or
    // restored.
    m_binder.loadField(s.last);
}

// A new, unstored accessory has no history to open. In partner mode Prubeh_rov is reopened first,
// so the window reads it fresh.
void TfVazaci::PrubehrevClick()
{
    if (inserting())
        return;
    if (!commitAll())
        return;
    const bool partner = m_dm.partnerMode;
    try {
        if (partner) {
            m_dm.Prubeh_rov.close();
            m_dm.Prubeh_rov.open();
        }
        runHistoryWindow(partner);
    } catch (const Error &e) {
        showError(this, e.userText());
        showHistoryRows();
    }
}

// The window lives in its own scope, so it is destroyed before the datasets are closed and
// reopened. printProtocol holds a reference to it that is valid only inside that scope. When
// execHistory is set, it runs the window instead of exec.
void TfVazaci::runHistoryWindow(bool partner)
{
    saveHandoverPicture();
    {
        THistoryWindow w(m_dm, partner, this);
        w.printProtocol = [this, &w](int tag) {
            if (protocolPrinter())
                protocolPrinter()(*this, w, tag);
        };
        if (execHistory)
            execHistory(w);
        else
            w.exec();
    }
    // the card's grid shows the history as stored now
    if (partner)
        m_dm.Prubeh_rov.close();
    m_dm.PrubehRev.close();
    showHistoryRows();
    offerNewerInspections();
}

// Each schedule that has widgets on this card is checked in turn. Declining leaves the card's
// dates as they are, and an error in one schedule does not stop the other.
void TfVazaci::offerNewerInspections()
{
    // an inspection typed in the history window that is newer than the card's
    // last date would otherwise leave the item due without the user knowing why
    for (const Schedule &s : {Schedule::regular(), Schedule::thorough()}) {
        if (!m_binder.widgetOf(s.last))
            continue;
        try {
            const std::optional<QDate> newer = m_recorder.newerStoredInspection(s);
            if (!newer)
                continue;
            const bool thorough = s.type == Schedule::thorough().type;
            const QString what = thorough ? QStringLiteral("důkladná prohlídka") : QStringLiteral("prohlídka");
            const QDate last = m_ds.value(s.last).toDate();
            const QString question = last.isValid()
                ? QStringLiteral("V průběhu revizí je zapsána %1 ze dne %2, novější než poslední %1 na kartě (%3).\n\n"
                                 "Převzít ji jako poslední a vypočítat příští termín?")
                      .arg(what, tz::formatDate(*newer), tz::formatDate(last))
                : QStringLiteral("V průběhu revizí je zapsána %1 ze dne %2; karta poslední %1 nemá.\n\n"
                                 "Převzít ji jako poslední a vypočítat příští termín?")
                      .arg(what, tz::formatDate(*newer));
            if (!ask(this, question, QStringLiteral("Informace")))
                continue;
            m_recorder.adoptLastDate(s, *newer);
            m_binder.loadField(s.last);
            m_binder.loadField(s.next);
        } catch (const Error &e) {
            showError(this, e.userText());
        }
    }
}

// The picture is redrawn only when chooseOwnPicture reports a change.
void TfVazaci::ZmenitObrazekClick(const QString &file)
{
    if (chooseOwnPicture(this, m_ds, file))
        refreshPicture();
}

// Clearing Pict is posted at once, a new accessory included, which is then stored and edited on.
// The remembered dates are retaken after the post, and the picture is redrawn even after an error.
void TfVazaci::VratitObrazekClick()
{
    try {
        if (!commitAll())
            return;
        if (!m_ds.isEditing())
            m_ds.edit();
        m_ds.setFieldValue(QStringLiteral("Pict"), QVariant());
        if (inserting())
            m_ds.setFieldValue(QStringLiteral("DRUH"), m_kind.letter);
        const bool wasNew = inserting();
        m_ds.post();
        if (wasNew) {
            noteStored();
            m_ds.edit();   // the card goes on editing the stored accessory
        }
        m_recorder.remember();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    refreshPicture();
}

// Both periods are checked before prepareRecord stores a new row, so a bad period stores nothing.
// The stored row's PORADI then identifies the owner of the attachments.
void TfVazaci::sbprilohyClick()
{
    int poradi = 0;
    try {
        if (!commitAll())
            return;
        if (inserting()) {
            // attachments refer to a stored accessory: a new one is stored first
            // and edited on; a cancel removes it again with its attachments
            m_ds.setFieldValue(QStringLiteral("DRUH"), m_kind.letter);
            for (const Schedule &s : {Schedule::regular(), Schedule::thorough()}) {
                const QString problem = periodProblem(m_ds.value(s.period));
                if (!problem.isEmpty()) {
                    if (QWidget *w = m_binder.widgetOf(s.period))
                        w->setFocus();
                    warn(this, problem);
                    return;
                }
            }
            m_recorder.prepareRecord();
            noteStored();
        }
        poradi = m_ds.value(QStringLiteral("PORADI")).toInt();
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    const QString caption = tz::gui::TFPrilohy::captionFor(tz::db::AttachmentOwner::Kind::Accessory,
                                                          m_ds.value(QStringLiteral("OZNACENI")).toString(),
                                                          m_ds.value(QStringLiteral("EVID_C")).toString());
    tz::gui::showAttachments(*m_dm.db(), tz::db::AttachmentOwner::accessory(poradi), caption, this);
}

void TfVazaci::noteStored()
{
    // Keeps the PORADI of the row this card stored, for keep on OK or discard on Zrušit.
    m_created.stored(m_ds.value(QStringLiteral("PORADI")).toInt());
}

// The number is trimmed: EVID_C " 12 " gives "vázací prostředek 12", and a blank one gives the
// generic name.
QString TfVazaci::itemName() const
{
    const QString evid = m_ds.value(QStringLiteral("EVID_C")).toString().trimmed();
    return evid.isEmpty() ? QStringLiteral("vázací prostředek") : QStringLiteral("vázací prostředek %1").arg(evid);
}

// A browsed row is committed widget by widget, while a row already being edited is committed in
// one go.
bool TfVazaci::commitAll()
{
    if (!m_ds.isEditing()) {
        // edits typed into a browsing row put it into edit state first
        return m_binder.commitEach(this);
    }
    return m_binder.commit(this);
}

// closing is set first, so the focus leaving fields during the close triggers no exit handling.
// Every failed path clears it again, and the window closes only after a successful post.
void TfVazaci::OkbtnClick()
{
    setClosing(true);
    try {
        if (!commitAll()) {
            setClosing(false);
            return;
        }
        if (inserting())
            m_ds.setFieldValue(QStringLiteral("DRUH"), m_kind.letter);
        for (const Schedule &s : {Schedule::regular(), Schedule::thorough()}) {
            const QString problem = periodProblem(m_ds.value(s.period));
            if (!problem.isEmpty()) {
                if (QWidget *w = m_binder.widgetOf(s.period))
                    w->setFocus();
                warn(this, problem);
                setClosing(false);
                return;
            }
        }
        m_ds.post();
    } catch (const Error &e) {
        setClosing(false);
        showError(this, e.userText());
        return;
    }
    // keep tells m_created that a row it stored stays, so that nothing is discarded later.
    m_created.keep();
    done(1);
}

void TfVazaci::CancelbtnClick()
{
    // a new accessory this card stored goes again with every row written on
    // it; when inspections were recorded the user confirms that first
    tz::db::Database &db = *m_dm.db();
    // The first lambda gives the confirmation question, and the second does the discarding once
    // the close is accepted.
    cancelCard([&] { return m_created.cancelQuestion(db, itemName()); }, [&] {
        if (m_ds.isEditing())
            m_ds.cancel();
        try {
            if (m_created.held()) {
                m_created.discard(db);
                // After the stored accessory and its rows are gone, the view is refreshed so the
                // removed row no longer shows.
                m_ds.refresh();
            }
        } catch (const Error &e) {
            showError(this, e.userText());
        }
        m_shownPicture = QImage();
    });
}

// Printers are installed only while their hooks are empty, so hooks set earlier stay in place.
// Each factory keeps only the kind letter and looks up the kind when a card is made; the open
// target and the flag are not used.
void registerAccessoryForms()
{
#ifdef TZ_HAVE_REPORT_DATA
    if (!TfVazaci::protocolPrinter())
        TfVazaci::protocolPrinter() = printInspectionProtocol;
    if (!TfVazaci::cardPrinter())
        TfVazaci::cardPrinter() = printEvidenceCard;
#endif
    for (const AccessoryKind &k : accessoryKinds()) {
        const QString letter = k.letter;
        tz::gui::registerRecordForm(k.formClass, [letter](tz::db::TDM &dm, const tz::db::OpenTarget &, bool, QWidget *parent) {
            return new TfVazaci(dm, *kindByLetter(letter), parent);
        });
    }
}

} // namespace tz::acc
