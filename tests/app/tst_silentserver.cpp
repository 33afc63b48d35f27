// A database server that takes the connection but never answers (a half-open
// VPN) must not hold the command line for ever: the connection gives up after
// its timeout with a Czech message naming the server, and the command ends
// with a non-zero exit code. The listener is on the loopback address only.
#include "enginefixture.h"
#include "processrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include "silentlistener.h"
#include "silentproxy.h"

#include <QElapsedTimer>


class TstSilentServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void silentServerGivesUp_data()
    {
        QTest::addColumn<QString>("timeout");   // PGCONNECT_TIMEOUT, empty: the program's own
        QTest::newRow("libpq setting") << QStringLiteral("2");
        QTest::newRow("program default") << QString();
    }
    void silentServerGivesUp()
    {
        QFETCH(QString, timeout);
        SilentListener silent;
        QVERIFY(silent.port != 0);
        const QString address = QStringLiteral("postgresql://tavozz@127.0.0.1:%1/tavozz").arg(silent.port);
        QTemporaryDir tmp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PGCONNECT_TIMEOUT"));
        if (!timeout.isEmpty())
            env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), timeout);
        env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("disable"));
        // bounded: a hang ends with the wait, which leaves no such message
        const Run r = runProcess(QStringLiteral(TAVOZZ_CLI), {"export", address, "vp", "--out", tmp.filePath("x.txt")},
                                 env, 60000);
        QVERIFY2(r.code != 0, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Databázi na serveru 127.0.0.1:%1 nelze otevřít").arg(silent.port)),
                 qPrintable(r.err));
    }

    // A server that goes silent after the login, in the middle of a
    // statement: neither the server's statement timeout (its answer never
    // arrives) nor TCP (the packets are still acknowledged) ends the wait, so
    // the program's own deadline, the statement timeout plus 10 s, does. The
    // command says in Czech that the server stopped answering, and ends.
    void serverSilentMidSession()
    {
        if (qEnvironmentVariableIsEmpty("TAVOZZ_PG_DB") || !qEnvironmentVariableIsEmpty("TAVOZZ_NO_POSTGRES"))
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        SilentProxy proxy(qgetenv("TAVOZZ_PG_HOST"), quint16(qEnvironmentVariableIntValue("TAVOZZ_PG_PORT") ? qEnvironmentVariableIntValue("TAVOZZ_PG_PORT") : 5432),
                          "pg_sleep", 90000);
        QVERIFY(proxy.port != 0);
        // the program's tables in a schema of this test, reached through the proxy
        {
            qputenv("TAVOZZ_TEST_ENGINE", "postgresql");
            tztest::Engine engine;
            tz::db::Database d(QStringLiteral("tables"));
            engine.open(d);
        }
        const QString address = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3?schema=%4")
                                    .arg(qEnvironmentVariable("TAVOZZ_PG_USER"))
                                    .arg(proxy.port)
                                    .arg(qEnvironmentVariable("TAVOZZ_PG_DB"), tztest::Engine::schema());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("TAVOZZ_PG_PASSWORD"));
        env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("disable"));   // the proxy reads the statements
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c statement_timeout=2000"));
        QElapsedTimer t;
        t.start();
        // bounded: a hang ends with the wait, which leaves no such message
        const Run r = runProcess(QStringLiteral(TAVOZZ_CLI), {"sql", address, "select pg_sleep(4)"}, env, 60000);
        const qint64 took = t.elapsed();
        QVERIFY2(proxy.wentSilent(), qPrintable(r.out + r.err));
        QVERIFY2(r.code != 0, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(QStringLiteral("přestal odpovídat")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("127.0.0.1:%1").arg(proxy.port)), qPrintable(r.err));
        // the deadline of 2 s + 10 s, not the test's own limit
        QVERIFY2(took >= 11000 && took < 40000, qPrintable(QString::number(took)));
    }
};

QTEST_GUILESS_MAIN(TstSilentServer)
#include "tst_silentserver.moc"
