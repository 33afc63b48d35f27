// The technician's calls of the web service over HTTP (the service on
// 127.0.0.1, a free port): access of every call (no session, a customer, a
// forged CSRF token), finding items, cards, recording an equipment and an
// accessory inspection once per key, photographs checked by type and size,
// and the protocol as PDF read back with pdftotext.
#include "enginefixture.h"
#include "attachments.h"
#include "routes.h"
#include "server.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Shared by every account the tests create: initTestCase pipes it to the command-line tool with a
// trailing newline for both accounts, and Client::login sends it back.
const char *const kPassword = "Heslo-pro-test-1";
// Idempotency key of the one equipment inspection. equipmentBody uses it by default, so posting
// that body again is a replay. accessoryInspection reuses it to show that a key already taken by
// an equipment inspection is refused for an accessory.
const QString kKey = QStringLiteral("6b1e2f40-8a3c-4d5e-9f01-23456789abcd");

// One finished HTTP exchange; status stays 0 when the reply carried no HTTP status.
struct Answer
{
    int status = 0;
    QByteArray type, body;
    // A body that is not a JSON object yields an empty object, so value() lookups on error pages
    // or PDFs give undefined values instead of failing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// A browser of one account: its cookies and CSRF token.
class Client
{
public:
    // The QNetworkAccessManager keeps the cookies it receives, so the session cookie set by login
    // goes with every later call of the same Client; separate Clients are separate sessions.
    explicit Client(quint16 port) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    // Blocks in a local event loop until the reply finishes, then copies status, content type and
    // body so the reply can be released. X-CSRF-Token is sent only when withCsrf is set and a
    // token is known, so an anonymous client sends none, and withCsrf false lets a logged-in
    // client leave it out.
    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QByteArray &type = "application/json", bool withCsrf = true)
    {
        QNetworkRequest rq(QUrl(m_base + path));
        rq.setHeader(QNetworkRequest::ContentTypeHeader, type);
        if (withCsrf && !m_csrf.isEmpty())
            rq.setRawHeader("X-CSRF-Token", m_csrf);
        QNetworkReply *reply = m_nam.sendCustomRequest(rq, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.body = reply->readAll();
        reply->deleteLater();
        return a;
    }
    Answer get(const QString &path) { return call("GET", path); }
    Answer post(const QString &path, const QJsonObject &o) { return call("POST", path, QJsonDocument(o).toJson()); }
    // Keeps whatever csrf the login answer carries, an empty token when the login is refused, and
    // reports success only for status 200.
    bool login(const QString &login)
    {
        const Answer a = post(QStringLiteral("/api/prihlaseni"), QJsonObject{{"login", login}, {"heslo", QString::fromLatin1(kPassword)}});
        m_csrf = a.json().value(QStringLiteral("csrf")).toString().toLatin1();
        return a.status == 200;
    }
    // Replaces the token the service issued but keeps the session cookie, so the next call has a
    // valid session with a wrong token.
    void forgeCsrf(const QByteArray &token) { m_csrf = token; }

private:
    QString m_base;
    QNetworkAccessManager m_nam;
    QByteArray m_csrf;
};

// Starts with the JPEG start-of-image and APP0 marker bytes and pads with filler; the default 2048
// gives 4 marker bytes plus 2044 'x' bytes. The length equals size only when size is at least 4.
QByteArray jpeg(int size = 2048)
{
    QByteArray b("\xFF\xD8\xFF\xE0", 4);
    return b + QByteArray(size - 4, 'x');
}

// Equipment inspection of item 1 with three checklist answers and two defects, one from catalog
// entry 1 and one as free text; these two defects are why zz_zavady holds two rows later. Provedl
// carries quotes and comment characters so the test can check it is stored verbatim.
QJsonObject equipmentBody(const QString &key = kKey)
{
    return QJsonObject{{"klic", key},
                       {"poradi", 1},
                       {"druh", "1"},
                       {"provedl", "Ing. O'Brien\"; drop table zz_revize;--"},
                       {"poznamka", "Kontrola na místě"},
                       {"polozky", QJsonArray{QJsonObject{{"polozka", 1}, {"vyhovuje", true}},
                                              QJsonObject{{"polozka", 3}, {"vyhovuje", false}},
                                              QJsonObject{{"polozka", 5}, {"vyhovuje", true}, {"cislo", "16"}}}},
                       {"zavady", QJsonArray{QJsonObject{{"katalog", 1}, {"nutne", true}, {"odstranit", "Neprodleně"}},
                                             QJsonObject{{"zavada", "Chybí kryt spojky"}, {"overit", true}}}}};
}

} // namespace

class TstTechnicianApi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    tztest::Engine m_engine;   // the service's data on either engine
    QString m_data;
    // Created in initTestCase only after the data and accounts exist; count() reads through its
    // database.
    std::unique_ptr<tz::web::Server> m_server;
    // The port returned by listen; 0 means listening failed.
    quint16 m_port = 0;

    // Runs the tool built as TAVOZZ_CLI and writes input to its standard input, then closes it so
    // a tool reading a password meets end of input. It fails on a 60 s timeout or a nonzero exit
    // code and shows the tool's standard error.
    void cli(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        p.start(QStringLiteral(TAVOZZ_CLI), args);
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
    // Reads the first value of the result as an int through the server's own connection.
    int count(const QString &sql) { return m_server->db().scalar(sql).toInt(); }

private Q_SLOTS:
    // On PostgreSQL the engine opens a database and its target becomes the data address; otherwise
    // the data live in a folder of the temporary directory. The demo data and both accounts, a
    // technician and a customer of company 1, are made before the server opens the data. Port 0
    // lets the system choose a free port.
    void initTestCase()
    {
        TZ_ENGINE_INIT(m_engine);
        if (tztest::onPostgres()) {
            tz::db::Database empty(QStringLiteral("empty"));
            m_engine.open(empty, false);
            m_data = m_engine.target();
        } else {
            m_data = m_dir.filePath(QStringLiteral("data"));
        }
        cli({"init", m_data, "--demo"});
        cli({"user", "add", m_data, "technik1", "--role", "technik"}, QByteArray(kPassword) + "\n");
        cli({"user", "add", m_data, "zakaznik1", "--role", "zakaznik", "--firma", "1"}, QByteArray(kPassword) + "\n");
        m_server = std::make_unique<tz::web::Server>(m_data);
        tz::web::registerAllRoutes(*m_server);
        m_port = m_server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        QVERIFY(m_port != 0);
    }

    // Every call of the technician: refused without a session (401) and to a
    // customer (403); writes with a forged or missing token (403); nothing stored.
    void access_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("search") << QByteArray("GET") << "/api/technik/hledat?kod=MJ-01";
        QTest::newRow("equipment card") << QByteArray("GET") << "/api/technik/zz/1";
        QTest::newRow("accessory card") << QByteArray("GET") << "/api/technik/vp/1";
        QTest::newRow("form") << QByteArray("GET") << "/api/technik/zz/1/formular?druh=1";
        QTest::newRow("equipment inspection") << QByteArray("POST") << "/api/technik/zz/revize";
        QTest::newRow("accessory inspection") << QByteArray("POST") << "/api/technik/vp/revize";
        QTest::newRow("photo") << QByteArray("POST") << "/api/technik/revize/1/foto";
        QTest::newRow("protocol") << QByteArray("GET") << "/api/technik/revize/1/protokol.pdf";
    }

    void access()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // Photo rows get a small JPEG typed image/jpeg. Every other row, GET rows included, gets
        // the JSON inspection body, so no refusal can come from a malformed body.
        const QByteArray body = path.contains(QLatin1String("foto")) ? jpeg() : QJsonDocument(equipmentBody()).toJson();
        const QByteArray type = path.contains(QLatin1String("foto")) ? QByteArray("image/jpeg") : QByteArray("application/json");
        // Inspections and attachments summed over three tables; the sum must be unchanged
        // afterwards. Later slots run after this one and expect exactly one stored inspection,
        // which holds only if these refused calls store nothing.
        const int before = count("select count(*) from zz_revize") + count("select count(*) from revize") + count("select count(*) from prilohy");

        Client anonymous(m_port);
        QCOMPARE(anonymous.call(method, path, body, type).status, 401);
        Client customer(m_port);
        // Logged in, but the customer role must get 403 on every row.
        QVERIFY(customer.login("zakaznik1"));
        QCOMPARE(customer.call(method, path, body, type).status, 403);
        // Only writes are checked against the token, both times with a valid technician session:
        // first with no X-CSRF-Token header, then with a 64-character token the service never
        // issued.
        if (method == "POST") {
            Client forged(m_port);
            QVERIFY(forged.login("technik1"));
            QCOMPARE(forged.call(method, path, body, type, false).status, 403);
            forged.forgeCsrf(QByteArray(64, 'a'));
            QCOMPARE(forged.call(method, path, body, type).status, 403);
        }
        QCOMPARE(count("select count(*) from zz_revize") + count("select count(*) from revize") + count("select count(*) from prilohy"),
                 before);
    }

    void search_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("found"); // registr:poradi of each
        QTest::newRow("typed evidence number") << "MJ-01" << 200 << "zz:1";
        QTest::newRow("label's QR code") << "MJ-01 | Strojírny Šumperk a.s." << 200 << "zz:1";
        QTest::newRow("lower case, blanks") << "  r-001 " << 200 << "vp:1";
        QTest::newRow("unknown") << "XX-99" << 200 << "";
        // Quote and comment characters are taken as a plain code that matches nothing: 200 with an
        // empty list.
        QTest::newRow("SQL in the code") << "' or 1=1 --" << 200 << "";
        // An empty code sends "kod=" and is the only row refused with 400.
        QTest::newRow("empty") << "" << 400 << "";
    }

    void search()
    {
        QFETCH(QString, code);
        Client c(m_port);
        QVERIFY(c.login("technik1"));
        // Percent-encoding keeps the bar, spaces and quotes of the code intact inside the query.
        const Answer a = c.get(QStringLiteral("/api/technik/hledat?kod=") + QString::fromLatin1(QUrl::toPercentEncoding(code)));
        QTEST(a.status, "status");
        // Each hit is written as registr:poradi, and the hits are joined by spaces. One equipment
        // hit with poradi 1 gives "zz:1"; no hits give "". An error answer has no polozky, so it
        // also gives "".
        QStringList found;
        for (const QJsonValue &v : a.json().value(QStringLiteral("polozky")).toArray())
            found << QStringLiteral("%1:%2").arg(v.toObject().value("registr").toString()).arg(v.toObject().value("poradi").toInt());
        QTEST(found.join(u' '), "found");
    }

    void cards_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("evid");
        QTest::newRow("equipment") << "/api/technik/zz/1" << 200 << "MJ-01";
        QTest::newRow("accessory") << "/api/technik/vp/1" << 200 << "R-001";
        // A well-formed number with no item gives 404, while the next row's number that does not
        // parse gives 400.
        QTest::newRow("no such item") << "/api/technik/zz/999" << 404 << "";
        QTest::newRow("not a number") << "/api/technik/zz/1%27%20or%201=1" << 400 << "";
        QTest::newRow("path traversal") << "/api/technik/zz/..%2F..%2Fetc" << 404 << "";
        QTest::newRow("traversal in the number") << "/api/technik/zz/..%5C1" << 400 << "";
        QTest::newRow("form of an electrical inspection") << "/api/technik/zz/1/formular?druh=4" << 400 << "";
        QTest::newRow("form of a revision") << "/api/technik/zz/1/formular?druh=1" << 200 << "";
    }

    void cards()
    {
        QFETCH(QString, path);
        Client c(m_port);
        QVERIFY(c.login("technik1"));
        const Answer a = c.get(path);
        QTEST(a.status, "status");
        // Only the two item cards carry evid_c; error answers and the form row must give an empty
        // string.
        QTEST(a.json().value(QStringLiteral("evid_c")).toString(), "evid");
        // An error answer must carry chyba, and a 200 answer must not.
        QVERIFY(a.json().contains(QStringLiteral("chyba")) == (a.status != 200));
        // The druh=1 form must list 12 checklist items.
        if (path.endsWith(QLatin1String("druh=1")))
            QCOMPARE(a.json().value(QStringLiteral("polozky")).toArray().size(), 12);
    }

    // An inspection sent twice (a lost answer, a queue resent after the
    // connection returned) is stored once; then its photographs and protocol.
    void equipmentInspection()
    {
        Client c(m_port);
        QVERIFY(c.login("technik1"));
        const Answer first = c.post(QStringLiteral("/api/technik/zz/revize"), equipmentBody());
        QCOMPARE(first.status, 200);
        const QJsonObject r = first.json();
        // znovu false marks a newly stored inspection; the repeat below must report true with the
        // same id.
        QCOMPARE(r.value("znovu").toBool(), false);
        const QString number = r.value("protokol").toString();
        QCOMPARE(number, QStringLiteral("R-1/ZZ"));
        // toBool(true) makes a missing zpusobile count as true, so a missing field fails just as a
        // true value does.
        QCOMPARE(r.value("zpusobile").toBool(true), false);
        QCOMPARE(r.value("body1").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("body2").toString(), QStringLiteral("2"));
        const int id = r.value("id").toInt();
        const Answer again = c.post(QStringLiteral("/api/technik/zz/revize"), equipmentBody());
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json().value("znovu").toBool(), true);
        QCOMPARE(again.json().value("id").toInt(), id);
        // One inspection row and two defect rows after two posts, so the replay stored nothing
        // new.
        QCOMPARE(count("select count(*) from zz_revize"), 1);
        QCOMPARE(count("select count(*) from zz_zavady"), 2);
        QCOMPARE(m_server->db().scalar("select Provedl from zz_revize").toString(), QStringLiteral("Ing. O'Brien\"; drop table zz_revize;--"));

        // refused inspections store nothing
        struct Refused { const char *name; QJsonObject body; int status; };
        // Each refused body has a key of its own, so none can be answered as a replay of kKey.
        // unknownItem points at item 999, which gives 404.
        QJsonObject unknownItem = equipmentBody(QStringLiteral("11111111-2222-4333-8444-555555555555"));
        unknownItem.insert("poradi", 999);
        // sameDay differs from the stored inspection only in its key, so it is a second druh 1
        // inspection of the same item.
        QJsonObject sameDay = equipmentBody(QStringLiteral("11111111-2222-4333-8444-666666666666"));
        QJsonObject badItem = equipmentBody(QStringLiteral("11111111-2222-4333-8444-777777777777"));
        // The same three checklist answers are sent under druh 3.
        badItem.insert("druh", "3");
        QJsonObject badKey = equipmentBody(QStringLiteral("../../x"));
        // badKey, badDate and notList switch to druh 2, so they differ from the stored druh 1
        // inspection and only the key, the date or the defect list sets them apart.
        badKey.insert("druh", "2");
        QJsonObject badDate = equipmentBody(QStringLiteral("11111111-2222-4333-8444-888888888888"));
        badDate.insert("druh", "2");
        // Day 31 of month 2 does not exist and must be refused.
        badDate.insert("datum", "31.2.2026");
        QJsonObject notList = equipmentBody(QStringLiteral("11111111-2222-4333-8444-999999999999"));
        notList.insert("druh", "2");
        // Defects sent as a string instead of an array.
        notList.insert("zavady", "1; delete from zz_zavady");
        const Refused refused[] = {{"unknown item", unknownItem, 404},
                                   {"revision of that day again", sameDay, 400},
                                   {"item 13 is not in the inspection's checklist", badItem, 400},
                                   {"key not a UUID", badKey, 400},
                                   {"31 February", badDate, 400},
                                   {"defects not a list", notList, 400}};
        for (const Refused &x : refused) {
            const Answer a = c.post(QStringLiteral("/api/technik/zz/revize"), x.body);
            // On a mismatch the message names the case and shows the status and the body.
            QVERIFY2(a.status == x.status, qPrintable(QStringLiteral("%1: %2 %3").arg(x.name).arg(a.status).arg(QString::fromUtf8(a.body))));
            // Every refusal must explain itself in a non-empty chyba.
            QVERIFY2(!a.json().value("chyba").toString().isEmpty(), x.name);
        }
        QCOMPARE(count("select count(*) from zz_revize"), 1);
        QCOMPARE(count("select count(*) from zz_zavady"), 2);

        // photographs of the inspection and of defect 2
        const QString photos = QStringLiteral("/api/technik/revize/%1/foto").arg(id);
        struct Photo { const char *name; QString query; QByteArray bytes; int status; };
        // Content is judged by its bytes, not by the name, so a GIF and a text body named a.jpg
        // are both refused. One byte over tz::eq::maxPhotoSize() gives 413. Defect 7 does not
        // belong to this inspection, and a non-numeric defect number gives 400. Only the first two
        // cases may store anything.
        const Photo cases[] = {
            {"of the inspection", "?nazev=IMG_1.jpg", jpeg(), 200},
            {"of defect 2", "?zavada=2&nazev=..%2F..%2Fpasswd", jpeg(), 200},
            {"a GIF", "?nazev=a.gif", QByteArray("GIF89a\1\0\1\0"), 400},
            {"a page named .jpg", "?nazev=a.jpg", QByteArray("<script>alert(1)</script>"), 400},
            {"larger than 10 MB", "", jpeg(int(tz::eq::maxPhotoSize()) + 1), 413},
            {"defect the inspection has not", "?zavada=7", jpeg(), 400},
            {"defect number not a number", "?zavada=1%20or%201=1", jpeg(), 400},
        };
        for (const Photo &p : cases) {
            const Answer a = c.call("POST", photos + p.query, p.bytes, "image/jpeg");
            QVERIFY2(a.status == p.status, qPrintable(QStringLiteral("%1: %2 %3").arg(p.name).arg(a.status).arg(QString::fromUtf8(a.body.left(200)))));
        }
        // Unknown inspection id: 404, and nothing is stored.
        QCOMPARE(c.call("POST", QStringLiteral("/api/technik/revize/999/foto"), jpeg(), "image/jpeg").status, 404);
        QCOMPARE(count("select count(*) from prilohy"), 2);
        // The defect photo, sent with a name holding encoded ../ segments, is stored under defect
        // 2 with the name foto.jpg, not the name given.
        QCOMPARE(count("select count(*) from prilohy where PC_zavady = 2 and jmeno = 'foto.jpg'"), 1);
        // Reads the Priloha value of the single zz_revize row, which is not a count; it must be 1
        // after the accepted photos.
        QCOMPARE(count("select Priloha from zz_revize"), 1);

        // the protocol through the report engine
        const Answer pdf = c.get(QStringLiteral("/api/technik/revize/%1/protokol.pdf").arg(id));
        // Served as application/pdf and starting with the %PDF signature.
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.type, QByteArray("application/pdf"));
        QVERIFY(pdf.body.startsWith("%PDF"));
        // pdftotext reads a file, so the PDF is written to a temporary directory; the "-" argument
        // sends the text to standard output. pdftotext must be installed where the test runs.
        QTemporaryDir tmp;
        QFile f(tmp.filePath("p.pdf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdf.body);
        f.close();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // The printed protocol must contain its number, the free-text defect sent in
        // equipmentBody, one more fixed defect text and the evidence number MJ-01.
        for (const QString &s : {number, QStringLiteral("Trhlina ve svaru nosné konstrukce"), QStringLiteral("Chybí kryt spojky"),
                                 QStringLiteral("MJ-01")})
            QVERIFY2(printed.contains(s), qPrintable(s));
        // An unknown id gives 404 here too.
        QCOMPARE(c.get(QStringLiteral("/api/technik/revize/999/protokol.pdf")).status, 404);
    }

    void accessoryInspection()
    {
        Client c(m_port);
        QVERIFY(c.login("technik1"));
        // A key of its own, distinct from kKey, for accessory 2 with druh R and result Nevyhovuje.
        const QJsonObject body{{"klic", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"}, {"poradi", 2}, {"druh", "R"}, {"typ", "1"}, {"vysledek", "Nevyhovuje"},
                               {"poznamka", "Prodloužený článek"}, {"provedl", "Tomáš Kříž"}, {"firma", "Revize Zdvih s.r.o."}};
        // The checks are relative to the rows already in revize.
        const int before = count("select count(*) from revize");
        const Answer a = c.post(QStringLiteral("/api/technik/vp/revize"), body);
        QVERIFY2(a.status == 200, a.body.constData());
        QCOMPARE(a.json().value("znovu").toBool(), false);
        // The identical repeat reports znovu true; the count below shows one row added for both
        // posts.
        QCOMPARE(c.post(QStringLiteral("/api/technik/vp/revize"), body).json().value("znovu").toBool(), true);
        QCOMPARE(count("select count(*) from revize"), before + 1);
        // The stored note is found by poradi and result and must come back unchanged.
        QCOMPARE(m_server->db().scalar("select poznamka1 from revize where PORADI=2 and VYSLEDEK='Nevyhovuje'").toString(),
                 QStringLiteral("Prodloužený článek"));
        // refused: an unknown result, another kind's accessory, the same key for another accessory
        QJsonObject result = body;
        result.insert("klic", "aaaaaaaa-2222-4333-8444-555555555555");
        // A result outside the accepted values gives 400.
        result.insert("vysledek", "Skvělý");
        QCOMPARE(c.post(QStringLiteral("/api/technik/vp/revize"), result).status, 400);
        QJsonObject kind = body;
        kind.insert("klic", "aaaaaaaa-2222-4333-8444-666666666666");
        // The same accessory number under druh L is not found: 404.
        kind.insert("druh", "L");
        QCOMPARE(c.post(QStringLiteral("/api/technik/vp/revize"), kind).status, 404);
        QJsonObject other = body;   // the same key for another accessory
        other.insert("poradi", 1);
        // kKey is already used by the equipment inspection, so reusing it for an accessory gives
        // 400.
        QJsonObject equipmentKey = body;   // the key of the equipment inspection
        equipmentKey.insert("klic", kKey);
        QCOMPARE(c.post(QStringLiteral("/api/technik/vp/revize"), equipmentKey).status, 400);
        // The accessory's own key with another poradi also gives 400, so a key is bound to one
        // item.
        QCOMPARE(c.post(QStringLiteral("/api/technik/vp/revize"), other).status, 400);
        // None of the refused posts added a row.
        QCOMPARE(count("select count(*) from revize"), before + 1);
    }
};

QTEST_MAIN(TstTechnicianApi)
#include "tst_technicianapi.moc"
