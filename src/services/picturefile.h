#pragma once
// A picture chosen from a file by the user (the organisation's logo): read
// whole, checked to be a picture the program can draw.
#include <QByteArray>
#include <QString>

namespace tz {

// The largest picture file taken.
constexpr qint64 kMaxPictureFileBytes = 4 * 1024 * 1024;

struct PictureFile
{
    QByteArray bytes;   // the file as it is; empty on failure
    QString problem;    // a Czech sentence naming the file and the cause; empty when read
    bool ok() const { return problem.isEmpty(); }
};

// Reads a regular file of at most kMaxPictureFileBytes that holds a picture.
PictureFile readPictureFile(const QString &path);

} // namespace tz
