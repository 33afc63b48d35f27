// The person form offscreen: a new person stored with a function, an edit of
// a stored person, "Zrušit" on a new person, malformed dates refused, the
// certificate dialog on the right row, and the form reached by its class name.
#include "dates.h"
#include "guitest.h"
#include "personform.h"
#include "personrules.h"
#include "recordforms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using namespace tz::per;
using tz::db::Params;

// Turns a day.month.year literal into a QDate with tz::parseDate, so the expected dates in the
// data rows below read like the dates typed into the form.
static QDate d(const char *text)
{
    return tz::parseDate(QString::fromLatin1(text));
}

// Each slot runs on a fresh demo database that init opens and cleanup closes. m_dm and m_db come
// from DemoProgramFolder, and m_prompts collects the messages the form shows so a test can count
// them and read their text.
class TstPersonForm : public QObject, public DemoProgramFolder
{
    Q_OBJECT

    PromptRecorder m_prompts;

    // The persons dataset the form edits; openSet, openPerson and openNew all position this set
    // before a form is built on it.
    tz::db::Dataset &ds() { return m_dm->LBasicView; }

    void openSet()
    {
        // The set is closed first so that the parameters set next are the ones used when it is
        // reopened.
        ds().close();
        ds().setParam(QStringLiteral("_firma"), 1);
        ds().setParam(QStringLiteral("_firma2"), 999);
        ds().open();
    }
    // Returns nullptr when no row has the given Os_id, so callers check the result with QVERIFY
    // before using it. The form is built only after locate, so it opens on the located row.
    std::unique_ptr<TfLide> openPerson(int osId)
    {
        openSet();
        if (!ds().locate(QStringLiteral("Os_id"), osId))
            return nullptr;
        return std::make_unique<TfLide>(*m_dm);
    }
    std::unique_ptr<TfLide> openNew()
    {
        // carryOver().firma is set to 1 before the append, the same value openSet gives the _firma
        // parameter.
        m_dm->carryOver().firma = 1;
        openSet();
        // The append happens before the form is constructed, so the form is built on a record
        // already in insert state.
        ds().append();
        return std::make_unique<TfLide>(*m_dm);
    }
    static void setText(TfLide &f, const char *field, const QString &text)
    {
        // If the field has no QLineEdit, QVERIFY marks the test failed and returns from this
        // helper only; the calling test goes on but is already failed.
        auto *e = qobject_cast<QLineEdit *>(f.fieldWidget(QLatin1String(field)));
        QVERIFY(e);
        e->setText(text);
    }
    // Types a last training date as the user does: enter, type, leave.
    static void typeLastTraining(TfLide &f, int n, const QString &text)
    {
        // The enter handler runs before the text changes and the exit handler after it, so the
        // exit sees both the earlier and the typed date. The "same last training" row of
        // editStoredPerson depends on this order to leave the next date unchanged.
        f.MEPSkolEnter(n);
        f.row(n).pSkol->setText(text);
        f.MEPSkolExit(n);
    }
    // Reads the first value of the query as an int; p defaults to no bound parameters.
    int count(const QString &sql, const Params &p = {}) { return m_db->scalar(sql, p).toInt(); }

private Q_SLOTS:
    void init()
    {
        // Each test and each data row gets its own demo copy, so rows stored or deleted by one run
        // never reach the next. The prompt recorder is installed after the database is open.
        openDemo(QStringLiteral("personform"));
        m_prompts.install();
    }
    void cleanup() { closeDemo(); }

    // A date typed into an empty last-training edit gives the next training,
    // today's date as well.
    void newPersonStored_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("next");
        const QDate today = QDate::currentDate();
        // The expected next date is computed with tz::monthStep, so this row gives the same result
        // on any day the test is run.
        QTest::newRow("today") << today << 12 << tz::monthStep(today, 12);
        // February 2006 has no 31st, so six months after 31.08.2005 is cut back to 28.02.2006.
        QTest::newRow("end of August, 6 months") << d("31.08.2005") << 6 << d("28.02.2006");
        // An interval of 0 gives no next date, so the next-training edit must stay empty (see the
        // comparison below).
        QTest::newRow("no interval, no next date") << d("01.03.2026") << 0 << QDate();
    }
    void newPersonStored()
    {
        QFETCH(QDate, last);
        QFETCH(int, months);
        QFETCH(QDate, next);
        // The count is taken first, so the check for one more row does not depend on how many
        // persons the demo data holds.
        const int before = count(QStringLiteral("select count(*) from l_basic"));
        auto f = openNew();
        // The apostrophe in the surname must survive storing; the lookup below uses a bound
        // parameter to find the row again.
        setText(*f, "Prijmeni", QStringLiteral("O'Brien"));
        setText(*f, "Jmeno", QStringLiteral("Jiří"));
        // rowOf gives a negative index when the code is not offered on the form, so the index is
        // checked before row(n) is used.
        const int n = f->rowOf(QStringLiteral("J"));
        QVERIFY(n >= 0);
        f->row(n).chb->setChecked(true);
        // ChB1Click is called directly after setChecked as the form's click handler; after it the
        // row's panel must be visible.
        f->ChB1Click(n);
        QVERIFY(!f->row(n).panel->isHidden());
        f->row(n).iSkol->setValue(months);
        typeLastTraining(*f, n, tz::formatDate2(last));
        // For the "no interval" row next is invalid, so an empty text is expected instead of a
        // formatted date.
        QCOMPARE(f->row(n).dSkol->text(), next.isValid() ? tz::formatDate(next) : QString());
        // SpeedButton1Click returns true only when the record was stored; the dialog result must
        // then be Accepted.
        QVERIFY(f->SpeedButton1Click());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        // A successful save shows no message at all.
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from l_basic")), before + 1);
        const int osId = m_db->scalar(QStringLiteral("select Os_id from l_basic where Prijmeni=:p"),
                                      Params{{"p", QStringLiteral("O'Brien")}}).toInt();
        QVERIFY(osId > 0);
        const QVector<FunctionRow> rows = readFunctionRows(*m_db, osId);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].druh, QStringLiteral("J"));
        QCOMPARE(rows[0].skoleni, last);
        QCOMPARE(rows[0].skoleniPlan, next);
        QCOMPARE(rows[0].skoleniInterval, months);
        // No check date was typed, so the stored medical check must stay empty.
        QCOMPARE(rows[0].prohlidka, QDate());
    }

    // A stored person: what the form shows on opening, and what each change stores.
    void editStoredPerson_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QDate>("nextTrainingV");
        // Person 1 holds J and V; V's stored last training is 15.11.2025 with a 12-month interval,
        // so its next training stays 15.11.2026 unless the last date changes.
        QTest::newRow("uncheck a function") << "uncheckJ" << QStringList{"V"} << d("15.11.2026");
        // 28.02.2026 plus 12 months gives 28.02.2027, which replaces the stored next date.
        QTest::newRow("new last training") << "trainV" << QStringList{"J", "V"} << d("28.02.2027");
        // Retyping the stored date 15.11.2025 counts as no change, so the stored next date is
        // kept.
        QTest::newRow("same last training leaves the next") << "sameV" << QStringList{"J", "V"} << d("15.11.2026");
        // The expected codes are listed in the order readFunctionRows returns them.
        QTest::newRow("check another function") << "checkR" << QStringList{"J", "R", "V"} << d("15.11.2026");
    }
    void editStoredPerson()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, functions);
        QFETCH(QDate, nextTrainingV);
        auto f = openPerson(1);
        QVERIFY(f);
        const int v = f->rowOf(QStringLiteral("V"));
        const int j = f->rowOf(QStringLiteral("J"));
        const int r = f->rowOf(QStringLiteral("R"));
        // The state of the form on opening is checked before any change, so every data row starts
        // from the same known form.
        QVERIFY(f->row(v).chb->isChecked());
        QVERIFY(f->row(j).chb->isChecked());
        QVERIFY(!f->row(r).chb->isChecked());
        QVERIFY(f->row(r).panel->isHidden());
        QCOMPARE(f->row(v).prukaz->text(), QStringLiteral("V-1021"));
        QCOMPARE(f->row(v).pSkol->text(), QStringLiteral("15.11.2025"));
        QCOMPARE(f->row(v).iSkol->value(), 12);
        QCOMPARE(f->row(v).iProh->value(), 36);
        // Each data row names one change; a name that matches none leaves only the city change
        // below.
        if (change == QLatin1String("uncheckJ")) {
            f->row(j).chb->setChecked(false);
            f->ChB1Click(j);
        } else if (change == QLatin1String("trainV")) {
            typeLastTraining(*f, v, QStringLiteral("28.02.2026"));
        } else if (change == QLatin1String("sameV")) {
            typeLastTraining(*f, v, QStringLiteral("15.11.2025"));
        } else if (change == QLatin1String("checkR")) {
            f->row(r).chb->setChecked(true);
            f->ChB1Click(r);
        }
        // The city is changed in every row so that the person's own record is saved along with the
        // function rows.
        setText(*f, "Mesto", QStringLiteral("Mohelnice"));
        QVERIFY(f->SpeedButton1Click());
        QCOMPARE(m_db->scalar(QStringLiteral("select Mesto from l_basic where Os_id=1")).toString(), QStringLiteral("Mohelnice"));
        QStringList codes;
        for (const FunctionRow &x : readFunctionRows(*m_db, 1))
            codes << x.druh;
        QCOMPARE(codes, functions);
        const QVector<FunctionRow> rows = readFunctionRows(*m_db, 1);
        for (const FunctionRow &x : rows)
            if (x.druh == QLatin1String("V")) {
                QCOMPARE(x.skoleniPlan, nextTrainingV);
                // The certificate number V-1021 must survive every kind of save.
                QCOMPARE(x.cert.prukaz, QStringLiteral("V-1021"));
            }
    }

    // "Zrušit" on a new person stores nothing: no person, no function row.
    void cancelNewPerson()
    {
        const int persons = count(QStringLiteral("select count(*) from l_basic"));
        // Both tables are counted before the form opens, so the checks below catch a stray person
        // and a stray function row separately.
        const int functions = count(QStringLiteral("select count(*) from l_zarazeni"));
        auto f = openNew();
        setText(*f, "Prijmeni", QStringLiteral("Zrušený"));
        const int n = f->rowOf(QStringLiteral("V"));
        f->row(n).chb->setChecked(true);
        f->ChB1Click(n);
        f->row(n).iSkol->setValue(12);
        typeLastTraining(*f, n, QStringLiteral("01.01.2026"));
        // SpeedButton2Click is the "Zrušit" button; the result asserted after it is 2.
        f->SpeedButton2Click();
        QCOMPARE(f->result(), 2);
        // The dataset must have left its edit state, so the appended record is dropped rather than
        // left pending.
        QVERIFY(!ds().isEditing());
        QCOMPARE(count(QStringLiteral("select count(*) from l_basic")), persons);
        QCOMPARE(count(QStringLiteral("select count(*) from l_zarazeni")), functions);
    }

    // A date that is not a date is refused with a Czech message naming the
    // field; nothing is stored and the form stays open.
    void malformedDateRefused_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        // 31.02.2026 names a day that does not exist; each row also gives the field label the
        // message must contain.
        QTest::newRow("last training") << "pSkol" << "31.02.2026" << "Poslední školení – Vazači";
        // 1.13.2026 has no such month.
        QTest::newRow("next check") << "dProh" << "1.13.2026" << "Příští lékařská prohlídka – Vazači";
        QTest::newRow("birth date") << "datnar" << "xx.01.1980" << "Datum narození";
    }
    void malformedDateRefused()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QFETCH(QString, named);
        // The stored city and function rows are read before the form opens, so after the refused
        // save the test can show that nothing was written, the changed city included.
        const QString cityBefore = m_db->scalar(QStringLiteral("select Mesto from l_basic where Os_id=1")).toString();
        const QVector<FunctionRow> rowsBefore = readFunctionRows(*m_db, 1);
        auto f = openPerson(1);
        QVERIFY(f);
        const int v = f->rowOf(QStringLiteral("V"));
        setText(*f, "Mesto", QStringLiteral("Jinde"));
        // The date edits are filled directly here, without the enter and exit handlers, so the
        // malformed text reaches the save unchanged.
        if (where == QLatin1String("pSkol"))
            f->row(v).pSkol->setText(text);
        else if (where == QLatin1String("dProh"))
            f->row(v).dProh->setText(text);
        else
            setText(*f, "datnar", text);
        // The save must fail and leave the form open with result 0.
        QVERIFY(!f->SpeedButton1Click());
        QCOMPARE(f->result(), 0);
        // Exactly one message, naming the field and saying the text is not a valid date.
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages[0].contains(named), qPrintable(m_prompts.messages[0]));
        QVERIFY(m_prompts.messages[0].contains(QStringLiteral("není platné datum")));
        QCOMPARE(m_db->scalar(QStringLiteral("select Mesto from l_basic where Os_id=1")).toString(), cityBefore);
        QCOMPARE(readFunctionRows(*m_db, 1), rowsBefore);
        // The form is still open after the refused save, so it is closed with "Zrušit".
        f->SpeedButton2Click();
    }

    // Two function rows without certificate numbers: the dialog edits the
    // row of the function it was opened on.
    void certificateDialogEditsItsRow_data()
    {
        QTest::addColumn<QString>("druh");
        QTest::addColumn<QString>("other");
        // Both orders are run, so a dialog that always wrote to the first or always to the second
        // row would fail one of them.
        QTest::newRow("Jeřábníci") << "J" << "V";
        QTest::newRow("Vazači") << "V" << "J";
    }
    void certificateDialogEditsItsRow()
    {
        QFETCH(QString, druh);
        QFETCH(QString, other);
        // Clearing person 1's certificate numbers leaves both rows without a number, so they can
        // be told apart only by function.
        m_db->exec(QStringLiteral("update l_zarazeni set prukaz=null where Os_id=1"));
        auto f = openPerson(1);
        QVERIFY(f);
        const int n = f->rowOf(druh);
        QVERIFY(f->row(n).prukaz->text().isEmpty());
        // The number is typed into the row before the dialog opens; the dialog must show it in its
        // number edit.
        f->row(n).prukaz->setText(QStringLiteral("P-77"));
        bool shown = false;
        // The handler is registered before PrukazDetail opens the modal dialog; it fills the
        // dialog, closes it with ZavritClick and records whether the title and number were right.
        whenModal<TFPrukaz>(this, [&shown](TFPrukaz *dlg) {
            shown = dlg->windowTitle() == QStringLiteral("PRŮKAZ") && dlg->cisloEdit()->text() == QLatin1String("P-77");
            dlg->rozsahEdit()->setText(QStringLiteral("mostové jeřáby"));
            // The short form 2.3.2026 is typed and must be read back as 02.03.2026.
            dlg->datumEdit()->setText(QStringLiteral("2.3.2026"));
            dlg->ZavritClick();
        });
        f->PrukazDetail(n);
        QVERIFY(shown);
        Certificate mine, theirs;
        QVERIFY(readCertificate(*m_db, 1, druh, &mine));
        QCOMPARE(mine.prukaz, QStringLiteral("P-77"));
        QCOMPARE(mine.rozsah, QStringLiteral("mostové jeřáby"));
        QCOMPARE(mine.datum, d("02.03.2026"));
        QVERIFY(readCertificate(*m_db, 1, other, &theirs));
        // The other function's certificate must still equal an empty Certificate, so nothing was
        // written to its row.
        QCOMPARE(theirs, Certificate());
        QCOMPARE(f->row(n).prukaz->text(), QStringLiteral("P-77"));
        f->SpeedButton2Click();
    }

    // The certificate dialog refuses a date that is not a date and stays open.
    void certificateDialogRefusesBadDate()
    {
        // The dialog is built directly from an empty Certificate; no form or dataset row is needed
        // for it.
        TFPrukaz dlg(Certificate{});
        // 30.2.2030 names a day that does not exist.
        dlg.platnostEdit()->setText(QStringLiteral("30.2.2030"));
        dlg.ZavritClick();
        // Result 0 means the dialog stayed open; the one message names the "Platnost do" field.
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages[0].contains(QStringLiteral("Platnost do")));
    }

    // The main window reaches the form by its class name.
    void registeredWithRecordForms()
    {
        // Registration must come before createRecordForm, which finds the form by its class name.
        registerPersonForms();
        openSet();
        // Os_id 2 is the demo person whose surname, Šťastný, is checked below.
        QVERIFY(ds().locate(QStringLiteral("Os_id"), 2));
        tz::db::OpenTarget t;
        t.formClass = QStringLiteral("TfLide");
        t.editSet = &ds();
        t.keyField = QStringLiteral("Os_id");
        t.key = 2;
        // The unique_ptr owns the dialog returned by createRecordForm and deletes it at the end of
        // the test.
        std::unique_ptr<QDialog> form(tz::gui::createRecordForm(t.formClass, *m_dm, t, false, nullptr));
        // qobject_cast gives nullptr if the created form is of another class, and the QVERIFY that
        // follows catches that.
        auto *lide = qobject_cast<TfLide *>(form.get());
        QVERIFY(lide);
        QCOMPARE(lide->windowTitle(), QStringLiteral("Lidé"));
        QCOMPARE(qobject_cast<QLineEdit *>(lide->fieldWidget(QStringLiteral("Prijmeni")))->text(), QStringLiteral("Šťastný"));
        lide->SpeedButton2Click();
    }

    // Every function row keeps its columns: the part a function does not have
    // (certificate, training, medical check) stays empty, and the parts after
    // it stay under their own headings.
    void functionRowsKeepTheirColumns()
    {
        // a function without training beside the catalogue's full function (V),
        // one without a certificate (P) and one with neither certificate nor check (U)
        m_db->exec(QStringLiteral("update l_funkce set Skoleni=:no where Druh='S'"), Params{{"no", false}});
        auto f = openPerson(1);
        QVERIFY(f);
        // A fixed size and a shown, exposed window give the layout real geometry, so the column
        // positions compared below come from one layout.
        f->resize(1100, 520);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        for (const char *druh : {"V", "P", "U", "S"}) {
            const int n = f->rowOf(QLatin1String(druh));
            QVERIFY2(n >= 0, druh);
            f->row(n).chb->setChecked(true);
            f->ChB1Click(n);
        }
        // Pending events are processed so the layout settles after the panels have been shown.
        QApplication::processEvents();
        // Maps a widget's origin into form coordinates, so widgets with different parents can be
        // compared on one axis.
        auto x = [&](const QWidget *w) { return w->mapTo(f.get(), QPoint(0, 0)).x(); };
        const auto *certHead = f->findChild<QWidget *>(QStringLiteral("HeadPrukaz"));
        const auto *trainingHead = f->findChild<QWidget *>(QStringLiteral("HeadSkoleni"));
        const auto *checkHead = f->findChild<QWidget *>(QStringLiteral("HeadProhlidka"));
        QVERIFY(certHead && trainingHead && checkHead);
        // The three headings must stand left to right: certificate, then training, then medical
        // check.
        QVERIFY(x(certHead) < x(trainingHead) && x(trainingHead) < x(checkHead));
        struct Expect
        {
            const char *druh;
            bool cert, training, check;
        };
        // V has all three parts; P has no certificate; U has neither certificate nor check; S lost
        // its training through the update above.
        for (const Expect &e : {Expect{"V", true, true, true}, Expect{"P", false, true, true}, Expect{"U", false, true, false},
                                Expect{"S", true, false, true}}) {
            const auto &r = f->row(f->rowOf(QLatin1String(e.druh)));
            QCOMPARE(r.p1->isVisible(), e.cert);
            QCOMPARE(r.p2->isVisible(), e.training);
            QCOMPARE(r.p3->isVisible(), e.check);
            // Positions are compared for hidden parts as well, so a hidden part must still hold
            // its column's place for the parts after it to line up under their headings.
            QVERIFY2(x(r.p1) == x(certHead), e.druh);
            QVERIFY2(x(r.p2) == x(trainingHead), e.druh);
            QVERIFY2(x(r.p3) == x(checkHead), e.druh);
            if (e.training)
                QVERIFY2(x(r.pSkol) >= x(trainingHead) && x(r.pSkol) < x(checkHead), e.druh);
            if (e.check)
                QVERIFY2(x(r.pProh) >= x(checkHead), e.druh);
        }
        // With TAVOZZ_SCREENSHOT_DIR set, the same layout is also saved as a picture; without it
        // nothing is written.
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(f->grab().save(QDir(dir).filePath(QStringLiteral("person-form-function-rows.png"))));
        f->SpeedButton2Click();
    }

    // A picture of the form for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        // Without the directory there is nowhere to save the picture, so the test is skipped.
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        auto f = openPerson(1);
        QVERIFY(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        // grab renders the shown form into a pixmap, which is then saved as PNG into the
        // directory.
        QVERIFY(f->grab().save(QDir(dir).filePath(QStringLiteral("person-form.png"))));
        f->SpeedButton2Click();
    }
};

QTEST_MAIN(TstPersonForm)
#include "tst_personform.moc"
