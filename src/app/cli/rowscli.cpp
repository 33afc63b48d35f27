/*
 * Implements "accessory add" and "codelist add". accessoryCli checks the kind letter and the
 * company, then uses the data module's BasicView to append and post one row per requested item,
 * printing each stored PORADI. codelistCli stores each value through codelists::addValue, skips
 * values it refuses, and prints the highest oznaceni recorded for each added value.
 */
#include "rowscli.h"

#include "accessoryrules.h"
#include "cliargs.h"
#include "codelists.h"
#include "datamodule.h"
#include "db.h"
#include "program.h"

namespace tz::app {

const char *const kRowsUsage =
    "  tavozz-cli accessory add DIR DRUH [--firma N] [--popis TEXT] [--count N]\n"
    "                                        nový vázací prostředek druhu DRUH (R, L, X, S, T, J) firmy N\n"
    "                                        (výchozí 1), --count: tolik prostředků, každý uložen zvlášť;\n"
    "                                        vypíše pořadové číslo každého\n"
    "  tavozz-cli codelist add DIR TYP HODNOTA...\n"
    "                                        hodnoty do pomocného číselníku TYP (jeden znak); vypíše číslo\n"
    "                                        každé přidané hodnoty\n";

using tz::cli::ArgumentError;
using tz::cli::Arguments;
using tz::cli::Option;
using tz::db::Params;

int accessoryCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The subcommand is the first argument; the remaining arguments are parsed as options and
    // positionals.
    const QString sub = args.value(0);
    if (sub != QLatin1String("add"))
        throw ArgumentError(sub.isEmpty() ? QStringLiteral("Chybí příkaz (add).")
                                          : QStringLiteral("Neznámý příkaz: accessory %1 (možné: add)").arg(sub));
    const Arguments a(args.mid(1), {{"--firma", Option::Value}, {"--popis", Option::Value}, {"--count", Option::Value}});
    a.expectPositional(2, 2, {"DIR", "DRUH"});
    // The letter is trimmed and uppercased, so " r" is taken as "R".
    const QString druh = a.positional(1).trimmed().toUpper();
    if (!tz::acc::kindByLetter(druh))
        throw ArgumentError(QStringLiteral("Neznámý druh vázacího prostředku: %1").arg(a.positional(1)));
    const int firma = a.has(QStringLiteral("--firma"))
        ? tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998)
        : 1;
    const int count = a.has(QStringLiteral("--count"))
        ? tz::cli::integerArgument(a.value(QStringLiteral("--count")), QStringLiteral("Počet prostředků"), 1, 10000)
        : 1;
    const QString popis = a.value(QStringLiteral("--popis"));

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    // The company is checked before any row is written, so an unknown number leaves the data
    // untouched.
    if (d.scalar(QStringLiteral("select count(*) from firmy where PCFir=:f"), Params{{"f", firma}}).toInt() == 0) {
        err << "Firma číslo " << firma << " není v evidenci; nic se nezapisuje.\n";
        return 1;
    }
    tz::db::TDM dm(&d);
    // The company and the kind are set before the view is opened, so BasicView holds that
    // company's rows of that kind.
    dm.setSelectedCompany(firma);
    dm.loadTypy(druh);
    tz::db::Dataset &set = dm.BasicView;
    set.open();
    // Each item gets its own append and post, so a failure at item k leaves the items before it
    // stored.
    for (int i = 0; i < count; ++i) {
        // the number shown by append is taken again on storing when another
        // workstation stored it meanwhile
        set.append();
        set.setFieldValue(QStringLiteral("DRUH"), druh);
        if (!popis.isEmpty())
            set.setFieldValue(QStringLiteral("POPIS"), popis);
        // When post throws, the pending append is cancelled before the exception is rethrown, so
        // the view is not left in insert state.
        try {
            set.post();
        } catch (...) {
            set.cancel();
            throw;
        }
        // PORADI is read after post, so it shows the number actually stored.
        out << "Poradi\t" << set.field(QStringLiteral("PORADI"))->asString() << "\n";
        // Any note the data module holds after the post goes to err, after the row number was
        // printed.
        const QString note = dm.takeKeyNote();
        if (!note.isEmpty())
            err << note << "\n";
        // Flushing after each row makes the numbers visible as they are stored, even if a later
        // post throws.
        out.flush();
    }
    return 0;
}

int codelistCli(const QStringList &args, QTextStream &out, QTextStream &)
{
    const QString sub = args.value(0);
    if (sub != QLatin1String("add"))
        throw ArgumentError(sub.isEmpty() ? QStringLiteral("Chybí příkaz (add).")
                                          : QStringLiteral("Neznámý příkaz: codelist %1 (možné: add)").arg(sub));
    const Arguments a(args.mid(1), {});
    // At least three positionals are required (DIR, TYP and one value), with no upper limit.
    a.expectPositional(3, -1, {"DIR", "TYP", "HODNOTA"});
    const QString typ = a.positional(1).trimmed();
    // After trimming, TYP must be exactly one character.
    if (typ.size() != 1)
        throw ArgumentError(QStringLiteral("Typ číselníku je jeden znak: %1").arg(a.positional(1)));
    tz::db::Database d;
    openDataPath(d, a.positional(0));
    for (const QString &value : a.positional().mid(2)) {
        // A refused value (a duplicate or an empty one) is reported and skipped; the command still
        // exits with 0.
        if (!tz::codelists::addValue(d, typ.at(0), value)) {
            out << "Hodnota již v číselníku je nebo je prázdná: " << value << "\n";
            continue;
        }
        // The printed number is the highest oznaceni stored for this type and value.
        const QVariant n = d.scalar(QStringLiteral("select max(oznaceni) from extend_b where typ=:t and nazev_v=:v"),
                                    Params{{"t", typ}, {"v", value}});
        out << "Oznaceni\t" << n.toString() << "\t" << value << "\n";
        out.flush();
    }
    return 0;
}

} // namespace tz::app
