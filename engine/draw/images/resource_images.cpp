// Images stored as resources: loading by id or name (IGet, IGetNamed),
// making an entry from stored bytes (CreateImage), writing icons, icon
// families and MNG images back (IAdd) and removing them
// (IRemoveImageResource).
//
// The resource type follows the kind (IImageTypeToRsrcType), with two
// exceptions: the one-bit icon and the icon mask both live in 'ICN#' (the
// icon's 128 bytes, then the mask's), and a one-bit icon falls back to the
// older 'ICON' that holds the icon alone.
//
// Every stored form is checked against its size before a byte of it is
// read: a resource shorter than its kind needs, or whose header names rows
// or tables past its end, is refused with 16 and nothing is made.
#include <cstring>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/dib_blocks.h"
#include "draw/images/image_entries.h"
#include "draw/images/resource_image_forms.h"
#include "draw/pictures/picture_bitmap_compress.h"
#include "draw/pictures/picture_png.h"
#include "draw/pictures/picture_records.h"
#include "platform/big_endian.h"
#include "platform/metafile.h"
#include "platform/window/cursor.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/startup_prefs.h"

namespace {
constexpr uInt32 kIconListType = FourCharTag("ICN#");
constexpr uInt32 kOneBitIconType = FourCharTag("ICON");
constexpr int32 kIconListBytes = 256;  // the icon, then its mask

// Where a resource comes from: by name when one is given, else by id.
struct ResourceKey {
  ResRefnum file;
  int32 id;
  ConstPStr name;

  MgErr Fetch(uInt32 type, UHandle *out) const {
    *out = nullptr;
    return name ? RGetNamed(file, type, name, out) : RGet(file, type, id, out);
  }
};

MgErr LoadImage(const ResourceKey &key, int32 kind, ImageID *out, int32 detach);

// Kinds 1 and 4: 128 bytes of the 'ICN#' (icon or mask half), or of an
// 'ICON' for a one-bit icon whose 'ICN#' is missing, copied into a handle
// the entry owns. *listErr, when asked for, is what fetching the 'ICN#'
// gave.
MgErr LoadIconHalf(const ResourceKey &key, int32 kind, ImageID *out, MgErr *listErr = nullptr) {
  UHandle resource = nullptr;
  int32 needed = kIconListBytes, offset = kind == kIconMaskImage ? kIconBytes : 0;
  MgErr err = key.Fetch(kIconListType, &resource);
  if (listErr) *listErr = err;
  if (err != kErrNone && kind == kIconImage) {
    err = key.Fetch(kOneBitIconType, &resource);
    needed = kIconBytes;
  }
  if (err != kErrNone) return err;
  if (!resource) return kErrNoSuchRes;
  if (AZGetHandleSize(resource) < needed) {
    (void)RRelease(resource);
    return kErrUnusableImage;
  }
  UHandle copy = nullptr;
  err = AZNewHandleFromPtr(*resource + offset, &copy, kIconBytes);
  (void)RRelease(resource);
  if (err != kErrNone) return kErrMemFull;
  return CreateImage(kind, copy, out, kImageDataCallers);
}

// Kind 5: the members of kinds 1, 2 and 3 of the same key (a member that
// cannot be had stays 0), then the mask member, generated from the others
// when the file has none. The mask is the second half of the 'ICN#' the
// one-bit member was asked of: when the file has no 'ICN#' it is not
// asked again.
MgErr LoadFamily(const ResourceKey &key, ImageID *out, int32 detach) {
  const int32 family = IAllocImageSlot();
  if (!family) return kErrMemFull;
  ImageEntry *entry = ISlot(family);
  *entry = ImageEntry{0, uInt16(kIconFamilyImage), {0, 0, 0, 0}};
  ImageID members[3] = {};
  const int32 kinds[3] = {kIconImage, kIcl4Image, kIcl8Image};
  MgErr listErr = kErrNone;
  if (LoadIconHalf(key, kIconImage, &members[0], &listErr) != kErrNone) members[0] = 0;
  for (int32 i = 1; i < 3; ++i)
    if (LoadImage(key, kinds[i], &members[i], detach) != kErrNone) members[i] = 0;
  if (!members[0] && !members[1] && !members[2]) {
    IFreeImageSlot(family);
    *out = 0;
    return kErrUnusableImage;
  }
  ImageID mask = 0;
  if (listErr != kErrNoSuchRes && LoadIconHalf(key, kIconMaskImage, &mask) != kErrNone) mask = 0;
  if (!mask && members[0]) mask = IMakeIconMask(members[0], members[1], members[2]);
  // Loading the members may have grown (moved) the table.
  entry = ISlot(family);
  entry->flags = 0;
  for (int32 i = 0; i < 3; ++i) entry->words[i] = uintptr_t(members[i]);
  entry->words[3] = uintptr_t(mask);
  *out = family;
  return kErrNone;
}

MgErr LoadImage(const ResourceKey &key, int32 kind, ImageID *out, int32 detach) {
  kind &= 0xFF;
  if (kind != kIconFamilyImage) *out = 0;
  if (kind == kIconFamilyImage) return LoadFamily(key, out, detach);
  if (kind == kIconImage || kind == kIconMaskImage) return LoadIconHalf(key, kind, out);
  const uInt32 type = IImageTypeToRsrcType(kind);
  if (!type) {
    DWarn("unknown image type");
    return kErrUnusableImage;
  }
  if (kind == kCursorImage && !key.name && (key.id == kCursorIdWait || key.id == kCursorIdSizeNWSE)) {
    *out = key.id;
    return ILoadBuiltInCursor(key.id) ? kErrNone : kErrUnusableImage;
  }
  UHandle resource = nullptr;
  const MgErr err = key.Fetch(type, &resource);
  if (err != kErrNone) return err;
  if (!resource) return kErrNoSuchRes;
  return CreateImage(kind, resource, out, detach ? kImageDataDetach : kImageDataShared);
}

// Gives up stored data: the caller's handle is disposed of, a resource
// handle not (yet) detached goes back to its file.
void ReleaseStored(UHandle data, int32 mode) {
  if (!data) return;
  if (mode == kImageDataCallers)
    AZDisposeHandle(data);
  else
    (void)RRelease(data);
}

// 'bmap': a pixmap record around the data, one bit deep, bounds from the
// height and width words.
MgErr MakeStoredPixmap(int32 index, UHandle data) {
  UHandle record = AZNewHClr(sizeof(PixmapRecord));
  if (!record) return kErrNoImageRecord;
  PixmapRecord *pixmap = reinterpret_cast<PixmapRecord *>(*record);
  pixmap->data = data;
  pixmap->depth = 1;
  pixmap->bounds = Rect{0, 0, int16(platform::LoadBig16(*data + kBmapHeightAt)),
                        int16(platform::LoadBig16(*data + kBmapWidthAt))};
  ImageEntry *entry = ISlot(index);
  entry->words[0] = reinterpret_cast<uintptr_t>(record);
  return kErrNone;
}

// 'DSIM': a picture handle of the records and its PictInfo.
MgErr MakeStoredPicture(int32 index, UHandle data) {
  const int32 size = AZGetHandleSize(data);
  DsimLayout layout{};
  (void)DsimLayoutOf(*data, size, &layout);
  UHandle info = AZNewHClr(sizeof(PictInfo));
  UHandle picture = AZNewHandle(size_t(kPictLengthWord + layout.length));
  if (!info || !picture) {
    if (info) AZDisposeHandle(info);
    if (picture) AZDisposeHandle(picture);
    return kErrNoImageRecord;
  }
  const int32 length = layout.length;
  std::memcpy(*picture, &length, sizeof length);
  std::memcpy(*picture + kPictLengthWord, *data + layout.recordsAt, size_t(layout.length));
  // Bitmaps are kept PNG-compressed when the settings ask for it, else
  // expanded.
  const int32 compress = TheDrawingPrefs()->compressPictures ? 1 : 0;
  if (const MgErr err = CompressDecompressBitMapsInZRPict(picture, 0, compress, nullptr)) {
    AZDisposeHandle(info);
    AZDisposeHandle(picture);
    DPrintf("CreateImage: decompression of bitmap failed.  Image not created");
    return err;
  }
  PictInfo *pict = reinterpret_cast<PictInfo *>(*info);
  pict->bounds = layout.bounds;
  pict->depth = layout.depth;
  pict->toolCount = layout.toolCount;
  ImageEntry *entry = ISlot(index);
  entry->flags |= kImageOwned;
  entry->words[0] = reinterpret_cast<uintptr_t>(picture);
  entry->words[1] = reinterpret_cast<uintptr_t>(info);
  return kErrNone;
}

// 'WEMF': a metafile of the bytes and a PictInfo of depth 8 with the
// header's bounds.
MgErr MakeStoredMetafile(int32 index, UHandle data) {
  UHandle info = AZNewHClr(sizeof(PictInfo));
  if (!info) return kErrNoImageRecord;
  const platform::HENHMETAFILE metafile = platform::SetEnhMetaFileBits(
      uInt32(AZGetHandleSize(data)), reinterpret_cast<const uint8_t *>(*data));
  if (!metafile) {
    AZDisposeHandle(info);
    return kErrUnusableImage;
  }
  platform::ENHMETAHEADER header{};
  (void)platform::GetEnhMetaFileHeader(metafile, sizeof header, &header);
  PictInfo *pict = reinterpret_cast<PictInfo *>(*info);
  pict->bounds = Rect{int16(header.rclBounds.top), int16(header.rclBounds.left), int16(header.rclBounds.bottom),
                      int16(header.rclBounds.right)};
  pict->depth = 8;
  ImageEntry *entry = ISlot(index);
  entry->words[0] = uintptr_t(metafile);
  entry->words[1] = reinterpret_cast<uintptr_t>(info);
  return kErrNone;
}

// 'WDIB': the header (stored big-endian) put in machine order, then a
// device bitmap of the rows made into a pixmap entry of its own.
MgErr MakeDIBPixmap(UHandle data, ImageID *out) {
  platform::BITMAPINFO *info = reinterpret_cast<platform::BITMAPINFO *>(*data);
  if (!WdibToMachineOrder(*data, AZGetHandleSize(data)))
    DInternalWarn("trying to standardize non Win 3.0 DIB!");
  const platform::HBITMAP bitmap = IDIBToDevice(0, info, *data + IDIBInfoSize(info));
  if (!bitmap) return kErrUnusableImage;
  const MgErr err = IPixmapFromBitmap(uintptr_t(bitmap), out);
  if (err != kErrNone) (void)platform::DeleteObject(bitmap);
  return err == kErrNone ? kErrNone : kErrUnusableImage;
}

// 'MNGI': an MNG image object that reads itself from the bytes.
MgErr MakeStoredMNG(int32 index, UHandle data) {
  MNGImageObj *object = IMakeMNGFromData(data);
  if (!object) return kErrNoImageRecord;
  ISlot(index)->words[0] = reinterpret_cast<uintptr_t>(object);
  return kErrNone;
}

// The bits of an icon entry of kinds 1 to 4 added as a resource of the
// kind's type.
MgErr AddIconBits(const ImageEntry *entry, ResRefnum file, ConstPStr name, int32 id) {
  const UHandle bits = IHandleWord(entry, 0);
  const int32 count = IIconByteCount(entry->kind);
  UHandle copy = nullptr;
  MgErr err = bits && *bits && AZGetHandleSize(bits) >= count ? AZNewHandleFromPtr(*bits, &copy, count) : kErrArg;
  if (err == kErrNone) {
    err = RAdd(copy, file, IImageTypeToRsrcType(entry->kind), id, name);
    if (err != kErrNone) AZDisposeHandle(copy);
  }
  if (err != kErrNone) DPrintf("error adding resource! err = %ld", long(err));
  return err;
}

MgErr AddFamily(const ImageEntry *entry, ResRefnum file, ConstPStr name, int32 id) {
  const ImageID members[3] = {ImageID(entry->words[0]), ImageID(entry->words[1]), ImageID(entry->words[2])};
  MgErr result = kErrNone;
  for (int32 i = 0; i < 3; ++i) {
    if (!members[i]) continue;
    const MgErr err = IAdd(members[i], file, name, id);
    if (err == kErrNone) continue;
    if (i == 0)
      DPrintf("error calling IAdd (2)! err = %ld", long(err));
    else
      DPrintf("error calling IAdd (3)! err = %ld", long(err));
    if (result == kErrNone) result = err;
  }
  return result;
}

MgErr AddMNG(const ImageEntry *entry, ResRefnum file, ConstPStr name, int32 id) {
  UHandle saved = nullptr;
  MgErr err = ISaveMNGToHandle(reinterpret_cast<MNGImageObj *>(entry->words[0]), &saved);
  if (err == kErrNone) {
    err = RAdd(saved, file, FourCharTag("MNGI"), id, name);
    if (err != kErrNone) AZDisposeHandle(saved);
  }
  if (err != kErrNone) DPrintf("Error in IAdd saving MNGImage err = %ld", long(err));
  return err;
}

// Removes one resource and frees its handle: the resource manager's error
// when there is none.
MgErr RemoveResource(ResRefnum file, uInt32 type, int32 id) {
  UHandle h = nullptr;
  MgErr err = RGet(file, type, id, &h);
  if (err != kErrNone) return err;
  if (!h) return kErrNoSuchRes;
  err = RRemove(h, file);
  if (err == kErrNone)
    AZDisposeHandle(h);
  else
    (void)RRelease(h);
  return err;
}
}  // namespace

int32 IIconByteCount(int32 kind) {
  switch (kind) {
    case kIconImage:
    case kIconMaskImage: return kIconBytes;
    case kIcl4Image: return kIconBytes * 4;
    case kIcl8Image: return kIconBytes * 8;
    default: return 0;
  }
}

MgErr IGet(ResRefnum file, int32 kind, int32 id, ImageID *out, int32 detach) {
  if (!out) return kErrArg;
  return LoadImage(ResourceKey{file, id, nullptr}, kind, out, detach);
}

MgErr IGetNamed(ResRefnum file, int32 kind, ConstPStr name, ImageID *out, int32 detach) {
  if (!out || !name) return kErrArg;
  return LoadImage(ResourceKey{file, 0, name}, kind, out, detach);
}

MgErr CreateImage(int32 kind, UHandle data, ImageID *out, int32 mode) {
  if (!out) return kErrArg;
  *out = 0;
  kind &= 0xFF;
  if (!data || !*data) {
    ReleaseStored(data, mode);
    return kErrUnusableImage;
  }
  // Kinds without a stored form (families, sub-images, windows, printer
  // pages) would make entries whose words name nothing.
  if (!IImageTypeToRsrcType(kind)) {
    DWarn("unknown image type");
    ReleaseStored(data, mode);
    return kErrUnusableImage;
  }
  if (!IStoredFormFits(kind, *data, AZGetHandleSize(data))) {
    ReleaseStored(data, mode);
    return kErrUnusableImage;
  }
  if (kind == kDIBImage) {
    const MgErr err = MakeDIBPixmap(data, out);
    // The bitmap holds the pixels: the stored bytes are not kept.
    ReleaseStored(data, mode);
    return err;
  }
  const int32 index = IAllocImageSlot();
  if (!index) {
    ReleaseStored(data, mode);
    return kErrMemFull;
  }
  ImageEntry *entry = ISlot(index);
  *entry = ImageEntry{0, 0, {0, 0, 0, 0}};
  if (mode == kImageDataDetach) {
    const MgErr detached = RDetach(data);
    if (detached != kErrNone && detached != kErrNoSuchRes) {
      DInternalWarn("resource manager won't give up image ");
      IFreeImageSlot(index);
      return kErrArg;
    }
  }
  if (mode == kImageDataCallers || mode == kImageDataDetach) {
    entry->flags = kImageOwned;
  } else if (mode == kImageDataShared) {
    entry->flags = kImagePurgeable;
  } else {
    DInternalWarn("bad rsrc data type");
    IFreeImageSlot(index);
    return kErrArg;
  }
  // From here a detached handle is the table's, released as the caller's
  // own would be.
  const int32 owner = mode == kImageDataShared ? kImageDataShared : kImageDataCallers;
  entry->kind = uInt16(kind);
  MgErr err = kErrNone;
  switch (kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage:
    case kCursorImage:
      entry->words[0] = reinterpret_cast<uintptr_t>(data);
      if (kind == kCursorImage) {
        const platform::HCURSOR cursor = CURSToHCursor(data);
        ISlot(index)->words[1] = uintptr_t(cursor);
      }
      break;
    case kPixmapImage: err = MakeStoredPixmap(index, data); break;
    case kPictureImage: err = MakeStoredPicture(index, data); break;
    case kProcImage:
      DInternalWarn("not implemented yet");
      IFreeImageSlot(index);
      ReleaseStored(data, owner);
      return kErrNone;
    case kEMFImage: err = MakeStoredMetafile(index, data); break;
    case kPNGImage: {
      // The entry becomes a pixmap of the PNG's pixels; an owned PNG is
      // disposed of there, a shared one goes back to its file here.
      *out = index;
      err = IMakePixmapFromPNG(out, data);
      if (owner == kImageDataShared) (void)RRelease(data);
      return err;
    }
    case kMNGImage: err = MakeStoredMNG(index, data); break;
    default:
      // 'PICT' and kinds without a stored form: the entry holds nothing,
      // so the data handed over goes as it does for the other kinds that
      // keep no bytes (a detached copy would otherwise leak).
      ReleaseStored(data, owner);
      return *out = index, kErrNone;
  }
  if (err != kErrNone) {
    IFreeImageSlot(index);
    ReleaseStored(data, owner);
    return err;
  }
  // The records of pictures, metafiles and MNG images are copies: the
  // stored bytes go.
  if (kind == kPictureImage || kind == kEMFImage || kind == kMNGImage) ReleaseStored(data, owner);
  *out = index;
  return kErrNone;
}

MgErr IAdd(ImageID image, ResRefnum file, ConstPStr name, int32 id) {
  const ImageEntry *entry = IValidEntry(image);
  switch (entry->kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage: return AddIconBits(entry, file, name, id);
    case kIconFamilyImage: return AddFamily(entry, file, name, id);
    case kMNGImage: return AddMNG(entry, file, name, id);
    default: return kErrNone;
  }
}

MgErr IRemoveImageResource(ResRefnum file, int32 kind, int32 id) {
  kind &= 0xFF;
  switch (kind) {
    // The one-bit icon's 'ICN#'; for the mask the older 'ICON', so that
    // removing a family removes both forms of its one-bit icon.
    case kIconImage: return RemoveResource(file, kIconListType, id);
    case kIconMaskImage: return RemoveResource(file, kOneBitIconType, id);
    case kIconFamilyImage:
      for (int32 member : {kIconImage, kIcl4Image, kIcl8Image, kIconMaskImage})
        (void)IRemoveImageResource(file, member, id);
      return kErrNone;
    default: {
      const uInt32 type = IImageTypeToRsrcType(kind);
      if (!type) {
        DWarn("unknown image type");
        return kErrUnusableImage;
      }
      return RemoveResource(file, type, id);
    }
  }
}
