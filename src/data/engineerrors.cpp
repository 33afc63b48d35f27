/*
 * Turns an engine error code and text into an EngineSituation and a Czech sentence for the user.
 * explainEngineError tells the engine by the code's form: a five-character state goes to
 * explainPostgres, which matches exact states and two state classes; anything else goes to
 * explainSqlite, which tests the primary code and the lower-cased text side by side, so a message
 * without a number is still recognised. Columns and table names are cut out of the text by regular
 * expressions and put into the sentences. Anything not matched gets a default explanation.
 */
#include "engineerrors.h"

#include <QRegularExpression>
#include <QStringList>

namespace tz::db {

namespace {

// Empty when the text does not match or the pattern has no capture group; the expression is built
// again on each call.
QString firstMatch(const QString &text, const QString &pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// "revize.PORADI, revize.DATUM" -> " (tabulka revize, pole PORADI, DATUM)"
QString sqliteColumns(const QString &list)
{
    if (list.isEmpty())
        return {};
    QString table;
    QStringList columns;
    // A part "table.column" sets the table and adds the column; a part with no dot, or with the
    // dot first, is a column as a whole. The table shown is the last one seen. A list of commas
    // only gives an empty detail, leaving the sentence without parentheses.
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const int dot = p.indexOf(u'.');
        if (dot > 0) {
            table = p.left(dot);
            columns << p.mid(dot + 1);
        } else {
            columns << p;
        }
    }
    if (columns.isEmpty())
        return {};
    const QString cols = QStringLiteral("pole ") + columns.join(QStringLiteral(", "));
    return table.isEmpty() ? QStringLiteral(" (%1)").arg(cols) : QStringLiteral(" (tabulka %1, %2)").arg(table, cols);
}

// Both "main.revize" (any letter case) and "\"revize\"" become revize.
QString bareTable(QString name)
{
    name.remove(u'"');
    if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
        name = name.mid(5);
    return name;
}

// The detail is appended as given, with its leading space; an empty one leaves the sentence plain.
QString keySentence(const QString &detail)
{
    return QStringLiteral("Porušení klíče: záznam se stejným klíčem již existuje%1. Změna nebyla uložena.").arg(detail);
}

QString missingValueSentence(const QString &detail)
{
    return QStringLiteral("Povinný údaj není vyplněn%1. Změna nebyla uložena.").arg(detail);
}

QString foreignKeySentence()
{
    return QStringLiteral("Záznam je svázán s jinými záznamy (odkazují na něj, nebo odkazuje na záznam, který neexistuje). "
                          "Změna nebyla uložena.");
}

QString timeoutSentence()
{
    return QStringLiteral("Databázový server příkaz v časovém limitu nedokončil a zrušil jej (statement_timeout). "
                          "Akce nebyla provedena; zkuste ji znovu, nebo požádejte správce serveru o kontrolu.");
}

QString busySentence()
{
    return QStringLiteral("Databázi právě používá jiná stanice nebo jiný program (databáze je uzamčena). "
                          "Zkuste akci za chvíli znovu.");
}

QString readOnlySentence()
{
    return QStringLiteral("Do databáze nelze zapisovat: je otevřena jen pro čtení (databázový soubor nebo jeho složka "
                          "nemá právo zápisu, nebo server dovoluje jen čtení). Změna nebyla uložena.");
}

// An empty name, when the text named no table, becomes a general phrase so the sentence stays
// whole; missingColumnSentence does the same.
QString missingTableSentence(const QString &table)
{
    return QStringLiteral("V databázi chybí tabulka %1. Databáze je neúplná nebo pochází z jiného programu; "
                          "obnovte data z archivu.")
        .arg(table.isEmpty() ? QStringLiteral("potřebná programem") : table);
}

QString missingColumnSentence(const QString &column)
{
    return QStringLiteral("V databázi chybí sloupec %1. Databáze je neúplná nebo pochází z jiného programu; "
                          "obnovte data z archivu.")
        .arg(column.isEmpty() ? QStringLiteral("potřebný programem") : column);
}

QString diskFullSentence()
{
    return QStringLiteral("Na disku s databází není volné místo. Uvolněte místo na disku a akci opakujte; "
                          "změna nebyla uložena.");
}

QString notADatabaseSentence()
{
    return QStringLiteral("Databázový soubor je poškozen nebo není databází tohoto programu. Obnovte data z archivu.");
}

QString cannotOpenSentence()
{
    return QStringLiteral("Databázový soubor nelze otevřít: chybí, nebo k jeho složce nemáte přístup.");
}

QString noPermissionSentence()
{
    return QStringLiteral("Uživatel databáze nemá k této akci na serveru oprávnění. Požádejte správce serveru o přidělení práv.");
}

QString tooLongSentence()
{
    return QStringLiteral("Hodnota je pro své pole příliš dlouhá nebo příliš velká. Změna nebyla uložena.");
}

QString connectionSentence()
{
    return QStringLiteral("Spojení s databázovým serverem bylo přerušeno. Zkontrolujte síť a otevřete databázi znovu.");
}

EngineExplanation make(EngineSituation s, const QString &sentence)
{
    return EngineExplanation{s, sentence};
}

// The constraint branch comes first, then locks, read-only, full disk, damage, opening and size,
// and last the text-only missing table and column. code & 0xff keeps the primary code: 2067 & 0xff
// is 19, as are 1555, 1299 and 787, so every constraint variant enters the first branch. Each code
// test has a text test beside it because explainEngineError passes 0 when no number came.
EngineExplanation explainSqlite(int code, const QString &text)
{
    const QString lower = text.toLower();
    const int primary = code & 0xff;
    // 19 constraint (2067 unique, 1555 primary key, 1299 not null, 787 foreign key)
    if (primary == 19 || lower.contains(QLatin1String("constraint failed"))) {
        // Key violations are tested before not-null and foreign key. "UNIQUE constraint failed:
        // revize.PORADI" gives the capture "revize.PORADI" and the detail " (tabulka revize, pole
        // PORADI)".
        if (lower.contains(QLatin1String("unique constraint")) || lower.contains(QLatin1String("primary key")) || code == 2067
            || code == 1555)
            return make(EngineSituation::KeyViolation,
                        keySentence(sqliteColumns(firstMatch(text, QStringLiteral("constraint failed:\\s*(.+)$")))));
        if (lower.contains(QLatin1String("not null")) || code == 1299)
            return make(EngineSituation::MissingValue,
                        missingValueSentence(sqliteColumns(firstMatch(text, QStringLiteral("constraint failed:\\s*(.+)$")))));
        if (lower.contains(QLatin1String("foreign key")) || code == 787)
            return make(EngineSituation::ForeignKey, foreignKeySentence());
        // An unrecognised constraint stops here with the default explanation instead of falling
        // through to the tests below.
        return {};
    }
    if (primary == 5 || primary == 6 || lower.contains(QLatin1String("database is locked"))
        || lower.contains(QLatin1String("table is locked")))
        return make(EngineSituation::Busy, busySentence());
    if (primary == 8 || lower.contains(QLatin1String("readonly database")))
        return make(EngineSituation::ReadOnly, readOnlySentence());
    if (primary == 13 || lower.contains(QLatin1String("database or disk is full")))
        return make(EngineSituation::DiskFull, diskFullSentence());
    if (primary == 26 || primary == 11 || lower.contains(QLatin1String("file is not a database"))
        || lower.contains(QLatin1String("disk image is malformed")))
        return make(EngineSituation::NotADatabase, notADatabaseSentence());
    if (primary == 14 || lower.contains(QLatin1String("unable to open database file")))
        return make(EngineSituation::CannotOpen, cannotOpenSentence());
    if (primary == 18 || lower.contains(QLatin1String("too big")))
        return make(EngineSituation::ValueTooLong, tooLongSentence());
    // Only the text tells a missing table; "no such table: main.revize" gives revize.
    if (lower.contains(QLatin1String("no such table")))
        return make(EngineSituation::MissingTable,
                    missingTableSentence(bareTable(firstMatch(text, QStringLiteral("no such table:\\s*(\\S+)")))));
    if (lower.contains(QLatin1String("no such column")))
        return make(EngineSituation::MissingColumn,
                    missingColumnSentence(firstMatch(text, QStringLiteral("no such column:\\s*(\\S+)"))));
    // "table revize has no column named X" gives the column "X tabulky revize"; without a match
    // the general phrase is used.
    if (lower.contains(QLatin1String("has no column named"))) {
        const QRegularExpression re(QStringLiteral("table (\\S+) has no column named (\\S+)"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(text);
        return make(EngineSituation::MissingColumn,
                    missingColumnSentence(m.hasMatch() ? m.captured(2) + QStringLiteral(" tabulky ") + m.captured(1) : QString()));
    }
    return {};
}

// "Key (poradi, datum)=(1, 2026-01-10) already exists." -> " (pole poradi, datum)"
QString postgresKey(const QString &text)
{
    const QString cols = firstMatch(text, QStringLiteral("Key \\(([^)]*)\\)"));
    return cols.isEmpty() ? QString() : QStringLiteral(" (pole %1)").arg(cols);
}

// States are compared exactly and case-sensitively; only a full disk and a lost connection match a
// whole class by the first two characters, so any state beginning with 53 counts as a full disk
// and any beginning with 08 as a lost connection. The four lock and conflict states all give the
// same advice to try again.
EngineExplanation explainPostgres(const QString &state, const QString &text)
{
    const QString cls = state.left(2);
    if (state == QLatin1String("23505"))
        return make(EngineSituation::KeyViolation, keySentence(postgresKey(text)));
    if (state == QLatin1String("23502")) {
        // A quoted column in the text, e.g. column "datum", gives the detail " (pole datum)".
        const QString column = firstMatch(text, QStringLiteral("column \"([^\"]+)\""));
        return make(EngineSituation::MissingValue,
                    missingValueSentence(column.isEmpty() ? QString() : QStringLiteral(" (pole %1)").arg(column)));
    }
    if (state == QLatin1String("23503"))
        return make(EngineSituation::ForeignKey, foreignKeySentence());
    if (state == QLatin1String("55P03") || state == QLatin1String("55006") || state == QLatin1String("40P01")
        || state == QLatin1String("40001"))
        return make(EngineSituation::Busy, busySentence());
    if (state == QLatin1String("57014"))
        return make(EngineSituation::Timeout, timeoutSentence());
    if (state == QLatin1String("25006"))
        return make(EngineSituation::ReadOnly, readOnlySentence());
    if (state == QLatin1String("42P01")) {
        const QString table = firstMatch(text, QStringLiteral("relation \"([^\"]+)\""));
        return make(EngineSituation::MissingTable, missingTableSentence(table));
    }
    if (state == QLatin1String("42703")) {
        const QString column = firstMatch(text, QStringLiteral("column \"([^\"]+)\""));
        return make(EngineSituation::MissingColumn, missingColumnSentence(column));
    }
    if (cls == QLatin1String("53"))
        return make(EngineSituation::DiskFull, diskFullSentence());
    if (state == QLatin1String("42501"))
        return make(EngineSituation::NoPermission, noPermissionSentence());
    if (state == QLatin1String("22001") || state == QLatin1String("22003"))
        return make(EngineSituation::ValueTooLong, tooLongSentence());
    if (cls == QLatin1String("08") || state == QLatin1String("57P01"))
        return make(EngineSituation::ConnectionLost, connectionSentence());
    return {};
}

} // namespace

// "23505" matches the state pattern and goes to PostgreSQL; "2067" (four characters) and an empty
// code do not. A code that is not a number is passed as 0, so SQLite matching then rests on the
// text alone.
EngineExplanation explainEngineError(const QString &nativeCode, const QString &engineText)
{
    const QString code = nativeCode.trimmed();
    // The pattern has no case option, so a state in lower-case letters goes the SQLite way.
    static const QRegularExpression sqlState(QStringLiteral("^[0-9A-Z]{5}$"));
    if (sqlState.match(code).hasMatch())
        return explainPostgres(code, engineText);
    bool ok = false;
    const int n = code.toInt(&ok);
    EngineExplanation e = explainSqlite(ok ? n : 0, engineText);
    // Reached only when the code was no number and no SQLite case matched: errors raised by the
    // driver itself carry no code, so the PostgreSQL texts "duplicate key" and "read-only
    // transaction" are tested here.
    if (!e.foreseen() && !ok) {
        // no code (an error raised by the driver): PostgreSQL's texts
        const QString lower = engineText.toLower();
        if (lower.contains(QLatin1String("duplicate key")))
            return make(EngineSituation::KeyViolation, keySentence(postgresKey(engineText)));
        if (lower.contains(QLatin1String("read-only transaction")))
            return make(EngineSituation::ReadOnly, readOnlySentence());
    }
    return e;
}

} // namespace tz::db
