/*
 * Runs a report definition over the result of a user-given select query and exports it to a file.
 * reportRun parses the arguments into RunArgs, checks the format and the shape of the query, maps
 * the code page name and locates the definition. It then installs a message handler that writes to
 * err for the duration of the run, opens the query as a dataset and wraps it in a DatasetSource.
 * TSestava.exportTo then writes the output. Argument errors exit with 2; a missing definition, a
 * failed query or a failed export exit with 1, and so does an export that completed while the data
 * source recorded a read error.
 */
#include "reportrun.h"

#include "dataset.h"
#include "datasetsource.h"
#include "db.h"
#include "cliargs.h"
#include "exporter.h"
#include "folders.h"
#include "program.h"
#include "sestava.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tz::app {

const char *const kReportRunUsage =
    "report run SOUBOR.pts --data DIR --sql \"select ...\" [--param TEXT]...\n"
    "                        --format pdf|html|txt|rtf|svg --out CESTA [--codepage ascii|cp867|cp852|cp1250]\n"
    "                                        sestava nad výsledkem dotazu do souboru\n";

namespace {

// The parsed options as texts. The format is already lowercased, the code page is kept as given
// and mapped later by codepage(), and the parameters keep their command-line order.
struct RunArgs {
    QString definition, data, sql, format, out, codepage;
    QStringList params;
};

// Reads the arguments; an empty text when they are complete, else the reason.
QString parse(const QStringList &args, RunArgs &a)
{
    using tz::cli::Option;
    // ArgumentError is caught here and turned into a returned message, so reportRun can print the
    // usage text and exit with 2 instead of letting the exception propagate.
    try {
        const tz::cli::Arguments given(args, {{"--data", Option::Value, true},
                                              {"--sql", Option::Value, true},
                                              {"--format", Option::Value, true},
                                              {"--out", Option::Value, true},
                                              {"--codepage", Option::Value},
                                              {"--param", Option::Values}});
        given.expectPositional(1, 1, {"SOUBOR.pts"});
        a.definition = given.positional(0);
        a.data = given.value(QStringLiteral("--data"));
        a.sql = given.value(QStringLiteral("--sql"));
        a.format = given.value(QStringLiteral("--format")).toLower();
        a.out = given.value(QStringLiteral("--out"));
        a.codepage = given.value(QStringLiteral("--codepage"));
        a.params = given.values(QStringLiteral("--param"));
    } catch (const tz::cli::ArgumentError &e) {
        return e.message();
    }
    // The format must be one of the exporter's formats, and the allowed list is quoted in the
    // message.
    if (!tz::rep::exportFormats().contains(a.format))
        return QStringLiteral("Neznámý výstupní formát: %1 (možné: %2)")
            .arg(a.format, tz::rep::exportFormats().join(QStringLiteral(", ")));
    // the report only reads: anything but a query is refused before the data is touched
    static const QRegularExpression query(QStringLiteral("^\\s*(select|with)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the start of the text is checked: leading spaces are allowed and the case is ignored.
    // So "  WITH t as (...) select ..." passes, while "update ..." is refused.
    if (!query.match(a.sql).hasMatch())
        return QStringLiteral("Dotaz --sql musí být příkaz select.");
    return {};
}

// The definition as given, else by its name in the "reports" of the data's
// program folder, else in those beside the programs.
tz::InstalledFile findDefinition(const RunArgs &a)
{
    // searched collects every folder looked in, for the not-found message in reportRun.
    tz::InstalledFile f;
    f.name = tz::installName(a.definition);
    const QFileInfo given(f.name);
    f.searched << given.absolutePath();
    // a device or a pipe given by its path is taken as given, for the loader
    // to refuse it with its reason
    if (given.exists() && !given.isDir()) {
        f.path = given.absoluteFilePath();
        return f;
    }
    // An absolute path that does not exist, or that names a directory, is not looked for
    // elsewhere; the result is returned with no path set.
    if (given.isAbsolute())
        return f;
    // A relative name is looked up through findReportDefinition, starting from the program folder
    // of the --data directory.
    const tz::InstalledFile installed = tz::findReportDefinition(programFolderOf(a.data).dir(), f.name);
    // The folders searched there are appended without duplicates, so the folder of the name as
    // given stays first in the message.
    for (const QString &dir : installed.searched)
        if (!f.searched.contains(dir))
            f.searched << dir;
    f.path = installed.path;
    return f;
}

// Maps a code page name, in any letter case, to the report's language constant, and sets *ok to
// false for an unknown name. An empty name gives slUndefined, while "cp1250" gives slCP1250, so
// leaving the option out differs from giving cp1250.
int codepage(const QString &name, bool *ok)
{
    *ok = true;
    const QString n = name.toLower();
    if (n.isEmpty() || n == QLatin1String("cp1250"))
        return n.isEmpty() ? tz::rep::slUndefined : tz::rep::slCP1250;
    if (n == QLatin1String("ascii"))
        return tz::rep::slASCII;
    if (n == QLatin1String("cp867"))
        return tz::rep::slCP867;
    if (n == QLatin1String("cp852"))
        return tz::rep::slCP852;
    *ok = false;
    // The value 0 comes with *ok set to false, so callers must test ok rather than the value.
    return 0;
}

} // namespace

int reportRun(const QStringList &args, QTextStream &out, QTextStream &err)
{
    RunArgs a;
    const QString wrong = parse(args, a);
    if (!wrong.isEmpty()) {
        err << wrong << "\nPoužití:\n  tavozz-cli " << kReportRunUsage;
        return 2;
    }
    bool cpOk = false;
    const int language = codepage(a.codepage, &cpOk);
    if (!cpOk) {
        err << "Neznámá znaková sada: " << a.codepage << " (možné: ascii, cp867, cp852, cp1250)\n";
        return 2;
    }
    const tz::InstalledFile found = findDefinition(a);
    // The wording switches between "ve složce" and "ve složkách" depending on how many folders
    // were searched.
    if (!found.found()) {
        err << "Nebyl nalezen soubor s předlohou tiskové sestavy \"" << found.name << "\" (hledáno "
            << (found.searched.size() > 1 ? "ve složkách " : "ve složce ") << found.searchedText() << ")\n";
        return 1;
    }
    const QFileInfo def(found.path);

    // The lambda holds err by reference. ResetHandler below removes it before reportRun returns,
    // so it never outlives the stream.
    tz::rep::setMessageHandler([&err](tz::rep::MessageKind, const QString &caption, const QString &text) {
        err << caption << ": " << text << "\n";
        err.flush();
        return false;   // questions are answered "No" without a window
    });
    // The destructor clears the handler on every way out of reportRun, including the early returns
    // and thrown exceptions.
    struct ResetHandler {
        ~ResetHandler() { tz::rep::setMessageHandler({}); }
    } reset;

    tz::db::Database d;
    openDataPath(d, a.data);
    tz::db::Dataset ds(&d, QStringLiteral("report"));
    ds.setSql(a.sql);
    // Only tz::db::Error is caught here and turned into exit code 1; other exceptions from open()
    // propagate.
    try {
        ds.open();
    } catch (const tz::db::Error &e) {
        err << "Dotaz se nepodařilo provést: " << e.userText() << "\n";
        return 1;
    }
    tz::rep::DatasetSource source(&ds);

    tz::rep::TSestava rep;
    rep.setReportDirIgnore(false);
    // The definition is addressed by its folder and its file name, both taken from the located
    // path.
    rep.setReportDir(def.absolutePath());
    rep.setReportName(def.fileName());
    rep.Parametry = a.params;
    rep.dataSource = &source;
    rep.exportLanguage = language;
    const tz::rep::TSestError e = rep.exportTo(a.format, a.out);
    // A read error is printed even when the export reports success, and it makes the final exit
    // code 1.
    if (!source.lastError().isEmpty())
        err << "Chyba při čtení dat: " << source.lastError() << "\n";
    if (e != tz::rep::seOK) {
        // Only an interrupted report gets its own line here; other error codes print nothing at
        // this point.
        if (e == tz::rep::sePreruseno)
            err << "Sestava byla přerušena.\n";
        return 1;
    }
    QStringList written;
    // exportedFiles may list several files. When it is empty, the --out path itself is reported as
    // written.
    for (const QString &f : rep.exportedFiles())
        written << QFileInfo(f).absoluteFilePath();
    if (written.isEmpty())
        written << QFileInfo(a.out).absoluteFilePath();
    out << "Sestava " << def.fileName() << ": stran " << rep.pages.pageCount() << ", záznamů " << ds.recordCount()
        << ", zapsáno do " << written.join(QStringLiteral(", ")) << "\n";
    return source.lastError().isEmpty() ? 0 : 1;
}

} // namespace tz::app
