// The state of the keys and buttons as the routed input leaves it: whether
// each is down and, for the lock keys' sake, whether it is toggled. The
// routing writes it; any thread reads it.
#include <atomic>

#include "platform/window/window_input_internal.h"

namespace platform {
namespace window_detail {
namespace {
// Bit 7: down; bit 0: toggled by each press.
std::atomic<uint8_t> gKeyStates[256];
}  // namespace

bool KeyIsDown(UINT key) { return gKeyStates[key & 0xFF].load() & 0x80; }

void SetKeyDown(UINT key, bool down) {
  std::atomic<uint8_t> &state = gKeyStates[key & 0xFF];
  const uint8_t before = state.load();
  const bool press = down && !(before & 0x80);
  state.store(uint8_t((down ? 0x80 : 0) | ((before & 1) ^ (press ? 1 : 0))));
}

ShiftKeys ShiftKeysNow() {
  return ShiftKeys{KeyIsDown(VK_SHIFT), (gKeyStates[VK_CAPITAL].load() & 1) != 0, KeyIsDown(VK_CONTROL),
                   KeyIsDown(VK_MENU)};
}
}  // namespace window_detail

int16_t GetKeyState(int virtualKey) {
  const uint8_t state = window_detail::gKeyStates[virtualKey & 0xFF].load();
  return int16_t((state & 0x80 ? 0x8000 : 0) | (state & 1));
}
}  // namespace platform
