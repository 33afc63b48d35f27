/*
 * Maps a resource file under a root of its own and walks it once to build an index keyed by
 * lower-case name and a sorted list of names. Lookups are answered from that index until unload()
 * unregisters the file. load() always releases the previous file first, so one instance maps at
 * most one file at a time. The shared instance() is loaded lazily by ensureLoaded(), which
 * ownOrStandard() calls before it falls back to a standard picture.
 */
#include "picturelib.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QResource>

namespace tz {

namespace {
// Each instance gets its own root number, so two libraries registered at the same time never map
// their files to the same path.
QAtomicInt g_rootCounter;
}

PictureLibrary::PictureLibrary()
    : m_root(QStringLiteral("/tavozz-pictures-%1").arg(g_rootCounter.fetchAndAddRelaxed(1)))
{
}

PictureLibrary::~PictureLibrary()
{
    unload();
}

bool PictureLibrary::load(const QString &rccPath)
{
    unload();
    if (rccPath.isEmpty() || !QFileInfo(rccPath).isFile())
        return false;
    const QString file = QFileInfo(rccPath).absoluteFilePath();
    if (!QResource::registerResource(file, m_root))
        return false;

    QHash<QString, QString> index;
    QStringList names;
    QDirIterator it(QLatin1Char(':') + m_root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the last extension is dropped, so "a.b.png" gets the name "a.b".
        const QString name = QFileInfo(path).completeBaseName();
        const QString key = name.toLower();
        if (name.isEmpty() || index.contains(key))
            continue; // the first of names differing only in case wins
        index.insert(key, path);
        names.append(name);
    }
    if (index.isEmpty()) {
        // A file that holds no pictures is released again, so isLoaded() stays false and a later
        // ensureLoaded() tries again.
        QResource::unregisterResource(file, m_root);
        return false;
    }
    names.sort(Qt::CaseInsensitive);
    m_file = file;
    m_index = std::move(index);
    m_names = std::move(names);
    return true;
}

bool PictureLibrary::ensureLoaded()
{
    // A failed load is not remembered, so every call tries the file again.
    return isLoaded() || load(defaultPath());
}

void PictureLibrary::unload()
{
    if (m_file.isEmpty())
        return;
    QResource::unregisterResource(m_file, m_root);
    m_file.clear();
    m_index.clear();
    m_names.clear();
}

QImage PictureLibrary::image(const QString &name) const
{
    const auto it = m_index.constFind(name.trimmed().toLower());
    if (it == m_index.cend())
        return {};
    return QImage(it.value());
}

QImage PictureLibrary::ownOrStandard(const QByteArray &own, const QString &standardName)
{
    if (!own.isEmpty()) {
        // Own bytes that do not decode fall through to the standard picture instead of giving a
        // null image.
        const QImage img = QImage::fromData(own);
        if (!img.isNull())
            return img;
    }
    if (standardName.isEmpty())
        return {};
    PictureLibrary &lib = instance();
    return lib.ensureLoaded() ? lib.image(standardName) : QImage();
}

bool PictureLibrary::contains(const QString &name) const
{
    return m_index.contains(name.trimmed().toLower());
}

QStringList PictureLibrary::names() const
{
    return m_names;
}

QString PictureLibrary::defaultPath()
{
    const QString env = qEnvironmentVariable("TAVOZZ_PICTURES");
    if (!env.isEmpty())
        return env;
    // applicationDirPath() needs an application object; without one the working folder is used.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    const QString beside = QDir(dir).filePath(QStringLiteral("tzz.rcc"));
    // installed into a prefix: the programs in bin, their data in share/tavozz
    const QString shared = QDir::cleanPath(dir + QStringLiteral("/../share/tavozz/tzz.rcc"));
    // The file beside the program wins whenever it exists, and also when neither file exists. The
    // shared path is taken only when it alone exists.
    return !QFileInfo::exists(beside) && QFileInfo::exists(shared) ? shared : beside;
}

PictureLibrary &PictureLibrary::instance()
{
    // Built on first use and destroyed at program exit, when its destructor unregisters the file.
    static PictureLibrary library;
    return library;
}

} // namespace tz
