#pragma once
// tavozz-cli "remind" and "remind-set": due dates to the customers by e-mail.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kRemindUsage;

// remind DIR --days N [--firma N] [--dry-run]: every company with an e-mail
// address and reminders on gets the list of its items due within N days
// through the server of [Posta] in tavozz.ini (--dry-run prints the mails).
// Returns 0 when every mail was sent, 1 when one was not (the others are still
// sent) or the settings lack the server; wrong arguments throw ArgumentError.
int remindCli(const QStringList &args, QTextStream &out, QTextStream &err);

// remind-set DIR --firma N on|off: switches a company's reminders.
int remindSetCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
