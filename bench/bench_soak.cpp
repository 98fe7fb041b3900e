// A long run of the real window and device: 1,000 one-second files with random play on, while
// the volume bar, the language and forwarded "-next" commands are poked at random intervals.
// Prints resident memory over time (growth from minute 5 to the end), the advances counted
// against the ends of files seen, and any box shown. Minutes as the first argument (30).
#include "Boxes.h"
#include "MediaFixtures.h"
#include "ProcessMemory.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistModel.h"
#include "core/settings/ProfileFile.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// A non-number argument gives 0 minutes, so the first report an hour-minute later quits at once.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    qarn::test::prepareWindowTests();
    QTemporaryDir dir;
    qarn::setProgramDir(dir.path());
    QStringList files;
    // Files 0000.wav to 0999.wav, each 1000 ms long, with a third argument of 200 + i that differs
    // from file to file.
    for (int i = 0; i < 1000; ++i)
        files << qarn::test::writeWav(
            dir.filePath(QStringLiteral("%1.wav").arg(i, 4, 10, QChar('0'))), 1000, 200 + i);
    // The list is written into the program folder before the window exists.
    qarn::writeQpl(dir.filePath("Last.qpl"), files);
    // Copy failures are ignored.
    for (const char* help : {"HelpEng.txt", "HelpRus.txt"})
        QFile::copy(QStringLiteral(QARN_PROGRAM_DIR "/") + help, dir.filePath(help));
    // The settings file is written and closed before the window is created.
    QFile ini(qarn::settingsFilePath(qarn::programFilePath()));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Init]\nSavePlayList=1\nRandom=1\n");
    ini.close();

    qarn::StartupInputs inputs;
    inputs.argument = QStringLiteral("-play");
    TFormOfQarn w(inputs);
    w.show();

    auto* random = QRandomGenerator::global();
    int advances = 0, nexts = 0, stuckTicks = 0, longestStuck = 0;
    QString lastFile;
    qint64 lastPosition = -1;
    QTimer watch;
    // Runs every 100 ms; an advance is counted only when the file name changes from a non-empty
    // earlier one, so the first file seen is not counted.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString now = w.MediaPlayer1->FileName();
        if (!lastFile.isEmpty() && now != lastFile)
            ++advances;
        lastFile = now;
        // Playing but the position standing still for long: stuck.
        const qint64 position = w.MediaPlayer1->Position();
        // Counts consecutive 100 ms ticks with playback on and an unchanged position; 25 ticks end
        // up printed as 2.5 s.
        stuckTicks = (w.IsPlaying && position == lastPosition) ? stuckTicks + 1 : 0;
        longestStuck = std::max(longestStuck, stuckTicks);
        lastPosition = position;
    });
    watch.start(100);
    // Pokes at random intervals.
    std::function<void()> poke = [&] {
        switch (random->bounded(3)) {
        case 0:
            // bounded(65536) yields 0 to 65535.
            w.TrackBar3->setValue(int(random->bounded(65536)));
            break;
        case 1:
            (w.GetLanguage() ? w.Russian1 : w.English1)->trigger();
            break;
        default:
            w.OnWM_COPYDATA(QStringLiteral("-next"));
            ++nexts;
            break;
        }
        // bounded(500, 5000) excludes the upper end, so the next poke comes 500 to 4,999 ms later.
        QTimer::singleShot(int(random->bounded(500, 5000)), poke);
    };
    // The first poke comes 2 s after start.
    QTimer::singleShot(2000, poke);

    QElapsedTimer clock;
    clock.start();
    double atFive = 0;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        // Rounds to the nearest minute: 59,700 ms gives (59,700 + 500) / 60,000 = 1.
        const int minute = int((clock.elapsed() + 500) / 60000);
        // The baseline minute is min(5, minutes / 2): 5 for a 30-minute run, 3 for 6 minutes; the
        // atFive == 0 test records it only once.
        if (minute == std::min(5, minutes / 2) && atFive == 0)
            atFive = qarn::bench::residentMb();
        std::printf("minute %2d: RSS %.1f MB, %d advances, %d forwarded -next, playing %d\n",
                    minute, qarn::bench::residentMb(), advances, nexts, int(w.IsPlaying));
        std::fflush(stdout);
        // Quits on the first report at or after the requested length, so a run lasts a whole
        // number of report ticks.
        if (clock.elapsed() >= qint64(minutes) * 60000)
            app.quit();
    });
    // One report per minute.
    report.start(60000);
    app.exec();
    const double end = qarn::bench::residentMb();
    std::printf(
        "soak of %d min: RSS %.1f MB at minute %d, %.1f MB at the end (growth %.1f MB); "
        "%d advances (one-second files end about once a second: %d s, plus %d -next); longest "
        "stand-still while playing %.1f s; %lld boxes shown\n",
        minutes, atFive, std::min(5, minutes / 2), end, end - atFive, advances,
        int(clock.elapsed() / 1000), nexts, longestStuck / 10.0,
        static_cast<long long>(qarn::test::shownBoxes().size()));
    for (const QString& box : qarn::test::shownBoxes())
        std::printf("  box: %s\n", qPrintable(box));
    return 0;
}
