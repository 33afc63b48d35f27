/*
 * Due-date widgets for the planning registers. dueStateColor and dueStateOfText map due states to
 * background colours, and map the texts from dueStateText back to states. PlanDateEdit is a date
 * field with a text edit and a calendar popup, and it emits dateChanged only when the day really
 * changes. TFPrehledTerminu shows, for each plan register, how many items are overdue, due within
 * 30 days and due within 90 days, taken from dueOverview. Clicking a cell calls the Opener with
 * the register's name and the day planDayOf gives for that column. exportDueCalendar writes one
 * company's due dates for all plan registers to an iCalendar file.
 */
#include "duewindows.h"
#include "dates.h"
#include "duecalendar.h"
#include "prompts.h"
#include "savefile.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tz::gui {

using tz::db::DueState;

QColor dueStateColor(DueState s)
{
    switch (s) {
    case DueState::Overdue: return QColor(0xF4, 0xB6, 0xB6);   // light red
    case DueState::Soon: return QColor(0xFF, 0xE5, 0x99);      // light amber
    // Any other state gets an invalid QColor, which recount treats as no background.
    default: return {};
    }
}

DueState dueStateOfText(const QString &text)
{
    // Reverses dueStateText for the two coloured states. Any other text, empty included, gives
    // None.
    if (text == tz::db::dueStateText(DueState::Overdue))
        return DueState::Overdue;
    if (text == tz::db::dueStateText(DueState::Soon))
        return DueState::Soon;
    return DueState::None;
}

// ---------------------------------------------------------------- date field

PlanDateEdit::PlanDateEdit(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("DatePlanText"));
    m_edit->setToolTip(QStringLiteral("Den ve tvaru d.m.rrrr (např. 31.1.2027); Enter nebo opuštění pole jej nastaví"));
    m_edit->setMaxLength(10);
    // The width fits "00.00.00000" plus 16 pixels.
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    lay->addWidget(m_edit);
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("DatePlanCalendar"));
    pick->setText(QStringLiteral("▾"));
    pick->setToolTip(QStringLiteral("Vybrat den v kalendáři"));
    pick->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(pick);
    // The calendar sits in the button's menu through a QWidgetAction. InstantPopup opens the menu
    // on a single click.
    auto *cal = new QCalendarWidget;
    cal->setGridVisible(true);
    auto *holder = new QWidgetAction(menu);
    holder->setDefaultWidget(cal);
    menu->addAction(holder);
    connect(menu, &QMenu::aboutToShow, cal, [this, cal] {
        // Each opening shows the day currently set, not the day last clicked.
        if (m_date.isValid())
            cal->setSelectedDate(m_date);
    });
    connect(cal, &QCalendarWidget::clicked, this, [this, menu](const QDate &d) {
        menu->hide();
        setDate(d);
    });
    pick->setMenu(menu);
    lay->addWidget(pick);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // editingFinished fires on Enter and when the field loses focus.
    connect(m_edit, &QLineEdit::editingFinished, this, &PlanDateEdit::takeTyped);
    // Starts on today, so m_date is valid from construction on. The signal fires here before
    // anything can be connected.
    setDate(QDate::currentDate());
}

void PlanDateEdit::setDate(const QDate &d)
{
    // An invalid date is ignored, and the text stays as it is.
    if (!d.isValid())
        return;
    // The text is rewritten through formatDate even when the day is unchanged, so typed input is
    // shown in the standard form.
    m_edit->setText(tz::formatDate(d));
    if (d == m_date)
        return;
    m_date = d;
    Q_EMIT dateChanged(d);
}

void PlanDateEdit::takeTyped()
{
    const QString typed = m_edit->text().trimmed();
    const QDate d = tz::parseDate(typed);
    // Text that does not parse, or a year outside 1..9999, is refused.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
        // the day shown stays; the text typed is put back
        m_edit->setText(tz::formatDate(m_date));
        inform(this, QStringLiteral("„%1“ není platné datum. Zadejte den ve tvaru d.m.rrrr, například 31.1.2027.").arg(typed));
        return;
    }
    setDate(d);
}

// ---------------------------------------------------------------- overview

TFPrehledTerminu::TFPrehledTerminu(tz::db::Database &db, int company, const QString &companyText, Opener open,
                                   QWidget *parent)
    : QDialog(parent), m_db(db), m_company(company), m_open(std::move(open))
{
    setObjectName(QStringLiteral("TFPrehledTerminu"));
    setWindowTitle(QStringLiteral("Přehled termínů"));
    auto *lay = new QVBoxLayout(this);
    m_head = new QLabel;
    m_head->setWordWrap(true);
    lay->addWidget(m_head);
    // There is one row for each entry of kAllPlanRegisters, in that order. openCell relies on the
    // same order to map a row back to a register.
    m_table = new QTableWidget(int(tz::db::kAllPlanRegisters.size()), 3);
    m_table->setObjectName(QStringLiteral("PrehledTerminu"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Po termínu"), QStringLiteral("Do 30 dnů"), QStringLiteral("Do 90 dnů")});
    QStringList rows;
    for (tz::db::PlanRegister r : tz::db::kAllPlanRegisters)
        rows << tz::db::planRegisterName(r);
    m_table->setVerticalHeaderLabels(rows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The minimum width keeps the header "Po termínu" from being cut off.
    m_table->horizontalHeader()->setMinimumSectionSize(
        m_table->fontMetrics().horizontalAdvance(QStringLiteral("Po termínu")) + 24);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setToolTip(QStringLiteral("Klepnutím na počet (nebo Enter) otevřete plánovací seznam evidence"));
    // A click or activation (Enter or double-click) opens the register list.
    connect(m_table, &QTableWidget::cellClicked, this, &TFPrehledTerminu::openCell);
    connect(m_table, &QTableWidget::cellActivated, this, &TFPrehledTerminu::openCell);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lay->addWidget(m_table);
    auto *note = new QLabel(QStringLiteral("Po termínu: příští termín před dneškem. Do 30 a do 90 dnů: termín od dneška "
                                           "do 30, resp. 90 dnů (sloupec do 90 dnů zahrnuje i ty do 30 dnů). "
                                           "Položky vyřazené z provozu se nepočítají."));
    note->setWordWrap(true);
    lay->addWidget(note);
    lay->addStretch();
    auto *buttons = new QDialogButtonBox;
    QPushButton *again = buttons->addButton(QStringLiteral("Obnovit"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("Obnovit"));
    connect(again, &QPushButton::clicked, this, &TFPrehledTerminu::recount);
    QPushButton *close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Zavrit"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(buttons);
    m_head->setText(QStringLiteral("<b>%1</b>").arg(companyText.toHtmlEscaped()));
    setMinimumWidth(520);
    resize(560, sizeHint().height());
    recount();
}

void TFPrehledTerminu::recount()
{
    // Today is read again on each recount, so a dialog left open past midnight counts against the
    // new day. The days the cells open follow it.
    m_today = QDate::currentDate();
    try {
        m_counts = tz::app::dueOverview(m_db, m_company, m_today);
    } catch (const tz::db::Error &e) {
        showError(this, QStringLiteral("Přehled termínů nelze sestavit.\n\n") + e.userText());
        // On failure the counts are cleared, and every cell shows 0.
        m_counts.clear();
    }
    // Keeps the company line (the text before the first <br>) and adds the date line again, so
    // repeated recounts do not stack date lines.
    const QString head = m_head->text().section(QStringLiteral("<br>"), 0, 0);
    m_head->setText(head + QStringLiteral("<br>Stav ke dni %1").arg(tz::formatDate(m_today)));
    for (int row = 0; row < m_table->rowCount(); ++row)
        for (int col = 0; col < 3; ++col) {
            // Rows beyond the returned counts show zeros.
            const tz::app::DueCounts c = row < m_counts.size() ? m_counts[row] : tz::app::DueCounts{};
            const int n = col == 0 ? c.overdue : col == 1 ? c.soon : c.within90;
            auto *item = new QTableWidgetItem(QString::number(n));
            item->setTextAlignment(Qt::AlignCenter);
            // Zero counts and the 90-day column get no colour, so only non-zero overdue and
            // within-30-days cells are coloured.
            const QColor bg = n == 0 ? QColor() : dueStateColor(col == 0 ? DueState::Overdue : col == 1 ? DueState::Soon : DueState::None);
            if (bg.isValid()) {
                item->setBackground(bg);
                item->setForeground(Qt::black);
            }
            item->setToolTip(QStringLiteral("Otevřít plánovací seznam ke dni %1")
                                 .arg(tz::formatDate(tz::app::planDayOf(tz::app::DueColumn(col), m_today))));
            m_table->setItem(row, col, item);
        }
    // every register in sight, without scrolling
    m_table->resizeRowsToContents();
    // Header height plus both frame borders plus every row's height. With the vertical scroll bar
    // off, this fixed height shows all rows.
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    for (int row = 0; row < m_table->rowCount(); ++row)
        height += m_table->verticalHeader()->sectionSize(row);
    m_table->setFixedHeight(height);
}

void TFPrehledTerminu::openCell(int row, int column)
{
    // Ignores cells outside the table, and does nothing when no Opener was given.
    if (row < 0 || row >= int(tz::db::kAllPlanRegisters.size()) || column < 0 || column > 2 || !m_open)
        return;
    m_open(tz::db::planRegisterName(tz::db::kAllPlanRegisters.at(row)),
           tz::app::planDayOf(tz::app::DueColumn(column), m_today));
}

// ---------------------------------------------------------------- calendar

std::function<QString(QWidget *, const QString &)> &calendarFileChooser()
{
    // Empty by default. Once set, it replaces the save dialog for every later export.
    static std::function<QString(QWidget *, const QString &)> chooser;
    return chooser;
}

void exportDueCalendar(QWidget *parent, tz::db::Database &db, int company, const QString &folder)
{
    const QString proposed = QDir(folder).filePath(QStringLiteral("terminy.ics"));
    QString path;
    if (calendarFileChooser()) {
        path = calendarFileChooser()(parent, proposed);
    } else {
        const QString current = QDir::currentPath();
        path = QFileDialog::getSaveFileName(parent, QStringLiteral("Termíny do kalendáře"), proposed,
                                            QStringLiteral("Kalendář iCalendar (*.ics);;Všechny soubory (*)"));
        // file paths of the program depend on the program folder, whatever the dialog did
        QDir::setCurrent(current);
    }
    if (path.isEmpty())
        return;
    // A name without an extension gets ".ics", so "terminy" becomes "terminy.ics".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    tz::ical::Calendar cal;
    try {
        // If the dates cannot be read, an error is shown and no file is written.
        cal = tz::app::dueCalendar(db, tz::db::kAllPlanRegisters, company);
    } catch (const tz::db::Error &e) {
        showError(parent, QStringLiteral("Termíny nelze načíst.\n\n") + e.userText());
        return;
    }
    QString cause;
    // On failure, saveWholeFile fills cause with the reason that is shown.
    if (!tz::saveWholeFile(path, tz::ical::write(cal), &cause)) {
        showError(parent, QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(path), cause));
        return;
    }
    inform(parent, QStringLiteral("Do souboru %1 bylo zapsáno termínů: %2.\n\nSoubor otevřete (importujete) v kalendáři, "
                                  "například v Thunderbirdu, Evolution nebo Kalendáři GNOME; opakovaný import termíny "
                                  "aktualizuje.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(cal.events.size()));
}

} // namespace tz::gui
