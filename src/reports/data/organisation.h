#pragma once
// Who a printed paper names: the user organisation that keeps the register
// (and usually inspects), its logo handed over to the report, and the
// company an item belongs to.
#include "datamodule.h"

#include <QImage>
#include <QString>
#include <QVariant>

namespace tz {

// The user organisation (dataset Majitel, table Uzivatel).
struct Organisation
{
    QString name;
    QString address;   // street, town and postcode in one line; empty parts left out
    QImage logo;       // null when there is none
};
// Read anew each time: the name or logo may have changed since.
Organisation userOrganisation(tz::db::TDM &dm);

// Writes the organisation's logo as "Logox.bmp" for the next report, or removes
// the file when there is no logo (a report never shows an older logo).
void handOverLogo(const Organisation &o);

// The company line of a card or protocol: the name of the company the item
// belongs to (its Firma); when it has none, the main window's company text;
// when that is empty, the user organisation's name.
QString companyLine(tz::db::TDM &dm, const QVariant &firma);

} // namespace tz
