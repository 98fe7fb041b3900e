// The one-line calculator's arithmetic: operand conversion, the parse of a formula, the
// evaluation and the result text. Values are 32-bit floats; the arithmetic is extended.
#pragma once

#include <QString>

#include <stdexcept>

namespace qarn {

// A refused operand or a floating-point fault; what() is the text the user sees.
class CalcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace calcmsg {
inline constexpr const char* kNotValid = "'%1' is not a valid floating point value";
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";
} // namespace calcmsg

// Operand text to a 32-bit value: leading spaces, digits, the decimal separator and digits,
// "E" or "e" with an optional sign and digits, trailing spaces. Throws CalcError with the
// not-valid message, or the overflow message when the value is beyond the 32-bit range; values
// too small become denormal or zero.
float convertOperand(const QString& text, const QString& decimalSeparator);

// The general format with 15 significant digits, as the result field shows it.
QString formatResult(double value, const QString& decimalSeparator);

// The calculator's state, kept between formulas for the program's life.
struct CalcState {
    QString FirstOperandText;
    QString SecondOperandText;
    float FirstNumber = 0;
    float SecondNumber = 0;
    float CalcResult = 0;
    QString CalcOperator;
    bool CollectingFirst = true;

    static bool isOperatorSign(QChar c);

    // Parses the formula into the numbers and the operator; a failure leaves the state as far
    // as it got.
    void Take(const QString& formula, const QString& decimalSeparator);
    // CalcResult from the numbers and the operator.
    void evaluate();
    // Take, evaluate and the result text: what "=" or Enter does to the field.
    QString calculate(const QString& formula, const QString& decimalSeparator);
};

} // namespace qarn
