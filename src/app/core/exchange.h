#pragma once
// The exchange file (expzz.kdx by default) that moves records between
// installations: the rows of the shown list (accessories with their
// inspections) written as text lines, and read back into the accessory or
// equipment register; also the accessory file of the sibling program.
//
// A line is a marker, the values each followed by ";", and a closing marker.
// A value is written as it is unless it holds ";", a double quote or a line
// break: then it is put in double quotes with inner quotes doubled, so that
// ordinary files stay exactly as before and such values come back whole.
#include "datamodule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tz::app {

// A refused export or import; the text is meant for the user.
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline const QString kExchangeFile = QStringLiteral("expzz.kdx");

// One value as it stands in a line (quoted only when it must be).
QString exchangeValue(const QString &text);
// The values of a line from position `start`: each up to the next ";" outside
// quotes, quotes removed; the text after the last ";" (the closing marker) is
// the last value.
QStringList splitExchangeLine(const QString &line, int start);
// The lines of a file's text: CR LF (or LF) ends a line except inside a
// quoted value.
QStringList exchangeLines(const QString &text);

struct ExportResult
{
    int records = 0;
    int inspections = 0;
};

// Writes the rows of the list as shown (its filter and order) for the
// register named: accessories ("V#", each followed by its inspections),
// equipment ("Z#"), persons ("L#", "L1#" for the list of one function) and
// steel constructions ("O#"). Throws ExchangeError for an empty list, a
// register without an exchange form (fall protection) or a file that
// cannot be written (nothing is left half-written in its place).
ExportResult exportList(tz::db::TDM &dm, tz::db::Dataset &list, const QString &registerName, const QString &path);

// The answer to the overwrite question: Yes overwrites the stored
// accessory, No adds a new one; `forAll` gives the same answer to every
// further accessory of the file without asking again ("Ano pro všechny",
// "Ne pro všechny").
struct OverwriteAnswer
{
    OverwriteAnswer(bool yes, bool forAll = false) : yes(yes), forAll(forAll) {}
    bool yes;
    bool forAll;
};

// What the import asks the user.
struct ImportQuestions
{
    // "Prostředek s evidenčním číslem … je již v evidenci. Přepsat?".
    // Default: No.
    std::function<OverwriteAnswer(const QString &question)> overwrite;
    // The file's company (its name, and its IČO where the file carries it;
    // else empty) is not in this evidence: true creates it, false leaves its
    // rows out (counted). Asked once per company. Default: false.
    std::function<bool(const QString &name, const QString &ico)> createCompany;
    // Rows of a file that names no company: the company they go to; nullopt
    // leaves them out (counted). Asked once. Default: nullopt.
    std::function<std::optional<int>()> company;
};

struct ImportResult
{
    QString marker;          // "V#" or "Z#"
    int imported = 0;        // new rows
    int updated = 0;         // rows overwritten
    int skipped = 0;         // rows left out (no company)
    int inspections = 0;     // inspections added
    int inspectionsUpdated = 0;
    QStringList companiesCreated;   // names of the companies created
    QStringList companiesSkipped;   // names of the file's companies whose rows were left out
    QString stoppedAt;       // the problem that stopped the import, with its line
    QString summary() const; // "Import dokončen." and the counts
};

// Reads an exchange file into the accessory ("V#") or equipment ("Z#")
// register. Company numbers belong to each installation: with a company
// selected (1 to 998; it must exist) every row goes to it; otherwise a row
// goes to the company of this evidence that has the file's company name (and
// its IČO, where both carry one), an unknown company is created when
// `createCompany` agrees, and a file without company names asks `company`.
// Accessories are matched
// on kind, evidence number and type; an accessory with its inspections is
// stored in one transaction, inspections already stored (same day) are
// updated. A value that does not convert or that a card refuses (a period
// below one month, an unknown kind letter, a check-box value other than
// True/False) stops the import at its line (the rows stored before stay, the
// row being read is not stored). The file is read as UTF-8 when it is UTF-8
// (its mark, or valid multi-byte sequences), else as Windows-1250.
// `onlyRegister` ("V" or "Z", empty: either) refuses a file of the other.
// Throws ExchangeError for a file that cannot be read, holds no importable
// data or has an incomplete record (a cut file; nothing is stored then), and
// for a selected company this evidence does not have.
ImportResult importFile(tz::db::TDM &dm, const QString &path, const ImportQuestions &questions,
                        const QString &onlyRegister = {});

// The accessory file of the sibling program: its first line skipped, fixed
// columns, every accessory added as a new one with its inspections; a line
// with fewer values than its columns (a cut file) refuses the whole file.
ImportResult importSiblingFile(tz::db::TDM &dm, const QString &path, const ImportQuestions &questions);

} // namespace tz::app
