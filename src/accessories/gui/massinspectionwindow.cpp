/*
 * The mass inspection window: TFHromRev shows the due list in a grid, sets a row's type and result
 * through the TZadejFrm dialog, and records every listed row through MassInspection when saved.
 * runMassInspection refuses company 999 (the message calls it the view of all companies) and an
 * empty PlanRev, then fills the window and runs it modally. fill() copies the list into the grid,
 * and rows() reads back only rows that carry a poradi. m_changed tracks unsaved edits so that
 * closing asks first, and m_closing lets reject() pass through once a close has been decided.
 */
#include "massinspectionwindow.h"
#include "windowsize.h"
#include "inspectionresult.h"
#include "formwidgets.h"
#include "massinspectionrun.h"

#include "dates.h"
#include "prompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

using tz::db::Dataset;
using tz::db::Error;
using namespace tz::gui;

namespace tz::acc {

// --- TZadejFrm ---------------------------------------------------------------

TZadejFrm::TZadejFrm(const QString &type, const QString &result, QWidget *parent)
    : QDialog(parent), m_typ(new QButtonGroup(this)), m_vysledek(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("TZadejFrm"));
    setWindowTitle(QStringLiteral("Výsledek revize"));
    auto *lay = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;
    auto *typBox = new QGroupBox(QStringLiteral("Typ revize"));
    auto *tl = new QVBoxLayout(typBox);
    // Each radio button carries its stored value in the "value" property; type() and choose()
    // compare that property, never the caption.
    for (auto [caption, value] : {std::pair{"1 letá", "1"}, std::pair{"3 letá", "3"}}) {
        auto *r = new QRadioButton(QString::fromUtf8(caption));
        r->setProperty("value", QString::fromLatin1(value));
        m_typ->addButton(r);
        tl->addWidget(r);
    }
    auto *vysBox = new QGroupBox(QStringLiteral("Výsledek"));
    auto *vl = new QVBoxLayout(vysBox);
    // The result buttons use the words of massResults() as both caption and value, so result()
    // returns such a word directly.
    for (const QString &v : massResults()) {
        auto *r = new QRadioButton(v);
        r->setProperty("value", v);
        m_vysledek->addButton(r);
        vl->addWidget(r);
    }
    boxes->addWidget(typBox);
    boxes->addWidget(vysBox);
    lay->addLayout(boxes);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    lay->addLayout(bl);
    // OK ends the dialog with 1, which StringGrid1DblClick checks for; closing it any other way
    // leaves the row unchanged.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    // choose() has to run after all buttons exist, because it checks among them.
    choose(type, result);
}

void TZadejFrm::choose(const QString &type, const QString &result)
{
    // Any type other than "3", an empty one included, falls back to "1".
    const QString t = type == QLatin1String("3") ? QStringLiteral("3") : QStringLiteral("1");
    for (QAbstractButton *b : m_typ->buttons())
        b->setChecked(b->property("value").toString() == t);
    // a result of either vocabulary picks its button
    const QString word = tz::massResultWord(tz::inspectionResult(result));
    // A result that maps to no mass word (an empty massResultWord) checks the first entry of
    // massResults().
    const QString v = word.isEmpty() ? massResults().constFirst() : word;
    for (QAbstractButton *b : m_vysledek->buttons())
        b->setChecked(b->property("value").toString() == v);
}

QString TZadejFrm::type() const
{
    QAbstractButton *b = m_typ->checkedButton();
    // With no checked button the type is "1", the same default that choose() uses.
    return b && b->property("value").toString() == QLatin1String("3") ? QStringLiteral("3") : QStringLiteral("1");
}

QString TZadejFrm::result() const
{
    QAbstractButton *b = m_vysledek->checkedButton();
    // With no checked result the first word of massResults() is returned, matching the default in
    // choose().
    return b ? b->property("value").toString() : massResults().constFirst();
}

// --- TFHromRev ---------------------------------------------------------------

TFHromRev::TFHromRev(tz::db::TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TFHromRev"));
    setWindowTitle(QStringLiteral("Zadání výsledků hromadné revize"));
    auto *lay = new QVBoxLayout(this);

    auto *head = new QGridLayout;
    // Adds one label and edit row to the header grid; a maxLength of zero or less leaves the
    // edit's default limit.
    auto edit = [&](int row, const QString &label, const QString &name, int maxLength) {
        auto *e = new QLineEdit;
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        auto *l = new QLabel(label);
        l->setBuddy(e);
        head->addWidget(l, row, 0);
        head->addWidget(e, row, 1);
        return e;
    };
    // the texts are as long as the inspection history keeps them
    auto width = [&dm](const char *column) {
        const tz::db::TableInfo *t = dm.db()->table(QStringLiteral("revize"));
        const tz::db::ColumnInfo *c = t ? t->column(QString::fromLatin1(column)) : nullptr;
        // A missing table or column, or a size of 0, gives 30 characters.
        return c && c->size > 0 ? c->size : 30;
    };
    m_date = edit(0, QStringLiteral("Datum revize"), QStringLiteral("Edit1"), 10);
    // Wide enough for the sample text "00.00.00000" plus a 16 px margin.
    m_date->setFixedWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    m_date->setPlaceholderText(QStringLiteral("d.m.rrrr"));
    m_date->setText(formatDate(dm.today()));
    m_firma = edit(1, QStringLiteral("Provedl - Firma"), QStringLiteral("Edit2"), width("Firma"));
    m_provedl = edit(2, QStringLiteral("Provedl - Jméno"), QStringLiteral("Edit3"), width("PROVEDL"));
    for (QLineEdit *e : {m_firma, m_provedl})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
    head->setColumnStretch(2, 1);
    auto *hint = new QLabel(QStringLiteral("Dvojklik nebo klávesa O na řádku: typ revize a výsledek."));
    hint->setObjectName(QStringLiteral("Napoveda"));
    head->addWidget(hint, 2, 2, Qt::AlignRight | Qt::AlignBottom);
    lay->addLayout(head);

    // 25 rows only until fill() sets the row count from the list.
    m_grid = new QTableWidget(25, ColumnCount);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("TYP"), QStringLiteral("POPIS"), QStringLiteral("OZNAČENÍ"),
                                       QStringLiteral("EVID.Č"), QStringLiteral("VYR.Č"), QStringLiteral("KONTROLA"),
                                       QStringLiteral("TERMÍN"), QStringLiteral("TYP REV"),
                                       QStringLiteral("VÝSLEDEK"), QStringLiteral("Pořadí"), QStringLiteral("Druh")});
    // Pořadí and Druh stay hidden but carry the key that rows() reads for each accessory.
    m_grid->setColumnHidden(ColPoradi, true);
    m_grid->setColumnHidden(ColDruh, true);
    // No in-place editing: type and result change only through TZadejFrm.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The filter lets eventFilter catch the O key before the grid handles it.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    lay->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *save = namedButton(QStringLiteral("Uložit výsledky"), QStringLiteral("UlozitVysledky"));
    auto *close = namedButton(QStringLiteral("Zavřít"), QStringLiteral("Zavrit"));
    auto *remove = namedButton(QStringLiteral("Smazat řádek"), QStringLiteral("SmazatRadek"));
    remove->setToolTip(QStringLiteral("Odebere prostředek ze seznamu; revize se mu nezapíše"));
    buttons->addWidget(save);
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(remove);
    lay->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFHromRev::UlozitClick);
    connect(close, &QPushButton::clicked, this, &TFHromRev::ZavritClick);
    connect(remove, &QPushButton::clicked, this, &TFHromRev::SmazatRadekClick);
    fitColumns();
}

QPushButton *TFHromRev::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void TFHromRev::setRow(int row, const QStringList &texts)
{
    for (int c = 0; c < ColumnCount; ++c) {
        // texts.value() gives an empty string past the list's end, so setRow(row, {}) blanks every
        // cell; existing items are reused and missing ones created.
        const QString t = texts.value(c);
        if (QTableWidgetItem *it = m_grid->item(row, c))
            it->setText(t);
        else
            m_grid->setItem(row, c, new QTableWidgetItem(t));
    }
}

void TFHromRev::fill(Dataset &plan)
{
    // clearContents drops the items but keeps the row count, which is set next.
    m_grid->clearContents();
    const int n = plan.isOpen() ? plan.recordCount() : 0;
    // the grid holds the whole list before the first row is written
    m_grid->setRowCount(qMax(n, 1));
    if (n > 0) {
        // col dereferences field() directly, so the due list must have every named column.
        auto col = [&plan](const char *name) { return plan.field(QString::fromLatin1(name))->column(); };
        const int typ = col("TYP"), popis = col("POPIS"), ozn = col("OZNACENI"), evid = col("EVID_C"), vyr = col("VYR_C"),
                  poradi = col("poradi"), druh = col("DRUH");
        auto text = [&plan](int row, int c) { return plan.value(row, c).toString().trimmed(); };
        // the check due and the type proposed for it, by the same rule as the command line
        const QVector<MassRow> due = rowsOfDueList(plan);
        for (int i = 0; i < n; ++i) {
            const MassRow &r = due[i];
            setRow(i, {text(i, typ), text(i, popis), text(i, ozn), text(i, evid), text(i, vyr), checkName(r.dueType),
                       r.dueDate.isValid() ? formatDate(r.dueDate) : QStringLiteral("bez termínu"), r.type, r.result,
                       text(i, poradi), text(i, druh)});
        }
    } else {
        setRow(0, {});
    }
    m_grid->setCurrentCell(0, ColTyp);
    // Filling is not a user change, so closing right after fill() asks nothing.
    m_changed = false;
    fitColumns();
}

void TFHromRev::fitColumns()
{
    m_grid->resizeColumnsToContents();
    // Columns are capped at 320 px, and one extra pixel per visible column covers the grid line.
    const int cap = 320;
    int total = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        if (m_grid->isColumnHidden(c))
            continue;
        if (m_grid->columnWidth(c) > cap)
            m_grid->setColumnWidth(c, cap);
        total += m_grid->columnWidth(c) + 1;
    }
    // the window as wide as the columns, within the screen
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const int maxWidth = screen ? screen->availableGeometry().width() - 40 : 1200;
    const int maxHeight = screen ? screen->availableGeometry().height() - 60 : 800;
    // Example: columns totalling 900 px give w = 960, bounded below by 640 and above by the screen
    // width minus 40 (1200 without a screen).
    const int w = qBound(640, total + 60, maxWidth);
    // Between 8 and 18 rows are sized for: a list of 3 rows gives 8, so h = 190 + 8 * 22 = 366
    // before the screen limit.
    const int rowsShown = qBound(8, m_grid->rowCount(), 18);
    const int h = qMin(maxHeight, 190 + rowsShown * m_grid->verticalHeader()->defaultSectionSize());
    tz::gui::fitWindow(this, QSize(w, h));
}

QVector<MassRow> TFHromRev::rows() const
{
    QVector<MassRow> out;
    auto cell = [this](int r, int c) {
        const QTableWidgetItem *it = m_grid->item(r, c);
        return it ? it->text().trimmed() : QString();
    };
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QString poradi = cell(r, ColPoradi);
        // Rows without a pořadí, such as the empty placeholder row, are skipped, so an emptied
        // grid gives an empty vector.
        if (poradi.isEmpty())
            continue;
        MassRow row;
        // toInt yields 0 for non-numeric text.
        row.poradi = poradi.toInt();
        row.druh = cell(r, ColDruh);
        row.type = cell(r, ColTypRev);
        row.result = cell(r, ColVysledek);
        row.evidC = cell(r, ColEvid);
        row.popis = cell(r, ColPopis);
        out << row;
    }
    return out;
}

void TFHromRev::StringGrid1DblClick()
{
    const int r = m_grid->currentRow();
    // Nothing happens when there is no current row or the row holds no accessory.
    const QTableWidgetItem *poradi = r >= 0 ? m_grid->item(r, ColPoradi) : nullptr;
    if (!poradi || poradi->text().trimmed().isEmpty())
        return;
    // A row with a pořadí was written by setRow, which creates an item in every column, so these
    // items exist.
    TZadejFrm d(m_grid->item(r, ColTypRev)->text(), m_grid->item(r, ColVysledek)->text(), this);
    if (d.exec() != 1)
        return;
    // m_changed is set only when the type or the result actually differs.
    if (m_grid->item(r, ColTypRev)->text() != d.type() || m_grid->item(r, ColVysledek)->text() != d.result())
        m_changed = true;
    m_grid->item(r, ColTypRev)->setText(d.type());
    m_grid->item(r, ColVysledek)->setText(d.result());
}

void TFHromRev::SmazatRadekClick()
{
    const int r = m_grid->currentRow();
    if (r < 0)
        return;
    const QTableWidgetItem *poradi = m_grid->item(r, ColPoradi);
    // Removing the empty placeholder row does not count as a change.
    if (poradi && !poradi->text().trimmed().isEmpty())
        m_changed = true;
    if (m_grid->rowCount() > 1) {
        m_grid->removeRow(r);
        // Selection moves to the row that took the removed one's place, or to the new last row.
        m_grid->setCurrentCell(qMin(r, m_grid->rowCount() - 1), ColTyp);
    } else {
        // the last row stays as an empty one
        setRow(r, {});
    }
}

// Returns true after focusing and selecting the edit and warning, so the || chain in UlozitClick
// stops at the first failing field.
bool TFHromRev::focusProblem(QLineEdit *edit, const QString &problem)
{
    if (problem.isEmpty())
        return false;
    edit->setFocus();
    edit->selectAll();
    warn(this, problem);
    return true;
}

void TFHromRev::UlozitClick()
{
    MassInspection mass(m_dm);
    const QString dateText = m_date->text().trimmed();
    const QDate date = parseDate(dateText);
    // Checks run in order: date, firm, name; an empty date text gets its own message before
    // dateProblem() is asked.
    if (focusProblem(m_date, dateText.isEmpty() ? QStringLiteral("Zadejte datum revize.") : mass.dateProblem(date))
        || focusProblem(m_firma, mass.firmaProblem(m_firma->text()))
        || focusProblem(m_provedl, mass.provedlProblem(m_provedl->text())))
        return;
    const QVector<MassRow> list = rows();
    if (list.isEmpty()) {
        inform(this, QStringLiteral("V seznamu není žádný prostředek; nic nebylo zapsáno."));
        return;
    }
    try {
        // m_outcome is assigned only when record() returns; on an Error the window stays open for
        // another attempt.
        m_outcome = mass.record(list, date, m_firma->text(), m_provedl->text());
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    // Any skipped row turns the summary into a warning instead of a plain message.
    if (m_outcome.skipped.isEmpty())
        inform(this, m_outcome.summary());
    else
        warn(this, m_outcome.summary());
    // Marks the close as decided, so a later reject() closes without asking again.
    m_closing = true;
    done(1);
}

void TFHromRev::ZavritClick()
{
    // Unsaved type or result changes, or removed rows, are confirmed first; answering no keeps the
    // window open.
    if (m_changed && !ask(this, QStringLiteral("Zadané výsledky nebyly uloženy. Opravdu zavřít?")))
        return;
    m_closing = true;
    // Result 2 is not 1, so runMassInspection reports that nothing was recorded.
    done(2);
}

void TFHromRev::reject()
{
    // Esc and the window's close button: as "Zavřít"
    if (m_closing) {
        QDialog::reject();
        return;
    }
    ZavritClick();
}

bool TFHromRev::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_grid && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Plain O or Shift+O opens the row dialog, while Ctrl and Alt combinations pass through;
        // returning true keeps the key from the grid's own handling.
        if (k->key() == Qt::Key_O && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            StringGrid1DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool runMassInspection(QWidget *parent, tz::db::TDM &dm)
{
    // The message says this selection is view-only, so nothing is opened for recording.
    if (dm.selectedCompany() == 999) {
        inform(parent, QStringLiteral("Při zobrazení všech firem lze data jen prohlížet. "
                                      "Pro zápis hromadné revize vyberte firmu."));
        return false;
    }
    Dataset &plan = dm.PlanRev;
    // The try covers the emptiness check, fill() and the modal run, so an Error from any of them
    // is shown and counted as nothing recorded.
    try {
        if (!plan.isOpen() || plan.isEmpty()) {
            inform(parent, QStringLiteral("Plánovací seznam neobsahuje žádný vázací prostředek."));
            return false;
        }
        TFHromRev w(dm, parent);
        w.fill(plan);
        // Only result 1 from UlozitClick tells the caller to read the lists again.
        return w.exec() == 1;
    } catch (const Error &e) {
        showError(parent, e.userText());
        return false;
    }
}

} // namespace tz::acc
