#pragma once
// Selection, sort and search on the list shown in the main window, without
// widgets: the condition text of one column built from the "Filtr" dialog's
// choices, the sort fields from column titles, and the search for a value
// in a column. None of them touches stored data: the conditions and the
// order work on the open list in memory.
#include "dataset.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tz::app {

// A condition that cannot be built (a value that does not fit the column);
// the text is meant for the user.
class ConditionError : public std::runtime_error
{
public:
    explicit ConditionError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The relations and connectors of the "Filtr" dialog, in their order.
QStringList conditionRelations();   // "=", "<", ">", "<=", ">=", "<>", "IS NULL", "IS NOT NULL"
QStringList conditionConnectors();  // "", "A Zároveň", "Nebo", "A není", "Nebo není"
bool isNullTest(const QString &relation);

struct ConditionInput
{
    QString relation1 = QStringLiteral("=");
    QString value1;
    int connector = 0;   // index into conditionConnectors()
    QString relation2 = QStringLiteral("=");
    QString value2;
};

// The condition text of a column: "EVID_C = 'A12'", "(DELKA > 2) AND (DELKA
// <= 5)", "DAT_PLAN_1 IS NULL ". Numbers as typed (a decimal comma
// allowed), dates rewritten as 'dd.mm.yyyy', other values in single quotes
// with inner quotes doubled. Empty when neither part is given. Throws
// ConditionError naming the column for a value that is not a number or a
// date where the column needs one.
QString buildCondition(const tz::db::Field &field, const ConditionInput &in);

// A condition of the command line, "COLUMN RELATION VALUE" ("DELKA > 2",
// "EVID_C = A12", "DAT_PLAN_1 IS NULL"): the column by its field name or its
// title; the value as typed in the dialog. Throws ConditionError.
std::pair<QString, QString> parseCommandCondition(tz::db::Dataset &list, const QString &text);

// The field shown under a column title (the first of that title); the
// calculated kind name C_DRUH sorts as DRUH.
QString sortFieldOfTitle(tz::db::Dataset &list, const QString &title);

struct SearchState
{
    QString field;          // searched last
    QString text;
    bool caseSensitive = false;
    bool whole = false;
    bool fromStart = true;
};

// Searches the list's field for the text: from the first row ("od
// začátku"), else from the row after the current one; a value matches when
// it equals the text (whole) or begins with it, with or without regard to
// case. Moves to the row found and returns true; otherwise the list stays
// where the search ended and false is returned.
bool searchList(tz::db::Dataset &list, const SearchState &s, bool next);

} // namespace tz::app
