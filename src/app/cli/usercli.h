#pragma once
// tavozz-cli "user": the accounts of the web service.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kUserUsage;

// user add|list|passwd|remove|feed-renew DIR [LOGIN] [--role technik|zakaznik] [--firma N]
// The password of "add" and "passwd" is read from standard input (one line),
// never from the command line. Returns 0 done, 1 refused (no such account, a
// login taken, an unknown company, a password too short); wrong arguments
// throw ArgumentError.
int userCli(const QStringList &args, QTextStream &in, QTextStream &out, QTextStream &err);

// The path of an account's calendar feed below the service's address.
QString feedPath(const QString &token);

} // namespace tz::app
