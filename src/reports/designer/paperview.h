#pragma once
// The paper of the designer: the sections of the definition one under another
// (page header, report start, group starts, body, group ends, report end, page
// footer), each with its caption strip, the raster, the elements as they will
// roughly print, the selection with its handles, and the rulers.
//
// Mouse: a click selects (Ctrl or Shift adds and removes), dragging moves the
// selection, the handles of one selected element resize it, dragging the lower
// edge of a section changes its height, a drag on empty paper selects what the
// frame touches; with an element kind armed in the palette a click inserts a
// new element there. Keyboard: arrows move by one hundredth of an inch (Ctrl:
// by a raster step), Shift+arrows resize. Every finished gesture is one change
// of the document.
#include "designdocument.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tz::rep::design {

class PaperView : public QWidget {
    Q_OBJECT
public:
    explicit PaperView(DesignDocument *doc, QWidget *parent = nullptr);

    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void setShowRaster(bool on);
    void setSnap(bool on) { m_snap = on; }
    bool snap() const { return m_snap; }
    void setRulers(bool leftRight, bool topBottom);
    void setMoveOutside(bool on) { m_moveOutside = on; }
    // An element to insert at the next click (nullopt: selection).
    void armInsert(std::optional<TSiReportElement> prototype) { m_insert = std::move(prototype); updateCursor(); }
    bool insertArmed() const { return m_insert.has_value(); }

    // The sections in the order they are shown.
    QList<int> sectionOrder() const;
    // Screen rectangle of a section's band (without its caption), and of an element.
    QRect bandRect(int section) const;
    QRect elementRect(ElementRef ref) const;
    // The section under a screen point and the point in its coordinates.
    int sectionAt(const QPoint &screen, QPoint *unitPoint = nullptr) const;
    // Scrolls so that the element is visible (through the enclosing scroll area).
    void ensureVisible(ElementRef ref);

    QSize sizeHint() const override;

Q_SIGNALS:
    // An element was inserted (the palette goes back to selection).
    void inserted();
    // Double click on an element.
    void elementActivated(ElementRef ref);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    enum class Drag { None, Move, Resize, SectionHeight, Rubber };
    double ppu() const { return pixelsPerUnit(m_zoom); }
    int px(double units) const;
    int units(int pixels) const;
    int leftEdge() const;
    int topEdge() const;
    void relayout();
    void updateCursor();
    int handleAt(const QPoint &p) const;   // 0..7 of the one selected element, -1
    QRect handleRect(const QRect &r, int h) const;
    QRect resizedBox(const QRect &start, int handle, QPoint deltaUnits) const;
    void paintElement(QPainter &p, const TSiReportElement &e, const QRect &r) const;
    void paintRulers(QPainter &p, const QRect &clip) const;
    // Ends a move over another section: the selection goes into it. False
    // when the move stays in its section.
    bool moveIntoSection(const QPoint &pos);

    DesignDocument *m_doc;
    int m_zoom = 100;
    bool m_showRaster = true;
    bool m_snap = true;
    bool m_rulersLR = true, m_rulersTB = true;
    bool m_moveOutside = false;
    std::optional<TSiReportElement> m_insert;

    struct Band {
        int section;
        int captionTop;   // pixels
        int top;          // band top, pixels
        int height;       // pixels
    };
    QList<Band> m_bands;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    int m_pressSection = -1;
    int m_handle = -1;
    QRect m_startBox;          // units
    QPoint m_moveDelta;        // units, while moving
    ElementRef m_pressHit;     // the element pressed on
    QRect m_resizeBox;         // units, while resizing
    int m_heightPreview = -1;  // units, while changing a section's height
    QRect m_rubber;            // pixels
};

} // namespace tz::rep::design
