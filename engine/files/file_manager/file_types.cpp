// File types from file-name extensions. Two tables, primary and secondary,
// each an AZ handle {i32 count, entries {u32 file type, 4 bytes of
// extension text without the dot, NUL-ended when shorter}}, installed by
// the application shell at start-up and owned here from then on.
#include <cstring>

#include "zr/debug.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
constexpr int32 kEntrySize = 8;
constexpr int32 kMaxExtension = 4;
UHandle gTables[2];

int32 EntryCount(UHandle table) {
  if (!table || !*table || AZGetHandleSize(table) < 4) return 0;
  int32 count;
  std::memcpy(&count, *table, 4);
  const int32 room = (AZGetHandleSize(table) - 4) / kEntrySize;
  return count < 0 ? 0 : count > room ? room : count;
}

const uInt8 *Entry(UHandle table, int32 i) { return *table + 4 + i * kEntrySize; }

int32 EntryExtension(const uInt8 *entry, char *text) {
  int32 n = 0;
  while (n < kMaxExtension && entry[4 + n]) {
    text[n] = char(entry[4 + n]);
    ++n;
  }
  text[n] = '\0';
  return n;
}

// Offset of the dot that starts an extension of 1 to 4 characters among
// the last five characters, or -1.
int32 ExtensionDot(ConstPStr name) {
  const int32 length = name[0];
  for (int32 at = length; at >= 1 && at >= length - kMaxExtension; --at)
    if (name[at] == '.') return at < length ? at : -1;
  return -1;
}
}  // namespace

void FSetExtensionTables(UHandle primary, UHandle secondary) {
  FDisposeExtensionTables();
  gTables[0] = primary;
  gTables[1] = secondary;
}

void FDisposeExtensionTables(void) {
  for (UHandle &table : gTables) {
    if (table) AZDisposeHandle(table);
    table = nullptr;
  }
}

uInt32 PStrHasRezExt(ConstPStr name) {
  if (!name) return 0;
  const int32 dot = ExtensionDot(name);
  if (dot < 0) return 0;
  char extension[kMaxExtension + 1];
  const int32 n = name[0] - dot;
  std::memcpy(extension, name + dot + 1, size_t(n));
  extension[n] = '\0';
  for (UHandle table : gTables)
    for (int32 i = 0, count = EntryCount(table); i < count; ++i) {
      char candidate[kMaxExtension + 1];
      EntryExtension(Entry(table, i), candidate);
      if (StrCaseCmp(candidate, extension) == 0) {
        uInt32 type;
        std::memcpy(&type, Entry(table, i), 4);
        return type;
      }
    }
  return 0;
}

uInt32 HasRezExt(Path path) {
  if (!FIsAbsPath(path)) {
    DWarn("Path must be absolute");
    return 0;
  }
  uInt8 name[256];
  if (FNamePtr(path, name) != kErrNone) return 0;
  return PStrHasRezExt(name);
}

MgErr PStrAppendRezExt(PStr name, uInt32 type) {
  if (!name) return kErrArg;
  for (UHandle table : gTables)
    for (int32 i = 0, count = EntryCount(table); i < count; ++i) {
      uInt32 entryType;
      std::memcpy(&entryType, Entry(table, i), 4);
      if (entryType != type) continue;
      char extension[kMaxExtension + 1];
      const int32 n = EntryExtension(Entry(table, i), extension);
      if (name[0] + 1 + n > 255) return kErrArg;
      name[++name[0]] = '.';
      std::memcpy(name + name[0] + 1, extension, size_t(n));
      name[0] = uInt8(name[0] + n);
      return kErrNone;
    }
  return kErrNoSuchRes;
}

int32 PStrStripRezExt(PStr name, uInt32 type) {
  if (!name) return 0;
  const int32 dot = ExtensionDot(name);
  if (dot < 0) return 0;
  if (type != 0 && PStrHasRezExt(name) != type) return 0;
  const int32 removed = name[0] - dot + 1;
  name[0] = uInt8(dot - 1);
  return removed;
}
