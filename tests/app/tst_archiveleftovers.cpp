// Archive and restore leave nothing behind: the temporaries an earlier run
// left when it was cut short (its process gone) are removed by the next run,
// while the user's files, the copy a restore keeps and the temporaries of a
// run still going on stay; "tavozz-cli archive" and "restore" stopped by
// SIGTERM or Ctrl+C remove their own and exit non-zero.
#include "processrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The machine's name as the program writes it into its temporary names.
QString machine()
{
    // Every character that is not a letter, digit or underscore becomes an underscore, so
    // "my-pc.local" gives "my_pc_local"; an empty name becomes "pc", and a longer one is cut to
    // its first 40 characters.
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("pc") : host.left(40);
}

// The number of a process that has ended.
qint64 endedPid()
{
    // The id is read while "true" is still running, then the process is waited out, so the
    // returned number belonged to a process that no longer exists.
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// Makes the directory and puts a 4096-byte file in it, so the cleanup being tested must remove
// non-empty directories.
void plantDir(const QString &path)
{
    QVERIFY(QDir().mkpath(path));
    QFile f(QDir(path).filePath(QStringLiteral("datazz.sqlite")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
}

void plantFile(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("obsah");
}

// Entries of `dir` whose names start with `prefix`.
QStringList entries(const QString &dir, const QString &prefix)
{
    // QDir::Hidden is needed because the ".obnova-" and ".tavozz-" names start with a dot.
    return QDir(dir).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Adds `mb` megabytes of data that do not compress to the database of `data`.
bool addBallast(const QString &data, int mb)
{
    // The connection lives in an inner scope so that db and the query are destroyed before
    // removeDatabase, which Qt expects of a named connection. The recursive query makes `mb` rows
    // of one random 1 MiB blob each, so mb = 48 adds 48 MiB. The result is false if the database
    // does not open or either statement fails.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ballast"));
        db.setDatabaseName(QDir(data).filePath(QStringLiteral("datazz.sqlite")));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("create table if not exists zatez(b blob)"))
                && q.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                         "insert into zatez select randomblob(1048576) from n")
                              .arg(mb));
            if (!ok)
                qWarning() << q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ballast"));
    return ok;
}

} // namespace

// Each test row gets a fresh data directory made by "init --demo", a private temporary directory
// and an output directory, all under m_root.
class TstArchiveLeftovers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // m_data is the data directory, m_tmp the directory handed to child processes as TMPDIR, and
    // m_out where archives are written.
    QString m_data, m_tmp, m_out;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();

    // Runs the CLI under m_env to the end and returns its exit code and error output.
    Run cli(const QStringList &args) const { return runProcess(TAVOZZ_CLI, args, m_env); }

    // The temporaries of archive and restore anywhere they are made.
    QStringList temporaries() const
    {
        // Looks in the three places a run makes its temporaries, each with its own name prefix;
        // empty means none are left.
        return entries(m_tmp, QStringLiteral("tavozz-")) + entries(m_data, QStringLiteral(".obnova-"))
            + entries(m_out, QStringLiteral(".tavozz-"));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        // The directory is named after the test function and its data tag, with spaces made
        // underscores, e.g. "signalRemovesOwnTemporaries-archive_SIGTERM", so each row gets its
        // own tree inside the one shared m_root.
        const QString base = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                                             + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        m_data = QDir(base).filePath(QStringLiteral("Datazz"));
        m_tmp = QDir(base).filePath(QStringLiteral("tmp"));
        m_out = QDir(base).filePath(QStringLiteral("archivy"));
        QVERIFY(QDir().mkpath(m_tmp));
        QVERIFY(QDir().mkpath(m_out));
        // TMPDIR points every child process at m_tmp, so its temporaries land where temporaries()
        // looks.
        m_env.insert(QStringLiteral("TMPDIR"), m_tmp);
        const Run r = cli({"init", m_data, "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void earlierRunsLeftoversRemoved_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("archive") << "archive";
        QTest::newRow("restore") << "restore";
    }
    void earlierRunsLeftoversRemoved()
    {
        QFETCH(QString, command);
        // This first archive gives restore a source and makes the archive that the later checks
        // compare against.
        const QString zip = QDir(m_out).filePath(QStringLiteral("kdx1122026.zip"));
        Run r = cli({"archive", m_data, "--out", zip});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // a restore done before keeps the replaced data beside the data directory
        QString kept;
        if (command == QLatin1String("restore")) {
            r = cli({"restore", m_data, zip, "--yes"});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QStringList keptCopies = entries(QFileInfo(m_data).path(), QStringLiteral("Datazz-pred-obnovou-"));
            QCOMPARE(keptCopies.size(), 1);
            kept = QDir(QFileInfo(m_data).path()).filePath(keptCopies.first());
        } else {
            // For archive, a file with a kept-copy name is planted to show that archive leaves it
            // alone.
            kept = QDir(QFileInfo(m_data).path()).filePath(QStringLiteral("Datazz-pred-obnovou-2026-12-01-101010.sqlite"));
            plantFile(kept);
        }

        // dead uses this machine's name with the id of an ended process; running uses this test's
        // own live process; otherMachine uses an ended id under another host name, so cleanup must
        // match the host as well as the id.
        const QString dead = machine() + QLatin1Char('-') + QString::number(endedPid());
        const QString running = machine() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
        const QString otherMachine = QStringLiteral("jiny_pocitac-") + QString::number(endedPid());
        // what interrupted runs leave
        const QStringList leftovers{
            QDir(m_tmp).filePath(QStringLiteral("tavozz-archiv-%1-a1B2c3").arg(dead)),
            QDir(m_tmp).filePath(QStringLiteral("tavozz-obnova-%1-Zx9yW8").arg(dead)),
            QDir(m_data).filePath(QStringLiteral(".obnova-%1-Qw3Er4").arg(dead)),
        };
        const QStringList leftoverFiles{
            QDir(m_out).filePath(QStringLiteral(".tavozz-archiv-%1.zip").arg(dead)),
            QDir(m_out).filePath(QStringLiteral(".tavozz-archiv-%1.zip.k7Lm2N").arg(dead)),
        };
        // what must stay: the user's files, a run still going on, another machine's run
        const QStringList staying{
            QDir(m_data).filePath(QStringLiteral(".obnova-%1-Rt5Yu6").arg(running)),
            QDir(m_data).filePath(QStringLiteral(".obnova-%1-Rt5Yu6").arg(otherMachine)),
            QDir(m_tmp).filePath(QStringLiteral("tavozz-archiv-%1-Op0Pl1").arg(otherMachine)),
            QDir(m_tmp).filePath(QStringLiteral("tavozz-archiv-zaloha")),
        };
        const QStringList stayingFiles{
            QDir(m_data).filePath(QStringLiteral("poznamky.txt")),
            QDir(m_out).filePath(QStringLiteral("kdx1122026.zip.k7Lm2N")),
            QDir(m_out).filePath(QStringLiteral(".tavozz-archiv-%1.zip").arg(otherMachine)),
            QDir(m_tmp).filePath(QStringLiteral("tavozz-obnova.txt")),
        };
        // Planted only after the first run, so only the next run can have removed them.
        for (const QString &d : leftovers + staying)
            plantDir(d);
        for (const QString &f : leftoverFiles + stayingFiles)
            plantFile(f);

        if (command == QLatin1String("archive"))
            r = cli({"archive", m_data, "--out", QDir(m_out).filePath(QStringLiteral("kdx2122026.zip"))});
        else
            r = cli({"restore", m_data, zip, "--yes"});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        for (const QString &path : leftovers + leftoverFiles)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : staying + stayingFiles)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY2(QFileInfo(kept).isFile(), qPrintable(kept));
        // The database in the data directory must still be there and larger than 4096 bytes after
        // the run.
        QVERIFY(QFileInfo(QDir(m_data).filePath(QStringLiteral("datazz.sqlite"))).size() > 4096);
        if (command == QLatin1String("restore"))
            QCOMPARE(entries(QFileInfo(m_data).path(), QStringLiteral("Datazz-pred-obnovou-")).size(), 2);
    }

    void signalRemovesOwnTemporaries_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("sig");
        QTest::newRow("archive SIGTERM") << "archive" << SIGTERM;
        QTest::newRow("archive SIGINT") << "archive" << SIGINT;
        QTest::newRow("restore SIGTERM") << "restore" << SIGTERM;
        QTest::newRow("restore SIGINT") << "restore" << SIGINT;
    }
    void signalRemovesOwnTemporaries()
    {
        QFETCH(QString, command);
        QFETCH(int, sig);
        const QString zip = QDir(m_out).filePath(QStringLiteral("kdx3122026.zip"));
        const QString source = QDir(m_out).filePath(QStringLiteral("zdroj.zip"));
        const QString parent = QFileInfo(m_data).path();
        // the signal is sent once the work is seen under way; should it still
        // finish first, it is tried again on more data
        bool interrupted = false;
        // At most four attempts, with 48, 96, 192 and 384 MiB of ballast added in turn; ballast
        // accumulates, so the database holds 48, 144, 336 and then 720 MiB more than at start.
        for (int attempt = 0, mb = 48; attempt < 4 && !interrupted; ++attempt, mb *= 2) {
            QVERIFY(addBallast(m_data, mb));
            if (command == QLatin1String("restore")) {
                // The source archive is rebuilt on each attempt so that it carries the ballast
                // added so far.
                QFile::remove(source);
                const Run made = cli({"archive", m_data, "--out", source});
                QVERIFY2(made.code == 0, qPrintable(made.err));
            }
            // An interrupted restore must not add a kept copy, so the list is compared afterwards.
            const QStringList keptBefore = entries(parent, QStringLiteral("Datazz-pred-obnovou-"));
            QProcess p;
            p.setProcessEnvironment(m_env);
            if (command == QLatin1String("archive"))
                p.start(TAVOZZ_CLI, {"archive", m_data, "--out", zip});
            else
                p.start(TAVOZZ_CLI, {"restore", m_data, source, "--yes"});
            QVERIFY(p.waitForStarted());
            bool seen = false;
            // Polls until a temporary appears or the process stops, waiting 5 ms per round, about
            // 60 seconds at most.
            for (int i = 0; i < 12000 && !seen && p.state() == QProcess::Running; ++i) {
                seen = !temporaries().isEmpty();
                if (!seen)
                    p.waitForFinished(5);
            }
            // No signal is sent if no temporary was seen, since the process may already have
            // ended.
            if (seen)
                ::kill(pid_t(p.processId()), sig);
            const Run r = finishProcess(p);
            // Exit code 0 means the work finished before the signal; the zip is removed and a
            // larger attempt follows.
            if (r.code == 0) {
                // finished before the signal came
                QFile::remove(zip);
                continue;
            }
            // A non-zero exit without a signal sent fails here, rather than being counted as an
            // interruption.
            QVERIFY(seen);
            interrupted = true;
            // The expected code is 128 plus the signal number: 143 for SIGTERM (15), 130 for
            // SIGINT (2).
            QVERIFY2(r.code == 128 + sig, qPrintable(QStringLiteral("%1: %2").arg(r.code).arg(r.err)));
            QVERIFY2(r.err.contains(QStringLiteral("přerušena")), qPrintable(r.err));
            QVERIFY2(temporaries().isEmpty(), qPrintable(temporaries().join(QLatin1Char('\n'))));
            QVERIFY(!QFileInfo::exists(zip));
            QCOMPARE(entries(parent, QStringLiteral("Datazz-pred-obnovou-")), keptBefore);
            // the data are still there and whole
            const Run check = cli({"archive", m_data, "--out", QDir(m_out).filePath(QStringLiteral("po.zip"))});
            QVERIFY2(check.code == 0, qPrintable(check.err));
        }
        // Reached with interrupted false only when all four attempts finished before the signal.
        QVERIFY2(interrupted, "the work always finished before the signal");
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstArchiveLeftovers)
#include "tst_archiveleftovers.moc"
