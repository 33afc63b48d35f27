// Accessory protocols of a company and day, the summary protocol, the counts
// per company and the overview of inspection events: which rows each button
// takes, companies carried by their number when two share a name, events
// filtered on their customer and an empty inspector, the workbooks cell by
// cell, the protocol window and the command line's PDF read back as text.
#include "datadir.h"
#include "folders.h"
#include "massinspection.h"
#include "prompts.h"
#include "protocolrun.h"
#include "protocolsbycompany.h"
#include "protocolwindows.h"
#include "reportwindows.h"
#include "sheettemplate.h"
#include "spreadsheet.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "printedpapers.h"

using namespace tz;
using namespace tz::acc;
using namespace tz::db;

// Registering ProtocolButton as a metatype lets QTest::addColumn<ProtocolButton> and QFETCH carry
// it as a column of rowsOfEachButton's data rows; without this the data-driven test does not
// compile.
Q_DECLARE_METATYPE(tz::acc::ProtocolButton)

namespace {

// Two customers of one name (4 and 5), each with chains inspected on
// 5.5.2026 by the same inspector, and a company without accessories (6).
// Company 4: N-41 regular (450), N-42 thorough (1200), N-43 regular (no
// price), and N-41 once more on 1.4.2026 without an inspector. Company 5:
// N-51 regular.
const char *const kFixture[] = {
    "insert into firmy (PCFir, Firma, Psc) values (4, 'Stavby Novák', '602 00')",
    "insert into firmy (PCFir, Firma, Psc) values (5, 'Stavby Novák', '370 01')",
    "insert into firmy (PCFir, Firma, Psc) values (6, 'Prázdná s.r.o.', '110 00')",
    "insert into basic (Firma, PORADI, DRUH, TYP, JAK_TRIDA, EVID_C, OZNACENI, POPIS, PERIODA1, PERIODA3) values "
    "(4, 41, 'R', 1, '8', 'N-41', 'ŘJ 8', 'Jednopramenný', 12, 36)",
    "insert into basic (Firma, PORADI, DRUH, TYP, JAK_TRIDA, EVID_C, OZNACENI, POPIS, PERIODA1, PERIODA3) values "
    "(4, 42, 'R', 2, '8S', 'N-42', 'ŘV 2', 'Dvoupramenný', 12, 36)",
    "insert into basic (Firma, PORADI, DRUH, TYP, JAK_TRIDA, EVID_C, OZNACENI, POPIS, PERIODA1, PERIODA3) values "
    "(4, 43, 'R', 4, '10', 'N-43', 'ŘV 4', 'Čtyřpramenný', 12, 36)",
    "insert into basic (Firma, PORADI, DRUH, TYP, JAK_TRIDA, EVID_C, OZNACENI, POPIS, PERIODA1, PERIODA3) values "
    "(5, 51, 'R', 1, '8', 'N-51', 'ŘJ 10', 'Jednopramenný', 12, 36)",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, CenaRev) values "
    "(41, 'R', '2026-05-05', '1', 'Vyhovuje', 'Jan Zkoušek', 'Revize Zdvih s.r.o.', 450)",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, CenaRev) values "
    "(42, 'R', '2026-05-05', '3', 'Opraven', 'Jan Zkoušek', 'Revize Zdvih s.r.o.', 1200)",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, CenaRev) values "
    "(43, 'R', '2026-05-05', '1', 'Vyhovuje', 'Jan Zkoušek', 'Revize Zdvih s.r.o.', null)",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, CenaRev) values "
    "(41, 'R', '2026-04-01', '1', 'Vyhovuje', null, 'Revize Zdvih s.r.o.', 0)",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, CenaRev) values "
    "(51, 'R', '2026-05-05', '1', 'Nevyhovuje', 'Jan Zkoušek', 'Revize Zdvih s.r.o.', 700)",
};

// The texts of a dataset's field over all rows.
QStringList column(Dataset &ds, const char *field)
{
    // Every value is trimmed, so padded text fields compare equal to plain strings such as "N-41".
    QStringList out;
    // A field missing from the dataset gives a null pointer; the loop condition then stops at once
    // and the result is an empty list.
    const Field *f = ds.findField(QString::fromLatin1(field));
    for (int i = 0; f && i < ds.recordCount(); ++i)
        out << ds.rowValue(i, f->column()).toString().trimmed();
    return out;
}

} // namespace

// Each test function gets a new temporary SQLite database with the schema, the demo data and
// kFixture, and a TDM built on it; message boxes and report messages are captured, not shown.
class TstProtocols : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Owned here and torn down in cleanup after m_dm, because the TDM is built on this database.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;
    // Text of every message box and report message raised during one test; init clears it, so a
    // test can count the messages it caused.
    QStringList m_messages;

    // A file name inside the per-test temporary directory, removed with it in cleanup.
    QString path(const QString &name) const { return m_tmp->filePath(name); }

    // The index of a company in the list protocolCompanies returns, matched by its number and not
    // its name, since companies 4 and 5 are both "Stavby Novák"; -1 when absent. The window tests
    // use this index as a row of the window's company list.
    int rowOfCompany(int pcfir)
    {
        // The list is read again on each call, so it reflects the current database.
        const QVector<CompanyEntry> companies = protocolCompanies(*m_dm);
        for (int i = 0; i < companies.size(); ++i)
            if (companies[i].pcfir == pcfir)
                return i;
        return -1;
    }

private Q_SLOTS:
    // Runs once for the whole class: the prompts and the report message handler hold lambdas that
    // write to m_messages, so no dialog waits for a user during a test.
    void initTestCase()
    {
        gui::prompts().message = [this](QWidget *, const QString &text, const QString &, int) { m_messages << text; };
        // The report handler records the text and returns false for every message kind.
        rep::setMessageHandler([this](rep::MessageKind, const QString &, const QString &text) {
            m_messages << text;
            return false;
        });
    }
    // Runs before every test function, so each one starts from the same database and an empty
    // message list.
    void init()
    {
        m_messages.clear();
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>(QStringLiteral("protocols"));
        // The database is opened in the temporary directory; commandLineProtocols later passes
        // that same directory to the command line.
        m_db->openSqlite(m_tmp->path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        // kFixture is applied after the demo data, so companies 4, 5 and 6 and their inspections
        // sit beside the demo companies.
        for (const char *sql : kFixture)
            m_db->exec(QString::fromUtf8(sql));
        // The TDM is built only after all rows are in.
        m_dm = std::make_unique<TDM>(m_db.get());
        // Under this selection eventsAndTheirAccessories expects the events of both companies 4
        // and 5; historyWindow and eventsAndTheirAccessories change it to 4 or 5 where one company
        // is wanted.
        m_dm->setSelectedCompany(999);
    }
    // The order matters: the TDM goes before the database it uses, and the database is closed
    // before its directory is deleted.
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
        m_tmp.reset();
    }

    // Which rows a button prints, for rows of types 1, 3, 1, 3.
    void rowsOfEachButton_data()
    {
        // ProtocolButton needs the metatype declared above to be a column type.
        QTest::addColumn<ProtocolButton>("button");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<QVector<int>>("rows");
        // With types 1, 3, 1, 3: "All" from the selected row 1 takes rows 1 to 3, and from the
        // start every row whatever is selected.
        QTest::newRow("všechny od vybraného") << ProtocolButton::All << 1 << false << QVector<int>{1, 2, 3};
        QTest::newRow("všechny od začátku") << ProtocolButton::All << 2 << true << QVector<int>{0, 1, 2, 3};
        QTest::newRow("aktuální") << ProtocolButton::Current << 2 << true << QVector<int>{2};
        // "Regular" keeps the rows of type 1: from the start rows 0 and 2; from row 1 only row 2.
        QTest::newRow("jednoleté od začátku") << ProtocolButton::Regular << 3 << true << QVector<int>{0, 2};
        QTest::newRow("jednoleté od vybraného") << ProtocolButton::Regular << 1 << false << QVector<int>{2};
        // "Thorough" on row 3, a type 3 row, prints that row alone; "Ndt" from the start takes
        // both type 3 rows, 1 and 3.
        QTest::newRow("tříleté na posledním tříletém") << ProtocolButton::Thorough << 3 << false << QVector<int>{3};
        QTest::newRow("NDT od začátku") << ProtocolButton::Ndt << 3 << true << QVector<int>{1, 3};
        // With no selected row (-1) nothing is printed, even from the start.
        QTest::newRow("bez vybraného řádku") << ProtocolButton::All << -1 << true << QVector<int>{};
    }
    void rowsOfEachButton()
    {
        QFETCH(ProtocolButton, button);
        QFETCH(int, current);
        QFETCH(bool, fromStart);
        QFETCH(QVector<int>, rows);
        // The list index is the grid row, so types[1] is row 1.
        const QStringList types{"1", "3", "1", "3"};
        QCOMPARE(protocolRows(button, types, current, fromStart), rows);
        // on the last row, a regular inspection: "Tříleté" prints nothing
        QVERIFY(protocolRows(ProtocolButton::Thorough, {"3", "1"}, 1, false).isEmpty());
    }

    // The report definition follows the button and the row's type: "Current" on a type 3 row gives
    // revprot2.pts, while "Regular" gives revprot1.pts even on a type 3 row and "Ndt"
    // revprot3.pts. The picture name depends on TYP and JAK_TRIDA, and TYP 0 or 10 gives an empty
    // name.
    void definitionsAndPictures()
    {
        QCOMPARE(protocolReportFile(ProtocolButton::All, "1"), QStringLiteral("revprot1.pts"));
        QCOMPARE(protocolReportFile(ProtocolButton::Current, "3"), QStringLiteral("revprot2.pts"));
        QCOMPARE(protocolReportFile(ProtocolButton::Regular, "3"), QStringLiteral("revprot1.pts"));
        QCOMPARE(protocolReportFile(ProtocolButton::Ndt, "1"), QStringLiteral("revprot3.pts"));
        QCOMPARE(protocolPictureName(1, "8"), QStringLiteral("I1"));
        QCOMPARE(protocolPictureName(2, "8S"), QStringLiteral("I2v"));
        QCOMPARE(protocolPictureName(4, "10"), QStringLiteral("I424"));
        QCOMPARE(protocolPictureName(9, "8"), QStringLiteral("IL"));
        QVERIFY(protocolPictureName(0, "8").isEmpty());
        QVERIFY(protocolPictureName(10, "8").isEmpty());
    }

    // Two companies of one name keep their own days and chains.
    void companiesOfOneName()
    {
        const QVector<CompanyEntry> companies = protocolCompanies(*m_dm);
        QVERIFY(companies.contains(CompanyEntry{4, "Stavby Novák"}));
        QVERIFY(companies.contains(CompanyEntry{5, "Stavby Novák"}));
        // Company 4's days come sorted ascending: 1.4.2026 before 5.5.2026. The later
        // LBDatumDblClick(1) depends on this order.
        QCOMPARE(inspectionDates(*m_dm, 4), (QList<QDate>{QDate(2026, 4, 1), QDate(2026, 5, 5)}));
        QCOMPARE(inspectionDates(*m_dm, 5), (QList<QDate>{QDate(2026, 5, 5)}));
        QVERIFY(inspectionDates(*m_dm, 6).isEmpty());
        // openProtocolRows fills m_dm->Basic_rov with the chosen company's accessories inspected
        // on that day, which the next lines read back.
        openProtocolRows(*m_dm, 5, QDate(2026, 5, 5));
        QCOMPARE(column(m_dm->Basic_rov, "EVID_C"), QStringList{"N-51"});
        openProtocolRows(*m_dm, 4, QDate(2026, 5, 5));
        QCOMPARE(column(m_dm->Basic_rov, "EVID_C").size(), 3);
        QVERIFY(!column(m_dm->Basic_rov, "EVID_C").contains("N-51"));
        // Of N-41, N-42 and N-43 on 5.5.2026 only N-42 has a type 3 inspection.
        QCOMPARE(inspectionTypes(m_dm->Basic_rov).count("3"), 1);
    }

    // The protocols of the command line: the chosen company's chains only,
    // each by the definition of its type, the chosen company on the paper.
    void commandLineProtocols()
    {
        // pdfText and the per-page pdftotext runs below need pdftotext, so the test is skipped
        // where it is not installed.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext) are not installed");
        // The TDM and the database are closed before the command line runs, so the separate
        // process works on the directory without this test's connection still open.
        const QString dir = m_tmp->path();
        m_dm.reset();
        m_db.reset();
        const QString pdf = path("protokoly.pdf");
        // run returns the exit code and the captured standard output and standard error of the
        // process.
        Run r = run(TAVOZZ_CLI, {"protocols", dir, "--firma", "5", "--date", "5.5.2026", "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("revprot1.pts"), qPrintable(r.out));
        QString text = pdfText(pdf);
        QVERIFY2(text.contains("N-51"), qPrintable(text));
        QVERIFY2(text.contains("Stavby Novák"), qPrintable(text));
        QVERIFY2(!text.contains("N-41"), qPrintable(text));

        r = run(TAVOZZ_CLI, {"protocols", dir, "--firma", "4", "--date", "5.5.2026", "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // One definition per chain of company 4, in print order; the thorough N-42 takes
        // revprot2.pts.
        QVERIFY2(r.out.contains("revprot1.pts, revprot2.pts, revprot1.pts"), qPrintable(r.out));
        text = pdfText(pdf);
        for (const char *evid : {"N-41", "N-42", "N-43"})
            QVERIFY2(text.contains(evid), evid);
        QVERIFY(!text.contains("N-51"));
        QVERIFY2(text.contains("PROTOKOL O DŮKLADNÉ PROHLÍDCE"), qPrintable(text));

        // no such inspection, no such company, a malformed date: no file
        const QString none = path("none.pdf");
        r = run(TAVOZZ_CLI, {"protocols", dir, "--firma", "6", "--date", "5.5.2026", "--out", none});
        // Exit code 1 for a company without an inspection on that day and for a company number
        // that does not exist.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("nemá žádnou revizi"), qPrintable(r.err));
        r = run(TAVOZZ_CLI, {"protocols", dir, "--firma", "77", "--date", "5.5.2026", "--out", none});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("77"), qPrintable(r.err));
        r = run(TAVOZZ_CLI, {"protocols", dir, "--firma", "4", "--date", "31.2.2026", "--out", none});
        // Exit code 2 for a date that cannot exist, 31.2.2026; in none of these three cases is
        // none.pdf created.
        QCOMPARE(r.code, 2);
        QVERIFY(!QFile::exists(none));
    }

    // Protocols of a mass entry ("Vyhověl", "Nevyhověl", "Opraven"): each
    // page states the conclusion of its result, carries a protocol number
    // and is signed in the inspecting organisation's town.
    void massEnteredResultsHaveTheirConclusion()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext) are not installed");
        // The town stored here appears on every page as "V Kroměříž dne".
        m_db->exec("update Uzivatel set Mesto = 'Kroměříž'");
        MassInspection mass(*m_dm);
        // The rows start with default values: row 0 keeps the default result "Vyhověl", which the
        // check below proves, and rows 0 and 2 get the regular definition, as the printed list of
        // definitions shows.
        QVector<MassRow> rows(3);
        rows[0].poradi = 41;
        rows[1].poradi = 42;
        rows[1].type = "3";
        rows[1].result = "Nevyhověl";
        rows[2].poradi = 43;
        rows[2].result = "Opraven";
        for (MassRow &r : rows)
            r.druh = "R";
        QCOMPARE(rows[0].result, QStringLiteral("Vyhověl"));
        // Recorded on 10.6.2026, a day without fixture inspections, so the protocols below hold
        // only these three chains.
        const MassOutcome done = mass.record(rows, QDate(2026, 6, 10), "Revize Zdvih s.r.o.", "Jan Zkoušek");
        QCOMPARE(done.inspected, 3);
        const QString dir = m_tmp->path();
        m_dm.reset();
        m_db.reset();
        const QString pdf = path("hromadna.pdf");
        const Run r = run(TAVOZZ_CLI, {"protocols", dir, "--firma", "4", "--date", "10.6.2026", "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("revprot1.pts, revprot2.pts, revprot1.pts"), qPrintable(r.out));
        struct Page
        {
            const char *evid, *number, *conclusion;
        };
        // The expected protocol number is "R", the PORADI, "/" and the day as yyyyMMdd: chain 41
        // on 10.6.2026 gives R41/20260610.
        const Page pages[] = {
            {"N-41", "R41/20260610", "Vázací řetěz je způsobilý k dalšímu používání."},
            {"N-42", "R42/20260610", "Vázací řetěz není způsobilý k dalšímu používání a musí být vyřazen z provozu."},
            {"N-43", "R43/20260610", "Vázací řetěz byl opraven a po opravě je způsobilý k dalšímu používání."},
        };
        for (int i = 0; i < 3; ++i) {
            const QString page = QString::number(i + 1);
            // Each page is read alone (-f and -l on the same page) to standard output ("-");
            // simplified joins wrapped lines, so a sentence split over lines still matches.
            const QString text =
                run("pdftotext", {"-f", page, "-l", page, "-enc", "UTF-8", pdf, "-"}).out.simplified();
            const Page &p = pages[i];
            QVERIFY2(text.contains(p.evid), qPrintable(text));
            QVERIFY2(text.contains(QString("Zpráva č. ") + p.number), qPrintable(text));
            QVERIFY2(text.contains(QString::fromUtf8(p.conclusion)), qPrintable(text));
            // A page carries only its own conclusion, none of the other two.
            for (const Page &other : pages)
                if (&other != &p)
                    QVERIFY2(!text.contains(QString::fromUtf8(other.conclusion)), qPrintable(text));
            QVERIFY2(text.contains("V Kroměříž dne"), qPrintable(text));
        }
    }

    // One event per customer, inspector, day and type; its accessories are
    // those of its customer, also when the event has no inspector.
    void eventsAndTheirAccessories()
    {
        // openInspectionHistory fills both PREH_REV_DAT (the events) and HistRev (the accessories
        // of the current event).
        openInspectionHistory(*m_dm);
        Dataset &ev = m_dm->PREH_REV_DAT;
        Dataset &hist = m_dm->HistRev;
        QStringList seen;
        // Only the fixture's days are kept, so demo events do not change the expected list.
        for (ev.first(); !ev.eof(); ev.next()) {
            const QDate day = ev.value("datum").toDate();
            if (day != QDate(2026, 5, 5) && day != QDate(2026, 4, 1))
                continue;
            // hist is read on each step without being opened again, so its rows follow ev's
            // current record.
            QStringList evids = column(hist, "evid_c");
            evids.sort();
            seen << QStringLiteral("%1 %2 %3: %4")
                        .arg(ev.value("firma_1").toString(), day.toString(Qt::ISODate), ev.value("typrevize").toString(),
                             evids.join(','));
        }
        seen.sort();
        // The regular and thorough inspections of 5.5.2026 at company 4 are two events; the
        // 1.4.2026 inspection with no inspector is still its own event and keeps N-41.
        QCOMPARE(seen, (QStringList{"4 2026-04-01 1: N-41", "4 2026-05-05 1: N-41,N-43", "4 2026-05-05 3: N-42",
                                    "5 2026-05-05 1: N-51"}));
        // one company chosen: its events only
        m_dm->setSelectedCompany(5);
        openInspectionHistory(*m_dm);
        // With company 5 chosen and the history opened again, every event row belongs to customer
        // 5.
        QStringList customers = column(ev, "firma_1");
        customers.removeDuplicates();
        QCOMPARE(customers, QStringList{"5"});
        // The first four parameters come from the current event: day, type, inspector and
        // inspecting firm.
        QCOMPARE(historyParameters(*m_dm).mid(0, 4),
                 (QStringList{"5.5.2026", "1", "Jan Zkoušek", "Revize Zdvih s.r.o."}));
    }

    // The summary protocol into the installed template: company and day in
    // their cells, one line per chain, the total of the prices above zero.
    void summaryProtocolCells()
    {
        openProtocolRows(*m_dm, 4, QDate(2026, 5, 5));
        // findInstalled searches from the working directory; on failure searchedText lists the
        // places tried.
        const InstalledFile ini = findInstalled(QDir::currentPath(), kSummaryTemplate + QStringLiteral(".ini"));
        QVERIFY2(ini.found(), qPrintable(ini.searchedText()));
        const TemplateDescription desc = TemplateDescription::load(ini.path);
        ExportDoExcelu sheet;
        sheet.Connect();
        sheet.OpenWorkbook(kSummaryTemplate);
        fillSummaryProtocol(sheet, desc, m_dm->Basic_rov, "Stavby Novák", QDate(2026, 5, 5));
        const xlsx::Workbook &wb = sheet.workbook();
        // displayText takes a sheet, a row and a column: the company goes in row 4, column 2 and
        // the day in row 4, column 9.
        QCOMPARE(wb.displayText(0, 4, 2), QStringLiteral("Stavby Novák"));
        QCOMPARE(wb.displayText(0, 4, 9), QStringLiteral("5.5.2026"));
        QStringList evids, results;
        // The chains fill rows 7 to 9, in an order the test does not fix, so the numbers are
        // sorted before comparing.
        for (int r = 7; r < 10; ++r) {
            evids << wb.displayText(0, r, 1);
            results << wb.displayText(0, r, 7);
        }
        evids.sort();
        QCOMPARE(evids, (QStringList{"N-41", "N-42", "N-43"}));
        QVERIFY(results.contains("Opraven"));
        QString total;
        // The total is looked for in rows 10 to 13 of column 10, the first non-empty cell wins.
        for (int r = 10; r < 14 && total.isEmpty(); ++r)
            total = wb.displayText(0, r, 10);
        // 450 + 1200 = 1650: N-43's null price adds nothing.
        QCOMPARE(total, QStringLiteral("1650"));
        // Filling the sheet leaves Basic_rov on its first record.
        QCOMPARE(m_dm->Basic_rov.recNo(), 0);
    }

    // Counts per company: a title row, then every company with its counts by
    // kind; a company without accessories has empty count cells.
    void countsPerCompany()
    {
        ExportDoExcelu sheet;
        sheet.Connect();
        // An empty name is passed to OpenWorkbook here, unlike the summary protocol's template
        // name.
        sheet.OpenWorkbook(QString());
        fillPartnerCounts(sheet, *m_dm);
        const xlsx::Workbook &wb = sheet.workbook();
        QStringList titles;
        for (int c = 1; c <= 9; ++c)
            titles << wb.displayText(0, 1, c);
        QCOMPARE(titles, (QStringList{"PCFIR", "Firma", "PSC", "R", "L", "S", "X", "J", "T"}));
        QMap<QString, QStringList> rows;
        // Rows 2 to 7 are keyed by their first cell, the company number, so the check does not
        // depend on the row order.
        for (int r = 2; r <= 7; ++r) {
            QStringList cells;
            for (int c = 1; c <= 9; ++c)
                cells << wb.displayText(0, r, c);
            rows[cells[0]] = cells;
        }
        QCOMPARE(rows.value("1"), (QStringList{"1", "Strojírny Šumperk a.s.", "787 01", "2", "1", "", "", "", ""}));
        QCOMPARE(rows.value("2"), (QStringList{"2", "Ocelárna Třinec - válcovna", "739 61", "", "", "", "1", "", "1"}));
        // Company 4's three chains count under R; its kind columns L to T stay empty rather than
        // showing 0.
        QCOMPARE(rows.value("4"), (QStringList{"4", "Stavby Novák", "602 00", "3", "", "", "", "", ""}));
        QCOMPARE(rows.value("6"), (QStringList{"6", "Prázdná s.r.o.", "110 00", "", "", "", "", "", ""}));
    }

    // The protocol window: company and day chosen as a user does, thorough
    // inspections in teal, the buttons' rows previewed with the chosen
    // company on every page.
    void protocolWindow()
    {
        TFTiskProt w(*m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int row = rowOfCompany(5);
        QVERIFY(row >= 0);
        // Enter on a company lists its days, Enter on a day its chains
        w.companyList()->setCurrentRow(row);
        w.companyList()->setFocus();
        // Return on the company list chooses the company as a double click does.
        QTest::keyClick(w.companyList(), Qt::Key_Return);
        QCOMPARE(w.chosenCompany(), 5);
        QCOMPARE(w.dayList()->count(), 1);
        QCOMPARE(w.dayList()->item(0)->text(), QStringLiteral("5.5.2026"));
        // the other company of that name
        w.LBFirmyDblClick(rowOfCompany(4));
        QCOMPARE(w.chosenCompany(), 4);
        QCOMPARE(w.dayList()->count(), 2);
        // Row 1 is 5.5.2026, the second of company 4's ascending days.
        w.LBDatumDblClick(1);
        QCOMPARE(w.chosenDay(), QDate(2026, 5, 5));
        QCOMPARE(w.grid()->model()->rowCount(), 3);
        const QStringList types = inspectionTypes(m_dm->Basic_rov);
        // The grid's row order is not fixed, so the thorough row is found by its type.
        const int thorough = int(types.indexOf("3"));
        QCOMPARE(w.grid()->model()->index(thorough, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 128));
        // The row after the thorough one, wrapped modulo 3, has no foreground colour set.
        QVERIFY(!w.grid()->model()->index((thorough + 1) % 3, 0).data(Qt::ForegroundRole).isValid());

        QStringList previewed;
        rep::OutputBackend backend;
        // The preview is replaced by a capture: every page (1 to 9999) is exported to a PDF, and
        // its page count and text are recorded in place of a window.
        backend.preview = [&](rep::TSestava &r) {
            const QString out = path("preview.pdf");
            r.exportPages("pdf", out, {1, 9999});
            previewed << QString::number(r.pages.pageCount()) << pdfText(out);
            return rep::seOK;
        };
        // The previous backend is kept and restored below, so other tests keep it.
        const rep::OutputBackend before = rep::outputBackend();
        rep::setOutputBackend(backend);
        w.fromStart()->setChecked(true);
        // From the start with row 2 current, "All" previews all three chains, one page each.
        w.grid()->setCurrentIndex(w.grid()->model()->index(2, 0));
        w.findChild<QToolButton *>("VsechnyNahled")->click();
        QCOMPARE(previewed.size(), 2);
        QCOMPARE(previewed[0], QStringLiteral("3"));
        QCOMPARE(previewed[1].count("Stavby Novák"), 3);
        // "Tříleté" from the last row prints it when it is a thorough
        // inspection, else nothing (and says so)
        previewed.clear();
        w.fromStart()->setChecked(false);
        w.findChild<QToolButton *>("TrileteNahled")->click();
        // Which row the thorough inspection has depends on the grid order, so both outcomes are
        // checked.
        if (types.at(2) == "3") {
            QCOMPARE(previewed.value(0), QStringLiteral("1"));
            QVERIFY(m_messages.isEmpty());
        } else {
            QVERIFY(previewed.isEmpty());
            QCOMPARE(m_messages.size(), 1);
        }
        // from the start: the one thorough inspection
        previewed.clear();
        w.fromStart()->setChecked(true);
        w.findChild<QToolButton *>("TrileteNahled")->click();
        QCOMPARE(previewed.value(0), QStringLiteral("1"));
        QVERIFY2(previewed.value(1).contains("N-42"), qPrintable(previewed.value(1)));
        rep::setOutputBackend(before);
        // The window leaves Basic_rov on the selected row 2.
        QCOMPARE(m_dm->Basic_rov.recNo(), 2);
    }

    // The overview window follows the chosen event; its print button takes
    // the event's values as parameters.
    void historyWindow()
    {
        m_dm->setSelectedCompany(4);
        TFPrehRev w(*m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int events = w.eventGrid()->model()->rowCount();
        // Company 4 has three events: the regular 1.4.2026, the regular 5.5.2026 and the thorough
        // 5.5.2026.
        QCOMPARE(events, 3);
        // the event columns carry Czech titles
        QStringList titles;
        for (int c = 0; c < w.eventGrid()->model()->columnCount(); ++c)
            titles << w.eventGrid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.mid(0, 4), (QStringList{"Datum", "Typ revize", "Provedl", "Firma"}));
        for (int r = 0; r < events; ++r) {
            w.eventGrid()->setCurrentIndex(w.eventGrid()->model()->index(r, 0));
            const QDate day = m_dm->PREH_REV_DAT.value("datum").toDate();
            const QString typ = m_dm->PREH_REV_DAT.value("typrevize").toString();
            // Only the regular event of 5.5.2026 has two accessories, N-41 and N-43.
            const int expected = day == QDate(2026, 5, 5) && typ == "1" ? 2 : 1;
            QCOMPARE(w.historyGrid()->model()->rowCount(), expected);
        }
        // the printed overview of the regular event of 5.5.2026
        for (int r = 0; r < events; ++r) {
            w.eventGrid()->setCurrentIndex(w.eventGrid()->model()->index(r, 0));
            if (m_dm->PREH_REV_DAT.value("datum").toDate() == QDate(2026, 5, 5)
                && m_dm->PREH_REV_DAT.value("typrevize").toString() == "1")
                break;
        }
        QString printed;
        rep::OutputBackend backend;
        backend.preview = [&](rep::TSestava &r) {
            const QString out = path("overview.pdf");
            r.exportPages("pdf", out, {1, 9999});
            printed = pdfText(out);
            return rep::seOK;
        };
        const rep::OutputBackend before = rep::outputBackend();
        rep::setOutputBackend(backend);
        w.findChild<QPushButton *>("TiskPrehledu")->click();
        rep::setOutputBackend(before);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
        for (const char *t : {"5.5.2026", "Jan Zkoušek", "N-41", "N-43", "Stavby Novák"})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " not in: " + printed));
        // The thorough N-42 and the other company's N-51 do not appear on the printed overview.
        QVERIFY2(!printed.contains("N-42") && !printed.contains("N-51"), qPrintable(printed));
    }

    // Screenshots of the protocol window and a protocol in the preview, for
    // the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        // Real report windows are installed and the recording message handler is removed, so the
        // preview opens as a modal window.
        rep::gui::installReportWindows();
        rep::setMessageHandler({});
        TFTiskProt w(*m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.companyList()->setCurrentRow(rowOfCompany(4));
        w.LBFirmyDblClick(rowOfCompany(4));
        w.LBDatumDblClick(1);
        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
        QTest::qWait(100);
        QVERIFY(w.grab().save(dir + "/protocol-window.png"));
        bool saved = false;
        // ProtocolClick does not return while the modal preview is open, so a timer checks every
        // 50 ms for the preview, grabs it and closes it, which lets ProtocolClick return.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [&] {
            if (auto *p = qobject_cast<rep::gui::TFormSestP *>(QApplication::activeModalWidget())) {
                timer->stop();
                p->resize(900, 1000);
                QTest::qWait(100);
                saved = p->grab().save(dir + "/protocol-preview.png");
                p->close();
            }
        });
        timer->start(50);
        w.ProtocolClick(ProtocolButton::Current, 10);
        // The timer is deleted here, though it is parented to the test object, because its lambda
        // holds references to locals of this function.
        delete timer;
        QVERIFY(saved);
    }
};

// QTEST_MAIN supplies main with the application object the windows here need.
QTEST_MAIN(TstProtocols)
#include "tst_protocols.moc"
