// Addresses told from paths, and paths cleaned, in plain bytes.
#include "core/paths/PlainPath.h"

#include <vector>

namespace qarn::plain {

namespace {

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
    // The "<=" lets the text after the last slash count as a segment, and so the whole path when
    // there is no slash. A trailing "/" gives one last empty part, after which start passes size.
    // An empty path gives one empty part and ends as ".".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // ".." removes the name kept before it. At the root of an absolute path it is dropped. In
        // a relative path with nothing to remove, or with only ".." kept, it is itself kept, so
        // "a/../../b" gives "../b".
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
    // A relative path that cancels out, such as "a/..", gives "." rather than an empty string. An
    // absolute one gives "/".
    return out.empty() ? "." : out;
}

} // namespace qarn::plain
