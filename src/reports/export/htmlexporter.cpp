// HTML pages: absolutely positioned DIVs, one or more per output element;
// positions in pixels equal to hundredths of an inch. Text is escaped and the
// file is UTF-8 (declared), so "<500 kg", "A&B s.r.o." and Czech letters show
// as they are.
#include "exporter.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tz::rep {

namespace {

// Closes the STYLE attribute that position() leaves open; textDiv appends it after the font and
// colour.
const char *const kDq = "\"";

// Writes a colour as "#rrggbb" with two lowercase hex digits per channel, e.g. red 255, green 128,
// blue 0 gives "#ff8000".
QString colourText(qint32 c)
{
    const QColor q = toQColor(c);
    return QString::asprintf("#%2.2x%2.2x%2.2x", q.red(), q.green(), q.blue());
}

// Replaces the four characters that are markup in HTML text and attribute values; every other
// character, blanks and tabs included, passes unchanged.
QString escape(const QString &t)
{
    QString out;
    out.reserve(t.size());
    for (QChar c : t) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Every blank after the line's first blank becomes "&nbsp;".
QString nbspAfterFirst(const QString &escaped)
{
    QString out;
    bool seen = false;
    // Example: "a  b c" becomes "a &nbsp;b&nbsp;c", because the first blank is kept and every
    // later one is replaced. The input is already escaped, and entities such as "&amp;" contain no
    // blanks, so they pass through untouched.
    for (QChar c : escaped) {
        if (c == u' ') {
            if (seen) {
                out += QLatin1String("&nbsp;");
                continue;
            }
            seen = true;
        }
        out += c;
    }
    return out;
}

// Opens a DIV and its STYLE attribute but closes neither, so the caller must add the closing
// quote, ">" and "</DIV>".
QString position(int top, int left, int width, int height)
{
    return QString::asprintf("<DIV STYLE=\"position: absolute; top: %dpx; left: %dpx; width: %dpx; height: %dpx;", top,
                             left, width, height);
}

// Each frame edge that is switched on becomes a one-pixel solid black CSS border; with no edges
// the string is empty.
QString borders(const TSiReportElement &e)
{
    QString s;
    if (e.frameTop())
        s += QLatin1String(" border-top: 1px solid #000000;");
    if (e.frameRight())
        s += QLatin1String(" border-right: 1px solid #000000;");
    if (e.frameBottom())
        s += QLatin1String(" border-bottom: 1px solid #000000;");
    if (e.frameLeft())
        s += QLatin1String(" border-Left: 1px solid #000000;");
    return s;
}

// Maps the pen style number to a CSS border style: 1 and 3 are dashed, 2 and 4 dotted, and any
// other value is solid.
QString penStyleName(int style)
{
    switch (style) {
    case 1:
    case 3: return QStringLiteral("dashed");
    case 2:
    case 4: return QStringLiteral("dotted");
    default: return QStringLiteral("solid");
    }
}

QString fontFamily(const TSiReportElement &e) { return elementFont(e).family(); }

// Right and centre alignment open a paragraph that has an align attribute; every other alignment
// adds nothing.
QString alignTag(Alignment alignment)
{
    switch (alignment) {
    case alRight: return QStringLiteral("<p align=\"right\">");
    case alCenter: return QStringLiteral("<p align=\"center\">");
    default: return {};
    }
}

// Opens b, u, i and strike in that order, and closeTags closes them in reverse, so the tags nest
// properly.
QString openTags(const TSiReportElement &e)
{
    QString s;
    if (e.bold())
        s += QLatin1String("<b>");
    if (e.underline())
        s += QLatin1String("<u>");
    if (e.italic())
        s += QLatin1String("<i>");
    if (e.strikeOut())
        s += QLatin1String("<strike>");
    return s;
}

QString closeTags(const TSiReportElement &e)
{
    QString s;
    if (e.strikeOut())
        s += QLatin1String("</strike>");
    if (e.italic())
        s += QLatin1String("</i>");
    if (e.underline())
        s += QLatin1String("</u>");
    if (e.bold())
        s += QLatin1String("</b>");
    return s;
}

// A formatted line: a span per run in its font, size and colour, with its
// style tags; tabs between the runs are kept. With `nbsp` every blank after
// the line's first one becomes "&nbsp;".
QString runsHtml(const OutputElement &o, const TextLine &l, bool nbsp)
{
    QString s;
    bool seenBlank = false;
    // Escapes one piece of the line and, with nbsp, replaces blanks. seenBlank is captured by
    // reference, so only the first blank of the whole line, across all runs and gaps, stays plain.
    auto text = [&](const QString &t) {
        const QString escaped = escape(t);
        if (!nbsp)
            return escaped;
        QString out;
        for (QChar c : escaped) {
            if (c == u' ') {
                if (seenBlank) {
                    out += QLatin1String("&nbsp;");
                    continue;
                }
                seenBlank = true;
            }
            out += c;
        }
        return out;
    };
    // pos marks the end of the last run written. The text from pos up to the next run's start is
    // written unstyled before that run's span.
    int pos = 0;
    for (const TextRun &r : l.runs) {
        s += text(l.text.mid(pos, r.start - pos));
        const TSiReportElement re = runElement(o.el(), r.format);
        // Each run gets the font, size and colour of the element merged with the run's format,
        // which overrides the DIV's own font.
        s += QStringLiteral("<span style=\"font: %1pt %2; color: %3\">").arg(re.pointSize()).arg(fontFamily(re), colourText(re.fontColour));
        s += openTags(re) + text(r.text(l.text)) + closeTags(re) + QLatin1String("</span>");
        pos = r.start + r.length;
    }
    // Whatever follows the last run is appended; a line with no runs would come out whole here.
    return s + text(l.text.mid(pos));
}

// One DIV of text; a line of a memo paragraph stands within its indents,
// aligned its own way.
QString textDiv(const OutputElement &o, int top, int height, const QString &text, bool withBorders,
                bool elementStyle = true, const TextLine *line = nullptr)
{
    const TSiReportElement &e = o.el();
    // Indents are rounded to whole pixels, e.g. 12.6 becomes 13. Without a line both indents are 0
    // and the DIV fills the box.
    const int indent = line ? int(std::lround(line->indent)) : 0;
    const int rightIndent = line ? int(std::lround(line->rightIndent)) : 0;
    const Alignment al = line ? lineAlignment(*line, e.alignment()) : e.alignment();
    // Example: box left 100 and width 400, indent 13 and right indent 20 give left 113 and width
    // 367. The width stays at least 1 even when the indents exceed the box.
    QString s = position(top, o.box.left() + indent, std::max(1, o.box.width() - indent - rightIndent), height);
    // Letter spacing is the element's spacing minus 11/16 of its point size, e.g. spacing 20 at 16
    // pt gives 20 - 11 = 9px.
    if (e.charSpacing > 0)
        s += QString::asprintf(" letter-spacing: %dpx;", e.charSpacing - e.pointSize() * 11 / 16);
    if (withBorders)
        s += borders(e);
    s += QStringLiteral(" font: %1pt %2; color: %3%4>%5").arg(e.pointSize()).arg(fontFamily(e), colourText(e.fontColour),
                                                               QLatin1String(kDq), alignTag(al));
    // With elementStyle false the content is a run list whose spans carry their own style tags, so
    // the element's tags are not wrapped around it.
    if (elementStyle)
        s += openTags(e) + text + closeTags(e);
    else
        s += text;
    s += QLatin1String("</DIV>\n");
    return s;
}

// Takes one branch per element, in this order: barcode, any picture, text-like kinds, lines, then
// frames, round frames and ellipses; any other kind gives an empty string. Picture files are
// written to picturePath as a side effect and referred to by pictureRef.
QString elementHtml(const OutputElement &o, const QString &picturePath, const QString &pictureRef)
{
    const TSiReportElement &e = o.el();
    const QRect &b = o.box;
    if (e.kind == ekBarcode) {
        // A barcode without a computed shape produces neither markup nor a picture file.
        if (!o.barcode)
            return {};
        // drawn at 300 dpi in black and white, shown at the box's size
        barcodeImage(*o.barcode, QSizeF(b.size()), 300).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(picturePath, "BMP");
        return QString::asprintf("<DIV STYLE=\"font: 0pt; position: absolute; top: %dpx; left: %dpx; width: %dpx; height: %dpx;\">",
                                 b.top(), b.left(), b.width(), b.height())
            + QLatin1String("<IMG SRC=\"") + escape(pictureRef)
            + QString::asprintf("\" ALT=\"\" WIDTH=\"%d\" HEIGHT=\"%d\"></DIV>\n", b.width(), b.height());
    }
    if (!o.picture.isNull()) {
        // The picture is stretched to exactly the box size, at least 1×1 pixel, ignoring its
        // aspect ratio; frame borders are added only for text-like kinds.
        o.picture.scaled(std::max(1, b.width()), std::max(1, b.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(picturePath, "BMP");
        return QString::asprintf("<DIV STYLE=\"font: 0pt; position: absolute; top: %dpx; left: %dpx; width: %dpx; height: %dpx;",
                                 b.top(), b.left(), b.width(), b.height())
            + (isTextLikeKind(e.kind) ? borders(e) : QString()) + QLatin1String(kDq) + QLatin1String("><IMG SRC=\"")
            + escape(pictureRef) + QLatin1String("\" ALT=\"\"></DIV>\n");
    }
    if (isTextLikeKind(e.kind)) {
        // A single line, or no line at all, fills the whole box and carries the element's borders
        // in the same DIV.
        if (o.lines.size() <= 1) {
            if (!o.lines.empty() && !o.lines[0].runs.empty())
                return textDiv(o, b.top(), b.height(), runsHtml(o, o.lines[0], false), true, false, &o.lines[0]);
            // Even without lines an empty DIV is written, so the box and its borders still appear.
            const QString text = o.lines.empty() ? QString() : o.lines[0].text;
            return textDiv(o, b.top(), b.height(), escape(text), true);
        }
        QString s;
        // y stays a double and each top and height is rounded separately, so rounding does not
        // accumulate: three lines of 16.4 from top 100 start at 100, 116 and 133.
        double y = b.top();
        for (const TextLine &l : o.lines) {
            if (l.runs.empty())
                s += textDiv(o, int(y + 0.5), int(l.height + 0.5), nbspAfterFirst(escape(l.text)), false);
            else
                s += textDiv(o, int(y + 0.5), int(l.height + 0.5), runsHtml(o, l, true), false, false, &l);
            y += l.height;
        }
        // The line DIVs carry no borders. When any of the low four bits of frame is set, one more
        // empty DIV over the whole box draws the borders.
        if (e.frame & 15)
            s += position(b.top(), b.left(), b.width(), b.height()) + borders(e) + QLatin1String(" font: 0pt\"></DIV>\n");
        return s;
    }
    if (e.kind == ekLine) {
        QString s = QString::asprintf("<DIV STYLE=\"font: 0pt; position: absolute; top: %dpx; left: %dpx; width: %dpx; height: %dpx;",
                                      b.top(), b.left(), b.width(), b.height());
        // Line width is at least 1 pixel, and the style comes from effectivePenStyle, whereas the
        // frames below use penStyle directly.
        const QString pen = QStringLiteral(": %1px %2 %3;").arg(std::max(1, e.penWidth)).arg(penStyleName(e.effectivePenStyle()), colourText(e.penColour));
        if (e.edgeTop())
            s += QLatin1String(" border-top") + pen;
        if (e.edgeRight())
            s += QLatin1String(" border-right") + pen;
        if (e.edgeBottom())
            s += QLatin1String(" border-bottom") + pen;
        if (e.edgeLeft())
            s += QLatin1String(" border-Left") + pen;
        return s + QLatin1String("\"></DIV>\n");
    }
    if (e.kind == ekFrame || e.kind == ekRoundFrame || e.kind == ekEllipse) {
        const QString bg = e.brushStyle == 1 ? QStringLiteral("transparent") : colourText(e.brushColour);
        QString s = QStringLiteral("<DIV STYLE=\"font: 0pt; background-color: %1;").arg(bg);
        s += QString::asprintf(" position: absolute; top: %dpx; left: %dpx; width: %dpx; height: %dpx;", b.top(), b.left(),
                               b.width(), b.height());
        // Round frames and ellipses are drawn with a CSS border-radius of 20% and 50% of the box.
        if (e.kind == ekRoundFrame)
            s += QLatin1String(" border-radius: 20%;");
        else if (e.kind == ekEllipse)
            s += QLatin1String(" border-radius: 50%;");
        // With a pen width of 0 or less the shape gets no border.
        if (e.penWidth > 0) {
            const QString pen = QStringLiteral(": %1px %2 %3;").arg(e.penWidth).arg(penStyleName(e.penStyle), colourText(e.penColour));
            s += QLatin1String(" border-top") + pen + QLatin1String(" border-right") + pen + QLatin1String(" border-bottom")
                + pen + QLatin1String(" border-Left") + pen;
        }
        return s + QLatin1String("\"></DIV>\n");
    }
    return {};
}

} // namespace

// pageIndex is a zero-based index into store.pages, while pageNumber is only used in picture file
// names; the exporter passes p - 1 and p.
QString htmlPage(const PageStore &store, int pageIndex, const QString &htmlPath, int pageNumber)
{
    QString s = QStringLiteral("<HTML> <HEAD> <TITLE> </TITLE>\n"
                               "<META NAME=\"Creator\" CONTENT=\"VamelReportGenerator\">\n"
                               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n"
                               "<STYLE>p { margin: 0; }</STYLE>\n"
                               "</HEAD> <BODY BGCOLOR = \"#FFFFFF\"><PRE>\n");
    const QFileInfo fi(htmlPath);
    for (const OutputElement &o : store.pages[size_t(pageIndex)].elements) {
        // pictures named by page and element, so that no two collide
        const QString ref = QStringLiteral("%1_%2_%3.bmp").arg(fi.completeBaseName()).arg(pageNumber).arg(o.number);
        s += elementHtml(o, fi.dir().filePath(ref), ref);
    }
    s += QLatin1String("</PRE></BODY> </HTML>\n");
    return s;
}

namespace {

class HtmlExporter : public Exporter {
public:
    QString format() const override { return QStringLiteral("html"); }
    bool write(const PageStore &store, const QString &path, const ExportOptions &o, QString *error) override
    {
        // files lists the paths written by the last call. It is cleared first and then grows one
        // file at a time, so after a failure it holds the pages written before it.
        files.clear();
        const PageRange r = store.clamp(o.range);
        const bool one = o.singlePage || o.continuous;
        // Example: range 2..5 writes four numbered files, or only page 2 to path when singlePage
        // or continuous is set. An empty range (first > last) writes nothing and returns true.
        for (int p = r.first; p <= (one ? std::min(r.first, r.last) : r.last); ++p) {
            const QString file = one ? path : numberedFileName(path, p);
            // The page is encoded as UTF-8 to match the charset declared in its META tag.
            if (!writeFileAtomically(file, htmlPage(store, p - 1, file, p).toUtf8(), error))
                return false;
            files << file;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Exporter> makeHtmlExporter() { return std::make_unique<HtmlExporter>(); }

} // namespace tz::rep
