// glibc keeps freed small blocks in its arenas until asked to trim them.
#include "platform/Memory.h"

#include <malloc.h>

namespace qarn {

void releaseFreedMemory() {
    malloc_trim(0);
}

} // namespace qarn
