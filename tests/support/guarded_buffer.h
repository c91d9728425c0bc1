// A buffer whose last byte is followed by an inaccessible page, so a write
// or read one byte past it faults at once (also without a sanitizer).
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

 private:
  void *mapping_ = nullptr;
  size_t mappingSize_ = 0;
  uint8_t *data_ = nullptr;
  size_t size_ = 0;
};
