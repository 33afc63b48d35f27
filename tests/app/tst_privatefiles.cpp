// The data hold persons' birth numbers: whatever the umask the program is
// started with, the database, archives, exports, reports and copies of
// attachments it writes are readable by their owner only, and so are the
// folders it makes. A database left readable by others is closed to them at
// the next start.
#include "printedpapers.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Every file and folder under `root` (itself included) that others may read or enter.
QStringList openToOthers(const QString &root)
{
    QStringList open;
    if (QFileInfo(root).permissions() & kOthers)
        open << root;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).permissions() & kOthers)
            open << path;
    }
    return open;
}

} // namespace

class TstPrivateFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_data;

    Run cli(const QStringList &args) const { return run(TAVOZZ_CLI, args); }

private Q_SLOTS:
    void initTestCase()
    {
        // the usual umask of a desktop session: files readable by everyone
        ::umask(022);
        m_data = m_tmp.filePath(QStringLiteral("data"));
        Run r = cli({"init", m_data, "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile source(m_tmp.filePath(QStringLiteral("priloha.txt")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("rodné číslo 780612/1234\n");
        source.close();
        r = cli({"attach", m_data, "add", "--accessory", "1", source.fileName()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void dataDirectoryIsTheOwners()
    {
        const QStringList open = openToOthers(m_data);
        QVERIFY2(open.isEmpty(), qPrintable(open.join('\n')));
    }

    void writtenFilesAreTheOwners_data()
    {
        QTest::addColumn<QStringList>("args");     // "@" stands for the output file
        QTest::addColumn<QString>("out");
        QTest::newRow("export") << QStringList{"export", "@data", "vp", "--out", "@"} << "vymena.txt";
        QTest::newRow("archive") << QStringList{"archive", "@data", "--out", "@"} << "archiv.zip";
        QTest::newRow("attachment copy") << QStringList{"attach", "@data", "get", "1", "--out", "@"} << "kopie.txt";
        QTest::newRow("report") << QStringList{"report", "run", QStringLiteral(TZ_INSTALL_REPORTS "/pvp.pts"), "--data", "@data",
                                                "--sql", "select * from basic", "--format", "pdf", "--out", "@"}
                                << "prehled.pdf";
    }
    void writtenFilesAreTheOwners()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        const QString outDir = m_tmp.filePath(QStringLiteral("vystup-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(QDir().mkpath(outDir));
        QFile::setPermissions(outDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther);
        const QString path = QDir(outDir).filePath(out);
        for (QString &a : args) {
            if (a == QStringLiteral("@"))
                a = path;
            else if (a == QStringLiteral("@data"))
                a = m_data;
        }
        const Run r = cli(args);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY2(!(QFileInfo(path).permissions() & kOthers),
                 qPrintable(QStringLiteral("%1: %2").arg(path).arg(int(QFileInfo(path).permissions()), 0, 16)));
    }

    void databaseOpenToOthersIsClosed()
    {
        // a database copied in or made by an older version, readable by everyone
        QStringList files;
        QDirIterator it(m_data, {QStringLiteral("*.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        QCOMPARE(files.size(), 1);
        QVERIFY(QFile::setPermissions(files.first(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const Run r = cli({"export", m_data, "vp", "--out", m_tmp.filePath(QStringLiteral("dalsi.txt"))});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(QFileInfo(files.first()).permissions() & kOthers, QFileDevice::Permissions());
        const QStringList open = openToOthers(m_data);
        QVERIFY2(open.isEmpty(), qPrintable(open.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TstPrivateFiles)
#include "tst_privatefiles.moc"
