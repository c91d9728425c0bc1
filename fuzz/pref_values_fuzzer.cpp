// Fuzzes the reading of a received preference buffer: it comes from the
// network. Every input must be read without a crash, a sanitizer report or
// a leak, consume no more than it holds, and what it read must write back
// to a buffer that reads back to the same values.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/pref_values.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

struct Records {
  TargetPrefs first{}, second{};
  std::vector<PrefValueDesc> list;
  Records() {
    for (int32 i = 0; i < kTargetPrefCount; ++i) list.push_back({TargetPrefKey(i), &first.value[i], &second.value[i]});
    list.push_back({0, nullptr, nullptr});
    InitPrefValuesOf(list.data());
  }
  ~Records() {
    for (int32 i = 0; i < kTargetPrefCount; ++i) {
      for (uintptr_t v : {first.value[i], second.value[i]}) {
        if (v == 0 || v == uintptr_t(-1)) continue;
        if (IndexToType(TargetPrefKey(i)) == kPrefTypePath) {
          FDisposePath(reinterpret_cast<Path>(v));
        } else if (IndexToType(TargetPrefKey(i)) == kPrefTypeStringList) {
          AZDisposeHandle(reinterpret_cast<UHandle>(v));
        }
      }
    }
  }
  std::string Flat() {
    std::string out(size_t(GetPrefValuesFlatSize(list.data(), true)), '\0');
    UPtr end = FlattenPrefValues(reinterpret_cast<UPtr>(out.data()), list.data(), true);
    if (end != reinterpret_cast<UPtr>(out.data()) + out.size()) CheckFailed("the size and write passes differ", out);
    return out;
  }
};

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size > 0x10000) return;
  Records read;
  const int32 used = InterpPrefValues(bytes, int32(size), read.list.data());
  if (used < 0 || used > int32(size)) CheckFailed("consumed more than the buffer holds", std::to_string(used));
  const std::string written = read.Flat();
  Records again;
  const int32 back =
      InterpPrefValues(reinterpret_cast<const uInt8 *>(written.data()), int32(written.size()), again.list.data());
  if (back != int32(written.size()) || again.Flat() != written)
    CheckFailed("a written buffer does not read back", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
