/*
 * Three dialogs for fall-protection equipment. TFOchrana is the card of one item or securing
 * system over OPBasicWiew, TFPrubehOP is its inspection history over PrubehRevOP, and TFJS_Cast is
 * one part of a securing system in QJistS_sloz. The card takes its variant from the row's TYP
 * through fallProtectionForm. Leaving the last-inspection date both appends an inspection, shown
 * in the history dialog, and recomputes the next date. A new item is posted before anything that
 * refers to it (an inspection, the history, a part, or a system's print), and m_created remembers
 * it so that Zrušit can delete it again together with those rows.
 */
#include "fallprotectioncard.h"
#include "windowsize.h"

#include "codelistcombos.h"
#include "datasetmodel.h"
#include "formwidgets.h"
#include "dates.h"
#include "notewindow.h"
#include "pictures.h"
#include "prompts.h"
#include "recordforms.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#ifdef TZ_HAVE_FALLPROTECTION_PRINT
#include "paperprompts.h"
#include "structuresprint.h"
#endif

using tz::db::Dataset;
using tz::db::Error;
using namespace tz::gui;

namespace tz::ok {

namespace {

// Only the given fields in a grid, under the given titles.
void showColumns(Dataset &ds, const QList<std::pair<const char *, const char *>> &shown)
{
    // Every field is hidden first, so the grid shows only the listed ones, in list order. A listed
    // name the dataset lacks is skipped without taking a position. For example, {DATUM, cprot}
    // puts DATUM at 0 and cprot at 1.
    for (int i = 0; i < ds.fieldCount(); ++i)
        ds.fieldAt(i)->setVisible(false);
    int pos = 0;
    for (const auto &[f, label] : shown)
        if (tz::db::Field *fl = ds.findField(QString::fromLatin1(f))) {
            fl->setVisible(true);
            fl->setLabel(QString::fromUtf8(label));
            fl->setPosition(pos++);
        }
}

QPushButton *button(const QString &text, const QString &name, const QString &hint = {})
{
    auto *b = namedButton(text, name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QStringList distinctValues(tz::db::Database &db, const QString &column)
{
    Dataset q(&db, QStringLiteral("Distinct"));
    q.setSql(QStringLiteral("select distinct %1 as v from revize union select distinct %1 as v from revize_op").arg(column));
    // The list starts with an empty entry. Values are trimmed, blanks are dropped, and a value
    // found in both tables is kept once, in the order read.
    QStringList out{QString()};
    try {
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString v = q.value(QStringLiteral("v")).toString().trimmed();
            if (!v.isEmpty() && !out.contains(v))
                out << v;
        }
    } catch (const Error &) {
        // the lists only offer values; without them the fields still take typed text
    }
    return out;
}

} // namespace

// --- the inspection history ---------------------------------------------------

TFPrubehOP::TFPrubehOP(tz::db::TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ds(dm.PrubehRevOP), m_binder(&dm.PrubehRevOP)
{
    setObjectName(QStringLiteral("TFPrubehOP"));
    setWindowTitle(QStringLiteral("Průběh revizních zkoušek"));
    tz::gui::guardRecordForm(this);
    auto *lay = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    // The head shows OPBasicWiew's current item as read once here; it is not refreshed while the
    // dialog is open.
    const Dataset &item = dm.OPBasicWiew;
    int r = 0;
    for (auto [label, field] : {std::pair{"Popis", "POPIS"}, std::pair{"Označení", "OZNACENI"},
                                std::pair{"Evid.Číslo - set", "EVID_C_SET"}}) {
        head->addWidget(new QLabel(QString::fromUtf8(label)), r, 0);
        auto *v = new QLabel(item.value(QString::fromLatin1(field)).toString());
        v->setObjectName(QStringLiteral("L%1").arg(QString::fromLatin1(field)));
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        head->addWidget(v, r++, 1);
    }
    head->setColumnStretch(1, 1);
    lay->addLayout(head);

    m_model = new DatasetModel(this);
    m_grid = makeInspectionGrid(m_model, QStringLiteral("DBGrid1"));
    m_grid->setMinimumHeight(140);
    lay->addWidget(m_grid, 1);

    auto *box = new QGroupBox(QStringLiteral("Revize"));
    auto *g = new QGridLayout(box);
    // The same two-grid-columns-per-field layout as the card is used. span widens the widget; for
    // example, the note with span 3 covers grid columns 1 to 3.
    auto add = [&](int row, int col, const QString &label, const QString &field, QWidget *w, int span = 1) {
        w->setObjectName(field);
        auto *l = new QLabel(label);
        l->setBuddy(w);
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span);
        m_binder.bind(w, field, label);
    };
    add(0, 0, QStringLiteral("Datum"), QStringLiteral("DATUM"), new QLineEdit);
    auto *vysledek = new QComboBox;
    vysledek->addItems({QString(), QStringLiteral("Vyhovuje"), QStringLiteral("Opraven"), QStringLiteral("Nevyhovuje")});
    add(0, 1, QStringLiteral("Výsledek"), QStringLiteral("VYSLEDEK"), vysledek);
    auto *firma = new QComboBox;
    firma->setEditable(true);
    // The company and person combos are editable and offer every distinct value found in both
    // inspection tables.
    firma->addItems(distinctValues(*dm.db(), QStringLiteral("firma")));
    add(1, 0, QStringLiteral("Provedl - firma"), QStringLiteral("Firma"), firma);
    auto *provedl = new QComboBox;
    provedl->setEditable(true);
    provedl->addItems(distinctValues(*dm.db(), QStringLiteral("provedl")));
    add(1, 1, QStringLiteral("Provedl - jméno"), QStringLiteral("PROVEDL"), provedl);
    auto *prot = new QHBoxLayout;
    g->addWidget(new QLabel(QStringLiteral("Číslo revizního protokolu:")), 2, 0);
    // The three protocol fields share one row beside a single label. Their captions are given only
    // to the binder, for its messages.
    for (auto [field, caption] : {std::pair{"Prot1", "Číslo protokolu – začátek"}, std::pair{"Cprot", "Číslo protokolu"},
                                  std::pair{"Prot2", "Číslo protokolu – konec"}}) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(field));
        m_binder.bind(e, QString::fromLatin1(field), QString::fromUtf8(caption));
        prot->addWidget(e);
    }
    g->addLayout(prot, 2, 1, 1, 3);
    auto *pozn = new QPlainTextEdit;
    pozn->setFixedHeight(pozn->fontMetrics().lineSpacing() * 3 + 12);
    add(3, 0, QStringLiteral("Poznámka / zjištěné závady"), QStringLiteral("poznamka1"), pozn, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    lay->addWidget(box);

    auto *buttons = new QHBoxLayout;
    auto *nova = button(QStringLiteral("Nová revize"), QStringLiteral("NovaRevize"));
    auto *odstranit = button(QStringLiteral("Odstranit záznam o revizi"), QStringLiteral("OdstranitRevizi"));
    auto *ok = button(QStringLiteral("OK"), QStringLiteral("Okbtn"));
    auto *zrusit = button(QStringLiteral("Zrušit"), QStringLiteral("Cancelbtn"));
    buttons->addWidget(nova);
    buttons->addWidget(odstranit);
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    // tag 10 previews the protocol of the chosen inspection, tag 20 prints it
    for (auto [text, name, tag] : {std::tuple{"Náhled protokolu", "SBNahledProt", 10}, std::tuple{"Tisk protokolu", "SBTiskProt", 20}}) {
        auto *b = button(QString::fromUtf8(text), QString::fromLatin1(name));
        b->setProperty("tag", tag);
        buttons->addWidget(b);
        // The tag is captured by value; 10 means preview, any other value means print.
        connect(b, &QPushButton::clicked, this, [this, tag] { TiskProtokoluClick(tag == 10); });
    }
#endif
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(zrusit);
    lay->addLayout(buttons);
    connect(nova, &QPushButton::clicked, this, &TFPrubehOP::NovaRevizeClick);
    connect(odstranit, &QPushButton::clicked, this, &TFPrubehOP::OdstranitClick);
    connect(ok, &QPushButton::clicked, this, &TFPrubehOP::OkClick);
    connect(zrusit, &QPushButton::clicked, this, &TFPrubehOP::ZrusitClick);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &i) { rowChosen(i.row()); });

    try {
        // The dataset is opened only if it is not open yet. The card's PrubehClick and PoslExit
        // reopen it before this dialog is built, so an inspection appended by PoslExit is still
        // the current, unposted row here.
        if (!m_ds.isOpen())
            m_ds.open();
        showColumns(m_ds, {{"DATUM", "Datum"}, {"VYSLEDEK", "Výsledek"}, {"Firma", "Provedl - firma"},
                           {"PROVEDL", "Provedl - jméno"}, {"cprot", "Protokol"}});
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_model->setDataset(&m_ds);
    // load shows the current row, which after PoslExit is the freshly appended inspection waiting
    // to be completed.
    m_binder.load();
    tz::gui::fitWindow(this, QSize(760, 560));
}

void TFPrubehOP::rowChosen(int row)
{
    // Clicking the current row does nothing, so edits in progress are not committed for no reason.
    if (row == m_ds.recNo())
        return;
    try {
        // An editing row is committed as a whole and posted. Otherwise commitEach runs, and a row
        // it left editing is posted. Any failed commit keeps the current row where it is.
        if (m_ds.isEditing()) {
            if (!m_binder.commit(this))
                return;
            m_ds.post();
        } else if (!m_binder.commitEach(this)) {
            return;
        } else if (m_ds.isEditing()) {
            m_ds.post();
        }
        m_ds.moveTo(row);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // load runs even after an error, so the editors always show the dataset's current row.
    m_binder.load();
}

void TFPrubehOP::NovaRevizeClick()
{
    try {
        if (m_ds.isEditing()) {
            if (!m_binder.commit(this))
                return;
            m_ds.post();
        }
        // The new row is appended only after the shown one was committed and posted.
        m_ds.append();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_binder.load();
}

void TFPrubehOP::OdstranitClick()
{
    // An unposted new inspection is simply dropped, without asking.
    if (m_ds.state() == Dataset::State::Insert) {
        m_ds.cancel();
        m_binder.load();
        return;
    }
    // An empty history or a declined question does nothing.
    if (m_ds.isEmpty() || !ask(this, QStringLiteral("Opravdu zrušit?")))
        return;
    try {
        // An edit in progress is cancelled so that remove acts on the stored row.
        if (m_ds.isEditing())
            m_ds.cancel();
        m_ds.remove();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_binder.load();
}

void TFPrubehOP::OkClick()
{
    m_closing = true;
    try {
        // m_closing is set first, so a reject during the store does not cancel. Any failure clears
        // it again and keeps the dialog open.
        if (!(m_ds.isEditing() ? m_binder.commit(this) : m_binder.commitEach(this))) {
            m_closing = false;
            return;
        }
        if (m_ds.isEditing())
            m_ds.post();
    } catch (const Error &e) {
        m_closing = false;
        showError(this, e.userText());
        return;
    }
    done(1);
}

void TFPrubehOP::TiskProtokoluClick(bool preview)
{
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    // the protocol prints the inspection as stored: the shown edits are stored first
    try {
        if (!(m_ds.isEditing() ? m_binder.commit(this) : m_binder.commitEach(this)))
            return;
        if (m_ds.isEditing())
            m_ds.post();
        // recNo below 0 means that no row is current. The check follows the post, so a new
        // inspection just stored can be printed.
        if (m_ds.isEmpty() || m_ds.recNo() < 0) {
            inform(this, QStringLiteral("Vyberte revizi, jejíž protokol se má vytisknout."));
            return;
        }
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    FallProtectionPrint run(m_dm, QDir::currentPath());
    // The protocol is chosen by the inspection's DATUM; load afterwards shows the row as it stands
    // after printing.
    runPaperFor(this, run, [&] { return run.protocol(m_ds.value(QStringLiteral("DATUM")).toDate(), previewOrPrint(preview)); });
    m_binder.load();
#else
    Q_UNUSED(preview);
#endif
}

void TFPrubehOP::ZrusitClick()
{
    m_closing = true;
    // Only unposted changes are discarded. Inspections already posted while moving between rows,
    // or by Nová revize, stay stored.
    if (m_ds.isEditing())
        m_ds.cancel();
    done(2);
}

void TFPrubehOP::reject()
{
    // Esc and the close button act as Zrušit unless a close is already under way.
    if (!m_closing)
        ZrusitClick();
    else
        QDialog::reject();
}

// --- a part of a securing system --------------------------------------------

TFJS_Cast::TFJS_Cast(tz::db::Dataset &parts, QWidget *parent) : QDialog(parent), m_binder(&parts)
{
    // The dialog edits whatever row of parts the caller positioned. runPart appends or edits that
    // row before, and posts or cancels it after, depending on the result.
    setObjectName(QStringLiteral("TFJS_Cast"));
    setWindowTitle(QStringLiteral("Prvek jistícího systému"));
    tz::gui::guardRecordForm(this);
    auto *lay = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    int r = 0;
    for (auto [label, field] : {std::pair{"Druh", "OZNACENI"}, std::pair{"Popis", "POPIS"},
                                std::pair{"Množství (ks)", "MNOZSTVI"}, std::pair{"Průměr", "PRUMER"},
                                std::pair{"Délka", "DELKA"}}) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(field));
        auto *l = new QLabel(QString::fromUtf8(label));
        l->setBuddy(e);
        g->addWidget(l, r, 0);
        g->addWidget(e, r++, 1);
        m_binder.bind(e, QString::fromLatin1(field), QString::fromUtf8(label));
    }
    auto *pozn = new QPlainTextEdit;
    pozn->setObjectName(QStringLiteral("Poznamka"));
    pozn->setFixedHeight(pozn->fontMetrics().lineSpacing() * 3 + 12);
    g->addWidget(new QLabel(QStringLiteral("Poznámka")), r, 0, Qt::AlignTop);
    g->addWidget(pozn, r, 1);
    m_binder.bind(pozn, QStringLiteral("Poznamka"), QStringLiteral("Poznámka"));
    g->setColumnStretch(1, 1);
    lay->addLayout(g);
    auto *buttons = new QHBoxLayout;
    auto *ok = button(QStringLiteral("OK"), QStringLiteral("Okbtn"));
    auto *zrusit = button(QStringLiteral("Zrušit"), QStringLiteral("Cancelbtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(zrusit);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFJS_Cast::OkClick);
    connect(zrusit, &QPushButton::clicked, this, &TFJS_Cast::ZrusitClick);
    m_binder.load();
    tz::gui::fitWindow(this, QSize(420, sizeHint().height()));
}

void TFJS_Cast::OkClick()
{
    // the card posts; a bad value keeps the dialog open with the field named
    if (m_binder.commit(this))
        done(1);
}

void TFJS_Cast::ZrusitClick()
{
    // Result 2 makes runPart cancel the row.
    done(2);
}

// --- the card ------------------------------------------------------------------

TFOchrana::TFOchrana(tz::db::TDM &dm, QWidget *parent)
    : RecordCard(parent), m_dm(dm), m_ds(dm.OPBasicWiew),
      m_form(fallProtectionForm(dm.OPBasicWiew.value(QStringLiteral("TYP")).toInt())), m_binder(&dm.OPBasicWiew)
{
    // The object name follows the variant, TFPostroje or TFJistici, matching the two registered
    // form classes.
    setObjectName(m_form.formClass);
    setWindowTitle(m_form.caption);
    tz::gui::guardRecordForm(this);
    // leaving the last date records an inspection at once, whatever takes the focus
    FieldWatch watch;
    watch.queued = false;
    watch.popupIsLeaving = true;
    watch.boundOnly = false;
    watch.clearDates = false;
    setFieldWatch(watch);
    auto *lay = new QVBoxLayout(this);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildIdentification(), QStringLiteral("Identifikace"));
    // Personal items get a second page for their set. A securing system has only the
    // identification page, and its m_setButton stays null.
    if (!m_form.securingSystem)
        m_pages->addTab(buildSetPage(), QStringLiteral("Set"));
    m_pages->tabBar()->hide();   // the pages change by "SET   >>" and "Zpět"
    lay->addWidget(m_pages);

    // Read before load, so the parts can be skipped for a card opened on an inserted row.
    m_openedNew = m_ds.state() == Dataset::State::Insert;
    bindCodeListCombos(this, *dm.db(), tz::codelists::FormKind::Accessory);
    m_binder.load();
    // This is the last date as loaded. PoslExit appends an inspection only when the committed date
    // differs from the one remembered here.
    m_rememberedLast = m_ds.value(QStringLiteral("DAT_POSL_1"));
    showPicture();
    refreshSetButton();
    // Parts of a stored system are shown at once. A new system gets them when the first part is
    // added, after the system has been stored.
    if (m_form.securingSystem && !m_openedNew) {
        try {
            // Closing before opening makes the parts query run again rather than reuse an earlier
            // result.
            m_dm.QJistS_sloz.close();
            m_dm.QJistS_sloz.open();
            showColumns(m_dm.QJistS_sloz, {{"OZNACENI", "Druh"}, {"POPIS", "Popis"}, {"MNOZSTVI", "Množství (ks)"},
                                           {"PRUMER", "Průměr"}, {"DELKA", "Délka"}});
            m_partsModel->setDataset(&m_dm.QJistS_sloz);
        } catch (const Error &e) {
            showError(this, e.userText());
        }
    }
    // The width is at least 860 pixels; the height follows the layout's hint.
    tz::gui::fitWindow(this, QSize(860, sizeHint().height()));
}

TFOchrana::~TFOchrana()
{
    // m_set is destroyed with the members, before the child models that the base widget deletes
    // later. Both models are detached here so neither is left pointing at a freed dataset.
    if (m_partsModel)
        m_partsModel->setDataset(nullptr);
    if (m_setModel)
        m_setModel->setDataset(nullptr);
}

QWidget *TFOchrana::addField(QGridLayout *g, int row, int col, const QString &label, const QString &field, QWidget *w)
{
    // Without a widget, a plain line edit is made.
    if (!w)
        w = new QLineEdit;
    w->setObjectName(field);
    auto *l = new QLabel(label);
    l->setBuddy(w);
    g->addWidget(l, row, col * 2);
    g->addWidget(w, row, col * 2 + 1);
    // The caption is trimmed, so padded labels such as "Označení " appear without the trailing
    // space in messages.
    m_binder.bind(w, field, label.trimmed());
    watchField(w);
    return w;
}

QWidget *TFOchrana::buildIdentification()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    auto *box = new QGroupBox(m_form.caption);
    auto *g = new QGridLayout(box);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    int r = 0;
    // r advances after the right-hand field of each row, so fields fill left, then right.
    addField(g, r, 0, QStringLiteral("Označení "), QStringLiteral("OZNACENI"));
    addField(g, r++, 1, QStringLiteral("Popis"), QStringLiteral("POPIS"));
    // The second row differs by variant: the set number for items, the installation date for a
    // securing system.
    if (!m_form.securingSystem)
        addField(g, r, 0, QStringLiteral("Evidenční číslo setu"), QStringLiteral("EVID_C_SET"));
    else
        addField(g, r, 0, QStringLiteral("Datum instalace"), QStringLiteral("DAT_PROVOZ"));
    addField(g, r++, 1, QStringLiteral("Výrobní číslo"), QStringLiteral("VYR_C"));
    addField(g, r, 0, QStringLiteral("Datum výroby"), QStringLiteral("DAT_VYROBY"));
    // offered from the code lists of manufacturers, locations and maintenance
    auto codeList = [](int tag) {
        auto *c = new QComboBox;
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setProperty("tag", tag);
        return c;
    };
    addField(g, r++, 1, QStringLiteral("Výrobce"), QStringLiteral("VYROBCE"), codeList(3));
    addField(g, r, 0, QStringLiteral("Umístění 1"), QStringLiteral("umisteni1"), codeList(5));
    addField(g, r++, 1, QStringLiteral("Umístění 2"), QStringLiteral("umisteni2"), codeList(6));
    addField(g, r++, 0, QStringLiteral("Údržba"), QStringLiteral("udrzba"), codeList(9));
    if (!m_form.securingSystem) {
        // the user the item is handed to, as the evidence card prints it
        addField(g, r, 0, QStringLiteral("Uživatel"), QStringLiteral("UZIVATEL_JMENO"));
        addField(g, r++, 1, QStringLiteral("Převzal dne"), QStringLiteral("UZIVATEL_DPREVZE"));
    }
    top->addWidget(box, 1);
    m_picture = new CardPicture(QStringLiteral("ImageOP"), QSize(127, 250));
    // Changing the picture calls ZmenitObrazekClick without a file; resetting it clears the row's
    // own picture.
    connect(m_picture, &CardPicture::changeRequested, this, [this] { ZmenitObrazekClick(); });
    connect(m_picture, &CardPicture::resetRequested, this, &TFOchrana::VratitObrazekClick);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    v->addLayout(top);

    auto *rev = new QGroupBox(QStringLiteral("Revize"));
    auto *rg = new QGridLayout(rev);
    addField(rg, 0, 0, QStringLiteral("Poslední"), QStringLiteral("DAT_POSL_1"));
    auto *period = new QComboBox;
    period->setEditable(true);
    for (int p : fallProtectionPeriods())
        period->addItem(QString::number(p));
    tz::gui::keepTypedText(period);
    addField(rg, 0, 1, QStringLiteral("Interval "), QStringLiteral("PERIODA1"), period);
    addField(rg, 0, 2, QStringLiteral("Příští"), QStringLiteral("DAT_PLAN_1"));
    // The binder's captions for the inspection fields are replaced with fuller names, which its
    // messages use instead of the short labels.
    m_binder.setCaption(QStringLiteral("DAT_POSL_1"), QStringLiteral("Poslední revize"));
    m_binder.setCaption(QStringLiteral("PERIODA1"), QStringLiteral("Interval revize"));
    m_binder.setCaption(QStringLiteral("DAT_PLAN_1"), QStringLiteral("Příští revize"));
    rg->setColumnStretch(1, 1);
    rg->setColumnStretch(3, 1);
    rg->setColumnStretch(5, 1);
    v->addWidget(rev);

    if (m_form.securingSystem) {
        auto *parts = new QGroupBox(QStringLiteral("Součásti systému :  "));
        auto *pl = new QVBoxLayout(parts);
        m_partsModel = new DatasetModel(this);
        m_partsGrid = makeInspectionGrid(m_partsModel, QStringLiteral("DBGridCasti"));
        m_partsGrid->setMinimumHeight(120);
        pl->addWidget(m_partsGrid);
        auto *pb = new QHBoxLayout;
        auto *pridat = button(QStringLiteral("Přidat"), QStringLiteral("PridatCast"), QStringLiteral("Přidat prvek systému"));
        auto *odebrat = button(QStringLiteral("Odstranit"), QStringLiteral("OdstranitCast"), QStringLiteral("Odstranit prvek systému"));
        auto *upravit = button(QStringLiteral("Upravit"), QStringLiteral("UpravitCast"), QStringLiteral("Upravit prvek systému"));
        pb->addWidget(pridat);
        pb->addWidget(odebrat);
        pb->addWidget(upravit);
        pb->addStretch();
        pl->addLayout(pb);
        connect(pridat, &QPushButton::clicked, this, &TFOchrana::PridatCastClick);
        connect(odebrat, &QPushButton::clicked, this, &TFOchrana::OdstranitCastClick);
        connect(upravit, &QPushButton::clicked, this, &TFOchrana::UpravitCastClick);
        // A double click edits the current part in the same way as Upravit.
        connect(m_partsGrid, &QTableView::doubleClicked, this, &TFOchrana::UpravitCastClick);
        v->addWidget(parts, 1);
    }

    auto *nl = new QHBoxLayout;
    auto *noteLabel = new QLabel(QStringLiteral("Poznámka"));
    noteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note = new QPlainTextEdit;
    m_note->setObjectName(QStringLiteral("Poznamka"));
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 12);
    m_binder.bind(m_note, QStringLiteral("Poznamka"), QStringLiteral("Poznámka"));
    nl->addWidget(noteLabel);
    nl->addWidget(m_note, 1);
    v->addLayout(nl);

    auto *buttons = new QHBoxLayout;
    auto *prubeh = button(QStringLiteral("Průběh revizí"), QStringLiteral("PrubehRevizi"), QStringLiteral("Zaznamenání revizí a oprav"));
    auto *poznamky = button(QStringLiteral("Poznámky"), QStringLiteral("SBPoznamky"), QStringLiteral("Otevře okno s poznámkami"));
    buttons->addWidget(prubeh);
    buttons->addWidget(poznamky);
    connect(prubeh, &QPushButton::clicked, this, &TFOchrana::PrubehClick);
    connect(poznamky, &QPushButton::clicked, this, &TFOchrana::PoznamkyClick);
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    auto *tisk = button(QStringLiteral("Tisk evid. karty"), QStringLiteral("SBTiskKarty"), QStringLiteral("Tisk evidenční karty"));
    auto *nahled = button(QStringLiteral("Náhled tisku"), QStringLiteral("SBNahled"), QStringLiteral("Náhled evidenční karty"));
    buttons->addWidget(tisk);
    buttons->addWidget(nahled);
    connect(tisk, &QPushButton::clicked, this, [this] { TiskClick(false); });
    connect(nahled, &QPushButton::clicked, this, [this] { TiskClick(true); });
#endif
    if (!m_form.securingSystem) {
        // The button is enabled only when the set holds more than one item; see refreshSetButton.
        m_setButton = button(QStringLiteral("SET   >>"), QStringLiteral("SBSet"), QStringLiteral("Zobrazit celý set"));
        buttons->addWidget(m_setButton);
        connect(m_setButton, &QPushButton::clicked, this, &TFOchrana::SetClick);
    }
    buttons->addStretch();
    auto *ok = button(QStringLiteral("OK"), QStringLiteral("Okbtn"), QStringLiteral("Uložit změny a zavřít kartu"));
    auto *cancel = button(QStringLiteral("Zrušit"), QStringLiteral("Cancelbtn"), QStringLiteral("Zavřít evidenční kartu bez uložení změn"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &TFOchrana::OkbtnClick);
    connect(cancel, &QPushButton::clicked, this, &TFOchrana::CancelbtnClick);
    v->addLayout(buttons);
    return page;
}

QWidget *TFOchrana::buildSetPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    m_setNumber = new QLabel;
    m_setNumber->setObjectName(QStringLiteral("LSet"));
    QFont f = m_setNumber->font();
    f.setBold(true);
    m_setNumber->setFont(f);
    v->addWidget(m_setNumber);
    m_setModel = new DatasetModel(this);
    m_setGrid = makeInspectionGrid(m_setModel, QStringLiteral("DBGridSet"));
    v->addWidget(m_setGrid, 1);
    auto *b = new QHBoxLayout;
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    auto *tiskSetu = button(QStringLiteral("Tisk karty setu"), QStringLiteral("SBTiskSetu"), QStringLiteral("Náhled a tisk karty celého setu"));
    b->addWidget(tiskSetu);
    connect(tiskSetu, &QPushButton::clicked, this, &TFOchrana::TiskSetuClick);
#endif
    b->addStretch();
    auto *zpet = button(QStringLiteral("Zpět"), QStringLiteral("SBZpet"));
    b->addWidget(zpet);
    connect(zpet, &QPushButton::clicked, this, &TFOchrana::ZpetClick);
    v->addLayout(b);
    return page;
}

void TFOchrana::showPicture()
{
    // A securing system always uses Iop4, and an item uses its type's picture. The row's own Pict
    // bytes are passed along with that name.
    const int typ = m_ds.value(QStringLiteral("TYP")).toInt();
    m_pictureName = m_form.securingSystem ? QStringLiteral("Iop4") : fallProtectionPicture(typ);
    m_picture->showPicture(m_ds.value(QStringLiteral("Pict")).toByteArray(), m_pictureName);
}

void TFOchrana::ZmenitObrazekClick(const QString &file)
{
    // The picture is redrawn only when chooseOwnPicture reports a change.
    if (chooseOwnPicture(this, m_ds, file))
        showPicture();
}

void TFOchrana::VratitObrazekClick()
{
    try {
        // The null Pict is written into the row, and like other edits it reaches the table only
        // when the card is stored.
        if (!m_ds.isEditing())
            m_ds.edit();
        m_ds.setFieldValue(QStringLiteral("Pict"), QVariant());
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    showPicture();
}

void TFOchrana::TiskClick(bool preview)
{
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    // the card prints what the window shows: the edits go into the row being
    // edited, which stays unstored ("Zrušit" discards it). A securing system
    // prints its parts with the system as stored, so unsaved changes of a
    // system are stored only when the user says so.
    try {
        if (!commitAll())
            return;
        // Only a securing system with unsaved changes asks. A personal item prints from the row as
        // committed, unposted.
        if (m_form.securingSystem && m_ds.isEditing()) {
            if (!ask(this, QStringLiteral("Uložit kartu před tiskem?\n\nKarta jisticího systému se tiskne s jeho částmi "
                                          "tak, jak jsou uloženy.")))
                return;
            // A new system is posted through storeNew, which also records it in m_created so
            // Zrušit can remove it. An existing one is posted and put back into edit, so the card
            // goes on editing it.
            if (m_ds.state() == Dataset::State::Insert) {
                if (!storeNew())
                    return;
            } else {
                m_ds.post();
                m_ds.edit();
            }
        }
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    FallProtectionPrint run(m_dm, QDir::currentPath());
    // The printed picture is the one the card currently shows.
    runPaperFor(this, run, [&] { return run.card(m_picture->shownPicture(), previewOrPrint(preview)); });
#else
    Q_UNUSED(preview);
#endif
}

void TFOchrana::TiskSetuClick()
{
#ifdef TZ_HAVE_FALLPROTECTION_PRINT
    // the set's card is always previewed; the preview prints it
    FallProtectionPrint run(m_dm, QDir::currentPath());
    runPaperFor(this, run, [&] { return run.setCard(previewOrPrint(true)); });
#endif
}

void TFOchrana::refreshSetButton()
{
    if (!m_setButton)
        return;
    // A database error is shown and counts as 0, which disables the button.
    int n = 0;
    try {
        n = setCount(*m_dm.db(), m_ds.value(QStringLiteral("EVID_C_SET")).toString(), m_ds.value(QStringLiteral("Firma")).toInt());
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // A single item is not a set to show: the button needs at least two items under the same
    // setKey in the same company.
    m_setButton->setEnabled(n > 1);
}

bool TFOchrana::commitAll()
{
    // The same commit choice as the construction card, without persons.
    return m_ds.isEditing() ? m_binder.commit(this) : m_binder.commitEach(this);
}

bool TFOchrana::storeNew()
{
    if (!commitAll())
        return false;
    // Only an inserted row is posted; a stored row is committed into the row but left unposted.
    if (m_ds.state() == Dataset::State::Insert) {
        m_ds.post();
        // m_created gets the item's PORADI as read after the post.
        m_created.stored(m_ds.value(QStringLiteral("PORADI")).toInt());
        m_ds.edit();   // the card goes on editing the stored item
    }
    return true;
}

void TFOchrana::fieldLeft(QWidget *w)
{
    const QString field = m_binder.fieldOf(w);
    // Leaving the last date runs the inspection logic. Leaving the set number commits just that
    // field and recounts the set, so the SET button follows the typed number.
    if (field.compare(QLatin1String("DAT_POSL_1"), Qt::CaseInsensitive) == 0)
        PoslExit();
    else if (field.compare(QLatin1String("EVID_C_SET"), Qt::CaseInsensitive) == 0 && m_binder.commitWidget(w, this))
        refreshSetButton();
}

void TFOchrana::leaveField(const QString &field)
{
    // The same handling by field name, for callers that name the field instead of the widget. Any
    // other bound field is committed on its own.
    if (field.compare(QLatin1String("DAT_POSL_1"), Qt::CaseInsensitive) == 0) {
        PoslExit();
        return;
    }
    if (QWidget *w = m_binder.widgetOf(field); w && m_binder.commitWidget(w, this)
        && field.compare(QLatin1String("EVID_C_SET"), Qt::CaseInsensitive) == 0)
        refreshSetButton();
}

void TFOchrana::PoslExit()
{
    // A call made while another one is running returns at once. The Reset guard clears the flag on
    // every return path, including exceptions.
    if (m_inExit)
        return;
    m_inExit = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_inExit};
    QWidget *w = m_binder.widgetOf(QStringLiteral("DAT_POSL_1"));
    // A date that fails to commit stops here.
    if (!w || !m_binder.commitWidget(w, this))
        return;
    // Only an editing row gets an inspection or a new next date.
    if (!m_ds.isEditing())
        return;
    try {
        const QVariant last = m_ds.value(QStringLiteral("DAT_POSL_1"));
        // An emptied date, or the same date as the one remembered, appends nothing. Changing 1.3.
        // to 15.3. appends one inspection and remembers 15.3., so leaving the field again does not
        // append it twice.
        const bool changed = !last.isNull() && last.toDate() != m_rememberedLast.toDate();
        if (changed) {
            // the inspection refers to a stored item: a new one is stored first
            if (m_ds.state() == Dataset::State::Insert) {
                if (!storeNew())
                    return;
            }
            Dataset &hist = m_dm.PrubehRevOP;
            hist.close();
            hist.open();
            // The history is reopened and a new inspection with the new date and TYPREVIZE "1" is
            // appended unposted. The history dialog opened next shows it as the current row.
            hist.append();
            hist.setFieldValue(QStringLiteral("DATUM"), last);
            hist.setFieldValue(QStringLiteral("TYPREVIZE"), QStringLiteral("1"));
            m_rememberedLast = last;
            runHistory();
        }
        // a period typed before the date counts
        if (QWidget *pw = m_binder.widgetOf(QStringLiteral("PERIODA1")); pw && !m_binder.commitWidget(pw, this))
            return;
        // The next date comes from the committed last date and period. An empty period yields an
        // invalid date and leaves DAT_PLAN_1 alone; a period below 1 throws and is shown below.
        const QDate next = nextFallProtectionInspection(m_ds.value(QStringLiteral("DAT_POSL_1")).toDate(),
                                                        m_ds.value(QStringLiteral("PERIODA1")), QDate::currentDate());
        if (next.isValid()) {
            m_ds.setFieldValue(QStringLiteral("DAT_PLAN_1"), next);
            // Only this field's editor is reloaded, so other unsaved typing stays as it is.
            m_binder.loadField(QStringLiteral("DAT_PLAN_1"));
        }
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

void TFOchrana::runHistory()
{
    // execHistory, when set, replaces the modal exec of the history dialog.
    TFPrubehOP w(m_dm, this);
    if (execHistory)
        execHistory(w);
    else
        w.exec();
}

void TFOchrana::PrubehClick()
{
    try {
        // An inserted item is stored first. A stored one only has its editors committed into the
        // row, and then the history is reopened for the dialog.
        if (m_ds.state() == Dataset::State::Insert) {
            // the history belongs to a stored item
            if (!storeNew())
                return;
        } else if (!commitAll()) {
            return;
        }
        m_dm.PrubehRevOP.close();
        m_dm.PrubehRevOP.open();
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    runHistory();
}

void TFOchrana::PoznamkyClick()
{
    // this item's own note; what the window keeps is stored with the card
    tz::gui::TFPoznamka w(m_note->toPlainText(), this);
    const int r = execNote ? execNote(w) : w.exec();
    if (r == 1 && w.text() != m_note->toPlainText())
        m_note->setPlainText(w.text());
}

void TFOchrana::SetClick()
{
    // Without a set page (a securing system) or after a failed commit, nothing happens.
    if (!m_setGrid || !commitAll())
        return;
    const QString key = setKey(m_ds.value(QStringLiteral("EVID_C_SET")).toString());
    try {
        // The model is detached before m_set is replaced, because the assignment destroys the
        // previous dataset.
        m_setModel->setDataset(nullptr);
        m_set = std::make_unique<Dataset>(m_dm.db(), QStringLiteral("QSetOP"));
        m_set->setSql(setSql());
        // The key goes through setKey, the same as in refreshSetButton, so the page and the
        // button's count use one key.
        m_set->setParam(QStringLiteral("evid_c_set"), key);
        m_set->setParam(QStringLiteral("firma"), m_ds.value(QStringLiteral("Firma")));
        m_set->open();
        showColumns(*m_set, {{"OZNACENI", "Označení"}, {"POPIS", "Popis"}, {"VYR_C", "Výrobní číslo"},
                             {"DAT_POSL_1", "Poslední"}, {"DAT_PLAN_1", "Příští"}, {"UZIVATEL_JMENO", "Uživatel"}});
        m_setModel->setDataset(m_set.get());
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    m_setNumber->setText(QStringLiteral("Evidenční číslo setu: %1").arg(key));
    // Page 1 is the set page; Zpět returns to page 0.
    m_pages->setCurrentIndex(1);
}

void TFOchrana::ZpetClick()
{
    m_pages->setCurrentIndex(0);
}

void TFOchrana::runPart(bool adding)
{
    Dataset &parts = m_dm.QJistS_sloz;
    try {
        if (adding) {
            if (m_ds.state() == Dataset::State::Insert) {
                // parts refer to a stored system: a new one is stored first;
                // a cancel removes it again with the parts added here
                if (!storeNew())
                    return;
            } else if (!commitAll()) {
                return;
            }
            // The parts are reopened after the store so the query runs again, and the grid is
            // attached before the new row is appended.
            parts.close();
            parts.open();
            showColumns(parts, {{"OZNACENI", "Druh"}, {"POPIS", "Popis"}, {"MNOZSTVI", "Množství (ks)"},
                                {"PRUMER", "Průměr"}, {"DELKA", "Délka"}});
            m_partsModel->setDataset(&parts);
            parts.append();
        } else {
            // Editing needs an open, non-empty parts list with a current row.
            if (!parts.isOpen() || parts.isEmpty() || parts.recNo() < 0)
                return;
            parts.edit();
        }
        TFJS_Cast d(parts, this);
        const int r = execPart ? execPart(d) : d.exec();
        // Any result other than 1 cancels the appended or edited row.
        if (r != 1) {
            parts.cancel();
            return;
        }
        parts.post();
    } catch (const Error &e) {
        // After an error an unposted part is cancelled, so the shared dataset is not left editing.
        if (parts.isEditing())
            parts.cancel();
        showError(this, e.userText());
    }
}

void TFOchrana::PridatCastClick()
{
    runPart(true);
}

void TFOchrana::UpravitCastClick()
{
    runPart(false);
}

void TFOchrana::OdstranitCastClick()
{
    Dataset &parts = m_dm.QJistS_sloz;
    if (!parts.isOpen() || parts.isEmpty() || parts.recNo() < 0)
        return;
    // The grid's current row is made current before remove, so the selected part is the one
    // deleted.
    if (QModelIndex i = m_partsGrid->currentIndex(); i.isValid())
        parts.moveTo(i.row());
    try {
        parts.remove();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

void TFOchrana::OkbtnClick()
{
    // The closing flag is set before storing and cleared when the store fails and the card stays
    // open.
    setClosing(true);
    if (!storeCardRow(this, m_ds, [this] { return commitAll(); }, QStringLiteral("Datum_akt"))) {
        setClosing(false);
        return;
    }
    // keep runs only after the store succeeded.
    m_created.keep();
    done(1);
}

void TFOchrana::CancelbtnClick()
{
    // a new item this card stored goes again with every row written on it
    // (inspections, parts); when inspections were recorded the user confirms
    tz::db::Database &db = *m_dm.db();
    // The first lambda supplies the confirmation question for a held new item. The second one
    // cancels unposted edits of the item and of a part, then deletes a new item this card stored
    // and refreshes OPBasicWiew.
    cancelCard([&] { return m_created.cancelQuestion(db, itemName()); }, [&] {
        if (m_ds.isEditing())
            m_ds.cancel();
        if (m_dm.QJistS_sloz.isEditing())
            m_dm.QJistS_sloz.cancel();
        try {
            if (m_created.held()) {
                m_created.discard(db);
                m_ds.refresh();
            }
        } catch (const Error &e) {
            showError(this, e.userText());
        }
    });
}

QString TFOchrana::itemName() const
{
    const QString what = m_form.securingSystem ? QStringLiteral("jisticí systém")
                                               : QStringLiteral("prostředek ochrany proti pádu");
    const QString oznaceni = m_ds.value(QStringLiteral("OZNACENI")).toString().trimmed();
    // A system marked JS-1 gives jisticí systém „JS-1“; without a marking, only the kind is
    // returned.
    return oznaceni.isEmpty() ? what : what + QStringLiteral(" „") + oznaceni + QStringLiteral("“");
}

void registerFallProtectionForms()
{
    // Both names open the same class. The constructor picks the variant from the row's TYP, not
    // from the registered name.
    for (const QString &cls : {QStringLiteral("TFPostroje"), QStringLiteral("TFJistici")})
        tz::gui::registerRecordForm(cls, [](tz::db::TDM &dm, const tz::db::OpenTarget &, bool, QWidget *parent) -> QDialog * {
            return new TFOchrana(dm, parent);
        });
}

} // namespace tz::ok
