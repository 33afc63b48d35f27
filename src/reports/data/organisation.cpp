/*
 * Turns the user organisation's record into what printed papers show, finds the company line of an
 * item, and runs a report definition over a dataset. userOrganisation reads the record anew and
 * builds the one-line address; addOrganisationFields puts it on a report's source as constant
 * fields. companyLine falls back from the item's company to the main window's company text and
 * then to the organisation's name. PaperRun::runPaper wraps the data and the details as sources,
 * prepares the report with the definition's folder, name and parameters, passes it to the caller's
 * action, and unhooks the details before returning.
 */
#include "organisation.h"

#include "datasetsource.h"
#include "dates.h"
#include "folders.h"
#include "sestava.h"
#include "userorganisation.h"

using tz::db::Dataset;

namespace tz {

QString paperText(const Dataset &ds, const char *field)
{
    // Surrounding blanks of the stored text are dropped, so "  ABC " gives "ABC".
    return ds.value(QString::fromLatin1(field)).toString().trimmed();
}

QString paperShown(const Dataset &ds, const char *field)
{
    const QVariant v = ds.value(QString::fromLatin1(field));
    // A null value shows as nothing, a date goes through formatDate, and any other value as its
    // QVariant text.
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return tz::formatDate(v.toDate());
    return v.toString();
}

QString Organisation::addressLine() const
{
    // The IČO part stays empty when there is no IČO, so joinNonEmpty leaves it out: address "Main
    // 1" with IČO "123" gives "Main 1, IČO: 123"; without an IČO, just "Main 1".
    const QString id = ico.isEmpty() ? QString() : QStringLiteral("IČO: ") + ico;
    return tz::rep::joinNonEmpty({address, id}, QStringLiteral(", "));
}

Organisation userOrganisation(tz::db::TDM &dm)
{
    // read anew: the organisation's logo or name may have changed since
    const tz::db::OrganisationRecord r = tz::db::readOrganisation(*dm.db());
    Organisation o;
    o.name = r.name;
    o.town = r.town;
    o.ico = r.ico;
    // Post code and town are joined by a blank first, e.g. "11000 Praha", and that place goes
    // last, after the address lines.
    const QString place = tz::rep::joinNonEmpty({r.psc, r.town}, QStringLiteral(" "));
    o.address = tz::rep::joinNonEmpty({r.address1, r.address2, r.address3, place}, QStringLiteral(", "));
    // The image is decoded only when the record holds logo bytes; otherwise logo stays a null
    // QImage.
    if (!r.logo.isEmpty())
        o.logo = QImage::fromData(r.logo);
    return o;
}

void addOrganisationFields(tz::rep::DatasetSource &source, const Organisation &o)
{
    source.addConstantField(QStringLiteral("ORG_NAZEV"), o.name, QStringLiteral("Organizace"));
    source.addConstantField(QStringLiteral("ORG_ADRESA"), o.addressLine(), QStringLiteral("Adresa organizace"));
    source.addConstantField(QStringLiteral("ORG_MESTO"), o.town, QStringLiteral("Obec organizace"));
    source.addConstantField(QStringLiteral("ORG_ICO"), o.ico, QStringLiteral("IČO organizace"));
}

void handOverLogo(const Organisation &o)
{
    tz::rep::setHandoverPicture(QStringLiteral("Logox.bmp"), o.logo);
}

QString companyLine(tz::db::TDM &dm, const QVariant &firma)
{
    // A null firma skips the company lookup and goes straight to the fallbacks.
    if (!firma.isNull()) {
        Dataset q(dm.db(), QStringLiteral("KartaFirma"));
        q.setSql(QStringLiteral("Select Firma from firmy where PCFir=:pcfir"));
        q.setParam(QStringLiteral("pcfir"), firma.toInt());
        q.open();
        // A missing company row or a blank name falls through to the main window's text.
        if (!q.isEmpty()) {
            const QString name = paperText(q, "Firma");
            if (!name.isEmpty())
                return name;
        }
    }
    const QString caption = dm.companyText();
    // A caption of blanks counts as empty, but a caption with text is returned untrimmed.
    if (!caption.trimmed().isEmpty())
        return caption;
    return userOrganisation(dm).name;
}

tz::rep::TSestError PaperRun::runPaper(Dataset &data, const QList<Dataset *> &details,
                                      const std::function<tz::rep::TSestError(tz::rep::TSestava &)> &action,
                                      bool oneRecord)
{
    tz::rep::DatasetSource source(&data);
    // one record: the row as the window shows it, never moved (a row being
    // edited stays unstored)
    source.setCurrentRowOnly(oneRecord);
    addOrganisationFields(source, userOrganisation(m_dm));
    // These are declared before rep, so rep is destroyed first; the detail sources outlive the
    // detail reports that point at them.
    std::vector<std::unique_ptr<tz::rep::DatasetSource>> detailSources;
    std::vector<std::unique_ptr<tz::rep::TSestDetail>> detailReports;
    tz::rep::TSestava rep;
    for (Dataset *d : details) {
        detailSources.push_back(std::make_unique<tz::rep::DatasetSource>(d));
        detailReports.push_back(std::make_unique<tz::rep::TSestDetail>());
        // Each detail report gets its own source and the master report, in the order of `details`.
        detailReports.back()->dataSource = detailSources.back().get();
        detailReports.back()->setMasterSestava(&rep);
    }
    rep.setReportDirIgnore(false);
    rep.setReportDir(tz::reportFolder(m_programFolder, m_definition));
    rep.setReportName(m_definition);
    rep.tiskJedenZaznam = oneRecord;
    rep.Parametry = m_parameters;
    rep.dataSource = &source;
    const tz::rep::TSestError e = action(rep);
    // The detail reports are destroyed after rep, so their link to it is cleared while rep still
    // exists.
    for (auto &d : detailReports)
        d->setMasterSestava(nullptr);
    return e;
}

} // namespace tz
