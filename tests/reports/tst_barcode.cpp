// Barcode elements: every type drawn and read back by an independent decoder
// (zbarimg) where one is installed, contents a type must refuse, Czech text in
// QR codes, the exports, and the installed label sheet.
#include "barcodetestutil.h"
#include "exporter.h"
#include "pagerenderer.h"
#include "reportcli.h"
#include "reporttestutil.h"

#include <QRegularExpression>

using namespace tz::rep;
using namespace tzt;

namespace {

// A small paper: 420 x 220, margins 10, one body section over the records.
const QString kPage = QStringLiteral("I,2,0,420,220,10,10,10,10,1,0");

// A barcode element line of the body: its content is the field KOD.
QString barcodeLine(int type, int flags, int angle = 0, int barWidth = 8, int left = 10, int top = 10, int width = 380,
                    int height = 180)
{
    // The eight placeholders fill, in order, the box's left, top, width and height, then the bar
    // width code, the type, the flags and the angle. The content expression is always "#KOD", so
    // every code draws the one field of the data source.
    return QStringLiteral("T,12,0,%1,%2,%3,%4,,%5,0,%6,%7,16777215,0,\"#KOD\",0,%8,0,\"\",0,\"\"")
        .arg(left).arg(top).arg(width).arg(height).arg(barWidth).arg(type).arg(flags).arg(angle);
}

// One report built around a single record whose KOD field holds the content under test. The
// constructor loads the page, the section record and the given element lines, but compose() must
// still run before barcode() has anything to find.
struct OneCode {
    // A single column named KOD, matching the "#KOD" content written by barcodeLine.
    MemoryDataSource src{{{QStringLiteral("KOD")}}};
    TSestavaD rep;
    explicit OneCode(const QString &content, const QStringList &lines)
    {
        // Exactly one row, so the body prints once and page 0 holds at most one drawn code per
        // barcode line.
        src.addRow({content});
        rep.dataSource = &src;
        // Fields are collected from the data source before the lines are loaded, so the "#KOD"
        // reference can be matched against them.
        rep.collectFields();
        QStringList all{kPage, QStringLiteral("I,3,2,1,200,0")};
        all << lines;
        loadLines(rep, all);
    }
    // Scans page 0 only and returns the first element of barcode kind. It returns nullptr when the
    // content was refused or empty and nothing was drawn.
    const OutputElement *barcode() const
    {
        for (const OutputElement &o : rep.pages.pages.at(0).elements)
            if (o.el().kind == ekBarcode)
                return &o;
        return nullptr;
    }
};

// An empty path from findExecutable means zbarimg is not on the search path; read-back checks then
// skip instead of failing.
bool haveDecoder()
{
    return !zbarimgPath().isEmpty();
}

// Types zbarimg reads.
bool decodable(int type)
{
    // Types 1, 2, 10, 11 and Data Matrix are still drawn and checked to stay inside their box, but
    // they are never handed to zbarimg.
    return !(type == 1 || type == 2 || type == 10 || type == 11 || type == kBarcodeDataMatrix);
}

// Share of dark pixels inside a rectangle of the picture.
double darkShare(const QImage &img, const QRect &r)
{
    // A pixel counts as dark when its grey level is under 128. QRect's right() and bottom() are
    // inclusive, so a 3 x 3 rectangle counts 9 pixels. An empty rectangle gives 0 instead of
    // dividing by zero.
    int dark = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all)
            if (qGray(img.pixel(x, y)) < 128)
                ++dark;
    return all ? double(dark) / all : 0;
}

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private slots:
    // Loading a definition can replace the process-wide page set-up, so each test starts from the
    // reset one and not from what the previous test left.
    void init() { resetProcessPageSetup(); }

    // Every type of the definitions, drawn through composition and the page
    // renderer, read back as the text it must hold.
    void everyTypeReadsBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("flags");   // 16 check digit, 32 printed text, 64 "<" ">"
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("expected");   // what a reader returns
        QTest::newRow("2/5 interleaved") << 0 << "12345678" << 32 << 0 << "12345678";
        // Flags 48 are 16 + 32, a check digit plus printed text. For 1234567 the digits from the
        // right weigh 3, 1, 3, …, giving 21+6+15+4+9+2+3 = 60, so the check digit 0 is appended.
        QTest::newRow("2/5 interleaved, check digit") << 0 << "1234567" << 48 << 0 << "12345670";
        QTest::newRow("2/5 industrial") << 1 << "123456" << 32 << 0 << "";
        QTest::newRow("2/5 matrix") << 2 << "123456" << 32 << 0 << "";
        QTest::newRow("Code 39") << 3 << "TAVO-123" << 32 << 0 << "TAVO-123";
        // The Code 39 check character is the sum of the character values modulo 43. T 29, A 10, V
        // 31, O 24, "-" 36 and 1+2+3 make 136, and 136 mod 43 = 7.
        QTest::newRow("Code 39, check digit") << 3 << "TAVO-123" << 16 << 0 << "TAVO-1237";
        // Lower-case letters are written in the full ASCII form as "+" followed by a capital.
        // zbarimg returns that form unconverted, hence "T+A+V+O 1".
        QTest::newRow("Code 39 Full") << 4 << "Tavo 1" << 32 << 0 << "T+A+V+O 1";
        QTest::newRow("Code 128A") << 5 << "TAVO-123" << 32 << 0 << "TAVO-123";
        QTest::newRow("Code 128B") << 6 << "Tavo zz 12" << 32 << 0 << "Tavo zz 12";
        QTest::newRow("Code 128C") << 7 << "12345678" << 32 << 0 << "12345678";
        QTest::newRow("Code 93") << 8 << "TAVO-123" << 32 << 0 << "TAVO-123";
        QTest::newRow("Code 93 Full") << 9 << "Tavo zz" << 32 << 0 << "Tavo zz";
        QTest::newRow("MSI") << 10 << "123456" << 48 << 0 << "";
        QTest::newRow("PostNet") << 11 << "12345" << 0 << 0 << "";
        QTest::newRow("Codebar with start and stop") << 12 << "A123456B" << 32 << 0 << "A123456B";
        // A content without start and stop characters gets "A" added at both ends, and the reader
        // returns them.
        QTest::newRow("Codebar without") << 12 << "40156" << 32 << 0 << "A40156A";
        // Flags 96 are 32 + 64, text plus the "<" ">" marks. The EAN 8 check for 9638507 weighs
        // 3,1,3,… from the left: 27+6+9+8+15+0+21 = 86, so the check digit is 4.
        QTest::newRow("EAN 8") << 13 << "9638507" << 96 << 0 << "96385074";
        // Twelve digits get a check digit. The digits 5,9,0,1,2,3,4,1,2,3,4,5 weighed 1,3,1,3,…
        // sum to 83, so 7 brings the total to 90.
        QTest::newRow("EAN 13") << 14 << "590123412345" << 96 << 0 << "5901234123457";
        // Thirteen digits whose last one is already the right check digit are drawn as given, with
        // no second check digit added.
        QTest::newRow("EAN 13 with its check digit") << 14 << "5901234123457" << 32 << 0 << "5901234123457";
        QTest::newRow("EAN 13 turned by 90") << 14 << "590123412345" << 32 << 90 << "5901234123457";
        // The UPC-A check for 03600029145 weighs the odd positions by 3, giving 58, so 2 is
        // appended.
        QTest::newRow("UPC-A") << 15 << "03600029145" << 32 << 0 << "036000291452";
        // 123456 ends in 6, so it expands to number system 0, maker 12345 and item 00006. The
        // check digit 5 then completes 012345000065.
        QTest::newRow("UPC-E0") << 16 << "123456" << 32 << 0 << "012345000065";   // read as its UPC-A
        QTest::newRow("UPC-E1") << 17 << "123456" << 32 << 0 << "";   // zbar reads number system 0 only
        QTest::newRow("UPC Supp2") << 18 << "12" << 32 << 0 << "12";
        QTest::newRow("UPC Supp5") << 19 << "12345" << 32 << 0 << "12345";
        // Type 20 chooses by the length of the content: seven digits draw EAN 8, twelve draw EAN
        // 13.
        QTest::newRow("EAN 8/13 short") << 20 << "9638507" << 32 << 0 << "96385074";
        QTest::newRow("EAN 8/13 long") << 20 << "590123412345" << 32 << 180 << "5901234123457";
        QTest::newRow("QR Code") << int(kBarcodeQr) << "VP-0815 | Jeřáby Brno" << 0 << 0 << "VP-0815 | Jeřáby Brno";
        QTest::newRow("QR Code turned by 270") << int(kBarcodeQr) << "ZZ-17" << 0 << 270 << "ZZ-17";
        QTest::newRow("Data Matrix") << int(kBarcodeDataMatrix) << "VP-0815" << 0 << 0 << "";
        // A type number that no row defines falls back to EAN 13 when drawn.
        QTest::newRow("unknown type draws EAN 13") << 40 << "590123412345" << 32 << 0 << "5901234123457";
    }

    void everyTypeReadsBack()
    {
        QFETCH(int, type);
        QFETCH(QString, content);
        QFETCH(int, flags);
        QFETCH(int, angle);
        QFETCH(QString, expected);
        // The element uses barcodeLine's defaults: bar width code 8 and a 380 x 180 box at 10, 10.
        OneCode c(content, {barcodeLine(type, flags, angle)});
        QCOMPARE(c.rep.compose(), seOK);
        // Any message means the content was refused, so a drawn row must leave the list empty; the
        // joined list is shown on failure.
        QVERIFY2(c.rep.pages.messages.isEmpty(), qPrintable(c.rep.pages.messages.join(u'\n')));
        const OutputElement *o = c.barcode();
        // The element and its barcode data must both exist, with at least one bar rectangle,
        // before the picture is examined.
        QVERIFY(o && o->barcode);
        QVERIFY(!o->barcode->bars.empty());
        // Page 0 is rendered at 300 dots per inch, which is three pixels per report unit of 1/100
        // inch.
        const QImage page = renderPageImage(c.rep.pages, 0, 300);
        // the symbol stays inside its box: nothing dark outside it
        const QRect box(int((o->box.left() + 10) * 3), int((o->box.top() + 10) * 3), o->box.width() * 3, o->box.height() * 3);
        // At least 0.2 % of the box must be dark, so a missing or blank symbol fails.
        QVERIFY(darkShare(page, box) > 0.002);
        QImage outside = page.copy();
        // Whitening the box on a copy leaves only ink drawn outside it, and there must be none.
        QPainter(&outside).fillRect(box, Qt::white);
        QCOMPARE(darkShare(outside, outside.rect()), 0.0);
        // Types zbarimg cannot read, and rows whose expected text is empty, stop after the in-box
        // check.
        if (!decodable(type) || expected.isEmpty())
            return;
        if (!haveDecoder())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes are not read back");
        // The list must hold exactly one entry: the symbol's text, with no second symbol found
        // anywhere on the page.
        QCOMPARE(decodeBarcodes(page), QStringList{expected});
    }

    // A content the type cannot hold draws nothing and is named in the run's
    // messages; the other elements of the page still print.
    void refusedContents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("flags");
        QTest::newRow("letters in EAN 13") << 14 << "59012341234A" << 0;
        QTest::newRow("EAN 13 too short") << 14 << "12345" << 0;
        // The check digit of 590123412345 is 7, so a final 8 is refused rather than corrected.
        QTest::newRow("EAN 13 wrong check digit") << 14 << "5901234123458" << 0;
        QTest::newRow("EAN 8 too long") << 13 << "123456789" << 0;
        // Type 20 chooses EAN 8 or EAN 13 by length, and ten digits match neither.
        QTest::newRow("EAN 8/13 of ten digits") << 20 << "1234567890" << 0;
        QTest::newRow("UPC-A letters") << 15 << "0360002914X" << 0;
        QTest::newRow("UPC-E0 of system 1") << 16 << "1123456" << 0;
        QTest::newRow("UPC Supp5 of four") << 19 << "1234" << 0;
        // Interleaved 2/5 draws digits in pairs. Five digits are odd, and in the next row six
        // digits plus a check digit make seven.
        QTest::newRow("2/5 interleaved odd") << 0 << "12345" << 0;
        QTest::newRow("2/5 interleaved even with check digit") << 0 << "123456" << 16;
        QTest::newRow("2/5 industrial letters") << 1 << "12A4" << 0;
        QTest::newRow("Code 39 lower case") << 3 << "tavo" << 0;
        QTest::newRow("Code 39 Full Czech") << 4 << "Řetěz" << 0;
        QTest::newRow("Code 128A lower case") << 5 << "abc" << 0;
        QTest::newRow("Code 128B Czech") << 6 << "žluť" << 0;
        // Code 128C encodes pairs of digits, so three digits are refused.
        QTest::newRow("Code 128C odd") << 7 << "123" << 0;
        QTest::newRow("Code 93 lower case") << 8 << "abc" << 0;
        QTest::newRow("MSI letters") << 10 << "12A" << 0;
        QTest::newRow("PostNet of four") << 11 << "1234" << 0;
        QTest::newRow("Codebar start without stop") << 12 << "A1234" << 0;
        QTest::newRow("Codebar letters") << 12 << "12X4" << 0;
        // 3000 copies of "Ž" take 6000 bytes in UTF-8, more than a QR symbol can hold.
        QTest::newRow("QR too long") << int(kBarcodeQr) << QString(3000, QChar(u'Ž')) << 0;
        QTest::newRow("Data Matrix too long") << int(kBarcodeDataMatrix) << QString(2000, QChar(u'ř')) << 0;
    }

    void refusedContents()
    {
        QFETCH(int, type);
        QFETCH(QString, content);
        QFETCH(int, flags);
        // A text element "Popis" is placed below the code to show that the rest of the page still
        // prints when the code is refused.
        OneCode c(content, {barcodeLine(type, flags), text("T", 1, "0", 10, 190, 200, 10, "Popis")});
        // A refused content is not a failure of the run, so compose still returns seOK.
        QCOMPARE(c.rep.compose(), seOK);
        QVERIFY(!c.barcode());
        QCOMPARE(texts(c.rep.pages, 0), QStringList{QStringLiteral("Popis")});
        // There is exactly one message per refused element. It must name the type as
        // barcodeTypeNameOf gives it, the body section ("Tělo sestavy") and page 1 ("straně 1").
        QCOMPARE(c.rep.pages.messages.size(), 1);
        const QString m = c.rep.pages.messages[0];
        QVERIFY2(m.contains(barcodeTypeNameOf(type)) && m.contains(QStringLiteral("Tělo sestavy"))
                     && m.contains(QStringLiteral("straně 1")),
                 qPrintable(m));
    }

    // A run that left a code out says so once, as a warning, and still
    // writes its pages.
    void runTellsWhatWasLeftOut()
    {
        // Two records with the same content, which EAN 13 cannot hold, so the element is refused
        // twice in one run.
        MemoryDataSource src{{{QStringLiteral("KOD")}}};
        src.addRow({QStringLiteral("R-001")});
        src.addRow({QStringLiteral("R-001")});
        TSestava rep;
        rep.IsStored = true;
        rep.Predloha = {kPage, QStringLiteral("I,3,2,1,100,0"), barcodeLine(14, 32, 0, 8, 10, 10, 300, 80)};
        rep.dataSource = &src;
        // The recorder must exist before exportTo runs; its list is read afterwards.
        MessageRecorder rec;
        QTemporaryDir dir;
        QCOMPARE(rep.exportTo(QStringLiteral("svg"), dir.filePath(QStringLiteral("kod.svg"))), seOK);
        // Two refusals give a single entry: the warning is told once per run, not once per record.
        QCOMPARE(int(rec.messages.size()), 1);
        QCOMPARE(rec.messages[0].kind, MessageKind::Warning);
        // The warning quotes the content, names EAN 13 and mentions digits ("číslice").
        QVERIFY2(rec.messages[0].text.contains(QStringLiteral("\"R-001\"")) && rec.messages[0].text.contains(QStringLiteral("EAN 13"))
                     && rec.messages[0].text.contains(QStringLiteral("číslice")),
                 qPrintable(rec.messages[0].text));
        // The SVG exporter adds the page number to the file name, so kod.svg is written as
        // kod1.svg even though the code was left out.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("kod1.svg"))));
    }

    // A content expression that fails is told, not drawn as an empty code.
    void failingContentExpression()
    {
        // The replace turns the content into "#KOD + (", an unfinished expression, and keeps every
        // other field of the line unchanged.
        OneCode c(QStringLiteral("R-001"), {barcodeLine(kBarcodeQr, 0).replace(QStringLiteral("\"#KOD\""), QStringLiteral("\"#KOD + (\""))});
        QCOMPARE(c.rep.compose(), seOK);
        // A failed expression draws no code at all, rather than an empty one.
        QVERIFY(!c.barcode());
        QCOMPARE(c.rep.pages.messages.size(), 1);
        // The single message quotes the expression text, so the faulty element can be found.
        QVERIFY2(c.rep.pages.messages[0].contains(QStringLiteral("#KOD + (")), qPrintable(c.rep.pages.messages[0]));
    }

    // An empty content (an item without an evidence number) draws nothing and
    // is no fault.
    void emptyContentIsQuiet()
    {
        // An empty KOD feeds both a QR code and an EAN 13 below it. Neither is drawn and neither
        // adds a message, unlike a refused non-empty content.
        OneCode c(QString(), {barcodeLine(kBarcodeQr, 0), barcodeLine(14, 32, 0, 8, 10, 100, 300, 80)});
        QCOMPARE(c.rep.compose(), seOK);
        QVERIFY(!c.barcode());
        QVERIFY(c.rep.pages.messages.isEmpty());
    }

    // Czech letters survive a QR code: the text is encoded as UTF-8.
    void czechTextInQr_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("company") << QStringLiteral("ŘZ-0042 | Žďárské strojírny, a.s.");
        QTest::newRow("every háček and čárka") << QStringLiteral("áčďéěíňóřšťúůýž ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
        QTest::newRow("plain") << QStringLiteral("VP 12/2024");
    }

    void czechTextInQr()
    {
        QFETCH(QString, content);
        // The whole string, blanks, "|" and háčky included, must come back unchanged.
        // decodeBarcodes reads zbarimg's output as UTF-8, so this checks the bytes end to end.
        OneCode c(content, {barcodeLine(kBarcodeQr, 0)});
        QCOMPARE(c.rep.compose(), seOK);
        // The code must be drawn even when no decoder is present.
        QVERIFY(c.barcode());
        if (!haveDecoder())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes are not read back");
        QCOMPARE(decodeBarcodes(renderPageImage(c.rep.pages, 0, 300)), QStringList{content});
    }

    // The bar width code sets the narrowest bar (1/600 inch a unit); a box too
    // narrow for it narrows the symbol instead of cutting it off.
    void barWidthAndNarrowBox()
    {
        // For a drawn code, the lambda returns the distance from the leftmost bar edge to the
        // rightmost one and the narrowest bar width, both in report units. It needs a non-null
        // element.
        auto extent = [](const OutputElement *o) {
            double l = 1e9, r = -1e9, narrow = 1e9;
            for (const QRectF &b : o->barcode->bars) {
                l = std::min(l, b.left());
                r = std::max(r, b.right());
                narrow = std::min(narrow, b.width());
            }
            return std::pair{r - l, narrow};
        };
        // Bar width code 12 with flags 0 (no text, no check digit added), in the default box 380
        // units wide.
        OneCode wide(QStringLiteral("590123412345"), {barcodeLine(14, 0, 0, 12)});
        QCOMPARE(wide.rep.compose(), seOK);
        const auto [w12, n12] = extent(wide.barcode());
        // 12/600 inch equals 2.0 units, which confirms that a report unit is 1/100 inch.
        QCOMPARE(n12, 2.0);              // 12/600 inch
        QCOMPARE(w12, 95 * 2.0);         // 95 modules from guard to guard
        // A box 100 units wide cannot hold the 190 units above. The symbol is narrowed rather than
        // cut, so both its span and its narrowest bar shrink.
        OneCode narrow(QStringLiteral("590123412345"), {barcodeLine(14, 0, 0, 12, 10, 10, 100, 100)});
        QCOMPARE(narrow.rep.compose(), seOK);
        const auto [wn, nn] = extent(narrow.barcode());
        QVERIFY(wn < 100 && nn < 1.0);
        // the code outside the format's range counts as 8
        OneCode odd(QStringLiteral("590123412345"), {barcodeLine(14, 0, 0, 40)});
        QCOMPARE(odd.rep.compose(), seOK);
        // Code 40 falls back to 8, so the narrowest bar is 8/600 inch, that is 8/6 units.
        QCOMPARE(extent(odd.barcode()).second, 8 / 6.0);
    }

    // The types beyond the format's 21 are written and read back by number
    // and named; an unknown number is shown as EAN 13.
    void typeNames()
    {
        TSestavaTyp rep;
        // A QR code, a Data Matrix and the unknown type 77 are loaded into the body section.
        loadLines(rep, {kPage, QStringLiteral("I,3,2,1,200,0"), barcodeLine(kBarcodeQr, 0), barcodeLine(kBarcodeDataMatrix, 0),
                        barcodeLine(77, 0)});
        const auto &els = rep.def.sections[skBody].elements;
        QCOMPARE(els[0].barcodeTypeName(), QStringLiteral("QR Code"));
        QCOMPARE(els[1].barcodeTypeName(), QStringLiteral("Data Matrix"));
        // Type 77 is named EAN 13, the same fallback that drawing uses.
        QCOMPARE(els[2].barcodeTypeName(), QStringLiteral("EAN 13"));
        TSestavaTyp back;
        loadLines(back, writeDefinition(rep));
        // Writing and reading back gives equal elements. The stored numbers, 77 included, are kept
        // and not replaced by the fallback.
        QCOMPARE(back.def.sections[skBody].elements, els);
    }

    // The definition checker names every barcode's type and content.
    void checkerNamesTheTypes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kody.pts"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The lines are encoded as definition file bytes and written to a temporary .pts file,
        // which the "check" command then reads.
        f.write(encodeDefinition({kPage, QStringLiteral("I,3,2,1,200,0"), barcodeLine(kBarcodeQr, 0),
                                  barcodeLine(kBarcodeDataMatrix, 0), barcodeLine(7, 0), barcodeLine(99, 0)}));
        f.close();
        QString o, e;
        QTextStream out(&o), err(&e);
        // Exit code 0 means the definition passes the check.
        QCOMPARE(runCli({QStringLiteral("check"), path}, out, err), 0);
        out.flush();
        // The checker prints one line per element, numbered from 1. Type 7 is named Code 128C, and
        // the unknown 99 is named EAN 13.
        for (const char *line : {"prvek 1: čárový kód QR Code, obsah #KOD", "prvek 2: čárový kód Data Matrix, obsah #KOD",
                                 "prvek 3: čárový kód Code 128C, obsah #KOD", "prvek 4: čárový kód EAN 13, obsah #KOD"})
            QVERIFY2(o.contains(QString::fromUtf8(line)), qPrintable(o));
    }

    // PDF (drawn by the renderer), SVG (vector shapes), HTML and RTF
    // (pictures) all carry a code that reads back.
    void exportsCarryTheCode()
    {
        const QString content = QStringLiteral("ZZ-0007 | Čistírna Hulín");
        OneCode c(content, {barcodeLine(kBarcodeQr, 0)});
        QCOMPARE(c.rep.compose(), seOK);
        QTemporaryDir dir;
        // Each exporter writes into the same folder; a failed write gives its reason in err.
        for (const char *f : {"pdf", "svg", "html", "rtf"}) {
            QString err;
            QVERIFY2(createExporter(QString::fromLatin1(f))->write(c.rep.pages, dir.filePath(QStringLiteral("kod.%1").arg(f)), {}, &err),
                     qPrintable(err));
        }
        // SVG: filled module paths, no placeholder text
        QFile svgFile(dir.filePath(QStringLiteral("kod1.svg")));
        // The SVG exporter adds the page number to the name, so the first page is kod1.svg.
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(svgFile.readAll());
        QVERIFY(svg.contains(QStringLiteral("<path d=\"M")));
        QVERIFY(!svg.contains(content));
        // RTF: the code as a PNG picture
        QFile rtfFile(dir.filePath(QStringLiteral("kod.rtf")));
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        const QByteArray rtf = rtfFile.readAll();
        // "\pngblip" marks the PNG data of an RTF picture. Its hex text starts after the next
        // blank and runs up to the closing brace.
        const int at = rtf.indexOf("\\pngblip");
        QVERIFY(at > 0);
        const int hexStart = rtf.indexOf(' ', at) + 1;
        // fromHex turns the hex digits back into PNG bytes; a null image means they do not form a
        // picture.
        const QImage rtfPicture = QImage::fromData(QByteArray::fromHex(rtf.mid(hexStart, rtf.indexOf('}', hexStart) - hexStart)));
        QVERIFY(!rtfPicture.isNull());
        // HTML: a picture beside the page
        const QStringList bmps = QDir(dir.path()).entryList({QStringLiteral("*.bmp")});
        QCOMPARE(bmps.size(), 1);
        const QImage htmlPicture(dir.filePath(bmps[0]));
        QVERIFY(!htmlPicture.isNull());
        if (!haveDecoder())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes are not read back");
        // Each picture must decode on its own to the content, Czech letters included.
        QCOMPARE(decodeBarcodes(rtfPicture), QStringList{content});
        QCOMPARE(decodeBarcodes(htmlPicture), QStringList{content});
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed: the PDF is not read back");
        QProcess p;
        // pdftoppm renders each PDF page at 300 dpi to PNG files named with the "pdf" prefix. A
        // one-page report gives exactly one such file.
        p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), dir.filePath(QStringLiteral("kod.pdf")),
                           dir.filePath(QStringLiteral("pdf"))});
        QVERIFY(p.waitForFinished(60000));
        const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("pdf*.png")});
        QCOMPARE(pngs.size(), 1);
        QCOMPARE(decodeBarcodes(QImage(dir.filePath(pngs[0]))), QStringList{content});
    }

    // The installed label sheet: several labels to an A4 sheet, each with
    // its QR code of the evidence number and the company.
    void labelSheet()
    {
        using C = MemoryDataSource::Column;
        // Five columns with the names the installed label definition refers to; the loop below
        // fills them.
        MemoryDataSource src({C{QStringLiteral("EVID_C")}, C{QStringLiteral("DRUH")}, C{QStringLiteral("NOSNOST")},
                              C{QStringLiteral("PRISTI")}, C{QStringLiteral("FIRMA")}});
        QStringList expected;
        // 25 items with evidence numbers VŘ-001/2024 to VŘ-025/2024, padded to three digits (i = 7
        // gives "VŘ-007/2024"). Odd i take one firm and even i the other.
        for (int i = 1; i <= 25; ++i) {
            const QString evid = QStringLiteral("VŘ-%1/2024").arg(i, 3, 10, QChar(u'0'));
            const QString firm = i % 2 ? QStringLiteral("Ocelárna Třinec, a.s.") : QStringLiteral("Jeřáby Žďár s.r.o.");
            // Each QR code must hold the evidence number and the firm joined by " | ".
            const QString code = evid + QStringLiteral(" | ") + firm;
            src.addRow({evid, i % 3 ? QStringLiteral("vázací řetěz") : QStringLiteral("mostový jeřáb"),
                        QStringLiteral("%1 kg").arg(1000 * i), QStringLiteral("%1.3.2026").arg(i), firm});
            expected << code;
        }
        TSestavaD rep;
        rep.dataSource = &src;
        rep.collectFields();
        // resolveFields matches the field names in the definition against the ones collected just
        // above.
        QVERIFY(loadDefinitionFile(rep, QStringLiteral(TZ_INSTALLED_REPORTS "/stitky.pts"), {.resolveFields = true}).ok());
        QCOMPARE(rep.compose(), seOK);
        QVERIFY2(rep.pages.messages.isEmpty(), qPrintable(rep.pages.messages.join(u'\n')));
        // The number of sheets depends on how many labels the definition puts on a page, so only
        // at least one is required.
        QVERIFY(rep.pages.pageCount() >= 1);
        // every label shows its evidence number
        QStringList shown;
        // The texts of all pages are pooled, since any label may land on any sheet.
        for (int p = 0; p < rep.pages.pageCount(); ++p)
            shown << texts(rep.pages, p);
        for (int i = 1; i <= 25; ++i)
            QVERIFY(shown.contains(QStringLiteral("VŘ-%1/2024").arg(i, 3, 10, QChar(u'0'))));
        // When the environment variable names a folder, page 0 is saved there as a picture at 110
        // dpi; otherwise nothing is written.
        const QString shots = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(renderPageImage(rep.pages, 0, 110).save(shots + QStringLiteral("/item-labels.png")));
        if (!haveDecoder())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes are not read back");
        QStringList decoded;
        for (int p = 0; p < rep.pages.pageCount(); ++p)
            decoded << decodeBarcodes(renderPageImage(rep.pages, p, 300));
        // Sorting both lists makes the comparison ignore page order and position. It still
        // requires each of the 25 codes to be read exactly once.
        decoded.sort();
        expected.sort();
        QCOMPARE(decoded, expected);
    }
};

// QTEST_MAIN creates an application object before running the slots.
QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
