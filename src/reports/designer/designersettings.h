#pragma once
// The designer's environment settings, kept in the report engine's settings
// file (section "EditorSestav" for the editor, "Oddily" for new elements).
#include <QString>

namespace tz::rep::design {

struct DesignerSettings {
    int zoomEntry = 6;              // ImplMeritko
    int rasterX = 8, rasterY = 8;   // RastrX, RastrY
    bool showRaster = true;         // RastrZobrazovat
    bool snapToRaster = true;       // RastrZarovnavat
    bool confirmDeleteOne = false;  // MazaniJedne
    bool confirmDeleteMany = true;  // MazaniVice
    bool moveOutside = false;       // PosunMimo
    int undoSteps = 10;             // PocetUndo (at least 1)
    bool keepUndoAfterSave = false; // UndoSave
    bool showTree = false;          // ShowTree
    bool rulersLR = false, rulersTB = false;   // ShowRulesLR, ShowRulesTB
    bool trackingH = false, trackingV = false; // TrackingH, TrackingV
    int units = 0;                  // UseUnits
    bool trackByName = false;       // SledPodle
    bool fieldLabels = false;       // PopisyPol
    bool sortFonts = false;         // PismaAbec
    // New elements (section "Oddily").
    int newWidth = 200, newHeight = 20;
    int newAlignText = 0, newAlignNumber = 1;
    int fontColour = 0, fontSize = 10, fontStyle = 0, fontScript = 1;
    QString fontName = QStringLiteral("Arial");

    // Missing keys keep the defaults; a missing file gives the defaults.
    static DesignerSettings load(const QString &iniPath);
    bool save(const QString &iniPath) const;
    // Font size in points (a negative stored size is a height in 0.01 inch).
    int fontPoints() const { return fontSize < 0 ? fontSize * -72 / 100 : fontSize; }
    // The character set of the default font's script entry.
    int fontCharset() const { return scriptCharset(fontScript); }
    bool operator==(const DesignerSettings &) const = default;

    // Script entries of the default font ("ImplSkriptFontu"): 0 western,
    // 1 central European, 2 cyrillic, 3 greek, 4 turkish, 5 baltic.
    static int scriptCount() { return 6; }
    static int scriptCharset(int entry);
    static QString scriptName(int entry);
};

} // namespace tz::rep::design
