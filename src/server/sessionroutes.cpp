// Login, logout, the session, the static files and the pages of the service.
#include "routes.h"
#include "server.h"

#include "passwordhash.h"
#include "webaccounts.h"

#include <QFile>
#include <QRegularExpression>

namespace tz::web {

namespace {

// Picks the Content-Type from the name's ending alone; the check is case-sensitive, and any ending
// not listed here, such as ".ico", is sent as application/octet-stream.
QByteArray typeOfFile(const QString &name)
{
    if (name.endsWith(QLatin1String(".html")))
        return "text/html; charset=utf-8";
    if (name.endsWith(QLatin1String(".css")))
        return "text/css; charset=utf-8";
    if (name.endsWith(QLatin1String(".js")) || name.endsWith(QLatin1String(".mjs")))
        return "text/javascript; charset=utf-8";
    if (name.endsWith(QLatin1String(".svg")))
        return "image/svg+xml";
    if (name.endsWith(QLatin1String(".png")))
        return "image/png";
    if (name.endsWith(QLatin1String(".json")) || name.endsWith(QLatin1String(".webmanifest")))
        return "application/json; charset=utf-8";
    return "application/octet-stream";
}

// Technicians go to /technik and every other role goes to /zakaznik, so any role added later lands
// on the customer page.
QString homeOf(const tz::db::WebAccount &a)
{
    return a.role == tz::db::WebRole::Technician ? QStringLiteral("/technik") : QStringLiteral("/zakaznik");
}

} // namespace

// Serves only files built into the Qt resource folder ":/web/". A name that the pattern rejects
// and a name with no such file both give the same 404, so the two cases cannot be told apart.
Reply staticFile(const QString &name)
{
    // plain names only: nothing above the folder of the pages
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9_.-]{0,80}$"));
    // The pattern already rules out "/" and a leading dot, so "../x" fails there. The ".." test
    // also catches inner runs such as "a..b.js", which the pattern alone would allow.
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
        throw HttpError(404, QStringLiteral("Soubor nebyl nalezen."));
    QFile f(QStringLiteral(":/web/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw HttpError(404, QStringLiteral("Soubor nebyl nalezen."));
    Reply r = Reply::bytes(typeOfFile(name), f.readAll());
    // Lets the browser keep the file but makes it revalidate on each use.
    r.addHeader("Cache-Control", "no-cache");
    return r;
}

// Builds the session object that both login and /api/relace return. Customers also get their
// company number and its name, read from firmy at call time and trimmed.
QJsonObject sessionJson(Context &ctx, const Session &s)
{
    QJsonObject o{{QStringLiteral("login"), s.account.login},
                  {QStringLiteral("role"), tz::db::webRoleName(s.account.role)},
                  {QStringLiteral("csrf"), s.csrf},
                  {QStringLiteral("domu"), homeOf(s.account)}};
    if (s.account.role == tz::db::WebRole::Customer) {
        o.insert(QStringLiteral("firma"), s.account.firma);
        o.insert(QStringLiteral("firmaNazev"),
                 ctx.db().scalar(QStringLiteral("select Firma from firmy where PCFir = :f"), tz::db::Params{{"f", s.account.firma}})
                     .toString().trimmed());
    }
    return o;
}

void registerSessionRoutes(Server &server)
{
    Router &r = server.router();

    r.get(QStringLiteral("/"), Access::Public, [](Context &ctx) {
        if (ctx.session())
            return Reply::redirect(homeOf(ctx.session()->account).toLatin1());
        return Reply::redirect("/prihlaseni");
    });
    r.get(QStringLiteral("/prihlaseni"), Access::Public, [](Context &) { return staticFile(QStringLiteral("login.html")); });
    r.get(QStringLiteral("/static/{soubor}"), Access::Public, [](Context &ctx) { return staticFile(ctx.param(QStringLiteral("soubor"))); });

    // {"login": "...", "heslo": "..."}
    RouteOptions loginOptions;
    loginOptions.csrfExempt = true;   // no session yet; the cookie is SameSite=Strict
    loginOptions.logged = false;      // logged below with its outcome
    loginOptions.maxBody = 4096;
    // Checks the limiter first, so a blocked attempt never reaches the account lookup or the
    // password hash. Such an attempt is still logged with status 429 and the login cut to 40
    // characters.
    r.post(QStringLiteral("/api/prihlaseni"), Access::Public, [&server](Context &ctx) {
        const QJsonObject in = ctx.json();
        const QString login = in.value(QStringLiteral("login")).toString().trimmed();
        const QByteArray password = in.value(QStringLiteral("heslo")).toString().toUtf8();
        const QString address = ctx.request.remote.toString();
        const QDateTime now = server.now();
        if (server.loginLimiter().blocked(login, address, now)) {
            server.log(login.left(40), ctx.request, QStringLiteral("prihlaseni"), 429);
            Reply rep = Reply::error(429, QStringLiteral("Příliš mnoho neúspěšných pokusů o přihlášení. Zkuste to znovu za 15 minut."));
            // Retry-After follows windowSeconds, which defaults to 900, while the message text
            // always says 15 minutes.
            rep.addHeader("Retry-After", QByteArray::number(server.loginLimiter().windowSeconds));
            return rep;
        }
        std::optional<tz::db::WebAccount> acc;
        // Only a login for which checkWebLogin returns an empty message is looked up; any other
        // login is left without an account.
        if (tz::db::checkWebLogin(login).isEmpty())
            acc = tz::db::findWebAccount(ctx.db(), login);
        // an unknown login costs as much as a wrong password
        static const QString dummy = tz::hashPassword("tavozz");
        // verifyPassword runs before the acc test on purpose. Swapping the operands would skip the
        // hash for unknown logins and undo the equal cost.
        const bool ok = tz::verifyPassword(acc ? acc->passwordHash : dummy, password) && acc;
        if (!ok) {
            // A failure counts against both the typed login and the client address.
            server.loginLimiter().failed(login, address, now);
            server.log(login.left(40), ctx.request, QStringLiteral("prihlaseni"), 401);
            return Reply::error(401, QStringLiteral("Nesprávné přihlašovací jméno nebo heslo."));
        }
        server.loginLimiter().succeeded(login, address);
        Session &s = server.startSession(*acc);
        // Logs the stored account login, not the text that was typed.
        server.log(acc->login, ctx.request, QStringLiteral("prihlaseni"), 200);
        Reply rep = Reply::json(sessionJson(ctx, s));
        rep.addHeader("Set-Cookie", server.sessionCookie(s.token));
        return rep;
    }, loginOptions);

    RouteOptions logoutOptions;
    logoutOptions.logged = false;
    r.post(QStringLiteral("/api/odhlaseni"), Access::Account, [&server](Context &ctx) {
        // Logs first, while the session and its account are still in place, and only then ends the
        // session.
        server.log(ctx.account().login, ctx.request, QStringLiteral("odhlaseni"), 200);
        server.endSession(ctx.session()->token);
        Reply rep = Reply::json(QJsonObject{{QStringLiteral("odhlaseno"), true}});
        // An empty token with clear set gives a cookie that removes the session cookie in the
        // browser.
        rep.addHeader("Set-Cookie", server.sessionCookie(QString(), true));
        return rep;
    }, logoutOptions);

    // Lets a reloaded page get back its login, role and CSRF token from the session cookie alone.
    r.get(QStringLiteral("/api/relace"), Access::Account, [](Context &ctx) { return Reply::json(sessionJson(ctx, *ctx.session())); });
}

} // namespace tz::web
