// Fuzzes the readers of variants from outside: the first byte chooses the
// binary flattened form (even) or VI flex data (odd); the rest is the
// input. Every input must be refused or read without a crash, a sanitizer
// report or a leak; what is read is written again in both forms and
// described as text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/variants/variant_internal.h"
#include "fuzz/support/leak_guard.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/variant_flat.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

void WriteAgain(const ZrVariant *v) {
  static const uInt8 kVariantTD[4] = {0x04, 0x00, 0x53, 0x00};
  LStrHandle flat = nullptr;
  (void)FlattenToLStr(&flat, kVariantTD, &v, 0);  // only crashes count here
  DSDisposeHandle(reinterpret_cast<UHandle>(flat));
  LStrHandle flex = nullptr;
  (void)GetFlexData(v, &flex);
  DSDisposeHandle(reinterpret_cast<UHandle>(flex));
  AZDisposeHandle(reinterpret_cast<UHandle>(ZrVariantText(v, 1)));
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 1 || size > 0x100000) return;
  // An aligned copy: flex data must start at an even address.
  std::vector<uint8_t> input(bytes + 1, bytes + size);
  const int32 n = int32(input.size());
  if (bytes[0] & 1) {
    ZrVariant *v = ZrVariantNew();
    if (!v) return;
    if (UnflattenFromVIFlexData(v, input.data(), n) == kErrNone) WriteAgain(v);
    ZrVariantDestroy(v, 1);
    return;
  }
  if (n == 0) return;
  MemInputBuf source(input.data(), n);
  ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
  ZrVariant *v = nullptr;
  if (ZrVariantUnflatten(&v, &reader) == kErrNone) WriteAgain(v);
  ZrVariantDestroy(v, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
