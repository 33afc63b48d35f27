// Attachments of equipment items, inspections and accessories: the stored
// copy byte for byte, copies for opening that stay in their own folder below
// the attachments folder, refused files that store nothing, cancelled new
// cards that take their attachments with them, the attachment window
// offscreen and the command line.
#include "accessorycard.h"
#include "attachments.h"
#include "gui/attachmentwindow.h"
#include "gui/equipmentcard.h"
#include "gui/inspectionwindow.h"
#include "guitest.h"
#include "mainstate.h"
#include "recordcommands.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include <unistd.h>

using namespace tz;
using namespace tz::eq;
using tz::db::Error;
using tz::db::Params;

namespace {

// Each repetition appends all 256 byte values in order, so the result holds 256 times repeat
// bytes: allBytes(300) gives 76800 bytes, and allBytes(2) gives the 512 bytes that commandLine
// later expects in the listing.
QByteArray allBytes(int repeat)
{
    QByteArray b;
    for (int r = 0; r < repeat; ++r)
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
    return b;
}

// Creates the parent folders first, so relative names with subfolders such as "zdroj/..." or
// "prvni/foto.jpg" can be written. The result is true only when the file opened and every byte was
// written; a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A marker text stands in for a file that cannot be opened, so a missing file never compares equal
// to expected empty contents, as in the empty-file row.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString &dir)
{
    QStringList r;
    // Hidden and System files are listed as well, so a stray dotfile or special file written by
    // the code under test still changes the list and fails the before/after comparison.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(dir).relativeFilePath(it.next());
    // Sorted so that two listings of the same files compare equal whatever order the iterator
    // walks the folders in.
    r.sort();
    return r;
}

// Outcome of one command-line run. The code stays -1 after a timeout or a crash, which never
// matches the 0, 1 or 2 that the tests expect.
struct Run
{
    int code = -1;
    QString out, err;
};

Run cli(const QStringList &args)
{
    QProcess p;
    // Starts the program named by the TAVOZZ_CLI macro with the given arguments.
    p.start(QStringLiteral(TAVOZZ_CLI), args);
    Run r;
    // Waits at most 60 seconds. On timeout the process is killed and reaped before the QProcess
    // goes out of scope, and the empty Run with code -1 is returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash the exit code carries no meaning, so only a normal exit reports it.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the owner kind enum in data rows.
Q_DECLARE_METATYPE(AttachmentOwner::Kind)

class TstAttachments : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    // Each entry is "caption|label" of one text prompt, filled by the hook set in init and cleared
    // before each test.
    QStringList m_texts; // captions of the text prompts
    // The hook in init returns this text for every description prompt, so attachments added
    // through the window get this description.
    QString m_description = QStringLiteral("revizní zpráva");
    // Recreated in init and dropped in cleanup, so each test starts with an empty source folder.
    // The stored source path and the copy for opening therefore never coincide.
    std::unique_ptr<QTemporaryDir> m_files; // source files, outside the program folder

    // Runs a one-value query and reads it as int. It serves both counts and coalesce(...) values.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

    // Writes the bytes under the per-test source folder and returns the absolute path. The write
    // result is not checked; a failed write shows up later as a refused or differing attachment.
    QString sourceFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_files->filePath(relative);
        writeBytes(path, bytes);
        return path;
    }

    // An owner of each kind among the demo data (an inspection recorded for it).
    AttachmentOwner ownerOf(AttachmentOwner::Kind kind)
    {
        // Item and accessory use number 1 from the demo data. The inspection case records a new
        // inspection for item 2 on every call, so each test row gets its own owner.
        switch (kind) {
        case AttachmentOwner::Kind::Item: return AttachmentOwner::item(1);
        case AttachmentOwner::Kind::Accessory: return AttachmentOwner::accessory(1);
        case AttachmentOwner::Kind::Inspection: {
            const NewInspection n = createInspection(*m_db, 2, "1", QDate(2026, 3, 4), "1");
            return AttachmentOwner::inspectionOf(2, n.id);
        }
        }
        // Reached by no enumerator the switch handles; it yields a default-constructed owner.
        return {};
    }

    // A fake desktop opener: records the file it gets and a copy of it.
    QString fakeOpener(bool succeed)
    {
        // The script appends its first argument to the log and copies that file to the log name
        // plus ".copy" at once. The test can then compare contents even if the copy is later
        // replaced. It exits 0 or 4.
        const QString script = m_files->filePath(QStringLiteral("opener.sh"));
        const QString log = m_files->filePath(QStringLiteral("opened.txt"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\ncp \"$1\" '%1.copy'\nexit %2\n")
                    .arg(log)
                    .arg(succeed ? 0 : 4)
                    .toUtf8());
        f.close();
        // The owner's execute bit is needed for the script to be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // an opener that cannot be started stands for a desktop without one
        qputenv("TAVOZZ_OPEN_COMMAND", succeed ? script.toLocal8Bit() : QByteArray("/neni/prohlizec"));
        // Callers read this log and its ".copy" companion.
        return log;
    }

    // The temporary program folder is passed as the window's folder, so copies for opening land
    // below it in "prilohy/<id>/". The window is shown so visibility checks and key clicks reach
    // it.
    std::unique_ptr<TFPrilohy> window(const AttachmentOwner &owner)
    {
        auto w = std::make_unique<TFPrilohy>(*m_db, owner, m_tmp->path());
        // The fixed name and number here are the ones the captions in windowOfEachOwner_data
        // expect.
        w->setWindowTitle(TFPrilohy::captionFor(owner.kind, QStringLiteral("Mostový jeřáb 5 t"), QStringLiteral("ZZ-001")));
        w->show();
        return w;
    }

private Q_SLOTS:
    // Order matters: the demo database is opened first, then a fresh source folder is made. The
    // prompt recorder is installed before the text prompt is replaced, so the replacement is not
    // overwritten.
    void init()
    {
        openDemo(QStringLiteral("attachments"));
        m_files = std::make_unique<QTemporaryDir>();
        m_prompts.install();
        m_texts.clear();
        gui::prompts().text = [this](QWidget *, const QString &caption, const QString &label, const QString &,
                                     int) -> std::optional<QString> {
            // Records what was asked and always answers with m_description, as if the user typed
            // it and pressed OK.
            m_texts << caption + u'|' + label;
            return m_description;
        };
        // Puts back the limit value 0 before each test, since some tests lower it to 2 or 10. The
        // opener variable is also cleared so a previous test's fake opener does not carry over.
        setMaxAttachmentSize(0);
        qunsetenv("TAVOZZ_OPEN_COMMAND");
    }
    void cleanup()
    {
        setMaxAttachmentSize(0);
        // The runners set in the card tests capture locals by reference. Clearing the runner keeps
        // a later window from calling a lambda whose stack frame is gone.
        attachmentWindowRunner() = {};
        closeDemo();
        // Dropped after the demo is closed, so the source folder is removed last.
        m_files.reset();
    }

    void binaryFileRoundTrips_data()
    {
        QTest::addColumn<AttachmentOwner::Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The rows cover every byte value, an empty file for an inspection, a Czech name with
        // punctuation for an accessory, and 70000 zero bytes.
        QTest::newRow("every byte value, item") << AttachmentOwner::Kind::Item << "data.bin" << allBytes(300);
        QTest::newRow("empty file, inspection") << AttachmentOwner::Kind::Inspection << "prázdný.txt" << QByteArray();
        QTest::newRow("Czech name, accessory") << AttachmentOwner::Kind::Accessory << "Osvědčení č. 5 (řetěz).pdf"
                                                << QByteArray("%PDF-1.4\r\n\x00\xff\x1a", 14);
        QTest::newRow("zero bytes inside, item") << AttachmentOwner::Kind::Item << "nuly" << QByteArray(70000, '\0');
    }
    void binaryFileRoundTrips()
    {
        QFETCH(AttachmentOwner::Kind, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const AttachmentOwner owner = ownerOf(kind);
        const QString source = sourceFile(QStringLiteral("zdroj/") + name, bytes);
        const int id = addAttachment(*m_db, owner, source, QStringLiteral("popis"), QDate(2026, 5, 6));
        // Once the source is gone, every later read can only come from the stored copy in the
        // database.
        QFile::remove(source); // the stored copy does not need the source any more

        const QVector<Attachment> list = attachments(*m_db, owner);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].id, id);
        QCOMPARE(list[0].jmeno, name);
        // The stored location is the source path in native separators, kept even though that file
        // no longer exists.
        QCOMPARE(list[0].cesta, QDir::toNativeSeparators(source));
        QCOMPARE(list[0].datum, QDate(2026, 5, 6));
        QCOMPARE(list[0].size, qint64(bytes.size()));
        QCOMPARE(attachmentContents(*m_db, id), bytes);

        const QString out = m_files->filePath(QStringLiteral("out/kopie.bin"));
        QDir().mkpath(QFileInfo(out).absolutePath());
        saveAttachmentAs(*m_db, id, out);
        QCOMPARE(readBytes(out), bytes);

        // The copy for opening goes into a folder named after the attachment number, so for id 5
        // and "data.bin" it lands at "<folder>/prilohy/5/data.bin".
        const QString copy = writeAttachmentCopy(*m_db, id, m_tmp->path());
        QCOMPARE(copy, QDir(m_tmp->path()).filePath(QStringLiteral("prilohy/%1/%2").arg(id).arg(name)));
        QCOMPARE(readBytes(copy), bytes);
    }

    void ownersSeeTheirOwnAttachments()
    {
        // The inspection is recorded for item 1, so its attachment should appear in item 1's list
        // as well as its own.
        const NewInspection n = createInspection(*m_db, 1, "1", QDate(2026, 3, 4), "1");
        const QString f = sourceFile("a.txt", "a");
        const int ofItem = addAttachment(*m_db, AttachmentOwner::item(1), f, {});
        const int ofInspection = addAttachment(*m_db, AttachmentOwner::inspectionOf(1, n.id), f, {});
        const int ofAccessory = addAttachment(*m_db, AttachmentOwner::accessory(1), f, {});
        const int ofOtherItem = addAttachment(*m_db, AttachmentOwner::item(2), f, {});
        auto ids = [this](const AttachmentOwner &o) {
            QVector<int> r;
            for (const Attachment &a : attachments(*m_db, o))
                r << a.id;
            return r;
        };
        // an item's list holds those of its inspections too
        QCOMPARE(ids(AttachmentOwner::item(1)), (QVector<int>{ofItem, ofInspection}));
        // The owner read back from the database for the inspection sees only the inspection's
        // attachment, not the item's.
        QCOMPARE(ids(inspectionOwner(*m_db, n.id)), QVector<int>{ofInspection});
        QCOMPARE(ids(AttachmentOwner::accessory(1)), QVector<int>{ofAccessory});
        QCOMPARE(ids(AttachmentOwner::item(2)), QVector<int>{ofOtherItem});
        // the numbers follow one another
        QCOMPARE(ofOtherItem, ofItem + 3);
    }

    void storedNameNeverWritesOutside_data()
    {
        QTest::addColumn<QString>("jmeno");
        // Each row is a name that would lead out of the copy folder, name a folder, be empty,
        // match a device name or break a line.
        QTest::newRow("parent folders") << "../../x";
        QTest::newRow("Windows path") << "C:\\a\\b";
        QTest::newRow("absolute path") << "/tmp/tavozz-attachment-x";
        QTest::newRow("folder and name") << "a/b.txt";
        QTest::newRow("backslash parent") << "..\\..\\x";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("empty") << "";
        QTest::newRow("device name") << "CON";
        QTest::newRow("device name with extension") << "nul.txt";
        QTest::newRow("line break") << "a\nb";
    }
    void storedNameNeverWritesOutside()
    {
        QFETCH(QString, jmeno);
        // rows such as an old database or another program may hold
        m_db->exec("insert into prilohy (ID, x, jmeno, ZALOHA) values (7, 1, :j, :z)", Params{{"j", jmeno}, {"z", QByteArray("obsah")}});
        // Snapshot of everything below the program folder, compared after the attempt.
        const QStringList before = filesBelow(m_tmp->path());
        // what lies outside may exist already (another program's "/tmp/x"):
        // nothing may appear there that was not there before
        const QStringList outside{QStringLiteral("/tmp/tavozz-attachment-x"),
                                  QDir(m_tmp->path()).filePath(QStringLiteral("../x")),
                                  QDir(m_tmp->path()).filePath(QStringLiteral("../../x"))};
        QVector<QDateTime> outsideBefore;
        // Each outside path gets its modification time, or a null QDateTime when it is absent, so
        // both "created" and "overwritten" show up as a difference.
        for (const QString &p : outside)
            outsideBefore << (QFileInfo::exists(p) ? QFileInfo(p).lastModified() : QDateTime());
        // The copy must fail with the program's Error for every row, and leave the folder listing
        // unchanged.
        QVERIFY_THROWS_EXCEPTION(Error, writeAttachmentCopy(*m_db, 7, m_tmp->path()));
        QCOMPARE(filesBelow(m_tmp->path()), before);
        for (int i = 0; i < outside.size(); ++i)
            QCOMPARE(QFileInfo::exists(outside[i]) ? QFileInfo(outside[i]).lastModified() : QDateTime(), outsideBefore[i]);
        // the window tells the user and opens nothing
        const QString log = fakeOpener(true);
        auto w = window(AttachmentOwner::item(1));
        QVERIFY(w->selectAttachment(7));
        // Opening row 7 from the window must produce exactly one message and never start the
        // opener, since the log file would otherwise exist.
        w->SpeedButton1Click();
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(!QFileInfo::exists(log));
        QCOMPARE(filesBelow(m_tmp->path()), before);
    }

    void plainNamesAreAccepted_data()
    {
        QTest::addColumn<QString>("jmeno");
        QTest::newRow("dots inside") << "a..b.txt";
        QTest::newRow("leading dot") << ".skryty";
        QTest::newRow("device name inside") << "console.log";
        QTest::newRow("spaces and Czech") << "Návod k obsluze.pdf";
    }
    void plainNamesAreAccepted()
    {
        QFETCH(QString, jmeno);
        // The name checker reports no problem; an empty string means accepted.
        QCOMPARE(attachmentNameProblem(jmeno), QString());
        m_db->exec("insert into prilohy (ID, x, jmeno, ZALOHA) values (3, 1, :j, :z)", Params{{"j", jmeno}, {"z", QByteArray("obsah")}});
        const QString copy = writeAttachmentCopy(*m_db, 3, m_tmp->path());
        // The copy sits directly in the attachment's own numbered folder, for example
        // "prilohy/3/a..b.txt".
        QCOMPARE(QFileInfo(copy).absolutePath(), QDir(m_tmp->path()).filePath(QStringLiteral("prilohy/3")));
        QCOMPARE(readBytes(copy), QByteArray("obsah"));
    }

    void sameNamesKeepTheirOwnCopies()
    {
        // Two attachments share the name "foto.jpg" but belong to different owners and have
        // different contents.
        const int a = addAttachment(*m_db, AttachmentOwner::item(1), sourceFile("prvni/foto.jpg", "první"), {});
        const int b = addAttachment(*m_db, AttachmentOwner::accessory(1), sourceFile("druha/foto.jpg", "druhá"), {});
        const QString ca = writeAttachmentCopy(*m_db, a, m_tmp->path());
        const QString cb = writeAttachmentCopy(*m_db, b, m_tmp->path());
        // Different numbers give different folders, so neither copy overwrites the other.
        QVERIFY(ca != cb);
        QCOMPARE(readBytes(ca), QByteArray("první"));
        QCOMPARE(readBytes(cb), QByteArray("druhá"));
        // opening again replaces only its own copy
        QVERIFY(writeBytes(ca, "změněno v prohlížeči"));
        QCOMPARE(writeAttachmentCopy(*m_db, a, m_tmp->path()), ca);
        QCOMPARE(readBytes(ca), QByteArray("první"));
        QCOMPARE(readBytes(cb), QByteArray("druhá"));
    }

    void refusedFileStoresNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // Each row names what to break and a fragment the refusal text must contain.
        QTest::newRow("missing") << "missing" << "neexistuje";
        QTest::newRow("a folder") << "folder" << "není soubor";
        QTest::newRow("too large") << "large" << "příliš velký";
        QTest::newRow("unreadable") << "unreadable" << "nelze přečíst";
        QTest::newRow("read error") << "read error" << "nelze přečíst";
        QTest::newRow("item not stored") << "no item" << "není uloženo";
        QTest::newRow("accessory not stored") << "no accessory" << "není uložen";
        QTest::newRow("inspection not stored") << "no inspection" << "není uložena";
        QTest::newRow("name with a backslash") << "backslash" << "obsahuje složku";
        QTest::newRow("description too long") << "long description" << "Popis přílohy";
    }
    void refusedFileStoresNothing()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        AttachmentOwner owner = AttachmentOwner::item(1);
        // Starts from a valid case: item 1 and an 11-byte file. Each branch below breaks exactly
        // one thing.
        QString path = sourceFile("ok.bin", QByteArray(11, 'x'));
        QString popis;
        if (what == "missing")
            path = m_files->filePath("nic.bin");
        else if (what == "folder")
            path = m_files->path();
        else if (what == "large")
            setMaxAttachmentSize(10);
        else if (what == "unreadable") {
            // Permission bits do not stop the superuser, so the row would not be refused and is
            // skipped.
            if (::geteuid() == 0)
                QSKIP("the superuser reads any file");
            // Clearing every permission bit makes the file exist but not open for reading.
            QFile::setPermissions(path, QFileDevice::Permissions());
        } else if (what == "read error") {
            // opens, but every read fails
            path = QStringLiteral("/proc/self/mem");
            if (!QFileInfo::exists(path))
                QSKIP("no /proc on this system");
        } else if (what == "no item")
            owner = AttachmentOwner::item(9999);
        else if (what == "no accessory")
            owner = AttachmentOwner::accessory(9999);
        else if (what == "no inspection")
            owner = AttachmentOwner::inspectionOf(1, 9999);
        else if (what == "backslash")
            path = sourceFile("a\\b.bin", "x");
        else if (what == "long description")
            popis = QString(300, u'ř');
        const int before = count("select count(*) from prilohy");
        QString text;
        // If nothing is thrown, text stays empty and the contains check fails, because no expected
        // fragment is empty.
        try {
            addAttachment(*m_db, owner, path, popis);
        } catch (const Error &e) {
            text = e.userText();
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        // The unchanged row count shows the refusal stored nothing, not even a partial row.
        QCOMPARE(count("select count(*) from prilohy"), before);
    }

    void fileAtTheLimitIsStored()
    {
        // Limit and file are both 10 bytes, so the limit itself is allowed.
        setMaxAttachmentSize(10);
        const int id = addAttachment(*m_db, AttachmentOwner::item(1), sourceFile("deset.bin", "0123456789"), {});
        QCOMPARE(attachmentContents(*m_db, id), QByteArray("0123456789"));
    }

    void deletingAnInspectionRemovesItsAttachments()
    {
        const NewInspection n = createInspection(*m_db, 1, "1", QDate(2026, 3, 4), "1");
        const int own = addAttachment(*m_db, inspectionOwner(*m_db, n.id), sourceFile("a.txt", "a"), {});
        const int ofItem = addAttachment(*m_db, AttachmentOwner::item(1), sourceFile("b.txt", "b"), {});
        // Deleting the inspection must take its attachment along but leave the item's attachment.
        // A missing attachment reads back with id 0.
        QVERIFY(deleteInspection(*m_db, n.id));
        QCOMPARE(attachment(*m_db, own).id, 0);
        QCOMPARE(attachment(*m_db, ofItem).id, ofItem);
    }

    void cancelledNewEquipmentCardRemovesItsAttachments()
    {
        // Row 50 must survive the cancellation below, showing that only the new card's attachments
        // are removed.
        m_db->exec("insert into prilohy (ID, x, jmeno) values (50, 2, 'cizi.txt')"); // another item's
        app::MainState state(*m_dm);
        state.setRegister(QStringLiteral("Zdvihací zařízení"));
        state.setKind(QStringLiteral("Mostový"));
        state.refresh();
        // Puts the main state into "new item" mode so the card opens as a new, not yet stored
        // record.
        QVERIFY(app::prepareNewItem(state));
        TfZdvihaci card(*m_dm, *equipmentKindByLetter("1"));
        card.show();
        const QString source = sourceFile("navod.pdf", "návod");
        int made = 0;
        // The card's button runs the attachment window through this runner instead of showing it
        // for the user. The runner picks a file, adds it and keeps the new number.
        attachmentWindowRunner() = [&](TFPrilohy &w) {
            QCOMPARE(w.objectName(), QStringLiteral("TFZZPrilohy"));
            w.chooseFile = [&](QWidget *) { return source; };
            w._070TE_jineClick();
            made = w.currentAttachment();
        };
        card.findChild<QPushButton *>("SpeedButton2")->click();
        QVERIFY(made > 0);
        // A zz_basic row whose Poradi equals the attachment's x value exists, so adding an
        // attachment stored the new card first.
        const int poradi = m_db->scalar("select x from prilohy where ID=:id", Params{{"id", made}}).toInt();
        QCOMPARE(count("select count(*) from zz_basic where Poradi=:p", Params{{"p", poradi}}), 1);
        // Cancelling the new card removes both that attachment and the stored card row, but not
        // row 50.
        card._097SpeedButton22Click();
        QCOMPARE(count("select count(*) from prilohy where ID=:id", Params{{"id", made}}), 0);
        QCOMPARE(count("select count(*) from zz_basic where Poradi=:p", Params{{"p", poradi}}), 0);
        QCOMPARE(count("select count(*) from prilohy where ID=50"), 1);
    }

    void cancelledNewAccessoryCardRemovesItsAttachments()
    {
        m_db->exec("insert into prilohy (ID, y, jmeno) values (50, 1, 'cizi.txt')"); // another accessory's
        // The accessory count before the card. Adding the attachment stores the card as one extra
        // row, and cancelling must bring the count back.
        const int accessoriesBefore = count("select count(*) from basic");
        app::MainState state(*m_dm);
        m_dm->setSelectedCompany(1);
        state.setRegister(QStringLiteral("Vázací prostředky"));
        state.setKind(QStringLiteral("Řetězy"));
        state.refresh();
        const auto t = app::prepareNewItem(state);
        QVERIFY(t);
        acc::TfVazaci card(*m_dm, *acc::kindByForm(t->formClass));
        card.show();
        const QString source = sourceFile("osvedceni.pdf", "osvědčení");
        int made = 0;
        attachmentWindowRunner() = [&](TFPrilohy &w) {
            QCOMPARE(w.objectName(), QStringLiteral("TFPrilohy"));
            // The window for an accessory uses the plain form name and the accessory caption.
            QVERIFY(w.windowTitle().startsWith(QStringLiteral("Přílohy ke vázacímu prostředku ")));
            w.chooseFile = [&](QWidget *) { return source; };
            w._070TE_jineClick();
            made = w.currentAttachment();
        };
        auto *button = card.findChild<QPushButton *>("sbprilohy");
        // The attachments button must be visible on a new accessory card.
        QVERIFY(button->isVisible());
        button->click();
        QVERIFY(made > 0);
        QCOMPARE(count("select count(*) from basic"), accessoriesBefore + 1);
        card.findChild<QPushButton *>("Cancelbtn")->click();
        QCOMPARE(count("select count(*) from prilohy where ID=:id", Params{{"id", made}}), 0);
        QCOMPARE(count("select count(*) from basic"), accessoriesBefore);
        QCOMPARE(count("select count(*) from prilohy where ID=50"), 1);
    }

    void attachmentsOfAStoredCardStayAfterCancel()
    {
        app::MainState state(*m_dm);
        m_dm->setSelectedCompany(count("select firma from basic where poradi=1"));
        state.setRegister(QStringLiteral("Vázací prostředky"));
        state.setKind(QStringLiteral("Vázací prostředky"));
        state.refresh();
        // Opens the stored accessory with PORADI 1, so the card is an existing record rather than
        // a new one.
        QVERIFY(state.evidenceList()->locate("PORADI", 1));
        const auto t = state.prepareOpen();
        QVERIFY(t);
        acc::TfVazaci card(*m_dm, *acc::kindByForm(t->formClass));
        card.show();
        const QString source = sourceFile("foto.jpg", "foto");
        attachmentWindowRunner() = [&](TFPrilohy &w) {
            w.chooseFile = [&](QWidget *) { return source; };
            w._070TE_jineClick();
        };
        card.sbprilohyClick();
        // Cancelling a stored card keeps both the attachment just added and the card's row.
        card.CancelbtnClick();
        QCOMPARE(count("select count(*) from prilohy where y=1"), 1);
        QCOMPARE(count("select count(*) from basic where poradi=1"), 1);
    }

    void inspectionWindowMarksAnInspectionWithAttachments_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("priloha");
        // The Priloha value expected on the inspection: 1 when an attachment is added in the
        // window, 0 (null read as 0) when none is.
        QTest::newRow("one added") << true << 1;
        QTest::newRow("none added") << false << 0;
    }
    void inspectionWindowMarksAnInspectionWithAttachments()
    {
        QFETCH(bool, add);
        QFETCH(int, priloha);
        const NewInspection n = createInspection(*m_db, 1, "1", QDate(2026, 3, 1), "1");
        TFZZRevize w(*m_dm, n.id);
        QVERIFY(w.isValid());
        w.show();
        QVERIFY(w.button("SBPrilohy")->isVisibleTo(&w));
        const QString source = sourceFile("zprava.pdf", "zpráva");
        QString caption;
        attachmentWindowRunner() = [&](TFPrilohy &a) {
            caption = a.windowTitle();
            QCOMPARE(a.objectName(), QStringLiteral("TFRPrilohy"));
            // The window opened from the inspection window belongs to that inspection.
            QCOMPARE(a.owner().inspection, n.id);
            if (add) {
                a.chooseFile = [&](QWidget *) { return source; };
                a._070TE_jineClick();
            }
        };
        w.button("SBPrilohy")->click();
        // The caption uses the inspection kind, the item's Oznaceni from the database and its
        // number.
        QCOMPARE(caption, TFPrilohy::captionFor(AttachmentOwner::Kind::Inspection,
                                                m_db->scalar("select Oznaceni from zz_basic where Poradi=1").toString(),
                                                QStringLiteral("MJ-01")));
        QCOMPARE(count("select count(*) from prilohy where x=1 and r=:r", Params{{"r", n.id}}), add ? 1 : 0);
        // Shows whether the window marked the inspection as having an attachment after it closed.
        QCOMPARE(count("select coalesce(Priloha, 0) from zz_revize where iD=:r", Params{{"r", n.id}}), priloha);
        // Closes the inspection window before the test ends.
        w._097SpeedButton22Click();
    }

    void windowOfEachOwner_data()
    {
        QTest::addColumn<AttachmentOwner::Kind>("kind");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("closeText");
        QTest::addColumn<QString>("caption");
        // Item and inspection windows share a caption, and only the inspection window's close
        // button reads "Zavřít". The caption has two spaces before "ev.č.".
        QTest::newRow("item") << AttachmentOwner::Kind::Item << "TFZZPrilohy" << "Zrušit"
                              << "Přílohy ke zdvihacímu zařízení Mostový jeřáb 5 t  ev.č.ZZ-001";
        QTest::newRow("inspection") << AttachmentOwner::Kind::Inspection << "TFRPrilohy" << "Zavřít"
                                    << "Přílohy ke zdvihacímu zařízení Mostový jeřáb 5 t  ev.č.ZZ-001";
        QTest::newRow("accessory") << AttachmentOwner::Kind::Accessory << "TFPrilohy" << "Zrušit"
                                   << "Přílohy ke vázacímu prostředku Mostový jeřáb 5 t  ev.č.ZZ-001";
    }
    void windowOfEachOwner()
    {
        QFETCH(AttachmentOwner::Kind, kind);
        QFETCH(QString, form);
        QFETCH(QString, closeText);
        QFETCH(QString, caption);
        // For an inspection this records a new inspection of item 2, which the window then shows.
        const AttachmentOwner owner = ownerOf(kind);
        auto w = window(owner);
        QCOMPARE(w->objectName(), form);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->button("SpeedButton2")->text(), closeText);
        QCOMPARE(w->button("_070TE_jine")->text(), QStringLiteral("Přidat"));
        QCOMPARE(w->button("_040SpeedButton21")->text(), QStringLiteral("Odstranit"));
        QCOMPARE(w->button("SpeedButton1")->text(), QStringLiteral("Otevřít"));

        // "Přidat": a file, then its description
        const QByteArray bytes = allBytes(4);
        const QString source = sourceFile("Zkušební protokol.pdf", bytes);
        w->chooseFile = [&](QWidget *) { return source; };
        w->_070TE_jineClick();
        // Adding asks exactly one text question, the description, after the file was chosen.
        QCOMPARE(m_texts, QStringList{QStringLiteral("Zadejte popis přílohy|Popis")});
        QCOMPARE(w->rowCount(), 1);
        const int id = w->currentAttachment();
        QVERIFY(id > 0);
        const Attachment a = attachment(*m_db, id);
        QCOMPARE(a.popis, m_description);
        QCOMPARE(attachments(*m_db, owner).size(), 1);

        // the grid's columns, with Czech headings
        QStringList headings;
        for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
            headings << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
        // The grid shows three columns; the second holds the description.
        QCOMPARE(headings, (QStringList{"Datum", "Popis", "Umístění"}));
        QCOMPARE(w->grid()->model()->index(0, 1).data().toString(), m_description);

        // "Otevřít": the copy in its own folder handed to the desktop
        const QString log = fakeOpener(true);
        w->SpeedButton1Click();
        const QString expected = QDir(m_tmp->path()).filePath(QStringLiteral("prilohy/%1/Zkušební protokol.pdf").arg(id));
        // the opener runs on its own
        QTRY_COMPARE(readBytes(log + ".copy"), bytes);
        // The log holds the path the opener was given; trimmed drops the newline printf wrote.
        QTRY_COMPARE(readBytes(log).trimmed(), expected.toLocal8Bit());
        QCOMPARE(m_prompts.messages, QStringList());

        // "Odstranit": No keeps it, Yes removes it
        m_prompts.answers = {false};
        w->_040SpeedButton21Click();
        QCOMPARE(m_prompts.questions, QStringList{QStringLiteral("Opravdu chcete odstranit přílohu? \nPůvodní Dokument se nemění")});
        QCOMPARE(w->rowCount(), 1);
        m_prompts.answers = {true};
        w->_040SpeedButton21Click();
        QCOMPARE(w->rowCount(), 0);
        QCOMPARE(attachment(*m_db, id).id, 0);
        // Removing the attachment must leave the source file in place.
        QVERIFY(QFileInfo::exists(source)); // the original is not touched
        w->SpeedButton2Click();
        // Result 2 is what this close button leaves on the window.
        QCOMPARE(w->result(), 2);
    }

    void enterOnARowOpensIt()
    {
        const int id = addAttachment(*m_db, AttachmentOwner::item(1), sourceFile("a.txt", "a"), {});
        const QString log = fakeOpener(true);
        auto w = window(AttachmentOwner::item(1));
        QVERIFY(w->selectAttachment(id));
        w->grid()->setFocus();
        // Return on the focused grid must open the selected row just like the open button.
        QTest::keyClick(w->grid(), Qt::Key_Return);
        // Polls the log, since the opener runs on its own, until it names the copy in the
        // attachment's folder.
        QTRY_VERIFY(readBytes(log).contains(QStringLiteral("prilohy/%1/a.txt").arg(id).toLocal8Bit()));
    }

    void unopenedFileIsNamedToTheUser()
    {
        const int id = addAttachment(*m_db, AttachmentOwner::item(1), sourceFile("výkres.dwg", "dwg"), {});
        // The opener cannot be started, so opening must fail with a message.
        fakeOpener(false);
        auto w = window(AttachmentOwner::item(1));
        QVERIFY(w->selectAttachment(id));
        w->SpeedButton1Click();
        QCOMPARE(m_prompts.messages.size(), 1);
        // The message names the copy's path, so the user can find the file that did not open.
        QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("prilohy/%1/výkres.dwg").arg(id)), qPrintable(m_prompts.messages[0]));
    }

    void cancelledAddStoresNothing_data()
    {
        QTest::addColumn<bool>("chooseNothing");
        QTest::newRow("no file chosen") << true;
        QTest::newRow("description cancelled") << false;
    }
    void cancelledAddStoresNothing()
    {
        QFETCH(bool, chooseNothing);
        // Every text prompt is cancelled, so a chosen file gets no description.
        gui::prompts().text = [](QWidget *, const QString &, const QString &, const QString &, int) -> std::optional<QString> {
            return std::nullopt;
        };
        auto w = window(AttachmentOwner::item(1));
        const QString source = sourceFile("a.txt", "a");
        // An empty file choice stands for a cancelled file dialog.
        w->chooseFile = [&](QWidget *) { return chooseNothing ? QString() : source; };
        w->_070TE_jineClick();
        // Both ways store nothing and show no message; this relies on the demo database holding no
        // attachments.
        QCOMPARE(count("select count(*) from prilohy"), 0);
        QCOMPARE(m_prompts.messages, QStringList());
    }

    void refusedFileInTheWindowIsReported()
    {
        // A 5-byte file against a limit of 2 is refused through the window, shown as one message
        // and no new row.
        setMaxAttachmentSize(2);
        auto w = window(AttachmentOwner::item(1));
        const QString source = sourceFile("velky.bin", "12345");
        w->chooseFile = [&](QWidget *) { return source; };
        w->_070TE_jineClick();
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("příliš velký")), qPrintable(m_prompts.messages[0]));
        QCOMPARE(w->rowCount(), 0);
    }

    void commandLine()
    {
        const QString dir = m_tmp->path();
        const QByteArray bytes = allBytes(2);
        // The source is written in the source folder, which lives outside the program folder and
        // survives the replacement below.
        const QString source = sourceFile("štítek.bin", bytes);
        // The database is closed so the command line works on a folder the test does not hold
        // open.
        closeDemo(); // the command works on the folder alone
        // Resetting the old QTemporaryDir removes it, and the fresh folder is then filled by "init
        // --demo".
        m_tmp.reset(new QTemporaryDir);
        const QString data = m_tmp->path();
        Run r = cli({"init", data, "--demo"});
        QCOMPARE(r.code, 0);
        // The description has Czech letters and an apostrophe, and must come back unchanged in the
        // listing.
        r = cli({"attach", data, "add", "--item", "1", source, "--popis", "štítek O'Brien"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The number of the new attachment is read from the "číslo N" phrase in the output.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("číslo (\\d+)")).match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        const QString id = m.captured(1);
        r = cli({"attach", data, "list", "--item", "1"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(id + "\t"), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("štítek O'Brien")));
        // The size 512 from allBytes(2) ends a listed line after a tab.
        QVERIFY(r.out.contains(QStringLiteral("\t512\n")));
        const QString out = m_files->filePath("zpet.bin");
        r = cli({"attach", data, "get", id, "--out", out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(readBytes(out), bytes);
        r = cli({"attach", data, "remove", id});
        QCOMPARE(r.code, 0);
        // A second removal of the same number fails with exit code 1 and says it does not exist.
        r = cli({"attach", data, "remove", id});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("neexistuje")));
        r = cli({"attach", data, "list", "--item", "1"});
        // After the removal only the heading line is left.
        QCOMPARE(r.out.count(u'\n'), 1); // the heading alone
        // A missing source file for an accessory is refused with exit code 1.
        r = cli({"attach", data, "add", "--accessory", "1", m_files->filePath("nic.bin")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("neexistuje")));
        Q_UNUSED(dir);
    }

    // The command line marks an inspection that gets an attachment, as the
    // inspection window does; an attachment of the item marks no inspection.
    void commandLineMarksTheInspection_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("priloha");
        QTest::newRow("--inspection") << "--inspection" << 1;
        QTest::newRow("--item") << "--item" << 0;
    }
    void commandLineMarksTheInspection()
    {
        QFETCH(QString, owner);
        QFETCH(int, priloha);
        const NewInspection n = createInspection(*m_db, 1, "1", QDate(2026, 3, 1), "1");
        const QString source = sourceFile("zprava.pdf", "zpráva");
        // With --item the owner is item 1; with --inspection it is the inspection just recorded
        // for item 1.
        const Run r = cli({"attach", m_tmp->path(), "add", owner, QString::number(owner == "--item" ? 1 : n.id), source});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Either way exactly one attachment with x equal to 1 is stored.
        QCOMPARE(count("select count(*) from prilohy where x=1"), 1);
        // Only an attachment of the inspection sets its Priloha to 1.
        QCOMPARE(count("select coalesce(Priloha, 0) from zz_revize where iD=:r", Params{{"r", n.id}}), priloha);
    }

    void malformedCommandLineIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row is a usage error that must be refused before anything runs.
        QTest::newRow("no subcommand") << QStringList{};
        QTest::newRow("unknown subcommand") << QStringList{"copy"};
        QTest::newRow("add without owner") << QStringList{"add", "FILE"};
        QTest::newRow("add with two owners") << QStringList{"add", "--item", "1", "--accessory", "1", "FILE"};
        QTest::newRow("add without file") << QStringList{"add", "--item", "1"};
        QTest::newRow("owner not a number") << QStringList{"add", "--item", "jedna", "FILE"};
        QTest::newRow("list with a file") << QStringList{"list", "--item", "1", "FILE"};
        QTest::newRow("get without --out") << QStringList{"get", "1"};
        QTest::newRow("get of no number") << QStringList{"get", "x", "--out", "o"};
        QTest::newRow("remove of two") << QStringList{"remove", "1", "2"};
        QTest::newRow("unknown option") << QStringList{"remove", "1", "--force"};
    }
    void malformedCommandLineIsRefused()
    {
        QFETCH(QStringList, args);
        const QString file = sourceFile("FILE", "x");
        // The FILE placeholder becomes an existing file, so the refusal comes from the arguments
        // and not from a missing file.
        for (QString &a : args)
            if (a == "FILE")
                a = file;
        const Run r = cli(QStringList{"attach", m_tmp->path()} + args);
        // Usage errors give exit code 2, unlike the code 1 of refused operations in commandLine,
        // and write something to stderr.
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.trimmed().isEmpty());
        QCOMPARE(count("select count(*) from prilohy"), 0);
    }

    void onPostgres()
    {
        // Reads an environment variable, falling back to the given default.
        auto env = [](const char *n, const char *def = "") { return qEnvironmentVariable(n, QString::fromLatin1(def)); };
        if (env("TAVOZZ_PG_DB").isEmpty())
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        const QString schema = QStringLiteral("tz_attachments");
        db::Database pg(QStringLiteral("attpg"));
        try {
            pg.openPostgres(env("TAVOZZ_PG_HOST", "localhost"), env("TAVOZZ_PG_PORT", "5432").toInt(), env("TAVOZZ_PG_DB"),
                            env("TAVOZZ_PG_USER"), env("TAVOZZ_PG_PASSWORD"));
            // a schema of its own: other tests empty the public one
            pg.exec(QStringLiteral("drop schema if exists %1 cascade").arg(schema));
            pg.exec(QStringLiteral("create schema %1").arg(schema));
            // The schema, tables and demo data all land in the test's own schema. The catalog is
            // refreshed after the search path changes.
            pg.exec(QStringLiteral("set search_path to %1").arg(schema));
            pg.refreshCatalog();
            db::installSchema(pg);
            db::loadDemoData(pg);
        } catch (const Error &e) {
            // A failure while connecting or setting up fails the test with the program's own text.
            QFAIL(qPrintable(e.userText()));
        }
        const QByteArray bytes = allBytes(50);
        // Two 200-character folder names make a very long source path, to show the stored location
        // is kept whole.
        const QString source = sourceFile(QStringLiteral("hluboká/složka/") + QString(200, u'a') + u'/' + QString(200, u'b') + QStringLiteral("/data.bin"), bytes);
        const int a = addAttachment(pg, AttachmentOwner::item(1), source, QStringLiteral("O'Brien"));
        const int b = addAttachment(pg, AttachmentOwner::accessory(1), sourceFile("prazdny", QByteArray()), {});
        // An empty file is still stored, and numbers follow one another here too.
        QCOMPARE(b, a + 1);
        QCOMPARE(attachmentContents(pg, a), bytes);
        QCOMPARE(attachmentContents(pg, b), QByteArray());
        const QVector<Attachment> list = attachments(pg, AttachmentOwner::item(1));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].size, qint64(bytes.size()));
        QCOMPARE(list[0].cesta, source); // a long path is kept whole
        QCOMPARE(list[0].popis, QStringLiteral("O'Brien"));
        QCOMPARE(readBytes(writeAttachmentCopy(pg, a, m_tmp->path())), bytes);
        QVERIFY(removeAttachment(pg, a));
        QCOMPARE(attachment(pg, a).id, 0);
        // Removes the test schema so the next run starts from nothing.
        pg.exec(QStringLiteral("drop schema %1 cascade").arg(schema));
    }

    void screenshot()
    {
        // Runs only when a folder for the picture is given.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        const NewInspection n = createInspection(*m_db, 1, "1", QDate(2026, 2, 10), "1");
        // Four rows: two are the item's and two belong to the inspection, and all of them show in
        // the item's window.
        const struct { const char *name, *popis; QDate datum; bool ofInspection; } rows[] = {
            {"Osvědčení o jakosti a kompletnosti.pdf", "Osvědčení výrobce", QDate(2024, 3, 12), false},
            {"Návod k obsluze MJ 5t.pdf", "Návod k obsluze", QDate(2024, 3, 12), false},
            {"Revizní zpráva 2026-02.pdf", "Podepsaná revizní zpráva", QDate(2026, 2, 11), true},
            {"foto_kocka.jpg", "Fotografie kočky po opravě", QDate(2026, 2, 11), true},
        };
        for (const auto &r : rows) {
            const QString path = sourceFile(QStringLiteral("Dokumenty/Jeřáby/ZZ-001/") + QString::fromUtf8(r.name), "x");
            addAttachment(*m_db, r.ofInspection ? inspectionOwner(*m_db, n.id) : AttachmentOwner::item(1), path,
                          QString::fromUtf8(r.popis), r.datum);
        }
        auto w = window(AttachmentOwner::item(1));
        w->resize(820, 300);
        // Reloads after the resize and waits briefly so the rows are painted before the grab.
        w->reload();
        QTest::qWait(50);
        QVERIFY(w->grab().save(dir + "/attachments-window.png"));
    }
};

// Generates main, which creates the application object the widgets need and runs each private slot
// as a test, calling init before it and cleanup after.
QTEST_MAIN(TstAttachments)
#include "tst_attachments.moc"
