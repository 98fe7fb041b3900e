// The calculator's arithmetic: the edge-case table in order, operand conversion, the result
// text, and hostile formulas.
#include "core/calc/Calculator.h"

#include <QTest>

#include <cfloat>
#include <cmath>

using qarn::CalcError;
using qarn::CalcState;

namespace {

// What the field shows after the key: the result, or the error's text.
QString outcome(CalcState& state, const QString& formula, const QString& separator) {
    // calculate returns the text for the field or throws CalcError; folding both into one string
    // lets every table row compare a result and a refusal the same way.
    try {
        return state.calculate(formula, separator);
    } catch (const CalcError& e) {
        // The "error: " prefix keeps a message apart from any result text, and hostileFormulas
        // relies on it to tell the two kinds apart.
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

// Builds the exact text outcome gives for a refused operand: kNotValid with the offending fragment
// substituted by arg, under the same prefix.
QString notValid(const QString& operand) {
    return QStringLiteral("error: ") + QString::fromLatin1(qarn::calcmsg::kNotValid).arg(operand);
}

} // namespace

// Slots ending in _data fill a table, and Qt Test then runs the slot of the same name once per row
// of it.
class TestCalculator : public QObject {
    Q_OBJECT

private slots:
    // Each row starts from the state the previous one left.
    void edgeCasesInOrder() {
        // The separator travels with each row because the calculator takes it per call; expected
        // is a QString so rows can hold notValid() results.
        struct Row {
            const char* formula;
            const char* separator;
            QString expected;
        };
        // Fault messages are compared verbatim; evaluationFaults checks the same texts one
        // operator at a time.
        const QString div0 = QStringLiteral("error: Floating point division by zero");
        const QString invalid = QStringLiteral("error: Invalid floating point operation");
        const QString overflow = QStringLiteral("error: Floating point overflow");
        // Rows depend on each other: after "2+4" gives 6, the lone "5" gives 9, and "2+3+4" gives
        // 27, that is 23+4, since the first operand's text keeps growing across operator signs.
        // "S" raises to a power (2S10 is 1024) and "^" takes a root of the first number, so "9^2"
        // still gives 3. Results are float values printed to 15 significant digits, so 0.1+0.2
        // shows 0.300000011920929 and 1E15+0 shows 999999986991104.
        const Row rows[] = {
            {"5", ".", "0"},
            {"2+4", ".", "6"},
            {"=6", ".", notValid("=")},
            {"2+4", ".", "6"},
            {"5", ".", "9"},
            {"7-", ".", "3"},
            {"2+4=", ".", "6"},
            {"2/3", ".", "0.666666686534882"},
            {"0.1+0.2", ".", "0.300000011920929"},
            {"2S10", ".", "1024"},
            {"1E15+0", ".", "999999986991104"},
            {"1E16+0", ".", "1.00000002725642E16"},
            {"0.0001+0", ".", "9.99999974737875E-5"},
            {"9^", ".", "3"},
            {"9^2", ".", "3"},
            {"2+3+4", ".", "27"},
            {"-2+3", ".", "5"},
            {"2+ 3", ".", notValid(" ")},
            {"2 +3", ".", "5"},
            {"3/0", ".", div0},
            {"0/0", ".", invalid},
            {"1E39+1", ".", overflow},
            {"2.5+1", ",", notValid("2.")},
            {"2,5+1", ",", "3,5"},
        };
        // One state serves every row, which is why the table must run in this order.
        CalcState state;
        int index = 0;
        for (const Row& row : rows) {
            const QString got = outcome(state, QString::fromLatin1(row.formula),
                                        QString::fromLatin1(row.separator));
            // QVERIFY2 rather than QCOMPARE so a failure names the row index and formula;
            // qPrintable's buffer only has to live for this statement.
            QVERIFY2(got == row.expected, qPrintable(QStringLiteral("row %1 (%2): got %3, want %4")
                                                         .arg(index)
                                                         .arg(row.formula, got, row.expected)));
            ++index;
        }
    }

    // An error part way through a formula rolls nothing back.
    void failureKeepsTheStateReachedSoFar() {
        CalcState state;
        QCOMPARE(outcome(state, "7*6", "."), QStringLiteral("42"));
        // "3" is taken, then "3x" is refused: the operator and the first number stay as reached.
        QCOMPARE(outcome(state, "3x/2", "."), notValid("3x"));
        QCOMPARE(state.FirstNumber, 3.0f);
        QCOMPARE(state.CalcOperator, QStringLiteral("*"));
        // CalcResult is still 42 from "7*6" because the refused formula never reached an
        // evaluation.
        QCOMPARE(state.CalcResult, 42.0f);
    }

    // Valid rows give the float the text converts to; value is unused when a row is refused. Only
    // spaces are trimmed: a tab or a line break is refused like an inner space.
    void operandConversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<float>("value");
        QTest::newRow("digits") << "12"
                                << "." << true << 12.0f;
        QTest::newRow("leading and trailing spaces") << "  12  "
                                                     << "." << true << 12.0f;
        QTest::newRow("lone separator") << "."
                                        << "." << true << 0.0f;
        QTest::newRow("separator then digits") << ".5"
                                               << "." << true << 0.5f;
        QTest::newRow("digits then separator") << "5."
                                               << "." << true << 5.0f;
        QTest::newRow("empty exponent") << "1E"
                                        << "." << true << 1.0f;
        QTest::newRow("lower-case exponent") << "2e3"
                                             << "." << true << 2000.0f;
        QTest::newRow("exponent with sign") << "1E+2"
                                            << "." << true << 100.0f;
        // Magnitudes below the float range become 0 without an error, while those above it
        // overflow, as the next test checks; 1E-40 is kept as a denormal.
        QTest::newRow("tiny is silently zero") << "1E-50"
                                               << "." << true << 0.0f;
        QTest::newRow("below the extended range") << "1E-99999"
                                                  << "." << true << 0.0f;
        QTest::newRow("denormal") << "1E-40"
                                  << "." << true << 1e-40f;
        QTest::newRow("largest float") << "3.4028234E38"
                                       << "." << true << FLT_MAX;
        // Five thousand zeros after the point put the 1 far below the float range, so it reads as
        // 0 rather than failing.
        QTest::newRow("long zero run") << "0." + QString(5000, '0') + "1"
                                       << "." << true << 0.0f;
        // One followed by 200 zeros times 1E-200 is exactly 1, so the digits and the exponent are
        // combined before the value is rounded to float.
        QTest::newRow("many digits round") << "1" + QString(200, '0') + "E-200"
                                           << "." << true << 1.0f;
        QTest::newRow("comma separator") << "2,25"
                                         << "," << true << 2.25f;
        QTest::newRow("empty") << ""
                               << "." << false << 0.0f;
        QTest::newRow("spaces only") << "   "
                                     << "." << false << 0.0f;
        QTest::newRow("exponent without mantissa") << "E5"
                                                   << "." << false << 0.0f;
        QTest::newRow("inner space") << "1 2"
                                     << "." << false << 0.0f;
        QTest::newRow("tab") << "\t1"
                             << "." << false << 0.0f;
        // The separator is chosen per call: with "," a "." is a foreign character.
        QTest::newRow("other separator") << "2.5"
                                         << "," << false << 0.0f;
        QTest::newRow("two separators") << "1.2.3"
                                        << "." << false << 0.0f;
        QTest::newRow("cyrillic") << QString::fromUtf8("пять") << "." << false << 0.0f;
        // Digits outside ASCII are refused, as here with an Arabic-Indic digit.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0665") << "." << false << 0.0f;
        QTest::newRow("line break") << "1\n"
                                    << "." << false << 0.0f;
    }
    // An accepted text must be a valid row with the expected value; a refused one must name the
    // whole input text in kNotValid, not a fragment of it.
    void operandConversion() {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(bool, valid);
        QFETCH(float, value);
        try {
            const float got = qarn::convertOperand(text, separator);
            QVERIFY2(valid, "accepted");
            QCOMPARE(got, value);
        } catch (const CalcError& e) {
            QVERIFY2(!valid, e.what());
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString::fromLatin1(qarn::calcmsg::kNotValid).arg(text));
        }
    }

    // Everything above FLT_MAX, about 3.4E38, reports overflow instead of yielding infinity: forty
    // nines are about 1E40, and exponents of any length take the same path.
    void operandsBeyondTheFloatRangeOverflow_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("1E39") << "1E39";
        QTest::newRow("within extended, beyond float") << "1E4000";
        QTest::newRow("beyond extended") << "1E99999";
        QTest::newRow("huge exponent") << "1E" + QString(400, '9');
        QTest::newRow("forty digits") << QString(40, '9');
    }
    void operandsBeyondTheFloatRangeOverflow() {
        QFETCH(QString, text);
        try {
            qarn::convertOperand(text, ".");
            // Reached only when convertOperand returns instead of throwing.
            QFAIL("accepted");
        } catch (const CalcError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Floating point overflow"));
        }
    }

    // formatResult takes a double, so rows pass double(float) to show what a float result prints
    // as. Plain notation covers 0.0001 up to just below 1E15; beyond that the text is a mantissa,
    // "E" and an exponent, with the separator used in both forms, as -1,5E-7 shows.
    void resultText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "."
                              << "0";
        // The sign of negative zero is dropped.
        QTest::newRow("negative zero") << -0.0 << "."
                                       << "0";
        QTest::newRow("integer") << 1024.0 << "."
                                 << "1024";
        QTest::newRow("negative") << -49.0 << "."
                                  << "-49";
        QTest::newRow("two thirds") << double(2.0f / 3.0f) << "."
                                    << "0.666666686534882";
        QTest::newRow("comma") << 3.5 << ","
                               << "3,5";
        QTest::newRow("smallest plain") << 0.0001 << "."
                                        << "0.0001";
        // 0.0001f widened to double is a little under 0.0001, so it leaves the plain range and
        // prints with E-5.
        QTest::newRow("below plain") << double(0.0001f) << "."
                                     << "9.99999974737875E-5";
        QTest::newRow("largest plain") << double(1e15f) << "."
                                       << "999999986991104";
        QTest::newRow("1E15 exactly") << 1e15 << "."
                                      << "1E15";
        // Rounding to 15 significant digits carries this up to 1E15, which then takes the exponent
        // form.
        QTest::newRow("rounds up to 1E15") << 999999999999999.9 << "."
                                           << "1E15";
        QTest::newRow("large") << double(1e16f) << "."
                               << "1.00000002725642E16";
        QTest::newRow("negative small") << -1.5e-7 << ","
                                        << "-1,5E-7";
        QTest::newRow("float max") << double(FLT_MAX) << "."
                                   << "3.40282346638529E38";
        QTest::newRow("denormal") << double(1e-45f) << "."
                                  << "1.40129846432482E-45";
    }
    void resultText() {
        QFETCH(double, value);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QCOMPARE(qarn::formatResult(value, separator), text);
    }

    // "S" is a power and "^" the root of the first number, ignoring the second; 2 to the 1024
    // overflows even a double and still gives the same overflow message, while 1/0 and 0/0 give
    // different messages.
    void evaluationFaults_data() {
        QTest::addColumn<float>("first");
        QTest::addColumn<float>("second");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("message");
        QTest::newRow("product overflow") << 1e30f << 1e30f << "*"
                                          << "Floating point overflow";
        QTest::newRow("power beyond float") << 2.0f << 200.0f << "S"
                                            << "Floating point overflow";
        QTest::newRow("power beyond double") << 2.0f << 1024.0f << "S"
                                             << "Floating point overflow";
        QTest::newRow("root of a negative") << -1.0f << 0.0f << "^"
                                            << "Invalid floating point operation";
        QTest::newRow("power of a negative, fraction") << -8.0f << 0.5f << "S"
                                                       << "Invalid floating point operation";
        QTest::newRow("division by zero") << 1.0f << 0.0f << "/"
                                          << "Floating point division by zero";
        QTest::newRow("zero by zero") << 0.0f << 0.0f << "/"
                                      << "Invalid floating point operation";
    }
    void evaluationFaults() {
        QFETCH(float, first);
        QFETCH(float, second);
        QFETCH(QString, sign);
        QFETCH(QString, message);
        CalcState state;
        state.FirstNumber = first;
        state.SecondNumber = second;
        state.CalcOperator = sign;
        // A known prior result, so the final check proves a failed evaluate leaves CalcResult
        // untouched.
        state.CalcResult = 7;
        try {
            state.evaluate();
            QFAIL("no fault");
        } catch (const CalcError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QCOMPARE(state.CalcResult, 7.0f);
    }

    // Results below the float range become 0, not an error.
    void tinyResultsAreSilentlyZero() {
        CalcState state;
        // A 1 after the point and 49 zeros is 1E-50, times 1.
        QCOMPARE(outcome(state, "0." + QString(49, '0') + "1*1", "."), QStringLiteral("0"));
        // 1E-20 times 1E-30, both written out ("-" would be an operator sign).
        QCOMPARE(outcome(state, "0." + QString(19, '0') + "1*0." + QString(29, '0') + "1", "."),
                 QStringLiteral("0"));
    }

    // Formulas a user might paste; each gives a result or a message, never a crash or a hang.
    void hostileFormulas_data() {
        // An empty expected text means any result passes as long as it is not an error.
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10000 zeros") << QString(10000, '0') << "";
        // The first operand's text is not reset between operator signs: it grows to 2500 ones.
        QTest::newRow("10000 characters of sums") << QString("1+").repeated(4999) + "10"
                                                  << "error: Floating point overflow";
        // Ten thousand sevens lie far above FLT_MAX, so conversion overflows.
        QTest::newRow("10000 digits") << QString(10000, '7') << "error: Floating point overflow";
        QTest::newRow("operator signs only") << "+-*/S^"
                                             << "";
        // The message names the operand read up to and including the first character that cannot
        // be part of a number: "д" here, "2\n" in the next row.
        QTest::newRow("cyrillic") << QString::fromUtf8("два+три")
                                  << notValid(QString::fromUtf8("д"));
        QTest::newRow("line breaks") << "1+2\n3" << notValid("2\n");
        QTest::newRow("1E4000") << "1E4000"
                                << "error: Floating point overflow";
        QTest::newRow("2S1024") << "2S1024"
                                << "error: Floating point overflow";
        // "-" is an operator sign: 1E is the first operand (1), 50 the second.
        QTest::newRow("1E-50") << "1E-50"
                               << "-49";
        // "-" is an operator too: this is the root of the first number left from before.
        QTest::newRow("-1^") << "-1^"
                             << "";
    }
    void hostileFormulas() {
        QFETCH(QString, formula);
        QFETCH(QString, expected);
        CalcState state;
        const QString got = outcome(state, formula, ".");
        // The "error" prefix from outcome is what separates a refusal from a result here.
        if (!expected.isEmpty())
            QCOMPARE(got, expected);
        else
            QVERIFY2(!got.startsWith("error"), qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(TestCalculator)
#include "tst_calculator.moc"
