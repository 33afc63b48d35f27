// tavozz-cli: the program's jobs without a window, on a data directory.
#include "savefile.h"
#include "dataset.h"
#include "datadir.h"
#include "datamodule.h"
#include "dates.h"
#include "archivecli.h"
#include "attachcli.h"
#include "equipmentcli.h"
#include "exchange.h"
#include "listtools.h"
#include "masscli.h"
#include "organisationcli.h"
#include "rowscli.h"
#include "serveraddress.h"
#include "trainingcli.h"
#include "usercli.h"
#include "remindcli.h"
#include "mainstate.h"
#include "db.h"
#include "listdocument.h"
#include "spreadsheet.h"
#include "program.h"
#include "cliargs.h"
#include "duecalendar.h"
#include "planning.h"

#ifdef TAVOZZ_HAVE_REPORTS
#include "cardcli.h"
#include "codecli.h"
#include "protocolcli.h"
#include "reportcli.h"
#include "reportrun.h"
#endif

#include <QCoreApplication>
#include <QDir>
#ifdef TAVOZZ_HAVE_REPORTS
#include <QGuiApplication>
#endif
#include <QRegularExpression>
#include <QTextStream>

#include <memory>

using namespace tz;

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Every command with its arguments, in Czech.
void writeUsage(QTextStream &s)
{
    s << "TAVO ZZ – evidence vázacích prostředků, zdvihacích zařízení, osob, ocelových konstrukcí a OPPP\n"
         "a jejich revizí, z příkazové řádky.\n\n"
         "Použití:\n"
         "  tavozz-cli --help                     tento přehled příkazů (také -h nebo help)\n"
         "  tavozz-cli init DATADIR|URL [--demo]  vytvoří nový datový adresář, nebo tabulky v prázdné databázi\n"
         "                                        na serveru (URL: postgresql://uživatel@server:port/databáze)\n"
         "  tavozz-cli sql DIR \"příkaz\"            provede příkaz SQL a vypíše výsledek\n"
         "  tavozz-cli plan DIR REGISTR DATUM [--firma N]\n"
         "                                        plánovací seznam registru ke dni\n"
         "                                        (REGISTR: vp, zz, osoby, ok, oppp nebo celý název)\n"
         "  tavozz-cli find DIR REGISTR [--firma N] [--where \"SLOUPEC VZTAH HODNOTA\"]... [--sort SLOUPEC[,SLOUPEC]]\n"
         "                                        seznam evidence zúžený podmínkami a setříděný\n"
         "  tavozz-cli export DIR REGISTR [--firma N] --out SOUBOR\n"
         "                                        seznam evidence do výměnného souboru (vp: s revizemi)\n"
         "  tavozz-cli import DIR SOUBOR [--register vp|zz] [--firma N] [--create-companies] [--yes] [--tavo]\n"
         "                                        výměnný soubor do evidence (--yes přepíše shodné prostředky,\n"
         "                                        --tavo: soubor vázacích prostředků programu TAVO)\n"
         "  tavozz-cli xlsx-list DIR REGISTR [--plan DATUM] [--firma N] --out SOUBOR.xlsx\n"
         "                                        seznam registru do sešitu podle šablony Seznam_x\n"
         "  tavozz-cli ical DIR REGISTR|all [--firma N] [--from DATUM] [--to DATUM] --out SOUBOR.ics\n"
         "                                        termíny revizí a prohlídek do kalendáře (iCalendar)\n"
         "  tavozz-cli monthstep DATUM N          datum posunuté o N měsíců (příští termín prohlídky)\n"
         "                                        (DATUM: d.m.rrrr, rok 1 až 9999)\n"
#ifdef TAVOZZ_HAVE_REPORTS
         "  tavozz-cli report check SOUBOR.pts    kontrola definice sestavy (chyba s číslem řádku)\n"
         "  tavozz-cli report eval \"VÝRAZ\" [--param TEXT]...\n"
         "                                        vyhodnotí výraz sestavy\n"
#endif
      ;
    s << app::kEquipmentUsage;
    s << app::kMassInspectUsage;
    s << app::kTrainingUsage;
    s << app::kAttachUsage;
    s << app::kArchiveUsage;
    s << app::kRowsUsage;
    s << app::kOrganisationUsage;
    s << app::kUserUsage;
    s << app::kRemindUsage;
    s << "  (DIR: datový adresář, složka programu nebo postgresql://uživatel@server:port/databáze[?schema=jméno];\n"
         "   heslo ze souboru ~/.pgpass nebo proměnné PGPASSWORD)\n";
#ifdef TAVOZZ_HAVE_REPORTS
    s << "  tavozz-cli " << app::kReportRunUsage;
    s << "  tavozz-cli " << app::kCardUsage;
    s << "  tavozz-cli " << app::kFindCodeUsage;
    s << "  tavozz-cli " << app::kLabelsUsage;
    s << "  tavozz-cli " << app::kProtocolsUsage;
    s << "  tavozz-cli " << app::kProtocolUsage;
#endif
    s << "\nNávratový kód: 0 hotovo, 1 nic nenalezeno nebo chyba databáze či souboru, 2 chybné argumenty.\n"
         "Podrobný popis: man tavozz-cli a příručka NavodTavoZZ.pdf.\n";
    s.flush();
}

int usage()
{
    writeUsage(err());
    return 2;
}

using cli::Arguments;
using cli::ArgumentError;
using cli::Option;

// After a new installation: where the organisation that heads the papers is named.
constexpr const char *kNameTheOrganisation =
    "Vyplňte údaje o své organizaci (název, adresa, IČO, logo), které se tisknou na protokolech a kartách:\n"
    "v programu v nabídce Číselníky a nastavení – Údaje o organizaci, nebo příkazem tavozz-cli organisation.\n";

int cmdInit(const QStringList &args)
{
    const Arguments a(args, {{"--demo", Option::Flag}});
    a.expectPositional(1, 1, {"DATADIR"});
    const QString dir = a.positional(0);
    const bool demo = a.has(QStringLiteral("--demo"));
    if (db::isServerUrl(dir)) {
        // a server database: only an empty one gets the tables
        const db::ServerAddress server = db::parseServerUrl(dir);
        db::Database d;
        db::openServer(d, server);
        if (!d.tableNames().isEmpty()) {
            err() << "Databáze " << server.url() << " již obsahuje tabulky; nic se nemění.\n";
            return 1;
        }
        db::installSchema(d);
        // the same step as every start of the window, the server and the commands
        app::applySchemaStep(d, QDate::currentDate());
        if (demo)
            db::loadDemoData(d);
        out() << "Založena databáze " << server.url() << (demo ? " s ukázkovými daty" : "") << "\n";
        if (!demo)
            out() << kNameTheOrganisation;
        return 0;
    }
    if (QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(db::Database::FileName)))) {
        err() << "Datový adresář " << QDir(dir).absolutePath() << " již obsahuje data; nic se nemění.\n";
        return 1;
    }
    if (!QDir().mkpath(dir)) {
        err() << "Datový adresář " << QDir(dir).absolutePath() << " nelze vytvořit.\n";
        return 1;
    }
    db::Database d;
    d.openSqlite(dir);
    db::installSchema(d);
    app::applySchemaStep(d, QDate::currentDate());
    if (demo)
        db::loadDemoData(d);
    out() << "Vytvořen datový adresář " << QDir(dir).absolutePath() << (demo ? " s ukázkovými daty" : "") << "\n";
    if (!demo)
        out() << kNameTheOrganisation;
    return 0;
}

void printDataset(db::Dataset &ds)
{
    QStringList header;
    for (int i = 0; i < ds.fieldCount(); ++i)
        header << ds.fieldAt(i)->name();
    out() << header.join(QLatin1Char('\t')) << "\n";
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << ds.fieldAt(i)->asString().replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out() << row.join(QLatin1Char('\t')) << "\n";
    }
}

// A register by its short or full name.
int registerIndex(const QString &text)
{
    static const QHash<QString, int> shortNames = {{"vp", 0}, {"zz", 1}, {"osoby", 2}, {"ok", 3}, {"oppp", 4}};
    const QStringList names = app::MainState::registerNames();
    int reg = shortNames.value(text.toLower(), -1);
    for (int i = 0; i < names.size() && reg < 0; ++i)
        if (names[i].compare(text, Qt::CaseInsensitive) == 0)
            reg = i;
    if (reg < 0)
        throw ArgumentError(QStringLiteral("Neznámý registr: %1 (možné: vp, zz, osoby, ok, oppp nebo celý název)").arg(text));
    return reg;
}

// The company of "--firma N": 999 (all) when absent.
int companyOption(const Arguments &a)
{
    if (!a.has(QStringLiteral("--firma")))
        return 999;
    return cli::integerArgument(a.value(QStringLiteral("--firma")), QStringLiteral("Číslo firmy"), 1, 998);
}

// A data path opened with the data module and the main window's rules on a
// register for a company (999: all), on its evidence page or, with a day,
// its planning page.
struct RegisterView
{
    db::Database d;
    db::TDM dm;
    app::MainState st;

    RegisterView(const QString &dir, int firma, int reg, const QDate &plan = {}) : dm(opened(d, dir)), st(dm)
    {
        dm.setSelectedCompany(firma);
        st.setRegister(app::MainState::registerNames()[reg]);
        if (plan.isValid()) {
            st.setPage(app::Page::Planning);
            st.setPlanDate(plan);
        }
        st.refresh();
    }
    static db::Database *opened(db::Database &d, const QString &dir)
    {
        app::openDataPath(d, dir);
        return &d;
    }
};

int cmdPlan(const QStringList &args)
{
    const Arguments a(args, {{"--firma", Option::Value}});
    a.expectPositional(3, 3, {"DIR", "REGISTR", "DATUM"});
    const int firma = companyOption(a);
    const int reg = registerIndex(a.positional(1));
    const QDate day = cli::dateArgument(a.positional(2));
    RegisterView v(a.positional(0), firma, reg, day);
    printDataset(*v.st.planningList());
    out().flush();
    if (const int left = v.st.planningWithdrawn())
        err() << "Vynecháno vyřazených z provozu: " << left << "\n";
    return 0;
}

// The evidence list of a register narrowed by conditions and sorted, as the
// window's "Výběr" and "Třídit" do.
int cmdFind(const QStringList &args)
{
    const Arguments a(args, {{"--firma", Option::Value}, {"--where", Option::Values}, {"--sort", Option::Value}});
    a.expectPositional(2, 2, {"DIR", "REGISTR"});
    const int firma = companyOption(a);
    const int reg = registerIndex(a.positional(1));
    RegisterView v(a.positional(0), firma, reg);
    app::MainState &st = v.st;
    db::Dataset &list = *st.evidenceList();
    try {
        for (const QString &w : a.values(QStringLiteral("--where"))) {
            const auto [field, condition] = app::parseCommandCondition(list, w);
            // two conditions on one column both hold
            QString &stored = st.conditions()[field];
            stored = stored.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(stored, condition);
        }
    } catch (const app::ConditionError &e) {
        throw ArgumentError(e.message());
    }
    st.applyConditions();
    if (a.has(QStringLiteral("--sort"))) {
        QStringList fields;
        for (const QString &name : a.value(QStringLiteral("--sort")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString f = app::sortFieldOfTitle(list, name.trimmed());
            if (f.isEmpty())
                throw ArgumentError(QStringLiteral("Seznam nemá sloupec %1.").arg(name.trimmed()));
            fields << f;
        }
        list.setSortFields(fields.mid(0, 3));
    }
    printDataset(list);
    return 0;
}

// The shown list of a register into an exchange file.
int cmdExport(const QStringList &args)
{
    const Arguments a(args, {{"--firma", Option::Value}, {"--out", Option::Value, true}});
    a.expectPositional(2, 2, {"DIR", "REGISTR"});
    const int firma = companyOption(a);
    const int reg = registerIndex(a.positional(1));
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();
    RegisterView v(a.positional(0), firma, reg);
    try {
        const app::ExportResult r = app::exportList(v.dm, *v.st.evidenceList(), v.st.registerName(), outPath);
        out() << "Export dokončen: záznamů " << r.records;
        if (reg == 0)
            out() << ", revizí " << r.inspections;
        out() << ", zapsáno do " << QFileInfo(outPath).absoluteFilePath() << "\n";
    } catch (const app::ExchangeError &e) {
        err() << e.message() << "\n";
        return 1;
    }
    return 0;
}

// An exchange file (or the sibling program's file) into a register.
int cmdImport(const QStringList &args)
{
    const Arguments a(args, {{"--firma", Option::Value}, {"--register", Option::Value}, {"--yes", Option::Flag},
                             {"--tavo", Option::Flag}, {"--create-companies", Option::Flag}});
    a.expectPositional(2, 2, {"DIR", "SOUBOR"});
    const int firma = companyOption(a);
    QString only;
    if (a.has(QStringLiteral("--register"))) {
        const int reg = registerIndex(a.value(QStringLiteral("--register")));
        if (reg > 1)
            throw ArgumentError(QStringLiteral("Importovat lze jen vázací prostředky (vp) nebo zdvihací zařízení (zz)."));
        only = reg == 0 ? QStringLiteral("V") : QStringLiteral("Z");
    }
    const bool yes = a.has(QStringLiteral("--yes"));
    db::Database d;
    app::openDataPath(d, a.positional(0));
    db::TDM dm(&d);
    dm.setSelectedCompany(firma);
    app::ImportQuestions q;
    q.overwrite = [yes](const QString &question) {
        out() << question << (yes ? " Ano\n" : " Ne\n");
        return app::OverwriteAnswer(yes);
    };
    // without --firma the rows go to the companies of the file's names
    const bool create = a.has(QStringLiteral("--create-companies"));
    q.createCompany = [create](const QString &name, const QString &ico) {
        out() << "Firma „" << name << "“" << (ico.isEmpty() ? QString() : QStringLiteral(" (IČO %1)").arg(ico))
              << (create ? " v evidenci není, zakládá se.\n" : " v evidenci není, její záznamy se vynechají (založí ji --create-companies, jinou firmu určí --firma).\n");
        return create;
    };
    try {
        const app::ImportResult r = a.has(QStringLiteral("--tavo")) ? app::importSiblingFile(dm, a.positional(1), q)
                                                                    : app::importFile(dm, a.positional(1), q, only);
        out() << r.summary() << "\n";
        return r.stoppedAt.isEmpty() ? 0 : 1;
    } catch (const app::ExchangeError &e) {
        err() << e.message() << "\n";
        return 1;
    }
}

int cmdXlsxList(const QStringList &args)
{
    const Arguments a(args, {{"--firma", Option::Value}, {"--plan", Option::Value}, {"--out", Option::Value, true}});
    a.expectPositional(2, 2, {"DIR", "REGISTR"});
    const int firma = companyOption(a);
    const int reg = registerIndex(a.positional(1));
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();
    QDate day;
    if (a.has(QStringLiteral("--plan")))
        day = cli::dateArgument(a.value(QStringLiteral("--plan")));
    RegisterView v(a.positional(0), firma, reg, day);
    db::Dataset *list = day.isValid() ? v.st.planningList() : v.st.evidenceList();
    const ListDocument doc = app::listDocument(v.dm, *list, v.st.registerName(), day.isValid(), {},
                                               day.isValid() ? v.st.planningWithdrawn() : 0);
    try {
        // the template of the program folder, else the one installed beside the programs
        saveList(doc, app::programFolderOf(a.positional(0)).dir(), outPath);
    } catch (const SpreadsheetError &e) {
        err() << e.message() << "\n";
        return 1;
    }
    out() << "Zapsáno řádků: " << doc.rows.size() << " do " << QFileInfo(outPath).absoluteFilePath() << "\n";
    return 0;
}

// The due dates of one register or all of them as an iCalendar file.
int cmdIcal(const QStringList &args)
{
    const Arguments a(args, {{"--firma", Option::Value}, {"--from", Option::Value}, {"--to", Option::Value},
                             {"--out", Option::Value, true}});
    a.expectPositional(2, 2, {"DIR", "REGISTR|all"});
    const int firma = companyOption(a);
    QList<db::PlanRegister> regs;
    if (a.positional(1).compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0)
        regs = db::kAllPlanRegisters;
    else
        regs << db::kAllPlanRegisters.at(registerIndex(a.positional(1)));
    QDate from, to;
    if (a.has(QStringLiteral("--from")))
        from = cli::dateArgument(a.value(QStringLiteral("--from")));
    if (a.has(QStringLiteral("--to")))
        to = cli::dateArgument(a.value(QStringLiteral("--to")));
    if (from.isValid() && to.isValid() && to < from)
        throw ArgumentError(QStringLiteral("Datum --to je dřívější než datum --from."));
    const QString outPath = a.value(QStringLiteral("--out")).trimmed();
    db::Database d;
    app::openDataPath(d, a.positional(0));
    const tz::ical::Calendar cal = app::dueCalendar(d, regs, firma, from, to);
    const QByteArray text = tz::ical::write(cal);
    QString cause;
    if (!saveWholeFile(outPath, text, &cause)) {
        err() << "Soubor " << QFileInfo(outPath).absoluteFilePath() << " nelze zapsat: " << cause << "\n";
        return 1;
    }
    out() << "Zapsáno termínů: " << cal.events.size() << " do " << QFileInfo(outPath).absoluteFilePath() << "\n";
    return 0;
}

int cmdMonthStep(const QStringList &args)
{
    const Arguments a(args, {});
    a.expectPositional(2, 2, {"DATUM", "N"});
    const QDate d = cli::dateArgument(a.positional(0));
    // more months than the years 1 to 9999 hold cannot give a date of the program
    constexpr int kMaxMonths = (cli::kLastYear - cli::kFirstYear + 1) * 12;
    const int n = cli::integerArgument(a.positional(1), QStringLiteral("Počet měsíců"), -kMaxMonths, kMaxMonths);
    out() << formatDate2(cli::checkedResultDate(monthStep(d, n))) << "\n";
    return 0;
}

int cmdSql(const QStringList &args)
{
    const Arguments a(args, {});
    a.expectPositional(2, -1, {"DIR", "\"příkaz\""});
    db::Database d;
    app::openDataPath(d, a.positional(0));
    const QString sql = a.positional().mid(1).join(QLatin1Char(' '));
    static const QRegularExpression select(QStringLiteral("^\\s*(select|with|pragma)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!select.match(sql).hasMatch()) {
        const int n = d.exec(sql);
        out() << "Změněno řádků: " << n << "\n";
        return 0;
    }
    db::Dataset ds(&d, QStringLiteral("sql"));
    ds.setSql(sql);
    ds.open();
    printDataset(ds);
    return 0;
}

#ifdef TAVOZZ_HAVE_REPORTS
// "report check FILE" and "report eval EXPR [--param TEXT]...": the arguments
// are checked here, the work is done by the report engine's own commands.
int cmdReport(const QStringList &args)
{
    const QString sub = args.value(0);
    if (sub == QLatin1String("run"))
        return app::reportRun(args.mid(1), out(), err());
    if (sub == QLatin1String("check")) {
        const Arguments a(args.mid(1), {});
        a.expectPositional(1, 1, {"SOUBOR.pts"});
        return rep::runCli({sub, a.positional(0)}, out(), err());
    }
    if (sub == QLatin1String("eval")) {
        const Arguments a(args.mid(1), {{"--param", Option::Values}});
        a.expectPositional(1, 1, {"\"VÝRAZ\""});
        QStringList forward{sub, a.positional(0)};
        for (const QString &p : a.values(QStringLiteral("--param")))
            forward << QStringLiteral("--param") << p;
        return rep::runCli(forward, out(), err());
    }
    throw ArgumentError(sub.isEmpty() ? QStringLiteral("Chybí příkaz sestav (check, eval nebo run).")
                                      : QStringLiteral("Neznámý příkaz sestav: %1 (možné: check, eval, run)").arg(sub));
}
#endif

} // namespace

int main(int argc, char **argv)
{
    tz::keepNewFilesPrivate();
#ifdef TAVOZZ_HAVE_REPORTS
    // Composing a report measures text with fonts, which needs the graphics
    // layer (without any window).
    const bool graphic = (argc > 2 && qstrcmp(argv[1], "report") == 0 && qstrcmp(argv[2], "run") == 0)
        || (argc > 1 && (qstrcmp(argv[1], "card") == 0 || qstrcmp(argv[1], "protocols") == 0 || qstrcmp(argv[1], "protocol") == 0
                          || qstrcmp(argv[1], "labels") == 0));
    if (graphic && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(graphic ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
#else
    std::unique_ptr<QCoreApplication> application(new QCoreApplication(argc, argv));
#endif
    QStringList args = application->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.takeFirst();
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
        writeUsage(out());
        return 0;
    }
    try {
        int rc = 2;
        if (cmd == QLatin1String("init"))
            rc = cmdInit(args);
        else if (cmd == QLatin1String("sql"))
            rc = cmdSql(args);
        else if (cmd == QLatin1String("plan"))
            rc = cmdPlan(args);
        else if (cmd == QLatin1String("xlsx-list"))
            rc = cmdXlsxList(args);
        else if (cmd == QLatin1String("find"))
            rc = cmdFind(args);
        else if (cmd == QLatin1String("export"))
            rc = cmdExport(args);
        else if (cmd == QLatin1String("import"))
            rc = cmdImport(args);
        else if (cmd == QLatin1String("ical"))
            rc = cmdIcal(args);
        else if (cmd == QLatin1String("monthstep"))
            rc = cmdMonthStep(args);
        else if (cmd == QLatin1String("equipment"))
            rc = app::equipmentCli(args, out(), err());
        else if (cmd == QLatin1String("mass-inspect"))
            rc = app::massInspectCli(args, out(), err());
        else if (cmd == QLatin1String("training"))
            rc = app::trainingCli(args, out(), err());
        else if (cmd == QLatin1String("attach"))
            rc = app::attachCli(args, out(), err());
        else if (cmd == QLatin1String("accessory"))
            rc = app::accessoryCli(args, out(), err());
        else if (cmd == QLatin1String("codelist"))
            rc = app::codelistCli(args, out(), err());
        else if (cmd == QLatin1String("archive"))
            rc = app::archiveCli(args, out(), err());
        else if (cmd == QLatin1String("restore"))
            rc = app::restoreCli(args, out(), err());
        else if (cmd == QLatin1String("user")) { QTextStream in(stdin); rc = app::userCli(args, in, out(), err()); }
        else if (cmd == QLatin1String("remind"))
            rc = app::remindCli(args, out(), err());
        else if (cmd == QLatin1String("remind-set"))
            rc = app::remindSetCli(args, out(), err());
        else if (cmd == QLatin1String("organisation"))
            rc = app::organisationCli(args, out(), err());
#ifdef TAVOZZ_HAVE_REPORTS
        else if (cmd == QLatin1String("report"))
            rc = cmdReport(args);
        else if (cmd == QLatin1String("find-code"))
            rc = app::findCodeCli(args, out(), err());
        else if (cmd == QLatin1String("labels"))
            rc = app::labelsCli(args, out(), err());
        else if (cmd == QLatin1String("card"))
            rc = app::cardCli(args, out(), err());
        else if (cmd == QLatin1String("protocols"))
            rc = app::protocolsCli(args, out(), err());
        else if (cmd == QLatin1String("protocol"))
            rc = app::protocolCli(args, out(), err());
#endif
        else
            throw ArgumentError(QStringLiteral("Neznámý příkaz: %1").arg(cmd));
        out().flush();
        err().flush();
        return rc;
    } catch (const ArgumentError &e) {
        out().flush();
        err() << e.message() << "\n" << "Seznam příkazů vypíše tavozz-cli bez argumentů.\n";
        err().flush();
        return 2;
    } catch (const db::Error &e) {
        out().flush();
        err() << e.userText() << "\n";
        err().flush();
        return 1;
    }
}
