// The settings file (and any profile file): any bytes load, an unchanged file saves byte for byte,
// and the player's settings written back read the same.
#include "FuzzCheck.h"
#include "core/settings/ProfileFile.h"

#include <stdexcept>

namespace {

bool storable(const QString& text) {
    return !text.contains(QChar('\r')) && !text.contains(QChar('\n')) && !text.contains(QChar(0));
}

bool operator==(const qarn::PlayerSettings& a, const qarn::PlayerSettings& b) {
    return a.theme == b.theme && a.top == b.top && a.left == b.left &&
           a.transparent == b.transparent && a.repeat == b.repeat && a.random == b.random &&
           a.savePlayList == b.savePlayList && a.hidePl == b.hidePl && a.engLang == b.engLang &&
           a.lastFile == b.lastFile;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = qarn::fuzz::bytesOf(data, size);
    qarn::ProfileFile file(QStringLiteral("/opt/qarn/qarn-player.INI"), bytes);
    FUZZ_CHECK(file.toBytes() == bytes);

    const QString programDir = QStringLiteral("/opt/qarn");
    const qarn::PlayerSettings settings = qarn::PlayerSettings::read(file, programDir);
    file.valueExists(u"Init", u"");
    file.readInteger(u"", u"", 0);

    // The close writes every setting back; what it writes must read the same.
    if (!storable(settings.theme) || !storable(settings.lastFile))
        return 0;
    settings.writeWindowAndOptions(file);
    settings.writeRemaining(file);
    const qarn::ProfileFile saved(file.fileName(), file.toBytes());
    FUZZ_CHECK(qarn::PlayerSettings::read(saved, programDir) == settings);
    return 0;
}
