#include "tests/support/guarded_buffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

GuardedBuffer::GuardedBuffer(const std::vector<uint8_t> &bytes, size_t size) : size_(size) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t pages = (size + page - 1) / page + 1;
  mappingSize_ = pages * page;
  mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    ADD_FAILURE() << "mmap failed";
    mapping_ = nullptr;
    return;
  }
  uint8_t *guard = static_cast<uint8_t *>(mapping_) + mappingSize_ - page;
  if (mprotect(guard, page, PROT_NONE) != 0) ADD_FAILURE() << "mprotect failed";
  data_ = guard - size;
  std::memset(data_, 0xEE, size);
  std::memcpy(data_, bytes.data(), bytes.size() < size ? bytes.size() : size);
}

GuardedBuffer::~GuardedBuffer() {
  if (mapping_) munmap(mapping_, mappingSize_);
}
