#include "archivecli.h"

#include "archive.h"
#include "cliargs.h"
#include "db.h"
#include "program.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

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
    const ArchiveResult r = makeArchive(ArchiveSource::of(d), zipPath);
    const QStringList messages = r.messages();
    for (int i = 0; i < messages.size(); ++i)
        (i == 0 && r.ok ? out : err) << messages[i] << "\n";
    if (r.ok)
        out << "Archiv: " << QFileInfo(zipPath).absoluteFilePath() << "\n";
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
    const RestoreResult r = restoreArchive(d, zipPath, true);
    (r.changed ? out : err) << r.message << "\n";
    for (const QString &w : r.warnings)
        err << w << "\n";
    return r.ok ? 0 : 1;
}

} // namespace tz::app
