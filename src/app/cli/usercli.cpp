/*
 * Implements the web service account commands. "list" opens the database and prints the accounts
 * as tab-separated rows. The other commands need DIR and a valid LOGIN. "add" requires a role and,
 * for customers only, a company, reads a password from standard input, stores its hash and gives
 * customers a calendar token. "passwd", "remove" and "feed-renew" first look up an existing
 * account. Every database access goes through open(), which applies the schema step right after
 * connecting.
 */
#include "usercli.h"

#include "cliargs.h"
#include "db.h"
#include "passwordhash.h"
#include "program.h"
#include "webaccounts.h"

#include <QDate>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace tz::app {

const char *const kUserUsage =
    "  tavozz-cli user add DIR LOGIN --role technik|zakaznik [--firma N]\n"
    "                                        založí účet webové služby (heslo ze standardního vstupu;\n"
    "                                        zákazník vidí jen svou firmu N)\n"
    "  tavozz-cli user list DIR              vypíše účty webové služby\n"
    "  tavozz-cli user passwd DIR LOGIN      nastaví nové heslo účtu (ze standardního vstupu)\n"
    "  tavozz-cli user remove DIR LOGIN      odstraní účet\n"
    "  tavozz-cli user feed-renew DIR LOGIN  vydá nový tajný odkaz kalendáře účtu (starý přestane platit)\n";

namespace {

// The length is counted in QString characters.
constexpr int kMinPasswordLength = 8;

// One line of standard input; on a terminal asked for without echo.
QString readPassword(QTextStream &in, QTextStream &err, const QString &prompt)
{
    // The prompt and the echo change apply only when standard input is a terminal; piped input is
    // read as is, with no prompt.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << prompt;
        err.flush();
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Echo is turned off at once, so the typed password is not shown.
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QString line = in.readLine();
    if (terminal) {
        // The saved settings are restored after reading. A newline goes to err because the user's
        // Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << "\n";
        err.flush();
    }
    // A trailing carriage return is removed, so input from a file with CRLF line endings does not
    // end the password with "\r".
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

bool acceptable(const QString &password, QTextStream &err)
{
    if (password.size() < kMinPasswordLength) {
        err << "Heslo musí mít aspoň " << kMinPasswordLength << " znaků (čte se ze standardního vstupu, jeden řádek).\n";
        return false;
    }
    return true;
}

// Opens the data and applies the schema step for today's date before any account is read or
// written.
void open(tz::db::Database &d, const QString &dir)
{
    openDataPath(d, dir);
    applySchemaStep(d, QDate::currentDate());
}

} // namespace

QString feedPath(const QString &token)
{
    return QStringLiteral("/kalendar/%1.ics").arg(token);
}

int userCli(const QStringList &args, QTextStream &in, QTextStream &out, QTextStream &err)
{
    using tz::cli::ArgumentError;
    using tz::cli::Option;
    const QString sub = args.value(0);
    // The options are parsed once for all subcommands; which subcommand may use them is checked
    // below.
    const tz::cli::Arguments a(args.mid(1), {{"--role", Option::Value}, {"--firma", Option::Value}});
    if (sub == QLatin1String("list")) {
        a.expectPositional(1, 1, {"DIR"});
        tz::db::Database d;
        open(d, a.positional(0));
        out << "LOGIN\tROLE\tFIRMA\tKALENDAR\n";
        for (const tz::db::WebAccount &acc : tz::db::webAccounts(d))
            out << acc.login << "\t" << tz::db::webRoleName(acc.role) << "\t"
                << (acc.role == tz::db::WebRole::Customer ? QString::number(acc.firma) : QString()) << "\t"
                << (acc.feedToken.isEmpty() ? QStringLiteral("ne") : QStringLiteral("ano")) << "\n";
        return 0;
    }
    if (sub != QLatin1String("add") && sub != QLatin1String("passwd") && sub != QLatin1String("remove")
        && sub != QLatin1String("feed-renew"))
        throw ArgumentError(sub.isEmpty() ? QStringLiteral("Chybí příkaz účtů (add, list, passwd, remove, feed-renew).")
                                          : QStringLiteral("Neznámý příkaz účtů: %1 (možné: add, list, passwd, remove, feed-renew)").arg(sub));
    a.expectPositional(2, 2, {"DIR", "LOGIN"});
    const QString login = a.positional(1);
    // An empty text means the login is acceptable; otherwise it is the reason, thrown as an
    // argument error.
    const QString why = tz::db::checkWebLogin(login);
    if (!why.isEmpty())
        throw ArgumentError(why);
    // For example, "user passwd DIR bob --firma 3" is refused.
    if (sub != QLatin1String("add") && (a.has(QStringLiteral("--role")) || a.has(QStringLiteral("--firma"))))
        throw ArgumentError(QStringLiteral("Volby --role a --firma patří jen k příkazu user add."));

    if (sub == QLatin1String("add")) {
        if (!a.has(QStringLiteral("--role")))
            throw ArgumentError(QStringLiteral("Chybí volba --role technik|zakaznik."));
        const auto role = tz::db::webRoleOfName(a.value(QStringLiteral("--role")));
        if (!role)
            throw ArgumentError(QStringLiteral("Neznámá role: %1 (možné: technik, zakaznik)").arg(a.value(QStringLiteral("--role"))));
        int firma = 0;
        // A customer must have a company in 1–998. A technician may not have one and keeps the
        // company 0.
        if (*role == tz::db::WebRole::Customer) {
            if (!a.has(QStringLiteral("--firma")))
                throw ArgumentError(QStringLiteral("Účet zákazníka patří jedné firmě: chybí volba --firma N."));
            firma = tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998);
        } else if (a.has(QStringLiteral("--firma"))) {
            throw ArgumentError(QStringLiteral("Technik není vázán na firmu: volba --firma patří jen k roli zakaznik."));
        }
        tz::db::Database d;
        open(d, a.positional(0));
        // The login is checked before the password prompt, so no password is asked for a login
        // that is already taken.
        if (tz::db::findWebAccount(d, login)) {
            err << "Účet " << login << " již existuje; nic se nemění.\n";
            return 1;
        }
        const QString password = readPassword(in, err, QStringLiteral("Heslo: "));
        if (!acceptable(password, err))
            return 1;
        tz::db::WebAccount acc;
        acc.login = login;
        acc.role = *role;
        acc.firma = firma;
        acc.passwordHash = tz::hashPassword(password.toUtf8());
        // Only customer accounts get a calendar token when created; "list" shows it as ano or ne.
        if (acc.role == tz::db::WebRole::Customer)
            acc.feedToken = tz::randomToken();
        // A database error while storing is printed, and the command exits with 1.
        try {
            tz::db::addWebAccount(d, acc);
        } catch (const tz::db::Error &e) {
            err << e.userText() << "\n";
            return 1;
        }
        out << "Založen účet " << login << " (" << tz::db::webRoleName(acc.role)
            << (acc.role == tz::db::WebRole::Customer ? QStringLiteral(", firma %1").arg(firma) : QString()) << ")\n";
        return 0;
    }

    tz::db::Database d;
    open(d, a.positional(0));
    // The account is looked up once and shared by passwd, remove and feed-renew.
    const auto acc = tz::db::findWebAccount(d, login);
    if (!acc) {
        err << "Účet " << login << " neexistuje.\n";
        return 1;
    }
    if (sub == QLatin1String("passwd")) {
        const QString password = readPassword(in, err, QStringLiteral("Nové heslo: "));
        if (!acceptable(password, err))
            return 1;
        tz::db::setWebPasswordHash(d, login, tz::hashPassword(password.toUtf8()));
        out << "Heslo účtu " << login << " změněno.\n";
        return 0;
    }
    if (sub == QLatin1String("remove")) {
        tz::db::removeWebAccount(d, login);
        out << "Účet " << login << " odstraněn.\n";
        return 0;
    }
    // feed-renew
    if (acc->role != tz::db::WebRole::Customer) {
        err << "Kalendář termínů má jen účet zákazníka; " << login << " je technik.\n";
        return 1;
    }
    // A fresh token replaces the stored one. A token "abc" is printed as "/kalendar/abc.ics".
    const QString token = tz::randomToken();
    tz::db::setWebFeedToken(d, login, token);
    out << "Nový odkaz kalendáře účtu " << login << ": " << feedPath(token) << "\n"
        << "(připojte jej za adresu webové služby; předchozí odkaz již neplatí)\n";
    return 0;
}

} // namespace tz::app
