// Installation data (templates, description files, report definitions) found in
// the program folder first, then beside the programs; the folder of kept files.
#include "folders.h"
#include "spreadsheet.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;

// Each test gets a fresh program folder and a fresh installation folder. init registers the
// installation folder with setInstallationFolder, and cleanup hands it an empty QString again so
// the next test does not inherit it.
class TestFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lookupOrder_data();
    void lookupOrder();
    void missingTemplateNamesEveryFolderSearched();
    void reportFolderOfANewDefinition();
    void keptFilesFolder();

private:
    void touch(const QString &path);
    // m_program is the folder passed to every lookup. m_installed is the folder beside the
    // programs, or in lookupOrder the installation prefix whose bin holds the programs. Resetting
    // a pointer in init deletes the previous QTemporaryDir and its contents.
    std::unique_ptr<QTemporaryDir> m_program, m_installed;
};

void TestFolders::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_installed = std::make_unique<QTemporaryDir>();
    setInstallationFolder(m_installed->path());
}

void TestFolders::cleanup()
{
    setInstallationFolder(QString());
}

// A failed QVERIFY here returns only from this helper. The calling test goes on running, but the
// failure is still recorded.
void TestFolders::touch(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

void TestFolders::lookupOrder_data()
{
    // files: "P:rel" in the program folder, "I:rel" beside the programs,
    // "S:rel" in share/tavozz of the installation prefix (the programs in its bin);
    // expected: the file found, in the same form, or empty for none
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Names are given with backslashes and without an extension. The template lookup finds the
    // .xlsx or .xlsm file, and the "an .xlsm template" row shows that a forward slash works too.
    QTest::newRow("template beside the programs only")
        << QStringList{"I:sablony/Seznam_x.xlsx"} << "template" << "sablony\\Seznam_x" << "I:sablony/Seznam_x.xlsx";
    QTest::newRow("the program folder's template first")
        << QStringList{"I:sablony/Seznam_x.xlsx", "P:sablony/Seznam_x.xlsx"} << "template" << "sablony\\Seznam_x"
        << "P:sablony/Seznam_x.xlsx";
    // Letter case is ignored for both the folder and the file, and the path returned keeps the
    // spelling on disk.
    QTest::newRow("letter case of folder and file")
        << QStringList{"P:SABLONY/seznam_X.XLSX"} << "template" << "sablony\\Seznam_x" << "P:SABLONY/seznam_X.XLSX";
    QTest::newRow("an .xlsm template")
        << QStringList{"I:sablony/protokol1_.xlsm"} << "template" << "sablony/protokol1_" << "I:sablony/protokol1_.xlsm";
    // A directory named like the template does not count, so the search falls through to the
    // folder beside the programs.
    QTest::newRow("a folder of that name is no template")
        << QStringList{"P:sablony/Seznam_x/x", "I:sablony/Seznam_x.xlsx"} << "template" << "sablony\\Seznam_x"
        << "I:sablony/Seznam_x.xlsx";
    QTest::newRow("description file beside the programs")
        << QStringList{"I:sablonyRev/souhprot.ini"} << "file" << "sablonyRev\\souhprot.ini" << "I:sablonyRev/souhprot.ini";
    QTest::newRow("report definition beside the programs")
        << QStringList{"I:reports/pvp.pts"} << "report" << "pvp.pts" << "I:reports/pvp.pts";
    QTest::newRow("the program folder's report definition first")
        << QStringList{"I:reports/pvp.pts", "P:Reports/PVP.pts"} << "report" << "pvp.pts" << "P:Reports/PVP.pts";
    // Definitions lying directly in a folder are never found; only a reports subfolder is
    // searched.
    QTest::newRow("a definition is not looked for outside reports")
        << QStringList{"P:pvp.pts", "I:pvp.pts"} << "report" << "pvp.pts" << "";
    QTest::newRow("nowhere") << QStringList{"P:sablony/jiny.xlsx"} << "template" << "sablony\\Seznam_x" << "";
    QTest::newRow("definition in the prefix's share/tavozz")
        << QStringList{"S:reports/pvp.pts"} << "report" << "pvp.pts" << "S:reports/pvp.pts";
    QTest::newRow("template in the prefix's share/tavozz")
        << QStringList{"S:sablonyRev/souhprot.xlsx"} << "template" << "sablonyRev\\souhprot" << "S:sablonyRev/souhprot.xlsx";
    QTest::newRow("manual in the prefix's share/tavozz")
        << QStringList{"S:NavodTavoZZ.pdf"} << "file" << "NavodTavoZZ.pdf" << "S:NavodTavoZZ.pdf";
    QTest::newRow("beside the programs before share/tavozz")
        << QStringList{"S:reports/pvp.pts", "I:reports/pvp.pts"} << "report" << "pvp.pts" << "I:reports/pvp.pts";
    QTest::newRow("the program folder before share/tavozz")
        << QStringList{"S:sablony/Seznam_x.xlsx", "P:sablony/Seznam_x.xlsx"} << "template" << "sablony\\Seznam_x"
        << "P:sablony/Seznam_x.xlsx";
}

void TestFolders::lookupOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // the programs lie in bin of the prefix, their data in share/tavozz
    setInstallationFolder(m_installed->filePath(QStringLiteral("bin")));
    QVERIFY(QDir().mkpath(m_installed->filePath(QStringLiteral("bin"))));
    // Maps the data's short form to a real path. For example, "S:reports/pvp.pts" becomes
    // <prefix>/share/tavozz/reports/pvp.pts. Any first letter other than P or S, "I" included,
    // maps to bin.
    auto real = [&](const QString &entry) {
        const QString root = entry.startsWith(u'P')   ? m_program->path()
                             : entry.startsWith(u'S') ? m_installed->filePath(QStringLiteral("share/tavozz"))
                                                      : m_installed->filePath(QStringLiteral("bin"));
        return root + u'/' + entry.mid(2);
    };
    for (const QString &f : files)
        touch(real(f));
    // Any kind other than "template" or "report" goes to findInstalled.
    const InstalledFile found = kind == QLatin1String("template") ? findInstalledTemplate(m_program->path(), name)
                                : kind == QLatin1String("report") ? findReportDefinition(m_program->path(), name)
                                                                  : findInstalled(m_program->path(), name);
    QCOMPARE(found.path, expected.isEmpty() ? QString() : real(expected));
    // The reported name never keeps the backslashes of the query.
    QVERIFY(!found.name.contains(u'\\'));
    // share/tavozz is searched only where the prefix has one
    const bool shared = QFileInfo(m_installed->filePath(QStringLiteral("share/tavozz"))).isDir();
    QCOMPARE(sharedDataFolder(), shared ? m_installed->filePath(QStringLiteral("share/tavozz")) : QString());
    // The folders are the program folder and the folder beside the programs, plus share/tavozz
    // when it exists.
    QCOMPARE(installSearchFolders(m_program->path()).size(), shared ? 3 : 2);
}

// OpenWorkbook must throw SpreadsheetError; QFAIL is reached only if it does not. The message
// names the template with forward slashes and lists each searched folder's sablony subfolder.
void TestFolders::missingTemplateNamesEveryFolderSearched()
{
    ExportDoExcelu sheet;
    sheet.setProgramFolder(m_program->path());
    sheet.Connect();
    try {
        sheet.OpenWorkbook(QStringLiteral("sablony\\Seznam_x"));
        QFAIL("opened a template that is nowhere");
    } catch (const SpreadsheetError &e) {
        const QString msg = e.message();
        QVERIFY2(msg.contains(QStringLiteral("Šablona sablony/Seznam_x nebyla nalezena")), qPrintable(msg));
        QVERIFY2(msg.contains(m_program->path() + QStringLiteral("/sablony")), qPrintable(msg));
        QVERIFY2(msg.contains(m_installed->path() + QStringLiteral("/sablony")), qPrintable(msg));
        QVERIFY2(!msg.contains(u'\\'), qPrintable(msg));
    }
    // the program folder beside the programs is searched once
    setInstallationFolder(m_program->path());
    const InstalledFile once = findInstalledTemplate(m_program->path(), QStringLiteral("sablony\\Seznam_x"));
    // When the installation folder equals the program folder, that folder's sablony appears in
    // searched only once.
    QCOMPARE(once.searched, QStringList{m_program->path() + QStringLiteral("/sablony")});
}

// m_installed is the installation folder itself here, as init set it, not a bin below it.
void TestFolders::reportFolderOfANewDefinition()
{
    // a missing definition is made in the program folder's reports, whatever its letter case
    QCOMPARE(reportFolder(m_program->path(), QStringLiteral("novy.pts")), m_program->filePath(QStringLiteral("reports")));
    QVERIFY(QDir(m_program->path()).mkdir(QStringLiteral("REPORTS")));
    QCOMPARE(reportFolder(m_program->path(), QStringLiteral("novy.pts")), m_program->filePath(QStringLiteral("REPORTS")));
    touch(m_installed->filePath(QStringLiteral("reports/pzz.pts")));
    // A definition that already exists beside the programs makes that folder's reports the answer,
    // even though the program folder has its own REPORTS.
    QCOMPARE(reportFolder(m_program->path(), QStringLiteral("pzz.pts")), m_installed->filePath(QStringLiteral("reports")));
}

void TestFolders::keptFilesFolder()
{
    // The call creates Exporty, as the isDir check that follows shows.
    QCOMPARE(tz::keptFilesFolder(m_program->path()), m_program->filePath(QStringLiteral("Exporty")));
    QVERIFY(QFileInfo(m_program->filePath(QStringLiteral("Exporty"))).isDir());

    // "Exporty" cannot be made (a file of that name): the user's documents
    QTemporaryDir home;
    // HOME and XDG_CONFIG_HOME are redirected so that the fallback documents folder lands inside a
    // temporary home. They are restored before any QCOMPARE, so a failing comparison cannot leave
    // them changed.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    QTemporaryDir blocked;
    touch(blocked.filePath(QStringLiteral("Exporty")));
    const QString kept = tz::keptFilesFolder(blocked.path());
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(kept, home.filePath(QStringLiteral("Documents/TAVO ZZ")));
    QVERIFY(QFileInfo(kept).isDir());
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
