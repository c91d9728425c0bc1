// The data space a panel is bound to: a word of the panel heap's root
// record.
#include <cstring>

#include "zr/panel_core.h"

UHandle GetFPHeapDataSpace(ObjHeap heap) {
  if (!heap || !IsObjHeap(heap) || (*heap)->root == 0) return nullptr;
  uInt32 word = 0;
  std::memcpy(&word, reinterpret_cast<uInt8 *>(*heap) + (*heap)->root + kHdrExtDataSpace, 4);
  return reinterpret_cast<UHandle>(uintptr_t(word));
}
