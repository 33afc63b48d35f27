// Expressions are read left to right and reduced on two small stacks by
// operator level. Reading records every step the evaluation takes (push a
// constant or a reference, apply an operator or a function, or stop with an
// error) as a short program; evaluation runs that program over a value stack.
// The steps come in the order the reading finds them, so an error found while
// reading and an arithmetic error found while evaluating are reported exactly
// where and in the order a single left-to-right pass would report them.
#include "expression.h"

#include "codepage.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>

namespace tz::rep {

// The base context resolves no name and holds no value. Every name lookup returns -1, so a named
// reference fails to parse with exUnknownName. Every value lookup returns nothing, which
// fetchReference turns into a null value.
int EvalContext::fieldPosition(const QString &) const { return -1; }
int EvalContext::functionPosition(const QString &) const { return -1; }
std::optional<TCalcType> EvalContext::fieldValue(int) const { return std::nullopt; }
std::optional<TCalcType> EvalContext::parameterValue(int) const { return std::nullopt; }
std::optional<TCalcType> EvalContext::functionValue(int) const { return std::nullopt; }
std::optional<TCalcType> EvalContext::systemValue(int) const { return std::nullopt; }

namespace {

// Indexes into kFunctions, so the order must match that table entry for entry; fCount sizes the
// table. A Call step stores one of these as its code.
enum Fn {
    fABS, fINT, fSGN, fMAX, fMIN, fIIF, fLEFT, fRIGHT, fSUBSTR, fUPPER, fLOWER, fLTRIM, fRTRIM,
    fALLTRIM, fFORMAT, fSIN, fCOS, fTAN, fCOTG, fATAN, fACOTG, fASIN, fACOS, fEXP, fLOG, fCHR,
    fORD, fLENGTH, fPOS, fISNULL, fYEAR, fMONTH, fDAY, fHOUR, fMINUTE, fSECOND, fFORMATDT,
    fSTRTONUM, fNUMTOSTR, fROUND, fEXROUND, fSTRTODA, fSTRTODT, fCount
};

// Each entry is a name and a fixed argument count. The Compiler checks the commas of a call
// against the count, and the Executor takes exactly that many values off its stack; SUBSTR, for
// example, takes three.
const BuiltinFunction kFunctions[fCount] = {
    {"ABS", 1},     {"INT", 1},      {"SGN", 1},     {"MAX", 2},      {"MIN", 2},      {"IIF", 3},
    {"LEFT", 2},    {"RIGHT", 2},    {"SUBSTR", 3},  {"UPPER", 1},    {"LOWER", 1},    {"LTRIM", 1},
    {"RTRIM", 1},   {"ALLTRIM", 1},  {"FORMAT", 2},  {"SIN", 1},      {"COS", 1},      {"TAN", 1},
    {"COTG", 1},    {"ATAN", 1},     {"ACOTG", 1},   {"ASIN", 1},     {"ACOS", 1},     {"EXP", 1},
    {"LOG", 1},     {"CHR", 1},      {"ORD", 1},     {"LENGTH", 1},   {"POS", 2},      {"ISNULL", 1},
    {"YEAR", 1},    {"MONTH", 1},    {"DAY", 1},     {"HOUR", 1},     {"MINUTE", 1},   {"SECOND", 1},
    {"FORMATDT", 2}, {"STRTONUM", 1}, {"NUMTOSTR", 1}, {"ROUND", 1},   {"EXROUND", 2},  {"STRTODA", 1},
    {"STRTODT", 1},
};

// A linear search that compares the word as given; run upper-cases a word before calling, so names
// match in any case. Returns -1 when nothing matches, which run reports as exUnknownName.
int findFunction(const QString &upperWord)
{
    for (int i = 0; i < fCount; ++i)
        if (upperWord == QLatin1String(kFunctions[i].name))
            return i;
    return -1;
}

enum Op { opNeg, opNot, opPow, opMul, opDiv, opAnd, opAdd, opSub, opOr, opEq, opNe, opLt, opGt, opLe, opGe, opIn };

// A lower level binds more tightly. reduceWhile applies pending operators of equal level too, so
// equal levels group left to right: 1-2-3 is (1-2)-3 and 2^3^2 is (2^3)^2. AND shares level 3 with
// multiplication and OR shares level 4 with addition, below the comparisons at 5, so A=1 AND B=2
// groups as (A=(1 AND B))=2. Unary operators sit at level 1, so -X^2 negates X before raising it.
int opLevel(int op)
{
    switch (op) {
    case opNeg: case opNot: return 1;
    case opPow: return 2;
    case opMul: case opDiv: case opAnd: return 3;
    case opAdd: case opSub: case opOr: return 4;
    default: return 5;
    }
}

// An entry on the Compiler's operator stack. A Paren entry has no code, and a Call entry's code is
// a function index. pos is the offset reported if this entry fails. For a call, args+1 is the
// number of arguments seen so far.
struct Pending {
    enum Type : quint8 { Unary, Binary, Paren, Call } type;
    int code;      // operator or function
    int pos;
    int args = 0;  // commas seen in a call
};

// Only ASCII digits make a number. A name starts with a letter or underscore and may go on with
// letters, digits, underscores or $.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Rounds to the nearest integer, with ties going to the even one: 2.5 gives 2 and 3.5 gives 4. For
// -2.5 the floor is -3, d is 0.5 and -3 is odd, so the result is -2.
double roundHalfEven(double v)
{
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5)
        return f + 1;
    if (d < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Turns a number into a length or position. NaN and anything not above zero give 0, because !(v >
// 0) also catches NaN. Values are capped at 1e9 and fractions are cut off, so 2.9 gives 2.
int toCount(double v)
{
    if (!(v > 0))
        return 0;
    if (v > 1e9)
        return 1000000000;
    return int(v);
}

// Takes the text by value, so a moved-in text is changed in place. A non-ASCII character is
// replaced only when its mapped form is ASCII or tz::fromUnicode finds a nonzero Cp1250 byte for
// it; otherwise the character stays as it was.
QString caseMap(QString out, bool upper)
{
    // only characters that change are written, so an unchanged text is not copied
    for (qsizetype k = 0; k < out.size(); ++k) {
        const QChar c = out.at(k);
        if (c.unicode() < 0x80) {
            // plain letters change within ASCII, which the code page holds
            if (upper && c.unicode() >= 'a' && c.unicode() <= 'z')
                out[k] = QChar(c.unicode() - 32);
            else if (!upper && c.unicode() >= 'A' && c.unicode() <= 'Z')
                out[k] = QChar(c.unicode() + 32);
            continue;
        }
        const QChar m = upper ? c.toUpper() : c.toLower();
        if (m != c && (m.unicode() < 0x80 || tz::fromUnicode(m.unicode(), CodePage::Cp1250) != 0))
            out[k] = m;
    }
    return out;
}

TCalcType textValue(const QString &t) { return TCalcType::fromText(t); }

// A reference at s[i] (the prefix character): its prefix and 0-based index,
// names resolved through the context. Returns the error code (exOK); on
// success i is past the reference.
int parseReference(const QString &s, int &i, const EvalContext *ctx, QChar &prefix, int &index)
{
    const int n = s.size();
    prefix = s[i];
    int j = i + 1;
    index = -1;
    // The numeric form reads at most three digits as a 1-based number: #12 gives index 11 and #0
    // gives -1. In #1234 the reference ends after 123. The 4 then follows an operand, so the
    // Compiler reports it as misplaced.
    if (j < n && isDigit(s[j])) {
        int num = 0, digits = 0;
        while (j < n && digits < 3 && isDigit(s[j])) {
            num = num * 10 + s[j].digitValue();
            ++digits;
            ++j;
        }
        index = num - 1;
    } else if (j < n && isNameStart(s[j])) {
        // Only # and @ references may be named; & and % need digits.
        if (prefix == u'&' || prefix == u'%')
            return exUnknownName;
        const int nameStart = j;
        while (j < n && isNameChar(s[j]))
            ++j;
        const QString name = s.mid(nameStart, j - nameStart);
        // # names go through fieldPosition and @ names through functionPosition. Without a context
        // every name is unknown.
        index = ctx ? (prefix == u'#' ? ctx->fieldPosition(name) : ctx->functionPosition(name)) : -1;
        if (index < 0)
            return exUnknownName;
    } else {
        return exUnknownName;
    }
    // i moves only on success, so a caller such as inList can go back and read the same characters
    // another way.
    i = j;
    return exOK;
}

// Chooses the lookup by prefix: %, or any prefix not listed, goes to systemValue. No context, an
// index of -1 or an empty answer gives a null value, not an error.
TCalcType fetchReference(const EvalContext *ctx, QChar prefix, int index)
{
    std::optional<TCalcType> v;
    if (ctx && index >= 0) {
        switch (prefix.unicode()) {
        case '#': v = ctx->fieldValue(index); break;
        case '&': v = ctx->parameterValue(index); break;
        case '@': v = ctx->functionValue(index); break;
        default: v = ctx->systemValue(index); break;
        }
    }
    return v ? std::move(*v) : TCalcType::nullValue();
}

} // namespace

// One step of a parsed expression.
struct Step {
    // The steps form a postfix program in which operands come before the operator that uses them.
    // 1+2*3 gives Constant 1, Constant 2, Constant 3, Binary *, Binary +.
    enum Kind : quint8 { Constant, Reference, Unary, Binary, Call, Stop } kind;
    char16_t prefix = 0;   // Reference: '#', '&', '@', '%'
    int code = 0;          // Constant: index of the constant; Reference: 0-based index;
                           // Unary, Binary: operator; Call: function; Stop: error code
    int pos = 0;           // where an error of this step is reported
};

// Constants are kept apart so that a Step stays small. namesVersion lets parsed() see that names
// were resolved against an older set, which makes the stored indexes stale.
struct ParsedExpression {
    std::vector<Step> steps;
    std::vector<TCalcType> constants;
    bool empty = false;          // an empty text: an empty value without error
    qint64 namesVersion = 0;     // of the context whose names were resolved
};

namespace {

// Reads an expression into its steps.
class Compiler {
public:
    // Keeps references to the text and to the output, so both must outlive run().
    Compiler(const QString &s, const EvalContext *ctx, ParsedExpression &out) : m_s(s), m_ctx(ctx), m_out(out) {}
    void run();

private:
    // Only the first error is kept, as one Stop step at the end of the program so far. For "1/0 +
    // )" the steps are 1, 0, Binary /, Stop. The Executor fails at the division first, so
    // exArithmetic is reported at '/' rather than the misplaced ')'.
    bool fail(int code, int pos)
    {
        if (!m_error) {
            m_error = code;
            m_out.steps.push_back({Step::Stop, 0, code, pos});
        }
        return false;
    }
    void addStep(Step::Kind k, int code, int pos, char16_t prefix = 0) { m_out.steps.push_back({k, prefix, code, pos}); }
    bool pushValue(int pos);
    bool pushConstant(TCalcType v, int pos)
    {
        m_out.constants.push_back(std::move(v));
        addStep(Step::Constant, int(m_out.constants.size()) - 1, pos);
        return pushValue(pos);
    }
    bool pushOp(Pending p);
    bool reduceTop();
    bool reduceWhile(int level);
    bool applyFunction(int fn, int pos);
    bool lexNumber();
    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }

    const QString &m_s;
    const EvalContext *m_ctx;
    ParsedExpression &m_out;
    int m_i = 0;
    int m_error = exOK;
    // True at the start and after an operator, an opening parenthesis or a comma. It decides
    // whether '-' is unary or binary, and every token that cannot appear in the current state is
    // rejected as misplaced.
    bool m_expectOperand = true;
    // True only for the token right after "FN(", so an immediate ')' is reported as too few
    // arguments instead of misplaced.
    bool m_justOpenedCall = false;
    int m_depth = 0;   // values the evaluation will hold at this point
    // The pending operators, parentheses and calls; pushOp caps it at kMaxPending.
    QVarLengthArray<Pending, 12> m_ops;
};

// Runs the steps of a parsed expression.
// Numbers computed on the way get their text only when something reads it (a
// text function, IN, the result), and texts their number only when something
// reads that (arithmetic, a comparison of a text with a number, the result):
// formatting and reading numbers costs more than the operations themselves.
// A condition, which needs only the number, never formats.
class Executor {
public:
    explicit Executor(const EvalContext *ctx) : m_ctx(ctx) {}
    EvalResult run(const ParsedExpression &p, bool withText = true);

private:
    // Records the code and position that run copies into its result. Unlike Compiler::fail, a
    // later failure would overwrite them, but run stops at the first one.
    bool fail(int code, int pos)
    {
        m_error = code;
        m_errorPos = pos;
        return false;
    }
    bool applyBinary(int op, int pos);
    bool applyUnary(int op, int pos);
    bool applyFunction(int fn, int pos);
    // Whether `left` is among the items of the list text.
    bool inList(const TCalcType &left, const QString &list);

    // Bits beside each value. kText means the text still has to be formatted from the number, and
    // kNumber means the number still has to be read from the text. Zero means the value is
    // complete as stored.
    enum Later : quint8 { kNothing = 0, kText = 1, kNumber = 2 };
    void push(TCalcType v, quint8 later = kNothing)
    {
        m_values.append(std::move(v));
        m_later.append(later);
    }
    void pop()
    {
        m_values.removeLast();
        m_later.removeLast();
    }
    // A number as the value at index i, its text left for later.
    void setNumber(qsizetype i, double v)
    {
        TCalcType &t = m_values[i];
        t.kind = TCalcType::kNumber;
        t.number = v;
        t.text.clear();
        t.null = false;
        m_later[i] = kText;
    }
    // A text as the value at index i, its number left for later.
    void setText(qsizetype i, QString text)
    {
        TCalcType &t = m_values[i];
        t.kind = TCalcType::kText;
        t.number = 0;
        t.text = std::move(text);
        t.null = false;
        m_later[i] = kNumber;
    }
    // The value is taken as complete, with nothing deferred; this is used for null results.
    void setValue(qsizetype i, TCalcType v)
    {
        m_values[i] = std::move(v);
        m_later[i] = kNothing;
    }
    // Formats at most once: the bit is cleared, so a second call leaves the text alone.
    void giveText(qsizetype i)
    {
        if (m_later[i] & kText) {
            m_values[i].text = numberText(m_values[i].number);
            m_later[i] &= ~kText;
        }
    }
    // Reads at most once, and then clears the bit.
    void giveNumber(qsizetype i)
    {
        if (m_later[i] & kNumber) {
            m_values[i].number = readNumberOr0(m_values[i].text);
            m_later[i] &= ~kNumber;
        }
    }

    const EvalContext *m_ctx;
    int m_error = exOK;
    int m_errorPos = -1;
    QVarLengthArray<TCalcType, 12> m_values;
    QVarLengthArray<quint8, 12> m_later;   // beside m_values: what is still to be made (Later)
};

// A text result whose number is read only when needed.
TCalcType laterText(QString t)
{
    TCalcType r;
    r.kind = TCalcType::kText;
    r.text = std::move(t);
    return r;
}

// m_depth tracks the values the Executor will hold at this point in the program. Capping it at
// kMaxPending bounds the evaluation stack as well as the operator stack.
bool Compiler::pushValue(int pos)
{
    if (++m_depth > kMaxPending)
        return fail(exTooDeep, pos);
    m_expectOperand = false;
    return true;
}

// The entry is appended before the check, but the error stops the reading loop, so the extra entry
// is never used.
bool Compiler::pushOp(Pending p)
{
    m_ops.append(p);
    if (m_ops.size() > kMaxPending)
        return fail(exTooDeep, p.pos);
    return true;
}

// Emits the step for the top pending operator. A unary operator takes one value and gives one
// back, so the depth is unchanged. A binary operator takes two and gives one, so the depth drops
// by one. Too few values means an operand is missing.
bool Compiler::reduceTop()
{
    const Pending p = m_ops.last();
    m_ops.removeLast();
    if (p.type == Pending::Unary) {
        if (m_depth < 1)
            return fail(exMisplaced, p.pos);
        addStep(Step::Unary, p.code, p.pos);
        return true;
    }
    if (m_depth < 2)
        return fail(exMisplaced, p.pos);
    --m_depth;
    addStep(Step::Binary, p.code, p.pos);
    return true;
}

// Applies the pending operators whose level is at most `level` (binding at
// least as tightly), stopping at a parenthesis or a call.
bool Compiler::reduceWhile(int level)
{
    while (!m_ops.isEmpty()) {
        const Pending &top = m_ops.last();
        // The reduction never crosses an open parenthesis or call. reduceWhile(99) therefore
        // empties the stack only down to the innermost opening.
        if (top.type == Pending::Paren || top.type == Pending::Call)
            break;
        if (opLevel(top.code) > level)
            break;
        if (!reduceTop())
            return false;
    }
    return true;
}

// A call takes argc values and leaves one, so SUBSTR turns a depth of 5 into 3. argc is checked
// against the depth as a guard.
bool Compiler::applyFunction(int fn, int pos)
{
    const int argc = kFunctions[fn].argc;
    if (m_depth < argc)
        return fail(exMisplaced, pos);
    m_depth -= argc - 1;
    addStep(Step::Call, fn, pos);
    return true;
}

// Truth is a number above zero. NOT therefore gives 1 for anything at or below zero and 0 for
// anything above it. A null operand stays null.
bool Executor::applyUnary(int op, int pos)
{
    if (m_values.isEmpty())
        return fail(exMisplaced, pos);
    const qsizetype top = m_values.size() - 1;
    giveNumber(top);
    const TCalcType &a = m_values[top];
    if (a.null) {
        setValue(top, TCalcType::nullValue());
        return true;
    }
    setNumber(top, op == opNeg ? -a.number : (a.number <= 0 ? 1 : 0));
    return true;
}

bool Executor::applyBinary(int op, int pos)
{
    if (m_values.size() < 2)
        return fail(exMisplaced, pos);
    const qsizetype ia = m_values.size() - 2, ib = m_values.size() - 1;
    // IN compares the left value by both text and number, and it needs the list as text.
    if (op == opIn) {
        giveText(ia);
        giveNumber(ia);
        giveText(ib);
    } else if (!((op == opAdd || op == opEq || op == opNe) && m_values[ia].isText() && m_values[ib].isText())) {
        giveNumber(ia);
        giveNumber(ib);
    }
    // b is moved out and popped; a stays on the stack as the slot that receives the result.
    TCalcType b = std::move(m_values.last());
    pop();
    const qsizetype top = m_values.size() - 1;
    TCalcType &a = m_values[top];
    // A null on either side gives null before any check, so a null divided by 0 is null, not an
    // arithmetic error.
    if (a.null || b.null) {
        setValue(top, TCalcType::nullValue());
        return true;
    }
    double r = 0;
    switch (op) {
    case opPow:
        // The base must be positive, so 0^2 and (-8)^(1/3) both fail.
        if (!(a.number > 0))
            return fail(exArithmetic, pos);
        r = std::pow(a.number, b.number);
        break;
    case opMul: r = a.number * b.number; break;
    case opDiv:
        if (b.number == 0)
            return fail(exArithmetic, pos);
        r = a.number / b.number;
        break;
    case opAnd: r = (a.number > 0 && b.number > 0) ? 1 : 0; break;
    case opAdd:
        if (a.isText() && b.isText()) {
            // in place: a text made on the way usually has room for more
            a.text.append(b.text);
            a.kind = TCalcType::kText;
            a.number = 0;
            m_later[top] = kNumber;
            return true;
        }
        r = a.number + b.number;
        break;
    case opSub: r = a.number - b.number; break;
    case opOr: r = (a.number > 0 || b.number > 0) ? 1 : 0; break;
    case opEq:
    case opNe: {
        // Texts are compared only when both sides are texts; any other pair is compared by number.
        const bool eq = (a.isText() && b.isText()) ? a.text == b.text : a.number == b.number;
        r = (eq == (op == opEq)) ? 1 : 0;
        break;
    }
    case opLt: r = a.number < b.number ? 1 : 0; break;
    case opGt: r = a.number > b.number ? 1 : 0; break;
    case opLe: r = a.number <= b.number ? 1 : 0; break;
    case opGe: r = a.number >= b.number ? 1 : 0; break;
    case opIn: r = inList(a, b.text) ? 1 : 0; break;
    default: return fail(exMisplaced, pos);
    }
    // An infinite or NaN result is an error, for example 10^400.
    if (!std::isfinite(r))
        return fail(exArithmetic, pos);
    setNumber(top, r);
    return true;
}

bool Executor::applyFunction(int fn, int pos)
{
    const int argc = kFunctions[fn].argc;
    if (m_values.size() < argc)
        return fail(exMisplaced, pos);
    // functions that read the text of an argument get it
    switch (fn) {
    case fABS: case fINT: case fSGN: case fMAX: case fMIN: case fIIF: case fSIN: case fCOS: case fTAN:
    case fCOTG: case fATAN: case fACOTG: case fASIN: case fACOS: case fEXP: case fLOG: case fCHR:
    case fISNULL: case fYEAR: case fMONTH: case fDAY: case fHOUR: case fMINUTE: case fSECOND:
    case fNUMTOSTR: case fROUND: case fEXROUND:
        break;
    default:
        for (qsizetype k = m_values.size() - argc; k < m_values.size(); ++k)
            giveText(k);
    }
    // and those that read the number of an argument get that
    for (qsizetype k = m_values.size() - argc; k < m_values.size(); ++k) {
        const int arg = int(k - (m_values.size() - argc));
        bool needed = true;
        switch (fn) {
        // For these functions the first argument is used only as text, so only the later arguments
        // need numbers; LEFT(s, n), for example, reads only the number of n.
        case fLEFT: case fRIGHT: case fSUBSTR: case fPOS: needed = arg > 0; break;
        case fUPPER: case fLOWER: case fLTRIM: case fRTRIM: case fALLTRIM: case fORD: case fLENGTH:
        case fISNULL: case fSTRTONUM: case fSTRTODA: case fSTRTODT: needed = false; break;
        case fFORMAT: case fFORMATDT: needed = arg == 0; break;
        // The condition always needs its number. The last two stack values are the two branches,
        // and they need numbers unless both are texts, in which case the chosen text is passed on.
        case fIIF: needed = arg == 0 || !(m_values[m_values.size() - 2].isText() && m_values[m_values.size() - 1].isText()); break;
        default: break;
        }
        if (needed)
            giveNumber(k);
    }
    // The argument slots are moved from freely, because the stack is cut back past them before the
    // result is pushed.
    TCalcType *a = m_values.data() + (m_values.size() - argc);   // the arguments, ours to take from
    TCalcType result;
    double r = 0;
    bool numeric = false;
    // ISNULL is the only function that reads a null argument. For every other function any null
    // argument makes the result null, even an unchosen IIF branch.
    if (fn == fISNULL) {
        r = a[0].null ? 1 : 0;
        numeric = true;
    } else {
        bool anyNull = false;
        for (int k = 0; k < argc; ++k)
            anyNull = anyNull || a[k].null;
        if (anyNull) {
            result = TCalcType::nullValue();
        } else {
            const double n = a[0].number;
            const QString &s = a[0].text;
            numeric = true;
            switch (fn) {
            case fABS: r = std::fabs(n); break;
            case fINT: r = std::trunc(n); break;
            case fSGN: r = n > 0 ? 1 : (n < 0 ? -1 : 0); break;
            case fMAX: r = std::max(n, a[1].number); break;
            case fMIN: r = std::min(n, a[1].number); break;
            case fIIF: {
                // The condition holds when its number is above zero.
                TCalcType &chosen = n > 0 ? a[1] : a[2];
                if (a[1].isText() && a[2].isText()) {
                    result = laterText(std::move(chosen.text));   // the arguments are ours
                    numeric = false;
                } else {
                    r = chosen.number;
                }
                break;
            }
            case fLEFT: {
                // toCount cuts the length down, so LEFT(s, 2.7) keeps two characters and a
                // negative count gives an empty text.
                QString t = std::move(a[0].text);   // a text made on the way is cut in place
                t.truncate(toCount(a[1].number));
                result = laterText(std::move(t));
                numeric = false;
                break;
            }
            case fRIGHT: result = laterText(s.right(toCount(a[1].number))); numeric = false; break;
            // The start is 1-based, and a start below 1 counts as 1. SUBSTR('abcdef', 2, 3): st is
            // 2 and start is 1, so mid(1, 3) gives 'bcd'. A start past the end gives an empty
            // text.
            case fSUBSTR: {
                const double st = std::trunc(a[1].number);
                const int start = st < 1 ? 0 : toCount(st - 1);
                result = laterText(s.mid(std::min<qsizetype>(start, s.size()), toCount(a[2].number)));
                numeric = false;
                break;
            }
            case fUPPER: result = laterText(caseMap(std::move(a[0].text), true)); numeric = false; break;
            case fLOWER: result = laterText(caseMap(std::move(a[0].text), false)); numeric = false; break;
            case fLTRIM:
            case fRTRIM:
            // Every character with a code at or below the space is trimmed, control characters
            // included.
            case fALLTRIM: {
                int b = 0, e = s.size();
                if (fn != fRTRIM)
                    while (b < e && s[b].unicode() <= ' ')
                        ++b;
                if (fn != fLTRIM)
                    while (e > b && s[e - 1].unicode() <= ' ')
                        --e;
                result = laterText(s.mid(b, e - b));
                numeric = false;
                break;
            }
            case fFORMAT: result = laterText(formatFloat(a[1].text, n)); numeric = false; break;
            case fSIN: r = std::sin(n); break;
            case fCOS: r = std::cos(n); break;
            case fTAN:
                // cos(pi/2) in doubles is about 6e-17, under the threshold, so TAN there fails
                // instead of returning a huge number.
                if (std::fabs(std::cos(n)) < 1e-15)
                    return fail(exArithmetic, pos);
                r = std::tan(n);
                break;
            case fCOTG:
                if (std::fabs(std::sin(n)) < 1e-15)
                    return fail(exArithmetic, pos);
                r = std::cos(n) / std::sin(n);
                break;
            case fATAN: r = std::atan(n); break;
            // ACOTG is pi/2 - atan(n), so its results lie between 0 and pi.
            case fACOTG: r = M_PI / 2 - std::atan(n); break;
            case fASIN:
            case fACOS:
                if (n < -1 || n > 1)
                    return fail(exArithmetic, pos);
                r = fn == fASIN ? std::asin(n) : std::acos(n);
                break;
            case fEXP: r = std::exp(n); break;
            case fLOG:
                if (!(n > 0))
                    return fail(exArithmetic, pos);
                r = std::log(n);
                break;
            // The code is rounded half to even, so 65.5 gives 66. A code outside 1..255, or a byte
            // for which tz::toUnicode returns 0, gives an empty text.
            case fCHR: {
                const double c = roundHalfEven(n);
                QString t;
                if (c > 0 && c < 256) {
                    const char16_t u = tz::toUnicode((unsigned char)(int)c, CodePage::Cp1250);
                    if (u)
                        t = QChar(u);
                }
                result = laterText(t);
                numeric = false;
                break;
            }
            case fORD:
                if (s.isEmpty()) {
                    r = 0;
                } else {
                    const char16_t u = s[0].unicode();
                    // ASCII is taken as is and anything else becomes its Cp1250 byte. A character
                    // with no byte gives the code of '?'.
                    const unsigned char b = u < 0x80 ? (unsigned char)u : tz::fromUnicode(u, CodePage::Cp1250);
                    r = (b == 0 && u != 0) ? '?' : b;
                }
                break;
            case fLENGTH: r = s.size(); break;
            // POS(needle, haystack) gives the 1-based position or 0. POS('b', 'abc') is 2, and an
            // empty needle gives 0.
            case fPOS: r = s.isEmpty() ? 0 : a[1].text.indexOf(s) + 1; break;
            case fYEAR:
            case fMONTH:
            case fDAY:
            case fHOUR:
            case fMINUTE:
            case fSECOND: {
                QDate d;
                int ms = 0;
                // The number is split into a date and milliseconds of the day. For ms = 45296000,
                // HOUR gives 12, MINUTE gives 34 and SECOND gives 56.
                if (!numberToDateTime(n, d, ms))
                    return fail(exArithmetic, pos);
                switch (fn) {
                case fYEAR: r = d.year(); break;
                case fMONTH: r = d.month(); break;
                case fDAY: r = d.day(); break;
                case fHOUR: r = ms / 3600000; break;
                case fMINUTE: r = ms / 60000 % 60; break;
                default: r = ms / 1000 % 60; break;
                }
                break;
            }
            case fFORMATDT: {
                QDate d;
                int ms = 0;
                // The number is checked as a date and time first, so a number that cannot be one
                // fails here instead of being formatted.
                if (!numberToDateTime(n, d, ms))
                    return fail(exArithmetic, pos);
                result = laterText(formatDateTime(a[1].text, n));
                numeric = false;
                break;
            }
            case fSTRTONUM: r = readNumberOr0(s); break;
            case fNUMTOSTR: result = laterText(numberText(n)); numeric = false; break;
            case fROUND: r = roundHalfEven(n); break;
            // The integer part stays, and the fraction goes to a multiple of |step|: up for a
            // positive step, down for a negative one. EXROUND(2.31, 0.25) gives q = 1.24, ceil 2,
            // so 2.5. With -0.25 floor gives 1, so 2.25. Snapping q keeps 2.3 with step -0.1 at
            // 2.3, since q is 2.999999999999998 and floor alone would give 2.2. A step of 0
            // returns n unchanged.
            case fEXROUND: {
                const double step = a[1].number;
                const double ip = std::trunc(n);
                const double frac = n - ip;
                if (step == 0) {
                    r = n;
                } else {
                    const double st = std::fabs(step);
                    double q = frac / st;
                    if (std::fabs(q - std::round(q)) < 1e-9)
                        q = std::round(q);
                    r = ip + (step > 0 ? std::ceil(q) : std::floor(q)) * st;
                }
                break;
            }
            // A text that does not read as a date gives 0.
            case fSTRTODA: r = readDate(s).value_or(0.0); break;
            case fSTRTODT: r = readDateTime(s).value_or(0.0); break;
            default: return fail(exUnknownName, pos);
            }
            if (numeric && !std::isfinite(r))
                return fail(exArithmetic, pos);
        }
    }
    // The arguments are replaced by one result. A number has its text deferred, a non-null text
    // has its number deferred, and a null result is stored complete.
    m_values.resize(m_values.size() - argc);
    m_later.resize(m_later.size() - argc);
    if (numeric) {
        push(TCalcType());
        setNumber(m_values.size() - 1, r);
    } else {
        const bool text = result.kind == TCalcType::kText && !result.null;
        push(std::move(result), text ? kNumber : kNothing);
    }
    return true;
}

// Accepts digits, an optional point with digits, and an optional E with a sign and one or two
// digits. 1E5 reads, while 1E and 1E123 fail. Since only a digit starts a number, ".5" never gets
// here and fails as an unknown character.
bool Compiler::lexNumber()
{
    const int start = m_i;
    const int n = m_s.size();
    int j = m_i;
    while (j < n && isDigit(m_s[j]))
        ++j;
    if (j < n && m_s[j] == u'.') {
        ++j;
        while (j < n && isDigit(m_s[j]))
            ++j;
    }
    if (j < n && (m_s[j] == u'E' || m_s[j] == u'e')) {
        ++j;
        if (j < n && (m_s[j] == u'+' || m_s[j] == u'-'))
            ++j;
        int digits = 0;
        while (j < n && isDigit(m_s[j])) {
            ++digits;
            ++j;
        }
        if (digits == 0 || digits > 2)
            return fail(exBadNumber, start);
    }
    // A number that runs straight into a letter, underscore, $ or a second point is malformed, as
    // in 12abc or 1.2.3.
    if (j < n && (m_s[j].isLetter() || m_s[j] == u'_' || m_s[j] == u'$' || m_s[j] == u'.'))
        return fail(exBadNumber, start);
    const QByteArray ascii = m_s.mid(start, j - start).toLatin1();
    char *end = nullptr;
    const double v = std::strtod(ascii.constData(), &end);
    if (!std::isfinite(v))
        return fail(exBadNumber, start);
    // The whole number is checked before its position is, so "1 2E123" reports the bad number
    // rather than the misplaced one.
    m_i = j;
    if (!m_expectOperand)
        return fail(exMisplaced, start);
    return pushConstant(TCalcType::fromNumber(v), start);
}

// Items are separated by commas. An item may be a quoted literal, a reference resolved through the
// context, or else a trimmed word. An item matches by text, or by number when the item's number is
// not zero. Because the loop also runs at i == n, an empty list yields one empty item, which
// matches an empty left text.
bool Executor::inList(const TCalcType &left, const QString &list)
{
    const int n = list.size();
    int i = 0;
    while (i <= n) {
        while (i < n && list[i] == u' ')
            ++i;
        TCalcType item;
        bool have = false;
        const int itemStart = i;
        if (i < n && list[i] == u'\'') {
            const int close = list.indexOf(u'\'', i + 1);
            const int end = close < 0 ? n : close;
            item = TCalcType::fromText(list.mid(i + 1, end - i - 1));
            i = close < 0 ? n : close + 1;
            have = true;
        } else if (i < n && (list[i] == u'#' || list[i] == u'&' || list[i] == u'@' || list[i] == u'%')) {
            QChar prefix;
            int index = -1;
            if (parseReference(list, i, m_ctx, prefix, index) == exOK) {
                item = fetchReference(m_ctx, prefix, index);
                have = true;
            } else {
                // A reference that does not parse is read again from its start as a plain word.
                i = itemStart;
            }
        }
        // A plain word or number runs to the next comma; after a literal or a
        // reference the rest up to the comma is skipped.
        int comma = list.indexOf(u',', i);
        if (comma < 0)
            comma = n;
        if (!have) {
            const QString word = list.mid(itemStart, comma - itemStart).trimmed();
            item = TCalcType::fromText(word);
        }
        if (item.text == left.text || (item.number != 0 && item.number == left.number))
            return true;
        i = comma + 1;
    }
    return false;
}

// Dispatches on the first character of each token. Every branch checks m_expectOperand first, and
// the loop stops as soon as fail sets m_error.
void Compiler::run()
{
    const int n = m_s.size();
    while (!m_error) {
        skipBlanks();
        if (m_i >= n)
            break;
        const int start = m_i;
        const QChar c = m_s[m_i];
        // Taken before the flag is reset, so a ')' knows whether it came straight after "FN(".
        const bool openedCall = m_justOpenedCall;
        m_justOpenedCall = false;

        if (isDigit(c)) {
            lexNumber();
        } else if (c == u'\'') {
            // A text literal has no escape and ends at the next quote. 'it''s' therefore reads as
            // two literals side by side, and the second is misplaced.
            const int close = m_s.indexOf(u'\'', m_i + 1);
            if (close < 0) {
                fail(exUnterminatedText, start);
                break;
            }
            m_i = close + 1;
            if (!m_expectOperand) {
                fail(exMisplaced, start);
                break;
            }
            pushConstant(textValue(m_s.mid(start + 1, close - start - 1)), start);
        } else if (c == u'[') {
            const int close = m_s.indexOf(u']', m_i + 1);
            if (close < 0) {
                fail(exUnterminatedBracket, start);
                break;
            }
            m_i = close + 1;
            if (!m_expectOperand) {
                fail(exMisplaced, start);
                break;
            }
            // The text between the brackets is kept verbatim as a constant of kind kBracketed.
            TCalcType v;
            v.kind = TCalcType::kBracketed;
            v.text = m_s.mid(start + 1, close - start - 1);
            pushConstant(std::move(v), start);
        } else if (c == u'#' || c == u'&' || c == u'@' || c == u'%') {
            if (!m_expectOperand) {
                fail(exMisplaced, start);
                break;
            }
            QChar prefix;
            int index = -1;
            if (const int e = parseReference(m_s, m_i, m_ctx, prefix, index); e != exOK) {
                fail(e, start);
            } else {
                addStep(Step::Reference, index, start, prefix.unicode());
                pushValue(start);
            }
        } else if (c.isLetter()) {
            // A word holds letters only. In LOG10( the word is LOG, and since '1' is not '(' the
            // call is reported as misplaced.
            int j = m_i;
            while (j < n && m_s[j].isLetter())
                ++j;
            const QString word = m_s.mid(m_i, j - m_i).toUpper();
            m_i = j;
            if (word == QLatin1String("NOT")) {
                if (!m_expectOperand) {
                    fail(exMisplaced, start);
                    break;
                }
                pushOp({Pending::Unary, opNot, start});
            } else if (word == QLatin1String("AND") || word == QLatin1String("OR") || word == QLatin1String("IN")) {
                if (m_expectOperand) {
                    fail(exMisplaced, start);
                    break;
                }
                const int op = word == QLatin1String("AND") ? opAnd : (word == QLatin1String("OR") ? opOr : opIn);
                if (reduceWhile(opLevel(op)) && pushOp({Pending::Binary, op, start}))
                    m_expectOperand = true;
            } else if (const int fn = findFunction(word); fn >= 0) {
                if (!m_expectOperand) {
                    fail(exMisplaced, start);
                    break;
                }
                // A function name must be followed by '(', with blanks allowed between them. A
                // word that is neither a keyword nor a function is an unknown name.
                skipBlanks();
                if (m_i >= n || m_s[m_i] != u'(') {
                    fail(exMisplaced, start);
                    break;
                }
                ++m_i;
                if (pushOp({Pending::Call, fn, start}))
                    m_justOpenedCall = true;
            } else {
                fail(exUnknownName, start);
            }
        } else if (c == u'(') {
            ++m_i;
            if (!m_expectOperand) {
                fail(exMisplaced, start);
                break;
            }
            pushOp({Pending::Paren, 0, start});
        } else if (c == u')') {
            ++m_i;
            if (m_expectOperand) {
                fail(openedCall ? exTooFewArgs : exMisplaced, start);
                break;
            }
            if (!reduceWhile(99))
                break;
            if (m_ops.isEmpty()) {
                fail(exUnbalancedClose, start);
                break;
            }
            const Pending p = m_ops.last();
            m_ops.removeLast();
            if (p.type == Pending::Call) {
                // args+1 is the number of arguments given, so MAX(1) has 1 < 2 and fails here.
                if (p.args + 1 < kFunctions[p.code].argc) {
                    fail(exTooFewArgs, start);
                    break;
                }
                applyFunction(p.code, p.pos);
            }
            m_expectOperand = false;
        } else if (c == u',') {
            ++m_i;
            if (m_expectOperand) {
                fail(exMisplaced, start);
                break;
            }
            if (!reduceWhile(99))
                break;
            if (m_ops.isEmpty() || m_ops.last().type != Pending::Call) {
                fail(exTooManyArgs, start);
                break;
            }
            Pending &call = m_ops.last();
            if (++call.args + 1 > kFunctions[call.code].argc) {
                fail(exTooManyArgs, start);
                break;
            }
            m_expectOperand = true;
        } else {
            int op = -1;
            ++m_i;
            switch (c.unicode()) {
            case '+': op = opAdd; break;
            // '-' is unary wherever an operand is expected, so 2*-3 and 2--3 read. '+' has no
            // unary form, so "+3" is misplaced.
            case '-': op = m_expectOperand ? opNeg : opSub; break;
            case '*': op = opMul; break;
            case '/': op = opDiv; break;
            case '^': op = opPow; break;
            case '=': op = opEq; break;
            case '<':
                op = opLt;
                if (m_i < n && m_s[m_i] == u'>') {
                    op = opNe;
                    ++m_i;
                } else if (m_i < n && m_s[m_i] == u'=') {
                    op = opLe;
                    ++m_i;
                }
                break;
            case '>':
                op = opGt;
                if (m_i < n && m_s[m_i] == u'=') {
                    op = opGe;
                    ++m_i;
                }
                break;
            default:
                fail(exUnknownName, start);
                break;
            }
            if (op < 0)
                break;
            // A unary minus is pushed without reducing anything. It is applied when a following
            // operator, a ')' or the end reduces it.
            if (op == opNeg) {
                pushOp({Pending::Unary, opNeg, start});
            } else {
                if (m_expectOperand) {
                    fail(exMisplaced, start);
                    break;
                }
                if (reduceWhile(opLevel(op)) && pushOp({Pending::Binary, op, start}))
                    m_expectOperand = true;
            }
        }
    }

    if (m_error)
        return;
    // Blank or empty text gives an empty value, not an error.
    if (m_depth == 0 && m_ops.isEmpty() && m_out.steps.empty()) {
        m_out.empty = true;
        return;
    }
    for (const Pending &p : m_ops)
        if (p.type == Pending::Paren || p.type == Pending::Call) {
            // An unclosed parenthesis or call is reported at the end of the text.
            fail(exUnclosedOpen, n);
            return;
        }
    if (m_expectOperand) {
        fail(exMisplaced, n);
        return;
    }
    if (!reduceWhile(99))
        return;
    // Exactly one value must be left for the result.
    if (m_depth != 1)
        fail(exMisplaced, n);
}

EvalResult Executor::run(const ParsedExpression &p, bool withText)
{
    EvalResult r;
    // An empty expression yields the empty value with no error.
    if (p.empty) {
        r.value = TCalcType::empty();
        return r;
    }
    for (const Step &st : p.steps) {
        bool ok = true;
        switch (st.kind) {
        case Step::Constant: push(p.constants[size_t(st.code)]); break;
        case Step::Reference: push(fetchReference(m_ctx, QChar(st.prefix), st.code)); break;
        case Step::Unary: ok = applyUnary(st.code, st.pos); break;
        case Step::Binary: ok = applyBinary(st.code, st.pos); break;
        case Step::Call: ok = applyFunction(st.code, st.pos); break;
        // A Stop step reports the reading error at this point, after the steps before it have run.
        case Step::Stop: ok = fail(st.code, st.pos); break;
        }
        if (!ok) {
            r.error = m_error;
            r.position = m_errorPos;
            return r;
        }
    }
    // The number of the result is always made, but its text only when asked; testCondition skips
    // formatting this way.
    if (withText)
        giveText(m_values.size() - 1);
    giveNumber(m_values.size() - 1);
    r.value = std::move(m_values.last());
    return r;
}

// Shared ownership lets the cache in parsed() hold the result in both the hash and a recent slot.
std::shared_ptr<ParsedExpression> parse(const QString &expression, const EvalContext *context)
{
    auto p = std::make_shared<ParsedExpression>();
    Compiler c(expression, context, *p);
    c.run();
    return p;
}

} // namespace

EvalResult evaluate(const QString &expression, const EvalContext *context)
{
    // Without a context the text is parsed on every call and nothing is cached.
    if (!context)
        return Executor(nullptr).run(*parse(expression, nullptr));
    return Executor(context).run(context->parsed(expression));
}

const ParsedExpression &EvalContext::parsed(const QString &expression) const
{
    const qint64 version = namesVersion();
    // The texts a report evaluates are the same string objects every time: a
    // text sharing its characters with a kept text is that text, found
    // without hashing it. The kept copy keeps the characters alive, so they
    // cannot be reused for another text.
    Recent &r = m_recent[(quintptr(expression.constData()) >> 4) % std::size(m_recent)];
    // A slot is chosen from the address of the characters, shifted by 4. A hit needs the same
    // buffer, the same length and the current names version, and it needs no hash or string
    // compare.
    if (r.parsed && r.text.constData() == expression.constData() && r.text.size() == expression.size()
        && r.parsed->namesVersion == version)
        return *r.parsed;
    auto it = m_parsed.find(expression);
    // An entry parsed under another names version is parsed again, because its references hold
    // indexes resolved against the old names.
    if (it == m_parsed.end() || (*it)->namesVersion != version) {
        auto p = parse(expression, this);
        p->namesVersion = version;
        it = m_parsed.insert(expression, std::move(p));
    }
    // The slot is updated even when the hash lookup hits, so the next call with the same string
    // takes the fast path. The returned object stays owned by the caches.
    r.text = expression;
    r.parsed = *it;
    return **it;
}

// Clearing both caches makes the next evaluation parse and resolve names again. Resetting the
// slots also releases the kept texts.
void EvalContext::forgetParsedExpressions() const
{
    m_parsed.clear();
    for (Recent &r : m_recent)
        r = Recent();
}

bool testCondition(const QString &expression, const EvalContext *context)
{
    // withText is false, so the result is never formatted. Any error counts as false, and
    // otherwise the value must be above zero.
    const EvalResult r = context ? Executor(context).run(context->parsed(expression), false)
                                 : Executor(nullptr).run(*parse(expression, nullptr), false);
    return r.ok() && r.value.number > 0;
}

QString evaluateText(const QString &expression, const EvalContext *context)
{
    // An error gives an empty string, so a caller cannot tell it from an empty result.
    const EvalResult r = evaluate(expression, context);
    return r.ok() ? r.value.text : QString();
}

QString exprErrorText(int code)
{
    // Maps each error code to its user message; an unknown code is shown with its number.
    switch (code) {
    case exOK: return QStringLiteral("bez chyby");
    case exUnknownName: return QStringLiteral("neznámý název");
    case exMisplaced: return QStringLiteral("operátor nebo operand na nesprávném místě");
    case exTooDeep: return QStringLiteral("výraz je příliš složitý");
    case exUnbalancedClose: return QStringLiteral("přebývá pravá závorka");
    case exUnclosedOpen: return QStringLiteral("chybí pravá závorka");
    case exArithmetic: return QStringLiteral("aritmetická chyba");
    case exBadNumber: return QStringLiteral("chybně zapsané číslo");
    case exTooFewArgs: return QStringLiteral("málo parametrů funkce");
    case exTooManyArgs: return QStringLiteral("příliš mnoho parametrů funkce nebo čárka mimo funkci");
    case exUnterminatedText: return QStringLiteral("neukončený text");
    case exUnterminatedBracket: return QStringLiteral("neukončená hranatá závorka");
    }
    return QStringLiteral("neznámá chyba %1").arg(code);
}

QString exprCheckMessage(const EvalResult &r)
{
    if (r.ok())
        return QStringLiteral("Výraz je v pořádku.");
    // The position is shown 1-based.
    return QStringLiteral("Chyba : \"%1\" na pozici %2").arg(exprErrorText(r.error)).arg(r.position + 1);
}

const BuiltinFunction *builtinFunctions(int *count)
{
    // The count is optional; the table has fCount entries in Fn order.
    if (count)
        *count = fCount;
    return kFunctions;
}

} // namespace tz::rep
