// Every card and window on a small screen, offscreen: the screen is the one
// the platform is configured with (1366×768, 1280×800; TAVOZZ_TEST_SCREEN
// names it), each window is opened as the user opens it and must lie inside
// the screen's available area with its buttons (OK, Zrušit or the closing
// one) and its lists; content that does not fit scrolls. The size the user
// gives a window is kept in the settings file and used the next time, never
// larger than the screen. Screenshots of the equipment card and the
// inspection window go into TAVOZZ_SCREENSHOT_DIR when it is set.
#include "accessorycard.h"
#include "archivewindow.h"
#include "gui/attachmentwindow.h"
#include "codelistwindow.h"
#include "companydialogs.h"
#include "constructioncard.h"
#include "gui/defectswindow.h"
#include "fallprotectioncard.h"
#include "gui/equipmentcard.h"
#include "guitest.h"
#include "historywindow.h"
#include "gui/inspectionwindow.h"
#include "listtoolsdialogs.h"
#include "mainstate.h"
#include "mainwindowtest.h"
#include "massinspectionwindow.h"
#include "gui/numberingwindow.h"
#include "organisationwindow.h"
#include "personform.h"
#include "previewwindow.h"
#include "printdialogs.h"
#include "protocolwindows.h"
#include "recordcommands.h"
#include "recordforms.h"
#include "sestava.h"
#include "gui/templateswindow.h"
#include "windowsize.h"
#include "inifile.h"
#ifdef TZ_HAVE_DESIGNER
#include "designdocument.h"
#include "designerwindow.h"
#endif

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace tz;

namespace {

// Formats a rectangle for failure messages as "x,y w×h"; for example QRect(10, 20, 300, 200) gives
// "10,20 300×200".
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Maps the widget's top-left corner to screen coordinates and keeps its own size, so it gives the
// client rectangle without any frame. The window itself is checked with frameGeometry instead.
QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Whether `w` lies inside a scroll area's viewport (scrolled content may lie
// beyond the window; the scroll area itself is checked).
bool scrolled(const QWidget *w)
{
    // The walk stops at the widget's window, so a scroll area in a parent window does not make a
    // child dialog's widgets count as scrolled.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// What of a shown window lies outside the screen's available area: the window,
// the buttons it must have (missing or hidden ones too), and every other
// visible button, list and scroll area that is not itself scrolled content.
QStringList outside(QWidget *w, const QStringList &needed)
{
    QStringList out;
    // availableGeometry leaves out the parts of the screen taken by task bars and panels, so a
    // window touching those is reported.
    const QRect area = w->screen()->availableGeometry();
    // frameGeometry includes the title bar and borders, so a window whose decoration runs off the
    // screen is reported even when its contents fit.
    if (!area.contains(w->frameGeometry()))
        out << QStringLiteral("okno %1 %2").arg(w->objectName(), rectText(w->frameGeometry()));
    // The required buttons are found by object name anywhere under the window. A missing button
    // and a hidden one are each reported, even when everything else fits.
    for (const QString &name : needed) {
        auto *b = w->findChild<QAbstractButton *>(name);
        if (!b)
            out << QStringLiteral("chybí tlačítko ") + name;
        else if (!b->isVisible())
            out << QStringLiteral("skryté tlačítko ") + name;
    }
    // Item views derive from QAbstractScrollArea, so lists and tables are checked here together
    // with plain scroll areas and every button.
    QList<QWidget *> checked;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        checked << b;
    for (QAbstractScrollArea *a : w->findChildren<QAbstractScrollArea *>())
        checked << a;
    for (QWidget *c : checked) {
        // Skipped are hidden widgets, widgets that belong to another window (a child dialog), and
        // scrolled content, whose enclosing scroll area is checked instead.
        if (!c->isVisible() || c->window() != w || scrolled(c))
            continue;
        const QRect r = globalRect(c);
        if (!area.contains(r))
            out << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(), rectText(r));
    }
    // An empty list means that the window, its required buttons and its visible controls all lie
    // inside the available area.
    return out;
}

} // namespace

// Problems are collected across a whole test function and reported once by report(), so one run
// names every window that does not fit instead of stopping at the first.
class TstWindowSizes : public QObject, public DemoProgramFolder
{
    Q_OBJECT

    PromptRecorder m_prompts;
    // Built on m_dm in init() and reset in cleanup() before closeDemo(), so it never outlives the
    // data module it refers to.
    std::unique_ptr<app::MainState> m_state;
    // The working directory from before the tests; init() switches to the program folder and
    // cleanup() restores this one.
    QString m_oldCurrent;
    QStringList m_problems;   // what lay outside, by window
    QStringList m_seen;       // the windows checked

    // Shows a window, waits for it and notes what lies outside the screen.
    void look(QWidget *w, const QString &what, const QStringList &needed)
    {
        // Windows that are already visible, such as the started main window, are not shown a
        // second time.
        if (!w->isVisible())
            w->show();
        // A failure here returns only from look() and marks the test failed; the caller goes on,
        // and the window is not recorded in m_seen.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Lets pending layout and resize events run, so the geometry read by outside() is the
        // settled one.
        QApplication::processEvents();
        m_seen << what;
        const QStringList out = outside(w, needed);
        if (!out.isEmpty())
            m_problems << what + QStringLiteral(": ") + out.join(QStringLiteral("; "));
    }
    void shoot(QWidget *w, const QString &file)
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        const QSize screen = w->screen()->size();
        // The file name carries the screen size, for example equipment-card-1366x768.png, so runs
        // on different screens do not overwrite each other.
        w->grab().save(QDir(dir).filePath(QStringLiteral("%1-%2x%3.png").arg(file).arg(screen.width()).arg(screen.height())));
    }

    // Sets the company, register and kind (an empty kind falls back to the register), refreshes
    // the state and prepares a new item. It returns an empty pointer when nothing can be prepared,
    // and the caller turns that into a failure naming the kind.
    std::unique_ptr<QDialog> newCard(const QString &reg, const QString &kind, int company)
    {
        m_dm->setSelectedCompany(company);
        m_state->setRegister(reg);
        m_state->setKind(kind.isEmpty() ? reg : kind);
        m_state->refresh();
        const auto t = app::prepareNewItem(*m_state);
        if (!t)
            return {};
        return std::unique_ptr<QDialog>(gui::createRecordForm(t->formClass, *m_dm, *t, true, nullptr));
    }
    // Opens the record whose keyField equals key as a stored (not new) card. It returns empty if
    // the record is not found or cannot be prepared for opening.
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
        return std::unique_ptr<QDialog>(gui::createRecordForm(t->formClass, *m_dm, *t, false, nullptr));
    }
    // The kind buttons' hints serve both as the names in the messages and as the kind passed to
    // newCard.
    QStringList kindsOf(const QString &reg)
    {
        m_state->setRegister(reg);
        QStringList kinds;
        for (const app::KindButton &k : m_state->kindButtons())
            kinds << k.hint;
        return kinds;
    }
    void report()
    {
        // One failure lists every problem, one line per window.
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QLatin1Char('\n'))));
    }

private Q_SLOTS:
    // The test is meaningful only on the screen it was run for, so a platform screen that does not
    // match TAVOZZ_TEST_SCREEN (written like 1366x768 with a plain x) fails at once. The four
    // families of forms are registered before any card is created.
    void initTestCase()
    {
        // the platform's screen is the one the test is run for
        const QString wanted = qEnvironmentVariable("TAVOZZ_TEST_SCREEN");
        QVERIFY2(!wanted.isEmpty(), "TAVOZZ_TEST_SCREEN (e.g. 1366x768) is not set");
        const QSize s = QGuiApplication::primaryScreen()->size();
        QCOMPARE(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()), wanted);
        acc::registerAccessoryForms();
        eq::registerEquipmentForms();
        ok::registerStructureForms();
        per::registerPersonForms();
        m_oldCurrent = QDir::currentPath();
    }
    void init()
    {
        openDemo(QStringLiteral("windowsizes"));
        m_prompts.install();
        m_state = std::make_unique<app::MainState>(*m_dm);
        m_problems.clear();
        m_seen.clear();
        // Each test starts in the program folder with no window-size file; keptSize sets its own
        // file.
        QDir::setCurrent(m_tmp->path());   // the program folder
        gui::setWindowSizeFile(QString());
    }
    void cleanup()
    {
        // Both hooks are replaced in cards() by lambdas that capture locals of that test, so they
        // are cleared here before those locals are gone.
        eq::TfZdvihaci::inspectionWindow() = {};
        rep::setOutputBackend(rep::OutputBackend());
        gui::setWindowSizeFile(QString());
        QDir::setCurrent(m_oldCurrent);
        // The state is dropped before closeDemo() because it holds the data module that
        // closeDemo() closes.
        m_state.reset();
        closeDemo();
    }

    // The cards of every kind of every register, new and stored, with the
    // windows they open.
    void cards_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<int>("company");   // of the new cards
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("key");       // a stored item with its history
        QTest::addColumn<int>("keyCompany");
        QTest::addColumn<QStringList>("buttons");
        // 0 means a single card with no kind; a positive count must equal the number of kind
        // buttons; -1 takes all the register's kinds without checking how many there are.
        QTest::addColumn<int>("kinds");     // kinds the register has (0: one card)
        QTest::newRow("lifting accessories") << QStringLiteral("Vázací prostředky") << 1 << "PORADI" << 1 << 1
                                             << QStringList{"Okbtn", "Cancelbtn"} << 6;
        QTest::newRow("lifting equipment") << QStringLiteral("Zdvihací zařízení") << 1 << "Poradi" << 1 << 1
                                           << QStringList{"_040SpeedButton21", "_097SpeedButton22", "SBPoznamka"} << 9;
        QTest::newRow("persons") << QStringLiteral("Osoby") << 1 << "Os_id" << 1 << 1
                                 << QStringList{"SpeedButton1", "SpeedButton2"} << 0;
        QTest::newRow("steel constructions") << QStringLiteral("Ocelové konstrukce") << 1 << "Poradi" << 1 << 1
                                             << QStringList{"Okbtn", "Cancelbtn", "SBPoznamky"} << 0;
        QTest::newRow("fall protection") << QStringLiteral("OPPP") << 3 << "PORADI" << 1 << 3
                                         << QStringList{"Okbtn", "Cancelbtn", "SBPoznamky", "PrubehRevizi"} << -1;
    }
    void cards()
    {
        QFETCH(QString, reg);
        QFETCH(int, company);
        QFETCH(QString, keyField);
        QFETCH(int, key);
        QFETCH(int, keyCompany);
        QFETCH(QStringList, buttons);
        QFETCH(int, kinds);
        // For a one-card register the single empty name makes newCard use the register name as the
        // kind, and the message shows the register.
        QStringList names = kinds == 0 ? QStringList{QString()} : kindsOf(reg);
        // Only positive counts are compared, so fall protection (-1) accepts any number of kinds,
        // but the check on the next line still needs at least one.
        if (kinds > 0)
            QCOMPARE(names.size(), kinds);
        QVERIFY(!names.isEmpty());
        for (const QString &kind : names) {
            std::unique_ptr<QDialog> d = newCard(reg, kind, company);
            QVERIFY2(d, qPrintable(kind));
            look(d.get(), QStringLiteral("nová karta ") + (kind.isEmpty() ? reg : kind), buttons);
            // Each new card is rejected, so no item is stored before the stored card is opened.
            d->reject();
        }
        std::unique_ptr<QDialog> d = storedCard(reg, keyField, key, keyCompany);
        QVERIFY(d);
        look(d.get(), QStringLiteral("uložená karta ") + reg, buttons);
        // the history grid of a stored item shows with the buttons
        if (auto *c = qobject_cast<eq::TfZdvihaci *>(d.get())) {
            QVERIFY(c->historyGrid()->isVisible());
            // the note window
            c->execNote = [this](eq::TFPoznamka &w) {
                look(&w, QStringLiteral("poznámka"), {"Okbtn", "Cancelbtn"});
                return 2;
            };
            c->DBMemo2DblClick();
            // the inspection window of an inspection recorded through the card, and its defects
            bool opened = false;
            // The hook is static, so cleanup() clears it. `opened` proves that it ran at all.
            eq::TfZdvihaci::inspectionWindow() = [this, &opened](db::TDM &dm, int id, QWidget *parent) {
                opened = true;
                eq::TFZZRevize w(dm, id, parent);
                look(&w, QStringLiteral("záznam o revizi"), {"_040SpeedButton21", "_097SpeedButton22", "SBPrilohy"});
                shoot(&w, QStringLiteral("inspection-window"));
                eq::TFZZ_zavady z(dm, &w);
                look(&z, QStringLiteral("závady revize"), {"SpeedButton8"});
                static_cast<QDialog &>(w).reject();
            };
            // Entering a new inspection date and leaving the field is what records an inspection
            // through the card and opens its window. The checks that follow need the hook to have
            // run and one history row to exist.
            c->enterField(QStringLiteral("Dat_Revize"));
            qobject_cast<QLineEdit *>(c->fieldWidget(QStringLiteral("Dat_Revize")))->setText(QStringLiteral("1.12.2026"));
            c->leaveField(QStringLiteral("Dat_Revize"));
            QVERIFY(opened);
            QCOMPARE(c->historyModel()->rowCount(), 1);
            shoot(c, QStringLiteral("equipment-card"));
            // the attachments of the item
            eq::TFPrilohy a(*m_db, eq::AttachmentOwner::item(key), m_tmp->path(), c);
            look(&a, QStringLiteral("přílohy"), {"_070TE_jine", "SpeedButton1"});
            // the evidence card's preview
            bool previewed = false;
            rep::OutputBackend backend;
            // The preview hook sets `previewed`, so the check after the click proves that the
            // print command reached the backend and the preview window was checked.
            backend.preview = [this, &previewed, c](rep::TSestava &r) {
                previewed = true;
                rep::gui::TFormSestP p(r, 100, c);
                look(&p, QStringLiteral("náhled sestavy"), {});
                return rep::seOK;
            };
            rep::setOutputBackend(backend);
            c->SpeedButton3Click(true);
            QVERIFY(previewed);
        } else if (auto *c = qobject_cast<acc::TfVazaci *>(d.get())) {
            QVERIFY(c->historyPanel()->isVisible());
            c->execHistory = [this](acc::THistoryWindow &w) {
                look(&w, QStringLiteral("průběh revizí VP"), {"OKBtn", "ZrusitBtn", "NovaRevize"});
                return 2;
            };
            c->PrubehrevClick();
            eq::TFPrilohy a(*m_db, eq::AttachmentOwner::accessory(key), m_tmp->path(), c);
            look(&a, QStringLiteral("přílohy VP"), {"_070TE_jine", "SpeedButton1"});
        } else if (auto *c = qobject_cast<ok::TFOchrana *>(d.get())) {
            bool shown = false;
            c->execHistory = [this, &shown](ok::TFPrubehOP &w) {
                shown = true;
                look(&w, QStringLiteral("průběh revizních zkoušek OPPP"), {"Okbtn", "Cancelbtn", "NovaRevize"});
                return 2;
            };
            c->PrubehClick();
            QVERIFY(shown);
            c->execNote = [this](eq::TFPoznamka &w) {
                look(&w, QStringLiteral("poznámka OPPP"), {"Okbtn", "Cancelbtn"});
                return 2;
            };
            c->PoznamkyClick();
        } else if (auto *c = qobject_cast<ok::TFKonstrukce *>(d.get())) {
            c->execNote = [this](eq::TFPoznamka &w) {
                look(&w, QStringLiteral("poznámka OK"), {"Okbtn", "Cancelbtn"});
                return 2;
            };
            c->PoznamkyClick();
        }
        // The stored card is rejected so that no change made while checking it is kept.
        d->reject();
        report();
    }

    // A securing system's card and the window of one of its parts.
    void securingSystem()
    {
        // Only kinds whose hint contains "systém" in any case qualify. The failure message lists
        // every kind so that a renamed one can be seen.
        QStringList systems;
        for (const QString &k : kindsOf(QStringLiteral("OPPP")))
            if (k.contains(QStringLiteral("systém"), Qt::CaseInsensitive))
                systems << k;
        QVERIFY2(!systems.isEmpty(), qPrintable(kindsOf(QStringLiteral("OPPP")).join(QLatin1Char(','))));
        // Company 3 is the one the fall-protection cards use in cards().
        std::unique_ptr<QDialog> d = newCard(QStringLiteral("OPPP"), systems.first(), 3);
        auto *c = qobject_cast<ok::TFOchrana *>(d.get());
        QVERIFY(c);
        look(c, QStringLiteral("jistící systém"), {"Okbtn", "Cancelbtn", "PridatCast"});
        bool shown = false;
        c->execPart = [this, &shown](ok::TFJS_Cast &w) {
            shown = true;
            look(&w, QStringLiteral("prvek jistícího systému"), {"Okbtn", "Cancelbtn"});
            return 2;
        };
        c->PridatCastClick();
        QVERIFY(shown);
        d->reject();
        report();
    }

    // The main window and the windows of its menus.
    void mainWindowAndMenus()
    {
        std::unique_ptr<gui::TF_Main> main = startMainWindow(this, m_tmp->path(), *m_dm, QStringLiteral("Vázací prostředky"));
        // the start-up choice once shown
        whenModal<gui::TFSelFirma>(this, [](gui::TFSelFirma *d) {
            QVERIFY(d->selectCompany(1));
            d->OtevritClick();
        });
        main->show();
        // Gives the start-up choice and the window's first events time to run before the main
        // window is measured.
        QTest::qWait(100);
        look(main.get(), QStringLiteral("hlavní okno"), {});
        QWidget *p = main.get();
        // Each entry creates a dialog parented to the main window, with its name and required
        // buttons. The unique_ptr in the loop deletes each dialog after it has been checked.
        struct Window
        {
            const char *what;
            std::function<QDialog *()> make;
            QStringList buttons;
        };
        const QList<Window> windows = {
            {"číselník", [&] { return new gui::TFPomCiselnik(*m_dm, p); }, {"Odstranit", "Zmenit"}},
            {"údaje o organizaci", [&] { return new gui::TFOrganizace(*m_db, p); }, {"OK", "Zrusit"}},
            // the company rows read anew, as after the start's schema step: every field of the card
            {"firma", [&] { m_dm->Firmy.close(); m_dm->Firmy.open(); return new gui::TFFirma(*m_dm, p); }, {"OK", "Zrusit"}},
            {"výběr firmy", [&] { return new gui::TFSelFirma(*m_dm, p); }, {"Pridat", "Vse"}},
            {"číslování protokolů", [&] { return new eq::TFCislaProt(*m_db, p); }, {"SpeedButton1", "SpeedButton2"}},
            {"revizní technici", [&] { return new eq::TFRTech(*m_dm, p); }, {"SpeedButton1", "SpeedButton2"}},
            {"číselník závad", [&] { return new eq::TFCis_Zavad(*m_db, p); }, {"SpeedButton1", "SpeedButton2"}},
            {"revizní protokoly", [&] { return new eq::TFProtokoly(*m_db, p); }, {"Zavrit"}},
            {"tisk protokolů", [&] { return new acc::TFTiskProt(*m_dm, p); }, {"Zavrit"}},
            {"přehled revizí", [&] { return new acc::TFPrehRev(*m_dm, p); }, {"Zavrit"}},
            {"hromadné revize", [&] { return new acc::TFHromRev(*m_dm, p); }, {"Zavrit"}},
            {"přehled po firmách", [&] { return new acc::TFRovPreh(*m_dm, p); }, {"Zavrit", "SeznamExcel"}},
            {"zadání hromadné revize", [&] { return new acc::TZadejFrm(QStringLiteral("1"), QStringLiteral("Vyhověl"), p); },
             {"OKBtn"}},
            {"výběr z číselníku závad", [&] { return new eq::TFCiselnikProVyber(*m_db, p); }, {"SpeedButton1", "SpeedButton2"}},
            {"výběr skupiny závad", [&] { return new eq::TFVyberSkupinu(*m_db, p); }, {"SpeedButton1", "SpeedButton2"}},
            {"průkaz", [&] { return new per::TFPrukaz(per::Certificate{}, p); }, {"Zavrit"}},
            {"výběr", [&] { return new app::TFFiltr(QStringLiteral("Evidenční číslo"), QString(), p); }, {"OkBtn", "CancelBtn"}},
            {"třídění", [&] { return new app::TFTridit({QStringLiteral("Evidenční číslo"), QStringLiteral("Popis")}, p); },
             {"OkBtn", "CancelBtn"}},
        };
        for (const Window &w : windows) {
            std::unique_ptr<QDialog> d(w.make());
            look(d.get(), QString::fromUtf8(w.what), w.buttons);
            if (QString::fromUtf8(w.what) == QLatin1String("firma"))
                shoot(d.get(), QStringLiteral("company-card"));
            // Hidden before the unique_ptr deletes it at the end of the loop pass.
            d->hide();
        }
        // the print dialog of every paper
        {
            rep::gui::TSestPrintDlg print(rep::gui::TPrintDialogTyp{}, p);
            look(&print, QStringLiteral("tisk"), {"BTisk", "BPdf"});
            print.hide();
        }
        // "Archivace dat": its progress window while the archive is written
        {
            // The progress window exists only while the archive is being written. The test waits
            // up to 60 s for it to finish so that the zip is complete before the folder is closed.
            gui::TArchiveRunner archive(p, *m_db, m_tmp->path());
            QSignalSpy finished(&archive, &gui::TArchiveRunner::archiveFinished);
            QVERIFY(archive.startArchive(QDir(m_tmp->path()).filePath(QStringLiteral("archiv.zip"))));
            QVERIFY(archive.progressDialog());
            look(archive.progressDialog(), QStringLiteral("archivace"), {});
            QVERIFY(finished.wait(60000));
        }
#ifdef TZ_HAVE_DESIGNER
        rep::design::DesignDocument doc;
        QVERIFY(doc.open(QDir(QStringLiteral(TZ_INSTALL_REPORTS)).filePath(QStringLiteral("revprot1.pts"))).ok());
        rep::design::DesignerWindow designer(&doc, nullptr, rep::design::DesignerSettings());
        look(&designer, QStringLiteral("návrhář sestav"), {});
        designer.hide();
#endif
        report();
        // Without the designer the windows checked are the main window, the 18 listed windows, the
        // print dialog and the archive progress window, 21 in all; the designer adds a 22nd.
        QVERIFY(m_seen.size() >= 21);
    }

    // A size the user gives a window is kept in the settings file and used
    // the next time; a kept size larger than the screen is cut to it.
    void keptSize()
    {
        // The settings file lies in the program folder, which the test deletes with the folder.
        const QString ini = QDir(m_tmp->path()).filePath(QStringLiteral("tavozz.ini"));
        gui::setWindowSizeFile(ini);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QSize chosen;
        {
            std::unique_ptr<QDialog> d = storedCard(QStringLiteral("Zdvihací zařízení"), QStringLiteral("Poradi"), 1, 1);
            QVERIFY(d);
            look(d.get(), QStringLiteral("karta"), {});
            // The card is shrunk by 37×23, and its size is read back afterwards because minimum
            // sizes may stop the resize. The value read back is the size that must be kept.
            chosen = QSize(d->width() - 37, d->height() - 23);   // the user makes it smaller
            d->resize(chosen);
            QApplication::processEvents();
            chosen = d->size();
            d->reject();
        }
        {
            std::unique_ptr<QDialog> d = storedCard(QStringLiteral("Zdvihací zařízení"), QStringLiteral("Poradi"), 1, 1);
            look(d.get(), QStringLiteral("karta znovu"), {});
            // The reopened card must come back at exactly the size kept when the first one closed.
            QCOMPARE(d->size(), chosen);
            d->reject();
        }
        // a size kept on a larger screen
        tz::IniFile f(ini);
        QVERIFY(f.load());
        // The first card must have written its size under Okna/TfZdvihaciMost. That entry is then
        // overwritten with 2400,1800, which is larger than either configured screen.
        QVERIFY(!f.readString(QStringLiteral("Okna"), QStringLiteral("TfZdvihaciMost")).isEmpty());
        f.writeString(QStringLiteral("Okna"), QStringLiteral("TfZdvihaciMost"), QStringLiteral("2400,1800"));
        QVERIFY(f.save());
        {
            std::unique_ptr<QDialog> d = storedCard(QStringLiteral("Zdvihací zařízení"), QStringLiteral("Poradi"), 1, 1);
            look(d.get(), QStringLiteral("karta z velké obrazovky"), {"_040SpeedButton21", "_097SpeedButton22"});
            // The oversized kept value must be cut down to the available area, and the required
            // buttons must still lie on the screen.
            QVERIFY(d->width() <= area.width() && d->height() <= area.height());
            d->reject();
        }
        report();
    }
};

// QTEST_MAIN creates a QApplication, which the widgets in this test need.
QTEST_MAIN(TstWindowSizes)
#include "tst_windowsizes.moc"
