// Keeping a library's palette lists in step with its entries. Each list is
// a pair of resources of one id (-1 for VIs, -2 for controls): 'PLM2', the
// palette menu whose item i shows the file named by string i of 'CPST'.
// Items added here carry the tag -1 and only such items are matched by
// name; removing an entry empties its item and string in place, and cuts
// the empty tail of both lists.
#include <cstring>
#include <vector>

#include "files/vi_library/vi_library_cache_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr int32 kMaxAutoColumns = 5;
const uInt8 kVIItemText[] = "\010InstrUse";
const uInt8 kControlItemText[] = "\006DDOUse";

struct PaletteLists {
  UHandle menu = nullptr;   // 'PLM2'
  UHandle names = nullptr;  // 'CPST'
};

bool IsPaletteType(uInt32 fileType) { return fileType == kLibFileVI || fileType == kLibFileControl; }
int32 PaletteIdOf(uInt32 fileType) { return fileType == kLibFileVI ? kLibPaletteVIs : kLibPaletteControls; }

MgErr GetLists(ResRefnum library, int32 id, PaletteLists *lists) {
  if (const MgErr err = RGet(library, kLibPaletteType, id, &lists->menu)) return err;
  if (const MgErr err = RGet(library, kLibPaletteNamesType, id, &lists->names)) {
    DPrintf("Failed to get the string list");
    return err;
  }
  return kErrNone;
}

// Repairs the names' count, marking the list changed when it was wrong.
MgErr RepairCount(UHandle names) {
  bool changed = false;
  if (const MgErr err = LibRepairNameListCount(names, &changed)) return err;
  return changed ? RChanged(names) : kErrNone;
}

// Offsets of the strings of a repaired 'CPST' list.
std::vector<int32> NameOffsets(UHandle names) {
  std::vector<int32> offsets;
  const int32 size = AZGetHandleSize(names);
  for (int32 at = 4; at < size && at + 1 + (*names)[at] <= size; at += 1 + (*names)[at]) offsets.push_back(at);
  return offsets;
}

// Offsets of the items of a 'PLM2' menu: 74 when one does not fit or the
// item count disagrees with the items present.
MgErr ItemOffsets(UHandle menu, std::vector<int32> *offsets) {
  offsets->clear();
  const int32 size = AZGetHandleSize(menu);
  int16 columns = 0, items = 0;
  if (const MgErr err = PaletteHeader(*menu, size, &columns, &items)) return err;
  if (items < 0) return kErrBadData;
  int32 at = kPaletteHeaderSize;
  for (int16 i = 0; i < items; ++i) {
    PaletteItem item{};
    int32 next = 0;
    if (const MgErr err = PaletteItemAt(*menu, size, at, &item, &next)) return err;
    offsets->push_back(at);
    at = next;
  }
  return kErrNone;
}

int32 ItemTag(UHandle menu, int32 at) { return int32(platform::LoadBig32(*menu + at + 4)); }
int32 ItemId(UHandle menu, int32 at) { return int16(platform::LoadBig16(*menu + at)); }

// Replaces size bytes at offset in h by count bytes of bytes.
MgErr Splice(UHandle h, int32 offset, int32 size, const uInt8 *bytes, int32 count) {
  const int32 total = AZGetHandleSize(h);
  const int32 tail = total - offset - size;
  if (count > size) {
    if (const MgErr err = AZSetHandleSize(h, total + count - size)) return err;
  }
  std::memmove(*h + offset + count, *h + offset + size, size_t(tail));
  if (count > 0) std::memcpy(*h + offset, bytes, size_t(count));
  if (count < size) return AZSetHandleSize(h, total + count - size);
  return kErrNone;
}

// The index of the first tagged item whose name is name, -1 when none.
int32 FindTaggedItem(UHandle menu, const std::vector<int32> &items, UHandle names, ConstPStr name) {
  const std::vector<int32> strings = NameOffsets(names);
  for (size_t i = 0; i < items.size() && i < strings.size(); ++i)
    if (ItemTag(menu, items[i]) == kPaletteItemAddedTag && PStrCaseEqual(*names + strings[i], name)) return int32(i);
  return -1;
}

// Empties the items and strings of the name in one pair of lists and cuts
// their empty tail.
MgErr RemoveFromLists(ResRefnum library, int32 id, ConstPStr name) {
  PaletteLists lists;
  if (const MgErr err = GetLists(library, id, &lists)) return err;
  if (const MgErr err = RepairCount(lists.names)) return err;
  std::vector<int32> items;
  if (const MgErr err = ItemOffsets(lists.menu, &items)) return err;
  bool changed = false;
  std::vector<int32> strings = NameOffsets(lists.names);
  for (size_t i = 0; i < items.size() && i < strings.size(); ++i) {
    if (ItemTag(lists.menu, items[i]) != kPaletteItemAddedTag || !PStrCaseEqual(*lists.names + strings[i], name))
      continue;
    platform::StoreBig16(*lists.menu + items[i], 0);
    platform::StoreBig32(*lists.menu + items[i] + 4, 0);
    const int32 length = (*lists.names)[strings[i]];
    const uInt8 empty = 0;
    if (const MgErr err = Splice(lists.names, strings[i], 1 + length, &empty, 1)) return err;
    strings = NameOffsets(lists.names);
    changed = true;
  }
  // Cut everything after the last item still in use.
  int32 keep = int32(items.size());
  while (keep > 0 && ItemId(lists.menu, items[size_t(keep - 1)]) == 0) --keep;
  if (keep < int32(items.size())) {
    if (const MgErr err = AZSetHandleSize(lists.menu, keep == 0 ? kPaletteHeaderSize : items[size_t(keep)]))
      return err;
    platform::StoreBig16(*lists.menu + 2, uInt16(keep));
    if (keep == 0) platform::StoreBig16(*lists.menu, 0);
    changed = true;
  }
  if (keep < int32(strings.size())) {
    if (const MgErr err = AZSetHandleSize(lists.names, keep == 0 ? 4 : strings[size_t(keep)])) return err;
    platform::StoreBig32(*lists.names, uInt32(keep));
    changed = true;
  }
  if (!changed) return kErrNone;
  if (const MgErr err = RChanged(lists.menu)) return err;
  return RChanged(lists.names);
}

}  // namespace

MgErr ExistsPALMEntry(ResRefnum library, ConstPStr name, uInt32 fileType, int32 *exists) {
  if (!exists) {
    DWarn("null return pointer rexists passed into ExistsPALMEntry!");
    return kErrArg;
  }
  *exists = 0;
  if (!IsPaletteType(fileType)) {
    DInternalWarn("invalid fileType: %d passed to ExistsPALMEntry", int32(fileType));
    return kErrArg;
  }
  if (!name) return kErrArg;
  UHandle names = nullptr;
  if (const MgErr err = RGet(library, kLibPaletteNamesType, PaletteIdOf(fileType), &names)) return err;
  for (int32 at : NameOffsets(names))
    if (PStrCaseEqual(*names + at, name)) *exists = 1;
  return kErrNone;
}

MgErr RenamePALMEntry(ResRefnum library, uInt32 fileType, ConstPStr oldName, ConstPStr newName) {
  if (!IsPaletteType(fileType)) {
    DInternalWarn("invalid fileType: %d passed to RenamePALMEntry", int32(fileType));
    return kErrArg;
  }
  if (!oldName || !newName) return kErrArg;
  UHandle names = nullptr;
  if (const MgErr err = RGet(library, kLibPaletteNamesType, PaletteIdOf(fileType), &names)) return err;
  if (const MgErr err = RepairCount(names)) return err;
  for (int32 at : NameOffsets(names)) {
    if (!PStrCaseEqual(*names + at, oldName)) continue;
    if (const MgErr err = Splice(names, at, 1 + (*names)[at], newName, 1 + newName[0])) return err;
    return RChanged(names);
  }
  return kErrArg;
}

MgErr AddPALMEntry(ResRefnum library, int32 entryId, uInt32 fileType, ConstPStr name) {
  if (!IsPaletteType(fileType) || !name) return kErrArg;
  const bool isVI = fileType == kLibFileVI;
  const uInt8 *text = isVI ? kVIItemText : kControlItemText;
  PaletteLists lists;
  if (const MgErr err = GetLists(library, PaletteIdOf(fileType), &lists)) return err;
  std::vector<int32> items;
  if (const MgErr err = ItemOffsets(lists.menu, &items)) return err;
  int16 columns = 0, count = 0;
  if (const MgErr err = PaletteHeader(*lists.menu, AZGetHandleSize(lists.menu), &columns, &count)) return err;

  // The item: the first empty slot, else a new one at the end.
  int32 index = 0;
  while (index < int32(items.size()) && ItemId(lists.menu, items[size_t(index)]) != 0) ++index;
  int32 at = 0, oldSize = 0;
  if (index < int32(items.size())) {
    at = items[size_t(index)];
    oldSize = PaletteItemSize((*lists.menu)[at + 8]);
  } else {
    at = AZGetHandleSize(lists.menu);
    if (columns < kMaxAutoColumns && columns >= count) ++columns;
    ++count;
  }
  std::vector<uInt8> item(size_t(PaletteItemSize(text[0])), 0);
  platform::StoreBig16(item.data(), uInt16(entryId));
  item[3] = uInt8(isVI ? kPaletteKindVI : kPaletteKindControl);
  platform::StoreBig32(item.data() + 4, uInt32(kPaletteItemAddedTag));
  std::memcpy(item.data() + 8, text, size_t(1 + text[0]));
  if (const MgErr err = Splice(lists.menu, at, oldSize, item.data(), int32(item.size()))) return err;
  while (int32(columns) * columns < count) ++columns;
  platform::StoreBig16(*lists.menu, uInt16(columns));
  platform::StoreBig16(*lists.menu + 2, uInt16(count));

  // The name at the item's index of the string list.
  if (const MgErr err = RepairCount(lists.names)) return err;
  std::vector<int32> strings = NameOffsets(lists.names);
  const uInt8 empty = 0;
  while (int32(strings.size()) < index) {
    if (const MgErr err = Splice(lists.names, AZGetHandleSize(lists.names), 0, &empty, 1)) return err;
    strings.push_back(AZGetHandleSize(lists.names) - 1);
  }
  const bool append = index == int32(strings.size());
  const int32 where = append ? AZGetHandleSize(lists.names) : strings[size_t(index)];
  const int32 replaced = append ? 0 : 1 + (*lists.names)[where];
  if (const MgErr err = Splice(lists.names, where, replaced, name, 1 + name[0])) return err;
  platform::StoreBig32(*lists.names, uInt32(NameOffsets(lists.names).size()));
  if (const MgErr err = RChanged(lists.menu)) return err;
  return RChanged(lists.names);
}

MgErr RmvPALMEntry(ResRefnum library, ConstPStr name) {
  if (!name) return kErrArg;
  for (int32 id : {kLibPaletteControls, kLibPaletteVIs})
    if (const MgErr err = RemoveFromLists(library, id, name)) return err;
  return kErrNone;
}

MgErr ArchiveSetEntryPalmFlags(ResRefnum library, uInt32 fileType, ConstPStr name, uInt8 set, uInt8 clear,
                               uInt8 *oldFlags) {
  if (oldFlags) *oldFlags = 0;
  if (!name) return kErrArg;
  PaletteLists lists;
  std::vector<int32> items;
  MgErr err = GetLists(library, fileType == kLibFileVI ? kLibPaletteVIs : kLibPaletteControls, &lists);
  if (err == kErrNone) err = ItemOffsets(lists.menu, &items);
  if (err == kErrNone) {
    const int32 index = FindTaggedItem(lists.menu, items, lists.names, name);
    if (index >= 0) {
      uInt8 &flags = (*lists.menu)[items[size_t(index)] + 2];
      if (oldFlags) *oldFlags = flags;
      const uInt8 changed = uInt8((flags | set) & ~clear);
      if (changed != flags) {
        flags = changed;
        err = RChanged(lists.menu);
      }
    }
  }
  if (err != kErrNone) DPrintf("ArchiveSetEntryPalmFlags got error %ld", long(err));
  return err;
}
