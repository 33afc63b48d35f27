/*
 * Draws a report definition as stacked section bands on a strip of paper and turns mouse and key
 * input into edits on a DesignDocument. relayout builds one Band per section in sectionOrder,
 * giving its caption top, band top and pixel height. Painting, rulers and hit testing all read
 * m_bands, so relayout must run after any change of zoom, rulers or section heights; the
 * document's changed signal triggers it. A drag is a small state machine: a press picks the mode,
 * moves update only a preview, and the release commits it to the document in one call. Positions
 * stay in document units, converted by px and units through ppu().
 */
#include "paperview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <cmath>

namespace tz::rep::design {

namespace {
constexpr int kCaption = 16;     // caption strip of a section, pixels
constexpr int kRuler = 20;       // ruler width, pixels
constexpr int kMargin = 6;       // around the paper, pixels
constexpr int kMinBand = 4;      // an empty section can still be grabbed
// The side of a square resize handle, in pixels.
constexpr int kHandle = 6;

QColor fromColour(qint32 c) { return toQColor(c); }

// Codes 1 to 3 select dash patterns, and any other value draws a solid line.
Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    default: return Qt::SolidLine;
    }
}

// Code 1 means no fill, and 0 or any unknown code fills solidly.
Qt::BrushStyle brushStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}
} // namespace

PaperView::PaperView(DesignDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xa0, 0xa0, 0xa0));
    setPalette(pal);
    // A document change may alter section heights or element counts, so the bands are rebuilt. A
    // selection change only repaints.
    connect(doc, &DesignDocument::changed, this, [this] {
        relayout();
        update();
    });
    connect(doc, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

void PaperView::setZoom(int percent)
{
    // The zoom is clamped to 25 through 400 percent.
    m_zoom = std::clamp(percent, 25, 400);
    relayout();
    update();
}

void PaperView::setShowRaster(bool on)
{
    m_showRaster = on;
    update();
}

void PaperView::setRulers(bool leftRight, bool topBottom)
{
    m_rulersLR = leftRight;
    m_rulersTB = topBottom;
    relayout();
    update();
}

int PaperView::px(double u) const { return int(std::lround(u * ppu())); }

int PaperView::units(int pixels) const { return int(std::lround(pixels / ppu())); }

// The paper starts after the margin, plus the ruler when that ruler is shown.
int PaperView::leftEdge() const { return kMargin + (m_rulersLR ? kRuler : 0); }

int PaperView::topEdge() const { return kMargin + (m_rulersTB ? kRuler : 0); }

// The page header comes first and the page footer last, except in a detail. Group headers 5+2k run
// from the outermost inward before the body, and footers 6+2k run back outward after it. Example:
// two groups give page header, report start, 5, 7, body, 8, 6, report end, page footer.
QList<int> PaperView::sectionOrder() const
{
    const ReportDefinition &d = m_doc->def();
    const int groups = int(d.groups.size());
    QList<int> order;
    if (!m_doc->target().isDetail())
        order << skPageHeader;
    order << skReportStart;
    for (int k = 0; k < groups; ++k)
        order << 5 + 2 * k;
    order << skBody;
    for (int k = groups - 1; k >= 0; --k)
        order << 6 + 2 * k;
    order << skReportEnd;
    if (!m_doc->target().isDetail())
        order << skPageFooter;
    return order;
}

void PaperView::relayout()
{
    m_bands.clear();
    int y = topEdge();
    const ReportDefinition &d = m_doc->def();
    for (int s : sectionOrder()) {
        if (s >= int(d.sections.size()))
            continue;
        int h = d.sections[size_t(s)].height;
        // While a section's edge is dragged, that band uses the preview height, so the bands below
        // move along live.
        if (m_drag == Drag::SectionHeight && s == m_pressSection && m_heightPreview >= 0)
            h = m_heightPreview;
        // A band is at least kMinBand pixels high, so a zero-height section can still be grabbed.
        // The next caption starts 2 pixels below this band.
        const int bandH = std::max(kMinBand, px(h));
        m_bands.append({s, y, y + kCaption, bandH});
        y += kCaption + bandH + 2;
    }
    updateGeometry();
    // The widget resizes itself so an enclosing scroll area sees the new extent.
    resize(sizeHint());
}

QSize PaperView::sizeHint() const
{
    int h = topEdge() + kMargin;
    if (!m_bands.isEmpty())
        h = m_bands.last().top + m_bands.last().height + kMargin;
    return QSize(leftEdge() + px(m_doc->printableWidth()) + 2 * kMargin, h);
}

QRect PaperView::bandRect(int section) const
{
    for (const Band &b : m_bands)
        if (b.section == section)
            return QRect(leftEdge(), b.top, px(m_doc->printableWidth()), b.height);
    // An empty rect means the section has no band, such as the page header of a detail.
    return {};
}

QRect PaperView::elementRect(ElementRef ref) const
{
    const QRect band = bandRect(ref.section);
    const TSiReportElement *e = m_doc->element(ref);
    if (!e || band.isNull())
        return {};
    // The size is at least one pixel each way, so zero-sized elements stay visible and can be hit.
    // An invalid reference, or a section without a band, gives a null rect.
    return QRect(band.left() + px(e->left), band.top() + px(e->top), std::max(1, px(e->width)), std::max(1, px(e->height)));
}

int PaperView::sectionAt(const QPoint &screen, QPoint *unitPoint) const
{
    for (const Band &b : m_bands) {
        // The hit area covers the caption, the band and the 2-pixel gap below it, so the
        // lower-edge grab zone belongs to the band above. The unit point is measured from the
        // band's top, so a point in the caption has a negative y.
        if (screen.y() >= b.captionTop && screen.y() < b.top + b.height + 2) {
            if (unitPoint)
                *unitPoint = QPoint(units(screen.x() - leftEdge()), units(screen.y() - b.top));
            return b.section;
        }
    }
    return -1;
}

void PaperView::ensureVisible(ElementRef ref)
{
    // The widget sits inside the scroll area's viewport, so parents are searched up to the first
    // QScrollArea. The element's centre is kept visible with 20 pixels to spare around it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            const QRect r = elementRect(ref);
            area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
            return;
        }
}

QRect PaperView::handleRect(const QRect &r, int h) const
{
    // Handles are numbered clockwise from the top left, and hx/hy pick the left, centre or right
    // edge and the top, centre or bottom. Example: handle 3 gives hx 2 and hy 1, the right edge at
    // the vertical centre.
    const int xs[3] = {r.left(), r.center().x(), r.right()};
    const int ys[3] = {r.top(), r.center().y(), r.bottom()};
    // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left
    static const int hx[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static const int hy[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    return QRect(xs[hx[h]] - kHandle / 2, ys[hy[h]] - kHandle / 2, kHandle, kHandle);
}

int PaperView::handleAt(const QPoint &p) const
{
    // Handles exist only while exactly one element is selected.
    if (m_doc->selection().size() != 1)
        return -1;
    const QRect r = elementRect(m_doc->selection().first());
    for (int h = 0; h < 8; ++h)
        if (handleRect(r, h).adjusted(-2, -2, 2, 2).contains(p))
            return h;
    return -1;
}

// Works in units on the box at the start of the drag, with d as the pointer's total offset. The
// moved edges snap to the raster when snapping is on. Width stays at least 1, but height may
// become 0. Example: start (100, 50, 200, 40), handle 4, d = (15, -50), no snapping gives r = 315
// and b = max(40, 50) = 50, so the box is (100, 50, 215, 0).
QRect PaperView::resizedBox(const QRect &start, int handle, QPoint d) const
{
    int l = start.left(), t = start.top(), r = start.left() + start.width(), b = start.top() + start.height();
    const bool left = handle == 0 || handle == 6 || handle == 7;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool bottom = handle == 4 || handle == 5 || handle == 6;
    const RasterSteps steps = m_doc->raster();
    auto sx = [&](int v) { return m_snap ? snapValue(v, steps.x) : v; };
    auto sy = [&](int v) { return m_snap ? snapValue(v, steps.y) : v; };
    if (left)
        l = std::min(sx(l + d.x()), r - 1);
    if (right)
        r = std::max(sx(r + d.x()), l + 1);
    if (top)
        t = std::min(sy(t + d.y()), b);
    if (bottom)
        b = std::max(sy(b + d.y()), t);
    return QRect(l, t, r - l, b - t);
}

void PaperView::updateCursor()
{
    setCursor(m_insert ? Qt::CrossCursor : Qt::ArrowCursor);
}

// ---------------------------------------------------------------- painting

void PaperView::paintEvent(QPaintEvent *ev)
{
    QPainter p(this);
    const ReportDefinition &d = m_doc->def();
    const int paperW = px(m_doc->printableWidth());
    const RasterSteps steps = m_doc->raster();
    const QColor captionColour(0xd4, 0xd0, 0xc8);

    for (const Band &b : m_bands) {
        const TOddilSestavy &sec = d.sections[size_t(b.section)];
        // caption strip
        const QRect cap(leftEdge(), b.captionTop, paperW, kCaption);
        p.fillRect(cap, captionColour);
        p.setPen(Qt::black);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        QString title = sec.name();
        // Group sections start at 5. (s - 5) / 2 gives the group index for both the header 5+2k
        // and the footer 6+2k; for example, section 8 is group 1.
        if (b.section >= 5) {
            const TPolSkup &g = d.groups[size_t((b.section - 5) / 2)];
            title += QStringLiteral("  [%1]").arg(g.expression);
        }
        if (!sec.visible)
            title += QStringLiteral("  (netiskne se)");
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        // the band
        const QRect band(leftEdge(), b.top, paperW, b.height);
        p.fillRect(band, sec.visible ? Qt::white : QColor(0xee, 0xee, 0xee));
        // Dots are drawn only when both raster steps are at least 4 pixels, so dense rasters are
        // skipped at small zoom.
        if (m_showRaster && px(steps.x) >= 4 && px(steps.y) >= 4) {
            QPolygon dots;
            const int secH = units(b.height);
            for (double y = 0; y <= secH; y += steps.y)
                for (double x = 0; x <= m_doc->printableWidth(); x += steps.x)
                    dots << QPoint(band.left() + px(x), band.top() + px(y));
            p.setPen(QColor(0x90, 0x90, 0x90));
            p.drawPoints(dots);
        }
        p.save();
        // Elements are clipped to their band, plus a pixel for the right and bottom edges, so
        // content past the section's height does not paint over the next caption.
        p.setClipRect(band.adjusted(0, 0, 1, 1));
        for (int i = 0; i < int(sec.elements.size()); ++i) {
            const ElementRef ref{b.section, i};
            QRect r = elementRect(ref);
            // During a move, the selected elements are drawn at the preview offset. The document
            // changes only on release.
            if (m_drag == Drag::Move && m_doc->isSelected(ref))
                r.translate(px(m_moveDelta.x()), px(m_moveDelta.y()));
            paintElement(p, sec.elements[size_t(i)], r);
        }
        p.restore();
        // section's lower edge
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.drawLine(band.bottomLeft() + QPoint(0, 1), band.bottomRight() + QPoint(0, 1));
    }

    // selection
    const QList<ElementRef> &sel = m_doc->selection();
    // Outlines are drawn after the band clip is restored, so an element lying past its band still
    // shows as selected.
    for (const ElementRef &ref : sel) {
        QRect r = elementRect(ref);
        if (m_drag == Drag::Move)
            r.translate(px(m_moveDelta.x()), px(m_moveDelta.y()));
        // While resizing, the preview box replaces the stored box of the single selected element.
        if (m_drag == Drag::Resize && sel.size() == 1) {
            const QRect band = bandRect(ref.section);
            r = QRect(band.left() + px(m_resizeBox.left()), band.top() + px(m_resizeBox.top()),
                      std::max(1, px(m_resizeBox.width())), std::max(1, px(m_resizeBox.height())));
        }
        p.setPen(QPen(QColor(0, 0x60, 0xd0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        if (sel.size() == 1) {
            p.setPen(Qt::black);
            p.setBrush(QColor(0, 0x60, 0xd0));
            for (int h = 0; h < 8; ++h)
                p.drawRect(handleRect(r, h));
        }
    }
    if (m_drag == Drag::Rubber) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rubber.normalized());
    }
    paintRulers(p, ev->rect());
}

void PaperView::paintRulers(QPainter &p, const QRect &) const
{
    // Ticks are 10, 6 or 3 pixels long at multiples of 100, 50 and 10 units. The numbers skip 0
    // and are converted to the definition's unit by toUnit.
    if (!m_rulersTB && !m_rulersLR)
        return;
    const int unit = m_doc->def().units;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const QColor back(0xf4, 0xf4, 0xf4);
    p.setBrush(Qt::NoBrush);
    const int paperUnits = m_doc->printableWidth();
    // a tick every 10 hundredths of an inch, a number every inch in the chosen unit
    if (m_rulersTB) {
        const QRect r(leftEdge(), kMargin, px(paperUnits), kRuler);
        p.fillRect(r, back);
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        for (int u = 0; u <= paperUnits; u += 10) {
            const int x = leftEdge() + px(u);
            const int len = u % 100 == 0 ? 10 : (u % 50 == 0 ? 6 : 3);
            p.drawLine(x, r.bottom(), x, r.bottom() - len);
            if (u % 100 == 0 && u > 0)
                p.drawText(QRect(x + 2, r.top(), 40, 11), Qt::AlignLeft | Qt::AlignTop,
                           QString::number(std::lround(toUnit(u, unit))));
        }
    }
    if (m_rulersLR) {
        // The left ruler restarts at each band's top, so vertical positions count from the top of
        // their own section.
        for (const Band &b : m_bands) {
            const QRect r(kMargin, b.top, kRuler, b.height);
            p.fillRect(r, back);
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            const int h = units(b.height);
            for (int u = 0; u <= h; u += 10) {
                const int y = b.top + px(u);
                const int len = u % 100 == 0 ? 10 : (u % 50 == 0 ? 6 : 3);
                p.drawLine(r.right() - len, y, r.right(), y);
                if (u % 100 == 0 && u > 0) {
                    p.save();
                    p.translate(r.left() + 1, y - 2);
                    p.drawText(QRect(0, -10, 18, 10), Qt::AlignLeft | Qt::AlignBottom,
                               QString::number(std::lround(toUnit(u, unit))));
                    p.restore();
                }
            }
        }
    }
}

void PaperView::paintElement(QPainter &p, const TSiReportElement &e, const QRect &r) const
{
    p.save();
    const QString caption = m_doc->elementCaption(e);
    if (isTextLikeKind(e.kind)) {
        QFont f(e.fontName.isEmpty() ? QStringLiteral("Arial") : e.fontName);
        // pointSize*100/72 turns points into units at 100 units per 72 points, which px then
        // scales. The size is at least 1 pixel.
        f.setPixelSize(std::max(1, px(e.pointSize() * 100.0 / 72.0)));
        f.setBold(e.bold());
        f.setItalic(e.italic());
        f.setUnderline(e.underline());
        f.setStrikeOut(e.strikeOut());
        p.setFont(f);
        // the box itself, faintly, so that empty elements can be found
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xff), 1, Qt::DotLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Fixed text uses its own colour, and the other text-like kinds use dark blue.
        p.setPen(e.kind == ekText ? fromColour(e.fontColour) : QColor(0, 0, 0x90));
        int flags = Qt::AlignTop;
        switch (e.alignment()) {
        case alRight: flags |= Qt::AlignRight; break;
        case alCenter: flags |= Qt::AlignHCenter; break;
        case alJustify: flags |= Qt::AlignJustify; break;
        default: flags |= Qt::AlignLeft; break;
        }
        if (e.multiLine())
            flags |= Qt::TextWordWrap;
        // Intersecting keeps the band clip and adds the element's own box, so text never leaves
        // either.
        p.setClipRect(r.adjusted(0, 0, 1, 1), Qt::IntersectClip);
        p.drawText(r, flags, caption);
        p.setPen(QPen(Qt::black, 1));
        if (e.frameLeft())
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (e.frameTop())
            p.drawLine(r.topLeft(), r.topRight());
        if (e.frameRight())
            p.drawLine(r.topRight(), r.bottomRight());
        if (e.frameBottom())
            p.drawLine(r.bottomLeft(), r.bottomRight());
        if (!e.condition.isEmpty()) {
            // a small mark: printed only under a condition
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xe0, 0x80, 0x00));
            p.drawEllipse(QRect(r.right() - 5, r.top() + 1, 4, 4));
        }
        p.restore();
        return;
    }
    // The pen is half of penWidth in units, with penWidth taken as at least 1, and it is never
    // thinner than one pixel.
    QPen pen(fromColour(e.penColour), std::max(1, px(std::max(1, e.penWidth) * 0.5)),
             penStyleOf(e.effectivePenStyle()));
    switch (e.kind) {
    case ekLine:
        p.setPen(pen);
        if (e.edgeLeft())
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (e.edgeTop())
            p.drawLine(r.topLeft(), r.topRight());
        if (e.edgeRight())
            p.drawLine(r.topRight(), r.bottomRight());
        if (e.edgeBottom())
            p.drawLine(r.bottomLeft(), r.bottomRight());
        if (e.diagonalRising())
            p.drawLine(r.bottomLeft(), r.topRight());
        if (e.diagonalFalling())
            p.drawLine(r.topLeft(), r.bottomRight());
        // A line element with none of the low seven flag bits set would draw nothing, so a faint
        // dotted box marks where it is.
        if ((e.flags & 127) == 0) {
            p.setPen(QPen(QColor(0xc0, 0xc0, 0xff), 1, Qt::DotLine));
            p.drawRect(r);
        }
        break;
    case ekFrame:
    case ekRoundFrame:
    case ekEllipse:
        p.setPen(pen);
        p.setBrush(QBrush(fromColour(e.brushColour), brushStyleOf(e.brushStyle)));
        if (e.kind == ekFrame)
            p.drawRect(r.adjusted(0, 0, -1, -1));
        else if (e.kind == ekRoundFrame)
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), px(10), px(10));
        else
            p.drawEllipse(r.adjusted(0, 0, -1, -1));
        break;
    default: {
        // pictures, barcodes, drawing surfaces and details: a marked box with its name
        const QColor fill = e.kind == ekPicture ? QColor(0xe8, 0xf0, 0xff)
                            : e.kind == ekBarcode ? QColor(0xf4, 0xf4, 0xf4)
                                                  : QColor(0xff, 0xf4, 0xe0);
        p.fillRect(r, fill);
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::DashLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (e.kind == ekBarcode) {
            p.setPen(Qt::black);
            // The stripe spacing cycles through 2, 3 and 4 pixels, and 14 pixels are left free at
            // the bottom for the caption.
            for (int x = r.left() + 3, i = 0; x < r.right() - 3; x += 2 + (i++ % 3))
                p.drawLine(x, r.top() + 3, x, r.bottom() - 14);
        } else if (e.kind == ekPicture) {
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.topRight());
        }
        QFont f = font();
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(QColor(0x20, 0x20, 0x20));
        p.setClipRect(r, Qt::IntersectClip);
        p.drawText(r.adjusted(2, 0, -2, -1), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, caption);
        break;
    }
    }
    p.restore();
}

// ---------------------------------------------------------------- mouse

void PaperView::mousePressEvent(QMouseEvent *ev)
{
    // Taking focus lets the arrow keys act on the selection after a click.
    setFocus();
    if (ev->button() != Qt::LeftButton)
        return;
    const QPoint pos = ev->position().toPoint();
    m_pressPos = pos;
    QPoint u;
    const int section = sectionAt(pos, &u);
    m_pressSection = section;
    if (section < 0) {
        // A click outside every band clears the selection unless Ctrl or Shift is held.
        if (!(ev->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            m_doc->setSelection({});
        return;
    }
    const QRect band = bandRect(section);
    // Insert mode places one element and then ends. A click in a caption is ignored. The position
    // is snapped, then clamped so the element fits the printable width; example: width 1900,
    // element 300, click at 1800 gives left 1600. Vertically it is clamped into the section only
    // when moving outside is off.
    if (m_insert) {
        if (pos.y() < band.top())
            return;
        TSiReportElement e = *m_insert;
        const RasterSteps steps = m_doc->raster();
        e.left = m_snap ? snapValue(u.x(), steps.x) : u.x();
        e.top = m_snap ? snapValue(u.y(), steps.y) : u.y();
        e.left = std::clamp(e.left, 0, std::max(0, m_doc->printableWidth() - e.width));
        const int secH = m_doc->def().sections[size_t(section)].height;
        if (!m_moveOutside)
            e.top = std::clamp(e.top, 0, std::max(0, secH - e.height));
        const ElementRef ref = m_doc->insertElement(section, e);
        m_doc->setSelection({ref});
        m_insert.reset();
        updateCursor();
        Q_EMIT inserted();
        return;
    }
    // handles of the one selected element
    if (const int h = handleAt(pos); h >= 0) {
        m_drag = Drag::Resize;
        m_handle = h;
        m_startBox = m_doc->box(m_doc->selection().first());
        m_resizeBox = m_startBox;
        return;
    }
    // the lower edge of the section
    if (std::abs(pos.y() - (band.bottom() + 1)) <= 3) {
        m_drag = Drag::SectionHeight;
        m_heightPreview = m_doc->def().sections[size_t(section)].height;
        return;
    }
    // A press in the caption hits no element and falls through to a rubber band.
    const ElementRef hit = pos.y() >= band.top() ? m_doc->elementAt(section, u) : ElementRef{};
    const bool adding = ev->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (hit.valid()) {
        if (adding) {
            m_doc->toggleSelected(hit);
            return;
        }
        // Pressing an element that is already selected keeps the whole selection, so all of it
        // moves together.
        if (!m_doc->isSelected(hit))
            m_doc->setSelection({hit});
        m_drag = Drag::Move;
        m_moveDelta = {};
        m_pressHit = hit;
        m_startBox = m_doc->box(hit);
        return;
    }
    if (!adding)
        m_doc->setSelection({});
    m_drag = Drag::Rubber;
    m_rubber = QRect(pos, pos);
}

void PaperView::mouseMoveEvent(QMouseEvent *ev)
{
    const QPoint pos = ev->position().toPoint();
    if (m_drag == Drag::None) {
        if (m_insert)
            return;
        QPoint u;
        const int s = sectionAt(pos, &u);
        const int h = handleAt(pos);
        // Handles 0 and 4 lie on the falling diagonal and 2 and 6 on the rising one, which picks
        // the diagonal cursor.
        if (h >= 0)
            setCursor((h == 1 || h == 5) ? Qt::SizeVerCursor
                      : (h == 3 || h == 7) ? Qt::SizeHorCursor
                      : (h == 0 || h == 4) ? Qt::SizeFDiagCursor
                                           : Qt::SizeBDiagCursor);
        else if (s >= 0 && std::abs(pos.y() - (bandRect(s).bottom() + 1)) <= 3)
            setCursor(Qt::SplitVCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    // d is the total offset since the press, not the step since the last move, so each preview is
    // recomputed from the start.
    const QPoint d(units(pos.x() - m_pressPos.x()), units(pos.y() - m_pressPos.y()));
    switch (m_drag) {
    case Drag::Move: {
        QPoint delta = d;
        if (m_snap) {
            const RasterSteps steps = m_doc->raster();
            // The grabbed element's resulting position is snapped and the difference is applied to
            // every selected element, so they keep their relative offsets.
            delta = QPoint(snapValue(m_startBox.left() + d.x(), steps.x) - m_startBox.left(),
                           snapValue(m_startBox.top() + d.y(), steps.y) - m_startBox.top());
        }
        m_moveDelta = delta;
        update();
        break;
    }
    case Drag::Resize:
        m_resizeBox = resizedBox(m_startBox, m_handle, d);
        update();
        break;
    case Drag::SectionHeight: {
        const int h0 = m_doc->def().sections[size_t(m_pressSection)].height;
        // The preview height starts from the stored height and never goes below 0.
        int h = std::max(0, h0 + d.y());
        if (m_snap)
            h = std::max(0, snapValue(h, m_doc->raster().y));
        m_heightPreview = h;
        relayout();
        update();
        break;
    }
    case Drag::Rubber:
        m_rubber.setBottomRight(pos);
        update();
        break;
    default: break;
    }
}

void PaperView::mouseReleaseEvent(QMouseEvent *ev)
{
    if (ev->button() != Qt::LeftButton)
        return;
    // m_drag is cleared before committing, so the relayout that the document's changed signal
    // triggers no longer uses the height preview.
    const Drag drag = std::exchange(m_drag, Drag::None);
    switch (drag) {
    case Drag::Move:
        // A move first tries to land in another section, otherwise it shifts within the section. A
        // click without movement inside a multi-selection narrows it to the pressed element.
        if (!m_moveDelta.isNull() && moveIntoSection(ev->position().toPoint())) {
            // moved into the section under the pointer
        } else if (!m_moveDelta.isNull())
            m_doc->moveSelected(m_moveDelta.x(), m_moveDelta.y());
        else if (m_doc->selection().size() > 1 && (ev->position().toPoint() - m_pressPos).manhattanLength() < 3)
            m_doc->setSelection({m_pressHit});   // a plain click in a selection picks that one
        m_moveDelta = {};
        break;
    case Drag::Resize:
        // A resize is committed only when the box actually changed.
        if (m_resizeBox != m_startBox && m_doc->selection().size() == 1)
            m_doc->setBoxes({m_doc->selection().first()}, {m_resizeBox}, change::resize);
        break;
    case Drag::SectionHeight: {
        const int h = m_heightPreview;
        m_heightPreview = -1;
        m_doc->setSectionHeight(m_pressSection, h);
        relayout();
        break;
    }
    case Drag::Rubber: {
        const QRect r = m_rubber.normalized();
        QList<ElementRef> sel = (ev->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) ? m_doc->selection()
                                                                                               : QList<ElementRef>{};
        // A band no larger than 2 pixels either way counts as a click. It leaves the selection
        // empty, or unchanged when a modifier is held.
        if (r.width() > 2 || r.height() > 2) {
            for (const Band &b : m_bands) {
                const auto &els = m_doc->def().sections[size_t(b.section)].elements;
                for (int i = 0; i < int(els.size()); ++i)
                    if (elementRect({b.section, i}).intersects(r) && !sel.contains(ElementRef{b.section, i}))
                        sel << ElementRef{b.section, i};
            }
        }
        m_doc->setSelection(sel);
        break;
    }
    default: break;
    }
    update();
}

bool PaperView::moveIntoSection(const QPoint &pos)
{
    // only where moving outside a section is allowed, and for a selection of one section
    if (!m_moveOutside || !m_pressHit.valid())
        return false;
    const int source = m_pressHit.section;
    const int target = sectionAt(pos);
    if (target < 0 || target == source)
        return false;
    for (const ElementRef &r : m_doc->selection())
        if (r.section != source)
            return false;
    const QRect from = bandRect(source), to = bandRect(target);
    const RasterSteps steps = m_doc->raster();
    QList<QPoint> places;
    for (const ElementRef &r : m_doc->selection()) {
        const TSiReportElement &e = *m_doc->element(r);
        // where its top edge is now, seen from the target band
        const int screenTop = from.top() + px(e.top + m_moveDelta.y());
        int top = units(screenTop - to.top());
        if (m_snap)
            top = snapValue(top, steps.y);
        places << QPoint(std::max(0, e.left + m_moveDelta.x()), std::max(0, top));
    }
    m_doc->moveToSection(target, places);
    return true;
}

void PaperView::mouseDoubleClickEvent(QMouseEvent *ev)
{
    QPoint u;
    const int s = sectionAt(ev->position().toPoint(), &u);
    if (s < 0)
        return;
    const ElementRef hit = m_doc->elementAt(s, u);
    if (hit.valid())
        Q_EMIT elementActivated(hit);
}

void PaperView::keyPressEvent(QKeyEvent *ev)
{
    int dx = 0, dy = 0;
    // Arrows move by one unit, Ctrl multiplies the step by the rounded raster step, and Shift
    // resizes instead of moving.
    switch (ev->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Escape:
        // Escape cancels a pending insert and emits inserted so listeners can reset; otherwise it
        // clears the selection.
        if (m_insert) {
            armInsert(std::nullopt);
            Q_EMIT inserted();
        } else {
            m_doc->setSelection({});
        }
        return;
    default: QWidget::keyPressEvent(ev); return;
    }
    if (m_doc->selection().isEmpty())
        return;
    if (ev->modifiers() & Qt::ShiftModifier) {
        m_doc->resizeSelected(dx, dy, 2);
    } else {
        if (ev->modifiers() & Qt::ControlModifier) {
            const RasterSteps steps = m_doc->raster();
            dx *= int(std::lround(steps.x));
            dy *= int(std::lround(steps.y));
        }
        m_doc->moveSelected(dx, dy, 1);
    }
    // After a move or resize, the first selected element is scrolled into view.
    if (!m_doc->selection().isEmpty())
        ensureVisible(m_doc->selection().first());
}

} // namespace tz::rep::design
