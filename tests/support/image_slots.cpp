// Image entries written straight into the table's slots.
#include "tests/support/image_slots.h"

#include "draw/images/image_entries.h"
#include "zr/memory.h"

ImageID FillImageSlot(int32 kind, int32 flags, uintptr_t w1, uintptr_t w2, uintptr_t w3, uintptr_t w4) {
  const int32 index = IAllocImageSlot();
  // Index 0 means no slot was had; nothing is written and the 0 goes back as the failure.
  if (index) *ISlot(index) = ImageEntry{uInt16(flags), uInt16(kind), {w1, w2, w3, w4}};
  return index;
}

ImageID FillIconSlot(int32 kind, const std::vector<uInt8> &bits, uintptr_t hostBitmap) {
  UHandle h = nullptr;
  if (AZNewHandleFromPtr(bits.data(), &h, int32(bits.size())) != kErrNone) return 0;
  const ImageID icon = FillImageSlot(kind, kImageOwned, reinterpret_cast<uintptr_t>(h), hostBitmap);
  // No entry took over the handle, so it is disposed of here or it would leak.
  if (!icon) AZDisposeHandle(h);
  return icon;
}

// The entry holds the members' ids as plain words, with no flags set.
ImageID FillFamilySlot(ImageID oneBit, ImageID fourBit, ImageID eightBit, ImageID mask) {
  return FillImageSlot(kIconFamilyImage, 0, uintptr_t(oneBit), uintptr_t(fourBit), uintptr_t(eightBit),
                       uintptr_t(mask));
}

// Packs 32 rows of 4 bytes, leftmost pixel in the top bit: row 0x80000001 becomes 80 00 00 01.
// Missing rows stay zero and rows past 32 are ignored.
std::vector<uInt8> OneBitIcon(const std::vector<uInt32> &rows) {
  std::vector<uInt8> bytes(128, 0);
  for (size_t v = 0; v < rows.size() && v < 32; ++v)
    for (int32 i = 0; i < 4; ++i) bytes[v * 4 + size_t(i)] = uInt8(rows[v] >> (24 - 8 * i));
  return bytes;
}
