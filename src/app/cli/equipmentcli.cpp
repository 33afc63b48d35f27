#include "equipmentcli.h"
#include "cliargs.h"

#include "dates.h"
#include "db.h"
#include "inspections.h"
#include "intervals.h"
#include "program.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace tz::app {

const char *const kEquipmentUsage =
    "  tavozz-cli equipment next DATUM INTERVAL [--revzk DATUM]\n"
    "                                        příští termín podle intervalu v měsících (prázdný \"\" nebo\n"
    "                                        nekladný interval jsou 3 měsíce); --revzk: příští revizní\n"
    "                                        zkouška, z jejíhož roku se revize posouvá o další interval\n"
    "  tavozz-cli equipment intervals DIR DRUH UCHOPENI PROVSKUP SKUPINA\n"
    "                                        výchozí intervaly kontrol podle klasifikace zařízení\n"
    "  tavozz-cli equipment inspect DIR PORADI DRUH_REVIZE DATUM\n"
    "                                        zapíše revizi (1), revizní zkoušku (2) nebo inspekci (3)\n"
    "                                        zařízení jako karta: zápis, kontrolní seznam, číslo\n"
    "                                        protokolu, poslední a příští termín\n"
    "  (DIR: datový adresář, složka programu nebo postgresql://uživatel:heslo@server:port/databáze[?schema=jméno])\n";

namespace {

using tz::db::Database;

struct Cli
{
    QTextStream &out;
    QTextStream &err;

    int usage()
    {
        err << "Použití:\n" << kEquipmentUsage;
        err.flush();
        return 2;
    }
    int fail(const QString &message)
    {
        err << message << "\n";
        err.flush();
        return 2;
    }
};

// Takes "--name value" out of the arguments. False (with a message) when the
// value is missing; `present` tells whether the option was given.
bool takeOption(QStringList &args, const QString &name, QString &value, bool &present, Cli &cli)
{
    present = false;
    const int i = args.indexOf(name);
    if (i < 0)
        return true;
    present = true;
    if (i + 1 >= args.size()) {
        cli.fail(QStringLiteral("Volba %1 potřebuje hodnotu.").arg(name));
        return false;
    }
    value = args.at(i + 1);
    args.remove(i, 2);
    return true;
}

// True when an unknown option is left among the arguments (with a message).
bool unknownOption(const QStringList &args, Cli &cli)
{
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("--"))) {
            cli.fail(QStringLiteral("Neznámá volba: %1").arg(a));
            return true;
        }
    return false;
}

// A date as every command takes it (d.m.yyyy, years 1 to 9999).
std::optional<QDate> dateArg(const QString &text, Cli &cli)
{
    try {
        return tz::cli::dateArgument(text);
    } catch (const tz::cli::ArgumentError &e) {
        cli.fail(e.message());
        return std::nullopt;
    }
}

// An interval in months: empty, or a whole number (zero and negative numbers
// are allowed and step 3 months).
std::optional<QVariant> intervalArg(const QString &text, Cli &cli)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) {
        cli.fail(QStringLiteral("Interval musí být celé číslo měsíců nebo prázdný (\"\"): %1").arg(text));
        return std::nullopt;
    }
    return QVariant(n);
}

// A data directory, a program folder, or a PostgreSQL database given as
// postgresql://user:password@host:port/database?schema=name.
void openTarget(Database &db, const QString &target)
{
    if (target.startsWith(QLatin1String("postgresql://")) || target.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(target);
        const QString name = url.path().mid(1);
        if (!url.isValid() || url.host().isEmpty() || name.isEmpty())
            throw tz::db::Error(QStringLiteral("Chybná adresa databáze: %1").arg(url.toDisplayString(QUrl::RemovePassword)));
        db.openPostgres(url.host(), url.port(5432), name, url.userName(), url.password());
        const QString schema = QUrlQuery(url).queryItemValue(QStringLiteral("schema"));
        if (!schema.isEmpty()) {
            static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (!ident.match(schema).hasMatch())
                throw tz::db::Error(QStringLiteral("Chybné jméno schématu: %1").arg(schema));
            db.exec(QStringLiteral("set search_path to %1").arg(schema));
            db.refreshCatalog();
        }
        return;
    }
    openDataPath(db, target);
}

int cmdNext(QStringList args, Cli &cli)
{
    QString revzkText;
    bool hasRevzk = false;
    if (!takeOption(args, QStringLiteral("--revzk"), revzkText, hasRevzk, cli))
        return 2;
    if (unknownOption(args, cli))
        return 2;
    if (args.size() != 2)
        return cli.usage();
    const auto last = dateArg(args.at(0), cli);
    if (!last)
        return 2;
    const auto interval = intervalArg(args.at(1), cli);
    if (!interval)
        return 2;
    QDate revzk;
    if (hasRevzk) {
        const auto d = dateArg(revzkText, cli);
        if (!d)
            return 2;
        revzk = *d;
    }
    QDate next;
    try {
        next = tz::cli::checkedResultDate(tz::eq::nextDueDate(tz::eq::TagRevize, *last, *interval, revzk));
    } catch (const tz::cli::ArgumentError &e) {
        return cli.fail(e.message());
    }
    cli.out << formatDate2(next) << "\n";
    return 0;
}

int cmdIntervals(QStringList args, Cli &cli)
{
    if (unknownOption(args, cli))
        return 2;
    if (args.size() != 5)
        return cli.usage();
    Database db;
    openTarget(db, args.at(0));
    const tz::eq::Classification c{args.at(1), args.at(2), args.at(3), args.at(4)};
    const auto d = tz::eq::findDefaultIntervals(db, c);
    if (!d) {
        cli.out << QStringLiteral("Pro druh %1, uchopení „%2“, provozní skupinu „%3“ a skupinu „%4“ nemá tabulka výchozích "
                                  "intervalů žádný řádek (ani obecný); intervaly zůstávají beze změny.\n")
                       .arg(c.druh, c.uchopeni, c.provSkup, c.skupina);
        return 0;
    }
    if (d->general)
        cli.out << QStringLiteral("Obecné intervaly pro provozní skupinu „%1“ a skupinu „%2“:\n").arg(c.provSkup, c.skupina);
    else
        cli.out << QStringLiteral("Intervaly pro druh %1, uchopení „%2“, provozní skupinu „%3“ a skupinu „%4“:\n")
                       .arg(c.druh, c.uchopeni, c.provSkup, c.skupina);
    for (const tz::eq::CheckInfo &ch : tz::eq::checks()) {
        const QVariant v = d->forField(ch.intervalField);
        cli.out << ch.label << "\t" << (v.isNull() ? QString() : QString::number(v.toInt())) << "\n";
    }
    return 0;
}

int cmdInspect(QStringList args, Cli &cli)
{
    if (unknownOption(args, cli))
        return 2;
    if (args.size() != 4)
        return cli.usage();
    bool ok = false;
    const int poradi = args.at(1).trimmed().toInt(&ok);
    if (!ok || poradi < 1)
        return cli.fail(QStringLiteral("Pořadové číslo zařízení musí být celé číslo od 1: %1").arg(args.at(1)));
    const tz::eq::CheckInfo *check = tz::eq::checkByKind(args.at(2));
    if (!check || !check->records)
        return cli.fail(QStringLiteral("Druh revize musí být 1 (Revize), 2 (Revizní zkouška) nebo 3 (Inspekce): %1").arg(args.at(2)));
    const auto date = dateArg(args.at(3), cli);
    if (!date)
        return 2;
    const int pause = qEnvironmentVariableIntValue("TAVOZZ_TEST_ALLOCATION_PAUSE_MS");
    if (pause > 0)
        tz::eq::setAllocationPause(pause);

    Database db;
    openTarget(db, args.at(0));
    const auto r = tz::eq::recordOnItem(db, poradi, check->tag, *date, QDate::currentDate());
    if (!r) {
        cli.err << QStringLiteral("Datum „%1“ zařízení %2 je již %3; nic se nezapisuje.\n")
                       .arg(check->label).arg(poradi).arg(formatDate(*date));
        cli.err.flush();
        return 1;
    }
    const tz::eq::NewInspection &n = *r->inspection;
    cli.out << "iD\t" << n.id << "\n"
            << "Číslo protokolu\t" << n.protocolNumber() << "\n"
            << "Polozky\t" << n.polozky << "\n"
            << "Zavady\t" << n.zavady << "\n"
            << "Sada\t" << n.sada << "\n"
            << "Položek kontroly\t" << n.checklistRows << "\n"
            << "Příští termín\t" << formatDate2(r->nextDate) << "\n";
    return 0;
}

} // namespace

int equipmentCli(const QStringList &argsIn, QTextStream &out, QTextStream &err)
{
    Cli cli{out, err};
    QStringList args = argsIn;
    if (args.isEmpty())
        return cli.usage();
    const QString sub = args.takeFirst();
    if (sub == QLatin1String("next"))
        return cmdNext(args, cli);
    if (sub == QLatin1String("intervals"))
        return cmdIntervals(args, cli);
    if (sub == QLatin1String("inspect"))
        return cmdInspect(args, cli);
    cli.fail(QStringLiteral("Neznámý příkaz: equipment %1").arg(sub));
    return cli.usage();
}

} // namespace tz::app
