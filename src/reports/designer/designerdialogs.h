#pragma once
// Dialogs of the report designer: the waiting window, the expression editor
// "Tvorba výrazu pro výpočet funkce" with its check, the user function
// "Nastavení parametrů funkce" and the report settings "Nastavení parametrů
// sestavy".
#include "designersettings.h"
#include "reportmodel.h"

#include <QDialog>
#include <QMargins>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace tz::rep::design {

// "Čekejte prosím," / "připravuji editační modul..." while the designer is prepared.
class WaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *parent = nullptr);
    // Shows the window and lets it paint.
    void showNow();
};

// The result of "Kontrola": the message and the caption, and the 0-based
// position of the error (-1 when the expression is sound).
struct ExpressionCheck {
    bool ok = true;
    QString caption;
    QString message;
    int position = -1;
};
ExpressionCheck checkExpression(const QString &expression, const TSestavaTyp &context);

class ExpressionEditor : public QDialog {
    Q_OBJECT
public:
    ExpressionEditor(const TSestavaTyp &context, const QString &expression, QWidget *parent = nullptr);
    QString expression() const;
    void setExpression(const QString &text);
    // "Kontrola": shows the message and puts the cursor at the error.
    ExpressionCheck check();
    int cursorPosition() const;
    // Inserts text at the cursor (what a double click in a list does).
    void insertText(const QString &text);
    QTabWidget *lists() const { return m_tabs; }

private:
    const TSestavaTyp &m_context;
    QPlainTextEdit *m_edit = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_result = nullptr;   // the last check's message
};

class FunctionDialog : public QDialog {
    Q_OBJECT
public:
    FunctionDialog(const TSestavaTyp &context, const TRadekFunkce &f, QWidget *parent = nullptr);
    TRadekFunkce function() const;
    QLineEdit *expressionEdit() const { return m_expression; }

private:
    void typeChanged();
    const TSestavaTyp &m_context;
    TRadekFunkce m_f;
    QLineEdit *m_name = nullptr, *m_description = nullptr, *m_expression = nullptr, *m_initial = nullptr;
    QComboBox *m_type = nullptr, *m_reset = nullptr, *m_processing = nullptr, *m_format = nullptr;
    QSpinBox *m_width = nullptr, *m_decimals = nullptr;
    QWidget *m_numeric = nullptr;
};

// "Formát papíru": name and size of a paper format in the designer's unit.
// Read-only ("Ukaž") or for a new user format ("Přidej").
class PaperFormatDialog : public QDialog {
    Q_OBJECT
public:
    PaperFormatDialog(const TFormatPapiru &f, int unit, bool readOnly, QWidget *parent = nullptr);
    TFormatPapiru format() const;

private:
    int m_unit;
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_width = nullptr, *m_height = nullptr;
};

// What the report settings change on the report component itself (not kept
// in the definition): copies, page range, record limit, one record.
struct ComponentSettings {
    int copies = 1;
    int startPage = 1;
    int endPage = 9999;
    int maxRecords = 0;
    bool oneRecord = false;
    bool operator==(const ComponentSettings &) const = default;
};

// Report settings over a copy of the definition; definition() gives the
// result. Paper formats are the built-in ones and the user formats of the
// engine's settings file (added or removed there at once).
class ReportSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ReportSettingsDialog(const TSestavaTyp &report, bool isDetail, const QString &iniPath = {},
                         const QString &file = {}, const ComponentSettings &component = {}, QWidget *parent = nullptr);
    ReportDefinition definition() const;
    ComponentSettings component() const;
    QTabWidget *tabs() const { return m_tabs; }
    const TListFormatu &formats() const { return m_formats; }
    // The smallest margins (hundredths of an inch: left, top, right, bottom)
    // the connected printer allows; nullopt without a printer. Replaceable
    // (tests).
    static std::function<std::optional<QMargins>()> printerMinimumMargins;
    void accept() override;

private:
    void loadGroup(int row);
    void storeGroup(int row);
    void fillGroups();
    void fillFormats(int select);
    void formatChosen();
    void sizeEdited();
    void addFormat();
    void showFormat();
    void removeFormat();
    ReportDefinition m_def;
    const TSestavaTyp &m_report;
    QString m_iniPath;
    int m_unit = 0;
    TListFormatu m_formats;
    bool m_syncingFormat = false;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_description = nullptr;
    QSpinBox *m_copies = nullptr, *m_firstPage = nullptr, *m_lastPage = nullptr, *m_maxRecords = nullptr;
    QCheckBox *m_oneRecord = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_orientation = nullptr;
    QCheckBox *m_orientationChange = nullptr;
    QDoubleSpinBox *m_paperW = nullptr, *m_paperH = nullptr, *m_margins[4] = {}, *m_gap = nullptr;
    QSpinBox *m_columns = nullptr;
    QComboBox *m_rasterType = nullptr, *m_pitch = nullptr, *m_spacing = nullptr, *m_units = nullptr;
    QSpinBox *m_rasterX = nullptr, *m_rasterY = nullptr;
    QCheckBox *m_showRaster = nullptr, *m_snap = nullptr;
    QCheckBox *m_bgDefault = nullptr, *m_bgPrint = nullptr, *m_bgWhole = nullptr;
    QLineEdit *m_bgFile = nullptr;
    QDoubleSpinBox *m_bgBox[4] = {};
    QCheckBox *m_visible[5] = {};
    QSpinBox *m_height[5] = {};
    QCheckBox *m_options[8] = {};
    QListWidget *m_groups = nullptr;
    QLineEdit *m_groupExpr = nullptr;
    QCheckBox *m_groupStartVisible = nullptr, *m_groupEndVisible = nullptr, *m_groupNewPage = nullptr;
    QSpinBox *m_groupStartHeight = nullptr, *m_groupEndHeight = nullptr;
    int m_groupRow = -1;
};

// "Prostředí editoru sestav": the environment settings in three tabs
// ("Prostředí", "Rastr", "Předvolby"); settings() gives the result. Every
// control carries the settings file's key as its object name.
class EnvironmentDialog : public QDialog {
    Q_OBJECT
public:
    explicit EnvironmentDialog(const DesignerSettings &settings, QWidget *parent = nullptr);
    DesignerSettings settings() const;
    QTabWidget *tabs() const { return m_tabs; }

private:
    DesignerSettings m_s;
    QTabWidget *m_tabs = nullptr;
    QSpinBox *m_undo = nullptr, *m_rasterX = nullptr, *m_rasterY = nullptr, *m_width = nullptr, *m_height = nullptr,
             *m_fontSize = nullptr;
    QCheckBox *m_deleteOne = nullptr, *m_deleteMany = nullptr, *m_undoSave = nullptr, *m_tree = nullptr,
              *m_labels = nullptr, *m_sortFonts = nullptr, *m_moveOutside = nullptr, *m_showRaster = nullptr,
              *m_snap = nullptr, *m_rulersLR = nullptr, *m_rulersTB = nullptr, *m_trackingH = nullptr,
              *m_trackingV = nullptr, *m_byName = nullptr, *m_bold = nullptr, *m_italic = nullptr,
              *m_underline = nullptr;
    QComboBox *m_zoom = nullptr, *m_units = nullptr, *m_alignText = nullptr, *m_alignNumber = nullptr,
              *m_fontName = nullptr, *m_fontColour = nullptr, *m_script = nullptr;
    QLabel *m_fontSample = nullptr;
};

// The zoom entries of the designer (ImplMeritko is an index into them).
const QList<int> &zoomEntries();

} // namespace tz::rep::design
