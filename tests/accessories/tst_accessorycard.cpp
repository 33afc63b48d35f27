// The accessory card and the inspection history window, offscreen, on a real
// database with the demo data.
#include "accessorycard.h"
#include "datadir.h"
#include "historywindow.h"
#include "prompts.h"
#include "recordcommands.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tz;
using namespace tz::acc;
using namespace tz::app;
using namespace tz::db;

// Qt Test fixture for the accessory card and the inspection history window. Before every test
// function, init builds a new SQLite database in its own temporary directory, installs the schema
// and loads the demo data. It then creates a data module whose day is pinned and whose company is
// 1, and a MainState over it. Every prompt is redirected into m_messages and answered with
// m_answer, so the offscreen run never waits on a dialog.
class TstAccessoryCard : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The data module receives a raw pointer to this database and MainState holds the data module
    // by reference. For that reason init and cleanup always reset state, then dm, then db.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<MainState> m_state;
    // Texts of every message and question prompt, in order. Tests clear the list before the step
    // they check, then count its entries or search their text.
    QStringList m_messages;
    // Reply that every question prompt returns. init sets it back to true, so only tests that need
    // a refusal change it.
    bool m_answer = true;

    // Runs a one-value query and converts the result to int. A null or missing value gives 0.
    // Besides counting rows, it also reads the company number of a stored accessory.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

    // Fills the editor bound to a field name. The QVERIFY2 records a failure naming the field when
    // the card has no widget for it. Only line edits and combo boxes are written; any other widget
    // is left alone.
    void setText(TfVazaci &card, const QString &field, const QString &text)
    {
        QWidget *w = card.fieldWidget(field);
        QVERIFY2(w, qPrintable(field));
        if (auto *le = qobject_cast<QLineEdit *>(w))
            le->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentText(text);
    }
    // Reads back what the card displays for a field. It returns an empty string when the field has
    // no widget or the widget is neither a line edit nor a combo box.
    QString shown(TfVazaci &card, const QString &field)
    {
        QWidget *w = card.fieldWidget(field);
        if (auto *le = qobject_cast<QLineEdit *>(w))
            return le->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return {};
    }

    // The card of a new accessory of a kind, as "Přidat nový" prepares it.
    std::unique_ptr<TfVazaci> newCard(const QString &kindButton)
    {
        // Register and kind are set and the state is refreshed before prepareNewItem. This mirrors
        // the order the main window uses before a new item is prepared.
        m_state->setRegister("Vázací prostředky");
        m_state->setKind(kindButton);
        m_state->refresh();
        // An empty target means no new item was prepared. The helper then returns a null card,
        // which the calling test's QVERIFY(card) reports.
        const auto t = prepareNewItem(*m_state);
        if (!t)
            return {};
        // The card is built for the kind that kindByForm finds for the target's form class, on the
        // same data module that prepareNewItem positioned.
        auto card = std::make_unique<TfVazaci>(*m_dm, *kindByForm(t->formClass));
        // The card is shown so that isVisible on its panels reflects their own visibility. A child
        // of a hidden window never reports itself visible.
        card->show();
        return card;
    }
    // The card of a stored accessory, as opening its row prepares it.
    std::unique_ptr<TfVazaci> openCard(int poradi)
    {
        // The accessory's own company is read from its stored row and selected before the list is
        // refreshed and searched. A number with no row yields company 0.
        m_dm->setSelectedCompany(count("select firma from basic where poradi=:p", Params{{"p", poradi}}));
        m_state->setRegister("Vázací prostředky");
        m_state->setKind("Vázací prostředky");
        m_state->refresh();
        // locate looks for the PORADI value in the refreshed evidence list. When it is absent, no
        // card is built and the helper returns null.
        if (!m_state->evidenceList()->locate("PORADI", poradi))
            return {};
        // prepareOpen works on the row that locate made current.
        const auto t = m_state->prepareOpen();
        if (!t)
            return {};
        auto card = std::make_unique<TfVazaci>(*m_dm, *kindByForm(t->formClass));
        card->show();
        return card;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Prompt hooks are replaced once for the whole run. They live in the prompts object, not
        // in the fixture's per-test members, so init does not need to install them again.
        gui::prompts().message = [this](QWidget *, const QString &text, const QString &, int) { m_messages << text; };
        // A question is recorded like a message, then answered from m_answer at the moment it is
        // asked.
        gui::prompts().question = [this](QWidget *, const QString &text, const QString &, bool) {
            m_messages << text;
            return m_answer;
        };
    }
    // QtTest calls this before each test function, so every test starts from the untouched demo
    // data.
    void init()
    {
        // Resetting in dependency order closes the database file before the old temporary
        // directory is replaced and removed below.
        m_state.reset();
        m_dm.reset();
        m_db.reset();
        m_messages.clear();
        m_answer = true;
        // A new temporary directory for each test keeps database files from different tests apart.
        m_tmp = std::make_unique<QTemporaryDir>();
        // The connection is named "card". Each init first drops the previous Database object, then
        // opens a new one.
        m_db = std::make_unique<Database>(QStringLiteral("card"));
        m_db->openSqlite(m_tmp->path());
        // The schema must exist before loadDemoData inserts its rows.
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
        // The pinned day makes defaults and computed dates identical on every run.
        m_dm->today = [] { return QDate(2026, 12, 10); };
        // Company 1 is the one whose name the new-card test expects in STREDISKO.
        m_dm->setSelectedCompany(1);
        m_state = std::make_unique<MainState>(*m_dm);
    }
    // Same order as in init. The temporary directory stays until the next init or the fixture's
    // destruction.
    void cleanup()
    {
        m_state.reset();
        m_dm.reset();
        m_db.reset();
    }

    // Each row gives a kind button, the DRUH letter the stored row must carry, and the JAK_TRIDA
    // default expected when that field exists. The flag says whether the card offers the
    // DAT_POSL_3 date.
    void newCardOfEachKind_data()
    {
        // Button caption as MainState::setKind receives it.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("jakTrida");
        // For the chain and textile rows the card must have a DAT_POSL_3 widget; for the other
        // four it must not.
        QTest::addColumn<bool>("thorough");
        QTest::newRow("chain") << "Řetězy" << "R" << "8" << true;
        QTest::newRow("rope") << "Lana" << "L" << "1770" << false;
        QTest::newRow("textile") << "Textilie" << "X" << "" << true;
        QTest::newRow("clamp") << "Svěrky" << "S" << "" << false;
        QTest::newRow("spreader beam") << "Traverzy" << "T" << "" << false;
        QTest::newRow("other") << "Ostatní" << "J" << "" << false;
    }
    void newCardOfEachKind()
    {
        QFETCH(QString, button);
        QFETCH(QString, letter);
        QFETCH(QString, jakTrida);
        QFETCH(bool, thorough);
        // Builds the card the same way the "add new" command does for the row's kind button.
        auto card = newCard(button);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Vázací prostředky"));
        // A record not yet stored shows the type buttons but hides its inspection history.
        QVERIFY(card->typePanel()->isVisible());
        QVERIFY(!card->historyPanel()->isVisible());
        // Comparing widget presence with the flag checks both directions: the field exists exactly
        // for the kinds marked true.
        QCOMPARE(bool(card->fieldWidget("DAT_POSL_3")), thorough);
        // New accessories start with a 12-month period.
        QCOMPARE(shown(*card, "PERIODA1"), QStringLiteral("12"));
        QCOMPARE(shown(*card, "STREDISKO"), QStringLiteral("Strojírny Šumperk a.s."));
        // The class default is checked only on cards that have the field.
        if (card->fieldWidget("JAK_TRIDA"))
            QCOMPARE(shown(*card, "JAK_TRIDA"), jakTrida);
        // a type button sets the type and its name
        card->typeButton(2)->click();
        QCOMPARE(m_dm->BasicView.value("TYP").toInt(), 2);
        QVERIFY(!shown(*card, "POPIS").isEmpty());
        setText(*card, "EVID_C", "N-" + letter);
        // OK validates and stores. The card's result is 1 after OK, 2 after Cancel, and 0 while a
        // refused OK leaves it open.
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(card->result(), 1);
        // The stored row must carry number 7, the next number after the demo rows, together with
        // the kind letter, typed number, type and company 1.
        QCOMPARE(count("select count(*) from basic where poradi=7 and druh=:d and evid_c=:e and typ=2 and firma=1",
                       Params{{"d", letter}, {"e", "N-" + letter}}), 1);
        // the list returns to the stored row
        OpenTarget t;
        // The target names the accessories register and the key the list must return to after the
        // card closes.
        t.reg = Register::Accessories;
        t.keyField = "PORADI";
        t.key = 7;
        // returnToRow repositions the evidence list on PORADI 7.
        m_state->returnToRow(t);
        QCOMPARE(m_state->evidenceList()->field("PORADI")->asInteger(), 7);
        // the next new accessory starts with the values of this one
        QCOMPARE(m_dm->carryOver().typ.toInt(), 2);
    }

    // An inspection row already numbered 7 exists before the new card takes that number. Cancel
    // must neither store the accessory nor delete that row.
    void cancelOfNewCardStoresNothing()
    {
        // an inspection row that merely carries the next number is not the new card's
        m_db->exec("insert into revize (PORADI, DRUH, DATUM) values (7, 'R', '2020-01-01')");
        auto card = newCard("Řetězy");
        setText(*card, "OZNACENI", "zkouška");
        card->findChild<QPushButton *>("Cancelbtn")->click();
        // Cancel yields result 2, and the basic table gets no row 7.
        QCOMPARE(card->result(), 2);
        QCOMPARE(count("select count(*) from basic where poradi=7"), 0);
        QCOMPARE(count("select count(*) from revize where poradi=7"), 1);
    }

    // A date typed on a new card opens the history window once through the execHistory hook. That
    // requires the accessory to be stored before its inspection row.
    void changedInspectionDateOnNewCard()
    {
        auto card = newCard("Lana");
        card->typeButton(1)->click();
        int windows = 0;
        // execHistory stands in for running the window modally. The test drives the window and
        // returns its result as the card would receive it.
        card->execHistory = [&](THistoryWindow &w) {
            ++windows;
            // The checks sit in an inner void lambda because QVERIFY and QCOMPARE return from the
            // enclosing function on failure. The outer lambda must still return the window's int
            // result.
            [&] {
                QVERIFY(!w.isPartner());
                // The window opens on a fresh row in Insert state, with TYPREVIZE preset to "1"
                // from the type chosen on the card.
                QCOMPARE(w.history().state(), Dataset::State::Insert);
                QCOMPARE(w.history().value("TYPREVIZE").toString(), QStringLiteral("1"));
                static_cast<QComboBox *>(w.binder().widgetOf("PROVEDL"))->setCurrentText("Jan O'Neill");
                w.OkClick();    // stores the row, the window stays
                QCOMPARE(w.history().state(), Dataset::State::Browse);
                w.OkClick();    // closes
            }();
            return w.result();
        };
        // Typing the date alone changes nothing. The history window opens only when the field is
        // left.
        setText(*card, "DAT_POSL_1", "31.8.2026");
        card->leaveField("DAT_POSL_1");
        QCOMPARE(windows, 1);
        // the accessory was stored first, then exactly one inspection
        QCOMPARE(count("select count(*) from basic where poradi=7 and druh='L'"), 1);
        // PROVEDL is passed as a bound parameter, so the apostrophe in the chosen inspector's name
        // reaches the query intact.
        QCOMPARE(count("select count(*) from revize where poradi=7 and druh='L' and datum='2026-08-31' and typrevize='1' "
                       "and provedl=:p",
                       Params{{"p", "Jan O'Neill"}}),
                 1);
        // The next date is the last date plus the 12-month period, the same day one year later.
        QCOMPARE(shown(*card, "DAT_PLAN_1"), QStringLiteral("31.8.2027"));
        // The card stays open in edit, now over a stored record, so its history panel is visible.
        QCOMPARE(m_dm->BasicView.state(), Dataset::State::Edit);
        QVERIFY(card->historyPanel()->isVisible());
        // leaving the field or the period again records nothing more
        card->leaveField("DAT_POSL_1");
        card->leaveField("PERIODA1");
        QCOMPARE(windows, 1);
        card->findChild<QPushButton *>("Okbtn")->click();
        // OK stores the computed next date. The revize table still holds exactly one row for
        // number 7.
        QCOMPARE(count("select count(*) from basic where poradi=7 and dat_plan_1='2027-08-31'"), 1);
        QCOMPARE(count("select count(*) from revize where poradi=7"), 1);
    }

    void historyCancelKeepsTheCardDates()
    {
        // Chain 1 starts with two inspection rows, which the count after Cancel confirms.
        auto card = openCard(1);   // chain, last 10.3.2026, period 12
        QVERIFY(card);
        QVERIFY(card->historyPanel()->isVisible());
        // The hook cancels the window, so no inspection row is added.
        card->execHistory = [](THistoryWindow &w) {
            w.ZrusitClick();
            return w.result();
        };
        setText(*card, "DAT_POSL_1", "1.12.2026");
        card->leaveField("DAT_POSL_1");
        QCOMPARE(count("select count(*) from revize where poradi=1"), 2);
        // Even after the cancelled window, the card keeps the typed date and the next date
        // recomputed a year later, and OK stores both.
        QCOMPARE(shown(*card, "DAT_PLAN_1"), QStringLiteral("1.12.2027"));
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(count("select count(*) from basic where poradi=1 and dat_posl_1='2026-12-01' and dat_plan_1='2027-12-01'"), 1);
    }

    // Each row gives the date entered in the history window, the answer to the take-over question,
    // whether that question must appear, and the card's last and next dates afterwards.
    void inspectionTypedInTheHistoryIsOffered_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        // A date newer than the card's last date is offered. Accepting it moves both card dates,
        // with the next date a year after it.
        QTest::newRow("newer, taken") << "1.11.2026" << true << true << "1.11.2026" << "1.11.2027";
        QTest::newRow("newer, refused") << "1.11.2026" << false << true << "10.3.2026" << "10.3.2027";
        // An older date is only recorded in the history. The card's dates stay and nothing is
        // asked.
        QTest::newRow("older, not asked") << "1.2.2026" << true << false << "10.3.2026" << "10.3.2027";
    }
    void inspectionTypedInTheHistoryIsOffered()
    {
        QFETCH(QString, date);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(QString, last);
        QFETCH(QString, next);
        auto card = openCard(1);   // chain, last 10.3.2026, period 12
        QVERIFY(card);
        const int before = count("select count(*) from revize where poradi=1");
        // The hook starts a new row, chooses the radio button whose "value" property is "1", types
        // the date, stores the row and closes.
        card->execHistory = [&](THistoryWindow &w) {
            w.NovaRevizeClick();
            for (QRadioButton *r : w.findChildren<QRadioButton *>())
                if (r->property("value").toString() == QStringLiteral("1"))
                    r->click();   // a regular inspection
            static_cast<QLineEdit *>(w.binder().widgetOf("DATUM"))->setText(date);
            w.OkClick();   // stores the row
            w.OkClick();   // closes
            return w.result();
        };
        m_answer = answer;
        m_messages.clear();
        // Opening the history from the card's button, unlike leaving a date field, records nothing
        // by itself. The row comes only from what the hook enters.
        card->PrubehrevClick();
        // One inspection row is added whether the take-over question is accepted or refused.
        QCOMPARE(count("select count(*) from revize where poradi=1"), before + 1);
        const QString question = m_messages.join('\n');
        QCOMPARE(question.contains("Převzít ji jako poslední"), asked);
        if (asked)
            QVERIFY2(question.contains(date) && question.contains("10.3.2026"), qPrintable(question));
        QCOMPARE(shown(*card, "DAT_POSL_1"), last);
        QCOMPARE(shown(*card, "DAT_PLAN_1"), next);
        // the date taken over records no second inspection when the field is left
        card->leaveField("DAT_POSL_1");
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(count("select count(*) from revize where poradi=1"), before + 1);
        // The shown d.M.yyyy date is converted to ISO to match the stored column.
        QCOMPARE(count("select count(*) from basic where poradi=1 and dat_posl_1=:d",
                       Params{{"d", QDate::fromString(last, "d.M.yyyy").toString(Qt::ISODate)}}),
                 1);
    }

    // A last date on a day that holds an inspection already (one per accessory
    // and day): the card says in Czech which one is stored; a thorough date on
    // a regular check's day offers to make that check the thorough one, which
    // moves both schedules. No history window, no second row, no engine text.
    // Chain 1: regular 10.3.2026 (next 10.3.2027), thorough 10.3.2024
    // (next 10.3.2027), periods 12 and 36.
    void sameDayInspection_data()
    {
        QTest::addColumn<QString>("storedType");   // a row of 2.11.2026 stored first (empty: none)
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("typeAfter");    // TYPREVIZE of the typed day afterwards
        QTest::addColumn<QStringList>("dates");    // DAT_POSL_1, DAT_PLAN_1, DAT_POSL_3, DAT_PLAN_3 shown and stored
        // Accepting turns the stored regular row into type 3. Both schedules restart from the
        // typed day: next regular after 12 months and next thorough after 36, one and three years
        // after that day.
        QTest::newRow("regular that day, made thorough")
            << "1" << "DAT_POSL_3" << "2.11.2026" << true
            << "Dne 2.11.2026 je u tohoto prostředku už zapsána pravidelná prohlídka (výsledek Vyhověl, provedl Jan "
               "Novák). Dvě prohlídky téhož dne zapsat nelze.\n\nDůkladná prohlídka zahrnuje i pravidelnou. Změnit "
               "zapsanou pravidelnou prohlídku ze dne 2.11.2026 na důkladnou?"
            << "3" << QStringList{"2.11.2026", "2.11.2027", "2.11.2026", "2.11.2029"};
        // Nothing is inserted here. The typed day already holds chain 1's own regular inspection
        // from the demo data, and the message names its stored result and inspector.
        QTest::newRow("the card's own regular day, made thorough")
            << "" << "DAT_POSL_3" << "10.3.2026" << true
            << "už zapsána pravidelná prohlídka (výsledek Vyhovuje, provedl Ing. Petr Dvořák)" << "3"
            << QStringList{"10.3.2026", "10.3.2027", "10.3.2026", "10.3.2029"};
        // Refusing keeps the stored row regular. All four card dates fall back to their stored
        // values.
        QTest::newRow("regular that day, kept regular")
            << "1" << "DAT_POSL_3" << "2.11.2026" << false << "Změnit zapsanou pravidelnou prohlídku" << "1"
            << QStringList{"10.3.2026", "10.3.2027", "10.3.2024", "10.3.2027"};
        // A regular date on a thorough inspection's day is taken over by the regular schedule,
        // since the thorough check includes it. The thorough dates and the row's type 3 stay.
        QTest::newRow("regular date on a thorough check's day")
            << "3" << "DAT_POSL_1" << "2.11.2026" << true
            << "už zapsána důkladná prohlídka (výsledek Vyhověl, provedl Jan Novák). Dvě prohlídky téhož dne zapsat "
               "nelze.\n\nDůkladná prohlídka zahrnuje i pravidelnou"
            << "3" << QStringList{"2.11.2026", "2.11.2027", "10.3.2024", "10.3.2027"};
        // A regular date on a regular row's day is simply taken over as the last date, and no row
        // is added.
        QTest::newRow("regular date on a regular check's day")
            << "1" << "DAT_POSL_1" << "2.11.2026" << true << "Datum se převezme jako poslední prohlídka" << "1"
            << QStringList{"2.11.2026", "2.11.2027", "10.3.2024", "10.3.2027"};
        // A row of any other type blocks the day. The message names its type, and all card dates
        // stay as stored.
        QTest::newRow("an inspection of another type")
            << "2" << "DAT_POSL_1" << "2.11.2026" << true << "už zapsána prohlídka typu „2“" << "2"
            << QStringList{"10.3.2026", "10.3.2027", "10.3.2024", "10.3.2027"};
    }
    void sameDayInspection()
    {
        QFETCH(QString, storedType);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(QString, said);
        QFETCH(QString, typeAfter);
        QFETCH(QStringList, dates);
        // The conflicting row is inserted before the card opens, so the card and its checks see
        // it.
        if (!storedType.isEmpty())
            m_db->exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL) "
                       "values (1, 'R', '2026-11-02', :t, 'Vyhověl', 'Jan Novák')",
                       Params{{"t", storedType}});
        // Row count before the test. Every case must end with the same count.
        const int rows = count("select count(*) from revize where poradi=1");
        auto card = openCard(1);
        QVERIFY(card);
        int windows = 0;
        card->execHistory = [&](THistoryWindow &w) {
            ++windows;
            w.OkClick();
            w.OkClick();
            return w.result();
        };
        m_answer = answer;
        m_messages.clear();
        setText(*card, field, typed);
        card->leaveField(field);
        // None of these cases opens the history window. Each produces exactly one prompt.
        QCOMPARE(windows, 0);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(said), qPrintable(m_messages[0]));
        // The text must be the card's own wording, with no database constraint error passed
        // through.
        QVERIFY2(!m_messages[0].contains("UNIQUE", Qt::CaseInsensitive), qPrintable(m_messages[0]));
        const QStringList fields{"DAT_POSL_1", "DAT_PLAN_1", "DAT_POSL_3", "DAT_PLAN_3"};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(shown(*card, fields[i]), dates[i]);
        // leaving the dates again records nothing more
        card->leaveField("DAT_POSL_1");
        card->leaveField("DAT_POSL_3");
        QCOMPARE(windows, 0);
        QCOMPARE(m_messages.size(), 1);
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(card->result(), 1);
        // No case adds a second row on the typed day.
        QCOMPARE(count("select count(*) from revize where poradi=1"), rows);
        // The row of the typed day afterwards must have the expected TYPREVIZE, which checks
        // whether the regular-to-thorough change was stored.
        QCOMPARE(m_db->scalar("select typrevize from revize where poradi=1 and datum=:d",
                              Params{{"d", QDate::fromString(typed, "d.M.yyyy")}})
                     .toString(),
                 typeAfter);
        // Each date stored in the basic row must equal the date the card showed.
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(m_db->scalar("select " + fields[i] + " from basic where poradi=1").toDate(),
                     QDate::fromString(dates[i], "d.M.yyyy"));
    }

    // Values stored longer than an editor's limit must survive a save untouched, and so must a
    // length with more decimals than the card displays.
    void storedValuesLongerThanTheirEditsStayWhole()
    {
        // data of an older installation: longer than the edit boxes allow
        const QString longOwner = QString(60, QLatin1Char('M')) + QStringLiteral(" s.r.o.");
        // Written straight into the database, so no editor limit applies to it.
        const QString longType = QStringLiteral("Řetězový úvazek čtyřpramenný se zkracovači a hákem");
        m_db->exec("update basic set stredisko=:s, popis=:p, delka=2.3456789 where poradi=1",
                   Params{{"s", longOwner}, {"p", longType}});
        auto card = openCard(1);
        QVERIFY(card);
        QCOMPARE(shown(*card, "STREDISKO"), longOwner);
        QCOMPARE(shown(*card, "POPIS"), longType);
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(card->result(), 1);
        QCOMPARE(m_db->scalar("select stredisko from basic where poradi=1").toString(), longOwner);
        QCOMPARE(m_db->scalar("select popis from basic where poradi=1").toString(), longType);
        // DELKA keeps all seven decimals after the card is saved.
        QCOMPARE(m_db->scalar("select delka from basic where poradi=1").toDouble(), 2.3456789);
        // what the user types is still limited to the field
        auto *evid = static_cast<QLineEdit *>(card->fieldWidget("EVID_C"));
        // The 20-character limit still applies to typing.
        QCOMPARE(evid->maxLength(), 20);
    }

    // Each row gives a field, text the field cannot accept, and the label that the refusal must
    // name in place of the field's column name.
    void badValuesAreNamedByTheirLabels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("date of manufacture") << "DAT_VYROBY" << "32.13.2020" << "Datum výroby";
        QTest::newRow("next inspection") << "DAT_PLAN_1" << "abc" << "Příští prohlídka";
        QTest::newRow("length") << "DELKA" << "2 metry" << "Délka";
    }
    void badValuesAreNamedByTheirLabels()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, label);
        auto card = openCard(3);   // rope
        QVERIFY(card);
        setText(*card, field, text);
        m_messages.clear();
        card->findChild<QPushButton *>("Okbtn")->click();
        // A refused OK leaves the result at 0 and the card open.
        QCOMPARE(card->result(), 0);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(label), qPrintable(m_messages[0]));
        QVERIFY2(!m_messages[0].contains(field, Qt::CaseInsensitive), qPrintable(m_messages[0]));
        // Focus is moved to the field that was refused.
        QCOMPARE(card->focusWidget(), card->fieldWidget(field));
    }

    void cardWithoutPictureShowsNoWhiteBox()
    {
        // Type 12 with no picture of its own gives the card nothing to show.
        m_db->exec("update basic set typ=12, pict=null where poradi=1");   // a chain type without a standard picture
        auto card = openCard(1);
        QVERIFY(card);
        auto *image = card->findChild<QLabel *>("Image1");
        // Without a picture the label has no pixmap, no hasPicture flag, no frame and no white
        // background.
        QVERIFY(image->pixmap().isNull());
        QVERIFY(!image->property("hasPicture").toBool());
        QCOMPARE(image->frameShape(), QFrame::NoFrame);
        QVERIFY(!image->styleSheet().contains("white"));
        // a type with a picture gets its frame back
        m_dm->BasicView.edit();
        m_dm->BasicView.setFieldValue("TYP", 2);
        card->TypeButtonClick(2);
        QVERIFY(!image->pixmap().isNull());
        QVERIFY(image->property("hasPicture").toBool());
        // Cancel discards the type change.
        card->CancelbtnClick();
    }

    void leavingUnchangedFieldsRecordsNothing()
    {
        // On the rope card, leaving the period is treated like leaving the date.
        auto card = openCard(3);   // rope: leaving the period records like the date
        QVERIFY(card);
        int windows = 0;
        card->execHistory = [&](THistoryWindow &w) {
            ++windows;
            return w.result();
        };
        // Leaving both fields unchanged opens no window.
        card->leaveField("PERIODA1");
        card->leaveField("DAT_POSL_1");
        QCOMPARE(windows, 0);
        // in edit state the next date is still computed from the period
        setText(*card, "PERIODA1", "6");
        card->leaveField("PERIODA1");
        QCOMPARE(windows, 0);
        QCOMPARE(shown(*card, "DAT_PLAN_1"), QStringLiteral("15.7.2026"));
        QCOMPARE(count("select count(*) from revize where poradi=3"), 1);
    }

    void badPeriodAndBadDateAreRefused()
    {
        auto card = openCard(3);
        QVERIFY(card);
        // A negative period is refused with a prompt, and the next date stays where the 12-month
        // period put it.
        setText(*card, "PERIODA1", "-3");
        card->leaveField("PERIODA1");
        QVERIFY(m_messages.join('\n').contains("alespoň 1 měsíc"));
        QCOMPARE(shown(*card, "DAT_PLAN_1"), QStringLiteral("15.1.2027"));
        m_messages.clear();
        // OK is refused while the bad period is still in the field, and the card stays open with
        // result 0.
        card->findChild<QPushButton *>("Okbtn")->click();
        QVERIFY(!m_messages.isEmpty());
        QVERIFY(card->isVisible() && card->result() == 0);
        setText(*card, "PERIODA1", "12");
        // With the period corrected, an impossible manufacture date still blocks OK.
        setText(*card, "DAT_VYROBY", "32.13.2020");
        m_messages.clear();
        card->findChild<QPushButton *>("Okbtn")->click();
        QVERIFY(!m_messages.isEmpty());
        QCOMPARE(card->result(), 0);
        // nothing of the card was stored
        QCOMPARE(count("select count(*) from basic where poradi=3 and dat_vyroby='2020-01-20' and perioda1=12"), 1);
    }

    void datesOfManufactureAndService()
    {
        auto card = newCard("Řetězy");
        // The first manufacture date also fills the service date, shown without the leading zero
        // that was typed.
        setText(*card, "DAT_VYROBY", "15.03.2004");
        card->leaveField("DAT_VYROBY");
        QCOMPARE(shown(*card, "DAT_PROVOZ"), QStringLiteral("15.3.2004"));
        // A later change of the manufacture date leaves an already filled service date as it is.
        setText(*card, "DAT_VYROBY", "1.1.2003");
        card->leaveField("DAT_VYROBY");
        QCOMPARE(shown(*card, "DAT_PROVOZ"), QStringLiteral("15.3.2004"));
        // Ctrl+Delete empties a date
        QWidget *plan = card->fieldWidget("DAT_PLAN_1");
        static_cast<QLineEdit *>(plan)->setText("1.1.2030");
        // Ctrl+Delete clears a date editor.
        QTest::keyClick(plan, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(static_cast<QLineEdit *>(plan)->text(), QString());
        card->CancelbtnClick();
    }

    void capacitiesFollowTheTableOnChains()
    {
        // Chain 2 has type 4, class 10 and 13 mm, matching the capacity row that is changed below.
        auto card = openCard(2);   // chain type 4, class 10, 13 mm
        QVERIFY(card);
        // Changes the table row that chain 2's type, class and diameter select.
        m_db->exec("update nosnosti set nosnost_1=20000 where druh='R' and typ=4 and jak_trida='10' and prumer=13");
        // Closing Nosnosti makes the next lookup reopen it and read the changed value.
        m_dm->Nosnosti.close();
        auto *evid = static_cast<QLineEdit *>(card->fieldWidget("EVID_C"));
        evid->setFocus();
        // A keystroke puts the record into edit, and that is when the capacity is looked up and
        // written into NOSNOST_1.
        QTest::keyClick(evid, Qt::Key_X);
        QCOMPARE(m_dm->BasicView.state(), Dataset::State::Edit);
        QCOMPARE(m_dm->BasicView.value("NOSNOST_1").toDouble(), 20000.0);
        QCOMPARE(shown(*card, "NOSNOST_1"), QStringLiteral("20000"));
        card->CancelbtnClick();

        // a textile card never looks capacities up
        auto tex = openCard(4);
        QVERIFY(tex);
        // A capacity row that matches textile values is added. The textile card's NOSNOST_1 must
        // still keep its stored 3000 after editing starts.
        m_db->exec("insert into nosnosti (DRUH, TYP, JAK_TRIDA, PRUMER, NOSNOST_1) values ('X', 1, '8', 0, 999)");
        auto *e = static_cast<QLineEdit *>(tex->fieldWidget("EVID_C"));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_X);
        QCOMPARE(m_dm->BasicView.value("NOSNOST_1").toDouble(), 3000.0);
        tex->CancelbtnClick();
    }

    void chainPictureFollowsTypeAndClass()
    {
        auto card = newCard("Řetězy");
        // The picture name comes from the type and the class: type 3 with class 8S gives I3V, with
        // class 10 gives I310, and with class M24 gives I324.
        setText(*card, "JAK_TRIDA", "8S");
        card->typeButton(3)->click();
        QCOMPARE(card->pictureName(), QStringLiteral("I3V"));
        setText(*card, "JAK_TRIDA", "10");
        // Leaving the class field renames the picture without another type click.
        card->leaveField("JAK_TRIDA");
        QCOMPARE(card->pictureName(), QStringLiteral("I310"));
        setText(*card, "JAK_TRIDA", "M24");
        card->leaveField("JAK_TRIDA");
        QCOMPARE(card->pictureName(), QStringLiteral("I324"));
        card->CancelbtnClick();
    }

    void ownPictureIsStoredAndShown()
    {
        // 200 by 400 pixels, taller than the card's picture label.
        QImage img(200, 400, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString file = m_tmp->filePath("own.bmp");
        QVERIFY(img.save(file));
        auto card = openCard(5);
        QVERIFY(card);
        card->ZmenitObrazekClick(file);
        QVERIFY(!card->shownPicture().isNull());
        // The shown picture is scaled to 246 pixels high.
        QCOMPARE(card->pictureLabel()->pixmap().height(), 246);
        card->findChild<QPushButton *>("Okbtn")->click();
        // OK stores the picture's bytes in Pict.
        QVERIFY(!m_db->scalar("select Pict from basic where poradi=5").toByteArray().isEmpty());
        // a file that is no picture is refused and the record keeps its picture
        auto again = openCard(5);
        QFile bad(m_tmp->filePath("bad.bmp"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        m_messages.clear();
        // A file that cannot be read as an image is refused with a prompt.
        again->ZmenitObrazekClick(bad.fileName());
        QVERIFY(m_messages.join('\n').contains("není obrázek"));
        again->VratitObrazekClick();
        QVERIFY(m_db->scalar("select Pict from basic where poradi=5").isNull());
        again->CancelbtnClick();
    }

    void clampShowsItsLengthAsOtherData()
    {
        // The length is set and the other-data field emptied on the clamp record of company 3.
        m_db->exec("update basic set DELKA=120, JINE=null where poradi=6");
        m_dm->setSelectedCompany(3);
        auto card = openCard(6);
        QVERIFY(card);
        // A clamp card shows DELKA in JINE, and opening it puts BasicView into edit.
        QCOMPARE(shown(*card, "JINE"), QStringLiteral("120"));
        QCOMPARE(m_dm->BasicView.state(), Dataset::State::Edit);
        card->CancelbtnClick();
    }

    void partnerWindowComputesTestValuesAndPrice()
    {
        // In partner mode the history window takes the partner layout and the inspector from
        // revTech.
        m_dm->partnerMode = true;
        m_dm->revTech = "Ing. Petr Dvořák";
        m_db->exec("update basic set ZAVES='Z1', VAZ_HAK=null, PRUMER=13, DELKA=3.5 where poradi=2");
        // A single price row for 13 mm, kind '1' and four legs holds Do2 500 and dalsi 100. The
        // test expects CenaRev 700 for chain 2's four legs.
        m_db->exec("delete from Ceny where prumer=13 and jaka='1' and Prameny=4");
        m_db->exec("insert into Ceny (prumer, jaka, Prameny, Do2, dalsi) values (13, '1', 4, 500, 100)");
        // Chain 2 is given a 13 mm diameter, a 3.5 m length, ZAVES Z1 and no VAZ_HAK before it
        // opens.
        auto card = openCard(2);   // chain type 4: four legs
        QVERIFY(card);
        card->execHistory = [](THistoryWindow &w) {
            [&] {
                QVERIFY(w.isPartner());
                // A new partner row starts with protocol number 1 and a passing result.
                QCOMPARE(w.history().value("CProtNDT").toInt(), 1);
                QCOMPARE(w.history().value("Vysledek").toString(), QStringLiteral("Vyhovuje"));
                // DopocitatClick fills the test currents and thicknesses and leaves Tloustka4
                // empty.
                w.DopocitatClick();
                QCOMPARE(w.history().value("Proud5").toDouble(), 380.0);
                QCOMPARE(w.history().value("Tloustka1").toDouble(), 32.0);
                QCOMPARE(w.history().value("Proud1").toDouble(), 850.0);
                QVERIFY(w.history().value("Tloustka4").isNull());
                QCOMPARE(w.history().value("CenaRev").toInt(), 700);
                w.OkClick();
                w.OkClick();
            }();
            return w.result();
        };
        setText(*card, "DAT_POSL_1", "2.12.2026");
        card->leaveField("DAT_POSL_1");
        // The stored row carries the computed price, the flags voda 'A' and benzin 'N', and the
        // revTech inspector.
        QCOMPARE(count("select count(*) from revize where poradi=2 and datum='2026-12-02' and cenarev=700 and voda='A' "
                       "and benzin='N' and provedl=:p",
                       Params{{"p", "Ing. Petr Dvořák"}}),
                 1);
        // the card's history shows the new row
        auto *grid = card->findChild<QTableView *>("DBGridPrubeh");
        // The card's history grid is refreshed to two rows while the card stays open.
        QCOMPARE(grid->model()->rowCount(), 2);
        card->CancelbtnClick();
    }

    void historyWindowDeletesAfterTheQuestion()
    {
        auto card = openCard(1);
        QVERIFY(card);
        // The window is built directly on chain 1's two inspection rows, without execHistory.
        THistoryWindow w(*m_dm, false, card.get());
        QCOMPARE(w.history().recordCount(), 2);
        // Printing a protocol is enabled when rows exist.
        QVERIFY(w.button("TiskProtokolu")->isEnabled());
        m_answer = false;
        // With the question refused, OdstranitClick deletes nothing.
        w.OdstranitClick();
        QCOMPARE(count("select count(*) from revize where poradi=1"), 2);
        m_answer = true;
        w.OdstranitClick();
        QVERIFY(m_messages.contains("Opravdu zrušit?"));
        QCOMPARE(count("select count(*) from revize where poradi=1"), 1);
        // a second inspection on the same day is refused with a message, nothing lost
        w.NovaRevizeClick();
        static_cast<QLineEdit *>(w.binder().widgetOf("DATUM"))->setText(
            m_db->scalar("select datum from revize where poradi=1").toDate().toString("d.M.yyyy"));
        m_messages.clear();
        // postPending refuses to store the duplicate day and prompts. The count shows the existing
        // row is kept.
        QVERIFY(!w.postPending());
        QVERIFY(!m_messages.isEmpty());
        QCOMPARE(count("select count(*) from revize where poradi=1"), 1);
        w.ZrusitClick();
        card->CancelbtnClick();
    }

    void pickListsOfferAndLearnValues()
    {
        // Names of type V are offered as manufacturers and names of type D as suppliers.
        m_db->exec("insert into extend_b (TYP, OZNACENI, NAZEV_V) values ('V', 50, 'Pewag Kolín')");
        m_db->exec("insert into extend_b (TYP, OZNACENI, NAZEV_V) values ('D', 51, 'Vázací technika s.r.o.')");
        auto card = newCard("Řetězy");
        auto *vyrobce = static_cast<QComboBox *>(card->fieldWidget("VYROBCE"));
        auto *dodavatel = static_cast<QComboBox *>(card->fieldWidget("DODAVATEL"));
        // The manufacturer list offers the V name, and the supplier list does not offer it.
        QVERIFY(vyrobce->findText("Pewag Kolín") >= 0);
        QCOMPARE(dodavatel->findText("Pewag Kolín"), -1);
        // a manufacturer typed as supplier becomes a supplier too; a known supplier adds nothing
        for (const char *name : {"Pewag Kolín", "Vázací technika s.r.o."}) {
            dodavatel->setFocus();
            dodavatel->setCurrentText(QString::fromUtf8(name));
            // Return in the supplier box saves a new name as a type D row. The manufacturer's name
            // gets OZNACENI 52, and the name already known as a supplier gets no second row.
            QTest::keyClick(dodavatel, Qt::Key_Return);
        }
        QCOMPARE(count("select count(*) from extend_b where typ='D' and nazev_v='Pewag Kolín' and oznaceni=52"), 1);
        QCOMPARE(count("select count(*) from extend_b where nazev_v='Vázací technika s.r.o.'"), 1);
        card->CancelbtnClick();
    }

    void protocolDataIsTheChosenInspection()
    {
        // a stray row of another kind under the same number and day is not printed
        m_db->exec("insert into revize (PORADI, DRUH, DATUM, VYSLEDEK) values (1, 'L', '2026-03-10', 'Nevyhovuje')");
        auto card = openCard(1);
        QVERIFY(card);
        // Tisk_rev is closed before its _datum parameter is set and reopened, so the query runs
        // with the new day.
        m_dm->Tisk_rev.close();
        m_dm->Tisk_rev.setParam("_datum", QDate(2026, 3, 10));
        m_dm->Tisk_rev.open();
        // Only chain 1's own row of that day is returned, with its passing result.
        QCOMPARE(m_dm->Tisk_rev.recordCount(), 1);
        QCOMPARE(m_dm->Tisk_rev.field("VYSLEDEK")->asString(), QStringLiteral("Vyhovuje"));
        // the company text handed to the protocol: the name alone, no empty parts
        QCOMPARE(m_dm->companyText(), QStringLiteral("Strojírny Šumperk a.s."));
        m_dm->setSelectedCompany(999);
        QCOMPARE(m_dm->companyText(), QStringLiteral("není proveden výběr firmy - zobrazena všechna data"));
        m_dm->setSelectedCompany(77);
        QCOMPARE(m_dm->companyText(), QString());
        // Company 1 is selected again before the card is cancelled.
        m_dm->setSelectedCompany(1);
        card->CancelbtnClick();
    }

    // Pictures of the windows for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        // Without this variable the test is skipped, so normal runs write no files.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        auto chain = openCard(1);
        QVERIFY(chain);
        // A fixed size gives every picture the same dimensions.
        chain->resize(880, 720);
        // The short wait lets layout and paint events run before grab.
        QTest::qWait(50);
        QVERIFY(chain->grab().save(dir + "/card-chain.png"));
        THistoryWindow w(*m_dm, false, chain.get());
        w.show();
        QTest::qWait(50);
        QVERIFY(w.grab().save(dir + "/history-chain.png"));
        w.ZrusitClick();
        m_dm->partnerMode = true;
        // The partner window is created with partnerMode on, which is switched off again before
        // the next card.
        THistoryWindow p(*m_dm, true, chain.get());
        p.show();
        QTest::qWait(50);
        QVERIFY(p.grab().save(dir + "/history-partner.png"));
        p.ZrusitClick();
        m_dm->partnerMode = false;
        chain->CancelbtnClick();
        auto beam = newCard("Traverzy");
        QVERIFY(beam);
        // A new spreader beam with type 1, so the picture shows a chosen type.
        beam->typeButton(1)->click();
        beam->resize(880, 720);
        QTest::qWait(50);
        QVERIFY(beam->grab().save(dir + "/card-new-beam.png"));
        beam->CancelbtnClick();
        // the message about a bad date, over the card, as the user sees it
        auto rope = openCard(3);
        QVERIFY(rope);
        rope->resize(880, 720);
        setText(*rope, "DAT_VYROBY", "31.2.2020");
        m_messages.clear();
        rope->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(m_messages.size(), 1);
        // The prompt hooks never show a box, so a message box is built from the captured text and
        // painted centered over the card's picture.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Chyba"), m_messages[0], QMessageBox::Ok, rope.get());
        box.show();
        QTest::qWait(100);
        QPixmap shot = rope->grab();
        {
            QPainter p(&shot);
            p.drawPixmap((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2, box.grab());
        }
        QVERIFY(shot.save(dir + "/card-bad-date.png"));
        box.close();
        rope->CancelbtnClick();
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstAccessoryCard)
#include "tst_accessorycard.moc"
