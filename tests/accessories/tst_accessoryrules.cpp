// Accessory rules without widgets: picture names, next due dates, periods,
// the capacity table, and the partner variant's test values and price.
#include "accessoryrules.h"
#include "datadir.h"
#include "inspectionresult.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::acc;
using namespace tz::db;

// Table-driven Qt tests of the accessory rules that need no window; only capacityLookupIsExact
// opens a database, in a temporary directory that is removed when the test ends.
class TstAccessoryRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both vocabularies of stored results read as the same three results.
    void storedResultsOfBothVocabularies_data()
    {
        // The stored value is a QVariant so that null, empty and padded text can be fed in exactly
        // as a database column would give them.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("conclusion");
        QTest::addColumn<QString>("massWord");
        QTest::newRow("Vyhovuje") << QVariant("Vyhovuje") << "Vyhovuje" << "Vyhověl";
        QTest::newRow("Vyhověl") << QVariant("Vyhověl") << "Vyhovuje" << "Vyhověl";
        QTest::newRow("Nevyhovuje") << QVariant("Nevyhovuje") << "Nevyhovuje" << "Nevyhověl";
        QTest::newRow("Nevyhověl") << QVariant("Nevyhověl") << "Nevyhovuje" << "Nevyhověl";
        QTest::newRow("Opraven") << QVariant("Opraven") << "Opraven" << "Opraven";
        // Surrounding blanks and letter case are ignored, so " vyhověl  " is read as the
        // past-tense result and concludes as "Vyhovuje".
        QTest::newRow("blanks and case") << QVariant(" vyhověl  ") << "Vyhovuje" << "Vyhověl";
        // Null, empty and unrecognised text all give an empty conclusion and an empty mass word,
        // rather than a guessed result.
        QTest::newRow("null") << QVariant() << "" << "";
        QTest::newRow("empty") << QVariant("") << "" << "";
        QTest::newRow("other text") << QVariant("Vyhovuje s výhradou") << "" << "";
    }
    void storedResultsOfBothVocabularies()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, conclusion);
        QFETCH(QString, massWord);
        QCOMPARE(inspectionResultConclusion(stored), conclusion);
        // massResultWord is fed the parsed result, not the stored text, so both vocabularies must
        // first map onto the same result.
        QCOMPARE(massResultWord(inspectionResult(stored)), massWord);
    }

    void protocolNumbers_data()
    {
        QTest::addColumn<QVariant>("own");
        QTest::addColumn<QVariant>("datum");
        QTest::addColumn<QString>("number");
        QTest::newRow("own number") << QVariant(17) << QVariant("2026-06-10") << "17";
        // With no own number, the number is built from the kind letter, the second argument and
        // the date as yyyyMMdd: "R", 41 and 2026-06-10 give "R41/20260610".
        QTest::newRow("none: the key") << QVariant() << QVariant("2026-06-10") << "R41/20260610";
        // Zero counts as no own number, and a QDate is accepted as well as ISO text.
        QTest::newRow("zero: the key") << QVariant(0) << QVariant(QDate(2026, 6, 10)) << "R41/20260610";
        // Without a date no key can be built, so the number is empty.
        QTest::newRow("no date") << QVariant() << QVariant() << "";
    }
    void protocolNumbers()
    {
        QFETCH(QVariant, own);
        QFETCH(QVariant, datum);
        QFETCH(QString, number);
        // Only the own number and the date vary here; the kind and the second argument are fixed
        // at "R" and 41.
        QCOMPARE(accessoryProtocolNumber(own, QVariant("R"), QVariant(41), datum), number);
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("trida");
        QTest::addColumn<QString>("name");
        QTest::newRow("chain 3 in 8S") << "R" << 3 << "8S" << "I3V";
        QTest::newRow("chain 3 in 10") << "R" << 3 << "10" << "I310";
        QTest::newRow("chain 3 in M24") << "R" << 3 << "M24" << "I324";
        QTest::newRow("chain 2 in 10") << "R" << 2 << "10" << "I210";
        QTest::newRow("chain 5 in M24") << "R" << 5 << "M24" << "In24";
        // For this combination only the type part of the name is produced and no class suffix is
        // added.
        QTest::newRow("chain 1 in 8: no suffix") << "R" << 1 << "8" << "I1";
        QTest::newRow("chain 6 in 10V") << "R" << 6 << "10V" << "IV1V";
        QTest::newRow("chain 9 without class") << "R" << 9 << "" << "IL24";
        // Chain types outside 1 to 9 have no picture and give an empty name.
        QTest::newRow("chain 0: none") << "R" << 0 << "8" << "";
        QTest::newRow("chain 10: none") << "R" << 10 << "8" << "";
        QTest::newRow("rope 8") << "L" << 8 << "1770" << "IL8";
        QTest::newRow("textile 0: none") << "X" << 0 << "8" << "";
        // For textiles the class argument has no effect on the name.
        QTest::newRow("textile 1 ignores class") << "X" << 1 << "8S" << "Ix1";
        QTest::newRow("clamp 5") << "S" << 5 << "" << "Is5";
        QTest::newRow("clamp 6: none") << "S" << 6 << "" << "";
        QTest::newRow("spreader beam 4") << "T" << 4 << "" << "IT4";
        QTest::newRow("other 6") << "J" << 6 << "" << "IJ6";
        // A kind letter outside the kind table gives no picture name.
        QTest::newRow("unknown kind") << "Q" << 1 << "" << "";
    }
    void pictureNames()
    {
        QFETCH(QString, kind);
        QFETCH(int, typ);
        QFETCH(QString, trida);
        QFETCH(QString, name);
        QCOMPARE(standardPictureName(kind, typ, trida), name);
    }

    void kindTable()
    {
        // The table holds exactly the six kinds that the loop below walks.
        QCOMPARE(accessoryKinds().size(), 6);
        for (const char *l : {"R", "L", "X", "S", "T", "J"}) {
            const AccessoryKind *k = kindByLetter(QString::fromLatin1(l));
            QVERIFY(k);
            // Each kind must round-trip through its form class to the same table entry, so two
            // kinds must not share a form class.
            QCOMPARE(kindByForm(k->formClass), k);
            // The kind's display name must match the one the data module gives for the same
            // letter.
            QCOMPARE(k->name, TDM::kindName(k->letter));
        }
        // only chains and textiles carry the thorough inspection; only these look capacities up
        QCOMPARE(kindByLetter("R")->period3Choices, (QList<int>{36, 24, 12}));
        QVERIFY(kindByLetter("L")->period3Choices.isEmpty());
        QVERIFY(kindByLetter("X")->lookup == LookupNever);
        QVERIFY(kindByLetter("R")->lookup & LookupOnNumbers);
        QVERIFY(kindByLetter("T")->lookup & LookupOnNumbers);
        QVERIFY(!(kindByLetter("L")->lookup & LookupOnNumbers));
        QCOMPARE(kindByLetter("R")->typeHints.size(), 9);
        QCOMPARE(kindByLetter("S")->typeHints.at(2), QStringLiteral("Horiz. svěrka (IPHGZ,  IPHGUZ, IPBHZ...)"));
    }

    void nextDates_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("inService");
        QTest::addColumn<QVariant>("period");
        // An invalid expected date means nextDueDate returns no value, so an existing next date is
        // not overwritten.
        QTest::addColumn<QDate>("expected");   // invalid: the next date stays
        const QDate none;
        QTest::newRow("31.1. + 12") << QDate(2005, 1, 31) << none << QVariant(12) << QDate(2006, 1, 31);
        // Adding months clamps to the end of a shorter month: 31 August plus 6 months gives 28
        // February 2006, not a date in March.
        QTest::newRow("31.8. + 6 to February") << QDate(2005, 8, 31) << none << QVariant(6) << QDate(2006, 2, 28);
        QTest::newRow("31.12. + 3") << QDate(2004, 12, 31) << none << QVariant(3) << QDate(2005, 3, 31);
        QTest::newRow("31.5. + 36") << QDate(2005, 5, 31) << none << QVariant(36) << QDate(2008, 5, 31);
        QTest::newRow("31.7. + 9 to April") << QDate(2005, 7, 31) << none << QVariant(9) << QDate(2006, 4, 30);
        // 29 February 2004 plus 36 months lands in a non-leap year, so it becomes 28 February
        // 2007.
        QTest::newRow("29.2. + 36") << QDate(2004, 2, 29) << none << QVariant(36) << QDate(2007, 2, 28);
        QTest::newRow("30.11. + 3") << QDate(2004, 11, 30) << none << QVariant(3) << QDate(2005, 2, 28);
        // With no last inspection, the period counts from the date the accessory went into
        // service.
        QTest::newRow("from service date") << none << QDate(2004, 10, 10) << QVariant(12) << QDate(2005, 10, 10);
        // With neither date, the count starts from the "today" passed to nextDueDate (10 December
        // 2026), giving 10 December 2027.
        QTest::newRow("from today") << none << none << QVariant(12) << QDate(2027, 12, 10);
        QTest::newRow("empty period keeps") << QDate(2005, 1, 31) << none << QVariant() << none;
        // Text holding only blanks is treated like an empty period.
        QTest::newRow("blank text period keeps") << QDate(2005, 1, 31) << none << QVariant(" ") << none;
        // A period stored as text is converted to a number, so "24" adds two years.
        QTest::newRow("period as text") << QDate(2005, 1, 31) << none << QVariant("24") << QDate(2007, 1, 31);
    }
    void nextDates()
    {
        QFETCH(QDate, last);
        QFETCH(QDate, inService);
        QFETCH(QVariant, period);
        QFETCH(QDate, expected);
        // "Today" is passed in explicitly so the "from today" row does not depend on the clock.
        const auto got = nextDueDate(last, inService, period, QDate(2026, 12, 10));
        // Compares presence first, so a missing result and a wrong date fail differently.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected);
    }

    void periodsBelowOneAreRefused_data()
    {
        QTest::addColumn<QVariant>("period");
        QTest::addColumn<bool>("refused");
        QTest::newRow("-3") << QVariant(-3) << true;
        QTest::newRow("0") << QVariant(0) << true;
        QTest::newRow("abc") << QVariant("abc") << true;
        QTest::newRow("1") << QVariant(1) << false;
        // An empty period is not a problem to report; it only leaves the date unchanged, as in
        // nextDates.
        QTest::newRow("empty") << QVariant() << false;
    }
    void periodsBelowOneAreRefused()
    {
        QFETCH(QVariant, period);
        QFETCH(bool, refused);
        // periodProblem returns a message, and any non-empty message means the period is refused.
        QCOMPARE(!periodProblem(period).isEmpty(), refused);
        // A refused period must also yield no next date, so nextDueDate cannot compute a date from
        // an input that periodProblem rejects.
        if (refused)
            QVERIFY(!nextDueDate(QDate(2005, 1, 31), {}, period, QDate(2026, 1, 1)));
    }

    void capacityLookupIsExact()
    {
        QTemporaryDir tmp;
        Database db(QStringLiteral("cap"));
        db.openSqlite(tmp.path());
        installSchema(db);
        TDM dm(&db);
        // A company must be selected before the view is opened and a row appended.
        dm.setSelectedCompany(1);
        dm.BasicView.open();
        dm.BasicView.append();
        Dataset &v = dm.BasicView;
        v.setFieldValue("DRUH", "R");
        v.setFieldValue("TYP", 2);
        v.setFieldValue("JAK_TRIDA", "8");
        v.setFieldValue("PRUMER", 10);
        // Kind R, type 2, class "8" and diameter 10 match a row of the capacity table, which fills
        // NOSNOST_1 with 6300 and NOSNOST_3 with 3150.
        QVERIFY(lookupCapacity(dm.Nosnosti, v));
        QCOMPARE(v.field("NOSNOST_1")->asFloat(), 6300.0);
        QCOMPARE(v.field("NOSNOST_3")->asFloat(), 3150.0);
        // no partial or case-blind match: the typed capacities stay
        v.setFieldValue("NOSNOST_1", 1234);
        // Class "8s" differs from "8" only in case, and the lookup must not match it.
        v.setFieldValue("JAK_TRIDA", "8s");
        QVERIFY(!lookupCapacity(dm.Nosnosti, v));
        QCOMPARE(v.field("NOSNOST_1")->asFloat(), 1234.0);
        v.setFieldValue("JAK_TRIDA", "8");
        // Diameter 10.5 is not rounded to 10, so no row matches.
        v.setFieldValue("PRUMER", 10.5);
        QVERIFY(!lookupCapacity(dm.Nosnosti, v));
        // After cancel the view is browsing again, and the lookup must not write into it.
        v.cancel();
        // a browsing row is never changed
        QVERIFY(!lookupCapacity(dm.Nosnosti, v));
    }

    void partnerTestValues()
    {
        // 13 mm, no hook, master link, 4 legs
        TestValues t = testValues(13, false, true, 4);
        QCOMPARE(t.proud5.value(), 380.0);
        QCOMPARE(t.tloustka1.value(), 32.0);
        QCOMPARE(t.proud1.value(), 850.0);
        QVERIFY(!t.tloustka4 && !t.proud4);
        // two legs take the other table; a hook adds the end part
        t = testValues(8, true, true, 2);
        QCOMPARE(t.tloustka1.value(), 16.0);
        QCOMPARE(t.proud1.value(), 410.0);
        QCOMPARE(t.tloustka4.value(), 29.0);
        QCOMPARE(t.proud4.value(), 760.0);
        // a diameter outside the tables changes nothing
        t = testValues(12, true, true, 1);
        QVERIFY(!t.proud5 && !t.tloustka1 && !t.proud1 && !t.tloustka4 && !t.proud4);
    }

    void partnerPrices_data()
    {
        QTest::addColumn<double>("delka");
        QTest::addColumn<int>("price");
        QTest::newRow("3.5 m: two further metres") << 3.5 << 700;
        QTest::newRow("2.2 m: one") << 2.2 << 600;
        QTest::newRow("2 m: none") << 2.0 << 500;
        QTest::newRow("1 m: none") << 1.0 << 500;
        QTest::newRow("3.1 m") << 3.1 << 700;
        QTest::newRow("4.1 m like 3.1 m") << 4.1 << 800;
        QTest::newRow("5.1 m") << 5.1 << 900;
        QTest::newRow("3.0 m") << 3.0 << 600;
        QTest::newRow("2.6 m") << 2.6 << 600;
    }
    void partnerPrices()
    {
        QFETCH(double, delka);
        QFETCH(int, price);
        // The table shows the base price 500 covering up to 2 m, plus 100 for each started metre
        // beyond: 3.5 m is 1.5 m over, which rounds up to 2 and gives 700, and 3.0 m gives 600.
        QCOMPARE(partnerPrice(500, 100, delka), price);
    }
};

// Runs without a GUI application, as none of these tests creates a widget.
QTEST_GUILESS_MAIN(TstAccessoryRules)
#include "tst_accessoryrules.moc"
