#pragma once
// "Archivace dat" and "Obnova dat z archivu" of the menu "Soubor": the archive
// is made on a worker thread (one at a time) while a progress dialog with
// "Přerušit" is shown and the work in the window goes on; the restore asks
// first and reopens the connection.
#include "archive.h"
#include "db.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class QProgressDialog;
class QThread;
class QWidget;

namespace tz::gui {

class TArchiveRunner : public QObject
{
    Q_OBJECT
public:
    TArchiveRunner(QWidget *window, tz::db::Database &db, const QString &programDir);
    ~TArchiveRunner() override; // stops and waits for a running archive

    // The file dialogs; tests replace them. An empty name means cancelled.
    std::function<QString(QWidget *, const QString &proposedPath)> chooseArchiveFile;
    std::function<QString(QWidget *)> chooseRestoreFile;

    // "Archivace dat": the save dialog with the proposed name, then the work.
    void ArchivaceClick();
    // "Obnova dat z archivu": the open dialog, the question, the restore.
    void ObnovaClick();

    // Starts the archive of zipPath on the worker thread; false (and nothing
    // happens) when one is running already.
    bool startArchive(const QString &zipPath);
    bool running() const { return m_thread != nullptr; }
    QProgressDialog *progressDialog() const;
    // Puts the state of the work into the progress dialog.
    void showProgress(const QString &step, qint64 done, qint64 total);

signals:
    void archiveFinished(bool ok);
    // The data were replaced: the window reads its lists again.
    void restored();

private:
    void workDone();

    QWidget *m_window;
    tz::db::Database &m_db;
    QString m_programDir;
    QThread *m_thread = nullptr;
    QPointer<QProgressDialog> m_progress;
    std::atomic<bool> m_cancel{false};
    tz::app::ArchiveResult m_result;
};

} // namespace tz::gui
