#pragma once
// The program folder and what lies below it: the settings file, the data
// directory, the report definitions and the spreadsheet templates. Report
// definitions, templates and the manual are looked for in the program folder
// first, then beside the programs (folders.h).
#include "db.h"
#include "folders.h"
#include "serveraddress.h"

#include <QString>

namespace tz::app {

class ProgramFolder
{
public:
    // The program folder is the current directory at start (a trailing "/" removed).
    static ProgramFolder current();
    // The window's program folder at start, made the current directory: the
    // current directory, except when that is the user's home folder holding
    // neither a data directory nor a settings file (a start from the desktop's
    // launcher): then the folder named by TAVOZZ_HOME, else ~/TavoZZ, created
    // when missing (empty: its data directory is made by the start-up).
    // Empty `error` when it is entered; otherwise the reason, and the current
    // directory stays.
    static ProgramFolder enterAtStart(QString *error = nullptr);
    explicit ProgramFolder(const QString &dir);

    QString dir() const { return m_dir; }
    QString iniPath() const;                 // tavozz.ini
    QString reportsDir() const;              // reports
    QString manualPath() const;              // NavodTavoZZ.pdf, the program folder's or the installed one
    // An installation file by its stored name ("sablony\\Seznam_x", "reports/pvp.pts").
    tz::InstalledFile findInstalled(const QString &name) const { return tz::findInstalled(m_dir, name); }
    // The "reports" folder holding a definition (see tz::reportFolder).
    QString reportFolder(const QString &fileName) const { return tz::reportFolder(m_dir, fileName); }
    // Where files made for the user are kept: "Exporty" (see tz::keptFilesFolder).
    QString keptFilesDir() const { return tz::keptFilesFolder(m_dir); }
    QString path(const QString &relative) const; // a path below the folder, letter case resolved
    // The data directory, found without regard to letter case; empty when missing.
    QString dataDir() const;

private:
    QString m_dir;
};

// Opens the database of the program folder's data directory. A missing data
// directory is created and filled with the schema and the code tables when
// `create` is set; otherwise Error is raised.
void openDataDirectory(tz::db::Database &db, const ProgramFolder &folder, bool create, bool *created = nullptr);
// Opens a data directory given directly (its folder, or a program folder
// holding one), or a server database given as a connection URL
// (postgresql://user@host:port/database[?schema=name]).
void openDataPath(tz::db::Database &db, const QString &path);
// The program folder of such a path: the folder itself, or the folder that
// holds it when it is a data directory; for a server database the current
// directory (its settings, layouts, report definitions and templates).
ProgramFolder programFolderOf(const QString &dataPath);

// The server database named by the section [Databaze] of the program folder's
// settings file (keys host, port, database, user, schema, service); empty when
// the section names none, and the program works on its data directory. A
// settings file that cannot be read (a pipe, a device, beyond its size limit)
// raises Error naming it.
tz::db::ServerAddress configuredServer(const ProgramFolder &folder);
// Opens a server database that holds the program's tables; a database without
// them is refused with a message that says how to install them.
void openServerDatabase(tz::db::Database &db, const tz::db::ServerAddress &address);
// Where the column layouts of the lists are kept: the data directory of an
// SQLite database, the program folder for a server database (each workstation
// keeps its own).
QString layoutFolder(const ProgramFolder &folder, const tz::db::Database &db);

// The one schema step of the program: the table TAVOZZ_X, the company identifier
// firmy.IDFIR and the version row (1, today), applied once, in one transaction.
// Columns newer versions need (firmy.Upozorneni, the e-mail reminders' switch)
// are added on every start when missing.
enum class SchemaStep { Applied, AlreadyApplied };
SchemaStep applySchemaStep(tz::db::Database &db, const QDate &today);

} // namespace tz::app
