// Security of the web service, as tables: every route without a session,
// with the wrong role, every write without or with a forged CSRF token;
// rows of another company; SQL metacharacters and path traversal in every
// parameter; oversized bodies; the limit of login attempts; the log. Each
// refusal has its status and leaves the stored data as it was.
#include "webservice.h"

#include "routes.h"
#include "server.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using tz::web::Access;
using tz::web::Method;

namespace {

QByteArray methodText(Method m)
{
    return tz::web::methodName(m).toLatin1();
}

bool isWrite(Method m)
{
    return m == Method::Post || m == Method::Put || m == Method::Delete;
}

// A route's pattern with every path value replaced.
QByteArray concrete(const QString &pattern, const QString &value = QStringLiteral("1"))
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[^}]+\\}"));
    return QString(pattern).replace(placeholder, value).toUtf8();
}

} // namespace

class TestWebSecurity : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<WebService> m_web;
    QList<tz::web::Route> m_routes;
    QPair<QByteArray, QByteArray> m_zak1, m_zak2, m_tech;
    int m_inspection1 = 0, m_inspection2 = 0;

    // Every stored value of the program's tables (not the access log).
    QByteArray fingerprint()
    {
        QByteArray result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fingerprint"));
            db.setDatabaseName(QDir(m_web->dir()).filePath(QStringLiteral("datazz.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                qFatal("fingerprint: cannot open");
            QCryptographicHash h(QCryptographicHash::Sha256);
            for (const QString &table : db.tables()) {
                if (table.compare(QLatin1String("web_log"), Qt::CaseInsensitive) == 0)
                    continue;
                QSqlQuery q(db);
                q.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(table));
                h.addData(table.toUtf8());
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i)
                        h.addData(q.value(i).toString().toUtf8() + '\x1f');
            }
            result = h.result().toHex();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fingerprint"));
        return result;
    }

    QString sql(const QString &statement)
    {
        return m_web->cli({QStringLiteral("sql"), m_web->dir(), statement}).out;
    }

    QList<QPair<QByteArray, QByteArray>> as(const QPair<QByteArray, QByteArray> &session, const QByteArray &csrf = QByteArray("*"))
    {
        QList<QPair<QByteArray, QByteArray>> h{{"Cookie", session.first}, {"Content-Type", "application/json"}};
        const QByteArray token = csrf == "*" ? session.second : csrf;
        if (!token.isEmpty())
            h.append({"X-CSRF-Token", token});
        return h;
    }

    const QPair<QByteArray, QByteArray> &sessionFor(Access a)
    {
        return a == Access::Technician ? m_tech : m_zak1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_web = std::make_unique<WebService>(m_tmp.filePath(QStringLiteral("data")));
        m_web->addAccount(QStringLiteral("zak1"), QStringLiteral("zakaznik"), 1);
        m_web->addAccount(QStringLiteral("zak2"), QStringLiteral("zakaznik"), 2);
        m_web->addAccount(QStringLiteral("tech1"), QStringLiteral("technik"));
        // an inspection of company 1's crane (item 1) and of company 2's hoist (item 2)
        for (const auto &[item, id] : {std::pair{"1", &m_inspection1}, std::pair{"2", &m_inspection2}}) {
            const Run r = m_web->cli({QStringLiteral("equipment"), QStringLiteral("inspect"), m_web->dir(), QString::fromLatin1(item),
                                      QStringLiteral("1"), QStringLiteral("1.12.2026")});
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
            *id = sql(QStringLiteral("select max(iD) from zz_revize where Poradi=%1").arg(QString::fromLatin1(item))).split('\n').value(1).toInt();
            QVERIFY(*id > 0);
        }
        // the routes of every part, as the service registers them
        {
            tz::web::Server listing(m_web->dir());
            tz::web::registerAllRoutes(listing);
            m_routes = listing.router().routes();
        }
        QVERIFY(m_routes.size() >= 12);
        QVERIFY(m_web->start());
        m_zak1 = m_web->login(QStringLiteral("zak1"));
        m_zak2 = m_web->login(QStringLiteral("zak2"));
        m_tech = m_web->login(QStringLiteral("tech1"));
        QVERIFY(m_zak1.first.startsWith("tz_relace=") && !m_zak1.second.isEmpty());
        QVERIFY(!m_zak2.second.isEmpty() && !m_tech.second.isEmpty());
    }

    void cleanupTestCase() { m_web.reset(); }

    // Every route that needs an account refuses a request without a session
    // (and one with an unknown session cookie): 401, nothing stored.
    void everyRouteNeedsASession()
    {
        const QByteArray before = fingerprint();
        int checked = 0;
        for (const tz::web::Route &r : m_routes) {
            if (r.access == Access::Public)
                continue;
            for (const QByteArray &cookie : {QByteArray(), QByteArray("tz_relace=") + QByteArray(64, 'a')}) {
                QList<QPair<QByteArray, QByteArray>> h{{"Content-Type", "application/json"}, {"X-CSRF-Token", m_zak1.second}};
                if (!cookie.isEmpty())
                    h.append({"Cookie", cookie});
                const HttpReply rep = m_web->request(methodText(r.method), concrete(r.pattern), h, "{}");
                QVERIFY2(rep.status == 401, qPrintable(QStringLiteral("%1 %2: %3").arg(methodText(r.method), r.pattern).arg(rep.status)));
                QVERIFY(rep.json().value(QStringLiteral("chyba")).toString().contains(QStringLiteral("přihlášeni")));
                ++checked;
            }
        }
        QVERIFY(checked >= 20);
        QCOMPARE(fingerprint(), before);
    }

    // A customer's routes refuse a technician and a technician's routes a customer: 403.
    void rolesAreKept()
    {
        const QByteArray before = fingerprint();
        int checked = 0;
        for (const tz::web::Route &r : m_routes) {
            if (r.access != Access::Customer && r.access != Access::Technician)
                continue;
            const auto &wrong = r.access == Access::Customer ? m_tech : m_zak1;
            const HttpReply rep = m_web->request(methodText(r.method), concrete(r.pattern), as(wrong), "{}");
            QVERIFY2(rep.status == 403, qPrintable(QStringLiteral("%1 %2: %3").arg(methodText(r.method), r.pattern).arg(rep.status)));
            ++checked;
        }
        QVERIFY(checked >= 7);
        QCOMPARE(fingerprint(), before);
    }

    // Every write needs the CSRF token of its own session: none, a forged
    // one, another session's one are refused with 403 and change nothing.
    void everyWriteNeedsItsCsrfToken()
    {
        const QByteArray before = fingerprint();
        const QByteArray zak1Feed = sql(QStringLiteral("select KALENDAR from web_ucty where LOGIN='zak1'")).toUtf8();
        int checked = 0;
        for (const tz::web::Route &r : m_routes) {
            if (!isWrite(r.method) || r.access == Access::Public || r.options.csrfExempt)
                continue;
            const auto &own = sessionFor(r.access);
            const QByteArray other = &own == &m_zak1 ? m_zak2.second : m_zak1.second;
            for (const QByteArray &token : {QByteArray(), QByteArray(64, '0'), QByteArray("x"), other}) {
                const HttpReply rep = m_web->request(methodText(r.method), concrete(r.pattern), as(own, token), "{}");
                QVERIFY2(rep.status == 403, qPrintable(QStringLiteral("%1 %2 token '%3': %4").arg(methodText(r.method), r.pattern,
                                                                                                    QString::fromLatin1(token)).arg(rep.status)));
                ++checked;
            }
            // also as a form field of another kind of body
            QList<QPair<QByteArray, QByteArray>> form{{"Cookie", own.first}, {"Content-Type", "application/x-www-form-urlencoded"}};
            QCOMPARE(m_web->request(methodText(r.method), concrete(r.pattern), form, "csrf=" + QByteArray(64, '1')).status, 403);
        }
        QVERIFY(checked >= 8);
        QCOMPARE(fingerprint(), before);
        QCOMPARE(sql(QStringLiteral("select KALENDAR from web_ucty where LOGIN='zak1'")).toUtf8(), zak1Feed);
        // the sessions are still there: the refused logout ended nothing
        QCOMPARE(m_web->request("GET", "/api/relace", as(m_zak1)).status, 200);
        QCOMPARE(m_web->request("GET", "/api/relace", as(m_tech)).status, 200);
        // and the right token is taken
        QCOMPARE(m_web->request("POST", "/api/zakaznik/kalendar/obnovit", as(m_zak1), "{}").status, 200);
        QVERIFY(sql(QStringLiteral("select KALENDAR from web_ucty where LOGIN='zak1'")).toUtf8() != zak1Feed);
    }

    // Rows of another company do not exist for a customer.
    void otherCompaniesRows_data()
    {
        QTest::addColumn<int>("who");   // 1: zak1 asks for company 2's rows, 2: zak2 for company 1's
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("ofTheOther");   // the row belongs to the other account's company (else to company 3)
        QTest::newRow("zak1 accessory 4") << 1 << QByteArray("/api/zakaznik/polozka/vp/4") << true;
        QTest::newRow("zak1 accessory card 4") << 1 << QByteArray("/api/zakaznik/karta/4.pdf") << true;
        QTest::newRow("zak1 accessory card 6") << 1 << QByteArray("/api/zakaznik/karta/6.pdf") << false;
        QTest::newRow("zak1 crane 2") << 1 << QByteArray("/api/zakaznik/polozka/zz/2") << true;
        QTest::newRow("zak1 crane 3") << 1 << QByteArray("/api/zakaznik/polozka/zz/3") << false;
        QTest::newRow("zak1 protocol of company 2") << 1 << QByteArray("/api/zakaznik/protokol/%2.pdf") << true;
        QTest::newRow("zak2 accessory 1") << 2 << QByteArray("/api/zakaznik/polozka/vp/1") << true;
        QTest::newRow("zak2 accessory card 1") << 2 << QByteArray("/api/zakaznik/karta/1.pdf") << true;
        QTest::newRow("zak2 crane 1") << 2 << QByteArray("/api/zakaznik/polozka/zz/1") << true;
        QTest::newRow("zak2 protocol of company 1") << 2 << QByteArray("/api/zakaznik/protokol/%1.pdf") << true;
        QTest::newRow("zak2 chain protocols of company 1's day") << 2 << QByteArray("/api/zakaznik/protokoly-vp/2026-03-10.pdf") << true;
        QTest::newRow("zak2 person 1") << 2 << QByteArray("/api/zakaznik/polozka/osoby/1") << true;
    }
    void otherCompaniesRows()
    {
        QFETCH(int, who);
        QFETCH(QByteArray, path);
        QFETCH(bool, ofTheOther);
        path.replace("%1", QByteArray::number(m_inspection1)).replace("%2", QByteArray::number(m_inspection2));
        const HttpReply rep = m_web->request("GET", path, as(who == 1 ? m_zak1 : m_zak2));
        QCOMPARE(rep.status, 404);
        QVERIFY(!rep.body.startsWith("%PDF"));
        // the owner gets it (the refusal is about the company, not the row)
        if (!ofTheOther)
            return;
        const HttpReply owner = m_web->request("GET", path, as(who == 1 ? m_zak2 : m_zak1));
        QVERIFY2(owner.status == 200, qPrintable(QString::number(owner.status) + QString::fromUtf8(owner.body)));
    }

    // SQL metacharacters and path traversal in every parameter: refused as
    // a wrong value (400) or an unknown row or file (404); nothing changes.
    void hostileParameters_data()
    {
        QTest::addColumn<QByteArray>("pattern");   // {} stands for the value
        QTest::addColumn<QList<int>>("allowed");
        const QList<int> bad{400, 404};
        const QList<QByteArray> patterns = {
            "/api/zakaznik/polozka/vp/{}",     "/api/zakaznik/polozka/{}/1", "/api/zakaznik/karta/{}.pdf",
            "/api/zakaznik/protokol/{}.pdf",   "/api/zakaznik/protokoly-vp/{}.pdf", "/api/zakaznik/polozky?registr={}",
            "/static/{}",                      "/kalendar/{}.ics",           "/api/zakaznik/polozka/zz/{}",
        };
        const QList<QByteArray> values = {
            "1'%20OR%20'1'='1", "1%3B%20drop%20table%20basic", "1%20union%20select%20HESLO%20from%20web_ucty", "%27%22%3B--",
            "..%2F..%2F..%2Fetc%2Fpasswd", "%2e%2e%2fdatazz.sqlite", "..%5C..%5Cdatazz.sqlite", "%00", "-1", "0",
            "99999999999", "1.5", "0x10", "+1", "%2F%2Fetc%2Fpasswd", "vp'--",
        };
        for (const QByteArray &p : patterns)
            for (const QByteArray &v : values)
                QTest::newRow(QByteArray(p + " <- " + v).constData()) << QByteArray(p).replace("{}", v) << bad;
        QTest::newRow("traversal segments") << QByteArray("/static/../../../../etc/passwd") << bad;
        QTest::newRow("traversal to resources") << QByteArray("/static/..%2Fserver.qrc") << bad;
    }
    void hostileParameters()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QList<int>, allowed);
        const QByteArray before = fingerprint();
        const HttpReply rep = m_web->request("GET", pattern, as(m_zak1));
        QVERIFY2(allowed.contains(rep.status), qPrintable(QStringLiteral("%1 -> %2 %3").arg(QString::fromLatin1(pattern)).arg(rep.status)
                                                              .arg(QString::fromUtf8(rep.body.left(200)))));
        QVERIFY(!rep.body.contains("root:"));
        QVERIFY(!rep.body.contains("$argon2id$"));
        QVERIFY(!rep.body.startsWith("SQLite format"));
        QCOMPARE(fingerprint(), before);
    }

    // The same values in every path parameter of every route of every part
    // (the others set to 1), with a session of the route's role and, for
    // writes, its valid CSRF token: refused as a wrong value or an unknown
    // row, nothing stored.
    void hostileValuesInEveryPathParameter()
    {
        static const QRegularExpression placeholder(QStringLiteral("\\{([^}]+)\\}"));
        const QList<QByteArray> values = {"1'%20OR%20'1'='1", "1%3B%20drop%20table%20basic", "..%2F..%2F..%2Fetc%2Fpasswd",
                                          "%2e%2e%2fdatazz.sqlite", "%00", "-1", "99999999999", "0x10"};
        const QByteArray before = fingerprint();
        int checked = 0;
        for (const tz::web::Route &r : m_routes) {
            QStringList names;
            for (auto it = placeholder.globalMatch(r.pattern); it.hasNext();)
                names << it.next().captured(1);
            for (const QString &name : names) {
                for (const QByteArray &v : values) {
                    QString path = r.pattern;
                    path.replace(QLatin1Char('{') + name + QLatin1Char('}'), QString::fromLatin1(v));
                    const QByteArray target = concrete(path);
                    const auto &session = sessionFor(r.access);
                    const HttpReply rep = m_web->request(methodText(r.method), target, as(session), "{}");
                    QVERIFY2(rep.status == 400 || rep.status == 404,
                             qPrintable(QStringLiteral("%1 %2: %3 %4").arg(methodText(r.method), QString::fromLatin1(target)).arg(rep.status)
                                            .arg(QString::fromUtf8(rep.body.left(200)))));
                    QVERIFY(!rep.body.contains("root:") && !rep.body.contains("$argon2id$") && !rep.body.startsWith("SQLite format"));
                    ++checked;
                }
            }
        }
        QVERIFY(checked >= 40);
        QCOMPARE(fingerprint(), before);
        QCOMPARE(m_web->request("GET", "/api/relace", as(m_zak1)).status, 200);
        QCOMPARE(m_web->request("GET", "/api/relace", as(m_tech)).status, 200);
    }

    // Hostile values in the login itself: refused as a wrong login, the
    // tables stay.
    void hostileLogins_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("quote") << QStringLiteral("zak1' --");
        QTest::newRow("or") << QStringLiteral("' OR '1'='1");
        QTest::newRow("drop") << QStringLiteral("x'; drop table web_ucty; --");
        QTest::newRow("traversal") << QStringLiteral("../../etc/passwd");
        QTest::newRow("long") << QString(300, QLatin1Char('a'));
    }
    void hostileLogins()
    {
        QFETCH(QString, login);
        const QByteArray before = fingerprint();
        int status = 0;
        // from an address of its own, so that the attempts do not block the others
        m_web->login(login, "' OR '1'='1", QHostAddress(QStringLiteral("127.0.0.9")), &status);
        QVERIFY(status == 401 || status == 429);
        QCOMPARE(fingerprint(), before);
    }

    // Bodies larger than a route takes (413), or than the service reads at
    // all (413 before it is read), or without a length (411).
    void oversizedBodies()
    {
        const QByteArray before = fingerprint();
        QByteArray big(10 * 1024, 'x');
        QCOMPARE(m_web->request("POST", "/api/prihlaseni", {{"Content-Type", "application/json"}}, big).status, 413);
        QByteArray json = "{\"pad\":\"" + QByteArray(100 * 1024, 'a') + "\"}";
        QCOMPARE(m_web->request("POST", "/api/zakaznik/kalendar/obnovit", as(m_zak1), json).status, 413);
        QCOMPARE(m_web->request("POST", "/api/odhlaseni", as(m_tech), json).status, 413);
        // a declared length beyond the service's limit: refused before the body comes
        QCOMPARE(m_web->request("POST", "/api/zakaznik/kalendar/obnovit",
                                as(m_zak1) << QPair<QByteArray, QByteArray>("Content-Length", "67108864"), {}, QHostAddress::LocalHost, false)
                     .status,
                 413);
        QCOMPARE(m_web->request("POST", "/api/zakaznik/kalendar/obnovit",
                                as(m_zak1) << QPair<QByteArray, QByteArray>("Transfer-Encoding", "chunked"), "5\r\nhello\r\n0\r\n\r\n",
                                QHostAddress::LocalHost, false)
                     .status,
                 411);
        QCOMPARE(fingerprint(), before);
        QCOMPARE(m_web->request("GET", "/api/relace", as(m_zak1)).status, 200);
    }

    // Logins and writes are logged with the account.
    void loginsAndWritesAreLogged()
    {
        const QString log = sql(QStringLiteral("select LOGIN, ADRESA, AKCE, POZADAVEK, STAV from web_log order by ID"));
        for (const QString &line : {QStringLiteral("zak1\t127.0.0.1\tprihlaseni\tPOST /api/prihlaseni\t200"),
                                    QStringLiteral("tech1\t127.0.0.1\tprihlaseni\tPOST /api/prihlaseni\t200"),
                                    QStringLiteral("zak1\t127.0.0.1\tzapis\tPOST /api/zakaznik/kalendar/obnovit\t200"),
                                    QStringLiteral("zak1\t127.0.0.1\todmitnuto\tPOST /api/zakaznik/kalendar/obnovit\t403"),
                                    QStringLiteral("\t127.0.0.9\tprihlaseni\tPOST /api/prihlaseni\t401")})
            QVERIFY2(log.contains(line), qPrintable(line + QStringLiteral("\n") + log));
    }

    // Five failed logins block the account (from every address) and the
    // address (for every account) for 15 minutes, with a Czech message.
    void loginAttemptsAreLimited()
    {
        const QHostAddress a1(QStringLiteral("127.0.0.1")), a2(QStringLiteral("127.0.0.2")), a3(QStringLiteral("127.0.0.3"));
        int status = 0;
        for (int i = 0; i < 5; ++i) {
            m_web->login(QStringLiteral("zak2"), "spatne-heslo", a1, &status);
            QCOMPARE(status, 401);
        }
        // the account: refused from another address even with its password
        const QByteArray body = R"({"login":"zak2","heslo":"Heslo-pro-test-1"})";
        const HttpReply blocked = m_web->request("POST", "/api/prihlaseni", {{"Content-Type", "application/json"}}, body, a2);
        QCOMPARE(blocked.status, 429);
        QCOMPARE(blocked.json().value(QStringLiteral("chyba")).toString(),
                 QStringLiteral("Příliš mnoho neúspěšných pokusů o přihlášení. Zkuste to znovu za 15 minut."));
        QVERIFY(blocked.header("Set-Cookie").isEmpty());
        // another account from that other address is let in
        m_web->login(QStringLiteral("tech1"), "Heslo-pro-test-1", a2, &status);
        QCOMPARE(status, 200);
        // the address: five failures with unknown logins block every account from it
        for (int i = 0; i < 5; ++i) {
            m_web->login(QStringLiteral("nikdo%1").arg(i), "x", a3, &status);
            QCOMPARE(status, 401);
        }
        m_web->login(QStringLiteral("zak1"), "Heslo-pro-test-1", a3, &status);
        QCOMPARE(status, 429);
        // a client cannot name another address of its own (no proxy is trusted)
        const QByteArray zak1 = R"({"login":"zak1","heslo":"Heslo-pro-test-1"})";
        QCOMPARE(m_web->request("POST", "/api/prihlaseni", {{"Content-Type", "application/json"}, {"X-Real-IP", "10.1.2.3"},
                                                            {"X-Forwarded-For", "10.1.2.3"}}, zak1, a3).status,
                 429);
        m_web->login(QStringLiteral("zak1"), "Heslo-pro-test-1", a2, &status);
        QCOMPARE(status, 200);
        const QString log = sql(QStringLiteral("select LOGIN, ADRESA, STAV from web_log where AKCE='prihlaseni' order by ID"));
        QVERIFY(log.contains(QStringLiteral("zak2\t127.0.0.2\t429")));
        QVERIFY(log.contains(QStringLiteral("zak1\t127.0.0.3\t429")));
    }
};

QTEST_GUILESS_MAIN(TestWebSecurity)
#include "tst_websecurity.moc"
