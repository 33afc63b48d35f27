#pragma once
// Accessory protocols and overviews without widgets: the protocols of the
// chains of one company inspected on one day (dataset Basic_rov), which rows
// each print button takes and which definition prints a row, the summary
// protocol into the template sablonyRev\souhprot, the workbook of accessory
// counts per company, and the overview of inspection events (PREH_REV_DAT with
// its accessories HistRev).
//
//   auto companies = tz::acc::protocolCompanies(dm);     // number and name
//   auto days = tz::acc::inspectionDates(dm, companies[0].pcfir);
//   tz::acc::openProtocolRows(dm, companies[0].pcfir, days.last());
//   QVector<int> rows = tz::acc::protocolRows(tz::acc::ProtocolButton::Thorough,
//                                             tz::acc::inspectionTypes(dm.Basic_rov), dm.Basic_rov.recNo(), false);
//
// Companies are carried by their number: two companies may have one name.
#include "datamodule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tz {
class ExportDoExcelu;
class TemplateDescription;
}

namespace tz::acc {

// A company of the list "Pro firmu:".
struct CompanyEntry
{
    int pcfir = 0;
    QString name;
    bool operator==(const CompanyEntry &) const = default;
};

// Every company of the table firmy, in table order.
QVector<CompanyEntry> protocolCompanies(tz::db::TDM &dm);

// The days on which chains (R) of the company were inspected, oldest first.
QList<QDate> inspectionDates(tz::db::TDM &dm, int pcfir);

// Reopens Basic_rov on the company's chains with their inspections of the day.
void openProtocolRows(tz::db::TDM &dm, int pcfir, const QDate &day);

// TYPREVIZE of every row of a protocol dataset, in row order (trimmed).
QStringList inspectionTypes(tz::db::Dataset &rows);

// The print buttons of the protocol window.
enum class ProtocolButton {
    All,       // "Všechny protokoly"
    Current,   // "Aktuální protokol"
    Regular,   // "Jednoleté"
    Thorough,  // "Tříleté"
    Ndt,       // "NDT"
};

// The rows (0-based) a button prints: "Aktuální protokol" the current row
// only; the others from the first row ("Od začátku") or from the current one
// to the last: every row, the regular inspections (type "1"), or the thorough
// ones (type "3") for "Tříleté" and "NDT". Nothing when there is no current row.
QVector<int> protocolRows(ProtocolButton button, const QStringList &types, int current, bool fromStart);

// The definition that prints a row: "Jednoleté" revprot1.pts, "Tříleté"
// revprot2.pts, "NDT" revprot3.pts; the other two by the row's type:
// revprot1.pts for a regular inspection, else revprot2.pts.
QString protocolReportFile(ProtocolButton button, const QString &typRevize);

// The standard picture of a chain on a protocol: the chain's base name by its
// type 1 to 9 and a suffix by the class ("8" none, "8S" "v", any other "24");
// empty for a type outside 1 to 9.
QString protocolPictureName(int typ, const QString &jakTrida);

// The parameter list of a protocol: the chosen company's name (the user
// organisation's name when it has none), the user organisation's name, its
// address line and its town (the place of signing).
QStringList companyProtocolParameters(const QString &companyName, const QString &orgName, const QString &orgAddress,
                                      const QString &orgTown);

// Summary protocol ("Souhrnný protokol"): into the open template workbook,
// by its description: the company name and the day as text into their cells
// (section souhprot, keys firma and datum), then one data line per row of
// Basic_rov with the price total (section browser and sloupce). Basic_rov is
// left on its first row. Throws tz::TemplateError for a faulty description.
void fillSummaryProtocol(tz::ExportDoExcelu &sheet, const tz::TemplateDescription &desc, tz::db::Dataset &rows,
                         const QString &companyName, const QDate &day);
// The whole command: the template sablonyRev\souhprot and its description
// (program folder first, then beside the programs), filled, shown to the
// user. Throws tz::SpreadsheetError or tz::TemplateError.
void summaryProtocol(tz::ExportDoExcelu &sheet, const QString &programFolder, tz::db::TDM &dm,
                     const QString &companyName, const QDate &day);
// The installation name of the summary protocol's template.
inline const QString kSummaryTemplate = QStringLiteral("sablonyRev\\souhprot");

// Accessory counts per company ("Seznam do excelu" of the overview by
// company): a title row PCFIR, Firma, PSC, R, L, S, X, J, T, then one row per
// company of RovPrehFirmy in table order with its number, name, postcode and
// the count of its accessories of each kind (empty for none).
void fillPartnerCounts(tz::ExportDoExcelu &sheet, tz::db::TDM &dm);
// The whole command into a new workbook, shown to the user.
void partnerCounts(tz::ExportDoExcelu &sheet, tz::db::TDM &dm);

// The overview of inspection events: both datasets closed, given the
// company range (all companies 0..999, one chosen company its number
// twice) and opened again.
void openInspectionHistory(tz::db::TDM &dm);
// The parameters of the printed overview: day, type, inspector and
// inspecting company of the current event, then the main window's company text.
QStringList historyParameters(tz::db::TDM &dm);
// Definition of the printed overview.
inline const QString kHistoryReport = QStringLiteral("histrev.pts");

} // namespace tz::acc
