#pragma once
// "Archivace dat" and "Obnova dat z archivu": the data directory packed into a
// standard ZIP file and unpacked back, without widgets.
//
// An archive of a SQLite data directory holds "datazz/datazz.sqlite", a
// consistent copy of the database taken while the program may go on writing
// (one read transaction of the engine, VACUUM INTO a temporary file), and the
// column layout files "datazz/Z*.dat" of the data directory. An archive of a
// PostgreSQL database holds one file "datazz/<table>.json" per table of the
// server, all read in one read-only transaction.
//
// Restore extracts into a temporary folder inside the data directory, accepts
// only those entries, checks the database, and writes it over the data of the
// database file in one write transaction of the engine (a server's tables in
// one transaction), raising the data generation so that other processes with
// the data open notice it. The connection is opened again whatever happens.
#include "db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace tz::app {

// "kdx" + the digits of the day in the short date format (8.12.2026 gives
// kdx8122026) + ".zip".
QString proposedArchiveName(const QDate &day);

// Where the data to be archived lie, taken from an open connection on the
// thread that owns it, so that the archive can be made on another thread over
// its own connection.
struct ArchiveSource
{
    tz::db::Database::Backend backend = tz::db::Database::Backend::SQLite;
    QString dataDir;                    // SQLite: the data directory
    QString host, dbName, user, password, schema; // PostgreSQL
    QString options;                    // PostgreSQL: further connection keywords (service)
    int port = 0;
    static ArchiveSource of(const tz::db::Database &db);
};

// Progress of the work: the step's text and done/total (total 0 when not
// known). Returning false asks the work to stop; it then ends as cancelled.
using ArchiveProgress = std::function<bool(const QString &step, qint64 done, qint64 total)>;

struct ArchiveResult
{
    bool ok = false;
    bool cancelled = false;
    int filesAdded = 0;
    QStringList warnings;   // every warning of the work, shown to the user
    QString error;          // the reason of a failure (Czech, with the engine's text)
    // The messages of the finished work as the window shows them: how many
    // files went into the archive, then the warnings, then the error.
    QStringList messages() const;
};

// "Do archivu byly přidány 2 soubory." with the Czech plural of the count.
QString filesAddedLine(int count);
// "Z archivu byly obnoveny 2 soubory." likewise.
QString filesExtractedLine(int count);

// Makes the archive zipPath of the source. One archive at a time in the
// process: a second request while one is being made is refused. An existing
// file zipPath is replaced only when the new archive is complete: it is
// written as ".tavozz-archiv-<machine>-<pid>.zip" beside it and renamed.
// Temporaries that runs of ended processes left (in the temporary folder, the
// data directory, the archive's folder) are removed first.
ArchiveResult makeArchive(const ArchiveSource &source, const QString &zipPath, const ArchiveProgress &progress = {});

// True while an archive is being made in this process.
bool archiveRunning();

struct RestoreResult
{
    bool ok = false;
    bool changed = false;   // the data were replaced
    bool cancelled = false; // stopped on request before anything changed
    int filesExtracted = 0;
    QStringList warnings;
    QString message;        // "Files extracted = N" or the reason nothing changed
};

// Restores the archive zipPath into the database of `db` (its data directory
// or its server tables). `confirmed` is the user's Yes to the question;
// without it, while an archive is being made, or for a damaged or foreign
// archive nothing changes. The connection is open again afterwards.
// `stop`, asked while the archive is read and checked, ends the work without
// a change when it returns true; once the data are being replaced the
// restore is carried through. Temporaries that runs of ended processes left
// (in the temporary folder, the data directory, the archive's folder) are
// removed first.
using RestoreStop = std::function<bool()>;
RestoreResult restoreArchive(tz::db::Database &db, const QString &zipPath, bool confirmed, const RestoreStop &stop = {});

// The question asked before a restore.
QString restoreQuestion(const QString &zipPath);

} // namespace tz::app
