// Accounts of the web service through tavozz-cli and the service: the
// password only from standard input, hashed with Argon2id; a new password,
// a removed account and a renewed calendar link take effect at once; the
// kept due list follows changes made by other programs.
#include "webservice.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

// All slots share one WebService over one data folder. Slots run in declaration order, so accounts
// made in one slot remain in later ones.
class TestWebAccounts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // Started once in initTestCase over m_tmp/data; dir() is passed to every command of the tool.
    std::unique_ptr<WebService> m_web;

    // Runs a statement through the tool's sql command and returns its standard output as text.
    QString sql(const QString &statement) { return m_web->cli({QStringLiteral("sql"), m_web->dir(), statement}).out; }
    // Puts the user command before args and passes input on standard input, which is how every
    // password reaches the tool here.
    Run user(const QStringList &args, const QByteArray &input = {})
    {
        return m_web->cli(QStringList{QStringLiteral("user")} + args, input);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_web = std::make_unique<WebService>(m_tmp.filePath(QStringLiteral("data")));
        QVERIFY(m_web->start());
    }

    // Wrong command lines and refused values: exit code, message, nothing stored.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Placeholder replaced in refusals with the service's data folder.
        const QString d = QStringLiteral("@DIR@");
        // Passwords are one line ended by a newline. Each row expects the listed exit code, 2 or
        // 1, and its message anywhere in standard error.
        QTest::newRow("no role") << QStringList{"add", d, "jan"} << QByteArray("Heslo-dlouhe\n") << 2 << "Chybí volba --role";
        QTest::newRow("unknown role") << QStringList{"add", d, "jan", "--role", "admin"} << QByteArray("Heslo-dlouhe\n") << 2 << "Neznámá role: admin";
        QTest::newRow("customer without company") << QStringList{"add", d, "jan", "--role", "zakaznik"} << QByteArray("Heslo-dlouhe\n") << 2
                                                  << "chybí volba --firma";
        QTest::newRow("technician with company") << QStringList{"add", d, "jan", "--role", "technik", "--firma", "1"}
                                                 << QByteArray("Heslo-dlouhe\n") << 2 << "Technik není vázán na firmu";
        QTest::newRow("unknown company") << QStringList{"add", d, "jan", "--role", "zakaznik", "--firma", "77"} << QByteArray("Heslo-dlouhe\n")
                                         << 1 << "Firma číslo 77 není v evidenci.";
        QTest::newRow("short password") << QStringList{"add", d, "jan", "--role", "technik"} << QByteArray("kratke\n") << 1
                                        << "Heslo musí mít aspoň 8 znaků";
        // No input at all is refused like a short password.
        QTest::newRow("no password") << QStringList{"add", d, "jan", "--role", "technik"} << QByteArray() << 1 << "Heslo musí mít aspoň 8 znaků";
        QTest::newRow("bad login") << QStringList{"add", d, "jan novák", "--role", "technik"} << QByteArray("Heslo-dlouhe\n") << 2
                                   << "Přihlašovací jméno smí mít nejvýše 40 znaků";
        // A password given as an option is refused, and the message names --heslo.
        QTest::newRow("password as an option") << QStringList{"add", d, "jan", "--role", "technik", "--heslo", "Heslo-dlouhe"} << QByteArray()
                                               << 2 << "--heslo";
        QTest::newRow("passwd of nobody") << QStringList{"passwd", d, "nikdo"} << QByteArray("Heslo-dlouhe\n") << 1 << "Účet nikdo neexistuje.";
        QTest::newRow("remove nobody") << QStringList{"remove", d, "nikdo"} << QByteArray() << 1 << "Účet nikdo neexistuje.";
        QTest::newRow("unknown command") << QStringList{"rename", d, "jan"} << QByteArray() << 2 << "Neznámý příkaz účtů: rename";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, message);
        // replaceInStrings swaps the placeholder in every argument.
        args.replaceInStrings(QStringLiteral("@DIR@"), m_web->dir());
        const Run r = user(args, input);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // value(1) takes the second output line as the count. web_ucty must still be empty, which
        // also requires this slot to run before any slot that adds accounts.
        QCOMPARE(sql(QStringLiteral("select count(*) from web_ucty")).split('\n').value(1), QStringLiteral("0"));
    }

    // Each step depends on the last: the first session, the login with the new password, the
    // calendar links of that session, and removal at the end.
    void accountLifeCycle()
    {
        QCOMPARE(user({QStringLiteral("add"), m_web->dir(), QStringLiteral("jan"), QStringLiteral("--role"), QStringLiteral("zakaznik"),
                       QStringLiteral("--firma"), QStringLiteral("1")},
                      "Prvni-heslo-1\n")
                     .code,
                 0);
        // a second account of the same login is refused
        QCOMPARE(user({QStringLiteral("add"), m_web->dir(), QStringLiteral("jan"), QStringLiteral("--role"), QStringLiteral("technik")},
                      "Prvni-heslo-1\n")
                     .code,
                 1);
        // stored as an Argon2id string, never as the password
        const QString stored = sql(QStringLiteral("select HESLO from web_ucty where LOGIN='jan'"));
        // Argon2id encoded strings carry the $argon2id$ prefix, and the password text itself must
        // not appear.
        QVERIFY2(stored.contains(QStringLiteral("$argon2id$")), qPrintable(stored));
        QVERIFY(!stored.contains(QStringLiteral("Prvni-heslo-1")));
        const QString list = user({QStringLiteral("list"), m_web->dir()}).out;
        // list prints tab-separated fields: login, role, company and a last field, here ano.
        QVERIFY2(list.contains(QStringLiteral("jan\tzakaznik\t1\tano")), qPrintable(list));

        int status = 0;
        // session.first is sent as the Cookie header; the status is written through the pointer.
        auto session = m_web->login(QStringLiteral("jan"), "Prvni-heslo-1", QHostAddress::LocalHost, &status);
        QCOMPARE(status, 200);
        // The session works before the change, so the 401 after passwd comes from the new
        // password.
        QCOMPARE(m_web->request("GET", "/api/relace", {{"Cookie", session.first}}).status, 200);
        // a new password: the old one stops working, the new one logs in,
        // and the session of the old password has ended
        QCOMPARE(user({QStringLiteral("passwd"), m_web->dir(), QStringLiteral("jan")}, "Druhe-heslo-2\n").code, 0);
        QCOMPARE(m_web->request("GET", "/api/relace", {{"Cookie", session.first}}).status, 401);
        // The failed logins here and below come from loopback addresses other than the one used
        // for the successful logins.
        m_web->login(QStringLiteral("jan"), "Prvni-heslo-1", QHostAddress(QStringLiteral("127.0.0.5")), &status);
        QCOMPARE(status, 401);
        session = m_web->login(QStringLiteral("jan"), "Druhe-heslo-2", QHostAddress::LocalHost, &status);
        QCOMPARE(status, 200);

        // the calendar link renewed from the command line: the old one is gone
        const QString link = m_web->request("GET", "/api/zakaznik/kalendar", {{"Cookie", session.first}}).json().value(QStringLiteral("cesta")).toString();
        QVERIFY(link.startsWith(QStringLiteral("/kalendar/")));
        // Fetched without a cookie, so the link alone is enough to get the iCalendar feed.
        const HttpReply feed = m_web->request("GET", link.toLatin1());
        QCOMPARE(feed.status, 200);
        QVERIFY(feed.header("Content-Type").startsWith("text/calendar"));
        QVERIFY(feed.body.startsWith("BEGIN:VCALENDAR"));
        const Run renew = user({QStringLiteral("feed-renew"), m_web->dir(), QStringLiteral("jan")});
        QCOMPARE(renew.code, 0);
        // After feed-renew the old path gives 404 at once.
        QCOMPARE(m_web->request("GET", link.toLatin1()).status, 404);
        const QString newLink = m_web->request("GET", "/api/zakaznik/kalendar", {{"Cookie", session.first}}).json().value(QStringLiteral("cesta")).toString();
        // The new path differs from the old one and is the one printed by feed-renew.
        QVERIFY(newLink != link && renew.out.contains(newLink));
        QCOMPARE(m_web->request("GET", newLink.toLatin1()).status, 200);

        // removed: its session ends and the next login is refused
        QCOMPARE(m_web->request("GET", "/api/relace", {{"Cookie", session.first}}).status, 200);
        QCOMPARE(user({QStringLiteral("remove"), m_web->dir(), QStringLiteral("jan")}).code, 0);
        QCOMPARE(m_web->request("GET", "/api/zakaznik/terminy", {{"Cookie", session.first}}).status, 401);
        m_web->login(QStringLiteral("jan"), "Druhe-heslo-2", QHostAddress(QStringLiteral("127.0.0.6")), &status);
        QCOMPARE(status, 401);
        // Removal also ends the renewed calendar link.
        QCOMPARE(m_web->request("GET", newLink.toLatin1()).status, 404);
    }

    // The kept due list follows a change that another program stores.
    void dueListFollowsOtherPrograms()
    {
        QCOMPARE(user({QStringLiteral("add"), m_web->dir(), QStringLiteral("eva"), QStringLiteral("--role"), QStringLiteral("zakaznik"),
                       QStringLiteral("--firma"), QStringLiteral("1")},
                      "Heslo-evy-123\n")
                     .code,
                 0);
        const auto session = m_web->login(QStringLiteral("eva"), "Heslo-evy-123");
        const QList<QPair<QByteArray, QByteArray>> h{{"Cookie", session.first}};
        const QByteArray before = m_web->request("GET", "/api/zakaznik/terminy", h).body;
        QVERIFY(!before.contains("L-014"));
        // A second read returns exactly the bytes of the first.
        QCOMPARE(m_web->request("GET", "/api/zakaznik/terminy", h).body, before);   // kept
        // Three days before today in ISO form, so L-014 becomes overdue: if today is day D, the
        // plan date becomes D minus 3.
        const QString overdue = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
        // Written by a separate tool process, not through the service, and the next read must
        // already show it.
        sql(QStringLiteral("update basic set DAT_PLAN_1='%1' where EVID_C='L-014'").arg(overdue));
        const HttpReply after = m_web->request("GET", "/api/zakaznik/terminy", h);
        QVERIFY2(after.body.contains("L-014") && after.body.contains(overdue.toLatin1()), after.body.constData());
        // and so does the register's list
        const HttpReply list = m_web->request("GET", "/api/zakaznik/polozky?registr=vp", h);
        QVERIFY(list.body.contains(overdue.toLatin1()));
        // compressed for a client that takes it, the same text
        const HttpReply packed = m_web->request("GET", "/api/zakaznik/polozky?registr=vp", {{"Cookie", session.first}, {"Accept-Encoding", "deflate"}});
        // Checked only when the service chose deflate. qUncompress expects the zlib stream to
        // start with the uncompressed length as four big-endian bytes, so a 300-byte list gets 00
        // 00 01 2C in front of the answer before it is inflated and compared with the plain list.
        if (packed.header("Content-Encoding") == "deflate") {
            QByteArray withLength(4, '\0');
            withLength[0] = char((list.body.size() >> 24) & 0xff);
            withLength[1] = char((list.body.size() >> 16) & 0xff);
            withLength[2] = char((list.body.size() >> 8) & 0xff);
            withLength[3] = char(list.body.size() & 0xff);
            QCOMPARE(qUncompress(withLength + packed.body), list.body);
        }
    }

    // The same on a PostgreSQL database (a schema of its own, removed at the
    // end): accounts, login, lists on worker connections, a write, the log.
    void onPostgreSQL()
    {
        // Returns the variable, or the fallback when it is empty or unset.
        auto env = [](const char *name, const char *fallback = "") {
            const QString v = qEnvironmentVariable(name);
            return v.isEmpty() ? QString::fromLatin1(fallback) : v;
        };
        // Runs only when TAVOZZ_PG_DB is set and TAVOZZ_NO_POSTGRES is empty or unset.
        if (env("TAVOZZ_PG_DB").isEmpty() || !qEnvironmentVariableIsEmpty("TAVOZZ_NO_POSTGRES"))
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        // Suffix below 1000000, e.g. 1234567890 gives web_567890, so each run gets a schema of its
        // own.
        const QString schema = QStringLiteral("web_%1").arg(QRandomGenerator::global()->generate() % 1000000);
        {
            // The handle lives only in this block, but the connection stays registered as pgadmin,
            // and the schema drop reuses it.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgadmin"));
            admin.setHostName(env("TAVOZZ_PG_HOST", "localhost"));
            admin.setPort(env("TAVOZZ_PG_PORT", "5432").toInt());
            admin.setDatabaseName(env("TAVOZZ_PG_DB"));
            admin.setUserName(env("TAVOZZ_PG_USER"));
            admin.setPassword(env("TAVOZZ_PG_PASSWORD"));
            QVERIFY(admin.open());
            QVERIFY(QSqlQuery(admin).exec(QStringLiteral("create schema %1").arg(schema)));
        }
        // The destructor drops the schema with cascade when the slot returns. This also happens
        // when a QVERIFY or QCOMPARE below fails, because those macros return from the slot.
        struct DropSchema
        {
            QString name;
            ~DropSchema()
            {
                QSqlQuery(QSqlDatabase::database(QStringLiteral("pgadmin"))).exec(QStringLiteral("drop schema %1 cascade").arg(name));
            }
        } drop{schema};
        // The service address is a postgresql URL whose query names the new schema.
        QUrl url;
        url.setScheme(QStringLiteral("postgresql"));
        url.setHost(env("TAVOZZ_PG_HOST", "localhost"));
        url.setPort(env("TAVOZZ_PG_PORT", "5432").toInt());
        url.setPath(QLatin1Char('/') + env("TAVOZZ_PG_DB"));
        url.setUserName(env("TAVOZZ_PG_USER"));
        url.setPassword(env("TAVOZZ_PG_PASSWORD"));
        url.setQuery(QStringLiteral("schema=") + schema);
        const QString address = url.toString();
        QTemporaryDir folder;
        QProcess init;
        init.setWorkingDirectory(folder.path());
        init.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("init"), address, QStringLiteral("--demo")});
        const Run made = finishProcess(init);
        QVERIFY2(made.code == 0, qPrintable(made.out + made.err));
        // Opened as existing data; the customer zak of company 1 is added before the service
        // starts.
        WebService pg(address, WebService::Existing);
        pg.addAccount(QStringLiteral("zak"), QStringLiteral("zakaznik"), 1);
        QVERIFY(pg.start());
        int status = 0;
        const auto session = pg.login(QStringLiteral("zak"), "Heslo-pro-test-1", QHostAddress::LocalHost, &status);
        QCOMPARE(status, 200);
        // Writes need X-CSRF-Token, taken from session.second.
        const QList<QPair<QByteArray, QByteArray>> h{{"Cookie", session.first}, {"X-CSRF-Token", session.second}};
        const HttpReply list = pg.request("GET", "/api/zakaznik/polozky?registr=vp", h);
        QCOMPARE(list.status, 200);
        // This customer's accessory list includes R-001 and leaves out X-120.
        QVERIFY(list.body.contains("R-001") && !list.body.contains("X-120"));
        QCOMPARE(pg.request("GET", "/api/zakaznik/terminy", h).status, 200);
        QCOMPARE(pg.request("GET", "/api/zakaznik/polozka/vp/1", h).status, 200);
        // vp/4 must give 404 for this customer.
        QCOMPARE(pg.request("GET", "/api/zakaznik/polozka/vp/4", h).status, 404);
        // The write that the log must record as zapis.
        QCOMPARE(pg.request("POST", "/api/zakaznik/kalendar/obnovit", h, "{}").status, 200);
        // Log rows come out as login, action and status separated by tabs.
        const QString log = pg.cli({QStringLiteral("sql"), address, QStringLiteral("select LOGIN, AKCE, STAV from web_log order by ID")}).out;
        QVERIFY2(log.contains(QStringLiteral("zak\tprihlaseni\t200")) && log.contains(QStringLiteral("zak\tzapis\t200")), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestWebAccounts)
#include "tst_webaccounts.moc"
