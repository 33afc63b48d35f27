// The person rules: next training and medical check from the last date and
// the interval, the next training of a training event, the remembered last
// date, the birth date from the birth number, and the function rows stored.
#include "datadir.h"
#include "dates.h"
#include "personrules.h"
#include "program.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tz::per;
using tz::db::Params;

// Same helper as in the form test: a day.month.year literal read through tz::parseDate.
static QDate d(const char *text)
{
    return tz::parseDate(QString::fromLatin1(text));
}

class TstPersonRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // A new database per test, over a new temporary directory, filled with demo data in init.
    std::unique_ptr<tz::db::Database> m_db;

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<tz::db::Database>(QStringLiteral("personrules"));
        tz::app::openDataDirectory(*m_db, tz::app::ProgramFolder(m_tmp->path()), true);
        tz::db::loadDemoData(*m_db);
    }
    void cleanup()
    {
        // The database is released before the temporary directory that holds its data directory is
        // removed.
        m_db.reset();
        m_tmp.reset();
    }

    void nextByMonths_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("next");
        // February 2006 has 28 days, so the 31st is cut back to 28.02.2006.
        QTest::newRow("31.8. + 6 -> end of February") << d("31.08.2005") << 6 << d("28.02.2006");
        // 24 months land in August again, which has a 31st, so the day is kept.
        QTest::newRow("31.8. + 24 -> same day") << d("31.08.2005") << 24 << d("31.08.2007");
        QTest::newRow("February of a leap year is 28") << d("31.01.2024") << 1 << d("28.02.2024");
        // April has 30 days, so 31.03. plus one month gives 30.04.
        QTest::newRow("31.3. + 1 -> 30.4.") << d("31.03.2006") << 1 << d("30.04.2006");
        QTest::newRow("31.5. + 4 -> 30.9.") << d("31.05.2006") << 4 << d("30.09.2006");
        QTest::newRow("over the year end") << d("15.11.2006") << 3 << d("15.02.2007");
        // 30.12.2005 plus 14 months is February 2007, which has 28 days, so the result is
        // 28.02.2007.
        QTest::newRow("14 months from December") << d("30.12.2005") << 14 << d("28.02.2007");
        QTest::newRow("36 months") << d("01.05.2024") << 36 << d("01.05.2027");
        // An empty last date, a zero interval or a negative interval each give an invalid date.
        QTest::newRow("empty last date") << QDate() << 12 << QDate();
        QTest::newRow("empty interval") << d("01.05.2024") << 0 << QDate();
        QTest::newRow("negative interval") << d("01.05.2024") << -3 << QDate();
    }
    void nextByMonths()
    {
        QFETCH(QDate, last);
        QFETCH(int, months);
        QFETCH(QDate, next);
        QCOMPARE(tz::per::nextByMonths(last, months), next);
    }

    void nextTrainingOfEvent_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("next");
        // For a training event a month counts as 30 days: 12 months are 360 days, and 01.03.2006
        // plus 360 days is 24.02.2007.
        QTest::newRow("12 months are 360 days") << d("01.03.2006") << 12 << d("24.02.2007");
        // 31.01.2006 plus 30 days passes 28.02.2006 and ends on 02.03.2006.
        QTest::newRow("one month is 30 days") << d("31.01.2006") << 1 << d("02.03.2006");
        // 15.02.2024 plus 30 days crosses 29.02.2024 and ends on 16.03.2024.
        QTest::newRow("over a leap day") << d("15.02.2024") << 1 << d("16.03.2024");
        QTest::newRow("no interval") << d("01.03.2006") << 0 << QDate();
        QTest::newRow("no last training") << QDate() << 12 << QDate();
    }
    void nextTrainingOfEvent()
    {
        QFETCH(QDate, last);
        QFETCH(int, months);
        QFETCH(QDate, next);
        QCOMPARE(tz::per::nextTrainingOfEvent(last, months), next);
    }

    void lastDateChanged_data()
    {
        QTest::addColumn<QDate>("remembered");
        QTest::addColumn<QDate>("typed");
        QTest::addColumn<bool>("changed");
        const QDate today = QDate::currentDate();
        // A date counts as changed only when the typed date is valid and differs from the
        // remembered one; clearing the edit counts as unchanged.
        QTest::newRow("today typed into an empty edit") << QDate() << today << true;
        QTest::newRow("a date typed into an empty edit") << QDate() << d("01.02.2020") << true;
        QTest::newRow("unchanged") << d("01.02.2020") << d("01.02.2020") << false;
        QTest::newRow("another date") << d("01.02.2020") << d("02.02.2020") << true;
        QTest::newRow("cleared") << d("01.02.2020") << QDate() << false;
        QTest::newRow("still empty") << QDate() << QDate() << false;
    }
    void lastDateChanged()
    {
        QFETCH(QDate, remembered);
        QFETCH(QDate, typed);
        QFETCH(bool, changed);
        QCOMPARE(tz::per::lastDateChanged(remembered, typed), changed);
    }

    void birthDate_data()
    {
        QTest::addColumn<QString>("rc");
        QTest::addColumn<QDate>("born");
        // Month 53 minus 50 gives March, so the birth date is 12.03.1975.
        QTest::newRow("woman: month minus 50") << "755312/1234" << d("12.03.1975");
        // Year 05 becomes 1905, because the century is always 19.
        QTest::newRow("century always 19") << "051201/123" << d("01.12.1905");
        // The ten digits without a slash are accepted as well.
        QTest::newRow("man") << "7806120001" << d("12.06.1978");
        // Too few digits, non-digits, month 40 and 31 February each give an invalid date.
        QTest::newRow("shorter than six") << "75531" << QDate();
        QTest::newRow("not digits") << "ab0101" << QDate();
        QTest::newRow("no such month") << "754012" << QDate();
        QTest::newRow("no such day") << "750231" << QDate();
    }
    void birthDate()
    {
        QFETCH(QString, rc);
        QFETCH(QDate, born);
        QCOMPARE(birthDateFromRc(rc), born);
    }

    void shownFunctionsInCatalogueOrder()
    {
        const QVector<FunctionDef> f = shownFunctions(*m_db);
        QStringList codes;
        for (const FunctionDef &x : f)
            codes << x.druh;
        // K exists but is not shown; V comes first and offers a certificate, a training and a
        // medical check.
        QVERIFY(!codes.contains(QStringLiteral("K"))); // not shown
        QCOMPARE(codes.first(), QStringLiteral("V"));
        QCOMPARE(f.first().nazev, QStringLiteral("Vazači"));
        QVERIFY(f.first().prukaz && f.first().skoleni && f.first().prohlidka);
    }

    // What the form shows is stored: held rows updated or inserted, offered
    // functions not held deleted, other functions left alone.
    void saveFunctionRows_data()
    {
        QTest::addColumn<int>("osId");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("stored");
        // Person 2 holds V and J, and R is offered but not held, so R is not stored.
        QTest::newRow("one added") << 2 << QStringList{"V", "J"} << QStringList{"V", "J", "R"} << QStringList{"J", "V"};
        QTest::newRow("one removed") << 1 << QStringList{"J"} << QStringList{"V", "J"} << QStringList{"J"};
        // Person 1 holds J and V; only V is offered and not held, so V is deleted and J, not
        // offered, stays.
        QTest::newRow("not offered stays") << 1 << QStringList{} << QStringList{"V"} << QStringList{"J"};
        QTest::newRow("all removed") << 2 << QStringList{} << QStringList{"V", "J"} << QStringList{};
    }
    void saveFunctionRows()
    {
        QFETCH(int, osId);
        QFETCH(QStringList, held);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, stored);
        QVector<FunctionRow> rows;
        for (const QString &c : held) {
            FunctionRow r;
            r.druh = c;
            r.skoleni = d("01.03.2026");
            r.skoleniInterval = 12;
            // 01.03.2026 plus 12 months is 01.03.2027, the next training checked after the rows
            // are read back.
            r.skoleniPlan = tz::per::nextByMonths(r.skoleni, 12);
            rows << r;
        }
        tz::per::saveFunctionRows(*m_db, osId, rows, offered);
        const QVector<FunctionRow> back = readFunctionRows(*m_db, osId);
        QStringList codes;
        for (const FunctionRow &r : back)
            codes << r.druh;
        QCOMPARE(codes, stored);
        for (const FunctionRow &r : back)
            if (held.contains(r.druh)) {
                QCOMPARE(r.skoleni, d("01.03.2026"));
                QCOMPARE(r.skoleniPlan, d("01.03.2027"));
                // The medical check was never set and must come back empty rather than filled in.
                QCOMPARE(r.prohlidka, QDate()); // empty stays empty
            }
    }

    // Two rows without a certificate number: the certificate goes to the row
    // of the person and function named, never to the other one.
    void certificateByPersonAndFunction_data()
    {
        QTest::addColumn<QString>("druh");
        QTest::addColumn<QString>("other");
        QTest::newRow("first row") << "J" << "V";
        QTest::newRow("second row") << "V" << "J";
    }
    void certificateByPersonAndFunction()
    {
        QFETCH(QString, druh);
        QFETCH(QString, other);
        // With both numbers cleared, the rows can be told apart only by person and function.
        m_db->exec(QStringLiteral("update l_zarazeni set prukaz=null where Os_id=1"));
        Certificate c;
        c.prukaz = QStringLiteral("NEW-1");
        c.rozsah = QStringLiteral("do 5 t");
        c.datum = d("01.02.2026");
        c.platnost = d("01.02.2031");
        QVERIFY(writeCertificate(*m_db, 1, druh, c));
        Certificate back, untouched;
        QVERIFY(readCertificate(*m_db, 1, druh, &back));
        QCOMPARE(back, c);
        QVERIFY(readCertificate(*m_db, 1, other, &untouched));
        QCOMPARE(untouched, Certificate());
        // Person 1 does not hold R, so nothing is written and false is returned.
        QVERIFY(!writeCertificate(*m_db, 1, QStringLiteral("R"), c)); // not held: nothing written
        // nullptr is passed as the output because only the result is checked.
        QVERIFY(!readCertificate(*m_db, 1, QStringLiteral("R"), nullptr));
    }
};

QTEST_GUILESS_MAIN(TstPersonRules)
#include "tst_personrules.moc"
