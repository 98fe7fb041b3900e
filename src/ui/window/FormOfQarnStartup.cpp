// Creation and closing of the main window.
#include "ui/window/FormOfQarn.h"

#include "core/command/ForwardRecord.h"
#include "core/command/StartupArgument.h"
#include "core/language/Bilingual.h"
#include "core/paths/PathParts.h"
#include "core/paths/ProgramDir.h"
#include "core/paths/SettingsDir.h"
#include "core/playlist/PlaylistFile.h"
#include "core/playlist/PlaylistModel.h"
#include "core/settings/ProfileFile.h"
#include "media/MediaDevice.h"
#include "platform/Files.h"
#include "platform/PlayerFiles.h"
#include "platform/SystemVolume.h"
#include "ui/ErrorBox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <cstdlib>
#include <utility>

namespace {

// A relative path typed in a terminal is kept as the file it named, so the playlist saved at
// close still finds it from another folder.
QString absoluteArgument(const QString& a) {
    return qarn::looksLikeUrl(a) ? a : QFileInfo(a).absoluteFilePath();
}

} // namespace

void TFormOfQarn::FormCreate() {
    // No taskbar Start button on this platform: StartButton stays null.
    std::srand(unsigned(QTime::currentTime().msecsSinceStartOfDay()));
    setWindowTitle(QString::fromLatin1(qarn::kWindowTitle));
    // From now on a second copy finds us.
    if (!m_startup.socketPath.isEmpty())
        listenForCommands(m_startup.socketPath);
    // Saves killed halfway in an earlier run left their temporary files beside these two.
    qarn::removeStaleTemporaries(qarn::playerSettingsFile());
    qarn::removeStaleTemporaries(qarn::lastPlaylistFile());
    Label1->setText(QStringLiteral("no file\n"));
    Label1->adjustSize();
    updateSpokenStatus();
    // A file that plays at once needs the media module: its load (a quarter of a second, most
    // of it libmpv's libraries) runs while the window is built and shown.
    if (qarn::playsAtOnce(qarn::classifyStartupArgument(m_startup.argument))) {
        m_start.awaitEngine();
        MediaPlayer1->prepareEngine([this] {
            if (m_start.engineLoaded())
                runStartupSteps(m_startup.argument, false);
        });
    }
    try {
        ThemeCreator(QString());
    } catch (...) {
        // A damaged settings file or theme must not keep the player from starting.
    }
    // Asking the sound server and opening the first file take a while: the window comes first.
    m_start.begin();
    QTimer::singleShot(0, this, [this] {
        readSystemVolume();
        loadStartupMedia(m_startup.argument);
    });
}

void TFormOfQarn::loadStartupMedia(const QString& argument) {
    if (!qarn::playsAtOnce(qarn::classifyStartupArgument(argument))) {
        runStartupSteps(argument, true);
        return;
    }
    if (m_start.windowUp())
        runStartupSteps(m_startup.argument, false);
}

void TFormOfQarn::runStartupSteps(const QString& argument, bool openLater) {
    const qarn::StartupArgument kind = qarn::classifyStartupArgument(argument);
    try {
        if (kind == qarn::StartupArgument::Open) {
            const QString a = absoluteArgument(argument);
            Playlist->ClearPlaylist();
            if (qarn::extensionOf(a) == qarn::kQplExtension) {
                Playlist->replaceAll(qarn::readQpl(a));
                playEntry(0);
                finishStartup();
                return;
            }
            MediaPlayer1->setDeviceType(dtAutoSelect);
            MediaPlayer1->setFileName(a);
            MediaPlayer1->Open();
            Playlist->AppendPath(a);
            setCurrentIndex(0);
            Start();
            finishStartup();
            return;
        }
        QString reopen;
        if (!Saveplaylistonexit1->isChecked()) {
            const qarn::ProfileFile ini = qarn::loadProfile(qarn::playerSettingsFile());
            const QString last =
                ini.readString(u"Init", u"LastFile", qarn::defaultLastFile(qarn::programDir()));
            Playlist->AppendPath(last);
            if (qarn::IsReadableFile(last))
                reopen = last;
        } else {
            Playlist->replaceAll(qarn::readQpl(qarn::lastPlaylistFile()));
            reopen = Playlist->entry(0);
            // An empty list names no file, which cannot be opened: nothing more is done.
            if (reopen.isEmpty())
                throw EMCIDeviceError(kNotOpenMessage);
        }
        if (!reopen.isEmpty()) {
            MediaPlayer1->setDeviceType(dtAutoSelect);
            MediaPlayer1->setFileName(reopen);
            if (openLater) {
                // Named, not loaded: the rest of the step waits for the device's answer.
                MediaPlayer1->OpenLater();
                markNotPlaying();
                connect(
                    MediaPlayer1, &MediaDevice::openChecked, this,
                    [this, reopen](bool ok) {
                        try {
                            if (ok)
                                showReopened(reopen);
                        } catch (...) {
                        }
                        finishStartup();
                    },
                    Qt::SingleShotConnection);
                return;
            }
            MediaPlayer1->Open();
            markNotPlaying();
            showReopened(reopen);
        }
        if (kind == qarn::StartupArgument::ReopenAndPlay)
            Start();
    } catch (...) {
        // The window opens with whatever was done before the failure.
    }
    finishStartup();
}

void TFormOfQarn::showReopened(const QString& fileName) {
    // What the probe told; a length not known yet is set when the file is played.
    setPositionRange(MediaPlayer1->knownLength().value_or(0));
    Label1->setToolTip(qarn::fileNameOf(fileName));
    TrayIcon->setToolTip(qarn::fileNameOf(fileName));
    setCurrentIndex(0);
}

void TFormOfQarn::finishStartup() {
    // Carried out as if they had come after the start-up.
    const qarn::StartupPending::Held held = m_start.finish();
    if (held.play && !IsPlaying)
        PlayClick();
    for (const QString& text : held.commands)
        OnWM_COPYDATA(text);
}

void TFormOfQarn::FormClose() {
    // Closed while the module was still loading: the steps run now (waiting for the load), so
    // the settings and "Last.qpl" written below hold the file the player was started with.
    // What a second copy handed over while the start-up was pending is carried out first, so
    // the settings written below hold it; the copy was told it was received.
    switch (m_start.close()) {
    case qarn::StartupPending::AtClose::RunSteps:
        runStartupSteps(m_startup.argument, false);
        break;
    case qarn::StartupPending::AtClose::Finish:
        finishStartup();
        break;
    case qarn::StartupPending::AtClose::Nothing:
        break;
    }
    try {
        writeSettings();
    } catch (...) {
        qarn::showMessage(qarn::msg::kCannotSaveSettings.pick(GetLanguage()));
    }
    TrayIcon->hide();
    // Volume changes made with the bar last only while the player runs. The volume object keeps
    // the start sink and what the bar wrote to it, a start read still under way included. It is
    // waited for once the media engine has ended (see the destructor): a sound server that does
    // not answer then costs the exit one bounded wait, not two in a row.
    m_exitClock.start();
    if (m_systemVolume)
        m_systemVolume->beginRestore();
}
