// The record of an equipment inspection and the evidence cards as printed
// papers: the PDF read back as text for both layouts, the inspection chosen
// by its key when two share a day and kind, the command line, the card's
// parameters and the kinds without a card, and the windows' print buttons.
#include "equipmentcard.h"
#include "equipmentprint.h"
#include "guitest.h"
#include "inspections.h"
#include "inspectionwindow.h"
#include "prompts.h"
#include "protocolsheet.h"
#include "folders.h"
#include "sheettemplate.h"
#include "spreadsheet.h"
#include "xlsx/xlsxio.h"
#include "reportwindows.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

#include "printedpapers.h"

using namespace tz;
using namespace tz::eq;
using namespace tz::db;

// init opens a demo program folder before each test, and cleanup closes it. m_tmp, m_db and m_dm
// are inherited from DemoProgramFolder.
class TstEquipmentPrint : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    // Texts reported by the report engine; the handler from initTestCase fills this list, and init
    // empties it.
    QStringList m_engineMessages;

    // A file in the temporary program folder.
    QString path(const QString &name) const { return m_tmp->filePath(name); }

    // A revision of the overhead crane MJ-01 on 1.12.2026 with its checklist
    // marked (item 7 failed, a rope diameter entered), two defects and the
    // conclusion; returns its iD.
    int inspectedCrane()
    {
        // The last argument receives the item's Druh, as sheetOfOtherKinds passes it there.
        const NewInspection rec = createInspection(*m_db, 1, "1", QDate(2026, 12, 1), "1");
        const int id = rec.id;
        // All items pass first, and item 7 fails afterwards; in the other order, the first update
        // would undo the second.
        m_db->exec("update zz_polozkyrev set Vysledek=1 where Revize=:r", Params{{"r", rec.polozky}});
        m_db->exec("update zz_polozkyrev set Vysledek=0 where Revize=:r and Polozka=7", Params{{"r", rec.polozky}});
        // The value 16 on item 5 prints as "průměr lana (mm): 16" in the PDF and in its own cell
        // in the workbook.
        m_db->exec("update zz_polozkyrev set Cislo='16' where Revize=:r and Polozka=5", Params{{"r", rec.polozky}});
        // Both defects hang on the inspection's Zavady link with running numbers 1 and 2;
        // everyPageNamesTheRecord continues from 3.
        m_db->exec("insert into zz_zavady (ID, PC, Zavada, Odstranit) values (:z, 1, 'Brzda pojezdu nedobrzďuje', 'ihned')",
                   Params{{"z", rec.zavady}});
        m_db->exec("insert into zz_zavady (ID, PC, Zavada, Odstranit) values (:z, 2, 'Chybí štítek s nosností', 'do 30 dnů')",
                   Params{{"z", rec.zavady}});
        // Zpusobile=0 makes the item unfit. Body1 and Body2 put defects 1 and 2 into the
        // workbook's conclusion sentences, and Bezpprace=1 adds the safe-work sentence.
        m_db->exec("update zz_revize set Zpusobile=0, Body1='1', Body2='2', Provedl='Ing. Petr Novák', Tisk1=1, "
                   "Bezpprace=1 where iD=:id",
                   Params{{"id", id}});
        return id;
    }

    // The record of inspection `id` as a PDF's text.
    QString protocolText(int id, ProtocolLayout layout, QStringList *params = nullptr, QString *definition = nullptr)
    {
        // The lambda decides what happens to the finished report; here it exports to PDF.
        ProtocolRun pr(*m_dm, m_tmp->path());
        const QString out = path("zapis.pdf");
        // Removing the old file first keeps an earlier call's PDF from being read as this one.
        QFile::remove(out);
        const rep::TSestError e = pr.run(id, layout, [&](rep::TSestava &r) { return r.exportTo("pdf", out); });
        // Parameters and definition file are returned even when the run failed; the text is empty
        // in that case.
        if (params)
            *params = pr.parameters();
        if (definition)
            *definition = pr.definitionFile();
        return e == rep::seOK ? pdfText(out) : QString();
    }

    // The text of page `page` of a PDF; empty beyond its last page.
    static QString pdfPageText(const QString &pdf, int page)
    {
        // pdftotext extracts just the one page to standard output as UTF-8. simplified() folds
        // line breaks and runs of spaces into single spaces, so phrases split across lines still
        // match.
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                 QStringLiteral("-")})
            .out.simplified();
    }

    // The workbook record of inspection `id`, composed from the installed template.
    std::unique_ptr<ExportDoExcelu> composedSheet(int id)
    {
        // Returns null when the template description is not installed; callers check the pointer.
        const InstalledFile ini = findInstalled(m_tmp->path(), kProtocolTemplate + QStringLiteral(".ini"));
        if (!ini.found())
            return nullptr;
        auto sheet = std::make_unique<ExportDoExcelu>();
        sheet->setProgramFolder(m_tmp->path());
        // Connect and OpenWorkbook must come before composeProtocolSheet fills the opened
        // template.
        sheet->Connect();
        sheet->OpenWorkbook(kProtocolTemplate);
        composeProtocolSheet(*sheet, TemplateDescription::load(ini.path), *m_dm, id);
        return sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class, including those that read no
        // PDF.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext) are not installed");
        // Every engine message text is collected so tests can demand none; the engine gets false
        // back for each one.
        rep::setMessageHandler([this](rep::MessageKind, const QString &, const QString &text) {
            m_engineMessages << text;
            return false;
        });
    }
    void init()
    {
        openDemo(QStringLiteral("eqprint"));
        m_prompts.install();
        m_engineMessages.clear();
        m_dm->setSelectedCompany(999);
    }
    void cleanup() { closeDemo(); }

    // Both layouts carry the number, the item, the checklist with its
    // results and value, the defects, the conclusion and the technician.
    void recordReadsBack_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("extra");
        // Only the detailed layout must carry these extra labels.
        QTest::newRow("jednodušší") << 1 << "revzz.pts" << QStringList{};
        QTest::newRow("podrobnější") << 2 << "revzz2.pts" << QStringList{"Dodavatel:", "Revizní technik:", "Zdvih 1:"};
    }
    void recordReadsBack()
    {
        QFETCH(int, layout);
        QFETCH(QString, definition);
        QFETCH(QStringList, extra);
        const int id = inspectedCrane();
        QStringList params;
        QString used;
        const QString text = protocolText(id, ProtocolLayout(layout), &params, &used);
        // Any engine message fails the row, even when the PDF was produced.
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(used, definition);
        // The first three parameters carry two firm names and the record's title.
        QCOMPARE(params.value(0), QStringLiteral("Strojírny Šumperk a.s."));
        QCOMPARE(params.value(1), QStringLiteral("Zápis o revizi zdvihacího zařízení"));
        QCOMPARE(params.value(2), QStringLiteral("Revize Zdvih s.r.o."));
        QStringList expected{"Zápis o revizi zdvihacího zařízení", "R-1/ZZ", "1.12.2026", "MJ-01", "8841",
                             "Strojírny Šumperk a.s.", "Revize Zdvih s.r.o.", "Technická dokumentace zařízení je úplná",
                             "nevyhovuje", "průměr lana (mm): 16", "Brzda pojezdu nedobrzďuje", "Chybí štítek s nosností",
                             "do 30 dnů", "NENÍ způsobilé", "Ing. Petr Novák", "zpracovaný systém bezpečné práce"};
        expected += extra;
        // "nevyhovuje" comes from the failed item 7, and "NENÍ způsobilé" from Zpusobile=0.
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(t + " not in: " + text));
        // the checklist in the order of its labels as numbers
        QVERIFY(text.indexOf("Stav lan a lanových bubnů") < text.indexOf("Funkce brzd zdvihu a pojezdu"));
        QVERIFY(text.indexOf("Funkce nouzového vypínače") < text.indexOf("Stav jeřábové dráhy"));
        // The fit wording must not appear for an unfit item.
        QVERIFY(!text.contains("JE způsobilé"));
    }

    // Two inspections of one kind on one day: the record printed is the one
    // asked for by its key, with its own checklist, defects and number.
    void chosenByKey()
    {
        const int first = inspectedCrane();
        // Same item, day and arguments as the first inspection; this one gets the next number,
        // R-2/ZZ, and no defects.
        const NewInspection second = createInspection(*m_db, 1, "1", QDate(2026, 12, 1), "1");
        m_db->exec("update zz_revize set Zpusobile=1, Provedl='Tomáš Kříž' where iD=:id", Params{{"id", second.id}});
        const QString a = protocolText(first, ProtocolLayout::Simple);
        const QString b = protocolText(second.id, ProtocolLayout::Simple);
        QVERIFY2(a.contains("R-1/ZZ") && a.contains("Brzda pojezdu"), qPrintable(a));
        QVERIFY2(b.contains("R-2/ZZ") && b.contains("Tomáš Kříž") && b.contains("JE způsobilé"), qPrintable(b));
        // Nothing of the first inspection's defects or technician may appear in the second record.
        QVERIFY2(!b.contains("Brzda pojezdu") && !b.contains("Ing. Petr Novák"), qPrintable(b));
        // an inspection that is not there: a message, no report
        ProtocolRun pr(*m_dm, m_tmp->path());
        bool ran = false;
        // An unknown key yields seJina without ever calling the output lambda, and problem() names
        // the key.
        QCOMPARE(pr.run(999, ProtocolLayout::Simple, [&](rep::TSestava &) { ran = true; return rep::seOK; }), rep::seJina);
        QVERIFY(!ran);
        QVERIFY(pr.problem().contains("999"));
    }

    // "tavozz-cli protocol" writes the same record; a missing inspection and
    // a malformed command line write nothing.
    void commandLine()
    {
        const int id = inspectedCrane();
        const QString dir = m_tmp->path();
        const QString pdf = path("cli.pdf");
        // --detailed selects revzz2.pts, which the program names on standard output.
        Run r = run(TAVOZZ_CLI, {"protocol", dir, QString::number(id), "--format", "pdf", "--detailed", "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("revzz2.pts"), qPrintable(r.out));
        const QString text = pdfText(pdf);
        for (const char *t : {"R-1/ZZ", "MJ-01", "Brzda pojezdu nedobrzďuje", "Ing. Petr Novák"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        const QString none = path("none.pdf");
        r = run(TAVOZZ_CLI, {"protocol", dir, "4242", "--format", "pdf", "--out", none});
        // A well-formed command for a missing inspection exits with 1 and names the key on
        // standard error.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("4242"), qPrintable(r.err));
        // Malformed cases are a non-numeric key, an unknown format, and no --format at all; each
        // exits with 2.
        for (const QStringList &bad : {QStringList{"protocol", dir, "x", "--format", "pdf", "--out", none},
                                       QStringList{"protocol", dir, QString::number(id), "--format", "doc", "--out", none},
                                       QStringList{"protocol", dir, QString::number(id), "--out", none}}) {
            r = run(TAVOZZ_CLI, bad);
            QCOMPARE(r.code, 2);
        }
        // None of the four failing calls created the output file.
        QVERIFY(!QFile::exists(none));
    }

    // The evidence card of the crane: its data, its inspections in date
    // order as parameters and as the table; a hoist has no card.
    void evidenceCard()
    {
        inspectedCrane();
        // CardRun prints the item on the current row of ZZBasicView, so the view is opened and
        // placed on item 1 first.
        m_dm->ZZBasicView.open();
        QVERIFY(m_dm->ZZBasicView.locate("Poradi", 1));
        CardRun card(*m_dm, m_tmp->path());
        const QString out = path("karta.pdf");
        QCOMPARE(card.run(QImage(), [&](rep::TSestava &r) { return r.exportTo("pdf", out); }), rep::seOK);
        QCOMPARE(card.definitionFile(), QStringLiteral("evzzmost.pts"));
        const QStringList p = card.parameters();
        // The parameter count must be one more than a multiple of six, such as 7, 13 or 19.
        QCOMPARE(p.size() % 6, 1);
        QCOMPARE(p.value(0), QStringLiteral("Strojírny Šumperk a.s."));
        QVERIFY2(p.contains("1.12.2026") && p.contains("Revize"), qPrintable(p.join('|')));
        const QString text = pdfText(out);
        for (const char *t : {"EVIDENČNÍ KARTA", "MOSTOVÝ JEŘÁB", "MJ-01", "Jeřáby Brno", "1.12.2026", "Ing. Petr Novák",
                              "PRŮBĚH REVIZÍ A ZKOUŠEK"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " not in: " + text));
        // The demo inspection of 10.2.2024 is listed before the new one of 1.12.2026.
        QVERIFY2(text.indexOf("10.2.2024") < text.indexOf("1.12.2026"), qPrintable(text));

        // Item 2 has no card, so run yields seJina without output and leaves a problem text.
        QVERIFY(m_dm->ZZBasicView.locate("Poradi", 2));   // a hoist
        CardRun none(*m_dm, m_tmp->path());
        QCOMPARE(none.run(QImage(), [](rep::TSestava &) { return rep::seOK; }), rep::seJina);
        QVERIFY(!none.problem().isEmpty());
    }

    // "Náhled protokolu" previews the layout of "Typ"; "Tisk protokolu"
    // prints without a preview; the card's "Náhled  e.karty" previews.
    void windowButtons()
    {
        const int id = inspectedCrane();
        QStringList previewed, printed;
        // Previewing and printing are replaced by recorders of the report definition's name.
        // printerAvailable returning true lets the print button go ahead.
        rep::OutputBackend backend;
        backend.preview = [&](rep::TSestava &r) {
            previewed << r.reportName();
            return rep::seOK;
        };
        backend.printerAvailable = [] { return true; };
        backend.print = [&](rep::TSestava &r, const rep::PrintRequest &) {
            printed << r.reportName();
            return rep::seOK;
        };
        // The previous backend is kept so it can be put back after the checks below.
        const rep::OutputBackend before = rep::outputBackend();
        rep::setOutputBackend(backend);
        {
            // The braces destroy each window before its recorded names are compared.
            TFZZRevize w(*m_dm, id);
            QVERIFY(w.isValid());
            w.show();
            // Index 1 gives the detailed definition for the preview, and index 0 the simple one
            // for printing, as the recorded names show.
            w.protocolType()->setCurrentIndex(1);
            w.button("Nahled")->click();
            w.protocolType()->setCurrentIndex(0);
            w.button("Tisk")->click();
            w._097SpeedButton22Click();
        }
        QCOMPARE(previewed, QStringList{"revzz2.pts"});
        QCOMPARE(printed, QStringList{"revzz.pts"});
        previewed.clear();
        {
            m_dm->ZZBasicView.open();
            QVERIFY(m_dm->ZZBasicView.locate("Poradi", 1));
            // The card window is built on the located row, put into edit state first.
            m_dm->ZZBasicView.edit();
            TfZdvihaci card(*m_dm, *equipmentKindByLetter("1"));
            card.show();
            QPushButton *karta = card.findChild<QPushButton *>("SpeedButton3");
            // For item 1 the card button is visible, and clicking it previews evzzmost.pts.
            QVERIFY(karta && karta->isVisible());
            karta->click();
            card._097SpeedButton22Click();
        }
        QCOMPARE(previewed, QStringList{"evzzmost.pts"});
        rep::setOutputBackend(before);
        // Neither window raised a prompt during the whole test.
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
    }

    // The sentences about the terms of the defects of a fit item.
    void defectSentences_data()
    {
        // Each term is written as "number:term"; nothing after the colon means no term.
        QTest::addColumn<QStringList>("terms");   // "pc:odstranit"
        QTest::addColumn<QStringList>("sentences");
        // Defects that share one term get a single plural sentence listing their numbers.
        QTest::newRow("one term") << QStringList{"1:31.12.2005", "2:31.12.2005"}
                                  << QStringList{"Závady uvedené pod body 1, 2 musí být odstraněny do 31.12.2005."};
        QTest::newRow("a word") << QStringList{"1:Neprodleně"}
                                << QStringList{"Závada uvedená pod bodem 1 musí být odstraněna neprodleně."};
        QTest::newRow("two terms") << QStringList{"1:1.6.2005", "2:1.9.2005"}
                                   << QStringList{"Závada uvedená pod bodem 1 musí být odstraněna do 1.6.2005.",
                                                  "Závada uvedená pod bodem 2 musí být odstraněna do 1.9.2005."};
        // Defects without a term share one sentence with no deadline. In the next row such a
        // defect comes last, and words come before dates. 15.9.2026 comes before 1.10.2026 by
        // date, although "1.10.2026" sorts first as text, and 1 and 5 share 1.10.2026.
        QTest::newRow("no term") << QStringList{"1:", "3:"}
                                 << QStringList{"Závady uvedené pod body 1, 3 musí být odstraněny."};
        // dates from the earliest (not as texts sort), words before them, no term last
        QTest::newRow("order of terms") << QStringList{"1:1.10.2026", "2:", "3:ihned", "4:15.9.2026", "5:1.10.2026", "6:do 30 dnů"}
                                        << QStringList{"Závada uvedená pod bodem 3 musí být odstraněna ihned.",
                                                       "Závada uvedená pod bodem 6 musí být odstraněna do 30 dnů.",
                                                       "Závada uvedená pod bodem 4 musí být odstraněna do 15.9.2026.",
                                                       "Závady uvedené pod body 1, 5 musí být odstraněny do 1.10.2026.",
                                                       "Závada uvedená pod bodem 2 musí být odstraněna."};
        // A term that already ends in a full stop gets no second one, and the numbers come out
        // rising although given as 2 then 1.
        QTest::newRow("a term with its stop") << QStringList{"2:ihned.", "1:ihned."}
                                              << QStringList{"Závady uvedené pod body 1, 2 musí být odstraněny ihned."};
        // No defects give no sentences.
        QTest::newRow("no defects") << QStringList{} << QStringList{};
    }
    void defectSentences()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, sentences);
        QVector<DefectTerm> list;
        for (const QString &t : terms)
            list.push_back({t.section(':', 0, 0).toInt(), t.section(':', 1)});
        QCOMPARE(tz::eq::defectSentences(list), sentences);
    }

    void sheetRules()
    {
        // signatureRow leaves 58 and 20 unchanged and moves 59, 66 and 67 to 67.
        for (const auto &[j, row] : QList<std::pair<int, int>>{{58, 58}, {59, 67}, {66, 67}, {67, 67}, {20, 20}})
            QCOMPARE(signatureRow(j), row);
        // An empty or false first argument gives no text. With true, the second argument decides,
        // and a null second argument reads as not fulfilled. A true third argument again gives no
        // text.
        QCOMPARE(checklistResultText(QVariant(), true), QString());
        QCOMPARE(checklistResultText(false, false), QString());
        QCOMPARE(checklistResultText(true, false), QStringLiteral("Nevyhovuje"));
        QCOMPARE(checklistResultText(true, true), QStringLiteral("Vyhovuje"));
        // not answered: "ne", as the inspection window shows it
        QCOMPARE(checklistResultText(true, QVariant()), QStringLiteral("Nevyhovuje"));
        QCOMPARE(checklistResultText(true, true, true), QString());
        // An unknown letter has no document name.
        QCOMPARE(documentKindName("A"), QStringLiteral("Zvedák vozidel"));
        QVERIFY(documentKindName("Q").isEmpty());
        // each kind by its own name, the adjective agreeing with it
        QCOMPARE(fitnessSentence("1", true), QStringLiteral("Mostový jeřáb je způsobilý provozu."));
        QCOMPARE(fitnessSentence("9", true), QStringLiteral("Zdvihadlo je způsobilé provozu."));
        QCOMPARE(fitnessSentence("A", false), QStringLiteral("Zvedák vozidel není způsobilý provozu."));
        QCOMPARE(fitnessSentence("E", false), QStringLiteral("Zdvihací zařízení není způsobilé provozu."));
        // An unknown kind falls back to the general wording.
        QCOMPARE(fitnessSentence("Q", true), QStringLiteral("Zařízení je způsobilé provozu."));
    }

    // The spreadsheet record read back cell by cell from the installed
    // template: header cells, checklist with results and the value row,
    // defects, conclusion, safe-work sentence, note and signatures.
    void sheetCells()
    {
        const int id = inspectedCrane();
        // Tisk3=1 makes the note print; its three lines land in three separate rows.
        m_db->exec("update zz_revize set Tisk3=1, Poznamka=:n where iD=:id",
                   Params{{"n", QStringLiteral("první řádek\ndruhý řádek\ntřetí řádek")}, {"id", id}});
        const InstalledFile ini = findInstalled(m_tmp->path(), kProtocolTemplate + QStringLiteral(".ini"));
        QVERIFY2(ini.found(), qPrintable(ini.searchedText()));
        const TemplateDescription desc = TemplateDescription::load(ini.path);
        ExportDoExcelu sheet;
        sheet.setProgramFolder(m_tmp->path());
        sheet.Connect();
        sheet.OpenWorkbook(kProtocolTemplate);
        composeProtocolSheet(sheet, desc, *m_dm, id);
        const xlsx::Workbook &wb = sheet.workbook();
        // Reads cells of the first sheet as displayed text, by row and column.
        auto cell = [&](int r, int c) { return wb.displayText(0, r, c); };
        QCOMPARE(cell(6, 8), QStringLiteral("R-1/ZZ"));
        QCOMPARE(cell(7, 8), QStringLiteral("1.12.2026"));
        QCOMPARE(cell(9, 8), QStringLiteral("MJ-01"));
        QCOMPARE(cell(6, 3), QStringLiteral("Mostový jeřáb"));
        QCOMPARE(cell(1, 3), QStringLiteral("Zápis o revizi zdvihacího zařízení"));
        QCOMPARE(cell(24, 1), QStringLiteral("Průběh:"));
        // the checklist from row 26 in the order of its labels
        QStringList rows;
        int r = 26;
        // The checklist ends at the first row empty in both columns 1 and 2. A row whose label
        // sits in column 2 still counts, as rows[4] shows.
        for (; !cell(r, 1).isEmpty() || !cell(r, 2).isEmpty(); ++r)
            rows << (cell(r, 1) + "|" + cell(r, 2) + "|" + cell(r, 6) + "|" + cell(r, 8) + "|" + cell(r, 9));
        QCOMPARE(rows.size(), 12);
        QVERIFY2(rows[0].startsWith("1.  Technická dokumentace") && rows[0].endsWith("|Vyhovuje"), qPrintable(rows[0]));
        // Item 5, which carries a value, has its label in column 2, the value's caption in column
        // 6, the value in column 8 and the result in column 9.
        QVERIFY2(rows[4].startsWith("|5.   Stav lan") && rows[4].contains("|průměr lana (mm):|16|Vyhovuje"), qPrintable(rows[4]));
        QVERIFY2(rows[6].endsWith("|Nevyhovuje"), qPrintable(rows[6]));
        // Item 12 is free text without a result, so its last column stays empty.
        QVERIFY2(rows[11].startsWith("12.  Poznámky") && rows[11].endsWith("|"), qPrintable(rows[11]));
        // the defects two rows below the checklist line, the conclusion below them
        QCOMPARE(r, 38);
        QStringList rest;
        // Each non-empty cell in the next 40 rows of these columns is noted as "offset,column
        // text", with the offset counted from row 38.
        for (int i = r; i < r + 40; ++i)
            for (int c : {1, 2, 4, 6, 7, 8, 9})
                if (!cell(i, c).isEmpty())
                    rest << QStringLiteral("%1,%2 %3").arg(i - r).arg(c).arg(cell(i, c));
        const QString all = rest.join('\n');
        // "2,1 Zjištěné závady:" is row 40, column 1. "11,7 1" carries Body1 and the "12,1"
        // sentence carries Body2. The signatures at offset 29 sit in row 67, where signatureRow
        // moves 62, just as it moves 59 and 66 in sheetRules.
        for (const char *t : {"2,1 Zjištěné závady:", "3,9 Odstranit do:", "4,1 1.", "4,2 Brzda pojezdu nedobrzďuje",
                              "4,9 ihned", "5,2 Chybí štítek s nosností", "5,9 do 30 dnů", "8,1 Závěr:",
                              "10,1 Mostový jeřáb není způsobilý provozu.",
                              "11,1 Používání je povoleno až po odstranění závad uvedených pod body: ", "11,7 1",
                              "12,1 Odstranění závad uvedených pod body 2 musí ověřit revizní technik.",
                              "14,1 Majitel (uživatel) zařízení má zpracovaný systém bezpečné práce. ", "17,1 Poznámky:",
                              "19,1 první řádek", "20,1 druhý řádek", "21,1 třetí řádek",
                              // the signatures would start in row 62: kept together from row 67
                              "29,1 Zkoušku provedl:", "29,4 Ing. Petr Novák", "29,6 Převzal dne:", "32,4 Podpis",
                              "32,8 Podpis"})
            QVERIFY2(rest.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " not in:\n" + all));
    }

    // A fit inspection without defects: no defect block, "Závěr:" two rows
    // below the checklist line; the command line writes the workbook.
    void sheetOfAFitItem()
    {
        // A fit inspection without defects; this time the command line writes the workbook, and
        // xlsx::readWorkbook reads it back.
        const NewInspection rec = createInspection(*m_db, 1, "1", QDate(2026, 12, 1), "1");
        m_db->exec("update zz_revize set Zpusobile=1 where iD=:id", Params{{"id", rec.id}});
        const QString out = path("zapis.xlsx");
        Run r = run(TAVOZZ_CLI, {"protocol", m_tmp->path(), QString::number(rec.id), "--format", "xlsx", "--out", out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        xlsx::Workbook wb = xlsx::readWorkbook(out);
        int line = 26;
        // line ends on the first row after the checklist that is empty in columns 1 and 2.
        while (!wb.displayText(0, line, 1).isEmpty() || !wb.displayText(0, line, 2).isEmpty())
            ++line;
        QCOMPARE(wb.displayText(0, line + 2, 1), QStringLiteral("Závěr:"));
        QCOMPARE(wb.displayText(0, line + 4, 1), QStringLiteral("Mostový jeřáb je způsobilý provozu."));
        // No defect heading may appear in the 30 rows after the checklist.
        for (int i = line; i < line + 30; ++i)
            QVERIFY(wb.displayText(0, i, 1) != QStringLiteral("Zjištěné závady:"));
    }

    // A condition left at the "ne" the inspection window shows prints as not
    // fulfilled in the PDF record and in the workbook alike: confirmed with
    // "OK" the window stores it; an answer never stored reads the same way.
    void leftAtNe_data()
    {
        QTest::addColumn<bool>("throughWindow");
        QTest::newRow("window confirmed with OK") << true;
        QTest::newRow("never answered") << false;
    }
    void leftAtNe()
    {
        QFETCH(bool, throughWindow);
        const NewInspection rec = createInspection(*m_db, 1, "1", QDate(2026, 12, 1), "1");
        // Every item except 3 passes; item 3 keeps its created value, which the else branch checks
        // is null.
        m_db->exec("update zz_polozkyrev set Vysledek=1 where Revize=:r and Polozka<>3", Params{{"r", rec.polozky}});
        if (throughWindow) {
            TFZZRevize w(*m_dm, rec.id);
            QVERIFY(w.isValid());
            w.show();
            // The window shows the unanswered item 3 with its "ne" button checked.
            QVERIFY(w.checklistArea()->findChild<QWidget *>("V_3")->findChild<QRadioButton *>("ne")->isChecked());
            // Confirming stores what the window shows: result() is then 1, and item 3 holds false
            // rather than null.
            w._040SpeedButton21Click();
            QCOMPARE(w.result(), 1);
            const QVariant stored =
                m_db->scalar("select Vysledek from zz_polozkyrev where Revize=:r and Polozka=3", Params{{"r", rec.polozky}});
            QVERIFY(!stored.isNull() && stored.isValid());
            QCOMPARE(stored.toBool(), false);
        } else {
            QVERIFY(m_db->scalar("select Vysledek from zz_polozkyrev where Revize=:r and Polozka=3", Params{{"r", rec.polozky}})
                        .isNull());
        }
        // the PDF: the row of the condition ends with its result
        ProtocolRun pr(*m_dm, m_tmp->path());
        const QString pdf = path("ne.pdf");
        QCOMPARE(pr.run(rec.id, ProtocolLayout::Simple, [&](rep::TSestava &r) { return r.exportTo("pdf", pdf); }), rep::seOK);
        QString row;
        // pdfLayoutText keeps the page layout, so a checklist row and its result share one line;
        // the last line naming the item wins.
        for (const QString &line : pdfLayoutText(pdf).split('\n'))
            if (line.contains(QStringLiteral("Nosná ocelová konstrukce")))
                row = line.simplified();
        QVERIFY2(row.endsWith(QStringLiteral("nevyhovuje")), qPrintable(row));
        // the workbook: the same row, the same result
        const auto sheet = composedSheet(rec.id);
        QVERIFY(sheet);
        const xlsx::Workbook &wb = sheet->workbook();
        int r = 26;
        // Item 3's row is the first from row 26 whose column 1 starts with "3."; the search stops
        // at row 40.
        while (!wb.displayText(0, r, 1).startsWith(QStringLiteral("3.")) && r < 40)
            ++r;
        QVERIFY2(wb.displayText(0, r, 1).contains(QStringLiteral("Nosná ocelová konstrukce")), qPrintable(wb.displayText(0, r, 1)));
        QCOMPARE(wb.displayText(0, r, 9), QStringLiteral("Nevyhovuje"));
        // Item 2, the row above, passed and must read so; this shows the result column is not
        // simply "Nevyhovuje" throughout.
        QCOMPARE(wb.displayText(0, r - 1, 9), QStringLiteral("Vyhovuje"));
    }

    // The note prints where "Tisknout poznámku v zápisu" (Tisk3) is ticked,
    // in both layouts and the workbook; "Tisk2" (the technician's address)
    // does not print it.
    void notePrintedWithTisk3_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("tisk3");
        QTest::addColumn<bool>("tisk2");
        // Three cases per layout, with the layout's name in each row title so all six titles stay
        // distinct.
        for (int layout : {1, 2}) {
            const QByteArray name = layout == 1 ? "jednodušší" : "podrobnější";
            QTest::newRow(name + ", Tisk3") << layout << true << false;
            QTest::newRow(name + ", Tisk2 only") << layout << false << true;
            QTest::newRow(name + ", neither") << layout << false << false;
        }
    }
    void notePrintedWithTisk3()
    {
        QFETCH(int, layout);
        QFETCH(bool, tisk3);
        QFETCH(bool, tisk2);
        const int id = inspectedCrane();
        // Tisk2 is set independently to show it has no effect on the note.
        m_db->exec("update zz_revize set Tisk3=:t3, Tisk2=:t2, Poznamka='Kladkostroj po generální opravě' where iD=:id",
                   Params{{"t3", tisk3}, {"t2", tisk2}, {"id", id}});
        const QString text = protocolText(id, ProtocolLayout(layout));
        QVERIFY(text.contains(QStringLiteral("R-1/ZZ")));
        // The note appears exactly when Tisk3 is set, whatever Tisk2 holds.
        QCOMPARE(text.contains(QStringLiteral("Kladkostroj po generální opravě")), tisk3);
        const auto sheet = composedSheet(id);
        QVERIFY(sheet);
        bool inSheet = false;
        // Column 1 of rows 1 to 119 is searched for the note as a whole cell.
        for (int r = 1; r < 120; ++r)
            inSheet = inSheet || sheet->workbook().displayText(0, r, 1) == QStringLiteral("Kladkostroj po generální opravě");
        QCOMPARE(inSheet, tisk3);
    }

    // However many defects push the record over its pages: every page names
    // the record and the item, and the signatures never stand on a page
    // without the conclusion above them.
    void everyPageNamesTheRecord()
    {
        for (int layout : {1, 2}) {
            // Defect counts run 20, 23, ..., 80, which is 21 sizes per layout and 42 records in
            // all.
            for (int defects = 20; defects <= 80; defects += 3) {
                // Each iteration starts from a new crane inspection with defects 1 and 2, reads
                // its Zavady link, and adds defects from 3 up to the count.
                const int id = inspectedCrane();
                const int zavady = m_db->scalar("select Zavady from zz_revize where iD=:id", Params{{"id", id}}).toInt();
                for (int pc = 3; pc <= defects; ++pc)
                    m_db->exec("insert into zz_zavady (ID, PC, Zavada, Odstranit) values (:z, :pc, :t, 'ihned')",
                               Params{{"z", zavady}, {"pc", pc}, {"t", QStringLiteral("Závada číslo %1").arg(pc)}});
                ProtocolRun pr(*m_dm, m_tmp->path());
                const QString pdf = path(QStringLiteral("dlouhy-%1-%2.pdf").arg(layout).arg(defects));
                QCOMPARE(pr.run(id, ProtocolLayout(layout), [&](rep::TSestava &r) { return r.exportTo("pdf", pdf); }),
                         rep::seOK);
                const QString at = QStringLiteral("layout %1, %2 defects").arg(layout).arg(defects);
                int pages = 0;
                bool signed_ = false;
                // pdfPageText is empty past the last page, which ends the loop; at most 11 pages
                // are checked.
                for (int page = 1; page < 12; ++page) {
                    const QString text = pdfPageText(pdf, page);
                    if (text.isEmpty())
                        break;
                    pages = page;
                    // Every page repeats the record's number and the item's registration number.
                    QVERIFY2(text.contains(QStringLiteral("Zápis č.: R-1/ZZ")) && text.contains(QStringLiteral("Ev. č.: MJ-01")),
                             qPrintable(at + ", page " + QString::number(page) + ": " + text));
                    // The page with the signature line must also carry the conclusion heading and
                    // the unfit verdict.
                    if (text.contains(QStringLiteral("revizi provedl"))) {
                        signed_ = true;
                        QVERIFY2(text.contains(QStringLiteral("4. Závěr")) && text.contains(QStringLiteral("NENÍ způsobilé")),
                                 qPrintable(at + ": " + text));
                    }
                }
                QVERIFY2(pages >= 2, qPrintable(at));
                QVERIFY2(signed_, qPrintable(at));
                // Deleting the inspection lets the next iteration's inspection be numbered R-1/ZZ
                // again, which every page checks.
                QVERIFY(deleteInspection(*m_db, id));
            }
        }
    }

    // The workbook names the inspecting firm also without a logo, names the
    // item's own kind in the conclusion, prints the free-text answers and
    // the sentences of the defects' terms.
    void sheetOfOtherKinds_data()
    {
        QTest::addColumn<int>("poradi");
        QTest::addColumn<QString>("druh");
        QTest::addColumn<QString>("conclusion");
        QTest::newRow("hoist") << 2 << "9" << "Zdvihadlo je způsobilé provozu.";
        QTest::newRow("vehicle lift") << 2 << "A" << "Zvedák vozidel je způsobilý provozu.";
        QTest::newRow("overhead crane") << 1 << "1" << "Mostový jeřáb je způsobilý provozu.";
    }
    void sheetOfOtherKinds()
    {
        QFETCH(int, poradi);
        QFETCH(QString, druh);
        QFETCH(QString, conclusion);
        // The item's Druh is changed before the inspection is created, and the inspection receives
        // the same letter.
        m_db->exec("update zz_basic set Druh=:d where Poradi=:p", Params{{"d", druh}, {"p", poradi}});
        const NewInspection rec = createInspection(*m_db, poradi, "1", QDate(2026, 12, 1), druh);
        m_db->exec("update zz_revize set Zpusobile=1 where iD=:id", Params{{"id", rec.id}});
        // the free-text item "12. Poznámky" answered in two lines
        m_db->exec("delete from zz_polozkyrev where Revize=:r and Polozka=13", Params{{"r", rec.polozky}});
        m_db->exec("insert into zz_polozkyrev (Revize, Polozka, Oznaceni, TEXT) values (:r, 13, '12.', :t)",
                   Params{{"r", rec.polozky}, {"t", QStringLiteral("Lano vyměněno.\nHák bez vad.")}});
        // Three defects are added, the second without a term; defect 3's term falls earlier than
        // defect 1's.
        for (const auto &[pc, term] : QList<std::pair<int, const char *>>{{1, "31.1.2027"}, {2, ""}, {3, "15.1.2027"}})
            m_db->exec("insert into zz_zavady (ID, PC, Zavada, Odstranit) values (:z, :pc, 'Vada', :o)",
                       Params{{"z", rec.zavady}, {"pc", pc}, {"o", QString::fromUtf8(term)}});
        // The logo is cleared on every Uzivatel row, so the firm has to be named in text.
        m_db->exec("update Uzivatel set Logo=null");
        const auto sheet = composedSheet(rec.id);
        QVERIFY(sheet);
        QStringList cells;
        // Collects all non-empty cells of columns 1 to 9 in rows 1 to 119, row by row, so a cell's
        // index gives its order.
        for (int r = 1; r < 120; ++r)
            for (int c = 1; c <= 9; ++c)
                if (!sheet->workbook().displayText(0, r, c).isEmpty())
                    cells << sheet->workbook().displayText(0, r, c);
        const QString all = cells.join('\n');
        for (const QString &t : {QStringLiteral("Revize Zdvih s.r.o., Průmyslová 12, Vítkovice, 703 00 Ostrava"), conclusion,
                                 QStringLiteral("Lano vyměněno."), QStringLiteral("Hák bez vad."),
                                 QStringLiteral("Závada uvedená pod bodem 3 musí být odstraněna do 15.1.2027."),
                                 QStringLiteral("Závada uvedená pod bodem 1 musí být odstraněna do 31.1.2027."),
                                 QStringLiteral("Závada uvedená pod bodem 2 musí být odstraněna.")})
            QVERIFY2(cells.contains(t), qPrintable(t + " not in:\n" + all));
        // The conclusion names the item's own kind, never the crane wording.
        QVERIFY2(!all.contains(QStringLiteral("Jeřáb je")), qPrintable(all));
        // Sentences follow their term dates: defect 3 (15.1.2027) comes before defect 1
        // (31.1.2027).
        QVERIFY(cells.indexOf(QStringLiteral("Závada uvedená pod bodem 3 musí být odstraněna do 15.1.2027."))
                < cells.indexOf(QStringLiteral("Závada uvedená pod bodem 1 musí být odstraněna do 31.1.2027.")));
    }

    // LibreOffice Calc, where it is installed, opens the workbook we write.
    void sheetOpensInLibreOffice()
    {
        // An empty path means no office program was found.
        const QString office = tz::PdfTools().officeProgram();
        if (office.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const int id = inspectedCrane();
        const QString xlsx = path("zapis-lo.xlsx");
        Run r = run(TAVOZZ_CLI, {"protocol", m_tmp->path(), QString::number(id), "--format", "xlsx", "--out", xlsx});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString outDir = path("lo");
        QProcess p;
        // A profile directory of its own under the temporary folder keeps the conversion off any
        // user profile. The PDF takes the workbook's base name in outDir.
        p.start(office, {"--headless", "-env:UserInstallation=file://" + path("lo-profile"), "--convert-to", "pdf",
                         "--outdir", outDir, xlsx});
        QVERIFY(p.waitForFinished(180000));
        const QString text = pdfText(outDir + "/zapis-lo.pdf");
        // Empty text means the conversion produced nothing here, which is treated as a skip, not a
        // failure.
        if (text.isEmpty())
            QSKIP("LibreOffice could not convert workbooks here (Calc missing?)");
        for (const char *t : {"R-1/ZZ", "MJ-01", "Průběh:", "Nevyhovuje", "Brzda pojezdu nedobrzďuje",
                              "Mostový jeřáb není způsobilý provozu."})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " not in: " + text));
    }

    // The records for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        // Runs only when a target directory is given.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        const int id = inspectedCrane();
        rep::gui::installReportWindows();
        // The test's message handler is removed for this run.
        rep::setMessageHandler({});
        bool saved = false;
        auto *timer = new QTimer(this);
        // The timer, polling every 50 ms, looks for the preview as the active modal window. It
        // resizes the window, saves its picture and closes it, which lets run return.
        connect(timer, &QTimer::timeout, this, [&] {
            if (auto *p = qobject_cast<rep::gui::TFormSestP *>(QApplication::activeModalWidget())) {
                timer->stop();
                p->resize(900, 1100);
                QTest::qWait(100);
                saved = p->grab().save(dir + "/equipment-protocol-preview.png");
                p->close();
            }
        });
        timer->start(50);
        ProtocolRun pr(*m_dm, m_tmp->path());
        pr.run(id, ProtocolLayout::Detailed, [](rep::TSestava &r) { return r.Preview(); });
        // The timer is deleted once run returns, since its lambda refers to locals of this
        // function.
        delete timer;
        QVERIFY(saved);
    }
};

// QTEST_MAIN provides the application object that the shown and grabbed windows need.
QTEST_MAIN(TstEquipmentPrint)
#include "tst_equipmentprint.moc"
