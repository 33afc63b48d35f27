/*
 * Drives a report from its data sources to preview, print or export, and holds the process-wide
 * state those steps share: the message handler, the output backend and two busy flags that keep
 * runs from overlapping. TSestavaD exposes a data source's fields and values to the report, with
 * empty typed values once the source is closed or exhausted. TSestava finds, loads and saves its
 * definition, and run() is the shared core: it prepares every data source, collects field names,
 * reads the definition, composes the pages, then puts the main source back at its old position and
 * closes what it opened itself. Preview, Print and exportTo each call run() first and then hand
 * the composed pages to the backend or an exporter; Edit prepares the sources the same way but
 * hands the report to the designer.
 */
#include "sestava.h"

#include "definitionfile.h"
#include "export/exporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace tz::rep {

namespace {

// A function-local static, so the handler exists on first use and stays empty until
// setMessageHandler assigns one.
MessageHandler &messageHandler()
{
    static MessageHandler h;
    return h;
}

// Any of the backend's callbacks may be empty; every caller below tests the one it needs before
// calling it.
OutputBackend &backend()
{
    static OutputBackend b;
    return b;
}

// Both flags are read together by engineBusy(); only run() and the hand-over steps after it set
// the first, only printComposed sets the second.
bool g_running = false;    // a run, preview or export is in progress
bool g_printing = false;   // a print is in progress

// Sets the flag for the guard's lifetime, so it drops on every return and on an exception; on exit
// it writes false rather than restoring the earlier value.
class BusyGuard {
public:
    explicit BusyGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

void setMessageHandler(MessageHandler handler) { messageHandler() = std::move(handler); }

// With a handler, its result is the answer (for a Question, true means yes). Without one the text
// goes to stderr and the result is false, so every question is declined and, for instance, no
// missing definition file is ever created.
bool showMessage(MessageKind kind, const QString &caption, const QString &text)
{
    if (messageHandler())
        return messageHandler()(kind, caption, text);
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return false;
}

bool engineBusy() { return g_running || g_printing; }

// The folder is made under the system temp path on first call, with the XXXXXX replaced by random
// characters, and is kept for the rest of the program; QTemporaryDir removes it when it is
// destroyed at exit.
QString handoverFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tavozz-obrazy-XXXXXX"));
    return dir.path();
}

bool setHandoverPicture(const QString &name, const QImage &picture)
{
    // Only the file-name part of the name is used, so "a/b/logo.png" lands as logo.png directly in
    // the hand-over folder.
    const QString path = QDir(handoverFolder()).filePath(QFileInfo(name).fileName());
    if (picture.isNull()) {
        QFile::remove(path);
        // Success means the file is absent afterwards, so removing a picture that was never there
        // also returns true.
        return !QFileInfo::exists(path);
    }
    // Saved as BMP whatever suffix the name carries.
    return picture.save(path, "BMP");
}

// Parts that are empty or only whitespace are dropped, the kept ones are joined untrimmed: {"a", "
// ", "b"} with ", " gives "a, b".
QString joinNonEmpty(const QStringList &parts, const QString &sep)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(sep);
}

void setOutputBackend(const OutputBackend &b) { backend() = b; }
const OutputBackend &outputBackend() { return backend(); }

namespace {
bool g_editOffered = false;
}
void setDefinitionEditingOffered(bool on) { g_editOffered = on; }
bool definitionEditingOffered() { return g_editOffered; }

// ---------------------------------------------------------------- TSestavaD

int TSestavaD::fieldCount() const
{
    // Without a data source every field query falls back to the base class.
    return dataSource ? dataSource->fieldCount() : TSestavaTyp::fieldCount();
}

SourceFieldType TSestavaD::fieldTypeAt(int index) const
{
    if (!dataSource || index < 0 || index >= dataSource->fieldCount())
        return SourceFieldType::Unknown;
    return dataSource->fieldType(index);
}

// Three cases: no source defers to the base class, an index out of range returns the base class's
// value for index -1, and a closed or exhausted source gives a null value whose kind follows the
// field type.
TCalcType TSestavaD::fieldValueAt(int index) const
{
    if (!dataSource)
        return TSestavaTyp::fieldValueAt(index);
    if (index < 0 || index >= dataSource->fieldCount())
        return TSestavaTyp::fieldValueAt(-1);
    if (!dataSource->isOpen() || dataSource->eof()) {
        // an empty source prints its body once with empty values
        TCalcType v;
        const SourceFieldType t = dataSource->fieldType(index);
        // String and Memo fields become text, Integer and Float numbers, every other type kOther.
        v.kind = (t == SourceFieldType::String || t == SourceFieldType::Memo) ? TCalcType::kText
                 : (t == SourceFieldType::Integer || t == SourceFieldType::Float) ? TCalcType::kNumber
                                                                                  : TCalcType::kOther;
        v.null = true;
        return v;
    }
    return dataSource->value(index);
}

QString TSestavaD::fieldLabel(int index) const
{
    if (dataSource && index >= 0 && index < dataSource->fieldCount())
        return dataSource->fieldLabel(index);
    return TSestavaTyp::fieldLabel(index);
}

void TSestavaD::collectFields()
{
    // Parsed expressions are dropped before the field lists are rebuilt, so none stays parsed
    // against the previous list; without a data source the lists themselves are left as they are.
    forgetParsedExpressions();
    if (dataSource) {
        fieldNames.clear();
        fieldLabels.clear();
        for (int i = 0; i < dataSource->fieldCount(); ++i)
            fieldNames << dataSource->fieldName(i);
        for (int i = 0; i < dataSource->fieldCount(); ++i)
            fieldLabels << dataSource->fieldLabel(i);
    }
    // Recurses into detail bands that are TSestavaD; other detail types are skipped.
    for (TSestavaTyp *dt : details())
        if (auto *d = dynamic_cast<TSestavaD *>(dt))
            d->collectFields();
}

// ---------------------------------------------------------------- TSestava

TSestava::TSestava() = default;
TSestava::~TSestava() = default;

void TSestava::setReportName(const QString &name)
{
    if (name.isEmpty()) {
        m_reportName.clear();
        return;
    }
    const QFileInfo fi(name);
    const QString suffix = fi.suffix();
    // The last suffix is replaced by .pts: "faktura.txt" and "faktura" both give "faktura.pts",
    // "a.b.c" gives "a.b.pts", and a name starting with a dot such as ".tisk" is kept whole,
    // giving ".tisk.pts".
    const QString base = (suffix.isEmpty() || fi.fileName().startsWith(u'.')) ? name
                                                                               : name.left(name.size() - suffix.size() - 1);
    m_reportName = base + QStringLiteral(".pts");
}

void TSestava::setReportDir(const QString &dir)
{
    m_reportDir = dir;
    // A trailing separator is added unless one of either kind is already there; an empty directory
    // stays empty.
    if (!m_reportDir.isEmpty() && !m_reportDir.endsWith(u'/') && !m_reportDir.endsWith(u'\\'))
        m_reportDir += u'/';
}

// An empty result is treated by run() and Edit() as an error unless the definition is stored.
QString TSestava::DefinitionFileName() const
{
    if (m_reportName.isEmpty())
        return {};
    if (QFileInfo(m_reportName).isAbsolute())
        return m_reportName;
    // A relative name is taken from the report directory, or from the application's directory when
    // m_reportDirIgnore is set.
    if (!m_reportDirIgnore)
        return m_reportDir + m_reportName;
    return QDir(QCoreApplication::applicationDirPath()).filePath(m_reportName);
}

TSestError TSestava::NactiPredlohu(bool offerCreate)
{
    // A stored report reads its definition from the Predloha text with Popis as description
    // instead of from a file.
    if (IsStored) {
        const LoadStatus st = takeOverDefinition(*this, Predloha, Popis, {.resolveFields = true});
        if (!st.ok()) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), st.message);
            return seCteniPredlohy;
        }
        return seOK;
    }
    const QString path = DefinitionFileName();
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (!offerCreate) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                        QStringLiteral("Nebyl nalezen soubor s předlohou tiskové sestavy \"%1\"").arg(path));
            return seCteniPredlohy;
        }
        // The file is created only when the user answers yes; without a message handler the answer
        // is always no.
        if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                         QStringLiteral("Nebyl nalezen soubor s předlohou tiskové sestavy \"%1\". Založit nový?").arg(path)))
            return seCteniPredlohy;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                        QStringLiteral("Soubor s předlohou se nepodařilo vytvořit. \"%1\"").arg(path));
            return seCteniPredlohy;
        }
        f.close();
        // An empty definition is taken over for the new empty file; its status is not checked.
        takeOverDefinition(*this, {}, path, {.resolveFields = true});
        definitionFolder = fi.absolutePath();
        return seOK;
    }
    // The file exists: a read error is reported as such and nothing is written.
    const LoadStatus st = loadDefinitionFile(*this, path, {.resolveFields = true});
    if (!st.ok()) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"), st.message);
        return seCteniPredlohy;
    }
    definitionFolder = fi.absolutePath();
    // The file's description replaces Popis only when it is not empty.
    if (!def.description.isEmpty())
        Popis = def.description;
    return seOK;
}

TSestError TSestava::UlozPredlohu()
{
    if (IsStored) {
        // A stored report is serialised back into Predloha and always succeeds.
        Predloha = writeDefinition(*this);
        return seOK;
    }
    const LoadStatus st = saveDefinitionFile(*this, DefinitionFileName());
    if (!st.ok()) {
        // OnError gets the first say: the message appears only when there is no OnError or it
        // returns false.
        if (!(OnError && OnError(seUkladaniPredlohy)))
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), QStringLiteral("Soubor s předlohou se nepodařilo uložit."));
        return seUkladaniPredlohy;
    }
    return seOK;
}

bool TSestava::prepareSource(TSestavaD &r)
{
    if (!r.dataSource) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"), QStringLiteral("Není definován zdroj dat."));
        return false;
    }
    // A source that is already open is used as it stands and is not closed afterwards.
    if (!r.dataSource->isOpen()) {
        if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                         QStringLiteral("Připojená tabulka není aktivní. Zkusit otevřít?")))
            return false;
        QString why;
        // Opening counts as successful only when open() returns true and the source then reports
        // itself open.
        if (!r.dataSource->open(&why) || !r.dataSource->isOpen()) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                        why.isEmpty() ? QStringLiteral("Připojenou tabulku se nepodařilo otevřít.")
                                      : QStringLiteral("Připojenou tabulku se nepodařilo otevřít.\n%1").arg(why));
            return false;
        }
        // Recorded so that run() or Edit() close exactly the sources the engine opened.
        m_openedByEngine.push_back(r.dataSource);
    }
    return true;
}

TSestError TSestava::finish(TSestError e)
{
    // OnError is called for every failure code and its result is ignored here; the code is passed
    // through unchanged.
    if (e != seOK && OnError)
        OnError(e);
    return e;
}

TSestError TSestava::run(bool noPaging)
{
    // Tested before the guard is made, so a nested call returns seBusy without clearing the
    // running flag of the outer run.
    if (g_running)
        return finish(seBusy);
    BusyGuard guard(g_running);
    m_openedByEngine.clear();
    // text is measured with fonts, which need the graphics layer
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Sestavu nelze připravit: program běží bez grafického prostředí."));
        return finish(seJina);
    }
    // preparation check
    if (!prepareSource(*this))
        return finish(seJina);
    for (TSestavaTyp *dt : details()) {
        auto *d = dynamic_cast<TSestavaD *>(dt);
        if (d && !prepareSource(*d))
            return finish(seJina);
    }
    if (!IsStored && DefinitionFileName().isEmpty()) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Není definována cesta a název souboru s předlohou."));
        return finish(seJina);
    }
    // prepareSource has already ensured dataSource is not null; a negative position is not
    // restored afterwards.
    const int bookmark = dataSource->position();
    TSestError e = seOK;
    try {
        // Field names are collected before the definition is read, so its fields resolve against
        // the current source.
        collectFields();
        e = NactiPredlohu(false);
        if (e == seOK) {
            for (TSestavaTyp *dt : details())
                if (auto *d = dynamic_cast<TSestavaD *>(dt))
                    d->definitionFolder = definitionFolder;
            e = compose(noPaging);
            if (!pages.messages.isEmpty()) {
                // what was left out is told once per run
                QStringList shown = pages.messages.mid(0, 10);
                // At most ten messages are listed, then a count of the rest: 13 messages show ten
                // lines and "… a další (3).".
                if (pages.messages.size() > shown.size())
                    shown << QStringLiteral("… a další (%1).").arg(pages.messages.size() - shown.size());
                showMessage(MessageKind::Warning, QStringLiteral("Varování"), shown.join(u'\n'));
            }
        }
    } catch (const std::exception &ex) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"), QString::fromLocal8Bit(ex.what()));
        e = seJina;
    }
    // Runs after an exception too, so the source position and the engine-opened sources are always
    // dealt with.
    if (bookmark >= 0)
        dataSource->moveTo(bookmark);
    for (ReportDataSource *s : m_openedByEngine)
        s->close();
    m_openedByEngine.clear();
    return finish(e);
}

PageRange TSestava::printRange() const
{
    // The requested start and end pages are limited to the pages actually composed.
    return pages.clamp({startPage, endPage});
}

TSestError TSestava::Preview()
{
    if (engineBusy())
        return finish(seBusy);
    if (BeforePreview)
        BeforePreview();
    TSestError e = run();
    // An interrupted composition is still previewed; the running flag is set again while the
    // backend shows it.
    if (e == seOK || e == sePreruseno) {
        if (!backend().preview) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                        QStringLiteral("Náhled sestavy není v tomto programu k dispozici."));
            e = seJina;
        } else {
            BusyGuard guard(g_running);
            e = backend().preview(*this);
        }
    }
    if (AfterPreview)
        AfterPreview();
    // The request is cleared as it is read; when it was set, Edit's result is returned in place of
    // the preview's, and finish is not called for the preview's code.
    if (std::exchange(m_editAfterPreview, false))
        return Edit();
    return finish(e);
}

TSestError TSestava::Edit()
{
    if (engineBusy())
        return finish(seBusy);
    if (!backend().edit) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Oprava předlohy není v tomto programu k dispozici."));
        return finish(seJina);
    }
    if (BeforeEdit)
        BeforeEdit();
    TSestError e = seOK;
    m_openedByEngine.clear();
    // Sources are prepared only when the main band has one; details without their own source are
    // skipped, and preparation stops at the first failure.
    if (dataSource) {
        bool ready = prepareSource(*this);
        for (TSestavaTyp *dt : details()) {
            auto *d = dynamic_cast<TSestavaD *>(dt);
            if (ready && d && d->dataSource)
                ready = prepareSource(*d);
        }
        if (ready)
            collectFields();
        else
            e = seJina;
    }
    if (e == seOK && !IsStored && DefinitionFileName().isEmpty()) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Není definována cesta a název souboru s předlohou."));
        e = seJina;
    }
    // previews from the designer keep their own list of what they opened
    const std::vector<ReportDataSource *> opened = std::exchange(m_openedByEngine, {});
    if (e == seOK)
        e = backend().edit(*this);
    for (ReportDataSource *s : opened)
        s->close();
    if (AfterEdit)
        AfterEdit();
    return finish(e);
}

TSestError TSestava::Print() { return PrintTo(-1); }

TSestError TSestava::PrintTo(int printerIndex)
{
    if (engineBusy())
        return finish(seBusy);
    if (!backend().printerAvailable || !backend().printerAvailable()) {
        showMessage(MessageKind::Warning, QStringLiteral("Varování"),
                    QStringLiteral("V systému není nainstalovaná žádná tiskárna."));
        return finish(seNeniTiskarna);
    }
    QString printer;   // empty: the default one
    // An index of -1 selects the default printer; without a printerNames callback any index of
    // zero or more is reported as not installed.
    if (printerIndex >= 0) {
        const QStringList names = backend().printerNames ? backend().printerNames() : QStringList();
        if (printerIndex >= names.size()) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                        QStringLiteral("Tiskárna číslo %1 není nainstalovaná.").arg(printerIndex));
            return finish(seJina);
        }
        printer = names[printerIndex];
    }
    if (BeforePrint)
        BeforePrint();
    TSestError e = run();
    // Unlike Preview, an interrupted composition is not printed.
    if (e == seOK)
        e = printComposed({.range = printRange(),
                           .copies = printCopies,
                           .title = Popis,
                           .printerName = printer,
                           .printBackground = pages.printBackground});
    if (AfterPrint)
        AfterPrint();
    return finish(e);
}

TSestError TSestava::printComposed(const PrintRequest &request)
{
    // Only the print flag is checked, so this can be called while a run or preview holds the
    // running flag; failures here do not go through finish.
    if (g_printing)
        return seBusy;
    if (!backend().printerAvailable || !backend().printerAvailable() || !backend().print) {
        showMessage(MessageKind::Warning, QStringLiteral("Varování"),
                    QStringLiteral("V systému není nainstalovaná žádná tiskárna."));
        return seNeniTiskarna;
    }
    BusyGuard guard(g_printing);
    return backend().print(*this, request);
}

// Writes pages already composed without running the report; errors go only to *error when given,
// with no message and no OnError.
TSestError TSestava::exportPages(const QString &format, const QString &path, PageRange range, QString *error)
{
    std::unique_ptr<Exporter> ex = createExporter(format);
    if (!ex) {
        if (error)
            *error = QStringLiteral("Neznámý výstupní formát: %1").arg(format);
        return seJina;
    }
    ExportOptions o;
    o.range = pages.clamp(range);
    o.language = exportLanguage;
    QString why;
    if (!ex->write(pages, path, o, &why)) {
        if (error)
            *error = why;
        return seWriteFile;
    }
    return seOK;
}

TSestError TSestava::exportTo(const QString &format, const QString &path)
{
    if (engineBusy())
        return finish(seBusy);
    // HTML is composed without paging, so the whole report is one page and the range below is {1,
    // 1}.
    const bool continuous = format.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
    TSestError e = run(continuous);
    if (e != seOK)
        return e;
    BusyGuard guard(g_running);
    std::unique_ptr<Exporter> ex = createExporter(format);
    if (!ex) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"), QStringLiteral("Neznámý výstupní formát: %1").arg(format));
        return finish(seJina);
    }
    ExportOptions o;
    o.range = continuous ? PageRange{1, 1} : printRange();
    o.language = exportLanguage;
    o.continuous = continuous;
    QString why;
    // The list of written files is emptied before writing and filled from the exporter only on
    // success.
    m_exportedFiles.clear();
    if (!ex->write(pages, path, o, &why)) {
        showMessage(MessageKind::Error, QStringLiteral("Chyba"), why);
        return finish(seWriteFile);
    }
    m_exportedFiles = ex->files;
    return seOK;
}

} // namespace tz::rep
