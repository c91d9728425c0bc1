// The image table: entries that name images of every kind. An ImageID's
// low 16 bits are a 1-based index; 0 means "no image". Only the kinds the
// engine makes so far are handled: icon families (kind 5), windows (kind
// 13) and PostScript printer ports (kind 14).
#include <new>
#include <vector>

#include "draw/image_entries.h"
#include "zr/debug.h"
#include "zr/window_ops.h"
#include "zr/memory.h"

namespace {
constexpr uInt32 kIndexMask = 0xFFFF;

// Null until IInitImages makes it. The vector is sized once there and does not grow, so an
// ImageEntry pointer stays good until the table is deleted.
std::vector<ImageEntry> *gImages = nullptr;

// The entry of an index, or null for 0, an index past the table or a
// free entry.
ImageEntry *EntryOf(ImageID image) {
  const uInt32 index = uInt32(image) & kIndexMask;
  // Indices run from 1 to size() inclusive: with 3 entries, 3 names the last and 4 nothing. The
  // mask drops the high bits, so 0x10002 names the same entry as 2.
  if (!gImages || index == 0 || index > gImages->size()) return nullptr;
  ImageEntry *entry = &(*gImages)[index - 1];
  return entry->kind == 0 ? nullptr : entry;
}
}  // namespace

ImageEntry *ITakeEntry(int32 kind, ImageID *index) {
  if (!gImages) return nullptr;
  // The lowest free entry wins, so a released index is soon handed out again and an old ImageID
  // must not be kept past IRelease.
  for (size_t i = 0; i < gImages->size(); ++i) {
    ImageEntry &entry = (*gImages)[i];
    if (entry.kind == 0) {
      entry = ImageEntry{0, uInt16(kind), {0, 0, 0, 0}};
      *index = ImageID(i + 1);
      return &entry;
    }
  }
  return nullptr;
}

MgErr IInitImages(int32 count) {
  if (count < 0) return kErrArg;
  delete gImages;
  gImages = new (std::nothrow) std::vector<ImageEntry>();
  if (!gImages) return kErrMemFull;
  // Value-initialised entries have kind 0 and so start out free. A count of 0 gives a table in
  // which ITakeEntry finds nothing.
  gImages->assign(size_t(count), ImageEntry{});
  return kErrNone;
}

void IShutdownImages(void) {
  if (!gImages) return;
  // Runs before the delete because IRelease looks its entry up through gImages. Free entries are
  // skipped, as releasing one would warn.
  for (size_t i = 0; i < gImages->size(); ++i)
    if ((*gImages)[i].kind != 0) IRelease(ImageID(i + 1));
  delete gImages;
  gImages = nullptr;
}

MgErr IReserveEntry(ImageID *record, uintptr_t value) {
  if (!record) return kErrArg;
  ImageEntry *entry = ITakeEntry(kWindowImage, record);
  if (!entry) return kErrMemFull;
  entry->words[0] = value;
  return kErrNone;
}

ImageEntry *IValidEntry(ImageID image) {
  ImageEntry *entry = EntryOf(image);
  if (!entry) DAbort("bad image in ValidateImage");
  return entry;
}

PSPortRecord *IPrinterPortRecord(ImageID image) {
  // The kind is not checked here, so the caller must know it is a printer port, as IGetDepth does
  // by switching on it first.
  auto handle = reinterpret_cast<UHandle>(IValidEntry(image)->words[0]);
  return reinterpret_cast<PSPortRecord *>(*handle);
}

int32 IGetType(ImageID image) { return IValidEntry(image)->kind; }

void IPointWindowImage(ImageID image, WindHandle window) { IValidEntry(image)->words[0] = uintptr_t(uInt32(window)); }

int32 IGetDepth(ImageID image) {
  switch (IGetType(image)) {
    case kPrinterImage: return IPrinterPortRecord(image)->depth;
    case kWindowImage: return WGetDepth(WindHandle(IValidEntry(image)->words[0]));
    default: return 0;
  }
}

MgErr ICreatePrinterImage(WindHandle, int32 depth, File spoolFile, ImageID *out, UHandle printRecord) {
  if (!out || depth == 0) return kErrArg;
  UHandle record = AZNewHClr(sizeof(PSPortRecord));
  if (!record) return kErrNoImageRecord;
  // The record is allocated before an entry is taken, so a full table leaves only the handle to
  // dispose of.
  ImageEntry *entry = ITakeEntry(kPrinterImage, out);
  if (!entry) {
    AZDisposeHandle(record);
    return kErrMemFull;
  }
  *reinterpret_cast<PSPortRecord *>(*record) = PSPortRecord{depth, spoolFile, printRecord};
  entry->words[0] = reinterpret_cast<uintptr_t>(record);
  return kErrNone;
}

MgErr IRelease(ImageID image) {
  if (image == 0) return kErrNone;
  ImageEntry *entry = EntryOf(image);
  if (!entry) {
    DWarn("bad image in IRelease");
    return kErrArg;
  }
  // Word 0 is an owned handle only for printer ports; for a window image it is the window's value,
  // and nothing is freed.
  if (entry->kind == kPrinterImage) AZDisposeHandle(reinterpret_cast<UHandle>(entry->words[0]));
  if (entry->kind == kIconFamilyImage) IReleaseIconFamily(entry);
  *entry = ImageEntry{};
  return kErrNone;
}
