// MD5 message digests (RFC 1321).
#pragma once

#include "zr/types.h"

// Context, in order: the four state words, the message length in bits
// (low word, then high word) and the block buffer.
struct MD5Context {
  uInt32 state[4];
  uInt32 bitCount[2];
  uInt8 buffer[64];
};
static_assert(sizeof(MD5Context) == 88);

ZR_EXPORT void MD5Init(MD5Context *context);
ZR_EXPORT void MD5Update(MD5Context *context, const uInt8 *bytes, uInt32 length);
// Writes the 16-byte digest and clears the context's state.
ZR_EXPORT void MD5Final(uInt8 digest[16], MD5Context *context);

// Digest of a long string's bytes (a handle of {i32 length, bytes}). The
// result handle (AZ) is resized to 20 bytes: the i32 16, then the digest.
// Returns 0 or the resize's error, with the handle as the resize left it.
ZR_EXPORT [[nodiscard]] MgErr MD5LStr(UHandle string, UHandle result);
