/*
 * Shows the composed pages of a TSestava in a print-preview dialog (TFormSestP), one page at a
 * time on a PageView inside a scroll area. A toolbar offers closing, an optional edit request,
 * printing, PDF and other file exports, zoom and page navigation. Every action is made through
 * addAction, which files it by object name so that updateState, setEditOffered and reject can find
 * it again with action(). Zoom and page changes go through setZoom and goToPage; both end in
 * updateState, which refreshes the buttons and labels and hands the view a 0-based page index and
 * the zoom. The hooks askPage, chooseFile and runPrintDialog replace the built-in dialogs whenever
 * they are set.
 */
#include "previewwindow.h"
#include "windowsize.h"

#include "exporter.h"
#include "pagerenderer.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tz::rep::gui {

namespace {
constexpr int kSheetMargin = 12;   // grey border around the sheet, pixels

// Builds the paper text for the status bar and the print dialog. It loads the user paper formats
// from the report's ini file, resolving a relative name against the current directory, which is
// why the report is taken by non-const reference. It then looks up the page setup's width and
// height. Orientation 1 reads as landscape and any other value as portrait. With no matching
// format it shows the raw size, as "<width> x <height>, na výšku".
QString paperName(TSestava &rep)
{
    QString ini = rep.IniFileName;
    if (!ini.isEmpty() && QFileInfo(ini).isRelative())
        ini = QDir::current().filePath(ini);
    rep.paperFormats.loadUserFormats(ini);
    const PageSetup &ps = rep.pages.pageSetup;
    const int i = rep.paperFormats.find(ps.paperWidth, ps.paperHeight);
    const QString orientation = ps.orientation == 1 ? QStringLiteral(", na šířku") : QStringLiteral(", na výšku");
    if (i < 0)
        return QStringLiteral("%1 x %2%3").arg(ps.paperWidth).arg(ps.paperHeight).arg(orientation);
    return rep.paperFormats.formats()[i].name + orientation;
}
} // namespace

// The current page as a white sheet of the paper size at the zoom.
class PageView : public QWidget {
public:
    // Keeps only a reference, so the store must outlive the view.
    PageView(const PageStore &store, QWidget *parent) : QWidget(parent), m_store(store) {}

    // pageIndex is 0-based. The fixed size, the sheet plus a margin on every side, is what makes
    // the scroll area scroll.
    void show(int pageIndex, int zoom)
    {
        m_index = pageIndex;
        m_zoom = zoom;
        const QSize s = sheet();
        setFixedSize(s.width() + 2 * kSheetMargin, s.height() + 2 * kSheetMargin);
        update();
    }

    // Screen DPI scaled by the zoom percent: 96 dpi at 150 % gives 144.
    double dpi() const { return logicalDpiX() * m_zoom / 100.0; }
    // Treats the paper size as hundredths of an inch and rounds to the nearest pixel: a width of
    // 827 at 96 dpi gives 827 × 0.96 + 0.5 = 794.42, so 794. The max keeps a zero-sized store from
    // producing an empty QSize.
    QSize sheet() const
    {
        return QSize(std::max(1, int(m_store.paperWidth() * dpi() / 100.0 + 0.5)),
                     std::max(1, int(m_store.paperHeight() * dpi() / 100.0 + 0.5)));
    }

    // Reuses the cached render unless the page, the zoom or the device pixel ratio has changed. It
    // renders at physical pixel density: on a 2× screen the image is twice the sheet size and d is
    // twice dpi().
    const QImage &image()
    {
        const double ratio = devicePixelRatioF();
        if (!m_cache.isNull() && m_cacheIndex == m_index && m_cacheZoom == m_zoom && m_cacheRatio == ratio)
            return m_cache;
        const double d = dpi() * ratio;
        const QSize s = sheet() * ratio;
        QImage img(s, QImage::Format_RGB32);
        // Dots per metre from dots per inch: 96 dpi gives 96 / 0.0254 + 0.5 = 3780.0, so 3780. The
        // image then reports the rendering resolution to anything painted on it.
        const int dpm = int(d / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            const Background &bg = m_store.background;
            // on screen the background is always there; printing draws it only when asked
            if (!m_store.printBackground && !bg.picture.isNull()) {
                p.save();
                // Maps hundredths of an inch to image pixels. A limited background uses its own
                // rectangle, where a zero width or height means the full paper width or height;
                // otherwise it covers the whole sheet.
                p.scale(d / 100.0, d / 100.0);
                const QRect r = bg.limited ? QRect(bg.left, bg.top, bg.width ? bg.width : m_store.paperWidth(),
                                                   bg.height ? bg.height : m_store.paperHeight())
                                           : QRect(0, 0, m_store.paperWidth(), m_store.paperHeight());
                p.drawImage(r, bg.picture);
                p.restore();
            }
            // Set after restore(), so the page content gets its own mapping from pageTransform
            // rather than the background's scale.
            p.setTransform(pageTransform(m_store, d));
            renderPage(p, m_store, m_index, true);
        }
        // Marks the image as high-density, so drawImage in paintEvent places it at the sheet's
        // logical size.
        img.setDevicePixelRatio(ratio);
        m_cache = img;
        m_cacheIndex = m_index;
        m_cacheZoom = m_zoom;
        m_cacheRatio = ratio;
        return m_cache;
    }

protected:
    // Grey surround, a dark shadow offset 3 px down and right, the rendered sheet, then a black
    // frame. The frame is shrunk by one pixel so it stays inside the sheet rectangle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const QRect sheetRect(QPoint(kSheetMargin, kSheetMargin), sheet());
        p.fillRect(sheetRect.translated(3, 3), QColor(64, 64, 64));
        p.drawImage(sheetRect.topLeft(), image());
        p.setPen(Qt::black);
        p.drawRect(sheetRect.adjusted(0, 0, -1, -1));
    }

private:
    const PageStore &m_store;
    int m_index = 0;
    int m_zoom = 100;
    QImage m_cache;
    // The cache fields start at values that never match a real page or ratio; together with the
    // null m_cache, this forces the first render.
    int m_cacheIndex = -1;
    int m_cacheZoom = 0;
    double m_cacheRatio = 0;
};

// The only zoom percentages setZoom accepts; any other value falls back to 100.
const QList<int> &TFormSestP::zoomLevels()
{
    static const QList<int> levels{32, 40, 50, 64, 75, 83, 100, 120, 150, 200, 300};
    return levels;
}

// WindowShortcut together with QWidget::addAction makes the keys work anywhere in the dialog, even
// for actions that sit only in a menu. The name is also the key that action() looks up.
QAction *TFormSestP::addAction(const QString &name, const QString &text, const QList<QKeySequence> &keys)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    m_actions.insert(name, a);
    return a;
}

QAction *TFormSestP::action(const QString &objectName) const { return m_actions.value(objectName); }

// The print range is clamped so that m_first is at least 1 and m_last is at least m_first: a range
// of {0, 0} becomes pages 1 to 1. The preview starts on the first page.
TFormSestP::TFormSestP(TSestava &rep, int zoom, QWidget *parent) : QDialog(parent), m_rep(rep)
{
    setObjectName(QStringLiteral("FormSestP"));
    setWindowTitle(QStringLiteral("Prohlížení sestavy před tiskem"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    const PageRange r = rep.printRange();
    m_first = std::max(1, r.first);
    m_last = std::max(m_first, r.last);
    m_page = m_first;

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(bar);

    QAction *close = addAction(QStringLiteral("AZavrit"), QStringLiteral("Zavřít náhled"));
    close->setToolTip(QStringLiteral("Zavřít náhled"));
    connect(close, &QAction::triggered, this, &QDialog::accept);
    bar->addAction(close);
    QAction *edit = addAction(QStringLiteral("AOprava"), QStringLiteral("Oprava předlohy..."),
                              {QKeySequence(QStringLiteral("Ctrl+E"))});
    // Hidden and disabled until setEditOffered or setOpenedFromDesigner turns it on.
    edit->setEnabled(false);
    edit->setVisible(false);
    connect(edit, &QAction::triggered, this, [this] {
        // Closing with Rejected plus this flag lets the caller tell an edit request apart from a
        // plain close, which uses accept.
        m_editRequested = true;
        done(QDialog::Rejected);
    });
    bar->addAction(edit);
    QAction *print = addAction(QStringLiteral("ATisk"), QStringLiteral("Tisk náhledu..."),
                               {QKeySequence(QStringLiteral("Ctrl+P")), QKeySequence(QStringLiteral("Ctrl+T"))});
    connect(print, &QAction::triggered, this, [this] { printPreview(); });
    bar->addAction(print);
    QAction *pdf = addAction(QStringLiteral("APdf"), QStringLiteral("Uložit do PDF"));
    pdf->setToolTip(QStringLiteral("Uložit zobrazené stránky do souboru PDF"));
    connect(pdf, &QAction::triggered, this, [this] {
        saveDialog(QStringLiteral("pdf"), QStringLiteral("Soubor PDF (*.pdf);;Všechny soubory (*.*)"),
                   QStringLiteral("pdf"), false);
    });
    bar->addAction(pdf);

    // "Uložit do souboru"
    auto *saveMenu = new QMenu(QStringLiteral("Uložit do souboru"), this);
    saveMenu->setObjectName(QStringLiteral("MUlozit"));
    struct SaveItem {
        // current selects the page on screen only. All other entries export the whole page range.
        const char *name, *text, *format, *filter, *suffix;
        bool current;
    };
    static const SaveItem items[] = {
        {"AUlozitText", "Textový soubor...", "txt", "Textový soubor (*.txt);;Všechny soubory (*.*)", "txt", false},
        {"AUlozitRtf", "Soubor ve formátu RTF...", "rtf", "Soubor RTF (*.rtf);;Všechny soubory (*.*)", "rtf", false},
        {"AUlozitSvgStranku", "Aktuální stránku jako SVG...", "svg", "Soubor SVG (*.svg);;Všechny soubory (*.*)", "svg",
         true},
        {"AUlozitSvgVse", "Všechny stránky jako SVG...", "svg", "Soubor SVG (*.svg);;Všechny soubory (*.*)", "svg", false},
        {"AUlozitHtmlStranku", "Aktuální stránku jako HTML...", "html", "Soubor HTML (*.html);;Všechny soubory (*.*)",
         "html", true},
        {"AUlozitHtmlVse", "Všechny stránky jako HTML...", "html", "Soubor HTML (*.html);;Všechny soubory (*.*)", "html",
         false},
    };
    for (const SaveItem &it : items) {
        QAction *a = addAction(QString::fromLatin1(it.name), QString::fromUtf8(it.text));
        // The lambda captures its own copy of the entry's pointers and flag.
        const SaveItem item = it;
        connect(a, &QAction::triggered, this, [this, item] {
            saveDialog(QString::fromLatin1(item.format), QString::fromUtf8(item.filter), QString::fromLatin1(item.suffix),
                       item.current);
        });
        saveMenu->addAction(a);
    }
    auto *saveButton = new QToolButton(bar);
    saveButton->setText(QStringLiteral("Uložit do souboru"));
    saveButton->setMenu(saveMenu);
    saveButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(saveButton);
    bar->addSeparator();

    // zoom
    auto *zoomMenu = new QMenu(this);
    // Exclusive grouping keeps one zoom checked. Each action's data holds its percent, which
    // setZoom compares when ticking the matching entry.
    m_zoomGroup = new QActionGroup(this);
    m_zoomGroup->setExclusive(true);
    for (int z : zoomLevels()) {
        QAction *a = addAction(QStringLiteral("AZoom%1").arg(z), QStringLiteral("%1 %").arg(z));
        a->setCheckable(true);
        a->setData(z);
        m_zoomGroup->addAction(a);
        zoomMenu->addAction(a);
        connect(a, &QAction::triggered, this, [this, z] { setZoom(z); });
    }
    m_zoomButton = new QToolButton(bar);
    m_zoomButton->setObjectName(QStringLiteral("BZoom"));
    m_zoomButton->setMenu(zoomMenu);
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    m_zoomButton->setToolTip(QStringLiteral("Měřítko zobrazení"));
    bar->addWidget(m_zoomButton);
    bar->addSeparator();

    // pages
    QAction *firstA = addAction(QStringLiteral("APrvni"), QStringLiteral("První stránka"),
                                {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    QAction *prevA = addAction(QStringLiteral("APredchozi"), QStringLiteral("Předchozí stránka"),
                               {QKeySequence(Qt::Key_PageUp)});
    QAction *nextA = addAction(QStringLiteral("ANasledujici"), QStringLiteral("Následující stránka"),
                               {QKeySequence(Qt::Key_PageDown)});
    QAction *lastA = addAction(QStringLiteral("APosledni"), QStringLiteral("Poslední stránka"),
                               {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    QAction *goA = addAction(QStringLiteral("AZobrazitStranku"), QStringLiteral("Zobrazit stránku ..."));
    // All four buttons go through goToPage, which clamps the target. Previous on the first page
    // therefore stays put.
    connect(firstA, &QAction::triggered, this, [this] { goToPage(m_first); });
    connect(prevA, &QAction::triggered, this, [this] { goToPage(m_page - 1); });
    connect(nextA, &QAction::triggered, this, [this] { goToPage(m_page + 1); });
    connect(lastA, &QAction::triggered, this, [this] { goToPage(m_last); });
    connect(goA, &QAction::triggered, this, [this] {
        // Uses the askPage hook when set; otherwise an integer prompt with a wide range, since
        // goToPage clamps the answer anyway. Cancelling either one changes nothing.
        const std::optional<int> n = askPage ? askPage(m_page) : [this]() -> std::optional<int> {
            bool ok = false;
            const int v = QInputDialog::getInt(this, QStringLiteral("Výběr stránky"), QStringLiteral("Stránka číslo:"),
                                               m_page, -1000000, 1000000, 1, &ok);
            return ok ? std::optional<int>(v) : std::nullopt;
        }();
        if (n)
            goToPage(*n);
    });
    for (QAction *a : {firstA, prevA, nextA, lastA, goA})
        bar->addAction(a);

    // Shown only when the report has a custom preview handler. The handler receives the current
    // 1-based page.
    QAction *custom = addAction(QStringLiteral("AVlastni"), rep.previewCustomHint.isEmpty() ? QStringLiteral("Akce")
                                                                                            : rep.previewCustomHint);
    custom->setToolTip(rep.previewCustomHint);
    custom->setVisible(bool(rep.OnPreviewCustomEvent));
    connect(custom, &QAction::triggered, this, [this] {
        if (m_rep.OnPreviewCustomEvent)
            m_rep.OnPreviewCustomEvent(m_page);
    });
    bar->addSeparator();
    bar->addAction(custom);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(rep.pages, m_scroll);
    m_scroll->setWidget(m_view);
    lay->addWidget(m_scroll, 1);

    auto *status = new QStatusBar(this);
    m_currentLabel = new QLabel(status);
    m_countLabel = new QLabel(status);
    status->addWidget(m_currentLabel);
    status->addWidget(m_countLabel);
    status->addPermanentWidget(new QLabel(paperName(rep), status));
    lay->addWidget(status);

    // setZoom must come last: it calls updateState, which needs the actions, both labels and
    // m_view to exist already.
    tz::gui::fitWindow(this, QSize(900, 700));
    setWindowState(windowState() | Qt::WindowMaximized);
    setZoom(zoom);
    m_scroll->setFocus();
}

TFormSestP::~TFormSestP() = default;

void TFormSestP::setEditOffered(bool on)
{
    // Enables and shows the edit action together, so it is never visible yet dead.
    QAction *edit = action(QStringLiteral("AOprava"));
    edit->setEnabled(on);
    edit->setVisible(on);
}

// Besides offering the edit action, it records the designer origin that reject checks and relabels
// the close tooltip.
void TFormSestP::setOpenedFromDesigner(bool on)
{
    m_fromDesigner = on;
    QAction *edit = action(QStringLiteral("AOprava"));
    edit->setEnabled(on);
    edit->setVisible(on);
    action(QStringLiteral("AZavrit"))->setToolTip(on ? QStringLiteral("Ukončit opravu předlohy")
                                                     : QStringLiteral("Zavřít náhled"));
}

void TFormSestP::setZoom(int percent)
{
    // Unknown percentages become 100: a request for 90 shows 100 % and ticks that entry.
    m_zoom = zoomLevels().contains(percent) ? percent : 100;
    for (QAction *a : m_zoomGroup->actions())
        a->setChecked(a->data().toInt() == m_zoom);
    m_zoomButton->setText(QStringLiteral("%1 %").arg(m_zoom));
    updateState();
}

void TFormSestP::goToPage(int page)
{
    // Clamps into the print range. updateState runs even when the page is unchanged, but
    // pageChanged is emitted only on a real change.
    const int p = std::clamp(page, m_first, m_last);
    const bool changed = p != m_page;
    m_page = p;
    updateState();
    if (changed)
        Q_EMIT pageChanged(m_page);
}

void TFormSestP::updateState()
{
    // With no composed pages, the labels show 0 even though m_first and m_last are still at least
    // 1.
    const bool any = m_rep.pages.pageCount() > 0;
    action(QStringLiteral("APrvni"))->setEnabled(m_page > m_first);
    action(QStringLiteral("APredchozi"))->setEnabled(m_page > m_first);
    action(QStringLiteral("ANasledujici"))->setEnabled(m_page < m_last);
    action(QStringLiteral("APosledni"))->setEnabled(m_page < m_last);
    m_currentLabel->setText(QStringLiteral("Aktuální stránka: %1").arg(any ? m_page : 0));
    m_countLabel->setText(QStringLiteral("Celkem stran: %1").arg(any ? m_last : 0));
    // The view works with 0-based indexes while m_page is 1-based.
    m_view->show(m_page - 1, m_zoom);
}

// Returns the cached render of the current page, rendering it first if needed.
QImage TFormSestP::pageImage() const { return m_view->image(); }

QSize TFormSestP::sheetSize() const { return m_view->sheet(); }

// Escape or the window close button lands here. When opened from the designer with edit enabled,
// it requests an edit (Rejected with m_editRequested set). Otherwise it triggers the close action,
// which accepts the dialog.
void TFormSestP::reject()
{
    QAction *edit = action(QStringLiteral("AOprava"));
    if (m_fromDesigner && edit->isEnabled())
        edit->trigger();
    else
        action(QStringLiteral("AZavrit"))->trigger();
}

bool TFormSestP::saveTo(const QString &format, const QString &path, bool currentOnly)
{
    std::unique_ptr<Exporter> ex = createExporter(format);
    ExportOptions o;
    // The current page alone, or the whole previewed range. singlePage tells the exporter which of
    // the two it is writing.
    o.range = currentOnly ? PageRange{m_page, m_page} : PageRange{m_first, m_last};
    o.language = m_rep.exportLanguage;
    o.singlePage = currentOnly;
    QString why;
    // A format with no exporter is reported the same way as a failed write. The message names only
    // the target path.
    if (!ex || !ex->write(m_rep.pages, path, o, &why)) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Výstupní soubor se nepodařilo uložit.\n%1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Returns an empty text when the user cancels or selects nothing.
QString TFormSestP::chooseFileDefault(const QString &filter, const QString &suffix)
{
    QFileDialog d(this, QStringLiteral("Výběr souboru"), QDir::currentPath(), filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(suffix);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

void TFormSestP::saveDialog(const QString &format, const QString &filter, const QString &suffix, bool currentOnly)
{
    // An empty path means cancel and does nothing. A name without an extension gets the format's
    // suffix: "report" becomes "report.pdf", while "report.old" is kept as it is.
    QString path = chooseFile ? chooseFile(filter, suffix) : chooseFileDefault(filter, suffix);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    saveTo(format, path, currentOnly);
}

TSestError TFormSestP::printPreview()
{
    // Warns when no printer exists but carries on, because the dialog can still save to PDF.
    const QList<PrinterEntry> printers = installedPrinters();
    if (printers.isEmpty())
        showMessage(MessageKind::Warning, QStringLiteral("Varování"),
                    QStringLiteral("V systému není nainstalovaná žádná tiskárna."));
    TPrintDialogTyp s;
    s.caption = QStringLiteral("Tisk náhledu");
    s.firstPage = m_first;
    s.lastPage = m_last;
    // The page count offered to the dialog is the last previewed page, not the number of pages in
    // the range.
    s.pageCount = m_last;
    s.copies = std::max(1, m_rep.printCopies);
    s.paperName = paperName(m_rep);
    const Background &bg = m_rep.pages.background;
    s.showBackground = !bg.fileName.isEmpty() || !bg.picture.isNull();
    s.printBackground = m_rep.pages.printBackground;
    int result = TSestPrintDlg::Cancelled;
    if (runPrintDialog) {
        result = runPrintDialog(s);
    } else {
        TSestPrintDlg d(s, this);
        result = d.exec();
        s = d.settings();
    }
    // The dialog's current-page choice overrides its from–to range.
    const PageRange range = s.currentPage ? PageRange{m_page, m_page} : PageRange{s.firstPage, s.lastPage};
    if (result == TSestPrintDlg::Pdf) {
        const QString filter = QStringLiteral("Soubor PDF (*.pdf);;Všechny soubory (*.*)");
        QString path = chooseFile ? chooseFile(filter, QStringLiteral("pdf")) : chooseFileDefault(filter, QStringLiteral("pdf"));
        // Cancelling the file choice is not an error.
        if (path.isEmpty())
            return seOK;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        QString why;
        const TSestError e = savePdf(m_rep.pages, range, path, &why);
        if (e != seOK)
            showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                        QStringLiteral("Výstupní soubor se nepodařilo uložit.\n%1").arg(QDir::toNativeSeparators(path)));
        return e;
    }
    // Any outcome other than Pdf or Print, cancellation included, ends without error.
    if (result != TSestPrintDlg::Print)
        return seOK;
    // Reached only when the user chose Print while no printer exists.
    if (printers.isEmpty())
        return seNeniTiskarna;
    PrintRequest req;
    req.range = range;
    req.copies = std::max(1, s.copies);
    req.title = QStringLiteral("Tisková sestava");
    // Keeps the dialog's printer index inside the list: −1 picks the first printer and a too-large
    // index picks the last. The list is not empty here, so the upper bound is at least 0.
    const int pi = std::clamp(s.printerIndex, 0, int(printers.size()) - 1);
    req.printerName = printers[pi].name;
    // The dialog's background choice counts only when the dialog offered it, that is, when the
    // report has a background. Otherwise the store's own setting applies.
    req.printBackground = s.showBackground ? s.printBackground : m_rep.pages.printBackground;
    req.pageLayout = s.pageLayout;
    if (s.toFile) {
        // Printing to file writes text for a text-only driver and PDF for any other driver, with
        // the matching filter and suffix.
        const bool text = isTextOnlyDriver(printers[pi].driver);
        const QString filter = text ? QStringLiteral("Textový soubor (*.txt);;Všechny soubory (*.*)")
                                    : QStringLiteral("Soubor PDF (*.pdf);;Všechny soubory (*.*)");
        const QString suffix = text ? QStringLiteral("txt") : QStringLiteral("pdf");
        QString path = chooseFile ? chooseFile(filter, suffix) : chooseFileDefault(filter, suffix);
        if (path.isEmpty())
            return seOK;
        if (QFileInfo(path).suffix().isEmpty())
            path += u'.' + suffix;
        req.outputFile = path;
    }
    // The before and after hooks bracket the actual print. The after hook runs whatever
    // printComposed returns.
    if (m_rep.BeforePrintPreview)
        m_rep.BeforePrintPreview();
    const TSestError e = m_rep.printComposed(req);
    if (m_rep.AfterPrintPreview)
        m_rep.AfterPrintPreview();
    return e;
}

} // namespace tz::rep::gui
