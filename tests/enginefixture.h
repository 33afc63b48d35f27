#pragma once
// The engine a data test runs on. CTest runs each such test program twice:
// as it is, on SQLite in a data directory of a temporary folder, and with
// TAVOZZ_TEST_ENGINE=postgresql on the PostgreSQL test database that
// scripts/test.sh starts (TAVOZZ_PG_*). On the server every test program
// works in a schema of its own, made anew for each test, so that programs
// run side by side.
//
//   tztest::Engine engine;
//   void init() { TZ_ENGINE_INIT(engine); engine.open(*m_db); ... }
//   TZ_SQLITE_ONLY("why");    // a test that says why it runs on SQLite only
#include "datadir.h"
#include "db.h"
#include "serveraddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

namespace tztest {

inline bool onPostgres()
{
    return qEnvironmentVariable("TAVOZZ_TEST_ENGINE") == QLatin1String("postgresql");
}

inline QString pgEnv(const char *name, const char *fallback = "")
{
    return qEnvironmentVariable(name, QString::fromLatin1(fallback));
}

class Engine
{
public:
    Engine()
    {
        // the programs this test starts reach the server without a password in their address
        if (onPostgres() && !pgEnv("TAVOZZ_PG_PASSWORD").isEmpty())
            qputenv("PGPASSWORD", pgEnv("TAVOZZ_PG_PASSWORD").toUtf8());
    }

    // Empty when the engine asked for can be used; otherwise why not.
    QString unavailable() const
    {
        if (!onPostgres())
            return {};
        if (pgEnv("TAVOZZ_PG_DB").isEmpty() || !qEnvironmentVariableIsEmpty("TAVOZZ_NO_POSTGRES"))
            return QStringLiteral("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        return {};
    }
    QString name() const { return onPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"); }

    // The schema of this test program on the server.
    static QString schema()
    {
        QString n = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
        n.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
        return QStringLiteral("t_") + n;
    }

    // Opens `db` on a new, empty database of the engine, with the program's
    // tables (installSchema) unless `withSchema` is false: a new data
    // directory, or this program's schema on the server made anew. A second
    // database of the same test is told apart by `second`.
    void open(tz::db::Database &db, bool withSchema = true, bool second = false)
    {
        m_second = second;
        if (onPostgres()) {
            const QString name = schema() + (second ? QStringLiteral("_b") : QString());
            connect(db);
            db.exec(QStringLiteral("set client_min_messages to warning")); // no notice per table dropped
            db.exec(QStringLiteral("drop schema if exists %1 cascade").arg(name));
            db.exec(QStringLiteral("create schema %1").arg(name));
            db.exec(QStringLiteral("set search_path to %1").arg(name));
            db.refreshCatalog();
        } else {
            m_dir = m_tmp.filePath(QString::number(++m_run));
            QDir().mkpath(m_dir);
            db.openSqlite(m_dir);
        }
        if (withSchema)
            tz::db::installSchema(db);
    }
    // Another connection to the database the last open() made (another workstation).
    void openAgain(tz::db::Database &db) const
    {
        if (onPostgres()) {
            connect(db);
            db.exec(QStringLiteral("set search_path to %1").arg(schema() + (m_second ? QStringLiteral("_b") : QString())));
            db.refreshCatalog();
        } else {
            db.openSqlite(m_dir);
        }
    }
    // What the command line and the server take: the data directory, or the
    // server's address with the schema (the password comes from PGPASSWORD).
    QString target() const
    {
        if (!onPostgres())
            return m_dir;
        tz::db::ServerAddress a;
        a.host = pgEnv("TAVOZZ_PG_HOST", "localhost");
        a.port = pgEnv("TAVOZZ_PG_PORT", "5432").toInt();
        a.database = pgEnv("TAVOZZ_PG_DB");
        a.user = pgEnv("TAVOZZ_PG_USER");
        a.schema = schema() + (m_second ? QStringLiteral("_b") : QString());
        return a.url();
    }
    // A fresh data directory (also made on the server engine, for the files a
    // command keeps beside its data).
    QString folder(const QString &name) const
    {
        const QString d = m_tmp.filePath(name);
        QDir().mkpath(d);
        return d;
    }

private:
    static void connect(tz::db::Database &db)
    {
        db.openPostgres(pgEnv("TAVOZZ_PG_HOST", "localhost"), pgEnv("TAVOZZ_PG_PORT", "5432").toInt(), pgEnv("TAVOZZ_PG_DB"),
                        pgEnv("TAVOZZ_PG_USER"), pgEnv("TAVOZZ_PG_PASSWORD"));
    }

    QTemporaryDir m_tmp;
    QString m_dir;
    int m_run = 0;
    bool m_second = false;
};

// A trigger that makes every `event` ("update of COLUMN", "delete") on `table`
// fail with `message`: a failure half-way through a change, on either engine.
inline void addFailingTrigger(tz::db::Database &db, const QString &name, const QString &event, const QString &table,
                              const QString &message)
{
    if (onPostgres()) {
        db.exec(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin raise exception '%2'; end $$")
                    .arg(name, message));
        db.exec(QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1()").arg(name, event, table));
    } else {
        db.exec(QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, '%4'); end").arg(name, event, table, message));
    }
}
inline void dropFailingTrigger(tz::db::Database &db, const QString &name, const QString &table)
{
    if (onPostgres())
        db.exec(QStringLiteral("drop trigger %1 on %2").arg(name, table));
    else
        db.exec(QStringLiteral("drop trigger %1").arg(name));
}

} // namespace tztest

// In init() or initTestCase(): skips when the engine asked for is not there.
#define TZ_ENGINE_INIT(engine)                                                                                           \
    do {                                                                                                               \
        const QString why_ = (engine).unavailable();                                                                   \
        if (!why_.isEmpty())                                                                                           \
            QSKIP(qPrintable(why_));                                                                                   \
    } while (false)

// A test that holds on SQLite only, and says why.
#define TZ_SQLITE_ONLY(why)                                                                                              \
    do {                                                                                                               \
        if (tztest::onPostgres())                                                                                      \
            QSKIP("SQLite only: " why);                                                                                \
    } while (false)
