// Paths and addresses as the file system's bytes, in plain C++ for the starting copy that loads
// no toolkit (the launcher's wire library links it).
#pragma once

#include <string>
#include <string_view>

namespace qarn::plain {

// True when text starts with a URL scheme ("http://", "cdda://"): not a path to resolve.
bool looksLikeUrl(std::string_view text);

// The path without empty and "." segments, each ".." taking the segment before it (none above
// the root), and no trailing "/".
std::string cleanPath(std::string_view path);

} // namespace qarn::plain
