// Stored records change only when the user changes them, offscreen through
// the windows' own controls: browsing the inspection history of an accessory
// (standard and partner window) over results of both vocabularies and empty
// ones, then closing it, leaves every stored row byte for byte; a change on
// one row writes that row only; the mouse wheel over an input widget without
// the focus changes nothing (and a real notch gives no combo or spin box the
// focus); a period typed as "3" is stored as 3; Enter in a
// card's fields never prints.
#include "accessorycard.h"
#include "datadir.h"
#include "historywindow.h"
#include "prompts.h"
#include "recordcommands.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace tz;
using namespace tz::acc;
using namespace tz::app;
using namespace tz::db;

namespace {

// The history of the chain 1 in both vocabularies, with empty results, empty
// types, a note with Windows line breaks and the partner's flags left empty.
const char *const kHistory[] = {
    "delete from revize where poradi=1 and druh='R'",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, poznamka1) values "
    "(1, 'R', '2026-03-10', '1', 'Vyhověl', 'Jan Zkoušek', 'Revize Zdvih s.r.o.', 'řádek 1' || char(13) || char(10) || 'řádek 2')",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) values "
    "(1, 'R', '2025-03-10', '3', 'Nevyhověl', 'Jan Zkoušek', 'Revize Zdvih s.r.o.')",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) values "
    "(1, 'R', '2024-03-10', '1', 'Opraven', 'jan zkoušek', 'REVIZE ZDVIH S.R.O.')",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, Voda, Benzin) values "
    "(1, 'R', '2023-03-10', '1', 'Vyhovuje', 'Ing. Petr Dvořák', 'Revize Zdvih s.r.o.', 'A', 'N')",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) values "
    "(1, 'R', '2022-03-10', '3', null, null, null)",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) values "
    "(1, 'R', '2021-03-10', null, '', '', '')",
    "insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, Voda) values "
    "(1, 'R', '2020-03-10', '1', 'Nevyhovuje', 'Tomáš Kříž', 'Revize Zdvih s.r.o.', 'N')",
};
constexpr int kHistoryRows = 7;

QWheelEvent wheelDown(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    return QWheelEvent(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
}

// What a widget shows as its value.
QString valueOf(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return s->text();
    return {};
}

} // namespace

class TstUserChanges : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<MainState> m_state;
    QStringList m_messages;

    // Every stored inspection of the table, each column as its SQL literal
    // (NULL, '' and a text differ; so do a text and a number).
    QList<QStringList> revize(QStringList *columns = nullptr)
    {
        QSqlQuery names(m_db->handle());
        names.exec(QStringLiteral("select * from revize limit 0"));
        QStringList quoted, cols;
        for (int i = 0; i < names.record().count(); ++i) {
            cols << names.record().fieldName(i);
            quoted << QStringLiteral("quote(\"%1\")").arg(cols.last());
        }
        if (columns)
            *columns = cols;
        QSqlQuery q(m_db->handle());
        q.exec(QStringLiteral("select %1 from revize order by poradi, druh, datum").arg(quoted.join(QStringLiteral(", "))));
        QList<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < cols.size(); ++i)
                row << q.value(i).toString();
            rows << row;
        }
        return rows;
    }

    std::unique_ptr<TfVazaci> openCard(int poradi)
    {
        m_dm->setSelectedCompany(m_db->scalar("select firma from basic where poradi=:p", Params{{"p", poradi}}).toInt());
        m_state->setRegister("Vázací prostředky");
        m_state->setKind("Vázací prostředky");
        m_state->refresh();
        if (!m_state->evidenceList()->locate("PORADI", poradi))
            return {};
        const auto t = m_state->prepareOpen();
        if (!t)
            return {};
        auto card = std::make_unique<TfVazaci>(*m_dm, *kindByForm(t->formClass));
        card->show();
        return card;
    }

    // Moves the history window's grid to the row of a day.
    static bool chooseDay(THistoryWindow &w, const QDate &day)
    {
        QAbstractItemModel *m = w.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            w.grid()->setCurrentIndex(m->index(r, 0));
            if (w.history().value("DATUM").toDate() == day)
                return true;
        }
        return false;
    }

    // The result as the window shows it on the current row.
    static QString shownResult(THistoryWindow &w)
    {
        if (w.isPartner())
            return static_cast<QComboBox *>(w.findChild<QComboBox *>("VYSLEDEK"))->currentText();
        QString checked;
        for (QRadioButton *r : w.findChildren<QRadioButton *>())
            if (r->objectName().startsWith("Vysledek_") && r->isChecked())
                checked = r->text();
        return checked + "|" + w.findChild<QLabel *>("UlozenyVysledek")->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        gui::prompts().message = [this](QWidget *, const QString &text, const QString &, int) { m_messages << text; };
        gui::prompts().question = [this](QWidget *, const QString &text, const QString &, bool) {
            m_messages << text;
            return true;
        };
    }
    void init()
    {
        m_messages.clear();
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>(QStringLiteral("userchanges"));
        m_db->openSqlite(m_tmp->path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        for (const char *sql : kHistory)
            m_db->exec(QString::fromUtf8(sql));
        m_dm = std::make_unique<TDM>(m_db.get());
        m_dm->today = [] { return QDate(2026, 12, 10); };
        m_dm->revTech = "Ing. Petr Dvořák";
        m_dm->setSelectedCompany(1);
        m_state = std::make_unique<MainState>(*m_dm);
    }
    void cleanup()
    {
        TfVazaci::cardPrinter() = nullptr;
        m_state.reset();
        m_dm.reset();
        m_db.reset();
    }

    void browsingTheHistoryStoresNothing_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("closeBy");
        for (bool partner : {false, true})
            for (const char *close : {"ZrusitBtn", "OKBtn", "Esc", "close"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(partner ? "partner" : "standard", close))) << partner << QString(close);
    }
    void browsingTheHistoryStoresNothing()
    {
        QFETCH(bool, partner);
        QFETCH(QString, closeBy);
        m_dm->partnerMode = partner;
        const QList<QStringList> before = revize();
        QCOMPARE(before.size(), kHistoryRows + 3);   // and those of the demo's other accessories
        auto card = openCard(1);
        QVERIFY(card);
        {
            THistoryWindow w(*m_dm, partner, card.get());
            w.show();
            QCOMPARE(w.history().recordCount(), kHistoryRows);
            QAbstractItemModel *m = w.grid()->model();
            QMap<QDate, QString> shown;
            // down and up again, each row visited twice
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < m->rowCount(); ++i) {
                    const int r = pass == 0 ? i : m->rowCount() - 1 - i;
                    w.grid()->setCurrentIndex(m->index(r, 0));
                    QCOMPARE(w.history().recNo(), r);
                    QVERIFY(!w.history().isEditing());
                    shown[w.history().value("DATUM").toDate()] = shownResult(w);
                }
            // each stored word is shown: the three results in either
            // vocabulary, the stored text where the buttons do not hold it
            if (partner) {
                QCOMPARE(shown.value(QDate(2026, 3, 10)), QStringLiteral("Vyhověl"));
                QCOMPARE(shown.value(QDate(2025, 3, 10)), QStringLiteral("Nevyhověl"));
                QCOMPARE(shown.value(QDate(2022, 3, 10)), QString());
                QCOMPARE(shown.value(QDate(2020, 3, 10)), QStringLiteral("Nevyhovuje"));
            } else {
                QCOMPARE(shown.value(QDate(2026, 3, 10)), QStringLiteral("Vyhovuje|uloženo: Vyhověl"));
                QCOMPARE(shown.value(QDate(2025, 3, 10)), QStringLiteral("Nevyhovuje|uloženo: Nevyhověl"));
                QCOMPARE(shown.value(QDate(2024, 3, 10)), QStringLiteral("Opraven|"));
                QCOMPARE(shown.value(QDate(2022, 3, 10)), QStringLiteral("|(nezadán)"));
                QCOMPARE(shown.value(QDate(2021, 3, 10)), QStringLiteral("|(nezadán)"));
                QCOMPARE(shown.value(QDate(2020, 3, 10)), QStringLiteral("Nevyhovuje|"));
            }
            if (closeBy == "Esc")
                QTest::keyClick(&w, Qt::Key_Escape);
            else if (closeBy == "close")
                w.close();
            else
                w.button(closeBy)->click();
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(revize(), before);
        card->CancelbtnClick();
        QCOMPARE(revize(), before);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    }

    void aChangeWritesItsRowOnly_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::newRow("standard") << false;
        QTest::newRow("partner") << true;
    }
    void aChangeWritesItsRowOnly()
    {
        QFETCH(bool, partner);
        m_dm->partnerMode = partner;
        QStringList columns;
        const QList<QStringList> before = revize(&columns);
        auto card = openCard(1);
        QVERIFY(card);
        {
            THistoryWindow w(*m_dm, partner, card.get());
            w.show();
            QVERIFY(chooseDay(w, QDate(2025, 3, 10)));   // stored "Nevyhověl"
            if (partner) {
                auto *vys = w.findChild<QComboBox *>("VYSLEDEK");
                vys->setCurrentIndex(vys->findText("Opraven"));
            } else {
                w.findChild<QRadioButton *>("Vysledek_Opraven")->click();
            }
            QVERIFY(chooseDay(w, QDate(2020, 3, 10)));   // moving on stores the changed row
            QVERIFY(chooseDay(w, QDate(2026, 3, 10)));
            w.button("ZrusitBtn")->click();
        }
        const QList<QStringList> after = revize();
        QCOMPARE(after.size(), before.size());
        const int vysledek = columns.indexOf(QRegularExpression("^vysledek$", QRegularExpression::CaseInsensitiveOption));
        const int datum = columns.indexOf(QRegularExpression("^datum$", QRegularExpression::CaseInsensitiveOption));
        QVERIFY(vysledek >= 0 && datum >= 0);
        int changed = 0;
        for (int i = 0; i < before.size(); ++i) {
            if (before[i] == after[i])
                continue;
            ++changed;
            QCOMPARE(after[i][datum], QStringLiteral("'2025-03-10'"));
            QCOMPARE(after[i][vysledek], QStringLiteral("'Opraven'"));
            for (int c = 0; c < columns.size(); ++c)
                if (c != vysledek)
                    QVERIFY2(before[i][c] == after[i][c], qPrintable(columns[c] + ": " + before[i][c] + " -> " + after[i][c]));
        }
        QCOMPARE(changed, 1);
        card->CancelbtnClick();
    }

    // The wheel over a combo box, spin box or date edit without the focus
    // scrolls the view around it and leaves the value alone.
    void wheelLeavesUnfocusedValuesAlone_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"combo", "spin", "date"})
            QTest::newRow(k) << QString(k);
    }
    void wheelLeavesUnfocusedValuesAlone()
    {
        QFETCH(QString, kind);
        auto card = openCard(1);   // installs the rule, as every card does
        QVERIFY(card);
        QDialog form;
        auto *lay = new QVBoxLayout(&form);
        auto *area = new QScrollArea;
        lay->addWidget(area);
        auto *inner = new QWidget;
        auto *il = new QVBoxLayout(inner);
        auto *other = new QLineEdit;
        il->addWidget(other);
        QWidget *box = nullptr;
        if (kind == "combo") {
            auto *c = new QComboBox;
            c->addItems({"36", "24", "12"});
            box = c;
        } else if (kind == "spin") {
            auto *s = new QSpinBox;
            s->setValue(5);
            box = s;
        } else {
            box = new QDateEdit(QDate(2026, 5, 15));
        }
        il->addWidget(box);
        il->addSpacing(2000);
        area->setWidget(inner);
        form.resize(300, 200);
        form.show();
        const QString value = valueOf(box);
        QScrollBar *bar = area->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QWheelEvent e = wheelDown(box);
        QApplication::sendEvent(box, &e);
        QCOMPARE(valueOf(box), value);
        QVERIFY(bar->value() > 0);
        // with the focus in it the widget takes the wheel
        form.activateWindow();
        if (QTest::qWaitForWindowActive(&form)) {
            box->setFocus();
            QWheelEvent again = wheelDown(box);
            QApplication::sendEvent(box, &again);
            QVERIFY(valueOf(box) != value);
        }
        card->CancelbtnClick();
    }

    // A real notch gives the focus to the widget under the pointer whose
    // policy includes the wheel before any event filter sees the notch (the
    // synthetic events above never do): no combo or spin box of a card, or of
    // any window made after the guard, keeps that policy.
    void wheelGivesNoFocus()
    {
        auto card = openCard(1);
        QVERIFY(card);
        QStringList byWheel;
        for (QWidget *w : card->findChildren<QWidget *>())
            if ((qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
                && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                byWheel << w->objectName();
        QVERIFY2(byWheel.isEmpty(), qPrintable(byWheel.join(", ")));
        QDialog other;
        auto *lay = new QVBoxLayout(&other);
        const QList<QWidget *> boxes{new QComboBox, new QSpinBox, new QDateEdit};
        for (QWidget *b : boxes)
            lay->addWidget(b);
        other.show();
        for (QWidget *b : boxes) {
            QCOMPARE(b->focusPolicy(), Qt::StrongFocus);
            QVERIFY(b->focusPolicy() & Qt::ClickFocus);   // a click still gives it the focus
        }
        card->CancelbtnClick();
    }

    void wheelOverTheCardsPeriodChangesNothing()
    {
        auto card = openCard(1);
        QVERIFY(card);
        const QList<QStringList> before = revize();
        const QVariant stored = m_db->scalar("select perioda1 from basic where poradi=1");
        auto *period = static_cast<QComboBox *>(card->fieldWidget("PERIODA1"));
        QCOMPARE(period->currentText(), stored.toString());
        for (int i = 0; i < 3; ++i) {
            QWheelEvent e = wheelDown(period);
            QApplication::sendEvent(period, &e);
        }
        QCOMPARE(period->currentText(), stored.toString());
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(m_db->scalar("select perioda1 from basic where poradi=1"), stored);
        QCOMPARE(revize(), before);
    }

    // "3" typed into a period list that offers 36 stays 3, also after Tab.
    void typedPeriodIsKept()
    {
        auto card = openCard(1);   // chain: thorough periods 36, 24, 12
        QVERIFY(card);
        card->execHistory = [](THistoryWindow &w) { return w.result(); };
        auto *period = static_cast<QComboBox *>(card->fieldWidget("PERIODA3"));
        QVERIFY(period->findText("36") >= 0);
        QVERIFY(period->lineEdit());
        card->activateWindow();
        if (QTest::qWaitForWindowActive(card.get()))
            period->setFocus();
        period->lineEdit()->selectAll();
        QTest::keyClicks(period->lineEdit(), "3");
        QCOMPARE(period->currentText(), QStringLiteral("3"));
        QTest::keyClick(period->lineEdit(), Qt::Key_Tab);
        QCOMPARE(period->currentText(), QStringLiteral("3"));
        card->findChild<QPushButton *>("Okbtn")->click();
        QCOMPARE(m_db->scalar("select perioda3 from basic where poradi=1").toInt(), 3);
    }

    // Enter in the card's fields moves on; it never prints, stores or closes.
    void enterInACardFieldDoesNotPrint()
    {
        int printed = 0;
        TfVazaci::cardPrinter() = [&printed](TfVazaci &, bool) { ++printed; };
        auto card = openCard(1);
        QVERIFY(card);
        QVERIFY(card->findChild<QPushButton *>("TiskKarty")->isVisible());
        const QVariant stamp = m_db->scalar("select Datum_akt from basic where poradi=1");
        card->activateWindow();
        const bool active = QTest::qWaitForWindowActive(card.get());
        for (const char *field : {"POPIS", "EVID_C", "DAT_POSL_1", "PERIODA1", "STREDISKO", "DAT_VYROBY"}) {
            QWidget *w = card->fieldWidget(field);
            QVERIFY2(w, field);
            QWidget *target = w;
            if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
                target = c->lineEdit();
            w->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY2(printed == 0, field);
            QVERIFY2(card->isVisible() && card->result() == 0, field);
            if (active)
                QVERIFY2(!w->hasFocus(), field);   // on to the next field
        }
        QCOMPARE(m_db->scalar("select Datum_akt from basic where poradi=1"), stamp);
        card->CancelbtnClick();
    }

    // The history windows on a mass-entered "Vyhověl" row.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        auto card = openCard(1);
        QVERIFY(card);
        for (bool partner : {false, true}) {
            m_dm->partnerMode = partner;
            THistoryWindow w(*m_dm, partner, card.get());
            w.show();
            QVERIFY(chooseDay(w, QDate(2026, 3, 10)));
            QTest::qWait(50);
            QVERIFY(w.grab().save(dir + (partner ? "/history-partner-stored-word.png" : "/history-stored-word.png")));
            w.button("ZrusitBtn")->click();
        }
        card->CancelbtnClick();
    }
};

QTEST_MAIN(TstUserChanges)
#include "tst_userchanges.moc"
