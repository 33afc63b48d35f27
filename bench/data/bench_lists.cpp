// Speed of the register lists at the size of a large inspection company:
// fills a data directory with every register (accessories with their
// inspections, equipment with inspections, checklists and defects, persons
// with their functions, steel constructions, fall-protection items), then
// times what the main window does next to the bare SQL of the same rows on the
// same database: open a register's list and count it, the first screen,
// scrolling to the end, a kind button, the list read again after an edit,
// every planning query, a search and a column filter, and the change of
// company. Each case prints one line with the ratio to the bare SQL through Qt
// SQL and, for whole lists, to the floor of the engine itself (the SQLite C
// API stepping through the rows and reading every column). Then the time
// another connection waits for the write lock while the window shows the
// accessory list (read in part, as the first screen shows it).
//
//   bench_lists [SCALE] [DIR | postgresql://user@host/database?schema=name]
//
// With a server address the same cases run on PostgreSQL, and the floor is
// libpq's own: the statement run by PQexecParams on the same connection and
// every value of every row read (PQgetvalue), as a plain client would.
//
// SCALE 1 (the default) is 20,000 accessories with 60,000 inspections, 20,000
// items of equipment with 60,000 inspections (10 checklist rows and a defect
// each), 5,000 persons with 10,000 functions, 2,000 constructions and 10,000
// fall-protection items; 0.1 fills a tenth. DIR keeps the filled data
// directory for the next run (it is filled only when it holds fewer rows).
#include "datadir.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "listtools.h"
#include "mainstate.h"
#include "sqltranslate.h"

#include "program.h"
#include "serveraddress.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <functional>

using namespace tz;
using namespace tz::db;

static QTextStream out(stdout);

// The same statement through Qt SQL directly, every value of every row read;
// the best of three runs, as for our own figures.
static double bareMs(Database &db, const QString &sql, const Params &p)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        q.prepare(sql);
        // bound under the name as the text spells it (":_datum" or ":_Datum")
        for (const QString &n : p.names()) {
            const qsizetype at = sql.indexOf(QLatin1Char(':') + n, 0, Qt::CaseInsensitive);
            if (at >= 0)
                q.bindValue(sql.mid(at, n.size() + 1), db.bindValue(p.value(n)));
        }
        q.exec();
        const int cols = q.record().count();
        qint64 sink = 0;
        while (q.next())
            for (int c = 0; c < cols; ++c)
                sink += q.value(c).isNull() ? 0 : 1;
        Q_UNUSED(sink);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

static QString floorName = QStringLiteral("C API floor");

// The driver's handle of a server connection (Qt names the type after libpq's struct).
static bool isPgConn(const QVariant &h)
{
    return qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0;
}

// The floor on a server: libpq's PQexecParams on the connection the program
// uses, every value of every row read; "?" marks become $1, $2, ...
static double libpqMs(Database &db, const QString &sql, const Params &p, int runs)
{
    const QVariant h = db.handle().driver()->handle();
    if (!h.isValid() || !isPgConn(h))
        return 0;
    PGconn *c = *static_cast<PGconn *const *>(h.constData());
    const TranslatedSql tr = translateSql(sql, db);
    QString text;
    int mark = 0;
    bool quoted = false;
    for (const QChar ch : tr.text) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (ch == QLatin1Char('?') && !quoted)
            text += QLatin1Char('$') + QString::number(++mark);
        else
            text += ch;
    }
    const QByteArray query = text.toUtf8();
    QList<QByteArray> values;
    for (const QString &n : tr.params) {
        const QVariant v = db.bindValue(p.value(n));
        values << (v.isNull() ? QByteArray() : v.toString().toUtf8());
    }
    std::vector<const char *> ptrs;
    for (int i = 0; i < values.size(); ++i)
        ptrs.push_back(db.bindValue(p.value(tr.params[i])).isNull() ? nullptr : values[i].constData());
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        PGresult *r = PQexecParams(c, query.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
        qint64 sink = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
                sink += PQgetisnull(r, row, col) ? 0 : PQgetvalue(r, row, col)[0] + PQgetlength(r, row, col);
        PQclear(r);
        Q_UNUSED(sink);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// The floor: the same statement through the SQLite C API on the same
// connection, stepping through every row and reading every column as the
// engine holds it (text, number, blob); the best of `runs` runs. On a
// server, libpq's (libpqMs).
static double capiMs(Database &db, const QString &sql, const Params &p, int runs = 3)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        return libpqMs(db, sql, p, runs);
    sqlite3 *h = db.sqliteHandle();
    if (!h)
        return 0;
    const TranslatedSql tr = translateSql(sql, db);
    const QByteArray text = tr.text.toUtf8();
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr);
        for (int i = 0; i < tr.params.size(); ++i) {
            const QVariant v = db.bindValue(p.value(tr.params[i]));
            if (v.isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            } else {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        const int cols = sqlite3_column_count(st);
        qint64 sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT: sink += sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c); break;
                case SQLITE_BLOB: sink += sqlite3_column_bytes(st, c); break;
                default: break;
                }
            }
        sqlite3_finalize(st);
        Q_UNUSED(sink);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// The best of three runs of a case.
static double bestMs(const std::function<void()> &f)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

static void line(const QString &what, double ours, double bare, int rows, double floor = 0)
{
    if (bare > 0 && floor > 0)
        out << QStringLiteral("%1  %2 ms   bare SQL %3 ms   ratio %4   %8 %5 ms   ratio %6   (%7 rows)\n")
                   .arg(what, -46)
                   .arg(ours, 8, 'f', 2)
                   .arg(bare, 8, 'f', 2)
                   .arg(ours / bare, 5, 'f', 2)
                   .arg(floor, 8, 'f', 2)
                   .arg(ours / floor, 5, 'f', 2)
                   .arg(rows)
                   .arg(floorName);
    else if (bare > 0)
        out << QStringLiteral("%1  %2 ms   bare SQL %3 ms   ratio %4   (%5 rows)\n")
                   .arg(what, -46)
                   .arg(ours, 8, 'f', 2)
                   .arg(bare, 8, 'f', 2)
                   .arg(ours / bare, 5, 'f', 2)
                   .arg(rows);
    else
        out << QStringLiteral("%1  %2 ms   (%3 rows)\n").arg(what, -46).arg(ours, 8, 'f', 2).arg(rows);
    out.flush();
}

namespace {

struct Sizes
{
    int accessories, equipment, persons, constructions, fallProtection;
};

void fill(Database &db, const Sizes &n)
{
    QElapsedTimer t;
    t.start();
    Transaction tx(db, true);
    for (const char *table : {"basic", "revize", "zz_basic", "zz_revize", "zz_polozkyrev", "zz_zavady", "l_basic",
                              "l_zarazeni", "ok_basic", "op_basic", "revize_op", "firmy"})
        db.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    for (int f = 1; f <= 20; ++f)
        db.exec("insert into firmy (PCFir, Firma) values (:f, :n)", Params{{"f", f}, {"n", QStringLiteral("Zákazník č. %1").arg(f)}});
    QRandomGenerator rnd(42);
    const QDate base(2024, 1, 1);

    const char kinds[] = {'R', 'L', 'X', 'S', 'T', 'J'};
    for (int i = 1; i <= n.accessories; ++i) {
        const QString k(QChar::fromLatin1(kinds[i % 6]));
        const QDate last = base.addDays(int(rnd.bounded(900)));
        db.exec("insert into basic (Firma, PORADI, DRUH, TYP, OZNACENI, POPIS, EVID_C, VYR_C, STREDISKO, JAK_TRIDA, "
                "NOSNOST_1, DELKA, PRUMER, DAT_VYROBY, DAT_POSL_1, DAT_PLAN_1, DAT_PLAN_3, VYROBCE, PERIODA1, PERIODA3, umisteni1) "
                "values (:f, :p, :d, :t, :o, :po, :e, :v, :s, '8', 3150, 2.5, 10, '2020-01-01', :l, :n1, :n3, 'Řetězárna', 12, 36, 'Hala')",
                Params{{"f", 1 + i % 20}, {"p", i}, {"d", k}, {"t", 1 + i % 4}, {"o", QStringLiteral("Úvazek %1").arg(i)},
                       {"po", QStringLiteral("Popis %1").arg(i)}, {"e", QStringLiteral("E-%1").arg(i)},
                       {"v", QStringLiteral("V%1").arg(i * 7)}, {"s", QStringLiteral("Středisko %1").arg(i % 37)},
                       {"l", last}, {"n1", last.addMonths(12)}, {"n3", i % 3 ? QVariant(last.addMonths(36)) : QVariant()}});
        for (int r = 0; r < 3; ++r)
            db.exec("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL) values (:p, :d, :dt, '1', 'Vyhovuje', 'Technik')",
                    Params{{"p", i}, {"d", k}, {"dt", last.addYears(-r)}});
    }

    const char zzKinds[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    int inspection = 0;
    for (int i = 1; i <= n.equipment; ++i) {
        const QDate last = base.addDays(int(rnd.bounded(900)));
        db.exec("insert into zz_basic (Firma, Poradi, Druh, Evid_C, Invent_C, Vyr_C, Typ_Zar, Provozovatel, Provoz, Vyrobce, Umisteni1, "
                "Rok_vyroby, Dat_Revize, Int_Revize, Next_Revize, Dat_RevZk, Int_RevZk, Next_RevZk, Dat_Inspekce, Int_Inspekce, "
                "Next_Inspekce, Max_nosnost, Zakl_nosnost) values (:f, :p, :d, :e, :inv, :v, 'Mostový', :prov, 'Lisovna', 'Jeřáby Brno', "
                "'Hala A', 1998, :l, 12, :n, :l, 48, :n4, :l, 3, :n3, 12500, '12,5 t')",
                Params{{"f", 1 + i % 20}, {"p", i}, {"d", QString(QChar::fromLatin1(zzKinds[i % 9]))},
                       {"e", QStringLiteral("Z-%1").arg(i)}, {"inv", QStringLiteral("I%1").arg(i)},
                       {"v", QStringLiteral("V%1").arg(i * 3)}, {"prov", QStringLiteral("Závod %1").arg(i % 11)}, {"l", last},
                       {"n", last.addMonths(12)}, {"n4", last.addMonths(48)}, {"n3", last.addMonths(3)}});
        for (int r = 0; r < 3; ++r) {
            ++inspection;
            db.exec("insert into zz_revize (iD, Poradi, Datum, Typ, Polozky, Zavady, Zpusobile, Provedl, CisZapisu, Platnost) "
                    "values (:id, :p, :dt, '1', :id, :id, :yes, 'Technik', :c, :pl)",
                    Params{{"id", inspection}, {"p", i}, {"dt", last.addYears(-r)}, {"c", QStringLiteral("R-%1/ZZ").arg(inspection)},
                           {"pl", last.addYears(1 - r)}, {"yes", true}});
            for (int item = 1; item <= 10; ++item)
                db.exec("insert into zz_polozkyrev (Revize, Polozka, Oznaceni, Vysledek) values (:r, :i, :o, :yes)",
                        Params{{"r", inspection}, {"i", item}, {"o", QString::number(item)}, {"yes", true}});
            db.exec("insert into zz_zavady (ID, PC, Zavada, Odstranit) values (:z, 1, 'Opotřebené lano', 'do 30 dnů')",
                    Params{{"z", inspection}});
        }
    }

    const char functions[] = {'V', 'J', 'R', 'U', 'P'};
    for (int i = 1; i <= n.persons; ++i) {
        db.exec("insert into l_basic (Firma, Os_id, Os_cislo, Prijmeni, Jmeno, Evidovan_od, datnar, Mesto) "
                "values (:f, :o, :c, :p, :j, '2015-03-01', '1978-06-12', 'Šumperk')",
                Params{{"f", 1 + i % 20}, {"o", i}, {"c", QString::number(1000 + i)}, {"p", QStringLiteral("Novák %1").arg(i)},
                       {"j", QStringLiteral("Jan")}});
        for (int r = 0; r < 2; ++r) {
            const QDate last = base.addDays(int(rnd.bounded(900)));
            db.exec("insert into l_zarazeni (Os_id, Druh, Skoleni, Skoleni_plan, Skoleni_interval, Prohlidka, Prohlidka_plan, "
                    "Prohlidka_interval, prukaz) values (:o, :d, :l, :n, 12, :l, :n2, 24, :c)",
                    Params{{"o", i}, {"d", QString(QChar::fromLatin1(functions[(i + r) % 5]))}, {"l", last},
                           {"n", last.addMonths(12)}, {"n2", last.addMonths(24)}, {"c", QStringLiteral("P-%1").arg(i)}});
        }
    }

    for (int i = 1; i <= n.constructions; ++i) {
        const QDate last = base.addDays(int(rnd.bounded(900)));
        db.exec("insert into ok_basic (Firma, Poradi, Druh, Evid_C, Invent_C, Typ_Zar, Provozovatel, Umisteni1, Dat_podrobna, Dat_prev, "
                "Next_podrobna, Next_prev, Int_podrobna, Int_prev, Rozpeti, DelkaDrahy) values (:f, :p, 'D', :e, :inv, 'Jeřábová dráha', "
                "'Provozovatel', 'Hala A', :l, :l, :n5, :n1, 60, 12, 22.5, 84)",
                Params{{"f", 1 + i % 20}, {"p", i}, {"e", QStringLiteral("JD-%1").arg(i)}, {"inv", QStringLiteral("I%1").arg(i)},
                       {"l", last}, {"n5", last.addMonths(60)}, {"n1", last.addMonths(12)}});
    }

    for (int i = 1; i <= n.fallProtection; ++i) {
        const QDate last = base.addDays(int(rnd.bounded(900)));
        db.exec("insert into op_basic (Firma, PORADI, DRUH, TYP, OZNACENI, POPIS, EVID_C_SET, VYR_C, DAT_VYROBY, DAT_POSL_1, DAT_PLAN_1, "
                "VYROBCE, PERIODA1, UZIVATEL_JMENO) values (:f, :p, 'O', :t, :o, 'Postroj', :s, :v, '2023-04-01', :l, :n, "
                "'Výškové systémy', 12, 'Miroslav Čech')",
                Params{{"f", 1 + i % 20}, {"p", i}, {"t", 1 + i % 5}, {"o", QStringLiteral("Postroj P-%1").arg(i)},
                       {"s", QStringLiteral("SET-%1").arg(i / 4)}, {"v", QStringLiteral("P%1").arg(i)}, {"l", last},
                       {"n", last.addMonths(12)}});
        db.exec("insert into revize_op (poradi, druh, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL) values (:p, 'O', :l, '1', 'Vyhovuje', 'Technik')",
                Params{{"p", i}, {"l", last}});
    }
    tx.commit();
    out << QStringLiteral("filled in %1 s: %2 accessories, %3 items of equipment (%4 inspections), %5 persons, %6 constructions, "
                          "%7 fall-protection items\n")
               .arg(t.elapsed() / 1000.0, 0, 'f', 1)
               .arg(n.accessories)
               .arg(n.equipment)
               .arg(inspection)
               .arg(n.persons)
               .arg(n.constructions)
               .arg(n.fallProtection);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    const Sizes sizes{int(20000 * scale), int(20000 * scale), int(5000 * scale), int(2000 * scale), int(10000 * scale)};
    QTemporaryDir tmp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const bool server = isServerUrl(dir);
    Database db;
    if (server) {
        openServer(db, parseServerUrl(dir));
        floorName = QStringLiteral("libpq floor");
    } else {
        QDir().mkpath(dir);
        db.openSqlite(dir);
    }
    if (isEmptyDatabase(db))
        installSchema(db);
    out << QStringLiteral("engine: %1\n").arg(server ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    if (db.scalar("select count(*) from basic").toInt() != sizes.accessories
        || db.scalar("select count(*) from zz_basic").toInt() != sizes.equipment
        || db.scalar("select count(*) from op_basic").toInt() != sizes.fallProtection)
        fill(db, sizes);
    out << QStringLiteral("cores: %1\n").arg(QThread::idealThreadCount());

    TDM dm(&db);
    dm.setSelectedCompany(999);   // every company
    app::MainState st(dm);
    const Params all{{"_firma", 0}, {"_firma2", 999}};

    struct Register
    {
        const char *name;
        const char *kind;          // a kind button, or nullptr
        const char *kindCondition; // the same as bare SQL
        const char *searchField;
        const char *filterField, *filter;   // a column condition of the filter dialog
        const char *edit;                   // a stored card: one row changed
    };
    const Register registers[] = {
        {"Vázací prostředky", "Řetězy", " and basic.druh='R'", "EVID_C", "TYP", "TYP=2",
         "update basic set POPIS=:v where PORADI=17"},
        {"Zdvihací zařízení", nullptr, nullptr, "Evid_C", "Druh", "Druh='3'", "update zz_basic set Provoz=:v where Poradi=17"},
        {"Osoby", nullptr, nullptr, "Prijmeni", "Os_id", "Os_id<100", "update l_basic set Mesto=:v where Os_id=17"},
        {"Ocelové konstrukce", nullptr, nullptr, "Evid_C", "Poradi", "Poradi<50", "update ok_basic set Umisteni1=:v where Poradi=17"},
        {"OPPP", nullptr, nullptr, "OZNACENI", "TYP", "TYP=3", "update op_basic set POPIS=:v where PORADI=17"},
    };
    for (const Register &reg : registers) {
        const QString name = QString::fromUtf8(reg.name);
        st.setRegister(name);
        st.setPage(app::Page::Evidence);
        int n = 0;
        const double openMs = bestMs([&] {
            st.refresh();
            n = st.recordCount();
        });
        Dataset *list = st.evidenceList();
        const QString sql = list->sql();
        const double floorMs = capiMs(db, sql, all);
        line(QStringLiteral("%1: open + count").arg(name), openMs, bareMs(db, sql, all), n, floorMs);
        // the same statement through a dataset of its own, every row read,
        // timed in turn with the floor (five runs each, the best of each), so
        // that a busy machine weighs on both alike
        {
            Dataset alone(&db);
            alone.setSql(sql);
            alone.setParam(QStringLiteral("_firma"), 0);
            alone.setParam(QStringLiteral("_firma2"), 999);
            double aloneMs = 1e300, aloneFloorMs = 1e300;
            for (int run = 0; run < 5; ++run) {
                aloneFloorMs = std::min(aloneFloorMs, capiMs(db, sql, all, 1));
                QElapsedTimer t;
                t.start();
                alone.close();
                alone.open();
                n = alone.recordCount();
                aloneMs = std::min(aloneMs, t.nsecsElapsed() / 1e6);
            }
            line(QStringLiteral("%1: its dataset alone").arg(name), aloneMs, 0, n, 0);
            out << QStringLiteral("%1  %4 %2 ms   ratio %3\n")
                       .arg(QString(), -46)
                       .arg(aloneFloorMs, 8, 'f', 2)
                       .arg(aloneMs / aloneFloorMs, 5, 'f', 2)
                       .arg(floorName);
        }

        // the first screen: what the view asks right after opening
        gui::DatasetModel model;
        double kindTime = 0;
        const double firstMs = bestMs([&] {
            list->close();
            list->open();
            model.setDataset(list);
            for (int r = 0; r < std::min(40, model.rowCount()); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    model.data(model.index(r, c));
        });
        line(QStringLiteral("%1: first screen").arg(name), firstMs, 0, std::min(40, model.rowCount()));

        // scrolling to the end, the way a view asks for rows
        const double scrollMs = bestMs([&] {
            while (model.canFetchMore({}))
                model.fetchMore({});
            for (int r = 0; r < model.rowCount(); r += 40)
                for (int c = 0; c < model.columnCount(); ++c)
                    model.data(model.index(r, c));
        });
        line(QStringLiteral("%1: scroll to the end").arg(name), scrollMs, 0, model.rowCount());
        model.setDataset(nullptr);

        if (reg.kind) {
            // a kind button on the open list, as the window presses it
            const QString kindSql = sql + QString::fromLatin1(reg.kindCondition);
            const double kindMs = bestMs([&] {
                st.setKind(name);
                st.refresh();
                st.recordCount();   // the window shows the count of the list it opened
                st.setKind(QString::fromUtf8(reg.kind));
                QElapsedTimer k;
                k.start();
                st.refresh(false);
                n = st.recordCount();
                kindTime = k.nsecsElapsed() / 1e6;
            });
            Q_UNUSED(kindMs);
            line(QStringLiteral("%1: kind button %2").arg(name, QString::fromUtf8(reg.kind)), kindTime, bareMs(db, kindSql, all), n);
            // the kind's list read again (F5, a stored card)
            const double againKindMs = bestMs([&] {
                st.refresh();
                n = st.recordCount();
            });
            line(QStringLiteral("%1: kind %2 read again").arg(name, QString::fromUtf8(reg.kind)), againKindMs,
                 bareMs(db, kindSql, all), n);
            st.setKind(name);
            st.refresh();
        }

        // the list read again after a card was stored (a row changed first,
        // not timed, as the card's save comes before the list is read)
        double againMs = 1e300;
        for (int run = 0; run < 3; ++run) {
            db.exec(QString::fromLatin1(reg.edit), Params{{"v", QStringLiteral("upraveno %1").arg(run)}});
            againMs = std::min(againMs, bestMs([&] {
                st.refresh();
                n = st.recordCount();
            }));
        }
        line(QStringLiteral("%1: read again after an edit").arg(name), againMs, bareMs(db, sql, all), n, capiMs(db, sql, all));

        // a search through the list, from the start to a row near the end
        list = st.evidenceList();
        app::SearchState search;
        search.field = QString::fromLatin1(reg.searchField);
        list->last();
        search.text = list->value(search.field).toString();
        search.whole = true;
        bool found = false;
        const double searchMs = bestMs([&] { found = app::searchList(*list, search, false); });
        line(QStringLiteral("%1: search the last row%2").arg(name, found ? QString() : QStringLiteral(" (not found)")), searchMs, 0, n);

        // a column condition as the filter dialog sets it
        st.conditions().clear();
        st.conditions().insert(QString::fromLatin1(reg.filterField), QString::fromLatin1(reg.filter));
        const double filterMs = bestMs([&] {
            st.applyConditions();
            n = st.recordCount();
        });
        line(QStringLiteral("%1: filter %2").arg(name, QString::fromLatin1(reg.filter)), filterMs, 0, n);
        st.conditions().clear();
        st.applyConditions();
    }

    // the change of company: one company's lists instead of all
    st.setRegister(QStringLiteral("Vázací prostředky"));
    int n = 0;
    const double switchMs = bestMs([&] {
        dm.setSelectedCompany(7);
        st.refresh();
        n = st.recordCount();
    });
    line(QStringLiteral("change of company (accessories)"), switchMs,
         bareMs(db, st.evidenceList()->sql(), Params{{"_firma", 7}, {"_firma2", 7}}), n);
    dm.setSelectedCompany(999);

    // Another process writes while the window shows the accessory list (a
    // data directory's file lock; a server has row locks of its own): the
    // list opened as the window opens it (its first screen read, the rest
    // still to be read), then another connection takes the write lock and
    // stores a row in its own transaction.
    if (!server) {
        st.setRegister(QStringLiteral("Vázací prostředky"));
        st.setPage(app::Page::Evidence);
        st.refresh();
        gui::DatasetModel model;
        model.setDataset(st.evidenceList());
        for (int r = 0; r < std::min(40, model.rowCount()); ++r)
            model.data(model.index(r, 0));
        Database other(QStringLiteral("bench_other"));
        other.openSqlite(dir);
        double waitMs = 1e300, txMs = 1e300;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            other.begin(true);
            const double wait = t.nsecsElapsed() / 1e6;
            other.exec("update basic set POPIS=:v where PORADI=18", Params{{"v", QStringLiteral("jinde %1").arg(run)}});
            other.commit();
            waitMs = std::min(waitMs, wait);
            txMs = std::min(txMs, t.nsecsElapsed() / 1e6 - wait);
        }
        const QString mode = other.scalar("pragma journal_mode").toString();
        out << QStringLiteral("%1  %2 ms   its own transaction %3 ms   (journal %4, list of %5 rows shown)\n")
                   .arg(QStringLiteral("write lock wait of another process"), -46)
                   .arg(waitMs, 8, 'f', 2)
                   .arg(txMs, 8, 'f', 2)
                   .arg(mode)
                   .arg(st.recordCount());
        out.flush();
        model.setDataset(nullptr);
    }

    // planning queries
    struct P
    {
        const char *reg;
        Dataset *ds;
    };
    const P plans[] = {{"Vázací prostředky", &dm.PlanRev}, {"Zdvihací zařízení", &dm.PlanZZ}, {"Osoby", &dm.PlanL},
                       {"Ocelové konstrukce", &dm.PlanOK}, {"OPPP", &dm.PlanOP}};
    const QDate day(2026, 12, 10);
    for (const P &p : plans) {
        st.setRegister(QString::fromUtf8(p.reg));
        st.setPage(app::Page::Planning);
        st.setPlanDate(day);
        const double ms = bestMs([&] {
            st.refresh();
            n = p.ds->recordCount();
        });
        Params pp{{"_Datum", day}, {"_firma", 0}, {"_firma2", 999}};
        line(QStringLiteral("planning %1").arg(p.ds->name()), ms, bareMs(db, p.ds->sql(), pp), n);
    }
    // an empty planning list: the fixed cost of every refresh
    dm.setSelectedCompany(21);   // a company without equipment
    st.setRegister(QStringLiteral("Zdvihací zařízení"));
    st.setPage(app::Page::Planning);
    const double emptyMs = bestMs([&] {
        st.refresh();
        n = dm.PlanZZ.recordCount();
    });
    line(QStringLiteral("planning PlanZZ, empty list"), emptyMs,
         bareMs(db, dm.PlanZZ.sql(), Params{{"_Datum", day}, {"_firma", 21}, {"_firma2", 21}}), n);
    return 0;
}
