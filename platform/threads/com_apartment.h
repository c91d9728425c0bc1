// Component-object apartments of a thread. There is no component runtime
// here: each thread keeps a record of the apartment it entered and how
// often, and answers as the platform's apartment calls do, so that the
// engine's bookkeeping of apartments behaves as callers expect.
#pragma once

#include <cstdint>

namespace platform {
enum class ComApartment { kSingleThreaded, kMultithreaded };

// Results of ComEnterApartment, the platform's numbers.
constexpr int32_t kComOk = 0;
constexpr int32_t kComAlready = 1;  // entered before in the same mode: counted again
constexpr int32_t kComChangedMode = int32_t(0x80010106u);  // entered before in the other mode: not counted

int32_t ComEnterApartment(ComApartment mode);
// Leaves once; the apartment ends when every entry has left.
void ComLeaveApartment();
}  // namespace platform
