// tavozz-manualpictures DIR: the pictures of the user manual (docs/manual/img),
// taken offscreen from the main window on the demonstration data:
// the evidence page of every register and the planning page.
//   QT_QPA_PLATFORM=offscreen build/bin/tavozz-manualpictures docs/manual/img
#include "guitest.h"
#include "mainwindowtest.h"
#include "organisationwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace tz;
using namespace tz::gui;

// Inherits DemoProgramFolder, so run() builds and removes the temporary program folder with the
// demo data and uses its m_tmp and m_dm directly. Deriving from QObject lets the object own the
// polling timers that whenModal creates.
class ManualPictures : public QObject, DemoProgramFolder
{
    Q_OBJECT
public:
    // The folder the pictures go to. main sets it before run(), and save() joins each picture name
    // to it.
    QString m_out;
    // Cleared by save() whenever a picture cannot be written. Every other picture is still taken,
    // and main turns false into exit code 1.
    bool m_ok = true;

    void save(QWidget *w, const QString &name)
    {
        // The pause lets queued layout and paint events run, so the grab shows the finished page
        // and not a half-built one.
        QTest::qWait(150);
        const QString file = QDir(m_out).filePath(name);
        // grab() renders the widget offscreen into a pixmap. A failed save is reported but does
        // not stop the run.
        if (!w->grab().save(file, "PNG", 0)) {   // the strongest compression
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            m_ok = false;
        } else {
            // Each written file is listed on standard output, one path per line.
            std::printf("%s\n", qPrintable(file));
        }
    }

    void run()
    {
        openDemo(QStringLiteral("manualpictures"));
        PromptRecorder prompts;
        prompts.install();
        // The register name is written into the settings file before the window starts. The first
        // company dialog is pictured as it comes up, before company 1 is chosen and opened.
        auto w = startMainWindow(this, m_tmp->path(), *m_dm, QStringLiteral("Vázací prostředky"), [this](TFSelFirma *d) {
            save(d, QStringLiteral("company-choice.png"));
            d->selectCompany(1);
            d->OtevritClick();
        });
        w->resize(1280, 720);
        // the company choice shown again when the window first appears
        whenModal<TFSelFirma>(this, [](TFSelFirma *d) {
            // Company 1 again, so the evidence pages below start from the same data as the first
            // choice.
            d->selectCompany(1);
            d->OtevritClick();
        });
        w->show();
        QTest::qWait(300);
        // Indexed by register number minus one, for registers 1 to 5. Register 3 gives names[2],
        // "evidence-osoby.png".
        static const char *names[] = {"evidence-vp.png", "evidence-zz.png", "evidence-osoby.png", "evidence-ok.png",
                                      "evidence-oppp.png"};
        // Arms a one-shot answer for the company dialog before MIZmenitFirmuClick opens it. The
        // polling timer must already exist when the dialog's modal loop starts, or nothing would
        // close the dialog.
        auto company = [&](int pcfir) {
            whenModal<TFSelFirma>(this, [pcfir](TFSelFirma *d) {
                d->selectCompany(pcfir);
                d->OtevritClick();
            });
            w->MIZmenitFirmuClick();
        };
        for (int reg = 1; reg <= 5; ++reg) {
            // the demonstration's fall-protection items belong to company 3
            if (reg == 5)
                company(3);
            w->SBRegisterClick(reg);
            w->SBEvidenceClick();
            // On register 1 the kind at index 0 is also selected before the page is pictured.
            if (reg == 1)
                w->SBDruhClick(0);
            save(w.get(), QString::fromLatin1(names[reg - 1]));
        }
        // Switches back from company 3, which register 5 needed, because the planning pictures use
        // company 1's data.
        company(1);
        // planning: the accessories due within a year
        w->SBRegisterClick(1);
        // The planning date is moved one year ahead so the picture shows items due within a year.
        // findChild returns null when the window has no DatePlan, and then the date is left as it
        // is.
        w->SBPlanovaniClick();
        if (auto *date = w->findChild<QDateEdit *>(QStringLiteral("DatePlan")))
            date->setDate(QDate::currentDate().addYears(1));
        save(w.get(), QStringLiteral("planning-vp.png"));
        w->SBRegisterClick(2);
        w->SBPlanovaniClick();
        if (auto *date = w->findChild<QDateEdit *>(QStringLiteral("DatePlan")))
            date->setDate(QDate::currentDate().addYears(1));
        save(w.get(), QStringLiteral("planning-zz.png"));
        // the organisation named on the papers
        whenModal<QDialog>(this, [this](QDialog *d) {
            // Sized to its own size hint, so the picture is not cut or padded by an earlier
            // geometry. reject() then closes it without keeping anything.
            d->resize(d->sizeHint());
            save(d, QStringLiteral("organisation.png"));
            d->reject();
        });
        w->OrganizaceClick();
        // Answers Yes to a question the window may ask while closing. Any later question also gets
        // Yes, because an empty answer list means Yes.
        prompts.answers = {true};
        w->close();
        // The window goes before closeDemo, since closeDemo destroys the data module and database
        // the window was built on.
        w.reset();
        closeDemo();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Exactly one argument, the output folder. Anything else prints the usage line and exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavozz-manualpictures DIR\n");
        return 2;
    }
    ManualPictures pictures;
    pictures.m_out = QString::fromLocal8Bit(argv[1]);
    // Creates the output folder and any missing parents.
    QDir().mkpath(pictures.m_out);
    pictures.run();
    // 0 when every picture was written, 1 when at least one save failed.
    return pictures.m_ok ? 0 : 1;
}

#include "manualpictures.moc"
