// Whole resource files as plain data, for the resource-file editing
// exports: loading copies every resource (type, id, name and bytes) out of
// the file into one handle that the caller owns; saving writes such a
// handle as a new file. Failures inside are raised as ZRExcept and turned
// into the returned code at the export.
#include "files/resources/res_file_edit.h"

#include <cstring>

#include "files/resources/rsrc_internal.h"
#include "zr/except.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/strings.h"

namespace {
constexpr uInt32 kEditorCreator = FourCharTag("ZORL");
// Room added whenever the handle is full: 257 more entries.
constexpr int32 kGrowth = 4112;

struct EntryWords {
  uInt32 type;
  int32 id;
  LStrHandle name;
  LStrHandle data;
};
static_assert(sizeof(void *) != 4 || sizeof(EntryWords) == kResEditEntrySize);

void Check(MgErr err) {
  if (err != kErrNone) ZR_THROW(err, nullptr);
}

int32 CountOf(UHandle data) { return *reinterpret_cast<int32 *>(*data); }
EntryWords *EntryAt(UHandle data, int32 i) {
  return reinterpret_cast<EntryWords *>(*data + kResEditHeader + i * kResEditEntrySize);
}

LStrHandle NewLStr(const void *bytes, int32 length) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(kResEditHeader) + size_t(length)));
  if (!h) ZR_THROW(kErrMemFull, nullptr);
  (*h)->cnt = length;
  if (length) std::memcpy(LStrBuf(*h), bytes, size_t(length));
  return h;
}

// Frees the handle and every name and data handle it holds.
void DisposeResourceData(UHandle data) {
  if (!data) return;
  for (int32 i = 0; i < CountOf(data); ++i) {
    DSDisposeHandle(reinterpret_cast<UHandle>(EntryAt(data, i)->name));
    DSDisposeHandle(reinterpret_cast<UHandle>(EntryAt(data, i)->data));
  }
  DSDisposeHandle(data);
}

// Appends one resource's entry; the handle grows when it is full.
void Append(UHandle data, uInt32 type, UHandle resource) {
  int32 id = 0;
  uInt32 infoType = 0;
  uInt8 name[256] = {0};
  int32 size = 0;
  Check(RGetInfo(resource, &id, &infoType, name));
  Check(RSize(resource, &size));
  const int32 count = CountOf(data);
  const int32 needed = kResEditHeader + (count + 1) * kResEditEntrySize;
  if (DSGetHandleSize(data) < needed)
    Check(DSSetHandleSize(data, kResEditHeader + count * kResEditEntrySize + kGrowth));
  EntryWords entry{type, id, nullptr, nullptr};
  // The entry is counted only once both of its handles exist, so that a
  // failure frees exactly what the structure holds.
  entry.name = name[0] ? NewLStr(name + 1, name[0]) : nullptr;
  try {
    entry.data = NewLStr(*resource, size);
  } catch (...) {
    DSDisposeHandle(reinterpret_cast<UHandle>(entry.name));
    throw;
  }
  *EntryAt(data, count) = entry;
  *reinterpret_cast<int32 *>(*data) = count + 1;
}

void LoadAll(ResRefnum file, UHandle data) {
  int32 types = 0;
  Check(RCountTypes(file, &types));
  for (int32 t = 1; t <= types; ++t) {
    uInt32 type = 0;
    int32 count = 0;
    Check(RGetIndType(file, &type, t));
    Check(RCount(file, type, &count));
    for (int32 i = 1; i <= count; ++i) {
      UHandle resource = nullptr;
      Check(RGetInd(file, type, i, &resource));
      if (!resource) ZR_THROW(kErrNoSuchRes, nullptr);
      Append(data, type, resource);
      (void)RRelease(resource);  // copied: the file need not keep it loaded
    }
  }
}

// The structure handed in: its count fits the handle and every resource
// has its bytes.
MgErr CheckStructure(UHandle data) {
  if (!data || !*data || DSGetHandleSize(data) < kResEditHeader) return kErrArg;
  const int32 count = CountOf(data);
  if (count < 0 || count > (DSGetHandleSize(data) - kResEditHeader) / kResEditEntrySize) return kErrArg;
  for (int32 i = 0; i < count; ++i) {
    const EntryWords &entry = *EntryAt(data, i);
    if (!entry.data || !*entry.data || (entry.name && (!*entry.name || (*entry.name)->cnt > 255))) return kErrArg;
  }
  return kErrNone;
}

void SaveAll(ResRefnum file, UHandle data) {
  for (int32 i = 0; i < CountOf(data); ++i) {
    const EntryWords entry = *EntryAt(data, i);
    uInt8 name[256] = {0};
    if (entry.name) {
      name[0] = uInt8((*entry.name)->cnt);
      std::memcpy(name + 1, LStrBuf(*entry.name), name[0]);
    }
    Check(ResGetFile(file)->AddBytes(LStrBuf(*entry.data), (*entry.data)->cnt, entry.type, entry.id, name));
  }
}

// Opens the file in mode, runs work on it and closes it, guarded: a
// failure raised inside (or by the close) is the result, and the file is
// closed in any case.
template <typename Work>
MgErr WithResFile(Path path, int32 mode, Work &&work) {
  ResRefnum file = 0;
  const MgErr err = ZRCallGuarded([&]() -> MgErr {
    Check(ROpenFile(path, mode, &file, nullptr, nullptr));
    work(file);
    const ResRefnum closing = file;
    file = 0;
    Check(RCloseFile(closing));
    return kErrNone;
  });
  if (file) (void)RCloseFile(file);
  return err;
}
}  // namespace

MgErr REdLoadResFile(Path path, UHandle *data, int32 openWord) {
  (void)openWord;
  if (!data) return kErrArg;
  *data = nullptr;
  UHandle loaded = nullptr;
  const MgErr err = WithResFile(path, 1, [&loaded](ResRefnum file) {
    loaded = DSNewHClr(kResEditHeader);
    if (!loaded) ZR_THROW(kErrMemFull, nullptr);
    LoadAll(file, loaded);
  });
  if (err != kErrNone) {
    DisposeResourceData(loaded);
    return err;
  }
  *data = loaded;
  return kErrNone;
}

MgErr REdSaveResFile(Path path, UHandle data, uInt32 fileType) {
  if (MgErr err = CheckStructure(data)) return err;
  // A file that could not be made is not ours to remove: it may be
  // another's that stands in the way.
  if (MgErr err = RCreateFile(path, 1, kEditorCreator, fileType, FGetDefPerm(0666))) return err;
  const MgErr err = WithResFile(path, 0, [data](ResRefnum file) { SaveAll(file, data); });
  if (err != kErrNone) (void)FRemove(path);
  return err;
}
