/*
 * Implements the request and reply types, the Context helpers that turn bad or missing input into
 * an HttpError, and the path router. Every Reply builder goes through bytes(), which sets status,
 * type and body; download and redirect then add a header. Context helpers throw HttpError with
 * 400, 401 or 404, which the server turns into a JSON refusal. Router keeps routes in registration
 * order, and match compares the request's path segments with each route's pre-split pattern.
 */
#include "router.h"

#include "server.h"

#include <QJsonParseError>
#include <QUrl>

namespace tz::web {

QString methodName(Method m)
{
    switch (m) {
    case Method::Get: return QStringLiteral("GET");
    case Method::Post: return QStringLiteral("POST");
    case Method::Put: return QStringLiteral("PUT");
    case Method::Delete: return QStringLiteral("DELETE");
    case Method::Other: break;
    }
    return QStringLiteral("?");
}

QByteArray Request::header(const QByteArray &name) const
{
    // The first header whose name matches in any case wins; a missing header and an empty one both
    // give an empty array.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QByteArray Request::cookie(const QByteArray &name) const
{
    // Every Cookie header is searched, each split at ';'; names compare case-sensitively, parts
    // without '=' or with an empty name are skipped, and the first match is returned, so for "a=1;
    // b=2" cookie("b") gives "2".
    for (const auto &h : headers) {
        if (h.first.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : h.second.split(';')) {
            const QByteArray p = part.trimmed();
            const int eq = p.indexOf('=');
            if (eq > 0 && p.left(eq) == name)
                return p.mid(eq + 1);
        }
    }
    return {};
}

QByteArray Reply::deflate() const
{
    if (!deflated.isEmpty())
        return deflated;
    const bool text = contentType.startsWith("application/json") || contentType.startsWith("text/");
    // Only JSON and text types over 1024 bytes are compressed: a 1024-byte JSON body gives an
    // empty result and is sent as it is, a 1025-byte one is compressed.
    if (!text || body.size() <= 1024)
        return {};
    // qCompress gives the zlib stream (RFC 1950) after four bytes of length:
    // exactly the "deflate" coding of HTTP
    return qCompress(body, 6).mid(4);
}

Reply Reply::json(const QJsonObject &o, int status)
{
    return bytes("application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

Reply Reply::json(const QJsonArray &a, int status)
{
    return bytes("application/json; charset=utf-8", QJsonDocument(a).toJson(QJsonDocument::Compact), status);
}

Reply Reply::html(const QByteArray &page, int status)
{
    return bytes("text/html; charset=utf-8", page, status);
}

Reply Reply::bytes(const QByteArray &type, const QByteArray &data, int status)
{
    Reply r;
    r.status = status;
    r.contentType = type;
    r.body = data;
    return r;
}

Reply Reply::download(const QByteArray &type, const QByteArray &data, const QString &fileName)
{
    Reply r = bytes(type, data);
    // an ASCII name for every browser, the exact one where understood
    QByteArray ascii;
    // NFD splits an accented letter into its base letter and a combining mark, so dropping every
    // non-ASCII character keeps the base: "Zpráva.pdf" becomes "Zprava.pdf"; quotes and
    // backslashes are dropped so the quoted name cannot end early.
    for (const QChar c : fileName.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 128 && c != QLatin1Char('"') && c != QLatin1Char('\\'))
            ascii += char(c.unicode());
    r.addHeader("Content-Disposition", "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''"
                                           + QUrl::toPercentEncoding(fileName));
    return r;
}

Reply Reply::redirect(const QByteArray &location)
{
    Reply r = bytes("text/plain; charset=utf-8", QByteArray(), 303);
    r.addHeader("Location", location);
    return r;
}

Reply Reply::error(int status, const QString &message)
{
    return json(QJsonObject{{QStringLiteral("chyba"), message}}, status);
}

const tz::db::WebAccount &Context::account() const
{
    if (!m_session)
        throw HttpError(401, QStringLiteral("Nejste přihlášeni."));
    return m_session->account;
}

bool Context::isCustomer() const
{
    return m_session && m_session->account.role == tz::db::WebRole::Customer;
}

void Context::requireCompany(int firma) const
{
    const tz::db::WebAccount &a = account();
    // Technicians pass for any company; a customer asking for another company's firma gets the
    // same 404 as for a row that does not exist.
    if (a.role == tz::db::WebRole::Customer && a.firma != firma)
        throw HttpError(404, QStringLiteral("Záznam nebyl nalezen."));
}

int parseInt(const QString &text, const QString &what, int min, int max)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // digits only: no sign games, no spaces, no hexadecimal
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            ok = false;
    if (!ok || text.isEmpty() || text.size() > 10 || v < min || v > max)
        throw HttpError(400, QStringLiteral("%1 není platné číslo.").arg(what));
    return int(v);
}

int Context::intParam(const QString &name, int min, int max) const
{
    return parseInt(param(name), QStringLiteral("Hodnota „%1“").arg(name), min, max);
}

QString Context::queryValue(const QString &name) const
{
    return request.query.queryItemValue(name, QUrl::FullyDecoded);
}

QJsonObject Context::json() const
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(request.body, &e);
    // An empty body, a syntax error or a top-level array all give 400.
    if (e.error != QJsonParseError::NoError || !d.isObject())
        throw HttpError(400, QStringLiteral("Požadavek nemá očekávaný tvar (JSON objekt)."));
    return d.object();
}

QString Context::formValue(const QString &name) const
{
    // QUrlQuery does not read '+' as a space, so it is replaced before decoding; a literal plus
    // arrives as %2B and survives the replacement. The body is parsed anew on every call.
    QUrlQuery q(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    return q.queryItemValue(name, QUrl::FullyDecoded);
}

void Router::add(Method method, const QString &pattern, Access access, Handler handler, RouteOptions options)
{
    // The pattern is split once here with empty parts skipped, so "/api/x/" and "/api/x" register
    // the same segments and "/" has none.
    Route r{method, pattern, access, std::move(handler), options, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)};
    m_routes.append(std::move(r));
}

namespace {

// "{name}" matches one segment; "{name}.ext" one segment ending in ".ext".
bool matchSegment(const QString &pat, const QString &seg, QHash<QString, QString> &captures)
{
    if (!pat.startsWith(QLatin1Char('{')))
        return pat == seg;
    // The capture name is what lies between the braces and the suffix is the rest: "{id}.pdf"
    // against "12.pdf" captures id = "12", while ".pdf" alone is refused because the captured part
    // would be empty.
    const int close = pat.indexOf(QLatin1Char('}'));
    const QString name = pat.mid(1, close - 1);
    const QString suffix = pat.mid(close + 1);
    if (!seg.endsWith(suffix) || seg.size() <= suffix.size())
        return false;
    captures.insert(name, seg.left(seg.size() - suffix.size()));
    return true;
}

} // namespace

const Route *Router::match(Method method, const QString &path, QHash<QString, QString> &captures, bool *pathKnown) const
{
    const QStringList segs = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pathKnown)
        *pathKnown = false;
    for (const Route &r : m_routes) {
        if (r.segments.size() != segs.size())
            continue;
        // Captures go into a fresh hash per route, so a route that fails halfway leaves nothing in
        // the caller's hash.
        QHash<QString, QString> c;
        bool ok = true;
        for (int i = 0; i < segs.size() && ok; ++i)
            ok = matchSegment(r.segments[i], segs[i], c);
        if (!ok)
            continue;
        // The first registered route with matching segments and method wins; a segment match under
        // another method only sets pathKnown, which dispatch turns into 405 instead of 404.
        if (r.method == method) {
            captures = c;
            return &r;
        }
        if (pathKnown)
            *pathKnown = true;
    }
    return nullptr;
}

} // namespace tz::web
