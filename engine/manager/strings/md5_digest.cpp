// MD5 as RFC 1321 defines it: 64-byte blocks, four rounds of sixteen
// steps, lengths and digest in little-endian order.
#include "manager/strings/md5.h"

#include <cstring>

#include "zr/memory.h"

namespace {

// Indexed by the running step 0 to 63, not restarted for each round.
constexpr uInt32 kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Shift amounts per round, four per round repeated.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, because shifting by 32 is undefined; the table above stays within 4 to 23.
constexpr uInt32 RotateLeft(uInt32 x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so neither host byte order nor alignment matters: 78 56 34 12 loads as
// 0x12345678.
uInt32 LoadLittle32(const uInt8 *p) { return uInt32(p[0]) | uInt32(p[1]) << 8 | uInt32(p[2]) << 16 | uInt32(p[3]) << 24; }

void StoreLittle32(uInt8 *p, uInt32 v) {
  p[0] = uInt8(v);
  p[1] = uInt8(v >> 8);
  p[2] = uInt8(v >> 16);
  p[3] = uInt8(v >> 24);
}

void Transform(uInt32 state[4], const uInt8 block[64]) {
  uInt32 x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittle32(block + 4 * i);
  uInt32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uInt32 f;
    int k;
    switch (round) {
      case 0: f = (b & c) | (~b & d); k = i; break;
      // Each round reads all sixteen words once in its own order; here i = 16, 17, 18 picks words
      // 1, 6, 11.
      case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
    }
    // Computed before the variables shift along, as it needs the old a and an f made from the old
    // b, c and d.
    const uInt32 rotated = RotateLeft(a + f + kSines[i] + x[k], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5Context *context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->bitCount[0] = context->bitCount[1] = 0;
}

void MD5Update(MD5Context *context, const uInt8 *bytes, uInt32 length) {
  // Bytes waiting in the buffer: 800 bits are 100 bytes, which leaves 36.
  uInt32 used = (context->bitCount[0] >> 3) & 63;
  const uInt32 low = context->bitCount[0] + (length << 3);
  // A sum smaller than before means the low word wrapped. The three bits lost by length << 3 are
  // added to the high word below.
  if (low < context->bitCount[0]) context->bitCount[1]++;
  context->bitCount[0] = low;
  context->bitCount[1] += length >> 29;

  uInt32 offset = 0;
  // With 60 bytes waiting and 100 arriving, 4 fill the buffer, one block is hashed straight from
  // the input, and the last 32 are kept.
  if (used + length >= 64) {
    const uInt32 fill = 64 - used;
    MoveBlock(bytes, context->buffer + used, int32(fill));
    Transform(context->state, context->buffer);
    for (offset = fill; offset + 64 <= length; offset += 64) Transform(context->state, bytes + offset);
    used = 0;
  }
  MoveBlock(bytes + offset, context->buffer + used, int32(length - offset));
}

void MD5Final(uInt8 digest[16], MD5Context *context) {
  // The length is saved first because MD5Update also counts the padding.
  uInt8 lengthBytes[8];
  StoreLittle32(lengthBytes, context->bitCount[0]);
  StoreLittle32(lengthBytes + 4, context->bitCount[1]);
  // 0x80, then zeros up to 56 bytes modulo 64, then the bit length.
  static const uInt8 kPadding[64] = {0x80};
  const uInt32 used = (context->bitCount[0] >> 3) & 63;
  // Adds 1 to 64 bytes: 55 waiting needs 1, while 56 needs 64 and spills into another block. The 8
  // length bytes then complete a block, so nothing stays buffered.
  MD5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  MD5Update(context, lengthBytes, 8);
  for (int i = 0; i < 4; ++i) StoreLittle32(digest + 4 * i, context->state[i]);
  memset(context, 0, sizeof *context);
}

MgErr MD5LStr(UHandle string, UHandle result) {
  int32 length;
  memcpy(&length, *string, sizeof length);
  if (length < 0) return kErrArg;
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, *string + sizeof length, uInt32(length));
  uInt8 digest[16];
  MD5Final(digest, &context);
  // The digest is finished before this resize, so result may be the same handle as string.
  if (MgErr err = AZSetHandleSize(result, 20)) return err;
  const int32 digestLength = 16;
  memcpy(*result, &digestLength, sizeof digestLength);
  memcpy(*result + sizeof digestLength, digest, sizeof digest);
  return kErrNone;
}
