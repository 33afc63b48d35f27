/*
 * Keeps one editable report definition, made of a main report and its details, and sends every
 * edit through a QUndoStack of commands that write straight into the definition chosen by index.
 * Each command's redo and undo change target(definition).def and then call applied(), which makes
 * that definition current, rebuilds the selection from the refs it is given and emits the change
 * signals. Every open path ends in takeOver, which resets the history, path, selection and the
 * byte snapshots that fileBytes later compares. Saving writes fileBytes through
 * writeDefinitionSafely or a save override, then marks the stack clean or clears it. Copy, cut and
 * paste carry elements as definition lines on the system clipboard, with a process-wide fallback
 * when no GUI application exists.
 */
#include "designdocument.h"
#include "savefile.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <utility>

namespace tz::rep::design {

namespace {

// The clipboard of elements, shared by every designer of the process.
struct Clipboard {
    // Copies of the last copied elements in sorted ref order, and the section of the first of
    // them; -1 until something is copied.
    std::vector<TSiReportElement> elements;
    int section = -1;
};
// A function-local static, created on first use, so every document of the process shares this one
// fallback.
Clipboard &clipboard()
{
    static Clipboard c;
    return c;
}

// Replaces elements by other values of themselves.
class ElementsCommand : public QUndoCommand {
public:
    // refs, before and after are parallel: values[i] is written to refs[i], so all three must have
    // the same length and order.
    ElementsCommand(DesignDocument *doc, int definition, QList<ElementRef> refs, std::vector<TSiReportElement> before,
                    std::vector<TSiReportElement> after, const QString &name, int mergeKey)
        : QUndoCommand(name), m_doc(doc), m_def(definition), m_refs(std::move(refs)), m_before(std::move(before)),
          m_after(std::move(after)), m_merge(mergeKey)
    {
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }
    // Commands with mergeKey 0 return -1, so QUndoStack never merges them. A positive key gives id
    // 1000 + key, so key 3 gives 1003, and consecutive commands with that id are offered to
    // mergeWith.
    int id() const override { return m_merge > 0 ? 1000 + m_merge : -1; }
    // A merge keeps this command's before values and takes the later after values, so a run of
    // steps with one key undoes in a single step back to where it started. It needs the same
    // definition and the same refs in the same order.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = dynamic_cast<const ElementsCommand *>(other);
        if (!o || o->m_def != m_def || o->m_refs != m_refs || o->m_merge != m_merge)
            return false;
        m_after = o->m_after;
        return true;
    }

private:
    // Writes by position, so each ref must still address the slot it addressed when the command
    // was made. The stack undoes in reverse order, which restores the earlier layout before an
    // older command runs.
    void apply(const std::vector<TSiReportElement> &values)
    {
        ReportDefinition &d = m_doc->target(m_def).def;
        for (int i = 0; i < m_refs.size(); ++i)
            d.sections[size_t(m_refs[i].section)].elements[size_t(m_refs[i].index)] = values[size_t(i)];
        // The changed elements become the selection.
        m_doc->applied(m_def, m_refs);
    }
    DesignDocument *m_doc;
    int m_def;
    QList<ElementRef> m_refs;
    std::vector<TSiReportElement> m_before, m_after;
    int m_merge;
};

// Inserts elements at their positions (or removes them: the inverse).
class InsertCommand : public QUndoCommand {
public:
    // `refs` sorted ascending; each is the element's position after insertion.
    InsertCommand(DesignDocument *doc, int definition, QList<ElementRef> refs, std::vector<TSiReportElement> elements,
                  bool inserting, const QString &name, QUndoCommand *parent = nullptr)
        : QUndoCommand(name, parent), m_doc(doc), m_def(definition), m_refs(std::move(refs)), m_elements(std::move(elements)),
          m_inserting(inserting)
    {
    }
    // One class serves both directions: an inserting command removes on undo, and a removing
    // command (inserting == false) removes on redo.
    void redo() override { m_inserting ? insert() : remove(); }
    void undo() override { m_inserting ? remove() : insert(); }

private:
    // Each ref is the element's final position, so ascending order is required: for refs at
    // indexes 2 and 5, index 2 is filled first, and the insert at 5 then lands after it.
    void insert()
    {
        ReportDefinition &d = m_doc->target(m_def).def;
        for (int i = 0; i < m_refs.size(); ++i) {
            auto &list = d.sections[size_t(m_refs[i].section)].elements;
            list.insert(list.begin() + m_refs[i].index, m_elements[size_t(i)]);
        }
        m_doc->applied(m_def, m_refs);
    }
    // Goes from the last ref down, so erasing index 5 before index 2 leaves the lower position
    // still pointing at the right element.
    void remove()
    {
        ReportDefinition &d = m_doc->target(m_def).def;
        for (int i = int(m_refs.size()) - 1; i >= 0; --i) {
            auto &list = d.sections[size_t(m_refs[i].section)].elements;
            list.erase(list.begin() + m_refs[i].index);
        }
        // The removed elements no longer exist, so the selection is emptied.
        m_doc->applied(m_def, {});
    }
    DesignDocument *m_doc;
    int m_def;
    QList<ElementRef> m_refs;
    std::vector<TSiReportElement> m_elements;
    bool m_inserting;
};

// Moves one element to another place in its section's stacking order.
class OrderCommand : public QUndoCommand {
public:
    // Has no text of its own; it is only built as a child of a parent command that carries the
    // name.
    OrderCommand(DesignDocument *doc, int definition, int section, int from, int to, QUndoCommand *parent)
        : QUndoCommand(parent), m_doc(doc), m_def(definition), m_section(section), m_from(from), m_to(to)
    {
    }
    void redo() override { move(m_from, m_to); }
    void undo() override { move(m_to, m_from); }

private:
    // Erases, then inserts at `to` in the shortened list, so `to` is the final index. For A B C D,
    // move(1,3) removes B to give A C D, then inserts to give A C D B; undo's move(3,1) restores A
    // B C D.
    void move(int from, int to)
    {
        auto &list = m_doc->target(m_def).def.sections[size_t(m_section)].elements;
        TSiReportElement e = list[size_t(from)];
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(e));
        // The moved element is selected at its new position.
        m_doc->applied(m_def, {{m_section, to}});
    }
    DesignDocument *m_doc;
    int m_def, m_section, m_from, m_to;
};

// The whole definition before and after a change of its settings.
class DefinitionCommand : public QUndoCommand {
public:
    // Keeps full copies of the definition before and after, so undo restores every renumbered
    // reference exactly. id() is not overridden, so the default -1 keeps these commands from ever
    // merging.
    DefinitionCommand(DesignDocument *doc, int definition, ReportDefinition before, ReportDefinition after,
                      const QString &name, int mergeKey = 0)
        : QUndoCommand(name), m_doc(doc), m_def(definition), m_before(std::move(before)), m_after(std::move(after)),
          m_merge(mergeKey)
    {
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const ReportDefinition &d)
    {
        // Replaces the whole definition, then forgets the parsed expressions so nothing parsed
        // from the replaced definition stays in use.
        m_doc->target(m_def).def = d;
        m_doc->target(m_def).forgetParsedExpressions();
        // Element positions may differ between the two states, so the selection is emptied.
        m_doc->applied(m_def, {});
    }
    DesignDocument *m_doc;
    int m_def;
    ReportDefinition m_before, m_after;
    int m_merge;
};

// Settings of one section (height, visibility, options), elements untouched.
class SectionCommand : public QUndoCommand {
public:
    // before and after are the section's heights.
    SectionCommand(DesignDocument *doc, int definition, int section, int before, int after, const QString &name)
        : QUndoCommand(name), m_doc(doc), m_def(definition), m_section(section), m_before(before), m_after(after)
    {
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }
    // All SectionCommands share one id, so any two in a row are offered for merging. mergeWith
    // accepts only the same definition and section, so dragging one section border becomes one
    // undo step.
    int id() const override { return 2000; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const SectionCommand *>(other);
        if (o->m_def != m_def || o->m_section != m_section)
            return false;
        m_after = o->m_after;
        return true;
    }

private:
    // The current selection is applied again unchanged.
    void apply(int height)
    {
        m_doc->target(m_def).def.sections[size_t(m_section)].height = height;
        m_doc->applied(m_def, m_doc->selection());
    }
    DesignDocument *m_doc;
    int m_def, m_section, m_before, m_after;
};

// Inserting a function renumbers the references after it; removing it again
// renumbers them back exactly.
class FunctionInsertCommand : public QUndoCommand {
public:
    // pos is the index in the function list where f is inserted; addFunction passes the list size,
    // so f is appended.
    FunctionInsertCommand(DesignDocument *doc, int definition, int pos, TRadekFunkce f)
        : QUndoCommand(change::functionAdd), m_doc(doc), m_def(definition), m_pos(pos), m_f(std::move(f))
    {
    }
    void redo() override
    {
        m_doc->target(m_def).def.insertFunction(m_pos, m_f);
        m_doc->target(m_def).forgetParsedExpressions();
        m_doc->applied(m_def, m_doc->selection());
    }
    void undo() override
    {
        m_doc->target(m_def).def.removeFunction(m_pos);
        m_doc->target(m_def).forgetParsedExpressions();
        m_doc->applied(m_def, m_doc->selection());
    }

private:
    DesignDocument *m_doc;
    int m_def, m_pos;
    TRadekFunkce m_f;
};

// Replaces one function row as a whole; undo puts the previous row back.
class FunctionChangeCommand : public QUndoCommand {
public:
    FunctionChangeCommand(DesignDocument *doc, int definition, int index, TRadekFunkce before, TRadekFunkce after)
        : QUndoCommand(change::functionEdit), m_doc(doc), m_def(definition), m_index(index),
          m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const TRadekFunkce &f)
    {
        m_doc->target(m_def).def.functions[size_t(m_index)] = f;
        m_doc->target(m_def).forgetParsedExpressions();
        m_doc->applied(m_def, m_doc->selection());
    }
    DesignDocument *m_doc;
    int m_def, m_index;
    TRadekFunkce m_before, m_after;
};

// Sorts by ElementRef's ordering and drops duplicates. This gives the ascending order
// InsertCommand needs, and it keeps one element from being removed twice.
QList<ElementRef> sorted(QList<ElementRef> refs)
{
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    return refs;
}

} // namespace

// ---------------------------------------------------------------- saving

LoadStatus writeDefinitionSafely(const QString &path, const QByteArray &bytes, const DesignDocument::WriteHook &hook)
{
    // Every failure message starts with this prefix, and the returned status always carries
    // seUkladaniPredlohy and 0.
    const QString failed = QStringLiteral("Předlohu se nepodařilo uložit.");
    const QFileInfo fi(path);
    // An empty path fails before anything on disk is touched.
    if (path.isEmpty())
        return {seUkladaniPredlohy, failed + QStringLiteral(" Není určen soubor s předlohou."), 0};
    // An existing target is first copied to a backup in the same folder, with the same complete
    // base name and a .BAK suffix, so "a.b.def" is backed up as "a.b.BAK".
    if (fi.exists()) {
        const QString bak = QDir(fi.absolutePath()).filePath(fi.completeBaseName() + QStringLiteral(".BAK"));
        // QFile::copy does not overwrite an existing file, so the old backup is removed first. If
        // the removal or the copy fails, saving stops before the target is opened.
        if (QFileInfo::exists(bak) && !QFile::remove(bak))
            return {seUkladaniPredlohy, failed + QStringLiteral(" Starou záložní kopii \"%1\" nelze odstranit.").arg(bak), 0};
        if (!QFile::copy(path, bak))
            return {seUkladaniPredlohy, failed + QStringLiteral(" Záložní kopii \"%1\" nelze vytvořit.").arg(bak), 0};
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // below leaves the previous file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {seUkladaniPredlohy, failed + u' ' + out.errorString(), 0};
    // The hook, if set, does the writing. Its result is checked like write()'s count, so a short
    // count or -1 aborts.
    const qint64 written = hook ? hook(out, bytes) : out.write(bytes);
    if (written != bytes.size()) {
        const QString why = out.errorString();
        // Discards the temporary file, so the commit cannot replace the target.
        out.cancelWriting();
        return {seUkladaniPredlohy, failed + u' ' + (why.isEmpty() ? QStringLiteral("Zápis se nezdařil.") : why), 0};
    }
    QString cause;
    // On failure, commitChecked puts the reason into cause, and that reason is appended to the
    // message.
    if (!tz::commitChecked(out, &cause))
        return {seUkladaniPredlohy, failed + u' ' + cause, 0};
    // A default LoadStatus is the success value that callers test with ok().
    return {};
}

// ---------------------------------------------------------------- document

DesignDocument::DesignDocument(QObject *parent) : QObject(parent), m_report(std::make_unique<TSestavaTyp>())
{
    // History is kept to 10 steps until setUndoLimit or setUndoDepth sets a different limit.
    m_stack.setUndoLimit(10);
    // changed is also emitted when undo or redo reaches or leaves the saved state.
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this] { Q_EMIT changed(); });
}

DesignDocument::~DesignDocument()
{
    m_stack.clear();
}

// The common end of every open path. Reports and details that arrive without field names get the
// names their definitions use, and the document's previous state is then discarded.
LoadStatus DesignDocument::takeOver(std::unique_ptr<TSestavaTyp> rep, const QString &path, const QByteArray &opened)
{
    if (rep->fieldNames.isEmpty())
        rep->fieldNames = fieldNamesUsed(*rep);
    for (TSestavaTyp *d : rep->details())
        if (d->fieldNames.isEmpty())
            d->fieldNames = fieldNamesUsed(*d);
    m_stack.clear();
    m_report = std::move(rep);
    m_path = path;
    m_openedBytes = opened;
    // Must come after m_report is replaced, because bytes() encodes the current report. This
    // canonical form is what fileBytes compares against.
    m_openedCanonical = bytes();
    // -1 selects the main report.
    m_current = -1;
    m_selection.clear();
    m_lastSaveFailed = false;
    Q_EMIT definitionSwitched();
    Q_EMIT selectionChanged();
    Q_EMIT changed();
    return {};
}

namespace {
// Builds an empty report with one detail per entry of detailFieldNames, in list order.
std::unique_ptr<TSestavaTyp> freshReport(const QStringList &fieldNames, const QList<QStringList> &detailFieldNames)
{
    auto rep = std::make_unique<TSestavaTyp>();
    rep->fieldNames = fieldNames;
    for (const QStringList &names : detailFieldNames)
        rep->adoptDetail()->fieldNames = names;
    return rep;
}
} // namespace

LoadStatus DesignDocument::open(const QString &path, const QStringList &fieldNames,
                                const QList<QStringList> &detailFieldNames)
{
    auto rep = freshReport(fieldNames, detailFieldNames);
    const LoadStatus st =
        loadDefinitionFile(*rep, path, {.resolveFields = false, .createDetails = true});
    if (!st.ok())
        return st;
    // Reads the raw file separately so that an unchanged document can be written back byte for
    // byte. If the file is unreadable, the bytes are empty and fileBytes falls back to the
    // canonical form.
    QFile f(path);
    const QByteArray opened = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return takeOver(std::move(rep), QFileInfo(path).absoluteFilePath(), opened);
}

LoadStatus DesignDocument::openLines(const TPredloha &lines, const QString &name, const QStringList &fieldNames,
                                     const QList<QStringList> &detailFieldNames)
{
    auto rep = freshReport(fieldNames, detailFieldNames);
    const LoadStatus st =
        takeOverDefinition(*rep, lines, name, {.resolveFields = false, .createDetails = true});
    if (!st.ok())
        return st;
    // A document opened from lines has no path. Its "opened" bytes are the encoded lines.
    return takeOver(std::move(rep), QString(), encodeDefinition(lines));
}

// Opens an existing file as usual. Otherwise it asks askCreate; with no callback or a refusal it
// returns a read error with an empty message. On consent it creates an empty file and opens empty
// lines.
LoadStatus DesignDocument::openForEditing(const QString &path, const std::function<bool(const QString &)> &askCreate,
                                          const QStringList &fieldNames, const QList<QStringList> &detailFieldNames)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(full))
        return open(full, fieldNames, detailFieldNames);   // a read error is only reported
    if (!askCreate || !askCreate(full))
        return {seCteniPredlohy, QString(), 0};
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly))
        return {seCteniPredlohy, QStringLiteral("Soubor s předlohou se nepodařilo vytvořit. \"%1\"").arg(full), 0};
    f.close();
    // openLines leaves the path empty, so the comma expression sets m_path to the new file and
    // then yields success.
    return openLines({}, full, fieldNames, detailFieldNames).ok() ? (m_path = full, LoadStatus{})
                                                                   : LoadStatus{seCteniPredlohy, QString(), 0};
}

// Accepts -1 (the main report) through the last detail index. A value out of range, or equal to
// the current one, is ignored without any signal.
void DesignDocument::setCurrentDefinition(int d)
{
    if (d < -1 || d >= int(m_report->details().size()) || d == m_current)
        return;
    m_current = d;
    m_selection.clear();
    Q_EMIT definitionSwitched();
    Q_EMIT selectionChanged();
    Q_EMIT changed();
}

// Any index outside the details, -1 included, gives the main report.
TSestavaTyp &DesignDocument::target(int d)
{
    if (d >= 0 && d < int(m_report->details().size()))
        return *m_report->details()[d];
    return *m_report;
}

TPredloha DesignDocument::lines() const { return writeDefinition(*m_report); }

QByteArray DesignDocument::bytes() const { return encodeDefinition(lines()); }

// If the canonical encoding has not changed since open or the last save, and raw bytes exist, the
// raw bytes are returned, so an untouched file is written back exactly as it was read; otherwise
// the canonical bytes are.
QByteArray DesignDocument::fileBytes() const
{
    const QByteArray now = bytes();
    return now == m_openedCanonical && !m_openedBytes.isEmpty() ? m_openedBytes : now;
}

LoadStatus DesignDocument::save()
{
    const QByteArray out = fileBytes();
    // With an override set, the decoded lines go to it instead of a file, and neither the path nor
    // the write hook is used.
    LoadStatus st = m_saveOverride ? m_saveOverride(decodeDefinition(out)) : writeDefinitionSafely(m_path, out, m_writeHook);
    m_lastSaveFailed = !st.ok();
    if (!st.ok())
        return st;
    // What was just written becomes the new baseline for fileBytes.
    m_openedBytes = out;
    m_openedCanonical = bytes();
    // If history is kept, only the clean mark moves. Otherwise the stack is cleared, and a limit
    // left pending by setUndoDepth is applied now that the stack is empty; std::exchange also
    // resets the pending value to 0.
    if (m_keepUndoAfterSave) {
        m_stack.setClean();
    } else {
        m_stack.clear();
        if (m_pendingUndoLimit > 0)
            m_stack.setUndoLimit(std::exchange(m_pendingUndoLimit, 0));
    }
    Q_EMIT changed();
    return st;
}

// Turns off the save override for this call so that a real file is written. On failure the old
// path and override come back; on success the override stays empty.
LoadStatus DesignDocument::saveAs(const QString &path)
{
    const QString old = m_path;
    m_path = QFileInfo(path).absoluteFilePath();
    SaveOverride keep = std::move(m_saveOverride);
    m_saveOverride = {};
    const LoadStatus st = save();
    if (!st.ok()) {
        m_path = old;
        m_saveOverride = std::move(keep);
    }
    return st;
}

// QUndoStack accepts a new limit only while it is empty, so the history is always dropped here.
// The limit is at least 1.
void DesignDocument::setUndoLimit(int steps)
{
    m_stack.clear();
    m_stack.setUndoLimit(std::max(1, steps));
}

// Unlike setUndoLimit, this keeps existing history where it can and defers the new limit instead.
void DesignDocument::setUndoDepth(int steps)
{
    steps = std::max(1, steps);
    if (m_stack.count() == 0) {
        m_stack.setUndoLimit(steps);
        m_pendingUndoLimit = 0;
        return;
    }
    if (steps == m_stack.undoLimit())
        return;
    // the stack takes a new limit only while it is empty: now when nothing
    // can be undone, else when the next save starts a new history
    if (m_stack.index() == 0 && m_stack.isClean()) {
        // Index 0 on a clean stack means nothing can be undone. Clearing it can only drop redo
        // steps.
        m_stack.clear();
        m_stack.setUndoLimit(steps);
        m_pendingUndoLimit = 0;
    } else {
        // Applied by save() when it clears the stack. While m_keepUndoAfterSave is set, it stays
        // pending.
        m_pendingUndoLimit = steps;
    }
}

QString DesignDocument::undoHint() const
{
    // The command's own text follows the prefix; with nothing to undo, a general text is shown.
    return m_stack.canUndo() ? QStringLiteral("Zrušit ") + m_stack.undoText() : QStringLiteral("Zrušit změny");
}

QString DesignDocument::redoHint() const
{
    return m_stack.canRedo() ? QStringLiteral("Znovu ") + m_stack.redoText() : QStringLiteral("Znovu změny");
}

// ---------------------------------------------------------------- selection

void DesignDocument::setSelection(QList<ElementRef> refs)
{
    // Keeps only refs that resolve in the current definition, once each, in first-seen order.
    // Signals are emitted only when the result differs from the current selection.
    QList<ElementRef> valid;
    for (const ElementRef &r : refs)
        if (element(r) && !valid.contains(r))
            valid << r;
    if (valid == m_selection)
        return;
    m_selection = valid;
    Q_EMIT selectionChanged();   // the definition itself is unchanged
}

// Removes every copy of ref, or appends it at the end, and then validates the result through
// setSelection.
void DesignDocument::toggleSelected(ElementRef ref)
{
    QList<ElementRef> s = m_selection;
    if (s.contains(ref))
        s.removeAll(ref);
    else
        s << ref;
    setSelection(s);
}

// Looks the ref up in the current definition and returns null when the section or the index is out
// of range. The pointer refers into the list, so any change to that section's elements can
// invalidate it.
const TSiReportElement *DesignDocument::element(ElementRef ref) const
{
    const ReportDefinition &d = def();
    if (ref.section < 0 || ref.section >= int(d.sections.size()))
        return nullptr;
    const auto &list = d.sections[size_t(ref.section)].elements;
    if (ref.index < 0 || ref.index >= int(list.size()))
        return nullptr;
    return &list[size_t(ref.index)];
}

QRect DesignDocument::box(ElementRef ref) const
{
    const TSiReportElement *e = element(ref);
    return e ? QRect(e->left, e->top, e->width, e->height) : QRect();
}

// Returns the empty ref when the section does not exist or nothing is hit.
ElementRef DesignDocument::elementAt(int section, const QPoint &p) const
{
    const TOddilSestavy *s = def().section(section);
    if (!s)
        return {};
    // Searched from the end because later elements lie above earlier ones. A line at (10,20) with
    // width 100 and height 0 becomes QRect(10,20,100,1), then (8,18) with size 104×5, so it is hit
    // for y from 18 to 22.
    for (int i = int(s->elements.size()) - 1; i >= 0; --i) {
        const TSiReportElement &e = s->elements[size_t(i)];
        // thin lines get a few units to be hit
        const QRect r = QRect(e.left, e.top, std::max(e.width, 1), std::max(e.height, 1)).adjusted(-2, -2, 2, 2);
        if (r.contains(p))
            return {section, i};
    }
    return {};
}

// Uses the definition's own page setup if it has one, else the process default. Orientation 1
// takes the larger paper side as width: for 210×297 with margins of 10 and 10 the result is 297 −
// 20 = 277, and it is never below 50.
int DesignDocument::printableWidth() const
{
    const PageSetup &p = m_report->def.hasPageSetup ? m_report->def.pageSetup : processPageSetup();
    const int paper = p.orientation == 1 ? std::max(p.paperWidth, p.paperHeight) : p.paperWidth;
    return std::max(50, paper - p.marginLeft - p.marginRight);
}

// Called by every command after it changes data. It makes the command's definition current, so
// undoing a step shows the definition it touched. select is filtered only for existence, and all
// three signals are emitted each time.
void DesignDocument::applied(int definition, const QList<ElementRef> &select)
{
    if (definition != m_current) {
        m_current = definition;
        Q_EMIT definitionSwitched();
    }
    QList<ElementRef> valid;
    for (const ElementRef &r : select)
        if (element(r))
            valid << r;
    m_selection = valid;
    Q_EMIT selectionChanged();
    Q_EMIT changed();
}

// ---------------------------------------------------------------- changes

void DesignDocument::changeElements(const QList<ElementRef> &refs, const std::vector<TSiReportElement> &after,
                                    const QString &name)
{
    // One unresolved ref cancels the whole change. after must have at least as many entries as
    // refs.
    std::vector<TSiReportElement> before;
    bool differs = false;
    for (int i = 0; i < refs.size(); ++i) {
        const TSiReportElement *e = element(refs[i]);
        if (!e)
            return;
        before.push_back(*e);
        differs = differs || !(*e == after[size_t(i)]);
    }
    // When every element already equals its new value, nothing is pushed, so no empty undo step
    // appears.
    if (!differs)
        return;
    m_stack.push(new ElementsCommand(this, m_current, refs, std::move(before), after, name, 0));
}

void DesignDocument::changeElement(ElementRef ref, const TSiReportElement &after, const QString &name)
{
    changeElements({ref}, {after}, name);
}

// The edit works on copies of each selected element, in selection order. Every selected ref is
// expected to resolve, since setSelection and applied keep only existing ones.
void DesignDocument::changeSelected(const std::function<void(TSiReportElement &)> &edit, const QString &name)
{
    std::vector<TSiReportElement> after;
    for (const ElementRef &r : m_selection) {
        TSiReportElement e = *element(r);
        edit(e);
        after.push_back(std::move(e));
    }
    if (!m_selection.isEmpty())
        changeElements(m_selection, after, name);
}

// With both deltas 0 nothing happens. The returned step carries mergeKey, so repeated moves under
// one key can merge into one undo step.
void DesignDocument::moveSelected(int dx, int dy, int mergeKey)
{
    if (m_selection.isEmpty() || (dx == 0 && dy == 0))
        return;
    // the whole selection moves by the same step, limited by its extremes
    if (!m_moveOutside) {
        // The most limiting element decides the step. For lefts 5 and 40 with dx = −10, the first
        // gives max(−10, −5) = −5 and the second keeps −5, so both move 5 left. Positive steps are
        // limited by the room to the printable width and to the section's height, and never go
        // below 0.
        for (const ElementRef &r : m_selection) {
            const TSiReportElement &e = *element(r);
            const int h = def().sections[size_t(r.section)].height;
            dx = std::max(dx, -e.left);
            dy = std::max(dy, -e.top);
            if (dx > 0)
                dx = std::min(dx, std::max(0, printableWidth() - e.left - e.width));
            if (dy > 0)
                dy = std::min(dy, std::max(0, h - e.top - e.height));
        }
        // If every element is already against an edge in the direction of the step, no command is
        // pushed.
        if (dx == 0 && dy == 0)
            return;
    }
    std::vector<TSiReportElement> before, after;
    for (const ElementRef &r : m_selection) {
        TSiReportElement e = *element(r);
        before.push_back(e);
        e.left += dx;
        e.top += dy;
        after.push_back(std::move(e));
    }
    m_stack.push(new ElementsCommand(this, m_current, m_selection, std::move(before), std::move(after), change::move,
                                     mergeKey));
}

// Sizes are not limited by the section or the page. A width of 3 with dw = −5 becomes max(1, −2) =
// 1, or 0 for a line.
void DesignDocument::resizeSelected(int dw, int dh, int mergeKey)
{
    if (m_selection.isEmpty() || (dw == 0 && dh == 0))
        return;
    std::vector<TSiReportElement> before, after;
    bool differs = false;
    for (const ElementRef &r : m_selection) {
        TSiReportElement e = *element(r);
        before.push_back(e);
        // a line may be flat; anything else keeps at least 1
        const int minimum = e.kind == ekLine ? 0 : 1;
        e.width = std::max(minimum, e.width + dw);
        e.height = std::max(minimum, e.height + dh);
        differs = differs || !(e == before.back());
        after.push_back(std::move(e));
    }
    // Nothing is pushed when every element was already at its minimum.
    if (differs)
        m_stack.push(new ElementsCommand(this, m_current, m_selection, std::move(before), std::move(after),
                                         change::resize, mergeKey));
}

// boxes is parallel to refs. An unresolved ref cancels the whole change, and changeElements skips
// it when no box differs.
void DesignDocument::setBoxes(const QList<ElementRef> &refs, const QList<QRect> &boxes, const QString &name)
{
    std::vector<TSiReportElement> after;
    for (int i = 0; i < refs.size(); ++i) {
        const TSiReportElement *e = element(refs[i]);
        if (!e)
            return;
        TSiReportElement c = *e;
        c.left = boxes[i].left();
        c.top = boxes[i].top();
        c.width = boxes[i].width();
        c.height = boxes[i].height();
        after.push_back(std::move(c));
    }
    changeElements(refs, after, name);
}

// Appends the element at the end of the section, so it lies above all others. It returns the
// position it will have, or the empty ref for an unknown section.
ElementRef DesignDocument::insertElement(int section, const TSiReportElement &e, const QString &name)
{
    const TOddilSestavy *s = def().section(section);
    if (!s)
        return {};
    const ElementRef ref{section, int(s->elements.size())};
    m_stack.push(new InsertCommand(this, m_current, {ref}, {e}, true, name));
    return ref;
}

// Sorted refs let InsertCommand remove from the highest index down and insert in ascending order
// on undo.
void DesignDocument::deleteSelected()
{
    if (m_selection.isEmpty())
        return;
    const QList<ElementRef> refs = sorted(m_selection);
    std::vector<TSiReportElement> elements;
    for (const ElementRef &r : refs)
        elements.push_back(*element(r));
    m_stack.push(new InsertCommand(this, m_current, refs, std::move(elements), false, change::remove));
}

// The element clipboard is the system clipboard: the elements as definition
// lines (Windows-1250, CR LF) under their own MIME type, so that another
// designer window, also of another process, can paste them; the same lines as
// plain text for a text editor. Where no clipboard exists (no GUI), a
// clipboard of the process stands in.
const QString DesignDocument::kElementsMime = QStringLiteral("application/x-tavozz-prvky-predlohy");
const QString DesignDocument::kOriginMime = QStringLiteral("application/x-tavozz-prvky-puvod");

// Puts the elements into the body section of a temporary report, writes that report and keeps only
// the lines that begin with "T,". Any other line the writer emits is dropped.
TPredloha DesignDocument::elementLines(const std::vector<TSiReportElement> &elements)
{
    TSestavaTyp tmp;
    tmp.def.sections[skBody].elements = elements;
    TPredloha out;
    for (const QString &l : writeDefinition(tmp))
        if (l.startsWith(QLatin1String("T,")))
            out << l;
    return out;
}

// Reads only lines that begin with "T,". No such line, or a parse failure, gives an empty result.
std::vector<TSiReportElement> DesignDocument::elementsFromLines(const TPredloha &lines) const
{
    TPredloha body;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("T,")))
            body << l;
    TSestavaTyp tmp;
    if (body.isEmpty() || !takeOverDefinition(tmp, body, QStringLiteral("schránka")).ok())
        return {};
    std::vector<TSiReportElement> out = tmp.def.sections[skBody].elements;
    // references by name find their field or function in this definition
    const TSestavaTyp &t = target();
    for (TSiReportElement &e : out) {
        if (!e.trackedByName())
            continue;
        if (e.kind == ekField || e.kind == ekFieldLabel) {
            // QStringList::indexOf compares case-sensitively here. A name that is not found leaves
            // the reference index as it was read.
            const int i = int(t.fieldNames.indexOf(e.referenceName));
            if (i >= 0)
                e.reference = i;
        } else if (e.kind == ekFunction) {
            // There is no break, so when several functions share the name the last one wins.
            for (int i = 0; i < int(t.def.functions.size()); ++i)
                if (t.def.functions[size_t(i)].name == e.referenceName)
                    e.reference = i;
        }
    }
    return out;
}

// Copies the selection in sorted order. The fallback clipboard is always filled; the system
// clipboard is filled too when a GUI application exists.
void DesignDocument::copySelected()
{
    if (m_selection.isEmpty())
        return;
    const QList<ElementRef> refs = sorted(m_selection);
    std::vector<TSiReportElement> elements;
    for (const ElementRef &r : refs)
        elements.push_back(*element(r));
    const TPredloha lines = elementLines(elements);
    // The origin is "document address:current definition:first section", so copying from
    // definition 0 with the first ref in section 2 ends in ":0:2". paste compares it to decide
    // whether to offset the pasted copies.
    const QByteArray origin = QStringLiteral("%1:%2:%3")
                                  .arg(quintptr(this))
                                  .arg(m_current)
                                  .arg(refs.first().section)
                                  .toLatin1();
    Clipboard &c = clipboard();
    c.elements = elements;
    c.section = refs.first().section;
    if (QClipboard *cb = qGuiApp ? QGuiApplication::clipboard() : nullptr) {
        // setMimeData hands ownership of the QMimeData to the clipboard.
        auto *mime = new QMimeData;
        mime->setData(kElementsMime, encodeDefinition(lines));
        mime->setData(kOriginMime, origin);
        // The same lines as plain text, joined by CR LF and ending with one.
        mime->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        cb->setMimeData(mime);
    }
}

void DesignDocument::cutSelected()
{
    if (m_selection.isEmpty())
        return;
    // Copies before removing, because the removal changes the selection and the positions that
    // copySelected reads.
    copySelected();
    const QList<ElementRef> refs = sorted(m_selection);
    std::vector<TSiReportElement> elements;
    for (const ElementRef &r : refs)
        elements.push_back(*element(r));
    m_stack.push(new InsertCommand(this, m_current, refs, std::move(elements), false, change::cut));
}

// With a GUI only the system clipboard is asked, so the process fallback counts only when no GUI
// application exists.
bool DesignDocument::canPaste()
{
    if (QClipboard *cb = qGuiApp ? QGuiApplication::clipboard() : nullptr) {
        const QMimeData *m = cb->mimeData();
        return m && m->hasFormat(kElementsMime);
    }
    return !clipboard().elements.empty();
}

// Pastes at the end of the section, in clipboard order, as one undo step.
void DesignDocument::paste(int section)
{
    const TOddilSestavy *s = def().section(section);
    if (!s || !canPaste())
        return;
    std::vector<TSiReportElement> pasted;
    bool sameSection = false;
    if (QClipboard *cb = qGuiApp ? QGuiApplication::clipboard() : nullptr) {
        const QMimeData *m = cb->mimeData();
        // canPaste has confirmed that the element format is present.
        pasted = elementsFromLines(decodeDefinition(m->data(kElementsMime)));
        const QList<QByteArray> origin = m->data(kOriginMime).split(':');
        // Counts as the same place only when the same document object, the same current definition
        // and the same section match; a missing or malformed origin never matches.
        sameSection = origin.size() == 3 && origin[0].toULongLong() == quintptr(this) && origin[1].toInt() == m_current
            && origin[2].toInt() == section;
    } else {
        pasted = clipboard().elements;
        sameSection = clipboard().section == section;
    }
    if (pasted.empty())
        return;
    // pasted over the originals they are shifted by one raster step, so both can be seen
    const RasterSteps steps = raster();
    QList<ElementRef> refs;
    std::vector<TSiReportElement> elements;
    int at = int(s->elements.size());
    for (TSiReportElement e : pasted) {
        if (sameSection) {
            // Rounds half up for positive steps: 2.5 gives 3 and 2.4 gives 2.
            e.left += int(steps.x + 0.5);
            e.top += int(steps.y + 0.5);
        }
        if (!m_moveOutside)
            e.top = std::clamp(e.top, 0, std::max(0, s->height - e.height));
        refs << ElementRef{section, at++};
        elements.push_back(std::move(e));
    }
    m_stack.push(new InsertCommand(this, m_current, refs, std::move(elements), true, change::paste));
}

// topLefts is parallel to the selection and gives each element's new position. If any selected
// element is already in the target section, the whole move is cancelled.
void DesignDocument::moveToSection(int section, const QList<QPoint> &topLefts)
{
    const TOddilSestavy *target = def().section(section);
    if (!target || m_selection.isEmpty() || topLefts.size() != m_selection.size())
        return;
    for (const ElementRef &r : m_selection)
        if (r.section == section)
            return;
    // removed in position order, inserted at the end of the target in the same order
    QList<std::pair<ElementRef, QPoint>> moves;
    for (int i = 0; i < m_selection.size(); ++i)
        moves.append({m_selection[i], topLefts[i]});
    // Sorting the pairs keeps each point with its element while the removal order becomes
    // ascending.
    std::sort(moves.begin(), moves.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ElementRef> from, to;
    std::vector<TSiReportElement> before, after;
    // No removed element belongs to the target section, so removing them cannot shift the target's
    // indexes, and the end position counted now stays valid.
    int at = int(target->elements.size());
    for (const auto &[ref, p] : moves) {
        TSiReportElement e = *element(ref);
        from << ref;
        before.push_back(e);
        e.left = p.x();
        e.top = p.y();
        if (!m_moveOutside)
            e.top = std::clamp(e.top, 0, std::max(0, target->height - e.height));
        to << ElementRef{section, at++};
        after.push_back(std::move(e));
    }
    // A parent's redo runs its children in order and its undo runs them in reverse, so removal and
    // insertion form one undo step under the parent's text.
    auto *parent = new QUndoCommand(change::move);
    new InsertCommand(this, m_current, from, std::move(before), false, QString(), parent);
    new InsertCommand(this, m_current, to, std::move(after), true, QString(), parent);
    m_stack.push(parent);
}

// The selection keeps its relative order at the top of each section.
void DesignDocument::bringToFront()
{
    const QList<ElementRef> refs = sorted(m_selection);
    if (refs.isEmpty())
        return;
    auto *parent = new QUndoCommand(change::order);
    // from the last one down, so the positions of the others stay valid
    QList<ElementRef> moved;
    std::vector<int> sizes;
    // Moving an element up shifts only elements above it, so going from the highest ref down keeps
    // lower refs valid. With A B C D E and B, D selected: D moves 3→4 (A B C E D), then B moves
    // 1→3 (A C E B D).
    for (int i = int(refs.size()) - 1; i >= 0; --i) {
        const ElementRef r = refs[i];
        const int last = int(def().sections[size_t(r.section)].elements.size()) - 1;
        int placed = 0;
        for (const ElementRef &m : moved)
            if (m.section == r.section)
                ++placed;
        const int to = last - placed;
        if (r.index != to)
            new OrderCommand(this, m_current, r.section, r.index, to, parent);
        moved << ElementRef{r.section, to};
    }
    // When every element is already in place, there is no step to push.
    if (parent->childCount() == 0) {
        delete parent;
        return;
    }
    m_stack.push(parent);
    // Each child selects only its own element, so the whole moved set is selected again after the
    // push.
    applied(m_current, moved);
}

void DesignDocument::sendToBack()
{
    const QList<ElementRef> refs = sorted(m_selection);
    if (refs.isEmpty())
        return;
    auto *parent = new QUndoCommand(change::order);
    QList<ElementRef> moved;
    // Ascending order: each element goes to the count already moved in its section. With A B C D E
    // and B, D selected: B moves 1→0 (B A C D E), then D moves 3→1 (B D A C E). An element moved
    // down shifts only lower positions, so later, higher refs stay valid.
    for (int i = 0; i < refs.size(); ++i) {
        const ElementRef r = refs[i];
        int placed = 0;
        for (const ElementRef &m : moved)
            if (m.section == r.section)
                ++placed;
        if (r.index != placed)
            new OrderCommand(this, m_current, r.section, r.index, placed, parent);
        moved << ElementRef{r.section, placed};
    }
    if (parent->childCount() == 0) {
        delete parent;
        return;
    }
    m_stack.push(parent);
    applied(m_current, moved);
}

// snapRect aligns position and size to the raster. changeSelected pushes a step only when some
// element changes.
void DesignDocument::snapSelected()
{
    const RasterSteps steps = raster();
    changeSelected(
        [&](TSiReportElement &e) {
            const QRect r = snapRect(QRect(e.left, e.top, e.width, e.height), steps);
            e.left = r.left();
            e.top = r.top();
            e.width = r.width();
            e.height = r.height();
        },
        change::snap);
}

// Selects every element of the current definition for the time of one snap, making a single undo
// step, and then restores the previous selection filtered by applied. applied runs and emits even
// when nothing changed.
void DesignDocument::snapAll()
{
    QList<ElementRef> all;
    for (int s = 0; s < int(def().sections.size()); ++s)
        for (int i = 0; i < int(def().sections[size_t(s)].elements.size()); ++i)
            all << ElementRef{s, i};
    const QList<ElementRef> keep = m_selection;
    m_selection = all;
    snapSelected();
    applied(m_current, keep);
}

void DesignDocument::setSectionHeight(int section, int height)
{
    const TOddilSestavy *s = def().section(section);
    // Negative heights become 0, and an unchanged height pushes nothing.
    height = std::max(0, height);
    if (!s || s->height == height)
        return;
    m_stack.push(new SectionCommand(this, m_current, section, s->height, height, change::sectionHeight));
}

void DesignDocument::changeDefinition(const ReportDefinition &after, const QString &name)
{
    // Both the definition and the page setup must match for the change to be skipped.
    if (after.sameDefinition(def()) && after.pageSetup == def().pageSetup)
        return;
    m_stack.push(new DefinitionCommand(this, m_current, def(), after, name));
}

void DesignDocument::addFunction(const TRadekFunkce &f)
{
    m_stack.push(new FunctionInsertCommand(this, m_current, int(def().functions.size()), f));
}

void DesignDocument::changeFunction(int index, const TRadekFunkce &f)
{
    // An index out of range, or a row that already has the same definition, pushes nothing.
    if (index < 0 || index >= int(def().functions.size()) || def().functions[size_t(index)].sameDefinition(f))
        return;
    m_stack.push(new FunctionChangeCommand(this, m_current, index, def().functions[size_t(index)], f));
}

// Unlike adding, removal stores full copies of the definition, so undo does not depend on
// renumbering back.
void DesignDocument::removeFunction(int index)
{
    if (index < 0 || index >= int(def().functions.size()))
        return;
    // every expression of the definition may be renumbered: the step keeps both states
    ReportDefinition after = def();
    after.removeFunction(index);
    m_stack.push(new DefinitionCommand(this, m_current, def(), after, change::functionRemove));
}

// Copies the current field or function name into referenceName for each element not yet tracked by
// name, all as one undo step. Function references are filled only when no two function names are
// equal ignoring case; field references are filled either way. Returns whether the function names
// were unique.
bool DesignDocument::redirectByName()
{
    const TSestavaTyp &t = target();
    const ReportDefinition &d = t.def;
    QSet<QString> names;
    bool unique = true;
    for (const TRadekFunkce &f : d.functions) {
        const QString key = f.name.toLower();
        if (names.contains(key))
            unique = false;
        names.insert(key);
    }
    QList<ElementRef> refs;
    std::vector<TSiReportElement> after;
    for (int s = 0; s < int(d.sections.size()); ++s)
        for (int i = 0; i < int(d.sections[size_t(s)].elements.size()); ++i) {
            TSiReportElement e = d.sections[size_t(s)].elements[size_t(i)];
            if (e.trackedByName())
                continue;
            // A reference outside the field names, or a kind other than a field, label or
            // function, is skipped.
            if ((e.kind == ekField || e.kind == ekFieldLabel) && e.reference >= 0 && e.reference < t.fieldNames.size())
                e.referenceName = t.fieldNames[e.reference];
            else if (e.kind == ekFunction && unique && e.reference >= 0 && e.reference < int(d.functions.size()))
                e.referenceName = d.functions[size_t(e.reference)].name;
            else
                continue;
            refs << ElementRef{s, i};
            after.push_back(std::move(e));
        }
    if (!refs.isEmpty())
        changeElements(refs, after, change::redirect);
    return unique;
}

// ---------------------------------------------------------------- texts

QString DesignDocument::elementCaption(const TSiReportElement &e) const
{
    // Builds the text shown for an element in the designer, using the current definition's names.
    const TSestavaTyp &t = target();
    switch (e.kind) {
    case ekText: return e.text;
    case ekField:
    case ekFieldLabel: {
        QString name = e.referenceName;
        int pos = e.reference;
        // A set name wins over the index, and a name not found gives pos −1, which stops the label
        // lookup below.
        if (!name.isEmpty())
            pos = t.fieldNames.indexOf(name);
        if (name.isEmpty())
            name = (e.reference >= 0 && e.reference < t.fieldNames.size()) ? t.fieldNames[e.reference]
                                                                           : QStringLiteral("Položka %1").arg(e.reference + 1);
        // "Místo názvů položek používat popisy"
        if (m_fieldLabels && pos >= 0 && !t.fieldLabels.value(pos).isEmpty())
            name = t.fieldLabels.value(pos);
        return e.kind == ekField ? u'[' + name + u']' : QStringLiteral("Popis [%1]").arg(name);
    }
    case ekParameter: {
        const QString value = t.Parametry.value(e.reference);
        return value.isEmpty() ? QStringLiteral("Parametr %1").arg(e.reference + 1)
                               : QStringLiteral("%1: %2").arg(e.reference + 1).arg(value);
    }
    case ekSystemValue: {
        static const char *const names[] = {"Datum tisku", "Čas tisku", "Číslo řádku", "Číslo strany", "Počet stran"};
        if (e.reference >= 0 && e.reference < 5)
            return QString::fromUtf8(names[e.reference]);
        // References from 5 upward come in pairs per group: 5 and 6 belong to group 1, 7 and 8 to
        // group 2; for 7, k = (7 − 5) / 2 = 1, so it is shown as group 2.
        const int k = (e.reference - 5) / 2;
        return ((e.reference - 5) % 2 == 0 ? QStringLiteral("Řádek ve skupině %1") : QStringLiteral("Pořadí skupiny %1"))
            .arg(k + 1);
    }
    case ekFunction: {
        int i = e.reference;
        // By name the search ignores case and the last match wins. If nothing matches, i stays −1
        // and the name is shown instead.
        if (e.trackedByName()) {
            i = -1;
            for (int k = 0; k < int(t.def.functions.size()); ++k)
                if (t.def.functions[size_t(k)].name.compare(e.referenceName, Qt::CaseInsensitive) == 0)
                    i = k;
        }
        if (i >= 0 && i < int(t.def.functions.size()))
            return t.def.functions[size_t(i)].displayText();
        return QStringLiteral("Funkce %1  ???").arg(e.trackedByName() ? e.referenceName : QString::number(i + 1));
    }
    case ekPicture: return e.name.isEmpty() ? QStringLiteral("Obrázek") : QStringLiteral("Obrázek %1").arg(e.name);
    case ekBarcode: return QStringLiteral("%1: %2").arg(e.barcodeTypeName(), e.name);
    case ekPaintBox: return QStringLiteral("Kreslicí plocha %1").arg(e.reference);
    case ekDetail: {
        // A reference outside the details shows an empty description after the number.
        const QString desc = e.reference >= 0 && e.reference < m_report->details().size()
                                 ? m_report->details()[e.reference]->def.description
                                 : QString();
        return QStringLiteral("Detail %1: %2").arg(e.reference + 1).arg(desc);
    }
    default: return {};
    }
}

// Collects the field names a definition uses, in first-seen order. Names that differ only in case
// count once and keep the first spelling. The sources are name-tracked field elements and the
// expressions of conditions, barcode and picture names, functions and groups.
QStringList DesignDocument::fieldNamesUsed(const TSestavaTyp &report)
{
    QStringList names;
    auto add = [&names](const QString &n) {
        for (const QString &have : names)
            if (have.compare(n, Qt::CaseInsensitive) == 0)
                return;
        names << n;
    };
    // A reference is # followed by a letter or underscore, then letters, digits, underscores or $;
    // group 1 is the name without the #.
    static const QRegularExpression ref(QStringLiteral("#([A-Za-z_][A-Za-z0-9_$]*)"));
    auto scan = [&](const QString &expr) {
        // texts in apostrophes are not references
        QString plain;
        bool quote = false;
        // The opening apostrophe and everything up to the closing one become spaces, while the
        // closing apostrophe is kept. The length stays the same, so in "#a + '#b'" only #a is
        // found.
        for (QChar c : expr) {
            if (c == u'\'')
                quote = !quote;
            plain += quote ? u' ' : c;
        }
        for (auto it = ref.globalMatch(plain); it.hasNext();)
            add(it.next().captured(1));
    };
    const ReportDefinition &d = report.def;
    for (const TOddilSestavy &s : d.sections)
        for (const TSiReportElement &e : s.elements) {
            if ((e.kind == ekField || e.kind == ekFieldLabel) && e.trackedByName())
                add(e.referenceName);
            scan(e.condition);
            if (e.kind == ekBarcode || e.kind == ekPicture)
                scan(e.name);
        }
    for (const TRadekFunkce &f : d.functions)
        scan(f.expression);
    for (const TPolSkup &g : d.groups)
        scan(g.effectiveExpression());
    return names;
}

} // namespace tz::rep::design
