// The window's start on a database server that takes the connection but
// never answers (a half-open VPN): after the connect timeout a Czech message
// names the server and offers "Zkusit znovu" and "Ukončit"; trying again
// connects again, quitting ends the start. The listener is on the loopback
// address only; libpq's PGCONNECT_TIMEOUT keeps each try short.
#include "db.h"
#include "enginefixture.h"
#include "serveraddress.h"
#include "serverstart.h"

#include <QApplication>
#include <functional>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include "silentlistener.h"
#include "silentproxy.h"


// Answers the question "Zkusit znovu" / "Ukončit" whenever it is shown:
// `retry(text)` says which button the user presses.
static void answerRetryQuestions(QTimer &answer, std::function<bool(const QString &text)> retry)
{
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [retry = std::move(retry)] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("serverRetry") || !box->isVisible())
            return;
        const bool again = retry(box->text());
        box->findChild<QPushButton *>(again ? QStringLiteral("retryButton") : QStringLiteral("quitButton"))->click();
    });
    answer.start();
}

class TstServerStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("PGCONNECT_TIMEOUT", "2");
        qputenv("PGSSLMODE", "disable");
    }

    // Each case: how many times "Zkusit znovu" is pressed before "Ukončit".
    void silentServerRetryOrQuit_data()
    {
        QTest::addColumn<int>("retries");
        QTest::newRow("quit at once") << 0;
        QTest::newRow("try again, then quit") << 1;
    }
    void silentServerRetryOrQuit()
    {
        QFETCH(int, retries);
        SilentListener silent;
        QVERIFY(silent.port != 0);
        tz::db::ServerAddress server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.port;
        server.database = QStringLiteral("tavozz");
        server.user = QStringLiteral("tavozz");
        server.password = QStringLiteral("x");

        QWidget splash;
        splash.show();
        int asked = 0;
        QStringList texts;
        bool splashHiddenWhileAsking = true;
        QTimer answer;
        answerRetryQuestions(answer, [&](const QString &text) {
            texts << text;
            splashHiddenWhileAsking = splashHiddenWhileAsking && !splash.isVisible();
            return asked++ < retries;
        });
        tz::db::Database db(QStringLiteral("silent_start"));
        const bool opened = tz::gui::openServerAtStart(db, server, &splash);
        answer.stop();
        QVERIFY(!opened);
        QVERIFY(!db.isOpen());
        QCOMPARE(asked, retries + 1);
        QVERIFY(splashHiddenWhileAsking);
        for (const QString &text : std::as_const(texts)) {
            QVERIFY2(text.contains(QStringLiteral("Databázi na serveru 127.0.0.1:%1 nelze otevřít").arg(silent.port)), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Zkusit se k serveru připojit znovu")), qPrintable(text));
        }
    }

    // A server that goes silent in the middle of the work: the statement
    // ends at the connection's deadline (the session's statement timeout of
    // 2 s plus 10 s) with a Czech sentence, then the same question is asked;
    // "Zkusit znovu" connects again (the network back) and the connection
    // answers, "Ukončit" ends the program's loop.
    void serverSilentMidSession_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("try again") << true;
        QTest::newRow("quit") << false;
    }
    void serverSilentMidSession()
    {
        QFETCH(bool, retry);
        if (qEnvironmentVariableIsEmpty("TAVOZZ_PG_DB") || !qEnvironmentVariableIsEmpty("TAVOZZ_NO_POSTGRES"))
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        const int pgPort = qEnvironmentVariableIntValue("TAVOZZ_PG_PORT") ? qEnvironmentVariableIntValue("TAVOZZ_PG_PORT") : 5432;
        SilentProxy proxy(qgetenv("TAVOZZ_PG_HOST"), quint16(pgPort), "pg_sleep", 90000);
        QVERIFY(proxy.port != 0);
        tz::db::ServerAddress server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = proxy.port;
        server.database = qEnvironmentVariable("TAVOZZ_PG_DB");
        server.user = qEnvironmentVariable("TAVOZZ_PG_USER");
        server.password = qEnvironmentVariable("TAVOZZ_PG_PASSWORD");
        // the program's tables in a schema of this test
        {
            qputenv("TAVOZZ_TEST_ENGINE", "postgresql");
            tztest::Engine engine;
            tz::db::Database d(QStringLiteral("tables"));
            engine.open(d);
            server.schema = tztest::Engine::schema();
        }
        const QByteArray options = qgetenv("PGOPTIONS");
        qputenv("PGOPTIONS", "-c statement_timeout=2000");
        tz::db::Database db(QStringLiteral("silent_later"));
        bool reopened = false;
        db.onReopened = [&](const QString &) { reopened = true; };
        try {
            tz::db::openServer(db, server);
        } catch (const tz::db::Error &e) {
            qputenv("PGOPTIONS", options);
            QFAIL(qPrintable(e.userText()));
        }
        tz::gui::watchServer(db, server);
        QElapsedTimer t;
        t.start();
        QString statementError;
        try {
            db.scalar(QStringLiteral("select pg_sleep(4)"));
        } catch (const tz::db::Error &e) {
            statementError = e.userText();
        }
        const qint64 took = t.elapsed();
        qputenv("PGOPTIONS", options);
        QVERIFY(proxy.wentSilent());
        QVERIFY2(statementError.contains(QStringLiteral("přestal odpovídat")), qPrintable(statementError));
        QVERIFY2(took >= 11000 && took < 40000, qPrintable(QString::number(took)));
        // the question comes once the operation has ended
        QStringList texts;
        bool exited = false;
        QTimer answer;
        answerRetryQuestions(answer, [&](const QString &text) {
            texts << text;
            if (retry)
                proxy.recover();   // the network is back
            return retry;
        });
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, [&] { loop.exit(2); });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (reopened)
                loop.exit(0);
        });
        poll.start(50);
        exited = loop.exec() == 1;
        answer.stop();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("přestal odpovídat")), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QStringLiteral("Zkusit se k serveru připojit znovu")), qPrintable(texts.first()));
        if (retry) {
            QVERIFY(reopened);
            QVERIFY(!db.isBroken());
            QCOMPARE(db.scalar(QStringLiteral("select 41 + 1")).toInt(), 42);
        } else {
            QVERIFY2(exited, "Ukončit ends the program's event loop");
            QVERIFY(!reopened);
        }
    }
};

QTEST_MAIN(TstServerStart)
#include "tst_serverstart.moc"
