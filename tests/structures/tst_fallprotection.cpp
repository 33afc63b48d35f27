// Fall-protection equipment offscreen: next inspection dates, sets within one
// company, a new harness stored by its first inspection and listed by the
// planning view, the note window on the card's own note, and the parts of a
// new securing system removed by "Zrušit".
#include "codepage.h"
#include "companydialogs.h"
#include "constructioncard.h"
#include "dates.h"
#include "fallprotection.h"
#include "fallprotectioncard.h"
#include "gui/equipmentcard.h"
#include "guitest.h"
#include "mainstate.h"
#include "mainwindow.h"
#include "recordcommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace tz;
using tz::db::Params;
using tz::ok::TFOchrana;

// Each test function runs between openDemo("op") in init and closeDemo in cleanup. The tests use
// m_db, m_dm and m_tmp from DemoProgramFolder. m_prompts records the questions and messages shown
// and supplies the answers set in its answers list.
class TstFallProtection : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;

    // Runs a scalar query and gives its value as an int, mostly for counting rows.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

    // A new item of a kind prepared as "Přidat nový" prepares it.
    void prepareNew(int company, const QString &kind)
    {
        // Selects the company, builds the OPPP register state for the kind, and prepares a new
        // item as "Přidat nový" does. The dataset must then be in Insert state, so the card opens
        // on the new row.
        m_dm->setSelectedCompany(company);
        app::MainState st(*m_dm);
        st.setRegister(QStringLiteral("OPPP"));
        st.setKind(kind);
        st.refresh();
        const auto t = app::prepareNewItem(st);
        QVERIFY(t.has_value());
        QCOMPARE(m_dm->OPBasicWiew.state(), db::Dataset::State::Insert);
    }

    void prepareExisting(int poradi)
    {
        // Works in company 3. It finds the item by PORADI and puts it into edit, which is how the
        // card opens an existing item.
        m_dm->setSelectedCompany(3);
        db::Dataset &ds = m_dm->OPBasicWiew;
        if (!ds.isOpen())
            ds.open();
        QVERIFY(ds.locate("PORADI", poradi));
        ds.edit();
    }

    static void type(TFOchrana &card, const QString &field, const QString &text)
    {
        QWidget *w = card.fieldWidget(field);
        QVERIFY2(w, qPrintable(field));
        // The widget may be a line edit or a combo box. Any other widget is left unchanged.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentText(text);
    }

    // The listed items are collected by their OZNACENI, because the tests look for an item's name.
    QStringList planned(const QDate &day)
    {
        app::MainState st(*m_dm);
        st.setRegister(QStringLiteral("OPPP"));
        st.setPage(app::Page::Planning);
        st.setPlanDate(day);
        st.refresh();
        QStringList out;
        for (st.planningList()->first(); !st.planningList()->eof(); st.planningList()->next())
            out << st.planningList()->value("OZNACENI").toString();
        return out;
    }

private Q_SLOTS:
    // Runs once before any card is built.
    void initTestCase() { ok::registerStructureForms(); }
    void init()
    {
        openDemo(QStringLiteral("op"));
        // Installed after openDemo in every test, so each test starts recording anew.
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    void nextInspection_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QVariant>("period");
        QTest::addColumn<QDate>("next");
        // The day of the last inspection is kept where the target month has it. For example, 31
        // March plus 2 months gives 31 May, and plus 8 months gives 30 November, because November
        // has no 31st.
        QTest::newRow("2 months") << QDate(2006, 3, 31) << QVariant(2) << QDate(2006, 5, 31);
        QTest::newRow("8 months to November") << QDate(2006, 3, 31) << QVariant(8) << QDate(2006, 11, 30);
        // The expected date is 28 February 2024.
        QTest::newRow("into February of a leap year") << QDate(2023, 12, 31) << QVariant(2) << QDate(2024, 2, 28);
        QTest::newRow("36 months") << QDate(2025, 1, 15) << QVariant(36) << QDate(2028, 1, 15);
        // With no last date, counting starts from the given today: 10 June 2026 plus 12 months
        // gives 10 June 2027.
        QTest::newRow("no last date: from today") << QDate() << QVariant(12) << QDate(2027, 6, 10);
        // With no period, the result is an invalid QDate.
        QTest::newRow("no period: unchanged") << QDate(2006, 3, 31) << QVariant() << QDate();
    }
    void nextInspection()
    {
        QFETCH(QDate, last);
        QFETCH(QVariant, period);
        QFETCH(QDate, next);
        // Today is passed in, so the rows do not depend on the clock.
        QCOMPARE(ok::nextFallProtectionInspection(last, period, QDate(2026, 6, 10)), next);
    }

    void periodBelowOneRefused_data()
    {
        QTest::addColumn<QVariant>("period");
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("negative") << QVariant(-3);
        QTest::newRow("words") << QVariant(QStringLiteral("rok"));
    }
    void periodBelowOneRefused()
    {
        QFETCH(QVariant, period);
        // Zero, a negative number and a word must each throw a db::Error whose user text names
        // "Interval prohlídky". A call that returns leads to QFAIL.
        try {
            ok::nextFallProtectionInspection(QDate(2026, 1, 1), period, QDate(2026, 1, 1));
            QFAIL("accepted");
        } catch (const db::Error &e) {
            QVERIFY2(e.userText().contains(QStringLiteral("Interval prohlídky")), qPrintable(e.userText()));
        }
    }

    void setsStayWithinTheirCompany_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("firma");
        QTest::addColumn<int>("items");
        QTest::newRow("the demo set") << "SET-01" << 3 << 2;
        QTest::newRow("same number, other company") << "SET-01" << 4 << 1;
        QTest::newRow("no number counts as 0000") << "" << 3 << 0;
    }
    void setsStayWithinTheirCompany()
    {
        QFETCH(QString, set);
        QFETCH(int, firma);
        QFETCH(int, items);
        // A company-4 harness with the same set number is added. setCount still finds 2 in company
        // 3 and 1 in company 4, and finds 0 for an empty number in company 3.
        m_db->exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, EVID_C_SET) values (4, 90, 'O', 1, 'Cizí postroj', 'SET-01')");
        QCOMPARE(ok::setCount(*m_db, set, firma), items);
    }

    void setPageShowsOnlyTheCompanysSet()
    {
        // The same foreign harness is added here, so the set grid must leave it out and show only
        // company 3's 2 items.
        m_db->exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, EVID_C_SET) values (4, 90, 'O', 1, 'Cizí postroj', 'SET-01')");
        prepareExisting(1);
        TFOchrana card(*m_dm);
        // A harness opens the TFPostroje card with picture Iop1, and its set button is on because
        // its set has several items.
        QCOMPARE(card.objectName(), QStringLiteral("TFPostroje"));
        QCOMPARE(card.pictureName(), QStringLiteral("Iop1"));
        QVERIFY(card.setButton()->isEnabled());
        // SetClick shows the set page at index 1, and ZpetClick returns to page 0.
        card.SetClick();
        QCOMPARE(card.pages()->currentIndex(), 1);
        QCOMPARE(card.setGrid()->model()->rowCount(), 2);
        card.ZpetClick();
        QCOMPARE(card.pages()->currentIndex(), 0);
        // a set number of one item only: the button is off
        type(card, "EVID_C_SET", "SET-99");
        // The button is checked again when the field is left, not while typing.
        card.leaveField("EVID_C_SET");
        QVERIFY(!card.setButton()->isEnabled());
        // Cancel discards the edit, so the database still holds SET-01.
        card.CancelbtnClick();
        QCOMPARE(m_db->scalar("select EVID_C_SET from op_basic where PORADI=1").toString(), QStringLiteral("SET-01"));
    }

    void newHarnessStoredByItsFirstInspection_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("next");
        // The period is typed as text. The expected dates match the nextInspection rows counted
        // from 31.03.2006.
        QTest::newRow("period 2") << "2" << QDate(2006, 5, 31);
        QTest::newRow("period 8") << "8" << QDate(2006, 11, 30);
    }
    void newHarnessStoredByItsFirstInspection()
    {
        QFETCH(QString, period);
        QFETCH(QDate, next);
        prepareNew(3, QStringLiteral("Kompletní postroj"));
        const int items = count("select count(*) from op_basic");
        TFOchrana card(*m_dm);
        QCOMPARE(card.objectName(), QStringLiteral("TFPostroje"));
        int historyShown = 0;
        // The hook replaces the modal run of the history window. It counts the calls, fills in a
        // result and a protocol, and confirms.
        card.execHistory = [&](ok::TFPrubehOP &w) {
            ++historyShown;
            qobject_cast<QComboBox *>(w.fieldWidget("VYSLEDEK"))->setCurrentText(QStringLiteral("Vyhovuje"));
            qobject_cast<QLineEdit *>(w.fieldWidget("Prot1"))->setText(QStringLiteral("OP"));
            w.OkClick();
            return w.result();
        };
        type(card, "OZNACENI", "Postroj NEW-1");
        type(card, "PERIODA1", period);
        type(card, "DAT_POSL_1", "31.03.2006");
        // Leaving the last-inspection date of a new item stores the item and opens the history
        // once.
        card.leaveField("DAT_POSL_1");
        QCOMPARE(historyShown, 1);
        // stored at once, with one inspection of the entered date
        QCOMPARE(count("select count(*) from op_basic"), items + 1);
        const int poradi = m_dm->OPBasicWiew.value("PORADI").toInt();
        QCOMPARE(count("select count(*) from revize_op where poradi=:p and druh='O'", Params{{"p", poradi}}), 1);
        // The inspection date is stored as ISO text.
        QCOMPARE(m_db->scalar("select DATUM from revize_op where poradi=:p", Params{{"p", poradi}}).toString(), QStringLiteral("2006-03-31"));
        QCOMPARE(m_db->scalar("select VYSLEDEK from revize_op where poradi=:p", Params{{"p", poradi}}).toString(), QStringLiteral("Vyhovuje"));
        // The card shows the computed next date in tz::formatDate form.
        QCOMPARE(qobject_cast<QLineEdit *>(card.fieldWidget("DAT_PLAN_1"))->text(), tz::formatDate(next));
        // leaving the date again records nothing more
        card.leaveField("DAT_POSL_1");
        QCOMPARE(historyShown, 1);
        card.OkbtnClick();
        QCOMPARE(card.result(), 1);
        QCOMPARE(m_db->scalar("select DAT_PLAN_1 from op_basic where poradi=:p", Params{{"p", poradi}}).toDate(), next);
        QCOMPARE(m_db->scalar("select Firma from op_basic where poradi=:p", Params{{"p", poradi}}).toInt(), 3);
        // the planning view lists it from its due day on
        QVERIFY(!planned(next.addDays(-1)).contains(QStringLiteral("Postroj NEW-1")));
        QVERIFY(planned(next).contains(QStringLiteral("Postroj NEW-1")));
    }

    void historyWindow_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("left");
        QTest::newRow("removal confirmed") << true << 1;
        QTest::newRow("removal declined") << false << 2;
    }
    void historyWindow()
    {
        QFETCH(bool, confirm);
        QFETCH(int, left);
        prepareExisting(1);
        TFOchrana card(*m_dm);
        card.execHistory = [&](ok::TFPrubehOP &w) {
            // two new inspections, the protocol numbers following each other
            for (const char *day : {"01.02.2026", "01.03.2026"}) {
                w.NovaRevizeClick();
                qobject_cast<QLineEdit *>(w.fieldWidget("DATUM"))->setText(QString::fromLatin1(day));
            }
            w.NovaRevizeClick();
            w.OdstranitClick();   // the unsaved third one only goes
            // The answer is set only now, so the first removal, which must not ask, finds none.
            m_prompts.answers = {confirm};
            w.OdstranitClick();
            w.OkClick();
            return w.result();
        };
        card.PrubehClick();
        QCOMPARE(m_prompts.questions.size(), 1);
        QCOMPARE(m_prompts.questions.first(), QStringLiteral("Opravdu zrušit?"));
        QCOMPARE(count("select count(*) from revize_op where poradi=1 and druh='O'"), left);
        // The two new inspections are expected to carry the smallest protocol numbers, first and
        // first + 1, and all kept ones among them.
        const int first = m_db->scalar("select min(cprot) from revize_op").toInt();
        QCOMPARE(count("select count(*) from revize_op where cprot in (:a, :b)", Params{{"a", first}, {"b", first + 1}}), left);
        card.CancelbtnClick();
    }

    void cancelOfANewItem_data()
    {
        QTest::addColumn<bool>("inspect");
        QTest::addColumn<bool>("confirm");   // the answer to the question of "Zrušit"
        QTest::addColumn<int>("itemsLeft");
        QTest::newRow("history opened, nothing recorded") << false << true << 0;
        QTest::newRow("an inspection recorded, removal confirmed") << true << true << 0;
        QTest::newRow("an inspection recorded, removal declined") << true << false << 1;
    }
    // "Zrušit" on a new item: with a recorded inspection it asks first; Yes
    // removes the item with its inspection, No returns to the card.
    void cancelOfANewItem()
    {
        QFETCH(bool, inspect);
        QFETCH(bool, confirm);
        QFETCH(int, itemsLeft);
        prepareNew(3, QStringLiteral("Pracovní pás"));
        const int items = count("select count(*) from op_basic");
        TFOchrana card(*m_dm);
        // inspect is captured by value. With it set, only a date is entered before OK; without it,
        // the window is closed by Zrušit.
        card.execHistory = [inspect](ok::TFPrubehOP &w) {
            if (inspect) {
                w.NovaRevizeClick();
                qobject_cast<QLineEdit *>(w.fieldWidget("DATUM"))->setText(QStringLiteral("05.05.2026"));
                w.OkClick();
            } else {
                w.ZrusitClick();
            }
            return w.result();
        };
        type(card, "OZNACENI", "Pás zrušený");
        card.PrubehClick();
        // Opening the history of a new item stores the item first.
        QCOMPARE(count("select count(*) from op_basic"), items + 1);   // stored for its history
        // The answer is set before Zrušit. Without an inspection no question is asked, and the
        // answer stays unused.
        m_prompts.answers = {confirm};
        card.CancelbtnClick();
        QCOMPARE(m_prompts.questions.size(), inspect ? 1 : 0);
        if (inspect)
            QVERIFY2(m_prompts.questions[0].contains(QStringLiteral("Pás zrušený")) && m_prompts.questions[0].contains(QStringLiteral("revizích")),
                     qPrintable(m_prompts.questions[0]));
        // A declined removal keeps the item and leaves the card with result 0. A confirmed
        // removal, or a new item without inspections, ends with result 2 and stores nothing.
        QCOMPARE(card.result(), itemsLeft ? 0 : 2);
        QCOMPARE(count("select count(*) from op_basic"), items + itemsLeft);
        QCOMPARE(count("select count(*) from revize_op"), itemsLeft);
    }

    void noteWindowEditsTheCardsOwnNote()
    {
        // All crane notes are read first. The last check shows that the note window wrote only to
        // op_basic.
        const QString craneNotes = m_db->scalar("select group_concat(coalesce(Poznamka,''), '|') from zz_basic").toString();
        prepareExisting(2);
        TFOchrana card(*m_dm);
        card.execNote = [](eq::TFPoznamka &w) {
            w.memo()->setPlainText(QStringLiteral("Šev poškozen, vyřadit"));
            w.OkClick();
            return w.result();
        };
        card.PoznamkyClick();
        QCOMPARE(card.noteEdit()->toPlainText(), QStringLiteral("Šev poškozen, vyřadit"));
        card.OkbtnClick();
        QCOMPARE(m_db->scalar("select Poznamka from op_basic where PORADI=2").toString(), QStringLiteral("Šev poškozen, vyřadit"));
        // The note of the other item stays empty.
        QVERIFY(m_db->scalar("select Poznamka from op_basic where PORADI=1").toString().isEmpty());
        QCOMPARE(m_db->scalar("select group_concat(coalesce(Poznamka,''), '|') from zz_basic").toString(), craneNotes);
    }

    // An own picture replaces the standard one and is stored with the item;
    // "Vrátit standartní obrázek" removes it again.
    void ownPictureAndBack()
    {
        // A 40×80 dark green image is saved in the temporary folder. The pixel at (20, 40) lies
        // inside it.
        const QString file = m_tmp->filePath("postroj.png");
        QImage img(40, 80, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(file));
        prepareExisting(1);
        {
            TFOchrana card(*m_dm);
            QCOMPARE(card.picture()->objectName(), QStringLiteral("ImageOP"));
            card.ZmenitObrazekClick(file);
            QVERIFY(card.picture()->property("hasPicture").toBool());
            QCOMPARE(card.picture()->shownPicture().pixelColor(20, 40), QColor(Qt::darkGreen));
            card.OkbtnClick();
        }
        // After OK, the item's Pict column holds the picture.
        QVERIFY(!m_db->scalar("select Pict from op_basic where PORADI=1").isNull());
        prepareExisting(1);
        {
            TFOchrana card(*m_dm);
            QCOMPARE(card.picture()->shownPicture().pixelColor(20, 40), QColor(Qt::darkGreen));
            card.VratitObrazekClick();
            // After the return to the standard picture, the card shows no picture or one that is
            // not green at that pixel. After OK, Pict is null again.
            QVERIFY(card.picture()->shownPicture().isNull() || card.picture()->shownPicture().pixelColor(20, 40) != QColor(Qt::darkGreen));
            card.OkbtnClick();
        }
        QVERIFY(m_db->scalar("select Pict from op_basic where PORADI=1").isNull());
        // a file that is no picture changes nothing and names the file
        QFile bad(m_tmp->filePath("neni-obrazek.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("text");
        bad.close();
        prepareExisting(1);
        TFOchrana card(*m_dm);
        card.ZmenitObrazekClick(bad.fileName());
        QVERIFY(m_prompts.messages.join('\n').contains("neni-obrazek.png"));
        card.CancelbtnClick();
        QVERIFY(m_db->scalar("select Pict from op_basic where PORADI=1").isNull());
    }

    // Manufacturer, locations and maintenance are offered from the code
    // lists, and a new manufacturer typed is learnt.
    void pickListsFromTheCodeLists()
    {
        // The row of TYP 'V' is offered as a manufacturer. The row of TYP '1' is offered as a
        // location but not as a manufacturer.
        m_db->exec("insert into extend_b (TYP, OZNACENI, NAZEV_V) values ('V', 70, 'Výškové systémy Liberec')");
        m_db->exec("insert into extend_b (TYP, OZNACENI, NAZEV_V) values ('1', 71, 'Sklad lan')");
        prepareExisting(1);
        TFOchrana card(*m_dm);
        auto *vyrobce = qobject_cast<QComboBox *>(card.fieldWidget("VYROBCE"));
        auto *umisteni = qobject_cast<QComboBox *>(card.fieldWidget("umisteni1"));
        QVERIFY(vyrobce && umisteni && qobject_cast<QComboBox *>(card.fieldWidget("udrzba")));
        QVERIFY(vyrobce->findText("Výškové systémy Liberec") >= 0);
        QCOMPARE(vyrobce->findText("Sklad lan"), -1);
        QVERIFY(umisteni->findText("Sklad lan") >= 0);
        // the stored manufacturer stays shown
        QCOMPARE(vyrobce->currentText(), QStringLiteral("Výškové systémy Liberec"));
        vyrobce->setFocus();
        vyrobce->setCurrentText(QStringLiteral("Bezpečné výšky s.r.o."));
        // Return in the manufacturer box with a new name and then OK must add that name once to
        // the 'V' list and store it on the item.
        QTest::keyClick(vyrobce, Qt::Key_Return);
        card.OkbtnClick();
        QCOMPARE(m_db->scalar("select count(*) from extend_b where typ='V' and nazev_v=:v", Params{{"v", "Bezpečné výšky s.r.o."}}).toInt(), 1);
        QCOMPARE(m_db->scalar("select VYROBCE from op_basic where PORADI=1").toString(), QStringLiteral("Bezpečné výšky s.r.o."));
    }

    void partsOfANewSystem_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("removeOne");
        QTest::addColumn<bool>("keep");
        QTest::newRow("one part, Zrušit") << 1 << false << false;
        QTest::newRow("three parts, one removed, Zrušit") << 3 << true << false;
        QTest::newRow("two parts, OK") << 2 << false << true;
    }
    void partsOfANewSystem()
    {
        QFETCH(int, added);
        QFETCH(bool, removeOne);
        QFETCH(bool, keep);
        // a part of another system stays whatever happens
        m_db->exec("insert into js_casti (PORADI, POR_JS, OZNACENI) values (1, 1, 'Kotva')");
        prepareNew(3, QStringLiteral("Jistící systém"));
        const int items = count("select count(*) from op_basic");
        TFOchrana card(*m_dm);
        QCOMPARE(card.objectName(), QStringLiteral("TFJistici"));
        QCOMPARE(card.pictureName(), QStringLiteral("Iop4"));
        // The TFJistici card has no set button at all.
        QVERIFY(!card.setButton());
        int n = 0;
        // The hook names the parts "Lano 1", "Lano 2" and so on, and gives each a quantity of 2.
        card.execPart = [&](ok::TFJS_Cast &d) {
            qobject_cast<QLineEdit *>(d.fieldWidget("OZNACENI"))->setText(QStringLiteral("Lano %1").arg(++n));
            qobject_cast<QLineEdit *>(d.fieldWidget("MNOZSTVI"))->setText(QStringLiteral("2"));
            d.OkClick();
            return d.result();
        };
        type(card, "OZNACENI", "Systém střecha");
        for (int i = 0; i < added; ++i)
            card.PridatCastClick();
        // Each added part is stored at once under the new system's PORADI, so the parts can be
        // counted before OK or Zrušit.
        const int system = m_dm->OPBasicWiew.value("PORADI").toInt();
        QCOMPARE(count("select count(*) from js_casti where poradi=:s", Params{{"s", system}}), added);
        QCOMPARE(card.partsGrid()->model()->rowCount(), added);
        if (removeOne) {
            card.partsGrid()->setCurrentIndex(card.partsGrid()->model()->index(0, 0));
            card.OdstranitCastClick();
            QVERIFY(m_prompts.questions.isEmpty());   // removed without a question
            QCOMPARE(count("select count(*) from js_casti where poradi=:s", Params{{"s", system}}), added - 1);
        }
        if (keep)
            card.OkbtnClick();
        else
            card.CancelbtnClick();
        // After OK, the parts left are the added ones minus any removed, so two parts give 2.
        // After Zrušit, the system and all its parts are gone, so three parts with one removed
        // give 0.
        const int left = keep ? added - (removeOne ? 1 : 0) : 0;
        QCOMPARE(count("select count(*) from js_casti where poradi=:s", Params{{"s", system}}), left);
        QCOMPARE(count("select count(*) from op_basic"), keep ? items + 1 : items);
        QCOMPARE(count("select count(*) from js_casti where poradi=1"), 1);
    }

    void badPartValueKeepsTheDialogOpen()
    {
        // TYP 5 makes item 1 a securing system, so the card offers parts.
        m_db->exec("update op_basic set TYP=5 where PORADI=1");
        prepareExisting(1);
        TFOchrana card(*m_dm);
        QVERIFY(card.form().securingSystem);
        QStringList seen;
        card.execPart = [&](ok::TFJS_Cast &d) {
            // A non-numeric length keeps the part dialog open with result 0 and shows one message
            // naming "Délka". Zrušit then closes the dialog without storing a part.
            qobject_cast<QLineEdit *>(d.fieldWidget("DELKA"))->setText(QStringLiteral("dlouhé"));
            d.OkClick();
            seen << QString::number(d.result());
            d.ZrusitClick();
            return d.result();
        };
        card.PridatCastClick();
        QCOMPARE(seen, QStringList{"0"});
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages.first().contains(QStringLiteral("Délka")), qPrintable(m_prompts.messages.first()));
        QCOMPARE(count("select count(*) from js_casti"), 0);
        card.CancelbtnClick();
    }

    void openedFromTheMainWindow_data()
    {
        QTest::addColumn<int>("kind");   // the kind button
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<int>("typ");
        // The kind buttons 0, 2 and 4 select TYP 1, 3 and 5, and the kind letter is that number as
        // text.
        QTest::newRow("harness") << 0 << "TFPostroje" << 1;
        QTest::newRow("lanyard") << 2 << "TFPostroje" << 3;
        QTest::newRow("securing system") << 4 << "TFJistici" << 5;
    }
    void openedFromTheMainWindow()
    {
        QFETCH(int, kind);
        QFETCH(QString, formClass);
        QFETCH(int, typ);
        // The ini file is written in the program's code page through encode, with CRLF lines, so
        // the main window opens on the OPPP register.
        QFile f(m_tmp->filePath("tavozz.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(encode(QStringLiteral("[Set]\r\nskupina=OPPP\r\n")));
        f.close();
        auto w = std::make_unique<gui::TF_Main>(app::ProgramFolder(m_tmp->path()), *m_dm);
        // The company dialog shown by FormShow is answered with company 3, which the stored item
        // must then carry.
        whenModal<gui::TFSelFirma>(this, [](gui::TFSelFirma *d) {
            QVERIFY(d->selectCompany(3));
            d->OtevritClick();
        });
        w->FormShow();
        QCOMPARE(w->state().registerName(), QStringLiteral("OPPP"));
        w->SBDruhClick(kind);
        QCOMPARE(w->state().kindLetter(), QString::number(typ));
        const int items = count("select count(*) from op_basic");
        // "Přidat nový" opens the kind's card; "Zrušit" leaves nothing
        QStringList opened;
        // Any modal dialog opened by the first "Přidat nový" has its name recorded and is
        // cancelled, so the item count stays unchanged.
        whenModal<QDialog>(this, [&](QDialog *d) {
            opened << d->objectName();
            d->findChild<QPushButton *>("Cancelbtn")->click();
        });
        w->PridatClick();
        QCOMPARE(opened, QStringList{formClass});
        QCOMPARE(count("select count(*) from op_basic"), items);
        // OK stores the item with its type and the company
        whenModal<TFOchrana>(this, [](TFOchrana *card) {
            qobject_cast<QLineEdit *>(card->fieldWidget("OZNACENI"))->setText(QStringLiteral("Nový OPPP"));
            card->OkbtnClick();
        });
        w->PridatClick();
        QCOMPARE(count("select count(*) from op_basic where OZNACENI='Nový OPPP' and TYP=:t and Firma=3", Params{{"t", typ}}), 1);
        // True answers a question asked on closing the window.
        m_prompts.answers = {true};
        w->close();
    }

    // The securing system card for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        // The test runs only when the directory variable is set.
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        prepareNew(3, QStringLiteral("Jistící systém"));
        TFOchrana card(*m_dm);
        card.execPart = [](ok::TFJS_Cast &d) {
            qobject_cast<QLineEdit *>(d.fieldWidget("OZNACENI"))->setText(QStringLiteral("Kotevní bod"));
            qobject_cast<QLineEdit *>(d.fieldWidget("POPIS"))->setText(QStringLiteral("nerez, střešní"));
            qobject_cast<QLineEdit *>(d.fieldWidget("MNOZSTVI"))->setText(QStringLiteral("4"));
            d.OkClick();
            return d.result();
        };
        type(card, "OZNACENI", "Lanový systém LS-20");
        type(card, "POPIS", "Střecha haly B");
        card.PridatCastClick();
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // A 100 ms wait before the grab.
        QTest::qWait(100);
        QVERIFY(card.grab().save(dir + "/securing-system.png"));
        card.CancelbtnClick();
    }
};

// QTEST_MAIN creates the application the tested widgets need.
QTEST_MAIN(TstFallProtection)
#include "tst_fallprotection.moc"
