/*
 * Makes and restores zip archives of the program's data, either from a SQLite data directory or
 * from a PostgreSQL server. makeArchive takes a consistent snapshot: a "vacuum into" copy of the
 * database plus the layout files, or one JSON document per server table read in a single read-only
 * transaction. It stores them under the folder "datazz/" in a zip written under a temporary name,
 * then renames that zip into place. restoreArchive checks every entry name, then does one of two
 * things: it replaces the server's tables in one transaction, or it extracts into a folder of the
 * data directory, checks the database, keeps a copy of the current data and copies the archive's
 * database over the live one with the SQLite backup API. Both runs hold one process-wide busy flag
 * and first sweep away temporaries left by ended processes of the same machine.
 */
#include "archive.h"
#include "savefile.h"
#include "datadir.h"
#include "program.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

namespace tz::app {

using tz::db::Database;

namespace {

// Set while a BusyGuard of makeArchive or restoreArchive holds the run; archiveRunning reads it.
std::atomic<bool> g_busy{false};
// Incremented before each server dump, so each dump's connection gets a fresh name.
std::atomic<int> g_connectionCounter{0};

// Holds the process's one archive or restore run.
class BusyGuard
{
public:
    // A second guard made while another holds the flag finds it already true, so its exchange
    // fails and it reports not acquired.
    BusyGuard()
    {
        bool expected = false;
        m_acquired = g_busy.compare_exchange_strong(expected, true);
    }
    ~BusyGuard()
    {
        // Only the guard that set the flag clears it; a refused guard must leave the run of the
        // other one alone.
        if (m_acquired)
            g_busy = false;
    }
    bool acquired() const { return m_acquired; }

private:
    bool m_acquired = false;
};

// The database's file name, both in the data directory and inside the archive's "datazz" folder.
const char *const kDbEntry = "datazz.sqlite";
const char *const kDirPrefix = "datazz";

// Tables every database of the program has; a database without them is not
// ours. The schema table TAVOZZ_X is not among them: a data directory made by
// "tavozz-cli init" gets it only at the window's first start (its schema step).
const char *const kMainTables[] = {"firmy", "basic", "revize", "zz_basic", "zz_revize", "l_basic", "zz_druhy"};

// A name matches when it starts with Z in either case, ends in ".dat" and has at least one
// character in between, with no slash or backslash. Example: "Zseznam.dat" matches; "Z.dat" and
// "sub/Zx.dat" do not.
bool isLayoutFile(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^Z[^/\\\\]+\\.dat$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// --- Temporaries --------------------------------------------------------------
//
// Every temporary file and folder of an archive or a restore is named by its
// kind, the machine and the process that made it: "<kind><machine>-<pid>"
// followed by a random part. When a run is cut short (the process killed, the
// machine switched off) they stay; the next run on the same machine removes
// those whose process has ended. A process makes one archive or restore at a
// time, so while it holds its run, temporaries with its own number are left
// over from an earlier process of that number.

const char *const kArchiveWorkPrefix = "tavozz-archiv-";   // system temporary folder: the database copy
const char *const kRestoreWorkPrefix = "tavozz-obnova-";   // system temporary folder: the reference schema
const char *const kRestoreDirPrefix = ".obnova-";          // data directory: the extracted archive
const char *const kZipPartPrefix = ".tavozz-archiv-";      // the archive's folder: the archive being written

// The machine's name as it can stand in a file name.
QString machineTag()
{
    // Every character other than a letter, digit or underscore becomes "_", so "my-pc.local" turns
    // into "my_pc_local". With no hyphen left, the first hyphen after a prefix always ends the
    // machine part, which removeLeftovers relies on.
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("pc") : host.left(40);
}

// Example: "my_pc_local-4312", which is the machine tag, a hyphen and the process number.
QString ownerTag() { return machineTag() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()); }

// "<prefix><machine>-<pid>-XXXXXX", a template for QTemporaryDir.
QString tempTemplate(const QString &dir, const char *prefix)
{
    // QTemporaryDir fills the trailing XXXXXX with random characters; removeLeftovers matches them
    // with "-[A-Za-z0-9]{6}".
    return QDir(dir).filePath(QLatin1String(prefix) + ownerTag() + QStringLiteral("-XXXXXX"));
}

// The archive as it is being written beside its final name.
QString zipPartPath(const QString &zipFile)
{
    // This name has no random part. A process runs one archive at a time, so the only file it can
    // meet under this name is a leftover of an earlier process with the same number.
    return QFileInfo(zipFile).dir().filePath(QLatin1String(kZipPartPrefix) + ownerTag() + QStringLiteral(".zip"));
}

// kill with signal 0 delivers nothing and only checks whether the process exists. Only ESRCH
// counts as ended, so a live process of another user (EPERM) counts as running, and so do numbers
// of zero or below.
bool processEnded(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return true;
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes from `dir` the temporaries named "<prefix><machine>-<pid><rest>"
// (rest matching `rest`) that processes of this machine left when they ended.
void removeLeftovers(const QString &dir, const char *prefix, const QString &rest)
{
    // A server archive passes no data directory; without this return, QDir("") would sweep the
    // current directory.
    if (dir.isEmpty())
        return;
    // Example: with prefix "tavozz-archiv-" and the random rest, "tavozz-archiv-my_pc-4312-aB3dE9"
    // captures "my_pc" and "4312". The prefix is escaped because prefixes contain "." characters.
    const QRegularExpression re(QStringLiteral("^%1([A-Za-z0-9_]+)-([0-9]{1,10})%2$")
                                    .arg(QRegularExpression::escape(QLatin1String(prefix)), rest));
    const QString machine = machineTag();
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        const QRegularExpressionMatch m = re.match(fi.fileName());
        // A process number from another machine (a shared folder) says nothing about local
        // processes, so such entries stay.
        if (!m.hasMatch() || m.captured(1) != machine || !processEnded(m.captured(2).toLongLong()))
            continue;
        // A symbolic link is removed as a link; removeRecursively through it would empty the
        // folder it points to.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

// What earlier archive and restore runs left in the system temporary folder,
// the data directory and the folder of archives.
void removeLeftovers(const QString &dataDir, const QString &zipFolder = {})
{
    const QString random = QStringLiteral("-[A-Za-z0-9]{6}");
    removeLeftovers(QDir::tempPath(), kArchiveWorkPrefix, random);
    removeLeftovers(QDir::tempPath(), kRestoreWorkPrefix, random);
    removeLeftovers(dataDir, kRestoreDirPrefix, random);
    // libzip writes "<name>.XXXXXX" and renames it to <name> when complete
    removeLeftovers(zipFolder, kZipPartPrefix, QStringLiteral("\\.zip(\\.[A-Za-z0-9_]{6})?"));
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Owns one engine connection and closes it on scope exit, also after a failed open. A null handle
// means the engine could not even allocate one, hence the out-of-memory text.
struct SqliteHandle
{
    sqlite3 *h = nullptr;
    ~SqliteHandle()
    {
        if (h)
            sqlite3_close(h);
    }
    QString error() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("nedostatek paměti"); }
};

// The first column of every row of a statement; false with the engine's text.
bool sqliteRows(sqlite3 *h, const char *sql, QStringList &rows, QString &error)
{
    // Rows read before a failing step stay in `rows`; callers get them together with the false
    // result.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Opens a database file and checks that it is a sound database of the program.
QString checkDatabaseFile(const QString &file)
{
    // Opened read-only, so the check itself writes nothing. The 10 s timeout lets a writer of
    // another connection finish instead of failing at once.
    SqliteHandle db;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return QStringLiteral("databázi nelze otevřít: %1").arg(db.error());
    sqlite3_busy_timeout(db.h, 10000);
    QStringList rows;
    QString error;
    if (!sqliteRows(db.h, "pragma integrity_check", rows, error))
        return QStringLiteral("databáze je poškozena: %1").arg(error);
    // A sound database answers with the single row "ok"; otherwise at most the first five reported
    // problems go into the text.
    if (rows != QStringList{QStringLiteral("ok")})
        return QStringLiteral("databáze je poškozena: %1").arg(rows.mid(0, 5).join(QStringLiteral("; ")));
    QStringList tables;
    if (!sqliteRows(db.h, "select name from sqlite_master where type='table'", tables, error))
        return QStringLiteral("databázi nelze číst: %1").arg(error);
    // Names are lowered on both sides because the engine treats table names without regard to
    // case.
    QSet<QString> have;
    for (const QString &t : std::as_const(tables))
        have.insert(t.toLower());
    QStringList missing;
    for (const char *t : kMainTables)
        if (!have.contains(QString::fromLatin1(t).toLower()))
            missing << QString::fromLatin1(t);
    if (!missing.isEmpty())
        return QStringLiteral("není to databáze programu TAVO ZZ (chybí tabulky %1)").arg(missing.join(QStringLiteral(", ")));
    // An empty text means the file is a sound database of the program.
    return {};
}

// Calls the progress callback whenever the step or its state changes, and at
// most every 100 ms while the engine only asks whether to go on; remembers a
// request to stop.
struct Reporter
{
    // The callback belongs to the caller and must outlive the Reporter.
    const ArchiveProgress &progress;
    // The last step, done and total handed to report; the engine and zip callbacks re-send them.
    QString step;
    qint64 done = 0, total = 0;
    // Once true, it stays true, and every later report returns false without calling the callback.
    bool cancelled = false;
    QElapsedTimer timer;

    explicit Reporter(const ArchiveProgress &p) : progress(p) { timer.start(); }
    bool report(const QString &s, qint64 d, qint64 t, bool force = true)
    {
        // Any change of step, done or total forces a call. An identical call from a polling engine
        // reaches the callback at most once per 100 ms.
        force = force || s != step || d != done || t != total;
        step = s;
        done = d;
        total = t;
        if (cancelled)
            return false;
        // With no callback, a run simply goes on; nothing can cancel it.
        if (!progress || (!force && timer.elapsed() < 100))
            return true;
        timer.restart();
        if (!progress(step, done, total))
            cancelled = true;
        return !cancelled;
    }
};

// --- SQLite -----------------------------------------------------------------

// A consistent copy of the database: one statement, one read transaction.
bool snapshotSqlite(const QString &dbFile, const QString &target, Reporter &rep, ArchiveResult &r)
{
    SqliteHandle db;
    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &db.h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        r.error = QStringLiteral("Databázi %1 nelze otevřít: %2").arg(native(dbFile), db.error());
        return false;
    }
    // a writer of another connection finishes its transaction first
    sqlite3_busy_timeout(db.h, 10000);
    // Every 2000 engine instructions the handler re-sends the unchanged step. Returning 1 after a
    // stop interrupts the statement, so sqlite3_step fails and rep.cancelled tells a stop apart
    // from an engine error.
    sqlite3_progress_handler(
        db.h, 2000,
        [](void *p) -> int {
            auto *rep = static_cast<Reporter *>(p);
            return rep->report(rep->step, 0, 0, false) ? 0 : 1;
        },
        &rep);
    sqlite3_stmt *st = nullptr;
    // "vacuum into" writes the whole database as seen by one read transaction into a new file. The
    // work folder is new, so the target does not exist yet, as the engine requires.
    int rc = sqlite3_prepare_v2(db.h, "vacuum into ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray t = QFile::encodeName(target);
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    // Read before finalizing, so the text belongs to the step that failed.
    const QString engine = db.error();
    sqlite3_finalize(st);
    // A stop is not an error: r.error stays empty and the caller marks the result cancelled.
    if (rep.cancelled)
        return false;
    if (rc != SQLITE_DONE) {
        r.error = QStringLiteral("Kopii databáze nelze pořídit: %1").arg(engine);
        return false;
    }
    return true;
}

// --- PostgreSQL -------------------------------------------------------------

QJsonValue jsonValue(const QVariant &v, tz::db::FieldType t)
{
    using tz::db::FieldType;
    // NULL stays JSON null for every type, so fromJson can give back a null value.
    if (v.isNull())
        return QJsonValue::Null;
    switch (t) {
    case FieldType::Blob:
    case FieldType::Graphic:
        // Binary columns become Base64 text; fromJson decodes them again.
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FieldType::Date: {
        // A driver may deliver a date as a date-time; only its date part is kept. Anything that is
        // not a valid date keeps its own text.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue(v.toString());
    }
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toLongLong();
    case FieldType::Float:
        return v.toDouble();
    default:
        // Every other type, text included, is written as its string form.
        return v.toString();
    }
}

// Reverses jsonValue column by column, using the type the target column has on the server.
QVariant fromJson(const QJsonValue &v, tz::db::FieldType t)
{
    using tz::db::FieldType;
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (t) {
    case FieldType::Blob:
    case FieldType::Graphic:
        return QByteArray::fromBase64(v.toString().toLatin1());
    case FieldType::Date:
        return QDate::fromString(v.toString(), Qt::ISODate);
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // A JSON number is cut to an integer; any other value goes through as text for the server
        // to convert.
        return v.isDouble() ? QVariant(qint64(v.toDouble())) : QVariant(v.toString());
    case FieldType::Float:
        return v.isDouble() ? QVariant(v.toDouble()) : QVariant(v.toString());
    default:
        // A non-string JSON value becomes the variant Qt makes of it.
        return v.isString() ? QVariant(v.toString()) : v.toVariant();
    }
}

// Doubles each inner quote, so a"b becomes "a""b", and wraps the whole name in quotes.
QString quoted(const QString &ident) { return QStringLiteral("\"%1\"").arg(QString(ident).replace(QLatin1Char('"'), QStringLiteral("\"\""))); }

void openServer(Database &d, const ArchiveSource &s)
{
    d.openPostgres(s.host, s.port, s.dbName, s.user, s.password, s.options);
    // An empty schema keeps the server's default search path. After a change, refreshCatalog lets
    // tableNames and table see the chosen schema's tables.
    if (!s.schema.isEmpty()) {
        QSqlQuery q(d.handle());
        if (!q.exec(QStringLiteral("set search_path to %1").arg(quoted(s.schema))))
            Database::fail(QStringLiteral("Schéma %1 nelze nastavit").arg(s.schema), q.lastError());
        d.refreshCatalog();
    }
}

// Every table of the server as JSON, read in one read-only transaction.
bool dumpServer(const ArchiveSource &source, std::vector<std::pair<QString, QByteArray>> &files, Reporter &rep,
                ArchiveResult &r)
{
    // A connection of its own under a fresh name, opened from the stored parameters.
    Database d(QStringLiteral("DATAZZ_archiv_%1").arg(++g_connectionCounter));
    try {
        openServer(d, source);
        QSqlDatabase h = d.handle();
        QSqlQuery q(h);
        // Repeatable read makes every select of the loop see the same snapshot, so the dumped
        // tables agree with each other even while others write.
        if (!q.exec(QStringLiteral("begin transaction isolation level repeatable read read only")))
            Database::fail(QStringLiteral("Nelze zahájit čtení dat"), q.lastError());
        const QStringList tables = d.tableNames();
        qint64 n = 0;
        for (const QString &name : tables) {
            // `done` counts the tables finished before this one. Example: the second of five
            // tables is reported as 1 of 5.
            if (!rep.report(QStringLiteral("Čtení tabulky %1").arg(name), n++, tables.size()))
                return false;
            const tz::db::TableInfo *ti = d.table(name);
            QJsonArray columns, rows;
            QStringList select;
            // Columns are listed in the catalog's order and selected in that same order, so value
            // i of each row belongs to columns[i].
            for (const tz::db::ColumnInfo &c : ti->columns) {
                columns.append(QJsonObject{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), tz::db::typeName(c.type)}});
                select << quoted(c.name);
            }
            QSqlQuery rq = d.rowQuery();
            if (!rq.exec(QStringLiteral("select %1 from %2").arg(select.join(QLatin1Char(',')), quoted(ti->name))))
                Database::fail(QStringLiteral("Tabulku %1 nelze číst").arg(ti->name), rq.lastError());
            while (rq.next()) {
                QJsonArray row;
                for (int i = 0; i < ti->columns.size(); ++i)
                    row.append(jsonValue(rq.value(i), ti->columns[i].type));
                rows.append(row);
                // Every 500 rows a throttled report gives the user a chance to stop a large table.
                if ((rows.size() % 500) == 0 && !rep.report(rep.step, n, tables.size(), false))
                    return false;
            }
            Database::checkRowsEnd(rq, QStringLiteral("Tabulka %1").arg(ti->name));
            const QJsonObject doc{{QStringLiteral("table"), ti->name}, {QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
            // Each table becomes an entry "<table>.json" with its name, its columns and all its
            // rows, held in memory until the zip is written.
            files.emplace_back(ti->name + QStringLiteral(".json"), QJsonDocument(doc).toJson(QJsonDocument::Compact));
        }
        // Ends the read-only transaction; nothing was written.
        q.exec(QStringLiteral("commit"));
    } catch (const tz::db::Error &e) {
        r.error = e.userText();
        return false;
    }
    return true;
}

// --- ZIP --------------------------------------------------------------------

struct ZipCallbacks
{
    // Handed to libzip as callback state; it must live until zip_close returns.
    Reporter *rep;
    QString step;
};

} // namespace

QString proposedArchiveName(const QDate &day)
{
    // the short date format of the program is d.M.yyyy; only its digits are kept
    QString digits = day.toString(QStringLiteral("d.M.yyyy"));
    // The date's separators are dropped and only its digits stay between "kdx" and ".zip".
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("kdx") + digits + QStringLiteral(".zip");
}

ArchiveSource ArchiveSource::of(const Database &db)
{
    ArchiveSource s;
    s.backend = db.backend();
    // A SQLite source needs only its data directory; makeArchive finds the database file there.
    if (s.backend == Database::Backend::SQLite) {
        s.dataDir = db.dataDir();
        return s;
    }
    // A server source copies the open connection's parameters, password included, so that
    // dumpServer can open a connection of its own.
    const QSqlDatabase h = db.handle();
    s.host = h.hostName();
    s.port = h.port();
    s.dbName = h.databaseName();
    s.user = h.userName();
    s.password = h.password();
    s.options = h.connectOptions();
    QSqlQuery q(h);
    // If the query fails, the schema stays empty and the dump uses the server's default path.
    if (q.exec(QStringLiteral("select current_schema()")) && q.next())
        s.schema = q.value(0).toString();
    return s;
}

// Chooses the Czech plural: "soubor" for 1, "soubory" for 2 to 4 and "souborů" for 5 and above.
// Example: 3 gives "soubory" and 7 gives "souborů".
QString filesAddedLine(int count)
{
    if (count <= 0)
        return QStringLiteral("Do archivu nebyl přidán žádný soubor.");
    if (count == 1)
        return QStringLiteral("Do archivu byl přidán 1 soubor.");
    if (count <= 4)
        return QStringLiteral("Do archivu byly přidány %1 soubory.").arg(count);
    return QStringLiteral("Do archivu bylo přidáno %1 souborů.").arg(count);
}

QString filesExtractedLine(int count)
{
    if (count <= 0)
        return QStringLiteral("Z archivu nebyl obnoven žádný soubor.");
    if (count == 1)
        return QStringLiteral("Z archivu byl obnoven 1 soubor.");
    if (count <= 4)
        return QStringLiteral("Z archivu byly obnoveny %1 soubory.").arg(count);
    return QStringLiteral("Z archivu bylo obnoveno %1 souborů.").arg(count);
}

QStringList ArchiveResult::messages() const
{
    QStringList m;
    // A cancelled run reports only that it stopped; its warnings and counts are left out.
    if (cancelled) {
        m << QStringLiteral("Archivace byla přerušena; archiv nebyl vytvořen.");
        return m;
    }
    // A failed run has filesAdded 0, so its first line says that no file was added, and the error
    // follows the warnings.
    m << filesAddedLine(filesAdded);
    m << warnings;
    if (!error.isEmpty())
        m << error;
    return m;
}

bool archiveRunning() { return g_busy.load(); }

// Steps in order: take the busy flag, check the name, sweep leftovers, collect the entries
// (database copy and layouts, or table dumps), write them to a part file, rename it. Any failure
// or stop returns with nothing renamed.
ArchiveResult makeArchive(const ArchiveSource &source, const QString &zipPath, const ArchiveProgress &progress)
{
    ArchiveResult r;
    BusyGuard busy;
    if (!busy.acquired()) {
        r.error = QStringLiteral("Archivace nebo obnova dat již probíhá; počkejte na její konec.");
        return r;
    }
    Reporter rep(progress);
    const QString zipFile = QFileInfo(zipPath).absoluteFilePath();
    // An empty name or the name of an existing folder is refused. A relative name is resolved
    // against the current directory.
    if (zipPath.trimmed().isEmpty() || QFileInfo(zipFile).isDir()) {
        r.error = QStringLiteral("Chybné jméno archivu: %1").arg(native(zipPath));
        return r;
    }

    // what goes into the archive: entry name and either a file or bytes
    struct Entry
    {
        QString name;
        QString file;
        QByteArray bytes;
    };
    // Each entry carries either a file path, read by libzip only during zip_close, or bytes kept
    // here.
    std::vector<Entry> entries;
    // Declared outside the branch so that the database copy still exists when zip_close reads it.
    std::unique_ptr<QTemporaryDir> work;
    // The sweep comes before this run creates temporaries of its own. A server source has no data
    // directory to sweep.
    removeLeftovers(source.backend == Database::Backend::SQLite ? source.dataDir : QString(), QFileInfo(zipFile).absolutePath());

    if (source.backend == Database::Backend::SQLite) {
        const QString dbFile = QDir(source.dataDir).filePath(QString::fromLatin1(kDbEntry));
        if (!QFileInfo::exists(dbFile)) {
            r.error = QStringLiteral("V datovém adresáři %1 nejsou data programu.").arg(native(source.dataDir));
            return r;
        }
        // the copy of the database lives only for the time of the work
        work = std::make_unique<QTemporaryDir>(tempTemplate(QDir::tempPath(), kArchiveWorkPrefix));
        if (!work->isValid()) {
            r.error = QStringLiteral("Dočasnou složku nelze vytvořit: %1").arg(work->errorString());
            return r;
        }
        const QString copy = work->filePath(QString::fromLatin1(kDbEntry));
        // Lets a stop come before the copy starts; (0, 0) reports a step with no known size.
        if (!rep.report(QStringLiteral("Kopie databáze"), 0, 0)) {
            r.cancelled = true;
            return r;
        }
        if (!snapshotSqlite(dbFile, copy, rep, r)) {
            r.cancelled = rep.cancelled;
            return r;
        }
        if (!rep.report(QStringLiteral("Kontrola kopie databáze"), 0, 0)) {
            r.cancelled = true;
            return r;
        }
        // A copy that fails the check is still archived, with a warning that it could not be
        // restored.
        const QString problem = checkDatabaseFile(copy);
        if (!problem.isEmpty())
            r.warnings << QStringLiteral("Kontrola kopie databáze: %1. Archiv tento stav obsahuje, obnovit jej nepůjde.").arg(problem);
        entries.push_back({QStringLiteral("%1/%2").arg(QLatin1String(kDirPrefix), QLatin1String(kDbEntry)), copy, {}});
        // the column layouts of the lists
        const QFileInfoList layouts = QDir(source.dataDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &fi : layouts) {
            if (!isLayoutFile(fi.fileName()))
                continue;
            QFile f(fi.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly)) {
                r.warnings << QStringLiteral("Soubor %1 nelze přečíst, do archivu nebyl přidán: %2").arg(native(fi.absoluteFilePath()), f.errorString());
                continue;
            }
            entries.push_back({QStringLiteral("%1/%2").arg(QLatin1String(kDirPrefix), fi.fileName()), {}, f.readAll()});
        }
    } else {
        std::vector<std::pair<QString, QByteArray>> files;
        if (!dumpServer(source, files, rep, r)) {
            r.cancelled = rep.cancelled;
            return r;
        }
        for (auto &f : files)
            entries.push_back({QStringLiteral("%1/%2").arg(QLatin1String(kDirPrefix), f.first), {}, std::move(f.second)});
    }

    // written under a temporary name of its folder and renamed when complete:
    // an existing archive of that name stays until then
    const QString part = zipPartPath(zipFile);
    int zerr = 0;
    // A part file left by an earlier process with the same number is truncated.
    zip_t *z = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!z) {
        zip_error_t e;
        // zip_open reports failure as a bare code, which is turned into libzip's text here.
        zip_error_init_with_code(&e, zerr);
        r.error = QStringLiteral("Archiv %1 nelze vytvořit: %2").arg(native(zipFile), QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return r;
    }
    for (const Entry &e : entries) {
        // A buffer source with freep 0 neither copies nor frees the bytes, so the entries must
        // outlive zip_close, and they do. A file source with length -1 reads the file to its end.
        zip_source_t *src = e.file.isEmpty() ? zip_source_buffer(z, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0)
                                             : zip_source_file(z, QFile::encodeName(e.file).constData(), 0, -1);
        const QByteArray name = e.name.toUtf8();
        // On success zip_file_add takes over the source; on failure it stays ours, so it is freed
        // here. zip_discard drops the archive before anything is written.
        if (!src || zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            r.error = QStringLiteral("Soubor %1 nelze přidat do archivu: %2").arg(e.name, QString::fromUtf8(zip_strerror(z)));
            zip_discard(z);
            return r;
        }
    }
    ZipCallbacks cb{&rep, QStringLiteral("Zápis archivu")};
    // Forced, so the writing step always shows, starting at 0 of 100.
    rep.report(cb.step, 0, 100);
    // libzip calls this at each 1% of progress and hands over a fraction from 0 to 1, scaled here
    // to 0 to 100.
    zip_register_progress_callback_with_state(
        z, 0.01,
        [](zip_t *, double done, void *p) {
            auto *c = static_cast<ZipCallbacks *>(p);
            c->rep->report(c->step, qint64(done * 100), 100, false);
        },
        nullptr, &cb);
    // Polled during zip_close; it re-sends the last percentage unforced, and returning 1 after a
    // stop makes zip_close give up.
    zip_register_cancel_callback_with_state(
        z,
        [](zip_t *, void *p) -> int {
            auto *c = static_cast<ZipCallbacks *>(p);
            return c->rep->report(c->step, c->rep->done, 100, false) ? 0 : 1;
        },
        nullptr, &cb);
    // A failed close leaves the handle open, so it is discarded, and the part file is removed.
    // rep.cancelled decides whether the outcome is a stop or an error.
    if (zip_close(z) < 0) {
        if (rep.cancelled) {
            r.cancelled = true;
        } else {
            r.error = QStringLiteral("Archiv %1 nelze zapsat: %2").arg(native(zipFile), tz::fileErrorText(QString::fromUtf8(zip_strerror(z))));
        }
        zip_discard(z);
        QFile::remove(part);
        return r;
    }
    std::error_code ec;
    // Renaming within one folder replaces any existing archive of that name only now, when the new
    // one is complete.
    std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(zipFile).toStdString(), ec);
    if (ec) {
        QFile::remove(part);
        r.error = QStringLiteral("Archiv %1 nelze zapsat: %2").arg(native(zipFile), tz::fileErrorText(QString::fromLocal8Bit(ec.message().c_str())));
        return r;
    }
    rep.report(cb.step, 100, 100);
    // Counts the database copy with the layouts, or the table files of a server.
    r.filesAdded = int(entries.size());
    r.ok = true;
    return r;
}

// --- Restore ----------------------------------------------------------------

namespace {

struct ZipReader
{
    // Every archive is opened read-only, so discarding on scope exit only closes it.
    zip_t *z = nullptr;
    ~ZipReader()
    {
        if (z)
            zip_discard(z);
    }
};

enum class EntryKind { Skip, Database, Layout, Table };

// The kind of an entry and the file name it is written under; an error text
// for a name that the restore does not accept.
EntryKind classify(const QString &rawName, QString &file, QString &error)
{
    // Backslashes count as separators, so "DATAZZ\zseznam.dat" is read as "DATAZZ/zseznam.dat".
    QString n = rawName;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Names starting with "/" or a drive letter, and (below) any "." or ".." part, are refused.
    // This way tmp.filePath(file) can only name a file directly in the extraction folder.
    if (n.startsWith(QLatin1Char('/')) || drive.match(n).hasMatch()) {
        error = QStringLiteral("Archiv obsahuje soubor s absolutní cestou: %1").arg(rawName);
        return EntryKind::Skip;
    }
    QStringList parts = n.split(QLatin1Char('/'));
    for (const QString &p : std::as_const(parts))
        if (p == QLatin1String("..") || p == QLatin1String(".")) {
            error = QStringLiteral("Archiv obsahuje soubor s nepřípustnou cestou: %1").arg(rawName);
            return EntryKind::Skip;
        }
    // The leading "datazz" folder is dropped in any case. Example: "DATAZZ/zseznam.dat" leaves
    // ["zseznam.dat"], and "datazz/" leaves [""].
    if (parts.size() > 1 && parts.first().compare(QLatin1String(kDirPrefix), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.size() == 1 && parts.first().isEmpty())
        return EntryKind::Skip; // the folder "datazz/" itself
    // Anything still in a subfolder, or any other folder at the top, is unexpected. Example:
    // "jine/x.json" keeps two parts.
    if (parts.size() != 1 || parts.first().isEmpty()) {
        error = QStringLiteral("Archiv obsahuje neočekávaný soubor: %1").arg(rawName);
        return EntryKind::Skip;
    }
    file = parts.first();
    if (file.compare(QLatin1String(kDbEntry), Qt::CaseInsensitive) == 0) {
        // The database keeps the program's own spelling whatever case the archive used.
        file = QString::fromLatin1(kDbEntry);
        return EntryKind::Database;
    }
    if (isLayoutFile(file))
        return EntryKind::Layout;
    // A table file must be an identifier followed by ".json", e.g. "firmy.json". Any other name
    // stops the restore with an error.
    static const QRegularExpression table(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\.json$"), QRegularExpression::CaseInsensitiveOption);
    if (table.match(file).hasMatch())
        return EntryKind::Table;
    error = QStringLiteral("Archiv obsahuje neočekávaný soubor: %1").arg(rawName);
    return EntryKind::Skip;
}

struct Accepted
{
    // The entry's position in the archive, used to stat and open it.
    zip_uint64_t index;
    EntryKind kind;
    // The cleaned name, which is the file name in the extraction folder and the key for the
    // duplicate check.
    QString file;
};

// Reads one entry whole; false with the library's text.
bool readEntry(zip_t *z, const Accepted &a, QIODevice &out, QString &error, const RestoreStop &stop = {})
{
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is taken first so that it can be compared with the bytes actually read.
    if (zip_stat_index(z, a.index, 0, &st) < 0) {
        error = QString::fromUtf8(zip_strerror(z));
        return false;
    }
    zip_file_t *f = zip_fopen_index(z, a.index, 0);
    if (!f) {
        error = QString::fromUtf8(zip_strerror(z));
        return false;
    }
    char buf[65536];
    zip_int64_t n;
    zip_uint64_t total = 0;
    // The stop is asked once per 64 KiB read, and a short write to `out` fails at once.
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
        if (stop && stop()) {
            error = QStringLiteral("přerušeno");
            zip_fclose(f);
            return false;
        }
        if (out.write(buf, n) != n) {
            error = out.errorString();
            zip_fclose(f);
            return false;
        }
        total += zip_uint64_t(n);
    }
    // A negative zip_fread result is a read or decompression error of this entry.
    if (n < 0) {
        error = QString::fromUtf8(zip_file_strerror(f));
        zip_fclose(f);
        return false;
    }
    if (zip_fclose(f) != 0) {
        error = QString::fromUtf8(zip_strerror(z));
        return false;
    }
    // A total that differs from the declared size means a damaged entry, even when every read
    // succeeded.
    if ((st.valid & ZIP_STAT_SIZE) && total != st.size) {
        error = QStringLiteral("nesouhlasí délka souboru");
        return false;
    }
    return true;
}

// Each failure before the swap adds this sentence, saying that the data are unchanged.
QString unchanged(const QString &why) { return why + QStringLiteral(" Data se nezměnila."); }
QString cancelled() { return unchanged(QStringLiteral("Obnova dat byla přerušena.")); }

// Errors are ignored here; an empty list can mean none found or failure.
QStringList sqliteNames(sqlite3 *h, const char *sql)
{
    QStringList rows;
    QString error;
    sqliteRows(h, sql, rows, error);
    return rows;
}

// The database of an archive, extracted into `folder`, against the program's
// own schema: every table and column the program uses, after the schema step
// an older database gets at the next start (tried on a copy: the archive's
// data are restored as they are), and no trigger or view (the program creates
// none; a trigger would run on the next write). Tables and indexes of other
// programs' data are kept. Empty when it fits; otherwise the reason.
QString checkProgramSchema(const QString &folder)
{
    const QString file = QDir(folder).filePath(QLatin1String(kDbEntry));
    {
        SqliteHandle h;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return QStringLiteral("databázi nelze otevřít: %1").arg(h.error());
        // before anything is written to it
        const QStringList foreign = sqliteNames(
            h.h, "select case type when 'trigger' then 'spoušť ' when 'view' then 'pohled ' else type || ' ' end || name "
                 "from sqlite_master where type not in ('table', 'index') order by name");
        if (!foreign.isEmpty())
            return QStringLiteral("obsahuje objekty, které program nevytváří (%1)").arg(foreign.join(QStringLiteral(", ")));
    }
    // Gives the two connections of each call names not used by an earlier call.
    static std::atomic<int> serial{0};
    const int n = ++serial;
    // The reference schema is built in the system temporary folder. The trial copy sits in the
    // extraction folder and is removed with it.
    QTemporaryDir refDir(tempTemplate(QDir::tempPath(), kRestoreWorkPrefix)), copyDir(QDir(folder).filePath(QStringLiteral("kontrola-XXXXXX")));
    if (!refDir.isValid() || !copyDir.isValid())
        return QStringLiteral("schéma programu nelze připravit: %1").arg(refDir.isValid() ? copyDir.errorString() : refDir.errorString());
    if (!QFile::copy(file, copyDir.filePath(QLatin1String(kDbEntry))))
        return QStringLiteral("databázi nelze zkopírovat pro kontrolu");
    QString problem;
    {
        Database ref(QStringLiteral("tz_restore_schema_%1").arg(n));
        Database candidate(QStringLiteral("tz_restore_candidate_%1").arg(n));
        try {
            ref.openSqlite(refDir.path());
            // The reference database gets a fresh schema and then the same schema step the
            // candidate gets, so both stand at today's schema.
            tz::db::installSchema(ref);
            applySchemaStep(ref, QDate::currentDate());
            candidate.openSqlite(copyDir.path());
            applySchemaStep(candidate, QDate::currentDate());
        } catch (const tz::db::Error &e) {
            return QStringLiteral("databázi nelze převést na schéma programu: %1").arg(e.userText());
        }
        QStringList missing;
        // Only what the reference has must exist in the candidate; extra tables and columns do not
        // matter. At most eight missing items are named.
        for (const QString &t : ref.tableNames()) {
            const tz::db::TableInfo *have = candidate.table(t);
            if (!have) {
                missing << QStringLiteral("tabulka %1").arg(t);
                continue;
            }
            for (const tz::db::ColumnInfo &c : ref.table(t)->columns)
                if (!have->column(c.name))
                    missing << QStringLiteral("sloupec %1.%2").arg(t, c.name);
        }
        if (!missing.isEmpty())
            problem = QStringLiteral("chybí %1").arg(missing.mid(0, 8).join(QStringLiteral(", ")));
    }
    return problem;
}

// Where the data replaced by a restore are kept: beside the data directory,
// named by the directory and the moment.
QString keptCopyPath(const QString &dataDir)
{
    // Example: for a data directory named "data", the copy is "data-pred-obnovou-<moment>.sqlite"
    // in its parent. If that name is taken, "-2", then "-3" and so on are appended.
    const QDir dir(dataDir);
    QDir parent = dir;
    parent.cdUp();
    const QString base = dir.dirName() + QStringLiteral("-pred-obnovou-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = parent.filePath(base + QStringLiteral(".sqlite"));
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = parent.filePath(base + QStringLiteral("-%1.sqlite").arg(i));
    return path;
}

// The name of a file of the data directory as it is already spelled there.
QString existingName(const QString &dir, const QString &file)
{
    // The existing spelling is kept, so on a case-sensitive file system a restored "ZSEZNAM.DAT"
    // replaces "Zseznam.dat" instead of lying beside it.
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &n : names)
        if (n.compare(file, Qt::CaseInsensitive) == 0)
            return n;
    return file;
}

// Replaces the server's tables by those of the archive in one transaction.
void restoreServer(Database &db, const QList<QJsonObject> &tables, RestoreResult &r)
{
    // Every table is emptied and refilled inside this transaction. An exception leaves before
    // commit.
    tz::db::Transaction tx(db, true);
    QSqlDatabase h = db.handle();
    for (const QJsonObject &t : tables) {
        // restoreArchive has already checked that every table and column named in a document
        // exists on the server.
        const tz::db::TableInfo *ti = db.table(t.value(QStringLiteral("table")).toString());
        QStringList cols, marks;
        QVector<tz::db::FieldType> types;
        // The insert lists only the archive's columns, in the archive's order, which is also the
        // order of each row's values. Columns the archive lacks get the server's defaults.
        for (const QJsonValue &c : t.value(QStringLiteral("columns")).toArray()) {
            const tz::db::ColumnInfo *ci = ti->column(c.toObject().value(QStringLiteral("name")).toString());
            cols << quoted(ci->name);
            marks << QStringLiteral("?");
            types << ci->type;
        }
        QSqlQuery del(h);
        // All existing rows go before the archive's rows are inserted.
        if (!del.exec(QStringLiteral("delete from %1").arg(quoted(ti->name))))
            Database::fail(QStringLiteral("Tabulku %1 nelze vyprázdnit").arg(ti->name), del.lastError());
        QSqlQuery ins(h);
        if (!ins.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(quoted(ti->name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
            Database::fail(QStringLiteral("Do tabulky %1 nelze zapisovat").arg(ti->name), ins.lastError());
        for (const QJsonValue &rowValue : t.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray row = rowValue.toArray();
            for (int i = 0; i < types.size(); ++i)
                ins.bindValue(i, db.bindValue(fromJson(row.at(i), types[i])));
            if (!ins.exec())
                Database::fail(QStringLiteral("Řádek tabulky %1 nelze zapsat").arg(ti->name), ins.lastError());
        }
        // the next automatic key follows the restored rows
        for (const tz::db::ColumnInfo &ci : ti->columns)
            if (ci.type == tz::db::FieldType::AutoInc) {
                QSqlQuery s(h);
                // setval with false makes the next key exactly max + 1: with a highest key of 41
                // the next is 42, and an empty table starts at 1. pg_get_serial_sequence takes the
                // table as a text literal, so the quoted name has its single quotes doubled.
                if (!s.exec(QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%3), 0) + 1, false) from %4")
                                .arg(QString(quoted(ti->name)).replace(QLatin1Char('\''), QStringLiteral("''")), ci.name, quoted(ci.name), quoted(ti->name))))
                    Database::fail(QStringLiteral("Řadu klíčů tabulky %1 nelze nastavit").arg(ti->name), s.lastError());
            }
    }
    tx.commit();
    // Counts the table documents written.
    r.filesExtracted = int(tables.size());
}

} // namespace

QString restoreQuestion(const QString &zipPath)
{
    return QStringLiteral("Obnova z archivu %1 přepíše všechna data programu stavem uloženým v archivu. "
                          "Změny provedené od jeho pořízení budou ztraceny.\n\nOpravdu chcete data obnovit?")
        .arg(native(zipPath));
}

// Order of work: confirmation, busy flag, open and check the archive's entries, then either the
// server path or the SQLite path. The SQLite path runs extract, checks, last stop, swap, layouts
// and reopen. Before the swap, every failure returns with the data unchanged.
RestoreResult restoreArchive(Database &db, const QString &zipPath, bool confirmed, const RestoreStop &stop)
{
    RestoreResult r;
    if (!confirmed) {
        r.message = unchanged(QStringLiteral("Obnova dat nebyla potvrzena."));
        return r;
    }
    BusyGuard busy;
    if (!busy.acquired()) {
        r.message = unchanged(QStringLiteral("Právě probíhá archivace dat; obnovu spusťte až po jejím skončení."));
        return r;
    }
    const bool server = db.backend() == Database::Backend::PostgreSQL;
    if (!db.isOpen() && !server && db.dataDir().isEmpty()) {
        r.message = unchanged(QStringLiteral("Databáze není otevřena."));
        return r;
    }

    ZipReader zr;
    int zerr = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks of the archive's structure on
    // opening.
    zr.z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!zr.z) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        r.message = unchanged(QStringLiteral("Soubor %1 není čitelný archiv ZIP: %2.").arg(native(zipPath), QString::fromUtf8(zip_error_strerror(&e))));
        zip_error_fini(&e);
        return r;
    }
    // A negative count (an error) is treated like an empty archive.
    const zip_int64_t count = zip_get_num_entries(zr.z, 0);
    if (count <= 0) {
        r.message = QStringLiteral("Error - no files in the Zip file");
        return r;
    }

    // only the expected entries, each once
    QVector<Accepted> accepted;
    QSet<QString> seen;
    int databases = 0, tables = 0;
    // A single bad name or duplicate stops the whole restore before anything is written.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(zr.z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            r.message = unchanged(QStringLiteral("Archiv %1 je poškozen: %2.").arg(native(zipPath), QString::fromUtf8(zip_strerror(zr.z))));
            return r;
        }
        QString file, error;
        const EntryKind kind = classify(QString::fromUtf8(raw), file, error);
        if (!error.isEmpty()) {
            r.message = unchanged(error + QLatin1Char('.'));
            return r;
        }
        if (kind == EntryKind::Skip)
            continue;
        // Duplicates are found without regard to case: "Zseznam.dat" and "ZSEZNAM.DAT" count as
        // the same file.
        if (seen.contains(file.toLower())) {
            r.message = unchanged(QStringLiteral("Archiv obsahuje soubor %1 vícekrát.").arg(file));
            return r;
        }
        seen.insert(file.toLower());
        // A SQLite archive is told apart from a server archive by these counts: a database entry
        // against table documents.
        databases += kind == EntryKind::Database;
        tables += kind == EntryKind::Table;
        accepted.push_back({zip_uint64_t(i), kind, file});
    }
    if (server && databases > 0) {
        r.message = unchanged(QStringLiteral("Archiv obsahuje data z jednoho počítače (SQLite); do databáze na serveru PostgreSQL jej nelze obnovit."));
        return r;
    }
    if (!server && tables > 0) {
        r.message = unchanged(QStringLiteral("Archiv obsahuje data databáze na serveru PostgreSQL; do datového adresáře jej nelze obnovit."));
        return r;
    }
    if (!server && databases == 0) {
        r.message = unchanged(QStringLiteral("Archiv %1 neobsahuje databázi programu (%2).").arg(native(zipPath), QLatin1String(kDbEntry)));
        return r;
    }

    if (server) {
        // the server's tables as this version of the program has them, so that
        // an archive of any older version fits a database made by any newer one
        try {
            // The schema step runs before the documents are checked, so that every table and
            // column of an older archive is found.
            applySchemaStep(db, QDate::currentDate());
        } catch (const tz::db::Error &e) {
            r.message = unchanged(QStringLiteral("Databázi nelze převést na schéma programu: %1").arg(e.userText()));
            return r;
        }
        // every table file read and checked against the server's tables first
        QList<QJsonObject> docs;
        for (const Accepted &a : std::as_const(accepted)) {
            if (a.kind != EntryKind::Table)
                continue;
            // Each table document is read whole into memory.
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            QString error;
            if (!readEntry(zr.z, a, buf, error)) {
                r.message = unchanged(QStringLiteral("Archiv je poškozen (%1): %2.").arg(a.file, error));
                return r;
            }
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
            const QJsonObject o = doc.object();
            const tz::db::TableInfo *ti = db.table(o.value(QStringLiteral("table")).toString());
            // The table must be known, its rows an array and its entry name its table name plus
            // ".json" (chopped(5) drops the extension). Example: "firmy.json" fits the table
            // "FIRMY". When ti is null, ok is already false, so the column checks below never use
            // ti.
            bool ok = doc.isObject() && ti && o.value(QStringLiteral("rows")).isArray()
                && ti->name.compare(a.file.chopped(5), Qt::CaseInsensitive) == 0;
            const QJsonArray cols = o.value(QStringLiteral("columns")).toArray();
            for (const QJsonValue &c : cols)
                ok = ok && ti->column(c.toObject().value(QStringLiteral("name")).toString());
            // Every row must have exactly one value per listed column; restoreServer reads them by
            // position.
            for (const QJsonValue &row : o.value(QStringLiteral("rows")).toArray())
                ok = ok && row.isArray() && row.toArray().size() == cols.size();
            if (!ok) {
                r.message = unchanged(QStringLiteral("Soubor %1 archivu neodpovídá žádné tabulce databáze.").arg(a.file));
                return r;
            }
            docs << o;
        }
        QStringList missing;
        // Every main table must be present in the archive, so an archive of other data cannot
        // empty the program's tables.
        for (const char *t : kMainTables) {
            bool found = false;
            for (const QJsonObject &o : std::as_const(docs))
                found = found || o.value(QStringLiteral("table")).toString().compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
            if (!found)
                missing << QString::fromLatin1(t);
        }
        if (!missing.isEmpty()) {
            r.message = unchanged(QStringLiteral("Archiv neobsahuje data programu TAVO ZZ (chybí tabulky %1).").arg(missing.join(QStringLiteral(", "))));
            return r;
        }
        try {
            restoreServer(db, docs, r);
        } catch (const tz::db::Error &e) {
            r.message = unchanged(e.userText());
            return r;
        }
        // The server's data changed only if restoreServer returned without throwing.
        r.ok = r.changed = true;
        r.message = filesExtractedLine(r.filesExtracted);
        return r;
    }

    // SQLite: extract into a folder of the data directory, check, swap
    const QString dataDir = db.dataDir();
    // Leftovers of earlier runs go first; the archive's folder is swept too, for parts of an
    // archive written there.
    removeLeftovers(dataDir, QFileInfo(zipPath).absolutePath());
    // The extraction folder lies inside the data directory, so layout files can later be renamed
    // into place on the same file system.
    QTemporaryDir tmp(tempTemplate(dataDir, kRestoreDirPrefix));
    if (!tmp.isValid()) {
        r.message = unchanged(QStringLiteral("V datovém adresáři %1 nelze vytvořit dočasnou složku: %2.").arg(native(dataDir), tmp.errorString()));
        return r;
    }
    // the sizes the archive declares must fit on the disk
    qint64 needed = 0;
    // Sums the sizes the archive declares, each capped at 2^62; entries whose size can't be read
    // add nothing.
    for (const Accepted &a : std::as_const(accepted)) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zr.z, a.index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            needed += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
    }
    const qint64 available = QStorageInfo(dataDir).bytesAvailable();
    // A negative free space means it is unknown, and the check is skipped. The need is rounded up
    // and the free space down to whole MB.
    if (available >= 0 && needed > available) {
        r.message = unchanged(QStringLiteral("Na disku není dost místa pro obnovu (potřeba %1 MB, volno %2 MB).")
                                  .arg(needed / (1024 * 1024) + 1)
                                  .arg(available / (1024 * 1024)));
        return r;
    }
    for (const Accepted &a : std::as_const(accepted)) {
        QFile out(tmp.filePath(a.file));
        QString error;
        if (!out.open(QIODevice::WriteOnly)) {
            r.message = unchanged(QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(native(out.fileName()), out.errorString()));
            return r;
        }
        if (!readEntry(zr.z, a, out, error, stop)) {
            // A failed read is a stop only if the stop callback says so now; otherwise it is
            // damage.
            r.cancelled = stop && stop();
            r.message = r.cancelled ? cancelled() : unchanged(QStringLiteral("Archiv je poškozen (%1): %2.").arg(a.file, error));
            return r;
        }
        // The write is flushed now, so a full disk shows here and not when the file closes.
        if (!out.flush()) {
            r.message = unchanged(QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(native(out.fileName()), out.errorString()));
            return r;
        }
    }
    if (stop && stop()) {
        r.cancelled = true;
        r.message = cancelled();
        return r;
    }
    // The same integrity and main-table check that archiving makes.
    QString problem = checkDatabaseFile(tmp.filePath(QLatin1String(kDbEntry)));
    if (!problem.isEmpty()) {
        r.message = unchanged(QStringLiteral("Archiv %1 neobsahuje platná data: %2.").arg(native(zipPath), problem));
        return r;
    }
    problem = checkProgramSchema(tmp.path());
    if (!problem.isEmpty()) {
        r.message = unchanged(QStringLiteral("Archiv %1 neobsahuje data tohoto programu: databáze %2.").arg(native(zipPath), problem));
        return r;
    }
    // the last moment a stop leaves the data as they were; the swap is then carried through
    if (stop && stop()) {
        r.cancelled = true;
        r.message = cancelled();
        return r;
    }

    // The swap: the archive's data written over the database's in one write
    // transaction of the engine (its backup copy), not a new file in its
    // place, so that the connections of other processes (an open window, the
    // command line) and the write-ahead journal stay sound: they see the
    // restored data with their next read. The data generation is raised so
    // that they notice the restore.
    const QString live = QDir(dataDir).filePath(QLatin1String(kDbEntry));
    // Our own connection is closed so that it holds no lock during the swap; it is reopened below
    // in every case.
    db.close();
    QString swapError, keptCopy;
    {
        SqliteHandle dest, src;
        QStringList rows;
        QString error;
        auto pragma = [&rows, &error](sqlite3 *h, const char *sql) {
            rows.clear();
            return sqliteRows(h, sql, rows, error) && !rows.isEmpty() ? rows.first().toLongLong() : qint64(-1);
        };
        if (sqlite3_open_v2(QFile::encodeName(live).constData(), &dest.h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            swapError = QStringLiteral("Databázi nelze otevřít: %1").arg(dest.error());
        } else if (sqlite3_open_v2(QFile::encodeName(tmp.filePath(QLatin1String(kDbEntry))).constData(), &src.h,
                                   SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            swapError = QStringLiteral("Databázi archivu nelze otevřít: %1").arg(src.error());
        } else {
            sqlite3_busy_timeout(dest.h, 10000);
            // The live database's generation; -1 (unreadable) counts as 0.
            const qint64 generation = qMax<qint64>(0, pragma(dest.h, "pragma user_version"));
            const qint64 pageSize = pragma(dest.h, "pragma page_size");
            // The extracted copy gets a rollback journal before its pages are copied.
            pragma(src.h, "pragma journal_mode=delete");
            if (pageSize > 0 && pragma(src.h, "pragma page_size") != pageSize) {
                // a journalled database takes only pages of its own size
                pragma(src.h, QByteArray("pragma page_size=" + QByteArray::number(pageSize)).constData());
                // Rebuilds the copy so that its pages take the new size.
                sqlite3_exec(src.h, "vacuum", nullptr, nullptr, nullptr);
            }
            const QByteArray raise = "pragma user_version=" + QByteArray::number((generation + 1) % 2000000000);
            sqlite3_exec(src.h, raise.constData(), nullptr, nullptr, nullptr);
            // the data replaced are kept beside the data directory: the restore can be undone
            // written in the temporary folder first: a cut run leaves no half copy beside the data
            keptCopy = keptCopyPath(dataDir);
            const QString keptPart = tmp.filePath(QStringLiteral("pred-obnovou.sqlite"));
            sqlite3_stmt *keep = nullptr;
            const QByteArray keepName = QFile::encodeName(keptPart);
            // The current data are copied from one read transaction of the live database into the
            // extraction folder, then moved beside the data directory.
            int rc = sqlite3_prepare_v2(dest.h, "vacuum into ?1", -1, &keep, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_bind_text(keep, 1, keepName.constData(), int(keepName.size()), SQLITE_TRANSIENT);
            if (rc == SQLITE_OK)
                rc = sqlite3_step(keep) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
            sqlite3_finalize(keep);
            QString keepError = rc == SQLITE_OK ? QString() : dest.error();
            if (rc == SQLITE_OK) {
                std::error_code ec;
                const auto from = QFile::encodeName(keptPart).toStdString(), to = QFile::encodeName(keptCopy).toStdString();
                std::filesystem::rename(from, to, ec);
                if (ec) {
                    // another file system beside the data directory
                    ec.clear();
                    // If rename fails, a copy is tried instead; the original in the extraction
                    // folder then goes away with that folder.
                    std::filesystem::copy_file(from, to, ec);
                }
                if (ec) {
                    rc = SQLITE_ERROR;
                    keepError = QString::fromLocal8Bit(ec.message().c_str());
                }
            }
            sqlite3_backup *b = nullptr;
            // Without a kept copy the restore does not go on, and any partial copy is removed.
            if (rc != SQLITE_OK) {
                swapError = QStringLiteral("Dosavadní data nelze uložit do %1: %2").arg(native(keptCopy), keepError);
                QFile::remove(keptCopy);
                keptCopy.clear();
            } else if (!(b = sqlite3_backup_init(dest.h, "main", src.h, "main"))) {
                swapError = QStringLiteral("Databázi nelze nahradit: %1").arg(dest.error());
            } else {
                // A step of -1 copies every page in one go within one write transaction on the
                // live database, so other connections see either the old data or the new.
                rc = sqlite3_backup_step(b, -1);
                sqlite3_backup_finish(b);
                if (rc == SQLITE_DONE)
                    r.changed = true;
                else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    swapError = QStringLiteral("Data právě zapisuje jiný program (%1).").arg(QString::fromUtf8(sqlite3_errstr(rc)));
                else
                    swapError = QStringLiteral("Databázi nelze nahradit: %1").arg(dest.error());
            }
            if (!r.changed && !keptCopy.isEmpty()) {
                // nothing replaced: nothing to keep
                QFile::remove(keptCopy);
                keptCopy.clear();
            }
        }
    }
    // Layout files are moved only after the database was replaced. A layout that can't be moved
    // becomes a warning, because the database is already restored.
    if (r.changed) {
        r.warnings << QStringLiteral("Dosavadní data jsou uložena v souboru %1; obnovu lze vrátit jejich vrácením na místo "
                                     "databáze. Soubor odstraňte, až jej nebudete potřebovat.")
                          .arg(native(keptCopy));
        // The database counts as the first restored file; each layout moved adds one.
        r.filesExtracted = 1;
        for (const Accepted &a : std::as_const(accepted)) {
            if (a.kind != EntryKind::Layout)
                continue;
            const QString target = QDir(dataDir).filePath(existingName(dataDir, a.file));
            std::error_code ec;
            std::filesystem::rename(QFile::encodeName(tmp.filePath(a.file)).toStdString(), QFile::encodeName(target).toStdString(), ec);
            if (ec)
                r.warnings << QStringLiteral("Soubor %1 nelze obnovit: %2").arg(native(target), QString::fromLocal8Bit(ec.message().c_str()));
            else
                ++r.filesExtracted;
        }
    }
    // the connection is open again whatever happened
    QString reopenError;
    try {
        // Our own connection is reopened whether or not the swap succeeded.
        db.openSqlite(dataDir);
    } catch (const tz::db::Error &e) {
        reopenError = e.userText();
    }
    // Every branch that leaves the data unchanged has set swapError.
    if (!r.changed) {
        r.message = unchanged(swapError);
    } else {
        // A restore that changed the data but could not reopen the connection counts as not ok;
        // the data stay restored and a warning says why.
        r.ok = reopenError.isEmpty();
        r.message = filesExtractedLine(r.filesExtracted);
    }
    if (!reopenError.isEmpty())
        r.warnings << QStringLiteral("Databázi nelze znovu otevřít: %1").arg(reopenError);
    return r;
}

} // namespace tz::app
