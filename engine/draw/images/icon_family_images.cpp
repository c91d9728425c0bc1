// Icon-family images (kind 5): an entry whose words name member entries,
// the one-bit icon (kind 1, from 'ICN#', else 'ICON'), the four-bit icon
// (kind 2, 'icl4') and the eight-bit icon (kind 3, 'icl8') of one id, each
// owning a copy of its resource's bytes; the fourth word (the mask member)
// is 0 until masks are loaded. Drawing them comes with the drawing of
// icons.
#include "draw/images/image_entries.h"
#include "zr/memory.h"

namespace {
constexpr int32 kMembers = 3;
constexpr int32 kErrNoImage = 16;
constexpr int32 kMemberKinds[kMembers] = {kIconImage, kIcl4Image, kIcl8Image};

// A copy of the resource's bytes, NULL when the file has none of the type
// and id; *err gets 2 when the copy could not be made.
UHandle CopyResource(ResRefnum file, uInt32 type, int32 id, MgErr *err) {
  UHandle resource = nullptr;
  if (RGet(file, type, id, &resource) != kErrNone || !resource) return nullptr;
  UHandle copy = nullptr;
  if (AZNewHandleFromPtr(*resource, &copy, AZGetHandleSize(resource)) != kErrNone) *err = kErrMemFull;
  (void)RRelease(resource);
  return copy;
}

void DisposeCopies(UHandle (&copies)[kMembers]) {
  for (UHandle &h : copies) {
    if (h) AZDisposeHandle(h);
    h = nullptr;
  }
}
}  // namespace

MgErr IGet(ResRefnum file, int32 kind, int32 id, ImageID *out, int32 /*detach*/) {
  if (!out) return kErrArg;
  *out = 0;
  if ((kind & 0xFF) != kIconFamilyImage) return kErrArg;
  MgErr err = kErrNone;
  UHandle copies[kMembers] = {CopyResource(file, FourCharTag("ICN#"), id, &err), nullptr, nullptr};
  if (!copies[0] && err == kErrNone) copies[0] = CopyResource(file, FourCharTag("ICON"), id, &err);
  if (err == kErrNone) copies[1] = CopyResource(file, FourCharTag("icl4"), id, &err);
  if (err == kErrNone) copies[2] = CopyResource(file, FourCharTag("icl8"), id, &err);
  if (err == kErrNone && !copies[0] && !copies[1] && !copies[2]) err = kErrNoImage;
  const int32 family = err == kErrNone ? INewEntry(kIconFamilyImage, 0, 0) : 0;
  if (!family) {
    DisposeCopies(copies);
    return err == kErrNone ? kErrMemFull : err;
  }
  ImageID members[kMembers] = {};
  for (int32 i = 0; i < kMembers && err == kErrNone; ++i) {
    if (!copies[i]) continue;
    members[i] = INewEntry(kMemberKinds[i], kImageOwned, reinterpret_cast<uintptr_t>(copies[i]));
    if (members[i])
      copies[i] = nullptr;
    else
      err = kErrMemFull;
  }
  // Members are named only once all are made, so that a failure releases
  // each of them once.
  ImageEntry *entry = ISlot(family);
  for (int32 i = 0; i < kMembers; ++i) entry->words[i] = uintptr_t(members[i]);
  if (err != kErrNone) {
    DisposeCopies(copies);
    (void)IRelease(family);
    return err;
  }
  *out = family;
  return kErrNone;
}

UHandle IIconFamilyMember(ImageID image, int32 member) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kIconFamilyImage || member < 0 || member >= kMembers || !entry->words[member]) return nullptr;
  return IHandleWord(IValidEntry(ImageID(entry->words[member])), 0);
}
