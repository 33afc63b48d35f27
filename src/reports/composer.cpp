// Composition of a report into pages: one pass over the records, sections laid
// out top to bottom, page breaks when a section does not fit above the page
// footer, growing texts and nested details running over pages, the page count
// patched in at the end.
#include "sestava.h"

#include "expression.h"
#include "rtftext.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <unordered_map>

namespace tz::rep {

namespace {

// Turns one report definition and its data source into a PageStore of pages of positioned output
// elements. compose builds one Cursor and a root Composer. runMaster resets the run state, lays
// out the report start, the first page header and the group starts, then runBody walks the
// records, with recordStep closing and reopening groups before every record after the first. Each
// section passes through layoutSection, which breaks pages through pageBreak and openPage; every
// page decoration is laid out by the root composer. A detail element runs a nested Composer on the
// same Cursor, so its output continues on the master's pages and its end position becomes the
// master's.
ProgressHandler &progressHandler()
{
    static ProgressHandler h;
    return h;
}

} // namespace

// progress() consults this handler before each section; while it is empty the run is never
// cancelled.
void setProgressHandler(ProgressHandler handler) { progressHandler() = std::move(handler); }

namespace {
// compose calls this once the run ends, whether runMaster returned or threw.
std::function<void()> &progressEndHandler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void setProgressEndHandler(std::function<void()> handler) { progressEndHandler() = std::move(handler); }

// Shared by a master and the details it runs: where output goes next.
struct Cursor {
    // The page store that receives all output; compose sets it before the run starts.
    PageStore *store = nullptr;
    // Zero-based index of the page being filled; printed page numbers are page + 1.
    int page = 0;
    // Vertical position on the current page where the next section starts.
    int y = 0;
    // The printable height, or a very large value without paging so that fits() always holds; in
    // that mode reportEnd later sets it to the content height, which compose then uses as the
    // paper length.
    int pageBottom = 0;
    bool noPaging = false;
    // Set when a page past endPage would be opened or reached; output stops, but the page count is
    // still patched and the result stays seOK.
    bool stop = false;
    // Set once the progress handler returns false; it is never cleared, and runMaster then returns
    // sePreruseno.
    bool cancel = false;
    // Body sections laid out so far, counting those of details too; progress() reports this count
    // plus one.
    int records = 0;
    struct PageCountRef {
        int page;
        int number;
    };
    // Outputs that runMaster re-renders once the page count is known, found again by page index
    // and element number.
    std::vector<PageCountRef> pageCountElements;
    // One shared copy of each definition element that printed, for all its outputs.
    std::unordered_map<const TSiReportElement *, std::shared_ptr<const TSiReportElement>> printed;
    // The first call for an element copies it, and later calls return that same copy, keyed by the
    // definition element's address. The copy therefore holds the element as it was at its first
    // print, while values that differ per output go into OutputElement's own fields.
    const std::shared_ptr<const TSiReportElement> &shared(const TSiReportElement &e)
    {
        auto &p = printed[&e];
        if (!p)
            p = std::make_shared<const TSiReportElement>(e);
        return p;
    }
};

// One run over one report. The master composer is its own root. Nested composers lay out details
// into the same Cursor, shifted right by m_baseX, and ask the root for the page header and footer
// heights, because the pages belong to the master.
class Composer {
public:
    // A null root makes this composer the master. baseX shifts every element of this report
    // horizontally and is the detail element's left edge.
    Composer(TSestavaD &rep, Cursor &cursor, Composer *root, int baseX)
        : r(rep), d(rep.def), c(cursor), m_root(root ? root : this), m_baseX(baseX)
    {
    }

    // Returns sePreruseno after a cancel and seOK otherwise, including when output stopped at
    // endPage.
    TSestError runMaster();
    // Runs a detail inside the master's pages from the cursor's position.
    void runNested();

private:
    TSestavaD &r;
    ReportDefinition &d;
    Cursor &c;
    Composer *m_root;
    int m_baseX = 0;
    // One-based column of a multi-column body; the cursor moves down only after the last column.
    int m_column = 1;
    // Horizontal offset of the current column, added to every element placed in a band.
    int m_xOffset = 0;
    // Rebuilt by prepareElements; zero where the element's condition or print handler suppresses
    // it.
    std::vector<std::vector<char>> m_printable;   // per section, per element

    bool nested() const { return m_root != this; }
    Composer &root() { return *m_root; }
    const Composer &root() const { return *m_root; }
    const TOddilSestavy &sec(int kind) const { return d.sections[size_t(kind)]; }
    // A hidden section takes no room in page-fit checks.
    int visibleHeight(int kind) const { return sec(kind).visible ? sec(kind).height : 0; }
    int printableWidth() const { return c.store->printableWidth(); }

    // Master page decoration.
    int footerHeight(int page) const;
    int headerHeight(int page) const;
    // Uses the root's footer, because the pages belong to the master. Example: pageBottom 1000,
    // footer 80, y 850 leave 70, so a section of height 70 fits and one of 71 does not.
    bool fits(int h) const { return c.noPaging || c.pageBottom - root().footerHeight(c.page) - c.y >= h; }
    void openPage(int page);
    void pageBreak();
    void layoutHeader(int page, int originY = 0);
    void layoutFooter(int page);

    bool stopped() const { return c.stop || c.cancel; }
    void runBody(bool detailMode);
    void recordStep();
    void reportEnd();
    void layoutSection(int kind);
    void layoutFixed(const TOddilSestavy &s, int originY, int x, int page);
    void layoutBands(const TOddilSestavy &s);
    struct End {
        int page;
        int bottom;
    };
    End layoutGrower(const TOddilSestavy &s, int index, int page, int originY);
    void outputElement(const TOddilSestavy &s, int index, int page, int top, int left, int height,
                       std::vector<TextLine> *lines = nullptr, const QString *shown = nullptr);

    void refreshValues(bool includeStart, bool includeEnd);
    void prepareElements(bool includeEnd);
    void evaluateFunctions();
    QString elementText(const TSiReportElement &e, bool *ok) const;
    bool wraps(const TSiReportElement &e) const;
    bool printsRtf(const TSiReportElement &e, const QString &text) const;
    std::vector<TextLine> layoutValue(const TSiReportElement &e, const QString &text, bool wrap, QString *shown,
                                      bool *rtf) const;
    QImage loadPicture(const TSiReportElement &e, QString *file) const;
    bool progress();
};

// With the footer on the first page only, every later page reserves no room for it.
int Composer::footerHeight(int page) const
{
    if (!sec(skPageFooter).visible)
        return 0;
    if (d.footerOnFirstPageOnly() && page > 0)
        return 0;
    return sec(skPageFooter).height;
}

int Composer::headerHeight(int page) const
{
    if (!sec(skPageHeader).visible)
        return 0;
    if (page == 0 && d.noHeaderOnFirstPage())
        return 0;
    return sec(skPageHeader).height;
}

// Appends pages until index page exists. Before each new page is added, the current last page gets
// its footer and its storage trimmed. Example: endPage 3, three pages, openPage(3) lays out the
// footer of page index 2, appends index 3, sees page number 4 > 3 and sets stop without a header.
void Composer::openPage(int page)
{
    Composer &m = root();
    while (int(c.store->pages.size()) <= page) {
        const int last = int(c.store->pages.size()) - 1;
        if (last >= 0) {
            m.layoutFooter(last);
            // a finished page keeps only the room its elements take
            c.store->pages[size_t(last)].elements.shrink_to_fit();
        }
        c.store->pages.emplace_back();
        const int np = last + 1;
        if (np + 1 > m.r.endPage) {
            c.stop = true;
            // The loop still appends up to the requested index, so callers may index pages[page]
            // afterwards.
            continue;
        }
        m.layoutHeader(np);
    }
}

// Moves the cursor to the next page just below its header, and keeps the page number of this
// report and of the master equal.
void Composer::pageBreak()
{
    // Without paging everything goes on one page, which grows instead.
    if (c.noPaging)
        return;
    Composer &m = root();
    openPage(c.page + 1);
    c.page += 1;
    c.y = m.headerHeight(c.page);
    m.r.run.pageNumber = c.page + 1;
    r.run.pageNumber = c.page + 1;
}

void Composer::layoutHeader(int page, int originY)
{
    // A page is starting, so any pending request for a new page is satisfied.
    r.m_newPageRequest = false;
    const TOddilSestavy &h = sec(skPageHeader);
    if (!h.visible || headerHeight(page) == 0)
        return;
    // The section callback can veto the header for this page.
    if (r.onTiskOddilu && !r.onTiskOddilu(skPageHeader))
        return;
    // openPage lays out the header before the cursor moves, so the page number is set to the page
    // being decorated for the time of the layout and then restored.
    const int saved = r.run.pageNumber;
    r.run.pageNumber = page + 1;
    layoutFixed(h, originY, 0, page);
    r.run.pageNumber = saved;
}

void Composer::layoutFooter(int page)
{
    const TOddilSestavy &f = sec(skPageFooter);
    if (!f.visible || footerHeight(page) == 0)
        return;
    if (r.onTiskOddilu && !r.onTiskOddilu(skPageFooter))
        return;
    const int saved = r.run.pageNumber;
    r.run.pageNumber = page + 1;
    // The footer sits at the bottom of the printable area.
    layoutFixed(f, c.pageBottom - f.height, 0, page);
    r.run.pageNumber = saved;
}

bool Composer::progress()
{
    ProgressHandler &h = progressHandler();
    // The handler gets a one-based record count; a false result cancels the whole run.
    if (h && !h(c.records + 1))
        c.cancel = true;
    return !c.cancel;
}

bool Composer::wraps(const TSiReportElement &e) const
{
    // Rotated text never wraps; multi-line elements and memo fields do.
    if (e.angle != 0)
        return false;
    if (e.multiLine())
        return true;
    return e.kind == ekField && r.fieldTypeAt(e.reference) == SourceFieldType::Memo;
}

// RTF text prints formatted where the element says its text is RTF and in
// every memo field that holds an RTF document; any other text prints as it is.
bool Composer::printsRtf(const TSiReportElement &e, const QString &text) const
{
    if (!isRtfText(text))
        return false;
    return e.isRtf() || (e.kind == ekField && r.fieldTypeAt(e.reference) == SourceFieldType::Memo);
}

// The lines of a text-like element's value; `shown` gets the text as printed
// (an RTF document without its control words).
std::vector<TextLine> Composer::layoutValue(const TSiReportElement &e, const QString &text, bool wrap, QString *shown,
                                            bool *rtf) const
{
    *rtf = printsRtf(e, text);
    if (!*rtf) {
        *shown = text;
        return layoutText(text, e, e.width, wrap);
    }
    const FormattedText formatted = readRtf(text, elementFormat(e));
    *shown = formatted.plainText();
    return layoutFormatted(formatted, e, e.width, wrap);
}

QString Composer::elementText(const TSiReportElement &e, bool *ok) const
{
    *ok = true;
    switch (e.kind) {
    case ekText: return e.text;
    case ekField: return e.value.text;
    case ekFieldLabel: return r.fieldLabel(e.reference);
    case ekParameter: return e.reference >= 0 && e.reference < r.Parametry.size() ? r.Parametry[e.reference] : QString();
    case ekSystemValue: {
        const std::optional<QString> t = r.systemValueText(e.reference, e.text);
        if (!t)
            *ok = false;
        return t.value_or(QStringLiteral("????"));
    }
    case ekFunction:
        if (e.reference < 0 || e.reference >= int(d.functions.size())) {
            *ok = false;
            return QStringLiteral("????");
        }
        return d.functions[size_t(e.reference)].outputText();
    // A barcode's text is its name evaluated as an expression.
    case ekBarcode: return evaluateText(e.name, &r);
    default: return {};
    }
}

// Splits a picture name list at commas outside apostrophes.
static QStringList pictureCandidates(const QString &list)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    // An apostrophe only toggles quoting and is kept. Example: "'a,b.png', c.png" gives
    // "'a,b.png'" and "c.png"; empty entries are dropped at the end.
    for (QChar ch : list) {
        if (ch == u'\'')
            quoted = !quoted;
        if (ch == u',' && !quoted) {
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur.trimmed();
    out.removeAll(QString());
    return out;
}

// Tries each candidate in turn. A name in apostrophes is taken literally, and a name opening with
// one of #&@% is evaluated first. Each name is looked up in the handover folder by file name, then
// beside the definition, then as given. The first file that loads wins and its path goes to file;
// otherwise a null image is returned.
QImage Composer::loadPicture(const TSiReportElement &e, QString *file) const
{
    for (const QString &cand : pictureCandidates(e.name)) {
        QString name = cand;
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
            name = name.mid(1, name.size() - 2);
        else if (!name.isEmpty() && QStringLiteral("#&@%").contains(name[0]))
            name = evaluateText(name, &r);
        if (name.isEmpty())
            continue;
        QStringList tries;
        tries << QDir(handoverFolder()).filePath(QFileInfo(name).fileName());
        if (!r.definitionFolder.isEmpty())
            tries << QDir(r.definitionFolder).filePath(name);
        tries << name;
        for (const QString &path : tries) {
            if (!QFileInfo(path).isFile())
                continue;
            QImage img(path);
            if (!img.isNull()) {
                *file = path;
                return img;
            }
        }
    }
    return {};
}

// Builds and stores one output element in the given box. Given lines are used as they are;
// otherwise the value is laid out and cut to the box height. Nothing is stored for a graphic field
// without a picture, a picture not found, a barcode whose expression or layout fails, or a paint
// box.
void Composer::outputElement(const TOddilSestavy &s, int index, int page, int top, int left, int height,
                             std::vector<TextLine> *lines, const QString *shown)
{
    const TSiReportElement &e = s.elements[size_t(index)];
    OutputElement o;
    o.def = c.shared(e);
    o.sectionKind = s.kind;
    o.box = QRect(left, top, e.width, height);
    if (isTextLikeKind(e.kind)) {
        if (e.kind == ekField && r.fieldTypeAt(e.reference) == SourceFieldType::Graphic) {
            // A graphic field reads the picture of the current record; at end of data there is
            // none.
            o.picture = (r.dataSource && !r.dataSource->eof()) ? r.dataSource->picture(e.reference) : QImage();
            if (o.picture.isNull())
                return;
        } else if (lines) {
            o.lines = *lines;
            if (shown)
                o.value = TCalcType::fromText(*shown);
        } else {
            bool ok = true;
            QString text;
            bool rtf = false;
            std::vector<TextLine> all = layoutValue(e, elementText(e, &ok), wraps(e), &text, &rtf);
            o.value = TCalcType::fromText(text);
            double h = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                // The first line is always kept, even when it is taller than the box; later lines
                // stop once the total would pass the height by more than half a unit. Example:
                // height 30 and lines of 12 keep two lines, since 36 > 30.5.
                if (i > 0 && h + all[i].height > height + 0.5)
                    break;
                h += all[i].height;
                o.lines.push_back(all[i]);
            }
        }
    } else if (e.kind == ekPicture) {
        o.picture = loadPicture(e, &o.pictureFile);
        if (o.picture.isNull())
            return;
    } else if (e.kind == ekBarcode) {
        const EvalResult ev = evaluate(e.name, &r);
        const QString content = ev.ok() ? ev.value.text : QString();
        o.value = TCalcType::fromText(content);
        const BarcodeResult b = layoutBarcode(e, content, QSizeF(e.width, height));
        if (!b.shape || !ev.ok()) {
            // a content the type cannot hold draws nothing (never a wrong
            // code), and the run says so in its messages
            const QString where = QStringLiteral("Čárový kód (%1, prvek %2) na straně %3").arg(s.name()).arg(index + 1).arg(page + 1);
            const QString m = !ev.ok() ? QStringLiteral("%1: výraz obsahu \"%2\" nelze vyhodnotit (%3).").arg(where, e.name, exprCheckMessage(ev))
                            : b.error.isEmpty() ? QString()
                                                : QStringLiteral("%1 s obsahem \"%2\" nelze vytisknout: %3.").arg(where, content, b.error);
            if (!m.isEmpty()) {
                // The same message is recorded only once per run, however many times the barcode
                // prints.
                if (!c.store->messages.contains(m))
                    c.store->messages << m;
            }
            return;
        }
        o.barcode = b.shape;
    } else if (e.kind == ekPaintBox) {
        return;   // nothing draws into drawing surfaces in this program
    }
    OutputPage &p = c.store->pages[size_t(page)];
    // The number is read before add so that it identifies this output later in the page-count
    // patch.
    const int number = p.nextNumber;
    p.add(std::move(o));
    // Outputs of system value 4 are remembered so runMaster can re-render them when the page count
    // is final.
    if (e.kind == ekSystemValue && e.reference == 4)
        c.pageCountElements.push_back({page, number});
}

// Places every printable element at its designed offset from originY, last element first; details
// are skipped and no band logic applies.
void Composer::layoutFixed(const TOddilSestavy &s, int originY, int x, int page)
{
    const auto &pr = m_printable[size_t(s.kind)];
    for (int i = int(s.elements.size()) - 1; i >= 0; --i) {
        if (!pr[size_t(i)])
            continue;
        const TSiReportElement &e = s.elements[size_t(i)];
        if (e.kind == ekDetail)
            continue;   // details run only where they may grow
        outputElement(s, i, page, originY + e.top, m_baseX + x + e.left, e.height);
    }
}

// Lays out one growing element and returns the page and y where it ended. A detail runs as a
// nested composer from the element's top, and the shared cursor gives the end; a detail reference
// that resolves to nothing just takes the element's height.
Composer::End Composer::layoutGrower(const TOddilSestavy &s, int index, int page, int originY)
{
    const TSiReportElement &e = s.elements[size_t(index)];
    const int top = originY + e.top;
    const int left = m_baseX + m_xOffset + e.left;
    if (e.kind == ekDetail) {
        TSestavaTyp *dt = e.reference >= 0 && e.reference < r.details().size() ? r.details()[e.reference] : nullptr;
        auto *detail = dynamic_cast<TSestavaD *>(dt);
        if (!detail)
            return {page, top + e.height};
        c.page = page;
        c.y = top;
        Composer dc(*detail, c, m_root, left);
        dc.runNested();
        return {c.page, c.y};
    }
    bool ok = true;
    QString text;
    bool rtf = false;
    std::vector<TextLine> all = layoutValue(e, elementText(e, &ok), e.angle == 0, &text, &rtf);
    const QString *shown = rtf ? &text : nullptr;
    const double full = linesHeight(all);
    // Content within the designed height keeps that height; without paging the box grows to the
    // content instead.
    if (full <= e.height || c.noPaging) {
        const int h = c.noPaging ? std::max(e.height, int(std::ceil(full))) : e.height;
        outputElement(s, index, page, top, left, h, &all, shown);
        return {page, top + h};
    }
    // Room from the element's top to the footer on its first page; content that fits there grows
    // the box in place.
    int avail = c.pageBottom - root().footerHeight(page) - top;
    if (full <= avail) {
        const int h = int(std::ceil(full));
        outputElement(s, index, page, top, left, h, &all, shown);
        return {page, top + h};
    }
    size_t next = 0;
    int t = top;
    int p = page;
    // Otherwise the lines are split over pages, each part placed just below the page header on
    // later pages.
    for (;;) {
        std::vector<TextLine> part;
        double used = 0;
        // Lines are taken while they fit with half a unit of slack. On a later page at least one
        // line is taken even if taller than the room, so the loop always advances. On the first
        // page a first line that does not fit moves entirely to the next page.
        while (next < all.size() && (used + all[next].height <= avail + 0.5 || (part.empty() && t != top))) {
            used += all[next].height;
            part.push_back(all[next++]);
        }
        if (!part.empty())
            outputElement(s, index, p, t, left, int(std::ceil(used)), &part, shown);
        if (next >= all.size())
            return {p, t + std::max(int(std::ceil(used)), p == page ? e.height : 0)};
        if (c.stop)
            return {p, t + int(std::ceil(used))};
        openPage(p + 1);
        if (c.stop)
            return {p, t + int(std::ceil(used))};
        ++p;
        t = root().headerHeight(p);
        avail = c.pageBottom - root().footerHeight(p) - t;
    }
}

// Splits a section into bands at the bottoms of growing elements. Growers sharing a top form one
// boundary, whose bottom is the lowest designed bottom among them. Fixed elements of a band are
// placed from an origin that shifts down by as much as the previous band's growers overran.
void Composer::layoutBands(const TOddilSestavy &s)
{
    struct Boundary {
        int top, bottom;
        std::vector<int> growers;
    };
    std::vector<Boundary> bnds;
    std::vector<char> isGrower(s.elements.size(), 0);
    const auto &pr = m_printable[size_t(s.kind)];
    for (int i = int(s.elements.size()) - 1; i >= 0; --i) {
        const TSiReportElement &e = s.elements[size_t(i)];
        if (!pr[size_t(i)])
            continue;
        // Details always grow; text-like elements grow when their height is variable and the body
        // is not multi-column.
        const bool grows = e.kind == ekDetail || (isTextLikeKind(e.kind) && e.variableHeight() && d.columns <= 1);
        if (!grows)
            continue;
        auto same = std::find_if(bnds.begin(), bnds.end(), [&](const Boundary &b) { return b.top == e.top; });
        if (same != bnds.end()) {
            same->bottom = std::max(same->bottom, e.top + e.height);
            same->growers.push_back(i);
        } else if (!bnds.empty() && e.top > bnds.back().top && e.top < bnds.back().bottom) {
            continue;   // overlaps the last boundary: laid out as fixed
        } else {
            bnds.push_back({e.top, e.top + e.height, {i}});
        }
        isGrower[size_t(i)] = 1;
    }
    std::sort(bnds.begin(), bnds.end(), [](const Boundary &a, const Boundary &b) { return a.top < b.top; });

    int origin = c.y;
    const int n = int(bnds.size());
    // Bands run from 0 to n; band n is the rest of the section below the last boundary.
    for (int b = 0; b <= n && !stopped(); ++b) {
        const int bandTop = b == 0 ? 0 : bnds[size_t(b - 1)].bottom;
        const int bandBottom = b < n ? bnds[size_t(b)].bottom : std::max(s.height, bandTop);
        // Breaks when the band does not fit above the footer, except when the band already starts
        // at the page top, which would only break again. A section without growers never breaks
        // here, since layoutSection already checked it.
        if (!c.noPaging && (b > 0 || n > 0) && c.pageBottom - root().footerHeight(c.page) - origin < bandBottom
            && origin + bandTop > root().headerHeight(c.page)) {
            pageBreak();
            if (stopped())
                break;
            // Shifts the origin so that the band's top lands just below the new page's header.
            origin = c.y - bandTop;
        }
        // fixed elements whose top lies in this band
        for (int i = int(s.elements.size()) - 1; i >= 0; --i) {
            const TSiReportElement &e = s.elements[size_t(i)];
            if (!pr[size_t(i)] || isGrower[size_t(i)] || e.kind == ekDetail)
                continue;
            // An element belongs to the first boundary whose bottom lies below its top. Example:
            // bottoms 40 and 100 put an element at top 50 in band 1.
            int band = 0;
            while (band < n && e.top >= bnds[size_t(band)].bottom)
                ++band;
            if (band != b)
                continue;
            outputElement(s, i, c.page, origin + e.top, m_baseX + m_xOffset + e.left, e.height);
        }
        if (b == n)
            break;
        const Boundary &bd = bnds[size_t(b)];
        const int startPage = c.page;
        // The lowest end is the latest page, and on that page the largest bottom.
        End best{startPage, std::numeric_limits<int>::min()};
        for (int gi : bd.growers) {
            // Each grower starts from the same page, because a detail leaves the shared cursor
            // wherever it ended.
            c.page = startPage;
            const End e = layoutGrower(s, gi, startPage, origin);
            if (e.page > best.page || (e.page == best.page && e.bottom > best.bottom))
                best = e;
        }
        c.page = best.page;
        r.run.pageNumber = c.page + 1;
        root().r.run.pageNumber = c.page + 1;
        // The boundary's designed bottom now maps to the real end. Example: origin 200, boundary
        // bottom 60 and grower end at 310 give origin 250, so later elements move 50 down.
        origin = best.bottom - bd.bottom;
    }
    c.y = origin + s.height;
}

void Composer::layoutSection(int kind)
{
    // Progress is asked before each section, so a cancel also stops sections inside details.
    if (stopped() || !progress())
        return;
    const TOddilSestavy &s = sec(kind);
    if (!s.visible)
        return;
    if (r.onTiskOddilu && !r.onTiskOddilu(kind))
        return;
    const bool masterStart = kind == skReportStart && !nested();
    const bool endWithoutFooter = kind == skReportEnd && d.noFooterOnLastPage();
    // Headers, footers and the master's start never break here. A report end without a last-page
    // footer is not checked either, since fits() would still reserve the footer it will not get.
    if (kind != skPageHeader && kind != skPageFooter && !masterStart && !endWithoutFooter
        && (root().r.m_newPageRequest || r.m_newPageRequest || !fits(s.height))) {
        pageBreak();
        r.m_newPageRequest = false;
        root().r.m_newPageRequest = false;
        if (stopped())
            return;
    }
    r.run.pageNumber = c.page + 1;
    // Multi-column bodies are laid out fixed and side by side. Example: printable width 1000, gap
    // 20 and 2 columns give an offset of 510 for column 2.
    if (kind == skBody && d.columns > 1) {
        layoutFixed(s, c.y, m_xOffset, c.page);
        if (m_column < d.columns) {
            ++m_column;
            m_xOffset += (printableWidth() + d.columnGap) / d.columns;
        } else {
            m_column = 1;
            m_xOffset = 0;
            c.y += s.height;
        }
        return;
    }
    layoutBands(s);
    if (d.grid.rasterType == 1) {
        // onto the nearest character line: a section one line high (its height
        // the line height rounded) moves exactly one line down
        const double lh = d.grid.lineHeight();
        if (lh > 0)
            c.y = int(std::lround(std::lround(c.y / lh) * lh));
    }
}

void Composer::refreshValues(bool includeStart, bool includeEnd)
{
    for (TOddilSestavy &s : d.sections) {
        if ((s.kind == skReportStart && !includeStart) || (s.kind == skReportEnd && !includeEnd))
            continue;
        for (TSiReportElement &e : s.elements) {
            if (e.kind != ekField)
                continue;
            const std::optional<TCalcType> v = r.fieldValue(e.reference);
            e.value = v ? *v : TCalcType::fromText(QStringLiteral("????"));
        }
    }
}

// An element prints when its condition is empty or true and, where it has a handler, the print
// callback agrees. When the report end is excluded its flags stay as they were, all on at the
// first call.
void Composer::prepareElements(bool includeEnd)
{
    m_printable.resize(d.sections.size());
    for (size_t k = 0; k < d.sections.size(); ++k) {
        TOddilSestavy &s = d.sections[k];
        auto &pr = m_printable[k];
        pr.resize(s.elements.size(), 1);
        if (s.kind == skReportEnd && !includeEnd)
            continue;
        for (size_t i = 0; i < s.elements.size(); ++i) {
            TSiReportElement &e = s.elements[i];
            bool show = e.condition.trimmed().isEmpty() || testCondition(e.condition, &r);
            if (show && e.handler && r.onPrintElement)
                show = r.onPrintElement(e);
            pr[i] = show;
        }
    }
}

void Composer::evaluateFunctions()
{
    r.evaluateFunctions();
    if (r.onVypoctiFunkce)
        r.onVypoctiFunkce();
}

// Called with the next record already current. It evaluates every group expression, and the first
// group whose text changed decides the change: from there on groups end innermost first and start
// again outermost first, after the counters and values are moved to the new record.
void Composer::recordStep()
{
    const int ng = int(d.groups.size());
    QStringList texts;
    int changedFrom = -1;
    for (int k = 0; k < ng; ++k) {
        texts << evaluateText(d.groups[size_t(k)].effectiveExpression(), &r);
        if (changedFrom < 0 && texts[k] != d.groups[size_t(k)].previousText)
            changedFrom = k;
    }
    int need = 0;
    bool brk = false;
    if (changedFrom >= 0) {
        // An unfinished row of columns is closed before any group end prints.
        if (d.columns > 1 && m_column > 1) {
            m_column = 1;
            m_xOffset = 0;
            c.y += visibleHeight(skBody);
        }
        for (int k = ng - 1; k >= changedFrom; --k) {
            TPolSkup &g = d.groups[size_t(k)];
            g.changed = true;
            layoutSection(g.endSection());
            r.requestFunctionReset(frGroup0 + k);
            if (g.newPage)
                brk = true;
            // Collects the heights of the group starts so the break check below covers them
            // together with the body.
            need += visibleHeight(g.startSection());
        }
    }
    if (stopped())
        return;
    if (d.newPageForEachBody())
        brk = true;
    if (!c.noPaging && c.pageBottom - root().footerHeight(c.page) - c.y < visibleHeight(skBody) + need)
        brk = true;
    if (c.noPaging)
        brk = false;
    if (brk)
        pageBreak();
    r.run.lineNumber += 1;
    for (int k = 0; k < ng; ++k) {
        TPolSkup &g = d.groups[size_t(k)];
        g.lineNumber += 1;
        if (changedFrom >= 0 && k >= changedFrom) {
            g.lineNumber = 1;
            // The group that changed counts one more sequence, and deeper groups restart at 1.
            // Example: with groups A and B, a change in A raises A's sequence and sets B's to 1.
            g.sequenceNumber = k > changedFrom ? 1 : g.sequenceNumber + 1;
        }
        g.previousText = texts[k];
    }
    refreshValues(false, false);
    // Page functions restart only for a break taken here.
    if (brk)
        r.requestFunctionReset(frPage);
    evaluateFunctions();
    prepareElements(false);
    if (changedFrom >= 0)
        for (int k = changedFrom; k < ng; ++k) {
            layoutSection(d.groups[size_t(k)].startSection());
            d.groups[size_t(k)].changed = false;
        }
    // Reaching a page past endPage ends the record loop.
    if (c.page + 1 > root().r.endPage)
        c.stop = true;
}

// The first record is laid out without a group step; every later one goes through recordStep. The
// loop ends on stop, single-record mode, maxRecords (0 means no limit) or end of data. Then an
// open column row is closed, group ends print innermost first, and the report end follows with
// fresh values unless the run was cancelled.
void Composer::runBody(bool detailMode)
{
    ReportDataSource *src = r.dataSource;
    bool first = true;
    int laidOut = 0;
    for (;;) {
        if (!first)
            recordStep();
        if (stopped())
            break;
        if (first && !fits(visibleHeight(skBody)))
            pageBreak();
        layoutSection(skBody);
        first = false;
        ++laidOut;
        ++c.records;
        if (stopped() || r.tiskJedenZaznam || (r.maxRecords > 0 && laidOut >= r.maxRecords))
            break;
        if (!src || src->eof())
            break;
        src->next();
        if (src->eof())
            break;
    }
    if (!c.cancel) {
        if (d.columns > 1 && m_column > 1) {
            m_column = 1;
            m_xOffset = 0;
            c.y += visibleHeight(skBody);
        }
        for (int k = int(d.groups.size()) - 1; k >= 0; --k)
            layoutSection(d.groups[size_t(k)].endSection());
    }
    // Details never break before their end section.
    if (!stopped() && sec(skReportEnd).visible && d.pageBreakBeforeEnd() && !detailMode)
        pageBreak();
    refreshValues(false, true);
    prepareElements(true);
    if (!c.cancel)
        reportEnd();
}

void Composer::reportEnd()
{
    const TOddilSestavy &end = sec(skReportEnd);
    // Without paging the master's page ends where its content ends, counting the report end and
    // footer.
    if (c.noPaging && !nested())
        c.pageBottom = c.y + visibleHeight(skReportEnd) + visibleHeight(skPageFooter);
    if (end.visible && !c.stop) {
        // The end is pushed down so that its bottom meets the top of the last page's footer.
        // Example: pageBottom 1000, end 100 and counted footer 80 give target 820; at y 700 the
        // end starts at 820, at y 900 it moves to the next page first.
        if (d.endAlignedToFooter() && !nested()) {
            const bool footerCounts = sec(skPageFooter).visible && !d.noFooterOnLastPage() && !d.footerOnFirstPageOnly();
            const int target = c.pageBottom - end.height - (footerCounts ? sec(skPageFooter).height : 0);
            if (target < c.y)
                pageBreak();
            c.y = std::max(c.y, target);
        }
        layoutSection(skReportEnd);
    }
    if (nested() || c.stop)
        return;
    // The last page gets its footer; with "footer on the first page only" a
    // one-page report keeps the footer of its first page.
    if (!d.noFooterOnLastPage() && (!d.footerOnFirstPageOnly() || c.page == 0))
        layoutFooter(c.page);
}

// Reruns the detail's data source from its first record every time the detail prints, and prints
// nothing when that source is closed or empty. It takes the master's print time and restarts its
// own groups and functions.
void Composer::runNested()
{
    ReportDataSource *src = r.dataSource;
    if (!src || !src->isOpen())
        return;
    src->first();
    if (src->eof())
        return;
    r.run.printed = root().r.run.printed;
    r.run.lineNumber = 1;
    r.run.pageNumber = c.page + 1;
    for (TPolSkup &g : d.groups) {
        g.lineNumber = 1;
        g.sequenceNumber = 1;
        g.changed = false;
        g.previousText = evaluateText(g.effectiveExpression(), &r);
    }
    r.prepareFunctions();
    refreshValues(true, false);
    evaluateFunctions();
    prepareElements(false);
    layoutSection(skReportStart);
    for (size_t k = 0; k < d.groups.size(); ++k)
        layoutSection(d.groups[k].startSection());
    runBody(true);
}

TSestError Composer::runMaster()
{
    ReportDataSource *src = r.dataSource;
    // In single-record mode the source is not rewound, so the current record prints.
    if (src && src->isOpen() && !r.tiskJedenZaznam)
        src->first();
    c.store->clear();
    c.store->pages.emplace_back();
    c.page = 0;
    c.y = 0;
    // A quarter of the int range keeps pageBottom minus footer and offsets from overflowing.
    c.pageBottom = c.noPaging ? std::numeric_limits<int>::max() / 4 : c.store->printableHeight();
    m_column = 1;
    m_xOffset = 0;
    r.run.printed = QDateTime::currentDateTime();
    r.run.lineNumber = 1;
    r.run.pageNumber = 1;
    r.run.pageCount = 0;
    r.m_newPageRequest = false;
    for (TPolSkup &g : d.groups) {
        g.lineNumber = 1;
        g.sequenceNumber = 1;
        g.changed = false;
        g.previousText = evaluateText(g.effectiveExpression(), &r);
    }
    r.prepareFunctions();
    refreshValues(true, false);
    evaluateFunctions();
    prepareElements(false);

    const bool startVisible = sec(skReportStart).visible;
    if (startVisible)
        layoutSection(skReportStart);
    // Unless the start asks for a page break, the first page header goes directly below the report
    // start.
    if (startVisible && d.pageBreakAfterStart()) {
        pageBreak();
    } else if (!d.noHeaderOnFirstPage()) {
        // on the first page the header follows the report start
        const int y0 = c.y;
        layoutHeader(0, y0);
        c.y = y0 + headerHeight(0);
    }
    if (!stopped())
        for (size_t k = 0; k < d.groups.size(); ++k)
            layoutSection(d.groups[k].startSection());
    runBody(false);

    // The page count: pages up to the last page to print.
    const int count = std::min(int(c.store->pages.size()), r.endPage);
    r.run.pageCount = count;
    // Each recorded output is found by its number on its page, given the final text and laid out
    // again.
    for (const Cursor::PageCountRef &ref : c.pageCountElements) {
        for (OutputElement &o : c.store->pages[size_t(ref.page)].elements) {
            if (o.number != ref.number)
                continue;
            const std::optional<QString> t = r.systemValueText(4, o.el().text);
            o.value = TCalcType::fromText(t.value_or(QStringLiteral("????")));
            o.lines = layoutText(o.value.text, o.el(), o.el().width, o.el().multiLine());
        }
    }
    return c.cancel ? sePreruseno : seOK;
}

namespace {

// The background picture of record I,7: a picture handed over under that
// name, else the file beside the definition, else the name as a path.
QImage backgroundPicture(const QString &name, const QString &definitionFolder)
{
    QStringList tries{QDir(handoverFolder()).filePath(QFileInfo(name).fileName())};
    if (!definitionFolder.isEmpty())
        tries << QDir(definitionFolder).filePath(name);
    tries << name;
    for (const QString &path : tries)
        if (QFileInfo(path).isFile()) {
            QImage img(path);
            if (!img.isNull())
                return img;
        }
    return {};
}

} // namespace

// Prepares page setup and background, runs the master, and calls the end handler on both return
// and exception, rethrowing the exception.
TSestError TSestavaD::compose(bool noPaging)
{
    pages.pageSetup = processPageSetup();
    pages.grid = def.grid;
    pages.background = def.background;
    if (pages.background.picture.isNull() && !pages.background.fileName.trimmed().isEmpty())
        pages.background.picture = backgroundPicture(pages.background.fileName.trimmed(), definitionFolder);
    // A definition with its own background setting decides printing; otherwise the report's
    // setting applies.
    pages.printBackground = def.background.own ? def.background.print : printBackground;
    Cursor cur;
    cur.store = &pages;
    cur.noPaging = noPaging;
    Composer comp(*this, cur, nullptr, 0);
    TSestError e = seOK;
    try {
        e = comp.runMaster();
    } catch (...) {
        if (progressEndHandler())
            progressEndHandler()();
        throw;
    }
    if (progressEndHandler())
        progressEndHandler()();
    if (noPaging) {
        // one page as long as its content
        const int contentHeight = cur.pageBottom;
        PageSetup &ps = pages.pageSetup;
        const int h = contentHeight + ps.marginTop + ps.marginBottom;
        // Orientation 1 takes the length as paper width; any other value takes it as height.
        if (ps.orientation == 1)
            ps.paperWidth = h;
        else
            ps.paperHeight = h;
    }
    return e;
}

} // namespace tz::rep
