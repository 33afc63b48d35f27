/*
 * Shows one owner's attachments in a modal dialog. The dialog has a read-only grid over an
 * attachment dataset and buttons to add, remove, open and close. Each action calls the attachment
 * store and then reload(). reload() reopens the list, rebuilds the model's columns, caps column
 * widths and puts the selection back on the same attachment ID. The per-kind table supplies the
 * form name, the caption start and the close text. showAttachments builds the dialog and either
 * hands it to an installed runner or runs it with exec().
 */
#include "attachmentdialog.h"
#include "windowsize.h"
#include "formwidgets.h"

#include "datasetmodel.h"
#include "desktopopener.h"
#include "prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tz::gui {

using tz::db::Attachment;
using tz::db::AttachmentOwner;
using tz::db::Dataset;
using tz::db::Error;

namespace {

// What the three windows differ in.
struct Variant
{
    // The key variantOf searches by; each kind appears in exactly one row of the table below.
    AttachmentOwner::Kind kind;
    const char *formClass;
    const char *captionStart; // UTF-8
    const char *closeText;    // UTF-8
};

// Three rows, one per owner kind; the caption starts keep a trailing space so the designation
// follows directly.
const Variant kVariants[] = {
    {AttachmentOwner::Kind::Item, "TFZZPrilohy", "Přílohy ke zdvihacímu zařízení ", "Zrušit"},
    {AttachmentOwner::Kind::Inspection, "TFRPrilohy", "Přílohy ke zdvihacímu zařízení ", "Zavřít"},
    {AttachmentOwner::Kind::Accessory, "TFPrilohy", "Přílohy ke vázacímu prostředku ", "Zrušit"},
};

// Linear search over the table. A kind with no row falls back to the first row, so callers always
// get a usable variant.
const Variant &variantOf(AttachmentOwner::Kind kind)
{
    for (const Variant &v : kVariants)
        if (v.kind == kind)
            return v;
    return kVariants[0];
}

// The column's width in prilohy for the description (0: not limited).
int popisWidth(tz::db::Database &db)
{
    // A missing table and a missing column both end in 0, the same as a column with no size.
    const tz::db::TableInfo *t = db.table(QStringLiteral("prilohy"));
    const tz::db::ColumnInfo *c = t ? t->column(QStringLiteral("Popis")) : nullptr;
    return c ? c->size : 0;
}

} // namespace

// A function-local static, so every call shares one runner. It is returned by reference so callers
// can assign to it, and it is empty until someone does.
std::function<void(TFPrilohy &)> &attachmentWindowRunner()
{
    static std::function<void(TFPrilohy &)> runner;
    return runner;
}

void showAttachments(tz::db::Database &db, const AttachmentOwner &owner, const QString &caption, QWidget *parent,
                     const std::function<void(int)> &onAdded)
{
    // The window lives on the stack for this call only. An installed runner gets it by reference
    // and must finish with it before returning. The program folder is the current directory at the
    // moment of the call.
    TFPrilohy w(db, owner, QDir::currentPath(), parent);
    w.setWindowTitle(caption);
    w.onAdded = onAdded;
    // When a runner is installed, exec() is not called at all; the runner decides how the window
    // is answered.
    if (attachmentWindowRunner())
        attachmentWindowRunner()(w);
    else
        w.exec();
}

QString TFPrilohy::captionFor(AttachmentOwner::Kind kind, const QString &oznaceni, const QString &evidC)
{
    // Example: Item, "ABC" and "12" give the Item caption start + "ABC  ev.č.12", with two spaces
    // before the number.
    return QString::fromUtf8(variantOf(kind).captionStart) + oznaceni + QStringLiteral("  ev.č.") + evidC;
}

TFPrilohy::TFPrilohy(tz::db::Database &db, const AttachmentOwner &owner, const QString &programFolder, QWidget *parent)
    : QDialog(parent), m_db(db), m_owner(owner), m_programFolder(programFolder)
{
    const Variant &v = variantOf(owner.kind);
    // The three variants differ to the outside only by this object name and the close text.
    setObjectName(QString::fromLatin1(v.formClass));
    // A general title; showAttachments replaces it with the owner-specific caption right after
    // construction.
    setWindowTitle(QStringLiteral("Přílohy"));

    // The dialog parents the dataset, so the dataset is deleted with the dialog.
    m_list = new Dataset(&db, QStringLiteral("Prilohy"), this);
    // The model shows only visible fields, so these never become columns. ID stays readable
    // through findField, which currentAttachment and selectAttachment rely on.
    m_list->setHiddenFields({QStringLiteral("ID"), QStringLiteral("jmeno"), QStringLiteral("r"), QStringLiteral("velikost")});
    // afterOpen runs on every open, so the labels are applied again after each reload.
    m_list->afterOpen = [](Dataset &ds) {
        const struct { const char *field, *label; } columns[] = {{"DATUM", "Datum"}, {"Popis", "Popis"}, {"CESTA", "Umístění"}};
        for (const auto &c : columns)
            if (tz::db::Field *f = ds.findField(QString::fromLatin1(c.field)))
                f->setLabel(QString::fromUtf8(c.label));
    };
    m_model = new DatasetModel(this);
    m_model->setDataset(m_list);

    auto *lay = new QVBoxLayout(this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    // Row height is the font's line height plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideMiddle); // a long path keeps its folder's start and the file name
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter turn Enter on the grid into opening the attachment.
    m_grid->installEventFilter(this);
    // The clicked cell is ignored; opening always uses the grid's current row.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { SpeedButton1Click(); });
    lay->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout;
    // The second argument is the object name that button(name) looks up; it matches the handler
    // each button is connected to.
    auto *pridat = namedButton(QStringLiteral("Přidat"), QStringLiteral("_070TE_jine"));
    auto *odstranit = namedButton(QStringLiteral("Odstranit"), QStringLiteral("_040SpeedButton21"));
    auto *otevrit = namedButton(QStringLiteral("Otevřít"), QStringLiteral("SpeedButton1"));
    auto *zavrit = namedButton(QString::fromUtf8(v.closeText), QStringLiteral("SpeedButton2"));
    bar->addWidget(pridat);
    bar->addWidget(odstranit);
    bar->addWidget(otevrit);
    bar->addStretch();
    bar->addWidget(zavrit);
    lay->addLayout(bar);
    connect(pridat, &QPushButton::clicked, this, &TFPrilohy::_070TE_jineClick);
    connect(odstranit, &QPushButton::clicked, this, &TFPrilohy::_040SpeedButton21Click);
    connect(otevrit, &QPushButton::clicked, this, &TFPrilohy::SpeedButton1Click);
    connect(zavrit, &QPushButton::clicked, this, &TFPrilohy::SpeedButton2Click);

    // The list is filled before fitWindow sizes the dialog to at least 760×360.
    reload();
    tz::gui::fitWindow(this, QSize(760, 360));
}

TFPrilohy::~TFPrilohy() = default;

QPushButton *TFPrilohy::button(const QString &name) const
{
    // findChild searches recursively and returns null when no button has that name.
    return findChild<QPushButton *>(name);
}

void TFPrilohy::reload()
{
    // The ID is captured before the dataset is reopened, because reopening resets the rows and the
    // grid's current index.
    const int keep = currentAttachment();
    try {
        tz::db::openAttachmentList(*m_list, m_owner);
        // Requests 1,048,576 rows in one step, so the model and selectAttachment see the whole
        // list at once.
        m_list->fetchMore(1 << 20); // an owner has a handful of attachments; all of them are shown
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    // Resetting the model reads the visible fields and the fetched row count again.
    m_model->reloadColumns();
    fitColumns();
    // If the previous attachment is gone or none was current, the first row is selected. An empty
    // list leaves no selection.
    if (!selectAttachment(keep) && m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

void TFPrilohy::fitColumns()
{
    m_grid->resizeColumnsToContents();
    // a long path gets at most half the window; the rest shows in the last column's stretch
    const int most = std::max(200, width() / 2);
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_grid->columnWidth(c) > most)
            m_grid->setColumnWidth(c, most);
}

int TFPrilohy::rowCount() const
{
    return m_model->rowCount();
}

int TFPrilohy::currentAttachment() const
{
    // A closed list reports no attachment.
    if (!m_list->isOpen())
        return 0;
    const QModelIndex i = m_grid->currentIndex();
    const int row = i.isValid() ? i.row() : -1;
    // No current index, or a row beyond the fetched rows, also gives 0.
    if (row < 0 || row >= m_list->fetchedCount())
        return 0;
    const tz::db::Field *f = m_list->findField(QStringLiteral("ID"));
    // The ID is read from the dataset row by the field's column, not from the grid, because ID is
    // hidden from the model. It is 0 when there is no ID field.
    return f ? m_list->rowValue(row, f->column()).toInt() : 0;
}

bool TFPrilohy::selectAttachment(int id)
{
    // A non-positive ID never matches, so callers can pass the result of currentAttachment
    // unchecked.
    if (id <= 0 || !m_list->isOpen())
        return false;
    const tz::db::Field *f = m_list->findField(QStringLiteral("ID"));
    // With no ID field the loop does not run and the result is false.
    for (int row = 0; f && row < m_list->fetchedCount(); ++row)
        if (m_list->rowValue(row, f->column()).toInt() == id) {
            m_grid->selectRow(row);
            // Both the selection and the current index are set, since currentAttachment reads
            // currentIndex.
            m_grid->setCurrentIndex(m_model->index(row, 0));
            return true;
        }
    return false;
}

void TFPrilohy::_070TE_jineClick()
{
    QString path;
    // An installed chooseFile replaces the file dialog completely, including the restoring of the
    // current directory.
    if (chooseFile) {
        path = chooseFile(this);
    } else {
        // Saved before the dialog opens, because a native dialog may change the current directory.
        const QString folder = QDir::currentPath();
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Přidat přílohu"), QString(),
                                            QStringLiteral("Všechny soubory (*)"));
        // file paths of the program depend on the program folder, whatever the dialog did
        QDir::setCurrent(folder);
    }
    // An empty path means the user chose nothing.
    if (path.isEmpty())
        return;
    // The description's length is capped by the column width. Only a missing answer stops here; an
    // empty text goes on.
    const std::optional<QString> popis = askText(this, QStringLiteral("Zadejte popis přílohy"), QStringLiteral("Popis"), {},
                                                 popisWidth(m_db));
    if (!popis)
        return;
    int id = 0;
    try {
        // The attachment is stored at once. On error the message is shown and neither onAdded nor
        // reload runs.
        id = tz::db::addAttachment(m_db, m_owner, path, *popis);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    // Reached only after a successful store, with the new ID.
    if (onAdded)
        onAdded(id);
    reload();
    // Moves the selection onto the row just added.
    selectAttachment(id);
}

void TFPrilohy::_040SpeedButton21Click()
{
    const int id = currentAttachment();
    if (id <= 0)
        return;
    // Declining the question stops here with nothing removed.
    if (!prompts().question(this, QStringLiteral("Opravdu chcete odstranit přílohu? \nPůvodní Dokument se nemění"),
                            QStringLiteral("Informace"), false))
        return;
    try {
        // After an error, reload still runs so the grid matches what is actually stored.
        tz::db::removeAttachment(m_db, id);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    reload();
}

void TFPrilohy::SpeedButton1Click()
{
    const int id = currentAttachment();
    if (id <= 0)
        return;
    QString path;
    try {
        const Attachment a = tz::db::attachment(m_db, id);
        // ID 0 means the record no longer exists. The list is reloaded so its row disappears.
        if (a.id == 0) {
            warn(this, QStringLiteral("Příloha již není uložena."));
            reload();
            return;
        }
        // Without a stored file name nothing is written and no copy is opened.
        if (a.jmeno.trimmed().isEmpty()) {
            warn(this, QStringLiteral("Příloha „%1“ nemá uložený název souboru, nelze ji otevřít.").arg(a.popis));
            return;
        }
        // A copy is written below the program folder; its path is what gets opened.
        path = tz::db::writeAttachmentCopy(m_db, id, m_programFolder);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    // Failures while opening the file are reported as warnings over this window.
    tz::DesktopOpener desktop([this](const QString &msg) { warn(this, msg); });
    tz::showFile(&desktop, path);
}

void TFPrilohy::SpeedButton2Click()
{
    // The dialog ends with result 2; showAttachments does not look at the result.
    done(2);
}

bool TFPrilohy::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_grid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Covers both the main Return key and the keypad Enter. Returning true keeps the key from
        // reaching the grid and the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace tz::gui
