// The media device's backends: files, MIDI songs and the audio CD.
#include "media/engine/MediaSource.h"

#include "core/paths/PathBytes.h"

#include "media/engine/MidiStream.h"
#include "media/engine/MpvEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace qarn::playback {

qint64 MediaSource::toDevice(double seconds) const {
    return std::llround(seconds * 1000.0);
}

// An absolute path: libmpv would take a relative "x://..." or "av:..." for a protocol.
FileSource::FileSource(const QString& path)
    : m_url(qarn::pathToBytes(path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path)) {}

MidiSource::MidiSource(MidiProtocol& protocol, std::shared_ptr<const MidiSong> song)
    : m_protocol(protocol), m_url(protocol.add(std::move(song))) {}

MidiSource::~MidiSource() {
    m_protocol.remove(m_url);
}

// The stream is always WAV: naming the demuxer skips format probing.
FileOptions MidiSource::fileOptions() const {
    return {{"demuxer", "lavf"}, {"demuxer-lavf-format", "wav"}};
}

void CdSource::prepare(MpvEngine& engine) {
    engine.setOption("cdrom-device", QFile::encodeName(m_toc.device));
}

double CdSource::lengthSeconds(double) const {
    return double(m_toc.totalFrames()) / CdToc::kFramesPerSecond;
}

qint64 CdSource::toDevice(double seconds) const {
    return m_toc.packedAt(int(std::floor(seconds * CdToc::kFramesPerSecond + 1e-6)));
}

double CdSource::toSeconds(qint64 position) const {
    return double(m_toc.frameOf(quint32(position))) / CdToc::kFramesPerSecond;
}

qint64 CdSource::millisecondsBetween(qint64 from, qint64 to) const {
    const qint64 frames = m_toc.frameOf(quint32(to)) - m_toc.frameOf(quint32(from));
    return frames * 1000 / CdToc::kFramesPerSecond;
}

} // namespace qarn::playback
