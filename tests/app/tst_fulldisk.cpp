// Files written on a full disk: every writer of the command line says which
// file it could not write and why, ends with a non-zero exit code, and leaves
// the previous file as it was. The full disk is a small tmpfs mounted for the
// test (skipped where the machine does not allow mounting one).
#include "printedpapers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kOld = "STARÝ OBSAH, který musí zůstat\n";

} // namespace

class TstFullDisk : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_data;     // a data directory with the demonstration data and an attachment
    QString m_mount;    // the small file system
    bool m_mounted = false;

    Run cli(const QStringList &args) const { return run(TAVOZZ_CLI, args); }

    // Takes every byte still free on the small file system.
    void fill()
    {
        QFile f(m_mount + QStringLiteral("/plno"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
        const QByteArray chunk(64 * 1024, 'x');
        while (f.write(chunk) == chunk.size()) {
        }
        while (f.write("x", 1) == 1) {
        }
        f.close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = m_tmp.filePath(QStringLiteral("data"));
        Run r = cli({"init", m_data, "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile source(m_tmp.filePath(QStringLiteral("priloha.txt")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(QByteArray(3000, 'p'));
        source.close();
        r = cli({"attach", m_data, "add", "--accessory", "1", source.fileName()});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        m_mount = m_tmp.filePath(QStringLiteral("maly"));
        QVERIFY(QDir().mkpath(m_mount));
        const Run m = runProcess(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=2m", "tmpfs", m_mount});
        m_mounted = m.code == 0;
    }
    void cleanupTestCase()
    {
        if (m_mounted)
            runProcess(QStringLiteral("umount"), {m_mount});
    }
    void init()
    {
        if (!m_mounted)
            QSKIP("a small tmpfs cannot be mounted here (mount needs root)");
        for (const QString &f : QDir(m_mount).entryList(QDir::Files))
            QFile::remove(QDir(m_mount).filePath(f));
    }

    void writersKeepThePreviousFile_data()
    {
        QTest::addColumn<QStringList>("args");     // "@" stands for the output file
        QTest::addColumn<QString>("out");          // the output file given
        QTest::addColumn<QString>("written");      // the file the command writes
        const QString pvp = QStringLiteral(TZ_INSTALL_REPORTS "/pvp.pts");
        QTest::newRow("export") << QStringList{"export", "@data", "vp", "--out", "@"} << "vymena.txt" << "vymena.txt";
        for (const char *format : {"pdf", "html", "txt", "rtf"}) {
            const QString file = QStringLiteral("sestava.") + QLatin1String(format);
            QTest::newRow(qPrintable(QStringLiteral("report run ") + QLatin1String(format)))
                << QStringList{"report", "run", pvp, "--data", "@data", "--sql", "select * from basic", "--format",
                               QLatin1String(format), "--out", "@"}
                << file << file;
        }
        // the pages of an SVG export have a file each
        QTest::newRow("report run svg") << QStringList{"report", "run", pvp, "--data", "@data", "--sql", "select * from basic",
                                                       "--format", "svg", "--out", "@"}
                                        << "sestava.svg" << "sestava1.svg";
        QTest::newRow("xlsx-list") << QStringList{"xlsx-list", "@data", "vp", "--out", "@"} << "seznam.xlsx" << "seznam.xlsx";
        QTest::newRow("archive") << QStringList{"archive", "@data", "--out", "@"} << "archiv.zip" << "archiv.zip";
        QTest::newRow("attach get") << QStringList{"attach", "@data", "get", "1", "--out", "@"} << "priloha.txt" << "priloha.txt";
    }
    void writersKeepThePreviousFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QString, written);
        const QString outPath = QDir(m_mount).filePath(out);
        const QString writtenPath = QDir(m_mount).filePath(written);
        for (QString &a : args) {
            if (a == QLatin1String("@"))
                a = outPath;
            else if (a == QLatin1String("@data"))
                a = m_data;
        }
        // with room the command writes the file
        Run r = cli(args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(writtenPath).size() > 0);
        QVERIFY2(r.out.contains(writtenPath), qPrintable(r.out));

        QFile old(writtenPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOld);
        old.close();
        fill();
        r = cli(args);
        QVERIFY2(r.code != 0, qPrintable(r.out));
        QVERIFY2(r.err.contains(writtenPath), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("na disku není volné místo")), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("zapsáno do")) && !r.out.contains(QStringLiteral("dokončen")), qPrintable(r.out));
        QFile kept(writtenPath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), kOld);
        // nothing half-written is left beside it
        QStringList expected{"plno", written};
        expected.sort();
        QCOMPARE(QDir(m_mount).entryList(QDir::Files, QDir::Name), expected);
    }
};

QTEST_MAIN(TstFullDisk)
#include "tst_fulldisk.moc"
