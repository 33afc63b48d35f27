/*
 * Builds the editing card for one lifting-equipment record and keeps its widgets, the record and
 * the inspection history in step. The constructor lays out the identification, operation, dates
 * and hoist panels, binds each widget to a field of ZZBasicView through m_binder, loads the record
 * and then calls m_rules.remember. Leaving a bound field commits its widget and hands the field to
 * afterFieldLeft, which routes it to the m_rules call for that field. Those calls may store the
 * item, create an inspection, or recompute intervals and next dates, after which the affected
 * widgets are reloaded. The history grid is an InspectionHistoryModel refilled from zz_revize
 * after each change that can touch inspections. m_inFieldLeft and closing() keep loads, reloads
 * and the closing commit from re-entering the field-left path.
 */
#include "gui/equipmentcard.h"
#include "windowsize.h"
#include "gui/attachmentwindow.h"

#include "formwidgets.h"
#include "codelistcombos.h"
#include "pictures.h"
#include "prompts.h"
#ifdef TZ_HAVE_EQUIPMENT_PRINT
#include "desktopopener.h"
#include "equipmentprint.h"
#include "paperprompts.h"
#include "folders.h"
#include "protocolsheet.h"
#include "sheettemplate.h"
#include "spreadsheet.h"
#endif
#include "recordforms.h"
#include "sestava.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

using tz::db::Dataset;
using tz::db::Error;
using tz::db::Field;
using tz::db::FieldType;
using namespace tz::gui;

namespace tz::eq {

namespace {

// Side in pixels of the square picture box next to the identification fields.
constexpr int kPictureSize = 120;
// These exact texts are written into a hoist's Kl<n>_typ field and are also the radio captions.
// loadHoistTypes checks the stored value against them, so any other stored text leaves both radios
// unchecked.
const char *const kRope = "lanový";
const char *const kChain = "řetězový";

// Captions of the fields every card shows in the same words.
QString generalCaption(const QString &field)
{
    // Built once on first use. A field with no entry falls back to its own name, so "Typ_J" gets
    // its caption but an unlisted "ABC" is shown as "ABC".
    static const QMap<QString, QString> captions = {
        {QStringLiteral("Evid_C"), QStringLiteral("Evidenční číslo")},
        {QStringLiteral("Invent_C"), QStringLiteral("Inventární číslo")},
        {QStringLiteral("Vyr_C"), QStringLiteral("Výrobní číslo")},
        {QStringLiteral("C_Dokumentace"), QStringLiteral("Č. dokumentace")},
        {QStringLiteral("Typ_J"), QStringLiteral("Typ jeřábu")},
        {QStringLiteral("Druh_Pohonu"), QStringLiteral("Druh pohonu")},
        {QStringLiteral("Rok_vyroby"), QStringLiteral("Rok výroby")},
        {QStringLiteral("Vyrobce"), QStringLiteral("Výrobce")},
        {QStringLiteral("Dodavatel"), QStringLiteral("Dodavatel")},
        {QStringLiteral("Vyska_Zdvihu"), QStringLiteral("Výška zdvihu")},
        {QStringLiteral("Oznaceni"), QStringLiteral("Označení jeřábu - typ")},
        {QStringLiteral("Zakl_nosnost"), QStringLiteral("Nosnost v t")},
        {QStringLiteral("Ovladani"), QStringLiteral("Ovládání")},
        {QStringLiteral("Uchopeni"), QStringLiteral("Uchopení břemene")},
        {QStringLiteral("Skupina"), QStringLiteral("Skupina")},
        {QStringLiteral("Prov_Skup_Zar"), QStringLiteral("Prov. skupina")},
        {QStringLiteral("omezp"), QStringLiteral("Omez. podm.")},
        {QStringLiteral("Max_nosnost"), QStringLiteral("Max. nosnost v kg")},
        {QStringLiteral("Max_vylozeni"), QStringLiteral("Max. vyložení v m")},
        {QStringLiteral("Rozvor"), QStringLiteral("Rozvor")},
        {QStringLiteral("Rozpeti"), QStringLiteral("Rozpětí")},
        {QStringLiteral("DelkaDrahy"), QStringLiteral("Délka dráhy")},
        {QStringLiteral("Pojezd"), QStringLiteral("Pojezd (m/s)")},
        {QStringLiteral("SPZ"), QStringLiteral("SPZ")},
        {QStringLiteral("Podvozek"), QStringLiteral("Podvozek")},
        {QStringLiteral("Vyloznik"), QStringLiteral("Typ výložníku")},
        {QStringLiteral("Typ_Zar"), QStringLiteral("Počet sloupů")},
        {QStringLiteral("PocetKladkostroju"), QStringLiteral("Počet zdvihů")},
        {QStringLiteral("Provozovatel"), QStringLiteral("Majitel zařízení")},
        {QStringLiteral("Provoz"), QStringLiteral("Provoz")},
        {QStringLiteral("Umisteni1"), QStringLiteral("Umístění 1")},
        {QStringLiteral("Umisteni2"), QStringLiteral("Umístění 2")},
        {QStringLiteral("Udrzba"), QStringLiteral("Údržba")},
        {QStringLiteral("RevTechnik"), QStringLiteral("Revizní technik")},
        {QStringLiteral("ProvTechnik"), QStringLiteral("Provozní technik")},
        {QStringLiteral("PoverOsoba"), QStringLiteral("Pověřená osoba")},
        {QStringLiteral("Dat_overzk"), QStringLiteral("Dat ověř. zk.")},
    };
    return captions.value(field, field);
}

// Returns an empty string for fields without a hint, and callers test isEmpty before setting
// tooltips. An EquipmentKind's own hints take precedence over these.
QString generalHint(const QString &field)
{
    static const QMap<QString, QString> hints = {
        {QStringLiteral("Zakl_nosnost"), QStringLiteral("Nosnost jeřábu (např. 80+40t nebo 2x40t)")},
        {QStringLiteral("Uchopeni"), QStringLiteral("Klasifikace jeřábu podle konstrukce prostředku pro uchopení břemene.")},
        {QStringLiteral("Skupina"), QStringLiteral("Skupina jeřábu dle ČSN 27 0142 (I - IV)")},
        {QStringLiteral("Prov_Skup_Zar"), QStringLiteral("Provozní skupina dle ČSN 27 0103 (J1 - J6)")},
        {QStringLiteral("omezp"), QStringLiteral("Projektované omezující podmínky dle ČSN ISO 12482-1")},
        {QStringLiteral("Dat_overzk"), QStringLiteral("Datum ověřovací zkoušky")},
        {QStringLiteral("Int_Revize"), QStringLiteral("Interval provádění revizí (stanovuje se podle provozní skupiny popř. skupiny)")},
        {QStringLiteral("Int_RevZk"),
         QStringLiteral("Interval provádění revizních zkoušek (stanovuje se podle provozní skupiny popř. skupiny)")},
        {QStringLiteral("Int_Inspekce"),
         QStringLiteral("Interval provádění inspekcí (stanovuje se podle provozní skupiny popř. skupiny)")},
    };
    return hints.value(field);
}

// The fields of the identification block in the order the card shows them.
const QStringList &identificationFields()
{
    // The identification grid fills three fields per row in this order. Fields the kind does not
    // show are skipped without leaving a gap, so reordering here moves fields on the card.
    static const QStringList fields = {
        QStringLiteral("Evid_C"),       QStringLiteral("Invent_C"),     QStringLiteral("Vyr_C"),
        QStringLiteral("C_Dokumentace"), QStringLiteral("Typ_J"),       QStringLiteral("Oznaceni"),
        QStringLiteral("Druh_Pohonu"),  QStringLiteral("Ovladani"),     QStringLiteral("Rok_vyroby"),
        QStringLiteral("Vyrobce"),      QStringLiteral("Dodavatel"),    QStringLiteral("Zakl_nosnost"),
        QStringLiteral("Vyska_Zdvihu"), QStringLiteral("Uchopeni"),     QStringLiteral("Skupina"),
        QStringLiteral("Prov_Skup_Zar"), QStringLiteral("omezp"),       QStringLiteral("Max_nosnost"),
        QStringLiteral("Max_vylozeni"), QStringLiteral("Rozvor"),       QStringLiteral("Rozpeti"),
        QStringLiteral("DelkaDrahy"),   QStringLiteral("Pojezd"),       QStringLiteral("SPZ"),
        QStringLiteral("Podvozek"),     QStringLiteral("Vyloznik"),     QStringLiteral("Typ_Zar")};
    return fields;
}

// A nonzero tag marks a field whose combo is fed from a code list. pickList stores the tag as the
// combo's "tag" property, and buildIdentification turns any tagged field into a combo even when
// the kind gives it no choices. Untagged fields return 0.
int codeListTag(const QString &field)
{
    static const QMap<QString, int> tags = {
        {QStringLiteral("Vyrobce"), 3},   {QStringLiteral("Dodavatel"), 4}, {QStringLiteral("Umisteni1"), 5},
        {QStringLiteral("Umisteni2"), 6}, {QStringLiteral("Provozovatel"), 7}, {QStringLiteral("Provoz"), 8},
        {QStringLiteral("Udrzba"), 9}};
    return tags.value(field, 0);
}

// Null-tolerant: a field missing from the dataset simply counts as not a date.
bool isDateField(const Field *f)
{
    return f && f->type() == FieldType::Date;
}

// Names a field of a hoist block, e.g. block 2 with suffix "typ" gives "Kl2_typ".
QString hoistField(int block, const char *suffix)
{
    return QStringLiteral("Kl%1_%2").arg(block).arg(QLatin1String(suffix));
}

} // namespace

// --- the history grid -------------------------------------------------------

namespace {

// Column order of the history grid. columnCount takes its size, and historyTitles must list the
// headers at the same indexes.
const QStringList &historyFields()
{
    static const QStringList f = {QStringLiteral("Datum"),   QStringLiteral("Typ_look"), QStringLiteral("Zpusobile_Look"),
                                  QStringLiteral("Provedl"), QStringLiteral("zapis"),    QStringLiteral("Platnost"),
                                  QStringLiteral("Priloha")};
    return f;
}

// One title per entry of historyFields, index for index.
const QStringList &historyTitles()
{
    static const QStringList t = {QStringLiteral("Datum"),   QStringLiteral("Typ"),          QStringLiteral("Vyhověl"),
                                  QStringLiteral("Provedl"), QStringLiteral("Číslo zápisu"), QStringLiteral("Platnost"),
                                  QStringLiteral("Přílohy")};
    return t;
}

} // namespace

// Copies every record of the dataset into display texts so the grid never reads the dataset while
// painting. A closed dataset leaves the model empty. The whole rebuild sits between
// begin/endResetModel, so views drop their old indexes.
void InspectionHistoryModel::reload(Dataset &r)
{
    beginResetModel();
    m_rows.clear();
    if (r.isOpen()) {
        const int n = r.recordCount();
        // Without an "iD" field every row gets id 0, which inspectionAt's callers treat as "no
        // inspection".
        const Field *id = r.findField(QStringLiteral("iD"));
        for (int i = 0; i < n; ++i) {
            Row row;
            row.id = id ? r.rowValue(i, id->column()).toInt() : 0;
            for (const QString &name : historyFields()) {
                const Field *f = r.findField(name);
                // A missing field still adds an empty text so later columns keep their positions.
                if (!f) {
                    row.texts << QString();
                    continue;
                }
                const QVariant v = r.rowValue(i, f->column());
                // The attachment column shows "Ano" for a positive count and stays blank for zero
                // or a non-number.
                if (name == QLatin1String("Priloha"))
                    row.texts << (v.toInt() > 0 ? QStringLiteral("Ano") : QString());
                else
                    row.texts << Field::textOf(v, f->type(), true);
            }
            m_rows << row;
        }
    }
    endResetModel();
}

int InspectionHistoryModel::inspectionAt(int row) const
{
    // Any out-of-range row, including -1 from an empty selection, gives 0.
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0;
}

int InspectionHistoryModel::rowOf(int inspectionId) const
{
    // Linear search returning the first row with that id, or -1 when none matches. An id of 0 can
    // match rows that had no "iD" field.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == inspectionId)
            return i;
    return -1;
}

int InspectionHistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InspectionHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(historyFields().size());
}

QVariant InspectionHistoryModel::data(const QModelIndex &index, int role) const
{
    // A column beyond the texts yields an empty value through QList::value rather than failing.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The tooltip repeats the cell text so a truncated cell can still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows[index.row()].texts.value(index.column());
    if (role == Qt::TextAlignmentRole) {
        const QString f = historyFields().value(index.column());
        // The two date columns are right-aligned; every other column is left-aligned.
        const bool right = f == QLatin1String("Datum") || f == QLatin1String("Platnost");
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant InspectionHistoryModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only horizontal display headers come from historyTitles; row numbers and other roles use the
    // base class.
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return historyTitles().value(section);
    return QAbstractTableModel::headerData(section, o, role);
}

// --- the card ---------------------------------------------------------------

std::function<void(tz::db::TDM &, int, QWidget *)> &TfZdvihaci::inspectionWindow()
{
    // One function shared by every card that opens an inspection's own window. It stays empty
    // until something assigns it, and openInspection does nothing while it is empty.
    static std::function<void(tz::db::TDM &, int, QWidget *)> window;
    return window;
}

TfZdvihaci::TfZdvihaci(tz::db::TDM &dm, const EquipmentKind &kind, QWidget *parent)
    : RecordCard(parent), m_dm(dm), m_kind(kind), m_ds(dm.ZZBasicView), m_binder(&dm.ZZBasicView), m_rules(dm)
{
    // FormCreate
    setObjectName(kind.formClass);
    setWindowTitle(QStringLiteral("Zdvihací zařízení"));
    // Must run after the object name is set, since it is the only per-kind identity set so far.
    tz::gui::guardRecordForm(this);
    // entering a last date or an interval remembers it, leaving it runs the
    // rules; a combo box's list or another window does neither
    FieldWatch watch;
    watch.entering = true;
    watch.windowIsLeaving = false;
    setFieldWatch(watch);
    auto *lay = new QVBoxLayout(this);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildFields creates m_picture, m_note and the hoist blocks, so it must run before the
    // history and buttons that call into them.
    m_scroll->setWidget(buildFields());
    lay->addWidget(m_scroll, 1);
    lay->addWidget(buildHistory());

    auto *buttons = new QHBoxLayout;
    auto *prilohy = new QPushButton(QStringLiteral("Přílohy ..."));
    prilohy->setObjectName(QStringLiteral("SpeedButton2"));
    prilohy->setAutoDefault(false);
    connect(prilohy, &QPushButton::clicked, this, &TfZdvihaci::SpeedButton2Click);
    auto *poznamka = new QPushButton(QStringLiteral("Poznámka"));
    poznamka->setObjectName(QStringLiteral("SBPoznamka"));
    poznamka->setAutoDefault(false);
    connect(poznamka, &QPushButton::clicked, this, &TfZdvihaci::DBMemo2DblClick);
    auto *karta = new QPushButton(QStringLiteral("Náhled  e.karty"));
    karta->setObjectName(QStringLiteral("SpeedButton3"));
    karta->setAutoDefault(false);
#ifdef TZ_HAVE_EQUIPMENT_PRINT
    // the kinds with an evidence card
    karta->setVisible(!kind.cardReport.isEmpty());
    // The button opens a preview; SpeedButton3Click(false) would print.
    connect(karta, &QPushButton::clicked, this, [this] { SpeedButton3Click(true); });
#else
    karta->setVisible(false);
#endif
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("_040SpeedButton21"));
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Zrušit"));
    cancel->setObjectName(QStringLiteral("_097SpeedButton22"));
    cancel->setAutoDefault(false);
    buttons->addWidget(prilohy);
    buttons->addWidget(poznamka);
    buttons->addWidget(karta);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfZdvihaci::_040SpeedButton21Click);
    connect(cancel, &QPushButton::clicked, this, &TfZdvihaci::_097SpeedButton22Click);

    // Runs after every combo exists, so it reaches all the combos built above.
    bindCodeListCombos(this, *dm.db(), tz::codelists::FormKind::Equipment);
    // The record is loaded only once every widget is bound. remember is called on the loaded
    // state, and again after each post in _123Vrtitstandartnobrzek1Click.
    loadRecord();
    m_rules.remember();
    // The size is the preferred one, handed to fitWindow.
    tz::gui::fitWindow(this, QSize(1180, 980));
}

TfZdvihaci::~TfZdvihaci() = default;

// Unlike m_labels.value, this lookup ignores case, so "evid_c" finds the label stored under
// "Evid_C". It scans linearly and returns null when there is no label.
QLabel *TfZdvihaci::labelOf(const QString &field) const
{
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

// Binds one field. With no widget given it makes a line edit, sized to fit a date when the dataset
// field is a date. A label is made only for a nonempty caption. The hint goes on both the label
// and the widget. The widget is then registered with m_binder and the field watch, and returned.
QWidget *TfZdvihaci::bindField(const QString &field, const QString &label, QWidget *w, const QString &hint)
{
    const Field *f = m_ds.findField(field);
    if (!w) {
        auto *e = new QLineEdit;
        if (tz::eq::isDateField(f))
            e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
        w = e;
    }
    w->setObjectName(field);
    if (!label.isEmpty()) {
        auto *l = new QLabel(label);
        l->setBuddy(w);
        m_labels.insert(field, l);
        if (!hint.isEmpty())
            l->setToolTip(hint);
    }
    if (!hint.isEmpty())
        w->setToolTip(hint);
    m_binder.bind(w, field, label);
    watchField(w);
    return w;
}

// With listOnly the user must pick from the items. Otherwise text can be typed, but NoInsert keeps
// typed text out of the list.
QComboBox *TfZdvihaci::pickList(const QString &field, const QStringList &items, bool listOnly)
{
    auto *c = new QComboBox;
    c->setEditable(!listOnly);
    if (!listOnly)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    if (const int tag = codeListTag(field))
        c->setProperty("tag", tag);
    (void)field;
    return c;
}

QWidget *TfZdvihaci::buildFields()
{
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 4, 0);
    v->addWidget(buildIdentification());
    auto *row = new QHBoxLayout;
    // The operation panel takes the spare width; the dates panel keeps its natural width.
    row->addWidget(buildOperation(), 1);
    row->addWidget(buildDates());
    v->addLayout(row);
    v->addWidget(buildHoists());
    v->addStretch(1);
    return inner;
}

QWidget *TfZdvihaci::buildIdentification()
{
    auto *box = new QGroupBox(m_kind.heading);
    box->setObjectName(QStringLiteral("PanelIdentifikace"));
    // the heading stands out, the fields keep the card's font
    box->setStyleSheet(QStringLiteral("QGroupBox#PanelIdentifikace { font-weight: bold; }"));
    auto *outer = new QHBoxLayout(box);
    auto *gridHost = new QWidget;
    auto *g = new QGridLayout(gridHost);
    g->setContentsMargins(0, 0, 0, 0);
    // Each field takes two grid columns, a label then a widget, so three fields use columns 0 to
    // 5. Only the widget columns 1, 3 and 5 stretch.
    constexpr int perRow = 3;
    for (int c = 0; c < perRow; ++c)
        g->setColumnStretch(c * 2 + 1, 1);
    int n = 0;
    for (const QString &field : identificationFields()) {
        if (!m_kind.shows(field))
            continue;
        // A caption or hint set by the kind wins over the general one.
        const QString label = m_kind.captionOf(field, generalCaption(field));
        QString hint = m_kind.hints.value(field, generalHint(field));
        QWidget *w = nullptr;
        // The subtype is always an editable combo of the kind's subtypes. Choosing an entry
        // redraws the picture only for kinds whose picture follows that list.
        if (field == QLatin1String("Typ_J")) {
            if (hint.isEmpty())
                hint = m_kind.subKindHint;
            auto *c = pickList(field, m_kind.subKinds, false);
            if (m_kind.pictureFollowsList)
                connect(c, &QComboBox::activated, this, [this] { SubKindChange(); });
            w = c;
        } else if (m_kind.choices.contains(field) || codeListTag(field)) {
            w = pickList(field, m_kind.choices.value(field), isListOnlyField(field));
        }
        w = bindField(field, label, w, hint);
        w->setMinimumWidth(120);
        // E.g. the fifth shown field (n = 4) goes to row 1, label in column 2 and widget in column
        // 3.
        g->addWidget(m_labels.value(field), n / perRow, (n % perRow) * 2);
        g->addWidget(w, n / perRow, (n % perRow) * 2 + 1);
        ++n;
    }
    outer->addWidget(gridHost, 1);

    m_picture = new CardPicture(QStringLiteral("Image1"), QSize(kPictureSize, kPictureSize));
    m_picture->setFont(font());
    // The picture's two requests go to choosing an own picture and to restoring the standard one.
    connect(m_picture, &CardPicture::changeRequested, this, [this] { _113Nastobrzek1Click(); });
    connect(m_picture, &CardPicture::resetRequested, this, [this] { _123Vrtitstandartnobrzek1Click(); });
    auto *pv = new QVBoxLayout;
    pv->addWidget(m_picture);
    pv->addStretch();
    outer->addLayout(pv);
    return box;
}

QWidget *TfZdvihaci::buildOperation()
{
    auto *box = new QGroupBox(QStringLiteral("Provoz a odpovědné osoby"));
    box->setObjectName(QStringLiteral("PanelProvoz"));
    auto *g = new QGridLayout(box);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    int n = 0;
    // Eight fields, two per row. Each gets an editable combo with an empty item list, whose "tag"
    // property is set only when codeListTag knows the field.
    for (const char *name : {"Provozovatel", "Provoz", "Umisteni1", "Umisteni2", "Udrzba", "RevTechnik", "ProvTechnik",
                             "PoverOsoba"}) {
        const QString field = QString::fromLatin1(name);
        // the person fields take typed names; the others offer their code list
        QWidget *w = bindField(field, generalCaption(field), pickList(field, {}, false));
        w->setMinimumWidth(120);
        // E.g. the sixth field (n = 5) lands in row 2, columns 2 and 3.
        g->addWidget(m_labels.value(field), n / 2, (n % 2) * 2);
        g->addWidget(w, n / 2, (n % 2) * 2 + 1);
        ++n;
    }
    // The note goes in the row after the last pair; with eight fields that is row 4.
    const int r = n / 2;
    m_note = new QPlainTextEdit;
    m_note->setToolTip(QStringLiteral("Dvojklikem otevřete okno poznámky"));
    // Room for three text lines plus 12 px of frame.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 12);
    bindField(QStringLiteral("Poznamka"), QStringLiteral(" Poznámka :  "), m_note);
    // Double clicks reach the viewport, not the editor, so the filter is installed there;
    // eventFilter answers them by opening the note window.
    m_note->viewport()->installEventFilter(this);
    QLabel *l = m_labels.value(QStringLiteral("Poznamka"));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    g->addWidget(l, r, 0);
    g->addWidget(m_note, r, 1, 1, 3);
    g->setRowStretch(r + 1, 1);
    return box;
}

QWidget *TfZdvihaci::buildDates()
{
    auto *box = new QGroupBox(QStringLiteral("Termíny"));
    box->setObjectName(QStringLiteral("PanelTerminy"));
    auto *g = new QGridLayout(box);
    const QStringList heads = {QStringLiteral("Poslední"), QStringLiteral("Interval "), QStringLiteral("Příští")};
    for (int c = 0; c < heads.size(); ++c) {
        auto *h = new QLabel(heads[c]);
        h->setAlignment(Qt::AlignCenter);
        g->addWidget(h, 0, c + 1);
    }
    int r = 1;
    // One row per check: last date, interval and next date. The track-survey row is skipped for
    // kinds without a track and gets its own label otherwise.
    for (const CheckInfo &c : checks()) {
        if (c.tag == TagZamereni && !m_kind.hasTrack)
            continue;
        const QString rowLabel = c.tag == TagZamereni ? QStringLiteral("Zaměření dráhy") : c.label;
        auto *l = new QLabel(rowLabel);
        g->addWidget(l, r, 0);
        // The last and next fields have no labels of their own. The row label is stored under the
        // last field so labelOf can find it.
        QWidget *last = bindField(c.lastField, {}, nullptr, {});
        // Captions name the row and the column, so a message about a date says which of the three
        // it is.
        m_binder.setCaption(c.lastField, rowLabel + QStringLiteral(" – poslední"));
        m_labels.insert(c.lastField, l);
        // The "check" property carries the check's tag. fieldEntered and afterFieldLeft read it to
        // reach the rules; the next-date widget has no tag, so leaving it triggers no date rules.
        last->setProperty("check", c.tag);
        auto *ic = pickList(c.intervalField, c.intervalChoices, false);
        tz::gui::keepTypedText(ic);
        // Room for four digits plus 40 px for the frame and drop-down arrow.
        ic->setFixedWidth(ic->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
        QWidget *interval = bindField(c.intervalField, {}, ic, generalHint(c.intervalField));
        m_binder.setCaption(c.intervalField, rowLabel + QStringLiteral(" – interval"));
        interval->setProperty("check", c.tag);
        QWidget *next = bindField(c.nextField, {}, nullptr, {});
        m_binder.setCaption(c.nextField, rowLabel + QStringLiteral(" – příští"));
        g->addWidget(last, r, 1);
        g->addWidget(interval, r, 2);
        g->addWidget(next, r, 3);
        ++r;
    }
    // The verification-test date sits below the check rows, and the row after it takes the spare
    // height.
    const QString f = QStringLiteral("Dat_overzk");
    QWidget *overzk = bindField(f, generalCaption(f), nullptr, generalHint(f));
    g->addWidget(m_labels.value(f), r, 0);
    g->addWidget(overzk, r, 1);
    g->setRowStretch(r + 1, 1);
    return box;
}

QWidget *TfZdvihaci::buildHoists()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("PanelZdvihy"));
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    const QString count = QStringLiteral("PocetKladkostroju");
    // The hoist count is list-only. ZobrazZdvihadla reads its index plus one as the count, so the
    // items must run from one hoist upwards.
    if (m_kind.shows(count)) {
        m_hoistCount = pickList(count, m_kind.choices.value(count), true);
        bindField(count, generalCaption(count), m_hoistCount);
        top->addWidget(m_labels.value(count));
        top->addWidget(m_hoistCount);
        connect(m_hoistCount, &QComboBox::activated, this, [this] { ZmenPocetZdvihadel(); });
    }
    const QString show = QStringLiteral("ZobrazitKl");
    if (m_kind.shows(show)) {
        m_showHoists = new QCheckBox(m_kind.showHoistsCaption);
        bindField(show, {}, m_showHoists);
        m_binder.setCaption(show, m_kind.showHoistsCaption);
        top->addWidget(m_showHoists);
        connect(m_showHoists, &QCheckBox::clicked, this, [this] { ZobrazZdvihadla(); });
    }
    top->addStretch();
    v->addLayout(top);
    auto *blocks = new QHBoxLayout;
    // Block b is m_hoists[b - 1]; every 1-based block number used elsewhere depends on this order.
    for (int b = 1; b <= m_kind.hoistBlocks; ++b) {
        Hoist h;
        h.box = new QGroupBox(QStringLiteral("Zdvih %1").arg(b));
        h.box->setObjectName(QStringLiteral("PanelZdvih%1").arg(b));
        auto *g = new QGridLayout(h.box);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        auto *typ = new QWidget;
        h.typeField = hoistField(b, "typ");
        typ->setObjectName(h.typeField);
        auto *tl = new QHBoxLayout(typ);
        tl->setContentsMargins(0, 0, 0, 0);
        h.rope = new QRadioButton(QString::fromUtf8(kRope));
        h.chain = new QRadioButton(QString::fromUtf8(kChain));
        // The group is parented to the block's box. Id 0 is rope and id 1 is chain, which the
        // click handler maps back to the stored text.
        auto *group = new QButtonGroup(h.box);
        group->addButton(h.rope, 0);
        group->addButton(h.chain, 1);
        tl->addWidget(h.rope);
        tl->addWidget(h.chain);
        tl->addStretch();
        g->addWidget(new QLabel(QStringLiteral("Typ")), 0, 0);
        g->addWidget(typ, 0, 1, 1, 3);
        // The loop variable is copied so each handler keeps its own block number.
        const int block = b;
        // Writes the chosen text into the row only when it differs, putting the row into edit
        // state first. A failed write is reported, but the labels are still switched to the
        // clicked type.
        connect(group, &QButtonGroup::idClicked, this, [this, block](int id) {
            const Hoist &hh = m_hoists[block - 1];
            const QString value = QString::fromUtf8(id == 0 ? kRope : kChain);
            try {
                if (m_ds.value(hh.typeField).toString() != value) {
                    if (!m_ds.isEditing())
                        m_ds.edit();
                    m_ds.setFieldValue(hh.typeField, value);
                }
            } catch (const Error &e) {
                showError(this, e.userText());
            }
            RadioGroupChange(block);
        });
        // texts across the block, numbers two to a row
        auto add = [&](const char *suffix, const QString &label, int row, int col, QWidget *w = nullptr) {
            const QString f = hoistField(b, suffix);
            // captions in messages name the hoist, the labels on the block do not need to
            QWidget *bound = bindField(f, label, w);
            m_binder.setCaption(f, QStringLiteral("Zdvih %1 – %2").arg(b).arg(label));
            QLabel *l = m_labels.value(f);
            g->addWidget(l, row, col * 2);
            // The designation and maker span columns 1 to 3; other fields take one value column.
            if (col == 0 && (QLatin1String(suffix) == QLatin1String("Oznaceni") || QLatin1String(suffix) == QLatin1String("Vyrobce")))
                g->addWidget(bound, row, 1, 1, 3);
            else
                g->addWidget(bound, row, col * 2 + 1);
            bound->setMinimumWidth(60);
            return l;
        };
        add("Oznaceni", m_kind.hoistDesignation, 1, 0);
        add("Vyrobce", QStringLiteral("Výrobce"), 2, 0, pickList(QStringLiteral("Vyrobce"), {}, false));
        add("Vyr_C", QStringLiteral("Výrobní číslo"), 3, 0);
        add("RV", QStringLiteral("Rok výroby"), 3, 1);
        add("Nosnost", QStringLiteral("Nosnost kg"), 4, 0);
        add("Hmotnost", QStringLiteral("Hmotnost kg"), 4, 1);
        // The two size labels are kept so RadioGroupChange can rename them between rope and chain.
        h.diameter = add("Prumer", QStringLiteral("Průměr lana (mm)"), 5, 0);
        h.length = add("Delka", QStringLiteral("Délka lana (m)"), 5, 1);
        m_hoists << h;
        blocks->addWidget(h.box, 1);
    }
    // Pads with stretch as if there were three blocks, so one or two blocks keep the width they
    // would have beside three.
    if (m_kind.hoistBlocks > 0)
        blocks->addStretch(3 - m_kind.hoistBlocks);
    v->addLayout(blocks);
    return host;
}

QWidget *TfZdvihaci::buildHistory()
{
    auto *box = new QGroupBox(QStringLiteral("  Průběh revizí a zkoušek"));
    box->setObjectName(QStringLiteral("PanelPrubeh"));
    auto *h = new QHBoxLayout(box);
    m_historyModel = new InspectionHistoryModel(this);
    m_historyGrid = makeInspectionGrid(m_historyModel, QStringLiteral("DbGridVamel1"));
    m_historyGrid->setFixedHeight(120);
    m_historyGrid->setToolTip(QStringLiteral("Dvojklikem nebo klávesou Enter otevřete záznam o revizi či inspekci"));
    m_historyGrid->installEventFilter(this);
    connect(m_historyGrid, &QTableView::doubleClicked, this, [this] { DbGridVamel1DblClick(); });
    h->addWidget(m_historyGrid, 1);
    auto *side = new QVBoxLayout;
    auto *edit = new QPushButton(QStringLiteral("Opravit záznam o revizi či inspekci"));
    edit->setObjectName(QStringLiteral("SpeedButton1"));
    edit->setAutoDefault(false);
    auto *remove = new QPushButton(QStringLiteral("Odstranit záznam o revizi či inspekci"));
    remove->setObjectName(QStringLiteral("SpeedButton4"));
    remove->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &TfZdvihaci::DbGridVamel1DblClick);
    connect(remove, &QPushButton::clicked, this, &TfZdvihaci::SpeedButton4Click);
    // the selected inspection's record as a spreadsheet document
    auto *print = new QPushButton(QStringLiteral("Vytisknout revizní protokol"));
    print->setObjectName(QStringLiteral("SpeedButton5"));
    print->setAutoDefault(false);
    auto *preview = new QPushButton(QStringLiteral("Náhled revizního protokol"));
    preview->setObjectName(QStringLiteral("SpeedButton6"));
    preview->setAutoDefault(false);
#ifdef TZ_HAVE_EQUIPMENT_PRINT
    connect(print, &QPushButton::clicked, this, [this] { SpeedButton5Click(false); });
    connect(preview, &QPushButton::clicked, this, [this] { SpeedButton5Click(true); });
#else
    print->setVisible(false);
    preview->setVisible(false);
#endif
    side->addWidget(edit);
    side->addWidget(remove);
    side->addWidget(print);
    side->addWidget(preview);
    side->addStretch();
    h->addLayout(side);
    return box;
}

// m_inFieldLeft is set for the whole load, so any field-left signal raised by filling the widgets
// returns early from fieldLeft.
void TfZdvihaci::loadRecord()
{
    m_inFieldLeft = true;
    m_binder.load();
    loadHoistTypes();
    m_inFieldLeft = false;
}

// Exclusivity is turned off while setting the radios so both can stay unchecked when the stored
// value is neither text. It is then restored, and the size labels follow the result.
void TfZdvihaci::loadHoistTypes()
{
    for (int b = 1; b <= m_hoists.size(); ++b) {
        Hoist &h = m_hoists[b - 1];
        const QString v = m_ds.value(h.typeField).toString();
        auto *group = h.rope->group();
        group->setExclusive(false);
        h.rope->setChecked(v == QString::fromUtf8(kRope));
        h.chain->setChecked(v == QString::fromUtf8(kChain));
        group->setExclusive(true);
        RadioGroupChange(b);
    }
}

// FormShow runs once, on the first show only; later shows leave the card as it is.
void TfZdvihaci::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

// Opens the inspections, draws the picture, sets which hoist blocks are visible and fills the
// history. An open failure is reported and the rest still runs.
void TfZdvihaci::FormShow()
{
    try {
        if (!m_dm.zz_revize.isOpen())
            m_dm.zz_revize.open();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    refreshPicture();
    ZobrazZdvihadla();
    reloadHistory();
}

void TfZdvihaci::reloadHistory()
{
    // The selected inspection's id is taken before the refresh so the same inspection can be
    // selected again afterwards.
    const int keep = selectedInspection();
    try {
        if (m_dm.zz_revize.isOpen())
            m_dm.zz_revize.refresh();
        else
            m_dm.zz_revize.open();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // The model is refilled even after a failed refresh, from whatever the dataset then holds.
    m_historyModel->reload(m_dm.zz_revize);
    // every column as wide as its title and its values, with room to breathe
    m_historyGrid->resizeColumnsToContents();
    QHeaderView *head = m_historyGrid->horizontalHeader();
    // (the last one takes the rest of the grid)
    for (int c = 0; c + 1 < m_historyModel->columnCount(); ++c)
        head->resizeSection(c, std::max(head->sectionSize(c), head->sectionSizeHint(c)) + 12);
    // Falls back to the first row when the kept inspection is gone; an empty grid selects nothing.
    const int row = m_historyModel->rowOf(keep);
    if (m_historyModel->rowCount() > 0)
        m_historyGrid->selectRow(row >= 0 ? row : 0);
}

int TfZdvihaci::selectedInspection() const
{
    // Returns 0 before the grid exists or without a selection model.
    if (!m_historyGrid || !m_historyGrid->selectionModel())
        return 0;
    const QModelIndexList rows = m_historyGrid->selectionModel()->selectedRows();
    // Without a selected row the current row is used; -1 from neither gives 0 through
    // inspectionAt.
    const int row = rows.isEmpty() ? m_historyGrid->currentIndex().row() : rows.first().row();
    return m_historyModel->inspectionAt(row);
}

void TfZdvihaci::refreshPicture()
{
    // The standard picture name follows the kind and subtype. The stored Pict bytes are passed
    // alongside, and the image actually shown is kept for the handover file and the printed card.
    m_pictureName = equipmentPictureName(m_kind, m_ds.value(QStringLiteral("Typ_J")).toString());
    m_shownPicture = m_picture->showPicture(m_ds.value(QStringLiteral("Pict")).toByteArray(), m_pictureName);
}

QGroupBox *TfZdvihaci::hoistBlock(int block) const
{
    // Blocks are numbered from 1; any other number gives null.
    return block >= 1 && block <= m_hoists.size() ? m_hoists[block - 1].box : nullptr;
}

int TfZdvihaci::shownHoistBlockCount() const
{
    int n = 0;
    for (const Hoist &h : m_hoists)
        if (!h.box->isHidden())
            ++n;
    return n;
}

void TfZdvihaci::ZobrazZdvihadla()
{
    // Reads the widgets when the kind shows them, so a click counts before it is stored, and reads
    // the record otherwise.
    const bool show = m_showHoists ? m_showHoists->isChecked() : m_ds.value(QStringLiteral("ZobrazitKl")).toBool();
    // Index 0 means one hoist; no selection counts as 0. shownHoistBlocks turns flag and count
    // into the number of leading blocks to show.
    const QVariant count = m_hoistCount ? QVariant(m_hoistCount->currentIndex() >= 0 ? m_hoistCount->currentIndex() + 1 : 0)
                                        : m_ds.value(QStringLiteral("PocetKladkostroju"));
    const int n = shownHoistBlocks(m_kind, show, count);
    for (int b = 0; b < m_hoists.size(); ++b)
        m_hoists[b].box->setVisible(b < n);
}

// The count is committed to the record before the blocks are shown again; a failed commit is
// reported and the blocks still follow the combo.
void TfZdvihaci::ZmenPocetZdvihadel()
{
    if (m_hoistCount) {
        try {
            m_binder.commitWidget(m_hoistCount, this);
        } catch (const Error &e) {
            showError(this, e.userText());
        }
    }
    ZobrazZdvihadla();
}

void TfZdvihaci::RadioGroupChange(int block)
{
    if (block < 1 || block > m_hoists.size())
        return;
    const Hoist &h = m_hoists[block - 1];
    // rope texts unless the chain is chosen
    const bool chain = h.chain->isChecked();
    h.diameter->setText(chain ? QStringLiteral("Průměr řetězu (mm)") : QStringLiteral("Průměr lana (mm)"));
    h.length->setText(chain ? QStringLiteral("Délka řetězu (m)") : QStringLiteral("Délka lana (m)"));
    // The captions follow the labels, so messages about these fields name rope or chain as shown.
    m_binder.setCaption(hoistField(block, "Prumer"), QStringLiteral("Zdvih %1 – %2").arg(block).arg(h.diameter->text()));
    m_binder.setCaption(hoistField(block, "Delka"), QStringLiteral("Zdvih %1 – %2").arg(block).arg(h.length->text()));
}

// Commits the subtype first and redraws the picture only when that commit succeeds.
void TfZdvihaci::SubKindChange()
{
    if (QWidget *w = m_binder.widgetOf(QStringLiteral("Typ_J"))) {
        try {
            if (!m_binder.commitWidget(w, this))
                return;
        } catch (const Error &e) {
            showError(this, e.userText());
            return;
        }
    }
    refreshPicture();
}

// Return or Enter in the grid opens the selected inspection. Other grid keys go to QDialog's
// filter rather than RecordCard's, and double clicks in the note open the note window.
bool TfZdvihaci::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_historyGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DbGridVamel1DblClick();
            return true;
        }
        return QDialog::eventFilter(o, e);
    }
    if (m_note && o == m_note->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        DBMemo2DblClick();
        return true;
    }
    return RecordCard::eventFilter(o, e);
}

bool TfZdvihaci::isDateField(const QString &field) const
{
    return tz::eq::isDateField(m_ds.findField(field));
}

void TfZdvihaci::enterField(const QString &field)
{
    if (QWidget *w = m_binder.widgetOf(field))
        fieldEntered(w);
}

void TfZdvihaci::leaveField(const QString &field)
{
    if (QWidget *w = m_binder.widgetOf(field))
        fieldLeft(w);
}

// Only widgets with a check tag matter. Entering the last date or the interval tells the rules to
// note it; field names compare without case.
void TfZdvihaci::fieldEntered(QWidget *w)
{
    const int tag = w->property("check").toInt();
    if (!tag)
        return;
    const CheckInfo *c = checkByTag(tag);
    if (!c)
        return;
    const QString field = m_binder.fieldOf(w);
    if (field.compare(c->lastField, Qt::CaseInsensitive) == 0)
        m_rules.RevizeEnter(tag);
    else if (field.compare(c->intervalField, Qt::CaseInsensitive) == 0)
        m_rules.IntervalEnter(tag);
}

// Returns at once while loading, reloading or closing. The commit runs with m_inFieldLeft set, and
// the guard is cleared before the rules run so their own reloads can set it again. A failed or
// throwing commit skips the rules.
void TfZdvihaci::fieldLeft(QWidget *w)
{
    if (m_inFieldLeft || closing())
        return;
    m_inFieldLeft = true;
    const QString field = m_binder.fieldOf(w);
    bool ok = false;
    bool changed = false;
    try {
        ok = m_binder.commitWidget(w, this, &changed);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_inFieldLeft = false;
    if (!ok)
        return;
    try {
        afterFieldLeft(field, changed);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

// Picks the rule for the field just left. Check fields go to their rules, then the verification
// date, then the subtype, and finally the classification fields, which run only when their value
// changed.
void TfZdvihaci::afterFieldLeft(const QString &field, bool changed)
{
    QWidget *w = m_binder.widgetOf(field);
    const int tag = w ? w->property("check").toInt() : 0;
    if (const CheckInfo *c = tag ? checkByTag(tag) : nullptr) {
        if (field.compare(c->lastField, Qt::CaseInsensitive) == 0) {
            // a new item is stored before its inspection: with everything typed so far
            if (m_ds.state() == Dataset::State::Insert && c->records && !m_binder.commit(this))
                return;
            // The rules may create an inspection from the new last date. The next date is reloaded
            // in any case, and a new inspection is shown in the history and opened at once.
            const std::optional<NewInspection> rec = m_rules.RevizeExit(tag);
            m_binder.loadField(c->nextField);
            if (rec) {
                reloadHistory();
                openInspection(rec->id);
            }
        } else if (field.compare(c->intervalField, Qt::CaseInsensitive) == 0) {
            if (m_rules.IntervalExit(tag))
                m_binder.loadField(c->nextField);
        }
        return;
    }
    // A positive result means dates were reseeded, so every date row and the verification date are
    // reloaded.
    if (field == QLatin1String("Dat_overzk")) {
        if (m_rules.OverZkExit() > 0)
            reloadDates();
        return;
    }
    if (field == QLatin1String("Typ_J")) {
        refreshPicture();
        return;
    }
    // the classification proposes the default intervals when it changed
    if (!changed)
        return;
    // Every check's interval field is collected, since any classification change may propose new
    // default intervals.
    QStringList intervals;
    for (const CheckInfo &c : checks())
        intervals << c.intervalField;
    if (field == QLatin1String("Uchopeni")) {
        if (m_rules.ComboUchopeniExit())
            reloadFields(intervals);
    } else if (field == QLatin1String("Skupina") || field == QLatin1String("omezp")) {
        auto *combo = qobject_cast<QComboBox *>(w);
        // The position of the typed text in the list, or -1 when it is not one of the items.
        const int pos = combo ? combo->findText(combo->currentText()) : -1;
        m_rules.ComboSkupinyExit(pos);
        // The group and the operation group are tied: changing one reloads the other along with
        // the intervals.
        reloadFields(intervals << QStringLiteral("Prov_Skup_Zar"));
    } else if (field == QLatin1String("Prov_Skup_Zar")) {
        m_rules.ComboPSkupinyExit();
        reloadFields(intervals << QStringLiteral("Skupina"));
    }
}

// Reloads with the guard set, so refilled widgets do not run the field-left rules again.
void TfZdvihaci::reloadFields(const QStringList &fields)
{
    m_inFieldLeft = true;
    for (const QString &f : fields)
        m_binder.loadField(f);
    m_inFieldLeft = false;
}

// Reloads the three fields of every check and the verification date.
void TfZdvihaci::reloadDates()
{
    QStringList fields{QStringLiteral("Dat_overzk")};
    for (const CheckInfo &c : checks())
        fields << c.lastField << c.intervalField << c.nextField;
    reloadFields(fields);
}

void TfZdvihaci::saveHandoverPicture()
{
    // The image shown on the card is saved under this fixed name before an inspection window
    // opens.
    tz::rep::setHandoverPicture(QStringLiteral("Pomzz.bmp"), m_shownPicture);
}

// Does nothing without an inspection window function or with an id of 0 or less. The inspection is
// located first, and a failure to open or locate it stops here. Afterwards the grid and dates are
// reloaded and the inspection reselected.
void TfZdvihaci::openInspection(int id)
{
    if (!inspectionWindow() || id <= 0)
        return;
    saveHandoverPicture();
    try {
        if (!m_dm.zz_revize.isOpen())
            m_dm.zz_revize.open();
        m_dm.zz_revize.locate(QStringLiteral("iD"), id);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    inspectionWindow()(m_dm, id, this);
    // the grid and the dates as the window left them
    reloadHistory();
    const int row = m_historyModel->rowOf(id);
    if (row >= 0)
        m_historyGrid->selectRow(row);
    reloadDates();
}

void TfZdvihaci::DbGridVamel1DblClick()
{
    const int id = selectedInspection();
    if (id <= 0)
        return;
    openInspection(id);
}

// Needs a selected inspection and a confirmation. The grid is reloaded even when the delete
// failed.
void TfZdvihaci::SpeedButton4Click()
{
    const int id = selectedInspection();
    if (id <= 0)
        return;
    if (!ask(this, QStringLiteral("Opravdu chcete odstranit záznam o revizi(zkoušce, inspekci)?")))
        return;
    try {
        deleteInspection(*m_dm.db(), id);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    reloadHistory();
}

// Commits the card, then stores the item to get the number the attachments are kept under.
void TfZdvihaci::SpeedButton2Click()
{
    int poradi = 0;
    try {
        if (!commitAll())
            return;
        // attachments refer to a stored item: a new one is stored as the card's
        // own, and a cancel removes it again with its attachments
        poradi = m_rules.storeItem();
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    const QString caption = TFPrilohy::captionFor(AttachmentOwner::Kind::Item, m_ds.value(QStringLiteral("Oznaceni")).toString(),
                                                  m_ds.value(QStringLiteral("Evid_C")).toString());
    showAttachments(*m_dm.db(), AttachmentOwner::item(poradi), caption, this);
}

// The accepted result is 1. execNote, when set, runs the dialog in place of exec. The edited text
// is put into the note and committed.
void TfZdvihaci::DBMemo2DblClick()
{
    TFPoznamka w(m_note->toPlainText(), this);
    const int result = execNote ? execNote(w) : w.exec();
    if (result != 1)
        return;
    m_note->setPlainText(w.text());
    try {
        m_binder.commitWidget(m_note, this);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

// The picture and hoist blocks are redrawn after the choice, whatever it was.
void TfZdvihaci::_113Nastobrzek1Click(const QString &file)
{
    chooseOwnPicture(this, m_ds, file);   // the picture and hoists are shown again in any case
    refreshPicture();
    ZobrazZdvihadla();
}

// Clears the own picture so the standard one shows. A new item is stored through the rules; an
// existing row is posted and remembered.
void TfZdvihaci::_123Vrtitstandartnobrzek1Click()
{
    try {
        if (!commitAll())
            return;
        if (!m_ds.isEditing())
            m_ds.edit();
        m_ds.setFieldValue(QStringLiteral("Pict"), QVariant());
        // stored at once; a new item is stored as the card's own, which a cancel removes again
        if (m_ds.state() == Dataset::State::Insert) {
            m_rules.storeItem();
        } else {
            m_ds.post();
            m_rules.remember();
        }
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    refreshPicture();
    ZobrazZdvihadla();
}

// Commits field by field while the row is browsed, and commits the whole row when it is already
// being edited.
bool TfZdvihaci::commitAll()
{
    if (!m_ds.isEditing())
        return m_binder.commitEach(this);   // a browsing row goes into edit state only when something changed
    return m_binder.commit(this);
}

// Closing is set before the commit so the focus changes it causes do not run field rules, and is
// cleared on failure so the card stays usable. After verification-test seeding and confirmation,
// the dialog ends with result 1.
void TfZdvihaci::_040SpeedButton21Click()
{
    setClosing(true);
    try {
        if (!commitAll()) {
            setClosing(false);
            return;
        }
        // leaving the fields seeds the next dates from the verification test
        m_rules.OverZkExit();
        m_rules.confirm();
    } catch (const Error &e) {
        setClosing(false);
        showError(this, e.userText());
        return;
    }
    done(1);
}

// cancelQuestion supplies the question to confirm; on confirmation the rules undo the stored item
// and the shown picture is dropped.
void TfZdvihaci::_097SpeedButton22Click()
{
    cancelCard([this] { return m_rules.cancelQuestion(); }, [this] {
        try {
            // a new item stored for an inspection goes again with all its rows
            m_rules.cancel();
        } catch (const Error &e) {
            showError(this, e.userText());
        }
        m_shownPicture = QImage();
    });
}

// Registers one factory per equipment kind under its form class. Each factory keeps only the
// kind's letter and looks the kind up when a card is made, ignoring the open target and the flag.
void registerEquipmentForms()
{
    for (const EquipmentKind &k : equipmentKinds()) {
        const QString letter = k.letter;
        registerRecordForm(k.formClass, [letter](tz::db::TDM &dm, const tz::db::OpenTarget &, bool, QWidget *parent) {
            return new TfZdvihaci(dm, *equipmentKindByLetter(letter), parent);
        });
    }
}

// The card is printed or previewed from the committed window state, using the picture shown on the
// card.
void TfZdvihaci::SpeedButton3Click(bool preview)
{
#ifdef TZ_HAVE_EQUIPMENT_PRINT
    // the card prints what the window shows: the edits go into the row being
    // edited, which stays unstored ("Zrušit" discards it)
    try {
        if (!commitAll())
            return;
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    // Runs in the current folder and passes on the image currently shown on the card.
    CardRun card(m_dm, QDir::currentPath());
    runPaperFor(this, card, [&] { return card.run(m_shownPicture, previewOrPrint(preview)); });
#else
    Q_UNUSED(preview);
#endif
}

// Prints or previews the protocol of the selected inspection, and asks for a selection when there
// is none.
void TfZdvihaci::SpeedButton5Click(bool preview)
{
#ifdef TZ_HAVE_EQUIPMENT_PRINT
    const int id = selectedInspection();
    if (id <= 0) {
        inform(this, QStringLiteral("Vyberte v průběhu revizí záznam, jehož protokol se má vytisknout."));
        return;
    }
    const QString folder = QDir::currentPath();
    try {
        tz::DesktopOpener desktop([this](const QString &msg) { inform(this, msg); });
        tz::ExportDoExcelu sheet(&desktop);
        // The spreadsheet is written into the kept-files folder under the current folder.
        sheet.setOutputFolder(tz::keptFilesFolder(folder));
        protocolSheet(sheet, folder, m_dm, id, preview ? SheetOutput::Preview : SheetOutput::Print);
    } catch (const tz::SpreadsheetError &e) {
        showError(this, e.message());
    } catch (const tz::TemplateError &e) {
        showError(this, e.message());
    } catch (const Error &e) {
        showError(this, e.userText());
    }
#else
    Q_UNUSED(preview);
#endif
}

} // namespace tz::eq
