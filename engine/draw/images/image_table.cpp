// The image table: one AZ handle of 20-byte entries, a count and the head
// of a chain of free entries.
//
// An ImageID's low 16 bits are a 1-based index (the high half is ignored,
// so at most 65,535 entries can be named). A free entry has kind 0 and its
// first word holds the index of the next free entry (0 ends the chain); a
// freed entry becomes the head, so entries are reused last freed first.
// When the chain is empty the table grows by 20 entries, cleared, the
// first of which is handed out and the rest chained; growth stops before
// the count would pass 65,535. Growing may move the handle: pointers to
// entries are good only until the next allocation.
//
// Start-up and shutdown also run the steps of the parts that keep state
// beside the table (the 3-D renderer, cursors, built-in animations, the
// shared off-screen pixmap and the metafile bitmap cache), in a fixed
// order.
#include "draw/images/image_manager_steps.h"
#include "editor/printer_port_record.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

namespace {
constexpr uInt32 kIndexMask = 0xFFFF;
constexpr int32 kMaxEntries = 0xFFFF;
constexpr int32 kGrowth = 20;

UHandle gTable;
int32 gCount;
int32 gFreeHead;
bool gShuttingDown;

ImageEntry *Entries() { return reinterpret_cast<ImageEntry *>(*gTable); }

// Chains entries first..last (1-based) as free, the last pointing at next.
void ChainFree(int32 first, int32 last, int32 next) {
  ImageEntry *entries = Entries();
  for (int32 i = first; i <= last; ++i) {
    entries[i - 1].kind = 0;
    entries[i - 1].words[0] = uintptr_t(i < last ? i + 1 : next);
  }
}

int32 Grow() {
  if (gCount + kGrowth > kMaxEntries) {
    DWarn("You filled the image table");
    return 0;
  }
  const int32 first = gCount + 1;
  gCount += kGrowth;
  if (AZSetHSzClr(gTable, gCount * int32(sizeof(ImageEntry))) != kErrNone) {
    gCount -= kGrowth;
    return 0;
  }
  ChainFree(first + 1, gCount, 0);
  gFreeHead = first < gCount ? first + 1 : 0;
  return first;
}
}  // namespace

MgErr IInitImages(int32 count) {
  if (count < 0 || count > kMaxEntries) return kErrArg;
  // A table made again replaces the old one with what it holds.
  if (gTable) IShutdownImages();
  gTable = AZNewHClr(size_t(count) * sizeof(ImageEntry));
  if (!gTable) DAbort("We couldn't allocate the image table");
  gCount = count;
  gFreeHead = count > 0 ? 1 : 0;
  if (count > 0) ChainFree(1, count, 0);
  RMInitBlending();
  IInitBuiltInCursors();
  IResetIconHostBitmaps();
  IInitMetaBitmapCache();
  return kErrNone;
}

void IShutdownImages(void) {
  if (!gTable) return;
  (void)platform::SetCursor(platform::LoadCursor(nullptr, platform::IDC_ARROW));
  IReleaseBuiltInMNGs();
  RMShutdown();
  IFreeMesaBuffer();
  IReleaseNamedCursors();
  IReleaseOffscreenPixmap();
  gShuttingDown = true;
  for (int32 i = 1; i <= gCount; ++i)
    if (Entries()[i - 1].kind != 0) (void)IRelease(ImageID(i));
  AZDisposeHandle(gTable);
  gTable = nullptr;
  gCount = gFreeHead = 0;
  gShuttingDown = false;
  IDisposeMetaBitmapCache();
}

int32 IAllocImageSlot(void) {
  if (!gTable) return 0;
  if (gFreeHead == 0) return Grow();
  const int32 index = gFreeHead;
  gFreeHead = int32(Entries()[index - 1].words[0]);
  return index;
}

void IFreeImageSlot(int32 index) {
  ImageEntry &entry = Entries()[index - 1];
  entry.kind = 0;
  entry.words[0] = uintptr_t(gFreeHead);
  gFreeHead = index;
}

ImageEntry *ISlot(int32 index) { return &Entries()[index - 1]; }

int32 INewEntry(int32 kind, int32 flags, uintptr_t w1, uintptr_t w2, uintptr_t w3, uintptr_t w4) {
  const int32 index = IAllocImageSlot();
  if (index) *ISlot(index) = ImageEntry{uInt16(flags), uInt16(kind), {w1, w2, w3, w4}};
  return index;
}

int32 IImageCount(void) { return gCount; }
bool IShuttingDown(void) { return gShuttingDown; }

ImageEntry *IEntryOf(ImageID image) {
  const int32 index = int32(uInt32(image) & kIndexMask);
  if (!gTable || index == 0 || index > gCount) return nullptr;
  ImageEntry *entry = &Entries()[index - 1];
  return entry->kind == 0 ? nullptr : entry;
}

ImageEntry *IValidEntry(ImageID image) {
  ImageEntry *entry = IEntryOf(image);
  if (!entry) DAbort("bad image in ValidateImage");
  return entry;
}

int32 IGetType(ImageID image) { return IValidEntry(image)->kind; }

void IPointWindowImage(ImageID image, WindHandle window) { IValidEntry(image)->words[0] = uintptr_t(uInt32(window)); }

int32 IGetDepth(ImageID image) {
  const ImageEntry *entry = IValidEntry(image);
  switch (entry->kind) {
    case kIconImage:
    case kIconMaskImage: return 1;
    case kIcl4Image: return 4;
    case kIcl8Image: return 8;
    case kPixmapImage: return IPixmapOf(entry)->depth;
    case kPICTImage:
    case kPictureImage:
    case kEMFImage: return entry->words[1] ? IPictInfoOf(entry)->depth : 0;
    case kWindowImage: return WGetDepth(WindHandle(entry->words[0]));
    case kPrinterImage: return PrinterPortOf(IHandleWord(entry, 0))->depth;
    default: return 0;
  }
}

uInt32 IImageTypeToRsrcType(int32 kind) {
  switch (kind & 0xFF) {
    case kIconImage: return FourCharTag("ICON");
    case kIcl4Image: return FourCharTag("icl4");
    case kIcl8Image: return FourCharTag("icl8");
    case kIconMaskImage: return FourCharTag("ICN#");
    case kPixmapImage: return FourCharTag("bmap");
    case kPICTImage: return FourCharTag("PICT");
    case kPictureImage: return FourCharTag("DSIM");
    case kProcImage: return FourCharTag("PICC");
    case kCursorImage: return FourCharTag("CURS");
    case kDIBImage: return FourCharTag("WDIB");
    case kEMFImage: return FourCharTag("WEMF");
    case kPNGImage: return FourCharTag("PNGI");
    case kMNGImage: return FourCharTag("MNGI");
    default: return 0;
  }
}

void ISetImagePurgeable(ImageID image, int32 on) {
  ImageEntry *entry = IValidEntry(image);
  entry->flags = on ? uInt16(entry->flags | kImagePurgeable) : uInt16(entry->flags & ~kImagePurgeable);
}
