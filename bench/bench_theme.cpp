// Themes and the colour key's shape on the real window: the time to apply a theme (the shipped
// default and ocean themes in turn), the time to compute the shape of the default window, and
// how many shapes the 100 ms ticks of a playing tune cost (one for each pixel the handle moves).
// Runs on the current X display and prints medians.
#include "core/paths/ProgramDir.h"
#include "media/MediaDevice.h"
#include "ui/window/FormOfQarn.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program folder's themes and sample tune, in a folder whose settings nobody else reads.
bool copyData(const QString& to) {
    const QString from = QStringLiteral(QARN_PROGRAM_DIR);
    for (const char* sub : {"thems", "samples"}) {
        QDirIterator it(from + '/' + sub, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(file, target))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        std::fprintf(stderr, "bench_theme: on %s, not X: the shape is not the window's\n",
                     qPrintable(QGuiApplication::platformName()));
    QTemporaryDir dir;
    if (!dir.isValid() || !copyData(dir.path())) {
        std::fprintf(stderr, "bench_theme: cannot copy the program folder's data\n");
        return 1;
    }
    qarn::setProgramDir(dir.path());
    MediaDevice::setNullOutputs(true);
    MediaDevice::setModuleDir(QStringLiteral(QARN_PROGRAM_DIR));

    TFormOfQarn w;
    w.show();
    spin(500);

    // Applying a theme, back and forth between two that differ in everything they set.
    const QString themes[] = {dir.path() + "/thems/ocean", dir.path() + "/thems/default"};
    std::vector<double> apply;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        w.ThemeCreator(themes[i % 2]);
        apply.push_back(t.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    spin(200);

    // The default window's shape.
    std::vector<double> shape;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        w.updateKeyShape();
        shape.push_back(t.nsecsElapsed() / 1e6);
    }

    // Ticks of a playing tune: the bar moves, the label says the same.
    w.MediaPlayer1->setDeviceType(dtAutoSelect);
    w.MediaPlayer1->setFileName(dir.path() + "/samples/OdeToJoy.mid");
    w.Start();
    spin(500);
    const int before = w.keyShapeUpdates();
    const int barBefore = w.TrackBar1->value();
    spin(3000);
    const int ticks = 30;
    const int shapes = w.keyShapeUpdates() - before;
    const bool moved = w.TrackBar1->value() != barBefore;

    std::printf("%-36s %7.2f ms  (median of %zu, default and ocean in turn)\n", "apply a theme",
                median(apply), apply.size());
    std::printf("%-36s %7.3f ms  (median of %zu; %dx%d, %d rectangles)\n",
                "compute the default window's shape", median(shape), shape.size(), w.width(),
                w.height(), int(w.mask().rectCount()));
    std::printf("%-36s %7d     (the bar %s)\n",
                qPrintable(QStringLiteral("shapes computed in %1 playing ticks").arg(ticks)),
                shapes, moved ? "moved" : "did not move");
    w.StopClick();
    return 0;
}
