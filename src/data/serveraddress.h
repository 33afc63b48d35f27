#pragma once
// A database on a PostgreSQL server: the address written as a connection URL
// (postgresql://user@host:port/database[?schema=name]) or taken from the
// settings file, and opening it with the engine interface. The password is
// never part of the settings: libpq finds it in its password file (~/.pgpass,
// PGPASSFILE) or the service file, or the window asks for it.
#include "db.h"

#include <QString>

namespace tz::db {

struct ServerAddress
{
    QString host;       // empty: the local server through its socket
    int port = 0;       // 0: libpq's default (5432)
    QString database;
    QString user;
    QString password;   // only when given in the URL or typed at start
    QString schema;     // empty: the user's default search path
    QString service;    // a service of libpq's service file (pg_service.conf)

    bool isEmpty() const { return host.isEmpty() && database.isEmpty() && service.isEmpty(); }
    // postgresql://user@host:port/database?schema=name, without the password.
    QString url() const;
};

// True for a text that begins with postgresql:// or postgres://.
bool isServerUrl(const QString &text);
// Reads a connection URL; raises Error with a Czech message for a malformed one.
ServerAddress parseServerUrl(const QString &text);

// Opens the server database (and its schema, when one is named).
void openServer(Database &db, const ServerAddress &address);
// True when opening failed because the server wants a password that was not given
// or was wrong.
bool needsPassword(const Error &e);

} // namespace tz::db
