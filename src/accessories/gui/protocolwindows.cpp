/*
 * Three modal dialogs over the data module's datasets. The first chooses a company and an
 * inspection day, then prints or previews the chain protocols of that day. The second shows
 * accessory counts per company and exports them to a workbook, and the third lists inspection
 * events with the accessories inspected and previews a history report. Grids are read-only table
 * views over DatasetModel, and followRows ties their current row to the dataset, so choosing a
 * grid row moves the dataset that prints and pictures read. In the protocol dialog a company must
 * be activated first, which fills the day list, and then a day, which opens Basic_rov; only after
 * that do the print buttons have rows.
 */
#include "protocolwindows.h"
#include "windowsize.h"
#include "formwidgets.h"

#include "cardprint.h"
#include "datasetmodel.h"
#include "datasetsource.h"
#include "dates.h"
#include "desktopopener.h"
#include "folders.h"
#include "prompts.h"
#include "protocolrun.h"
#include "sestava.h"
#include "sheettemplate.h"
#include "spreadsheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using tz::db::Dataset;
using tz::db::Error;
using namespace tz::gui;

namespace tz::acc {

namespace {

// A read-only grid whose columns hold their content (up to a sensible width)
// each time its rows are read anew.
QTableView *makeGrid(const QString &name, QAbstractItemModel *model)
{
    auto *g = new QTableView;
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setHighlightSections(false);
    // Columns are fitted to their content and then capped at 260 pixels, so one long text column
    // cannot push the others out of view. For example, a column measured at 400 ends at 260, while
    // one measured at 120 keeps 120.
    auto fit = [g] {
        g->resizeColumnsToContents();
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->columnWidth(c) > 260)
                g->setColumnWidth(c, 260);
    };
    // Connected to modelReset so the widths are worked out again each time the dataset is reread.
    // It is also called once now for the current contents.
    QObject::connect(model, &QAbstractItemModel::modelReset, g, fit);
    fit();
    return g;
}

// The grid's current row follows the dataset's, and choosing a row moves it.
void followRows(QTableView *grid, Dataset &ds, const std::function<void()> &moved = {})
{
    // ds is captured by reference, so the dataset must outlive the grid. Grid row numbers are used
    // directly as dataset positions.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [&ds, moved](const QModelIndex &cur) {
                         if (!cur.isValid() || !ds.isOpen())
                             return;
                         // If the dataset refuses the move with an error, it is ignored and the
                         // callback is not run, so nothing is refreshed for a row the dataset did
                         // not reach.
                         try {
                             ds.moveTo(cur.row());
                         } catch (const Error &) {
                             return;
                         }
                         if (moved)
                             moved();
                     });
}

void selectFirstRow(QTableView *grid)
{
    // Making row 0 current lets the followRows connection move the dataset there. On an empty
    // model nothing is selected.
    if (grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
}

// Protocol rows: thorough inspections (type "3") drawn in teal.
class ProtocolRowsModel : public DatasetModel
{
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the foreground role is changed. TYPREVIZE is looked up on every call and its
        // trimmed value compared with "3", so " 3 " is coloured too. A dataset without that field
        // draws every row in the default colour.
        if (role == Qt::ForegroundRole && dataset() && index.isValid()) {
            const tz::db::Field *f = dataset()->findField(QStringLiteral("TYPREVIZE"));
            if (f && dataset()->rowValue(index.row(), f->column()).toString().trimmed() == QLatin1String("3"))
                return QColor(0, 128, 128);
        }
        return DatasetModel::data(index, role);
    }
};

} // namespace

// --- TFTiskProt --------------------------------------------------------------

TFTiskProt::TFTiskProt(tz::db::TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TFTiskProt"));
    setWindowTitle(QStringLiteral("Tisk revizních protokolů"));
    auto *lay = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    // Builds a label with its buddy list in the left column. Stretch 1 makes the two lists share
    // the spare height equally.
    auto list = [&](const QString &label, const QString &name) {
        auto *l = new QLabel(label);
        auto *w = new QListWidget;
        w->setObjectName(name);
        l->setBuddy(w);
        left->addWidget(l);
        left->addWidget(w, 1);
        return w;
    };
    m_firmy = list(QStringLiteral("Pro firmu:"), QStringLiteral("LBFirmy"));
    m_dates = list(QStringLiteral("Ze dne:"), QStringLiteral("LBDatum"));
    m_firmy->setToolTip(QStringLiteral("Dvojklikem nebo klávesou Enter vyberte firmu"));
    m_dates->setToolTip(QStringLiteral("Dvojklikem nebo klávesou Enter vyberte den revize"));
    m_firmy->setMinimumWidth(m_firmy->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    lay->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    m_model = new ProtocolRowsModel(this);
    m_grid = makeGrid(QStringLiteral("DBGrid1"), m_model);
    top->addWidget(m_grid, 1);
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("ImageR"));
    // Fixed size, because showPicture scales each image into exactly this box.
    m_picture->setFixedSize(123, 246);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    right->addLayout(top, 1);

    m_fromStart = new QCheckBox(QStringLiteral("Od začátku"));
    m_fromStart->setObjectName(QStringLiteral("CBOdZacatku"));
    m_fromStart->setToolTip(QStringLiteral("Tisknout od prvního řádku, jinak od vybraného"));
    right->addWidget(m_fromStart);

    struct Action
    {
        ProtocolButton button;
        const char *caption, *name;
    };
    // Each action gets a print button and a preview tool button, and both call ProtocolClick with
    // the same ProtocolButton: tag 9 to print, tag 10 to preview. The print button carries the
    // name itself, which button() looks up. The preview one carries the name plus "Nahled", e.g.
    // "Vsechny" and "VsechnyNahled".
    static const Action actions[] = {{ProtocolButton::All, "Všechny protokoly", "Vsechny"},
                                     {ProtocolButton::Current, "Aktuální protokol", "Aktualni"},
                                     {ProtocolButton::Regular, "Jednoleté", "Jednolete"},
                                     {ProtocolButton::Thorough, "Tříleté", "Trilete"},
                                     {ProtocolButton::Ndt, "NDT", "NDT"}};
    auto *printRow = new QHBoxLayout;
    auto *summary = namedButton(QStringLiteral("Souhrnný protokol"), QStringLiteral("Souhrnny"));
    summary->setToolTip(QStringLiteral("Souhrnný protokol vybraných revizí do sešitu"));
    connect(summary, &QPushButton::clicked, this, &TFTiskProt::SouhrnnyClick);
    printRow->addWidget(summary);
    printRow->addSpacing(12);
    auto *previewRow = new QHBoxLayout;
    auto *previewLabel = new QLabel(QStringLiteral("Náhled:"));
    previewRow->addWidget(previewLabel);
    const QIcon previewIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (const Action &a : actions) {
        const QString caption = QString::fromUtf8(a.caption);
        auto *print = namedButton(caption, QString::fromLatin1(a.name));
        print->setToolTip(QStringLiteral("Vytisknout: %1").arg(caption));
        printRow->addWidget(print);
        auto *preview = new QToolButton;
        preview->setObjectName(QString::fromLatin1(a.name) + QStringLiteral("Nahled"));
        preview->setIcon(previewIcon);
        preview->setText(caption);
        preview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        preview->setToolTip(QStringLiteral("Náhled: %1").arg(caption));
        previewRow->addWidget(preview);
        const ProtocolButton b = a.button;
        connect(print, &QPushButton::clicked, this, [this, b] { ProtocolClick(b, 9); });
        connect(preview, &QToolButton::clicked, this, [this, b] { ProtocolClick(b, 10); });
    }
    printRow->addStretch();
    previewRow->addStretch();
    right->addLayout(printRow);
    right->addLayout(previewRow);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *close = namedButton(QStringLiteral("Zavřít"), QStringLiteral("Zavrit"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    closeRow->addWidget(close);
    right->addLayout(closeRow);
    lay->addLayout(right, 1);

    // The handlers get the activated item's row, which is used as an index into m_companies or
    // m_days.
    connect(m_firmy, &QListWidget::itemActivated, this, [this](QListWidgetItem *it) { LBFirmyDblClick(m_firmy->row(it)); });
    connect(m_dates, &QListWidget::itemActivated, this, [this](QListWidgetItem *it) { LBDatumDblClick(m_dates->row(it)); });

    // names counts how many entries share each name, so that a shared name can show the company
    // number. For example, two companies named Alfa with numbers 5 and 8 appear as "Alfa (č. 5)"
    // and "Alfa (č. 8)", and an empty name appears as "(firma č. N)". The items are added in
    // m_companies order, which LBFirmyDblClick relies on.
    m_companies = protocolCompanies(dm);
    QHash<QString, int> names;
    for (const CompanyEntry &c : std::as_const(m_companies))
        ++names[c.name];
    for (const CompanyEntry &c : std::as_const(m_companies)) {
        // a name that two companies share carries the company's number
        const QString shown = c.name.isEmpty() ? QStringLiteral("(firma č. %1)").arg(c.pcfir)
            : names.value(c.name) > 1          ? QStringLiteral("%1 (č. %2)").arg(c.name).arg(c.pcfir)
                                               : c.name;
        auto *it = new QListWidgetItem(shown);
        it->setToolTip(QStringLiteral("Firma č. %1").arg(c.pcfir));
        m_firmy->addItem(it);
    }
    // the grid shows nothing until a day is chosen
    dm.Basic_rov.close();
    m_model->setDataset(&dm.Basic_rov);
    // Each move of the grid's current row moves Basic_rov and refreshes the picture.
    followRows(m_grid, dm.Basic_rov, [this] { showPicture(); });
    tz::gui::fitWindow(this, QSize(1160, 560));
}

QPushButton *TFTiskProt::button(const QString &name) const
{
    // Searches all child widgets for a QPushButton with this object name and returns null when
    // there is none. The preview tool buttons are not QPushButtons, so they are never found here.
    return findChild<QPushButton *>(name);
}

void TFTiskProt::LBFirmyDblClick(int index)
{
    if (index < 0 || index >= m_companies.size())
        return;
    const CompanyEntry &c = m_companies[index];
    try {
        // The days are fetched before any member changes, so a failing query leaves the previous
        // company, day and rows in place.
        m_days = inspectionDates(m_dm, c.pcfir);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    m_pcfir = c.pcfir;
    m_companyName = c.name;
    // Choosing a company clears the day and closes Basic_rov. The grid empties, and the print
    // buttons report that nothing is chosen until a day is activated.
    m_day = QDate();
    m_dates->clear();
    for (const QDate &d : std::as_const(m_days))
        m_dates->addItem(formatDate(d));
    m_dm.Basic_rov.close();
    showPicture();
    // The placeholder item has no entry in m_days, so LBDatumDblClick rejects its index. Otherwise
    // the last listed day is only highlighted, not opened.
    if (m_days.isEmpty())
        m_dates->addItem(QStringLiteral("(žádné revize řetězů)"));
    else
        m_dates->setCurrentRow(m_days.size() - 1);
}

void TFTiskProt::LBDatumDblClick(int index)
{
    // m_pcfir 0 means no company has been chosen yet. The index is checked against m_days, not
    // against the list's item count.
    if (m_pcfir == 0 || index < 0 || index >= m_days.size())
        return;
    try {
        openProtocolRows(m_dm, m_pcfir, m_days[index]);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    m_day = m_days[index];
    // The model rereads the rows of the newly opened dataset. The first row is then made current,
    // and the picture is shown for the row Basic_rov stands on.
    m_model->reloadColumns();
    selectFirstRow(m_grid);
    showPicture();
}

void TFTiskProt::showPicture()
{
    Dataset &ds = m_dm.Basic_rov;
    QImage img;
    // The label is left empty when no row is current. It reads "Bez obrázku" when a row is current
    // but gives a null image.
    if (ds.isOpen() && ds.recNo() >= 0)
        img = protocolPicture(ds);
    if (img.isNull()) {
        m_picture->setPixmap({});
        m_picture->setText(ds.isOpen() && ds.recNo() >= 0 ? QStringLiteral("Bez obrázku") : QString());
    } else {
        // Scaled to fit the label while keeping its proportions, e.g. a 200×200 image becomes
        // 123×123 in the 123×246 box.
        m_picture->setPixmap(QPixmap::fromImage(img.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

void TFTiskProt::ProtocolClick(ProtocolButton button, int tag)
{
    Dataset &ds = m_dm.Basic_rov;
    if (!ds.isOpen() || ds.isEmpty()) {
        inform(this, QStringLiteral("Vyberte firmu a den revize (dvojklikem v seznamech vlevo)."));
        return;
    }
    // The positions depend on the button, the inspection types of all rows, the current row and
    // the "Od začátku" box. An empty result means there is nothing of that kind from the chosen
    // row onward.
    const QVector<int> rows = protocolRows(button, inspectionTypes(ds), ds.recNo(), m_fromStart->isChecked());
    if (rows.isEmpty()) {
        inform(this, QStringLiteral("Od vybraného řádku dál není žádná revize tohoto druhu."));
        return;
    }
    // Only printing asks for confirmation, showing the number of protocols with singular and
    // plural words and the default printer. Preview goes straight on.
    if (tag != 10 && !confirmPrintMany(this, int(rows.size()),
                                       {QStringLiteral("protokol"), QStringLiteral("protokoly"), QStringLiteral("protokolů")},
                                       defaultPrinterName()))
        return;
    try {
        ProtocolRun run(m_dm, QDir::currentPath());
        tz::rep::TSestava rep;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The wait cursor is set only after confirmation. processEvents after each row keeps the
        // window responsive while the rows are composed.
        const tz::rep::TSestError e = run.compose(rows, button, m_companyName, rep, [] { QApplication::processEvents(); });
        QApplication::restoreOverrideCursor();
        if (e != tz::rep::seOK)
            return;   // the engine has told the user
        if (tag == 10) {
            // A preview is shown only when the output backend provides one; otherwise nothing
            // visible happens.
            if (tz::rep::outputBackend().preview)
                tz::rep::outputBackend().preview(rep);
        } else {
            // All composed pages are printed as one job with one copy; the range 1–9999 is clamped
            // to the pages that exist.
            rep.printComposed({.range = rep.pages.clamp({1, 9999}), .copies = 1, .title = QStringLiteral("Revizní protokoly")});
        }
    } catch (const Error &e) {
        // An error thrown from compose skips the restore above, so the cursor is restored here.
        QApplication::restoreOverrideCursor();
        showError(this, e.userText());
    }
}

void TFTiskProt::SouhrnnyClick()
{
    if (!m_dm.Basic_rov.isOpen() || m_dm.Basic_rov.isEmpty()) {
        inform(this, QStringLiteral("Vyberte firmu a den revize (dvojklikem v seznamech vlevo)."));
        return;
    }
    const QString folder = QDir::currentPath();
    try {
        tz::DesktopOpener desktop([this](const QString &msg) { inform(this, msg); });
        tz::ExportDoExcelu sheet(&desktop);
        // The workbook is written into the folder that keptFilesFolder gives for the current
        // directory.
        sheet.setOutputFolder(tz::keptFilesFolder(folder));
        summaryProtocol(sheet, folder, m_dm, m_companyName, m_day);
    } catch (const tz::SpreadsheetError &e) {
        showError(this, e.message());
    } catch (const tz::TemplateError &e) {
        showError(this, e.message());
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // Runs after success and after errors alike, putting the grid and Basic_rov back on the first
    // row.
    selectFirstRow(m_grid);
}

// --- TFRovPreh ---------------------------------------------------------------

TFRovPreh::TFRovPreh(tz::db::TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TFRovPreh"));
    setWindowTitle(QStringLiteral("Přehled vázacích prostředků po firmách"));
    auto *lay = new QVBoxLayout(this);
    auto *grids = new QHBoxLayout;
    auto *firmModel = new DatasetModel(this);
    auto *countModel = new DatasetModel(this);
    m_firms = makeGrid(QStringLiteral("DBGrid1"), firmModel);
    m_counts = makeGrid(QStringLiteral("DBGrid2"), countModel);
    grids->addWidget(m_firms, 3);
    grids->addWidget(m_counts, 1);
    lay->addLayout(grids, 1);
    auto *buttons = new QHBoxLayout;
    auto *excel = namedButton(QStringLiteral("Seznam do excelu"), QStringLiteral("SeznamExcel"));
    excel->setToolTip(QStringLiteral("Počty prostředků podle druhu pro každou firmu do sešitu"));
    auto *close = namedButton(QStringLiteral("Zavřít"), QStringLiteral("Zavrit"));
    buttons->addWidget(excel);
    buttons->addStretch();
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(excel, &QPushButton::clicked, this, &TFRovPreh::SeznamDoExceluClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Both datasets are closed and reopened, so each showing of the window reads them anew.
    dm.RovPreh.close();
    dm.RovPrehFirmy.close();
    dm.RovPrehFirmy.open();
    dm.RovPreh.open();
    firmModel->setDataset(&dm.RovPrehFirmy);
    countModel->setDataset(&dm.RovPreh);
    // Only the company grid follows its dataset; choosing a row in the count grid does not move
    // RovPreh.
    followRows(m_firms, dm.RovPrehFirmy);
    selectFirstRow(m_firms);
    tz::gui::fitWindow(this, QSize(720, 460));
}

void TFRovPreh::SeznamDoExceluClick()
{
    const QString folder = QDir::currentPath();
    try {
        tz::DesktopOpener desktop([this](const QString &msg) { inform(this, msg); });
        tz::ExportDoExcelu sheet(&desktop);
        // Unlike the summary protocol, this export is also given the program folder.
        sheet.setProgramFolder(folder);
        sheet.setOutputFolder(tz::keptFilesFolder(folder));
        partnerCounts(sheet, m_dm);
    } catch (const tz::SpreadsheetError &e) {
        showError(this, e.message());
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    selectFirstRow(m_firms);
}

// --- TFPrehRev ---------------------------------------------------------------

TFPrehRev::TFPrehRev(tz::db::TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TFPrehRev"));
    setWindowTitle(QStringLiteral("Přehled provedených revizí"));
    auto *lay = new QHBoxLayout(this);
    auto *eventModel = new DatasetModel(this);
    auto *histModel = new DatasetModel(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Datum a typ revize")));
    m_events = makeGrid(QStringLiteral("DBGrid1"), eventModel);
    left->addWidget(m_events, 1);
    lay->addLayout(left, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Seznam provedených revizí:")));
    m_hist = makeGrid(QStringLiteral("DBGridHist"), histModel);
    right->addWidget(m_hist, 1);
    auto *buttons = new QHBoxLayout;
    auto *print = namedButton(QStringLiteral("Tisk přehledu"), QStringLiteral("TiskPrehledu"));
    auto *close = namedButton(QStringLiteral("Zavřít"), QStringLiteral("Zavrit"));
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(close);
    right->addLayout(buttons);
    lay->addLayout(right, 5);
    connect(print, &QPushButton::clicked, this, &TFPrehRev::TiskPrehleduClick);
    // done(1) gives the same result code as accept().
    connect(close, &QPushButton::clicked, this, [this] { done(1); });

    // Called before the models get their datasets.
    openInspectionHistory(dm);
    eventModel->setDataset(&dm.PREH_REV_DAT);
    histModel->setDataset(&dm.HistRev);
    // Only the event grid follows its dataset. HistRev, which the second grid shows and the report
    // prints, is not moved by choosing in it.
    followRows(m_events, dm.PREH_REV_DAT);
    selectFirstRow(m_events);
    tz::gui::fitWindow(this, QSize(1100, 520));
}

void TFPrehRev::TiskPrehleduClick()
{
    // Printing needs a current event row, but the report reads HistRev, not PREH_REV_DAT.
    if (!m_dm.PREH_REV_DAT.isOpen() || m_dm.PREH_REV_DAT.recNo() < 0) {
        inform(this, QStringLiteral("Není vybrána žádná revize."));
        return;
    }
    try {
        tz::rep::DatasetSource source(&m_dm.HistRev);
        tz::rep::TSestava rep;
        rep.setReportDirIgnore(false);
        rep.setReportDir(tz::reportFolder(QDir::currentPath(), kHistoryReport));
        rep.setReportName(kHistoryReport);
        rep.Parametry = historyParameters(m_dm);
        rep.dataSource = &source;
        // This report is always previewed; there is no direct print path.
        rep.Preview();
    } catch (const Error &e) {
        showError(this, e.userText());
    }
}

// --- from the main window ----------------------------------------------------

void showProtocolWindow(QWidget *parent, tz::db::TDM &dm)
{
    // The dialog lives on the stack for the duration of exec. A database error thrown while
    // building it is shown under parent instead of escaping.
    try {
        TFTiskProt w(dm, parent);
        w.exec();
    } catch (const Error &e) {
        showError(parent, e.userText());
    }
}

void showPartnerCounts(QWidget *parent, tz::db::TDM &dm)
{
    try {
        TFRovPreh w(dm, parent);
        w.exec();
    } catch (const Error &e) {
        showError(parent, e.userText());
    }
}

void showInspectionHistory(QWidget *parent, tz::db::TDM &dm)
{
    try {
        TFPrehRev w(dm, parent);
        w.exec();
    } catch (const Error &e) {
        showError(parent, e.userText());
    }
}

} // namespace tz::acc
