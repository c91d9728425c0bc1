// Writing a whole resource file into memory as an image (the same bytes a
// file would hold), and reserving disk space ahead of a large update.
#include <algorithm>
#include <cstring>
#include <new>

#include "files/resources/rsrc_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"

using namespace rsrc;
using platform::StoreBig32;

namespace {
constexpr int32 kZeroBlock = 10240;
}  // namespace

// Works in two passes over the entries: the first checks that every resource is loaded and adds up
// the sizes, the second copies the bytes. The lock is held across both, so the sizes still match.
MgErr ZRResFile::WriteImage(UHandle *image) {
  if (!image) return kErrArg;
  *image = nullptr;
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  if (!HasResources()) {
    // A file without resources is its header alone.
    UHandle h = AZNewHClr(kHeaderSize);
    if (!h) return kErrMemFull;
    // The header is built in machine order and then swapped to the stored order.
    MakeEmptyHeader(*h, FileType(), Creator());
    SwapHeader(*h);
    *image = h;
    return kErrNone;
  }
  // 64 bits wide, so the sum cannot wrap before it is compared with INT32_MAX.
  uInt64 total = 0;
  bool allLoaded = true;
  ForEachEntry([&](int32, int32 entry) {
    ResHolder *h = HolderAt(entry);
    if (!h || !h->data() || !h->data()->data()) {
      allLoaded = false;
      return;
    }
    // For 5 bytes of data this adds 12: the length word, the data and 3 bytes of padding.
    total += ItemSize(uInt32(h->data()->Size()));
  });
  if (!allLoaded) return kErrArg;
  const int32 mapLength = MapLength();
  if (kHeaderSize + total + mapLength > uInt64(INT32_MAX)) return kErrMemFull;
  // The handle comes zeroed, which is why the padding is never written below.
  UHandle h = AZNewHClr(size_t(kHeaderSize + total + mapLength));
  if (!h) return kErrMemFull;
  uInt8 *out = *h;
  uInt32 offset = 0;
  ForEachEntry([&](int32, int32 entry) {
    DataHolder *d = HolderAt(entry)->data();
    const uInt32 n = uInt32(d->Size());
    StoreBig32(out + kHeaderSize + offset, n);
    if (n) std::memcpy(out + kHeaderSize + offset + 4, d->Pointer(), n);
    // Offsets count from the start of the data section: items of 5 and 8 bytes get 0 and 12, and
    // the map then starts at 32 + 24 = 56. They go into the live map, from which the image's map
    // is copied.
    Store32(MapBytes() + entry + kRefDataOffset, offset);
    Store32(MapBytes() + entry + kRefAttrs, Load32(MapBytes() + entry + kRefAttrs) & ~uInt32(kResChanged));
    offset += ItemSize(n);
  });
  uInt8 *map = MapBytes();
  Store32(map + kHdrDataOffset, kHeaderSize);
  Store32(map + kHdrDataSize, uInt32(total));
  Store32(map + kHdrMapOffset, uInt32(kHeaderSize + total));
  Store32(map + kHdrMapSize, uInt32(mapLength));
  uInt8 *storedMap = out + kHeaderSize + total;
  // MapToStored swaps in place and zeroes the holder words, so it must run on the copy; the live
  // map keeps its machine order and its holders.
  std::memcpy(storedMap, map, size_t(mapLength));
  MapToStored(storedMap, mapLength);
  // The map begins with a header copy, by now in stored order, so it serves as the file's header
  // unchanged.
  std::memcpy(out, storedMap, kHeaderSize);
  *image = h;
  return kErrNone;
}

MgErr ZRResFile::PreAlloc(int32 count) {
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  if (!map_ || (FileAttrs() & kResFileReadOnly)) {
    DPrintf("Tried to call RPreAllocFile on a readonly file");
    return kErrDenied;
  }
  if (io_->IsImage() || count == 0) return kErrNone;
  if (count < 0) return kErrArg;
  int32 length = 0;
  MgErr err = io_->Length(&length);
  if (err != kErrNone) return err;
  if (int64_t(length) + count > INT32_MAX) return kErrDiskFull;
  uInt8 *zeros = new (std::nothrow) uInt8[size_t(std::max(count, kZeroBlock))]();
  if (!zeros) return kErrMemFull;
  // The zeros go after the current end, so existing content is untouched and the file grows by
  // count bytes.
  err = io_->WriteAt(uInt32(length), count, zeros);
  if (err == kErrNone) err = io_->Flush();
  delete[] zeros;
  // A failed write or flush may leave the file longer, so its old length is restored; the first
  // error is still the one returned.
  if (err != kErrNone) (void)io_->SetEOF(length);
  return err;
}
