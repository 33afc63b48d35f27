// RTF memo text: the reader on its own, and memo fields composed into pages
// and written by the exporters (text, HTML, SVG, RTF).
#include "codepage.h"
#include "exporter.h"
#include "pagerenderer.h"
#include "reporttestutil.h"
#include "rtftext.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace tz::rep;
using namespace tzt;

namespace {

// Base format handed to readRtf in the reader tests: Arial at 10 points, no style bits and colour
// 0, so any span that differs from it was set by the document.
const TextFormat kBase{QStringLiteral("Arial"), 10, 0, 0};

// The spans of a formatted text whose format has all the given style bits.
QString styled(const FormattedText &t, int bits)
{
    // Joins, in span order, the text of every span whose style has all of the given bits set. With
    // the formatting test's document, bits 3 keeps only "c", the one span that is both bold and
    // italic. Bits 0 would keep every span.
    QString s;
    for (const TextSpan &sp : t.spans)
        if ((sp.format.fontStyle & bits) == bits)
            s += sp.text;
    return s;
}

// A report with one memo field in a body of 300, the field 600 x 250.
struct MemoReport {
    // A single memo column named POZN. The constructor adds exactly one row to it, so the report
    // prints one memo.
    MemoryDataSource src{{{QStringLiteral("POZN"), SourceFieldType::Memo}}};
    TSestavaD rep;
    // The layout argument goes through unchanged as the last argument of text(). The other tests
    // build their memos with the default value.
    explicit MemoReport(const QString &memo, int layout = 16)
    {
        // The source gets its row and is attached to the report before the fields are collected
        // and the element lines are loaded.
        src.addRow({memo});
        rep.dataSource = &src;
        rep.collectFields();
        loadLines(rep, {QStringLiteral("I,2,0,826,1169,50,50,70,70,1,0"), QStringLiteral("I,3,2,1,300,0"),
                        text("T", 2, "POZN", 0, 0, 600, 250, {}, layout)});
    }
    const OutputElement &memo() const
    {
        // Takes the first text element on the first page, so it is called only after compose() has
        // filled the pages. qFatal ends the test run when no text element exists, so the function
        // never falls off its end.
        for (const OutputElement &o : rep.pages.pages.at(0).elements)
            if (o.isText())
                return o;
        qFatal("no memo element");
    }
};

QByteArray readAll(const QString &path)
{
    // An unreadable or missing file gives an empty array. A failed export then shows up as failing
    // content checks rather than as an error here.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of an HTML page: tags left out, the entities read back.
QString htmlText(const QString &html)
{
    QString t = html;
    // Tags are stripped before the entities are read back. Otherwise a decoded "&lt;b&gt;" in the
    // text would be taken for a tag and lost.
    t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // "&amp;" is replaced last, so an escaped entity stays escaped once. For example, "&amp;lt;"
    // passes the "&lt;" step untouched and only then becomes "&lt;", not "<".
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

} // namespace

class TestRtfMemo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before every test function, so each test starts from a freshly reset page
    // setup.
    void init() { resetProcessPageSetup(); }

    void recognisesDocuments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("document") << QStringLiteral("{\\rtf1\\ansi x}") << true;
        // Leading CR, LF and spaces are allowed before the opening "{\rtf". A brace followed by
        // plain text or by another control word is not treated as a document.
        QTest::newRow("after blanks") << QStringLiteral("\r\n  {\\rtf1 x}") << true;
        QTest::newRow("plain") << QStringLiteral("Lano 2 m") << false;
        QTest::newRow("braces") << QStringLiteral("{poznámka}") << false;
        QTest::newRow("other group") << QStringLiteral("{\\pict x}") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void recognisesDocuments()
    {
        QFETCH(QString, text);
        QFETCH(bool, rtf);
        QCOMPARE(isRtfText(text), rtf);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("plain");
        QTest::newRow("double quotes") << QStringLiteral("{\\rtf1\\ansi \\ldblquote Ahoj\\rdblquote  sv\\'ect}")
                                       << QStringLiteral("„Ahoj“ svět");
        QTest::newRow("single quotes") << QStringLiteral("{\\rtf1 \\lquote x\\rquote}") << QStringLiteral("‚x‘");
        QTest::newRow("dashes and bullet") << QStringLiteral("{\\rtf1 \\bullet  a\\emdash b\\endash c}")
                                           << QStringLiteral("• a—b–c");
        QTest::newRow("windows-1250 escapes")
            << QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\\f0 \\'e8\\'ed\\'f8 "
                              "\\'8a\\'9e\\'d9}")
            << QStringLiteral("číř ŠžŮ");
        QTest::newRow("windows-1252 font") << QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 "
                                                             "\\'e8\\'93}")
                                           << QStringLiteral("è“");
        QTest::newRow("unicode with fallback")
            << QStringLiteral("{\\rtf1 P\\u345?\\u237?li\\u353? \\u382?lu\\u357?ou\\u269?k\\u253?}") << QStringLiteral("Příliš žluťoučký");
        QTest::newRow("unicode hex fallback") << QStringLiteral("{\\rtf1 \\u269\\'e8a}") << QStringLiteral("ča");
        QTest::newRow("no fallback") << QStringLiteral("{\\rtf1\\uc0 \\u268 ap}") << QStringLiteral("Čap");
        QTest::newRow("two fallback characters") << QStringLiteral("{\\rtf1\\uc2 \\u8222 ,,x}") << QStringLiteral("„x");
        QTest::newRow("negative unicode") << QStringLiteral("{\\rtf1 \\u-3913?}") << QString(QChar(char16_t(0xF0B7)));
        QTest::newRow("paragraphs and breaks")
            << QStringLiteral("{\\rtf1 prvn\\'ed\\par druh\\'fd\\line t\\'f8et\\'ed\\tab x\\par\r\n}")
            << QStringLiteral("první\ndruhý\ntřetí\tx");
        // Two \par give "a\n\n". Only the final paragraph mark is dropped, so one newline remains.
        QTest::newRow("only the last paragraph mark dropped") << QStringLiteral("{\\rtf1 a\\par\\par}") << QStringLiteral("a\n");
        QTest::newRow("source line breaks ignored") << QStringLiteral("{\\rtf1 ab\r\ncd}") << QStringLiteral("abcd");
        QTest::newRow("skipped groups")
            << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                              "{\\info{\\title Nazev}{\\author Ja}}{\\*\\generator Riched20;}{\\*\\neznamy skryto}"
                              "{\\header hlava}{\\pict 0a0b}Text\\par}")
            << QStringLiteral("Text");
        QTest::newRow("field result kept") << QStringLiteral("{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}")
                                           << QStringLiteral("3");
        // Escaped braces and backslash come out literally. \~ gives a space, \- (the optional
        // hyphen) vanishes, and \_ gives a hyphen.
        QTest::newRow("control symbols") << QStringLiteral("{\\rtf1 a\\{b\\}c\\\\d\\~e\\-f\\_g}") << QStringLiteral("a{b}c\\d ef-g");
        // \bin3 takes the next three characters "{}}" as data. Those braces would otherwise
        // unbalance the groups. The following "}" closes the blob group and "b" is text again.
        QTest::newRow("binary data skipped") << QStringLiteral("{\\rtf1 a{\\*\\blob\\bin3 {}}}b}") << QStringLiteral("ab");
        // The first space after "\b0" only ends the control word. The second space is text and
        // belongs to the unbolded part.
        QTest::newRow("blank after a word belongs to it") << QStringLiteral("{\\rtf1\\b tu\\b0  a}") << QStringLiteral("tu a");
        QTest::newRow("text after the document ignored") << QStringLiteral("{\\rtf1 a}b") << QStringLiteral("a");
        // A document whose groups never close still yields its text rather than nothing.
        QTest::newRow("unclosed document") << QStringLiteral("{\\rtf1 a{\\b b") << QStringLiteral("ab");
        QTest::newRow("empty document") << QStringLiteral("{\\rtf1}") << QString();
    }
    void plainText()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, plain);
        QCOMPARE(rtfPlainText(rtf), plain);
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("text");
        // Bold opens in a group and ends with it, so d is plain. The rows use bit 1 for bold, 2
        // for italic, 4 for underline and 8 for strike-out.
        const QString doc = QStringLiteral("{\\rtf1 a{\\b b{\\i c}}\\ul d\\ulnone\\strike e\\strike0\\i f\\i0 g}");
        QTest::newRow("bold in a group") << doc << 1 << QStringLiteral("bc");
        QTest::newRow("italic") << doc << 2 << QStringLiteral("cf");
        QTest::newRow("bold italic") << doc << 3 << QStringLiteral("c");
        QTest::newRow("underline") << doc << 4 << QStringLiteral("d");
        QTest::newRow("strike-out") << doc << 8 << QStringLiteral("e");
        QTest::newRow("b0 ends bold") << QStringLiteral("{\\rtf1\\b a\\b0 b}") << 1 << QStringLiteral("a");
        QTest::newRow("plain ends every style") << QStringLiteral("{\\rtf1\\b\\i\\ul a\\plain b}") << 1 << QStringLiteral("a");
        QTest::newRow("other underline words") << QStringLiteral("{\\rtf1 {\\uldb a}{\\ulw b}{\\ul0 c}}") << 4 << QStringLiteral("ab");
    }
    void formatting()
    {
        QFETCH(QString, rtf);
        QFETCH(int, bits);
        QFETCH(QString, text);
        QCOMPARE(styled(readRtf(rtf, kBase), bits), text);
    }

    // The base format is Tahoma at 9 points with style 1 and a grey colour. The document sets the
    // font, size and colour step by step, and \plain goes back to the base rather than to the
    // document's own default font.
    void fontsSizesAndColours()
    {
        const FormattedText t = readRtf(
            QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}{\\f1\\froman\\fcharset238 Times New Roman;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
                           "a\\f1\\fs28 b\\cf1 c\\cf2 d\\cf9 e\\plain f}"),
            TextFormat{QStringLiteral("Tahoma"), 9, 1, 0x00808080});
        QCOMPARE(t.plainText(), QStringLiteral("abcdef"));
        // \fs28 is in half-points and gives 14. \cf1 takes the first real colour-table entry. \cf9
        // is past the table's end and keeps the base colour.
        std::vector<TextSpan> expected = {
            {QStringLiteral("a"), {QStringLiteral("Tahoma"), 9, 1, 0x00808080}},          // nothing set: the base
            {QStringLiteral("b"), {QStringLiteral("Times New Roman"), 14, 1, 0x00808080}},
            {QStringLiteral("c"), {QStringLiteral("Times New Roman"), 14, 1, 0x000000FF}},   // red as 0x00BBGGRR
            {QStringLiteral("d"), {QStringLiteral("Times New Roman"), 14, 1, 0x00800000}},
            {QStringLiteral("e"), {QStringLiteral("Times New Roman"), 14, 1, 0x00808080}},   // no such colour
            {QStringLiteral("f"), {QStringLiteral("Tahoma"), 9, 1, 0x00808080}},
        };
        // The sizes are compared first, so the indexed loop below stays inside t.spans.
        QCOMPARE(t.spans.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(t.spans[i].text, expected[i].text);
            QCOMPARE(t.spans[i].format.fontName, expected[i].format.fontName);
            QCOMPARE(t.spans[i].format.pointSize, expected[i].format.pointSize);
            QCOMPARE(t.spans[i].format.fontStyle, expected[i].format.fontStyle);
            QCOMPARE(t.spans[i].format.colour, expected[i].format.colour);
        }
    }

    // Memo fields composed into a page and written by the exporters: the page
    // model, the text export and the HTML and SVG pages show the same text.
    void memoThroughTheExports_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("bold");
        QTest::newRow("Czech quotes") << QStringLiteral("{\\rtf1\\ansi \\ldblquote Ahoj\\rdblquote  a \\lquote x\\rquote\\par}")
                                      << QStringList{QStringLiteral("„Ahoj“ a ‚x‘")} << QString();
        QTest::newRow("Windows-1250 letters")
            << QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\\f0\\fs20 "
                              "\\'c8esk\\'e9 p\\'edsmeno \\'e8\\par}")
            << QStringList{QStringLiteral("České písmeno č")} << QString();
        QTest::newRow("unicode escape") << QStringLiteral("{\\rtf1 \\u381?lut\\u253? \\u382?\\par}")
                                        << QStringList{QStringLiteral("Žlutý ž")} << QString();
        QTest::newRow("paragraphs") << QStringLiteral("{\\rtf1 Prvn\\'ed\\par Druh\\'fd\\line T\\'f8et\\'ed\\par}")
                                    << QStringList{QStringLiteral("První"), QStringLiteral("Druhý"), QStringLiteral("Třetí")}
                                    << QString();
        QTest::newRow("skipped groups")
            << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                              "{\\info{\\title N\\'e1zev}}{\\*\\generator Riched20;}\\f0 Jen text\\par}")
            << QStringList{QStringLiteral("Jen text")} << QString();
        QTest::newRow("bold run") << QStringLiteral("{\\rtf1 Norm\\'e1ln\\'ed {\\b tu\\'e8n\\'e9} a dost\\par}")
                                  << QStringList{QStringLiteral("Normální tučné a dost")} << QStringLiteral("tučné");
        QTest::newRow("plain memo") << QStringLiteral("Řádek 1\nŘádek {2}")
                                    << QStringList{QStringLiteral("Řádek 1"), QStringLiteral("Řádek {2}")} << QString();
    }
    void memoThroughTheExports()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, lines);
        QFETCH(QString, bold);
        // The memo is composed with the default layout argument of MemoReport.
        MemoReport m(memo);
        QCOMPARE(m.rep.compose(), seOK);
        const OutputElement &o = m.memo();

        // the page model: the lines, the printed value, the bold runs
        QStringList shown;
        QString boldRuns;
        bool anyRuns = false;
        // A run holds a position and length within its line, so its text is cut from l.text. Plain
        // memos get lines without runs, which the anyRuns check below relies on.
        for (const TextLine &l : o.lines) {
            shown << l.text;
            for (const TextRun &r : l.runs) {
                anyRuns = true;
                if (r.format.fontStyle & 1)
                    boldRuns += r.text(l.text);
            }
        }
        QCOMPARE(shown, lines);
        // The printed value is the element's lines joined by single newlines, with no paragraph
        // mark left at the end.
        QCOMPARE(o.value.text, lines.join(u'\n'));
        QCOMPARE(boldRuns, bold);
        QCOMPARE(anyRuns, isRtfText(memo));

        // the character page
        const QString txt = tz::decode(characterPageBytes(m.rep.pages, {1, 1}, slCP1250));
        QStringList rows;
        for (const QString &row : txt.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (!row.trimmed().isEmpty())
                rows << row.trimmed();
        QCOMPARE(rows, lines);

        QTemporaryDir dir;
        QString err;
        // HTML: the text of the page, bold runs in <b>
        const QString html = dir.filePath(QStringLiteral("m.html"));
        QVERIFY2(createExporter(QStringLiteral("html"))->write(m.rep.pages, html, {.range = {1, 1}, .singlePage = true}, &err),
                 qPrintable(err));
        const QString page = QString::fromUtf8(readAll(html));
        const QString pageText = htmlText(page);
        for (const QString &l : lines)
            QVERIFY2(pageText.contains(l), qPrintable(pageText));
        // None of the RTF control words or groups may leak into the visible HTML text.
        QVERIFY(!pageText.contains(QLatin1String("rtf1")) && !pageText.contains(QLatin1String("fonttbl")));
        // With no bold run the page must not contain an empty "<b></b>"; with one it must contain
        // the bold run tagged whole.
        QCOMPARE(page.contains(QStringLiteral("<b>") + bold + QStringLiteral("</b>")), !bold.isEmpty());

        // SVG: the same lines as texts
        const QString svg = dir.filePath(QStringLiteral("m.svg"));
        QVERIFY(createExporter(QStringLiteral("svg"))->write(m.rep.pages, svg, {.range = {1, 1}, .singlePage = true}, &err));
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every SVG text element is read with its child elements' text included. The list must
        // equal the lines, one element per line.
        QXmlStreamReader x(&f);
        QStringList svgLines;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("text"))
                svgLines << x.readElementText(QXmlStreamReader::IncludeChildElements);
        // The stream error is checked only after the loop, since readNext keeps stopping at atEnd
        // once an error occurs.
        QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
        QCOMPARE(svgLines, lines);
    }

    void memoWithoutTheRtfOptionInATextField()
    {
        // a text field shows RTF only with the element's RTF option
        const QString doc = QStringLiteral("{\\rtf1 \\ldblquote x\\rdblquote}");
        // The same RTF string goes into a String field twice. Without the element option it prints
        // verbatim; with the option (the last text() argument, 8) it is read as RTF.
        for (const bool option : {false, true}) {
            MemoryDataSource src{{{QStringLiteral("T"), SourceFieldType::String}}};
            src.addRow({doc});
            TSestavaD rep;
            rep.dataSource = &src;
            rep.collectFields();
            loadLines(rep, {QStringLiteral("I,3,2,1,40,0"), text("T", 2, "T", 0, 0, 600, 20, {}, option ? 8 : 0)});
            QCOMPARE(rep.compose(), seOK);
            QCOMPARE(texts(rep.pages, 0), QStringList{option ? QStringLiteral("„x“") : doc});
        }
    }

    void formattedRunsLayOutInTheirFonts()
    {
        MemoReport m(QStringLiteral("{\\rtf1 aaa{\\fs40 BBB}\\tab {\\b ccc}\\par}"));
        QCOMPARE(m.rep.compose(), seOK);
        const OutputElement &o = m.memo();
        // The line "aaa", the 20-point "BBB", the tab and the bold "ccc" stay on one line. Each
        // format change starts a new run.
        QCOMPARE(o.lines.size(), size_t(1));
        const TextLine &l = o.lines[0];
        QCOMPARE(l.text, QStringLiteral("aaaBBB\tccc"));
        QCOMPARE(l.runs.size(), size_t(3));
        // \fs40 is in half-points, so the second run is set at 20 points.
        QCOMPARE(l.runs[1].format.pointSize, 20);
        QCOMPARE(l.runs[2].format.fontStyle, 1);
        // the runs follow each other, the tab between the second and the third
        QVERIFY(qAbs(l.runs[1].x - (l.runs[0].x + l.runs[0].width)) < 0.01);
        QVERIFY(l.runs[2].x > l.runs[1].x + l.runs[1].width);
        // the 20 pt run makes the line taller than a 10 pt line
        const std::vector<TextLine> plain = layoutText(QStringLiteral("aaa"), o.el(), 600, false);
        QVERIFY(l.height > plain[0].height * 1.5);
        QVERIFY(l.runs[1].width > l.runs[0].width * 1.5);
    }

    void longMemoWrapsWithItsRuns()
    {
        QString doc = QStringLiteral("{\\rtf1 ");
        // Fifteen plain words alternate with fifteen bold ones, which is too wide for the 600-unit
        // field and must wrap.
        for (int i = 0; i < 30; ++i)
            doc += (i % 2) ? QStringLiteral("{\\b tu\\'e8n\\'e9} ") : QStringLiteral("obyčejné ");
        doc += u'}';
        MemoReport m(doc);
        QCOMPARE(m.rep.compose(), seOK);
        const OutputElement &o = m.memo();
        QVERIFY(o.lines.size() > 1);
        QString all;
        for (const TextLine &l : o.lines) {
            // The 0.01 allowance absorbs rounding in the measured widths.
            QVERIFY(l.width <= 600.01);
            all += l.text + u' ';
            int covered = 0;
            for (const TextRun &r : l.runs) {
                // After wrapping, each run still holds only bold or only plain text. A style
                // change always splits a run, even inside a wrapped line.
                QCOMPARE(r.text(l.text).contains(QStringLiteral("tučné")), r.format.fontStyle == 1);
                covered += r.length;
            }
            // The runs' lengths add up to the line's length, so they cover every character with no
            // gaps or overlaps.
            QCOMPARE(covered, int(l.text.size()));
        }
        // Joining the lines gives the reader's plain text once runs of whitespace are squeezed, so
        // wrapping neither loses nor adds words.
        QCOMPARE(all.simplified(), rtfPlainText(doc).simplified());
    }

    void runsDrawnInTheirFonts()
    {
        // preview, printing and PDF draw through the page renderer: a 40 pt
        // run stands much taller than the same letter at the element's 10 pt
        auto inkHeight = [](const QString &memo) {
            // Returns -1 when composing fails. Otherwise it measures the rows that have any pixel
            // darker than mid grey.
            MemoReport m(memo);
            if (m.rep.compose() != seOK)
                return -1;
            const QImage img = renderPageImage(m.rep.pages, 0, 100);
            int top = img.height(), bottom = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            // With no dark pixel, top stays at the height and bottom at -1, so the result is minus
            // the height. The check that plain is above zero catches an empty drawing.
            return bottom - top + 1;
        };
        const int plain = inkHeight(QStringLiteral("H"));
        // \fs80 is 40 points, four times the element's 10 points. The check asks for more than
        // three times the ink height to allow for rendering slack.
        const int large = inkHeight(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs80 H}"));
        QVERIFY(plain > 0);
        QVERIFY2(large > plain * 3, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(large)));
    }

    // Paragraphs of a memo keep their alignment and indents: the reader gives
    // each line its paragraph's format, the layout places the lines by it, and
    // the page drawn and the RTF export show it.
    void paragraphAlignmentAndIndents()
    {
        const QString doc = QStringLiteral("{\\rtf1\\pard\\qc Na st\\'f8ed\\par\\pard\\li720\\fi360 Odsazen\\'fd\\par"
                                           "\\pard\\qr\\ri1440 Vpravo\\par\\pard Vlevo\\par}");
        // Indents come out in hundredths of an inch from the twips in the document. 720 becomes
        // 50, 360 becomes 25 and 1440 becomes 100.
        const FormattedText t = readRtf(doc, kBase);
        QCOMPARE(t.plainText(), QStringLiteral("Na střed\nOdsazený\nVpravo\nVlevo"));
        QCOMPARE(t.paragraphs.size(), size_t(4));
        QCOMPARE(t.paragraphs[0], (ParagraphFormat{2, 0, 0, 0}));
        QCOMPARE(t.paragraphs[1], (ParagraphFormat{-1, 50, 0, 25}));
        QCOMPARE(t.paragraphs[2], (ParagraphFormat{1, 0, 100, 0}));
        QCOMPARE(t.paragraphs[3], ParagraphFormat());
        // a document without paragraph formatting has none
        QVERIFY(readRtf(QStringLiteral("{\\rtf1 a\\par b}"), kBase).paragraphs.empty());

        MemoReport m(doc);
        QCOMPARE(m.rep.compose(), seOK);
        const OutputElement &o = m.memo();
        QCOMPARE(o.lines.size(), size_t(4));
        const QRect &b = o.box;
        auto start = [&](int i) { return lineStart(o.lines[size_t(i)], b, o.el().alignment()); };
        QVERIFY(qAbs(start(0) - (b.left() + (b.width() - o.lines[0].width) / 2.0)) < 0.01);
        // The first line of the indented paragraph starts at the left indent plus the first-line
        // indent: 50 + 25 = 75.
        QCOMPARE(start(1), double(b.left() + 75));
        // The right-aligned line ends 100 short of the box's right edge, which is its right
        // indent.
        QVERIFY(qAbs(start(2) + o.lines[2].width - (b.left() + b.width() - 100)) < 0.01);
        QCOMPARE(start(3), double(b.left()));

        // the page as drawn at 100 dots per inch: the ink of each line starts where its paragraph puts it
        const QImage img = renderPageImage(m.rep.pages, 0, 100);
        // The line's top is the box top plus the heights of the earlier lines plus the top margin.
        // Each pixel row stops at its first dark pixel, and the leftmost of these is kept.
        auto inkFrom = [&](int i) {
            double top = b.top();
            for (int k = 0; k < i; ++k)
                top += o.lines[size_t(k)].height;
            const int y0 = int(top + m.rep.pages.pageSetup.marginTop), y1 = int(y0 + o.lines[size_t(i)].height);
            int first = img.width();
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128) {
                        first = std::min(first, x);
                        break;
                    }
            return first - m.rep.pages.pageSetup.marginLeft - b.left();
        };
        // Three pixels of slack absorb the glyph's side bearing and antialiasing.
        QVERIFY2(qAbs(inkFrom(1) - 75) <= 3, qPrintable(QString::number(inkFrom(1))));
        QVERIFY2(qAbs(inkFrom(3)) <= 3, qPrintable(QString::number(inkFrom(3))));
        QVERIFY2(inkFrom(0) > 150, qPrintable(QString::number(inkFrom(0))));
        QVERIFY2(inkFrom(2) > inkFrom(0), qPrintable(QString::number(inkFrom(2))));

        // the RTF export: each line's frame within its indents, aligned its own way
        QTemporaryDir dir;
        QString err;
        const QString path = dir.filePath(QStringLiteral("odstavce.rtf"));
        QVERIFY(createExporter(QStringLiteral("rtf"))->write(m.rep.pages, path, {.range = {1, 1}}, &err));
        const QByteArray rtf = readAll(path);
        // Frame widths are in twips, at 14.4 per hundredth of an inch. The full 600 gives 8640,
        // 600 - 75 gives 7560, and 600 - 100 gives 7200.
        QVERIFY2(rtf.contains("\\absw8640\\absh") && rtf.contains("\\qc Na st\\'f8ed"), rtf.constData());
        // The indent moves into the frame's position and width, so the text inside is written
        // left-aligned.
        QVERIFY2(rtf.contains("\\absw7560\\absh") && rtf.contains("\\posx1800\\f0\\cf0\\fs20 \\ql Odsazen\\'fd"), rtf.constData());
        QVERIFY2(rtf.contains("\\absw7200\\absh") && rtf.contains("\\qr Vpravo"), rtf.constData());
        // the character page (text export, text-only printers): 12 characters per inch
        const QList<QByteArray> rows = characterPageBytes(m.rep.pages, {1, 1}, slASCII).split('\n');
        QVERIFY(rows.size() >= 4);
        QCOMPARE(rows[1].trimmed(), QByteArray("Odsazeny"));
        QVERIFY2(rows[1].startsWith(QByteArray(9, ' ') + "Odsazeny"), rows[1].constData());   // 75 / 100 * 12 = 9
        QVERIFY2(rows[3].startsWith("Vlevo"), rows[3].constData());
        // 600 units at 12 characters per inch give 72 columns. The right indent of 100 takes 12 of
        // them, so "Vpravo" ends at column 60.
        QVERIFY2(rows[2].indexOf("Vpravo") + 6 == 72 - 12, rows[2].constData());               // 600 - 100 wide: column 60
        QVERIFY2(rows[0].indexOf("Na stred") > 25, rows[0].constData());
        // the HTML page: the same places
        const QString html = dir.filePath(QStringLiteral("odstavce.html"));
        auto htmlExporter = createExporter(QStringLiteral("html"));
        QVERIFY(htmlExporter->write(m.rep.pages, html, {.range = {1, 1}}, &err));
        // Without singlePage the page is read from the first file the exporter reports, not from
        // the path given.
        QVERIFY(!htmlExporter->files.isEmpty());
        const QString page = QString::fromUtf8(readAll(htmlExporter->files.first()));
        // The indented paragraph's box starts 75 in and is 525 wide. The right-indented one starts
        // at 0 and is 500 wide.
        QVERIFY2(page.contains(QStringLiteral("left: 75px; width: 525px;")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("left: 0px; width: 500px;")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("<p align=\"center\">")) && page.contains(QStringLiteral("<p align=\"right\">")),
                 qPrintable(page));
    }

    void runsInTheRtfExport()
    {
        // The memo holds a bold quoted "b", a 16-point "c" and a tab. Each one must come out as
        // its own fragment.
        MemoReport m(QStringLiteral("{\\rtf1 a {\\b \\ldblquote b\\rdblquote}{\\fs32 c}\\tab d\\par}"));
        QCOMPARE(m.rep.compose(), seOK);
        QTemporaryDir dir;
        QString err;
        const QString path = dir.filePath(QStringLiteral("m.rtf"));
        QVERIFY(createExporter(QStringLiteral("rtf"))->write(m.rep.pages, path, {.range = {1, 1}}, &err));
        const QByteArray rtf = readAll(path);
        // one fragment per run, each with its font, colour, size and style codes
        QVERIFY2(rtf.contains("\\f0\\cf0\\fs20 \\ql a \\f0\\cf0\\fs20 \\b\\ql \\'84b\\'93\\b0\\f0\\cf0\\fs32 \\ql c\\tab "
                              "\\f0\\cf0\\fs20 \\ql d"),
                 rtf.constData());
        // The curly quotes are written as hex escapes, never as the \ldblquote control word.
        QVERIFY(!rtf.contains("ldblquote"));
        // Checks brace balance while skipping the character after every backslash, so escaped
        // braces are not counted. The depth must never drop below zero and must end at zero.
        int depth = 0;
        for (int i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\')
                ++i;
            else if (rtf[i] == '{')
                ++depth;
            else if (rtf[i] == '}')
                QVERIFY(--depth >= 0);
        }
        QCOMPARE(depth, 0);
    }
};

QTEST_MAIN(TestRtfMemo)
#include "tst_rtfmemo.moc"
