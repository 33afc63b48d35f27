// The exchange file: values quoted only when they must be, export of the
// shown list (accessories with their inspections), import with its
// questions, matching on kind, evidence number and type, inspections of the
// same day updated, companies with every company shown, refused and damaged
// files, and the sibling program's file.
#include "codepage.h"
#include "datadir.h"
#include "exchange.h"
#include "mainstate.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::app;
using namespace tz::db;

class TstExchange : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    int m_run = 0;

    struct Data
    {
        std::unique_ptr<Database> db;
        std::unique_ptr<TDM> dm;
    };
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
        d.dm = std::make_unique<TDM>(d.db.get());
        d.dm->setSelectedCompany(company);
        return d;
    }
    QString path(const QString &name) { return m_tmp.filePath(name); }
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
        st.refresh();
        return exportList(*d.dm, *st.evidenceList(), st.registerName(), file);
    }
    int count(Data &d, const QString &sql) { return d.db->scalar(sql).toInt(); }

private Q_SLOTS:
    void valuesQuotedOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Hala A" << "Hala A";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("apostrophe") << "O'Brien" << "O'Brien";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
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
        const QStringList lines = exchangeLines(line + "\r\n$a;b;$\r\n");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(splitExchangeLine(lines[0], 1), (QStringList{"x", value, "z", "#"}));
        QCOMPARE(splitExchangeLine(lines[1], 1), (QStringList{"a", "b", "$"}));
    }

    // Ropes only when the list shows ropes, each followed by its inspections;
    // an ordinary file has no quotes at all.
    void exportFollowsTheList()
    {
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
        QVERIFY(lines[0].endsWith(";#") && !lines[0].contains("Pict"));
        QVERIFY(lines[1].startsWith("$#PORADI;DRUH;DATUM;"));
        QVERIFY(lines[2].startsWith("#Strojírny Šumperk a.s.;Lana;1;3;L;1;LV 16 oko-oko;"));
        QVERIFY(lines[2].contains(";4;16;20.1.2020;"));   // numbers and dates as shown
        QVERIFY(lines[3].startsWith("$3;L;15.1.2026;1;Vyhovuje;"));
        QVERIFY(!text.contains('"'));
        // equipment, persons, constructions have their markers; fall protection is refused
        QCOMPARE(exportOf(d, 1, path("zz.kdx")).records, count(d, "select count(*) from zz_basic where Firma=1"));
        QFile z(path("zz.kdx"));
        QVERIFY(z.open(QIODevice::ReadOnly));
        QVERIFY(z.readLine().startsWith("Z#"));
        QVERIFY_THROWS_EXCEPTION(ExchangeError, exportOf(d, 4, path("op.kdx")));
        QVERIFY(!QFile::exists(path("op.kdx")));
        Data empty = open(false, 1);
        QVERIFY_THROWS_EXCEPTION(ExchangeError, exportOf(empty, 0, path("none.kdx")));
    }

    // Notes with ";", quotes and line breaks come back whole in another
    // installation, with every inspection.
    void roundTripOfAwkwardNotes()
    {
        Data a = open(true, 1);
        const QString note = "Hák vyměněn; viz „protokol“ \"B\"\r\ndruhý řádek";
        a.db->exec("update revize set poznamka1=:n where PORADI=1 and DATUM='2024-03-10'", Params{{"n", note}});
        a.db->exec("update basic set POPIS='Dvoupramenný; 8 mm' where PORADI=1");
        exportOf(a, 0, path("all.kdx"));
        Data b = open(false, 1);
        const ImportResult r = importFile(*b.dm, path("all.kdx"), {});
        QVERIFY2(r.stoppedAt.isEmpty(), qPrintable(r.stoppedAt));
        QCOMPARE(r.imported, 3);
        QCOMPARE(r.inspections, 4);
        QCOMPARE(b.db->scalar("select poznamka1 from revize where DATUM='2024-03-10'").toString(), note);
        QCOMPARE(b.db->scalar("select POPIS from basic where EVID_C='R-001'").toString(), QStringLiteral("Dvoupramenný; 8 mm"));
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
        exportOf(a, 0, path("v.kdx"));
        // a wire rope with the chain's number and type is another accessory
        a.db->exec("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C) values (1, 50, 'L', 2, 'R-001')");
        a.db->exec("update revize set VYSLEDEK='Opraven' where PORADI=1 and DATUM='2024-03-10'");
        QStringList asked;
        ImportQuestions yes;
        yes.overwrite = [&](const QString &q) {
            asked << q;
            return true;
        };
        const int before = count(a, "select count(*) from revize");
        ImportResult r = importFile(*a.dm, path("v.kdx"), yes);
        QCOMPARE(asked.size(), 3);
        QVERIFY2(asked[0].startsWith("Prostředek s evidenčním číslem 2  R-001") && asked[0].contains("Přepsat?"),
                 qPrintable(asked[0]));
        QCOMPARE(r.updated, 3);
        QCOMPARE(r.inspectionsUpdated, 4);
        QCOMPARE(count(a, "select count(*) from revize"), before);
        QCOMPARE(a.db->scalar("select VYSLEDEK from revize where PORADI=1 and DATUM='2024-03-10'").toString(),
                 QStringLiteral("Vyhovuje"));
        QCOMPARE(count(a, "select count(*) from basic where DRUH='L' and EVID_C='R-001'"), 1);

        ImportQuestions no;
        no.overwrite = [](const QString &) { return false; };
        r = importFile(*a.dm, path("v.kdx"), no);
        QCOMPARE(r.imported, 3);
        QCOMPARE(count(a, "select count(*) from basic where EVID_C='R-001' and DRUH='R'"), 2);
        QCOMPARE(count(a, "select count(distinct PORADI) from basic"), count(a, "select count(*) from basic"));
        QCOMPARE(count(a, "select count(*) from revize"), before + 4);
    }

    // With every company shown a row goes to its own company from the file,
    // else to the one asked for; none asked: the row is skipped and counted.
    void companyWithEveryCompanyShown()
    {
        Data a = open(true, 1);
        const int n = exportOf(a, 1, path("z.kdx")).records;
        QVERIFY(n > 0);
        Data b = open(false, 999);
        ImportResult r = importFile(*b.dm, path("z.kdx"), {});
        QCOMPARE(r.imported, n);
        QCOMPARE(count(b, "select count(*) from zz_basic where Firma=1"), n);
        // company 1 unknown in the target: asked once, or skipped
        Data c = open(false, 999);
        c.db->exec("delete from firmy");
        c.db->exec("insert into firmy (PCFir, Firma) values (7, 'Jiná')");
        int asked = 0;
        ImportQuestions q;
        q.company = [&]() -> std::optional<int> {
            ++asked;
            return 7;
        };
        r = importFile(*c.dm, path("z.kdx"), q);
        QCOMPARE(asked, 1);
        QCOMPARE(count(c, "select count(*) from zz_basic where Firma=7"), n);
        r = importFile(*c.dm, path("z.kdx"), {});
        QCOMPARE(r.skipped, n);
        QCOMPARE(r.imported, 0);
        // equipment imported twice is stored twice
        importFile(*c.dm, path("z.kdx"), q);
        QCOMPARE(count(c, "select count(*) from zz_basic"), 2 * n);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("onlyRegister");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "" << "neobsahuje data pro import";
        QTest::newRow("other text") << QByteArray("ahoj;svete\r\n") << "" << "neobsahuje data pro import";
        QTest::newRow("persons of a function") << QByteArray("L1#Firma;Jmeno;#\r\n") << "" << "neobsahuje platná data pro import";
        QTest::newRow("constructions") << QByteArray("O#Firma;#\r\n") << "" << "neobsahuje platná data pro import";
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
        const int before = count(d, "select count(*) from basic") + count(d, "select count(*) from zz_basic");
        try {
            importFile(*d.dm, path("bad.kdx"), {}, onlyRegister);
            QFAIL("not refused");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(count(d, "select count(*) from basic") + count(d, "select count(*) from zz_basic"), before);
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

    // Damaged files: bytes of a valid file changed at random never crash and
    // never leave an accessory without its inspections half-stored.
    void damagedFilesNeverCrash()
    {
        Data a = open(true, 1);
        exportOf(a, 0, path("ok.kdx"));
        QFile f(path("ok.kdx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        QRandomGenerator rnd(20261213);
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes = good;
            const int changes = 1 + int(rnd.bounded(8));
            for (int i = 0; i < changes; ++i) {
                const int at = int(rnd.bounded(bytes.size()));
                static const char pool[] = ";\"#$\r\n9.,x";
                bytes[at] = rnd.bounded(2) ? pool[rnd.bounded(int(sizeof pool) - 1)] : char(rnd.bounded(256));
            }
            if (rnd.bounded(4) == 0)
                bytes.truncate(int(rnd.bounded(bytes.size())));
            Data d = open(false, 1);
            QFile out(path("dmg.kdx"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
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
