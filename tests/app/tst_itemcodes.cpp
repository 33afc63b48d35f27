// Codes on items: finding an item by what a scanner reads ("find-code", the
// main window's search box), the label sheets of the shown list ("Tisk
// štítků", "labels") and the QR code of the evidence cards, read back with
// zbarimg where it is installed.
#include "../reports/barcodetestutil.h"
#include "cardprint.h"
#include "companydialogs.h"
#include "dataset.h"
#include "equipmentprint.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "itemcodes.h"
#include "mainwindow.h"
#include "pagerenderer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

namespace {

const QString kSumperk = QStringLiteral("Strojírny Šumperk a.s.");
const QString kTrinec = QStringLiteral("Ocelárna Třinec - válcovna");

QStringList matchesText(const std::vector<CodeMatch> &found)
{
    QStringList l;
    for (const CodeMatch &m : found)
        l << QStringLiteral("%1 %2 %3").arg(registerCode(m.reg)).arg(m.id).arg(m.evid);
    return l;
}

// Every code on the pages of a composed report.
QStringList decodePages(const tz::rep::PageStore &pages)
{
    QStringList all;
    for (int p = 0; p < pages.pageCount(); ++p)
        all << tzt::decodeBarcodes(tz::rep::renderPageImage(pages, p, 300));
    all.sort();
    return all;
}

} // namespace

class TstItemCodes : public QObject, DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;

    void execSql(const QString &sql)
    {
        tz::db::Dataset q(m_db.get());
        q.setSql(sql);
        q.execSql();
    }

private Q_SLOTS:
    void init()
    {
        openDemo(QStringLiteral("ic"));
        m_prompts.install();
    }
    void cleanup()
    {
        tz::rep::setOutputBackend({});
        closeDemo();
    }

    // What a scanner types: the whole code of a label, the evidence number of
    // a one-dimensional code, in another letter case, with the line end.
    void findByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("label of a chain") << "R-001 | " + kSumperk << QStringList{"vp 1 R-001"};
        QTest::newRow("label of a crane") << "MJ-01 | " + kSumperk << QStringList{"zz 1 MJ-01"};
        QTest::newRow("evidence number only") << "T-03" << QStringList{"vp 5 T-03"};
        QTest::newRow("letter case and line end") << " mj-01 |  strojírny šumperk a.s.\r\n" << QStringList{"zz 1 MJ-01"};
        QTest::newRow("company renamed since") << "ZD-05 | Válcovna Třinec" << QStringList{"zz 2 ZD-05"};
        QTest::newRow("unknown number") << "R-999 | " + kSumperk << QStringList{};
        QTest::newRow("empty") << " | " + kSumperk << QStringList{};
    }

    void findByCode()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        QCOMPARE(matchesText(findItemsByCode(*m_dm, code)), expected);
    }

    // Two companies with the same evidence number: the company of the code
    // decides; a code without one names both.
    void sameNumberInTwoCompanies()
    {
        execSql(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C) values (2, 50, 'R', 2, 'R-001')"));
        QCOMPARE(matchesText(findItemsByCode(*m_dm, QStringLiteral("R-001"))), (QStringList{"vp 1 R-001", "vp 50 R-001"}));
        QCOMPARE(matchesText(findItemsByCode(*m_dm, "R-001 | " + kTrinec)), QStringList{"vp 50 R-001"});
        QCOMPARE(matchesText(findItemsByCode(*m_dm, "R-001 | " + kSumperk)), QStringList{"vp 1 R-001"});
    }

    void findCodeCommand()
    {
        QProcess p;
        p.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("find-code"), m_tmp->path(), "MJ-01 | " + kSumperk});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("zz\t1\tMJ-01\n"));
        p.start(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("find-code"), m_tmp->path(), QStringLiteral("X-404")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("X-404")) && err.contains(QStringLiteral("nebyla nalezena")), qPrintable(err));
    }

    // A label shows the item as stored: the kind's name, the capacity with its
    // unit, the earliest next inspection, the company.
    void labelItemsOfAList()
    {
        tz::db::Dataset list(m_db.get());
        list.setSql(QStringLiteral("Select PORADI from basic where PORADI in (1, 6) order by PORADI"));
        list.open();
        const std::vector<LabelItem> acc = labelItems(*m_dm, list, CodeRegister::Accessories);
        QCOMPARE(int(acc.size()), 2);
        QCOMPARE(acc[0].evid, QStringLiteral("R-001"));
        QCOMPARE(acc[0].kind, QStringLiteral("Řetězy, Dvoupramenný"));
        QCOMPARE(acc[0].capacity, QStringLiteral("6300 kg"));
        QCOMPARE(acc[0].company, kSumperk);
        QCOMPARE(acc[1].nextDate, QString());   // a clamp without planned inspections
        tz::db::Dataset zz(m_db.get());
        zz.setSql(QStringLiteral("Select Poradi from zz_basic where Poradi=1"));
        zz.open();
        const std::vector<LabelItem> eq = labelItems(*m_dm, zz, CodeRegister::Equipment);
        QCOMPARE(int(eq.size()), 1);
        QCOMPARE(eq[0].capacity, QStringLiteral("12,5 t"));
        QCOMPARE(eq[0].nextDate, QStringLiteral("1.12.2026"));   // the examination comes first
    }

    // The label sheet of a register: every label's QR code reads back as
    // its item's code.
    void labelSheetReadsBack()
    {
        tz::db::Dataset list(m_db.get());
        list.setSql(QStringLiteral("Select Poradi from zz_basic order by Poradi"));
        list.open();
        const std::vector<LabelItem> items = labelItems(*m_dm, list, CodeRegister::Equipment);
        QVERIFY(items.size() >= 3);
        QStringList expected;
        for (const LabelItem &l : items)
            expected << itemCodeText(l.evid, l.company);
        expected.sort();
        LabelRun run(*m_dm, m_tmp->path());
        QStringList decoded;
        QCOMPARE(run.run(items, [&](tz::rep::TSestava &rep) {
                     const tz::rep::TSestError e = rep.run();
                     if (!tzt::zbarimgPath().isEmpty())
                         decoded = decodePages(rep.pages);
                     return e;
                 }),
                 tz::rep::seOK);
        QCOMPARE(run.problem(), QString());
        QCOMPARE(run.run({}, [](tz::rep::TSestava &) { return tz::rep::seOK; }), tz::rep::seJina);
        QVERIFY(!run.problem().isEmpty());
        if (tzt::zbarimgPath().isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes are not read back");
        QCOMPARE(decoded, expected);
    }

    // The installed evidence cards carry the item's QR code.
    void cardsCarryTheirCode()
    {
        tz::rep::PageStore accessoryCard, equipmentCard;
        m_dm->setSelectedCompany(999);
        m_dm->BasicView.open();
        QVERIFY(m_dm->BasicView.locate(QStringLiteral("PORADI"), 1));
        tz::acc::CardRun acc(*m_dm, m_tmp->path());
        QCOMPARE(acc.run(QImage(), [&](tz::rep::TSestava &rep) {
                     const tz::rep::TSestError e = rep.run();
                     accessoryCard = rep.pages;
                     return e;
                 }),
                 tz::rep::seOK);
        m_dm->ZZBasicView.open();
        QVERIFY(m_dm->ZZBasicView.locate(QStringLiteral("Poradi"), 1));
        tz::eq::CardRun eq(*m_dm, m_tmp->path());
        QCOMPARE(eq.run(QImage(), [&](tz::rep::TSestava &rep) {
                     const tz::rep::TSestError e = rep.run();
                     equipmentCard = rep.pages;
                     return e;
                 }),
                 tz::rep::seOK);
        QVERIFY(accessoryCard.messages.isEmpty());
        const QString shots = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(tz::rep::renderPageImage(accessoryCard, 0, 110).save(shots + QStringLiteral("/evidence-card-qr.png")));
        if (tzt::zbarimgPath().isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed: the codes are not read back");
        QCOMPARE(decodePages(accessoryCard), QStringList{"R-001 | " + kSumperk});
        QCOMPARE(decodePages(equipmentCard), QStringList{"MJ-01 | " + kSumperk});
    }

    // The main window: "Tisk štítků" for accessories and equipment only, over
    // the rows shown; the search box opens the card of a scanned item, also in
    // the other register.
    void mainWindow()
    {
        const auto window = startMainWindow(this, m_tmp->path(), *m_dm);
        TF_Main &w = *window;
        w.SBRegisterClick(1);
        QPushButton *labels = w.command(QStringLiteral("TiskStitku"));
        QVERIFY(labels && labels->isVisibleTo(&w) && labels->isEnabled());
        QStringList previewed;
        int labelCount = 0;
        tz::rep::setOutputBackend({.preview = [&](tz::rep::TSestava &rep) {
            labelCount = rep.dataSource->isOpen() ? static_cast<tz::rep::MemoryDataSource *>(rep.dataSource)->rowCount() : -1;
            if (!tzt::zbarimgPath().isEmpty())
                previewed = decodePages(rep.pages);
            return tz::rep::seOK;
        }});
        labels->click();
        QCOMPARE(labelCount, w.state().recordCount());   // company 1's accessories
        if (!tzt::zbarimgPath().isEmpty())
            QCOMPARE(previewed.size(), labelCount);
        w.SBRegisterClick(3);
        QVERIFY(!labels->isVisibleTo(&w));

        // a scanned crane label opens the crane's card in its register
        auto *box = w.findChild<QLineEdit *>(QStringLiteral("HledatKod"));
        QVERIFY(box);
        bool opened = false;
        int openedOn = -1;
        whenModal<QDialog>(this, [&](QDialog *d) {
            opened = true;
            openedOn = w.state().evidenceList()->value(QStringLiteral("Poradi")).toInt();
            d->reject();
        });
        QTest::keyClicks(box, QStringLiteral("MJ-01"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(opened);
        QCOMPARE(openedOn, 1);
        QCOMPARE(w.state().registerName(), app::MainState::registerNames()[1]);
        QVERIFY(box->text().isEmpty());

        // an unknown code and an item of another company are told, nothing opens
        m_prompts.messages.clear();
        w.HledatKodClick(QStringLiteral("NIC-1"));
        w.HledatKodClick(QStringLiteral("ZD-05"));
        QCOMPARE(m_prompts.messages.size(), 2);
        QVERIFY(m_prompts.messages[0].contains(QStringLiteral("nebyla nalezena")));
        QVERIFY(m_prompts.messages[1].contains(kTrinec));
    }
};

QTEST_MAIN(TstItemCodes)
#include "tst_itemcodes.moc"
