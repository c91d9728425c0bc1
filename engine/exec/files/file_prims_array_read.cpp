// Arrays read from a byte-stream file. Elements of a fixed flat size are
// read as one block and unflattened in memory as the array's flat form;
// elements of a variable flat size are unflattened one at a time from the
// file. Counts larger than the file can hold never allocate beyond it.
#include "exec/files/file_prims_array_read.h"

#include <algorithm>
#include <vector>

#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {
// Blocks above this size are sized from the bytes left in the file first.
constexpr int64 kCheckedBlock = 0x100000;

int64 BytesLeft(File file) {
  int32 position = 0, end = 0;
  if (FMTell(file, &position) != kErrNone || FGetEOF(file, &end) != kErrNone) return 0;
  return end > position ? end - position : 0;
}

void PutBigEndian32(uInt8 *p, int32 v) {
  const uInt32 u = uInt32(v);
  p[0] = uInt8(u >> 24), p[1] = uInt8(u >> 16), p[2] = uInt8(u >> 8), p[3] = uInt8(u);
}

// Bytes of the flat block of n elements (packed Booleans: bits in 16-bit
// words, one padded row per innermost run).
struct BlockShape {
  int32 flatSize;  // bytes per element; 0 for packed Booleans
  int64 Bytes(int32 dims, const int32 *sizes) const {
    if (flatSize) return int64(ArrayNumElts(dims, sizes)) * flatSize;
    return 2 * int64(PackedBoolWordCount(dims, sizes));
  }
  // Whole elements in n bytes.
  int64 Elements(int64 bytes) const { return flatSize ? bytes / flatSize : bytes / 2 * 16; }
};

MgErr ReadFixed(File file, const TypeDesc *arrayType, const TypeDesc *element, int32 dims, std::vector<int32> sizes,
                int32 flags, UHandle *array) {
  BlockShape shape{0};
  if (!((flags & kFlatOld450) && TDCode(element) == TypeCode::Boolean)) {
    std::vector<uInt8> zero(size_t(DataSize(element)) + 1, 0);
    shape.flatSize = FlatSizeFlags(element, zero.data(), flags);
    if (shape.flatSize <= 0) return kErrArg;
  }
  bool ended = false;
  const int32 total = ArrayNumElts(dims, sizes.data());
  const bool toEnd = dims == 1 && sizes[0] == -1;
  int64 bytes = total < 0 ? -1 : shape.Bytes(dims, sizes.data());
  if (toEnd || total < 0 || bytes < 0 || BitLength(total) + BitLength(shape.flatSize ? shape.flatSize : 1) > 30 ||
      bytes > kCheckedBlock) {
    const int64 left = BytesLeft(file);
    const int64 fits = shape.Elements(left);
    if (toEnd || total < 0 || bytes < 0 || fits < total) {
      ended = true;  // reading to the end, or clipped: end of file either way
      const int32 have = int32(std::min<int64>(fits, kMaxArrayBytes));
      if (dims == 1)
        sizes[0] = have;
      else
        RectangularizeSizes(dims, sizes.data(), have);
      bytes = shape.Bytes(dims, sizes.data());
    }
  }
  const int64 header = 4 * int64(dims);
  if (bytes < 0 || header + bytes > kMaxArrayBytes) return kErrMemFull;
  std::vector<uInt8> flat;
  try {
    flat.resize(size_t(header + bytes));
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
  int32 actual = 0;
  const MgErr readErr = FMRead(file, int32(bytes), &actual, flat.data() + header);
  if (readErr != kErrNone && readErr != kErrEOF) return readErr;
  if (actual < bytes) {
    const int64 have = std::min<int64>(shape.Elements(actual), ArrayNumElts(dims, sizes.data()));
    const int64 used = shape.flatSize ? have * shape.flatSize : (have + 15) / 16 * 2;
    if (used < actual) (void)FMSeek(file, int32(used - actual), kSeekFromCurrent);
    RectangularizeSizes(dims, sizes.data(), int32(have));
    // The bytes past those kept are zero: the missing elements read as zeros.
    const int64 padded = shape.Bytes(dims, sizes.data());
    std::fill(flat.begin() + header + used, flat.end(), uInt8(0));
    flat.resize(size_t(header + std::max(padded, used)), 0);
    ended = true;
  }
  for (int32 i = 0; i < dims; ++i) PutBigEndian32(flat.data() + 4 * i, sizes[size_t(i)]);
  const int32 size = int32(flat.size());
  if (UnflattenDataOrFree(flat.data(), 0, arrayType, array, size, flags) > size) return kErrBadData;
  return ended ? kErrEOF : kErrNone;
}

// Writes sizes that make the handle's element count n (the resizer counts
// the elements already there from them).
void SetFlatSizes(UHandle h, int32 dims, int32 n) {
  int32 *sizes = reinterpret_cast<int32 *>(*h);
  for (int32 i = 0; i < dims; ++i) sizes[i] = i == dims - 1 ? n : 1;
}

MgErr ReadVariable(File file, const TypeDesc *element, int32 dims, std::vector<int32> sizes, int32 flags,
                   UHandle *array) {
  const bool toEnd = dims == 1 && sizes[0] == -1;
  // Counts whose product passes 32 bits ask for more than any file holds:
  // the read goes to the end of the file and the array is made rectangular
  // from what it found, as for elements of a fixed size.
  const int32 product = ArrayNumElts(dims, sizes.data());
  const int32 wanted = toEnd || product < 0 ? 0x7FFFFFFF : product;
  const int32 eltSize = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  int32 position = 0;
  if (MgErr err = FMTell(file, &position)) return err;
  if (MgErr err = SetArraySizeFromTDPtr(element, dims, array, -1)) return err;
  SetFlatSizes(*array, dims, 0);
  int32 have = 0, capacity = 0, consumed = 0;
  MgErr err = kErrNone;
  {
    FileInputBuf source(file);
    ZRDataReader reader(&source, FlattenVersionOfFlags(flags), uInt8(flags & kFlatArraysVariable), &kBigEndianizer);
    while (have < wanted) {
      if (have == capacity) {
        capacity = std::min(wanted, capacity ? (capacity > 0x3FFFFFFF / 2 ? wanted : capacity * 2) : 1024);
        if ((err = SetArraySizeFromTDPtr(element, dims, array, capacity)) != kErrNone) break;
        SetFlatSizes(*array, dims, capacity);
      }
      if (reader.BytesLeft() <= 0) {
        err = kErrEOF;
        break;
      }
      reader.ReadData(element, **array + header + int64(have) * eltSize, 1);
      if ((err = reader.Error()) != kErrNone) {
        (void)ResetToDefaultData(element, **array + header + int64(have) * eltSize);
        if (err == kErrBadData || err == kErrFlatTooShort) err = kErrEOF;  // an element cut by the end of the file
        break;
      }
      ++have;
      consumed = reader.SourcePosition();
    }
  }
  // Back to just after the last whole element.
  (void)FMSeek(file, position + consumed, kSeekFromStart);
  if (err != kErrNone && err != kErrEOF) return err;
  if (have < wanted && !toEnd) {
    RectangularizeSizes(dims, sizes.data(), have);
    err = kErrEOF;
  } else if (toEnd) {
    sizes[0] = have;
    err = kErrEOF;
  }
  if (MgErr sized = SetArraySizeFromTDPtr(element, dims, array, ArrayNumElts(dims, sizes.data()))) {
    SetFlatSizes(*array, dims, capacity);  // the elements it holds stay counted
    return sized;
  }
  for (int32 i = 0; i < dims; ++i) reinterpret_cast<int32 *>(**array)[i] = sizes[size_t(i)];
  return err;
}
}  // namespace

void RectangularizeSizes(int32 dims, int32 *sizes, int32 have) {
  int64 inner = 1;
  for (int32 i = dims - 1; i >= 0; --i) {
    if (i == 0 || inner * sizes[i] >= have) {
      sizes[i] = int32((have + inner - 1) / inner);
      for (int32 j = 0; j < i; ++j) sizes[j] = 1;
      return;
    }
    inner *= sizes[i];
  }
}

MgErr CheckArrayReadElement(const TypeDesc *element) {
  if (TDCode(TDPSkipNames(element)) != TypeCode::Array) return kErrNone;
  DWarn("eltTDP cannot be of array type");
  return kErrArg;
}

MgErr ReadArrayFromFile(File file, const TypeDesc *arrayType, const int32 *counts, int32 flags, UHandle *array) {
  if (!array) {
    DWarn("NULL pointer passed in parameter dataPtr");
    return kErrArg;
  }
  if (!counts) {
    DWarn("NULL pointer passed in parameter 'dims'");
    return kErrArg;
  }
  const TypeDesc *type = arrayType ? TDPSkipNames(arrayType) : nullptr;
  if (!type || TDCode(type) != TypeCode::Array) return kErrArg;
  const TypeDesc *element = TDPSkipNames(TDPArrayElement(type));
  if (MgErr err = CheckArrayReadElement(element)) return err;
  const int32 dims = TDGetU16(type, 4);
  if (dims < 1) return kErrArg;
  std::vector<int32> sizes(counts, counts + dims);
  for (int32 s : sizes)
    if (dims > 1 ? s < 1 : s < -1) return kErrArg;
  if (TDHasHandles(element, 0)) return ReadVariable(file, element, dims, sizes, flags, array);
  return ReadFixed(file, arrayType, element, dims, sizes, flags, array);
}
