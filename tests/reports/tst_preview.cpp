// The preview window and printing, offscreen: page navigation and keys, zoom,
// saving (PDF, HTML, SVG, a failing file), printing from the preview (range,
// copies, print to file, text-only printers), no printer installed, the print
// options for a small medium, the progress window's "Přerušit" and the
// engine's message boxes.
#include "printdialogs.h"
#include "printing.h"
#include "progresswindow.h"
#include "reporttestutil.h"
#include "reportwindows.h"

#include "codepage.h"
#include "exporter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace tz::rep;
using namespace tz::rep::gui;

namespace {

// 20 rows, 9 bodies of 100 per page between a header and a footer of 30 on
// A4 portrait: 3 pages.
MemoryDataSource rows(int n = 20)
{
    // One column, NAZEV, which the body's text element in useDefinition prints; the saving and
    // printing tests then search the output for the row texts built below.
    MemoryDataSource s({{QStringLiteral("NAZEV")}});
    // Rows are numbered from 1, so row i carries "Řádek i". With n = 0 the source has no rows at
    // all.
    for (int i = 1; i <= n; ++i)
        s.addRow({QStringLiteral("Řádek %1").arg(i)});
    return s;
}

// Page sizes in these definition lines are in hundredths of an inch: 826 x 1169 is the 8.26 x
// 11.69 inch sheet that printGraphicCopiesAndSmallMedium reads back from the printer. bodyHeight
// changes only the body band, so callers can fit more rows on a page.
void useDefinition(TSestava &rep, int bodyHeight = 100)
{
    // The engine reads the definition from the Predloha lines assigned below.
    rep.IsStored = true;
    // The lines are, in order: general settings, the paper line, five band lines (the body band's
    // height comes from bodyHeight), then a header text, the NAZEV body field and a page-number
    // footer. The header text mixes braces, angle brackets and an ampersand, and saving() checks
    // that HTML output escapes them.
    rep.Predloha = {QStringLiteral("I,1,7,51,8"),
                    QStringLiteral("I,2,0,826,1169,50,50,70,70,1,0"),
                    QStringLiteral("I,3,0,0,0,0"),
                    QStringLiteral("I,3,1,1,30,0"),
                    QStringLiteral("I,3,2,1,%1,0").arg(bodyHeight),
                    QStringLiteral("I,3,3,0,0,0"),
                    QStringLiteral("I,3,4,1,30,0"),
                    tzt::text("H", 1, "0", 0, 0, 300, 20, "Hlava {a} <b> & c"),
                    tzt::text("T", 2, "NAZEV", 0, 10, 300, 20),
                    tzt::text("P", 5, "3", 0, 5, 200, 20, "Strana %d")};
}

// Counts the pages of a PDF written by a test. Returns -1 when the file cannot be opened or does
// not start like a PDF, so a failed or empty write never looks like a real page count.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The whole file is read at once and decoded as Latin-1, which maps every byte to one
    // character, so binary streams cannot break the regular expression search.
    const QByteArray b = f.readAll();
    if (!b.startsWith("%PDF-"))
        return -1;
    // The negative lookahead keeps "/Type /Pages" (the page tree) and any longer name from being
    // counted. For example "/Type/Page " matches, while "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(b).count(page));
}

// Tells a drawn page from a blank one. Any pixel darker than mid-grey (below 128 after conversion
// to 8-bit grey) counts as ink. A null or zero-sized image has no rows, so it returns false.
bool hasInk(const QImage &img)
{
    // Converting to grey first means coloured output and any source format are both reduced to one
    // byte per pixel that the loop can compare.
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y) {
        const uchar *line = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (line[x] < 128)
                return true;
    }
    return false;
}

// Runs `act` on the next modal widget of type T.
template <class T>
void whenModal(QObject *ctx, std::function<void(T *)> act)
{
    // The timer has ctx as its parent, so it is destroyed with ctx even if no matching modal
    // widget ever shows up. It must be armed before the blocking call (exec, Preview, messageBox),
    // because it fires inside that call's own event loop.
    auto *timer = new QTimer(ctx);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, ctx, [timer, act] {
        // Polls every 10 ms. Widgets that are not modal, or are of another type, are ignored and
        // the timer keeps waiting.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped and scheduled for deletion before act runs. act may start
            // nested event loops (a second Preview, a key press that closes the window), and the
            // timer must not fire again inside them.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Counts Show events on the object it filters. It returns false so the window still receives the
// event and behaves as it would without the filter.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++count;
        return false;
    }
};

// Turns a fixed list into the catalog callback the engine asks for its printers. An empty list is
// how noPrinter simulates a system with no printer installed. In printDialog the entry whose last
// field is true is the one the dialog preselects.
PrinterCatalog printers(QList<PrinterEntry> list)
{
    return [list] { return list; };
}

} // namespace

// Each test composes its own report from rows() and useDefinition, then drives the preview window,
// the print dialog or the printing functions directly. Dialogs are replaced through the window's
// runPrintDialog, chooseFile and askPage members, and through the engine's global setters.
class TestPreview : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;

private slots:
    // init runs before each test function, and before each row of data-driven ones. Every row
    // therefore starts with default page setup, an empty temporary folder and one default printer.
    void init()
    {
        resetProcessPageSetup();
        // A fresh folder per row keeps files from one saving row out of the next row's entryList
        // comparison.
        m_tmp = std::make_unique<QTemporaryDir>();
        setPrinterCatalog(printers({{QStringLiteral("Laser"), QStringLiteral("HP LaserJet"), QStringLiteral("usb:"), true}}));
        setFitChooser({});
    }
    void cleanup()
    {
        // Many of these handlers are lambdas that capture test locals by reference. Clearing them
        // after each test stops a later test from calling into a finished test's stack.
        setPrinterCatalog({});
        setFitChooser({});
        setOutputBackend({});
        setMessageHandler({});
        setProgressHandler({});
        setProgressEndHandler({});
    }

    // startPage and endPage limit which composed pages the preview offers, and 9999 is past the
    // last page. first and last are the page numbers the preview must then show, taken from the
    // 3-page report.
    void pageNavigation_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("endPage");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("all pages") << 1 << 9999 << 1 << 3;
        QTest::newRow("EndPage 2") << 1 << 2 << 1 << 2;
        QTest::newRow("StartPage 2") << 2 << 9999 << 2 << 3;
    }
    void pageNavigation()
    {
        QFETCH(int, startPage);
        QFETCH(int, endPage);
        QFETCH(int, first);
        QFETCH(int, last);
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        rep.startPage = startPage;
        rep.endPage = endPage;
        // The report is composed once here. The preview window only shows pages that already exist
        // in rep.pages.
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Prohlížení sestavy před tiskem"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.zoom(), 100);
        QCOMPARE(w.currentPage(), first);
        QCOMPARE(w.lastPage(), last);
        QCOMPARE(w.currentPageLabel()->text(), QStringLiteral("Aktuální stránka: %1").arg(first));
        QCOMPARE(w.pageCountLabel()->text(), QStringLiteral("Celkem stran: %1").arg(last));
        // actions lead only where there is somewhere to go
        QVERIFY(!w.action("APrvni")->isEnabled());
        QVERIFY(!w.action("APredchozi")->isEnabled());
        QVERIFY(w.action("ANasledujici")->isEnabled());
        // From the first page one step forward. For "StartPage 2" that is page 3, which is also
        // the last page.
        w.action("ANasledujici")->trigger();
        QCOMPARE(w.currentPage(), first + 1);
        w.action("APosledni")->trigger();
        QCOMPARE(w.currentPage(), last);
        QVERIFY(!w.action("ANasledujici")->isEnabled());
        QVERIFY(!w.action("APosledni")->isEnabled());
        QCOMPARE(w.currentPageLabel()->text(), QStringLiteral("Aktuální stránka: %1").arg(last));
        // keys: Page Up / Page Down, with Ctrl to the first / last page
        QTest::keyClick(&w, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(w.currentPage(), first);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentPage(), first + 1);
        QTest::keyClick(&w, Qt::Key_PageUp);
        QCOMPARE(w.currentPage(), first);
        QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(w.currentPage(), last);
        // "Zobrazit stránku ..." asks with the current page and keeps to the pages shown
        for (const auto &[asked, shown] : std::vector<std::pair<int, int>>{{0, first}, {99, last}, {2, 2}, {-5, first}}) {
            int offered = -1;
            // The stub records the page the window offers as the starting value, then answers with
            // the page under test.
            w.askPage = [&](int current) {
                offered = current;
                return std::optional<int>(asked);
            };
            const int before = w.currentPage();
            w.action("AZobrazitStranku")->trigger();
            // The dialog is offered the page that was current before the action, not a fixed first
            // page.
            QCOMPARE(offered, before);
            QCOMPARE(w.currentPage(), shown);
        }
        // the composed report keeps all its pages whatever is shown
        QCOMPARE(rep.pages.pageCount(), 3);
    }

    void pagesAreDrawn()
    {
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep);
        // pageImage renders the current page. Page 1 holds the header and rows 1 to 9, page 3 only
        // the last rows, so the two images must differ.
        const QImage one = w.pageImage();
        QVERIFY(hasInk(one));
        w.goToPage(3);
        const QImage three = w.pageImage();
        QVERIFY(hasInk(three));
        QVERIFY(one != three);
        // an empty page (a report with nothing on it) stays white
        TSestava empty;
        empty.IsStored = true;
        // Only a body band of height 20 and no elements, over a source with no rows, so nothing
        // can draw on the single page.
        empty.Predloha = {QStringLiteral("I,3,2,1,20,0")};
        MemoryDataSource none({{QStringLiteral("X")}});
        empty.dataSource = &none;
        QCOMPARE(empty.run(), seOK);
        TFormSestP e(empty);
        QVERIFY(!hasInk(e.pageImage()));
    }

    // Levels the preview knows are kept as asked. Any other value, including 0, falls back to 100.
    void zoom_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("used");
        QTest::newRow("32") << 32 << 32;
        QTest::newRow("83") << 83 << 83;
        QTest::newRow("200") << 200 << 200;
        QTest::newRow("300") << 300 << 300;
        QTest::newRow("unknown 77") << 77 << 100;
        QTest::newRow("unknown 0") << 0 << 100;
    }
    void zoom()
    {
        QFETCH(int, asked);
        QFETCH(int, used);
        MemoryDataSource src = rows(3);
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep, asked);
        QCOMPARE(w.zoom(), used);
        const double dpi = w.logicalDpiX();
        // Sheet size is paper size in hundredths of an inch times logical DPI times zoom percent,
        // divided by 10000 and rounded by adding 0.5. At 96 DPI and 100 %, the width is 826*96/100
        // = 792.96, which becomes 793, and the height is 1122.24, which becomes 1122.
        QCOMPARE(w.sheetSize().width(), int(826 * dpi * used / 10000.0 + 0.5));
        QCOMPARE(w.sheetSize().height(), int(1169 * dpi * used / 10000.0 + 0.5));
        // exactly the current zoom is checked
        for (int z : TFormSestP::zoomLevels())
            QCOMPARE(w.action(QStringLiteral("AZoom%1").arg(z))->isChecked(), z == used);
        // a zoom action switches
        w.action("AZoom50")->trigger();
        QCOMPARE(w.zoom(), 50);
        // The page image is in device pixels, so the device pixel ratio enters. At 50 %, 96 DPI
        // and ratio 1, the width is 826*96/200 = 396.48, which gives 396.
        QCOMPARE(w.pageImage().width(), int(826 * dpi * w.devicePixelRatioF() / 200.0 + 0.5));
    }

    // written lists the files expected in the folder. A name without an extension gets ".pdf".
    // All-pages HTML and SVG exports number the chosen name before its extension, one file per
    // page: s1 to s3 for the 3 pages.
    void saving_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("pdf") << "APdf" << "sestava.pdf" << QStringList{"sestava.pdf"};
        QTest::newRow("pdf without extension") << "APdf" << "bez" << QStringList{"bez.pdf"};
        QTest::newRow("text") << "AUlozitText" << "s.txt" << QStringList{"s.txt"};
        QTest::newRow("rtf") << "AUlozitRtf" << "s.rtf" << QStringList{"s.rtf"};
        QTest::newRow("html, this page") << "AUlozitHtmlStranku" << "s.html" << QStringList{"s.html"};
        QTest::newRow("html, all pages") << "AUlozitHtmlVse" << "s.html" << QStringList{"s1.html", "s2.html", "s3.html"};
        QTest::newRow("svg, this page") << "AUlozitSvgStranku" << "s.svg" << QStringList{"s.svg"};
        QTest::newRow("svg, all pages") << "AUlozitSvgVse" << "s.svg" << QStringList{"s1.svg", "s2.svg", "s3.svg"};
    }
    void saving()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, chosen);
        QFETCH(QStringList, written);
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        tzt::MessageRecorder messages;
        TFormSestP w(rep);
        // Page 2 is made current so that the "this page" exports can be told apart from exports of
        // page 1.
        w.goToPage(2);
        QString offeredFilter;
        // Stands in for the file dialog. It keeps the filter offered and answers with a name
        // inside the test's folder.
        w.chooseFile = [&](const QString &filter, const QString &) {
            offeredFilter = filter;
            return m_tmp->filePath(chosen);
        };
        w.action(actionName)->trigger();
        QVERIFY(messages.messages.empty());
        QVERIFY(offeredFilter.contains(QStringLiteral("Všechny soubory (*.*)")));
        // Compared as an ordered list, so all-pages output must appear as s1, s2, s3 in QDir's
        // default name order. Other files in the folder are left out by the extension filter.
        const QStringList files = QDir(m_tmp->path()).entryList({"*.pdf", "*.txt", "*.rtf", "*.html", "*.svg"}, QDir::Files);
        QCOMPARE(files, written);
        for (const QString &f : written)
            QVERIFY(QFileInfo(m_tmp->filePath(f)).size() > 0);
        // Applies to the PDF row and to the extensionless row, whose single written file is
        // bez.pdf. The PDF holds all 3 pages even though page 2 is current.
        if (chosen.endsWith(QLatin1String(".pdf")) || !chosen.contains(u'.'))
            QCOMPARE(pdfPages(m_tmp->filePath(written.first())), 3);
        if (actionName == QLatin1String("AUlozitHtmlStranku")) {
            QFile f(m_tmp->filePath(written.first()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            // Nine rows fit on a page, so page 1 holds rows 1 to 9 and page 2 starts with row 10.
            // The "<" after "Řádek 1" stops the absence check from matching "Řádek 10".
            QVERIFY(html.contains(QStringLiteral("Řádek 10")));      // page 2 starts with row 10
            QVERIFY(!html.contains(QStringLiteral("Řádek 1<")));
            QVERIFY(html.contains(QStringLiteral("Hlava {a} &lt;b&gt; &amp; c")));
        }
    }

    void savingFails()
    {
        MemoryDataSource src = rows(3);
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        tzt::MessageRecorder messages;
        TFormSestP w(rep);
        // The chosen path lies in a folder that does not exist, so the write fails and one error
        // box is expected.
        w.chooseFile = [&](const QString &, const QString &) { return m_tmp->filePath("neni/slozka/x.pdf"); };
        w.action("APdf")->trigger();
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(messages.messages[0].caption, QStringLiteral("Chyba"));
        QVERIFY(messages.messages[0].text.startsWith(QStringLiteral("Výstupní soubor se nepodařilo uložit.")));
        // cancelling the file dialog writes nothing and says nothing
        w.chooseFile = [](const QString &, const QString &) { return QString(); };
        w.action("AUlozitRtf")->trigger();
        QCOMPARE(messages.messages.size(), size_t(1));
        QVERIFY(QDir(m_tmp->path()).isEmpty());
    }

    // pages is the page count expected in the PDF: pages in range times copies. For example, range
    // 2-3 with two copies gives 2*2 = 4, and the current page with three copies gives 1*3 = 3.
    void printFromPreview_data()
    {
        QTest::addColumn<bool>("currentOnly");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        QTest::newRow("range 2-3, two copies") << false << 2 << 3 << 2 << 4;
        QTest::newRow("all, one copy") << false << 1 << 3 << 1 << 3;
        QTest::newRow("current page, three copies") << true << 1 << 3 << 3 << 3;
    }
    void printFromPreview()
    {
        QFETCH(bool, currentOnly);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(int, pages);
        installReportWindows();
        tzt::MessageRecorder messages;
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QStringList events;
        // Records the order of the hooks around printing from the preview. The test expects
        // "before" then "after", each once.
        rep.BeforePrintPreview = [&] { events << "before"; };
        rep.AfterPrintPreview = [&] { events << "after"; };
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep);
        w.goToPage(2);
        TPrintDialogTyp offered;
        // The stub keeps a copy of what the window offers, then overwrites the choices as a user
        // would. toFile sends the job to the file returned by chooseFile.
        w.runPrintDialog = [&](TPrintDialogTyp &s) {
            offered = s;
            s.currentPage = currentOnly;
            s.firstPage = from;
            s.lastPage = to;
            s.copies = copies;
            s.toFile = true;
            return int(TSestPrintDlg::Print);
        };
        const QString out = m_tmp->filePath("tisk.pdf");
        // Only the PDF filter gets a path. Any other filter is answered as cancelled, so output of
        // the wrong kind would show up as a missing file.
        w.chooseFile = [&](const QString &filter, const QString &) {
            return filter.startsWith(QStringLiteral("Soubor PDF")) ? out : QString();
        };
        QCOMPARE(w.printPreview(), seOK);
        QVERIFY2(messages.messages.empty(), messages.messages.empty() ? "" : qPrintable(messages.messages[0].text));
        // The dialog is offered the whole report (1 to 3) and one copy, even though page 2 is
        // current. The paper name comes from the definition's A4 portrait paper line.
        QCOMPARE(offered.firstPage, 1);
        QCOMPARE(offered.lastPage, 3);
        QCOMPARE(offered.copies, 1);
        QCOMPARE(offered.paperName, QStringLiteral("A4 (210 x 297 mm), na výšku"));
        QCOMPARE(events, (QStringList{"before", "after"}));
        QCOMPARE(pdfPages(out), pages);
        // the composed report keeps every page after printing a part of it
        QCOMPARE(rep.pages.pageCount(), 3);
    }

    void printerProperties()
    {
        // a paper chosen in the printer's properties is kept, and the smaller medium asks
        installReportWindows();
        tzt::MessageRecorder messages;
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        int asked = 0;
        // Asked only for a medium of 850 x 1100, which is Letter in hundredths of an inch. It
        // answers with Shrink, and any other medium would cancel. The count checks that one print
        // asks once, not once per page.
        setFitChooser([&](QSize, QSize medium, QPrinter &) {
            ++asked;
            return medium == QSize(850, 1100) ? std::optional<FitChoice>(FitChoice{FitMode::Shrink, false}) : std::nullopt;
        });
        TFormSestP w(rep);
        w.runPrintDialog = [&](TPrintDialogTyp &s) {
            s.toFile = true;
            // The dialog returns Letter, as if the user had picked it in the printer's properties,
            // while the report is A4.
            s.pageLayout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
            return int(TSestPrintDlg::Print);
        };
        const QString out = m_tmp->filePath("letter.pdf");
        w.chooseFile = [&](const QString &, const QString &) { return out; };
        QCOMPARE(w.printPreview(), seOK);
        QCOMPARE(asked, 1);
        QCOMPARE(pdfPages(out), 3);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Letter is 8.5 x 11 inches, which is 612 x 792 points at 72 per inch. The optional
        // decimals accept writers that print the numbers as reals.
        static const QRegularExpression letter(QStringLiteral("/MediaBox \\[0 0 612(\\.0+)? 792(\\.0+)?\\]"));
        QVERIFY(QString::fromLatin1(f.readAll()).contains(letter));
        QVERIFY(messages.messages.empty());
    }

    void userPaperFormat()
    {
        // a label format of the engine's own settings file names the paper, and the PDF has its size
        const QString ini = m_tmp->filePath("SestDLL.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is encoded in code page 1250 with CRLF line ends, so "Š" and "í" are single
        // bytes in that code page. The format defines the name "Štítek 4x3" with sizes 400 and
        // 300.
        f.write(tz::encode(QStringLiteral("[Jine]\r\nx=1\r\n[FormatyPapiru]\r\nPocetFormatu=1\r\nFormat1=Štítek 4x3,400,300\r\n"),
                           tz::CodePage::Cp1250));
        f.close();
        MemoryDataSource src = rows(3);
        TSestava rep;
        rep.IsStored = true;
        // The paper line gives 300 wide and 400 high with a flag of 1, a combination that matches
        // no named format. The dialog is then offered the bare sizes and "na šířku".
        rep.Predloha = {QStringLiteral("I,2,1,300,400,20,20,20,20,1,0"), QStringLiteral("I,3,2,1,20,0"),
                        tzt::text("T", 2, "NAZEV", 0, 0, 200, 20)};
        rep.IniFileName = ini;
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep);
        TPrintDialogTyp offered;
        w.runPrintDialog = [&](TPrintDialogTyp &s) {
            offered = s;
            // Choosing the PDF button writes through chooseFile without setting toFile.
            return int(TSestPrintDlg::Pdf);
        };
        const QString out = m_tmp->filePath("stitek.pdf");
        w.chooseFile = [&](const QString &, const QString &) { return out; };
        QCOMPARE(w.printPreview(), seOK);
        QCOMPARE(offered.paperName, QStringLiteral("%1 x %2, na šířku").arg(300).arg(400));
        // the same size as a built-in or a user format is shown by its name
        rep.pages.pageSetup.paperWidth = 400;
        rep.pages.pageSetup.paperHeight = 300;
        rep.pages.pageSetup.orientation = 0;
        TFormSestP w2(rep);
        // Both copied stubs capture by reference, so w2's dialog also writes into offered and into
        // the same output file, which the second print overwrites.
        w2.runPrintDialog = w.runPrintDialog;
        w2.chooseFile = w.chooseFile;
        QCOMPARE(w2.printPreview(), seOK);
        QCOMPARE(offered.paperName, QStringLiteral("Štítek 4x3, na výšku"));
        QFile pdf(out);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // 4 x 3 inches = 288 x 216 points
        static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 288(\\.0+)? 216(\\.0+)?\\]"));
        QVERIFY(QString::fromLatin1(pdf.readAll()).contains(box));
    }

    void textOnlyPrinterToFile()
    {
        installReportWindows();
        tzt::MessageRecorder messages;
        // The second entry has a text-only driver name, which isTextOnlyDriver recognises.
        // Selecting it with printerIndex 1 switches the job to character output instead of
        // graphics.
        setPrinterCatalog(printers({{QStringLiteral("Laser"), QStringLiteral("HP LaserJet"), {}, true},
                                    {QStringLiteral("Jehličková"), QStringLiteral("Generic / Text Only"), {}, false}}));
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        rep.exportLanguage = slCP852;
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep);
        w.runPrintDialog = [&](TPrintDialogTyp &s) {
            s.printerIndex = 1;
            s.firstPage = 2;
            s.lastPage = 3;
            s.copies = 2;
            s.toFile = true;
            return int(TSestPrintDlg::Print);
        };
        const QString out = m_tmp->filePath("tisk.txt");
        w.chooseFile = [&](const QString &filter, const QString &) {
            return filter.startsWith(QStringLiteral("Textový soubor")) ? out : QString();
        };
        QCOMPARE(w.printPreview(), seOK);
        QVERIFY(messages.messages.empty());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected bytes are built by the same character output function for pages 2 to 3 in
        // code page 852. Two copies make the file that block written twice, back to back.
        const QByteArray once = characterPageBytes(rep.pages, {2, 3}, slCP852);
        QVERIFY(once.contains("\xFC\xA0""dek 10"));   // "Řádek" in code page 852: Ř 0xFC, á 0xA0
        QCOMPARE(f.readAll(), once + once);
    }

    // A job for a printer goes to the system's spooler: a text-only printer
    // (CUPS "Generic Text-Only") gets the character output as a raw job, a
    // graphic printer a PDF; a job the spooler refuses is reported with the
    // spooler's words and nothing is said to have printed. The spooler here
    // is a stand-in "lp" that keeps what it was given.
    void spooledJobs_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("text-only, taken") << "Generic Text-Only Printer" << 0;
        QTest::newRow("text-only, refused") << "Generic Text-Only Printer" << 1;
        QTest::newRow("graphic, taken") << "HP LaserJet" << 0;
        QTest::newRow("graphic, refused") << "HP LaserJet" << 1;
    }
    void spooledJobs()
    {
        QFETCH(QString, driver);
        QFETCH(int, exitCode);
        // Writes a shell script named lp into a folder placed first on PATH, so the print code
        // runs it instead of the system's lp. The script stores its arguments one per line in
        // "args" and its standard input in "data". Then it either prints a request id and exits 0,
        // or writes an error to stderr and exits with exitCode.
        const QString bin = m_tmp->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile lp(bin + QStringLiteral("/lp"));
        QVERIFY(lp.open(QIODevice::WriteOnly));
        lp.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/data'\n"
                                "[ %2 -eq 0 ] && { echo 'request id is Tiskarna-7 (1 file(s))'; exit 0; }\n"
                                "echo 'lp: Error - The printer or class does not exist.' >&2\nexit %2\n")
                     .arg(m_tmp->path())
                     .arg(exitCode)
                     .toUtf8());
        lp.close();
        // Without the owner execute bit the shell could not run the script and no job would
        // arrive.
        QVERIFY(lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        tzt::MessageRecorder messages;
        setPrinterCatalog(printers({{QStringLiteral("Tiskarna"), driver, {}, true}}));
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        rep.exportLanguage = slCP852;
        QCOMPARE(rep.run(), seOK);
        PrintRequest request;
        request.range = {1, 2};
        request.copies = 2;
        request.title = QStringLiteral("Seznam");
        const TSestError e = printRequest(rep, request);
        // PATH is restored straight after the print and before any check. A failing QVERIFY
        // returns early and would otherwise leave the script first on PATH for later tests.
        qputenv("PATH", path);
        QFile args(m_tmp->filePath(QStringLiteral("args"))), data(m_tmp->filePath(QStringLiteral("data")));
        QVERIFY(args.open(QIODevice::ReadOnly) && data.open(QIODevice::ReadOnly));
        const QStringList given = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QByteArray sent = data.readAll();
        // The arguments must start with the queue, the copy count and the title from the request.
        // The title is a single word, so splitting on newlines keeps it whole.
        QVERIFY2(given.join(' ').startsWith(QStringLiteral("-d Tiskarna -n 2 -t Seznam")), qPrintable(given.join(' ')));
        const bool textOnly = isTextOnlyDriver(driver);
        // "-o raw" must end the arguments for a text-only driver and be absent for a graphic one.
        QCOMPARE(given.join(' ').endsWith(QStringLiteral("-o raw")), textOnly);
        // The raw job must carry exactly the character bytes of pages 1 to 2. Copies are left to
        // the spooler's "-n 2", not repeated in the data.
        if (textOnly)
            QCOMPARE(sent, characterPageBytes(rep.pages, {1, 2}, slCP852));
        else
            QVERIFY2(sent.startsWith("%PDF-"), sent.left(20).constData());
        if (exitCode == 0) {
            QCOMPARE(e, seOK);
            QVERIFY(messages.messages.empty());
        } else {
            // A refused job gives seJina and one message. The message must name the queue and
            // quote the script's stderr text.
            QCOMPARE(e, seJina);
            QCOMPARE(messages.messages.size(), size_t(1));
            const QString said = messages.messages[0].text;
            QVERIFY2(said.startsWith(QStringLiteral("Tisk se nezdařil")) && said.contains(QStringLiteral("Tiskarna"))
                         && said.contains(QStringLiteral("The printer or class does not exist.")),
                     qPrintable(said));
        }
    }

    // A real CUPS queue with the "Generic Text-Only" driver, where there is
    // one: the job is taken.
    void cupsTextOnlyQueue()
    {
        // Without lpstat there is no CUPS to talk to, so the test is skipped rather than failed.
        const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
        if (lpstat.isEmpty())
            QSKIP("CUPS is not installed");
        QProcess p;
        p.start(lpstat, {QStringLiteral("-e")});
        p.waitForFinished(30000);
        QString queue;
        // "lpstat -e" lists one queue per line, and "lpoptions -p" prints that queue's options,
        // which are searched for the driver name. When several queues match, the last one listed
        // is used.
        for (const QString &q : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QProcess o;
            o.start(QStringLiteral("lpoptions"), {QStringLiteral("-p"), q.trimmed()});
            o.waitForFinished(30000);
            if (QString::fromLocal8Bit(o.readAllStandardOutput()).contains(QLatin1String("Generic Text-Only")))
                queue = q.trimmed();
        }
        if (queue.isEmpty())
            QSKIP("CUPS has no queue with the Generic Text-Only driver");
        setPrinterCatalog(printers({{queue, QStringLiteral("Generic Text-Only Printer"), {}, true}}));
        tzt::MessageRecorder messages;
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        PrintRequest request;
        // One page keeps the job on a real printer small.
        request.range = {1, 1};
        request.title = QStringLiteral("Zkouska textove tiskarny");
        QCOMPARE(printRequest(rep, request), seOK);
        QVERIFY(messages.messages.empty());
    }

    void componentPrint()
    {
        // Print and PrintTo hand the component's range, copies, title and printer to the backend
        tzt::MessageRecorder messages;
        std::vector<PrintRequest> sent;
        OutputBackend b;
        // The backend replaces all real printing. print records each request and reports success,
        // so the test checks only what Print and PrintTo hand over.
        b.printerAvailable = [] { return true; };
        b.printerNames = [] { return QStringList{"A", "B"}; };
        b.print = [&](TSestava &, const PrintRequest &r) {
            sent.push_back(r);
            return seOK;
        };
        setOutputBackend(b);
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        // startPage 2 with the report's 3 pages makes the range 2 to 3, checked below for both
        // calls.
        rep.printCopies = 2;
        rep.startPage = 2;
        rep.Popis = QStringLiteral("Přehled");
        QCOMPARE(rep.Print(), seOK);
        QCOMPARE(rep.PrintTo(1), seOK);
        QCOMPARE(sent.size(), size_t(2));
        // Print leaves the printer name empty. PrintTo(1) takes the second of the backend's names,
        // "B".
        QCOMPARE(sent[0].printerName, QString());
        QCOMPARE(sent[1].printerName, QStringLiteral("B"));
        for (const PrintRequest &r : sent) {
            QCOMPARE(r.range.first, 2);
            QCOMPARE(r.range.last, 3);
            QCOMPARE(r.copies, 2);
            QCOMPARE(r.title, QStringLiteral("Přehled"));
        }
        QVERIFY(messages.messages.empty());
        // a printer that is not there: nothing is composed or sent
        rep.pages.clear();
        // Index 2 is past the backend's two names. The call fails with seJina and one error box,
        // and neither composes pages nor calls print.
        QCOMPARE(rep.PrintTo(2), seJina);
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(rep.pages.pageCount(), 0);
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(messages.messages[0].caption, QStringLiteral("Chyba"));
    }

    void printersAndDrivers_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("textOnly");
        // Three spellings of the text-only driver are recognised. Other driver names, and an empty
        // name, are not.
        QTest::newRow("Windows name") << "Generic / Text Only" << true;
        QTest::newRow("Czech name") << QStringLiteral("Obecná nebo jen textová") << true;
        QTest::newRow("CUPS") << "Generic Text-Only Printer" << true;
        QTest::newRow("laser") << "HP LaserJet 4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void printersAndDrivers()
    {
        QFETCH(QString, driver);
        QFETCH(bool, textOnly);
        QCOMPARE(isTextOnlyDriver(driver), textOnly);
    }

    void noPrinter()
    {
        installReportWindows();
        tzt::MessageRecorder messages;
        setPrinterCatalog(printers({}));
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        // the component's Print: the warning and seNeniTiskarna, nothing composed
        QCOMPARE(rep.Print(), seNeniTiskarna);
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(messages.messages[0].kind, MessageKind::Warning);
        QCOMPARE(messages.messages[0].caption, QStringLiteral("Varování"));
        QCOMPARE(messages.messages[0].text, QStringLiteral("V systému není nainstalovaná žádná tiskárna."));
        QCOMPARE(rep.pages.pageCount(), 0);

        // printing from the preview: the warning, then the dialog without printing, the PDF still there
        QCOMPARE(rep.run(), seOK);
        TFormSestP w(rep);
        int shown = 0;
        w.runPrintDialog = [&](TPrintDialogTyp &) {
            ++shown;
            return int(TSestPrintDlg::Print);
        };
        // The warning comes first, then the dialog still opens, once. Choosing Print there still
        // ends in seNeniTiskarna.
        QCOMPARE(w.printPreview(), seNeniTiskarna);
        QCOMPARE(messages.messages.size(), size_t(2));
        QCOMPARE(messages.messages[1].text, QStringLiteral("V systému není nainstalovaná žádná tiskárna."));
        QCOMPARE(shown, 1);
        const QString out = m_tmp->filePath("bez-tiskarny.pdf");
        w.chooseFile = [&](const QString &, const QString &) { return out; };
        w.runPrintDialog = [&](TPrintDialogTyp &s) {
            // The PDF route works without a printer. Pages 3 to 3 give a one-page file.
            s.firstPage = 3;
            s.lastPage = 3;
            return int(TSestPrintDlg::Pdf);
        };
        QCOMPARE(w.printPreview(), seOK);
        QCOMPARE(pdfPages(out), 1);

        // the real dialog: printer, properties, print and print-to-file disabled; PDF enabled
        TPrintDialogTyp s;
        // With no printer in the catalog, the real dialog disables every printer control but keeps
        // the PDF button.
        s.pageCount = 3;
        s.lastPage = 3;
        TSestPrintDlg d(s);
        QVERIFY(!d.printerCombo()->isEnabled());
        QVERIFY(!d.propertiesButton()->isEnabled());
        QVERIFY(!d.printButton()->isEnabled());
        QVERIFY(!d.toFileBox()->isEnabled());
        QVERIFY(d.pdfButton()->isEnabled());
    }

    void printDialog()
    {
        // "B" is marked as the default, so the dialog opens on it and shows its driver "Inkoust",
        // although "A" comes first.
        setPrinterCatalog(printers({{QStringLiteral("A"), QStringLiteral("Laser"), QStringLiteral("lpt1:"), false},
                                    {QStringLiteral("B"), QStringLiteral("Inkoust"), QStringLiteral("usb:"), true}}));
        TPrintDialogTyp s;
        s.pageCount = 5;
        s.firstPage = 2;
        s.lastPage = 4;
        s.copies = 3;
        TSestPrintDlg d(s);
        // the default printer is chosen, with its driver and port
        QCOMPARE(d.printerCombo()->currentText(), QStringLiteral("B"));
        QVERIFY(d.findChildren<QLabel *>().size() > 0);
        bool shownDriver = false;
        for (QLabel *l : d.findChildren<QLabel *>())
            shownDriver |= l->text() == QStringLiteral("Inkoust");
        QVERIFY(shownDriver);
        QCOMPARE(d.fromPage()->value(), 2);
        QCOMPARE(d.toPage()->value(), 4);
        QCOMPARE(d.copies()->value(), 3);
        // the current page disables the range
        d.currentPageBox()->setChecked(true);
        QVERIFY(!d.fromPage()->isEnabled());
        QVERIFY(!d.toPage()->isEnabled());
        // the range never runs backwards
        d.currentPageBox()->setChecked(false);
        // Lowering the end below the start pulls the start down too: with from 2, setting to to 1
        // makes from 1.
        d.toPage()->setValue(1);
        QCOMPARE(d.fromPage()->value(), 1);
        // After switching to "A", settings reports its index 0 and the range 1 to 1 left by the
        // step above.
        d.printerCombo()->setCurrentIndex(0);
        const TPrintDialogTyp out = d.settings();
        QCOMPARE(d.printerName(), QStringLiteral("A"));
        QCOMPARE(out.printerIndex, 0);
        QCOMPARE(out.lastPage, 1);
        QVERIFY(!out.currentPage);
        // button results
        whenModal<TSestPrintDlg>(this, [](TSestPrintDlg *dlg) { dlg->pdfButton()->click(); });
        QCOMPARE(d.exec(), int(TSestPrintDlg::Pdf));
        whenModal<TSestPrintDlg>(this, [](TSestPrintDlg *dlg) { dlg->printButton()->click(); });
        QCOMPARE(d.exec(), int(TSestPrintDlg::Print));
    }

    // Sizes are in hundredths of an inch and the margins are 25 on each side. The rows show the
    // medium counts as too small once a side falls below 99 % of the paper: 818/826 = 0.990 is
    // fine, 817/826 = 0.989 is not. zoom is the smaller ratio without its fraction, so 0.989 gives
    // 98, and Letter's 1100/1169 = 0.941 gives 94.
    void smallMedium_data()
    {
        QTest::addColumn<QSize>("paper");
        QTest::addColumn<QSize>("medium");
        QTest::addColumn<bool>("tooSmall");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("sheets");
        QTest::newRow("A4 on A4") << QSize(826, 1169) << QSize(826, 1169) << false << 100 << 1;
        QTest::newRow("A4 on 99 % wide") << QSize(826, 1169) << QSize(818, 1169) << false << 99 << 1;
        QTest::newRow("A4 on less than 99 %") << QSize(826, 1169) << QSize(817, 1169) << true << 98 << 2;
        QTest::newRow("A4 on Letter") << QSize(826, 1169) << QSize(850, 1100) << true << 94 << 2;
        QTest::newRow("A2 on A4") << QSize(1652, 2338) << QSize(826, 1169) << true << 50 << 9;
    }
    void smallMedium()
    {
        QFETCH(QSize, paper);
        QFETCH(QSize, medium);
        QFETCH(bool, tooSmall);
        QFETCH(int, zoom);
        QFETCH(int, sheets);
        QCOMPARE(mediumTooSmall(paper, medium), tooSmall);
        QCOMPARE(shrinkZoomPercent(paper, medium), zoom);
        const QMarginsF margins(25, 25, 25, 25);
        // Shrink prints one sheet at the reduced zoom. Crop prints one sheet at full size from the
        // top-left corner.
        const SheetPlan shrink = planSheets(paper, medium, margins, FitMode::Shrink);
        QCOMPARE(shrink.offsets.size(), 1);
        QCOMPARE(qRound(shrink.zoom * 100), zoom);
        const SheetPlan crop = planSheets(paper, medium, margins, FitMode::Crop);
        QCOMPARE(crop.offsets, (QList<QPoint>{QPoint(0, 0)}));
        QCOMPARE(crop.zoom, 1.0);
        // Tiling steps by the medium less both margins. For A2 on A4 the step is 826-50 = 776
        // across and 1169-50 = 1119 down, so there are three columns (0, 776, 1552) and three rows
        // (0, 1119, 2238), 9 sheets. For Letter on A4 the height steps by 1050, giving 2 sheets.
        const SheetPlan tile = planSheets(paper, medium, margins, FitMode::Tile);
        QCOMPARE(tile.offsets.size(), sheets);
        QCOMPARE(tile.zoom, 1.0);
        // further sheets step by the medium less the margins, and cover the page
        if (sheets == 9) {
            QCOMPARE(tile.offsets[1], QPoint(776, 0));
            QCOMPARE(tile.offsets[2], QPoint(1552, 0));
            QCOMPARE(tile.offsets[3], QPoint(0, 1119));
            // The last sheet must reach the page's far edges: 1552+826 = 2378 ≥ 1652 across and
            // 2238+1169 = 3407 ≥ 2338 down.
            QVERIFY(tile.offsets.last().x() + medium.width() >= paper.width());
            QVERIFY(tile.offsets.last().y() + medium.height() >= paper.height());
        }
    }

    void fitOptionsWindow()
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A4 paper on a Letter medium. The window opens with Shrink chosen and the 94 % from the
        // ratio 1100/1169.
        TFormVamelReportZoom d(QSize(826, 1169), QSize(850, 1100), printer);
        QCOMPARE(d.windowTitle(), QStringLiteral("Vamel - možnosti tisku"));
        QCOMPARE(d.mediumLabel()->text(), QStringLiteral("850 x 1100"));
        QCOMPARE(d.zoomLabel()->text(), QStringLiteral("94 %"));
        QVERIFY(d.choice().mode == FitMode::Shrink);
        // turning the medium exchanges its width and height and recomputes
        d.rotateBox()->setChecked(true);
        // Turned, the medium is 1100 x 850. The smaller ratio is now 850/1169 = 0.727, which gives
        // 72 %.
        QCOMPARE(d.mediumLabel()->text(), QStringLiteral("1100 x 850"));
        QCOMPARE(d.zoomLabel()->text(), QStringLiteral("72 %"));
        d.tileButton()->setChecked(true);
        QVERIFY(d.choice().mode == FitMode::Tile);
        // The rotation stays part of the choice when the mode changes.
        QVERIFY(d.choice().rotateMedium);
        d.cropButton()->setChecked(true);
        QVERIFY(d.choice().mode == FitMode::Crop);
    }

    void printGraphicCopiesAndSmallMedium()
    {
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        QCOMPARE(rep.run(), seOK);
        // a PDF printer takes the report's paper exactly: no options asked
        int asked = 0;
        setFitChooser([&](QSize, QSize, QPrinter &) {
            ++asked;
            return std::optional<FitChoice>();
        });
        const QString out = m_tmp->filePath("p.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // A PDF printer takes the report's own A4 paper, so the fit chooser is never asked. Three
        // pages times three copies give 9 PDF pages.
        QCOMPARE(printGraphic(printer, rep.pages, {.range = {1, 9999}, .copies = 3, .title = "T"}), seOK);
        QCOMPARE(asked, 0);
        QCOMPARE(pdfPages(out), 9);
        const QSizeF size = printer.pageLayout().fullRect(QPageLayout::Inch).size();
        QVERIFY(qAbs(size.width() - 8.26) < 0.01);
        QVERIFY(qAbs(size.height() - 11.69) < 0.01);
        // the character output on a printer: one printer page per page and copy
        const QString chars = m_tmp->filePath("c.pdf");
        QPrinter cp(QPrinter::HighResolution);
        cp.setOutputFormat(QPrinter::PdfFormat);
        cp.setOutputFileName(chars);
        // Character output on a graphic printer uses one printer page per report page and copy:
        // pages 2 to 3 twice make 4.
        QCOMPARE(printCharacters(cp, rep.pages, {.range = {2, 3}, .copies = 2, .title = "T"}, slASCII), seOK);
        QCOMPARE(pdfPages(chars), 4);
        // Letter in the printer: an A4 report asks how to print it
        struct Case {
            std::optional<FitChoice> choice;
            TSestError result;
            int sheets;   // in the file, -1 none
        };
        // With Letter in the printer, each case asks once. No choice cancels with sePreruseno and
        // leaves no usable file. Shrink and Crop give one sheet per page (3), and Tile gives two
        // per page (6), as in smallMedium's Letter row.
        const Case cases[] = {{std::nullopt, sePreruseno, -1},
                              {FitChoice{FitMode::Shrink, false}, seOK, 3},
                              {FitChoice{FitMode::Crop, false}, seOK, 3},
                              {FitChoice{FitMode::Tile, false}, seOK, 6}};
        for (const Case &c : cases) {
            const QString file = m_tmp->filePath(QStringLiteral("letter%1.pdf").arg(int(c.result) * 10 + c.sheets));
            QPrinter lp(QPrinter::HighResolution);
            lp.setOutputFormat(QPrinter::PdfFormat);
            lp.setOutputFileName(file);
            lp.setPageSize(QPageSize(QPageSize::Letter));
            QSize paperSeen, mediumSeen;
            asked = 0;
            setFitChooser([&](QSize paper, QSize medium, QPrinter &) {
                ++asked;
                paperSeen = paper;
                mediumSeen = medium;
                return c.choice;
            });
            QCOMPARE(printGraphic(lp, rep.pages, {.range = {1, 9999}, .title = "T", .usePrinterPaper = true}), c.result);
            QCOMPARE(asked, 1);
            QCOMPARE(paperSeen, QSize(826, 1169));
            QCOMPARE(mediumSeen, QSize(850, 1100));
            // For the cancelled case, a missing file and a file with no countable pages are both
            // accepted.
            QCOMPARE(c.sheets < 0 ? !QFileInfo::exists(file) || pdfPages(file) <= 0 : pdfPages(file) == c.sheets, true);
        }
    }

    void cancelKeepsTheProgramAlive()
    {
        installReportWindows();
        tzt::MessageRecorder messages;
        MemoryDataSource src = rows(30000);
        TSestava rep;
        // Twenty-high bodies over 30000 rows make a long run that shows the progress window.
        useDefinition(rep, 20);
        rep.dataSource = &src;
        // a slow report (the window appears only when a run takes a while)
        rep.onTiskOddilu = [](int) {
            // The per-section callback sleeps 100 µs and returns true so composing continues,
            // slowly enough for the window to appear before the run ends.
            QThread::usleep(100);
            return true;
        };
        // pressed while the report is composing: the timer runs, so events are processed
        bool sawWindow = false;
        QString text;
        QTimer press;
        press.setInterval(5);
        // The timer fires inside the run's event processing. It clicks "Přerušit" once, the first
        // time the window is visible, and records its text and title at that moment.
        connect(&press, &QTimer::timeout, this, [&] {
            ProgressWindow &pw = ProgressWindow::instance();
            if (pw.isVisible() && !sawWindow) {
                sawWindow = true;
                text = pw.label()->text();
                QCOMPARE(pw.windowTitle(), QStringLiteral("Informace"));
                QVERIFY(pw.cancelButton()->isEnabled());
                pw.cancelButton()->click();
            }
        });
        press.start();
        QCOMPARE(rep.run(), sePreruseno);
        press.stop();
        QVERIFY(sawWindow);
        QVERIFY(text.startsWith(QStringLiteral("Připravuji tisk položky číslo: ")));
        // the pages composed so far are kept, not all of them
        QVERIFY(rep.pages.pageCount() > 0);
        // Nine bodies of 100 fit on a page, so at least 45 of height 20 do. 30000/45 = 666 is
        // therefore about what a full run needs, and staying below it shows the run stopped early.
        QVERIFY(rep.pages.pageCount() < 30000 / 45);
        QVERIFY(!ProgressWindow::instance().isVisible());
        // the next run is not cancelled by the earlier press, and a short one shows no window
        MemoryDataSource few = rows(5);
        rep.dataSource = &few;
        // The slow callback is removed, so five rows finish quickly. No Show event on the progress
        // window and seOK together show that the earlier cancel did not carry over.
        rep.onTiskOddilu = {};
        ShowCounter shows;
        ProgressWindow::instance().installEventFilter(&shows);
        QCOMPARE(rep.run(), seOK);
        ProgressWindow::instance().removeEventFilter(&shows);
        QCOMPARE(shows.count, 0);
    }

    void previewThroughTheComponent()
    {
        installReportWindows();
        tzt::MessageRecorder messages;
        MemoryDataSource src = rows();
        TSestava rep;
        useDefinition(rep);
        rep.dataSource = &src;
        int customPage = 0;
        rep.OnPreviewCustomEvent = [&](int page) { customPage = page; };
        rep.previewCustomHint = QStringLiteral("Odeslat e-mailem");
        TSestError nested = seOK;
        // Preview blocks in a modal window, so the checks run from this callback inside it. The
        // custom action, triggered on page 2, must pass 2 to OnPreviewCustomEvent.
        whenModal<TFormSestP>(this, [&](TFormSestP *w) {
            QVERIFY(w->windowState() & Qt::WindowMaximized);
            QCOMPARE(w->zoom(), 100);
            QAction *custom = w->action("AVlastni");
            QVERIFY(custom->isVisible());
            QCOMPARE(custom->toolTip(), QStringLiteral("Odeslat e-mailem"));
            w->goToPage(2);
            custom->trigger();
            // another run while the preview is open is refused
            TSestava other;
            useDefinition(other);
            MemoryDataSource s2 = rows(2);
            other.dataSource = &s2;
            // A second report started while this preview is open is refused with seBusy.
            nested = other.Preview();
            // Esc closes the preview (it was not opened from the designer)
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(rep.Preview(), seOK);
        QCOMPARE(customPage, 2);
        QCOMPARE(nested, seBusy);
        QVERIFY(messages.messages.empty());

        // without the handler the custom button is hidden; from the designer Esc asks for the editor
        MemoryDataSource src2 = rows(3);
        TSestava plain;
        useDefinition(plain);
        plain.dataSource = &src2;
        QCOMPARE(plain.run(), seOK);
        TFormSestP w(plain);
        // Without OnPreviewCustomEvent the custom action is hidden. Outside the designer, AOprava
        // stays disabled.
        QVERIFY(!w.action("AVlastni")->isVisible());
        QVERIFY(!w.action("AOprava")->isEnabled());
        // Opened from the designer, the close action's tooltip changes, and Esc sets editRequested
        // instead of simply closing.
        w.setOpenedFromDesigner(true);
        QCOMPARE(w.action("AZavrit")->toolTip(), QStringLiteral("Ukončit opravu předlohy"));
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.editRequested());
    }

    void messageBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("icon");
        // The button text picks the answer: a question returns true for "Ano" and false for "Ne".
        // Error and warning boxes return true on "OK". icon is the QMessageBox icon each kind must
        // show.
        QTest::newRow("question, Ano") << int(MessageKind::Question) << "Ano" << true << int(QMessageBox::Question);
        QTest::newRow("question, Ne") << int(MessageKind::Question) << "Ne" << false << int(QMessageBox::Question);
        QTest::newRow("error") << int(MessageKind::Error) << "OK" << true << int(QMessageBox::Critical);
        QTest::newRow("warning") << int(MessageKind::Warning) << "OK" << true << int(QMessageBox::Warning);
    }
    void messageBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, button);
        QFETCH(bool, result);
        QFETCH(int, icon);
        QString caption, text;
        int shownIcon = -1;
        // Armed before messageBox, which blocks until a button is clicked. The callback records
        // the caption, text and icon, then clicks the button named by the row.
        whenModal<QMessageBox>(this, [&](QMessageBox *box) {
            caption = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    b->click();
        });
        QCOMPARE(messageBox(MessageKind(kind), QStringLiteral("Potvrzení"), QStringLiteral("Založit nový?")), result);
        QCOMPARE(caption, QStringLiteral("Potvrzení"));
        QCOMPARE(text, QStringLiteral("Založit nový?"));
        QCOMPARE(shownIcon, icon);
    }
};

// Runs every slot of TestPreview with its own QApplication. The window, dialog and progress-window
// tests need it.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
