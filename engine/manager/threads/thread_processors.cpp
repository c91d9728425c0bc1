// Processor count and the processor features the thread layer relies on.
#include "manager/threads/thread_internal.h"
#include "platform/system/processor.h"
#include "zr/thread.h"

namespace {
// The engine is built for i686, every one of which has cmpxchg8b (the
// Pentium's 8-byte compare-exchange), so the flag is known at build time.
constexpr bool kHas586 = true;
}  // namespace

bool ThHasCompareExchange8(void) { return kHas586; }

int32 ThGetProcessorCount(void) { return platform::ProcessorCount(); }
