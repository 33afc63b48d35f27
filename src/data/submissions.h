#pragma once
// Inspections sent from a device that may lose its connection carry a key of
// their own (a UUID made on the device). The key is stored with what it
// recorded, in the write transaction that records it (table web_podani), so
// an inspection sent again (after a lost answer, from a queue kept offline)
// finds its first recording and is never stored twice.
#include "db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tz::db {

// What a key recorded.
struct Submission
{
    QString registr;  // "vp" (an accessory inspection) or "zz" (an equipment inspection)
    int poradi = 0;   // the accessory's or the item's number
    QString druh;     // the accessory's kind letter (empty for equipment)
    QDate datum;      // the inspection's day
    int zaznam = 0;   // zz_revize.iD (0 for an accessory inspection)
};

// A key as a device makes it: a UUID in its 36-character text form (letter
// case does not matter); it is stored in lower case.
bool isSubmissionKey(const QString &key);
QString normalisedSubmissionKey(const QString &key);

// The schema step's part: the key table (and the column that ties a
// photograph to a defect, prilohy.PC_zavady) where they are missing.
void completeSubmissionTables(Database &db);

// What the key recorded, if anything.
std::optional<Submission> findSubmission(Database &db, const QString &key);
// Stores the key with what it recorded; to be called inside the transaction
// that recorded it. Raises Error for a key of another form.
void storeSubmission(Database &db, const QString &key, const Submission &s, const QDate &today);

} // namespace tz::db
