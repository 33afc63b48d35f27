/*
 * Builds and drives the application's main window: a tool strip with five register buttons, a page
 * switch and up to ten kind buttons, over two stacked pages that each show a list in a QTableView
 * through a DatasetModel. The register, page, kind, planning day and filter conditions live in
 * m_state, and the data module m_dm holds the connection and the chosen company. Nearly every user
 * action changes m_state and then calls RefreshList, which refreshes the state, rebinds both
 * models, refits the columns, reselects the current record and finally calls updateCommands to set
 * which commands are enabled and shown. Column edits on the evidence grid are kept per list name
 * in m_userWidths and m_pendingLayouts and are written to layout files when the register changes,
 * when the window closes or on request. A one-second timer checks the database file, and the
 * start-up work (company choice, due overview) runs from FormShow, queued after the first show.
 */
#include "mainwindow.h"
#include "windowsize.h"
#include "duewindows.h"
#include "organisationwindow.h"
#include "exchangecommands.h"
#include "listtoolsdialogs.h"
#include "gridlayout.h"
#include "inifile.h"
#include "archivewindow.h"
#include "codelists.h"
#include "codelistwindow.h"
#include "companydialogs.h"
#include "datasetmodel.h"
#include "desktopopener.h"
#include "inifile.h"
#include "listdocument.h"
#include "pictures.h"
#include "prompts.h"
#include "recordcommands.h"
#include "recordforms.h"
#include "splash.h"
#ifdef TZ_HAVE_REPORTS
#include "overviewprint.h"
#include "sestava.h"
#endif
#ifdef TZ_HAVE_ACCESSORY_WINDOWS
#include "cardprint.h"
#include "protocolwindows.h"
#endif
#ifdef TZ_HAVE_MASS_INSPECTION
#include "massinspectionrun.h"
#endif
#ifdef TZ_HAVE_TRAINING_EVENTS
#include "trainingwindow.h"
#endif
#ifdef TZ_HAVE_EQUIPMENT_WINDOWS
#include "gui/defectswindow.h"
#include "gui/numberingwindow.h"
#include "gui/templateswindow.h"
#endif

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tz::gui {

using tz::app::MainState;
using tz::app::Page;
using tz::db::Dataset;
using tz::db::Error;

namespace {

// Base of the window caption in updateCaption and the tray icon's tooltip.
const char *const kTitle = "TAVO ZZ";

// Draws one of the register glyphs on a 32×32 antialiased pixmap. Tags 1 to 4 have their own
// drawing and any other tag gets the harness glyph, so tag 5 and out-of-range tags look the same.
// The tool strip passes i + 1 for button index i, and the tray uses tag 2.
QIcon registerIcon(int tag)
{
    // simple drawn glyphs of the five registers
    QPixmap pm(32, 32);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1f, 0x4e, 0x79), accent(0xe0, 0x9a, 0x10);
    p.setPen(QPen(ink, 2));
    switch (tag) {
    case 1: // chain links
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(10 + (i % 2) * 2, 2 + i * 9, 10, 12), 5, 5);
        p.setPen(QPen(accent, 3));
        // Qt arc angles are in sixteenths of a degree. This arc starts at 180° (the left side) and
        // spans 180° counter-clockwise, which draws the lower half of the rectangle as the hook.
        p.drawArc(QRectF(9, 24, 12, 8), 180 * 16, 180 * 16);
        break;
    case 2: // overhead crane
        p.drawLine(2, 8, 30, 8);
        p.drawLine(4, 8, 4, 30);
        p.drawLine(28, 8, 28, 30);
        p.drawRect(12, 8, 8, 5);
        p.drawLine(16, 13, 16, 22);
        p.setPen(QPen(accent, 3));
        p.drawArc(QRectF(12, 20, 8, 7), 180 * 16, 180 * 16);
        break;
    case 3: // person with helmet
        p.setBrush(QColor(0xf6, 0xd5, 0xb3));
        p.drawEllipse(QPointF(16, 10), 5, 5);
        p.setBrush(accent);
        // A chord from 0° spanning 180° fills the upper half of the rectangle, which gives the
        // helmet over the head.
        p.drawChord(QRectF(10, 3, 12, 10), 0, 180 * 16);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(8, 17, 16, 13), 4, 4);
        break;
    case 4: // steel beam
        p.setBrush(QColor(0x9a, 0xa8, 0xb5));
        p.drawRect(4, 6, 24, 4);
        p.drawRect(14, 10, 4, 14);
        p.drawRect(4, 24, 24, 4);
        break;
    default: // harness
        p.drawEllipse(QPointF(16, 7), 4, 4);
        p.setPen(QPen(accent, 3));
        p.drawLine(10, 12, 22, 28);
        p.drawLine(22, 12, 10, 28);
        p.drawLine(9, 20, 23, 20);
        break;
    }
    return QIcon(pm);
}

// Creates a parentless push button. The layout it is added to takes it over. The object name
// doubles as the key in m_commands that updateCommands and command() look it up by, and the
// tooltip is set only for a non-empty hint.
QPushButton *makeCommand(const QString &text, const QString &name, const QString &hint = {})
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace

// The constructor's order matters. The settings reach m_dm before any list is opened, both pages
// exist before m_date is used, and the register is set before the kind buttons are built from it.
TF_Main::TF_Main(const tz::app::ProgramFolder &folder, tz::db::TDM &dm, QWidget *parent)
    : QMainWindow(parent), m_folder(folder), m_dm(dm), m_state(dm)
{
    setObjectName(QStringLiteral("F_Main"));
    // FormCreate: settings, register, planning day, kind buttons, caption
    tz::IniFile ini(m_folder.iniPath());
    // The settings come from the program folder's ini file. The file is read again wherever a
    // setting must be current, for example in SeznamTXTClick and bindPlanning.
    ini.load();
    m_settings = tz::app::AppSettings::read(ini);
    // The data module takes these three flags from the settings once, at construction.
    m_dm.revTech = m_settings.revTech;
    m_dm.revFirma = m_settings.revFirma;
    m_dm.partnerMode = m_settings.partnerMode;
#ifdef TZ_HAVE_REPORTS
    // With report support, the settings decide whether editing of report definitions is offered.
    tz::rep::setDefinitionEditingOffered(m_settings.editDefinitions);
#endif

    // buildMenus runs before buildToolStrip, which puts the code box into the menu bar's corner.
    buildMenus();
    buildToolStrip();
    // The pages are added in a fixed order: index 0 is the evidence page and index 1 is the
    // planning page. SBEvidenceClick and SBPlanovaniClick rely on these indexes.
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildEvidencePage());
    m_pages->addWidget(buildPlanningPage());
    setCentralWidget(m_pages);
    m_count = new QLabel(QStringLiteral("Počet záznamů: 0"));
    m_count->setObjectName(QStringLiteral("StatusCount"));
    statusBar()->addWidget(m_count);
    auto *database = new QLabel(QStringLiteral("Databáze: ") + m_dm.db()->description());
    database->setObjectName(QStringLiteral("StatusDatabase"));
    statusBar()->addPermanentWidget(database);

    // The register saved by the destructor at the last exit is restored here.
    m_state.setRegister(m_settings.registerName);
    // An unknown or empty register name gives a tag of 0 or less, and then no register button is
    // checked. For tag 2, button index 1 is checked.
    const int tag = MainState::registerTag(m_settings.registerName);
    if (tag > 0)
        m_registerButtons[tag - 1]->setChecked(true);
    // setDate may already emit dateChanged into DatumChange. Setting the plan date explicitly
    // keeps m_state on today either way.
    m_date->setDate(QDate::currentDate());
    m_state.setPlanDate(m_date->date());
    // The kind buttons depend on the register, so they are built only after setRegister.
    buildKindButtons();
    // Buttons 0 to 3 are enabled here. The fifth button's enabled state is left as created.
    m_registerButtons[0]->setEnabled(true);
    m_registerButtons[1]->setEnabled(true);
    m_registerButtons[2]->setEnabled(true);
    m_registerButtons[3]->setEnabled(true);
    updateCaption();
    // Fits the window to the screen with 1200×780 as the wanted size.
    tz::gui::fitWindow(this, QSize(1200, 780));
    setupTray();
    updateCommands();

    // Another process may restore the data or put another database file in
    // place meanwhile: the connection notices it before it writes and every
    // second here, opens the current data again and says so; the lists are
    // then read again (after an open card is closed: its input stays).
    m_dm.db()->onReopened = [this](const QString &message) {
        // The connection calls this from inside its own work. The zero-delay timer moves the
        // message and the reload to the event loop, after that call has returned.
        QTimer::singleShot(0, this, [this, message] {
            inform(this, message);
            reloadAfterReopen();
        });
    };
    // Once a second the connection checks whether its file was replaced, then writes a checkpoint
    // so the database file alone holds everything written so far.
    auto *watch = new QTimer(this);
    watch->setObjectName(QStringLiteral("DatabaseWatch"));
    watch->setInterval(1000);
    connect(watch, &QTimer::timeout, this, [this] {
        // Any Error from either call counts as the database being unreachable.
        try {
            m_dm.db()->checkReplaced();
            // the database file alone holds what was written (a copy of the folder)
            m_dm.db()->checkpoint();
            m_databaseGone = false;
        } catch (const Error &e) {
            // m_databaseGone limits the report to one message per outage: the first failure shows
            // it, and later failures stay silent until a successful tick clears the flag.
            if (!m_databaseGone)
                showDbError(e);
            m_databaseGone = true;
        }
    });
    watch->start();
}

// While any modal dialog (an open card, a message) is active, this method retries every 250 ms, so
// the lists are not read again underneath it. Once nothing modal is open, it does a normal
// RefreshList.
void TF_Main::reloadAfterReopen()
{
    // The check repeats on every retry. If dialogs keep opening, the reload waits until the last
    // one is closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(250, this, &TF_Main::reloadAfterReopen);
        return;
    }
    RefreshList();
}

// The reopen callback captures this, so it is cleared before the window is gone. Both models are
// detached from their datasets before the datasets are torn down elsewhere.
TF_Main::~TF_Main()
{
    m_dm.db()->onReopened = {};
    m_model->setDataset(nullptr);
    m_planModel->setDataset(nullptr);
    // the register shown last opens at the next start
    tz::app::AppSettings::writeRegister(m_folder.iniPath(), m_state.registerName());
}

// Builds the menus. Each entry either calls a slot of this window or runs a lambda that first
// checks m_state and refreshes the lists when the command reports a change.
void TF_Main::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Soubor"));
    QAction *change = file->addAction(QStringLiteral("Změnit zpracovávanou firmu"), this, &TF_Main::MIZmenitFirmuClick);
    change->setObjectName(QStringLiteral("MIZmenitFirmu"));
    file->addSeparator();
    // the exchange file: the shown list out, another installation's records in
    file->addAction(QStringLiteral("Export"), this, [this] {
        // The export writes the list the evidence page shows, so it is refused on the planning
        // page.
        if (m_state.page() != Page::Evidence) {
            inform(this, QStringLiteral("Export je možný jen ze stránky Evidence."));
            return;
        }
        tz::app::exportShownList(this, m_state, m_folder.dir());
    })->setObjectName(QStringLiteral("MIExport"));
    // Import changes stored data, so it is refused while every company is shown. The last argument
    // of importExchangeFile is false for the normal exchange file and true for the sibling
    // program's accessories. The lists are refreshed only when the import reports success.
    m_importAction = file->addAction(QStringLiteral("Import"), this, [this] {
        if (refusedWhileViewing(tz::app::ChangingCommand::Import))
            return;
        if (tz::app::importExchangeFile(this, m_dm, m_folder.dir(), false))
            RefreshList();
    });
    m_importAction->setObjectName(QStringLiteral("MIImport"));
    // This action is kept in a member, like the plain import, so updateCommands can enable it by
    // the same allows() rule.
    m_importSiblingAction = file->addAction(QStringLiteral("Import vázacích prostředků z programu TAVO"), this, [this] {
        if (refusedWhileViewing(tz::app::ChangingCommand::ImportSibling))
            return;
        if (tz::app::importExchangeFile(this, m_dm, m_folder.dir(), true))
            RefreshList();
    });
    m_importSiblingAction->setObjectName(QStringLiteral("MIImportTavo"));
    file->addSeparator();
    // the archive is made on a worker thread; after a restore the lists are read again
    m_archive = new TArchiveRunner(this, *m_dm.db(), m_folder.dir());
    // After a restore the lists are read again from the restored data.
    connect(m_archive, &TArchiveRunner::restored, this, [this] { RefreshList(); });
    file->addAction(QStringLiteral("Archivace dat"), m_archive, &TArchiveRunner::ArchivaceClick)
        ->setObjectName(QStringLiteral("MIArchivace"));
    file->addAction(QStringLiteral("Obnova dat z archivu"), m_archive, &TArchiveRunner::ObnovaClick)
        ->setObjectName(QStringLiteral("MIObnova"));
    file->addSeparator();
    file->addAction(QStringLiteral("Konec"), this, &QWidget::close);

    // The partner menu starts hidden. FormShow shows it only in partner mode and only when at
    // least one of its items is visible.
    m_partnerMenu = menuBar()->addMenu(QStringLiteral("Rovena"));
    m_partnerMenu->setObjectName(QStringLiteral("MIRovena"));
#ifdef TZ_HAVE_ACCESSORY_WINDOWS
    m_partnerMenu->addAction(QStringLiteral("Protokoly"), this, [this] { tz::acc::showProtocolWindow(this, m_dm); })
        ->setObjectName(QStringLiteral("MIRovProt"));
    m_partnerMenu->addAction(QStringLiteral("Přehled po firmách"), this, [this] { tz::acc::showPartnerCounts(this, m_dm); })
        ->setObjectName(QStringLiteral("MIRovPreh"));
#else
    // Without the accessory windows the two items are still added, but hidden, so the menu counts
    // as having no working item.
    m_partnerMenu->addAction(QStringLiteral("Protokoly"))->setVisible(false);
    m_partnerMenu->addAction(QStringLiteral("Přehled po firmách"))->setVisible(false);
#endif
    // The menu is hidden through its menuAction, because that is what hides a submenu's entry in
    // the menu bar.
    m_partnerMenuAction = m_partnerMenu->menuAction();
    m_partnerMenuAction->setVisible(false);

    QMenu *fn = menuBar()->addMenu(QStringLiteral("Funkce"));
    // Search, sort and the overview print act on the grid of the active page through activeColumn.
    QAction *find = fn->addAction(QStringLiteral("Hledat"), this, &TF_Main::HledatClick);
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    find->setObjectName(QStringLiteral("MIHledat"));
    // F3 before any search does nothing; the context menus offer it once a search started
    QAction *findNext = fn->addAction(QStringLiteral("Hledat další"), this, &TF_Main::HledatDalsiClick);
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    findNext->setObjectName(QStringLiteral("MIHledatDalsi"));
    QAction *sort = fn->addAction(QStringLiteral("Třídit"), this, &TF_Main::TriditClick);
    sort->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    sort->setObjectName(QStringLiteral("MITridit"));
    QAction *overview = fn->addAction(QStringLiteral("Tisk přehledu"), this, &TF_Main::TiskPrehleduClick);
    overview->setObjectName(QStringLiteral("MITiskPrehledu"));
    fn->addAction(QStringLiteral("Přehled termínů"), this, &TF_Main::PrehledTerminuClick)
        ->setObjectName(QStringLiteral("MIPrehledTerminu"));
    fn->addAction(QStringLiteral("Termíny do kalendáře..."), this, &TF_Main::TerminyDoKalendareClick)
        ->setObjectName(QStringLiteral("MITerminyDoKalendare"));
    // rows stored meanwhile by other workstations
    QAction *reread = fn->addAction(QStringLiteral("Obnovit"), this, [this] {
        // The extension table is refreshed first, so values stored by other workstations show in
        // the re-read lists. It is skipped when the table is not open.
        if (m_dm.Extend_B.isOpen())
            m_dm.Extend_B.refresh();
        RefreshList(true);
    });
    reread->setShortcut(QKeySequence(Qt::Key_F5));
    reread->setObjectName(QStringLiteral("MIObnovit"));
    // The history action is created in every build but is triggered only when the accessory
    // windows exist. The "ready" property marks that case, and updateCommands shows the action
    // only then and only in the first register.
    m_historyAction = fn->addAction(QStringLiteral("Historie Revizí"));
    m_historyAction->setObjectName(QStringLiteral("MIHistorie"));
#ifdef TZ_HAVE_ACCESSORY_WINDOWS
    // updateCommands reads this property for the action's visibility.
    m_historyAction->setProperty("ready", true);
    // updateCommands shows the action only in the first register, and the check is repeated here
    // when the action fires.
    connect(m_historyAction, &QAction::triggered, this, [this] {
        // the inspections of accessories: shown from their register only
        if (m_state.registerName() == MainState::registerNames()[0])
            tz::acc::showInspectionHistory(this, m_dm);
    });
#endif
    m_historyAction->setVisible(false);
#ifdef TZ_HAVE_TRAINING_EVENTS
    // the past training events of the chosen company (all with "Vše")
    fn->addAction(QStringLiteral("Přehled školení"), this, [this] {
        // A company of 0 or less, or 999 (the "all companies" choice in FormShow), asks for the
        // range 0 to 999. Any other company asks for itself alone: company 12 gives 12 to 12.
        const int firma = m_dm.selectedCompany();
        const bool all = firma <= 0 || firma == 999;
        tz::per::showTrainingEvents(this, *m_dm.db(), all ? 0 : firma, all ? 999 : firma);
    })->setObjectName(QStringLiteral("MIPrehledSkoleni"));
#endif

    QMenu *codes = menuBar()->addMenu(QStringLiteral("Číselníky a nastavení"));
#ifdef TZ_HAVE_EQUIPMENT_WINDOWS
    codes->addAction(QStringLiteral("Číselník závad"), this, [this] {
        tz::eq::TFCis_Zavad w(*m_dm.db(), this);
        w.exec();
    })->setObjectName(QStringLiteral("MI_Ciselnik"));
    codes->addAction(QStringLiteral("Úprava revizních protokolů"), this, [this] {
        tz::eq::TFProtokoly w(*m_dm.db(), this);
        w.exec();
    })->setObjectName(QStringLiteral("Reviznprotokoly1"));
    codes->addAction(QStringLiteral("Číslování protokolů"), this, [this] {
        tz::eq::TFCislaProt w(*m_dm.db(), this);
        w.exec();
    })->setObjectName(QStringLiteral("slovnprotokol1"));
#else
    // Without the equipment windows the three entries are added hidden, so the menu keeps the same
    // layout without commands that do nothing.
    for (const char *t : {"Číselník závad", "Úprava revizních protokolů", "Číslování protokolů"})
        codes->addAction(QString::fromUtf8(t))->setVisible(false);
#endif
    codes->addAction(QStringLiteral("Údaje o organizaci"), this, &TF_Main::OrganizaceClick)
        ->setObjectName(QStringLiteral("MIOrganizace"));
    QMenu *aux = codes->addMenu(QStringLiteral("Pomocné číselníky"));
    // The helper code lists get tags 1 to 11 in the order listed. "Provoz" is tag 5, and
    // PomCiselClick maps the tag to a list through listForMenuTag.
    int tag = 1;
    for (const char *t : {"Majitel", "Výrobce vázacích prostředků", "Výrobce zdvihacích zařízení", "Dodavatel", "Provoz",
                          "Umístění1", "Umístění2", "Údržba", "Provozní technik", "Revizní technik", "Pověřená osoba"}) {
        QAction *a = aux->addAction(QString::fromUtf8(t));
        a->setData(tag);
        // tag is captured by value before the increment, so each action keeps its own number.
        connect(a, &QAction::triggered, this, [this, tag] { PomCiselClick(tag); });
        ++tag;
    }
    // Saving on request reports problems. The automatic saves on register change and close pass
    // false.
    codes->addAction(QStringLiteral("Uložit nastavení zobrazení"), this, [this] { saveLayout(true); })
        ->setObjectName(QStringLiteral("MIUlozitNastaveni"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("Nápověda"));
    help->addAction(QStringLiteral("O aplikaci"), this, [this] { showAbout(this); });
    // The manual is looked up among the installed files. When it is missing, the warning lists
    // every folder that was searched.
    help->addAction(QStringLiteral("Příručka (pdf)"), this, [this] {
        // the program folder's manual, else the one installed beside the programs
        const tz::InstalledFile manual = m_folder.findInstalled(QStringLiteral("NavodTavoZZ.pdf"));
        // The plural wording is chosen when more than one folder was searched.
        if (!manual.found()) {
            warn(this, QStringLiteral("Příručka NavodTavoZZ.pdf nebyla nalezena (hledáno %1 %2).")
                           .arg(manual.searched.size() > 1 ? QStringLiteral("ve složkách") : QStringLiteral("ve složce"),
                                manual.searchedText()));
            return;
        }
        // Problems opening the file are shown as warnings.
        tz::DesktopOpener desktop([this](const QString &msg) { warn(this, msg); });
        tz::showFile(&desktop, manual.path);
    });
    // This "Konec" sits directly in the menu bar. Like the File menu entry, it goes through
    // closeEvent and its confirmation.
    menuBar()->addAction(QStringLiteral("Konec"), this, &QWidget::close);
}

// Builds the fixed tool strip. It holds the register buttons (ids 1 to 5 in an exclusive group),
// the two page buttons, and ten kind-button slots that buildKindButtons fills and shows per
// register.
void TF_Main::buildToolStrip()
{
    auto *bar = addToolBar(QStringLiteral("Registry"));
    bar->setObjectName(QStringLiteral("ToolStrip"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Exclusive, so checking one register button unchecks the others.
    m_registerGroup = new QButtonGroup(this);
    m_registerGroup->setExclusive(true);
    // names, hints and the register names are indexed together. Index i is the button with group
    // id and icon tag i + 1.
    static const char *names[] = {"SB_VP", "SB_ZZ", "SB_Lide", "SB_OK", "SB_OPPP"};
    static const char *hints[] = {"Evidence vázacích prostředků", "Evidence zdvihacích zařízení", "Evidence zaměstnanců", "",
                                  "Evidence osobních ochranných prostředků proti pádu"};
    // MainState::registerNames() is expected to hold at least five entries, one per button.
    const QStringList regs = MainState::registerNames();
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setText(MainState::registerButtonCaption(regs[i]));
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setCheckable(true);
        b->setIcon(registerIcon(i + 1));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(84);
        // The group id equals the register tag that registerTag, registerButton and
        // SBRegisterClick use.
        m_registerGroup->addButton(b, i + 1);
        bar->addWidget(b);
        m_registerButtons[i] = b;
        // Clicks go through SBRegisterClick with the tag, which also handles the calls made from
        // code by openPlanning.
        connect(b, &QToolButton::clicked, this, [this, i] { SBRegisterClick(i + 1); });
    }
    bar->addSeparator();
    // QButtonGroup is exclusive by default, so exactly one page button stays checked.
    auto *pageGroup = new QButtonGroup(this);
    m_evidenceButton = new QToolButton;
    m_evidenceButton->setObjectName(QStringLiteral("SBEvidence"));
    m_evidenceButton->setText(QStringLiteral("Evidence"));
    m_planningButton = new QToolButton;
    m_planningButton->setObjectName(QStringLiteral("SBPlanovani"));
    m_planningButton->setText(QStringLiteral("Plánování"));
    // The page buttons get no icon, only a minimum size that matches the register buttons' height.
    for (QToolButton *b : {m_evidenceButton, m_planningButton}) {
        b->setCheckable(true);
        b->setMinimumSize(84, 56);
        pageGroup->addButton(b);
        bar->addWidget(b);
    }
    // The evidence page is the default, and the stacked widget starts at index 0.
    m_evidenceButton->setChecked(true);
    connect(m_evidenceButton, &QToolButton::clicked, this, &TF_Main::SBEvidenceClick);
    connect(m_planningButton, &QToolButton::clicked, this, &TF_Main::SBPlanovaniClick);
    bar->addSeparator();
    // A widget in a tool bar can only be hidden through the action that addWidget returns, so
    // those actions are kept in m_kindActions next to the buttons.
    for (int i = 0; i < 10; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("SBDruh%1").arg(i + 1));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(72);
        m_kindActions[i] = bar->addWidget(b);
        m_kindActions[i]->setVisible(false);
        m_kindButtons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { SBDruhClick(i); });
    }
#ifdef TZ_HAVE_REPORTS
    // a scanner types the code of a label or card and ends it with Enter; the
    // box sits in the menu bar's corner, where a long row of kind buttons
    // never pushes it out of sight
    auto *codeBox = new QWidget;
    // A slim horizontal box with a label and the code field, placed in the menu bar's top-right
    // corner.
    auto *codeLay = new QHBoxLayout(codeBox);
    codeLay->setContentsMargins(4, 1, 4, 1);
    codeLay->addWidget(new QLabel(QStringLiteral("Kód:")));
    auto *code = new QLineEdit;
    code->setObjectName(QStringLiteral("HledatKod"));
    code->setPlaceholderText(QStringLiteral("načtěte kód štítku"));
    code->setToolTip(QStringLiteral("Evidenční číslo nebo kód ze štítku či evidenční karty; Enter otevře kartu položky"));
    code->setClearButtonEnabled(true);
    code->setMinimumWidth(200);
    codeLay->addWidget(code);
    menuBar()->setCornerWidget(codeBox, Qt::TopRightCorner);
    // A scanner ends each code with Enter, which arrives here as returnPressed.
    connect(code, &QLineEdit::returnPressed, this, [this, code] {
        // The text is taken and the field cleared before the lookup, so the next scan starts in an
        // empty field even when the lookup opens a modal card.
        const QString text = code->text();
        code->clear();
        HledatKodClick(text);
    });
#endif
}

// Builds the evidence page: a row of command buttons registered in m_commands, then the grid. Its
// signals keep the dataset cursor, the column widths and the column order in step with the view.
QWidget *TF_Main::buildEvidencePage()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *cmds = new QHBoxLayout;
    // Registers each button in m_commands under its object name and adds it to the row. It returns
    // the button so it can be connected on the same line.
    auto add = [&](QPushButton *b) {
        m_commands.insert(b->objectName(), b);
        cmds->addWidget(b);
        return b;
    };
    // The add button has no "ready" property. updateCommands enables it by canAdd alone.
    connect(add(makeCommand(QStringLiteral("Přidat nový"), QStringLiteral("_057addbtn"))), &QPushButton::clicked, this, &TF_Main::PridatClick);
    // These four commands are marked "ready". Without that property, updateCommands keeps a
    // command disabled.
    for (auto [caption, name, slot] : {std::tuple{"Odstranit", "Odstranit", &TF_Main::OdstranitClick},
                                       std::tuple{"Odstranit vše", "OdstranitVse", &TF_Main::OdstranitVseClick},
                                       std::tuple{"Kopie karty", "KopieKarty", &TF_Main::KopieKartyClick},
                                       std::tuple{"Seznam do TXT", "SeznamTXT", &TF_Main::SeznamTXTClick}}) {
        QPushButton *b = add(makeCommand(QString::fromUtf8(caption), QString::fromLatin1(name)));
        b->setProperty("ready", true);
        connect(b, &QPushButton::clicked, this, slot);
    }
    // Edit opens the current row exactly as a double click or Enter does.
    connect(add(makeCommand(QStringLiteral("Upravit"), QStringLiteral("Upravit"))), &QPushButton::clicked, this, &TF_Main::DBGrid1DblClick);
    auto *excel = add(makeCommand(QStringLiteral("Seznam do excelu"), QStringLiteral("SeznamExcel")));
    excel->setProperty("ready", true);
    connect(excel, &QPushButton::clicked, this, [this] { SeznamDoExceluClick(false); });
    // Without the accessory windows these two buttons stay without the "ready" property, so
    // updateCommands keeps them disabled and hidden.
    auto *karta = add(makeCommand(QStringLiteral("Tisk evid.karty"), QStringLiteral("TiskKarty")));
    auto *karty = add(makeCommand(QStringLiteral("Tisk karet"), QStringLiteral("TiskKaret"), QStringLiteral("Vytiskne karty všech vybraných prostředků")));
#ifdef TZ_HAVE_ACCESSORY_WINDOWS
    for (QPushButton *b : {karta, karty}) {
        // The same print routine serves both buttons. all is true only for "Tisk karet", which
        // prints the cards of every selected item.
        const bool all = b == karty;
        b->setProperty("ready", true);
        connect(b, &QPushButton::clicked, this, [this, all] { tz::acc::printListCards(this, m_dm, all); });
    }
#else
    Q_UNUSED(karta);
    Q_UNUSED(karty);
#endif
#ifdef TZ_HAVE_REPORTS
    // The label button exists only with report support. updateCommands finds it through a
    // null-checked lookup.
    auto *stitky = add(makeCommand(QStringLiteral("Tisk štítků"), QStringLiteral("TiskStitku"),
                                   QStringLiteral("Štítky s QR kódem pro zobrazené položky")));
    stitky->setProperty("ready", true);
    connect(stitky, &QPushButton::clicked, this, &TF_Main::TiskStitkuClick);
#endif
    cmds->addStretch();
    lay->addLayout(cmds);
    // Rows are selected whole, one at a time, and cells cannot be edited. The grid only points at
    // records, and records are edited in their cards.
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    // The context menu consists of the grid's own actions, in the order they are added: the
    // overview print, the list tools, then the column tools.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    {
        auto *overview = new QAction(QStringLiteral("Tisknout přehled"), m_grid);
        overview->setObjectName(QStringLiteral("TisknoutPrehled"));
        connect(overview, &QAction::triggered, this, &TF_Main::TiskPrehleduClick);
        m_grid->addAction(overview);
        // The list tools are shared with the planning grid. The column tools exist on the evidence
        // grid only.
        addListTools(m_grid);
        addColumnTools();
    }
    // Columns can be dragged. The sectionMoved handler below turns a drag into the fields' own
    // order.
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    // The model is parented to the window. The dataset it shows is set and cleared by
    // bindEvidence, the destructor and closeEvent.
    m_model = new tz::gui::DatasetModel(this);
    m_grid->setModel(m_model);
    // The filter catches Enter on the grid, see eventFilter.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &TF_Main::DBGrid1DblClick);
    // the widths survive every new reading of the list (a saved card, a refresh)
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fitColumns(m_grid); });
    // Moving the selection moves the dataset's current record to the same row. m_syncing is set
    // while syncGrid selects a row from the dataset's side, and this handler skips those changes
    // so the move does not loop back.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (m_syncing || !cur.isValid() || !m_state.evidenceList())
            return;
        // The flag also covers this handler's own move, in case moveTo makes the model or the
        // selection change again.
        m_syncing = true;
        try {
            m_state.evidenceList()->moveTo(cur.row());
        } catch (const Error &e) {
            showDbError(e);
        }
        m_syncing = false;
    });
    // Moves that normalizeHeader makes while m_fitting is set are ignored. Only the user's drags
    // get through.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (m_fitting)
            return;
        // the dragged order becomes the list's own once the drag is over
        QTimer::singleShot(0, this, [this] {
            // Deferred so the header has finished the move. The visual order is then written into
            // the field positions, the header is reset, and the model reads its columns in the new
            // order.
            rememberColumnOrder();
            m_model->reloadColumns();
            fitColumns(m_grid);
            layoutEdited();
        });
    });
    // Widths set by fitColumns are ignored through m_fitting, so only widths the user drags are
    // kept. They are stored per list name and lowercase field name.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
        if (m_fitting || !m_model->dataset())
            return;
        if (const tz::db::Field *f = m_model->fieldAt(logical))
            m_userWidths[m_model->dataset()->name()][f->name().toLower()] = width;
        layoutEdited();
    });
    lay->addWidget(m_grid);
    return page;
}

// Builds the planning page: the planning day, its command buttons, and a grid whose rows are
// coloured by their due state. Its column widths are kept in memory only, and its field names and
// settings go to the ini file through ZmenitNazvyPoliClick.
QWidget *TF_Main::buildPlanningPage()
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Plánované revize a prohlídky ke dni:")));
    // a typed "31.1.2027" is taken as typed
    m_date = new PlanDateEdit;
    // dateChanged from this editor goes to DatumChange, which refreshes only while the planning
    // page is active.
    m_date->setObjectName(QStringLiteral("DatePlan"));
    top->addWidget(m_date);
    auto add = [&](QPushButton *b) {
        m_commands.insert(b->objectName(), b);
        top->addWidget(b);
        return b;
    };
    // This button's enabled state is set last in updateCommands, from the page and from whether
    // the planning list has rows.
    auto *excel = add(makeCommand(QStringLiteral("Seznam do excelu"), QStringLiteral("SeznamExcelPlan"),
                                  QStringLiteral("Vytisknout seznam vázacích prostředků s prošlým termínem prohlídky")));
    excel->setProperty("ready", true);
    connect(excel, &QPushButton::clicked, this, [this] { SeznamDoExceluClick(true); });
    {
        // Without mass inspection the button is disabled here and gets no "ready" property, so
        // updateCommands keeps it disabled and hidden.
        QPushButton *mass = add(makeCommand(QStringLiteral("Hromadné revize"), QStringLiteral("HromadneRevize"),
                                            QStringLiteral("Zadání výsledků revize všech prostředků seznamu najednou")));
#ifdef TZ_HAVE_MASS_INSPECTION
        // The mass inspection changes stored data, so it is refused while every company is shown.
        // The lists are refreshed only when it reports a change.
        mass->setProperty("ready", true);
        connect(mass, &QPushButton::clicked, this, [this] {
            if (refusedWhileViewing(tz::app::ChangingCommand::MassInspection))
                return;
            if (tz::acc::runMassInspection(this, m_dm))
                RefreshList();
        });
#else
        mass->setEnabled(false);
#endif
    }
    {
        // The training button follows the same pattern: "ready" and connected only when training
        // events exist.
        QPushButton *training = add(makeCommand(QStringLiteral("Školení"), QStringLiteral("Skoleni")));
#ifdef TZ_HAVE_TRAINING_EVENTS
        training->setProperty("ready", true);
        connect(training, &QPushButton::clicked, this, [this] {
            if (refusedWhileViewing(tz::app::ChangingCommand::Training))
                return;
            // Without an open planning list there are no persons to train.
            Dataset *plan = m_state.planningList();
            if (!plan)
                return;
            QList<int> persons;
            try {
                // The persons are taken from the rows of the current due list. A read error stops
                // the command before the dialog opens.
                persons = tz::per::personsOfDueList(*plan);
            } catch (const Error &e) {
                showDbError(e);
                return;
            }
            // The lists are re-read only when the training event reports that it stored something.
            if (tz::per::runTrainingEvent(this, *m_dm.db(), persons))
                RefreshList();
        });
#else
        training->setEnabled(false);
#endif
    }
    top->addStretch();
    lay->addLayout(top);
    m_planGrid = new QTableView;
    m_planGrid->setObjectName(QStringLiteral("DBGridPlan"));
    m_planGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_planGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_planGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_planGrid->setAlternatingRowColors(true);
    m_planGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    {
        auto *overview = new QAction(QStringLiteral("Tisknout přehled"), m_planGrid);
        overview->setObjectName(QStringLiteral("TisknoutPrehled"));
        connect(overview, &QAction::triggered, this, &TF_Main::TiskPrehleduClick);
        m_planGrid->addAction(overview);
        addListTools(m_planGrid);
        // Renaming fields is offered only on the planning grid, because planning settings are
        // stored per list in the ini file.
        auto *names = new QAction(QStringLiteral("Změnit názvy polí"), m_planGrid);
        names->setObjectName(QStringLiteral("ZmenitNazvyPoli"));
        connect(names, &QAction::triggered, this, &TF_Main::ZmenitNazvyPoliClick);
        m_planGrid->addAction(names);
    }
    m_planGrid->horizontalHeader()->setSectionsMovable(true);
    m_planGrid->verticalHeader()->setDefaultSectionSize(22);
    m_planGrid->verticalHeader()->hide();
    m_planModel = new tz::gui::DatasetModel(this);
    m_planGrid->setModel(m_planModel);
    // As on the evidence grid, every new reading of the list refits the columns and keeps stored
    // widths.
    connect(m_planModel, &QAbstractItemModel::modelReset, this, [this] { fitColumns(m_planGrid); });
    // Widths on the planning grid are remembered for this session only. Unlike the evidence grid,
    // they are not passed to layoutEdited.
    connect(m_planGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
        if (m_fitting || !m_planModel->dataset())
            return;
        if (const tz::db::Field *f = m_planModel->fieldAt(logical))
            m_userWidths[m_planModel->dataset()->name()][f->name().toLower()] = width;
    });
    connect(m_date, &PlanDateEdit::dateChanged, this, &TF_Main::DatumChange);
    // overdue rows and rows due within 30 days in colour (the column "Stav" says the same in words)
    m_planModel->rowColour = [this](int row, int role) -> QVariant {
        // The model calls this per row and role. An empty QVariant leaves the style's default.
        // That happens when no list is bound, when the list has no state field, or when the state
        // text maps to no valid colour.
        const Dataset *plan = m_planModel->dataset();
        const tz::db::Field *f = plan ? plan->findField(tz::db::kStateField) : nullptr;
        if (!f)
            return {};
        // The state field's text is turned into a due state and then into its colour.
        const QColor c = dueStateColor(dueStateOfText(plan->rowValue(row, f->column()).toString()));
        // An invalid colour means the row's state needs no highlight.
        if (!c.isValid())
            return {};
        // dark text on the light state colours, whatever the style's palette
        return role == Qt::BackgroundRole ? QVariant(c) : QVariant(QColor(Qt::black));
    };
    lay->addWidget(m_planGrid);
    return page;
}

// Returns the standard picture by name, or a null pixmap when the image is empty. missing is only
// ever set to true, never reset, so a caller that passes one flag through several calls learns
// whether any of them lacked the picture library.
QPixmap TF_Main::picture(const QString &name, bool &missing)
{
    // Without the library there is no picture at all, and the caller is told through missing.
    if (!pictureLibraryAvailable()) {
        missing = true;
        return {};
    }
    const QImage img = standardPicture(name);
    return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

// Rebuilds the kind buttons for the current register. Every slot is first hidden and released, so
// no button from the previous register remains. Then one slot per kind is filled, up to ten.
void TF_Main::buildKindButtons()
{
    // All ten slots are cleared, even if the kinds cannot be read afterwards.
    for (int i = 0; i < 10; ++i) {
        m_kindActions[i]->setVisible(false);
        m_kindButtons[i]->setChecked(false);
    }
    QVector<tz::app::KindButton> kinds;
    // On a read error every kind button stays hidden, and the error is shown.
    try {
        kinds = m_state.kindButtons();
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    // One flag is shared by every picture() call in the loop, so it ends up true if any kind
    // lacked its glyph.
    bool missing = false;
    // Kinds beyond the tenth have no slot and are not shown. A register with three kinds shows
    // buttons 0 to 2.
    for (int i = 0; i < kinds.size() && i < 10; ++i) {
        QToolButton *b = m_kindButtons[i];
        b->setText(kinds[i].caption);
        b->setToolTip(kinds[i].hint);
        // The kind's hint is kept as "kindName". SBDruhClick passes it to setKind, so it serves as
        // the kind's identity and not only as the tooltip.
        b->setProperty("kindName", kinds[i].hint);
        // A missing picture gives an empty icon. The button keeps its caption and still works.
        const QPixmap pm = picture(kinds[i].picture, missing);
        b->setIcon(pm.isNull() ? QIcon() : QIcon(pm));
        b->setIconSize(QSize(32, 32));
        // A kind reported as disabled is shown but cannot be clicked.
        b->setEnabled(kinds[i].enabled);
        m_kindActions[i]->setVisible(true);
    }
    // told once: the buttons stay without glyphs, everything else works
    if (missing && !kinds.isEmpty() && !m_toldNoPictures) {
        // The warning is given once for the window's whole life, and only when some kinds were
        // actually to be shown.
        m_toldNoPictures = true;
        warn(this, missingLibraryText());
    }
}

// Every database error reaches the user through the error's own user text.
void TF_Main::showDbError(const Error &e)
{
    showError(this, e.userText());
}

// The caption is the title alone, or the title and m_companyText joined by " - ". FormShow sets
// m_companyText after the company choice.
void TF_Main::updateCaption()
{
    // only the parts that have a value: "TAVO ZZ" alone before a company is chosen
    QStringList parts{QString::fromLatin1(kTitle)};
    // An empty company text leaves only the title.
    if (!m_companyText.isEmpty())
        parts << m_companyText;
    setWindowTitle(parts.join(QStringLiteral(" - ")));
}

// Only key presses on the evidence grid are examined. Everything else goes on to the base class.
bool TF_Main::eventFilter(QObject *o, QEvent *e)
{
    // Enter on a row of the list opens it, as a double click does
    if (o == m_grid && e->type() == QEvent::KeyPress) {
        // Both the main Return key and the keypad Enter count.
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter is consumed even when no row is current, so the view never handles it itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_grid->currentIndex().isValid())
                DBGrid1DblClick();
            // Returning true stops the key from reaching the table view.
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// Sets each column of the given grid to the user's stored width for that field, or else fits it to
// its contents, capped at 260 px. For example, a field with a stored 150 gets 150, and an unstored
// one whose contents need 400 gets 260.
void TF_Main::fitColumns(QTableView *view)
{
    auto *model = static_cast<tz::gui::DatasetModel *>(view->model());
    const Dataset *ds = model->dataset();
    if (!ds)
        return;
    // Widths are looked up by list name and lowercase field name. A list without stored widths
    // gets an empty hash, so every column is fitted.
    const QHash<QString, int> own = m_userWidths.value(ds->name());
    // While this flag is set, the sectionResized handlers ignore the resizes made here, so fitted
    // widths never become user widths.
    m_fitting = true;
    for (int c = 0; c < model->columnCount(); ++c) {
        const tz::db::Field *f = model->fieldAt(c);
        // A column without a field, or a field without a stored width, yields -1 and is fitted to
        // its contents.
        const int width = f ? own.value(f->name().toLower(), -1) : -1;
        if (width > 0) {
            view->setColumnWidth(c, width);
            continue;
        }
        // Fitting can produce very wide columns for long texts, so the result is capped right
        // after.
        view->resizeColumnToContents(c);
        if (view->columnWidth(c) > 260)
            view->setColumnWidth(c, 260);
    }
    m_fitting = false;
}

// Selects the dataset's current record in the grid and scrolls to it. A closed dataset or one
// without a current record (recNo below 0) leaves the grid untouched.
void TF_Main::syncGrid(QTableView *view)
{
    auto *model = static_cast<tz::gui::DatasetModel *>(view->model());
    Dataset *ds = model->dataset();
    // recNo() is used directly as the row number, so the grid's rows must follow the dataset's
    // record order.
    if (!ds || !ds->isOpen() || ds->recNo() < 0)
        return;
    // m_syncing stops the currentRowChanged handler from sending this selection back to the
    // dataset as a move.
    m_syncing = true;
    view->selectRow(ds->recNo());
    view->scrollTo(model->index(ds->recNo(), 0));
    m_syncing = false;
}

// Adds the column tools to the evidence grid's context menu: hide a column, show all columns, and
// rename a column's caption. Each one ends by marking the layout as edited or by saving it.
void TF_Main::addColumnTools()
{
    // The lambda is generic in slot, so both lambdas and member pointers can be connected.
    auto add = [this](const QString &text, const QString &name, auto slot) {
        auto *a = new QAction(text, m_grid);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        m_grid->addAction(a);
    };
    // A separator sets the column tools apart from the list tools above them.
    auto *sep = new QAction(m_grid);
    sep->setSeparator(true);
    m_grid->addAction(sep);
    // Acts on the column of the current cell. Without a current cell, or on a column without a
    // field, nothing happens.
    add(QStringLiteral("Nezobrazovat sloupec"), QStringLiteral("NezobrazovatSloupec"), [this] {
        const QModelIndex cur = m_grid->currentIndex();
        tz::db::Field *f = cur.isValid() ? m_model->fieldAt(cur.column()) : nullptr;
        if (!f)
            return;
        // A dragged order that is not yet stored is written into the field positions first, so
        // hiding a column does not lose it.
        rememberColumnOrder();
        // Hiding is a property of the field, so the reloaded model leaves the column out.
        f->setVisible(false);
        m_model->reloadColumns();
        fitColumns(m_grid);
        layoutEdited();
    });
    // Returns the list to its full set of columns and forgets this list's stored widths and any
    // pending layout, then saves the result at once and reports problems.
    add(QStringLiteral("Zobrazit všechny sloupce"), QStringLiteral("ZobrazitVsechnySloupce"), [this] {
        Dataset *list = m_model->dataset();
        if (!list || !list->isOpen())
            return;
        tz::app::showAllColumns(*list);
        // With the stored widths gone, fitColumns sizes every column by its contents again.
        m_userWidths.remove(list->name());
        m_pendingLayouts.remove(list->name());
        // The header is reset before the model reloads, so no leftover visual order is applied on
        // top of the field positions.
        normalizeHeader(m_grid);
        m_model->reloadColumns();
        fitColumns(m_grid);
        saveLayout(true);
    });
    // Changes the caption the current column shows, starting from the field's current label.
    add(QStringLiteral("Změnit popis sloupce"), QStringLiteral("ZmenitPopisSloupce"), [this] {
        const QModelIndex cur = m_grid->currentIndex();
        tz::db::Field *f = cur.isValid() ? m_model->fieldAt(cur.column()) : nullptr;
        if (!f)
            return;
        const auto title = askText(this, QStringLiteral("Zadejte popis sloupce"), QStringLiteral("Zadejte popis sloupce"),
                                   f->label());
        // askText gives no value when the dialog is cancelled, and then nothing changes.
        if (!title)
            return;
        // As with hiding, the dragged order is stored first, so the reloaded model keeps it.
        rememberColumnOrder();
        f->setLabel(*title);
        m_model->reloadColumns();
        layoutEdited();
    });
}

// Returns the names of the evidence grid's fields in the order the user sees them, left to right,
// skipping hidden sections and sections without a field.
QStringList TF_Main::shownColumnOrder() const
{
    QStringList order;
    QHeaderView *h = m_grid->horizontalHeader();
    // v is the visual position. logicalIndex maps it to the model column that holds the field.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        if (const tz::db::Field *f = m_model->fieldAt(logical))
            order << f->name();
    }
    return order;
}

// Turns the header's visual order into field positions. The shown fields get 0 … n−1 in visual
// order, and every other field follows in its field index order. For example, with fields A, B and
// C and the shown order B, A, the positions become B=0, A=1, C=2.
void TF_Main::rememberColumnOrder()
{
    // the order the user dragged becomes the fields' own order
    Dataset *list = m_model->dataset();
    // Nothing happens without a bound list.
    if (!list)
        return;
    const QStringList order = shownColumnOrder();
    // pos counts on through both loops, so no two fields share a position.
    int pos = 0;
    for (const QString &name : order)
        if (tz::db::Field *f = list->findField(name))
            f->setPosition(pos++);
    // Hidden fields, and fields that are not shown, are placed after the shown ones.
    for (int i = 0; i < list->fieldCount(); ++i)
        if (!order.contains(list->fieldAt(i)->name()))
            list->fieldAt(i)->setPosition(pos++);
    // The header is reset to its plain order. From now on the order is carried by the positions
    // just set, and not also by the header.
    normalizeHeader(m_grid);
}

// Moves every header section back to the position equal to its logical index, so the visual order
// again matches the model's column order. The sectionMoved handler ignores these moves.
void TF_Main::normalizeHeader(QTableView *view)
{
    QHeaderView *h = view->horizontalHeader();
    // The previous flag value is restored, so a call made while fitColumns is running leaves the
    // flag as that caller needs it.
    const bool wasFitting = m_fitting;
    m_fitting = true;
    // After the move for logical index k, the sections 0 … k sit in their places, so each pass
    // fixes one more position. Visual order 2,0,1 becomes 0,1,2 after two moves.
    for (int logical = 0; logical < h->count(); ++logical)
        if (h->visualIndex(logical) != logical)
            h->moveSection(h->visualIndex(logical), logical);
    m_fitting = wasFitting;
}

// Keeps the evidence list's current layout (order, visibility and widths) in m_pendingLayouts
// under the list's name, and marks the layout as changed. bindEvidence prefers this pending layout
// to the file, and SBRegisterClick and closeEvent save it.
void TF_Main::layoutEdited()
{
    Dataset *list = m_model->dataset();
    if (!list || !list->isOpen())
        return;
    // kept for the list's next reading until it is saved
    m_pendingLayouts[list->name()] = tz::app::currentLayout(*list, shownColumnOrder(), m_userWidths.value(list->name()));
    // The flag makes a register change and the closing of the window save the layout, with
    // problems not reported.
    m_layoutChanged = true;
}

// Writes the evidence list's current layout to its layout file in the layout folder for this
// connection. Lists without a layout file name are skipped. m_layoutChanged is cleared after a
// successful save and also after a failed silent save. Only a failure that was reported to the
// user leaves it set.
void TF_Main::saveLayout(bool tellProblems)
{
    Dataset *list = m_model->dataset();
    // An empty layout file name marks a list whose layout is not kept.
    if (!list || !list->isOpen() || tz::app::layoutFileName(list->name()).isEmpty())
        return;
    const QVector<tz::app::ColumnLayout> layout =
        tz::app::currentLayout(*list, shownColumnOrder(), m_userWidths.value(list->name()));
    QString error;
    // The error text comes from saveLayout and is shown only when the caller asked for problems to
    // be reported.
    if (!tz::app::saveLayout(tz::app::layoutFolder(m_folder, *m_dm.db()), list->name(), layout, &error) && tellProblems)
        warn(this, error);
    else
        m_layoutChanged = false;
}

// Binds the evidence grid to the state's evidence list, after applying its layout. A pending,
// unsaved layout for the list wins over the file. Widths in the layout are merged into
// m_userWidths, so fitColumns keeps them. A null or closed list still unbinds or rebinds the
// model.
void TF_Main::bindEvidence()
{
    Dataset *list = m_state.evidenceList();
    if (list && list->isOpen()) {
        QString error;
        std::optional<QVector<tz::app::ColumnLayout>> layout;
        // The pending layout is looked up by list name, so edits survive every re-read of the list
        // until the layout is saved.
        if (m_pendingLayouts.contains(list->name()))
            layout = m_pendingLayouts.value(list->name());
        else
            layout = tz::app::loadLayout(tz::app::layoutFolder(m_folder, *m_dm.db()), list->name(), &error);
        // Only widths above zero are taken over from the layout. Entries without a width leave the
        // column to be fitted.
        if (layout) {
            tz::app::applyLayout(*list, *layout);
            // insert overwrites the stored width for the same lowercase field name and keeps the
            // widths of other fields.
            QHash<QString, int> &widths = m_userWidths[list->name()];
            for (const tz::app::ColumnLayout &c : *layout)
                if (c.width > 0)
                    widths.insert(c.field.toLower(), c.width);
        } else if (!error.isEmpty() && !m_layoutWarned.contains(error)) {
            // m_layoutWarned holds every warning text already shown, so each distinct problem with
            // a layout file is reported once per run.
            m_layoutWarned.insert(error);
            warn(this, error);
        }
    }
    // The header is reset before the model gets the dataset, so no old visual order is laid over
    // the newly applied positions.
    normalizeHeader(m_grid);
    // Binding the model resets it. Its modelReset handler then fits the columns.
    m_model->setDataset(list);
}

// Binds the planning grid only while the planning page is active. On the evidence page the
// planning model is given nullptr. Lists with stored plan settings get them from the ini file,
// read at each bind.
void TF_Main::bindPlanning()
{
    // Off the planning page the model is unbound, so the planning list is not shown while it is
    // not current.
    Dataset *plan = m_state.page() == Page::Planning ? m_state.planningList() : nullptr;
    // hasPlanSettings decides per list name whether settings are applied at all.
    if (plan && plan->isOpen() && tz::app::hasPlanSettings(plan->name())) {
        tz::IniFile ini(m_folder.iniPath());
        ini.load();
        tz::app::applyPlanSettings(*plan, ini);
    }
    m_planModel->setDataset(plan);
}

// Lets the user edit the planning list's field names and settings, stores them in the ini file,
// then reopens the list and binds it again so the new settings take effect.
void TF_Main::ZmenitNazvyPoliClick()
{
    // Works only on the planning page with an open planning list.
    Dataset *plan = m_state.page() == Page::Planning ? m_state.planningList() : nullptr;
    if (!plan || !plan->isOpen())
        return;
    tz::app::TFNastaveniZobrazeni dlg(*plan, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    tz::IniFile ini(m_folder.iniPath());
    ini.load();
    // The ini file is loaded first, so the other settings in it are kept when it is saved again.
    tz::app::writePlanSettings(ini, plan->name(), dlg.fields());
    // If the file cannot be written, the list is left as it is, because reopening it would read
    // the old settings.
    if (!ini.save()) {
        warn(this, QStringLiteral("Nastavení nelze uložit do souboru %1.").arg(m_folder.iniPath()));
        return;
    }
    // the list opened again takes the settings
    try {
        // Closing and opening the list makes it read its fields again. A failure is shown, and
        // binding still goes on.
        plan->close();
        plan->open();
    } catch (const Error &e) {
        showDbError(e);
    }
    // bindPlanning applies the ini settings that were just written to the reopened list.
    bindPlanning();
    fitColumns(m_planGrid);
}

// Adds the selection, sort and search actions to a grid's context menu. Both grids get the same
// set, and each grid's "Hledat další" is kept in m_findNext.
void TF_Main::addListTools(QTableView *grid)
{
    auto add = [&](const QString &text, const QString &name, void (TF_Main::*slot)()) {
        auto *a = new QAction(text, grid);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        grid->addAction(a);
        return a;
    };
    // A separator sets these tools apart from the overview print above them.
    auto *sep = new QAction(grid);
    sep->setSeparator(true);
    grid->addAction(sep);
    add(QStringLiteral("Výběr"), QStringLiteral("Vyber"), &TF_Main::VyberClick);
    add(QStringLiteral("Zrušit výběr"), QStringLiteral("ZrusitVyber"), &TF_Main::ZrusitVyberClick);
    add(QStringLiteral("Třídit"), QStringLiteral("Tridit"), &TF_Main::TriditClick);
    add(QStringLiteral("Hledat"), QStringLiteral("Hledat"), &TF_Main::HledatClick);
    QAction *next = add(QStringLiteral("Hledat další"), QStringLiteral("HledatDalsi"), &TF_Main::HledatDalsiClick);
    // "Hledat další" is disabled until a search has started. HledatClick enables every copy in
    // m_findNext at once.
    next->setEnabled(false);
    // One copy is collected per grid, so the evidence and planning grids stay in step.
    m_findNext << next;
}

// The grid of the active page, its list and the field of its selected column.
struct TF_Main::ActiveColumn
{
    QTableView *grid = nullptr;
    Dataset *list = nullptr;
    tz::db::Field *field = nullptr;
};

// Picks the grid of the active page, its bound list, and the field under the current column. field
// stays null when no list is bound, when the list is closed, or when the column has no field.
TF_Main::ActiveColumn TF_Main::activeColumn() const
{
    ActiveColumn c;
    // The page in m_state decides which grid is meant, not the widget that has focus.
    c.grid = m_state.page() == Page::Evidence ? m_grid : m_planGrid;
    auto *model = static_cast<tz::gui::DatasetModel *>(c.grid->model());
    c.list = model->dataset();
    // A missing or closed list gives a result with grid and list set but no field.
    if (!c.list || !c.list->isOpen())
        return c;
    // Without a current cell the column is -1, and the first column in visual order is used
    // instead.
    int column = c.grid->currentIndex().column();
    if (column < 0)
        column = c.grid->horizontalHeader()->logicalIndex(0);
    c.field = model->fieldAt(column);
    return c;
}

// Asks for a selection condition on the active column's field and reapplies all conditions of the
// state. The field's previous condition is removed first, so a cancelled dialog, an empty input or
// an input that cannot be used leaves that field without a condition.
void TF_Main::VyberClick()
{
    const ActiveColumn c = activeColumn();
    if (!c.field)
        return;
    // The conditions live in m_state, keyed by field name, one per field.
    QMap<QString, QString> &conditions = m_state.conditions();
    conditions.remove(c.field->name());
    // The dialog is pre-filled with the field's value in the current record, or left empty when
    // the list has no current record.
    tz::app::TFFiltr dlg(c.field->label(), c.list->recNo() >= 0 ? c.field->displayText() : QString(), this);
    if (dlg.exec() == QDialog::Accepted) {
        try {
            // buildCondition turns the user's input into a condition for this field. An empty
            // result adds nothing.
            const QString condition = tz::app::buildCondition(*c.field, dlg.input());
            if (!condition.isEmpty())
                conditions.insert(c.field->name(), condition);
        } catch (const tz::app::ConditionError &e) {
            // A condition error is reported as a warning. The field stays without a condition, and
            // the other conditions are still applied.
            warn(this, e.message());
        }
    }
    // The conditions are applied in every case, including after a cancel, because the field's old
    // condition has already been removed.
    try {
        m_state.applyConditions();
    } catch (const Error &e) {
        showDbError(e);
    }
    // The grid follows the dataset's current record after filtering, and the commands follow
    // whether rows remain.
    syncGrid(c.grid);
    updateCommands();
}

// Switches off the active list's filter. Stored conditions and the pressed kind button are left as
// they are.
void TF_Main::ZrusitVyberClick()
{
    const ActiveColumn c = activeColumn();
    if (!c.list)
        return;
    // the conditions stay for the next selection; the kind button stays pressed
    c.list->setFiltered(false);
    // The filter text is cleared as well, so a later setFiltered(true) does not bring back an old
    // filter.
    c.list->setFilter(QString());
    syncGrid(c.grid);
    updateCommands();
}

// Asks which of the shown columns to sort by and sorts the active list by their fields, in the
// chosen order.
void TF_Main::TriditClick()
{
    const ActiveColumn c = activeColumn();
    if (!c.list)
        return;
    auto *model = static_cast<tz::gui::DatasetModel *>(c.grid->model());
    // The dialog offers the visible column captions in model column order.
    QStringList titles;
    // Hidden columns are not offered, because the user cannot see them.
    for (int col = 0; col < model->columnCount(); ++col)
        if (!c.grid->isColumnHidden(col))
            titles << model->headerData(col, Qt::Horizontal).toString();
    tz::app::TFTridit dlg(titles, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QStringList fields;
    // Each chosen caption is mapped back to the first column that has exactly that caption. If two
    // columns share a caption, the sort uses the first of them.
    for (const QString &t : dlg.chosen()) {
        QString f;
        for (int col = 0; col < model->columnCount() && f.isEmpty(); ++col)
            if (model->headerData(col, Qt::Horizontal).toString() == t)
                f = model->fieldAt(col)->name();
        // A column on field C_DRUH is sorted by field DRUH instead.
        if (f.compare(QLatin1String("C_DRUH"), Qt::CaseInsensitive) == 0)
            f = QStringLiteral("DRUH");
        if (!f.isEmpty())
            fields << f;
    }
    // When no caption could be mapped, the sort order is left as it was.
    if (fields.isEmpty())
        return;
    try {
        c.list->setSortFields(fields);
    } catch (const Error &e) {
        showDbError(e);
    }
    syncGrid(c.grid);
}

// Asks for a search text in the active column's field and starts a new search from the list. The
// previous search is offered again, and "continue" is preset when the last search was in the same
// field and had text.
void TF_Main::HledatClick()
{
    const ActiveColumn c = activeColumn();
    if (!c.field)
        return;
    tz::app::TFHledat dlg(c.field->label(), m_search, m_search.field == c.field->name() && !m_search.text.isEmpty(), this);
    // A cancelled dialog or an empty text clears the stored text, so F3 and "Hledat další" do
    // nothing until the next search.
    if (dlg.exec() != QDialog::Accepted || dlg.state().text.isEmpty()) {
        m_search.text.clear();
        return;
    }
    // The field name is set after the dialog state is copied, so a search always belongs to the
    // column it was started from.
    m_search = dlg.state();
    m_search.field = c.field->name();
    // Both grids' "Hledat další" actions are enabled at once, because the stored search serves
    // both.
    for (QAction *a : std::as_const(m_findNext))
        a->setEnabled(true);
    findInList(false);
}

// Repeats the stored search from the next record. Without a stored text it does nothing, which is
// why F3 before any search has no effect.
void TF_Main::HledatDalsiClick()
{
    if (m_search.text.isEmpty())
        return;
    findInList(true);
}

// Runs the stored search on the active list, starting anew or from the next record, and then moves
// the grid to the record found. When nothing matches, the user is told the searched text.
void TF_Main::findInList(bool next)
{
    const ActiveColumn c = activeColumn();
    if (!c.list)
        return;
    bool found = false;
    try {
        // A database error stops the search before the grid is moved.
        found = tz::app::searchList(*c.list, m_search, next);
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    syncGrid(c.grid);
    // syncGrid runs even when nothing is found, so the grid shows wherever searchList left the
    // cursor.
    if (!found)
        inform(this, QStringLiteral("Nenalezena hodnota ") + m_search.text);
}

// Brings everything in the window up to date with m_state. The state is refreshed for the editor's
// planning day (and re-read from the database when reread is true), both grids are rebound and
// refitted, the evidence grid's selection is moved to the current record, and the commands are
// updated.
void TF_Main::RefreshList(bool reread)
{
    // The plan date is taken from the editor at every refresh, so a day set with signals blocked
    // (see openPlanning) is still used.
    try {
        m_state.setPlanDate(m_date->date());
        m_state.refresh(reread);
    } catch (const Error &e) {
        showDbError(e);
    }
    // Binding goes on after a refresh error, so the grids show whatever is open.
    bindEvidence();
    bindPlanning();
    fitColumns(m_grid);
    fitColumns(m_planGrid);
    syncGrid(m_grid);
    updateCommands();
}

// Sets every command's enabled and visible state from m_state. The rules run in a fixed order:
// first a broad enable, then rules that only disable ("ready", view-only), then a few explicit
// settings. A command disabled by an earlier rule stays disabled unless a later line sets it
// again.
void TF_Main::updateCommands()
{
    const bool rows = m_state.hasRows();
    // Adding depends only on whether the state allows it.
    m_commands.value(QStringLiteral("_057addbtn"))->setEnabled(m_state.canAdd());
    // These two are enabled here so that only the "ready" and view-only rules below decide about
    // them.
    for (const char *n : {"HromadneRevize", "Skoleni"})
        m_commands.value(QString::fromLatin1(n))->setEnabled(true);
    // The row-dependent commands are enabled exactly when the active list has rows.
    for (const char *n : {"Upravit", "SeznamExcel", "TiskKarty", "TiskKaret", "Odstranit", "OdstranitVse", "KopieKarty", "SeznamTXT"})
        m_commands.value(QString::fromLatin1(n))->setEnabled(rows);
    // fall-protection items are removed one by one
    if (m_state.registerName() == MainState::registerNames()[4])
        m_commands.value(QStringLiteral("OdstranitVse"))->setEnabled(false);
    // commands of later stages stay inactive until they exist
    for (const char *n : {"Odstranit", "OdstranitVse", "KopieKarty", "SeznamTXT", "SeznamExcel", "TiskKarty", "TiskKaret",
                          "SeznamExcelPlan", "HromadneRevize", "Skoleni"})
        if (!m_commands.value(QString::fromLatin1(n))->property("ready").toBool())
            m_commands.value(QString::fromLatin1(n))->setEnabled(false);
    // every company shown: nothing that changes stored data
    using tz::app::ChangingCommand;
    // While every company is shown, the commands that change stored data are disabled, whatever
    // the rules above decided.
    for (auto [n, c] : {std::pair{"Odstranit", ChangingCommand::Remove}, std::pair{"OdstranitVse", ChangingCommand::RemoveAll},
                        std::pair{"KopieKarty", ChangingCommand::CopyCard},
                        std::pair{"HromadneRevize", ChangingCommand::MassInspection},
                        std::pair{"Skoleni", ChangingCommand::Training}})
        if (!m_state.allows(c))
            m_commands.value(QString::fromLatin1(n))->setEnabled(false);
    // The import actions have no other condition, so allows() sets them both ways.
    m_importAction->setEnabled(m_state.allows(ChangingCommand::Import));
    m_importSiblingAction->setEnabled(m_state.allows(ChangingCommand::ImportSibling));
    // The planning export is set last. It needs the planning page and an open, non-empty planning
    // list.
    Dataset *plan = m_state.planningList();
    m_commands.value(QStringLiteral("SeznamExcelPlan"))
        ->setEnabled(m_state.page() == Page::Planning && plan && plan->isOpen() && !plan->isEmpty());
    // a command whose work the program does not do yet is not shown at all
    auto ready = [this](const char *n) { return m_commands.value(QString::fromLatin1(n))->property("ready").toBool(); };
    // Card printing is shown only where the state offers it and only when the button was wired, so
    // an unready command is hidden and not merely greyed.
    m_commands.value(QStringLiteral("TiskKarty"))->setVisible(m_state.cardPrintVisible() && ready("TiskKarty"));
    m_commands.value(QStringLiteral("TiskKaret"))->setVisible(m_state.cardPrintVisible() && ready("TiskKaret"));
    // The label button exists only with report support, so its lookup can return null.
    if (QPushButton *labels = m_commands.value(QStringLiteral("TiskStitku"))) {
        // labels are printed for accessories and equipment
        const int tag = MainState::registerTag(m_state.registerName());
        // Labels are shown for registers 1 and 2 only, and they need rows.
        labels->setVisible(tag == 1 || tag == 2);
        labels->setEnabled(rows);
    }
    // Mass inspection and training are shown where the state offers them and only if wired.
    m_commands.value(QStringLiteral("HromadneRevize"))->setVisible(m_state.massInspectionVisible() && ready("HromadneRevize"));
    m_commands.value(QStringLiteral("Skoleni"))->setVisible(m_state.trainingVisible() && ready("Skoleni"));
    m_historyAction->setVisible(m_historyAction->property("ready").toBool()
                                && m_state.registerName() == MainState::registerNames()[0]);
    // The planning count also tells how many withdrawn items the planning list left out, when
    // there are any.
    if (m_state.page() == Page::Planning) {
        // the rows the planning list shows, and the withdrawn items it left out
        QString text = QStringLiteral("Počet záznamů: %1").arg(m_state.planningCount());
        // A count of 0 adds nothing, so the plain count is shown.
        if (const int left = m_state.planningWithdrawn())
            text += QStringLiteral(" (vynecháno vyřazených z provozu: %1)").arg(left);
        m_count->setText(text);
    } else {
        m_count->setText(QStringLiteral("Počet záznamů: %1").arg(m_state.recordCount()));
    }
}

// Returns the register button for a tag from 1 to 5, or nullptr for any other tag. Tag 3 gives the
// button at index 2.
QToolButton *TF_Main::registerButton(int tag) const
{
    return tag >= 1 && tag <= 5 ? m_registerButtons[tag - 1] : nullptr;
}

// Returns the kind button at index 0 to 9, or nullptr outside that range. A hidden slot is
// returned too.
QToolButton *TF_Main::kindButton(int index) const
{
    return index >= 0 && index < 10 ? m_kindButtons[index] : nullptr;
}

// Returns the command button registered under this object name, or nullptr if none was.
QPushButton *TF_Main::command(const QString &name) const
{
    return m_commands.value(name);
}

// Switches to the register with this tag (1 to 5). It saves the leaving list's edited layout
// silently, checks the tag's button, re-reads the lists and rebuilds the kind buttons.
// Out-of-range tags are ignored.
void TF_Main::SBRegisterClick(int tag)
{
    const QStringList regs = MainState::registerNames();
    // The tag range is checked before regs is indexed.
    if (tag < 1 || tag > 5)
        return;
    // the layout of the list being left is kept
    if (m_layoutChanged)
        saveLayout(false);
    // The flag is cleared even when the silent save failed, so a layout edit of one register is
    // not saved later under another list.
    m_layoutChanged = false;
    // The button is checked here as well, because openPlanning calls this without a click.
    m_state.setRegister(regs[tag - 1]);
    m_registerButtons[tag - 1]->setChecked(true);
    // The lists are read for the new register before the kind buttons, which come from the state,
    // are rebuilt.
    RefreshList();
    // Rebuilding releases every kind button, so the new register starts with none pressed.
    buildKindButtons();
}

// Returns the helper code list window, or null before PomCiselClick has created it.
TFPomCiselnik *TF_Main::codeListWindow() const
{
    return m_codeListWindow;
}

// Opens the helper code list for a menu tag (1 to 11) in one window that is created on first use
// and reused afterwards. When it closes, the cached code list is closed and the extension table
// reopened, so renamed values show at once in the refreshed lists.
void TF_Main::PomCiselClick(int tag)
{
    // A tag without a code list does nothing.
    const auto list = tz::codelists::listForMenuTag(tag);
    if (!list)
        return;
    // The window is parented to this one and kept for later calls.
    if (!m_codeListWindow)
        m_codeListWindow = new TFPomCiselnik(m_dm, this);
    // Each call loads the chosen list type and heading into the same window before showing it.
    m_codeListWindow->openList(list->typ, list->heading);
    m_codeListWindow->exec();
    // renamed values show in the lists at once
    m_dm.PomCis.close();
    try {
        // Closing and opening the extension table makes it read the renamed values. A failure is
        // shown, and the lists are refreshed anyway.
        m_dm.Extend_B.close();
        m_dm.Extend_B.open();
    } catch (const Error &e) {
        showDbError(e);
    }
    // The lists are refreshed after every close of the code list window, whether or not anything
    // changed.
    RefreshList();
}

// Shows the evidence page. The state is switched first, so RefreshList binds the evidence list and
// unbinds the planning list.
void TF_Main::SBEvidenceClick()
{
    m_state.setPage(Page::Evidence);
    m_evidenceButton->setChecked(true);
    // Index 0 is the evidence page, as added in the constructor.
    m_pages->setCurrentIndex(0);
    RefreshList();
}

// Shows the planning page. The page is set in the state before RefreshList, because bindPlanning
// binds only while the state says Planning. Index 1 is the planning page.
void TF_Main::SBPlanovaniClick()
{
    m_state.setPage(Page::Planning);
    m_planningButton->setChecked(true);
    m_pages->setCurrentIndex(1);
    RefreshList();
}

// Applies the kind of the clicked button and re-reads the same list filtered by it, without
// re-reading it from the database. The other buttons are released by hand, and the clicked one
// keeps whatever check state the click gave it.
void TF_Main::SBDruhClick(int index)
{
    // index comes from the tool strip's loop and always lies between 0 and 9.
    QToolButton *b = m_kindButtons[index];
    // The kind is the "kindName" property that buildKindButtons stored from the kind's hint.
    const QString kind = b->property("kindName").toString();
    // all buttons may be up; a pressed button pressed again is released and keeps the kind
    for (QToolButton *o : m_kindButtons)
        if (o != b)
            o->setChecked(false);
    // The kind is set even when the click released the button, so releasing a button does not
    // clear the kind.
    m_state.setKind(kind);
    RefreshList(false); // the same list, filtered by the kind
}

// Stores the new planning day in the state and re-reads the lists only while the planning page is
// shown. On the evidence page the day just waits for the next refresh.
void TF_Main::DatumChange(const QDate &d)
{
    m_state.setPlanDate(d);
    // On the evidence page no re-read is needed, because only the planning list depends on the
    // day.
    if (m_state.page() == Page::Planning)
        RefreshList();
}

// Opens the current evidence row in its card. The row is looked up again first: a row that is gone
// refreshes the list, and a row changed by another station is opened in its stored state.
// Afterwards the list returns to that row. While every company is shown, the card is view-only and
// its connection refuses to write.
void TF_Main::DBGrid1DblClick()
{
    if (!m_state.hasRows())
        return;
    std::optional<tz::app::OpenTarget> t;
    try {
        // prepareOpen returns no target when the selected record no longer exists.
        t = m_state.prepareOpen();
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    // A vanished record gets a full refresh, so the grid no longer offers it.
    if (!t) {
        warn(this, QStringLiteral("Záznam nebyl nalezen; mohl být mezitím odstraněn. Seznam bude obnoven."));
        RefreshList();
        return;
    }
    if (t->changedMeanwhile)
        inform(this, QStringLiteral("Záznam mezitím změnila jiná stanice; otevírá se jeho uložený stav."));
    // For these two registers the edit set is put into edit mode before the card opens. An error
    // there stops the opening.
    if (t->reg == tz::db::Register::Constructions || t->reg == tz::db::Register::FallProtection) {
        try {
            t->editSet->edit();
        } catch (const Error &e) {
            showDbError(e);
            return;
        }
    }
    // The card is created for the target's form class and is not in insert mode.
    QDialog *form = createRecordForm(t->formClass, m_dm, *t, false, this);
    {
        // every company shown: the card is only viewed, and its connection refuses to write
        std::optional<tz::db::ViewOnlyScope> viewOnly;
        // The view-only scope makes the connection refuse writes for as long as it lives. It ends
        // after the card is deleted, at the end of this block.
        if (m_state.viewOnly()) {
            viewOnly.emplace(*m_dm.db(), MainState::viewOnlyText());
            showForViewingOnly(form, QStringLiteral("pouze k prohlížení"),
                               QStringLiteral("Jsou zobrazena data všech firem: kartu lze pouze prohlížet, změny nelze "
                                              "uložit. Pro změny zvolte firmu (Soubor – Změnit zpracovávanou firmu)."));
        }
        // The card is modal. The lists are not touched until it closes.
        form->exec();
        delete form;
    }
    // A note the data module left while the card was open (about keys) is shown once and then
    // taken away.
    const QString note = m_dm.takeKeyNote();
    if (!note.isEmpty())
        inform(this, note);
    try {
        // returnToRow brings the list back to the opened record. An error is shown, and the grid
        // is still rebound.
        m_state.returnToRow(*t);
    } catch (const Error &e) {
        showDbError(e);
    }
    // Only rebinding and syncing follow, not a full RefreshList.
    bindEvidence();
    syncGrid(m_grid);
    updateCommands();
}

// Runs a card for a new or copied record from a prepared target and then returns the list to the
// right row. t is taken by value because its key is overwritten for an insert.
void TF_Main::runRecordForm(tz::app::OpenTarget t, bool inserting)
{
    QDialog *form = createRecordForm(t.formClass, m_dm, t, inserting, this);
    // Accepted is kept for the insert case, to tell whether the card stored the record.
    const bool ok = form->exec() == QDialog::Accepted;
    delete form;
    const QString note = m_dm.takeKeyNote();
    if (!note.isEmpty())
        inform(this, note);
    // For an insert, the list should land on the new record only if it was stored.
    if (inserting) {
        // a new row that was stored is shown; a discarded one leaves the list where it was
        Dataset *set = t.editSet;
        // The key is read when the card was accepted or when the set is back in browse mode,
        // because then the record was stored. Otherwise the key is set to an invalid QVariant.
        t.key = ok || set->state() == Dataset::State::Browse ? set->field(t.keyField)->value() : QVariant();
        // A set still in edit mode holds an unstored insert, which is cancelled here so it does
        // not stay pending.
        if (set->isEditing())
            set->cancel();
    }
    try {
        // With an invalid key the list keeps its place. With a key it moves to the stored record.
        m_state.returnToRow(t);
    } catch (const Error &e) {
        showDbError(e);
    }
    bindEvidence();
    syncGrid(m_grid);
    updateCommands();
}

// Opens a card for a new record when the state allows adding. prepareNewItem may return no target,
// and then nothing opens.
void TF_Main::PridatClick()
{
    // The same condition as the add button's enabled state, checked again for calls that do not
    // come from the button.
    if (!m_state.canAdd())
        return;
    std::optional<tz::app::OpenTarget> t;
    try {
        // An error while preparing the new record is shown, and no card opens.
        t = tz::app::prepareNewItem(m_state);
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    if (t)
        runRecordForm(*t, true);
}

// Returns true, and tells the user why, when the state refuses this changing command because every
// company is shown. Returns false when the command may run.
bool TF_Main::refusedWhileViewing(tz::app::ChangingCommand c)
{
    if (m_state.allows(c))
        return false;
    inform(this, MainState::viewOnlyText());
    return true;
}

// Opens a card pre-filled as a copy of the selected record. The result of prepareCopy decides
// whether the card opens or which message is shown.
void TF_Main::KopieKartyClick()
{
    if (refusedWhileViewing(tz::app::ChangingCommand::CopyCard))
        return;
    tz::app::OpenTarget t;
    tz::app::CopyResult r;
    try {
        // prepareCopy fills t only for a result that leads to a card.
        r = tz::app::prepareCopy(m_state, &t);
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    if (r == tz::app::CopyResult::ViewOnly) {
        inform(this, MainState::viewOnlyText());
        return;
    }
    if (r == tz::app::CopyResult::NotSupported) {
        inform(this, QStringLiteral("Tato funkce zatím není implementována"));
        return;
    }
    // No row to copy. The user is warned and the list refreshed only when the list still has rows,
    // because then the selected record must have vanished.
    if (r == tz::app::CopyResult::NoRow) {
        // An empty list has nothing selected, so it ends silently.
        if (m_state.hasRows()) {
            warn(this, QStringLiteral("Záznam nebyl nalezen; mohl být mezitím odstraněn. Seznam bude obnoven."));
            RefreshList();
        }
        return;
    }
    runRecordForm(t, true);
}

// Removes the selected record after a confirmation, then refreshes the list and selects the row
// that took its place. A missing or null key does nothing.
void TF_Main::OdstranitClick()
{
    if (refusedWhileViewing(tz::app::ChangingCommand::Remove))
        return;
    // A key that is invalid or null means no record is selected.
    const QVariant key = tz::app::selectedKey(m_state);
    if (!key.isValid() || key.isNull())
        return;
    // The question text comes from the state, so it can name the record and register.
    if (!ask(this, tz::app::removeQuestion(m_state), QStringLiteral("Informace")))
        return;
    // The row is noted before the removal, so the same position can be selected after the refresh.
    const int row = m_state.evidenceList()->recNo();
    try {
        // The removal reports a record that was already gone, or a view-only refusal. Other
        // results need no message.
        switch (tz::app::removeSelected(m_state)) {
        case tz::app::RemoveResult::Gone:
            warn(this, QStringLiteral("Položka již neexistuje; mohla být mezitím odstraněna."));
            break;
        case tz::app::RemoveResult::ViewOnly: inform(this, MainState::viewOnlyText()); break;
        default: break;
        }
    } catch (const Error &e) {
        showDbError(e);
    }
    // The list is refreshed even after an error, so it shows what is really stored.
    RefreshList();
    // the row that took the removed one's place stays selected
    if (Dataset *ev = m_state.evidenceList(); ev && ev->isOpen() && !ev->isEmpty()) {
        // The noted row is clamped to the last row. Removing row 4 of 5 leaves 4 rows, and row 3
        // is selected.
        ev->moveTo(std::min(row, ev->recordCount() - 1));
        syncGrid(m_grid);
    }
}

// Removes every record the evidence list shows, after a confirmation, and reports what was removed
// and what failed. Fall-protection items are removed only one by one, so this does nothing in that
// register, matching the disabled button in updateCommands.
void TF_Main::OdstranitVseClick()
{
    if (refusedWhileViewing(tz::app::ChangingCommand::RemoveAll))
        return;
    // Without rows there is nothing to remove. The fifth register is the fall-protection one.
    if (!m_state.hasRows() || m_state.registerName() == MainState::registerNames()[4])
        return;
    const QString q = QStringLiteral("Opravdu chcete odstranit všechny zobrazené záznamy?\n\n! ! ! Tato operace nejde vrátit zpět ! ! !");
    // In the first register the question comes as a warning, in the others as a plain question.
    const bool yes = m_state.registerName() == MainState::registerNames()[0] ? askWarning(this, q, QStringLiteral("Varování"))
                                                                             : ask(this, q, QStringLiteral("Informace"));
    if (!yes)
        return;
    // The report is declared outside the try, so it can still be shown after a database error.
    tz::app::RemovalReport rep;
    try {
        // removeShown reads the list again after removing, which is why the refresh below does not
        // re-read from the database.
        rep = tz::app::removeShown(m_state);
    } catch (const Error &e) {
        showDbError(e);
    }
    RefreshList(false);   // the list was read again after the removal
    // The summary is shown as information when nothing failed and as a warning when something did.
    if (rep.failures.isEmpty())
        inform(this, rep.summary());
    else
        warn(this, rep.summary());
}

// Returns the grid's field names in visual order. withHidden decides whether hidden columns are
// included. Sections without a field are skipped.
QStringList TF_Main::gridFields(QTableView *view, bool withHidden) const
{
    auto *model = static_cast<tz::gui::DatasetModel *>(view->model());
    QStringList fields;
    QHeaderView *h = view->horizontalHeader();
    // Walking by visual position keeps the order the user dragged.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (withHidden || !h->isSectionHidden(logical))
            if (const tz::db::Field *f = model->fieldAt(logical))
                fields << f->name();
    }
    return fields;
}

// Writes the evidence list to Tavo.txt in the program folder, with every field including hidden
// columns, in the grid's visual order, and opens the file. The encoding flag is read from the ini
// file each time.
void TF_Main::SeznamTXTClick()
{
    Dataset *list = m_state.evidenceList();
    if (!list || !list->isOpen())
        return;
    // The file name is fixed, so each export overwrites the previous one.
    const QString path = QDir(m_folder.dir()).filePath(QStringLiteral("Tavo.txt"));
    QString error;
    try {
        tz::IniFile ini(m_folder.iniPath());
        ini.load();
        // Reading the settings again picks up a changed encoding setting without a restart.
        const bool cp1250 = tz::app::AppSettings::read(ini).textListWindows1250;
        // A write failure shows the writer's message, and the file is not opened.
        if (!tz::app::writeTextList(*list, gridFields(m_grid, true), path, &error, cp1250)) {
            showError(this, error);
            return;
        }
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    // The writer walks the list, so the grid is moved back to the dataset's current record.
    syncGrid(m_grid);
    // Problems opening the file are shown as information.
    tz::DesktopOpener desktop([this](const QString &msg) { inform(this, msg); });
    tz::showFile(&desktop, path);
}

// Exports the evidence or the planning list to a spreadsheet with the columns the grid shows, in
// its visual order. For the planning list the count of left-out withdrawn items is passed along.
void TF_Main::SeznamDoExceluClick(bool planning)
{
    // planning picks both the grid and its list.
    QTableView *view = planning ? m_planGrid : m_grid;
    auto *model = static_cast<tz::gui::DatasetModel *>(view->model());
    Dataset *list = model->dataset();
    if (!list || !list->isOpen())
        return;
    // the columns as the grid shows them, moved columns included
    const QStringList fields = gridFields(view, false);
    try {
        // The document is built from the data module, the list, the register and the visible
        // fields. For the evidence list the withdrawn count is 0.
        const tz::ListDocument doc = tz::app::listDocument(m_dm, *list, m_state.registerName(), planning, fields,
                                                           planning ? m_state.planningWithdrawn() : 0);
        tz::DesktopOpener desktop([this](const QString &msg) { inform(this, msg); });
        // The spreadsheet export tells the user about problems opening the result through
        // information messages.
        tz::ExportDoExcelu sheet(&desktop);
        // the template of the program folder or the installed one; the workbook
        // stays in the program folder's "Exporty" for the user
        sheet.setProgramFolder(m_folder.dir());
        sheet.setOutputFolder(m_folder.keptFilesDir());
        tz::exportList(sheet, doc);
    } catch (const tz::SpreadsheetError &e) {
        showError(this, e.message());
    } catch (const Error &e) {
        showDbError(e);
    }
}

// Prints an overview of the active page's list with a heading that names the company or, for
// planning lists, the planning day. Without report support the user is told the print is not
// available yet.
void TF_Main::TiskPrehleduClick()
{
#ifdef TZ_HAVE_REPORTS
    // the list of the active page: every planning list, the evidence of accessories and equipment
    const bool planning = m_state.page() == tz::app::Page::Planning;
    // a planning list names its day beside the company
    const QString heading = planning ? planningHeading() : companyText();
    // The planning flag picks both the list and the heading.
    printOverview(m_folder.dir(), m_state.registerName(), planning ? m_state.planningList() : m_state.evidenceList(),
                  heading, planning);
#else
    // Without report support only this message is shown.
    inform(this, QStringLiteral("Tisk přehledu bude k dispozici s tiskovými sestavami."));
#endif
}

// Starts FormShow only after the first show, and queued, so it runs from the event loop once the
// window is on screen. Later shows, such as a restore from the tray, do not repeat the start-up.
void TF_Main::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // m_shown makes the start-up run once for the window's life.
    if (!m_shown) {
        m_shown = true;
        QMetaObject::invokeMethod(this, &TF_Main::FormShow, Qt::QueuedConnection);
    }
}

// Start-up and company change. It clears the chosen company, applies the schema step, lets the
// user choose one company, all companies (999) or cancel, updates the captions and the partner
// menu, and re-reads the lists. The due overview and the organisation hint follow unless the user
// cancelled.
void TF_Main::FormShow()
{
    // Company 0 means none is chosen, so the lists show no company's data while the dialog is
    // open.
    m_dm.setSelectedCompany(0);
    m_companyText.clear();
    // the schema step; a failure skips the rest of the start-up
    try {
        // A failed schema step is shown and ends the start-up. The window stays without a company.
        tz::app::applySchemaStep(*m_dm.db(), QDate::currentDate());
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    TFSelFirma dlg(m_dm, this);
    dlg.exec();
    // The dialog's choice decides the company. A failure to set a single company is shown, and the
    // window goes on with what was set.
    switch (dlg.choice()) {
    case TFSelFirma::Choice::Open:
        try {
            m_dm.setSelectedCompany(dlg.selectedCompany());
            m_companyText = m_dm.companyText();
        } catch (const Error &e) {
            showDbError(e);
        }
        break;
    case TFSelFirma::Choice::All:
        // 999 stands for every company. The view-only rules in m_state apply to it.
        m_dm.setSelectedCompany(999);
        m_companyText = m_dm.companyText();
        break;
    case TFSelFirma::Choice::Cancel:
        // close() goes through closeEvent and its question. If the user declines, the window stays
        // without a company.
        close();
        break;
    }
    // The captions of buttons 0, 1 and 3 are computed again once the company is known.
    for (int i : {0, 1, 3})
        m_registerButtons[i]->setText(MainState::registerButtonCaption(MainState::registerNames()[i]));
    updateCaption();
    // the partner menu shows once one of its items works
    bool partnerItems = false;
    // The partner menu counts as usable when any of its items is visible.
    for (QAction *a : m_partnerMenu->actions())
        partnerItems = partnerItems || a->isVisible();
    // Partner mode alone is not enough; at least one item must also work.
    m_partnerMenuAction->setVisible(m_settings.partnerMode && partnerItems);
    // The lists are read for the chosen company even after a cancel that was declined.
    RefreshList();
    // A cancel skips the overview and the hint, including when the window was not closed.
    if (dlg.choice() != TFSelFirma::Choice::Cancel) {
        // what is overdue and what falls due soon, beside the main window
        PrehledTerminuClick();
        pointToOrganisation();
    }
}

// Shows a non-modal overview of overdue and soon-due items for the chosen company or for all
// companies. Any previous overview is closed and deleted first, so only one exists. Picking an
// item calls openPlanning with its register and day.
void TF_Main::PrehledTerminuClick()
{
    // Without a chosen company (0 or less) there is nothing to show.
    if (m_dm.selectedCompany() <= 0)
        return;
    // The old window is closed and scheduled for deletion before the new one replaces it.
    if (m_dueOverview) {
        m_dueOverview->close();
        m_dueOverview->deleteLater();
    }
    // The "all companies" choice (999) is shown by that label instead of a company name.
    const QString company = m_dm.selectedCompany() == 999 ? QStringLiteral("Všechny firmy") : m_dm.selectedCompanyName();
    m_dueOverview = new TFPrehledTerminu(*m_dm.db(), m_dm.selectedCompany(), company,
                                         [this](const QString &reg, const QDate &day) { openPlanning(reg, day); }, this);
    // The overview deletes itself when the user closes it.
    m_dueOverview->setAttribute(Qt::WA_DeleteOnClose);
    m_dueOverview->show();
}

// The heading names the planning day and the count of withdrawn items that were left out.
QString TF_Main::planningHeading() const
{
    return tz::app::planningHeading(m_dm, m_state.planDate(), m_state.planningWithdrawn());
}

// Exports the due dates of the chosen company (or of all with 999) to a calendar file in the
// folder of kept files. Without a chosen company it does nothing.
void TF_Main::TerminyDoKalendareClick()
{
    if (m_dm.selectedCompany() <= 0)
        return;
    exportDueCalendar(this, *m_dm.db(), m_dm.selectedCompany(), m_folder.keptFilesDir());
}

// Shows the planning list of the given register for the given day, as asked from the due overview.
// The register is switched when it differs or when a kind is pressed, the day is set without its
// own refresh, and the planning page does the single refresh. Then the window comes to the front.
void TF_Main::openPlanning(const QString &registerName, const QDate &day)
{
    // An unknown register name gives a tag of 0 or less and nothing happens.
    const int tag = MainState::registerTag(registerName);
    if (tag <= 0)
        return;
    // A pressed kind also leads through the register switch, which rebuilds the kind buttons with
    // none pressed.
    if (m_state.registerName() != registerName || m_state.hasKind())
        SBRegisterClick(tag);
    {
        // one refresh for the new day and page
        const QSignalBlocker quiet(m_date);
        // With signals blocked, DatumChange does not refresh for the day. SBPlanovaniClick's
        // RefreshList reads the day from the editor.
        m_date->setDate(day);
    }
    // The planning page is shown and refreshed even when it was already active.
    SBPlanovaniClick();
    raise();
    activateWindow();
}

// Opens the organisation details modally. Nothing is refreshed afterwards.
void TF_Main::OrganizaceClick()
{
    TFOrganizace w(*m_dm.db(), this);
    w.exec();
}

// Offers once, per program folder, to fill in the organisation details while the database still
// holds the placeholder organisation. The ini flag is written before asking, so a declined
// question is not asked again.
void TF_Main::pointToOrganisation()
{
    // a new installation names no organisation: its papers would say "Vaše
    // organizace" with no address; the user is told where to fill it in, once
    tz::IniFile ini(m_folder.iniPath());
    ini.load();
    // Once the hint was given, the database is not read at all.
    if (tz::app::AppSettings::organisationPointed(ini))
        return;
    // A real organisation ends the check without writing the flag, so the check repeats at later
    // starts.
    try {
        if (!tz::db::isPlaceholderOrganisation(tz::db::readOrganisation(*m_dm.db())))
            return;
    } catch (const Error &) {
        return;   // the lists have reported what is wrong with the database
    }
    // The flag is written whether or not the user agrees.
    tz::app::AppSettings::writeOrganisationPointed(m_folder.iniPath());
    // The question names the placeholder organisation that protocols and cards show until the
    // details are filled in.
    if (ask(this, QStringLiteral("Údaje o vaší organizaci (název, adresa, IČO, logo) ještě nejsou vyplněny; protokoly "
                                 "a karty zatím uvádějí „%1“ bez adresy.\n\nVyplnit je nyní? Později je najdete v nabídce "
                                 "Číselníky a nastavení – Údaje o organizaci.")
                      .arg(tz::db::placeholderOrganisationName()),
            QStringLiteral("Údaje o organizaci")))
        OrganizaceClick();
}

// Changing the company repeats the whole start-up dialog through FormShow.
void TF_Main::MIZmenitFirmuClick()
{
    FormShow();
}

// Asks before closing. If the user agrees, it saves an edited evidence layout silently, detaches
// both models, closes every dataset of the data module and hides the tray icon. If the user
// declines, the close is ignored.
void TF_Main::closeEvent(QCloseEvent *e)
{
    // Declining leaves the window and all data untouched.
    if (!ask(this, QStringLiteral("Opravdu chcete ukončit aplikaci TAVO ZZ?"), QStringLiteral("Informace"))) {
        e->ignore();
        return;
    }
    // The layout is saved while the evidence list is still bound, because saveLayout reads it
    // through the model.
    if (m_layoutChanged)
        saveLayout(false);
    m_layoutChanged = false;
    // The models are detached before the datasets close, so they do not point at closed data.
    m_model->setDataset(nullptr);
    m_planModel->setDataset(nullptr);
    // Every dataset the data module lists is closed.
    for (Dataset *d : m_dm.all())
        d->close();
    // The tray icon is hidden, so it does not outlive the window.
    if (m_tray)
        m_tray->hide();
    e->accept();
}

// Creates the tray icon and its menu, but only when the platform offers a system tray. changeEvent
// shows the icon when the window is minimized, and the restore action hides it again.
void TF_Main::setupTray()
{
    // Without a tray m_tray stays null, and minimizing leaves the window as the platform handles
    // it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The tray uses the glyph of register tag 2.
    m_tray = new QSystemTrayIcon(registerIcon(2), this);
    m_tray->setToolTip(QString::fromLatin1(kTitle));
    auto *menu = new QMenu(this);
    // Restore shows the window maximized, brings it to the front and hides the tray icon again.
    auto restore = [this] {
        showMaximized();
        raise();
        activateWindow();
        m_tray->hide();
    };
    menu->addAction(QStringLiteral("Zobrazit"), this, restore);
    menu->addAction(QStringLiteral("O Aplikaci"), this, [this] { showAbout(this); });
    // The window is restored before closing, so the confirmation in closeEvent appears over a
    // visible window.
    menu->addAction(QStringLiteral("Ukončit TavoZZ"), this, [this, restore] {
        restore();
        close();
    });
    m_tray->setContextMenu(menu);
    // Only a double click on the icon restores the window. Other activations are left to the
    // context menu.
    connect(m_tray, &QSystemTrayIcon::activated, this, [restore](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            restore();
    });
}

// When the window is minimized and a tray icon exists, the icon is shown and the window hidden, so
// it lives only in the tray until restored.
void TF_Main::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Only changes of window state that end minimized lead to the tray.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_tray) {
        m_tray->show();
        // The hide is queued, so it happens after the state change has been handled and not inside
        // it.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

} // namespace tz::gui
