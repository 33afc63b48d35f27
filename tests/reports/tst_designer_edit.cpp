// The report designer's editing dialogs through their own controls: element
// properties for every element kind, the environment, the report settings with
// paper formats and a background, the new-definition wizard, and the element
// clipboard between two designer windows.
#include "designdocument.h"
#include "designer.h"
#include "designerdialogs.h"
#include "designersettings.h"
#include "designerwindow.h"
#include "elementproperties.h"
#include "newdefinition.h"
#include "newdefinitionwizard.h"
#include "inifile.h"
#include "paperview.h"
#include "reporttestutil.h"

#ifdef TAVOZZ_CLI
#include "dataset.h"
#include "datasetsource.h"
#include "db.h"
#include "processrun.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace tz::rep;
using namespace tz::rep::design;

namespace {

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file
// compares as empty instead of failing at this point.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte of `b` is written, so a short write counts as a
// failure.
bool writeBytes(const QString &path, const QByteArray &b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A definition with one element in the body (and the page header empty).
QStringList withBodyElement(const QString &element)
{
    // The lines are in the order the definition decoder reads them: the settings lines, then one
    // function line (`Soucet`, which the "function by name" row tracks by name), then the single
    // element. Each test passes its element as a line beginning with the body tag.
    return {
        QStringLiteral("I,0,\"Vlastnosti\""),
        QStringLiteral("I,1,7,51,8"),
        QStringLiteral("I,2,0,826,1169,50,50,70,70,1,0"),
        QStringLiteral("I,3,0,0,0,0"),
        QStringLiteral("I,3,1,1,40,0"),
        QStringLiteral("I,3,2,1,200,0"),
        QStringLiteral("I,3,3,0,0,0"),
        QStringLiteral("I,3,4,0,0,0"),
        QStringLiteral("I,5,0"),
        QStringLiteral("I,6,0,8,8,0,1,1,1"),
        QStringLiteral("I,7,0,0,0,0,0,0,0,"),
        QStringLiteral("F,0,Soucet,\"Součet\",0,\"0\",0,\"1\",2,15,2,2"),
        element,
    };
}

// The element lines of a section in a saved file.
QStringList sectionLines(const QString &path, const QString &tag)
{
    QStringList out;
    // The tag is matched together with its comma, so asking for "T" returns only the body element
    // lines and never lines whose tag merely begins with T. The tests use "T" for body lines, "H"
    // for page-header lines and "I" for settings lines.
    for (const QString &l : decodeDefinition(readBytes(path)))
        if (l.startsWith(tag + u','))
            out << l;
    return out;
}

// Runs `work` on the modal dialog of type D that the next action opens.
template<class D> void onNextDialog(const std::function<void(D *)> &work)
{
    // The zero-delay timer is queued before the action that opens the dialog. The action's
    // trigger() blocks inside the modal dialog's own event loop, and that loop then runs the
    // timer. The dialog is already the active modal widget at that point.
    QTimer::singleShot(0, [work] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        // A dialog of another type is closed, so the modal loop ends and trigger() returns. The
        // test then fails on its own checks and does not hang.
        if (!d) {
            qWarning("no dialog of the expected type");
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // QVERIFY or QCOMPARE failing inside `work` returns only from `work`, not from the test
        // function. The result is checked again after trigger() returns, through flags such as
        // `found` or `missing`.
        work(d);
    });
}

// One element line for each element kind under test. Each expected line in elementProperties_data
// is one of these with only the fields the tested control writes changed.
const QString kText = QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\"");
const QString kField = QStringLiteral("T,2,1,16,8,200,20,Arial,10,0,0,1,0,238,\"\",0,0,0,\"\",0,\"\"");
const QString kSysValue = QStringLiteral("T,5,0,16,8,100,20,Arial,10,0,2,0,0,238,\"\",0,0,0,\"\",0,\"\"");
const QString kFunction = QStringLiteral("T,6,0,16,8,100,20,Arial,10,0,1,0,0,238,\"\",0,0,0,\"\",0,\"\"");
const QString kFieldLabel = QStringLiteral("T,3,0,16,8,200,20,Arial,10,0,0,0,0,238,\"\",0,0,0,\"\",0,\"\"");
const QString kParameter = QStringLiteral("T,4,0,16,8,200,20,Arial,10,0,0,0,0,238,\"\",0,0,0,\"\",0,\"\"");
const QString kPaintBox = QStringLiteral("T,13,0,0,0,100,100,,1,0,0,0,15,1,\"\",,,,\"\",0,\"\"");
const QString kLine = QStringLiteral("T,7,0,0,40,400,3,,1,0,0,8,15,0,\"\",,,,\"\",0,\"\"");
const QString kFrame = QStringLiteral("T,8,8,0,0,300,100,,1,0,0,0,15,0,\"\",,,,\"\",0,\"\"");
const QString kRound = QStringLiteral("T,9,9,0,0,300,100,,1,0,0,0,15,0,\"\",,,,\"\",0,\"\"");
const QString kEllipse = QStringLiteral("T,10,10,0,0,300,100,,1,0,0,0,15,0,\"\",,,,\"\",0,\"\"");
const QString kPicture = QStringLiteral("T,11,0,0,0,100,100,,1,0,0,0,15,0,\"logo.bmp\",,,,\"\",0,\"\"");
const QString kBarcode = QStringLiteral("T,12,0,0,0,200,60,,8,0,14,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\"");

// The field names that documents are opened with. Their order gives the indices element lines
// refer to: reference 1 in kField is POPIS, which the "field tracked by name" row expects to see
// written as a name.
QStringList fieldNames() { return {QStringLiteral("EVID_C"), QStringLiteral("POPIS"), QStringLiteral("DRUH")}; }

} // namespace

class TestDesignerEdit : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so a printer limit or page setup that one test installs
    // does not carry over to the next.
    void init()
    {
        // The returned empty optional stands for "no printer attached". The report settings dialog
        // then raises no margin question unless a test installs its own limits, as reportSettings
        // does.
        resetProcessPageSetup();
        // no printer unless a test says otherwise
        ReportSettingsDialog::printerMinimumMargins = [] { return std::optional<QMargins>(); };
    }

    // One property of one element kind set through the properties dialog:
    // the saved line, the name of the undo step, and undo to the original bytes.
    void elementProperties_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("changeName");
        // Undo-step names the rows expect. Most properties produce the generic element step. Font,
        // alignment, text and move changes each have a step name of their own.
        const QString el = change::element, font = change::font;
        // Each row gives the element line, the object name of the dialog control, the value to put
        // into it, the whole line expected after saving, and the name of the one undo step.
        auto row = [](const char *name, const QString &orig, const char *control, const QVariant &v, const QString &exp,
                      const QString &chg) {
            QTest::newRow(name) << orig << QString::fromLatin1(control) << v << exp << chg;
        };
        // texts and fonts
        row("text colour", kText, "barvaPisma", int(basicColour(9)),
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,9,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), font);
        row("text charset", kText, "skript", 186,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,186,\"Text\",0,0,0,\"\",0,\"\""), font);
        row("text font name", kText, "pismo", QStringLiteral("Courier New"),
            QStringLiteral("T,1,0,16,8,200,20,Courier New,10,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), font);
        row("text size", kText, "velikost", 14,
            QStringLiteral("T,1,0,16,8,200,20,Arial,14,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), font);
        // Font styles share one field: bold writes 1 here, italic 2 (in the field label row) and
        // strike-out 8, each starting from 0.
        row("text bold", kText, "tucne", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,1,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), font);
        row("text strike-out", kText, "preskrtnute", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,8,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), font);
        row("text letter spacing", kText, "rozestup", 12,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Text\",12,0,0,\"\",0,\"\""), el);
        row("text angle", kText, "uhel", 90,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Text\",0,90,0,\"\",0,\"\""), el);
        // kField, not kText, because the rtf box is checked on a field element. Its layout field
        // goes from 1 to 9, with the 8 added to the value that was already there.
        row("text rtf", kField, "rtf", true,
            QStringLiteral("T,2,1,16,8,200,20,Arial,10,0,0,9,0,238,\"\",0,0,0,\"\",0,\"\""), el);
        row("text alignment centre", kText, "zarovnani", 2,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,2,0,238,\"Text\",0,0,0,\"\",0,\"\""), change::alignment);
        row("text justified", kText, "doBloku", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,32,0,238,\"Text\",0,0,0,\"\",0,\"\""), change::alignment);
        row("text several lines", kText, "viceradkovy", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,16,0,238,\"Text\",0,0,0,\"\",0,\"\""), el);
        row("text variable height", kText, "promennaVyska", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,64,0,238,\"Text\",0,0,0,\"\",0,\"\""), el);
        row("text frame bottom", kText, "caraDole", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,8,238,\"Text\",0,0,0,\"\",0,\"\""), el);
        // The double quote is doubled inside the quoted file field, so `Zkouška "A"` is saved as
        // `"Zkouška ""A"""`.
        row("text with a quote", kText, "text", QStringLiteral("Zkouška \"A\""),
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Zkouška \"\"A\"\"\",0,0,0,\"\",0,\"\""), change::text);
        row("text left", kText, "x", 40.0,
            QStringLiteral("T,1,0,40,8,200,20,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), change::move);
        row("text height", kText, "vyska", 30.0,
            QStringLiteral("T,1,0,16,8,200,30,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\""), el);
        // `obsah` selects another field by index: reference 1 (POPIS) becomes 2 (DRUH).
        row("field other field", kField, "obsah", 2,
            QStringLiteral("T,2,2,16,8,200,20,Arial,10,0,0,1,0,238,\"\",0,0,0,\"\",0,\"\""), el);
        // Tracking by name writes the field's name in place of its index. Reference 1 becomes
        // POPIS through fieldNames().
        row("field tracked by name", kField, "sledovani", 1,
            QStringLiteral("T,2,POPIS,16,8,200,20,Arial,10,0,0,1,0,238,\"\",0,0,0,\"\",0,\"\""), el);
        row("field picture stretch", kField, "podleOkna", true,
            QStringLiteral("T,2,1,16,8,200,20,Arial,10,0,0,1,16,238,\"\",0,0,0,\"\",0,\"\""), el);
        row("system value page number", kSysValue, "obsah", 3,
            QStringLiteral("T,5,3,16,8,100,20,Arial,10,0,2,0,0,238,\"\",0,0,0,\"\",0,\"\""), el);
        row("system value format", kSysValue, "text", QStringLiteral("d.M.yyyy"),
            QStringLiteral("T,5,0,16,8,100,20,Arial,10,0,2,0,0,238,\"d.M.yyyy\",0,0,0,\"\",0,\"\""), change::text);
        // Tracking a function by name writes the name from the definition's function line, Soucet,
        // in place of index 0.
        row("function by name", kFunction, "sledovani", 1,
            QStringLiteral("T,6,Soucet,16,8,100,20,Arial,10,0,1,0,0,238,\"\",0,0,0,\"\",0,\"\""), el);
        row("field label right", kFieldLabel, "zarovnani", 1,
            QStringLiteral("T,3,0,16,8,200,20,Arial,10,0,0,1,0,238,\"\",0,0,0,\"\",0,\"\""), change::alignment);
        row("field label italic", kFieldLabel, "kurziva", true,
            QStringLiteral("T,3,0,16,8,200,20,Arial,10,0,2,0,0,238,\"\",0,0,0,\"\",0,\"\""), font);
        row("parameter frame left", kParameter, "caraVlevo", true,
            QStringLiteral("T,4,0,16,8,200,20,Arial,10,0,0,0,1,238,\"\",0,0,0,\"\",0,\"\""), el);
        // drawing surfaces
        row("paint box variable height", kPaintBox, "promennaVyska", true,
            QStringLiteral("T,13,0,0,0,100,100,,1,0,0,64,15,1,\"\",,,,\"\",0,\"\""), el);
        row("paint box factor", kPaintBox, "faktor", 3,
            QStringLiteral("T,13,0,0,0,100,100,,1,0,0,0,15,3,\"\",,,,\"\",0,\"\""), el);
        // lines
        row("line left edge", kLine, "hranaVlevo", true,
            QStringLiteral("T,7,0,0,40,400,3,,1,0,0,9,15,0,\"\",,,,\"\",0,\"\""), el);
        // kLine starts with 8 in its edge field, and clearing the bottom edge gives 0. The row
        // above sets the left edge and shows 8 + 1 = 9, and the next one shows 8 + 16 = 24.
        row("line without bottom edge", kLine, "hranaDole", false,
            QStringLiteral("T,7,0,0,40,400,3,,1,0,0,0,15,0,\"\",,,,\"\",0,\"\""), el);
        row("line rising diagonal", kLine, "uhloprickaStoupajici", true,
            QStringLiteral("T,7,0,0,40,400,3,,1,0,0,24,15,0,\"\",,,,\"\",0,\"\""), el);
        row("line pen width", kLine, "tloustka", 3,
            QStringLiteral("T,7,0,0,40,400,3,,3,0,0,8,15,0,\"\",,,,\"\",0,\"\""), el);
        row("line dotted", kLine, "stylCary", 2,
            QStringLiteral("T,7,0,0,40,400,3,,1,0,2,8,15,0,\"\",,,,\"\",0,\"\""), el);
        row("line colour", kLine, "barvaCary", int(basicColour(12)),
            QStringLiteral("T,7,0,0,40,400,3,,1,12,0,8,15,0,\"\",,,,\"\",0,\"\""), el);
        // frames, rounded frames, ellipses
        row("frame pen width", kFrame, "tloustka", 2,
            QStringLiteral("T,8,8,0,0,300,100,,2,0,0,0,15,0,\"\",,,,\"\",0,\"\""), el);
        row("frame fill colour", kFrame, "barvaVyplne", int(basicColour(11)),
            QStringLiteral("T,8,8,0,0,300,100,,1,0,0,0,11,0,\"\",,,,\"\",0,\"\""), el);
        row("rounded frame clear fill", kRound, "stylVyplne", 1,
            QStringLiteral("T,9,9,0,0,300,100,,1,0,0,0,15,1,\"\",,,,\"\",0,\"\""), el);
        row("rounded frame dashed", kRound, "stylCary", 1,
            QStringLiteral("T,9,9,0,0,300,100,,1,0,1,0,15,0,\"\",,,,\"\",0,\"\""), el);
        row("ellipse cross hatch", kEllipse, "stylVyplne", 6,
            QStringLiteral("T,10,10,0,0,300,100,,1,0,0,0,15,6,\"\",,,,\"\",0,\"\""), el);
        row("ellipse pen colour", kEllipse, "barvaCary", int(basicColour(9)),
            QStringLiteral("T,10,10,0,0,300,100,,1,9,0,0,15,0,\"\",,,,\"\",0,\"\""), el);
        // pictures
        row("picture file", kPicture, "soubor", QStringLiteral("razitko.bmp"),
            QStringLiteral("T,11,0,0,0,100,100,,1,0,0,0,15,0,\"razitko.bmp\",,,,\"\",0,\"\""), el);
        row("picture stretch", kPicture, "podleOkna", true,
            QStringLiteral("T,11,0,0,0,100,100,,1,0,0,16,15,0,\"logo.bmp\",,,,\"\",0,\"\""), el);
        row("picture keep aspect", kPicture, "pomerStran", true,
            QStringLiteral("T,11,0,0,0,100,100,,1,0,0,32,15,0,\"logo.bmp\",,,,\"\",0,\"\""), el);
        // barcodes
        row("barcode qr", kBarcode, "typKodu", int(kBarcodeQr),
            QStringLiteral("T,12,0,0,0,200,60,,8,0,21,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""), el);
        row("barcode data matrix", kBarcode, "typKodu", int(kBarcodeDataMatrix),
            QStringLiteral("T,12,0,0,0,200,60,,8,0,22,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""), el);
        // A plain type number goes through the same combo as the named QR and data matrix
        // constants. Only the barcode type field changes, from 14 to 6.
        row("barcode code 128b", kBarcode, "typKodu", 6,
            QStringLiteral("T,12,0,0,0,200,60,,8,0,6,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""), el);
        row("barcode bar width", kBarcode, "sirkaCar", 12,
            QStringLiteral("T,12,0,0,0,200,60,,12,0,14,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""), el);
        row("barcode angle", kBarcode, "uhelKodu", 90,
            QStringLiteral("T,12,0,0,0,200,60,,8,0,14,32,15,0,\"'123456789012'\",0,90,0,\"\",0,\"\""), el);
        // The check digit adds 16 to the option field's 32, giving 48. The next row shows that
        // clearing the printed text takes away the 32, leaving 0.
        row("barcode check digit", kBarcode, "kontrolniCislice", true,
            QStringLiteral("T,12,0,0,0,200,60,,8,0,14,48,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""), el);
        row("barcode without text", kBarcode, "tiskTextu", false,
            QStringLiteral("T,12,0,0,0,200,60,,8,0,14,0,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""), el);
        row("barcode content", kBarcode, "obsahKodu", QStringLiteral("#EVID_C"),
            QStringLiteral("T,12,0,0,0,200,60,,8,0,14,32,15,0,\"#EVID_C\",0,0,0,\"\",0,\"\""), el);
        // print condition and handler, for a text and a graphic element
        row("text condition", kText, "podminka", QStringLiteral("#POPIS<>\"\""),
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"#POPIS<>\"\"\"\"\",0,\"\""), el);
        row("frame condition", kFrame, "podminka", QStringLiteral("@1>0"),
            QStringLiteral("T,8,8,0,0,300,100,,1,0,0,0,15,0,\"\",,,,\"@1>0\",0,\"\""), el);
        // `rizeni` is the handler checkbox on the condition page. It sets the field before the
        // identifier from 0 to 1.
        row("text handler", kText, "rizeni", true,
            QStringLiteral("T,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"\",1,\"\""), el);
        // The expected line still has handler 0 here. elementProperties switches it to 1, because
        // that test also checks `rizeni` to enable the identifier.
        row("barcode identifier", kBarcode, "identifikace", QStringLiteral("kod"),
            QStringLiteral("T,12,0,0,0,200,60,,8,0,14,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"kod\""), el);
    }
    // Round trip for one row: write the file, open it, change one control through the properties
    // dialog, save, reopen and compare, then undo and save again. The original bytes must come
    // back.
    void elementProperties()
    {
        QFETCH(QString, original);
        QFETCH(QString, control);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QFETCH(QString, changeName);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vlastnosti.pts"));
        const QByteArray originalBytes = encodeDefinition(withBodyElement(original));
        QVERIFY(writeBytes(path, originalBytes));
        DesignDocument doc;
        QVERIFY(doc.open(path, fieldNames()).ok());
        // The document's own bytes must equal the file as written, otherwise the final byte
        // comparison after undo could not succeed.
        QCOMPARE(doc.fileBytes(), originalBytes);
        DesignerSettings keep;
        keep.keepUndoAfterSave = true;   // "Sledovat změny i po uložení na disk"
        DesignerWindow w(&doc, nullptr, keep);
        // The properties action works on the selection. The one body element is index 0.
        doc.setSelection({{skBody, 0}});
        bool found = false;
        QStringList tabs;
        // The tab titles are collected only for the failure message, which lists the pages the
        // control was looked for on.
        onNextDialog<ElementPropertiesDialog>([&](ElementPropertiesDialog *d) {
            for (int i = 0; i < d->tabs()->count(); ++i)
                tabs << d->tabs()->tabText(i);
            QWidget *c = d->control<QWidget>(control);
            found = c != nullptr;
            if (c) {
                // the control is on one of the dialog's pages: show it as the user would
                for (int i = 0; i < d->tabs()->count(); ++i)
                    if (d->tabs()->widget(i)->isAncestorOf(c))
                        d->tabs()->setCurrentIndex(i);
                // `identifikace` may be disabled until the handler box is checked, so it is the
                // only control exempt from the enabled check.
                QVERIFY(c->isEnabled() || control == QStringLiteral("identifikace"));
                // A checkbox is clicked only when its state differs from the wanted value, so the
                // change travels through the same signal a user's click sends. Rows with `false`
                // uncheck a box the original line had set.
                if (auto *cb = qobject_cast<QCheckBox *>(c)) {
                    if (cb->isChecked() != value.toBool())
                        cb->click();
                } else {
                    ElementPropertiesDialog::setValueOf(c, value);
                }
                // Checking `rizeni` after the identifier is typed makes the identifier count. That
                // is why the expected handler flag is raised below.
                if (control == QStringLiteral("identifikace"))
                    d->control<QCheckBox>(QStringLiteral("rizeni"))->click();
            }
            d->accept();
        });
        // Blocks until the dialog queued above is accepted.
        w.action(QStringLiteral("AVlastnosti"))->trigger();
        QVERIFY2(found, qPrintable(control + QStringLiteral(" not among ") + tabs.join(u',')));
        // Exactly one undo step per accepted dialog, however many fields on the line changed.
        QCOMPARE(doc.undoStack()->count(), 1);
        QCOMPARE(doc.undoStack()->undoText(), changeName);
        QVERIFY(doc.save().ok());

        // reopened, the element is the expected line (the identifier brings its handler flag)
        DesignDocument again;
        QVERIFY(again.open(path, fieldNames()).ok());
        QString exp = expected;
        // Only the identifier row has its expected handler flag raised from 0 to 1.
        if (control == QStringLiteral("identifikace"))
            exp.replace(QStringLiteral("\"\",0,\"kod\""), QStringLiteral("\"\",1,\"kod\""));
        // The saved file must hold exactly one body line equal to the expected one, with no extra
        // or duplicated elements.
        QCOMPARE(sectionLines(path, QStringLiteral("T")), QStringList{exp});
        // The reopened document must decode to the same lines as the file, so reading back loses
        // nothing that was saved.
        QCOMPARE(decodeDefinition(again.bytes()), decodeDefinition(readBytes(path)));

        // undone, the original bytes come back
        doc.undoStack()->undo();
        // keepUndoAfterSave keeps the step after the first save. Undoing it and saving again must
        // rewrite the original bytes exactly.
        QVERIFY(doc.save().ok());
        QCOMPARE(readBytes(path), originalBytes);
    }

    // Which pages each element kind has.
    void propertyPages()
    {
        using P = PropertyPage;
        // Text, line, barcode and picture kinds each get one page of their own between Basic and
        // Condition. The ellipse gets both Line and Fill, and a detail element has only the Basic
        // page.
        QCOMPARE(pagesOf(ekText), (QList<P>{P::Basic, P::Font, P::Condition}));
        QCOMPARE(pagesOf(ekLine), (QList<P>{P::Basic, P::Line, P::Condition}));
        QCOMPARE(pagesOf(ekEllipse), (QList<P>{P::Basic, P::Line, P::Fill, P::Condition}));
        QCOMPARE(pagesOf(ekBarcode), (QList<P>{P::Basic, P::Barcode, P::Condition}));
        QCOMPARE(pagesOf(ekPicture), (QList<P>{P::Basic, P::Picture, P::Condition}));
        QCOMPARE(pagesOf(ekDetail), (QList<P>{P::Basic}));
        // an untouched dialog changes nothing, also in another unit
        TSestavaTyp ctx;
        TSiReportElement e;
        e.kind = ekText;
        e.left = 17;
        e.top = 3;
        e.width = 201;
        e.height = 19;
        // Units 0 to 4. The dialog converts the positions 17, 3, 201 and 19 into each unit for
        // display, and with no edits element() must hand back the same element.
        for (int unit = 0; unit < 5; ++unit) {
            ElementPropertiesDialog d(ctx, e, {.units = unit});
            QVERIFY(d.element() == e);
        }
    }

    // The property bar's colour and pen width change the selected element.
    void propertyBar()
    {
        // The property bar changes the selected element directly, without a dialog. Each change is
        // its own undo step.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lista.pts"));
        QVERIFY(writeBytes(path, encodeDefinition(withBodyElement(kLine))));
        DesignDocument doc;
        QVERIFY(doc.open(path).ok());
        DesignerWindow w(&doc, nullptr, DesignerSettings());
        doc.setSelection({{skBody, 0}});
        QVERIFY(w.penWidthSpin()->isEnabled());
        // Setting the spin value programmatically is enough: the new pen width reaches the element
        // at once.
        w.penWidthSpin()->setValue(4);
        QCOMPARE(doc.element({skBody, 0})->penWidth, 4);
        const int red = w.colourCombo()->findData(int(basicColour(9)));
        QVERIFY(red >= 0);
        w.colourCombo()->setCurrentIndex(red);
        // setCurrentIndex does not emit `activated`, which Qt sends only for user interaction. The
        // signal is emitted by hand so that the window applies the colour.
        Q_EMIT w.colourCombo()->activated(red);
        QCOMPARE(doc.element({skBody, 0})->penColour, basicColour(9));
        // Two undo steps, one for the pen width and one for the colour.
        QCOMPARE(doc.undoStack()->count(), 2);

        // a barcode's type where other elements show their content
        const QString barcodePath = dir.filePath(QStringLiteral("kod.pts"));
        QVERIFY(writeBytes(barcodePath, encodeDefinition(withBodyElement(kBarcode))));
        DesignDocument code;
        QVERIFY(code.open(barcodePath).ok());
        DesignerWindow wc(&code, nullptr, DesignerSettings());
        code.setSelection({{skBody, 0}});
        // For a barcode, the reference combo lists barcode types, and kBarcode's type field 14 is
        // shown as "EAN 13".
        QCOMPARE(wc.referenceCombo()->currentText(), QStringLiteral("EAN 13"));
        const int qr = wc.referenceCombo()->findData(int(kBarcodeQr));
        QVERIFY(qr >= 0);
        wc.referenceCombo()->setCurrentIndex(qr);
        Q_EMIT wc.referenceCombo()->activated(qr);
        // The chosen barcode type is stored in the element's penStyle field, and changing it is a
        // generic element change.
        QCOMPARE(code.element({skBody, 0})->penStyle, int(kBarcodeQr));
        QCOMPARE(code.undoStack()->undoText(), change::element);
    }

    // "Nastavení prostředí...": every key written into the engine's settings
    // file (its other sections kept) and taken at once: snapping, delete
    // confirmations, undo depth, the tree, field labels, defaults of new elements.
    void environment()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("SestDLL.ini"));
        // The settings file already holds a paper-format section. The environment dialog must keep
        // it when it writes its own keys.
        QVERIFY(writeBytes(ini, "[FormatyPapiru]\r\nPocetFormatu=1\r\nFormat1=Stitek,400,300\r\n"));
        const QString path = dir.filePath(QStringLiteral("prostredi.pts"));
        QStringList lines = withBodyElement(kText);
        // A second element, a field placed at top 80 by replacing the first ",16,8,", so it does
        // not overlap the text element that gets dragged.
        lines << QString(kField).replace(QStringLiteral(",16,8,"), QStringLiteral(",16,80,"));
        QVERIFY(writeBytes(path, encodeDefinition(lines)));
        DesignDocument doc;
        QVERIFY(doc.open(path, fieldNames()).ok());
        // Labels for the three fields, in fieldNames() order. The tree shows them once the
        // field-label option is on.
        doc.report().fieldLabels = {QStringLiteral("Evidenční číslo"), QStringLiteral("Popis zařízení"), QStringLiteral("Druh")};
        const DesignerSettings start = DesignerSettings::load(ini);
        // A settings file without designer keys must load as the defaults.
        QVERIFY(start == DesignerSettings());
        DesignerWindow w(&doc, nullptr, start);
        // After this the environment dialog saves into `ini`, and the file is read back below.
        w.setSettingsFile(ini);
        // Rulers are off, so paper coordinates start at the widget's edge, as the drags below
        // assume.
        w.paper()->setRulers(false, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.tree()->isVisible());
        PaperView &paper = *w.paper();
        const ElementRef a{skBody, 0};
        // Drags the element right by `units`, converted to pixels as units × 0.96 rounded: 21
        // gives 20 pixels. The move event is sent with the left button held, as a real drag would
        // be.
        auto drag = [&](int units) {
            doc.setSelection({a});
            const QPoint from = paper.elementRect(a).center();
            const QPoint to = from + QPoint(int(std::lround(units * 0.96)), 0);
            QTest::mousePress(&paper, Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, to, paper.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&paper, &move);
            QTest::mouseRelease(&paper, Qt::LeftButton, {}, to);
        };
        // before: snapped to the raster of 8, one element deleted without a question
        drag(21);
        // From left 16, a 21-unit drag lands at 37, and the default raster of 8 snaps it to 40.
        QCOMPARE(doc.box(a).left(), 40);
        {
            tzt::MessageRecorder msgs;
            doc.setSelection({a});
            // With the default settings one element is deleted without a question, leaving one of
            // the two.
            w.deleteSelected();
            QVERIFY(msgs.messages.empty());
            QCOMPARE(doc.def().sections[skBody].elements.size(), size_t(1));
        }
        // Every step is undone, so the document starts unmodified and the later undo-depth check
        // counts only new steps.
        while (doc.undoStack()->canUndo())
            doc.undoStack()->undo();
        QVERIFY(!doc.isModified());

        // Each key is also the object name of its control in the environment dialog. The value is
        // what the control is set to and what the file must then hold.
        const QList<std::pair<const char *, QVariant>> values = {
            {"RastrZarovnavat", false}, {"RastrZobrazovat", false}, {"MazaniJedne", true}, {"MazaniVice", false},
            {"PocetUndo", 3}, {"ShowTree", true}, {"PopisyPol", true}, {"PismaAbec", true}, {"UndoSave", true},
            {"PosunMimo", true}, {"TrackingV", true}, {"ShowRulesTB", true}, {"RastrX", 10}, {"RastrY", 5},
            {"UseUnits", 1}, {"ImplMeritko", 3}, {"ImplSirka", 150}, {"ImplVyska", 25}, {"ImplZarovnani", 2},
            {"ImplZarovnaniCi", 0}, {"SledPodle", true}, {"ImplNazevFontu", QStringLiteral("Courier New")},
            {"ImplVyskaFontu", 12}, {"ImplBarvaFontu", 12}, {"ImplSkriptFontu", 2}};
        QStringList missing;
        // A key without a control is collected in `missing` and reported after the dialog closes,
        // because a failure inside the lambda would not stop the test.
        onNextDialog<EnvironmentDialog>([&](EnvironmentDialog *d) {
            for (const auto &[key, v] : values) {
                QWidget *c = d->findChild<QWidget *>(QString::fromLatin1(key));
                if (!c) {
                    missing << QString::fromLatin1(key);
                    continue;
                }
                if (auto *cb = qobject_cast<QCheckBox *>(c)) {
                    if (cb->isChecked() != v.toBool())
                        cb->click();
                } else if (auto *combo = qobject_cast<QComboBox *>(c); combo && !combo->isEditable()) {
                    // A non-editable combo takes the value as an index. ImplSkriptFontu 2
                    // therefore picks the third script, which is checked below as charset 204.
                    combo->setCurrentIndex(v.toInt());
                } else {
                    ElementPropertiesDialog::setValueOf(c, v);
                }
            }
            d->accept();
        });
        // Accepting the dialog writes the file and applies the settings to the open window at
        // once.
        w.action(QStringLiteral("AProstredi"))->trigger();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u',')));

        // read back from the file; the paper formats stay
        tz::IniFile f(ini);
        QVERIFY(f.load());
        for (const auto &[key, v] : values) {
            // Default-element keys starting with "Impl" are expected in the Oddily section, except
            // ImplMeritko, which stays with all other keys in EditorSestav.
            const QString section = QString::fromLatin1(key).startsWith(QLatin1String("Impl")) && qstrcmp(key, "ImplMeritko") != 0
                ? QStringLiteral("Oddily") : QStringLiteral("EditorSestav");
            const QString stored = f.readString(section, QString::fromLatin1(key));
            // Booleans are expected as "1" or "0", and everything else in its QVariant string
            // form.
            const QString want = v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("1") : QStringLiteral("0")) : v.toString();
            QVERIFY2(stored == want, qPrintable(QStringLiteral("%1=%2, expected %3").arg(QString::fromLatin1(key), stored, want)));
        }
        // The existing paper format line must survive unchanged.
        QCOMPARE(f.readString(QStringLiteral("FormatyPapiru"), QStringLiteral("Format1")), QStringLiteral("Stitek,400,300"));
        // What the window now uses must equal what a fresh load of the file gives.
        QVERIFY(DesignerSettings::load(ini) == w.settings());

        // at once: no snapping, a question before deleting one element, the tree with labels
        drag(21);
        // With snapping off, the same drag stops at 16 + 21 = 37.
        QCOMPARE(doc.box(a).left(), 37);
        {
            tzt::MessageRecorder msgs;
            msgs.answer = false;
            doc.setSelection({a});
            w.deleteSelected();
            // One question is shown and answered with false, so both elements remain.
            QCOMPARE(msgs.messages.size(), size_t(1));
            QCOMPARE(msgs.messages[0].text, QStringLiteral("Smazat vybraný prvek?"));
            QCOMPARE(doc.def().sections[skBody].elements.size(), size_t(2));
        }
        // ShowTree was set, so the tree is visible now without reopening the window.
        QVERIFY(w.tree()->isVisible());
        QStringList treeTexts;
        for (int i = 0; i < w.tree()->topLevelItemCount(); ++i)
            for (int j = 0; j < w.tree()->topLevelItem(i)->childCount(); ++j)
                treeTexts << w.tree()->topLevelItem(i)->child(j)->text(0);
        // The field element (reference 1, POPIS) is listed with its label "Popis zařízení",
        // because PopisyPol is on.
        QVERIFY2(treeTexts.contains(QStringLiteral("Položka tabulky: [Popis zařízení]")), qPrintable(treeTexts.join(u'|')));
        // the undo depth: at most three steps
        for (int i = 0; i < 5; ++i)
            doc.moveSelected(0, 1);
        // PocetUndo 3: five moves leave only the newest three steps.
        QCOMPARE(doc.undoStack()->count(), 3);
        // a new element takes the defaults
        QAction *textAction = nullptr;
        for (QAction *act : w.findChildren<QAction *>())
            if (act->text() == QStringLiteral("Grafický text"))
                textAction = act;
        QVERIFY(textAction);
        // Arms the text tool. The click below places a new element at that point in the page
        // header.
        textAction->trigger();
        QTest::mouseClick(&paper, Qt::LeftButton, {}, paper.bandRect(skPageHeader).topLeft() + QPoint(5, 5));
        const auto &header = doc.def().sections[skPageHeader].elements;
        QCOMPARE(header.size(), size_t(1));
        QCOMPARE(header[0].width, 150);
        QCOMPARE(header[0].height, 25);
        // ImplZarovnani 2 appears in the low two bits of the layout field.
        QCOMPARE(header[0].layout & 3, 2);
        QCOMPARE(header[0].fontName, QStringLiteral("Courier New"));
        QCOMPARE(header[0].fontSize, 12);
        QCOMPARE(header[0].fontColour, basicColour(12));
        // ImplSkriptFontu 2 was a combo index, and the element stores charset 204 for it.
        QCOMPARE(header[0].charset, 204);
        // The recorder answers any message box that closing the modified window shows with false.
        tzt::MessageRecorder msgs;
        msgs.answer = false;
        w.close();
    }

    // "Nastavení předlohy...": a user paper format added through "Přidej"
    // (kept in the engine's settings file), margins, the background picture
    // and its printing, copies and the record limit; the report printed to
    // PDF has the paper's size, the picture and only the limited records.
    void reportSettings()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("SestDLL.ini"));
        const QString path = dir.filePath(QStringLiteral("nastaveni.pts"));
        QVERIFY(writeBytes(path, encodeDefinition(withBodyElement(
                                     QStringLiteral("T,2,NAZEV,0,0,300,20,Arial,10,0,0,0,0,238,\"\",0,0,0,\"\",0,\"\"")))));
        // A 40 × 30 solid red picture saved beside the definition. Its file name alone is typed in
        // the dialog, and it is resolved against the report directory.
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath(QStringLiteral("pozadi.png"))));
        // Three rows in one column NAZEV. The record limit of 2 must leave out the third, "Hák C".
        MemoryDataSource src({{QStringLiteral("NAZEV")}},
                             {{QStringLiteral("Řetěz A")}, {QStringLiteral("Lano B")}, {QStringLiteral("Hák C")}});
        TSestava rep;
        rep.dataSource = &src;
        // The report directory set next is used, so the definition, the settings file and the
        // picture are all found in `dir`.
        rep.setReportDirIgnore(false);
        rep.setReportDir(dir.path());
        rep.setReportName(QStringLiteral("nastaveni"));
        rep.IniFileName = ini;
        rep.collectFields();
        DesignDocument doc;
        QVERIFY(doc.open(path, rep.fieldNames).ok());
        // With a report attached, the settings dialog also edits the report's copies and record
        // limit, which are checked on `rep` below.
        DesignerWindow w(&doc, &rep, DesignerSettings());
        w.setSettingsFile(ini);
        QString chosenFormat;
        int shownWidth = 0;
        onNextDialog<ReportSettingsDialog>([&](ReportSettingsDialog *d) {
            // Queued before "pridej" is clicked. The click opens a modal paper format dialog,
            // whose event loop runs this timer, fills in name, width and height, and confirms with
            // `konec`.
            QTimer::singleShot(0, [] {
                auto *f = qobject_cast<PaperFormatDialog *>(QApplication::activeModalWidget());
                if (!f)
                    return;
                f->findChild<QLineEdit *>(QStringLiteral("nazevFormatu"))->setText(QStringLiteral("Štítek 4x3"));
                f->findChild<QDoubleSpinBox *>(QStringLiteral("sirkaFormatu"))->setValue(400);
                f->findChild<QDoubleSpinBox *>(QStringLiteral("vyskaFormatu"))->setValue(300);
                f->findChild<QPushButton *>(QStringLiteral("konec"))->click();
            });
            d->findChild<QPushButton *>(QStringLiteral("pridej"))->click();
            // Read after the nested dialog closes. The new user format is expected selected and
            // marked with " *", with its width of 400 shown.
            chosenFormat = d->findChild<QComboBox *>(QStringLiteral("formatPapiru"))->currentText();
            shownWidth = int(d->findChild<QDoubleSpinBox *>(QStringLiteral("sirkaPapiru"))->value());
            // All four margins are set to 20. The printer limit installed below is larger on the
            // left and right.
            for (const char *m : {"okrajVlevo", "okrajVpravo", "okrajNahore", "okrajDole"})
                d->findChild<QDoubleSpinBox *>(QString::fromLatin1(m))->setValue(20);
            // Both background boxes start unchecked, so one click each turns them on. The saved
            // line shows their two fields going from 0 to 1.
            d->findChild<QCheckBox *>(QStringLiteral("pozadiVychozi"))->click();
            d->findChild<QCheckBox *>(QStringLiteral("pozadiTisk"))->click();
            d->findChild<QLineEdit *>(QStringLiteral("pozadiSoubor"))->setText(QStringLiteral("pozadi.png"));
            d->findChild<QSpinBox *>(QStringLiteral("maxZaznamu"))->setValue(2);
            d->findChild<QSpinBox *>(QStringLiteral("kopie"))->setValue(2);
            d->accept();
        });
        // the printer prints no nearer than 0,25 inch to the left and right edge: widened after the question
        ReportSettingsDialog::printerMinimumMargins = [] { return std::optional<QMargins>(QMargins(25, 10, 25, 10)); };
        // Records the margin question and answers yes, so the left and right margins are widened
        // from 20 to the printer's 25.
        tzt::MessageRecorder msgs;
        msgs.answer = true;
        w.action(QStringLiteral("ANastaveni"))->trigger();
        // Exactly one message, the one about margins smaller than the printer allows.
        QCOMPARE(msgs.messages.size(), size_t(1));
        QVERIFY(msgs.messages[0].text.startsWith(QStringLiteral("Nastavené okraje tisku jsou menší, než umožňuje připojená tiskárna.")));
        QCOMPARE(chosenFormat, QStringLiteral("Štítek 4x3 *"));
        QCOMPARE(shownWidth, 400);
        // the user format is in the engine's settings file
        TListFormatu formats;
        QVERIFY(formats.loadUserFormats(ini));
        // Exactly one format is stored beyond the built-in ones: the new one, with its width and
        // height.
        QCOMPARE(formats.formats().size(), TListFormatu::kBuiltInCount + 1);
        QCOMPARE(formats.formats().last().name, QStringLiteral("Štítek 4x3"));
        QCOMPARE(formats.formats().last().width, 400);
        QCOMPARE(formats.formats().last().height, 300);
        // The settings change the definition in a single undo step of the sections kind.
        QCOMPARE(doc.undoStack()->undoText(), change::sections);
        QCOMPARE(rep.maxRecords, 2);
        QCOMPARE(rep.printCopies, 2);
        QVERIFY(doc.save().ok());
        // Only the paper line (I,2) and the background line (I,7) are compared. The paper line
        // shows 400 × 300 and margins 25, 25, 20, 20. The background line has both flags on and
        // the picture's file name.
        QCOMPARE(sectionLines(path, QStringLiteral("I")).filter(QRegularExpression(QStringLiteral("^I,[27],"))),
                 (QStringList{QStringLiteral("I,2,0,400,300,25,25,20,20,1,0"), QStringLiteral("I,7,1,1,0,0,0,0,0,pozadi.png")}));

        // printed: 4 x 3 inches, the picture under the rows, two rows only
        const QString pdf = dir.filePath(QStringLiteral("nastaveni.pdf"));
        // Printing uses the report as changed by the dialog: the new paper, margins, picture and
        // record limit.
        QCOMPARE(rep.exportTo(QStringLiteral("pdf"), pdf), seOK);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The page size is in PDF points of 1/72 inch: 4 inches is 288 and 3 inches is 216, with
        // or without decimal zeros.
        static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 288(\\.0+)? 216(\\.0+)?\\]"));
        QVERIFY(QString::fromLatin1(f.readAll()).contains(box));
        QProcess text;
        // pdftotext extracts the printed words as UTF-8 and writes them to standard output ("-").
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QStringLiteral("Řetěz A")) && printed.contains(QStringLiteral("Lano B")), qPrintable(printed));
        QVERIFY2(!printed.contains(QStringLiteral("Hák C")), qPrintable(printed));
        QProcess raster;
        // Rasterised at 30 dpi into one file, strana.png, so a 4 × 3 inch page gives 120 × 90
        // pixels.
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("strana"))});
        QVERIFY(raster.waitForFinished(30000));
        const QImage page(dir.filePath(QStringLiteral("strana.png")));
        QVERIFY(!page.isNull());
        QCOMPARE(page.size(), QSize(120, 90));
        // A point in the middle, 10 pixels above the bottom edge, lies below the two printed rows.
        // It must still be red from the background picture.
        const QColor below = page.pixelColor(page.width() / 2, page.height() - 10);
        QVERIFY2(below.red() > 200 && below.green() < 80 && below.blue() < 80, qPrintable(below.name()));
    }

#ifdef TAVOZZ_CLI
    // "Nová předloha...": the question, the wizard's steps over the fields of
    // the accessories of a new demonstration data directory, a list that
    // previews at once with its rows and prints them to PDF.
    void wizardOverDemoData()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        // The command-line tool named by TAVOZZ_CLI creates a data directory filled with
        // demonstration data. Its error output is shown if it fails.
        const Run init = runProcess(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("init"), data, QStringLiteral("--demo")});
        QVERIFY2(init.code == 0, qPrintable(init.err));
        // The database file is looked for directly in `data`. If it is not there, the DATAZZ
        // subdirectory is used.
        const QString dbDir = QFileInfo::exists(QDir(data).filePath(QString::fromLatin1(tz::db::Database::FileName)))
            ? data : QDir(data).filePath(QStringLiteral("DATAZZ"));
        tz::db::Database db;
        db.openSqlite(dbDir);
        tz::db::Dataset ds(&db, QStringLiteral("basic"));
        ds.setSql(QStringLiteral("select * from basic order by PORADI"));
        ds.open();
        DatasetSource src(&ds);
        QVERIFY(src.open());
        const int evid = src.fieldIndex(QStringLiteral("EVID_C"));
        QVERIFY(evid >= 0);
        QStringList numbers;
        // Every non-empty EVID_C in PORADI order. Each one must later appear in both the preview
        // and the PDF.
        for (src.first(); !src.eof(); src.next())
            if (!src.text(evid).isEmpty())
                numbers << src.text(evid);
        QVERIFY(numbers.size() >= 2);

        TSestava rep;
        rep.dataSource = &src;
        rep.setReportDirIgnore(false);
        rep.setReportDir(dir.path());
        rep.setReportName(QStringLiteral("seznam"));
        rep.IniFileName = dir.filePath(QStringLiteral("SestDLL.ini"));
        rep.collectFields();
        DesignDocument doc;
        // The callback answers true to any question raised while opening for editing.
        QVERIFY(doc.openForEditing(rep.DefinitionFileName(), [](const QString &) { return true; }, rep.fieldNames).ok());
        DesignerWindow w(&doc, &rep, DesignerSettings());
        w.setSettingsFile(rep.IniFileName);
        tzt::MessageRecorder msgs;
        msgs.answer = true;   // "Zrušit všechny prvky a začít s návrhem nové předlohy?"
        const QString shots = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        QString refused;
        int pages = 0;
        // The wizard is modal, so the whole walk through its steps runs inside the queued lambda
        // while trigger() blocks.
        onNextDialog<NewDefinitionWizard>([&](NewDefinitionWizard *wz) {
            auto shot = [&](int step) {
                if (!shots.isEmpty())
                    wz->grab().save(shots + QStringLiteral("/designer-wizard-%1.png").arg(step));
            };
            // without a field the wizard goes no further
            wz->next();
            // The refusal is a message box captured by the recorder. Its text is kept for the
            // check after trigger() returns.
            if (!msgs.messages.empty())
                refused = msgs.messages.back().text;
            QCOMPARE(wz->currentId(), 0);
            // Items are matched by bare name or by a label ending in "(NAME)". Each field is moved
            // to the chosen list with its own `pridat` click.
            for (const QString &name : {QStringLiteral("EVID_C"), QStringLiteral("OZNACENI"), QStringLiteral("POPIS")}) {
                for (int i = 0; i < wz->availableList()->count(); ++i) {
                    QListWidgetItem *it = wz->availableList()->item(i);
                    if (it->text() == name || it->text().endsWith(QStringLiteral("(%1)").arg(name)))
                        it->setSelected(true);
                }
                wz->findChild<QPushButton *>(QStringLiteral("pridat"))->click();
            }
            shot(1);
            // The second step takes the title and the column layout (`sloupce`). The third step
            // takes the orientation, and index 1 is checked below as pageSetup.orientation 1.
            wz->next();
            wz->findChild<QLineEdit *>(QStringLiteral("nadpis"))->setText(QStringLiteral("Seznam vázacích prostředků"));
            wz->findChild<QRadioButton *>(QStringLiteral("sloupce"))->click();
            shot(2);
            wz->next();
            wz->findChild<QComboBox *>(QStringLiteral("orientace"))->setCurrentIndex(1);
            shot(3);
            // Read before finishing, while the wizard still exists.
            pages = wz->pageIds().size();
            wz->button(QWizard::FinishButton)->click();
        });
        w.action(QStringLiteral("ANova"))->trigger();
        // The question before replacing the definition was also recorded. The last message,
        // however, must be this refusal shown on the first step.
        QCOMPARE(refused, QStringLiteral("Nebyly vybrány žádné položky. Návrh nemůže být proveden!"));
        QCOMPARE(pages, 3);
        QCOMPARE(doc.undoStack()->undoText(), QStringLiteral("nová předloha"));
        const ReportDefinition &d = doc.def();
        QCOMPARE(d.sections[skBody].elements.size(), size_t(3));
        // The first body element refers to EVID_C by its index in the report's field list.
        QCOMPARE(d.sections[skBody].elements[0].reference, int(rep.fieldNames.indexOf(QStringLiteral("EVID_C"))));
        QCOMPARE(d.sections[skPageHeader].elements.size(), size_t(4));   // three labels and the line under them
        QCOMPARE(d.pageSetup.orientation, 1);

        // previewed at once: the rows of the data
        QStringList shown;
        // Replacing the preview display collects the texts of every rendered page instead of
        // opening a window.
        w.showPreview = [&](TSestava &r) {
            for (int p = 0; p < r.pages.pageCount(); ++p)
                shown << tzt::texts(r.pages, p);
        };
        // The preview runs on the unsaved definition straight from the wizard.
        w.preview();
        QVERIFY2(shown.contains(QStringLiteral("Seznam vázacích prostředků")), qPrintable(shown.join(u'|')));
        for (const QString &n : numbers)
            QVERIFY2(shown.contains(n), qPrintable(n + QStringLiteral(" not in ") + shown.join(u'|')));

        // saved and printed from the file
        QVERIFY(doc.save().ok());
        const QString pdf = dir.filePath(QStringLiteral("seznam.pdf"));
        // Printing reads the saved definition, so this also checks what save() wrote.
        QCOMPARE(rep.exportTo(QStringLiteral("pdf"), pdf), seOK);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                 QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QStringLiteral("Seznam vázacích prostředků")), qPrintable(printed));
        // The text from the generated page footer must be printed too.
        QVERIFY2(printed.contains(QStringLiteral("Stránka číslo:")), qPrintable(printed));
        for (const QString &n : numbers)
            QVERIFY2(printed.contains(n), qPrintable(n + QStringLiteral(" not in ") + printed));
        // Any question on closing the modified window is answered with false.
        msgs.answer = false;
        w.close();
    }
#endif

    // The generated list: the positions of the Part's layout.
    void generatedColumns()
    {
        DesignerSettings s;
        WizardOptions o;
        o.fields = {{0, QStringLiteral("A"), QStringLiteral("Á"), 10, false}, {1, QStringLiteral("B"), {}, 200, true}};
        // Generation needs only the options and the designer settings, with no document or window.
        const ReportDefinition d = generateDefinition(o, s);
        // The width the generated full-row elements are expected to take.
        const int W = 826 - 100;
        // 10 characters of a 10 point font: 10 * 7 + 20 = 90; the second one fills a row of its own
        QCOMPARE(d.sections[skBody].elements[0].width, 90);
        // The second field's 200 characters do not fit next to the first, so it starts a new row
        // at top 20 and spans the full width.
        QCOMPARE(d.sections[skBody].elements[1].width, W);
        QCOMPARE(d.sections[skBody].elements[1].top, 20);
        // The second field, the one with its flag set, is expected right-aligned.
        QCOMPARE(d.sections[skBody].elements[1].layout & 3, int(alRight));
        // two rows: a line under them, the body 48 high, the header 56
        QCOMPARE(d.sections[skBody].elements[2].kind, int(ekLine));
        QCOMPARE(d.sections[skBody].elements[2].top, 40);
        QCOMPARE(d.sections[skBody].height, 48);
        QCOMPARE(d.sections[skPageHeader].height, 56);
        QCOMPARE(d.sections[skPageHeader].elements[0].kind, int(ekFieldLabel));
        QCOMPARE(d.sections[skReportStart].height, 96);
        QCOMPARE(d.sections[skReportStart].elements[0].width, W);
        // The second footer element is expected 48 to the left of the full width.
        QCOMPARE(d.sections[skPageFooter].elements[1].left, W - 48);
        QVERIFY(!d.sections[skReportEnd].visible);
        // Card style: labels become text elements beside each value, one field per row, with no
        // page header.
        o.labelsAsText = true;
        o.rowStyle = true;
        const ReportDefinition card = generateDefinition(o, s);
        QCOMPARE(card.sections[skBody].elements[0].kind, int(ekText));
        QCOMPARE(card.sections[skBody].elements[0].text, QStringLiteral("Á"));
        // The label takes width 120, and the value starts at 128, 8 further, and fills the
        // remaining W − 128.
        QCOMPARE(card.sections[skBody].elements[0].width, 120);
        QCOMPARE(card.sections[skBody].elements[1].left, 128);
        QCOMPARE(card.sections[skBody].elements[1].width, W - 128);
        QVERIFY(!card.sections[skPageHeader].visible);
    }

    // The element clipboard is the system clipboard: copied in one designer
    // window, pasted in another over other data; a field tracked by name finds
    // its field there, the lines are also plain text.
    void clipboardBetweenWindows()
    {
        QTemporaryDir dir;
        const QString pathA = dir.filePath(QStringLiteral("a.pts")), pathB = dir.filePath(QStringLiteral("b.pts"));
        QStringList a = withBodyElement(kBarcode);
        a << QStringLiteral("T,2,POPIS,16,80,200,20,Arial,10,0,0,1,0,238,\"\",0,0,0,\"\",0,\"\"");
        QVERIFY(writeBytes(pathA, encodeDefinition(a)));
        QVERIFY(writeBytes(pathB, encodeDefinition(withBodyElement(kText))));
        DesignDocument docA, docB;
        QVERIFY(docA.open(pathA, fieldNames()).ok());
        // The other window's field list has POPIS first. A field pasted by name must find index 0
        // there, not the 1 it had in the source.
        const QStringList otherFields{QStringLiteral("POPIS"), QStringLiteral("EVID_C")};
        QVERIFY(docB.open(pathB, otherFields).ok());
        DesignerWindow wa(&docA, nullptr, DesignerSettings());
        DesignerWindow wb(&docB, nullptr, DesignerSettings());
        // Starting from an empty clipboard, paste must be disabled in the second window.
        QApplication::clipboard()->clear();
        QVERIFY(!wb.action(QStringLiteral("AVlozit"))->isEnabled());
        docA.setSelection({{skBody, 0}, {skBody, 1}});
        wa.action(QStringLiteral("AKopirovat"))->trigger();
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        // The elements travel under the designer's own MIME type, and the same lines are also
        // offered as plain text.
        QVERIFY(mime && mime->hasFormat(DesignDocument::kElementsMime));
        // The plain text holds the barcode line with its position.
        QVERIFY(mime->text().contains(QStringLiteral("T,12,0,0,0,200,60,")));
        QVERIFY(wb.action(QStringLiteral("AVlozit"))->isEnabled());
        // into the page header of the other window
        docB.setSelection({});
        // An empty element is inserted and selected, so the header is the section that receives
        // the paste. It stays at index 0, and the pasted elements follow it.
        docB.insertElement(skPageHeader, TSiReportElement{});
        docB.setSelection({{skPageHeader, 0}});
        // Both copied elements are pasted in one undo step.
        wb.action(QStringLiteral("AVlozit"))->trigger();
        QCOMPARE(docB.undoStack()->undoText(), change::paste);
        const auto &header = docB.def().sections[skPageHeader].elements;
        QCOMPARE(header.size(), size_t(3));
        // The barcode arrives unchanged, field for field.
        QCOMPARE(header[1], docA.def().sections[skBody].elements[0]);
        QCOMPARE(header[2].referenceName, QStringLiteral("POPIS"));
        QCOMPARE(header[2].reference, 0);   // POPIS is the first field there
        // The field had top 80 in the body. In a 40-high header its 20 height allows at most 40 −
        // 20 = 20.
        QCOMPARE(header[2].top, 20);        // kept inside the header (40 high)
        // After pasting, exactly the pasted elements are selected.
        QCOMPARE(docB.selection(), (QList<ElementRef>{{skPageHeader, 1}, {skPageHeader, 2}}));
        // saved, the pasted lines are in the file
        QVERIFY(docB.save().ok());
        const QStringList h = sectionLines(pathB, QStringLiteral("H"));
        QCOMPARE(h.size(), 3);
        // The saved lines keep every field of the source lines. Only the tag becomes H for the
        // page header, and the field's top changes from 80 to 20.
        QCOMPARE(h[1], QStringLiteral("H,12,0,0,0,200,60,,8,0,14,32,15,0,\"'123456789012'\",0,0,0,\"\",0,\"\""));
        QCOMPARE(h[2], QStringLiteral("H,2,POPIS,16,20,200,20,Arial,10,0,0,1,0,238,\"\",0,0,0,\"\",0,\"\""));
        // pasted again into its own section, a copy is shifted by one raster step
        wa.action(QStringLiteral("AVlozit"))->trigger();
        // Two pasted elements are added to the two already there.
        QCOMPARE(docA.def().sections[skBody].elements.size(), size_t(4));
        // Pasted into the same section, the copy of the barcode at 0,0 moves one default raster
        // step of 8 both right and down, so it does not cover the original.
        QCOMPARE(docA.def().sections[skBody].elements[2].left, 8);
        QCOMPARE(docA.def().sections[skBody].elements[2].top, 8);
    }

    // Dragging an element over another section moves it there when moving
    // outside a section is allowed ("PosunMimo"); without it, it stays.
    void dragIntoAnotherSection_data()
    {
        QTest::addColumn<bool>("moveOutside");
        QTest::newRow("PosunMimo") << true;
        QTest::newRow("bez PosunMimo") << false;
    }
    void dragIntoAnotherSection()
    {
        QFETCH(bool, moveOutside);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("presun.pts"));
        const QByteArray original = encodeDefinition(withBodyElement(QStringLiteral(
            "T,1,0,16,120,200,20,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\"")));
        QVERIFY(writeBytes(path, original));
        DesignDocument doc;
        QVERIFY(doc.open(path).ok());
        DesignerSettings s;
        // moveOutside is the PosunMimo setting. It decides whether a drag may carry an element
        // into another section.
        s.moveOutside = moveOutside;
        // The move step must survive the save so it can be undone and the original bytes compared.
        s.keepUndoAfterSave = true;
        DesignerWindow w(&doc, nullptr, s);
        PaperView &paper = *w.paper();
        // Rulers are off, so paper coordinates start at the widget's edge, as the points computed
        // below assume.
        paper.setRulers(false, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const ElementRef a{skBody, 0};
        // from the body up into the page header, 8 below its top
        const QPoint from = paper.elementRect(a).topLeft() + QPoint(5, 5);
        // The horizontal part cancels out to the element's left + 5, so the drag is vertical only.
        // The target is 5 pixels plus int(8 × 0.96) = 7 pixels below the header's top: the same
        // offset the press had inside the element, plus 8 units.
        const QPoint to = paper.bandRect(skPageHeader).topLeft() + QPoint(paper.elementRect(a).left() + 5, 5 + int(8 * 0.96))
            - QPoint(paper.bandRect(skPageHeader).left(), 0);
        // Press, a move event with the left button held, and release make up one drag.
        QTest::mousePress(&paper, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, paper.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&paper, &move);
        QTest::mouseRelease(&paper, Qt::LeftButton, {}, to);
        if (moveOutside) {
            QCOMPARE(doc.def().sections[skBody].elements.size(), size_t(0));
            QCOMPARE(doc.def().sections[skPageHeader].elements.size(), size_t(1));
            // In the header, the element keeps its left of 16 and gets top 8, the drop offset.
            QCOMPARE(doc.def().sections[skPageHeader].elements[0].top, 8);
            QCOMPARE(doc.def().sections[skPageHeader].elements[0].left, 16);
            // Leaving the body and entering the header is one move step.
            QCOMPARE(doc.undoStack()->count(), 1);
            QCOMPARE(doc.undoStack()->undoText(), change::move);
            QVERIFY(doc.save().ok());
            QCOMPARE(sectionLines(path, QStringLiteral("H")),
                     QStringList{QStringLiteral("H,1,0,16,8,200,20,Arial,10,0,0,0,0,238,\"Text\",0,0,0,\"\",0,\"\"")});
            // One undo puts the element back in the body, and saving gives the original bytes.
            doc.undoStack()->undo();
            QVERIFY(doc.save().ok());
            QCOMPARE(readBytes(path), original);
        } else {
            QCOMPARE(doc.def().sections[skPageHeader].elements.size(), size_t(0));
            QCOMPARE(doc.def().sections[skBody].elements.size(), size_t(1));
            // Without PosunMimo, the upward drag stops at its own section's top instead of
            // crossing into the header.
            QCOMPARE(doc.def().sections[skBody].elements[0].top, 0);   // up to the top of its own section
        }
        // Answers any question raised when closing the window.
        tzt::MessageRecorder msgs;
        w.close();
    }

    // The designer window at 1366 x 768 with a barcode selected, and the
    // report settings' paper page (TAVOZZ_SCREENSHOT_DIR).
    void windowScreenshots()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        // Only runs when a screenshot directory is given, and is skipped otherwise.
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("okno.pts"));
        QStringList lines = withBodyElement(kBarcode);
        // A barcode, a line and a field moved to left 260, so the window shows several kinds with
        // the barcode selected.
        lines << kLine << QString(kField).replace(QStringLiteral(",16,8,"), QStringLiteral(",260,8,"));
        QVERIFY(writeBytes(path, encodeDefinition(lines)));
        DesignDocument doc;
        QVERIFY(doc.open(path, fieldNames()).ok());
        DesignerSettings s;
        s.showTree = true;
        DesignerWindow w(&doc, nullptr, s);
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        doc.setSelection({{skBody, 0}});
        // A short wait lets the selection update the window before it is grabbed.
        QTest::qWait(50);
        QVERIFY(w.grab().save(dir + QStringLiteral("/designer-window-barcode.png")));
        // Opened as a dialog of its own, without going through the window's action.
        ReportSettingsDialog d(doc.report(), false);
        // The pictures are saved under the names paper for tab 1 and raster for tab 2.
        d.tabs()->setCurrentIndex(1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(dir + QStringLiteral("/designer-report-settings-paper.png")));
        d.tabs()->setCurrentIndex(2);
        QVERIFY(d.grab().save(dir + QStringLiteral("/designer-report-settings-raster.png")));
        tzt::MessageRecorder msgs;
        w.close();
    }

    // The environment dialog closed with OK unchanged gives the settings it
    // was opened with, also values outside its lists.
    void environmentUntouched()
    {
        // Values no list in the dialog offers: an unlisted colour, script and font, and a negative
        // font size. The dialog must keep them rather than replace them with a listed choice.
        DesignerSettings s;
        s.fontColour = 0x123456;
        s.fontScript = 7;
        s.fontSize = -20;
        s.fontName = QStringLiteral("Nepřítomné písmo");
        s.undoSteps = 25;
        s.units = 3;
        EnvironmentDialog d(s);
        // Compared without showing or accepting the dialog, so settings() alone must give back
        // what was passed in.
        QVERIFY(d.settings() == s);
    }

    // Pictures of the environment dialog (TAVOZZ_SCREENSHOT_DIR).
    void environmentScreenshots()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        EnvironmentDialog d{DesignerSettings()};
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // One picture per tab, numbered from 1.
        for (int i = 0; i < d.tabs()->count(); ++i) {
            d.tabs()->setCurrentIndex(i);
            QVERIFY(d.grab().save(dir + QStringLiteral("/designer-environment-%1.png").arg(i + 1)));
        }
    }

    // Pictures of the properties dialog (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        TSestavaTyp ctx;
        ctx.fieldNames = fieldNames();
        // The barcode and the line are the element kinds pictured, each on its second tab.
        const std::pair<const char *, QString> shots[] = {{"designer-properties-barcode.png", kBarcode},
                                                          {"designer-properties-line.png", kLine}};
        for (const auto &[file, line] : shots) {
            TSestavaTyp rep;
            // Builds the element by loading the same lines a file would hold, rather than filling
            // its fields by hand.
            tzt::loadLines(rep, withBodyElement(line));
            const TSiReportElement e = rep.def.sections[skBody].elements.front();
            ElementPropertiesDialog d(ctx, e, {});
            d.tabs()->setCurrentIndex(1);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(d.grab().save(dir + u'/' + QString::fromLatin1(file)));
        }
    }
};

// Creates the QApplication the dialogs, clipboard and windows need, then runs every private slot
// as a test.
QTEST_MAIN(TestDesignerEdit)
#include "tst_designer_edit.moc"
