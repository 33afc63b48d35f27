// The window's start on a database server that takes the connection but
// never answers (a half-open VPN): after the connect timeout a Czech message
// names the server and offers "Zkusit znovu" and "Ukončit"; trying again
// connects again, quitting ends the start. The listener is on the loopback
// address only; libpq's PGCONNECT_TIMEOUT keeps each try short.
#include "db.h"
#include "serveraddress.h"
#include "serverstart.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "silentlistener.h"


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
        answer.setInterval(50);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("serverRetry") || !box->isVisible())
                return;
            texts << box->text();
            splashHiddenWhileAsking = splashHiddenWhileAsking && !splash.isVisible();
            const bool retry = asked++ < retries;
            box->findChild<QPushButton *>(retry ? QStringLiteral("retryButton") : QStringLiteral("quitButton"))->click();
        });
        answer.start();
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
};

QTEST_MAIN(TstServerStart)
#include "tst_serverstart.moc"
