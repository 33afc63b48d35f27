// Start-up rules: the data directory, the settings file, the schema step and dates.
// SQLite only: these are the rules of a data directory and its files on disk
// (a server database is made by init and checked in tst_schemastep).
#include "codepage.h"
#include "datadir.h"
#include "dataset.h"
#include "dates.h"
#include "inifile.h"
#include "program.h"
#include "settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::db;

// Test class for the start-up rules, mostly on SQLite data directories. Each test makes its own
// QTemporaryDir, so no files carry over between tests.
class TstStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshStartAppliesTheSchemaStepOnce()
    {
        // The temporary folder, and the data directory inside it, are removed when the function
        // returns.
        QTemporaryDir tmp;
        const app::ProgramFolder folder(tmp.path());
        bool created = false;
        {
            // The inner scope destroys the first Database before the second one opens the same
            // files.
            Database db(QStringLiteral("first"));
            // With create set to true, the data directory is made and created reports that it is
            // new.
            app::openDataDirectory(db, folder, true, &created);
            QVERIFY(created);
            // A freshly made directory has neither the TAVOZZ_X table nor the IDFIR column, so the
            // step below has work to do.
            QVERIFY(!db.hasTable("TAVOZZ_X"));
            QVERIFY(!db.table("firmy")->column("IDFIR"));
            // The step adds IDFIR as a string of 20 characters and records verze 1 with the given
            // date in TAVOZZ_X.
            QCOMPARE(app::applySchemaStep(db, QDate(2026, 12, 10)), app::SchemaStep::Applied);
            QVERIFY(db.table("firmy")->column("IDFIR"));
            QCOMPARE(db.table("firmy")->column("IDFIR")->type, FieldType::String);
            QCOMPARE(db.table("firmy")->column("IDFIR")->size, 20);
            Dataset x(&db);
            x.setSql("Select * from TAVOZZ_X");
            x.open();
            QCOMPARE(x.recordCount(), 1);
            QCOMPARE(x.field("verze")->asInteger(), 1);
            QCOMPARE(x.field("datum")->asDate(), QDate(2026, 12, 10));
        }
        // the second start opens the same directory and changes nothing
        QFileInfo before(QDir(folder.dataDir()).filePath(QString::fromLatin1(Database::FileName)));
        Database db(QStringLiteral("second"));
        app::openDataDirectory(db, folder, true, &created);
        QVERIFY(!created);
        // A later date still gives AlreadyApplied. TAVOZZ_X keeps its single row with the first
        // date, 2026-12-10, not 2027-01-05.
        QCOMPARE(app::applySchemaStep(db, QDate(2027, 1, 5)), app::SchemaStep::AlreadyApplied);
        QCOMPARE(db.scalar("select count(*) from TAVOZZ_X").toInt(), 1);
        QCOMPARE(db.scalar("select datum from TAVOZZ_X").toString(), QStringLiteral("2026-12-10"));
        // The installed catalogue rows are neither reloaded nor doubled.
        QCOMPARE(db.scalar("select count(*) from druhy").toInt(), 6);
        Q_UNUSED(before);
    }

    // The e-mail reminders' switch: added off for every company of an older
    // database, a company switched on stays so on the next start.
    void remindersSwitchAddedOff()
    {
        QTemporaryDir tmp;
        Database db(QStringLiteral("remind"));
        app::openDataDirectory(db, app::ProgramFolder(tmp.path()), true);
        // Two companies exist before the step, so the new column is added to rows already present.
        db.exec("insert into firmy (PCFir, Firma, Email) values (1, 'A', 'a@example.cz')");
        db.exec("insert into firmy (PCFir, Firma) values (2, 'B')");
        QVERIFY(!db.table("firmy")->column("Upozorneni"));
        app::applySchemaStep(db, QDate(2026, 12, 10));
        QVERIFY(db.table("firmy")->column("Upozorneni"));
        QCOMPARE(db.table("firmy")->column("Upozorneni")->type, FieldType::Boolean);
        // After the step, both companies have the switch off.
        QCOMPARE(db.scalar("select count(*) from firmy where Upozorneni = :off", Params{{"off", false}}).toInt(), 2);
        db.exec("update firmy set Upozorneni = :on where PCFir = 1", Params{{"on", true}});
        // Running the step again must not reset company 1, which was switched on.
        app::applySchemaStep(db, QDate(2026, 12, 11));
        QCOMPARE(db.scalar("select PCFir from firmy where Upozorneni = :on", Params{{"on", true}}).toInt(), 1);
        QCOMPARE(db.scalar("select count(*) from firmy").toInt(), 2);
    }

    void columnPresentButRowMissingStillCompletes()
    {
        QTemporaryDir tmp;
        Database db(QStringLiteral("half"));
        app::openDataDirectory(db, app::ProgramFolder(tmp.path()), true);
        // The column and the table already exist but the TAVOZZ_X row does not. The step still
        // reports Applied and writes the row, so it goes by the row and not by the column.
        db.exec("Alter table FIRMY add IDFIR Char(20)");
        db.exec("create table TAVOZZ_X(verze integer, datum date)");
        QCOMPARE(app::applySchemaStep(db, QDate(2026, 12, 10)), app::SchemaStep::Applied);
        QCOMPARE(db.scalar("select count(*) from TAVOZZ_X where verze=1").toInt(), 1);
    }

    // A database made before the function catalogue said which parts of a
    // person's function apply gets the columns, empty, on its next start and
    // keeps its rows; a new database has them with the catalogue's values.
    void functionCatalogueCompleted()
    {
        QTemporaryDir tmp;
        Database db(QStringLiteral("funkce"));
        app::openDataDirectory(db, app::ProgramFolder(tmp.path()), true);
        // A new database has the catalogue's values: interval 12 for J, and Prohlidka filled in
        // every row.
        QCOMPARE(db.scalar("select Interval_Skol from l_funkce where Druh='J'").toInt(), 12);
        QCOMPARE(db.scalar("select count(*) from l_funkce where Prohlidka is not null").toInt(),
                 db.scalar("select count(*) from l_funkce").toInt());
        // an older catalogue: the table as it was
        db.exec("create table old_funkce as select Druh, Nazev, zobrazit, z, obr from l_funkce");
        db.exec("drop table l_funkce");
        db.exec("create table l_funkce (Druh varchar(1) not null primary key, Nazev varchar(30), zobrazit integer, z integer, obr varchar(20))");
        db.exec("insert into l_funkce select * from old_funkce");
        db.refreshCatalog();
        // Two starts check that the second run, with the columns already present, neither fails
        // nor drops them.
        for (int start = 0; start < 2; ++start) {
            app::applySchemaStep(db, QDate(2026, 12, 10));
            for (const char *c : {"Prukaz", "Skoleni", "Prohlidka", "Interval_Skol", "Interval_Prohl"})
                QVERIFY2(db.table("l_funkce")->column(QString::fromLatin1(c)), c);
        }
        QCOMPARE(db.scalar("select count(*) from l_funkce").toInt(), 7);
        // All 7 kept rows have the added columns empty, because the catalogue's values are not
        // filled into existing rows.
        QCOMPARE(db.scalar("select count(*) from l_funkce where Prukaz is null and Interval_Skol is null").toInt(), 7);
        QCOMPARE(db.scalar("select Nazev from l_funkce where Druh='J'").toString(), QStringLiteral("Jeřábníci"));
    }

    void existingDataIsNeverRecreated()
    {
        QTemporaryDir tmp;
        {
            Database db(QStringLiteral("a"));
            app::openDataDirectory(db, app::ProgramFolder(tmp.path()), true);
            db.exec("insert into firmy (PCFir, Firma) values (1, 'Zákazník')");
        }
        // a differently spelt directory name is the same directory
        QVERIFY(QDir(tmp.path()).rename("Datazz", "DATAZZ"));
        app::ProgramFolder folder(tmp.path());
        QCOMPARE(QFileInfo(folder.dataDir()).fileName(), QStringLiteral("DATAZZ"));
        // A relative path in another case resolves to the spelling that is on disk.
        QCOMPARE(QFileInfo(folder.path("datazz/")).fileName(), QStringLiteral("DATAZZ"));
        Database db(QStringLiteral("b"));
        // created starts as true, so the check proves that openDataDirectory sets it to false.
        bool created = true;
        app::openDataDirectory(db, folder, true, &created);
        QVERIFY(!created);
        QCOMPARE(db.scalar("select Firma from firmy").toString(), QStringLiteral("Zákazník"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"DATAZZ"});
    }

    void missingDataDirectoryWithoutCreateIsAnError()
    {
        QTemporaryDir tmp;
        Database db(QStringLiteral("c"));
        // With create set to false and no data directory, the call throws Error and makes no
        // directory, so dataDir() stays empty.
        QVERIFY_THROWS_EXCEPTION(Error, app::openDataDirectory(db, app::ProgramFolder(tmp.path()), false));
        QVERIFY(app::ProgramFolder(tmp.path()).dataDir().isEmpty());
    }

    void settingsFileInWindows1250()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("tavozz.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is written in Windows-1250 with CRLF line ends, a comment line first and
        // rovena=7.
        f.write(encode(QStringLiteral("; nastavení\r\n[SET]\r\nSkupina=Zdvihací zařízení\r\nrovena=7\r\n[Rovena]\r\nRevTech=Jiří Šťastný\r\n[PlanRev]\r\nV_POPIS=0\r\n"), CodePage::Cp1250));
        f.close();
        IniFile ini(path);
        QVERIFY(ini.load());
        const app::AppSettings s = app::AppSettings::read(ini);
        QCOMPARE(s.registerName, QStringLiteral("Zdvihací zařízení"));
        QVERIFY(s.partnerMode); // any integer but 0 is true
        QCOMPARE(s.revTech, QStringLiteral("Jiří Šťastný"));
        // A key that is absent reads as an empty string.
        QCOMPARE(s.revFirma, QString());
        // readBool reads 0 as false and gives the default for a missing key. It also gives the
        // default for a text that is not a number, even when the section and key are written in
        // another case.
        QCOMPARE(ini.readBool("PlanRev", "V_POPIS", true), false);
        QCOMPARE(ini.readBool("PlanRev", "V_EVID_C", true), true);
        QCOMPARE(ini.readBool("Set", "skupina", true), true); // not a number: the default

        // Rewriting the register keeps the comment line, the order and the encoding, and leaves
        // the other keys in the file.
        QVERIFY(app::AppSettings::writeRegister(path, QStringLiteral("Osoby")));
        QFile g(path);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray bytes = g.readAll();
        QVERIFY(bytes.startsWith(encode(QStringLiteral("; nastavení\r\n[SET]\r\nSkupina=Osoby\r\n"), CodePage::Cp1250)));
        QVERIFY(bytes.contains(encode(QStringLiteral("RevTech=Jiří Šťastný"), CodePage::Cp1250)));
    }

    // A settings file that is a pipe, a device, a folder or beyond its size
    // limit is neither waited on nor read through: the settings say why in
    // Czech naming the file, the window's start refuses it with that message,
    // and nothing is written over it.
    void hostileSettingsFileRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "fifo" << "není běžný soubor";
        QTest::newRow("device") << "/dev/zero" << "není běžný soubor";
        QTest::newRow("folder") << "folder" << "není běžný soubor";
        QTest::newRow("oversized") << "large" << "je větší než";
    }
    void hostileSettingsFileRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("tavozz.ini");
        // The four kinds are a named pipe made with mkfifo, a symbolic link to /dev/zero, a
        // folder, and a regular file one byte over SizeLimit.
        if (kind == "fifo") {
            QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
        } else if (kind == "/dev/zero") {
            QVERIFY(QFile::link(kind, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Databaze]\r\nhost=127.0.0.1\r\n");
            QVERIFY(f.resize(IniFile::SizeLimit + 1));
        }
        // A snapshot taken before the write attempts, so the kind and size of the file can be
        // compared after them.
        const QFileInfo before(path);
        IniFile ini(path);
        // The error must name the file in native separators together with the reason.
        QVERIFY(!ini.load());
        QVERIFY2(ini.error().contains(QStringLiteral("Soubor nastavení")) && ini.error().contains(reason)
                     && ini.error().contains(QDir::toNativeSeparators(path)),
                 qPrintable(ini.error()));
        // never written over: what could not be read is kept as it is
        ini.writeString("SET", "Skupina", "Osoby");
        QVERIFY(!ini.save());
        QVERIFY(!app::AppSettings::writeRegister(path, QStringLiteral("Osoby")));
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), before.isFile());
        // The size is compared only for a regular file, because a pipe, a link or a folder has no
        // size to keep.
        if (before.isFile() && !before.isSymLink())
            QCOMPARE(after.size(), before.size());
        // the window's start: the message naming the file
        try {
            // configuredServer reads the same folder's tavozz.ini and must refuse it with the
            // reason.
            app::configuredServer(app::ProgramFolder(tmp.path()));
            QFAIL("a hostile settings file was read");
        } catch (const Error &e) {
            QVERIFY2(e.userText().contains(reason), qPrintable(e.userText()));
        }
    }

    // A settings file within the limit is read as before.
    void settingsFileAtTheLimitRead()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("tavozz.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is built to exactly SizeLimit bytes. The header with its ';' is 29 bytes, so 29
        // + (SizeLimit − 31) x's + 2 bytes of CRLF = SizeLimit.
        QByteArray text = "[Databaze]\r\nhost=127.0.0.1\r\n;";
        text.append(IniFile::SizeLimit - text.size() - 2, 'x');
        text.append("\r\n");
        QCOMPARE(qint64(text.size()), IniFile::SizeLimit);
        f.write(text);
        f.close();
        IniFile ini(path);
        QVERIFY(ini.load());
        QVERIFY(ini.error().isEmpty());
        // configuredServer takes the host from the [Databaze] section of the file at the limit.
        QCOMPARE(app::configuredServer(app::ProgramFolder(tmp.path())).host, QStringLiteral("127.0.0.1"));
    }

    void missingSettingsGiveDefaults()
    {
        QTemporaryDir tmp;
        IniFile ini(tmp.filePath("tavozz.ini"));
        // load fails for a missing file, but read still returns the defaults.
        QVERIFY(!ini.load());
        const app::AppSettings s = app::AppSettings::read(ini);
        QCOMPARE(s.registerName, QStringLiteral("Vázací prostředky"));
        QVERIFY(!s.partnerMode);
        // Writing the register makes the file when it does not exist.
        QVERIFY(app::AppSettings::writeRegister(tmp.filePath("tavozz.ini"), QStringLiteral("OPPP")));
        QVERIFY(QFile::exists(tmp.filePath("tavozz.ini")));
    }

    void codePages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cp");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1250 Č") << "Č" << int(CodePage::Cp1250) << QByteArray("\xC8");
        QTest::newRow("1250 ř ů °") << "řů°" << int(CodePage::Cp1250) << QByteArray("\xF8\xF9\xB0");
        QTest::newRow("852 Č") << "Č" << int(CodePage::Cp852) << QByteArray("\xAC");
        QTest::newRow("Kamenický Č") << "Č" << int(CodePage::Kamenicky) << QByteArray("\x80");
        QTest::newRow("Kamenický Ŕ") << "Ŕ" << int(CodePage::Kamenicky) << QByteArray("\xAB");
        QTest::newRow("ASCII") << "Žluťoučký kůň" << int(CodePage::Ascii) << QByteArray("Zlutoucky kun");
        QTest::newRow("no equivalent") << "€" << int(CodePage::Cp852) << QByteArray("?");
    }
    // Each text must encode to the listed bytes in its code page.
    void codePages()
    {
        QFETCH(QString, text);
        QFETCH(int, cp);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encode(text, CodePage(cp)), bytes);
        // The round trip back is checked except for ASCII and the "?" case, where characters are
        // lost and cannot decode back.
        if (CodePage(cp) != CodePage::Ascii && bytes != "?")
            QCOMPARE(decode(bytes, CodePage(cp)), text);
    }

    void monthStep_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("expected");
        // The day is capped at the last day of the target month. The expected results cap February
        // at 28 even in a leap year, for example 2004-01-31 + 1 gives 2004-02-28.
        QTest::newRow("31.1.+1 -> February 28") << QDate(2005, 1, 31) << 1 << QDate(2005, 2, 28);
        QTest::newRow("leap year still 28") << QDate(2004, 1, 31) << 1 << QDate(2004, 2, 28);
        QTest::newRow("29.2.+12") << QDate(2004, 2, 29) << 12 << QDate(2005, 2, 28);
        QTest::newRow("31.8.+6 over the year") << QDate(2005, 8, 31) << 6 << QDate(2006, 2, 28);
        QTest::newRow("31.5.+1 -> June 30") << QDate(2005, 5, 31) << 1 << QDate(2005, 6, 30);
        QTest::newRow("31.3.+12") << QDate(2005, 3, 31) << 12 << QDate(2006, 3, 31);
        QTest::newRow("December +1") << QDate(2005, 12, 15) << 1 << QDate(2006, 1, 15);
        QTest::newRow("12 months roll-over") << QDate(2005, 12, 31) << 12 << QDate(2006, 12, 31);
        QTest::newRow("n = 0") << QDate(2005, 7, 31) << 0 << QDate(2005, 7, 31);
        // 121 months are 10 years and 1 month, so 2005-10 becomes 2015-11, and the 31st is capped
        // at 30.
        QTest::newRow("large n") << QDate(2005, 10, 31) << 121 << QDate(2015, 11, 30);
        QTest::newRow("30th kept in 30-day months") << QDate(2005, 1, 30) << 3 << QDate(2005, 4, 30);
    }
    void monthStep()
    {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(QDate, expected);
        QCOMPARE(tz::monthStep(from, months), expected);
    }

    void dateTexts()
    {
        // parseDate accepts d.m.yyyy with or without leading zeros, surrounding blanks, and
        // yyyy-mm-dd. It returns an invalid date for 31.2. and for a text without a year.
        QCOMPARE(parseDate("1.2.2005"), QDate(2005, 2, 1));
        QCOMPARE(parseDate(" 01.02.2005 "), QDate(2005, 2, 1));
        QCOMPARE(parseDate("2005-02-01"), QDate(2005, 2, 1));
        QVERIFY(!parseDate("31.2.2005").isValid());
        QVERIFY(!parseDate("1.2.").isValid());
        // formatDate2 pads the day and month to two digits, while formatDate does not.
        QCOMPARE(formatDate2(QDate(2005, 2, 1)), QStringLiteral("01.02.2005"));
        QCOMPARE(formatDate(QDate(2005, 2, 1)), QStringLiteral("1.2.2005"));
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
