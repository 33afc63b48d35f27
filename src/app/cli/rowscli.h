#pragma once
// tavozz-cli "accessory add" and "codelist add": new rows stored as the
// record forms store them, each number taken in the transaction that stores
// the row, so that several workstations may add at the same time.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kRowsUsage;

int accessoryCli(const QStringList &args, QTextStream &out, QTextStream &err);
int codelistCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
