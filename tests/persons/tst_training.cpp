// Training events: the due list with a person due in two functions, the
// confirmation moving the trainings of one function, and the training window
// offscreen ("Potvrdit účast" keeps the event, "Zavřít" removes it).
#include "dates.h"
#include "guitest.h"
#include "mainstate.h"
#include "personrules.h"
#include "rows.h"
#include "trainingevent.h"
#include "trainingwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

using namespace tz::per;
using tz::db::Params;

// Parses a day written as text through tz::parseDate, so the data rows below can give dates in the
// same "dd.mm.yyyy" form the program reads.
static QDate d(const char *text)
{
    return tz::parseDate(QString::fromLatin1(text));
}

// A QtTest suite over a demo program folder. m_dm, m_db and m_tmp, and openDemo and closeDemo, are
// used here without being declared in this class, so they come through DemoProgramFolder.
class TstTraining : public QObject, public DemoProgramFolder
{
    Q_OBJECT

    PromptRecorder m_prompts;

    // Builds the planning view the way the main window does and returns the person ids of its due
    // list for `day`. Company 999 is selected on m_dm before the MainState is built on it. The
    // register, page and date are all set before refresh(), which fills the list.
    QList<int> dueOn(const QDate &day)
    {
        m_dm->setSelectedCompany(999);
        tz::app::MainState st(*m_dm);
        st.setRegister(tz::app::MainState::registerNames()[2]);
        st.setPage(tz::app::Page::Planning);
        st.setPlanDate(day);
        st.refresh();
        // The returned ids hold each person once, even when a person is due in several functions
        // (see dueListPersonInTwoFunctions).
        return personsOfDueList(*st.planningList());
    }
    // Runs a query that returns one value and reads it as an int; used for every row count below.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }
    // The first function row of person `osId` whose druh matches. Returns a default FunctionRow
    // when the person does not hold that function, so a comparison against it still works.
    FunctionRow functionRow(int osId, const QString &druh)
    {
        for (const FunctionRow &r : readFunctionRows(*m_db, osId))
            if (r.druh == druh)
                return r;
        return {};
    }

private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so each case starts on a
    // fresh copy of the "training" demo. Installing the recorder captures the program's messages
    // in m_prompts.messages.
    void init()
    {
        openDemo(QStringLiteral("training"));
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    // Person 1 is due in two functions: one participant row, the event stored whole.
    void dueListPersonInTwoFunctions()
    {
        // The day lies after every planned date checked here, so each function row with a past or
        // missing plan counts as due.
        const QDate day = d("01.01.2028");
        const int dueRows = count(QStringLiteral("select count(*) from l_zarazeni where Skoleni_plan<=:d or Prohlidka_plan<=:d "
                                                 "or Skoleni_plan is null or Prohlidka_plan is null"),
                                  Params{{"d", day}});
        const QList<int> persons = dueOn(day);
        // Strictly more due rows than persons means at least one person has two due rows, yet the
        // list gives person 1 only once.
        QVERIFY(dueRows > persons.size()); // the list holds person 1 twice
        QCOMPARE(persons.count(1), 1);
        // Person 1 is passed a second time on purpose. The participant count below must still
        // equal the list size, so a duplicate id makes no second participant row.
        const int id = createTrainingEvent(*m_db, persons + QList<int>{1});
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni where skoleni_id=:i"), Params{{"i", id}}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast where skoleni_id=:i"), Params{{"i", id}}),
                 int(persons.size()));
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast where skoleni_id=:i and Os_id=1"),
                       Params{{"i", id}}),
                 1);
    }

    // The confirmation moves the function of those who passed: last training =
    // "od", next = "od" + 30 days per month; those who did not pass stay due,
    // and a stored last training later than the event is not moved back.
    // Persons 1 (J since 1.4.2026) and 3 (J since 10.12.2025) hold J, 2 does not.
    void confirmMovesTheFunction_data()
    {
        QTest::addColumn<QString>("druh");
        QTest::addColumn<QDate>("od");
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<QList<int>>("passed");
        QTest::addColumn<QDate>("lastJ1");
        QTest::addColumn<QDate>("nextJ1");
        QTest::addColumn<QDate>("lastJ3");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("notPassed");
        QTest::addColumn<int>("newerKept");
        // The stored J rows of the demo: person 1's last training and its planned next one, and
        // person 3's last training. A row expecting these values expects no move.
        const QDate j1 = d("01.04.2026"), p1 = d("01.04.2027"), j3 = d("10.12.2025");
        // Person 1's J interval is set to 12 below. 12 × 30 = 360 days, and 1.5.2026 + 360 days =
        // 26.4.2027. Persons 1 and 3 both pass and hold J, so moved = 2.
        QTest::newRow("12 months are 360 days") << "J" << d("01.05.2026") << QVariant(12) << QList<int>{1, 3}
                                                << d("01.05.2026") << d("26.04.2027") << d("01.05.2026") << 2 << 0 << 0;
        // A NULL interval still moves the last training but leaves no next date. Person 2 passes
        // but holds no J, so moved stays 2 and notPassed stays 0.
        QTest::newRow("no interval, no next date") << "J" << d("01.05.2026") << QVariant() << QList<int>{1, 2, 3}
                                                   << d("01.05.2026") << QDate() << d("01.05.2026") << 2 << 0 << 0;
        // Only person 3 passes. Person 1 keeps both stored dates and counts as not passed; person
        // 2 is counted nowhere because he holds no J.
        QTest::newRow("only who passed moves") << "J" << d("01.05.2026") << QVariant(12) << QList<int>{3} << j1 << p1
                                               << d("01.05.2026") << 1 << 1 << 0;
        QTest::newRow("nobody passed") << "J" << d("01.05.2026") << QVariant(12) << QList<int>{} << j1 << p1 << j3 << 0
                                       << 2 << 0;
        // The event date 1.3.2026 is earlier than person 1's last J (1.4.2026), so that row is
        // kept as newer. Person 3's 10.12.2025 is older, so only person 3 moves.
        QTest::newRow("an older event leaves a newer training") << "J" << d("01.03.2026") << QVariant(12)
                                                                << QList<int>{1, 3} << j1 << p1 << d("01.03.2026") << 1
                                                                << 0 << 1;
        // With R (held by nobody) or no function at all, every count is zero and every row stays
        // as it was, even though all three pass.
        QTest::newRow("a function nobody holds") << "R" << d("01.05.2026") << QVariant(12) << QList<int>{1, 2, 3} << j1
                                                 << p1 << j3 << 0 << 0 << 0;
        QTest::newRow("no function chosen") << "" << d("01.05.2026") << QVariant(12) << QList<int>{1, 2, 3} << j1 << p1
                                            << j3 << 0 << 0 << 0;
    }
    void confirmMovesTheFunction()
    {
        QFETCH(QString, druh);
        QFETCH(QDate, od);
        QFETCH(QVariant, interval);
        QFETCH(QList<int>, passed);
        QFETCH(QDate, lastJ1);
        QFETCH(QDate, nextJ1);
        QFETCH(QDate, lastJ3);
        QFETCH(int, moved);
        QFETCH(int, notPassed);
        QFETCH(int, newerKept);
        // Only person 1's J row gets the row's interval; an empty QVariant stores NULL. init
        // restores the demo value before the next row.
        m_db->exec(QStringLiteral("update l_zarazeni set Skoleni_interval=:i where Os_id=1 and Druh='J'"),
                   Params{{"i", interval}});
        // Snapshots taken before the event, so the rows the confirmation must not touch can be
        // compared whole afterwards.
        const FunctionRow vBefore = functionRow(1, QStringLiteral("V"));
        const FunctionRow j3Before = functionRow(3, QStringLiteral("J"));
        // All three persons take part whatever the function. Person 2 is there to show that a
        // participant without the function is counted in participants but never moved.
        const int id = createTrainingEvent(*m_db, {1, 2, 3});
        for (int os : passed)
            setPassed(*m_db, id, os, true);
        TrainingEventData data;
        data.druh = druh;
        data.od = od;
        const TrainingOutcome o = confirmTrainingEvent(*m_db, id, data);
        QCOMPARE(o.moved, moved);
        QCOMPARE(o.notPassed, notPassed);
        QCOMPARE(o.newerKept, newerKept);
        // participants counts every participant row (3), not only the holders of the function.
        QCOMPARE(o.participants, 3);
        QCOMPARE(o.passed, int(passed.size()));
        const FunctionRow j = functionRow(1, QStringLiteral("J"));
        QCOMPARE(j.skoleni, lastJ1);
        QCOMPARE(j.skoleniPlan, nextJ1);
        const FunctionRow j3 = functionRow(3, QStringLiteral("J"));
        QCOMPARE(j3.skoleni, lastJ3);
        // When person 3 is not expected to move, the whole row is compared, so its plan date and
        // interval must be untouched as well.
        if (lastJ3 == j3Before.skoleni)
            QCOMPARE(j3, j3Before); // not moved: the whole row as it was
        // An event for J must leave person 1's V row exactly as it was.
        QCOMPARE(functionRow(1, QStringLiteral("V")), vBefore); // the other function stays
        QCOMPARE(functionRow(2, QStringLiteral("V")).skoleni, d("01.02.2026")); // holds no J
        // The stored event keeps its date even when nothing was moved.
        QCOMPARE(readTrainingEvent(*m_db, id).od, od);
        // the closing message counts both sides
        const QString text = trainingOutcomeText(o, data);
        // The summary wording is checked only when a function was chosen; with no function the
        // text is not examined.
        if (!druh.isEmpty()) {
            QVERIFY2(text.contains(QStringLiteral("Posunuto poslední a příští školení (vyhověli): %1").arg(moved)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("zůstávají k proškolení (nevyhověli nebo se nezúčastnili): %1")
                                       .arg(notPassed)),
                     qPrintable(text));
            // The newer-kept line must appear exactly when some row was kept; with 0 it has to be
            // absent, not printed as 0.
            QCOMPARE(text.contains(QStringLiteral("novější než toto školení: %1").arg(newerKept)), newerKept > 0);
        }
    }

    // The window: the certificate numbers of the chosen function, a pass mark
    // stored at once, "Potvrdit účast" keeping (and moving only the person who
    // passed, never back before his last training) or "Zavřít" removing the event.
    void trainingWindow_data()
    {
        QTest::addColumn<bool>("confirm");
        // The date is text because it is typed into the window's field, in the d.m.yyyy form
        // without leading zeros.
        QTest::addColumn<QString>("od");
        QTest::addColumn<QDate>("lastJ1");
        QTest::addColumn<QDate>("nextJ1");
        QTest::addColumn<QString>("message");
        // Person 1 passes on 1.5.2026. The next date is 1.5.2026 + 360 days = 26.4.2027, the same
        // as in the 12-month row above, with the demo interval left as it is.
        QTest::newRow("Potvrdit účast") << true << "1.5.2026" << d("01.05.2026") << d("26.04.2027")
                                        << QStringLiteral("(vyhověli): 1");
        // 1.3.2026 is before person 1's last J (1.4.2026), so both dates stay and the message
        // reports one newer training kept.
        QTest::newRow("older than the last training") << true << "1.3.2026" << d("01.04.2026") << d("01.04.2027")
                                                      << QStringLiteral("školení je novější než toto školení: 1");
        // Zavřít expects the stored dates unchanged and no message at all.
        QTest::newRow("Zavřít") << false << "1.5.2026" << d("01.04.2026") << d("01.04.2027") << QString();
    }
    void trainingWindow()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, od);
        QFETCH(QDate, lastJ1);
        QFETCH(QDate, nextJ1);
        QFETCH(QString, message);
        // The event count before the run; Potvrdit účast must add exactly one event and Zavřít
        // none.
        const int events = count(QStringLiteral("select count(*) from l_skoleni"));
        const QList<int> persons = dueOn(d("01.01.2028"));
        // Person 3 is on the list, holds J and is never marked, which gives the "nevyhověli …: 1"
        // expected in the message.
        QVERIFY(persons.contains(3)); // holds J too, and does not pass
        const FunctionRow j3Before = functionRow(3, QStringLiteral("J"));
        // Set inside the callback and checked after it, because a failed QVERIFY inside the lambda
        // would only return from the lambda.
        bool checked = false;
        // Registered before runTrainingEvent below, which shows the window; the lambda then drives
        // the window while it is open.
        whenModal<TfSkoleni>(this, [&](TfSkoleni *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Školení"));
            QCOMPARE(w->participantCount(), int(persons.size()));
            // Choosing J by its item data fills the certificate column with J certificates, so
            // this must happen before the fields are read.
            w->functionCombo()->setCurrentIndex(w->functionCombo()->findData(QStringLiteral("J")));
            for (int i = 0; i < w->participantCount(); ++i)
                if (w->participant(i).osId == 1) {
                    QCOMPARE(w->certificateEdit(i)->text(), QStringLiteral("J-334"));
                    // The pass mark is read from l_skoleni_ucast while the window is still open,
                    // which shows a click is stored at once rather than on confirming.
                    w->passBox(i)->click();
                    checked = count(QStringLiteral("select vyhovel from l_skoleni_ucast where skoleni_id=:i and Os_id=1"),
                                    Params{{"i", w->skoleniId()}})
                        == 1;
                } else if (w->participant(i).osId == 2) {
                    QVERIFY(w->certificateEdit(i)->text().isEmpty()); // holds no J
                }
            w->odEdit()->setText(od);
            // PotvrditClick reports whether the window accepted the confirmation. ZavritClick's
            // result is not used.
            if (confirm)
                QVERIFY(w->PotvrditClick());
            else
                w->ZavritClick();
        });
        // runTrainingEvent returns true only when the event was confirmed.
        QCOMPARE(runTrainingEvent(nullptr, *m_db, persons), confirm);
        QVERIFY(checked);
        QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni")), events + (confirm ? 1 : 0));
        const FunctionRow j = functionRow(1, QStringLiteral("J"));
        QCOMPARE(j.skoleni, lastJ1);
        QCOMPARE(j.skoleniPlan, nextJ1);
        // Person 3 did not pass, so its J row must be equal to the snapshot as a whole.
        QCOMPARE(functionRow(3, QStringLiteral("J")), j3Before); // did not pass: still due as before
        if (confirm) {
            // A single passed participant in the whole table: person 1 of this event, and nobody
            // else in the demo data.
            QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast where vyhovel=1")), 1);
            // Confirming shows exactly one message, the outcome summary.
            QCOMPARE(m_prompts.messages.size(), 1);
            QVERIFY2(m_prompts.messages[0].contains(message), qPrintable(m_prompts.messages[0]));
            QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("(nevyhověli nebo se nezúčastnili): 1")),
                     qPrintable(m_prompts.messages[0]));
        } else {
            // After Zavřít no participant row is left in the whole table, so closing removes the
            // event's participants as well.
            QCOMPARE(count(QStringLiteral("select count(*) from l_skoleni_ucast")), 0);
            QVERIFY(m_prompts.messages.isEmpty());
        }
    }

    // The window for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        // Runs only when the variable names a folder for the picture; otherwise the test is
        // skipped.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        const int id = createTrainingEvent(*m_db, dueOn(d("01.01.2028")));
        TfSkoleni w(*m_db, id);
        w.functionCombo()->setCurrentIndex(w.functionCombo()->findData(QStringLiteral("J")));
        w.odEdit()->setText(QStringLiteral("1.3.2026"));
        // Guarded because passBox(0) needs at least one participant in the window.
        if (w.participantCount() > 0)
            w.passBox(0)->click();
        w.show();
        // Waits until the window is exposed, plus 100 ms for painting, so grab() does not capture
        // an empty window.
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
        // April has 30 days, so "31.4.2026" is not a valid date.
        w.odEdit()->setText(QStringLiteral("31.4.2026"));
        // A refused date makes PotvrditClick return false, shows one message and leaves person 1's
        // J row unchanged.
        QVERIFY(!w.PotvrditClick());
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages[0].contains(QStringLiteral("není platné datum (pole od)")));
        QCOMPARE(functionRow(1, QStringLiteral("J")).skoleni, d("01.04.2026"));
    }

    // Functions that are trained without a certificate ("Pracovníci ve
    // výškách", "Udržovatelé") can be chosen for an event; a function that is
    // not trained cannot.
    void functionsWithoutCertificate()
    {
        // Gives person 2 a P function (interval 12) so that a P event has someone to move.
        m_db->exec("insert into l_zarazeni (Os_id, Druh, Skoleni, Skoleni_plan, Skoleni_interval) "
                   "values (2, 'P', '2026-06-01', '2027-06-01', 12)");
        // With training switched off for S, S must disappear from the function choice.
        m_db->exec("update l_funkce set Skoleni = false where Druh = 'S'");
        const int id = createTrainingEvent(*m_db, {2});
        TfSkoleni w(*m_db, id);
        QVERIFY(w.functionCombo()->findData(QStringLiteral("P")) > 0);
        QVERIFY(w.functionCombo()->findData(QStringLiteral("U")) > 0);
        QVERIFY(w.functionCombo()->findData(QStringLiteral("J")) > 0);
        QCOMPARE(w.functionCombo()->findData(QStringLiteral("S")), -1);
        w.functionCombo()->setCurrentIndex(w.functionCombo()->findData(QStringLiteral("P")));
        // Person 2 is the only participant, so row 0 is his.
        w.passBox(0)->click();
        w.odEdit()->setText(QStringLiteral("1.9.2026"));
        QVERIFY(w.PotvrditClick());
        QCOMPARE(functionRow(2, QStringLiteral("P")).skoleni, d("01.09.2026"));
        QCOMPARE(w.outcome().moved, 1);
    }

    // "Přehled školení": the events of the company, the latest first, and the
    // participants of the event chosen with their results.
    void pastEventsWindow()
    {
        // Creates an event for `people`, marks `passed` and confirms it under `druh`, `od` and
        // `nazev`. The first person gets the note "přišel pozdě", which the participants grid
        // shows later.
        auto confirm = [this](const QList<int> &people, const QList<int> &passed, const QString &druh, const QDate &od,
                              const QString &nazev) {
            const int id = createTrainingEvent(*m_db, people);
            for (int os : passed)
                setPassed(*m_db, id, os, true);
            TrainingEventData data;
            data.druh = druh;
            data.od = od;
            data.nazev = nazev;
            confirmTrainingEvent(*m_db, id, data, {{people.first(), QStringLiteral("přišel pozdě")}});
            return id;
        };
        confirm({1, 2}, {1}, QStringLiteral("V"), d("10.03.2026"), QStringLiteral("Vazači jaro"));
        confirm({1}, {1}, QStringLiteral("J"), d("20.05.2026"), QStringLiteral("Jeřábníci"));
        // Person 3's event; per the comment below, it belongs to company 2 and must not appear in
        // the first window.
        confirm({3}, {}, QStringLiteral("J"), d("01.06.2026"), QStringLiteral("Jiná firma"));
        TfPrehledSkoleni w(*m_db, 1, 1);
        w.show();
        QTableWidget *events = w.eventsGrid();
        // Two events of company 1, listed newest first: 20.5.2026 before 10.3.2026.
        QCOMPARE(events->rowCount(), 2);   // company 2's event is not listed
        // The text of every cell in a row; a cell with no item reads as empty, so the expected
        // lists can hold "".
        auto cells = [](QTableWidget *g, int row) {
            QStringList out;
            for (int c = 0; c < g->columnCount(); ++c)
                out << (g->item(row, c) ? g->item(row, c)->text() : QString());
            return out;
        };
        // Columns as checked: date without leading zeros, an empty cell, the function, the event
        // name, 1 participant, 1 passed.
        QCOMPARE(cells(events, 0), (QStringList{"20.5.2026", "", "Jeřábníci", "Jeřábníci", "1", "1"}));
        QCOMPARE(cells(events, 1), (QStringList{"10.3.2026", "", "Vazači", "Vazači jaro", "2", "1"}));
        // the latest event is chosen first; another row shows its participants
        QCOMPARE(w.participantsGrid()->rowCount(), 1);
        // Choosing the older row refills the participants grid with its two people: person 1
        // passed with the note, and person 2 not passed without one.
        events->setCurrentCell(1, 0);
        QCOMPARE(w.participantsGrid()->rowCount(), 2);
        QCOMPARE(cells(w.participantsGrid(), 0), (QStringList{"Malý", "Josef", "1021", "Vyhověl", "přišel pozdě"}));
        QCOMPARE(cells(w.participantsGrid(), 1), (QStringList{"Šťastný", "Pavel", "1187", "Nevyhověl", ""}));
        // every company ("Vše") lists all three
        TfPrehledSkoleni all(*m_db, 0, 999);
        QCOMPARE(all.eventsGrid()->rowCount(), 3);
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            events->setCurrentCell(1, 0);
            QVERIFY(w.grab().save(dir + "/training-overview.png"));
        }
    }

    // The command line: the event over the day's due list, wrong arguments refused.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("before"); // a statement run on the data first (empty: none)
        QTest::addColumn<QString>("movedIds"); // Os_id of the rows of the function that got the date
        // The due list on 1.1.2028 gives 3 participants. Person 1 passes and moves; person 3 holds
        // J and did not pass; person 2 holds no J and counts in neither.
        QTest::newRow("one pass mark") << QStringList{"--function", "J", "--date", "1.1.2028", "--pass", "1"} << 0
                                       << QStringLiteral("účastníků 3, vyhovělo 1, posunuto školení 1, nevyhovělo 1,")
                                       << 1 << QString() << "1";
        // The order of --pass does not matter. movedIds is sorted because the query below orders
        // by Os_id.
        QTest::newRow("two pass marks") << QStringList{"--function", "J", "--date", "1.1.2028", "--pass", "3,1"} << 0
                                        << QStringLiteral("vyhovělo 2, posunuto školení 2, nevyhovělo 0,") << 1
                                        << QString() << "1,3";
        // With --firma 1 the event has two participants, and nobody passes.
        QTest::newRow("nobody passed") << QStringList{"--function", "V", "--date", "1.1.2028", "--firma", "1"} << 0
                                       << QStringLiteral("účastníků 2, vyhovělo 0, posunuto školení 0, nevyhovělo 2,")
                                       << 1 << QString() << "";
        // The statement sets person 1's last J to 1.3.2028, later than the event on 1.1.2028.
        // Person 1 is kept and only person 3 gets the date.
        QTest::newRow("a newer last training stays")
            << QStringList{"--function", "J", "--date", "1.1.2028", "--pass", "1,3"} << 0
            << QStringLiteral("posunuto školení 1, nevyhovělo 0, novější školení ponecháno 1.") << 1
            << QStringLiteral("update l_zarazeni set Skoleni='2028-03-01' where Os_id=1 and Druh='J'") << "3";
        QTest::newRow("function without a certificate")
            << QStringList{"--function", "P", "--date", "1.1.2028", "--firma", "1", "--pass", "2"} << 0
            << QStringLiteral("vyhovělo 1, posunuto školení 1,") << 1
            << QStringLiteral("insert into l_zarazeni (Os_id, Druh, Skoleni, Skoleni_plan, Skoleni_interval) "
                              "values (2, 'P', '2026-06-01', '2027-06-01', 12)")
            << "2";
        // Each refused row expects exit code 2 and no stored event. For the bad date the printed
        // text is empty, so any output passes.
        QTest::newRow("unknown function") << QStringList{"--function", "Q", "--date", "1.1.2028"} << 2
                                          << QStringLiteral("Neznámá funkce: Q") << 0 << QString() << "";
        QTest::newRow("pass of someone not listed") << QStringList{"--function", "J", "--date", "1.1.2028", "--pass", "77"}
                                                    << 2 << QStringLiteral("Osoba č. 77 není") << 0 << QString() << "";
        QTest::newRow("bad date") << QStringList{"--function", "J", "--date", "31.2.2028"} << 2 << QString() << 0
                                  << QString() << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QFETCH(int, events);
        QFETCH(QString, before);
        QFETCH(QString, movedIds);
        // Each row gets a fresh demo folder made by the CLI's init, separate from the one opened
        // in init().
        const QString dir = m_tmp->filePath(QStringLiteral("cli"));
        QProcess init;
        init.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("init"), dir, QStringLiteral("--demo")});
        QVERIFY(init.waitForFinished(30000));
        QCOMPARE(init.exitCode(), 0);
        if (!before.isEmpty()) {
            QProcess sql;
            sql.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("sql"), dir, before});
            QVERIFY(sql.waitForFinished(30000));
            QCOMPARE(sql.exitCode(), 0);
        }
        QProcess p;
        p.start(QStringLiteral(TAVOZZ_CLI), QStringList{QStringLiteral("training"), dir} + options);
        QVERIFY(p.waitForFinished(30000));
        // Standard output and standard error are joined, so the expected text may come on either.
        const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(all.contains(printed), qPrintable(all));
        // A connection with its own name, so it does not clash with the suite's m_db.
        tz::db::Database db(QStringLiteral("trainingcli"));
        db.openSqlite(dir);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from l_skoleni")).toInt(), events);
        // On success, lists the holders of the function whose last training now equals the --date
        // value. Those are the rows the event moved, compared with movedIds.
        if (exitCode == 0) {
            QStringList ids;
            const int at = options.indexOf(QStringLiteral("--date"));
            tz::db::forEachRow(db, QStringLiteral("select Os_id from l_zarazeni where Druh=:f and Skoleni=:d order by Os_id"),
                               Params{{"f", options[options.indexOf(QStringLiteral("--function")) + 1]},
                                      {"d", tz::parseDate(options[at + 1])}},
                               [&](tz::db::Dataset &ds) { ids << ds.field(QStringLiteral("Os_id"))->asString(); });
            QCOMPARE(ids.join(QLatin1Char(',')), movedIds);
        }
        db.close();
    }
};

// Makes the suite a program of its own, with a QApplication for the windows.
QTEST_MAIN(TstTraining)
#include "tst_training.moc"
