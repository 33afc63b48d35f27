/*
 * Locates or creates the program's data directory and installs the database from SQL scripts built
 * into the program as Qt resources. splitSqlScript cuts a script into statements, and runScript
 * runs them one by one. installSchema runs the schema script, passing each statement through
 * schemaDdl for the backend, and then the code tables. loadDemoData runs the demo rows. Each
 * install runs in one transaction that is committed after its last script.
 */
#include "datadir.h"
#include "sqltranslate.h"

#include <QDir>
#include <QFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the data resource is registered from this
// file-level function.
static void initDataResources()
{
    Q_INIT_RESOURCE(data);
}

namespace tz::db {

// Looks only at direct subdirectories of programDir. When both Datazz and DATAZZ exist, the exact
// spelling wins. The result is empty when nothing matches.
QString findDataDir(const QString &programDir)
{
    QDir dir(programDir);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // an exact spelling first, then any letter case
    for (const QString &e : entries)
        if (e == QLatin1String("Datazz"))
            return dir.filePath(e);
    for (const QString &e : entries)
        if (e.compare(QLatin1String("datazz"), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

// Reuses any directory findDataDir accepts. Otherwise it creates Datazz and throws Error with the
// native path when mkpath fails.
QString ensureDataDir(const QString &programDir)
{
    QString d = findDataDir(programDir);
    if (!d.isEmpty())
        return d;
    QDir dir(programDir);
    if (!dir.mkpath(QStringLiteral("Datazz")))
        throw Error(QStringLiteral("Datový adresář nelze vytvořit: %1").arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Datazz")))));
    return dir.filePath(QStringLiteral("Datazz"));
}

// A ';' inside a quoted literal such as 'a;b' does not end a statement, and a doubled quote
// ('it''s') stays inside the literal. Statements are trimmed, empty ones are dropped, and text
// after the last ';' is kept.
QStringList splitSqlScript(const QString &script)
{
    QStringList out;
    QString cur;
    QChar quote;
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                if (i + 1 < n && script.at(i + 1) == quote) {
                    cur += script.at(++i);
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        // A -- comment is skipped up to its newline and replaced by one newline, so the
        // statement's lines stay apart.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

static QString resourceText(const QString &name)
{
    initDataResources();
    QFile f(QStringLiteral(":/tavozz/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Instalační data %1 chybí v programu.").arg(name));
    return QString::fromUtf8(f.readAll());
}

bool isEmptyDatabase(const Database &db)
{
    return !db.hasTable(QStringLiteral("firmy")) && !db.hasTable(QStringLiteral("basic"));
}

// The guard turns deferral off when the function ends, even when exec throws.
static void runScript(Database &db, const QString &script, bool ddl)
{
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    // the tables of a script are read into the catalogue once, at its end
    struct Deferred
    {
        Database &db;
        ~Deferred() { db.setCatalogDeferred(false); }
    } deferred{db};
    db.setCatalogDeferred(ddl);
    for (const QString &st : splitSqlScript(script))
        db.exec(ddl ? schemaDdl(st, pg) : st);
}

void installSchema(Database &db)
{
    Transaction tx(db, true);
    runScript(db, resourceText(QStringLiteral("schema.sql")), true);
    db.refreshCatalog();
    runScript(db, resourceText(QStringLiteral("codetables.sql")), false);
    tx.commit();
    db.refreshCatalog();
}

void loadDemoData(Database &db)
{
    Transaction tx(db, true);
    runScript(db, resourceText(QStringLiteral("demo.sql")), false);
    tx.commit();
}

} // namespace tz::db
