/*
 * Holds copies of rendered pixels in a ring of slots, so a repeated request can be answered by a
 * comparison of keys. RMCacheFind scans the slots, and RMCacheStore first weighs the key against
 * the last stored one, then overwrites the slot at gNext, the oldest. The cache owns the pixels,
 * so a found pointer lasts only until its slot is reused or released.
 */
#include "draw/render/render_cache.h"

#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int32 kCacheEntries = 50;

struct CacheEntry {
  RMCacheKey key;
  UPtr pixels = nullptr;
  int32 bytes = 0;
};
CacheEntry gEntries[kCacheEntries];
int32 gNext = 0;
RMCacheKey gLastStored{};
bool gStoredAny = false;
int32 gRefusals = 0;
uInt32 gRefusedDiffuse = 0;

// The matrix is compared byte for byte, so the smallest change in a float is a miss.
bool SameShape(const RMCacheKey &a, const RMCacheKey &b) {
  return a.width == b.width && a.height == b.height && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
         a.boundsWidth == b.boundsWidth && a.boundsHeight == b.boundsHeight && a.drawTop == b.drawTop &&
         a.drawLeft == b.drawLeft && a.drawBottom == b.drawBottom && a.drawRight == b.drawRight && a.model == b.model &&
         std::memcmp(a.matrix, b.matrix, sizeof a.matrix) == 0 && a.mode == b.mode && a.flags == b.flags &&
         a.shadowOffset == b.shadowOffset && a.polygonMode == b.polygonMode;
}

bool Same(const RMCacheKey &a, const RMCacheKey &b) {
  return SameShape(a, b) && a.diffuse == b.diffuse && a.specular == b.specular && a.ambient == b.ambient &&
         a.alpha == b.alpha && a.shininess == b.shininess;
}

void Release(CacheEntry &e) {
  if (e.pixels) (void)AZDisposePtr(e.pixels);
  e = CacheEntry{};
}
}  // namespace

const uInt8 *RMCacheFind(const RMCacheKey &key, bool hitTest) {
  for (const CacheEntry &e : gEntries)
    if (e.pixels && (hitTest ? SameShape(e.key, key) : Same(e.key, key))) return e.pixels;
  return nullptr;
}

void RMCacheStore(const RMCacheKey &key, const uInt8 *pixels) {
  // Only a change of colour can be refused; another size, matrix, alpha or shininess is stored at
  // once.
  const bool onlyColours = gStoredAny && SameShape(key, gLastStored) && key.alpha == gLastStored.alpha &&
                           key.shininess == gLastStored.shininess && !Same(key, gLastStored);
  if (onlyColours && gRefusals < 2) {
    // With a new diffuse D the count goes 0, 1, 2 over three refused calls, and the fourth call
    // stores.
    gRefusals = key.diffuse == gRefusedDiffuse ? gRefusals + 1 : 0;
    gRefusedDiffuse = key.diffuse;
    return;
  }
  gRefusals = 0;
  CacheEntry &e = gEntries[gNext];
  gNext = (gNext + 1) % kCacheEntries;
  Release(e);
  const int64 bytes = int64(key.width) * key.height * 4;
  e.pixels = bytes > 0 && bytes < 0x7FFFFFFF ? AZNewPtr(size_t(bytes)) : nullptr;
  if (!e.pixels) {
    DPrintf("Unable to allocate cache buffer, what say we just don't cache this one?");
    // The slot stays empty, and gLastStored still names the last key really kept.
    Release(e);
    return;
  }
  std::memcpy(e.pixels, pixels, size_t(bytes));
  e.key = key;
  e.bytes = int32(bytes);
  gLastStored = key;
  gStoredAny = true;
}

int32 RMCacheRelease(void) {
  int32 freed = 0;
  for (CacheEntry &e : gEntries) {
    freed += e.bytes;
    Release(e);
  }
  gNext = 0;
  gStoredAny = false;
  gRefusals = 0;
  return freed;
}
