// Writing a resource file's changes back: the data section is compacted in
// place and the map and header rewritten, so that the file ends as header,
// items back to back from offset 32, map, nothing after it.
//
// The file stays readable at every step, whatever write fails. The items
// that move, and the new ones, are first written past everything the file
// holds, with a map that describes the file in that state; only when that
// map is on disk does the header switch to it. Then the items are copied
// down to their final places (which no live map refers to any more), the
// final map follows them, the header switches again and the file is cut.
// The longest run of unchanged items at the start of the data section
// never moves and is never rewritten.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "files/resources/rsrc_internal.h"
#include "platform/big_endian.h"
#include "zr/memory.h"

using namespace rsrc;
using platform::LoadBig32;
using platform::StoreBig32;

namespace {
constexpr int32 kSmallItem = 4096;
}  // namespace

class RsrcUpdater {
 public:
  explicit RsrcUpdater(ZRResFile &file) : f_(file), io_(file.io_) {}
  MgErr Run();

 private:
  struct Item {
    int32 entry;
    uInt32 oldOffset;
    uInt32 length;  // n, the data's length
    const uInt8 *bytes;  // loaded data, or NULL to copy from the file
  };

  MgErr WriteEmpty();
  MgErr CollectItems(std::vector<Item> *items, uInt32 *keep);
  MgErr WriteItemFromMemory(uInt32 at, const Item &item);
  MgErr CopyItem(uInt32 from, uInt32 to, uInt32 size);
  // Writes the map with the given item offsets at mapAt, then its header
  // at 0, and makes the map in memory say the same.
  MgErr CommitMap(const std::vector<Item> &items, uInt32 firstOffset, uInt32 dataSize);

  ZRResFile &f_;
  ResFileIO *io_;
};

MgErr RsrcUpdater::WriteEmpty() {
  uInt8 header[kHeaderSize];
  std::memcpy(header, f_.MapBytes(), kHeaderSize);
  Store32(header + kHdrMapOffset, kHeaderSize);
  Store32(header + kHdrMapSize, 0);
  Store32(header + kHdrDataOffset, kHeaderSize);
  Store32(header + kHdrDataSize, 0);
  SwapHeader(header);
  MgErr err = io_->WriteAt(0, kHeaderSize, header);
  if (err == kErrNone) err = io_->SetEOF(kHeaderSize);
  if (err == kErrNone) err = io_->Flush();
  return err;
}

MgErr RsrcUpdater::CollectItems(std::vector<Item> *items, uInt32 *keep) {
  const uInt8 *map = f_.MapBytes();
  const uInt64 dataStart = Load32(map + kHdrDataOffset);
  const uInt64 dataSize = Load32(map + kHdrDataSize);
  std::vector<Item> unchanged, changed;
  f_.ForEachEntry([&](int32, int32 entry) {
    ResHolder *h = f_.HolderAt(entry);
    DataHolder *d = h ? h->data() : nullptr;
    Item item{entry, Load32(map + entry + kRefDataOffset), 0, nullptr};
    if (d && d->data()) {
      item.bytes = d->Pointer();
      item.length = uInt32(d->Size());
    }
    (Load32(map + entry + kRefAttrs) & kResChanged ? changed : unchanged).push_back(item);
  });
  std::stable_sort(unchanged.begin(), unchanged.end(),
                   [](const Item &a, const Item &b) { return a.oldOffset < b.oldOffset; });
  int32 fileLength = 0;
  MgErr err = io_->Length(&fileLength);
  if (err != kErrNone) return err;
  // Unchanged items that are not loaded are copied from the file: their
  // length words are read and checked here.
  auto stored = [&](Item &item) -> MgErr {
    if (dataSize < uInt64(item.oldOffset) + 4) return kErrEOF;
    uInt8 word[4];
    const MgErr readErr = io_->ReadAt(uInt32(dataStart + item.oldOffset), 4, word);
    if (readErr != kErrNone) return readErr;
    const uInt64 n = LoadBig32(word);
    if (dataSize < item.oldOffset + n + 4) return kErrEOF;
    if (dataStart + item.oldOffset + 4 + n > uInt64(fileLength)) return kErrNotResFile;
    item.length = uInt32(n);
    return kErrNone;
  };
  // Items stay in place only where the data section already starts at 32.
  uInt32 position = 0;
  size_t kept = 0;
  for (; dataStart == kHeaderSize && kept < unchanged.size() && unchanged[kept].oldOffset == position; ++kept) {
    Item probe = unchanged[kept];
    if (stored(probe) != kErrNone) break;
    position += ItemSize(probe.length);
  }
  *keep = position;
  for (size_t i = kept; i < unchanged.size(); ++i) {
    if (!unchanged[i].bytes && (err = stored(unchanged[i])) != kErrNone) return err;
    items->push_back(unchanged[i]);
  }
  for (Item &item : changed) {
    if (!item.bytes) {
      // A changed resource that is not loaded (its bit set through its
      // attributes): its data comes from memory like the others.
      if ((err = f_.LoadEntry(item.entry)) != kErrNone) return err;
      DataHolder *d = f_.HolderAt(item.entry)->data();
      item.bytes = d->Pointer();
      item.length = uInt32(d->Size());
    }
    items->push_back(item);
  }
  return kErrNone;
}

MgErr RsrcUpdater::WriteItemFromMemory(uInt32 at, const Item &item) {
  const uInt32 size = ItemSize(item.length);
  if (!item.bytes) {
    // Copied from its old place in the file, padding included.
    return CopyItem(Load32(f_.MapBytes() + kHdrDataOffset) + item.oldOffset, at, size);
  }
  uInt8 word[4];
  StoreBig32(word, item.length);
  static const uInt8 zeros[4] = {0, 0, 0, 0};
  const int32 pad = int32(size - 4 - item.length);
  if (size <= uInt32(kSmallItem)) {
    uInt8 buffer[kSmallItem];
    std::memcpy(buffer, word, 4);
    if (item.length) std::memcpy(buffer + 4, item.bytes, item.length);
    std::memset(buffer + 4 + item.length, 0, size_t(pad));
    return io_->WriteAt(at, int32(size), buffer);
  }
  MgErr err = io_->WriteAt(at, 4, word);
  if (err == kErrNone) err = io_->WriteAt(at + 4, int32(item.length), item.bytes);
  if (err == kErrNone && pad > 0) err = io_->WriteAt(at + 4 + item.length, pad, zeros);
  return err;
}

MgErr RsrcUpdater::CopyItem(uInt32 from, uInt32 to, uInt32 size) {
  uInt8 *buffer = new (std::nothrow) uInt8[size]();
  if (!buffer) return kErrMemFull;
  // Length word and data; the padding is written as zeros.
  uInt8 word[4];
  MgErr err = io_->ReadAt(from, 4, word);
  const uInt32 n = LoadBig32(word);
  if (err == kErrNone && uInt64(n) + 4 > size) err = kErrEOF;
  if (err == kErrNone) err = io_->ReadAt(from, int32(n + 4), buffer);
  if (err == kErrNone) err = io_->WriteAt(to, int32(size), buffer);
  delete[] buffer;
  return err;
}

MgErr RsrcUpdater::CommitMap(const std::vector<Item> &items, uInt32 firstOffset, uInt32 dataSize) {
  const int32 mapLength = f_.MapLength();
  const uInt32 mapAt = kHeaderSize + dataSize;
  UHandle stored = nullptr;
  if (AZNewHandleFromPtr(f_.MapBytes(), &stored, mapLength) != kErrNone || !stored) return kErrMemFull;
  uInt8 *map = *stored;
  uInt32 offset = firstOffset;
  for (const Item &item : items) {
    Store32(map + item.entry + kRefDataOffset, offset);
    Store32(map + item.entry + kRefAttrs, Load32(map + item.entry + kRefAttrs) & ~uInt32(kResChanged));
    offset += ItemSize(item.length);
  }
  Store32(map + kHdrMapOffset, mapAt);
  Store32(map + kHdrMapSize, uInt32(mapLength));
  Store32(map + kHdrDataOffset, kHeaderSize);
  Store32(map + kHdrDataSize, dataSize);
  // In machine order this is what the map in memory becomes on success.
  UHandle machine = nullptr;
  MgErr err = AZNewHandleFromPtr(map, &machine, mapLength);
  if (err == kErrNone && !machine) err = kErrMemFull;
  if (err == kErrNone) {
    MapToStored(map, mapLength);
    err = io_->WriteAt(mapAt, mapLength, map);
    if (err == kErrNone) err = io_->Flush();
    if (err == kErrNone) err = io_->WriteAt(0, kHeaderSize, map);
    if (err == kErrNone) err = io_->Flush();
  }
  if (err == kErrNone) {
    // Holders stay where they are; only offsets, bits and the header copy
    // change.
    uInt8 *live = f_.MapBytes();
    for (const Item &item : items) {
      std::memcpy(live + item.entry + kRefDataOffset, *machine + item.entry + kRefDataOffset, 4);
      std::memcpy(live + item.entry + kRefAttrs, *machine + item.entry + kRefAttrs, 4);
    }
    std::memcpy(live + kHdrMapOffset, *machine + kHdrMapOffset, 16);
  }
  if (machine) AZDisposeHandle(machine);
  AZDisposeHandle(stored);
  return err;
}

MgErr RsrcUpdater::Run() {
  if (!f_.HasResources()) return WriteEmpty();
  std::vector<Item> items;
  uInt32 keep = 0;
  MgErr err = kErrNone;
  try {
    err = CollectItems(&items, &keep);
  } catch (const std::bad_alloc &) {
    err = kErrMemFull;
  }
  if (err != kErrNone) return err;
  uInt64 moved = 0;
  for (const Item &item : items) moved += ItemSize(item.length);
  const uInt64 total = keep + moved;
  const int32 mapLength = f_.MapLength();
  int32 fileLength = 0;
  if ((err = io_->Length(&fileLength)) != kErrNone) return err;
  // Past the end of the file and of the final layout, on a 4-byte step.
  const uInt64 aside = (std::max<uInt64>(uInt64(fileLength), kHeaderSize + total + mapLength) + 3) & ~uInt64(3);
  if (aside + moved + mapLength > uInt64(INT32_MAX)) return kErrDiskFull;

  uInt32 at = uInt32(aside);
  for (const Item &item : items) {
    if ((err = WriteItemFromMemory(at, item)) != kErrNone) return err;
    at += ItemSize(item.length);
  }
  if ((err = CommitMap(items, uInt32(aside - kHeaderSize), uInt32(aside - kHeaderSize + moved))) != kErrNone)
    return err;

  at = uInt32(aside);
  uInt32 to = kHeaderSize + keep;
  for (const Item &item : items) {
    const uInt32 size = ItemSize(item.length);
    if ((err = CopyItem(at, to, size)) != kErrNone) return err;
    at += size;
    to += size;
  }
  if ((err = CommitMap(items, keep, uInt32(total))) != kErrNone) return err;
  return io_->SetEOF(int32(kHeaderSize + total + mapLength));
}

MgErr ZRResFile::Update() {
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  if (!map_ || !(FileAttrs() & kResFileChanged) || io_->IsImage()) return kErrNone;
  const MgErr err = RsrcUpdater(*this).Run();
  if (err == kErrNone) SetFileAttrWord(FileAttrs() & ~kResFileChanged);
  return err;
}
