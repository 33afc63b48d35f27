// The person register of the main window: a double click opens the person
// form on the row, "Přidat nový" opens it on a new person ("Zrušit" leaves
// nothing behind), and "Školení" is offered on the persons' planning page.
#include "codepage.h"
#include "companydialogs.h"
#include "guitest.h"
#include "mainwindowtest.h"
#include "mainwindow.h"
#include "personform.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;

class TstPersonMain : public QObject, public DemoProgramFolder
{
    Q_OBJECT
    PromptRecorder m_prompts;

    std::unique_ptr<TF_Main> start() { return startMainWindow(this, m_tmp->path(), *m_dm, QStringLiteral("Osoby")); }
    int count(const QString &sql) { return m_db->scalar(sql).toInt(); }

private Q_SLOTS:
    void initTestCase() { tz::per::registerPersonForms(); }
    void init()
    {
        openDemo(QStringLiteral("personmain"));
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    // A double click opens "Lidé" on the person of the row.
    void doubleClickOpensThePerson_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("surname");
        QTest::newRow("first") << 0 << "Malý";
        QTest::newRow("second") << 1 << "Šťastný";
    }
    void doubleClickOpensThePerson()
    {
        QFETCH(int, row);
        QFETCH(QString, surname);
        auto w = start();
        w->evidenceGrid()->selectRow(row);
        QString shown, title;
        whenModal<tz::per::TfLide>(this, [&](tz::per::TfLide *f) {
            title = f->windowTitle();
            shown = qobject_cast<QLineEdit *>(f->fieldWidget(QStringLiteral("Prijmeni")))->text();
            f->SpeedButton2Click();
        });
        w->DBGrid1DblClick();
        QCOMPARE(title, QStringLiteral("Lidé"));
        QCOMPARE(shown, surname);
    }

    // "Přidat nový": "Zrušit" stores nothing, "OK" stores the person with a function.
    void newPerson_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Zrušit") << false;
        QTest::newRow("OK") << true;
    }
    void newPerson()
    {
        QFETCH(bool, ok);
        const int persons = count(QStringLiteral("select count(*) from l_basic"));
        const int functions = count(QStringLiteral("select count(*) from l_zarazeni"));
        auto w = start();
        bool opened = false;
        whenModal<tz::per::TfLide>(this, [&](tz::per::TfLide *f) {
            opened = true;
            qobject_cast<QLineEdit *>(f->fieldWidget(QStringLiteral("Prijmeni")))->setText(QStringLiteral("Nováková"));
            const int n = f->rowOf(QStringLiteral("V"));
            f->row(n).chb->setChecked(true);
            f->ChB1Click(n);
            f->row(n).pSkol->setText(QStringLiteral("10.1.2026"));
            if (ok)
                QVERIFY(f->SpeedButton1Click());
            else
                f->SpeedButton2Click();
        });
        w->PridatClick();
        QVERIFY(opened);
        QCOMPARE(count(QStringLiteral("select count(*) from l_basic")), persons + (ok ? 1 : 0));
        QCOMPARE(count(QStringLiteral("select count(*) from l_zarazeni")), functions + (ok ? 1 : 0));
        QCOMPARE(count(QStringLiteral("select count(*) from l_basic where Prijmeni='Nováková'")), ok ? 1 : 0);
    }

    // "Školení" is shown and usable on the persons' planning page.
    void trainingOnThePlanningPage()
    {
        auto w = start();
        w->show();
        w->SBPlanovaniClick();
        QPushButton *cmd = w->command(QStringLiteral("Skoleni"));
        QVERIFY(cmd->isVisible());
        QVERIFY(cmd->isEnabled());
        w->SBEvidenceClick();
        QVERIFY(!cmd->isVisible());
    }
};

QTEST_MAIN(TstPersonMain)
#include "tst_personmain.moc"
