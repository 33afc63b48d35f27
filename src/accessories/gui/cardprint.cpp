/*
 * Builds the evidence card of a lifting accessory for the report engine. It picks the kind's
 * definition file, finds the accessory's picture and turns its inspections into the parameter
 * list. It then runs one card, or a series over a register list. CardRun::run always works on
 * BasicView's current row, so runListCards first moves BasicView onto each list row by PORADI,
 * runs the card, and afterwards returns the list to its own row.
 */
#include "cardprint.h"

#include "dataset.h"
#include "datasetsource.h"
#include "dates.h"
#include "folders.h"
#ifdef TZ_HAVE_PICTURELIB
#include "picturelib.h"
#endif

using tz::db::Dataset;

namespace tz::acc {

QString cardReportFile(const AccessoryKind &kind, int typ)
{
    // Kind J with type 4 always uses its own definition, whatever the kind table names. Otherwise
    // the extension is added only when missing: a report "name" becomes "name.pts", while
    // "name.PTS" is kept as it is, because the check ignores case.
    if (kind.letter == QLatin1String("J") && typ == 4)
        return QStringLiteral("evmanipJ.pts");
    QString name = kind.cardReport;
    if (!name.endsWith(QLatin1String(".pts"), Qt::CaseInsensitive))
        name += QLatin1String(".pts");
    return name;
}

QImage accessoryPicture(const Dataset &row)
{
    // The standard picture's name is built from the kind, type and class. Without the picture
    // library only the row's own Pict bytes are decoded, so a row without its own picture gives a
    // null image.
    const QString name = standardPictureName(tz::paperText(row, "DRUH"), row.value(QStringLiteral("TYP")).toInt(),
                                             tz::paperText(row, "JAK_TRIDA"));
#ifdef TZ_HAVE_PICTURELIB
    return tz::PictureLibrary::ownOrStandard(row.value(QStringLiteral("Pict")).toByteArray(), name);
#else
    Q_UNUSED(name);
    return QImage::fromData(row.value(QStringLiteral("Pict")).toByteArray());
#endif
}

QStringList cardParameters(const QString &companyLine, Dataset &history)
{
    QStringList p{companyLine};
    // Each inspection adds six entries in a fixed order, so two inspections give 1 + 12 = 13
    // entries. The loop leaves the history at its end.
    for (history.first(); !history.eof(); history.next())
        for (const char *f : {"DATUM", "TYPREVIZE", "Firma", "PROVEDL", "VYSLEDEK", "Poznamka"})
            p << tz::paperShown(history, f);
    return p;
}

QStringList protocolParameters(const QString &companyLine, const Organisation &o)
{
    return {companyLine, o.name, o.addressLine(), o.town};
}

tz::rep::TSestError CardRun::run(const QImage &picture, const Action &action)
{
    m_problem.clear();
    Dataset &item = m_dm.BasicView;
    // A negative record number means the view stands on no row, for example when it is empty.
    if (!item.isOpen() || item.recNo() < 0) {
        m_problem = QStringLiteral("Není vybrán žádný vázací prostředek.");
        return tz::rep::seJina;
    }
    const AccessoryKind *kind = kindByLetter(tz::paperText(item, "DRUH"));
    if (!kind) {
        m_problem = QStringLiteral("Neznámý druh vázacího prostředku: %1").arg(tz::paperText(item, "DRUH"));
        return tz::rep::seJina;
    }
    m_definition = cardReportFile(*kind, item.value(QStringLiteral("TYP")).toInt());

    // the pictures of this card only: none left over from another item
    tz::rep::setHandoverPicture(QStringLiteral("Rx.bmp"), picture);
    handOverLogo(userOrganisation(m_dm));

    // the accessory's inspections, oldest first
    Dataset history(m_dm.db(), QStringLiteral("KartaPrubehRev"));
    history.setSql(QStringList{"Select * from revize", "where poradi=:poradi and druh=:druh", "order by DATUM"});
    // a new accessory not yet stored has none (rows left under its provisional number are not its own)
    const bool unstored = item.state() == Dataset::State::Insert;
    history.setParam(QStringLiteral("poradi"), unstored ? QVariant(-1) : item.value(QStringLiteral("PORADI")));
    history.setParam(QStringLiteral("druh"), item.value(QStringLiteral("DRUH")));
    history.open();
    m_parameters = cardParameters(companyLine(m_dm, item.value(QStringLiteral("Firma"))), history);
    // cardParameters left the history at its end; the report engine gets it back on its first row.
    history.first();

    return runPaper(item, {&history}, action);
}

CardSeries runListCards(tz::db::TDM &dm, const QString &programFolder, Dataset &list, bool currentOnly,
                        const CardRun::Action &action)
{
    CardSeries series;
    if (!list.isOpen() || list.isEmpty())
        return series;
    // The list's row is remembered so it can be restored after walking the rows.
    const int back = list.recNo();
    Dataset &item = dm.BasicView;
    // the accessories as they are stored now
    if (item.isOpen())
        item.refresh();
    else
        item.open();
    CardRun card(dm, programFolder);
    // Returns false only when no printer was found, which stops the loop. An accessory no longer
    // in the register is recorded as a problem, and the series goes on.
    auto one = [&] {
        const QVariant poradi = list.value(QStringLiteral("PORADI"));
        if (!item.locate(QStringLiteral("PORADI"), poradi)) {
            series.problems << QStringLiteral("%1: vázací prostředek již není v evidenci.").arg(poradi.toString());
            return true;
        }
        series.last = card.run(accessoryPicture(item), action);
        if (series.last == tz::rep::seOK)
            ++series.done;
        else if (!card.problem().isEmpty())
            series.problems << QStringLiteral("%1: %2").arg(tz::paperText(item, "EVID_C"), card.problem());
        return series.last != tz::rep::seNeniTiskarna;
    };
    if (currentOnly) {
        one();
    } else {
        for (list.first(); !list.eof(); list.next())
            if (!one())
                break;
    }
    list.moveTo(back);
    return series;
}

} // namespace tz::acc
