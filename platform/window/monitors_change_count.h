// How many times the monitors were declared: what was read of them holds
// while this stays the same. Read on every colour drawn, so inline, and
// kept apart from the window system's header so that the engine's colour
// header can read it too.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {
extern std::atomic<uint32_t> gMonitorsChanges;
inline uint32_t MonitorsChangeCount() { return gMonitorsChanges.load(std::memory_order_acquire); }
}  // namespace platform
