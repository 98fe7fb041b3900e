// The standard descriptors 0-2 of the process.
#pragma once

namespace qarn {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed. Libraries take these
// numbers for the terminal and may close or write to them; without this, the first file or
// connection the process opens would get one of them. Call first thing in main.
void ensureStandardStreams();

} // namespace qarn
