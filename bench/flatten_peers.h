// What a user would write without the engine to do the same jobs as the
// flattener: read a 1-D string array's flat bytes into a
// std::vector<std::string>, and an array of clusters {I32, String, DBL,
// String} into a vector of structs, and write them back to the same flat
// bytes (big-endian counts and numbers, strings as {i32 count, bytes}).
// Each length is checked against the bytes left, as the engine checks it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace peers {

inline uint32_t LoadBig32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
inline void StoreBig32(uint8_t *p, uint32_t v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

// Reads flat bytes from *p, never past end.
class FlatIn {
 public:
  FlatIn(const uint8_t *p, size_t size) : p_(p), end_(p + size) {}
  bool Int32(int32_t *v) {
    if (end_ - p_ < 4) return false;
    *v = int32_t(LoadBig32(p_));
    p_ += 4;
    return true;
  }
  bool Count(int32_t *n) { return Int32(n) && *n >= 0; }
  bool String(std::string &s) {
    int32_t n;
    if (!Count(&n) || n > end_ - p_) return false;
    s.assign(reinterpret_cast<const char *>(p_), size_t(n));
    p_ += n;
    return true;
  }
  bool Double(double *d) {
    if (end_ - p_ < 8) return false;
    uint64_t v;
    std::memcpy(&v, p_, 8);
    v = __builtin_bswap64(v);
    std::memcpy(d, &v, 8);
    p_ += 8;
    return true;
  }
  size_t Left() const { return size_t(end_ - p_); }

 private:
  const uint8_t *p_, *end_;
};

// Writes flat bytes at p, sized beforehand.
class FlatOut {
 public:
  explicit FlatOut(uint8_t *p) : p_(p) {}
  void Int32(uint32_t v) {
    StoreBig32(p_, v);
    p_ += 4;
  }
  void String(const std::string &s) {
    Int32(uint32_t(s.size()));
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void Double(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    v = __builtin_bswap64(v);
    std::memcpy(p_, &v, 8);
    p_ += 8;
  }

 private:
  uint8_t *p_;
};

// A 1-D string array into out, which keeps the strings it holds where it
// can (their room is reused); false for bytes that are cut short.
inline bool ReadStrings(const std::vector<uint8_t> &flat, std::vector<std::string> &out) {
  FlatIn in(flat.data(), flat.size());
  int32_t n;
  if (!in.Count(&n) || size_t(n) > in.Left() / 4) return false;
  out.resize(size_t(n));
  for (std::string &s : out)
    if (!in.String(s)) return false;
  return true;
}

// The strings' flat bytes into out, resized to them.
inline void WriteStrings(const std::vector<std::string> &strings, std::vector<uint8_t> &out) {
  size_t size = 4;
  for (const std::string &s : strings) size += 4 + s.size();
  out.resize(size);
  FlatOut o(out.data());
  o.Int32(uint32_t(strings.size()));
  for (const std::string &s : strings) o.String(s);
}

// A cluster {I32, String, DBL, String}.
struct Entry {
  int32_t id;
  std::string name;
  double value;
  std::string unit;
};

inline bool ReadEntries(const std::vector<uint8_t> &flat, std::vector<Entry> &out) {
  FlatIn in(flat.data(), flat.size());
  int32_t n;
  if (!in.Count(&n) || size_t(n) > in.Left() / 20) return false;
  out.resize(size_t(n));
  for (Entry &e : out)
    if (!in.Int32(&e.id) || !in.String(e.name) || !in.Double(&e.value) || !in.String(e.unit)) return false;
  return true;
}

inline void WriteEntries(const std::vector<Entry> &entries, std::vector<uint8_t> &out) {
  size_t size = 4;
  for (const Entry &e : entries) size += 20 + e.name.size() + e.unit.size();
  out.resize(size);
  FlatOut o(out.data());
  o.Int32(uint32_t(entries.size()));
  for (const Entry &e : entries) {
    o.Int32(uint32_t(e.id));
    o.String(e.name);
    o.Double(e.value);
    o.String(e.unit);
  }
}

}  // namespace peers
