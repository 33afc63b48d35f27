/*
 * Turns an RTF string into text spans, each with its own TextFormat, plus one paragraph format per
 * line when any line differs from the default. Reader walks the input once: "{" pushes a copy of
 * the current State and "}" restores it, a backslash goes to control(), which reads one control
 * word or symbol and hands it to word(), and any other character goes to character(), which routes
 * it by destination to the text, the font table or the colour table. format() lays the group's
 * State over the base format, and append() starts a new span whenever that result changes.
 * finish() then trims the final paragraph mark and settles the line formats.
 */
#include "rtftext.h"

#include "codepage.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tz::rep {

namespace {

// Windows-1252 bytes 0x80-0x9f (the rest of the upper half is Latin-1).
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Destinations whose whole content is left out of the text.
bool skippedDestination(const QString &w)
{
    // Built on first use. These destinations are skipped even without a preceding "\*"; any
    // destination after "\*" is skipped anyway, because control() sets Skip for it.
    static const QSet<QString> words = {
        QStringLiteral("stylesheet"), QStringLiteral("info"),        QStringLiteral("pict"),
        QStringLiteral("object"),     QStringLiteral("header"),      QStringLiteral("headerl"),
        QStringLiteral("headerr"),    QStringLiteral("headerf"),     QStringLiteral("footer"),
        QStringLiteral("footerl"),    QStringLiteral("footerr"),     QStringLiteral("footerf"),
        QStringLiteral("footnote"),   QStringLiteral("ftnsep"),      QStringLiteral("ftnsepc"),
        QStringLiteral("ftncn"),      QStringLiteral("aftnsep"),     QStringLiteral("aftnsepc"),
        QStringLiteral("aftncn"),     QStringLiteral("author"),      QStringLiteral("operator"),
        QStringLiteral("title"),      QStringLiteral("subject"),     QStringLiteral("keywords"),
        QStringLiteral("comment"),    QStringLiteral("doccomm"),     QStringLiteral("creatim"),
        QStringLiteral("revtim"),     QStringLiteral("printim"),     QStringLiteral("buptim"),
        QStringLiteral("private1"),   QStringLiteral("rxe"),         QStringLiteral("tc"),
        QStringLiteral("txe"),        QStringLiteral("xe"),          QStringLiteral("fldinst"),
        QStringLiteral("listtable"),  QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"),
        QStringLiteral("themedata"),  QStringLiteral("colorschememapping"), QStringLiteral("datastore"),
        QStringLiteral("latentstyles"), QStringLiteral("shpinst"),   QStringLiteral("nonshppict"),
        QStringLiteral("generator"),  QStringLiteral("xmlnstbl"),    QStringLiteral("mmathPr"),
        QStringLiteral("pgdsctbl"),   QStringLiteral("filetbl"),     QStringLiteral("revtbl"),
    };
    return words.contains(w);
}

// Every underline variant sets the same style bit 4, so the kind of underline is lost; "ulnone"
// clears the bit separately in word().
bool underlineWord(const QString &w)
{
    static const QSet<QString> words = {
        QStringLiteral("ul"),        QStringLiteral("uld"),        QStringLiteral("uldash"),
        QStringLiteral("uldashd"),   QStringLiteral("uldashdd"),   QStringLiteral("uldb"),
        QStringLiteral("ulth"),      QStringLiteral("ulw"),        QStringLiteral("ulwave"),
        QStringLiteral("ulhwave"),   QStringLiteral("ulldash"),    QStringLiteral("ulthd"),
        QStringLiteral("ulthdash"),  QStringLiteral("ulthdashd"),  QStringLiteral("ulthdashdd"),
        QStringLiteral("ulthldash"), QStringLiteral("ululdbwave"),
    };
    return words.contains(w);
}

// Where characters go. The destination lives in State, so a Skip or table destination ends with
// the group that set it and is inherited by its nested groups.
enum class Dest { Text, Skip, FontTable, ColourTable };

// Example: "\fs10000" is capped at 3276 half points, which format() turns into (3276+1)/2 = 1638
// pt.
constexpr int kMaxHalfPoints = 3276;   // the largest size a word processor offers (1638 pt)

// The formatting in force inside one group. run() pushes a copy on "{" and restores it on "}", so
// any change made inside a group is undone when the group closes.
struct State {
    Dest dest = Dest::Text;
    int style = 0;           // fontStyle bits
    int halfPoints = -1;     // -1: the base size
    int font = -1;           // -1: the base font
    int colour = -1;         // -1: the base colour
    int uc = 1;              // fallback characters after \uN
    ParagraphFormat para;    // of the paragraph being read
};

// Twips to hundredths of an inch.
int fromTwips(int twips) { return int(std::lround(twips * 100.0 / 1440.0)); }

// One font table entry, keyed by its "\fN" number; charset -1 means no "\fcharset" was seen, which
// byteChar() treats like charset 0.
struct FontDef {
    QString name;
    int charset = -1;
};

// Parses one string once through run(). It keeps a reference to the input, so the string must
// outlive the Reader, as it does inside readRtf().
class Reader {
public:
    // Starting from the base style lets unformatted text and "\plain" keep the element's own bold,
    // italic and other style bits.
    Reader(const QString &rtf, const TextFormat &base) : m_in(rtf), m_base(base) { m_st.style = base.fontStyle; }

    FormattedText run()
    {
        const int n = int(m_in.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_in[i];
            if (c == u'{') {
                m_stack.push_back(m_st);
                m_pendingSkip = 0;
                ++i;
            } else if (c == u'}') {
                // An unmatched "}" stops parsing and keeps the text read so far.
                if (m_stack.empty())
                    break;
                // endGroup() runs before the state is restored because it has to see the closing
                // group's own destination.
                endGroup();
                m_st = m_stack.back();
                m_stack.pop_back();
                m_pendingSkip = 0;
                ++i;
                // Closing the outermost group ends the document, and anything after it is ignored.
                if (m_stack.empty())
                    break;   // the end of the document
            } else if (c == u'\\') {
                i = control(i + 1);
            } else {
                // Raw characters below 0x20, such as CR and LF in the source, are dropped in every
                // destination; line breaks come only from "\par" and similar words.
                if (c.unicode() >= 0x20)
                    character(c);
                ++i;
            }
        }
        finish();
        return std::move(m_out);
    }

private:
    const QString &m_in;
    TextFormat m_base;
    State m_st;
    std::vector<State> m_stack;
    FormattedText m_out;
    QHash<int, FontDef> m_fonts;
    // Indexed by the "\cfN" number. A nullopt entry is the automatic colour and leaves the base
    // colour in place.
    std::vector<std::optional<qint32>> m_colours;
    int m_defining = -1;     // font being defined in the font table
    QString m_fontName;
    // -1 means the current colour table entry has not yet given that component.
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_codePage = 1250;   // \ansicpg
    int m_pendingSkip = 0;   // fallback characters still to drop after \uN
    // One entry is pushed per newline symbol, holding the paragraph format in force when the line
    // ended.
    std::vector<ParagraphFormat> m_lineFormats;   // of every line ended so far

    // Example: "\fs21" gives (21+1)/2 = 11 pt. An unknown font number, an empty font name, an
    // out-of-range colour index or the automatic colour each keep the base value.
    TextFormat format() const
    {
        TextFormat f = m_base;
        f.fontStyle = m_st.style;
        if (m_st.halfPoints > 0)
            f.pointSize = (m_st.halfPoints + 1) / 2;
        if (m_st.font >= 0) {
            const auto it = m_fonts.constFind(m_st.font);
            if (it != m_fonts.constEnd() && !it->name.isEmpty())
                f.fontName = it->name;
        }
        if (m_st.colour >= 0 && m_st.colour < int(m_colours.size()) && m_colours[size_t(m_st.colour)])
            f.colour = *m_colours[size_t(m_st.colour)];
        return f;
    }

    void append(QChar c)
    {
        const TextFormat f = format();
        // Consecutive characters with equal formats share one span. For example "a\b b" yields two
        // spans, "a" and a bold " b"; the space after "\b" is its delimiter, so only the second
        // space is text.
        if (m_out.spans.empty() || !(m_out.spans.back().format == f))
            m_out.spans.push_back({QString(), f});
        m_out.spans.back().text += c;
    }

    // A character of the document (literal or escaped).
    void character(QChar c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        switch (m_st.dest) {
        case Dest::Text:
            if (c.unicode() >= 0x20)   // control characters never print
                append(c);
            break;
        case Dest::FontTable:
            // A font name gathers characters until ";" commits it under the number from the last
            // "\f".
            if (c == u';')
                commitFont();
            else
                m_fontName += c;
            break;
        case Dest::ColourTable:
            if (c == u';') {
                // Example: "\red255\green0\blue0;" stores 0x000000FF (0x00BBGGRR). A bare ";"
                // stores the automatic colour, and any missing component counts as 0.
                if (m_red < 0 && m_green < 0 && m_blue < 0)
                    m_colours.push_back(std::nullopt);   // the automatic colour
                else
                    m_colours.push_back(qint32((std::max(0, m_blue) << 16) | (std::max(0, m_green) << 8) | std::max(0, m_red)));
                m_red = m_green = m_blue = -1;
            }
            break;
        case Dest::Skip: break;
        }
    }

    void commitFont()
    {
        // Text met before any "\fN" in the table has no entry to go to and is discarded.
        if (m_defining >= 0)
            m_fonts[m_defining].name = m_fontName.trimmed();
        m_fontName.clear();
    }

    void endGroup()
    {
        // a font definition group may leave out its ";"
        if (m_st.dest == Dest::FontTable && !m_fontName.trimmed().isEmpty())
            commitFont();
    }

    QChar byteChar(int byte) const
    {
        int charset = -1;
        if (m_st.font >= 0) {
            const auto it = m_fonts.constFind(m_st.font);
            if (it != m_fonts.constEnd())
                charset = it->charset;
        }
        // Bytes use code page 1252 only when "\ansicpg1252" was read and the font's charset is 0
        // or unknown; 0x80-0x9f come from the table and all other bytes map directly. Any other
        // code page goes through the 1250 table.
        if (m_codePage == 1252 && (charset == 0 || charset == -1)) {
            if (byte >= 0x80 && byte < 0xA0)
                return QChar(kCp1252High[byte - 0x80]);
            return QChar(char16_t(byte));
        }
        const char16_t u = tz::toUnicode(static_cast<unsigned char>(byte), CodePage::Cp1250);
        // A byte with no mapping (result 0) becomes U+FFFD.
        return QChar(u ? u : char16_t(0xFFFD));
    }

    static int hexValue(QChar c)
    {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - '0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - 'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - 'A' + 10;
        return -1;
    }

    // After a backslash at i; returns the position after the control.
    int control(int i)
    {
        const int n = int(m_in.size());
        // A backslash at the very end of the input is dropped.
        if (i >= n)
            return i;
        const QChar c = m_in[i];
        // A non-letter, or any non-ASCII character, after the backslash is a one-character control
        // symbol.
        if (!c.isLetter() || c.unicode() > 0x7f) {
            switch (c.unicode()) {
            case '\\':
            case '{':
            case '}': character(c); return i + 1;
            case '~': character(u' '); return i + 1;
            case '_': character(u'-'); return i + 1;
            case '-': return i + 1;   // optional hyphen
            // "\*" marks the rest of the current group as skipped.
            case '*': m_st.dest = Dest::Skip; return i + 1;
            case '\r':
            // A backslash followed by a line break counts as "\par".
            case '\n': word(QStringLiteral("par"), false, 0); return i + 1;
            case '\'': {
                const int hi = i + 1 < n ? hexValue(m_in[i + 1]) : -1;
                const int lo = i + 2 < n ? hexValue(m_in[i + 2]) : -1;
                // With a bad hex digit only the quote is consumed, and the following characters
                // are read as plain text. Example: "\'e8" yields byte 0xE8.
                if (hi < 0 || lo < 0)
                    return i + 1;
                character(byteChar(hi * 16 + lo));
                return i + 3;
            }
            default: return i + 1;
            }
        }
        int j = i;
        // A control word is at most 32 ASCII letters.
        while (j < n && j - i < 32 && m_in[j].unicode() < 0x80 && m_in[j].isLetter())
            ++j;
        const QString name = m_in.mid(i, j - i);
        bool hasParam = false;
        int param = 0;
        // An optional minus and a run of digits form the parameter. Only the first ten digits
        // count, but all are consumed, and the value is clamped to the int range. A "-" with no
        // digits after it is not a parameter and stays in the input as text.
        if (j < n && (m_in[j] == u'-' || (m_in[j].unicode() >= '0' && m_in[j].unicode() <= '9'))) {
            const bool negative = m_in[j] == u'-';
            int k = negative ? j + 1 : j;
            qint64 v = 0;
            int digits = 0;
            while (k < n && m_in[k].unicode() >= '0' && m_in[k].unicode() <= '9') {
                if (digits < 10)
                    v = v * 10 + (m_in[k].unicode() - '0');
                ++k;
                ++digits;
            }
            if (digits > 0) {
                hasParam = true;
                param = int(std::clamp<qint64>(negative ? -v : v, -2147483647, 2147483647));
                j = k;
            }
        }
        if (j < n && m_in[j] == u' ')
            ++j;   // the delimiter belongs to the control word
        // "\bin" skips its parameter count of raw bytes, limited to the input's end; a negative
        // count skips nothing.
        if (name == QLatin1String("bin")) {
            m_pendingSkip = 0;
            return int(std::min<qint64>(n, qint64(j) + std::max(0, param)));
        }
        word(name, hasParam, param);
        return j;
    }

    // "\b" or "\b1" sets the bit, and "\b0" clears it.
    void setStyle(int bit, bool hasParam, int param)
    {
        if (hasParam && param == 0)
            m_st.style &= ~bit;
        else
            m_st.style |= bit;
    }

    void word(const QString &w, bool hasParam, int param)
    {
        // characters
        static const QHash<QString, char16_t> symbols = {
            {QStringLiteral("par"), u'\n'},      {QStringLiteral("line"), u'\n'},    {QStringLiteral("row"), u'\n'},
            {QStringLiteral("sect"), u'\n'},     {QStringLiteral("page"), u'\n'},    {QStringLiteral("tab"), u'\t'},
            {QStringLiteral("cell"), u'\t'},     {QStringLiteral("ldblquote"), 0x201E},
            {QStringLiteral("rdblquote"), 0x201C}, {QStringLiteral("lquote"), 0x201A},
            {QStringLiteral("rquote"), 0x2018},  {QStringLiteral("emdash"), 0x2014}, {QStringLiteral("endash"), 0x2013},
            {QStringLiteral("bullet"), 0x2022},  {QStringLiteral("emspace"), u' '},  {QStringLiteral("enspace"), u' '},
            {QStringLiteral("qmspace"), u' '},
        };
        const auto sym = symbols.constFind(w);
        if (sym != symbols.constEnd()) {
            // Symbols print only in the text destination. Because a line's format is recorded when
            // its newline is emitted, a "\qc" placed after the text but before "\par" still
            // applies to that line.
            if (m_st.dest == Dest::Text) {
                m_pendingSkip = 0;
                append(QChar(*sym));
                if (*sym == u'\n')
                    m_lineFormats.push_back(m_st.para);   // the line just ended
            }
            return;
        }
        if (w == QLatin1String("u")) {
            if (hasParam)
                character(QChar(char16_t(param < 0 ? param + 65536 : param)));
            m_pendingSkip = std::max(0, m_st.uc);
            return;
        }
        if (w == QLatin1String("uc")) {
            m_st.uc = hasParam ? std::max(0, param) : 1;
            return;
        }
        // destinations
        if (w == QLatin1String("fonttbl")) {
            m_st.dest = Dest::FontTable;
            return;
        }
        if (w == QLatin1String("colortbl")) {
            m_st.dest = Dest::ColourTable;
            return;
        }
        if (skippedDestination(w)) {
            m_st.dest = Dest::Skip;
            return;
        }
        if (w == QLatin1String("ansicpg")) {
            // A "\ansicpg" without a parameter sets 0, which byteChar() handles through the 1250
            // path.
            m_codePage = param;
            return;
        }
        // the tables
        if (m_st.dest == Dest::FontTable) {
            // Inside the font table, "\fN" starts a new entry. The name gathered so far is
            // committed under the previous number first, and the new entry starts with charset -1.
            if (w == QLatin1String("f")) {
                if (!m_fontName.trimmed().isEmpty())
                    commitFont();
                m_fontName.clear();
                m_defining = param;
                m_fonts[param];
            } else if (w == QLatin1String("fcharset") && m_defining >= 0) {
                m_fonts[m_defining].charset = param;
            }
            return;
        }
        if (m_st.dest == Dest::ColourTable) {
            if (w == QLatin1String("red"))
                m_red = std::clamp(param, 0, 255);
            else if (w == QLatin1String("green"))
                m_green = std::clamp(param, 0, 255);
            else if (w == QLatin1String("blue"))
                m_blue = std::clamp(param, 0, 255);
            return;
        }
        // paragraph formatting
        if (w == QLatin1String("pard")) {
            // Resets indents and alignment to the default; paragraph settings are otherwise
            // carried on from the previous paragraph.
            m_st.para = ParagraphFormat();
            return;
        }
        static const QHash<QString, int> aligns = {{QStringLiteral("ql"), 0}, {QStringLiteral("qr"), 1},
                                                   {QStringLiteral("qc"), 2}, {QStringLiteral("qj"), 3}};
        if (const auto a = aligns.constFind(w); a != aligns.constEnd()) {
            // Alignment values 0..3 match the Alignment enum: left, right, centre, justify.
            m_st.para.alignment = *a;
            return;
        }
        if (w == QLatin1String("li") || w == QLatin1String("lin")) {
            // Example: "\li720" gives lround(720*100/1440) = 50 hundredths of an inch.
            m_st.para.leftIndent = fromTwips(param);
            return;
        }
        if (w == QLatin1String("ri") || w == QLatin1String("rin")) {
            m_st.para.rightIndent = fromTwips(param);
            return;
        }
        if (w == QLatin1String("fi")) {
            m_st.para.firstIndent = fromTwips(param);
            return;
        }
        // character formatting
        if (w == QLatin1String("b"))
            setStyle(1, hasParam, param);
        else if (w == QLatin1String("i"))
            setStyle(2, hasParam, param);
        else if (underlineWord(w))
            setStyle(4, hasParam, param);
        else if (w == QLatin1String("ulnone"))
            m_st.style &= ~4;
        else if (w == QLatin1String("strike") || w == QLatin1String("striked"))
            setStyle(8, hasParam, param);
        else if (w == QLatin1String("plain")) {
            // Returns character formatting to the element's base values without touching the
            // paragraph format.
            m_st.style = m_base.fontStyle;
            m_st.halfPoints = -1;
            m_st.font = -1;
            m_st.colour = -1;
        } else if (w == QLatin1String("fs"))
            m_st.halfPoints = hasParam && param > 0 ? std::min(param, kMaxHalfPoints) : -1;
        else if (w == QLatin1String("f"))
            m_st.font = hasParam ? param : -1;
        else if (w == QLatin1String("cf"))
            m_st.colour = hasParam ? param : -1;
    }

    // Example: "a\par b\par" gives text "a\nb\n" and two recorded formats. Chopping the final "\n"
    // leaves two lines with two formats. Without the final "\par", the last line's format is added
    // here instead.
    void finish()
    {
        // the paragraph mark that ends the document's last paragraph
        if (!m_out.spans.empty() && m_out.spans.back().text.endsWith(u'\n')) {
            m_out.spans.back().text.chop(1);
            if (m_out.spans.back().text.isEmpty())
                m_out.spans.pop_back();
        } else {
            m_lineFormats.push_back(m_st.para);   // a last line without its mark
        }
        // one format per line of the text; none at all when every line keeps the element's
        const qsizetype lines = m_out.plainText().count(u'\n') + 1;
        // Pads with the current paragraph format, or truncates, so that there is exactly one
        // format per line.
        m_lineFormats.resize(size_t(lines), m_st.para);
        // When every line has the default format, paragraphs stays empty and the element's own
        // layout applies.
        if (std::any_of(m_lineFormats.begin(), m_lineFormats.end(),
                        [](const ParagraphFormat &f) { return !(f == ParagraphFormat()); }))
            m_out.paragraphs = std::move(m_lineFormats);
    }
};

} // namespace

QString FormattedText::plainText() const
{
    QString t;
    for (const TextSpan &s : spans)
        t += s.text;
    return t;
}

// Leading whitespace is allowed. The "{\rtf" prefix check is case-sensitive, and the rest of the
// text is not examined.
bool isRtfText(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

// The input is only read; a malformed string yields whatever text was parsed before the point
// where parsing stopped.
FormattedText readRtf(const QString &rtf, const TextFormat &base)
{
    Reader r(rtf, base);
    return r.run();
}

// A default base format is enough here, because only the characters are kept.
QString rtfPlainText(const QString &rtf) { return readRtf(rtf, TextFormat{}).plainText(); }

} // namespace tz::rep
