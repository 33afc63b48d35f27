// The papers of steel constructions and fall-protection equipment read back
// from PDF: the evidence card of an item with its inspections, of a
// securing system with its parts (and without any), the card of a set within
// its company, the protocol of one inspection, and the construction's card
// with its responsible persons by name; and the cards' buttons as the user
// presses them.
#include "constructioncard.h"
#include "fallprotectioncard.h"
#include "guitest.h"
#include "structuresprint.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QStandardPaths>
#include <QtTest>

#include "printedpapers.h"

using namespace tz;
using namespace tz::ok;
using tz::db::Params;

// Each test opens the okprint demo in init and closes it in cleanup; m_dm, m_db and m_tmp, used
// throughout but not declared here, are inherited from DemoProgramFolder.
class TstStructuresPrint : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    // Collects the text of every message the report engine sends through the handler set in
    // initTestCase. It is cleared in init, so each test sees only its own messages, and an empty
    // list is what the tests require of a render.
    QStringList m_engineMessages;

    // All papers are written into the demo's temporary folder, so a file name only has to be
    // unique within one test.
    QString path(const QString &name) const { return m_tmp->filePath(name); }

    // Positions OPBasicWiew on an item as the main window does before a card opens.
    void openItem(int poradi)
    {
        // The view is opened on first use and refreshed afterwards, so rows a test inserted after
        // the view opened are visible before locate searches them.
        db::Dataset &ds = m_dm->OPBasicWiew;
        if (!ds.isOpen())
            ds.open();
        else
            ds.refresh();
        // QVERIFY returns only from this helper, so a missing PORADI records the failure but the
        // calling test goes on running.
        QVERIFY(ds.locate("PORADI", poradi));
    }

    // Run is the print call under test. It receives an export callback, hands it to its report,
    // and returns the engine's error code.
    template<class Run>
    QString pdfOf(Run &&run, const QString &name = QStringLiteral("papir.pdf"))
    {
        const QString out = path(name);
        // The old file is removed first, so a failed export cannot leave an earlier paper to be
        // read as this one.
        QFile::remove(out);
        const rep::TSestError e = run([&](rep::TSestava &r) { return r.exportTo("pdf", out); });
        // TAVOZZ_KEEP_PAPERS=folder keeps each paper for a look
        if (const QString keep = qEnvironmentVariable("TAVOZZ_KEEP_PAPERS"); !keep.isEmpty())
            QFile::copy(out, QDir(keep).filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                                                 + QString::fromUtf8(QTest::currentDataTag() ? QTest::currentDataTag() : "") + QStringLiteral(".pdf")));
        // On failure the text is "<chyba N>" with the error code instead of the PDF's text.
        // protocolOfOneInspection checks that prefix, and expectAll shows the code in its failure
        // message.
        return e == rep::seOK ? pdfText(out) : QStringLiteral("<chyba %1>").arg(int(e));
    }

    // Adds two inspections of item 1. The newer one, on 2025-12-05, has protocol number parts
    // Prot1/Prot2; the older one, on 2024-12-01, has neither. The card tests expect the older one
    // first, and the protocol test picks the newer one by its date.
    void addInspections()
    {
        m_db->exec("insert into revize_op (poradi, druh, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, poznamka1, cprot, Prot1, Prot2) values "
                   "(1, 'O', '2025-12-05', '1', 'Vyhovuje', 'Karel Výška', 'Revize Zdvih s.r.o.', 'Bez závad', 7, 'OP-', '/2025')");
        m_db->exec("insert into revize_op (poradi, druh, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, poznamka1, cprot) values "
                   "(1, 'O', '2024-12-01', '1', 'Opraven', 'Karel Výška', 'Revize Zdvih s.r.o.', 'Vyměněna přezka', 3)");
    }

    // Each string is checked on its own, so the message names the missing string and shows the
    // whole text. An empty list always passes.
    static void expectAll(const QString &text, const QStringList &expected)
    {
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(QStringLiteral("„%1“ chybí v: %2").arg(t, text)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // All text is read back with pdftotext, so without it every test is skipped here at once.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext) are not installed");
        // Records each engine message whatever its kind, so a test can demand that none occurred.
        rep::setMessageHandler([this](rep::MessageKind, const QString &, const QString &text) {
            m_engineMessages << text;
            return false;
        });
        registerStructureForms();
    }
    void init()
    {
        openDemo(QStringLiteral("okprint"));
        // Installed anew after each openDemo, so prompts are counted per test.
        m_prompts.install();
        m_engineMessages.clear();
    }
    void cleanup() { closeDemo(); }

    void itemCardWithItsInspections()
    {
        addInspections();
        openItem(1);
        FallProtectionPrint run(*m_dm, m_tmp->path());
        // The card is printed with an empty QImage.
        const QString text = pdfOf([&](auto a) { return run.card(QImage(), a); });
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(run.definitionFile(), QStringLiteral("evoopp.pts"));
        expectAll(text, {"EVIDENČNÍ KARTA", "OSOBNÍ OCHRANNÝ PROSTŘEDEK PROTI PÁDU", "Postroj P-50", "SET-01", "P50-2291",
                         "Výškové systémy Liberec", "Miroslav Čech", "5.12.2025", "5.12.2026", "PRŮBĚH REVIZÍ", "Vyhovuje",
                         "Opraven", "Vyměněna přezka", "Karel Výška"});
        // the history oldest first, in the parameters as on the page
        const QStringList p = run.parameters();
        // One leading parameter plus six per inspection; with the two inserted inspections that is
        // 1 + 12 = 13. Indices 1–6 hold the 2024-12-01 inspection (date, type, company, inspector,
        // result, note), and index 7 starts the 2025-12-05 one.
        QCOMPARE(p.size(), 1 + 2 * 6);
        QCOMPARE(p.mid(1, 6), (QStringList{"1.12.2024", "1", "Revize Zdvih s.r.o.", "Karel Výška", "Opraven", "Vyměněna přezka"}));
        QCOMPARE(p.value(7), QStringLiteral("5.12.2025"));
        // The page keeps the same oldest-first order as the parameters.
        QVERIFY(text.indexOf("Opraven") < text.indexOf("Vyhovuje"));
    }

    // The lines of the item's card for its user are filled on the item's
    // card: what is typed there is stored and printed.
    void userOfTheItemFilledOnTheCard()
    {
        m_dm->setSelectedCompany(3);
        openItem(1);
        // The view is put in edit state before the card is built, as the main window does.
        m_dm->OPBasicWiew.edit();
        {
            // The block destroys the card before the stored values are read back from the
            // database.
            TFOchrana card(*m_dm);
            for (const char *field : {"UZIVATEL_JMENO", "UZIVATEL_DPREVZE"}) {
                auto *e = qobject_cast<QLineEdit *>(card.fieldWidget(QString::fromLatin1(field)));
                QVERIFY2(e, field);
                // The date is typed in d.M.yyyy form and is expected back from the database as
                // QDate(2026, 3, 15).
                e->setText(QString::fromLatin1(field) == QLatin1String("UZIVATEL_JMENO") ? QStringLiteral("Jana Výšková")
                                                                                          : QStringLiteral("15.3.2026"));
            }
            card.OkbtnClick();
            QCOMPARE(card.result(), 1);
        }
        QCOMPARE(m_db->scalar("select UZIVATEL_JMENO from op_basic where PORADI=1").toString(), QStringLiteral("Jana Výšková"));
        QCOMPARE(m_db->scalar("select UZIVATEL_DPREVZE from op_basic where PORADI=1").toDate(), QDate(2026, 3, 15));
        // The view is positioned again so the print reads the newly stored values.
        openItem(1);
        FallProtectionPrint run(*m_dm, m_tmp->path());
        const QString out = path(QStringLiteral("uzivatel.pdf"));
        QCOMPARE(run.card(QImage(), [&](rep::TSestava &r) { return r.exportTo("pdf", out); }), rep::seOK);
        // each value on the line of its label
        QStringList lines;
        // Layout text keeps a label and its value on one line; simplified() collapses the layout's
        // runs of spaces so the exact strings below can match.
        for (const QString &l : pdfLayoutText(out).split('\n'))
            lines << l.simplified();
        QVERIFY2(lines.contains(QStringLiteral("Uživatel: Jana Výšková")), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral("Převzal dne: 15.3.2026")), qPrintable(lines.join('\n')));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
    }

    // The set card prints the set of the item's own company only.
    void setCardWithinItsCompany()
    {
        // This row shares EVID_C_SET 'SET-01' with the set but belongs to company 1, so it must
        // not be printed.
        m_db->exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, POPIS, EVID_C_SET, PERIODA1) values "
                   "(1, 50, 'O', 2, 'Cizí lano', 'Lano', 'SET-01', 12)");
        // The set card is printed from item 2; the expected names show it lists the set's members,
        // item 1's Postroj P-50 among them.
        openItem(2);
        FallProtectionPrint run(*m_dm, m_tmp->path());
        const QString text = pdfOf([&](auto a) { return run.setCard(a); });
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(run.definitionFile(), QStringLiteral("evooppSet.pts"));
        expectAll(text, {"EVIDENČNÍ KARTA SETU", "SET-01", "Postroj P-50", "Tlumič pádu TP-2"});
        QVERIFY2(!text.contains("Cizí lano"), qPrintable(text));
        const QString lines = pdfLayoutText(path("papir.pdf"));
        // The count of 2 shows the company-1 row is left out. \s+ accepts any layout spacing, and
        // \n stops a value like 20 from matching.
        QVERIFY2(lines.contains(QRegularExpression("Počet prostředků v setu:\\s+2\\n")), qPrintable(lines));
    }

    void securingSystemWithAndWithoutParts_data()
    {
        QTest::addColumn<bool>("parts");
        QTest::newRow("se součástmi") << true;
        QTest::newRow("bez součástí") << false;
    }
    void securingSystemWithAndWithoutParts()
    {
        QFETCH(bool, parts);
        // DAT_PROVOZ and DAT_PLAN_1 are expected on the page as 1.5.2024 and 1.5.2027.
        m_db->exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, POPIS, VYR_C, DAT_PROVOZ, DAT_POSL_1, DAT_PLAN_1, PERIODA1) values "
                   "(3, 60, 'O', 5, 'Kotvicí vedení KV-1', 'Lanový systém', 'KV1-001', '2024-05-01', '2026-05-01', '2027-05-01', 12)");
        if (parts) {
            // Parts are linked to the system by PORADI 60 and numbered by POR_JS.
            m_db->exec("insert into js_casti (PORADI, POR_JS, OZNACENI, POPIS, MNOZSTVI, PRUMER, DELKA) values "
                       "(60, 1, 'Lano', 'Nerezové lano', 1, 8, 40)");
            m_db->exec("insert into js_casti (PORADI, POR_JS, OZNACENI, POPIS, MNOZSTVI) values (60, 2, 'Kotva', 'Koncová kotva', 2)");
        }
        openItem(60);
        FallProtectionPrint run(*m_dm, m_tmp->path());
        const QString text = pdfOf([&](auto a) { return run.card(QImage(), a); });
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(run.definitionFile(), QStringLiteral("evjs.pts"));
        // The heading SOUČÁSTI SYSTÉMU is expected in both rows, even when the system has no
        // parts.
        expectAll(text, {"JISTÍCÍ A ZÁCHYTNÝ SYSTÉM", "Kotvicí vedení KV-1", "KV1-001", "1.5.2024", "1.5.2027", "SOUČÁSTI SYSTÉMU"});
        QCOMPARE(text.contains("Nerezové lano"), parts);
        QCOMPARE(text.contains("Koncová kotva"), parts);
        // the system's own fields are printed once, not once per part
        QCOMPARE(text.count("KV1-001"), 1);
    }

    void protocolOfOneInspection()
    {
        addInspections();
        openItem(1);
        FallProtectionPrint run(*m_dm, m_tmp->path());
        // The protocol is chosen by date, so only the 2025-12-05 inspection is printed and the
        // older one's note must be absent.
        const QString text = pdfOf([&](auto a) { return run.protocol(QDate(2025, 12, 5), a); });
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(run.definitionFile(), QStringLiteral("revOP.pts"));
        expectAll(text, {"PROTOKOL O REVIZI", "OP-", "/2025", "Postroj P-50", "5.12.2025", "Vyhovuje", "Bez závad", "Karel Výška"});
        QVERIFY2(!text.contains("Vyměněna přezka"), qPrintable(text));
        // a day without an inspection prints nothing and says why
        QVERIFY(pdfOf([&](auto a) { return run.protocol(QDate(2020, 1, 1), a); }).startsWith("<chyba"));
        // problem() names the requested date in d.M.yyyy form.
        QVERIFY2(run.problem().contains("1.1.2020"), qPrintable(run.problem()));
    }

    void constructionCardNamesItsPersons()
    {
        // After this update, parameter 1 is expected to be the name Šťastný and parameter 2 empty;
        // Spojeni is expected as printed text.
        m_db->exec("update ok_basic set RevTechnik=2, Spojeni='svařovaná', J1=12 where Poradi=1");
        m_dm->setSelectedCompany(1);
        db::Dataset &ds = m_dm->OKBasicView;
        // The update above runs before the view opens, so the view reads the changed row.
        ds.open();
        QVERIFY(ds.locate("Poradi", 1));
        ConstructionPrint run(*m_dm, m_tmp->path());
        const QString text = pdfOf([&](auto a) { return run.card(a); });
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(run.definitionFile(), QStringLiteral("evok.pts"));
        expectAll(text, {"OCELOVÁ KONSTRUKCE", "JD-01", "Hala A", "svařovaná", "Šťastný", "10.2.2027", "10.2.2029", "TERMÍNY PROHLÍDEK"});
        QCOMPARE(run.parameters().value(1), QStringLiteral("Šťastný"));
        QCOMPARE(run.parameters().value(2), QString());
    }

    // The buttons of the cards and of the history window reach the papers:
    // the preview gets the report the button names.
    void cardButtons()
    {
        addInspections();
        QStringList previewed;
        // Only preview is set. It records each report's name and reports success without showing
        // anything.
        rep::OutputBackend backend;
        backend.preview = [&](rep::TSestava &r) {
            previewed << r.reportName();
            return rep::seOK;
        };
        // The previous backend is kept so it can be put back at the end of the test.
        const rep::OutputBackend before = rep::outputBackend();
        rep::setOutputBackend(backend);
        openItem(1);
        m_dm->OPBasicWiew.edit();
        {
            TFOchrana card(*m_dm);
            card.findChild<QPushButton *>("SBNahled")->click();
            // The set button is checked for being enabled before SetClick and the set print button
            // are used.
            QVERIFY(card.setButton()->isEnabled());
            card.SetClick();
            card.findChild<QPushButton *>("SBTiskSetu")->click();
            // execHistory stands in for running the history window. It clicks the row whose first
            // column shows 5.12.2025, then the protocol preview button. If no row matches, no
            // protocol is previewed and the final comparison fails.
            card.execHistory = [&](TFPrubehOP &w) {
                // the user clicks the row of the inspection, then the button
                auto *grid = w.findChild<QTableView *>("DBGrid1");
                int row = -1;
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    if (grid->model()->index(r, 0).data().toString() == QStringLiteral("5.12.2025"))
                        row = r;
                if (row < 0)
                    return 2;
                // Emitting clicked selects the inspection as a user's click would, before the
                // protocol button is pressed.
                Q_EMIT grid->clicked(grid->model()->index(row, 0));
                w.findChild<QPushButton *>("SBNahledProt")->click();
                return 2;
            };
            card.PrubehClick();
            card.CancelbtnClick();
        }
        // The same press-and-cancel sequence is repeated for the construction card of company 1.
        m_dm->setSelectedCompany(1);
        m_dm->OKBasicView.open();
        QVERIFY(m_dm->OKBasicView.locate("Poradi", 1));
        m_dm->OKBasicView.edit();
        {
            TFKonstrukce card(*m_dm);
            card.findChild<QPushButton *>("SBNahled")->click();
            card.CancelbtnClick();
        }
        rep::setOutputBackend(before);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
        // The names follow the order of the presses: item card, set card, inspection protocol,
        // construction card.
        QCOMPARE(previewed, (QStringList{"evoopp.pts", "evooppSet.pts", "revOP.pts", "evok.pts"}));
    }
};

QTEST_MAIN(TstStructuresPrint)
#include "tst_structuresprint.moc"
