/*
 * Builds a new report definition from the wizard's options and the designer's settings.
 * generateDefinition copies the units and raster from the settings and takes the page set-up only
 * for a non-detail definition. It uses Maker to create elements that share the designer's default
 * font. Sizes come from the printable width of o.page and the settings' new-element height. The
 * column layout fills the page header and body, and the row layout fills only the body. A detail
 * definition ends with its page header and footer emptied and hidden.
 */
#include "newdefinition.h"

#include <algorithm>

namespace tz::rep::design {

int printableWidthOf(const PageSetup &p)
{
    // Orientation 1 takes the longer paper side as the width, and any other value takes the
    // shorter side. Example: paper 2100 x 2970 in orientation 0 with margins of 100 and 100 gives
    // 2100 - 200 = 1900.
    const int paper = p.orientation == 1 ? std::max(p.paperWidth, p.paperHeight) : std::min(p.paperWidth, p.paperHeight);
    // The floor of 50 keeps the width positive even when the margins exceed the paper.
    return std::max(50, paper - p.marginLeft - p.marginRight);
}

namespace {

// Holds references to the settings and options, so it must not outlive them. Each method returns a
// new element by value.
struct Maker {
    const DesignerSettings &s;
    const WizardOptions &o;

    TSiReportElement text(int kind, int reference, int left, int top, int width, int height) const
    {
        TSiReportElement e;
        e.kind = kind;
        e.reference = reference;
        e.left = left;
        e.top = top;
        e.width = width;
        e.height = height;
        e.fontName = s.fontName;
        e.fontSize = s.fontSize;
        // The index is clamped to 0..15, so basicColour only ever gets one of the sixteen basic
        // indices, whatever the setting holds.
        e.fontColour = basicColour(std::clamp(s.fontColour, 0, 15));
        e.fontStyle = s.fontStyle;
        e.charset = s.fontCharset();
        return e;
    }
    // A fixed text of the frame of the page: 10 points, italic.
    TSiReportElement caption(int kind, int reference, int left, int top, int width, const QString &t, int align) const
    {
        // The height is fixed at 20 units, whatever the settings' new-element height is.
        TSiReportElement e = text(kind, reference, left, top, width, 20);
        e.fontSize = 10;
        e.fontStyle = 2;
        e.layout = align;
        e.text = t;
        return e;
    }
    TSiReportElement field(int kind, const WizardField &f, int left, int top, int width, int height) const
    {
        TSiReportElement e = text(kind, f.position, left, top, width, height);
        // Without byName, the element refers to its field only by the position in the data
        // source's list.
        e.layout = f.number ? alRight : alLeft;
        if (o.byName)
            e.referenceName = f.name;
        return e;
    }
    TSiReportElement label(const WizardField &f, int left, int top, int width, int height, int align) const
    {
        // A text label carries its own caption with reference 0, falling back to the field name
        // when the label is empty. Otherwise it is a label element bound to the field through
        // field(), which also gets referenceName under byName. In both cases align replaces the
        // layout that text() or field() set.
        if (o.labelsAsText) {
            TSiReportElement e = text(ekText, 0, left, top, width, height);
            e.text = f.label.isEmpty() ? f.name : f.label;
            e.layout = align;
            return e;
        }
        TSiReportElement e = field(ekFieldLabel, f, left, top, width, height);
        e.layout = align;
        return e;
    }
    static TSiReportElement line(int top, int width)
    {
        TSiReportElement e;
        e.kind = ekLine;
        e.top = top;
        e.width = width;
        e.height = 3;
        e.flags = 8;   // the bottom edge
        e.penWidth = 1;
        e.brushColour = kWhite;
        return e;
    }
};

// s is used directly as the index into d.sections.
void setSection(ReportDefinition &d, int s, bool visible, int height)
{
    d.sections[size_t(s)].visible = visible;
    d.sections[size_t(s)].height = height;
}

} // namespace

ReportDefinition generateDefinition(const WizardOptions &o, const DesignerSettings &s)
{
    ReportDefinition d;
    d.description = o.title;
    d.units = s.units;
    d.grid.rasterType = 0;
    d.grid.rasterX = s.rasterX;
    d.grid.rasterY = s.rasterY;
    d.grid.showRaster = s.showRaster;
    d.grid.snapToRaster = s.snapToRaster;
    // Only a non-detail definition stores a page set-up, but W below is still computed from o.page
    // in both cases.
    if (!o.detail) {
        d.hasPageSetup = true;
        d.pageSetup = o.page;
    }
    const Maker m{s, o};
    const int W = printableWidthOf(o.page);
    const int H = s.newHeight;
    // c, the default font's size in points, scales the column widths and the width of the label
    // column.
    const int c = s.fontPoints();
    auto &start = d.sections[skReportStart].elements;
    auto &header = d.sections[skPageHeader].elements;
    auto &body = d.sections[skBody].elements;
    auto &footer = d.sections[skPageFooter].elements;

    // The title spans the whole printable width, 40 units down. The date caption and its system
    // value sit at the top right, above it.
    TSiReportElement title = m.text(ekText, 0, 0, 40, W, 40);
    title.fontSize = 24;
    title.fontStyle = 1;
    title.layout = alCenter;
    title.text = o.title;
    start.push_back(title);
    start.push_back(m.caption(ekText, 0, W - 128, 0, 56, QStringLiteral("Datum:"), alLeft));
    start.push_back(m.caption(ekSystemValue, 0, W - 72, 0, 72, QString(), alLeft));
    start.back().width = 72;

    int r = 0;
    if (!o.rowStyle) {
        int x = 0, row = 0;
        for (const WizardField &f : o.fields) {
            // A column is displayWidth characters of three quarters of c each, plus 2c, capped at
            // W. Example: with c = 10 and displayWidth 10, the integer c*3/4 is 7, so the width is
            // 70 + 20 = 90.
            const int w = std::min(W, f.displayWidth * (c * 3 / 4) + 2 * c);
            // A field wraps to a new row only when it does not fit and the row already has
            // something in it. A field as wide as W therefore always gets a row to itself at x 0.
            if (x > 0 && x + w > W) {
                ++row;
                x = 0;
            }
            if (o.labels)
                header.push_back(m.label(f, x, row * H, w, H, f.number ? alRight : alLeft));
            body.push_back(m.field(ekField, f, x, row * H, w, H));
            x += w;
        }
        // Example: three rows with H = 20 give r = 60. Because there is more than one row, a
        // separating line goes into the body at 60 and r becomes 68.
        const int rows = o.fields.isEmpty() ? 0 : row + 1;
        r = rows * H;
        if (rows > 1) {
            body.push_back(Maker::line(r, W));
            r += 8;
        }
        // The header's closing line sits at r, and the header is 8 units taller so the 3-unit line
        // fits inside it.
        header.push_back(Maker::line(r, W));
        setSection(d, skPageHeader, !o.detail, r + 8);
        setSection(d, skBody, true, r);
    } else {
        // The labels form a column 12c wide. Each value starts 8 units to the right of it and
        // keeps a width of at least 3 when the page is narrow.
        const int lw = 12 * c;
        int top = 0;
        for (const WizardField &f : o.fields) {
            if (o.labels) {
                body.push_back(m.label(f, 0, top, lw, H, alRight));
                body.push_back(m.field(ekField, f, lw + 8, top, std::max(3, W - lw - 8), H));
            } else {
                body.push_back(m.field(ekField, f, 0, top, W, H));
            }
            top += H;
        }
        body.push_back(Maker::line(top, W));
        r = top + 8;
        setSection(d, skPageHeader, false, 0);
        setSection(d, skBody, true, r);
    }
    // These heights are fixed, and the report end is created hidden.
    setSection(d, skReportStart, true, 96);
    setSection(d, skReportEnd, false, 16);
    setSection(d, skPageFooter, !o.detail, 32);
    footer.push_back(m.caption(ekText, 0, W - 144, 8, 96, QStringLiteral("Stránka číslo:"), alRight));
    // The page number is a system value element with reference 3, right-aligned in the last 48
    // units of the width.
    footer.push_back(m.caption(ekSystemValue, 3, W - 48, 8, 32, QString(), alRight));
    // This replaces the earlier settings for both sections: their elements are dropped and they
    // are hidden with height 0.
    if (o.detail) {
        header.clear();
        footer.clear();
        setSection(d, skPageHeader, false, 0);
        setSection(d, skPageFooter, false, 0);
    }
    return d;
}

} // namespace tz::rep::design
