// The information resources of a VI, read with its panel or on demand:
// description, help path and tag, icon, window title and the connector
// pane's type list. Every stored length is checked against the resource
// that holds it.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/panel_windows.h"
#include "zr/type_desc.h"
#include "zr/vi.h"

#define OH_SOURCE "instr"

namespace {
using namespace viinfo;

constexpr int32 kLoadErrorIcon = 13;
constexpr int32 kDefaultIconId = 5501;

void Replace(UHandle &kept, UHandle h) {
  if (kept) (void)AZDisposeHandle(kept);
  kept = h;
}

void ReplacePath(Path &kept, Path path) {
  (void)FDestroyPath(&kept);
  kept = path;
}

// The icon: the VI's own family, else a copy of the engine's default icon
// when the file has no icon at all. 0, or the load error.
int32 ReadIcon(VI *vi, ResRefnum file) {
  ImageID icon = 0;
  const MgErr own = IGet(file, kIconFamilyImage, vi->rsrcId, &icon, 1);
  if (own == kErrNone) {
    if (vi->icon) (void)IRelease(vi->icon);
    vi->icon = icon;
    return 0;
  }
  int32 stored = 0;
  if (own != 16 || (RExists(file, FourCharTag("ICON"), vi->rsrcId, &stored) == kErrNone && stored))
    return kLoadErrorIcon;
  if (IGet(EngineResChain(), kIconFamilyImage, kDefaultIconId, &icon, 1) != kErrNone) return kLoadErrorIcon;
  if (vi->icon) (void)IRelease(vi->icon);
  vi->icon = icon;
  return 0;
}

// The window title, a Pascal string that must fit its resource.
void ReadTitle(VI *vi, ResRefnum file) {
  UHandle h = Detached(file, FourCharTag("TITL"), 0);
  if (!h) return;
  const int32 size = AZGetHandleSize(h);
  if (size >= 1 && (*h)[0] < size) {
    uInt8 title[256];
    std::memcpy(title, *h, size_t((*h)[0]) + 1);
    (void)SetVIWindowTitle(vi, title, 0, nullptr);
  }
  (void)AZDisposeHandle(h);
}

// The connector pane's type list, checked and brought to machine order
// from the layout of the version that saved the VI.
void ReadPaneTypes(VI *vi, ResRefnum file) {
  UHandle h = Detached(file, FourCharTag("CPCT"), vi->rsrcId);
  if (!h) return;
  int32 size = 0;
  if (TDValidate(*h, AZGetHandleSize(h), true, &size) != kErrNone ||
      TDStandardizeWithin(reinterpret_cast<TypeDesc *>(*h), size, 0, vi->fileVersion, nullptr) != kErrNone) {
    OH_PRINTF("damaged connector-pane type list");
    (void)AZDisposeHandle(h);
    return;
  }
  Replace(vi->paneTypes, h);
}

// Reads the resources from the open file: 0, or the load error.
int32 ReadInfo(VI *vi, ResRefnum file, Bool32 refresh) {
  if (vi->icon && refresh) {
    ReadTitle(vi, file);
    return 0;
  }
  UHandle text = nullptr;
  if (ReadLongString(file, FourCharTag("STRG"), vi->rsrcId, &text) == kErrNone) Replace(vi->description, text);
  Path help = nullptr;
  if (ReadFlatPath(file, FourCharTag("HLPP"), vi->rsrcId, &help) == kErrNone) ReplacePath(vi->helpPath, help);
  if (ReadLongString(file, FourCharTag("HLPT"), vi->rsrcId, &text) == kErrNone) Replace(vi->helpTag, text);
  if (const int32 error = ReadIcon(vi, file)) return error;
  ReadTitle(vi, file);
  ReadPaneTypes(vi, file);
  return 0;
}
}  // namespace

namespace viinfo {

UHandle Detached(ResRefnum file, uInt32 type, int32 id) {
  UHandle h = nullptr;
  if (RGet(file, type, id, &h) != kErrNone || !h) return nullptr;
  if (RDetach(h) != kErrNone) return nullptr;
  return h;
}

MgErr ReadLongString(ResRefnum file, uInt32 type, int32 id, UHandle *out) {
  *out = nullptr;
  UHandle h = Detached(file, type, id);
  if (!h) return kErrNoSuchRes;
  const int32 size = AZGetHandleSize(h);
  MgErr err = kErrNone;
  if (size < 4) {
    err = kErrBadData;
  } else {
    const uInt32 length = uInt32((*h)[0]) << 24 | uInt32((*h)[1]) << 16 | uInt32((*h)[2]) << 8 | (*h)[3];
    if (length > uInt32(size - 4)) {
      err = kErrBadData;
    } else {
      const int32 n = int32(length);
      std::memcpy(*h, &n, 4);
      err = AZSetHandleSize(h, 4 + n);
    }
  }
  if (err) {
    (void)AZDisposeHandle(h);
    return err;
  }
  *out = h;
  return kErrNone;
}

MgErr ReadFlatPath(ResRefnum file, uInt32 type, int32 id, Path *out) {
  *out = nullptr;
  UHandle h = Detached(file, type, id);
  if (!h) return kErrNoSuchRes;
  int32 used = 0;
  const MgErr err = FUnFlattenPathBytes(*h, AZGetHandleSize(h), out, &used);
  (void)AZDisposeHandle(h);
  return err;
}

}  // namespace viinfo

MgErr LoadVIInfoResources(VI *vi, Bool32 refresh) {
  if (vi->icon && !refresh) return kErrNone;
  ResRefnum file = vi->openResFile;
  bool opened = false;
  if (file == 0) {
    if (!vi->path) {
      OH_PRINTF("VI must have a path: '%p' '%p'", VIName(vi), VIName(vi));
      return kErrNotFound;
    }
    PathHolder path(FEmptyPath(nullptr));
    if (!path.get() || FPathCpy(path.get(), vi->path) != kErrNone) return kErrMemFull;
    int32 inLibrary = 0;
    const uInt32 type = vi->kind == kVIKindControl ? kResTypeControl : kResTypeVI;
    const int32 found = FindVIFile(path.get(), VIName(vi), type, 1, &file, &inLibrary);
    if (found != kFindFound && found != kFindFoundHere) return kErrNotFound;
    opened = true;
  }
  const int32 error = ReadInfo(vi, file, refresh);
  if (opened) (void)RCloseFile(file);
  if (error) {
    SetLoadErrorUnlessSet(error);
    return kErrMemFull;
  }
  return kErrNone;
}

ImageID GetVIIcon(VI *vi) {
  if (!vi->icon) {
    if (const MgErr err = LoadVIInfoResources(vi, 0)) {
      OH_PRINTF("GetVIIcon got error %ld", long(err));
      ImageID icon = 0;
      if (IGet(EngineResChain(), kIconFamilyImage, kDefaultIconId, &icon, 1) == kErrNone) vi->icon = icon;
    }
  }
  return vi->icon;
}

void DisposeVIInfoResources(VI *vi) {
  Replace(vi->description, nullptr);
  Replace(vi->helpTag, nullptr);
  Replace(vi->paneTypes, nullptr);
  Replace(vi->printRecord, nullptr);
  ReplacePath(vi->helpPath, nullptr);
  ReplacePath(vi->runTimeMenuPath, nullptr);
}

#undef OH_SOURCE
