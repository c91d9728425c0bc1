// A buffer between two inaccessible pages: its last byte is followed by
// one, so a write or read one byte past it faults at once (also without a
// sanitizer), and the page it starts in is preceded by one. The bytes of
// that first page before the buffer are filled with 0xEE, so a write just
// before the buffer shows in SurroundingsUnchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GuardedBuffer {
 public:
  // size bytes, filled with the given bytes first (the rest 0xEE).
  GuardedBuffer(const std::vector<uint8_t> &bytes, size_t size);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer &) = delete;
  GuardedBuffer &operator=(const GuardedBuffer &) = delete;

  uint8_t *data() const { return data_; }
  uint8_t *end() const { return data_ + size_; }
  // Whether the bytes between the front guard page and the buffer still
  // hold 0xEE.
  bool SurroundingsUnchanged() const;

 private:
  void *mapping_ = nullptr;
  size_t mappingSize_ = 0;
  uint8_t *front_ = nullptr;  // first byte after the front guard page
  uint8_t *data_ = nullptr;
  size_t size_ = 0;
};
