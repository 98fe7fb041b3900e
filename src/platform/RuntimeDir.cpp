// The per-user runtime folder: XDG_RUNTIME_DIR or a private folder under the temp folder.
#include "platform/RuntimeDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {

bool isPrivateFolder(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    struct stat st {};
    // lstat is used, not stat, so a symbolic link to a folder fails the S_ISDIR test below instead
    // of being followed to its target.
    if (::lstat(path.c_str(), &st) != 0)
        return fail(path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return fail(path + " is not a folder");
    if (st.st_uid != ::geteuid())
        return fail(path + " belongs to another user");
    // 077 is the group and other permission bits together: mode 0700 passes, while 0750 or 0701
    // fails.
    if ((st.st_mode & 077) != 0)
        return fail(path + " is open to other users");
    return true;
}

std::string userRuntimeDir(std::string* why) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && isPrivateFolder(xdg, nullptr))
        return xdg;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    // Trailing slashes are trimmed but a lone "/" is kept, so TMPDIR "/tmp/" gives
    // "/tmp/qarn-player-1000" for user id 1000.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string dir = base + "/qarn-player-" + std::to_string(::geteuid());
    // EEXIST is accepted because the folder may remain from an earlier run; the private-folder
    // check after it decides whether it can be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = dir + ": " + std::strerror(errno);
        return {};
    }
    if (!isPrivateFolder(dir, why))
        return {};
    return dir;
}

} // namespace qarn
