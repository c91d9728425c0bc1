// Drag handles and the questions a drop procedure asks about a drag: how
// many items, which are files and which text, a file's path and the text.
//
// The handle is an AZ block of two words, the data source and the flavor
// list handle; the list is an AZ block {i32 count, i32 flag per item}.
// For drag kind 2 the source is an OLE data object and the files come as
// a file-drop block obtained from it for each question; for kind 1 the
// source is the system's file-drop handle itself.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com_objects.h"
#include "zr/debug.h"
#include "zr/drag_drop.h"
#include "zr/errors.h"
#include "zr/memory.h"
#include "zr/shortcuts.h"

namespace {
constexpr int32 kDragSourceOffset = 0;
constexpr int32 kDragListOffset = 4;
constexpr int32 kDragHandleSize = 8;
constexpr uInt32 kAllFiles = 0xFFFFFFFFu;

uintptr_t DragSourceOf(DragHandle handle) {
  uInt32 word = 0;
  if (!handle) return 0;
  std::memcpy(&word, *handle + kDragSourceOffset, 4);
  return uintptr_t(word);
}

UHandle DragListOf(DragHandle handle) {
  if (!handle) return nullptr;
  UHandle list = nullptr;
  std::memcpy(&list, *handle + kDragListOffset, sizeof list);
  return list;
}

platform::IDataObject *DragDataObject(DragHandle handle) {
  return reinterpret_cast<platform::IDataObject *>(DragSourceOf(handle));
}

platform::FORMATETC DragFormat(uInt16 format) {
  return platform::FORMATETC{format, 0, nullptr, platform::DVASPECT_CONTENT, -1, platform::TYMED_HGLOBAL};
}

bool DragOffers(DragHandle handle, uInt16 format) {
  platform::IDataObject *data = DragDataObject(handle);
  const platform::FORMATETC wanted = DragFormat(format);
  return data && data->vtbl->QueryGetData(data, &wanted) == platform::S_OK;
}

// The data object's block in the format: false when it cannot be had.
bool DragFetch(DragHandle handle, uInt16 format, platform::STGMEDIUM *medium) {
  platform::IDataObject *data = DragDataObject(handle);
  const platform::FORMATETC wanted = DragFormat(format);
  *medium = platform::STGMEDIUM{platform::TYMED_NULL, 0, nullptr};
  if (!data || data->vtbl->GetData(data, &wanted, medium) != platform::S_OK) return false;
  if (medium->tymed == platform::TYMED_HGLOBAL && medium->hGlobal) return true;
  platform::ReleaseStgMedium(medium);
  return false;
}

int32 DragFlagOf(DragHandle handle, int32 index, int32 flag) {
  const UHandle list = DragListOf(handle);
  if (!list) {
    DWarn("Flavor List Not Found");
    return 0;
  }
  int32 count = 0;
  std::memcpy(&count, *list, 4);
  if (index < 0 || index >= count || AZGetHandleSize(list) < 4 + 4 * (index + 1)) {
    DWarn("Out of Range Index");
    return 0;
  }
  int32 flags = 0;
  std::memcpy(&flags, *list + 4 + 4 * index, 4);
  return (flags & flag) ? 1 : 0;
}

// The whole name of a dropped file (no length limit), empty when there is
// no such item.
std::string DroppedName(uInt32 drop, int32 index) {
  if (index < 0) return std::string();
  const uInt32 length = platform::DragQueryFileA(drop, uInt32(index), nullptr, 0);
  if (length == 0) return std::string();
  std::string name(length + 1, '\0');
  name.resize(platform::DragQueryFileA(drop, uInt32(index), name.data(), length + 1));
  return name;
}

// A symbolic link gives the file it leads to; a shell shortcut its target.
std::string ResolvedDropName(std::string name) {
  struct stat status;
  if (lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    char target[PATH_MAX];
    if (realpath(name.c_str(), target)) return target;
    return name;
  }
  if (name.size() < size_t(kShortcutPathMax)) {
    char buffer[kShortcutPathMax];
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    if (Win32ResolveShortCut(buffer)) return buffer;
  }
  return name;
}
}  // namespace

MgErr NewDragHandle(DragHandle *handle, uintptr_t dataSource) {
  *handle = nullptr;
  const DragHandle made = AZNewHandle(kDragHandleSize);
  if (!made) return kErrMemFull;
  const UHandle list = AZNewHandle(4);
  if (!list) {
    (void)AZDisposeHandle(made);
    return kErrMemFull;
  }
  std::memset(*list, 0, 4);
  const uInt32 source = uInt32(dataSource);
  std::memcpy(*made + kDragSourceOffset, &source, 4);
  std::memcpy(*made + kDragListOffset, &list, sizeof list);
  *handle = made;
  return kErrNone;
}

void DisposeDragHandle(DragHandle handle) {
  if (!handle) return;
  if (const UHandle list = DragListOf(handle)) (void)AZDisposeHandle(list);
  (void)AZDisposeHandle(handle);
}

int32 DragGetItemCount(DragHandle handle, int32 kind) {
  if (kind == kDragKindDataObject) {
    if (!DragOffers(handle, platform::CF_HDROP)) return 1;
    platform::STGMEDIUM medium;
    if (!DragFetch(handle, platform::CF_HDROP, &medium)) return 0;
    const int32 count = int32(platform::DragQueryFileA(medium.hGlobal, kAllFiles, nullptr, 0));
    platform::ReleaseStgMedium(&medium);
    return count;
  }
  if (kind == kDragKindFileDrop)
    return int32(platform::DragQueryFileA(uInt32(DragSourceOf(handle)), kAllFiles, nullptr, 0));
  DWarn("Invalid operation");
  return 0;
}

MgErr DragBuildFlavorList(DragHandle handle, int32 kind) {
  const UHandle list = DragListOf(handle);
  if (!list) return kErrArg;
  const int32 count = DragGetItemCount(handle, kind);
  if (AZSetHandleSize(list, 4 + 4 * count) != kErrNone) return kErrMemFull;
  int32 sharedFlags = 0;
  if (kind == kDragKindDataObject) {
    if (DragOffers(handle, platform::CF_HDROP)) sharedFlags |= kDragFlavorFile;
    if (DragOffers(handle, platform::CF_TEXT)) sharedFlags |= kDragFlavorText;
  }
  std::memcpy(*list, &count, 4);
  for (int32 i = 0; i < count; ++i) {
    int32 flags = sharedFlags;
    if (kind == kDragKindFileDrop && platform::DragQueryFileA(uInt32(DragSourceOf(handle)), uInt32(i), nullptr, 0) > 0)
      flags |= kDragFlavorFile;
    std::memcpy(*list + 4 + 4 * i, &flags, 4);
  }
  return kErrNone;
}

int32 DragItemIsFile(DragHandle handle, int32 index) { return DragFlagOf(handle, index, kDragFlavorFile); }
int32 DragItemIsText(DragHandle handle, int32 index) { return DragFlagOf(handle, index, kDragFlavorText); }
int32 DragItemIsFlag8(DragHandle handle, int32 index) { return DragFlagOf(handle, index, kDragFlavorReserved); }

MgErr DragGetItemPath(DragHandle handle, int32 index, Path *path, int32 kind) {
  std::string name;
  if (kind == kDragKindDataObject) {
    platform::STGMEDIUM medium;
    if (!DragFetch(handle, platform::CF_HDROP, &medium)) return kErrMemFull;
    name = DroppedName(medium.hGlobal, index);
    platform::ReleaseStgMedium(&medium);
  } else if (kind == kDragKindFileDrop) {
    name = DroppedName(uInt32(DragSourceOf(handle)), index);
  }
  if (name.empty()) return kErrNotFound;
  name = ResolvedDropName(std::move(name));
  return FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), path);
}

MgErr DragGetItemText(DragHandle handle, LStrHandle *text, int32 kind) {
  if (kind != kDragKindDataObject) return kErrNone;
  platform::STGMEDIUM medium;
  if (!DragFetch(handle, platform::CF_TEXT, &medium)) return kErrMemFull;
  const size_t size = platform::GlobalSize(medium.hGlobal);
  const auto *bytes = static_cast<const uInt8 *>(platform::GlobalLock(medium.hGlobal));
  MgErr err = kErrMemFull;
  if (bytes && size <= size_t(INT32_MAX - 4) &&
      DSSetHandleSizeOrNew(reinterpret_cast<UHandle *>(text), int32(size) + 4) == kErrNone) {
    // The block holds the engine's code page already. The text ends at its
    // first NUL, or with the block when it has none.
    const void *nul = std::memchr(bytes, 0, size);
    const size_t length = nul ? size_t(static_cast<const uInt8 *>(nul) - bytes) : size;
    std::memcpy(LStrBuf(**text), bytes, size);
    (**text)->cnt = int32(length);
    err = kErrNone;
  }
  if (bytes) (void)platform::GlobalUnlock(medium.hGlobal);
  platform::ReleaseStgMedium(&medium);
  return err;
}

MgErr DragGetItemData(DragHandle, int32, int32 kind, int32 *start, int32 *end, UHandle *data) {
  if (kind != kDragKindDataObject) return kErrNotSupported;
  *start = -1;
  *end = -1;
  if (data && *data) (void)DSSetHandleSize(*data, 0);
  return kErrNone;
}
