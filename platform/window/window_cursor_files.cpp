// Cursor (".cur") and icon (".ico") files read into cursors.
//
// A file (little-endian throughout) starts with a 6-byte header {u16 0,
// u16 type: 1 icon, 2 cursor, u16 count} and a directory of count 16-byte
// entries {u8 width (0: 256), u8 height, u8 colours, u8 0, u16 planes or
// the hot spot's x, u16 bits a pixel or its y, u32 bytes, u32 offset}.
// Each entry's bytes are either a PNG stream or a device-independent
// bitmap: a 40-byte information header whose height counts two images,
// the colour image (XOR) and then the one-bit AND mask, both stored bottom
// row first with rows padded to 32 bits, the colour table (4 bytes an
// entry) between header and rows for 1, 4 and 8 bits a pixel.
//
// A pixel whose AND bit is clear shows its colour; one whose AND bit is
// set is transparent when its colour is black and inverts what lies below
// otherwise. A 32-bit image whose alpha bytes are not all 0 is drawn by
// its alpha instead, its mask ignored.
//
// Every offset and size is checked against the bytes held before it is
// read; an entry's sides are limited to kMaxCursorSide.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/little_endian.h"
#include "platform/window/cursor.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace cursor_files {
namespace {
constexpr size_t kDirHeader = 6, kDirEntry = 16, kInfoHeader = 40;
constexpr size_t kMaxFileBytes = 16u << 20;  // far above any cursor file
constexpr uint16_t kIconFile = 1, kCursorFile = 2;
constexpr int kPreferredSide = 32;

struct DirEntry {
  int width, height, bits;
  int hotX, hotY;
  uint32_t bytes, offset;
};

uint32_t Premultiplied(uint32_t alpha, uint32_t r, uint32_t g, uint32_t b) {
  return alpha << 24 | (r * alpha / 255) << 16 | (g * alpha / 255) << 8 | (b * alpha / 255);
}

bool IsPng(const uint8_t *p, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(p, kSignature, 8) == 0;
}

// A PNG entry through libpng's simplified reader, as premultiplied pixels.
bool ReadPngEntry(const uint8_t *p, size_t size, CursorImage *out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, p, size)) return false;
  if (image.width < 1 || image.width > uint32_t(kMaxCursorSide) || image.height < 1 ||
      image.height > uint32_t(kMaxCursorSide)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba;
  try {
    rgba.resize(PNG_IMAGE_SIZE(image));
    out->pixels.resize(size_t(image.width) * image.height);
  } catch (const std::bad_alloc &) {
    png_image_free(&image);
    return false;
  }
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (size_t i = 0; i < out->pixels.size(); ++i)
    out->pixels[i] = Premultiplied(rgba[4 * i + 3], rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
  out->width = int32_t(image.width);
  out->height = int32_t(image.height);
  return true;
}

// A bitmap entry: colours by the AND mask, or by alpha for a 32-bit image
// that carries any.
bool ReadBitmapEntry(const uint8_t *p, size_t size, CursorImage *out) {
  if (size < kInfoHeader || LoadLittle32(p) < kInfoHeader) return false;
  const uint32_t headerBytes = LoadLittle32(p);
  const int32_t width = int32_t(LoadLittle32(p + 4)), doubled = int32_t(LoadLittle32(p + 8));
  const uint16_t planes = LoadLittle16(p + 12), bits = LoadLittle16(p + 14);
  const uint32_t compression = LoadLittle32(p + 16), used = LoadLittle32(p + 32);
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (width < 1 || width > kMaxCursorSide || doubled < 2 || doubled > 2 * kMaxCursorSide || doubled % 2) return false;
  const int32_t height = doubled / 2;
  const uint32_t tableMax = bits <= 8 ? 1u << bits : 0;
  if (used > tableMax) return false;
  const uint32_t colours = used ? used : tableMax;
  const uint64_t tableAt = headerBytes;
  const uint64_t colourRow = (uint64_t(width) * bits + 31) / 32 * 4, maskRow = (uint64_t(width) + 31) / 32 * 4;
  const uint64_t rowsAt = tableAt + uint64_t(colours) * 4, maskAt = rowsAt + colourRow * uint64_t(height);
  if (maskAt + maskRow * uint64_t(height) > size) return false;
  const uint8_t *table = p + tableAt;
  try {
    out->pixels.assign(size_t(width) * size_t(height), 0);
    out->inverts.assign(size_t(width) * size_t(height), 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  bool anyAlpha = false;
  if (bits == 32) {
    for (int32_t y = 0; y < height && !anyAlpha; ++y)
      for (int32_t x = 0; x < width && !anyAlpha; ++x) anyAlpha = p[rowsAt + colourRow * uint64_t(y) + 4 * x + 3] != 0;
  }
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom first.
    const uint8_t *row = p + rowsAt + colourRow * uint64_t(height - 1 - y);
    const uint8_t *mask = p + maskAt + maskRow * uint64_t(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t r = 0, g = 0, b = 0, a = 255;
      if (bits <= 8) {
        const uint32_t bit = uint32_t(x) * bits;
        const uint32_t index = row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
        if (index < colours) r = table[4 * index + 2], g = table[4 * index + 1], b = table[4 * index];
      } else {
        const uint8_t *px = row + size_t(x) * (bits / 8);
        b = px[0], g = px[1], r = px[2];
        if (bits == 32) a = px[3];
      }
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      if (anyAlpha) {
        out->pixels[at] = Premultiplied(a, r, g, b);
        continue;
      }
      const bool andSet = mask[x / 8] >> (7 - x % 8) & 1;
      if (!andSet) {
        out->pixels[at] = Premultiplied(255, r, g, b);
      } else if (r | g | b) {
        out->pixels[at] = 0xFF000000u;  // shown black, see CreateCursor
        out->inverts[at] = 1;
      }
    }
  }
  out->width = width;
  out->height = height;
  return true;
}

// The entry taken: the 32 x 32 one of the most bits a pixel, else the
// first. False when the directory does not fit the bytes.
bool ChooseEntry(const uint8_t *p, size_t size, uint16_t type, uint16_t count, DirEntry *out) {
  if (count == 0 || kDirHeader + size_t(count) * kDirEntry > size) return false;
  int best = -1, bestBits = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t *e = p + kDirHeader + size_t(i) * kDirEntry;
    const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const int bits = type == kIconFile ? LoadLittle16(e + 6) : 0;
    if (w == kPreferredSide && h == kPreferredSide && bits > bestBits) best = i, bestBits = bits;
  }
  const uint8_t *e = p + kDirHeader + size_t(best < 0 ? 0 : best) * kDirEntry;
  out->width = e[0] ? e[0] : 256;
  out->height = e[1] ? e[1] : 256;
  out->hotX = type == kCursorFile ? LoadLittle16(e + 4) : -1;
  out->hotY = type == kCursorFile ? LoadLittle16(e + 6) : -1;
  out->bytes = LoadLittle32(e + 8);
  out->offset = LoadLittle32(e + 12);
  return out->offset <= size && out->bytes <= size - out->offset;
}
}  // namespace
}  // namespace cursor_files

HCURSOR CreateCursorFromFileBytes(const uint8_t *bytes, size_t size, int *error) {
  using namespace cursor_files;
  int ignored = 0;
  int &err = error ? *error : ignored;
  err = kCursorErrBadData;
  if (!bytes || size < kDirHeader || LoadLittle16(bytes) != 0) return 0;
  const uint16_t type = LoadLittle16(bytes + 2), count = LoadLittle16(bytes + 4);
  if (type != kIconFile && type != kCursorFile) return 0;
  DirEntry entry{};
  if (!ChooseEntry(bytes, size, type, count, &entry)) return 0;
  const uint8_t *data = bytes + entry.offset;
  CursorImage image;
  const bool read = IsPng(data, entry.bytes) ? ReadPngEntry(data, entry.bytes, &image)
                                             : ReadBitmapEntry(data, entry.bytes, &image);
  if (!read) return 0;
  // An icon points with its centre; a cursor's hot spot outside its image
  // is taken as the centre too.
  image.hotSpot = POINT{image.width / 2, image.height / 2};
  if (entry.hotX >= 0 && entry.hotX < image.width && entry.hotY >= 0 && entry.hotY < image.height)
    image.hotSpot = POINT{entry.hotX, entry.hotY};
  const HCURSOR cursor = window_detail::AddMadeCursor(std::move(image));
  if (cursor) err = 0;
  return cursor;
}

HCURSOR LoadCursorFromFile(const char *fileName, int *error) {
  using namespace cursor_files;
  int ignored = 0;
  int &err = error ? *error : ignored;
  err = kCursorErrMissing;
  if (!fileName) return 0;
  const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno == ENOENT || errno == ENOTDIR ? kCursorErrMissing : kCursorErrUnreadable;
    return 0;
  }
  struct stat st {};
  std::vector<uint8_t> bytes;
  err = kCursorErrUnreadable;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxFileBytes) {
    try {
      bytes.resize(size_t(st.st_size));
    } catch (const std::bad_alloc &) {
      close(fd);
      return 0;
    }
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got == bytes.size()) err = 0;
  } else if (uint64_t(st.st_size) > kMaxFileBytes) {
    err = kCursorErrBadData;
  }
  close(fd);
  if (err) return 0;
  return CreateCursorFromFileBytes(bytes.data(), bytes.size(), error);
}
}  // namespace platform
