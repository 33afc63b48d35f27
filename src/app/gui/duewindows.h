#pragma once
// Due dates at a glance: the colours of the planning states, the planning
// date field that takes a typed date as typed, the window "Přehled termínů"
// and the command "Termíny do kalendáře...".
#include "dueoverview.h"
#include "planning.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTableWidget;
class QLabel;

namespace tz::gui {

// Background of a row in a planning state (invalid for no state).
QColor dueStateColor(tz::db::DueState s);
// The state of a "Stav" text ("po termínu", "do 30 dnů").
tz::db::DueState dueStateOfText(const QString &text);

// The planning day: a line that takes "31.1.2027" as typed (Enter or leaving
// the field sets it; a text that is no date is refused with a message and the
// previous day stays) and a button with a calendar to pick from.
class PlanDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit PlanDateEdit(QWidget *parent = nullptr);
    QDate date() const { return m_date; }
    void setDate(const QDate &d);
    QLineEdit *lineEdit() const { return m_edit; }

Q_SIGNALS:
    void dateChanged(const QDate &d);

private:
    void takeTyped();
    QLineEdit *m_edit = nullptr;
    QDate m_date;
};

// "Přehled termínů": per register the number of overdue items, of items due
// within 30 and within 90 days, for the company worked on; a click on a
// figure (or Enter) opens that register's planning list for the figure's day.
class TFPrehledTerminu : public QDialog
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &registerName, const QDate &planDay)>;
    TFPrehledTerminu(tz::db::Database &db, int company, const QString &companyText, Opener open,
                     QWidget *parent = nullptr);

    // Counts again (also after the data changed).
    void recount();
    QTableWidget *table() const { return m_table; }
    const QVector<tz::app::DueCounts> &counts() const { return m_counts; }
    // Opens the planning list of a cell (row: register, column: 0 overdue,
    // 1 within 30 days, 2 within 90 days).
    void openCell(int row, int column);

private:
    tz::db::Database &m_db;
    int m_company;
    Opener m_open;
    QTableWidget *m_table = nullptr;
    QLabel *m_head = nullptr;
    QVector<tz::app::DueCounts> m_counts;
    QDate m_today;
};

// The file "Termíny do kalendáře..." writes; empty when cancelled. Tests put
// their own chooser here.
std::function<QString(QWidget *, const QString &proposed)> &calendarFileChooser();

// "Termíny do kalendáře...": the due dates of every register for the company
// (999: all) into an iCalendar file the user chooses; says how many were
// written where, or why the file could not be written.
void exportDueCalendar(QWidget *parent, tz::db::Database &db, int company, const QString &folder);

} // namespace tz::gui
