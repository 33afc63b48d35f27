// The customer's part of the web service: the company's items of every
// register with their states, the due list, one item with its inspections,
// evidence cards and protocols as PDF (the same paper runs as the window and
// tavozz-cli), and the calendar feed of the due dates behind a secret link.
#include "customerdata.h"
#include "routes.h"
#include "server.h"

#include "cardprint.h"
#include "datamodule.h"
#include "duecalendar.h"
#include "equipmentprint.h"
#include "passwordhash.h"
#include "protocolrun.h"
#include "protocolsbycompany.h"
#include "sestava.h"
#include "webaccounts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tz::web {

namespace {

// The report engine's messages of one run, for the reply instead of a window.
class EngineMessages
{
public:
    // Installs a handler for the whole process that collects "caption: text" lines. It answers
    // every question "No" (false), so a run never waits for a reply. The destructor restores the
    // default, so the object must live through the whole run.
    EngineMessages()
    {
        tz::rep::setMessageHandler([this](tz::rep::MessageKind, const QString &caption, const QString &text) {
            m_text += caption + QStringLiteral(": ") + text + QLatin1Char('\n');
            return false;
        });
    }
    ~EngineMessages() { tz::rep::setMessageHandler({}); }
    QString text() const { return m_text.trimmed(); }

private:
    QString m_text;
};

// A paper composed into a temporary PDF file and returned as a download.
template <class Run>
Reply pdfReply(const QString &fileName, Run run)
{
    // The folder and the PDF in it are removed when `tmp` leaves scope, so the file is read into
    // memory before returning.
    QTemporaryDir tmp;
    if (!tmp.isValid())
        throw HttpError(500, QStringLiteral("Dočasnou složku pro tisk nelze vytvořit."));
    const QString path = tmp.filePath(QStringLiteral("tisk.pdf"));
    // Created before the run so that the engine's messages of this run are collected; removed at
    // the end of the function.
    EngineMessages messages;
    QString problem;
    // `run` writes the PDF to `path` and may leave its own failure text in `problem`.
    const tz::rep::TSestError e = run(path, problem);
    QFile f(path);
    // An error code or a file that cannot be opened both give 500. The reply text is the general
    // sentence followed by the run's problem and the engine messages, each on its own line; empty
    // ones are skipped.
    if (e != tz::rep::seOK || !f.open(QIODevice::ReadOnly)) {
        QString why = QStringLiteral("Tiskovou sestavu se nepodařilo vytvořit.");
        for (const QString &detail : {problem, messages.text()})
            if (!detail.isEmpty())
                why += QLatin1Char('\n') + detail;
        throw HttpError(500, why);
    }
    return Reply::download("application/pdf", f.readAll(), fileName);
}

int customerCompany(Context &ctx)
{
    // Every customer route limits its data to this company of the logged-in account.
    return ctx.account().firma;
}

QString feedPathOf(const QString &token)
{
    // The path of the public feed route registered below.
    return QStringLiteral("/kalendar/%1.ics").arg(token);
}

} // namespace

void registerCustomerRoutes(Server &server)
{
    Router &r = server.router();

    // Only the page itself is public; its API calls need a customer session.
    r.get(QStringLiteral("/zakaznik"), Access::Public, [](Context &) { return staticFile(QStringLiteral("customer.html")); });

    // lists of the whole company are kept until the data change
    RouteOptions kept;
    kept.cacheable = true;
    kept.parallel = true;
    // The single item and the PDFs are not cacheable; only the item route also runs in parallel.
    RouteOptions reading;
    reading.parallel = true;

    // the items of one register: ?registr=vp|zz|osoby|ok|oppp
    r.get(QStringLiteral("/api/zakaznik/polozky"), Access::Customer, [&server](Context &ctx) {
        // A missing or unknown register code is a bad request (400).
        const auto reg = registerOfCode(ctx.queryValue(QStringLiteral("registr")));
        if (!reg)
            throw HttpError(400, QStringLiteral("Neznámý registr (možné: vp, zz, osoby, ok, oppp)."));
        return Reply::json(QJsonObject{{QStringLiteral("registr"), tz::db::planRegisterCode(*reg)},
                                       {QStringLiteral("nazev"), tz::db::planRegisterName(*reg)},
                                       {QStringLiteral("polozky"), companyItems(ctx.db(), *reg, customerCompany(ctx), server.now().date())}});
    }, kept);

    // what is overdue or due within 30 days, every register
    r.get(QStringLiteral("/api/zakaznik/terminy"), Access::Customer, [&server](Context &ctx) {
        return Reply::json(QJsonObject{{QStringLiteral("terminy"), companyDueList(ctx.db(), customerCompany(ctx), server.now().date())}});
    }, kept);

    // one item with its checks and inspections
    r.get(QStringLiteral("/api/zakaznik/polozka/{registr}/{klic}"), Access::Customer, [&server](Context &ctx) {
        // An unknown register in the path gives the same 404 as a missing record.
        const auto reg = registerOfCode(ctx.param(QStringLiteral("registr")));
        if (!reg)
            throw HttpError(404, QStringLiteral("Záznam nebyl nalezen."));
        const int key = ctx.intParam(QStringLiteral("klic"), 1, 2147483647);
        // companyItem returns nothing for another company's item, so foreign items look missing.
        const auto item = companyItem(ctx.db(), *reg, key, customerCompany(ctx), server.now().date());
        if (!item)
            throw HttpError(404, QStringLiteral("Záznam nebyl nalezen."));
        return Reply::json(*item);
    }, reading);

    // the evidence card of a lifting accessory
    r.get(QStringLiteral("/api/zakaznik/karta/{poradi}.pdf"), Access::Customer, [&server](Context &ctx) {
        const int poradi = ctx.intParam(QStringLiteral("poradi"), 1, 32767);
        // Ownership is checked before any data module opens. Another company's accessory gives the
        // same 404 as a missing one.
        if (companyOfAccessory(ctx.db(), poradi) != customerCompany(ctx))
            throw HttpError(404, QStringLiteral("Záznam nebyl nalezen."));
        // The data module is scoped to the customer's company, and the accessory must still be
        // found in BasicView.
        tz::db::TDM dm(&ctx.db());
        dm.setSelectedCompany(customerCompany(ctx));
        dm.BasicView.open();
        if (!dm.BasicView.locate(QStringLiteral("PORADI"), poradi))
            throw HttpError(404, QStringLiteral("Záznam nebyl nalezen."));
        const QString evid = dm.BasicView.field(QStringLiteral("EVID_C"))->asString().trimmed();
        // The download is named after the trimmed evidence number, or after poradi when that is
        // empty.
        return pdfReply(QStringLiteral("karta-%1.pdf").arg(evid.isEmpty() ? QString::number(poradi) : evid), [&](const QString &path, QString &problem) {
            tz::acc::CardRun card(dm, server.programFolder());
            // The card run composes with the accessory's picture, and its callback exports the
            // report to the temporary path. The run's problem text goes to the reply on failure.
            const tz::rep::TSestError e = card.run(tz::acc::accessoryPicture(dm.BasicView),
                                                   [&](tz::rep::TSestava &rep) { return rep.exportTo(QStringLiteral("pdf"), path); });
            problem = card.problem();
            return e;
        });
    });

    // the record of one equipment inspection
    r.get(QStringLiteral("/api/zakaznik/protokol/{id}.pdf"), Access::Customer, [&server](Context &ctx) {
        const int id = ctx.intParam(QStringLiteral("id"), 1, 2147483647);
        // Ownership goes through the company of the inspected equipment; a mismatch is a 404.
        if (companyOfEquipmentInspection(ctx.db(), id) != customerCompany(ctx))
            throw HttpError(404, QStringLiteral("Záznam nebyl nalezen."));
        return pdfReply(QStringLiteral("protokol-%1.pdf").arg(id), [&](const QString &path, QString &problem) {
            tz::db::TDM dm(&ctx.db());
            dm.setSelectedCompany(customerCompany(ctx));
            tz::eq::ProtocolRun run(dm, server.programFolder());
            const tz::rep::TSestError e = run.run(id, tz::eq::ProtocolLayout::Simple,
                                                  [&](tz::rep::TSestava &rep) { return rep.exportTo(QStringLiteral("pdf"), path); });
            problem = run.problem();
            return e;
        });
    });

    // the protocols of the company's chains inspected on a day (yyyy-mm-dd)
    r.get(QStringLiteral("/api/zakaznik/protokoly-vp/{datum}.pdf"), Access::Customer, [&server](Context &ctx) {
        const QString text = ctx.param(QStringLiteral("datum"));
        const QDate day = QDate::fromString(text, Qt::ISODate);
        // The length check rejects forms that QDate may accept but that are not zero-padded
        // yyyy-mm-dd.
        if (!day.isValid() || text.size() != 10)
            throw HttpError(400, QStringLiteral("Datum není platné (očekává se rrrr-mm-dd)."));
        const int firma = customerCompany(ctx);
        tz::db::TDM dm(&ctx.db());
        QString companyName;
        // The company name comes from the protocol company list; the last entry with a matching
        // pcfir wins, and it stays empty when none matches.
        for (const tz::acc::CompanyEntry &c : tz::acc::protocolCompanies(dm))
            if (c.pcfir == firma)
                companyName = c.name;
        // The company's rows of that day are opened first. A day without any inspection type gives
        // 404 before any PDF is composed.
        tz::acc::openProtocolRows(dm, firma, day);
        const QStringList types = tz::acc::inspectionTypes(dm.Basic_rov);
        if (types.isEmpty())
            throw HttpError(404, QStringLiteral("Toho dne nebyl prohlédnut žádný řetěz firmy."));
        return pdfReply(QStringLiteral("protokoly-%1.pdf").arg(day.toString(QStringLiteral("yyyy-MM-dd"))), [&](const QString &path, QString &problem) {
            // The rows of every type, for the All button.
            const QVector<int> rows = tz::acc::protocolRows(tz::acc::ProtocolButton::All, types, 0, true);
            tz::acc::ProtocolRun run(dm, server.programFolder());
            tz::rep::TSestava rep;
            tz::rep::TSestError e = run.compose(rows, tz::acc::ProtocolButton::All, companyName, rep);
            if (e == tz::rep::seOK)
                e = rep.exportPages(QStringLiteral("pdf"), path, {1, 9999}, &problem);
            return e;
        });
    });

    // the secret link of the calendar feed
    r.get(QStringLiteral("/api/zakaznik/kalendar"), Access::Customer, [](Context &ctx) {
        // The account is read again from the database: a removed account gives 401, and an account
        // without a token gives an empty path.
        const auto acc = tz::db::findWebAccount(ctx.db(), ctx.account().login);
        if (!acc)
            throw HttpError(401, QStringLiteral("Účet již neexistuje."));
        return Reply::json(QJsonObject{{QStringLiteral("cesta"), acc->feedToken.isEmpty() ? QString() : feedPathOf(acc->feedToken)}});
    });
    r.post(QStringLiteral("/api/zakaznik/kalendar/obnovit"), Access::Customer, [](Context &ctx) {
        // The new token replaces the stored one. The feed route finds accounts by their token, so
        // the previous link no longer finds this account.
        const QString token = tz::randomToken();
        if (!tz::db::setWebFeedToken(ctx.db(), ctx.account().login, token))
            throw HttpError(401, QStringLiteral("Účet již neexistuje."));
        return Reply::json(QJsonObject{{QStringLiteral("cesta"), feedPathOf(token)}});
    });

    // the feed itself: whoever holds the link (a calendar program has no session)
    r.get(QStringLiteral("/kalendar/{klic}.ics"), Access::Public, [](Context &ctx) {
        const QString token = ctx.param(QStringLiteral("klic"));
        // Only 64 lowercase hex characters are looked up; any other text gives 404 without a
        // query.
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        const auto acc = hex.match(token).hasMatch() ? tz::db::findWebAccountByFeed(ctx.db(), token) : std::nullopt;
        // Only customer accounts with a positive company get a feed; every other case gives the
        // same 404.
        if (!acc || acc->role != tz::db::WebRole::Customer || acc->firma <= 0)
            throw HttpError(404, QStringLiteral("Kalendář nebyl nalezen (odkaz mohl být obnoven)."));
        Reply rep = Reply::bytes("text/calendar; charset=utf-8",
                                 tz::app::dueCalendarText(ctx.db(), tz::db::kAllPlanRegisters, acc->firma));
        // Calendar programs get the text inline, under the file name terminy.ics.
        rep.addHeader("Content-Disposition", "inline; filename=\"terminy.ics\"");
        return rep;
    });
}

} // namespace tz::web
