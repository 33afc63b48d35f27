#pragma once
// Barcode elements: the content encoded in the element's type (libzint) and
// laid out in its box, ready to be drawn by the page renderer or written as
// vector shapes by the exporters.
//
//   BarcodeResult r = layoutBarcode(element, content, QSizeF(width, height));
//   if (!r.error.isEmpty()) ...                     // nothing to draw, say why
//   drawBarcode(painter, QRectF(box), *r.shape, fontScale);
//
// Sizes are hundredths of an inch. The bar width code (4 to 16) is the width of
// the narrowest bar in 1/600 inch (8: 0,34 mm); a one-dimensional symbol wider
// than its box is narrowed to fit, its bars fill the box's height above the
// printed text. QR Code and Data Matrix fill the largest square of the box,
// centred. Every symbol keeps the light margins (quiet zones) its symbology
// asks for, inside the box. The angle (degrees, counter-clockwise) turns the
// symbol about the box's centre; at 90 and 270 degrees it is laid out in the
// box turned.
//
// A content the type cannot hold (letters in an EAN, a wrong length, a wrong
// check digit) gives no shape and a Czech reason: a barcode is drawn right or
// not at all. An empty content gives neither a shape nor a reason.
#include "reportmodel.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace tz::rep {

struct BarcodeText {
    QPointF anchor;       // baseline point the alignment refers to
    double size = 0;      // character height
    int align = 0;        // 0 centred, 1 left edge at the anchor, 2 right edge at the anchor
    QString text;
};

struct BarcodeShape {
    QSizeF area;                      // the box the symbol is laid out in (width, height swapped at 90/270 degrees)
    int angle = 0;                    // degrees, 0..359
    std::vector<QRectF> bars;         // dark modules, in the area's coordinates
    std::vector<BarcodeText> texts;   // the printed text, in the area's coordinates
    qint32 colour = 0;                // bars and text
    bool fill = true;                 // background painted
    qint32 background = kWhite;
    QString encoded;                  // the text the symbol holds (as a reader returns it)
    // Maps the area's coordinates into the element's box on the page.
    QTransform toBox(const QRectF &box) const;
};

struct BarcodeResult {
    std::shared_ptr<const BarcodeShape> shape;   // null: nothing is drawn
    QString error;                               // why not (Czech), empty for an empty content
};

BarcodeResult layoutBarcode(const TSiReportElement &e, const QString &content, const QSizeF &box);

// Draws the shape into the box; fontScale as for report texts (100 / the
// device's logical resolution).
void drawBarcode(QPainter &p, const QRectF &box, const BarcodeShape &s, double fontScale);

// The box drawn alone on white at the given resolution (pictures of the HTML
// and RTF exports).
QImage barcodeImage(const BarcodeShape &s, const QSizeF &box, double dotsPerInch);

} // namespace tz::rep
