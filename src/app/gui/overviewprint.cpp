/*
 * Chooses the report definition file and field labels for a register's overview print, and runs
 * the report preview over a dataset. overviewFor is a chain of exact, case-sensitive name
 * comparisons, with the planning variants tested first. printOverview wraps the dataset in a
 * DatasetSource and gives it that definition's labels. It then points a TSestava at the
 * definition's folder and file, passes the company text as the first parameter and runs the
 * preview. An error the source collected during the preview is reported afterwards in one message.
 */
#include "overviewprint.h"
#include "folders.h"

#include "dataset.h"
#include "planning.h"
#include "datasetsource.h"
#include "sestava.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tz::gui {

std::optional<OverviewDefinition> overviewFor(const QString &registerName, bool planning)
{
    // Planning list of the accessories: its two due-date columns, for the regular and the thorough
    // inspection, are labelled as the next dates.
    if (planning && registerName == QStringLiteral("Vázací prostředky"))
        return OverviewDefinition{QStringLiteral("plvp.pts"),
                                  {{QStringLiteral("Firma"), QStringLiteral("Firma")},
                                   {QStringLiteral("D"), QStringLiteral("Druh")},
                                   {QStringLiteral("POPIS"), QStringLiteral("Popis")},
                                   {QStringLiteral("OZNACENI"), QStringLiteral("Označení")},
                                   {QStringLiteral("EVID_C"), QStringLiteral("Evidenční č.")},
                                   {QStringLiteral("DAT_PLAN_1"), QStringLiteral("Příští prohlídka")},
                                   {QStringLiteral("DAT_PLAN_3"), QStringLiteral("Příští důkladná")}}};
    // Planning list of the equipment: five due-date columns, one for each kind of check. The field
    // names are passed to the source exactly as written here.
    if (planning && registerName == QStringLiteral("Zdvihací zařízení"))
        return OverviewDefinition{QStringLiteral("plzz.pts"),
                                  {{QStringLiteral("Firma"), QStringLiteral("Firma")},
                                   {QStringLiteral("d"), QStringLiteral("Druh")},
                                   {QStringLiteral("EVID_C"), QStringLiteral("Evidenční č.")},
                                   {QStringLiteral("NEXT_REVIZE"), QStringLiteral("Příští revize")},
                                   {QStringLiteral("NEXT_REVZK"), QStringLiteral("Příští rev.zkouška")},
                                   {QStringLiteral("NEXT_INSPEKCE"), QStringLiteral("Příští inspekce")},
                                   {QStringLiteral("NEXT_ELEKTROREV"), QStringLiteral("Příští elektrorevize")},
                                   {QStringLiteral("NEXT_ZAMERENI"), QStringLiteral("Příští zaměření")}}};
    // Planning list of the persons: the "Druh" field is printed under the label "Funkce". The next
    // training and the next medical check are the due dates.
    if (planning && registerName == QStringLiteral("Osoby"))
        return OverviewDefinition{QStringLiteral("plosoby.pts"),
                                  {{QStringLiteral("Firma"), QStringLiteral("Firma")},
                                   {QStringLiteral("OS_CISLO"), QStringLiteral("Osobní č.")},
                                   {QStringLiteral("PRIJMENI"), QStringLiteral("Příjmení")},
                                   {QStringLiteral("JMENO"), QStringLiteral("Jméno")},
                                   {QStringLiteral("Druh"), QStringLiteral("Funkce")},
                                   {QStringLiteral("Skoleni_Plan"), QStringLiteral("Příští školení")},
                                   {QStringLiteral("Prohlidka_Plan"), QStringLiteral("Příští lék. prohlídka")}}};
    // Planning list of the steel structures: unlike the others it has no "Firma" column, only
    // identifying numbers and two due dates.
    if (planning && registerName == QStringLiteral("Ocelové konstrukce"))
        return OverviewDefinition{QStringLiteral("plok.pts"),
                                  {{QStringLiteral("EVID_C"), QStringLiteral("Evidenční č.")},
                                   {QStringLiteral("INVENT_C"), QStringLiteral("Inventární č.")},
                                   {QStringLiteral("VYR_C"), QStringLiteral("Výrobní č.")},
                                   {QStringLiteral("NEXT_PREV"), QStringLiteral("Příští preventivní")},
                                   {QStringLiteral("NEXT_PODROBNA"), QStringLiteral("Příští podrobná")}}};
    // Planning list of the OPPP register, including the set number (EVID_C_SET) and one due date.
    if (planning && registerName == QStringLiteral("OPPP"))
        return OverviewDefinition{QStringLiteral("ploppp.pts"),
                                  {{QStringLiteral("Firma"), QStringLiteral("Firma")},
                                   {QStringLiteral("D"), QStringLiteral("Druh")},
                                   {QStringLiteral("OZNACENI"), QStringLiteral("Označení")},
                                   {QStringLiteral("POPIS"), QStringLiteral("Popis")},
                                   {QStringLiteral("EVID_C_SET"), QStringLiteral("Sada")},
                                   {QStringLiteral("VYR_C"), QStringLiteral("Výrobní č.")},
                                   {QStringLiteral("DAT_PLAN_1"), QStringLiteral("Příští prohlídka")}}};
    // The evidence definitions are reached for these two names only when planning is false,
    // because both names have a planning entry above that returns first.
    if (registerName == QStringLiteral("Vázací prostředky"))
        return OverviewDefinition{QStringLiteral("pvp.pts"),
                                  {{QStringLiteral("Firma"), QStringLiteral("Firma")},
                                   {QStringLiteral("D"), QStringLiteral("Druh")},
                                   {QStringLiteral("POPIS"), QStringLiteral("Popis")},
                                   {QStringLiteral("OZNACENI"), QStringLiteral("Označení")},
                                   {QStringLiteral("EVID_C"), QStringLiteral("Evidenční č.")},
                                   {QStringLiteral("DAT_PLAN_1"), QStringLiteral("Příští prohlídka")},
                                   {QStringLiteral("DAT_PLAN_3"), QStringLiteral("Příští důkladná")}}};
    // The equipment's evidence overview uses its own field names (Typ_Zar, Max_nosnost, Next_…),
    // which differ from the planning ones above.
    if (registerName == QStringLiteral("Zdvihací zařízení"))
        return OverviewDefinition{QStringLiteral("pzz.pts"),
                                  {{QStringLiteral("Firma"), QStringLiteral("Firma")},
                                   {QStringLiteral("Typ_Zar"), QStringLiteral("Druh zařízení")},
                                   {QStringLiteral("Max_nosnost"), QStringLiteral("Nosnost")},
                                   {QStringLiteral("EVID_C"), QStringLiteral("Evidenční č.")},
                                   {QStringLiteral("Next_Inspekce"), QStringLiteral("Příští inspekce")},
                                   {QStringLiteral("Next_Revize"), QStringLiteral("Příští revize")},
                                   {QStringLiteral("Next_RevZk"), QStringLiteral("Příští rev.zkouška")}}};
    // Any other name gives no definition, as does "Osoby" in the evidence view; printOverview then
    // does nothing.
    return std::nullopt;
}

QString overviewReportDir(const QString &programFolder, const QString &file)
{
    // This delegates entirely to reportFolder; the search order is that function's.
    return tz::reportFolder(programFolder, file);
}

void printOverview(const QString &programFolder, const QString &registerName, tz::db::Dataset *list,
                   const QString &companyText, bool planning)
{
    const std::optional<OverviewDefinition> ov = overviewFor(registerName, planning);
    // No definition or a null list ends the print silently, with no message.
    if (!ov || !list)
        return;
    tz::rep::DatasetSource source(list);
    // Every labelled field is registered twice: once to get its label, and once as an empty field,
    // so that a field missing from the list still prints, just blank.
    for (const auto &[field, label] : ov->labels) {
        source.setLabel(field, label);
        source.addEmptyField(field, label);
    }
    // the planning state ("po termínu", "do 30 dnů") of a planning list
    if (planning)
        source.setLabel(tz::db::kStateField, tz::db::kStateField);
    tz::rep::TSestava rep;
    rep.setReportDirIgnore(false);
    // The folder and the file name both come from the definition, so each register's report is
    // looked up in its own folder.
    rep.setReportDir(overviewReportDir(programFolder, ov->file));
    rep.setReportName(ov->file);
    rep.tiskJedenZaznam = false;
    // The report receives exactly one parameter, the company text, which may be empty before a
    // company is chosen.
    rep.Parametry = {companyText};
    rep.dataSource = &source;
    rep.Preview();
    // The source's error is checked only after Preview returns, so a problem during the preview is
    // reported once rather than per row.
    if (!source.lastError().isEmpty())
        tz::rep::showMessage(tz::rep::MessageKind::Error, QStringLiteral("Chyba"), source.lastError());
}

} // namespace tz::gui
