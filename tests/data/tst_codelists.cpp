// Auxiliary code lists on a real database: the lists of the combo tags, reading
// and sorting, adding typed values, renaming into the records (in one
// transaction) and removing.
#include "codelists.h"
#include "datadir.h"

#include "enginefixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::db;
namespace cl = tz::codelists;

// Each test function gets its own connection, opened through m_engine in init and dropped in
// cleanup. Rows are seeded straight into extend_b (the code lists) and into basic, zz_basic and
// op_basic (the records). The cl:: functions under test are then checked against plain SQL counts
// on the same connection.
class TstCodeLists : public QObject
{
    Q_OBJECT
    tztest::Engine m_engine;
    // Lives for one test function only; every helper and check goes through it, so nothing may
    // keep it past cleanup.
    std::unique_ptr<Database> m_db;

    // Rows given as "TYP|value|number".
    void seed(const QStringList &rows)
    {
        // Each row must have three '|' parts, or p[2] indexes past the end; "D|alfa|2" becomes TYP
        // 'D', NAZEV_V 'alfa', OZNACENI 2.
        for (const QString &r : rows) {
            const QStringList p = r.split('|');
            // An empty middle part is bound as a null QVariant, not an empty string, so "D||8"
            // stores a row whose value is NULL; "|Bez typu|13" stores an empty TYP.
            m_db->exec("insert into extend_b (TYP, NAZEV_V, OZNACENI) values (:t, :v, :n)",
                       Params{{"t", p[0]}, {"v", p[1].isEmpty() ? QVariant() : QVariant(p[1])}, {"n", p[2].toInt()}});
        }
    }
    // Both helpers read only the first column of the first result row, through Database::scalar.
    QString text(const QString &sql) { return m_db->scalar(sql).toString(); }
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

    // One accessory, one equipment item and one fall-protection item, all
    // holding `value` in every field a code list fills.
    void seedRecords(const QString &value, int firstPoradi = 1)
    {
        // The same two parameters serve all three inserts, so every code-list column of the three
        // records gets `value` and each record gets PORADI `firstPoradi`.
        const Params p{{"v", value}, {"n", firstPoradi}};
        // Seven columns here, ten in zz_basic and five in op_basic: 22 fields in all, which is
        // where the later checks for 22 come from.
        m_db->exec("insert into basic (Firma, PORADI, DRUH, STREDISKO, UZIVATEL, VYROBCE, DODAVATEL, umisteni1, umisteni2,"
                   " udrzba) values (1, :n, 'R', :v, :v, :v, :v, :v, :v, :v)",
                   p);
        m_db->exec("insert into zz_basic (Firma, Poradi, Druh, Provozovatel, Provoz, Vyrobce, Dodavatel, Umisteni1,"
                   " Umisteni2, Udrzba, RevTechnik, ProvTechnik, PoverOsoba)"
                   " values (1, :n, '1', :v, :v, :v, :v, :v, :v, :v, :v, :v, :v)",
                   p);
        m_db->exec("insert into op_basic (Firma, PORADI, DRUH, STREDISKO, VYROBCE, umisteni1, umisteni2, udrzba)"
                   " values (1, :n, 'O', :v, :v, :v, :v, :v)",
                   p);
    }
    // "table.column" of every field that holds `value` now.
    QStringList fieldsHolding(const QString &value)
    {
        // The same 7 + 10 + 5 columns that seedRecords fills, so a freshly seeded value is found
        // in all 22.
        static const QList<std::pair<const char *, QStringList>> fields = {
            {"basic", {"stredisko", "uzivatel", "vyrobce", "dodavatel", "umisteni1", "umisteni2", "udrzba"}},
            {"zz_basic", {"provozovatel", "provoz", "vyrobce", "dodavatel", "umisteni1", "umisteni2", "udrzba",
                          "revtechnik", "provtechnik", "poverosoba"}},
            {"op_basic", {"stredisko", "vyrobce", "umisteni1", "umisteni2", "udrzba"}}};
        QStringList out;
        // Table and column names come from this fixed list and go into the SQL through arg; only
        // the value is bound as a parameter.
        for (const auto &[table, cols] : fields)
            for (const QString &c : cols)
                if (count(QStringLiteral("select count(*) from %1 where %2=:v").arg(QLatin1String(table), c),
                          Params{{"v", value}}) > 0)
                    out << QLatin1String(table) + '.' + c;
        // Sorted so the result compares equal to the expected lists in the data rows, which are
        // written in alphabetical order.
        out.sort();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        TZ_ENGINE_INIT(m_engine);
        m_db = std::make_unique<Database>(QStringLiteral("codelists"));
        m_engine.open(*m_db);
    }
    void cleanup() { m_db.reset(); }

    void tagsChooseTheirList_data()
    {
        QTest::addColumn<int>("kind"); // 0 accessory, 1 equipment
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("typ"); // "" for none
        // Tags 1 to 9 map to a letter by index tag - 1; for example, accessory tag 3 gives acc[2]
        // = 'V' and equipment tag 3 gives eq[2] = 'B'. Only position 3 differs between the two
        // kinds.
        const char *acc = "ZPVD12ZPA", *eq = "ZPBD12ZPA";
        for (int t = 1; t <= 9; ++t) {
            QTest::addRow("accessory %d", t) << 0 << t << QString(QLatin1Char(acc[t - 1]));
            QTest::addRow("equipment %d", t) << 1 << t << QString(QLatin1Char(eq[t - 1]));
        }
        // Tags outside 1..9, including 0, 10 and negative ones, expect no list; an empty `typ`
        // stands for that.
        QTest::newRow("tag 0") << 0 << 0 << "";
        QTest::newRow("tag 10") << 1 << 10 << "";
        QTest::newRow("negative") << 0 << -1 << "";
    }
    void tagsChooseTheirList()
    {
        QFETCH(int, kind);
        QFETCH(int, tag);
        QFETCH(QString, typ);
        const QChar t = cl::typeForTag(kind == 0 ? cl::FormKind::Accessory : cl::FormKind::Equipment, tag);
        // A null QChar is turned into an empty QString, so that it can match the "" rows.
        QCOMPARE(t.isNull() ? QString() : QString(t), typ);
    }

    // Owner and operating unit of an accessory are filled from the lists that the
    // window "Majitel" and "Provoz" edits, and those renames reach the fields.
    void ownerAndUnitListsAreTheEditedOnes()
    {
        // By the table above, tag 1 is 'Z' and tag 2 is 'P'. Each must reach its basic column and
        // must also be one of the lists the window edits.
        for (int tag : {1, 2}) {
            const QChar typ = cl::typeForTag(cl::FormKind::Accessory, tag);
            const QString field = tag == 1 ? "stredisko" : "uzivatel";
            bool reaches = false;
            for (const cl::RecordField &f : cl::recordFields(typ))
                reaches |= f.table == "basic" && f.column == field;
            QVERIFY2(reaches, qPrintable(field));
            bool edited = false;
            for (const cl::ListInfo &l : cl::windowLists())
                edited |= l.typ == typ;
            QVERIFY(edited);
        }
    }

    void readingSkipsBlanksAndSorts()
    {
        // The rows cover Czech collation (C/Č, H/Ch, Š), a whitespace-only value, a NULL value, a
        // repeated "Beta", a leading space and a row with an empty TYP.
        seed({"D|Šroubárna|1", "D|alfa|2", "D|Chalupa|3", "D|Čepy|4", "D|Cyril|5", "D|Hora|6", "D|   |7", "D||8",
              "D|Beta|9", "D|Beta|10", "V|Zet|11", "V| Ares|12", "|Bez typu|13"});
        const QMap<QChar, QStringList> all = cl::readAll(*m_db);
        // Czech order: C before Č, H before Ch; blanks and a repeated value left out
        QCOMPARE(all.value('D'), (QStringList{"alfa", "Beta", "Cyril", "Čepy", "Hora", "Chalupa", "Šroubárna"}));
        // values are offered as stored
        QCOMPARE(all.value('V'), (QStringList{" Ares", "Zet"}));
        // The row with an empty TYP forms no list of its own, so only 'D' and 'V' remain.
        QCOMPARE(all.size(), 2);
        // Ten 'D' rows minus the blank, the NULL and the second "Beta" leave 7.
        QCOMPARE(cl::values(*m_db, 'D').size(), 7);
        QVERIFY(cl::values(*m_db, 'Q').isEmpty());
    }

    void addingTypedValues_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("number"); // of the new row
        // `number` is the OZNACENI expected on the new row; it is ignored when nothing is added.
        QTest::newRow("empty adds nothing") << QStringList{} << "V" << "" << false << 0;
        QTest::newRow("blank adds nothing") << QStringList{} << "V" << "   " << false << 0;
        QTest::newRow("first of all gets 1") << QStringList{} << "D" << "Lana Bohumín" << true << 1;
        QTest::newRow("same list holds it") << QStringList{"D|Lana Bohumín|4"} << "D" << "Lana Bohumín" << false << 0;
        // The new number is taken over all lists, not only 'D': the highest number stored is 9 (in
        // 'Z'), so the row gets 10.
        QTest::newRow("only another list holds it: next free number")
            << QStringList{"V|Lana Bohumín|4", "Z|Hala|9"} << "D" << "Lana Bohumín" << true << 10;
        // The match is exact: "ALFA" and "Alfa " are both new beside "Alfa", and each gets 2 + 1 =
        // 3.
        QTest::newRow("letter case counts") << QStringList{"D|Alfa|2"} << "D" << "ALFA" << true << 3;
        QTest::newRow("spaces count") << QStringList{"D|Alfa|2"} << "D" << "Alfa " << true << 3;
        QTest::newRow("apostrophe") << QStringList{"D|Alfa|2"} << "D" << "O'Brien & syn" << true << 3;
        QTest::newRow("apostrophe stored already") << QStringList{"D|O'Brien|2"} << "D" << "O'Brien" << false << 0;
        // Thirty characters is the longest value accepted; tooLongValueIsRefusedWithAMessage shows
        // that 31 is refused.
        QTest::newRow("full width") << QStringList{} << "1" << QString(30, 'x') << true << 1;
    }
    void addingTypedValues()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, typ);
        QFETCH(QString, value);
        QFETCH(bool, added);
        QFETCH(int, number);
        seed(rows);
        // addValue returns true only when it inserted a row.
        QCOMPARE(cl::addValue(*m_db, typ.at(0), value), added);
        // The table grows by exactly one row on an add and is unchanged otherwise.
        QCOMPARE(count("select count(*) from extend_b"), int(rows.size()) + (added ? 1 : 0));
        if (added) {
            QCOMPARE(count("select oznaceni from extend_b where typ=:t and nazev_v=:v", Params{{"t", typ}, {"v", value}}),
                     number);
            QVERIFY(cl::values(*m_db, typ.at(0)).contains(value));
        }
        // Checked in every case, added or not, so that addValue never leaves a transaction open on
        // the connection.
        QVERIFY(!m_db->inTransaction());
    }

    void tooLongValueIsRefusedWithAMessage()
    {
        // One character over the limit of 30; the message must name both the given length and the
        // limit.
        const QString value(31, 'x');
        try {
            cl::addValue(*m_db, 'D', value);
            QFAIL("a value longer than the list's field was taken");
        } catch (const Error &e) {
            QVERIFY(e.userText().contains("31"));
            QVERIFY(e.userText().contains("30"));
        }
        // The refused value left no row behind.
        QCOMPARE(count("select count(*) from extend_b"), 0);
    }

    // Which fields a rename changes, per list; the records of every field hold
    // the old value before.
    void renameReachesTheFieldsOfItsList_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("owner") << "Z" << QStringList{"basic.stredisko", "zz_basic.provozovatel"};
        QTest::newRow("operating unit") << "P" << QStringList{"basic.uzivatel", "zz_basic.provoz"};
        QTest::newRow("accessory manufacturer")
            << "V" << QStringList{"basic.vyrobce", "op_basic.vyrobce"}; // not the equipment
        QTest::newRow("equipment manufacturer") << "B" << QStringList{"zz_basic.vyrobce"}; // not the accessories
        QTest::newRow("supplier") << "D" << QStringList{"basic.dodavatel", "zz_basic.dodavatel"};
        QTest::newRow("location 1") << "1" << QStringList{"basic.umisteni1", "op_basic.umisteni1", "zz_basic.umisteni1"};
        QTest::newRow("location 2") << "2" << QStringList{"basic.umisteni2", "op_basic.umisteni2", "zz_basic.umisteni2"};
        QTest::newRow("maintenance") << "A" << QStringList{"op_basic.udrzba", "zz_basic.udrzba"};
        QTest::newRow("operating technician") << "T" << QStringList{"zz_basic.provtechnik"};
        QTest::newRow("inspection technician") << "E" << QStringList{"zz_basic.revtechnik"};
        QTest::newRow("authorised person") << "O" << QStringList{"zz_basic.poverosoba"};
    }
    void renameReachesTheFieldsOfItsList()
    {
        QFETCH(QString, typ);
        QFETCH(QStringList, renamed);
        // Apostrophes in both values test the quoting in every statement the rename runs.
        const QString oldValue = "O'Brien", newValue = "O'Neil s.r.o.";
        seedRecords(oldValue);
        // A second set of records at PORADI 2 holding another value; the rename must leave it
        // untouched.
        seedRecords("Jiný", 2);
        // The 'Q' entry holds the same old text; only the entry of `typ` may change.
        seed({typ + "|" + oldValue + "|1", typ + "|Jiný|2", "Q|" + oldValue + "|3"});
        // Because seedRecords filled every field, `before` holds all 22 of them.
        const QStringList before = fieldsHolding(oldValue);
        cl::rename(*m_db, typ.at(0), oldValue, newValue);
        QCOMPARE(fieldsHolding(newValue), renamed);
        // every other field keeps the old value, and the other records keep theirs
        QStringList kept = before;
        // The fields that kept the old value are exactly `before` minus the renamed ones.
        for (const QString &f : renamed)
            kept.removeAll(f);
        QCOMPARE(fieldsHolding(oldValue), kept);
        QCOMPARE(fieldsHolding("Jiný"), before);
        // the list entry keeps its number; another list's equal value stays
        QCOMPARE(count("select oznaceni from extend_b where typ=:t and nazev_v=:v", Params{{"t", typ}, {"v", newValue}}),
                 1);
        // The entry with equal text in the other list is still there.
        QCOMPARE(count("select count(*) from extend_b where typ='Q' and nazev_v=:v", Params{{"v", oldValue}}), 1);
        QVERIFY(!m_db->inTransaction());
    }

    // The old entry is dropped instead of being duplicated, and the records take the existing
    // value.
    void renameIntoAValueTheListHoldsMergesThem()
    {
        seed({"D|Lana Kolín|1", "D|Lana Bohumín|2"});
        seedRecords("Lana Kolín");
        cl::rename(*m_db, 'D', "Lana Kolín", "Lana Bohumín");
        QCOMPARE(count("select count(*) from extend_b where typ='D'"), 1);
        QCOMPARE(cl::values(*m_db, 'D'), QStringList{"Lana Bohumín"});
        QCOMPARE(text("select dodavatel from basic"), QStringLiteral("Lana Bohumín"));
    }

    void badNewValuesAreRefused_data()
    {
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QString>("message"); // part of the message
        QTest::newRow("empty") << "" << "nesmí být prázdná";
        QTest::newRow("blank") << "   " << "nesmí být prázdná";
        QTest::newRow("too long") << QString(31, 'y') << "nejvýše 30";
    }
    void badNewValuesAreRefused()
    {
        QFETCH(QString, newValue);
        QFETCH(QString, message);
        seed({"D|Lana Kolín|1"});
        seedRecords("Lana Kolín");
        try {
            cl::rename(*m_db, 'D', "Lana Kolín", newValue);
            QFAIL("the new value was taken");
        } catch (const Error &e) {
            QVERIFY2(e.userText().contains(message), qPrintable(e.userText()));
        }
        QCOMPARE(cl::values(*m_db, 'D'), QStringList{"Lana Kolín"});
        // All 7 + 10 + 5 fields still hold the old value, so nothing was renamed before the
        // refusal.
        QCOMPARE(fieldsHolding("Lana Kolín").size(), 22); // nothing renamed
    }

    void renameToTheSameValueChangesNothing()
    {
        seed({"D|Lana Kolín|1"});
        seedRecords("Lana Kolín");
        // A rename to the identical value leaves one list entry and all 22 fields as they were.
        cl::rename(*m_db, 'D', "Lana Kolín", "Lana Kolín");
        QCOMPARE(cl::values(*m_db, 'D'), QStringList{"Lana Kolín"});
        QCOMPARE(fieldsHolding("Lana Kolín").size(), 22);
    }

    // The accessory update fails after the equipment update has run: nothing
    // stays renamed, and the engine's text reaches the caller.
    void failingRenameLeavesNothingRenamed()
    {
        seed({"D|Lana Kolín|1"});
        seedRecords("Lana Kolín");
        // The trigger makes the update of basic.dodavatel fail, after zz_basic has already been
        // updated within the same rename.
        tztest::addFailingTrigger(*m_db, "no_supplier_change", "update of dodavatel", "basic", "dodavatel je uzamčen");
        try {
            cl::rename(*m_db, 'D', "Lana Kolín", "Lana Praha");
            QFAIL("the rename went through");
        } catch (const Error &e) {
            QVERIFY2(e.userText().contains("dodavatel je uzamčen"), qPrintable(e.userText()));
        }
        // The failure must not leave a transaction open.
        QVERIFY(!m_db->inTransaction());
        // zz_basic was updated before the failure and still holds the old value, so that update
        // was rolled back too.
        QCOMPARE(text("select dodavatel from zz_basic"), QStringLiteral("Lana Kolín"));
        QCOMPARE(text("select dodavatel from basic"), QStringLiteral("Lana Kolín"));
        QCOMPARE(cl::values(*m_db, 'D'), QStringList{"Lana Kolín"});
        // the list works on afterwards
        QVERIFY(cl::addValue(*m_db, 'D', "Lana Praha"));
    }

    void removeLeavesTheRecords()
    {
        // The same text in 'V' and another 'D' entry show that removal touches only the one entry
        // of the one list.
        seed({"D|O'Brien|1", "V|O'Brien|2", "D|Jiný|3"});
        seedRecords("O'Brien");
        cl::remove(*m_db, 'D', "O'Brien");
        QCOMPARE(cl::values(*m_db, 'D'), QStringList{"Jiný"});
        QCOMPARE(cl::values(*m_db, 'V'), QStringList{"O'Brien"});
        // Records keep the removed value in all 22 fields; removing only deletes the list entry.
        QCOMPARE(fieldsHolding("O'Brien").size(), 22);
    }

    void windowListsFollowTheMenu()
    {
        const QVector<cl::ListInfo> &l = cl::windowLists();
        // There are eleven lists, and their TYP letters in menu order form the string below.
        QCOMPARE(l.size(), 11);
        QString types;
        for (const cl::ListInfo &i : l)
            types += i.typ;
        QCOMPARE(types, QStringLiteral("ZVBDP12ATEO"));
        // Menu tags count from 1 along that order: tag 1 is 'Z' ("Majitel") and tag 4 is 'D'
        // (suppliers).
        QCOMPARE(cl::listForMenuTag(4)->heading, QStringLiteral("Číselník dodavatelů zařízení"));
        QCOMPARE(cl::listForMenuTag(1)->menuItem, QStringLiteral("Majitel"));
        // Tags 0 and 12 lie outside 1..11, so there is no list for them.
        QVERIFY(!cl::listForMenuTag(0));
        QVERIFY(!cl::listForMenuTag(12));
    }
};

// The tests run under a QCoreApplication, with no widgets needed.
QTEST_GUILESS_MAIN(TstCodeLists)
#include "tst_codelists.moc"
