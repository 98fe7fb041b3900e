// The record a second copy sends to the running one, in plain bytes. The starting copy builds
// and sends it before any toolkit is loaded, so this file uses the standard library only; the
// receiver reads it through ForwardRecord.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn::wire {

// The main window's title, which also names the channel a second copy sends to.
inline constexpr const char* kWindowTitle = "Qarn_player";

inline constexpr std::uint32_t kForwardMarker = 0xF0F0F0F0u;
inline constexpr int kForwardHeaderSize = 8;
// Nothing a command line carries comes near this; anything larger is not ours.
inline constexpr int kForwardMaxRecord = 64 * 1024;

// The tail as the shell would pass it: switches bare, everything else made absolute against
// cwd and wrapped in double quotes, joined by one blank. Arguments and result are the file
// system's bytes.
std::string buildCommandTail(const std::vector<std::string>& args, std::string_view cwd);

// marker (LE32), cbData (LE32) = text bytes + 1, text, zero byte.
std::string encodeForwardRecord(std::string_view text);

struct ForwardHeader {
    std::uint32_t marker = 0;
    std::uint32_t cbData = 0;
};

// Nullopt when fewer than a header's bytes are given.
std::optional<ForwardHeader> peekForwardHeader(std::string_view bytes);

// True when the header announces a record of ours that fits the size cap.
bool isAcceptableHeader(const ForwardHeader& h);

// The text of a complete record: the bytes after the header up to the first zero byte.
// Nullopt for a wrong marker, a short record or one over the cap.
std::optional<std::string> decodeForwardRecord(std::string_view record);

} // namespace qarn::wire
