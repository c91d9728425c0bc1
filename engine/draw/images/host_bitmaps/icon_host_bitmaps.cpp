// The host bitmaps of icons (kinds 1 to 4): GDI bitmaps made from an
// icon's bits when it is first drawn and kept in the entry's second word.
// Their number is counted and kept bounded: after every bitmap draw, 81
// or more live ones lose 20, taken round-robin through the table. When
// the display's depth changes they are all dropped, with the bitmaps of
// purgeable pixmaps, and made again on the next draw.
#include "draw/images/image_drawing.h"
#include "draw/images/image_manager_steps.h"
#include "platform/gdi/gdi.h"

namespace {
constexpr int32 kIconPurgeAt = 81;     // live icon bitmaps that start a purge
constexpr int32 kIconPurgeCount = 20;  // bitmaps one purge frees

int32 gIconHostBitmaps;
int32 gPurgePosition = 1;  // the entry the next purge starts at

bool IsIconHostKind(int32 kind) { return kind >= kIconImage && kind <= kIconMaskImage; }
}  // namespace

void IDeleteIconHostBitmap(ImageEntry *entry) {
  if (!entry->words[1]) return;
  (void)platform::DeleteObject(platform::HGDIOBJ(entry->words[1]));
  entry->words[1] = 0;
  --gIconHostBitmaps;
}

void INoteIconHostBitmap(void) { ++gIconHostBitmaps; }

int32 IIconHostBitmapCount(void) { return gIconHostBitmaps; }

void IResetIconHostBitmaps(void) {
  gIconHostBitmaps = 0;
  gPurgePosition = 1;
}

void IPurgeHostData(void) {
  if (gIconHostBitmaps < kIconPurgeAt) return;
  const int32 count = IImageCount();
  int32 freed = 0;
  // From the position to the end, then once more from the first entry.
  for (int32 pass = 0; pass < 2; ++pass) {
    const int32 first = pass == 0 ? gPurgePosition : 1;
    for (int32 i = first; i <= count; ++i) {
      ImageEntry *entry = IEntryOf(ImageID(i));
      if (!entry || !IsIconHostKind(entry->kind) || !entry->words[1]) continue;
      IDeleteIconHostBitmap(entry);
      if (++freed == kIconPurgeCount) {
        gPurgePosition = i;
        return;
      }
    }
  }
  gPurgePosition = 1;
}

void IReleaseAllHostData(void) {
  const int32 count = IImageCount();
  for (int32 i = 1; i <= count; ++i) {
    ImageEntry *entry = IEntryOf(ImageID(i));
    if (!entry) continue;
    if (IsIconHostKind(entry->kind)) {
      IDeleteIconHostBitmap(entry);
    } else if (entry->kind == kPixmapImage && (entry->flags & kImagePurgeable) && entry->words[1] &&
               IPixmapOf(entry)->data) {
      // Only a pixmap that keeps its data can have its bitmap made again;
      // one whose pixels live only in the bitmap keeps it.
      if (platform::DeleteObject(platform::HGDIOBJ(entry->words[1]))) entry->words[1] = 0;
    }
  }
}
