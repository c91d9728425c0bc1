// The one check every PNG, MNG and JNG stream passes before a decoder sees
// it. The decoder's own parser is old and trusts lengths and sizes it
// reads, so the engine first walks the chunk structure itself: the
// signature, each chunk's length inside the data, the image and frame
// sizes of the headers within named limits, and a bounded number of
// chunks. The walk ends at the stream's last chunk (IEND of a PNG or JNG,
// MEND of an MNG), which the decoder reads no further than. CRCs and chunk
// contents are the decoder's business.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zr/types.h"

// What a stream's signature says it holds.
enum ChunkStreamKind : int32 {
  kChunkStreamPNG = 1,
  kChunkStreamMNG = 2,
  kChunkStreamJNG = 3,
};

// Widest and tallest image or frame a header may declare.
constexpr uInt32 kMaxImageSide = 32768;
// Largest pixel buffer a header may make anyone allocate (the decoded
// canvas holds 4 bytes a pixel).
constexpr uint64_t kMaxImageBytes = uint64_t(128) << 20;
// Most chunks one stream may hold.
constexpr int32 kMaxStreamChunks = 65536;
// Deepest nesting of an MNG's loops.
constexpr int32 kMaxLoopDepth = 16;
// Most chunks the decoder may walk through as it reads an MNG: each chunk
// counts once per iteration of the finite loops around it (the product of
// their counts). libmng walks every finite loop as it reads, so this bounds
// the reading's time. (A count of 0x7FFFFFFF means "for ever": it is not
// walked while reading, and its frames are paced by their delays.)
constexpr uint64_t kMaxLoopChunkVisits = uint64_t(1) << 18;
// Largest stream read from a file for checking.
constexpr int32 kMaxStreamBytes = int32(256) << 20;

// Whether width x height pixels of bytesPerPixel bytes, computed in 64
// bits, are a buffer within kMaxImageBytes (and neither side is 0 or past
// kMaxImageSide).
bool PixelBufferFits(uInt32 width, uInt32 height, uInt32 bytesPerPixel);

// 0 when data holds a well-formed chunk stream, with its kind in *kind
// (may be null); 74 (kErrBadData) otherwise: an unknown signature, a chunk
// whose length, type or CRC runs past the data, an IHDR, JHDR or MHDR too
// short to hold its sizes or declaring a size PixelBufferFits refuses,
// more than kMaxStreamChunks chunks, or an MNG loop that is too short to
// hold its count, nested deeper than kMaxLoopDepth, or holds no image, or
// loops that make the decoder walk more than kMaxLoopChunkVisits chunks; or an MNG that repeats frames without delay (in a loop or by
// TERM) more than 64 times, which the decoder would draw in one go; or an
// MNG whose DEFI names an object other than 0 after an image that came
// before any DEFI (which the decoder frees twice).
[[nodiscard]] MgErr CheckChunkStream(const void *data, size_t size, int32 *kind);
