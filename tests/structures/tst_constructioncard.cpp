// The steel construction card offscreen: a new construction stored, an
// existing one edited, "Zrušit" leaving nothing, bad values refused with the
// field named, the note window on the card's own note, and the card opened
// from the main window's list.
#include "codepage.h"
#include "companydialogs.h"
#include "constructioncard.h"
#include "gui/equipmentcard.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "mainstate.h"
#include "mainwindow.h"
#include "recordcommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tz;
using namespace tz::gui;
using tz::db::Params;
using tz::ok::TFKonstrukce;

// The DemoProgramFolder base supplies m_db, m_dm, m_tmp, openDemo and closeDemo. m_prompts
// collects the messages shown in its messages list and takes queued replies from answers.
class TstConstructionCard : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;

    // Counts the rows of every company, so each test compares a before/after difference rather
    // than a fixed number.
    int constructions() { return m_db->scalar("select count(*) from ok_basic").toInt(); }

    // A new row prepared as "Přidat nový" prepares it.
    void prepareNew(int company)
    {
        m_dm->setSelectedCompany(company);
        app::MainState st(*m_dm);
        st.setRegister(QStringLiteral("Ocelové konstrukce"));
        st.refresh();
        const auto t = app::prepareNewItem(st);
        QVERIFY(t.has_value());
        QCOMPARE(t->formClass, QStringLiteral("TFKonstrukce"));
        QCOMPARE(m_dm->OKBasicView.state(), db::Dataset::State::Insert);
    }

    // The demo construction, put into edit state as the main window does.
    void prepareExisting()
    {
        m_dm->setSelectedCompany(1);
        db::Dataset &ds = m_dm->OKBasicView;
        if (!ds.isOpen())
            ds.open();
        QVERIFY(ds.locate("Poradi", 1));
        ds.edit();
    }

    // A line edit gets setText and a combo box gets setCurrentText. A field with no widget, or
    // with a widget of any other class, fails the test under that field's name.
    static void type(TFKonstrukce &card, const QString &field, const QString &text)
    {
        QWidget *w = card.fieldWidget(field);
        QVERIFY2(w, qPrintable(field));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentText(text);
        else
            QFAIL(qPrintable(field));
    }

    // Instead of failing, this returns a placeholder naming the field, so a mismatch in QCOMPARE
    // shows which field was missing.
    static QString shown(TFKonstrukce &card, const QString &field)
    {
        QWidget *w = card.fieldWidget(field);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return QStringLiteral("<%1 chybí>").arg(field);
    }

    std::unique_ptr<TF_Main> startMain() { return startMainWindow(this, m_tmp->path(), *m_dm, QStringLiteral("Vázací prostředky")); }

private Q_SLOTS:
    // Registers the structure forms once, before any test runs.
    void initTestCase() { ok::registerStructureForms(); }
    // Each test reopens the "okc" demo and cleanup closes it, so database changes never carry into
    // the next test.
    void init()
    {
        openDemo(QStringLiteral("okc"));
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    // Checks the conversions made on storing. The decimal comma in "36,5" is stored as 36.5,
    // "10.02.2027" is stored as "2027-02-10", and the chosen technician is stored as the combo
    // item's data id. ProvTechnik, left untouched, stays null, and Firma is the selected company
    // 1.
    void newConstructionStored()
    {
        prepareNew(1);
        const int before = constructions();
        TFKonstrukce card(*m_dm);
        QVERIFY(card.isNew());
        QCOMPARE(card.windowTitle(), QStringLiteral("Ocelové konstrukce"));
        type(card, "Evid_C", "JD-02");
        type(card, "Oznaceni", "OK jeřábové dráhy");
        type(card, "Spojeni", "svařovaná");
        type(card, "DelkaDrahy", "36,5");
        type(card, "Rok_vyroby", "1998");
        type(card, "J2", "7");
        type(card, "Dat_prev", "10.02.2026");
        type(card, "Next_prev", "10.02.2027");
        type(card, "Int_prev", "12");
        QComboBox *rt = card.personCombo("RevTechnik");
        QVERIFY(rt && rt->count() > 1);
        rt->setCurrentIndex(1);
        const int osId = rt->currentData().toInt();
        card.OkbtnClick();
        QCOMPARE(card.result(), 1);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
        QCOMPARE(constructions(), before + 1);
        const Params k{{"e", "JD-02"}};
        QCOMPARE(m_db->scalar("select Firma from ok_basic where Evid_C=:e", k).toInt(), 1);
        QCOMPARE(m_db->scalar("select Spojeni from ok_basic where Evid_C=:e", k).toString(), QStringLiteral("svařovaná"));
        QCOMPARE(m_db->scalar("select DelkaDrahy from ok_basic where Evid_C=:e", k).toDouble(), 36.5);
        QCOMPARE(m_db->scalar("select J2 from ok_basic where Evid_C=:e", k).toInt(), 7);
        QCOMPARE(m_db->scalar("select RevTechnik from ok_basic where Evid_C=:e", k).toInt(), osId);
        QVERIFY(m_db->scalar("select ProvTechnik from ok_basic where Evid_C=:e", k).isNull());
        QCOMPARE(m_db->scalar("select Next_prev from ok_basic where Evid_C=:e", k).toString(), QStringLiteral("2027-02-10"));
    }

    void editedAndReopened()
    {
        prepareExisting();
        {
            TFKonstrukce card(*m_dm);
            QVERIFY(!card.isNew());
            QCOMPARE(qobject_cast<QLineEdit *>(card.fieldWidget("Evid_C"))->text(), QStringLiteral("JD-01"));
            // a changed last date or interval leaves the typed next date alone
            type(card, "Dat_prev", "01.03.2026");
            type(card, "Int_prev", "6");
            type(card, "Umisteni2", "Pole 3");
            card.OkbtnClick();
            QCOMPARE(card.result(), 1);
        }
        // The next date keeps its earlier stored value even though the last date and the interval
        // changed.
        QCOMPARE(m_db->scalar("select Next_prev from ok_basic where Poradi=1").toString(), QStringLiteral("2027-02-10"));
        QCOMPARE(m_db->scalar("select Int_prev from ok_basic where Poradi=1").toInt(), 6);
        prepareExisting();
        TFKonstrukce again(*m_dm);
        QCOMPARE(shown(again, "Umisteni2"), QStringLiteral("Pole 3"));
        // The reopened card shows the date without leading zeros, as "1.3.2026", although
        // "01.03.2026" was typed.
        QCOMPARE(qobject_cast<QLineEdit *>(again.fieldWidget("Dat_prev"))->text(), QStringLiteral("1.3.2026"));
        // Cancelling leaves the dataset out of the edit state set by prepareExisting.
        again.CancelbtnClick();
    }

    void cancelLeavesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("existing");
        QTest::newRow("new, Zrušit") << false << false;
        QTest::newRow("new, Escape") << true << false;
        QTest::newRow("existing, Zrušit") << false << true;
        QTest::newRow("existing, Escape") << true << true;
    }
    // Both Zrušit and reject() must give the card's result 2, unlike 1 after OK. The row count,
    // the highest key and the typed evidence number are all unchanged, and the dataset is left out
    // of editing.
    void cancelLeavesNothing()
    {
        QFETCH(bool, escape);
        QFETCH(bool, existing);
        if (existing)
            prepareExisting();
        else
            prepareNew(1);
        const int before = constructions();
        const int maxKey = m_db->scalar("select max(Poradi) from ok_basic").toInt();
        TFKonstrukce card(*m_dm);
        type(card, "Evid_C", "ZRUSENO");
        type(card, "Next_podrobna", "01.01.2030");
        if (escape)
            static_cast<QDialog &>(card).reject();   // as Escape does
        else
            card.CancelbtnClick();
        QCOMPARE(card.result(), 2);
        QCOMPARE(constructions(), before);
        QCOMPARE(m_db->scalar("select max(Poradi) from ok_basic").toInt(), maxKey);
        QCOMPARE(m_db->scalar("select count(*) from ok_basic where Evid_C='ZRUSENO'").toInt(), 0);
        QVERIFY(!m_dm->OKBasicView.isEditing());
    }

    // The places and firms are offered from the equipment code lists (a new
    // value is learnt), the cranes from the company's cranes with a number.
    void pickLists()
    {
        // TYP 'B' rows appear among the manufacturers and TYP '1' rows among the places. Druh '1'
        // rows are cranes, and company 2's crane "13" must not be offered.
        m_db->exec("insert into extend_b (TYP, OZNACENI, NAZEV_V) values ('B', 60, 'Jeřáby Brno')");
        m_db->exec("insert into extend_b (TYP, OZNACENI, NAZEV_V) values ('1', 61, 'Hala B')");
        m_db->exec("insert into zz_basic (Firma, Poradi, Druh, Evid_C) values (1, 70, '1', '12')");
        m_db->exec("insert into zz_basic (Firma, Poradi, Druh, Evid_C) values (1, 71, '1', '9')");
        m_db->exec("insert into zz_basic (Firma, Poradi, Druh, Evid_C) values (2, 72, '1', '13')");
        prepareExisting();
        TFKonstrukce card(*m_dm);
        auto *vyrobce = qobject_cast<QComboBox *>(card.fieldWidget("Vyrobce"));
        auto *umisteni = qobject_cast<QComboBox *>(card.fieldWidget("Umisteni1"));
        auto *udrzba = qobject_cast<QComboBox *>(card.fieldWidget("Udrzba"));
        auto *j1 = qobject_cast<QComboBox *>(card.fieldWidget("J1"));
        QVERIFY(vyrobce && umisteni && udrzba && j1);
        QVERIFY(vyrobce->findText("Jeřáby Brno") >= 0);
        QCOMPARE(vyrobce->findText("Hala B"), -1);
        QVERIFY(umisteni->findText("Hala B") >= 0);
        QCOMPARE(umisteni->currentText(), QStringLiteral("Hala A"));   // the stored value stays
        QStringList cranes;
        for (int i = 0; i < j1->count(); ++i)
            cranes << j1->itemText(i);
        // company 1's cranes by their evidence numbers, numbers in numeric order
        QCOMPARE(cranes, (QStringList{QString(), "9", "12", "MJ-01"}));
        udrzba->setFocus();
        udrzba->setCurrentText(QStringLiteral("Dílna 9"));
        // Return commits the new maintenance text. Saving then stores it in ok_basic and adds it
        // to extend_b as a TYP 'A' row.
        QTest::keyClick(udrzba, Qt::Key_Return);
        j1->setCurrentText(QStringLiteral("12"));
        card.OkbtnClick();
        QCOMPARE(card.result(), 1);
        QCOMPARE(m_db->scalar("select count(*) from extend_b where typ='A' and nazev_v=:v", Params{{"v", "Dílna 9"}}).toInt(), 1);
        QCOMPARE(m_db->scalar("select Udrzba from ok_basic where Poradi=1").toString(), QStringLiteral("Dílna 9"));
        // The stored "12" is read back as a number here, but craneNumbersAreTexts shows that the
        // column also keeps non-numeric text.
        QCOMPARE(m_db->scalar("select J1 from ok_basic where Poradi=1").toInt(), 12);
    }

    // A crane's evidence number is a text: chosen or typed, the card stores it
    // as it is, and shows it again.
    void craneNumbersAreTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("number");
        QTest::newRow("chosen") << "J1" << "MJ-01";
        QTest::newRow("typed") << "J4" << "Z 124/b";
        QTest::newRow("a plain number") << "J2" << "7";
    }
    void craneNumbersAreTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, number);
        prepareExisting();
        {
            TFKonstrukce card(*m_dm);
            auto *box = qobject_cast<QComboBox *>(card.fieldWidget(field));
            QVERIFY(box);
            box->setFocus();
            box->setCurrentText(number);
            card.OkbtnClick();
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(" | ")));
            QCOMPARE(card.result(), 1);
        }
        // The column is read as text and must equal what was set exactly, for example "Z 124/b".
        QCOMPARE(m_db->scalar(QStringLiteral("select %1 from ok_basic where Poradi=1").arg(field)).toString(), number);
        prepareExisting();
        TFKonstrukce again(*m_dm);
        QCOMPARE(qobject_cast<QComboBox *>(again.fieldWidget(field))->currentText(), number);
    }

    // named is the field's label, which the refusal message must contain.
    void badValueRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("no such day") << "Dat_prev" << "31.02.2026" << "Preventivní – poslední";
        QTest::newRow("letters for a date") << "Next_podrobna" << "příští rok" << "Podrobná – příští";
        QTest::newRow("interval in words") << "Int_podrobna" << "pět let" << "Podrobná – interval";
        QTest::newRow("year in words") << "Rok_vyroby" << "loni" << "Rok výroby";
        QTest::newRow("length not a number") << "Vyska" << "12 m" << "Výška";
    }
    // Result 0 means the card stayed open after OK. Exactly one message was shown and no row was
    // added.
    void badValueRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, named);
        prepareNew(1);
        const int before = constructions();
        TFKonstrukce card(*m_dm);
        type(card, "Evid_C", "JD-BAD");
        type(card, field, text);
        card.OkbtnClick();
        QCOMPARE(card.result(), 0);   // still open
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages.first().contains(named), qPrintable(m_prompts.messages.first()));
        QCOMPARE(constructions(), before);
        // what was typed is still there; corrected, the card stores it
        QCOMPARE(qobject_cast<QLineEdit *>(card.fieldWidget("Evid_C"))->text(), QStringLiteral("JD-BAD"));
        // Clearing the bad field is accepted, so each of these fields may be left empty.
        type(card, field, QString());
        card.OkbtnClick();
        QCOMPARE(card.result(), 1);
        QCOMPARE(constructions(), before + 1);
    }

    void noteWindowEditsTheCardsOwnNote_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("stored");
        QTest::newRow("OK keeps the text") << true << "Kontrola kotvení po opravě";
        QTest::newRow("Zrušit keeps the old note") << false << "";
    }
    // execNote stands in for running the note window. It fills the memo, presses OK or Zrušit and
    // returns the window's result. After OK the card's note edit holds the text, which is stored
    // with the card. After Zrušit the card's earlier empty note stays.
    void noteWindowEditsTheCardsOwnNote()
    {
        QFETCH(bool, keep);
        QFETCH(QString, stored);
        // The first crane's note, by key, is read first so the test can show that only ok_basic's
        // note changed.
        const QString craneNote = m_db->scalar("select Poznamka from zz_basic order by Poradi").toString();
        prepareExisting();
        TFKonstrukce card(*m_dm);
        card.execNote = [keep](eq::TFPoznamka &w) {
            w.memo()->setPlainText(QStringLiteral("Kontrola kotvení po opravě"));
            if (keep)
                w.OkClick();
            else
                w.ZrusitClick();
            return w.result();
        };
        card.PoznamkyClick();
        QCOMPARE(card.noteEdit()->toPlainText(), stored);
        card.OkbtnClick();
        QCOMPARE(card.result(), 1);
        QCOMPARE(m_db->scalar("select Poznamka from ok_basic where Poradi=1").toString(), stored);
        QCOMPARE(m_db->scalar("select Poznamka from zz_basic order by Poradi").toString(), craneNote);
    }

    // Register button 4 selects the construction register, whose list holds only the demo
    // construction.
    void openedFromTheMainWindow()
    {
        auto w = startMain();
        QToolButton *reg = w->registerButton(4);
        QVERIFY(reg->isEnabled());
        w->SBRegisterClick(4);
        QCOMPARE(w->state().registerName(), QStringLiteral("Ocelové konstrukce"));
        QTableView *grid = w->evidenceGrid();
        QCOMPARE(grid->model()->rowCount(), 1);
        grid->selectRow(0);
        // double-click and Enter open the construction's own card
        QStringList opened;
        auto cancelCard = [&](QDialog *d) {
            opened << d->metaObject()->className();
            d->findChild<QPushButton *>("Cancelbtn")->click();
        };
        // whenModal is armed before each action that opens a dialog, one call per dialog.
        // cancelCard records the dialog's class and clicks its Cancelbtn.
        whenModal<QDialog>(this, cancelCard);
        w->DBGrid1DblClick();
        grid->setFocus();
        whenModal<QDialog>(this, cancelCard);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(opened, (QStringList{"tz::ok::TFKonstrukce", "tz::ok::TFKonstrukce"}));
        // "Přidat nový": Zrušit leaves nothing, OK adds the row to the list
        QPushButton *add = w->command("_057addbtn");
        QVERIFY(add && add->isEnabled());
        whenModal<QDialog>(this, cancelCard);
        add->click();
        // The cancelled add leaves both the table and the grid at one row.
        QCOMPARE(constructions(), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
        // The second add fills only the evidence number and the next date before OK. The new row
        // then appears in the grid under the selected company 1.
        whenModal<TFKonstrukce>(this, [](TFKonstrukce *card) {
            qobject_cast<QLineEdit *>(card->fieldWidget("Evid_C"))->setText(QStringLiteral("JD-NEW"));
            qobject_cast<QLineEdit *>(card->fieldWidget("Next_prev"))->setText(QStringLiteral("01.06.2027"));
            card->OkbtnClick();
        });
        add->click();
        QCOMPARE(constructions(), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(m_db->scalar("select Firma from ok_basic where Evid_C='JD-NEW'").toInt(), 1);
        // A yes is queued for a question that closing the main window may ask.
        m_prompts.answers = {true};
        w->close();
    }

    // The card for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        prepareExisting();
        TFKonstrukce card(*m_dm);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTest::qWait(100);
        QVERIFY(card.grab().save(dir + "/construction-form.png"));
        card.CancelbtnClick();
    }
};

QTEST_MAIN(TstConstructionCard)
#include "tst_constructioncard.moc"
