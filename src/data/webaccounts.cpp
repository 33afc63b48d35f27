/*
 * Stores web-service accounts in web_ucty and an event log in web_log, creating both tables on
 * demand. The functions that query or change accounts, and webLog, call ensureWebTables first;
 * logWebEvent does not. Rows are turned into WebAccount by accountOf, and lookups by login or by
 * calendar token share findBy. Roles are stored as the texts "technik" and "zakaznik", converted
 * both ways by webRoleName and webRoleOfName.
 */
#include "webaccounts.h"

#include "dataset.h"
#include "sqltranslate.h"

#include <QRegularExpression>

namespace tz::db {

QString webRoleName(WebRole role)
{
    // Any role other than Technician maps to "zakaznik".
    return role == WebRole::Technician ? QStringLiteral("technik") : QStringLiteral("zakaznik");
}

std::optional<WebRole> webRoleOfName(const QString &name)
{
    if (name == QLatin1String("technik"))
        return WebRole::Technician;
    if (name == QLatin1String("zakaznik"))
        return WebRole::Customer;
    return std::nullopt;
}

void ensureWebTables(Database &db)
{
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    bool changed = false;
    // The index on KALENDAR backs the lookup by calendar token. The catalog is refreshed only when
    // at least one table was created, so repeated calls cost just the two hasTable checks.
    if (!db.hasTable(QStringLiteral("web_ucty"))) {
        db.exec(schemaDdl(QStringLiteral("create table web_ucty (LOGIN STRING(40) not null primary key, HESLO STRING(255), "
                                         "ROLE STRING(10), FIRMA SMALLINT, KALENDAR STRING(64), ZALOZENO DATE)"),
                          pg));
        db.exec(QStringLiteral("create index web_ucty_kalendar on web_ucty (KALENDAR)"));
        changed = true;
    }
    if (!db.hasTable(QStringLiteral("web_log"))) {
        db.exec(schemaDdl(QStringLiteral("create table web_log (ID AUTOINC primary key, CAS STRING(19), LOGIN STRING(40), "
                                         "ADRESA STRING(45), AKCE STRING(20), POZADAVEK STRING(255), STAV SMALLINT)"),
                          pg));
        changed = true;
    }
    if (changed)
        db.refreshCatalog();
}

QString checkWebLogin(const QString &login)
{
    // Allows 1 to 40 ASCII letters, digits and . _ - @, and 40 matches the width of
    // web_ucty.LOGIN. Example: "technik.01@servis" passes, while a name with a space or a
    // diacritic fails.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9._@-]{1,40}$"));
    // An empty login is tested first so that it gets its own message.
    if (login.isEmpty())
        return QStringLiteral("Přihlašovací jméno nesmí být prázdné.");
    if (!ok.match(login).hasMatch())
        return QStringLiteral("Přihlašovací jméno smí mít nejvýše 40 znaků: písmena bez diakritiky, číslice a . _ - @");
    return {};
}

namespace {

WebAccount accountOf(Dataset &ds)
{
    WebAccount a;
    a.login = ds.field(QStringLiteral("LOGIN"))->asString().trimmed();
    a.passwordHash = ds.field(QStringLiteral("HESLO"))->asString().trimmed();
    // An unknown or empty ROLE text reads as Customer, and all text fields are trimmed.
    a.role = webRoleOfName(ds.field(QStringLiteral("ROLE"))->asString().trimmed()).value_or(WebRole::Customer);
    a.firma = ds.field(QStringLiteral("FIRMA"))->asInteger();
    a.feedToken = ds.field(QStringLiteral("KALENDAR"))->asString().trimmed();
    return a;
}

std::optional<WebAccount> findBy(Database &db, const QString &column, const QString &value)
{
    ensureWebTables(db);
    Dataset ds(&db, QStringLiteral("web_ucty"));
    // the column from the fixed list of the callers, the value bound
    ds.setSql(QStringLiteral("select LOGIN, HESLO, ROLE, FIRMA, KALENDAR from web_ucty where %1 = :v").arg(column));
    ds.setParam(QStringLiteral("v"), value);
    ds.open();
    ds.first();
    if (ds.eof())
        return std::nullopt;
    return accountOf(ds);
}

} // namespace

std::optional<WebAccount> findWebAccount(Database &db, const QString &login)
{
    // An empty login returns nullopt without touching the database.
    if (login.isEmpty())
        return std::nullopt;
    return findBy(db, QStringLiteral("LOGIN"), login);
}

std::optional<WebAccount> findWebAccountByFeed(Database &db, const QString &feedToken)
{
    // A token shorter than 32 characters is rejected before any query, so an empty or short token
    // never matches an account.
    if (feedToken.size() < 32)
        return std::nullopt;
    return findBy(db, QStringLiteral("KALENDAR"), feedToken);
}

QVector<WebAccount> webAccounts(Database &db)
{
    ensureWebTables(db);
    Dataset ds(&db, QStringLiteral("web_ucty"));
    ds.setSql(QStringLiteral("select LOGIN, HESLO, ROLE, FIRMA, KALENDAR from web_ucty order by LOGIN"));
    ds.open();
    QVector<WebAccount> all;
    for (ds.first(); !ds.eof(); ds.next())
        all << accountOf(ds);
    return all;
}

void addWebAccount(Database &db, const WebAccount &account)
{
    ensureWebTables(db);
    const QString why = checkWebLogin(account.login);
    if (!why.isEmpty())
        throw Error(why);
    // The company check, the duplicate check and the insert run in one write transaction. A
    // customer needs an existing firmy.PCFir; a technician's firma is not checked and is stored as
    // NULL.
    Transaction tx(db, true);
    if (account.role == WebRole::Customer
        && db.scalar(QStringLiteral("select count(*) from firmy where PCFir = :f"), Params{{"f", account.firma}}).toInt() == 0)
        throw Error(QStringLiteral("Firma číslo %1 není v evidenci.").arg(account.firma));
    // A taken login raises an Error marked as a key violation, so callers can tell it apart from
    // other errors.
    if (db.scalar(QStringLiteral("select count(*) from web_ucty where LOGIN = :l"), Params{{"l", account.login}}).toInt() > 0) {
        Error e(QStringLiteral("Účet %1 již existuje.").arg(account.login));
        e.setKeyViolation(true);
        throw e;
    }
    // An empty feed token is stored as NULL, and ZALOZENO takes today's date.
    db.exec(QStringLiteral("insert into web_ucty (LOGIN, HESLO, ROLE, FIRMA, KALENDAR, ZALOZENO) "
                           "values (:l, :h, :r, :f, :k, :d)"),
            Params{{"l", account.login},
                   {"h", account.passwordHash},
                   {"r", webRoleName(account.role)},
                   {"f", account.role == WebRole::Customer ? QVariant(account.firma) : QVariant()},
                   {"k", account.feedToken.isEmpty() ? QVariant() : QVariant(account.feedToken)},
                   {"d", QDate::currentDate()}});
    tx.commit();
}

bool setWebPasswordHash(Database &db, const QString &login, const QString &hash)
{
    ensureWebTables(db);
    // The affected-row count gives the result: false when no account has that login. The same
    // holds for the two functions below.
    return db.exec(QStringLiteral("update web_ucty set HESLO = :h where LOGIN = :l"), Params{{"h", hash}, {"l", login}}) > 0;
}

bool setWebFeedToken(Database &db, const QString &login, const QString &token)
{
    ensureWebTables(db);
    return db.exec(QStringLiteral("update web_ucty set KALENDAR = :k where LOGIN = :l"), Params{{"k", token}, {"l", login}}) > 0;
}

bool removeWebAccount(Database &db, const QString &login)
{
    ensureWebTables(db);
    return db.exec(QStringLiteral("delete from web_ucty where LOGIN = :l"), Params{{"l", login}}) > 0;
}

void logWebEvent(Database &db, const WebLogEntry &e)
{
    // Expects web_log to exist already, as after ensureWebTables. Each text is cut to its column
    // width; 19 characters hold the ISO date and time to the second.
    db.exec(QStringLiteral("insert into web_log (CAS, LOGIN, ADRESA, AKCE, POZADAVEK, STAV) values (:c, :l, :a, :k, :p, :s)"),
            Params{{"c", e.at.toString(Qt::ISODate).left(19)},
                   {"l", e.login.left(40)},
                   {"a", e.address.left(45)},
                   {"k", e.action.left(20)},
                   {"p", e.request.left(255)},
                   {"s", e.status}});
}

QVector<WebLogEntry> webLog(Database &db, int lastCount)
{
    ensureWebTables(db);
    Dataset ds(&db, QStringLiteral("web_log"));
    // Rows come newest first by ID, and reading stops after lastCount entries; a lastCount of 0 or
    // less gives an empty list.
    ds.setSql(QStringLiteral("select CAS, LOGIN, ADRESA, AKCE, POZADAVEK, STAV from web_log order by ID desc"));
    ds.open();
    QVector<WebLogEntry> out;
    for (ds.first(); !ds.eof() && out.size() < lastCount; ds.next()) {
        WebLogEntry e;
        // CAS is parsed back from its ISO text. The request is kept untrimmed, unlike the other
        // texts.
        e.at = QDateTime::fromString(ds.field(QStringLiteral("CAS"))->asString(), Qt::ISODate);
        e.login = ds.field(QStringLiteral("LOGIN"))->asString().trimmed();
        e.address = ds.field(QStringLiteral("ADRESA"))->asString().trimmed();
        e.action = ds.field(QStringLiteral("AKCE"))->asString().trimmed();
        e.request = ds.field(QStringLiteral("POZADAVEK"))->asString();
        e.status = ds.field(QStringLiteral("STAV"))->asInteger();
        out << e;
    }
    return out;
}

} // namespace tz::db
