/*
 * Locates installation data and the folder for files made for the user. installSearchFolders sets
 * the search order: the program folder, the folder beside the executable, then the prefix's share
 * folder. findInstalled walks that order, asks findCaseless in each folder and records every
 * folder it tries. findCaseless resolves each path part through matchEntry, so names stored in any
 * letter case or with backslashes still find their file. The only shared state is the installation
 * folder override, which every lookup reads through installationFolder.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tz {

namespace {

QString &installationOverride()
{
    static QString folder;
    return folder;
}

// One path component in a folder without regard to letter case; empty when missing.
QString matchEntry(const QDir &dir, const QString &name)
{
    // The exact name is tried first, so no listing is needed when it exists as written; hidden and
    // system entries are listed too, so they match like any other.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

QString cleanFolder(const QString &folder)
{
    // An empty folder means the current directory and a relative one is resolved against it, so ''
    // and '.' both give the absolute current path.
    return QDir::cleanPath(QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath());
}

bool writableFolder(const QString &dir)
{
    // mkpath also succeeds for a folder that already exists, so the checks below decide whether it
    // can be used.
    if (!QDir().mkpath(dir))
        return false;
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

} // namespace

QString installationFolder()
{
    if (!installationOverride().isEmpty())
        return installationOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void setInstallationFolder(const QString &folder)
{
    installationOverride() = folder.isEmpty() ? QString() : cleanFolder(folder);
}

QString sharedDataFolder()
{
    // From an installation folder /p/bin this gives /p/share/tavozz; a missing folder gives empty,
    // so callers skip it.
    const QString shared = QDir::cleanPath(cleanFolder(installationFolder()) + QStringLiteral("/../share/tavozz"));
    return QFileInfo(shared).isDir() ? shared : QString();
}

QStringList installSearchFolders(const QString &programFolder)
{
    QStringList folders{cleanFolder(programFolder)};
    const QString beside = cleanFolder(installationFolder());
    if (!folders.contains(beside))
        folders << beside;
    const QString shared = sharedDataFolder();
    if (!shared.isEmpty() && !folders.contains(shared))
        folders << shared;
    return folders;
}

QString installName(const QString &stored)
{
    QString n = stored.trimmed();
    // Backslashes become slashes before cleaning, so ' sablony\./x ' and 'sablony/x' give the same
    // name.
    n.replace(u'\\', u'/');
    return QDir::cleanPath(n);
}

QString findCaseless(const QString &folder, const QString &name, const QStringList &extensions)
{
    const QString n = installName(name);
    if (n.isEmpty() || n == QLatin1String("."))
        return {};
    QDir dir;
    QStringList parts;
    // For an absolute name only the file name is matched caselessly; its folder must exist as
    // written.
    if (QDir::isAbsolutePath(n)) {
        const QFileInfo fi(n);
        dir = QDir(fi.absolutePath());
        parts << fi.fileName();
    } else {
        dir = QDir(cleanFolder(folder));
        parts = n.split(u'/', Qt::SkipEmptyParts);
    }
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == QLatin1String("."))
            continue;
        // '..' is followed literally because no listing contains it; every other folder part is
        // matched to its real spelling before cd.
        const QString m = parts[i] == QLatin1String("..") ? parts[i] : matchEntry(dir, parts[i]);
        if (m.isEmpty() || !dir.cd(m))
            return {};
    }
    if (parts.isEmpty())
        return {};
    for (const QString &ext : extensions) {
        const QString m = matchEntry(dir, parts.last() + ext);
        if (!m.isEmpty() && QFileInfo(dir.filePath(m)).isFile())
            return QDir::cleanPath(dir.filePath(m));
    }
    return {};
}

QString InstalledFile::searchedText() const
{
    if (searched.size() <= 1)
        return searched.value(0);
    // Three folders p, q and r give 'p, q a r'; no folder gives an empty text through value(0).
    return searched.mid(0, searched.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" a ") + searched.last();
}

InstalledFile findInstalled(const QString &programFolder, const QString &name, const QStringList &extensions)
{
    InstalledFile r;
    r.name = installName(name);
    if (r.name.isEmpty())
        return r;
    const QFileInfo named(r.name);
    // The name's own subfolder is added to each searched folder, so for 'reports/pvp.pts' messages
    // show '/x/reports' rather than '/x'.
    const QString sub = named.path() == QLatin1String(".") ? QString() : named.path();
    const QStringList folders = QDir::isAbsolutePath(r.name) ? QStringList{QString()} : installSearchFolders(programFolder);
    for (const QString &f : folders) {
        if (QDir::isAbsolutePath(r.name))
            r.searched << QDir::cleanPath(named.absolutePath());
        else
            r.searched << (sub.isEmpty() ? f : QDir::cleanPath(f + u'/' + sub));
        r.path = findCaseless(f, r.name, extensions);
        // The first folder holding the file wins, so a copy in the program folder hides the
        // installed one.
        if (r.found())
            break;
    }
    return r;
}

InstalledFile findInstalledTemplate(const QString &programFolder, const QString &name)
{
    return findInstalled(programFolder, name,
                         {QString(), QStringLiteral(".xlsx"), QStringLiteral(".xlsm"), QStringLiteral(".xls")});
}

InstalledFile findReportDefinition(const QString &programFolder, const QString &fileName)
{
    const QString n = installName(fileName);
    return findInstalled(programFolder, QDir::isAbsolutePath(n) ? n : QStringLiteral("reports/") + n);
}

QString reportFolder(const QString &programFolder, const QString &fileName)
{
    const InstalledFile f = findReportDefinition(programFolder, fileName);
    if (f.found())
        return QFileInfo(f.path).absolutePath();
    QDir dir(cleanFolder(programFolder));
    const QString entry = matchEntry(dir, QStringLiteral("reports"));
    // A differently cased 'reports' already in the program folder is reused; the folder is not
    // created here.
    return dir.filePath(entry.isEmpty() ? QStringLiteral("reports") : entry);
}

QString keptFilesFolder(const QString &programFolder)
{
    QDir program(cleanFolder(programFolder));
    const QString entry = matchEntry(program, QStringLiteral("Exporty"));
    // Each candidate is created when missing, and the documents and temporary locations are tried
    // only when the one before cannot be written.
    const QString own = program.filePath(entry.isEmpty() ? QStringLiteral("Exporty") : entry);
    if (writableFolder(own))
        return own;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && writableFolder(docs + QStringLiteral("/TAVO ZZ")))
        return docs + QStringLiteral("/TAVO ZZ");
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/TAVOZZ");
    QDir().mkpath(temp);
    return temp;
}

} // namespace tz
