// The forwarded record of a second start, as the running copy receives it from the channel, and
// the meaning of its text.
#include "FuzzCheck.h"
#include "core/command/ForwardRecord.h"
#include "core/paths/PlainPath.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    if (const auto header = qarn::wire::peekForwardHeader(raw))
        qarn::wire::isAcceptableHeader(*header);

    const std::optional<std::string> text = qarn::wire::decodeForwardRecord(raw);
    if (text) {
        FUZZ_CHECK(text->find('\0') == std::string::npos);
        FUZZ_CHECK(qarn::wire::decodeForwardRecord(qarn::wire::encodeForwardRecord(*text)) == text);
    }

    const std::optional<QString> decoded =
        qarn::decodeForwardRecord(qarn::fuzz::bytesOf(data, size));
    FUZZ_CHECK(decoded.has_value() == text.has_value());
    if (decoded) {
        const QString command = qarn::commandTextOf(*decoded);
        qarn::classifyCommand(command);
        FUZZ_CHECK(qarn::decodeForwardRecord(qarn::encodeForwardRecord(*decoded)) == decoded);
    }

    // The sending side: arguments as a command line gives them, split at zero bytes.
    std::vector<std::string> args;
    std::string arg;
    for (char c : raw.substr(0, 4096)) {
        if (c == '\0') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += c;
        }
    }
    const std::string cwd = qarn::plain::cleanPath(arg.empty() ? std::string_view("/") : arg);
    FUZZ_CHECK(qarn::plain::cleanPath(cwd) == cwd);
    qarn::wire::buildCommandTail(args, cwd.empty() ? "/" : cwd);
    return 0;
}
