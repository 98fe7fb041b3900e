// The player on the session bus (MPRIS2): its state told to the desktop, the desktop's commands
// carried out by the main window's own handlers.
#include "ui/mpris/Mpris.h"

#include "core/language/Bilingual.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace qarn {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The track id travels as an object path.
QVariantMap onTheBus(QVariantMap properties) {
    const QString metadata = QStringLiteral("Metadata");
    if (properties.contains(metadata)) {
        QVariantMap m = properties.value(metadata).toMap();
        m.insert(QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(m.value("mpris:trackid").toString())));
        properties.insert(metadata, m);
    }
    return properties;
}

} // namespace

Mpris::Mpris(TFormOfQarn* window) : QObject(window), m_window(window) {
    new MprisRoot(this);
    new MprisPlayer(this);
    m_told = snapshot();
    // The tick, and the two ticks a menu sets, are where the state changes without a bus call.
    connect(window->Timer1, &QTimer::timeout, this, &Mpris::checkForChanges);
    connect(window->Repeat, &QAction::toggled, this, &Mpris::checkForChanges);
    connect(window->Randomplay1, &QAction::toggled, this, &Mpris::checkForChanges);
}

Mpris* Mpris::start(TFormOfQarn* window) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    auto* mpris = new Mpris(window);
    if (!bus.registerObject(kObjectPath, mpris, QDBusConnection::ExportAdaptors)) {
        delete mpris;
        return nullptr;
    }
    // A copy of another login (another runtime folder) may hold the plain name already.
    if (!bus.registerService(QString::fromLatin1(kMprisService)) &&
        !bus.registerService(QStringLiteral("%1.instance%2")
                                 .arg(QString::fromLatin1(kMprisService))
                                 .arg(QCoreApplication::applicationPid()))) {
        bus.unregisterObject(kObjectPath);
        delete mpris;
        return nullptr;
    }
    return mpris;
}

PlayerSnapshot Mpris::snapshot() const {
    PlayerSnapshot s;
    MediaDevice* device = m_window->MediaPlayer1;
    s.playing = m_window->IsPlaying;
    s.mode = device->mode();
    s.fileName = device->FileName();
    if (!s.fileName.isEmpty()) {
        try {
            s.lengthMs = device->Length();
        } catch (...) {
            // Not open: no length to tell.
        }
    }
    s.index = m_window->CurrentIndex();
    s.count = m_window->Playlist->count();
    s.repeat = m_window->Repeat->isChecked();
    s.shuffle = m_window->Randomplay1->isChecked();
    return s;
}

void Mpris::checkForChanges() {
    const PlayerSnapshot now = snapshot();
    const QVariantMap changed = changedPlayerProperties(m_told, now);
    m_told = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << onTheBus(changed) << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// ---- org.mpris.MediaPlayer2 --------------------------------------------------------------

MprisRoot::MprisRoot(Mpris* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

void MprisRoot::Raise() {
    TFormOfQarn* w = m_owner->window();
    if (w->isMinimized() || !w->isVisible())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

// After the reply: closing runs the close handler, which saves the settings.
void MprisRoot::Quit() {
    QTimer::singleShot(0, m_owner->window(), [w = m_owner->window()] { w->close(); });
}

// ---- org.mpris.MediaPlayer2.Player -------------------------------------------------------

MprisPlayer::MprisPlayer(Mpris* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

template <class F> void MprisPlayer::command(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::Failed, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::Failed, QStringLiteral("The command failed"));
    }
    m_owner->checkForChanges();
}

QString MprisPlayer::playbackStatusText() const {
    return playbackStatus(m_owner->snapshot());
}
QString MprisPlayer::loopStatusText() const {
    return loopStatus(m_owner->window()->Repeat->isChecked());
}
bool MprisPlayer::shuffle() const {
    return m_owner->window()->Randomplay1->isChecked();
}
QVariantMap MprisPlayer::metadata() const {
    return onTheBus({{QStringLiteral("Metadata"), trackMetadata(m_owner->snapshot())}})
        .value(QStringLiteral("Metadata"))
        .toMap();
}
qlonglong MprisPlayer::position() const {
    TFormOfQarn* w = m_owner->window();
    if (w->MediaPlayer1->FileName().isEmpty())
        return 0;
    try {
        return qlonglong(w->MediaPlayer1->Position()) * 1000;
    } catch (...) {
        return 0;
    }
}
bool MprisPlayer::canGoNext() const {
    return m_owner->window()->Playlist->count() > 0;
}
bool MprisPlayer::canGoPrevious() const {
    return canGoNext();
}
bool MprisPlayer::canPlay() const {
    return !m_owner->window()->MediaPlayer1->FileName().isEmpty();
}
bool MprisPlayer::canPause() const {
    return canPlay();
}
bool MprisPlayer::canSeek() const {
    return playerProperties(m_owner->snapshot()).value(QStringLiteral("CanSeek")).toBool();
}

// The menu's tick and the indicator pictures, as a click on the menu item leaves them.
void MprisPlayer::setLoopStatus(const QString& status) {
    const std::optional<bool> repeat = repeatFromLoopStatus(status);
    if (!repeat) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unknown loop status"));
        return;
    }
    command([&] {
        TFormOfQarn* w = m_owner->window();
        w->Repeat->setChecked(*repeat);
        w->RepeatClick();
    });
}
void MprisPlayer::setShuffle(bool on) {
    command([&] {
        TFormOfQarn* w = m_owner->window();
        w->Randomplay1->setChecked(on);
        w->Randomplay1Click();
    });
}

// With no file the Play control would only show its box; on the bus that is an error instead.
void MprisPlayer::PlayPause() {
    command([&] {
        TFormOfQarn* w = m_owner->window();
        if (w->MediaPlayer1->FileName().isEmpty())
            throw std::runtime_error(msg::kNoFile.pick(w->GetLanguage()).toStdString());
        w->PlayClick();
    });
}
void MprisPlayer::Play() {
    if (!m_owner->window()->IsPlaying)
        PlayPause();
}
void MprisPlayer::Pause() {
    if (m_owner->window()->IsPlaying)
        PlayPause();
}
void MprisPlayer::Stop() {
    command([&] { m_owner->window()->StopClick(); });
}
void MprisPlayer::Next() {
    command([&] { m_owner->window()->Nexttrack1Click(); });
}
void MprisPlayer::Previous() {
    command([&] { m_owner->window()->Lasttrack1Click(); });
}

// Past the end stops at the end, where the tick applies the end-of-media rules (repeat, next,
// random); before the start is the start.
void MprisPlayer::Seek(qlonglong offsetUs) {
    const PlayerSnapshot s = m_owner->snapshot();
    if (s.fileName.isEmpty() || s.lengthMs <= 0)
        return;
    const qint64 target = std::clamp<qint64>(position() / 1000 + offsetUs / 1000, 0, s.lengthMs);
    command([&] { seekTo(target); });
}

// A stale track id or a position outside the track is ignored, as the interface asks.
void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    const PlayerSnapshot s = m_owner->snapshot();
    if (trackId.path() != trackIdPath(s) || s.fileName.isEmpty() || positionUs < 0 ||
        positionUs / 1000 > s.lengthMs)
        return;
    command([&] { seekTo(positionUs / 1000); });
}

// As a file opened from the file manager: added to the playlist and played.
void MprisPlayer::OpenUri(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("Only file: addresses open"));
        return;
    }
    command([&] { m_owner->window()->OnWM_COPYDATA('"' + url.toLocalFile() + '"'); });
}

// The device stops at a new position; a playing file goes on from there, a paused or stopped
// one waits there with the position bar on it.
void MprisPlayer::seekTo(qint64 positionMs) {
    TFormOfQarn* w = m_owner->window();
    w->MediaPlayer1->setPosition(positionMs);
    if (w->IsPlaying)
        w->MediaPlayer1->Play();
    else
        w->TrackBar1->setValue(int(std::min<qint64>(positionMs, w->TrackBar1->maximum())));
    emit Seeked(qlonglong(positionMs) * 1000);
}

} // namespace qarn
