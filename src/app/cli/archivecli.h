#pragma once
// "tavozz-cli archive" and "tavozz-cli restore": the data archive of the menu
// "Soubor" without a window.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kArchiveUsage;

// archive DIR --out SOUBOR.zip
// Prints "Added N files" and every warning. Returns 0 when the archive was
// written, 1 when it could not be; wrong arguments throw ArgumentError.
int archiveCli(const QStringList &args, QTextStream &out, QTextStream &err);

// restore DIR SOUBOR.zip --yes
// Without --yes nothing changes and the exit code is 2. Returns 0 after a
// restore, 1 when the archive was refused (the data stay as they were).
int restoreCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
