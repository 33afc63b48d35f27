#pragma once
// "tavozz-cli mass-inspect": every accessory of a day's due list inspected with
// the result "Vyhověl", as the mass inspection window records it.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kMassInspectUsage;

// mass-inspect DIR --date DATUM [--firma N] [--kind DRUH] [--provedl JMÉNO] [--provedl-firma FIRMA]
// Prints the number of recorded inspections and each skipped accessory with
// its reason. Returns 0 when the list was gone through (skipped rows
// included), 1 for a database error; wrong arguments throw ArgumentError.
int massInspectCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
