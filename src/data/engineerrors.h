#pragma once
// What an engine error means for the user. The situations the program can
// foresee (a key taken already, a database locked by another workstation or
// opened read-only, a missing table, a full disk) are told in a Czech
// sentence of their own; the engine's text then stays for the log only. For
// every other error the caller's Czech sentence is shown with the engine's
// text below it.
//
// The engine's code decides where it has one: SQLite's result code (primary
// or extended), PostgreSQL's five-character SQLSTATE. The engine's text only
// names the table, column or key.
#include <QString>

namespace tz::db {

enum class EngineSituation {
    Other,          // not foreseen: the caller's sentence and the engine's text
    KeyViolation,   // a unique or primary key taken already
    ForeignKey,     // a row that others refer to, or a reference to a missing row
    MissingValue,   // a value required by the table left empty
    Busy,           // another workstation or program holds the database
    ReadOnly,       // the database (its file, folder or connection) cannot be written
    MissingTable,   // a table the program needs is not in the database
    MissingColumn,  // a column the program needs is not in its table
    DiskFull,       // no room left for the database
    NotADatabase,   // the file is damaged or not a database of the program
    CannotOpen,     // the database file cannot be opened
    NoPermission,   // the server's user may not do this
    ValueTooLong,   // a value longer than its column, or a number out of range
    ConnectionLost, // the server connection broke
    Timeout,        // the server gave up a statement at its time limit
};

struct EngineExplanation
{
    EngineSituation situation = EngineSituation::Other;
    QString sentence; // the Czech sentence; empty for Other
    bool foreseen() const { return situation != EngineSituation::Other; }
};

// The explanation of an engine error from its native code and its text. A
// code of five characters is a PostgreSQL SQLSTATE, a number SQLite's result
// code; the text decides where the code is missing or general.
EngineExplanation explainEngineError(const QString &nativeCode, const QString &engineText);

} // namespace tz::db
