// Custom pictures: pictures pasted onto panel objects and saved as
// resources of the VI's file. A loaded one is shared through one table,
// gCustomPicts, of 6-byte entries {i16 resource id, i16 reference count,
// i16 image}, kept in the order they were added and resized to exactly
// the entries it holds (no handle while it holds none). Two objects showing the same picture, in one VI or
// in several, hold the same image and count as two references; the entry
// goes, and its image is released, with the last one.
//
// Resource ids only identify a picture within one panel load: the loader
// forgets them (sets them to -1) before each load, and numbers each
// object's resources from the object's stored base (the custom picture id
// counter), so an object's stored tag can name only its own next resource
// or a picture an earlier object of the same load read.
//
// A live custom tag is 0x10000 with the image in its low 16 bits (image
// numbers are 16 bits wide). A stored one holds the resource id in its
// high half.
#include <cstring>

#include "panel/objects/ctrl_image.h"
#include "zr/debug.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/panel_methods.h"

UHandle gCustomPicts = nullptr;

namespace {

struct CustomPict {
  int16 resourceId;
  int16 references;
  int16 image;
};
constexpr int32 kCustomPictSize = 6;
constexpr int32 kCustomTag = 0x10000;
constexpr int16 kForgottenId = -1;
// A count this high stays: the picture is kept for good rather than
// released while something still shows it.
constexpr int16 kMaxReferences = 0x7FFF;
// The built-in picture that stands for one that cannot be read.
constexpr int32 kMissingPictureImage = 41;
// The image kinds a custom picture is tried as, in order: a device-
// independent bitmap, an enhanced metafile, an MNG, a recorded picture,
// an icon family.
constexpr int32 kCustomPictKinds[] = {kDIBImage, kEMFImage, kMNGImage, kPictureImage, kIconFamilyImage};

int32 gCustomPictCount = 0;
// The custom picture id counter: the id of the last resource read for the
// object being loaded.
int32 gCustomPictId = 0;

// The count the table's handle can hold (it is resized with every change).
int32 CustomPictCount() {
  if (!gCustomPicts) return 0;
  const int32 held = AZGetHandleSize(gCustomPicts) / kCustomPictSize;
  return gCustomPictCount < held ? gCustomPictCount : held;
}

CustomPict CustomPictAt(int32 i) {
  CustomPict entry{};
  std::memcpy(&entry, *gCustomPicts + i * kCustomPictSize, kCustomPictSize);
  return entry;
}

void PutCustomPict(int32 i, const CustomPict &entry) {
  std::memcpy(*gCustomPicts + i * kCustomPictSize, &entry, kCustomPictSize);
}

int32 FindCustomPictByImage(int32 image) {
  const int32 count = CustomPictCount();
  for (int32 i = 0; i < count; ++i)
    if (uInt16(CustomPictAt(i).image) == uInt16(image)) return i;
  return -1;
}

int32 FindCustomPictById(int32 resourceId) {
  const int32 count = CustomPictCount();
  for (int32 i = 0; i < count; ++i)
    if (CustomPictAt(i).resourceId == resourceId) return i;
  return -1;
}

void AddReference(int32 i) {
  CustomPict entry = CustomPictAt(i);
  if (entry.references < kMaxReferences) ++entry.references;
  PutCustomPict(i, entry);
}

}  // namespace

void SetCustomPictBase(int32 id) { gCustomPictId = id; }
int32 NextCustomPictId(void) { return ++gCustomPictId; }
int32 CurCustomPictId(void) { return gCustomPictId; }

void ForgetCustomPictIds(void) {
  const int32 count = CustomPictCount();
  for (int32 i = 0; i < count; ++i) {
    CustomPict entry = CustomPictAt(i);
    entry.resourceId = kForgottenId;
    PutCustomPict(i, entry);
  }
}

int32 CustomPictTableCount(void) { return CustomPictCount(); }

int32 CustomPictReferences(int32 tag) {
  const int32 i = FindCustomPictByImage(tag & 0xFFFF);
  return i < 0 ? 0 : CustomPictAt(i).references;
}

MgErr AddCustomPict(int32 *tag, int32 resourceId) {
  if (*tag == 0 || (*tag >> 16) < 0) return kErrNone;
  const int32 found = FindCustomPictByImage(*tag & 0xFFFF);
  if (found >= 0) {
    AddReference(found);
    return kErrNone;
  }
  if (!gCustomPicts && !(gCustomPicts = AZNewHandle(0))) return kErrMemFull;
  const int32 count = CustomPictCount();
  if (const MgErr err = AZSetHandleSize(gCustomPicts, (count + 1) * kCustomPictSize)) return err;
  PutCustomPict(count, CustomPict{int16(resourceId), 1, int16(*tag & 0xFFFF)});
  gCustomPictCount = count + 1;
  *tag |= kCustomTag;
  return kErrNone;
}

MgErr LoadCustomCtrlImage(ResRefnum file, int32 *tag) {
  const int32 resourceId = *tag >> 16;
  const int32 shared = FindCustomPictById(resourceId);
  if (shared >= 0) {
    AddReference(shared);
    *tag = kCustomTag | int32(uInt16(CustomPictAt(shared).image));
    return kErrNone;
  }
  // Only the object's next resource can be its picture.
  if (resourceId != CurCustomPictId() + 1) {
    *tag = GetCtrlImage(kMissingPictureImage);
    return kErrNone;
  }
  (void)NextCustomPictId();
  ImageID image = 0;
  MgErr err = kErrNone;
  for (const int32 kind : kCustomPictKinds) {
    err = IGet(file, kind, resourceId, &image, 1);
    if (err == kErrNone && image) break;
    image = 0;
  }
  if (!image) {
    DInternalWarn("Could not load the image");
    *tag = GetCtrlImage(kMissingPictureImage);
    return err ? err : kErrNotFound;
  }
  // A live tag holds the image in 16 bits.
  if (uInt32(image) > 0xFFFF) {
    (void)IRelease(image);
    *tag = 0;
    return kErrMemFull;
  }
  *tag = image;
  if (const MgErr added = AddCustomPict(tag, resourceId)) {
    (void)IRelease(image);
    *tag = 0;
    return added;
  }
  return kErrNone;
}

int32 CopyCustomCtrlImage(int32 tag) {
  const int32 i = (tag >> 16) == 1 ? FindCustomPictByImage(tag & 0xFFFF) : -1;
  if (i < 0) {
    DInternalWarn("Copying external image that is not in table");
    return 1;
  }
  AddReference(i);
  return 0;
}

int32 DisposeCustomCtrlImage(int32 tag) {
  // A tag whose high half is above 1 was stored and never resolved: it
  // holds no reference.
  const int32 i = (tag >> 16) == 1 ? FindCustomPictByImage(tag & 0xFFFF) : -1;
  if (i < 0) {
    DInternalWarn("ZRDisposeImage couldn't find image in custom Pict table");
    return 1;
  }
  CustomPict entry = CustomPictAt(i);
  if (entry.references == kMaxReferences) return 0;
  if (--entry.references > 0) {
    PutCustomPict(i, entry);
    return 0;
  }
  const int32 count = CustomPictCount();
  std::memmove(*gCustomPicts + i * kCustomPictSize, *gCustomPicts + (i + 1) * kCustomPictSize,
               size_t(count - i - 1) * kCustomPictSize);
  gCustomPictCount = count - 1;
  if (gCustomPictCount == 0) {
    AZDisposeHandle(gCustomPicts);
    gCustomPicts = nullptr;
  } else {
    (void)AZSetHandleSize(gCustomPicts, gCustomPictCount * kCustomPictSize);  // shrinking
  }
  (void)IRelease(ImageID(uInt16(entry.image)));
  return 0;
}

void CustomPictsPermAlloc(int32 start) {
  // The table's handle is made with its first entry and freed with its
  // last, so an engine without custom pictures holds none. At start-up a
  // table left by an earlier run of the zones (gone with them) is
  // forgotten.
  if (start) {
    gCustomPicts = nullptr;
    gCustomPictCount = 0;
    return;
  }
  AZDisposeHandle(gCustomPicts);
  gCustomPicts = nullptr;
  gCustomPictCount = 0;
}
