/*
 * Reads a picture file the user chose into memory and refuses it, in this order, when the path is
 * missing, when it is not a regular file or when it is larger than kMaxPictureFileBytes; the bytes
 * must then decode as an image. Each failure returns at once with only problem set, in Czech,
 * naming the path with native separators.
 */
#include "picturefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tz {

PictureFile readPictureFile(const QString &path)
{
    PictureFile p;
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        p.problem = QStringLiteral("Soubor %1 neexistuje.").arg(shown);
        return p;
    }
    if (!info.isFile()) {
        p.problem = QStringLiteral("%1 není soubor s obrázkem.").arg(shown);
        return p;
    }
    if (info.size() > kMaxPictureFileBytes) {
        // The size is rounded up to whole kilobytes, so a 1500-byte file gives (1500 + 1023) /
        // 1024 = 2.
        p.problem = QStringLiteral("Soubor %1 je příliš velký (%2 kB, nejvýše %3 kB).")
                        .arg(shown)
                        .arg((info.size() + 1023) / 1024)
                        .arg(kMaxPictureFileBytes / 1024);
        return p;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        p.problem = QStringLiteral("Soubor %1 nelze otevřít: %2").arg(shown, f.errorString());
        return p;
    }
    const QByteArray bytes = f.read(kMaxPictureFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        p.problem = QStringLiteral("Soubor %1 nelze přečíst: %2").arg(shown, f.errorString());
        return p;
    }
    QBuffer buf;
    buf.setData(bytes);
    QImageReader reader(&buf);
    // The whole image is decoded, not just its header, which shows that the program can draw it.
    // An empty file also ends up here.
    if (bytes.isEmpty() || reader.read().isNull()) {
        p.problem = QStringLiteral("Soubor %1 není obrázek, který lze zobrazit.").arg(shown);
        return p;
    }
    p.bytes = bytes;
    return p;
}

} // namespace tz
