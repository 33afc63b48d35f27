/*
 * Picks the exporter for a format name, lists the formats, builds per-page file names, converts
 * text into the export code page and writes output through QSaveFile. Writing is done in three
 * stages (open, write callback, commit), and the first failing stage supplies the error cause.
 */
#include "exporter.h"
#include "savefile.h"

#include "codepage.h"

#include <QFileInfo>
#include <QSaveFile>

namespace tz::rep {

std::unique_ptr<Exporter> makeTextExporter();
std::unique_ptr<Exporter> makeHtmlExporter();
std::unique_ptr<Exporter> makeRtfExporter();
std::unique_ptr<Exporter> makeSvgExporter();
std::unique_ptr<Exporter> makePdfExporter();

std::unique_ptr<Exporter> createExporter(const QString &format)
{
    // The name is compared in lower case, so "PDF" and "pdf" give the same exporter.
    const QString f = format.toLower();
    if (f == QLatin1String("txt"))
        return makeTextExporter();
    if (f == QLatin1String("html"))
        return makeHtmlExporter();
    if (f == QLatin1String("rtf"))
        return makeRtfExporter();
    if (f == QLatin1String("svg"))
        return makeSvgExporter();
    if (f == QLatin1String("pdf"))
        return makePdfExporter();
    return nullptr;
}

QStringList exportFormats()
{
    return {QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("txt"), QStringLiteral("rtf"),
            QStringLiteral("svg")};
}

QString numberedFileName(const QString &path, int page)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix();
    // "zprava.html" has suffix "html" (4 chars), so 5 chars are cut and base is "zprava"; page 2
    // then gives "zprava2.html". Without a suffix the whole path is the base.
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + QString::number(page) + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
}

QByteArray encodeForExport(const QString &text, int language)
{
    // Any language other than 1, 2 or 3, including 0, falls back to Cp1250.
    switch (language) {
    case 1: return tz::encode(text, CodePage::Ascii);
    case 2: return tz::encode(text, CodePage::Kamenicky);
    case 3: return tz::encode(text, CodePage::Cp852);
    default: return tz::encode(text, CodePage::Cp1250);
    }
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // The write counts as successful only when every byte was written.
    return writeFileAtomically(path, [&bytes](QIODevice &dev) { return dev.write(bytes) == bytes.size(); }, error);
}

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error)
{
    QSaveFile f(path);
    QString cause;
    if (!f.open(QIODevice::WriteOnly)) {
        cause = tz::fileErrorText(f);
    } else if (!write(f)) {
        cause = tz::fileErrorText(f);
        // Cancelling makes QSaveFile discard the temporary file instead of replacing the target.
        f.cancelWriting();
    } else {
        tz::commitChecked(f, &cause);
    }
    // Success is decided only by the cause text staying empty.
    if (cause.isEmpty())
        return true;
    // the previous file stays
    if (error)
        *error = QStringLiteral("Výstupní soubor se nepodařilo uložit. (%1: %2)").arg(path, cause);
    return false;
}

} // namespace tz::rep
