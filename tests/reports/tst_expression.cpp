// Expressions, user functions, system values and the Czech number and date
// formatting they use.
#include "expression.h"
#include "reportmodel.h"

#include <QtTest>

#include <cmath>

using namespace tz::rep;

namespace {

// The no-break space (U+00A0) that the expected outputs use as the thousands separator, so "1" +
// kNbsp + "234,50" stands for one thousand two hundred thirty-four and a half with a decimal
// comma.
const QString kNbsp = QString(QChar(0x00A0));

// A report whose fields carry typed values, as the data-bound component will.
class FieldReport : public TSestavaTyp {
public:
    // One typed value per field, in the same order as fieldNames. Each test keeps the two lists
    // together. at() throws std::out_of_range for an index outside the vector.
    std::vector<TCalcType> values;
    // Reports how many values are held, not how many names. In parsedFormFollowsTheNames a change
    // in this count alone is enough for the kept parsed form of "#B" to be read anew.
    int fieldCount() const override { return int(values.size()); }
    TCalcType fieldValueAt(int index) const override { return values.at(index); }
};

TCalcType num(double v) { return TCalcType::fromNumber(v); }
TCalcType txt(const QString &s) { return TCalcType::fromText(s); }
// Sets both number and text but leaves kind as a default TCalcType has it. The "date field" row
// expects that kind to be 0, while the text "8.12.2026" and the number 46364 pass through
// unchanged.
TCalcType other(double v, const QString &s)
{
    TCalcType t;
    t.number = v;
    t.text = s;
    return t;
}
// A null value relabelled as number kind. The null rows in the tables show that null still
// propagates when the kind says number.
TCalcType nullNumber()
{
    TCalcType t = TCalcType::nullValue();
    t.kind = TCalcType::kNumber;
    return t;
}

// Builds the context the table-driven rows run against. Fields are numbered from 1 in this order,
// so #1 is EVC and #4 is POCET, the only null field. KOD is the text "5", which lets "#KOD IN
// '4,5'" match and "5 IN [1, #KOD]" find it.
void setUpSample(FieldReport &r)
{
    r.fieldNames = {QStringLiteral("EVC"), QStringLiteral("NAZEV"), QStringLiteral("CENA"), QStringLiteral("POCET"),
                    QStringLiteral("DATUM"), QStringLiteral("KOD"), QStringLiteral("CAS")};
    // CAS carries 46364.5625. The fraction is 13.5 hours out of 24 (13.5 / 24 = 0.5625), which is
    // why HOUR and MINUTE give 13 and 30.
    r.values = {txt(QStringLiteral("R-12")), txt(QStringLiteral("Řetěz")), num(1250.5), nullNumber(),
                other(46364, QStringLiteral("8.12.2026")), txt(QStringLiteral("5")),
                other(46364.5625, QStringLiteral("8.12.2026 13:30:00"))};
    // Parameters are numbered from 1. "1,5" reads with its decimal comma as 1.5, so "&1*2" gives
    // 3. The third parameter is an empty string.
    r.Parametry = {QStringLiteral("1,5"), QStringLiteral("ABC"), QString()};
    // Function 1 is looked up as @1 and gives its current value 10 without being evaluated.
    // Function 2 has type 1, is found by "@nazev" regardless of case, and gives its current text
    // "x".
    TRadekFunkce a;
    a.name = QStringLiteral("Soucet");
    a.current = num(10);
    TRadekFunkce b;
    b.name = QStringLiteral("Nazev");
    b.type = 1;
    b.current = txt(QStringLiteral("x"));
    r.def.functions = {a, b};
    r.def.addGroup(QStringLiteral("#EVC"));
    r.def.groups[0].lineNumber = 3;
    r.def.groups[0].sequenceNumber = 4;
    // The print timestamp feeds %1 (number 46364, text "8.12.2026") and %2 (number 0.5625, text
    // "13:30:00").
    r.run.printed = QDateTime(QDate(2026, 12, 8), QTime(13, 30));
    // These run counters are read directly by %3, %4 and %5.
    r.run.lineNumber = 7;
    r.run.pageNumber = 2;
    r.run.pageCount = 5;
}

} // namespace

// Each slot ending in _data fills a QtTest table, and the slot of the same name without the suffix
// runs once per row of that table.
class TestExpression : public QObject {
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void nestingLimit();
    void parsedFormFollowsTheNames();
    void conditionsAndGroupTexts();
    void checkMessage();

    void userFunctionAggregates_data();
    void userFunctionAggregates();
    void userFunctionResetsAndChains();
    void userFunctionOutput_data();
    void userFunctionOutput();

    void numberText_data();
    void numberText();
    void readNumber_data();
    void readNumber();
    void formatFloat_data();
    void formatFloat();
    void formatInteger_data();
    void formatInteger();
    void systemValueText();
};

// Columns: expression, error (0 = none), error position, and for a result:
// kind, text, number, null.
void TestExpression::cases_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("isNull");

    // A number result: no error, position -1, kind 1, and the expected text form written with a
    // decimal comma.
    auto n = [](const char *name, const QString &e, double v, const QString &t) {
        QTest::newRow(name) << e << 0 << -1 << 1 << t << v << false;
    };
    // A text result of kind 2. The optional number is what the text reads as, for example 12 for
    // "ALLTRIM('  12 ')"; it stays 0 for text that is not a number.
    auto s = [](const char *name, const QString &e, const QString &t, double v = 0) {
        QTest::newRow(name) << e << 0 << -1 << 2 << t << v << false;
    };
    // An error row. Kind, text and number are placeholders, because cases() returns after
    // comparing the position. Positions count from 0 in the expression text.
    auto err = [](const char *name, const QString &e, int code, int pos) {
        QTest::newRow(name) << e << code << pos << 0 << QString() << 0.0 << false;
    };
    // A null row. Only the null flag is checked, because cases() returns as soon as it has
    // compared it.
    auto nul = [](const char *name, const QString &e) {
        QTest::newRow(name) << e << 0 << -1 << -1 << QString() << 0.0 << true;
    };

    // Operators and their levels.
    n("mul before add", "2+3*4", 14, "14");
    // The row expects 2^3^2 to read as (2^3)^2 = 8^2 = 64, not as 2^9 = 512.
    n("power is left-associative", "2^3^2", 64, "64");
    // The minus attaches to 2 before ^, giving (-2)^2. A base that is not positive is an
    // arithmetic error, and the position 2 points at the ^.
    err("unary minus binds tighter than power", "-2^2", exArithmetic, 2);
    err("power needs a positive base", "0^2", exArithmetic, 1);
    // A sign may follow ^ directly. 2^-1 = 0.5 prints as "0,5".
    n("negative exponent", "2^-1", 0.5, "0,5");
    n("and before or", "1 OR 0 AND 0", 1, "1");
    n("comparison is loosest", "1+1=2", 1, "1");
    // Because AND binds tighter than =, this reads as 1=(1 AND 2)=2 rather than (1=1) AND (2=2),
    // and the row expects 0.
    n("and binds tighter than =", "1=1 AND 2=2", 0, "0");
    n("not zero", "NOT 0", 1, "1");
    // NOT gives 1 for 0 and for -1 and 0 for 2. So it tests whether a value is above 0, the same
    // rule the IIF and testCondition rows follow.
    n("not negative", "NOT -1", 1, "1");
    n("not positive", "NOT 2", 0, "0");
    // NOT binds tighter than =, so this is (NOT 1)=0, that is 0=0, which gives 1.
    n("not before =", "NOT 1 = 0", 1, "1");
    n("subtraction left to right", "10-2-3", 5, "5");
    n("division", "7/2", 3.5, "3,5");
    n("mul and div left to right", "2*3/4", 1.5, "1,5");
    n("parentheses", "(2+3)*4", 20, "20");
    n("unary minus of parentheses", "-(2+3)", -5, "-5");
    n("lowercase words", "1 and 1", 1, "1");
    s("text plus text", "'ab'+'cd'", "abcd");
    // A text joined to a number adds as numbers. Two texts concatenate, as the row above shows.
    n("text plus number", "'5'+1", 6, "6");
    n("texts compare as numbers with <", "'x'<'y'", 0, "0");
    n("texts equal exactly", "'b'='b'", 1, "1");
    n("text compare is case-sensitive", "'b'='B'", 0, "0");
    // A text against a number compares by the text's numeric reading, so '1.0' equals 1. Two texts
    // compare as texts, so '1.0' and '1' differ.
    n("text and number compare as numbers", "'1.0'=1", 1, "1");
    n("two texts compare as texts", "'1.0'='1'", 0, "0");
    n("<>", "2<>3", 1, "1");
    n("<=", "2<=2", 1, "1");
    n(">=", "3>=4", 0, "0");
    n(">", "3>2", 1, "1");
    n("number in list", "3 IN '1,2,3'", 1, "1");
    n("text in list", "'b' IN 'a,b'", 1, "1");
    n("not in list", "4 IN '1,2,3'", 0, "0");
    // Per this row, the number 0 is not taken to match list items that are not numbers.
    n("zero does not match a word", "0 IN 'a,b'", 0, "0");
    n("quoted items in brackets", "'B' IN ['A', 'B']", 1, "1");
    n("field in list", "#KOD IN '4,5'", 1, "1");
    n("reference item", "5 IN [1, #KOD]", 1, "1");
    n("number with exponent", "1.5E2", 150, "150");
    n("negative exponent literal", "2e-1", 0.2, "0,2");
    // The row rejects an exponent of three digits as a bad number. Number errors report position
    // 0, the start of the literal.
    err("three exponent digits", "1E123", exBadNumber, 0);
    err("letter after a number", "12abc", exBadNumber, 0);
    err("two decimal points", "1.2.3", exBadNumber, 0);
    err("exponent without digits", "3E", exBadNumber, 0);
    err("unterminated text", "'abc", exUnterminatedText, 0);
    // Position 5 is the opening bracket that has no closing one.
    err("unterminated bracket", "1 IN [abc", exUnterminatedBracket, 5);
    // A bracket list standing alone is a value of kind 5, carrying its contents as text.
    QTest::newRow("bracketed text") << "[a,b]" << 0 << -1 << 5 << "a,b" << 0.0 << false;
    // Argument-count errors point at the closing parenthesis (10 here, 4 for "ABS()"). Too many
    // arguments point at the comma that opens the extra one (5 for "ABS(1,2)").
    err("too few arguments", "LEFT('abc')", exTooFewArgs, 10);
    err("no arguments", "ABS()", exTooFewArgs, 4);
    err("too many arguments", "ABS(1,2)", exTooManyArgs, 5);
    // A comma outside any call counts as too many arguments, reported at the comma.
    err("comma outside a call", "1,2", exTooManyArgs, 1);
    err("comma in plain parentheses", "(1,2)", exTooManyArgs, 2);
    err("division by zero", "1/0", exArithmetic, 1);
    // Errors raised inside a function report the position of the function name. The "ABS(1/0)" row
    // instead reports 5, the position of the / inside the argument.
    err("logarithm of zero", "LOG(0)", exArithmetic, 0);
    // An unclosed parenthesis is reported at the end of the text, here 2.
    err("unclosed parenthesis", "(1", exUnclosedOpen, 2);
    err("unclosed call", "ABS(1", exUnclosedOpen, 5);
    err("unbalanced )", "1)", exUnbalancedClose, 1);
    err("missing operand at the end", "1+", exMisplaced, 2);
    err("operator first", "*2", exMisplaced, 0);
    err("two operands", "2 3", exMisplaced, 2);
    err("operand after )", "(1)2", exMisplaced, 3);
    err("function without (", "ABS 1", exMisplaced, 0);
    err("unknown function", "FOO(1)", exUnknownName, 0);
    err("unknown field name", "#NEZNAMY", exUnknownName, 0);
    err("parameter by name", "&X", exUnknownName, 0);
    err("system value by name", "%a", exUnknownName, 0);
    // A prefix with no number or name after it is an unknown name, reported at the prefix itself.
    err("bare prefix", "1+#", exUnknownName, 2);
    err("unknown character", "1 ! 2", exUnknownName, 2);
    err("NOT as a binary operator", "1 NOT 2", exMisplaced, 2);
    // An empty last argument is reported at the closing parenthesis that ends it.
    err("empty last argument", "MAX(1,)", exMisplaced, 6);
    err("AND at the end", "1 AND", exMisplaced, 5);
    err("AND first", "AND 1", exMisplaced, 0);
    err("reference after operand", "1 #1", exMisplaced, 2);
    err("error inside a call argument", "ABS(1/0)", exArithmetic, 5);
    err("exp overflow", "EXP(1000)", exArithmetic, 0);
    // Empty or blank text is not an error. It yields kind 0 with empty text, number 0 and no null.
    QTest::newRow("empty text") << "" << 0 << -1 << 0 << "" << 0.0 << false;
    QTest::newRow("only blanks") << "   " << 0 << -1 << 0 << "" << 0.0 << false;

    // References.
    s("field by number", "#1", "R-12");
    s("field by name", "#EVC", "R-12");
    s("field name ignores case", "#evc", "R-12");
    // Field 3 holds 1250.5, and 1250.5 * 2 = 2501.
    n("numeric field", "#3*2", 2501, "2501");
    n("numeric field text", "#CENA", 1250.5, "1250,5");
    // A plain field reference keeps the field's own kind 0, its text and its number.
    QTest::newRow("date field") << "#DATUM" << 0 << -1 << 0 << "8.12.2026" << 46364.0 << false;
    // Arithmetic uses the number 46364 behind the date text, so the result is the plain number
    // 46365 of kind 1.
    n("date plus days", "#DATUM+1", 46365, "46365");
    nul("null field", "#4");
    nul("null propagates through +", "#POCET+1");
    nul("null propagates through =", "#POCET=0");
    nul("null argument gives null", "ABS(#POCET)");
    nul("null in any argument", "LEFT(#NAZEV, #POCET)");
    // IIF picks the 1, yet the null in the branch it does not take still makes the whole result
    // null.
    nul("IIF with a null branch", "IIF(1, 1, #POCET)");
    // A field number past the seven fields gives null, not an error.
    nul("field beyond the list", "#99");
    // ISNULL is the one row here where a null argument gives a value instead of null.
    n("ISNULL of null", "ISNULL(#POCET)", 1, "1");
    n("ISNULL of value", "ISNULL(#CENA)", 0, "0");
    n("ISNULL of null expression", "ISNULL(#POCET + 1)", 1, "1");
    s("parameter", "&1", "1,5", 1.5);
    n("parameter as number", "&1*2", 3, "3");
    // Parameter 5 is past the three parameters and gives an empty value of kind 0 that is not
    // null. Parameter 0 gives null.
    QTest::newRow("parameter beyond the list") << "&5" << 0 << -1 << 0 << "" << 0.0 << false;
    nul("parameter 0", "&0");
    n("user function by number", "@1", 10, "10");
    s("user function by name", "@nazev", "x");
    nul("user function beyond the list", "@9");
    // %1 is of number kind, yet its text is the date form "8.12.2026".
    QTest::newRow("date of printing") << "%1" << 0 << -1 << 1 << "8.12.2026" << 46364.0 << false;
    QTest::newRow("time of printing") << "%2" << 0 << -1 << 1 << "13:30:00" << 0.5625 << false;
    n("line number", "%3", 7, "7");
    n("page number", "%4", 2, "2");
    n("page count", "%5", 5, "5");
    // %6 and %7 read line and sequence of group 0. %8 would read group 1, which does not exist, so
    // it is null.
    n("line in group 0", "%6", 3, "3");
    n("sequence of group 0", "%7", 4, "4");
    nul("group that does not exist", "%8");

    // Every built-in function.
    n("ABS", "ABS(-2.5)", 2.5, "2,5");
    // INT truncates toward zero, so -2.7 becomes -2.
    n("INT negative", "INT(-2.7)", -2, "-2");
    n("INT positive", "INT(2.7)", 2, "2");
    n("SGN negative", "SGN(-3)", -1, "-1");
    n("SGN zero", "SGN(0)", 0, "0");
    n("SGN positive", "SGN(0.1)", 1, "1");
    n("MAX", "MAX(2,3)", 3, "3");
    n("MIN", "MIN(2,-3)", -3, "-3");
    s("IIF texts true", "IIF(1,'a','b')", "a");
    s("IIF texts false", "IIF(0,'a','b')", "b");
    // When the two branches differ in kind, the result has number kind.
    n("IIF mixed gives a number", "IIF(0,'a',2)", 2, "2");
    // A condition holds only when it is above 0, so -1 picks the second branch.
    n("IIF condition must be above 0", "IIF(-1,1,2)", 2, "2");
    s("LEFT", "LEFT('abcdef',2)", "ab");
    s("LEFT negative", "LEFT('ab',-1)", "");
    s("RIGHT", "RIGHT('abcdef',2)", "ef");
    s("RIGHT too long", "RIGHT('ab',5)", "ab");
    s("SUBSTR", "SUBSTR('abcdef',2,3)", "bcd");
    // SUBSTR counts its start from 1. A start of 0 is taken as 1, and a start past the end gives
    // empty text.
    s("SUBSTR start 0", "SUBSTR('abc',0,2)", "ab");
    s("SUBSTR beyond", "SUBSTR('abc',5,2)", "");
    s("UPPER Czech", "UPPER('žluťoučký kůň')", "ŽLUŤOUČKÝ KŮŇ");
    // Case mapping goes through the Windows-1250 code page. µ and ß have no upper-case form there
    // and are kept as they are.
    s("UPPER keeps a letter without an upper case in the code page", "UPPER('µß')", "µß");
    s("LOWER Czech", "LOWER('ÁČŘ')", "áčř");
    s("LTRIM", "LTRIM('  a ')", "a ");
    s("RTRIM", "RTRIM('  a ')", "  a");
    s("ALLTRIM reads as a number", "ALLTRIM('  12 ')", "12", 12);
    // In the mask, a comma asks for thousands groups, which print with kNbsp, and a point asks for
    // the decimal comma.
    s("FORMAT thousands", "FORMAT(1234.5,'#,##0.00')", "1" + kNbsp + "234,50");
    s("FORMAT optional decimals", "FORMAT(0.5,'0.##')", "0,5", 0.5);
    s("FORMAT negative section", "FORMAT(-3,'0;(0)')", "(3)");
    // The result's number is what the printed text reads as (1230000), not the argument 1234567.
    s("FORMAT exponent", "FORMAT(1234567,'0.00E+00')", "1,23E+06", 1230000);
    s("FORMAT leading zeros", "FORMAT(7,'000')", "007", 7);
    // Text in double quotes inside the mask is copied through as a literal.
    s("FORMAT literal", "FORMAT(5,'\"č. \"0')", "č. 5");
    n("SIN", "SIN(0)", 0, "0");
    n("COS", "COS(0)", 1, "1");
    n("TAN", "TAN(0)", 0, "0");
    err("COTG where the sine is 0", "COTG(0)", exArithmetic, 0);
    // Results print with 15 significant digits, so 1/tan(1) shows as 0,642092615934331.
    n("COTG", "COTG(1)", 1 / std::tan(1.0), "0,642092615934331");
    n("ATAN", "ATAN(1)", M_PI / 4, "0,785398163397448");
    n("ACOTG", "ACOTG(1)", M_PI / 4, "0,785398163397448");
    // Fifteen significant digits of pi/2 are 1,57079632679490, and the trailing zero is dropped.
    n("ACOTG of 0", "ACOTG(0)", M_PI / 2, "1,5707963267949");
    n("ASIN end point", "ASIN(1)", M_PI / 2, "1,5707963267949");
    n("ACOS end point", "ACOS(1)", 0, "0");
    n("ACOS of -1", "ACOS(-1)", M_PI, "3,14159265358979");
    err("ASIN outside", "ASIN(2)", exArithmetic, 0);
    err("ACOS outside", "ACOS(-1.5)", exArithmetic, 0);
    n("EXP", "EXP(0)", 1, "1");
    n("LOG", "LOG(1)", 0, "0");
    err("LOG negative", "LOG(-1)", exArithmetic, 0);
    s("CHR", "CHR(65)", "A");
    // CHR and ORD map through Windows-1250, where code 200 is Č.
    s("CHR in Windows-1250", "CHR(200)", "Č");
    s("CHR rounds", "CHR(65.4)", "A");
    // Codes 0 and above 255 give empty text instead of an error.
    s("CHR of 0", "CHR(0)", "");
    s("CHR above 255", "CHR(300)", "");
    n("ORD", "ORD('A')", 65, "65");
    n("ORD Windows-1250", "ORD('Č')", 200, "200");
    n("ORD empty", "ORD('')", 0, "0");
    // LENGTH counts characters, so the three letters of "kůň" give 3.
    n("LENGTH", "LENGTH('kůň')", 3, "3");
    n("POS", "POS('b','abc')", 2, "2");
    n("POS of a longer text", "POS('bc','abcbc')", 2, "2");
    n("POS absent", "POS('x','abc')", 0, "0");
    // Searching for empty text gives 0, the same result as not finding it.
    n("POS of empty", "POS('','abc')", 0, "0");
    n("YEAR", "YEAR(#DATUM)", 2026, "2026");
    n("MONTH", "MONTH(#DATUM)", 12, "12");
    n("DAY", "DAY(#DATUM)", 8, "8");
    n("HOUR", "HOUR(#CAS)", 13, "13");
    n("MINUTE", "MINUTE(#CAS)", 30, "30");
    n("SECOND", "SECOND(#CAS)", 0, "0");
    // Per this row, day number 0 falls in 1899.
    n("YEAR of day 0", "YEAR(0)", 1899, "1899");
    err("YEAR out of range", "YEAR(1E10)", exArithmetic, 0);
    s("FORMATDT", "FORMATDT(#DATUM,'dd.mm.yyyy')", "08.12.2026");
    // dddd and mmmm print full Czech day and month names, and ddd and mmm print short ones.
    s("FORMATDT names and time", "FORMATDT(#CAS,'dddd d. mmmm yyyy h:nn')", "úterý 8. prosinec 2026 13:30");
    s("FORMATDT short names", "FORMATDT(#DATUM,'ddd d. mmm yy')", "út 8. pro 26");
    s("FORMATDT c", "FORMATDT(#CAS,'c')", "8.12.2026 13:30:00");
    // '/' prints as the '.' date separator and ':' as the ':' time separator.
    s("FORMATDT separators", "FORMATDT(#CAS,'d/m/yyyy hh:nn:ss')", "8.12.2026 13:30:00");
    n("STRTONUM comma", "STRTONUM('1,5')", 1.5, "1,5");
    n("STRTONUM point", "STRTONUM(' -2.5')", -2.5, "-2,5");
    n("STRTONUM not a number", "STRTONUM('abc')", 0, "0");
    n("STRTONUM negative exponent", "STRTONUM('1e-3')", 0.001, "0,001");
    // Printing with 15 digits hides the binary noise in 0.1+0.2 (0.30000000000000004), and the
    // text reads back as 0.3.
    s("NUMTOSTR", "NUMTOSTR(0.1+0.2)", "0,3", 0.3);
    s("NUMTOSTR large", "NUMTOSTR(1E20)", "1E20", 1e20);
    // ROUND sends exact halves to the even neighbour: 2.5 goes to 2, 3.5 to 4 and -2.5 to -2.
    n("ROUND half to even down", "ROUND(2.5)", 2, "2");
    n("ROUND half to even up", "ROUND(3.5)", 4, "4");
    n("ROUND negative half", "ROUND(-2.5)", -2, "-2");
    n("ROUND", "ROUND(2.6)", 3, "3");
    // A positive step rounds up to a multiple of the step (2.3 goes to 2.5). A negative step
    // rounds down (2.3 goes to 2). A step of 0 returns the value unchanged.
    n("EXROUND up", "EXROUND(2.3,0.5)", 2.5, "2,5");
    n("EXROUND down", "EXROUND(2.3,-0.5)", 2, "2");
    // 2.2 / 0.1 is 22.000000000000004 in binary, yet 2.2 stays instead of moving up to 2.3.
    n("EXROUND exact multiple stays", "EXROUND(2.2,0.1)", 2.2, "2,2");
    n("EXROUND step 0", "EXROUND(2.3,0)", 2.3, "2,3");
    n("STRTODA", "STRTODA('8.12.2026')", 46364, "46364");
    // The two-digit year 26 reads as 2026, giving the same day number as the four-digit form.
    n("STRTODA two-digit year", "STRTODA('8.12.26')", 46364, "46364");
    n("STRTODA invalid day", "STRTODA('31.2.2026')", 0, "0");
    n("STRTODA not a date", "STRTODA('x')", 0, "0");
    // 46364 days plus 13.5 / 24 = 0.5625 of a day give 46364.5625. An impossible date or time
    // gives 0 instead of an error.
    n("STRTODT", "STRTODT('8.12.2026 13:30')", 46364.5625, "46364,5625");
    n("STRTODT bad time", "STRTODT('8.12.2026 25:00')", 0, "0");
}

void TestExpression::cases()
{
    QFETCH(QString, expr);
    QFETCH(int, error);
    QFETCH(int, pos);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, isNull);

    FieldReport rep;
    setUpSample(rep);
    const EvalResult r = evaluate(expr, &rep);
    // the second evaluation runs the parsed form the context kept, with the
    // same outcome: the kept form is never changed by running it
    const EvalResult again = evaluate(expr, &rep);
    QCOMPARE(again.error, r.error);
    QCOMPARE(again.position, r.position);
    QVERIFY(again.value == r.value);
    // Runs for every row, error and null rows included: a condition holds exactly when evaluation
    // has no error and its number is above 0.
    QCOMPARE(testCondition(expr, &rep), r.ok() && r.value.number > 0);
    QCOMPARE(r.error, error);
    // Error rows check only the code and the position. Their value columns are placeholders.
    if (error) {
        QCOMPARE(r.position, pos);
        return;
    }
    QCOMPARE(r.value.null, isNull);
    if (isNull)
        return;
    QCOMPARE(int(r.value.kind), kind);
    QCOMPARE(r.value.text, text);
    // The tolerance is relative, 1e-12 times max(1, |number|), so for 1e20 about 1e8 is allowed.
    // On failure it prints the actual number with 17 digits.
    QVERIFY2(std::fabs(r.value.number - number) <= 1e-12 * std::max(1.0, std::fabs(number)),
             qPrintable(QString::number(r.value.number, 'g', 17)));
}

void TestExpression::nestingLimit()
{
    // Exactly kMaxPending nested parentheses are accepted.
    const QString ok = QString(kMaxPending, u'(') + u'1' + QString(kMaxPending, u')');
    QCOMPARE(evaluate(ok, nullptr).error, int(exOK));
    // One more level fails. The error position kMaxPending is the index of the first parenthesis
    // that no longer fits.
    const QString deep = QString(kMaxPending + 1, u'(') + u'1' + QString(kMaxPending + 1, u')');
    const EvalResult r = evaluate(deep, nullptr);
    QCOMPARE(r.error, int(exTooDeep));
    QCOMPARE(r.position, kMaxPending);
    // A long flat expression is not deep: operators are reduced as they come.
    QStringList terms;
    // The sum of 500 ones is expected to be exactly 500.0.
    for (int i = 0; i < 500; ++i)
        terms << QStringLiteral("1");
    QCOMPARE(evaluate(terms.join(u'+'), nullptr).value.number, 500.0);
}

// A context keeps each text's parsed form with the names resolved; when the
// fields change (another data source, another definition) the texts are read
// anew, and texts that only look alike are never mixed up.
void TestExpression::parsedFormFollowsTheNames()
{
    FieldReport rep;
    rep.fieldNames = {QStringLiteral("A"), QStringLiteral("B")};
    rep.values = {txt(QStringLiteral("a")), txt(QStringLiteral("b"))};
    // This first read keeps the parsed form of "#B" with B resolved to field 2.
    QCOMPARE(evaluateText(QStringLiteral("#B"), &rep), QStringLiteral("b"));
    // more fields: B moved
    rep.fieldNames = {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")};
    rep.values = {txt(QStringLiteral("b2")), txt(QStringLiteral("a2")), txt(QStringLiteral("c2"))};
    // The field count went from 2 to 3, so the text is read anew and B now resolves to field 1.
    QCOMPARE(evaluateText(QStringLiteral("#B"), &rep), QStringLiteral("b2"));
    // as many fields, other names: told by forgetting, as a run's start does
    rep.fieldNames = {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
    rep.forgetParsedExpressions();
    // With names only renamed and the count unchanged, the kept form is dropped by hand. B is now
    // field 2, whose value is still "a2".
    QCOMPARE(evaluateText(QStringLiteral("#B"), &rep), QStringLiteral("a2"));
    // prepareFunctions also drops the kept forms: after the rename to D, E and F, "#B" no longer
    // resolves, even though the field count stays 3.
    rep.prepareFunctions();
    rep.fieldNames = {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    rep.prepareFunctions();
    QCOMPARE(evaluate(QStringLiteral("#B"), &rep).error, int(exUnknownName));
    // texts made anew every time, alternating, as a designer's check makes them
    rep.fieldNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    rep.forgetParsedExpressions();
    // 200 different texts across fields 1 to 3. For example i = 4 gives "#2 + '4'", which is "a2"
    // + "4" = "a24". A form kept for one text must never answer for another.
    for (int i = 0; i < 200; ++i) {
        const QString t = QStringLiteral("#%1 + '%2'").arg(i % 3 + 1).arg(i);
        QCOMPARE(evaluateText(t, &rep), rep.values[size_t(i % 3)].text + QString::number(i));
    }
}

void TestExpression::conditionsAndGroupTexts()
{
    FieldReport rep;
    setUpSample(rep);
    QVERIFY(testCondition(QStringLiteral("#CENA > 1000"), &rep));
    QVERIFY(!testCondition(QStringLiteral("#CENA < 1000"), &rep));
    // testCondition does not report the error; the condition simply counts as not met.
    QVERIFY(!testCondition(QStringLiteral("1/0"), &rep));      // an error is not met
    QVERIFY(!testCondition(QStringLiteral("#POCET = 0"), &rep));   // null is not met
    QVERIFY(!testCondition(QStringLiteral("-1"), &rep));
    QCOMPARE(evaluateText(QStringLiteral("#EVC+'/'+#KOD"), &rep), QStringLiteral("R-12/5"));
    // evaluateText gives empty text when evaluation fails, here on an unclosed call.
    QCOMPARE(evaluateText(QStringLiteral("LEFT(#EVC"), &rep), QString());
    // Without any context every reference is unknown or empty, never a crash.
    QCOMPARE(evaluate(QStringLiteral("#EVC"), nullptr).error, int(exUnknownName));
    // Without a context, numbered references all give null, while a field given by name is an
    // unknown name.
    QVERIFY(evaluate(QStringLiteral("#1+&1+@1+%1"), nullptr).value.null);
}

void TestExpression::checkMessage()
{
    QCOMPARE(exprCheckMessage(evaluate(QStringLiteral("1+1"), nullptr)), QStringLiteral("Výraz je v pořádku."));
    // The message counts positions from 1: the error at index 1 of "1/0" prints as "na pozici 2".
    QCOMPARE(exprCheckMessage(evaluate(QStringLiteral("1/0"), nullptr)),
             QStringLiteral("Chyba : \"aritmetická chyba\" na pozici 2"));
    int count = 0;
    // The count of built-in functions comes back through the pointer argument.
    builtinFunctions(&count);
    QCOMPARE(count, 43);
}

// Runs one function over the values (nan = a null value).
void TestExpression::userFunctionAggregates_data()
{
    QTest::addColumn<int>("processing");
    QTest::addColumn<bool>("allowNull");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("output");   // Fixed, width 15, 2 decimals
    QTest::addColumn<int>("count");

    // NaN in a row's value list stands for a null record.
    const double N = std::nan("");
    // With allowNull true, null records are skipped and not counted. With false they are counted,
    // yet the sum stays 1+3 = 4.
    QTest::newRow("sum skipping nulls") << int(fpSum) << true << QList<double>{1, N, 3} << "4,00" << 2;
    QTest::newRow("sum counting nulls") << int(fpSum) << false << QList<double>{1, N, 3} << "4,00" << 3;
    QTest::newRow("count skipping nulls") << int(fpCount) << true << QList<double>{1, N, 3} << "2,00" << 2;
    QTest::newRow("average skipping nulls") << int(fpAverage) << true << QList<double>{1, N, 3} << "2,00" << 2;
    // Counting the null, the average is 4 / 3 = 1.33.
    QTest::newRow("average counting nulls") << int(fpAverage) << false << QList<double>{1, N, 3} << "1,33" << 3;
    QTest::newRow("minimum") << int(fpMinimum) << true << QList<double>{5, 2, N, 7} << "2,00" << 3;
    QTest::newRow("maximum") << int(fpMaximum) << true << QList<double>{5, 2, N, 7} << "7,00" << 3;
    // Counting a null as 0 makes 0 the minimum.
    QTest::newRow("minimum counting a null as 0") << int(fpMinimum) << false << QList<double>{5, N, 7} << "0,00" << 3;
    // The mean is 5 and the squared deviations sum to 32. Divided by n-1 = 7 this gives 4.571,
    // whose square root 2.138 prints as "2,14". The relative deviation is 2.138 / 5 = 0.43.
    QTest::newRow("standard deviation") << int(fpStdDev) << true << QList<double>{2, 4, 4, 4, 5, 5, 7, 9} << "2,14" << 8;
    QTest::newRow("relative standard deviation")
        << int(fpRelStdDev) << true << QList<double>{2, 4, 4, 4, 5, 5, 7, 9} << "0,43" << 8;
    // A single value leaves nothing to divide by (n-1 = 0), so the output is empty. A sum of 0
    // empties the relative deviation the same way.
    QTest::newRow("deviation of one value is empty") << int(fpStdDev) << true << QList<double>{3} << "" << 1;
    QTest::newRow("relative deviation with sum 0") << int(fpRelStdDev) << true << QList<double>{-1, 1} << "" << 2;
    // fpNone keeps the last value. If that value is null, nothing is printed.
    QTest::newRow("none keeps the last value") << int(fpNone) << false << QList<double>{1, 2, 3} << "3,00" << 3;
    QTest::newRow("none with a null prints nothing") << int(fpNone) << true << QList<double>{1, N} << "" << 2;
}

void TestExpression::userFunctionAggregates()
{
    QFETCH(int, processing);
    QFETCH(bool, allowNull);
    QFETCH(QList<double>, values);
    QFETCH(QString, output);
    QFETCH(int, count);

    FieldReport rep;
    rep.fieldNames = {QStringLiteral("X")};
    rep.values = {num(0)};
    TRadekFunkce f;
    f.name = QStringLiteral("F");
    // Each record sets field X before evaluateFunctions runs, so "#X" reads that record's value.
    f.expression = QStringLiteral("#X");
    f.processing = processing;
    rep.def.functions.push_back(f);
    // Set before prepareFunctions, as in every test here, and prepareFunctions runs once before
    // the first record.
    rep.allowNullValues = allowNull;
    rep.prepareFunctions();
    for (double v : values) {
        rep.values[0] = std::isnan(v) ? nullNumber() : num(v);
        rep.evaluateFunctions();
    }
    // The default output settings of TRadekFunkce give fixed notation with 2 decimals, per the
    // column note.
    QCOMPARE(rep.def.functions[0].outputText(), output);
    QCOMPARE(rep.def.functions[0].count, count);
}

void TestExpression::userFunctionResetsAndChains()
{
    FieldReport rep;
    rep.fieldNames = {QStringLiteral("X")};
    rep.values = {num(1)};
    TRadekFunkce running;                 // a counter that builds on its own value
    running.name = QStringLiteral("Beh");
    // @Beh reads its own previous value, seeded from "100". The first record gives 100+1 = 101 and
    // the second 102.
    running.expression = QStringLiteral("@Beh+#X");
    running.initialValue = QStringLiteral("100");
    running.reset = frGroup0;
    TRadekFunkce twice;                   // uses the value the first got for this record
    twice.name = QStringLiteral("Dvakrat");
    // Functions run in list order, so @1 already holds 101 and this gives 202.
    twice.expression = QStringLiteral("@1*2");
    twice.reset = frPage;
    TRadekFunkce unreadable;
    unreadable.name = QStringLiteral("Spatny");
    // The initial value "abc" is not a number and counts as 0. The function then counts up by 1
    // per record: 1, 2, 3.
    unreadable.expression = QStringLiteral("@3+1");
    unreadable.initialValue = QStringLiteral("abc");
    TRadekFunkce failing;
    failing.name = QStringLiteral("Chyba");
    failing.expression = QStringLiteral("1/0");
    // A type-1 function whose expression fails prints nothing.
    failing.type = 1;
    rep.def.functions = {running, twice, unreadable, failing};
    rep.def.addGroup(QStringLiteral("#X"));

    rep.prepareFunctions();
    rep.evaluateFunctions();
    QCOMPARE(rep.def.functions[0].current.number, 101.0);
    QCOMPARE(rep.def.functions[1].current.number, 202.0);
    QCOMPARE(rep.def.functions[2].current.number, 1.0);   // empty initial value counts as 0
    QCOMPARE(rep.def.functions[3].outputText(), QString());   // error: empty value
    rep.evaluateFunctions();
    QCOMPARE(rep.def.functions[0].current.number, 102.0);

    // A reset request only marks functions; the reset happens at the next evaluateFunctions. Only
    // the page function is marked here.
    rep.requestFunctionReset(frPage);     // only the page function
    QVERIFY(!rep.def.functions[0].resetPending);
    QVERIFY(rep.def.functions[1].resetPending);
    rep.requestFunctionReset(frGroup0);   // the group 0 function
    rep.evaluateFunctions();
    // Beh restarts from 100 and adds this record's 1, giving 101.
    QCOMPARE(rep.def.functions[0].current.number, 101.0);
    QCOMPARE(rep.def.functions[2].current.number, 3.0);   // report function not reset
    // -1 marks every function, whatever its reset kind.
    rep.requestFunctionReset(-1);
    QVERIFY(std::all_of(rep.def.functions.begin(), rep.def.functions.end(),
                        [](const TRadekFunkce &f) { return f.resetPending; }));
}

void TestExpression::userFunctionOutput_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("output");
    // Format codes: 0 general, 1 exponent, 2 fixed, 3 number, 4 currency. Width acts as the count
    // of significant digits.
    QTest::newRow("general") << 0 << 15 << 2 << 1234.5 << "1234,5";
    QTest::newRow("exponent") << 1 << 4 << 2 << 1234.5 << "1,235E+03";
    QTest::newRow("fixed") << 2 << 15 << 2 << 1234.5 << "1234,50";
    // Four significant digits turn 123.456 into 123.5, printed with 2 decimals as "123,50".
    QTest::newRow("fixed rounds to precision") << 2 << 4 << 2 << 123.456 << "123,50";
    // 12345 needs more than 3 significant digits, so fixed falls back to exponent form, "1,23E4".
    QTest::newRow("fixed too wide goes to exponent") << 2 << 3 << 2 << 12345.0 << "1,23E4";
    QTest::newRow("number") << 3 << 15 << 2 << -1234567.891 << "-1" + kNbsp + "234" + kNbsp + "567,89";
    QTest::newRow("currency") << 4 << 15 << 2 << 1234.5 << "1" + kNbsp + "234,50 Kč";
    QTest::newRow("negative currency") << 4 << 15 << 0 << -12.0 << "-12 Kč";
    // -0.04 rounds to 0.0 at one decimal and prints without a minus sign.
    QTest::newRow("no negative zero") << 2 << 15 << 1 << -0.04 << "0,0";
    // An unknown format code counts as fixed. 2.25 is exact in binary and rounds to "2,3".
    QTest::newRow("bad format counts as fixed") << 9 << 15 << 1 << 2.25 << "2,3";
}

void TestExpression::userFunctionOutput()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, output);
    TRadekFunkce f;
    f.format = format;
    f.width = width;
    f.decimals = decimals;
    f.current = num(value);
    QCOMPARE(f.outputText(), output);
    // With type 1, the output is the current text, whatever format is set.
    f.type = 1;
    QCOMPARE(f.outputText(), f.current.text);
}

void TestExpression::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Fifteen significant digits are used. Values from 1e15 upward, and small values such as
    // 2.5e-6, use exponent form. Negative zero prints as "0".
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("fraction") << -1.5 << "-1,5";
    QTest::newRow("fifteen digits") << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0,3";
    QTest::newRow("largest plain") << 123456789012345.0 << "123456789012345";
    QTest::newRow("exponent above") << 1e15 << "1E15";
    QTest::newRow("small plain") << 0.00001 << "0,00001";
    QTest::newRow("small exponent") << 0.0000025 << "2,5E-6";
}

void TestExpression::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(tz::rep::numberText(value), text);
}

void TestExpression::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "1,5" << true << 1.5;
    QTest::newRow("decimal point") << "1.5" << true << 1.5;
    // Leading blanks and a minus sign are accepted. A trailing blank, a plus sign or an overflow
    // makes the text unreadable.
    QTest::newRow("leading blanks") << "  12" << true << 12.0;
    QTest::newRow("trailing blank") << "12 " << false << 0.0;
    QTest::newRow("plus sign") << "+1" << false << 0.0;
    QTest::newRow("minus") << "-3" << true << -3.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("negative exponent") << "1E-3" << true << 0.001;
    QTest::newRow("minus inside") << "1-3" << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << false << 0.0;
    QTest::newRow("point and comma") << "1.5,3" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("only minus") << "-" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
}

void TestExpression::readNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto r = tz::rep::readNumber(text);
    QCOMPARE(r.has_value(), ok);
    if (ok)
        QCOMPARE(*r, value);
    // readNumberOr0 gives the same value, and 0 where readNumber fails.
    QCOMPARE(readNumberOr0(text), value);
}

void TestExpression::formatFloat_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty mask") << "" << 2.5 << "2,5";
    QTest::newRow("integer") << "0" << 2.4 << "2";
    QTest::newRow("integer rounds half up") << "0" << 2.5 << "3";
    // 0.15 lies slightly below 0.15 in binary, yet it is rounded as the decimal tie it looks like.
    QTest::newRow("decimal half up on a binary tie") << "0.0" << 0.15 << "0,2";
    // Digits under # are not printed when they would be leading zeros, so 0.5 gives ",5".
    QTest::newRow("hash hides zero") << "#.##" << 0.5 << ",5";
    QTest::newRow("zero placeholder forces digits to its right") << "0#" << 5.0 << "05";
    // A number with more integer digits than placeholders still prints all of them.
    QTest::newRow("excess digits go to the first placeholder") << "0" << 12345.0 << "12345";
    QTest::newRow("thousands") << "#,##0" << 1234567.0 << "1" + kNbsp + "234" + kNbsp + "567";
    QTest::newRow("negative") << "0.0" << -1.25 << "-1,3";
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("negative rounding to zero") << "0" << -0.4 << "0";
    // Sections are positive;negative;zero, and the zero section here is only a literal.
    QTest::newRow("three sections, zero") << "0;-0;'nula'" << 0.0 << "nula";
    QTest::newRow("literal between digits") << "000-000" << 123456.0 << "123-456";
    QTest::newRow("unit after") << "0.00 'kg'" << 12.5 << "12,50 kg";
    QTest::newRow("exponent") << "0.0E-00" << 0.000123 << "1,2E-04";
    QTest::newRow("only a literal") << "'x'" << 5.0 << "x";
}

void TestExpression::formatFloat()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(tz::rep::formatFloat(mask, value), text);
}

void TestExpression::formatInteger_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "%d" << 5 << true << "5";
    QTest::newRow("with text") << "Strana %d" << 3 << true << "Strana 3";
    // A printf-style width pads with blanks, a precision pads with zeros, and '-' aligns left. %x
    // gives upper-case hex.
    QTest::newRow("width") << "%3d" << 5 << true << "  5";
    QTest::newRow("precision") << "%.3d" << 5 << true << "005";
    QTest::newRow("left") << "%-3d|" << 5 << true << "5  |";
    QTest::newRow("hex") << "%x" << 255 << true << "FF";
    QTest::newRow("percent") << "%d %%" << 7 << true << "7 %";
    QTest::newRow("index") << "%0:d." << 4 << true << "4.";
    // Only one integer conversion is accepted. Other types, a second argument or a trailing bare %
    // give no text.
    QTest::newRow("string with integer") << "%s" << 1 << false << "";
    QTest::newRow("float with integer") << "%f" << 1 << false << "";
    QTest::newRow("two arguments") << "%d/%d" << 1 << false << "";
    QTest::newRow("cut off") << "abc %" << 1 << false << "";
}

void TestExpression::formatInteger()
{
    QFETCH(QString, format);
    QFETCH(int, value);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const auto r = tz::rep::formatInteger(format, value);
    QCOMPARE(r.has_value(), ok);
    if (ok)
        QCOMPARE(*r, text);
}

void TestExpression::systemValueText()
{
    FieldReport rep;
    setUpSample(rep);
    // The index counts from 0: 3 is the page number that %4 reads, formatted through "Strana %d".
    QCOMPARE(rep.systemValueText(3, QStringLiteral("Strana %d")).value_or(QStringLiteral("????")), QStringLiteral("Strana 2"));
    QCOMPARE(rep.systemValueText(0, QStringLiteral("dd.mm.yy")).value_or(QStringLiteral("????")), QStringLiteral("08.12.26"));
    QCOMPARE(rep.systemValueText(1, QString()).value_or(QStringLiteral("????")), QStringLiteral("13:30:00"));
    QCOMPARE(rep.systemValueText(6, QString()).value_or(QStringLiteral("????")), QStringLiteral("4"));
    // Index 4 is the page count, and "%f" does not fit an integer.
    QVERIFY(!rep.systemValueText(4, QStringLiteral("%f")).has_value());   // prints "????"
    QVERIFY(!rep.systemValueText(7, QString()).has_value());              // group 1 does not exist
    // A parameter element beyond the list prints nothing.
    QCOMPARE(rep.parameterValue(5)->text, QString());
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestExpression)
#include "tst_expression.moc"
