/*
 * Reads and writes the designer's environment settings in an INI file through IniFile, in two
 * sections: one for editor behaviour and one for the defaults of newly inserted elements. load()
 * starts from a default-constructed struct and overwrites each field with the stored value,
 * clamping the numeric ones that need a usable range. save() writes every field back as held,
 * without clamping. A fixed six-row table maps a font script entry to its character-set number and
 * display name.
 */
#include "designersettings.h"

#include "inifile.h"

#include <algorithm>

namespace tz::rep::design {

namespace {
// The section and key strings form the stored file format; renaming any of them leaves values
// stored under the old name unread.
const QString kEditor = QStringLiteral("EditorSestav");
const QString kSections = QStringLiteral("Oddily");
} // namespace

// Builds the settings from the file, key by key, into a local struct that starts with the member
// initialisers.
DesignerSettings DesignerSettings::load(const QString &iniPath)
{
    DesignerSettings s;
    IniFile ini(iniPath);
    // An empty path is refused before any read, and a file that fails to load gives the same
    // untouched defaults.
    if (iniPath.isEmpty() || !ini.load())
        return s;
    // Each read passes the current field as its fallback. zoomEntry is not clamped here; the
    // window clamps it against its zoom list.
    s.zoomEntry = ini.readInteger(kEditor, QStringLiteral("ImplMeritko"), s.zoomEntry);
    // A raster step of 0 or less would give no grid, so std::max lifts it to 1: RastrX=0 reads as
    // 1, while RastrX=12 stays 12.
    s.rasterX = std::max(1, ini.readInteger(kEditor, QStringLiteral("RastrX"), s.rasterX));
    s.rasterY = std::max(1, ini.readInteger(kEditor, QStringLiteral("RastrY"), s.rasterY));
    s.showRaster = ini.readBool(kEditor, QStringLiteral("RastrZobrazovat"), s.showRaster);
    s.snapToRaster = ini.readBool(kEditor, QStringLiteral("RastrZarovnavat"), s.snapToRaster);
    s.confirmDeleteOne = ini.readBool(kEditor, QStringLiteral("MazaniJedne"), s.confirmDeleteOne);
    s.confirmDeleteMany = ini.readBool(kEditor, QStringLiteral("MazaniVice"), s.confirmDeleteMany);
    s.moveOutside = ini.readBool(kEditor, QStringLiteral("PosunMimo"), s.moveOutside);
    // At least one undo step is kept: a stored 0 or -5 becomes 1.
    s.undoSteps = std::max(1, ini.readInteger(kEditor, QStringLiteral("PocetUndo"), s.undoSteps));
    s.keepUndoAfterSave = ini.readBool(kEditor, QStringLiteral("UndoSave"), s.keepUndoAfterSave);
    s.showTree = ini.readBool(kEditor, QStringLiteral("ShowTree"), s.showTree);
    s.rulersLR = ini.readBool(kEditor, QStringLiteral("ShowRulesLR"), s.rulersLR);
    s.rulersTB = ini.readBool(kEditor, QStringLiteral("ShowRulesTB"), s.rulersTB);
    s.trackingH = ini.readBool(kEditor, QStringLiteral("TrackingH"), s.trackingH);
    s.trackingV = ini.readBool(kEditor, QStringLiteral("TrackingV"), s.trackingV);
    // UseUnits is clamped to 0..4, so a stored 7 reads as 4 and -1 reads as 0.
    s.units = std::clamp(ini.readInteger(kEditor, QStringLiteral("UseUnits"), s.units), 0, 4);
    s.trackByName = ini.readBool(kEditor, QStringLiteral("SledPodle"), s.trackByName);
    s.fieldLabels = ini.readBool(kEditor, QStringLiteral("PopisyPol"), s.fieldLabels);
    s.sortFonts = ini.readBool(kEditor, QStringLiteral("PismaAbec"), s.sortFonts);
    // New elements are at least 3 by 3; a stored width of 1 becomes 3.
    s.newWidth = std::max(3, ini.readInteger(kSections, QStringLiteral("ImplSirka"), s.newWidth));
    s.newHeight = std::max(3, ini.readInteger(kSections, QStringLiteral("ImplVyska"), s.newHeight));
    // Both alignment defaults are clamped to 0..2, so a stored 5 becomes 2.
    s.newAlignText = std::clamp(ini.readInteger(kSections, QStringLiteral("ImplZarovnani"), s.newAlignText), 0, 2);
    s.newAlignNumber = std::clamp(ini.readInteger(kSections, QStringLiteral("ImplZarovnaniCi"), s.newAlignNumber), 0, 2);
    // Colour, size, style and script are taken as stored. prototype() clamps the colour when it
    // builds an element, and scriptCharset() clamps the script entry.
    s.fontColour = ini.readInteger(kSections, QStringLiteral("ImplBarvaFontu"), s.fontColour);
    s.fontSize = ini.readInteger(kSections, QStringLiteral("ImplVyskaFontu"), s.fontSize);
    s.fontName = ini.readString(kSections, QStringLiteral("ImplNazevFontu"), s.fontName);
    s.fontStyle = ini.readInteger(kSections, QStringLiteral("ImplStylFontu"), s.fontStyle);
    s.fontScript = ini.readInteger(kSections, QStringLiteral("ImplSkriptFontu"), s.fontScript);
    // An empty stored name would leave new text elements without a font family, so it falls back
    // to Arial.
    if (s.fontName.isEmpty())
        s.fontName = QStringLiteral("Arial");
    return s;
}

// Reads the existing file first so that the written keys are set on top of what it already holds.
// The result of that load is not checked; only the final ini.save() decides the return value.
// Values go out as held, so any out-of-range value is clamped again on the next load().
bool DesignerSettings::save(const QString &iniPath) const
{
    IniFile ini(iniPath);
    ini.load();
    ini.writeInteger(kEditor, QStringLiteral("ImplMeritko"), zoomEntry);
    ini.writeInteger(kEditor, QStringLiteral("RastrX"), rasterX);
    ini.writeInteger(kEditor, QStringLiteral("RastrY"), rasterY);
    ini.writeBool(kEditor, QStringLiteral("RastrZobrazovat"), showRaster);
    ini.writeBool(kEditor, QStringLiteral("RastrZarovnavat"), snapToRaster);
    ini.writeBool(kEditor, QStringLiteral("MazaniJedne"), confirmDeleteOne);
    ini.writeBool(kEditor, QStringLiteral("MazaniVice"), confirmDeleteMany);
    ini.writeBool(kEditor, QStringLiteral("PosunMimo"), moveOutside);
    ini.writeInteger(kEditor, QStringLiteral("PocetUndo"), undoSteps);
    ini.writeBool(kEditor, QStringLiteral("UndoSave"), keepUndoAfterSave);
    ini.writeBool(kEditor, QStringLiteral("ShowTree"), showTree);
    ini.writeBool(kEditor, QStringLiteral("ShowRulesLR"), rulersLR);
    ini.writeBool(kEditor, QStringLiteral("ShowRulesTB"), rulersTB);
    ini.writeBool(kEditor, QStringLiteral("TrackingH"), trackingH);
    ini.writeBool(kEditor, QStringLiteral("TrackingV"), trackingV);
    ini.writeInteger(kEditor, QStringLiteral("UseUnits"), units);
    ini.writeBool(kEditor, QStringLiteral("SledPodle"), trackByName);
    ini.writeBool(kEditor, QStringLiteral("PopisyPol"), fieldLabels);
    ini.writeBool(kEditor, QStringLiteral("PismaAbec"), sortFonts);
    ini.writeInteger(kSections, QStringLiteral("ImplSirka"), newWidth);
    ini.writeInteger(kSections, QStringLiteral("ImplVyska"), newHeight);
    ini.writeInteger(kSections, QStringLiteral("ImplZarovnani"), newAlignText);
    ini.writeInteger(kSections, QStringLiteral("ImplZarovnaniCi"), newAlignNumber);
    ini.writeInteger(kSections, QStringLiteral("ImplBarvaFontu"), fontColour);
    ini.writeInteger(kSections, QStringLiteral("ImplVyskaFontu"), fontSize);
    ini.writeString(kSections, QStringLiteral("ImplNazevFontu"), fontName);
    ini.writeInteger(kSections, QStringLiteral("ImplStylFontu"), fontStyle);
    ini.writeInteger(kSections, QStringLiteral("ImplSkriptFontu"), fontScript);
    return ini.save();
}

namespace {
// One row of the script table: the character-set number handed to new fonts and the name shown for
// the entry.
struct Script {
    int charset;
    const char *name;
};
// Row order is the entry numbering used by the stored ImplSkriptFontu value and by fontScript.
// scriptCount() in the header must stay equal to the array size.
const Script kScripts[6] = {{0, "Západní"},  {238, "Středoevropské"}, {204, "Cyrilice"},
                            {161, "Řecké"}, {162, "Turecké"},        {186, "Baltské"}};
} // namespace

// An out-of-range entry is clamped instead of indexing past the array: entry -3 gives row 0 and
// entry 9 gives row 5.
int DesignerSettings::scriptCharset(int entry) { return kScripts[std::clamp(entry, 0, 5)].charset; }

// Clamps the same way as scriptCharset(). The names are UTF-8 literals with diacritics, hence
// fromUtf8.
QString DesignerSettings::scriptName(int entry) { return QString::fromUtf8(kScripts[std::clamp(entry, 0, 5)].name); }

} // namespace tz::rep::design
