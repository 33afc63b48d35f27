#pragma once
// The definition being edited in the report designer, without any window:
// the model (a report component with its details), the selection, the
// clipboard of elements, and every change as one undo command with the name of
// the change. The designer window draws this document and calls its
// operations; tests drive it directly.
//
//     DesignDocument doc;
//     LoadStatus st = doc.open(path);                  // or openForEditing()
//     doc.setSelection({{skBody, 3}});
//     doc.moveSelected(8, 0);                          // "posun prvku"
//     doc.undoStack()->undo();
//     if (!doc.save().ok()) ...                        // file untouched, .BAK kept
//
// The document edits one definition at a time: the master (-1) or one of its
// details (0, 1, ...); a detail is saved inside its master's file. Every
// command remembers the definition it changed.
//
// Saving writes a temporary file in the same folder and renames it into place;
// an existing file is first copied to the same name with the extension ".BAK".
// A failure at any step leaves the previous file as it was.
#include "definitionfile.h"
#include "designgeometry.h"
#include "reportmodel.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace tz::rep::design {

// An element of the current definition: section index and position in the
// section's element list (its stacking order).
struct ElementRef {
    int section = -1;
    int index = -1;
    bool valid() const { return section >= 0 && index >= 0; }
    auto operator<=>(const ElementRef &) const = default;
};

// Names of the changes, as the undo and redo hints show them.
namespace change {
inline const QString move = QStringLiteral("posun prvku");
inline const QString resize = QStringLiteral("změna rozměrů prvku");
inline const QString text = QStringLiteral("změna textu");
inline const QString alignment = QStringLiteral("změna zarovnávání");
inline const QString font = QStringLiteral("změna písma");
inline const QString element = QStringLiteral("nastavení prvku");
inline const QString insert = QStringLiteral("vložení prvku");
inline const QString remove = QStringLiteral("zrušení prvku");
inline const QString cut = QStringLiteral("vystřižení do úschovy");
inline const QString paste = QStringLiteral("vložení z úschovy");
inline const QString functionEdit = QStringLiteral("oprava funkce");
inline const QString functionAdd = QStringLiteral("přidání funkce");
inline const QString functionRemove = QStringLiteral("zrušení funkce");
inline const QString sectionHeight = QStringLiteral("změna výšky oddílu");
inline const QString sections = QStringLiteral("nastavení oddílů a skupin");
inline const QString units = QStringLiteral("změna měrných jednotek");
inline const QString order = QStringLiteral("změna pořadí prvků");
inline const QString snap = QStringLiteral("vyrovnání do rastru");
inline const QString redirect = QStringLiteral("přesměrování odkazů podle názvu");
} // namespace change

class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(QObject *parent = nullptr);
    ~DesignDocument() override;

    // Opening. `fieldNames` are the master's fields, `detailFieldNames` those
    // of the attached details by number, offered in the lists; field
    // references are kept as stored (a number beyond this source's fields may
    // be valid for another). Without field names the names the definition
    // itself uses are offered. Lines of details that are not attached are
    // kept and saved.
    LoadStatus open(const QString &path, const QStringList &fieldNames = {},
                    const QList<QStringList> &detailFieldNames = {});
    LoadStatus openLines(const TPredloha &lines, const QString &name, const QStringList &fieldNames = {},
                         const QList<QStringList> &detailFieldNames = {});
    // The designer's opening: a file that does not exist is offered for
    // creation (`askCreate` gets the full path; Yes creates an empty file and
    // an empty definition); a file that exists but cannot be read is reported
    // and nothing is written.
    LoadStatus openForEditing(const QString &path, const std::function<bool(const QString &)> &askCreate,
                              const QStringList &fieldNames = {}, const QList<QStringList> &detailFieldNames = {});

    QString path() const { return m_path; }
    TSestavaTyp &report() { return *m_report; }
    const TSestavaTyp &report() const { return *m_report; }
    // The definition being edited: -1 the master, n detail n.
    int currentDefinition() const { return m_current; }
    void setCurrentDefinition(int d);
    TSestavaTyp &target(int d);
    TSestavaTyp &target() { return target(m_current); }
    const TSestavaTyp &target() const { return const_cast<DesignDocument *>(this)->target(m_current); }
    const ReportDefinition &def() const { return target().def; }

    // The whole definition in the file format (the canonical record order).
    TPredloha lines() const;
    QByteArray bytes() const;
    // What a save writes: while the definition is the one that was opened
    // (nothing changed, or every change undone), the file's own bytes, so a
    // file in another record order or colour notation stays as it was;
    // otherwise bytes().
    QByteArray fileBytes() const;

    // Saving.
    using WriteHook = std::function<qint64(QIODevice &, const QByteArray &)>;
    // Replaces the writing of the temporary file (tests simulate a full disk).
    void setWriteHook(WriteHook hook) { m_writeHook = std::move(hook); }
    // Replaces saving into the file (a definition kept inside its component).
    using SaveOverride = std::function<LoadStatus(const TPredloha &)>;
    void setSaveOverride(SaveOverride o) { m_saveOverride = std::move(o); }
    LoadStatus save();
    LoadStatus saveAs(const QString &path);
    bool lastSaveFailed() const { return m_lastSaveFailed; }
    bool isModified() const { return !m_stack.isClean(); }
    // A successful save keeps only the current state unless told otherwise.
    void setKeepUndoAfterSave(bool on) { m_keepUndoAfterSave = on; }
    void setUndoLimit(int steps);
    // The environment's undo depth: taken at once while nothing can be
    // undone, else from the next save on (the history is kept until then).
    void setUndoDepth(int steps);
    int undoLimit() const { return m_stack.undoLimit(); }
    // Field elements show the fields' labels instead of their names.
    void setShowFieldLabels(bool on) { m_fieldLabels = on; }
    bool showFieldLabels() const { return m_fieldLabels; }
    QUndoStack *undoStack() { return &m_stack; }
    // "Zrušit <change>" / "Zrušit změny", "Znovu <change>" / "Znovu změny".
    QString undoHint() const;
    QString redoHint() const;

    // Selection (of the current definition).
    const QList<ElementRef> &selection() const { return m_selection; }
    void setSelection(QList<ElementRef> refs);
    void toggleSelected(ElementRef ref);
    bool isSelected(ElementRef ref) const { return m_selection.contains(ref); }
    const TSiReportElement *element(ElementRef ref) const;
    QRect box(ElementRef ref) const;
    // The topmost element at a point of a section (section coordinates).
    ElementRef elementAt(int section, const QPoint &p) const;

    RasterSteps raster() const { return rasterSteps(def().grid); }
    // Moving an element outside its section ("PosunMimo").
    void setMoveOutside(bool on) { m_moveOutside = on; }
    // Width of the printable area (paper less the margins), for keeping
    // elements on the paper.
    int printableWidth() const;

    // Changes; each is one undo step (nothing when nothing would change).
    void changeElement(ElementRef ref, const TSiReportElement &after, const QString &name);
    void changeElements(const QList<ElementRef> &refs, const std::vector<TSiReportElement> &after,
                        const QString &name);
    void changeSelected(const std::function<void(TSiReportElement &)> &edit, const QString &name);
    // Moves the selection; `mergeKey` > 0 merges consecutive moves with the
    // same key into one step (keyboard). Kept inside the section unless
    // moving outside is allowed.
    void moveSelected(int dx, int dy, int mergeKey = 0);
    void resizeSelected(int dw, int dh, int mergeKey = 0);
    void setBoxes(const QList<ElementRef> &refs, const QList<QRect> &boxes, const QString &name);
    ElementRef insertElement(int section, const TSiReportElement &e, const QString &name = change::insert);
    void deleteSelected();
    // The element clipboard (the system clipboard, MIME type kElementsMime:
    // the elements' definition lines).
    void copySelected();
    void cutSelected();
    static bool canPaste();
    void paste(int section);
    static const QString kElementsMime;
    static const QString kOriginMime;
    // The definition lines of elements (body tag) and back, references by
    // name resolved in this definition.
    static TPredloha elementLines(const std::vector<TSiReportElement> &elements);
    std::vector<TSiReportElement> elementsFromLines(const TPredloha &lines) const;
    // Moves the selection into another section (one undo step "posun prvku"):
    // each element to its new top-left corner in that section, in selection order.
    void moveToSection(int section, const QList<QPoint> &topLefts);
    void bringToFront();
    void sendToBack();
    void snapSelected();
    void snapAll();
    void setSectionHeight(int section, int height);
    // Settings of the whole definition (report settings, groups).
    void changeDefinition(const ReportDefinition &after, const QString &name);
    void addFunction(const TRadekFunkce &f);
    void changeFunction(int index, const TRadekFunkce &f);
    void removeFunction(int index);
    // Every field and field-label element tracks its field by name, every
    // function element its function by name. False (function elements left
    // unchanged) when two user functions share a name.
    bool redirectByName();

    // The text the designer shows inside an element ("[POPIS]", "Funkce ...").
    QString elementCaption(const TSiReportElement &e) const;
    // Names of the fields, functions, parameters the definition refers to by
    // name (offered when no data is attached).
    static QStringList fieldNamesUsed(const TSestavaTyp &report);

    // Used by the commands.
    void applied(int definition, const QList<ElementRef> &select);

Q_SIGNALS:
    void changed();
    void selectionChanged();
    void definitionSwitched();

private:
    LoadStatus takeOver(std::unique_ptr<TSestavaTyp> rep, const QString &path, const QByteArray &opened);
    std::unique_ptr<TSestavaTyp> m_report;
    QString m_path;
    QByteArray m_openedBytes;      // the file as opened or last saved
    QByteArray m_openedCanonical;  // bytes() of that state
    int m_current = -1;
    QList<ElementRef> m_selection;
    QUndoStack m_stack;
    WriteHook m_writeHook;
    SaveOverride m_saveOverride;
    bool m_keepUndoAfterSave = false;
    bool m_lastSaveFailed = false;
    bool m_moveOutside = false;
    bool m_fieldLabels = false;
    int m_pendingUndoLimit = 0;
};

// Writes the bytes through a temporary file in the same folder, with the
// ".BAK" copy of an existing file; the hook replaces the write of the bytes.
LoadStatus writeDefinitionSafely(const QString &path, const QByteArray &bytes,
                                 const DesignDocument::WriteHook &hook = {});

} // namespace tz::rep::design
