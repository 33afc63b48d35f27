#pragma once
// "tavozz-cli training": a training event over a day's due list of persons,
// as "Školení" of the planning page records it.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kTrainingUsage;

// training DIR --function DRUH --date DATUM [--firma N] [--pass OS_ID,...]
// Every person of the due list for the day takes part once; the persons named
// by --pass passed; the event is confirmed with the day as its "od", which
// moves the last and next training of the function for every participant who
// holds it. Prints the event number and the counts. Returns 0, 1 for a
// database error; wrong arguments throw ArgumentError.
int trainingCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
