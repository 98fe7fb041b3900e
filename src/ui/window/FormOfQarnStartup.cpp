// Creation and closing of the main window.
#include "ui/window/FormOfQarn.h"

#include "core/command/ForwardRecord.h"
#include "core/language/Bilingual.h"
#include "core/paths/PathParts.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistFile.h"
#include "core/playlist/PlaylistModel.h"
#include "core/settings/ProfileFile.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "platform/SystemVolume.h"
#include "ui/ErrorBox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <cstdlib>

namespace {

bool isSwitch(const QString& a) {
    return a == "-play" || a == "-last" || a == "-next";
}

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
    Label1->setText(QStringLiteral("no file\n"));
    Label1->adjustSize();
    try {
        ThemeCreator(QString());
    } catch (...) {
        // A damaged settings file or theme must not keep the player from starting.
    }
    // Asking the sound server and opening the first file take a while: the window comes first.
    QTimer::singleShot(0, this, [this] {
        readSystemVolume();
        loadStartupMedia(m_startup.argument);
    });
}

void TFormOfQarn::readSystemVolume() {
    systemVolume()->requestRead([this](std::optional<quint32> volume) {
        if (!volume)
            return;
        SavedVolume = *volume;
        SavedVolumeKnown = true;
        // Showing the volume is not setting it: written back, a volume above 100 % would drop
        // to 100 % and the right channel would take the left one's level.
        const QSignalBlocker showOnly(TrackBar3);
        TrackBar3->setValue(int(SavedVolume & 0xFFFF));
    });
}

void TFormOfQarn::loadStartupMedia(const QString& argument) {
    try {
        if (!argument.isEmpty() && !isSwitch(argument)) {
            const QString a = absoluteArgument(argument);
            Playlist->ClearPlaylist();
            if (qarn::extensionOf(a) == qarn::kQplExtension) {
                Playlist->replaceAll(qarn::readQpl(a));
                MediaPlayer1->setDeviceType(dtAutoSelect);
                MediaPlayer1->setFileName(Playlist->entry(0));
                MediaPlayer1->Open();
                MediaPlayer1->Play();
                markPlaying();
                setPositionRange(MediaPlayer1->Length());
                Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
                setCurrentIndex(0);
                return;
            }
            MediaPlayer1->setDeviceType(dtAutoSelect);
            MediaPlayer1->setFileName(a);
            MediaPlayer1->Open();
            Playlist->AppendPath(a);
            setCurrentIndex(0);
            Start();
            return;
        }
        if (!Saveplaylistonexit1->isChecked()) {
            const qarn::ProfileFile ini =
                qarn::loadProfile(qarn::settingsFilePath(qarn::programFilePath()));
            const QString last =
                ini.readString(u"Init", u"LastFile", qarn::defaultLastFile(qarn::programDir()));
            Playlist->AppendPath(last);
            if (qarn::IsReadableFile(last)) {
                MediaPlayer1->setDeviceType(dtAutoSelect);
                MediaPlayer1->setFileName(last);
                MediaPlayer1->Open();
                markNotPlaying();
                setPositionRange(MediaPlayer1->Length());
                Label1->setToolTip(qarn::fileNameOf(last));
                TrayIcon->setToolTip(qarn::fileNameOf(last));
                setCurrentIndex(0);
            }
        } else {
            Playlist->replaceAll(qarn::readQpl(qarn::programFile("Last.qpl")));
            MediaPlayer1->setDeviceType(dtAutoSelect);
            MediaPlayer1->setFileName(Playlist->entry(0));
            MediaPlayer1->Open();
            markNotPlaying();
            setPositionRange(MediaPlayer1->Length());
            Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
            TrayIcon->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
            setCurrentIndex(0);
        }
        if (argument == "-play")
            Start();
    } catch (...) {
        // The window opens with whatever was done before the failure.
    }
}

void TFormOfQarn::FormClose() {
    try {
        writeSettings();
    } catch (...) {
        qarn::showMessage(qarn::msg::kCannotSaveSettings.pick(GetLanguage()));
    }
    TrayIcon->hide();
    // Volume changes made in the player last only while it runs. An unchanged volume is left
    // alone: writing it back would flatten levels above 100 % and the other channels.
    // The program ends right after: this is the one place that waits for the sound server.
    if (SavedVolumeKnown)
        systemVolume()->restore(SavedVolume);
}
