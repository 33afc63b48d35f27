// Every company shown ("Vše") only views: the commands that change stored
// data are unavailable in the main window and refused by the commands
// themselves, and a card opens without saving. The import's overwrite
// question answered once for the whole file.
#include "accessorycard.h"
#include "exchange.h"
#include "exchangecommands.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "recordcommands.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tz;
using namespace tz::gui;
using tz::app::ChangingCommand;
using tz::app::MainState;

// DemoProgramFolder supplies m_db, m_dm and m_tmp together with openDemo/closeDemo; init and
// cleanup give each test function its own fresh demo folder.
class TstCompanyModes : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;
    // Filled by the guard timer with the class names of the dialogs it closed.
    QStringList m_dialogsOpened;   // modal windows that came up although nothing should have
    // Created again in each init and deleted in cleanup. It is only started around a command that
    // must not open anything.
    QTimer *m_dialogGuard = nullptr;
    // The real question box, saved before the recorder is installed so that init can put it back.
    decltype(Prompts::questionForAll) m_boxForAll;   // the program's own question box for many items

    // What the stored data look like, to tell that nothing changed.
    QString fingerprint()
    {
        // Row counts of the main tables, followed by every accessory's company and description.
        // Any insert or delete in these tables, or any change to a description, changes the
        // string. Changes to other columns go unnoticed.
        QStringList parts;
        for (const char *sql : {"select count(*) from basic", "select count(*) from zz_basic", "select count(*) from l_basic",
                                "select count(*) from ok_basic", "select count(*) from op_basic",
                                "select count(*) from revize", "select count(*) from l_skoleni",
                                "select count(*) from firmy", "select group_concat(Firma || ':' || POPIS) from basic"})
            parts << m_db->scalar(QString::fromLatin1(sql)).toString();
        return parts.join('|');
    }

    // Opens the main window on the accessories register. Company 999 answers the company dialog
    // with "Vše", and any other number selects that company and opens it. A failed QVERIFY inside
    // the lambda only returns from the lambda.
    std::unique_ptr<TF_Main> start(int company)
    {
        return startMainWindow(this, m_tmp->path(), *m_dm, QStringLiteral("Vázací prostředky"), [company](TFSelFirma *d) {
            if (company == 999) {
                d->VseClick();
            } else {
                QVERIFY(d->selectCompany(company));
                d->OtevritClick();
            }
        });
    }

    // The exported accessories of company 1, for the import commands.
    QString exportedAccessories()
    {
        // A separate data module on the same connection is used, so the export's company choice
        // does not change m_dm's selection.
        tz::db::TDM dm(m_db.get());
        dm.setSelectedCompany(1);
        tz::app::MainState st(dm);
        st.setRegister(QStringLiteral("Vázací prostředky"));
        st.refresh();
        // Every call writes the same file name, so each call replaces the previous export.
        const QString file = QDir(m_tmp->path()).filePath(QStringLiteral("vp.kdx"));
        tz::app::exportList(dm, *st.evidenceList(), st.registerName(), file);
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before any init, so the box saved here is the program's own and not the
        // recorder's.
        m_boxForAll = prompts().questionForAll;
    }
    void init()
    {
        openDemo(QStringLiteral("modes"));
        m_prompts.install();
        // This assignment comes after install(), so only the question for many items goes through
        // the real box while the other prompts are recorded.
        prompts().questionForAll = m_boxForAll;   // the real message box, answered through its buttons
        m_dialogsOpened.clear();
        // any dialog that comes up (a copied card, mass inspection, a training event, a question) is noted and closed
        m_dialogGuard = new QTimer(this);
        m_dialogGuard->setInterval(30);
        connect(m_dialogGuard, &QTimer::timeout, this, [this] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && !qobject_cast<TFSelFirma *>(d)) {
                m_dialogsOpened << QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }
        });
        // Import commands get a fresh export of company 1 as their file, so no file dialog is
        // shown.
        tz::app::exchangeFileChooser() = [this](QWidget *, bool, const QString &) { return exportedAccessories(); };
    }
    void cleanup()
    {
        // Deleting the timer also stops it; init creates a new one for the next test.
        delete m_dialogGuard;
        m_dialogGuard = nullptr;
        // The chooser is emptied so that no lambda capturing this test outlives it.
        tz::app::exchangeFileChooser() = {};
        closeDemo();
    }

    // The commands that change stored data: available with a company, and
    // with every company shown disabled and, when reached anyway through
    // their signal, refused with the reason and nothing changed.
    void commandsUnavailableWithEveryCompany_data()
    {
        QTest::addColumn<QString>("command");   // object name of the button or menu action
        QTest::addColumn<int>("registerTag");
        // -1 means no kind button is pressed; 0 is the first kind, which the card test notes is
        // chains.
        QTest::addColumn<int>("kind");          // kind button pressed first, -1 none
        QTest::addColumn<bool>("planning");
        QTest::newRow("Odstranit") << "Odstranit" << 1 << -1 << false;
        QTest::newRow("Odstranit vše") << "OdstranitVse" << 1 << -1 << false;
        QTest::newRow("Odstranit vše on a kind") << "OdstranitVse" << 1 << 0 << false;
        QTest::newRow("Odstranit vše of equipment") << "OdstranitVse" << 2 << -1 << false;
        QTest::newRow("Odstranit a person") << "Odstranit" << 3 << -1 << false;
        QTest::newRow("Kopie karty") << "KopieKarty" << 1 << -1 << false;
        QTest::newRow("Kopie karty of equipment") << "KopieKarty" << 2 << -1 << false;
        QTest::newRow("Import") << "MIImport" << 1 << -1 << false;
        QTest::newRow("Import z programu TAVO") << "MIImportTavo" << 1 << -1 << false;
        QTest::newRow("Hromadné revize") << "HromadneRevize" << 1 << -1 << true;
        QTest::newRow("Školení") << "Skoleni" << 3 << -1 << true;
    }
    void commandsUnavailableWithEveryCompany()
    {
        QFETCH(QString, command);
        QFETCH(int, registerTag);
        QFETCH(int, kind);
        QFETCH(bool, planning);
        auto w = start(1);
        // After the company is changed, the register, kind and page are shown again, so the
        // enabled state is read on the same view both times.
        auto show = [&] {
            w->SBRegisterClick(registerTag);
            if (kind >= 0)
                w->SBDruhClick(kind);
            planning ? w->SBPlanovaniClick() : w->SBEvidenceClick();
        };
        QPushButton *button = w->findChild<QPushButton *>(command);
        QAction *action = w->findChild<QAction *>(command);
        QVERIFY(button || action);
        // A button whose "ready" property is not true is skipped rather than counted as failed.
        if (button && !button->property("ready").toBool())
            QSKIP("the command is not built into this program");
        // A command is found either as a button or as a menu action under the same object name; a
        // button is preferred when both exist.
        auto enabled = [&] { return button ? button->isEnabled() : action->isEnabled(); };
        show();
        QVERIFY2(enabled(), "available with a company chosen");

        ::whenModal<TFSelFirma>(this, [](TFSelFirma *d) { d->VseClick(); });
        w->MIZmenitFirmuClick();
        QCOMPARE(m_dm->selectedCompany(), 999);
        show();
        QVERIFY(w->state().viewOnly());
        QVERIFY2(!enabled(), "unavailable with every company shown");

        const QString before = fingerprint();
        m_prompts.messages.clear();
        m_prompts.questions.clear();
        m_dialogGuard->start();
        // Emitting the signal directly reaches the handler even though the widget is disabled.
        // This tests the refusal in the handler itself, not only the greyed-out control.
        if (button)
            emit button->clicked();
        else
            emit action->triggered();
        // 100 ms gives the 30 ms guard about three chances to catch a dialog before it is stopped.
        QTest::qWait(100);   // a dialog that came up anyway is noted by the guard
        m_dialogGuard->stop();
        // Exactly one message is expected, the view-only reason, and no question, no dialog and no
        // data change.
        QCOMPARE(m_prompts.messages, QStringList{MainState::viewOnlyText()});
        QVERIFY2(m_prompts.questions.isEmpty(), qPrintable(m_prompts.questions.join('\n')));
        QVERIFY2(m_dialogsOpened.isEmpty(), qPrintable(m_dialogsOpened.join(", ")));
        QCOMPARE(fingerprint(), before);
    }

    // The commands' own rules refuse every changing command with every
    // company shown, whatever calls them.
    void commandLayerRefusesWithEveryCompany_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("new item") << int(ChangingCommand::Add);
        QTest::newRow("remove") << int(ChangingCommand::Remove);
        QTest::newRow("remove all shown") << int(ChangingCommand::RemoveAll);
        QTest::newRow("copy of a card") << int(ChangingCommand::CopyCard);
        QTest::newRow("import") << int(ChangingCommand::Import);
        QTest::newRow("import of the sibling program") << int(ChangingCommand::ImportSibling);
        QTest::newRow("mass inspection") << int(ChangingCommand::MassInspection);
        QTest::newRow("training") << int(ChangingCommand::Training);
    }
    void commandLayerRefusesWithEveryCompany()
    {
        QFETCH(int, command);
        // The data column holds an int, so it is cast back to the enum here.
        const auto c = ChangingCommand(command);
        const QString file = exportedAccessories();
        // Company 1 comes first, to show that allows() grants the command there; only 999 goes on
        // to the refusal checks.
        for (const int company : {1, 999}) {
            m_dm->setSelectedCompany(company);
            MainState st(*m_dm);
            st.setRegister(QStringLiteral("Vázací prostředky"));
            // The "Řetězy" kind is chosen so that the list has rows, and a refusal cannot be put
            // down to an empty list.
            st.setKind(QStringLiteral("Řetězy"));
            st.refresh();
            QVERIFY(st.hasRows());
            QCOMPARE(st.allows(c), company != 999);
            if (company != 999)
                continue;
            const QString before = fingerprint();
            bool chooserAsked = false;
            // Records whether the import asked for a file; with every company shown the refusal
            // must come before any file is chosen.
            tz::app::exchangeFileChooser() = [&](QWidget *, bool, const QString &) {
                chooserAsked = true;
                return file;
            };
            m_prompts.messages.clear();
            switch (c) {
            case ChangingCommand::Add: QVERIFY(!tz::app::prepareNewItem(st)); break;
            case ChangingCommand::Remove:
                QCOMPARE(tz::app::removeSelected(st), tz::app::RemoveResult::ViewOnly);
                break;
            case ChangingCommand::RemoveAll: {
                const tz::app::RemovalReport rep = tz::app::removeShown(st);
                QCOMPARE(rep.removed, 0);
                QCOMPARE(rep.summary(), MainState::viewOnlyText());
                break;
            }
            case ChangingCommand::CopyCard: {
                tz::app::OpenTarget t;
                QCOMPARE(tz::app::prepareCopy(st, &t), tz::app::CopyResult::ViewOnly);
                break;
            }
            case ChangingCommand::Import:
            case ChangingCommand::ImportSibling:
                QVERIFY(!tz::app::importExchangeFile(nullptr, *m_dm, m_tmp->path(), c == ChangingCommand::ImportSibling));
                QVERIFY(!chooserAsked);
                QCOMPARE(m_prompts.messages, QStringList{MainState::viewOnlyText()});
                break;
            case ChangingCommand::MassInspection:
            // These commands open windows of their own, so only the allows() result above is
            // checked for them.
            case ChangingCommand::Training: break;   // windows of their own; the main window asks allows()
            }
            // A refused command must not leave the main view in edit mode.
            QVERIFY(!m_dm->BasicView.isEditing());
            QCOMPARE(fingerprint(), before);
        }
    }

    // A card opened with every company shown cannot store: its edits are
    // read-only, its OK disabled, and OK reached anyway stores nothing.
    void cardWithEveryCompanyCannotStore()
    {
        // The accessory card forms are registered so that the grid's double click has a card to
        // open.
        tz::acc::registerAccessoryForms();
        for (const int company : {1, 999}) {
            auto w = start(company);
            w->SBDruhClick(0);   // chains
            QVERIFY(w->state().hasRows());
            // The current row's PORADI is used to read the stored description before and after the
            // card.
            const QVariant poradi = w->state().evidenceList()->value(QStringLiteral("PORADI"));
            const QString stored = m_db->scalar("select POPIS from basic where PORADI=:p", db::Params{{"p", poradi}}).toString();
            bool seen = false;
            m_prompts.messages.clear();
            ::whenModal<QDialog>(this, [&](QDialog *card) {
                seen = true;
                auto *ok = card->findChild<QPushButton *>(QStringLiteral("Okbtn"));
                auto *popis = card->findChild<QLineEdit *>(QStringLiteral("POPIS"));
                QVERIFY(ok && popis);
                // With a company chosen the card is editable and OK is enabled; with 999 the
                // reverse holds, and the title suffix and the note label appear.
                QCOMPARE(ok->isEnabled(), company != 999);
                QCOMPARE(popis->isReadOnly(), company == 999);
                QCOMPARE(card->windowTitle().endsWith(QStringLiteral("pouze k prohlížení")), company == 999);
                QCOMPARE(card->findChild<QLabel *>(QStringLiteral("ViewOnlyNote")) != nullptr, company == 999);
                if (company == 999) {
                    popis->setText(QStringLiteral("Přepsáno"));
                    // Clicking the disabled OK through its signal must give the view-only reason
                    // instead of storing.
                    emit ok->clicked();
                    QVERIFY2(m_prompts.messages.join('\n').contains(MainState::viewOnlyText()),
                             qPrintable(m_prompts.messages.join('\n')));
                }
                // The card is closed with reject in both cases, so no edit of company 1 is stored
                // either.
                card->reject();
            });
            w->DBGrid1DblClick();
            QVERIFY(seen);
            // The stored description equals the value read before the card opened, even after
            // "Přepsáno" was typed and OK was emitted.
            QCOMPARE(m_db->scalar("select POPIS from basic where PORADI=:p", db::Params{{"p", poradi}}).toString(), stored);
            // the connection writes again once the card is closed
            QVERIFY(m_db->viewOnlyReason().isEmpty());
        }
    }

    // The connection of a card shown for viewing: every way of writing is
    // refused with the reason, reading goes on, and writing works again
    // once the card is closed.
    void viewOnlyConnectionRefusesWrites_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("statement") << "exec";
        QTest::newRow("statement giving a value") << "scalar";
        QTest::newRow("write transaction") << "begin";
        QTest::newRow("row of a dataset") << "post";
    }
    void viewOnlyConnectionRefusesWrites()
    {
        QFETCH(QString, way);
        const QString before = fingerprint();
        // Each way of writing is a separate branch. For a dataset post, a refused post cancels the
        // edit before the exception goes on, so BasicView is not left editing.
        auto write = [&] {
            if (way == "exec")
                m_db->exec("update basic set POPIS='x' where PORADI=1");
            else if (way == "scalar")
                m_db->scalar("delete from basic where PORADI=1");
            else if (way == "begin")
                m_db->begin(true);
            else {
                db::Dataset &set = m_dm->BasicView;
                set.open();
                QVERIFY(set.locate("PORADI", 1));
                set.edit();
                set.setFieldValue("POPIS", QStringLiteral("x"));
                try {
                    set.post();
                } catch (...) {
                    set.cancel();
                    throw;
                }
            }
        };
        {
            // While this scope lives, every write on the connection throws db::Error carrying the
            // given reason; the write transaction case is expected to leave none open. Leaving the
            // block lets the connection write again.
            db::ViewOnlyScope scope(*m_db, QStringLiteral("Jen prohlížení."));
            try {
                write();
                // Reached only if the write did not throw.
                QFAIL("written on a view-only connection");
            } catch (const db::Error &e) {
                QCOMPARE(e.message(), QStringLiteral("Jen prohlížení."));
            }
            // Reading still works inside the scope; the demo data hold six accessories.
            QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), 6);
            QVERIFY(!m_db->inTransaction());
        }
        QCOMPARE(fingerprint(), before);
        // The same write outside the scope must now succeed and change the fingerprint. A begun
        // transaction changes no data, so it is rolled back and exempted from the check.
        write();
        if (way == "begin")
            m_db->rollback();
        QVERIFY(fingerprint() != before || way == "begin");
    }

    // The overwrite question of the window's import offers "Ano pro všechny"
    // and "Ne pro všechny": answered once through its button, it holds for
    // every accessory of the file.
    void overwriteQuestionForAll_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Ano pro všechny") << "Ano pro všechny";
        QTest::newRow("Ne pro všechny") << "Ne pro všechny";
    }
    void overwriteQuestionForAll()
    {
        QFETCH(QString, answer);
        const QString file = exportedAccessories();
        tz::app::exchangeFileChooser() = [file](QWidget *, bool, const QString &) { return file; };
        auto w = start(1);
        // Company 1's descriptions are changed after the export, so an overwrite from the file can
        // be told from rows left as they were.
        m_db->exec("update basic set POPIS='změněno' where Firma=1");
        const int accessories = m_db->scalar("select count(*) from basic").toInt();
        const int inspections = m_db->scalar("select count(*) from revize").toInt();
        QStringList asked, offered;
        // Every 20 ms the timer answers any open message box by clicking the button whose text
        // equals the row's answer, or rejects the box when no such button exists. offered is
        // cleared on each box, so it holds the buttons of the last one.
        auto *answering = new QTimer(this);
        answering->setInterval(20);
        connect(answering, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked << box->text();
            offered.clear();
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                offered << b->text();
                if (b->text() == answer)
                    chosen = b;
            }
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
        answering->start();
        QAction *import = w->findChild<QAction *>(QStringLiteral("MIImport"));
        QVERIFY(import && import->isEnabled());
        import->trigger();
        delete answering;
        // One question for the whole file: the "for all" answer covers the remaining accessories.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(QStringLiteral("je již v evidenci. Přepsat?")), qPrintable(asked[0]));
        offered.sort();
        QCOMPARE(offered, (QStringList{"Ano", "Ano pro všechny", "Ne", "Ne pro všechny"}));
        const bool yes = answer.startsWith(QStringLiteral("Ano"));
        // The file holds company 1's three accessories and four inspections. With "Ano" they
        // replace the existing rows, so the counts stay the same and no "změněno" is left. With
        // "Ne" they are added as three further accessories and four inspections, and the three
        // changed rows stay.
        QCOMPARE(m_db->scalar("select count(*) from basic").toInt(), yes ? accessories : accessories + 3);
        QCOMPARE(m_db->scalar("select count(*) from basic where POPIS='změněno'").toInt(), yes ? 0 : 3);
        QCOMPARE(m_db->scalar("select count(*) from revize").toInt(), yes ? inspections : inspections + 4);
        // The only recorded message is the completion summary.
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages[0].startsWith(QStringLiteral("Import dokončen.")), qPrintable(m_prompts.messages[0]));
    }

    // The card shown for viewing with every company and the overwrite
    // question of the import, for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        // Screenshots are only taken when the environment variable names a folder.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        tz::acc::registerAccessoryForms();
        {
            auto w = start(999);
            w->SBDruhClick(0);
            bool saved = false;
            ::whenModal<QDialog>(this, [&](QDialog *card) {
                // The short wait lets the card paint before it is grabbed.
                QTest::qWait(50);
                saved = card->grab().save(dir + "/card-view-only.png");
                card->reject();
            });
            w->DBGrid1DblClick();
            QVERIFY(saved);
        }
        const QString file = exportedAccessories();
        tz::app::exchangeFileChooser() = [file](QWidget *, bool, const QString &) { return file; };
        auto w = start(1);
        bool saved = false;
        ::whenModal<QMessageBox>(this, [&](QMessageBox *box) {
            QTest::qWait(50);
            saved = box->grab().save(dir + "/import-overwrite-for-all.png");
            // "Ne pro všechny" is clicked, so the import finishes without overwriting anything and
            // without asking again.
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QStringLiteral("Ne pro všechny"))
                    b->click();
        });
        w->findChild<QAction *>(QStringLiteral("MIImport"))->trigger();
        QVERIFY(saved);
    }
};

QTEST_MAIN(TstCompanyModes)
#include "tst_companymodes.moc"
