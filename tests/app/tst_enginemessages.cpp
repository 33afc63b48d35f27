// Engine errors as the user reads them: the situations the program foresees
// (a key taken, a database locked by another workstation or read-only, a
// missing table or column, a full disk) in a Czech sentence without the
// engine's English; any other error with the engine's text below a Czech
// sentence. Through the engine itself, the command line, and the codes of
// PostgreSQL.
#include "datadir.h"
#include "dataset.h"
#include "db.h"
#include "processrun.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz::db;

// Each test function runs against its own SQLite database in the temporary directory. That
// database has the schema installed and one company, number 1, whose key the duplicate-insert row
// reuses.
class TstEngineMessages : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_dir;
    std::unique_ptr<Database> m_db;
    int m_run = 0;

private Q_SLOTS:
    void init()
    {
        // With the prefix increment the first directory is "1", and no two calls share a
        // directory.
        m_dir = m_tmp.filePath(QString::number(++m_run));
        QDir().mkpath(m_dir);
        m_db = std::make_unique<Database>(QStringLiteral("messages"));
        m_db->openSqlite(m_dir);
        installSchema(*m_db);
        // Company 1 must exist here: the "key taken" row inserts PCFir 1 again, and the update
        // rows change this row.
        m_db->exec("insert into firmy (PCFir, Firma) values (1, 'Alfa s.r.o.')");
    }
    // Closing the connection after each run means the next init() opens a new file. It also means
    // the command-line test finds no connection of this test still open.
    void cleanup() { m_db.reset(); }

    // Each row gives the setup, one statement that must fail, the situation the error must report,
    // and text both sentences must contain. The Czech text must always be in the user's sentence.
    // The English text must be in the engine's text, and may reach the user's sentence only for
    // Other.
    void engineSituations_data()
    {
        QTest::addColumn<QString>("situation"); // what the test arranges first
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("expected");      // EngineSituation
        QTest::addColumn<QString>("czech");     // part of the message
        QTest::addColumn<QString>("english");   // part of the engine's text; shown only for Other
        // Company 1 already exists, so inserting PCFir 1 again breaks the key. The sentence names
        // the table and the field.
        QTest::newRow("key taken") << "" << "insert into firmy (PCFir, Firma) values (1, 'Beta')"
                                   << int(EngineSituation::KeyViolation)
                                   << "záznam se stejným klíčem již existuje (tabulka firmy, pole PCFir)"
                                   << "UNIQUE constraint failed";
        QTest::newRow("missing table") << "" << "select * from nowhere" << int(EngineSituation::MissingTable)
                                       << "V databázi chybí tabulka nowhere" << "no such table";
        QTest::newRow("missing column") << "" << "select nonsense from firmy" << int(EngineSituation::MissingColumn)
                                        << "V databázi chybí sloupec nonsense" << "no such column";
        // The update is valid. It fails only because the "readonly" setup first makes this
        // connection refuse writes.
        QTest::newRow("read-only database") << "readonly" << "update firmy set Firma = 'Gama' where PCFir = 1"
                                            << int(EngineSituation::ReadOnly) << "Do databáze nelze zapisovat"
                                            << "readonly database";
        // The "locked" setup lets a second connection hold an uncommitted update on the same file.
        // This connection is told not to wait, so its update fails at once.
        QTest::newRow("locked by another workstation") << "locked" << "update firmy set Firma = 'Gama' where PCFir = 1"
                                                       << int(EngineSituation::Busy)
                                                       << "Databázi právě používá jiná stanice nebo jiný program"
                                                       << "database is locked";
        // The setup caps the file at its current page count. A 256 KiB value needs new pages, so
        // the insert cannot be stored.
        QTest::newRow("disk full") << "full" << "insert into prilohy (ID, x, jmeno, ZALOHA) values (1, 1, 'a.bin', :blob)"
                                   << int(EngineSituation::DiskFull) << "Na disku s databází není volné místo"
                                   << "database or disk is full";
        // Invalid SQL is not a foreseen situation. Its sentence is a general Czech one, followed
        // by the engine's own text.
        QTest::newRow("not foreseen") << "" << "select from where" << int(EngineSituation::Other)
                                      << "Chybný příkaz SQL" << "syntax error";
    }
    void engineSituations()
    {
        QFETCH(QString, situation);
        QFETCH(QString, statement);
        QFETCH(int, expected);
        QFETCH(QString, czech);
        QFETCH(QString, english);
        // Only the "locked" row creates this second connection. It must stay alive until the
        // failing statement has run, so it is declared outside the branches.
        std::unique_ptr<Database> other;
        if (situation == QLatin1String("readonly")) {
            m_db->exec("pragma query_only = 1");
        } else if (situation == QLatin1String("locked")) {
            // another workstation writes; this one does not wait for it
            other = std::make_unique<Database>(QStringLiteral("other"));
            other->openSqlite(m_dir);
            // The open transaction and its uncommitted update hold the write lock on the file
            // until the rollback at the end of this function.
            other->begin(true);
            other->exec("update firmy set Firma = 'Delta' where PCFir = 1");
            // With a busy timeout of 0, SQLite reports "database is locked" at once instead of
            // retrying until the other connection lets go.
            m_db->exec("pragma busy_timeout = 0");
        } else if (situation == QLatin1String("full")) {
            // The page count is read first, so the cap below equals what the file already uses and
            // leaves no room to grow.
            const int pages = m_db->scalar("pragma page_count").toInt();
            m_db->exec(QStringLiteral("pragma max_page_count = %1").arg(pages));
        }
        try {
            // The same parameters go with every row, and only the disk-full statement names :blob.
            // Reaching QFAIL means the statement succeeded, which every row treats as a failure.
            m_db->exec(statement, Params{{"blob", QByteArray(256 * 1024, 'x')}});
            QFAIL("no error");
        } catch (const Error &e) {
            // The situation is compared as an int because the data column holds EngineSituation as
            // an int.
            QCOMPARE(int(e.situation()), expected);
            QVERIFY2(e.userText().contains(czech), qPrintable(e.userText()));
            // the engine's own words stay for the log
            QVERIFY2(e.engineText().contains(english, Qt::CaseInsensitive), qPrintable(e.engineText()));
            // The engine's English must reach the user's sentence for Other and only for Other.
            // For a foreseen situation it stays in engineText() alone.
            QCOMPARE(e.userText().contains(english, Qt::CaseInsensitive), expected == int(EngineSituation::Other));
            // For Other the Czech sentence comes first and the engine's text follows it. For "not
            // foreseen", "Chybný příkaz SQL" must come before "syntax error".
            if (expected == int(EngineSituation::Other))
                QVERIFY2(e.userText().indexOf(czech) < e.userText().indexOf(english, 0, Qt::CaseInsensitive), qPrintable(e.userText()));
        }
        // Rolling back releases the second connection's lock before the connection is destroyed at
        // the end of this scope.
        if (other)
            other->rollback();
    }

    // A list read through the engine's own interface says the same.
    void listOverAMissingTable()
    {
        // The Dataset runs its query on the test's open connection. Its failure must carry the
        // same situation and sentence as a direct exec.
        Dataset ds(m_db.get());
        ds.setSql(QStringLiteral("select * from nowhere"));
        try {
            ds.open();
            QFAIL("no error");
        } catch (const Error &e) {
            QCOMPARE(e.situation(), EngineSituation::MissingTable);
            QVERIFY2(e.userText().contains(QStringLiteral("V databázi chybí tabulka nowhere")), qPrintable(e.userText()));
            // As with exec, the engine's English stays out of the sentence meant for the user.
            QVERIFY2(!e.userText().contains(QStringLiteral("no such table")), qPrintable(e.userText()));
        }
    }

    // The command line prints the same sentences.
    void commandLine_data()
    {
        // Each row is one statement that must fail when the command-line program runs it against
        // the test's directory.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("czech");
        QTest::addColumn<QString>("english");
        QTest::newRow("key taken") << "insert into firmy (PCFir, Firma) values (1, 'Beta')"
                                   << "záznam se stejným klíčem již existuje" << "UNIQUE constraint";
        QTest::newRow("missing table") << "delete from nowhere" << "V databázi chybí tabulka nowhere" << "no such table";
    }
    void commandLine()
    {
        QFETCH(QString, statement);
        QFETCH(QString, czech);
        QFETCH(QString, english);
        // The test's own connection is closed first, so the command-line process is the only one
        // using the database file.
        m_db.reset();
        // The arguments are the "sql" command, the database directory and the statement. Run
        // carries the exit code and the error output.
        const Run r = runProcess(QStringLiteral(TAVOZZ_CLI), {QStringLiteral("sql"), m_dir, statement});
        // Exit code 1 marks the failure. The Czech sentence appears on the error output without
        // the engine's English.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(czech), qPrintable(r.err));
        QVERIFY2(!r.err.contains(english), qPrintable(r.err));
    }

    // PostgreSQL's codes (SQLSTATE) and texts, and SQLite's extended codes.
    void codes_data()
    {
        // Each row feeds explainEngineError a code and an engine text directly, with no database
        // involved. An empty czech column is expected only for Other, whose sentence is empty.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("czech");
        // The field list comes from the DETAIL line, not from the constraint name: "Key (poradi,
        // datum)" gives "(pole poradi, datum)".
        QTest::newRow("pg unique") << "23505"
                                   << "ERROR:  duplicate key value violates unique constraint \"revize_pkey\"\n"
                                      "DETAIL:  Key (poradi, datum)=(1, 2026-01-10) already exists."
                                   << int(EngineSituation::KeyViolation) << "(pole poradi, datum)";
        // The column name is taken from the quoted name in the text, here "firma".
        QTest::newRow("pg not null") << "23502" << "null value in column \"firma\" of relation \"basic\" violates not-null constraint"
                                     << int(EngineSituation::MissingValue) << "Povinný údaj není vyplněn (pole firma)";
        QTest::newRow("pg foreign key") << "23503" << "update or delete violates foreign key constraint"
                                        << int(EngineSituation::ForeignKey) << "svázán s jinými záznamy";
        QTest::newRow("pg lock not available") << "55P03" << "could not obtain lock on row" << int(EngineSituation::Busy)
                                               << "Databázi právě používá jiná stanice";
        // A deadlock is reported as Busy, the same situation as a lock that cannot be obtained.
        QTest::newRow("pg deadlock") << "40P01" << "deadlock detected" << int(EngineSituation::Busy) << "uzamčena";
        QTest::newRow("pg statement timeout") << "57014" << "canceling statement due to statement timeout"
                                              << int(EngineSituation::Timeout) << "časovém limitu";
        QTest::newRow("pg read-only") << "25006" << "cannot execute INSERT in a read-only transaction"
                                      << int(EngineSituation::ReadOnly) << "Do databáze nelze zapisovat";
        QTest::newRow("pg missing table") << "42P01" << "relation \"nowhere\" does not exist"
                                          << int(EngineSituation::MissingTable) << "V databázi chybí tabulka nowhere";
        QTest::newRow("pg missing column") << "42703" << "column \"nonsense\" does not exist"
                                           << int(EngineSituation::MissingColumn) << "chybí sloupec nonsense";
        QTest::newRow("pg disk full") << "53100" << "could not extend file: No space left on device"
                                      << int(EngineSituation::DiskFull) << "není volné místo";
        QTest::newRow("pg permission") << "42501" << "permission denied for table basic"
                                       << int(EngineSituation::NoPermission) << "nemá k této akci na serveru oprávnění";
        QTest::newRow("pg too long") << "22001" << "value too long for type character varying(10)"
                                     << int(EngineSituation::ValueTooLong) << "příliš dlouhá";
        QTest::newRow("pg connection") << "08006" << "server closed the connection unexpectedly"
                                       << int(EngineSituation::ConnectionLost) << "Spojení s databázovým serverem";
        // A syntax error is Other. Its sentence is empty, as the last check of codes() requires.
        QTest::newRow("pg syntax") << "42601" << "syntax error at or near \"from\"" << int(EngineSituation::Other) << "";
        // The fields come from the "table.column" pairs after the colon. "revize.PORADI,
        // revize.DATUM" gives the table once and both fields: "(tabulka revize, pole PORADI,
        // DATUM)".
        QTest::newRow("sqlite unique (extended)") << "2067" << "UNIQUE constraint failed: revize.PORADI, revize.DATUM"
                                                  << int(EngineSituation::KeyViolation) << "(tabulka revize, pole PORADI, DATUM)";
        QTest::newRow("sqlite not null") << "19" << "NOT NULL constraint failed: basic.FIRMA"
                                         << int(EngineSituation::MissingValue) << "(tabulka basic, pole FIRMA)";
        QTest::newRow("sqlite busy") << "5" << "database is locked" << int(EngineSituation::Busy) << "uzamčena";
        QTest::newRow("sqlite readonly") << "8" << "attempt to write a readonly database" << int(EngineSituation::ReadOnly)
                                         << "jen pro čtení";
        QTest::newRow("sqlite full") << "13" << "database or disk is full" << int(EngineSituation::DiskFull) << "není volné místo";
        QTest::newRow("sqlite not a database") << "26" << "file is not a database" << int(EngineSituation::NotADatabase)
                                               << "poškozen";
        QTest::newRow("sqlite cannot open") << "14" << "unable to open database file" << int(EngineSituation::CannotOpen)
                                            << "nelze otevřít";
        // This row and the next two share code "1", so the text alone decides between missing
        // table, missing column and Other. The "main." prefix is dropped, and the table name is
        // followed by a full stop.
        QTest::newRow("sqlite missing table in main") << "1" << "no such table: main.basic"
                                                      << int(EngineSituation::MissingTable) << "chybí tabulka basic.";
        // In "table basic has no column named XYZ" the table comes before the column. The sentence
        // names both.
        QTest::newRow("sqlite insert into a missing column") << "1" << "table basic has no column named XYZ"
                                                             << int(EngineSituation::MissingColumn) << "sloupec XYZ tabulky basic";
        QTest::newRow("sqlite other") << "1" << "near \"from\": syntax error" << int(EngineSituation::Other) << "";
        // With no code at all, the PostgreSQL wording of a duplicate key is still recognised from
        // the text.
        QTest::newRow("no code, pg text") << "" << "duplicate key value violates unique constraint"
                                          << int(EngineSituation::KeyViolation) << "stejným klíčem";
    }
    void codes()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(QString, czech);
        // Only the explanation is checked here: its situation and its Czech sentence. No exception
        // is thrown or caught.
        const EngineExplanation e = explainEngineError(code, text);
        QCOMPARE(int(e.situation), expected);
        QVERIFY2(e.sentence.contains(czech), qPrintable(e.sentence));
        // The sentence is empty exactly for Other. For every foreseen situation it is filled in.
        QCOMPARE(e.sentence.isEmpty(), expected == int(EngineSituation::Other));
    }
};

QTEST_MAIN(TstEngineMessages)
#include "tst_enginemessages.moc"
