// Copies of images. A copy owns copies of what its source owns: icon
// bits, pixmap data, picture and metafile handles, family members, and the
// texts and images a picture owns (its records rewritten to name the
// copies); a sub-image's parent and a procedural
// picture's procedure are shared. Windows, printer pages and cursors are
// not copied.
//
// The table may move while a copy is made (every member, every image of a
// picture is a new entry), so entries are found again by index after each
// allocation.
#include <cstring>
#include <new>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_records.h"
#include "platform/metafile.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
constexpr int32 kMaskWord = 36;  // of an IDrawMasked record
constexpr int32 kImageWord = 0;  // of IDraw and IDrawMasked records
constexpr int32 kTextWord = 0;   // of a TDraw record

// A copy of a handle in the zone it lives in; NULL without memory.
UHandle CopyAnyZone(UHandle h) {
  UHandle copy = h;
  const MgErr err = AZIsHandle(h) ? AZHandToHand(&copy) : DSIsHandle(h) ? DSHandToHand(&copy) : kErrBadHandle;
  return err == kErrNone ? copy : nullptr;
}

UHandle CopyAZ(UHandle h) {
  UHandle copy = h;
  return h && AZHandToHand(&copy) == kErrNone ? copy : nullptr;
}

// A pixmap of the source's bounds and depth holding the source's data, or
// its pixels drawn into it.
MgErr DuplicatePixmap(ImageID image, ImageID *out) {
  const PixmapRecord source = *IPixmapOf(IValidEntry(image));
  if (const MgErr err = ICreatePixmap(0, &source.bounds, source.depth, out, 0)) return err;
  PixmapRecord *copy = IPixmapOf(IValidEntry(*out));
  if (copy->depth == source.depth && source.data) {
    UHandle data = CopyAZ(source.data);
    ColorSpec *table = nullptr;
    const size_t tableBytes = size_t(source.colorCount > 0 ? source.colorCount : 0) * sizeof(ColorSpec);
    if (source.colorTable && tableBytes && (table = reinterpret_cast<ColorSpec *>(AZNewPtr(tableBytes))))
      std::memcpy(table, source.colorTable, tableBytes);
    if (!data || (source.colorTable && tableBytes && !table)) {
      if (data) AZDisposeHandle(data);
      (void)IRelease(*out);
      *out = 0;
      return kErrMemFull;
    }
    copy->data = data;
    // The table made the same way as the source's; the bitmap is made from
    // the data when the copy is first drawn.
    copy->colorTable = table;
    copy->colorCount = table ? source.colorCount : 0;
    ImageEntry *entry = IValidEntry(*out);
    (void)platform::DeleteObject(platform::HGDIOBJ(entry->words[1]));
    entry->words[1] = 0;
    return kErrNone;
  }
  Rect clip;
  DGetClipRect(&clip);
  ImagePortSave save{};
  IOpen(*out, &save);
  (void)IDraw(image, &source.bounds, &copy->bounds, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  (void)IClose(*out, &save);
  DSetClipRect(&clip);
  return kErrNone;
}

// A copy of one owned item: 0 when it cannot be made.
uInt32 CopyOwnedItem(const PictOwnedItem &item) {
  if (item.kind == kPictOwnedText) {
    const TextRecHandle copy = TDuplicate(reinterpret_cast<TextRecHandle>(uintptr_t(item.value)), false);
    return uInt32(reinterpret_cast<uintptr_t>(copy));
  }
  ImageID copy = 0;
  if (IDuplicateImage(ImageID(item.value), &copy) != kErrNone || !copy) return 0;
  IValidEntry(copy)->flags |= kImageInPicture;
  return uInt32(copy);
}

void DisposeOwnedItem(int32 kind, uInt32 value) {
  if (kind == kPictOwnedText)
    TDispose(reinterpret_cast<TextRecHandle>(uintptr_t(value)));
  else
    (void)IRelease(ImageID(value));
}

// Rewrites the word at offset of the record when it names an item of the
// kind: the copy's value in its place.
void RenameOwned(const PictRecordReader &record, int32 offset, int32 kind, const std::vector<PictOwnedItem> &from,
                 const std::vector<uInt32> &to) {
  if (record.size() - offset < 4) return;
  const uInt32 named = uInt32(record.Word(offset));
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i].kind != kind || from[i].value != named) continue;
    // The handle does not move: only table entries and texts are made.
    platform::StoreBig32(const_cast<uInt8 *>(record.data()) + offset, to[i]);
    return;
  }
}

// Gives the picture copy (the entry at index, holding picture) copies of
// the texts and images its source owns, lists them as the copy's own and
// rewrites the records that name them. On a failure the copies made so
// far are disposed of.
MgErr OwnPictureContents(const std::vector<PictOwnedItem> &owned, int32 index, UHandle picture) {
  std::vector<uInt32> made;
  for (const PictOwnedItem &item : owned) {
    const uInt32 copy = CopyOwnedItem(item);
    if (copy && PictOwnAdd(ISlot(index), item.kind, copy)) {
      made.push_back(copy);
      continue;
    }
    if (copy) DisposeOwnedItem(item.kind, copy);
    for (size_t i = 0; i < made.size(); ++i) DisposeOwnedItem(owned[i].kind, made[i]);
    PictOwnedTrim(ISlot(index), 0);
    return kErrMemFull;
  }
  PictRecordReader records(*picture, IAnyZoneSize(picture));
  while (records.Next()) {
    const int32 opcode = records.opcode();
    if (opcode == kOpTDraw) RenameOwned(records, kTextWord, kPictOwnedText, owned, made);
    if (opcode == kOpIDraw || opcode == kOpIDrawMasked) RenameOwned(records, kImageWord, kPictOwnedImage, owned, made);
    if (opcode == kOpIDrawMasked) RenameOwned(records, kMaskWord, kPictOwnedImage, owned, made);
  }
  return kErrNone;
}

// Fills the new entry (index) with copies of the source's kind-specific
// data: 0, or the error after which the entry is released.
MgErr FillCopy(ImageID image, int32 index) {
  const ImageEntry source = *IValidEntry(image);
  ImageEntry *copy = ISlot(index);
  switch (source.kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage: {
      UHandle bits = nullptr;
      const UHandle from = IHandleWord(&source, 0);
      if (from && AZNewHandleFromPtr(*from, &bits, IAnyZoneSize(from)) != kErrNone) return kErrMemFull;
      copy->flags = kImageOwned;
      copy->words[0] = reinterpret_cast<uintptr_t>(bits);
      return kErrNone;
    }
    case kIconFamilyImage:
      copy->flags = source.flags;
      for (int32 word = 0; word < 4; ++word) {
        if (!source.words[word]) continue;
        ImageID member = 0;
        const MgErr err = IDuplicateImage(ImageID(source.words[word]), &member);
        ISlot(index)->words[word] = uintptr_t(member);
        if (err != kErrNone) return err;
      }
      return kErrNone;
    case kSubImage:
    case kProcImage: *copy = source; return kErrNone;
    case kPICTImage: copy->flags = source.flags & kImageOwned; return kErrNone;
    case kEMFImage: {
      copy->flags = source.flags & kImageOwned;
      if (!(copy->words[1] = reinterpret_cast<uintptr_t>(CopyAZ(IHandleWord(&source, 1)))) && source.words[1])
        return kErrMemFull;
      const auto metafile = platform::HENHMETAFILE(source.words[0]);
      if (!metafile) return kErrNone;
      std::vector<uInt8> bytes(platform::GetEnhMetaFileBits(metafile, 0, nullptr));
      if (bytes.empty() || platform::GetEnhMetaFileBits(metafile, uInt32(bytes.size()), bytes.data()) != bytes.size())
        return kErrMemFull;
      copy->words[0] = platform::SetEnhMetaFileBits(uInt32(bytes.size()), bytes.data());
      return copy->words[0] ? kErrNone : kErrMemFull;
    }
    case kPictureImage: {
      // The copy's handle is new memory: the copy owns it whatever the
      // source's handle was.
      copy->flags = uInt16((source.flags & (kImageAZPict | kPictDirectTools | kImageOwned)) | kImageOwned);
      if (!(copy->words[1] = reinterpret_cast<uintptr_t>(CopyAZ(IHandleWord(&source, 1)))) && source.words[1])
        return kErrMemFull;
      // The copy owns copies of what the source owns, never the same ones.
      const std::vector<PictOwnedItem> owned = PictOwnedItems(&source);
      PictOwnedTrim(copy, 0);
      const UHandle picture = source.words[0] ? CopyAnyZone(IHandleWord(&source, 0)) : nullptr;
      if (source.words[0] && !picture) return kErrMemFull;
      if (!picture) return kErrNone;
      // Owned items are copied before the copy names its handle, so that a
      // failure releases none of the source's.
      if (const MgErr err = OwnPictureContents(owned, index, picture)) {
        IDisposeAnyZone(picture);
        return err;
      }
      ISlot(index)->words[0] = reinterpret_cast<uintptr_t>(picture);
      return kErrNone;
    }
    case kMNGImage: {
      copy->flags = source.flags;
      auto *object = new (std::nothrow) MNGImageObj;
      if (!object) return kErrMemFull;
      copy->words[0] = reinterpret_cast<uintptr_t>(object);
      return object->CopyFrom(*reinterpret_cast<const MNGImageObj *>(source.words[0]));
    }
    default: return kErrArg;  // not reached: see Duplicable
  }
}

// The kinds FillCopy copies (pixmaps have their own road).
bool Duplicable(int32 kind) {
  switch (kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage:
    case kIconFamilyImage:
    case kSubImage:
    case kPICTImage:
    case kPictureImage:
    case kProcImage:
    case kEMFImage:
    case kMNGImage: return true;
    default: return false;
  }
}
}  // namespace

MgErr IDuplicateImage(ImageID image, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  if (image == 0) return kErrNone;
  const int32 kind = IGetType(image);
  if (kind == kPixmapImage) return DuplicatePixmap(image, out);
  if (!Duplicable(kind)) {
    DWarn(" can't duplicate this image type");
    return kErrArg;
  }
  const int32 index = INewEntry(kind, 0, 0);
  if (!index) return kErrMemFull;
  if (const MgErr err = FillCopy(image, index)) {
    (void)IRelease(index);
    return err;
  }
  *out = index;
  return kErrNone;
}
