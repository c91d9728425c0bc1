// Icon-family images (kind 5): the bytes of one id's icon resources, the
// one-bit icon ('ICN#', else 'ICON'), the four-bit 'icl4' and the eight-bit
// 'icl8', each copied into a handle the image entry owns. Drawing them
// comes with the drawing of icons; until then a family only holds its
// members.
#include "draw/image_entries.h"
#include "zr/memory.h"

namespace {
constexpr int32 kMembers = 3;
constexpr int32 kErrNoImage = 16;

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

void DisposeMembers(UHandle (&members)[kMembers]) {
  for (UHandle &h : members) {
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
  UHandle members[kMembers] = {CopyResource(file, FourCharTag("ICN#"), id, &err), nullptr, nullptr};
  if (!members[0] && err == kErrNone) members[0] = CopyResource(file, FourCharTag("ICON"), id, &err);
  if (err == kErrNone) members[1] = CopyResource(file, FourCharTag("icl4"), id, &err);
  if (err == kErrNone) members[2] = CopyResource(file, FourCharTag("icl8"), id, &err);
  if (err == kErrNone && !members[0] && !members[1] && !members[2]) err = kErrNoImage;
  ImageEntry *entry = nullptr;
  if (err == kErrNone && !(entry = ITakeEntry(kIconFamilyImage, out))) err = kErrMemFull;
  if (err != kErrNone) {
    DisposeMembers(members);
    return err;
  }
  for (int32 i = 0; i < kMembers; ++i) entry->words[i] = reinterpret_cast<uintptr_t>(members[i]);
  return kErrNone;
}

UHandle IIconFamilyMember(ImageID image, int32 member) {
  ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kIconFamilyImage || member < 0 || member >= kMembers) return nullptr;
  return reinterpret_cast<UHandle>(entry->words[member]);
}

void IReleaseIconFamily(ImageEntry *entry) {
  for (int32 i = 0; i < kMembers; ++i)
    if (entry->words[i]) AZDisposeHandle(reinterpret_cast<UHandle>(entry->words[i]));
}
