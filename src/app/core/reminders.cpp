/*
 * Builds and sends the e-mail reminders of due checks: the mail settings are read from the section
 * [Posta] and checked, companies with the switch column set and at least one usable address are
 * collected with their due items, and each reminder is turned into a complete MIME message.
 * sendMail then hands that message to an SMTP server through libcurl and turns a failure into a
 * Czech reason with the server's own reply. readMailSettings is expected to come first, since
 * sendMail relies on the server and sender that problem() checks.
 */
#include "reminders.h"

#include "inifile.h"
#include "rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tz::app {

using tz::db::Params;

namespace {

const QString kSection = QStringLiteral("Posta");
const QString kSwitch = QStringLiteral("Upozorneni");

// Trimmed and case-insensitive, so " Ano " counts as on; any other text, the empty one included,
// is off.
bool yes(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("ano") || t == QLatin1String("yes") || t == QLatin1String("1") || t == QLatin1String("true");
}

// Day and month without leading zeros, so the date is 8 to 10 characters long.
QString dmy(const QDate &d)
{
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

} // namespace

QString MailSettings::problem() const
{
    if (server.trimmed().isEmpty())
        return QStringLiteral("V souboru nastavení tavozz.ini chybí v oddílu [Posta] server (klíč server).");
    if (mailAddresses(sender) != QStringList{sender})
        return QStringLiteral("V souboru nastavení tavozz.ini chybí v oddílu [Posta] adresa odesílatele (klíč sender).");
    if (port < 0 || port > 65535)
        return QStringLiteral("Port serveru pošty v oddílu [Posta] musí být číslo 1 až 65535.");
    return {};
}

MailSettings readMailSettings(const tz::IniFile &ini, QString *problem)
{
    MailSettings s;
    s.server = ini.readString(kSection, QStringLiteral("server")).trimmed();
    // A missing port reads as 0, which effectivePort() turns into 465 or 25 according to tls.
    s.port = ini.readInteger(kSection, QStringLiteral("port"), 0);
    s.sender = ini.readString(kSection, QStringLiteral("sender")).trimmed();
    s.user = ini.readString(kSection, QStringLiteral("user")).trimmed();
    s.password = ini.readString(kSection, QStringLiteral("password"));
    s.tls = yes(ini.readString(kSection, QStringLiteral("tls")));
    QString why = s.problem();
    // The password file is read only when the other settings are already usable, and its path is
    // taken relative to the directory of the settings file.
    const QString file = ini.readString(kSection, QStringLiteral("password_file")).trimmed();
    if (why.isEmpty() && !file.isEmpty()) {
        const QString path = QDir(QFileInfo(ini.path()).absolutePath()).absoluteFilePath(file);
        QFile f(path);
        // The 4096-byte cap refuses anything larger before opening; when the file is read, its
        // first line with CR and LF removed replaces any password given inline.
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() > 4096 || !f.open(QIODevice::ReadOnly))
            why = QStringLiteral("Soubor s heslem k serveru pošty %1 nelze přečíst.").arg(QDir::toNativeSeparators(path));
        else
            s.password = QString::fromUtf8(f.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    }
    // The reason is written even when empty, so the caller can test it directly.
    if (problem)
        *problem = why;
    return s;
}

bool remindersOn(tz::db::Database &db, int company)
{
    const tz::db::TableInfo *t = db.table(QStringLiteral("firmy"));
    // A database without the firmy table or its Upozorneni column counts as off rather than
    // failing the query.
    if (!t || !t->column(kSwitch))
        return false;
    return db.scalar(QStringLiteral("select count(*) from firmy where PCFir = :f and Upozorneni = :on"),
                     Params{{"f", company}, {"on", true}})
               .toInt()
        > 0;
}

bool setRemindersOn(tz::db::Database &db, int company, bool on)
{
    tz::db::Transaction tx(db, true);
    // An unknown company returns before the update runs, so nothing is written and the transaction
    // is never committed.
    if (db.scalar(QStringLiteral("select count(*) from firmy where PCFir = :f"), Params{{"f", company}}).toInt() == 0)
        return false;
    db.exec(QStringLiteral("update firmy set Upozorneni = :on where PCFir = :f"), Params{{"f", company}, {"on", on}});
    tx.commit();
    return true;
}

QStringList mailAddresses(const QString &column)
{
    static const QRegularExpression split(QStringLiteral("[,;\\s]+"));
    // Exactly one @, at least one dot in the part after it, and no spaces, angle brackets, commas,
    // semicolons, quotes, parentheses, square brackets or backslashes anywhere.
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>,;\"()\\[\\]\\\\]+@[^@\\s<>,;\"()\\[\\]\\\\]+\\.[^@\\s<>,;\"()\\[\\]\\\\]+$"));
    QStringList out;
    for (const QString &part : column.split(split, Qt::SkipEmptyParts))
        if (address.match(part).hasMatch())
            out << part;
    return out;
}

QVector<Reminder> pendingReminders(tz::db::Database &db, int days, int company, const QDate &today)
{
    QVector<Reminder> out;
    const tz::db::TableInfo *t = db.table(QStringLiteral("firmy"));
    if (!t || !t->column(kSwitch))
        return out;
    // 0, any negative number, or 999 and above select the whole range 0 to 999; any other value
    // limits both bounds to that one company.
    const bool all = company <= 0 || company >= 999;
    QVector<Reminder> companies;
    tz::db::forEachRow(db,
                       QStringLiteral("select PCFir, Firma, Email from firmy where Upozorneni = :on"
                                      " and PCFir >= :f1 and PCFir <= :f2 order by PCFir"),
                       Params{{"on", true}, {"f1", all ? 0 : company}, {"f2", all ? 999 : company}},
                       [&](tz::db::Dataset &ds) {
                           Reminder r;
                           r.company = ds.field(QStringLiteral("PCFir"))->asInteger();
                           r.name = ds.field(QStringLiteral("Firma"))->asString().trimmed();
                           r.recipients = mailAddresses(ds.field(QStringLiteral("Email"))->asString());
                           // A company whose column yields no valid address is left out before its
                           // due items are ever queried.
                           if (!r.recipients.isEmpty())
                               companies << r;
                       });
    for (Reminder &r : companies) {
        // The start date is passed as an invalid QDate, so no lower bound is given and overdue
        // items stay in; the upper bound is today plus days.
        r.items = tz::db::dueChecks(db, tz::db::kAllPlanRegisters, r.company, QDate(), today.addDays(days), today);
        // The stable sort orders by date only, so items sharing a date keep the order dueChecks
        // returned.
        std::stable_sort(r.items.begin(), r.items.end(),
                         [](const tz::db::DueItem &a, const tz::db::DueItem &b) { return a.date < b.date; });
        if (!r.items.isEmpty())
            out << r;
    }
    return out;
}

QByteArray encodedHeader(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    // Text containing "=?" is encoded even when it is plain ASCII, because a reader could take it
    // for the start of an encoded word.
    if (ascii && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    // words of at most 42 bytes of text (56 of base64, lines under 78 characters), cut between characters
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character so that a word is never cut between its
        // halves.
        QString ch(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            ch += text.at(++i);
        const QByteArray bytes = ch.toUtf8();
        // A word is closed before a character that would push it past 42 bytes: 42 bytes give 56
        // base64 characters, plus 12 for "=?UTF-8?B?" and "?=", which keeps each folded line under
        // 78.
        if (chunk.size() + bytes.size() > 42) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        // Every further word goes on a continuation line starting with a space, which is how a
        // header is folded.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

MailMessage composeReminder(const Reminder &r, const MailSettings &settings, const QDate &today, const QDateTime &now)
{
    MailMessage m;
    m.subject = QStringLiteral("Blížící se termíny revizí – %1").arg(r.name);
    QStringList lines;
    lines << QStringLiteral("Dobrý den,") << QString()
          << QStringLiteral("upozorňujeme na blížící se a prošlé termíny kontrol v evidenci firmy %1 (stav ke dni %2):")
                 .arg(r.name, dmy(today))
          << QString();
    for (const tz::db::DueItem &i : r.items) {
        const QString state = tz::db::dueStateText(tz::db::dueState(i.date, today));
        // persons by name and personal number, the other registers by evidence number
        QStringList parts{tz::db::planRegisterName(i.reg),
                          i.reg == tz::db::PlanRegister::Persons ? i.evid : QStringLiteral("ev. č. %1").arg(i.evid)};
        if (!i.kind.isEmpty())
            parts << i.kind;
        parts << i.checkTitle;
        // The negative widths left-align the date in 10 columns and the state in 11, so the
        // descriptions line up in a column.
        lines << QStringLiteral("%1  %2  %3").arg(dmy(i.date), -10).arg(state, -11).arg(parts.join(QStringLiteral(" – ")));
    }
    lines << QString() << QStringLiteral("Položek: %1").arg(r.items.size()) << QString()
          << QStringLiteral("Tato zpráva byla odeslána automaticky programem TAVO ZZ.");
    // The body always ends in a newline; line breaks become CRLF only in the wire form.
    m.body = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    const QString domain = settings.sender.section(QLatin1Char('@'), 1).trimmed();
    // The date is formatted in its own UTC offset and in the C locale, so day and month names come
    // out in English as a mail Date header needs.
    const QDateTime local = now.toOffsetFromUtc(now.offsetFromUtc());
    const int off = local.offsetFromUtc() / 60;
    // The offset is written as a sign and four digits: 60 minutes gives "+0100", -330 gives
    // "-0530".
    const QString date = QLocale::c().toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss "))
        + QStringLiteral("%1%2%3").arg(off < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(qAbs(off) / 60, 2, 10, QLatin1Char('0')).arg(qAbs(off) % 60, 2, 10, QLatin1Char('0'));
    // The Message-ID joins the UTC time to the millisecond, the company number and a random 64-bit
    // number in base 36, with the sender's domain or tavozz.local after the @.
    const QString id = QStringLiteral("<%1.%2.%3@%4>")
                           .arg(now.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                           .arg(r.company)
                           .arg(QRandomGenerator::global()->generate64(), 0, 36)
                           .arg(domain.isEmpty() ? QStringLiteral("tavozz.local") : domain);
    QByteArray w;
    w += "Date: " + date.toLatin1() + "\r\n";
    w += "From: " + settings.sender.toUtf8() + "\r\n";
    w += "To: " + r.recipients.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    w += "Subject: " + encodedHeader(m.subject) + "\r\n";
    w += "Message-ID: " + id.toLatin1() + "\r\n";
    w += "MIME-Version: 1.0\r\n";
    w += "Content-Type: text/plain; charset=UTF-8\r\n";
    w += "Content-Transfer-Encoding: base64\r\n";
    w += "\r\n";
    // Newlines are turned into CRLF before encoding, and the base64 text is cut into lines of 76
    // characters as MIME limits them.
    const QByteArray body = m.body.toUtf8().replace("\n", "\r\n").toBase64();
    for (int i = 0; i < body.size(); i += 76)
        w += body.mid(i, 76) + "\r\n";
    m.wire = w;
    return m;
}

namespace {

struct Upload
{
    QByteArray data;
    qsizetype pos = 0;
};

size_t readChunk(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    // Copies at most what libcurl's buffer holds from the current position; once everything is
    // sent it returns 0, which libcurl takes as the end of the upload.
    const size_t n = std::min<size_t>(size * count, size_t(u->data.size() - u->pos));
    memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// What the server answered: its first refusal (a 4xx or 5xx reply) and its last line.
struct ServerAnswer
{
    QString refusal;
    QString last;
    QString text() const { return refusal.isEmpty() ? last : refusal; }
};

int serverLine(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only lines that came in from the server are looked at; every call returns 0 so that the
    // transfer goes on.
    if (type == CURLINFO_HEADER_IN) {
        auto *a = static_cast<ServerAnswer *>(user);
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (line.isEmpty())
            return 0;
        a->last = line;
        // Only the first 4xx or 5xx reply is kept, so a later reply does not hide why the server
        // refused.
        if (a->refusal.isEmpty() && (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5'))))
            a->refusal = line;
    }
    return 0;
}

} // namespace

QString sendMail(const MailSettings &settings, const QStringList &recipients, const QByteArray &message)
{
    static std::once_flag once;
    // The global libcurl setup runs once per process, even when several threads send at the same
    // time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("Knihovnu pro odesílání pošty nelze spustit.");
    const int port = settings.effectivePort();
    // TLS from the first byte (smtps) only on port 465; with tls on any other port, STARTTLS is
    // demanded further down and the send fails if the server does not offer it.
    const bool implicitTls = settings.tls && port == 465;
    QString host = settings.server;
    // A bare IPv6 address is put in brackets for the URL: "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString domain = settings.sender.section(QLatin1Char('@'), 1).trimmed();
    if (domain.isEmpty())
        domain = QStringLiteral("localhost");
    // libcurl takes the path of an SMTP URL as the name it greets the server with, here the
    // sender's domain or localhost.
    const QByteArray url = QStringLiteral("%1://%2:%3/%4").arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), host).arg(port).arg(domain).toUtf8();
    const QByteArray from = ("<" + settings.sender + ">").toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r + ">").toUtf8().constData());
    Upload upload{message, 0};
    ServerAnswer answer;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Verbose mode must be on, because libcurl calls the debug function only then; that is how
    // serverLine sees the replies.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, serverLine);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &answer);
    if (settings.tls && !implicitTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode rc = curl_easy_perform(curl);
    // The recipient list is used by libcurl while the transfer runs, so it is freed only after
    // perform returns.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return {};
    QString why = QStringLiteral("Server pošty %1:%2 zprávu nepřijal").arg(settings.server).arg(port);
    // Connection, login and TLS failures get their own wording; any other code keeps the general
    // "did not accept" text.
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_OPERATION_TIMEDOUT)
        why = QStringLiteral("K serveru pošty %1:%2 se nelze připojit").arg(settings.server).arg(port);
    else if (rc == CURLE_LOGIN_DENIED)
        why = QStringLiteral("Server pošty %1:%2 odmítl přihlášení").arg(settings.server).arg(port);
    else if (rc == CURLE_USE_SSL_FAILED || rc == CURLE_SSL_CONNECT_ERROR || rc == CURLE_PEER_FAILED_VERIFICATION)
        why = QStringLiteral("Se serverem pošty %1:%2 nelze navázat šifrované spojení (TLS)").arg(settings.server).arg(port);
    // libcurl's error buffer is preferred because it is more specific; when it is empty, the
    // generic text of the code is used.
    QString detail = QString::fromUtf8(errorText).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(rc));
    // The reason ends as ".\nOdpověď serveru: <reply or žádná> (<detail>)".
    why += QStringLiteral(".\nOdpověď serveru: %1").arg(answer.text().isEmpty() ? QStringLiteral("žádná") : answer.text());
    why += QStringLiteral(" (%1)").arg(detail);
    return why;
}

} // namespace tz::app
