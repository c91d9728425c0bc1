// Rows of device-independent bitmaps to pixels and back, at every depth:
// indices into the colour table at 1, 4 and 8 bits (the leftmost pixel in
// the high bits of a byte), fields named by masks at 16 and 32 bits
// (little-endian words), bytes B, G, R at 24 bits. A field narrower than 8
// bits widens by repeating its bits (5 bits c: c << 3 | c >> 2); a wider
// one keeps its top 8 bits.
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
struct Field {
  int shift, width;
};

Field FieldOf(uint32_t mask) { return {__builtin_ctz(mask), __builtin_popcount(mask)}; }

uint32_t Widen(uint32_t value, int width) {
  if (width >= 8) return value >> (width - 8);
  uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = out << width | value;
    filled += width;
  }
  return out >> (filled - 8);
}

uint32_t Narrow(uint32_t channel, int width) { return width >= 8 ? channel << (width - 8) : channel >> (8 - width); }

struct Fields {
  explicit Fields(const DibFormat &f)
      : red(FieldOf(f.masks[0])), green(FieldOf(f.masks[1])), blue(FieldOf(f.masks[2])) {}
  uint32_t Decode(uint32_t word) const {
    return Widen(word >> red.shift & ((uint64_t(1) << red.width) - 1), red.width) << 16 |
           Widen(word >> green.shift & ((uint64_t(1) << green.width) - 1), green.width) << 8 |
           Widen(word >> blue.shift & ((uint64_t(1) << blue.width) - 1), blue.width);
  }
  uint32_t Encode(uint32_t pixel) const {
    return Narrow(pixel >> 16 & 0xFF, red.width) << red.shift | Narrow(pixel >> 8 & 0xFF, green.width) << green.shift |
           Narrow(pixel & 0xFF, blue.width) << blue.shift;
  }
  Field red, green, blue;
};

// The nearest table entry, remembering the last pixel asked: rows repeat
// their colours.
class NearestEntry {
 public:
  explicit NearestEntry(const DibFormat &f) : f_(f) {}
  uint32_t operator()(uint32_t pixel) {
    if (!known_ || pixel != last_) {
      last_ = pixel;
      index_ = uint32_t(NearestIndex(f_.colours, pixel, [&](int i) { return f_.table[i]; }));
      known_ = true;
    }
    return index_;
  }

 private:
  const DibFormat &f_;
  bool known_ = false;
  uint32_t last_ = 0, index_ = 0;
};
}  // namespace

void DecodeDibRow(const DibFormat &f, const uint8_t *row, int first, int count, uint32_t *out) {
  switch (f.bitCount) {
    case 1:
    case 4:
    case 8: {
      const int bits = f.bitCount, perByte = 8 / bits, lowMask = (1 << bits) - 1;
      for (int i = 0; i < count; ++i) {
        const int x = first + i;
        const int shift = 8 - bits - (x % perByte) * bits;
        out[i] = f.table[row[x / perByte] >> shift & lowMask];
      }
      return;
    }
    case 16: {
      const Fields fields(f);
      for (int i = 0; i < count; ++i) {
        const uint8_t *p = row + 2 * size_t(first + i);
        out[i] = fields.Decode(uint32_t(p[0] | p[1] << 8));
      }
      return;
    }
    case 24:
      for (int i = 0; i < count; ++i) {
        const uint8_t *p = row + 3 * size_t(first + i);
        out[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
      return;
    default: {
      const Fields fields(f);
      for (int i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, row + 4 * size_t(first + i), 4);
        out[i] = fields.Decode(word);
      }
    }
  }
}

void EncodeDibRow(const DibFormat &f, const uint32_t *pixels, int count, uint8_t *row) {
  std::memset(row, 0, f.rowBytes);
  switch (f.bitCount) {
    case 1:
    case 4:
    case 8: {
      NearestEntry nearest(f);
      const int bits = f.bitCount, perByte = 8 / bits;
      for (int x = 0; x < count; ++x)
        row[x / perByte] |= uint8_t(nearest(pixels[x] & 0xFFFFFF) << (8 - bits - (x % perByte) * bits));
      return;
    }
    case 16: {
      const Fields fields(f);
      for (int x = 0; x < count; ++x) {
        const uint32_t word = fields.Encode(pixels[x]);
        row[2 * x] = uint8_t(word);
        row[2 * x + 1] = uint8_t(word >> 8);
      }
      return;
    }
    case 24:
      for (int x = 0; x < count; ++x) {
        row[3 * x] = uint8_t(pixels[x]);
        row[3 * x + 1] = uint8_t(pixels[x] >> 8);
        row[3 * x + 2] = uint8_t(pixels[x] >> 16);
      }
      return;
    default: {
      const Fields fields(f);
      for (int x = 0; x < count; ++x) {
        const uint32_t word = fields.Encode(pixels[x]);
        std::memcpy(row + 4 * size_t(x), &word, 4);
      }
    }
  }
}
}  // namespace platform::gdi_detail
