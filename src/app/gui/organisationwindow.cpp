/*
 * A dialog that edits the organisation's record. The constructor builds one line edit per entry of
 * organisationFields() and reads the stored record once, keeping it in m_stored as the base for
 * comparison. The logo is kept apart from the edits, as raw bytes in m_logoBytes; loading or
 * removing it only changes those bytes and the preview, and nothing reaches the database until OK.
 * OK compares m_stored with edited(), checks the difference and stores only that. When the first
 * read fails, m_ready stays false, OK is disabled and OKClick does nothing.
 */
#include "organisationwindow.h"
#include "windowsize.h"

#include "picturefile.h"
#include "prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tz::gui {

namespace {
// The logo label's fixed size. showLogo scales pictures into this size less 4 pixels each way,
// keeping the aspect ratio; for example, a 472×202 picture is shown at 236×101.
constexpr QSize kLogoBox(240, 105);
}

TFOrganizace::TFOrganizace(tz::db::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FOrganizace"));
    setWindowTitle(QStringLiteral("Údaje o organizaci"));
    auto *lay = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("Organizace, která vede evidenci a provádí revize. Její název, adresa, "
                                           "IČO a logo se tisknou v hlavičce protokolů a na evidenčních kartách."));
    hint->setWordWrap(true);
    lay->addWidget(hint);

    auto *form = new QFormLayout;
    // Each descriptor gives a column name, a label and a member pointer. The column name keys
    // m_edits, so edit(), the fill below and edited() all find the same box. A width of zero or
    // less from the database leaves the edit's length unlimited.
    for (const tz::db::OrganisationField &f : tz::db::organisationFields()) {
        auto *e = new QLineEdit;
        e->setObjectName(QStringLiteral("E") + QString::fromLatin1(f.column));
        const int width = tz::db::organisationFieldWidth(m_db, f);
        if (width > 0)
            e->setMaxLength(width);
        m_edits.insert(QString::fromLatin1(f.column), e);
        form->addRow(QString::fromUtf8(f.label) + u':', e);
    }
    lay->addLayout(form);

    auto *logoRow = new QHBoxLayout;
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_logo->setFixedSize(kLogoBox);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::Box);
    logoRow->addWidget(new QLabel(QStringLiteral("Logo:")), 0, Qt::AlignTop);
    logoRow->addWidget(m_logo);
    auto *logoButtons = new QVBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Načíst ze souboru..."));
    load->setObjectName(QStringLiteral("NacistLogo"));
    connect(load, &QPushButton::clicked, this, [this] { NacistLogoClick(); });
    m_removeLogo = new QPushButton(QStringLiteral("Odstranit logo"));
    m_removeLogo->setObjectName(QStringLiteral("OdstranitLogo"));
    connect(m_removeLogo, &QPushButton::clicked, this, &TFOrganizace::OdstranitLogoClick);
    logoButtons->addWidget(load);
    logoButtons->addWidget(m_removeLogo);
    logoButtons->addStretch();
    logoRow->addLayout(logoButtons);
    logoRow->addStretch();
    lay->addLayout(logoRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OK"));
    auto *cancel = new QPushButton(QStringLiteral("Zrušit"));
    cancel->setObjectName(QStringLiteral("Zrusit"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &TFOrganizace::OKClick);
    connect(cancel, &QPushButton::clicked, this, &TFOrganizace::ZrusitClick);
    lay->addLayout(buttons);
    // Enter in an edit box presses no button: only a click stores
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // On a read error m_stored keeps its default value, and the edits below are still filled from
    // it.
    try {
        m_stored = tz::db::readOrganisation(m_db);
        m_ready = true;
    } catch (const tz::db::Error &e) {
        showError(this, QStringLiteral("Údaje o organizaci nelze načíst.\n") + e.userText());
    }
    // This lookup relies on the same field list having filled m_edits above, so value() finds a
    // box for every field.
    for (const tz::db::OrganisationField &f : tz::db::organisationFields())
        m_edits.value(QString::fromLatin1(f.column))->setText(m_stored.*(f.member));
    // The logo is copied out so that loading or removing it can change these bytes while m_stored
    // stays the base that OKClick compares against.
    m_logoBytes = m_stored.logo;
    ok->setEnabled(m_ready);
    showLogo();
    tz::gui::fitWindow(this);
}

QLineEdit *TFOrganizace::edit(const char *column) const
{
    return m_edits.value(QString::fromLatin1(column));
}

void TFOrganizace::showLogo()
{
    // Bytes that are present but cannot be decoded give a null image and the "Logo nelze zobrazit"
    // text. The remove button then stays enabled, so the user can still clear those bytes.
    const QImage img = m_logoBytes.isEmpty() ? QImage() : QImage::fromData(m_logoBytes);
    if (img.isNull()) {
        m_logo->setPixmap({});
        m_logo->setText(m_logoBytes.isEmpty() ? QStringLiteral("Bez loga") : QStringLiteral("Logo nelze zobrazit"));
    } else {
        m_logo->setText({});
        m_logo->setPixmap(QPixmap::fromImage(
            img.scaled(kLogoBox - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_removeLogo->setEnabled(!m_logoBytes.isEmpty());
}

bool TFOrganizace::NacistLogoClick(const QString &file)
{
    // A non-empty `file` skips any dialog. When set, chooseFile replaces the file dialog.
    QString path = file;
    if (path.isEmpty()) {
        if (chooseFile) {
            path = chooseFile();
        } else {
            const QString folder = QDir::currentPath();
            path = QFileDialog::getOpenFileName(this, QStringLiteral("Logo organizace"), folder,
                                                QStringLiteral("Obrázky (*.bmp *.png *.jpg *.jpeg);;Všechny soubory (*)"));
            // report and file paths depend on the program folder, whatever the dialog did
            QDir::setCurrent(folder);
        }
        // An empty choice, such as a cancelled dialog, leaves the current logo unchanged.
        if (path.isEmpty())
            return false;
    }
    // readPictureFile decides whether the file is usable. On failure its problem text is shown and
    // m_logoBytes stays as it was.
    const tz::PictureFile p = tz::readPictureFile(path);
    if (!p.ok()) {
        showError(this, p.problem);
        return false;
    }
    m_logoBytes = p.bytes;
    showLogo();
    return true;
}

void TFOrganizace::OdstranitLogoClick()
{
    m_logoBytes.clear();
    showLogo();
}

tz::db::OrganisationRecord TFOrganizace::edited() const
{
    // Members that organisationFields() does not list keep their default values here. The logo
    // comes from m_logoBytes, not from m_stored.
    tz::db::OrganisationRecord r;
    for (const tz::db::OrganisationField &f : tz::db::organisationFields())
        r.*(f.member) = m_edits.value(QString::fromLatin1(f.column))->text();
    r.logo = m_logoBytes;
    return r;
}

void TFOrganizace::OKClick()
{
    // The button is disabled in this case, but the method can also be called directly, as the
    // tests do.
    if (!m_ready)
        return;
    const tz::db::OrganisationChange change = tz::db::organisationDifference(m_stored, edited());
    // When nothing differs, the dialog closes without touching the database.
    if (change.isEmpty()) {
        accept();
        return;
    }
    const QStringList faults = tz::db::checkOrganisationChange(m_db, change);
    // The faults are shown one per line, and the window stays open so the user can correct them.
    if (!faults.isEmpty()) {
        warn(this, faults.join(QLatin1Char('\n')));
        return;
    }
    try {
        // When storing fails, the window stays open with the user's edits intact, so OK can be
        // tried again or the dialog cancelled.
        tz::db::storeOrganisation(m_db, change);
    } catch (const tz::db::Error &e) {
        showError(this, QStringLiteral("Údaje o organizaci nelze uložit.\n") + e.userText());
        return;
    }
    accept();
}

void TFOrganizace::ZrusitClick()
{
    reject();
}

} // namespace tz::gui
