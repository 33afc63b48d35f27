/*
 * Sets up data through the tavozz-cli tool, runs the server as a child process and speaks HTTP to
 * it over raw TCP sockets. The constructor, cli and addAccount prepare the directory; start must
 * succeed before request or login, because m_port stays 0 until the server's printed URL is
 * parsed. Each request writes the request bytes by hand, reads until complete sees a whole reply
 * or the peer closes, and hands the bytes to parse.
 */
#pragma once
// Tests of the web service: a data directory with accounts, tavozz-server
// started on a free loopback port, and a plain HTTP client (one request per
// connection, optionally from another loopback address).
#include "processrun.h"

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

struct HttpReply
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The name is matched without regard to case and the first match wins; a missing header gives
    // an empty array.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
    // A body that is not a JSON object gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class WebService
{
public:
    enum Kind { NewDirectory, Existing };
    // A new data directory (demonstration data) in `dir`; with Existing, a
    // data path (directory or database URL) that holds the data already.
    explicit WebService(const QString &dir, Kind kind = NewDirectory) : m_dir(dir)
    {
        // With Existing no init is run, so the data must already be at that path.
        if (kind == Existing)
            return;
        const Run r = runProcess(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("init"), m_dir, QStringLiteral("--demo")});
        if (r.code != 0)
            qFatal("init: %s", qPrintable(r.out + r.err));
    }
    ~WebService() { stop(); }

    QString dir() const { return m_dir; }

    // Runs tavozz-cli with `input` on its standard input.
    Run cli(const QStringList &args, const QByteArray &input = {}) const
    {
        QProcess p;
        p.start(QStringLiteral(TAVOZZ_CLI), args);
        // The input is written before the write channel is closed, so the tool reads it and then
        // end of input; addAccount sends the password and a newline this way.
        p.write(input);
        p.closeWriteChannel();
        return finishProcess(p);
    }

    void addAccount(const QString &login, const QString &role, int firma = 0, const QByteArray &password = "Heslo-pro-test-1")
    {
        QStringList args{QStringLiteral("user"), QStringLiteral("add"), m_dir, login, QStringLiteral("--role"), role};
        // A firma of zero or less leaves --firma out.
        if (firma > 0)
            args << QStringLiteral("--firma") << QString::number(firma);
        const Run r = cli(args, password + "\n");
        if (r.code != 0)
            qFatal("user add: %s", qPrintable(r.out + r.err));
    }

    // Starts the service on a free port of 127.0.0.1; false when it did not start.
    bool start()
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 lets the system pick a free port, which is learned from the first line the server
        // prints.
        m_server.start(QStringLiteral(TAVOZZ_SERVER), {m_dir, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        if (!m_server.waitForStarted(10000))
            return false;
        static const QRegularExpression portRe(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        QByteArray out;
        // Up to 100 waits of 200 ms, about 20 seconds, for a full line on standard output.
        for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
            m_server.waitForReadyRead(200);
            out += m_server.readAllStandardOutput();
        }
        const auto m = portRe.match(QString::fromUtf8(out));
        if (!m.hasMatch()) {
            qWarning("server: %s %s", out.constData(), m_server.readAllStandardError().constData());
            return false;
        }
        m_port = quint16(m.captured(1).toUInt());
        return true;
    }

    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            // A server that ignores terminate for 10 seconds is killed.
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
    }

    quint16 port() const { return m_port; }

    // One request on its own connection; `from` is the client's address.
    HttpReply request(const QByteArray &method, const QByteArray &target, const QList<QPair<QByteArray, QByteArray>> &headers = {},
                      const QByteArray &body = {}, const QHostAddress &from = QHostAddress::LocalHost, bool sendLength = true) const
    {
        HttpReply reply;
        QTcpSocket s;
        if (from != QHostAddress(QHostAddress::LocalHost))
            s.bind(from);
        s.connectToHost(QHostAddress::LocalHost, m_port);
        // A failed connection returns a reply with status 0 and no headers.
        if (!s.waitForConnected(5000))
            return reply;
        QByteArray req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\nConnection: close\r\n";
        for (const auto &h : headers)
            req += h.first + ": " + h.second + "\r\n";
        // Any non-GET request gets a Content-Length, even 0 for an empty body; with sendLength
        // false the caller's headers alone describe the body, as with a chunked body or a declared
        // length that is never sent.
        if (sendLength && (!body.isEmpty() || method != "GET"))
            req += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        req += "\r\n";
        s.write(req);
        s.write(body);
        s.flush();
        QByteArray in;
        // The loop stops once complete is true, once the socket has closed and been drained, or
        // after 30 seconds without data.
        while (s.state() == QAbstractSocket::ConnectedState || s.bytesAvailable() > 0) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(30000))
                break;
            in += s.readAll();
            if (complete(in))
                break;
        }
        return parse(in);
    }

    // Logs in; returns the session cookie ("tz_relace=...") and the CSRF token.
    QPair<QByteArray, QByteArray> login(const QString &login, const QByteArray &password = "Heslo-pro-test-1",
                                        const QHostAddress &from = QHostAddress::LocalHost, int *status = nullptr) const
    {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("login"), login}, {QStringLiteral("heslo"), QString::fromUtf8(password)}})
                                    .toJson(QJsonDocument::Compact);
        const HttpReply r = request("POST", "/api/prihlaseni", {{"Content-Type", "application/json"}}, body, from);
        if (status)
            *status = r.status;
        // Only the name=value part before the first ';' is kept; a refused login gives an empty
        // cookie and an empty token.
        const QByteArray cookie = r.header("Set-Cookie").split(';').value(0);
        return {cookie, r.json().value(QStringLiteral("csrf")).toString().toLatin1()};
    }

private:
    static bool complete(const QByteArray &in)
    {
        const int end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        static const QRegularExpression len(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
        const auto m = len.match(QString::fromLatin1(in.left(end + 2)));
        // True only after the header block has ended and a Content-Length is found; with headers
        // ending at index 40 and a length of 10, 54 bytes are needed. A reply without a length is
        // read until the connection closes.
        return m.hasMatch() && in.size() >= end + 4 + m.captured(1).toLongLong();
    }

    static HttpReply parse(const QByteArray &in)
    {
        HttpReply r;
        const int end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return r;
        // The lines are split on '\n' only; trimmed drops the '\r' left at the end of each header
        // value.
        const QList<QByteArray> lines = in.left(end).split('\n');
        // The second word of the status line: "HTTP/1.1 404 Not Found" gives 404, an unreadable
        // line gives 0.
        r.status = lines.value(0).split(' ').value(1).toInt();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        // The body is everything after the blank line, including any bytes beyond the declared
        // length.
        r.body = in.mid(end + 4);
        return r;
    }

    QString m_dir;
    QProcess m_server;
    quint16 m_port = 0;
};
