/*
 * Rewrites the application's query text for the open engine. tokenize splits the text into tokens,
 * keeping spaces and comments so that the output keeps its layout. qualifyAmbiguousColumns then
 * prefixes column names shared by several tables of a plain "from" list. translateSql walks the
 * tokens. It turns each :name parameter into a positional ? with its name recorded in order, drops
 * ".DB" table suffixes and decides whether double-quoted text is a table, a column or a string
 * value. It also rewrites date-column arithmetic into the engine's form. fieldTypeFromDecl maps a
 * declared column type to FieldType, and schemaDdl spells a neutral schema's type words for either
 * engine.
 */
#include "sqltranslate.h"
#include "db.h"

#include <QRegularExpression>
#include <QSet>

namespace tz::db {
namespace {

// String and Quoted hold the body without its quotes, with doubled quotes already undone; Param
// holds the name without its colon.
enum class Tok { Space, Ident, Number, String, Quoted, Param, Punct, Comment };

struct Token
{
    Tok kind;
    QString text;
};

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// A '$' may continue an identifier but not start one.
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QVector<Token> tokenize(const QString &s)
{
    QVector<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s.at(i).isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            // The comment stops before the newline, which becomes the next Space token.
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
            out.push_back({Tok::Comment, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Inside quotes a doubled quote character stands for one, so 'it''s' gives the body
            // it's; an unterminated quote takes the rest of the text as its body.
            ++i;
            QString body;
            while (i < n) {
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        body += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                body += s.at(i++);
            }
            out.push_back({c == QLatin1Char('\'') ? Tok::String : Tok::Quoted, body});
        } else if (c == QLatin1Char(':') && i + 1 < n && identStart(s.at(i + 1))
                   && !(i > 0 && s.at(i - 1) == QLatin1Char(':'))) {
            ++i;
            while (i < n && identPart(s.at(i)))
                ++i;
            out.push_back({Tok::Param, s.mid(start + 1, i - start - 1)});
        } else if (identStart(c)) {
            while (i < n && identPart(s.at(i)))
                ++i;
            out.push_back({Tok::Ident, s.mid(start, i - start)});
        } else if (c.isDigit()) {
            // Digits and dots run together, so 1.5 is one Number token.
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                ++i;
            out.push_back({Tok::Number, s.mid(start, i - start)});
        } else {
            // two-character operators stay together
            if (i + 1 < n) {
                const QString two = s.mid(i, 2);
                if (two == QLatin1String("<=") || two == QLatin1String(">=") || two == QLatin1String("<>")
                    || two == QLatin1String("!=") || two == QLatin1String("||") || two == QLatin1String("::")) {
                    out.push_back({Tok::Punct, two});
                    i += 2;
                    continue;
                }
            }
            out.push_back({Tok::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

// Re-quotes a value in single quotes, doubling any inner quote, which reverses what tokenize
// undid.
QString sqlString(const QString &v)
{
    QString e = v;
    e.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

// Keywords that end the operand of a date addition when met outside parentheses.
bool isStopWord(const QString &w)
{
    static const QStringList stops = {"where", "from", "and", "or", "order", "group", "having",
                                      "union", "set", "values", "into", "limit", "not", "is"};
    return stops.contains(w.toLower());
}

// Case-insensitive: "basic.DB" and "basic.db" both give basic.
QString stripDb(const QString &name)
{
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return name.left(name.size() - 3);
    return name;
}

bool isWord(const Token &t, const char *w)
{
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

bool isSignificant(const Token &t) { return t.kind != Tok::Space && t.kind != Tok::Comment; }

// A query over several tables names a column that more than one of them has
// without its table ("where firma=:firma and druh=:druh" over revize and
// basic), which the engine refuses as ambiguous. Such a name is given the
// first table of the "from" list that has the column, the table the text
// means. Only plain queries are touched: one "select" with one "from" list of
// tables (optionally with aliases). In "order by" a name given to a result
// column with "as" stays as it is; the engine matches only such names to the
// result columns, so any other shared column is qualified there too.
void qualifyAmbiguousColumns(QVector<Token> &toks, const Database &db)
{
    // Indexes of the significant tokens; the k and n positions below count in this list, not in
    // toks.
    QVector<int> sig;
    for (int i = 0; i < toks.size(); ++i)
        if (isSignificant(toks[i]))
            sig << i;
    if (sig.isEmpty() || !isWord(toks[sig[0]], "select"))
        return;
    int fromPos = -1;
    // A second "from", or any later "select", "union" or "join", abandons the whole pass, so
    // subqueries are never touched.
    for (int k = 0; k < sig.size(); ++k) {
        const Token &t = toks[sig[k]];
        if (isWord(t, "from") || isWord(t, "select") || isWord(t, "union") || isWord(t, "join")) {
            if (isWord(t, "select") && k == 0)
                continue;
            if (!isWord(t, "from") || fromPos >= 0)
                return;   // a subquery, union or join: left as written
            fromPos = k;
        }
    }
    if (fromPos < 0)
        return;
    // the "from" list: table [[as] alias], ...
    struct Source
    {
        const TableInfo *table;
        QString qualifier;
    };
    QVector<Source> sources;
    int k = fromPos + 1;
    auto clauseEnd = [](const Token &t) {
        for (const char *w : {"where", "group", "order", "having", "limit"})
            if (isWord(t, w))
                return true;
        return t.kind == Tok::Punct && t.text == QLatin1String(";");
    };
    // Any token in the list that is not a plain or quoted name, or a table the database does not
    // know, abandons the pass.
    while (k < sig.size() && !clauseEnd(toks[sig[k]])) {
        const Token &name = toks[sig[k]];
        if (name.kind != Tok::Ident && name.kind != Tok::Quoted)
            return;
        QString tableName = name.text;
        ++k;
        // "basic.DB"
        if (k + 1 < sig.size() && toks[sig[k]].text == QLatin1String(".") && isWord(toks[sig[k + 1]], "db"))
            k += 2;
        const TableInfo *ti = db.table(tableName);
        if (!ti)
            return;
        QString qualifier = stripDb(tableName);
        if (k < sig.size() && isWord(toks[sig[k]], "as"))
            ++k;
        // A clause keyword after the table is not taken as its alias, so "from a, b where" keeps a
        // and b as their own qualifiers.
        if (k < sig.size() && toks[sig[k]].kind == Tok::Ident && !clauseEnd(toks[sig[k]]))
            qualifier = toks[sig[k++]].text;
        sources.push_back({ti, qualifier});
        if (k < sig.size() && toks[sig[k]].text == QLatin1String(","))
            ++k;
        else if (k < sig.size() && !clauseEnd(toks[sig[k]]))
            return;
    }
    // With a single table no column can be ambiguous.
    if (sources.size() < 2)
        return;
    const int fromEnd = k;
    // Table names and aliases, lowered, are themselves never qualified.
    QSet<QString> qualifiers;
    for (const Source &s : std::as_const(sources))
        qualifiers.insert(s.qualifier.toLower());
    // names the select list gives its columns
    QSet<QString> aliases;
    // The select list runs from the word after "select" up to "from"; each word after "as" there
    // names a result column.
    for (int n = 1; n + 1 < fromPos; ++n)
        if (isWord(toks[sig[n]], "as"))
            aliases.insert(toks[sig[n + 1]].text.toLower());
    bool inOrder = false;
    // Tokens of the "from" list are skipped; "order by" switches on alias matching, and "limit"
    // switches it off again.
    for (int n = 1; n < sig.size(); ++n) {
        if (n >= fromPos && n < fromEnd)
            continue;
        Token &t = toks[sig[n]];
        if (isWord(t, "order") && n + 1 < sig.size() && isWord(toks[sig[n + 1]], "by"))
            inOrder = true;
        else if (isWord(t, "limit"))
            inOrder = false;
        if (t.kind != Tok::Ident || qualifiers.contains(t.text.toLower()) || (inOrder && aliases.contains(t.text.toLower())))
            continue;
        const Token &prev = toks[sig[n - 1]];
        // A name after "." is already qualified, one after "as" is being declared, one before "."
        // is a qualifier and one before "(" is a function.
        if (prev.text == QLatin1String(".") || isWord(prev, "as"))
            continue;
        if (n + 1 < sig.size() && (toks[sig[n + 1]].text == QLatin1String(".") || toks[sig[n + 1]].text == QLatin1String("(")))
            continue;
        const Source *first = nullptr;
        int having = 0;
        // Keywords pass unchanged because no table lists them as columns. Only a name that at
        // least two tables have is changed, so "firma" over revize and basic becomes revize.firma
        // when revize comes first.
        for (const Source &s : std::as_const(sources))
            if (s.table->column(t.text)) {
                if (!first)
                    first = &s;
                ++having;
            }
        if (having > 1)
            t.text = first->qualifier + QLatin1Char('.') + t.text;
    }
}

} // namespace

TranslatedSql translateSql(const QString &sql, const Database &db)
{
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    QVector<Token> toks = tokenize(sql);
    // Qualification runs first and leaves revize.firma as a single Ident token; the section after
    // the last dot below still finds the column name in it.
    qualifyAmbiguousColumns(toks, db);
    TranslatedSql out;
    QString &t = out.text;

    // Returns toks.size() when only spaces and comments follow.
    auto nextSignificant = [&](int from) {
        for (int k = from; k < toks.size(); ++k)
            if (toks[k].kind != Tok::Space && toks[k].kind != Tok::Comment)
                return k;
        return int(toks.size());
    };

    for (int i = 0; i < toks.size(); ++i) {
        const Token &tk = toks[i];
        switch (tk.kind) {
        case Tok::Param:
            // Each occurrence gets its own ?, so ":d ... :d" records params [d, d] in text order.
            t += QLatin1Char('?');
            out.params << tk.text;
            break;
        case Tok::Quoted: {
            // A name ending in .db or naming a table becomes the bare table name. A column name
            // stays bare on PostgreSQL and double-quoted on the other engine, and any other text
            // becomes a single-quoted value, so "ABC" gives 'ABC'.
            const QString name = stripDb(tk.text);
            if (tk.text.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) || db.hasTable(name))
                t += name;
            else if (db.isColumnName(name))
                t += pg ? name : QLatin1Char('"') + name + QLatin1Char('"');
            else
                t += sqlString(tk.text); // a string value written in double quotes
            break;
        }
        case Tok::String:
            t += sqlString(tk.text);
            break;
        case Tok::Ident: {
            // table.DB -> table
            int j = nextSignificant(i + 1);
            // Only a dot written directly after the name (j == i + 1) and a known table are
            // dropped; i then moves past the DB token.
            if (j + 1 < toks.size() && toks[j].text == QLatin1String(".") && j == i + 1
                && toks[j + 1].kind == Tok::Ident && toks[j + 1].text.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0
                && db.hasTable(tk.text)) {
                t += tk.text;
                i = j + 1;
                break;
            }
            // [qualifier.]datecolumn + days  ->  a date again
            QString ident = tk.text;
            int last = i;
            // qualifier.column is read as one name only when the dot follows without spaces.
            if (j == i + 1 && j + 1 < toks.size() && toks[j].text == QLatin1String(".")
                && toks[j + 1].kind == Tok::Ident) {
                ident = tk.text + QLatin1Char('.') + toks[j + 1].text;
                last = j + 1;
            }
            const QString column = ident.section(QLatin1Char('.'), -1);
            const int op = nextSignificant(last + 1);
            if (db.isDateColumn(column) && op < toks.size()
                && (toks[op].text == QLatin1String("+") || toks[op].text == QLatin1String("-"))) {
                // the operand runs to the next comma, closing parenthesis or keyword at depth 0
                int depth = 0;
                int k = op + 1;
                QString operand;
                // The operand keeps its parameters in text order and re-quotes its strings, so the
                // params list stays aligned with the ? marks.
                for (; k < toks.size(); ++k) {
                    const Token &o = toks[k];
                    if (o.kind == Tok::Punct && o.text == QLatin1String("("))
                        ++depth;
                    else if (o.kind == Tok::Punct && o.text == QLatin1String(")")) {
                        if (depth == 0)
                            break;
                        --depth;
                    } else if (depth == 0 && ((o.kind == Tok::Punct && (o.text == QLatin1String(",") || o.text == QLatin1String(";")))
                                              || (o.kind == Tok::Ident && isStopWord(o.text))))
                        break;
                    if (o.kind == Tok::Param) {
                        operand += QLatin1Char('?');
                        out.params << o.text;
                    } else if (o.kind == Tok::String) {
                        operand += sqlString(o.text);
                    } else {
                        operand += o.text;
                    }
                }
                const QString sign = toks[op].text;
                const QString days = operand.trimmed();
                // An empty operand leaves no addition to rewrite.
                if (days.isEmpty()) {
                    t += ident;
                    break;
                }
                // E.g. DAT_PLAN_1 + :dny gives (DAT_PLAN_1 + (?)::integer) on PostgreSQL and
                // tz_adddays(DAT_PLAN_1, (?)) otherwise. A minus gives tz_adddays(DAT_PLAN_1,
                // -(?)), negating the whole parenthesised operand.
                if (pg)
                    t += QStringLiteral("(%1 %2 (%3)::integer)").arg(ident, sign, days);
                else
                    t += QStringLiteral("tz_adddays(%1, %2(%3))").arg(ident, sign == QLatin1String("-") ? QStringLiteral("-") : QString(), days);
                // keep the whitespace that ended the operand
                int back = k - 1;
                while (back > op && toks[back].kind == Tok::Space)
                    --back;
                for (int s = back + 1; s < k; ++s)
                    t += toks[s].text;
                i = k - 1;
                break;
            }
            // a fixed-width text column would be padded with blanks by PostgreSQL
            if (pg && tk.text.compare(QLatin1String("char"), Qt::CaseInsensitive) == 0 && op < toks.size()
                && toks[op].text == QLatin1String("(")) {
                t += QStringLiteral("varchar");
                break;
            }
            t += tk.text;
            break;
        }
        default:
            t += tk.text;
        }
    }
    return out;
}

void fieldTypeFromDecl(const QString &declIn, int &size, FieldType &type)
{
    // size is the first "(n)" in the declaration, else 0; "varchar(40)" gives String with size 40.
    const QString decl = declIn.trimmed().toLower();
    size = 0;
    static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
    const auto m = width.match(decl);
    if (m.hasMatch())
        size = m.captured(1).toInt();
    // The order of the tests matters: "smallint" and "int2" are caught before the looser
    // contains("int") test, which makes "bigint" Integer. "memo text" and "graphic blob" are the
    // spellings schemaDdl writes for the non-PostgreSQL engine, and any declaration not matched is
    // Unknown.
    if (decl.startsWith(QLatin1String("varchar")) || decl.startsWith(QLatin1String("char"))
        || decl.startsWith(QLatin1String("character")) || decl.startsWith(QLatin1String("nvarchar")))
        type = FieldType::String;
    else if (decl == QLatin1String("memo text") || decl == QLatin1String("text"))
        type = FieldType::Memo;
    else if (decl == QLatin1String("graphic blob"))
        type = FieldType::Graphic;
    else if (decl == QLatin1String("blob") || decl == QLatin1String("bytea"))
        type = FieldType::Blob;
    else if (decl == QLatin1String("smallint") || decl == QLatin1String("int2"))
        type = FieldType::SmallInt;
    else if (decl.contains(QLatin1String("int")) || decl == QLatin1String("serial"))
        type = FieldType::Integer;
    else if (decl == QLatin1String("float") || decl.startsWith(QLatin1String("double")) || decl == QLatin1String("real")
             || decl.startsWith(QLatin1String("numeric")) || decl.startsWith(QLatin1String("float")))
        type = FieldType::Float;
    else if (decl == QLatin1String("date"))
        type = FieldType::Date;
    else if (decl == QLatin1String("boolean") || decl == QLatin1String("bool"))
        type = FieldType::Boolean;
    else
        type = FieldType::Unknown;
}

QString schemaDdl(const QString &neutral, bool postgres)
{
    QString s = neutral;
    static const QRegularExpression str(QStringLiteral("\\bSTRING\\((\\d+)\\)"));
    // STRING(n) becomes varchar(n) for both engines before the other words are replaced.
    s.replace(str, QStringLiteral("varchar(\\1)"));
    // Matching is case-sensitive and on whole words, so only the upper-case neutral words are
    // replaced, never column names that merely contain them.
    auto rep = [&s](const char *from, const char *to) {
        s.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(from))), QLatin1String(to));
    };
    if (postgres) {
        // "AUTOINC primary key" must be replaced before the bare AUTOINC, or the serial column
        // would lose its primary key form. E.g. "ID AUTOINC primary key" gives "ID serial primary
        // key".
        rep("AUTOINC primary key", "serial primary key");
        rep("AUTOINC", "serial");
        rep("FLOAT", "double precision");
        rep("MEMO", "text");
        // GRAPHIC and BLOB both become bytea, which fieldTypeFromDecl reads back as Blob, so
        // FieldType::Graphic comes back only from the other engine's "graphic blob".
        rep("GRAPHIC", "bytea");
        rep("BLOB", "bytea");
        rep("SMALLINT", "smallint");
        rep("INTEGER", "integer");
        rep("DATE", "date");
        rep("BOOLEAN", "boolean");
    } else {
        rep("AUTOINC primary key", "integer primary key");
        rep("AUTOINC", "integer");
        rep("FLOAT", "float");
        rep("MEMO", "memo text");
        rep("GRAPHIC", "graphic blob");
        rep("BLOB", "blob");
        rep("SMALLINT", "smallint");
        rep("INTEGER", "integer");
        rep("DATE", "date");
        rep("BOOLEAN", "boolean");
    }
    return s;
}

} // namespace tz::db
