// The accessories: the first showing of each window, a formula's evaluation, reading a
// 4000 x 3000 bitmap, large metafiles (open, repaint, memory kept), and the notes window with
// one 7.9 MB line (open and save, and the longest the window went without answering).
// Prints the figures.
#include "PictureFixtures.h"
#include "ProcessMemory.h"

#include "core/calc/Calculator.h"
#include "ui/Windows.h"
#include "ui/accessories/AccessoryWindows.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Runs f once and returns its wall time in milliseconds from the timer's nanosecond count, so
// sub-millisecond calls keep their fractions.
template <class F> double millis(F&& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Stops the whole benchmark with qFatal when the file cannot be opened or fewer bytes are written
// than given, so no figure is ever printed for a partial file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The longest the event loop went without turning while f ran and until the window had
// settled: a timer every 10 ms notes each turn.
template <class F> double longestStallMs(F&& f) {
    QElapsedTimer clock;
    clock.start();
    // last starts at zero, so the gap from the start to the first tick counts too: ticks at 10 and
    // 20 ms, then f blocking the loop until 330 ms, give a next tick near 330 ms and a longest gap
    // of about 310 ms.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    tick.start(10);
    f();
    // Whatever f left queued runs now, and counts.
    for (int i = 0; i < 20; ++i) {
        // At most 20 rounds of up to 50 ms each, about a second, in which work that f queued runs
        // and delays the ticks.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::sendPostedEvents();
    }
    // The gap since the last tick counts as well, so a stall lasting to the very end is not lost.
    longest = qMax(longest, clock.elapsed() - last);
    return double(longest);
}

void metafiles(const QTemporaryDir& dir) {
    TImageViewerOfQarn* viewer = qarn::pictureViewer();
    viewer->show();
    // Each file is timed from 400 x 300 so that its repaint follows a real change of size to 600 x
    // 450.
    viewer->resize(400, 300);
    QApplication::processEvents();
    const QString small = dir.filePath("small.bmp");
    // A 64 x 48 bitmap, loaded after each metafile, shows how much memory the viewer keeps once
    // the large picture is replaced.
    QImage(64, 48, QImage::Format_RGB32).save(small, "BMP");
    const struct {
        const char* what;
        QString path;
        QByteArray bytes;
    } files[] = {
        {"EMF, 300,000 lines", dir.filePath("lines.emf"),
         qarn::test::enhancedMetafile(1000, 800, 300000)},
        {"WMF, 200,000 lines", dir.filePath("lines.wmf"), qarn::test::metafile(1000, 800, 200000)},
        {"EMF, 50,000 lines", dir.filePath("fewer.emf"),
         qarn::test::enhancedMetafile(1000, 800, 50000)},
        {"WMF, 50,000 lines", dir.filePath("fewer.wmf"), qarn::test::metafile(1000, 800, 50000)},
    };
    for (const auto& f : files) {
        writeFile(f.path, f.bytes);
        const double before = qarn::bench::residentMb();
        bool shown = true;
        // A load that throws a std::exception is reported as refused; its time is still printed
        // and the repaint below still runs.
        const double open = millis([&] {
            try {
                viewer->loadFile(f.path);
            } catch (const std::exception&) {
                shown = false;
            }
        });
        const double repaint = millis([&] {
            viewer->resize(600, 450);
            viewer->Image->repaint();
        });
        const double afterOpen = qarn::bench::residentMb();
        // Replacing the large picture before reading memory again gives the "after a small bitmap"
        // figure.
        viewer->loadFile(small);
        viewer->Image->repaint();
        const double afterSmall = qarn::bench::residentMb();
        std::printf("%s (%lld bytes): %s in %.0f ms, a repaint after a resize %.0f ms; "
                    "memory %.0f MB before, %.0f MB shown, %.0f MB after a small bitmap\n",
                    f.what, static_cast<long long>(f.bytes.size()), shown ? "shown" : "refused",
                    open, repaint, before, afterOpen, afterSmall);
        // Back to 400 x 300, so the next file's resize is again a real change.
        viewer->resize(400, 300);
    }
    viewer->hide();
}

void notes(const QTemporaryDir& dir) {
    TForm3* notes = qarn::notesWindow();
    notes->show();
    QApplication::processEvents();
    const QString in = dir.filePath("line.txt");
    const QString out = dir.filePath("saved.txt");
    // 7,900,000 bytes of 'x' and one CRLF: a single line, 7,900,002 bytes in all.
    writeFile(in, QByteArray(7900000, 'x') + "\r\n");
    double open = 0;
    const double openStall = longestStallMs([&] {
        open = millis([&] {
            notes->openFile(in);
            // The repaint is inside the timed part, so the open time includes the first drawing of
            // the long line.
            notes->NoteText->repaint();
        });
    });
    double save = 0;
    const double saveStall = longestStallMs([&] { save = millis([&] { notes->saveFile(out); }); });
    // Only the byte counts of the two files are compared; "whole" does not mean the contents were
    // checked.
    std::printf("notes, one 7.9 MB line: open %.0f ms (longest without answering %.0f ms), "
                "save %.0f ms (%.0f ms), saved %s\n",
                open, openStall, save, saveStall,
                QFile(out).size() == QFile(in).size() ? "whole" : "DIFFERENT");
    notes->hide();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Each first showing includes one processEvents pass after show, so the window's queued
    // start-up work is part of its figure.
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
    // The same formula 100,000 times; the printed figure is the mean, e.g. 250 ms in all gives
    // 0.00250 ms a formula.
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
    // Times only the viewer's load of the bitmap; the printed size is that of the file written
    // just above.
    const double load = millis([&] { qarn::pictureViewer()->loadFile(path); });
    std::printf("loading a 4000 x 3000 bitmap (%lld bytes): %.1f ms\n",
                static_cast<long long>(QFile(path).size()), load);
    metafiles(dir);
    notes(dir);
    // The accessory windows are deleted while the QApplication still exists.
    qarn::deleteAccessoryWindows();
    return 0;
}
