// Several workstations on one database: the connection URL and the settings
// that name a server, several tavozz-cli processes adding accessories,
// equipment inspections and code-list values at once (every number distinct,
// every row stored), and a row changed by one workstation while another has it
// open. On a data directory always, on PostgreSQL when a test server is given
// by TAVOZZ_PG_* (and TAVOZZ_NO_POSTGRES is not set).
#include "datamodule.h"
#include "dataset.h"
#include "db.h"
#include "program.h"
#include "processrun.h"
#include "serveraddress.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace tz;
using tz::db::Params;

namespace {

QString env(const char *n, const char *def = "") { return qEnvironmentVariable(n, QString::fromLatin1(def)); }

bool haveServer()
{
    return !env("TAVOZZ_PG_DB").isEmpty() && qEnvironmentVariableIsEmpty("TAVOZZ_NO_POSTGRES");
}

const char *const kSchema = "tz_workstations";

// A database for one case: a data directory, or a schema of its own on the
// test server (other tests empty the public one).
struct Target
{
    QTemporaryDir dir;
    QString address; // what tavozz-cli takes as DIR

    explicit Target(bool server)
    {
        if (!server) {
            address = dir.filePath(QStringLiteral("Datazz"));
            return;
        }
        db::Database admin(QStringLiteral("ws_admin"));
        admin.openPostgres(env("TAVOZZ_PG_HOST", "localhost"), env("TAVOZZ_PG_PORT", "5432").toInt(), env("TAVOZZ_PG_DB"),
                           env("TAVOZZ_PG_USER"), env("TAVOZZ_PG_PASSWORD"));
        admin.exec(QStringLiteral("set client_min_messages to warning"));
        admin.exec(QStringLiteral("drop schema if exists %1 cascade").arg(QLatin1String(kSchema)));
        admin.exec(QStringLiteral("create schema %1").arg(QLatin1String(kSchema)));
        QUrl url;
        url.setScheme(QStringLiteral("postgresql"));
        url.setHost(env("TAVOZZ_PG_HOST", "localhost"));
        url.setPort(env("TAVOZZ_PG_PORT", "5432").toInt());
        url.setPath(QLatin1Char('/') + env("TAVOZZ_PG_DB"));
        url.setUserName(env("TAVOZZ_PG_USER"));
        url.setPassword(env("TAVOZZ_PG_PASSWORD"));
        url.setQuery(QStringLiteral("schema=") + QLatin1String(kSchema));
        address = url.toString();
    }
    // A connection of its own, as another workstation has.
    std::unique_ptr<db::Database> open(const QString &name) const
    {
        auto d = std::make_unique<db::Database>(name);
        app::openDataPath(*d, address);
        return d;
    }
};

Run finish(QProcess &p)
{
    return finishProcess(p, 180000);
}

Run cli(const QStringList &args)
{
    return runProcess(QStringLiteral(TAVOZZ_CLI), args, QProcessEnvironment::systemEnvironment(), 180000);
}

// A fresh database with the demonstration data, by tavozz-cli init.
bool installed(bool server, std::unique_ptr<Target> &target)
{
    try {
        target = std::make_unique<Target>(server);
    } catch (const db::Error &e) {
        qWarning("%s", qPrintable(e.userText()));
        return false;
    }
    const Run init = cli({"init", target->address, "--demo"});
    if (init.code != 0)
        qWarning("%s", qPrintable(init.err));
    return init.code == 0;
}

// The values printed on "name\tvalue" lines.
QStringList printed(const QString &out, const QString &name)
{
    QStringList values;
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.section(QLatin1Char('\t'), 0, 0) == name)
            values << line.section(QLatin1Char('\t'), 1, 1);
    return values;
}

QSet<int> numbers(db::Database &d, const QString &sql, const Params &params = {})
{
    QSet<int> out;
    db::Dataset ds(&d);
    ds.setSql(sql);
    for (const QString &n : params.names())
        ds.setParam(n, params.value(n));
    ds.open();
    for (ds.first(); !ds.eof(); ds.next())
        out.insert(ds.fieldAt(0)->asInteger());
    return out;
}

} // namespace

class TstWorkstations : public QObject
{
    Q_OBJECT

    static void backends()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("data directory") << false;
        QTest::newRow("PostgreSQL") << true;
    }

private Q_SLOTS:
    void connectionUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // host|port|database|user|password|schema, or "error"
        QTest::newRow("everything") << "postgresql://evid@server.firma.cz:5433/tavozz?schema=dilna"
                                    << "server.firma.cz|5433|tavozz|evid||dilna";
        QTest::newRow("password in the address") << "postgres://evid:tajn%C3%A9@db/tavozz" << "db|0|tavozz|evid|tajné|";
        QTest::newRow("local socket") << "postgresql:///tavozz" << "|0|tavozz|||";
        QTest::newRow("no database") << "postgresql://evid@db/" << "error";
        QTest::newRow("schema not a name") << "postgresql://evid@db/tavozz?schema=a;drop" << "error";
        QTest::newRow("unknown option") << "postgresql://evid@db/tavozz?sslmode=disable" << "error";
    }
    void connectionUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QVERIFY(db::isServerUrl(url));
        try {
            const db::ServerAddress a = db::parseServerUrl(url);
            QCOMPARE(QStringList({a.host, QString::number(a.port), a.database, a.user, a.password, a.schema})
                         .join(QLatin1Char('|')),
                     expected);
            QVERIFY(!a.url().contains(QStringLiteral("tajn"))); // never the password
        } catch (const db::Error &e) {
            QVERIFY2(expected == QLatin1String("error"), qPrintable(e.userText()));
            QVERIFY(e.userText().contains(QStringLiteral("Chybná adresa databáze")));
        }
    }

    // The settings file names the server; without the section the data directory is used.
    void settingsNameTheDatabase_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected"); // host|port|database|user|schema|service, empty: data directory
        QTest::newRow("no section") << "[Set]\nskupina=Osoby\n" << "";
        QTest::newRow("server") << "[Databaze]\nhost=db.firma.cz\nport=5433\ndatabase=tavozz\nuser=evid\n"
                                << "db.firma.cz|5433|tavozz|evid||";
        QTest::newRow("service of the service file") << "[Databaze]\nservice=tavozz\n" << "|0||||tavozz";
    }
    void settingsNameTheDatabase()
    {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("tavozz.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
        f.close();
        const db::ServerAddress a = app::configuredServer(app::ProgramFolder(dir.path()));
        if (expected.isEmpty()) {
            QVERIFY(a.isEmpty());
            return;
        }
        QCOMPARE(QStringList({a.host, QString::number(a.port), a.database, a.user, a.schema, a.service}).join(QLatin1Char('|')),
                 expected);
    }

    // Processes add accessories, equipment inspections and code-list values
    // at the same time (each process several in turn, the allocation paused
    // so that they overlap): every row arrives, every number is distinct, and
    // what the processes print is what is stored.
    void concurrentAdds_data() { backends(); }
    void concurrentAdds()
    {
        QFETCH(bool, server);
        if (server && !haveServer())
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        std::unique_ptr<Target> target;
        QVERIFY(installed(server, target));
        Target &t = *target;
        if (server) {
            // a database that holds tables is never installed over
            const Run again = cli({"init", t.address});
            QCOMPARE(again.code, 1);
            QVERIFY2(again.err.contains(QStringLiteral("již obsahuje tabulky")), qPrintable(again.err));
        }
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("TAVOZZ_TEST_ALLOCATION_PAUSE_MS"), QStringLiteral("20"));
        constexpr int kStations = 4, kEach = 5;
        std::vector<std::unique_ptr<QProcess>> accessories, values, inspections;
        auto start = [&pe](std::vector<std::unique_ptr<QProcess>> &into, const QStringList &args) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(pe);
            p->start(QStringLiteral(TAVOZZ_CLI), args);
            into.push_back(std::move(p));
        };
        for (int s = 0; s < kStations; ++s) {
            start(accessories, {"accessory", "add", t.address, "R", "--count", QString::number(kEach), "--popis",
                                QStringLiteral("Stanice %1").arg(s)});
            QStringList add{"codelist", "add", t.address, "V"};
            for (int i = 0; i < kEach; ++i)
                add << QStringLiteral("Výrobce %1-%2").arg(s).arg(i);
            start(values, add);
            // two inspections per station, every one on a day of its own
            for (int i = 0; i < 2; ++i)
                start(inspections, {"equipment", "inspect", t.address, QString::number((s + i) % 3 + 1), "1",
                                    QDate(2031, 1, 1).addDays(s * 2 + i).toString(QStringLiteral("d.M.yyyy"))});
        }
        QStringList poradi, oznaceni, ids, protocols;
        for (auto &p : accessories) {
            const Run r = finish(*p);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(printed(r.out, QStringLiteral("Poradi")).size(), kEach);
            poradi << printed(r.out, QStringLiteral("Poradi"));
        }
        for (auto &p : values) {
            const Run r = finish(*p);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(printed(r.out, QStringLiteral("Oznaceni")).size(), kEach);
            oznaceni << printed(r.out, QStringLiteral("Oznaceni"));
        }
        for (auto &p : inspections) {
            const Run r = finish(*p);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            ids << printed(r.out, QStringLiteral("iD"));
            protocols << printed(r.out, QStringLiteral("Číslo protokolu"));
        }
        auto asSet = [](const QStringList &l) {
            QSet<int> s;
            for (const QString &v : l)
                s.insert(v.toInt());
            return s;
        };
        const auto d = t.open(QStringLiteral("ws_check"));
        // accessories: each printed number once, and exactly those stored
        QCOMPARE(asSet(poradi).size(), kStations * kEach);
        QCOMPARE(numbers(*d, QStringLiteral("select PORADI from basic where POPIS like 'Stanice %'")), asSet(poradi));
        for (int s = 0; s < kStations; ++s)
            QCOMPARE(d->scalar(QStringLiteral("select count(*) from basic where POPIS=:p"),
                               Params{{"p", QStringLiteral("Stanice %1").arg(s)}}).toInt(), kEach);
        // code-list values
        QCOMPARE(asSet(oznaceni).size(), kStations * kEach);
        QCOMPARE(numbers(*d, QStringLiteral("select OZNACENI from extend_b where TYP='V'")), asSet(oznaceni));
        // inspections: the iD, both links and the protocol number of each are its own
        const int inspected = kStations * 2;
        QCOMPARE(asSet(ids).size(), inspected);
        QCOMPARE(QSet<QString>(protocols.begin(), protocols.end()).size(), inspected);
        QCOMPARE(numbers(*d, QStringLiteral("select iD from zz_revize")), asSet(ids));
        QCOMPARE(numbers(*d, QStringLiteral("select Polozky from zz_revize")).size(), inspected);
        QCOMPARE(numbers(*d, QStringLiteral("select Zavady from zz_revize")).size(), inspected);
        QCOMPARE(numbers(*d, QStringLiteral("select CisZapisuNum from zz_revize where Typ='1'")).size(), inspected);
        QCOMPARE(d->scalar(QStringLiteral("select count(distinct Revize) from zz_polozkyrev")).toInt(), inspected);
    }

    // One workstation has a row open while another changes or removes it:
    // the save is refused with a message, nothing typed is lost, and a second
    // save writes only what was changed here. Opening reads the stored row.
    void changeOfOpenRow_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("otherChange"); // statement of the other workstation (on PORADI 1)
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("storedPopis");  // POPIS after the second save
        QTest::addColumn<QString>("storedOznaceni");
        QTest::addColumn<QString>("named"); // the changed field as the message names it
        for (bool server : {false, true}) {
            const char *b = server ? "PostgreSQL" : "data directory";
            QTest::addRow("%s: the same field", b) << server << "update basic set POPIS='Jinde' where PORADI=1" << true
                                                   << false << "Zde" << "Oznaceni 1" << "(Popis)";
            QTest::addRow("%s: another field", b) << server << "update basic set OZNACENI='Jinde' where PORADI=1" << true
                                                  << false << "Zde" << "Jinde" << "(Označení)";
            QTest::addRow("%s: removed", b) << server << "delete from basic where PORADI=1" << true << true << "" << "" << "";
            QTest::addRow("%s: another row", b) << server << "update basic set POPIS='Jinde' where PORADI=2" << false
                                                << false << "Zde" << "Oznaceni 1" << "";
        }
    }
    void changeOfOpenRow()
    {
        QFETCH(bool, server);
        QFETCH(QString, otherChange);
        QFETCH(bool, refused);
        QFETCH(bool, removed);
        QFETCH(QString, storedPopis);
        QFETCH(QString, storedOznaceni);
        QFETCH(QString, named);
        if (server && !haveServer())
            QSKIP("no PostgreSQL test database given (TAVOZZ_PG_DB)");
        std::unique_ptr<Target> target;
        QVERIFY(installed(server, target));
        Target &t = *target;
        const auto here = t.open(QStringLiteral("ws_here"));
        const auto there = t.open(QStringLiteral("ws_there"));
        here->exec(QStringLiteral("update basic set OZNACENI='Oznaceni 1' where PORADI=1"));

        db::TDM dm(here.get());
        dm.setSelectedCompany(999);
        db::Dataset &set = dm.BasicView;
        set.open();
        QVERIFY(set.locate(QStringLiteral("PORADI"), 1));
        set.edit();
        set.setFieldValue(QStringLiteral("POPIS"), QStringLiteral("Zde"));
        there->exec(otherChange);

        bool wasRefused = false;
        try {
            set.post();
        } catch (const db::RowChangedError &e) {
            wasRefused = true;
            QCOMPARE(e.removed(), removed);
            QVERIFY2(e.userText().contains(removed ? QStringLiteral("odstranila jiná stanice")
                                                   : QStringLiteral("změnila jiná stanice")),
                     qPrintable(e.userText()));
            QVERIFY2(e.userText().contains(named), qPrintable(e.userText()));
            // the input stays in the form
            QVERIFY(set.isEditing());
            QCOMPARE(set.field(QStringLiteral("POPIS"))->asString(), QStringLiteral("Zde"));
            // the other workstation's change is what is stored
            const QVariant popis = there->scalar(QStringLiteral("select POPIS from basic where PORADI=1"));
            QVERIFY(popis.toString() != QLatin1String("Zde"));
        }
        QCOMPARE(wasRefused, refused);
        if (removed) {
            QVERIFY_THROWS_EXCEPTION(db::RowChangedError, set.post());
            QCOMPARE(there->scalar(QStringLiteral("select count(*) from basic where PORADI=1")).toInt(), 0);
            set.cancel();
            return;
        }
        if (refused)
            set.post(); // saved again after the message
        QCOMPARE(there->scalar(QStringLiteral("select POPIS from basic where PORADI=1")).toString(), storedPopis);
        QCOMPARE(there->scalar(QStringLiteral("select OZNACENI from basic where PORADI=1")).toString(), storedOznaceni);
        // the list holds the row as stored
        QCOMPARE(set.field(QStringLiteral("OZNACENI"))->asString(), storedOznaceni);

        // opening again after another change reads the stored row
        there->exec(QStringLiteral("update basic set EVID_C='E-77' where PORADI=1"));
        QCOMPARE(set.rereadCurrent(), db::Dataset::RowState::Changed);
        QCOMPARE(set.field(QStringLiteral("EVID_C"))->asString(), QStringLiteral("E-77"));
        QCOMPARE(set.rereadCurrent(), db::Dataset::RowState::Same);
        there->exec(QStringLiteral("delete from basic where PORADI=1"));
        QCOMPARE(set.rereadCurrent(), db::Dataset::RowState::Removed);
    }
};

QTEST_GUILESS_MAIN(TstWorkstations)
#include "tst_workstations.moc"
