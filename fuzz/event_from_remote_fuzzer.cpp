// Fuzzes the rebuilding of events from a remote-panel peer's flat form:
// the first input byte picks the event type (the flat types in order, and
// a few past them that have none), the rest is the flat event. Every input
// must give an event or nothing, without a crash, a sanitizer report or a
// leak; an event that was rebuilt flattens back to the input, but for the
// header words the receiver sets itself (heap, control, VI reference,
// procedure and argument).
//
// The seeds in corpus/event_from_remote_fuzzer are flat events of several
// kinds written by hand from the format.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/remote_event_types.h"
#include "zr/event_remote.h"
#include "zr/memory.h"

namespace {

constexpr size_t kHeaderSize = 44;
// Header words the receiver sets: heap, control, VI reference, procedure,
// argument (words 0, 1, 2, 4 and 5).
bool ReceiverWord(size_t at) {
  const size_t word = at / 4;
  return at < kHeaderSize && (word <= 2 || word == 4 || word == 5);
}

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 1 || size > 0x100000) return;
  const uInt32 type = kRemoteEventTypes[bytes[0] % kRemoteEventTypeCount];
  const uint8_t *flat = bytes + 1;
  const int32 n = int32(size - 1);
  std::unique_ptr<AbstractEvent> event(EventFromRemote(nullptr, 0, 0, type, flat, n));
  if (!event) return;
  if (event->EType() != type || RemoteFlatKind(kEvSrcUI, type) != int32(event->Kind()))
    CheckFailed("rebuilt event of another type or kind", std::to_string(event->EType()));
  int32 again = 0;
  UPtr block = FlattenEventForRemote(event.get(), &again);
  if (!block) CheckFailed("rebuilt event without a flat form", std::to_string(type));
  bool same = again == n;
  for (int32 i = 0; same && i < n; ++i) same = ReceiverWord(size_t(i)) || block[i] == flat[i];
  DSDisposePtr(block);
  if (!same) CheckFailed("rebuilt event flattens to other bytes", std::to_string(again) + " for " + std::to_string(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
