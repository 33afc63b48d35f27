// Reading and writing report definition files.
#include "definitionfile.h"

#include "codepage.h"

#include <QFile>
#include <QRegularExpression>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz::rep;

namespace {

// Test data files are looked up in the folder that the TZ_REPORT_TESTDATA macro names at compile
// time.
QString dataPath(const QString &name) { return QStringLiteral(TZ_REPORT_TESTDATA "/") + name; }

// Returns an empty array when the file cannot be opened; callers catch this by checking for
// isEmpty.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Lets a test write its records as one string with "\n" between them and get back the bytes that
// encodeDefinition makes from those lines.
QByteArray cp1250Lines(const QString &utf8Lines)
{
    return encodeDefinition(utf8Lines.split(u'\n'));
}

// The first difference between two byte arrays, for a readable failure.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Both sides are decoded back into lines. value(i) gives an empty string past the end of the
    // shorter list, so an extra or missing line shows against an empty one. If every line matches,
    // the fallback text blames the line ends.
    const TPredloha la = decodeDefinition(a), lb = decodeDefinition(b);
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QStringLiteral("line %1:\n  file:    %2\n  written: %3").arg(i + 1).arg(la.value(i), lb.value(i));
    return QStringLiteral("same lines, different line ends");
}

} // namespace

class TestDefinitionFile : public QObject {
    Q_OBJECT

private slots:
    // Loading a definition replaces the process-wide page set-up, so it is reset before each test.
    void init() { resetProcessPageSetup(); }

    void roundTripIsByteExact_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("every record kind, two groups, two details") << "full.pts";
        QTest::newRow("plain list") << "simple.pts";
    }
    void roundTripIsByteExact()
    {
        QFETCH(QString, file);
        // An empty array means the data file is missing or unreadable.
        const QByteArray bytes = readBytes(dataPath(file));
        QVERIFY(!bytes.isEmpty());
        TSestavaTyp rep;
        // createDetails makes the loader build detail reports for the file's detail records, so
        // those are written back too.
        const LoadStatus st = loadDefinitionBytes(rep, bytes, file, {.createDetails = true});
        QVERIFY2(st.ok(), qPrintable(st.message));
        const QByteArray written = encodeDefinition(writeDefinition(rep));
        // The written form must match the file byte for byte; on failure the first line that
        // differs is printed.
        QVERIFY2(written == bytes, qPrintable(firstDifference(bytes, written)));

        // And the written form reads back into the same model.
        TSestavaTyp again;
        QVERIFY(loadDefinitionBytes(again, written, file, {.createDetails = true}).ok());
        // sameDefinition compares the models; the detail reports are then compared one by one.
        QVERIFY(again.def.sameDefinition(rep.def));
        QCOMPARE(again.details().size(), rep.details().size());
        for (int i = 0; i < rep.details().size(); ++i)
            QVERIFY(again.details()[i]->def.sameDefinition(rep.details()[i]->def));
    }

    void fullFileModel()
    {
        TSestavaTyp rep;
        // The detail is created on the heap and attached to rep before loading, so the file's
        // detail 0 records have a report to land in.
        TSestavaTyp *det0 = new TSestavaTyp;   // attached like a form's detail component
        det0->setMaster(&rep);
        // These field names let resolveFields turn names into positions: "NAZEV" finds "nazev" at
        // index 1.
        rep.fieldNames = {QStringLiteral("EVC"), QStringLiteral("nazev"), QStringLiteral("CENA"), QStringLiteral("DRUH")};
        const LoadStatus st = loadDefinitionFile(rep, dataPath(QStringLiteral("full.pts")), {.resolveFields = true});
        QVERIFY2(st.ok(), qPrintable(st.message));
        const ReportDefinition &d = rep.def;

        QCOMPARE(d.description, QStringLiteral("Evidenční karta \"řetězu\" – žluťoučký kůň"));
        QCOMPARE(rep.Popis, d.description);
        QCOMPARE(d.version[0], 7);
        QCOMPARE(d.version[1], 51);
        // Page set-up replaced process-wide.
        QCOMPARE(processPageSetup().orientation, 1);
        QVERIFY(processPageSetup().orientationChangeable);
        QCOMPARE(processPageSetup().marginBottom, 65);
        QCOMPARE(d.columns, 2);
        QCOMPARE(d.columnGap, 12);

        // Two groups give nine sections: five fixed, then start/end of each group.
        QCOMPARE(int(d.sections.size()), 9);
        // The five fixed sections take indexes 0 to 4, and the groups' sections follow from index
        // 5, tagged S and U with the group number. The last of them, at index 8, is U1.
        QCOMPARE(d.sections[5].tag(), QStringLiteral("S0"));
        QCOMPARE(d.sections[8].tag(), QStringLiteral("U1"));
        QCOMPARE(int(d.sections[6].elements.size()), 2);
        QCOMPARE(d.groups[0].displayName(), QStringLiteral("Skupina 1"));
        // The stored group expression is normalised, and a bare field name gets a "#".
        QCOMPARE(d.groups[0].effectiveExpression(), QStringLiteral("#DRUH"));
        QVERIFY(d.groups[0].newPage);
        QVERIFY(!d.sections[7].visible);
        QCOMPARE(d.sections[8].height, 20);

        // Section options.
        QVERIFY(d.pageBreakAfterStart());
        QVERIFY(d.noHeaderOnFirstPage() && d.noHeaderOnLastPage());
        QVERIFY(d.newPageForEachBody());
        QVERIFY(d.pageBreakBeforeEnd() && d.endAlignedToFooter());
        QVERIFY(!d.noFooterOnLastPage() && d.footerOnFirstPageOnly());

        // Character grid: derived from pitch 0 and line spacing 2.
        QCOMPARE(d.grid.effectiveRasterX(), 10);
        QCOMPARE(d.grid.effectiveRasterY(), 33);
        QCOMPARE(d.grid.rasterY, 17);   // stored value kept for writing

        // Background: the file name is the rest of the line, comma included.
        QCOMPARE(d.background.fileName, QStringLiteral("C:\\obr\\pozadí, verze 2.bmp"));
        QVERIFY(d.background.own && d.background.print && d.background.limited);
        QCOMPARE(d.background.height, 400);

        // User functions.
        QCOMPARE(int(d.functions.size()), 3);
        QCOMPARE(d.functions[0].description, QStringLiteral("Součet \"cen\""));
        QCOMPARE(d.functions[0].reset, int(frGroup0));
        QCOMPARE(d.functions[0].format, 3);
        QCOMPARE(d.functions[1].initialValue, QString());
        // Quotes inside a quoted value come back as plain characters.
        QCOMPARE(d.functions[1].expression, QStringLiteral("UPPER(#NAZEV)+'\"'"));
        QCOMPARE(d.functions[2].processing, int(fpMaximum));

        // Elements.
        const auto &z = d.sections[0].elements;
        QCOMPARE(z[0].text, QStringLiteral("Revizní \"protokol\""));
        QCOMPARE(z[0].condition, QStringLiteral("&1<>'a\"b'"));
        QCOMPARE(z[0].alignment(), alCenter);
        QCOMPARE(z[1].fontColour, basicColour(4));   // navy, stored as index 4
        const auto &h = d.sections[1].elements;
        QCOMPARE(h[0].pointSize(), 72);              // -100 hundredths of an inch
        QCOMPARE(h[0].fontColour, qint32(0x0000FF)); // index 9: red
        QCOMPARE(h[1].fontColour, qint32(12345678)); // an RGB value stays a value
        QVERIFY(h[1].strikeOut());
        const auto &t = d.sections[2].elements;
        QVERIFY(t[0].trackedByName());
        QCOMPARE(t[0].reference, 1);                 // "NAZEV" found as "nazev"
        QVERIFY(t[0].multiLine() && t[0].variableHeight());
        QVERIFY(t[0].handler);
        QCOMPARE(t[0].ident, QStringLiteral("nazev"));
        QCOMPARE(t[1].reference, 1);                 // by position
        QCOMPARE(t[2].alignment(), alJustify);
        QCOMPARE(t[4].reference, 0);                 // function "Soucet"
        QCOMPARE(t[5].angle, 90);
        QCOMPARE(t[6].kind, int(ekLine));
        QCOMPARE(t[6].effectivePenStyle(), 0);
        // Edges and diagonals are flags of a line element, and the pen style is read through
        // effectivePenStyle.
        QVERIFY(t[6].edgeLeft() && t[6].edgeBottom() && !t[6].diagonalRising());
        QCOMPARE(t[7].effectivePenStyle(), 3);
        QVERIFY(t[7].diagonalRising() && t[7].diagonalFalling());
        QCOMPARE(t[8].brushColour, basicColour(11));
        QCOMPARE(t[11].kind, int(ekPicture));
        QCOMPARE(t[11].name, QStringLiteral("'Rx.bmp',#OBR,logo.bmp"));
        QVERIFY(t[11].stretch() && t[11].keepAspect() && t[11].allowChange());
        QCOMPARE(t[12].barcodeTypeName(), QStringLiteral("EAN 13"));
        QCOMPARE(t[12].barWidthCode(), 8);
        QCOMPARE(t[12].barcodeAngle, 90);
        QVERIFY(t[12].checkDigit() && t[12].printText() && !t[12].printGuards());
        QCOMPARE(t[13].resolutionFactor(), 3);
        QVERIFY(t[13].variableHeight());
        QCOMPARE(t[14].kind, int(ekDetail));
        QCOMPARE(t[15].reference, 1);

        // Detail 0 got its lines; detail 1 has no component and is dropped.
        QCOMPARE(rep.details().size(), 1);
        QCOMPARE(det0->def.description, QStringLiteral("Závady"));
        QCOMPARE(int(det0->def.functions.size()), 1);
        QCOMPARE(int(det0->def.sections[2].elements.size()), 2);
        QCOMPARE(det0->def.sections[2].elements[1].reference, 0);   // its own function "Pocet"
        // Deleting the detail removes it from its master's list, so rep keeps no pointer to it.
        delete det0;
        QVERIFY(rep.details().isEmpty());
    }

    void missingRecordsTakeDefaults()
    {
        // Loading full.pts first changes the process page set-up, so the next load can show that
        // it is kept.
        TSestavaTyp first;
        QVERIFY(loadDefinitionFile(first, dataPath(QStringLiteral("full.pts"))).ok());
        const PageSetup before = processPageSetup();

        TSestavaTyp rep;
        // The column count set to 4 before loading returns to 1: a load starts from defaults, not
        // from what the report held.
        rep.def.columns = 4;
        const LoadStatus st = loadDefinitionFile(rep, dataPath(QStringLiteral("elementsonly.pts")));
        QVERIFY2(st.ok(), qPrintable(st.message));
        QCOMPARE(rep.def.columns, 1);
        QCOMPARE(int(rep.def.sections.size()), 5);
        // A file without section records leaves all five fixed sections hidden and zero in height.
        for (const TOddilSestavy &s : rep.def.sections) {
            QVERIFY(!s.visible);
            QCOMPARE(s.height, 0);
        }
        QCOMPARE(int(rep.def.sections[2].elements.size()), 1);
        // Without a version record, the version takes fixed default numbers.
        QCOMPARE(rep.def.version[0], 7);
        QCOMPARE(rep.def.version[2], 8);
        // The page set-up stays as the previous definition left it.
        QVERIFY(processPageSetup() == before);
        // The report's own copy of the page set-up equals the process-wide one.
        QVERIFY(rep.def.pageSetup == before);
        // The description falls back to a fixed default text.
        QCOMPARE(rep.Popis, QStringLiteral("Tisková úloha VAMEL"));
    }

    void detailLeavesPageSetupAlone()
    {
        TSestavaTyp master;
        QVERIFY(loadDefinitionFile(master, dataPath(QStringLiteral("simple.pts"))).ok());
        const PageSetup before = processPageSetup();
        TSestavaTyp detail;
        // A detail's definition never changes the process page set-up, even when its file holds
        // one.
        detail.setMaster(&master);
        QVERIFY(loadDefinitionFile(detail, dataPath(QStringLiteral("full.pts"))).ok());
        QVERIFY(processPageSetup() == before);
        QCOMPARE(detail.def.columns, 2);               // columns are the detail's own
        QVERIFY(detail.def.sections[1].elements.empty());   // no page header in a detail
        QVERIFY(detail.def.sections[4].elements.empty());
    }

    void oldFileRenumbersSystemValues()
    {
        TSestavaTyp rep;
        QVERIFY(loadDefinitionFile(rep, dataPath(QStringLiteral("old.pts"))).ok());
        const auto &h = rep.def.sections[1].elements;
        QCOMPARE(h[0].reference, 3);   // page number stays
        QCOMPARE(h[1].reference, 5);   // 4 and above move up: page count took 4
        QCOMPARE(h[2].reference, 6);
        // Version 0: no paper size in the page set-up record.
        QCOMPARE(processPageSetup().orientation, 1);
        QCOMPARE(processPageSetup().paperWidth, 826);
        QCOMPARE(processPageSetup().marginLeft, 50);
        QCOMPARE(processPageSetup().marginBottom, 70);
        // Written in the current format, it reads back without a second shift.
        TSestavaTyp again;
        QVERIFY(loadDefinitionBytes(again, encodeDefinition(writeDefinition(rep)), QStringLiteral("x")).ok());
        QCOMPARE(again.def.sections[1].elements[1].reference, 5);
    }

    void fieldReferences()
    {
        // Four text element records for the body: a known name in other case, an unknown name, a
        // position outside the field list and one with reference 1.
        const QByteArray bytes = cp1250Lines(QStringLiteral(
            "T,2,Cena,0,0,10,10,Arial,10,0,0,0,0,0,\"\",0,0,0,\"\",0,\"\"\n"
            "T,2,NEEXISTUJE,0,0,10,10,Arial,10,0,0,0,0,0,\"\",0,0,0,\"\",0,\"\"\n"
            "T,3,7,0,0,10,10,Arial,10,0,0,0,0,0,\"\",0,0,0,\"\",0,\"\"\n"
            "T,2,1,0,0,10,10,Arial,10,0,0,0,0,0,\"\",0,0,0,\"\",0,\"\""));
        TSestavaTyp rep;
        rep.fieldNames = {QStringLiteral("EVC"), QStringLiteral("CENA")};
        // The records are loaded with resolveFields against two fields, EVC and CENA.
        QVERIFY(loadDefinitionBytes(rep, bytes, QStringLiteral("x"), {.resolveFields = true}).ok());
        const auto &t = rep.def.sections[2].elements;
        // "Cena" matches "CENA" regardless of case, giving position 1.
        QCOMPARE(t[0].reference, 1);
        QCOMPARE(t[1].reference, 0);   // unknown name: first field
        QCOMPARE(t[1].referenceName, QStringLiteral("NEEXISTUJE"));   // and still written by name
        QCOMPARE(t[2].reference, 0);   // position outside the list
        QCOMPARE(t[3].reference, 1);

        // Without a field list, positions are kept as stored.
        TSestavaTyp raw;
        QVERIFY(loadDefinitionBytes(raw, bytes, QStringLiteral("x")).ok());
        QCOMPARE(raw.def.sections[2].elements[2].reference, 7);
        // Writing keeps each reference in the form it was read: position 7 as a number and the
        // unknown name as a name.
        QVERIFY(encodeDefinition(writeDefinition(raw)).contains("T,3,7,"));
        QVERIFY(encodeDefinition(writeDefinition(raw)).contains("T,2,NEEXISTUJE,"));
    }

    void groupExpressionNormalised_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("effective");
        // A bare stored number is one less than its "#" reference, so 3 becomes #4.
        QTest::newRow("field number") << "3" << "#4";
        QTest::newRow("field name") << "DRUH" << "#DRUH";
        QTest::newRow("name with _ and $") << "_a$1" << "#_a$1";
        // Anything that is not a bare name or number stays as written.
        QTest::newRow("expression") << "#1+#2" << "#1+#2";
        QTest::newRow("reference") << "#DRUH" << "#DRUH";
        QTest::newRow("call") << "LEFT(#1,2)" << "LEFT(#1,2)";
        QTest::newRow("empty") << "" << "";
    }
    void groupExpressionNormalised()
    {
        QFETCH(QString, stored);
        QFETCH(QString, effective);
        TPolSkup g;
        g.expression = stored;
        QCOMPARE(g.effectiveExpression(), effective);
    }

    void quotesAndLineBreaksSurviveWriting()
    {
        TSestavaTyp rep;
        TSiReportElement e;
        e.kind = ekText;
        // Each text here holds quotes or commas, the characters that delimit and separate the
        // fields of a record.
        e.text = QStringLiteral("Text \"v uvozovkách\", s čárkou");
        e.condition = QStringLiteral("&1 <> '\"'");
        e.ident = QStringLiteral("a\"b");
        e.fontName = QStringLiteral("Font, s čárkou");
        rep.def.sections[2].elements.push_back(e);
        TSiReportElement multi = e;
        // Both "\r\n" and "\n" appear, to check that a break of either kind becomes a single
        // blank.
        multi.text = QStringLiteral("první řádek\r\ndruhý\ntřetí");
        rep.def.sections[2].elements.push_back(multi);
        TRadekFunkce fn;
        fn.name = QStringLiteral("F1");
        fn.description = QStringLiteral("popis \"x\"");
        fn.expression = QStringLiteral("'\"'+'a,b'");
        fn.initialValue = QStringLiteral("\"");
        rep.def.functions.push_back(fn);
        // The background file name is stored as the rest of its line, so a comma and a quote in it
        // must survive too.
        rep.def.background.fileName = QStringLiteral("a,b\",c.bmp");

        const TPredloha lines = writeDefinition(rep);
        // A line break inside a text cannot be stored; it becomes a blank
        // instead of breaking the record in two.
        for (const QString &l : lines)
            QVERIFY(!l.contains(u'\n') && !l.contains(u'\r'));
        TSestavaTyp back;
        // takeOverDefinition reads the written lines directly, without going through bytes or a
        // file.
        const LoadStatus st = takeOverDefinition(back, lines, QStringLiteral("x"));
        QVERIFY2(st.ok(), qPrintable(st.message));
        const TSiReportElement &r = back.def.sections[2].elements[0];
        QCOMPARE(r.text, e.text);
        QCOMPARE(r.condition, e.condition);
        QCOMPARE(r.ident, e.ident);
        QCOMPARE(r.fontName, e.fontName);
        // "\r\n" gives one blank, not two: "první řádek\r\ndruhý" reads back as "první řádek
        // druhý".
        QCOMPARE(back.def.sections[2].elements[1].text, QStringLiteral("první řádek druhý třetí"));
        QCOMPARE(back.def.functions[0].description, fn.description);
        QCOMPARE(back.def.functions[0].expression, fn.expression);
        QCOMPARE(back.def.functions[0].initialValue, fn.initialValue);
        QCOMPARE(back.def.background.fileName, rep.def.background.fileName);
    }

    void pictureNamesWrittenWithoutFolders()
    {
        TSestavaTyp rep;
        TSiReportElement p;
        p.kind = ekPicture;
        // A quoted file, the expression #OBR and a bare file, separated by commas. Each file part
        // loses its folder, while the expression is kept.
        p.name = QStringLiteral("'C:\\Tavo\\reports\\Rx.bmp',#OBR,D:\\x\\logo.bmp");
        rep.def.sections[2].elements.push_back(p);
        // The picture element's record is found by its leading "T,11,".
        const QString line = writeDefinition(rep).filter(QStringLiteral("T,11,")).value(0);
        QVERIFY2(line.contains(QStringLiteral("\"'Rx.bmp',#OBR,logo.bmp\"")), qPrintable(line));
    }

    void userFunctionDefaults()
    {
        // The first record has an empty name and few fields. The second is named Druha and carries
        // a format the loader rejects.
        const QByteArray bytes = cp1250Lines(QStringLiteral("F,0,,\"\",0\nF,5,Druha,\"\",1,\"x\",0,\"1\",0,,,9"));
        TSestavaTyp rep;
        QVERIFY(loadDefinitionBytes(rep, bytes, QStringLiteral("x")).ok());
        const TRadekFunkce &a = rep.def.functions[0];
        // An empty name becomes Funkce1, and the description defaults to the name.
        QCOMPARE(a.name, QStringLiteral("Funkce1"));
        QCOMPARE(a.description, QStringLiteral("Funkce1"));
        QCOMPARE(a.initialValue, QStringLiteral("0"));
        QCOMPARE(a.width, 15);
        QCOMPARE(a.decimals, 2);
        // Width 15, two decimals and format 2 are the values taken when they are missing.
        QCOMPARE(a.format, 2);
        const TRadekFunkce &b = rep.def.functions[1];
        QCOMPARE(b.description, QStringLiteral("Druha"));
        QCOMPARE(b.format, 2);   // out of range
        // displayText combines the name and the description.
        QCOMPARE(b.displayText(), QStringLiteral("Funkce Druha - Druha"));
    }

    void fontCeSuffix()
    {
        TSiReportElement e;
        e.fontName = QStringLiteral("Arial CE");
        e.charset = 0;
        QString family;
        int cs = 0;
        // "Arial CE" is not installed but "Arial" is, so the suffix is dropped, and the CE suffix
        // sets character set 238 in place of the stored 0.
        e.effectiveFont([](const QString &n) { return n == QLatin1String("Arial"); }, family, cs);
        QCOMPARE(family, QStringLiteral("Arial"));
        QCOMPARE(cs, 238);
        e.fontName = QStringLiteral("Times CYR");
        // When no font is installed the suffix is still stripped, and CYR gives character set 204.
        e.effectiveFont([](const QString &) { return false; }, family, cs);
        QCOMPARE(family, QStringLiteral("Times"));
        QCOMPARE(cs, 204);
        e.fontName = QStringLiteral("Arial CE");
        // When the full name is installed it is used as is, and the stored character set 0 stays.
        e.effectiveFont([](const QString &) { return true; }, family, cs);
        QCOMPARE(family, QStringLiteral("Arial CE"));   // installed: used as it is
        QCOMPARE(cs, 0);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        const QByteArray good = readBytes(dataPath(QStringLiteral("simple.pts")));
        // Searching back from size - 3 skips the file's final "\r\n", so this finds the end of the
        // line before the last; adding 2 gives the start of the last line.
        const int lastLineStart = good.lastIndexOf("\r\n", good.size() - 3) + 2;
        QTest::newRow("cut inside the last record") << good.left(good.size() - 12) << 15;
        QTest::newRow("cut after a number") << good.left(lastLineStart + 40) << 15;
        QTest::newRow("cut inside a quoted text") << good.left(lastLineStart + 46) << 15;
        QByteArray nul = good;
        nul[good.indexOf("Arial")] = '\0';
        QTest::newRow("NUL byte") << nul << 12;
        QByteArray undefinedByte = good;
        undefinedByte[good.indexOf("Strana")] = char(0x98);
        QTest::newRow("byte outside Windows-1250") << undefinedByte << 15;
        QByteArray quote = good;
        quote.replace(tz::encode(QStringLiteral("\"Přehled\"")), tz::encode(QStringLiteral("\"Přehled")));
        QTest::newRow("unterminated quote") << quote << 12;
        QTest::newRow("cut record in a detail")
            << QByteArray("I,0,\"x\"\r\nD0,T,2,POPIS,0,0,500,20,Arial CE,9,0,0,16,0,238,\"\",0,0") << 2;
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        TSestavaTyp rep;
        // A good definition is loaded first, so the failed load can be checked against it.
        QVERIFY(loadDefinitionFile(rep, dataPath(QStringLiteral("simple.pts")), {.createDetails = true}).ok());
        const ReportDefinition before = rep.def;
        const LoadStatus st = loadDefinitionBytes(rep, bytes, QStringLiteral("karta.pts"), {.createDetails = true});
        // The error code, the line number and a message naming both the file and "řádek N"
        // pinpoint the fault.
        QCOMPARE(st.code, seCteniPredlohy);
        QCOMPARE(st.line, line);
        QVERIFY2(st.message.contains(QStringLiteral("karta.pts")) && st.message.contains(QStringLiteral("řádek %1").arg(line)),
                 qPrintable(st.message));
        // Nothing half-loaded: the report keeps its previous definition.
        QVERIFY(rep.def.sameDefinition(before));
        // No detail reports are left over either.
        QVERIFY(rep.details().isEmpty());
    }

    void lastLineWithoutLineEndIsAcceptedWhenComplete()
    {
        QByteArray good = readBytes(dataPath(QStringLiteral("simple.pts")));
        // chop(2) removes the last record's "\r\n". A complete last record is still taken, giving
        // section 4 its one element.
        good.chop(2);
        TSestavaTyp rep;
        QVERIFY(loadDefinitionBytes(rep, good, QStringLiteral("x")).ok());
        QCOMPARE(int(rep.def.sections[4].elements.size()), 1);
    }

    void missingAndUnreadableFiles()
    {
        TSestavaTyp rep;
        const LoadStatus st = loadDefinitionFile(rep, QStringLiteral("/nonexistent/karta.pts"));
        QCOMPARE(st.code, seCteniPredlohy);
        QCOMPARE(st.message, QStringLiteral("Nebyl nalezen soubor s předlohou tiskové sestavy \"/nonexistent/karta.pts\""));
        QTemporaryDir dir;
        // A folder exists but cannot be read as a file, so it gets a different message from a
        // missing path.
        const LoadStatus dirSt = loadDefinitionFile(rep, dir.path());   // exists, but is not a readable file
        QCOMPARE(dirSt.code, seCteniPredlohy);
        QVERIFY(!dirSt.message.startsWith(QStringLiteral("Nebyl nalezen")));
    }

    void saveKeepsBackupAndReplacesAtomically()
    {
        QTemporaryDir dir;
        // The data file is copied first, so the save can overwrite the copy.
        const QString path = dir.filePath(QStringLiteral("karta.pts"));
        QVERIFY(QFile::copy(dataPath(QStringLiteral("simple.pts")), path));
        TSestavaTyp rep;
        QVERIFY(loadDefinitionFile(rep, path).ok());
        rep.def.description = QStringLiteral("Změněno");
        QVERIFY(saveDefinitionFile(rep, path).ok());
        // The backup takes the file's base name with .BAK and holds the bytes the file had before
        // the save.
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("karta.BAK"))), readBytes(dataPath(QStringLiteral("simple.pts"))));
        TSestavaTyp back;
        QVERIFY(loadDefinitionFile(back, path).ok());
        QCOMPARE(back.def.description, QStringLiteral("Změněno"));

        // A folder that does not exist makes the save fail with seUkladaniPredlohy and a message
        // starting with a fixed sentence.
        const LoadStatus bad = saveDefinitionFile(rep, dir.filePath(QStringLiteral("chybi/karta.pts")));
        QCOMPARE(bad.code, seUkladaniPredlohy);
        QVERIFY(bad.message.startsWith(QStringLiteral("Soubor s předlohou se nepodařilo uložit.")));
    }

    void paperFormats()
    {
        TListFormatu list;
        // There are 17 built-in formats; find returns the index of the one with the given width
        // and height, 7 for 826 x 1169.
        QCOMPARE(list.formats().size(), 17);
        QCOMPARE(list.formats()[0].name, QStringLiteral("Skládaný (8.5 x 12\")"));
        QCOMPARE(list.find(826, 1169), 7);
        QCOMPARE(list.formats()[14].name, QStringLiteral("Obálka otoč.(114 x 162 mm)"));

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("SestDLL.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The ini declares two formats but gives only Format1. Its name contains a comma, so
            // the last two fields are taken as the numbers.
            f.write(tz::encode(QStringLiteral("[Navrhar]\r\nMrizka=1\r\n[FormatyPapiru]\r\nPocetFormatu=2\r\n"
                                              "Format1=Štítek, malý,400,200\r\n"),
                               tz::CodePage::Cp1250));
        }
        QVERIFY(list.loadUserFormats(ini));
        // 17 built-in plus 2 declared give 19.
        QCOMPARE(list.formats().size(), 19);
        QCOMPARE(list.formats()[17].name, QStringLiteral("Štítek, malý"));
        QCOMPARE(list.formats()[17].height, 200);
        QCOMPARE(list.formats()[18].name, QStringLiteral("Uživat. unknown"));   // missing key
        list.add({QStringLiteral("Role"), 300, 3000});
        // Saving rewrites the format section with PocetFormatu=3 and keeps the other sections.
        QVERIFY(list.saveUserFormats(ini));
        TListFormatu back;
        QVERIFY(back.loadUserFormats(ini));
        // 17 built-in plus 3 user formats read back give 20.
        QCOMPARE(back.formats().size(), 20);
        QCOMPARE(back.formats()[19].width, 300);
        // The ini is written in Windows-1250, so it is decoded with that code page.
        const QString text = tz::decode(readBytes(ini), tz::CodePage::Cp1250);
        QVERIFY(text.contains(QStringLiteral("[Navrhar]\r\nMrizka=1")));   // other sections kept
        QVERIFY(text.contains(QStringLiteral("PocetFormatu=3")));
    }

    void renumberingFunctionsKeepsEveryReference()
    {
        // Three functions A, B and C. The shifts below show that "@n" in texts counts from 1,
        // while element references count from 0.
        ReportDefinition d;
        for (const char *name : {"A", "B", "C"}) {
            TRadekFunkce f;
            f.name = QLatin1String(name);
            d.functions.push_back(f);
        }
        // "@B" refers by name and "@12" points beyond the three functions; only the numbers are
        // renumbered.
        d.functions[2].expression = QStringLiteral("@1+@2+@B+@12");
        d.addGroup(QStringLiteral("@2"));
        TSiReportElement cond;
        cond.kind = ekText;
        cond.condition = QStringLiteral("@3>0 AND '@2'<>''");
        TSiReportElement code;
        code.kind = ekBarcode;
        code.name = QStringLiteral("NUMTOSTR(@2)");
        TSiReportElement pic;
        pic.kind = ekPicture;
        pic.name = QStringLiteral("'a.bmp',@3");
        TSiReportElement fnB;
        fnB.kind = ekFunction;
        fnB.reference = 1;
        TSiReportElement fnC = fnB;
        fnC.reference = 2;
        d.sections[2].elements = {cond, code, pic, fnB, fnC};

        TRadekFunkce first;
        first.name = QStringLiteral("Novy");
        // Inserting at 0 moves every "@n" up by one, "@12" and the quoted "'@2'" included. Element
        // references move up as well, so fnB goes from 1 to 2.
        d.insertFunction(0, first);
        QCOMPARE(d.functions[3].expression, QStringLiteral("@2+@3+@B+@13"));   // names stay, numbers shift
        QCOMPARE(d.groups[0].expression, QStringLiteral("@3"));
        QCOMPARE(d.sections[2].elements[0].condition, QStringLiteral("@4>0 AND '@3'<>''"));
        QCOMPARE(d.sections[2].elements[1].name, QStringLiteral("NUMTOSTR(@3)"));
        QCOMPARE(d.sections[2].elements[2].name, QStringLiteral("'a.bmp',@4"));
        QCOMPARE(d.sections[2].elements[3].reference, 2);
        QCOMPARE(d.sections[2].elements[4].reference, 3);

        // Index 2 now holds B. References to B become @0 in texts and -1 in elements, and higher
        // ones move down: @4 becomes @3, @13 becomes @12, and fnC goes from 3 to 2.
        d.removeFunction(2);   // "B"
        QCOMPARE(d.functions.size(), size_t(3));
        QCOMPARE(d.functions[2].name, QStringLiteral("C"));
        QCOMPARE(d.functions[2].expression, QStringLiteral("@2+@0+@B+@12"));
        QCOMPARE(d.groups[0].expression, QStringLiteral("@0"));
        QCOMPARE(d.sections[2].elements[0].condition, QStringLiteral("@3>0 AND '@0'<>''"));
        QCOMPARE(d.sections[2].elements[3].reference, -1);
        QCOMPARE(d.sections[2].elements[4].reference, 2);

        // A function element pointing at a removed function stays so through the file.
        TSestavaTyp rep;
        rep.def = d;
        TSestavaTyp back;
        // The written lines are read back with takeOverDefinition, and the -1 survives the round
        // trip.
        QVERIFY(takeOverDefinition(back, writeDefinition(rep), QStringLiteral("x")).ok());
        QCOMPARE(back.def.sections[2].elements[3].reference, -1);
        // A -1 reference yields no function value.
        QVERIFY(!back.functionValue(-1).has_value());
    }

    void groupsAddAndRemove()
    {
        ReportDefinition d;
        d.addGroup(QStringLiteral("A"));
        d.addGroup(QStringLiteral("B"));
        d.addGroup(QStringLiteral("C"));
        // endSection gives the index of group C's end section; the height 33 marks it.
        d.sections[d.groups[2].endSection()].height = 33;
        // Three groups make 5 + 3 * 2 = 11 sections. Removing group 0 leaves 9, with C renumbered
        // to 1 and its end section now at index 8, tagged U1.
        d.removeGroup(0);
        QCOMPARE(int(d.sections.size()), 9);
        QCOMPARE(d.groups[1].expression, QStringLiteral("C"));
        QCOMPARE(d.groups[1].number, 1);
        QCOMPARE(d.sections[8].height, 33);
        QCOMPARE(d.sections[8].tag(), QStringLiteral("U1"));
    }
    // The installed evidence cards: the item's picture stands clear of every
    // rule line of its section, and a card running onto a second page starts
    // it with a header of the card's title and the item's number (not on the
    // first page, which has its own).
    void evidenceCardsLayout_data()
    {
        QTest::addColumn<QString>("file");
        // Each installed file matching ev*.pts becomes one row; fewer than 15 files fails the data
        // function.
        const QStringList names = QDir(QStringLiteral(TZ_INSTALLED_REPORTS)).entryList({QStringLiteral("ev*.pts")}, QDir::Files);
        QVERIFY(names.size() >= 15);
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n;
    }
    void evidenceCardsLayout()
    {
        QFETCH(QString, file);
        TSestavaTyp rep;
        const LoadStatus st = loadDefinitionFile(rep, QStringLiteral(TZ_INSTALLED_REPORTS "/") + file);
        QVERIFY2(st.ok(), qPrintable(st.message));
        for (const TOddilSestavy &sec : rep.def.sections) {
            for (const TSiReportElement &pic : sec.elements) {
                // Pictures whose name contains "Logox" are exempt from the check.
                if (pic.kind != ekPicture || pic.name.contains(QLatin1String("Logox")))
                    continue;
                for (const TSiReportElement &r : sec.elements) {
                    if (r.kind != ekLine && r.kind != ekFrame)
                        continue;
                    // A rule counts only if it overlaps the picture horizontally. Its top and
                    // bottom must then lie strictly above or below the picture: for a picture
                    // spanning 100 to 150, a rule at 150 fails and one at 151 passes.
                    const bool across = r.left < pic.left + pic.width && r.left + r.width > pic.left;
                    for (int y : {r.top, r.top + r.height})
                        QVERIFY2(!across || y < pic.top || y > pic.top + pic.height,
                                 qPrintable(QStringLiteral("%1: the picture %2..%3 covers the rule at %4")
                                                .arg(sec.tag())
                                                .arg(pic.top)
                                                .arg(pic.top + pic.height)
                                                .arg(y)));
                }
            }
        }
        const TOddilSestavy &header = rep.def.sections[1];
        QVERIFY(header.visible && header.height > 0);
        // The header must be visible and have height, yet be suppressed on the first page.
        QVERIFY(rep.def.noHeaderOnFirstPage());
        QStringList shown;
        for (const TSiReportElement &e : header.elements)
            shown << (e.kind == ekField ? QStringLiteral("#") + e.referenceName : e.text);
        QVERIFY2(shown.join('|').contains(QStringLiteral("Evidenční karta")), qPrintable(shown.join('|')));
        // The item's number may come from any of these field names, since the installed cards use
        // different ones.
        QVERIFY2(shown.join('|').contains(QRegularExpression(QStringLiteral("#(EVID_C|Evid_C|EVID_C_SET|OZNACENI)"))),
                 qPrintable(shown.join('|')));
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestDefinitionFile)
#include "tst_definitionfile.moc"
