/*
 * Prepares the printed papers for the report engine and passes each one to the caller's action.
 * ProtocolRun reopens the data module's inspection, checklist and defects sets on one inspection.
 * CardRun reads the inspections of ZZBasicView's current item into parameters. Both hand over the
 * item's picture and the organisation's logo, set m_definition and m_parameters, and end in
 * runPaper with the main row and its detail sets. A failed precondition sets m_problem and returns
 * seJina without running the report.
 */
#include "equipmentprint.h"

#include "datasetsource.h"
#include "dates.h"
#include "equipmentkinds.h"
#include "folders.h"
#include "inspections.h"
#include "organisation.h"
#ifdef TZ_HAVE_PICTURELIB
#include "picturelib.h"
#endif

using tz::db::Dataset;

namespace tz::eq {

namespace {

// The parameter is set between close and open, so the set's query runs again with the new value.
void reopen(Dataset &ds, const char *param, const QVariant &value)
{
    ds.close();
    ds.setParam(QString::fromLatin1(param), value);
    ds.open();
}

} // namespace

QString protocolReportFile(ProtocolLayout layout)
{
    // Only Detailed gives revzz2.pts; Simple and any other value give revzz.pts.
    return layout == ProtocolLayout::Detailed ? QStringLiteral("revzz2.pts") : QStringLiteral("revzz.pts");
}

QImage equipmentPicture(const Dataset &row)
{
    const EquipmentKind *kind = equipmentKindByLetter(tz::paperText(row, "Druh"));
    // An unknown kind letter leaves the standard picture name empty.
    const QString name = kind ? equipmentPictureName(*kind, tz::paperText(row, "Typ_J")) : QString();
#ifdef TZ_HAVE_PICTURELIB
    return tz::PictureLibrary::ownOrStandard(row.value(QStringLiteral("Pict")).toByteArray(), name);
#else
    Q_UNUSED(name);
    // Without the picture library only the stored Pict bytes count; empty or unreadable bytes give
    // a null image.
    return QImage::fromData(row.value(QStringLiteral("Pict")).toByteArray());
#endif
}

tz::rep::TSestError ProtocolRun::run(int id, ProtocolLayout layout, const ReportAction &action, const QString &title)
{
    // Cleared first, so a problem from an earlier run of the same object does not outlive a
    // successful one.
    m_problem.clear();
    m_definition = protocolReportFile(layout);
    Dataset &rec = m_dm.t_zz_revize;
    reopen(rec, "id", id);
    // Checked before the detail sets are reopened, because their keys come from this row's Polozky
    // and Zavady.
    if (rec.isEmpty()) {
        m_problem = QStringLiteral("Revize číslo %1 nebyla nalezena; uložte ji a opakujte tisk.").arg(id);
        return tz::rep::seJina;
    }
    reopen(m_dm.t_zz_p_revize, "polozky", rec.value(QStringLiteral("Polozky")));
    reopen(m_dm.t_zz_zavady, "zavady", rec.value(QStringLiteral("Zavady")));

    // the item of this inspection: its picture and its company
    Dataset item(m_dm.db(), QStringLiteral("TiskZZPolozka"));
    // The item is read by the inspection's own Poradi in a separate query, independent of the row
    // the card set has current.
    item.setSql(QStringLiteral("select Druh, Typ_J, Pict, Firma from zz_basic where Poradi=:poradi"));
    item.setParam(QStringLiteral("poradi"), rec.value(QStringLiteral("Poradi")));
    item.open();
    // When the item row is gone, a null image is handed over as the picture.
    tz::rep::setHandoverPicture(QStringLiteral("Pomzz.bmp"), item.isEmpty() ? QImage() : equipmentPicture(item));
    const tz::Organisation org = tz::userOrganisation(m_dm);
    tz::handOverLogo(org);
    // A title of only spaces counts as empty: "  " gives the caption of the inspection's Typ.
    const QString caption = title.trimmed().isEmpty() ? inspectionCaption(tz::paperText(rec, "Typ")) : title;
    // The order is fixed: company line, caption, organisation name, organisation address.
    m_parameters = {tz::companyLine(m_dm, rec.value(QStringLiteral("Firma"))), caption, org.name, org.addressLine()};

    return runPaper(rec, {&m_dm.t_zz_p_revize, &m_dm.t_zz_zavady}, action);
}

QStringList cardParameters(const QString &companyLine, Dataset &inspections)
{
    QStringList p{companyLine};
    // Six entries are added per inspection, so two inspections give 1 + 12 = 13 parameters.
    for (inspections.first(); !inspections.eof(); inspections.next())
        for (const char *f : {"Datum", "Typ_look", "Zpusobile_Look", "Platnost", "Provedl", "Poznamka"})
            p << tz::paperShown(inspections, f);
    return p;
}

tz::rep::TSestError CardRun::run(const QImage &picture, const ReportAction &action)
{
    m_problem.clear();
    Dataset &item = m_dm.ZZBasicView;
    // A closed set or a negative record number means no item is current.
    if (!item.isOpen() || item.recNo() < 0) {
        m_problem = QStringLiteral("Není vybráno žádné zdvihací zařízení.");
        return tz::rep::seJina;
    }
    const EquipmentKind *kind = equipmentKindByLetter(tz::paperText(item, "Druh"));
    if (!kind || kind->cardReport.isEmpty()) {
        m_problem = QStringLiteral("Pro tento druh zařízení se evidenční karta netiskne.");
        return tz::rep::seJina;
    }
    m_definition = kind->cardReport;

    tz::rep::setHandoverPicture(QStringLiteral("Rx.bmp"), picture);
    tz::handOverLogo(tz::userOrganisation(m_dm));

    // the item's inspections, oldest first, with the words of the card's grid
    Dataset inspections(m_dm.db(), QStringLiteral("KartaZZRevize"));
    inspections.setSql(QStringList{"Select * from zz_revize", "where poradi=:poradi", "order by Datum, iD"});
    // a new item not yet stored has none (rows left under its provisional number are not its own)
    const bool unstored = item.state() == Dataset::State::Insert;
    inspections.setParam(QStringLiteral("poradi"), unstored ? QVariant(-1) : item.value(QStringLiteral("Poradi")));
    tz::db::TDM::addInspectionWords(inspections);
    inspections.open();
    m_parameters = cardParameters(tz::companyLine(m_dm, item.value(QStringLiteral("Firma"))), inspections);
    // Rewound because cardParameters left the set at eof; the report then starts at the oldest
    // inspection.
    inspections.first();

    return runPaper(item, {&inspections}, action);
}

} // namespace tz::eq
