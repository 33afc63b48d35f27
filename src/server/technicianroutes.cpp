// The technician's part of the web service: the pages and the JSON calls
// over the rules of technician.h.
#include "routes.h"
#include "server.h"
#include "technician.h"

#include "attachments.h"

namespace tz::web {

namespace {

// Runs a call of the technician's layer: a record that is not stored is 404,
// a refusal of the rules (a Czech text of their own) 400; the engine's own
// failures stay 500.
template <class F>
Reply answer(F f)
{
    try {
        return f();
    } catch (const tech::NotFound &e) {
        throw HttpError(404, e.message());
    } catch (const tz::db::Error &e) {
        if (!e.engineText().isEmpty())
            throw;
        throw HttpError(400, e.message());
    }
}

QDate todayOf(Server &server)
{
    return server.now().date();
}

} // namespace

void registerTechnicianRoutes(Server &server)
{
    Router &r = server.router();
    r.get(QStringLiteral("/technik"), Access::Public, [](Context &) { return staticFile(QStringLiteral("technician.html")); });

    // items by their code: a scanned label ("EVID | Firma") or a typed evidence number
    r.get(QStringLiteral("/api/technik/hledat"), Access::Technician, [](Context &ctx) {
        const QString code = ctx.queryValue(QStringLiteral("kod"));
        if (code.trimmed().isEmpty())
            throw HttpError(400, QStringLiteral("Zadejte evidenční číslo nebo kód ze štítku."));
        if (code.size() > 200)
            throw HttpError(400, QStringLiteral("Kód je příliš dlouhý."));
        return answer([&] {
            tz::db::TDM dm(&ctx.db());
            dm.setSelectedCompany(999);
            return Reply::json(QJsonObject{{QStringLiteral("polozky"), tech::findItems(dm, code)}});
        });
    });

    // the cards
    r.get(QStringLiteral("/api/technik/zz/{poradi}"), Access::Technician, [&server](Context &ctx) {
        const int poradi = ctx.intParam(QStringLiteral("poradi"), 1, 32767);
        return answer([&] { return Reply::json(tech::equipmentCard(ctx.db(), poradi, todayOf(server))); });
    });
    r.get(QStringLiteral("/api/technik/vp/{poradi}"), Access::Technician, [&server](Context &ctx) {
        const int poradi = ctx.intParam(QStringLiteral("poradi"), 1, 32767);
        return answer([&] { return Reply::json(tech::accessoryCard(ctx.db(), poradi, todayOf(server))); });
    });

    // what a new equipment inspection offers (?druh=1|2|3)
    r.get(QStringLiteral("/api/technik/zz/{poradi}/formular"), Access::Technician, [](Context &ctx) {
        const int poradi = ctx.intParam(QStringLiteral("poradi"), 1, 32767);
        const QString kind = ctx.queryValue(QStringLiteral("druh"));
        return answer([&] { return Reply::json(tech::inspectionForm(ctx.db(), poradi, kind)); });
    });

    // recording inspections (JSON; each key is stored once)
    RouteOptions record;
    record.maxBody = 256 * 1024;
    r.post(QStringLiteral("/api/technik/zz/revize"), Access::Technician, [&server](Context &ctx) {
        const QJsonObject body = ctx.json();
        return answer([&] { return Reply::json(tech::submitEquipmentInspection(ctx.db(), body, todayOf(server))); });
    }, record);
    r.post(QStringLiteral("/api/technik/vp/revize"), Access::Technician, [&server](Context &ctx) {
        const QJsonObject body = ctx.json();
        return answer([&] { return Reply::json(tech::submitAccessoryInspection(ctx.db(), body, todayOf(server))); });
    }, record);

    // a photograph of an inspection (?zavada=0) or of one of its defects, the picture as the body
    RouteOptions photo;
    photo.maxBody = tz::eq::maxPhotoSize();
    r.post(QStringLiteral("/api/technik/revize/{id}/foto"), Access::Technician, [&server](Context &ctx) {
        const int id = ctx.intParam(QStringLiteral("id"));
        const QString defectText = ctx.queryValue(QStringLiteral("zavada"));
        const int defect = defectText.isEmpty() ? 0 : parseInt(defectText, QStringLiteral("Číslo závady"), 0, 2147483647);
        const QString name = ctx.queryValue(QStringLiteral("nazev")).left(200);
        return answer([&] {
            return Reply::json(tech::addInspectionPhoto(ctx.db(), id, defect, name, ctx.request.body, todayOf(server)));
        });
    }, photo);

    // the protocol of an inspection as PDF
    r.get(QStringLiteral("/api/technik/revize/{id}/protokol.pdf"), Access::Technician, [&server](Context &ctx) {
        const int id = ctx.intParam(QStringLiteral("id"));
        return answer([&] {
            tz::db::TDM dm(&ctx.db());
            dm.setSelectedCompany(999);
            return Reply::download("application/pdf", tech::protocolPdf(dm, server.programFolder(), id),
                                   QStringLiteral("protokol-%1.pdf").arg(id));
        });
    });
}

} // namespace tz::web
