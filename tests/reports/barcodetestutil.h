#pragma once
// Reading barcodes back with an independent decoder: zbarimg (Debian
// zbar-tools) reads EAN, UPC, Code 39, Code 93, Code 128, 2/5 interleaved,
// Codabar and QR Code from a picture.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace tzt {

inline QString zbarimgPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

// Every symbol zbarimg finds in the picture, as the text it holds (UTF-8).
// The add-on symbols (UPC Supp2/5) are switched on.
inline QStringList decodeBarcodes(const QImage &image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file))
        return {};
    QProcess p;
    p.start(zbarimgPath(), {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sean2.enable"),
                            QStringLiteral("-Sean5.enable"), QStringLiteral("-Supca.enable"), file});
    if (!p.waitForFinished(60000))
        return {};
    // one symbol a line; a QR content may hold no line feed of its own here
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace tzt
