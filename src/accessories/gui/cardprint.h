#pragma once
// Evidence cards and inspection protocols of lifting accessories through the
// report engine, without widgets: the card's data (the accessory of
// BasicView's current row and its inspections in date order), its parameter
// list, the definition file of its kind and the pictures handed over to it.
//
//   tz::acc::CardRun card(dm, programFolder);
//   dm.BasicView.locate("PORADI", 12);
//   card.run(picture, [](tz::rep::TSestava &rep) { return rep.Preview(); });
//
// The card printed from the accessory's form, from the main window and by
// "tavozz-cli card" is the same run: only the action (preview, print, export)
// and the picture's source differ.
#include "accessoryrules.h"
#include "organisation.h"
#include "sestava.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tz::acc {

using tz::companyLine;
using tz::handOverLogo;
using tz::Organisation;
using tz::userOrganisation;

// The definition file of a kind's evidence card: the kind table's card report
// with ".pts"; other handling devices (J) of type 4 have "evmanipJ.pts".
QString cardReportFile(const AccessoryKind &kind, int typ);

// The picture of an accessory row: its own picture (Pict) when it has one,
// else the standard picture of its kind, type and class from the picture
// library; null when there is neither (or the library is missing).
QImage accessoryPicture(const tz::db::Dataset &row);

// The card's parameter list: the company line, then six entries for every
// inspection of the history in its order: DATUM (as date text), TYPREVIZE,
// Firma, PROVEDL, VYSLEDEK, Poznamka.
QStringList cardParameters(const QString &companyLine, tz::db::Dataset &history);

// The protocol's parameter list: the company line, the user organisation's
// name, its address line and its town (the place of signing).
QStringList protocolParameters(const QString &companyLine, const Organisation &o);

class CardRun : public tz::PaperRun
{
public:
    using Action = std::function<tz::rep::TSestError(tz::rep::TSestava &)>;
    // programFolder: where the definitions are looked for first ("reports"
    // below it), then beside the programs.
    CardRun(tz::db::TDM &dm, const QString &programFolder) : PaperRun(dm, programFolder) {}

    // Runs the card of BasicView's current row: hands over the picture
    // ("Rx.bmp"; removed when null) and the logo, opens the accessory's
    // inspections in date order, fills the parameter list and gives the
    // prepared report to the action. seJina (with `problem`) when BasicView
    // stands on no accessory or its kind is unknown; database errors are
    // thrown as tz::db::Error.
    tz::rep::TSestError run(const QImage &picture, const Action &action);
};

// The evidence cards of the register list's rows (the main window's list of
// accessories, its company range, filter and order): the current row only, or
// every row from the first. Each card is one run of `action` over BasicView
// standing on the row's accessory, with its own picture and history. A run
// that finds no printer ends the series: the engine has said so once, and
// every further card would fail alike. The list returns to its row.
struct CardSeries
{
    int done = 0;            // cards the action ran without error
    QStringList problems;    // accessories without a card, each with its reason
    tz::rep::TSestError last = tz::rep::seOK;
};
CardSeries runListCards(tz::db::TDM &dm, const QString &programFolder, tz::db::Dataset &list, bool currentOnly,
                        const CardRun::Action &action);

class TfVazaci;
// Prints (preview: previews) the evidence card of the accessory the card shows,
// with the picture shown on it; with the windows (protocolprint.cpp).
void printEvidenceCard(TfVazaci &card, bool preview);
// Prints the evidence card of the main window's current accessory, or of every
// accessory of its list (all); the problems are told at the end.
// Every card of the list goes to the printer only after the user said yes to
// the question naming how many and the printer.
void printListCards(QWidget *parent, tz::db::TDM &dm, bool all);
// The printer a print without a choice goes to (empty when not known).
QString defaultPrinterName();

} // namespace tz::acc
