/*
 * A modal editor of one accessory's inspection rows, built at construction in a standard or a
 * partner layout. Both layouts edit the same open inspection dataset (Prubeh_rov for the partner,
 * PrubehRev otherwise) through a field binder, under a read-only header taken from BasicView.
 * Changing the grid row, the buttons and every way of closing pass through postPending:
 * commitEdits writes the binder's fields and the changed radio and check controls into the row,
 * and a row being edited is then posted. loadRow fills the controls from the current row and
 * remembers what they show, so commitEdits writes only what the user changed. Closing ends with 1
 * (OK, Esc, close box) or 2 (Zrušit).
 */
#include "historywindow.h"
#include "windowsize.h"

#include "accessoryrules.h"
#include "datasetmodel.h"
#include "formwidgets.h"
#include "inspectionresult.h"
#include "prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using tz::db::Dataset;
using tz::db::Error;
using namespace tz::gui;

namespace tz::acc {

namespace {

QLineEdit *readOnlyEdit(const QString &text, int width = 0)
{
    auto *e = new QLineEdit(text);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // The window-coloured background sets these header edits apart from the editable fields.
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    // A width of 0 leaves the edit at its natural width.
    if (width)
        e->setFixedWidth(width);
    return e;
}

QPushButton *namedButton(const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);   // Enter never stores, prints or closes
    return b;
}

} // namespace

THistoryWindow::THistoryWindow(tz::db::TDM &dm, bool partner, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_partner(partner), m_ds(partner ? &dm.Prubeh_rov : &dm.PrubehRev), m_binder(m_ds)
{
    setObjectName(partner ? QStringLiteral("TFPrubeh_rov") : QStringLiteral("TFPrubeh"));
    setWindowTitle(QStringLiteral("Průběh revizních zkoušek"));
    tz::gui::guardRecordForm(this);
    // A failed open is reported but the window is still built. loadRow then sees a closed dataset
    // and disables the "Revize" box.
    try {
        if (!m_ds->isOpen())
            m_ds->open();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // The partner flag decides both the dataset, chosen in the initialiser list, and the layout
    // built here.
    if (partner)
        buildPartner();
    else
        buildStandard();
    loadRow();
    // Called only after the layout is built, because it looks the print buttons up by their object
    // names.
    updatePrintButtons();
}

THistoryWindow::~THistoryWindow() = default;

QPushButton *THistoryWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

QWidget *THistoryWindow::buildHeader()
{
    Dataset &a = m_dm.BasicView;
    auto *box = new QGroupBox(QStringLiteral("Vázací prostředek"));
    auto *g = new QGridLayout(box);
    // Each header column holds a label at col*2 and its edit at col*2+1. A field that BasicView
    // lacks gives an empty edit. Object names are "hdr_" plus the field name.
    auto put = [&](int row, int col, const QString &label, const QString &field, int width = 0) {
        g->addWidget(new QLabel(label), row, col * 2);
        const tz::db::Field *f = a.findField(field);
        QLineEdit *e = readOnlyEdit(f ? FieldBinder::editText(f) : QString(), width);
        e->setObjectName(QStringLiteral("hdr_") + field);
        g->addWidget(e, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("Typ"), QStringLiteral("POPIS"));
    put(0, 1, QStringLiteral("Výrobní označení "), QStringLiteral("OZNACENI"));
    put(0, 2, QStringLiteral("Evid.Číslo"), QStringLiteral("EVID_C"));
    if (m_partner) {
        put(1, 0, QStringLiteral("Pramenů"), QStringLiteral("prameny"));
        put(1, 1, QStringLiteral("Oko"), QStringLiteral("ZAVES"));
        put(1, 2, QStringLiteral("Spoj"), QStringLiteral("SPOJ"));
        put(2, 0, QStringLiteral("Jiný díl"), QStringLiteral("JINE"));
        put(2, 1, QStringLiteral("Konc. díl"), QStringLiteral("VAZ_HAK"));
        put(2, 2, QStringLiteral("Průměr"), QStringLiteral("PRUMER"));
        put(3, 0, QStringLiteral("Délka"), QStringLiteral("DELKA"));
        put(3, 1, QStringLiteral("Výrobce"), QStringLiteral("VYROBCE"));
        put(3, 2, QStringLiteral("Datum výroby"), QStringLiteral("DAT_VYROBY"));
        put(4, 0, QStringLiteral("Nosnost 90°"), QStringLiteral("NOSNOST_1"));
        put(4, 1, QStringLiteral("Nosnost 0-45°"), QStringLiteral("NOSNOST_2"));
        put(4, 2, QStringLiteral("Nosnost 45-60°"), QStringLiteral("NOSNOST_3"));
        auto *cls = new QGroupBox(QStringLiteral("Jakostní třída"));
        auto *cl = new QHBoxLayout(cls);
        const QString trida = a.value(QStringLiteral("JAK_TRIDA")).toString();
        // The class buttons only show JAK_TRIDA and cannot be changed. A class other than "8" or
        // "8S" leaves both unchecked.
        for (auto [caption, value] : {std::pair{"T8", "8"}, std::pair{"T8S", "8S"}}) {
            auto *r = new QRadioButton(QString::fromLatin1(caption));
            r->setChecked(trida == QLatin1String(value));
            r->setEnabled(false);
            cl->addWidget(r);
        }
        // Column 6 lies right of the three label/edit pairs, which fill columns 0 to 5, and the
        // box spans the first two rows.
        g->addWidget(cls, 0, 6, 2, 1);
    }
    return box;
}

void THistoryWindow::fillCombo(QComboBox *c, const QString &sql, bool preselectFirst)
{
    // Editable, so a value that is not in the list can still be typed.
    c->setEditable(true);
    try {
        Dataset q(m_dm.db());
        q.setSql(sql);
        q.open();
        for (int i = 0; i < q.recordCount(); ++i) {
            // Values are trimmed before the duplicate check, so "ABC " and "ABC" give a single
            // entry; empty values are skipped.
            const QString v = q.value(i, 0).toString().trimmed();
            if (!v.isEmpty() && c->findText(v) < 0)
                c->addItem(v);
        }
    } catch (const Error &) {
        // the lists only offer values; typing works without them
    }
    if (preselectFirst && c->count() > 0)
        c->setCurrentIndex(0);
}

void THistoryWindow::buildGrid(QVBoxLayout *lay)
{
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new tz::gui::DatasetModel(this);
    m_model->setDataset(m_ds);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumHeight(m_partner ? 120 : 140);
    lay->addWidget(m_grid);
    // Choosing another grid row goes to rowChosen, which stores a pending row before moving.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { rowChosen(cur.row()); });
}

void THistoryWindow::buildButtons(QVBoxLayout *lay)
{
    auto *buttons = new QHBoxLayout;
    auto *nova = namedButton(QStringLiteral("Nová revize"), QStringLiteral("NovaRevize"));
    auto *odstr = namedButton(QStringLiteral("Odstranit záznam o revizi"), QStringLiteral("OdstranitRevizi"));
    buttons->addWidget(nova);
    buttons->addWidget(odstr);
    connect(nova, &QPushButton::clicked, this, &THistoryWindow::NovaRevizeClick);
    connect(odstr, &QPushButton::clicked, this, &THistoryWindow::OdstranitClick);
    if (m_partner) {
        auto *calc = namedButton(QStringLiteral("Dopočítat proud a tloušťku"), QStringLiteral("Dopocitat"));
        buttons->addWidget(calc);
        connect(calc, &QPushButton::clicked, this, &THistoryWindow::DopocitatClick);
    }
    // tag 10 previews, tag 20 prints
    for (auto [name, tip, icon, tag] :
         {std::tuple{"TiskProtokoluNahled", "Náhled revizního protokolu", QStyle::SP_FileDialogContentsView, 10},
          std::tuple{"TiskProtokolu", "Vytiskne revizní protokol", QStyle::SP_DialogSaveButton, 20}}) {
        auto *b = namedButton(QStringLiteral("Tisk revizního protokolu"), QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setIcon(style()->standardIcon(icon));
        b->setProperty("tag", tag);
        buttons->addWidget(b);
        // A protocol is printed only after the pending row is stored. Without a printProtocol
        // callback the user is told the report is missing.
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (!postPending())
                return;
            if (printProtocol)
                printProtocol(b->property("tag").toInt());
            else
                inform(this, QStringLiteral("Sestava revizního protokolu není k dispozici."));
        });
    }
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("OKBtn"));
    auto *cancel = namedButton(QStringLiteral("Zrušit"), QStringLiteral("ZrusitBtn"));
    // The stretch pushes OK and Zrušit to the right end of the row.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &THistoryWindow::OkClick);
    connect(cancel, &QPushButton::clicked, this, &THistoryWindow::ZrusitClick);
}

void THistoryWindow::buildStandard()
{
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(buildHeader());

    buildGrid(lay);

    auto *edits = new QGroupBox(QStringLiteral("Revize"));
    auto *f = new QGridLayout(edits);
    f->setColumnStretch(1, 1);
    auto *datum = new QLineEdit;
    datum->setObjectName(QStringLiteral("DATUM"));
    datum->setMaximumWidth(110);
    m_binder.bind(datum, QStringLiteral("DATUM"));
    f->addWidget(new QLabel(QStringLiteral("Datum")), 0, 0);
    f->addWidget(datum, 0, 1, Qt::AlignLeft);

    auto *typBox = new QGroupBox(QStringLiteral("Typ revize"));
    auto *tl = new QHBoxLayout(typBox);
    m_typ = new QButtonGroup(this);
    // The values "1" and "3" are what TYPREVIZE holds. These buttons are not bound to the binder;
    // commitEdits writes them.
    for (auto [caption, value] : {std::pair{"Jednoletá", "1"}, std::pair{"Tříletá", "3"}}) {
        auto *r = new QRadioButton(QString::fromUtf8(caption));
        r->setProperty("value", QString::fromLatin1(value));
        m_typ->addButton(r);
        tl->addWidget(r);
    }
    f->addWidget(typBox, 0, 2, 2, 1);

    auto *firma = new QComboBox;
    firma->setObjectName(QStringLiteral("Firma"));
    fillCombo(firma, QStringLiteral("Select distinct firma from revize"), false);
    m_binder.bind(firma, QStringLiteral("Firma"));
    auto *provedl = new QComboBox;
    provedl->setObjectName(QStringLiteral("PROVEDL"));
    fillCombo(provedl, QStringLiteral("Select distinct provedl from revize"), false);
    m_binder.bind(provedl, QStringLiteral("PROVEDL"));
    f->addWidget(new QLabel(QStringLiteral("Provedl - firma")), 1, 0);
    f->addWidget(firma, 1, 1);
    f->addWidget(new QLabel(QStringLiteral("Provedl - osoba")), 2, 0);
    f->addWidget(provedl, 2, 1);

    auto *vysBox = new QGroupBox(QStringLiteral("Výsledek"));
    auto *vl = new QHBoxLayout(vysBox);
    m_vysledek = new QButtonGroup(this);
    // There is one button per result word, and its "value" property is what commitEdits stores in
    // VYSLEDEK.
    for (const QString &v : tz::inspectionResultWords()) {
        auto *r = new QRadioButton(v);
        r->setObjectName(QStringLiteral("Vysledek_") + v);
        r->setProperty("value", v);
        m_vysledek->addButton(r);
        vl->addWidget(r);
    }
    // a stored word the buttons do not name (the mass entry's "Vyhověl", an
    // empty result) is shown here as it is stored
    m_storedResult = new QLabel;
    m_storedResult->setObjectName(QStringLiteral("UlozenyVysledek"));
    vl->addWidget(m_storedResult);
    f->addWidget(vysBox, 2, 2);

    f->addWidget(new QLabel(QStringLiteral("Poznámka / zjištěné závady")), 3, 0, 1, 3);
    auto *pozn = new QPlainTextEdit;
    pozn->setObjectName(QStringLiteral("poznamka1"));
    pozn->setFixedHeight(70);
    m_binder.bind(pozn, QStringLiteral("poznamka1"));
    f->addWidget(pozn, 4, 0, 1, 3);
    lay->addWidget(edits);

    buildButtons(lay);
    tz::gui::fitWindow(this, QSize(760, 560));
}

void THistoryWindow::buildPartner()
{
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(buildHeader());

    buildGrid(lay);

    auto *edits = new QGroupBox(QStringLiteral("Revize"));
    auto *g = new QGridLayout(edits);
    int row = 0, col = 0;
    auto add = [&](const QString &label, QWidget *w, const QString &field) {
        w->setObjectName(field);
        // Benzin and Voda are check boxes outside the binder; commitEdits stores them as "A" or
        // "N".
        if (!field.isEmpty() && field != QLatin1String("Benzin") && field != QLatin1String("Voda"))
            m_binder.bind(w, field);
        g->addWidget(new QLabel(label), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        // Four label/field pairs per row make eight grid columns, which is why the remarks below
        // span eight.
        if (++col == 4) {
            col = 0;
            ++row;
        }
    };
    auto small = [] {
        auto *e = new QLineEdit;
        e->setFixedWidth(80);
        return e;
    };
    add(QStringLiteral("Datum"), small(), QStringLiteral("DATUM"));
    add(QStringLiteral("Č.prot.NDT"), small(), QStringLiteral("CProtNDT"));
    add(QStringLiteral("Č. rev. zpr."), small(), QStringLiteral("CRevZpr"));
    add(QStringLiteral("S.pr.sk.zař"), small(), QStringLiteral("CProtKon"));
    auto *typ = new QComboBox;
    // Unlike the standard window's radio buttons, this combo is bound to TYPREVIZE by the binder.
    typ->addItems({QStringLiteral("1"), QStringLiteral("3")});
    add(QStringLiteral("Typ revize"), typ, QStringLiteral("TYPREVIZE"));
    auto *vys = new QComboBox;
    vys->addItems(tz::inspectionResultWords());
    add(QStringLiteral("Výsledek"), vys, QStringLiteral("VYSLEDEK"));
    auto *firma = new QComboBox;
    fillCombo(firma, QStringLiteral("Select distinct upper(trim(firma)) from revize"), false);
    add(QStringLiteral("Provedl - firma"), firma, QStringLiteral("Firma"));
    auto *provedl = new QComboBox;
    // Only the person list is ordered, and it is the only one set to its first entry before the
    // binder loads the row.
    fillCombo(provedl, QStringLiteral("Select distinct upper(trim(provedl)) from revize order by 1"), true);
    add(QStringLiteral("Provedl - osoba"), provedl, QStringLiteral("PROVEDL"));
    add(QStringLiteral("Cena revize"), small(), QStringLiteral("CenaRev"));
    for (int i = 1; i <= 4; ++i)
        add(QStringLiteral("Tloušťka %1 [mm]").arg(i), small(), QStringLiteral("Tloustka%1").arg(i));
    for (int i = 1; i <= 5; ++i)
        add(QStringLiteral("Proud %1 [A]").arg(i), small(), QStringLiteral("Proud%1").arg(i));
    m_benzin = new QCheckBox;
    add(QStringLiteral("Benzín"), m_benzin, QStringLiteral("Benzin"));
    m_voda = new QCheckBox;
    add(QStringLiteral("Voda"), m_voda, QStringLiteral("Voda"));
    ++row;
    g->addWidget(new QLabel(QStringLiteral("Zjištěné závady:")), row++, 0, 1, 8);
    auto *pozn = new QPlainTextEdit;
    pozn->setObjectName(QStringLiteral("Poznamka1"));
    pozn->setFixedHeight(60);
    m_binder.bind(pozn, QStringLiteral("poznamka1"));
    g->addWidget(pozn, row, 0, 1, 8);
    lay->addWidget(edits);

    buildButtons(lay);
    tz::gui::fitWindow(this, QSize(900, 600));
}

void THistoryWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_grid)
        m_grid->resizeColumnsToContents();
}

namespace {

// Checks the button of the group whose value `pick` accepts, or none at all
// (an exclusive group keeps its checked button otherwise); returns it.
QAbstractButton *checkOnly(QButtonGroup *group, const std::function<bool(const QString &)> &pick)
{
    QAbstractButton *checked = nullptr;
    // An exclusive group cannot uncheck its last checked button, so exclusivity is switched off
    // while the buttons are set. At most the first button that `pick` accepts is checked.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons()) {
        const bool on = !checked && pick(b->property("value").toString());
        b->setChecked(on);
        if (on)
            checked = b;
    }
    group->setExclusive(true);
    return checked;
}

} // namespace

void THistoryWindow::showStoredResult()
{
    // the partner's list shows a stored word it does not offer as the binder
    // shows any such text; the standard window names it beside its buttons
    const QVariant stored = m_ds->value(QStringLiteral("VYSLEDEK"));
    const QString text = stored.toString();
    if (m_storedResult) {
        // The label names the stored text only when it differs from the result word it maps to. An
        // empty result shows "(nezadán)", and a matching word clears the label, because the
        // checked button already says it.
        const QString word = tz::inspectionResultConclusion(stored);
        if (text.trimmed().isEmpty())
            m_storedResult->setText(QStringLiteral("(nezadán)"));
        else if (text != word)
            m_storedResult->setText(QStringLiteral("uloženo: %1").arg(text));
        else
            m_storedResult->clear();
    }
}

void THistoryWindow::loadRow()
{
    // While loading, rowChosen ignores the grid signals raised by selectRow below.
    m_loading = true;
    showStoredResult();
    m_binder.load();
    // A row counts when there is a current record or a new one is being edited. Without one, the
    // "Revize" boxes are disabled.
    const bool row = m_ds->isOpen() && (m_ds->recNo() >= 0 || m_ds->isEditing());
    for (QGroupBox *w : findChildren<QGroupBox *>())
        if (w->title() == QLatin1String("Revize"))
            w->setEnabled(row);
    if (m_typ) {
        const QString t = m_ds->value(QStringLiteral("TYPREVIZE")).toString().trimmed();
        // Remembers the button that the row checked, or null, so commitEdits can tell a user's
        // choice from the loaded state.
        m_shownTyp = checkOnly(m_typ, [&t](const QString &v) { return v == t; });
        // both vocabularies name the same three results
        const QString word = tz::inspectionResultConclusion(m_ds->value(QStringLiteral("VYSLEDEK")));
        // An empty result word checks no button.
        m_shownVysledek = checkOnly(m_vysledek, [&word](const QString &v) { return !word.isEmpty() && v == word; });
    }
    if (m_benzin) {
        // Only "A" checks a box; any other value, null included, leaves it unchecked.
        m_benzin->setChecked(m_ds->value(QStringLiteral("Benzin")).toString() == QLatin1String("A"));
        m_voda->setChecked(m_ds->value(QStringLiteral("Voda")).toString() == QLatin1String("A"));
        m_shownBenzin = m_benzin->isChecked();
        m_shownVoda = m_voda->isChecked();
    }
    // The grid selection follows the dataset's current row.
    if (m_grid && m_ds->recNo() >= 0)
        m_grid->selectRow(m_ds->recNo());
    m_loading = false;
}

bool THistoryWindow::commitEdits()
{
    // With no row and no new row there is nothing to commit, and that counts as success.
    if (!m_ds->isOpen() || (m_ds->recNo() < 0 && !m_ds->isEditing()))
        return true;
    try {
        // When commitEach refuses, none of the radio or check values are written.
        if (!m_binder.commitEach(this))
            return false;
        // only what the user changed: a control still showing the row as
        // loaded leaves its field as stored
        QVector<std::pair<QString, QVariant>> extra;
        if (m_typ) {
            QAbstractButton *b = m_typ->checkedButton();
            // A row holding " 3" checks Tříletá after trimming. If the user leaves it, nothing is
            // written, so the row keeps " 3".
            if (b && b != m_shownTyp)
                extra.push_back({QStringLiteral("TYPREVIZE"), b->property("value")});
            b = m_vysledek->checkedButton();
            if (b && b != m_shownVysledek)
                extra.push_back({QStringLiteral("VYSLEDEK"), b->property("value")});
        }
        if (m_benzin) {
            if (m_benzin->isChecked() != m_shownBenzin)
                extra.push_back({QStringLiteral("Benzin"), m_benzin->isChecked() ? QStringLiteral("A") : QStringLiteral("N")});
            if (m_voda->isChecked() != m_shownVoda)
                extra.push_back({QStringLiteral("Voda"), m_voda->isChecked() ? QStringLiteral("A") : QStringLiteral("N")});
        }
        for (auto &[f, v] : extra) {
            const QVariant cur = m_ds->value(f);
            // An equal, non-null value is skipped, so an unchanged row never enters edit mode. A
            // null field is always written.
            if (cur.toString() == v.toString() && !cur.isNull())
                continue;
            // Edit mode starts only for a real change, so postPending has nothing to post for an
            // untouched row.
            if (!m_ds->isEditing())
                m_ds->edit();
            m_ds->setFieldValue(f, v);
        }
        // the row now holds what the controls show
        if (m_typ) {
            if (QAbstractButton *b = m_typ->checkedButton())
                m_shownTyp = b;
            if (QAbstractButton *b = m_vysledek->checkedButton())
                m_shownVysledek = b;
        }
        if (m_benzin) {
            m_shownBenzin = m_benzin->isChecked();
            m_shownVoda = m_voda->isChecked();
        }
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    return true;
}

bool THistoryWindow::postPending()
{
    if (!commitEdits())
        return false;
    // A row that is not being edited is already stored.
    if (!m_ds->isEditing())
        return true;
    // An inspection cannot be stored without its date; focus goes to the date field.
    if (m_ds->value(QStringLiteral("DATUM")).isNull()) {
        if (QWidget *w = m_binder.widgetOf(QStringLiteral("DATUM")))
            w->setFocus();
        warn(this, QStringLiteral("Zadejte datum revize."));
        return false;
    }
    try {
        m_ds->post();
    } catch (const Error &e) {
        // A key violation means the accessory already has an inspection on that date, and the
        // message says so before the database's own text.
        showError(this, e.isKeyViolation() ? QStringLiteral("Revize s tímto datem je u prostředku již zapsána.\n") + e.userText()
                                           : e.userText());
        return false;
    }
    // The first stored row can enable the print buttons.
    updatePrintButtons();
    return true;
}

void THistoryWindow::rowChosen(int row)
{
    // Skipped while loadRow selects a row, for an invalid index, or when the chosen row is already
    // current.
    if (m_loading || row < 0 || row == m_ds->recNo())
        return;
    if (!postPending()) {
        loadRow();   // back on the row being edited
        return;
    }
    // The pending row is stored before the dataset moves.
    m_ds->moveTo(row);
    loadRow();
}

void THistoryWindow::updatePrintButtons()
{
    const bool rows = m_ds->isOpen() && !m_ds->isEmpty();
    for (const char *n : {"TiskProtokoluNahled", "TiskProtokolu"})
        if (QPushButton *b = button(QString::fromLatin1(n)))
            b->setEnabled(rows);
}

void THistoryWindow::NovaRevizeClick()
{
    if (!postPending())
        return;
    try {
        if (!m_ds->isOpen())
            m_ds->open();
        // A new row is appended only after the pending one is stored. loadRow then shows it empty,
        // enables the "Revize" box and focus goes to the date.
        m_ds->append();
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    loadRow();
    if (QWidget *w = m_binder.widgetOf(QStringLiteral("DATUM")))
        w->setFocus();
}

void THistoryWindow::OdstranitClick()
{
    // A new row that was never stored is discarded with cancel, without a delete. The controls are
    // reloaded whether or not the user confirms.
    if (m_ds->isEditing() && m_ds->state() == Dataset::State::Insert) {
        if (ask(this, QStringLiteral("Opravdu zrušit?")))
            m_ds->cancel();
        loadRow();
        return;
    }
    // With no current row there is nothing to delete.
    if (m_ds->recNo() < 0)
        return;
    if (!ask(this, QStringLiteral("Opravdu zrušit?")))
        return;
    try {
        // Unstored edits are dropped first, so the stored row itself is removed.
        if (m_ds->isEditing())
            m_ds->cancel();
        m_ds->remove();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    loadRow();
    updatePrintButtons();
}

void THistoryWindow::OkClick()
{
    if (!commitEdits())
        return;
    // OK on a row being edited stores it and keeps the window open. A second OK, with nothing
    // being edited, closes the window.
    if (m_ds->isEditing()) {
        // the row is stored and the window stays open for the next one
        postPending();
        loadRow();
        return;
    }
    // Marks the window as closing, so reject and closeEvent pass straight through instead of
    // posting again.
    m_closing = true;
    done(1);
}

void THistoryWindow::ZrusitClick()
{
    // Unstored edits are discarded, and the window ends with 2.
    if (m_ds->isEditing())
        m_ds->cancel();
    m_closing = true;
    done(2);
}

void THistoryWindow::reject()
{
    // Esc and the window's close button: a pending row is stored
    if (m_closing) {
        QDialog::reject();
        return;
    }
    // If the pending row cannot be stored, the window stays open.
    if (!postPending())
        return;
    m_closing = true;
    try {
        // Errors from reloading are ignored; the window still closes with 1.
        m_ds->refresh();
    } catch (const Error &) {
    }
    done(1);
}

void THistoryWindow::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    // The close box, like Esc, stores a pending row and is refused when that fails.
    if (!postPending()) {
        e->ignore();
        return;
    }
    m_closing = true;
    e->accept();
    done(1);
}

void THistoryWindow::DopocitatClick()
{
    // Works only while a row is being edited.
    if (!m_ds->isEditing())
        return;
    // The binder is committed first, so the row's inspection type used in the price query below is
    // current.
    if (!m_binder.commit(this))
        return;
    Dataset &a = m_dm.BasicView;
    // The diameter is truncated: 12.7 becomes 12.
    const int prumer = int(a.value(QStringLiteral("PRUMER")).toDouble());
    // The hook and the eye count as present when their fields are not empty.
    const TestValues v = testValues(prumer, !a.value(QStringLiteral("VAZ_HAK")).toString().isEmpty(),
                                    !a.value(QStringLiteral("ZAVES")).toString().isEmpty(),
                                    a.value(QStringLiteral("prameny")).toInt());
    // Only values that testValues produced are written; the other fields keep theirs.
    auto set = [this](const char *f, const std::optional<double> &x) {
        if (x)
            m_ds->setFieldValue(QString::fromLatin1(f), *x);
    };
    set("Proud5", v.proud5);
    set("Tloustka4", v.tloustka4);
    set("Proud4", v.proud4);
    set("Tloustka1", v.tloustka1);
    set("Proud1", v.proud1);
    try {
        Dataset q(m_dm.db());
        // The price row is chosen by the accessory's diameter, the row's inspection type and the
        // number of legs.
        q.setSql(QStringList{"select * from Ceny", "Where prumer=:prumer", "and jaka=:jaka", "and Prameny=:prameny"});
        q.setParam(QStringLiteral("prumer"), a.value(QStringLiteral("PRUMER")));
        q.setParam(QStringLiteral("jaka"), m_ds->value(QStringLiteral("TypRevize")));
        q.setParam(QStringLiteral("prameny"), a.value(QStringLiteral("prameny")));
        q.open();
        // Without a matching price the user is told, and CenaRev is set to 0.
        if (q.isEmpty()) {
            inform(this, QStringLiteral("Nenalezena cena v ceníku"));
            m_ds->setFieldValue(QStringLiteral("CenaRev"), 0);
        } else {
            // The price comes from the price list's Do2 and dalsi columns together with the
            // accessory's length DELKA.
            m_ds->setFieldValue(QStringLiteral("CenaRev"),
                                partnerPrice(q.field(QStringLiteral("Do2"))->asFloat(), q.field(QStringLiteral("dalsi"))->asFloat(),
                                             a.value(QStringLiteral("DELKA")).toDouble()));
        }
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // Reloads the controls so they show the computed values.
    loadRow();
}

} // namespace tz::acc
