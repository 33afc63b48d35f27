#pragma once
// Results of many accessories inspected on one day, entered in one table and
// recorded together: per accessory its last and next dates and one row of its
// inspection history, each accessory in a write transaction of its own.
#include "datamodule.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace tz::acc {

// One accessory of the table.
struct MassRow
{
    int poradi = 0;
    QString druh;           // kind letter
    QString type = QStringLiteral("1"); // "1" regular, "3" thorough (which includes the regular one)
    QString result = QStringLiteral("Vyhověl");
    // what the accessory is called in the report of skipped rows
    QString evidC, popis;
    // the check due by the list's day ("1" or "3", empty when not known) and
    // its next date (none for an accessory never inspected)
    QString dueType;
    QDate dueDate;
};

// The check an accessory is due for on a day, from its next regular and
// thorough dates: the thorough one when it is due (it includes the regular
// one), else the regular one.
struct DueCheck
{
    QString type;   // "1" or "3"
    QDate date;
};
DueCheck dueCheck(const QDate &nextRegular, const QDate &nextThorough, const QDate &day);
// "pravidelná" for "1", "důkladná" for "3".
QString checkName(const QString &type);

struct MassSkip
{
    MassRow row;
    QString reason;         // Czech, begins with a small letter
};

struct MassOutcome
{
    int inspected = 0;
    QVector<MassSkip> skipped;
    // "Zapsáno revizí: n" and a line per skipped accessory with its reason.
    QString summary() const;
};

// The results offered for a row, the first one being the default.
QStringList massResults();

// The rows of a due list (PlanRev): every accessory that passes the list's
// filter, in its order, with the check due by the list's day, that check as
// its type, and the result "Vyhověl".
QVector<MassRow> rowsOfDueList(tz::db::Dataset &plan);

// How an accessory is named in messages: "evid. č. R-001 (Dvoupramenný)",
// "pořadové č. 6" when it has no evidence number.
QString describe(const MassRow &row);

// One inspection of one accessory, as the mass entry records each of its
// rows and as a device in the field sends it.
struct AccessoryInspection
{
    int poradi = 0;
    QString druh;            // kind letter
    QDate datum;
    QString type = QStringLiteral("1"); // "1" regular, "3" thorough (which includes the regular one)
    QString result;          // VYSLEDEK as given (either vocabulary)
    QString poznamka;        // notes and defects found (poznamka1)
    QString firma, provedl;  // who inspected
    QString key;             // the sender's key (a UUID), empty when none
};

struct AccessoryInspectionOutcome
{
    QString problem;         // why nothing was stored (Czech, small letter first); empty when stored
    bool earlier = false;    // the key had recorded this inspection before: nothing new stored
    bool stored() const { return problem.isEmpty(); }
};

// Records one accessory inspection in a write transaction of its own: the
// inspection row (date, type, result, note, who) and the moved last and next
// dates (a thorough check moves both schedules; an empty period keeps its next
// date), stamped `today`. An accessory that no longer exists, one with an
// inspection of that day already, a thorough check of a kind that has none, a
// period below one month, a next date beyond the year 9999 or a text too long
// for its column stores nothing and gives its reason. With a key, the key is
// stored in the same transaction; a key that recorded an inspection already
// stores nothing more and reports `earlier`. Database errors raise
// tz::db::Error.
AccessoryInspectionOutcome recordAccessoryInspection(tz::db::Database &db, const AccessoryInspection &in, const QDate &today);

class MassInspection
{
public:
    explicit MassInspection(tz::db::TDM &dm) : m_dm(dm) {}

    // What is wrong with the values common to every row; empty when they are
    // fine. Labels are those of the window ("Datum revize", "Provedl - Firma",
    // "Provedl - Jméno").
    QString dateProblem(const QDate &date) const;
    QString firmaProblem(const QString &firma) const;
    QString provedlProblem(const QString &provedl) const;

    // Records the rows in their order. Each accessory is stored in its own
    // write transaction: the inspection row (date, type, result, who) and the
    // moved last and next dates, or nothing of it. An accessory that no longer
    // exists, one with an inspection of that day already, a thorough check of
    // a kind that has none, a period below one month or a next date beyond the
    // year 9999 is skipped with its reason; a
    // row without its accessory number is ignored. Throws tz::db::Error (with
    // the problem's text, nothing stored) when the common values are wrong.
    MassOutcome record(const QVector<MassRow> &rows, const QDate &date, const QString &firma, const QString &provedl);

private:
    int width(const QString &column) const;

    tz::db::TDM &m_dm;
};

} // namespace tz::acc
