/*
 * Builds and drives the report-definition editor around a DesignDocument. Menus, toolbars and a
 * tabbed palette issue commands; a PaperView draws and edits the page; property bars edit the
 * selection; a dock shows the element tree and user functions. Edits flow into the document, whose
 * changed, selectionChanged and undo-index signals refresh every view through refreshTree(),
 * refreshFunctions(), fillProperties() and refreshState(). m_syncing marks programmatic widget
 * updates so they are not fed back as edits. Preview and print run the current lines through the
 * context report or a data-less one, and run() stays modal until closeEvent() accepts.
 */
#include "designerwindow.h"
#include "windowsize.h"

#include "designerdialogs.h"
#include "elementproperties.h"
#include "newdefinitionwizard.h"
#include "paperview.h"
#include "previewwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tz::rep::design {

namespace {

// One palette button: its tab, its caption, the element kind it inserts and the reference stored
// into the new element. For the three frame shapes the reference repeats the kind; for system
// values it picks which value, 0 to 6 in table order.
struct PaletteEntry {
    const char *tab;
    const char *text;
    int kind;
    int reference;
};
// "Výběr prvku" stands apart; the detail entries are added per attached detail.
const PaletteEntry kPalette[] = {
    {"Datové prvky", "Prvek databáze", ekField, 0},
    {"Datové prvky", "Popis prvku databáze", ekFieldLabel, 0},
    {"Datové prvky", "Parametr sestavy", ekParameter, 0},
    {"Proměnné", "Datum tisku", ekSystemValue, 0},
    {"Proměnné", "Čas tisku", ekSystemValue, 1},
    {"Proměnné", "Pořadové číslo řádku", ekSystemValue, 2},
    {"Proměnné", "Pořadové číslo strany", ekSystemValue, 3},
    {"Proměnné", "Celkový počet stran", ekSystemValue, 4},
    {"Proměnné", "Číslo řádku ve skupině", ekSystemValue, 5},
    {"Proměnné", "Pořadové číslo skupiny", ekSystemValue, 6},
    {"Funkce", "Uživatelská funkce", ekFunction, 0},
    {"Grafické prvky", "Grafický text", ekText, 0},
    {"Grafické prvky", "Úsečka", ekLine, 0},
    {"Grafické prvky", "Obdélník", ekFrame, ekFrame},
    {"Grafické prvky", "Zaoblený obdélník", ekRoundFrame, ekRoundFrame},
    {"Grafické prvky", "Elipsa", ekEllipse, ekEllipse},
    {"Grafické prvky", "Obrázek", ekPicture, 0},
    {"Grafické prvky", "Čárový kód", ekBarcode, 0},
    {"Grafické prvky", "Kreslicí plocha", ekPaintBox, 0},
};

// Builds the tree caption as kind name, colon and caption. The caption is cut to 40 characters
// plus an ellipsis, so a 55-character caption shows its first 40 characters followed by ….
QString elementTreeText(const DesignDocument &doc, const TSiReportElement &e)
{
    QString caption = doc.elementCaption(e);
    if (caption.size() > 40)
        caption = caption.left(40) + QStringLiteral("…");
    return QStringLiteral("%1: %2").arg(elementKindName(e.kind), caption);
}
} // namespace

// Keeps the document and context pointers without owning them. The context may be null, and
// preview then builds its own report.
DesignerWindow::DesignerWindow(DesignDocument *doc, TSestava *context, const DesignerSettings &settings,
                               QWidget *parent)
    : QMainWindow(parent), m_doc(doc), m_context(context), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Oprava předlohy tiskové sestavy"));
    // The window has to survive its close so that run() can still read m_result and hide it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_doc->setKeepUndoAfterSave(settings.keepUndoAfterSave);
    // QUndoStack accepts a new undo limit only while it is empty, so a document that already holds
    // steps keeps its current limit.
    if (m_doc->undoStack()->count() == 0)
        m_doc->setUndoLimit(settings.undoSteps);
    m_doc->setMoveOutside(settings.moveOutside);
    m_doc->setShowFieldLabels(settings.fieldLabels);

    // The paper and scroll area exist before buildActions(), because its view actions connect to
    // m_paper and its zoom combo sets the zoom at once.
    m_paper = new PaperView(doc, this);
    m_paper->setShowRaster(settings.showRaster);
    m_paper->setSnap(settings.snapToRaster);
    m_paper->setRulers(settings.rulersLR, settings.rulersTB);
    m_paper->setMoveOutside(settings.moveOutside);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_paper);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->horizontalScrollBar()->setTracking(settings.trackingH);
    m_scroll->verticalScrollBar()->setTracking(settings.trackingV);

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    // The build order matters. buildActions() registers AVlastnosti, which the property bar uses,
    // and the function and AStrom actions, which the side panel uses. buildPalette() registers
    // AVyber, which the paper's inserted handler checks.
    buildActions();
    buildPalette();
    lay->addWidget(m_palette);
    buildPropertyBar();
    lay->addWidget(m_scroll, 1);
    setCentralWidget(central);
    buildSidePanel();
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);

    // Any document change may add, remove or rename elements and functions, so every view is
    // rebuilt, not only the part that was touched.
    connect(m_doc, &DesignDocument::changed, this, [this] {
        refreshTree();
        refreshFunctions();
        fillProperties();
        refreshState();
    });
    // the stack knows its new step only after the step has been applied
    connect(m_doc->undoStack(), &QUndoStack::indexChanged, this, &DesignerWindow::refreshState);
    // The property bar and action states follow every selection change. The tree is synced only
    // when the change did not come from the tree itself, which sets m_syncing around its own
    // setSelection() to stop a tree → document → tree loop.
    connect(m_doc, &DesignDocument::selectionChanged, this, [this] {
        fillProperties();
        refreshState();
        if (m_syncing)
            return;
        m_syncing = true;
        // Each tree item holds its section in UserRole and its element index in UserRole+1, as set
        // by refreshTree(). Items that are selected in the document are marked and scrolled into
        // view.
        m_tree->clearSelection();
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *sec = m_tree->topLevelItem(i);
            for (int j = 0; j < sec->childCount(); ++j) {
                QTreeWidgetItem *it = sec->child(j);
                const ElementRef ref{it->data(0, Qt::UserRole).toInt(), it->data(0, Qt::UserRole + 1).toInt()};
                if (m_doc->isSelected(ref)) {
                    it->setSelected(true);
                    m_tree->scrollToItem(it);
                }
            }
        }
        m_syncing = false;
    });
    // another designer window (or program) may fill the clipboard
    if (QClipboard *cb = QGuiApplication::clipboard())
        connect(cb, &QClipboard::dataChanged, this, &DesignerWindow::refreshState);
    // Combo row 0 is the main report and row n+1 is detail n, so currentDefinition() -1 maps to
    // row 0. The blocker keeps this programmatic change from calling setCurrentDefinition() back.
    // m_definitions is null for reports without details.
    connect(m_doc, &DesignDocument::definitionSwitched, this, [this] {
        if (m_definitions) {
            const QSignalBlocker b(m_definitions);
            m_definitions->setCurrentIndex(m_doc->currentDefinition() + 1);
        }
    });
    // After one element is placed, the palette drops back to selection mode; checking AVyber
    // disarms the paper and unchecks the kind buttons.
    connect(m_paper, &PaperView::inserted, this, [this] { m_actions.value(QStringLiteral("AVyber"))->setChecked(true); });
    // The activated element becomes the only selection first, because editProperties() works only
    // on a single selected element.
    connect(m_paper, &PaperView::elementActivated, this, [this](ElementRef ref) {
        m_doc->setSelection({ref});
        editProperties();
    });
    // Initial fill of all views, since no document signal has fired yet.
    refreshTree();
    refreshFunctions();
    fillProperties();
    refreshState();
    tz::gui::fitWindow(this, QSize(1200, 860));
}

DesignerWindow::~DesignerWindow() = default;

// Returns null for a name that was never registered through addAction().
QAction *DesignerWindow::action(const QString &objectName) const { return m_actions.value(objectName); }

// Creates an action owned by the window and adds it to the window, so its window-wide shortcut
// works even when the action sits in no visible menu or toolbar, such as AVyber. The action is
// filed under its object name; a second action with the same name replaces the first in m_actions.
QAction *DesignerWindow::addAction(const QString &name, const QString &text, const QKeySequence &key)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    // An empty key sequence means the action gets no shortcut.
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QMainWindow::addAction(a);
    m_actions.insert(name, a);
    return a;
}

// Creates the command actions, the four menus and the command toolbar with its zoom and definition
// combos. Every action is kept in m_actions so that later code finds it by object name.
void DesignerWindow::buildActions()
{
    QMenu *mPredloha = menuBar()->addMenu(QStringLiteral("&Předloha"));
    QMenu *mUpravy = menuBar()->addMenu(QStringLiteral("Ú&pravy"));
    QMenu *mFunkce = menuBar()->addMenu(QStringLiteral("&Funkce"));
    QMenu *mZobrazit = menuBar()->addMenu(QStringLiteral("&Zobrazit"));

    QAction *aNova = addAction(QStringLiteral("ANova"), QStringLiteral("Nová předloha..."));
    connect(aNova, &QAction::triggered, this, &DesignerWindow::newDefinition);
    QAction *aSave = addAction(QStringLiteral("AUlozit"), QStringLiteral("Uložit předlohu"), QKeySequence::Save);
    connect(aSave, &QAction::triggered, this, &DesignerWindow::saveDefinition);
    QAction *aSaveAs = addAction(QStringLiteral("AUlozitJako"), QStringLiteral("Uložit předlohu jako..."));
    // Save-as picks a path, starting from the current one, and on success points the context
    // report at the new file.
    connect(aSaveAs, &QAction::triggered, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Výběr souboru"), m_doc->path(),
                                                          QStringLiteral("Předlohy tiskových sestav (*.pts)"));
        if (name.isEmpty())
            return;
        // Only the file name is lowercased and the folder keeps its case. Choosing
        // …/Sestavy/Faktura gives …/Sestavy/faktura, and .pts is then added because there is no
        // suffix.
        QString path = QFileInfo(name).absolutePath() + u'/' + QFileInfo(name).fileName().toLower();
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pts");
        const LoadStatus st = m_doc->saveAs(path);
        // On failure the message from saveAs() is shown and the context is left untouched.
        if (!st.ok()) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), st.message);
            return;
        }
        // With a context, IsStored is cleared and the report name is set to the new path.
        if (m_context) {
            m_context->IsStored = false;
            m_context->setReportName(path);
        }
        refreshState();
    });
    QAction *aPreview = addAction(QStringLiteral("ANahled"), QStringLiteral("Náhled sestavy"), QKeySequence(Qt::Key_F9));
    connect(aPreview, &QAction::triggered, this, &DesignerWindow::preview);
    QAction *aPrint = addAction(QStringLiteral("ATisk"), QStringLiteral("Tisk sestavy"), QKeySequence::Print);
    // Printing shares the preview path, with print set to true.
    connect(aPrint, &QAction::triggered, this, [this] { previewOrPrint(true); });
    QAction *aSettings = addAction(QStringLiteral("ANastaveni"), QStringLiteral("Nastavení předlohy..."));
    connect(aSettings, &QAction::triggered, this, &DesignerWindow::reportSettings);
    QAction *aEnv = addAction(QStringLiteral("AProstredi"), QStringLiteral("Nastavení prostředí..."));
    connect(aEnv, &QAction::triggered, this, &DesignerWindow::environmentSettings);
    QAction *aEnd = addAction(QStringLiteral("AKonec"), QStringLiteral("Konec oprav"));
    connect(aEnd, &QAction::triggered, this, &QWidget::close);
    mPredloha->addActions({aNova, aSave, aSaveAs});
    mPredloha->addSeparator();
    mPredloha->addActions({aPreview, aPrint});
    mPredloha->addSeparator();
    mPredloha->addActions({aSettings, aEnv});
    mPredloha->addSeparator();
    mPredloha->addAction(aEnd);

    QAction *aUndo = addAction(QStringLiteral("AZpet"), QStringLiteral("Zrušit změny"), QKeySequence::Undo);
    // Undo and redo go straight to the stack; the window learns of the new step through
    // indexChanged.
    connect(aUndo, &QAction::triggered, m_doc->undoStack(), &QUndoStack::undo);
    QAction *aRedo = addAction(QStringLiteral("AZnovu"), QStringLiteral("Znovu provést změny"), QKeySequence::Redo);
    connect(aRedo, &QAction::triggered, m_doc->undoStack(), &QUndoStack::redo);
    QAction *aCut = addAction(QStringLiteral("AVystrihnout"), QStringLiteral("Vystřihnout do úschovy"), QKeySequence::Cut);
    connect(aCut, &QAction::triggered, m_doc, &DesignDocument::cutSelected);
    QAction *aCopy = addAction(QStringLiteral("AKopirovat"), QStringLiteral("Kopírovat do úschovy"), QKeySequence::Copy);
    // Copying leaves the document unchanged, so no changed signal fires; refreshState() is called
    // directly so that paste becomes enabled.
    connect(aCopy, &QAction::triggered, this, [this] {
        m_doc->copySelected();
        refreshState();
    });
    QAction *aPaste = addAction(QStringLiteral("AVlozit"), QStringLiteral("Vložit z úschovy"), QKeySequence::Paste);
    connect(aPaste, &QAction::triggered, this, [this] {
        // into the section of the selection, else the body
        const int section = m_doc->selection().isEmpty() ? int(skBody) : m_doc->selection().first().section;
        m_doc->paste(section);
    });
    QAction *aDelete = addAction(QStringLiteral("ASmazat"), QStringLiteral("Smazat vybraný prvek"), QKeySequence::Delete);
    connect(aDelete, &QAction::triggered, this, &DesignerWindow::deleteSelected);
    QAction *aProps = addAction(QStringLiteral("AVlastnosti"), QStringLiteral("Opravit vlastnosti prvku"),
                                QKeySequence(Qt::ALT | Qt::Key_Return));
    connect(aProps, &QAction::triggered, this, &DesignerWindow::editProperties);
    aProps->setIconText(QStringLiteral("Vlastnosti..."));
    QAction *aFront = addAction(QStringLiteral("ADopredu"), QStringLiteral("Přenést dopředu"));
    connect(aFront, &QAction::triggered, m_doc, &DesignDocument::bringToFront);
    QAction *aBack = addAction(QStringLiteral("ADozadu"), QStringLiteral("Přesunout dozadu"));
    connect(aBack, &QAction::triggered, m_doc, &DesignDocument::sendToBack);
    QAction *aSnapSel = addAction(QStringLiteral("ARastrVybrane"), QStringLiteral("Vyrovnat vybrané do rastru"));
    connect(aSnapSel, &QAction::triggered, m_doc, &DesignDocument::snapSelected);
    QAction *aSnapAll = addAction(QStringLiteral("ARastrVse"), QStringLiteral("Vyrovnat vše do rastru"));
    connect(aSnapAll, &QAction::triggered, m_doc, &DesignDocument::snapAll);
    QAction *aRedirect = addAction(QStringLiteral("APresmerovat"), QStringLiteral("Přesměrovat odkazy podle názvu"));
    // redirectByName() returns false when function names are ambiguous, and the user is then
    // warned.
    connect(aRedirect, &QAction::triggered, this, [this] {
        if (!m_doc->redirectByName())
            showMessage(MessageKind::Warning, QStringLiteral("Varování"), QStringLiteral("Pojmenování funkcí není jednoznačné."));
    });
    mUpravy->addActions({aUndo, aRedo});
    mUpravy->addSeparator();
    mUpravy->addActions({aCut, aCopy, aPaste, aDelete});
    mUpravy->addSeparator();
    mUpravy->addAction(aProps);
    mUpravy->addSeparator();
    mUpravy->addActions({aFront, aBack, aSnapSel, aSnapAll, aRedirect});

    QAction *aFnAdd = addAction(QStringLiteral("AFunkcePridat"), QStringLiteral("Přidat uživatelskou funkci"));
    connect(aFnAdd, &QAction::triggered, this, [this] { editFunction(-1); });
    QAction *aFnEdit = addAction(QStringLiteral("AFunkceUpravit"), QStringLiteral("Upravit uživatelskou funkci"));
    // Edit and delete act on the current row of the function list. The row is -1 when none is
    // current; editFunction() then adds a new function and deleteFunction() does nothing.
    connect(aFnEdit, &QAction::triggered, this, [this] { editFunction(m_functions->currentRow()); });
    QAction *aFnDel = addAction(QStringLiteral("AFunkceZrusit"), QStringLiteral("Zrušit uživatelskou funkci"));
    connect(aFnDel, &QAction::triggered, this, [this] { deleteFunction(m_functions->currentRow()); });
    mFunkce->addActions({aFnAdd, aFnEdit, aFnDel});

    // The view toggles start from the settings, and toggling them drives the paper directly.
    QAction *aRaster = addAction(QStringLiteral("ARastr"), QStringLiteral("Zobrazovat rastr"));
    aRaster->setCheckable(true);
    aRaster->setChecked(m_settings.showRaster);
    connect(aRaster, &QAction::toggled, m_paper, &PaperView::setShowRaster);
    QAction *aSnap = addAction(QStringLiteral("AZarovnavat"), QStringLiteral("Zarovnávat do rastru"));
    aSnap->setCheckable(true);
    aSnap->setChecked(m_settings.snapToRaster);
    connect(aSnap, &QAction::toggled, m_paper, &PaperView::setSnap);
    QAction *aRulers = addAction(QStringLiteral("APravitka"), QStringLiteral("Zobrazit pravítka vzdáleností"));
    aRulers->setCheckable(true);
    // One toggle stands for both rulers. It is checked when either ruler is on, and switching it
    // sets both rulers to the same value.
    aRulers->setChecked(m_settings.rulersLR || m_settings.rulersTB);
    connect(aRulers, &QAction::toggled, this, [this](bool on) { m_paper->setRulers(on, on); });
    QAction *aTree = addAction(QStringLiteral("AStrom"), QStringLiteral("Zobrazit strom prvků předlohy"));
    // AStrom is wired to the dock later, in buildSidePanel().
    aTree->setCheckable(true);
    mZobrazit->addActions({aRaster, aSnap, aRulers, aTree});

    QToolBar *bar = addToolBar(QStringLiteral("Příkazy"));
    bar->setObjectName(QStringLiteral("prikazy"));
    bar->setMovable(false);
    bar->addActions({aSave, aPreview, aPrint});
    bar->addSeparator();
    bar->addActions({aUndo, aRedo});
    bar->addSeparator();
    bar->addActions({aCut, aCopy, aPaste, aDelete});
    bar->addSeparator();
    bar->addActions({aProps, aSettings});
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Měřítko: "), bar));
    m_zoom = new QComboBox(bar);
    // Each entry's percentage is kept as item data. The stored zoomEntry is an index into this
    // list, clamped so that an index of 20 picks the last entry.
    for (int z : zoomEntries())
        m_zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    m_zoom->setCurrentIndex(std::clamp(m_settings.zoomEntry, 0, int(zoomEntries().size()) - 1));
    // The index is set before the connect below, so this explicit call gives the paper its initial
    // zoom.
    m_paper->setZoom(m_zoom->currentData().toInt());
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { m_paper->setZoom(m_zoom->currentData().toInt()); });
    bar->addWidget(m_zoom);
    // The definition combo exists only for reports with details; otherwise m_definitions stays
    // null, which the definitionSwitched handler checks.
    if (m_doc->report().hasDetails()) {
        bar->addWidget(new QLabel(QStringLiteral("  Předloha: "), bar));
        m_definitions = new QComboBox(bar);
        m_definitions->addItem(QStringLiteral("Hlavní sestava"));
        const auto &details = m_doc->report().details();
        for (int n = 0; n < details.size(); ++n)
            m_definitions->addItem(QStringLiteral("Detail %1: %2").arg(n + 1).arg(details[n]->def.description));
        connect(m_definitions, &QComboBox::currentIndexChanged, this,
                [this](int i) { m_doc->setCurrentDefinition(i - 1); });
        bar->addWidget(m_definitions);
    }
    bar->addSeparator();
    bar->addAction(aEnd);
}

// Builds one toolbar tab per distinct tab name in kPalette order, plus a Detaily tab when the
// report has details. All buttons share one exclusive group, so only one insert or selection mode
// is checked at a time.
void DesignerWindow::buildPalette()
{
    m_palette = new QTabWidget(this);
    m_palette->setObjectName(QStringLiteral("paleta"));
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    QHash<QString, QToolBar *> tabs;
    // Creates a tab the first time its name is used. Each tab starts with its own selection
    // button, so the user can leave insert mode without switching tabs.
    auto tabBar = [&](const QString &name) {
        if (!tabs.contains(name)) {
            auto *tb = new QToolBar(m_palette);
            tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
            QAction *select = new QAction(QStringLiteral("Výběr prvku"), tb);
            select->setCheckable(true);
            group->addAction(select);
            // The tab's selection button checks the window-wide AVyber, whose toggled handler
            // disarms the paper and clears the kind buttons.
            connect(select, &QAction::triggered, this, [this] { m_actions.value(QStringLiteral("AVyber"))->setChecked(true); });
            tb->addAction(select);
            tb->addSeparator();
            m_palette->addTab(tb, name);
            tabs.insert(name, tb);
        }
        return tabs.value(name);
    };
    // AVyber sits on no toolbar; it is reached through the tabs' selection buttons and through the
    // paper's inserted signal.
    QAction *aSelect = addAction(QStringLiteral("AVyber"), QStringLiteral("Výběr prvku"));
    aSelect->setCheckable(true);
    group->addAction(aSelect);
    for (const PaletteEntry &p : kPalette) {
        QToolBar *tb = tabBar(QString::fromUtf8(p.tab));
        auto *a = new QAction(QString::fromUtf8(p.text), tb);
        a->setCheckable(true);
        // Kind and reference are stored as dynamic properties, which paletteTriggered() and
        // refreshState() read back.
        a->setProperty("kind", p.kind);
        a->setProperty("reference", p.reference);
        group->addAction(a);
        tb->addAction(a);
        m_paletteActions << a;
    }
    // Adds one button per attached detail, with the detail's index as its reference; the Detaily
    // tab appears only if at least one detail exists.
    const auto &details = m_doc->report().details();
    for (int n = 0; n < details.size(); ++n) {
        QToolBar *tb = tabBar(QStringLiteral("Detaily"));
        auto *a = new QAction(QStringLiteral("Detail %1: %2").arg(n + 1).arg(details[n]->def.description), tb);
        a->setCheckable(true);
        a->setProperty("kind", int(ekDetail));
        a->setProperty("reference", n);
        group->addAction(a);
        tb->addAction(a);
        m_paletteActions << a;
    }
    aSelect->setChecked(true);
    // Every button in the group reaches paletteTriggered(), the selection buttons included.
    connect(group, &QActionGroup::triggered, this, &DesignerWindow::paletteTriggered);
    connect(aSelect, &QAction::toggled, this, [this](bool on) {
        if (on) {
            m_paper->armInsert(std::nullopt);
            for (QAction *a : m_paletteActions)
                a->setChecked(false);
        }
    });
    // Pinning the height to the size hint keeps the palette from taking the space that the layout
    // gives to the scroll area.
    m_palette->setMaximumHeight(m_palette->sizeHint().height());
}

// Builds the element that an armed paper inserts. It starts from the settings' default size and
// adds defaults specific to the kind; no position is set here.
TSiReportElement DesignerWindow::prototype(int kind, int reference) const
{
    TSiReportElement e;
    e.kind = kind;
    e.reference = reference;
    e.width = m_settings.newWidth;
    e.height = m_settings.newHeight;
    if (isTextLikeKind(kind)) {
        e.fontName = m_settings.fontName;
        // fontPoints() turns a negative stored size into points: -14 gives 14*72/100 = 10.
        e.fontSize = m_settings.fontPoints();
        // The stored colour is clamped to 0..15 before basicColour() turns it into the element's
        // colour value.
        e.fontColour = basicColour(std::clamp(m_settings.fontColour, 0, 15));
        e.fontStyle = m_settings.fontStyle;
        e.charset = m_settings.fontCharset();
        // System values with reference 2 or more (the counters in kPalette) take the number
        // alignment; date and time, references 0 and 1, take the text alignment.
        const bool number = kind == ekSystemValue && reference >= 2;
        e.layout = number ? m_settings.newAlignNumber : m_settings.newAlignText;
        if (kind == ekText)
            e.text = QStringLiteral("Text");
        // When the settings track references by name, a field or field-label element also stores
        // the field's name, but only if the reference lies inside the target's field list.
        if ((kind == ekField || kind == ekFieldLabel) && m_settings.trackByName
            && reference < m_doc->target().fieldNames.size())
            e.referenceName = m_doc->target().fieldNames.value(reference);
    } else if (kind == ekLine) {
        e.flags = 8;   // the bottom edge
        // Lines get a fixed height of 3, whatever the default height is.
        e.height = 3;
    } else if (kind == ekBarcode) {
        e.penWidth = 8;
        e.penStyle = 14;
        e.flags = 32;
        e.height = 60;
        e.name = QStringLiteral("'0000000000000'");
    } else if (kind == ekPicture || kind == ekPaintBox) {
        e.height = 100;
        e.width = 100;
        if (kind == ekPaintBox)
            e.brushStyle = 1;
    } else if (kind == ekDetail) {
        e.height = 100;
    }
    return e;
}

// Actions without a kind property, AVyber and the tabs' selection buttons, disarm insertion. A
// kind button arms the paper with a fresh prototype and puts a prompt in the status bar, which
// refreshState() leaves alone while insertion is armed.
void DesignerWindow::paletteTriggered(QAction *a)
{
    if (!a->property("kind").isValid()) {
        m_paper->armInsert(std::nullopt);
        return;
    }
    m_paper->armInsert(prototype(a->property("kind").toInt(), a->property("reference").toInt()));
    // Focus moves to the paper, where the insertion takes place.
    m_paper->setFocus();
    m_status->setText(QStringLiteral("Klepněte do oddílu, kam se má prvek „%1“ vložit.").arg(a->text()));
}

// Builds two toolbar rows. The first holds geometry, font, alignment, text options, colour and pen
// width of the selection; the second holds its content, text and print condition. Handlers on
// valueChanged, toggled and currentFontChanged check m_syncing because fillProperties() sets those
// widgets in code, while handlers on QComboBox::activated fire only on a user choice.
void DesignerWindow::buildPropertyBar()
{
    QToolBar *bar = new QToolBar(QStringLiteral("Vlastnosti prvku"), this);
    bar->setObjectName(QStringLiteral("vlastnosti"));
    bar->setMovable(false);
    // addToolBarBreak() puts this bar on its own row below the command toolbar.
    addToolBarBreak();
    addToolBar(Qt::TopToolBarArea, bar);
    m_kind = new QLabel(bar);
    m_kind->setMinimumWidth(130);
    bar->addWidget(m_kind);
    const char *const boxNames[4] = {"X:", "Y:", "Š:", "V:"};
    for (int i = 0; i < 4; ++i) {
        bar->addWidget(new QLabel(QString::fromUtf8(boxNames[i]), bar));
        m_box[i] = new QSpinBox(bar);
        // X and Y may go down to -2000, while width and height start at 0; all values are in
        // hundredths of an inch, as the tooltip says.
        m_box[i]->setRange(i < 2 ? -2000 : 0, 5000);
        m_box[i]->setToolTip(QStringLiteral("V setinách palce"));
        // Without keyboard tracking, valueChanged fires once when the edit is committed, not on
        // every digit typed.
        m_box[i]->setKeyboardTracking(false);
        bar->addWidget(m_box[i]);
        connect(m_box[i], &QSpinBox::valueChanged, this, [this, i](int v) {
            // Geometry boxes act only on a single selection; fillProperties() also disables them
            // otherwise.
            if (m_syncing || m_doc->selection().size() != 1)
                return;
            QRect r = m_doc->box(m_doc->selection().first());
            if (i == 0 || i == 1) {
                // X and Y become a move by the difference: a left of 120 edited to 150 gives
                // moveSelected(30, 0).
                m_doc->moveSelected(i == 0 ? v - r.left() : 0, i == 1 ? v - r.top() : 0);
            } else {
                if (i == 2)
                    r.setWidth(v);
                else
                    r.setHeight(v);
                // Width and height replace the element's box in one resize change.
                m_doc->setBoxes({m_doc->selection().first()}, {r}, change::resize);
            }
        });
    }
    bar->addSeparator();
    m_font = new QFontComboBox(bar);
    m_font->setMaximumWidth(170);
    bar->addWidget(m_font);
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        // Font changes go to every selected element, and elements that are not text-like are
        // skipped.
        if (!m_syncing)
            m_doc->changeSelected([&](TSiReportElement &e) { if (isTextLikeKind(e.kind)) e.fontName = f.family(); },
                                  change::font);
    });
    m_fontSize = new QSpinBox(bar);
    m_fontSize->setRange(1, 200);
    m_fontSize->setKeyboardTracking(false);
    bar->addWidget(m_fontSize);
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_doc->changeSelected([&](TSiReportElement &e) { if (isTextLikeKind(e.kind)) e.fontSize = v; }, change::font);
    });
    // fontStyle uses bit 1 for bold, 2 for italic and 4 for underline. Each button's caption shows
    // its own effect, and the button sets or clears only its bit, so style 3 with italic turned
    // off becomes 1.
    auto styleButton = [&](const QString &text, int bit, const QString &tip) {
        auto *b = new QToolButton(bar);
        b->setText(text);
        b->setToolTip(tip);
        b->setCheckable(true);
        QFont f = b->font();
        f.setBold(bit == 1);
        f.setItalic(bit == 2);
        f.setUnderline(bit == 4);
        b->setFont(f);
        bar->addWidget(b);
        connect(b, &QToolButton::toggled, this, [this, bit](bool on) {
            if (!m_syncing)
                m_doc->changeSelected(
                    [&](TSiReportElement &e) {
                        if (isTextLikeKind(e.kind))
                            e.fontStyle = on ? (e.fontStyle | bit) : (e.fontStyle & ~bit);
                    },
                    change::font);
        });
        return b;
    };
    m_bold = styleButton(QStringLiteral("B"), 1, QStringLiteral("Tučné"));
    m_italic = styleButton(QStringLiteral("I"), 2, QStringLiteral("Kurzíva"));
    m_underline = styleButton(QStringLiteral("U"), 4, QStringLiteral("Podtržené"));
    m_align = new QComboBox(bar);
    m_align->addItems({QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed"),
                       QStringLiteral("Do bloku")});
    bar->addWidget(m_align);
    // Rows 0 to 2 go into the two low layout bits, while row 3 clears them and sets bit 32
    // instead. Choosing row 3 on layout 18 (16|2) gives 48; choosing row 1 on 48 gives 17.
    connect(m_align, &QComboBox::activated, this, [this](int a) {
        m_doc->changeSelected(
            [&](TSiReportElement &e) {
                if (!isTextLikeKind(e.kind))
                    return;
                e.layout &= ~(3 | 32);
                e.layout |= a == 3 ? 32 : a;
            },
            change::alignment);
    });
    bar->addSeparator();
    // options of text elements: bits of the layout, then of the frame
    struct Flag {
        const char *text;
        const char *tip;
        bool frame;
        int bit;
    };
    // This order must match the values array in fillProperties(), which checks the buttons by
    // position: the two layout bits first, then the four frame edges.
    static const Flag flags[] = {{"¶", "Víceřádkový text", false, 16},  {"↕", "Proměnná výška", false, 64},
                                 {"▏", "Čára vlevo", true, 1},            {"▔", "Čára nahoře", true, 2},
                                 {"▕", "Čára vpravo", true, 4},           {"▁", "Čára dole", true, 8}};
    for (const Flag &f : flags) {
        auto *b = new QToolButton(bar);
        b->setText(QString::fromUtf8(f.text));
        b->setToolTip(QString::fromUtf8(f.tip));
        b->setCheckable(true);
        bar->addWidget(b);
        m_layoutButtons << b;
        const bool frame = f.frame;
        const int bit = f.bit;
        // Each button sets or clears one bit in the layout or frame of every selected text-like
        // element.
        connect(b, &QToolButton::toggled, this, [this, frame, bit](bool on) {
            if (m_syncing)
                return;
            m_doc->changeSelected(
                [&](TSiReportElement &e) {
                    if (!isTextLikeKind(e.kind))
                        return;
                    int &v = frame ? e.frame : e.layout;
                    v = on ? (v | bit) : (v & ~bit);
                },
                change::element);
        });
    }

    bar->addSeparator();
    // colour of the font, or of the pen of a graphic element; pen width
    m_colour = new QComboBox(bar);
    m_colour->setObjectName(QStringLiteral("barvaPrvku"));
    m_colour->setToolTip(QStringLiteral("Barva písma nebo čáry"));
    fillColourCombo(m_colour, 0);
    bar->addWidget(m_colour);
    // Text-like elements take the colour as their font colour and graphic ones as their pen
    // colour; other kinds stay as they are.
    connect(m_colour, &QComboBox::activated, this, [this](int i) {
        const qint32 c = m_colour->itemData(i).toInt();
        m_doc->changeSelected(
            [&](TSiReportElement &e) {
                if (isTextLikeKind(e.kind))
                    e.fontColour = c;
                else if (isGraphicKind(e.kind))
                    e.penColour = c;
            },
            change::element);
    });
    m_penWidth = new QSpinBox(bar);
    m_penWidth->setObjectName(QStringLiteral("tloustkaCary"));
    m_penWidth->setToolTip(QStringLiteral("Tloušťka čáry"));
    m_penWidth->setRange(0, 100);
    m_penWidth->setKeyboardTracking(false);
    bar->addWidget(m_penWidth);
    connect(m_penWidth, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing)
            m_doc->changeSelected([&](TSiReportElement &e) { if (e.kind >= ekLine && e.kind <= ekEllipse) e.penWidth = v; },
                                  change::element);
    });
    // The button follows AVlastnosti through setDefaultAction, so it is enabled only when exactly
    // one element is selected.
    auto *props = new QToolButton(bar);
    props->setDefaultAction(m_actions.value(QStringLiteral("AVlastnosti")));
    props->setText(QStringLiteral("Vlastnosti..."));
    bar->addWidget(props);

    QToolBar *bar2 = new QToolBar(QStringLiteral("Obsah prvku"), this);
    bar2->setObjectName(QStringLiteral("obsah"));
    bar2->setMovable(false);
    // A second break puts the content bar on a third row.
    addToolBarBreak();
    addToolBar(Qt::TopToolBarArea, bar2);
    bar2->addWidget(new QLabel(QStringLiteral("Obsah: "), bar2));
    m_reference = new QComboBox(bar2);
    m_reference->setMinimumWidth(220);
    bar2->addWidget(m_reference);
    connect(m_reference, &QComboBox::activated, this, &DesignerWindow::referenceChanged);
    bar2->addWidget(new QLabel(QStringLiteral(" Text: "), bar2));
    m_text = new QLineEdit(bar2);
    m_text->setMinimumWidth(260);
    bar2->addWidget(m_text);
    connect(m_text, &QLineEdit::editingFinished, this, &DesignerWindow::textChanged);
    bar2->addWidget(new QLabel(QStringLiteral(" Podmínka tisku: "), bar2));
    m_condition = new QLineEdit(bar2);
    m_condition->setMinimumWidth(200);
    m_condition->setToolTip(QStringLiteral("Tisknout prvek, je-li splněna podmínka"));
    bar2->addWidget(m_condition);
    // The trimmed condition goes to every selected element except details.
    connect(m_condition, &QLineEdit::editingFinished, this, [this] {
        if (m_syncing)
            return;
        const QString c = m_condition->text().trimmed();
        m_doc->changeSelected([&](TSiReportElement &e) { if (e.kind != ekDetail) e.condition = c; }, change::element);
    });
    auto *condButton = new QToolButton(bar2);
    condButton->setText(QStringLiteral("..."));
    condButton->setToolTip(QStringLiteral("Tvorba výrazu podmínky"));
    bar2->addWidget(condButton);
    connect(condButton, &QToolButton::clicked, this, &DesignerWindow::conditionEditor);
}

// Opens the expression editor on the condition box's current text, so text typed but not yet
// confirmed is kept. On accept, the trimmed result goes to every selected element that is not a
// detail.
void DesignerWindow::conditionEditor()
{
    if (m_doc->selection().isEmpty())
        return;
    ExpressionEditor ed(m_doc->target(), m_condition->text(), this);
    ed.setWindowTitle(QStringLiteral("Podmínka tisku prvku"));
    if (ed.exec() != QDialog::Accepted)
        return;
    const QString c = ed.expression().trimmed();
    m_doc->changeSelected([&](TSiReportElement &e) { if (e.kind != ekDetail) e.condition = c; }, change::element);
}

// Text and system-value elements take the box as their text (for system values, the output
// format); pictures and barcodes take it as their name; any other kind is ignored. The element is
// copied, changed and handed back whole through changeElement().
void DesignerWindow::textChanged()
{
    if (m_syncing || m_doc->selection().size() != 1)
        return;
    const QString t = m_text->text();
    // A null result from element() ends the edit before the copy is made.
    const TSiReportElement *cur = m_doc->element(m_doc->selection().first());
    if (!cur)
        return;
    TSiReportElement e = *cur;
    if (e.kind == ekText || e.kind == ekSystemValue)
        e.text = t;
    else if (e.kind == ekPicture || e.kind == ekBarcode)
        e.name = t;
    else
        return;
    m_doc->changeElement(m_doc->selection().first(), e, change::text);
}

// Applies the content combo's choice to the single selected element.
void DesignerWindow::referenceChanged(int index)
{
    // An index below 0 comes from a cleared combo.
    if (m_syncing || m_doc->selection().size() != 1 || index < 0)
        return;
    const TSiReportElement *cur = m_doc->element(m_doc->selection().first());
    if (!cur)
        return;
    TSiReportElement e = *cur;
    const int ref = m_reference->itemData(index).toInt();
    // For a barcode the combo lists barcode types, as filled by fillProperties(), and the choice
    // is stored in penStyle.
    if (e.kind == ekBarcode) {
        e.penStyle = ref;
        m_doc->changeElement(m_doc->selection().first(), e, change::element);
        return;
    }
    e.reference = ref;
    if (e.kind == ekField || e.kind == ekFieldLabel) {
        // Elements tracked by name also get the name of the new field or function, so that the
        // reference follows the name.
        if (e.trackedByName())
            e.referenceName = m_doc->target().fieldNames.value(ref);
    } else if (e.kind == ekFunction) {
        if (e.trackedByName())
            e.referenceName = m_doc->def().functions[size_t(ref)].name;
    }
    m_doc->changeElement(m_doc->selection().first(), e, change::element);
}

// Builds the right-hand dock with the element tree tab and the user function tab, and ties its
// visibility to AStrom.
void DesignerWindow::buildSidePanel()
{
    auto *dock = new QDockWidget(QStringLiteral("Předloha"), this);
    dock->setObjectName(QStringLiteral("panel"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto *tabs = new QTabWidget(dock);
    m_tree = new QTreeWidget(tabs);
    m_tree->setHeaderHidden(true);
    // Extended selection allows several elements to be picked. Section rows are only enabled, not
    // selectable, and the handler keeps only rows that have a parent.
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabs->addTab(m_tree, QStringLiteral("Strom prvků"));
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_syncing)
            return;
        QList<ElementRef> refs;
        for (QTreeWidgetItem *it : m_tree->selectedItems())
            if (it->parent())
                refs << ElementRef{it->data(0, Qt::UserRole).toInt(), it->data(0, Qt::UserRole + 1).toInt()};
        m_syncing = true;
        // m_syncing makes the selectionChanged handler skip rewriting the tree that has just
        // produced this selection.
        m_doc->setSelection(refs);
        m_syncing = false;
        // The paper scrolls to the first chosen element.
        if (!refs.isEmpty())
            m_paper->ensureVisible(refs.first());
    });

    auto *fnPage = new QWidget(tabs);
    auto *fl = new QVBoxLayout(fnPage);
    m_functions = new QListWidget(fnPage);
    fl->addWidget(m_functions);
    auto *row = new QHBoxLayout;
    // The buttons trigger the same actions as the Funkce menu, so one code path serves both.
    for (const auto &[name, text] : {std::pair{"AFunkcePridat", "Přidat"}, std::pair{"AFunkceUpravit", "Upravit"},
                                     std::pair{"AFunkceZrusit", "Zrušit"}}) {
        auto *b = new QPushButton(QString::fromUtf8(text), fnPage);
        QAction *a = m_actions.value(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        row->addWidget(b);
    }
    fl->addLayout(row);
    // A double-click edits the clicked row.
    connect(m_functions, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *it) { editFunction(m_functions->row(it)); });
    tabs->addTab(fnPage, QStringLiteral("Uživatelské funkce"));
    dock->setWidget(tabs);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setMinimumWidth(290);
    m_dock = dock;
    // AStrom and the dock follow each other. The action shows or hides the dock. When the dock's
    // visibility changes, for example through its close button, the action is re-checked with its
    // signals blocked so it does not toggle the dock again.
    QAction *aTree = m_actions.value(QStringLiteral("AStrom"));
    aTree->setChecked(m_settings.showTree);
    dock->setVisible(m_settings.showTree);
    connect(aTree, &QAction::toggled, dock, &QWidget::setVisible);
    connect(dock, &QDockWidget::visibilityChanged, aTree, [aTree, dock] {
        const QSignalBlocker b(aTree);
        aTree->setChecked(dock->isVisible());
    });
}

// Rebuilds the tree from scratch in the paper's section order, with one top row per section
// labelled with its element count and one child per element. m_syncing keeps the re-selected rows
// from being sent back to the document.
void DesignerWindow::refreshTree()
{
    m_syncing = true;
    m_tree->clear();
    const ReportDefinition &d = m_doc->def();
    for (int s : m_paper->sectionOrder()) {
        // Sections in the paper's order that this definition does not have are skipped.
        if (s >= int(d.sections.size()))
            continue;
        const TOddilSestavy &sec = d.sections[size_t(s)];
        auto *top = new QTreeWidgetItem(m_tree, {QStringLiteral("%1 (%2)").arg(sec.name()).arg(sec.elements.size())});
        top->setFlags(Qt::ItemIsEnabled);
        for (int i = 0; i < int(sec.elements.size()); ++i) {
            auto *it = new QTreeWidgetItem(top, {elementTreeText(*m_doc, sec.elements[size_t(i)])});
            it->setData(0, Qt::UserRole, s);
            it->setData(0, Qt::UserRole + 1, i);
            if (m_doc->isSelected({s, i}))
                it->setSelected(true);
        }
        // Only sections that have elements are expanded.
        top->setExpanded(!sec.elements.empty());
    }
    m_syncing = false;
}

// Rebuilds the list, numbering rows @1, @2, … in definition order, with the count before each
// addItem giving the next number. The previous current row is kept but clamped: row 3 with two
// functions left becomes row 1, and no current row becomes row 0.
void DesignerWindow::refreshFunctions()
{
    const int row = m_functions->currentRow();
    m_functions->clear();
    for (const TRadekFunkce &f : m_doc->def().functions)
        m_functions->addItem(QStringLiteral("@%1 %2").arg(m_functions->count() + 1).arg(f.displayText()));
    if (m_functions->count() > 0)
        m_functions->setCurrentRow(std::clamp(row, 0, m_functions->count() - 1));
}

// Writes the selection into every property widget while m_syncing is held. The first selected
// element decides the font, colour and condition widgets even when several are selected; geometry,
// pen width, reference and text need exactly one.
void DesignerWindow::fillProperties()
{
    m_syncing = true;
    const QList<ElementRef> &sel = m_doc->selection();
    const TSiReportElement *e = sel.isEmpty() ? nullptr : m_doc->element(sel.first());
    const bool one = sel.size() == 1 && e;
    const bool textLike = e && isTextLikeKind(e->kind);
    m_kind->setText(!e ? QStringLiteral("Není vybrán prvek")
                    : one ? elementKindName(e->kind)
                          : QStringLiteral("Vybráno prvků: %1").arg(sel.size()));
    for (int i = 0; i < 4; ++i) {
        m_box[i]->setEnabled(one);
        // With none or several selected, the disabled geometry boxes show 0.
        const int v = !one ? 0 : (i == 0 ? e->left : i == 1 ? e->top : i == 2 ? e->width : e->height);
        m_box[i]->setValue(v);
    }
    for (QWidget *w : {static_cast<QWidget *>(m_font), static_cast<QWidget *>(m_fontSize),
                       static_cast<QWidget *>(m_bold), static_cast<QWidget *>(m_italic),
                       static_cast<QWidget *>(m_underline), static_cast<QWidget *>(m_align)})
        w->setEnabled(textLike);
    if (textLike) {
        m_font->setCurrentFont(QFont(e->fontName.isEmpty() ? QStringLiteral("Arial") : e->fontName));
        m_fontSize->setValue(e->pointSize());
        m_bold->setChecked(e->bold());
        m_italic->setChecked(e->italic());
        m_underline->setChecked(e->underline());
        m_align->setCurrentIndex(int(e->alignment()));
    }
    for (QToolButton *b : m_layoutButtons)
        b->setEnabled(textLike);
    if (textLike) {
        // The bits are tested in the order of the flags table in buildPropertyBar().
        const int values[6] = {e->layout & 16, e->layout & 64, e->frame & 1, e->frame & 2, e->frame & 4, e->frame & 8};
        for (int i = 0; i < m_layoutButtons.size(); ++i)
            m_layoutButtons[i]->setChecked(values[i] != 0);
    }
    const bool pen = one && e->kind >= ekLine && e->kind <= ekEllipse;
    m_colour->setEnabled(textLike || (e && isGraphicKind(e->kind)));
    if (e && (textLike || isGraphicKind(e->kind))) {
        const qint32 c = textLike ? e->fontColour : e->penColour;
        // The colour combo is refilled with the current colour before that colour is selected by
        // its data.
        fillColourCombo(m_colour, c);
        m_colour->setCurrentIndex(m_colour->findData(int(c)));
    }
    m_penWidth->setEnabled(pen);
    m_penWidth->setValue(pen ? e->penWidth : 0);
    // what the element shows
    m_reference->clear();
    const TSestavaTyp &t = m_doc->target();
    // For a single barcode, the combo lists every barcode type and selects the element's own.
    if (one && e->kind == ekBarcode) {
        // the barcode's type where a text element shows its content
        for (int i = 0; i < kBarcodeTypeCount; ++i)
            m_reference->addItem(barcodeTypeNameOf(i), i);
        m_reference->setCurrentIndex(m_reference->findData(e->barcodeType()));
    } else if (one) {
        // Other single elements get the choices for their kind from referenceChoices(). For fields
        // tracked by name, the row is looked up by the name's position in the target's field list.
        for (const auto &[caption, value] : referenceChoices(t, e->kind, e->reference, m_settings.fieldLabels))
            m_reference->addItem(caption, value);
        int idx = m_reference->findData(e->reference);
        if ((e->kind == ekField || e->kind == ekFieldLabel) && e->trackedByName())
            idx = m_reference->findData(int(t.fieldNames.indexOf(e->referenceName)));
        m_reference->setCurrentIndex(idx);
    }
    // The combo is disabled when it holds no choices, as with no selection or several selected
    // elements.
    m_reference->setEnabled(m_reference->count() > 0);
    // Only text, system-value, picture and barcode elements have a text: the name for pictures and
    // barcodes and the text otherwise, with a tooltip saying which one it is.
    const bool hasText = one && (e->kind == ekText || e->kind == ekSystemValue || e->kind == ekPicture || e->kind == ekBarcode);
    m_text->setEnabled(hasText);
    m_text->setText(!hasText ? QString() : (e->kind == ekPicture || e->kind == ekBarcode) ? e->name : e->text);
    m_text->setToolTip(!hasText ? QString()
                       : e->kind == ekSystemValue ? QStringLiteral("Výstupní formát")
                       : e->kind == ekPicture     ? QStringLiteral("Názvy obrázků")
                       : e->kind == ekBarcode     ? QStringLiteral("Výraz obsahu čárového kódu")
                                                  : QStringLiteral("Text prvku"));
    // Details have no print condition. With several elements selected, the box shows the first
    // one's condition.
    m_condition->setEnabled(e && e->kind != ekDetail);
    m_condition->setText(e ? e->condition : QString());
    m_syncing = false;
}

// Sets enabled states, undo hints, the window title and the status line from the document. It runs
// on every change, undo step, selection change and clipboard change.
void DesignerWindow::refreshState()
{
    // Commands that act on the selection need at least one element; the properties command needs
    // exactly one.
    const bool any = !m_doc->selection().isEmpty();
    for (const char *n : {"AVystrihnout", "AKopirovat", "ASmazat", "ADopredu", "ADozadu", "ARastrVybrane"})
        m_actions.value(QString::fromLatin1(n))->setEnabled(any);
    m_actions.value(QStringLiteral("AVlastnosti"))->setEnabled(m_doc->selection().size() == 1);
    m_actions.value(QStringLiteral("AVlozit"))->setEnabled(DesignDocument::canPaste());
    QAction *undo = m_actions.value(QStringLiteral("AZpet"));
    QAction *redo = m_actions.value(QStringLiteral("AZnovu"));
    undo->setEnabled(m_doc->undoStack()->canUndo());
    redo->setEnabled(m_doc->undoStack()->canRedo());
    // Undo and redo show the document's hint for the next step, both as tooltip and as status tip.
    undo->setToolTip(m_doc->undoHint());
    redo->setToolTip(m_doc->redoHint());
    undo->setStatusTip(m_doc->undoHint());
    redo->setStatusTip(m_doc->redoHint());
    const bool fns = !m_doc->def().functions.empty();
    m_actions.value(QStringLiteral("AFunkceUpravit"))->setEnabled(fns);
    m_actions.value(QStringLiteral("AFunkceZrusit"))->setEnabled(fns);
    // Parameters are enabled only when the target or the context has some, functions only when the
    // definition has at least one, and details only when the edited definition is not itself a
    // detail.
    for (QAction *a : m_paletteActions) {
        const int kind = a->property("kind").toInt();
        if (kind == ekParameter)
            a->setEnabled(!m_doc->target().Parametry.isEmpty() || (m_context && !m_context->Parametry.isEmpty()));
        else if (kind == ekFunction)
            a->setEnabled(fns);
        else if (kind == ekDetail)
            a->setEnabled(!m_doc->target().isDetail());
    }
    // A document without a path is shown as part of the program, and a trailing * marks unsaved
    // changes.
    const QString file = m_doc->path().isEmpty() ? QStringLiteral("(předloha součástí programu)") : m_doc->path();
    setWindowTitle(QStringLiteral("Oprava předlohy tiskové sestavy - %1%2").arg(file, m_doc->isModified() ? QStringLiteral(" *") : QString()));
    // While insertion is armed, the status line keeps the prompt set by paletteTriggered().
    if (m_status && !m_paper->insertArmed()) {
        const QList<ElementRef> &sel = m_doc->selection();
        if (sel.size() == 1) {
            const TSiReportElement *e = m_doc->element(sel.first());
            // With one element, shows its section, its kind and its box in hundredths of an inch;
            // otherwise shows the undo hint.
            m_status->setText(QStringLiteral("%1, %2: X %3, Y %4, Š %5, V %6 (setiny palce)")
                                  .arg(sectionName(sel.first().section), elementKindName(e->kind))
                                  .arg(e->left)
                                  .arg(e->top)
                                  .arg(e->width)
                                  .arg(e->height));
        } else {
            m_status->setText(m_doc->undoHint());
        }
    }
}

// ---------------------------------------------------------------- commands

void DesignerWindow::deleteSelected()
{
    // Asks for confirmation only when the settings ask for it, separately for one element and for
    // several; a refusal leaves the selection intact.
    const int n = int(m_doc->selection().size());
    if (n == 0)
        return;
    if (n == 1 && m_settings.confirmDeleteOne
        && !showMessage(MessageKind::Question, QStringLiteral("Potvrzení"), QStringLiteral("Smazat vybraný prvek?")))
        return;
    if (n > 1 && m_settings.confirmDeleteMany
        && !showMessage(MessageKind::Question, QStringLiteral("Potvrzení"), QStringLiteral("Smazat všechny vybrané prvky?")))
        return;
    m_doc->deleteSelected();
}

// Lists the target's fields for the new-definition wizard. The data source is consulted only when
// there is a context and the target is not a detail. A field found in the source takes the
// source's label when the target has none, plus its display width, and is flagged as a number for
// integer and float types.
QList<WizardField> DesignerWindow::wizardFields() const
{
    const TSestavaTyp &t = m_doc->target();
    const ReportDataSource *src = (m_context && !t.isDetail()) ? m_context->dataSource : nullptr;
    QList<WizardField> out;
    for (int i = 0; i < t.fieldNames.size(); ++i) {
        WizardField f;
        f.position = i;
        f.name = t.fieldNames[i];
        f.label = t.fieldLabels.value(i);
        const int s = src ? src->fieldIndex(f.name) : -1;
        if (s >= 0) {
            if (f.label.isEmpty())
                f.label = src->fieldLabel(s);
            f.displayWidth = src->displayWidth(s);
            const SourceFieldType type = src->fieldType(s);
            f.number = type == SourceFieldType::Integer || type == SourceFieldType::Float;
        }
        out << f;
    }
    return out;
}

// Replaces the whole definition after a confirmation and the wizard. The wizard gets the current
// page setup, or processPageSetup() when the definition has none, and user formats are loaded only
// when there is a settings path. A manual start keeps the current page setup plus units and raster
// from the settings; otherwise the wizard's options generate the definition.
void DesignerWindow::newDefinition()
{
    if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                     QStringLiteral("Zrušit všechny prvky a začít s návrhem nové předlohy?")))
        return;
    const ReportDefinition &cur = m_doc->def();
    const bool detail = m_doc->target().isDetail();
    const PageSetup page = cur.hasPageSetup ? cur.pageSetup : processPageSetup();
    TListFormatu formats;
    if (!m_settingsPath.isEmpty())
        formats.loadUserFormats(m_settingsPath);
    NewDefinitionWizard wizard(wizardFields(), m_settings, page, formats, detail, this);
    if (wizard.exec() != QDialog::Accepted)
        return;
    ReportDefinition d;
    if (wizard.manual()) {
        d.hasPageSetup = cur.hasPageSetup;
        d.pageSetup = cur.pageSetup;
        d.units = m_settings.units;
        d.grid.rasterX = m_settings.rasterX;
        d.grid.rasterY = m_settings.rasterY;
        d.grid.showRaster = m_settings.showRaster;
        d.grid.snapToRaster = m_settings.snapToRaster;
    } else {
        d = generateDefinition(wizard.chosenOptions(), m_settings);
    }
    m_doc->changeDefinition(d, QStringLiteral("nová předloha"));
}

// The new settings are applied even when writing them fails; the failure is only reported. Without
// a settings path they are applied but not written.
void DesignerWindow::environmentSettings()
{
    EnvironmentDialog dlg(m_settings, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const DesignerSettings s = dlg.settings();
    if (!m_settingsPath.isEmpty() && !s.save(m_settingsPath))
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Nastavení prostředí se nepodařilo uložit do souboru „%1“.").arg(m_settingsPath));
    applySettings(s);
}

// Pushes the settings to the document, the paper, the view actions, the dock and the scroll bars,
// then refreshes the views; the zoom is not reapplied.
void DesignerWindow::applySettings(const DesignerSettings &s)
{
    m_settings = s;
    m_doc->setKeepUndoAfterSave(s.keepUndoAfterSave);
    // setUndoDepth() is used here, while the constructor calls setUndoLimit() only on an empty
    // stack.
    m_doc->setUndoDepth(s.undoSteps);
    m_doc->setMoveOutside(s.moveOutside);
    m_doc->setShowFieldLabels(s.fieldLabels);
    m_paper->setMoveOutside(s.moveOutside);
    // setChecked emits toggled only when the state changes, which then reaches the paper; the
    // direct paper calls after it cover an unchanged state.
    for (const auto &[name, on] : {std::pair{"ARastr", s.showRaster}, std::pair{"AZarovnavat", s.snapToRaster}})
        m_actions.value(QString::fromLatin1(name))->setChecked(on);
    m_paper->setShowRaster(s.showRaster);
    m_paper->setSnap(s.snapToRaster);
    {
        // The ruler toggle is blocked because its handler would set both rulers to one value,
        // overriding the separate settings applied next.
        const QSignalBlocker b(m_actions.value(QStringLiteral("APravitka")));
        m_actions.value(QStringLiteral("APravitka"))->setChecked(s.rulersLR || s.rulersTB);
    }
    m_paper->setRulers(s.rulersLR, s.rulersTB);
    // Checking AStrom toggles the dock through its connection, and setVisible covers a check state
    // that did not change.
    m_actions.value(QStringLiteral("AStrom"))->setChecked(s.showTree);
    m_dock->setVisible(s.showTree);
    m_scroll->horizontalScrollBar()->setTracking(s.trackingH);
    m_scroll->verticalScrollBar()->setTracking(s.trackingV);
    m_paper->update();
    refreshTree();
    fillProperties();
    refreshState();
}

// Opens the full properties dialog on a copy of the single selected element and replaces the
// element on accept. changeNameFor() picks the change name from the element before and after.
void DesignerWindow::editProperties()
{
    if (m_doc->selection().size() != 1)
        return;
    const ElementRef ref = m_doc->selection().first();
    const TSiReportElement before = *m_doc->element(ref);
    ElementPropertiesDialog dlg(m_doc->target(), before,
                                {.units = m_doc->def().units, .fieldLabels = m_settings.fieldLabels,
                                 .sortFonts = m_settings.sortFonts},
                                this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const TSiReportElement after = dlg.element();
    m_doc->changeElement(ref, after, changeNameFor(before, after));
}

// An index outside the list means a new function, named Funkce plus the next number: with two
// functions it is Funkce3, and its description is set to the same name.
void DesignerWindow::editFunction(int index)
{
    const auto &fns = m_doc->def().functions;
    TRadekFunkce f;
    if (index >= 0 && index < int(fns.size())) {
        f = fns[size_t(index)];
    } else {
        index = -1;
        f.name = QStringLiteral("Funkce%1").arg(fns.size() + 1);
        f.description = f.name;
    }
    FunctionDialog dlg(m_doc->target(), f, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (index < 0)
        m_doc->addFunction(dlg.function());
    else
        m_doc->changeFunction(index, dlg.function());
}

// Ignores rows outside the list, including -1 when no row is current, and asks before removing.
void DesignerWindow::deleteFunction(int index)
{
    if (index < 0 || index >= int(m_doc->def().functions.size()))
        return;
    if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"), QStringLiteral("Smazat vybranou funkci?")))
        return;
    m_doc->removeFunction(index);
}

// Edits the definition's settings together with the printing component's copies, page range,
// record limit and one-record flag. These start from the context when there is one, otherwise from
// the document's report.
void DesignerWindow::reportSettings()
{
    const TSestavaTyp &own = m_context ? static_cast<const TSestavaTyp &>(*m_context) : m_doc->report();
    const ComponentSettings before{.copies = own.printCopies, .startPage = own.startPage, .endPage = own.endPage,
                                   .maxRecords = own.maxRecords, .oneRecord = own.tiskJedenZaznam};
    ReportSettingsDialog dlg(m_doc->target(), m_doc->target().isDetail(), m_settingsPath, m_doc->path(), before, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // copies, range and record limit belong to the component that prints
    const ComponentSettings c = dlg.component();
    // The component values go to the context, the document's report and the standalone preview
    // report, skipping any that are null, so that later previews use them.
    for (TSestavaTyp *r : {static_cast<TSestavaTyp *>(m_context), &m_doc->report(),
                           static_cast<TSestavaTyp *>(m_standalone.get())}) {
        if (!r)
            continue;
        r->printCopies = c.copies;
        r->startPage = c.startPage;
        r->endPage = c.endPage;
        r->maxRecords = c.maxRecords;
        r->tiskJedenZaznam = c.oneRecord;
    }
    // The definition itself is changed through the document.
    m_doc->changeDefinition(dlg.definition(), change::sections);
}

// Returns whether the save succeeded, so that closeEvent() can keep the window open.
// refreshState() runs either way to update the title's * mark.
bool DesignerWindow::saveDefinition()
{
    const LoadStatus st = m_doc->save();
    if (!st.ok()) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    st.message.isEmpty() ? QStringLiteral("Předlohu se nepodařilo uložit.") : st.message);
        refreshState();
        return false;
    }
    refreshState();
    return true;
}

void DesignerWindow::preview() { previewOrPrint(false); }

// Runs the edited definition through a report object, then prints the result or previews it.
void DesignerWindow::previewOrPrint(bool print)
{
    TSestava *rep = m_context;
    if (!rep) {
        // without the program's data: the fields the definition uses, no rows
        if (!m_standalone) {
            // Built once per window: each field the report names becomes a string column, with the
            // name also used as its label. Print settings are copied only at this point;
            // reportSettings() pushes later changes.
            std::vector<MemoryDataSource::Column> cols;
            for (const QString &n : m_doc->report().fieldNames)
                cols.push_back({n, SourceFieldType::String, n});
            m_standaloneSource = std::make_unique<MemoryDataSource>(std::move(cols));
            m_standalone = std::make_unique<TSestava>();
            m_standalone->dataSource = m_standaloneSource.get();
            m_standalone->printCopies = m_doc->report().printCopies;
            m_standalone->startPage = m_doc->report().startPage;
            m_standalone->endPage = m_doc->report().endPage;
            m_standalone->maxRecords = m_doc->report().maxRecords;
            m_standalone->tiskJedenZaznam = m_doc->report().tiskJedenZaznam;
            m_standalone->IniFileName = m_settingsPath;
        }
        rep = m_standalone.get();
    }
    // The report's stored flag and lines are swapped for the document's current lines only around
    // run() and restored right after, so the context keeps its own definition.
    const bool wasStored = rep->IsStored;
    const TPredloha wasLines = rep->Predloha;
    rep->IsStored = true;
    rep->Predloha = m_doc->lines();
    if (!m_doc->path().isEmpty())
        rep->definitionFolder = QFileInfo(m_doc->path()).absolutePath();
    const TSestError e = rep->run();
    rep->IsStored = wasStored;
    rep->Predloha = wasLines;
    // A run ending in seOK or sePreruseno still goes on to print or preview; any other result
    // stops here.
    if (e != seOK && e != sePreruseno)
        return;
    if (print) {
        // Printing uses the report's page range and copies, its description as the title, and the
        // pages' background flag.
        rep->printComposed({.range = rep->printRange(), .copies = rep->printCopies, .title = rep->Popis,
                            .printBackground = rep->pages.printBackground});
        return;
    }
    // A showPreview hook, when set, replaces the built-in preview dialog.
    if (showPreview) {
        showPreview(*rep);
        return;
    }
    // The built-in preview opens modally and is marked as opened from the designer.
    gui::TFormSestP w(*rep, 100, this);
    w.setOpenedFromDesigner(true);
    w.exec();
    // "Ukončit opravu předlohy" of the preview ends the editing too
    if (!w.editRequested())
        close();
}

// Decides the result that run() returns. With unsaved changes the user is asked. Yes saves the
// definition, and a failed save ignores the close. No closes with seUkladaniPredlohy if the last
// save failed, otherwise with sePreruseno. An unmodified document closes with seOK.
void DesignerWindow::closeEvent(QCloseEvent *ev)
{
    if (m_doc->isModified()) {
        if (showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                        QStringLiteral("V předloze sestavy byly provedeny změny. Uložit?"))) {
            if (!saveDefinition()) {
                // the changes are still only here: the window stays open
                ev->ignore();
                return;
            }
            m_result = seOK;
        } else {
            m_result = m_doc->lastSaveFailed() ? seUkladaniPredlohy : sePreruseno;
        }
    } else {
        m_result = seOK;
    }
    ev->accept();
    // m_closing ends the event loop in run().
    m_closing = true;
}

// Shows the window application-modal and spins its own event loop until closeEvent() accepts or
// the window is hidden. It then hides the window and returns the result set by closeEvent().
TSestError DesignerWindow::run()
{
    setWindowModality(Qt::ApplicationModal);
    // On the offscreen platform the window is shown at its normal size instead of maximized.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        show();
    else
        showMaximized();
    // modal until the window has accepted its close
    QEventLoop loop;
    // m_closing is reset so that a window run a second time does not return at once.
    m_closing = false;
    while (!m_closing && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    hide();
    return m_result;
}

} // namespace tz::rep::design
