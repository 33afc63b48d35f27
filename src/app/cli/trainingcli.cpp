/*
 * Records a training event over the persons on a day's planning list. The command checks the
 * function code against the training functions in the database, builds the due list through
 * MainState as the planning page would, and requires every --pass person to be on that list. It
 * then creates the event over all listed persons, marks the passed ones and confirms the event
 * with the function and date. If a database error occurs, the event is deleted and the error
 * rethrown. Finally it prints the outcome counts and the outcome text.
 */
#include "trainingcli.h"

#include "cliargs.h"
#include "datamodule.h"
#include "db.h"
#include "mainstate.h"
#include "program.h"
#include "trainingevent.h"

namespace tz::app {

const char *const kTrainingUsage =
    "  tavozz-cli training DIR --function DRUH --date DATUM [--firma N] [--pass OS_ID,...]\n"
    "                                        školení: osoby plánovacího seznamu ke dni (každá jednou)\n"
    "                                        se školí ve funkci DRUH (kód l_funkce); --pass: kdo vyhověl;\n"
    "                                        jen těm: poslední školení = DATUM, příští = DATUM + 30 dní\n"
    "                                        za měsíc (novější uložené školení zůstává); ostatní zůstávají\n"
    "                                        k proškolení\n";

int trainingCli(const QStringList &args, QTextStream &out, QTextStream &)
{
    using tz::cli::ArgumentError;
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--function", Option::Value, true},
                                      {"--date", Option::Value, true},
                                      {"--firma", Option::Value},
                                      {"--pass", Option::Values}});
    a.expectPositional(1, 1, {"DIR"});
    const QDate date = tz::cli::dateArgument(a.value(QStringLiteral("--date")));
    const int firma = a.has(QStringLiteral("--firma"))
        ? tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998)
        : 999;
    QList<int> passed;
    // --pass may be repeated and each value may hold a comma list: "--pass 3,7 --pass 9" gives 3,
    // 7 and 9. Empty pieces are skipped and each number must be at least 1.
    for (const QString &v : a.values(QStringLiteral("--pass")))
        for (const QString &id : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
            passed << tz::cli::integerArgument(id.trimmed(), QStringLiteral("Číslo osoby"), 1);
    const QString druh = a.value(QStringLiteral("--function")).trimmed();

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    // The same loop decides whether the code is known and collects all codes for the error
    // message.
    bool known = false;
    QStringList codes;
    for (const tz::per::FunctionDef &f : tz::per::trainingFunctions(d)) {
        codes << f.druh;
        known = known || f.druh == druh;
    }
    if (!known)
        throw ArgumentError(QStringLiteral("Neznámá funkce: %1 (možné: %2)").arg(druh, codes.join(QStringLiteral(", "))));

    // the due list as the planning page shows it for that day
    dm.setSelectedCompany(firma);
    MainState st(dm);
    // The state is set to the register, page and date before refresh, so planningList reflects the
    // chosen day.
    st.setRegister(MainState::registerNames()[2]);
    st.setPage(Page::Planning);
    st.setPlanDate(date);
    st.refresh();
    const QList<int> persons = tz::per::personsOfDueList(*st.planningList());
    // A passed person missing from the list is rejected before anything is written.
    for (int id : passed)
        if (!persons.contains(id))
            throw ArgumentError(QStringLiteral("Osoba č. %1 není v plánovacím seznamu ke dni %2.")
                                    .arg(id)
                                    .arg(a.value(QStringLiteral("--date"))));

    // The event covers every person on the list, not only those who passed.
    const int event = tz::per::createTrainingEvent(d, persons);
    tz::per::TrainingEventData data;
    data.druh = druh;
    data.od = date;
    tz::per::TrainingOutcome outcome;
    try {
        for (int id : passed)
            tz::per::setPassed(d, event, id, true);
        outcome = tz::per::confirmTrainingEvent(d, event, data);
    } catch (const tz::db::Error &) {
        // an event that could not be confirmed is not left behind
        tz::per::deleteTrainingEvent(d, event);
        throw;
    }
    out << QStringLiteral("Školení č. %1: účastníků %2, vyhovělo %3, posunuto školení %4, nevyhovělo %5, "
                          "novější školení ponecháno %6.")
               .arg(event)
               .arg(outcome.participants)
               .arg(outcome.passed)
               .arg(outcome.moved)
               .arg(outcome.notPassed)
               .arg(outcome.newerKept)
        << "\n" << tz::per::trainingOutcomeText(outcome, data) << "\n";
    return 0;
}

} // namespace tz::app
