// The media device: keeps the settings until the engine is needed, then hands everything to it.
#include "media/MediaDevice.h"

#include "core/paths/PathBytes.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace {

bool s_nullOutputs = false;
QString s_moduleDir;

// A file the engine takes longer than this to open would freeze the player when played. Shorter
// than the engine's own deadline for an open, which the probe keeps too: a probe starved by a
// busy machine is stopped here, as no answer, before its engine can call the file unopenable.
constexpr int kProbeTimeoutMs = 10000;

// Only the program's own copies, beside the executable. Asked on the UI thread.
QString moduleDir() {
    if (s_moduleDir.isEmpty())
        s_moduleDir = QCoreApplication::applicationDirPath();
    return s_moduleDir;
}

// The first caller loads it; a concurrent caller waits for that load (a function-local
// static is initialised once, even across threads).
QLibrary* mediaModule(const QString& dir) {
    static QLibrary* module = [&] {
        auto* lib = new QLibrary(dir + "/libqarn-media.so");
        lib->load();
        return lib;
    }();
    return module;
}

} // namespace

QFunctionPointer MediaDevice::moduleEntry(const char* name) {
    QLibrary* module = mediaModule(moduleDir());
    const QFunctionPointer entry = module->resolve(name);
    if (!entry)
        throw EMCIDeviceError(QStringLiteral("The media engine cannot be loaded: %1")
                                  .arg(module->errorString())
                                  .toStdString());
    return entry;
}

QString MediaDevice::probeProgram() {
    return moduleDir() + "/qarn-probe";
}

MediaDevice::MediaDevice(QObject* parent) : QObject(parent) {}

MediaDevice::~MediaDevice() {
    if (m_loader.joinable())
        m_loader.join();
    if (m_later)
        stopProbe();
}

void MediaDevice::stopProbe() {
    if (QProcess* probe = std::exchange(m_later->probe, nullptr)) {
        probe->disconnect(this);
        probe->kill();
        probe->waitForFinished(1000);
        probe->deleteLater();
    }
}

void MediaDevice::setNullOutputs(bool on) {
    s_nullOutputs = on;
}

void MediaDevice::setModuleDir(const QString& dir) {
    s_moduleDir = dir;
}

qarn::playback::MediaBackend& MediaDevice::backend() {
    if (!m_backend) {
        // A load under way on the worker finishes first; moduleEntry() waits for it.
        const auto create =
            reinterpret_cast<QarnCreateMediaBackend>(moduleEntry(kQarnCreateMediaBackend));
        m_backend.reset(create(s_nullOutputs));
        m_backend->setStateListener([this] { emit stoppedOnItsOwn(); });
        m_backend->setDeviceType(m_deviceType);
        m_backend->setFileName(m_fileName);
        m_backend->setCdDevice(m_cdDevice);
        if (m_startPos)
            m_backend->setStartPos(*m_startPos);
    }
    return *m_backend;
}

std::unique_ptr<qarn::CdDoor> MediaDevice::createCdDoor() const {
    const auto create = reinterpret_cast<QarnCreateCdDoor>(moduleEntry(kQarnCreateCdDoor));
    return std::unique_ptr<qarn::CdDoor>(create(QFile::encodeName(m_cdDevice).constData()));
}

void MediaDevice::setDeviceType(TMPDeviceTypes type) {
    m_deviceType = type;
    if (m_backend)
        m_backend->setDeviceType(type);
}

void MediaDevice::setFileName(const QString& fileName) {
    m_fileName = fileName;
    if (m_backend)
        m_backend->setFileName(fileName);
}

void MediaDevice::setCdDevice(const QString& pathOrEmpty) {
    m_cdDevice = pathOrEmpty;
    if (m_backend)
        m_backend->setCdDevice(pathOrEmpty);
}

void MediaDevice::setStartPos(qint64 position) {
    if (m_backend)
        m_backend->setStartPos(position);
    else
        m_startPos = position;
}

void MediaDevice::Open() {
    if (m_later)
        answerLater(false);
    backend().Open();
}

void MediaDevice::prepareEngine(std::function<void()> ready) {
    const QString dir = moduleDir();
    if (m_loader.joinable())
        m_loader.join();
    m_loader = std::thread([this, dir, ready = std::move(ready)] {
        mediaModule(dir);
        QMetaObject::invokeMethod(this, ready, Qt::QueuedConnection);
    });
}

void MediaDevice::OpenLater() {
    if (m_later)
        answerLater(false);
    if (m_backend || m_deviceType == dtCDAudio) {
        bool ok = false;
        try {
            Open();
            ok = true;
        } catch (const EMCIDeviceError&) {
        }
        QMetaObject::invokeMethod(
            this, [this, ok] { emit openChecked(ok); }, Qt::QueuedConnection);
        return;
    }
    m_later.emplace();
    m_later->fileName = m_fileName;
    auto* probe = new QProcess(this);
    m_later->probe = probe;
    probe->setProgram(moduleDir() + "/qarn-probe");
    probe->setProcessChannelMode(QProcess::SeparateChannels);
    probe->setStandardErrorFile(QProcess::nullDevice());
    connect(probe, &QProcess::finished, this, &MediaDevice::onProbeFinished);
    connect(probe, &QProcess::errorOccurred, this, [this, probe](QProcess::ProcessError e) {
        // A probe that cannot run answers nothing: the engine then answers itself.
        if (e == QProcess::FailedToStart && m_later && m_later->probe == probe) {
            m_later->probe = nullptr;
            probe->deleteLater();
            try {
                realize();
            } catch (const EMCIDeviceError&) {
            }
        }
    });
    QTimer::singleShot(kProbeTimeoutMs, probe, [probe] {
        probe->setProperty("qarnTimedOut", true);
        probe->kill();
    });
    qarn::runInBackground(*probe);
    probe->start();
    // The name goes in as the file system's bytes: argument lists are text.
    probe->write(qarn::pathToBytes(m_later->fileName));
    probe->closeWriteChannel();
}

void MediaDevice::onProbeFinished() {
    if (!m_later || !m_later->probe)
        return;
    QProcess* probe = m_later->probe;
    m_later->probe = nullptr;
    probe->deleteLater();
    bool parsed = false;
    const qint64 length = probe->readAllStandardOutput().trimmed().toLongLong(&parsed);
    const bool exited = probe->exitStatus() == QProcess::NormalExit;
    if (exited && probe->exitCode() == 0 && parsed && length >= 0) {
        m_later->length = length;
        answerLater(true);
    } else if ((exited && probe->exitCode() == 1) ||
               (!exited && !probe->property("qarnTimedOut").toBool())) {
        // Refused, or it crashed on the file, which would take the player with it: as after a
        // failed Open, nothing is open.
        answerLater(false);
        m_later.reset();
    } else {
        // No answer in time (a starved machine) or none that reads: the file stays named, its
        // length unknown, and the engine answers for it when it is played. Loading the engine
        // now would cost every start on a busy machine what only playing needs.
        answerLater(true);
    }
}

void MediaDevice::answerLater(bool ok) {
    if (!m_later->answered) {
        m_later->answered = true;
        QMetaObject::invokeMethod(
            this, [this, ok] { emit openChecked(ok); }, Qt::QueuedConnection);
    }
    if (!ok) {
        stopProbe();
        m_later.reset();
    }
}

void MediaDevice::realize() {
    stopProbe();
    const QString fileName = m_later->fileName;
    qarn::playback::MediaBackend& b = backend();
    b.setFileName(fileName);
    try {
        b.Open();
    } catch (const EMCIDeviceError&) {
        b.setFileName(m_fileName);
        answerLater(false);
        throw;
    }
    b.setFileName(m_fileName);
    answerLater(true);
    m_later.reset();
}

void MediaDevice::realizeIfLater() const {
    if (m_later)
        const_cast<MediaDevice*>(this)->realize();
}

void MediaDevice::Close() {
    if (m_later)
        answerLater(false);
    if (m_backend)
        m_backend->Close();
}

bool MediaDevice::isOpen() const {
    return m_later || (m_backend && m_backend->isOpen());
}

// Until the engine is loaded nothing can be open: refuse like a closed device.
#define QARN_FORWARD_OR_REFUSE(call)                                                               \
    realizeIfLater();                                                                              \
    if (!m_backend)                                                                                \
        throw EMCIDeviceError(kNotOpenMessage);                                                    \
    return m_backend->call

void MediaDevice::Play() {
    QARN_FORWARD_OR_REFUSE(Play());
}
void MediaDevice::Pause() {
    QARN_FORWARD_OR_REFUSE(Pause());
}
void MediaDevice::Stop() {
    if (m_later)
        return; // stopped at its start already
    QARN_FORWARD_OR_REFUSE(Stop());
}
void MediaDevice::setPosition(qint64 position) {
    QARN_FORWARD_OR_REFUSE(setPosition(position));
}
qint64 MediaDevice::Length() const {
    if (m_later && m_later->length)
        return *m_later->length;
    QARN_FORWARD_OR_REFUSE(Length());
}
std::optional<qint64> MediaDevice::knownLength() const {
    if (m_later)
        return m_later->length;
    if (!m_backend || !m_backend->isOpen())
        return std::nullopt;
    try {
        return m_backend->Length();
    } catch (const EMCIDeviceError&) {
        return std::nullopt;
    }
}

int MediaDevice::Tracks() const {
    QARN_FORWARD_OR_REFUSE(Tracks());
}
qint64 MediaDevice::MillisecondsBetween(qint64 from, qint64 to) const {
    QARN_FORWARD_OR_REFUSE(MillisecondsBetween(from, to));
}

void MediaDevice::Queue(const QString& fileName) {
    QARN_FORWARD_OR_REFUSE(Queue(fileName));
}

#undef QARN_FORWARD_OR_REFUSE

void MediaDevice::Unqueue() {
    if (m_backend)
        m_backend->Unqueue();
}

bool MediaDevice::hasQueued() const {
    return m_backend && m_backend->hasQueued();
}

QString MediaDevice::takeAdvance() {
    if (!m_backend || m_later)
        return {};
    const QString next = m_backend->takeAdvance();
    if (!next.isEmpty())
        m_fileName = next;
    return next;
}

qint64 MediaDevice::Position() const {
    return m_backend && !m_later ? m_backend->Position() : 0;
}

qint64 MediaDevice::TrackPosition(int n) const {
    return m_backend ? m_backend->TrackPosition(n) : 0;
}

void MediaDevice::runEngineCommand(const QStringList& args) {
    if (m_backend)
        m_backend->runEngineCommand(args);
}

MediaDevice::Mode MediaDevice::mode() const {
    if (m_later)
        return Mode::Stopped;
    return m_backend ? m_backend->mode() : Mode::NotOpen;
}
