// Due dates at a glance: the planning states of a table of accessories in the
// planning list (the window's grid), its workbook and its print; the overview's
// figures against the command line's planning lists; the planning day typed;
// the iCalendar file read back by a strict reader and by Python's icalendar.
#include "companydialogs.h"
#include "datadir.h"
#include "duecalendar.h"
#include "dueoverview.h"
#include "duewindows.h"
#include "icalendar.h"
#include "mainwindow.h"
#include "mainwindowtest.h"
#include "planning.h"
#include "processrun.h"
#include "prompts.h"
#include "sestava.h"
#include "xlsx/xlsxio.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QtTest>

using namespace tz;
using namespace tz::gui;
using tz::db::DueState;

namespace {

// Day and month have no leading zero and the year has four digits, which is the form the planning
// field shows and the command line accepts. The texts compared against the window, the workbook,
// the print and the command-line arguments are all built here, so they match.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("d.M.yyyy"));
}

// One accessory of the table: its next dates as days from today (none: no
// date), its withdrawal, and what the planning list of today + 60 days shows.
struct Case
{
    // Each case has its own evidence number. Every output is searched for it to find the
    // accessory's row, so a match names exactly one case.
    const char *evid;
    // Offsets are days from kToday, and an empty optional stores no date. plan1 goes to
    // DAT_PLAN_1, plan3 to DAT_PLAN_3 and withdrawn to DAT_VYRAZ.
    std::optional<int> plan1, plan3, withdrawn;
    // Whether the row appears in the list planned for kToday + kPlanAhead. For example, T-LATER's
    // dates at +200 and +300 lie beyond +60, so it is not listed. T-D31 at +31 is listed but
    // carries no state text.
    bool listed;
    const char *state;   // the column "Stav"
    // The expected background of the row. None goes with every case whose state text is empty.
    DueState colour;
};

// Read once at start-up. Every date written and every expected day derives from this one value.
const QDate kToday = QDate::currentDate();
// The listed flags in cases() hold for this window. A date beyond 60 days is not listed unless the
// other date or the withdrawal brings it in.
constexpr int kPlanAhead = 60;

// Built on first call as a static and returned by reference. Insertion order sets PORADI from 200
// upward, so T-OVER is 200, T-TODAY 202, T-D30 203, T-D31 204, T-WDRAWN 207 and T-WSOON 208. The
// calendar UIDs checked later use these numbers.
const std::vector<Case> &cases()
{
    // The state follows the earlier of the two dates: T-THOR is overdue through plan3 at -2
    // although plan1 is +100. A withdrawal in the past removes the row, as T-WDRAWN shows; one
    // still ahead, as for T-WSOON at +10, leaves it listed.
    static const std::vector<Case> c = {
        {"T-OVER", -5, {}, {}, true, "po termínu", DueState::Overdue},
        {"T-YEST", -1, 400, {}, true, "po termínu", DueState::Overdue},
        {"T-TODAY", 0, {}, {}, true, "do 30 dnů", DueState::Soon},
        {"T-D30", 30, 500, {}, true, "do 30 dnů", DueState::Soon},
        {"T-D31", 31, {}, {}, true, "", DueState::None},
        {"T-THOR", 100, -2, {}, true, "po termínu", DueState::Overdue},
        {"T-LATER", 200, 300, {}, false, "", DueState::None},
        {"T-WDRAWN", -5, {}, -1, false, "", DueState::None},
        {"T-WSOON", -5, {}, 10, true, "po termínu", DueState::Overdue},
    };
    return c;
}

// Gives a date offset from kToday, or an empty QVariant when the case has no such date. For
// example, -5 gives the day five days before today.
QVariant offsetDate(const std::optional<int> &days)
{
    return days ? QVariant(kToday.addDays(*days)) : QVariant();
}

// A strictly read iCalendar file: its unfolded content lines.
struct StrictCalendar
{
    // Stays empty when the read succeeds. The reader returns at the first error, so the other
    // fields may then be partial.
    QString error;
    // Filled only when every physical line passed its checks. It includes the calendar-level lines
    // such as VERSION and PRODID, which are not kept in events.
    QStringList lines;            // unfolded
    // The key keeps any parameters, so a date-valued start is found under "DTSTART;VALUE=DATE".
    // Values stay escaped, as written.
    QList<QMap<QString, QString>> events;   // property name (with parameters) -> raw value
};

// Works in two passes. The first checks each physical line and unfolds continuations. The second
// splits each logical line at its first colon and groups the properties between BEGIN:VEVENT and
// END:VEVENT.
StrictCalendar readStrictly(const QByteArray &bytes)
{
    StrictCalendar c;
    // Every content line must end with CRLF, the last one included.
    if (!bytes.endsWith("\r\n")) {
        c.error = QStringLiteral("the file does not end with CRLF");
        return c;
    }
    // With the final CRLF removed, splitting on LF leaves each element ending in CR except the
    // last one.
    const QList<QByteArray> physical = bytes.left(bytes.size() - 2).split('\n');
    QStringList unfolded;
    for (int i = 0; i < physical.size(); ++i) {
        QByteArray l = physical[i];
        // The last element is exempt because its terminator was removed before the split.
        if (!l.endsWith('\r') && i + 1 < physical.size()) {
            c.error = QStringLiteral("line %1 ends with LF only").arg(i + 1);
            return c;
        }
        // After the terminating CR is dropped, any CR left in the line is a bare CR.
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.contains('\r')) {
            c.error = QStringLiteral("line %1 holds a bare CR").arg(i + 1);
            return c;
        }
        // The limit is counted in octets of the physical line without its CRLF, so a
        // continuation's leading space counts. A line of 76 bytes fails.
        if (l.size() > 75) {
            c.error = QStringLiteral("line %1 has %2 octets").arg(i + 1).arg(l.size());
            return c;
        }
        // a fold never splits a UTF-8 sequence: every physical line is valid UTF-8 alone
        const QString text = QString::fromUtf8(l);
        // Each physical line is decoded on its own. If a fold falls inside a multi-byte sequence,
        // such as between the octets of a "€", the decoded text gains a replacement character or
        // no longer re-encodes to the same bytes.
        if (text.toUtf8() != l || text.contains(QChar::ReplacementCharacter)) {
            c.error = QStringLiteral("line %1 is not valid UTF-8 on its own").arg(i + 1);
            return c;
        }
        // One leading space or tab marks a continuation. That single character is dropped and the
        // rest is appended to the previous logical line.
        if (l.startsWith(' ') || l.startsWith('\t')) {
            if (unfolded.isEmpty()) {
                c.error = QStringLiteral("the file starts with a continuation line");
                return c;
            }
            unfolded.last() += text.mid(1);
        } else {
            unfolded << text;
        }
    }
    c.lines = unfolded;
    // Points at the event being read and is null outside events. Properties outside any event are
    // skipped here and are checked through lines instead.
    QMap<QString, QString> *ev = nullptr;
    for (const QString &l : unfolded) {
        // The name, with its parameters, is everything before the first colon.
        const qsizetype colon = l.indexOf(u':');
        // A missing colon gives -1 and a leading colon gives 0; both mean the line has no name.
        if (colon <= 0) {
            c.error = QStringLiteral("no property name in: ") + l;
            return c;
        }
        const QString name = l.left(colon), value = l.mid(colon + 1);
        if (name == QLatin1String("BEGIN") && value == QLatin1String("VEVENT")) {
            c.events.append(QMap<QString, QString>());
            // Taken again right after each append, so it always points at the last event even if
            // the list moved its storage.
            ev = &c.events.last();
        } else if (name == QLatin1String("END") && value == QLatin1String("VEVENT")) {
            ev = nullptr;
        } else if (ev) {
            // Only CATEGORIES may repeat. The insert that follows then keeps its last value.
            if (ev->contains(name) && name != QLatin1String("CATEGORIES")) {
                c.error = QStringLiteral("property twice in an event: ") + name;
                return c;
            }
            ev->insert(name, value);
        }
    }
    return c;
}

// A TEXT value unescaped strictly: an unescaped comma or semicolon, or an
// unknown escape, is an error.
std::optional<QString> unescapeText(const QString &v)
{
    // Decodes the escapes \\, \; and \, and turns \n or \N into a newline. It refuses a backslash
    // at the end, any other escape, and a bare comma or semicolon. For example, "a\,b" gives
    // "a,b", while "a,b" gives nullopt.
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar ch = v.at(i);
        if (ch == u'\\') {
            // A backslash that is the last character escapes nothing.
            if (i + 1 >= v.size())
                return std::nullopt;
            const QChar n = v.at(++i);
            if (n == u'\\' || n == u';' || n == u',')
                out += n;
            else if (n == u'n' || n == u'N')
                out += u'\n';
            else
                return std::nullopt;
        } else if (ch == u',' || ch == u';') {
            // In a single-valued text, an unescaped comma or semicolon would read as a value
            // separator, so the writer must have escaped it.
            return std::nullopt;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

// One temporary data directory serves every test. initTestCase fills it through m_db, the main
// windows read it through m_dm, and the command-line runs get the same path through dataDir().
class TstDueDates : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Opened on the temporary directory. Rows inserted or changed through it are the ones the
    // command-line runs on dataDir() are expected to list.
    std::unique_ptr<db::Database> m_db;
    // Created only after all test rows are inserted. Every main window started by startOnPlanning
    // is given it.
    std::unique_ptr<db::TDM> m_dm;

    // The path of the command-line program is fixed at build time.
    QString cli() const { return QStringLiteral(TAVOZZ_CLI); }
    QString dataDir() const { return m_tmp.path(); }

    // Company 999 clicks VseClick, so the window shows all companies; any other number selects
    // that company and opens it. The window then goes to register 1, the accessories, and its
    // planning page. The plan day is typed into the field and confirmed with Return.
    std::unique_ptr<TF_Main> startOnPlanning(int company = 1)
    {
        auto w = startMainWindow(this, m_tmp.path(), *m_dm, QStringLiteral("Vázací prostředky"),
                                 [company](TFSelFirma *d) {
                                     if (company == 999) {
                                         d->VseClick();
                                         return;
                                     }
                                     QVERIFY(d->selectCompany(company));
                                     d->OtevritClick();
                                 });
        // A fixed size keeps the screenshots alike between runs and fixes how many columns fit
        // before "Stav".
        w->resize(1366, 768);
        w->SBRegisterClick(1);
        w->SBPlanovaniClick();
        // the day typed as the user types it
        QLineEdit *edit = w->planDate()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, day(kToday.addDays(kPlanAhead)));
        QTest::keyClick(edit, Qt::Key_Return);
        return w;
    }

    // Matches header captions ignoring case and returns -1 when no column has that title. Callers
    // check the result before using it.
    static int columnOf(QAbstractItemModel *m, const QString &title)
    {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().compare(title, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    // Creates the directory on every call. The pictures are saved only to be looked at and are
    // never compared.
    static QString screenshotPath(const QString &name)
    {
        QDir().mkpath(QStringLiteral(TZ_SCREENSHOT_DIR));
        return QDir(QStringLiteral(TZ_SCREENSHOT_DIR)).filePath(name);
    }

private Q_SLOTS:
    // The order matters. The directory is opened and the demo data loaded first, then the table's
    // accessories are added as PORADI 200–208, the escaped texts as 300, and one construction and
    // two fall-protection items. Then TDM is created and the prompts are stubbed so that no dialog
    // waits for a user.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_db = std::make_unique<db::Database>(QStringLiteral("due"));
        app::openDataDirectory(*m_db, app::ProgramFolder(m_tmp.path()), true);
        db::loadDemoData(*m_db);
        // Starting at 200 gives the identifiers vp-200 to vp-208 that calendarFileOfTheCommandLine
        // expects.
        int poradi = 200;
        for (const Case &c : cases())
            m_db->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, OZNACENI, POPIS, DAT_PLAN_1, "
                                      "DAT_PLAN_3, DAT_VYRAZ, umisteni1) values (1, :p, 'R', 1, :e, 'Test', 'Tabulka', "
                                      ":d1, :d3, :v, 'Hala T')"),
                       db::Params{{"p", poradi++}, {"e", QString::fromLatin1(c.evid)}, {"d1", offsetDate(c.plan1)},
                                  {"d3", offsetDate(c.plan3)}, {"v", offsetDate(c.withdrawn)}});
        // texts a calendar must escape, and a long Czech text that is folded
        m_db->exec(QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, EVID_C, OZNACENI, POPIS, DAT_PLAN_1, "
                                  "umisteni1, umisteni2) values (1, 300, 'R', 1, 'ESC-1', :o, :p, :d, :u1, :u2)"),
                   db::Params{{"o", QStringLiteral("Hák, 5 t; typ \\A\\")},
                              {"p", QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy – řetěz čtyřpramenný")},
                              {"d", kToday.addDays(3)},
                              {"u1", QStringLiteral("Hala 1\nsever")},
                              {"u2", QStringLiteral("Příčná loď; pole č. 7, jeřábová dráha ěščřžýáíé")}});
        // a construction overdue, fall protection due soon, and one withdrawn
        m_db->exec(QStringLiteral("insert into ok_basic (Firma, Poradi, Evid_C, Next_prev, Next_podrobna) "
                                  "values (1, 500, 'OK-T', :p, :d)"),
                   db::Params{{"p", kToday.addDays(-3)}, {"d", kToday.addDays(400)}});
        // Item 500 is due in 10 days. Item 501 was due 10 days ago but was withdrawn yesterday, so
        // it has no calendar event and is the one withdrawn item counted on the fall-protection
        // planning list.
        m_db->exec(QStringLiteral("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, DAT_PLAN_1, DAT_VYRAZ) "
                                  "values (1, 500, 'O', 1, 'Postroj T', :p, null), (1, 501, 'O', 1, 'Postroj V', :o, :v)"),
                   db::Params{{"p", kToday.addDays(10)}, {"o", kToday.addDays(-10)}, {"v", kToday.addDays(-1)}});
        m_dm = std::make_unique<db::TDM>(m_db.get());
        // Every question is answered yes and every message is dropped. Tests that read messages
        // swap in their own handler and put this silent one back.
        prompts().question = [](QWidget *, const QString &, const QString &, bool) { return true; };
        prompts().message = [](QWidget *, const QString &, const QString &, int) {};
    }

    // The edges of the rule: -1 is overdue, 0 and 30 are "do 30 dnů", and 31 has no state.
    void stateRule_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("a year ago") << -365 << "po termínu";
        QTest::newRow("yesterday") << -1 << "po termínu";
        QTest::newRow("today") << 0 << "do 30 dnů";
        QTest::newRow("in 30 days") << 30 << "do 30 dnů";
        QTest::newRow("in 31 days") << 31 << "";
    }
    void stateRule()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        QCOMPARE(db::dueStateText(db::dueState(kToday.addDays(days), kToday)), text);
        // A missing date has no state, whatever the reference day.
        QCOMPARE(db::dueState(QDate(), kToday), DueState::None);
    }

    // The table in the window's planning grid: the column "Stav", the colour,
    // the rows listed and the count in the status bar.
    void planningListShowsTheStates()
    {
        auto w = startOnPlanning();
        // The typed day reached the window's state, not only the text field.
        QCOMPARE(w->state().planDate(), kToday.addDays(kPlanAhead));
        QCOMPARE(w->planDate()->lineEdit()->text(), day(kToday.addDays(kPlanAhead)));
        QAbstractItemModel *m = w->planningGrid()->model();
        // The header may show either the caption or the field name. The caption is tried first.
        const int evid = columnOf(m, QStringLiteral("Evid. číslo")) >= 0 ? columnOf(m, QStringLiteral("Evid. číslo"))
                                                                          : columnOf(m, QStringLiteral("EVID_C"));
        const int state = columnOf(m, QStringLiteral("Stav"));
        QVERIFY2(evid >= 0 && state >= 0, "the planning grid shows the evidence number and the state");
        // the state is seen without scrolling: at most one visible column before it
        {
            // Counts visible sections whose visual position lies before that of "Stav", so moved
            // or hidden columns are taken into account.
            QHeaderView *h = w->planningGrid()->horizontalHeader();
            int before = 0;
            for (int c = 0; c < m->columnCount(); ++c)
                before += !h->isSectionHidden(c) && h->visualIndex(c) < h->visualIndex(state);
            QVERIFY2(before <= 1, qPrintable(QStringLiteral("%1 visible columns before Stav").arg(before)));
        }
        for (const Case &c : cases()) {
            // The last matching row is kept. Since the evidence numbers are unique, at most one
            // row matches.
            int row = -1;
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, evid).data().toString() == QLatin1String(c.evid))
                    row = r;
            // Presence must agree with the case both ways: a listed case must be found and an
            // unlisted one must not be.
            QVERIFY2((row >= 0) == c.listed, c.evid);
            if (row < 0)
                continue;
            QCOMPARE(m->index(row, state).data().toString(), QString::fromUtf8(c.state));
            // The colour is read from column 0 only.
            const QColor bg = m->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
            QCOMPARE(bg, dueStateColor(c.colour));
        }
        // the rows listed, and the withdrawn item that was left out
        QCOMPARE(w->statusCount()->text(),
                 QStringLiteral("Počet záznamů: %1 (vynecháno vyřazených z provozu: 1)").arg(m->rowCount()));
        w->grab().save(screenshotPath(QStringLiteral("planning-list-colours.png")));
    }

    // An impossible day is refused with a single message. The plan day stays the previous one and
    // the field shows it again.
    void typedDayThatIsNoDateKeepsTheDay()
    {
        auto w = startOnPlanning();
        QStringList messages;
        // The handler captures the local list by reference. It is replaced before the test returns
        // so that no later message writes into a list that no longer exists.
        prompts().message = [&](QWidget *, const QString &text, const QString &, int) { messages << text; };
        QLineEdit *edit = w->planDate()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("31.2.2027"));
        QTest::keyClick(edit, Qt::Key_Return);
        prompts().message = [](QWidget *, const QString &, const QString &, int) {};
        QCOMPARE(w->state().planDate(), kToday.addDays(kPlanAhead));
        QCOMPARE(edit->text(), day(kToday.addDays(kPlanAhead)));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(QStringLiteral("není platné datum")));
        // and a day typed in full is taken as typed
        edit->selectAll();
        // A full, valid day replaces the plan day exactly as typed.
        QTest::keyClicks(edit, QStringLiteral("31.1.2027"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w->state().planDate(), QDate(2027, 1, 31));
    }

    // The same table in the planning list's workbook.
    void workbookShowsTheStates()
    {
        const QString out = m_tmp.filePath(QStringLiteral("plan.xlsx"));
        // The workbook is made by the command line with the same plan day and company 1 as the
        // window, so the same cases must appear.
        const Run r = runProcess(cli(), {QStringLiteral("xlsx-list"), dataDir(), QStringLiteral("vp"), QStringLiteral("--plan"),
                                         day(kToday.addDays(kPlanAhead)), QStringLiteral("--firma"), QStringLiteral("1"),
                                         QStringLiteral("--out"), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const xlsx::Workbook book = xlsx::readWorkbook(out);
        const xlsx::Sheet &sh = book.active();
        // A cell the sheet does not hold reads as an empty text.
        auto text = [&](int row, int col) {
            const xlsx::Cell *c = sh.cell(row, col);
            return c ? c->text : QString();
        };
        // the plan day and the company under the title
        QVERIFY2(text(4, 1).contains(QStringLiteral("plánováno ke dni %1").arg(day(kToday.addDays(kPlanAhead)))),
                 qPrintable(text(4, 1)));
        QVERIFY2(text(4, 1).contains(QStringLiteral("Strojírny Šumperk a.s.")), qPrintable(text(4, 1)));
        QVERIFY2(text(4, 1).endsWith(QStringLiteral("vynecháno vyřazených z provozu: 1")), qPrintable(text(4, 1)));
        int evid = -1, state = -1;
        // The header row is searched up to column 40 for both columns.
        for (int col = 1; col <= 40; ++col) {
            if (text(5, col) == QStringLiteral("Stav"))
                state = col;
            if (text(5, col) == QStringLiteral("Evid. číslo") || text(5, col) == QStringLiteral("EVID_C"))
                evid = col;
        }
        QVERIFY(evid > 0 && state > 0);
        for (const Case &c : cases()) {
            int row = -1;
            for (int r = 6; r < 200; ++r)
                if (text(r, evid) == QLatin1String(c.evid))
                    row = r;
            // A row found is at least 6, so row > 0 means the case was found.
            QVERIFY2((row > 0) == c.listed, c.evid);
            if (row > 0)
                QCOMPARE(text(row, state), QString::fromUtf8(c.state));
        }
    }

    // The same table on the printed planning list (PDF read back).
    void printShowsTheStates()
    {
        QTemporaryDir reports;
        const QString pdf = m_tmp.filePath(QStringLiteral("plan.pdf"));
        QFile::remove(pdf);
        rep::OutputBackend b;
        // The preview step is replaced, so the print is written as a PDF file instead of being
        // shown.
        b.preview = [&](rep::TSestava &r) { return r.exportPages(QStringLiteral("pdf"), pdf, rep::PageRange{}); };
        rep::setOutputBackend(b);
        QStringList engine;
        // Every message the report engine sends is collected. The test fails if there is any.
        rep::setMessageHandler([&](rep::MessageKind, const QString &, const QString &t) {
            engine << t;
            return false;
        });
        QDir().mkpath(m_tmp.filePath(QStringLiteral("reports")));
        // QFile::copy does not overwrite an existing file, so the old definition is removed first
        // and the copy always takes the installed one.
        QFile::remove(m_tmp.filePath(QStringLiteral("reports/plvp.pts")));
        QVERIFY(QFile::copy(QStringLiteral(TZ_INSTALL_REPORTS "/plvp.pts"), m_tmp.filePath(QStringLiteral("reports/plvp.pts"))));
        {
            // The window is destroyed at the end of this block, before the output backend and
            // message handler are reset.
            auto w = startOnPlanning();
            w->TiskPrehleduClick();
        }
        // Resets both hooks so later tests use the defaults.
        rep::setOutputBackend({});
        rep::setMessageHandler({});
        QVERIFY2(engine.isEmpty(), qPrintable(engine.join(u'\n')));
        QVERIFY(QFileInfo::exists(pdf));
        // the first page as a picture, to look at
        runProcess(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                QStringLiteral("-singlefile"), pdf,
                                                screenshotPath(QStringLiteral("planning-print"))});
        // The -layout option keeps each printed row on one text line, so a row's evidence number
        // and state can be read from the same line.
        const Run t = runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QCOMPARE(t.code, 0);
        const QStringList lines = t.out.split(u'\n');
        QVERIFY2(t.out.contains(QStringLiteral("plánováno ke dni %1").arg(day(kToday.addDays(kPlanAhead)))), qPrintable(t.out));
        QVERIFY(t.out.contains(QStringLiteral("Strojírny Šumperk a.s.")));
        QVERIFY(t.out.contains(QStringLiteral("vynecháno vyřazených z provozu: 1")));
        QVERIFY(t.out.contains(QStringLiteral("Stav")));
        for (const Case &c : cases()) {
            // The word boundary and the lookahead keep an evidence number from matching inside a
            // longer one followed by a hyphen. Each listed case must then hit exactly one line.
            const QStringList hit = lines.filter(QRegularExpression(QStringLiteral("\\b%1\\b(?!-)").arg(QRegularExpression::escape(QLatin1String(c.evid)))));
            QCOMPARE(hit.size(), c.listed ? 1 : 0);
            if (!c.listed)
                continue;
            const QString line = hit.first();
            // For a case with no state, the row's line must hold neither state text.
            if (QByteArray(c.state).isEmpty()) {
                QVERIFY2(!line.contains(QStringLiteral("po termínu")) && !line.contains(QStringLiteral("do 30 dnů")), qPrintable(line));
            } else {
                // The state is the last text on the printed row.
                QVERIFY2(line.trimmed().endsWith(QString::fromUtf8(c.state)), qPrintable(line));
            }
        }
    }

    // Every register's planning list prints with its day, company and states:
    // as many "po termínu" and "do 30 dnů" on paper as rows in the grid.
    void everyPlanningListPrints_data()
    {
        // The register tag passed to SBRegisterClick, with the report definition file its planning
        // list is expected to use.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("file");
        QTest::newRow("equipment") << 2 << "plzz.pts";
        QTest::newRow("persons") << 3 << "plosoby.pts";
        QTest::newRow("constructions") << 4 << "plok.pts";
        QTest::newRow("fall protection") << 5 << "ploppp.pts";
    }
    void everyPlanningListPrints()
    {
        QFETCH(int, tag);
        QFETCH(QString, file);
        const QString pdf = m_tmp.filePath(QStringLiteral("plan%1.pdf").arg(tag));
        QString definition;
        rep::OutputBackend b;
        // Records which definition file the print used, to check it against the expected one.
        b.preview = [&](rep::TSestava &r) {
            definition = QFileInfo(r.DefinitionFileName()).fileName();
            return r.exportPages(QStringLiteral("pdf"), pdf, rep::PageRange{});
        };
        rep::setOutputBackend(b);
        QStringList engine;
        rep::setMessageHandler([&](rep::MessageKind, const QString &, const QString &t) {
            engine << t;
            return false;
        });
        int overdue = 0, soon = 0;
        {
            // Company 999 opens all companies, which is why the title checked below begins with
            // "Všechny firmy".
            auto w = startOnPlanning(999);
            w->SBRegisterClick(tag);
            QAbstractItemModel *m = w->planningGrid()->model();
            const int state = columnOf(m, QStringLiteral("Stav"));
            QVERIFY(state >= 0);
            for (int r = 0; r < m->rowCount(); ++r) {
                // A bool adds 1 or 0, so these lines count the grid's rows in each state.
                overdue += m->index(r, state).data().toString() == QStringLiteral("po termínu");
                soon += m->index(r, state).data().toString() == QStringLiteral("do 30 dnů");
            }
            // fall protection records withdrawals: the one withdrawn is counted apart
            QCOMPARE(w->statusCount()->text().endsWith(QStringLiteral("(vynecháno vyřazených z provozu: 1)")), tag == 5);
            w->TiskPrehleduClick();
        }
        rep::setOutputBackend({});
        rep::setMessageHandler({});
        QVERIFY2(engine.isEmpty(), qPrintable(engine.join(u'\n')));
        QCOMPARE(definition, file);
        const Run t = runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QCOMPARE(t.code, 0);
        QVERIFY2(t.out.contains(QStringLiteral("Všechny firmy – plánováno ke dni %1").arg(day(kToday.addDays(kPlanAhead)))),
                 qPrintable(t.out));
        // Each state text must occur on paper exactly as often as in the grid.
        QCOMPARE(int(t.out.count(QStringLiteral("po termínu"))), overdue);
        QCOMPARE(int(t.out.count(QStringLiteral("do 30 dnů"))), soon);
        // Without at least one state, the equal counts above would prove nothing.
        QVERIFY(overdue + soon > 0);
    }

    // The overview's figures are those of the command line's planning lists:
    // overdue = listed for yesterday by a date; within 30 / 90 days = listed
    // for that day by a date, less the overdue ones.
    void overviewCountsMatchThePlanningLists_data()
    {
        QTest::addColumn<int>("company");
        QTest::newRow("company 1") << 1;
        QTest::newRow("company 2") << 2;
        QTest::newRow("all") << 999;
    }
    void overviewCountsMatchThePlanningLists()
    {
        QFETCH(int, company);
        // One DueCounts entry per planning register, five in all.
        const QVector<app::DueCounts> counts = app::dueOverview(*m_db, company, kToday);
        QCOMPARE(counts.size(), 5);
        static const QRegularExpression dateCell(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
        // Runs "plan" for the day and skips the header line. It counts the rows that hold at least
        // one date cell on or before that day, and returns -1 when the command fails so that the
        // comparison fails. For example, with 7 rows dated by yesterday and 10 by today + 30,
        // overdue is 7 and soon is 3.
        auto listedByDate = [&](const QString &reg, const QDate &d) {
            QStringList args{QStringLiteral("plan"), dataDir(), reg, day(d)};
            if (company != 999)
                args << QStringLiteral("--firma") << QString::number(company);
            const Run r = runProcess(cli(), args);
            if (r.code != 0)
                return -1;
            int n = 0;
            const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts).mid(1);
            for (const QString &row : rows) {
                bool byDate = false;
                for (const QString &cell : row.split(u'\t')) {
                    const auto m = dateCell.match(cell);
                    if (m.hasMatch() && QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) <= d)
                        byDate = true;
                }
                n += byDate ? 1 : 0;
            }
            return n;
        };
        int total = 0;
        for (const app::DueCounts &c : counts) {
            const QString reg = db::planRegisterCode(c.reg);
            // Overdue means listed for yesterday because of a date, so an item due today is not
            // overdue.
            const int overdue = listedByDate(reg, kToday.addDays(-1));
            QCOMPARE(c.overdue, overdue);
            QCOMPARE(c.soon, listedByDate(reg, kToday.addDays(30)) - overdue);
            QCOMPARE(c.within90, listedByDate(reg, kToday.addDays(90)) - overdue);
            // Each register adds its overdue and 90-day figures, which the check below requires to
            // be more than zero.
            total += c.overdue + c.within90;
        }
        QVERIFY(total > 0);   // the demo data and the table give figures
    }

    // The window: the figures, a click that opens the planning list, and its picture.
    void overviewWindow()
    {
        auto w = startOnPlanning();
        // shown at the start beside the main window
        QVERIFY(w->dueOverview());
        QVERIFY(w->dueOverview()->isVisible());
        // The overview is triggered from the menu, and it must then be shown.
        QAction *menu = w->findChild<QAction *>(QStringLiteral("MIPrehledTerminu"));
        QVERIFY(menu);
        menu->trigger();
        TFPrehledTerminu *ov = w->dueOverview();
        QVERIFY(ov && ov->isVisible());
        const QVector<app::DueCounts> counts = app::dueOverview(*m_db, 1, kToday);
        // Rows follow the order of counts. Columns 0, 1 and 2 hold the overdue, 30-day and 90-day
        // figures.
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(ov->table()->item(row, 0)->text(), QString::number(counts[row].overdue));
            QCOMPARE(ov->table()->item(row, 1)->text(), QString::number(counts[row].soon));
            QCOMPARE(ov->table()->item(row, 2)->text(), QString::number(counts[row].within90));
        }
        QVERIFY(counts[0].overdue >= 5);   // the table's overdue accessories
        // The overdue figure of row 0 has the overdue colour.
        QCOMPARE(ov->table()->item(0, 0)->background().color(), dueStateColor(DueState::Overdue));
        ov->grab().save(screenshotPath(QStringLiteral("due-overview.png")));
        // a click on equipment within 90 days opens that planning list for today + 90 days
        const QRect cell = ov->table()->visualItemRect(ov->table()->item(1, 2));
        QTest::mouseClick(ov->table()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w->state().registerName(), QStringLiteral("Zdvihací zařízení"));
        QCOMPARE(w->state().page(), app::Page::Planning);
        QCOMPARE(w->state().planDate(), kToday.addDays(90));
        QCOMPARE(w->planDate()->lineEdit()->text(), day(kToday.addDays(90)));
        // overdue accessories: the planning list of today, in colour
        ov->openCell(0, 0);
        QCOMPARE(w->state().registerName(), QStringLiteral("Vázací prostředky"));
        QCOMPARE(w->state().planDate(), kToday);
        // The grid's rows match the count the window's state holds.
        QCOMPARE(w->planningGrid()->model()->rowCount(), w->state().planningCount());
    }

    // The rows cover long ASCII and Czech texts that must be folded; commas, semicolons,
    // backslashes and three kinds of line break; and runs of three- and four-octet characters
    // after an ASCII prefix, so a 75-octet fold must fall between characters.
    void writerFoldsAndEscapes_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::newRow("ascii long") << QString(200, u'x');
        QTest::newRow("czech long") << QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy ").repeated(5);
        QTest::newRow("special") << QStringLiteral("a,b;c\\d\ne\r\nf\rg");
        QTest::newRow("three-octet at the edge") << QString(70, u'x') + QStringLiteral("€€€€€€€€€€€€€€€€€€€€€€€€€");
        QTest::newRow("four-octet") << QString(69, u'x') + QStringLiteral("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    }
    void writerFoldsAndEscapes()
    {
        QFETCH(QString, summary);
        ical::Calendar cal;
        cal.events << ical::Event{QStringLiteral("u-1@tavozz"), QDate(2027, 1, 31), summary, summary, {}, {}};
        // The stamp time is fixed, so DTSTAMP can be compared exactly.
        const QByteArray text = ical::write(cal, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        const StrictCalendar c = readStrictly(text);
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
        QCOMPARE(c.events.size(), 1);
        QString expected = summary;
        // Both CRLF and a lone CR become one newline, since the text escape has only \n. For
        // example, "e\r\nf\rg" reads back as "e\nf\ng".
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QCOMPARE(unescapeText(c.events[0].value(QStringLiteral("SUMMARY"))), std::optional<QString>(expected));
        // A whole-day event: DTEND is the day after DTSTART, here crossing into the next month.
        QCOMPARE(c.events[0].value(QStringLiteral("DTSTART;VALUE=DATE")), QStringLiteral("20270131"));
        QCOMPARE(c.events[0].value(QStringLiteral("DTEND;VALUE=DATE")), QStringLiteral("20270201"));
        QCOMPARE(c.events[0].value(QStringLiteral("DTSTAMP")), QStringLiteral("20260102T030405Z"));
    }

    // tavozz-cli ical: the strict reader, stable identifiers across two runs
    // (a moved date updates the event), the withdrawn item left out.
    void calendarFileOfTheCommandLine()
    {
        const QString first = m_tmp.filePath(QStringLiteral("a.ics")), second = m_tmp.filePath(QStringLiteral("b.ics"));
        Run r = runProcess(cli(), {QStringLiteral("ical"), dataDir(), QStringLiteral("all"), QStringLiteral("--out"), first});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f1(first);
        QVERIFY(f1.open(QIODevice::ReadOnly));
        const StrictCalendar a = readStrictly(f1.readAll());
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
        QCOMPARE(a.lines.first(), QStringLiteral("BEGIN:VCALENDAR"));
        QCOMPARE(a.lines.last(), QStringLiteral("END:VCALENDAR"));
        QVERIFY(a.lines.contains(QStringLiteral("VERSION:2.0")));
        // PRODID must be present exactly once and must not be empty.
        QVERIFY(a.lines.filter(QRegularExpression(QStringLiteral("^PRODID:.+"))).size() == 1);
        // The count the command prints equals the events in the file.
        QVERIFY(r.out.contains(QStringLiteral("Zapsáno termínů: %1").arg(a.events.size())));
        QSet<QString> uids;
        QMap<QString, QString> startOf;
        const QRegularExpression stamp(QStringLiteral("^\\d{8}T\\d{6}Z$"));
        for (const auto &e : a.events) {
            const QString uid = e.value(QStringLiteral("UID"));
            // Every event has an identifier, and no identifier repeats.
            QVERIFY2(!uid.isEmpty() && !uids.contains(uid), qPrintable(uid));
            uids.insert(uid);
            startOf.insert(uid, e.value(QStringLiteral("DTSTART;VALUE=DATE")));
            QVERIFY(stamp.match(e.value(QStringLiteral("DTSTAMP"))).hasMatch());
            // Every text property present must unescape without error.
            for (const char *p : {"SUMMARY", "DESCRIPTION", "LOCATION"})
                if (e.contains(QString::fromLatin1(p)))
                    QVERIFY2(unescapeText(e.value(QString::fromLatin1(p))).has_value(), qPrintable(e.value(QString::fromLatin1(p))));
        }
        // one event per check: the accessory with both dates has two
        QVERIFY(uids.contains(QStringLiteral("vp-203-dat_plan_1@tavozz")));
        QVERIFY(uids.contains(QStringLiteral("vp-203-dat_plan_3@tavozz")));
        // withdrawn: no event; withdrawn only later: its event
        QVERIFY(!uids.contains(QStringLiteral("vp-207-dat_plan_1@tavozz")));
        QVERIFY(uids.contains(QStringLiteral("vp-208-dat_plan_1@tavozz")));
        QVERIFY(uids.contains(QStringLiteral("oppp-500-dat_plan_1@tavozz")));
        QVERIFY(!uids.contains(QStringLiteral("oppp-501-dat_plan_1@tavozz")));
        QVERIFY(uids.contains(QStringLiteral("ok-500-next_prev@tavozz")));
        // the escaped texts read back as stored
        const auto esc = std::find_if(a.events.begin(), a.events.end(),
                                      [](const auto &e) { return e.value(QStringLiteral("UID")) == QLatin1String("vp-300-dat_plan_1@tavozz"); });
        // The item with the escaped texts, PORADI 300, must be present.
        QVERIFY(esc != a.events.end());
        const QString description = *unescapeText(esc->value(QStringLiteral("DESCRIPTION")));
        QVERIFY2(description.contains(QStringLiteral("Hák, 5 t; typ \\A\\")), qPrintable(description));
        QVERIFY(description.contains(QStringLiteral("Firma: Strojírny Šumperk a.s.")));
        // PORADI 300 is due in 3 days, so its state as of today is "do 30 dnů".
        QVERIFY2(description.contains(QStringLiteral("Stav k %1: do 30 dnů").arg(day(kToday))), qPrintable(description));
        // the overdue accessory says so, the one due in 31 days says nothing
        for (const auto &e : a.events) {
            const QString d = *unescapeText(e.value(QStringLiteral("DESCRIPTION")));
            // PORADI 200 is T-OVER at -5 and must say overdue. PORADI 204 is T-D31 at +31 and has
            // no state line.
            if (e.value(QStringLiteral("UID")) == QLatin1String("vp-200-dat_plan_1@tavozz"))
                QVERIFY2(d.contains(QStringLiteral(": po termínu")), qPrintable(d));
            if (e.value(QStringLiteral("UID")) == QLatin1String("vp-204-dat_plan_1@tavozz"))
                QVERIFY2(!d.contains(QStringLiteral("Stav k")), qPrintable(d));
        }
        // LOCATION joins both location fields with ", ", and the newline in the first field
        // survives the escaping.
        QCOMPARE(*unescapeText(esc->value(QStringLiteral("LOCATION"))),
                 QStringLiteral("Hala 1\nsever, Příčná loď; pole č. 7, jeřábová dráha ěščřžýáíé"));
        QVERIFY(unescapeText(esc->value(QStringLiteral("SUMMARY")))->contains(QStringLiteral("ESC-1")));

        // a second run after a date moved: the same identifiers, the new day
        m_db->exec(QStringLiteral("update basic set DAT_PLAN_1 = :d where PORADI = 300"), db::Params{{"d", kToday.addDays(40)}});
        r = runProcess(cli(), {QStringLiteral("ical"), dataDir(), QStringLiteral("all"), QStringLiteral("--out"), second});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f2(second);
        QVERIFY(f2.open(QIODevice::ReadOnly));
        const StrictCalendar b = readStrictly(f2.readAll());
        QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
        QSet<QString> again;
        for (const auto &e : b.events) {
            again.insert(e.value(QStringLiteral("UID")));
            if (e.value(QStringLiteral("UID")) == QLatin1String("vp-300-dat_plan_1@tavozz"))
                QCOMPARE(e.value(QStringLiteral("DTSTART;VALUE=DATE")), kToday.addDays(40).toString(QStringLiteral("yyyyMMdd")));
        }
        // The set of identifiers is the same in both runs, so a calendar that imports both updates
        // its events instead of adding new ones.
        QCOMPARE(again, uids);

        // one register, one company, a period
        const QString third = m_tmp.filePath(QStringLiteral("c.ics"));
        // The period includes both ends: 202 today and 203 at +30 are inside, while 200 at -5 is
        // outside.
        r = runProcess(cli(), {QStringLiteral("ical"), dataDir(), QStringLiteral("vp"), QStringLiteral("--firma"), QStringLiteral("1"),
                               QStringLiteral("--from"), day(kToday), QStringLiteral("--to"), day(kToday.addDays(30)),
                               QStringLiteral("--out"), third});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f3(third);
        QVERIFY(f3.open(QIODevice::ReadOnly));
        const StrictCalendar c = readStrictly(f3.readAll());
        QVERIFY(c.error.isEmpty());
        QSet<QString> period;
        for (const auto &e : c.events) {
            period.insert(e.value(QStringLiteral("UID")));
            const QDate d = QDate::fromString(e.value(QStringLiteral("DTSTART;VALUE=DATE")), QStringLiteral("yyyyMMdd"));
            QVERIFY(d >= kToday && d <= kToday.addDays(30));
            QVERIFY(e.value(QStringLiteral("UID")).startsWith(QStringLiteral("vp-")));
        }
        QVERIFY(period.contains(QStringLiteral("vp-202-dat_plan_1@tavozz")));   // today
        QVERIFY(period.contains(QStringLiteral("vp-203-dat_plan_1@tavozz")));   // in 30 days
        QVERIFY(!period.contains(QStringLiteral("vp-200-dat_plan_1@tavozz")));  // before the period
        // a bad period is refused
        r = runProcess(cli(), {QStringLiteral("ical"), dataDir(), QStringLiteral("vp"), QStringLiteral("--from"), day(kToday),
                               QStringLiteral("--to"), day(kToday.addDays(-1)), QStringLiteral("--out"), third});
        // A period that ends before it starts is refused with exit code 2.
        QCOMPARE(r.code, 2);

        // Python's icalendar module (Debian's python3-icalendar) reads the same file
        if (runProcess(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import icalendar")}).code != 0)
            QSKIP("python3-icalendar is not installed");
        // Reads the second file and prints the event count, then the start and location of PORADI
        // 300. Newlines in the location become "|" so each value fits on one output line.
        const QString script = QStringLiteral(
            "import sys, icalendar\n"
            "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
            "evs = [c for c in cal.walk('VEVENT')]\n"
            "print(len(evs))\n"
            "for e in evs:\n"
            "    if str(e['UID']) == 'vp-300-dat_plan_1@tavozz':\n"
            "        print(e['DTSTART'].dt.isoformat())\n"
            "        print(str(e['LOCATION']).replace('\\n', '|'))\n");
        const Run py = runProcess(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, second});
        QVERIFY2(py.code == 0, qPrintable(py.err));
        const QStringList outLines = py.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(outLines.size(), 3);
        QCOMPARE(outLines[0].toInt(), b.events.size());
        // The day written by the update above, read back by the other parser.
        QCOMPARE(outLines[1], kToday.addDays(40).toString(Qt::ISODate));
        QCOMPARE(outLines[2], QStringLiteral("Hala 1|sever, Příčná loď; pole č. 7, jeřábová dráha ěščřžýáíé"));
    }

    // "Termíny do kalendáře..." writes the company's file.
    void calendarMenuItem()
    {
        // The chooser is replaced: it returns the test's path when the proposed name ends in
        // ".ics" and an empty name otherwise.
        auto w = startOnPlanning();
        const QString path = m_tmp.filePath(QStringLiteral("menu.ics"));
        calendarFileChooser() = [&](QWidget *, const QString &proposed) {
            return proposed.endsWith(QStringLiteral(".ics")) ? path : QString();
        };
        QStringList messages;
        prompts().message = [&](QWidget *, const QString &text, const QString &, int) { messages << text; };
        w->findChild<QAction *>(QStringLiteral("MITerminyDoKalendare"))->trigger();
        // Both hooks are reset before the test's locals go away, since the replacements capture
        // them by reference.
        calendarFileChooser() = {};
        prompts().message = [](QWidget *, const QString &, const QString &, int) {};
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const StrictCalendar c = readStrictly(f.readAll());
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("zapsáno termínů: %1").arg(c.events.size())), qPrintable(messages[0]));
        // company 1 only: every description names it
        QVERIFY(!c.events.isEmpty());
        // The window was opened for company 1, so every description names that company. The event
        // count must also equal what dueCalendar gives for all registers and company 1.
        for (const auto &e : c.events)
            QVERIFY(unescapeText(e.value(QStringLiteral("DESCRIPTION")))->contains(QStringLiteral("Firma: Strojírny Šumperk a.s.")));
        // the same as the function the web service takes
        QCOMPARE(c.events.size(), app::dueCalendar(*m_db, db::kAllPlanRegisters, 1).events.size());
    }
};

// A full application object is started because the tests create windows and widgets.
QTEST_MAIN(TstDueDates)
#include "tst_duedates.moc"
