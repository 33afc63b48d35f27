#pragma once
// Files the program writes for the user (exports, reports, attachment copies,
// settings, definitions): written whole through a QSaveFile, so that a full
// disk or a refused write leaves the previous file as it was.
//
//   QSaveFile f(path);
//   if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !tz::commitChecked(f, &cause))
//       ... "Soubor %1 nelze zapsat: " + cause
//
// QSaveFile::commit() alone does not notice data that its buffer could not
// write at the end (it replaces the old file with a short or empty one);
// commitChecked() flushes first and gives up the new file when that fails.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace tz {

// Flushes, checks that nothing failed, then commits; on failure the new file
// is given up (the old one stays) and `cause` gets the reason in Czech with
// the system's own text.
bool commitChecked(QSaveFile &f, QString *cause = nullptr);

// Writes the whole file; false with the reason in `cause` (the old file stays).
bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *cause = nullptr);

// The data hold persons' birth numbers: every file and folder the program
// creates (the database, archives, exports, copies of attachments) is readable
// by its owner only, whatever the umask the program was started with. Called
// once at the start of each program.
void keepNewFilesPrivate();

// Reads a file whole (definitions, exchange files, settings): only a regular
// file of at most `limit` bytes is read; a device, a pipe, a folder or a
// larger file is refused without waiting on it or reading it through. False
// with the reason in Czech in `cause` ("není běžný soubor", "je větší než ...").
bool readWholeFile(const QString &path, qint64 limit, QByteArray *bytes, QString *cause = nullptr);

// The reason of a failed file operation in Czech, with the system's text.
QString fileErrorText(const QFileDevice &f);
QString fileErrorText(const QString &systemText);

} // namespace tz
