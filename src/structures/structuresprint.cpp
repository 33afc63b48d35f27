/*
 * Prints the evidence cards of fall-protection items and steel constructions from the current row
 * of the data module's views. Each entry point first checks that a row is chosen; if not, it sets
 * m_problem and returns seJina. It then names the paper definition, hands over the logo and fills
 * m_parameters, always starting with the company line. Finally it passes the datasets to runPaper.
 * A fall-protection card's parameters also carry six fields of each inspection, in date order.
 */
#include "structuresprint.h"

#include "dates.h"
#include "constructionrules.h"
#include "fallprotection.h"
#include "reportmodel.h"

using tz::db::Dataset;

namespace tz::ok {

// The result holds the company line, then six values per inspection in a fixed order, so two
// inspections give 1 + 12 = 13 entries. The loop leaves the cursor at eof.
QStringList fallProtectionCardParameters(const QString &companyLine, Dataset &inspections)
{
    QStringList p{companyLine};
    for (inspections.first(); !inspections.eof(); inspections.next())
        for (const char *f : {"DATUM", "TYPREVIZE", "Firma", "PROVEDL", "VYSLEDEK", "poznamka1"})
            p << tz::paperShown(inspections, f);
    return p;
}

bool FallProtectionPrint::currentItem()
{
    m_problem.clear();
    Dataset &item = m_dm.OPBasicWiew;
    // A negative recNo or a null PORADI both count as no item chosen, so a row without a number is
    // never printed.
    if (!item.isOpen() || item.recNo() < 0 || item.value(QStringLiteral("PORADI")).isNull()) {
        m_problem = QStringLiteral("Není vybrán žádný prostředek ochrany proti pádu.");
        return false;
    }
    return true;
}

tz::rep::TSestError FallProtectionPrint::card(const QImage &picture, const ReportAction &action)
{
    if (!currentItem())
        return tz::rep::seJina;
    Dataset &item = m_dm.OPBasicWiew;
    const QVariant poradi = item.value(QStringLiteral("PORADI"));
    // securingSystem selects between the per-item layout and the per-part layout below.
    const bool system = fallProtectionForm(item.value(QStringLiteral("TYP")).toInt()).securingSystem;

    tz::rep::setHandoverPicture(QStringLiteral("Rx.bmp"), picture);
    tz::handOverLogo(tz::userOrganisation(m_dm));

    Dataset inspections(m_dm.db(), QStringLiteral("KartaOPRevize"));
    inspections.setSql(QStringList{"Select * from revize_OP", "where poradi=:poradi and druh='O'", "order by Datum"});
    // a new item not yet stored has none (rows left under its provisional number are not its own)
    inspections.setParam(QStringLiteral("poradi"), item.state() == Dataset::State::Insert ? QVariant(-1) : poradi);
    inspections.open();
    m_parameters = fallProtectionCardParameters(tz::companyLine(m_dm, item.value(QStringLiteral("Firma"))), inspections);
    // The cursor is moved back to the first inspection because building the parameters left it at
    // eof.
    inspections.first();

    if (!system) {
        m_definition = QStringLiteral("evoopp.pts");
        return runPaper(item, {&inspections}, action);
    }
    // a system prints one row per part with the system's fields beside it;
    // the parts' own fields are named apart, and a system without parts
    // still prints its card
    m_definition = QStringLiteral("evjs.pts");
    Dataset parts(m_dm.db(), QStringLiteral("KartaJS"));
    parts.setSql(QStringList{"Select op_basic.*, js_casti.POR_JS, js_casti.OZNACENI as CAST_OZNACENI, js_casti.POPIS as CAST_POPIS,",
                             "js_casti.MNOZSTVI as CAST_MNOZSTVI, js_casti.PRUMER as CAST_PRUMER, js_casti.DELKA as CAST_DELKA,",
                             "js_casti.Poznamka as CAST_POZNAMKA",
                             "from op_basic left join js_casti on js_casti.poradi=op_basic.poradi",
                             "where op_basic.poradi=:poradi", "order by js_casti.por_js"});
    parts.setParam(QStringLiteral("poradi"), poradi);
    parts.open();
    return runPaper(parts, {&inspections}, action, false);
}

tz::rep::TSestError FallProtectionPrint::setCard(const ReportAction &action)
{
    if (!currentItem())
        return tz::rep::seJina;
    Dataset &item = m_dm.OPBasicWiew;
    m_definition = QStringLiteral("evooppSet.pts");
    tz::handOverLogo(tz::userOrganisation(m_dm));
    Dataset set(m_dm.db(), QStringLiteral("DSetOP"));
    set.setSql(setSql());
    // The set is looked up by the key made from EVID_C_SET together with the company, so equal set
    // numbers of different companies stay apart.
    set.setParam(QStringLiteral("evid_c_set"), setKey(item.value(QStringLiteral("EVID_C_SET")).toString()));
    set.setParam(QStringLiteral("firma"), item.value(QStringLiteral("Firma")));
    set.open();
    m_parameters = QStringList{tz::companyLine(m_dm, item.value(QStringLiteral("Firma")))};
    // The set card has no inspection dataset; its only parameter is the company line.
    return runPaper(set, {}, action, false);
}

tz::rep::TSestError FallProtectionPrint::protocol(const QDate &datum, const ReportAction &action)
{
    if (!currentItem())
        return tz::rep::seJina;
    // An invalid date means no inspection was chosen in the history window, so there is nothing to
    // look up.
    if (!datum.isValid()) {
        m_problem = QStringLiteral("Vyberte revizi, jejíž protokol se má vytisknout.");
        return tz::rep::seJina;
    }
    Dataset &item = m_dm.OPBasicWiew;
    m_definition = QStringLiteral("revOP.pts");
    tz::handOverLogo(tz::userOrganisation(m_dm));
    Dataset &rec = m_dm.Tisk_rev_op;
    // Tisk_rev_op is closed before the date parameter is set, so that open runs the query again
    // for the new date.
    rec.close();
    rec.setParam(QStringLiteral("_datum"), datum);
    rec.open();
    if (rec.isEmpty()) {
        m_problem = QStringLiteral("Revize ze dne %1 nebyla nalezena (mezitím ji mohl někdo odstranit).").arg(tz::formatDate(datum));
        return tz::rep::seJina;
    }
    m_parameters = QStringList{tz::companyLine(m_dm, item.value(QStringLiteral("Firma")))};
    return runPaper(rec, {}, action, false);
}

} // namespace tz::ok

namespace tz::ok {

tz::rep::TSestError ConstructionPrint::card(const ReportAction &action)
{
    m_problem.clear();
    Dataset &item = m_dm.OKBasicView;
    if (!item.isOpen() || item.recNo() < 0) {
        m_problem = QStringLiteral("Není vybrána žádná ocelová konstrukce.");
        return tz::rep::seJina;
    }
    m_definition = QStringLiteral("evok.pts");
    tz::handOverLogo(tz::userOrganisation(m_dm));
    // the responsible persons are stored by number and printed by name
    m_parameters = QStringList{tz::companyLine(m_dm, item.value(QStringLiteral("Firma")))};
    // The three roles always add three entries after the company line. A null or invalid id gives
    // an empty string, so a missing ProvTechnik yields company, name, empty, name, and every
    // position stays fixed.
    for (const char *role : {"RevTechnik", "ProvTechnik", "PoverOsoba"}) {
        const QVariant id = item.value(QString::fromLatin1(role));
        m_parameters << (id.isNull() || !id.isValid() ? QString() : unknownPersonText(*m_dm.db(), id.toInt()));
    }
    // The construction card prints straight from the view row, with no extra datasets.
    return runPaper(item, {}, action);
}

} // namespace tz::ok
