#pragma once
// tavozz-cli "organisation": the user organisation that the papers name
// (the window "Údaje o organizaci" without a window).
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kOrganisationUsage;

// organisation DIR [--name TEXT] ... [--logo FILE|--no-logo]
// Without options prints the stored values; with them stores the fields
// given (the others stay) and prints the result. Returns 0 when stored or
// printed, 1 when the logo file cannot be taken, 2 when a value cannot be
// stored (the message on `err`); wrong arguments throw ArgumentError.
int organisationCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
