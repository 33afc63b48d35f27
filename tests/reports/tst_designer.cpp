// The report designer: its document (open, save byte for byte, changes with
// exact undo, a failing save), the raster arithmetic, the paper's mouse and
// keyboard, the expression check, the hooks that open it, and screenshots.
#include "designdocument.h"
#include "designer.h"
#include "designerdialogs.h"
#include "designerwindow.h"
#include "paperview.h"
#include "reporttestutil.h"
#include "reportwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace tz::rep;
using namespace tz::rep::design;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison against the original bytes instead of an error.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written; a short write counts as a failure.
bool writeBytes(const QString &path, const QByteArray &b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// The first line that differs, for a readable failure.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    // Splitting only on '\n' keeps any '\r' inside each line, so a changed line ending is reported
    // as a difference too.
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    // Runs to the longer of the two lists; past the end of the shorter one, value() gives an empty
    // array, so extra lines in either file are shown against an empty line. The reported number is
    // 1-based.
    for (int i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i + 1).arg(QString::fromLatin1(la.value(i)), QString::fromLatin1(lb.value(i)));
    // Reached only when every line matches, which for split byte arrays means the inputs were
    // equal.
    return QStringLiteral("same");
}

// Joins the paths by string-literal concatenation, so TZ_INSTALLED_REPORTS must expand to a string
// literal from the build.
QString installed(const QString &name) { return QStringLiteral(TZ_INSTALLED_REPORTS "/") + name; }

// A copy of an installed definition in the folder.
QString copyOf(const QTemporaryDir &dir, const QString &name)
{
    // The copy goes into the temporary folder, so tests that save never overwrite the installed
    // definition.
    const QString path = dir.filePath(name);
    // QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(path);
    QFile::copy(installed(name), path);
    // Owner read and write are set on the copy so the document can save over it and write its
    // backup. The result of copy() is not checked here; a failed copy shows up when the test opens
    // the path.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The element of a section whose text is the given one.
ElementRef findText(const DesignDocument &doc, const QString &text)
{
    // Scans sections in order and their elements in order, returning the first match. If no
    // element has the text, a default ElementRef is returned, which the callers test with valid().
    const ReportDefinition &d = doc.def();
    for (int s = 0; s < int(d.sections.size()); ++s)
        for (int i = 0; i < int(d.sections[size_t(s)].elements.size()); ++i)
            if (d.sections[size_t(s)].elements[size_t(i)].text == text)
                return {s, i};
    return {};
}

// A small definition: three user functions referred to from every kind of
// expression, a group, a barcode and a function element.
QStringList functionsDefinition()
{
    // These lines are read by openLines() in the same form as a definition file. Besides the
    // function lines, @1, @2 and @3 appear in the group line, an element condition and a barcode
    // expression. That gives functionRemovalRenumbersEverywhere an index to renumber in each kind
    // of place.
    return {
        QStringLiteral("I,0,\"Funkce\""),
        QStringLiteral("I,1,7,51,8"),
        QStringLiteral("I,2,0,826,1169,50,50,70,70,1,0"),
        QStringLiteral("I,3,0,1,40,0"),
        QStringLiteral("I,3,1,0,0,0"),
        QStringLiteral("I,3,2,1,40,0"),
        QStringLiteral("I,3,3,0,0,0"),
        QStringLiteral("I,3,4,0,0,0"),
        QStringLiteral("I,4,0,\"@3\",1,20,1,20,0"),
        QStringLiteral("I,5,0"),
        QStringLiteral("I,6,0,8,8,0,1,0,0"),
        QStringLiteral("I,7,0,0,0,0,0,0,0,"),
        QStringLiteral("F,0,Prvni,\"Prvni\",0,\"0\",0,\"1\",2,15,2,2"),
        QStringLiteral("F,1,Druha,\"Druha\",0,\"0\",0,\"@1*2\",0,15,2,2"),
        QStringLiteral("F,2,Treti,\"Treti\",0,\"0\",0,\"@2+@1\",0,15,2,2"),
        QStringLiteral("T,1,0,0,0,100,20,Arial,10,0,0,0,0,238,\"x\",0,0,0,\"@3>1 AND @2>0\",0,\"\""),
        QStringLiteral("T,6,2,100,0,100,20,Arial,10,0,0,0,0,238,\"\",0,0,0,\"\",0,\"\""),
        QStringLiteral("T,12,0,200,0,200,40,,8,0,14,32,15,0,\"NUMTOSTR(@3)\",0,0,0,\"\",0,\"\""),
    };
}

} // namespace

// Each private slot is a QtTest test function; slots ending in _data supply rows for the slot of
// the same name without the suffix.
class TestDesigner : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before every test function, so each one starts from a freshly reset page
    // setup.
    void init() { resetProcessPageSetup(); }

    // Every installed definition saved unchanged is the same file, and the
    // previous file is kept as ".BAK".
    void savesInstalledDefinitionsUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        // One row per installed .pts file, named after the file so a failure names the definition.
        const QStringList names = QDir(QStringLiteral(TZ_INSTALLED_REPORTS)).entryList({QStringLiteral("*.pts")}, QDir::Files);
        // With no rows QtTest would run the test zero times and pass, so an empty or wrong folder
        // fails here instead.
        QVERIFY(!names.isEmpty());
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n;
    }
    void savesInstalledDefinitionsUnchanged()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Works on a copy in a temporary folder, which QTemporaryDir deletes when the test ends.
        const QString path = copyOf(dir, name);
        const QByteArray original = readBytes(path);
        DesignDocument doc;
        const LoadStatus st = doc.open(path);
        QVERIFY2(st.ok(), qPrintable(st.message));
        // A document that reported itself modified right after open would mean the saved bytes
        // came from altered data.
        QVERIFY(!doc.isModified());
        QVERIFY(doc.save().ok());
        const QByteArray saved = readBytes(path);
        QVERIFY2(saved == original, qPrintable(firstDifference(original, saved)));
        // The backup name keeps the base name and swaps the suffix, for example "pvp.pts" becomes
        // "pvp.BAK". It holds the bytes that were on disk before save(), which here are the
        // original.
        QCOMPARE(readBytes(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".BAK"))), original);

        // a change undone again saves the same file too
        QList<ElementRef> all;
        // Collects every element of every section, so the change below touches each one and the
        // undo must restore all of them.
        for (int s = 0; s < int(doc.def().sections.size()); ++s)
            for (int i = 0; i < int(doc.def().sections[size_t(s)].elements.size()); ++i)
                all << ElementRef{s, i};
        doc.setSelection(all);
        doc.changeSelected([](TSiReportElement &e) { e.condition = QStringLiteral("1"); }, change::element);
        // Confirms the change really alters the serialized bytes; otherwise the final comparison
        // after undo would prove nothing.
        QVERIFY(doc.fileBytes() != original);
        doc.undoStack()->undo();
        // Saving again after the undo must write exactly the original file, with no trace of the
        // undone change.
        QVERIFY(doc.save().ok());
        QCOMPARE(readBytes(path), original);
    }

    // Move an element, change a font and a condition: the file holds exactly
    // those changes; undoing them all gives the original bytes back.
    void changesSaveAndUndoExactly()
    {
        QTemporaryDir dir;
        const QString path = copyOf(dir, QStringLiteral("revretez.pts"));
        const QByteArray original = readBytes(path);
        DesignDocument doc;
        // The test undoes and redoes after saving, so the undo history has to survive save().
        doc.setKeepUndoAfterSave(true);
        QVERIFY(doc.open(path).ok());
        // A copy taken before any change; expected elements after reopening are built from it.
        const ReportDefinition before = doc.def();

        const ElementRef title = findText(doc, QStringLiteral("PROTOKOL O PROHLÍDCE VÁZACÍHO PROSTŘEDKU"));
        const ElementRef kind = findText(doc, QStringLiteral("Druh:"));
        const ElementRef type = findText(doc, QStringLiteral("Typ:"));
        // The three elements are found by their text; if any is missing from the installed file
        // the test stops here rather than indexing with an invalid reference.
        QVERIFY(title.valid() && kind.valid() && type.valid());

        // "Typ:" moved, the title's and "Druh:"'s font changed, a condition for "Druh:"
        doc.setSelection({type});
        // Moves by 8 units right and 4 down; the expected element below adds the same 8 and 4 to
        // left and top.
        doc.moveSelected(8, 4);
        QCOMPARE(doc.undoStack()->undoText(), change::move);
        doc.setSelection({kind, title});
        doc.changeSelected([](TSiReportElement &e) {
            e.fontName = QStringLiteral("Times New Roman");
            e.fontSize = 14;
            e.fontStyle |= 1;
        }, change::font);
        // The hint joins the undo word with the name of the latest change, here the font change
        // made to both selected elements in one step.
        QCOMPARE(doc.undoHint(), QStringLiteral("Zrušit změna písma"));
        // a condition with double quotes in it is written with them doubled
        const QString condition = QStringLiteral("#OZNACENI<>'\"' AND ISNULL(#EVID_C)=0");
        doc.setSelection({kind});
        doc.changeSelected([&](TSiReportElement &e) { e.condition = condition; }, change::element);
        // Three steps, not four: the font change applied to two elements is a single undo step.
        QCOMPARE(doc.undoStack()->count(), 3);
        QVERIFY(doc.isModified());

        QVERIFY(doc.save().ok());
        QVERIFY(!doc.isModified());
        // In the file the inner double quote is doubled and the whole value is wrapped in quotes,
        // so '"' is written as '""'.
        QVERIFY(readBytes(path).contains(QByteArrayLiteral("\"#OZNACENI<>'\"\"' AND ISNULL(#EVID_C)=0\"")));

        // A fresh document reads back what was written, so the check does not depend on the first
        // document's in-memory state.
        DesignDocument again;
        QVERIFY(again.open(path).ok());
        const ReportDefinition &after = again.def();
        QCOMPARE(after.sections.size(), before.sections.size());
        // Counts elements whose expected value differs from the original. Three means each change
        // landed on its own element; the per-element check below proves every other element reads
        // back unchanged.
        int differing = 0;
        for (size_t s = 0; s < before.sections.size(); ++s) {
            QCOMPARE(after.sections[s].elements.size(), before.sections[s].elements.size());
            for (size_t i = 0; i < before.sections[s].elements.size(); ++i) {
                TSiReportElement expected = before.sections[s].elements[i];
                const ElementRef ref{int(s), int(i)};
                if (ref == type) {
                    expected.left += 8;
                    expected.top += 4;
                }
                if (ref == kind || ref == title) {
                    expected.fontName = QStringLiteral("Times New Roman");
                    expected.fontSize = 14;
                    expected.fontStyle |= 1;
                }
                if (ref == kind)
                    expected.condition = condition;
                if (!(expected == before.sections[s].elements[i]))
                    ++differing;
                // Every element is compared, not only the changed ones, so an unintended change
                // anywhere in the file fails here.
                QVERIFY2(after.sections[s].elements[i] == expected, qPrintable(QStringLiteral("section %1 element %2").arg(s).arg(i)));
            }
        }
        QCOMPARE(differing, 3);

        // undo of all three, back to the original bytes
        while (doc.undoStack()->canUndo())
            doc.undoStack()->undo();
        // fileBytes() serializes the current in-memory definition, which after undoing all three
        // changes must equal the file as first read.
        QCOMPARE(doc.fileBytes(), original);
        QVERIFY(doc.isModified());   // the file now holds the changes
        QVERIFY(doc.save().ok());
        QCOMPARE(readBytes(path), original);
        // and redo brings them back
        while (doc.undoStack()->canRedo())
            doc.undoStack()->redo();
        // After redoing all three changes, the condition with the quote is back on "Druh:".
        QCOMPARE(doc.def().sections[size_t(kind.section)].elements[size_t(kind.index)].condition, condition);
    }

    // Every kind of change undoes exactly and is named.
    void everyChangeUndoesExactly_data()
    {
        // "op" selects a case in the switch below; "name" is the undo text that change must leave
        // on the stack.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("name");
        QTest::newRow("insert") << 0 << change::insert;
        QTest::newRow("delete two") << 1 << change::remove;
        QTest::newRow("cut") << 2 << change::cut;
        QTest::newRow("paste") << 3 << change::paste;
        QTest::newRow("to front") << 4 << change::order;
        // Both ordering rows expect the same name, so front and back share one change name.
        QTest::newRow("to back") << 5 << change::order;
        QTest::newRow("snap all") << 6 << change::snap;
        QTest::newRow("section height") << 7 << change::sectionHeight;
        QTest::newRow("resize") << 8 << change::resize;
        QTest::newRow("settings") << 9 << change::sections;
        QTest::newRow("redirect by name") << 10 << change::redirect;
    }
    void everyChangeUndoesExactly()
    {
        QFETCH(int, op);
        QFETCH(QString, name);
        DesignDocument doc;
        // The field names A and B are given so that the redirect case has a list to match a field
        // element against.
        QVERIFY(doc.openLines(decodeDefinition(readBytes(installed(QStringLiteral("pvp.pts")))), QStringLiteral("pvp"),
                              {QStringLiteral("A"), QStringLiteral("B")}).ok());
        // Not const: the snap and redirect cases first make a preparatory change and then take a
        // new baseline, so only the change under test is undone.
        QByteArray original = doc.bytes();
        const auto &body = doc.def().sections[skBody].elements;
        // At least three elements are needed because the selections below use indices 0, 1 and 2.
        QVERIFY(body.size() >= 3);
        // Selects two elements that are not adjacent; the delete, cut, copy, ordering and resize
        // cases all act on this selection.
        doc.setSelection({{skBody, 0}, {skBody, 2}});
        switch (op) {
        case 0: doc.insertElement(skBody, body[0]); break;
        case 1: doc.deleteSelected(); break;
        case 2: doc.cutSelected(); break;
        // Pastes into a different section from the one copied, so the change adds elements to the
        // report end.
        case 3: doc.copySelected(); doc.paste(skReportEnd); break;
        case 4: doc.bringToFront(); break;
        // Sending to back uses elements 1 and 2 instead of the default selection.
        case 5: doc.setSelection({{skBody, 1}, {skBody, 2}}); doc.sendToBack(); break;
        case 6: {
            // one element off the raster, so that there is something to snap
            TSiReportElement e = body[0];
            // Moving 3 units off the raster of 8 gives snapAll() something to change. For example,
            // a left of 16 becomes 19, which snaps back to 16.
            e.left += 3;
            doc.changeElement({skBody, 0}, e, change::move);
            original = doc.bytes();
            doc.snapAll();
            QCOMPARE(doc.def().sections[skBody].elements[0].left % 8, 0);
            break;
        }
        // Makes the body 16 units taller than it is now.
        case 7: doc.setSectionHeight(skBody, doc.def().sections[skBody].height + 16); break;
        // Resizes both selected elements by (5, -2) in one undo step.
        case 8: doc.resizeSelected(5, -2); break;
        case 9: {
            // Edits a full copy of the definition: a group on field A and different page-header
            // options. changeDefinition() records both as one step.
            ReportDefinition d = doc.def();
            d.addGroup(QStringLiteral("#A"));
            d.sections[skPageHeader].options = 3;
            doc.changeDefinition(d, change::sections);
            break;
        }
        case 10: {
            TSiReportElement e = body[0];
            // Turns the first element into a field element that refers to field 1 by number only,
            // with its name cleared.
            e.kind = ekField;
            e.reference = 1;
            e.referenceName.clear();
            doc.changeElement({skBody, 0}, e, change::element);
            original = doc.bytes();
            QVERIFY(doc.redirectByName());
            // With the field list {"A", "B"}, number 1 resolves to "B", so the redirect writes
            // that name into the element.
            QCOMPARE(doc.def().sections[skBody].elements[0].referenceName, QStringLiteral("B"));
            break;
        }
        }
        // Each case must leave exactly its own step on top, with the expected name.
        QCOMPARE(doc.undoStack()->undoText(), name);
        QVERIFY(doc.bytes() != original);
        const QByteArray changed = doc.bytes();
        doc.undoStack()->undo();
        QCOMPARE(doc.bytes(), original);
        // Redo must rebuild the changed state byte for byte, not merely something equivalent.
        doc.undoStack()->redo();
        QCOMPARE(doc.bytes(), changed);
    }

    // The number of undo steps is limited; the oldest go first.
    void undoHistoryIsLimited()
    {
        DesignDocument doc;
        QVERIFY(doc.openLines(decodeDefinition(readBytes(installed(QStringLiteral("pvp.pts")))), QStringLiteral("pvp")).ok());
        // The limit is set below the number of moves made next, so the history overflows by one.
        doc.setUndoLimit(10);
        doc.setSelection({{skBody, 0}});
        const int left0 = doc.def().sections[skBody].elements[0].left;
        // Eleven single-unit moves; with a limit of 10, the first move falls out of the history.
        for (int i = 0; i < 11; ++i)
            doc.moveSelected(1, 0);
        QCOMPARE(doc.undoStack()->count(), 10);
        while (doc.undoStack()->canUndo())
            doc.undoStack()->undo();
        // Undoing all that remains still leaves the first move in place, so the element stays one
        // unit to the right of where it began.
        QCOMPARE(doc.def().sections[skBody].elements[0].left, left0 + 1);
        // With nothing left to undo, the hint names no change; the redo hint names the last move
        // undone.
        QCOMPARE(doc.undoHint(), QStringLiteral("Zrušit změny"));
        QCOMPARE(doc.redoHint(), QStringLiteral("Znovu posun prvku"));
    }

    // Removing a user function renumbers "@n" in every expression; undo
    // restores them all.
    void functionRemovalRenumbersEverywhere()
    {
        DesignDocument doc;
        QVERIFY(doc.openLines(functionsDefinition(), QStringLiteral("f")).ok());
        const QByteArray original = doc.bytes();
        // Removing function 0 lowers every index above it by one: @1 becomes @0, @2 becomes @1 and
        // @3 becomes @2. This applies in functions, groups, conditions, element names and numeric
        // references alike.
        doc.removeFunction(0);
        const ReportDefinition &d = doc.def();
        QCOMPARE(d.functions.size(), size_t(2));
        QCOMPARE(d.functions[0].expression, QStringLiteral("@0*2"));
        QCOMPARE(d.functions[1].expression, QStringLiteral("@1+@0"));
        QCOMPARE(d.groups[0].expression, QStringLiteral("@2"));
        QCOMPARE(d.sections[skBody].elements[0].condition, QStringLiteral("@2>1 AND @1>0"));
        // The function element's numeric reference follows the same renumbering.
        QCOMPARE(d.sections[skBody].elements[1].reference, 1);
        QCOMPARE(d.sections[skBody].elements[2].name, QStringLiteral("NUMTOSTR(@2)"));
        QCOMPARE(doc.undoStack()->undoText(), change::functionRemove);
        doc.undoStack()->undo();
        // The single undo step puts back the function and every renumbered expression, so the
        // bytes match exactly.
        QCOMPARE(doc.bytes(), original);

        TRadekFunkce f;
        f.name = QStringLiteral("Ctvrta");
        f.expression = QStringLiteral("@3");
        // The new function is appended after the three restored ones, so it gets index 3.
        doc.addFunction(f);
        QCOMPARE(doc.def().functions.size(), size_t(4));
        f.expression = QStringLiteral("@1+1");
        doc.changeFunction(3, f);
        QCOMPARE(doc.undoStack()->undoText(), change::functionEdit);
        doc.undoStack()->undo();
        // Two undos take back the edit and the addition, restoring the original bytes.
        doc.undoStack()->undo();
        QCOMPARE(doc.bytes(), original);
    }

    // A save that fails anywhere leaves the previous file as it was, and the
    // designer open with its changes.
    void failedSaveKeepsOldDefinition_data()
    {
        QTest::addColumn<QString>("how");
        // Three ways to fail: a write that stops half-way, a backup that cannot be made, and a
        // folder that cannot be written.
        QTest::newRow("disk full half-way") << "hook";
        QTest::newRow("backup cannot be made") << "bak";
        QTest::newRow("read-only folder") << "readonly";
    }
    void failedSaveKeepsOldDefinition()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(sub));
        const QString path = sub + QStringLiteral("/revretez.pts");
        QVERIFY(QFile::copy(installed(QStringLiteral("revretez.pts")), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = readBytes(path);

        DesignDocument doc;
        QVERIFY(doc.open(path).ok());
        doc.setSelection({findText(doc, QStringLiteral("Druh:"))});
        // A change, so that the document is modified and save() has something to write.
        doc.moveSelected(0, 2);
        if (how == QLatin1String("hook")) {
            doc.setWriteHook([](QIODevice &dev, const QByteArray &bytes) {
                // The hook writes half of the bytes and then reports failure, imitating a disk
                // that fills during the write.
                dev.write(bytes.left(bytes.size() / 2));
                return qint64(-1);
            });
        } else if (how == QLatin1String("bak")) {
            // A folder with something inside it stands where the backup file must go, so the
            // backup cannot be created.
            QVERIFY(QDir().mkpath(sub + QStringLiteral("/revretez.BAK/x")));
        } else {
            // Removes write permission from the folder. The probe file detects users for whom
            // permissions are not enforced; permissions are restored before skipping so the
            // temporary folder can still be deleted.
            QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(sub + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.close();
                probe.remove();
                QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("the folder stays writable for this user (root)");
            }
        }
        const LoadStatus st = doc.save();
        // Write permission is restored straight after save(), before any check can end the test,
        // so QTemporaryDir can clean up.
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(st.code, seUkladaniPredlohy);
        QVERIFY(st.message.startsWith(QStringLiteral("Předlohu se nepodařilo uložit.")));
        QCOMPARE(readBytes(path), original);
        QVERIFY(doc.isModified());
        // The document remembers that its last save failed; the window below relies on this for
        // its result.
        QVERIFY(doc.lastSaveFailed());
        // Only the original and the backup may remain; no partial or temporary file is left
        // behind. QDir::Files leaves out the blocking .BAK folder.
        for (const QString &f : QDir(sub).entryList(QDir::Files))
            QVERIFY2(f == QLatin1String("revretez.pts") || f == QLatin1String("revretez.BAK"), qPrintable(f));

        // the window: "Uložit?" Yes fails, the window stays; No closes with seUkladaniPredlohy
        tzt::MessageRecorder msgs;
        // The recorder answers the "Uložit?" question with Yes; the save fails again, its error is
        // recorded as the last message, and close() is refused.
        msgs.answer = true;
        DesignerWindow w(&doc, nullptr, DesignerSettings());
        w.show();
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(msgs.messages.size() >= 2);
        QCOMPARE(msgs.messages.back().caption, QStringLiteral("Chyba"));
        // Answering No closes without saving, and the window's result reports the failed save
        // instead of success.
        msgs.answer = false;
        QVERIFY(w.close());
        QCOMPARE(w.result(), seUkladaniPredlohy);
        QCOMPARE(readBytes(path), original);
    }

    // "Not found – create new?" only for a missing file; a file that cannot
    // be read is reported and nothing is written.
    void openingMissingOrUnreadable()
    {
        QTemporaryDir dir;
        int asked = 0;
        bool answer = false;
        // Counts how often creation is offered; the returned answer decides whether a missing file
        // is created.
        auto ask = [&](const QString &) {
            ++asked;
            return answer;
        };
        DesignDocument doc;
        const QString missing = dir.filePath(QStringLiteral("nova.pts"));
        // Declined creation reports a read failure and leaves no file behind.
        QCOMPARE(doc.openForEditing(missing, ask).code, seCteniPredlohy);
        QCOMPARE(asked, 1);
        QVERIFY(!QFileInfo::exists(missing));
        answer = true;
        QVERIFY(doc.openForEditing(missing, ask).ok());
        QCOMPARE(asked, 2);
        QVERIFY(QFileInfo::exists(missing));
        // The document keeps the absolute path of the file it created.
        QCOMPARE(doc.path(), QFileInfo(missing).absoluteFilePath());

        // a damaged file: reported with the line, not offered, untouched
        const QString damaged = dir.filePath(QStringLiteral("vadna.pts"));
        const QByteArray bad = QByteArrayLiteral("I,0,\"x\"\r\nT,1,0,0,0,10,10,Arial,10,0,0,0,0,238,\"a\x01\",0,0,0,\"\",0,\"\"\r\n");
        QVERIFY(writeBytes(damaged, bad));
        const LoadStatus st = doc.openForEditing(damaged, ask);
        QCOMPARE(st.code, seCteniPredlohy);
        // The message gives the 1-based line number of the bad line.
        QVERIFY2(st.message.contains(QStringLiteral("řádek 2")), qPrintable(st.message));
        // An unreadable file is not offered for creation, so the question count stays at 2.
        QCOMPARE(asked, 2);
        QCOMPARE(readBytes(damaged), bad);
        // a folder in the place of the file cannot be read either
        const QString folder = dir.filePath(QStringLiteral("slozka.pts"));
        QVERIFY(QDir().mkpath(folder));
        // A folder with the file's name fails as a read error, again without asking and without
        // being touched.
        QCOMPARE(doc.openForEditing(folder, ask).code, seCteniPredlohy);
        QCOMPARE(asked, 2);
        QVERIFY(QFileInfo(folder).isDir());
    }

    void snapping_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("rasterType");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("on the raster") << QRect(8, 16, 80, 24) << 0 << QRect(8, 16, 80, 24);
        // Each edge snaps on its own to the nearest multiple of 8. Left 3 goes to 0 and right 13
        // to 16, giving width 16; top 5 goes to 8 and bottom 15 to 16, giving height 8.
        QTest::newRow("rounded to nearest") << QRect(3, 5, 10, 10) << 0 << QRect(0, 8, 16, 8);
        // Exactly half a step rounds up. Left 4 goes to 8 and top 12 to 16; right 12 goes to 16
        // and bottom 20 to 24, keeping the size at 8 by 8.
        QTest::newRow("half rounds away") << QRect(4, 12, 8, 8) << 0 << QRect(8, 16, 8, 8);
        // Both edges, 9 and 11, snap to 8, which would leave nothing; the width and height stay at
        // 3.
        QTest::newRow("tiny box keeps 3") << QRect(9, 9, 2, 2) << 0 << QRect(8, 8, 3, 3);
        // character grid, 12 cpi and 6 lpi: 8.333 by 16.667
        QTest::newRow("character grid") << QRect(20, 30, 30, 20) << 1 << QRect(17, 33, 33, 17);
    }
    void snapping()
    {
        QFETCH(QRect, box);
        QFETCH(int, rasterType);
        QFETCH(QRect, expected);
        CharGrid g;
        g.rasterType = rasterType;
        // rasterSteps() turns the grid settings into the horizontal and vertical steps that
        // snapRect() rounds to.
        QCOMPARE(snapRect(box, rasterSteps(g)), expected);
    }

    // The paper: click, Ctrl+click, drag with snapping, handles, keyboard.
    void paperMouseAndKeyboard()
    {
        DesignDocument doc;
        QVERIFY(doc.openLines(functionsDefinition(), QStringLiteral("f")).ok());
        PaperView paper(&doc);
        paper.setRulers(false, false);
        paper.resize(paper.sizeHint());
        paper.show();
        // Mouse and key events are only delivered once the window is actually shown.
        QVERIFY(QTest::qWaitForWindowExposed(&paper));
        const ElementRef a{skBody, 0}, b{skBody, 1};

        // A plain click selects one element; the Ctrl-click adds to the selection instead of
        // replacing it.
        QTest::mouseClick(&paper, Qt::LeftButton, {}, paper.elementRect(a).center());
        QCOMPARE(doc.selection(), QList<ElementRef>{a});
        QTest::mouseClick(&paper, Qt::LeftButton, Qt::ControlModifier, paper.elementRect(b).center());
        QCOMPARE(doc.selection(), (QList<ElementRef>{a, b}));

        // dragging both by about 21 units snaps to 24 (raster 8)
        const QPoint start = paper.elementRect(a).center();
        // Assuming 0.96 pixels per unit, 20 pixels are about 20.8 units. That snaps to the nearest
        // multiple of 8, which is 24.
        const QPoint end = start + QPoint(int(21 * 0.96), 0);
        QTest::mousePress(&paper, Qt::LeftButton, {}, start);
        // A move event that carries the held left button is sent by hand, so the paper sees a drag
        // between press and release.
        QMouseEvent move(QEvent::MouseMove, end, paper.mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&paper, &move);
        QTest::mouseRelease(&paper, Qt::LeftButton, {}, end);
        QCOMPARE(doc.box(a).left(), 24);
        // Both elements move by the same snapped offset, keeping their 100-unit distance.
        QCOMPARE(doc.box(b).left(), 124);
        // A whole drag, from press to release, is one undo step.
        QCOMPARE(doc.undoStack()->count(), 1);

        // keyboard: arrows by one, Ctrl by a raster step, Shift resizes; repeated keys are one step
        QTest::mouseClick(&paper, Qt::LeftButton, {}, paper.elementRect(a).center());
        QCOMPARE(doc.selection(), QList<ElementRef>{a});
        QTest::keyClick(&paper, Qt::Key_Right);
        QTest::keyClick(&paper, Qt::Key_Right);
        // Two presses move by one unit each, 24 to 26, yet the step count rises only to 2 because
        // repeated arrow keys merge into one step.
        QCOMPARE(doc.box(a).left(), 26);
        QCOMPARE(doc.undoStack()->count(), 2);
        QTest::keyClick(&paper, Qt::Key_Down, Qt::ControlModifier);
        // Ctrl moves by one raster step, so the top goes from 0 to 8.
        QCOMPARE(doc.box(a).top(), 8);
        QTest::keyClick(&paper, Qt::Key_Right, Qt::ShiftModifier);
        // Shift resizes by one unit instead of moving, widening the element to 101.
        QCOMPARE(doc.box(a).width(), 101);
        QCOMPARE(doc.undoStack()->undoText(), change::resize);
        // up by more than the element can go: it stops at the section's top
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&paper, Qt::Key_Up, Qt::ControlModifier);
        // From a top of 8, three raster steps up would reach -16; the move stops at the section's
        // top, 0.
        QCOMPARE(doc.box(a).top(), 0);

        // the lower right handle resizes, snapped
        const QRect r = paper.elementRect(a);
        const QPoint h = r.bottomRight();
        const QPoint h2 = h + QPoint(int(10 * 0.96), 0);
        QTest::mousePress(&paper, Qt::LeftButton, {}, h);
        QMouseEvent move2(QEvent::MouseMove, h2, paper.mapToGlobal(h2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&paper, &move2);
        QTest::mouseRelease(&paper, Qt::LeftButton, {}, h2);
        // The handle moves the right edge by about 10 units; the new right edge is snapped, so
        // left plus width is a multiple of 8.
        QCOMPARE((doc.box(a).left() + doc.box(a).width()) % 8, 0);

        // with an element armed in the palette a click inserts it there
        TSiReportElement proto;
        proto.kind = ekText;
        proto.text = QStringLiteral("nový");
        proto.width = 50;
        proto.height = 10;
        paper.armInsert(proto);
        const QRect band = paper.bandRect(skReportStart);
        // About 300 units to the right of the report-start band's corner and 10 below it.
        QTest::mouseClick(&paper, Qt::LeftButton, {}, band.topLeft() + QPoint(int(300 * 0.96), int(10 * 0.96)));
        QCOMPARE(doc.undoStack()->undoText(), change::insert);
        QCOMPARE(doc.def().sections[skReportStart].elements.size(), size_t(1));
        // 300 is 37.5 raster steps; half rounds up to 38, giving a left of 304.
        QCOMPARE(doc.def().sections[skReportStart].elements[0].left, 304);
        // An armed element is consumed by one insertion, so the next click selects again.
        QVERIFY(!paper.insertArmed());
    }

    // "Kontrola" of the expression editor.
    void expressionCheck_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("position");
        // @Prvni names a user function of the definition, and CENA is among the fields given to
        // openLines below.
        QTest::newRow("sound") << "@Prvni*2+#CENA" << true << -1;
        QTest::newRow("unknown field") << "#NENI+1" << false << 0;
        // Positions are 0-based. The unclosed bracket is reported at 4, just past the last
        // character; the misplaced operator is reported at 2, the '*'.
        QTest::newRow("unclosed") << "(1+2" << false << 4;
        QTest::newRow("misplaced operator") << "1+*2" << false << 2;
    }
    void expressionCheck()
    {
        QFETCH(QString, expression);
        QFETCH(bool, ok);
        QFETCH(int, position);
        DesignDocument doc;
        QVERIFY(doc.openLines(functionsDefinition(), QStringLiteral("f"), {QStringLiteral("CENA")}).ok());
        tzt::MessageRecorder msgs;
        ExpressionEditor ed(doc.target(), expression);
        // check() reports through exactly one message, either information or an error.
        const ExpressionCheck c = ed.check();
        QCOMPARE(c.ok, ok);
        QCOMPARE(msgs.messages.size(), size_t(1));
        QCOMPARE(msgs.messages[0].caption, ok ? QStringLiteral("Informace") : QStringLiteral("Chyba"));
        if (ok) {
            QCOMPARE(msgs.messages[0].text, QStringLiteral("Výraz je v pořádku."));
        } else {
            // The message counts positions from 1, so 0-based position 4 appears as "na pozici 5".
            QVERIFY2(msgs.messages[0].text.endsWith(QStringLiteral("na pozici %1").arg(position + 1)), qPrintable(msgs.messages[0].text));
            // On an error the editor's cursor is placed on the reported position.
            QCOMPARE(ed.cursorPosition(), position);
        }
    }

    // Without data the designer offers the fields the definition itself uses.
    void fieldNamesFromDefinition()
    {
        DesignDocument doc;
        // Opened without a data source, straight from the installed file; nothing here saves, so
        // no copy is needed.
        QVERIFY(doc.open(installed(QStringLiteral("revretez.pts"))).ok());
        const QStringList names = doc.report().fieldNames;
        QVERIFY(names.contains(QStringLiteral("POPIS")));
        QVERIFY(names.contains(QStringLiteral("TYPREVIZE")));   // only in a condition
        // A field that appears only in a condition still passes the check, because the field list
        // was gathered from the definition.
        QVERIFY(checkExpression(QStringLiteral("#TYPREVIZE='1'"), doc.report()).ok);
    }

    // The property bar and the tree work on the document.
    void propertyBarAndTree()
    {
        QTemporaryDir dir;
        DesignDocument doc;
        QVERIFY(doc.open(copyOf(dir, QStringLiteral("revretez.pts"))).ok());
        DesignerWindow w(&doc, nullptr, DesignerSettings());
        w.show();
        const ElementRef title = findText(doc, QStringLiteral("PROTOKOL O PROHLÍDCE VÁZACÍHO PROSTŘEDKU"));
        // selecting in the tree selects on the paper
        QTreeWidgetItem *found = nullptr;
        // Elements are children of the top-level items; each stores its section under Qt::UserRole
        // and its index under the next role.
        for (int i = 0; i < w.tree()->topLevelItemCount(); ++i)
            for (int j = 0; j < w.tree()->topLevelItem(i)->childCount(); ++j) {
                QTreeWidgetItem *it = w.tree()->topLevelItem(i)->child(j);
                if (it->data(0, Qt::UserRole).toInt() == title.section && it->data(0, Qt::UserRole + 1).toInt() == title.index)
                    found = it;
            }
        QVERIFY(found);
        // Selecting the tree item is enough to change the document's selection.
        found->setSelected(true);
        QCOMPARE(doc.selection(), QList<ElementRef>{title});
        QCOMPARE(w.textEdit()->text(), QStringLiteral("PROTOKOL O PROHLÍDCE VÁZACÍHO PROSTŘEDKU"));
        // The property bar shows the selected element's values: its text and font size.
        QCOMPARE(w.fontSizeSpin()->value(), 15);
        w.fontSizeSpin()->setValue(18);
        QCOMPARE(doc.element(title)->fontSize, 18);
        QCOMPARE(doc.undoStack()->undoText(), change::font);
        // The second box spin sets the top, so raising it by 5 is recorded as a move.
        w.boxSpin(1)->setValue(doc.box(title).top() + 5);
        QCOMPARE(doc.undoStack()->undoText(), change::move);
        // the bottom frame line
        w.layoutButtons()[5]->click();
        QCOMPARE(doc.element(title)->frame & 8, 8);
        QCOMPARE(doc.undoStack()->undoText(), change::element);
        w.textEdit()->setText(QStringLiteral("PROTOKOL"));
        // setText() alone does not emit editingFinished, so the signal is sent by hand to commit
        // the text.
        Q_EMIT w.textEdit()->editingFinished();
        QCOMPARE(doc.element(title)->text, QStringLiteral("PROTOKOL"));
        // The undo action's tooltip follows the latest step; triggering it restores the text and
        // refreshes the edit field.
        QCOMPARE(w.action(QStringLiteral("AZpet"))->toolTip(), QStringLiteral("Zrušit změna textu"));
        w.action(QStringLiteral("AZpet"))->trigger();
        QCOMPARE(w.textEdit()->text(), QStringLiteral("PROTOKOL O PROHLÍDCE VÁZACÍHO PROSTŘEDKU"));
        // the parameter action needs parameters, the function action functions
        QAction *param = nullptr;
        QAction *fn = nullptr;
        for (QAction *a : w.findChildren<QAction *>()) {
            if (a->text() == QStringLiteral("Parametr sestavy"))
                param = a;
            if (a->text() == QStringLiteral("Uživatelská funkce"))
                fn = a;
        }
        QVERIFY(param && fn);
        // Both actions are disabled for this definition.
        QVERIFY(!param->isEnabled());
        QVERIFY(!fn->isEnabled());
        QCOMPARE(w.palette()->count(), 4);   // no "Detaily" without details
        tzt::MessageRecorder msgs;
        // Answering No to the save question closes the window and discards the changes; the result
        // reports that editing was cancelled.
        msgs.answer = false;
        QVERIFY(w.close());
        QCOMPARE(w.result(), sePreruseno);
    }

    // Edit() of a report component opens the designer with the source's
    // fields; "Oprava předlohy..." of a preview opens it after the preview.
    void editHooks()
    {
        QTemporaryDir dir;
        copyOf(dir, QStringLiteral("revretez.pts"));
        // A source with three field names and no rows; Edit() must pass these names on to the
        // designer.
        MemoryDataSource src({{QStringLiteral("POPIS")}, {QStringLiteral("OZNACENI")}, {QStringLiteral("EVID_C")}});
        TSestava rep;
        rep.setReportDirIgnore(false);
        rep.setReportDir(dir.path());
        rep.setReportName(QStringLiteral("revretez"));
        rep.dataSource = &src;
        // The current backend is kept and put back afterwards, so later tests see the usual one.
        const OutputBackend before = outputBackend();
        QStringList seenFields;
        int edits = 0;
        OutputBackend b;
        b.edit = [&](TSestava &r) {
            ++edits;
            seenFields = r.fieldNames;
            return seOK;
        };
        b.preview = [](TSestava &r) {
            // The preview asks for an edit once it ends, so Preview() leads to a second call of
            // the edit hook.
            r.requestEditAfterPreview();   // what "Oprava předlohy..." does
            return seOK;
        };
        setOutputBackend(b);
        QCOMPARE(rep.Edit(), seOK);
        QCOMPARE(seenFields, (QStringList{QStringLiteral("POPIS"), QStringLiteral("OZNACENI"), QStringLiteral("EVID_C")}));
        tzt::MessageRecorder msgs;
        rep.Preview();
        QCOMPARE(edits, 2);
        setOutputBackend(before);

        // the real designer through Edit(): closed at once, nothing changed
        installReportDesigner();
        bool sawFields = false;
        QTimer timer;
        // Edit() does not return while the designer is open, so a timer polls every 20 ms for the
        // visible window, reads its field list and closes it. The document is unchanged, so
        // closing asks nothing.
        connect(&timer, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<DesignerWindow *>(w); d && d->isVisible()) {
                    sawFields = d->document()->report().fieldNames.contains(QStringLiteral("OZNACENI"));
                    timer.stop();
                    d->close();
                }
        });
        timer.start(20);
        QCOMPARE(rep.Edit(), seOK);
        QVERIFY(sawFields);
        setOutputBackend(before);
    }

    // "Náhled sestavy" composes the working copy over the data the designer
    // was opened with; the report's own definition is left alone.
    void previewOfWorkingCopy()
    {
        // One field, NAZEV, and two rows whose values must appear in the preview.
        MemoryDataSource src({{QStringLiteral("NAZEV")}}, {{QStringLiteral("Řetěz A")}, {QStringLiteral("Lano B")}});
        TSestava rep;
        rep.dataSource = &src;
        rep.setReportDirIgnore(false);
        rep.setReportDir(QDir::tempPath());
        // The report name has no file in the temporary folder, so any file appearing there would
        // have come from the preview.
        rep.setReportName(QStringLiteral("neexistuje-designer"));
        // Fills rep.fieldNames from the source, so the document knows the same fields.
        rep.collectFields();
        QStringList lines = functionsDefinition();
        // An extra element that names the NAZEV field, so the preview shows each row's value.
        lines << QStringLiteral("T,2,NAZEV,0,20,200,20,Arial,10,0,0,0,0,238,\"\",0,0,0,\"\",0,\"\"");
        DesignDocument doc;
        QVERIFY(doc.openLines(lines, QStringLiteral("f"), rep.fieldNames).ok());
        doc.setSelection({{skBody, 0}});
        // The text and the cleared condition are one undo step named as a text change.
        doc.changeSelected([](TSiReportElement &e) {
            e.text = QStringLiteral("nový text");
            e.condition.clear();
        }, change::text);
        DesignerWindow w(&doc, &rep, DesignerSettings());
        QStringList shown;
        // Collects the texts of the first page instead of opening a preview window.
        w.showPreview = [&](TSestava &r) { shown = tzt::texts(r.pages, 0); };
        tzt::MessageRecorder msgs;
        w.preview();
        QVERIFY2(shown.contains(QStringLiteral("nový text")), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(QStringLiteral("Řetěz A")) && shown.contains(QStringLiteral("Lano B")), qPrintable(shown.join(u'|')));
        // The preview composes from a copy, so the report is not marked stored, has no definition
        // text and writes no file.
        QVERIFY(!rep.IsStored);
        QVERIFY(rep.Predloha.isEmpty());
        QVERIFY(!QFileInfo::exists(rep.DefinitionFileName()));
    }

    // Pictures of the designer for the documentation (TAVOZZ_SCREENSHOT_DIR).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TAVOZZ_SCREENSHOT_DIR");
        // Runs only on request, because it writes image files into the given folder.
        if (dir.isEmpty())
            QSKIP("TAVOZZ_SCREENSHOT_DIR not set");
        QTemporaryDir tmp;
        DesignDocument doc;
        QVERIFY(doc.open(copyOf(tmp, QStringLiteral("revretez.pts"))).ok());
        DesignerSettings s;
        s.rulersLR = s.rulersTB = true;
        DesignerWindow w(&doc, nullptr, s);
        w.resize(1280, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const ElementRef title = findText(doc, QStringLiteral("PROTOKOL O PROHLÍDCE VÁZACÍHO PROSTŘEDKU"));
        doc.setSelection({title});
        w.paper()->ensureVisible(title);
        // Gives the window time to scroll and repaint before grabbing it.
        QTest::qWait(50);
        QVERIFY(w.grab().save(dir + QStringLiteral("/designer-element-selected.png")));

        // The expression ends with an unclosed bracket, so check() shows an error and the picture
        // shows the editor after a failed check.
        ExpressionEditor ed(doc.report(), QStringLiteral("IIF(#TYPREVIZE='1', 'pravidelná', 'důkladná') + (1"), &w);
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        // The recorder takes the error message, so no modal box blocks the test.
        tzt::MessageRecorder msgs;
        ed.check();
        QTest::qWait(50);
        QVERIFY(ed.grab().save(dir + QStringLiteral("/designer-expression-editor.png")));
        ed.close();
        // No to any save question, so the copy in the temporary folder is left as it is.
        msgs.answer = false;
        w.close();
    }
};

// Creates the application object and runs every test slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
