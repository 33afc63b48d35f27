// Training events: the due list with a person due in two functions, the
// confirmation moving the trainings of one function, and the training window
// offscreen ("Potvrdit účast" keeps the event, "Zavřít" removes it).
#include "dates.h"
#include "guitest.h"
#include "mainstate.h"
#include "personrules.h"
#include "trainingevent.h"
#include "trainingwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

using namespace tz::per;
using tz::db::Params;

static QDate d(const char *text)
{
    return tz::parseDate(QString::fromLatin1(text));
}

class TstTraining : public QObject, public DemoProgramFolder
{
    Q_OBJECT

    PromptRecorder m_prompts;

    QList<int> dueOn(const QDate &day)
    {
        m_dm->setSelectedCompany(999);
        tz::app::MainState st(*m_dm);
        st.setRegister(tz::app::MainState::registerNames()[2]);
        st.setPage(tz::app::Page::Planning);
        st.setPlanDate(day);
        st.refresh();
        return personsOfDueList(*st.planningList());
    }
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }
    FunctionRow functionRow(int osId, const QString &druh)
    {
        for (const FunctionRow &r : readFunctionRows(*m_db, osId))
            if (r.druh == druh)
                return r;
        return {};
    }

private Q_SLOTS:
    void init()
    {
        openDemo(QStringLiteral("training"));
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    // Person 1 is due in two functions: one participant row, the event stored whole.
    void dueListPersonInTwoFunctions()
    {
        const QDate day = d("01.01.2028");
        const int dueRows = count(QStringLiteral("select count(*) from l_zarazeni where Skoleni_plan<=:d or Prohlidka_plan<=:d "
                                                 "or Skoleni_plan is null or Prohlidka_plan is null"),
                                  Params{{"d", day}});
        const QList<int> persons = dueOn(day);
        QVERIFY(dueRows > persons.size()); // the list holds person 1 twice
        QCOMPARE(persons.count(1), 1);
        const int id = createTrainingEvent(*m_db, persons + QList<int>{1});
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni where skoleni_id=:i"), Params{{"i", id}}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast where skoleni_id=:i"), Params{{"i", id}}),
                 int(persons.size()));
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast where skoleni_id=:i and Os_id=1"),
                       Params{{"i", id}}),
                 1);
    }

    // The confirmation: last training = "od", next = "od" + 30 days per month.
    void confirmMovesTheFunction_data()
    {
        QTest::addColumn<QString>("druh");
        QTest::addColumn<QDate>("od");
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<QDate>("nextJ");
        QTest::addColumn<int>("moved");
        QTest::newRow("12 months are 360 days") << "J" << d("01.03.2006") << QVariant(12) << d("24.02.2007") << 2;
        QTest::newRow("no interval, no next date") << "J" << d("01.03.2006") << QVariant() << QDate() << 2;
        QTest::newRow("a function nobody holds") << "R" << d("01.03.2006") << QVariant(12) << d("01.04.2027") << 0;
        QTest::newRow("no function chosen") << "" << d("01.03.2006") << QVariant(12) << d("01.04.2027") << 0;
    }
    void confirmMovesTheFunction()
    {
        QFETCH(QString, druh);
        QFETCH(QDate, od);
        QFETCH(QVariant, interval);
        QFETCH(QDate, nextJ);
        QFETCH(int, moved);
        m_db->exec(QStringLiteral("update l_zarazeni set Skoleni_interval=:i where Os_id=1 and Druh='J'"),
                   Params{{"i", interval}});
        const FunctionRow vBefore = functionRow(1, QStringLiteral("V"));
        const int id = createTrainingEvent(*m_db, {1, 2, 3});
        TrainingEventData data;
        data.druh = druh;
        data.od = od;
        QCOMPARE(confirmTrainingEvent(*m_db, id, data), moved);
        const FunctionRow j = functionRow(1, QStringLiteral("J"));
        QCOMPARE(j.skoleniPlan, nextJ);
        if (moved > 0)
            QCOMPARE(j.skoleni, od);
        QCOMPARE(functionRow(1, QStringLiteral("V")), vBefore); // the other function stays
        QCOMPARE(functionRow(2, QStringLiteral("V")).skoleni, d("01.02.2026")); // holds no J
        QCOMPARE(readTrainingEvent(*m_db, id).od, od);
    }

    // The window: the certificate numbers of the chosen function, a pass mark
    // stored at once, "Potvrdit účast" keeping or "Zavřít" removing the event.
    void trainingWindow_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Potvrdit účast") << true;
        QTest::newRow("Zavřít") << false;
    }
    void trainingWindow()
    {
        QFETCH(bool, confirm);
        const int events = count(QStringLiteral("select count(*) from l_skoleni"));
        const QList<int> persons = dueOn(d("01.01.2028"));
        bool checked = false;
        whenModal<TfSkoleni>(this, [&](TfSkoleni *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Školení"));
            QCOMPARE(w->participantCount(), int(persons.size()));
            w->functionCombo()->setCurrentIndex(w->functionCombo()->findData(QStringLiteral("J")));
            for (int i = 0; i < w->participantCount(); ++i)
                if (w->participant(i).osId == 1) {
                    QCOMPARE(w->certificateEdit(i)->text(), QStringLiteral("J-334"));
                    w->passBox(i)->click();
                    checked = count(QStringLiteral("select vyhovel from l_skoleni_ucast where skoleni_id=:i and Os_id=1"),
                                    Params{{"i", w->skoleniId()}})
                        == 1;
                } else if (w->participant(i).osId == 2) {
                    QVERIFY(w->certificateEdit(i)->text().isEmpty()); // holds no J
                }
            w->odEdit()->setText(QStringLiteral("1.3.2026"));
            if (confirm)
                QVERIFY(w->PotvrditClick());
            else
                w->ZavritClick();
        });
        QCOMPARE(runTrainingEvent(nullptr, *m_db, persons), confirm);
        QVERIFY(checked);
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni")), events + (confirm ? 1 : 0));
        const FunctionRow j = functionRow(1, QStringLiteral("J"));
        if (confirm) {
            QCOMPARE(j.skoleni, d("01.03.2026"));
            QCOMPARE(j.skoleniPlan, d("24.02.2027"));
            QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast where vyhovel=1")), 1);
        } else {
            QCOMPARE(j.skoleni, d("01.04.2026"));
            QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast")), 0);
        }
    }

    // The window for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        const int id = createTrainingEvent(*m_db, dueOn(d("01.01.2028")));
        TfSkoleni w(*m_db, id);
        w.functionCombo()->setCurrentIndex(w.functionCombo()->findData(QStringLiteral("J")));
        w.odEdit()->setText(QStringLiteral("1.3.2026"));
        if (w.participantCount() > 0)
            w.passBox(0)->click();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(100);
        QVERIFY(w.grab().save(dir + "/training-window.png"));
        w.ZavritClick();
    }

    // A date that is not a date keeps the window open and changes nothing.
    void badEventDateRefused()
    {
        const int id = createTrainingEvent(*m_db, {1});
        TfSkoleni w(*m_db, id);
        w.functionCombo()->setCurrentIndex(w.functionCombo()->findData(QStringLiteral("J")));
        w.odEdit()->setText(QStringLiteral("31.4.2026"));
        QVERIFY(!w.PotvrditClick());
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages[0].contains(QStringLiteral("není platné datum (pole od)")));
        QCOMPARE(functionRow(1, QStringLiteral("J")).skoleni, d("01.04.2026"));
    }

    // The command line: the event over the day's due list, wrong arguments refused.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("events");
        QTest::newRow("one pass mark") << QStringList{"--function", "J", "--date", "1.1.2028", "--pass", "1"} << 0
                                       << QStringLiteral("účastníků 3, vyhovělo 1, posunuto školení 2") << 1;
        QTest::newRow("one company") << QStringList{"--function", "V", "--date", "1.1.2028", "--firma", "1"} << 0
                                     << QStringLiteral("účastníků 2, vyhovělo 0, posunuto školení 2") << 1;
        QTest::newRow("unknown function") << QStringList{"--function", "Q", "--date", "1.1.2028"} << 2
                                          << QStringLiteral("Neznámá funkce: Q") << 0;
        QTest::newRow("pass of someone not listed") << QStringList{"--function", "J", "--date", "1.1.2028", "--pass", "77"}
                                                    << 2 << QStringLiteral("Osoba č. 77 není") << 0;
        QTest::newRow("bad date") << QStringList{"--function", "J", "--date", "31.2.2028"} << 2 << QString() << 0;
    }
    void commandLine()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(int, events);
        const QString dir = m_tmp->filePath(QStringLiteral("cli"));
        QProcess init;
        init.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("init"), dir, QStringLiteral("--demo")});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        QProcess p;
        p.start(QStringLiteral(TAVOZZ_CLI), QStringList{QStringLiteral("training"), dir} + options);
        QVERIFY(p.waitForFinished(30000));
        const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(all.contains(printed), qPrintable(all));
        tz::db::Database db(QStringLiteral("trainingcli"));
        db.openSqlite(dir);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from l_skoleni")).toInt(), events);
        db.close();
    }
};

QTEST_MAIN(TstTraining)
#include "tst_training.moc"
