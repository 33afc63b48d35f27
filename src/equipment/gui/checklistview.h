#pragma once
// The controls of a checklist as the inspection window offers them, one row
// per item: the label, the condition, then either the text box or the value
// box with its text and the yes/no choice. The protocol templates window draws
// its preview with the same rows, empty and disabled.
#include "inspections.h"

#include <QString>
#include <QVector>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace tz::eq {

enum class ChecklistMode {
    Entry,  // the row's stored answers shown and editable
    Preview // everything empty; value boxes and yes/no choices disabled, nothing chosen
};

// Positions of the yes/no choice.
constexpr int ChecklistYes = 0, ChecklistNo = 1;

// The controls of one row; those the item does not offer stay null.
struct ChecklistRowWidgets
{
    int polozka = 0;
    QLabel *oznaceni = nullptr;
    QLabel *popis = nullptr;       // "Popis_" + item
    QLabel *doplneni = nullptr;
    QLineEdit *value = nullptr;    // "C_" + item
    QPlainTextEdit *text = nullptr; // "Mem_" + item
    QWidget *yesNoBox = nullptr;   // "V_" + item
    QButtonGroup *yesNo = nullptr; // buttons "ano" (ChecklistYes) and "ne" (ChecklistNo)
    int shownChoice = -1;          // what the choice showed when built (-1: nothing)
};

// Orders the rows as the inspection window shows them: labels as people
// number them ("2." before "10."), then by item number.
void sortChecklist(QVector<ChecklistRow> &rows);

// Adds the controls of `row` at `line` of a grid of five columns.
ChecklistRowWidgets addChecklistRow(QGridLayout *grid, int line, const ChecklistRow &row, ChecklistMode mode);

// A widget with a row of controls for each of `rows` in the order given;
// `emptyText` is shown when there is none. The controls go to `out` when given.
QWidget *buildChecklistHost(const QVector<ChecklistRow> &rows, ChecklistMode mode, const QString &emptyText,
                            QVector<ChecklistRowWidgets> *out = nullptr);

} // namespace tz::eq
