#pragma once
// The papers of steel constructions and fall-protection equipment, without
// widgets: the evidence card of a construction ("evok.pts"), of a
// fall-protection item ("evoopp.pts") or of a securing system with its parts
// ("evjs.pts"), the card of a whole set ("evooppSet.pts") and the protocol of
// one inspection ("revOP.pts"). The cards and the command line run the same
// jobs; only the action (preview, print, export) differs.
#include "organisation.h"

#include <QDate>
#include <QImage>

namespace tz::ok {

using ReportAction = std::function<tz::rep::TSestError(tz::rep::TSestava &)>;

// The card's parameters: the company line, then six per inspection, oldest
// first: date, type, inspecting firm, inspector, result, remark.
QStringList fallProtectionCardParameters(const QString &companyLine, tz::db::Dataset &inspections);

class FallProtectionPrint : public tz::PaperRun
{
public:
    FallProtectionPrint(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}

    // The evidence card of OPBasicWiew's current item, its picture handed
    // over as "Rx.bmp" and the organisation's logo as "Logox.bmp". A securing
    // system prints every part with the system's fields.
    tz::rep::TSestError card(const QImage &picture, const ReportAction &action);
    // The card of the current item's set: every item carrying its set number
    // within its company.
    tz::rep::TSestError setCard(const ReportAction &action);
    // The protocol of the current item's inspection of `datum`.
    tz::rep::TSestError protocol(const QDate &datum, const ReportAction &action);

private:
    bool currentItem();
};

class ConstructionPrint : public tz::PaperRun
{
public:
    ConstructionPrint(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}
    // The evidence card of OKBasicView's current construction, its
    // responsible persons by name.
    tz::rep::TSestError card(const ReportAction &action);
};

} // namespace tz::ok
