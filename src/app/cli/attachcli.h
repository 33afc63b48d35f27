#pragma once
// "tavozz-cli attach": attachments of equipment items, their inspections and
// lifting accessories from the command line (add, list, get, remove).
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kAttachUsage;

// attach DIR add|list|get|remove ...; 0 when done, 1 for a file or database
// error (or an attachment that does not exist); wrong arguments throw
// ArgumentError.
int attachCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
