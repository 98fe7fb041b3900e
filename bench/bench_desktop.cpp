// The desktop pieces: the media keys' round trip (playerctl's exec to the PlaybackStatus change
// it causes, as a second playerctl following the status sees it) on a session bus of the
// bench's own, and 10,000 files dropped on the window at once. Prints medians.
#include "MediaFixtures.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "ui/ErrorBox.h"
#include "ui/window/FormOfQarn.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Sorts a copy and returns the middle element, the upper of the two middles for an even count, or
// 0 when empty; with 41 presses it is the 21st smallest, with 5 drops the 3rd.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void mprisRoundTrip() {
    QProcess bus;
    // A session bus of the bench's own; --print-address=1 writes its address on standard output,
    // read as the first line below.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForReadyRead(10000)) {
        std::printf("mpris: no dbus-daemon\n");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(bus.readLine()).trimmed());
    QTemporaryDir runtime, media;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // Without QT_QPA_PLATFORM the player starts on the default platform plugin, not on whatever
    // the bench was given.
    env.remove("QT_QPA_PLATFORM");
    const QString wav = qarn::test::writeWav(media.filePath("a.wav"), 60000);

    // A copy of the program folder: the player writes its settings beside itself at close.
    QTemporaryDir program;
    // The "/." suffix copies the folder's contents, hidden files included, into the temporary
    // folder rather than into a subfolder of it.
    QProcess::execute("cp", {"-r", QStringLiteral(QARN_PROGRAM_DIR "/."), program.path()});
    QProcess player;
    player.setProcessEnvironment(env);
    player.start(program.filePath("qarn-player"), {wav});
    QProcess follow;
    follow.setProcessEnvironment(env);
    follow.start("playerctl", {"-p", "qarn_player", "--follow", "status"});
    QElapsedTimer wait;
    wait.start();
    // Waits up to 20 s for the follower's first status line, which needs the player on the bus;
    // that line is then discarded so each press reads only the change it caused.
    while (!follow.canReadLine() && wait.elapsed() < 20000)
        follow.waitForReadyRead(200);
    follow.readAll();
    std::vector<double> ms;
    for (int i = 0; i < 41; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess ctl;
        ctl.setProcessEnvironment(env);
        // A new playerctl for every press, so its process start-up is part of each round trip.
        ctl.start("playerctl", {"-p", "qarn_player", "play-pause"});
        // Polls every 5 ms; a press that brings no status change within 5 s is recorded as about
        // 5000 ms.
        while (!follow.canReadLine() && t.elapsed() < 5000)
            follow.waitForReadyRead(5);
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Consumes the line so the next press waits for its own change.
        follow.readLine();
        ctl.waitForFinished();
    }
    std::printf("mpris play-pause, playerctl exec to PlaybackStatus changed: median %.1f ms "
                "(%zu presses)\n",
                median(ms), ms.size());
    follow.kill();
    follow.waitForFinished();
    player.terminate();
    // Up to 15 s for the player to close, since it writes its settings beside itself as it does.
    player.waitForFinished(15000);
    bus.terminate();
    bus.waitForFinished();
}

void dropTenThousand() {
    QTemporaryDir dir;
    // The temporary folder serves as the program folder, holding the settings and the dropped
    // files.
    qarn::setProgramDir(dir.path());
    MediaDevice::setNullOutputs(true);
    MediaDevice::setModuleDir(QStringLiteral(QARN_PROGRAM_DIR));
    // Messages are swallowed so that no box halts the run on the empty files.
    qarn::setMessageBoxHook([](const QString&) {});
    QList<QUrl> urls;
    for (int i = 0; i < 10000; ++i) {
        QFile f(dir.filePath(QString::number(i) + ".mp3"));
        // Every .mp3 is empty; only the final WAV can really play, giving 10,001 URLs in all.
        f.open(QIODevice::WriteOnly);
        urls << QUrl::fromLocalFile(f.fileName());
    }
    urls << QUrl::fromLocalFile(qarn::test::writeWav(dir.filePath("last.wav"), 1000));
    std::vector<double> ms;
    for (int round = 0; round < 5; ++round) {
        // A new window each round, waited on until its start-up is done, so the five rounds do not
        // add to one window's playlist.
        TFormOfQarn w{qarn::StartupInputs{}};
        w.show();
        while (w.startupPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QMimeData data;
        data.setUrls(urls);
        // The drag enter goes first, in the order a real drag delivers its events.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &enter);
        QElapsedTimer t;
        t.start();
        QDropEvent e(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The timed part is the drop and one processEvents pass after it.
        QCoreApplication::sendEvent(&w, &e);
        QCoreApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
        // A round with fewer entries than URLs or nothing playing is reported but still timed.
        if (w.Playlist->count() < urls.size() || !w.IsPlaying)
            std::printf("drop: not all taken (%d)\n", w.Playlist->count());
    }
    std::printf("drop of 10,001 files, appended and the last one started: median %.0f ms\n",
                median(ms));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    dropTenThousand();
    mprisRoundTrip();
    return 0;
}
