#include "codecli.h"

#include "cliargs.h"
#include "dataset.h"
#include "datamodule.h"
#include "db.h"
#include "itemcodes.h"
#include "program.h"
#include "sestava.h"

#include <QFileInfo>

namespace tz::app {

const char *const kFindCodeUsage =
    "find-code DIR KÓD                    položka podle kódu ze štítku nebo karty (QR nebo čárový kód)\n";

int findCodeCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const tz::cli::Arguments a(args, {});
    a.expectPositional(2, 2, {"DIR", "KÓD"});
    const QString code = a.positional(1);
    if (tz::parseItemCode(code).evid.isEmpty()) {
        err << "Kód je prázdný: není podle čeho hledat.\n";
        return 2;
    }
    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    const std::vector<tz::CodeMatch> found = tz::findItemsByCode(dm, code);
    if (found.empty()) {
        err << "Položka s kódem \"" << code.trimmed() << "\" nebyla nalezena (hledáno evidenční číslo \""
            << tz::parseItemCode(code).evid << "\" mezi vázacími prostředky a zdvihacími zařízeními).\n";
        return 1;
    }
    for (const tz::CodeMatch &m : found)
        out << tz::registerCode(m.reg) << "\t" << m.id << "\t" << m.evid << "\n";
    return 0;
}

const char *const kLabelsUsage =
    "labels DIR vp|zz [--firma N] --out SOUBOR.pdf\n"
    "                                        štítky s QR kódem pro prostředky nebo zařízení do PDF\n";

int labelsCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--firma", Option::Value}, {"--out", Option::Value, true}});
    a.expectPositional(2, 2, {"DIR", "REGISTR"});
    const QString reg = a.positional(1).trimmed().toLower();
    if (reg != QLatin1String("vp") && reg != QLatin1String("zz"))
        throw tz::cli::ArgumentError(QStringLiteral("Štítky se tisknou pro registr vp nebo zz, ne \"%1\".").arg(a.positional(1)));
    const bool firmGiven = !a.value(QStringLiteral("--firma")).isEmpty();
    const int firma = firmGiven ? tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998) : 0;
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();

    tz::rep::setMessageHandler([&err](tz::rep::MessageKind, const QString &caption, const QString &text) {
        err << caption << ": " << text << "\n";
        err.flush();
        return false;
    });
    struct Reset {
        ~Reset() { tz::rep::setMessageHandler({}); }
    } reset;

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    const bool equipment = reg == QLatin1String("zz");
    tz::db::Dataset list(dm.db(), QStringLiteral("StitkySeznam"));
    list.setSql(QStringLiteral("Select %1 from %2%3 order by %1")
                    .arg(equipment ? QStringLiteral("Poradi") : QStringLiteral("PORADI"),
                         equipment ? QStringLiteral("zz_basic") : QStringLiteral("basic"),
                         firmGiven ? QStringLiteral(" where Firma=:firma") : QString()));
    if (firmGiven)
        list.setParam(QStringLiteral("firma"), firma);
    list.open();
    const auto items = tz::labelItems(dm, list, equipment ? tz::CodeRegister::Equipment : tz::CodeRegister::Accessories);
    tz::LabelRun labels(dm, programFolderOf(a.positional(0)).dir());
    int pages = 0;
    const tz::rep::TSestError e = labels.run(items, [&](tz::rep::TSestava &rep) {
        const tz::rep::TSestError r = rep.exportTo(QStringLiteral("pdf"), outPath);
        pages = rep.pages.pageCount();
        return r;
    });
    if (e != tz::rep::seOK) {
        if (!labels.problem().isEmpty())
            err << labels.problem() << "\n";
        return 1;
    }
    out << "Štítky: " << items.size() << ", stran " << pages << ", zapsáno do " << QFileInfo(outPath).absoluteFilePath()
        << "\n";
    return 0;
}

} // namespace tz::app
