// One schema step for every way a database is made or opened: a database the
// command line's init made has the tables and columns of one the window has
// started on, so that an archive of either restores into the other, on both
// engines (enginefixture.h).
#include "enginefixture.h"
#include "processrun.h"
#include "program.h"

#include <QtTest>

using namespace tz;

class TstSchemaStep : public QObject
{
    Q_OBJECT
    tztest::Engine m_engine;

    // A new database made by "tavozz-cli init" (with the demonstration data):
    // its data directory or server address.
    QString initialised(const QString &name, bool second, bool demo)
    {
        QString target;
        if (tztest::onPostgres()) {
            db::Database empty(QStringLiteral("empty"));
            m_engine.open(empty, false, second);
            target = m_engine.target();
        } else {
            target = QDir(m_engine.folder(name)).filePath(QStringLiteral("Datazz"));
        }
        QStringList args{QStringLiteral("init"), target};
        if (demo)
            args << QStringLiteral("--demo");
        const Run r = runProcess(QStringLiteral(TAVOZZ_CLI), args);
        if (r.code != 0)
            qWarning("%s", qPrintable(r.out + r.err));
        return r.code == 0 ? target : QString();
    }
    static QStringList columnsOf(const QString &target)
    {
        db::Database d(QStringLiteral("columns"));
        app::openDataPath(d, target);
        QStringList out;
        for (const QString &t : d.tableNames())
            for (const db::ColumnInfo &c : d.table(t)->columns)
                out << t.toLower() + QLatin1Char('.') + c.name.toLower();
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { TZ_ENGINE_INIT(m_engine); }

    void archiveOfAStartedDatabaseRestoresIntoANewOne()
    {
        const QString started = initialised(QStringLiteral("a"), false, true);
        QVERIFY(!started.isEmpty());
        {
            // what the window, the server and the commands do when they start on it
            db::Database d(QStringLiteral("start"));
            app::openDataPath(d, started);
            app::applySchemaStep(d, QDate::currentDate());
        }
        const QString fresh = initialised(QStringLiteral("b"), true, false);
        QVERIFY(!fresh.isEmpty());
        QCOMPARE(columnsOf(fresh), columnsOf(started));
        const QString zip = QDir(m_engine.folder(QStringLiteral("zip"))).filePath(QStringLiteral("archiv.zip"));
        const Run archive = runProcess(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("archive"), started, QStringLiteral("--out"), zip});
        QVERIFY2(archive.code == 0, qPrintable(archive.out + archive.err));
        const Run restore = runProcess(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("restore"), fresh, zip, QStringLiteral("--yes")});
        QVERIFY2(restore.code == 0, qPrintable(restore.out + restore.err));
        db::Database a(QStringLiteral("a")), b(QStringLiteral("b"));
        app::openDataPath(a, started);
        app::openDataPath(b, fresh);
        for (const char *t : {"firmy", "basic", "zz_basic", "l_basic", "revize"})
            QCOMPARE(b.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt(),
                     a.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt());
        QVERIFY(b.scalar(QStringLiteral("select count(*) from basic")).toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TstSchemaStep)
#include "tst_schemastep.moc"
