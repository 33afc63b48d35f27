// tavozz-server: the web service for technicians in the field and for customers.
#include "routes.h"
#include "server.h"

#include "savefile.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints the optional reason and then the help to standard error and returns 2, so every caller in
// main can end with return usage(...).
int usage(const QString &why = {})
{
    QTextStream err(stderr);
    if (!why.isEmpty())
        err << why << "\n";
    err << "Použití: tavozz-server DIR|URL [--listen ADRESA:PORT] [--secure-cookies] [--behind-proxy]\n"
           "  DIR         datový adresář (nebo složka programu, která jej obsahuje)\n"
           "  URL         databáze na serveru PostgreSQL: postgresql://uživatel@server:port/databáze\n"
           "  --listen    adresa a port, na kterých služba naslouchá (výchozí 127.0.0.1:8080);\n"
           "              z jiných počítačů ji zpřístupněte přes reverzní proxy s TLS\n"
           "  --secure-cookies  soubory cookie jen přes HTTPS (za reverzní proxy s TLS)\n"
           "  --behind-proxy    adresu klienta bere z hlavičky X-Real-IP reverzní proxy na tomto počítači\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    tz::keepNewFilesPrivate();
    // papers are composed with fonts, which needs the graphics layer (no window)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QT_QPA_PLATFORM is read when the application object is built, so it has to be set on the
    // lines above, before this constructor; a value already in the environment is left as it is.
    QGuiApplication app(argc, argv);
    // mid(1) drops the program name; the loop takes options in any order, the first plain argument
    // as the data path, and refuses a second one.
    QStringList args = app.arguments().mid(1);
    QString dataPath;
    QString listen = QStringLiteral("127.0.0.1:8080");
    bool secure = false;
    bool behindProxy = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--listen")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("Volba --listen potřebuje hodnotu ADRESA:PORT."));
            listen = args[++i];
        } else if (a.startsWith(QLatin1String("--listen="))) {
            listen = a.mid(9);
        } else if (a == QLatin1String("--secure-cookies")) {
            secure = true;
        } else if (a == QLatin1String("--behind-proxy")) {
            behindProxy = true;
        } else if (a.startsWith(QLatin1String("-"))) {
            return usage(QStringLiteral("Neznámá volba: %1").arg(a));
        } else if (dataPath.isEmpty()) {
            dataPath = a;
        } else {
            return usage(QStringLiteral("Nadbytečný argument: %1").arg(a));
        }
    }
    if (dataPath.isEmpty())
        return usage(QStringLiteral("Chybí datový adresář nebo adresa databáze."));
    // The last colon separates the port, so "[::1]:8080" gives host "[::1]", stripped to "::1"
    // below, and port 8080; ":8080" has its colon at 0, leaves portOk false and is refused.
    const int colon = listen.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    QString host = colon > 0 ? listen.left(colon) : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // QHostAddress parses only numeric addresses, so "localhost" is mapped by hand and any other
    // host name gives a null address, refused below. Port 0 passes the check and lets the system
    // choose a port, which listen reports back.
    const QHostAddress address(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
    if (!portOk || port < 0 || port > 65535 || address.isNull())
        return usage(QStringLiteral("Neplatná adresa pro --listen: %1 (například 127.0.0.1:8080)").arg(listen));

    try {
        tz::web::Server server(dataPath);
        server.setSecureCookies(secure);
        server.setBehindProxy(behindProxy);
        tz::web::registerAllRoutes(server);
        const quint16 bound = server.listen(address, quint16(port));
        // Server::listen returns 0 when the socket could not be bound, else the port actually
        // bound, printed below.
        if (bound == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Na adrese %1 nelze naslouchat (je port obsazen?).").arg(listen)));
            return 1;
        }
        QTextStream out(stdout);
        // An IPv6 address is bracketed so the printed URL stays valid.
        out << "TAVO ZZ webová služba: http://"
            << (address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(address.toString()) : address.toString())
            << ":" << bound << "/ (data: " << server.db().description() << ")\n";
        out.flush();
        return app.exec();
    } catch (const tz::db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.userText()));
        return 1;
    }
}
