/*
 * Converts calculated report values between numbers, texts and dates under one process-wide set of
 * format settings. Numbers are read by readNumber and written by numberText, floatToStrF and the
 * mask-driven formatFloat. All of these go through a decimal digit string (Digits) limited to 15
 * significant digits and rounded half up on the magnitude, so the output does not depend on the
 * binary rounding of the double. Dates are day counts from 30 December 1899, with the time as a
 * fraction of a day; formatDateTime expands a mask through DateTimeWriter, and readDate and
 * readDateTime parse text by the settings' separators. formatInteger fills a single integer
 * placeholder of a printf-like format.
 */
#include "calcvalue.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <cstdio>

namespace tz::rep {

namespace {

// The Julian day of day 0; dateToNumber subtracts it, so 31 December 1899 is 1.
constexpr qint64 kJulianOf18991230 = 2415019;

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Decimal digits of |v|: |v| = d.ddd x 10^exp, at most 15 significant
// digits (what a double holds reliably), then rounded half up in decimal, so
// that 2,25 shown with one decimal is 2,3 as people expect.
struct Digits {
    QString d;
    int exp = 0;
    bool zero = true;
};

// %.14e gives one digit before the point and 14 after it, so d holds 15 digits and exp the power
// of ten: 1234.5 gives d "123450000000000" and exp 3. Zero and non-finite values give "0" marked
// zero.
Digits digits15(double v)
{
    Digits g;
    if (v == 0 || !std::isfinite(v)) {
        g.d = QStringLiteral("0");
        return g;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(u'e');
    g.d = s.left(e);
    g.d.remove(u'.');
    g.exp = s.mid(e + 1).toInt();
    g.zero = false;
    return g;
}

// Keeps n significant digits, rounding half up.
void roundSig(Digits &g, int n)
{
    // Nothing to do for zero, or when at least as many digits are wanted as are held.
    if (g.zero || n >= g.d.size())
        return;
    // n of 0 or less means rounding at or above the leading digit. With n 0 the first digit
    // chooses between 1 at the next power and zero: 0.6 kept to 0 decimals becomes 1. Below 0 the
    // value becomes zero.
    if (n <= 0) {
        const bool up = n == 0 && g.d[0] >= u'5';
        g.d = up ? QStringLiteral("1") : QStringLiteral("0");
        if (up)
            ++g.exp;
        else
            g.zero = true;
        return;
    }
    // Carrying turns trailing 9s into 0 and raises the digit before them; when all were 9, as 9.99
    // to two digits, the result is 10 with exp one higher.
    const bool up = g.d[n] >= u'5';
    g.d.truncate(n);
    if (!up)
        return;
    int i = n - 1;
    while (i >= 0 && g.d[i] == u'9') {
        g.d[i] = u'0';
        --i;
    }
    if (i >= 0) {
        g.d[i] = QChar(g.d[i].unicode() + 1);
    } else {
        g.d.prepend(u'1');
        g.d.chop(1);
        ++g.exp;
    }
}

// Pads to precision digits so callers can index any of them; zero reports exp 0.
void decimalDigits(double v, int precision, QString &digits, int &exp)
{
    Digits g = digits15(v);
    roundSig(g, precision);
    digits = g.d.leftJustified(precision, u'0');
    exp = g.zero ? 0 : g.exp;
}

// |a| with exactly `decimals` decimals, "." as separator, rounded half up.
QString fixedString(double a, int decimals)
{
    Digits g = digits15(a);
    // Keeping exp+1+decimals significant digits rounds at the wanted decimal place: 2.25 (exp 0)
    // with 1 decimal keeps 2 digits and gives 2.3.
    if (!g.zero)
        roundSig(g, g.exp + 1 + decimals);
    QString intPart, frac;
    if (g.zero) {
        intPart = QStringLiteral("0");
    } else if (g.exp >= 0) {
        // Integer parts longer than the held digits are padded with zeros: 1e20 keeps 15 digits
        // and gets 6 zeros appended.
        intPart = g.d.left(g.exp + 1).leftJustified(g.exp + 1, u'0');
        frac = g.d.mid(g.exp + 1);
    } else {
        intPart = QStringLiteral("0");
        // Values below 1 get -exp-1 zeros after the point before their digits: 0.05 (exp -2) gives
        // a fraction starting "05".
        frac = QString(-g.exp - 1, u'0') + g.d;
    }
    // The fraction is then cut or padded to exactly `decimals` places.
    frac = frac.leftJustified(decimals, u'0').left(decimals);
    return decimals > 0 ? intPart + u'.' + frac : intPart;
}

// Inserts sep wherever a positive multiple of three digits follows: "1234567" gives 1, 234 and 567
// separated.
QString groupThousands(const QString &intPart, QChar sep)
{
    QString out;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        out += intPart[i];
        const int fromRight = n - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0)
            out += sep;
    }
    return out;
}

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// Fixed notation with `decimals` places of a value already limited in its
// significant digits; "-" only when something non-zero is shown.
QString fixedText(double v, int decimals, bool thousands)
{
    // nonZero is checked on the written digits, so -0.004 with 2 decimals shows zeros without a
    // minus.
    const QString s = fixedString(std::fabs(v), decimals);
    QString intPart = s, frac;
    const int dot = s.indexOf(u'.');
    if (dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    const FormatSettings &fs = formatSettings();
    if (thousands)
        intPart = groupThousands(intPart, fs.thousandSeparator);
    QString out = intPart;
    if (!frac.isEmpty())
        out += fs.decimalSeparator + frac;
    bool nonZero = false;
    for (QChar c : s)
        if (c.unicode() >= '1' && c.unicode() <= '9')
            nonZero = true;
    if (v < 0 && nonZero)
        out.prepend(u'-');
    return out;
}

double roundToPrecision(double v, int precision)
{
    Digits g = digits15(v);
    if (g.zero)
        return 0;
    roundSig(g, precision);
    // The rounded digits are written back as d.ddd e exp and read with strtod, so the result is
    // the double nearest to the decimal result.
    const QByteArray t = (g.d.left(1) + u'.' + g.d.mid(1) + u'e' + QString::number(g.exp)).toLatin1();
    const double r = std::strtod(t.constData(), nullptr);
    return v < 0 ? -r : r;
}

// Trailing zeros of the mantissa are dropped, and the exponent gets at least expDigits digits and
// a sign only when negative: 1.5e20 with expDigits 0 gives 1, separator, 5, then E20.
QString scientificGeneral(double v, const QString &digitsIn, int exp, int expDigits)
{
    QString digits = digitsIn;
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out = digits.left(1);
    if (digits.size() > 1)
        out += formatSettings().decimalSeparator + digits.mid(1);
    out += u'E';
    if (exp < 0)
        out += u'-';
    out += padded(std::abs(exp), expDigits);
    if (v < 0)
        out.prepend(u'-');
    return out;
}

// Positive values, and negative ones that show only zeros, use currencyFormat 0..3 (symbol before
// or after, with or without a space). Other negatives use one of 16 patterns, where n is the
// number and $ the currency string; a negCurrFormat out of range picks pattern 8, "-n $".
QString currencyText(double v, int digits)
{
    const FormatSettings &fs = formatSettings();
    // Formats the magnitude, so the sign comes only from the chosen pattern.
    const QString n = fixedText(std::fabs(v), digits, true);
    const QString &c = fs.currencyString;
    bool nonZero = false;
    for (QChar ch : n)
        if (ch.unicode() >= '1' && ch.unicode() <= '9')
            nonZero = true;
    if (v >= 0 || !nonZero) {
        switch (fs.currencyFormat) {
        case 0: return c + n;
        case 1: return n + c;
        case 2: return c + u' ' + n;
        default: return n + u' ' + c;
        }
    }
    static const char *const neg[16] = {"($n)", "-$n", "$-n", "$n-", "(n$)", "-n$", "n-$", "n$-",
                                        "-n $", "-$ n", "n $-", "$ n-", "$ -n", "n- $", "($ n)", "(n $)"};
    const int f = (fs.negCurrFormat >= 0 && fs.negCurrFormat < 16) ? fs.negCurrFormat : 8;
    QString out;
    for (const char *p = neg[f]; *p; ++p) {
        if (*p == 'n')
            out += n;
        else if (*p == '$')
            out += c;
        else
            out += QLatin1Char(*p);
    }
    return out;
}

} // namespace

TCalcType TCalcType::fromNumber(double v)
{
    TCalcType r;
    r.kind = kNumber;
    r.number = v;
    // The text form is kept alongside the number, written by numberText.
    r.text = numberText(v);
    return r;
}

TCalcType TCalcType::fromText(const QString &t)
{
    TCalcType r;
    r.kind = kText;
    r.text = t;
    // A text that is not a number gets 0 as its number.
    r.number = readNumberOr0(t);
    return r;
}

// Only the names are set here; separators and formats keep their member defaults.
FormatSettings FormatSettings::czech()
{
    FormatSettings s;
    s.shortMonthNames = {QStringLiteral("led"), QStringLiteral("úno"), QStringLiteral("bře"),
                         QStringLiteral("dub"), QStringLiteral("kvě"), QStringLiteral("čvn"),
                         QStringLiteral("čvc"), QStringLiteral("srp"), QStringLiteral("zář"),
                         QStringLiteral("říj"), QStringLiteral("lis"), QStringLiteral("pro")};
    s.longMonthNames = {QStringLiteral("leden"),    QStringLiteral("únor"),  QStringLiteral("březen"),
                        QStringLiteral("duben"),    QStringLiteral("květen"), QStringLiteral("červen"),
                        QStringLiteral("červenec"), QStringLiteral("srpen"), QStringLiteral("září"),
                        QStringLiteral("říjen"),    QStringLiteral("listopad"), QStringLiteral("prosinec")};
    // Day names start with Sunday at index 0, to match dayOfWeek() % 7 in DateTimeWriter.
    s.shortDayNames = {QStringLiteral("ne"), QStringLiteral("po"), QStringLiteral("út"), QStringLiteral("st"),
                       QStringLiteral("čt"), QStringLiteral("pá"), QStringLiteral("so")};
    s.longDayNames = {QStringLiteral("neděle"),  QStringLiteral("pondělí"), QStringLiteral("úterý"),
                      QStringLiteral("středa"),  QStringLiteral("čtvrtek"), QStringLiteral("pátek"),
                      QStringLiteral("sobota")};
    return s;
}

// One settings object for the process, built on first use; a change through the returned reference
// reaches every later formatting call.
FormatSettings &formatSettings()
{
    static FormatSettings s = FormatSettings::czech();
    return s;
}

std::optional<double> readNumber(const QString &text)
{
    // most texts are no numbers: they are told at their first character
    qsizetype lead = 0;
    // Leading spaces are skipped but trailing ones are not: "12 " is refused because the space
    // fails the character check below.
    while (lead < text.size() && text[lead] == u' ')
        ++lead;
    if (lead == text.size() || !(isAsciiDigit(text[lead]) || text[lead] == u'-'))
        return std::nullopt;
    // The decimal separator counts, and so does the first "." (or "," where
    // the separator is ".") of the whole text; read without copying the text.
    const QChar dec = formatSettings().decimalSeparator;
    // other is the first occurrence of the other separator, read as a decimal one; any later one
    // refuses the text. With "," as the separator, "1.5" reads 1.5 and "1.5.2" fails.
    const qsizetype other = dec == u',' ? text.indexOf(u'.') : (dec == u'.' ? text.indexOf(u',') : -1);
    QVarLengthArray<char, 64> ascii;
    for (qsizetype k = lead; k < text.size(); ++k) {
        const QChar c = k == other ? dec : text[k];
        const qsizetype i = k - lead;
        const bool afterE = i > 0 && (text[k - 1] == u'E' || text[k - 1] == u'e');
        if (isAsciiDigit(c) || c == u'E' || c == u'e')
            ascii.append(char(c.unicode()));
        else if (c == dec)
            ascii.append('.');
        else if (c == u'-' && (i == 0 || afterE))
            ascii.append('-');
        else if (c == u'+' && afterE)
            continue;   // from_chars does not take a "+" in the exponent
        else
            return std::nullopt;
    }
    double v = 0;
    const char *first = ascii.constData();
    const char *last = first + ascii.size();
    // The whole buffer must be consumed, so "1e" fails; errors and infinite results give no
    // number.
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double readNumberOr0(const QString &text)
{
    return readNumber(text).value_or(0.0);
}

QString numberText(double v)
{
    // whole numbers, the most common, are written without formatting digits
    if (v == std::trunc(v) && std::fabs(v) < 1e15 && !(v == 0 && std::signbit(v)))
        return QString::number(qint64(v));
    return floatToStrF(v, FloatFormat::General, 15, 0);
}

QString floatToStrF(double v, FloatFormat format, int precision, int digits)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Precision is held to 1..15, the digits Digits keeps.
    precision = std::clamp(precision, 1, 15);
    const FormatSettings &fs = formatSettings();
    QString d;
    int exp = 0;
    switch (format) {
    case FloatFormat::General: {
        // In the General form, digits is the minimal width of the exponent.
        digits = std::clamp(digits, 0, 4);
        if (v == 0)
            return QStringLiteral("0");
        decimalDigits(v, precision, d, exp);
        // Scientific form when the exponent reaches the precision or is below -5: 1e15 at
        // precision 15 and 0.000001 switch to it, while 0.00001 does not.
        if (exp >= precision || exp < -5)
            return scientificGeneral(v, d, exp, digits);
        while (d.size() > 1 && d.endsWith(u'0'))
            d.chop(1);
        QString intPart, frac;
        if (exp >= 0) {
            intPart = d.left(exp + 1).leftJustified(exp + 1, u'0');
            frac = d.mid(exp + 1);
        } else {
            intPart = QStringLiteral("0");
            frac = QString(-exp - 1, u'0') + d;
        }
        QString out = intPart;
        if (!frac.isEmpty())
            out += fs.decimalSeparator + frac;
        if (v < 0)
            out.prepend(u'-');
        return out;
    }
    // All precision digits are kept, and the exponent always has a sign: 1234 at precision 4 with
    // digits 2 gives 1, separator, 234, then E+03.
    case FloatFormat::Exponent: {
        digits = std::clamp(digits, 0, 4);
        decimalDigits(v, precision, d, exp);
        if (v == 0)
            exp = 0;
        QString out = d.left(1);
        if (d.size() > 1)
            out += fs.decimalSeparator + d.mid(1);
        out += u'E';
        out += exp < 0 ? u'-' : u'+';
        out += padded(std::abs(exp), digits);
        if (v < 0)
            out.prepend(u'-');
        return out;
    }
    case FloatFormat::Fixed:
    case FloatFormat::Number:
    case FloatFormat::Currency: {
        // Here digits counts decimals, up to 18; a value whose exponent reaches the precision
        // falls back to the scientific form.
        digits = std::clamp(digits, 0, 18);
        if (v != 0) {
            decimalDigits(v, precision, d, exp);
            if (exp >= precision)
                return scientificGeneral(v, d, exp, 0);
        }
        // The value is first cut to precision significant digits: 1234.5678 at precision 4 with 2
        // decimals shows 1235.00.
        const double r = roundToPrecision(v, precision);
        if (format == FloatFormat::Currency)
            return currencyText(r, digits);
        return fixedText(r, digits, format == FloatFormat::Number);
    }
    }
    return numberText(v);
}

QString formatFloat(const QString &mask, double v)
{
    if (mask.isEmpty() || !std::isfinite(v))
        return numberText(v);

    // Sections: positive;negative;zero.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        // Splits on ";" outside quotes; the quotes stay in the section text for the later passes.
        for (QChar c : mask) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u';') {
                sections << cur;
                cur.clear();
                continue;
            }
            cur += c;
        }
        sections << cur;
    }
    int idx = 0;
    // The negative and zero sections are used only when present and non-empty; otherwise the first
    // one is used, and a minus is added later for a non-zero negative value.
    if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        idx = 1;
    else if (v == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        idx = 2;
    const bool addMinus = v < 0 && idx == 0;
    const QString sec = sections[idx];
    double a = std::fabs(v);

    // The first pass counts placeholders. firstZeroInt is the index of the first "0" before the
    // point, and lastZeroFrac that of the last "0" after it. Everything after an exponent marker
    // is skipped.
    int intPlaceholders = 0, firstZeroInt = -1, fracPlaceholders = 0, lastZeroFrac = -1, expDigits = 0;
    bool decimalSeen = false, thousands = false, sci = false;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == u'\'' || c == u'"') {
            const int close = sec.indexOf(c, i + 1);
            i = close < 0 ? sec.size() : close;
            continue;
        }
        if (sci)
            continue;
        if (c == u'0' || c == u'#') {
            if (!decimalSeen) {
                if (c == u'0' && firstZeroInt < 0)
                    firstZeroInt = intPlaceholders;
                ++intPlaceholders;
            } else {
                if (c == u'0')
                    lastZeroFrac = fracPlaceholders;
                ++fracPlaceholders;
            }
        } else if (c == u'.' && !decimalSeen) {
            decimalSeen = true;
        } else if (c == u',') {
            thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
            sci = true;
            int j = i + 2;
            while (j < sec.size() && sec[j] == u'0') {
                ++expDigits;
                ++j;
            }
        }
    }

    const FormatSettings &fs = formatSettings();
    // A section without placeholders is returned as its literal text with the quotes removed,
    // whatever the value.
    if (intPlaceholders == 0 && fracPlaceholders == 0) {
        QString lit;
        for (int i = 0; i < sec.size(); ++i) {
            const QChar c = sec[i];
            if (c == u'\'' || c == u'"') {
                const int close = sec.indexOf(c, i + 1);
                lit += sec.mid(i + 1, (close < 0 ? sec.size() : close) - i - 1);
                i = close < 0 ? sec.size() : close;
            } else {
                lit += c;
            }
        }
        return lit;
    }

    int exponent = 0;
    const int fracMax = std::min(fracPlaceholders, 18);
    // The exponent leaves ip digits before the point: 12345 with "00.0E+0" gives exponent 3 and a
    // of 12.345.
    if (sci && a != 0) {
        const int ip = std::max(intPlaceholders, 1);
        exponent = int(std::floor(std::log10(a))) - (ip - 1);
        a = a / std::pow(10.0, exponent);
        // When rounding carries the mantissa up to 10^ip (99.96 to one decimal is 100.0), the
        // exponent grows by one.
        if (fixedString(a, fracMax).toDouble() >= std::pow(10.0, ip)) {
            ++exponent;
            a /= 10;
        }
    }
    // Magnitudes of 1e300 and more are written by numberText instead.
    if (a >= 1e300)
        return numberText(v);
    const QString fixed = fixedString(a, fracMax);
    QString intStr = fixed, fracStr;
    if (const int dot = fixed.indexOf(u'.'); dot >= 0) {
        intStr = fixed.left(dot);
        fracStr = fixed.mid(dot + 1);
    }
    // A lone 0 integer part is dropped, so a "#" mask shows nothing before the point; "0"
    // placeholders bring it back below.
    if (intStr == QLatin1String("0"))
        intStr.clear();
    // intRequired counts the placeholders from the first "0" on: "#,##0.00" needs 1 integer digit,
    // so 0.5 shows 0, separator, 50.
    const int intRequired = firstZeroInt < 0 ? 0 : intPlaceholders - firstZeroInt;
    if (intStr.size() < intRequired)
        intStr = intStr.rightJustified(intRequired, u'0');
    // Trailing decimal zeros beyond the last "0" placeholder are dropped: with "0.0#", 1.5 shows
    // one decimal and 1.25 two.
    while (fracStr.size() > lastZeroFrac + 1 && fracStr.endsWith(u'0'))
        fracStr.chop(1);
    bool isZero = true;
    for (QChar c : intStr + fracStr)
        if (c != u'0')
            isZero = false;

    QString out;
    const int len = intStr.size();
    // emitDigit writes one integer digit, then the thousands separator when a positive multiple of
    // three digits follows it.
    auto emitDigit = [&](int pos) {
        out += intStr[pos];
        const int fromRight = len - 1 - pos;
        if (thousands && fromRight > 0 && fromRight % 3 == 0)
            out += fs.thousandSeparator;
    };
    int intIdx = 0, fracIdx = 0;
    bool inFrac = false;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == u'\'' || c == u'"') {
            const int close = sec.indexOf(c, i + 1);
            out += sec.mid(i + 1, (close < 0 ? sec.size() : close) - i - 1);
            i = close < 0 ? sec.size() : close;
            continue;
        }
        if ((c == u'0' || c == u'#') && !inFrac) {
            const int r = intPlaceholders - 1 - intIdx;
            // The first integer placeholder writes all surplus digits at once, so a number longer
            // than the mask is not cut: 12345 with "#0" gives 12345. Each later placeholder writes
            // one digit, right-aligned, or nothing when the number is shorter.
            if (intIdx == 0) {
                for (int p = 0; p < len - r; ++p)
                    emitDigit(p);
            } else if (r < len) {
                emitDigit(len - 1 - r);
            }
            ++intIdx;
        } else if ((c == u'0' || c == u'#') && inFrac) {
            if (fracIdx < fracStr.size())
                out += fracStr[fracIdx];
            ++fracIdx;
        } else if (c == u'.' && !inFrac) {
            inFrac = true;
            // A mask with no integer placeholders (".00") still shows a non-zero integer part
            // before the point.
            if (intIdx == 0 && intPlaceholders == 0 && len > 0)
                for (int p = 0; p < len; ++p)
                    emitDigit(p);
            // The separator appears only when decimals are shown.
            if (!fracStr.isEmpty())
                out += fs.decimalSeparator;
        } else if (c == u',') {
            // thousands marker, placed by the digits
        } else if ((c == u'E' || c == u'e') && i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
            // The exponent gets a minus when negative and a plus only when the mask has E+, then
            // at least expDigits digits; i then skips the mask's sign and zeros.
            out += c;
            if (exponent < 0)
                out += u'-';
            else if (sec[i + 1] == u'+')
                out += u'+';
            out += padded(std::abs(exponent), expDigits);
            i += 1 + expDigits;
        } else if (c == u'.') {
            out += c;
        } else {
            out += c;
        }
    }
    // The minus goes before any literal prefix, and never on a result that shows only zeros.
    if (addMinus && !isZero)
        out.prepend(u'-');
    return out;
}

double dateToNumber(const QDate &d)
{
    return double(d.toJulianDay() - kJulianOf18991230);
}

double dateTimeToNumber(const QDateTime &dt)
{
    // The time is the fraction of the day: 6:00 adds 0.25.
    return dateToNumber(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

bool numberToDateTime(double v, QDate &date, int &msecOfDay)
{
    // Non-finite values and magnitudes over 3e6 days fail, as do years outside 1..9999 below.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
        return false;
    double days = std::trunc(v);
    // The time comes from the fraction's magnitude, so -1.25 is day -1 at 6:00. Rounding to the
    // millisecond can reach a whole day, which moves the date one day further from zero.
    double ms = std::round(std::fabs(v - days) * 86400000.0);
    if (ms >= 86400000.0) {
        ms -= 86400000.0;
        days += v < 0 ? -1 : 1;
    }
    date = QDate::fromJulianDay(qint64(days) + kJulianOf18991230);
    msecOfDay = int(ms);
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

namespace {

// Writes a date-time by a mask; the named parts of the settings expand in
// place, at most two levels deep.
struct DateTimeWriter {
    const FormatSettings &fs;
    QDate date;
    int ms, hour, minute, second, milli;
    int year = 0, month = 0, day = 0;   // of date, read once
    QString out = {};
    // Set by an hour field, so that an "m" or "mm" right after it is read as minutes instead of
    // the month.
    bool afterHour = false;

    // a non-negative number of at least `width` digits, without temporaries
    void number(int value, int width)
    {
        // Holds at most 12 digits; width pads them with leading zeros.
        char digits[12];
        int k = 0;
        do {
            digits[k++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && k < 12);
        for (int w = k; w < width; ++w)
            out += u'0';
        while (k > 0)
            out += QLatin1Char(digits[--k]);
    }

    void expand(const QString &m, int depth)
    {
        for (int i = 0; i < m.size();) {
            const QChar c = m[i];
            const QChar l = c.toLower();
            // n is how many mask characters the field used; quoted literals move i on their own.
            int n = 1;
            auto cnt = [&](QChar ch) {
                int k = 0;
                while (i + k < m.size() && m[i + k].toLower() == ch)
                    ++k;
                return k;
            };
            if (c == u'\'' || c == u'"') {
                const int close = m.indexOf(c, i + 1);
                out += m.mid(i + 1, (close < 0 ? m.size() : close) - i - 1);
                i = close < 0 ? m.size() : close + 1;
                continue;
            }
            if (l == u'd') {
                n = cnt(u'd');
                switch (n) {
                case 1: number(day, 1); break;
                case 2: number(day, 2); break;
                // dayOfWeek() is 1 for Monday to 7 for Sunday, and % 7 maps Sunday to 0, the first
                // name.
                case 3: out += fs.shortDayNames.value(date.dayOfWeek() % 7); break;
                case 4: out += fs.longDayNames.value(date.dayOfWeek() % 7); break;
                // Five d expand the short date format, six or more the long one; depth stops
                // nested expansion at two levels, so a format that contains itself ends.
                case 5: if (depth < 2) expand(fs.shortDateFormat, depth + 1); break;
                default: if (depth < 2) expand(fs.longDateFormat, depth + 1); break;
                }
                afterHour = false;
            } else if (l == u'm') {
                n = cnt(u'm');
                // After an hour, "m" and "mm" are minutes, so "hh:mm" gives the time while "mm"
                // alone gives the month; any other field clears the flag.
                if (afterHour && n <= 2) {
                    number(minute, n == 1 ? 1 : 2);
                } else {
                    switch (n) {
                    case 1: number(month, 1); break;
                    case 2: number(month, 2); break;
                    case 3: out += fs.shortMonthNames.value(month - 1); break;
                    default: out += fs.longMonthNames.value(month - 1); break;
                    }
                }
                afterHour = false;
            } else if (l == u'y') {
                n = cnt(u'y');
                // Up to two y give the year modulo 100 in two digits; more give at least four
                // digits.
                number(n <= 2 ? year % 100 : year, n <= 2 ? 2 : 4);
                afterHour = false;
            } else if (l == u'h') {
                n = cnt(u'h');
                number(hour, n == 1 ? 1 : 2);
                afterHour = true;
            } else if (l == u'n') {
                n = cnt(u'n');
                number(minute, n == 1 ? 1 : 2);
                afterHour = false;
            } else if (l == u's') {
                n = cnt(u's');
                number(second, n == 1 ? 1 : 2);
                afterHour = false;
            } else if (l == u'z') {
                n = cnt(u'z');
                // One or two z give milliseconds unpadded; three or more give three digits.
                number(milli, n < 3 ? 1 : 3);
            } else if (l == u't') {
                n = cnt(u't');
                if (depth < 2)
                    expand(n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, depth + 1);
            } else if (l == u'c') {
                if (depth < 2) {
                    expand(fs.shortDateFormat, depth + 1);
                    // "c" writes the short date and adds the long time only when the time is not
                    // midnight.
                    if (ms != 0) {
                        out += u' ';
                        expand(fs.longTimeFormat, depth + 1);
                    }
                }
            } else if (l == u'a' && m.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                // An hour below 12 counts as morning; am/pm uses the settings' strings, while a/p
                // uses fixed letters.
                out += hour < 12 ? fs.timeAmString : fs.timePmString;
                n = 5;
            } else if (l == u'a' && m.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
                n = 3;
            } else if (c == u'/') {
                // "/" and ":" stand for the settings' separators.
                out += fs.dateSeparator;
            } else if (c == u':') {
                out += fs.timeSeparator;
            } else {
                out += c;
            }
            i += n;
        }
    }
};

} // namespace

QString formatDateTime(const QString &maskIn, double v)
{
    const FormatSettings &fs = formatSettings();
    QDate date;
    int ms = 0;
    if (!numberToDateTime(v, date, ms))
        return QString();
    // An empty mask is read as "c".
    const QString mask = maskIn.isEmpty() ? QStringLiteral("c") : maskIn;
    // hour, minute, second and milli come from ms: 45296789 gives 12:34:56.789.
    DateTimeWriter w{fs, date, ms, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
    date.getDate(&w.year, &w.month, &w.day);
    w.out.reserve(mask.size() + 16);
    w.expand(mask, 0);
    return w.out;
}

namespace {
std::optional<QDate> parseDatePart(const QString &s)
{
    // Day, month and an optional year, split by the date separator; a missing year means this
    // year.
    const QStringList parts = s.split(formatSettings().dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, QDate::currentDate().year()};
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (p.isEmpty() || p.size() > 4)
            return std::nullopt;
        for (QChar c : p)
            if (!isAsciiDigit(c))
                return std::nullopt;
        v[i] = p.toInt();
        // Two-digit years below 50 fall in the 2000s and the others in the 1900s: 49 gives 2049,
        // 50 gives 1950.
        if (i == 2 && p.size() <= 2)
            v[2] += v[2] < 50 ? 2000 : 1900;
    }
    // QDate rejects impossible dates, such as day 31 in month 2.
    const QDate d(v[2], v[1], v[0]);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<int> parseTimePart(const QString &s)
{
    const QStringList parts = s.split(formatSettings().timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (p.isEmpty() || p.size() > 2)
            return std::nullopt;
        for (QChar c : p)
            if (!isAsciiDigit(c))
                return std::nullopt;
        v[i] = p.toInt();
    }
    // Hours 0..23, minutes and seconds 0..59; the seconds may be left out.
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return std::nullopt;
    return (v[0] * 3600 + v[1] * 60 + v[2]) * 1000;
}
} // namespace

std::optional<double> readDate(const QString &text)
{
    const auto d = parseDatePart(text.trimmed());
    if (!d)
        return std::nullopt;
    return dateToNumber(*d);
}

std::optional<double> readDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // A space separates the date from the time; without one, the text is read as a date alone.
    const int sp = t.indexOf(u' ');
    if (sp < 0)
        return readDate(t);
    const auto d = parseDatePart(t.left(sp));
    const auto ms = parseTimePart(t.mid(sp + 1));
    if (!d || !ms)
        return std::nullopt;
    return dateToNumber(*d) + *ms / 86400000.0;
}

// Fills a format with one integer. Only %d, %u and %x are taken; an index other than 0, a second
// placeholder or any other type fails. %% is a literal percent sign.
std::optional<QString> formatInteger(const QString &format, qint64 value)
{
    QString out;
    bool used = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == u'%') {
            out += u'%';
            continue;
        }
        // %[index:][-][width][.prec]type
        int j = i;
        while (j < format.size() && isAsciiDigit(format[j]))
            ++j;
        if (j < format.size() && format[j] == u':') {
            if (format.mid(i, j - i).toInt() != 0)
                return std::nullopt;
            i = j + 1;
        }
        bool left = false;
        if (i < format.size() && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0, prec = -1;
        // Width and precision stop growing once they reach 1000.
        while (i < format.size() && isAsciiDigit(format[i]) && width < 1000)
            width = width * 10 + format[i++].digitValue();
        if (i < format.size() && format[i] == u'.') {
            ++i;
            prec = 0;
            while (i < format.size() && isAsciiDigit(format[i]) && prec < 1000)
                prec = prec * 10 + format[i++].digitValue();
        }
        if (i >= format.size() || used)
            return std::nullopt;
        const QChar t = format[i].toLower();
        QString s;
        if (t == u'd' || t == u'u') {
            // %d and %u both write the magnitude with its sign, and the precision pads the digits
            // with zeros after the sign: %.4d of -7 gives -0007.
            s = QString::number(std::llabs(value));
            if (prec > 0)
                s = s.rightJustified(prec, u'0');
            if (value < 0)
                s.prepend(u'-');
        } else if (t == u'x') {
            // %x writes the two's-complement bits in upper case: -1 gives FFFFFFFFFFFFFFFF.
            s = QString::number(quint64(value), 16).toUpper();
            if (prec > 0)
                s = s.rightJustified(prec, u'0');
        } else {
            return std::nullopt;
        }
        // Width pads with spaces, on the right when "-" was given: %-5d of 42 gives "42   ".
        if (s.size() < width)
            s = left ? s.leftJustified(width, u' ') : s.rightJustified(width, u' ');
        out += s;
        used = true;
    }
    return out;
}

} // namespace tz::rep
