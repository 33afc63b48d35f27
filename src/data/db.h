#pragma once
// The database engine interface: one named connection over Qt SQL (SQLite as the
// embedded default, PostgreSQL for several workstations), a catalogue of the
// tables and their field types, and statements with named parameters.
//
// Every value reaches the engine as a bound parameter. The SQL texts of the
// program (joins in "where", "table.*", table names with ".DB", double-quoted
// strings, date columns plus days) are translated for the engine in one place,
// sqltranslate.cpp.
#include "engineerrors.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;

namespace tz::db {

enum class FieldType { Unknown, String, SmallInt, Integer, AutoInc, Float, Date, Boolean, Memo, Graphic, Blob };

bool isNumeric(FieldType t);
QString typeName(FieldType t);

// An engine error: the engine's own text plus, where useful, a Czech explanation.
// A situation the program foresees (engineerrors.h) is told by its Czech
// sentence alone; the engine's text stays in engineText() and what().
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, const QString &engineText = {});
    QString message() const { return m_message; }
    QString engineText() const { return m_engineText; }
    // The text shown to the user: the explanation and, for a situation not
    // foreseen, the engine's text below it.
    QString userText() const;
    bool isKeyViolation() const { return m_situation == EngineSituation::KeyViolation; }
    void setKeyViolation(bool v) { m_situation = v ? EngineSituation::KeyViolation : EngineSituation::Other; }
    EngineSituation situation() const { return m_situation; }
    void setSituation(EngineSituation s) { m_situation = s; }

private:
    QString m_message;
    QString m_engineText;
    EngineSituation m_situation = EngineSituation::Other;
};

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    bool key = false;
};

struct TableInfo
{
    QString name;
    QVector<ColumnInfo> columns;
    QStringList keys; // primary key columns in key order
    const ColumnInfo *column(const QString &name) const;
};

// Named parameters; names compare without regard to letter case and without the colon.
class Params
{
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> init);
    void set(const QString &name, const QVariant &value);
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const;
    QStringList names() const;
    bool isEmpty() const { return m_items.isEmpty(); }

private:
    QVector<std::pair<QString, QVariant>> m_items;
};

// A list whose rows are still being read from the engine (the rest is read in
// slices while the program is idle). Before the connection writes, is checked
// for a replaced file or closes, every such list is read to its end (or
// dropped when the connection closes), so that no statement stays open and
// holds an old state of the data.
class PendingRead
{
public:
    // keep: read the remaining rows; otherwise drop the statement and the rest
    virtual void finishRead(bool keep) = 0;

protected:
    ~PendingRead() = default;
};

class ServerDeadline;

class Database
{
public:
    enum class Backend { SQLite, PostgreSQL };
    static constexpr const char *DefaultName = "DATAZZ";
    static constexpr const char *FileName = "datazz.sqlite";
    // On a server: the longest a statement of the program may run (unless the
    // session's own statement_timeout says otherwise), and the longest the
    // connection waits for the server to acknowledge a request.
    static constexpr int StatementTimeoutMs = 60000;

    explicit Database(const QString &connectionName = QString::fromLatin1(DefaultName));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database file of a data directory (created when missing), in
    // the engine's write-ahead journal where the file system allows it:
    // readers (lists shown by the window, other processes) and one writer
    // work at once, and a writer never waits for a list being shown.
    void openSqlite(const QString &dataDir);
    // Opens a database on a PostgreSQL server. An empty password leaves it to
    // libpq's own means (the password file ~/.pgpass, PGPASSWORD); `options`
    // are further libpq connection keywords ("service=tavozz", separated by ";").
    void openPostgres(const QString &host, int port, const QString &dbName, const QString &user,
                      const QString &password, const QString &options = {});
    void close();
    bool isOpen() const;
    QString connectionName() const { return m_name; }
    QString dataDir() const { return m_dataDir; }
    Backend backend() const { return m_backend; }
    QSqlDatabase handle() const;
    // The engine's own handle of a SQLite connection (nullptr otherwise).
    sqlite3 *sqliteHandle() const;
    // Which database is open, for the user: the data directory's database file,
    // or the server, its database and user (never the password).
    QString description() const;

    // Catalogue of the open database, read at open and after schema changes.
    void refreshCatalog();
    // While set, a statement that changes the schema leaves the catalogue to
    // one refreshCatalog() at the end (a script of many tables; on a server
    // each reading of the catalogue costs a round of the information schema).
    void setCatalogDeferred(bool deferred) { m_catalogDeferred = deferred; }
    const TableInfo *table(const QString &name) const; // case-insensitive, ".DB" ignored
    bool hasTable(const QString &name) const { return table(name) != nullptr; }
    QStringList tableNames() const;
    // Type of a column of a table; Unknown when either is not known.
    FieldType columnType(const QString &table, const QString &column) const;
    // Type of a column name that has one type in every table that has it.
    FieldType uniqueColumnType(const QString &column) const;
    bool isDateColumn(const QString &column) const;
    // True when some table has a column of this name.
    bool isColumnName(const QString &column) const { return m_uniqueTypes.contains(column.toLower()); }

    // Runs one statement that returns no rows; gives the number of rows affected.
    int exec(const QString &sql, const Params &params = {});
    // Runs a query and gives the first column of the first row (invalid when no row).
    QVariant scalar(const QString &sql, const Params &params = {});

    // Transactions; a write transaction takes the write lock at once (SQLite
    // "begin immediate"; on PostgreSQL a transaction-level advisory lock of the
    // schema that every write transaction of the program takes), so that
    // "maximum plus one" cannot be taken twice by two workstations. The lock is
    // held until the transaction ends. A write transaction nested in a plain
    // one takes the lock when it begins.
    void begin(bool immediate = false);
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // A connection that only shows data: while `reason` is set, every data
    // change and every write transaction is refused with Error(reason) before
    // it reaches the engine. An empty reason allows writing again.
    void setViewOnly(const QString &reason) { m_viewOnly = reason; }
    QString viewOnlyReason() const { return m_viewOnly; }

    // Lists still being read (see PendingRead).
    void addPendingRead(PendingRead *r);
    void removePendingRead(PendingRead *r);
    void finishPendingReads(bool keep = true);
    // Before a statement outside a transaction: the lists still being read
    // are read to their end, so that the statement sees the data as stored now.
    void beforeStatement();

    // Another process may replace the database file of a data directory (a
    // restore from an archive, a copy put in its place): the connection then
    // works on data no longer current and cannot write. Checks that the file
    // open is still the data directory's database and holds the data opened
    // (a restore raises its data generation); when it does not, the
    // connection is opened again on the current file and `onReopened` is told
    // why (a Czech sentence). Nothing is done inside a transaction. Raises
    // Error when the file can no longer be opened. Also called when a
    // transaction begins.
    bool checkReplaced();
    std::function<void(const QString &message)> onReopened;
    // The data generation of a data directory's database: raised by every
    // restore (kept in the engine's user version of the file).
    int dataGeneration() const { return m_generation; }
    // Copies the write-ahead journal into the database file as far as no
    // reader needs it, without waiting, so that the file alone holds the
    // data written (for a copy of the data directory). Only after writes.
    void checkpoint();

    // Changes this program made to many rows at once behind the lists' back
    // (a code-list value renamed in every register): a list read before
    // them finds its rows changed by this program, not by another
    // workstation. A stamp counts them.
    quint64 ownChangeStamp() const { return m_ownChanges.size(); }
    void noteOwnRename(const QString &table, const QString &column, const QVariant &oldValue, const QVariant &newValue);
    // True when the program's own renames since `stamp` turn `before` of the
    // column of the table into `after`.
    bool ownChangeExplains(quint64 stamp, const QString &table, const QString &column, const QVariant &before,
                           const QVariant &after) const;

    // A query that reads rows. On SQLite the rows come from the engine as they
    // are asked for; on PostgreSQL the whole result is taken at once, because
    // the driver's row-by-row mode throws away the rest of a result as soon as
    // any other statement (a look-up, a prepare, a "begin") runs on the same
    // connection, and the list would end early without a word.
    QSqlQuery rowQuery() const;
    // After a loop over a query's rows: raises Error when the loop ended on an
    // error (a result the driver lost, a broken connection) rather than after
    // the last row. A list is never cut short silently.
    static void checkRowsEnd(const QSqlQuery &q, const QString &what);

    // On a server, the longest the program waits for one answer: the session's
    // statement timeout plus 10 s. A server or network that goes silent after
    // the login (a proxy or VPN that still acknowledges the packets but passes
    // nothing on) is not noticed by the server's timeout nor by TCP; when the
    // wait passes this deadline the connection is given up and the statement
    // fails with Error(ConnectionLost) naming the server.
    int answerDeadlineMs() const { return m_answerDeadlineMs; }
    // True once the deadline gave the connection up (until it is opened again).
    bool serverWentSilent() const;
    // True when a server connection can no longer be used: given up by the
    // deadline, or broken (the server ended it, the network failed). Opening
    // it again is the only way on.
    bool isBroken() const;
    // Told once each time the deadline gives the connection up, with the
    // Czech sentence of the error the statement raises (the window offers to
    // connect again or to quit).
    std::function<void(const QString &message)> onServerSilent;

    // Converts a value for binding (dates as ISO text, booleans as 0/1 for SQLite).
    QVariant bindValue(const QVariant &v) const;
    // Converts a value read from the engine into the Qt type of the field type.
    static QVariant fromEngine(const QVariant &v, FieldType t);

    // Raises Error from a failed query.
    [[noreturn]] static void fail(const QString &what, const class QSqlError &err);
    // The same for a query of this connection: a connection that the answer
    // deadline gave up is told as a server that stopped answering.
    [[noreturn]] void failed(const QString &what, const class QSqlError &err) const;

    // Held around every wait for the server (one statement, a fetch, a
    // transaction's begin or end): arms the answer deadline. Nested waits
    // refresh it. Does nothing on SQLite.
    class Wait
    {
    public:
        explicit Wait(const Database &db);
        ~Wait();
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;

    private:
        ServerDeadline *m_deadline;
    };

private:
    void afterOpen();
    void takeWriteLock();
    void readIdentity();

    struct OwnRename
    {
        QString table, column;
        QVariant before, after;
    };

    QString m_name;
    QString m_dataDir;
    Backend m_backend = Backend::SQLite;
    QHash<QString, TableInfo> m_tables;       // lower-case name -> table
    QHash<QString, FieldType> m_uniqueTypes;  // lower-case column -> type, Unknown if ambiguous
    int m_txDepth = 0;
    bool m_rollbackOnly = false;
    bool m_writeLock = false;
    QString m_viewOnly;
    bool m_wrote = false;        // written since the last checkpoint
    int m_generation = 0;
    quint64 m_fileDevice = 0, m_fileInode = 0;
    QVector<PendingRead *> m_pendingReads;
    QVector<OwnRename> m_ownChanges;
    int m_answerDeadlineMs = 0;
    std::unique_ptr<ServerDeadline> m_deadline;
    mutable bool m_silenceTold = false;
    bool m_catalogDeferred = false;
};

// Makes a connection view-only for the lifetime of the object (a card shown
// for viewing); the previous state comes back at its end.
class ViewOnlyScope
{
public:
    ViewOnlyScope(Database &db, const QString &reason) : m_db(db), m_before(db.viewOnlyReason()) { db.setViewOnly(reason); }
    ~ViewOnlyScope() { m_db.setViewOnly(m_before); }
    ViewOnlyScope(const ViewOnlyScope &) = delete;
    ViewOnlyScope &operator=(const ViewOnlyScope &) = delete;

private:
    Database &m_db;
    QString m_before;
};

// For tests of concurrent workstations: a pause inside the allocation of a new
// number, after the number is taken and before the row is stored, so that
// overlapping runs are certain to meet. Taken from the environment variable
// TAVOZZ_TEST_ALLOCATION_PAUSE_MS; nothing when it is not set.
void allocationTestPause();

// Commits on commit(), rolls back when left without it.
class Transaction
{
public:
    explicit Transaction(Database &db, bool immediate = false);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace tz::db
