#pragma once
// Column settings of the main window's lists, without widgets: the layout of
// the evidence grid (columns in order with title, width and visibility) kept
// per list in a file of the data directory, and the planning lists' fields
// (shown, title, position) kept in the settings file.
#include "dataset.h"

#include <QString>
#include <QVector>

#include <optional>

namespace tz {
class IniFile;
}

namespace tz::app {

struct ColumnLayout
{
    QString field;
    QString title;
    int width = 0;      // 0: fitted to the content
    bool visible = true;
    bool operator==(const ColumnLayout &) const = default;
};

// The layout file of an evidence list (by the dataset's name: Basic,
// ZZ_Basic, L_Basic, L_Basic1, OK_basic, OP_Basic): "Z" + the list's data
// source + ".dat", e.g. "ZDS_basic.dat"; empty for another list.
QString layoutFileName(const QString &datasetName);

// Writes the layout into the data directory (replacing the file in one
// step); false with `error` when it cannot be written.
bool saveLayout(const QString &dataDir, const QString &datasetName, const QVector<ColumnLayout> &columns,
                QString *error = nullptr);
// Reads it back; nullopt when there is no file. A file that cannot be read
// or is damaged gives nullopt with `error` set (the list then shows its
// default columns).
std::optional<QVector<ColumnLayout>> loadLayout(const QString &dataDir, const QString &datasetName,
                                                QString *error = nullptr);

// Gives the fields the layout's order, titles and visibility; fields the
// layout does not name (new ones) keep their defaults after the others.
void applyLayout(tz::db::Dataset &list, const QVector<ColumnLayout> &columns);
// Every field of the list shown, in field order, with its default title
// (the fields hidden by default included; pictures left out).
void showAllColumns(tz::db::Dataset &list);
// The list's current columns as a layout: the shown ones in `order` (field
// names as the grid shows them, left to right), then the hidden ones.
QVector<ColumnLayout> currentLayout(tz::db::Dataset &list, const QStringList &order, const QHash<QString, int> &widths);

// Planning lists with settings: PlanRev, PlanZZ, PlanL, PlanOK (PlanOP has none).
bool hasPlanSettings(const QString &datasetName);
// The settings of a planning list ("V_", "D_", "I_" + field name in the
// section named after the list), applied to its fields: visibility, title,
// then the positions twice so that moving one field does not undo another's.
void applyPlanSettings(tz::db::Dataset &plan, const tz::IniFile &ini);
struct PlanField
{
    QString field;
    bool shown = true;
    QString title;
    QString position;   // as typed; not a whole number: the field's current position
};
// Writes the rows of the "Nastavení zobrazení" dialog into the list's section.
void writePlanSettings(tz::IniFile &ini, const QString &datasetName, const QVector<PlanField> &fields);

} // namespace tz::app
