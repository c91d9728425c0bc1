// The fixed look of the engine's widgets on this platform.
#include "platform/system/system_look.h"

#include <atomic>

namespace platform {
namespace {

constexpr SystemLook kLook = {
    {
        0xC8C8C8,  // scroll bar
        0xF0F0F0,  // menu
        0xF0F0F0,  // menu bar
        0x000000,  // menu text
        0xFFFFFF,  // window
        0x646464,  // window frame
        0x000000,  // window text
        0x3584E4,  // highlight
        0xFFFFFF,  // highlight text
        0xF0F0F0,  // button face
        0xA0A0A0,  // button shadow
        0xFFFFFF,  // button highlight
        0x000000,  // button text
        0x6D6D6D,  // grey text
        0x696969,  // dark shadow
        0xE3E3E3,  // light
        0xFFFFE1,  // tooltip background
        0x000000,  // tooltip text
        0x3A6EA5,  // active caption
        0xA0A0A0,  // inactive caption
        0xFFFFFF,  // caption text
        0xE0E0E0,  // inactive caption text
    },
    false,
    16,
    16,
    16,
    16,
    20,
    4,
    1,
    "Tahoma",
    -11,
    700,
    "Tahoma",
    -11,
};

std::atomic<const SystemLook *> gFixture{nullptr};

}  // namespace

const SystemLook &SystemLookGet() {
  const SystemLook *fixture = gFixture.load(std::memory_order_acquire);
  return fixture ? *fixture : kLook;
}

void SystemLookSetFixture(const SystemLook *fixture) { gFixture.store(fixture, std::memory_order_release); }

}  // namespace platform
