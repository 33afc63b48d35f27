// Evidence cards and inspection protocols of accessories as printed papers:
// the PDF of "tavozz-cli card" read back as text, the pictures a card carries,
// its parameter list, the cards of the main window's list and the protocol of
// the inspection chosen in the history window.
#include "accessorycard.h"
#include "cardprint.h"
#include "datadir.h"
#include "historywindow.h"
#include "mainstate.h"
#include "prompts.h"
#include "recordcommands.h"
#include "reportwindows.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "printedpapers.h"

using namespace tz;
using namespace tz::acc;
using namespace tz::db;

namespace {

// How many pictures a PDF draws (the lines of "pdfimages -list" below its two title lines).
int pdfImages(const QString &pdf)
{
    const Run r = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    return int(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

QByteArray png(QColor colour, QSize size = {40, 30})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

} // namespace

class TstEvidenceCard : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TDM> m_dm;
    QStringList m_messages;

    QString path(const QString &name) const { return m_tmp->filePath(name); }

    // The card of accessory `poradi` as a PDF, through the same run as the windows.
    // `parameters` and `definition` receive what the run used.
    QString cardPdf(int poradi, const QString &name, QStringList *parameters = nullptr, QString *definition = nullptr)
    {
        m_dm->BasicView.open();
        m_dm->BasicView.refresh();
        if (!m_dm->BasicView.locate("PORADI", poradi))
            return {};
        CardRun card(*m_dm, m_tmp->path());
        const QString out = path(name);
        const rep::TSestError e = card.run(accessoryPicture(m_dm->BasicView),
                                           [&](rep::TSestava &r) { return r.exportTo("pdf", out); });
        if (parameters)
            *parameters = card.parameters();
        if (definition)
            *definition = card.definitionFile();
        return e == rep::seOK ? out : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfimages").isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfimages) are not installed");
        gui::prompts().message = [this](QWidget *, const QString &text, const QString &, int) { m_messages << text; };
        rep::setMessageHandler([this](rep::MessageKind, const QString &, const QString &text) {
            m_messages << text;
            return false;
        });
    }
    void init()
    {
        m_messages.clear();
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>(QStringLiteral("cards"));
        m_db->openSqlite(m_tmp->path());
        installSchema(*m_db);
        loadDemoData(*m_db);
        m_dm = std::make_unique<TDM>(m_db.get());
        m_dm->setSelectedCompany(999);
    }
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
        m_tmp.reset();
    }

    // The card of the command line, as the customer reads it.
    void commandLineCardReadsBack_data()
    {
        QTest::addColumn<int>("poradi");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("chain") << 1 << "evretez.pts"
                               << QStringList{"EVIDENČNÍ KARTA", "VÁZACÍ ŘETĚZ", "Strojírny Šumperk a.s.", "ŘV 2-10-8",
                                              "Dvoupramenný", "R-001", "21-4471", "6300", "4410", "3150",
                                              "Řetězy Kolín", "10.3.2026", "10.3.2024", "10.3.2027", "Ing. Petr Dvořák",
                                              "Revize Zdvih s.r.o.", "Vyhovuje", "pravidelná", "důkladná"};
        QTest::newRow("textile sling") << 4 << "evtextil.pts"
                                       << QStringList{"EVIDENČNÍ KARTA", "Ocelárna Třinec - válcovna", "Smyčka 3t / 2m",
                                                      "Nekonečná smyčka", "X-120", "T-88231", "3000", "4200",
                                                      "Textil Brno", "1.12.2025", "1.12.2026", "Revize Zdvih s.r.o."};
    }
    void commandLineCardReadsBack()
    {
        QFETCH(int, poradi);
        QFETCH(QString, definition);
        QFETCH(QStringList, texts);
        const QString dir = path("Datazz");
        Run r = run(TAVOZZ_CLI, {"init", dir, "--demo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString pdf = path("card.pdf");
        r = run(TAVOZZ_CLI, {"card", dir, QString::number(poradi), "--out", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(definition), qPrintable(r.out));
        const QString text = pdfText(pdf);
        for (const QString &t : texts)
            QVERIFY2(text.contains(t), qPrintable(t + " not in: " + text));
        // an accessory that is not there gets a message, no file
        r = run(TAVOZZ_CLI, {"card", dir, "77", "--out", path("none.pdf")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("77"));
        QVERIFY(!QFile::exists(path("none.pdf")));
    }

    // The card carries the accessory's own picture and the organisation's
    // logo; an accessory without any picture prints none, also right after a
    // card that had one.
    void picturesOfTheCard()
    {
        m_db->exec("update Uzivatel set Logo=:logo", {{"logo", png(Qt::blue)}});
        m_db->exec("update basic set Pict=:p where PORADI=1", {{"p", png(Qt::red, {80, 60})}});
        m_db->exec("update basic set TYP=9 where PORADI=6");   // a clamp type without a standard picture
        const QString withPicture = cardPdf(1, "chain.pdf");
        QVERIFY(!withPicture.isEmpty());
        QCOMPARE(pdfImages(withPicture), 2);
        const QString without = cardPdf(6, "clamp.pdf");
        QVERIFY(!without.isEmpty());
        QCOMPARE(pdfImages(without), 1);   // the logo alone
        // no logo: no picture of an older logo either
        m_db->exec("update Uzivatel set Logo=null");
        QCOMPARE(pdfImages(cardPdf(6, "bare.pdf")), 0);
        QVERIFY(m_messages.isEmpty());
    }

    // One entry for the company, then six for every inspection, in date order.
    void parameterList()
    {
        QStringList p;
        QString definition;
        QVERIFY(!cardPdf(6, "clamp.pdf", &p).isEmpty());
        QCOMPARE(p, QStringList{"Stavby Žďár & syn"});
        m_db->exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, Poznamka) values "
                   "(1, 'R', '2025-03-10', '1', 'Opraven', 'Tomáš Kříž', 'Revize Zdvih s.r.o.', 'nový hák')");
        QVERIFY(!cardPdf(1, "chain.pdf", &p, &definition).isEmpty());
        QCOMPARE(p.size(), 1 + 3 * 6);
        QCOMPARE(p.mid(1, 6), (QStringList{"10.3.2024", "3", "Revize Zdvih s.r.o.", "Ing. Petr Dvořák", "Vyhovuje", ""}));
        QCOMPARE(p.mid(7, 6), (QStringList{"10.3.2025", "1", "Revize Zdvih s.r.o.", "Tomáš Kříž", "Opraven", "nový hák"}));
        QCOMPARE(p.at(13), QStringLiteral("10.3.2026"));
        QCOMPARE(definition, QStringLiteral("evretez.pts"));
    }

    // A card whose inspections run onto a second page: that page starts with
    // the card's title and the accessory's evidence number; the first page
    // keeps its own heading only.
    void longCardSecondPage()
    {
        for (int i = 0; i < 70; ++i)
            m_db->exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) values "
                       "(1, 'R', :d, '1', 'Vyhovuje', 'Tomáš Kříž', 'Revize Zdvih s.r.o.')",
                       {{"d", QDate(1990, 1, 15).addMonths(i)}});
        const QString pdf = cardPdf(1, "dlouha.pdf");
        QVERIFY(!pdf.isEmpty());
        auto page = [&](int n) {
            return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                                     QString::number(n), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                     QStringLiteral("-")})
                .out.simplified();
        };
        const QString first = page(1), second = page(2);
        // the header above the first inspection of the page
        const qsizetype rows = second.indexOf(QStringLiteral("pravidelná"));
        for (const QString &h : {QStringLiteral("Evidenční karta – vázací řetěz"), QStringLiteral("Evidenční číslo: R-001")})
            QVERIFY2(second.indexOf(h) >= 0 && second.indexOf(h) < rows, qPrintable(h + " not at the top of: " + second));
        QVERIFY2(second.contains(QStringLiteral("Tomáš Kříž")), qPrintable(second));
        QVERIFY2(!first.contains(QStringLiteral("Evidenční karta – vázací řetěz")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("EVIDENČNÍ KARTA")));
        QVERIFY(m_messages.isEmpty());
    }

    // "Tisk karet" over the main window's list: every accessory of the list in
    // its order, each with its own picture and history; without a printer the
    // series ends after the first card and the list keeps its row.
    void cardsOfTheList()
    {
        m_db->exec("update basic set Pict=:p where PORADI=3", {{"p", png(Qt::green)}});
        m_dm->setSelectedCompany(1);
        m_dm->Basic.open();
        QCOMPARE(m_dm->Basic.recordCount(), 3);
        m_dm->Basic.moveTo(1);
        struct Card
        {
            QString evid;
            bool picture;
            int parameters;
        };
        QList<Card> printed;
        auto record = [&](rep::TSestava &r) {
            const bool picture = QFile::exists(QDir(rep::handoverFolder()).filePath("Rx.bmp"));
            printed.append({m_dm->BasicView.value("EVID_C").toString(), picture, int(r.Parametry.size())});
            return rep::seOK;
        };
        CardSeries s = runListCards(*m_dm, m_tmp->path(), m_dm->Basic, false, record);
        QCOMPARE(s.done, 3);
        QVERIFY(s.problems.isEmpty());
        QCOMPARE(printed.size(), 3);
        QCOMPARE(printed[0].evid, QStringLiteral("R-001"));
        QCOMPARE(printed[0].parameters, 1 + 2 * 6);
        QCOMPARE(printed[1].evid, QStringLiteral("R-002"));
        QCOMPARE(printed[1].parameters, 1 + 6);
        QCOMPARE(printed[2].evid, QStringLiteral("L-014"));
        QVERIFY(printed[2].picture);
        QCOMPARE(m_dm->Basic.recNo(), 1);
        // the current row only
        printed.clear();
        s = runListCards(*m_dm, m_tmp->path(), m_dm->Basic, true, record);
        QCOMPARE(s.done, 1);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].evid, QStringLiteral("R-002"));
        // no printer: one attempt, not one message per card
        int attempts = 0;
        s = runListCards(*m_dm, m_tmp->path(), m_dm->Basic, false, [&](rep::TSestava &) {
            ++attempts;
            return rep::seNeniTiskarna;
        });
        QCOMPARE(attempts, 1);
        QCOMPARE(s.done, 0);
        QCOMPARE(s.last, rep::seNeniTiskarna);
        // an accessory removed since the list was read is named, the others print
        m_db->exec("delete from basic where PORADI=2");
        printed.clear();
        s = runListCards(*m_dm, m_tmp->path(), m_dm->Basic, false, record);
        QCOMPARE(s.done, 2);
        QCOMPARE(s.problems.size(), 1);
        QVERIFY2(s.problems[0].startsWith("2:"), qPrintable(s.problems[0]));
    }

    // "Tisk protokolu" of the history window prints the row the user chose,
    // even when another accessory was inspected on the same day.
    void protocolOfTheChosenInspection()
    {
        m_db->exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) values "
                   "(2, 'R', '2024-03-10', '3', 'Nevyhovuje', 'Jan Cizí', 'Jiná firma s.r.o.')");
        QString printedText;
        rep::OutputBackend backend;
        backend.preview = [&](rep::TSestava &r) {
            const QString out = path("protocol.pdf");
            // the pages the preview would show
            const rep::TSestError e = r.exportPages("pdf", out, {1, 9999});
            printedText = pdfText(out);
            return e;
        };
        const rep::OutputBackend before = rep::outputBackend();
        rep::setOutputBackend(backend);
        m_dm->setSelectedCompany(1);
        app::MainState state(*m_dm);
        state.setRegister("Vázací prostředky");
        state.setKind("Vázací prostředky");
        state.refresh();
        QVERIFY(state.evidenceList()->locate("PORADI", 1));
        const auto target = state.prepareOpen();
        QVERIFY(target);
        registerAccessoryForms();
        TfVazaci card(*m_dm, *kindByForm(target->formClass));
        card.show();
        bool chosen = false;
        card.execHistory = [&](THistoryWindow &w) {
            // the older of the two inspections, the thorough one
            chosen = w.history().locate("DATUM", QDate(2024, 3, 10));
            if (chosen)
                TfVazaci::protocolPrinter()(card, w, 10);
            return 0;
        };
        card.PrubehrevClick();
        QVERIFY(chosen);
        rep::setOutputBackend(before);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
        QVERIFY2(printedText.contains("10.3.2024"), qPrintable(printedText));
        QVERIFY2(printedText.contains("R-001"), qPrintable(printedText));
        QVERIFY2(!printedText.contains("10.3.2026"), qPrintable(printedText));
        QVERIFY2(!printedText.contains("Jan Cizí"), qPrintable(printedText));
        QVERIFY2(!printedText.contains("Nevyhovuje"), qPrintable(printedText));
        card.CancelbtnClick();
    }

    // The card in the preview window, for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        rep::gui::installReportWindows();
        rep::setMessageHandler({});
        m_dm->BasicView.open();
        QVERIFY(m_dm->BasicView.locate("PORADI", 1));
        bool saved = false;
        QTimer::singleShot(0, this, [&] {
            auto grabPreview = [&] {
                if (auto *w = qobject_cast<rep::gui::TFormSestP *>(QApplication::activeModalWidget())) {
                    w->resize(900, 1000);
                    QTest::qWait(100);
                    saved = w->grab().save(dir + "/evidence-card-preview.png");
                    w->close();
                    return true;
                }
                return false;
            };
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [=] {
                if (grabPreview())
                    timer->deleteLater();
            });
            timer->start(50);
        });
        CardRun card(*m_dm, m_tmp->path());
        QCOMPARE(card.run(accessoryPicture(m_dm->BasicView), [](rep::TSestava &r) { return r.Preview(); }), rep::seOK);
        QVERIFY(saved);
    }
};

QTEST_MAIN(TstEvidenceCard)
#include "tst_evidencecard.moc"
