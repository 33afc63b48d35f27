#pragma once
// Who a printed paper names: the user organisation that keeps the register
// (and usually inspects), its logo handed over to the report, and the
// company an item belongs to.
#include "datamodule.h"
#include "datasetsource.h"
#include "sestava.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tz {

// The user organisation (table Uzivatel) as its papers name it.
struct Organisation
{
    QString name;
    QString address;   // the address lines, then post code and town, in one line; empty parts left out
    QString town;      // the town alone (the place a paper is signed in)
    QString ico;
    QImage logo;       // null when there is none
    // The line under the name on a paper's head: the address and the IČO.
    QString addressLine() const;
};
// Read anew each time: the name or logo may have changed since.
Organisation userOrganisation(tz::db::TDM &dm);

// The organisation as fields of a paper's data, the same on every record:
// ORG_NAZEV, ORG_ADRESA (the address line with the IČO), ORG_MESTO, ORG_ICO.
void addOrganisationFields(tz::rep::DatasetSource &source, const Organisation &o);

// Writes the organisation's logo as "Logox.bmp" for the next report, or removes
// the file when there is no logo (a report never shows an older logo).
void handOverLogo(const Organisation &o);

// The company line of a card or protocol: the name of the company the item
// belongs to (its Firma); when it has none, the main window's company text;
// when that is empty, the user organisation's name.
QString companyLine(tz::db::TDM &dm, const QVariant &firma);

// A field of the current row as a paper names it: the text trimmed; and as
// its lists show it: dates as d.m.yyyy, nothing for an empty value.
QString paperText(const tz::db::Dataset &ds, const char *field);
QString paperShown(const tz::db::Dataset &ds, const char *field);

// What one run of a printed paper used: the definition file, the parameters
// given, and the problem when it could not run (for the windows' messages
// and for the tests).
class PaperRun
{
public:
    PaperRun(tz::db::TDM &dm, const QString &programFolder) : m_dm(dm), m_programFolder(programFolder) {}
    QString definitionFile() const { return m_definition; }
    QStringList parameters() const { return m_parameters; }
    QString problem() const { return m_problem; }

protected:
    // Runs the definition m_definition (the program folder's, else the one
    // beside the programs) with m_parameters over the current record of
    // `data` as it stands (the edit buffer of a row being edited or new: the
    // row is neither moved nor stored), the detail reports over `details` in
    // their order, and gives the prepared report to the action. With
    // `oneRecord` false every record of `data` is printed, from the first.
    tz::rep::TSestError runPaper(tz::db::Dataset &data, const QList<tz::db::Dataset *> &details,
                                 const std::function<tz::rep::TSestError(tz::rep::TSestava &)> &action,
                                 bool oneRecord = true);

    tz::db::TDM &m_dm;
    QString m_programFolder;   // definitions are looked for here first, then beside the programs
    QString m_definition;
    QStringList m_parameters;
    QString m_problem;
};

} // namespace tz
