#include "serveraddress.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace tz::db {

namespace {

bool isIdentifier(const QString &name)
{
    // Letters, digits and underscores, not starting with a digit; the schema goes straight into a
    // set search_path statement and the service into a libpq option string, so nothing else may
    // pass.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(name).hasMatch();
}

} // namespace

QString ServerAddress::url() const
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setHost(host);
    // Port 0 means libpq's default, so the URL then carries no port at all.
    if (port > 0)
        u.setPort(port);
    u.setUserName(user);
    u.setPath(QLatin1Char('/') + database);
    QUrlQuery q;
    if (!schema.isEmpty())
        q.addQueryItem(QStringLiteral("schema"), schema);
    if (!service.isEmpty())
        q.addQueryItem(QStringLiteral("service"), service);
    u.setQuery(q);
    return u.toString();
}

bool isServerUrl(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerAddress parseServerUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    ServerAddress a;
    const auto bad = [&url, &text](const QString &why) {
        // When the URL parsed, the message shows it without its password; otherwise the
        // trimmed-off raw text is shown as typed.
        const QString shown = url.isValid() ? url.toDisplayString(QUrl::RemovePassword) : text;
        return Error(QStringLiteral("Chybná adresa databáze: %1 (%2). Zadejte ji jako "
                                    "postgresql://uživatel@server:port/databáze.")
                         .arg(shown, why));
    };
    if (!url.isValid() || !isServerUrl(text))
        throw bad(QStringLiteral("adresu nelze přečíst"));
    a.host = url.host();
    a.port = url.port(0);
    a.database = url.path(QUrl::FullyDecoded).mid(1);
    a.user = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    const QUrlQuery q(url);
    // Any other option is refused rather than ignored, e.g. "?sslmode=require" raises "neznámá
    // volba sslmode".
    for (const auto &[key, value] : q.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("schema"))
            a.schema = value;
        else if (key == QLatin1String("service"))
            a.service = value;
        else
            throw bad(QStringLiteral("neznámá volba %1").arg(key));
    }
    if (a.database.contains(QLatin1Char('/')))
        throw bad(QStringLiteral("jméno databáze nesmí obsahovat lomítko"));
    // A service from libpq's service file may name the database itself, so an empty path is
    // accepted only together with a service.
    if (a.database.isEmpty() && a.service.isEmpty())
        throw bad(QStringLiteral("chybí jméno databáze"));
    if (!a.schema.isEmpty() && !isIdentifier(a.schema))
        throw bad(QStringLiteral("chybné jméno schématu %1").arg(a.schema));
    if (!a.service.isEmpty() && !isIdentifier(a.service))
        throw bad(QStringLiteral("chybné jméno služby %1").arg(a.service));
    return a;
}

void openServer(Database &db, const ServerAddress &a)
{
    // The names are checked again here because openServer takes any ServerAddress, not only one
    // from parseServerUrl.
    if (!a.schema.isEmpty() && !isIdentifier(a.schema))
        throw Error(QStringLiteral("Chybné jméno schématu: %1").arg(a.schema));
    if (!a.service.isEmpty() && !isIdentifier(a.service))
        throw Error(QStringLiteral("Chybné jméno služby: %1").arg(a.service));
    // the service name is checked above: it cannot carry other keywords
    const QString options = a.service.isEmpty() ? QString() : QStringLiteral("service=") + a.service;
    db.openPostgres(a.host, a.port, a.database, a.user, a.password, options);
    if (!a.schema.isEmpty()) {
        db.exec(QStringLiteral("set search_path to %1").arg(a.schema));
        // Which tables the names resolve to depends on the search path, so the catalog is read
        // again after it changes.
        db.refreshCatalog();
    }
}

bool needsPassword(const Error &e)
{
    // Lowered so that either libpq wording matches regardless of case.
    const QString t = e.engineText().toLower();
    return t.contains(QLatin1String("no password supplied")) || t.contains(QLatin1String("password authentication failed"));
}

} // namespace tz::db
