// Reading a file's tags through qarn-probe.
#include "ui/mpris/TagReader.h"

#include "core/paths/PathBytes.h"
#include "media/MediaDevice.h"
#include "platform/Processes.h"

#include <QProcess>
#include <QTimer>

#include <utility>

namespace {

// A reader starved by a busy machine is given up: the file name stands in for the tags.
constexpr int kReadTimeoutMs = 15000;

} // namespace

TagReader::TagReader(QObject* parent) : QObject(parent) {}

TagReader::~TagReader() {
    stop();
}

void TagReader::stop() {
    if (QProcess* probe = std::exchange(m_probe, nullptr)) {
        probe->disconnect(this);
        probe->kill();
        probe->waitForFinished(1000);
        delete probe;
    }
}

qarn::TrackTags TagReader::tagsOf(const QString& fileName) {
    if (fileName == m_fileName)
        return m_tags;
    stop();
    m_fileName = fileName;
    m_tags = {};
    if (fileName.isEmpty())
        return m_tags;
    auto* probe = new QProcess(this);
    m_probe = probe;
    probe->setProgram(MediaDevice::probeProgram());
    probe->setArguments({QStringLiteral("--tags")});
    probe->setStandardErrorFile(QProcess::nullDevice());
    const auto done = [this, probe] {
        if (m_probe != probe)
            return;
        m_probe = nullptr;
        probe->deleteLater();
        if (probe->exitStatus() == QProcess::NormalExit && probe->exitCode() == 0)
            m_tags = qarn::decodeTrackTags(probe->readAllStandardOutput());
        emit read();
    };
    connect(probe, &QProcess::finished, this, done);
    connect(probe, &QProcess::errorOccurred, this, [done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done();
    });
    QTimer::singleShot(kReadTimeoutMs, probe, [probe] { probe->kill(); });
    qarn::runInBackground(*probe);
    probe->start();
    // The name goes in as the file system's bytes: argument lists are text.
    probe->write(qarn::pathToBytes(fileName));
    probe->closeWriteChannel();
    return m_tags;
}
