/*
 * Shows or changes the stored details of the organisation that keeps the records, including a logo
 * image. The table from organisationFields() drives everything: each entry supplies a command
 * option, a column for the OrganisationChange and a label for printing. Logo options are resolved
 * before the database is opened. A change is written only after the schema step has run and
 * checkOrganisationChange has found no faults. On each successful path the stored record is
 * printed last.
 */
#include "organisationcli.h"

#include "cliargs.h"
#include "db.h"
#include "picturefile.h"
#include "program.h"
#include "userorganisation.h"

#include <QBuffer>
#include <QDate>
#include <QImageReader>

namespace tz::app {

const char *const kOrganisationUsage =
    "  tavozz-cli organisation DIR [--name TEXT] [--address1 TEXT] [--address2 TEXT] [--address3 TEXT]\n"
    "             [--psc TEXT] [--town TEXT] [--ico TEXT] [--contact TEXT] [--phone TEXT] [--email TEXT]\n"
    "             [--logo SOUBOR|--no-logo]\n"
    "                                        údaje o organizaci, která vede evidenci (hlavička protokolů\n"
    "                                        a karet); bez voleb vypíše uložené údaje\n";

namespace {

using tz::cli::ArgumentError;
using tz::cli::Option;

// QImageReader reads only the size and format from an in-memory buffer; for example, a 200×80 PNG
// of 3000 bytes prints "PNG 200 × 80 px (3000 B)".
QString logoText(const QByteArray &logo)
{
    if (logo.isEmpty())
        return QStringLiteral("(není)");
    QBuffer buf;
    buf.setData(logo);
    QImageReader reader(&buf);
    const QSize size = reader.size();
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    // An invalid size means the bytes could not be read as an image, yet the byte count is still
    // reported.
    if (!size.isValid())
        return QStringLiteral("uložený obrázek nelze přečíst (%1 B)").arg(logo.size());
    return QStringLiteral("%1 %2 × %3 px (%4 B)").arg(format).arg(size.width()).arg(size.height()).arg(logo.size());
}

void print(const tz::db::OrganisationRecord &r, QTextStream &out)
{
    for (const tz::db::OrganisationField &f : tz::db::organisationFields())
        out << QString::fromUtf8(f.label) << ":\t" << r.*(f.member) << "\n";
    out << "Logo:\t" << logoText(r.logo) << "\n";
}

} // namespace

int organisationCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QList<Option> options;
    // a text option may be empty: "--address3 ''" clears the line
    for (const tz::db::OrganisationField &f : tz::db::organisationFields())
        options << Option{QString::fromLatin1(f.option), Option::Values};
    options << Option{"--logo", Option::Value} << Option{"--no-logo", Option::Flag};
    const tz::cli::Arguments a(args, options);
    a.expectPositional(1, 1, {"DIR"});

    tz::db::OrganisationChange change;
    for (const tz::db::OrganisationField &f : tz::db::organisationFields()) {
        const QString option = QString::fromLatin1(f.option);
        const QStringList values = a.values(option);
        // "--name A --name B" yields two values and throws, while a single empty value still
        // counts and is stored as an empty text.
        if (values.size() > 1)
            throw ArgumentError(QStringLiteral("Volba %1 je zadána vícekrát.").arg(option));
        if (!values.isEmpty())
            change.setText(f.column, values.first());
    }
    if (a.has(QStringLiteral("--logo")) && a.has(QStringLiteral("--no-logo")))
        throw ArgumentError(QStringLiteral("Volby --logo a --no-logo nelze zadat současně."));
    // An empty byte array here clears the logo; the check above ensures --logo is not also given.
    if (a.has(QStringLiteral("--no-logo")))
        change.logo = QByteArray();
    if (a.has(QStringLiteral("--logo"))) {
        const tz::PictureFile logo = tz::readPictureFile(a.value(QStringLiteral("--logo")));
        // An unusable logo file stops with 1 before the database is even opened, so nothing
        // changes.
        if (!logo.ok()) {
            err << logo.problem << "\nÚdaje o organizaci se nemění.\n";
            return 1;
        }
        change.logo = logo.bytes;
    }

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    // With no options the change is empty, so the schema step is skipped and only the print below
    // runs.
    if (!change.isEmpty()) {
        // an older database gets the columns of this version first, as at the window's start
        applySchemaStep(d, QDate::currentDate());
        const QStringList faults = tz::db::checkOrganisationChange(d, change);
        if (!faults.isEmpty()) {
            err << faults.join(QLatin1Char('\n')) << "\nÚdaje o organizaci se nemění.\n";
            // Returning before storeOrganisation leaves the stored record untouched when any value
            // fails the check.
            return 2;
        }
        tz::db::storeOrganisation(d, change);
        out << "Údaje o organizaci uloženy.\n";
    }
    // The record is read back after storing, so the output shows what the database now holds.
    print(tz::db::readOrganisation(d), out);
    return 0;
}

} // namespace tz::app
