/*
 * Runs the archive and restore commands for a window. ArchivaceClick picks a target file, either
 * through the replaceable chooser or a save dialog, and passes it to startArchive. startArchive
 * takes an ArchiveSource from the open connection, shows a non-modal progress dialog and runs
 * makeArchive on a new QThread. The worker's progress callback queues showProgress onto this
 * object's thread and returns the negation of m_cancel, which the dialog's cancel button sets;
 * when the thread finishes, workDone reads m_result and reports it. ObnovaClick restores on the
 * calling thread, is refused while an archive runs, and emits restored when the data changed.
 */
#include "archivewindow.h"
#include "prompts.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

namespace tz::gui {

namespace {

const char *const kArchiveCaption = "Archivace dat";
const char *const kRestoreCaption = "Obnova dat z archivu";

} // namespace

TArchiveRunner::TArchiveRunner(QWidget *window, tz::db::Database &db, const QString &programDir)
    : QObject(window), m_window(window), m_db(db), m_programDir(programDir)
{
}

// Setting m_cancel makes the worker's next progress callback return false. wait() then blocks
// until makeArchive has returned, so the thread object is not deleted while it runs and the worker
// never writes m_result into a destroyed object.
TArchiveRunner::~TArchiveRunner()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // m_progress is a QPointer, so if the parent window already destroyed the dialog, this deletes
    // a null pointer and does nothing.
    delete m_progress;
}

QProgressDialog *TArchiveRunner::progressDialog() const
{
    return m_progress;
}

void TArchiveRunner::ArchivaceClick()
{
    if (running())
        return; // the archive being made goes on; a second one is not started
    // The proposed name is built from today's date and placed in the program folder.
    const QString proposed = QDir(m_programDir).filePath(tz::app::proposedArchiveName(QDate::currentDate()));
    QString path;
    // A chooser set on the member replaces the save dialog completely.
    if (chooseArchiveFile) {
        path = chooseArchiveFile(m_window, proposed);
    } else {
        const QString folder = QDir::currentPath();
        path = QFileDialog::getSaveFileName(m_window, QString::fromUtf8(kArchiveCaption), proposed,
                                            QStringLiteral("Archivy ZIP (*.zip);;Všechny soubory (*)"));
        // file paths of the program depend on the program folder, whatever the dialog did
        QDir::setCurrent(folder);
    }
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return;
    // A name typed without an extension gets ".zip", so "zaloha" becomes "zaloha.zip". A name with
    // any other suffix, such as "zaloha.bak", is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zip");
    startArchive(path);
}

bool TArchiveRunner::startArchive(const QString &zipPath)
{
    // Returns false without any message when this runner's thread exists or
    // tz::app::archiveRunning() reports true.
    if (running() || tz::app::archiveRunning())
        return false;
    if (!m_db.isOpen()) {
        showError(m_window, QStringLiteral("Databáze není otevřena; archiv nelze pořídit."), QString::fromUtf8(kArchiveCaption));
        return false;
    }
    // taken here, on the connection's own thread; the worker opens its own connection
    const tz::app::ArchiveSource source = tz::app::ArchiveSource::of(m_db);
    // The flag must be cleared before the thread starts, or a cancel left from the previous run
    // would stop the new one at its first progress call.
    m_cancel = false;
    m_result = {};
    // The dialog is created once and reused by later runs, so the canceled connection is made only
    // once.
    if (!m_progress) {
        m_progress = new QProgressDialog(m_window);
        m_progress->setObjectName(QStringLiteral("ArchiveProgress"));
        m_progress->setWindowTitle(QString::fromUtf8(kArchiveCaption));
        m_progress->setCancelButtonText(QStringLiteral("Přerušit"));
        m_progress->setWindowModality(Qt::NonModal); // the work in the window goes on
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumWidth(420);
        // Cancelling only raises the flag. The dialog is shown again with a "stopping" label until
        // workDone hides it.
        connect(m_progress, &QProgressDialog::canceled, this, [this] {
            m_cancel = true;
            if (m_progress) {
                m_progress->setLabelText(QStringLiteral("Archivace se přerušuje…"));
                m_progress->show();
            }
        });
    }
    // A range of 0..0 turns the dialog into a busy indicator until a step with a known total
    // arrives. A minimum duration of 0 shows it at once.
    m_progress->setMinimumDuration(0);
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_progress->setLabelText(QStringLiteral("Archiv %1").arg(QDir::toNativeSeparators(zipPath)));
    m_progress->show();

    // A new thread is made for each run. source and zipPath are captured by value. m_result is
    // written only by the worker and read in workDone after wait().
    m_thread = QThread::create([this, source, zipPath] {
        m_result = tz::app::makeArchive(source, zipPath, [this](const QString &step, qint64 done, qint64 total) {
            // The worker must not touch widgets, so each update is queued to run on this object's
            // thread.
            QMetaObject::invokeMethod(this, [this, step, done, total] { showProgress(step, done, total); }, Qt::QueuedConnection);
            // Returning false tells makeArchive that the user asked to stop.
            return !m_cancel.load();
        });
    });
    // finished is emitted from the worker thread. This object lives on the window thread, so the
    // call is queued and workDone runs there.
    connect(m_thread, &QThread::finished, this, &TArchiveRunner::workDone);
    m_thread->start();
    return true;
}

void TArchiveRunner::showProgress(const QString &step, qint64 done, qint64 total)
{
    // After a cancel, progress updates still in the queue are dropped so the "stopping" label
    // stays.
    if (!m_progress || m_cancel)
        return;
    m_progress->setLabelText(step);
    // For example, done 300 of total 1200 shows a quarter of the bar. done is clamped into
    // 0..total, and a total of 0 or less switches back to the busy indicator.
    if (total > 0) {
        m_progress->setRange(0, int(total));
        m_progress->setValue(int(qBound<qint64>(0, done, total)));
    } else {
        m_progress->setRange(0, 0);
    }
}

void TArchiveRunner::workDone()
{
    // the end of the work, in the window's thread
    if (m_thread) {
        // The thread has already finished, so wait() returns at once. It is released with
        // deleteLater because this slot is running from that thread's own signal.
        m_thread->wait();
        m_thread->deleteLater();
        m_thread = nullptr;
    }
    if (m_progress)
        m_progress->hide();
    // A copy is taken after the worker has ended, so it is no longer being written.
    const tz::app::ArchiveResult r = m_result;
    const QString caption = QString::fromUtf8(kArchiveCaption);
    if (r.cancelled) {
        inform(m_window, r.messages().join(QLatin1Char('\n')), caption);
    } else {
        // When not cancelled, the count of added files comes first, then the warnings and the
        // error. An error chooses the error box, and warnings alone choose a warning box.
        QStringList lines{tz::app::filesAddedLine(r.filesAdded)};
        lines << r.warnings;
        if (!r.error.isEmpty()) {
            lines << r.error;
            showError(m_window, lines.join(QLatin1Char('\n')), caption);
        } else if (!r.warnings.isEmpty()) {
            warn(m_window, lines.join(QLatin1Char('\n')), caption);
        } else {
            inform(m_window, lines.join(QLatin1Char('\n')), caption);
        }
    }
    // Also emitted after a cancel, carrying r.ok.
    emit archiveFinished(r.ok);
}

void TArchiveRunner::ObnovaClick()
{
    const QString caption = QString::fromUtf8(kRestoreCaption);
    // Restoring is refused while this runner or, as archiveRunning() reports, any archive is
    // running.
    if (running() || tz::app::archiveRunning()) {
        warn(m_window, QStringLiteral("Právě probíhá archivace dat; obnovu spusťte až po jejím skončení."), caption);
        return;
    }
    QString path;
    if (chooseRestoreFile) {
        path = chooseRestoreFile(m_window);
    } else {
        const QString folder = QDir::currentPath();
        path = QFileDialog::getOpenFileName(m_window, caption, m_programDir,
                                            QStringLiteral("Archivy ZIP (*.zip);;Všechny soubory (*)"));
        QDir::setCurrent(folder);
    }
    if (path.isEmpty())
        return;
    // Nothing is touched unless the question is confirmed.
    if (!askWarning(m_window, tz::app::restoreQuestion(path), caption))
        return;
    // Runs on the calling thread, so the window waits until the restore ends.
    const tz::app::RestoreResult r = tz::app::restoreArchive(m_db, path, true);
    // restored is emitted before the message box, and also for a failed restore that already
    // changed data.
    if (r.changed)
        emit restored(); // the lists are read again from the restored data
    QStringList lines{r.message};
    lines << r.warnings;
    // Success gives an information box, a failure after changes a warning, and a failure with no
    // change an error.
    if (r.ok)
        inform(m_window, lines.join(QLatin1Char('\n')), caption);
    else if (r.changed)
        warn(m_window, lines.join(QLatin1Char('\n')), caption);
    else
        showError(m_window, lines.join(QLatin1Char('\n')), caption);
}

} // namespace tz::gui
