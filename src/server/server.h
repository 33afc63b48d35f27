#pragma once
// The web service over one data directory or server database: accounts and
// sessions, the limit of login attempts, the log of logins and writes, and
// the routes of its parts (routes.h). Runs on the thread that creates it.
#include "router.h"

#include "db.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

class QHttpServer;

namespace tz::web {

// A logged-in browser: its account, the CSRF token its writes must carry.
struct Session
{
    QString token;   // the value of the session cookie
    QString csrf;
    tz::db::WebAccount account;
    QDateTime lastSeen;
    QString accountStamp;   // password hash, role and company at login: a change ends the session
    QString checkedAt;      // the data stamp when the account was last compared
};

// Failed logins per account and per address: after `maxFailures` failures
// within `window`, further attempts are refused until the window has passed.
class LoginLimiter
{
public:
    int maxFailures = 5;
    qint64 windowSeconds = 15 * 60;

    bool blocked(const QString &login, const QString &address, const QDateTime &now);
    void failed(const QString &login, const QString &address, const QDateTime &now);
    void succeeded(const QString &login, const QString &address);

private:
    int recent(QList<QDateTime> &list, const QDateTime &now) const;
    QHash<QString, QList<QDateTime>> m_byLogin, m_byAddress;
};

class Server : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kSessionCookie = "tz_relace";
    static constexpr const char *kCsrfHeader = "X-CSRF-Token";
    static constexpr const char *kCsrfField = "csrf";
    // The largest request body the service reads at all (photos included).
    static constexpr qint64 kMaxRequestBody = 16 * 1024 * 1024;

    // Opens the data directory (or a program folder holding one) or the server
    // database and applies the program's schema step. Throws tz::db::Error.
    explicit Server(const QString &dataPath, QObject *parent = nullptr);
    ~Server() override;

    // Starts listening; returns the port (0 when the address cannot be taken).
    quint16 listen(const QHostAddress &address, quint16 port);

    Router &router() { return m_router; }
    tz::db::Database &db() { return m_db; }
    QString dataPath() const { return m_dataPath; }
    // The program folder: report definitions, templates and the settings.
    QString programFolder() const { return m_programFolder; }

    // Cookies get the "Secure" attribute (behind a TLS reverse proxy).
    void setSecureCookies(bool on) { m_secureCookies = on; }
    // Behind a reverse proxy on this machine: the client's address is taken
    // from the proxy's header X-Real-IP (only for connections from loopback),
    // so that the limit of login attempts and the log see the real client.
    void setBehindProxy(bool on) { m_behindProxy = on; }
    // Idle time after which a session ends.
    void setSessionMinutes(int minutes) { m_sessionMinutes = minutes; }
    LoginLimiter &loginLimiter() { return m_limiter; }
    // The clock (tests may set another).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // One request through the checks and its route.
    Reply handle(const Request &request);

    // Sessions.
    Session *sessionOf(const Request &request);
    Session &startSession(const tz::db::WebAccount &account);
    void endSession(const QString &token);
    // Ends every session of an account (its password changed, it was removed).
    void endSessionsOf(const QString &login);
    QByteArray sessionCookie(const QString &token, bool clear = false) const;

    // A line of the log (never fails the request: a log that cannot be
    // written is reported on stderr).
    void log(const QString &login, const Request &request, const QString &action, int status);

    // Something that changes whenever stored data may have changed: the
    // service's own writes and, on SQLite, every commit of another
    // connection; a server database is taken as changed every few seconds.
    QString dataStamp();

private:
    // The checks before a route runs; a refusal, or nothing when it may run.
    std::optional<Reply> refusal(const Request &request, const Route &route, Session *session, const QHash<QString, QString> &captures);
    Reply dispatch(const Request &request);
    Reply run(const Route &route, Context &ctx);
    QString cacheKey(const Request &request, const Session *session) const;
    // The connection of the current worker thread (opened when first needed).
    tz::db::Database &workerDb();

    QString m_dataPath;
    QString m_programFolder;
    tz::db::Database m_db;
    Router m_router;
    LoginLimiter m_limiter;
    QHash<QString, Session> m_sessions;
    bool m_secureCookies = false;
    bool m_behindProxy = false;
    int m_sessionMinutes = 8 * 60;
    std::unique_ptr<QHttpServer> m_http;
    quint64 m_ownWrites = 0;
    QMutex m_mutex;   // sessions and kept replies, shared with the workers
    QThreadPool m_workers;
    QString m_cacheStamp;
    QHash<QString, Reply> m_cache;
};

} // namespace tz::web
