#pragma once
#include "duewindows.h"
#include "gridlayout.h"
#include "listtools.h"
// The main window: the five registers in evidence and planning view.
#include "mainstate.h"
#include "program.h"
#include "settings.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QButtonGroup;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTableView;
class QToolButton;

namespace tz::gui {
class DatasetModel;
}

namespace tz::gui {

class TFPomCiselnik;
class TArchiveRunner;

class TF_Main : public QMainWindow
{
    Q_OBJECT
public:
    TF_Main(const tz::app::ProgramFolder &folder, tz::db::TDM &dm, QWidget *parent = nullptr);
    ~TF_Main() override;

    tz::app::MainState &state() { return m_state; }
    // The company worked on ("není proveden výběr firmy - zobrazena všechna
    // data" for all of them): the caption's second part and the text handed to
    // reports as their first parameter. Empty before a choice.
    QString companyText() const { return m_companyText; }

    // Handlers.
    void FormShow();            // schema step and company choice
    // "Údaje o organizaci" of the menu "Číselníky a nastavení".
    void OrganizaceClick();
    void MIZmenitFirmuClick();
    void SBRegisterClick(int tag);
    void PomCiselClick(int tag); // "Pomocné číselníky", tags 1 to 11
    void SBEvidenceClick();
    void SBPlanovaniClick();
    void SBDruhClick(int index);
    void DatumChange(const QDate &d);
    void DBGrid1DblClick();
    void PridatClick();
    void KopieKartyClick();
    void OdstranitClick();
    void OdstranitVseClick();
    void SeznamTXTClick();
    void TiskPrehleduClick();
    void SeznamDoExceluClick(bool planning);
    void RefreshList(bool reread = true);
    // the lists read again after the connection opened replaced data (once no card is open)
    void reloadAfterReopen();
    // Selection, sort and search on the list of the active page, in the
    // column selected there.
    void VyberClick();
    void ZrusitVyberClick();
    void TriditClick();
    void HledatClick();
    void HledatDalsiClick();
    void ZmenitNazvyPoliClick();   // "Změnit názvy polí" of the planning grid
    // "Tisk štítků": the labels of the shown accessories or equipment; and the
    // search box that takes a scanned code and opens the item's card.
    void TiskStitkuClick();
    void HledatKodClick(const QString &code);
    // "Přehled termínů" (also shown at the start once a company is chosen),
    // "Termíny do kalendáře...", and the planning list of a register for a
    // day as a click in the overview opens it.
    void PrehledTerminuClick();
    void TerminyDoKalendareClick();
    void openPlanning(const QString &registerName, const QDate &day);
    // The heading of a planning list's paper: the company and the plan day.
    QString planningHeading() const;

    // Widgets, for the tests.
    QToolButton *registerButton(int tag) const;
    QToolButton *kindButton(int index) const;
    QTableView *evidenceGrid() const { return m_grid; }
    QTableView *planningGrid() const { return m_planGrid; }
    QPushButton *command(const QString &name) const;
    QLabel *statusCount() const { return m_count; }
    PlanDateEdit *planDate() const { return m_date; }
    TFPrehledTerminu *dueOverview() const { return m_dueOverview; }
    QStackedWidget *pages() const { return m_pages; }
    QMenu *partnerMenu() const { return m_partnerMenu; }
    TFPomCiselnik *codeListWindow() const; // once a list was opened
    TArchiveRunner *archiveRunner() const { return m_archive; } // "Archivace dat", "Obnova dat z archivu"

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // After the start on a new installation whose organisation is not named
    // yet: the question that opens "Údaje o organizaci", asked once.
    void pointToOrganisation();
    struct ActiveColumn;
    ActiveColumn activeColumn() const;
    void addListTools(QTableView *grid);   // "Výběr" … "Hledat další" of a grid's context menu
    void addColumnTools();                 // hide, show all, retitle columns of the evidence grid
    QStringList shownColumnOrder() const;  // the evidence grid's fields from left to right
    void rememberColumnOrder();
    void normalizeHeader(QTableView *view);
    void saveLayout(bool tellProblems);    // the evidence grid's layout into its file
    void layoutEdited();                   // the user changed the evidence grid's columns
    void bindEvidence();                   // the evidence list with its stored layout into the grid
    void bindPlanning();                   // the planning list with its settings into the grid
    void findInList(bool next);
    // Shows the form of a prepared row modally and returns the list to its row.
    void runRecordForm(tz::app::OpenTarget t, bool inserting);
    // Fields of the grid's columns in the order shown (hidden ones optionally).
    QStringList gridFields(QTableView *view, bool withHidden) const;
    void buildMenus();
    void buildToolStrip();
    QWidget *buildEvidencePage();
    QWidget *buildPlanningPage();
    void buildKindButtons();
    void updateCommands();
    // Tells why a command that changes data is unavailable; true when it is.
    bool refusedWhileViewing(tz::app::ChangingCommand c);
    void syncGrid(QTableView *view);
    void showDbError(const tz::db::Error &e);
    // Columns as wide as their content (at most 260 pixels), except those the
    // user sized himself; called whenever a grid's rows are read anew.
    void fitColumns(QTableView *view);
    void updateCaption();
    bool eventFilter(QObject *o, QEvent *e) override;
    void setupTray();
    QPixmap picture(const QString &name, bool &missing);

    tz::app::ProgramFolder m_folder;
    tz::db::TDM &m_dm;
    tz::app::MainState m_state;
    tz::app::AppSettings m_settings;
    QString m_companyText;
    // widths the user gave to columns, per list and field
    QHash<QString, QHash<QString, int>> m_userWidths;
    bool m_fitting = false;
    bool m_shown = false;
    bool m_layoutChanged = false;
    bool m_databaseGone = false; // the database file was removed (said once)
    bool m_closing = false;

    QButtonGroup *m_registerGroup = nullptr;
    QToolButton *m_registerButtons[5] = {};
    QToolButton *m_evidenceButton = nullptr;
    QToolButton *m_planningButton = nullptr;
    QToolButton *m_kindButtons[10] = {};
    QAction *m_kindActions[10] = {};
    QStackedWidget *m_pages = nullptr;
    QTableView *m_grid = nullptr;
    QTableView *m_planGrid = nullptr;
    tz::gui::DatasetModel *m_model = nullptr;
    tz::gui::DatasetModel *m_planModel = nullptr;
    PlanDateEdit *m_date = nullptr;
    QPointer<TFPrehledTerminu> m_dueOverview;
    QLabel *m_count = nullptr;
    QHash<QString, QPushButton *> m_commands;
    QMenu *m_partnerMenu = nullptr;
    QAction *m_partnerMenuAction = nullptr;
    QAction *m_historyAction = nullptr;
    QAction *m_importAction = nullptr;          // "Import"
    QAction *m_importSiblingAction = nullptr;   // "Import vázacích prostředků z programu TAVO"
   // "Historie Revizí", accessories only
    tz::app::SearchState m_search;        // the text searched last and its options
    QList<QAction *> m_findNext;          // "Hledat další": usable after a search started
    QSet<QString> m_layoutWarned;         // layout files told as unreadable once
    QHash<QString, QVector<tz::app::ColumnLayout>> m_pendingLayouts;   // changed, not saved yet
    QPointer<QSystemTrayIcon> m_tray;
    bool m_syncing = false;
    bool m_toldNoPictures = false; // the missing picture library was reported
    QPointer<TFPomCiselnik> m_codeListWindow;
    TArchiveRunner *m_archive = nullptr;
};

} // namespace tz::gui
