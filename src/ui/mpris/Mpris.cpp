// The player on the session bus (MPRIS2): its state told to the desktop, the desktop's commands
// carried out by the main window's own handlers.
#include "ui/mpris/Mpris.h"

#include "core/language/Bilingual.h"
#include "core/paths/FileUrl.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "ui/ErrorBox.h"
#include "ui/mpris/TagReader.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace qarn {

namespace {

// Both interfaces live on this one path, and every signal is sent from it.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The name each interface object declares in its "D-Bus Interface" class info; lookups by
// interface and introspection both compare against it.
QString interfaceNameOf(const QObject* o) {
    const QMetaObject* mo = o->metaObject();
    return QString::fromLatin1(mo->classInfo(mo->indexOfClassInfo("D-Bus Interface")).value());
}

// The public slots, properties and signals of an interface object, as the bus describes them.
QString interfaceXml(const QObject* o) {
    const QMetaObject* mo = o->metaObject();
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(interfaceNameOf(o));
    // Starting at propertyOffset lists only the interface class's own properties, not QObject's.
    // Each signature comes from the meta type, for example bool gives "b" and qlonglong gives "x".
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                   .arg(QLatin1String(p.name()),
                        QLatin1String(QDBusMetaType::typeToSignature(p.metaType())),
                        p.isWritable() ? QStringLiteral("readwrite") : QStringLiteral("read"));
    }
    // Signals are listed whatever their access, but slots only when public, which is the same
    // filter callMethod uses when calling.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        const bool isSignal = m.methodType() == QMetaMethod::Signal;
        if (!isSignal && (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Public))
            continue;
        const QString kind = isSignal ? QStringLiteral("signal") : QStringLiteral("method");
        xml += QStringLiteral("    <%1 name=\"%2\">\n").arg(kind, QLatin1String(m.name()));
        // Method arguments are all marked "in"; no out arguments are declared, since callMethod
        // replies without values.
        for (int k = 0; k < m.parameterCount(); ++k)
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\"%3/>\n")
                       .arg(QLatin1String(m.parameterNames().at(k)),
                            QLatin1String(QDBusMetaType::typeToSignature(m.parameterMetaType(k))),
                            isSignal ? QString() : QStringLiteral(" direction=\"in\""));
        xml += QStringLiteral("    </%1>\n").arg(kind);
    }
    return xml + QStringLiteral("  </interface>\n");
}

// The track id travels as an object path.
QVariantMap onTheBus(QVariantMap properties) {
    // Only Metadata is rewritten; every other property passes through unchanged.
    const QString metadata = QStringLiteral("Metadata");
    if (properties.contains(metadata)) {
        QVariantMap m = properties.value(metadata).toMap();
        // The snapshot keeps the id as a string; wrapping it in QDBusObjectPath gives it the bus
        // type "o".
        m.insert(QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(m.value("mpris:trackid").toString())));
        properties.insert(metadata, m);
    }
    return properties;
}

} // namespace

// Parented to the window, so it is destroyed with it.
Mpris::Mpris(TFormOfQarn* window)
    : QDBusVirtualObject(window), m_window(window), m_tags(new TagReader(this)) {
    auto* player = new MprisPlayer(this);
    m_interfaces = {new MprisRoot(this), player};
    connect(player, &MprisPlayer::Seeked, this, &Mpris::seeked);
    // Taken before any connection, so the first check compares against the state at start rather
    // than an empty snapshot.
    m_told = snapshot();
    // A finished tag read can change the metadata without any other event, so it is checked like a
    // tick.
    connect(m_tags, &TagReader::read, this, &Mpris::checkForChanges);
    // The tick, and the two ticks a menu sets, are where the state changes without a bus call.
    connect(window->Timer1, &QTimer::timeout, this, &Mpris::checkForChanges);
    connect(window->Repeat, &QAction::toggled, this, &Mpris::checkForChanges);
    connect(window->Randomplay1, &QAction::toggled, this, &Mpris::checkForChanges);
}

// Returns null when there is no session bus or a registration fails; the caller then runs without
// the bus interface.
Mpris* Mpris::start(TFormOfQarn* window) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    auto* mpris = new Mpris(window);
    // SingleNode: only this exact path is handled, no child paths.
    if (!bus.registerVirtualObject(kObjectPath, mpris, QDBusConnection::SingleNode)) {
        delete mpris;
        return nullptr;
    }
    // A copy of another login (another runtime folder) may hold the plain name already.
    if (!bus.registerService(QString::fromLatin1(kMprisService)) &&
        !bus.registerService(QStringLiteral("%1.instance%2")
                                 .arg(QString::fromLatin1(kMprisService))
                                 .arg(QCoreApplication::applicationPid()))) {
        // The object path registered just before is removed, so a failed start leaves nothing on
        // the bus.
        bus.unregisterObject(kObjectPath);
        delete mpris;
        return nullptr;
    }
    return mpris;
}

// Gathers everything the change check compares in one pass. The property getters use it too, so a
// Get and the change signals agree.
PlayerSnapshot Mpris::snapshot() const {
    PlayerSnapshot s;
    MediaDevice* device = m_window->MediaPlayer1;
    s.playing = m_window->IsPlaying;
    s.mode = device->mode();
    s.fileName = device->FileName();
    // A CD's tracks have no tags to read.
    s.tags = m_tags->tagsOf(device->DeviceType() == dtCDAudio ? QString() : s.fileName);
    // With no file, position and length keep the snapshot's defaults.
    if (!s.fileName.isEmpty()) {
        try {
            // Only a stopped device's place changes what is told.
            if (s.mode == MediaMode::Stopped)
                s.positionMs = device->Position();
            // Never the engine's: asking it would load it for a file only named at start.
            if (const std::optional<qint64> length = device->knownLength())
                s.lengthMs = *length;
        } catch (...) {
            // Not open: no length to tell.
        }
    }
    // Playlist place, count and the two menu ticks complete the snapshot.
    s.index = m_window->CurrentIndex();
    s.count = m_window->Playlist->count();
    s.repeat = m_window->Repeat->isChecked();
    s.shuffle = m_window->Randomplay1->isChecked();
    return s;
}

// Runs from the timer tick, the two menu toggles, tag reads and after every bus command.
void Mpris::checkForChanges() {
    const PlayerSnapshot now = snapshot();
    // Asked on every tick: most ticks change nothing, and the property maps cost far more.
    if (now == m_told)
        return;
    // Snapshots may differ in fields that alter no told property, so the map can still be empty.
    // m_told advances regardless, so the same difference is not worked out again.
    const QVariantMap changed = changedPlayerProperties(m_told, now);
    m_told = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface name, the new values and a list of invalidated names,
    // always empty here because each change carries its value.
    signal << kPlayerInterface << onTheBus(changed) << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// positionUs is in microseconds; sending it as qlonglong gives it the bus type "x".
void Mpris::seeked(qint64 positionUs) {
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPlayerInterface, "Seeked");
    signal << qlonglong(positionUs);
    QDBusConnection::sessionBus().send(signal);
}

// Records an error only while a bus call runs (m_call set), and only the first one. Outside a
// call, for example during a tick, it does nothing.
void Mpris::fail(QDBusError::ErrorType type, const QString& message) {
    if (m_call && !m_error)
        m_error = m_call->createErrorReply(type, message);
}

// Exact match on the declared name; null when no interface declares it.
QObject* Mpris::interfaceObject(const QString& name) const {
    for (QObject* o : m_interfaces)
        if (interfaceNameOf(o) == name)
            return o;
    return nullptr;
}

// A call without an interface goes to the first interface with a method of that name.
QObject* Mpris::objectWithMethod(const QString& member) const {
    // Only slots declared by each interface class itself are considered, in m_interfaces order, so
    // MprisRoot is tried before MprisPlayer.
    for (QObject* o : m_interfaces) {
        const QMetaObject* mo = o->metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            if (mo->method(i).methodType() == QMetaMethod::Slot &&
                mo->method(i).name() == member.toLatin1())
                return o;
    }
    return nullptr;
}

// The path is not looked at, because only the one node is registered.
QString Mpris::introspect(const QString&) const {
    QString xml;
    for (const QObject* o : m_interfaces)
        xml += interfaceXml(o);
    return xml;
}

// Introspection is left to Qt, which asks introspect().
bool Mpris::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Signals and replies are not handled here. Returning false for Introspectable lets Qt answer,
    // which in turn calls introspect().
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() == u"org.freedesktop.DBus.Introspectable")
        return false;
    QDBusMessage reply;
    // A Properties call names its target interface in its first argument, not in the message
    // header.
    if (message.interface() == kPropertiesInterface) {
        reply = properties(message);
    } else if (QObject* target = message.interface().isEmpty()
                                     ? objectWithMethod(message.member())
                                     : interfaceObject(message.interface())) {
        reply = callMethod(target, message);
    } else {
        reply =
            message.createErrorReply(QDBusError::UnknownInterface,
                                     QStringLiteral("No interface %1").arg(message.interface()));
    }
    // Every handled method call gets exactly one reply, error or not; true tells Qt the message is
    // taken.
    connection.send(reply);
    return true;
}

// A public slot of the same name and as many arguments, each converted to the slot's type.
QDBusMessage Mpris::callMethod(QObject* target, const QDBusMessage& message) {
    // args is a copy converted in place below, so the pointers stored in given stay valid until
    // invoke returns.
    const QMetaObject* mo = target->metaObject();
    QList<QVariant> args = message.arguments();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // Overloads are told apart only by argument count. More than two arguments never matches,
        // because given holds only two.
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Public ||
            m.name() != message.member().toLatin1() || m.parameterCount() != args.size() ||
            args.size() > 2)
            continue;
        // The names must outlive the call.
        const QList<QByteArray> types = m.parameterTypes();
        // Unused entries stay default QGenericArgument, which invoke treats as absent.
        QGenericArgument given[2];
        for (int k = 0; k < args.size(); ++k) {
            // Converts args[k] in place to the slot's type. If that fails, the reply is
            // InvalidArgs and nothing is called.
            if (!args[k].convert(m.parameterMetaType(k)))
                return message.createErrorReply(QDBusError::InvalidArgs,
                                                QStringLiteral("Wrong arguments"));
            given[k] = QGenericArgument(types.at(k).constData(), args[k].constData());
        }
        // Setting m_call and clearing m_error lets fail() inside the slot build the reply to this
        // message. m_call is reset right after, so later fail calls are ignored.
        m_call = &message;
        m_error.reset();
        m.invoke(target, Qt::DirectConnection, given[0], given[1]);
        m_call = nullptr;
        // exchange takes the error and empties m_error at once, so no error outlives this call.
        return m_error ? *std::exchange(m_error, std::nullopt) : message.createReply();
    }
    // Also the answer when a name matches but the argument count or access does not.
    return message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No method %1").arg(message.member()));
}

// Answers Get, GetAll and Set against the interface object named in the call's first argument.
QDBusMessage Mpris::properties(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    const QString member = message.member();
    QObject* target = args.isEmpty() ? nullptr : interfaceObject(args[0].toString());
    if (!target)
        return message.createErrorReply(QDBusError::UnknownInterface,
                                        QStringLiteral("No such interface"));
    const QMetaObject* mo = target->metaObject();
    // Reads each own property through its getter and returns them all as a name-to-value map.
    if (member == u"GetAll" && args.size() == 1) {
        QVariantMap all;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            all.insert(QLatin1String(mo->property(i).name()), mo->property(i).read(target));
        return message.createReply(QVariant::fromValue(all));
    }
    // An unknown name gives -1, and a name found below propertyOffset is QObject's own; the check
    // below refuses both.
    const int index = args.size() >= 2 ? mo->indexOfProperty(args[1].toString().toLatin1()) : -1;
    if (index < mo->propertyOffset())
        return message.createErrorReply(QDBusError::UnknownProperty,
                                        QStringLiteral("No such property"));
    const QMetaProperty property = mo->property(index);
    if (member == u"Get" && args.size() == 2)
        return message.createReply(QVariant::fromValue(QDBusVariant(property.read(target))));
    if (member != u"Set" || args.size() != 3)
        return message.createErrorReply(QDBusError::UnknownMethod,
                                        QStringLiteral("No method %1").arg(member));
    if (!property.isWritable())
        return message.createErrorReply(QDBusError::PropertyReadOnly,
                                        QStringLiteral("%1 is read-only").arg(args[1].toString()));
    // Set's value arrives wrapped in a variant. Unwrapped, its type must equal the property's
    // exactly, with no conversion; Shuffle, for example, needs a bool.
    const QVariant value = qvariant_cast<QDBusVariant>(args[2]).variant();
    if (value.metaType() != property.metaType())
        return message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("Wrong type for %1").arg(args[1].toString()));
    // As in callMethod, the setter can report failure through fail(), and that error becomes the
    // reply.
    m_call = &message;
    m_error.reset();
    property.write(target, value);
    m_call = nullptr;
    return m_error ? *std::exchange(m_error, std::nullopt) : message.createReply();
}

// ---- org.mpris.MediaPlayer2 --------------------------------------------------------------

MprisRoot::MprisRoot(Mpris* owner) : QObject(owner), m_owner(owner) {}

// A minimized or hidden window is restored first, since raising alone would not bring it back.
void MprisRoot::Raise() {
    TFormOfQarn* w = m_owner->window();
    if (w->isMinimized() || !w->isVisible())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

// After the reply: closing runs the close handler, which saves the settings.
void MprisRoot::Quit() {
    // A zero timer defers the close until after the reply to Quit is sent. With the window as
    // context, the call is dropped if the window is gone first.
    QTimer::singleShot(0, m_owner->window(), [w = m_owner->window()] { w->close(); });
}

// ---- org.mpris.MediaPlayer2.Player -------------------------------------------------------

MprisPlayer::MprisPlayer(Mpris* owner) : QObject(owner), m_owner(owner) {}

// Every player command goes through here. Exceptions from f become the call's Failed reply through
// fail(). checkForChanges runs afterwards, so any change is told at once rather than at the next
// tick.
template <class F> void MprisPlayer::command(F&& f) {
    {
        // BoxesLater lives only while f runs; its scope closes before the change check.
        const BoxesLater later;
        try {
            f();
        } catch (const std::exception& e) {
            m_owner->fail(QDBusError::Failed, QString::fromUtf8(e.what()));
        } catch (...) {
            m_owner->fail(QDBusError::Failed, QStringLiteral("The command failed"));
        }
    }
    m_owner->checkForChanges();
}

QString MprisPlayer::playbackStatusText() const {
    // Computed from a fresh snapshot, the same source checkForChanges uses.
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
// Read from the device on each call, in milliseconds, and multiplied by 1000 for microseconds. It
// is 0 with no file or when the device throws.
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
// Next and previous are offered whenever the playlist has entries.
bool MprisPlayer::canGoNext() const {
    return m_owner->window()->Playlist->count() > 0;
}
bool MprisPlayer::canGoPrevious() const {
    return canGoNext();
}
// Play and pause need a named file, the same condition PlayPause checks.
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
    // An unknown status is answered with InvalidArgs, and the window is left untouched.
    if (!repeat) {
        m_owner->fail(QDBusError::InvalidArgs,
                      QStringLiteral("Unknown loop status: %1").arg(status));
        return;
    }
    command([&] {
        TFormOfQarn* w = m_owner->window();
        // The tick is set before the handler runs, the order a menu click gives.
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
        // Throwing inside command turns this into a Failed reply carrying the message in the
        // window's language.
        if (w->MediaPlayer1->FileName().isEmpty())
            throw std::runtime_error(msg::kNoFile.pick(w->GetLanguage()).toStdString());
        w->PlayClick();
    });
}
void MprisPlayer::Play() {
    // Acts only when the state differs, so Play on a file already playing does nothing and reports
    // nothing.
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
    // Works in milliseconds. At 10000 ms, an offset of -15000000 µs gives -5000, clamped to 0;
    // with length 180000, an offset of +200000000 µs gives 210000, clamped to 180000.
    const qint64 target = std::clamp<qint64>(position() / 1000 + offsetUs / 1000, 0, s.lengthMs);
    command([&] { seekTo(target); });
}

// A stale track id or a position outside the track is ignored, as the interface asks.
void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    const PlayerSnapshot s = m_owner->snapshot();
    // Compared with the id trackIdPath gives for the current snapshot, so a position meant for a
    // track that has since changed is dropped.
    if (trackId.path() != trackIdPath(s) || s.fileName.isEmpty() || positionUs < 0 ||
        positionUs / 1000 > s.lengthMs)
        return;
    command([&] { seekTo(positionUs / 1000); });
}

// As a file opened from the file manager: added to the playlist and played.
void MprisPlayer::OpenUri(const QString& uri) {
    // A path comes back only for a local file address; anything else is answered NotSupported.
    const std::optional<QString> path = localPathOfUrl(uri);
    if (!path) {
        m_owner->fail(QDBusError::NotSupported, QStringLiteral("Only local file: addresses open"));
        return;
    }
    command([&] { m_owner->window()->OnWM_COPYDATA('"' + *path + '"'); });
}

// The device stops at a new position; a playing file goes on from there, a paused or stopped
// one waits there with the position bar on it.
void MprisPlayer::seekTo(qint64 positionMs) {
    TFormOfQarn* w = m_owner->window();
    w->MediaPlayer1->setPosition(positionMs);
    // A playing file is started again from the new position.
    if (w->IsPlaying)
        w->MediaPlayer1->Play();
    else
        w->TrackBar1->setValue(int(std::min<qint64>(positionMs, w->TrackBar1->maximum())));
    // Carries microseconds, so 42000 ms is sent as 42000000; Mpris::seeked forwards it to the bus.
    emit Seeked(qlonglong(positionMs) * 1000);
}

} // namespace qarn
