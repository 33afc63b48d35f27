// Speed of the web service on the loopback interface: a data directory with
// 20,000 items (accessories and equipment of three companies, due dates
// spread over two years), tavozz-server started on a free port, and 50
// clients at once, each on its own keep-alive connection, asking for the
// customer's item page and the customer's due list. Prints per page the
// requests per second and the 50th and 99th percentile of the latency, once
// with every client asking as fast as it can and once with the clients
// together asking 200 times per second. The goal on two cores: 200
// requests/s at a 99th percentile under 50 ms.
//
//   bench_webservice [REQUESTS] [SECONDS] [CLIENTS] [ITEMS]
//
// Bounded: each page ends after REQUESTS answers (default 4000) or SECONDS
// (default 30), whichever comes first.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QTextStream out(stdout);

bool runCli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(TAVOZZ_CLI), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitCode() != 0)
        out << "tavozz-cli " << args.join(QLatin1Char(' ')) << ": " << p.readAllStandardError() << Qt::endl;
    return p.exitCode() == 0;
}

// 60 % accessories, 40 % equipment; companies 1 to 3 in turn.
bool fill(const QString &dir, int items)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(QDir(dir).filePath(QStringLiteral("datazz.sqlite")));
    if (!db.open())
        return false;
    QSqlQuery q(db);
    db.transaction();
    const QDate today = QDate::currentDate();
    auto *rnd = QRandomGenerator::global();
    const int accessories = items * 6 / 10;
    q.prepare(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, POPIS, umisteni1, DAT_POSL_1, DAT_PLAN_1, PERIODA1) "
                             "values (?, ?, ?, 1, ?, ?, ?, ?, ?, 12)"));
    static const char kinds[] = {'R', 'L', 'X', 'S', 'T', 'J'};
    for (int i = 0; i < accessories; ++i) {
        const QDate next = today.addDays(int(rnd->bounded(730)) - 120);
        q.addBindValue(1 + i % 3);
        q.addBindValue(1000 + i);
        q.addBindValue(QString(QLatin1Char(kinds[i % 6])));
        q.addBindValue(QStringLiteral("B-%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Prostředek %1").arg(i));
        q.addBindValue(QStringLiteral("Hala %1").arg(i % 7));
        q.addBindValue(next.addYears(-1).toString(Qt::ISODate));
        q.addBindValue(next.toString(Qt::ISODate));
        if (!q.exec()) {
            out << q.lastError().text() << Qt::endl;
            return false;
        }
    }
    q.prepare(QStringLiteral("insert into zz_basic (Firma, Poradi, Druh, Evid_C, Typ_Zar, Umisteni1, Next_Revize, Next_Inspekce, Int_Revize) "
                             "values (?, ?, '1', ?, 'Mostový jeřáb', ?, ?, ?, 12)"));
    for (int i = 0; i < items - accessories; ++i) {
        q.addBindValue(1 + i % 3);
        q.addBindValue(1000 + i);
        q.addBindValue(QStringLiteral("Z-%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Hala %1").arg(i % 7));
        q.addBindValue(today.addDays(int(rnd->bounded(730)) - 120).toString(Qt::ISODate));
        q.addBindValue(today.addDays(int(rnd->bounded(365))).toString(Qt::ISODate));
        if (!q.exec()) {
            out << q.lastError().text() << Qt::endl;
            return false;
        }
    }
    db.commit();
    db.close();
    return true;
}

struct Page
{
    QString name;
    std::function<QByteArray()> target;
};

// 50 clients on keep-alive connections; each sends the next request when the
// previous answer is complete.
class Load : public QObject
{
public:
    // rate > 0: the clients together send that many requests per second (each
    // at its own pace), else each sends its next request at once
    Load(quint16 port, const QByteArray &cookie, const Page &page, int clients, int requests, int seconds, double rate = 0)
        : m_port(port), m_cookie(cookie), m_page(page), m_requests(requests), m_seconds(seconds), m_rate(rate), m_clientCount(clients)
    {
        for (int i = 0; i < clients; ++i)
            m_clients.push_back(std::make_unique<Client>());
    }

    void run()
    {
        m_clock.start();
        for (auto &c : m_clients) {
            Client *cl = c.get();
            connect(&cl->socket, &QTcpSocket::connected, this, [this, cl] { send(cl); });
            connect(&cl->socket, &QTcpSocket::readyRead, this, [this, cl] { read(cl); });
            connect(&cl->socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { ++m_errors; finishIfDone(); });
            cl->socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        }
        QTimer::singleShot(m_seconds * 1000, &m_loop, [this] { m_stop = true; m_loop.quit(); });
        m_loop.exec();
        const double secs = m_clock.elapsed() / 1000.0;
        std::sort(m_latencies.begin(), m_latencies.end());
        auto pct = [&](double p) {
            return m_latencies.isEmpty() ? 0.0 : m_latencies[std::min<qsizetype>(m_latencies.size() - 1, qsizetype(p * m_latencies.size()))];
        };
        out << QStringLiteral("%1: %2 odpovědí za %3 s, %4 požadavků/s, latence p50 %5 ms, p99 %6 ms, chyb %7, odpověď %8 B")
                   .arg(m_page.name, -24)
                   .arg(m_latencies.size())
                   .arg(secs, 0, 'f', 1)
                   .arg(m_latencies.size() / secs, 0, 'f', 0)
                   .arg(pct(0.50), 0, 'f', 1)
                   .arg(pct(0.99), 0, 'f', 1)
                   .arg(m_errors)
                   .arg(m_lastSize)
            << QStringLiteral(", první %1 ms").arg(m_first, 0, 'f', 1)
            << Qt::endl;
    }

private:
    struct Client
    {
        QTcpSocket socket;
        QByteArray buffer;
        QElapsedTimer sent;
        double due = -1;   // ms since the start when the next request is due (paced)
    };

    void send(Client *c)
    {
        if (m_stop || m_sent >= m_requests)
            return;
        if (m_rate > 0) {
            const double interval = 1000.0 * m_clientCount / m_rate;
            if (c->due < 0)
                c->due = QRandomGenerator::global()->bounded(interval);   // spread the clients
            else
                c->due += interval;
            const qint64 wait = qint64(c->due) - m_clock.elapsed();
            if (wait > 0) {
                QTimer::singleShot(wait, this, [this, c] { sendNow(c); });
                return;
            }
        }
        sendNow(c);
    }

    void sendNow(Client *c)
    {
        if (m_stop || m_sent >= m_requests)
            return;
        ++m_sent;
        c->buffer.clear();
        c->sent.start();
        c->socket.write("GET " + m_page.target() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, deflate\r\nCookie: " + m_cookie + "\r\n\r\n");
    }

    void read(Client *c)
    {
        c->buffer += c->socket.readAll();
        const int end = c->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        static const QRegularExpression len(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
        const auto m = len.match(QString::fromLatin1(c->buffer.left(end)));
        const qsizetype need = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
        if (c->buffer.size() < need)
            return;
        if (!c->buffer.startsWith("HTTP/1.1 200"))
            ++m_errors;
        m_lastSize = need;
        m_latencies << c->sent.nsecsElapsed() / 1e6;
        if (m_latencies.size() == 1)
            m_first = m_latencies.first();
        c->buffer.remove(0, need);
        if (m_latencies.size() >= m_requests) {
            m_loop.quit();
            return;
        }
        send(c);
    }

    void finishIfDone()
    {
        if (m_errors > 1000)
            m_loop.quit();
    }

    quint16 m_port;
    QByteArray m_cookie;
    Page m_page;
    int m_requests, m_seconds;
    double m_rate;
    int m_clientCount;
    std::vector<std::unique_ptr<Client>> m_clients;
    QList<double> m_latencies;
    QEventLoop m_loop;
    QElapsedTimer m_clock;
    int m_sent = 0, m_errors = 0;
    qsizetype m_lastSize = 0;
    double m_first = 0;
    bool m_stop = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int requests = a.value(1, QStringLiteral("4000")).toInt();
    const int seconds = a.value(2, QStringLiteral("30")).toInt();
    const int clients = a.value(3, QStringLiteral("50")).toInt();
    const int items = a.value(4, QStringLiteral("20000")).toInt();

    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("data"));
    if (!runCli({QStringLiteral("init"), dir, QStringLiteral("--demo")}) || !fill(dir, items)
        || !runCli({QStringLiteral("user"), QStringLiteral("add"), dir, QStringLiteral("zakaznik1"), QStringLiteral("--role"),
                    QStringLiteral("zakaznik"), QStringLiteral("--firma"), QStringLiteral("1")},
                   "Heslo-pro-mereni\n"))
        return 1;
    out << "Položek: " << items << " (firma zákazníka: " << items / 3 << "), klientů současně: " << clients << Qt::endl;

    QProcess server;
    server.start(QStringLiteral(TAVOZZ_SERVER), {dir, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    server.waitForStarted();
    QByteArray banner;
    for (int i = 0; i < 100 && !banner.contains('\n'); ++i) {
        server.waitForReadyRead(200);
        banner += server.readAllStandardOutput();
    }
    const auto m = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)/")).match(QString::fromUtf8(banner));
    if (!m.hasMatch()) {
        out << "Služba se nespustila: " << server.readAllStandardError() << Qt::endl;
        return 1;
    }
    const quint16 port = quint16(m.captured(1).toUInt());

    // log in once; every client uses the session
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    s.waitForConnected();
    const QByteArray body = R"({"login":"zakaznik1","heslo":"Heslo-pro-mereni"})";
    s.write("POST /api/prihlaseni HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray answer;
    while (s.waitForReadyRead(10000))
        answer += s.readAll();
    const auto c = QRegularExpression(QStringLiteral("Set-Cookie: (tz_relace=[0-9a-f]+)")).match(QString::fromLatin1(answer));
    if (!c.hasMatch()) {
        out << "Přihlášení selhalo: " << answer << Qt::endl;
        return 1;
    }
    const QByteArray cookie = c.captured(1).toLatin1();

    const int accessories = items * 6 / 10;
    const QList<Page> pages = {
        {QStringLiteral("stránka položky"),
         [accessories] {
             // an accessory of company 1 (every third one)
             const int i = 3 * int(QRandomGenerator::global()->bounded(accessories / 3));
             return QByteArray("/api/zakaznik/polozka/vp/") + QByteArray::number(1000 + i);
         }},
        {QStringLiteral("seznam termínů"), [] { return QByteArray("/api/zakaznik/terminy"); }},
    };
    // one client alone first: the first answer (nothing kept yet) and the
    // time of one request without others waiting
    for (const Page &p : pages) {
        Load alone(port, cookie, Page{p.name + QStringLiteral(" (1 klient)"), p.target}, 1, 20, seconds);
        alone.run();
    }
    // as fast as the clients can ask
    for (const Page &p : pages) {
        Load load(port, cookie, p, clients, requests, seconds);
        load.run();
    }
    // at the goal's rate: the latency when 200 requests come per second
    for (const Page &p : pages) {
        Load load(port, cookie, Page{p.name + QStringLiteral(" (200/s)"), p.target}, clients, std::min(requests, 200 * seconds), seconds, 200);
        load.run();
    }
    server.terminate();
    server.waitForFinished();
    return 0;
}
