// "Tisk přehledu" of the main window on the demo data: which definition runs,
// over which list, with which labels and parameter; the installed overview
// definitions themselves.
#include "companydialogs.h"
#include "datadir.h"
#include "mainwindow.h"
#include "overviewprint.h"
#include "prompts.h"
#include "sestava.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

namespace {

// Records what the replaced preview received on its latest run. runs counts the calls, so a test
// can tell "printed once" from "never printed". texts holds only the first page, while allTexts
// collects the texts of every page for counts that span pages.
struct Shown {
    int runs = 0;
    QString definition;
    QStringList params;
    QStringList labels;
    QStringList texts;   // page 1, top to bottom, left to right
    QStringList allTexts;   // every page, in the order of the pages
    int pages = 0;
};

} // namespace

// Each test gets a fresh temporary program folder holding the demo data and copies of the
// installed pvp.pts and pzz.pts. The preview output backend is replaced, so printing opens no
// window and only fills m_shown. Messages from the report engine are gathered in m_engineMessages.
class TstOverviewPrint : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::TDM> m_dm;
    QStringList m_engineMessages;
    Shown m_shown;

    // Opens the main window and answers its company choice. A company of 999 picks all companies
    // through VseClick; any other number selects that company and opens it.
    std::unique_ptr<TF_Main> start(int company)
    {
        auto w = std::make_unique<TF_Main>(app::ProgramFolder(m_tmp->path()), *m_dm);
        // A timer polls every 10 ms for the modal TFSelFirma. It is started before FormShow, so it
        // fires while that dialog is up. It stops and deletes itself at the first dialog it finds,
        // so later company dialogs are not answered.
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [timer, company] {
            if (auto *d = qobject_cast<TFSelFirma *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                if (company == 999) {
                    d->VseClick();
                } else {
                    QVERIFY(d->selectCompany(company));
                    d->OtevritClick();
                }
            }
        });
        timer->start();
        w->FormShow();
        return w;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every test, so each test starts from unchanged demo data and an empty
        // m_shown.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<db::Database>(QStringLiteral("ov"));
        app::openDataDirectory(*m_db, app::ProgramFolder(m_tmp->path()), true);
        db::loadDemoData(*m_db);
        m_dm = std::make_unique<db::TDM>(m_db.get());
        QDir().mkpath(m_tmp->filePath("reports"));
        // Only these two definitions are copied into reports. missingDefinition removes pvp.pts
        // again to test the case where it is absent.
        for (const char *f : {"pvp.pts", "pzz.pts"})
            QVERIFY(QFile::copy(QStringLiteral(TZ_INSTALL_REPORTS "/") + f, m_tmp->filePath(QStringLiteral("reports/") + f)));
        // Questions are answered Yes and messages are swallowed, so no modal box stops the test.
        prompts().question = [](QWidget *, const QString &, const QString &, bool) { return true; };
        prompts().message = [](QWidget *, const QString &, const QString &, int) {};
        m_engineMessages.clear();
        // Engine messages are only recorded. Most tests expect this list to stay empty after a
        // print.
        rep::setMessageHandler([this](rep::MessageKind, const QString &, const QString &text) {
            m_engineMessages << text;
            return false;
        });
        m_shown = {};
        rep::OutputBackend b;
        // Stands in for the preview window and copies out what the definition produced.
        b.preview = [this](rep::TSestava &r) {
            ++m_shown.runs;
            m_shown.definition = r.DefinitionFileName();
            m_shown.params = r.Parametry;
            m_shown.labels = r.fieldLabels;
            m_shown.pages = r.pages.pageCount();
            // each page top to bottom, left to right; a wrapped head as one text
            for (int page = 0; page < r.pages.pageCount(); ++page) {
                std::vector<std::pair<QPoint, QString>> placed;
                for (const rep::OutputElement &o : r.pages.pages[size_t(page)].elements)
                    if (o.isText() && !o.lines.empty()) {
                        QStringList lines;
                        for (const rep::TextLine &l : o.lines)
                            lines << l.text.trimmed();
                        placed.push_back({QPoint(o.box.left(), o.box.top()), lines.join(u' ')});
                    }
                // Sorts by top, then by left; stable_sort keeps the engine's order for equal
                // positions. For example, texts at (50,100), (20,100) and (10,80) come out as
                // (10,80), (20,100), (50,100). This ordering lets a row of column heads be read as
                // consecutive entries.
                std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) {
                    return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
                });
                for (const auto &p : placed) {
                    if (page == 0)
                        m_shown.texts << p.second;
                    m_shown.allTexts << p.second;
                }
            }
            return rep::seOK;
        };
        rep::setOutputBackend(b);
    }
    // The backend and the message handler both capture this, so they are cleared first. m_dm holds
    // a pointer to m_db, so it is reset before the database.
    void cleanup()
    {
        rep::setOutputBackend({});
        rep::setMessageHandler({});
        m_dm.reset();
        m_db.reset();
        m_tmp.reset();
    }

    // Each row gives a register name, the definition file expected for it and its labels. An empty
    // file means overviewFor must find no overview for that register.
    void definitionsOfTheRegisters_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("labels");   // field=label
        QTest::newRow("accessories") << QStringLiteral("Vázací prostředky") << "pvp.pts"
                                     << QStringList{"Firma=Firma", "D=Druh", "POPIS=Popis", QStringLiteral("OZNACENI=Označení"),
                                                    QStringLiteral("EVID_C=Evidenční č."),
                                                    QStringLiteral("DAT_PLAN_1=Příští prohlídka"),
                                                    QStringLiteral("DAT_PLAN_3=Příští důkladná")};
        QTest::newRow("equipment") << QStringLiteral("Zdvihací zařízení") << "pzz.pts"
                                   << QStringList{"Firma=Firma", QStringLiteral("Typ_Zar=Druh zařízení"), "Max_nosnost=Nosnost",
                                                  QStringLiteral("EVID_C=Evidenční č."),
                                                  QStringLiteral("Next_Inspekce=Příští inspekce"),
                                                  QStringLiteral("Next_Revize=Příští revize"),
                                                  QStringLiteral("Next_RevZk=Příští rev.zkouška")};
        QTest::newRow("persons") << "Osoby" << "" << QStringList{};
        QTest::newRow("constructions") << QStringLiteral("Ocelové konstrukce") << "" << QStringList{};
        QTest::newRow("fall protection") << "OPPP" << "" << QStringList{};
    }
    void definitionsOfTheRegisters()
    {
        QFETCH(QString, reg);
        QFETCH(QString, file);
        QFETCH(QStringList, labels);
        // Registers without an overview yield no value, so has_value must match whether a file was
        // expected.
        const std::optional<OverviewDefinition> d = overviewFor(reg);
        QCOMPARE(d.has_value(), !file.isEmpty());
        if (d) {
            QCOMPARE(d->file, file);
            QStringList got;
            // Labels are compared as an ordered list, so the definition's order of fields matters
            // as well as its contents.
            for (const auto &[field, label] : d->labels)
                got << field + u'=' + label;
            QCOMPARE(got, labels);
        }
    }

    void accessoryEvidence()
    {
        // Starts with all companies, so all six demo accessories are listed.
        auto w = start(999);
        w->SBRegisterClick(1);
        // The grid's field titles are saved before printing. They are compared afterwards to show
        // that the overview's labels do not replace the grid's own.
        QStringList gridTitles;
        for (int i = 0; i < m_dm->Basic.fieldCount(); ++i)
            gridTitles << m_dm->Basic.fieldAt(i)->label();
        m_dm->Basic.moveTo(3);
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 1);
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QCOMPARE(m_shown.definition, m_tmp->filePath("reports/pvp.pts"));
        QCOMPARE(m_shown.params, QStringList{w->companyText()});
        QCOMPARE(m_shown.pages, 1);
        // the column heads are the overview's labels, in the definition's order
        const QStringList heads = {"Firma", "Druh", "Popis", QStringLiteral("Označení"), QStringLiteral("Evidenční č."),
                                   QStringLiteral("Příští prohlídka"), QStringLiteral("Příští důkladná")};
        // The heads are located by the first "Firma" text; with the sort, the seven heads of one
        // row follow it in order.
        const qsizetype at = m_shown.texts.indexOf("Firma");
        QVERIFY(at >= 0);
        QCOMPARE(m_shown.texts.mid(at, 7), heads);
        for (const char *evc : {"R-001", "R-002", "L-014", "X-120", "T-03", "S-07"})
            QVERIFY2(m_shown.texts.contains(QString::fromLatin1(evc)), evc);
        QVERIFY(m_shown.texts.contains(QStringLiteral("10.3.2027")));
        // The text placed right after "Počet položek:" is the printed count, which is 6 for the
        // demo accessories.
        QCOMPARE(m_shown.texts.at(m_shown.texts.indexOf(QStringLiteral("Počet položek:")) + 1), QStringLiteral("6"));
        // the grid keeps its own titles, and the list its row
        QStringList after;
        for (int i = 0; i < m_dm->Basic.fieldCount(); ++i)
            after << m_dm->Basic.fieldAt(i)->label();
        QCOMPARE(after, gridTitles);
        // The list must still be on record 3 after printing, the row chosen before.
        QCOMPARE(m_dm->Basic.recNo(), 3);
    }

    void accessoryKindAndCompany()
    {
        // one company and one kind: exactly the rows shown
        auto w = start(1);
        w->SBRegisterClick(1);
        // Kind 0 with company 1 leaves only R-001 and R-002, so the count after "Počet položek:"
        // is 2.
        w->SBDruhClick(0);   // Řetězy
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 1);
        QVERIFY(m_shown.texts.contains("R-001"));
        QVERIFY(m_shown.texts.contains("R-002"));
        QVERIFY(!m_shown.texts.contains("L-014"));
        QCOMPARE(m_shown.texts.at(m_shown.texts.indexOf(QStringLiteral("Počet položek:")) + 1), QStringLiteral("2"));
        // The single parameter carries the chosen company's name.
        QVERIFY(m_shown.params.first().contains(QStringLiteral("Strojírny Šumperk a.s.")));
    }

    // The count under the overview is the number of rows printed, also of
    // rows without an evidence number, on every page.
    void countIsTheRowsPrinted_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("before");   // rows of the demo data
        QTest::newRow("accessories") << 1
                                     << "insert into basic (Firma, PORADI, DRUH, POPIS) values (1, :n, 'R', :popis)" << 6;
        QTest::newRow("equipment") << 2 << "insert into zz_basic (Firma, Poradi, Druh, Typ_Zar) values (1, :n, '1', :popis)" << 0;
    }
    void countIsTheRowsPrinted()
    {
        QFETCH(int, reg);
        QFETCH(QString, insert);
        QFETCH(int, before);
        // 130 extra rows force more than two pages. Each description is numbered with three
        // digits, e.g. i=7 gives "Bez čísla 007", so the 130 texts are distinct and filter finds
        // each one once.
        constexpr int added = 130;
        for (int i = 0; i < added; ++i)
            m_db->exec(insert, db::Params{{"n", 500 + i}, {"popis", QStringLiteral("Bez čísla %1").arg(i, 3, 10, QLatin1Char('0'))}});
        auto w = start(999);
        w->SBRegisterClick(reg);
        const int listed = w->state().evidenceList()->recordCount();
        // Only for accessories is the listed count checked against the demo rows plus those added.
        // For equipment, the printed count is compared with whatever the list holds.
        if (reg == 1)
            QCOMPARE(listed, before + added);
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 1);
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        QVERIFY(m_shown.pages > 2);
        // lastIndexOf finds the count printed after the last rows; the entry that follows it is
        // the number.
        const qsizetype at = m_shown.allTexts.lastIndexOf(QStringLiteral("Počet položek:"));
        QVERIFY(at >= 0);
        QCOMPARE(m_shown.allTexts.filter(QStringLiteral("Bez čísla")).size(), added);
        QCOMPARE(m_shown.allTexts.at(at + 1), QString::number(listed));
    }

    void equipmentEvidenceAndPlanning()
    {
        auto w = start(999);
        w->SBRegisterClick(2);
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 1);
        QCOMPARE(m_shown.definition, m_tmp->filePath("reports/pzz.pts"));
        QVERIFY(m_shown.texts.contains(QStringLiteral("Druh zařízení")));
        QVERIFY(m_shown.texts.contains(QStringLiteral("Příští rev.zkouška")));
        QVERIFY(m_shown.texts.contains(QStringLiteral("Mostový")));
        QVERIFY(m_shown.texts.contains(QStringLiteral("12500")));
        QVERIFY(m_shown.texts.contains("MJ-01"));

        // the planning list prints through its own definition: its next dates
        // and their state, the company and the plan day; not the evidence's
        // kind of equipment and capacity, which the planning list lacks
        w->SBPlanovaniClick();
        // Cleared so that runs, texts and params describe only the planning print.
        m_shown = {};
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 1);
        QVERIFY2(m_engineMessages.isEmpty(), qPrintable(m_engineMessages.join('\n')));
        // Only the file name is compared, not the folder the plan definition is found in.
        QCOMPARE(QFileInfo(m_shown.definition).fileName(), QStringLiteral("plzz.pts"));
        QVERIFY(!m_shown.texts.contains(QStringLiteral("Druh zařízení")));
        QVERIFY(!m_shown.texts.contains(QStringLiteral("Nosnost")));
        QVERIFY(!m_shown.texts.contains(QStringLiteral("12500")));
        QVERIFY(m_shown.texts.contains(QStringLiteral("Příští revize")));
        QVERIFY(m_shown.texts.contains(QStringLiteral("Stav")));
        // Checked in the labels rather than in the printed texts.
        QVERIFY(m_shown.labels.contains(QStringLiteral("Příští elektrorevize")));
        QCOMPARE(m_shown.params.size(), 1);
        // The parameter names the plan day in the d.M.yyyy form, e.g. 2.1.2040.
        QVERIFY2(m_shown.params.first().contains(QStringLiteral("plánováno ke dni %1").arg(w->state().planDate().toString("d.M.yyyy"))),
                 qPrintable(m_shown.params.first()));
    }

    void otherRegistersPrintNothing()
    {
        auto w = start(999);
        // Register 3 has no overview, so printing must neither run a definition nor raise an
        // engine message.
        w->SBRegisterClick(3);
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 0);
        QVERIFY(m_engineMessages.isEmpty());
    }

    void missingDefinition()
    {
        QVERIFY(QFile::remove(m_tmp->filePath("reports/pvp.pts")));
        // With pvp.pts removed from the program folder, a copy beside the application takes
        // precedence if it exists. In that case only the folder chosen is checked and the test
        // ends there.
        const QString dir = overviewReportDir(m_tmp->path(), QStringLiteral("pvp.pts"));
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("reports");
        if (QFileInfo::exists(beside + "/pvp.pts")) {
            // installed beside the programs: that one is used
            QCOMPARE(dir, beside);
            return;
        }
        // Otherwise the program folder's reports are still named. Printing then runs nothing and
        // gives exactly one message about the missing definition.
        QCOMPARE(dir, m_tmp->filePath("reports"));
        auto w = start(999);
        w->SBRegisterClick(1);
        w->TiskPrehleduClick();
        QCOMPARE(m_shown.runs, 0);
        QCOMPARE(m_engineMessages.size(), 1);
        QVERIFY(m_engineMessages[0].startsWith(QStringLiteral("Nebyl nalezen soubor s předlohou tiskové sestavy")));
    }
};

QTEST_MAIN(TstOverviewPrint)
#include "tst_overviewprint.moc"
