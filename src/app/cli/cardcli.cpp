#include "cardcli.h"

#include "cardprint.h"
#include "cliargs.h"
#include "datamodule.h"
#include "db.h"
#include "program.h"
#include "protocolrun.h"
#include "sestava.h"

#include <QFileInfo>

namespace tz::app {

namespace {

// The report engine's messages go to the error output; questions are
// answered "No" without a window.
struct EngineMessages
{
    explicit EngineMessages(QTextStream &err)
    {
        tz::rep::setMessageHandler([&err](tz::rep::MessageKind, const QString &caption, const QString &text) {
            err << caption << ": " << text << "\n";
            err.flush();
            return false;
        });
    }
    ~EngineMessages() { tz::rep::setMessageHandler({}); }
};

} // namespace

const char *const kCardUsage =
    "card DIR PORADI --out SOUBOR.pdf     evidenční karta vázacího prostředku do PDF\n";

int cardCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--out", Option::Value, true}});
    a.expectPositional(2, 2, {"DIR", "PORADI"});
    const int poradi = tz::cli::integerArgument(a.positional(1), QStringLiteral("Pořadové číslo"), 1, 32767);
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();

    const EngineMessages messages(err);

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    dm.setSelectedCompany(999);   // any company's accessory
    dm.BasicView.open();
    if (!dm.BasicView.locate(QStringLiteral("PORADI"), poradi)) {
        err << "Vázací prostředek s pořadovým číslem " << poradi << " nebyl nalezen.\n";
        return 1;
    }
    tz::acc::CardRun card(dm, programFolderOf(a.positional(0)).dir());
    int pages = 0;
    const tz::rep::TSestError e =
        card.run(tz::acc::accessoryPicture(dm.BasicView), [&](tz::rep::TSestava &rep) {
            const tz::rep::TSestError r = rep.exportTo(QStringLiteral("pdf"), outPath);
            pages = rep.pages.pageCount();
            return r;
        });
    if (e != tz::rep::seOK) {
        if (!card.problem().isEmpty())
            err << card.problem() << "\n";
        return 1;
    }
    out << "Evidenční karta " << card.definitionFile() << ": stran " << pages << ", zapsáno do "
        << QFileInfo(outPath).absoluteFilePath() << "\n";
    return 0;
}

const char *const kProtocolsUsage =
    "protocols DIR --firma N --date DATUM --out SOUBOR.pdf\n"
    "                                        revizní protokoly řetězů firmy z jednoho dne do PDF\n";

int protocolsCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    using tz::cli::Option;
    const tz::cli::Arguments a(args, {{"--firma", Option::Value, true}, {"--date", Option::Value, true}, {"--out", Option::Value, true}});
    a.expectPositional(1, 1, {"DIR"});
    const int firma = tz::cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998);
    const QDate day = tz::cli::dateArgument(a.value(QStringLiteral("--date")));
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();
    const EngineMessages messages(err);

    tz::db::Database d;
    openDataPath(d, a.positional(0));
    tz::db::TDM dm(&d);
    QString companyName;
    bool known = false;
    for (const tz::acc::CompanyEntry &c : tz::acc::protocolCompanies(dm))
        if (c.pcfir == firma) {
            companyName = c.name;
            known = true;
        }
    if (!known) {
        err << "Firma číslo " << firma << " není v evidenci.\n";
        return 1;
    }
    tz::acc::openProtocolRows(dm, firma, day);
    const QStringList types = tz::acc::inspectionTypes(dm.Basic_rov);
    if (types.isEmpty()) {
        err << "Firma číslo " << firma << " nemá žádnou revizi řetězu ze dne " << a.value(QStringLiteral("--date")) << ".\n";
        return 1;
    }
    const QVector<int> rows = tz::acc::protocolRows(tz::acc::ProtocolButton::All, types, 0, true);
    tz::acc::ProtocolRun run(dm, programFolderOf(a.positional(0)).dir());
    tz::rep::TSestava rep;
    if (run.compose(rows, tz::acc::ProtocolButton::All, companyName, rep) != tz::rep::seOK)
        return 1;
    QString why;
    if (rep.exportPages(QStringLiteral("pdf"), outPath, {1, 9999}, &why) != tz::rep::seOK) {
        err << (why.isEmpty() ? QStringLiteral("Soubor %1 nelze zapsat.").arg(outPath) : why) << "\n";
        return 1;
    }
    out << "Revizní protokoly: " << rows.size() << " (" << run.definitionFiles().join(QStringLiteral(", ")) << "), stran "
        << rep.pages.pageCount() << ", zapsáno do " << QFileInfo(outPath).absoluteFilePath() << "\n";
    return 0;
}

} // namespace tz::app
