#include "desktopopener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tz {

namespace {

QString openerProgram(const QString &command)
{
    if (command.contains(u'/'))
        return QFileInfo(command).isExecutable() ? command : QString();
    return QStandardPaths::findExecutable(command);
}

} // namespace

bool DesktopOpener::openFile(const QString &path)
{
    m_error.clear();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString forced = qEnvironmentVariable("TAVOZZ_OPEN_COMMAND");
    const QString command = forced.isEmpty() ? QStringLiteral("xdg-open") : forced;
    const QString program = openerProgram(command);
    if (program.isEmpty()) {
        // without xdg-open Qt may still find a way (a desktop portal, another launcher)
        if (forced.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            return true;
        m_error = QStringLiteral("v systému chybí program %1").arg(command);
        return false;
    }
    // The opener runs on its own: the program does not wait for it (xdg-open
    // without a desktop runs the viewer itself until it is closed), and what
    // the opener and the viewer print (LibreOffice's warnings) is not ours to show.
    QProcess p;
    p.setProgram(program);
    p.setArguments({path});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached()) {
        m_error = QStringLiteral("program %1 se nepodařilo spustit").arg(program);
        return false;
    }
    return true;
#else
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    m_error = QStringLiteral("v systému není nastaven program pro tento druh souborů");
    return false;
#endif
}

void DesktopOpener::inform(const QString &message)
{
    if (m_informer)
        m_informer(message);
    else
        qWarning().noquote() << message;
}

} // namespace tz
