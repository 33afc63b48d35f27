// The real program under Xvfb, driven by real X input.
//
// The offscreen window tests hand their events straight to a widget; focus
// given by a click or a wheel notch, the widget under the pointer and the way
// an event travels from the X server through the window are then never what a
// user's hand produces. Here `tavozz` itself runs on its own X server (Xvfb,
// the xcb platform) and is driven through XTest with xdotool: the pointer is
// moved to a widget found by its place on the screen (the program writes the
// places when TAVOZZ_TEST_GEOMETRY names a file), wheel notches, clicks and
// keys are real ones. Every case runs on its own copy of a demonstration data
// directory and compares a dump of every table taken before and after: what
// the user did not mean to change stays as it was. A screenshot of every case
// is kept in the work folder (realinput_work/<test>/<case>/) for a human look.
//
// Without Xvfb or xdotool the program says so and exits with 77 (skipped).
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 15000;   // the longest wait for one window or step
constexpr int kScreenW = 1366, kScreenH = 768;

// The X server of this run: a display number picked at random whose socket
// and lock are free, killed on every way out (normal end, a signal, or the
// test's own death: the server is told to die with its parent).
class XServer
{
public:
    bool start(const QString &xvfb, const QString &log, QString *why)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int n = 100 + int(QRandomGenerator::system()->bounded(800));
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            const QByteArray program = QFile::encodeName(xvfb);
            const QByteArray display = ":" + QByteArray::number(n);
            const QByteArray logFile = QFile::encodeName(log);
            const pid_t parent = getpid();
            const pid_t pid = fork();
            if (pid < 0)
                break;
            if (pid == 0) {
                // SIGTERM: the server removes its socket and lock on the way out
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() != parent)
                    _exit(1);
                const int fd = open(logFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    dup2(fd, 1);
                    dup2(fd, 2);
                }
                execl(program.constData(), "Xvfb", display.constData(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
                      "-noreset", static_cast<char *>(nullptr));
                _exit(127);
            }
            s_pid = pid;
            // ready once its socket is there; a server that lost the race for
            // the number exits, and another number is tried
            QElapsedTimer t;
            t.start();
            bool up = false, gone = false;
            while (t.elapsed() < 10000) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    gone = true;
                    break;
                }
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    up = true;
                    break;
                }
                QThread::msleep(20);
            }
            if (up) {
                m_display = QStringLiteral(":%1").arg(n);
                return true;
            }
            if (!gone)
                stop();
            s_pid = 0;
        }
        *why = QStringLiteral("Xvfb se nepodařilo spustit na žádném volném displeji (záznam: %1)").arg(log);
        return false;
    }
    void stop()
    {
        if (s_pid <= 0)
            return;
        kill(s_pid, SIGTERM);
        for (int i = 0; i < 100 && waitpid(s_pid, nullptr, WNOHANG) != s_pid; ++i)
            QThread::msleep(20);
        if (kill(s_pid, 0) == 0) {
            kill(s_pid, SIGKILL);
            waitpid(s_pid, nullptr, 0);
        }
        s_pid = 0;
    }
    QString display() const { return m_display; }

    // the pids a signal handler ends before the test dies of that signal
    static inline volatile pid_t s_pid = 0;
    static inline volatile pid_t s_program = 0;

private:
    QString m_display;
};

void endChildrenAndDie(int sig)
{
    if (XServer::s_program > 0)
        kill(XServer::s_program, SIGKILL);
    if (XServer::s_pid > 0)
        kill(XServer::s_pid, SIGTERM);
    signal(sig, SIG_DFL);
    raise(sig);
}

// A widget (or a row of a list, NAME#ROW; or a menu item, menu:NAME) of the
// window in front, as the program wrote it.
struct Place
{
    QString name, cls, flags, value;
    QRect whole, shown;
    bool has(char f) const { return flags.contains(QLatin1Char(f)); }
};

// The window in front and its widgets.
struct Front
{
    quint64 tick = 0;
    QString name, cls, title, focus, popup;
    QRect rect;
    QString winId;
    bool active = false;
    QList<Place> places;

    bool is(const QString &w) const
    {
        return !cls.isEmpty() && (name == w || cls == w || cls.endsWith(QStringLiteral("::") + w));
    }
    QString what() const { return QStringLiteral("%1 (%2, „%3“)").arg(name, cls, title); }
    const Place *find(const QString &n) const
    {
        for (const Place &p : places)
            if (p.name == n)
                return &p;
        return nullptr;
    }
    // NAME@TEXT: the row of list NAME that shows TEXT
    const Place *findRow(const QString &list, const QString &text) const
    {
        for (const Place &p : places)
            if (p.cls == QLatin1String("row") && p.name.startsWith(list + QLatin1Char('#')) && p.value.contains(text))
                return &p;
        return nullptr;
    }
};

Front parseFront(const QByteArray &text)
{
    Front f;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.split(QLatin1Char(' '));
        auto rest = [&p](int from) { return p.mid(from).join(QLatin1Char(' ')); };
        if (p[0] == QLatin1String("tick") && p.size() >= 2) {
            f.tick = p[1].toULongLong();
        } else if (p[0] == QLatin1String("window") && p.size() >= 9) {
            f.name = p[1];
            f.cls = p[2];
            f.rect = QRect(p[3].toInt(), p[4].toInt(), p[5].toInt(), p[6].toInt());
            f.winId = p[7];
            f.active = p[8] == QLatin1String("1");
            f.title = rest(9);
        } else if (p[0] == QLatin1String("focus") && p.size() >= 3) {
            f.focus = p[1];
        } else if (p[0] == QLatin1String("popup") && p.size() >= 3) {
            f.popup = p[2];
        } else if (p[0] == QLatin1String("w") && p.size() >= 12) {
            Place w;
            w.name = p[1];
            w.cls = p[2];
            w.whole = QRect(p[3].toInt(), p[4].toInt(), p[5].toInt(), p[6].toInt());
            w.shown = QRect(p[7].toInt(), p[8].toInt(), p[9].toInt(), p[10].toInt());
            w.flags = p[11];
            w.value = rest(12);
            f.places << w;
        }
    }
    return f;
}

// Every table of the data directory, row by row (keyed by table and rowid),
// read straight from its file.
using Dump = QMap<QString, QMap<QString, QString>>;

Dump dumpTables(const QString &file, QString *error)
{
    Dump d;
    const QString conn = QStringLiteral("dump%1").arg(QRandomGenerator::global()->generate());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QStringList tables;
            QSqlQuery names(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' "
                                           "order by name"),
                            db);
            while (names.next())
                tables << names.value(0).toString();
            for (const QString &t : tables) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("select rowid as tz_rowid, * from \"%1\" order by rowid").arg(t))) {
                    *error = q.lastError().text();
                    break;
                }
                const QSqlRecord r = q.record();
                while (q.next()) {
                    QMap<QString, QString> row;
                    for (int c = 1; c < r.count(); ++c)
                        row.insert(r.fieldName(c).toLower(), q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
                    d.insert(QStringLiteral("%1 řádek %2").arg(t.toLower(), q.value(0).toString()), row);
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return d;
}

// What differs, one line a change: "basic řádek 1: perioda3 36 → 24"; the
// columns named in `ignored` ("table.column") are left out.
QStringList difference(const Dump &before, const Dump &after, const QStringList &ignored)
{
    QStringList out;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &k : keys) {
        const QString table = k.section(QLatin1Char(' '), 0, 0);
        if (!after.contains(k)) {
            out << k + QStringLiteral(": odstraněn");
            continue;
        }
        if (!before.contains(k)) {
            QStringList cols;
            const QMap<QString, QString> added = after.value(k);
            for (auto it = added.begin(); it != added.end(); ++it)
                cols << it.key() + QLatin1Char('=') + it.value();
            out << k + QStringLiteral(": přidán (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
            continue;
        }
        const QMap<QString, QString> a = before.value(k), b = after.value(k);
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (ignored.contains(table + QLatin1Char('.') + it.key()))
                continue;
            if (a.value(it.key()) != it.value())
                out << QStringLiteral("%1: %2 %3 → %4").arg(k, it.key(), a.value(it.key()), it.value());
        }
    }
    return out;
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

} // namespace

class TstRealInput : public QObject
{
    Q_OBJECT
public:
    explicit TstRealInput(const QString &work) : m_work(work) {}

private:

    QString m_display;
    QString m_work;       // this test's work folder
    QString m_template;   // the program folder every case copies
    QString m_case;       // the case's program folder
    QString m_places;     // the file the program writes the places into
    QProcess *m_program = nullptr;
    QStringList m_log;    // what the steps saw (values before and after a wheel notch)
    QHash<QString, QString> m_first;   // the value a widget showed when a wheel notch first came over it

    // ---------------------------------------------------------- the program

    bool runCli(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(TAVOZZ_CLI), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << "tavozz-cli" << args.join(QLatin1Char(' ')) << p.readAllStandardError();
            return false;
        }
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }

    // A new program folder for the case from the template, and the program
    // started on it with the settings file `ini`.
    bool startProgram(const QString &name, const QByteArray &ini)
    {
        m_case = QDir(m_work).filePath(name.simplified().replace(QLatin1Char(' '), QLatin1Char('_')));
        QDir(m_case).removeRecursively();
        return copyTree(m_template, m_case) && launch(ini);
    }

    // The program started in the case's folder with the settings file `ini`.
    bool launch(const QByteArray &ini)
    {
        QDir().mkpath(m_case + QStringLiteral("/home"));
        QFile f(m_case + QStringLiteral("/tavozz.ini"));
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            return false;
        f.close();
        m_places = m_case + QStringLiteral("/places.txt");
        m_log.clear();
        m_first.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));   // whatever the suite exports
        env.insert(QStringLiteral("TAVOZZ_TEST_GEOMETRY"), m_places);
        env.insert(QStringLiteral("HOME"), m_case + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_case + QStringLiteral("/home/.config"));
        env.insert(QStringLiteral("TAVOZZ_OPEN_COMMAND"), QStringLiteral("true"));   // nothing is opened outside
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.remove(QStringLiteral("TAVOZZ_HOME"));
        m_program = new QProcess(this);
        m_program->setProcessEnvironment(env);
        m_program->setWorkingDirectory(m_case);
        m_program->setProcessChannelMode(QProcess::MergedChannels);
        m_program->setStandardOutputFile(m_case + QStringLiteral("/program.log"));
        m_program->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_program->start(QStringLiteral(TAVOZZ_PROGRAM), {});
        if (!m_program->waitForStarted(10000))
            return false;
        XServer::s_program = pid_t(m_program->processId());
        return true;
    }

    void stopProgram()
    {
        if (!m_program)
            return;
        if (m_program->state() != QProcess::NotRunning) {
            m_program->terminate();
            if (!m_program->waitForFinished(3000)) {
                m_program->kill();
                m_program->waitForFinished(3000);
            }
        }
        XServer::s_program = 0;
        delete m_program;
        m_program = nullptr;
    }

    QString database() const { return m_case + QStringLiteral("/Datazz/datazz.sqlite"); }

    // -------------------------------------------------------- the X input

    bool xdo(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    Front read() const
    {
        QFile f(m_places);
        return f.open(QIODevice::ReadOnly) ? parseFront(f.readAll()) : Front();
    }

    // The state once the program has gone round its event loop twice after
    // now: the input sent before has been handled.
    Front settle()
    {
        const quint64 from = read().tick;
        QElapsedTimer t;
        t.start();
        Front f;
        do {
            QThread::msleep(30);
            f = read();
        } while (f.tick < from + 2 && t.elapsed() < kWaitMs && programRuns());
        return f;
    }

    bool programRuns() const { return m_program && m_program->state() == QProcess::Running; }

    Front waitFor(const std::function<bool(const Front &)> &done)
    {
        QElapsedTimer t;
        t.start();
        Front f = read();
        while (!done(f) && t.elapsed() < kWaitMs && programRuns()) {
            QThread::msleep(50);
            f = read();
        }
        return f;
    }

    // The window in front has the keyboard. A window manager gives it on
    // showing or clicking; on a bare X server the program's own activation is
    // relied on, and a window left without it gets the focus as a window
    // manager would give it.
    bool focusFront(Front &f)
    {
        if (f.active)
            return true;
        m_log << QStringLiteral("okno %1 dostalo klávesnici od testu (xdotool windowfocus)").arg(f.what());
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), f.winId});
        f = waitFor([](const Front &g) { return g.active; });
        return f.active;
    }

    const Place *target(const Front &f, const QString &spec, QString *error)
    {
        const int at = spec.indexOf(QLatin1Char('@'));
        const Place *p = at > 0 ? f.findRow(spec.left(at), spec.mid(at + 1)) : f.find(spec);
        if (!p)
            *error = QStringLiteral("%1 není v okně %2").arg(spec, f.what());
        else if (p->shown.width() < 4 || p->shown.height() < 4)
            *error = QStringLiteral("%1 v okně %2 není vidět").arg(spec, f.what());
        else
            return p;
        return nullptr;
    }

    // A point of a scroll area over no input widget (over a label, a margin):
    // the wheel there scrolls the card as the user scrolls it.
    static std::optional<QPoint> freeSpot(const Front &f, const Place &area)
    {
        static const QStringList containers = {QStringLiteral("QWidget"), QStringLiteral("QGroupBox"), QStringLiteral("QFrame"),
                                               QStringLiteral("QLabel"), QStringLiteral("QScrollArea")};
        for (int y = area.shown.top() + 4; y < area.shown.bottom() - 4; y += 6)
            for (int x = area.shown.left() + 4; x < area.shown.right() - 4; x += 6) {
                bool taken = false;
                for (const Place &p : f.places)
                    if (!containers.contains(p.cls) && p.shown.contains(QPoint(x, y)))
                        taken = true;
                if (!taken)
                    return QPoint(x, y);
            }
        return std::nullopt;
    }

    // Scrolls the card with the wheel over a free spot until the whole of
    // widget `name` is in sight.
    QString bringIntoView(const QString &name)
    {
        for (int notch = 0; notch < 30; ++notch) {
            const Front f = settle();
            const Place *p = f.find(name);
            if (!p)
                return QStringLiteral("%1 není v okně %2").arg(name, f.what());
            if (p->shown.height() >= p->whole.height() - 1 && p->shown.width() >= 4)
                return {};
            // the scroll area the widget lies in: the one above or below it
            // in the same columns
            const Place *area = nullptr;
            const int x = p->whole.center().x();
            for (const Place &a : f.places)
                if (a.name.startsWith(QLatin1String("area#")) && a.shown.left() <= x && x <= a.shown.right()
                    && (!area || a.shown.width() < area->shown.width()))
                    area = &a;
            if (!area)
                return QStringLiteral("%1 je mimo obrazovku a není v posouvané části okna").arg(name);
            const std::optional<QPoint> spot = freeSpot(f, *area);
            if (!spot)
                return QStringLiteral("v posouvané části okna %1 není volné místo pro kolečko").arg(f.what());
            const bool down = p->whole.center().y() > area->shown.center().y();
            if (!xdo({QStringLiteral("mousemove"), QString::number(spot->x()), QString::number(spot->y()),
                      QStringLiteral("click"), down ? QStringLiteral("5") : QStringLiteral("4")}))
                return QStringLiteral("xdotool selhal");
        }
        return QStringLiteral("%1 se nepodařilo posunout na obrazovku").arg(name);
    }

    QStringList pointAt(const Place &p)
    {
        const QPoint c = p.shown.center();
        return {QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())};
    }

    void shoot(const QString &label)
    {
        const QString file = QStringLiteral("%1/%2.png").arg(m_case, label);
        if (QScreen *s = QGuiApplication::primaryScreen())
            s->grabWindow(0).save(file);
    }

    // One step of a case; an empty answer when it went as the user meant it.
    //   company TEXT       the start: the company of that name, the due overview closed
    //   wait WINDOW        until WINDOW (object or class name) is in front
    //   click W, dblclick W  W: a widget's name, LIST@TEXT a row of a list, menu:NAME
    //   wheel W up|down    one wheel notch over W
    //   key KEY...         keys (xdotool names) to the window in front
    //   type TEXT          typed text
    //   unchanged W        W shows what it showed before the first wheel notch over it
    //   answer KEY         a message box of the program is in front; KEY answers it
    //   shot               a screenshot of the screen
    //   enter-fields       Enter in every text field of the window in front
    QString step(const QString &s)
    {
        const QString verb = s.section(QLatin1Char(' '), 0, 0);
        const QString arg = s.section(QLatin1Char(' '), 1);
        QString error;
        if (verb == QLatin1String("wait")) {
            const Front f = waitFor([&arg](const Front &g) { return g.is(arg); });
            return f.is(arg) ? QString() : QStringLiteral("čekáno na %1, vpředu je %2").arg(arg, f.what());
        }
        if (verb == QLatin1String("company")) {
            for (const QString &sub : {QStringLiteral("wait TFSelFirma"), QStringLiteral("click DBGrid1@") + arg,
                                       QStringLiteral("key Return"), QStringLiteral("wait TFPrehledTerminu"),
                                       QStringLiteral("click Zavrit"), QStringLiteral("wait F_Main")}) {
                error = step(sub);
                if (!error.isEmpty())
                    return error;
            }
            Front f = read();
            return f.title.contains(arg) ? QString() : QStringLiteral("hlavní okno je „%1“, ne %2").arg(f.title, arg);
        }
        Front f = settle();
        if (verb == QLatin1String("click") || verb == QLatin1String("dblclick")) {
            const Place *p = target(f, arg, &error);
            if (!p)
                return error;
            QStringList args = pointAt(*p) << QStringLiteral("click");
            if (verb == QLatin1String("dblclick"))
                args << QStringLiteral("--repeat") << QStringLiteral("2");
            args << QStringLiteral("1");
            return xdo(args) ? QString() : QStringLiteral("xdotool: ") + args.join(QLatin1Char(' '));
        }
        if (verb == QLatin1String("wheel")) {
            const QString name = arg.section(QLatin1Char(' '), 0, 0);
            const bool up = arg.section(QLatin1Char(' '), 1) == QLatin1String("up");
            if (!focusFront(f))
                return QStringLiteral("okno %1 nemá klávesnici").arg(f.what());
            error = bringIntoView(name);
            if (!error.isEmpty())
                return error;
            f = settle();
            const Place *p = target(f, name, &error);
            if (!p)
                return error;
            const Place was = *p;
            if (!m_first.contains(name))
                m_first.insert(name, was.value);
            QStringList args = pointAt(was) << QStringLiteral("click") << (up ? QStringLiteral("4") : QStringLiteral("5"));
            if (!xdo(args))
                return QStringLiteral("xdotool: ") + args.join(QLatin1Char(' '));
            const Front g = settle();
            const Place *now = g.find(name);
            m_log << QStringLiteral("kolečko %1 nad %2: „%3“ → „%4“%5, karta posunuta o %6 px")
                         .arg(up ? QStringLiteral("nahoru") : QStringLiteral("dolů"), name, was.value,
                              now ? now->value : QStringLiteral("?"),
                              now && now->has('f') ? QStringLiteral(" (dostal fokus)") : QString())
                         .arg(now ? was.whole.y() - now->whole.y() : 0);
            return {};
        }
        if (verb == QLatin1String("key") || verb == QLatin1String("type")) {
            if (!focusFront(f))
                return QStringLiteral("okno %1 nemá klávesnici").arg(f.what());
            const QStringList args = verb == QLatin1String("key")
                ? QStringList{QStringLiteral("key")} + arg.split(QLatin1Char(' '))
                : QStringList{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), arg};
            return xdo(args) ? QString() : QStringLiteral("xdotool: ") + args.join(QLatin1Char(' '));
        }
        if (verb == QLatin1String("unchanged")) {
            const Place *p = f.find(arg);
            if (!p)
                return QStringLiteral("%1 není v okně %2").arg(arg, f.what());
            return p->value == m_first.value(arg) ? QString()
                                                  : QStringLiteral("%1 ukazuje „%2“ místo „%3“").arg(arg, p->value, m_first.value(arg));
        }
        if (verb == QLatin1String("answer")) {
            // a message box or question of the program: its key (Return, Escape, alt+a...)
            f = waitFor([](const Front &g) { return g.cls == QLatin1String("QMessageBox"); });
            if (f.cls != QLatin1String("QMessageBox"))
                return QStringLiteral("čekáno na dotaz, vpředu je %1").arg(f.what());
            m_log << QStringLiteral("dotaz „%1“ zodpovězen klávesou %2").arg(f.title, arg);
            return step(QStringLiteral("key ") + arg);
        }
        if (verb == QLatin1String("shot")) {
            shoot(arg.isEmpty() ? QStringLiteral("obrazovka") : arg);
            return {};
        }
        if (verb == QLatin1String("enter-fields"))
            return enterInEveryField(f);
        return QStringLiteral("neznámý krok: ") + s;
    }

    // Enter in every text field of the window in front: a click into the
    // field, Enter, and the window stays in front with no new window over it.
    QString enterInEveryField(Front f)
    {
        if (!focusFront(f))
            return QStringLiteral("okno %1 nemá klávesnici").arg(f.what());
        QStringList fields;
        for (const Place &p : f.places)
            if (p.has('t') && p.has('e') && p.shown.width() >= 4 && p.shown.height() >= 4)
                fields << p.name;
        if (fields.isEmpty())
            return QStringLiteral("okno %1 nemá žádné textové pole").arg(f.what());
        const QString window = f.name, cls = f.cls;
        int tried = 0;
        for (const QString &name : fields) {
            f = read();
            const Place *p = f.find(name);
            if (!p || p->shown.width() < 4 || p->shown.height() < 4)
                continue;   // scrolled away by the fields before it
            const QStringList args = pointAt(*p) << QStringLiteral("click") << QStringLiteral("1") << QStringLiteral("key")
                                                 << QStringLiteral("Return");
            if (!xdo(args))
                return QStringLiteral("xdotool: ") + args.join(QLatin1Char(' '));
            const Front g = settle();
            ++tried;
            if (g.name != window || g.cls != cls)
                return QStringLiteral("Enter v poli %1 okna %2: vpředu je nyní %3").arg(name, window, g.what());
        }
        m_log << QStringLiteral("Enter v %1 polích okna %2 z %3").arg(tried).arg(window).arg(fields.size());
        return {};
    }

    // A case: the program started on a fresh copy, the steps, the program
    // ended, the tables compared.
    void runCase(const QByteArray &ini, const QStringList &steps, const QStringList &ignored, const QString &knownFault = {})
    {
        QVERIFY(startProgram(QString::fromUtf8(QTest::currentDataTag()), ini));
        QString error;
        const Dump before = dumpTables(database(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!before.isEmpty());
        QString failed;
        for (const QString &s : steps) {
            failed = step(s);
            if (!failed.isEmpty()) {
                failed = s + QStringLiteral(": ") + failed;
                break;
            }
        }
        settle();
        shoot(failed.isEmpty() ? QStringLiteral("konec") : QStringLiteral("chyba"));
        const bool exitedEarly = !programRuns();
        const Dump after = dumpTables(database(), &error);
        stopProgram();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList changed = difference(before, after, ignored);
        QStringList record = m_log;
        for (const QString &c : changed)
            record << QStringLiteral("změna v databázi: ") + c;
        for (const QString &l : std::as_const(record))
            qInfo().noquote() << l;
        // beside the screenshots, for a human look
        QFile notes(m_case + QStringLiteral("/prubeh.txt"));
        if (notes.open(QIODevice::WriteOnly))
            notes.write((steps.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + record.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        QStringList faults;
        if (exitedEarly)
            faults << QStringLiteral("program skončil během případu (viz program.log)");
        if (!failed.isEmpty())
            faults << failed;
        if (!changed.isEmpty())
            faults << QStringLiteral("uložená data se změnila:\n") + changed.join(QLatin1Char('\n'));
        // a fault known and not yet mended is reported as expected; once it is
        // mended the case passes unexpectedly and its mark has to go
        if (!knownFault.isEmpty())
            QEXPECT_FAIL("", qPrintable(knownFault), Continue);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The start with company 1, a register, its row chosen by a click and
    // opened by Enter, as the user opens a card.
    static QStringList openFromList(const char *reg, const char *row, const char *card)
    {
        return {QStringLiteral("company Strojírny"), QStringLiteral("click ") + QString::fromUtf8(reg),
                QStringLiteral("click DBGrid1@") + QString::fromUtf8(row), QStringLiteral("key Return"),
                QStringLiteral("wait ") + QString::fromUtf8(card)};
    }
    static QStringList openAccessory(const char *evid) { return openFromList("SB_VP", evid, "TfVazaci"); }
    static QStringList openEquipment(const char *evid) { return openFromList("SB_ZZ", evid, "TfZdvihaci"); }
    static QStringList openPerson(const char *name) { return openFromList("SB_Lide", name, "TfLide"); }

    void addColumns()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<QString>("knownFault");
    }
    void runRow()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, ignored);
        QFETCH(QString, knownFault);
        runCase(ini, steps, ignored, knownFault);
    }
    static QStringList list(std::initializer_list<const char *> items)
    {
        QStringList l;
        for (const char *i : items)
            l << QString::fromUtf8(i);
        return l;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(screen, QSize(kScreenW, kScreenH));
        m_display = qEnvironmentVariable("DISPLAY");
        m_template = m_work + QStringLiteral("/vzor");
        QDir(m_template).removeRecursively();
        QVERIFY(QDir().mkpath(m_template));
        QVERIFY(runCli({QStringLiteral("init"), m_template + QStringLiteral("/Datazz"), QStringLiteral("--demo")}));
        // one start brings the new data directory up to date (the schema step
        // before the company is chosen): the cases compare from there
        m_case = m_template;
        QVERIFY(launch(QByteArray()));
        const Front f = waitFor([](const Front &g) { return g.is(QStringLiteral("TFSelFirma")); });
        stopProgram();
        QVERIFY2(f.is(QStringLiteral("TFSelFirma")), qPrintable(QStringLiteral("první start: vpředu je ") + f.what()));
        for (const char *made : {"home", "places.txt", "program.log", "tavozz.ini"}) {
            const QString path = QDir(m_template).filePath(QString::fromLatin1(made));
            QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        }
    }
    void cleanup() { stopProgram(); }

    // A wheel notch over a combo box, spin box or date field the user is not
    // in changes nothing: the card scrolls, OK (Esc in the history window)
    // stores the rows as they were.
    void wheel_data()
    {
        addColumns();
        QTest::newRow("karta VP")
            << QByteArray()
            << openAccessory("R-001") + list({"wheel JAK_TRIDA down", "wheel STREDISKO down", "wheel DAT_POSL_1 down",
                                              "wheel PERIODA1 up", "wheel PERIODA3 down", "shot",
                                              "unchanged PERIODA3", "unchanged JAK_TRIDA",
                                              "click Okbtn", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("karta ZZ")
            << QByteArray()
            << openEquipment("MJ-01") + list({"wheel Int_Revize down", "wheel Dat_Revize down", "wheel Typ_J up",
                                              "wheel Provozovatel down", "wheel PocetKladkostroju down", "shot",
                                              "click _040SpeedButton21", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("karta osoby")
            << QByteArray()
            << openPerson("Malý") + list({"wheel MEISkol1 up", "wheel MEIProh1 down", "wheel MEPSkol1 down", "shot",
                                          "click SpeedButton1", "wait F_Main"})
            // OK on the person card stamps the change date even when nothing
            // changed, a fault of its own: the wheel is judged by the rest
            << list({"l_basic.datum_akt"}) << QString();
        QTest::newRow("průběh revizí partnera")
            << QByteArray("[Set]\r\nrovena=1\r\n")
            << openAccessory("R-001") + list({"dblclick DBGridPrubeh@2026", "wait TFPrubeh_rov", "wheel VYSLEDEK down",
                                              "wheel TYPREVIZE down", "wheel Firma down", "wheel PROVEDL down", "shot",
                                              "key Escape", "wait TfVazaci", "click Cancelbtn", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("den plánování")
            << QByteArray()
            << list({"company Strojírny", "click SB_VP", "click SBPlanovani", "wheel DatePlan down", "wheel DatePlan up",
                     "shot", "unchanged DatePlan"})
            << QStringList() << QString();
    }
    void wheel() { runRow(); }

    // Enter in every text field of a window with a default button (or one
    // whose buttons could become it) neither confirms nor stores: the window
    // stays, and leaving it without OK leaves the rows as they were.
    void enter_data()
    {
        addColumns();
        QTest::newRow("karta osoby")
            << QByteArray() << openPerson("Malý") + list({"enter-fields", "shot", "click SpeedButton2", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("průkaz")
            << QByteArray()
            << openPerson("Malý") + list({"click Prukaz1", "wait TFPrukaz", "enter-fields", "shot", "key Escape", "wait TfLide",
                                          "click SpeedButton2", "wait F_Main"})
            << QStringList()
            << QStringLiteral("Enter v poli okna Průkaz je zavře výchozím tlačítkem Zavřít a údaje předá kartě osoby");
        QTest::newRow("firma")
            << QByteArray()
            << list({"wait TFSelFirma", "click DBGrid1@Strojírny", "click Opravit", "wait TFFirma", "enter-fields", "shot",
                     "click Zrusit", "wait TFSelFirma"})
            << QStringList()
            << QStringLiteral("Enter v poli karty firmy stiskne OK (výchozí tlačítko) a firmu uloží");
        QTest::newRow("údaje o organizaci")
            << QByteArray()
            << list({"company Strojírny", "click menu:Číselníky_a_nastavení", "click menu:MIOrganizace", "wait FOrganizace",
                     "enter-fields", "shot", "click Zrusit", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("školení")
            << QByteArray()
            << list({"company Strojírny", "click SB_Lide", "click SBPlanovani", "click Skoleni", "wait TfSkoleni",
                     "enter-fields", "shot", "click Zavrit", "wait F_Main"})
            << QStringList()
            << QStringLiteral("Enter v poli okna Školení potvrdí účast (výchozí tlačítko) a školení uloží");
    }
    void enter() { runRow(); }

    // Browsing, previews and cancelling store nothing.
    void browse_data()
    {
        addColumns();
        QTest::newRow("průběh revizí VP, Zrušit")
            << QByteArray()
            << openAccessory("R-001") + list({"dblclick DBGridPrubeh@2026", "wait TFPrubeh", "click DBGrid1@2024", "key Down",
                                              "key Up", "shot", "click ZrusitBtn", "wait TfVazaci", "click Cancelbtn",
                                              "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("náhled karty VP")
            << QByteArray()
            << openAccessory("R-001") + list({"click NahledKarty", "wait TFormSestP", "shot", "key Escape", "wait TfVazaci",
                                              "click Cancelbtn", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("náhled karty ZZ")
            << QByteArray()
            << openEquipment("MJ-01") + list({"click SpeedButton3", "wait TFormSestP", "shot", "key Escape",
                                              "wait TfZdvihaci", "click _097SpeedButton22", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("nová karta VP, Zrušit")
            << QByteArray()
            << list({"company Strojírny", "click SB_VP", "click SBDruh1", "click _057addbtn", "wait TfVazaci", "click POPIS", "type Zkouška",
                     "shot", "click Cancelbtn", "wait F_Main"})
            << QStringList() << QString();
        QTest::newRow("karta osoby, změna a Zrušit")
            << QByteArray()
            << openPerson("Malý") + list({"click Jmeno", "type Karel", "shot", "click SpeedButton2", "wait F_Main"})
            << QStringList() << QString();
    }
    void browse() { runRow(); }
};

int main(int argc, char **argv)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty()) {
        fprintf(stderr, "Testy se skutečným vstupem se přeskakují: chybí %s (nainstaluje je scripts/deps.sh).\n",
                xvfb.isEmpty() ? "Xvfb" : "xdotool");
        return 77;
    }
    // a folder of its own for each test function run alone (as CTest runs them)
    const QString name = argc > 1 && argv[1][0] != '-' ? QString::fromLocal8Bit(argv[1]).section(QLatin1Char(':'), 0, 0)
                                                       : QStringLiteral("vse");
    const QString work = QDir(QStringLiteral(REALINPUT_WORK)).filePath(name);
    QDir(work).removeRecursively();   // only this run's cases are left to look at
    QDir().mkpath(work);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        signal(sig, endChildrenAndDie);
    XServer x;
    QString why;
    if (!x.start(xvfb, work + QStringLiteral("/xvfb.log"), &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // the test itself is a client of the same server: its screenshots are
    // taken from the real screen
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int rc = 1;
    {
        QGuiApplication app(argc, argv);
        TstRealInput t(work);
        rc = QTest::qExec(&t, argc, argv);
    }
    x.stop();
    return rc;
}

#include "tst_realinput.moc"
