// The host bitmaps of icons (kinds 1 to 4): GDI bitmaps made from an
// icon's bits when it is first drawn and kept in the entry's second word.
// Their number is counted so that it can be kept bounded.
#include "draw/images/image_manager_steps.h"
#include "platform/gdi/gdi.h"

namespace {
int32 gIconHostBitmaps;
}  // namespace

void IDeleteIconHostBitmap(ImageEntry *entry) {
  if (!entry->words[1]) return;
  (void)platform::DeleteObject(platform::HGDIOBJ(entry->words[1]));
  entry->words[1] = 0;
  --gIconHostBitmaps;
}

int32 IIconHostBitmapCount(void) { return gIconHostBitmaps; }
