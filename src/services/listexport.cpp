/*
 * Fills the active sheet of the list template. fillList reads the formats of template cells A5 and
 * A6 before writing anything. It then writes the title, header, footer, logo, column titles and
 * rows, passing each cell through takeStyle so its format fits its value. exportList and saveList
 * wrap this in the sequence Connect, OpenWorkbook, output, Release.
 */
#include "listexport.h"

#include "spreadsheet.h"

#include <QDate>

namespace tz {

using namespace tz::xlsx;

namespace {
constexpr int kTitleRow = 3;
constexpr int kSubtitleRow = 4;
constexpr int kColumnRow = 5;
constexpr int kFirstDataRow = 6;
// The logo stays within the two rows above the title.
constexpr double kLogoMaxWidthPt = 220;
constexpr double kLogoMaxHeightPt = 34;

void takeStyle(Workbook &book, int row, int col, int style, const CellValue &value)
{
    Cell &c = book.active().cellAt(row, col);
    // A cell the template already formats keeps its own style; otherwise the first title or data
    // cell's style is used, and when neither exists the cell is left alone.
    const int base = c.style != 0 ? c.style : style;
    if (base == 0)
        return;
    CellStyle st = book.style(base);
    // A number format of the template cell does not turn texts into numbers.
    if (value.type == CellValue::Type::Text)
        st.numFmt = QStringLiteral("@");
    else if (value.type != CellValue::Type::Empty) {
        // Numbers and dates stand to the right, as the spreadsheet shows them by default.
        if (st.numFmt == QLatin1String("@"))
            st.numFmt = QStringLiteral("General");
        if (st.hAlign == HAlign::Left)
            st.hAlign = HAlign::General;
    }
    // st is a copy returned by book.style, so the adjustments reach only this cell through the new
    // index and leave the source entry unaltered.
    c.style = book.styleIndex(st);
}
} // namespace

QString listTitle(const QString &registerName, bool planning)
{
    struct Entry { const char16_t *reg, *evidence, *plan; };
    static const Entry table[] = {
        {u"Vázací prostředky", u"Seznam vázacích prostředků", u"Plánování -  vázací prostředky"},
        {u"Zdvihací zařízení", u"Seznam zdvihacích zařízení", u"Plánování -  zdvihací zařízení"},
        {u"Osoby", u"Seznam zaměstnanců", u"Plánování -  zaměstnanci"},
        {u"Ocelové konstrukce", u"Seznam ocelových konstrukcí", u"Plánování -  ocelové konstrukce"},
        {u"OPPP", u"Seznam osobních ochranných prostředků proti pádu", u"Plánování -  OOPPP"},
    };
    for (const Entry &e : table)
        if (registerName == QString::fromUtf16(e.reg))
            return QString::fromUtf16(planning ? e.plan : e.evidence);
    return {};
}

void fillList(ExportDoExcelu &sheet, const ListDocument &doc)
{
    Workbook &book = sheet.workbook();
    Sheet &sh = book.active();
    const Cell *titleCell = sh.cell(kColumnRow, 1);
    const Cell *dataCell = sh.cell(kFirstDataRow, 1);
    const int titleStyle = titleCell ? titleCell->style : 0;
    const int dataStyle = dataCell ? dataCell->style : 0;

    sheet.SetCell(kTitleRow, 1, doc.title);
    if (!doc.subtitle.isEmpty())
        sheet.SetCell(kSubtitleRow, 1, CellValue::fromText(doc.subtitle));
    // A title beginning with a digit must not extend the font-size code.
    const QString footTitle = headerLiteral(doc.title);
    // '&8' sets the footer font size, so a title '12 items' would read as '&812'; the space makes
    // it '&8 12'.
    const bool digitFirst = !footTitle.isEmpty() && footTitle.front().isDigit();
    sheet.SetFooter(QStringLiteral("&8") + (digitFirst ? QStringLiteral(" ") : QString()) + footTitle,
                    QStringLiteral("&8&P/&N"), QStringLiteral("&8Zpracováno programem TAVOzz&10"));
    const QString date = doc.dateText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("d.M.yyyy"))
                                                : doc.dateText;
    sheet.SetHeader(headerLiteral(doc.organisation), QStringLiteral(" "), headerLiteral(date));
    if (!doc.logo.isNull())
        sheet.InsertPicture(1, 1, doc.logo, kLogoMaxWidthPt, kLogoMaxHeightPt);

    for (int i = 0; i < doc.columns.size(); ++i) {
        const CellValue v = CellValue::fromText(doc.columns[i]);
        takeStyle(book, kColumnRow, i + 1, titleStyle, v);
        sheet.SetCell(kColumnRow, i + 1, v);
    }
    int row = kFirstDataRow;
    for (const auto &values : doc.rows) {
        // Short rows are padded with empty cells up to the column count, so the data format
        // reaches every column; a longer row is still written in full.
        const int n = std::max<int>(int(values.size()), int(doc.columns.size()));
        for (int i = 0; i < n; ++i) {
            const CellValue v = i < int(values.size()) ? values[size_t(i)] : CellValue::empty();
            takeStyle(book, row, i + 1, dataStyle, v);
            sheet.SetCell(row, i + 1, v);
        }
        ++row;
    }
    // Formatted title and data cells of the template beyond the list stay blank.
    const int columns = int(doc.columns.size());
    // Cells with values are kept. Only formatted template cells beyond the written columns are
    // cleared, plus the whole data template row when there are no rows.
    for (auto &[ref, c] : sh.cells) {
        if (c.hasValue())
            continue;
        if ((ref.row == kColumnRow && ref.col > columns)
            || (ref.row == kFirstDataRow && (doc.rows.empty() || ref.col > columns)))
            c.style = 0;
    }
    // Autofit runs last, so the column widths reflect the texts just written.
    sheet.AutofitColumns();
}

void exportList(ExportDoExcelu &sheet, const ListDocument &doc)
{
    sheet.Connect();
    sheet.OpenWorkbook(kListTemplate);
    fillList(sheet, doc);
    sheet.Show();
    sheet.Release();
}

void saveList(const ListDocument &doc, const QString &programFolder, const QString &outputPath)
{
    ExportDoExcelu sheet;
    sheet.setProgramFolder(programFolder);
    sheet.Connect();
    sheet.OpenWorkbook(kListTemplate);
    fillList(sheet, doc);
    // saveList builds its own sheet and writes to outputPath instead of calling Show, so nothing
    // is opened for the user.
    sheet.SaveAs(outputPath);
    sheet.Release();
}

} // namespace tz
