#include "attachcli.h"

#include "attachmentstore.h"
#include "cliargs.h"
#include "dates.h"
#include "db.h"
#include "program.h"

#include <QDir>
#include <QFileInfo>

namespace tz::app {

const char *const kAttachUsage =
    "  tavozz-cli attach DIR add --item PORADI|--inspection ID|--accessory PORADI SOUBOR [--popis TEXT]\n"
    "                                        uloží soubor jako přílohu zařízení, jeho revize nebo\n"
    "                                        vázacího prostředku (celá kopie v databázi)\n"
    "  tavozz-cli attach DIR list --item PORADI|--inspection ID|--accessory PORADI\n"
    "                                        seznam příloh (u zařízení i přílohy jeho revizí)\n"
    "  tavozz-cli attach DIR get ID --out SOUBOR\n"
    "                                        zapíše uloženou kopii přílohy do souboru\n"
    "  tavozz-cli attach DIR remove ID       odstraní přílohu (původní soubor se nemění)\n";

namespace {

using tz::cli::ArgumentError;
using tz::cli::Option;
using tz::db::AttachmentOwner;

const QList<Option> kOwnerOptions = {{"--item", Option::Value}, {"--inspection", Option::Value}, {"--accessory", Option::Value}};

// The owner named by exactly one of --item, --inspection, --accessory.
AttachmentOwner ownerOf(const tz::cli::Arguments &a, tz::db::Database *db)
{
    int given = 0;
    for (const Option &o : kOwnerOptions)
        given += a.has(o.name) ? 1 : 0;
    if (given != 1)
        throw ArgumentError(QStringLiteral("Zadejte právě jednu z voleb --item PORADI, --inspection ID nebo --accessory PORADI."));
    if (a.has(QStringLiteral("--item")))
        return AttachmentOwner::item(
            tz::cli::integerArgument(a.value(QStringLiteral("--item")), QStringLiteral("Pořadové číslo zařízení"), 1));
    if (a.has(QStringLiteral("--accessory")))
        return AttachmentOwner::accessory(tz::cli::integerArgument(
            a.value(QStringLiteral("--accessory")), QStringLiteral("Pořadové číslo vázacího prostředku"), 1, 32767));
    const int id = tz::cli::integerArgument(a.value(QStringLiteral("--inspection")), QStringLiteral("Číslo revize"), 1);
    return db ? tz::db::inspectionOwner(*db, id) : AttachmentOwner::inspectionOf(0, id);
}

QString clean(QString s)
{
    return s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int add(const QStringList &args, const QString &dir, QTextStream &out)
{
    QList<Option> options = kOwnerOptions;
    options << Option{"--popis", Option::Value};
    const tz::cli::Arguments a(args, options);
    a.expectPositional(1, 1, {"SOUBOR"});
    ownerOf(a, nullptr); // the arguments are checked before anything is opened
    tz::db::Database d;
    openDataPath(d, dir);
    const AttachmentOwner owner = ownerOf(a, &d);
    const QString file = a.positional(0);
    const int id = tz::db::addAttachment(d, owner, file, a.value(QStringLiteral("--popis")));
    const tz::db::Attachment stored = tz::db::attachment(d, id);
    out << "Uložena příloha číslo " << id << ": " << stored.jmeno << " (" << stored.size << " B)\n";
    return 0;
}

int list(const QStringList &args, const QString &dir, QTextStream &out)
{
    const tz::cli::Arguments a(args, kOwnerOptions);
    a.expectPositional(0, 0, {});
    ownerOf(a, nullptr);
    tz::db::Database d;
    openDataPath(d, dir);
    const AttachmentOwner owner = ownerOf(a, &d);
    out << "ID\tDatum\tPopis\tUmístění\tSoubor\tVelikost\n";
    for (const tz::db::Attachment &x : tz::db::attachments(d, owner))
        out << x.id << "\t" << tz::formatDate(x.datum) << "\t" << clean(x.popis) << "\t" << clean(x.cesta) << "\t"
            << clean(x.jmeno) << "\t" << x.size << "\n";
    return 0;
}

int get(const QStringList &args, const QString &dir, QTextStream &out)
{
    const tz::cli::Arguments a(args, {{"--out", Option::Value, true}});
    a.expectPositional(1, 1, {"ID"});
    const int id = tz::cli::integerArgument(a.positional(0), QStringLiteral("Číslo přílohy"), 1);
    const QString target = a.value(QStringLiteral("--out"));
    tz::db::Database d;
    openDataPath(d, dir);
    tz::db::saveAttachmentAs(d, id, target);
    out << "Příloha číslo " << id << " zapsána do " << QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()) << " ("
        << QFileInfo(target).size() << " B)\n";
    return 0;
}

int remove(const QStringList &args, const QString &dir, QTextStream &out, QTextStream &err)
{
    const tz::cli::Arguments a(args, {});
    a.expectPositional(1, 1, {"ID"});
    const int id = tz::cli::integerArgument(a.positional(0), QStringLiteral("Číslo přílohy"), 1);
    tz::db::Database d;
    openDataPath(d, dir);
    if (!tz::db::removeAttachment(d, id)) {
        err << "Příloha číslo " << id << " neexistuje.\n";
        return 1;
    }
    out << "Příloha číslo " << id << " odstraněna.\n";
    return 0;
}

} // namespace

int attachCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() < 2)
        throw ArgumentError(args.isEmpty() ? QStringLiteral("Chybí datový adresář DIR a příkaz příloh (add, list, get, remove).")
                                           : QStringLiteral("Chybí příkaz příloh (add, list, get, remove)."));
    const QString dir = args.at(0);
    const QString sub = args.at(1);
    const QStringList rest = args.mid(2);
    if (sub == QLatin1String("add"))
        return add(rest, dir, out);
    if (sub == QLatin1String("list"))
        return list(rest, dir, out);
    if (sub == QLatin1String("get"))
        return get(rest, dir, out);
    if (sub == QLatin1String("remove"))
        return remove(rest, dir, out, err);
    throw ArgumentError(QStringLiteral("Neznámý příkaz příloh: %1 (možné: add, list, get, remove)").arg(sub));
}

} // namespace tz::app
