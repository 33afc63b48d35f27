/*
 * Finds the program folder and opens the program's database from it, from a directory given
 * directly, or from a server named in the settings file, then brings an opened database's schema
 * up to what the program reads. ProgramFolder resolves each path below its folder one part at a
 * time without regard to letter case, so files stored with other casing are still found.
 * openDataPath tries a server URL first, then a directory holding the database file, then a
 * program folder holding a data directory. openDataDirectory creates and installs the schema only
 * when asked. applySchemaStep runs the column completions on every call inside one transaction and
 * records its versioned step once in TAVOZZ_X.
 */
#include "program.h"

#include <QRegularExpression>
#include "datadir.h"
#include "sqltranslate.h"
#include "submissions.h"
#include "webaccounts.h"
#include "inifile.h"

#include <QDir>
#include <QFileInfo>

namespace tz::app {

ProgramFolder ProgramFolder::current()
{
    return ProgramFolder(QDir::currentPath());
}

ProgramFolder ProgramFolder::enterAtStart(QString *error)
{
    // Cleared first, so an empty text means the folder was entered even when the caller reuses a
    // string that held an earlier reason.
    if (error)
        error->clear();
    const ProgramFolder here = current();
    const QString home = QDir::cleanPath(QDir::homePath());
    // Any one of three conditions keeps the current directory: it is not the home folder, it holds
    // a data directory, or it holds a settings file. Only a bare home folder moves on; a start in
    // ~/work returns that folder unchanged.
    if (QDir::cleanPath(here.dir()) != home || !here.dataDir().isEmpty() || QFileInfo::exists(here.iniPath()))
        return here;
    const QString named = qEnvironmentVariable("TAVOZZ_HOME");
    // A relative TAVOZZ_HOME is taken below the home folder ("tz" gives ~/tz); an absolute one is
    // kept as it is.
    const QString dir = QDir::cleanPath(named.isEmpty() ? home + QStringLiteral("/TavoZZ") : QDir(home).absoluteFilePath(named));
    // mkpath also succeeds for a folder that exists already; if either step fails, the folder
    // before is returned with the reason.
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir)) {
        if (error)
            *error = QStringLiteral("Složku programu %1 nelze vytvořit ani otevřít.").arg(dir);
        return here;
    }
    // Read again, so the result is the directory just entered.
    return current();
}

ProgramFolder::ProgramFolder(const QString &dir) : m_dir(QDir(dir).absolutePath())
{
    // Trailing slashes are cut but a lone "/" is kept, so "/data/" becomes "/data" and the root
    // stays the root.
    while (m_dir.size() > 1 && m_dir.endsWith(QLatin1Char('/')))
        m_dir.chop(1);
}

QString ProgramFolder::path(const QString &relative) const
{
    // each part of the path is matched without regard to letter case
    QString cur = m_dir;
    // Backslashes become slashes, so stored names such as "sablony\\x" work. Empty parts are
    // dropped, so "a//b" is the same as "a/b".
    const QStringList parts = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == QLatin1String("."))
            continue;
        QDir d(cur);
        QString found;
        // The exact name is tried first. Only when it is missing is the directory listed and its
        // first entry equal to the part ignoring case taken.
        if (d.exists(p)) {
            found = p;
        } else {
            // Hidden entries are listed so dot-files can match; "." and ".." are left out.
            const QStringList entries = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &e : entries)
                if (e.compare(p, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        // A part with no match is kept as given, and every later part is looked for in a directory
        // that does not exist, so it stays as given too. The result then names where the file
        // would be: "Reports/PVP.pts" finds an existing "reports/pvp.pts", else ends in
        // ".../Reports/PVP.pts".
        cur = d.filePath(found.isEmpty() ? p : found);
    }
    return cur;
}

QString ProgramFolder::iniPath() const { return path(QStringLiteral("tavozz.ini")); }
QString ProgramFolder::reportsDir() const { return path(QStringLiteral("reports")); }
QString ProgramFolder::manualPath() const
{
    const tz::InstalledFile f = findInstalled(QStringLiteral("NavodTavoZZ.pdf"));
    // Whatever findInstalled finds wins; otherwise the path below the program folder is returned
    // even when no such file is there.
    return f.found() ? f.path : path(QStringLiteral("NavodTavoZZ.pdf"));
}
QString ProgramFolder::dataDir() const { return tz::db::findDataDir(m_dir); }

void openDataDirectory(tz::db::Database &db, const ProgramFolder &folder, bool create, bool *created)
{
    QString dir = folder.dataDir();
    bool fresh = false;
    if (dir.isEmpty()) {
        // Without `create`, a missing data directory is an error naming the program folder.
        if (!create)
            throw tz::db::Error(QStringLiteral("Datový adresář Datazz nebyl nalezen ve složce %1.").arg(folder.dir()));
        dir = tz::db::ensureDataDir(folder.dir());
    }
    // The database file decides freshness, also for a data directory that already existed.
    fresh = !QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(tz::db::Database::FileName)));
    if (fresh && !create)
        throw tz::db::Error(QStringLiteral("V datovém adresáři %1 nejsou data programu.").arg(dir));
    db.openSqlite(dir);
    // An existing but empty database also gets the schema and is reported as created.
    if (fresh || tz::db::isEmptyDatabase(db)) {
        tz::db::installSchema(db);
        fresh = true;
    }
    if (created)
        *created = fresh;
}

void openDataPath(tz::db::Database &db, const QString &path)
{
    // A URL is never treated as a folder. A directory that itself holds the database file is
    // opened directly; anything else is taken as a program folder and is never created.
    if (tz::db::isServerUrl(path)) {
        openServerDatabase(db, tz::db::parseServerUrl(path));
        return;
    }
    if (QFileInfo::exists(QDir(path).filePath(QString::fromLatin1(tz::db::Database::FileName)))) {
        db.openSqlite(path);
        return;
    }
    openDataDirectory(db, ProgramFolder(path), false);
}

ProgramFolder programFolderOf(const QString &dataPath)
{
    if (tz::db::isServerUrl(dataPath))
        return ProgramFolder::current();
    // Mirrors openDataPath: a directory holding the database file is a data directory, so its
    // parent is the program folder.
    const QString dir = QDir::cleanPath(QDir(dataPath).absolutePath());
    if (QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(tz::db::Database::FileName))))
        return ProgramFolder(QFileInfo(dir).absolutePath());
    return ProgramFolder(dataPath);
}

tz::db::ServerAddress configuredServer(const ProgramFolder &folder)
{
    tz::IniFile ini(folder.iniPath());
    ini.load();
    // An unreadable file raises Error. Missing keys give empty texts and port 0, which leaves the
    // address empty.
    if (!ini.error().isEmpty())
        throw tz::db::Error(ini.error());
    const QString section = QStringLiteral("Databaze");
    tz::db::ServerAddress a;
    a.host = ini.readString(section, QStringLiteral("host")).trimmed();
    a.port = ini.readInteger(section, QStringLiteral("port"), 0);
    a.database = ini.readString(section, QStringLiteral("database")).trimmed();
    a.user = ini.readString(section, QStringLiteral("user")).trimmed();
    a.schema = ini.readString(section, QStringLiteral("schema")).trimmed();
    a.service = ini.readString(section, QStringLiteral("service")).trimmed();
    return a;
}

void openServerDatabase(tz::db::Database &db, const tz::db::ServerAddress &address)
{
    tz::db::openServer(db, address);
    if (tz::db::isEmptyDatabase(db)) {
        // Closed before raising, so the caller's Database is not left open on a database without
        // the tables. The URL fills both %1 places of the message.
        db.close();
        throw tz::db::Error(QStringLiteral("Databáze %1 neobsahuje tabulky programu. Založte je příkazem\n"
                                           "tavozz-cli init %1")
                                .arg(address.url()));
    }
}

QString layoutFolder(const ProgramFolder &folder, const tz::db::Database &db)
{
    // SQLite layouts travel with the data; a server's layouts stay with each workstation's program
    // folder.
    return db.backend() == tz::db::Database::Backend::SQLite ? db.dataDir() : folder.dir();
}

namespace {

// Text columns made wider after databases were created with them. A server
// database keeps the width it was made with and would refuse longer values;
// SQLite does not enforce widths, so only the server's columns are widened.
void widenTextColumns(tz::db::Database &db)
{
    if (db.backend() != tz::db::Database::Backend::PostgreSQL)
        return;
    static const struct
    {
        const char *table, *column;
        int size;
    } wider[] = {{"zz_revize", "CisZapisu2", 15}, {"zz_revize", "Provedl", 40}, {"prilohy", "CESTA", 1024}};
    bool changed = false;
    for (const auto &w : wider) {
        const tz::db::TableInfo *t = db.table(QString::fromLatin1(w.table));
        const tz::db::ColumnInfo *c = t ? t->column(QString::fromLatin1(w.column)) : nullptr;
        // Skipped when the table or column is missing, the column is not text, its width is
        // unknown (0 or less) or already at least the target. A Provedl of 30 is widened to 40;
        // one of 40 or 50 is left as it is, so running again changes nothing.
        if (!c || c->type != tz::db::FieldType::String || c->size <= 0 || c->size >= w.size)
            continue;
        // names from the fixed list above, never from input
        db.exec(QStringLiteral("alter table %1 alter column %2 type varchar(%3)")
                    .arg(t->name, c->name)
                    .arg(w.size));
        changed = true;
    }
    // The catalogue is read once after all changes, so later steps see the new widths.
    if (changed)
        db.refreshCatalog();
}

// The function catalogue of persons says which parts of a function row apply
// (certificate, trainings, medical checks) and the default intervals. Older
// databases lack these columns: they are added empty, which offers every part
// as before.
void completeFunctionCatalogue(tz::db::Database &db)
{
    const tz::db::TableInfo *t = db.table(QStringLiteral("l_funkce"));
    if (!t)
        return;
    static const struct
    {
        const char *column, *type;
    } columns[] = {{"Prukaz", "BOOLEAN"}, {"Skoleni", "BOOLEAN"}, {"Prohlidka", "BOOLEAN"},
                   {"Interval_Skol", "SMALLINT"}, {"Interval_Prohl", "SMALLINT"}};
    // the missing ones first: changing the table may read the catalogue anew
    QStringList missing;
    for (const auto &c : columns)
        if (!t->column(QString::fromLatin1(c.column)))
            missing << QStringLiteral("%1 %2").arg(QLatin1String(c.column), QLatin1String(c.type));
    // The generic types are passed through schemaDdl together with whether the backend is
    // PostgreSQL.
    for (const QString &column : missing)   // names and types from the fixed list above, never from input
        db.exec(tz::db::schemaDdl(QStringLiteral("alter table l_funkce add ") + column,
                                  db.backend() == tz::db::Database::Backend::PostgreSQL));
    if (!missing.isEmpty())
        db.refreshCatalog();
}

// The organisation's town has a column of its own; older databases get it
// empty.
void completeOrganisation(tz::db::Database &db)
{
    const tz::db::TableInfo *t = db.table(QStringLiteral("Uzivatel"));
    if (!t || t->column(QStringLiteral("Mesto")))
        return;
    db.exec(tz::db::schemaDdl(QStringLiteral("alter table Uzivatel add Mesto STRING(30)"),
                              db.backend() == tz::db::Database::Backend::PostgreSQL));
    db.refreshCatalog();
}

// Whether a company gets the due dates by e-mail (tavozz-cli remind): a
// switch of its own, off for every company of an older database.
void completeCompanies(tz::db::Database &db)
{
    const tz::db::TableInfo *t = db.table(QStringLiteral("firmy"));
    if (!t || t->column(QStringLiteral("Upozorneni")))
        return;
    db.exec(tz::db::schemaDdl(QStringLiteral("alter table firmy add Upozorneni BOOLEAN"),
                              db.backend() == tz::db::Database::Backend::PostgreSQL));
    // Set explicitly right after adding, so existing rows hold false rather than no value.
    db.exec(QStringLiteral("update firmy set Upozorneni = :off"), tz::db::Params{{"off", false}});
    db.refreshCatalog();
}

// A construction's operated cranes ("Provozovaný jeřáb 1" to 4) hold the
// cranes' evidence numbers, which are texts ("MJ-01"); older databases made
// them small whole numbers. The numbers stored stay, as texts.
void craneNumbersAsText(tz::db::Database &db)
{
    const tz::db::TableInfo *t = db.table(QStringLiteral("ok_basic"));
    if (!t)
        return;
    static const char *const cranes[] = {"J1", "J2", "J3", "J4"};
    // The table counts as old when any of the four columns is numeric. With none numeric, or none
    // present, nothing happens.
    bool numeric = false;
    for (const char *c : cranes)
        if (const tz::db::ColumnInfo *ci = t->column(QString::fromLatin1(c)))
            numeric = numeric || tz::db::isNumeric(ci->type);
    if (!numeric)
        return;
    const QString table = t->name;
    if (db.backend() == tz::db::Database::Backend::PostgreSQL) {
        // Only the numeric columns are altered; text ones are left alone.
        for (const char *c : cranes)   // names from the fixed list above, never from input
            if (const tz::db::ColumnInfo *ci = t->column(QString::fromLatin1(c)); ci && tz::db::isNumeric(ci->type))
                db.exec(QStringLiteral("alter table %1 alter column %2 type varchar(20)").arg(table, ci->name));
        db.refreshCatalog();
        return;
    }
    // SQLite changes a column's type only by making the table anew: the same
    // table with text columns, the rows copied, then put in its place
    const QString ddl = db.scalar(QStringLiteral("select sql from sqlite_master where type = 'table' and name = :n"),
                                  tz::db::Params{{"n", table}})
                            .toString();
    QString made = ddl;
    // Only declarations written as "J1 smallint" (any case, whole words) are changed. Any other
    // numeric declaration leaves the text unchanged, and the step stops below.
    for (const char *c : cranes)
        made.replace(QRegularExpression(QStringLiteral("\\b%1\\s+smallint\\b").arg(QLatin1String(c)),
                                        QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("%1 varchar(20)").arg(QLatin1String(c)));
    static const QRegularExpression head(QStringLiteral("^\\s*create\\s+table\\s+\"?\\w+\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The rebuild is skipped unless a declaration was replaced and the stored DDL begins with
    // "create table" and a name that can be swapped.
    if (made == ddl || !head.match(made).hasMatch())
        return;
    const QString fresh = table + QStringLiteral("_tz_new");
    made.replace(head, QStringLiteral("create table ") + fresh);
    db.exec(made);
    // "select *" works because the new table comes from the same DDL, with the same columns in the
    // same order.
    db.exec(QStringLiteral("insert into %1 select * from %2").arg(fresh, table));
    db.exec(QStringLiteral("drop table %1").arg(table));
    db.exec(QStringLiteral("alter table %1 rename to %2").arg(fresh, table));
    db.refreshCatalog();
}

} // namespace

SchemaStep applySchemaStep(tz::db::Database &db, const QDate &today)
{
    using tz::db::Params;
    // Every change below runs in this one transaction, committed only at the two returns.
    tz::db::Transaction tx(db, true);
    // The completions run on every call, before the version check, so a database already at step 1
    // still gains newer columns.
    widenTextColumns(db);
    completeFunctionCatalogue(db);
    completeOrganisation(db);
    completeCompanies(db);
    tz::db::completeSubmissionTables(db);
    tz::db::ensureWebTables(db);
    craneNumbersAsText(db);
    if (!db.hasTable(QStringLiteral("TAVOZZ_X")))
        db.exec(QStringLiteral("create table TAVOZZ_X(verze integer, datum date)"));
    // Counts the rows of version 1. Any such row means the step was made, and the completions
    // alone are committed.
    const int applied = db.scalar(QStringLiteral("Select count(*) from TAVOZZ_X where verze=:verze"), Params{{"verze", 1}}).toInt();
    if (applied > 0) {
        tx.commit();
        return SchemaStep::AlreadyApplied;
    }
    const tz::db::TableInfo *firmy = db.table(QStringLiteral("firmy"));
    // IDFIR is added only when firmy exists and lacks it.
    if (firmy && !firmy->column(QStringLiteral("IDFIR")))
        db.exec(QStringLiteral("Alter table FIRMY add IDFIR Char(20)"));
    // The row with today's date marks the step as made for later starts.
    db.exec(QStringLiteral("Insert into TAVOZZ_X (verze,datum) values ( 1, :datum)"), Params{{"datum", today}});
    tx.commit();
    return SchemaStep::Applied;
}

} // namespace tz::app
