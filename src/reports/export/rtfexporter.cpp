// RTF document of all pages: each text line a positioned frame paragraph,
// lines and frames as shapes, each page's elements anchored to an empty
// paragraph of that page. Measures in twips (hundredths of an inch * 1440
// / 100). Every group written is closed again.
#include "exporter.h"

#include "codepage.h"

#include <QBuffer>
#include <QFileInfo>

#include <cmath>

#include <map>
#include <set>

namespace tz::rep {

namespace {

// Converts hundredths of an inch to twips with integer division, e.g. 850 gives 12240 and 1 gives
// 14.
int tw(int hundredths) { return hundredths * 1440 / 100; }

// Orders fonts by family name, then by charset, so one family used with two charsets gets two font
// table entries.
struct FontKey {
    QString name;
    int charset;
    bool operator<(const FontKey &o) const { return std::tie(name, charset) < std::tie(o.name, o.charset); }
};

FontKey fontKey(const TSiReportElement &e)
{
    // Our text is Windows-1250: a font without its own character set is
    // declared Central European, so that the escaped bytes read correctly.
    const int cs = (e.charset == 0 || e.charset == 1) ? 238 : e.charset;
    return {elementFont(e).family(), cs};
}

// Packs a colour as 0xRRGGBB, e.g. red 255, green 128, blue 0 gives 0xFF8000. The colour table is
// written in ascending order of this key.
quint32 rgbKey(qint32 colour)
{
    const QColor c = toQColor(colour);
    return (quint32(c.red()) << 16) | (quint32(c.green()) << 8) | quint32(c.blue());
}

// Characters below 0x20, tabs included, are dropped; backslash and braces are escaped; ASCII
// passes through; other characters become a code page 1250 byte written as \'xx in two lowercase
// hex digits.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20)
            continue;
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const unsigned char b = tz::fromUnicode(u, CodePage::Cp1250);
            if (b)
                out += QByteArray("\\'") + QByteArray::number(b, 16).rightJustified(2, '0');
            else
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
        }
    }
    return out;
}

class RtfWriter {
public:
    // Collects every font and colour the range's text needs before anything is written. fragment()
    // looks these up with at(), which throws for a missing key, so what is written must match what
    // is collected here.
    RtfWriter(const PageStore &s, PageRange r) : store(s), range(r)
    {
        for (int p = r.first; p <= r.last; ++p)
            for (const OutputElement &o : s.pages[size_t(p - 1)].elements) {
                if (o.isText()) {
                    fonts.insert(fontKey(o.el()));
                    colours.insert(rgbKey(o.el().fontColour));
                    for (const TextLine &l : o.lines)
                        for (const TextRun &run : l.runs) {
                            fonts.insert(fontKey(runElement(o.el(), run.format)));
                            colours.insert(rgbKey(run.format.colour));
                        }
                } else if (o.el().kind >= ekLine && o.el().kind <= ekEllipse) {
                    colours.insert(rgbKey(o.el().penColour));
                }
            }
        // If nothing was collected, a default font and black are added, so both tables have an
        // entry and \deff0 names a real font.
        if (fonts.empty())
            fonts.insert({QStringLiteral("Arial"), 238});
        if (colours.empty())
            colours.insert(0);
    }

    // Writes the document page by page: a long report is never held whole.
    bool document(QIODevice &dev)
    {
        const PageSetup &ps = store.pageSetup;
        // Declares code page 1250 to match the \'xx bytes from rtfText, uses font 0 as the
        // default, and sets default tab stops of 720 twips (half an inch).
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deftab720";
        out += "{\\fonttbl";
        int n = 0;
        // Indexes follow the set's order. fontIndex and colourIndex are filled only here, so
        // element() may run only after these tables are built.
        for (const FontKey &f : fonts) {
            fontIndex[f] = n;
            out += "{\\f" + QByteArray::number(n++) + "\\fnil\\fcharset" + QByteArray::number(f.charset) + " "
                + rtfText(f.name) + ";}";
        }
        out += "}";
        out += "{\\colortbl";
        n = 0;
        for (quint32 c : colours) {
            colourIndex[c] = n++;
            out += "\\red" + QByteArray::number((c >> 16) & 255) + "\\green" + QByteArray::number((c >> 8) & 255)
                + "\\blue" + QByteArray::number(c & 255) + ";";
        }
        out += "}";
        out += "{\\info{\\doccomm Produced by: VAMEL Report Generator (TAVO ZZ)}}";
        // Top and bottom margins are written at 8/10 of the page setup's value, e.g. 100 becomes
        // 80 and then 1152 twips. Orientation 1 adds the landscape flag.
        out += QByteArray("\\viewkind1\\paperw") + QByteArray::number(tw(store.paperWidth())) + "\\paperh"
            + QByteArray::number(tw(store.paperHeight())) + "\\margl" + QByteArray::number(tw(ps.marginLeft)) + "\\margr"
            + QByteArray::number(tw(ps.marginRight)) + "\\margt" + QByteArray::number(tw(ps.marginTop * 8 / 10))
            + "\\margb" + QByteArray::number(tw(ps.marginBottom * 8 / 10)) + (ps.orientation == 1 ? "\\lndscpsxn" : "")
            + "\\headery0\\footery0\r\n";
        // A word processor anchors positioned frames and shapes to the body
        // paragraph that follows them and puts them on that paragraph's page:
        // every page is its elements, then one tiny empty paragraph that
        // carries them (with a page break before it from the second page on).
        for (int p = range.first; p <= range.last; ++p) {
            // Each page's elements go in their own group, so their formatting ends with it.
            out += "{";
            for (const OutputElement &o : store.pages[size_t(p - 1)].elements)
                out += element(o);
            out += "}\\pard\\plain";
            if (p > range.first)
                out += "\\pagebb";
            // The anchoring paragraph has a 1-point font (\fs counts half-points) and an exact
            // 20-twip line height, so it takes almost no room.
            out += "\\fs2\\sl-20\\slmult0\\par";
            out += "\r\n";
            // A short write returns false at once, and the document is left unclosed.
            if (dev.write(out) != out.size())
                return false;
            out.clear();
        }
        // The final brace closes the document group opened in the header.
        out += "}";
        return dev.write(out) == out.size();
    }

private:
    const PageStore &store;
    PageRange range;
    std::set<FontKey> fonts;
    std::set<quint32> colours;
    std::map<FontKey, int> fontIndex;
    std::map<quint32, int> colourIndex;

    // Element boxes are relative to the margin corner, while frames and shapes are placed relative
    // to the page, so the margin is added before conversion: x 50 with left margin 100 gives 2160
    // twips.
    int px(int x) const { return tw(x + store.pageSetup.marginLeft); }
    int py(int y) const { return tw(y + store.pageSetup.marginTop); }

    // Starts a paragraph placed as an absolute frame on the page. The negative \absh makes the
    // height exact rather than a minimum. Borders are 20-twip single lines on the edges the
    // element enables.
    QByteArray frame(const TSiReportElement &e, int top, int left, int width, int height, bool borders) const
    {
        QByteArray s = "\\pard";
        if (borders) {
            if (e.frameTop())
                s += "\\brdrt\\brdrs\\brdrw20 ";
            if (e.frameLeft())
                s += "\\brdrl\\brdrs\\brdrw20 ";
            if (e.frameBottom())
                s += "\\brdrb\\brdrs\\brdrw20 ";
            if (e.frameRight())
                s += "\\brdrr\\brdrs\\brdrw20 ";
        }
        s += "\\pvpg\\phpg\\absw" + QByteArray::number(tw(width)) + "\\absh" + QByteArray::number(-tw(std::max(1, height)))
            + "\\posy" + QByteArray::number(py(top)) + "\\posx" + QByteArray::number(px(left));
        return s;
    }

    // One fragment of a line: font, colour and size, style and alignment
    // codes, the text, the closing style codes.
    QByteArray fragment(const TSiReportElement &e, const QString &text) const { return fragment(e, text, e.alignment()); }
    // \fs counts half-points, so the point size is doubled. The space after the codes ends the
    // last control word before the text. Italic, underline and bold are switched off again, in
    // reverse order, after the text.
    QByteArray fragment(const TSiReportElement &e, const QString &text, Alignment alignment) const
    {
        QByteArray s = "\\f" + QByteArray::number(fontIndex.at(fontKey(e))) + "\\cf"
            + QByteArray::number(colourIndex.at(rgbKey(e.fontColour))) + "\\fs" + QByteArray::number(e.pointSize() * 2) + " ";
        QByteArray on, off;
        if (e.bold())
            on += "\\b";
        if (e.underline())
            on += "\\ul";
        if (e.italic())
            on += "\\i";
        switch (alignment) {
        case alRight: on += "\\qr"; break;
        case alCenter: on += "\\qc"; break;
        case alJustify: on += "\\qj"; break;
        default: on += "\\ql";
        }
        if (e.italic())
            off += "\\i0";
        if (e.underline())
            off += "\\ul0";
        if (e.bold())
            off += "\\b0";
        return s + on + " " + rtfText(text) + off;
    }

    QByteArray textLine(const OutputElement &o, const TextLine *line, const QString &text, int top, int height) const
    {
        const TSiReportElement &e = o.el();
        // a paragraph of a memo stands within its indents, aligned its own way
        const int indent = line ? int(std::lround(line->indent)) : 0;
        const int rightIndent = line ? int(std::lround(line->rightIndent)) : 0;
        const Alignment al = line ? lineAlignment(*line, e.alignment()) : e.alignment();
        QByteArray s = frame(e, top, o.box.left() + indent, std::max(1, o.box.width() - indent - rightIndent), height, true);
        // With no line, or a line without runs, the text is one fragment in the element's style
        // with the line's alignment.
        if (!line || line->runs.empty())
            return s + fragment(e, text, al) + "\\par";
        int pos = 0;
        // Of the characters between runs only tabs are kept, as \tab; the rest are not written.
        for (const TextRun &run : line->runs) {
            // the tabs between two runs
            for (int k = pos; k < run.start; ++k)
                if (line->text[k] == u'\t')
                    s += "\\tab ";
            s += fragment(runElement(e, run.format), run.text(line->text), al);
            pos = run.start + run.length;
        }
        return s + "\\par";
    }

    // One straight line as a shape placed relative to the page. Pen styles 1 to 4 pass through as
    // lineDashing values, and other styles give a solid line. The colour is written as its raw
    // number, not as a colour table index.
    QByteArray lineShape(int x1, int y1, int x2, int y2, const TSiReportElement &e, bool flip) const
    {
        QByteArray dash;
        const int ps = e.effectivePenStyle();
        if (ps >= 1 && ps <= 4)
            dash = "{\\sp{\\sn lineDashing}{\\sv " + QByteArray::number(ps) + "}}";
        if (flip)
            dash += "{\\sp{\\sn fFlipV}{\\sv 1}}";
        return "{\\shp{\\*\\shpinst\\shpbxpage\\shpbypage\\shpleft" + QByteArray::number(px(x1)) + "\\shptop"
            + QByteArray::number(py(y1)) + "\\shpright" + QByteArray::number(px(x2)) + "\\shpbottom"
            + QByteArray::number(py(y2)) + "{\\sp{\\sn shapeType}{\\sv 20}}" + dash + "{\\sp{\\sn lineColor}{\\sv "
            + QByteArray::number(e.penColour) + "}}{\\sp{\\sn lineWidth}{\\sv " + QByteArray::number(std::max(1, e.penWidth) * 9144)
            + "}}}}";
    }

    QByteArray element(const OutputElement &o) const
    {
        const TSiReportElement &e = o.el();
        const QRect &b = o.box;
        const int l = b.left(), t = b.top(), r = b.left() + b.width(), bt = b.top() + b.height();
        // a barcode is a picture drawn at 300 dpi in black and white
        const QImage picture = e.kind == ekBarcode
            ? (o.barcode ? barcodeImage(*o.barcode, QSizeF(b.size()), 300).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                         : QImage())
            : o.picture;
        // A barcode without a shape gives nothing; any other element without a picture falls
        // through to its kind below.
        if (e.kind == ekBarcode && picture.isNull())
            return {};
        if (!picture.isNull()) {
            // The picture is embedded as PNG in hex. picw and pich give its pixel size, while
            // picwgoal and pichgoal give the box in twips, so a reader scales the picture to the
            // box.
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            picture.save(&buf, "PNG");
            return frame(e, t, l, b.width(), b.height(), false) + "{\\pict\\pngblip\\picw"
                + QByteArray::number(picture.width()) + "\\pich" + QByteArray::number(picture.height()) + "\\picwgoal"
                + QByteArray::number(tw(b.width())) + "\\pichgoal" + QByteArray::number(tw(b.height())) + " " + png.toHex()
                + "}\\par";
        }
        if (o.isText()) {
            QByteArray s;
            double y = t;
            for (const TextLine &line : o.lines) {
                // A single line takes the whole box height. With several lines each takes its own
                // rounded height, and the tops accumulate as doubles so rounding does not drift.
                const int h = o.lines.size() == 1 ? b.height() : int(line.height + 0.5);
                s += textLine(o, &line, line.text, int(y + 0.5), h);
                y += line.height;
            }
            return s;
        }
        if (e.kind == ekLine) {
            QByteArray s;
            if (e.edgeTop())
                s += lineShape(l, t, r, t, e, false);
            if (e.edgeLeft())
                s += lineShape(l, t, l, bt, e, false);
            if (e.edgeBottom())
                s += lineShape(l, bt, r, bt, e, false);
            if (e.edgeRight())
                s += lineShape(r, t, r, bt, e, false);
            if (e.diagonalFalling())
                s += lineShape(l, t, r, bt, e, false);
            // The rising diagonal uses the same box as the falling one, mirrored vertically by
            // fFlipV.
            if (e.diagonalRising())
                s += lineShape(l, t, r, bt, e, true);
            // Bit 64 of flags adds a shape of type 3 over the box, with the same dashing and zero
            // fill opacity.
            if (e.flags & 64) {
                const int ps = e.effectivePenStyle();
                const QByteArray dash =
                    ps >= 1 && ps <= 4 ? "{\\sp{\\sn lineDashing}{\\sv " + QByteArray::number(ps) + "}}" : QByteArray();
                s += "{\\shp{\\*\\shpinst\\shpbxpage\\shpbypage\\shpleft" + QByteArray::number(px(l)) + "\\shptop"
                    + QByteArray::number(py(t)) + "\\shpright" + QByteArray::number(px(r)) + "\\shpbottom"
                    + QByteArray::number(py(bt)) + "{\\sp{\\sn shapeType}{\\sv 3}}" + dash
                    + "{\\sp{\\sn fillOpacity}{\\sv 0}}}}";
            }
            return s;
        }
        if (e.kind == ekFrame || e.kind == ekRoundFrame || e.kind == ekEllipse) {
            // Frame, round frame and ellipse map to shape types 1, 2 and 3.
            const int type = e.kind == ekFrame ? 1 : e.kind == ekRoundFrame ? 2 : 3;
            QByteArray s = "{\\shp{\\*\\shpinst\\shpbxpage\\shpbypage\\shpleft" + QByteArray::number(px(l)) + "\\shptop"
                + QByteArray::number(py(t)) + "\\shpright" + QByteArray::number(px(r)) + "\\shpbottom"
                + QByteArray::number(py(bt)) + "\\shpwr3{\\sp{\\sn shapeType}{\\sv " + QByteArray::number(type)
                + "}}{\\sp{\\sn fillColor}{\\sv " + QByteArray::number(e.brushColour) + "}}";
            // Brush style 1 turns the fill off; a pen width of 0 or less turns the outline off.
            if (e.brushStyle == 1)
                s += "{\\sp{\\sn fFilled}{\\sv 0}}";
            if (e.penWidth > 0)
                s += "{\\sp{\\sn lineColor}{\\sv " + QByteArray::number(e.penColour) + "}}{\\sp{\\sn lineWidth}{\\sv "
                    + QByteArray::number(e.penWidth * 9144) + "}}";
            else
                s += "{\\sp{\\sn fLine}{\\sv 0}}";
            s += "{\\sp{\\sn fBehindDocument}{\\sv 1}}}}";
            return s;
        }
        return {};
    }
};

class RtfExporter : public Exporter {
public:
    QString format() const override { return QStringLiteral("rtf"); }
    // All pages of the clamped range go into one file; document() streams to the device page by
    // page through the callback.
    bool write(const PageStore &store, const QString &path, const ExportOptions &o, QString *error) override
    {
        files.clear();
        RtfWriter w(store, store.clamp(o.range));
        if (!writeFileAtomically(path, [&w](QIODevice &dev) { return w.document(dev); }, error))
            return false;
        files << path;
        return true;
    }
};

} // namespace

std::unique_ptr<Exporter> makeRtfExporter() { return std::make_unique<RtfExporter>(); }

} // namespace tz::rep
