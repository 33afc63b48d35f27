/*
 * Composes the printed protocol of one inspection into a template worksheet and saves, previews or
 * prints it. composeProtocolSheet reads the zz_revize row, its item with company and kind name,
 * the user organisation and the Uzivatel row, places fields at the cells the TemplateDescription
 * assigns in sections TZZ, ZZR and Ost, and then writes the checklist, defects, conclusion, note
 * and signatures downward, each block starting from the row where the previous one ended. The
 * checklist and defects are read through the data module's shared datasets, reopened with this
 * inspection's Polozky and Zavady links. Helpers give the Czech kind names, the fitness sentence
 * and the defect-term sentences, and protocolSheet drives the workbook around the composition.
 */
#include "protocolsheet.h"

#include "dates.h"
#include "equipmentprint.h"
#include "folders.h"
#include "inspections.h"
#include "organisation.h"
#include "sheettemplate.h"
#include "spreadsheet.h"

#include <QRegularExpression>

#include <algorithm>

using tz::db::Dataset;
using tz::db::Error;
using tz::db::Field;
using tz::db::FieldType;

namespace tz::eq {

namespace {

// The document spans columns A to I; lineUnder draws across all nine.
constexpr int kColumns = 9;

QString text(const Dataset &ds, const QString &field)
{
    return ds.value(field).toString().trimmed();
}

// A field's value as a cell: texts stay texts, numbers numbers, dates dates.
xlsx::CellValue cellOf(const Field &f)
{
    // A null value gives an empty cell whatever the field type; pictures and blobs are never
    // written as values.
    const QVariant v = f.value();
    if (v.isNull())
        return xlsx::CellValue::empty();
    switch (f.type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float: return xlsx::CellValue::fromNumber(v.toDouble());
    // Dates stay real dates in the sheet, shown as d.m.yyyy.
    case FieldType::Date: return xlsx::CellValue::fromDate(v.toDate(), QStringLiteral("d.m.yyyy"));
    case FieldType::Boolean: return xlsx::CellValue::fromText(v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne"));
    case FieldType::Graphic:
    case FieldType::Blob: return xlsx::CellValue::empty();
    default: return xlsx::CellValue::fromText(f.asString().trimmed());
    }
}

// Every field of the row whose name the section places, in field order.
void placeFields(ExportDoExcelu &sheet, const TemplateDescription &desc, const QString &section, const Dataset &row,
                 const std::function<bool(const Field &)> &special = {})
{
    // Fields the section does not place are skipped, so the template decides which fields appear.
    for (int i = 0; i < row.fieldCount(); ++i) {
        const Field *f = row.fieldAt(i);
        const CellAddress at = desc.cell(section, f->name());
        if (!at.placed())
            continue;
        // When special returns true it has already written the cell itself, and the plain value is
        // not written over it.
        if (special && special(*f))
            continue;
        sheet.SetCell(at.row, at.col, cellOf(*f));
    }
}

// A thin line under row r across the document's columns.
void lineUnder(ExportDoExcelu &sheet, int r)
{
    for (int c = 1; c <= kColumns; ++c)
        sheet.FormatCell(r, c, BorderBottom);
}

QString range(const char *from, const char *to, int r)
{
    // Example: range("A", "I", 12) gives "A12:I12".
    const QString row = QString::number(r);
    return QLatin1String(from) + row + QLatin1Char(':') + QLatin1String(to) + row;
}

void reopen(Dataset &ds, const char *param, const QVariant &value)
{
    // The dataset is closed before the parameter changes so that open runs the query with the new
    // value.
    ds.close();
    ds.setParam(QString::fromLatin1(param), value);
    ds.open();
}

} // namespace

namespace {

struct DocumentKind
{
    const char *code, *name;
    // Picks the adjective ending in fitnessSentence.
    bool neuter; // "způsobilé" rather than "způsobilý"
};
constexpr DocumentKind kDocumentKinds[] = {
    {"1", "Mostový jeřáb", false},   {"2", "Portálový jeřáb", false}, {"3", "Konzolový jeřáb", false},
    {"4", "Stožárový jeřáb", false}, {"5", "Mobilní jeřáb", false},   {"6", "Věžový jeřáb", false},
    {"9", "Zdvihadlo", true},        {"A", "Zvedák vozidel", false},  {"E", "Zdvihací zařízení", true}};

const DocumentKind *documentKind(const QString &druh)
{
    // The stored kind is trimmed before comparing, so padded codes still match.
    for (const DocumentKind &k : kDocumentKinds)
        if (druh.trimmed() == QLatin1String(k.code))
            return &k;
    return nullptr;
}

// A term that is a date ("31.12.2005"), else an invalid date.
QDate termDate(const QString &term)
{
    return tz::parseDate(term.trimmed());
}

} // namespace

QString documentKindName(const QString &druh)
{
    // An unknown kind gives an empty name.
    const DocumentKind *k = documentKind(druh);
    return k ? QString::fromUtf8(k->name) : QString();
}

QString fitnessSentence(const QString &druh, bool fit)
{
    const DocumentKind *k = documentKind(druh);
    // Unknown kinds read as the neuter "Zařízení". Example: kind "9" and fit give "Zdvihadlo je
    // způsobilé provozu."; an unknown kind not fit gives "Zařízení není způsobilé provozu."
    const QString name = k ? QString::fromUtf8(k->name) : QStringLiteral("Zařízení");
    const bool neuter = k ? k->neuter : true;
    return name + (fit ? QStringLiteral(" je ") : QStringLiteral(" není "))
        + (neuter ? QStringLiteral("způsobilé") : QStringLiteral("způsobilý")) + QStringLiteral(" provozu.");
}

QString checklistResultText(const QVariant &potvrzovat, const QVariant &vysledek, bool textItem)
{
    // Only the first letter is raised; an empty word stays empty.
    QString w = tz::db::TDM::checklistResultWord(potvrzovat, textItem, vysledek);
    if (!w.isEmpty())
        w[0] = w[0].toUpper();
    return w;
}

QStringList defectSentences(const QVector<DefectTerm> &defects)
{
    // the terms in the order they are written: words, dates, none
    struct Term
    {
        QString text;
        QDate date;
        QList<int> numbers;
    };
    QList<Term> terms;
    for (const DefectTerm &d : defects) {
        const QString t = d.odstranit.trimmed();
        // Defects are grouped by their exact trimmed term, so two spellings of the same word make
        // two sentences.
        auto same = std::find_if(terms.begin(), terms.end(), [&t](const Term &x) { return x.text == t; });
        if (same == terms.end()) {
            terms.push_back({t, termDate(t), {}});
            same = terms.end() - 1;
        }
        same->numbers << d.pc;
    }
    // Rank 0 is a word term, 1 a date term, 2 no term; words come first, then dates, then defects
    // without a term.
    auto rank = [](const Term &t) { return t.text.isEmpty() ? 2 : t.date.isValid() ? 1 : 0; };
    std::stable_sort(terms.begin(), terms.end(), [&rank](const Term &a, const Term &b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        // Dates are ordered ascending; other terms of one rank keep the order in which their first
        // defect appeared, which stable_sort preserves.
        return rank(a) == 1 && a.date < b.date;
    });
    QStringList out;
    for (Term &t : terms) {
        // Defect numbers are sorted within each term. Example: defects 3 and 1 with "Neprodleně"
        // give "Závady uvedené pod body 1, 3 musí být odstraněny neprodleně."
        std::sort(t.numbers.begin(), t.numbers.end());
        const bool one = t.numbers.size() == 1;
        QStringList numbers;
        for (int n : t.numbers)
            numbers << QString::number(n);
        QString s = one ? QStringLiteral("Závada uvedená pod bodem ") : QStringLiteral("Závady uvedené pod body ");
        s += numbers.join(QStringLiteral(", "));
        s += one ? QStringLiteral(" musí být odstraněna") : QStringLiteral(" musí být odstraněny");
        // A date term is written as it was entered, after " do ".
        if (t.date.isValid()) {
            s += QStringLiteral(" do ") + t.text;
        } else if (!t.text.isEmpty()) {
            QString word = t.text;
            // "Neprodleně" reads within the sentence as "neprodleně"; "ČSN ..." stays
            if (word.size() > 1 && word[0].isUpper() && word[1].isLower())
                word[0] = word[0].toLower();
            s += QLatin1Char(' ') + word;
        }
        // The period is added only when the term did not already end with one.
        if (!s.endsWith(QLatin1Char('.')))
            s += QLatin1Char('.');
        out << s;
    }
    return out;
}

int signatureRow(int j)
{
    // Rows 59 to 66 move to 67; others stay. Example: 60 gives 67, 58 stays 58, 70 stays 70.
    return j > 58 && j < 67 ? 67 : j;
}

void composeProtocolSheet(ExportDoExcelu &sheet, const TemplateDescription &desc, tz::db::TDM &dm, int id)
{
    tz::db::Database *db = dm.db();
    Dataset rev(db, QStringLiteral("ListZZRevize"));
    rev.setSql(QStringLiteral("select * from zz_revize where iD=:id"));
    rev.setParam(QStringLiteral("id"), id);
    rev.open();
    // A missing inspection raises before anything is written to the sheet.
    if (rev.isEmpty())
        throw Error(QStringLiteral("Revize číslo %1 nebyla nalezena.").arg(id));
    // the item of the inspection as the register list shows it: company name,
    // kind name and every field of the item
    Dataset item(db, QStringLiteral("ListZZPolozka"));
    item.setSql(QStringList{"Select firmy.firma, zz_druhy.nazev as D, zz_basic.*",
                            "from zz_basic left join firmy on zz_basic.firma=firmy.pcfir",
                            "left join zz_druhy on zz_druhy.Druh=zz_basic.Druh", "where zz_basic.Poradi=:poradi"});
    item.setParam(QStringLiteral("poradi"), rev.value(QStringLiteral("Poradi")));
    item.open();
    // With no stored item the kind is empty, so the title lookup and the kind name fall back.
    const QString druh = item.isEmpty() ? QString() : text(item, QStringLiteral("Druh"));

    // the header organisation: the one that inspects and issues the record
    const tz::Organisation org = tz::userOrganisation(dm);
    Dataset majitel(db, QStringLiteral("ListMajitel"));
    majitel.setSql(QStringLiteral("select Adresa1, Ico from Uzivatel"));
    majitel.open();

    if (!item.isEmpty())
        placeFields(sheet, desc, QStringLiteral("TZZ"), item);
    const QString ost = QStringLiteral("Ost");
    // the title the templates assign to this inspection kind and equipment kind
    Dataset title(db, QStringLiteral("ListNadpis"));
    title.setSql(QStringLiteral("select Nadpis from zz_roz_revize where Typ_R=:typ and Typ_Z=:druh"));
    title.setParam(QStringLiteral("typ"), text(rev, QStringLiteral("Typ")));
    title.setParam(QStringLiteral("druh"), druh);
    title.open();
    // The template title wins; inspectionCaption is used only when no title row exists or its text
    // is empty.
    QString nadpis = title.isEmpty() ? QString() : text(title, QStringLiteral("Nadpis"));
    if (nadpis.isEmpty())
        nadpis = inspectionCaption(text(rev, QStringLiteral("Typ")));
    placeValue(sheet, desc, ost, QStringLiteral("Nadpis"), xlsx::CellValue::fromText(nadpis));
    placeValue(sheet, desc, ost, QStringLiteral("vDruh"), xlsx::CellValue::fromText(documentKindName(druh)));
    // the inspecting firm by name and address, whether or not its logo stands beside
    if (!majitel.isEmpty())
        placeValue(sheet, desc, ost, QStringLiteral("ICO"), xlsx::CellValue::fromText(text(majitel, QStringLiteral("Ico"))));
    QStringList firm;
    // Empty name or address parts are left out so no stray ", " appears.
    for (const QString &part : {org.name.trimmed(), org.address.trimmed()})
        if (!part.isEmpty())
            firm << part;
    placeValue(sheet, desc, ost, QStringLiteral("Adresa"), xlsx::CellValue::fromText(firm.join(QStringLiteral(", "))));
    const CellAddress pic = desc.cell(ost, QStringLiteral("Obrazek1"));
    // The item picture needs both a placed cell and a stored item; an empty image is skipped.
    if (pic.placed() && !item.isEmpty()) {
        const QImage img = equipmentPicture(item);
        if (!img.isNull())
            sheet.InsertPicture(pic.row, pic.col, img, 110, 110);
    }
    const CellAddress logo = desc.cell(ost, QStringLiteral("Obrazek2"));
    if (logo.placed() && !org.logo.isNull())
        sheet.InsertPicture(logo.row, logo.col, org.logo, 110, 50);

    placeFields(sheet, desc, QStringLiteral("ZZR"), rev, [&](const Field &f) {
        // The field name is compared in upper case, so any spelling of CisZapisu gets the composed
        // protocol number instead of its bare prefix.
        if (f.name().toUpper() != QLatin1String("CISZAPISU"))
            return false;
        const CellAddress at = desc.cell(QStringLiteral("ZZR"), f.name());
        sheet.SetCell(at.row, at.col,
                      tz::db::TDM::protocolNumber(rev.value(QStringLiteral("CisZapisu")),
                                                  rev.value(QStringLiteral("CisZapisuNum")),
                                                  rev.value(QStringLiteral("CisZapisu2"))));
        return true;
    });

    // the checklist
    int r = desc.number(ost, QStringLiteral("vRad"), 22);
    sheet.SetCellHeading(r, 1, QStringLiteral("Průběh:"));
    sheet.SetCellItalic(r + 1, 9, QStringLiteral("Výsledek:"));
    // Items start two rows below the heading, under the "Výsledek:" row.
    r += 2;
    Dataset &list = dm.t_zz_p_revize;
    reopen(list, "polozky", rev.value(QStringLiteral("Polozky")));
    for (list.first(); !list.eof(); list.next()) {
        const bool textItem = list.value(QStringLiteral("TEXT_1")).toInt() == 1;
        const QString result =
            checklistResultText(list.value(QStringLiteral("Potvrzovat")), list.value(QStringLiteral("Vysledek")), textItem);
        const QString label = text(list, QStringLiteral("Oznaceni"));
        const QString popis = text(list, QStringLiteral("Popis"));
        if (textItem) {
            // a free-text answer: the condition, then what was written, line by line
            sheet.MergeRange(range("A", "I", r));
            sheet.SetCellWrapped(r, 1, 100, label + QStringLiteral("  ") + popis);
            ++r;
            const QString answer = list.value(QStringLiteral("TEXT")).toString().trimmed();
            for (const QString &line : answer.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
                sheet.MergeRange(range("B", "I", r));
                sheet.SetCellWrapped(r, 2, 100, line);
                ++r;
            }
            continue;
        }
        // a row with a value to enter: the text before the value and the value
        if (list.value(QStringLiteral("CISLO_1")).toInt() == 1) {
            sheet.SetCell(r, 2, label + QStringLiteral("   ") + popis);
            sheet.SetCell(r, 6, text(list, QStringLiteral("Doplneni")));
            sheet.SetCellBold(r, 8, text(list, QStringLiteral("Cislo")));
            sheet.SetCellBold(r, 9, result);
        } else {
            sheet.MergeRange(range("A", "H", r));
            sheet.SetCellWrapped(r, 1, 100, label + QStringLiteral("  ") + popis);
            sheet.SetCellBold(r, 9, result);
        }
        ++r;
    }
    // r is the first row after the last item, so the line closes the checklist.
    lineUnder(sheet, r);

    // the defects
    Dataset &defects = dm.t_zz_zavady;
    reopen(defects, "zavady", rev.value(QStringLiteral("Zavady")));
    // Without defects the conclusion heading lands two rows below the checklist line.
    int v = r + 2;
    if (!defects.isEmpty()) {
        sheet.SetCellHeading(v, 1, QStringLiteral("Zjištěné závady:"));
        sheet.SetCellItalic(r + 3, 9, QStringLiteral("Odstranit do:"));
        // Example: the checklist ending at row 40 puts the heading at 42, "Odstranit do:" at 43
        // and the first defect at 44.
        r += 4;
        for (defects.first(); !defects.eof(); defects.next()) {
            sheet.SetCell(r, 1, text(defects, QStringLiteral("PC")) + QLatin1Char('.'));
            sheet.MergeRange(range("B", "G", r));
            sheet.SetCellWrapped(r, 2, 100, text(defects, QStringLiteral("Zavada")));
            sheet.SetCellBold(r, 9, text(defects, QStringLiteral("Odstranit")));
            ++r;
        }
        lineUnder(sheet, r);
        // Three defects from row 44 leave r at 47; the line goes under 47 and the conclusion
        // heading at 49.
        v = r + 2;
    }

    // the conclusion
    sheet.SetCellHeading(v, 1, QStringLiteral("Závěr:"));
    int a = v + 2;
    const QString pop = text(rev, QStringLiteral("stavPOP"));
    if (!pop.isEmpty()) {
        sheet.SetCell(a, 1, QStringLiteral("Stav projektovaných omezujících podmínek: ") + pop);
        // With a POP status the fitness sentence moves one row down, to v + 3.
        a = v + 3;
    }
    int n = a + 1;
    if (rev.value(QStringLiteral("Zpusobile")).toBool()) {
        sheet.SetCell(a, 1, fitnessSentence(druh, true));
        // The terms are read fresh from zz_zavady for this inspection, ordered by pc.
        Dataset terms(db, QStringLiteral("ListOdstranit"));
        terms.setSql(QStringList{"Select * from zz_zavady where ID=:id", "Order by pc"});
        terms.setParam(QStringLiteral("id"), rev.value(QStringLiteral("Zavady")));
        terms.open();
        QVector<DefectTerm> list;
        for (terms.first(); !terms.eof(); terms.next())
            list.push_back({terms.value(QStringLiteral("PC")).toInt(), text(terms, QStringLiteral("Odstranit"))});
        for (const QString &s : defectSentences(list))
            sheet.SetCell(n++, 1, s);
    } else {
        sheet.SetCellBold(a, 1, fitnessSentence(druh, false));
        const QString body1 = text(rev, QStringLiteral("Body1"));
        const QString body2 = text(rev, QStringLiteral("Body2"));
        if (!body1.isEmpty()) {
            sheet.SetCell(n, 1, QStringLiteral("Používání je povoleno až po odstranění závad uvedených pod body: "));
            sheet.SetCellBold(n, 7, body1);
            // n is a + 2 here, one row below the Body1 text.
            n = a + 2;
        }
        if (!body2.isEmpty()) {
            sheet.SetCell(n, 1, QStringLiteral("Odstranění závad uvedených pod body %1 musí ověřit revizní technik.").arg(body2));
            ++n;
        }
    }
    // Tisk1 leaves one empty row before the safe-work sentence.
    const int s = rev.value(QStringLiteral("Tisk1")).toBool() ? n + 1 : n;
    sheet.SetCell(s, 1,
                  QStringLiteral("Majitel (uživatel) zařízení %1 zpracovaný systém bezpečné práce. ")
                      .arg(rev.value(QStringLiteral("Bezpprace")).toBool() ? QStringLiteral("má") : QStringLiteral("nemá")));
    lineUnder(sheet, s + 1);
    int j = s + 3;

    // the note
    const QString note = rev.value(QStringLiteral("Poznamka")).toString();
    if (rev.value(QStringLiteral("Tisk3")).toBool() && !note.trimmed().isEmpty()) {
        sheet.SetCellHeading(j, 1, QStringLiteral("Poznámky:"));
        // s + 5 is two rows below the "Poznámky:" heading at j.
        int row = s + 5;
        // Unlike checklist answers, empty note lines are kept as empty rows.
        for (const QString &line : note.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            sheet.MergeRange(range("A", "I", row));
            sheet.SetCellWrapped(row, 1, 200, line);
            ++row;
        }
        lineUnder(sheet, row);
        j = row + 2;
    }

    // the signatures, with the technician's address when asked for
    j = signatureRow(j);
    const QString provedl = text(rev, QStringLiteral("Provedl"));
    sheet.SetCell(j, 1, QStringLiteral("Zkoušku provedl:"));
    sheet.SetCell(j, 4, provedl);
    const bool address = rev.value(QStringLiteral("Tisk2")).toBool();
    if (address) {
        Dataset tech(db, QStringLiteral("ListTechnik"));
        tech.setSql(QStringLiteral("select * from RTech where Technik=:t"));
        tech.setParam(QStringLiteral("t"), provedl);
        tech.open();
        // The address lines are filled only when a technician is named and RTech has a matching
        // row.
        if (!provedl.isEmpty() && !tech.isEmpty()) {
            auto t = [&](const char *f) { return text(tech, QString::fromLatin1(f)); };
            sheet.SetCellText(j + 1, 4, t("Adresa1"));
            sheet.SetCellText(j + 2, 4, t("Adresa2"));
            sheet.SetCellText(j + 3, 4, t("Psc") + QStringLiteral("   ") + t("Adresa3"));
            sheet.SetCellText(j + 4, 4, QStringLiteral("Tel: ") + t("Telefon"));
            sheet.SetCellText(j + 5, 4, QStringLiteral("e-mail: ") + t("Email"));
        }
    }
    sheet.SetCell(j, 6, QStringLiteral("Převzal dne:"));
    // The signature row follows Tisk2 alone: nine rows down when the address was asked for, even
    // if none was found, else three.
    const int q = address ? j + 9 : j + 3;
    sheet.SetCell(q, 4, QStringLiteral("Podpis"));
    sheet.FormatCell(q, 4, BorderTop);
    sheet.MergeRange(range("H", "I", q));
    sheet.FormatCell(q, 8, BorderTop);
    sheet.SetCell(q, 8, QStringLiteral("Podpis"));
}

void protocolSheet(ExportDoExcelu &sheet, const QString &programFolder, tz::db::TDM &dm, int id, SheetOutput output,
                   const QString &savePath)
{
    // The template description is read before the workbook opens; the sheet is composed into the
    // opened template.
    const TemplateDescription desc = installedDescription(programFolder, kProtocolTemplate);
    sheet.setProgramFolder(programFolder);
    sheet.Connect();
    sheet.OpenWorkbook(kProtocolTemplate);
    composeProtocolSheet(sheet, desc, dm, id);
    // The composed sheet is protected before it is saved or shown.
    sheet.ProtectSheet(1);
    if (output == SheetOutput::Save) {
        // Saving closes with an empty name and releases without showing the sheet.
        sheet.SaveAs(savePath);
        sheet.CloseAndQuit(QString());
        sheet.Release();
        return;
    }
    sheet.Show();
    // Preview or print works on sheet 1; the workbook is closed under the template name plus
    // "1.xls" only when that call reports success.
    const bool done = output == SheetOutput::Preview ? sheet.PreviewSheet(1) : sheet.PrintSheet(1);
    if (done)
        sheet.CloseAndQuit(kProtocolTemplate + QStringLiteral("1.xls"));
    // Release follows on the show path whether or not the workbook was closed.
    sheet.Release();
}

} // namespace tz::eq
