#pragma once
// E-mail reminders of due dates: each customer company that has an e-mail
// address and has reminders switched on (firmy.Upozorneni) gets the list of
// its items due within a number of days, through the SMTP server named in the
// section [Posta] of the settings file.
#include "db.h"
#include "planning.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tz {
class IniFile;
}

namespace tz::app {

// The SMTP server of the settings file: section [Posta], keys server, port,
// sender, user, password or password_file, tls (ano/ne).
struct MailSettings
{
    QString server;
    int port = 0;        // 0: 465 with TLS on, 25 without
    QString sender;      // the sender's address
    QString user;        // empty: no login
    QString password;
    bool tls = false;    // port 465: TLS from the start, otherwise STARTTLS required

    int effectivePort() const { return port > 0 ? port : (tls ? 465 : 25); }
    // Czech text of what is missing or wrong (empty: usable).
    QString problem() const;
};

// Reads [Posta]; the password of password_file is the file's first line (a
// file that cannot be read gives a problem()).
MailSettings readMailSettings(const tz::IniFile &ini, QString *problem = nullptr);

// Whether a company gets reminders; false for a company or a database without the switch.
bool remindersOn(tz::db::Database &db, int company);
// Switches a company's reminders on or off; false when there is no such company.
bool setRemindersOn(tz::db::Database &db, int company, bool on);

// One company's reminder: its items due up to the last day, by date.
struct Reminder
{
    int company = 0;
    QString name;
    QStringList recipients;
    QVector<tz::db::DueItem> items;
};

// The addresses of a company's e-mail column (separated by ",", ";" or spaces).
QStringList mailAddresses(const QString &column);

// The reminders of the companies with an address and the switch on (one
// company, or every one for 0 or 999) whose items fall due by today + days,
// overdue ones included; companies with nothing due get none.
QVector<Reminder> pendingReminders(tz::db::Database &db, int days, int company, const QDate &today);

// The mail of one reminder: the header lines and the plain text body.
struct MailMessage
{
    QString subject;
    QString body;          // lines separated by "\n"
    QByteArray wire;       // the whole message as sent (CRLF, body in base64)
};
MailMessage composeReminder(const Reminder &r, const MailSettings &settings, const QDate &today,
                            const QDateTime &now = QDateTime::currentDateTime());

// A header value encoded per RFC 2047 (UTF-8, base64 words) when it is not plain ASCII.
QByteArray encodedHeader(const QString &text);

// Sends a message; empty on success, else the Czech reason with the server's answer.
QString sendMail(const MailSettings &settings, const QStringList &recipients, const QByteArray &message);

} // namespace tz::app
