// The player on the session bus as a media player (MPRIS2): the desktop's media widget and the
// keyboard's media keys reach the main window's own commands through it.
#pragma once

#include "core/media/PlayerStatus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class TFormOfQarn;
class TagReader;

namespace qarn {

inline constexpr char kMprisService[] = "org.mpris.MediaPlayer2.qarn_player";
inline constexpr char kDesktopEntry[] = "org.example.qarn.Player";

// The bus object; the window is its parent. It carries the calls to the two interface objects
// below itself, so that every call, a property's change included, can be answered with the
// interface's errors (Qt's own adaptors answer every property change with success). Tells the
// bus of every change of state.
class Mpris : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Connects to the session bus and takes the name; without a bus, or when the name is taken,
    // returns null and the player goes on without it.
    static Mpris* start(TFormOfQarn* window);

    TFormOfQarn* window() const { return m_window; }
    PlayerSnapshot snapshot() const;
    // Compares the state with the one last told and sends what changed.
    void checkForChanges();
    void seeked(qint64 positionUs);

    // While a call is carried out: answers it with an error instead of the reply.
    void fail(QDBusError::ErrorType type, const QString& message);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    explicit Mpris(TFormOfQarn* window);
    QDBusMessage callMethod(QObject* target, const QDBusMessage& message);
    QDBusMessage properties(const QDBusMessage& message);
    QObject* interfaceObject(const QString& name) const;
    QObject* objectWithMethod(const QString& member) const;

    TFormOfQarn* m_window;
    TagReader* m_tags;
    QList<QObject*> m_interfaces;
    PlayerSnapshot m_told;
    // The call being carried out, and its error once one is given.
    const QDBusMessage* m_call = nullptr;
    std::optional<QDBusMessage> m_error;
};

// org.mpris.MediaPlayer2
class MprisRoot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypesList)
public:
    explicit MprisRoot(Mpris* owner);
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Qarn player"); }
    QString desktopEntry() const { return QString::fromLatin1(kDesktopEntry); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypesList() const { return supportedMimeTypes(); }
public slots:
    void Raise();
    void Quit();

private:
    Mpris* m_owner;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatusText)
    Q_PROPERTY(QString LoopStatus READ loopStatusText WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayer(Mpris* owner);
    QString playbackStatusText() const;
    QString loopStatusText() const;
    void setLoopStatus(const QString& status);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    qlonglong position() const;
    double rate() const { return 1.0; }
    void setRate(double) {} // one speed only
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }
public slots:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
    void OpenUri(const QString& uri);
signals:
    void Seeked(qlonglong positionUs);

private:
    // Runs one of the window's commands; a refusal that would reach the error box goes back to
    // the caller as an error instead, and the change it made is told. A box the command shows
    // comes after the reply.
    template <class F> void command(F&& f);
    void seekTo(qint64 positionMs);
    Mpris* m_owner;
};

} // namespace qarn
