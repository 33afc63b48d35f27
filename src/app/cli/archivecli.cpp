#include "archivecli.h"

#include "archive.h"
#include "cliargs.h"
#include "db.h"
#include "program.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>

namespace tz::app {

const char *const kArchiveUsage =
    "  tavozz-cli archive DIR --out SOUBOR.zip\n"
    "                                        archivace dat: databáze a rozvržení seznamů do archivu ZIP\n"
    "  tavozz-cli restore DIR SOUBOR.zip --yes\n"
    "                                        obnova dat z archivu (přepíše všechna data; --yes ji potvrzuje)\n"
    "  (DIR: datový adresář, složka programu nebo postgresql://uživatel:heslo@server:port/databáze[?schema=jméno])\n";

namespace {

// A data directory, a program folder, or a PostgreSQL database given as
// postgresql://user:password@host:port/database?schema=name.
void openTarget(tz::db::Database &db, const QString &target)
{
    if (!target.startsWith(QLatin1String("postgresql://")) && !target.startsWith(QLatin1String("postgres://"))) {
        openDataPath(db, target);
        return;
    }
    const QUrl url(target);
    const QString name = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || name.isEmpty())
        throw tz::cli::ArgumentError(QStringLiteral("Chybná adresa databáze: %1").arg(url.toDisplayString(QUrl::RemovePassword)));
    const QString schema = QUrlQuery(url).queryItemValue(QStringLiteral("schema"));
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!schema.isEmpty() && !ident.match(schema).hasMatch())
        throw tz::cli::ArgumentError(QStringLiteral("Chybné jméno schématu: %1").arg(schema));
    db.openPostgres(url.host(), url.port(5432), name, url.userName(), url.password());
    if (!schema.isEmpty()) {
        db.exec(QStringLiteral("set search_path to %1").arg(schema));
        db.refreshCatalog();
    }
}

// Ctrl+C or a SIGTERM during an archive or a restore: the handler only notes
// the signal; the work sees it at its next step, stops, removes its temporary
// files and the command exits with 128 + the signal's number. A second signal
// ends the process at once (the handler is reset by the first).
volatile std::sig_atomic_t g_signal = 0;

extern "C" void noteSignal(int sig) { g_signal = sig; }

class StopOnSignal
{
public:
    StopOnSignal()
    {
        g_signal = 0;
        struct sigaction sa = {};
        sa.sa_handler = noteSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &sa, &m_oldInt);
        sigaction(SIGTERM, &sa, &m_oldTerm);
    }
    ~StopOnSignal()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopOnSignal(const StopOnSignal &) = delete;
    StopOnSignal &operator=(const StopOnSignal &) = delete;

    static bool requested() { return g_signal != 0; }
    static int exitCode() { return 128 + int(g_signal); }

private:
    struct sigaction m_oldInt = {}, m_oldTerm = {};
};

} // namespace

int archiveCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--out", Option::Value, true}});
    a.expectPositional(1, 1, {"DIR"});
    const QString zipPath = a.value(QStringLiteral("--out")).trimmed();
    if (zipPath.isEmpty() || QFileInfo(zipPath).isDir())
        throw tz::cli::ArgumentError(QStringLiteral("Chybné jméno archivu: %1").arg(zipPath));
    tz::db::Database d;
    openTarget(d, a.positional(0));
    const StopOnSignal stopOnSignal;
    const ArchiveResult r = makeArchive(ArchiveSource::of(d), zipPath,
                                        [](const QString &, qint64, qint64) { return !StopOnSignal::requested(); });
    const QStringList messages = r.messages();
    for (int i = 0; i < messages.size(); ++i)
        (i == 0 && r.ok ? out : err) << messages[i] << "\n";
    if (r.ok)
        out << "Archiv: " << QFileInfo(zipPath).absoluteFilePath() << "\n";
    if (StopOnSignal::requested() && !r.ok)
        return StopOnSignal::exitCode();
    return r.ok ? 0 : 1;
}

int restoreCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--yes", Option::Flag}});
    a.expectPositional(2, 2, {"DIR", "SOUBOR.zip"});
    const QString zipPath = a.positional(1);
    if (!a.has(QStringLiteral("--yes")))
        throw tz::cli::ArgumentError(QStringLiteral("Obnova z archivu přepíše všechna data; potvrďte ji volbou --yes. Data se nezměnila."));
    if (!QFileInfo(zipPath).isFile())
        throw tz::cli::ArgumentError(QStringLiteral("Archiv %1 neexistuje.").arg(zipPath));
    tz::db::Database d;
    openTarget(d, a.positional(0));
    const StopOnSignal stopOnSignal;
    const RestoreResult r = restoreArchive(d, zipPath, true, [] { return StopOnSignal::requested(); });
    (r.changed ? out : err) << r.message << "\n";
    for (const QString &w : r.warnings)
        err << w << "\n";
    if (r.cancelled)
        return StopOnSignal::exitCode();
    return r.ok ? 0 : 1;
}

} // namespace tz::app
