// The cards of every register and the stored records, offscreen through the
// cards' own buttons: printing or previewing from a card stores nothing (a
// "Zrušit" afterwards leaves every table as it was), the evidence card of an
// accessory stored a moment ago carries its data, "Zrušit" on a new card with
// recorded inspections asks once and removes exactly the card's rows, and a
// card saved unchanged stores its row unchanged, field by field.
#include "accessorycard.h"
#include "cardprint.h"
#include "constructioncard.h"
#include "fallprotectioncard.h"
#include "gui/equipmentcard.h"
#include "guitest.h"
#include "historywindow.h"
#include "mainstate.h"
#include "personform.h"
#include "recordcommands.h"
#include "recordforms.h"
#include "sestava.h"
#include "equipmentkinds.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "printedpapers.h"

using namespace tz;
using tz::db::Params;

namespace {

QByteArray png(QColor colour)
{
    QImage img(QSize(40, 30), QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QString valueText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toBase64());
    return v.toString();
}

// The buttons of the cards, by register.
struct CardButtons
{
    const char *ok, *cancel, *preview, *print;
};
CardButtons buttonsOf(const QString &reg)
{
    if (reg == QStringLiteral("Zdvihací zařízení"))
        return {"_040SpeedButton21", "_097SpeedButton22", "SpeedButton3", nullptr};
    if (reg == QLatin1String("Osoby"))
        return {"SpeedButton1", "SpeedButton2", nullptr, nullptr};
    if (reg == QStringLiteral("Vázací prostředky"))
        return {"Okbtn", "Cancelbtn", "NahledKarty", "TiskKarty"};
    return {"Okbtn", "Cancelbtn", "SBNahled", "SBTiskKarty"};
}

} // namespace

class TstCardRecords : public QObject, public DemoProgramFolder
{
    Q_OBJECT

    PromptRecorder m_prompts;
    std::unique_ptr<app::MainState> m_state;
    QStringList m_printed;   // the text of every paper printed or previewed
    QString m_lastPdf;       // the last of them
    QString m_oldCurrent;
    // the program's own question box, for the screenshot
    std::function<bool(QWidget *, const QString &, const QString &, bool)> m_boxQuestion;

    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

    // Every row of every table, as text, in a stable order.
    QStringList dump()
    {
        QStringList out;
        QStringList tables;
        QSqlQuery q(m_db->handle());
        q.exec(QStringLiteral("select name from sqlite_master where type='table' order by name"));
        while (q.next())
            tables << q.value(0).toString();
        for (const QString &t : tables) {
            QSqlQuery r(m_db->handle());
            r.exec(QStringLiteral("select * from \"%1\"").arg(t));
            QStringList rows;
            while (r.next()) {
                QStringList cells;
                for (int i = 0; i < r.record().count(); ++i)
                    cells << valueText(r.value(i));
                rows << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
            rows.sort();
            out << rows;
        }
        return out;
    }
    // One stored row as field -> text.
    QMap<QString, QString> storedRow(const QString &table, const QString &keyField, int key)
    {
        QMap<QString, QString> out;
        QSqlQuery q(m_db->handle());
        q.prepare(QStringLiteral("select * from %1 where %2=?").arg(table, keyField));
        q.addBindValue(key);
        q.exec();
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out.insert(q.record().fieldName(i), valueText(q.value(i)));
        return out;
    }
    // Differences of two dumps, for the failure message.
    static QString difference(const QStringList &before, const QStringList &after)
    {
        QStringList d;
        for (const QString &r : after)
            if (!before.contains(r))
                d << QStringLiteral("+ ") + r.left(200);
        for (const QString &r : before)
            if (!after.contains(r))
                d << QStringLiteral("- ") + r.left(200);
        return d.join(QLatin1Char('\n'));
    }

    static QWidget *fieldOf(QDialog *d, const QString &field)
    {
        if (auto *c = qobject_cast<acc::TfVazaci *>(d))
            return c->fieldWidget(field);
        if (auto *c = qobject_cast<eq::TfZdvihaci *>(d))
            return c->fieldWidget(field);
        if (auto *c = qobject_cast<ok::TFKonstrukce *>(d))
            return c->fieldWidget(field);
        if (auto *c = qobject_cast<ok::TFOchrana *>(d))
            return c->fieldWidget(field);
        if (auto *c = qobject_cast<per::TfLide *>(d))
            return c->fieldWidget(field);
        return nullptr;
    }
    static void setText(QDialog *d, const QString &field, const QString &text)
    {
        QWidget *w = fieldOf(d, field);
        QVERIFY2(w, qPrintable(field));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentText(text);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->setPlainText(text);
    }
    static void click(QDialog *d, const char *button)
    {
        auto *b = d->findChild<QAbstractButton *>(QLatin1String(button));
        QVERIFY2(b, button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }

    // The card of a new item of a register's kind, as "Přidat nový" opens it.
    std::unique_ptr<QDialog> newCard(const QString &reg, const QString &kind, int company = 1)
    {
        m_dm->setSelectedCompany(company);
        m_state->setRegister(reg);
        m_state->setKind(kind.isEmpty() ? reg : kind);
        m_state->refresh();
        const auto t = app::prepareNewItem(*m_state);
        if (!t)
            return {};
        std::unique_ptr<QDialog> d(gui::createRecordForm(t->formClass, *m_dm, *t, true, nullptr));
        d->show();
        return d;
    }
    // The card of a stored item, as opening its row of the list opens it.
    std::unique_ptr<QDialog> storedCard(const QString &reg, const QString &keyField, int key, int company)
    {
        m_dm->setSelectedCompany(company);
        m_state->setRegister(reg);
        m_state->setKind(reg);
        m_state->refresh();
        if (!m_state->evidenceList()->locate(keyField, key))
            return {};
        const auto t = m_state->prepareOpen();
        if (!t)
            return {};
        std::unique_ptr<QDialog> d(gui::createRecordForm(t->formClass, *m_dm, *t, false, nullptr));
        d->show();
        return d;
    }

    // Records an inspection through the card as the user does: the last date
    // typed and left, the window that opens completed.
    void recordInspection(QDialog *d)
    {
        if (auto *c = qobject_cast<acc::TfVazaci *>(d)) {
            c->execHistory = [](acc::THistoryWindow &w) {
                static_cast<QComboBox *>(w.binder().widgetOf("PROVEDL"))->setCurrentText(QStringLiteral("Jan Novák"));
                w.OkClick();   // stores the row
                w.OkClick();   // closes
                return w.result();
            };
            setText(d, "DAT_POSL_1", "1.12.2026");
            c->leaveField("DAT_POSL_1");
        } else if (auto *c = qobject_cast<eq::TfZdvihaci *>(d)) {
            c->enterField("Dat_Revize");
            setText(d, "Dat_Revize", "1.12.2026");
            c->leaveField("Dat_Revize");
        } else if (auto *c = qobject_cast<ok::TFOchrana *>(d)) {
            c->execHistory = [](ok::TFPrubehOP &w) {
                qobject_cast<QComboBox *>(w.fieldWidget("VYSLEDEK"))->setCurrentText(QStringLiteral("Vyhovuje"));
                w.OkClick();
                return w.result();
            };
            setText(d, "DAT_POSL_1", "1.12.2026");
            c->leaveField("DAT_POSL_1");
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_boxQuestion = gui::prompts().question;
        acc::registerAccessoryForms();
        eq::registerEquipmentForms();
        ok::registerStructureForms();
        per::registerPersonForms();
        // the equipment card's inspection window: the inspection stays as recorded
        eq::TfZdvihaci::inspectionWindow() = [](db::TDM &, int, QWidget *) {};
        // previews and prints go into a PDF, read back as text
        rep::OutputBackend backend;
        auto paper = [this](rep::TSestava &r) {
            const QString out = QDir(m_tmp->path()).filePath(QStringLiteral("paper%1.pdf").arg(m_printed.size()));
            const rep::TSestError e = r.exportPages("pdf", out, {1, 9999});
            m_printed << pdfText(out);
            m_lastPdf = out;
            return e;
        };
        backend.preview = paper;
        backend.print = [paper](rep::TSestava &r, const rep::PrintRequest &) { return paper(r); };
        backend.printerAvailable = [] { return true; };
        backend.defaultPrinter = [] { return QStringLiteral("Kancelář HP"); };
        rep::setOutputBackend(backend);
        m_oldCurrent = QDir::currentPath();
    }
    void init()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfimages").isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfimages) are not installed");
        openDemo(QStringLiteral("cardrecords"));
        m_prompts.install();
        m_printed.clear();
        m_state = std::make_unique<app::MainState>(*m_dm);
        QDir::setCurrent(m_tmp->path());   // the program folder
    }
    void cleanup()
    {
        QDir::setCurrent(m_oldCurrent);
        m_state.reset();
        closeDemo();
    }

    // Preview and print from a new and from an edited card show what the card
    // shows and store nothing: the tables stay as they were while the card is
    // open, and after "Zrušit".
    void printFromCardStoresNothing_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");   // 0: a new card
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("print");   // "Tisk" instead of "Náhled"
        const QString vp = QStringLiteral("Vázací prostředky"), zz = QStringLiteral("Zdvihací zařízení"),
                      ok = QStringLiteral("Ocelové konstrukce"), op = QStringLiteral("OPPP");
        QTest::newRow("new chain, preview") << vp << "Řetězy" << 0 << 1 << "EVID_C" << false;
        QTest::newRow("new rope, print") << vp << "Lana" << 0 << 1 << "EVID_C" << true;
        QTest::newRow("edited chain, preview") << vp << "" << 1 << 1 << "EVID_C" << false;
        QTest::newRow("edited textile sling, print") << vp << "" << 4 << 2 << "EVID_C" << true;
        QTest::newRow("new bridge crane, preview") << zz << "Mostový" << 0 << 1 << "Evid_C" << false;
        QTest::newRow("edited bridge crane, preview") << zz << "" << 1 << 1 << "Evid_C" << false;
        QTest::newRow("new construction, preview") << ok << "" << 0 << 1 << "Evid_C" << false;
        QTest::newRow("edited construction, print") << ok << "" << 1 << 1 << "Evid_C" << true;
        QTest::newRow("new harness, preview") << op << "Kompletní postroj" << 0 << 3 << "OZNACENI" << false;
        QTest::newRow("edited harness, print") << op << "" << 1 << 3 << "OZNACENI" << true;
    }
    void printFromCardStoresNothing()
    {
        QFETCH(QString, reg);
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, company);
        QFETCH(QString, field);
        QFETCH(bool, print);
        const QStringList before = dump();
        const QString keyField = reg == QStringLiteral("Vázací prostředky") || reg == QLatin1String("OPPP") ? "PORADI" : "Poradi";
        auto card = key ? storedCard(reg, keyField, key, company) : newCard(reg, kind, company);
        QVERIFY(card);
        const QString shownValue = QStringLiteral("TISK-77");
        setText(card.get(), field, shownValue);
        const CardButtons b = buttonsOf(reg);
        click(card.get(), print ? b.print : b.preview);
        QCOMPARE(m_printed.size(), 1);
        QVERIFY2(m_printed[0].contains(shownValue), qPrintable(m_printed[0]));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
        QStringList now = dump();
        QVERIFY2(now == before, qPrintable(difference(before, now)));
        // printed twice, still nothing stored
        click(card.get(), b.preview);
        QCOMPARE(m_printed.size(), 2);
        QVERIFY(m_printed[1].contains(shownValue));
        click(card.get(), b.cancel);
        QCOMPARE(card->result(), 2);
        now = dump();
        QVERIFY2(now == before, qPrintable(difference(before, now)));
        QVERIFY(m_prompts.questions.isEmpty());
    }

    // A securing system prints its parts as stored: with unsaved changes the
    // card asks first. No stores nothing and prints nothing; Yes stores the
    // new system, which "Zrušit" then removes again.
    void securingSystemAsksBeforePrinting()
    {
        const QStringList before = dump();
        auto card = newCard(QStringLiteral("OPPP"), QStringLiteral("Jistící systém"), 3);
        QVERIFY(card);
        setText(card.get(), "OZNACENI", QStringLiteral("JS-TISK"));
        m_prompts.answers = {false};
        click(card.get(), "SBNahled");
        QCOMPARE(m_prompts.questions.size(), 1);
        QVERIFY2(m_prompts.questions[0].startsWith(QStringLiteral("Uložit kartu před tiskem?")), qPrintable(m_prompts.questions[0]));
        QVERIFY(m_printed.isEmpty());
        QCOMPARE(dump(), before);
        m_prompts.answers = {true};
        click(card.get(), "SBNahled");
        QCOMPARE(m_printed.size(), 1);
        QVERIFY2(m_printed[0].contains(QStringLiteral("JS-TISK")), qPrintable(m_printed[0]));
        QCOMPARE(count("select count(*) from op_basic where oznaceni='JS-TISK'"), 1);
        click(card.get(), "Cancelbtn");
        QCOMPARE(card->result(), 2);
        const QStringList after = dump();
        QVERIFY2(after == before, qPrintable(difference(before, after)));
    }

    // The evidence card of a new accessory carries its data: previewed from
    // the new card (the first accessory of a company), from the main window's
    // list once stored, and from its card opened again.
    void cardOfJustStoredAccessory()
    {
        m_db->exec("insert into firmy (PCFir, Firma) values (4, 'Nová firma s.r.o.')");
        auto card = newCard(QStringLiteral("Vázací prostředky"), QStringLiteral("Řetězy"), 4);
        QVERIFY(card);
        auto *vp = qobject_cast<acc::TfVazaci *>(card.get());
        vp->typeButton(2)->click();
        setText(card.get(), "EVID_C", QStringLiteral("R-NOVY-77"));
        setText(card.get(), "OZNACENI", QStringLiteral("ŘV 2-8-8 nový"));
        click(card.get(), "NahledKarty");
        QCOMPARE(m_printed.size(), 1);
        for (const QString &text : {QStringLiteral("R-NOVY-77"), QStringLiteral("ŘV 2-8-8 nový"), QStringLiteral("Nová firma s.r.o.")})
            QVERIFY2(m_printed[0].contains(text), qPrintable(text + " not in: " + m_printed[0]));
        m_printed.clear();
        click(card.get(), "Okbtn");
        QCOMPARE(card->result(), 1);
        const int poradi = count("select poradi from basic where evid_c='R-NOVY-77'");
        QVERIFY(poradi > 0);
        card.reset();
        // the list returns to the stored row, and its card is printed from there
        db::OpenTarget t;
        t.reg = db::Register::Accessories;
        t.keyField = QStringLiteral("PORADI");
        t.key = poradi;
        m_state->returnToRow(t);
        acc::printListCards(nullptr, *m_dm, false);
        QCOMPARE(m_printed.size(), 1);
        for (const QString &text : {QStringLiteral("R-NOVY-77"), QStringLiteral("ŘV 2-8-8 nový"), QStringLiteral("EVIDENČNÍ KARTA")})
            QVERIFY2(m_printed[0].contains(text), qPrintable(text + " not in: " + m_printed[0]));
        // the card opened again prints the same
        auto again = storedCard(QStringLiteral("Vázací prostředky"), QStringLiteral("PORADI"), poradi, 4);
        QVERIFY(again);
        click(again.get(), "NahledKarty");
        QCOMPARE(m_printed.size(), 2);
        QVERIFY2(m_printed[1].contains(QStringLiteral("R-NOVY-77")), qPrintable(m_printed[1]));
        click(again.get(), "Cancelbtn");
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
    }

    // "Tisk karet" sends every card of the list straight to the printer: the
    // user is asked first, with the number of cards and the printer; No
    // prints nothing.
    void printingEveryCardAsksFirst()
    {
        m_dm->setSelectedCompany(1);
        m_state->setRegister(QStringLiteral("Vázací prostředky"));
        m_state->refresh();
        const int n = m_dm->Basic.recordCount();
        QVERIFY(n >= 2);
        m_prompts.answers = {false};
        acc::printListCards(nullptr, *m_dm, true);
        QCOMPARE(m_prompts.questions.size(), 1);
        const QString cards = n <= 4 ? QStringLiteral("evidenční karty") : QStringLiteral("evidenčních karet");
        QCOMPARE(m_prompts.questions[0], QStringLiteral("Vytisknout %1 %2 na tiskárně „Kancelář HP“?").arg(n).arg(cards));
        QVERIFY(m_printed.isEmpty());
        m_prompts.answers = {true};
        acc::printListCards(nullptr, *m_dm, true);
        QCOMPARE(m_printed.size(), n);
        // one card asks nothing
        m_prompts.questions.clear();
        acc::printListCards(nullptr, *m_dm, false);
        QVERIFY(m_prompts.questions.isEmpty());
        QCOMPARE(m_printed.size(), n + 1);
    }

    void printQuestionWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("question");
        QTest::newRow("two") << 2 << "HP" << "Vytisknout 2 protokoly na tiskárně „HP“?";
        QTest::newRow("five") << 5 << "HP" << "Vytisknout 5 protokolů na tiskárně „HP“?";
        QTest::newRow("twenty-one") << 21 << "HP" << "Vytisknout 21 protokolů na tiskárně „HP“?";
        QTest::newRow("one") << 1 << "HP" << "Vytisknout 1 protokol na tiskárně „HP“?";
        QTest::newRow("printer not known") << 3 << "" << "Vytisknout 3 protokoly na výchozí tiskárně?";
    }
    void printQuestionWords()
    {
        QFETCH(int, count);
        QFETCH(QString, printer);
        QFETCH(QString, question);
        QCOMPARE(gui::printManyQuestion(count, {"protokol", "protokoly", "protokolů"}, printer), question);
    }

    // "Zrušit" on a new card: where inspections were recorded the card asks
    // once, naming what goes; No returns to the card with everything kept,
    // Yes removes exactly the rows this card created. A card without recorded
    // inspections asks nothing and leaves nothing.
    void cancelOfNewCard_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("inspects");
        QTest::addColumn<QString>("named");   // what the question names
        QTest::newRow("accessory") << "Vázací prostředky" << "Řetězy" << 1 << "EVID_C" << true << "vázací prostředek";
        QTest::newRow("equipment") << "Zdvihací zařízení" << "Mostový" << 1 << "Evid_C" << true << "zdvihací zařízení";
        QTest::newRow("fall protection") << "OPPP" << "Kompletní postroj" << 3 << "OZNACENI" << true
                                         << "prostředek ochrany proti pádu";
        QTest::newRow("securing system") << "OPPP" << "Jistící systém" << 3 << "OZNACENI" << true << "jisticí systém";
        QTest::newRow("construction") << "Ocelové konstrukce" << "" << 1 << "Evid_C" << false << "";
        QTest::newRow("person") << "Osoby" << "" << 1 << "Prijmeni" << false << "";
    }
    void cancelOfNewCard()
    {
        QFETCH(QString, reg);
        QFETCH(QString, kind);
        QFETCH(int, company);
        QFETCH(QString, field);
        QFETCH(bool, inspects);
        QFETCH(QString, named);
        const QStringList before = dump();
        auto card = newCard(reg, kind, company);
        QVERIFY(card);
        setText(card.get(), field, QStringLiteral("NOVA-1"));
        if (inspects) {
            recordInspection(card.get());
            QVERIFY2(dump() != before, "the inspection was not recorded");
        }
        const QStringList recorded = dump();
        const CardButtons b = buttonsOf(reg);
        const QString shots = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (inspects && !shots.isEmpty() && reg == QStringLiteral("Zdvihací zařízení")) {
            // the question as the program shows it, answered "Ne"
            bool saved = false;
            gui::prompts().question = [&](QWidget *parent, const QString &text, const QString &caption, bool warning) {
                m_prompts.questions << text;
                whenModal<QMessageBox>(this, [&](QMessageBox *box) {
                    QApplication::processEvents();
                    saved = box->grab().save(QDir(shots).filePath(QStringLiteral("cancel-question.png")));
                    box->button(QMessageBox::No)->click();
                });
                return m_boxQuestion(parent, text, caption, warning);
            };
            click(card.get(), b.cancel);
            QVERIFY(saved);
            m_prompts.install();
            m_prompts.questions.clear();
        }
        if (inspects) {
            m_prompts.answers = {false};
            click(card.get(), b.cancel);
            QCOMPARE(m_prompts.questions.size(), 1);
            const QString q = m_prompts.questions[0];
            QVERIFY2(q.contains(named) && q.contains(QStringLiteral("NOVA-1")) && q.contains(QStringLiteral("reviz")) && q.contains(QStringLiteral(": 1")), qPrintable(q));
            // No: back to the card, nothing removed
            QVERIFY(card->isVisible());
            QCOMPARE(card->result(), 0);
            QCOMPARE(dump(), recorded);
            m_prompts.answers = {true};
        }
        click(card.get(), b.cancel);
        QCOMPARE(card->result(), 2);
        QCOMPARE(m_prompts.questions.size(), inspects ? 2 : 0);
        const QStringList after = dump();
        QVERIFY2(after == before, qPrintable(difference(before, after)));
    }

    // A card opened and saved unchanged through its own OK stores its row
    // unchanged, field by field (the date of the last change aside): the six
    // accessory kinds, the nine equipment kinds, a person, a construction, a
    // fall-protection item and a securing system. Every accessory also shows
    // its picture again when reopened.
    void unchangedSaveKeepsEveryField_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("key");
        const QString vp = QStringLiteral("Vázací prostředky"), zz = QStringLiteral("Zdvihací zařízení");
        QTest::newRow("accessory R") << vp << "basic" << "PORADI" << 1;
        QTest::newRow("accessory L") << vp << "basic" << "PORADI" << 3;
        QTest::newRow("accessory X") << vp << "basic" << "PORADI" << 4;
        QTest::newRow("accessory T") << vp << "basic" << "PORADI" << 5;
        QTest::newRow("accessory S") << vp << "basic" << "PORADI" << 6;
        QTest::newRow("accessory J") << vp << "basic" << "PORADI" << 20;
        for (const eq::EquipmentKind &k : eq::equipmentKinds())
            QTest::addRow("equipment %s", qPrintable(k.letter)) << zz << "zz_basic" << "Poradi" << 20 + int(k.letter.at(0).unicode());
        QTest::newRow("person") << "Osoby" << "l_basic" << "Os_id" << 1;
        QTest::newRow("construction") << "Ocelové konstrukce" << "ok_basic" << "Poradi" << 1;
        QTest::newRow("fall-protection item") << "OPPP" << "op_basic" << "PORADI" << 1;
        QTest::newRow("securing system") << "OPPP" << "op_basic" << "PORADI" << 20;
    }
    void unchangedSaveKeepsEveryField()
    {
        QFETCH(QString, reg);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(int, key);
        addItemOfEveryKind();
        const QMap<QString, QString> before = storedRow(table, keyField, key);
        QVERIFY(!before.isEmpty());
        const QStringList rowsBefore = dependentRows(table, key);
        // saved unchanged, then saved with only the note (a person: the street) typed anew:
        // every other field stays as stored
        const QString touched = table == QLatin1String("l_basic") ? QStringLiteral("Ulice") : QStringLiteral("Poznamka");
        for (const bool touch : {false, true}) {
            auto card = storedCard(reg, keyField, key, before.value(QStringLiteral("Firma")).toInt());
            QVERIFY(card);
            if (auto *vp = qobject_cast<acc::TfVazaci *>(card.get())) {
                QVERIFY2(!vp->shownPicture().isNull(), "the card shows no picture");
                if (!touch) {
                    // and its printed card carries it (the organisation has no logo)
                    QVERIFY(!m_db->scalar("select count(*) from Uzivatel where Logo is not null").toInt());
                    click(card.get(), "NahledKarty");
                    const Run images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_lastPdf});
                    QVERIFY2(images.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2 == 1, qPrintable(images.out));
                }
            }
            if (touch)
                setText(card.get(), touched, QStringLiteral("změna"));
            click(card.get(), buttonsOf(reg).ok);
            QCOMPARE(card->result(), 1);
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
            const QMap<QString, QString> after = storedRow(table, keyField, key);
            if (touch)
                QCOMPARE(after.value(touched), QStringLiteral("změna"));
            QStringList changed;
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (it.key().compare(QLatin1String("datum_akt"), Qt::CaseInsensitive) != 0 && !(touch && it.key() == touched)
                    && after.value(it.key()) != it.value())
                    changed << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value().left(60), after.value(it.key()).left(60));
            QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("saved %1:\n").arg(touch ? "with a new note" : "unchanged")
                                                   + changed.join('\n')));
            QCOMPARE(dependentRows(table, key), rowsBefore);
        }
    }

    // The rule that keeps the kind's name in Typ_Zar agrees with the cards: a
    // kind whose card edits Typ_Zar keeps its own text.
    void typZarRuleMatchesTheCards()
    {
        for (const eq::EquipmentKind &k : eq::equipmentKinds())
            QVERIFY2(db::typZarIsKindName(k.letter) != k.shows(QStringLiteral("Typ_Zar")), qPrintable(k.letter));
    }

private:
    // The rows hanging on an item: inspections, functions, parts.
    QStringList dependentRows(const QString &table, int key)
    {
        static const QMap<QString, QStringList> related = {
            {QStringLiteral("basic"), {QStringLiteral("revize:poradi")}},
            {QStringLiteral("zz_basic"), {QStringLiteral("zz_revize:poradi")}},
            {QStringLiteral("l_basic"), {QStringLiteral("l_zarazeni:os_id")}},
            {QStringLiteral("op_basic"), {QStringLiteral("revize_op:poradi"), QStringLiteral("js_casti:poradi")}}};
        QStringList out;
        for (const QString &r : related.value(table)) {
            const QString t = r.section(QLatin1Char(':'), 0, 0), k = r.section(QLatin1Char(':'), 1, 1);
            QSqlQuery q(m_db->handle());
            q.prepare(QStringLiteral("select * from %1 where %2=?").arg(t, k));
            q.addBindValue(key);
            q.exec();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << valueText(q.value(i));
                out << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        out.sort();
        return out;
    }

    // Copies a stored row under another key with some columns changed.
    void copyRow(const QString &table, const QString &keyField, int from, const QVariantMap &set)
    {
        m_db->exec(QStringLiteral("drop table if exists temp.kopie"));
        m_db->exec(QStringLiteral("create temp table kopie as select * from %1 where %2=:k").arg(table, keyField),
                   Params{{"k", from}});
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            m_db->exec(QStringLiteral("update kopie set %1=:v").arg(it.key()), Params{{"v", it.value()}});
        m_db->exec(QStringLiteral("insert into %1 select * from kopie").arg(table));
        m_db->exec(QStringLiteral("drop table temp.kopie"));
    }

    // The demo's items and, for the kinds it lacks, copies of them: an
    // accessory of kind J (20), an equipment item of every kind (20 + the
    // code of its letter), a securing system with a part (20). Every
    // accessory has its own picture.
    void addItemOfEveryKind()
    {
        copyRow(QStringLiteral("basic"), QStringLiteral("PORADI"), 6,
                {{"PORADI", 20}, {"DRUH", "J"}, {"TYP", 1}, {"OZNACENI", "Váha 2 t"}, {"POPIS", "Jeřábová váha"},
                 {"EVID_C", "J-01"}, {"sv_sirka", QVariant()}, {"DAT_POSL_1", QDate(2026, 1, 10)},
                 {"DAT_PLAN_1", QDate(2027, 1, 10)}});
        m_db->exec("update basic set Pict=:p", Params{{"p", png(Qt::red)}});
        for (const eq::EquipmentKind &k : eq::equipmentKinds()) {
            const QVariant name = m_db->scalar("select Nazev from zz_druhy where Druh=:d", Params{{"d", k.letter}});
            copyRow(QStringLiteral("zz_basic"), QStringLiteral("Poradi"), 1,
                    {{"Poradi", 20 + int(k.letter.at(0).unicode())}, {"Druh", k.letter},
                     {"Evid_C", QStringLiteral("ZZ-%1").arg(k.letter)},
                     {"Typ_J", k.subKinds.isEmpty() ? QVariant(QStringLiteral("vlastní")) : QVariant(k.subKinds.first())},
                     {"Typ_Zar", k.shows(QStringLiteral("Typ_Zar")) ? QVariant(QStringLiteral("Dvousloupový")) : name}});
        }
        copyRow(QStringLiteral("op_basic"), QStringLiteral("PORADI"), 1,
                {{"PORADI", 20}, {"TYP", 5}, {"OZNACENI", "Jisticí systém JS-20"}, {"POPIS", "Lanový systém"}});
        m_db->exec("insert into js_casti (PORADI, POR_JS, OZNACENI, POPIS, MNOZSTVI, PRUMER, DELKA) "
                   "values (20, 1, 'Lano', 'Lano 10 m', 1, 10.5, 10)");
    }
};

QTEST_MAIN(TstCardRecords)
#include "tst_cardrecords.moc"
