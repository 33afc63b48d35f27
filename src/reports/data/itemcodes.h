#pragma once
// The codes printed on items and read back from them: the QR code of the
// item labels and evidence cards holds the evidence number and the company,
// "EVID | Company" (the definitions build it as #EVID_C + ' | ' + the company);
// a scanner types that text, and the item is found by it again.
//
//   tz::LabelRun labels(dm, programFolder);
//   labels.run(tz::labelItems(dm, list, tz::CodeRegister::Accessories),
//              [](tz::rep::TSestava &rep) { return rep.Preview(); });
//
//   for (const tz::CodeMatch &m : tz::findItemsByCode(dm, scanned)) ...
#include "organisation.h"

#include <QString>

#include <vector>

namespace tz {

enum class CodeRegister { Accessories, Equipment };
// "vp" and "zz", as the command line names the registers.
QString registerCode(CodeRegister r);
// "vázací prostředek", "zdvihací zařízení".
QString registerTitle(CodeRegister r);

// The text of an item's code.
QString itemCodeText(const QString &evid, const QString &company);

// What a scanner typed, taken apart: the evidence number and the company (empty
// when the code holds the evidence number only, as a one-dimensional code on an
// older label does). Blanks and the line end around the parts are dropped.
struct ScannedCode
{
    QString evid;
    QString company;
};
ScannedCode parseItemCode(const QString &scanned);

// One printed label.
struct LabelItem
{
    QString evid;
    QString kind;        // the kind's name
    QString capacity;    // with its unit
    QString nextDate;    // the earliest next inspection, d.m.yyyy
    QString company;
};
// The labels of a register list's rows from the first (the list returns to its
// row): accessories ("basic" rows) or equipment ("zz_basic" rows).
std::vector<LabelItem> labelItems(tz::db::TDM &dm, tz::db::Dataset &list, CodeRegister r);

// "stitky.pts" over the labels: several labels to an A4 sheet.
class LabelRun : public PaperRun
{
public:
    using Action = std::function<tz::rep::TSestError(tz::rep::TSestava &)>;
    LabelRun(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}
    // seJina with problem() when there is no label to print.
    tz::rep::TSestError run(const std::vector<LabelItem> &items, const Action &action);
};

// An item found by its code.
struct CodeMatch
{
    CodeRegister reg = CodeRegister::Accessories;
    int id = 0;          // PORADI of basic or Poradi of zz_basic
    QString evid;
    QString company;
};
// The accessories and equipment whose evidence number is the code's (letter
// case and surrounding blanks ignored); when the code names a company and
// several items match, those of that company.
std::vector<CodeMatch> findItemsByCode(tz::db::TDM &dm, const QString &scanned);

} // namespace tz
