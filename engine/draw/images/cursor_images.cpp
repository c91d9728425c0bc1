// Cursors: the built-in cursors named by the ids -1 to -8, cursor images
// (kind 11) made from 'CURS' data, from the system's cursors and from
// cursor files, the list of named cursors that VIs share, and the cursor
// each window shows.
//
// Built-in cursors are the platform's shared cursors, kept in slots by id.
// The arrow, the I-beam and the north-west/south-east sizing cursor are
// loaded when the image manager starts; the others when they are first
// asked for (the platform's cursor table must exist first, so none is
// made by a static initialiser). They are never released while the
// library is loaded; the slots are emptied (each cursor given back to the
// platform) when it unloads.
//
// Named cursors: a list in creation order of {name, image, count}. A
// system cursor is listed under its kind's name without counting, so that
// asking for it again gives the same image; a file cursor under its path,
// counting each request. The last release frees the image, and every
// window showing it falls back to the arrow.
#include <cstring>
#include <map>

#include "draw/images/image_manager_steps.h"
#include "draw/images/resource_image_forms.h"
#include "platform/big_endian.h"
#include "platform/window/cursor.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kCursSide = 16, kCursorPlaneSide = 32;
constexpr int32 kCursMaskAt = 32, kCursHotVAt = 64, kCursHotHAt = 66;
constexpr MgErr kErrNoWindowRecord = 26;

// The slots of the built-in cursors, by id.
struct BuiltInSlot {
  uintptr_t systemCursor;
  platform::HCURSOR cursor;
};
class BuiltInCursors {
 public:
  ~BuiltInCursors() {
    for (auto &entry : slots_)
      if (entry.second.cursor) (void)platform::DestroyCursor(entry.second.cursor);
  }
  BuiltInSlot *Slot(int32 id) {
    const auto found = slots_.find(id);
    return found == slots_.end() ? nullptr : &found->second;
  }

 private:
  std::map<int32, BuiltInSlot> slots_{
      {kCursorIdArrow, {platform::IDC_ARROW, 0}},       {kCursorIdWait, {platform::IDC_WAIT, 0}},
      {kCursorIdSizeNWSE, {platform::IDC_SIZENWSE, 0}}, {kCursorIdSizeNESW, {platform::IDC_SIZENESW, 0}},
      {kCursorIdSizeNS, {platform::IDC_SIZENS, 0}},     {kCursorIdSizeWE, {platform::IDC_SIZEWE, 0}},
      {kCursorIdSizeAll, {platform::IDC_SIZEALL, 0}},   {kCursorIdIBeam, {platform::IDC_IBEAM, 0}},
  };
};
BuiltInCursors gBuiltIn;

struct NamedCursor {
  char *name;  // a DS copy
  ImageID image;
  int32 count;
  NamedCursor *next;
};
NamedCursor *gNamedCursors;

// The system cursors VIs may ask for, by kind 1 to 5.
struct SystemCursorKind {
  const char *name;
  uintptr_t systemCursor;
};
constexpr SystemCursorKind kSystemCursorKinds[] = {
    {"arrow", platform::IDC_ARROW}, {"wait", platform::IDC_WAIT},     {"ibeam", platform::IDC_IBEAM},
    {"cross", platform::IDC_CROSS}, {"size", platform::IDC_SIZEALL},
};

bool IsShownBuiltIn(int32 id) { return id == kCursorIdArrow || id == kCursorIdIBeam || (id >= -7 && id <= -3); }

// A cursor entry around an OS cursor the table owns.
ImageID NewCursorEntry(platform::HCURSOR cursor) {
  return INewEntry(kCursorImage, kImageOwned, 0, uintptr_t(cursor));
}

// Whether the path names a ".cur" or ".ico" file (its text's last three
// characters, compared without case).
bool NamesCursorFile(const char *text) {
  const size_t length = std::strlen(text);
  if (length < 3) return false;
  char tail[4] = {};
  for (int i = 0; i < 3; ++i) {
    const char c = text[length - 3 + size_t(i)];
    tail[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return std::strcmp(tail, "CUR") == 0 || std::strcmp(tail, "ICO") == 0;
}

// The window a word accessor names: -2 the active document window.
WindHandle CursorWindow(WindHandle window) {
  if (window == WindHandle(-2)) return WActiveDocWind();
  return window;
}
}  // namespace

platform::HCURSOR ILoadBuiltInCursor(int32 id) {
  BuiltInSlot *slot = gBuiltIn.Slot(id);
  if (!slot) return 0;
  if (!slot->cursor) slot->cursor = platform::LoadCursor(nullptr, slot->systemCursor);
  return slot->cursor;
}

void IInitBuiltInCursors(void) {
  for (int32 id : {kCursorIdArrow, kCursorIdIBeam, kCursorIdSizeNWSE}) (void)ILoadBuiltInCursor(id);
}

platform::HCURSOR CURSToHCursor(UHandle data) {
  if (!data || !*data || AZGetHandleSize(data) < kCursBytes) return 0;
  const auto *bytes = reinterpret_cast<const uInt8 *>(*data);
  // Two 32 x 32 planes, 4 bytes a row; the data fills the top-left 16 x 16.
  uInt8 andPlane[kCursorPlaneSide * 4], xorPlane[kCursorPlaneSide * 4];
  std::memset(andPlane, 0xFF, sizeof andPlane);
  std::memset(xorPlane, 0, sizeof xorPlane);
  for (int32 row = 0; row < kCursSide; ++row) {
    for (int32 i = 0; i < 2; ++i) {
      const uInt8 image = bytes[row * 2 + i], mask = bytes[kCursMaskAt + row * 2 + i];
      xorPlane[row * 4 + i] = uInt8(image ^ mask);
      andPlane[row * 4 + i] = uInt8(~mask);
    }
  }
  const int v = int16(platform::LoadBig16(bytes + kCursHotVAt)), h = int16(platform::LoadBig16(bytes + kCursHotHAt));
  return platform::CreateCursor(nullptr, h, v, kCursorPlaneSide, kCursorPlaneSide, andPlane, xorPlane);
}

uintptr_t IGetHCursor(ImageID id) {
  if (id >= kCursorIdIBeam && id <= kCursorIdArrow) return ILoadBuiltInCursor(id);
  const ImageEntry *entry = IValidEntry(id);
  if (entry->kind != kCursorImage || !entry->words[1]) {
    DWarn("%s", "");  // the warning carries no text
    return 0;
  }
  return entry->words[1];
}

uintptr_t ISetCursor(ImageID cursor, WindHandle window) {
  if (window == WindHandle(-2)) {
    if (const WindHandle active = WActiveDocWind()) (void)ISetCursor(cursor, active);
    return WSetCursorID(cursor);
  }
  window = WResolveWindow(window);
  if (!IsShownBuiltIn(cursor)) (void)IValidEntry(cursor);
  int32 shown = 0;
  if (!WGetCursorWord(window, kWCursorShown, &shown)) return 0;
  if (shown == cursor) return uintptr_t(window);
  (void)WSetCursorWord(window, kWCursorShown, cursor);
  if (!WIsActive(window)) return 0;
  return WSetCursorID(cursor);
}

MgErr ICreateSystemCursor(int32 kind, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  if (kind < 1 || kind > int32(sizeof kSystemCursorKinds / sizeof kSystemCursorKinds[0])) return kErrArg;
  const SystemCursorKind &k = kSystemCursorKinds[kind - 1];
  ImageID image = NewCursorEntry(platform::LoadCursor(nullptr, k.systemCursor));
  if (!image) return kErrNoImageRecord;
  const MgErr err = IAddNamedCursor(&image, 0, k.name, 0);
  if (err != kErrNone) {
    (void)IRelease(image);
    return err;
  }
  *out = image;
  return kErrNone;
}

MgErr ICreateFileCursor(int32, Path path, int32, int32 hotSpot, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  ImageID image = NewCursorEntry(0);
  if (!image) return kErrNoImageRecord;
  char name[4096];
  int error = platform::kCursorErrMissing;
  platform::HCURSOR cursor = 0;
  if (path && FPathToNativeText(path, name, int32(sizeof name), 0) == kErrNone) {
    cursor = platform::LoadCursorFromFile(name, &error);
    const int32 h = int16(uInt32(hotSpot) & 0xFFFF), v = int16(uInt32(hotSpot) >> 16);
    if (cursor && hotSpot >= 0 && h >= 0 && h <= 31 && v >= 0 && v <= 31 && NamesCursorFile(name)) {
      const platform::HCURSOR moved = platform::CopyCursorWithHotSpot(cursor, h, v);
      (void)platform::DestroyCursor(cursor);
      cursor = moved;
    }
  }
  if (error == platform::kCursorErrMissing || !cursor) {
    if (cursor) (void)platform::DestroyCursor(cursor);
    (void)IRelease(image);
    return kErrNotFound;
  }
  IValidEntry(image)->words[1] = uintptr_t(cursor);
  // The list keys file cursors by the file name.
  const MgErr err = IAddNamedCursor(&image, 0, name, 1);
  if (err != kErrNone) {
    (void)IRelease(image);
    return err;
  }
  *out = image;
  return kErrNone;
}

MgErr IAddNamedCursor(ImageID *image, int32, const char *name, int32 count) {
  if (!image || !name) return kErrNotFound;
  NamedCursor **tail = &gNamedCursors;
  for (NamedCursor *c = gNamedCursors; c; c = c->next) {
    tail = &c->next;
    if (std::strcmp(c->name, name) != 0) continue;
    if (*image != c->image) (void)IRelease(*image);
    *image = c->image;
    if (count) ++c->count;
    return kErrNone;
  }
  const size_t length = std::strlen(name) + 1;
  auto *record = reinterpret_cast<NamedCursor *>(DSNewPClr(sizeof(NamedCursor)));
  char *copy = reinterpret_cast<char *>(DSNewPtr(length));
  if (!record || !copy) {
    if (record) (void)DSDisposePtr(reinterpret_cast<UPtr>(record));
    if (copy) (void)DSDisposePtr(reinterpret_cast<UPtr>(copy));
    return kErrMemFull;
  }
  std::memcpy(copy, name, length);
  *record = NamedCursor{copy, *image, 1, nullptr};
  *tail = record;
  return kErrNone;
}

MgErr IReleaseNamedCursor(ImageID image) {
  NamedCursor **link = &gNamedCursors;
  while (*link && (*link)->image != image) link = &(*link)->next;
  NamedCursor *record = *link;
  if (!record) return kErrNone;
  if (record->count >= 2) {
    --record->count;
    return kErrNone;
  }
  *link = record->next;
  (void)DSDisposePtr(reinterpret_cast<UPtr>(record->name));
  (void)DSDisposePtr(reinterpret_cast<UPtr>(record));
  (void)IRelease(image);
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    int32 shown = 0;
    if (WGetCursorWord(w, kWCursorShown, &shown) && shown == image) (void)WSetCursorWord(w, kWCursorShown, -1);
  }
  return kErrNone;
}

void IReleaseNamedCursors(void) {
  while (NamedCursor *record = gNamedCursors) {
    gNamedCursors = record->next;
    (void)IRelease(record->image);
    (void)DSDisposePtr(reinterpret_cast<UPtr>(record->name));
    (void)DSDisposePtr(reinterpret_cast<UPtr>(record));
  }
}

int32 IIsCursorId(ImageID id) {
  if (id == kCursorIdArrow || id == kCursorIdSizeNESW || id == 0) return 1;
  return id > 0 && IEntryOf(id) ? 1 : 0;
}

MgErr IGetCursorLock(WindHandle window, int32 *out) {
  if (!out) return kErrArg;
  return WGetCursorWord(CursorWindow(window), kWCursorLock, out) ? kErrNone : kErrNoWindowRecord;
}

MgErr ISetCursorLock(WindHandle window, int32 value) {
  return WSetCursorWord(CursorWindow(window), kWCursorLock, value) ? kErrNone : kErrNoWindowRecord;
}

MgErr IGetIgnoreClicks(WindHandle window, int32 *out) {
  if (!out) return kErrArg;
  return WGetCursorWord(CursorWindow(window), kWIgnoreClicks, out) ? kErrNone : kErrNoWindowRecord;
}

MgErr ISetIgnoreClicks(WindHandle window, int32 value) {
  return WSetCursorWord(CursorWindow(window), kWIgnoreClicks, value) ? kErrNone : kErrNoWindowRecord;
}
