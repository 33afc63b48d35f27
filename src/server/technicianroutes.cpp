// The technician's part of the web service.
#include "routes.h"
#include "server.h"

namespace tz::web {

void registerTechnicianRoutes(Server &server)
{
    server.router().get(QStringLiteral("/technik"), Access::Public, [](Context &) { return staticFile(QStringLiteral("technician.html")); });
}

} // namespace tz::web
