// The commands a second copy forwards: play/pause, next, last, a playlist file or a media file;
// the channel they come by.
#include "ui/window/FormOfQarn.h"

#include "core/command/ForwardRecord.h"
#include "core/language/Bilingual.h"
#include "core/paths/PathParts.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/CommandChannel.h"
#include "platform/PlayerFiles.h"
#include "ui/ErrorBox.h"

#include <QAction>
#include <QLabel>
#include <QSystemTrayIcon>

namespace {

// This message was never translated: it reads the same in both languages.
const QString kErrorPlayingFile = QStringLiteral("Error playing file");

} // namespace

void TFormOfQarn::OnWM_COPYDATA(const QString& text) {
    // A command that comes while the start-up's file is still loading acts on what the start-up
    // leaves behind, as it would have a moment later.
    if (m_start.holdCommand(text))
        return;
    // Bring the player to the front; a hidden or minimised window stays as it is.
    if (isVisible() && !isMinimized() && isEnabled()) {
        raise();
        activateWindow();
    }
    const QString command = qarn::commandTextOf(text);
    try {
        switch (qarn::classifyCommand(command)) {
        case qarn::ForwardedCommand::Nothing:
            return;
        case qarn::ForwardedCommand::PlayPause:
            if (IsPlaying) {
                MediaPlayer1->Pause();
                markNotPlaying();
            } else {
                try {
                    MediaPlayer1->Play();
                } catch (...) {
                    qarn::showMessage(kErrorPlayingFile);
                    return;
                }
                markPlaying();
            }
            return;
        case qarn::ForwardedCommand::NextTrack:
            Nexttrack1Click();
            return;
        case qarn::ForwardedCommand::LastTrack:
            Lasttrack1Click();
            return;
        case qarn::ForwardedCommand::Playlist: {
            const QStringList lines = qarn::readQpl(command);
            Playlist->appendBlock(lines);
            // An empty playlist file ends here, at the index past the list.
            playEntry(Playlist->count() - int(lines.size()));
            return;
        }
        case qarn::ForwardedCommand::MediaFile: {
            MediaPlayer1->setDeviceType(dtAutoSelect);
            MediaPlayer1->setFileName(command);
            // Opened before it is listed: a file the device refuses never reaches the playlist.
            MediaPlayer1->Open();
            const QString name = qarn::fileNameOf(command);
            Label1->setToolTip(name);
            showPlayingBeforePlay();
            setPositionRange(MediaPlayer1->Length());
            TrayIcon->setToolTip(name);
            Playlist->AppendPath(command);
            setCurrentIndex(Playlist->count() - 1);
            MediaPlayer1->Play();
            markPlaying();
            return;
        }
        }
    } catch (...) {
        // A forwarded command fails quietly: only a refused play is worth a message.
    }
}

bool TFormOfQarn::listenForCommands(const QString& socketPath) {
    if (!m_channel)
        m_channel = new qarn::CommandChannelServer(
            [this](const QString& text) { qarn::guarded([&] { OnWM_COPYDATA(text); }); }, this);
    return m_channel->listen(socketPath);
}
