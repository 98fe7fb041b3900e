// The one-line calculator's arithmetic.
#include "core/calc/Calculator.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qarn {

namespace {

// Every fault in the arithmetic leaves through here as a CalcError, and its text is one of the
// calcmsg messages.
[[noreturn]] void fail(const char* message) {
    throw CalcError(message);
}

// Only ASCII 0 to 9 count, because each digit is later stored as one byte with char(c.unicode())
// for from_chars.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Significant digits kept for the conversion; the rest only decide the rounding, so one
// non-zero digit stands for them. Bounds the work on a very long operand.
constexpr qsizetype kKeptDigits = 120;

} // namespace

float convertOperand(const QString& text, const QString& decimalSeparator) {
    // A refusal quotes the whole operand text, not just the character that broke it.
    auto reject = [&]() {
        throw CalcError(QString::fromLatin1(calcmsg::kNotValid).arg(text).toStdString());
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only U+0020 is skipped; a tab is left in place, and the final check at the end refuses it.
    while (i < n && text[i] == u' ')
        ++i;

    std::string digits;  // all mantissa digits, leading zeros dropped
    long long scale = 0; // value = digits x 10^(scale + exponent)
    bool sawMantissa = false;
    bool droppedNonZero = false;
    // Each fraction digit lowers scale by one. A digit beyond kKeptDigits raises scale instead of
    // being stored, so a dropped integer digit still multiplies by ten and a dropped fraction
    // digit cancels out. For "0.05" both digits lower scale to -2 and the zero is skipped, giving
    // digits "5": 5 x 10^-2.
    auto takeDigit = [&](QChar c, bool fraction) {
        sawMantissa = true;
        if (fraction)
            --scale;
        if (digits.empty() && c == u'0')
            return;
        if (qsizetype(digits.size()) < kKeptDigits) {
            digits.push_back(char(c.unicode()));
        } else {
            ++scale;
            droppedNonZero = droppedNonZero || c != u'0';
        }
    };
    while (i < n && isDigit(text[i]))
        takeDigit(text[i++], false);
    // The separator is whatever the caller passes. An empty one means no fraction part is
    // accepted.
    if (!decimalSeparator.isEmpty() && QStringView(text).mid(i).startsWith(decimalSeparator)) {
        sawMantissa = true;
        i += decimalSeparator.size();
        while (i < n && isDigit(text[i]))
            takeDigit(text[i++], true);
    }
    if (!sawMantissa)
        reject();

    long long exponent = 0;
    // The sign is optional. An E with no digits after it leaves the exponent at 0.
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        while (i < n && isDigit(text[i])) {
            // Far beyond any range already; keeps the figure from wrapping.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    while (i < n && text[i] == u' ')
        ++i;
    // Anything left over, such as a second separator or a tab, refuses the operand.
    if (i != n)
        reject();

    if (digits.empty())
        return 0.0f;
    // A trailing 1 stands for the dropped non-zero tail, so that tail can never read as an exact
    // halfway value and the rounding still goes the right way. Scale drops by one to keep the
    // other digits in place.
    if (droppedNonZero) {
        digits.push_back('1');
        --scale;
    }
    const long long power = scale + exponent;
    // The magnitude is 10^(order - 1) or more and below 10^order.
    const long long order = power + static_cast<long long>(digits.size());
    // Bounds checked on order reject far-out exponents before any string is built or parsed.
    if (order > 5000)
        fail(calcmsg::kOverflow);
    if (order < -5000)
        return 0.0f;
    // The digits and the power form one decimal literal, such as "15e2", so from_chars rounds only
    // once.
    const std::string source = digits + 'e' + std::to_string(power);
    long double value = 0;
    const auto [end, ec] = std::from_chars(source.data(), source.data() + source.size(), value);
    (void)end;
    // The value is beyond the long double range: a positive order means too large, and anything
    // else means too small, which gives zero.
    if (ec == std::errc::result_out_of_range) {
        if (order > 0)
            fail(calcmsg::kOverflow);
        return 0.0f;
    }
    // This is the second rounding, to float. A finite long double above the float maximum becomes
    // infinity here and is reported, while tiny values become denormal or zero.
    const float stored = static_cast<float>(value);
    if (std::isinf(stored))
        fail(calcmsg::kOverflow);
    return stored;
}

QString formatResult(double value, const QString& decimalSeparator) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    char buffer[64];
    // Scientific notation with 14 digits after the point gives 15 significant digits; 1234.5
    // becomes "1.23450000000000e+03".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    // d.dddddddddddddde[+-]x
    const std::string text(buffer, result.ptr);
    const bool negative = text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t e = text.find('e');
    // This takes the first digit and the 14 after the point, skipping the point itself:
    // "123450000000000", with exponent 3.
    std::string digits = text.substr(first, 1) + text.substr(first + 2, e - first - 2);
    const int exponent = std::stoi(text.substr(e + 1));
    // Trailing zeros are removed, leaving "12345"; at least one digit always stays.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString out = negative ? QStringLiteral("-") : QString();
    const QString d = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    // Plain notation covers 0.0001 up to below 10^15. Anything else becomes d.ddd, E and the
    // exponent, such as 1.5E-7 or 1E20.
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            // There are exponent+1 whole digits: 1234.5 gives "1234", the separator, then "5". For
            // 100 the single digit "1" is padded with two zeros.
            const qsizetype whole = exponent + 1;
            out += d.left(whole);
            if (d.size() < whole)
                out += QString(whole - d.size(), u'0');
            if (d.size() > whole)
                out += decimalSeparator + d.mid(whole);
        } else {
            // For 0.00125 the exponent is -3, so two zeros follow the separator before "125".
            out += u'0' + decimalSeparator + QString(-exponent - 1, u'0') + d;
        }
    } else {
        out += d.left(1);
        if (d.size() > 1)
            out += decimalSeparator + d.mid(1);
        out += u'E';
        if (exponent < 0)
            out += u'-';
        out += QString::number(std::abs(exponent));
    }
    return out;
}

// These six characters split a formula, so an operand can never carry a sign of its own.
bool CalcState::isOperatorSign(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'S' || c == u'^';
}

// Each operator sign switches collection between the first and the second operand, and the last
// sign seen becomes the operator. CalcOperator, FirstNumber and SecondNumber are not cleared here,
// so a formula with no sign, or with an empty operand, reuses the earlier values.
void CalcState::Take(const QString& formula, const QString& decimalSeparator) {
    CollectingFirst = true;
    FirstOperandText.clear();
    SecondOperandText.clear();
    QStringView text(formula);
    if (text.endsWith(u'='))
        text.chop(1);
    for (const QChar c : text) {
        if (isOperatorSign(c)) {
            CalcOperator = c;
            CollectingFirst = !CollectingFirst;
        } else if (CollectingFirst) {
            FirstOperandText += c;
            // Converting after every character makes an invalid prefix throw at once. The number
            // then keeps the value of the last valid prefix.
            FirstNumber = convertOperand(FirstOperandText, decimalSeparator);
        } else {
            SecondOperandText += c;
            SecondNumber = convertOperand(SecondOperandText, decimalSeparator);
        }
    }
}

// With no operator yet, CalcResult stays as it was, so calculate shows the previous result.
void CalcState::evaluate() {
    if (CalcOperator.isEmpty())
        return;
    const long double a = FirstNumber;
    const long double b = SecondNumber;
    long double r = 0;
    switch (CalcOperator[0].unicode()) {
    case u'+':
        r = a + b;
        break;
    case u'-':
        r = a - b;
        break;
    case u'*':
        r = a * b;
        break;
    case u'/':
        // 0/0 is an invalid operation; any other number divided by 0 is a division by zero.
        if (b == 0)
            fail(a == 0 ? calcmsg::kInvalidOperation : calcmsg::kDivisionByZero);
        r = a / b;
        break;
    case u'S': {
        // A negative base with a fractional power gives NaN, which is reported as an invalid
        // operation.
        const double p = std::pow(static_cast<double>(a), static_cast<double>(b));
        if (std::isnan(p))
            fail(calcmsg::kInvalidOperation);
        // Beyond the double range: the same report as beyond the 32-bit range.
        if (std::isinf(p))
            fail(calcmsg::kOverflow);
        r = p;
        break;
    }
    case u'^':
        // ^ is the square root of the first number only; the second number is ignored.
        if (a < 0)
            fail(calcmsg::kInvalidOperation);
        r = std::sqrt(a);
        break;
    default:
        return;
    }
    if (std::isnan(r))
        fail(calcmsg::kInvalidOperation);
    const float stored = static_cast<float>(r);
    if (std::isinf(stored))
        fail(calcmsg::kOverflow);
    CalcResult = stored;
}

QString CalcState::calculate(const QString& formula, const QString& decimalSeparator) {
    Take(formula, decimalSeparator);
    evaluate();
    // The float is widened before formatting, so 0.1 shows its float error as 0.100000001490116.
    return formatResult(static_cast<double>(CalcResult), decimalSeparator);
}

} // namespace qarn
