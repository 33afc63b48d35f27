#pragma once
// The user organisation: the firm that keeps the register and signs the
// papers (table Uzivatel, one row). Read and changed here only, by the window
// "Údaje o organizaci" and by "tavozz-cli organisation" alike.
#include "db.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tz::db {

struct OrganisationRecord
{
    QString name;       // FIRMA
    QString address1;   // Adresa1
    QString address2;   // Adresa2
    QString address3;   // Adresa3
    QString psc;        // Psc
    QString town;       // Mesto
    QString ico;        // Ico
    QString contact;    // Kontakt
    QString phone;      // Telefon
    QString email;      // Email
    QByteArray logo;    // Logo: the picture file's bytes as chosen; empty for none
};

// One text field of the row: its column, the option of the command line, the
// label of the window and where it lies in the record.
struct OrganisationField
{
    const char *column;
    const char *option;   // "--name"
    const char *label;    // "Název"
    QString OrganisationRecord::*member;
};
const QList<OrganisationField> &organisationFields();

// The name a new installation gives the organisation until the user names it.
QString placeholderOrganisationName();

// The stored row; an empty record when the table has no row.
OrganisationRecord readOrganisation(Database &db);

// True while the row is as a new installation made it: no name of its own,
// no address, no IČO, no logo.
bool isPlaceholderOrganisation(const OrganisationRecord &r);

// What is to change: only the fields given are written, the others stay as
// stored (another workstation may have changed them meanwhile).
struct OrganisationChange
{
    QList<std::pair<const OrganisationField *, QString>> texts;
    std::optional<QByteArray> logo;   // an empty array removes the logo
    bool isEmpty() const { return texts.isEmpty() && !logo.has_value(); }
    void setText(const char *column, const QString &value);
};

// The changes that a record differs from `stored` in, field by field.
OrganisationChange organisationDifference(const OrganisationRecord &stored, const OrganisationRecord &edited);

// The longest text a column holds (from the database's catalogue; 0 when it
// sets no limit).
int organisationFieldWidth(Database &db, const OrganisationField &f);

// What is wrong with a change, one Czech sentence per fault (a text longer
// than its column, an IČO or post code that is not a number, an e-mail
// without "@"); empty when it can be stored. Texts are taken trimmed.
QStringList checkOrganisationChange(Database &db, const OrganisationChange &change);

// Writes a checked change in one write transaction (the row is made when the
// table has none). Throws Error with the engine's text, or with the faults of
// checkOrganisationChange.
void storeOrganisation(Database &db, const OrganisationChange &change);

} // namespace tz::db
