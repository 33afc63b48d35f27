/*
 * Implements the "remind" and "remind-set" commands. remindCli reads the mail settings from the
 * ini file of the data folder's program folder, then collects the pending reminders for a window
 * of days and for one company or all of them. It composes one message per reminder and either
 * prints it (dry run) or sends it, counting sent and failed mails. remindSetCli brings the
 * database schema up to date before switching a company's flag, then warns when a switched-on
 * company has no usable address. Both commands take DIR as their first positional argument and
 * report on the out and err streams.
 */
#include "remindcli.h"

#include "cliargs.h"
#include "db.h"
#include "inifile.h"
#include "program.h"
#include "reminders.h"

#include <QDate>

namespace tz::app {

const char *const kRemindUsage =
    "  tavozz-cli remind DIR --days N [--firma N] [--dry-run]\n"
    "                                        pošle firmám se zapnutým upozorněním a e-mailem seznam\n"
    "                                        položek s termínem do N dnů (server v oddílu [Posta] souboru\n"
    "                                        tavozz.ini; --dry-run zprávy jen vypíše)\n"
    "  tavozz-cli remind-set DIR --firma N on|off\n"
    "                                        zapne nebo vypne firmě upozornění e-mailem\n";

namespace {

// Heading shared by the dry-run print and by the sent and failed lines: company 12 named "Abc"
// gives "Firma 12 (Abc)".
QString companyLabel(const Reminder &r)
{
    return QStringLiteral("Firma %1 (%2)").arg(QString::number(r.company), r.name);
}

} // namespace

int remindCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--days", Option::Value, true}, {"--firma", Option::Value}, {"--dry-run", Option::Flag}});
    a.expectPositional(1, 1, {"DIR"});
    // The range 0 to 3660 is passed to integerArgument together with the label used in its
    // message.
    const int days = tz::cli::integerArgument(a.value(QStringLiteral("--days")), QStringLiteral("Počet dnů"), 0, 3660);
    // Without --firma the value 999 is used. It lies outside the 1–998 range accepted for a named
    // company, so it never stands for one company.
    const int firma = a.has(QStringLiteral("--firma"))
        ? tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998)
        : 999;
    const bool dryRun = a.has(QStringLiteral("--dry-run"));

    tz::IniFile ini(programFolderOf(a.positional(0)).iniPath());
    ini.load();
    // A failed load stops the command before the database is opened.
    if (!ini.error().isEmpty()) {
        err << ini.error() << "\n";
        return 1;
    }
    QString problem;
    const MailSettings settings = readMailSettings(ini, &problem);
    // In a dry run a problem with the settings is ignored, because nothing is sent. The settings
    // are still used to compose the messages.
    if (!dryRun && !problem.isEmpty()) {
        err << problem << "\nUpozornění nebyla odeslána.\n";
        return 1;
    }

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    // One date is shared by pendingReminders and composeReminder, so the window and the message
    // text agree even when the run crosses midnight.
    const QDate today = QDate::currentDate();
    const QVector<Reminder> reminders = pendingReminders(d, days, firma, today);
    // An empty list is a success and exits with 0.
    if (reminders.isEmpty()) {
        out << "Žádná firma se zapnutým upozorněním a e-mailem nemá položky s termínem do " << days << " dnů.\n";
        return 0;
    }
    int sent = 0, failed = 0;
    for (const Reminder &r : reminders) {
        const MailMessage m = composeReminder(r, settings, today);
        // A dry run continues before sending, so sent and failed stay zero and the dry-run summary
        // below is used instead.
        if (dryRun) {
            out << "=== " << companyLabel(r) << " ===\n"
                << "Komu: " << r.recipients.join(QStringLiteral(", ")) << "\n"
                << "Předmět: " << m.subject << "\n\n"
                << m.body << "\n";
            continue;
        }
        // An empty result means the mail was sent; otherwise it holds the reason. A failure does
        // not stop the loop, so later companies still get their mail.
        const QString why = sendMail(settings, r.recipients, m.wire);
        if (why.isEmpty()) {
            ++sent;
            out << companyLabel(r) << ": odesláno na " << r.recipients.join(QStringLiteral(", ")) << ", položek "
                << r.items.size() << ".\n";
        } else {
            ++failed;
            err << companyLabel(r) << ": upozornění nebylo odesláno. " << why << "\n";
        }
    }
    if (dryRun) {
        out << "Zprávy nebyly odeslány (--dry-run), připraveno zpráv: " << reminders.size() << ".\n";
        return 0;
    }
    // With 3 sent and 1 failed this prints "Odesláno zpráv: 3, neodesláno: 1." and the exit code
    // is 1.
    out << "Odesláno zpráv: " << sent << (failed ? QStringLiteral(", neodesláno: %1").arg(failed) : QString()) << ".\n";
    return failed ? 1 : 0;
}

int remindSetCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::ArgumentError;
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--firma", Option::Value, true}});
    a.expectPositional(2, 2, {"DIR", "on|off"});
    const int firma = tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998);
    // The word is lowercased first, so "ON" and "Off" are accepted.
    const QString word = a.positional(1).toLower();
    if (word != QLatin1String("on") && word != QLatin1String("off"))
        throw ArgumentError(QStringLiteral("Zadejte on (zapnout) nebo off (vypnout), ne %1.").arg(a.positional(1)));
    const bool on = word == QLatin1String("on");
    tz::db::Database d;
    openDataPath(d, a.positional(0));
    // an older database gets the switch's column first, as at the window's start
    applySchemaStep(d, QDate::currentDate());
    // A false result means the company number is not in the register, and nothing has been
    // changed.
    if (!setRemindersOn(d, firma, on)) {
        err << "Firma " << firma << " v evidenci není; nic se nemění.\n";
        return 1;
    }
    out << "Firma " << firma << ": upozornění e-mailem " << (on ? "zapnuto" : "vypnuto") << ".\n";
    // The address is read after switching. The warning appears only when turning reminders on and
    // no valid address is found; the exit code stays 0.
    const QString email = d.scalar(QStringLiteral("select Email from firmy where PCFir = :f"), tz::db::Params{{"f", firma}}).toString();
    if (on && mailAddresses(email).isEmpty())
        out << "Firma zatím nemá v kartě platnou e-mailovou adresu; upozornění dostane, až ji bude mít.\n";
    return 0;
}

} // namespace tz::app
