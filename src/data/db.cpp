/*
 * Wraps one named Qt SQL connection that reaches either a local SQLite file or a PostgreSQL
 * server, and runs the program's SQL on it after translateSql has rewritten it and the
 * engine-specific values have been bound. Each statement runs inside a Wait, which arms a
 * ServerDeadline thread for the server connection; if the server goes silent, the socket is cut
 * and failed() reports a lost connection instead of the engine's error. Transactions nest through
 * a depth counter: only the outermost begin, commit or rollback reaches the engine, and an inner
 * rollback makes the whole transaction rollback-only. Outside a transaction, open list reads are
 * finished first, and the SQLite file is checked for having been replaced or restored, in which
 * case it is reopened. A catalog of tables, columns, keys and per-name column types is rebuilt on
 * every open and after DDL.
 */
#include "db.h"
#include "sqltranslate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tz::db {

// Watches the waits of a server connection from a thread of its own. When a
// wait passes its deadline the connection's socket is shut down: libpq's
// blocking wait then returns at once with a broken connection, which a
// cancel request (sent over a new connection, through the same silent
// network) could not achieve.
class ServerDeadline
{
public:
    // The thread starts in the body, after every member is initialised, so run() finds a ready
    // mutex, zero depth and clear flags.
    ServerDeadline(int socket, int ms) : m_socket(socket), m_ms(ms) { m_thread = std::thread([this] { run(); }); }
    // The destructor joins the thread, so no shutdown can happen once the object is gone;
    // Database::close drops the deadline before it closes the connection.
    ~ServerDeadline()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    // Waits nest: each arm adds one to the depth and moves the deadline to now plus m_ms, so the
    // latest arm counts. For example, with m_ms 40000, an outer arm at 0 s and an inner one at 5 s
    // give a deadline of 45 s.
    void arm()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            ++m_depth;
            m_due = Clock::now() + std::chrono::milliseconds(m_ms);
        }
        m_cv.notify_all();
    }
    // Leaves m_due as it is; the deadline only matters while the depth is above zero, and a
    // release at zero is ignored.
    void release()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            if (m_depth > 0)
                --m_depth;
        }
        m_cv.notify_all();
    }
    // Once set, this is never cleared for the object's lifetime; a reopened connection gets a new
    // ServerDeadline.
    bool fired() const { return m_fired.load(); }

private:
    using Clock = std::chrono::steady_clock;
    // With nothing armed, or after firing, the thread sleeps with no timeout, so it fires at most
    // once. Otherwise it sleeps until the due time and fires only if, on waking, it is not
    // stopping, a wait is still open, and the deadline is unchanged and passed. A re-arm, a
    // release, a stop or a spurious wakeup just loops again.
    void run()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        while (!m_stop) {
            if (m_depth == 0 || m_fired) {
                m_cv.wait(l);
                continue;
            }
            // The deadline is copied so that an arm made during the wait shows up as m_due != due
            // and does not fire on the old time.
            const Clock::time_point due = m_due;
            m_cv.wait_until(l, due);
            if (!m_stop && m_depth > 0 && m_due == due && Clock::now() >= due) {
                // told before the socket goes: the waiting statement wakes at
                // once and must find the reason already set
                m_fired = true;
                ::shutdown(m_socket, SHUT_RDWR);
            }
        }
    }

    // The descriptor of libpq's connection; it is only shut down here and never closed, and libpq
    // keeps ownership.
    const int m_socket;
    const int m_ms;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    Clock::time_point m_due{};
    // The number of Wait objects now open on this connection.
    int m_depth = 0;
    bool m_stop = false;
    // Atomic because fired() reads it from the statement's thread without taking the mutex.
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// The driver's handle of a server connection (Qt names the type after libpq's struct).
static bool isPgConn(const QVariant &h)
{
    // The driver's handle is recognised by its QVariant type name; both spellings of libpq's type
    // are accepted.
    return qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0;
}

// libpq's handle of an open server connection (nullptr otherwise).
static PGconn *serverHandle(const QSqlDatabase &d)
{
    // Gives nullptr for a closed connection or one whose driver handle is not libpq's (such as
    // SQLite), so it can be called on any connection.
    if (!d.isOpen())
        return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || !isPgConn(h))
        return nullptr;
    // The variant holds a PGconn pointer; constData points at that pointer, not at the connection.
    return *static_cast<PGconn *const *>(h.constData());
}

// Scoped guard around one engine call; with no deadline (SQLite, or a connection with no socket)
// it does nothing.
Database::Wait::Wait(const Database &db) : m_deadline(db.m_deadline.get())
{
    if (m_deadline)
        m_deadline->arm();
}

Database::Wait::~Wait()
{
    if (m_deadline)
        m_deadline->release();
}

// True only for a server connection whose watchdog cut the socket.
bool Database::serverWentSilent() const
{
    return m_deadline && m_deadline->fired();
}

// Only server connections can break; such a connection counts as broken if the watchdog fired or
// libpq already reports CONNECTION_BAD.
bool Database::isBroken() const
{
    if (m_backend != Backend::PostgreSQL || !QSqlDatabase::contains(m_name))
        return false;
    if (serverWentSilent())
        return true;
    PGconn *c = serverHandle(handle());
    return c && PQstatus(c) == CONNECTION_BAD;
}

// Only SQLite queries are made forward-only; on PostgreSQL the query keeps Qt's default.
QSqlQuery Database::rowQuery() const
{
    QSqlQuery q(handle());
    q.setForwardOnly(m_backend == Backend::SQLite);
    return q;
}

// next() returning false means either the end of the rows or an error; this tells them apart and
// throws rather than let a truncated list pass as complete.
void Database::checkRowsEnd(const QSqlQuery &q, const QString &what)
{
    if (q.lastError().isValid())
        fail(QStringLiteral("%1: čtení řádků skončilo chybou, seznam by nebyl úplný").arg(what), q.lastError());
}

// After the watchdog fired, the engine's error only reflects the cut socket, so it is replaced by
// a lost-connection error naming the deadline in whole seconds (40000 ms gives 40). onServerSilent
// is called once per connection, because openPostgres resets m_silenceTold. Every path ends in a
// throw.
void Database::failed(const QString &what, const QSqlError &err) const
{
    if (serverWentSilent()) {
        Error e(QStringLiteral("Databázový server přestal odpovídat (%1): přes %2 s nepřišla žádná odpověď, proto "
                               "program spojení ukončil. Rozpracovaná operace se neprovedla a nic z ní nebylo uloženo.")
                    .arg(description())
                    .arg(m_answerDeadlineMs / 1000),
                err.text());
        e.setSituation(EngineSituation::ConnectionLost);
        if (!m_silenceTold) {
            m_silenceTold = true;
            if (onServerSilent)
                onServerSilent(e.message());
        }
        throw e;
    }
    fail(what, err);
}

// AutoInc counts as numeric; Date and Boolean do not.
bool isNumeric(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float;
}

// Unknown, and any value outside the listed cases, gives "unknown".
QString typeName(FieldType t)
{
    switch (t) {
    case FieldType::String: return QStringLiteral("string");
    case FieldType::SmallInt: return QStringLiteral("smallint");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::AutoInc: return QStringLiteral("autoinc");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Memo: return QStringLiteral("memo");
    case FieldType::Graphic: return QStringLiteral("graphic");
    case FieldType::Blob: return QStringLiteral("blob");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// what() carries both texts joined by ": ", or just the message when the engine text is empty.
Error::Error(const QString &message, const QString &engineText)
    : std::runtime_error((engineText.isEmpty() ? message : message + QLatin1String(": ") + engineText).toStdString()),
      m_message(message), m_engineText(engineText)
{
}

// With no engine text, or with a recognised situation and a message, only the message is shown.
// Otherwise the two are joined by a blank line: situation Other, message "X" and engine "Y" give
// "X", an empty line, then "Y". An empty message leaves only the engine text.
QString Error::userText() const
{
    if (m_engineText.isEmpty() || (m_situation != EngineSituation::Other && !m_message.isEmpty()))
        return m_message;
    if (m_message.isEmpty())
        return m_engineText;
    return m_message + QLatin1String("\n\n") + m_engineText;
}

// A case-insensitive linear search that returns the first match; the pointer points into columns
// and is valid only while the TableInfo is unchanged.
const ColumnInfo *TableInfo::column(const QString &n) const
{
    for (const ColumnInfo &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// One leading colon is dropped, so ":id" and "id" name the same parameter.
static QString bareName(const QString &n)
{
    return n.startsWith(QLatin1Char(':')) ? n.mid(1) : n;
}

// Goes through set(), so a name repeated in the list keeps its first position and its last value.
Params::Params(std::initializer_list<std::pair<QString, QVariant>> init)
{
    for (const auto &p : init)
        set(p.first, p.second);
}

// Names match case-insensitively; an existing entry keeps its first spelling and place and only
// its value changes, so insertion order is kept.
void Params::set(const QString &name, const QVariant &value)
{
    const QString n = bareName(name);
    for (auto &p : m_items)
        if (p.first.compare(n, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_items.push_back({n, value});
}

bool Params::contains(const QString &name) const
{
    const QString n = bareName(name);
    for (const auto &p : m_items)
        if (p.first.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A missing name gives an invalid QVariant; contains() tells that apart from a name bound to null.
QVariant Params::value(const QString &name) const
{
    const QString n = bareName(name);
    for (const auto &p : m_items)
        if (p.first.compare(n, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

QStringList Params::names() const
{
    QStringList out;
    for (const auto &p : m_items)
        out << p.first;
    return out;
}

// --- SQLite functions -------------------------------------------------------

namespace {

// A null argument or an unparsable date gives NULL. Only the first ten characters are read, so a
// date-time text keeps just its date. The day count is cut toward zero from a double, so 1.9 adds
// one day and -1.5 takes one away. The result is ISO date text.
void sqlAddDays(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 days = static_cast<qint64>(sqlite3_value_double(argv[1]));
    const QByteArray r = d.addDays(days).toString(Qt::ISODate).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because r is freed when the function returns.
    sqlite3_result_text(ctx, r.constData(), r.size(), SQLITE_TRANSIENT);
}

// Qt's case mapping also folds letters outside ASCII, such as Czech ones. It is registered as
// lower and upper, so it takes the place of the engine's functions of those names on this
// connection.
void sqlCase(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const QByteArray r = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, r.constData(), r.size(), SQLITE_TRANSIENT);
}

void sqlLower(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlCase(ctx, argc, argv, false); }
void sqlUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlCase(ctx, argc, argv, true); }

// Czech-aware ordering of texts without regard to case ("order by Firma collate cz").
int sqlCollateCz(void *, int la, const void *a, int lb, const void *b)
{
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), la);
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), lb);
    const int c = QString::localeAwareCompare(sa.toLower(), sb.toLower());
    return c != 0 ? c : sa.compare(sb);
}

} // namespace

// --- Database ---------------------------------------------------------------

Database::Database(const QString &connectionName) : m_name(connectionName) {}

// The connection is closed (reads finished, watchdog stopped) before its name is removed from Qt's
// registry.
Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

// The false argument fetches the connection without opening it again if it is closed.
QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

// Gives nullptr unless this is an open SQLite connection whose driver handle has the sqlite3 type.
sqlite3 *Database::sqliteHandle() const
{
    if (m_backend != Backend::SQLite || !QSqlDatabase::contains(m_name))
        return nullptr;
    const QSqlDatabase d = handle();
    if (!d.isOpen())
        return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

// Adding the same read twice keeps one entry.
void Database::addPendingRead(PendingRead *r)
{
    if (!m_pendingReads.contains(r))
        m_pendingReads.push_back(r);
}

void Database::removePendingRead(PendingRead *r)
{
    m_pendingReads.removeAll(r);
}

// The list is copied because finishRead removes entries as it goes; the contains check skips any
// entry removed meanwhile. keep is passed on unchanged.
void Database::finishPendingReads(bool keep)
{
    // each one removes itself when it is done (one busy reading a row goes on)
    const QVector<PendingRead *> reads = m_pendingReads;
    for (PendingRead *r : reads)
        if (m_pendingReads.contains(r))
            r->finishRead(keep);
}

// Inside a transaction, pending reads are left running.
void Database::beforeStatement()
{
    if (m_txDepth == 0)
        finishPendingReads(true);
}

static int sqliteUserVersion(sqlite3 *s)
{
    sqlite3_stmt *st = nullptr;
    int v = 0;
    if (sqlite3_prepare_v2(s, "pragma user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Records the file's device and inode (both 0 if stat fails) and the SQLite user_version;
// checkReplaced compares against these.
void Database::readIdentity()
{
    m_fileDevice = m_fileInode = 0;
    struct stat st;
    if (::stat(QFile::encodeName(QDir(m_dataDir).filePath(QString::fromLatin1(FileName))).constData(), &st) == 0) {
        m_fileDevice = quint64(st.st_dev);
        m_fileInode = quint64(st.st_ino);
    }
    if (sqlite3 *s = sqliteHandle())
        m_generation = sqliteUserVersion(s);
}

// Only runs with no transaction and no pending read, since reopening would end them. The file
// counts as replaced if SQLite reports it moved, it is gone, or its device or inode changed. If it
// is the same file but user_version changed, the data counts as restored. Either case reopens
// through openSqlite, which reads the identity and catalog again, passes a message to onReopened
// and returns true.
bool Database::checkReplaced()
{
    if (m_backend != Backend::SQLite || m_txDepth > 0 || !m_pendingReads.isEmpty())
        return false;
    sqlite3 *s = sqliteHandle();
    if (!s)
        return false;
    const QString file = QDir(m_dataDir).filePath(QString::fromLatin1(FileName));
    int moved = 0;
    sqlite3_file_control(s, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    const bool replaced = moved || !exists || quint64(st.st_dev) != m_fileDevice || quint64(st.st_ino) != m_fileInode;
    if (!replaced && sqliteUserVersion(s) == m_generation)
        return false;
    // A vanished file throws and leaves the current connection as it is.
    if (!exists)
        throw Error(QStringLiteral("Databázový soubor %1 mezitím odstranil jiný program. Ukončete program a obnovte data "
                                   "z archivu.")
                        .arg(QDir::toNativeSeparators(file)));
    // The message is built after the reopen, but replaced was decided beforehand, so the right
    // wording is still chosen.
    openSqlite(m_dataDir);
    const QString message = replaced
        ? QStringLiteral("Databázový soubor %1 mezitím nahradil jiný program. Program otevřel nový soubor a načte "
                         "seznamy znovu; co máte rozepsáno ve formuláři, zůstává a uloží se do nového souboru.")
              .arg(QDir::toNativeSeparators(file))
        : QStringLiteral("Data v %1 mezitím obnovil z archivu jiný program. Program otevřel obnovená data a načte "
                         "seznamy znovu; co máte rozepsáno ve formuláři, zůstává a uloží se do obnovených dat.")
              .arg(QDir::toNativeSeparators(file));
    if (onReopened)
        onReopened(message);
    return true;
}

// A passive checkpoint, run only after writes and outside transactions and reads. m_wrote stays
// set while frames remain uncopied, so the next call tries again. Log 10 with 7 done keeps it set;
// log 10 with 10 done, or log -1, clears it. With no SQLite handle, the flag is just cleared.
void Database::checkpoint()
{
    if (!m_wrote || m_txDepth > 0 || !m_pendingReads.isEmpty())
        return;
    sqlite3 *s = sqliteHandle();
    if (!s) {
        m_wrote = false;
        return;
    }
    int log = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done);
    // not in the write-ahead journal (log -1), or everything copied
    m_wrote = rc == SQLITE_OK && log > 0 && done < log;
}

// Entries are never removed here, so an index into m_ownChanges taken earlier stays valid as the
// stamp given to ownChangeExplains.
void Database::noteOwnRename(const QString &table, const QString &column, const QVariant &oldValue, const QVariant &newValue)
{
    m_ownChanges.push_back({table, column, oldValue, newValue});
}

// Replays, in order, the renames recorded from index stamp on for this table and column, chaining
// each onto the previous result. It is true only if at least one applied and the result equals
// after as text. With before "A" and renames A to B then B to C, after "C" is explained and after
// "B" is not. A null before or after is never explained.
bool Database::ownChangeExplains(quint64 stamp, const QString &tableName, const QString &column, const QVariant &before,
                                 const QVariant &after) const
{
    QVariant v = before;
    bool applied = false;
    for (qsizetype i = qsizetype(stamp); i < m_ownChanges.size(); ++i) {
        const OwnRename &r = m_ownChanges[i];
        if (r.table.compare(tableName, Qt::CaseInsensitive) != 0 || r.column.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (!v.isNull() && v.toString() == r.before.toString()) {
            v = r.after;
            applied = true;
        }
    }
    return applied && !after.isNull() && v.toString() == after.toString();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && handle().isOpen();
}

// Any earlier connection is closed first, and the registered connection name is reused if it
// exists. The directory must exist. Busy waits on a locked file last up to 10 s. readIdentity runs
// after afterOpen, on the open handle, so the stored identity belongs to the file just opened.
void Database::openSqlite(const QString &dataDir)
{
    close();
    if (!QDir(dataDir).exists())
        throw Error(QStringLiteral("Datový adresář neexistuje: %1").arg(QDir::toNativeSeparators(dataDir)));
    m_backend = Backend::SQLite;
    m_dataDir = QDir(dataDir).absolutePath();
    QSqlDatabase d = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    d.setDatabaseName(QDir(m_dataDir).filePath(QString::fromLatin1(FileName)));
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!d.open())
        fail(QStringLiteral("Databázi nelze otevřít"), d.lastError());
    // the file holds persons' data: its owner's only (a file made before, or
    // copied in, may still be readable by others); the journal files follow it
    const QString file = d.databaseName();
    if (QFileInfo(file).isWritable())
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVariant h = d.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        sqlite3 *s = *static_cast<sqlite3 *const *>(h.constData());
        if (s) {
            // The date function, the case functions and the cz collation exist only on this
            // connection and are registered again on every open.
            sqlite3_create_function(s, "tz_adddays", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlAddDays, nullptr, nullptr);
            sqlite3_create_function(s, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlLower, nullptr, nullptr);
            sqlite3_create_function(s, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlUpper, nullptr, nullptr);
            sqlite3_create_collation(s, "cz", SQLITE_UTF8, nullptr, sqlCollateCz);
            // the write-ahead journal; a file system without shared memory
            // keeps the rollback journal (the answer is then not "wal")
            sqlite3_exec(s, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
        }
    }
    afterOpen();
    readIdentity();
}

// Connect options are joined with ';'. Options "sslmode=require" with no PGCONNECT_TIMEOUT in the
// environment become "sslmode=require;connect_timeout=10;tcp_user_timeout=" followed by
// StatementTimeoutMs. The checks for options already present are plain substring tests.
void Database::openPostgres(const QString &host, int port, const QString &dbName, const QString &user,
                            const QString &password, const QString &options)
{
    close();
    m_backend = Backend::PostgreSQL;
    m_dataDir.clear();
    QSqlDatabase d = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    d.setHostName(host);
    if (port > 0)
        d.setPort(port);
    d.setDatabaseName(dbName);
    d.setUserName(user);
    d.setPassword(password);
    // a server that does not answer (a half-open VPN) must not hold the
    // program for ever: libpq's own PGCONNECT_TIMEOUT, else 10 s
    QString withTimeout = options;
    auto addOption = [&withTimeout](const QString &option) {
        withTimeout = (withTimeout.isEmpty() ? QString() : withTimeout + QLatin1Char(';')) + option;
    };
    if (!options.contains(QStringLiteral("connect_timeout")) && qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        addOption(QStringLiteral("connect_timeout=10"));
    // a connection whose requests the server stops acknowledging (the VPN
    // gone after the connection was made) is given up by the system
    if (!options.contains(QStringLiteral("tcp_user_timeout")))
        addOption(QStringLiteral("tcp_user_timeout=%1").arg(StatementTimeoutMs));
    d.setConnectOptions(withTimeout);
    if (!d.open()) {
        QString server = host.isEmpty() ? QStringLiteral("místní server") : host;
        if (port > 0)
            server += QLatin1Char(':') + QString::number(port);
        // fail throws, so nothing below runs for a connection that did not open.
        fail(QStringLiteral("Databázi na serveru %1 nelze otevřít (server neodpovídá nebo připojení odmítl)").arg(server),
             d.lastError());
    }
    // the answer deadline watches the connection from its first statement on
    // (the program's statement timeout until the session's own is known)
    PGconn *c = serverHandle(d);
    const int socket = c ? PQsocket(c) : -1;
    m_silenceTold = false;
    // Replaces the watchdog (the old thread is joined when it is destroyed), with an answer
    // deadline of the statement timeout plus 10 s: 30000 ms gives 40000. With no socket there is
    // no watchdog, and every Wait does nothing.
    const auto watch = [this, socket](int statementMs) {
        m_deadline.reset();
        m_answerDeadlineMs = statementMs + 10000;
        if (socket >= 0)
            m_deadline = std::make_unique<ServerDeadline>(socket, m_answerDeadlineMs);
    };
    watch(StatementTimeoutMs);
    // the program's own statements end on a server that does not answer
    // them: the statement timeout set for the session (libpq's PGOPTIONS
    // "-c statement_timeout=...", or the role's or database's setting) holds,
    // else the program's own
    qint64 session = 0;
    {
        const Wait wait(*this);
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("select coalesce(extract(epoch from current_setting('statement_timeout')::interval) * 1000, 0)"))
            || !q.next())
            failed(QStringLiteral("Nastavení spojení s databázovým serverem nelze přečíst"), q.lastError());
        // The session's statement_timeout in milliseconds; 0 means none is set, and the program's
        // own is then set for the session.
        session = q.value(0).toLongLong();
        if (session <= 0 && !q.exec(QStringLiteral("set statement_timeout = %1").arg(StatementTimeoutMs)))
            failed(QStringLiteral("Nastavení spojení s databázovým serverem nelze změnit"), q.lastError());
    }
    // the session's own timeout, once no wait holds the first watch
    if (session > 0)
        watch(int(qMin<qint64>(session, 24 * 3600 * 1000)));
    afterOpen();
}

// The file's native path for SQLite; otherwise server, database and, if set, the user.
QString Database::description() const
{
    if (m_backend == Backend::SQLite)
        return QDir::toNativeSeparators(QDir(m_dataDir).filePath(QString::fromLatin1(FileName)));
    const QSqlDatabase h = handle();
    QString server = h.hostName().isEmpty() ? QStringLiteral("místní server") : h.hostName();
    if (h.port() > 0)
        server += QLatin1Char(':') + QString::number(h.port());
    QString text = QStringLiteral("server %1, databáze %2").arg(server, h.databaseName());
    if (!h.userName().isEmpty())
        text += QStringLiteral(", uživatel %1").arg(h.userName());
    return text;
}

// Shared by both open paths: the transaction state starts clean and the catalog is read from the
// new connection.
void Database::afterOpen()
{
    m_txDepth = 0;
    m_writeLock = false;
    refreshCatalog();
}

// The deadline goes before the connection is closed, so the thread cannot shut down a socket after
// libpq has released it. A last checkpoint runs only outside a transaction, and m_wrote is cleared
// either way.
void Database::close()
{
    // no statement of a list may outlive the connection
    finishPendingReads(false);
    m_deadline.reset();
    if (m_txDepth == 0)
        checkpoint();
    m_wrote = false;
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase d = handle();
        if (d.isOpen())
            d.close();
    }
    m_tables.clear();
    m_uniqueTypes.clear();
    m_txDepth = 0;
    m_writeLock = false;
}

void Database::refreshCatalog()
{
    const Wait wait(*this);
    m_tables.clear();
    m_uniqueTypes.clear();
    QSqlDatabase d = handle();
    QSqlQuery q(d);
    QStringList names;
    if (m_backend == Backend::SQLite) {
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%'")))
            failed(QStringLiteral("Nelze číst seznam tabulek"), q.lastError());
        while (q.next())
            names << q.value(0).toString();
        for (const QString &n : names) {
            TableInfo ti;
            ti.name = n;
            QSqlQuery c(d);
            if (!c.exec(QStringLiteral("pragma table_info(\"%1\")").arg(n)))
                continue;
            QVector<std::pair<int, QString>> pk;
            while (c.next()) {
                ColumnInfo ci;
                ci.name = c.value(1).toString();
                fieldTypeFromDecl(c.value(2).toString(), ci.size, ci.type);
                const int pkpos = c.value(5).toInt();
                ci.key = pkpos > 0;
                if (ci.key)
                    pk.push_back({pkpos, ci.name});
                // Only a declared type spelled exactly "integer" matches, in any case; "int" does
                // not.
                if (ci.key && c.value(2).toString().compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0) {
                    // "integer primary key" alone is the engine's own row number
                    ci.type = FieldType::Integer;
                }
                ti.columns.push_back(ci);
            }
            // Key columns are sorted by their position in the key, so a composite key keeps its
            // declared order.
            std::sort(pk.begin(), pk.end());
            for (const auto &p : pk)
                ti.keys << p.second;
            // A single integer key becomes AutoInc only if the table's SQL declares it inline as
            // "<name> integer primary key".
            if (ti.keys.size() == 1) {
                for (ColumnInfo &ci : ti.columns)
                    if (ci.key && ci.type == FieldType::Integer) {
                        QSqlQuery a(d);
                        a.exec(QStringLiteral("select sql from sqlite_master where name='%1'").arg(n));
                        if (a.next() && a.value(0).toString().contains(QRegularExpression(
                                QStringLiteral("\\b%1\\s+integer\\s+primary\\s+key").arg(ci.name), QRegularExpression::CaseInsensitiveOption)))
                            ci.type = FieldType::AutoInc;
                    }
            }
            m_tables.insert(n.toLower(), ti);
        }
    } else {
        if (!q.exec(QStringLiteral("select table_name, column_name, data_type, character_maximum_length, column_default "
                                   "from information_schema.columns where table_schema = current_schema() "
                                   "order by table_name, ordinal_position")))
            failed(QStringLiteral("Nelze číst seznam tabulek"), q.lastError());
        while (q.next()) {
            const QString tn = q.value(0).toString();
            TableInfo &ti = m_tables[tn.toLower()];
            ti.name = tn;
            ColumnInfo ci;
            ci.name = q.value(1).toString();
            QString decl = q.value(2).toString();
            if (!q.value(3).isNull())
                decl += QStringLiteral("(%1)").arg(q.value(3).toInt());
            fieldTypeFromDecl(decl, ci.size, ci.type);
            if (q.value(4).toString().startsWith(QLatin1String("nextval(")))
                ci.type = FieldType::AutoInc;
            ti.columns.push_back(ci);
        }
        QSqlQuery k(d);
        k.exec(QStringLiteral("select kcu.table_name, kcu.column_name from information_schema.table_constraints tc "
                              "join information_schema.key_column_usage kcu on tc.constraint_name = kcu.constraint_name "
                              "and tc.table_schema = kcu.table_schema where tc.constraint_type = 'PRIMARY KEY' "
                              "and tc.table_schema = current_schema() order by kcu.table_name, kcu.ordinal_position"));
        while (k.next()) {
            auto it = m_tables.find(k.value(0).toString().toLower());
            if (it == m_tables.end())
                continue;
            it->keys << k.value(1).toString();
            for (ColumnInfo &ci : it->columns)
                if (ci.name.compare(k.value(1).toString(), Qt::CaseInsensitive) == 0)
                    ci.key = true;
        }
    }
    // Types are merged by lowercased column name over all tables, with AutoInc counted as Integer.
    // An "id" that is AutoInc in one table and Integer in another stays Integer; a name that is
    // Date in one table and String in another becomes Unknown.
    for (const TableInfo &ti : std::as_const(m_tables))
        for (const ColumnInfo &ci : ti.columns) {
            const QString k = ci.name.toLower();
            auto it = m_uniqueTypes.find(k);
            FieldType t = ci.type == FieldType::AutoInc ? FieldType::Integer : ci.type;
            if (it == m_uniqueTypes.end())
                m_uniqueTypes.insert(k, t);
            else if (*it != t)
                *it = FieldType::Unknown;
        }
}

// Surrounding double quotes and a ".db" suffix are dropped and case is ignored, so "\"Orders.DB\""
// finds the table orders.
const TableInfo *Database::table(const QString &name) const
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() >= 2)
        n = n.mid(1, n.size() - 2);
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        n.chop(3);
    auto it = m_tables.constFind(n.toLower());
    return it == m_tables.constEnd() ? nullptr : &*it;
}

// The tables' own spellings, sorted without regard to case.
QStringList Database::tableNames() const
{
    QStringList out;
    for (const TableInfo &t : m_tables)
        out << t.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}

FieldType Database::columnType(const QString &tableName, const QString &column) const
{
    const TableInfo *t = table(tableName);
    if (!t)
        return FieldType::Unknown;
    const ColumnInfo *c = t->column(column);
    return c ? c->type : FieldType::Unknown;
}

// Unknown for a name in no table, or one whose tables disagree on its type.
FieldType Database::uniqueColumnType(const QString &column) const
{
    return m_uniqueTypes.value(column.toLower(), FieldType::Unknown);
}

bool Database::isDateColumn(const QString &column) const
{
    return uniqueColumnType(column) == FieldType::Date;
}

// Null or invalid values bind as a null QString, so the driver gets SQL NULL with a known type. On
// SQLite, dates and date-times become ISO date text (the time is dropped) and booleans become 1 or
// 0; server values pass through unchanged.
QVariant Database::bindValue(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    if (m_backend == Backend::SQLite) {
        switch (v.typeId()) {
        case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime: return v.toDateTime().date().toString(Qt::ISODate);
        case QMetaType::Bool: return v.toBool() ? 1 : 0;
        default: break;
        }
    }
    return v;
}

// Converts an engine value to the Qt type of the column's FieldType; NULL becomes an invalid
// QVariant.
QVariant Database::fromEngine(const QVariant &v, FieldType t)
{
    if (v.isNull())
        return QVariant();
    switch (t) {
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QString s = v.toString();
        if (s.isEmpty())
            return QVariant();
        // Empty or unparsable date text becomes null rather than an invalid date.
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().toLower();
            // Text "1", "true" or "t" in any case is true; any other text is false.
            return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t");
        }
        return v.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const qlonglong n = v.toString().toLongLong(&ok);
            // Text is parsed as a 64-bit number and then cut to int; text that does not parse is
            // returned unchanged. A double is rounded, so 2.5 gives 3.
            return ok ? QVariant(int(n)) : v;
        }
        return v.typeId() == QMetaType::Double ? QVariant(int(qRound64(v.toDouble()))) : QVariant(v.toInt());
    case FieldType::Float:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = v.toString().toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return v.toDouble();
    case FieldType::Graphic:
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
    case FieldType::Memo:
        return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    case FieldType::Unknown:
        break;
    }
    return v;
}

// The engine's own text is preferred over Qt's summary. When explainEngineError recognises the
// error, its sentence and situation replace what; the engine text is kept for userText. It always
// throws.
void Database::fail(const QString &what, const QSqlError &err)
{
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text().trimmed();
    const EngineExplanation ex = explainEngineError(err.nativeErrorCode(), text);
    Error e(ex.foreseen() ? ex.sentence : what, text);
    e.setSituation(ex.situation);
    throw e;
}

// Values are bound by position in the order translateSql listed the names, so a name used twice is
// bound twice. A missing name throws before anything runs.
static void bindAll(QSqlQuery &q, const TranslatedSql &tr, const Params &params, const Database &db)
{
    for (int i = 0; i < tr.params.size(); ++i) {
        if (!params.contains(tr.params[i]))
            throw Error(QStringLiteral("Parametr :%1 nemá hodnotu").arg(tr.params[i]));
        q.bindValue(i, db.bindValue(params.value(tr.params[i])));
    }
}

// A connection set to view only refuses every statement that changes data.
static void refuseWhenViewOnly(const QString &reason, const QString &sql)
{
    if (reason.isEmpty())
        return;
    static const QRegularExpression change(QStringLiteral("^\\s*(insert|update|delete|replace|create|alter|drop|lock)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (change.match(sql).hasMatch())
        throw Error(reason);
}

// The order matters: the view-only check comes first, then (outside a transaction) pending reads
// are finished and the file is checked for replacement before the text is translated against the
// catalog. m_wrote marks the connection for a later checkpoint. The result is Qt's affected-row
// count.
int Database::exec(const QString &sql, const Params &params)
{
    const Wait wait(*this);
    refuseWhenViewOnly(m_viewOnly, sql);
    if (m_txDepth == 0) {
        finishPendingReads(true);
        checkReplaced();
    }
    m_wrote = true;
    const TranslatedSql tr = translateSql(sql, *this);
    QSqlQuery q(handle());
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool isDdl = ddl.match(tr.text).hasMatch();
    static const QRegularExpression preparable(QStringLiteral("^\\s*(select|insert|update|delete|values|with)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // On PostgreSQL, a statement with no parameters that does not start with a preparable keyword
    // runs as plain text; everything else is prepared and bound.
    if (m_backend == Backend::PostgreSQL && tr.params.isEmpty() && !preparable.match(tr.text).hasMatch()) {
        // PostgreSQL prepares only queries and data changes (not DDL, lock, ...)
        if (!q.exec(tr.text))
            failed(QStringLiteral("Příkaz SQL se nepodařilo provést"), q.lastError());
    } else {
        if (!q.prepare(tr.text))
            failed(QStringLiteral("Chybný příkaz SQL"), q.lastError());
        bindAll(q, tr, params, *this);
        if (!q.exec())
            failed(QStringLiteral("Příkaz SQL se nepodařilo provést"), q.lastError());
    }
    const int n = q.numRowsAffected();
    // DDL reloads the catalog at once unless m_catalogDeferred is set.
    if (isDdl && !m_catalogDeferred)
        refreshCatalog();
    return n;
}

// Gives the first column of the first row. No row gives an invalid QVariant, but only after
// checkRowsEnd has ruled out an error. Unlike exec, it neither marks a write nor checks the file
// for replacement.
QVariant Database::scalar(const QString &sql, const Params &params)
{
    const Wait wait(*this);
    refuseWhenViewOnly(m_viewOnly, sql);
    beforeStatement();
    const TranslatedSql tr = translateSql(sql, *this);
    QSqlQuery q = rowQuery();
    if (!q.prepare(tr.text))
        failed(QStringLiteral("Chybný příkaz SQL"), q.lastError());
    bindAll(q, tr, params, *this);
    if (!q.exec())
        failed(QStringLiteral("Příkaz SQL se nepodařilo provést"), q.lastError());
    if (!q.next()) {
        checkRowsEnd(q, QStringLiteral("Dotaz"));
        return {};
    }
    return q.value(0);
}

// A transaction-scoped advisory lock keyed on the current schema; the call waits while another
// session holds it. The error is saved before rollback(), since rollback runs a query of its own.
void Database::takeWriteLock()
{
    const Wait wait(*this);
    // One lock per schema (tests and installations may share a database);
    // it ends with the transaction, whichever way it ends.
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("select pg_advisory_xact_lock(7310, hashtext(current_schema()))"))) {
        const QSqlError e = q.lastError();
        rollback();
        failed(QStringLiteral("Databázi nelze zamknout pro zápis"), e);
    }
    m_writeLock = true;
}

// Nested begins only count. An inner immediate begin on PostgreSQL still takes the write lock if
// the outer begin did not. On SQLite, begin immediate takes the write lock at the start. A failed
// begin resets the depth to 0. An immediate begin marks a write so close() checkpoints later.
void Database::begin(bool immediate)
{
    const Wait wait(*this);
    if (immediate && !m_viewOnly.isEmpty())
        throw Error(m_viewOnly);
    if (m_txDepth == 0) {
        // a transaction starts from the data as stored now, in the current file
        finishPendingReads(true);
        checkReplaced();
    }
    if (m_txDepth++ > 0) {
        if (immediate && m_backend == Backend::PostgreSQL && !m_writeLock)
            takeWriteLock();
        return;
    }
    m_rollbackOnly = false;
    m_writeLock = false;
    QSqlQuery q(handle());
    const QString text = m_backend == Backend::SQLite ? (immediate ? QStringLiteral("begin immediate") : QStringLiteral("begin"))
                                                      : QStringLiteral("begin");
    if (!q.exec(text)) {
        m_txDepth = 0;
        failed(QStringLiteral("Transakci nelze zahájit"), q.lastError());
    }
    if (immediate && m_backend == Backend::PostgreSQL)
        takeWriteLock();
    if (immediate)
        m_wrote = true;
}

// A commit at depth 0 is ignored, and only the outermost commit reaches the engine. A
// rollback-only transaction is rolled back and reported as cancelled; a failed commit is rolled
// back before failed() throws.
void Database::commit()
{
    const Wait wait(*this);
    if (m_txDepth == 0)
        return;
    if (--m_txDepth > 0)
        return;
    m_writeLock = false;
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        QSqlQuery r(handle());
        r.exec(QStringLiteral("rollback"));
        throw Error(QStringLiteral("Transakce byla zrušena, změny nebyly uloženy."));
    }
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("commit"))) {
        QSqlQuery r(handle());
        r.exec(QStringLiteral("rollback"));
        failed(QStringLiteral("Transakci nelze potvrdit"), q.lastError());
    }
}

// A rollback at depth 0 is ignored; the outermost rollback's own result is not checked.
void Database::rollback()
{
    const Wait wait(*this);
    if (m_txDepth == 0)
        return;
    if (--m_txDepth > 0) {
        // an inner part failed: the outer transaction can only be rolled back
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    m_writeLock = false;
    QSqlQuery q(handle());
    q.exec(QStringLiteral("rollback"));
}

// The environment value is read once per process; a value unset or 0 makes this do nothing.
void allocationTestPause()
{
    static const int ms = qEnvironmentVariableIntValue("TAVOZZ_TEST_ALLOCATION_PAUSE_MS");
    if (ms > 0)
        QThread::msleep(ms);
}

// begin runs in the constructor; if it throws, the object is never made and no rollback follows.
Transaction::Transaction(Database &db, bool immediate) : m_db(db)
{
    m_db.begin(immediate);
}

// Rolls back unless commit() was called, so leaving the scope early or by an exception undoes the
// work.
Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    // m_done is set before the call because Database::commit has already lowered the depth and
    // rolled back on failure; a rollback from the destructor as well would reach the outer
    // transaction.
    m_done = true;
    m_db.commit();
}

} // namespace tz::db
