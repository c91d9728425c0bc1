// Device-independent bitmaps and pictures made of them: a packed DIB read
// from a BMP file becomes a picture of one bitmap record; a bitmap becomes
// a packed DIB through the screen. See picture_files.h.
//
// Bitmap record (opcode 29, numbers big-endian): i32 pixel byte count;
// bounds {0, 0, height, width}; i16 depth; i32 0; i32 0x00FFFFFF; i16
// colour count - 1 (0 without a table); with a table an i16 0 and one
// entry {0, red, green, blue} of 16-bit components (8-bit value x 257) a
// colour; then the rows, top row first: 1- to 8-bit rows padded to 16
// bits, 24-bit rows of width x 3 bytes R, G, B.
#include <cstring>
#include <vector>

#include "draw/codecs/picture_files.h"
#include "draw/codecs/png_chunk_check.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_records.h"
#include "platform/big_endian.h"
#include "platform/little_endian.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/memory.h"

namespace {
// Says that the data has an unknown header or an unsupported depth of 16 or 32, apart from kErrArg
// for a known kind with bad contents.
constexpr MgErr kDIBNotThisKind = 16;
constexpr int32 kDIBCoreHeader = 12, kDIBInfoHeader = 40;
// Bytes before the colour table: 4 for the pixel count, 8 for the bounds, 2 for the depth, 4 and 4
// for the two constants and 2 for the colour count, 24 in all.
constexpr int32 kDIBRecordFixed = 24;
constexpr uInt32 kDIBRecordWhite = 0x00FFFFFF;

// DIB rows are padded to 4 bytes and record rows of 1 to 8 bits to 2, so the two lengths can
// differ. A 1-bit row 9 pixels wide takes 4 bytes in the DIB and 2 in the record; a 24-bit row 5
// wide takes 16 and 15.
int32 DIBSourceRowBytes(int32 width, int32 depth) { return int32((int64_t(width) * depth + 31) / 32 * 4); }
int32 PictDIBRowBytes(int32 width, int32 depth) {
  return depth == 24 ? width * 3 : int32((int64_t(depth) * width + 15) / 16 * 2);
}

// A picture image of the record's data (pixels of pixelBytes, table of
// colourCount entries read from `table`, entries of entryBytes B, G, R).
MgErr MakeBitmapPicture(ImageID *out, int32 depth, int32 width, int32 height, const uInt8 *pixels, int32 pixelBytes,
                        int32 colourCount, const uInt8 *table, int32 entryBytes) {
  *out = 0;
  const int32 tableBytes = colourCount ? 2 + 8 * colourCount : 0;
  // For a 1-bit picture of 9 x 2 pixels this is 4 bytes of pixels + 24 fixed + 18 for the table of
  // two colours (2 + 8 x 2), 46 in all.
  const int32 recordSize = pixelBytes + kDIBRecordFixed + tableBytes;
  UHandle picture = AZNewHClr(size_t(recordSize) + kPictLengthWord + kPictRecordHeader);
  if (!picture) return kErrMemFull;
  // The length counts the record header and data but not the length word itself. It is copied in
  // the machine's byte order, unlike the big-endian record after it.
  const int32 length = recordSize + kPictRecordHeader;
  std::memcpy(*picture, &length, kPictLengthWord);
  uInt8 *record = *picture + kPictLengthWord;
  platform::StoreBig16(record, kOpCopyBits);
  platform::StoreBig32(record + 2, uInt32(recordSize));
  uInt8 *d = record + kPictRecordHeader;
  platform::StoreBig32(d, uInt32(pixelBytes));
  // The narrowing to 16 bits loses nothing because both callers have passed width and height
  // through PictureSizeFits first.
  const int16 fields[5] = {0, 0, int16(height), int16(width), int16(depth)};
  for (int32 i = 0; i < 5; ++i) platform::StoreBig16(d + 4 + 2 * i, uInt16(fields[i]));
  platform::StoreBig32(d + 14, 0);
  platform::StoreBig32(d + 18, kDIBRecordWhite);
  platform::StoreBig16(d + 22, uInt16(colourCount ? colourCount - 1 : 0));
  uInt8 *at = d + kDIBRecordFixed;
  if (colourCount) {
    platform::StoreBig16(at, 0);
    at += 2;
    for (int32 i = 0; i < colourCount; ++i, at += 8) {
      const uInt8 *c = table + i * entryBytes;
      platform::StoreBig16(at, 0);
      // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 0xFF
      // becomes 0xFFFF, full intensity. The source order B, G, R is turned round here; a fourth
      // source byte is not read.
      platform::StoreBig16(at + 2, uInt16(c[2] * 257));
      platform::StoreBig16(at + 4, uInt16(c[1] * 257));
      platform::StoreBig16(at + 6, uInt16(c[0] * 257));
    }
  }
  std::memcpy(at, pixels, size_t(pixelBytes));
  // From here each failure must undo what came before it: the picture handle, then the slot as
  // well. Index 0 means that no slot was free.
  const int32 index = IAllocImageSlot();
  if (!index) {
    AZDisposeHandle(picture);
    return kErrNoImageRecord;
  }
  const UHandle info = AZNewHClr(sizeof(PictInfo));
  if (!info) {
    IFreeImageSlot(index);
    AZDisposeHandle(picture);
    return kErrMemFull;
  }
  auto *pict = reinterpret_cast<PictInfo *>(*info);
  pict->bounds = Rect{0, 0, int16(height), int16(width)};
  pict->depth = depth;
  pict->toolCount = 0;
  ImageEntry *entry = ISlot(index);
  entry->flags = kImageOwned;
  entry->kind = kPictureImage;
  // The entry now holds both handles, so this function no longer disposes of them.
  entry->words[0] = reinterpret_cast<uintptr_t>(picture);
  entry->words[1] = reinterpret_cast<uintptr_t>(info);
  entry->words[2] = entry->words[3] = 0;
  *out = ImageID(index);
  return kErrNone;
}

// Keeps both sides within the record's 16-bit bounds and the pixels within kMaxImageBytes. The
// product is taken in 64 bits because 32767 x 3 x 32767 is about 3.2 billion, more than an int32
// holds.
bool PictureSizeFits(int32 width, int32 height, int32 depth) {
  return width > 0 && height > 0 && width <= 0x7FFF && height <= 0x7FFF &&
         int64_t(PictDIBRowBytes(width, depth)) * height <= int64_t(kMaxImageBytes);
}
}  // namespace

// Takes rows already in the record's layout: top row first, with the record's padding. The pixels
// and table are copied, so the caller keeps its buffers. Table entries are 3 bytes with a core
// header and 4 otherwise.
MgErr IDIBBitsToPict(ImageID *out, int32 depth, int32 width, int32 height, const uInt8 *pixels, int32 colourCount,
                     const uInt8 *colourTable, bool coreHeader) {
  if (!out) return kErrArg;
  *out = 0;
  if (!pixels || !PictureSizeFits(width, height, depth) || colourCount < 0 || colourCount > 256 ||
      (colourCount && !colourTable))
    return kErrArg;
  return MakeBitmapPicture(out, depth, width, height, pixels, PictDIBRowBytes(width, depth) * height, colourCount,
                           colourTable, coreHeader ? 3 : 4);
}

MgErr IRGBPixelsToPict(ImageID *out, int32 width, int32 height, const uInt8 *rgb) {
  if (!out) return kErrArg;
  *out = 0;
  if (!rgb || !PictureSizeFits(width, height, 24)) return kErrArg;
  // RGB rows have no padding and no table, so the entry size passed last is not used.
  return MakeBitmapPicture(out, 24, width, height, rgb, width * 3 * height, 0, nullptr, 4);
}

// Checks the header, repacks the rows into the record's layout and leaves the building of the
// picture to IDIBBitsToPict. On each failure *out stays 0.
MgErr DIBToDSIM(ImageID *out, const uInt8 *dib, int32 size) {
  if (!out) return kErrArg;
  *out = 0;
  if (!dib || size < 4) return kDIBNotThisKind;
  // The header's first field is its own size, and that alone selects the layout: 12 for 16-bit
  // sizes, 40 for 32-bit ones.
  const uInt32 headerSize = platform::LoadLittle32(dib);
  int32 width = 0, height = 0, depth = 0;
  bool core = false;
  if (headerSize == uInt32(kDIBCoreHeader) && size >= kDIBCoreHeader) {
    core = true;
    // These fields are read as unsigned, so a core bitmap never has a negative height and is
    // always stored bottom row first.
    width = platform::LoadLittle16(dib + 4);
    height = platform::LoadLittle16(dib + 6);
    depth = platform::LoadLittle16(dib + 10);
  } else if (headerSize == uInt32(kDIBInfoHeader) && size >= kDIBInfoHeader) {
    width = int32(platform::LoadLittle32(dib + 4));
    height = int32(platform::LoadLittle32(dib + 8));
    depth = platform::LoadLittle16(dib + 14);
    if (platform::LoadLittle32(dib + 16) != 0) {
      DPrintf("DIBToDSIM:  we don't support loading compressed .BMPs");
      return kErrArg;
    }
  } else {
    DPrintf("What kind of bitmap is this???");
    return kDIBNotThisKind;
  }
  if (depth == 16 || depth == 32) {
    DPrintf("GetBitmap: unsupported depth --> d=%d", int(depth));
    return kDIBNotThisKind;
  }
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) {
    DPrintf("DIBToDSIM: bad depth --> d=%d", int(depth));
    return kErrArg;
  }
  // A negative height stores the rows top-down.
  const bool topDown = height < 0;
  // INT32_MIN has no positive counterpart in an int32, so it becomes 0, which the size check below
  // refuses.
  if (topDown) height = height == INT32_MIN ? 0 : -height;
  if (!PictureSizeFits(width, height, depth)) return kErrArg;
  // The table is taken at full size for the depth. At 8 bits that is 256 entries: 1024 bytes after
  // a 40-byte header, so the rows start at 1064, or 768 bytes after a core header, so they start
  // at 780.
  const int32 colours = depth == 24 ? 0 : 1 << depth;
  const int64_t tableBytes = int64_t(colours) * (core ? 3 : 4);
  const int32 sourceRow = DIBSourceRowBytes(width, depth);
  const int64_t bitsAt = int64_t(headerSize) + tableBytes;
  // This check covers every read from the table and rows below, padding of the last row included.
  // The sum is 64-bit so that it cannot wrap.
  if (bitsAt + int64_t(sourceRow) * height > size) {
    DPrintf("DIBToDSIM: the bits are shorter than the rows");
    return kErrArg;
  }
  const uInt8 *table = dib + headerSize;
  const uInt8 *bits = dib + bitsAt;
  const int32 rowBytes = PictDIBRowBytes(width, depth);
  std::vector<uInt8> pixels;
  try {
    pixels.assign(size_t(rowBytes) * size_t(height), 0);
  } catch (...) {
    return kErrMemFull;
  }
  for (int32 y = 0; y < height; ++y) {
    // Bottom-up files are flipped here: with a height of 3, row 0 of the picture comes from stored
    // row 2.
    const uInt8 *from = bits + size_t(topDown ? y : height - 1 - y) * size_t(sourceRow);
    uInt8 *to = pixels.data() + size_t(y) * size_t(rowBytes);
    if (depth == 24) {
      for (int32 x = 0; x < width; ++x)
        to[3 * x] = from[3 * x + 2], to[3 * x + 1] = from[3 * x + 1], to[3 * x + 2] = from[3 * x];
    } else {
      // Only the record's row length is copied, which drops the extra DIB padding: 2 of 4 bytes
      // for a 1-bit row 9 wide.
      const int32 copied = rowBytes < sourceRow ? rowBytes : sourceRow;
      std::memcpy(to, from, size_t(copied));
      // A set bit then marks the file's colour 0.
      if (depth == 1)
        for (int32 i = 0; i < rowBytes; ++i) to[i] = uInt8(~to[i]);
    }
  }
  return IDIBBitsToPict(out, depth, width, height, pixels.data(), colours, colours ? table : nullptr, core);
}

// Describes an uncompressed bitmap; the fields left at zero mean no compression and a full colour
// table. A positive height means that the bottom row comes first.
void IFillBitmapInfoHeader(platform::BITMAPINFOHEADER *out, int32 width, int32 height, int32 depth) {
  std::memset(out, 0, sizeof *out);
  // Depths are rounded up to one that a DIB can have, so 2 becomes 4 and 12 becomes 16.
  const int32 bits = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : depth <= 16 ? 16 : depth <= 24 ? 24 : 32;
  // Each branch gives a multiple of 4 bytes. Three 16-bit pixels take 6 bytes, padded to 8; 32-bit
  // rows need no padding.
  int64_t rowBytes = 0;
  if (bits == 16)
    rowBytes = (2 * int64_t(width) + 3) / 4 * 4;
  else if (bits == 32)
    rowBytes = 4 * int64_t(width);
  else
    rowBytes = (int64_t(width) * bits + 31) / 32 * 4;
  out->biSize = kDIBInfoHeader;
  out->biWidth = width;
  out->biHeight = height;
  out->biPlanes = 1;
  out->biBitCount = uint16_t(bits);
  out->biSizeImage = uInt32(int64_t(height) * rowBytes);
}
