#pragma once
// Routing of the web service: requests and replies independent of the HTTP
// library, routes with path patterns ("/api/polozka/{poradi}") and the access
// each needs, and the checks every route gets before its handler runs:
// the session and its role, the CSRF token of every write, the size of the
// body. Handlers are registered by the parts of the service, each in its own
// file (see routes.h).
#include "webaccounts.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <stdexcept>

namespace tz::db {
class Database;
}

namespace tz::web {

class Server;
struct Session;

enum class Method { Get, Post, Put, Delete, Other };
QString methodName(Method m);

// Who may call a route.
enum class Access {
    Public,      // anybody (login page, static files, calendar feed by its secret)
    Account,     // any logged-in account
    Technician,  // role "technik"
    Customer,    // role "zakaznik" (bound to one company)
};

// A request as the router sees it.
struct Request
{
    Method method = Method::Get;
    QString path;                          // decoded path, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress remote;
    bool head = false;   // HEAD: the reply of GET without its body

    QByteArray header(const QByteArray &name) const;   // case-insensitive, first one
    QByteArray cookie(const QByteArray &name) const;
};

// A reply: status, type, body and extra headers.
struct Reply
{
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The body compressed for "Content-Encoding: deflate", once made (kept replies).
    QByteArray deflated;

    // The body as sent to a client that takes "deflate": compressed when
    // that is worth it (text of more than 1 KB), else empty.
    QByteArray deflate() const;

    static Reply json(const QJsonObject &o, int status = 200);
    static Reply json(const QJsonArray &a, int status = 200);
    static Reply html(const QByteArray &page, int status = 200);
    static Reply bytes(const QByteArray &type, const QByteArray &data, int status = 200);
    // A file offered for download under `fileName` (PDF, iCalendar).
    static Reply download(const QByteArray &type, const QByteArray &data, const QString &fileName);
    static Reply redirect(const QByteArray &location);
    // A refusal with a Czech message, as JSON {"chyba": message}.
    static Reply error(int status, const QString &message);
    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
};

// Thrown by handlers (and helpers such as Context::intParam) to end a request
// with a status and a Czech message.
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, const QString &message) : std::runtime_error(message.toStdString()), m_status(status), m_message(message) {}
    int status() const { return m_status; }
    QString message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

// What a handler gets: the request, the values taken from the path, the
// session (nullptr on a public route without one), the database.
class Context
{
public:
    Context(const Request &r, const QHash<QString, QString> &captures, Session *session, tz::db::Database &db, Server &server)
        : request(r), m_captures(captures), m_session(session), m_db(db), m_server(server) {}

    const Request &request;
    Session *session() const { return m_session; }
    tz::db::Database &db() const { return m_db; }
    Server &server() const { return m_server; }
    // The logged-in account; throws 401 without a session.
    const tz::db::WebAccount &account() const;
    bool isCustomer() const;
    // A customer may only see its own company: 404 for another one (the rows
    // of other companies do not exist for it). Technicians see every company.
    void requireCompany(int firma) const;

    // A value from the path ("{poradi}"), as text.
    QString param(const QString &name) const { return m_captures.value(name); }
    // A path value that must be a whole number within min..max; 400 otherwise.
    int intParam(const QString &name, int min = 1, int max = 2147483647) const;
    // A query value ("?q=..."); empty when missing.
    QString queryValue(const QString &name) const;
    // The body as a JSON object; 400 when it is not one.
    QJsonObject json() const;
    // A value of an url-encoded form body.
    QString formValue(const QString &name) const;

private:
    QHash<QString, QString> m_captures;
    Session *m_session;
    tz::db::Database &m_db;
    Server &m_server;
};

// A whole number from text within min..max; 400 with `what` in the message otherwise.
int parseInt(const QString &text, const QString &what, int min = 1, int max = 2147483647);

using Handler = std::function<Reply(Context &)>;

struct RouteOptions
{
    // The largest body the route takes; a larger one is refused with 413.
    qint64 maxBody = 64 * 1024;
    // Writes (POST, PUT, DELETE) need the session's CSRF token; only the login
    // itself is exempt.
    bool csrfExempt = false;
    // Writes are logged with the account; a route that logs itself (the login) says so.
    bool logged = true;
    // A GET whose reply depends only on its path and query, the account's
    // role and company, the day and the stored data: the reply is kept and
    // given again until the data change (a write of the service, or a commit
    // of another program on the database).
    bool cacheable = false;
    // A GET that only reads through ctx.db() (no papers, no writes, nothing
    // shared but the request and the account): run on a worker thread with a
    // connection of its own, so that slow lists do not hold up other requests.
    bool parallel = false;
};

struct Route
{
    Method method;
    QString pattern;   // "/api/polozka/{druh}/{poradi}"
    Access access;
    Handler handler;
    RouteOptions options;
    QStringList segments;   // split pattern
};

class Router
{
public:
    void add(Method method, const QString &pattern, Access access, Handler handler, RouteOptions options = {});
    void get(const QString &pattern, Access access, Handler handler, RouteOptions options = {})
    {
        add(Method::Get, pattern, access, std::move(handler), options);
    }
    void post(const QString &pattern, Access access, Handler handler, RouteOptions options = {})
    {
        add(Method::Post, pattern, access, std::move(handler), options);
    }

    // The route matching a request and the path values; nullptr when none
    // (`pathKnown` tells whether the path exists with another method).
    const Route *match(Method method, const QString &path, QHash<QString, QString> &captures, bool *pathKnown = nullptr) const;
    const QList<Route> &routes() const { return m_routes; }

private:
    QList<Route> m_routes;
};

} // namespace tz::web
