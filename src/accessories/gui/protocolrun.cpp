/*
 * Builds the protocols of several Basic_rov rows into one report object. For each row it moves the
 * dataset to that row, picks the definition from the button and the row's TYPREVIZE, and hands the
 * row's picture to the engine as Rx.bmp. It then runs the report and moves the pages it produced
 * into a shared list. The organisation, its logo and the parameters are prepared once before the
 * loop, and the dataset goes back to its row at the end.
 */
#include "protocolrun.h"

#include "cardprint.h"
#include "datasetsource.h"
#include "folders.h"
#ifdef TZ_HAVE_PICTURELIB
#include "picturelib.h"
#endif

using tz::db::Dataset;

namespace tz::acc {

QImage protocolPicture(const Dataset &row)
{
    // The library name is worked out from TYP and JAK_TRIDA in both builds. Without the picture
    // library it goes unused and only the row's own Pict bytes are decoded, so a row without them
    // gives a null image.
    const QString name = protocolPictureName(row.value(QStringLiteral("TYP")).toInt(),
                                             row.value(QStringLiteral("JAK_TRIDA")).toString());
#ifdef TZ_HAVE_PICTURELIB
    return tz::PictureLibrary::ownOrStandard(row.value(QStringLiteral("Pict")).toByteArray(), name);
#else
    Q_UNUSED(name);
    return QImage::fromData(row.value(QStringLiteral("Pict")).toByteArray());
#endif
}

tz::rep::TSestError ProtocolRun::compose(const QVector<int> &rows, ProtocolButton button, const QString &companyName,
                                         tz::rep::TSestava &into, const std::function<void()> &eachRow)
{
    m_definitions.clear();
    Dataset &ds = m_dm.Basic_rov;
    const Organisation org = userOrganisation(m_dm);
    handOverLogo(org);
    m_parameters = companyProtocolParameters(companyName, org.name, org.addressLine(), org.town);

    // Saved before the loop moves the dataset. A negative number means there was no current row,
    // and then the dataset is left where the loop ended.
    const int back = ds.recNo();
    std::vector<tz::rep::OutputPage> pages;
    tz::rep::DatasetSource source(&ds);
    addOrganisationFields(source, org);
    tz::rep::TSestError result = tz::rep::seOK;
    for (int row : rows) {
        // A row that moveTo refuses is skipped and leaves result as it is, so a list of only such
        // rows returns seOK with no pages.
        if (!ds.moveTo(row))
            continue;
        const QString definition = protocolReportFile(button, ds.value(QStringLiteral("TYPREVIZE")).toString());
        m_definitions << definition;
        // the picture of this chain only: none left over from the previous row
        tz::rep::setHandoverPicture(QStringLiteral("Rx.bmp"), protocolPicture(ds));
        into.setReportDirIgnore(false);
        // the program folder's definition, else the one installed beside the programs
        into.setReportDir(tz::reportFolder(m_programFolder, definition));
        into.setReportName(definition);
        into.tiskJedenZaznam = true;
        into.Parametry = m_parameters;
        into.dataSource = &source;
        result = into.run();
        if (result != tz::rep::seOK)
            break;
        for (tz::rep::OutputPage &p : into.pages.pages)
            pages.push_back(std::move(p));
        if (eachRow)
            eachRow();
    }
    // source is a local that is destroyed when this returns, so the report must not keep pointing
    // at it.
    into.dataSource = nullptr;
    into.pages.pages = std::move(pages);
    if (back >= 0)
        ds.moveTo(back);
    return result;
}

} // namespace tz::acc
