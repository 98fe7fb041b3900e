// Building the forwarded command tail and packing it into the record, in plain bytes.
#include "core/command/ForwardWire.h"

#include "core/paths/PlainPath.h"

namespace qarn::wire {

namespace {

// Appends v as four bytes, least significant first; for example 0x00000102 appends 02 01 00 00.
void putLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// Rebuilds the value from the last byte backwards, so each shift moves the earlier, less
// significant bytes down into place; p must have four readable bytes.
std::uint32_t getLe32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

std::string buildCommandTail(const std::vector<std::string>& args, std::string_view cwd) {
    std::string tail;
    for (const std::string& arg : args) {
        if (!tail.empty())
            tail += ' ';
        // Any argument starting with '-' goes bare, neither quoted nor resolved as a path.
        if (!arg.empty() && arg[0] == '-') {
            tail += arg;
            continue;
        }
        // A relative path typed in a terminal must reach the running copy as the same file.
        std::string path = arg;
        // Addresses pass unchanged. A relative path is joined to cwd with '/' before
        // plain::cleanPath, so "a.mp3" typed in "/music" goes in as "/music/a.mp3".
        if (!plain::looksLikeUrl(arg)) {
            const bool absolute = !arg.empty() && arg[0] == '/';
            path = plain::cleanPath(absolute ? arg : std::string(cwd) + '/' + arg);
        }
        tail += '"' + path + '"';
    }
    return tail;
}

std::string encodeForwardRecord(std::string_view text) {
    std::string record;
    record.reserve(kForwardHeaderSize + text.size() + 1);
    putLe32(record, kForwardMarker);
    // cbData counts the trailing zero byte, so the text "ab" gives cbData 3 and an 11-byte record.
    putLe32(record, std::uint32_t(text.size() + 1));
    record += text;
    record += '\0';
    return record;
}

std::optional<ForwardHeader> peekForwardHeader(std::string_view bytes) {
    if (bytes.size() < std::size_t(kForwardHeaderSize))
        return std::nullopt;
    return ForwardHeader{getLe32(bytes.data()), getLe32(bytes.data() + 4)};
}

bool isAcceptableHeader(const ForwardHeader& h) {
    // At least the zero byte must be announced; the cap covers the whole record, so the body may
    // be at most 65,528 bytes.
    return h.marker == kForwardMarker && h.cbData >= 1 &&
           h.cbData <= std::uint32_t(kForwardMaxRecord - kForwardHeaderSize);
}

std::optional<std::string> decodeForwardRecord(std::string_view record) {
    const auto h = peekForwardHeader(record);
    if (!h || !isAcceptableHeader(*h) ||
        record.size() < kForwardHeaderSize + std::size_t(h->cbData))
        return std::nullopt;
    const std::string_view body = record.substr(kForwardHeaderSize, h->cbData);
    // The text stops at the first zero byte inside the announced body; a body without one is taken
    // whole.
    return std::string(body.substr(0, body.find('\0')));
}

} // namespace qarn::wire
