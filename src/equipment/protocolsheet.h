#pragma once
// The record of an equipment inspection as a spreadsheet document: the
// template workbook sablony\protokol1_ filled by its description file
// (sections TZZ, Ost, ZZR), then the checklist, the defects, the conclusion
// sentences and the signatures written row by row below it.
//
//   tz::ExportDoExcelu sheet(&desktop);
//   tz::eq::protocolSheet(sheet, programFolder, dm, inspectionId, tz::eq::SheetOutput::Preview);
#include "datamodule.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tz {
class ExportDoExcelu;
class TemplateDescription;
}

namespace tz::eq {

// The equipment kind's name on the document ("1" "Mostový jeřáb" ... "E"
// "Zdvihací zařízení"); empty for an unknown kind.
QString documentKindName(const QString &druh);

// The sentence of the conclusion about the item, named by its kind with the
// adjective agreeing: "Zdvihadlo je způsobilé provozu.", "Mostový jeřáb není
// způsobilý provozu."; "Zařízení ..." for an unknown kind.
QString fitnessSentence(const QString &druh, bool fit);

// The result of a checklist row on the document, by the same rule as the
// printed record (TDM::checklistResultWord): "Vyhovuje" or "Nevyhovuje" for a
// condition that is confirmed (Potvrzovat), an unanswered one counting as
// "ne"; nothing otherwise.
QString checklistResultText(const QVariant &potvrzovat, const QVariant &vysledek, bool textItem = false);

// The sentences about the terms of the defects of a fit item: one sentence
// per term, the defects of the term by number, e.g. "Závady uvedené pod body
// 1, 2 musí být odstraněny do 31.12.2005." or "Závada uvedená pod bodem 3
// musí být odstraněna ihned.". Worded terms come first (in the order of their
// first defect), then dates from the earliest, then the defects without a
// term ("... musí být odstraněny.").
struct DefectTerm
{
    int pc = 0;
    QString odstranit;
};
QStringList defectSentences(const QVector<DefectTerm> &defects);

// The row where the signature block starts: a block that would begin in
// rows 59 to 66 begins in row 67.
int signatureRow(int j);

// Fills the open template workbook for inspection `id` (the item by the
// inspection's Poradi, the technician by its Provedl). Throws tz::db::Error
// when there is no such inspection, tz::SpreadsheetError for a bad cell.
void composeProtocolSheet(tz::ExportDoExcelu &sheet, const tz::TemplateDescription &desc, tz::db::TDM &dm, int id);

enum class SheetOutput { Print, Preview, Save };
// The whole document: the description and the template (program folder
// first, then beside the programs), composed, protected, then printed,
// previewed (through the office program where there is one; otherwise the
// workbook is kept and the user told where) or, for Save, written to
// `savePath`. Throws tz::SpreadsheetError, tz::TemplateError or tz::db::Error.
void protocolSheet(tz::ExportDoExcelu &sheet, const QString &programFolder, tz::db::TDM &dm, int id, SheetOutput output,
                   const QString &savePath = {});

inline const QString kProtocolTemplate = QStringLiteral("sablony\\protokol1_");

} // namespace tz::eq
