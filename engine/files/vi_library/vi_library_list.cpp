// Listing a library's entries, in directory order or sorted by name with
// top-level VIs first or last.
#include <algorithm>
#include <cstring>
#include <vector>

#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr uInt32 kListedFlags = 3;
constexpr uInt32 kTopLevelFlag = 0x10;
constexpr uInt32 kTemplateVI = FourCharTag("sVIN");
constexpr uInt32 kTemplateControl = FourCharTag("sVCC");

struct Listed {
  // Kept as an offset, so that each use starts from the current *dir, even after the output
  // handles have been resized.
  int32 nameOffset;  // in the directory image
  uInt32 flags;
  uInt32 type;
  int32 id;
};

bool ByName(const uInt8 *dir, const Listed &a, const Listed &b) {
  return PStrCaseCmp(dir + a.nameOffset, dir + b.nameOffset) < 0;
}

// The sorts are stable: entries whose names compare equal keep their directory order, and an
// unknown mode leaves the whole list in that order.
void Sort(const uInt8 *dir, std::vector<Listed> *entries, int32 mode) {
  auto name = [dir](const Listed &a, const Listed &b) { return ByName(dir, a, b); };
  auto topFirst = [dir](const Listed &a, const Listed &b) {
    const bool ta = (a.flags & kTopLevelFlag) != 0, tb = (b.flags & kTopLevelFlag) != 0;
    // Differing top-level bits decide alone; the name counts only within a group. Returning ta
    // puts the top-level entry first, where topLast returns tb.
    return ta != tb ? ta : ByName(dir, a, b);
  };
  auto topLast = [dir](const Listed &a, const Listed &b) {
    const bool ta = (a.flags & kTopLevelFlag) != 0, tb = (b.flags & kTopLevelFlag) != 0;
    return ta != tb ? tb : ByName(dir, a, b);
  };
  switch (mode) {
    case kArchiveSortByName: std::stable_sort(entries->begin(), entries->end(), name); break;
    case kArchiveSortTopLevelFirst: std::stable_sort(entries->begin(), entries->end(), topFirst); break;
    case kArchiveSortTopLevelLast: std::stable_sort(entries->begin(), entries->end(), topLast); break;
    default: break;
  }
}

// Writes one record of a packed array, in native byte order, unlike the big-endian directory. With
// three words, index 2 starts at byte 24. The handle must already be large enough.
void PutWords(UHandle h, size_t index, std::initializer_list<uInt32> words) {
  uInt8 *at = *h + index * words.size() * 4;
  for (uInt32 word : words) {
    std::memcpy(at, &word, 4);
    at += 4;
  }
}

}  // namespace

MgErr ArchiveListRefnum(ResRefnum library, UHandle names, UHandle info12, UHandle info8, int32 sortMode,
                        int32 options) {
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(library, &dir, &count)) return err;
  const int32 size = AZGetHandleSize(dir);
  std::vector<Listed> entries;
  // The names output is a 4-byte count followed by unpadded Pascal strings: "A.vi" and "Main.vi"
  // take 4 + 5 + 8 = 17 bytes.
  int32 namesSize = 4;
  for (int32 at = kADirHeaderSize, i = 0; i < count; ++i) {
    ADirEntry entry{};
    int32 next = 0;
    if (const MgErr err = ADirEntryAt(*dir, size, at, &entry, &next)) return err;
    uInt32 type = entry.type;
    // Only the listed type changes, and only when the name yields one of the two template types;
    // the directory keeps its own.
    if ((options & kArchiveListTemplates) && (type == kLibFileVI || type == kLibFileControl)) {
      const uInt32 byName = PStrHasRezExt(entry.name);
      if (byName == kTemplateVI || byName == kTemplateControl) type = byName;
    }
    // A top-level entry is listed with flags 0x13, any other with 3; the remaining directory flags
    // are dropped.
    entries.push_back(Listed{at + kADirEntryFixedSize, (entry.flags & kTopLevelFlag) | kListedFlags, type, entry.id});
    namesSize += 1 + entry.name[0];
    at = next;
  }
  Sort(*dir, &entries, sortMode);
  const int32 n = int32(entries.size());
  // Every size is set before anything is written. On failure, handles already resized keep their
  // new size.
  if ((names && AZSetHandleSize(names, namesSize) != kErrNone) ||
      (info12 && AZSetHandleSize(info12, 12 * n) != kErrNone) || (info8 && AZSetHandleSize(info8, 8 * n) != kErrNone))
    return kErrMemFull;
  if (names) {
    std::memcpy(*names, &n, 4);
    int32 put = 4;
    for (const Listed &e : entries) {
      const uInt8 *name = *dir + e.nameOffset;
      std::memcpy(*names + put, name, size_t(1 + name[0]));
      put += 1 + name[0];
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (info12) PutWords(info12, i, {entries[i].flags, entries[i].type, uInt32(entries[i].id)});
    if (info8) PutWords(info8, i, {entries[i].flags, entries[i].type});
  }
  return kErrNone;
}

MgErr ArchiveListDir(Path library, UHandle names, UHandle info8, int32 sortMode, int32 options) {
  ResRefnum refnum = 0;
  if (const MgErr err = OpenArchive(library, &refnum, kArchiveReadOnly, nullptr, nullptr)) return err;
  const MgErr err = ArchiveListRefnum(refnum, names, nullptr, info8, sortMode, options);
  // The archive is closed whatever the listing returned, and a listing error takes precedence over
  // a close error.
  const MgErr closed = CloseArchive(refnum);
  return err != kErrNone ? err : closed;
}
