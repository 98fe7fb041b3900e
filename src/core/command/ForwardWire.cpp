// Building the forwarded command tail and packing it into the record, in plain bytes.
#include "core/command/ForwardWire.h"

namespace qarn::wire {

namespace {

void putLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::uint32_t getLe32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool looksLikeUrl(std::string_view text) {
    if (text.empty() || !isAsciiLetter(text[0]))
        return false;
    std::size_t i = 1;
    while (i < text.size() && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]) || text[i] == '+' ||
                               text[i] == '.' || text[i] == '-'))
        ++i;
    return text.substr(i, 3) == "://";
}

std::string cleanPath(std::string_view path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += '/';
        out += kept[i];
    }
    return out.empty() ? "." : out;
}

std::string buildCommandTail(const std::vector<std::string>& args, std::string_view cwd) {
    std::string tail;
    for (const std::string& arg : args) {
        if (!tail.empty())
            tail += ' ';
        if (!arg.empty() && arg[0] == '-') {
            tail += arg;
            continue;
        }
        // A relative path typed in a terminal must reach the running copy as the same file.
        std::string path = arg;
        if (!looksLikeUrl(arg)) {
            const bool absolute = !arg.empty() && arg[0] == '/';
            path = cleanPath(absolute ? arg : std::string(cwd) + '/' + arg);
        }
        tail += '"' + path + '"';
    }
    return tail;
}

std::string encodeForwardRecord(std::string_view text) {
    std::string record;
    record.reserve(kForwardHeaderSize + text.size() + 1);
    putLe32(record, kForwardMarker);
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
    return h.marker == kForwardMarker && h.cbData >= 1 &&
           h.cbData <= std::uint32_t(kForwardMaxRecord - kForwardHeaderSize);
}

std::optional<std::string> decodeForwardRecord(std::string_view record) {
    const auto h = peekForwardHeader(record);
    if (!h || !isAcceptableHeader(*h) ||
        record.size() < kForwardHeaderSize + std::size_t(h->cbData))
        return std::nullopt;
    const std::string_view body = record.substr(kForwardHeaderSize, h->cbData);
    return std::string(body.substr(0, body.find('\0')));
}

} // namespace qarn::wire
