// Releasing an image: the entry is freed and, kind by kind, what it owns
// goes with it: cached host bitmaps, data handles (disposed when the table
// owns them, else given back to their resource file), pixmap and picture
// records, the members of an icon family, the texts and images a picture
// owns (the list the recorder kept, never what its records merely name),
// metafiles, cursors and MNG objects.
//
// The entry is freed before what it owns is released, so that a release
// that comes back to the same image finds a free entry.
#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_manager_steps.h"
#include "draw/pictures/picture_owned.h"
#include "platform/metafile.h"
#include "platform/window/cursor.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
void ReleaseData(UHandle data, uInt16 flags) {
  if (!data) return;
  if (flags & kImageOwned)
    AZDisposeHandle(data);
  else
    (void)RRelease(data);
}

void ReleasePixmap(const ImageEntry &entry) {
  if (entry.words[1]) (void)platform::DeleteObject(platform::HGDIOBJ(entry.words[1]));
  const UHandle record = IHandleWord(&entry, 0);
  if (!record) return;
  const PixmapRecord *pixmap = IPixmapOf(&entry);
  ReleaseData(pixmap->data, entry.flags);
  if (pixmap->colorTable) (void)AZDisposePtr(reinterpret_cast<UPtr>(pixmap->colorTable));
  AZDisposeHandle(record);
}

void ReleasePicture(const ImageEntry &entry) {
  const UHandle picture = IHandleWord(&entry, 0);
  IReleasePictureOwned(&entry);
  if (picture && (entry.flags & kImageInPicture)) {
    IDisposeAnyZone(picture);
  } else if (picture && !(entry.flags & kImageBorrowed)) {
    if (entry.flags & kImageOwned)
      IDisposeAnyZone(picture);
    else
      (void)RRelease(picture);
  }
  if (entry.words[1]) AZDisposeHandle(IHandleWord(&entry, 1));
}

// Mask, one-bit, four-bit and eight-bit members, in that order: the first
// error.
MgErr ReleaseFamilyMembers(const ImageEntry &entry) {
  MgErr result = kErrNone;
  for (int32 word : {3, 0, 1, 2}) {
    if (!entry.words[word]) continue;
    const MgErr err = IRelease(ImageID(entry.words[word]));
    if (result == kErrNone) result = err;
  }
  return result;
}

void ReleaseMetafile(const ImageEntry &entry) {
  const uintptr_t metafile = entry.words[0];
  if (metafile) (void)platform::DeleteEnhMetaFile(platform::HENHMETAFILE(metafile));
  if (entry.words[1]) AZDisposeHandle(IHandleWord(&entry, 1));
  if (metafile) IFreeMetaBitmapsOf(metafile);
}
}  // namespace

int32 IAnyZoneSize(UHandle h) {
  if (AZIsHandle(h)) return AZGetHandleSize(h);
  return DSIsHandle(h) ? DSGetHandleSize(h) : 0;
}

void IDisposeAnyZone(UHandle h) {
  if (AZIsHandle(h))
    AZDisposeHandle(h);
  else if (DSIsHandle(h))
    (void)DSDisposeHandle(h);
}

void IReleasePictureOwned(const ImageEntry *picture) {
  for (const PictOwnedItem &item : PictOwnedItems(picture)) {
    if (item.kind == kPictOwnedText)
      TDispose(reinterpret_cast<TextRecHandle>(uintptr_t(item.value)));
    else if (item.kind == kPictOwnedImage && !IShuttingDown())
      (void)IRelease(ImageID(item.value));
  }
  PictOwnedTrim(picture, 0);
}

MgErr IRelease(ImageID image) {
  if (image == 0 || image == -2 || (image >= -7 && image <= -3)) return kErrNone;
  const ImageEntry *found = IEntryOf(image);
  if (!found) {
    DWarn("bad image in IRelease");
    return kErrArg;
  }
  ImageEntry entry = *found;
  IFreeImageSlot(int32(uInt32(image) & 0xFFFF));
  switch (entry.kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage:
      IDeleteIconHostBitmap(&entry);
      ReleaseData(IHandleWord(&entry, 0), entry.flags);
      return kErrNone;
    case kIconFamilyImage: return IShuttingDown() ? kErrNone : ReleaseFamilyMembers(entry);
    case kPixmapImage: ReleasePixmap(entry); return kErrNone;
    case kPictureImage: ReleasePicture(entry); return kErrNone;
    case kCursorImage:
      ReleaseData(IHandleWord(&entry, 0), entry.flags);
      if (entry.words[1]) (void)platform::DestroyCursor(platform::HCURSOR(entry.words[1]));
      return kErrNone;
    case kEMFImage: ReleaseMetafile(entry); return kErrNone;
    case kMNGImage: delete reinterpret_cast<MNGImageObj *>(entry.words[0]); return kErrNone;
    case kPrinterImage:
      // The port record is the table's; its print record stays the print module's.
      AZDisposeHandle(IHandleWord(&entry, 0));
      return kErrNone;
    default: return kErrNone;
  }
}
