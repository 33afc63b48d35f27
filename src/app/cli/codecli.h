#pragma once
// "tavozz-cli find-code" and "tavozz-cli labels": items found by the code a
// scanner reads from their label or card, and the label sheets themselves.
#include <QStringList>
#include <QTextStream>

namespace tz::app {

extern const char *const kFindCodeUsage;

// find-code DIR CODE
// Prints every item the code names, one a line: the register (vp, zz), the
// item's number (PORADI) and its evidence number, separated by tabs. Exit code
// 0 found, 1 nothing found (a Czech message), 2 wrong arguments.
int findCodeCli(const QStringList &args, QTextStream &out, QTextStream &err);

extern const char *const kLabelsUsage;

// labels DIR vp|zz [--firma N] --out FILE.pdf
// The label sheets of the register's items (of one company) into a PDF file.
int labelsCli(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace tz::app
