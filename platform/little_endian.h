// Little-endian loads and stores: the forms the drawing layer shares with
// other programs (metafiles, bitmap files) keep their numbers least
// significant byte first, at any alignment.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform {
inline uint16_t LoadLittle16(const void *p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline uint32_t LoadLittle32(const void *p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline int16_t LoadLittleS16(const void *p) { return int16_t(LoadLittle16(p)); }
inline int32_t LoadLittleS32(const void *p) { return int32_t(LoadLittle32(p)); }
inline float LoadLittleFloat(const void *p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLittle16(void *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void StoreLittle32(void *p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void StoreLittleFloat(void *p, float v) { std::memcpy(p, &v, sizeof v); }
}  // namespace platform

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the loads copy: the machine is little-endian");
