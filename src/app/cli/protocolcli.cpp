/*
 * Writes the protocol of one hoist revision, either as a PDF produced by a report run or as an
 * xlsx workbook filled from a template. After the revision number and the format are checked, a
 * message handler sends report messages to err. A local guard object removes that handler on every
 * exit. The xlsx branch confirms that the revision exists and fills the template, turning its two
 * error types into exit code 1. The PDF branch runs ProtocolRun with a callback that exports the
 * built report and counts its pages.
 */
#include "protocolcli.h"

#include "cliargs.h"
#include "datamodule.h"
#include "db.h"
#include "equipmentprint.h"
#include "program.h"
#include "protocolsheet.h"
#include "sheettemplate.h"
#include "spreadsheet.h"
#include "sestava.h"

#include <QFileInfo>

namespace tz::app {

const char *const kProtocolUsage =
    "protocol DIR ID_REVIZE --format pdf|xlsx [--detailed] --out SOUBOR\n"
    "                                        zápis o revizi zdvihacího zařízení do PDF (--detailed: podrobný)\n"
    "                                        nebo do sešitu podle šablony sablony/protokol1_\n";

int protocolCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::ArgumentError;
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--format", Option::Value, true}, {"--out", Option::Value, true}, {"--detailed", Option::Flag}});
    a.expectPositional(2, 2, {"DIR", "ID_REVIZE"});
    // The upper bound is the largest 32-bit int, so any positive revision number is accepted.
    const int id = tz::cli::integerArgument(a.positional(1), QStringLiteral("Číslo revize"), 1, 2147483647);
    const QString format = a.value(QStringLiteral("--format")).trimmed().toLower();
    if (format != QLatin1String("pdf") && format != QLatin1String("xlsx"))
        throw ArgumentError(QStringLiteral("Neznámý formát zápisu: %1 (možný: pdf, xlsx)").arg(a.value(QStringLiteral("--format"))));
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();

    // Each message is written to err and flushed at once, so it appears in order with later error
    // output; the handler returns false for every message.
    tz::rep::setMessageHandler([&err](tz::rep::MessageKind, const QString &caption, const QString &text) {
        err << caption << ": " << text << "\n";
        err.flush();
        return false;
    });
    // The destructor clears the handler whenever the function is left, by return or by exception,
    // so the lambda that captures err cannot outlive this call.
    struct ResetHandler
    {
        ~ResetHandler() { tz::rep::setMessageHandler({}); }
    } reset;

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    dm.setSelectedCompany(999);
    if (format == QLatin1String("xlsx")) {
        // the spreadsheet document from the template workbook
        if (d.scalar(QStringLiteral("select count(*) from zz_revize where iD=:id"), tz::db::Params{{"id", id}}).toInt() == 0) {
            err << "Revize číslo " << id << " nebyla nalezena.\n";
            return 1;
        }
        tz::ExportDoExcelu sheet;
        // Only SpreadsheetError and TemplateError are caught here and mapped to exit code 1; any
        // other exception propagates to the caller.
        try {
            tz::eq::protocolSheet(sheet, programFolderOf(a.positional(0)).dir(), dm, id, tz::eq::SheetOutput::Save, outPath);
        } catch (const tz::SpreadsheetError &e) {
            err << e.message() << "\n";
            return 1;
        } catch (const tz::TemplateError &e) {
            err << e.message() << "\n";
            return 1;
        }
        out << "Zápis " << tz::eq::kProtocolTemplate << " (sešit), zapsáno do " << QFileInfo(outPath).absoluteFilePath() << "\n";
        return 0;
    }
    tz::eq::ProtocolRun run(dm, programFolderOf(a.positional(0)).dir());
    int pages = 0;
    // The --detailed flag selects the Detailed layout. The callback exports to the output path and
    // stores the page count, which is printed only on success.
    const tz::rep::TSestError e = run.run(id, a.has(QStringLiteral("--detailed")) ? tz::eq::ProtocolLayout::Detailed
                                                                                  : tz::eq::ProtocolLayout::Simple,
                                          [&](tz::rep::TSestava &rep) {
                                              const tz::rep::TSestError r = rep.exportTo(format, outPath);
                                              pages = rep.pages.pageCount();
                                              return r;
                                          });
    if (e != tz::rep::seOK) {
        // The failure may carry no problem text, in which case exit code 1 and any messages
        // already sent through the handler are all that report it.
        if (!run.problem().isEmpty())
            err << run.problem() << "\n";
        return 1;
    }
    out << "Zápis " << run.definitionFile() << ": stran " << pages << ", zapsáno do " << QFileInfo(outPath).absoluteFilePath()
        << "\n";
    return 0;
}

} // namespace tz::app
