// Protocol templates of equipment inspections: the rules of the catalogue,
// the templates with their members and the assignment rows, and the window
// "Editace revizních  protokolů" offscreen, on a new data directory with the
// installed standard items and templates and the demo data.
#include "checklistview.h"
#include "guitest.h"
#include "inspections.h"
#include "inspectionwindow.h"
#include "templates.h"
#include "templateswindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <optional>

using namespace tz;
using namespace tz::eq;
using tz::db::Error;
using tz::db::Params;

// The metatypes let QTest data columns hold the change functions and optional answers used by
// standardEntriesProtected and emptyNameReturnsToThePreview. Without them, addColumn and QFETCH
// with these types would not compile.
Q_DECLARE_METATYPE(std::function<void(tz::db::Database &)>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The texts the program asks for, answered by a test in turn (cancelled when
// no answer is left).
struct TextAnswers
{
    // Each caption and label the program asked for, joined as "caption | label" in the order
    // asked. Tests compare this list whole, or its size, to the expected questions.
    QStringList asked;
    // Answers are taken from the front, one per prompt. A nullopt entry behaves exactly like
    // running out: the prompt counts as cancelled.
    QList<std::optional<QString>> answers;

    // Called from init, so every test function starts with empty lists and a fresh hook. The
    // lambda captures this, which holds because the object is a member of the test class and
    // outlives every window a test builds.
    void install()
    {
        asked.clear();
        answers.clear();
        tz::gui::prompts().text = [this](QWidget *, const QString &caption, const QString &label, const QString &,
                                         int) -> std::optional<QString> {
            asked << caption + " | " + label;
            // With answers {"A", nullopt}, the first prompt gets "A", the second a cancel, and
            // every later one a cancel as well.
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
    }
};

// Typing into an editor, also letters that QTest's own typing does not know.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as a press and a release with key code 0 and the character as event
    // text. The widget therefore inserts whatever the text says, accented letters included.
    // sendEvent delivers straight to w, so no focus is needed.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A cell without an item gives an empty string. The list length therefore equals rowCount and
// positions match rows, which lets tests compare whole columns.
QStringList column(const QTableWidget *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return out;
}

// Header captions in column order, compared whole against the expected lists in
// pagesHeadingsAndColumns.
QStringList headers(const QTableWidget *g)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c)
        out << g->horizontalHeaderItem(c)->text();
    return out;
}

// The conditions of a drawn checklist from top to bottom.
QStringList conditionsTopDown(QWidget *area)
{
    // Condition labels are found by the object-name prefix "Popis_". Both the preview and the
    // inspection window name them "Popis_" plus the item number.
    QList<QLabel *> labels = area->findChildren<QLabel *>(QRegularExpression("^Popis_"));
    // Sorting by the y position mapped into the top-level window orders the labels as drawn,
    // whatever their creation order or layout nesting. Two different windows can then be compared
    // by what they show. The positions only mean something after layout, so callers show the
    // windows and process events first.
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
    QStringList out;
    for (QLabel *l : labels)
        out << l->text();
    return out;
}

} // namespace

// The m_db, m_dm, openDemo and closeDemo used below are not declared here and come with
// DemoProgramFolder. init opens the demo data before each test function and cleanup closes it.
class TstTemplatesWindow : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    // The text recorder is reinstalled by init, so answers queued in one test never reach the
    // next.
    TextAnswers m_texts;

    // Returns the first value of the result as an int. It is used for count(*) and for single
    // values like max(Polozka); a null result reads as 0.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }
    QVariant scalar(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p); }
    // Rows of the three template tables, to see that a refusal changed nothing.
    QString snapshot()
    {
        // One line per catalogue item, template, member and assignment, prefixed I, T, M or A with
        // their fields. A single string comparison then shows whether a refused change left the
        // rows as they were.
        QStringList out;
        for (const CatalogueItem &i : catalogueItems(*m_db))
            out << QStringLiteral("I%1:%2:%3:%4:%5:%6").arg(i.polozka).arg(i.popis).arg(i.potvrzovat).arg(i.doplneni).arg(i.cislo).arg(i.text);
        for (const ChecklistTemplate &t : templates(*m_db)) {
            out << QStringLiteral("T%1:%2").arg(t.id).arg(t.nazev);
            for (const TemplateMember &m : members(*m_db, t.id))
                out << QStringLiteral("M%1:%2:%3").arg(m.id).arg(m.oznaceni).arg(m.polozka);
        }
        for (const TemplateAssignment &a : assignments(*m_db))
            out << QStringLiteral("A%1:%2:%3").arg(a.id).arg(a.nadpis).arg(a.sada.toString());
        return out.join('\n');
    }
    // A template of own items (8 and up) with labels that order differently as text and as numbers.
    int ownTemplate(const QString &name = QStringLiteral("Kontrola jeřábové dráhy"))
    {
        // A refused name gives no id, and 0 is returned then.
        const std::optional<int> id = createTemplate(*m_db, name);
        if (!id)
            return 0;
        // The labels "2", "10", "1" and "3" go on items 10, 8, 9 and 12. As text they sort 1, 10,
        // 2, 3; as numbers they sort 1, 2, 3, 10. A listing therefore shows which comparison it
        // uses.
        addMember(*m_db, *id, 10, "2");
        addMember(*m_db, *id, 8, "10");
        addMember(*m_db, *id, 9, "1");
        addMember(*m_db, *id, 12, "3");
        return *id;
    }
    // An inspection as the card records it, with the data module on the item and the inspection.
    NewInspection record(int poradi, const QString &kind, const QDate &datum)
    {
        // The item's Druh is passed on, so createInspection picks the template assigned to that
        // kind of equipment.
        const QString druh = scalar("select Druh from zz_basic where Poradi=:p", Params{{"p", poradi}}).toString();
        const NewInspection n = createInspection(*m_db, poradi, kind, datum, druh);
        // The data module is set to the item's company and its item view is positioned on the
        // item. TFZZRevize is later built from m_dm in exactly this state.
        m_dm->setSelectedCompany(scalar("select Firma from zz_basic where Poradi=:p", Params{{"p", poradi}}).toInt());
        db::Dataset &item = m_dm->ZZBasicView;
        // The view is opened only when closed. An open one keeps its state and is just
        // repositioned.
        if (!item.isOpen())
            item.open();
        item.locate("Poradi", poradi);
        // zz_revize is closed and reopened so it is read again after the insert, before locate
        // looks for the new id.
        m_dm->zz_revize.close();
        m_dm->zz_revize.open();
        m_dm->zz_revize.locate("iD", n.id);
        return n;
    }

private Q_SLOTS:
    void init()
    {
        openDemo(QStringLiteral("templateswindow"));
        // Fixing today makes inspection dates and anything derived from the current day identical
        // on every run.
        m_dm->today = [] { return QDate(2026, 3, 2); };
        // Both recorders take the program's dialogs, so tests can queue answers and read back the
        // questions and messages.
        m_prompts.install();
        m_texts.install();
    }
    void cleanup() { closeDemo(); }

    // ---- rules ----

    void duplicateItemRefused()
    {
        // Item 8 is an own item. Adding it a second time, even under another label, must be
        // refused.
        const int id = *createTemplate(*m_db, "Jeřábová dráha");
        addMember(*m_db, id, 8, "1");
        const QString before = snapshot();
        try {
            addMember(*m_db, id, 8, "2");
            QFAIL("the same item was added twice");
        } catch (const Error &e) {
            // The refusal carries both the fixed wording and item 8's own description, so the item
            // is named by text and not only by number.
            QVERIFY2(e.message().contains(QStringLiteral("už v protokolu je")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("Funkce koncových vypínačů")), qPrintable(e.message()));
        }
        // The snapshot shows that the second add wrote nothing.
        QCOMPARE(snapshot(), before);
        // duplicateMember gives an empty string for an item not yet in the template, here item 9.
        QCOMPARE(duplicateMember(*m_db, id, 9), QString());
    }

    void emptyNameCreatesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }
    void emptyNameCreatesNothing()
    {
        QFETCH(QString, name);
        const QString before = snapshot();
        // Both a null name and spaces count as empty. No id comes back and no row is written.
        QVERIFY(!createTemplate(*m_db, name));
        QCOMPARE(snapshot(), before);
    }

    void membersOrderedByLabelAsText()
    {
        const int id = ownTemplate();
        // The extra member gets item 11 with no label.
        addMember(*m_db, id, 11, QString()); // an empty label sorts first
        QStringList labels;
        for (const TemplateMember &m : members(*m_db, id))
            labels << m.oznaceni;
        // Plain string order gives "" < "1" < "10" < "2" < "3"; numeric order would put "10" last.
        // labelLess agrees with that order.
        QCOMPARE(labels, (QStringList{"", "1", "10", "2", "3"}));
        QVERIFY(labelLess("1", "10") && labelLess("10", "2") && labelLess("", "1"));
    }

    void standardEntriesProtected_data()
    {
        QTest::addColumn<std::function<void(tz::db::Database &)>>("change");
        QTest::addColumn<QString>("message");
        using F = std::function<void(tz::db::Database &)>;
        // Items 1 and 7 are the ends of the range below the own items, which start at 8.
        for (int polozka : {1, 7}) {
            QTest::addRow("delete item %d", polozka) << F([polozka](db::Database &db) { deleteCatalogueItem(db, polozka); })
                                                     << QStringLiteral("Standartní položky nelze mazat");
            // The edit keeps a non-empty description, so the refusal comes from the item being
            // standard and not from a missing condition.
            QTest::addRow("edit item %d", polozka)
                << F([polozka](db::Database &db) { updateCatalogueItem(db, CatalogueItem{polozka, "Jiný popis", true, {}, false, false}); })
                << QStringLiteral("Standartní položky nelze editovat");
        }
        // Templates 1 and 2 are the standard ones. Delete, add and remove are each checked on
        // both.
        for (int id : {1, 2}) {
            QTest::addRow("delete template %d", id) << F([id](db::Database &db) { deleteTemplate(db, id); })
                                                    << QStringLiteral("nelze odstranit");
            // Item 12 is an own item, so the refusal comes from the template and not from the
            // item.
            QTest::addRow("add to template %d", id) << F([id](db::Database &db) { addMember(db, id, 12, "99"); })
                                                    << QStringLiteral("nelze upravovat");
            QTest::addRow("remove from template %d", id) << F([id](db::Database &db) { removeMember(db, id, 1); })
                                                         << QStringLiteral("nelze upravovat");
        }
        // A description of spaces only is refused like an empty one. Number 0 is passed for a new
        // item, as in catalogueItemsAddedAndEdited.
        QTest::newRow("item without a condition")
            << F([](db::Database &db) { addCatalogueItem(db, CatalogueItem{0, "  ", true, {}, false, false}); })
            << QStringLiteral("Zadejte popis položky");
        // 31 characters is one over the limit named in the message.
        QTest::newRow("template name too long")
            << F([](db::Database &db) { createTemplate(db, QString(31, QLatin1Char('x'))); })
            << QStringLiteral("nejvýše 30 znaků");
        // The assignment is pointed at an id that has no template row.
        QTest::newRow("assignment of an unknown template")
            << F([](db::Database &db) { updateAssignment(db, 1, "Zápis", 77); }) << QStringLiteral("neexistuje");
    }
    void standardEntriesProtected()
    {
        QFETCH(std::function<void(tz::db::Database &)>, change);
        QFETCH(QString, message);
        // Comparing snapshots shows the refusal comes before anything is written. This also covers
        // deletes that would touch several tables.
        const QString before = snapshot();
        try {
            change(*m_db);
            QFAIL("the change was not refused");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(snapshot(), before);
    }

    void catalogueItemsAddedAndEdited()
    {
        // The new item is numbered at or above FirstOwnCatalogueItem, so it is never taken for a
        // standard item.
        const int n = addCatalogueItem(*m_db, CatalogueItem{0, "Stav pojezdových kol", true, "opotřebení (mm):", true, false});
        QVERIFY(n >= FirstOwnCatalogueItem);
        // Selecting the flag column itself reads the stored values: CISLO is 1 and TEXT is 0,
        // matching the true and false passed in.
        QCOMPARE(count("select CISLO from zz_cis_revize where Polozka=:p", Params{{"p", n}}), 1);
        QCOMPARE(count("select TEXT from zz_cis_revize where Polozka=:p", Params{{"p", n}}), 0);
        // texts with quotes go in as they are
        QVERIFY(updateCatalogueItem(*m_db, CatalogueItem{n, "Stav \"pojezdových\" kol's", false, {}, false, true}));
        // Reading back shows the quotes and the apostrophe intact, and the three flags as set by
        // the update: potvrzovat off, cislo off, text on.
        const CatalogueItem stored = *catalogueItem(*m_db, n);
        QCOMPARE(stored.popis, QStringLiteral("Stav \"pojezdových\" kol's"));
        QVERIFY(!stored.potvrzovat && !stored.cislo && stored.text);
        // Deleting the own item succeeds, after which the lookup gives no item.
        QVERIFY(deleteCatalogueItem(*m_db, n));
        QVERIFY(!catalogueItem(*m_db, n));
    }

    void deletingTemplateRemovesItsMembers()
    {
        const int keep = ownTemplate("Zůstává");
        const int gone = ownTemplate("Odchází");
        // Only rows with that id go, both the header in zz_h_sada_revize and the members in
        // zz_sada_revize. The other template keeps its four members.
        QVERIFY(deleteTemplate(*m_db, gone));
        QCOMPARE(count("select count(*) from zz_h_sada_revize where ID=:id", Params{{"id", gone}}), 0);
        QCOMPARE(count("select count(*) from zz_sada_revize where ID=:id", Params{{"id", gone}}), 0);
        QCOMPARE(members(*m_db, keep).size(), 4);
        // A second delete of the same id returns false rather than throwing.
        QVERIFY(!deleteTemplate(*m_db, gone));
    }

    void deletingTemplateIsOneTransaction()
    {
        // The trigger syntax is SQLite's, so other backends skip the test.
        if (m_db->backend() != db::Database::Backend::SQLite)
            QSKIP("the refusing trigger is written for SQLite");
        const int id = ownTemplate();
        // the engine refuses to delete the template row after its members went
        m_db->exec(QStringLiteral("create trigger keep_template before delete on zz_h_sada_revize "
                                  "begin select raise(abort, 'template kept'); end"));
        // The trigger aborts the header delete that follows the member delete. Four members remain
        // afterwards, so both deletes must be undone together within one transaction.
        QVERIFY_THROWS_EXCEPTION(Error, deleteTemplate(*m_db, id));
        QCOMPARE(members(*m_db, id).size(), 4);
        QCOMPARE(count("select count(*) from zz_h_sada_revize where ID=:id", Params{{"id", id}}), 1);
    }

    void newTemplateFeedsNewInspections()
    {
        const int id = ownTemplate();
        // The kind of item 1 and inspection type "1" pick the assignment row to change.
        const QString druh = scalar("select Druh from zz_basic where Poradi=1").toString();
        const int row = scalar("select ID from zz_roz_revize where Typ_R='1' and Typ_Z=:z", Params{{"z", druh}}).toInt();
        // Pointing that row at the own template makes templateSet return it. createInspection then
        // copies the template's members into the new checklist.
        QVERIFY(updateAssignment(*m_db, row, "Zápis o kontrole dráhy", id));
        QCOMPARE(templateSet(*m_db, "1", druh), id);
        const NewInspection n = createInspection(*m_db, 1, "1", QDate(2026, 3, 1), druh);
        QCOMPARE(n.sada, id);
        QStringList copied;
        for (const ChecklistRow &r : checklist(*m_db, n.polozky))
            copied << r.oznaceni + "=" + QString::number(r.polozka);
        QStringList expected;
        for (const TemplateMember &m : members(*m_db, id))
            expected << m.oznaceni + "=" + QString::number(m.polozka);
        // Both lists are sorted because checklist order and member order need not agree. Only the
        // label and item pairs must match.
        copied.sort();
        expected.sort();
        QCOMPARE(copied, expected);
        // the title goes with the row
        const QVector<TemplateAssignment> all = assignments(*m_db);
        // The row id came from the table, so find_if finds it in the listing.
        const auto a = *std::find_if(all.cbegin(), all.cend(), [row](const TemplateAssignment &x) { return x.id == row; });
        QCOMPARE(a.nadpis, QStringLiteral("Zápis o kontrole dráhy"));
        // assignments carries the template name and the inspection type name alongside each row.
        QCOMPARE(a.templateName, QStringLiteral("Kontrola jeřábové dráhy"));
        QCOMPARE(a.inspectionName, QStringLiteral("Revize"));
    }

    // ---- the window ----

    void pagesHeadingsAndColumns()
    {
        TFProtokoly w(*m_db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Editace revizních  protokolů"));
        QCOMPARE(w.pages()->currentIndex(), 0);
        QVERIFY(!w.isEditingMembers());
        // Each entry gives a button, its caption, the object name of the page it switches to and a
        // heading on that page.
        const struct { const char *button, *caption, *page, *heading; } pages[] = {
            {"SpeedButton8", "Úprava protokolů", "Protokol", "ÚPRAVA PROTOKOLU:"},
            {"SpeedButton9", "Číselník položek užívaných v protokolech", "Polozky", "ČÍSELNÍK POLOŽEK UŽÍVANÝCH V PROTOKOLECH:"},
            {"SpeedButton10", "Přiřazení protokolu k zařízení", "Pouziti", "PŘIŘAZENÍ PROTOKOLŮ:"}};
        for (const auto &p : pages) {
            QPushButton *b = w.button(p.button);
            QCOMPARE(b->text(), QString::fromUtf8(p.caption));
            // The heading is looked for among the current page's labels only. On failure, all
            // their texts are shown.
            b->click();
            QCOMPARE(w.pages()->currentWidget()->objectName(), QString::fromLatin1(p.page));
            QStringList texts;
            for (QLabel *l : w.pages()->currentWidget()->findChildren<QLabel *>())
                texts << l->text();
            QVERIFY2(texts.contains(QString::fromUtf8(p.heading)), qPrintable(texts.join('|')));
        }
        const QStringList catalogue{"Popis", "Potvrzovat", "Doplňkový popis", "Zadávat číslo", "Zadávat text"};
        QCOMPARE(headers(w.catalogueGrid()), catalogue);
        QCOMPARE(headers(w.memberCatalogueGrid()), catalogue);
        QCOMPARE(headers(w.memberGrid()), (QStringList{"Označení (pořadí)", "Popis položky"}));
        QCOMPARE(headers(w.assignmentGrid()), (QStringList{"Typ revize", "Druh zařízení", "Nadpis protokolu", "Protokol"}));
        // One grid row per zz_roz_revize row. The first row shows names rather than codes.
        QCOMPARE(w.assignmentGrid()->rowCount(), count("select count(*) from zz_roz_revize"));
        QCOMPARE(w.assignmentGrid()->item(0, 0)->text(), QStringLiteral("Revize"));
        QCOMPARE(w.assignmentGrid()->item(0, 1)->text(), QStringLiteral("Mostový"));
        for (QLabel *l : w.findChildren<QLabel *>())
            QVERIFY2(!l->text().contains('_'), qPrintable(l->text()));
        // the captions of the page "Položky"
        QStringList captions;
        for (QCheckBox *c : w.findChildren<QCheckBox *>())
            captions << c->text();
        for (const char *c : {"Potvrzovat splnění podmínky", "Bude se zadávat číselná hodnota", "Vypisovat text"})
            QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
        // Each check passes only for a non-null button, and the message names the missing one.
        for (const char *b : {"AddBtn", "DelBtn", "SaveBtn", "CancelBtn", "SpeedButton5", "SpeedButton6", "SpeedButton4",
                              "SpeedButton7", "SBPresun"})
            QVERIFY2(w.button(b), b);
        QCOMPARE(w.button("SBPresun")->text(), QStringLiteral("Přesuň"));
        QCOMPARE(w.button("SpeedButton4")->text(), QStringLiteral("Odstranit položku"));
    }

    void previewOfTemplate_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("own");
        // Templates 1 and 2 are standard and 3 is an own template. Only own ones enable
        // SpeedButton2 (delete) and SpeedButton3 (edit), as later tests use them.
        QTest::newRow("standard revision") << 1 << false;
        QTest::newRow("standard examination") << 2 << false;
        QTest::newRow("revision test") << 3 << true;
    }
    void previewOfTemplate()
    {
        QFETCH(int, id);
        QFETCH(bool, own);
        TFProtokoly w(*m_db);
        w.show();
        QVERIFY(w.selectTemplate(id));
        QCOMPARE(w.currentTemplateId(), id);
        QVERIFY(!w.isEditingMembers());
        QCOMPARE(w.button("SpeedButton2")->isEnabled(), own);
        QCOMPARE(w.button("SpeedButton3")->isEnabled(), own);
        QWidget *p = w.preview();
        QCOMPARE(p->findChild<QLabel *>("PreviewName")->text(),
                 scalar("select Nazev from zz_h_sada_revize where ID=:id", Params{{"id", id}}).toString());
        QCOMPARE(p->findChild<QLabel *>("PreviewName")->font().bold(), true);
        // templatePreview gives the rows the preview draws. Each row has a label Popis_<n> and C_,
        // V_ or Mem_ controls according to what the row offers.
        const QVector<ChecklistRow> rows = templatePreview(*m_db, id);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(p->findChildren<QLabel *>(QRegularExpression("^Popis_")).size(), rows.size());
        for (const ChecklistRow &r : rows) {
            const QString n = QString::number(r.polozka);
            QCOMPARE(p->findChild<QLabel *>("Popis_" + n)->text(), r.popis);
            // The controls are drawn empty and disabled or read-only, so the preview cannot be
            // filled in.
            if (auto *value = p->findChild<QLineEdit *>("C_" + n)) {
                QVERIFY(r.offersValue());
                QVERIFY(value->text().isEmpty() && !value->isEnabled());
            }
            if (auto *yesNo = p->findChild<QWidget *>("V_" + n)) {
                QVERIFY(r.offersYesNo());
                QVERIFY(!yesNo->isEnabled());
                for (QRadioButton *b : yesNo->findChildren<QRadioButton *>())
                    QVERIFY2(!b->isChecked(), qPrintable(b->text()));
            }
            if (auto *text = p->findChild<QPlainTextEdit *>("Mem_" + n))
                QVERIFY(r.offersText() && text->toPlainText().isEmpty() && text->isReadOnly());
            // A yes/no or value control exists exactly when the row offers it. Text fields are
            // checked only one way.
            QCOMPARE(bool(p->findChild<QWidget *>("V_" + n)), r.offersYesNo());
            QCOMPARE(bool(p->findChild<QWidget *>("C_" + n)), r.offersValue());
        }
    }

    void previewShowsWhatTheInspectionWindowOffers()
    {
        // Item 1 gets an inspection with the template of its kind, so both windows draw the same
        // template n.sada.
        const NewInspection n = record(1, "1", QDate(2026, 3, 1));
        TFZZRevize inspection(*m_dm, n.id);
        inspection.show();
        TFProtokoly w(*m_db);
        w.show();
        QVERIFY(w.selectTemplate(n.sada));
        // Processing events lets both windows lay out, so label positions are final before
        // conditionsTopDown sorts them.
        QApplication::processEvents();
        const QStringList offered = conditionsTopDown(inspection.checklistArea());
        QVERIFY(!offered.isEmpty());
        QCOMPARE(conditionsTopDown(w.preview()), offered);
        // the same controls by name
        for (const char *name : {"C_5", "V_1", "Mem_13"})
            QCOMPARE(bool(w.preview()->findChild<QWidget *>(name)), bool(inspection.checklistArea()->findChild<QWidget *>(name)));
        // _097SpeedButton22Click is run on the inspection window before it goes out of scope.
        inspection._097SpeedButton22Click();
    }

    void newTemplateEditedInTheWindow()
    {
        TFProtokoly w(*m_db);
        w.show();
        // In order: the template name, the order labels for items 8, 9 and 10, then a cancel for
        // the Enter on item 1.
        m_texts.answers = {QStringLiteral("Kontrola dráhy"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1"), std::nullopt};
        w.button("SpeedButton1")->click();
        // Creating a template asks only for its name. The window then goes straight into editing
        // with an empty member list.
        QCOMPARE(m_texts.asked, (QStringList{"Zadejte pracovní název nového protokolu | Název:"}));
        const int id = w.currentTemplateId();
        QVERIFY(!isStandardTemplate(id));
        QCOMPARE(w.templateBox()->currentText(), QStringLiteral("Kontrola dráhy"));
        QVERIFY(w.isEditingMembers());
        QCOMPARE(w.memberGrid()->rowCount(), 0);
        QVERIFY(w.button("SBPresun")->isVisible());
        QVERIFY(w.memberCatalogueGrid()->isVisible());

        // "Přesuň" adds the marked item under the order answered
        for (int polozka : {8, 9, 10}) {
            QVERIFY(w.selectCatalogueItem(w.memberCatalogueGrid(), polozka));
            w.button("SBPresun")->click();
        }
        // One name question plus three order questions.
        QCOMPARE(m_texts.asked.size(), 4);
        QCOMPARE(m_texts.asked.last(), QStringLiteral("Zadejte pořadí položky v protokolu | Pořadí:"));
        // Enter on the catalogue adds as "Přesuň" does; a cancelled order gives an empty label
        QVERIFY(w.selectCatalogueItem(w.memberCatalogueGrid(), 1));
        // The queued nullopt cancels the order. The member is still added, with an empty label.
        QTest::keyClick(w.memberCatalogueGrid(), Qt::Key_Return);
        // Item 1 has "", item 10 "1", item 8 "10" and item 9 "2", so text order puts item 10 in
        // row 1, as the next check shows.
        QCOMPARE(column(w.memberGrid(), 0), (QStringList{"", "1", "10", "2"}));
        QCOMPARE(column(w.memberGrid(), 1).at(1), catalogueItem(*m_db, 10)->popis);

        // the same item again is refused before any question
        const int asked = int(m_texts.asked.size());
        QVERIFY(w.selectCatalogueItem(w.memberCatalogueGrid(), 9));
        w.SBPresunClick();
        QCOMPARE(m_texts.asked.size(), asked);
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages.last().contains(QStringLiteral("už v protokolu je (pořadí 2)")), qPrintable(m_prompts.messages.last()));
        QCOMPARE(members(*m_db, id).size(), 4);

        // "Odstranit položku" asks first
        QVERIFY(w.selectMember(8));
        m_prompts.answers = {false};
        // The first click is answered no and nothing goes. The second click, with the queue empty,
        // is expected to delete, leaving three members.
        w.button("SpeedButton4")->click();
        QCOMPARE(m_prompts.questions.last(), QStringLiteral("Opravdu chcete odstranit položku 10? "));
        QCOMPARE(members(*m_db, id).size(), 4);
        w.button("SpeedButton4")->click();
        QCOMPARE(members(*m_db, id).size(), 3);
        QCOMPARE(column(w.memberGrid(), 0), (QStringList{"", "1", "2"}));

        // "OK" returns to the preview of the template
        w.button("SpeedButton7")->click();
        QVERIFY(!w.isEditingMembers());
        QCOMPARE(w.preview()->findChildren<QLabel *>(QRegularExpression("^Popis_")).size(), 3);
        QCOMPARE(w.preview()->findChild<QLabel *>("PreviewName")->text(), QStringLiteral("Kontrola dráhy"));
        QVERIFY(w.button("SpeedButton2")->isEnabled() && w.button("SpeedButton3")->isEnabled());
        w.button("SpeedButton3")->click();
        QVERIFY(w.isEditingMembers());
        // choosing a template leaves the editing mode
        w.ComboBox1CloseUp(0);
        QVERIFY(!w.isEditingMembers());
        QCOMPARE(w.currentTemplateId(), 1);
    }

    void emptyNameReturnsToThePreview_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("current");
        // A cancel, an empty string and spaces all count as no name, on standard and own templates
        // alike.
        QTest::newRow("cancelled on a standard template") << std::optional<QString>() << 1;
        QTest::newRow("empty on a standard template") << std::optional<QString>(QString()) << 2;
        QTest::newRow("spaces on an own template") << std::optional<QString>(QStringLiteral("  ")) << 3;
    }
    void emptyNameReturnsToThePreview()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, current);
        TFProtokoly w(*m_db);
        w.show();
        QVERIFY(w.selectTemplate(current));
        // Afterwards nothing is written, the same template is still previewed, and the combo lists
        // exactly as many entries as there are template rows.
        const QString before = snapshot();
        m_texts.answers = {answer};
        w.SpeedButton1Click();
        QCOMPARE(m_texts.asked.size(), 1);
        QCOMPARE(snapshot(), before);
        QVERIFY(!w.isEditingMembers());
        QCOMPARE(w.currentTemplateId(), current);
        QCOMPARE(w.templateBox()->count(), count("select count(*) from zz_h_sada_revize"));
    }

    void standardTemplatesNotEditedHere()
    {
        TFProtokoly w(*m_db);
        w.show();
        // The handlers are called directly, past the disabled buttons. For a standard template
        // they still ask nothing and change nothing.
        for (int id : {1, 2}) {
            QVERIFY(w.selectTemplate(id));
            const QString before = snapshot();
            w.SpeedButton3Click();
            QVERIFY(!w.isEditingMembers());
            w.SpeedButton2Click();
            w.SBPresunClick();
            QVERIFY(m_prompts.questions.isEmpty());
            QCOMPARE(snapshot(), before);
        }
    }

    void templateDeletedWithItsMembers()
    {
        const int first = ownTemplate("První vlastní");
        const int second = ownTemplate("Druhý vlastní");
        TFProtokoly w(*m_db);
        w.show();
        QVERIFY(w.selectTemplate(first));
        // The first answer is no, and the question names the template.
        m_prompts.answers = {false};
        w.button("SpeedButton2")->click();
        QCOMPARE(m_prompts.questions.last(), QStringLiteral("Opravdu chcete odstranit protokol První vlastní? "));
        QCOMPARE(members(*m_db, first).size(), 4);
        // The second click deletes the header and member rows. The window moves on to the next
        // template and drops the id from the combo's data.
        w.button("SpeedButton2")->click();
        QCOMPARE(count("select count(*) from zz_h_sada_revize where ID=:id", Params{{"id", first}}), 0);
        QCOMPARE(count("select count(*) from zz_sada_revize where ID=:id", Params{{"id", first}}), 0);
        // the next template is shown
        QCOMPARE(w.currentTemplateId(), second);
        QCOMPARE(w.templateBox()->findData(first), -1);
        QCOMPARE(w.preview()->findChild<QLabel *>("PreviewName")->text(), QStringLiteral("Druhý vlastní"));
    }

    void catalogueProtectsStandardItems()
    {
        TFProtokoly w(*m_db);
        w.show();
        w.button("SpeedButton9")->click();
        QTableWidget *g = w.catalogueGrid();
        QCOMPARE(g->rowCount(), count("select count(*) from zz_cis_revize"));
        // standard items in silver, the others in the grid's colour
        const int own = count("select min(Polozka) from zz_cis_revize where Polozka >= 8");
        QVERIFY(w.selectCatalogueItem(g, own));
        const int ownRow = g->currentRow();
        // Row 0 holds a standard item, drawn in silver. Own items have no foreground brush, so the
        // grid's colour applies.
        QCOMPARE(g->item(0, 0)->foreground().color(), QColor(192, 192, 192));
        QVERIFY(g->item(ownRow, 0)->foreground().style() == Qt::NoBrush);
        QVERIFY(w.button("DelBtn")->isEnabled());
        // PoleEnter tells whether the editor may be entered. For a standard item it refuses, keeps
        // the editor read-only and shows the message.
        QVERIFY(w.PoleEnter(w.itemText()));
        QVERIFY(!w.itemText()->isReadOnly());

        QVERIFY(w.selectCatalogueItem(g, 3));
        QCOMPARE(w.itemText()->text(), catalogueItem(*m_db, 3)->popis);
        QVERIFY(!w.button("DelBtn")->isEnabled());
        QVERIFY(!w.PoleEnter(w.itemText()));
        QVERIFY(w.itemText()->isReadOnly());
        QCOMPARE(m_prompts.messages.last(), QStringLiteral("Standartní položky nelze editovat"));
        // a click on a check box of a standard item changes nothing
        const bool ticked = w.itemConfirm()->isChecked();
        // A real mouse click goes through the same path as a user's. The box keeps its state and
        // Save stays disabled.
        QTest::mouseClick(w.itemConfirm(), Qt::LeftButton);
        QCOMPARE(w.itemConfirm()->isChecked(), ticked);
        QVERIFY(!w.button("SaveBtn")->isEnabled());
        // DelBtnClick is called directly because the button is disabled. The refusal message shows
        // the guard holds there too.
        w.DelBtnClick();
        QCOMPARE(m_prompts.messages.last(), QStringLiteral("Standartní položky nelze mazat"));
        QVERIFY(catalogueItem(*m_db, 3));
    }

    void catalogueItemAddedEditedDeleted()
    {
        TFProtokoly w(*m_db);
        w.show();
        w.button("SpeedButton9")->click();
        // Save and Cancel are enabled only while an edit is pending.
        QVERIFY(!w.button("SaveBtn")->isEnabled() && !w.button("CancelBtn")->isEnabled());
        w.button("AddBtn")->click();
        QVERIFY(w.button("SaveBtn")->isEnabled() && w.button("CancelBtn")->isEnabled());
        QVERIFY(w.itemText()->text().isEmpty());
        typeText(w.itemText(), "Stav pojezdových kol");
        typeText(w.itemValueText(), "opotřebení (mm):");
        w.itemValue()->click();
        w.itemConfirm()->setChecked(true);
        w.button("SaveBtn")->click();
        // The new item has the highest number, so max(Polozka) finds it.
        const int n = count("select max(Polozka) from zz_cis_revize");
        CatalogueItem stored = *catalogueItem(*m_db, n);
        QCOMPARE(stored.popis, QStringLiteral("Stav pojezdových kol"));
        QCOMPARE(stored.doplneni, QStringLiteral("opotřebení (mm):"));
        QVERIFY(stored.cislo && !stored.text && stored.potvrzovat);
        QCOMPARE(w.selectedItem(w.catalogueGrid()), n);
        QVERIFY(!w.button("SaveBtn")->isEnabled());
        // it is offered in the editing mode at once
        QVERIFY(w.selectCatalogueItem(w.memberCatalogueGrid(), n));

        // "Zrušit změny" gives back the stored texts
        typeText(w.itemText(), " a kolejnic");
        QVERIFY(w.button("CancelBtn")->isEnabled());
        w.button("CancelBtn")->click();
        QCOMPARE(w.itemText()->text(), stored.popis);
        // an edit is stored when another item is chosen
        w.itemFreeText()->click();
        QVERIFY(w.selectCatalogueItem(w.catalogueGrid(), 9));
        QVERIFY(catalogueItem(*m_db, n)->text);
        QCOMPARE(w.selectedItem(w.catalogueGrid()), 9);
        // a new item dropped by "Zrušit změny" gives back the item shown before
        w.button("AddBtn")->click();
        typeText(w.itemText(), "Nepotřebná");
        w.button("CancelBtn")->click();
        QCOMPARE(w.selectedItem(w.catalogueGrid()), 9);
        QCOMPARE(w.itemText()->text(), catalogueItem(*m_db, 9)->popis);
        QCOMPARE(count("select count(*) from zz_cis_revize where Popis='Nepotřebná'"), 0);
        // an empty condition is refused and the item stays as it was
        QVERIFY(w.selectCatalogueItem(w.catalogueGrid(), n));
        w.itemText()->clear();
        // A single typed space is refused like an empty condition. CancelBtnClick then drops the
        // pending edit before the delete.
        typeText(w.itemText(), " ");
        w.SaveBtnClick();
        QVERIFY2(m_prompts.messages.last().contains(QStringLiteral("Zadejte popis položky")), qPrintable(m_prompts.messages.last()));
        QCOMPARE(catalogueItem(*m_db, n)->popis, stored.popis);
        w.CancelBtnClick();

        m_prompts.answers = {false};
        // The first answer no keeps the item. The second click deletes it, and the grid's row
        // count again equals the table's.
        w.button("DelBtn")->click();
        QCOMPARE(m_prompts.questions.last(), QStringLiteral("Opravdu chcete odstranit položku ?"));
        QVERIFY(catalogueItem(*m_db, n));
        w.button("DelBtn")->click();
        QVERIFY(!catalogueItem(*m_db, n));
        QCOMPARE(w.catalogueGrid()->rowCount(), count("select count(*) from zz_cis_revize"));
    }

    void assignmentTitleAndTemplate()
    {
        const int own = ownTemplate();
        TFProtokoly w(*m_db);
        w.show();
        w.button("SpeedButton10")->click();
        // The third assignment row's title and template are loaded into the editors. SpeedButton5
        // stays disabled until something changes.
        const TemplateAssignment a = assignments(*m_db).at(2);
        QVERIFY(w.selectAssignment(a.id));
        QCOMPARE(w.assignmentTitle()->text(), a.nadpis);
        QCOMPARE(w.assignmentTemplate()->currentData().toInt(), a.sada.toInt());
        QVERIFY(!w.button("SpeedButton5")->isEnabled());
        w.assignmentTitle()->selectAll();
        typeText(w.assignmentTitle(), "Zápis o kontrole dráhy");
        // The template is chosen through its id stored as item data in the combo.
        w.assignmentTemplate()->setCurrentIndex(w.assignmentTemplate()->findData(own));
        // Saving writes both Nadpis and Sada, and refreshes the template column of the current
        // grid row.
        w.button("SpeedButton5")->click();
        QCOMPARE(scalar("select Nadpis from zz_roz_revize where ID=:id", Params{{"id", a.id}}).toString(), QStringLiteral("Zápis o kontrole dráhy"));
        QCOMPARE(scalar("select Sada from zz_roz_revize where ID=:id", Params{{"id", a.id}}).toInt(), own);
        QCOMPARE(w.assignmentGrid()->item(w.assignmentGrid()->currentRow(), 3)->text(), QStringLiteral("Kontrola jeřábové dráhy"));
        // "Zrušit změny" drops an edit
        typeText(w.assignmentTitle(), " navíc");
        // SpeedButton6 drops the extra typed text and returns to the saved title. The row count
        // stays the same.
        w.button("SpeedButton6")->click();
        QCOMPARE(w.assignmentTitle()->text(), QStringLiteral("Zápis o kontrole dráhy"));
        QCOMPARE(count("select count(*) from zz_roz_revize"), int(assignments(*m_db).size()));
    }

    void closingAsksForPendingEdits()
    {
        TFProtokoly w(*m_db);
        w.show();
        w.button("SpeedButton9")->click();
        w.button("AddBtn")->click();
        typeText(w.itemText(), "Stav nárazníků");
        // Closing with an unsaved new item asks whether to save. No answer is queued, and the test
        // expects the item stored exactly once.
        w.button("Zavrit")->click();
        QCOMPARE(m_prompts.questions.last(), QStringLiteral("Uložit provedené změny?"));
        QCOMPARE(count("select count(*) from zz_cis_revize where Popis='Stav nárazníků'"), 1);
    }

    // A picture of the window for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        // The test runs only when the variable names a directory. Otherwise it is skipped, so
        // normal runs write no file.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        TFProtokoly w(*m_db);
        w.show();
        QVERIFY(w.selectTemplate(1));
        // Events are processed so the window is laid out before grab. save returns false if the
        // file cannot be written, which fails the test.
        QApplication::processEvents();
        QVERIFY(w.grab().save(dir + "/templates-window.png"));
    }
};

// QTEST_MAIN gives main, which creates the application and runs each private slot with init and
// cleanup around it. The .moc include is needed because the Q_OBJECT class is declared in this
// .cpp.
QTEST_MAIN(TstTemplatesWindow)
#include "tst_templateswindow.moc"
