#pragma once
// The window's start on a database server: a server that does not answer (or
// refuses the connection) is named in a Czech message that offers to try
// again or to quit, instead of ending the program; a missing password is
// asked for.
#include "serveraddress.h"

class QWidget;

namespace tz::db {
class Database;
}

namespace tz::gui {

// Opens the server's database into `db`, asking as above; `splash` (the start
// picture) is hidden while a question is asked and shown again for the next
// try. False when the user quits (or leaves the password dialog). Once open,
// the connection is watched as watchServer() says.
bool openServerAtStart(tz::db::Database &db, tz::db::ServerAddress server, QWidget *splash = nullptr);

// After the start: a server that stops answering in the middle of the work
// (the connection's answer deadline) is named in the same message, and the
// user connects again (the lists are read anew) or quits.
void watchServer(tz::db::Database &db, const tz::db::ServerAddress &server);

} // namespace tz::gui
