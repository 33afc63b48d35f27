#pragma once
// Reading RTF memo text into runs of formatted text.
//
//   isRtfText()    the text is an RTF document (begins with "{\rtf").
//   readRtf()      the document's text as spans, each with its font name,
//                  size, style and colour; what the document does not set
//                  comes from the base format (the element's own font).
//                  Paragraph and line breaks become line feeds ("\n"), tabs
//                  and table cells tabs ("\t"); the font and colour tables,
//                  style sheets, document information, pictures, headers,
//                  footers and every "{\*\...}" group are skipped. Character
//                  escapes \'xx are Windows-1250 (Windows-1252 for a font
//                  declared Western in a 1252 document), \uN is Unicode.
//                  The typographic quotes print as Czech quotes:
//                  \ldblquote „  \rdblquote “  \lquote ‚  \rquote ‘.
//                  Each paragraph keeps its alignment and indents.
//   rtfPlainText() the same text without formatting.
//
//     const FormattedText t = readRtf(memo, {"Arial", 10, 0, 0});
//     for (const TextSpan &s : t.spans) ... s.text, s.format.fontStyle ...
#include <QString>

#include <vector>

namespace tz::rep {

struct TextFormat {
    QString fontName;
    int pointSize = 10;
    int fontStyle = 0;   // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    qint32 colour = 0;   // 0x00BBGGRR
    bool operator==(const TextFormat &) const = default;
};

struct TextSpan {
    QString text;
    TextFormat format;
    bool operator==(const TextSpan &) const = default;
};

// How a paragraph of an RTF memo stands in its box: its alignment (\\ql,
// \\qr, \\qc, \\qj; -1 keeps the element's) and its indents (\\li, \\ri,
// \\fi) in hundredths of an inch.
struct ParagraphFormat {
    int alignment = -1;   // Alignment of the element model: 0 left, 1 right, 2 centre, 3 justified
    int leftIndent = 0, rightIndent = 0, firstIndent = 0;
    bool operator==(const ParagraphFormat &) const = default;
};

struct FormattedText {
    // Neighbouring spans never share a format; no span is empty.
    std::vector<TextSpan> spans;
    // One format for each line of the plain text (the lines the "\n" of the
    // text separate), in order; empty when the document sets none.
    std::vector<ParagraphFormat> paragraphs;
    QString plainText() const;
};

bool isRtfText(const QString &text);
FormattedText readRtf(const QString &rtf, const TextFormat &base);
QString rtfPlainText(const QString &rtf);

} // namespace tz::rep
