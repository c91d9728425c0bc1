// Releasing an image: the entry is freed and, kind by kind, what it owns
// goes with it: cached host bitmaps, data handles (disposed when the table
// owns them, else given back to their resource file), pixmap and picture
// records, the members of an icon family, the images and text records a
// picture holds, metafiles, cursors and MNG objects.
//
// The entry is freed before what it owns is released, so that a picture
// whose records name the picture itself, or two pictures naming each
// other, cannot send the release round in circles: the second visit finds
// a free entry.
#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_manager_steps.h"
#include "draw/pictures/picture_records.h"
#include "platform/metafile.h"
#include "platform/window/cursor.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
constexpr int32 kMaskWordOffset = 36;  // of an IDrawMasked record

void ReleaseData(UHandle data, uInt16 flags) {
  if (!data) return;
  if (flags & kImageOwned)
    AZDisposeHandle(data);
  else
    (void)RRelease(data);
}

// Releases an image a picture names when the picture owns it.
void ReleaseOwnedByPicture(ImageID image) {
  const ImageEntry *entry = image ? IEntryOf(image) : nullptr;
  if (entry && (entry->flags & kImageInPicture)) (void)IRelease(image);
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
  if (picture && (entry.flags & kImageInPicture)) {
    IReleasePictureContents(picture);
    IDisposeAnyZone(picture);
  } else if (picture && !(entry.flags & kImageBorrowed)) {
    IReleasePictureContents(picture);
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

void IReleasePictureContents(UHandle picture) {
  PictRecordReader records(*picture, IAnyZoneSize(picture));
  while (records.Next()) {
    switch (records.opcode()) {
      case kOpTDraw: {
        // Text records of pictures made elsewhere are not the engine's.
        const auto text = reinterpret_cast<TextRecHandle>(uintptr_t(uInt32(records.Word(0))));
        if (text && DSIsHandle(text)) TDispose(text);
        break;
      }
      case kOpIDraw:
        if (!IShuttingDown()) ReleaseOwnedByPicture(records.Word(0));
        break;
      case kOpIDrawMasked:
        if (IShuttingDown()) break;
        ReleaseOwnedByPicture(records.Word(0));
        ReleaseOwnedByPicture(records.Word(kMaskWordOffset));
        break;
      default: break;
    }
  }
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
