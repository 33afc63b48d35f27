#pragma once
// The designer window "Oprava předlohy tiskové sestavy" over a DesignDocument:
// the paper (PaperView) in a scroll area, the commands in menus and a tool
// bar, the element palette in tabs, the property bar of the selected element,
// and a side panel with the element tree and the user functions.
//
//     DesignerWindow w(&doc, &report, settings);   // report: the component it was opened from, or null
//     TSestError e = w.run();                        // modal until "Konec oprav"
//
// run() returns seOK when the window closed with nothing left unsaved,
// sePreruseno when the user dropped the changes, seUkladaniPredlohy when the
// last save failed and the changes were then dropped. A failed save never
// closes the window.
#include "designdocument.h"
#include "designersettings.h"
#include "newdefinition.h"
#include "sestava.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace tz::rep::design {

class PaperView;

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    DesignerWindow(DesignDocument *doc, TSestava *context, const DesignerSettings &settings, QWidget *parent = nullptr);
    ~DesignerWindow() override;

    TSestError run();
    TSestError result() const { return m_result; }

    // Commands (what the actions do).
    bool saveDefinition();
    void preview();
    void editFunction(int index);   // -1: a new function
    void deleteFunction(int index);
    void reportSettings();
    void deleteSelected();
    // "Opravit vlastnosti prvku" of the one selected element.
    void editProperties();
    // "Nastavení prostředí...": the dialog, saved into the settings file and taken at once.
    void environmentSettings();
    // "Nová předloha...": the question, then the wizard "Návrh nové předlohy".
    void newDefinition();
    // The fields the wizard offers: the data source's, with labels and widths.
    QList<WizardField> wizardFields() const;
    void applySettings(const DesignerSettings &s);
    const DesignerSettings &settings() const { return m_settings; }
    // The engine's settings file the environment is saved into.
    void setSettingsFile(const QString &path) { m_settingsPath = path; }

    QAction *action(const QString &objectName) const;
    DesignDocument *document() const { return m_doc; }
    PaperView *paper() const { return m_paper; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QTreeWidget *tree() const { return m_tree; }
    QListWidget *functionList() const { return m_functions; }
    QTabWidget *palette() const { return m_palette; }
    // Property bar.
    QSpinBox *boxSpin(int i) const { return m_box[i]; }   // 0 left, 1 top, 2 width, 3 height
    QFontComboBox *fontCombo() const { return m_font; }
    QSpinBox *fontSizeSpin() const { return m_fontSize; }
    QLineEdit *textEdit() const { return m_text; }
    QLineEdit *conditionEdit() const { return m_condition; }
    QComboBox *referenceCombo() const { return m_reference; }
    QComboBox *colourCombo() const { return m_colour; }
    QSpinBox *penWidthSpin() const { return m_penWidth; }
    // "Víceřádkový text", "Proměnná výška", then the frame lines left, top, right, bottom.
    const QList<QToolButton *> &layoutButtons() const { return m_layoutButtons; }

    // Replaceable for tests: the preview window (shown after the run).
    std::function<void(TSestava &)> showPreview;

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    QAction *addAction(const QString &name, const QString &text, const QKeySequence &key = {});
    void buildActions();
    void buildPalette();
    void buildPropertyBar();
    void buildSidePanel();
    void refreshState();
    void refreshTree();
    void refreshFunctions();
    void fillProperties();
    void paletteTriggered(QAction *a);
    TSiReportElement prototype(int kind, int reference) const;
    void previewOrPrint(bool print);
    void conditionEditor();
    void textChanged();
    void referenceChanged(int index);

    DesignDocument *m_doc;
    TSestava *m_context;
    DesignerSettings m_settings;
    TSestError m_result = sePreruseno;
    bool m_closing = false;
    bool m_syncing = false;
    std::unique_ptr<TSestava> m_standalone;
    std::unique_ptr<ReportDataSource> m_standaloneSource;

    PaperView *m_paper = nullptr;
    QScrollArea *m_scroll = nullptr;
    QTabWidget *m_palette = nullptr;
    QTreeWidget *m_tree = nullptr;
    QListWidget *m_functions = nullptr;
    QWidget *m_dock = nullptr;
    QString m_settingsPath;
    QComboBox *m_definitions = nullptr;
    QComboBox *m_zoom = nullptr;
    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_paletteActions;

    QLabel *m_kind = nullptr;
    QSpinBox *m_box[4] = {};
    QFontComboBox *m_font = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QToolButton *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QComboBox *m_align = nullptr;
    QComboBox *m_colour = nullptr;
    QSpinBox *m_penWidth = nullptr;
    QList<QToolButton *> m_layoutButtons;   // frame lines, several lines, variable height
    QComboBox *m_reference = nullptr;
    QLineEdit *m_text = nullptr;
    QLineEdit *m_condition = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace tz::rep::design
