/*
 * Records a passing inspection for each accessory on one day's planning list, from the command
 * line. The arguments are checked first. Then the data directory is opened, and MassInspection
 * vets the inspector and company names before any list is built. A MainState is set to the
 * planning page for the given date to produce the due list. That list becomes MassRow values,
 * which may be narrowed to one kind or forced to one inspection type, and is handed to
 * MassInspection::record. The outcome's summary is printed, and the outcome decides the exit code.
 */
#include "masscli.h"

#include "accessoryrules.h"
#include "cliargs.h"
#include "datamodule.h"
#include "db.h"
#include "mainstate.h"
#include "massinspection.h"
#include "program.h"

namespace tz::app {

const char *const kMassInspectUsage =
    "  tavozz-cli mass-inspect DIR --date DATUM [--firma N] [--kind DRUH] [--type 1|3|due] [--provedl JMÉNO]\n"
    "                                        [--provedl-firma FIRMA]\n"
    "                                        hromadná revize: každému prostředku plánovacího seznamu\n"
    "                                        ke dni zapíše prohlídku s výsledkem Vyhověl (DRUH: R, L, X,\n"
    "                                        S, T nebo J); --type due (výchozí): tu, která je splatná\n"
    "                                        (důkladnou, je-li splatná ona), 1: pravidelnou, 3: důkladnou\n";

int massInspectCli(const QStringList &args, QTextStream &out, QTextStream &)
{
    using tz::cli::ArgumentError;
    using tz::cli::Option;
    // Only --date is marked required (the third field is true); every option takes a single value.
    const tz::cli::Arguments a(args, {{"--date", Option::Value, true},
                                      {"--firma", Option::Value},
                                      {"--kind", Option::Value},
                                      {"--type", Option::Value},
                                      {"--provedl", Option::Value},
                                      {"--provedl-firma", Option::Value}});
    a.expectPositional(1, 1, {"DIR"});
    const QDate date = tz::cli::dateArgument(a.value(QStringLiteral("--date")));
    // Without --firma the value 999 is used, while a given number must lie in 1..998, so 999 can
    // only come from leaving the option out.
    const int firma = a.has(QStringLiteral("--firma"))
        ? tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998)
        : 999;
    QString kind;
    if (a.has(QStringLiteral("--kind"))) {
        // The letter is normalised (" r " becomes "R") before the lookup, and this normalised form
        // is what the rows' druh is compared against below.
        kind = a.value(QStringLiteral("--kind")).trimmed().toUpper();
        if (!tz::acc::kindByLetter(kind))
            throw ArgumentError(QStringLiteral("Neznámý druh vázacího prostředku: %1 (možné: R, L, X, S, T, J)")
                                    .arg(a.value(QStringLiteral("--kind"))));
    }
    // the type recorded: the check due for each accessory, or one for all
    const QString type = a.has(QStringLiteral("--type")) ? a.value(QStringLiteral("--type")).trimmed().toLower()
                                                         : QStringLiteral("due");
    // The type is lowercased first, so "DUE" is accepted as "due".
    if (type != QLatin1String("1") && type != QLatin1String("3") && type != QLatin1String("due"))
        throw ArgumentError(QStringLiteral("Neznámý typ prohlídky: %1 (možné: 1, 3, due)")
                                .arg(a.value(QStringLiteral("--type"))));
    const QString provedl = a.value(QStringLiteral("--provedl")).trimmed();
    const QString provedlFirma = a.value(QStringLiteral("--provedl-firma")).trimmed();

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    tz::acc::MassInspection mass(dm);
    // The firma problem is checked first, so when both names are wrong only the company message is
    // thrown.
    for (const QString &p : {mass.firmaProblem(provedlFirma), mass.provedlProblem(provedl)})
        if (!p.isEmpty())
            throw ArgumentError(p);

    // the due list as the planning page shows it for that day
    dm.setSelectedCompany(firma);
    MainState st(dm);
    // The register, page and date are all set before refresh(), and planningList() is read only
    // after refresh().
    st.setRegister(MainState::registerNames()[0]);
    st.setPage(Page::Planning);
    st.setPlanDate(date);
    st.refresh();
    QVector<tz::acc::MassRow> rows = tz::acc::rowsOfDueList(*st.planningList());
    if (!kind.isEmpty())
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&kind](const tz::acc::MassRow &r) { return r.druh != kind; }),
                   rows.end());
    // With "1" or "3", every remaining row's type is overwritten; with "due", each row keeps the
    // type that rowsOfDueList gave it.
    if (type != QLatin1String("due"))
        for (tz::acc::MassRow &r : rows)
            r.type = type;

    const tz::acc::MassOutcome outcome = mass.record(rows, date, provedlFirma, provedl);
    // The exit code is 1 only when nothing was inspected and at least one row was skipped; zero
    // inspected with nothing skipped still gives 0.
    out << outcome.summary() << "\n";
    // every accessory of the list skipped: nothing was recorded, which a
    // script must not take for success
    return outcome.inspected == 0 && !outcome.skipped.isEmpty() ? 1 : 0;
}

} // namespace tz::app
