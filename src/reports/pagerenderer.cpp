/*
 * Paints laid-out report pages with a QPainter. renderPage walks the elements of one page and
 * sends each one to a helper by what it carries and by its kind: a ready picture, lines, filled
 * shapes, a barcode, or text with frame lines. pageTransform maps the page's hundredth-inch units
 * to device dots and moves the origin to the top-left margin corner. renderPageImage combines the
 * two to produce a white raster image. Font sizes are multiplied by 100 divided by the device's
 * logical DPI, so they are measured against 100 page units per inch instead of the device's own
 * resolution.
 */
#include "pagerenderer.h"

#include <QPaintDevice>
#include <QPainterPath>

namespace tz::rep {

namespace {

QPen elementPen(const TSiReportElement &e)
{
    QPen pen(toQColor(e.penColour));
    // A width of zero or less is raised to 1. The style codes 1 to 5 pick a Qt pen style, and any
    // other code draws a solid line.
    pen.setWidthF(std::max(1, e.penWidth));
    switch (e.effectivePenStyle()) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine);
    }
    // FlatCap makes a line stop exactly at its end points instead of reaching past them by half
    // its width.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QBrush elementBrush(const TSiReportElement &e)
{
    static const Qt::BrushStyle styles[8] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                             Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // brushStyle is clamped to the table's eight entries, so 9 uses the last pattern and -1 uses
    // the first. Index 1 gives no fill.
    return QBrush(toQColor(e.brushColour), styles[std::clamp(e.brushStyle, 0, 7)]);
}

// The runs of a formatted line, each in its own font, from the baseline
// start (x, y).
void drawRuns(QPainter &p, const OutputElement &o, const TextLine &l, double x, double y, double fontScale)
{
    for (const TextRun &r : l.runs) {
        // Each run gets its own font, built from the element with the run's format applied. The
        // run is placed at its measured x offset from the line start.
        const TSiReportElement re = runElement(o.el(), r.format);
        QFont f = elementFont(re);
        f.setPointSizeF(f.pointSizeF() * fontScale);
        p.setFont(f);
        p.setPen(toQColor(r.format.colour));
        p.drawText(QPointF(x + r.x, y), r.text(l.text));
    }
}

void drawText(QPainter &p, const OutputElement &o, double fontScale)
{
    QFont f = elementFont(o.el());
    f.setPointSizeF(f.pointSizeF() * fontScale);
    // the elements of a list mostly share font and colour: a PDF gets no
    // change of state for them
    if (p.font() != f)
        p.setFont(f);
    const QPen pen(toQColor(o.el().fontColour));
    if (p.pen() != pen)
        p.setPen(pen);
    const QRect &b = o.box;
    // Rotated text draws only its first line. Its origin is the box's top-left corner, lowered by
    // that line's ascent so the baseline sits there.
    if (o.el().angle != 0 && !o.lines.empty()) {
        p.save();
        p.translate(b.left(), b.top() + o.lines[0].ascent);
        // The angle is stored in tenths of a degree, and Qt rotates clockwise for positive angles.
        // So an angle of 900 becomes -90, a quarter turn counter-clockwise.
        p.rotate(-o.el().angle / 10.0);
        if (o.lines[0].runs.empty())
            p.drawText(QPointF(0, 0), o.lines[0].text);
        else
            drawRuns(p, o, o.lines[0], 0, 0, fontScale);
        p.restore();
    } else {
        // text that fits its box needs no clipping, which costs a clip path
        // and a saved state on every element of a PDF
        bool fits = linesHeight(o.lines) <= b.height() + 1;
        for (const TextLine &l : o.lines)
            fits = fits && l.width <= b.width() + 1 && l.runs.empty();
        if (!fits) {
            p.save();
            p.setClipRect(QRectF(b).adjusted(-1, -1, 1, 1));
        }
        double y = b.top();
        for (const TextLine &l : o.lines) {
            const Alignment al = lineAlignment(l, o.el().alignment());
            const double x = lineStart(l, b, o.el().alignment());
            if (!l.runs.empty()) {
                // formatted text keeps its measured positions (no spreading)
                drawRuns(p, o, l, x, y + l.ascent, fontScale);
                // drawRuns leaves the last run's font set, so the element font is restored before
                // the next line is drawn.
                p.setFont(f);
            } else if (al == alJustify && l.wrapped && l.text.count(u' ') > 0) {
                // spread the blanks to the full width
                const QStringList words = l.text.split(u' ');
                // Example: a 200-wide box, a 170-wide line and 4 words give a gap of 10 after each
                // of the first three words.
                const double gap = (b.width() - l.width) / (words.size() - 1);
                const QFontMetricsF fm(f, p.device());
                double wx = x;
                // unit converts advances measured on the device into the line's layout width. For
                // example, a line laid out as 170 but measured at 340 gives 0.5.
                const double unit = l.width / std::max(1.0, fm.horizontalAdvance(l.text));
                for (const QString &w : words) {
                    p.drawText(QPointF(wx, y + l.ascent), w);
                    wx += (fm.horizontalAdvance(w + QLatin1Char(' '))) * unit + gap;
                }
            } else {
                p.drawText(QPointF(x, y + l.ascent), l.text);
            }
            y += l.height;
        }
        if (!fits)
            p.restore();
    }
}

void drawFrameLines(QPainter &p, const OutputElement &o)
{
    const TSiReportElement &e = o.el();
    // The low four bits of frame select the sides. If none is set, nothing is drawn and the pen
    // stays unchanged.
    if (!(e.frame & 15))
        return;
    p.setPen(QPen(toQColor(e.fontColour), 1));
    const QRect &b = o.box;
    const double l = b.left(), t = b.top(), r = b.left() + b.width(), bt = b.top() + b.height();
    if (e.frameLeft())
        p.drawLine(QPointF(l, t), QPointF(l, bt));
    if (e.frameTop())
        p.drawLine(QPointF(l, t), QPointF(r, t));
    if (e.frameRight())
        p.drawLine(QPointF(r, t), QPointF(r, bt));
    if (e.frameBottom())
        p.drawLine(QPointF(l, bt), QPointF(r, bt));
}

void drawPicture(QPainter &p, const OutputElement &o)
{
    const QRectF b(o.box);
    QRectF target = b;
    // Picture elements use their own aspect flag. Other kinds use bit 32 of frame.
    const bool keep = o.el().kind == ekPicture ? o.el().keepAspect() : (o.el().frame & 32);
    if (keep && !o.picture.isNull()) {
        // The image is scaled to fit inside the box and stays at the top. For example, a 100x200
        // image in a 200x100 box becomes 50x100. Centred, it starts 75 units in from the left.
        QSizeF s = QSizeF(o.picture.size()).scaled(b.size(), Qt::KeepAspectRatio);
        target = QRectF(b.topLeft(), s);
        const Alignment al = o.el().kind == ekPicture ? alCenter : o.el().alignment();
        if (al == alCenter)
            target.moveLeft(b.left() + (b.width() - s.width()) / 2);
        else if (al == alRight)
            target.moveLeft(b.right() - s.width());
    }
    p.drawImage(target, o.picture);
}

} // namespace

QTransform pageTransform(const PageStore &store, double dpi)
{
    QTransform t;
    // 100 page units per inch, so 300 dpi gives a scale of 3. The translation comes after the
    // scale, which means the margins are in page units too.
    t.scale(dpi / 100.0, dpi / 100.0);
    t.translate(store.pageSetup.marginLeft, store.pageSetup.marginTop);
    return t;
}

void renderPage(QPainter &p, const PageStore &store, int pageIndex, bool drawBackground)
{
    // A page index out of range draws nothing and leaves the painter untouched.
    if (pageIndex < 0 || pageIndex >= store.pageCount())
        return;
    // The whole page is drawn inside one save/restore pair, so the render hints, pens and fonts
    // set below do not reach the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double fontScale = 100.0 / std::max(1, p.device()->logicalDpiY());
    if (drawBackground && store.printBackground && !store.background.picture.isNull()) {
        const Background &bg = store.background;
        // In limited mode the background uses its own rectangle, and a width or height of zero
        // falls back to the paper's full size.
        QRect r = bg.limited ? QRect(bg.left, bg.top, bg.width ? bg.width : store.paperWidth(),
                                     bg.height ? bg.height : store.paperHeight())
                             : QRect(0, 0, store.paperWidth(), store.paperHeight());
        // Element coordinates start at the margin corner, so the background is shifted back by the
        // margins to sit on the paper itself.
        r.translate(-store.pageSetup.marginLeft, -store.pageSetup.marginTop);
        p.drawImage(r, bg.picture);
    }
    for (const OutputElement &o : store.pages[size_t(pageIndex)].elements) {
        const TSiReportElement &e = o.el();
        const QRect &b = o.box;
        const double l = b.left(), t = b.top(), r = b.left() + b.width(), bt = b.top() + b.height();
        // An element with a ready picture is drawn as that picture and skips the dispatch by kind.
        // Text-like kinds still get their frame lines.
        if (!o.picture.isNull()) {
            drawPicture(p, o);
            if (isTextLikeKind(e.kind))
                drawFrameLines(p, o);
            continue;
        }
        switch (e.kind) {
        case ekLine: {
            p.setPen(elementPen(e));
            p.setBrush(Qt::NoBrush);
            if (e.edgeLeft())
                p.drawLine(QPointF(l, t), QPointF(l, bt));
            if (e.edgeTop())
                p.drawLine(QPointF(l, t), QPointF(r, t));
            if (e.edgeRight())
                p.drawLine(QPointF(r, t), QPointF(r, bt));
            if (e.edgeBottom())
                p.drawLine(QPointF(l, bt), QPointF(r, bt));
            if (e.diagonalRising())
                p.drawLine(QPointF(l, bt), QPointF(r, t));
            if (e.diagonalFalling())
                p.drawLine(QPointF(l, t), QPointF(r, bt));
            // Bit 64 of flags adds an ellipse inside the box, along with any edges or diagonals.
            if (e.flags & 64)
                p.drawEllipse(QRectF(b));
            break;
        }
        case ekFrame:
        case ekRoundFrame:
        case ekEllipse: {
            // A pen width of 0 means the shape is drawn without an outline.
            p.setPen(e.penWidth > 0 ? elementPen(e) : QPen(Qt::NoPen));
            p.setBrush(elementBrush(e));
            const QRectF rr(b);
            if (e.kind == ekFrame)
                p.drawRect(rr);
            else if (e.kind == ekRoundFrame)
                p.drawRoundedRect(rr, std::min(rr.width(), rr.height()) / 5, std::min(rr.width(), rr.height()) / 5);
            else
                p.drawEllipse(rr);
            break;
        }
        case ekBarcode:
            if (o.barcode)
                drawBarcode(p, QRectF(b), *o.barcode, fontScale);
            break;
        default:
            if (isTextLikeKind(e.kind)) {
                drawText(p, o, fontScale);
                drawFrameLines(p, o);
            }
        }
    }
    p.restore();
}

QImage renderPageImage(const PageStore &store, int pageIndex, double dpi)
{
    // Paper sizes are in hundredths of an inch and are rounded to whole pixels. A4 width 826 at
    // 150 dpi gives 1239.
    const QSize size(int(store.paperWidth() * dpi / 100.0 + 0.5), int(store.paperHeight() * dpi / 100.0 + 0.5));
    // The image is never smaller than 1x1, even for empty paper sizes.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Setting the resolution makes the image's logical DPI equal to dpi, and renderPage derives
    // fontScale from that DPI. 300 dpi gives 11811 dots per metre.
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setTransform(pageTransform(store, dpi));
    renderPage(p, store, pageIndex);
    // Painting is finished before the image is returned.
    p.end();
    return img;
}

} // namespace tz::rep
