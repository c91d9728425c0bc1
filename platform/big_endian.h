// Big-endian loads and stores: stored and transmitted forms keep their
// numbers most significant byte first, at any alignment. One set for the
// engine and the platform layer alike; each is a byte copy and a byte swap,
// which the compiler turns into a load or store and one bswap.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {
inline uint16_t LoadBig16(const void *p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap16(v);
}
inline uint32_t LoadBig32(const void *p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap32(v);
}
inline uint64_t LoadBig64(const void *p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

inline void StoreBig16(void *p, uint16_t v) {
  v = __builtin_bswap16(v);
  std::memcpy(p, &v, sizeof v);
}
inline void StoreBig32(void *p, uint32_t v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, sizeof v);
}
inline void StoreBig64(void *p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}
}  // namespace platform

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the loads swap: the machine is little-endian");
