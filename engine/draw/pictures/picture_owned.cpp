/*
 * Keeps a counted list in the tail of a picture's info handle, right behind the PictInfo. Adding,
 * reading and trimming share one clamped count, so a damaged count leads no copy past the handle's
 * end. Whether a list exists is told by the handle's size alone.
 */
#include "draw/pictures/picture_owned.h"

#include <cstring>

#include "zr/memory.h"

namespace {
constexpr int32 kOwnedListAt = int32(sizeof(PictInfo));
constexpr int32 kOwnedItemBytes = int32(sizeof(PictOwnedItem));
// Items are copied as raw bytes, so padding would change the stored layout.
static_assert(sizeof(PictOwnedItem) == 8);

// The stored count is limited to the whole items the handle has room for: a count of 5 with 20
// bytes behind it gives 2.
int32 OwnedCount(UHandle info) {
  const int32 size = info ? AZGetHandleSize(info) : 0;
  if (size < kOwnedListAt + 4) return 0;
  int32 count = 0;
  std::memcpy(&count, *info + kOwnedListAt, sizeof count);
  const int32 held = (size - kOwnedListAt - 4) / kOwnedItemBytes;
  return count < 0 ? 0 : count > held ? held : count;
}
}  // namespace

bool PictOwnAdd(const ImageEntry *picture, int32 kind, uInt32 value) {
  const UHandle info = IHandleWord(picture, 1);
  if (!info) return false;
  const int32 count = OwnedCount(info);
  // Growing comes first, so a failure leaves count and items untouched; *info is read afterwards
  // because resizing may move the block.
  if (AZSetHandleSize(info, kOwnedListAt + 4 + (count + 1) * kOwnedItemBytes) != kErrNone) return false;
  const PictOwnedItem item{kind, value};
  std::memcpy(*info + kOwnedListAt + 4 + count * kOwnedItemBytes, &item, sizeof item);
  const int32 grown = count + 1;
  std::memcpy(*info + kOwnedListAt, &grown, sizeof grown);
  return true;
}

int32 PictOwnedCount(const ImageEntry *picture) { return OwnedCount(IHandleWord(picture, 1)); }

std::vector<PictOwnedItem> PictOwnedItems(const ImageEntry *picture) {
  const UHandle info = IHandleWord(picture, 1);
  std::vector<PictOwnedItem> items(size_t(OwnedCount(info)));
  if (!items.empty()) std::memcpy(items.data(), *info + kOwnedListAt + 4, items.size() * sizeof(PictOwnedItem));
  return items;
}

void PictOwnedTrim(const ImageEntry *picture, int32 count) {
  const UHandle info = IHandleWord(picture, 1);
  // With no list, a count of 0 returns here, so trimming does not mark the picture as recorded.
  if (!info || count >= OwnedCount(info)) return;
  if (count < 0) count = 0;
  (void)AZSetHandleSize(info, kOwnedListAt + 4 + count * kOwnedItemBytes);
  std::memcpy(*info + kOwnedListAt, &count, sizeof count);
}

bool PictOwnedStart(const ImageEntry *picture) {
  const UHandle info = IHandleWord(picture, 1);
  // Any items already listed are dropped, not disposed of.
  if (!info || AZSetHandleSize(info, kOwnedListAt + 4) != kErrNone) return false;
  const int32 none = 0;
  std::memcpy(*info + kOwnedListAt, &none, sizeof none);
  return true;
}

bool PictRecordedHere(const ImageEntry *picture) {
  const UHandle info = IHandleWord(picture, 1);
  return info && AZGetHandleSize(info) >= kOwnedListAt + 4;
}

bool PictOwns(const ImageEntry *picture, int32 kind, uInt32 value) {
  // The same number can be a text handle and an ImageID, so kind must match too.
  for (const PictOwnedItem &item : PictOwnedItems(picture))
    if (item.kind == kind && item.value == value) return true;
  return false;
}
