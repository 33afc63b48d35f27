#pragma once
// "tavozz-cli protocol": the record of one equipment inspection into a file,
// with the definition, data, pictures and parameters of the inspection
// window's "Tisk protokolu".
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kProtocolUsage;

// protocol DIR INSPECTION_ID --format pdf|xlsx [--detailed] --out FILE
// Returns 0 written, 1 no such inspection or the report or file failed; wrong
// arguments throw ArgumentError (exit code 2).
int protocolCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
