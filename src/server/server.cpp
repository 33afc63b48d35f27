/*
 * Runs the web service over QHttpServer: a GuardedTcpServer screens each raw request head for its
 * declared length, the missing handler converts every library request into a Request, and the
 * Router picks its Route. Routes marked parallel run on a thread-pool worker with its own database
 * connection, the reply posted back to the main thread for writing; all others go through handle
 * and dispatch on the main thread. Both paths share the session table and the reply cache under
 * m_mutex and call refusal before any handler. LoginLimiter counts failed logins per login and per
 * address.
 */
#include "server.h"

#include "passwordhash.h"
#include "program.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

// The pages live in resources of the core library (outside any namespace).
static void initPageResources()
{
    Q_INIT_RESOURCE(server);
    Q_INIT_RESOURCE(technician);
}

namespace tz::web {

// ---------------------------------------------------------------- login limit

int LoginLimiter::recent(QList<QDateTime> &list, const QDateTime &now) const
{
    const QDateTime from = now.addSecs(-windowSeconds);
    // Prunes the list in place: a failure exactly windowSeconds old counts as outside the window
    // (t <= from), so only later ones are counted.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const QDateTime &t) { return t <= from; }), list.end());
    return int(list.size());
}

bool LoginLimiter::blocked(const QString &login, const QString &address, const QDateTime &now)
{
    // Either count reaching maxFailures blocks; logins are lowercased so "ADMIN" and "admin" share
    // one history. The address list is pruned only when the login is not already blocked, because
    // || stops early.
    return recent(m_byLogin[login.toLower()], now) >= maxFailures || recent(m_byAddress[address], now) >= maxFailures;
}

void LoginLimiter::failed(const QString &login, const QString &address, const QDateTime &now)
{
    m_byLogin[login.toLower()].append(now);
    m_byAddress[address].append(now);
}

void LoginLimiter::succeeded(const QString &login, const QString &)
{
    // Only the login's history is cleared; failures from the address keep counting until they
    // leave the window.
    m_byLogin.remove(login.toLower());
}

// ---------------------------------------------------------------- transport

namespace {

// Refuses a request whose declared body exceeds what the service takes, or
// that sends its body without a length, before the HTTP library buffers it.
// Sees each connection's data first (its handler is connected before the
// library's).
class GuardedTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { inspect(socket); });
        addPendingConnection(socket);
    }

private:
    static void refuse(QTcpSocket *socket, const QByteArray &status, const QString &message)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("chyba"), message}}).toJson(QJsonDocument::Compact);
        // readAll empties the buffer before the library's readyRead handler runs, so the library
        // finds nothing to parse; the refusal is a complete HTTP response with Connection: close,
        // and the socket closes once it is written.
        socket->readAll();
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    static void inspect(QTcpSocket *socket)
    {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        // peek leaves the bytes in the buffer, so an accepted request reaches the library
        // unchanged. Data that does not start with a known method, such as body bytes arriving in
        // a later chunk, is passed on unchecked.
        const QByteArray head = socket->peek(16 * 1024);
        static const QByteArray methods[] = {"GET ", "POST ", "PUT ", "DELETE ", "PATCH ", "HEAD ", "OPTIONS "};
        bool request = false;
        for (const QByteArray &m : methods)
            request = request || head.startsWith(m);
        if (!request)
            return;
        const int end = head.indexOf("\r\n\r\n");
        // Without the blank line the head is not complete yet: the next readyRead looks again, and
        // only 16 KB of head without it is refused with 431.
        if (end < 0) {
            if (head.size() >= 16 * 1024)
                refuse(socket, "431 Request Header Fields Too Large", QStringLiteral("Hlavička požadavku je příliš dlouhá."));
            return;
        }
        for (const QByteArray &line : head.left(end).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qlonglong n = value.toLongLong(&ok);
                // An unreadable, negative or too large Content-Length, such as "abc" or a value
                // above Server::kMaxRequestBody, gives 413; the smaller per-route limit is checked
                // later in refusal.
                if (!ok || n < 0 || n > Server::kMaxRequestBody) {
                    refuse(socket, "413 Payload Too Large", QStringLiteral("Požadavek je příliš velký."));
                    return;
                }
            } else if (name == "transfer-encoding") {
                refuse(socket, "411 Length Required", QStringLiteral("Požadavek musí udávat svou délku."));
                return;
            }
        }
    }
};

Method methodOf(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return Method::Get;
    // HEAD maps to Get so it finds the GET routes; the missing handler records it separately in
    // Request::head so writeReply drops the body.
    case QHttpServerRequest::Method::Head: return Method::Get;
    case QHttpServerRequest::Method::Post: return Method::Post;
    case QHttpServerRequest::Method::Put: return Method::Put;
    case QHttpServerRequest::Method::Delete: return Method::Delete;
    default: return Method::Other;
    }
}

void writeReply(QHttpServerResponder &responder, const Request &r, const Reply &reply)
{
    QByteArray body = reply.body;
    bool deflated = false;
    // The body is compressed only for a client whose Accept-Encoding names deflate and only when
    // deflate() finds it worth it; Content-Length then counts the compressed bytes, and for HEAD
    // it is still the GET length.
    if (r.header("Accept-Encoding").contains("deflate")) {
        const QByteArray d = reply.deflate();
        if (!d.isEmpty()) {
            body = d;
            deflated = true;
        }
    }
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    if (deflated)
        responder.writeHeader("Content-Encoding", "deflate");
    responder.writeHeader("Vary", "Accept-Encoding");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'self'; img-src 'self' blob: data:; media-src 'self' blob:; "
                          "object-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'");
    // Headers of the reply come after the fixed ones; Cache-Control: no-store is added only when
    // the reply set none of its own (compared in any case).
    bool cacheSet = false;
    for (const auto &h : reply.headers) {
        responder.writeHeader(h.first, h.second);
        cacheSet = cacheSet || h.first.compare("Cache-Control", Qt::CaseInsensitive) == 0;
    }
    if (!cacheSet)
        responder.writeHeader("Cache-Control", "no-store");
    responder.writeBody(r.head ? QByteArray() : body);
}

QString accountStampOf(const tz::db::WebAccount &a)
{
    // Joins the password hash, role and company; a change in any of them changes the text, which
    // sessionOf compares with the stamp kept at login.
    return a.passwordHash + QLatin1Char('|') + tz::db::webRoleName(a.role) + QLatin1Char('|') + QString::number(a.firma);
}

bool isWrite(Method m)
{
    return m == Method::Post || m == Method::Put || m == Method::Delete;
}

} // namespace

Server::Server(const QString &dataPath, QObject *parent)
    : QObject(parent), m_dataPath(dataPath), m_db(QStringLiteral("tavozz-server"))
{
    initPageResources();
    // At least two workers; an expiry timeout of -1 keeps worker threads alive for the pool's
    // life, so the per-thread connections of workerDb are not closed and reopened between
    // requests.
    m_workers.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    m_workers.setExpiryTimeout(-1);
    // Opening the data may throw tz::db::Error, which main catches; the schema step runs on the
    // main connection.
    tz::app::openDataPath(m_db, dataPath);
    tz::app::applySchemaStep(m_db, QDate::currentDate());
    m_programFolder = tz::app::programFolderOf(dataPath).dir();
}

Server::~Server() = default;

quint16 Server::listen(const QHostAddress &address, quint16 port)
{
    m_http = std::make_unique<QHttpServer>();
    m_http->setMissingHandler([this](const QHttpServerRequest &hr, QHttpServerResponder &&responder) {
        Request r;
        r.method = methodOf(hr.method());
        r.path = hr.url().path(QUrl::FullyDecoded);
        r.query = QUrlQuery(hr.url());
        r.headers = hr.headers();
        r.body = hr.body();
        r.remote = hr.remoteAddress();
        r.head = hr.method() == QHttpServerRequest::Method::Head;
        // X-Real-IP is taken only with behind-proxy set and only from a loopback peer; an
        // unparsable value leaves the loopback address in place.
        if (m_behindProxy && r.remote.isLoopback()) {
            const QHostAddress real(QString::fromLatin1(r.header("X-Real-IP").trimmed()));
            if (!real.isNull())
                r.remote = real;
        }
        // a read-only route runs on a worker; its reply is written back here
        QHash<QString, QString> captures;
        const Route *route = m_router.match(r.method, r.path, captures);
        if (route && route->options.parallel && r.method == Method::Get) {
            // The session is copied under the lock because the main thread may change or erase the
            // table entry while the worker runs; the worker only ever sees the copy.
            QMutexLocker lock(&m_mutex);
            Session *session = sessionOf(r);
            std::optional<Session> copy = session ? std::optional<Session>(*session) : std::nullopt;
            lock.unlock();
            if (std::optional<Reply> refused = refusal(r, *route, copy ? &*copy : nullptr, captures)) {
                writeReply(responder, r, *refused);
                return;
            }
            // The stamp is taken here, on the main thread's connection, and carried to the worker;
            // the reply is kept only if the stamp is still current when it comes back.
            const QString stamp = route->options.cacheable ? dataStamp() + QLatin1Char('/') + now().date().toString(Qt::ISODate) : QString();
            const QString key = cacheKey(r, copy ? &*copy : nullptr);
            if (route->options.cacheable) {
                lock.relock();
                // The whole cache is dropped when the data stamp or day changes, or once it holds
                // more than 500 replies; single entries are never evicted.
                if (stamp != m_cacheStamp || m_cache.size() > 500) {
                    m_cache.clear();
                    m_cacheStamp = stamp;
                }
                auto it = m_cache.constFind(key);
                if (it != m_cache.constEnd()) {
                    const Reply kept = *it;
                    lock.unlock();
                    writeReply(responder, r, kept);
                    return;
                }
                lock.unlock();
            }
            // QPointer turns null if the connection is destroyed while the worker runs. The
            // responder is move-only, so it is held in a shared_ptr to make the lambda copyable
            // for QThreadPool::start.
            QPointer<QTcpSocket> socket = responder.socket();
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            m_workers.start([this, r, route, captures, copy, stamp, key, held, socket]() mutable {
                Session session = copy.value_or(Session());
                Context ctx(r, captures, copy ? &session : nullptr, workerDb(), *this);
                Reply reply = run(*route, ctx);
                if (route->options.cacheable && reply.status == 200)
                    reply.deflated = reply.deflate();
                // Queued to this object's thread, so the cache and the responder are touched only
                // on the main thread.
                QMetaObject::invokeMethod(this, [this, r, route, stamp, key, held, socket, reply]() mutable {
                    if (route->options.cacheable && reply.status == 200) {
                        QMutexLocker lock(&m_mutex);
                        if (stamp == m_cacheStamp)   // the data have not changed meanwhile
                            m_cache.insert(key, reply);
                    }
                    if (!socket) {
                        // the client has gone and its connection with it: nothing to answer
                        new std::shared_ptr<QHttpServerResponder>(std::move(held));
                        return;
                    }
                    writeReply(*held, r, reply);
                }, Qt::QueuedConnection);
            });
            return;
        }
        writeReply(responder, r, handle(r));
    });
    // The TCP server is a child of m_http and is destroyed with it; the port returned differs from
    // the one asked for when 0 was given.
    auto *tcp = new GuardedTcpServer(m_http.get());
    if (!tcp->listen(address, port)) {
        std::fprintf(stderr, "%s\n", qPrintable(tcp->errorString()));
        return 0;
    }
    m_http->bind(tcp);
    return tcp->serverPort();
}

// ---------------------------------------------------------------- sessions

Session *Server::sessionOf(const Request &request)
{
    // Callers hold m_mutex. A cookie that is not exactly 64 characters long is never looked up.
    const QByteArray token = request.cookie(kSessionCookie);
    if (token.size() != 64)
        return nullptr;
    auto it = m_sessions.find(QString::fromLatin1(token));
    if (it == m_sessions.end())
        return nullptr;
    const QDateTime t = now();
    // Idle expiry: if m_sessionMinutes were 30, a session last seen 1800 s ago is kept and one
    // seen 1801 s ago is erased; each successful lookup moves lastSeen forward below.
    if (it->lastSeen.secsTo(t) > qint64(m_sessionMinutes) * 60) {
        m_sessions.erase(it);
        return nullptr;
    }
    // a password changed, an account removed or rebound (tavozz-cli user)
    // ends its sessions at their next request; the account is read again
    // only when the data may have changed
    const QString stamp = dataStamp();
    // dataStamp changes with every write of the service, with each commit by another connection on
    // SQLite, and every 5 s on PostgreSQL, so the account is reread at most that often.
    if (stamp != it->checkedAt) {
        const auto now = tz::db::findWebAccount(m_db, it->account.login);
        if (!now || accountStampOf(*now) != it->accountStamp) {
            m_sessions.erase(it);
            return nullptr;
        }
        it->checkedAt = stamp;
    }
    it->lastSeen = t;
    return &*it;
}

// The session and CSRF tokens are drawn separately, and the account stamp is taken before the
// password hash is cleared from the stored copy. The method locks m_mutex itself, so a caller must
// not hold it; the returned reference points into m_sessions and lasts only until the table
// changes.
Session &Server::startSession(const tz::db::WebAccount &account)
{
    Session s;
    s.token = tz::randomToken();
    s.csrf = tz::randomToken();
    s.account = account;
    s.accountStamp = accountStampOf(account);
    s.account.passwordHash.clear();
    s.lastSeen = now();
    QMutexLocker lock(&m_mutex);
    return *m_sessions.insert(s.token, s);
}

void Server::endSession(const QString &token)
{
    QMutexLocker lock(&m_mutex);
    m_sessions.remove(token);
}

void Server::endSessionsOf(const QString &login)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->account.login == login ? m_sessions.erase(it) : std::next(it);
}

QByteArray Server::sessionCookie(const QString &token, bool clear) const
{
    // Clearing sends an empty value with Max-Age=0 so the browser drops the cookie; Secure is
    // added only with secure cookies turned on.
    QByteArray c = QByteArray(kSessionCookie) + "=" + (clear ? QByteArray() : token.toLatin1())
        + "; Path=/; HttpOnly; SameSite=Strict";
    if (clear)
        c += "; Max-Age=0";
    if (m_secureCookies)
        c += "; Secure";
    return c;
}

void Server::log(const QString &login, const Request &request, const QString &action, int status)
{
    try {
        tz::db::logWebEvent(m_db, {now(), login, request.remote.toString(), action,
                                   methodName(request.method) + QLatin1Char(' ') + request.path, status});
    } catch (const tz::db::Error &e) {
        std::fprintf(stderr, "Záznam do protokolu přístupů se nepodařil: %s\n", qPrintable(e.userText()));
    }
}

// ---------------------------------------------------------------- requests

// A server connection that broke or went silent is opened again before the
// next request uses it (the request that met the fault was answered with it).
static void reopenIfBroken(tz::db::Database &db, const QString &dataPath)
{
    if (!db.isBroken())
        return;
    try {
        tz::app::openDataPath(db, dataPath);
    } catch (const tz::db::Error &e) {
        // the request's own statement then fails and is answered as unavailable
        std::fprintf(stderr, "Spojení s databází nelze obnovit: %s\n", qPrintable(e.userText()));
    }
}

// The status of a database error: the server gone is "unavailable", not a fault of ours.
static int statusOf(const tz::db::Error &e)
{
    return e.situation() == tz::db::EngineSituation::ConnectionLost ? 503 : 500;
}

Reply Server::handle(const Request &request)
{
    try {
        reopenIfBroken(m_db, m_dataPath);
        return dispatch(request);
    } catch (const HttpError &e) {
        return Reply::error(e.status(), e.message());
    } catch (const tz::db::Error &e) {
        return Reply::error(statusOf(e), QStringLiteral("Databáze požadavek neprovedla.\n%1").arg(e.userText()));
    } catch (const std::exception &e) {
        return Reply::error(500, QStringLiteral("Požadavek se nepodařilo provést.\n%1").arg(QString::fromLocal8Bit(e.what())));
    }
}

std::optional<Reply> Server::refusal(const Request &request, const Route &route, Session *session,
                                     const QHash<QString, QString> &captures)
{
    // Checks run in this order, each returning the first refusal: login 401, role 403, body size
    // 413, then for writes only foreign origin 403 and CSRF token 403. Public routes skip only the
    // first two.
    if (route.access != Access::Public) {
        if (!session)
            return Reply::error(401, QStringLiteral("Nejste přihlášeni (nebo přihlášení vypršelo). Přihlaste se znovu."));
        const tz::db::WebRole role = session->account.role;
        if ((route.access == Access::Technician && role != tz::db::WebRole::Technician)
            || (route.access == Access::Customer && role != tz::db::WebRole::Customer))
            return Reply::error(403, QStringLiteral("K této části nemá váš účet přístup."));
    }
    if (request.body.size() > route.options.maxBody)
        return Reply::error(413, QStringLiteral("Požadavek je příliš velký."));
    // a write sent by a page of another site (the browser names its origin)
    const QByteArray origin = request.header("Origin");
    if (isWrite(request.method) && !origin.isEmpty() && origin != "null") {
        const QUrl o(QString::fromLatin1(origin));
        const QByteArray host = request.header("X-Forwarded-Host").isEmpty() || !m_behindProxy ? request.header("Host")
                                                                                                  : request.header("X-Forwarded-Host");
        const QByteArray originHost = o.host().toLatin1() + (o.port() > 0 ? ":" + QByteArray::number(o.port()) : QByteArray());
        if (host.isEmpty() || originHost.compare(host, Qt::CaseInsensitive) != 0) {
            log(session ? session->account.login : QString(), request, QStringLiteral("odmitnuto"), 403);
            return Reply::error(403, QStringLiteral("Požadavek přišel ze stránky jiného webu; nebyl proveden."));
        }
    }
    if (isWrite(request.method) && !route.options.csrfExempt) {
        QByteArray token = request.header(kCsrfHeader);
        // The token comes from the header or, for a url-encoded form, from its field; the probe
        // Context exists only to reuse formValue.
        if (token.isEmpty() && request.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
            Context probe(request, captures, session, m_db, *this);
            token = probe.formValue(QString::fromLatin1(kCsrfField)).toLatin1();
        }
        // A write without a session is refused here too, even on a public route, unless the route
        // is csrfExempt.
        if (!session || !tz::sameSecret(token, session->csrf.toLatin1())) {
            log(session ? session->account.login : QString(), request, QStringLiteral("odmitnuto"), 403);
            return Reply::error(403, QStringLiteral("Požadavek nenese platný bezpečnostní token; obnovte stránku a zkuste to znovu."));
        }
    }
    return std::nullopt;
}

QString Server::cacheKey(const Request &request, const Session *session) const
{
    // Keyed by role and company, not by login, so accounts of one company share cached replies;
    // requests without a session use "- ". The form is "ROLE:FIRMA PATH?QUERY".
    return (session ? QStringLiteral("%1:%2 ").arg(tz::db::webRoleName(session->account.role)).arg(session->account.firma)
                    : QStringLiteral("- "))
        + request.path + QLatin1Char('?') + request.query.toString(QUrl::FullyEncoded);
}

Reply Server::dispatch(const Request &request)
{
    QHash<QString, QString> captures;
    bool pathKnown = false;
    const Route *route = m_router.match(request.method, request.path, captures, &pathKnown);
    if (!route) {
        if (pathKnown)
            return Reply::error(405, QStringLiteral("Tuto operaci adresa nepodporuje."));
        return Reply::error(404, QStringLiteral("Stránka nebyla nalezena."));
    }
    // the handlers on this thread see the session itself (logout ends it)
    Session *session = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        session = sessionOf(request);
    }
    if (std::optional<Reply> refused = refusal(request, *route, session, captures))
        return *refused;
    Context ctx(request, captures, session, m_db, *this);
    // Writes bypass the cache; m_ownWrites grows after every write the handler returns, whatever
    // its status, which changes dataStamp and empties the cache on the next cached GET.
    if (isWrite(request.method)) {
        const Reply reply = run(*route, ctx);
        ++m_ownWrites;
        if (route->options.logged)
            log(session ? session->account.login : QString(), request, QStringLiteral("zapis"), reply.status);
        return reply;
    }
    if (!route->options.cacheable || request.method != Method::Get)
        return run(*route, ctx);
    const QString stamp = dataStamp() + QLatin1Char('/') + now().date().toString(Qt::ISODate);
    const QString key = cacheKey(request, session);
    {
        QMutexLocker lock(&m_mutex);
        if (stamp != m_cacheStamp || m_cache.size() > 500) {
            m_cache.clear();
            m_cacheStamp = stamp;
        }
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
    }
    // The handler runs outside the lock; only 200 replies are kept, and only if no other request
    // reset the cache meanwhile.
    Reply reply = run(*route, ctx);
    if (reply.status == 200) {
        reply.deflated = reply.deflate();
        QMutexLocker lock(&m_mutex);
        if (stamp == m_cacheStamp)
            m_cache.insert(key, reply);
    }
    return reply;
}

tz::db::Database &Server::workerDb()
{
    // one connection per worker thread, closed when the thread ends
    static QThreadStorage<tz::db::Database *> connections;
    // The storage is static, so it belongs to the thread, not to a Server; each new thread opens
    // its own connection, named tavozz-server-1, -2 and so on, apart from the main tavozz-server.
    if (!connections.hasLocalData()) {
        static QAtomicInt counter;
        auto *db = new tz::db::Database(QStringLiteral("tavozz-server-%1").arg(counter.fetchAndAddRelaxed(1) + 1));
        tz::app::openDataPath(*db, m_dataPath);
        connections.setLocalData(db);
    }
    reopenIfBroken(*connections.localData(), m_dataPath);
    return *connections.localData();
}

Reply Server::run(const Route &route, Context &ctx)
{
    try {
        return route.handler(ctx);
    } catch (const HttpError &e) {
        return Reply::error(e.status(), e.message());
    } catch (const tz::db::Error &e) {
        // An open transaction is rolled back so the connection is usable for the next request;
        // exceptions of other kinds leave run unhandled.
        if (ctx.db().inTransaction())
            ctx.db().rollback();
        return Reply::error(statusOf(e), QStringLiteral("Databáze požadavek neprovedla.\n%1").arg(e.userText()));
    }
}

QString Server::dataStamp()
{
    QString external;
    // SQLite's data_version changes when another connection commits, not on this connection's own
    // writes, hence m_ownWrites. On PostgreSQL the time in 5-second steps is used: at 1004 s since
    // the epoch with 3 own writes the stamp is "200-3", at 1005 s "201-3".
    if (m_db.backend() == tz::db::Database::Backend::SQLite)
        external = m_db.scalar(QStringLiteral("pragma data_version")).toString();
    else
        external = QString::number(QDateTime::currentSecsSinceEpoch() / 5);
    return QStringLiteral("%1-%2").arg(external).arg(m_ownWrites);
}

} // namespace tz::web
