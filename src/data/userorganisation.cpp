/*
 * Reads and writes the single row of table Uzivatel through a fixed field table,
 * organisationFields. The table pairs each column with a command-line option, a window label and a
 * pointer to the OrganisationRecord member. readOrganisation selects only the columns the table
 * actually has. organisationDifference builds an OrganisationChange from an edited record,
 * checkOrganisationChange tests it against column widths and formats, and storeOrganisation writes
 * only the changed columns. Because the field table is static, OrganisationChange can keep
 * pointers into it.
 */
#include "userorganisation.h"

#include "dataset.h"

#include <QRegularExpression>

namespace tz::db {

const QList<OrganisationField> &organisationFields()
{
    // Static, so the entries keep their addresses for the program's life:
    // OrganisationChange::texts holds pointers to them and setText compares them by address. Logo
    // is not listed; it is handled separately as bytes.
    static const QList<OrganisationField> fields = {
        {"FIRMA", "--name", "Název", &OrganisationRecord::name},
        {"Adresa1", "--address1", "Adresa (1. řádek)", &OrganisationRecord::address1},
        {"Adresa2", "--address2", "Adresa (2. řádek)", &OrganisationRecord::address2},
        {"Adresa3", "--address3", "Adresa (3. řádek)", &OrganisationRecord::address3},
        {"Psc", "--psc", "PSČ", &OrganisationRecord::psc},
        {"Mesto", "--town", "Obec", &OrganisationRecord::town},
        {"Ico", "--ico", "IČO", &OrganisationRecord::ico},
        {"Kontakt", "--contact", "Kontaktní osoba", &OrganisationRecord::contact},
        {"Telefon", "--phone", "Telefon", &OrganisationRecord::phone},
        {"Email", "--email", "E-mail", &OrganisationRecord::email},
    };
    return fields;
}

QString placeholderOrganisationName()
{
    return QStringLiteral("Vaše organizace");
}

OrganisationRecord readOrganisation(Database &db)
{
    OrganisationRecord r;
    // Without a Uzivatel table the record stays all empty, which isPlaceholderOrganisation counts
    // as the placeholder.
    const TableInfo *t = db.table(QStringLiteral("Uzivatel"));
    if (!t)
        return r;
    // the columns by name: an older table may lack the newer ones
    QStringList columns;
    for (const OrganisationField &f : organisationFields())
        if (t->column(QString::fromLatin1(f.column)))
            columns << QString::fromLatin1(f.column);
    if (t->column(QStringLiteral("Logo")))
        columns << QStringLiteral("Logo");
    Dataset q(&db, QStringLiteral("Organizace"));
    q.setSql(QStringLiteral("select %1 from Uzivatel").arg(columns.join(QLatin1Char(','))));
    q.open();
    // An empty table also gives an empty record; otherwise only the first row is read.
    if (q.isEmpty())
        return r;
    q.first();
    for (const OrganisationField &f : organisationFields())
        if (columns.contains(QString::fromLatin1(f.column)))
            r.*(f.member) = q.value(QString::fromLatin1(f.column)).toString().trimmed();
    if (columns.contains(QStringLiteral("Logo")))
        r.logo = q.value(QStringLiteral("Logo")).toByteArray();
    return r;
}

bool isPlaceholderOrganisation(const OrganisationRecord &r)
{
    // A name counts only when it is non-empty and differs from the placeholder. Contact, phone and
    // e-mail are not considered, so a row with only those filled is still the placeholder.
    const bool ownName = !r.name.isEmpty() && r.name != placeholderOrganisationName();
    return !ownName && r.address1.isEmpty() && r.address2.isEmpty() && r.address3.isEmpty() && r.psc.isEmpty()
           && r.town.isEmpty() && r.ico.isEmpty() && r.logo.isEmpty();
}

void OrganisationChange::setText(const char *column, const QString &value)
{
    // An unknown column name is ignored. A column given twice keeps one entry holding the last
    // value.
    for (const OrganisationField &f : organisationFields())
        if (qstrcmp(f.column, column) == 0) {
            for (auto &t : texts)
                if (t.first == &f) {
                    t.second = value;
                    return;
                }
            texts.append({&f, value});
            return;
        }
}

OrganisationChange organisationDifference(const OrganisationRecord &stored, const OrganisationRecord &edited)
{
    OrganisationChange c;
    for (const OrganisationField &f : organisationFields())
        if (stored.*(f.member) != (edited.*(f.member)).trimmed())
            c.texts.append({&f, edited.*(f.member)});
    // Any difference in bytes yields a logo entry, including clearing the logo to empty, and an
    // empty array then means removal.
    if (stored.logo != edited.logo)
        c.logo = edited.logo;
    return c;
}

int organisationFieldWidth(Database &db, const OrganisationField &f)
{
    const TableInfo *t = db.table(QStringLiteral("Uzivatel"));
    const ColumnInfo *c = t ? t->column(QString::fromLatin1(f.column)) : nullptr;
    // A non-string column, a missing column and a missing table all give 0, which
    // checkOrganisationChange treats as no limit.
    return c && c->type == FieldType::String ? c->size : 0;
}

QStringList checkOrganisationChange(Database &db, const OrganisationChange &change)
{
    QStringList faults;
    for (const auto &[f, raw] : change.texts) {
        const QString value = raw.trimmed();
        const QString label = QString::fromUtf8(f->label);
        const int width = organisationFieldWidth(db, *f);
        // Example: width 20 and a trimmed value of 25 characters give one fault. The length check
        // runs for every value, but the format checks are skipped for empty ones, so clearing a
        // field is accepted.
        if (width > 0 && value.size() > width)
            faults << QStringLiteral("%1 je delší než %2 znaků (%3).").arg(label).arg(width).arg(value.size());
        if (value.isEmpty())
            continue;
        // The patterns by column are: IČO digits only; PSČ a digit followed by digits or spaces,
        // so "110 00" passes; e-mail exactly one @ with no whitespace anywhere.
        if (qstrcmp(f->column, "Ico") == 0 && !QRegularExpression(QStringLiteral("^[0-9]+$")).match(value).hasMatch())
            faults << QStringLiteral("IČO smí obsahovat jen číslice (zadáno „%1“).").arg(value);
        if (qstrcmp(f->column, "Psc") == 0 && !QRegularExpression(QStringLiteral("^[0-9][0-9 ]*$")).match(value).hasMatch())
            faults << QStringLiteral("PSČ smí obsahovat jen číslice a mezery (zadáno „%1“).").arg(value);
        if (qstrcmp(f->column, "Email") == 0
            && !QRegularExpression(QStringLiteral("^[^@\\s]+@[^@\\s]+$")).match(value).hasMatch())
            faults << QStringLiteral("E-mail „%1“ není platná adresa.").arg(value);
    }
    return faults;
}

void storeOrganisation(Database &db, const OrganisationChange &change)
{
    const QStringList faults = checkOrganisationChange(db, change);
    if (!faults.isEmpty())
        throw Error(faults.join(QLatin1Char('\n')));
    if (change.isEmpty())
        return;
    QStringList sets;
    Params params;
    int n = 0;
    for (const auto &[f, value] : change.texts) {
        // column names from the fixed list, values bound
        const QString p = QStringLiteral("v%1").arg(n++);
        sets << QStringLiteral("%1=:%2").arg(QString::fromLatin1(f->column), p);
        params.set(p, value.trimmed());
    }
    if (change.logo) {
        sets << QStringLiteral("Logo=:logo");
        // An empty logo binds a null of byte-array type, so the column is cleared instead of
        // holding zero bytes.
        params.set(QStringLiteral("logo"), change.logo->isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(*change.logo));
    }
    // Counting, inserting and updating share one write transaction. When the table has no row, one
    // is first made with the placeholder name, so the update, which has no where clause, always
    // finds a row.
    Transaction tx(db, true);
    if (db.scalar(QStringLiteral("select count(*) from Uzivatel")).toInt() == 0)
        db.exec(QStringLiteral("insert into Uzivatel (FIRMA) values (:name)"), Params{{"name", placeholderOrganisationName()}});
    db.exec(QStringLiteral("update Uzivatel set ") + sets.join(QLatin1Char(',')), params);
    tx.commit();
}

} // namespace tz::db
