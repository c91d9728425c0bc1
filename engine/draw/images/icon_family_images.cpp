// Icons (kinds 1 to 4) and icon families (kind 5): an icon holds its bits
// in a handle; a family's words name its one-bit, four-bit, eight-bit and
// mask members, each 0 when absent. This file makes icons of a caller's
// bits and exchanges icon bits with callers.
#include <cstring>

#include "draw/images/image_manager_steps.h"
#include "draw/images/resource_image_forms.h"
#include "zr/memory.h"

namespace {
constexpr int32 kFamilyMembers = 3;
constexpr int32 kIconRowWidth = 32;

bool IsIconKind(int32 kind) { return kind >= kIconImage && kind <= kIconMaskImage; }

// The family member the requested kind asks for (the entry itself when it
// is no family); 0 when the family lacks it.
ImageID MemberForGet(ImageID image, int32 kind) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kIconFamilyImage) return image;
  const auto oneBit = ImageID(entry->words[0]), fourBit = ImageID(entry->words[1]),
             eightBit = ImageID(entry->words[2]), mask = ImageID(entry->words[3]);
  switch (kind) {
    case kIcl8Image: return eightBit ? eightBit : oneBit;
    case kIcl4Image: return fourBit ? fourBit : oneBit;
    case kIconMaskImage: return mask ? mask : oneBit;
    default: return oneBit;
  }
}
}  // namespace

UHandle IIconFamilyMember(ImageID image, int32 member) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kIconFamilyImage || member < 0 || member >= kFamilyMembers || !entry->words[member])
    return nullptr;
  return IHandleWord(IValidEntry(ImageID(entry->words[member])), 0);
}

MgErr IGetIconFamilyMembers(ImageID image, ImageID *oneBit, ImageID *fourBit, ImageID *eightBit) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kIconFamilyImage) return kErrNoImageRecord;
  if (oneBit) *oneBit = ImageID(entry->words[0]);
  if (fourBit) *fourBit = ImageID(entry->words[1]);
  if (eightBit) *eightBit = ImageID(entry->words[2]);
  return kErrNone;
}

MgErr ICreateIconImage(int32 kind, UHandle bits, ImageID *out) {
  if (!out) return kErrArg;
  *out = INewEntry(kind, kImageOwned, reinterpret_cast<uintptr_t>(bits));
  return *out ? kErrNone : kErrMemFull;
}

MgErr IGetIconData(ImageID image, int32 *kind, UHandle out, int32 withHeader) {
  if (!kind || !out) return kErrArg;
  const ImageID chosen = MemberForGet(image, *kind);
  if (!chosen) return kErrArg;
  const ImageEntry *entry = IValidEntry(chosen);
  *kind = entry->kind;
  if (!IsIconKind(entry->kind)) return kErrArg;
  const int32 count = IIconByteCount(entry->kind);
  const UHandle bits = IHandleWord(entry, 0);
  if (!bits || !*bits || AZGetHandleSize(bits) < count) return kErrArg;
  const int32 header = withHeader ? 8 : 4;
  if (DSSetHandleSize(out, header + count) != kErrNone) return kErrMemFull;
  const int32 words[2] = {withHeader ? kIconRowWidth : count, count / kIconRowWidth};
  std::memcpy(*out, words, size_t(header));
  std::memcpy(*out + header, *bits, size_t(count));
  return kErrNone;
}

MgErr ISetIconData(ImageID image, int32 kind, UHandle in) {
  ImageEntry *entry = IValidEntry(image);
  if (entry->kind == kIconFamilyImage) {
    if (kind < kIconImage || kind > kIcl8Image || !entry->words[kind - 1]) return kErrNone;
    image = ImageID(entry->words[kind - 1]);
    entry = IValidEntry(image);
  }
  if (!IsIconKind(entry->kind)) return kErrNone;
  if (entry->kind != kIconMaskImage) {
    // Bits follow the 8-byte header; a handle that holds fewer than the
    // icon needs changes nothing.
    const int32 count = IIconByteCount(entry->kind);
    const UHandle bits = IHandleWord(entry, 0);
    if (!in || !*in || IAnyZoneSize(in) < 8 + count || !bits || !*bits || AZGetHandleSize(bits) < count)
      return kErrNone;
    std::memcpy(*bits, *in + 8, size_t(count));
  }
  IDeleteIconHostBitmap(entry);
  return kErrNone;
}
