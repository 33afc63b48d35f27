#include "savefile.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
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
    for (const auto &k : known)
        if (system.contains(QLatin1String(k.system), Qt::CaseInsensitive))
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(k.czech), system);
    return system.isEmpty() ? QStringLiteral("zápis se nezdařil") : system;
}

void keepNewFilesPrivate()
{
#ifdef Q_OS_UNIX
    ::umask(S_IRWXG | S_IRWXO);
#endif
}

bool commitChecked(QSaveFile &f, QString *cause)
{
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

} // namespace tz
