// The window's program folder at start: the current directory, or ~/TavoZZ
// (TAVOZZ_HOME) when the program is started from the desktop's launcher in
// the home folder that holds no program data.
#include "program.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz::app;

class TstProgramFolder : public QObject
{
    Q_OBJECT
    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_home;

    QString home(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_home->path() : m_home->filePath(relative);
    }
    static void touch(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase()
    {
        tz::keepNewFilesPrivate();   // as the program does first
    }
    void init()
    {
        m_startDir = QDir::currentPath();
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home().toLocal8Bit());
        qunsetenv("TAVOZZ_HOME");
    }
    void cleanup()
    {
        QDir::setCurrent(m_startDir);
        m_home.reset();
    }

    void startFolder_data()
    {
        // started in: "~" the home folder, "~/x" a folder below it; files made
        // there first; TAVOZZ_HOME; the program folder expected
        QTest::addColumn<QString>("startIn");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("tavozzHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("launcher in an empty home") << "~" << QStringList{} << "" << "~/TavoZZ";
        QTest::newRow("launcher, program folder there already")
            << "~" << QStringList{"TavoZZ/Datazz/datazz.sqlite"} << "" << "~/TavoZZ";
        QTest::newRow("launcher, TAVOZZ_HOME relative") << "~" << QStringList{} << "Evidence/ZZ" << "~/Evidence/ZZ";
        QTest::newRow("launcher, TAVOZZ_HOME absolute") << "~" << QStringList{} << "~/jinde" << "~/jinde";
        QTest::newRow("home holds a data directory") << "~" << QStringList{"Datazz/datazz.sqlite"} << "" << "~";
        QTest::newRow("home holds a settings file") << "~" << QStringList{"tavozz.ini"} << "" << "~";
        QTest::newRow("started in another folder") << "~/prace" << QStringList{"prace/poznamka.txt"} << "" << "~/prace";
    }
    void startFolder()
    {
        QFETCH(QString, startIn);
        QFETCH(QStringList, files);
        QFETCH(QString, tavozzHome);
        QFETCH(QString, expected);
        auto real = [this](const QString &p) { return p == "~" ? home() : home(p.mid(2)); };
        for (const QString &f : files)
            touch(home(f));
        if (!tavozzHome.isEmpty())
            qputenv("TAVOZZ_HOME", (tavozzHome.startsWith('~') ? real(tavozzHome) : tavozzHome).toLocal8Bit());
        QVERIFY(QDir::setCurrent(real(startIn)));
        QString error;
        const ProgramFolder folder = ProgramFolder::enterAtStart(&error);
        QCOMPARE(error, QString());
        QCOMPARE(folder.dir(), real(expected));
        QCOMPARE(QDir::currentPath(), real(expected));
        QVERIFY(QFileInfo(real(expected)).isDir());
        // a folder made for the program is its owner's alone; nothing else is made in it
        if (expected != startIn && files.isEmpty()) {
            QCOMPARE(QFileInfo(real(expected)).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
            QVERIFY(QDir(real(expected)).isEmpty());
        }
        // the home folder gets no data of the program
        if (expected != "~")
            QVERIFY(!QFileInfo::exists(home("Datazz")) && !QFileInfo::exists(home("tavozz.ini")));
    }

    void folderThatCannotBeMade()
    {
        touch(home("TavoZZ"));   // a file in the way
        QVERIFY(QDir::setCurrent(home()));
        QString error;
        const ProgramFolder folder = ProgramFolder::enterAtStart(&error);
        QCOMPARE(error, QStringLiteral("Složku programu %1 nelze vytvořit ani otevřít.").arg(home("TavoZZ")));
        QCOMPARE(folder.dir(), home());
        QCOMPARE(QDir::currentPath(), home());
    }
};

QTEST_GUILESS_MAIN(TstProgramFolder)
#include "tst_programfolder.moc"
