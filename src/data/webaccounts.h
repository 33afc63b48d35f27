#pragma once
// Accounts of the web service (technicians in the field, customers bound to
// one company), their calendar links and the log of logins and writes.
#include "db.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace tz::db {

enum class WebRole { Technician, Customer };

// "technik" / "zakaznik"
QString webRoleName(WebRole role);
// The role of its name; nullopt for any other text.
std::optional<WebRole> webRoleOfName(const QString &name);

struct WebAccount
{
    QString login;
    WebRole role = WebRole::Customer;
    int firma = 0;          // the company of a customer; 0 for a technician
    QString passwordHash;   // the Argon2id string of the password
    QString feedToken;      // the secret of the account's calendar link
};

// The tables of the accounts and of the log; created when missing (part of
// the program's schema step).
void ensureWebTables(Database &db);

// A login of 1 to 40 letters, digits and ". _ - @"; empty when it is one,
// else the Czech reason.
QString checkWebLogin(const QString &login);

std::optional<WebAccount> findWebAccount(Database &db, const QString &login);
std::optional<WebAccount> findWebAccountByFeed(Database &db, const QString &feedToken);
QVector<WebAccount> webAccounts(Database &db);
// Stores a new account; Error when the login is taken (a key violation) or
// the company of a customer does not exist.
void addWebAccount(Database &db, const WebAccount &account);
// False when there is no such account.
bool setWebPasswordHash(Database &db, const QString &login, const QString &hash);
bool setWebFeedToken(Database &db, const QString &login, const QString &token);
bool removeWebAccount(Database &db, const QString &login);

// One line of the log: who (login, may be empty for an unknown one), from
// where, what ("prihlaseni", "odhlaseni", "zapis"), the request and its status.
struct WebLogEntry
{
    QDateTime at;
    QString login, address, action, request;
    int status = 0;
};
void logWebEvent(Database &db, const WebLogEntry &entry);
QVector<WebLogEntry> webLog(Database &db, int lastCount = 100);

} // namespace tz::db
