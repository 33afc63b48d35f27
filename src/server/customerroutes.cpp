// The customer's part of the web service.
#include "customerdata.h"
#include "routes.h"
#include "server.h"

namespace tz::web {

void registerCustomerRoutes(Server &server)
{
    server.router().get(QStringLiteral("/zakaznik"), Access::Public, [](Context &) { return staticFile(QStringLiteral("customer.html")); });
}

} // namespace tz::web
