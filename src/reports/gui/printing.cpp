/*
 * Prints a report's composed pages (a PageStore, measured in hundredths of an inch) and saves them
 * as files. printRequest is the entry point: it looks up the printer and builds a PrintJob. It
 * then sends the job one of four ways: character bytes to a file, raw character bytes to the
 * spooler, characters painted by printCharacters, or graphics painted by printGraphic (to a PDF
 * file, or into a temporary PDF that spoolJob pipes to lp or lpr). Two replaceable hooks, the
 * printer catalog and the fit chooser, live in function-local statics set through
 * setPrinterCatalog and setFitChooser; when empty, the system printer list and the askFitChoice
 * dialog are used.
 */
#include "printing.h"
#include "savefile.h"

#include "exporter.h"
#include "pagerenderer.h"
#include "printdialogs.h"
#include "progresswindow.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace tz::rep::gui {

namespace {

// Created on first use; while it holds no function, installedPrinters asks Qt for the system's
// printers.
PrinterCatalog &catalog()
{
    static PrinterCatalog c;
    return c;
}

// While empty, printGraphic falls back to the askFitChoice dialog when the paper does not fit.
FitChooser &fitChooser()
{
    static FitChooser f;
    return f;
}

const QString kSending = QStringLiteral("Odesílám data do tiskárny ...");

// Factor from one unit of the layout to hundredths of an inch, e.g. millimetres: 100 / 25.4 ≈
// 3.94, so 5 mm gives 19.7. Didot and cicero are the point and pica factors times 1.07; any
// unlisted unit is treated as points.
double hundredthsPerUnit(QPageLayout::Unit u)
{
    switch (u) {
    case QPageLayout::Millimeter: return 100.0 / 25.4;
    case QPageLayout::Point: return 100.0 / 72.0;
    case QPageLayout::Inch: return 100.0;
    case QPageLayout::Pica: return 100.0 / 6.0;
    case QPageLayout::Didot: return 100.0 / 72.0 * 1.07;
    case QPageLayout::Cicero: return 100.0 / 6.0 * 1.07;
    }
    return 100.0 / 72.0;
}

// The printer's whole sheet, unprintable border included, in hundredths of an inch, rounded: an
// 8.27 in wide sheet gives 827.
QSize mediumOf(const QPrinter &printer)
{
    const QRectF r = printer.pageLayout().fullRect(QPageLayout::Inch);
    return QSize(int(std::lround(r.width() * 100)), int(std::lround(r.height() * 100)));
}

// The printer's minimum margins (its unprintable border), converted from whatever unit the layout
// uses into hundredths of an inch.
QMarginsF unprintableOf(const QPrinter &printer)
{
    const QPageLayout l = printer.pageLayout();
    const double f = hundredthsPerUnit(l.units());
    const QMarginsF m = l.minimumMargins();
    return QMarginsF(m.left() * f, m.top() * f, m.right() * f, m.bottom() * f);
}

// Asks the printer for the report's paper: exactly on a PDF printer, else a
// size the printer offers that is within 1 % of it.
void choosePaper(QPrinter &printer, const PageStore &store)
{
    const PageSetup &ps = store.pageSetup;
    // Orientation is forced only when the report does not allow it to change; the value 1 means
    // landscape, any other value portrait.
    if (!ps.orientationChangeable)
        printer.setPageOrientation(ps.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QSizeF want(ps.paperWidth / 100.0, ps.paperHeight / 100.0);
    // A PDF gets the report's exact size and no margins, so the sheet matches the composed page.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setPageSize(QPageSize(want, QPageSize::Inch, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        return;
    }
    const QPrinterInfo info(printer);
    // The first offered size within 1 % in both directions wins; for 8.27 × 11.69 in that is
    // ±0.0827 and ±0.1169 in. With no match the printer keeps its paper, and printGraphic's size
    // check then decides.
    for (const QPageSize &s : info.supportedPageSizes()) {
        const QSizeF have = s.size(QPageSize::Inch);
        if (std::abs(have.width() - want.width()) <= want.width() / 100
            && std::abs(have.height() - want.height()) <= want.height() / 100) {
            printer.setPageSize(s);
            return;
        }
    }
}

void drawBackground(QPainter &p, const PageStore &store)
{
    const Background &bg = store.background;
    if (bg.picture.isNull())
        return;
    // A limited background with a zero width or height takes the paper's width or height instead.
    QRect r = bg.limited ? QRect(bg.left, bg.top, bg.width ? bg.width : store.paperWidth(),
                                 bg.height ? bg.height : store.paperHeight())
                         : QRect(0, 0, store.paperWidth(), store.paperHeight());
    // The painter's transform already moves the origin to the page margins, so shifting back by
    // the margins puts the picture at paper coordinates.
    r.translate(-store.pageSetup.marginLeft, -store.pageSetup.marginTop);
    p.drawImage(r, bg.picture);
}

// Starts painting on the printer; the user is told when it cannot start.
bool beginPrinting(QPainter &p, QPrinter &printer)
{
    if (p.begin(&printer))
        return true;
    // Callers answer a false result with seJina.
    showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                QStringLiteral("Tisk se nepodařilo zahájit na tiskárně \"%1\".").arg(printer.printerName()));
    return false;
}

void reportRefusal(const QString &queue, const QString &why)
{
    showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                QStringLiteral("Tisk se nezdařil: tiskový systém úlohu pro tiskárnu \"%1\" nepřijal.\n\n%2")
                    .arg(queue, why.trimmed()));
}

} // namespace

// Pipes data to lp (options -d, -n, -t) or, when lp is missing, to lpr (-P, -#, -T). Copies are at
// least 1, and raw adds "-o raw". Output is merged so that the program's own message can become
// *why. The program gets 30 s to start and 2 min to finish; after that it is killed. Returns
// false, with *why set if given, when neither program is found, when it cannot start, on timeout,
// or on a crash or nonzero exit.
bool spoolJob(const QString &queue, const QString &title, int copies, bool raw, const QByteArray &data, QString *why)
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("lp"));
    QStringList args;
    if (!program.isEmpty()) {
        args << QStringLiteral("-d") << queue << QStringLiteral("-n") << QString::number(std::max(1, copies));
        if (!title.isEmpty())
            args << QStringLiteral("-t") << title;
    } else {
        program = QStandardPaths::findExecutable(QStringLiteral("lpr"));
        if (program.isEmpty()) {
            if (why)
                *why = QStringLiteral("Tiskový systém (program lp ani lpr) není nainstalován.");
            return false;
        }
        args << QStringLiteral("-P") << queue << QStringLiteral("-#") << QString::number(std::max(1, copies));
        if (!title.isEmpty())
            args << QStringLiteral("-T") << title;
    }
    if (raw)
        args << QStringLiteral("-o") << QStringLiteral("raw");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        if (why)
            *why = QStringLiteral("Program %1 se nepodařilo spustit: %2").arg(program, p.errorString());
        return false;
    }
    // Closing the write channel ends the program's input so that it can finish.
    p.write(data);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        if (why)
            *why = QStringLiteral("Program %1 úlohu nepřevzal ani za dvě minuty.").arg(program);
        return false;
    }
    // The program's message, when it printed one, is the reason given; otherwise the exit code is
    // reported.
    const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why)
            *why = said.isEmpty() ? QStringLiteral("%1 skončil s kódem %2.").arg(program).arg(p.exitCode()) : said;
        return false;
    }
    return true;
}

void setPrinterCatalog(PrinterCatalog c) { catalog() = std::move(c); }

// The catalog, when set, replaces the system list entirely; otherwise each Qt printer is marked
// default when its name matches the system default.
QList<PrinterEntry> installedPrinters()
{
    if (catalog())
        return catalog()();
    QList<PrinterEntry> out;
    const QString def = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &i : QPrinterInfo::availablePrinters())
        out.push_back({i.printerName(), i.makeAndModel(), i.location(), i.printerName() == def});
    return out;
}

// An empty name selects the default printer, or the first one listed when none is marked default.
// A name that is not found gives nullopt, as does an empty printer list.
std::optional<PrinterEntry> findPrinter(const QString &name)
{
    const QList<PrinterEntry> all = installedPrinters();
    if (all.isEmpty())
        return std::nullopt;
    for (const PrinterEntry &p : all)
        if (name.isEmpty() ? p.isDefault : p.name == name)
            return p;
    if (!name.isEmpty())
        return std::nullopt;
    return all.first();
}

bool isTextOnlyDriver(const QString &driver)
{
    const QString d = driver.trimmed();
    // Trimmed and compared without case: the English and the Czech generic text driver names, or
    // any name starting with "Generic Text-Only".
    return d.compare(QLatin1String("Generic / Text Only"), Qt::CaseInsensitive) == 0
        || d.compare(QStringLiteral("Obecná nebo jen textová"), Qt::CaseInsensitive) == 0
        || d.startsWith(QLatin1String("Generic Text-Only"), Qt::CaseInsensitive);
}

bool mediumTooSmall(QSize paper, QSize medium)
{
    // Too small means under 99 % of the paper in either direction, computed in 64 bits so large
    // sizes cannot overflow. Paper width 827: a medium of 818 fails (81800 < 81873), while 819
    // fits.
    return qint64(medium.width()) * 100 < qint64(paper.width()) * 99
        || qint64(medium.height()) * 100 < qint64(paper.height()) * 99;
}

int shrinkZoomPercent(QSize paper, QSize medium)
{
    // A non-positive paper size cannot be divided by, so it keeps full size.
    if (paper.width() <= 0 || paper.height() <= 0)
        return 100;
    // The smaller of the two ratios, truncated, so the page fits both ways: paper 827 × 1169 on a
    // medium of 583 × 827 gives min(70, 70) = 70 %.
    return std::min(medium.width() * 100 / paper.width(), medium.height() * 100 / paper.height());
}

SheetPlan planSheets(QSize paper, QSize medium, QMarginsF margins, FitMode mode)
{
    SheetPlan plan;
    // Modes other than Tile, or a medium with no size, give one sheet per page at offset 0. Only
    // Shrink changes the zoom, here from percent to a factor.
    if (mode != FitMode::Tile || medium.width() <= 0 || medium.height() <= 0) {
        if (mode == FitMode::Shrink)
            plan.zoom = shrinkZoomPercent(paper, medium) / 100.0;
        plan.offsets = {QPoint(0, 0)};
        return plan;
    }
    // starts of the sheets along one direction
    auto starts = [](int paperLen, int mediumLen, double lossBefore, double lossAfter) {
        QList<int> s{0};
        int step = int(std::lround(mediumLen - lossBefore - lossAfter));
        if (step <= 0)
            step = mediumLen;
        double covered = mediumLen;
        int at = 0;
        while (paperLen - covered > mediumLen / 100.0) {
            at += step;
            s << at;
            covered += step;
        }
        return s;
    };
    const QList<int> xs = starts(paper.width(), medium.width(), margins.left(), margins.right());
    const QList<int> ys = starts(paper.height(), medium.height(), margins.top(), margins.bottom());
    // Rows outside, columns inside: sheets go left to right, then top to bottom.
    for (int y : ys)
        for (int x : xs)
            plan.offsets << QPoint(x, y);
    return plan;
}

void setFitChooser(FitChooser chooser) { fitChooser() = std::move(chooser); }

TSestError printGraphic(QPrinter &printer, const PageStore &store, const PrintJob &job)
{
    const PageRange r = store.clamp(job.range);
    // A range that is empty after clamping prints nothing and counts as success.
    if (r.first > r.last)
        return seOK;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    // usePrinterPaper is set when the request carried its own page layout; that paper is then
    // kept.
    if (!job.usePrinterPaper)
        choosePaper(printer, store);
    // Full page puts the painter's origin at the sheet's corner, matching mediumOf, which includes
    // the unprintable border.
    printer.setFullPage(true);
    printer.setDocName(job.title);
    const QSize paper(store.paperWidth(), store.paperHeight());
    SheetPlan plan;
    plan.offsets = {QPoint(0, 0)};
    QSize medium = mediumOf(printer);
    // When the paper does not fit, the chooser decides: nullopt cancels the job, and rotateMedium
    // turns the printer's paper. The medium is measured again before the sheets are planned.
    if (mediumTooSmall(paper, medium)) {
        const std::optional<FitChoice> c =
            fitChooser() ? fitChooser()(paper, medium, printer) : askFitChoice(paper, medium, printer);
        if (!c)
            return sePreruseno;
        if (c->rotateMedium)
            printer.setPageOrientation(printer.pageLayout().orientation() == QPageLayout::Portrait
                                           ? QPageLayout::Landscape
                                           : QPageLayout::Portrait);
        medium = mediumOf(printer);
        plan = planSheets(paper, medium, unprintableOf(printer), c->mode);
    }
    // a job for the spooler: the same pages, drawn into a PDF laid out as the printer's paper
    std::unique_ptr<QTemporaryDir> spoolDir;
    std::unique_ptr<QPrinter> spoolPdf;
    if (!job.spoolQueue.isEmpty()) {
        spoolDir = std::make_unique<QTemporaryDir>();
        spoolPdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        spoolPdf->setOutputFormat(QPrinter::PdfFormat);
        spoolPdf->setOutputFileName(spoolDir->filePath(QStringLiteral("tisk.pdf")));
        spoolPdf->setFullPage(true);
        spoolPdf->setDocName(job.title);
        // The spool PDF takes the printer's final layout, so the spooler receives pages of the
        // paper chosen above.
        spoolPdf->setPageLayout(printer.pageLayout());
    }
    QPrinter &target = spoolPdf ? *spoolPdf : printer;
    // With spooling, a single pass is drawn and lp or lpr makes the copies. A printer that accepts
    // the copy count (checked by reading it back) copies by itself. Otherwise, and always for a
    // PDF file, the pages are drawn once per copy.
    int sends = std::max(1, job.copies);
    if (spoolPdf) {
        sends = 1; // the spooler makes the copies
    } else if (!toFile && printer.supportsMultipleCopies()) {
        printer.setCopyCount(sends);
        if (printer.copyCount() >= sends)
            sends = 1;
        else
            printer.setCopyCount(1);
    } else {
        printer.setCopyCount(1);
    }

    QPainter p;
    if (!beginPrinting(p, target))
        return seJina;
    ProgressWindow &progress = ProgressWindow::instance();
    const double dpi = target.resolution();
    bool first = true;
    bool aborted = false;
    for (int copy = 0; copy < sends && !aborted; ++copy) {
        for (int page = r.first; page <= r.last && !aborted; ++page) {
            for (const QPoint &off : plan.offsets) {
                // Every sheet after the first needs a new page; if that fails, the job stops as
                // aborted.
                if (!first && !target.newPage()) {
                    aborted = true;
                    break;
                }
                first = false;
                QTransform t;
                // Report units are hundredths of an inch: at 1200 dpi and zoom 0.7, one unit is
                // 8.4 device pixels. The translation selects this sheet's tile and places the
                // content at the page margins.
                t.scale(dpi / 100.0 * plan.zoom, dpi / 100.0 * plan.zoom);
                t.translate(-off.x() + store.pageSetup.marginLeft, -off.y() + store.pageSetup.marginTop);
                p.setTransform(t);
                if (job.printBackground)
                    drawBackground(p, store);
                renderPage(p, store, page - 1, false);
                progress.working(kSending, false);
                // Checked after each sheet, so a print job cancelled or failed at the printer
                // stops the loops.
                if (target.printerState() == QPrinter::Aborted || target.printerState() == QPrinter::Error) {
                    aborted = true;
                    break;
                }
            }
        }
    }
    // end() finishes the output; a failure there also counts as aborted.
    if (!p.end())
        aborted = true;
    progress.finish();
    if (aborted)
        return sePreruseno;
    // The PDF is complete only after the painter has ended. It is read whole and handed to the
    // spooler with the job's copy count, and the temporary directory is removed when spoolDir
    // leaves scope.
    if (spoolPdf) {
        QFile pdf(spoolPdf->outputFileName());
        QString why;
        if (!pdf.open(QIODevice::ReadOnly)) {
            reportRefusal(job.spoolQueue, pdf.errorString());
            return seJina;
        }
        if (!spoolJob(job.spoolQueue, job.title, job.copies, false, pdf.readAll(), &why)) {
            reportRefusal(job.spoolQueue, why);
            return seJina;
        }
    }
    return seOK;
}

// Paints character pages on a fixed grid. Each row has 24 layers: the layer divided by 8 picks 10,
// 12 or 17 characters per inch, and bits 0, 1 and 2 add bold, italic and underline. Each character
// is drawn on its own, at column × dpi / pitch, so the cells stay aligned whatever the font's
// widths are; spaces are skipped so the layers overlay each other. Copies are repeated passes over
// all pages.
TSestError printCharacters(QPrinter &printer, const PageStore &store, const PrintJob &job, int language)
{
    const PageRange r = store.clamp(job.range);
    if (r.first > r.last)
        return seOK;
    const std::vector<CharacterPage> pages = characterPages(store, r);
    printer.setFullPage(true);
    printer.setDocName(job.title);
    QPainter p;
    if (!beginPrinting(p, printer))
        return seJina;
    ProgressWindow &progress = ProgressWindow::instance();
    const double dpi = printer.resolution();
    // Row height in device pixels comes from the grid's lines per inch.
    const double rowHeight = dpi / characterLinesPerInch(store.grid);
    const double left = store.pageSetup.marginLeft * dpi / 100.0;
    const double top = store.pageSetup.marginTop * dpi / 100.0;
    static const int pitches[3] = {10, 12, 17};
    bool first = true;
    bool aborted = false;
    for (int copy = 0; copy < std::max(1, job.copies) && !aborted; ++copy) {
        for (const CharacterPage &page : pages) {
            if (!first && !printer.newPage()) {
                aborted = true;
                break;
            }
            first = false;
            for (size_t row = 0; row < page.rows.size(); ++row) {
                const CharacterRow &cr = page.rows[row];
                if (!cr.used)
                    continue;
                for (int layer = 0; layer < 24; ++layer) {
                    QString text = cr.layers[size_t(layer)];
                    if (text.trimmed().isEmpty())
                        continue;
                    if (language == slASCII)
                        text = QString::fromLatin1(encodeForExport(text, slASCII));
                    const int pitch = pitches[layer / 8];
                    QFont f(QStringLiteral("Courier New"));
                    f.setStyleHint(QFont::TypeWriter);
                    f.setFixedPitch(true);
                    // 120 / pitch points fills one cell: 10 cpi gives 12 pt, 12 cpi gives 10 pt,
                    // and 17 cpi about 7.06 pt.
                    f.setPointSizeF(120.0 / pitch);
                    f.setBold(layer & 1);
                    f.setItalic(layer & 2);
                    f.setUnderline(layer & 4);
                    p.setFont(f);
                    const double baseline = top + row * rowHeight + QFontMetricsF(f, &printer).ascent();
                    for (int c = 0; c < text.size(); ++c)
                        if (text[c] != u' ')
                            p.drawText(QPointF(left + c * dpi / pitch, baseline), QString(text[c]));
                }
            }
            progress.working(kSending, false);
        }
    }
    if (!p.end())
        aborted = true;
    progress.finish();
    return aborted ? sePreruseno : seOK;
}

// Writes the character page bytes once per copy through QSaveFile, so the target is replaced only
// if everything succeeds. Cancelling in the progress window or a short write discards the output;
// the error text goes to *error.
TSestError printCharactersToFile(const QString &path, const PageStore &store, const PrintJob &job, int language,
                                 QString *error)
{
    const QByteArray once = characterPageBytes(store, job.range, language);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return seWriteFile;
    }
    ProgressWindow &progress = ProgressWindow::instance();
    for (int copy = 0; copy < std::max(1, job.copies); ++copy) {
        if (!progress.working(QStringLiteral("Odesílám data do souboru ..."), true)) {
            progress.finish();
            f.cancelWriting();
            return sePreruseno;
        }
        if (f.write(once) != once.size()) {
            progress.finish();
            if (error)
                *error = f.errorString();
            f.cancelWriting();
            return seWriteFile;
        }
    }
    progress.finish();
    QString cause;
    // The commit is what replaces the target file; its failure is reported like a write failure.
    if (!tz::commitChecked(f, &cause)) {
        if (error)
            *error = cause;
        return seWriteFile;
    }
    return seOK;
}

// Goes through the "pdf" exporter with the range limited to the composed pages; an exporter
// failure becomes seWriteFile.
TSestError savePdf(const PageStore &store, PageRange range, const QString &path, QString *error)
{
    std::unique_ptr<Exporter> ex = createExporter(QStringLiteral("pdf"));
    ExportOptions o;
    o.range = store.clamp(range);
    return ex->write(store, path, o, error) ? seOK : seWriteFile;
}

TSestError printRequest(TSestava &rep, const PrintRequest &request)
{
    const std::optional<PrinterEntry> entry = findPrinter(request.printerName);
    if (!entry) {
        showMessage(MessageKind::Warning, QStringLiteral("Varování"),
                    QStringLiteral("V systému není nainstalovaná žádná tiskárna."));
        return seNeniTiskarna;
    }
    // Copies are at least 1, and the range is clamped to the composed pages. A page layout in the
    // request means the printer's paper is kept (usePrinterPaper).
    const PrintJob job{rep.pages.clamp(request.range), std::max(1, request.copies), request.title,
                       request.printBackground, request.pageLayout.has_value()};
    // A text-only printer with an output file gets the character page bytes written to that file,
    // and the user is told when saving fails.
    if (isTextOnlyDriver(entry->driver) && !request.outputFile.isEmpty()) {
        QString why;
        const TSestError e = printCharactersToFile(request.outputFile, rep.pages, job, rep.exportLanguage, &why);
        if (e == seWriteFile)
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), QStringLiteral("Výstupní soubor se nepodařilo uložit."));
        return e;
    }
    if (isTextOnlyDriver(entry->driver) && request.outputFile.isEmpty()) {
        // a text-only printer takes characters: the character page, as it is, once per copy
        QString why;
        const QByteArray once = characterPageBytes(rep.pages, job.range, rep.exportLanguage);
        if (!spoolJob(entry->name, job.title, job.copies, true, once, &why)) {
            reportRefusal(entry->name, why);
            return seJina;
        }
        return seOK;
    }
    QPrinter printer(QPrinterInfo::printerInfo(entry->name), QPrinter::HighResolution);
    if (!request.outputFile.isEmpty()) {
        // the document goes into a file: PDF, the format this system's printers take
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(request.outputFile);
    }
    if (request.pageLayout)
        printer.setPageLayout(*request.pageLayout);
    if (isTextOnlyDriver(entry->driver))
        return printCharacters(printer, rep.pages, job, rep.exportLanguage);
    // Without an output file, printGraphic draws into a temporary PDF and spools it to this
    // printer's queue; with one, it paints straight into that PDF.
    PrintJob spooled = job;
    if (request.outputFile.isEmpty())
        spooled.spoolQueue = entry->name;
    return printGraphic(printer, rep.pages, spooled);
}

} // namespace tz::rep::gui
