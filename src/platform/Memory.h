// Handing freed heap memory back to the system.
#pragma once

namespace qarn {

// Returns the free parts of the heap to the system, so memory a large library freed stops
// counting as resident. Best effort; does nothing where the C library cannot.
void releaseFreedMemory();

} // namespace qarn
