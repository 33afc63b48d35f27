// "Archivace dat" and "Obnova dat z archivu": the archive taken while others
// write, its restore, archives that must change nothing, the command line and
// the main window's menu items.
#include "archive.h"
#include "archivewindow.h"
#include "companydialogs.h"
#include "datadir.h"
#include "guitest.h"
#include "mainwindow.h"
#include "program.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <zip.h>

#include <atomic>

using namespace tz;
using tz::db::Database;

namespace {

// Writes a ZIP file with the given entries (names as they are, no checks).
void writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    // libzip puts its error code in err when opening fails. ZIP_TRUNCATE empties an existing file
    // of that name, so each call writes exactly the given entries.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // QVERIFY can be used here because the function returns void. A failure marks the test failed
    // and leaves this helper.
    QVERIFY(z);
    for (const auto &e : entries) {
        // The buffer is neither copied nor freed by libzip (freep 0) and is read when zip_close
        // runs. The entries therefore have to stay alive until then; the caller's list keeps them.
        zip_source_t *s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        QVERIFY(s);
        // Names go in as given, in UTF-8. This is what lets tests store entries such as "../x",
        // "C:\x" or "/tmp/tavozz-x".
        QVERIFY2(zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) >= 0, zip_strerror(z));
    }
    QVERIFY2(zip_close(z) == 0, zip_strerror(z));
}

// One entry of a ZIP file; empty when it is missing.
QByteArray zipEntry(const QString &path, const QString &name)
{
    // A file that is not a readable ZIP makes zip_open return null. That gives an empty result,
    // the same as a missing entry.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    // zip_fopen returns null for a name that is not in the archive, and out then stays empty.
    if (zip_file_t *f = zip_fopen(z, name.toUtf8().constData(), 0)) {
        char buf[65536];
        zip_int64_t n;
        // Reads in 64 KiB pieces. zip_fread returns 0 at the end and -1 on an error, and both stop
        // the loop.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, int(n));
        zip_fclose(f);
    }
    // Closes the archive read-only without writing anything back.
    zip_discard(z);
    return out;
}

// SHA-256 of the whole file. A file that cannot be opened gives an empty array, so two unreadable
// files compare equal.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The rows of a query as text, one line per row.
QStringList rows(Database &db, const QString &sql)
{
    // A failed statement gives a single "error: …" line instead of an empty list. A comparison
    // then shows the SQL error text.
    QStringList out;
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList r;
        // Each column is converted to text and joined with '|'. A row with PCFir 1 and Firma "A"
        // becomes "1|A".
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

// The writes of the concurrency test: every statement adds a block of five
// numbered rows.
const char *const kCreateLog = "create table zapis (n integer, blok integer, vypln text)";
// Each run adds five rows. n continues after max(n), blok is max(blok)+1, and vypln holds 400 hex
// characters from 200 random bytes. On an empty table this gives n 1..5 in blok 1; the next run
// gives n 6..10 in blok 2.
const char *const kInsertBlock = "insert into zapis (n, blok, vypln) "
                                 "select coalesce((select max(n) from zapis), 0) + x, coalesce((select max(blok) from zapis), 0) + 1, "
                                 "hex(randomblob(200)) from (select 1 as x union all select 2 union all select 3 union all select 4 "
                                 "union all select 5)";
// A consistent state: rows numbered 1..n without gaps, whole blocks of five,
// and only whole transactions of `unit` rows.
QString consistency(Database &db, int unit)
{
    // With no gaps, count equals the highest n. Whole blocks mean count equals blocks×5, and whole
    // transactions mean count is a multiple of unit. For example, with unit 10, 40 rows in 8
    // blocks pass. 35 rows fail 35 % 10, and a lost row makes max(n) exceed count.
    const int count = db.scalar(QStringLiteral("select count(*) from zapis")).toInt();
    const int maxN = db.scalar(QStringLiteral("select coalesce(max(n), 0) from zapis")).toInt();
    const int blocks = db.scalar(QStringLiteral("select count(distinct blok) from zapis")).toInt();
    if (maxN != count || count % unit != 0 || blocks * 5 != count)
        return QStringLiteral("rows %1, highest %2, blocks %3").arg(count).arg(maxN).arg(blocks);
    return QStringLiteral("ok");
}

} // namespace

// init and cleanup give each test function a fresh temporary program folder with the demo data,
// opened as "arc".
class TstArchive : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    QString m_goodDb;     // bytes of a database of the program, for crafted archives
    // The file of a freshly built demo database, read once in initTestCase. It is the base of
    // every crafted archive; schema step not applied.
    QByteArray m_goodDbBytes;
    // Holds the ZIP files the tests write for the whole run. Names reused by several rows or tests
    // are simply overwritten.
    QTemporaryDir m_files;

    // Taken from the open connection, so it always points at the current test's temporary folder.
    QString dataDir() const { return m_db->dataDir(); }
    // The SQLite file inside the data directory, named by Database::FileName.
    QString liveFile() const { return QDir(dataDir()).filePath(QString::fromLatin1(Database::FileName)); }

    // The data directory as it is: its files and the database's content.
    struct Snapshot
    {
        // Every entry in the data directory, hidden ones included, sorted by name. Extra or
        // missing files show up here.
        QStringList files;
        // The database file's SHA-256. Any change to its bytes on disk, even without a visible row
        // change, makes it differ.
        QByteArray hash;
        // Company numbers and names, read through the live connection.
        QStringList firmy;
    };
    // Before and after snapshots are compared field by field to show that a refused restore left
    // files, bytes and data as they were.
    Snapshot snapshot()
    {
        return {QDir(dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), fileHash(liveFile()),
                rows(*m_db, QStringLiteral("select PCFir, Firma from firmy order by PCFir"))};
    }

    // Runs the command-line program and waits up to 60 s. A timeout or crash returns -1, which
    // matches none of the expected exit codes (0, 1 or 2).
    int runCli(const QStringList &args, QString *output = nullptr)
    {
        QProcess p;
        // Standard output and error are merged so one text check sees error messages too.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // TAVOZZ_CLI is the path of the command-line program, given as a macro when the test is
        // built.
        p.start(QStringLiteral(TAVOZZ_CLI), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (output)
            *output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Every archive the tests write goes into m_files, so it must exist from the start.
        QVERIFY(m_files.isValid());
        // a database of the program, with the demonstration data
        QTemporaryDir dir;
        // A separate connection on a throwaway program folder. It is closed first, so the file
        // read below holds what the connection wrote.
        Database d(QStringLiteral("good"));
        app::openDataDirectory(d, app::ProgramFolder(dir.path()), true);
        db::loadDemoData(d);
        d.close();
        // The data directory of that program folder, where openDataDirectory placed the database
        // file.
        QFile f(QDir(app::ProgramFolder(dir.path()).dataDir()).filePath(QString::fromLatin1(Database::FileName)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_goodDbBytes = f.readAll();
    }
    void init()
    {
        // A new temporary folder each time, so no test sees another test's data or archives.
        openDemo(QStringLiteral("arc"));
        // Clears the recorded questions, messages and answers left by the previous test function.
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    void proposedName_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        // The name is "kdx" followed by day, month and year without leading zeros. 8.12.2026 gives
        // kdx8122026.zip and 1.1.2027 gives kdx112027.zip.
        QTest::newRow("8.12.2026") << QDate(2026, 12, 8) << "kdx8122026.zip";
        QTest::newRow("1.1.2027") << QDate(2027, 1, 1) << "kdx112027.zip";
        QTest::newRow("31.10.2026") << QDate(2026, 10, 31) << "kdx31102026.zip";
    }
    void proposedName()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(app::proposedArchiveName(day), name);
    }

    // Archives taken while a writer keeps adding whole blocks are sound and
    // hold whole blocks only; restoring one brings back exactly its rows.
    void archiveWhileWriting_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("second connection on a thread") << false;
        QTest::newRow("tavozz-cli sql in another process") << true;
    }
    void archiveWhileWriting()
    {
        QFETCH(bool, otherProcess);
        // The log table exists only in this test's live database. init creates a new one for the
        // next row.
        m_db->exec(QString::fromLatin1(kCreateLog));
        // some volume, so that the copy takes a while
        m_db->exec(QStringLiteral("create table vypln (b blob)"));
        // 40 rows of 100 000 random bytes, about 4 MB. This makes copying the database slow enough
        // for writes to happen during it.
        for (int i = 0; i < 40; ++i)
            m_db->exec(QStringLiteral("insert into vypln (b) values (randomblob(100000))"));
        // Reads the catalog again after the new tables, before the database is archived.
        m_db->refreshCatalog();

        // a torn copy would show a part of a transaction: the thread writes two
        // blocks per transaction, the other program one block per statement
        const int unit = otherProcess ? 5 : 10;
        // The thread writer checks this flag between transactions. The other program is killed
        // instead.
        std::atomic<bool> stop{false};
        QString writerError;
        QThread *writer = nullptr;
        QProcess cliWriter;
        if (otherProcess) {
            cliWriter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // $0 is the command-line program, $1 the data directory and $2 the statement. A
            // failing call makes the loop exit 1, and the running-state check after archiving
            // reports that.
            cliWriter.start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("while :; do \"$0\" sql \"$1\" \"$2\" >/dev/null || exit 1; done"),
                             QStringLiteral(TAVOZZ_CLI), dataDir(), QString::fromLatin1(kInsertBlock)});
            QVERIFY(cliWriter.waitForStarted());
        } else {
            // The thread uses a connection of its own, so its transactions compete with m_db the
            // way a second user would. An error ends the loop and its text is checked after the
            // join.
            writer = QThread::create([&] {
                Database w(QStringLiteral("writer"));
                try {
                    w.openSqlite(dataDir());
                    while (!stop) {
                        // Two blocks in one transaction, so a copy that caught it half done would
                        // hold 5 extra rows. consistency with unit 10 would reject that.
                        w.begin(true);
                        w.exec(QString::fromLatin1(kInsertBlock));
                        w.exec(QString::fromLatin1(kInsertBlock));
                        w.commit();
                    }
                } catch (const db::Error &e) {
                    writerError = e.userText();
                }
            });
            writer->start();
        }
        const auto written = [this] { return m_db->scalar(QStringLiteral("select count(*) from zapis")).toInt(); };
        QElapsedTimer waited;
        waited.start();
        // Waits until at least four blocks exist, for 60 s at most, so the archives are taken
        // while writes are flowing.
        while (written() < 20 && waited.elapsed() < 60000)
            QThread::msleep(20);
        QVERIFY(written() >= 20);
        QStringList archives;
        // Three archives in a row give more chances to catch a transaction in the middle.
        for (int i = 0; i < 3; ++i) {
            const QString zip = m_files.filePath(QStringLiteral("concurrent%1-%2.zip").arg(otherProcess).arg(i));
            const app::ArchiveResult r = app::makeArchive(app::ArchiveSource::of(*m_db), zip);
            QVERIFY2(r.ok, qPrintable(r.messages().join('\n')));
            // One file only: this data directory holds the database and no layout files.
            QCOMPARE(r.messages().value(0), QStringLiteral("Do archivu byl přidán 1 soubor."));
            QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join('\n')));
            archives << zip;
        }
        stop = true;
        if (writer) {
            writer->wait();
            delete writer;
        } else {
            // Still running means every call of the other program succeeded throughout the
            // archiving.
            QVERIFY2(cliWriter.state() == QProcess::Running, "the other program stopped writing");
            cliWriter.kill();
            cliWriter.waitForFinished();
        }
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));

        for (const QString &zip : std::as_const(archives)) {
            // the archived database on its own: sound and consistent
            const QByteArray bytes = zipEntry(zip, QStringLiteral("datazz/datazz.sqlite"));
            // The database is stored as "datazz/datazz.sqlite" in the archive. An empty result
            // means the entry is missing.
            QVERIFY(!bytes.isEmpty());
            QTemporaryDir copyDir;
            // Written under Database::FileName, because openSqlite takes a directory and opens
            // that name in it.
            QFile c(copyDir.filePath(QString::fromLatin1(Database::FileName)));
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write(bytes);
            c.close();
            QString archivedState;
            int archivedCount = 0;
            {
                Database copy(QStringLiteral("copy"));
                copy.openSqlite(copyDir.path());
                QCOMPARE(copy.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
                archivedState = consistency(copy, unit);
                QCOMPARE(archivedState, QStringLiteral("ok"));
                archivedCount = copy.scalar(QStringLiteral("select count(*) from zapis")).toInt();
                QVERIFY(archivedCount > 0);
            }
            // restored: exactly the archived rows
            const app::RestoreResult r = app::restoreArchive(*m_db, zip, true);
            // Restores over the live, open connection. m_db must still be open and usable
            // afterwards.
            QVERIFY2(r.ok, qPrintable(r.message + r.warnings.join('\n')));
            QCOMPARE(r.message, QStringLiteral("Z archivu byl obnoven 1 soubor."));
            QVERIFY(m_db->isOpen());
            // The restored row count must be the archive's, not the larger count the writer
            // reached later.
            QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from zapis")).toInt(), archivedCount);
            QCOMPARE(consistency(*m_db, unit), QStringLiteral("ok"));
            QCOMPARE(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        }
    }

    // A restore replaces the data by the archived state, and the layout files with them.
    void restoreBringsBackArchivedRows()
    {
        // A layout file beside the database. Written before archiving, it makes the archive hold 2
        // files and its content can be traced through the restore.
        QFile layout(QDir(dataDir()).filePath(QStringLiteral("ZBasic.dat")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("archived layout");
        layout.close();
        const QStringList firmy = rows(*m_db, QStringLiteral("select * from firmy order by PCFir"));
        const QStringList basic = rows(*m_db, QStringLiteral("select * from basic order by PORADI"));
        // Guards against a vacuous comparison: the demo data must have at least three companies
        // and some basic rows.
        QVERIFY(firmy.size() >= 3 && !basic.isEmpty());
        const QString zip = m_files.filePath(QStringLiteral("restore.zip"));
        const app::ArchiveResult a = app::makeArchive(app::ArchiveSource::of(*m_db), zip);
        QVERIFY2(a.ok, qPrintable(a.messages().join('\n')));
        QCOMPARE(a.messages(), QStringList{QStringLiteral("Do archivu byly přidány 2 soubory.")});
        QCOMPARE(zipEntry(zip, QStringLiteral("datazz/ZBasic.dat")), QByteArray("archived layout"));

        // After archiving, the database and the layout file both change, so the restore has to
        // bring back both.
        m_db->exec(QStringLiteral("delete from basic"));
        m_db->exec(QStringLiteral("update firmy set Firma = 'změněno'"));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("changed layout");
        layout.close();

        const app::RestoreResult r = app::restoreArchive(*m_db, zip, true);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("Z archivu byly obnoveny 2 soubory."));
        QCOMPARE(rows(*m_db, QStringLiteral("select * from firmy order by PCFir")), firmy);
        QCOMPARE(rows(*m_db, QStringLiteral("select * from basic order by PORADI")), basic);
        QVERIFY(layout.open(QIODevice::ReadOnly));
        QCOMPARE(layout.readAll(), QByteArray("archived layout"));
        // nothing of the work is left behind (beside the write-ahead journal of the open connection)
        QCOMPARE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("ZBasic.dat"), QStringLiteral("datazz.sqlite"), QStringLiteral("datazz.sqlite-shm"),
                              QStringLiteral("datazz.sqlite-wal")}));
        // With the connection open, SQLite's -shm and -wal files are expected. After close only
        // the two data files may remain.
        m_db->close();
        QCOMPARE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("ZBasic.dat"), QStringLiteral("datazz.sqlite")}));
        // Reopened so the connection is open again, as the other steps of this test class expect.
        m_db->openSqlite(dataDir());
    }

    // Archives that must change nothing: the message says why, the connection works.
    void refusedArchiveChangesNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        // Each spec is an entry name, optionally followed by "=kind" to choose its content. The
        // message column is a part that the refusal text must contain.
        QTest::newRow("parent folder") << QStringList{"datazz/datazz.sqlite", "../x"} << "nepřípustnou cestou: ../x";
        QTest::newRow("parent folder inside") << QStringList{"datazz/../../x", "datazz/datazz.sqlite"} << "nepřípustnou cestou";
        QTest::newRow("absolute path") << QStringList{"datazz/datazz.sqlite", "/tmp/tavozz-x"} << "absolutní cestou: /tmp/tavozz-x";
        // A backslash path with a drive letter counts as absolute too.
        QTest::newRow("drive letter") << QStringList{"C:\\x", "datazz/datazz.sqlite"} << "absolutní cestou";
        QTest::newRow("unexpected file") << QStringList{"datazz/datazz.sqlite", "datazz/spust.sh"} << "neočekávaný soubor: datazz/spust.sh";
        QTest::newRow("subfolder") << QStringList{"datazz/datazz.sqlite", "datazz/x/ZBasic.dat"} << "neočekávaný soubor";
        // "datazz" nested inside "datazz" is not where the database belongs, so it is an
        // unexpected file.
        QTest::newRow("twice the datazz folder") << QStringList{"datazz/datazz/datazz.sqlite"} << "neočekávaný soubor";
        QTest::newRow("no database") << QStringList{"datazz/ZBasic.dat"} << "neobsahuje databázi programu";
        QTest::newRow("damaged database") << QStringList{"datazz/datazz.sqlite=random"} << "neobsahuje platná data";
        QTest::newRow("truncated database") << QStringList{"datazz/datazz.sqlite=half"} << "neobsahuje platná data";
        QTest::newRow("foreign database") << QStringList{"datazz/datazz.sqlite=foreign"} << "není to databáze programu TAVO ZZ";
        // Table files of a server archive, refused for a SQLite data directory with a message that
        // names PostgreSQL.
        QTest::newRow("server tables into a data directory") << QStringList{"datazz/firmy.json"} << "PostgreSQL";
        QTest::newRow("empty archive") << QStringList{} << "Error - no files in the Zip file";
    }
    void refusedArchiveChangesNothing()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QList<std::pair<QString, QByteArray>> entries;
        for (const QString &spec : std::as_const(names)) {
            // Splits at the first '='. "datazz/datazz.sqlite=half" gives name
            // "datazz/datazz.sqlite" and kind "half"; without '=' the kind is empty.
            const QString name = spec.section('=', 0, 0);
            const QString kind = spec.section('=', 1);
            // Names ending in .sqlite get the good database and any other name gets the single
            // byte "x". The kinds below then replace the bytes.
            QByteArray bytes = name.endsWith(QLatin1String(".sqlite")) ? m_goodDbBytes : QByteArray("x");
            if (kind == QLatin1String("random")) {
                bytes.resize(m_goodDbBytes.size());
                // A fixed seed of 7 gives the same random bytes, at the good database's size, in
                // every run.
                QRandomGenerator gen(7);
                for (char &ch : bytes)
                    ch = char(gen.bounded(256));
            } else if (kind == QLatin1String("half")) {
                // The first half of the good database, a file cut off in the middle.
                bytes = m_goodDbBytes.left(m_goodDbBytes.size() / 2);
            } else if (kind == QLatin1String("foreign")) {
                // A valid SQLite file with a firmy table of the wrong columns: readable, but not
                // the program's schema.
                QTemporaryDir d;
                {
                    Database f(QStringLiteral("foreign"));
                    f.openSqlite(d.path());
                    f.exec(QStringLiteral("create table firmy (a integer)"));
                }
                QFile ff(d.filePath(QString::fromLatin1(Database::FileName)));
                QVERIFY(ff.open(QIODevice::ReadOnly));
                bytes = ff.readAll();
            }
            entries.push_back({name, bytes});
        }
        const QString zip = m_files.filePath(QStringLiteral("refused.zip"));
        // A list without entries cannot be given to writeZip, so the file is written by hand.
        if (entries.isEmpty()) {
            // an archive without entries: the end record alone
            QFile f(zip);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The ZIP end-of-central-directory signature followed by 18 zero bytes. That is the
            // 22-byte record of an archive with no entries.
            f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        } else {
            writeZip(zip, entries);
        }
        // Removed first, so the existence check afterwards proves the absolute entry was not
        // extracted.
        QFile::remove(QStringLiteral("/tmp/tavozz-x"));
        const Snapshot before = snapshot();
        // The listing of the folder that holds the data directory, to show nothing was extracted
        // beside it either.
        const QStringList outside = QDir(QFileInfo(dataDir()).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const app::RestoreResult r = app::restoreArchive(*m_db, zip, true);
        // Refusals report both not done and nothing changed.
        QVERIFY(!r.ok && !r.changed);
        QVERIFY2(r.message.contains(message), qPrintable(r.message));
        const Snapshot after = snapshot();
        QCOMPARE(after.files, before.files);
        QCOMPARE(after.hash, before.hash);
        QCOMPARE(after.firmy, before.firmy);
        QCOMPARE(QDir(QFileInfo(dataDir()).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/tavozz-x")));
        // The connection survives a refusal and still reads the same number of companies.
        QVERIFY(m_db->isOpen());
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from firmy")).toInt(), before.firmy.size());
    }

    // An archive whose database is not the program's own schema is refused
    // with the reason; an older schema is taken and brought up to date. The
    // data a restore replaces are kept beside the data directory.
    void restoreChecksTheSchema_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("refusal"); // empty: restored
        // Two tables keep their names but get a single other column. The refusal names the first
        // missing column of basic.
        QTest::newRow("seven table names, other columns")
            << QStringList{"drop table basic", "create table basic (x integer)", "drop table revize", "create table revize (x integer)"}
            << "chybí sloupec basic.";
        // One column dropped from basic. The message gives its full name.
        QTest::newRow("a dropped column") << QStringList{"alter table basic drop column POPIS"} << "chybí sloupec basic.POPIS";
        // A trigger or a view that the program's schema lacks is named in the refusal.
        QTest::newRow("a trigger")
            << QStringList{"create trigger smaz after insert on revize begin delete from firmy; end"} << "spoušť smaz";
        QTest::newRow("a view") << QStringList{"create view prehled as select * from firmy"} << "pohled prehled";
        QTest::newRow("a trigger beside a view")
            << QStringList{"create view v as select 1", "create trigger t after delete on basic begin delete from revize; end"}
            << "spoušť t, pohled v";
        // the archived database has not had the schema step yet: taken as it is, the next start brings it up to date
        QTest::newRow("an older schema") << QStringList{} << QString();
    }
    void restoreChecksTheSchema()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, refusal);
        // the archived database: the program's, changed
        QTemporaryDir d;
        // The crafted database starts as a copy of the good one, then gets this row's changes in a
        // connection of its own.
        QFile good(d.filePath(QString::fromLatin1(Database::FileName)));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(m_goodDbBytes);
        good.close();
        {
            Database f(QStringLiteral("crafted"));
            f.openSqlite(d.path());
            for (const QString &sql : std::as_const(changes))
                f.exec(sql);
            // The marker name of company 1 shows later that the archived data, not the old data,
            // are in place.
            f.exec(QStringLiteral("update firmy set Firma = 'Z archivu' where PCFir = 1"));
        }
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QString zip = m_files.filePath(QStringLiteral("schema.zip"));
        writeZip(zip, {{QStringLiteral("datazz/datazz.sqlite"), good.readAll()}});
        good.close();

        // The parent of the data directory is where a restore keeps the replaced data.
        const QString outsideDir = QFileInfo(dataDir()).absolutePath();
        const QStringList outside = QDir(outsideDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Snapshot before = snapshot();
        const app::RestoreResult r = app::restoreArchive(*m_db, zip, true);
        // A refusal must also say that the data did not change ("Data se nezměnila") and leave no
        // kept copy in the parent folder.
        if (!refusal.isEmpty()) {
            QVERIFY(!r.ok && !r.changed);
            QVERIFY2(r.message.contains(refusal) && r.message.contains(QStringLiteral("Data se nezměnila")), qPrintable(r.message));
            QCOMPARE(snapshot().hash, before.hash);
            QCOMPARE(snapshot().firmy, before.firmy);
            QCOMPARE(QDir(outsideDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
            return;
        }
        // The row without changes holds the good database, built without the schema step, so it
        // has to be taken.
        QVERIFY2(r.ok && r.changed, qPrintable(r.message));
        QCOMPARE(m_db->scalar(QStringLiteral("select Firma from firmy where PCFir = 1")).toString(), QStringLiteral("Z archivu"));
        // the schema step of the next start brings the archive's database up to date
        QVERIFY(!m_db->hasTable(QStringLiteral("TAVOZZ_X")));
        // With today's date the step is applied and adds IDFIR to firmy. TAVOZZ_X was absent
        // before, which showed the older archived database was in place.
        QCOMPARE(app::applySchemaStep(*m_db, QDate::currentDate()), app::SchemaStep::Applied);
        QVERIFY(m_db->table(QStringLiteral("firmy"))->column(QStringLiteral("IDFIR")));
        // the replaced data are kept beside the data directory, and the user is told where
        const QStringList kept = QDir(outsideDir).entryList({QStringLiteral("*-pred-obnovou-*.sqlite")}, QDir::Files);
        // Exactly one kept copy matching "*-pred-obnovou-*.sqlite" appears beside the data
        // directory.
        QCOMPARE(kept.size(), 1);
        const QString keptPath = QDir(outsideDir).filePath(kept.first());
        // The warnings give the kept copy's path in the platform's native separators.
        QVERIFY2(r.warnings.join('\n').contains(QDir::toNativeSeparators(keptPath)), qPrintable(r.warnings.join('\n')));
        Database old(QStringLiteral("kept"));
        QTemporaryDir oldDir;
        // Copied into a fresh directory under FileName, because openSqlite opens that name in a
        // directory.
        QVERIFY(QFile::copy(keptPath, oldDir.filePath(QString::fromLatin1(Database::FileName))));
        old.openSqlite(oldDir.path());
        // The kept copy holds the companies as they were before the restore.
        QCOMPARE(rows(old, QStringLiteral("select PCFir, Firma from firmy order by PCFir")), before.firmy);
    }

    // Random bytes and cut or altered archives give a message, never a crash;
    // they change nothing unless they still hold a sound archive.
    void fuzzedArchive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("seed");
        // Five seeds times three kinds, plus the empty file, gives 16 rows.
        for (int seed : {1, 2, 3, 4, 5}) {
            QTest::newRow(qPrintable(QStringLiteral("random bytes %1").arg(seed))) << "random" << seed;
            QTest::newRow(qPrintable(QStringLiteral("truncated %1").arg(seed))) << "truncated" << seed;
            QTest::newRow(qPrintable(QStringLiteral("altered bytes %1").arg(seed))) << "altered" << seed;
        }
        QTest::newRow("empty file") << "empty" << 0;
    }
    void fuzzedArchive()
    {
        QFETCH(QString, kind);
        QFETCH(int, seed);
        const QString good = m_files.filePath(QStringLiteral("fuzz-good.zip"));
        // Built once and reused by the later rows, since m_files lives for the whole run.
        if (!QFileInfo::exists(good))
            writeZip(good, {{QStringLiteral("datazz/datazz.sqlite"), m_goodDbBytes}});
        QFile g(good);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray goodBytes = g.readAll();
        // Seeding from the row's number makes each fuzzed file the same in every run.
        QRandomGenerator gen{quint32(seed)};
        QByteArray bytes;
        if (kind == QLatin1String("random")) {
            // A random length from 1 to 199 999 bytes. Odd seeds also get a ZIP local-file-header
            // signature in front, so they start like a ZIP entry.
            bytes.resize(int(gen.bounded(1, 200000)));
            for (char &ch : bytes)
                ch = char(gen.bounded(256));
            if (seed % 2)
                bytes.prepend("PK\x03\x04", 4);
        } else if (kind == QLatin1String("truncated")) {
            // Cut after 1 to size-2 bytes, so it is never empty and never whole.
            bytes = goodBytes.left(int(gen.bounded(1, goodBytes.size() - 1)));
        } else if (kind == QLatin1String("altered")) {
            bytes = goodBytes;
            // Twenty random positions are overwritten. A position can be hit twice, and a byte may
            // get its own value back.
            for (int i = 0; i < 20; ++i)
                bytes[int(gen.bounded(bytes.size()))] = char(gen.bounded(256));
        }
        const QString zip = m_files.filePath(QStringLiteral("fuzz.zip"));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const Snapshot before = snapshot();
        const app::RestoreResult r = app::restoreArchive(*m_db, zip, true);
        // The "empty" kind writes a zero-length file. Every kind must still produce a message.
        QVERIFY(!r.message.isEmpty());
        // Unchanged means the database bytes are identical. A changed database must at least pass
        // SQLite's integrity check.
        if (!r.changed) {
            QCOMPARE(snapshot().hash, before.hash);
        } else {
            // the alterations missed everything that matters: the archived data are back
            QCOMPARE(m_db->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        }
        QVERIFY(m_db->isOpen());
        // Either way the connection is open and companies are present.
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from firmy")).toInt() > 0, true);
    }

    void restoreWithoutConfirmation()
    {
        const QString zip = m_files.filePath(QStringLiteral("unconfirmed.zip"));
        QVERIFY(app::makeArchive(app::ArchiveSource::of(*m_db), zip).ok);
        m_db->exec(QStringLiteral("delete from firmy"));
        // Without confirmation the restore does nothing. The deleted companies stay deleted, with
        // a count of 0.
        const app::RestoreResult r = app::restoreArchive(*m_db, zip, false);
        QVERIFY(!r.changed);
        QCOMPARE(r.message, QStringLiteral("Obnova dat nebyla potvrzena. Data se nezměnila."));
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from firmy")).toInt(), 0);
    }

    // While an archive is being made a restore and a second archive are refused.
    void refusedWhileArchiving()
    {
        const QString good = m_files.filePath(QStringLiteral("while-good.zip"));
        QVERIFY(app::makeArchive(app::ArchiveSource::of(*m_db), good).ok);
        // The worker releases started at its first progress call and then blocks on go. The main
        // thread can then test while the archive is certainly running.
        QSemaphore started, go;
        app::ArchiveResult running;
        // Made once, before the thread starts, and shared by the running archive and the second
        // one.
        const app::ArchiveSource source = app::ArchiveSource::of(*m_db);
        const QString zip = m_files.filePath(QStringLiteral("while.zip"));
        QThread *t = QThread::create([&] {
            bool first = true;
            // The progress callback returns true to let the archive continue.
            running = app::makeArchive(source, zip, [&](const QString &, qint64, qint64) {
                if (first) {
                    first = false;
                    started.release();
                    go.acquire();
                }
                return true;
            });
        });
        t->start();
        started.acquire();
        // The flag is set during the archive. The worker is held inside the callback at this
        // point.
        QVERIFY(app::archiveRunning());
        const Snapshot before = snapshot();
        const app::RestoreResult r = app::restoreArchive(*m_db, good, true);
        const app::ArchiveResult second = app::makeArchive(source, m_files.filePath(QStringLiteral("second.zip")));
        // Released before any check, so a failing QVERIFY below cannot leave the worker blocked on
        // go.
        go.release();
        t->wait();
        delete t;
        QVERIFY(!r.changed);
        QVERIFY2(r.message.contains(QStringLiteral("probíhá archivace")), qPrintable(r.message));
        QCOMPARE(snapshot().hash, before.hash);
        QVERIFY(!second.ok);
        QVERIFY2(second.error.contains(QStringLiteral("již probíhá")), qPrintable(second.error));
        // The refused second archive creates no file.
        QVERIFY(!QFileInfo::exists(m_files.filePath(QStringLiteral("second.zip"))));
        QVERIFY(running.ok);
        // The flag is cleared once the first archive has finished.
        QVERIFY(!app::archiveRunning());
    }

    // "Přerušit": no archive is left, an older file of that name stays as it was.
    void cancelledArchive_data()
    {
        // Each progress call counts up, and the call numbered stopAt gets false. With 1 the first
        // call already stops; with 4 three calls pass and the fourth stops.
        QTest::addColumn<int>("stopAt"); // the progress call that answers "stop"
        QTest::newRow("before the copy") << 1;
        QTest::newRow("while writing the ZIP file") << 4;
    }
    void cancelledArchive()
    {
        QFETCH(int, stopAt);
        const QString zip = m_files.filePath(QStringLiteral("cancelled.zip"));
        // An existing file of the target name. A cancelled archive must leave its bytes as they
        // were.
        QFile old(zip);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
        old.close();
        int calls = 0;
        const app::ArchiveResult r = app::makeArchive(app::ArchiveSource::of(*m_db), zip,
                                                      [&](const QString &, qint64, qint64) { return ++calls < stopAt; });
        QVERIFY(r.cancelled && !r.ok);
        QCOMPARE(r.messages(), QStringList{QStringLiteral("Archivace byla přerušena; archiv nebyl vytvořen.")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older file"));
        // Cancelling clears the running flag as well.
        QVERIFY(!app::archiveRunning());
    }

    void unwritableArchivePath()
    {
        // The folder does not exist. The archive reports that no file was added and names the path
        // in its error.
        const app::ArchiveResult r = app::makeArchive(app::ArchiveSource::of(*m_db), QStringLiteral("/nonexistent-folder/a.zip"));
        QVERIFY(!r.ok);
        QCOMPARE(r.messages().value(0), QStringLiteral("Do archivu nebyl přidán žádný soubor."));
        QVERIFY2(r.error.contains(QStringLiteral("/nonexistent-folder/a.zip")), qPrintable(r.error));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        // Placeholders such as DIR, PROGRAM, ZIP, SAVED, DAMAGED, ESCAPING and MISSING are
        // replaced by real paths in commandLine. By the expected codes, 0 is success, 1 a failed
        // run and 2 a wrong call.
        QTest::newRow("archive") << QStringList{"archive", "DIR", "--out", "ZIP"} << 0 << "Do archivu byl přidán 1 soubor.";
        QTest::newRow("archive of a program folder") << QStringList{"archive", "PROGRAM", "--out", "ZIP"} << 0 << "Do archivu byl přidán 1 soubor.";
        QTest::newRow("archive without --out") << QStringList{"archive", "DIR"} << 2 << "--out";
        QTest::newRow("archive without a folder") << QStringList{"archive", "--out", "ZIP"} << 2 << "DIR";
        QTest::newRow("archive of a missing folder") << QStringList{"archive", "MISSING", "--out", "ZIP"} << 1 << "nebyl nalezen";
        QTest::newRow("archive into a missing folder") << QStringList{"archive", "DIR", "--out", "/nonexistent-folder/a.zip"} << 1 << "Do archivu nebyl přidán žádný soubor.";
        QTest::newRow("restore") << QStringList{"restore", "DIR", "SAVED", "--yes"} << 0 << "Z archivu byl obnoven 1 soubor.";
        QTest::newRow("restore without --yes") << QStringList{"restore", "DIR", "SAVED"} << 2 << "potvrďte ji volbou --yes";
        QTest::newRow("restore of a missing archive") << QStringList{"restore", "DIR", "MISSING", "--yes"} << 2 << "neexistuje";
        QTest::newRow("restore of a damaged archive") << QStringList{"restore", "DIR", "DAMAGED", "--yes"} << 1 << "není čitelný archiv ZIP";
        QTest::newRow("restore of an archive with ../x") << QStringList{"restore", "DIR", "ESCAPING", "--yes"} << 1 << "nepřípustnou cestou";
        QTest::newRow("restore without an archive") << QStringList{"restore", "DIR", "--yes"} << 2 << "SOUBOR.zip";
        QTest::newRow("restore with an unknown option") << QStringList{"restore", "DIR", "SAVED", "--force"} << 2 << "--force";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        const QString saved = m_files.filePath(QStringLiteral("cli-saved.zip"));
        // The saved archive is taken before the companies are marked below. A successful restore
        // therefore brings back names without the mark.
        QVERIFY(app::makeArchive(app::ArchiveSource::of(*m_db), saved).ok);
        const QString damaged = m_files.filePath(QStringLiteral("cli-damaged.zip"));
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("not a zip file");
        d.close();
        const QString escaping = m_files.filePath(QStringLiteral("cli-escaping.zip"));
        // A sound database beside a "../x" entry, refused for the path.
        writeZip(escaping, {{QStringLiteral("datazz/datazz.sqlite"), m_goodDbBytes}, {QStringLiteral("../x"), "x"}});
        const QString zip = m_files.filePath(QStringLiteral("cli-out.zip"));
        // Removed so that its existence afterwards shows whether this run made the archive.
        QFile::remove(zip);
        for (QString &a : args) {
            // Only whole arguments that equal a placeholder are replaced. Options such as --out
            // stay as they are.
            if (a == QLatin1String("DIR"))
                a = dataDir();
            else if (a == QLatin1String("PROGRAM"))
                a = m_tmp->path();
            else if (a == QLatin1String("ZIP"))
                a = zip;
            else if (a == QLatin1String("SAVED"))
                a = saved;
            else if (a == QLatin1String("DAMAGED"))
                a = damaged;
            else if (a == QLatin1String("ESCAPING"))
                a = escaping;
            else if (a == QLatin1String("MISSING"))
                a = m_files.filePath(QStringLiteral("missing"));
        }
        // The mark shows whether a restore ran: it disappears only when archived data replace
        // these rows.
        m_db->exec(QStringLiteral("update firmy set Firma = 'před obnovou'"));
        const QStringList before = rows(*m_db, QStringLiteral("select Firma from firmy order by PCFir"));
        m_db->close(); // the program is not running meanwhile
        QString text;
        const int rc = runCli(args, &text);
        // Reopened right after the program ends, so the checks below read the data the program
        // left.
        m_db->openSqlite(dataDir());
        QVERIFY2(text.contains(output), qPrintable(text));
        QCOMPARE(rc, exitCode);
        const QStringList after = rows(*m_db, QStringLiteral("select Firma from firmy order by PCFir"));
        // A successful restore removes the mark. Every other call must leave the company names
        // exactly as they were.
        if (args.first() == QLatin1String("restore") && rc == 0)
            QVERIFY(!after.contains(QStringLiteral("před obnovou")));
        else
            QCOMPARE(after, before);
        // For archive calls the output file exists exactly when the exit code is 0.
        if (args.first() == QLatin1String("archive"))
            QCOMPARE(QFileInfo::exists(zip), rc == 0);
    }

    // On a PostgreSQL server the archive holds the tables as JSON files and a
    // restore writes them back in one transaction.
    void serverTables_data()
    {
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("core") << false;
        QTest::newRow("tavozz-cli with a postgresql:// address") << true;
    }
    void serverTables()
    {
        QFETCH(bool, commandLine);
        // Reads an environment variable, or the given default when it is unset.
        const auto env = [](const char *n, const char *def = "") { return qEnvironmentVariable(n, QString::fromLatin1(def)); };
        // Skipped unless a test database is named and TAVOZZ_NO_POSTGRES is empty.
        if (env("TAVOZZ_PG_DB").isEmpty() || !qEnvironmentVariableIsEmpty("TAVOZZ_NO_POSTGRES"))
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        const QString schema = QStringLiteral("tz_archive");
        Database pg(QStringLiteral("arcpg"));
        try {
            // Any database error during setup fails the test with its text and does not go on.
            pg.openPostgres(env("TAVOZZ_PG_HOST", "localhost"), env("TAVOZZ_PG_PORT", "5432").toInt(), env("TAVOZZ_PG_DB"),
                            env("TAVOZZ_PG_USER"), env("TAVOZZ_PG_PASSWORD"));
            // a schema of its own: other tests empty the public one
            pg.exec(QStringLiteral("drop schema if exists %1 cascade").arg(schema));
            // search_path makes the tables below go into the test's own schema, which is also
            // dropped at the end.
            pg.exec(QStringLiteral("create schema %1").arg(schema));
            pg.exec(QStringLiteral("set search_path to %1").arg(schema));
            pg.refreshCatalog();
            db::installSchema(pg);
            db::loadDemoData(pg);
            // A fixed date for the schema step, which creates TAVOZZ_X among other things.
            app::applySchemaStep(pg, QDate(2026, 12, 8));
            // Adds one list row numbered one above the current highest, so the archive holds data
            // beyond the demo set.
            pg.exec(QStringLiteral("insert into zz_cis_revize (Polozka, Popis, Potvrzovat) select coalesce(max(Polozka), 0) + 1, 'archivovaná položka', true from zz_cis_revize"));
        } catch (const db::Error &e) {
            QFAIL(qPrintable(e.userText()));
        }
        QUrl url;
        url.setScheme(QStringLiteral("postgresql"));
        url.setHost(env("TAVOZZ_PG_HOST", "localhost"));
        url.setPort(env("TAVOZZ_PG_PORT", "5432").toInt());
        url.setPath(QLatin1Char('/') + env("TAVOZZ_PG_DB"));
        url.setUserName(env("TAVOZZ_PG_USER"));
        url.setPassword(env("TAVOZZ_PG_PASSWORD"));
        url.setQuery(QStringLiteral("schema=") + schema);

        // The rows compared before the archive and after the restore, including TAVOZZ_X from the
        // schema step.
        const QStringList checked{"select * from firmy order by PCFir", "select * from basic order by PORADI",
                                  "select * from zz_cis_revize order by Polozka", "select * from TAVOZZ_X"};
        QList<QStringList> archived;
        for (const QString &sql : checked)
            archived << rows(pg, sql);
        const QString zip = m_files.filePath(QStringLiteral("server.zip"));
        QFile::remove(zip);
        QString text;
        if (commandLine) {
            QCOMPARE(runCli({QStringLiteral("archive"), url.toString(), QStringLiteral("--out"), zip}, &text), 0);
        } else {
            const app::ArchiveResult r = app::makeArchive(app::ArchiveSource::of(pg), zip);
            QVERIFY2(r.ok, qPrintable(r.messages().join('\n')));
            // One file for each table of the server database.
            QCOMPARE(r.filesAdded, pg.tableNames().size());
        }
        // firmy.json shows that tables are stored as JSON files.
        QVERIFY(!zipEntry(zip, QStringLiteral("datazz/firmy.json")).isEmpty());

        // Data changed after archiving, so the restore must bring them back.
        pg.exec(QStringLiteral("delete from basic"));
        pg.exec(QStringLiteral("update firmy set Firma = 'změněno'"));
        pg.exec(QStringLiteral("delete from zz_cis_revize"));
        // an archive of a data directory is not for a server
        const QString sqliteZip = m_files.filePath(QStringLiteral("server-sqlite.zip"));
        writeZip(sqliteZip, {{QStringLiteral("datazz/datazz.sqlite"), m_goodDbBytes}});
        // A data-directory archive is refused on the server. basic still empty shows nothing was
        // written.
        const app::RestoreResult refused = app::restoreArchive(pg, sqliteZip, true);
        QVERIFY(!refused.changed);
        QVERIFY2(refused.message.contains(QStringLiteral("PostgreSQL")), qPrintable(refused.message));
        QCOMPARE(pg.scalar(QStringLiteral("select count(*) from basic")).toInt(), 0);

        if (commandLine) {
            QVERIFY2(runCli({QStringLiteral("restore"), url.toString(), zip, QStringLiteral("--yes")}, &text) == 0, qPrintable(text));
        } else {
            const app::RestoreResult r = app::restoreArchive(pg, zip, true);
            QVERIFY2(r.ok, qPrintable(r.message));
            // The message equals the program's own line for the number of tables.
            QCOMPARE(r.message, app::filesExtractedLine(int(pg.tableNames().size())));
        }
        // Every checked query gives the archived rows again.
        for (int i = 0; i < checked.size(); ++i)
            QCOMPARE(rows(pg, checked[i]), archived[i]);
        // the automatic keys go on after the restored rows
        pg.exec(QStringLiteral("insert into zz_cis_revize (Popis, Potvrzovat) values ('nová položka', false)"));
        // The insert gives no Polozka, so the key comes from the server. The count is the archived
        // rows plus this one.
        QCOMPARE(pg.scalar(QStringLiteral("select count(*) from zz_cis_revize")).toInt(), archived[2].size() + 1);
        // Drops the test's schema so the next run starts clean.
        pg.exec(QStringLiteral("drop schema %1 cascade").arg(schema));
    }

    // The menu items of the main window: the archive in the background, the
    // restore after the question, the lists read again.
    void mainWindowArchiveAndRestore()
    {
        // The window on this test's program folder. The company dialog is answered with company 1
        // as soon as it shows.
        auto w = std::make_unique<gui::TF_Main>(app::ProgramFolder(m_tmp->path()), *m_dm);
        whenModal<gui::TFSelFirma>(this, [](gui::TFSelFirma *d) {
            QVERIFY(d->selectCompany(1));
            d->OtevritClick();
        });
        w->FormShow();
        // The menu items are found by object name, and must be visible and carry their Czech
        // texts.
        auto *archiveItem = w->findChild<QAction *>(QStringLiteral("MIArchivace"));
        auto *restoreItem = w->findChild<QAction *>(QStringLiteral("MIObnova"));
        QVERIFY(archiveItem && restoreItem);
        QVERIFY(archiveItem->isVisible() && restoreItem->isVisible());
        QCOMPARE(archiveItem->text(), QStringLiteral("Archivace dat"));
        QCOMPARE(restoreItem->text(), QStringLiteral("Obnova dat z archivu"));

        gui::TArchiveRunner *runner = w->archiveRunner();
        const QString zip = m_files.filePath(QStringLiteral("window.zip"));
        QStringList proposed;
        // The file chooser is replaced: it records the proposed path and returns the test's ZIP
        // without a dialog.
        runner->chooseArchiveFile = [&](QWidget *, const QString &p) {
            proposed << p;
            return zip;
        };
        QSignalSpy done(runner, &gui::TArchiveRunner::archiveFinished);
        m_prompts.messages.clear();
        archiveItem->trigger();
        // Triggered again while the first archive runs. Only one finished signal may follow.
        archiveItem->trigger(); // a second request while it runs is ignored
        // The archive may already have finished, so the signal was recorded before wait started.
        // wait then times out while the count is already 1.
        QVERIFY(done.wait(30000) || done.count() == 1);
        // The proposed path is the program folder joined with today's archive name.
        QCOMPARE(proposed, QStringList{QDir(m_tmp->path()).filePath(app::proposedArchiveName(QDate::currentDate()))});
        QCOMPARE(done.count(), 1);
        // The first argument of archiveFinished is true for success.
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(m_prompts.messages, QStringList{QStringLiteral("Do archivu byl přidán 1 soubor.")});
        QVERIFY(!runner->running());

        // Row count of the evidence list before the data change, so it can be compared after the
        // restore.
        const int shown = w->evidenceGrid()->model()->rowCount();
        QVERIFY(shown > 0);
        m_db->exec(QStringLiteral("delete from basic"));
        // After the deletion and a refresh the list is empty. Any rows seen later were therefore
        // read again after the restore.
        w->RefreshList();
        QCOMPARE(w->evidenceGrid()->model()->rowCount(), 0);

        runner->chooseRestoreFile = [&](QWidget *) { return zip; };
        // No: nothing changes
        m_prompts.messages.clear();
        // No answers the confirmation. There is exactly one question, no message, and basic stays
        // empty.
        m_prompts.answers = {false};
        restoreItem->trigger();
        QCOMPARE(m_prompts.questions.size(), 1);
        QVERIFY(m_prompts.questions.first().contains(QStringLiteral("Opravdu chcete data obnovit?")));
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from basic")).toInt(), 0);
        // Yes: the archived data, shown at once
        m_prompts.answers = {true};
        // Yes now. The restore runs and the list is refilled without a call to RefreshList.
        restoreItem->trigger();
        // the data replaced are kept beside the data directory, and the message says where
        const QStringList kept = QDir(m_tmp->path()).entryList({QStringLiteral("Datazz-pred-obnovou-*.sqlite")}, QDir::Files);
        // One kept copy named "Datazz-pred-obnovou-*.sqlite" in the program folder. The message
        // gives its native path.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(m_prompts.messages,
                 QStringList{QStringLiteral("Z archivu byl obnoven 1 soubor.\nDosavadní data jsou uložena v souboru %1; obnovu lze vrátit "
                                            "jejich vrácením na místo databáze. Soubor odstraňte, až jej nebudete potřebovat.")
                                 .arg(QDir::toNativeSeparators(QDir(m_tmp->path()).filePath(kept.first())))});
        // The same number of rows as before the deletion, shown at once.
        QCOMPARE(w->evidenceGrid()->model()->rowCount(), shown);
        // a damaged archive: the message, the list as it was
        const QString damaged = m_files.filePath(QStringLiteral("window-damaged.zip"));
        // An entry with the database's name but text content, so the restore is refused.
        writeZip(damaged, {{QStringLiteral("datazz/datazz.sqlite"), QByteArray("no database")}});
        runner->chooseRestoreFile = [&](QWidget *) { return damaged; };
        m_prompts.messages.clear();
        // No answer is set, and an empty list answers Yes. Whether a question is asked at all is
        // not checked here.
        restoreItem->trigger();
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages.first().contains(QStringLiteral("Data se nezměnila.")), qPrintable(m_prompts.messages.first()));
        // The list keeps its rows, and still has them after a refresh, because the data did not
        // change.
        QCOMPARE(w->evidenceGrid()->model()->rowCount(), shown);
        w->RefreshList();
        QCOMPARE(w->evidenceGrid()->model()->rowCount(), shown);
    }

    // The progress dialog while the archive is made, with "Přerušit".
    void progressDialog()
    {
        QWidget window;
        window.resize(600, 400);
        // A runner on a plain parent window, the live database and the program folder, without the
        // main window.
        gui::TArchiveRunner runner(&window, *m_db, m_tmp->path());
        QSignalSpy done(&runner, &gui::TArchiveRunner::archiveFinished);
        // startArchive returns true when the archive starts. The progress dialog then exists with
        // its title.
        QVERIFY(runner.startArchive(m_files.filePath(QStringLiteral("progress.zip"))));
        QVERIFY(runner.progressDialog());
        QCOMPARE(runner.progressDialog()->windowTitle(), QStringLiteral("Archivace dat"));
        // Waits for the end. The dialog is hidden once the archive has finished.
        QVERIFY(done.wait(30000));
        QVERIFY(!runner.progressDialog()->isVisible());
        // the state of the dialog in the middle of the work
        runner.progressDialog()->show();
        // Shown again with 40 of 100, to check the dialog as it looks in the middle of the work.
        runner.showProgress(QStringLiteral("Zápis archivu"), 40, 100);
        auto *cancel = runner.progressDialog()->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Přerušit"));
        // Only when TAVOZZ_SCREENSHOT_DIR is set, a picture of the dialog is saved there.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(runner.progressDialog()->grab().save(QDir(dir).filePath(QStringLiteral("archive-progress.png"))));
        }
    }
};

// QTEST_MAIN makes a QApplication and runs every private slot, with init and cleanup around each
// test function.
QTEST_MAIN(TstArchive)
#include "tst_archive.moc"
