/*
 * Builds spreadsheet documents in memory and hands them to the user. ExportDoExcelu holds one
 * Workbook at a time, either blank or read from a located template. Its Set, Format and Insert
 * methods edit the active sheet and mark it as changed since the last Show(). Show() saves the
 * workbook under a fresh name in the output folder, and Release() later opens that file once,
 * saving again first if edits came after Show(). PrintSheet and PreviewSheet instead pass one
 * sheet through PdfTools, which runs LibreOffice and a print spooler as external processes.
 */
#include "spreadsheet.h"

#include "folders.h"
#include "sheettemplate.h"
#include "xlsx/xlsxio.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <functional>

namespace tz {

using namespace tz::xlsx;

namespace {

// The password of protected protocol sheets.
const QString kSheetPassword = QStringLiteral("6043");

QString composeHeaderFooter(const QString &left, const QString &centre, const QString &right)
{
    QString s;
    // Each part gets its section code only when it is non-empty: left "A" and right "B" give
    // "&LA&RB", and three empty parts give an empty string.
    if (!left.isEmpty())
        s += QStringLiteral("&L") + left;
    if (!centre.isEmpty())
        s += QStringLiteral("&C") + centre;
    if (!right.isEmpty())
        s += QStringLiteral("&R") + right;
    return s;
}

// Estimated width of a text in characters of the default font.
double textWidth(const QString &text, const CellStyle &st)
{
    double best = 0;
    for (const QString &line : text.split(u'\n')) {
        double w = 0;
        for (QChar c : line) {
            // "I" is in the narrow set, which is checked before the upper-case rule, so it counts
            // 0.5 while other capitals count 1.25. "Mill" measures 1.25 + 3 × 0.5 = 2.75.
            if (QStringLiteral("iljtfI.,:;'|!()[] ").contains(c))
                w += 0.5;
            else if (c.isUpper() || c == u'm' || c == u'w' || c == u'M' || c == u'W')
                w += 1.25;
            else
                w += 1.0;
        }
        best = std::max(best, w);
    }
    // Widths are scaled from a 10-point font: at 12 points and bold, 2.75 becomes 2.75 × 1.2 × 1.1
    // ≈ 3.63.
    double factor = st.fontSize / 10.0;
    if (st.bold)
        factor *= 1.1;
    return best * factor;
}

} // namespace

bool showFile(SpreadsheetDesktop *desktop, const QString &path, const QString &notice)
{
    // A missing file is never passed to the desktop, and without a desktop opened is always false.
    const bool opened = desktop && QFileInfo(path).isFile() && desktop->openFile(path);
    QString message;
    if (opened) {
        // A successful open without a notice reports nothing.
        if (notice.isEmpty())
            return true;
        message = QStringLiteral("%1\nDokument byl uložen do souboru %2 a otevřen.").arg(notice, path);
    } else {
        QString reason = desktop ? desktop->openError() : QString();
        // A missing file overrides the desktop's own reason. With no reason at all, the message
        // names the file's extension in lower case.
        if (!QFileInfo(path).isFile())
            reason = QStringLiteral("soubor neexistuje");
        if (reason.isEmpty()) {
            const QString suffix = QFileInfo(path).suffix().toLower();
            reason = suffix.isEmpty() ? QStringLiteral("v systému není nastaven program pro tento druh souborů")
                                      : QStringLiteral("v systému není nastaven program pro soubory %1").arg(suffix);
        }
        message = QStringLiteral("Soubor %1 je uložen, ale nepodařilo se jej otevřít: %2.\nNajdete jej ve složce %3.")
                      .arg(path, reason, QFileInfo(path).absolutePath());
        if (!notice.isEmpty())
            message = notice + u'\n' + message;
    }
    // Without a desktop, the message reaches only the log.
    if (desktop)
        desktop->inform(message);
    else
        qWarning().noquote() << message;
    return opened;
}

QString headerLiteral(const QString &text)
{
    QString t = text;
    // Doubling keeps a literal "&" from starting a header code: "A&B" becomes "A&&B".
    t.replace(u'&', QStringLiteral("&&"));
    return t;
}

// ---------------------------------------------------------------- PdfTools

QString PdfTools::officeProgram() const
{
    const QByteArray forced = qgetenv("TAVOZZ_OFFICE");
    // Once TAVOZZ_OFFICE is set, only that program counts. A path that is not executable gives an
    // empty result, with no search on PATH.
    if (!forced.isNull()) {
        const QString p = QString::fromLocal8Bit(forced);
        return QFileInfo(p).isExecutable() ? p : QString();
    }
    // Programs are looked up on PATH in this order; the fixed Windows install folders are tried
    // only after that.
    for (const char *name : {"soffice", "libreoffice", "localc"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
#ifdef Q_OS_WIN
    for (const QString &p : {QStringLiteral("C:/Program Files/LibreOffice/program/soffice.exe"),
                             QStringLiteral("C:/Program Files (x86)/LibreOffice/program/soffice.exe")})
        if (QFileInfo::exists(p))
            return p;
#endif
    return {};
}

QString PdfTools::convertToPdf(const QString &xlsxPath, const QString &outDir) const
{
    const QString office = officeProgram();
    if (office.isEmpty())
        throw SpreadsheetError(QStringLiteral("Nebyl nalezen program LibreOffice pro převod do PDF."));
    // A profile of our own, so that a LibreOffice window the user has open does not take the job over.
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                            + QStringLiteral("/tavozz/office-profile");
    QDir().mkpath(profile);
    QProcess p;
    p.setProgram(office);
    p.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                    QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                    QStringLiteral("--outdir"), outDir, xlsxPath});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // Waits up to 30 s for the start and 180 s for the finish. After a timeout the process is
    // killed and given 5 s to end before the error is thrown.
    if (!p.waitForStarted(30000))
        throw SpreadsheetError(QStringLiteral("Program %1 se nepodařilo spustit.").arg(office));
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        throw SpreadsheetError(QStringLiteral("Převod do PDF programem LibreOffice nebyl dokončen ani za tři minuty."));
    }
    // The PDF is expected under the input's name in outDir: "/x/Seznam.v2.xlsx" converted into
    // "/x" is looked for as "/x/Seznam.v2.pdf".
    const QString pdf = QDir(outDir).filePath(QFileInfo(xlsxPath).completeBaseName() + QStringLiteral(".pdf"));
    // LibreOffice's own output (warnings about fonts, Java, its profile) is
    // for the log only; the user is told in Czech what did not work
    const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (!said.isEmpty())
        qInfo().noquote() << office << said;
    // Checked in this order: an abnormal end, a nonzero exit code, then a missing PDF. An exit
    // code of 0 without the file therefore still fails.
    if (p.exitStatus() != QProcess::NormalExit)
        throw SpreadsheetError(QStringLiteral("Převod do PDF programem LibreOffice se nezdařil: program byl ukončen dříve, "
                                              "než převod dokončil."));
    if (p.exitCode() != 0)
        throw SpreadsheetError(QStringLiteral("Převod do PDF programem LibreOffice se nezdařil: program skončil s chybou %1.")
                                   .arg(p.exitCode()));
    if (!QFileInfo::exists(pdf))
        throw SpreadsheetError(QStringLiteral("Převod do PDF programem LibreOffice se nezdařil: program nevytvořil soubor %1.")
                                   .arg(pdf));
    return pdf;
}

void PdfTools::printPdf(const QString &pdfPath) const
{
    QString printer;
    QStringList args;
    // lp is preferred over lpr. LibreOffice with -p is used only when neither is found on PATH.
    for (const char *name : {"lp", "lpr"}) {
        printer = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!printer.isEmpty())
            break;
    }
    if (printer.isEmpty()) {
        const QString office = officeProgram();
        if (office.isEmpty())
            throw SpreadsheetError(QStringLiteral("Nebyl nalezen program pro tisk."));
        printer = office;
        args << QStringLiteral("--headless") << QStringLiteral("-p");
    }
    args << pdfPath;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(printer, args);
    if (!p.waitForStarted(30000))
        throw SpreadsheetError(QStringLiteral("Tisk se nezdařil: program %1 se nepodařilo spustit.").arg(printer));
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        throw SpreadsheetError(QStringLiteral("Tisk se nezdařil: program %1 úlohu nepřevzal ani za dvě minuty.").arg(printer));
    }
    const QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // the spooler's refusal says which printer is wrong; LibreOffice's
        // output is its own warnings and goes to the log only
        if (!said.isEmpty())
            qInfo().noquote() << printer << said;
        // Comparing with officeProgram() again tells which program ran. Spooler output is shown to
        // the user as the reason; LibreOffice output never is.
        const bool office = printer == officeProgram();
        throw SpreadsheetError(office || said.isEmpty()
                                   ? QStringLiteral("Tisk se nezdařil: program %1 skončil s chybou %2.").arg(printer).arg(p.exitCode())
                                   : QStringLiteral("Tisk se nezdařil: %1").arg(said));
    }
}

// ---------------------------------------------------------------- ExportDoExcelu

ExportDoExcelu::ExportDoExcelu(SpreadsheetDesktop *desktop, const PdfTools *pdf)
    : m_desktop(desktop), m_pdf(pdf)
{
    // Without a PdfTools passed in, the object owns one, so m_pdf is never null after
    // construction.
    if (!m_pdf) {
        m_ownPdf = std::make_unique<PdfTools>();
        m_pdf = m_ownPdf.get();
    }
}

ExportDoExcelu::~ExportDoExcelu() = default;

void ExportDoExcelu::Connect()
{
    // Drops the workbook and all show state without saving or opening any file.
    m_book.reset();
    m_templateFile.clear();
    m_shownFile.clear();
    m_shown = m_handedOver = m_dirtySinceShow = false;
}

void ExportDoExcelu::OpenWorkbook(const QString &name)
{
    m_shown = m_handedOver = m_dirtySinceShow = false;
    m_shownFile.clear();
    // A blank name gives an empty Workbook with no template file, so outputPath() uses the base
    // name Sesit.
    if (name.trimmed().isEmpty()) {
        m_book = std::make_unique<Workbook>();
        m_templateFile.clear();
        return;
    }
    const InstalledFile found = findInstalledTemplate(m_programFolder, name);
    if (!found.found())
        throw SpreadsheetError(QStringLiteral("Šablona %1 nebyla nalezena (hledáno %2 %3).")
                                   .arg(found.name,
                                        found.searched.size() > 1 ? QStringLiteral("ve složkách") : QStringLiteral("ve složce"),
                                        found.searchedText()));
    const QString path = found.path;
    QFile f(path);
    // Only the first four bytes are compared with the fixed signature. A file that cannot be
    // opened here is left for readWorkbook() to report.
    if (f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4))
        throw SpreadsheetError(QStringLiteral("Šablona %1 je uložena ve starém formátu XLS, který program neumí číst. "
                                              "Otevřete ji v tabulkovém programu a uložte ve formátu .xlsx pod stejným názvem.")
                                   .arg(path));
    f.close();
    try {
        // m_templateFile is set only after a successful read, so a failed open keeps no template
        // name.
        m_book = std::make_unique<Workbook>(readWorkbook(path));
    } catch (const XlsxError &e) {
        throw SpreadsheetError(QStringLiteral("Šablonu %1 nelze přečíst: %2").arg(path, e.message()));
    }
    m_templateFile = path;
}

Workbook &ExportDoExcelu::book()
{
    // Editing and saving methods all reach book(), so they throw this error before a workbook is
    // opened or after CloseAndQuit().
    if (!m_book)
        throw SpreadsheetError(QStringLiteral("Není otevřen žádný sešit."));
    return *m_book;
}

Workbook &ExportDoExcelu::workbook() { return book(); }

Sheet &ExportDoExcelu::sheet() { return book().active(); }

void ExportDoExcelu::checkCell(int row, int col) const
{
    // Accepts rows 1 to 1048576 and columns 1 to 16384. Row 0 or column 0 throws rather than being
    // ignored.
    if (row < 1 || col < 1 || row > 1048576 || col > 16384)
        throw SpreadsheetError(QStringLiteral("Neplatná buňka sešitu: řádek %1, sloupec %2.").arg(row).arg(col));
}

void ExportDoExcelu::restyle(int row, int col, const std::function<void(CellStyle &)> &change)
{
    Workbook &b = book();
    Cell &c = sheet().cellAt(row, col);
    // The cell's style is copied, changed and looked up again through styleIndex(). Only this
    // cell's index changes, so other cells that use the old style keep their look.
    CellStyle st = b.style(c.style);
    change(st);
    c.style = b.styleIndex(st);
    m_dirtySinceShow = true;
}

void ExportDoExcelu::setStyled(int row, int col, const QString &text, const std::function<void(CellStyle &)> &change)
{
    checkCell(row, col);
    // The style is changed before the value is set. Without a change function, the existing style
    // stays.
    if (change)
        restyle(row, col, change);
    book().setValue(book().activeSheet, row, col, CellValue::fromText(text));
    m_dirtySinceShow = true;
}

void ExportDoExcelu::SetCell(int row, int col, const QString &text)
{
    setStyled(row, col, text, nullptr);
}

// Unlike the text overloads, this keeps the cell's style and stores the value with its own type.
void ExportDoExcelu::SetCell(int row, int col, const CellValue &value)
{
    checkCell(row, col);
    book().setValue(book().activeSheet, row, col, value);
    m_dirtySinceShow = true;
}

void ExportDoExcelu::SetCellWrapped(int row, int col, int width, const QString &text)
{
    setStyled(row, col, text, [](CellStyle &st) {
        st.hAlign = HAlign::Left;
        st.wrap = true;
    });
    if (width > 0 && text.size() > width) {
        // Row height grows in 12-point steps: 25 characters at width 10 give floor(2.5 + 1.5) = 4
        // lines, or 48 points. Text no longer than the width leaves the height unchanged.
        const double lines = std::floor(double(text.size()) / width + 1.0 + 0.5);
        sheet().rows[row].height = 12.0 * lines;
    }
}

void ExportDoExcelu::SetCellBold(int row, int col, const QString &text)
{
    setStyled(row, col, text, [](CellStyle &st) { st.bold = true; });
}

void ExportDoExcelu::SetCellItalic(int row, int col, const QString &text)
{
    setStyled(row, col, text, [](CellStyle &st) { st.italic = true; });
}

void ExportDoExcelu::SetCellHeading(int row, int col, const QString &text)
{
    setStyled(row, col, text, [](CellStyle &st) {
        st.bold = true;
        st.fontSize = 10;
    });
}

void ExportDoExcelu::SetCellText(int row, int col, const QString &text)
{
    setStyled(row, col, text, [](CellStyle &st) {
        st.hAlign = HAlign::Left;
        // "@" is the text number format, so digits such as "0012" stay text in the saved file.
        st.numFmt = QStringLiteral("@");
    });
}

void ExportDoExcelu::MergeRange(const QString &address)
{
    const auto r = parseRange(address);
    if (!r)
        throw SpreadsheetError(QStringLiteral("Neplatná oblast buněk „%1“.").arg(address));
    Sheet &sh = sheet();
    // A one-cell range merges nothing and leaves existing merges alone.
    if (r->row1 == r->row2 && r->col1 == r->col2)
        return;
    // Merges that overlap the new one are replaced by it.
    std::erase_if(sh.merges, [&](const Range &m) {
        // Two ranges overlap unless one lies wholly above, below, left or right of the other. A
        // new B2:C3 removes an existing A1:B2 but keeps A1:A3.
        return !(m.row2 < r->row1 || m.row1 > r->row2 || m.col2 < r->col1 || m.col1 > r->col2);
    });
    sh.merges.push_back(*r);
    m_dirtySinceShow = true;
}

void ExportDoExcelu::FormatCell(int row, int col, int flags, int fill, int borderColor)
{
    Workbook &b = book();
    Sheet &sh = sheet();
    // Every border requested in flags gets the same thin line in borderColor.
    const BorderSide line{BorderStyle::Thin, Color::fromColorIndex(borderColor)};
    auto change = [&](CellStyle &st) {
        if (flags & BorderBottom) st.bottom = line;
        if (flags & BorderTop) st.top = line;
        if (flags & BorderRight) st.right = line;
        if (flags & BorderLeft) st.left = line;
        if (flags & (BorderDiagonalUp | BorderDiagonalDown)) {
            st.diagonal = line;
            if (flags & BorderDiagonalUp) st.diagonalUp = true;
            if (flags & BorderDiagonalDown) st.diagonalDown = true;
        }
        // Right wins over centre, and centre over left, when several are set. Any alignment also
        // resets vertical alignment to bottom and turns wrapping off.
        const int align = flags & (AlignLeft | AlignCenter | AlignRight);
        if (align) {
            st.hAlign = (align & AlignRight) ? HAlign::Right : (align & AlignCenter) ? HAlign::Center : HAlign::Left;
            st.vAlign = VAlign::Bottom;
            st.wrap = false;
        }
        // A fill of 0 or less keeps the current fill.
        if (fill > 0)
            st.fill = Color::fromColorIndex(fill);
    };
    const bool align = flags & (AlignLeft | AlignCenter | AlignRight);
    if (row > 0 && col > 0) {
        checkCell(row, col);
        restyle(row, col, change);
        // Aligning a single cell also removes every merge that contains it.
        if (align)
            std::erase_if(sh.merges, [&](const Range &m) { return m.contains(row, col); });
        return;
    }
    if (row <= 0 && col <= 0)
        throw SpreadsheetError(QStringLiteral("Neplatná buňka sešitu: řádek %1, sloupec %2.").arg(row).arg(col));
    // With only a row or only a column given, the change applies to every existing cell in it and
    // to its default style.
    const bool wholeRow = row > 0;
    for (auto &[ref, c] : sh.cells)
        if (wholeRow ? ref.row == row : ref.col == col) {
            CellStyle st = b.style(c.style);
            change(st);
            c.style = b.styleIndex(st);
        }
    if (wholeRow) {
        RowInfo &ri = sh.rows[row];
        // A negative default style index starts from style 0.
        CellStyle st = b.style(std::max(ri.style, 0));
        change(st);
        ri.style = b.styleIndex(st);
        // Aligning a row removes every merge that touches the row, including merges that span
        // other rows as well.
        if (align)
            std::erase_if(sh.merges, [&](const Range &m) { return row >= m.row1 && row <= m.row2; });
    } else {
        ColumnInfo &ci = sh.columns[col];
        CellStyle st = b.style(std::max(ci.style, 0));
        change(st);
        ci.style = b.styleIndex(st);
        if (align)
            std::erase_if(sh.merges, [&](const Range &m) { return col >= m.col1 && col <= m.col2; });
    }
    m_dirtySinceShow = true;
}

void ExportDoExcelu::InsertRow(int row)
{
    if (row < 1 || row >= 1048576)
        throw SpreadsheetError(QStringLiteral("Neplatné číslo řádku %1.").arg(row));
    book().insertRows(book().activeSheet, row, 1);
    m_dirtySinceShow = true;
}

bool ExportDoExcelu::InsertPicture(int row, int col, const QString &file, double maxWidthPt, double maxHeightPt)
{
    checkCell(row, col);
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    QImage img;
    if (!img.loadFromData(data))
        return false;
    QBuffer buf;
    buf.setData(data);
    const QByteArray fmt = QImageReader(&buf).format().toLower();
    // PNG or JPEG files with no size limit are embedded byte for byte. Any other format, or any
    // limit, goes through the QImage overload and is re-encoded as PNG.
    if ((fmt == "png" || fmt == "jpeg" || fmt == "jpg") && (maxWidthPt <= 0 && maxHeightPt <= 0)) {
        Picture p;
        p.row = row;
        p.col = col;
        p.data = data;
        p.extension = fmt == "png" ? QStringLiteral("png") : QStringLiteral("jpeg");
        // Pixels become EMU at 96 dpi: 9525 = 0.75 pt × 12700 EMU per point. A 200-pixel width is
        // therefore 1905000 EMU, the same as the other overload gives.
        p.widthEmu = qint64(img.width()) * 9525;
        p.heightEmu = qint64(img.height()) * 9525;
        p.name = QFileInfo(file).completeBaseName();
        sheet().pictures.push_back(std::move(p));
        m_dirtySinceShow = true;
        return true;
    }
    return InsertPicture(row, col, img, maxWidthPt, maxHeightPt);
}

bool ExportDoExcelu::InsertPicture(int row, int col, const QImage &image, double maxWidthPt, double maxHeightPt)
{
    checkCell(row, col);
    if (image.isNull())
        return false;
    // Pictures are only ever shrunk: scale starts at 1 and takes the smaller of the two ratios. A
    // 200 × 100 px image is 150 × 75 pt; with maxWidthPt 100 the scale is 2/3, giving a width of
    // 100 pt, or 1270000 EMU.
    double w = image.width() * 0.75; // points at 96 dpi
    double h = image.height() * 0.75;
    double scale = 1.0;
    if (maxWidthPt > 0 && w > maxWidthPt)
        scale = std::min(scale, maxWidthPt / w);
    if (maxHeightPt > 0 && h > maxHeightPt)
        scale = std::min(scale, maxHeightPt / h);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "PNG"))
        return false;
    Picture p;
    p.row = row;
    p.col = col;
    p.data = png;
    p.extension = QStringLiteral("png");
    p.widthEmu = qint64(std::llround(w * scale * 12700));
    p.heightEmu = qint64(std::llround(h * scale * 12700));
    // Pictures are numbered after those already on the sheet, so the third becomes "Obrázek 3".
    p.name = QStringLiteral("Obrázek %1").arg(sheet().pictures.size() + 1);
    sheet().pictures.push_back(std::move(p));
    m_dirtySinceShow = true;
    return true;
}

void ExportDoExcelu::SetHeader(const QString &left, const QString &centre, const QString &right)
{
    // Only the odd-page header is set. The parts are inserted as given, so an "&" in them reads as
    // a code unless it has been passed through headerLiteral().
    sheet().page.oddHeader = composeHeaderFooter(left, centre, right);
    m_dirtySinceShow = true;
}

void ExportDoExcelu::SetFooter(const QString &left, const QString &centre, const QString &right)
{
    sheet().page.oddFooter = composeHeaderFooter(left, centre, right);
    m_dirtySinceShow = true;
}

void ExportDoExcelu::AutofitColumns()
{
    Workbook &b = book();
    Sheet &sh = sheet();
    std::map<int, double> widths;
    for (const auto &[ref, c] : sh.cells) {
        // Cells without a value, wrapped cells, merged cells and cells with empty display text do
        // not affect column widths.
        if (!c.hasValue())
            continue;
        const CellStyle &st = b.style(c.style);
        if (st.wrap || sh.mergeAt(ref.row, ref.col))
            continue;
        const QString text = b.displayText(b.activeSheet, ref.row, ref.col);
        if (text.isEmpty())
            continue;
        // Adds 1.5 characters of margin and caps the width at 120; the widest cell in each column
        // wins.
        const double w = std::min(120.0, textWidth(text, st) + 1.5);
        widths[ref.col] = std::max(widths[ref.col], w);
    }
    // Widths are rounded to quarter characters, so 7.3 becomes 7.25. Columns without a measured
    // cell keep their width.
    for (auto [col, w] : widths)
        sh.columns[col].width = std::round(w * 4) / 4;
    m_dirtySinceShow = true;
}

void ExportDoExcelu::ProtectSheet(int n)
{
    Workbook &b = book();
    // n is counted from 1, while sheets is indexed from 0.
    if (n < 1 || n > int(b.sheets.size()))
        throw SpreadsheetError(QStringLiteral("Sešit nemá list číslo %1.").arg(n));
    b.sheets[size_t(n - 1)].protection = Protection{true, legacyPasswordHash(kSheetPassword)};
    m_dirtySinceShow = true;
}

QString ExportDoExcelu::outputFolder() const
{
    // Without a folder of its own, keptFilesFolder() decides. A folder of its own is created when
    // it is needed.
    if (m_outputFolder.isEmpty())
        return keptFilesFolder(m_programFolder);
    QDir().mkpath(m_outputFolder);
    return m_outputFolder;
}

QString ExportDoExcelu::outputPath(const QString &suffix) const
{
    QString base = m_templateFile.isEmpty() ? QStringLiteral("Sesit") : QFileInfo(m_templateFile).completeBaseName();
    // A template saved as "Seznam.xlsx.xlsx" has the complete base name "Seznam.xlsx", which is
    // trimmed here to "Seznam".
    if (base.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        base.chop(5);
    const QDir dir(outputFolder());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dir.filePath(base + u'-' + stamp + suffix);
    // Existing files are never reused: when "Seznam-<stamp>.xlsx" exists, "Seznam-<stamp>-2.xlsx"
    // is tried, then "-3", and so on.
    for (int k = 2; QFileInfo::exists(path); ++k)
        path = dir.filePath(base + u'-' + stamp + u'-' + QString::number(k) + suffix);
    return path;
}

void ExportDoExcelu::SaveAs(const QString &path)
{
    try {
        writeWorkbook(book(), path);
    } catch (const XlsxError &e) {
        throw SpreadsheetError(e.message());
    }
}

void ExportDoExcelu::inform(const QString &message)
{
    if (m_desktop)
        m_desktop->inform(message);
    else
        qWarning().noquote() << message;
}

bool ExportDoExcelu::sheetThroughPdf(int n, bool print)
{
    Workbook &b = book();
    if (n < 1 || n > int(b.sheets.size()))
        throw SpreadsheetError(QStringLiteral("Sešit nemá list číslo %1.").arg(n));
    // Set first, so that Release() does not open the workbook again, whatever happens below.
    m_handedOver = true;
    const QString what = print ? QStringLiteral("tisk") : QStringLiteral("náhled");
    // Without LibreOffice, the whole workbook is saved and shown with a notice instead of a PDF,
    // and false is returned.
    if (m_pdf->officeProgram().isEmpty()) {
        const QString path = outputPath(QStringLiteral(".xlsx"));
        SaveAs(path);
        showFile(m_desktop, path,
                 QStringLiteral("Pro %1 je potřeba program LibreOffice, který na tomto počítači nebyl nalezen; "
                                "dokument lze vytisknout z programu pro sešity.").arg(what));
        return false;
    }
    const QString scratch = outputPath(QStringLiteral(".xlsx"));
    QString pdf;
    try {
        // Only sheet n is written, as index n - 1, and the PDF is created beside this scratch copy
        // in the output folder.
        writeWorkbook(b, scratch, {n - 1});
        pdf = m_pdf->convertToPdf(scratch, QFileInfo(scratch).absolutePath());
    } catch (const XlsxError &e) {
        QFile::remove(scratch);
        inform(QStringLiteral("Dokument pro %1 nelze připravit: %2").arg(what, e.message()));
        return false;
    } catch (const SpreadsheetError &e) {
        // The keep path is chosen while the scratch file still exists, so it always differs from
        // the scratch name.
        const QString keep = outputPath(QStringLiteral(".xlsx"));
        QFile::remove(scratch);
        try {
            // A failed conversion still saves the whole workbook, which is then shown with the
            // conversion error as the notice.
            SaveAs(keep);
        } catch (const SpreadsheetError &saveError) {
            inform(QStringLiteral("%1\nDokument se nepodařilo uložit: %2").arg(e.message(), saveError.message()));
            return false;
        }
        showFile(m_desktop, keep, e.message());
        return false;
    }
    // The scratch workbook is removed once it has been converted; the PDF stays.
    QFile::remove(scratch);
    if (!print)
        return showFile(m_desktop, pdf);
    try {
        m_pdf->printPdf(pdf);
    } catch (const SpreadsheetError &e) {
        // A failed print shows the PDF instead, together with the reason.
        showFile(m_desktop, pdf, e.message());
        return false;
    }
    return true;
}

bool ExportDoExcelu::PrintSheet(int n) { return sheetThroughPdf(n, true); }

bool ExportDoExcelu::PreviewSheet(int n) { return sheetThroughPdf(n, false); }

void ExportDoExcelu::Show()
{
    // Called only for its error: Show() without a workbook throws before a file name is chosen.
    book();
    // The name is chosen once per workbook, so later Show() calls overwrite the same file.
    if (m_shownFile.isEmpty())
        m_shownFile = outputPath(QStringLiteral(".xlsx"));
    SaveAs(m_shownFile);
    m_shown = true;
    m_dirtySinceShow = false;
}

void ExportDoExcelu::handOver()
{
    // Does nothing unless a workbook was shown and not yet handed over, so a file is opened at
    // most once per workbook.
    if (!m_book || !m_shown || m_handedOver)
        return;
    m_handedOver = true;
    // Edits made after the last Show() are saved into the same file before it is opened. If that
    // save fails, nothing is opened.
    if (m_dirtySinceShow) {
        try {
            SaveAs(m_shownFile);
        } catch (const SpreadsheetError &e) {
            inform(e.message());
            return;
        }
    }
    showFile(m_desktop, m_shownFile);
}

void ExportDoExcelu::CloseAndQuit(const QString &file)
{
    if (!file.isEmpty()) {
        QString path = file;
        // Backslashes become slashes, and a relative name is taken from the program folder, or
        // from the working folder when none is set. For example, "tmp\x.xlsx" becomes tmp/x.xlsx
        // inside that folder.
        path.replace(u'\\', u'/');
        if (QDir::isRelativePath(path))
            path = QDir(m_programFolder.isEmpty() ? QDir::currentPath() : m_programFolder).filePath(path);
        if (QFileInfo(path).isFile())
            QFile::remove(path);
    }
    m_handedOver = true; // a closed workbook is not handed over at Release
    m_book.reset();
}

void ExportDoExcelu::Release()
{
    // handOver() runs before the reset because it needs the workbook and the show flags.
    handOver();
    m_book.reset();
    m_shown = m_handedOver = m_dirtySinceShow = false;
}

} // namespace tz
