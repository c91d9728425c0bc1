// Facts about the processors: how many are online, and the family of the
// one the process runs on.
#pragma once

namespace platform {
// At least 1.
int ProcessorCount();
// The family number the processor reports (3 for a 386, 4 for a 486, 5 for
// a Pentium, 6 and up for later ones); 0 when it cannot tell.
int ProcessorFamily();
}  // namespace platform
