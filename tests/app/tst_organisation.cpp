// The user organisation that the papers name: "tavozz-cli organisation", the
// window "Údaje o organizaci" with its logo, the hint after a new
// installation, and the organisation read back from the printed papers.
#include "companydialogs.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "organisationwindow.h"
#include "printedpapers.h"
#include "previewwindow.h"
#include "reportwindows.h"
#include "sestava.h"
#include "userorganisation.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

namespace {

// The number of pictures in a PDF (poppler-utils' pdfimages).
int pdfPictures(const QString &pdf)
{
    const Run r = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // a header of two lines, then one line per picture
    return int(r.out.split(u'\n', Qt::SkipEmptyParts).size()) - 2;
}

QString writeLogo(const QString &path, const QColor &colour)
{
    QImage img(120, 60, QImage::Format_RGB32);
    img.fill(colour);
    for (int x = 10; x < 110; ++x)
        img.setPixelColor(x, 30, Qt::white);
    img.save(path);
    return path;
}

// Typing into an edit box as the keyboard does, also the letters that
// QTest's own typing does not know ("ř", "ž").
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TstOrganisation : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    PromptRecorder m_prompts;

    QString path(const QString &name) const { return m_tmp->filePath(name); }
    Run cli(const QStringList &args) const { return run(TAVOZZ_CLI, args); }
    // A data directory made by the command line, as a user makes it.
    QString initDir(const QString &name, bool demo) const
    {
        const QString dir = path(name);
        QStringList args{"init", dir};
        if (demo)
            args << "--demo";
        const Run r = cli(args);
        return r.code == 0 ? dir : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_prompts.install();
    }
    void cleanup() { m_tmp.reset(); }

    // A new installation names no organisation; the command line names it,
    // field by field, and prints what is stored.
    void commandLineStoresTheFieldsGiven()
    {
        // a new data directory without the demonstration data is pointed to the organisation
        const QString dir = path("nova");
        Run r = cli({"init", dir});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Údaje o organizaci, nebo příkazem tavozz-cli organisation")), qPrintable(r.out));
        r = cli({"init", path("ukazka"), "--demo"});
        QVERIFY2(r.code == 0 && !r.out.contains(QStringLiteral("Údaje o organizaci")), qPrintable(r.out));
        r = cli({"organisation", dir});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Název:\tVaše organizace\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Logo:\t(není)")), qPrintable(r.out));

        const QString logo = writeLogo(path("logo.png"), QColor(20, 60, 160));
        r = cli({"organisation", dir, "--name", "Zkušebna Břeclav s.r.o.", "--address1", "Lidická 7", "--address2",
                 "areál Jih", "--psc", "690 02", "--town", "Břeclav", "--ico", "12345678", "--contact", "Ing. Eva Malá",
                 "--phone", "519 000 111", "--email", "revize@zkusebna.cz", "--logo", logo});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const char *line : {"Název:\tZkušebna Břeclav s.r.o.", "Adresa (1. řádek):\tLidická 7", "Adresa (2. řádek):\tareál Jih",
                                 "PSČ:\t690 02", "Obec:\tBřeclav", "IČO:\t12345678", "Kontaktní osoba:\tIng. Eva Malá",
                                 "Telefon:\t519 000 111", "E-mail:\trevize@zkusebna.cz", "Logo:\tPNG 120 × 60 px"})
            QVERIFY2(r.out.contains(QString::fromUtf8(line)), qPrintable(r.out));

        // the logo is the file as it was, byte for byte
        db::Database d(QStringLiteral("org_cli"));
        d.openSqlite(dir);
        QFile f(logo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(db::readOrganisation(d).logo, f.readAll());
        d.close();

        // one field changed, the others stay; an empty value clears a line
        r = cli({"organisation", dir, "--address2", ""});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Adresa (2. řádek):\t\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Obec:\tBřeclav")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Logo:\tPNG")), qPrintable(r.out));
        r = cli({"organisation", dir, "--no-logo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Logo:\t(není)")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("IČO:\t12345678")), qPrintable(r.out));
    }

    // Values that cannot be stored: a message, an exit code, and nothing changed.
    void commandLineRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("IČO with letters") << QStringList{"--ico", "12AB5678"} << 2 << QStringLiteral("IČO smí obsahovat jen číslice");
        QTest::newRow("IČO too long") << QStringList{"--ico", "123456789012"} << 2 << QStringLiteral("IČO je delší než 10 znaků");
        QTest::newRow("name too long") << QStringList{"--name", QString(31, u'N')} << 2
                                       << QStringLiteral("Název je delší než 30 znaků");
        QTest::newRow("post code") << QStringList{"--psc", "PSC"} << 2 << QStringLiteral("PSČ smí obsahovat jen číslice");
        QTest::newRow("e-mail") << QStringList{"--email", "revize.cz"} << 2 << QStringLiteral("není platná adresa");
        QTest::newRow("twice") << QStringList{"--town", "A", "--town", "B"} << 2 << QStringLiteral("zadána vícekrát");
        QTest::newRow("logo and no logo") << QStringList{"--logo", "x.png", "--no-logo"} << 2 << QStringLiteral("nelze zadat současně");
        QTest::newRow("logo missing") << QStringList{"--logo", "@/chybi.png"} << 1 << QStringLiteral("neexistuje");
        QTest::newRow("logo not a picture") << QStringList{"--logo", "@/text.png"} << 1
                                            << QStringLiteral("není obrázek, který lze zobrazit");
        QTest::newRow("logo a folder") << QStringList{"--logo", "@"} << 1 << QStringLiteral("není soubor s obrázkem");
    }
    void commandLineRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString dir = initDir("odmitnuti", false);
        QVERIFY(!dir.isEmpty());
        QFile text(path("text.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("toto není obrázek\n");
        text.close();
        Run r = cli({"organisation", dir, "--name", "Revize Sever", "--ico", "87654321"});
        QCOMPARE(r.code, 0);
        const QString before = cli({"organisation", dir}).out;
        for (QString &a : args)
            a.replace(u'@', m_tmp->path());
        r = cli(QStringList{"organisation", dir} + args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(cli({"organisation", dir}).out, before);
    }

    // The organisation named through the command line heads the papers: an
    // accessory protocol, an evidence card and an equipment record, read back
    // from the PDF; the logo is drawn while there is one.
    void papersNameTheOrganisation()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfimages").isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfimages) are not installed");
        const QString dir = initDir("papiry", true);
        QVERIFY(!dir.isEmpty());
        const QString logo = writeLogo(path("logo.png"), QColor(160, 30, 30));
        Run r = cli({"organisation", dir, "--name", "Zkušebna Břeclav s.r.o.", "--address1", "Lidická 7", "--address2", "",
                     "--psc", "690 02", "--town", "Břeclav", "--ico", "12345678", "--logo", logo});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        // the chains of company 1 inspected on one day, their protocols
        r = cli({"mass-inspect", dir, "--date", "2.1.2040", "--firma", "1", "--kind", "R", "--provedl", "Jan Zkoušek"});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        const QString protocols = path("protokoly.pdf");
        r = cli({"protocols", dir, "--firma", "1", "--date", "2.1.2040", "--out", protocols});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // an evidence card of one of them
        r = cli({"sql", dir, "select PORADI from basic where EVID_C='R-001'"});
        const QString poradi = r.out.split(u'\n').value(1).trimmed();
        QVERIFY2(!poradi.isEmpty(), qPrintable(r.out));
        const QString card = path("karta.pdf");
        r = cli({"card", dir, poradi, "--out", card});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // the record of an equipment inspection
        r = cli({"equipment", "inspect", dir, "1", "1", "2.1.2040"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString inspection = r.out.section(u'\n', 0, 0).section(u'\t', 1).trimmed();
        QVERIFY2(!inspection.isEmpty(), qPrintable(r.out));
        const QString record = path("zaznam.pdf");
        r = cli({"protocol", dir, inspection, "--format", "pdf", "--out", record});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        for (const QString &pdf : {protocols, card, record}) {
            const QString text = pdfText(pdf);
            for (const char *t : {"Zkušebna Břeclav s.r.o.", "Lidická 7, 690 02 Břeclav, IČO: 12345678"})
                QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(pdf + ": " + text));
            // the demonstration organisation's address is gone
            QVERIFY2(!text.contains(QStringLiteral("Průmyslová 12")), qPrintable(pdf + ": " + text));
        }

        // without the logo each paper has one picture less
        QList<int> withLogo;
        for (const QString &pdf : {protocols, card})
            withLogo << pdfPictures(pdf);
        r = cli({"organisation", dir, "--no-logo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(cli({"protocols", dir, "--firma", "1", "--date", "2.1.2040", "--out", protocols}).code == 0);
        QVERIFY(cli({"card", dir, poradi, "--out", card}).code == 0);
        const int protocolCount = int(pdfText(protocols).count(QStringLiteral("Zpráva č.")));
        QVERIFY(protocolCount > 0);
        QCOMPARE(pdfPictures(protocols), withLogo[0] - protocolCount);
        QCOMPARE(pdfPictures(card), withLogo[1] - 1);
    }

    // The window: every field through its own edit box, the logo from a
    // file, OK stores the fields changed and leaves the others as another
    // workstation stored them meanwhile.
    void windowStoresWhatTheUserChanged()
    {
        DemoProgramFolder data;
        data.openDemo(QStringLiteral("org_window"));
        db::Database &d = *data.m_db;
        const db::OrganisationRecord before = db::readOrganisation(d);
        QCOMPARE(before.name, QStringLiteral("Revize Zdvih s.r.o."));

        TFOrganizace w(d);
        w.show();
        QVERIFY(w.isReady());
        QCOMPARE(w.edit("FIRMA")->text(), before.name);
        QCOMPARE(w.edit("Mesto")->text(), QStringLiteral("Ostrava"));
        QCOMPARE(w.edit("FIRMA")->maxLength(), 30);
        QCOMPARE(w.edit("Ico")->maxLength(), 10);
        QCOMPARE(w.logoView()->text(), QStringLiteral("Bez loga"));

        auto type = [&](const char *column, const QString &text) {
            QLineEdit *e = w.edit(column);
            QVERIFY(e);
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            typeInto(e, text);
        };
        type("FIRMA", QStringLiteral("Zdvihy Morava a.s."));
        type("Adresa1", QStringLiteral("Nádražní 3"));
        type("Adresa2", QString());
        type("Psc", QStringLiteral("779 00"));
        type("Mesto", QStringLiteral("Olomouc"));
        type("Ico", QStringLiteral("27654321"));
        // Enter in a box stores nothing
        QTest::keyClick(w.edit("Ico"), Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(db::readOrganisation(d).name, before.name);

        const QString logo = writeLogo(path("logo.png"), QColor(10, 120, 40));
        w.chooseFile = [&] { return logo; };
        w.findChild<QPushButton *>(QStringLiteral("NacistLogo"))->click();
        QVERIFY(!w.logoView()->pixmap().isNull());
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("OdstranitLogo"))->isEnabled());

        // another workstation changes the phone meanwhile
        db::Database other(QStringLiteral("org_window_other"));
        other.openSqlite(d.dataDir());
        other.exec(QStringLiteral("update Uzivatel set Telefon=:t"), db::Params{{"t", QStringLiteral("777 888 999")}});

        w.findChild<QPushButton *>(QStringLiteral("OK"))->click();
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('\n')));
        QVERIFY(!w.isVisible());
        const db::OrganisationRecord after = db::readOrganisation(d);
        QCOMPARE(after.name, QStringLiteral("Zdvihy Morava a.s."));
        QCOMPARE(after.address1, QStringLiteral("Nádražní 3"));
        QCOMPARE(after.address2, QString());
        QCOMPARE(after.psc, QStringLiteral("779 00"));
        QCOMPARE(after.town, QStringLiteral("Olomouc"));
        QCOMPARE(after.ico, QStringLiteral("27654321"));
        QCOMPARE(after.contact, before.contact);
        QCOMPARE(after.phone, QStringLiteral("777 888 999"));
        QFile f(logo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(after.logo, f.readAll());

        // a wrong value: a message, the window stays, nothing stored
        TFOrganizace again(d);
        again.show();
        QVERIFY(!again.logoView()->pixmap().isNull());
        typeInto(again.edit("Ico"), QStringLiteral("X"));
        again.findChild<QPushButton *>(QStringLiteral("OK"))->click();
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages[0].contains(QStringLiteral("IČO smí obsahovat jen číslice")), qPrintable(m_prompts.messages[0]));
        QVERIFY(again.isVisible());
        QCOMPARE(db::readOrganisation(d).ico, QStringLiteral("27654321"));
        // a file that is no picture keeps the logo shown
        QFile text(path("text.bmp"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("BM nic");
        text.close();
        QVERIFY(!again.NacistLogoClick(path("text.bmp")));
        QCOMPARE(m_prompts.messages.size(), 2);
        QVERIFY(!again.logoView()->pixmap().isNull());
        // "Odstranit logo" and Zrušit: nothing stored
        again.OdstranitLogoClick();
        QCOMPARE(again.logoView()->text(), QStringLiteral("Bez loga"));
        again.findChild<QPushButton *>(QStringLiteral("Zrusit"))->click();
        QCOMPARE(db::readOrganisation(d).logo, after.logo);

        if (const QString shots = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR"); !shots.isEmpty()) {
            TFOrganizace shown(d);
            shown.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shown));
            QVERIFY(shown.grab().save(shots + "/organisation-window.png"));
        }
        other.close();
        data.closeDemo();
    }

    // After a new installation the main window points to the window once;
    // the menu opens it at any time; the demo data ask nothing.
    void newInstallationIsPointedToTheWindowOnce()
    {
        const QString folder = path("program");
        QVERIFY(QDir().mkpath(folder));
        db::Database d(QStringLiteral("org_start"));
        app::openDataDirectory(d, app::ProgramFolder(folder), true);
        db::TDM dm(&d);
        // a new installation has no companies yet: all of them
        auto all = [](TFSelFirma *s) { s->VseClick(); };
        m_prompts.answers = {false};
        auto w = startMainWindow(this, folder, dm, QString(), all);
        QCOMPARE(m_prompts.questions.size(), 1);
        QVERIFY2(m_prompts.questions[0].contains(QStringLiteral("Údaje o organizaci")), qPrintable(m_prompts.questions[0]));
        // the next start, or another company chosen: no further question
        whenModal<TFSelFirma>(this, all);
        w->MIZmenitFirmuClick();
        QCOMPARE(m_prompts.questions.size(), 1);
        w.reset();
        w = startMainWindow(this, folder, dm, QString(), all);
        QCOMPARE(m_prompts.questions.size(), 1);

        // the menu item opens the window
        auto *item = w->findChild<QAction *>(QStringLiteral("MIOrganizace"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Údaje o organizaci"));
        bool opened = false;
        whenModal<TFOrganizace>(this, [&](TFOrganizace *o) {
            opened = o->edit("FIRMA")->text() == db::placeholderOrganisationName();
            o->ZrusitClick();
        });
        item->trigger();
        QVERIFY(opened);
        w.reset();

        // a new installation answered Yes: the window opens from the question
        const QString second = path("program2");
        QVERIFY(QDir().mkpath(second));
        db::Database d2(QStringLiteral("org_start2"));
        app::openDataDirectory(d2, app::ProgramFolder(second), true);
        db::TDM dm2(&d2);
        m_prompts.answers = {true};
        opened = false;
        whenModal<TFOrganizace>(this, [&](TFOrganizace *o) {
            opened = true;
            o->ZrusitClick();
        });
        auto w2 = startMainWindow(this, second, dm2, QString(), all);
        QVERIFY(opened);
        QCOMPARE(m_prompts.questions.size(), 2);
        w2.reset();

        // the demonstration data name their organisation: no question
        DemoProgramFolder demo;
        demo.openDemo(QStringLiteral("org_demo"));
        auto w3 = startMainWindow(this, demo.m_tmp->path(), *demo.m_dm);
        QCOMPARE(m_prompts.questions.size(), 2);
        w3.reset();
        demo.closeDemo();
    }

    // A preview opened from the program offers no "Oprava předlohy..." unless
    // the settings file enables it.
    void previewOffersEditingOnlyWhenEnabled_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("offered");
        QTest::newRow("default") << QString() << false;
        QTest::newRow("disabled") << QStringLiteral("opravapredloh=0\r\n") << false;
        QTest::newRow("enabled") << QStringLiteral("opravapredloh=1\r\n") << true;
    }
    void previewOffersEditingOnlyWhenEnabled()
    {
        QFETCH(QString, ini);
        QFETCH(bool, offered);
        DemoProgramFolder demo;
        demo.openDemo(QStringLiteral("org_preview"));
        QFile f(demo.m_tmp->filePath(QStringLiteral("tavozz.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tz::encode(QStringLiteral("[Set]\r\nskupina=Vázací prostředky\r\n%1").arg(ini)));
        f.close();
        // the program as it starts: the designer behind the previews, then the windows
        const rep::OutputBackend before = rep::outputBackend();
        int edits = 0;
        rep::OutputBackend designer;
        designer.edit = [&](rep::TSestava &) {
            ++edits;
            return rep::seOK;
        };
        rep::setOutputBackend(designer);
        rep::gui::installReportWindows();
        rep::setMessageHandler([](rep::MessageKind, const QString &, const QString &) { return true; });

        auto w = startMainWindow(this, demo.m_tmp->path(), *demo.m_dm, QString());
        bool seen = false, visible = false, enabled = false;
        whenModal<rep::gui::TFormSestP>(this, [&](rep::gui::TFormSestP *p) {
            seen = true;
            visible = p->action(QStringLiteral("AOprava"))->isVisible();
            enabled = p->action(QStringLiteral("AOprava"))->isEnabled();
            // Esc closes the preview; it never leads into the designer unless offered
            QTest::keyClick(p, Qt::Key_Escape);
        });
        w->TiskPrehleduClick();
        QVERIFY(seen);
        QCOMPARE(visible, offered);
        QCOMPARE(enabled, offered);
        QCOMPARE(edits, 0);
        w.reset();
        rep::setMessageHandler({});
        rep::setOutputBackend(before);
        rep::setDefinitionEditingOffered(false);
        demo.closeDemo();
    }
};

QTEST_MAIN(TstOrganisation)
#include "tst_organisation.moc"
