// What the starting copy needs from the system before it loads the player. Standard library
// and POSIX only.
#pragma once

#include <string>

namespace qarn {

// The folder of the running executable, links resolved, so that a link to the program (as an
// installed /usr/bin entry is) still finds the program folder. Empty when it cannot be read.
std::string ownExecutableFolder();

// The working folder as the file system spells it; empty when it cannot be read (removed).
std::string currentFolder();

// Loads the shared library at path and calls its entry `int name(int, char**, const char*)`.
// Returns false (and the loader's reason in *why) when it cannot be loaded or lacks the entry.
bool runLibraryEntry(const std::string& path, const char* name, int argc, char** argv,
                     const char* text, int* result, std::string* why);

} // namespace qarn
