// Fuzzes type mutation over stored descriptors: the input is {u8 direction
// and version choice, u8 pad, stored descriptor bytes}. The descriptor is
// checked by the gate and brought to machine order when it passes; then,
// whether it passed or not (mutation walks raw bytes of older layouts),
// it is measured and applied in a handle and directly in a buffer sized by
// the measure. Every input must give a result without a crash, a sanitizer
// report or a leak, and measuring must agree with applying.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check_failed.h"
#include "fuzz/leak_guard.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/type_mutation.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

// Versions on both sides of each layout change.
const uInt32 kVersions[] = {0x04502003, 0x04502004, 0x04502007, 0x05106015, 0x06001FFF, 0x06002054,
                            0x06002056, 0x06002068, 0x06004022, 0x06006011, 0x06102000, 0x06102006,
                            0x06102024, 0x06502041, 0x07004043, 0x07006053};

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 6 || size > 0x20000) return;
  const bool reverse = bytes[0] & 0x80;
  const uInt32 version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  std::vector<uint8_t> td(bytes + 2, bytes + size);
  if (td.size() % 2) td.push_back(0);  // descriptors sit at even places
  const int32 length = int32(td.size());
  if (TDValidate(td.data(), length, true) == kErrNone) TDStandardize(td.data(), 0);

  int32 changed = 0, change = 0, largest = 0;
  UPtr end = td.data() + length;
  const MgErr measured = TypeMutationCore(td.data(), &end, reverse, 0, 1, version, &changed, &change, &largest);
  if (measured == kErrNone) {
    std::vector<uint8_t> room(td);
    room.resize(size_t(length + largest));
    UPtr roomEnd = room.data() + length;
    int32 changed2 = 0, change2 = 0, largest2 = 0;
    const MgErr applied =
        TypeMutationCore(room.data(), &roomEnd, reverse, 1, 1, version, &changed2, &change2, &largest2);
    // Only a forward pass from before the pad-byte rule checks its result
    // beyond what measuring sees.
    const bool checksResult = !reverse && version < 0x06002069 && applied == kErrFlatTooShort;
    if (applied != kErrNone && !checksResult) CheckFailed("applying failed after measuring", std::to_string(applied));
    if (applied == kErrNone && (change2 != change || largest2 != largest || changed2 != changed))
      CheckFailed("measuring and applying disagree", std::to_string(change) + " " + std::to_string(change2));
    if (applied == kErrNone && roomEnd != room.data() + length + change) CheckFailed("end moved wrongly", "");
  }
  UHandle h = nullptr;
  if (AZNewHandleFromPtr(td.data(), &h, length) == kErrNone) {
    (void)MutateTDHandle(h, reverse, 1, version, nullptr);  // any result will do
    AZDisposeHandle(h);
  }
  // Measuring alone trusts the descriptor's size word for its extent.
  int32 ignored;
  if (TDSize(td.data()) <= length) (void)TypeMutationSizeChange(td.data(), reverse, version, &ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
