/*
 * Builds the person dialog TfLide and the certificate dialog TFPrukaz. TfLide binds the person's
 * fields to the current row of dm.LBasicView through m_binder. It also builds one row of edits for
 * each function that shownFunctions returns, and fills those rows from readFunctionRows in
 * ZobrazFunkce. On "OK" it checks the dates of the checked rows, posts the person and passes the
 * rows to saveFunctionRows. Focus changes, double clicks and Ctrl+Delete on the edits reach their
 * handlers through eventFilter. registerPersonForms makes the class name "TfLide" open this
 * dialog.
 */
#include "personform.h"
#include "windowsize.h"
#include "dates.h"
#include "prompts.h"
#include "formwidgets.h"
#include "recordforms.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tz::per {

using tz::db::Dataset;
using tz::db::Error;
using tz::gui::showError;

namespace {

// The headings and the row sub-panels use the same widths, so each column lines up under its
// heading.
constexpr int kFunctionWidth = 190;
constexpr int kCertWidth = 160;
constexpr int kDateWidth = 88;
constexpr int kIntervalWidth = 56;

// One message for a date that does not parse, used by both dialogs; the caption tells which edit
// is wrong.
QString badDateText(const QString &text, const QString &caption)
{
    return QStringLiteral("\"%1\" není platné datum (pole %2). Zadejte datum ve tvaru den.měsíc.rok.").arg(text, caption);
}

// A null or invalid date gives an empty edit, so a missing date shows as blank rather than as
// text.
QString dateText(const QDate &d)
{
    return d.isValid() ? tz::formatDate(d) : QString();
}

// Ten characters fit a two-digit day and month with a four-digit year and their two dots. The
// Ctrl+Delete in the tooltip works only where TfLide installs its event filter on the edit.
QLineEdit *dateEdit(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setFixedWidth(kDateWidth);
    e->setMaxLength(10);
    e->setToolTip(QStringLiteral("den.měsíc.rok; Ctrl+Delete smaže datum"));
    return e;
}

QSpinBox *intervalBox(const QString &name)
{
    auto *s = new QSpinBox;
    s->setObjectName(name);
    // 0 shows as the blank special text, so 0 reads as "no interval"; it is still the value passed
    // to nextByMonths.
    s->setRange(0, 120);
    s->setSpecialValueText(QStringLiteral(" ")); // 0: no interval
    s->setFixedWidth(kIntervalWidth);
    s->setToolTip(QStringLiteral("Interval v měsících"));
    return s;
}

// A sub-panel of a function row: a fixed-width box of edits in one line.
QWidget *subPanel(const QString &name, int width, std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    w->setFixedWidth(width);
    // a part the function does not have keeps its room: the parts after it
    // stay under their own headings
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // Each widget is reparented to w by the layout, so the panel owns the edits it groups.
    for (QWidget *c : widgets)
        h->addWidget(c);
    h->addStretch();
    return w;
}

QLabel *header(const QString &text, int width)
{
    // A fixed width with word wrap keeps a long heading over its column instead of widening the
    // row of headings.
    auto *l = new QLabel(text);
    l->setFixedWidth(width);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---------------------------------------------------------------- TFPrukaz

TFPrukaz::TFPrukaz(const Certificate &c, QWidget *parent) : QDialog(parent), m_cert(c)
{
    // m_cert keeps the certificate it was given until ZavritClick accepts, so certificate() of a
    // rejected dialog returns the original.
    setWindowTitle(QStringLiteral("PRŮKAZ"));
    setObjectName(QStringLiteral("TFPrukaz"));
    auto *lay = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_cislo = new QLineEdit(c.prukaz);
    m_cislo->setObjectName(QStringLiteral("prukaz"));
    m_cislo->setMaxLength(20);
    m_datum = new QLineEdit(dateText(c.datum));
    m_datum->setObjectName(QStringLiteral("prukaz_datum"));
    m_rozsah = new QLineEdit(c.rozsah);
    m_rozsah->setObjectName(QStringLiteral("prukaz_rozsah"));
    m_rozsah->setMaxLength(20);
    m_platnost = new QLineEdit(dateText(c.platnost));
    m_platnost->setObjectName(QStringLiteral("prukaz_platnost"));
    grid->addWidget(new QLabel(QStringLiteral("Číslo průkazu")), 0, 0);
    grid->addWidget(m_cislo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Datum vystavení")), 1, 0);
    grid->addWidget(m_datum, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rozsah")), 2, 0);
    grid->addWidget(m_rozsah, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Platnost do")), 3, 0);
    grid->addWidget(m_platnost, 3, 1);
    lay->addLayout(grid);
    // "Zavřít" is the only button and it takes the edits; Esc rejects the dialog and the edits are
    // lost.
    auto *close = new QPushButton(QStringLiteral("Zavřít"));
    close->setObjectName(QStringLiteral("Zavrit"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &TFPrukaz::ZavritClick);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(close);
    lay->addLayout(h);
    setMinimumWidth(340);
}

void TFPrukaz::ZavritClick()
{
    Certificate c;
    c.prukaz = m_cislo->text().trimmed();
    c.rozsah = m_rozsah->text().trimmed();
    // Each date edit is paired with the field it fills, and its caption sits at the same index in
    // captions. An empty edit leaves that field an invalid QDate, meaning no date. The first bad
    // date focuses its edit and returns before m_cert is touched.
    const std::pair<QLineEdit *, QDate *> dates[] = {{m_datum, &c.datum}, {m_platnost, &c.platnost}};
    const QString captions[] = {QStringLiteral("Datum vystavení"), QStringLiteral("Platnost do")};
    for (int i = 0; i < 2; ++i) {
        const QString t = dates[i].first->text().trimmed();
        if (t.isEmpty())
            continue;
        *dates[i].second = tz::parseDate(t);
        if (!dates[i].second->isValid()) {
            showError(this, badDateText(t, captions[i]));
            dates[i].first->setFocus();
            return;
        }
    }
    m_cert = c;
    accept();
}

// ---------------------------------------------------------------- TfLide

TfLide::TfLide(tz::db::TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm), m_ds(&dm.LBasicView), m_binder(m_ds)
{
    setWindowTitle(QStringLiteral("Lidé"));
    tz::gui::guardRecordForm(this);
    setObjectName(QStringLiteral("TfLide"));
    auto *lay = new QVBoxLayout(this);

    // the person
    auto *person = new QGroupBox(m_ds->state() == Dataset::State::Insert ? QStringLiteral("Nová osoba")
                                                                         : QStringLiteral("Osoba"));
    auto *pg = new QGridLayout(person);
    // The edit's object name equals the field name, and the binder registers it, so
    // fieldWidget(field) finds it later. A maxLen or width of 0 leaves that limit unset.
    auto edit = [this](const QString &field, const QString &caption, int maxLen, int width = 0) {
        auto *e = new QLineEdit;
        e->setObjectName(field);
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        if (width > 0)
            e->setFixedWidth(width);
        m_binder.bind(e, field, caption);
        return e;
    };
    auto label = [](const QString &t) { return new QLabel(t); };
    pg->addWidget(label(QStringLiteral("Osobní č.")), 0, 0);
    pg->addWidget(edit(QStringLiteral("Os_cislo"), QStringLiteral("Osobní č."), 10, 110), 0, 1, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Evidován od:")), 0, 2);
    pg->addWidget(edit(QStringLiteral("Evidovan_od"), QStringLiteral("Evidován od:"), 10, 110), 0, 3, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Příjmení")), 1, 0);
    pg->addWidget(edit(QStringLiteral("Prijmeni"), QStringLiteral("Příjmení"), 20), 1, 1);
    pg->addWidget(label(QStringLiteral("Jméno")), 1, 2);
    pg->addWidget(edit(QStringLiteral("Jmeno"), QStringLiteral("Jméno"), 20), 1, 3);
    pg->addWidget(label(QStringLiteral("Rodné č.")), 2, 0);
    QLineEdit *rc = edit(QStringLiteral("RC"), QStringLiteral("Rodné č."), 11, 110);
    // Leaving the birth-number edit runs DBEdit5Exit through eventFilter.
    rc->installEventFilter(this);
    pg->addWidget(rc, 2, 1, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Datum narození")), 2, 2);
    pg->addWidget(edit(QStringLiteral("datnar"), QStringLiteral("Datum narození"), 10, 110), 2, 3, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Adresa:")), 3, 0);
    auto *addr = new QHBoxLayout;
    QLineEdit *ulice = edit(QStringLiteral("Ulice"), QStringLiteral("Ulice"), 30);
    ulice->setPlaceholderText(QStringLiteral("ulice"));
    QLineEdit *mesto = edit(QStringLiteral("Mesto"), QStringLiteral("Město"), 30);
    mesto->setPlaceholderText(QStringLiteral("město"));
    QLineEdit *psc = edit(QStringLiteral("Psc"), QStringLiteral("PSČ"), 6, 70);
    psc->setPlaceholderText(QStringLiteral("PSČ"));
    // Street and town share the spare width equally; the postcode keeps its fixed 70 pixels.
    addr->addWidget(ulice, 3);
    addr->addWidget(mesto, 3);
    addr->addWidget(psc);
    pg->addLayout(addr, 3, 1, 1, 3);
    pg->setColumnStretch(1, 1);
    pg->setColumnStretch(3, 1);
    lay->addWidget(person);

    // the functions
    auto *funcs = new QGroupBox(QStringLiteral("Funkce"));
    auto *fv = new QVBoxLayout(funcs);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(header(QStringLiteral("Funkce"), kFunctionWidth));
    QLabel *certHead = header(QStringLiteral("Číslo průkazu"), kCertWidth);
    certHead->setObjectName(QStringLiteral("HeadPrukaz"));
    head->addWidget(certHead);
    // Two date edits, one interval box and two 4-pixel gaps: 2 * 88 + 56 + 8 = 240. The heading
    // widgets hs and hp and the sub-panels p2 and p3 all use this width.
    const int partWidth = 2 * kDateWidth + kIntervalWidth + 8;
    auto *hs = new QWidget;
    hs->setObjectName(QStringLiteral("HeadSkoleni"));
    hs->setFixedWidth(partWidth);
    auto *hsl = new QGridLayout(hs);
    hsl->setContentsMargins(0, 0, 0, 0);
    hsl->setHorizontalSpacing(4);
    hsl->addWidget(new QLabel(QStringLiteral("<b>Školení</b>")), 0, 0, 1, 3);
    hsl->addWidget(header(QStringLiteral("poslední"), kDateWidth), 1, 0);
    hsl->addWidget(header(QStringLiteral("příští"), kDateWidth), 1, 1);
    hsl->addWidget(header(QStringLiteral("měsíců"), kIntervalWidth), 1, 2);
    auto *hp = new QWidget;
    hp->setObjectName(QStringLiteral("HeadProhlidka"));
    hp->setFixedWidth(partWidth);
    auto *hpl = new QGridLayout(hp);
    hpl->setContentsMargins(0, 0, 0, 0);
    hpl->setHorizontalSpacing(4);
    hpl->addWidget(new QLabel(QStringLiteral("<b>Lékařská prohlídka</b>")), 0, 0, 1, 3);
    hpl->addWidget(header(QStringLiteral("poslední"), kDateWidth), 1, 0);
    hpl->addWidget(header(QStringLiteral("příští"), kDateWidth), 1, 1);
    hpl->addWidget(header(QStringLiteral("měsíců"), kIntervalWidth), 1, 2);
    head->addWidget(hs);
    head->addWidget(hp);
    head->addStretch();
    fv->addLayout(head);

    auto *rowsHost = new QWidget;
    auto *rv = new QVBoxLayout(rowsHost);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(2);
    QVector<FunctionDef> defs;
    try {
        // When the catalogue cannot be read, the error is shown and the form opens with no
        // function rows.
        defs = shownFunctions(*m_dm.db());
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    for (int i = 0; i < defs.size(); ++i) {
        // Names are 1-based: the row with i = 0 gets "ChB1", "MEPrukaz1", "MEPSkol1", and
        // sub-panels "p11", "p12", "p13".
        const QString n = QString::number(i + 1);
        Row r;
        r.def = defs[i];
        r.chb = new QCheckBox(defs[i].nazev);
        r.chb->setObjectName(QStringLiteral("ChB") + n);
        r.chb->setFixedWidth(kFunctionWidth);
        r.prukaz = new QLineEdit;
        r.prukaz->setObjectName(QStringLiteral("MEPrukaz") + n);
        r.prukaz->setMaxLength(20);
        r.prukaz->setToolTip(QStringLiteral("Dvojklik: údaje průkazu"));
        r.prukaz->installEventFilter(this);
        auto *more = new QToolButton;
        more->setObjectName(QStringLiteral("Prukaz") + n);
        more->setText(QStringLiteral("…"));
        more->setToolTip(QStringLiteral("Průkaz"));
        // The lambda captures the 0-based index i, which is the same index m_rows uses.
        connect(more, &QToolButton::clicked, this, [this, i] { PrukazDetail(i); });
        r.pSkol = dateEdit(QStringLiteral("MEPSkol") + n);
        r.dSkol = dateEdit(QStringLiteral("MEDSkol") + n);
        r.iSkol = intervalBox(QStringLiteral("MEISkol") + n);
        r.pProh = dateEdit(QStringLiteral("MEPProh") + n);
        r.dProh = dateEdit(QStringLiteral("MEDProh") + n);
        r.iProh = intervalBox(QStringLiteral("MEIProh") + n);
        // The four date edits are filtered for Ctrl+Delete. The focus handlers act only on the
        // last-date edits pSkol and pProh.
        for (QLineEdit *e : {r.pSkol, r.dSkol, r.pProh, r.dProh})
            e->installEventFilter(this);
        r.p1 = subPanel(QStringLiteral("p") + n + QStringLiteral("1"), kCertWidth, {r.prukaz, more});
        r.p2 = subPanel(QStringLiteral("p") + n + QStringLiteral("2"), partWidth, {r.pSkol, r.dSkol, r.iSkol});
        r.p3 = subPanel(QStringLiteral("p") + n + QStringLiteral("3"), partWidth, {r.pProh, r.dProh, r.iProh});
        r.panel = new QWidget;
        r.panel->setObjectName(QStringLiteral("P") + n);
        auto *ph = new QHBoxLayout(r.panel);
        ph->setContentsMargins(0, 0, 0, 0);
        ph->setSpacing(6);
        ph->addWidget(r.p1);
        ph->addWidget(r.p2);
        ph->addWidget(r.p3);
        ph->addStretch();
        auto *line = new QWidget;
        auto *lh = new QHBoxLayout(line);
        lh->setContentsMargins(0, 0, 0, 0);
        lh->setSpacing(6);
        lh->addWidget(r.chb);
        lh->addWidget(r.panel);
        lh->addStretch();
        // The line keeps the height of a date edit while its panel is hidden, so checked and
        // unchecked rows stay the same height.
        line->setMinimumHeight(r.pSkol->sizeHint().height());
        rv->addWidget(line);
        connect(r.chb, &QCheckBox::clicked, this, [this, i] { ChB1Click(i); });
        m_rows << r;
    }
    rv->addStretch();
    // The rows scroll, so a long catalogue does not push the OK and Cancel buttons off a small
    // screen.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rowsHost);
    fv->addWidget(scroll);
    lay->addWidget(funcs, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("SpeedButton1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Zrušit"));
    cancel->setObjectName(QStringLiteral("SpeedButton2"));
    // A lambda is used because SpeedButton1Click returns bool, which the clicked signal has no use
    // for.
    connect(ok, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(cancel, &QPushButton::clicked, this, &TfLide::SpeedButton2Click);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);

    // The person's fields are loaded first; ZobrazFunkce then reads Os_id straight from the
    // dataset's current row.
    m_binder.load();
    ZobrazFunkce();
    // Example: 5 rows with a 24-pixel edit give 5 * 26 = 130, so the height is 260 + 130 + 60 =
    // 450. The width is at least 190 + 160 + 2 * 240 + 80 = 910. fitWindow may replace this with a
    // kept size and keeps it within the screen.
    const int rowsHeight = int(m_rows.size()) * (m_rows.isEmpty() ? 0 : m_rows[0].pSkol->sizeHint().height() + 2);
    tz::gui::fitWindow(this, QSize(qMax(sizeHint().width(), kFunctionWidth + kCertWidth + 2 * partWidth + 80), 260 + rowsHeight + 60));
}

int TfLide::rowOf(const QString &druh) const
{
    // The druh comparison ignores case and the first match wins; -1 when no row has that druh.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].def.druh.compare(druh, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfLide::ZobrazFunkce()
{
    QVector<FunctionRow> held;
    // Only a stored person has function rows to read; for a new person every row stays unchecked
    // with the catalogue's intervals.
    const bool stored = m_ds->isOpen() && m_ds->state() != Dataset::State::Insert && m_ds->recNo() >= 0;
    if (stored) {
        try {
            held = readFunctionRows(*m_dm.db(), m_ds->field(QStringLiteral("Os_id"))->asInteger());
        } catch (const Error &e) {
            // On a read error the rows stay in the reset state below.
            showError(this, e.userText());
        }
    }
    for (Row &r : m_rows) {
        r.chb->setChecked(false);
        // Parts the function does not have are hidden but keep their room, so the other parts stay
        // under their headings.
        r.p1->setVisible(r.def.prukaz);
        r.p2->setVisible(r.def.skoleni);
        r.p3->setVisible(r.def.prohlidka);
        r.panel->setVisible(false);
        for (QLineEdit *e : {r.prukaz, r.pSkol, r.dSkol, r.pProh, r.dProh})
            e->clear();
        r.iSkol->setValue(r.def.intervalSkol);
        r.iProh->setValue(r.def.intervalProhl);
        r.cert = Certificate();
        // The remembered last dates follow what is loaded, so leaving an edit unchanged does not
        // recompute the next date.
        r.rememberedSkol = r.rememberedProh = QDate();
        // The first stored row with the same druh, compared without case, fills this row.
        for (const FunctionRow &f : held) {
            if (f.druh.compare(r.def.druh, Qt::CaseInsensitive) != 0)
                continue;
            r.panel->setVisible(true);
            r.chb->setChecked(true);
            r.cert = f.cert;
            r.prukaz->setText(f.cert.prukaz);
            r.pSkol->setText(dateText(f.skoleni));
            r.dSkol->setText(dateText(f.skoleniPlan));
            r.pProh->setText(dateText(f.prohlidka));
            r.dProh->setText(dateText(f.prohlidkaPlan));
            r.iSkol->setValue(f.skoleniInterval);
            r.iProh->setValue(f.prohlidkaInterval);
            r.rememberedSkol = f.skoleni;
            r.rememberedProh = f.prohlidka;
            break;
        }
    }
}

void TfLide::ChB1Click(int n)
{
    Row &r = m_rows[n];
    // Only visibility changes and the entered values stay. collectRows skips unchecked rows, so an
    // unchecked row's edits are not passed on "OK".
    r.panel->setVisible(r.chb->isChecked());
}

void TfLide::MEPSkolEnter(int n)
{
    // an empty edit is remembered as empty: any date typed into it is new
    m_rows[n].rememberedSkol = tz::parseDate(m_rows[n].pSkol->text().trimmed());
}

void TfLide::MEPProhEnter(int n)
{
    m_rows[n].rememberedProh = tz::parseDate(m_rows[n].pProh->text().trimmed());
}

void TfLide::MEPSkolExit(int n)
{
    // When lastDateChanged reports a change, the new date is remembered and the next date is
    // recomputed from it and the row's interval. When nextByMonths gives no valid date, the
    // next-date edit keeps its text.
    Row &r = m_rows[n];
    const QDate d = tz::parseDate(r.pSkol->text().trimmed());
    if (!lastDateChanged(r.rememberedSkol, d))
        return;
    r.rememberedSkol = d;
    const QDate next = nextByMonths(d, r.iSkol->value());
    if (next.isValid())
        r.dSkol->setText(dateText(next));
}

void TfLide::MEPProhExit(int n)
{
    Row &r = m_rows[n];
    const QDate d = tz::parseDate(r.pProh->text().trimmed());
    if (!lastDateChanged(r.rememberedProh, d))
        return;
    r.rememberedProh = d;
    const QDate next = nextByMonths(d, r.iProh->value());
    if (next.isValid())
        r.dProh->setText(dateText(next));
}

void TfLide::DBEdit5Exit()
{
    auto *rc = qobject_cast<QLineEdit *>(fieldWidget(QStringLiteral("RC")));
    auto *nar = qobject_cast<QLineEdit *>(fieldWidget(QStringLiteral("datnar")));
    // Acts only when a birth number is given and the birth date is empty, so a typed birth date is
    // never overwritten.
    if (!rc || !nar || rc->text().trimmed().isEmpty() || !nar->text().trimmed().isEmpty())
        return;
    const QDate d = birthDateFromRc(rc->text().trimmed());
    if (d.isValid())
        nar->setText(tz::formatDate(d));
}

void TfLide::PrukazDetail(int n)
{
    Row &r = m_rows[n];
    Certificate c = r.cert;
    // The number typed in the row overrides the one kept in r.cert, so the dialog opens with what
    // the user sees.
    c.prukaz = r.prukaz->text().trimmed();
    TFPrukaz dlg(c, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    r.cert = dlg.certificate();
    r.prukaz->setText(r.cert.prukaz);
    // a function row already stored takes the certificate at once; a new one
    // takes it with "OK"
    if (m_ds->state() == Dataset::State::Insert || m_ds->recNo() < 0)
        return;
    try {
        writeCertificate(*m_dm.db(), m_ds->field(QStringLiteral("Os_id"))->asInteger(), r.def.druh, r.cert);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

bool TfLide::readDate(QLineEdit *e, const QString &caption, QDate *out)
{
    const QString t = e->text().trimmed();
    *out = QDate();
    if (t.isEmpty())
        return true;
    *out = tz::parseDate(t);
    if (out->isValid())
        return true;
    showError(this, badDateText(t, caption));
    e->setFocus();
    return false;
}

bool TfLide::collectRows(QVector<FunctionRow> *held)
{
    for (Row &r : m_rows) {
        if (!r.chb->isChecked())
            continue;
        FunctionRow f;
        f.druh = r.def.druh;
        f.cert = r.cert;
        f.cert.prukaz = r.prukaz->text().trimmed();
        const QString name = r.def.nazev;
        // The first bad date stops the collection and returns false; the caller then discards
        // whatever was already added to held.
        if (!readDate(r.pSkol, QStringLiteral("Poslední školení – ") + name, &f.skoleni)
            || !readDate(r.dSkol, QStringLiteral("Příští školení – ") + name, &f.skoleniPlan)
            || !readDate(r.pProh, QStringLiteral("Poslední lékařská prohlídka – ") + name, &f.prohlidka)
            || !readDate(r.dProh, QStringLiteral("Příští lékařská prohlídka – ") + name, &f.prohlidkaPlan))
            return false;
        f.skoleniInterval = r.iSkol->value();
        f.prohlidkaInterval = r.iProh->value();
        *held << f;
    }
    return true;
}

bool TfLide::SpeedButton1Click()
{
    QVector<FunctionRow> held;
    // The dates are checked before the dataset is touched, so a bad date leaves the dataset as it
    // was and the dialog open.
    if (!collectRows(&held))
        return false;
    // Every druh the form shows goes to saveFunctionRows, checked or not, alongside the checked
    // rows in held.
    QStringList offered;
    for (const Row &r : m_rows)
        offered << r.def.druh;
    try {
        if (!m_ds->isEditing())
            m_ds->edit();
        // When the binder refuses a value, the dialog stays open with the dataset still in edit.
        if (!m_binder.commit(this))
            return false;
        m_ds->post();
        // Os_id is read only after post().
        saveFunctionRows(*m_dm.db(), m_ds->field(QStringLiteral("Os_id"))->asInteger(), held, offered);
        // An open LZarazeniView is refreshed so it shows the rows just saved.
        if (m_dm.LZarazeniView.isOpen())
            m_dm.LZarazeniView.refresh();
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    // m_closing marks a deliberate close, so reject() below does not run the cancel path again.
    m_closing = true;
    accept();
    return true;
}

void TfLide::SpeedButton2Click()
{
    // Pending changes to the person are cancelled; nothing is stored.
    if (m_ds->isEditing())
        m_ds->cancel();
    m_closing = true;
    // Result 2 differs from both Accepted (1) and Rejected (0).
    done(2);
}

void TfLide::reject()
{
    // Esc and the window's close button go through SpeedButton2Click, so the dataset's pending
    // edit is cancelled first.
    if (!m_closing)
        SpeedButton2Click();
    else
        QDialog::reject();
}

bool TfLide::eventFilter(QObject *o, QEvent *e)
{
    const QEvent::Type t = e->type();
    // Focus events are never consumed (false or the base filter), so the edits still get and lose
    // focus normally.
    if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
        if (o == fieldWidget(QStringLiteral("RC"))) {
            if (t == QEvent::FocusOut)
                DBEdit5Exit();
            return false;
        }
        for (int i = 0; i < m_rows.size(); ++i) {
            if (o == m_rows[i].pSkol)
                t == QEvent::FocusIn ? MEPSkolEnter(i) : MEPSkolExit(i);
            else if (o == m_rows[i].pProh)
                t == QEvent::FocusIn ? MEPProhEnter(i) : MEPProhExit(i);
        }
    } else if (t == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (o == m_rows[i].prukaz) {
                PrukazDetail(i);
                return true;
            }
    } else if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Ctrl+Delete clears only the four date edits of a row; on any other widget the key passes
        // on.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            if (auto *le = qobject_cast<QLineEdit *>(o)) {
                for (const Row &r : m_rows)
                    if (le == r.pSkol || le == r.dSkol || le == r.pProh || le == r.dProh) {
                        le->clear();
                        return true;
                    }
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void registerPersonForms()
{
    // The factory ignores the target and the inserting flag: TfLide always edits the current row
    // of dm.LBasicView.
    tz::gui::registerRecordForm(QStringLiteral("TfLide"),
                                [](tz::db::TDM &dm, const tz::db::OpenTarget &, bool, QWidget *parent) {
                                    return new TfLide(dm, parent);
                                });
}

} // namespace tz::per
