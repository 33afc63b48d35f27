// A database server that takes the connection but never answers (a half-open
// VPN) must not hold the command line for ever: the connection gives up after
// its timeout with a Czech message naming the server, and the command ends
// with a non-zero exit code. The listener is on the loopback address only.
#include "processrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include "silentlistener.h"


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
};

QTEST_GUILESS_MAIN(TstSilentServer)
#include "tst_silentserver.moc"
