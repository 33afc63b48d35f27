/*
 * Builds fonts for report elements and measures text with them on an image of 7200 dots per inch,
 * caching both the fonts and each character's advance. The layout breaks plain or formatted text
 * into lines, measuring in 1/7200 inch and dividing by 72 to give hundredths of an inch; formatted
 * lines also get runs, paragraph indents and per-line heights. Pages keep their elements sorted by
 * draw class, and the page store turns the page set-up into paper sizes for the orientation and
 * clamps page ranges.
 */
#include "pagemodel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <cmath>
#include <memory>

namespace tz::rep {

namespace {

// The measuring surface: 7200 units per inch, so that hinting plays no part.
const QImage &measureSurface()
{
    // Built once: 7200 / 0.0254 is about 283465 dots per metre, so QFontMetricsF on this device
    // reports lengths in 1/7200 inch.
    static const QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        const int dpm = int(std::lround(7200 / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

// Paint boxes draw first, then graphics and any element carrying a picture (even a text kind),
// then texts.
int drawOrderClass(const OutputElement &e)
{
    if (e.el().kind == ekPaintBox)
        return 0;
    if (isGraphicKind(e.el().kind) || !e.picture.isNull() || !e.pictureFile.isEmpty())
        return 1;
    return 2;
}

} // namespace

// Matches the three names without regard to case; pitch is written only on a match and only when a
// pointer is given.
bool romanPitchFont(const QString &name, int *pitch)
{
    static const struct {
        const char *name;
        int pitch;
    } fonts[] = {{"Roman 10cpi", 10}, {"Roman 12cpi", 12}, {"Roman 17cpi", 17}};
    for (const auto &f : fonts)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
            if (pitch)
                *pitch = f.pitch;
            return true;
        }
    return false;
}

namespace {

QFont makeElementFont(const TSiReportElement &e)
{
    QString family;
    int charSet = 0;
    int pitch = 0;
    // A size that is not positive falls back to 10 points.
    double size = e.pointSize() > 0 ? e.pointSize() : 10;
    if (romanPitchFont(e.fontName, &pitch)) {
        family = QStringLiteral("Courier New");
        // Roman pitch fonts become Courier New at a size set by the pitch (10 cpi → 11 pt, 12 →
        // 10, 17 → 8), ignoring the element's own size.
        size = pitch == 10 ? 11 : pitch == 12 ? 10 : 8;
    } else {
        // asking the font database costs more than laying out a line: remember the answers
        static QHash<QString, bool> known;
        // The answers are kept for the life of the process and are never cleared.
        static const auto installed = [](const QString &f) {
            const auto it = known.constFind(f);
            if (it != known.constEnd())
                return *it;
            const bool has = QFontDatabase::hasFamily(f);
            known.insert(f, has);
            return has;
        };
        e.effectiveFont(installed, family, charSet);
    }
    // Arial when effectiveFont() leaves the family empty.
    QFont f(family.isEmpty() ? QStringLiteral("Arial") : family);
    f.setPointSizeF(size);
    f.setBold(e.bold());
    f.setItalic(e.italic());
    f.setUnderline(e.underline());
    f.setStrikeOut(e.strikeOut());
    // No hinting and no kerning, so that a line's width is the plain sum of per-character
    // advances, as layoutCore adds them up.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    if (pitch)
        f.setFixedPitch(true);
    return f;
}

// What a font is made of; built for every element drawn or measured, so it
// costs no text building.
struct FontKey {
    // Built from the element's font fields rather than from a QFont, so looking up a cached font
    // builds no font.
    QString name;
    int size, style, charset;
    bool operator==(const FontKey &o) const
    {
        return size == o.size && style == o.style && charset == o.charset && name == o.name;
    }
};
size_t qHash(const FontKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.name, k.size, k.style, k.charset);
}

// A font with its metrics on the measuring surface; composition asks for the
// same few fonts for every record.
struct MeasuredFont {
    QFont font;
    QFontMetricsF metrics;
    QHash<char16_t, double> advances;
    explicit MeasuredFont(const QFont &f) : font(f), metrics(f, &measureSurface()) {}
    // Advances are cached per UTF-16 code unit, so a surrogate pair is measured as two halves.
    double advance(QChar c)
    {
        const auto it = advances.constFind(c.unicode());
        if (it != advances.constEnd())
            return *it;
        const double w = metrics.horizontalAdvance(c);
        advances.insert(c.unicode(), w);
        return w;
    }
};

std::shared_ptr<MeasuredFont> measuredFont(const TSiReportElement &e)
{
    // Handing out shared pointers keeps a font that callers hold alive even after the whole cache
    // is cleared, which happens once it grows past 256 entries.
    static QHash<FontKey, std::shared_ptr<MeasuredFont>> cache;
    const FontKey key{e.fontName, e.fontSize, e.fontStyle, e.charset};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 256)
        cache.clear();
    return *cache.insert(key, std::make_shared<MeasuredFont>(makeElementFont(e)));
}

} // namespace

QFont elementFont(const TSiReportElement &e) { return measuredFont(e)->font; }

TextFormat elementFormat(const TSiReportElement &e)
{
    // Uses pointSize() where runElement() writes back fontSize, so a run built from this format
    // gets the effective point size.
    return {e.fontName, e.pointSize(), e.fontStyle, e.fontColour};
}

TSiReportElement runElement(const TSiReportElement &e, const TextFormat &f)
{
    TSiReportElement r = e;
    r.fontName = f.fontName;
    r.fontSize = f.pointSize;
    r.fontStyle = f.fontStyle;
    r.fontColour = f.colour;
    return r;
}

double linesHeight(const std::vector<TextLine> &lines)
{
    double h = 0;
    for (const TextLine &l : lines)
        h += l.height;
    return h;
}

namespace {

// The line breaking of layoutText() and layoutFormatted(). Without formats
// the whole text is in the element's font; with them, fmtOf gives the format
// of every character and each line gets its runs.
std::vector<TextLine> layoutCore(const QString &text, const std::vector<int> *fmtOf,
                                 const std::vector<TextFormat> *formats, const TSiReportElement &e, int width, bool wrap,
                                 const std::vector<ParagraphFormat> *paragraphs = nullptr)
{
    // The element's own font gives the tab stops, and the line height when the text is not
    // formatted.
    const std::shared_ptr<MeasuredFont> base = measuredFont(e);
    const QFontMetricsF &fm = base->metrics;
    const bool rich = formats && fmtOf;
    std::vector<std::shared_ptr<MeasuredFont>> fonts;
    // fonts[i] measures formats[i]; the per-character indices in fmtOf point into both.
    if (rich)
        for (const TextFormat &f : *formats)
            fonts.push_back(measuredFont(runElement(e, f)));
    else
        fonts.push_back(base);
    int pitch = 0;
    const bool roman = romanPitchFont(e.fontName, &pitch);
    double step = 0;   // fixed character step in 1/7200 inch
    // A fixed step replaces every measured advance except tabs; for example 12 cpi gives 100 / 12
    // × 72 = 600 units per character.
    if (e.charSpacing > 0)
        step = e.charSpacing * 72.0;
    else if (roman)
        step = 100.0 / pitch * 72.0;
    // Roman lines are a fixed 16.667 hundredths tall (six per inch), with the font's ascent scaled
    // to that height.
    const double lineH = roman ? 16.667 : fm.height() / 72.0;
    const double ascent = roman ? 16.667 * fm.ascent() / fm.height() : fm.ascent() / 72.0;
    // the paragraph of each line of the text (formatted text only)
    size_t para = 0;
    bool firstOfPara = true;
    auto paragraph = [&]() -> ParagraphFormat {
        return paragraphs && para < paragraphs->size() ? (*paragraphs)[para] : ParagraphFormat();
    };
    auto indentOf = [&]() {
        const ParagraphFormat f = paragraph();
        // The first-line indent counts only on the first line of a paragraph; a negative sum
        // counts as 0.
        return double(std::max(0, f.leftIndent + (firstOfPara ? f.firstIndent : 0)));
    };
    // the width a line of the current paragraph may take, never below a tenth of the box
    auto limitNow = [&]() {
        // For example, a box 200 wide with indents of 30 and 20 gives 150 × 72 = 10800 units;
        // indents of 190 and 20 give −10, so the floor of 20 (1440 units) applies.
        const double room = width - indentOf() - std::max(0, paragraph().rightIndent);
        return std::max(room, width / 10.0) * 72.0;
    };
    const double tabStop = fm.horizontalAdvance(QLatin1Char('x')) * 8;
    const bool wrapAll = wrap;

    auto charWidth = [&](QChar c, double x, int fi) {
        // A tab runs to the next multiple of eight 'x' widths: with a stop of 4000 and x = 5000,
        // floor(1.25) + 1 = 2, giving 8000 − 5000 = 3000.
        if (c == u'\t')
            return tabStop > 0 ? (std::floor(x / tabStop) + 1) * tabStop - x : 0.0;
        return step > 0 ? step : fonts[size_t(fi)]->advance(c);
    };

    // A page store keeps every line of every page: a line takes only the
    // room of its characters, and a text on one line shares the value's.
    std::vector<TextLine> lines;
    // Most values lay out as one line.
    lines.reserve(1);
    auto push = [&](const QString &t, const std::vector<int> &tf, double w, bool wrapped, int nextFmt) {
        TextLine l;
        if (lines.empty() && t == text) {
            l.text = text;
        } else {
            l.text = t;
            l.text.squeeze();
        }
        l.width = w / 72.0;
        l.height = lineH;
        l.ascent = ascent;
        l.wrapped = wrapped;
        // Plain text keeps indent 0 and alignment −1, so the element's alignment applies.
        if (paragraphs && !paragraphs->empty()) {
            l.indent = indentOf();
            l.rightIndent = std::max(0, paragraph().rightIndent);
            l.alignment = paragraph().alignment;
        }
        if (rich) {
            double x = 0;
            for (int k = 0; k < int(t.size()); ++k) {
                const int fi = tf[size_t(k)];
                const double cw = charWidth(t[k], x, fi);
                if (t[k] != u'\t') {
                    // A new run starts when the format changes or a tab has split the characters;
                    // a tab advances x but belongs to no run, so later runs start past it.
                    if (l.runs.empty() || l.runs.back().start + l.runs.back().length != k
                        || !(l.runs.back().format == (*formats)[size_t(fi)])) {
                        TextRun r;
                        r.start = k;
                        r.x = x / 72.0;
                        r.format = (*formats)[size_t(fi)];
                        l.runs.push_back(r);
                    }
                    l.runs.back().length += 1;
                    l.runs.back().width += cw / 72.0;
                }
                x += cw;
            }
            // Roman lines keep their fixed height; otherwise the line takes the largest ascent and
            // largest descent among its fonts.
            if (!roman) {
                // the tallest font of the line decides its height
                double up = 0, down = 0;
                auto take = [&](int fi) {
                    const QFontMetricsF &m = fonts[size_t(fi)]->metrics;
                    up = std::max(up, m.ascent() / 72.0);
                    down = std::max(down, (m.height() - m.ascent()) / 72.0);
                };
                // An empty line takes the height of nextFmt, the format of the line feed or of the
                // text's last character.
                if (tf.empty())
                    take(nextFmt);
                for (int fi : tf)
                    take(fi);
                l.height = up + down;
                l.ascent = up;
            }
        }
        lines.push_back(std::move(l));
    };

    QString cur;
    std::vector<int> curFmt;   // formatted text: the format of each character of cur
    double x = 0;
    int lastBlank = -1;   // index in cur of the last blank
    double xAtBlank = 0;
    int fi = 0;
    for (int k = 0; k < int(text.size()); ++k) {
        const QChar c = text[k];
        fi = rich ? (*fmtOf)[size_t(k)] : 0;
        // Carriage returns are skipped, so CR LF ends a line once.
        if (c == u'\r')
            continue;
        // Every line feed ends a line without wrapping and starts the next paragraph, so
        // consecutive feeds give empty lines.
        if (c == u'\n') {
            push(cur, curFmt, x, false, fi);
            cur.clear();
            curFmt.clear();
            x = 0;
            lastBlank = -1;
            ++para;
            firstOfPara = true;
            continue;
        }
        const double w = charWidth(c, x, fi);
        // Breaks only when the character would pass the limit by more than 0.01 unit and the line
        // already has characters, so a character wider than the box still gets a line of its own.
        if (wrapAll && x + w > limitNow() + 0.01 && !cur.isEmpty()) {
            if (c == u' ') {
                // a blank at the edge ends the line and is dropped
                push(cur, curFmt, x, true, fi);
                firstOfPara = false;
                cur.clear();
                curFmt.clear();
                x = 0;
                lastBlank = -1;
                continue;
            }
            if (lastBlank >= 0) {
                // The blank itself is dropped. The head keeps its width at the blank, and the tail
                // is measured again from 0 because tab widths depend on position.
                const QString head = cur.left(lastBlank);
                QString tail = cur.mid(lastBlank + 1);
                std::vector<int> headFmt, tailFmt;
                if (rich) {
                    headFmt.assign(curFmt.begin(), curFmt.begin() + lastBlank);
                    tailFmt.assign(curFmt.begin() + lastBlank + 1, curFmt.end());
                }
                push(head, headFmt, xAtBlank, true, fi);
                firstOfPara = false;
                cur = tail;
                curFmt = std::move(tailFmt);
                x = 0;
                for (int t = 0; t < int(cur.size()); ++t)
                    x += charWidth(cur[t], x, rich ? curFmt[size_t(t)] : 0);
            } else {
                // No blank on the line: it breaks before the current character, which starts the
                // next line.
                push(cur, curFmt, x, true, fi);
                firstOfPara = false;
                cur.clear();
                curFmt.clear();
                x = 0;
            }
            // Any tail comes after the last blank, so the new line has no blank yet.
            lastBlank = -1;
        }
        if (c == u' ') {
            // Recorded before the blank is appended: its index in cur and the width before it.
            lastBlank = int(cur.size());
            xAtBlank = x;
        }
        cur += c;
        if (rich)
            curFmt.push_back(fi);
        x += charWidth(c, x, fi);
    }
    // The last line is always pushed, so an empty text gives one empty line and a trailing line
    // feed gives a trailing empty line.
    push(cur, curFmt, x, false, fi);
    return lines;
}

} // namespace

Alignment lineAlignment(const TextLine &l, Alignment elementAlignment)
{
    // −1 or any value outside alLeft..alJustify falls back to the element's alignment.
    return l.alignment >= alLeft && l.alignment <= alJustify ? Alignment(l.alignment) : elementAlignment;
}

double lineStart(const TextLine &l, const QRect &box, Alignment elementAlignment)
{
    const double left = box.left() + l.indent;
    // QRect::right() is left + width − 1, hence the +1. Justified lines start at the left, like
    // left-aligned ones.
    const double right = box.right() + 1 - l.rightIndent;
    switch (lineAlignment(l, elementAlignment)) {
    case alRight: return right - l.width;
    // For example, left 10, right 110 and width 60 start the line at 10 + (100 − 60) / 2 = 30.
    case alCenter: return left + (right - left - l.width) / 2.0;
    default: return left;
    }
}

std::vector<TextLine> layoutText(const QString &text, const TSiReportElement &e, int width, bool wrap)
{
    return layoutCore(text, nullptr, nullptr, e, width, wrap);
}

std::vector<TextLine> layoutFormatted(const FormattedText &ft, const TSiReportElement &e, int width, bool wrap)
{
    QString text;
    std::vector<int> fmtOf;
    std::vector<TextFormat> formats;
    for (const TextSpan &s : ft.spans) {
        // Equal formats share one index, and fmtOf gets that index once for each character of the
        // span.
        auto it = std::find(formats.begin(), formats.end(), s.format);
        const int fi = int(it - formats.begin());
        if (it == formats.end())
            formats.push_back(s.format);
        text += s.text;
        fmtOf.insert(fmtOf.end(), size_t(s.text.size()), fi);
    }
    // Without spans, the element's own format is the only one, so fonts is never empty.
    if (formats.empty())
        formats.push_back(elementFormat(e));
    return layoutCore(text, &fmtOf, &formats, e, width, wrap, &ft.paragraphs);
}

const TSiReportElement &OutputElement::el() const
{
    static const TSiReportElement none;
    // Without a definition, a shared default element stands in.
    return def ? *def : none;
}

TSiReportElement &OutputElement::changeElement()
{
    // Copy on write: a copy is made when there is no definition or when other outputs share it, so
    // changes reach only this output.
    if (!def || def.use_count() > 1)
        def = std::make_shared<TSiReportElement>(el());
    return const_cast<TSiReportElement &>(*def);
}

int OutputPage::add(OutputElement e)
{
    // Numbers follow the order of add() calls, not the drawing order.
    e.number = nextNumber++;
    const int cls = drawOrderClass(e);
    // after every element of the same or a lower class
    auto it = elements.begin();
    int idx = 0;
    for (; it != elements.end(); ++it, ++idx)
        if (drawOrderClass(*it) > cls)
            break;
    elements.insert(it, std::move(e));
    return idx;
}

int PageStore::paperWidth() const
{
    // Orientation 1 swaps the set-up's width and height.
    return pageSetup.orientation == 1 ? pageSetup.paperHeight : pageSetup.paperWidth;
}

int PageStore::paperHeight() const
{
    return pageSetup.orientation == 1 ? pageSetup.paperWidth : pageSetup.paperHeight;
}

PageRange PageStore::clamp(PageRange r) const
{
    // The result is not reordered: 3 pages and {5, 9999} give {5, 3}, and an empty store gives {1,
    // 0}.
    r.first = std::max(1, r.first);
    r.last = std::min(pageCount(), r.last);
    return r;
}

} // namespace tz::rep
