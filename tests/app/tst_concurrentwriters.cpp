// Two writers of the command line on one data directory at the same time:
// two imports of an exchange file of 306 accessories, then two mass
// inspections of the imported accessories. The second writer waits for the
// first one's transaction instead of failing with "database is locked": every
// accessory and every inspection of both is stored, and each process prints
// what it stored.
#include "processrun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

Run cli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    return runProcess(QStringLiteral(TAVOZZ_CLI), args, env, 300000);
}

// The single value a `sql` query prints under its heading.
int scalar(const QString &dir, const QString &sql)
{
    const Run r = cli({QStringLiteral("sql"), dir, sql});
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool ok = false;
    const int v = lines.size() == 2 ? lines[1].trimmed().toInt(&ok) : -1;
    if (r.code != 0 || !ok)
        qWarning("%s: %s %s", qPrintable(sql), qPrintable(r.out), qPrintable(r.err));
    return ok ? v : -1;
}

// The number printed after `label`, -1 when it is not there.
int printedCount(const QString &out, const QString &label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(R"(\s*(\d+))"));
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Starts both commands at once and waits for both.
std::pair<Run, Run> together(const QStringList &a, const QStringList &b, const QProcessEnvironment &env)
{
    QProcess first, second;
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(QStringLiteral(TAVOZZ_CLI), a);
    second.start(QStringLiteral(TAVOZZ_CLI), b);
    first.waitForStarted();
    second.waitForStarted();
    Run ra = finishProcess(first, 300000);
    Run rb = finishProcess(second, 300000);
    return {ra, rb};
}

} // namespace

class TstConcurrentWriters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_target, m_file;
    static constexpr int kAccessories = 306; // 300 made here and the demonstration's 6

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // an exchange file of 306 accessories with their inspections, all of
        // them due by the end of 2026
        const QString source = m_tmp.filePath(QStringLiteral("source"));
        QCOMPARE(cli({QStringLiteral("init"), source, QStringLiteral("--demo")}).code, 0);
        Run r = cli({QStringLiteral("sql"), source,
                     QStringLiteral("insert into basic (Firma, PORADI, DRUH, TYP, POPIS, EVID_C, DAT_POSL_1, DAT_PLAN_1, PERIODA1, "
                                    "PERIODA3) with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                    "select 1, 1000 + i, 'R', 1, 'Řetěz ' || i, 'E-' || i, '2025-01-10', '2026-01-10', 12, 36 from n")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli({QStringLiteral("sql"), source,
                 QStringLiteral("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL) "
                                "select PORADI, DRUH, '2025-01-10', '1', 'Vyhovuje', 'Technik' from basic where PORADI > 1000")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        m_file = m_tmp.filePath(QStringLiteral("vp.txt"));
        r = cli({QStringLiteral("export"), source, QStringLiteral("vp"), QStringLiteral("--out"), m_file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(printedCount(r.out, QStringLiteral("záznamů")), kAccessories);

        m_target = m_tmp.filePath(QStringLiteral("Datazz"));
        QCOMPARE(cli({QStringLiteral("init"), m_target, QStringLiteral("--demo")}).code, 0);
    }

    // The same file imported at once for two companies: both imports store
    // every accessory and inspection (the allocation of each number paused,
    // so that the two meet inside their transactions).
    void twoImports()
    {
        const int before = scalar(m_target, QStringLiteral("select count(*) from basic"));
        const int inspectionsBefore = scalar(m_target, QStringLiteral("select count(*) from revize"));
        QVERIFY(before >= 0 && inspectionsBefore >= 0);
        const int fileInspections = 305; // the 300 made here and 5 of the demonstration
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVOZZ_TEST_ALLOCATION_PAUSE_MS"), QStringLiteral("3"));
        const auto [one, two] = together({QStringLiteral("import"), m_target, m_file, QStringLiteral("--firma"), QStringLiteral("1")},
                                         {QStringLiteral("import"), m_target, m_file, QStringLiteral("--firma"), QStringLiteral("2")},
                                         env);
        for (const Run &r : {one, two}) {
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
            QVERIFY2(!(r.out + r.err).contains(QStringLiteral("locked")), qPrintable(r.err));
            QCOMPARE(printedCount(r.out, QStringLiteral("Nových záznamů:")), kAccessories);
            QCOMPARE(printedCount(r.out, QStringLiteral("revizí nových:")), fileInspections);
        }
        QCOMPARE(scalar(m_target, QStringLiteral("select count(*) from basic")), before + 2 * kAccessories);
        QCOMPARE(scalar(m_target, QStringLiteral("select count(*) from revize")), inspectionsBefore + 2 * fileInspections);
        QCOMPARE(scalar(m_target, QStringLiteral("select count(*) from basic where POPIS like 'Řetěz %' and Firma = 1")), 300);
        QCOMPARE(scalar(m_target, QStringLiteral("select count(*) from basic where POPIS like 'Řetěz %' and Firma = 2")), 300);
        // every number once
        QCOMPARE(scalar(m_target, QStringLiteral("select count(distinct PORADI) from basic")), before + 2 * kAccessories);
    }

    // Mass inspections of both companies' chains at once: each records an
    // inspection of every chain of its company, none is skipped.
    void twoMassInspections()
    {
        const QString dueR = QStringLiteral("select count(*) from basic where DRUH = 'R' and Firma = %1 and DAT_PLAN_1 <= '2026-12-31'");
        const int due1 = scalar(m_target, dueR.arg(1)), due2 = scalar(m_target, dueR.arg(2));
        QVERIFY2(due1 >= 300 && due2 >= 300, qPrintable(QStringLiteral("%1 %2").arg(due1).arg(due2)));
        const auto [one, two] = together({QStringLiteral("mass-inspect"), m_target, QStringLiteral("--date"), QStringLiteral("31.12.2026"),
                                          QStringLiteral("--firma"), QStringLiteral("1"), QStringLiteral("--kind"), QStringLiteral("R")},
                                         {QStringLiteral("mass-inspect"), m_target, QStringLiteral("--date"), QStringLiteral("31.12.2026"),
                                          QStringLiteral("--firma"), QStringLiteral("2"), QStringLiteral("--kind"), QStringLiteral("R")},
                                         QProcessEnvironment::systemEnvironment());
        const int due[] = {due1, due2};
        int i = 0;
        for (const Run &r : {one, two}) {
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
            QVERIFY2(!(r.out + r.err).contains(QStringLiteral("locked")), qPrintable(r.out + r.err));
            QCOMPARE(printedCount(r.out, QStringLiteral("Zapsáno revizí:")), due[i++]);
        }
        const QString stored = QStringLiteral("select count(*) from revize r join basic b on b.PORADI = r.PORADI and b.DRUH = r.DRUH "
                                              "where r.DATUM = '2026-12-31' and b.Firma = %1");
        QCOMPARE(scalar(m_target, stored.arg(1)), due1);
        QCOMPARE(scalar(m_target, stored.arg(2)), due2);
    }
};

QTEST_GUILESS_MAIN(TstConcurrentWriters)
#include "tst_concurrentwriters.moc"
