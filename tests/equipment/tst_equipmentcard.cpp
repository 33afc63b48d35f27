// The equipment card, offscreen, on a fresh data directory with the demo data,
// opened as the main window prepares it.
#include "gui/equipmentcard.h"

#include "datadir.h"
#include "inspections.h"
#include "mainstate.h"
#include "prompts.h"
#include "recordcommands.h"
#include "recordforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::eq;
using namespace tz::app;
using namespace tz::db;

// Each test slot works on its own temporary SQLite database that holds the schema and the demo
// data. It drives the card through its public handlers and field hooks. It then checks both the
// widgets and the stored rows with SQL.
class TstEquipmentCard : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The database, data module and main state depend on each other in declaration order. Members
    // are destroyed in reverse order, so the state goes first and the database last.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<MainState> m_state;
    // Every text passed to the message or question prompt hooks from initTestCase, so tests can
    // assert what the user would have been told or asked.
    QStringList m_messages;
    // What the question hook answers. init sets it back to true, so only historyOpenAndDelete sees
    // a No.
    bool m_answer = true;
    // One entry per call of the inspection window hook, in call order.
    struct Opened
    {
        int id = 0;
        // Tests compare this with id to prove the inspection dataset already stood on the opened
        // inspection when the window was requested.
        int zzRevizeId = 0; // where the data module's inspections stood
    };
    QVector<Opened> m_opened;

    // The first column of the first row as an int. openCard also uses it to read the firma of an
    // item, not only counts. A null result converts to 0.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }
    QVariant scalar(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p); }

    // Writes straight into the widget without enterField or leaveField, so no leave-field handling
    // runs until the test triggers it. QVERIFY2 fails the test but only returns from this helper.
    // Check boxes and other widget types are left untouched.
    static void setText(TfZdvihaci &card, const QString &field, const QString &text)
    {
        QWidget *w = card.fieldWidget(field);
        QVERIFY2(w, qPrintable(field));
        if (auto *le = qobject_cast<QLineEdit *>(w))
            le->setText(text);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentText(text);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->setPlainText(text);
    }
    // qobject_cast on a null widget yields null, so a field the card does not have reads as an
    // empty string, as does any widget type not listed.
    static QString shown(TfZdvihaci &card, const QString &field)
    {
        QWidget *w = card.fieldWidget(field);
        if (auto *le = qobject_cast<QLineEdit *>(w))
            return le->text();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            return p->toPlainText();
        return {};
    }
    // Types a value into a field as the user does: enters, types, leaves.
    static void type(TfZdvihaci &card, const QString &field, const QString &text)
    {
        // Entering first lets the card see the value before the edit. The inspection test shows
        // that an enter and leave with no change records nothing, so the edit in between is what
        // triggers the leave handling.
        card.enterField(field);
        setText(card, field, text);
        card.leaveField(field);
    }

    // The card of a new item of a kind, as "Přidat nový" prepares it.
    std::unique_ptr<TfZdvihaci> newCard(const QString &kindName)
    {
        // Register, kind and refresh must be set before prepareNewItem, which prepares from the
        // state as it then stands.
        m_state->setRegister(QStringLiteral("Zdvihací zařízení"));
        m_state->setKind(kindName);
        m_state->refresh();
        const auto t = prepareNewItem(*m_state);
        // A null card tells the caller nothing was prepared; every test checks it with
        // QVERIFY(card).
        if (!t)
            return {};
        // The kind is looked up by the form class the state chose and dereferenced without a
        // check, so the form class must belong to a known kind.
        auto card = std::make_unique<TfZdvihaci>(*m_dm, *equipmentKindByForm(t->formClass));
        // Shown so that the isVisible checks on fields and hoist blocks mean something offscreen.
        card->show();
        return card;
    }
    // The card of a stored item, as opening its row prepares it.
    std::unique_ptr<TfZdvihaci> openCard(int poradi)
    {
        // The item's company is selected first so that the evidence list after refresh contains
        // the row. An unknown poradi selects company 0, and locate then fails.
        m_dm->setSelectedCompany(count("select firma from zz_basic where poradi=:p", Params{{"p", poradi}}));
        m_state->setRegister(QStringLiteral("Zdvihací zařízení"));
        // Unlike newCard, the kind is set to the register's own name, so the located row may be of
        // any kind; saveOfEditedItem checks it comes out as letter "1".
        m_state->setKind(QStringLiteral("Zdvihací zařízení"));
        m_state->refresh();
        // Positions the evidence list on the row whose Poradi is poradi; prepareOpen then works
        // from that current row.
        if (!m_state->evidenceList()->locate(QStringLiteral("Poradi"), poradi))
            return {};
        const auto t = m_state->prepareOpen();
        if (!t)
            return {};
        auto card = std::make_unique<TfZdvihaci>(*m_dm, *equipmentKindByForm(t->formClass));
        card->show();
        return card;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The prompt hooks replace dialogs so nothing blocks offscreen; the message hook only
        // records the text.
        gui::prompts().message = [this](QWidget *, const QString &text, const QString &, int) { m_messages << text; };
        // Records the question and answers with m_answer, which a test may change before
        // triggering a question.
        gui::prompts().question = [this](QWidget *, const QString &text, const QString &, bool) {
            m_messages << text;
            return m_answer;
        };
        // No window is opened. The hook records the id it was given and the iD of the current
        // zz_revize row. The QVERIFY also requires the card itself to be the parent.
        TfZdvihaci::inspectionWindow() = [this](TDM &dm, int id, QWidget *parent) {
            QVERIFY(qobject_cast<TfZdvihaci *>(parent));
            m_opened << Opened{id, dm.zz_revize.value(QStringLiteral("iD")).toInt()};
        };
    }
    // Runs before every test function and every data row. The state, data module and database are
    // dropped dependents first before new ones are built.
    void init()
    {
        m_state.reset();
        m_dm.reset();
        m_db.reset();
        m_messages.clear();
        m_opened.clear();
        m_answer = true;
        // A new temporary directory per run, so each test sees only the demo data; replacing the
        // old pointer removes the previous directory.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>(QStringLiteral("eqcard"));
        m_db->openSqlite(m_tmp->path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
        // A fixed today makes computed dates deterministic; saveOfEditedItem expects datum_akt
        // '2026-12-10' from it.
        m_dm->today = [] { return QDate(2026, 12, 10); };
        m_dm->setSelectedCompany(1);
        m_state = std::make_unique<MainState>(*m_dm);
    }
    // Releases in dependency order; the temporary directory lives until the next init replaces it.
    void cleanup()
    {
        m_state.reset();
        m_dm.reset();
        m_db.reset();
    }

    // A new card of every kind: its heading, defaults, fields, words, pick lists and picture.
    void newCardOfEachKind_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("shownFields");
        QTest::addColumn<QStringList>("hiddenFields");
        QTest::addColumn<QString>("typJLabel");
        QTest::addColumn<int>("uchopeniItems");   // -1: free text, -2: not shown
        QTest::addColumn<int>("pohonItems");
        QTest::addColumn<QString>("lastOvladani");
        QTest::addColumn<QString>("picture");
        // Zero here means hoistLabel is not checked, as for the vehicle lift.
        QTest::addColumn<int>("hoists");          // blocks shown on a new card
        QTest::addColumn<QString>("hoistLabel");
        // The three measurement-date fields are shown on some kinds and absent on others, so they
        // are appended to whichever list applies.
        const QStringList track = {"Dat_zamereni", "Int_zamereni", "Next_zamereni"};
        // Example of a row: the overhead crane is letter "1" with a 12-item grip list and a 9-item
        // drive list. Its control list ends in "jiné", it uses picture MOST and it shows one hoist
        // block labelled "Označení zdvihu".
        QTest::newRow("overhead") << "Mostový" << "1" << "Základní identifikace mostového jeřábu :"
                                  << (QStringList{"Uchopeni", "omezp", "Rozvor", "Rozpeti", "DelkaDrahy", "Pojezd",
                                                  "PocetKladkostroju", "ZobrazitKl"} + track)
                                  << QStringList{"SPZ", "Podvozek", "Vyloznik", "Typ_Zar"} << "Typ jeřábu" << 12 << 9
                                  << "jiné" << "MOST" << 1 << "Označení zdvihu";
        QTest::newRow("gantry") << "Portálový" << "2" << "Základní identifikace portálového jeřábu :"
                                << (QStringList{"Rozvor", "DelkaDrahy"} + track) << QStringList{"SPZ", "Typ_Zar"}
                                << "Typ jeřábu" << 12 << 9 << "jiné" << "PORTAL" << 1 << "Označení zdvihu";
        QTest::newRow("wall") << "Konzolový" << "3" << "Základní identifikace konzolového jeřábu :"
                              << QStringList{"omezp", "Pojezd", "ZobrazitKl"}
                              << (QStringList{"Rozvor", "DelkaDrahy", "PocetKladkostroju", "Vyloznik"} + track)
                              << "Typ jeřábu" << 3 << 9 << "jiné" << "KONZOL_NAST" << 1 << "Označení zdvihu";
        // For the pillar crane a grip count of -1 means the Uchopeni field exists but is not a
        // combo box.
        QTest::newRow("pillar") << "Stožárový" << "4" << "Základní identifikace stožárového jeřábu :"
                                << QStringList{"omezp", "Max_nosnost", "ZobrazitKl"}
                                << (QStringList{"Pojezd", "PocetKladkostroju"} + track) << "Typ jeřábu" << -1 << 9
                                << "jiný" << "STOZAR" << 1 << "Označení kladkostroje";
        QTest::newRow("mobile") << "Mobilní" << "5" << "Základní identifikace mobilního jeřábu :"
                                << QStringList{"SPZ", "Podvozek", "Vyloznik", "ZobrazitKl"}
                                << (QStringList{"omezp", "Pojezd", "PocetKladkostroju"} + track) << "Typ jeřábu" << 3
                                << 7 << "ruční pákou" << "AUTOJERAB" << 1 << "Označení kladkostroje";
        QTest::newRow("tower") << "Věžový" << "6" << "Základní identifikace věžového jeřábu :"
                               << (QStringList{"DelkaDrahy", "Pojezd", "Vyloznik", "PocetKladkostroju"} + track)
                               << QStringList{"omezp", "Rozvor", "SPZ"} << "Typ jeřábu" << 2 << 7
                               << "dálkový ovladač rádiový / kabinový" << "VEZOVY" << 1 << "Označení kladkostroje";
        QTest::newRow("hoist") << "Zdvihadlo" << "9" << "Základní identifikace zdvihadla:"
                               << (QStringList{"omezp", "Skupina", "PocetKladkostroju"} + track)
                               << QStringList{"Uchopeni", "Pojezd", "Vyloznik"} << "Typ zdvihadla" << -2 << 8 << "jiný"
                               << "MALE" << 1 << "Označení kladkostroje";
        // The vehicle lift has no Uchopeni (-2), a free-text drive (-1) and no hoist blocks, so
        // its empty hoist label is never compared.
        QTest::newRow("vehicle lift") << "Zvedák vozidel" << "A" << "Základní identifikace zvedáku vozidel :"
                                      << QStringList{"Typ_Zar", "PocetKladkostroju"}
                                      << (QStringList{"Uchopeni", "Skupina", "Prov_Skup_Zar", "omezp", "Max_nosnost",
                                                      "ZobrazitKl", "Kl1_Oznaceni"} + track)
                                      << "Druh zvedáku" << -2 << -1 << "...." << "AUTOZVEDAK" << 0 << "";
        QTest::newRow("other") << "Jiné zař." << "E" << "Základní identifikace zdvihacího zařízení :"
                               << (QStringList{"Rozvor", "omezp", "Pojezd"} + track) << QStringList{"SPZ", "Typ_Zar"}
                               << "Typ jeřábu" << -1 << 7 << "dálkový ovladač rádiový / kabinový" << "JINYJER" << 1
                               << "Označení kladkostroje";
    }
    void newCardOfEachKind()
    {
        QFETCH(QString, kindName);
        QFETCH(QString, letter);
        QFETCH(QString, heading);
        QFETCH(QStringList, shownFields);
        QFETCH(QStringList, hiddenFields);
        QFETCH(QString, typJLabel);
        QFETCH(int, uchopeniItems);
        QFETCH(int, pohonItems);
        QFETCH(QString, lastOvladani);
        QFETCH(QString, picture);
        QFETCH(int, hoists);
        QFETCH(QString, hoistLabel);
        auto card = newCard(kindName);
        QVERIFY(card);
        // The card's object name must be the form class of the kind with this letter, tying kind
        // name, letter and form class together.
        QCOMPARE(card->objectName(), equipmentKindByLetter(letter)->formClass);
        QCOMPARE(card->windowTitle(), QStringLiteral("Zdvihací zařízení"));
        QCOMPARE(card->findChild<QGroupBox *>("PanelIdentifikace")->title(), heading);
        // A new card leaves the basic view in Insert state with Druh already set to the kind's
        // letter.
        QCOMPARE(m_dm->ZZBasicView.state(), Dataset::State::Insert);
        QCOMPARE(m_dm->ZZBasicView.value("Druh").toString(), letter);
        // the defaults of a new item
        QCOMPARE(shown(*card, "Int_Inspekce"), QStringLiteral("12"));
        // The hoist count and the show check box are checked only where the kind's card has those
        // widgets.
        if (auto *count = qobject_cast<QComboBox *>(card->fieldWidget("PocetKladkostroju")))
            QCOMPARE(count->currentText(), QStringLiteral("1"));
        if (auto *show = qobject_cast<QCheckBox *>(card->fieldWidget("ZobrazitKl")))
            QVERIFY(show->isChecked());
        // fields every card shows, and those of the kind
        for (const char *f : {"Evid_C", "Invent_C", "Vyr_C", "C_Dokumentace", "Typ_J", "Druh_Pohonu", "Rok_vyroby",
                              "Vyrobce", "Dodavatel", "Vyska_Zdvihu", "Oznaceni", "Zakl_nosnost", "Ovladani",
                              "Provozovatel", "Provoz", "Umisteni1", "Umisteni2", "Udrzba", "RevTechnik", "ProvTechnik",
                              "PoverOsoba", "Dat_Revize", "Int_RevZk", "Next_Inspekce", "Dat_Elektrorev", "Dat_overzk",
                              "Poznamka"})
            QVERIFY2(card->fieldWidget(QString::fromLatin1(f)) && card->fieldWidget(QString::fromLatin1(f))->isVisible(), f);
        for (const QString &f : shownFields)
            QVERIFY2(card->fieldWidget(f) && card->fieldWidget(f)->isVisible(), qPrintable(f));
        // Hidden fields must have no widget at all, not merely an invisible one.
        for (const QString &f : hiddenFields)
            QVERIFY2(!card->fieldWidget(f), qPrintable(f));
        // the kind's own words and pick lists
        QCOMPARE(card->labelOf("Typ_J")->text(), typJLabel);
        // Encodes a field the same way as the data columns: -2 when the card lacks it, -1 when it
        // is not a combo box, otherwise the item count.
        auto items = [&](const QString &field) {
            QWidget *w = card->fieldWidget(field);
            if (!w)
                return -2;
            auto *c = qobject_cast<QComboBox *>(w);
            return c ? c->count() : -1;
        };
        QCOMPARE(items("Uchopeni"), uchopeniItems);
        QCOMPARE(items("Druh_Pohonu"), pohonItems);
        auto *ovl = qobject_cast<QComboBox *>(card->fieldWidget("Ovladani"));
        QVERIFY(ovl);
        // The last control item differs per kind and is the check that the kind's own list was
        // loaded.
        QCOMPARE(ovl->itemText(ovl->count() - 1), lastOvladani);
        // Where the Skupina combo exists, it is a fixed list of 4 that cannot be edited.
        if (auto *sk = qobject_cast<QComboBox *>(card->fieldWidget("Skupina"))) {
            QVERIFY(!sk->isEditable());
            QCOMPARE(sk->count(), 4);
        }
        // the picture and the hoist blocks
        QCOMPARE(card->pictureName(), picture);
        // The picture label is always 120×120. It shows "Bez obrázku" when no picture could be
        // loaded, and a pixmap otherwise.
        QCOMPARE(card->pictureLabel()->size(), QSize(120, 120));
        if (card->shownPicture().isNull())
            QCOMPARE(card->pictureLabel()->text(), QStringLiteral("Bez obrázku"));
        else
            QVERIFY(!card->pictureLabel()->pixmap().isNull());
        QCOMPARE(card->shownHoistBlockCount(), hoists);
        if (hoists > 0)
            QCOMPARE(card->labelOf("Kl1_Oznaceni")->text(), hoistLabel);
        // no history of a new item; the evidence card only for the kinds that have one,
        // the spreadsheet record of an inspection on every card
        QCOMPARE(card->historyModel()->rowCount(), 0);
        // The evidence card button is hidden exactly when the kind has no cardReport.
        QCOMPARE(card->findChild<QPushButton *>("SpeedButton3")->isHidden(), card->kind().cardReport.isEmpty());
        for (const char *b : {"SpeedButton5", "SpeedButton6"})
            QVERIFY2(!card->findChild<QPushButton *>(b)->isHidden(), b);
        QVERIFY(!card->findChild<QPushButton *>("SpeedButton2")->isHidden()); // "Přílohy ..."
        // Cancels the unsaved new item so it is not left in Insert state.
        card->_097SpeedButton22Click();
    }

    void cardsAreRegisteredByClass()
    {
        // Registration must happen before createRecordForm can build any card by class name.
        registerEquipmentForms();
        for (const EquipmentKind &k : equipmentKinds()) {
            // Each kind's card is built through the generic form factory with a default target and
            // no parent; unique_ptr deletes it at the end of each loop pass.
            std::unique_ptr<QDialog> d(gui::createRecordForm(k.formClass, *m_dm, OpenTarget{}, false, nullptr));
            auto *card = qobject_cast<TfZdvihaci *>(d.get());
            QVERIFY2(card, qPrintable(k.formClass));
            QCOMPARE(card->kind().letter, k.letter);
        }
    }

    // Rows pair a wanted hoist count with the blocks actually shown. The tower crane caps at 2 and
    // the wall crane at 1. The Zdvihadlo kind shows one only for a count of 1, and the vehicle
    // lift never shows any. An unchecked show box hides every block.
    void hoistBlocks_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("blocks");
        QTest::newRow("overhead 1") << "Mostový" << true << 1 << 1;
        QTest::newRow("overhead 2") << "Mostový" << true << 2 << 2;
        QTest::newRow("overhead 3") << "Mostový" << true << 3 << 3;
        QTest::newRow("overhead 3, not shown") << "Mostový" << false << 3 << 0;
        QTest::newRow("tower 2") << "Věžový" << true << 2 << 2;
        QTest::newRow("tower 3 shows two") << "Věžový" << true << 3 << 2;
        QTest::newRow("wall 3 shows its one") << "Konzolový" << true << 3 << 1;
        QTest::newRow("mobile, not shown") << "Mobilní" << false << 1 << 0;
        QTest::newRow("hoist 1") << "Zdvihadlo" << true << 1 << 1;
        QTest::newRow("hoist 2 shows none") << "Zdvihadlo" << true << 2 << 0;
        QTest::newRow("hoist 3 shows none") << "Zdvihadlo" << true << 3 << 0;
        QTest::newRow("vehicle lift has none") << "Zvedák vozidel" << true << 3 << 0;
        QTest::newRow("other 3") << "Jiné zař." << true << 3 << 3;
    }
    void hoistBlocks()
    {
        QFETCH(QString, kindName);
        QFETCH(bool, show);
        QFETCH(int, count);
        QFETCH(int, blocks);
        auto card = newCard(kindName);
        QVERIFY(card);
        if (auto *c = qobject_cast<QComboBox *>(card->fieldWidget("PocetKladkostroju"))) {
            // Index count-1 assumes the combo lists 1, 2, 3 in order. ZmenPocetZdvihadel then
            // carries the value into the row, as the next check confirms.
            c->setCurrentIndex(count - 1);
            card->ZmenPocetZdvihadel();
            QCOMPARE(m_dm->ZZBasicView.value("PocetKladkostroju").toInt(), count);
        } else {
            // Kinds without the count combo still get the count in the row, so ZobrazZdvihadla
            // decides from the same value.
            m_dm->ZZBasicView.setFieldValue("PocetKladkostroju", count);
        }
        if (auto *s = qobject_cast<QCheckBox *>(card->fieldWidget("ZobrazitKl")))
            s->setChecked(show);
        // Recomputes the shown blocks from the row's count and the show check box, after both have
        // been set.
        card->ZobrazZdvihadla();
        QCOMPARE(card->shownHoistBlockCount(), blocks);
        for (int b = 1; b <= blocks; ++b)
            QVERIFY(card->hoistBlock(b)->isVisible());
        card->_097SpeedButton22Click();
    }

    // The rope or chain labels follow the hoist type, which goes into the row.
    void hoistTypeLabels()
    {
        auto card = openCard(1);   // overhead crane, hoist 1 a rope
        QVERIFY(card);
        QGroupBox *block = card->hoistBlock(1);
        // Each hoist block has two radio buttons; the first, checked on the demo item, is the
        // rope.
        auto radios = block->findChildren<QRadioButton *>();
        QCOMPARE(radios.size(), 2);
        QVERIFY(radios[0]->isChecked());
        QCOMPARE(card->labelOf("Kl1_Prumer")->text(), QStringLiteral("Průměr lana (mm)"));
        // Clicking the chain button relabels the diameter and length fields and sets the hoist
        // type in the row.
        radios[1]->click();
        QCOMPARE(card->labelOf("Kl1_Prumer")->text(), QStringLiteral("Průměr řetězu (mm)"));
        QCOMPARE(card->labelOf("Kl1_Delka")->text(), QStringLiteral("Délka řetězu (m)"));
        // Saving reports result 1 and stores the type as "řetězový".
        card->_040SpeedButton21Click();
        QCOMPARE(card->result(), 1);
        QCOMPARE(scalar("select kl1_typ from zz_basic where poradi=1").toString(), QStringLiteral("řetězový"));
    }

    void saveOfEditedItem()
    {
        auto card = openCard(1);
        QVERIFY(card);
        QCOMPARE(card->kind().letter, QStringLiteral("1"));
        QCOMPARE(shown(*card, "Evid_C"), QStringLiteral("MJ-01"));
        QCOMPARE(card->pictureName(), QStringLiteral("MOST2"));   // dvounosníkový
        // The values are written without leaving their fields, so the save itself must take them
        // from the widgets.
        setText(*card, "Evid_C", "MJ-01/A");
        setText(*card, "Oznaceni", "Demag O'Brien");
        // A decimal comma is expected to arrive in the database as 24.5.
        setText(*card, "Rozpeti", "24,5");
        setText(*card, "Kl2_Nosnost", "5000");
        setText(*card, "Udrzba", "Dílna 7");
        {
            // the focus leaves the maintenance combo as it does on Tab
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            // A Tab focus-out is sent to the maintenance combo. The processEvents call lets any
            // queued handling finish before the save.
            QCoreApplication::sendEvent(card->fieldWidget("Udrzba"), &out);
            QCoreApplication::processEvents();
        }
        card->_040SpeedButton21Click();
        QCOMPARE(card->result(), 1);
        // One row must match all five edited values and datum_akt from the fixed today. The
        // apostrophe value is compared through a bound parameter.
        QCOMPARE(count("select count(*) from zz_basic where poradi=1 and evid_c='MJ-01/A' and oznaceni=:o and rozpeti=24.5 "
                       "and kl2_nosnost=5000 and udrzba=:u and datum_akt='2026-12-10'",
                       Params{{"o", "Demag O'Brien"}, {"u", "Dílna 7"}}),
                 1);
        // the maintenance list learnt the typed value
        QCOMPARE(count("select count(*) from extend_b where typ='A' and nazev_v=:u", Params{{"u", "Dílna 7"}}), 1);
    }

    // A changed last date records the inspection of its kind (not the
    // electrical one), opens the inspection window and sets the next date.
    void inspectionOnLeavingALastDate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("kind");   // empty: nothing recorded
        QTest::addColumn<QString>("nextField");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("platnost"); // validity stored with the inspection
        // A revision on 15.11.2026 gives 15.11.2027 both as the next date shown and as the
        // validity stored.
        QTest::newRow("revize, test year elsewhere") << "Dat_Revize" << "15.11.2026" << "1" << "Next_Revize" << "15.11.2027"
                                                     << "15.11.2027";
        // From 15.3.2027 the next revision date is 15.3.2029, while the stored validity stays one
        // year on, at 15.3.2028.
        QTest::newRow("revize into the test year") << "Dat_Revize" << "15.3.2027" << "1" << "Next_Revize" << "15.3.2029"
                                                   << "15.3.2028";
        QTest::newRow("revizní zkouška") << "Dat_RevZk" << "1.12.2026" << "2" << "Next_RevZk" << "1.12.2030"
                                         << "1.12.2030";
        // 30.11.2026 plus three months has no 30 February, so the expected date is clamped to
        // 28.2.2027.
        QTest::newRow("inspekce, month end") << "Dat_Inspekce" << "30.11.2026" << "3" << "Next_Inspekce" << "28.2.2027"
                                             << "28.2.2027";
        // The electrical revision still computes its next date, 1.12.2029, but records no
        // inspection and opens no window.
        QTest::newRow("elektrorevize records nothing") << "Dat_Elektrorev" << "1.12.2026" << "" << "Next_Elektrorev"
                                                       << "1.12.2029" << "";
    }
    void inspectionOnLeavingALastDate()
    {
        QFETCH(QString, field);
        QFETCH(QString, date);
        QFETCH(QString, kind);
        QFETCH(QString, nextField);
        QFETCH(QString, next);
        QFETCH(QString, platnost);
        auto card = openCard(1);
        QVERIFY(card);
        const int before = count("select count(*) from zz_revize");
        // entering and leaving unchanged records nothing
        card->enterField(field);
        card->leaveField(field);
        QCOMPARE(count("select count(*) from zz_revize"), before);
        type(*card, field, date);
        // The next date is shown as soon as the field is left, before any save.
        QCOMPARE(shown(*card, nextField), next);
        if (kind.isEmpty()) {
            QCOMPARE(count("select count(*) from zz_revize"), before);
            QVERIFY(m_opened.isEmpty());
        } else {
            QCOMPARE(m_opened.size(), 1);
            const int id = m_opened[0].id;
            // The hook saw zz_revize already positioned on the recorded inspection.
            QCOMPARE(m_opened[0].zzRevizeId, id);
            // The recorded row belongs to item 1, has the kind's type and the typed date, parsed
            // with the same d.M.yyyy format.
            QCOMPARE(count("select count(*) from zz_revize where id=:i and poradi=1 and typ=:t and datum=:d",
                           Params{{"i", id}, {"t", kind}, {"d", QDate::fromString(date, "d.M.yyyy")}}),
                     1);
            // its validity from the date and the interval, as the inspection window fills it
            QCOMPARE(scalar("select Platnost from zz_revize where id=:i", Params{{"i", id}}).toDate(),
                     QDate::fromString(platnost, "d.M.yyyy"));
            // the history shows it
            QCOMPARE(card->historyModel()->rowCount(), 1);
            // The new inspection is the history's first row, and its first column shows the date
            // as typed.
            QCOMPARE(card->historyModel()->inspectionAt(0), id);
            QCOMPARE(card->historyModel()->index(0, 0).data().toString(), date);
        }
        // leaving the field again records nothing more
        card->enterField(field);
        card->leaveField(field);
        QCOMPARE(m_opened.size(), kind.isEmpty() ? 0 : 1);
        card->_040SpeedButton21Click();
        QCOMPARE(card->result(), 1);
        // After saving, the stored next date equals the one shown on the card.
        QCOMPARE(scalar(QStringLiteral("select %1 from zz_basic where poradi=1").arg(nextField)).toDate(),
                 QDate::fromString(next, "d.M.yyyy"));
    }

    // A new card that recorded an inspection and is then cancelled leaves no row.
    void cancelOfNewCardAfterInspection()
    {
        const int items = count("select count(*) from zz_basic");
        auto card = newCard("Mostový");
        QVERIFY(card);
        // The new row already has its Poradi while still being inserted; the later checks use it
        // to find what the cancel must remove.
        const int poradi = m_dm->ZZBasicView.value("Poradi").toInt();
        setText(*card, "Evid_C", "NOVY-1");
        card->leaveField("Evid_C");
        // Recording an inspection on a new card stores the basic row and the inspection's items,
        // as the two checks below show.
        type(*card, "Dat_Revize", "1.12.2026");
        QCOMPARE(m_opened.size(), 1);
        const int id = m_opened[0].id;
        const int polozky = count("select polozky from zz_revize where id=:i", Params{{"i", id}});
        QCOMPARE(count("select count(*) from zz_basic where poradi=:p and evid_c='NOVY-1'", Params{{"p", poradi}}), 1);
        QVERIFY(count("select count(*) from zz_polozkyrev where revize=:r", Params{{"r", polozky}}) > 0);
        QCOMPARE(card->historyModel()->rowCount(), 1);
        // The cancel button is clicked by object name and gives result 2. It must remove the basic
        // row, every inspection of that Poradi or id, and the inspection's items.
        card->findChild<QPushButton *>("_097SpeedButton22")->click();
        QCOMPARE(card->result(), 2);
        QCOMPARE(count("select count(*) from zz_basic"), items);
        QCOMPARE(count("select count(*) from zz_basic where poradi=:p", Params{{"p", poradi}}), 0);
        QCOMPARE(count("select count(*) from zz_revize where poradi=:p or id=:i", Params{{"p", poradi}, {"i", id}}), 0);
        QCOMPARE(count("select count(*) from zz_polozkyrev where revize=:r", Params{{"r", polozky}}), 0);
    }

    // A value that does not convert is named by its label; nothing is stored.
    void malformedValueRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Each row holds text that cannot convert: 31 February, month 13, letters in a year, a
        // word for a number, and a word for an interval.
        QTest::newRow("verification test") << "Dat_overzk" << "31.2.2020" << "Dat ověř. zk.";
        QTest::newRow("next revision") << "Next_Revize" << "1.13.2027" << "Revize – příští";
        QTest::newRow("year") << "Rok_vyroby" << "19x8" << "Rok výroby";
        QTest::newRow("hoist capacity") << "Kl1_Nosnost" << "pět" << "Zdvih 1 – Nosnost kg";
        QTest::newRow("interval") << "Int_Revize" << "ročně" << "Revize – interval";
    }
    void malformedValueRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, label);
        auto card = openCard(1);
        QVERIFY(card);
        // The card is activated so that focus can move to the refused field, which the test
        // checks.
        card->activateWindow();
        // A valid change is left pending as well, to show that the refusal stores nothing at all.
        setText(*card, "Evid_C", "JINE-01");
        setText(*card, field, text);
        m_messages.clear();
        card->_040SpeedButton21Click();
        // Exactly one message, naming both the field's label and the refused text.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(label), qPrintable(m_messages[0]));
        QVERIFY2(m_messages[0].contains(text), qPrintable(m_messages[0]));
        QVERIFY(card->isVisible());
        QCOMPARE(card->focusWidget(), card->fieldWidget(field));
        QCOMPARE(scalar("select evid_c from zz_basic where poradi=1").toString(), QStringLiteral("MJ-01"));
        // Cancelling afterwards must not store the pending change either.
        card->_097SpeedButton22Click();
        QCOMPARE(scalar("select evid_c from zz_basic where poradi=1").toString(), QStringLiteral("MJ-01"));
    }

    // The history: Enter and a double click open the selected inspection; the
    // delete asks first.
    void historyOpenAndDelete_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("deleted on Yes") << true;
        QTest::newRow("kept on No") << false;
    }
    void historyOpenAndDelete()
    {
        QFETCH(bool, answer);
        // Two inspections of item 1 of types "3" and "1"; the type "1" one is shown as "Revize".
        const NewInspection older = createInspection(*m_db, 1, "3", QDate(2026, 6, 1), "1");
        const NewInspection newer = createInspection(*m_db, 1, "1", QDate(2026, 9, 1), "1");
        auto card = openCard(1);
        QVERIFY(card);
        QCOMPARE(card->historyModel()->rowCount(), 2);
        // Column 4 is the protocol number, so its header and value are checked against
        // createInspection's result.
        QCOMPARE(card->historyModel()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Číslo zápisu"));
        const int row = card->historyModel()->rowOf(newer.id);
        QVERIFY(row >= 0);
        QCOMPARE(card->historyModel()->index(row, 1).data().toString(), QStringLiteral("Revize"));
        QCOMPARE(card->historyModel()->index(row, 4).data().toString(), newer.protocolNumber());
        card->historyGrid()->selectRow(row);
        // Return on the selected row opens that inspection with zz_revize positioned on it.
        QTest::keyClick(card->historyGrid(), Qt::Key_Return);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].id, newer.id);
        QCOMPARE(m_opened[0].zzRevizeId, newer.id);
        card->historyGrid()->selectRow(card->historyModel()->rowOf(older.id));
        // SpeedButton1 opens the selected row too, here the older inspection.
        card->findChild<QPushButton *>("SpeedButton1")->click();
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened[1].id, older.id);

        m_answer = answer;
        m_messages.clear();
        card->historyGrid()->selectRow(card->historyModel()->rowOf(older.id));
        // SpeedButton4 asks the fixed question. On Yes the inspection and its items go and the
        // history loses a row; on No all stay.
        card->findChild<QPushButton *>("SpeedButton4")->click();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Opravdu chcete odstranit záznam o revizi(zkoušce, inspekci)?")});
        QCOMPARE(count("select count(*) from zz_revize where id=:i", Params{{"i", older.id}}), answer ? 0 : 1);
        QCOMPARE(count("select count(*) from zz_polozkyrev where revize=:r", Params{{"r", older.polozky}}) > 0, !answer);
        QCOMPARE(card->historyModel()->rowCount(), answer ? 1 : 2);
        // The other inspection is never touched by the delete.
        QCOMPARE(count("select count(*) from zz_revize where id=:i", Params{{"i", newer.id}}), 1);
        card->_097SpeedButton22Click();
    }

    void noteWindowEditsThisCard_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK keeps the text") << true;
        QTest::newRow("Zrušit restores it") << false;
    }
    void noteWindowEditsThisCard()
    {
        QFETCH(bool, ok);
        auto card = openCard(1);
        QVERIFY(card);
        setText(*card, "Poznamka", "původní");
        QString shownInWindow;
        // execNote replaces the modal run of the note window. The hook reads what the card passed
        // in, replaces the text and presses OK or Zrušit. It then returns that button's result.
        card->execNote = [&](TFPoznamka &w) {
            shownInWindow = w.text();
            w.memo()->setPlainText("nová poznámka");
            if (ok)
                w.OkClick();
            else
                w.ZrusitClick();
            return w.result();
        };
        card->findChild<QPushButton *>("SBPoznamka")->click();
        // The window must start from the card's current text, not the stored one.
        QCOMPARE(shownInWindow, QStringLiteral("původní"));
        QCOMPARE(shown(*card, "Poznamka"), ok ? QStringLiteral("nová poznámka") : QStringLiteral("původní"));
        card->_040SpeedButton21Click();
        // Whatever the card shows after the window is what gets saved.
        QCOMPARE(scalar("select poznamka from zz_basic where poradi=1").toString(), shown(*card, "Poznamka"));
        // No other item may receive the note; this relies on the demo data having no notes
        // elsewhere.
        QCOMPARE(count("select count(*) from zz_basic where poznamka is not null and poradi<>1"), 0);
    }

    void ctrlDeleteEmptiesADate()
    {
        auto card = openCard(1);
        QVERIFY(card);
        card->enterField("Dat_Elektrorev");
        // Ctrl+Delete empties the date field.
        QTest::keyClick(card->fieldWidget("Dat_Elektrorev"), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(shown(*card, "Dat_Elektrorev"), QString());
        card->leaveField("Dat_Elektrorev");
        // an emptied date computes nothing
        QCOMPARE(shown(*card, "Next_Elektrorev"), QStringLiteral("10.2.2028"));
        card->_040SpeedButton21Click();
        // The emptied date is stored as null, and with no prior inspections in the demo data none
        // may appear.
        QVERIFY(scalar("select dat_elektrorev from zz_basic where poradi=1").isNull());
        QCOMPARE(count("select count(*) from zz_revize"), 0);
    }

    // The classification proposes the default intervals of its general row.
    void operatingGroupSetsGroupAndIntervals()
    {
        auto card = openCard(2);   // hoist, J2 / I
        QVERIFY(card);
        auto *prov = qobject_cast<QComboBox *>(card->fieldWidget("Prov_Skup_Zar"));
        QVERIFY(prov);
        // Choosing J5 and leaving the field sets Skupina to IV. It also takes the revision
        // interval from the zz_dintervaly row for that classification.
        prov->setCurrentIndex(prov->findText("J5"));
        card->leaveField("Prov_Skup_Zar");
        QCOMPARE(shown(*card, "Skupina"), QStringLiteral("IV"));
        const QVariant revize = scalar("select irevize from zz_dintervaly where druh='0' and uchopeni='fse' "
                                       "and provskup='J5' and skupina='IV'");
        // Without such a demo row the interval comparison below would prove nothing.
        QVERIFY(!revize.isNull());
        QCOMPARE(shown(*card, "Int_Revize"), revize.toString());
        // Cancelling keeps the stored classification at J2.
        card->_097SpeedButton22Click();
        QCOMPARE(scalar("select prov_skup_zar from zz_basic where poradi=2").toString(), QStringLiteral("J2"));
    }

    // A picture of the card for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        // Only runs when the directory variable is set; otherwise the test is skipped.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        // Two inspections are filled in with a person, a fitness flag and a validity so the
        // history grid has content in the picture.
        const NewInspection r = createInspection(*m_db, 1, "1", QDate(2026, 2, 10), "1");
        const NewInspection i = createInspection(*m_db, 1, "3", QDate(2026, 9, 1), "1");
        m_db->exec("update zz_revize set provedl=:p, zpusobile=:z, platnost=:d where id=:i",
                   Params{{"p", "Ing. Petr Dvořák"}, {"z", true}, {"d", QDate(2027, 2, 10)}, {"i", r.id}});
        m_db->exec("update zz_revize set provedl=:p, zpusobile=:z, platnost=:d where id=:i",
                   Params{{"p", "Tomáš Kříž"}, {"z", false}, {"d", QDate(2026, 12, 1)}, {"i", i.id}});
        auto card = openCard(1);
        QVERIFY(card);
        auto *count = qobject_cast<QComboBox *>(card->fieldWidget("PocetKladkostroju"));
        // Index 1 selects two hoists, and ZmenPocetZdvihadel shows the second block for the
        // picture.
        count->setCurrentIndex(1);
        card->ZmenPocetZdvihadel();
        setText(*card, "Kl2_Oznaceni", "pomocný zdvih");
        // A short wait lets the offscreen widgets paint before the grab.
        QTest::qWait(50);
        QVERIFY(card->grab().save(dir + "/card-overhead-crane.png"));
        card->_097SpeedButton22Click();
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstEquipmentCard)
#include "tst_equipmentcard.moc"
