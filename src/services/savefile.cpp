/*
 * Wraps reading and writing whole files and gives failures Czech texts. Writes go through a
 * QSaveFile that is flushed and checked before it is committed, so a failed write leaves the old
 * file in place. Reads accept only regular files up to a limit. fileErrorText() translates the
 * system's messages for both paths. keepNewFilesPrivate() sets the process umask.
 */
#include "savefile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tz {

QString fileErrorText(const QFileDevice &f)
{
    return fileErrorText(f.errorString());
}

QString fileErrorText(const QString &system)
{
    static const struct
    {
        const char *system, *czech;
    } known[] = {
        {"No space left on device", "na disku není volné místo"},
        {"Disk quota exceeded", "byla překročena disková kvóta"},
        {"Permission denied", "přístup byl odepřen"},
        {"Read-only file system", "disk je jen pro čtení"},
        {"Input/output error", "chyba při zápisu na disk"},
        {"File too large", "soubor je příliš velký"},
        {"No such file or directory", "složka neexistuje"},
    };
    // The first known English system text found anywhere in the message, in any case, wins. For
    // example, "Permission denied" becomes "přístup byl odepřen (Permission denied)". An unknown
    // text is returned unchanged.
    for (const auto &k : known)
        if (system.contains(QLatin1String(k.system), Qt::CaseInsensitive))
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(k.czech), system);
    return system.isEmpty() ? QStringLiteral("zápis se nezdařil") : system;
}

// Masks off every group and other permission bit, so a file requested as 0666 is created 0600 and
// a folder requested as 0777 is created 0700. On other systems nothing changes.
void keepNewFilesPrivate()
{
#ifdef Q_OS_UNIX
    ::umask(S_IRWXG | S_IRWXO);
#endif
}

bool commitChecked(QSaveFile &f, QString *cause)
{
    // A write error left over from earlier writes counts as well, not only one raised by this
    // flush.
    if (f.error() != QFileDevice::NoError || !f.flush() || f.error() != QFileDevice::NoError) {
        if (cause)
            *cause = fileErrorText(f);
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (cause)
            *cause = fileErrorText(f);
        return false;
    }
    return true;
}

bool saveWholeFile(const QString &path, const QByteArray &bytes, QString *cause)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (cause)
            *cause = fileErrorText(f);
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (cause)
            *cause = fileErrorText(f);
        f.cancelWriting();
        return false;
    }
    return commitChecked(f, cause);
}

namespace {

QString sizeText(qint64 limit)
{
    // Whole mebibytes are shown as MB and anything else in bytes: 4194304 gives "4 MB", while
    // 1500000 gives "1500000 bajtů".
    if (limit >= 1024 * 1024 && limit % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(limit / (1024 * 1024));
    return QStringLiteral("%1 bajtů").arg(limit);
}

bool refuse(QString *cause, const QString &why)
{
    if (cause)
        *cause = why;
    return false;
}

} // namespace

bool readWholeFile(const QString &path, qint64 limit, QByteArray *bytes, QString *cause)
{
    const QString notRegular = QStringLiteral("není běžný soubor (je to složka, zařízení nebo roura)");
    const QString tooLarge = QStringLiteral("je větší než %1").arg(sizeText(limit));
    const QFileInfo fi(path);
    if (!fi.exists())
        return refuse(cause, QStringLiteral("soubor neexistuje"));
    if (!fi.isFile())
        return refuse(cause, notRegular);
    if (fi.size() > limit)
        return refuse(cause, tooLarge);
    QFile f(path);
#ifdef Q_OS_UNIX
    // Opened without blocking and checked on the open handle, so that a pipe
    // put in the file's place after the check above is not waited on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The open above uses O_NONBLOCK, so opening a FIFO does not wait for a writer. O_CLOEXEC
    // keeps the handle out of programs this process starts.
    if (fd < 0)
        return refuse(cause, fileErrorText(QString::fromLocal8Bit(strerror(errno))));
    struct stat st {};
    // A failed fstat is also reported as "not a regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(cause, notRegular);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Blocking mode was restored just above, so QFile reads normally. AutoCloseHandle gives the
    // descriptor to f; the code closes it itself only when this open fails.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(cause, fileErrorText(f));
    }
#else
    if (!f.open(QIODevice::ReadOnly))
        return refuse(cause, fileErrorText(f));
#endif
    // Never more than the limit, even when the file grows while it is read.
    QByteArray data = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError)
        return refuse(cause, fileErrorText(f));
    // One byte over the limit is enough to show that the file grew past the limit after the size
    // check.
    if (data.size() > limit)
        return refuse(cause, tooLarge);
    if (bytes)
        *bytes = std::move(data);
    return true;
}

} // namespace tz
