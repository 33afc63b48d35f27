#pragma once
// The definition that "Návrh nové předlohy" generates from the fields the
// user chose: a title and the print date in the report start, the fields in
// columns (a list: labels in the page header, values in the body) or in rows
// (a card: label and value side by side in the body), the page number in the
// page footer. Sizes come from the designer's environment (height of a new
// element, default font, raster, units).
#include "designersettings.h"
#include "reportmodel.h"

#include <QList>
#include <QString>

namespace tz::rep::design {

struct WizardField {
    int position = 0;        // in the data source's field list
    QString name;
    QString label;
    int displayWidth = 10;   // characters
    bool number = false;     // right-aligned
};

struct WizardOptions {
    QList<WizardField> fields;   // chosen, in their order
    bool rowStyle = false;       // rows (a card) instead of columns (a list)
    bool labels = true;          // "Popisy položek"
    bool labelsAsText = false;   // "Popisy textem": the label's text instead of a label element
    bool byName = false;         // "Pol. podle názvu"
    QString title = QStringLiteral("Nadpis sestavy");
    PageSetup page;              // paper, orientation and margins
    bool detail = false;         // without page header and footer
};

// The printable width of a page set-up (the paper's width in its orientation
// less the left and right margins).
int printableWidthOf(const PageSetup &p);

ReportDefinition generateDefinition(const WizardOptions &o, const DesignerSettings &s);

} // namespace tz::rep::design
