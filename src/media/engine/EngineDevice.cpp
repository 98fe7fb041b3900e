// The media engine behind the media device: the open/play/pause/stop/seek state machine over
// the libmpv backends. Lives in the media module, loaded on first use.
#include "media/engine/EngineDevice.h"

#include "core/media/MidiFile.h"
#include "media/engine/CdAudio.h"
#include "media/engine/MediaSource.h"
#include "media/engine/MidiStream.h"
#include "media/engine/MpvEngine.h"
#include "platform/CdDoor.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <clocale>
#include <utility>

using namespace qarn::playback;

namespace {

constexpr int kFileOpenTimeoutMs = 15000;
constexpr int kCdOpenTimeoutMs = 30000; // a drive may need to spin up
constexpr qint64 kMaxMidiBytes = 64 << 20;

bool s_nullOutputs = false;

bool isMidiName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mid") || suffix == QLatin1String("midi") ||
           suffix == QLatin1String("rmi");
}

// A file's name and the marks a rewrite or a replacement changes.
QString fileStamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return QStringLiteral("%1\n%2\n%3\n%4")
        .arg(path)
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

[[noreturn]] void fail(const QString& text) {
    throw EMCIDeviceError(text.toStdString());
}

} // namespace

EngineDevice::EngineDevice() {
    // libmpv needs C number formatting; QCoreApplication has set the user's locale by now.
    std::setlocale(LC_NUMERIC, "C");
}

EngineDevice::~EngineDevice() {
    // A MIDI source unregisters its song from the engine's protocol, so sources go first.
    m_queued.reset();
    m_source.reset();
    m_engine.reset();
}

void EngineDevice::setNullOutputs(bool on) {
    s_nullOutputs = on;
}

bool EngineDevice::isOpen() const {
    return m_source && m_engine && (m_engine->isLoaded() || m_deadEnd);
}

void EngineDevice::requireOpen() const {
    if (!isOpen())
        throw EMCIDeviceError(kNotOpenMessage);
}

MpvEngine& EngineDevice::engine() {
    if (!m_engine || !m_engine->isValid()) {
        // A core that shut itself down is replaced.
        m_queued.reset();
        m_source.reset();
        m_engine.reset();
        auto engine = std::make_unique<MpvEngine>(s_nullOutputs);
        if (!engine->isValid())
            fail(QStringLiteral("The media engine (libmpv) cannot be started"));
        engine->setIncidentHandler([this](MpvEngine::Incident incident) {
            if (incident == MpvEngine::Incident::WindowClosed)
                stoppedOnItsOwn();
            else
                closedOnItsOwn();
        });
        m_engine = std::move(engine);
    }
    return *m_engine;
}

std::unique_ptr<MediaSource> EngineDevice::makeFileSource(const QString& path) {
    if (path.isEmpty())
        fail(QStringLiteral("No file name given"));
    const qarn::FileStatus info = qarn::fileStatus(path);
    if (!info.exists)
        fail(QStringLiteral("File not found: %1").arg(path));
    if (info.isFolder)
        fail(QStringLiteral("%1 is a folder, not a media file").arg(path));
    if (!info.isRegular)
        fail(QStringLiteral("Not a regular file: %1").arg(path));
    if (!qarn::IsReadableFile(path))
        fail(QStringLiteral("Cannot read the file %1").arg(path));
    if (info.size == 0)
        fail(QStringLiteral("The file is empty: %1").arg(path));
    if (!isMidiName(path))
        return std::make_unique<FileSource>(path);

    if (MidiProtocol::soundFontPath().isEmpty())
        fail(QStringLiteral("No General MIDI SoundFont is installed "
                            "(/usr/share/sounds/sf2/default-GM.sf2)"));
    if (info.size > kMaxMidiBytes)
        fail(QStringLiteral("Damaged MIDI file %1: it is too large").arg(path));
    std::shared_ptr<const MidiSong> song;
    try {
        song = std::make_shared<const MidiSong>(
            parseMidiFile(qarn::readRegularFile(path, kMaxMidiBytes)));
    } catch (const MidiFormatError& e) {
        fail(QStringLiteral("Damaged MIDI file %1: %2").arg(path, QString::fromUtf8(e.what())));
    } catch (const qarn::FileError&) {
        fail(QStringLiteral("Cannot read the file %1").arg(path));
    }
    return std::make_unique<MidiSource>(engine().midi(), std::move(song));
}

std::unique_ptr<MediaSource> EngineDevice::makeCdSource() {
    try {
        return std::make_unique<CdSource>(readCdToc(m_cdDevice));
    } catch (const CdError& e) {
        throw EMCIDeviceError(e.what());
    }
}

void EngineDevice::Open() {
    const bool cd = m_deviceType == dtCDAudio;
    if (m_queued || m_deadEnd) {
        // What the engine holds is not the open file alone any more: no rewind in place.
        if (m_queued && !inTail())
            m_engine->unqueue(); // the engine may have moved on meanwhile
        if (m_deadEnd || inTail())
            m_sourceFile.clear();
        m_queued.reset();
        m_deadEnd = false;
    }
    // The open file, unchanged, is started over in place: unloading it would take its video
    // window down and make a new one at once. The start-up opens a file given on the command
    // line twice.
    if (!cd && isOpen() && !m_sourceFile.isEmpty() && m_sourceFile == fileStamp(m_fileName)) {
        m_engine->rewind();
        if (isOpen()) {
            m_mode = Mode::Stopped;
            m_held = 0;
            m_startPos.reset();
            return;
        }
    }
    Close();
    const QString stamp = cd ? QString() : fileStamp(m_fileName);
    std::unique_ptr<MediaSource> source = cd ? makeCdSource() : makeFileSource(m_fileName);
    MpvEngine& mpv = engine();
    source->prepare(mpv);
    const QString error =
        mpv.load(source->url(), source->fileOptions(), cd ? kCdOpenTimeoutMs : kFileOpenTimeoutMs);
    if (!error.isEmpty()) {
        if (cd)
            fail(QStringLiteral("Cannot play the CD: %1").arg(error));
        if (error == QLatin1String("unrecognized file format"))
            fail(QStringLiteral("Unrecognized file format: %1").arg(m_fileName));
        fail(QStringLiteral("Cannot play the file %1: %2").arg(m_fileName, error));
    }
    // The previous file is fully unloaded by now, so a synth it used is back in the pool.
    if (!dynamic_cast<MidiSource*>(source.get()))
        mpv.midi().dropIdleSynth();
    m_source = std::move(source);
    m_sourceFile = stamp;
    m_mode = Mode::Stopped;
    m_held = 0;
    m_startPos.reset();
}

void EngineDevice::Close() {
    if (m_engine)
        m_engine->unload();
    forgetSource();
}

void EngineDevice::forgetSource() {
    m_queued.reset();
    m_deadEnd = false;
    m_source.reset();
    m_sourceFile.clear();
    m_mode = Mode::NotOpen;
    m_held.reset();
    m_startPos.reset();
}

MediaMode EngineDevice::mode() const {
    if (!isOpen())
        return Mode::NotOpen;
    if (m_deadEnd || inTail())
        return m_mode;
    // Playback that ran to the end has stopped there.
    if (m_mode == Mode::Playing && m_engine->eofReached())
        m_mode = Mode::Stopped;
    return m_mode;
}

void EngineDevice::Play() {
    requireOpen();
    if (m_deadEnd)
        revive();
    if (inTail()) {
        // The end of the file before is still to be heard: go on from there.
        m_engine->setPaused(false);
        m_mode = Mode::Playing;
        m_startPos.reset();
        return;
    }
    if (m_startPos) {
        Unqueue();
        const qint64 start = *m_startPos;
        m_startPos.reset();
        seekTo(start);
    } else if (m_engine->eofReached() || (Length() > 0 && Position() == Length())) {
        // At the end libmpv ignores unpausing; start again from the beginning. A length not
        // known yet is no end: a seek then would wait on a core that may be opening its output.
        seekTo(0);
    }
    resume();
}

void EngineDevice::resume() {
    m_engine->setPaused(false);
    m_mode = Mode::Playing;
    m_playFrom = m_held.value_or(m_playFrom);
    m_held.reset();
}

double EngineDevice::currentSeconds() const {
    if (m_held && mode() != Mode::Playing)
        return *m_held;
    // Right after unpausing, time-pos may still read short; playback never runs backwards. Nor
    // with an entry queued: the core may be on it already, its time read from its start, before
    // that start has been handled here. No seek comes between: a seek takes the queue back.
    const double floor = m_queued ? std::max(m_playFrom, m_lastHeard) : m_playFrom;
    m_lastHeard = std::max(m_engine->timePos(), floor);
    return m_lastHeard;
}

bool EngineDevice::inTail() const {
    return m_queued && m_engine && m_queued->entry != 0 &&
           m_engine->currentEntry() == m_queued->entry;
}

// libmpv reports the time of the entry it has moved on to less the sound still queued for the
// output, so the time is negative while the end of the entry before is heard.
double EngineDevice::heardSeconds() const {
    const double length = lengthSeconds();
    double t = 0;
    if (!m_engine->startingQueued() && m_engine->heardPos(&t) && t < 0)
        m_lastHeard = std::max(length + t, 0.0);
    // Only the end itself reads as the length, and the end comes with the advance.
    return std::min(m_lastHeard, std::max(length - m_source->unitSeconds(), 0.0));
}

// The one place the queued entry becomes the current one, so every reading between two ticks
// describes the file the window knows of (the end of the one before, while the next is heard).
QString EngineDevice::takeAdvance() {
    if (!inTail())
        return {};
    double t = 0;
    if (m_engine->startingQueued() || !m_engine->heardPos(&t) || t < 0)
        return {};
    Queued next = std::move(*m_queued);
    m_queued.reset();
    m_source = std::move(next.source);
    m_fileName = next.fileName;
    m_sourceFile = next.stamp;
    m_held.reset();
    m_playFrom = 0;
    m_lastHeard = 0;
    if (!dynamic_cast<MidiSource*>(m_source.get()))
        m_engine->midi().dropIdleSynth();
    return next.fileName;
}

void EngineDevice::Queue(const QString& fileName) {
    requireOpen();
    if (m_deviceType == dtCDAudio || !m_sourceFile.size())
        fail(QStringLiteral("Only files follow each other"));
    Unqueue();
    if (m_deadEnd)
        fail(QStringLiteral("Nothing is playing to follow"));
    Queued next;
    next.fileName = fileName;
    next.stamp = fileStamp(fileName);
    next.source = makeFileSource(fileName);
    next.source->prepare(*m_engine);
    QString error;
    next.entry = m_engine->queue(next.source->url(), next.source->fileOptions(), &error);
    if (next.entry == 0)
        fail(QStringLiteral("Cannot queue the file %1: %2").arg(fileName, error));
    // The floor of the time while queued starts where the file is now.
    m_lastHeard = currentSeconds();
    m_queued = std::move(next);
}

void EngineDevice::Unqueue() {
    if (!m_queued)
        return;
    if (!inTail()) {
        m_engine->unqueue();
        if (!inTail()) {
            m_queued.reset();
            return;
        }
    }
    // Too late to take back in the engine: the file still heard is opened again where it is.
    const double at = heardSeconds();
    const Mode before = m_mode;
    m_queued.reset();
    m_sourceFile.clear(); // not the engine's file any more: no rewind in place
    Open();
    seekTo(m_source->toDevice(at));
    if (before == Mode::Playing)
        resume();
    else if (before == Mode::Paused)
        m_mode = Mode::Paused;
}

void EngineDevice::revive() {
    m_deadEnd = false;
    m_sourceFile.clear();
    Open();
}

void EngineDevice::Pause() {
    requireOpen();
    if (m_deadEnd)
        return;
    if (inTail()) {
        // The output keeps what it has not played yet; no position is held.
        const bool pause = m_mode == Mode::Playing;
        m_engine->setPaused(pause);
        m_mode = pause ? Mode::Paused : Mode::Playing;
        return;
    }
    switch (mode()) {
    case Mode::Playing:
        m_held = currentSeconds();
        m_engine->setPaused(true);
        m_mode = Mode::Paused;
        break;
    case Mode::Paused:
        resume();
        break;
    default:
        break;
    }
}

void EngineDevice::Stop() {
    requireOpen();
    Unqueue();
    if (m_deadEnd) {
        m_mode = Mode::Stopped;
        return;
    }
    if (mode() == Mode::Playing)
        m_held = currentSeconds();
    m_engine->setPaused(true);
    m_mode = Mode::Stopped;
}

// The engine has paused already; the device reads as stopped there, as after Stop(). The video
// goes only now: without it the engine's time may read differently.
void EngineDevice::stoppedOnItsOwn() {
    const Mode before = mode();
    if (before == Mode::Playing)
        m_held = currentSeconds();
    m_engine->dropVideo();
    if (before != Mode::Playing && before != Mode::Paused)
        return;
    m_mode = Mode::Stopped;
    if (m_listener)
        m_listener();
}

void EngineDevice::closedOnItsOwn() {
    if (m_queued && m_source && m_engine && m_engine->unloadedEntry() == m_queued->entry) {
        // The file played out and the one queued after it failed to start: it stands at its end,
        // so the end is handled as if nothing had been queued.
        m_queued.reset();
        m_deadEnd = true;
        m_mode = Mode::Stopped;
        return;
    }
    forgetSource();
    if (m_listener)
        m_listener();
}

void EngineDevice::runEngineCommand(const QStringList& args) {
    if (m_engine)
        m_engine->command(args);
}

void EngineDevice::setPosition(qint64 position) {
    requireOpen();
    Unqueue();
    if (m_deadEnd)
        revive();
    m_engine->setPaused(true);
    seekTo(position);
    m_mode = Mode::Stopped;
}

void EngineDevice::seekTo(qint64 position) {
    const double length = lengthSeconds();
    double seconds = std::max(m_source->toSeconds(position), 0.0);
    if (length > 0)
        seconds = std::min(seconds, length);
    m_engine->seek(seconds);
    m_held = seconds;
}

double EngineDevice::lengthSeconds() const {
    const bool before = inTail() || m_deadEnd;
    return m_source->lengthSeconds(before ? m_engine->previousDuration() : m_engine->duration());
}

qint64 EngineDevice::Length() const {
    requireOpen();
    return m_source->toDevice(lengthSeconds());
}

qint64 EngineDevice::MillisecondsBetween(qint64 from, qint64 to) const {
    requireOpen();
    return m_source->millisecondsBetween(from, to);
}

int EngineDevice::Tracks() const {
    requireOpen();
    return m_source->tracks();
}

qint64 EngineDevice::Position() const {
    if (!isOpen())
        return 0;
    if (m_deadEnd)
        return m_source->toDevice(lengthSeconds());
    if (inTail())
        return m_source->toDevice(heardSeconds());
    const double length = lengthSeconds();
    const double t = std::max(currentSeconds(), 0.0);
    if (length <= 0) // no duration known (a stream): positions as they come
        return m_source->toDevice(t);
    const qint64 end = m_source->toDevice(length);
    // time-pos at the end differs from the duration by some milliseconds either way.
    if (m_engine->eofReached())
        return end;
    const qint64 position = m_source->toDevice(std::min(t, length));
    // Only the end itself reads as the length.
    if (position == end)
        return m_source->toDevice(std::max(0.0, length - m_source->unitSeconds()));
    return position;
}

qint64 EngineDevice::TrackPosition(int n) const {
    return isOpen() ? m_source->trackPosition(n) : 0;
}

// The media module's entry points (see MediaBackend.h).
extern "C" Q_DECL_EXPORT qarn::playback::MediaBackend* qarn_create_media_backend(bool nullOutputs) {
    EngineDevice::setNullOutputs(nullOutputs);
    return new EngineDevice;
}

extern "C" Q_DECL_EXPORT qarn::CdDoor* qarn_create_cd_door(const char* drive) {
    return new qarn::SystemCdDoor(QByteArray(drive));
}
