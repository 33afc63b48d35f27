/*
 * Works out whether file bytes are UTF-8 with the mark, plain UTF-8 or Windows-1250, and converts
 * text both ways, so encodeText given the detected encoding writes a file back in the form it was
 * read.
 */
#include "textencoding.h"

#include "codepage.h"

#include <QStringDecoder>

namespace tz {

namespace {

// The three-byte mark: detection tests for it, decodeText drops it and Utf8Bom output puts it back
// in front.
const QByteArray kBom("\xEF\xBB\xBF", 3);

} // namespace

TextEncoding detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith(kBom))
        return TextEncoding::Utf8Bom;
    // Bytes that are all below 0x80 give Cp1250, and so does empty input.
    bool multiByte = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            multiByte = true;
            break;
        }
    if (!multiByte)
        return TextEncoding::Cp1250;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Stateless decoding reports an invalid or cut-off sequence through hasError, and that sends
    // the bytes to Cp1250.
    return utf8.hasError() ? TextEncoding::Cp1250 : TextEncoding::Utf8;
}

QString decodeText(const QByteArray &bytes, TextEncoding *found)
{
    const TextEncoding e = detectEncoding(bytes);
    if (found)
        *found = e;
    switch (e) {
    case TextEncoding::Utf8Bom: return QString::fromUtf8(bytes.mid(kBom.size()));
    case TextEncoding::Utf8: return QString::fromUtf8(bytes);
    case TextEncoding::Cp1250: break;
    }
    return decode(bytes, CodePage::Cp1250);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom: return kBom + text.toUtf8();
    case TextEncoding::Utf8: return text.toUtf8();
    case TextEncoding::Cp1250: break;
    }
    return encode(text, CodePage::Cp1250);
}

} // namespace tz
