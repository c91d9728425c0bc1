// Fuzzes the byte-order conversion and type mutation of stored descriptors:
// the input is {u8 direction and version choice, u8 pad, stored descriptor
// bytes}. The bytes are converted to machine order by the chosen version's
// layout, alone and at the mutation version, and back: a refused
// descriptor must be left as it was, an accepted one must come back to its
// stored bytes, and what the gate passes the current layout must accept.
// Then the descriptor, in machine order when it passed the gate, raw bytes
// otherwise (mutation walks raw bytes of older layouts), is measured and
// applied in a handle and directly in a buffer sized by the measure. Every
// input must give a result without a crash, a sanitizer report or a leak,
// and measuring must agree with applying.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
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

// One conversion from stored order and back, checked as above. convert is
// called with the bytes and a direction.
template <typename Convert>
void RoundTrip(const std::vector<uint8_t> &stored, const char *what, Convert convert) {
  std::vector<uint8_t> td(stored);
  const MgErr err = convert(td.data(), 0);
  if (err != kErrNone) {
    if (err != kErrFlatTooShort) CheckFailed(what, "refused with " + std::to_string(err));
    if (td != stored) CheckFailed(what, "a refused descriptor was changed");
    return;
  }
  if (MgErr back = convert(td.data(), 1)) CheckFailed(what, "refused on the way back with " + std::to_string(back));
  if (td != stored) CheckFailed(what, "the way back gave other bytes");
}

void Standardize(const std::vector<uint8_t> &stored, uInt32 version) {
  const int32 length = int32(stored.size());
  RoundTrip(stored, "within the bytes", [&](uint8_t *td, int32 direction) {
    return TDStandardizeWithin(td, length, direction, version, nullptr);
  });
  // The size-word forms walk what the size word names, which must be there.
  const int32 declared = stored[0] << 8 | stored[1];
  if (declared == 0xFFFF || declared > length) return;
  RoundTrip(stored, "by the size word", [&](uint8_t *td, int32 direction) {
    return TDStandardizeFlat(td, direction, version);
  });
  const uInt32 previous = SetMutationVersion(version);
  RoundTrip(stored, "at the mutation version", [&](uint8_t *td, int32 direction) {
    return TDStandardizeMutate(td, direction, version < kCurrentTDVersion, version < 0x04502005);
  });
  SetMutationVersion(previous);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 6 || size > 0x20000) return;
  const bool reverse = bytes[0] & 0x80;
  const uInt32 version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  std::vector<uint8_t> td(bytes + 2, bytes + size);
  if (td.size() % 2) td.push_back(0);  // descriptors sit at even places
  const int32 length = int32(td.size());
  // The chosen version's layout, and the current one's.
  Standardize(td, version);
  Standardize(td, kCurrentTDVersion);
  if (TDValidate(td.data(), length, true) == kErrNone &&
      TDStandardizeWithin(td.data(), length, 0, kCurrentTDVersion, nullptr) != kErrNone)
    CheckFailed("a valid descriptor refused by the byte-order conversion", "");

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
