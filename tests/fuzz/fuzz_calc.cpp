// The calculator: formulas typed one after another into the field (one a line), with the decimal
// separator of some locale; each gives a result text or the user's message.
#include "FuzzCheck.h"
#include "core/calc/Calculator.h"

#include <QStringList>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QString separators[] = {QStringLiteral("."), QStringLiteral(","),
                                         QString(QChar(0x066B)), QString()};
    const QString& separator = separators[data[0] % 4];
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    qarn::CalcState state;
    for (const QString& formula : input.split(QChar('\n'))) {
        try {
            state.Take(formula, separator);
            state.evaluate();
            FUZZ_CHECK(!qarn::formatResult(double(state.CalcResult), separator).isEmpty());
        } catch (const qarn::CalcError& e) {
            FUZZ_CHECK(std::strlen(e.what()) > 0);
        }
        try {
            qarn::convertOperand(formula, separator);
        } catch (const qarn::CalcError&) {
        }
    }
    if (size >= 9) {
        double value;
        std::memcpy(&value, data + 1, sizeof value);
        FUZZ_CHECK(!qarn::formatResult(value, separator).isEmpty());
    }
    return 0;
}
