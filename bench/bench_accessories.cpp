// The accessories: the first showing of each window, a formula's evaluation, and reading a
// 4000 x 3000 bitmap. Prints the figures.
#include "core/calc/Calculator.h"
#include "ui/Windows.h"
#include "ui/accessories/AccessoryWindows.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

template <class F> double millis(F&& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf("first showing, ms: calculator %.2f, notes %.2f, picture viewer %.2f\n", millis([] {
                    qarn::calcWindow()->show();
                    QApplication::processEvents();
                }),
                millis([] {
                    qarn::notesWindow()->show();
                    QApplication::processEvents();
                }),
                millis([] {
                    qarn::pictureViewer()->show();
                    QApplication::processEvents();
                }));

    qarn::CalcState state;
    constexpr int kRounds = 100000;
    const double total = millis([&] {
        for (int i = 0; i < kRounds; ++i)
            state.calculate(QStringLiteral("123.456*789.012"), QStringLiteral("."));
    });
    std::printf("evaluating 123.456*789.012: %.5f ms a formula\n", total / kRounds);

    QTemporaryDir dir;
    const QString path = dir.filePath("big.bmp");
    QImage image(4000, 3000, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    image.save(path, "BMP");
    const double load = millis([&] { qarn::pictureViewer()->loadFile(path); });
    std::printf("loading a 4000 x 3000 bitmap (%lld bytes): %.1f ms\n",
                static_cast<long long>(QFile(path).size()), load);
    qarn::deleteAccessoryWindows();
    return 0;
}
