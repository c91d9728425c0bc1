// Image data and bitmap pictures: the flat image record of callers (pixel,
// mask and colour handles with bounds) becomes a picture of one bitmap
// record (opcode 29, or 40 with a mask), and the bitmap of such a picture
// becomes image data again or the bits of IGetZRPictBits.
//
// Bitmap record data (big-endian): 0 i32 pixel byte count P; 4 bounds Rect
// at the origin; 12 i16 depth; 14 i32 0; 18 i32 white; 22 i16 colour count
// - 1 (0 without a table); with a table 24 i16 0x8000 and 26 the entries
// {u16 0, u16 red, u16 green, u16 blue} (channels times 257); then the P
// bytes of pixels and, for opcode 40, the one-bit mask rows.
//
// Everything here comes from outside (VIs hand in image data, pictures are
// loaded from files): every count is checked against the rows the bounds
// and depth need and against the bytes that hold it before it is used.
#include <cstring>
#include <vector>

#include "draw/images/image_entries.h"
#include "draw/pictures/picture_records.h"
#include "zr/memory.h"

namespace {
using platform::LoadBig16;
using platform::LoadBig32;
using platform::StoreBig16;
using platform::StoreBig32;

constexpr int32 kBitsNoTable = 24;  // pixels after a record without a colour table
constexpr int32 kTableStart = 26;
constexpr int32 kColorSpecBytes = 8;
constexpr int32 kMaxColours = 256;
constexpr uInt16 kTableFlags = 0x8000;

int32 MaskRowBytes(int32 width) { return (width + 15) / 16 * 2; }

// Bytes of one pixel row of image data (depth 1 to 32).
int32 PixelRowBytes(int32 width, int32 depth) {
  if (depth <= 8) return (width * depth + 15) / 16 * 2;
  return width * (depth == 32 ? 4 : 3);
}

// The count word of a {i32 count, items} handle when the handle holds that
// many items of itemBytes; -1 otherwise.
int32 CheckedCount(UHandle h, int32 itemBytes) {
  const int32 size = IAnyZoneSize(h);
  if (size < 4) return -1;
  int32 count = 0;
  std::memcpy(&count, *h, 4);
  if (count < 0 || count > (size - 4) / itemBytes) return -1;
  return count;
}

// A bitmap record read and checked: where its parts lie in the data.
struct BitmapRecord {
  int32 pixelBytes = 0;
  Rect bounds{};
  int32 depth = 0;
  int32 colours = 0;  // 0: no table
  int32 pixelsAt = kBitsNoTable;
  int32 maskBytes = 0;
};

// The bitmap of a record of opcode 29 or 40; false for anything else and
// for a record whose counts do not lie within it. A table is present when
// the data holds more than header, pixels and mask (so that a table of one
// colour, whose count field is 0, is found too).
bool ReadBitmapRecord(const PictRecordReader &record, BitmapRecord *out) {
  const bool masked = record.opcode() == kOpCopyMaskedBits;
  if (!masked && record.opcode() != kOpCopyBits) return false;
  const int32 size = record.size();
  if (size < kBitsNoTable) return false;
  const uInt8 *data = record.data();
  BitmapRecord r;
  r.pixelBytes = int32(LoadBig32(data));
  r.bounds = Rect{int16(LoadBig16(data + 4)), int16(LoadBig16(data + 6)), int16(LoadBig16(data + 8)),
                  int16(LoadBig16(data + 10))};
  r.depth = int16(LoadBig16(data + 12));
  const int32 width = r.bounds.right - r.bounds.left, height = r.bounds.bottom - r.bounds.top;
  if (r.pixelBytes < 0 || r.depth < 1 || r.depth > 32 || width < 0 || height < 0) return false;
  if (masked) r.maskBytes = height * MaskRowBytes(width);
  const int64_t plain = int64_t(kBitsNoTable) + r.pixelBytes + r.maskBytes;
  if (plain > size) return false;
  if (plain != size) {
    r.colours = LoadBig16(data + 22) + 1;
    r.pixelsAt = kTableStart + kColorSpecBytes * r.colours;
    if (int64_t(r.pixelsAt) + r.pixelBytes + r.maskBytes > size) return false;
  }
  *out = r;
  return true;
}

// The first record of a picture image's handle.
bool FirstRecord(const ImageEntry *entry, PictRecordReader *records) {
  const UHandle picture = IHandleWord(entry, 0);
  if (!picture) return false;
  *records = PictRecordReader(*picture, IAnyZoneSize(picture));
  return records->Next();
}

// A new DS handle of {count, bytes}.
UHandle NewCounted(int32 count, const void *bytes, int32 byteCount) {
  UHandle h = DSNewHandle(size_t(byteCount) + 4);
  if (!h) return nullptr;
  std::memcpy(*h, &count, 4);
  if (byteCount) std::memcpy(*h + 4, bytes, size_t(byteCount));
  return h;
}
}  // namespace

MgErr IImageDataToPict(const ImageData *data, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  if (!data || !data->pixels) return kErrArg;
  const int32 width = data->right - data->left, height = data->bottom - data->top;
  if (width < 0 || height < 0 || data->depth < 1 || data->depth > 32) return kErrArg;
  const int32 pixelBytes = CheckedCount(data->pixels, 1);
  if (pixelBytes < int64_t(PixelRowBytes(width, data->depth)) * height) return kErrArg;
  int32 maskBytes = data->mask ? CheckedCount(data->mask, 1) : 0;
  if (maskBytes != 0) {
    const int32 needed = height * MaskRowBytes(width);
    if (maskBytes < needed) return kErrArg;
    maskBytes = needed;
  }
  const int32 colours = data->colors ? CheckedCount(data->colors, 4) : 0;
  if (colours < 0 || colours > kMaxColours) return kErrArg;

  const int32 pixelsAt = colours ? kTableStart + kColorSpecBytes * colours : kBitsNoTable;
  const int32 dataSize = pixelsAt + pixelBytes + maskBytes;
  UHandle picture = AZNewHClr(size_t(dataSize) + kPictLengthWord + kPictRecordHeader);
  if (!picture) return kErrMemFull;
  const int32 length = dataSize + kPictRecordHeader;
  std::memcpy(*picture, &length, kPictLengthWord);
  uInt8 *record = *picture + kPictLengthWord;
  StoreBig16(record, uInt16(data->mask && maskBytes ? kOpCopyMaskedBits : kOpCopyBits));
  StoreBig32(record + 2, uInt32(dataSize));
  uInt8 *d = record + kPictRecordHeader;
  StoreBig32(d, uInt32(pixelBytes));
  const int16 fields[5] = {0, 0, int16(height), int16(width), int16(data->depth)};
  for (int32 i = 0; i < 5; ++i) StoreBig16(d + 4 + 2 * i, uInt16(fields[i]));
  StoreBig32(d + 18, kImageWhite);
  if (colours) {
    StoreBig16(d + 22, uInt16(colours - 1));
    StoreBig16(d + 24, kTableFlags);
    for (int32 i = 0; i < colours; ++i) {
      uInt32 c = 0;
      std::memcpy(&c, *data->colors + 4 + 4 * i, 4);
      uInt8 *entry = d + kTableStart + kColorSpecBytes * i;
      StoreBig16(entry + 2, uInt16((c >> 16 & 0xFF) * 257));
      StoreBig16(entry + 4, uInt16((c >> 8 & 0xFF) * 257));
      StoreBig16(entry + 6, uInt16((c & 0xFF) * 257));
    }
  }
  std::memcpy(d + pixelsAt, *data->pixels + 4, size_t(pixelBytes));
  if (maskBytes) std::memcpy(d + pixelsAt + pixelBytes, *data->mask + 4, size_t(maskBytes));
  const Rect bounds{0, 0, int16(height), int16(width)};
  const MgErr err = ICreatePict(0, &bounds, data->depth, picture, kImageAZPict, out);
  if (err != kErrNone) AZDisposeHandle(picture);
  return err;
}

MgErr IPictToImageData(ImageID picture, ImageData *data) {
  if (!data) return kErrArg;
  if (picture == 0) return kErrNone;
  const ImageEntry *entry = IValidEntry(picture);
  if (entry->kind != kPictureImage) return kErrNone;
  PictRecordReader records(nullptr, 0);
  BitmapRecord bitmap;
  if (!FirstRecord(entry, &records) || !ReadBitmapRecord(records, &bitmap)) return kErrArg;
  const PictInfo info = entry->words[1] ? *IPictInfoOf(entry) : PictInfo{};

  std::vector<uInt32> table(size_t(bitmap.colours));
  for (int32 i = 0; i < bitmap.colours; ++i) {
    const uInt8 *spec = records.data() + kTableStart + kColorSpecBytes * i;
    table[size_t(i)] = uInt32(spec[2]) << 16 | uInt32(spec[4]) << 8 | spec[6];
  }
  UHandle colours = bitmap.colours ? NewCounted(bitmap.colours, table.data(), 4 * bitmap.colours) : nullptr;
  const uInt8 *pixels = records.data() + bitmap.pixelsAt;
  UHandle bits = NewCounted(bitmap.pixelBytes, pixels, bitmap.pixelBytes);
  UHandle mask = bitmap.maskBytes || records.opcode() == kOpCopyMaskedBits
                     ? NewCounted(bitmap.maskBytes, pixels + bitmap.pixelBytes, bitmap.maskBytes)
                     : nullptr;
  if ((bitmap.colours && !colours) || !bits || (records.opcode() == kOpCopyMaskedBits && !mask)) {
    for (UHandle h : {colours, bits, mask})
      if (h) (void)DSDisposeHandle(h);
    return kErrMemFull;
  }
  *data = ImageData{
      0, info.depth, bits, mask, colours, info.bounds.left, info.bounds.top, info.bounds.right, info.bounds.bottom};
  return kErrNone;
}

MgErr IGetZRPictBits(ImageID picture, UHandle bits) {
  const ImageEntry *entry = IValidEntry(picture);
  if (entry->kind != kPictureImage) return kErrNone;
  const UHandle handle = IHandleWord(entry, 0);
  if (!bits || !handle || bits == handle || !DSIsHandle(bits)) return kErrArg;
  PictRecordReader records(*handle, IAnyZoneSize(handle));
  while (records.Next()) {
    if (records.opcode() != kOpCopyBits) continue;
    BitmapRecord bitmap;
    if (!ReadBitmapRecord(records, &bitmap)) return kErrArg;
    const int32 rows = bitmap.bounds.bottom - bitmap.bounds.top + 1;
    const int32 width = int32(int64_t(bitmap.pixelBytes) * 8 / rows / bitmap.depth);
    if (DSSetHandleSize(bits, bitmap.pixelBytes + 8) != kErrNone) return kErrMemFull;
    std::memcpy(*bits, &rows, 4);
    std::memcpy(*bits + 4, &width, 4);
    std::memcpy(*bits + 8, records.data() + bitmap.pixelsAt, size_t(bitmap.pixelBytes));
    return kErrNone;
  }
  return kErrArg;
}
