// PDF through QPdfWriter: the same drawing as printing and the preview.
#include "exporter.h"

#include "pagerenderer.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include "savefile.h"

namespace tz::rep {

namespace {

class PdfExporter : public Exporter {
public:
    QString format() const override { return QStringLiteral("pdf"); }
    // Draws the whole clamped range into one file through QSaveFile, so the target is replaced
    // only if the commit below succeeds. cancelWriting discards the partial output when painting
    // cannot start.
    bool write(const PageStore &store, const QString &path, const ExportOptions &o, QString *error) override
    {
        files.clear();
        const PageRange r = store.clamp(o.range);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("Výstupní soubor se nepodařilo uložit. (%1: %2)").arg(path, file.errorString());
            return false;
        }
        {
            // The writer lives only inside this block, so it is destroyed and the PDF is finished
            // before the file is committed.
            QPdfWriter w(&file);
            // Uses 1200 dots per inch; pageTransform receives the same value to scale report
            // coordinates onto the page.
            constexpr int dpi = 1200;
            w.setResolution(dpi);
            w.setCreator(QStringLiteral("TAVO ZZ"));
            w.setTitle(QFileInfo(path).completeBaseName());
            // The paper size in hundredths of an inch becomes inches, e.g. 850 × 1100 gives 8.5 ×
            // 11. ExactMatch keeps the size from being snapped to a nearby standard size.
            const QPageSize size(QSizeF(store.paperWidth() / 100.0, store.paperHeight() / 100.0), QPageSize::Inch,
                                 QString(), QPageSize::ExactMatch);
            w.setPageSize(size);
            w.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p;
            if (!p.begin(&w)) {
                if (error)
                    *error = QStringLiteral("Výstupní soubor se nepodařilo uložit. (%1)").arg(path);
                file.cancelWriting();
                return false;
            }
            const bool any = r.first <= r.last;
            for (int i = r.first; i <= r.last; ++i) {
                // Every page after the first starts a new sheet, and the transform is set again
                // for each page. Range numbers are one-based, page indexes zero-based.
                if (i > r.first)
                    w.newPage();
                p.setTransform(pageTransform(store, dpi));
                renderPage(p, store, i - 1);
            }
            Q_UNUSED(any);
            p.end();
        }
        // a write the PDF writer could not make (a full disk) keeps the previous file
        QString cause;
        if (!tz::commitChecked(file, &cause)) {
            if (error)
                *error = QStringLiteral("Výstupní soubor se nepodařilo uložit. (%1: %2)").arg(path, cause);
            return false;
        }
        files << path;
        return true;
    }
};

} // namespace

std::unique_ptr<Exporter> makePdfExporter() { return std::make_unique<PdfExporter>(); }

} // namespace tz::rep
