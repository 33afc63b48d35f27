/*
 * Connects to the database server at start and keeps watching the connection afterwards.
 * openServerAtStart loops until it succeeds or the user gives up. A failure that needs a password
 * asks for one and tries again with it; any other failure asks, through askRetry, whether to try
 * again or quit. On success, watchServer installs a callback on the database that reacts when the
 * server goes silent. That callback defers a reconnect loop to the event loop, which either
 * reopens the database and reports this through db.onReopened, or ends the application with exit
 * code 1.
 */
#include "serverstart.h"

#include "db.h"
#include "program.h"
#include "prompts.h"

#include <QCoreApplication>
#include <QTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tz::gui {

namespace {

// "Zkusit znovu" (true) or "Ukončit" (false) after a failed connection.
bool askRetry(QWidget *parent, const QString &text)
{
    // The box starts with no standard buttons; the two below are its only buttons. The escape
    // button is set to quit, so closing the box counts as "Ukončit", because only a click on retry
    // returns true.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Databázový server"),
                    text + QStringLiteral("\n\nZkusit se k serveru připojit znovu, nebo program ukončit?"), QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("serverRetry"));
    QPushButton *retry = box.addButton(QStringLiteral("Zkusit znovu"), QMessageBox::AcceptRole);
    retry->setObjectName(QStringLiteral("retryButton"));
    QPushButton *quit = box.addButton(QStringLiteral("Ukončit"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("quitButton"));
    box.setDefaultButton(retry);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == retry;
}

} // namespace

bool openServerAtStart(tz::db::Database &db, tz::db::ServerAddress server, QWidget *splash)
{
    // Questions are asked with no parent, since the splash is hidden while they are shown.
    QWidget *const parent = nullptr;
    for (;;) {
        if (splash) {
            splash->show();
            QCoreApplication::processEvents();
        }
        try {
            tz::app::openServerDatabase(db, server);
            // a server that goes silent later is asked about the same way
            watchServer(db, server);
            return true;
        } catch (const tz::db::Error &e) {
            if (splash)
                splash->hide();
            // If a password was already tried, from the password file or typed on an earlier pass,
            // the server's message is shown before the new prompt. With no password yet, the
            // prompt comes straight away.
            if (tz::db::needsPassword(e)) {
                // no password in the password file: the user types it
                if (!server.password.isEmpty())
                    showError(parent, e.userText());
                bool ok = false;
                const QString typed = QInputDialog::getText(
                    parent, QStringLiteral("Přihlášení k databázi"),
                    QStringLiteral("Heslo uživatele %1 k databázi %2:").arg(server.user, server.database), QLineEdit::Password,
                    QString(), &ok);
                // Cancelling the prompt ends the start. An accepted password, even an empty one,
                // replaces the old one for the next attempt.
                if (!ok)
                    return false;
                server.password = typed;
                continue;
            }
            // a server that does not answer, refuses, or holds no tables yet
            if (!askRetry(parent, e.userText()))
                return false;
        }
    }
}

void watchServer(tz::db::Database &db, const tz::db::ServerAddress &server)
{
    // The callback replaces any earlier onServerSilent. It holds the database by reference, so db
    // must outlive it, and the server address by value.
    db.onServerSilent = [&db, server](const QString &message) {
        // after the operation that met the silence has ended and said so
        QTimer::singleShot(0, qApp, [&db, server, message] {
            // This one flag is shared by every silence callback. Silences reported while the
            // question is open are dropped, so only one retry dialog appears at a time.
            static bool asking = false;
            if (asking)
                return;
            asking = true;
            QString text = message;
            for (;;) {
                if (!askRetry(nullptr, text)) {
                    // The flag is cleared before exit so the state stays consistent; exit(1) ends
                    // the event loop with code 1.
                    asking = false;
                    QCoreApplication::exit(1);
                    return;
                }
                try {
                    tz::app::openServerDatabase(db, server);
                    // onReopened is optional. When it is set, it is told once, after the reconnect
                    // succeeds.
                    if (db.onReopened)
                        db.onReopened(QStringLiteral("Spojení s databázovým serverem je obnoveno, seznamy se načtou znovu. "
                                                     "Co máte rozepsáno ve formuláři, zůstává; uložte to znovu."));
                    break;
                } catch (const tz::db::Error &e) {
                    // The next question shows the error of this latest attempt instead of the
                    // first message.
                    text = e.userText();
                }
            }
            asking = false;
        });
    };
}

} // namespace tz::gui
