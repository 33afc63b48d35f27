#pragma once
// Printed papers of lifting equipment through the report engine, without
// widgets: the record of one inspection (revzz.pts, the detailed revzz2.pts)
// with its checklist and defects, and the evidence card of an item with its
// inspections. The windows and "tavozz-cli protocol" run the same jobs; only
// the action (preview, print, export) differs.
//
//   tz::eq::ProtocolRun run(dm, programFolder);
//   run.run(inspectionId, tz::eq::ProtocolLayout::Simple,
//           [](tz::rep::TSestava &rep) { return rep.Preview(); });
#include "datamodule.h"
#include "organisation.h"
#include "sestava.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace tz::eq {

struct EquipmentKind;

using ReportAction = std::function<tz::rep::TSestError(tz::rep::TSestava &)>;

// "Typ" of the inspection window: 1 the simpler record, 2 the detailed one.
enum class ProtocolLayout { Simple = 1, Detailed = 2 };
QString protocolReportFile(ProtocolLayout layout);

// The picture of an equipment row (Pict, else the standard picture of its
// kind and sub-kind from the picture library); null when there is none.
QImage equipmentPicture(const tz::db::Dataset &row);

class ProtocolRun : public tz::PaperRun
{
public:
    ProtocolRun(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}

    // Opens the record of inspection `id` (t_zz_revize with its item, the
    // checklist t_zz_p_revize, the defects t_zz_zavady), hands over the
    // organisation's logo and the item's picture ("Pomzz.bmp"), and gives the
    // prepared report to the action. Parameters: the item's company, the
    // record's title (`title`, or inspectionCaption of its kind when empty), the
    // organisation's name and address. seJina with problem() when there is
    // no such inspection; database errors are thrown as tz::db::Error.
    tz::rep::TSestError run(int id, ProtocolLayout layout, const ReportAction &action, const QString &title = {});

};

// The evidence card's parameters: the company line, then six entries for
// every inspection in the order given: Datum, Typ_look, Zpusobile_Look,
// Platnost, Provedl, Poznamka (dates as d.m.yyyy, empty fields empty).
QStringList cardParameters(const QString &companyLine, tz::db::Dataset &inspections);

class CardRun : public tz::PaperRun
{
public:
    CardRun(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}

    // The evidence card of ZZBasicView's current item (kinds with a card
    // report only): the picture handed over as "Rx.bmp" (removed when null),
    // the logo, the item's inspections in date order as parameters, the
    // item's row as the data. seJina with problem() for an item without a
    // card (or no current item).
    tz::rep::TSestError run(const QImage &picture, const ReportAction &action);

};

} // namespace tz::eq
