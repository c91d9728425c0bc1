// The in-place compression and expansion of a picture's bitmaps.
//
// The picture is walked record by record from its length word. A record
// that changes size is rewritten in one step: the records after it are
// moved (down before shrinking the handle, up after growing it) so they
// follow the new record directly, then the new fields, colour table and
// pixels or PNG bytes are written over the old data. Everything that can
// fail (encoding, decoding, growing the handle) happens before the first
// byte of the picture changes, so a failure leaves the record whole.
//
// A compressed record: P = -(PNG bytes), the rect, depth and colours as
// before, the count field and (when it is not 0) the flags word, then the
// PNG (whose palette stands for the colour table) and a padding byte when
// the PNG's length is odd.
#include "draw/pictures/picture_bitmap_compress.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "draw/codecs/png_codec.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_png.h"
#include "draw/pictures/picture_record_read.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/memory.h"

namespace {
constexpr int32 kBitmapFields = 24;  // P, rect, depth, two colours, count field
constexpr int32 kDefaultTableFlags = 0x8000;

void PutBig16(uInt8 *at, int32 v) { platform::StoreBig16(at, uInt16(v)); }
void PutBig32(uInt8 *at, int32 v) { platform::StoreBig32(at, uInt32(v)); }

int32 HandleSize(UHandle h) { return IAnyZoneSize(h); }
MgErr ResizeHandle(UHandle h, int32 size) {
  return AZIsHandle(h) ? AZSetHandleSize(h, size) : DSSetHandleSize(h, size);
}

// Depths the PNG writer takes.
bool EncodableDepth(int32 depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 24 || depth == 32;
}

// The walk's view of the picture.
struct BitmapWalk {
  UHandle picture;
  int32 base;    // offset of the length word
  int32 length;  // of the records
  int32 End() const { return base + kPictLengthWord + length; }
};

// Moves the bytes from `from` to the end of the handle so they start at
// `to`.
void MoveTail(UHandle h, int32 from, int32 to, int32 handleSize) {
  std::memmove(*h + to, *h + from, size_t(handleSize - from));
}

// Replaces a record's data of oldSize bytes at dataAt by newSize bytes:
// the records after it move, the handle changes size. 0, or 2 with the
// picture unchanged.
MgErr ResizeRecord(BitmapWalk &walk, int32 dataAt, int32 oldSize, int32 newSize) {
  const int32 handleSize = HandleSize(walk.picture);
  const int32 oldEnd = dataAt + oldSize, newEnd = dataAt + newSize;
  if (newSize <= oldSize) {
    MoveTail(walk.picture, oldEnd, newEnd, handleSize);
    (void)ResizeHandle(walk.picture, handleSize - (oldSize - newSize));
  } else {
    if (ResizeHandle(walk.picture, handleSize + (newSize - oldSize)) != kErrNone) return kErrMemFull;
    MoveTail(walk.picture, oldEnd, newEnd, handleSize);
  }
  PutBig32(*walk.picture + dataAt - 4, newSize);
  walk.length += newSize - oldSize;
  // The length word is kept current: the records after this one are read
  // through it.
  std::memcpy(*walk.picture + walk.base, &walk.length, kPictLengthWord);
  return kErrNone;
}

// A reader standing on the record at offset (from the handle's start).
bool RecordAt(const BitmapWalk &walk, int32 offset, PictRecordReader *out) {
  *out = PictRecordReader(*walk.picture + walk.base, HandleSize(walk.picture) - walk.base);
  return out->At(offset - walk.base);
}

MgErr CompressRecord(BitmapWalk &walk, int32 at, const PictBitmap &bitmap, int32 dataSize) {
  PictRecordReader record(nullptr, 0);
  if (!RecordAt(walk, at, &record)) return kErrNone;
  UHandle png = nullptr;
  int32 pngSize = 0, newSize = 0;
  MgErr err = CompressZRBitmap(record, &png, &pngSize, &newSize);
  if (err == kErrNone) {
    newSize = (newSize + 1) & ~1;
    if (newSize < dataSize) {
      const int32 dataAt = at + kPictRecordHeader;
      (void)ResizeRecord(walk, dataAt, dataSize, newSize);
      uInt8 *data = *walk.picture + dataAt;
      PutBig32(data, -pngSize);
      std::memcpy(data + bitmap.dataOffset, *png, size_t(pngSize));
      if (bitmap.dataOffset + pngSize < newSize) data[newSize - 1] = 0;
    } else {
      DPrintf(
          "Compressed image is larger than original...keeping uncompressed original.  compressed Size = %d, "
          "original Size = %d",
          int(newSize), int(dataSize));
    }
  }
  if (png) AZDisposeHandle(png);
  return err;
}

// Raises the decoder's error; returns 2 when the handle cannot grow.
MgErr ExpandRecord(BitmapWalk &walk, int32 at, const PictBitmap &bitmap, int32 dataSize) {
  // Decoded from a copy: the handle may move while it decodes.
  const std::vector<uInt8> pngBytes(bitmap.pixels, bitmap.pixels + bitmap.pixelBytes);
  DecompressedPNG decoded(pngBytes.data(), int32(pngBytes.size()));
  int32 countField = bitmap.countField;
  const int32 count = countField ? countField + 1 : 0;
  if (count != decoded.colourCount && bitmap.depth != 1) {
    DInternalWarn("Color table sizes do not match");
    // A table of one entry has no stored form: none is kept.
    countField = decoded.colourCount > 1 ? decoded.colourCount - 1 : 0;
  }
  // A stored count the PNG's palette does not cover (a one-bit record's)
  // keeps only what the palette holds.
  if (countField && countField + 1 > decoded.colourCount)
    countField = decoded.colourCount > 1 ? decoded.colourCount - 1 : 0;
  const int32 entries = countField ? countField + 1 : 0;
  const int64_t newSize64 = kBitmapFields + (entries ? entries * 8 + 2 : 0) + int64_t(decoded.pixelSize);
  if (newSize64 > INT32_MAX - HandleSize(walk.picture)) ZR_THROW(kErrMemFull, "expanded picture too large");
  const int32 newSize = int32(newSize64);
  const int32 dataAt = at + kPictRecordHeader;
  if (newSize <= dataSize)
    DPrintf("CompressDecompressZRPictBitMaps:: decompressed image is smaller than compressed one?");
  if (const MgErr err = ResizeRecord(walk, dataAt, dataSize, newSize)) return err;
  uInt8 *data = *walk.picture + dataAt;
  PutBig32(data, decoded.pixelSize);
  // The rect's size and the depth are the pixels' own, as playback takes
  // them from the PNG.
  PutBig16(data + 8, bitmap.bounds.top + decoded.height);
  PutBig16(data + 10, bitmap.bounds.left + decoded.width);
  PutBig16(data + 12, decoded.depth);
  PutBig16(data + 22, countField);
  uInt8 *pixels = data + kBitmapFields;
  if (entries) {
    PutBig16(data + 24, bitmap.countField ? bitmap.tableFlags : kDefaultTableFlags);
    uInt8 *table = data + kBitmapFields + 2;
    for (int32 i = 0; i < entries; ++i) {
      const ColorSpec &c = decoded.colourTable[i];
      PutBig16(table + 8 * i, c.value);
      PutBig16(table + 8 * i + 2, c.red);
      PutBig16(table + 8 * i + 4, c.green);
      PutBig16(table + 8 * i + 6, c.blue);
    }
    pixels = table + 8 * entries;
  }
  std::memcpy(pixels, decoded.pixels, size_t(decoded.pixelSize));
  return kErrNone;
}

MgErr WalkBitmaps(BitmapWalk &walk, bool compress) {
  int32 at = walk.base + kPictLengthWord;
  while (at < walk.End()) {
    const uInt8 *block = *walk.picture;
    int32 dataSize = -1;
    if (walk.End() - at >= kPictRecordHeader) dataSize = int32(platform::LoadBig32(block + at + 2));
    if (dataSize < 0 || dataSize > walk.End() - at - kPictRecordHeader) {
      DWarn("CompressDecompressBitMapsInZRPict: opcode's datasize larger than the picture's data...");
      return kErrArg;
    }
    const int32 opcode = platform::LoadBig16(block + at);
    PictRecordReader record(nullptr, 0);
    PictBitmap bitmap{};
    if (opcode == kOpCopyBits && RecordAt(walk, at, &record) && PictReadBitmap(record, &bitmap)) {
      MgErr err = kErrNone;
      if (compress && !bitmap.png && bitmap.pixelBytes > 0 && EncodableDepth(bitmap.depth))
        err = CompressRecord(walk, at, bitmap, dataSize);
      else if (!compress && bitmap.png)
        err = ExpandRecord(walk, at, bitmap, dataSize);
      if (err) return err;
      dataSize = int32(platform::LoadBig32(*walk.picture + at + 2));
    }
    at += kPictRecordHeader + dataSize;
  }
  return kErrNone;
}
}  // namespace

MgErr CompressZRBitmap(const PictRecordReader &record, UHandle *png, int32 *pngSize, int32 *newDataSize) {
  PictBitmap bitmap{};
  if (record.opcode() != kOpCopyBits || !PictReadBitmap(record, &bitmap) || bitmap.png || !png) {
    DWarn("CompressZRBitmap doesn't understand this image");
    return kErrArg;
  }
  std::vector<DColor> colours;
  try {
    if (bitmap.colourCount == 0 && bitmap.depth == 1) {
      colours = {DValidColor(bitmap.back, nullptr, 0xFFFFFF), DValidColor(bitmap.fore, nullptr, 0x000000)};
    } else if (bitmap.colourCount) {
      colours.resize(size_t(bitmap.colourCount));
      for (int32 i = 0; i < bitmap.colourCount; ++i) {
        const uInt8 *entry = bitmap.colourTable + 8 * i;
        colours[size_t(i)] = DColor(entry[2]) << 16 | DColor(entry[4]) << 8 | entry[6];
      }
    }
  } catch (const std::bad_alloc &) {
    if (bitmap.depth == 1)
      DWarn("CompressZRBitmap:  unable to allocate argbColorTable (depth =1) for compression");
    else
      DWarn("CompressZRBitmap:  unable to allocate argbColorTable for compression size = %d", int(bitmap.colourCount));
    return kErrMemFull;
  }
  if (!*png && !(*png = AZNewHandle(size_t(record.size())))) return kErrMemFull;
  const int32 width = bitmap.bounds.right - bitmap.bounds.left, height = bitmap.bounds.bottom - bitmap.bounds.top;
  int32 bytes = 0;
  if (ZRImageDataToPNGHandle(*png, -1, width, height, bitmap.depth, bitmap.pixels,
                             colours.empty() ? nullptr : colours.data(), int32(colours.size()), &bytes)) {
    DWarn("CompressZRBitmap:  Error calling pngLibrary colorTableSize = %d, pngSize = %d", int(colours.size()),
          int(bytes));
    return kErrArg;
  }
  if (bytes > record.size())
    DPrintf("CompressZRBitMaps: *pngSize = %d larger than dataSize = %d", int(bytes), int(record.size()));
  *pngSize = bytes;
  *newDataSize = bitmap.dataOffset + bytes;
  return kErrNone;
}

MgErr CompressDecompressBitMapsInZRPict(UHandle picture, int32 lengthOffset, int32 compress, int32 *newLength) {
  if (!picture || !*picture) {
    DWarn("CompressDecompressBitMapsInZRPict:  handle is NULL");
    return kErrArg;
  }
  const int32 size = HandleSize(picture);
  if (lengthOffset < 0 || lengthOffset > size - kPictLengthWord) return kErrArg;
  BitmapWalk walk{picture, lengthOffset, 0};
  std::memcpy(&walk.length, *picture + lengthOffset, kPictLengthWord);
  // A length word past the handle is read as what the handle holds.
  walk.length = std::clamp(walk.length, 0, size - lengthOffset - kPictLengthWord);
  MgErr err = kErrNone;
  try {
    err = WalkBitmaps(walk, compress != 0);
  } catch (...) {
    err = ZRCurrentExceptionError();
  }
  std::memcpy(*picture + lengthOffset, &walk.length, kPictLengthWord);
  if (newLength) *newLength = walk.length;
  return err;
}
