// Due dates to the customers by e-mail: tavozz-cli remind against a small
// SMTP server on the loopback address; which companies get a mail (e-mail
// address, switch, items due), the mail's headers and lines, a server that
// refuses a recipient, and --dry-run.
#include "datadir.h"
#include "db.h"
#include "planning.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tz::db;

namespace {

// Enough SMTP for one client after another: 220, EHLO, MAIL, RCPT, DATA, QUIT.
class SmtpServer : public QObject
{
public:
    // One message as stored after its ending dot line: the recipients the server accepted and the
    // DATA lines with their CRLFs, dot-unstuffed.
    struct Mail
    {
        QStringList recipients;
        QByteArray data;
    };
    // Messages from every connection, appended in the order their DATA ended.
    QList<Mail> mails;
    // Matched exactly against the RCPT address once its angle brackets and spaces are removed.
    QStringList refused;   // recipients answered with 550

    // Listens on the loopback address on a port the system picks; port() passes it into the
    // settings file.
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

    SmtpServer()
    {
        // Each new connection is greeted with 220 and gets its own Session. Once disconnected, the
        // socket deletes itself.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The session is held by a shared_ptr copied into the readyRead lambda, so it
                // lives as long as that connection does and is not tied to this loop's scope.
                auto state = std::make_shared<Session>();
                s->write("220 test.local ESMTP\r\n");
                connect(s, &QTcpSocket::readyRead, this, [this, s, state] { serve(s, *state); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    struct Session
    {
        bool inData = false;
        Mail mail;
    };
    // Reads only complete lines, so a command split across packets waits for the next readyRead.
    // Outside DATA each line is trimmed and upper-cased before it is matched. Once QUIT is
    // answered, any lines still buffered are left unread.
    void serve(QTcpSocket *s, Session &st)
    {
        while (s->canReadLine()) {
            const QByteArray line = s->readLine();
            if (st.inData) {
                // Only a line that is just ".\r\n" ends the data. The mail is stored and cleared,
                // so a further MAIL on the same connection starts from empty.
                if (line == ".\r\n") {
                    st.inData = false;
                    mails << st.mail;
                    st.mail = {};
                    s->write("250 2.0.0 Ok: queued\r\n");
                } else {
                    // Undoes SMTP dot-stuffing: a data line beginning ".." loses its first dot.
                    st.mail.data += line.startsWith("..") ? line.mid(1) : line;
                }
                continue;
            }
            const QByteArray cmd = line.trimmed().toUpper();
            if (cmd.startsWith("EHLO") || cmd.startsWith("HELO")) {
                s->write("250 test.local\r\n");
            } else if (cmd.startsWith("MAIL FROM:")) {
                st.mail = {};
                s->write("250 2.1.0 Ok\r\n");
            } else if (cmd.startsWith("RCPT TO:")) {
                // The address is cut from the untouched line, so its case is kept. For example
                // "RCPT TO:<a@b>" becomes "<a@b>" after the first 8 bytes, and then "a@b".
                const QString to = QString::fromUtf8(line.trimmed().mid(8)).remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed();
                if (refused.contains(to)) {
                    s->write("550 5.1.1 Mailbox unavailable\r\n");
                } else {
                    st.mail.recipients << to;
                    s->write("250 2.1.5 Ok\r\n");
                }
            } else if (cmd == "DATA") {
                st.inData = true;
                s->write("354 End data with <CR><LF>.<CR><LF>\r\n");
            } else if (cmd == "RSET" || cmd == "NOOP") {
                s->write("250 Ok\r\n");
            } else if (cmd == "QUIT") {
                s->write("221 Bye\r\n");
                s->disconnectFromHost();
                return;
            } else {
                // The EHLO reply lists no extensions. A client asking for something unoffered,
                // such as STARTTLS, gets 502.
                s->write("502 Command not implemented\r\n");
            }
        }
    }
    QTcpServer m_server;
};

struct Run
{
    int code = -1;
    QString out, err;
};

// Runs the command line while the event loop serves the SMTP server; given up after two minutes.
Run runCli(const QStringList &args)
{
    // The CLI runs asynchronously under a local event loop, because the SMTP server lives in this
    // thread. A blocking wait would keep the server from answering the CLI.
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The timer's context is the loop, so the single shot is dropped with the loop if the process
    // finishes first.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(TAVOZZ_CLI), args);
    loop.exec();
    Run r;
    // Still running means the timeout quit the loop. The process is killed and waited for, and
    // code stays -1.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("tavozz-cli did not finish");
        return r;
    }
    // A crash reports -1 instead of the exit code, so no test can mistake it for success.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString dmy(const QDate &d)
{
    // No zero padding: day 5 of month 3 gives "5.3." followed by the year.
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// A header's value with RFC 2047 words decoded.
QString header(const QByteArray &message, const QByteArray &name)
{
    // Looks only at the header block before the first blank line. A line starting with a space or
    // tab is a folded continuation and is joined to the value before it. The name is matched
    // without regard to case, and a later header of that name replaces an earlier one.
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    QByteArray value;
    bool in = false;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (in && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += l.trimmed();
            continue;
        }
        in = l.toLower().startsWith(name.toLower() + ":");
        if (in)
            value = l.mid(name.size() + 1).trimmed();
    }
    // Only UTF-8 B (base64) words are recognised. When any are found, their decoded bytes are
    // joined and anything between them is dropped.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="), QRegularExpression::CaseInsensitiveOption);
    QString text = QString::fromLatin1(value);
    QByteArray decoded;
    bool any = false;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        decoded += QByteArray::fromBase64(it.next().captured(1).toLatin1());
        any = true;
    }
    // A value with no encoded words comes back as its Latin-1 text.
    return any ? QString::fromUtf8(decoded) : text;
}

QString body(const QByteArray &message)
{
    // The body is taken as one base64 block: its line breaks are dropped before decoding, and the
    // decoded CRLFs become '\n'.
    const QByteArray b = message.mid(message.indexOf("\r\n\r\n") + 4);
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray(b).replace("\r\n", ""))).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

class TstReminders : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Counts prepare calls, so each case gets its own folder and database connection name, rem1,
    // rem2 and so on.
    int m_run = 0;
    // Read once, so the dates written in prepare and the dates checked in the mail come from the
    // same day.
    const QDate m_today = QDate::currentDate();

    // A program folder with its settings and a data directory: company 1 as
    // the case gives it, company 2 always with an address, the switch on and an
    // item overdue.
    QString prepare(const QString &email, bool due, quint16 port, QString settings = {})
    {
        // The settings file goes in this numbered folder, and the data directory sits inside it.
        const QString folder = m_tmp.filePath(QString::number(++m_run));
        const QString data = folder + QStringLiteral("/data");
        QDir().mkpath(data);
        {
            // The database lives in its own block so it is closed and destroyed before any CLI run
            // opens the same file.
            Database d(QStringLiteral("rem%1").arg(m_run));
            d.openSqlite(data);
            installSchema(d);
            d.exec(QStringLiteral("delete from druhy"));
            d.exec(QStringLiteral("insert into druhy (Druh, Nazev) values ('R', :n)"), Params{{"n", QStringLiteral("Řetězy")}});
            // An empty address is stored as NULL, not an empty string: the no-address case.
            d.exec(QStringLiteral("insert into firmy (PCFir, Firma, Email) values (1, :n, :e)"),
                   Params{{"n", QStringLiteral("Strojírny Šumperk a.s.")}, {"e", email.isEmpty() ? QVariant() : QVariant(email)}});
            d.exec(QStringLiteral("insert into firmy (PCFir, Firma, Email) values (2, :n, :e)"),
                   Params{{"n", QStringLiteral("Kontrolní s.r.o.")}, {"e", QStringLiteral("kontrola@example.cz")}});
            auto item = [&](int poradi, int firma, const QString &evid, const QDate &plan) {
                d.exec(QStringLiteral("insert into basic (PORADI, Firma, DRUH, EVID_C, DAT_PLAN_1) values (:p, :f, 'R', :e, :d)"),
                       Params{{"p", poradi}, {"f", firma}, {"e", evid}, {"d", plan}});
            };
            // With --days 30, VP-LATER (+60) is outside the window. VP-SOON (+10) is due soon,
            // VP-OVER (-5) is overdue, and company 2's VP-CTRL (-1) is overdue too.
            item(1, 1, QStringLiteral("VP-LATER"), m_today.addDays(60));
            if (due) {
                item(2, 1, QStringLiteral("VP-SOON"), m_today.addDays(10));
                item(3, 1, QStringLiteral("VP-OVER"), m_today.addDays(-5));
            }
            item(4, 2, QStringLiteral("VP-CTRL"), m_today.addDays(-1));
            d.close();
        }
        QFile ini(folder + QStringLiteral("/tavozz.ini"));
        // An empty return tells the caller the settings could not be written; every test checks
        // data before going on.
        if (!ini.open(QIODevice::WriteOnly))
            return {};
        // A default QString{} is null, which picks these settings. Any string a test passes, even
        // an empty one, is used as given.
        if (settings.isNull())
            settings = QStringLiteral("[Posta]\nserver=127.0.0.1\nport=PORT\nsender=revize@servis.example.cz\ntls=ne\n");
        // PORT is replaced with the live server's port; for port 40000 the line becomes
        // "port=40000".
        ini.write(settings.replace(QStringLiteral("PORT"), QString::number(port)).toUtf8());
        return data;
    }

private Q_SLOTS:
    void whoGetsAMail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("switchTo");   // remind-set after on: "" none at all, "on", "off"
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("mailed");
        QTest::addColumn<int>("code");
        QTest::newRow("address, switch on, items due") << "udrzba@sumperk.example.cz" << "on" << true << false << true << 0;
        QTest::newRow("switch switched off") << "udrzba@sumperk.example.cz" << "off" << true << false << false << 0;
        QTest::newRow("switch never set") << "udrzba@sumperk.example.cz" << "" << true << false << false << 0;
        QTest::newRow("no address") << "" << "on" << true << false << false << 0;
        QTest::newRow("nothing due") << "udrzba@sumperk.example.cz" << "on" << false << false << false << 0;
        QTest::newRow("server refuses the recipient") << "udrzba@sumperk.example.cz" << "on" << true << true << false << 1;
    }
    // Company 2 is always switched on first. Company 1 is switched on unless switchTo is empty,
    // then switched off again for "off". Only after that does remind run with a 30-day window.
    void whoGetsAMail()
    {
        QFETCH(QString, email);
        QFETCH(QString, switchTo);
        QFETCH(bool, due);
        QFETCH(bool, refuse);
        QFETCH(bool, mailed);
        QFETCH(int, code);
        SmtpServer smtp;
        QVERIFY(smtp.start());
        if (refuse)
            smtp.refused << email;
        const QString data = prepare(email, due, smtp.port());
        QVERIFY(!data.isEmpty());
        for (const QString &firma : {QStringLiteral("2"), QStringLiteral("1")}) {
            if (firma == QLatin1String("1") && switchTo.isEmpty())
                continue;
            const Run on = runCli({QStringLiteral("remind-set"), data, QStringLiteral("--firma"), firma, QStringLiteral("on")});
            QCOMPARE(on.code, 0);
            // Switching on succeeds even without an address, but the output warns only for company
            // 1 when its address is empty.
            QCOMPARE(on.out.contains(QStringLiteral("nemá v kartě platnou e-mailovou adresu")), firma == QLatin1String("1") && email.isEmpty());
        }
        if (switchTo == QLatin1String("off")) {
            const Run off = runCli({QStringLiteral("remind-set"), data, QStringLiteral("--firma"), QStringLiteral("1"), QStringLiteral("off")});
            QCOMPARE(off.code, 0);
            QVERIFY2(off.out.contains(QStringLiteral("vypnuto")), qPrintable(off.out));
        }

        const Run r = runCli({QStringLiteral("remind"), data, QStringLiteral("--days"), QStringLiteral("30")});
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));

        // the other company gets its mail in every case
        QList<SmtpServer::Mail> control, mine;
        for (const SmtpServer::Mail &m : smtp.mails)
            (m.recipients == QStringList{QStringLiteral("kontrola@example.cz")} ? control : mine) << m;
        QCOMPARE(control.size(), 1);
        QVERIFY(body(control.first().data).contains(QStringLiteral("VP-CTRL")));
        QCOMPARE(mine.size(), mailed ? 1 : 0);

        // A refused recipient makes remind exit with 1. Company 2's mail is still sent, and stderr
        // names company 1 with the server's reply.
        if (refuse) {
            QVERIFY2(r.err.contains(QStringLiteral("Firma 1 (Strojírny Šumperk a.s.)")), qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("550 5.1.1 Mailbox unavailable")), qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("nebylo odesláno")), qPrintable(r.err));
        }
        if (!mailed)
            return;
        QCOMPARE(mine.first().recipients, QStringList{email});
        const QByteArray msg = mine.first().data;
        QCOMPARE(header(msg, "Subject"), QStringLiteral("Blížící se termíny revizí – Strojírny Šumperk a.s."));
        const QByteArray head = msg.left(msg.indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            // Splitting on '\n' leaves each line's CR, so 79 bytes allows a 78-character header
            // line.
            QVERIFY2(line.size() <= 79, line.constData());   // 78 and the CR
            for (char c : line)
                QVERIFY2(uchar(c) < 0x80, line.constData());   // headers in ASCII, the subject's words encoded
        }
        QCOMPARE(header(msg, "Content-Type"), QStringLiteral("text/plain; charset=UTF-8"));
        QCOMPARE(header(msg, "To"), email);
        QCOMPARE(header(msg, "From"), QStringLiteral("revize@servis.example.cz"));
        // The Message-ID takes its domain from the sender address in the settings.
        QVERIFY(QRegularExpression(QStringLiteral("^<[^@\\s]+@servis\\.example\\.cz>$")).match(header(msg, "Message-ID")).hasMatch());
        // The date has the day and month names, a 24-hour time and a numeric zone offset.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2}, \\d{1,2} [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"))
                     .match(header(msg, "Date")).hasMatch(),
                 qPrintable(header(msg, "Date")));

        const QStringList lines = body(msg).split(QLatin1Char('\n'));
        // Gives the index of the first body line naming the evidence number after "ev. č. ", or -1
        // when no line does.
        auto lineOf = [&](const QString &evid) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines.at(i).contains(QStringLiteral("ev. č. ") + evid))
                    return i;
            return -1;
        };
        const int over = lineOf(QStringLiteral("VP-OVER")), soon = lineOf(QStringLiteral("VP-SOON"));
        QVERIFY2(over >= 0 && soon >= 0, qPrintable(body(msg)));
        // The overdue item is listed before the one due soon, following their planned dates.
        QVERIFY(over < soon);   // by date
        QCOMPARE(lineOf(QStringLiteral("VP-LATER")), -1);
        QCOMPARE(lineOf(QStringLiteral("VP-CTRL")), -1);
        // The title of the first check kind for accessories, which every line must contain.
        const QString check = checkKinds(PlanRegister::Accessories).first().title;
        const struct
        {
            int line;
            QDate date;
            DueState state;
        } expected[] = {{over, m_today.addDays(-5), DueState::Overdue}, {soon, m_today.addDays(10), DueState::Soon}};
        for (const auto &e : expected) {
            const QString l = lines.at(e.line);
            // Each line starts with its planned date in dmy form and a space. It must also hold
            // the due state, the register, the kind name and the check title.
            QVERIFY2(l.startsWith(dmy(e.date) + QLatin1Char(' ')), qPrintable(l));
            for (const QString &part : {dueStateText(e.state), planRegisterName(PlanRegister::Accessories), QStringLiteral("Řetězy"), check})
                QVERIFY2(l.contains(part), qPrintable(l + QStringLiteral(" / ") + part));
        }
    }

    // Settings the mail cannot go out with: a Czech message, exit code 1, nothing sent.
    void settingsFaults_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("no section") << "[Set]\nskupina=Osoby\n" << "chybí v oddílu [Posta] server (klíč server)";
        QTest::newRow("no sender") << "[Posta]\nserver=127.0.0.1\nport=PORT\n" << "adresa odesílatele (klíč sender)";
        QTest::newRow("two senders") << "[Posta]\nserver=127.0.0.1\nport=PORT\nsender=a@b.example.cz, c@d.example.cz\n"
                                     << "adresa odesílatele (klíč sender)";
        QTest::newRow("password file missing") << "[Posta]\nserver=127.0.0.1\nport=PORT\nsender=a@b.example.cz\nuser=a\npassword_file=nic.txt\n"
                                               << "Soubor s heslem k serveru pošty";
        QTest::newRow("TLS the server does not offer") << "[Posta]\nserver=127.0.0.1\nport=PORT\nsender=a@b.example.cz\ntls=ano\n"
                                                       << "šifrované spojení (TLS)";
    }
    // remind-set works with any of these settings; only remind, which sends, fails with 1 and the
    // expected text. In the TLS row, tls=ano meets a server that offers no TLS.
    void settingsFaults()
    {
        QFETCH(QString, settings);
        QFETCH(QString, message);
        SmtpServer smtp;
        QVERIFY(smtp.start());
        const QString data = prepare(QStringLiteral("udrzba@sumperk.example.cz"), true, smtp.port(), settings);
        QCOMPARE(runCli({QStringLiteral("remind-set"), data, QStringLiteral("--firma"), QStringLiteral("1"), QStringLiteral("on")}).code, 0);
        const Run r = runCli({QStringLiteral("remind"), data, QStringLiteral("--days"), QStringLiteral("30")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(smtp.mails.isEmpty());
    }

    // --dry-run prints the mails and sends nothing.
    void dryRunPrints()
    {
        SmtpServer smtp;
        QVERIFY(smtp.start());
        const QString data = prepare(QStringLiteral("udrzba@sumperk.example.cz"), true, smtp.port());
        // Both companies are switched on, so the dry run has two mails to print.
        for (const QString &firma : {QStringLiteral("1"), QStringLiteral("2")})
            QCOMPARE(runCli({QStringLiteral("remind-set"), data, QStringLiteral("--firma"), firma, QStringLiteral("on")}).code, 0);
        const Run r = runCli({QStringLiteral("remind"), data, QStringLiteral("--days"), QStringLiteral("30"), QStringLiteral("--dry-run")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY(smtp.mails.isEmpty());
        QVERIFY(r.out.contains(QStringLiteral("Předmět: Blížící se termíny revizí – Strojírny Šumperk a.s.")));
        QVERIFY(r.out.contains(QStringLiteral("Předmět: Blížící se termíny revizí – Kontrolní s.r.o.")));
        QVERIFY(r.out.contains(QStringLiteral("ev. č. VP-OVER")));
        QVERIFY(!r.out.contains(QStringLiteral("VP-LATER")));
        // a wider window takes the later item too
        const Run wide = runCli({QStringLiteral("remind"), data, QStringLiteral("--days"), QStringLiteral("90"), QStringLiteral("--dry-run"),
                                 QStringLiteral("--firma"), QStringLiteral("1")});
        QCOMPARE(wide.code, 0);
        QVERIFY(wide.out.contains(QStringLiteral("ev. č. VP-LATER")));
        QVERIFY(!wide.out.contains(QStringLiteral("Kontrolní")));
    }

    // Bad input: a clear message, exit code 2, nothing sent or changed.
    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        // "DATA" stands for the data directory and is replaced in the test itself.
        QTest::newRow("no days") << QStringList{QStringLiteral("remind"), QStringLiteral("DATA")};
        QTest::newRow("days not a number") << QStringList{QStringLiteral("remind"), QStringLiteral("DATA"), QStringLiteral("--days"), QStringLiteral("x")};
        QTest::newRow("negative days") << QStringList{QStringLiteral("remind"), QStringLiteral("DATA"), QStringLiteral("--days"), QStringLiteral("-1")};
        QTest::newRow("switch word") << QStringList{QStringLiteral("remind-set"), QStringLiteral("DATA"), QStringLiteral("--firma"), QStringLiteral("1"), QStringLiteral("ano")};
        QTest::newRow("switch without company") << QStringList{QStringLiteral("remind-set"), QStringLiteral("DATA"), QStringLiteral("on")};
    }
    void wrongArguments()
    {
        QFETCH(QStringList, args);
        SmtpServer smtp;
        QVERIFY(smtp.start());
        const QString data = prepare(QStringLiteral("udrzba@sumperk.example.cz"), true, smtp.port());
        // Every "DATA" entry becomes the prepared data path. The arguments are then wrong only in
        // the way the row intends.
        args.replaceInStrings(QStringLiteral("DATA"), data);
        const Run r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.trimmed().isEmpty());
        QVERIFY(smtp.mails.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstReminders)
#include "tst_reminders.moc"
