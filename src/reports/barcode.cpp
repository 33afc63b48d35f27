/*
 * Checks a barcode element's content against its type, encodes it with zint into vector rectangles
 * and texts laid out in the element's box, and draws the resulting shape with a painter or into an
 * image. plan() validates the content and chooses the zint symbology and options. encode() runs
 * zint into a vector buffer. layoutBarcode() encodes once at a trial height, derives the module
 * size from the box and the bar width code, re-encodes at the height that fills the box, and
 * scales every rectangle and string into area coordinates. The rotation is applied only at draw
 * time, through BarcodeShape::toBox, so drawBarcode and barcodeImage share one layout.
 */
#include "barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTransform>

#include <zint.h>

#include <cmath>

namespace tz::rep {

namespace {

// The characters Code 39 takes; type 8 (Code 93 in its restricted form) is checked against the
// same set.
const QString kCode39Set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
// The body characters Codabar takes between its start and stop characters.
const QString kCodabarSet = QStringLiteral("0123456789-$:/.+");

// An empty string passes; the length checks that follow it reject empty content where a length is
// required.
bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool allIn(const QString &s, const QString &set)
{
    for (QChar c : s)
        if (!set.contains(c))
            return false;
    return true;
}

// Bounds are inclusive, on UTF-16 code units; for example 0..95 is what type 5 admits, which keeps
// out lower-case letters (97 and up).
bool asciiRange(const QString &s, char16_t lo, char16_t hi)
{
    for (QChar c : s)
        if (c.unicode() < lo || c.unicode() > hi)
            return false;
    return true;
}

// The outcome of plan(): a non-empty error means nothing is encoded; otherwise symbology, option2
// (the check digit switch for the types that set it) and the two mode flags go to encode().
struct Plan {
    int symbology = 0;
    QString data;       // what zint encodes
    int option2 = 0;
    bool twoD = false;
    bool utf8Eci = false;
    QString error;      // Czech: the content does not fit the type
};

// Joins the allowed lengths for a message: {5, 9, 11} gives "5, 9 nebo 11", and a single length
// gives just that number.
QString lengths(const QList<int> &l)
{
    QStringList s;
    for (int n : l)
        s << QString::number(n);
    if (s.size() == 1)
        return s[0];
    const QString last = s.takeLast();
    return s.join(QStringLiteral(", ")) + QStringLiteral(" nebo ") + last;
}

// The content checked against the type, and how zint is to encode it.
Plan plan(int type, const QString &content, bool check)
{
    // data starts as the content; only Codabar and UPC-E change it, by adding end characters or
    // the number system digit.
    Plan p;
    p.data = content;
    // Shared check of the fixed-length digit types: non-digits are reported first, then a length
    // not in lens; 12 digits for type 11 fail because only 5, 9 or 11 are listed.
    auto digitsOf = [&](const QList<int> &lens) {
        if (!allDigits(content))
            p.error = QStringLiteral("připouští jen číslice");
        else if (!lens.contains(int(content.size())))
            p.error = QStringLiteral("potřebuje %1 číslic, obsah jich má %2").arg(lengths(lens)).arg(content.size());
    };
    switch (type) {
    case 0:   // 2/5 interleaved: pairs of digits
        p.symbology = BARCODE_C25INTER;
        p.option2 = check ? 1 : 0;
        // With a check digit zint adds one more digit, so the content plus that digit must be
        // even: 5 digits pass with the check and fail without it.
        if (!allDigits(content))
            p.error = QStringLiteral("připouští jen číslice");
        else if ((content.size() + (check ? 1 : 0)) % 2)
            p.error = check ? QStringLiteral("potřebuje s kontrolní číslicí sudý počet číslic (obsah jich má %1)").arg(content.size())
                            : QStringLiteral("potřebuje sudý počet číslic (obsah jich má %1)").arg(content.size());
        break;
    case 1:
    case 2:
        p.symbology = type == 1 ? BARCODE_C25IND : BARCODE_C25STANDARD;
        p.option2 = check ? 1 : 0;
        if (!allDigits(content))
            p.error = QStringLiteral("připouští jen číslice");
        break;
    case 3:
        p.symbology = BARCODE_CODE39;
        p.option2 = check ? 1 : 0;
        if (!allIn(content, kCode39Set))
            p.error = QStringLiteral("připouští jen velká písmena bez diakritiky, číslice a znaky - . $ / + % a mezeru");
        break;
    case 4:
        p.symbology = BARCODE_EXCODE39;
        p.option2 = check ? 1 : 0;
        if (!asciiRange(content, 0, 127))
            p.error = QStringLiteral("připouští jen znaky ASCII (bez diakritiky)");
        break;
    case 5:
        p.symbology = BARCODE_CODE128;
        if (!asciiRange(content, 0, 95))
            p.error = QStringLiteral("připouští jen velká písmena bez diakritiky, číslice, interpunkci a řídicí znaky");
        break;
    case 6:
        p.symbology = BARCODE_CODE128B;
        if (!asciiRange(content, 32, 127))
            p.error = QStringLiteral("připouští jen tisknutelné znaky ASCII (bez diakritiky)");
        break;
    // Same zint symbology as type 5, but only an even count of digits is admitted.
    case 7:
        p.symbology = BARCODE_CODE128;
        if (!allDigits(content))
            p.error = QStringLiteral("připouští jen číslice");
        else if (content.size() % 2)
            p.error = QStringLiteral("potřebuje sudý počet číslic (obsah jich má %1)").arg(content.size());
        break;
    case 8:
        p.symbology = BARCODE_CODE93;
        if (!allIn(content, kCode39Set))
            p.error = QStringLiteral("připouští jen velká písmena bez diakritiky, číslice a znaky - . $ / + % a mezeru");
        break;
    // Same symbology as type 8, but with the full ASCII range instead of the Code 39 set.
    case 9:
        p.symbology = BARCODE_CODE93;
        if (!asciiRange(content, 0, 127))
            p.error = QStringLiteral("připouští jen znaky ASCII (bez diakritiky)");
        break;
    case 10:
        p.symbology = BARCODE_MSI_PLESSEY;
        p.option2 = check ? 1 : 0;
        if (!allDigits(content))
            p.error = QStringLiteral("připouští jen číslice");
        break;
    case 11:
        p.symbology = BARCODE_POSTNET;
        digitsOf({5, 9, 11});
        break;
    case 12: {   // Codabar: start and stop characters A-D, added as A when missing
        p.symbology = BARCODE_CODABAR;
        p.option2 = check ? 1 : 0;
        const QString ends = QStringLiteral("ABCD");
        QString body = content.toUpper();
        // The first and last characters count as start and stop only when they are A to D; a lone
        // "A" counts as a start without a stop and is refused.
        const bool start = !body.isEmpty() && ends.contains(body.front());
        const bool stop = body.size() > 1 && ends.contains(body.back());
        if (start != stop) {
            p.error = QStringLiteral("potřebuje startovací i stopovací znak (A až D) nebo žádný");
            break;
        }
        // Both ends are stripped so that only the body is checked against kCodabarSet.
        if (start)
            body = body.mid(1, body.size() - 2);
        // An empty body is refused, as for "AB", where nothing lies between the ends.
        if (body.isEmpty() || !allIn(body, kCodabarSet)) {
            p.error = QStringLiteral("připouští jen číslice a znaky - $ : / . + (mezi znaky A až D na začátku a konci)");
            break;
        }
        // Content with its own ends is encoded upper-cased as given; otherwise A is added on both
        // sides, so "123" becomes "A123A".
        p.data = start ? content.toUpper() : QStringLiteral("A") + body + QStringLiteral("A");
        break;
    }
    case 13:
        p.symbology = BARCODE_EANX;
        digitsOf({7, 8});
        break;
    case 15:
        p.symbology = BARCODE_UPCA;
        digitsOf({11, 12});
        break;
    case 16:
    case 17: {   // UPC-E: number system 0 (E0) or 1 (E1) in front when not given
        p.symbology = BARCODE_UPCE;
        const QChar system = type == 16 ? u'0' : u'1';
        digitsOf({6, 7, 8});
        if (!p.error.isEmpty())
            break;
        // Six digits get the type's number system in front, so "123456" becomes "0123456" for type
        // 16; 7 or 8 digits must already start with it.
        if (content.size() == 6)
            p.data = system + content;
        else if (content.front() != system)
            p.error = QStringLiteral("potřebuje číselnou soustavu %1 na začátku").arg(system);
        break;
    }
    case 18:
        p.symbology = BARCODE_EANX;
        digitsOf({2});
        break;
    case 19:
        p.symbology = BARCODE_EANX;
        digitsOf({5});
        break;
    case 20:
        p.symbology = BARCODE_EANX;
        digitsOf({7, 8, 12, 13});
        break;
    // Two-dimensional types take the content as bytes; any character beyond ASCII switches on the
    // UTF-8 ECI, so that readers decode the bytes as UTF-8.
    case kBarcodeQr:
    case kBarcodeDataMatrix:
        p.symbology = type == kBarcodeQr ? BARCODE_QRCODE : BARCODE_DATAMATRIX;
        p.twoD = true;
        p.utf8Eci = !asciiRange(content, 0, 127);
        break;
    // Covers type 14 and any type number not listed above.
    default:   // 14 EAN 13
        p.symbology = BARCODE_EANX;
        digitsOf({12, 13});
        break;
    }
    return p;
}

// Turns a zint error code into a Czech reason; codes without a text of their own show their
// number.
QString zintReason(int code)
{
    switch (code) {
    case ZINT_ERROR_TOO_LONG: return QStringLiteral("obsah je příliš dlouhý nebo nemá délku, kterou typ připouští");
    case ZINT_ERROR_INVALID_DATA: return QStringLiteral("obsah obsahuje znaky, které typ nepřipouští");
    case ZINT_ERROR_INVALID_CHECK: return QStringLiteral("kontrolní číslice obsahu nesouhlasí");
    case ZINT_ERROR_NONCOMPLIANT: return QStringLiteral("obsah nemá délku, kterou typ předepisuje");
    default: return QStringLiteral("kód nelze vytvořit (chyba %1)").arg(code);
    }
}

// Owns one zint symbol for the length of a layout; copying is deleted so that the symbol is
// deleted exactly once.
struct Symbol {
    zint_symbol *s = ZBarcode_Create();
    Symbol() = default;
    Symbol(const Symbol &) = delete;
    Symbol &operator=(const Symbol &) = delete;
    ~Symbol() { ZBarcode_Delete(s); }
};

// Encodes and lays out as vectors, one unit per module. Returns the zint code.
int encode(Symbol &sym, const Plan &p, bool hrt, float height)
{
    zint_symbol *s = sym.s;
    // Clears the previous encoding, so that layoutBarcode can encode the same Symbol again at
    // another height.
    ZBarcode_Clear(s);
    s->symbology = p.symbology;
    s->scale = 0.5f;   // vectors: one unit per module
    s->height = height;
    s->show_hrt = hrt ? 1 : 0;
    s->option_2 = p.option2;
    // Quiet zones become part of the vector, so the measured width and height include them.
    s->output_options = BARCODE_QUIET_ZONES;
    // Warnings count as failures, so content that zint would only warn about is refused with an
    // error code.
    s->warn_level = WARN_FAIL_ALL;
    // Two-dimensional symbols take the UTF-8 bytes as raw data, with the ECI below;
    // one-dimensional ones let zint read the bytes as Unicode.
    s->input_mode = p.twoD ? DATA_MODE : UNICODE_MODE;
    s->eci = p.utf8Eci ? 26 : 0;
    const QByteArray bytes = p.data.toUtf8();
    int r = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    // Encoding errors return before buffering; a warning code below ZINT_ERROR goes on to the
    // vector step, whose code is returned instead.
    if (r >= ZINT_ERROR)
        return r;
    return ZBarcode_Buffer_Vector(s, 0);
}

} // namespace

// Points pass through the steps last to first: the area's centre goes to the origin, is turned by
// -angle (counter-clockwise on a y-down page), then moves to the box's centre.
QTransform BarcodeShape::toBox(const QRectF &box) const
{
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.rotate(-angle);
    t.translate(-area.width() / 2.0, -area.height() / 2.0);
    return t;
}

// Returns either a shape or a reason: empty content gives neither, and a failed plan, an empty
// area or a failed zint run give only the reason.
BarcodeResult layoutBarcode(const TSiReportElement &e, const QString &content, const QSizeF &box)
{
    BarcodeResult out;
    if (content.isEmpty())
        return out;
    const int type = e.barcodeType();
    const QString name = barcodeTypeNameOf(type);
    const Plan p = plan(type, content, e.checkDigit());
    if (!p.error.isEmpty()) {
        out.error = QStringLiteral("typ %1 %2").arg(name, p.error);
        return out;
    }
    auto shape = std::make_shared<BarcodeShape>();
    // Any angle, negative ones included, is brought into 0..359: -90 becomes 270.
    shape->angle = ((e.barcodeAngle % 360) + 360) % 360;
    // At 90 and 270 degrees the symbol is laid out in the transposed box, so a 300 x 100 box gives
    // a 100 x 300 area.
    const bool turned = shape->angle % 180 == 90;
    const QSizeF area = turned ? box.transposed() : box;
    shape->area = area;
    if (area.width() <= 0 || area.height() <= 0) {
        out.error = QStringLiteral("prvek typu %1 nemá žádnou plochu").arg(name);
        return out;
    }
    // Printed text applies only to one-dimensional symbols.
    const bool text = e.printText() && !p.twoD;
    Symbol sym;
    // The first encoding at a trial height only measures how much height zint adds beyond the bars
    // (text and quiet zones).
    const float firstHeight = 50;
    int r = encode(sym, p, text, firstHeight);
    if (r >= ZINT_ERROR) {
        out.error = QStringLiteral("typ %1: %2").arg(name, zintReason(r));
        return out;
    }
    double module = 0, x0 = 0, y0 = 0;
    if (p.twoD) {
        // The module is the largest unit that fits both ways, and x0, y0 centre the symbol: a 21 x
        // 21 symbol in a 210 x 300 area gets module 10 and y0 45.
        module = std::min(area.width() / sym.s->vector->width, area.height() / sym.s->vector->height);
        x0 = (area.width() - sym.s->vector->width * module) / 2;
        y0 = (area.height() - sym.s->vector->height * module) / 2;
    } else {
        // The bar width code is in 1/600 inch and the area in 1/100 inch, so dividing by 6 gives
        // the module in area units; code 8 gives 1.33.
        module = e.barWidthCode() / 6.0;
        if (sym.s->vector->width * module > area.width())
            module = area.width() / sym.s->vector->width;
        // the bars fill the height that the text leaves
        const double extra = sym.s->vector->height - firstHeight;
        // extra is the non-bar height found at the trial; the new bar height is what remains of
        // the area in modules, at least 4. An area 100 high, module 1 and extra 20 give 80.
        const float height = float(std::max(4.0, area.height() / module - extra));
        // Re-encodes only when the height changed; otherwise the trial encoding is used as it is.
        if (std::abs(height - firstHeight) > 0.01f) {
            r = encode(sym, p, text, height);
            if (r >= ZINT_ERROR) {
                out.error = QStringLiteral("typ %1: %2").arg(name, zintReason(r));
                return out;
            }
        }
        // When the symbol is still too tall (the minimum of 4 applied), the module shrinks until
        // the symbol fits, which narrows it as well.
        if (sym.s->vector->height * module > area.height())
            module = area.height() / sym.s->vector->height;
    }
    const zint_vector *v = sym.s->vector;
    // The bars' extent in symbol units, used to place the EAN margin marks.
    double barsLeft = 1e9, barsRight = -1e9, barsBottom = 0;
    for (const zint_vector_rect *rc = v->rectangles; rc; rc = rc->next) {
        if (rc->colour > 0 && rc->colour != 7)   // only the dark modules
            continue;
        shape->bars.emplace_back(x0 + rc->x * module, y0 + rc->y * module, rc->width * module, rc->height * module);
        barsLeft = std::min<double>(barsLeft, rc->x);
        barsRight = std::max<double>(barsRight, rc->x + rc->width);
        barsBottom = std::max<double>(barsBottom, rc->y + rc->height);
    }
    // baseline falls back to the bars' bottom and ends as the y of the last text zint produced.
    double baseline = barsBottom, textSize = 0;
    for (const zint_vector_string *st = v->strings; st; st = st->next) {
        BarcodeText t;
        t.anchor = QPointF(x0 + st->x * module, y0 + st->y * module);
        // The character height is 0.8 of zint's font size, scaled to area units.
        t.size = st->fsize * module * 0.8;
        t.align = st->halign;
        t.text = QString::fromUtf8(reinterpret_cast<const char *>(st->text), st->length);
        baseline = st->y;
        textSize = t.size;
        shape->texts.push_back(t);
    }
    // light margin indicators of EAN-13 (">") and EAN-8 ("<", ">")
    if (text && e.printGuards() && p.symbology == BARCODE_EANX && !shape->texts.empty()) {
        // The digit count of zint's human-readable text tells 8 from 13 digits; other lengths get
        // no marks.
        const int digits = int(QString::fromUtf8(reinterpret_cast<const char *>(sym.s->text)).size());
        if (digits == 8 || digits == 13) {
            // "<" goes one module left of the leftmost bar, right-aligned (align 2), and only for
            // 8 digits; ">" goes one module right of the rightmost bar, left-aligned.
            if (digits == 8)
                shape->texts.push_back({QPointF(x0 + (barsLeft - 1) * module, y0 + baseline * module), textSize, 2,
                                        QStringLiteral("<")});
            shape->texts.push_back({QPointF(x0 + (barsRight + 1) * module, y0 + baseline * module), textSize, 1,
                                    QStringLiteral(">")});
        }
    }
    shape->colour = e.penColour;
    // brushStyle 1 leaves the background unpainted.
    shape->fill = e.brushStyle != 1;
    shape->background = e.brushColour;
    shape->encoded = p.data;
    out.shape = std::move(shape);
    return out;
}

void drawBarcode(QPainter &p, const QRectF &box, const BarcodeShape &s, double fontScale)
{
    // The painter is restored at the end, so the transform and render hints set here do not leak
    // to the caller.
    p.save();
    // The background fills the unturned box before the transform is applied.
    if (s.fill)
        p.fillRect(box, toQColor(s.background));
    p.setTransform(s.toBox(box), true);
    // Bars are filled without antialiasing so that module edges stay sharp; the text is drawn with
    // it.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = toQColor(s.colour);
    for (const QRectF &r : s.bars)
        p.fillRect(r, ink);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(ink);
    for (const BarcodeText &t : s.texts) {
        QFont f(QStringLiteral("Arial"));
        f.setStyleHint(QFont::SansSerif);
        // the character height in points, for the device as report texts are
        f.setPointSizeF(std::max(0.5, t.size * 72.0 / 100.0 * fontScale));
        p.setFont(f);
        // The width is measured on the target device, so that alignment 0 (centre) and 2 (right)
        // shift the start by the real text width.
        const double w = QFontMetricsF(f, p.device()).horizontalAdvance(t.text);
        double x = t.anchor.x();
        if (t.align == 0)
            x -= w / 2;
        else if (t.align == 2)
            x -= w;
        p.drawText(QPointF(x, t.anchor.y()), t.text);
    }
    p.restore();
}

QImage barcodeImage(const BarcodeShape &s, const QSizeF &box, double dpi)
{
    // Hundredths of an inch times dpi / 100 give pixels, at least 1: a 200 x 100 box at 300 dpi is
    // 600 x 300.
    const QSize size(std::max(1, int(box.width() * dpi / 100 + 0.5)), std::max(1, int(box.height() * dpi / 100 + 0.5)));
    QImage img(size, QImage::Format_RGB32);
    // The resolution is stored in the image in dots per metre; 300 dpi gives 11811.
    const int dpm = int(dpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    // The scaling lets drawBarcode work in hundredths of an inch; the font scale passed with it
    // offsets the image's logical dpi, so the text follows the same units.
    p.scale(dpi / 100, dpi / 100);
    drawBarcode(p, QRectF(QPointF(0, 0), box), s, 100.0 / std::max(1, img.logicalDpiY()));
    p.end();
    return img;
}

} // namespace tz::rep
