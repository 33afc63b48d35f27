#pragma once
// A whole equipment inspection entered at once (as a device in the field
// sends it): what the card records when the last date of the kind changes
// (the inspection with its protocol number, checklist and validity, the last
// and next dates), then the checklist answers, the defects, the conclusion
// derived from the defects as the inspection window derives it, and who
// inspected, all through the same rules and in one write transaction.
#include "db.h"
#include "inspections.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace tz::eq {

// An answer for one checklist row (by its catalogue item); parts left empty
// are not written.
struct ChecklistAnswer
{
    int polozka = 0;
    std::optional<bool> fulfilled; // "ano" / "ne"
    std::optional<QString> value;  // the value box
    std::optional<QString> text;   // the text box
};

// A defect found: its text typed, or taken from the catalogue row `catalogue`
// (its Pc) when the text is empty.
struct DefectEntry
{
    QString zavada;
    int catalogue = 0;
    QString odstranit;
    bool nutne = false;
    bool overit = false;
};

struct InspectionEntry
{
    int poradi = 0;
    QString kind;              // "1" Revize, "2" Revizní zkouška, "3" Inspekce
    QDate datum;
    QString provedl;           // "Revizi provedl:"
    QString poznamka;
    QVariant zpusobile = true; // "je" (true) / "není" (false) before the defects
    QVariant bezpprace;        // "má" / "nemá" (null: not stated)
    QVector<ChecklistAnswer> answers;
    QVector<DefectEntry> defects;
    QString key;               // the sender's key (a UUID), empty when none
};

struct EnteredInspection
{
    int id = 0;                // zz_revize.iD
    QString protocolNumber;
    bool earlier = false;      // the key had recorded it before: nothing new stored
    QVector<int> defectNumbers; // PC of the defects, in the order given
    QVariant zpusobile, body1, body2;
    QDate platnost, nextDate;
};

// The inspection kinds an entry may record ("1", "2", "3") and their names.
QString inspectionKindName(const QString &kind);

// Records the entry in one write transaction; every problem (an unknown item,
// kind or checklist item, an inspection of that kind already recorded on that
// day, a text too long for its column, a key of another form or of another
// record) raises tz::db::Error with a Czech message and stores nothing. With
// a key that recorded the entry before, nothing new is stored and the earlier
// inspection is given.
EnteredInspection enterInspection(tz::db::Database &db, const InspectionEntry &entry, const QDate &today);

} // namespace tz::eq
