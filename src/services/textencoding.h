#pragma once
// Text files the program reads that may come from elsewhere (settings files,
// exchange files): Windows-1250 as the program writes them, or UTF-8 as
// other editors save them.
#include <QByteArray>
#include <QString>

namespace tz {

enum class TextEncoding { Cp1250, Utf8, Utf8Bom };

// UTF-8 (with its byte order mark) when the bytes start with the mark; UTF-8
// when they hold multi-byte sequences and are valid UTF-8 throughout;
// Windows-1250 otherwise (plain ASCII reads the same either way).
TextEncoding detectEncoding(const QByteArray &bytes);
// The text of the bytes in the encoding found (the mark left out).
QString decodeText(const QByteArray &bytes, TextEncoding *found = nullptr);
// The bytes of the text in an encoding (with the mark for Utf8Bom).
QByteArray encodeText(const QString &text, TextEncoding encoding);

} // namespace tz
