// The starting copy's system calls: its own folder, the working folder, loading the player.
#include "platform/Launch.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace qarn {

std::string ownExecutableFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, std::size_t(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

bool runLibraryEntry(const std::string& path, const char* name, int argc, char** argv,
                     const char* text, int* result, std::string* why) {
    // Bound at once: a missing symbol shows now, with its name, not halfway through a run.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (why)
            *why = ::dlerror();
        return false;
    }
    using Entry = int (*)(int, char**, const char*);
    const auto entry = reinterpret_cast<Entry>(::dlsym(library, name));
    if (!entry) {
        if (why)
            *why = path + ": no entry " + name;
        return false;
    }
    *result = entry(argc, argv, text);
    // Not unloaded: the toolkit's libraries keep threads and exit handlers of their own.
    return true;
}

} // namespace qarn
