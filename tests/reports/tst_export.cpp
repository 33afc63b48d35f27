// Export formats: exact bytes of the character page, escaping in HTML and RTF,
// page files of SVG, PDF pages.
#include "exporter.h"
#include "pagerenderer.h"
#include "reporttestutil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

using namespace tz::rep;

namespace {

// Builds one text element in Arial: the element's fields and the output box get the same position
// and size, in hundredths of an inch, and the text's lines are laid out against `width`. Size
// defaults to 10 pt; style, alignment and frame default to 0.
OutputElement textEl(int left, int top, int width, int height, const QString &text, int size = 10, int style = 0,
                     int align = 0, int frame = 0)
{
    OutputElement o;
    o.changeElement().kind = ekText;
    o.changeElement().fontName = QStringLiteral("Arial");
    o.changeElement().fontSize = size;
    o.changeElement().fontStyle = style;
    o.changeElement().layout = align;
    o.changeElement().frame = frame;
    o.changeElement().width = width;
    o.changeElement().height = height;
    o.changeElement().text = text;
    // The box is kept equal to the element's width and height, so the laid-out lines and the place
    // the exporters draw them describe the same rectangle.
    o.box = QRect(left, top, width, height);
    o.lines = layoutText(text, o.el(), width, false);   // one line per line feed, as a single-line field
    return o;
}

// An empty store of `pages` blank pages with the default page setup. The tests that count rows of
// the character page depend on that default: 70 rows per page at 6 lines per inch.
PageStore store(int pages)
{
    PageStore s;
    s.pageSetup = PageSetup{};
    s.pages.resize(size_t(pages));
    return s;
}

// A report of `rows` records "Záznam 01", "Záznam 02", ... over a body of
// `bodyHeight` with the field at its top; `header` lines go before the body.
struct RowsReport {
    // One string column "R", which the body's text field reads.
    MemoryDataSource src{{{QStringLiteral("R"), SourceFieldType::String}}};
    TSestavaD rep;
    // Record i becomes "Záznam" and i padded to two digits, so 7 gives "Záznam 07" and 25 gives
    // "Záznam 25". Above 99 the number widens to three digits. The data source is attached and
    // collectFields called before the definition lines load. The header lines go before the body
    // record and its single text field, which is 300 wide and `fieldHeight` high.
    RowsReport(int rows, int bodyHeight, const QStringList &header = {}, int fieldHeight = 17)
    {
        for (int i = 1; i <= rows; ++i)
            src.addRow({QStringLiteral("Záznam %1").arg(i, 2, 10, QLatin1Char('0'))});
        rep.dataSource = &src;
        rep.collectFields();
        tzt::loadLines(rep, header + QStringList{QStringLiteral("I,3,2,1,%1,0").arg(bodyHeight),
                                                 tzt::text("T", 2, "R", 0, 0, 300, fieldHeight)});
    }
};

// Runs a program to its end; its output, or nothing when it could not run.
QByteArray runTool(const QString &program, const QStringList &args)
{
    // Waits for the start with the QProcess default and up to 180000 ms (three minutes) for the
    // end. The exit code and standard error are not looked at, so callers check the files the tool
    // should have written.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(180000))
        return {};
    return p.readAllStandardOutput();
}

// Ends every row with CR LF, the last one included. {"AB", ""} gives "AB\r\n\r\n", and an empty
// list gives an empty array.
QByteArray crlf(const QList<QByteArray> &rows)
{
    QByteArray out;
    for (const QByteArray &r : rows)
        out += r + "\r\n";
    return out;
}

// Counts the net depth of RTF braces, skipping the character after each backslash so escaped "\{",
// "\}" and "\\" do not count. For example, "{a\}}" opens once, skips the escaped brace, and closes
// back to 0. `neverNegative` must not be null. It turns false once a closing brace takes the depth
// below zero, and the final depth is returned.
int braceBalance(const QByteArray &rtf, bool *neverNegative)
{
    int depth = 0;
    *neverNegative = true;
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++depth;
        if (rtf[i] == '}' && --depth < 0)
            *neverNegative = false;
    }
    return depth;
}

} // namespace

// Each private slot is a test. A slot ending in _data supplies the rows that the slot of the same
// name runs once each.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    // Each row puts one character through one code page and gives the single byte expected. In
    // ASCII the accent is dropped (Č to C, ž to z). slUndefined gives the same byte as the 1250
    // row. A character the code page lacks becomes "?".
    void codePages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Č ascii") << QStringLiteral("Č") << int(slASCII) << QByteArray("C");
        QTest::newRow("Č kamenický") << QStringLiteral("Č") << int(slCP867) << QByteArray("\x80");
        QTest::newRow("Č 852") << QStringLiteral("Č") << int(slCP852) << QByteArray("\xAC");
        QTest::newRow("Č 1250") << QStringLiteral("Č") << int(slCP1250) << QByteArray("\xC8");
        QTest::newRow("Č undefined") << QStringLiteral("Č") << int(slUndefined) << QByteArray("\xC8");
        QTest::newRow("Ŕ kamenický") << QStringLiteral("Ŕ") << int(slCP867) << QByteArray("\xAB");
        QTest::newRow("ů 852") << QStringLiteral("ů") << int(slCP852) << QByteArray("\x85");
        // beyond the 44 letters the whole code page is mapped
        QTest::newRow("° 852") << QStringLiteral("°") << int(slCP852) << QByteArray("\xF8");
        QTest::newRow("° kamenický") << QStringLiteral("°") << int(slCP867) << QByteArray("\xF8");
        QTest::newRow("§ 852") << QStringLiteral("§") << int(slCP852) << QByteArray("\xF5");
        QTest::newRow("€ 852 has none") << QStringLiteral("€") << int(slCP852) << QByteArray("?");
        QTest::newRow("ž ascii") << QStringLiteral("ž") << int(slASCII) << QByteArray("z");
    }
    void codePages()
    {
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(QByteArray, bytes);
        // The page's only used row is row 0, so the output is the byte and a single CR LF.
        PageStore s = store(1);
        // 10 pt: 12 characters per inch, width 10 -> one character
        s.pages[0].add(textEl(0, 0, 10, 20, text));
        QCOMPARE(characterPageBytes(s, {1, 1}, language), bytes + "\r\n");
    }

    void characterPageLayers()
    {
        PageStore s = store(1);
        s.pages[0].add(textEl(0, 0, 100, 20, QStringLiteral("AB"), 12));              // 10 cpi, 10 wide
        s.pages[0].add(textEl(50, 0, 100, 20, QStringLiteral("xyz"), 8));             // 17 cpi: column 9 (8.5 up)
        s.pages[0].add(textEl(10, 0, 10, 20, QStringLiteral("Q"), 12, 1));            // bold layer under 'B'
        s.pages[0].add(textEl(0, 34, 50, 20, QStringLiteral("ABCDEFGH"), 10, 0, 2)); // centred in 6: middle kept
        s.pages[0].add(textEl(0, 50, 50, 20, QStringLiteral("AB"), 10, 0, 1));       // right in 6
        // Row 0 is 26 wide: the 17 cpi box ends at 150 hundredths, 25.5 columns, which is rounded
        // up like the 8.5 start of "xyz". Column 1 keeps 'B', so the bold 'Q' drawn there does not
        // replace it. Top 34 falls in row 2 at 6 lines per inch, which leaves row 1 empty.
        // "ABCDEFGH" loses one letter at each side to fit 6 columns, and "AB" is right-aligned in
        // 6.
        const QByteArray got = characterPageBytes(s, {1, 1}, slCP1250);
        const QByteArray row0 = "AB       xyz" + QByteArray(14, ' ');
        QCOMPARE(got, crlf({row0, "", "BCDEFG", "    AB"}));
    }

    void characterPageRowsAndWidth()
    {
        // Page 1 holds a 5-letter word in a 6-column box at row 2. Page 2 holds one letter far to
        // the right in row 1.
        PageStore s = store(2);
        s.pages[0].add(textEl(0, 34, 50, 20, QStringLiteral("první")));
        s.pages[1].add(textEl(2500, 17, 10, 20, QStringLiteral("x")));   // column 300: full width kept
        // In ASCII "první" becomes "prvni", padded to the box's 6 columns. The split on '\n'
        // leaves each line's CR at its end.
        const QByteArray got = characterPageBytes(s, {1, 2}, slASCII);
        const QList<QByteArray> lines = got.split('\n');
        // A4 at 6 lines per inch: 70 rows on every page but the last, which
        // ends at its last used row
        QCOMPARE(got.count("\r\n"), 70 + 2);
        QCOMPARE(lines[2], QByteArray("prvni \r"));
        QCOMPARE(lines[71], QByteArray(300, ' ') + "x\r");
        QVERIFY(!got.contains('\f'));
        // line spacing 2: 3 lines per inch; page 2 ends at its row 1
        s.grid.lineSpacing = 2;
        // At 3 lines per inch page 1 has 1169 * 3 / 100 = 35 rows in integer arithmetic, and page
        // 2 still adds 2.
        QCOMPARE(characterPageBytes(s, {1, 2}, slASCII).count("\r\n"), 1169 * 3 / 100 + 2);
    }

    // Two elements meeting on a row of the character page: the blank between
    // their texts stays. Boxes (left, width) in hundredths of an inch.
    void characterPageMeetingElements_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("left1");
        QTest::addColumn<int>("width1");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<int>("align1");
        QTest::addColumn<int>("left2");
        QTest::addColumn<int>("width2");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<int>("align2");
        QTest::addColumn<QByteArray>("row");
        // the page footer of the overviews: 17 cpi, the first box ends at
        // column 173.2, where the second begins; its cell must not take that column
        QTest::newRow("page x of n") << 8 << 869 << 150 << QStringLiteral("Strana 1") << 1 << 1019 << 50
                                     << QStringLiteral(" z 1") << 0 << QByteArray(165, ' ') + "Strana 1 z 1     ";
        QTest::newRow("second text without its blank") << 8 << 869 << 150 << QStringLiteral("Strana 1") << 1 << 1019 << 50
                                                       << QStringLiteral("z 1") << 0
                                                       << QByteArray(165, ' ') + "Strana 1 z 1     ";
        // a gap narrower than a column in the layout
        QTest::newRow("gap below a column") << 10 << 0 << 100 << QStringLiteral("ABCDEFGHIJKL") << 0 << 102 << 100
                                            << QStringLiteral("XYZ") << 0 << QByteArray("ABCDEFGHIJKL XYZ        ");
        // the second cell is full: the first text moves left
        QTest::newRow("second cell full") << 10 << 0 << 100 << QStringLiteral("Strana 1") << 1 << 100 << 25
                                          << QStringLiteral("z 1") << 0 << QByteArray("   Strana 1 z 1");
        // Both 3-column boxes are full, so no blank is made room for and the texts touch.
        QTest::newRow("both cells full: unchanged") << 10 << 0 << 25 << QStringLiteral("abc") << 0 << 25 << 25
                                                    << QStringLiteral("def") << 0 << QByteArray("abcdef");
        QTest::newRow("apart: unchanged") << 10 << 0 << 50 << QStringLiteral("ab") << 0 << 50 << 50 << QStringLiteral("cd") << 0
                                          << QByteArray("ab    cd    ");
        // The first text's trailing blank already separates the two texts, so the right-aligned
        // "ab " is not moved.
        QTest::newRow("blank already there") << 10 << 0 << 50 << QStringLiteral("ab ") << 1 << 50 << 50
                                             << QStringLiteral("cd") << 0 << QByteArray("   ab cd    ");
    }
    void characterPageMeetingElements()
    {
        QFETCH(int, size);
        QFETCH(int, left1);
        QFETCH(int, width1);
        QFETCH(QString, text1);
        QFETCH(int, align1);
        QFETCH(int, left2);
        QFETCH(int, width2);
        QFETCH(QString, text2);
        QFETCH(int, align2);
        QFETCH(QByteArray, row);
        // both orders of drawing give the same row
        for (const bool firstFirst : {true, false}) {
            PageStore s = store(1);
            const OutputElement a = textEl(left1, 0, width1, 16, text1, size, 0, align1);
            const OutputElement b = textEl(left2, 0, width2, 16, text2, size, 0, align2);
            s.pages[0].add(firstFirst ? a : b);
            s.pages[0].add(firstFirst ? b : a);
            QCOMPARE(characterPageBytes(s, {1, 1}, slCP1250), row + "\r\n");
        }
    }

    // Loads the installed definition pvp.pts with fields resolved against the source, composes it,
    // and looks for the two-element footer on page 1 of the text output. It must be "Strana 1 z
    // 1", followed by CR LF or a blank, and never "1z 1".
    void overviewFooterInTheTextExport()
    {
        // the installed overview of accessories, one item: its page footer
        // is "Strana 1" and " z 1" in two elements
        using C = MemoryDataSource::Column;
        MemoryDataSource src({C{QStringLiteral("Firma")}, C{QStringLiteral("D")}, C{QStringLiteral("POPIS")},
                              C{QStringLiteral("OZNACENI")}, C{QStringLiteral("EVID_C")},
                              C{QStringLiteral("DAT_PLAN_1"), SourceFieldType::Date},
                              C{QStringLiteral("DAT_PLAN_3"), SourceFieldType::Date}});
        src.addRow({QStringLiteral("Firma a.s."), QStringLiteral("Lano"), QStringLiteral("ocelové"), QStringLiteral("L1"),
                    QStringLiteral("123"), QDate(2025, 1, 31), QDate(2025, 6, 30)});
        TSestavaD rep;
        rep.dataSource = &src;
        rep.collectFields();
        // The parameter is set before the definition loads.
        rep.Parametry = {QStringLiteral(" - Firma a.s.")};
        const LoadStatus st =
            loadDefinitionFile(rep, QStringLiteral(TZ_INSTALLED_REPORTS "/pvp.pts"), {.resolveFields = true});
        QVERIFY2(st.ok(), qPrintable(st.message));
        QCOMPARE(rep.compose(), seOK);
        const QByteArray txt = characterPageBytes(rep.pages, {1, 1}, slCP1250);
        QVERIFY2(txt.contains("Strana 1 z 1\r\n") || txt.contains("Strana 1 z 1 "), txt.constData());
        QVERIFY(!txt.contains("1z 1"));
    }

    void htmlEscapingAndEncoding()
    {
        PageStore s = store(1);
        // Style 1 writes the text in <b>, and frame 2 gives the DIV's border-top. "<", "&" and the
        // quotes become entities. "ř" stays as its UTF-8 bytes, matching the charset the page
        // declares.
        s.pages[0].add(textEl(20, 10, 300, 20, QStringLiteral("<500 kg & \"ř\""), 10, 1, 0, 2));
        OutputElement multi = textEl(20, 40, 300, 40, QStringLiteral("a b  c\nd  e"));
        s.pages[0].add(multi);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vystup.html"));
        auto ex = createExporter(QStringLiteral("html"));
        QString err;
        QVERIFY2(ex->write(s, path, {.range = {1, 1}, .singlePage = true}, &err), qPrintable(err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray html = f.readAll();
        QVERIFY(html.startsWith("<HTML> <HEAD> <TITLE> </TITLE>\n<META NAME=\"Creator\" CONTENT=\"VamelReportGenerator\">\n"));
        QVERIFY(html.contains("charset=utf-8"));
        QVERIFY(html.contains("</HEAD> <BODY BGCOLOR = \"#FFFFFF\"><PRE>\n"));
        QVERIFY(html.endsWith("</PRE></BODY> </HTML>\n"));
        const QByteArray one = "<DIV STYLE=\"position: absolute; top: 10px; left: 20px; width: 300px; height: 20px; "
                               "border-top: 1px solid #000000; font: 10pt Arial; color: #000000\"><b>&lt;500 kg &amp; "
                               "&quot;\xC5\x99&quot;</b></DIV>\n";
        QVERIFY2(html.contains(one), html.constData());
        // several lines: one DIV per line, blanks after the first one as &nbsp;
        QVERIFY(html.contains(">a b&nbsp;&nbsp;c</DIV>\n"));
        QVERIFY(html.contains(">d &nbsp;e</DIV>\n"));
    }

    // Two pages, each with one 10 by 10 picture of its own colour in a 50 by 50 box.
    void htmlPagesAndPictureNames()
    {
        PageStore s = store(2);
        for (int p = 0; p < 2; ++p) {
            OutputElement pic;
            pic.changeElement().kind = ekPicture;
            pic.box = QRect(0, 0, 50, 50);
            pic.picture = QImage(10, 10, QImage::Format_RGB32);
            pic.picture.fill(p ? Qt::red : Qt::blue);
            s.pages[size_t(p)].add(pic);
        }
        QTemporaryDir dir;
        auto ex = createExporter(QStringLiteral("html"));
        QString err;
        // Without singlePage the page number goes before the extension: "str.html" becomes
        // "str1.html" and "str2.html", listed in `files` in page order.
        QVERIFY(ex->write(s, dir.filePath(QStringLiteral("str.html")), {.range = {1, 2}}, &err));
        QCOMPARE(ex->files, QStringList({dir.filePath(QStringLiteral("str1.html")), dir.filePath(QStringLiteral("str2.html"))}));
        // The two pictures are read back from BMP files under the names shown. Different colours
        // at (1, 1) show that each file holds its own page's picture.
        QImage a(dir.filePath(QStringLiteral("str1_1_1.bmp"))), b(dir.filePath(QStringLiteral("str2_2_1.bmp")));
        QVERIFY(!a.isNull() && !b.isNull());
        QVERIFY(a.pixelColor(1, 1) != b.pixelColor(1, 1));
    }

    void rtfEscapingAndBalance()
    {
        PageStore s = store(2);
        // Bold, centred (align 2) and frame 15: the expected text paragraph carries four border
        // controls, \b and \qc.
        s.pages[0].add(textEl(0, 0, 300, 20, QStringLiteral("{a} \\ ř"), 10, 1, 2, 15));
        OutputElement line;
        line.changeElement().kind = ekLine;
        line.changeElement().flags = 2 | 64;   // top edge and the ellipse
        line.changeElement().penStyle = 1;
        line.box = QRect(0, 30, 100, 50);
        s.pages[0].add(line);
        OutputElement frame;
        frame.changeElement().kind = ekRoundFrame;
        // A round frame with pen width 0 on page 2: the expected shape has fLine 0.
        frame.changeElement().penWidth = 0;
        frame.box = QRect(0, 100, 100, 50);
        s.pages[1].add(frame);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.rtf"));
        auto ex = createExporter(QStringLiteral("rtf"));
        QString err;
        QVERIFY(ex->write(s, path, {.range = {1, 2}}, &err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        // The header declares code page 1250, and "ř" is written as a hex escape from it.
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}"));
        QVERIFY(rtf.contains("{\\info{\\doccomm Produced by: VAMEL Report Generator ("));
        QVERIFY(rtf.contains("\\viewkind1\\paperw11894\\paperh16833\\margl720\\margr720\\margt806\\margb806\\headery0\\footery0\r\n"));
        // Sizes are converted at 14.4 twips per hundredth of an inch: width 300 gives \absw4320,
        // and height 20 gives \absh-288, the negative sign marking an exact height. \fs20 is 10 pt
        // in half-points. Braces and the backslash in the text are escaped so they do not open or
        // close groups.
        QVERIFY2(rtf.contains("\\pard\\brdrt\\brdrs\\brdrw20 \\brdrl\\brdrs\\brdrw20 \\brdrb\\brdrs\\brdrw20 "
                              "\\brdrr\\brdrs\\brdrw20 \\pvpg\\phpg\\absw4320\\absh-288\\posy1008\\posx720"
                              "\\f0\\cf0\\fs20 \\b\\qc \\{a\\} \\\\ \\'f8\\b0"),
                 rtf.constData());
        QVERIFY(rtf.contains("{\\sp{\\sn shapeType}{\\sv 3}}{\\sp{\\sn lineDashing}{\\sv 1}}{\\sp{\\sn fillOpacity}{\\sv 0}}}}"));
        QVERIFY(rtf.contains("{\\sp{\\sn shapeType}{\\sv 2}}"));
        QVERIFY(rtf.contains("{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fBehindDocument}{\\sv 1}}}}"));
        // each page's elements, then the empty paragraph that carries them,
        // on a new page from the second page on
        QVERIFY(rtf.contains("}\\pard\\plain\\fs2\\sl-20\\slmult0\\par\r\n{"));
        QVERIFY(rtf.endsWith("}\\pard\\plain\\pagebb\\fs2\\sl-20\\slmult0\\par\r\n}"));
        // Only the paragraph after page 2 starts a new page, so two pages give one \pagebb.
        QCOMPARE(rtf.count("\\pagebb"), 1);
        bool neverNegative = false;
        QCOMPARE(braceBalance(rtf, &neverNegative), 0);
        QVERIFY(neverNegative);
    }

    // Frames, rounded frames and ellipses as RTF shapes: each shape one
    // balanced group, the document balanced.
    void rtfShapesBalanced_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<int>("brushStyle");
        QTest::addColumn<QByteArray>("shapeType");
        QTest::newRow("ellipse") << int(ekEllipse) << 1 << 0 << QByteArray("{\\sp{\\sn shapeType}{\\sv 3}}");
        QTest::newRow("ellipse without pen") << int(ekEllipse) << 0 << 0 << QByteArray("{\\sp{\\sn shapeType}{\\sv 3}}");
        QTest::newRow("transparent ellipse") << int(ekEllipse) << 2 << 1 << QByteArray("{\\sp{\\sn shapeType}{\\sv 3}}");
        QTest::newRow("frame") << int(ekFrame) << 1 << 0 << QByteArray("{\\sp{\\sn shapeType}{\\sv 1}}");
        QTest::newRow("rounded frame") << int(ekRoundFrame) << 1 << 1 << QByteArray("{\\sp{\\sn shapeType}{\\sv 2}}");
    }
    void rtfShapesBalanced()
    {
        QFETCH(int, kind);
        QFETCH(int, penWidth);
        QFETCH(int, brushStyle);
        QFETCH(QByteArray, shapeType);
        PageStore s = store(1);
        OutputElement shape;
        // The kind is set as a plain int from the data row.
        shape.changeElement().kind = kind;
        shape.changeElement().penWidth = penWidth;
        shape.changeElement().brushStyle = brushStyle;
        shape.box = QRect(10, 20, 200, 100);
        s.pages[0].add(shape);
        // Text with braces follows the shape, so unbalanced escaping in either would show in the
        // counts below.
        s.pages[0].add(textEl(0, 200, 300, 20, QStringLiteral("pod {tvarem}")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tvar.rtf"));
        QString err;
        QVERIFY(createExporter(QStringLiteral("rtf"))->write(s, path, {.range = {1, 1}}, &err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        bool neverNegative = false;
        QCOMPARE(braceBalance(rtf, &neverNegative), 0);
        QVERIFY(neverNegative);
        // the shape alone: from its opening brace to where its group closes
        const int from = int(rtf.indexOf("{\\shp{"));
        QVERIFY(from > 0);
        int depth = 0, end = -1;
        // The same skipping rule as braceBalance, but stopping at the brace that brings the depth
        // back to 0, which closes the shape's group.
        for (int i = from; i < rtf.size() && end < 0; ++i) {
            if (rtf[i] == '\\')
                ++i;
            else if (rtf[i] == '{')
                ++depth;
            else if (rtf[i] == '}' && --depth == 0)
                end = i;
        }
        QVERIFY(end > from);
        const QByteArray group = rtf.mid(from, end + 1 - from);
        QVERIFY2(group.contains(shapeType), group.constData());
        QVERIFY2(group.endsWith("{\\sp{\\sn fBehindDocument}{\\sv 1}}}}"), group.constData());
        // the page goes on with the text's paragraph, not with stray braces
        QVERIFY2(rtf.mid(end + 1).startsWith("\\pard\\brdr") || rtf.mid(end + 1).startsWith("\\pard\\pvpg"),
                 rtf.mid(end + 1, 40).constData());
    }

    void svgOneFilePerPage()
    {
        PageStore s = store(2);
        // The ampersand and angle brackets must be escaped, or the XML reader below reports an
        // error.
        s.pages[0].add(textEl(0, 0, 300, 20, QStringLiteral("A & <B>")));
        s.pages[1].add(textEl(0, 0, 300, 20, QStringLiteral("druhá")));
        QTemporaryDir dir;
        auto ex = createExporter(QStringLiteral("svg"));
        QString err;
        QVERIFY(ex->write(s, dir.filePath(QStringLiteral("p.svg")), {.range = {1, 2}}, &err));
        // "p.svg" gives "p1.svg" and "p2.svg", one file per page.
        QCOMPARE(ex->files.size(), 2);
        QVERIFY(ex->files[1].endsWith(QStringLiteral("p2.svg")));
        for (const QString &file : ex->files) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QXmlStreamReader x(&f);
            QStringList texts;
            while (!x.atEnd())
                if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("text"))
                    texts << x.readElementText();
            QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
            QCOMPARE(texts.size(), 1);
        }
    }

    // A report of five pages written as RTF and opened by LibreOffice Writer:
    // every page's first record stands on the page of the same number, and
    // no page is empty or holds another page's records.
    void rtfPagesInAWordProcessor()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("LibreOffice (soffice) or pdftotext is not installed");
        // A4 with margins 70: a printable height of 1029, five bodies of 200 to a page
        RowsReport r(25, 200, {QStringLiteral("I,2,0,826,1169,50,50,70,70,1,0")});
        QCOMPARE(r.rep.compose(), seOK);
        QCOMPARE(r.rep.pages.pageCount(), 5);
        QTemporaryDir dir;
        const QString rtf = dir.filePath(QStringLiteral("zaznamy.rtf"));
        QString err;
        QVERIFY2(createExporter(QStringLiteral("rtf"))->write(r.rep.pages, rtf, {.range = {1, 5}}, &err), qPrintable(err));
        // A profile folder inside the temporary directory keeps the conversion out of the user's
        // own LibreOffice profile. The PDF goes next to the RTF under the same base name.
        runTool(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profil")),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                         QStringLiteral("--outdir"), dir.path(), rtf});
        const QString pdf = dir.filePath(QStringLiteral("zaznamy.pdf"));
        QVERIFY2(QFile::exists(pdf), "LibreOffice wrote no PDF");
        // Page 6 expects no records, which catches an extra page holding overflow.
        for (int page = 1; page <= 6; ++page) {
            const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                           {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                            QString::number(page), QStringLiteral("-enc"),
                                                            QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}))
                                     .simplified();
            QStringList want, got;
            // Page p wants records 5p-4 to 5p: page 2 wants 06 to 10.
            if (page <= 5)
                for (int i = 5 * page - 4; i <= 5 * page; ++i)
                    want << QStringLiteral("Záznam %1").arg(i, 2, 10, QLatin1Char('0'));
            static const QRegularExpression row(QStringLiteral("Záznam \\d\\d"));
            for (auto m = row.globalMatch(text); m.hasNext();)
                got << m.next().captured();
            QCOMPARE(got, want);
        }
    }

    // A report on the character grid (6 lines per inch, a line 16.667 high):
    // a body one, two or three lines high moves exactly that many lines on.
    void characterGridLineSteps_data()
    {
        QTest::addColumn<int>("bodyHeight");
        QTest::addColumn<int>("linesPerRecord");
        QTest::newRow("one line") << 17 << 1;
        QTest::newRow("one line, drawn 16") << 16 << 1;
        QTest::newRow("two lines") << 33 << 2;
        QTest::newRow("three lines") << 50 << 3;
    }
    void characterGridLineSteps()
    {
        QFETCH(int, bodyHeight);
        QFETCH(int, linesPerRecord);
        // The body's field is 16 high, at most the height of one line.
        RowsReport r(5, bodyHeight, {QStringLiteral("I,2,0,826,1169,50,50,50,50,1,0"), QStringLiteral("I,6,1,8,8,0,1,0,0")},
                     16);
        QCOMPARE(r.rep.compose(), seOK);
        QList<QByteArray> want;
        for (int i = 1; i <= 5; ++i) {
            want << "Zaznam " + QByteArray::number(i).rightJustified(2, '0');   // the ASCII code page drops the accent
            // Empty lines go only between records: nothing follows the last, because the page ends
            // at its last used row. Two lines per record give 9 lines for 5 records.
            for (int k = 1; k < linesPerRecord && i < 5; ++k)
                want << QByteArray();
        }
        QList<QByteArray> got = characterPageBytes(r.rep.pages, {1, 1}, slASCII).split('\n');
        got.removeLast();   // after the last line's CR LF
        // Trimming removes each line's CR and the field's padding blanks.
        for (QByteArray &l : got)
            l = l.trimmed();
        QCOMPARE(got, want);
    }

    // The background picture of a definition (record I,7) is loaded from the
    // definition's folder and drawn where the record places it: in the page
    // the preview and the printer draw, and in the PDF.
    void backgroundPicture()
    {
        QTemporaryDir dir;
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath(QStringLiteral("pozadi.png"))));
        // The I,7 record names the picture by a file name alone, so the definition folder must be
        // set before compose loads it.
        RowsReport r(1, 40, {QStringLiteral("I,2,0,826,1169,50,50,50,50,1,0"),
                             QStringLiteral("I,7,1,1,1,200,300,100,100,pozadi.png")});
        r.rep.definitionFolder = dir.path();
        QCOMPARE(r.rep.compose(), seOK);
        QVERIFY(!r.rep.pages.background.picture.isNull());
        QVERIFY(r.rep.pages.printBackground);
        // the page as drawn, 100 dots per inch: red inside the rectangle, white outside
        const QImage page = renderPageImage(r.rep.pages, 0, 100);
        QCOMPARE(page.pixelColor(250, 350), QColor(Qt::red));
        QCOMPARE(page.pixelColor(150, 350), QColor(Qt::white));
        // The check of the page drawn in memory has already run when the PDF part is skipped.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("poppler-utils (pdftoppm) are not installed: the PDF is not looked at");
        const QString pdf = dir.filePath(QStringLiteral("pozadi.pdf"));
        QString err;
        QVERIFY(createExporter(QStringLiteral("pdf"))->write(r.rep.pages, pdf, {.range = {1, 1}}, &err));
        runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                           dir.filePath(QStringLiteral("stranka"))});
        const QImage shot(dir.filePath(QStringLiteral("stranka.png")));
        QVERIFY(!shot.isNull());
        // At 50 dots per inch every coordinate halves: (125, 175) is inside and (75, 175) is
        // outside. The colour bounds are loose to allow for rasterising.
        const QColor inside = shot.pixelColor(125, 175), outside = shot.pixelColor(75, 175);
        QVERIFY2(inside.red() > 200 && inside.green() < 60, qPrintable(inside.name()));
        QVERIFY2(outside.green() > 200, qPrintable(outside.name()));
    }

    void pdfPagesAndWriteFailure()
    {
        PageStore s = store(3);
        for (int p = 0; p < 3; ++p)
            s.pages[size_t(p)].add(textEl(0, 0, 300, 20, QStringLiteral("Strana %1").arg(p + 1)));
        QTemporaryDir dir;
        auto ex = createExporter(QStringLiteral("pdf"));
        QString err;
        const QString path = dir.filePath(QStringLiteral("x.pdf"));
        // The range {2, 3} writes only pages 2 and 3 into one file.
        QVERIFY(ex->write(s, path, {.range = {2, 3}}, &err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        // The newline after "/Type /Page" keeps "/Type /Pages" out of the count.
        QCOMPARE(pdf.count("/Type /Page\n"), 2);
        // The subfolder "neni" does not exist in the temporary directory, so the write must fail
        // and explain why in `err`.
        QVERIFY(!ex->write(s, dir.filePath(QStringLiteral("neni/x.pdf")), {.range = {1, 3}}, &err));
        QVERIFY(err.startsWith(QStringLiteral("Výstupní soubor se nepodařilo uložit.")));
    }
};

// Creates the application object and runs every test slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
