/*
 * Turns the "Filtr" dialog's choices or a command-line condition into filter text for one column,
 * maps column titles to sort fields, and searches a column row by row. parseCommandCondition
 * splits the command text with a regular expression, finds the field and passes a ConditionInput
 * to buildCondition. buildCondition checks the relations and calls term for each part. term checks
 * numbers and dates against the field type and throws ConditionError with a user message when a
 * value does not fit. searchList moves the list's current row as it goes.
 */
#include "listtools.h"

#include "dates.h"

#include <QRegularExpression>

using tz::db::Dataset;
using tz::db::Field;
using tz::db::FieldType;

namespace tz::app {

namespace {

bool numericField(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float;
}

// A null test takes no value and ends with a space. A numeric value is checked with a comma read
// as a point but written as typed, so "2,5" stays "2,5". A date is parsed and rewritten as
// 'dd.MM.yyyy'. Any other value is taken from the raw argument rather than the trimmed one, with
// each quote doubled: O'Neil becomes 'O''Neil'.
QString term(const Field &f, const QString &relation, const QString &value)
{
    const QString rel = relation.trimmed().toUpper();
    if (isNullTest(rel))
        return f.name() + QLatin1Char(' ') + rel + QLatin1Char(' ');
    const QString v = value.trimmed();
    QString written;
    if (numericField(f.type())) {
        bool ok = false;
        QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw ConditionError(QStringLiteral("„%1“ není číslo (pole %2).").arg(v, f.label()));
        written = v;
    } else if (f.type() == FieldType::Date) {
        const QDate d = tz::parseDate(v);
        if (!d.isValid())
            throw ConditionError(QStringLiteral("„%1“ není platné datum (pole %2); zadejte je jako den.měsíc.rok.").arg(v, f.label()));
        written = QLatin1Char('\'') + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    } else {
        written = QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    return f.name() + QLatin1Char(' ') + rel + QLatin1Char(' ') + written;
}

} // namespace

QStringList conditionRelations()
{
    return {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
            QStringLiteral("<>"), QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL")};
}

QStringList conditionConnectors()
{
    return {QString(), QStringLiteral("A Zároveň"), QStringLiteral("Nebo"), QStringLiteral("A není"), QStringLiteral("Nebo není")};
}

bool isNullTest(const QString &relation)
{
    const QString r = relation.trimmed().toUpper();
    return r == QLatin1String("IS NULL") || r == QLatin1String("IS NOT NULL");
}

// Both relations are checked even when a part is not used. A part counts when it has a value or is
// a null test, and the second part is used only with connector 1 to 4; with connector 0 it is
// dropped. With both parts used, each is bracketed and joined: DELKA with "> 2", connector 1 and
// "<= 5" gives "(DELKA > 2) AND (DELKA <= 5)".
QString buildCondition(const Field &field, const ConditionInput &in)
{
    if (!conditionRelations().contains(in.relation1.trimmed().toUpper())
        || !conditionRelations().contains(in.relation2.trimmed().toUpper()))
        throw ConditionError(QStringLiteral("Neznámý vztah podmínky."));
    const bool first = !in.value1.trimmed().isEmpty() || isNullTest(in.relation1);
    const bool second = !in.value2.trimmed().isEmpty() || isNullTest(in.relation2);
    // Indexed by the connector, in the same order as conditionConnectors().
    static const char *const joins[] = {"", " AND ", " OR ", " AND NOT ", " OR NOT "};
    const bool joined = first && second && in.connector >= 1 && in.connector <= 4;
    QString out;
    if (first) {
        const QString t = term(field, in.relation1, in.value1);
        out = joined ? QLatin1Char('(') + t + QLatin1Char(')') : t;
    }
    if (second && in.connector >= 1 && in.connector <= 4) {
        if (joined)
            out += QLatin1String(joins[in.connector]);
        const QString t = term(field, in.relation2, in.value2);
        out += first ? QLatin1Char('(') + t + QLatin1Char(')') : t;
    }
    return out;
}

std::pair<QString, QString> parseCommandCondition(Dataset &list, const QString &text)
{
    // The first alternative matches a null test (groups 1 and 2), the second a comparison (groups
    // 3, 4 and 5). The column part stops before the first <, > or =, and the two-character
    // relations are listed before = and < so that "<=" is not split.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([^<>=]+?)\\s+(IS\\s+NOT\\s+NULL|IS\\s+NULL)\\s*$|^\\s*([^<>=]+?)\\s*(<=|>=|<>|=|<|>)\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw ConditionError(QStringLiteral("Podmínka „%1“ nemá tvar SLOUPEC VZTAH HODNOTA (vztahy =, <, >, <=, >=, <>, "
                                            "IS NULL, IS NOT NULL).")
                                 .arg(text));
    const bool nullTest = !m.captured(2).isEmpty();
    const QString column = nullTest ? m.captured(1).trimmed() : m.captured(3).trimmed();
    // The field name is tried first, then a title compared without regard to case.
    const Field *f = list.findField(column);
    for (int i = 0; i < list.fieldCount() && !f; ++i)
        if (list.fieldAt(i)->label().compare(column, Qt::CaseInsensitive) == 0)
            f = list.fieldAt(i);
    // Calculated fields, pictures and blobs are reported as missing columns, like unknown names.
    if (!f || f->isCalculated() || f->type() == FieldType::Graphic || f->type() == FieldType::Blob)
        throw ConditionError(QStringLiteral("Seznam nemá sloupec %1.").arg(column));
    ConditionInput in;
    // simplified() turns "is   not null" into "IS NOT NULL" so that it matches the relation list.
    in.relation1 = (nullTest ? m.captured(2) : m.captured(4)).simplified().toUpper();
    QString value = nullTest ? QString() : m.captured(5).trimmed();
    // a value may be given in quotes
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    in.value1 = value;
    // A quoted empty value '' is also empty after unquoting and is refused here.
    if (!isNullTest(in.relation1) && value.isEmpty())
        throw ConditionError(QStringLiteral("Podmínka „%1“ nemá hodnotu.").arg(text));
    return {f->name(), buildCondition(*f, in)};
}

// Matches the exact title or the field name without regard to case. The first match in field order
// wins, and an unknown title gives an empty string.
QString sortFieldOfTitle(Dataset &list, const QString &title)
{
    for (int i = 0; i < list.fieldCount(); ++i) {
        const Field *f = list.fieldAt(i);
        if (f->label() == title || f->name().compare(title, Qt::CaseInsensitive) == 0) {
            if (f->name().compare(QLatin1String("C_DRUH"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("DRUH");
            return f->name();
        }
    }
    return {};
}

// Without `next` and with fromStart, the search begins at row 0; otherwise it begins after the
// current row. Each row is made current in turn and its trimmed display text compared. With 5 rows
// and no match, the list ends on row 4. A closed list, empty text or unknown field returns false
// without moving.
bool searchList(Dataset &list, const SearchState &s, bool next)
{
    if (!list.isOpen() || s.text.isEmpty())
        return false;
    const Field *f = list.findField(s.field);
    if (!f)
        return false;
    const Qt::CaseSensitivity cs = s.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto matches = [&](const QString &value) {
        const QString v = value.trimmed();
        return s.whole ? v.compare(s.text, cs) == 0 : v.startsWith(s.text, cs);
    };
    const int n = list.recordCount();
    int row = (s.fromStart && !next) ? 0 : list.recNo() + 1;
    for (; row < n; ++row) {
        list.moveTo(row);
        if (matches(f->displayText()))
            return true;
    }
    if (n > 0)
        list.moveTo(n - 1);
    return false;
}

} // namespace tz::app
