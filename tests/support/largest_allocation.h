// The largest single allocation a stretch of code makes, read from the
// sanitizer's allocation hooks: how the hostile tables show that no input
// makes the code under test allocate more than the input justifies. In
// builds without the sanitizer nothing is watched.
#pragma once

#include <cstddef>

namespace largest_allocation {
// Installs the hooks (once: they cannot be removed); false when the build
// offers none.
bool Watched();
// Watching starts afresh; Stop answers the largest allocation since Start.
void Start();
size_t Stop();
}  // namespace largest_allocation
