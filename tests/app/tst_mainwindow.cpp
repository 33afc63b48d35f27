// The main window offscreen: start-up with the company choice, registers, kinds,
// pages, opening a row, the company dialog and closing.
#include "codepage.h"
#include "datasetmodel.h"
#include "fieldcaptions.h"
#include "companydialogs.h"
#include "datadir.h"
#include "exchangecommands.h"
#include "listtoolsdialogs.h"
#include "mainwindow.h"
#include "inifile.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

using namespace tz;
using namespace tz::gui;

class TstMainWindow : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    // These references alias the recorder's lists, so a test reads the recorded questions and
    // messages and sets the answers directly. They are bound once, when the test object is built,
    // so every test function sees the same lists.
    QStringList &m_questions = m_prompts.questions, &m_messages = m_prompts.messages;
    // A test assigns a fresh list just before the action that should ask. For example, in
    // recordCommandsOfTheEvidencePage, {false} answers the first removal question No. The next
    // removal question then finds the list empty and is answered Yes.
    QList<bool> &m_answers = m_prompts.answers; // answers to the questions, in turn; Yes when none are left

    // Forwards to the free ::whenModal with this object as context. Every test arms it before the
    // call that opens the dialog, because that call does not return until the dialog is closed.
    template <class T>
    void whenModal(std::function<void(T *)> act)
    {
        ::whenModal<T>(this, std::move(act));
    }

    // Every test builds its window through this helper, passing the temporary demo folder and the
    // data module. The returned unique_ptr owns the window, so the window is destroyed when the
    // test's scope ends. The choose callback acts on the start-up company dialog.
    // protocolAndHistoryMenus passes an empty register name and names the register in tavozz.ini
    // instead.
    std::unique_ptr<TF_Main> start(const QString &iniRegister, std::function<void(TFSelFirma *)> choose)
    {
        return startMainWindow(this, m_tmp->path(), *m_dm, iniRegister, std::move(choose));
    }

    // QVERIFY returns only from this helper when it fails. OtevritClick is then skipped, but the
    // failure is still recorded against the running test.
    static void openCompany(TFSelFirma *d, int pcfir)
    {
        QVERIFY(d->selectCompany(pcfir));
        d->OtevritClick();
    }

private Q_SLOTS:
    // QtTest calls init before each test function, so each test opens the "mw" demo folder and
    // installs the prompt recorder anew.
    void init()
    {
        openDemo(QStringLiteral("mw"));
        m_prompts.install();
    }
    // QtTest calls cleanup after each test function, even when that test has failed.
    void cleanup()
    {
        closeDemo();
    }

    // Company 1 holds 3 accessories, against 6 in all companies, so the counter and the grid both
    // show 3.
    void startWithOneCompany()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        QCOMPARE(w->windowTitle(), QStringLiteral("TAVO ZZ - Strojírny Šumperk a.s."));
        QCOMPARE(w->companyText(), QStringLiteral("Strojírny Šumperk a.s."));
        QCOMPARE(m_dm->selectedCompany(), 1);
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 3"));
        QVERIFY(w->registerButton(1)->isChecked());
        QCOMPARE(w->registerButton(1)->text(), QStringLiteral("Vázací\nprostředky"));
        QVERIFY(w->registerButton(4)->isEnabled());
        QCOMPARE(w->evidenceGrid()->model()->rowCount(), 3);
        // the schema step ran on this first start
        QCOMPARE(m_db->scalar("select count(*) from TAVOZZ_X where verze=1").toInt(), 1);
        QVERIFY(m_db->table("firmy")->column("IDFIR"));
        // No rovena key is written here, unlike in protocolAndHistoryMenus, and the partner menu
        // stays hidden.
        QVERIFY(!w->partnerMenu()->menuAction()->isVisible());
    }

    // "Vše" opens without a company. All 6 rows show, and picking kind 0 narrows them to 2.
    void allCompaniesAreViewOnly()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { d->VseClick(); });
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - není proveden výběr firmy - zobrazena všechna data")));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 6"));
        w->SBDruhClick(0);
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 2"));
        // Adding stays off here even after a kind is picked. With company 1 chosen, in
        // registersKindsAndPages, the same button turns on once a kind is picked.
        QVERIFY(!w->command("_057addbtn")->isEnabled());
    }

    // Storno on the company choice leads to the closing question. Because it is answered No, start
    // still returns a window, now with no company selected.
    void cancelThenStay()
    {
        m_answers = {false}; // "No" to the closing question
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { d->StornoClick(); });
        QCOMPARE(m_questions, QStringList{"Opravdu chcete ukončit aplikaci TAVO ZZ?"});
        QCOMPARE(m_dm->selectedCompany(), 0);
        // the lists keep their range: company 1 at the first start
        QCOMPARE(m_dm->Basic.param("_firma").toInt(), 1);
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 3"));
    }

    // Walks the accessory kinds, the equipment register, the planning page and the persons
    // register in turn on one window.
    void registersKindsAndPages()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        // kinds of accessories
        QCOMPARE(w->kindButton(0)->text(), QStringLiteral("Řetězy"));
        // Adding needs a kind. It is off right after start and turns on only after SBDruhClick
        // picks a kind.
        QVERIFY(!w->command("_057addbtn")->isEnabled());
        w->SBDruhClick(0);
        QCOMPARE(w->state().kindLetter(), QStringLiteral("R"));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 2"));
        QVERIFY(w->command("_057addbtn")->isEnabled());
        QVERIFY(w->command("Upravit")->isEnabled());
        // equipment: nine kinds, the list of the company
        w->SBRegisterClick(2);
        QCOMPARE(w->state().registerName(), QStringLiteral("Zdvihací zařízení"));
        QVERIFY(!w->state().hasKind());
        QCOMPARE(w->kindButton(8)->toolTip(), QStringLiteral("Jiné zař."));
        QCOMPARE(w->kindButton(7)->text(), QStringLiteral("Zvedák \nvozidel"));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 1"));
        QVERIFY(w->command("TiskKarty")->isHidden());
        // planning page
        w->SBPlanovaniClick();
        QCOMPARE(w->pages()->currentIndex(), 1);
        QCOMPARE(w->planningGrid()->model()->rowCount(), 1); // the inspection of MJ-01 falls due on 1.12.2026
        // persons with a function
        w->SBRegisterClick(3);
        // On register 3 the planning grid tracks the PlanL dataset, so its row count must equal
        // that dataset's record count.
        QCOMPARE(w->planningGrid()->model()->rowCount(), m_dm->PlanL.recordCount());
        w->SBEvidenceClick();
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 2"));
        // The kind button is found by its tooltip rather than a fixed index. All 10 buttons are
        // scanned, the last match wins, and -1 remains when none matches.
        int vazaci = -1;
        for (int i = 0; i < 10; ++i)
            if (w->kindButton(i)->toolTip() == QStringLiteral("Jeřábníci"))
                vazaci = i;
        QVERIFY(vazaci >= 0);
        w->SBDruhClick(vazaci);
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 1"));
        QVERIFY(w->command("_057addbtn")->isEnabled());
    }

    // "Jeřáby" names none of the registers 1 to 5, so no register button is checked and the grid
    // is empty until register 1 is clicked, which brings back its 3 rows.
    void unknownRegisterShowsNothing()
    {
        auto w = start("Jeřáby", [](TFSelFirma *d) { openCompany(d, 1); });
        for (int t = 1; t <= 5; ++t)
            QVERIFY(!w->registerButton(t)->isChecked());
        QCOMPARE(w->evidenceGrid()->model()->rowCount(), 0);
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 0"));
        w->SBRegisterClick(1);
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 3"));
    }

    // Selecting grid row 1 moves the Basic dataset to PORADI 2. The check after the rejected card
    // shows that opening and closing a card leaves both the dataset and the grid on that row.
    void openingARowReturnsToIt()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        w->evidenceGrid()->selectRow(1);
        QCOMPARE(m_dm->Basic.field("PORADI")->asInteger(), 2);
        whenModal<QDialog>([](QDialog *d) { d->reject(); });
        w->DBGrid1DblClick();
        QCOMPARE(m_dm->Basic.field("PORADI")->asInteger(), 2);
        QCOMPARE(w->evidenceGrid()->currentIndex().row(), 1);
        // a row removed meanwhile opens no card
        m_db->exec("delete from basic where poradi=2");
        w->DBGrid1DblClick();
        QVERIFY(m_messages.last().startsWith(QStringLiteral("Záznam nebyl nalezen")));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 2"));
    }

    void enterOpensTheRowAndWidthsSurviveTheSave()
    {
        // a company name longer than the default column width
        const QString longName = QStringLiteral("Strojírny a slévárny Šumperk, akciová společnost, závod Bludov");
        // The longer company name is stored before start, so the first layout of the list already
        // has to widen the Firma column to fit it.
        m_db->exec("update firmy set firma=:f where pcfir=1", db::Params{{"f", longName}});
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        w->resize(1200, 700);
        whenModal<TFSelFirma>([](TFSelFirma *d) { openCompany(d, 1); });   // the start-up choice once shown
        w->show();
        // The wait lets the shown window lay out, so the column widths are real before they are
        // read.
        QTest::qWait(200);
        QTableView *grid = w->evidenceGrid();
        auto *model = grid->model();
        int firmaColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Firma"))
                firmaColumn = c;
        QVERIFY(firmaColumn >= 0);
        const int fitted = grid->columnWidth(firmaColumn);
        // The fitted width must exceed the header's default section size by more than 50 px.
        // Otherwise the fitting would be indistinguishable from the default width.
        QVERIFY2(fitted > grid->horizontalHeader()->defaultSectionSize() + 50, qPrintable(QString::number(fitted)));
        // the user narrows another column; Enter opens the row, OK stores the card
        const int popis = [&] {
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Popis"))
                    return c;
            return -1;
        }();
        QVERIFY(popis >= 0);
        grid->horizontalHeader()->resizeSection(popis, 41);
        // The grid needs focus so that the simulated Return reaches it and not some other widget.
        grid->setFocus();
        grid->selectRow(1);
        int opened = 0;
        // A failing QVERIFY2 returns only from this lambda, so OK is not clicked and the dialog
        // stays open. The opened counter still goes up.
        whenModal<QDialog>([&](QDialog *d) {
            ++opened;
            auto *ok = d->findChild<QPushButton *>("Okbtn");
            QVERIFY2(ok, d->metaObject()->className());
            ok->click();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(opened, 1);
        QCOMPARE(grid->currentIndex().row(), 1);
        // After the card is stored with OK, the fitted Firma width and the user's 41 px Popis
        // width must both be unchanged.
        QCOMPARE(grid->columnWidth(firmaColumn), fitted);
        QCOMPARE(grid->columnWidth(popis), 41);
        // the keypad's Enter too, and after a refresh the same widths
        whenModal<QDialog>([&](QDialog *d) {
            ++opened;
            d->reject();
        });
        // The keypad's Enter arrives as Key_Enter with KeypadModifier, unlike the main Return key.
        // It must open the card too, which takes the counter to 2.
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(opened, 2);
        w->RefreshList();
        QCOMPARE(grid->columnWidth(firmaColumn), fitted);
        QCOMPARE(grid->columnWidth(popis), 41);
        // Answers Yes to the closing question, so close really closes the shown window.
        m_answers = {true};
        w->close();
    }

    // Walks all five registers, each on both the evidence and the planning page. Every column's
    // field must have a caption, and its title must contain no underscore and must not simply be
    // the field name in upper case. A failure names the register, the page flag, the field and the
    // title.
    void everyColumnTitleIsACzechWord()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        for (int reg = 1; reg <= 5; ++reg) {
            w->SBRegisterClick(reg);
            for (bool planning : {false, true}) {
                if (planning)
                    w->SBPlanovaniClick();
                else
                    w->SBEvidenceClick();
                QTableView *grid = planning ? w->planningGrid() : w->evidenceGrid();
                // The static_cast relies on both grids being backed by a DatasetModel. The check
                // that follows only confirms that a dataset is attached.
                auto *model = static_cast<gui::DatasetModel *>(grid->model());
                QVERIFY(model->dataset());
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QString field = model->fieldAt(c)->name();
                    const QString title = model->headerData(c, Qt::Horizontal).toString();
                    QVERIFY2(db::hasFieldCaption(field) && !title.contains('_') && title != field.toUpper(),
                             qPrintable(QStringLiteral("%1 %2: %3 → %4").arg(reg).arg(planning).arg(field, title)));
                }
            }
        }
    }

    // The partner menu in partner mode, "Historie Revizí" on the accessory
    // register only, each opening its window.
    void protocolAndHistoryMenus()
    {
        {
            // tavozz.ini is written by hand in the program's code page, with CRLF line ends. It
            // names the accessory register and sets rovena=1.
            QFile f(m_tmp->filePath("tavozz.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(encode("[Set]\r\nskupina=Vázací prostředky\r\nrovena=1\r\n"));
        }
        auto w = start(QString(), [](TFSelFirma *d) { openCompany(d, 1); });
        QVERIFY(w->partnerMenu()->menuAction()->isVisible());
        QAction *protocols = w->findChild<QAction *>("MIRovProt");
        QAction *counts = w->findChild<QAction *>("MIRovPreh");
        QAction *history = w->findChild<QAction *>("MIHistorie");
        QVERIFY(protocols && counts && history);
        QVERIFY(protocols->isVisible() && counts->isVisible() && history->isVisible());
        QStringList opened;
        // closeNext arms a new handler before each trigger. Each handler records "objectName:
        // title" of the dialog it sees and closes it with done(0).
        auto closeNext = [&] {
            whenModal<QDialog>([&opened](QDialog *d) {
                opened << d->objectName() + ": " + d->windowTitle();
                d->done(0);
            });
        };
        closeNext();
        protocols->trigger();
        closeNext();
        counts->trigger();
        closeNext();
        history->trigger();
        QCOMPARE(opened, (QStringList{"TFTiskProt: Tisk revizních protokolů",
                                      "TFRovPreh: Přehled vázacích prostředků po firmách",
                                      "TFPrehRev: Přehled provedených revizí"}));
        // "MIHistorie" belongs to the accessory register only. It hides on register 2 and shows
        // again on register 1.
        w->SBRegisterClick(2);
        QVERIFY(!history->isVisible());
        w->SBRegisterClick(1);
        QVERIFY(history->isVisible());
    }

    // "Úprava revizních protokolů" opens the protocol templates window modally.
    void templatesMenuItem()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        QAction *item = w->findChild<QAction *>("Reviznprotokoly1");
        QVERIFY(item);
        QVERIFY(item->isVisible() && item->isEnabled());
        QString opened;
        whenModal<QDialog>([&opened](QDialog *d) {
            opened = d->objectName() + ": " + d->windowTitle();
            d->done(0);
        });
        item->trigger();
        QCOMPARE(opened, QStringLiteral("TFProtokoly: Editace revizních  protokolů"));
    }

    // "Export" writes the shown list, "Import" reads it back: the questions
    // answered No add the accessories anew, and the list shows them.
    void exportAndImportFromTheMenu()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        const QString file = m_tmp->filePath("vymena.kdx");
        QStringList offered;
        // The file chooser is replaced by a lambda that records which mode asked, with the
        // proposed file name, and always returns the temporary file. The lambda captures locals by
        // reference, so it is cleared again before the test ends.
        tz::app::exchangeFileChooser() = [&](QWidget *, bool save, const QString &proposed) {
            offered << QStringLiteral("%1 %2").arg(save ? "save" : "open", QFileInfo(proposed).fileName());
            return file;
        };
        w->findChild<QAction *>("MIExport")->trigger();
        QVERIFY(QFile::exists(file));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].startsWith("Export dokončen"), qPrintable(m_messages[0]));
        // Each of the three import questions is answered No. The list then grows from 3 to 6 rows,
        // the 3 exported accessories added again beside the originals.
        m_answers = {false, false, false};
        w->findChild<QAction *>("MIImport")->trigger();
        tz::app::exchangeFileChooser() = nullptr;
        // Both the save and the open offers propose expzz.kdx, even though the chooser answered
        // with vymena.kdx.
        QCOMPARE(offered, (QStringList{"save expzz.kdx", "open expzz.kdx"}));
        QCOMPARE(m_questions.size(), 3);
        QVERIFY2(m_messages.last().startsWith("Import dokončen."), qPrintable(m_messages.last()));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 6"));
    }

    // "Výběr" narrows the list by the selected column, "Zrušit výběr" shows
    // it whole again, "Třídit" orders it, "Hledat" and "Hledat další" walk
    // through the matches and say when there is none.
    void selectSortAndFind()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        QTableView *grid = w->evidenceGrid();
        auto *model = static_cast<tz::gui::DatasetModel *>(grid->model());
        // columnOf gives -1 for a field with no column; the test that hides columns relies on
        // this.
        const int delka = model->columnOf("DELKA");
        const int evid = model->columnOf("EVID_C");
        QVERIFY(delka >= 0 && evid >= 0);
        // The filter works on the current column, so DELKA is made current before "Výběr" runs.
        grid->setCurrentIndex(model->index(0, delka));
        whenModal<tz::app::TFFiltr>([](tz::app::TFFiltr *d) {
            d->relation1()->setCurrentText(">");
            // The value is typed with a decimal comma, as the Czech user writes it.
            d->value1()->setText("2,5");
            d->findChild<QPushButton *>("OkBtn")->click();
        });
        w->findChild<QAction *>("Vyber")->trigger();
        QCOMPARE(model->rowCount(), 2);   // R-002 (3 m) and L-014 (4 m)
        w->findChild<QAction *>("ZrusitVyber")->trigger();
        QCOMPARE(model->rowCount(), 3);

        // "Hledat další" waits for a search
        QVERIFY(!w->findChild<QAction *>("HledatDalsi")->isEnabled());
        whenModal<tz::app::TFTridit>([](tz::app::TFTridit *d) {
            // The sort box offers field captions, not field names, so the caption of EVID_C is
            // chosen.
            d->box(0)->setCurrentText(tz::db::fieldCaption("EVID_C"));
            d->findChild<QPushButton *>("OkBtn")->click();
        });
        w->findChild<QAction *>("MITridit")->trigger();
        QStringList order;
        for (int r = 0; r < model->rowCount(); ++r)
            order << model->index(r, evid).data().toString();
        QCOMPARE(order, (QStringList{"L-014", "R-001", "R-002"}));

        // The search starts at row 0 in the EVID_C column, with rows ordered L-014, R-001, R-002.
        // The lowercase "r-0" first matches R-001 at row 1, then R-002 at row 2. A third search
        // finds nothing, reports it and leaves row 2 current.
        grid->setCurrentIndex(model->index(0, evid));
        whenModal<tz::app::TFHledat>([](tz::app::TFHledat *d) {
            d->text()->setText("r-0");
            d->findChild<QPushButton *>("OkBtn")->click();
        });
        w->findChild<QAction *>("MIHledat")->trigger();
        QCOMPARE(grid->currentIndex().row(), 1);
        QVERIFY(w->findChild<QAction *>("HledatDalsi")->isEnabled());
        w->findChild<QAction *>("MIHledatDalsi")->trigger();
        QCOMPARE(grid->currentIndex().row(), 2);
        // Cleared, so the comparison below sees only the message from the failed search.
        m_messages.clear();
        w->findChild<QAction *>("MIHledatDalsi")->trigger();
        QCOMPARE(m_messages, QStringList{"Nenalezena hodnota r-0"});
        QCOMPARE(grid->currentIndex().row(), 2);
    }

    // Columns hidden and retitled in the accessory list stay so after a
    // visit to the equipment and after a restart; "Zobrazit všechny sloupce"
    // brings every field back and rewrites the file.
    void columnSettingsOfTheEvidenceList()
    {
        // Collects the header titles of the evidence grid in column order.
        auto titles = [](TF_Main *w) {
            QStringList out;
            QAbstractItemModel *m = w->evidenceGrid()->model();
            for (int c = 0; c < m->columnCount(); ++c)
                out << m->headerData(c, Qt::Horizontal).toString();
            return out;
        };
        {
            auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
            QTableView *grid = w->evidenceGrid();
            auto *model = static_cast<tz::gui::DatasetModel *>(grid->model());
            const int all = model->columnCount();
            // Each column is hidden through the current cell. Removing STREDISKO and VYR_C leaves
            // two columns fewer than at start.
            for (const char *f : {"STREDISKO", "VYR_C"}) {
                grid->setCurrentIndex(model->index(0, model->columnOf(f)));
                w->findChild<QAction *>("NezobrazovatSloupec")->trigger();
            }
            QCOMPARE(model->columnCount(), all - 2);
            grid->setCurrentIndex(model->index(0, model->columnOf("EVID_C")));
            // The text prompt answers "Štítek" only to the column-title caption and nullopt to any
            // other. It is reset right after the action, so later tests get the normal prompt.
            tz::gui::prompts().text = [](QWidget *, const QString &caption, const QString &, const QString &, int) {
                return caption == "Zadejte popis sloupce" ? std::optional<QString>("Štítek") : std::nullopt;
            };
            w->findChild<QAction *>("ZmenitPopisSloupce")->trigger();
            tz::gui::prompts().text = nullptr;
            QVERIFY(titles(w.get()).contains("Štítek"));
            // A visit to register 2 and back must not lose the hidden columns or the new title.
            w->SBRegisterClick(2);
            w->SBRegisterClick(1);
            QCOMPARE(model->columnCount(), all - 2);
            QVERIFY(titles(w.get()).contains("Štítek"));
            // The settings of the accessory list are kept in ZDS_basic.dat in the Datazz folder.
            QVERIFY(QFile::exists(QDir(m_tmp->filePath("Datazz")).filePath("ZDS_basic.dat")));
            // Yes to the closing question, so this window closes before the second start.
            m_answers = {true};
            w->close();
        }
        {
            // A second start in the same folder must keep the changes from the first. "Zobrazit
            // všechny sloupce" then brings back STREDISKO, shows UZIVATEL and drops the custom
            // title.
            auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
            auto *model = static_cast<tz::gui::DatasetModel *>(w->evidenceGrid()->model());
            QVERIFY(titles(w.get()).contains("Štítek"));
            QCOMPARE(model->columnOf("STREDISKO"), -1);
            w->findChild<QAction *>("ZobrazitVsechnySloupce")->trigger();
            QVERIFY(model->columnOf("STREDISKO") >= 0);
            QVERIFY(model->columnOf("UZIVATEL") >= 0);   // hidden by default, shown now
            QVERIFY(!titles(w.get()).contains("Štítek"));
        }
        // A third start still shows UZIVATEL, so resetting all columns was also written to the
        // settings file.
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        QVERIFY(static_cast<tz::gui::DatasetModel *>(w->evidenceGrid()->model())->columnOf("UZIVATEL") >= 0);
    }

    // A planning column retitled and hidden in "Změnit názvy polí" stays so
    // when the planning list opens again.
    void planningFieldNames()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        w->SBPlanovaniClick();
        auto *model = static_cast<tz::gui::DatasetModel *>(w->planningGrid()->model());
        QVERIFY(model->columnOf("EVID_C") >= 0);
        // In the settings dialog EVID_C is retitled and given position 0, and POPIS is unticked.
        whenModal<tz::app::TFNastaveniZobrazeni>([](tz::app::TFNastaveniZobrazeni *d) {
            d->title("EVID_C")->setText("Ev. č. štítku");
            d->position("EVID_C")->setText("0");
            d->shown("POPIS")->setChecked(false);
            d->findChild<QPushButton *>("OkBtn")->click();
        });
        w->findChild<QAction *>("ZmenitNazvyPoli")->trigger();
        // position 0 shared with the first field: the two stand together at the front
        auto front = [&] {
            return QStringList{model->headerData(0, Qt::Horizontal).toString(), model->headerData(1, Qt::Horizontal).toString()};
        };
        QVERIFY2(front().contains("Ev. č. štítku"), qPrintable(front().join('|')));
        QCOMPARE(model->columnOf("POPIS"), -1);
        w->SBEvidenceClick();
        w->SBPlanovaniClick();
        QVERIFY2(front().contains("Ev. č. štítku"), qPrintable(front().join('|')));
        QCOMPARE(model->columnOf("POPIS"), -1);
        // The planning settings go into tavozz.ini. readBool defaults to true here, so a missing
        // V_popis key would fail the comparison just as a true value would.
        tz::IniFile ini(m_tmp->filePath("tavozz.ini"));
        QVERIFY(ini.load());
        QCOMPARE(ini.readString("PlanRev", "D_evid_c"), QStringLiteral("Ev. č. štítku"));
        QCOMPARE(ini.readBool("PlanRev", "V_popis", true), false);
    }

    // Every visible menu item must be enabled. Each named command that lacks a true "ready"
    // property must also be hidden.
    void noMenuItemIsDisabledForEver()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        // every item shown can be used; an item without its work is hidden
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
                if (a->menu())
                    walk(a->menu());
            }
        };
        for (QAction *top : w->menuBar()->actions())
            if (top->menu() && top->isVisible())
                walk(top->menu());
        // isVisibleTo(w) judges visibility within the window, so the check works without showing
        // the window.
        for (const char *name : {"HromadneRevize", "Skoleni", "TiskKarty", "TiskKaret"})
            if (!w->command(QString::fromLatin1(name))->property("ready").toBool())
                QVERIFY2(!w->command(QString::fromLatin1(name))->isVisibleTo(w.get()), name);
    }

    void standardDialogsSpeakCzech()
    {
        QString folder;
        // installCzechTranslations reports the folder it searched, and the failure message names
        // that folder.
        QVERIFY2(installCzechTranslations(&folder), qPrintable("no Czech translations of Qt in " + folder));
        QMessageBox box(QMessageBox::Information, "Informace", "Text", QMessageBox::Ok | QMessageBox::Cancel);
        // Mnemonic markers are removed, so "&Zrušit" and "Zrušit" compare equal.
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Zrušit"));
        QFileDialog dlg(nullptr, "Uložit");
        // The non-native dialog is built from Qt widgets, so its translated labels can be found as
        // QLabel children.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (QLabel *l : dlg.findChildren<QLabel *>())
            labels << l->text();
        QVERIFY2(labels.join('|').contains(QStringLiteral("Hledat v:")), qPrintable(labels.join('|')));
        // The picture is taken only when TAVOZZ_SCREENSHOT_DIR is set; without it the test checks
        // the translations alone.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            dlg.setDirectory(m_tmp->path());
            dlg.resize(720, 440);
            dlg.show();
            QTest::qWait(200);
            QVERIFY(dlg.grab().save(dir + "/file-dialog-czech.png"));
        }
    }

    // Removes one item, then every rope shown, writes the text list, and checks the persons and
    // fall-protection registers.
    void recordCommandsOfTheEvidencePage()
    {
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        QVERIFY(w->command("Odstranit")->isEnabled());
        // "No" keeps the item
        w->evidenceGrid()->selectRow(0);
        // Only the first question is answered No. The second OdstranitClick and the
        // OdstranitVseClick find the list empty and get Yes.
        m_answers = {false};
        w->OdstranitClick();
        // the question names the item
        QCOMPARE(m_questions.last(), QStringLiteral("Opravdu chcete odstranit položku %1 %2 – %3, %4?")
                                         .arg(m_dm->Basic.field("D")->asString(), m_dm->Basic.field("EVID_C")->asString(),
                                              m_dm->Basic.field("OZNACENI")->asString(), m_dm->Basic.field("POPIS")->asString()));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 3"));
        // "Yes" removes it with its inspections
        const int poradi = m_dm->Basic.field("PORADI")->asInteger();
        w->OdstranitClick();
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 2"));
        QCOMPARE(m_db->scalar("select count(*) from revize where poradi=:p", db::Params{{"p", poradi}}).toInt(), 0);
        // every rope shown, with a count at the end
        w->SBDruhClick(1);
        w->OdstranitVseClick();
        QVERIFY(m_questions.last().startsWith(QStringLiteral("Opravdu chcete odstranit všechny zobrazené záznamy?")));
        QVERIFY(m_messages.last().startsWith(QStringLiteral("Odstraněno záznamů: 1")));
        QCOMPARE(w->statusCount()->text(), QStringLiteral("Počet záznamů: 0"));
        QVERIFY(!w->command("OdstranitVse")->isEnabled());
        // Of the 6 items in all companies, one was removed alone and one as the only rope shown,
        // which leaves 4.
        QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), 4);
        // the text list lands in the program folder
        w->SBDruhClick(1);
        w->SBRegisterClick(1);
        w->SeznamTXTClick();
        QVERIFY(QFileInfo::exists(m_tmp->filePath("Tavo.txt")));
        {
            // in UTF-8, as a Linux editor reads it
            QFile txt(m_tmp->filePath("Tavo.txt"));
            QVERIFY(txt.open(QIODevice::ReadOnly));
            const QByteArray bytes = txt.readAll();
            const QString text = QString::fromUtf8(bytes);
            // The bytes must survive a UTF-8 round trip unchanged, which holds only for valid
            // UTF-8.
            QCOMPARE(text.toUtf8(), bytes);
            // At least one character must be non-ASCII, since a pure ASCII file would pass the
            // round trip check whatever its encoding.
            QVERIFY2(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 127; }), bytes.constData());
        }
        // persons have no copy yet
        w->SBRegisterClick(3);
        w->KopieKartyClick();
        QCOMPARE(m_messages.last(), QStringLiteral("Tato funkce zatím není implementována"));
        // fall protection has no removal of the whole list
        w->SBRegisterClick(5);
        QVERIFY(!w->command("OdstranitVse")->isEnabled());
    }

    // The filter dialog, the sort dialog and the planning fields' settings
    // for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void listToolScreenshots()
    {
        // Pictures only: without TAVOZZ_SCREENSHOT_DIR the test is skipped and counts neither as
        // passed nor as failed.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        QTableView *grid = w->evidenceGrid();
        auto *model = static_cast<tz::gui::DatasetModel *>(grid->model());
        grid->setCurrentIndex(model->index(0, model->columnOf("DELKA")));
        bool saved = false;
        whenModal<tz::app::TFFiltr>([&](tz::app::TFFiltr *d) {
            d->relation1()->setCurrentText(">");
            d->value1()->setText("2");
            d->connector()->setCurrentIndex(1);
            d->relation2()->setCurrentText("<=");
            d->value2()->setText("5");
            // A short wait lets the dialog paint the entered values before it is grabbed.
            QTest::qWait(50);
            saved = d->grab().save(dir + "/filter-dialog.png");
            // The dialog is rejected, so no filter is applied; only the picture matters.
            d->reject();
        });
        w->findChild<QAction *>("Vyber")->trigger();
        QVERIFY(saved);
        saved = false;
        w->SBPlanovaniClick();
        whenModal<tz::app::TFNastaveniZobrazeni>([&](tz::app::TFNastaveniZobrazeni *d) {
            QTest::qWait(50);
            saved = d->grab().save(dir + "/planning-field-settings.png");
            d->reject();
        });
        w->findChild<QAction *>("ZmenitNazvyPoli")->trigger();
        QVERIFY(saved);
    }

    // Pictures of the main window for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        // Skipped, like listToolScreenshots, when no folder for the pictures is given.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
        w->resize(1280, 720);
        // The main window is shown for the pictures. The company dialog is handled again in case
        // showing the window brings up the start-up choice.
        whenModal<TFSelFirma>([](TFSelFirma *d) { openCompany(d, 1); });   // the start-up choice once shown
        w->show();
        QTest::qWait(300);
        w->SBDruhClick(0);
        QTest::qWait(100);
        QVERIFY(w->grab().save(dir + "/evidence-accessories.png"));
        w->SBRegisterClick(2);
        QTest::qWait(100);
        QVERIFY(w->grab().save(dir + "/evidence-equipment.png"));
        // after a card was opened with Enter and stored with OK
        w->SBRegisterClick(1);
        w->evidenceGrid()->setFocus();
        w->evidenceGrid()->selectRow(1);
        whenModal<QDialog>([](QDialog *d) { d->findChild<QPushButton *>("Okbtn")->click(); });
        QTest::keyClick(w->evidenceGrid(), Qt::Key_Return);
        QTest::qWait(100);
        QVERIFY(w->grab().save(dir + "/evidence-after-save.png"));
        m_answers = {true};
        w->close();
    }

    // The company dialog is built directly on the data module, without a main window. The schema
    // step is run by hand between the two dialogs.
    void companyDialogAddEditDelete()
    {
        {
            // before the schema step the identifier is not there yet
            TFSelFirma before(*m_dm);
            // Before the schema step the list has 2 columns; after applySchemaStep it has 3, the
            // third being the identifier.
            QCOMPARE(before.list()->model()->columnCount(), 2);
        }
        app::applySchemaStep(*m_db, QDate::currentDate());
        TFSelFirma dlg(*m_dm);
        QCOMPARE(dlg.list()->model()->rowCount(), 3);
        QCOMPARE(dlg.list()->model()->columnCount(), 3);
        // add: the next number, listed in name order
        whenModal<TFFirma>([](TFFirma *f) {
            f->findChild<QLineEdit *>("Firma")->setText(QStringLiteral("Alfa O'Neil s.r.o."));
            f->findChild<QLineEdit *>("IDFIR")->setText(QStringLiteral("ALFA-1"));
            f->OKClick();
        });
        // The three existing companies give the new one PCFir 4. Sorted by name, "Alfa…" lands in
        // row 0, and its apostrophe must be stored intact.
        dlg.PridatClick();
        QCOMPARE(m_db->scalar("select Firma from firmy where PCFir=4").toString(), QStringLiteral("Alfa O'Neil s.r.o."));
        QCOMPARE(dlg.list()->model()->rowCount(), 4);
        QCOMPARE(dlg.list()->model()->index(0, 0).data().toString(), QStringLiteral("Alfa O'Neil s.r.o."));
        // add cancelled: nothing stored
        whenModal<TFFirma>([](TFFirma *f) { f->ZrusitClick(); });
        dlg.PridatClick();
        QCOMPARE(m_db->scalar("select count(*) from firmy").toInt(), 4);
        // a company without a name is refused and stays in the form
        whenModal<TFFirma>([this](TFFirma *f) {
            f->OKClick();
            QCOMPARE(m_messages.last(), QStringLiteral("Zadejte název firmy."));
            f->ZrusitClick();
        });
        dlg.PridatClick();
        QCOMPARE(m_db->scalar("select count(*) from firmy").toInt(), 4);
        // edit
        QVERIFY(dlg.selectCompany(2));
        whenModal<TFFirma>([](TFFirma *f) {
            QCOMPARE(f->findChild<QLineEdit *>("Firma")->text(), QStringLiteral("Ocelárna Třinec - válcovna"));
            f->findChild<QLineEdit *>("Telefon")->setText(QStringLiteral("558 000 000"));
            f->OKClick();
        });
        dlg.OpravitClick();
        QCOMPARE(m_db->scalar("select Telefon from firmy where PCFir=2").toString(), QStringLiteral("558 000 000"));
        // reminders by e-mail: off until the switch is ticked, only for that company
        QVERIFY(dlg.selectCompany(3));
        whenModal<TFFirma>([](TFFirma *f) {
            auto *remind = f->findChild<QCheckBox *>("Upozorneni");
            QVERIFY(remind && remind->isEnabled());
            QCOMPARE(remind->text(), QStringLiteral("Posílat upozornění e-mailem"));
            QVERIFY(!remind->isChecked());
            remind->setChecked(true);
            f->OKClick();
        });
        dlg.OpravitClick();
        // Exactly one company has reminders on, the one just ticked, so ticking company 3 turned
        // on no other.
        QCOMPARE(m_db->scalar("select count(*) from firmy where Upozorneni = :on", tz::db::Params{{"on", true}}).toInt(), 1);
        QVERIFY(m_db->scalar("select Upozorneni from firmy where PCFir=3").toBool());
        // delete after the question, with all the company's items
        QVERIFY(dlg.selectCompany(2));
        m_answers = {true};
        // Yes deletes company 2 together with its rows in basic and zz_basic, and the list drops
        // from 4 to 3.
        dlg.SmazatClick();
        QCOMPARE(m_questions.last(), QStringLiteral("Opravdu chcete smazat všechny záznamy firmy Ocelárna Třinec - válcovna?\n"
                                                    "Budou nenávratně odstraněna i všechna související data !"));
        QCOMPARE(m_db->scalar("select count(*) from firmy where PCFir=2").toInt(), 0);
        QCOMPARE(m_db->scalar("select count(*) from basic where firma=2").toInt(), 0);
        QCOMPARE(m_db->scalar("select count(*) from zz_basic where firma=2").toInt(), 0);
        QCOMPARE(dlg.list()->model()->rowCount(), 3);
        // "No" keeps everything
        QVERIFY(dlg.selectCompany(3));
        m_answers = {false};
        dlg.SmazatClick();
        QCOMPARE(m_db->scalar("select count(*) from firmy where PCFir=3").toInt(), 1);
    }

    // close returns false while the closing question is answered No and true once it is answered
    // Yes. The register left open, 3, is stored as skupina "Osoby" in tavozz.ini.
    void closingAsksAndRemembersTheRegister()
    {
        {
            auto w = start("Vázací prostředky", [](TFSelFirma *d) { openCompany(d, 1); });
            w->SBRegisterClick(3);
            m_answers = {false};
            QVERIFY(!w->close());
            m_answers = {true};
            QVERIFY(w->close());
        }
        IniFile ini(m_tmp->filePath("tavozz.ini"));
        QVERIFY(ini.load());
        QCOMPARE(ini.readString("Set", "skupina"), QStringLiteral("Osoby"));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
