#pragma once
// The command bar of the evidence page without its widgets: a new item, a copy
// of the selected item, removing the selected item or every item shown, and the
// shown list as a text file.
#include "mainstate.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tz::app {

// Puts the register's editing set into insert state with the new item's values
// (the data module's defaults, the kind, and for accessories the owner and the
// class) and tells which form edits it. Nothing when no item can be added (all
// companies shown, no kind chosen) or the kind has no form. Engine errors
// propagate as tz::db::Error.
std::optional<OpenTarget> prepareNewItem(MainState &state);

enum class CopyResult { Prepared, NotSupported, NoRow, ViewOnly };
// Puts the editing set into insert state with a copy of the selected row of
// the evidence list (accessories and equipment). Registration, serial and
// inventory numbers, inspection dates of accessories, note and company are not
// copied. Refused (ViewOnly) while every company is shown.
CopyResult prepareCopy(MainState &state, OpenTarget *target);

// The key of the selected row of the evidence list; invalid when there is none.
QVariant selectedKey(MainState &state, tz::db::Register *reg = nullptr);

enum class RemoveResult { Removed, Gone, NoRow, ViewOnly };
// Removes the selected item of the evidence list with its dependent rows in
// one transaction: Gone when it was removed meanwhile, ViewOnly (nothing
// touched) while every company is shown. Engine errors propagate.
RemoveResult removeSelected(MainState &state);
// The item selected in the evidence list as the question before removing it
// names it: its kind, evidence number and description ("Řetězy R-001 –
// Dvoupramenný"), a person by name and personal number, with the company
// when every company is listed. Empty when no row is selected.
QString selectedItemText(MainState &state);
// "Opravdu chcete odstranit položku Řetězy R-001 – Dvoupramenný?"
QString removeQuestion(MainState &state);

struct RemovalReport
{
    int removed = 0;
    QStringList failures;   // one line per item that could not be removed
    QString refused;        // why nothing was removed at all
    QString summary() const;
};
// Removes every item shown in the evidence list (filter and kind as shown),
// each with its dependent rows in a transaction of its own; a failing item is
// reported and the rest go on. The list is read again afterwards. Refused
// while every company is shown.
RemovalReport removeShown(MainState &state);

// The shown list as text: the titles of the given fields, then every row of
// the list from the first as the list shows it, each value followed by ";",
// lines ending in CR LF; a value holding ";" or a double quote is written in
// double quotes (inner quotes doubled). In UTF-8, or in the old code page
// Windows-1250 when `windows1250` (the setting Set/seznam_txt=cp1250). False
// with the reason when the file cannot be written.
bool writeTextList(tz::db::Dataset &list, const QStringList &fields, const QString &path, QString *error,
                   bool windows1250 = false);

} // namespace tz::app
