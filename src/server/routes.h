#pragma once
// The parts of the web service register their routes and pages here; each
// part lives in files of its own:
// - routes: a register function below, in its part's .cpp; the files
//   technician*.cpp of this folder join tavozz_server_core by themselves;
// - pages: web/server.qrc (login, shared app.js and app.css, customer) and
//   web/technician.qrc (the technician's pages), both under ":/web/", served
//   at "/static/NAME" (staticFile);
// - tests: tests/server (C++ over HTTP; the technician's list in
//   tests/server/technician.cmake) and tests/browser/*.spec.mjs (each one a
//   test in chromium; harness.mjs starts the data and the service).
// Every route states its access (router.h); writes need the session's CSRF
// token (header X-CSRF-Token, or the form field "csrf") and are logged with
// the account; TZ.zavolej of app.js sends the token.
#include "router.h"

#include <QJsonObject>

namespace tz::web {

class Server;
struct Session;

// A file of the pages' resources (":/web/NAME"; plain lower-case names only,
// 404 otherwise): HTML, CSS, JavaScript, pictures.
Reply staticFile(const QString &name);
// What the pages learn of their session: login, role, CSRF token, home page,
// the company of a customer.
QJsonObject sessionJson(Context &ctx, const Session &s);

// Login, logout, the session, the static files and pages (sessionroutes.cpp).
void registerSessionRoutes(Server &server);
// The customer's part: its company's items, due dates, papers, calendar
// (customerroutes.cpp).
void registerCustomerRoutes(Server &server);
// The technician's part (technicianroutes.cpp).
void registerTechnicianRoutes(Server &server);

// All of them, in this order.
inline void registerAllRoutes(Server &server)
{
    registerSessionRoutes(server);
    registerCustomerRoutes(server);
    registerTechnicianRoutes(server);
}

} // namespace tz::web
