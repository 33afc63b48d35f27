#pragma once
// "Údaje o organizaci" (menu "Číselníky a nastavení"): the organisation that
// keeps the register and signs its papers, with its logo.
#include "db.h"
#include "userorganisation.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tz::gui {

class TFOrganizace : public QDialog
{
    Q_OBJECT
public:
    // Reads the stored row; a database error is shown and the window offers
    // nothing to store (isReady() false).
    TFOrganizace(tz::db::Database &db, QWidget *parent = nullptr);

    bool isReady() const { return m_ready; }
    // The edit box of a column of Uzivatel ("FIRMA", "Mesto", ...).
    QLineEdit *edit(const char *column) const;
    QLabel *logoView() const { return m_logo; }

    // "Načíst ze souboru...": the picture file (asked for when `file` is
    // empty) becomes the logo shown; stored by OK. False when nothing was
    // chosen or the file is no picture (message naming the file).
    bool NacistLogoClick(const QString &file = {});
    // "Odstranit logo": no logo, stored by OK.
    void OdstranitLogoClick();
    // OK: checks and stores the fields the user changed; the window stays
    // open with a message when something cannot be stored.
    void OKClick();
    void ZrusitClick();

    // The file dialog of "Načíst ze souboru..." (replaceable for tests).
    std::function<QString()> chooseFile;

private:
    void showLogo();
    tz::db::OrganisationRecord edited() const;

    tz::db::Database &m_db;
    tz::db::OrganisationRecord m_stored;
    QByteArray m_logoBytes;
    QHash<QString, QLineEdit *> m_edits;   // column -> edit box
    QLabel *m_logo = nullptr;
    QPushButton *m_removeLogo = nullptr;
    bool m_ready = false;
};

} // namespace tz::gui
