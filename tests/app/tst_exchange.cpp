// The exchange file: values quoted only when they must be, export of the
// shown list (accessories with their inspections), import with its
// questions, matching on kind, evidence number and type, inspections of the
// same day updated, companies with every company shown, refused and damaged
// files, and the sibling program's file.
#include "codepage.h"
#include "datadir.h"
#include "exchange.h"
#include "mainstate.h"
#include "processrun.h"
#include "settings.h"
#include "textencoding.h"
#include "inifile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::app;
using namespace tz::db;

// Test functions that create data build their own databases through open(). No init() or cleanup()
// is involved, so databases and export files live only for the lifetime of the temporary
// directory.
class TstExchange : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Numbers the databases created by open() and by companiesByName. Each gets its own directory
    // and connection name under the temporary directory.
    int m_run = 0;

    // Holds a database together with the data module built over it. dm is declared after db, so it
    // is destroyed first and never outlives the database it points to.
    struct Data
    {
        std::unique_ptr<Database> db;
        std::unique_ptr<TDM> dm;
    };
    // Creates a new installation: demo data, or a single company 1 with the same name as the demo
    // company. The data module's selected company is set to the given number. Tests use 999 where
    // no company is selected.
    Data open(bool demo, int company)
    {
        Data d;
        const QString dir = m_tmp.filePath(QString::number(++m_run));
        QDir().mkpath(dir);
        d.db = std::make_unique<Database>(QStringLiteral("ex%1").arg(m_run));
        d.db->openSqlite(dir);
        installSchema(*d.db);
        if (demo)
            loadDemoData(*d.db);
        else
            d.db->exec("insert into firmy (PCFir, Firma) values (1, 'Strojírny Šumperk a.s.')");
        // The data module takes a raw pointer. The database stays owned by Data.
        d.dm = std::make_unique<TDM>(d.db.get());
        d.dm->setSelectedCompany(company);
        return d;
    }
    QString path(const QString &name) { return m_tmp.filePath(name); }
    // The text is encoded with tz::encode before writing, the same encoding as tz::decode, which
    // the export tests use to read files back.
    void write(const QString &file, const QString &text)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tz::encode(text));
    }
    // The shown list of a register (and kind) exported.
    ExportResult exportOf(Data &d, int reg, const QString &file, const QString &kind = {})
    {
        MainState st(*d.dm);
        st.setRegister(MainState::registerNames()[reg]);
        if (!kind.isEmpty())
            st.setKind(kind);
        // The list is filled only by refresh(), so register and kind must be set before it. The
        // export then writes exactly the rows the list shows.
        st.refresh();
        return exportList(*d.dm, *st.evidenceList(), st.registerName(), file);
    }
    int count(Data &d, const QString &sql) { return d.db->scalar(sql).toInt(); }

private Q_SLOTS:
    // Values are separated by ";", so quotes are needed only for a separator, a double quote or a
    // line break. An apostrophe or an empty value is written as it is.
    void valuesQuotedOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Hala A" << "Hala A";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("apostrophe") << "O'Brien" << "O'Brien";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
        // A double quote inside a value is doubled, and the whole value is enclosed in quotes.
        QTest::newRow("quote") << "12\" kladka" << "\"12\"\" kladka\"";
        QTest::newRow("line break") << "řádek 1\r\nřádek 2" << "\"řádek 1\r\nřádek 2\"";
    }
    void valuesQuotedOnlyWhenNeeded()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(exchangeValue(value), written);
        // a record of three values reads back whole, also across lines
        const QString line = "#x;" + exchangeValue(value) + ";z;#";
        // A quoted line break must not split a record. exchangeLines has to return exactly the "#"
        // record and the "$" record.
        const QStringList lines = exchangeLines(line + "\r\n$a;b;$\r\n");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(splitExchangeLine(lines[0], 1), (QStringList{"x", value, "z", "#"}));
        QCOMPARE(splitExchangeLine(lines[1], 1), (QStringList{"a", "b", "$"}));
    }

    // Ropes only when the list shows ropes, each followed by its inspections;
    // an ordinary file has no quotes at all.
    void exportFollowsTheList()
    {
        // Company 1 of the demo data has one rope with one inspection. The file is expected to
        // have two header lines (accessory fields with "V#", inspection fields with "$#"), then
        // the rope, then its inspection.
        Data d = open(true, 1);
        const ExportResult r = exportOf(d, 0, path("lana.kdx"), "Lana");
        QCOMPARE(r.records, 1);
        QCOMPARE(r.inspections, 1);
        QFile f(path("lana.kdx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = tz::decode(f.readAll());
        const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("V#Firma;D;Firma_1;PORADI;DRUH;"));
        // Picture fields are not exported.
        QVERIFY(lines[0].endsWith(";#") && !lines[0].contains("Pict"));
        QVERIFY(lines[1].startsWith("$#PORADI;DRUH;DATUM;"));
        QVERIFY(lines[2].startsWith("#Strojírny Šumperk a.s.;Lana;1;3;L;1;LV 16 oko-oko;"));
        // Values appear as the list shows them. The date is written as day.month.year without
        // leading zeros, for example 20.1.2020.
        QVERIFY(lines[2].contains(";4;16;20.1.2020;"));   // numbers and dates as shown
        QVERIFY(lines[3].startsWith("$3;L;15.1.2026;1;Vyhovuje;"));
        QVERIFY(!text.contains('"'));
        // equipment, persons, constructions have their markers; fall protection is refused
        QCOMPARE(exportOf(d, 1, path("zz.kdx")).records, count(d, "select count(*) from zz_basic where Firma=1"));
        QFile z(path("zz.kdx"));
        QVERIFY(z.open(QIODevice::ReadOnly));
        QVERIFY(z.readLine().startsWith("Z#"));
        // Register 4 is refused with ExchangeError, and no file is left behind.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, exportOf(d, 4, path("op.kdx")));
        QVERIFY(!QFile::exists(path("op.kdx")));
        Data empty = open(false, 1);
        // An installation without accessories gives an empty list, and exporting an empty list is
        // refused as well.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, exportOf(empty, 0, path("none.kdx")));
    }

    // Notes with ";", quotes and line breaks come back whole in another
    // installation, with every inspection.
    void roundTripOfAwkwardNotes()
    {
        Data a = open(true, 1);
        // The note holds a separator, typographic quotes, a straight double quote and a CRLF. All
        // of these must survive quoting and reading back.
        const QString note = "Hák vyměněn; viz „protokol“ \"B\"\r\ndruhý řádek";
        a.db->exec("update revize set poznamka1=:n where PORADI=1 and DATUM='2024-03-10'", Params{{"n", note}});
        a.db->exec("update basic set POPIS='Dvoupramenný; 8 mm' where PORADI=1");
        // Exported without a kind, so the file holds every accessory of company 1 with its
        // inspections: three accessories and four inspections.
        exportOf(a, 0, path("all.kdx"));
        Data b = open(false, 1);
        // The target has only its company 1 and no stored accessories, so nothing needs a question
        // and an empty ImportQuestions is enough.
        const ImportResult r = importFile(*b.dm, path("all.kdx"), {});
        QVERIFY2(r.stoppedAt.isEmpty(), qPrintable(r.stoppedAt));
        QCOMPARE(r.imported, 3);
        QCOMPARE(r.inspections, 4);
        QCOMPARE(b.db->scalar("select poznamka1 from revize where DATUM='2024-03-10'").toString(), note);
        QCOMPARE(b.db->scalar("select POPIS from basic where EVID_C='R-001'").toString(), QStringLiteral("Dvoupramenný; 8 mm"));
        // The numbers and dates in the file are in their shown form. They must be converted back
        // to stored values, for example the ISO date 2027-03-10.
        QCOMPARE(b.db->scalar("select NOSNOST_1 from basic where EVID_C='R-001'").toInt(), 6300);
        QCOMPARE(b.db->scalar("select DELKA from basic where EVID_C='R-001'").toDouble(), 2.5);
        QCOMPARE(b.db->scalar("select DAT_PLAN_1 from basic where EVID_C='R-001'").toString(), QStringLiteral("2027-03-10"));
        QVERIFY2(r.summary().startsWith("Import dokončen."), qPrintable(r.summary()));
    }

    // Over stored accessories: asked once per accessory of the same kind,
    // number and type; Yes overwrites it and updates its inspections of the
    // same day, No adds a new one with a new number.
    void importOverStoredAccessories()
    {
        Data a = open(true, 1);
        // The file is exported before the changes below, so it still holds the original inspection
        // result.
        exportOf(a, 0, path("v.kdx"));
        // a wire rope with the chain's number and type is another accessory
        a.db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C) values (1, 50, 'L', 2, 'R-001')");
        // Overwriting must bring back "Vyhovuje" from the file, which shows that a same-day
        // inspection is updated.
        a.db->exec("update revize set VYSLEDEK='Opraven' where PORADI=1 and DATUM='2024-03-10'");
        QStringList asked;
        ImportQuestions yes;
        yes.overwrite = [&](const QString &q) {
            asked << q;
            return true;
        };
        const int before = count(a, "select count(*) from revize");
        ImportResult r = importFile(*a.dm, path("v.kdx"), yes);
        // One question per accessory, three in all. Inspections are never asked about.
        QCOMPARE(asked.size(), 3);
        QVERIFY2(asked[0].startsWith("Prostředek s evidenčním číslem 2  R-001") && asked[0].contains("Přepsat?"),
                 qPrintable(asked[0]));
        QCOMPARE(r.updated, 3);
        QCOMPARE(r.inspectionsUpdated, 4);
        // All four inspections share a day with a stored inspection, so they are updated and none
        // is added.
        QCOMPARE(count(a, "select count(*) from revize"), before);
        QCOMPARE(a.db->scalar("select VYSLEDEK from revize where PORADI=1 and DATUM='2024-03-10'").toString(),
                 QStringLiteral("Vyhovuje"));
        // The rope inserted above has another kind, so it was neither matched nor overwritten. It
        // is still the only one of its kind with that number.
        QCOMPARE(count(a, "select count(*) from basic where DRUH='L' and EVID_C='R-001'"), 1);

        ImportQuestions no;
        no.overwrite = [](const QString &) { return false; };
        r = importFile(*a.dm, path("v.kdx"), no);
        // Answering No stores each of the three accessories again as a new one.
        QCOMPARE(r.imported, 3);
        QCOMPARE(count(a, "select count(*) from basic where EVID_C='R-001' and DRUH='R'"), 2);
        // Every PORADI in basic is distinct, so the new accessories received numbers of their own.
        QCOMPARE(count(a, "select count(distinct PORADI) from basic"), count(a, "select count(*) from basic"));
        QCOMPARE(count(a, "select count(*) from revize"), before + 4);
    }

    // Without a selected company a row goes to the company of its name in
    // this evidence; a file that names no company asks once for one, and
    // without an answer its rows are left out and counted.
    void companyWithEveryCompanyShown()
    {
        Data a = open(true, 1);
        const int n = exportOf(a, 1, path("z.kdx")).records;
        QVERIFY(n > 0);
        // 999 selects no company. The target's only company has the same name as the demo company,
        // so every row goes to company 1.
        Data b = open(false, 999);
        ImportResult r = importFile(*b.dm, path("z.kdx"), {});
        QCOMPARE(r.imported, n);
        QCOMPARE(count(b, "select count(*) from zz_basic where Firma=1"), n);
        // a hand-made file without companies: asked once, or skipped
        write(path("bez.kdx"), "Z#Druh;Typ_zar;#\r\n#1;Mostový jeřáb;#\r\n#2;Sloupový jeřáb;#\r\n");
        Data c = open(false, 999);
        // The target's only company is 7, so an answer of 7 is a company that exists there.
        c.db->exec("delete from firmy");
        c.db->exec("insert into firmy (PCFir, Firma) values (7, 'Jiná')");
        int asked = 0;
        ImportQuestions q;
        // The company question is asked once for the whole file, not once per row.
        q.company = [&]() -> std::optional<int> {
            ++asked;
            return 7;
        };
        r = importFile(*c.dm, path("bez.kdx"), q);
        QCOMPARE(asked, 1);
        QCOMPARE(count(c, "select count(*) from zz_basic where Firma=7"), 2);
        // With no company callback there is no answer, so both rows are counted as skipped and
        // none is imported.
        r = importFile(*c.dm, path("bez.kdx"), {});
        QCOMPARE(r.skipped, 2);
        QCOMPARE(r.imported, 0);
        QVERIFY2(r.summary().contains("vynechaných bez firmy: 2"), qPrintable(r.summary()));
        // equipment imported twice is stored twice
        importFile(*c.dm, path("bez.kdx"), q);
        QCOMPARE(count(c, "select count(*) from zz_basic"), 4);
    }

    // The file's company is found by its name (and IČO), never by the
    // number it had in the other installation; a selected company (the
    // window's, or --firma) takes every row. Each case runs through the
    // import itself and through tavozz-cli; the stored rows decide.
    void companiesByName_data()
    {
        // Each entry is "number|name|IČO". An empty IČO is stored as NULL. storedUnder 0 means no
        // row may be stored at all.
        QTest::addColumn<QStringList>("firms");      // "number|name|IČO" of the target
        QTest::addColumn<bool>("handMade");          // the file with IČO, else the exported accessories
        QTest::addColumn<int>("selected");           // 999: none (no --firma)
        QTest::addColumn<bool>("create");            // --create-companies
        QTest::addColumn<int>("storedUnder");        // the company the rows go to; 0: none stored
        QTest::addColumn<int>("firmsAfter");
        QTest::addColumn<QString>("summary");
        const QString sumperk = "Strojírny Šumperk a.s.";
        // The file names the demo company under number 1. The target has that name under 5, so the
        // rows go to 5 and number 1 stays with the other customer.
        QTest::newRow("same name, other number") << QStringList{"1|Jiný zákazník|", "5|" + sumperk + "|"} << false << 999
                                                 << false << 5 << 2 << "Nových záznamů: 3";
        QTest::newRow("name in other letter case") << QStringList{"1|Jiný zákazník|", "4|STROJÍRNY ŠUMPERK A.S.|"}
                                                   << false << 999 << false << 4 << 2 << "Nových záznamů: 3";
        // Without creating companies, all three rows are skipped. The summary names the company
        // that this evidence lacks.
        QTest::newRow("unknown company left out") << QStringList{"1|Jiný zákazník|"} << false << 999 << false << 0 << 1
                                                  << "vynechaných bez firmy: 3 (firmy, které v evidenci nejsou: „" + sumperk
                                                         + "“)";
        // With creation allowed, the missing company is added as number 2 and takes all three
        // rows.
        QTest::newRow("unknown company created") << QStringList{"1|Jiný zákazník|"} << false << 999 << true << 2 << 2
                                                 << "založené firmy: „" + sumperk + "“";
        QTest::newRow("selected company overrides") << QStringList{"1|Jiný zákazník|", "5|" + sumperk + "|"} << false << 1
                                                    << false << 1 << 2 << "Nových záznamů: 3";
        QTest::newRow("selected company overrides an unknown one") << QStringList{"3|Jiný zákazník|"} << false << 3 << true
                                                                   << 3 << 1 << "Nových záznamů: 3";
        // Two companies share the name. The file's IČO 22222222 matches number 2, so the rows go
        // there.
        QTest::newRow("IČO decides between equal names")
            << QStringList{"1|Kovo s.r.o.|11111111", "2|Kovo s.r.o.|22222222"} << true << 999 << false << 2 << 2
            << "Nových záznamů: 3";
        // The name matches but the IČO differs, so the file's company counts as a new one. It is
        // created as 2 with the file's IČO.
        QTest::newRow("same name, other IČO is another company")
            << QStringList{"1|Kovo s.r.o.|11111111"} << true << 999 << true << 2 << 2 << "založené firmy: „Kovo s.r.o.“";
    }
    void companiesByName()
    {
        QFETCH(QStringList, firms);
        QFETCH(bool, handMade);
        QFETCH(int, selected);
        QFETCH(bool, create);
        QFETCH(int, storedUnder);
        QFETCH(int, firmsAfter);
        QFETCH(QString, summary);
        QString file = path("firmy.kdx");
        // Every row of the hand-made file carries the same company name and IČO 22222222, so at
        // most one company can be asked about or created.
        if (handMade) {
            write(file, "V#Firma;Ico;Firma_1;DRUH;TYP;EVID_C;#\r\n"
                        "#Kovo s.r.o.;22222222;1;R;2;K-1;#\r\n#Kovo s.r.o.;22222222;1;R;2;K-2;#\r\n"
                        "#Kovo s.r.o.;22222222;1;L;1;K-3;#\r\n");
        } else {
            // The three exported accessories of the demo company. The source database closes when
            // this branch ends.
            Data a = open(true, 1);
            QCOMPARE(exportOf(a, 0, file).records, 3);
        }
        // The same case runs once through importFile and once through the command-line program.
        // Each pass uses a new target, so the second pass does not see the first pass's rows.
        for (const bool cli : {false, true}) {
            // the target installation, closed again so that the command line finds it as the user would
            const QString dir = m_tmp.filePath(QStringLiteral("cil%1").arg(++m_run));
            QVERIFY(QDir().mkpath(dir));
            {
                Database db(QStringLiteral("cil%1").arg(m_run));
                db.openSqlite(dir);
                installSchema(db);
                for (const QString &f : firms) {
                    const QStringList p = f.split('|');
                    db.exec("insert into firmy (PCFir, Firma, Ico) values (:n, :f, :i)",
                            Params{{"n", p[0].toInt()}, {"f", p[1]}, {"i", p[2].isEmpty() ? QVariant() : QVariant(p[2])}});
                }
            }
            QString said;
            if (cli) {
#ifdef TAVOZZ_CLI
                QStringList args{"import", dir, file};
                // 999 stands for no selected company, so --firma is passed only for a real number.
                if (selected != 999)
                    args << "--firma" << QString::number(selected);
                if (create)
                    args << "--create-companies";
                const Run run = runProcess(QStringLiteral(TAVOZZ_CLI), args);
                QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
                said = run.out;
#endif
            } else {
                // A connection name of its own, different from the one used to create the target.
                Database db(QStringLiteral("imp%1").arg(m_run));
                db.openSqlite(dir);
                TDM dm(&db);
                dm.setSelectedCompany(selected);
                ImportQuestions q;
                QStringList asked;
                // The callback's answer is the row's create column, so the command line's
                // --create-companies and this answer give the same outcome.
                q.createCompany = [&](const QString &name, const QString &) {
                    asked << name;
                    return create;
                };
                const ImportResult r = importFile(dm, file, q);
                QVERIFY2(r.stoppedAt.isEmpty(), qPrintable(r.stoppedAt));
                // asked once for the file's one company, and only without a selected company
                QCOMPARE(asked.size(), storedUnder == 0 || (selected == 999 && firmsAfter > firms.size()) ? 1 : 0);
                said = r.summary();
            }
            QVERIFY2(said.contains(summary), qPrintable(said));
            // A new connection reads what either path stored.
            Database check(QStringLiteral("chk%1").arg(m_run));
            check.openSqlite(dir);
            const int stored = check.scalar("select count(*) from basic").toInt();
            // The rows are all stored or none are. When stored, all three carry the expected
            // company number.
            QCOMPARE(stored, storedUnder ? 3 : 0);
            if (storedUnder)
                QCOMPARE(check.scalar("select count(*) from basic where Firma=:f", Params{{"f", storedUnder}}).toInt(), 3);
            QCOMPARE(check.scalar("select count(*) from firmy").toInt(), firmsAfter);
            // When a company was created, it sits under the number the rows went to, with the
            // file's company name.
            if (firmsAfter > firms.size())
                QCOMPARE(check.scalar("select Firma from firmy where PCFir=:f", Params{{"f", storedUnder}}).toString(),
                         handMade ? QStringLiteral("Kovo s.r.o.") : QStringLiteral("Strojírny Šumperk a.s."));
            // A company created from the hand-made file keeps the file's IČO.
            if (handMade && firmsAfter > firms.size())
                QCOMPARE(check.scalar("select Ico from firmy where PCFir=2").toString(), QStringLiteral("22222222"));
        }
    }

    // --firma of a company this evidence does not have stores nothing.
    void selectedCompanyMustExist()
    {
        Data a = open(true, 1);
        exportOf(a, 0, path("v5.kdx"));
        // Company 5 does not exist in this target. The import is refused as a whole, and nothing
        // reaches basic.
        Data b = open(false, 5);
        QVERIFY_THROWS_EXCEPTION(ExchangeError, importFile(*b.dm, path("v5.kdx"), {}));
        QCOMPARE(count(b, "select count(*) from basic"), 0);
    }

    // "Ano pro všechny" and "Ne pro všechny": the question is asked once and
    // holds for every further accessory of the file.
    void overwriteAnswerForAll_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Ano pro všechny") << true;
        QTest::newRow("Ne pro všechny") << false;
    }
    void overwriteAnswerForAll()
    {
        QFETCH(bool, yes);
        Data a = open(true, 1);
        exportOf(a, 0, path("all3.kdx"));
        const int before = count(a, "select count(*) from basic");
        // Changing every description makes overwriting visible. After Yes no 'změněno' remains;
        // after No all three remain alongside three new accessories.
        a.db->exec("update basic set POPIS='změněno' where Firma=1");
        int asked = 0;
        ImportQuestions q;
        q.overwrite = [&](const QString &) {
            ++asked;
            // The second argument makes the answer hold for every further accessory, so the
            // callback runs once for the three matches.
            return OverwriteAnswer(yes, true);
        };
        const ImportResult r = importFile(*a.dm, path("all3.kdx"), q);
        QCOMPARE(asked, 1);
        QCOMPARE(r.updated, yes ? 3 : 0);
        QCOMPARE(r.imported, yes ? 0 : 3);
        QCOMPARE(count(a, "select count(*) from basic"), yes ? before : before + 3);
        QCOMPARE(count(a, "select count(*) from basic where POPIS='změněno'"), 3 - (yes ? 3 : 0));
    }

    // Each row is a file importFile must refuse with a message containing the given text.
    // onlyRegister, when set, limits the import to one register.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("onlyRegister");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "" << "neobsahuje data pro import";
        QTest::newRow("other text") << QByteArray("ahoj;svete\r\n") << "" << "neobsahuje data pro import";
        QTest::newRow("persons of a function") << QByteArray("L1#Firma;Jmeno;#\r\n") << "" << "neobsahuje platná data pro import";
        QTest::newRow("constructions") << QByteArray("O#Firma;#\r\n") << "" << "neobsahuje platná data pro import";
        // With the import limited to "V", an equipment file ("Z#") is refused as belonging to
        // another evidence.
        QTest::newRow("equipment into accessories") << QByteArray("Z#Firma;#\r\n") << "V" << "jiné evidence";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, onlyRegister);
        QFETCH(QString, message);
        Data d = open(true, 1);
        QFile f(path("bad.kdx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Rows of both registers are counted, so any partial import into either table would change
        // the sum.
        const int before = count(d, "select count(*) from basic") + count(d, "select count(*) from zz_basic");
        try {
            importFile(*d.dm, path("bad.kdx"), {}, onlyRegister);
            QFAIL("not refused");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(count(d, "select count(*) from basic") + count(d, "select count(*) from zz_basic"), before);
        // A file that does not exist is refused with the same exception type.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, importFile(*d.dm, path("missing.kdx"), {}));
    }

    // A value that does not convert stops the import at its line; what was
    // stored before stays, the accessory being read is not stored at all.
    void malformedValueStopsAtItsLine()
    {
        Data d = open(false, 1);
        write(path("m.kdx"), "V#PORADI;DRUH;TYP;EVID_C;DAT_PLAN_1;#\r\n$#DATUM;TYPREVIZE;#\r\n"
                             "#1;R;2;A-1;1.1.2027;#\r\n$1.1.2026;1;$\r\n"
                             "#2;R;2;A-2;31.2.2027;#\r\n$1.1.2026;1;$\r\n#3;R;2;A-3;;#\r\n");
        const ImportResult r = importFile(*d.dm, path("m.kdx"), {});
        // Only the first accessory is stored. The second stops the import, and the third is never
        // read.
        QCOMPARE(r.imported, 1);
        QVERIFY2(r.stoppedAt.startsWith("řádek 5:") && r.stoppedAt.contains("31.2.2027"), qPrintable(r.stoppedAt));
        QVERIFY(r.summary().startsWith("Import byl přerušen"));
        QCOMPARE(count(d, "select count(*) from basic"), 1);
        QCOMPARE(count(d, "select count(*) from revize"), 1);
    }

    // The sibling program's file: its first line skipped, fixed columns.
    void siblingProgramFile()
    {
        Data d = open(false, 1);
        // The first line is a header and is skipped. Values are read by position. The "$" line is
        // an inspection of the accessory before it.
        write(path("tavo.txt"), "hlavička souboru\r\n"
                                "7;2;ŘV 2-8;S-77;V-1;8;3150;2200;1600;2;8;1.1.2020;1.1.2026;;1.1.2027;;;1.2.2020;12;0;;;;;;;"
                                "pozn1;pozn2;Kolín;Sklad;Dodavatel s.r.o.;Jan Novák;R;;Dvoupramenný;;\r\n"
                                "$1.1.2026;Vyhovuje;Jan Zkoušek;1;7;R;Revize s.r.o.;bez závad\r\n");
        const ImportResult r = importSiblingFile(*d.dm, path("tavo.txt"), {});
        QVERIFY2(r.stoppedAt.isEmpty(), qPrintable(r.stoppedAt));
        QCOMPARE(r.imported, 1);
        QCOMPARE(r.inspections, 1);
        QCOMPARE(d.db->scalar("select POPIS from basic where EVID_C='S-77'").toString(), QStringLiteral("Dvoupramenný"));
        QCOMPARE(d.db->scalar("select NOSNOST_1 from basic where EVID_C='S-77'").toInt(), 3150);
        QCOMPARE(d.db->scalar("select PROVEDL from revize").toString(), QStringLiteral("Jan Zkoušek"));
        QCOMPARE(d.db->scalar("select Poznamka from revize").toString(), QStringLiteral("bez závad"));
    }

    // A cut file is refused with the line of its incomplete record, before
    // anything is stored.
    void cutFileIsRefused_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::newRow("last accessory cut in its values") << "accessory";
        QTest::newRow("last inspection cut in its values") << "inspection";
        QTest::newRow("closing marker missing") << "marker";
        QTest::newRow("sibling program's accessory cut") << "sibling";
    }
    void cutFileIsRefused()
    {
        QFETCH(QString, cut);
        QString text;
        // The sibling file's last accessory line ends in the middle of its values, without a line
        // break.
        if (cut == "sibling") {
            text = "hlavička souboru\r\n"
                   "7;2;ŘV 2-8;S-77;V-1;8;3150;2200;1600;2;8;1.1.2020;1.1.2026;;1.1.2027;;;1.2.2020;12;0;;;;;;;"
                   "pozn1;pozn2;Kolín;Sklad;Dodavatel s.r.o.;Jan Novák;R;;Dvoupramenný;;\r\n"
                   "$1.1.2026;Vyhovuje;Jan Zkoušek;1;7;R;Revize s.r.o.;bez závad\r\n"
                   "8;2;ŘV 2-8;S-78;V-2;8;3150;2200;1600;2;8;1.1.2020;1.1.2026;;1.1.2027;;;1.2.2020;12;0;;;;;;;"
                   "pozn1;pozn2;Kolín;Sklad;Dodavatel s.r.o.;Jan Novák;R;;Čtyřpram";
        } else {
            Data a = open(true, 1);
            exportOf(a, 0, path("cele.kdx"));
            QFile f(path("cele.kdx"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = tz::decode(f.readAll());
            const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
            // Removing the last three characters takes off the closing marker of the last record
            // and the final line break.
            if (cut == "marker") {
                text.chop(3);   // "$" or "#" and the line break
            } else {
                // the file up to the middle of the last line of that kind
                const QString marker = cut == "accessory" ? "\r\n#" : "\r\n$";
                const int at = int(text.lastIndexOf(marker));
                QVERIFY(at > 0);
                // at is the index of the "\r\n" before that line. Keeping 14 characters from it
                // keeps the break and the first 12 characters of the line.
                text = text.left(at + 14);
            }
        }
        // The cut text has no final break, so the number of pieces equals the number of the
        // incomplete last line.
        const int expectedLine = int(text.split("\r\n").size());
        write(path("useknuty.kdx"), text);
        Data d = open(false, 1);
        try {
            if (cut == "sibling")
                importSiblingFile(*d.dm, path("useknuty.kdx"), {});
            else
                importFile(*d.dm, path("useknuty.kdx"), {});
            QFAIL("a cut file was imported");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("řádek %1: neúplný záznam").arg(expectedLine)), qPrintable(e.message()));
        }
        // A cut file is refused before anything is stored, so neither table gains a row.
        QCOMPARE(count(d, "select count(*) from basic"), 0);
        QCOMPARE(count(d, "select count(*) from revize"), 0);
    }

    // Exchange files saved in UTF-8 (with or without its mark) are read as
    // UTF-8: the company is found by its name and the texts are whole.
    void utf8ExchangeFiles_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("Windows-1250") << int(TextEncoding::Cp1250);
        QTest::newRow("UTF-8 with its mark") << int(TextEncoding::Utf8Bom);
        QTest::newRow("UTF-8") << int(TextEncoding::Utf8);
    }
    void utf8ExchangeFiles()
    {
        QFETCH(int, encoding);
        // The company has to be found by name, so its diacritics must decode correctly. Firma_1 8
        // exists nowhere, which shows the number is not what decides.
        const QString text = "V#Firma;Firma_1;DRUH;TYP;EVID_C;POPIS;#\r\n"
                             "#Strojírny Šumperk a.s.;8;R;2;Ř-1;Dvoupramenný řetěz;#\r\n";
        QFile f(path("utf.kdx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(encodeText(text, TextEncoding(encoding)));
        f.close();
        // No company is selected, so the name alone decides. The target's only company, 1, carries
        // the same name.
        Data d = open(false, 999);
        const ImportResult r = importFile(*d.dm, path("utf.kdx"), {});
        QVERIFY2(r.stoppedAt.isEmpty(), qPrintable(r.stoppedAt));
        QCOMPARE(r.imported, 1);
        QCOMPARE(d.db->scalar("select POPIS from basic where Firma=1").toString(), QStringLiteral("Dvoupramenný řetěz"));
        QCOMPARE(d.db->scalar("select EVID_C from basic where Firma=1").toString(), QStringLiteral("Ř-1"));
    }

    // The settings file is read in its encoding and written back in it, so
    // that the names in it survive a change the program writes.
    void settingsFileKeepsItsEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("Windows-1250") << int(TextEncoding::Cp1250);
        QTest::newRow("UTF-8 with its mark") << int(TextEncoding::Utf8Bom);
        QTest::newRow("UTF-8") << int(TextEncoding::Utf8);
    }
    void settingsFileKeepsItsEncoding()
    {
        QFETCH(int, encoding);
        // One file per encoding, named with the encoding's number.
        const QString ini = path(QStringLiteral("tavozz%1.ini").arg(encoding));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(encodeText("[Set]\r\nskupina=Vázací prostředky\r\n[Rovena]\r\nRevFirma=Revize Šumperk s.r.o.\r\n",
                           TextEncoding(encoding)));
        f.close();
        IniFile read(ini);
        // load() detects the encoding. The name with diacritics must come back whole, and the
        // detected encoding must equal the one written.
        QVERIFY(read.load());
        QCOMPARE(read.readString("Rovena", "RevFirma"), QStringLiteral("Revize Šumperk s.r.o."));
        QCOMPARE(int(read.encoding()), encoding);
        // the main window writes the register shown into it
        QVERIFY(AppSettings::writeRegister(ini, QStringLiteral("Zdvihací zařízení")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(int(detectEncoding(bytes)), encoding);
        QCOMPARE(bytes, encodeText("[Set]\r\nskupina=Zdvihací zařízení\r\n[Rovena]\r\nRevFirma=Revize Šumperk s.r.o.\r\n",
                                   TextEncoding(encoding)));
    }

    // Values a card refuses are refused by the import with their line; the
    // rows before stay, the refused one is not stored.
    void refusedValues_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("said");
        const QString head = "V#Firma;Firma_1;DRUH;TYP;EVID_C;PERIODA1;Pujceno;#\r\n"
                             "#Strojírny Šumperk a.s.;1;R;2;A-1;12;False;#\r\n";
        QTest::newRow("period 0") << head + "#Strojírny Šumperk a.s.;1;R;2;A-2;0;False;#\r\n" << "alespoň 1 měsíc";
        QTest::newRow("period -3") << head + "#Strojírny Šumperk a.s.;1;R;2;A-2;-3;False;#\r\n" << "alespoň 1 měsíc";
        QTest::newRow("period not a number") << head + "#Strojírny Šumperk a.s.;1;R;2;A-2;x;False;#\r\n" << "celý počet měsíců";
        QTest::newRow("unknown kind letter") << head + "#Strojírny Šumperk a.s.;1;Q;2;A-2;12;False;#\r\n"
                                             << "Neznámý druh vázacího prostředku \"Q\"";
        QTest::newRow("boolean 2") << head + "#Strojírny Šumperk a.s.;1;R;2;A-2;12;2;#\r\n" << "\"2\" není logická hodnota";
        // Equipment rows go to zz_basic. The test therefore counts both tables.
        QTest::newRow("unknown equipment kind") << QString("Z#Firma;Firma_1;Druh;Typ_zar;#\r\n"
                                                           "#Strojírny Šumperk a.s.;1;1;Mostový;#\r\n"
                                                           "#Strojírny Šumperk a.s.;1;Q;Jiný;#\r\n")
                                                << "Neznámý druh zdvihacího zařízení \"Q\"";
    }
    void refusedValues()
    {
        QFETCH(QString, file);
        QFETCH(QString, said);
        write(path("hodnoty.kdx"), file);
        Data d = open(false, 999);
        const ImportResult r = importFile(*d.dm, path("hodnoty.kdx"), {});
        // Only the valid record before the refused one is imported.
        QCOMPARE(r.imported, 1);
        QVERIFY2(r.stoppedAt.startsWith("řádek 3:") && r.stoppedAt.contains(said), qPrintable(r.stoppedAt));
        QCOMPARE(count(d, "select count(*) from basic") + count(d, "select count(*) from zz_basic"), 1);
    }

    // Damaged files: bytes of a valid file changed at random never crash and
    // never leave an accessory without its inspections half-stored.
    void damagedFilesNeverCrash()
    {
        Data a = open(true, 1);
        exportOf(a, 0, path("ok.kdx"));
        QFile f(path("ok.kdx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        // A fixed seed makes every run damage the files the same way, so a failing round can be
        // repeated.
        QRandomGenerator rnd(20261213);
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes = good;
            // From one to eight bytes change in each round.
            const int changes = 1 + int(rnd.bounded(8));
            for (int i = 0; i < changes; ++i) {
                const int at = int(rnd.bounded(bytes.size()));
                // The pool holds separators, quotes, markers, line-break characters and number
                // characters. sizeof minus 1 leaves out the string's terminating null byte.
                static const char pool[] = ";\"#$\r\n9.,x";
                // Half the changes take a character from the pool and half take any byte value.
                bytes[at] = rnd.bounded(2) ? pool[rnd.bounded(int(sizeof pool) - 1)] : char(rnd.bounded(256));
            }
            // About one round in four also cuts the file at a random length.
            if (rnd.bounded(4) == 0)
                bytes.truncate(int(rnd.bounded(bytes.size())));
            Data d = open(false, 1);
            QFile out(path("dmg.kdx"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
            // Refusal with ExchangeError is an accepted outcome. Any other exception escapes and
            // fails the test.
            try {
                importFile(*d.dm, path("dmg.kdx"), {});
            } catch (const ExchangeError &) {
            }
            // every stored inspection belongs to a stored accessory
            QCOMPARE(count(d, "select count(*) from revize where not exists (select 1 from basic where "
                              "basic.PORADI=revize.PORADI and basic.DRUH=revize.DRUH)"),
                     0);
        }
    }
};

QTEST_GUILESS_MAIN(TstExchange)
#include "tst_exchange.moc"
