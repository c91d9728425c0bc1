/*
 * Maps the buffer's pages with one extra page at each end, then takes all access from those two.
 * The buffer is pushed up against the rear one, so its start is usually not page-aligned, and the
 * gap before it holds the fill that SurroundingsUnchanged checks.
 */
#include "tests/support/guarded_buffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kFill = 0xEE;
}

GuardedBuffer::GuardedBuffer(const std::vector<uint8_t> &bytes, size_t size) : size_(size) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 5000 bytes need 2 pages plus 2 guards, and the buffer starts 3192 bytes
  // after front_.
  const size_t pages = (size + page - 1) / page + 2;
  mappingSize_ = pages * page;
  mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    ADD_FAILURE() << "mmap failed";
    // The destructor takes null as nothing to unmap.
    mapping_ = nullptr;
    return;
  }
  uint8_t *first = static_cast<uint8_t *>(mapping_);
  uint8_t *guard = first + mappingSize_ - page;
  if (mprotect(first, page, PROT_NONE) != 0 || mprotect(guard, page, PROT_NONE) != 0)
    ADD_FAILURE() << "mprotect failed";
  front_ = first + page;
  data_ = guard - size;
  // The fill must come before the copy, which it would otherwise overwrite.
  std::memset(front_, kFill, size_t(guard - front_));
  // An empty vector may have no storage at all.
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size() < size ? bytes.size() : size);
}

GuardedBuffer::~GuardedBuffer() {
  if (mapping_) munmap(mapping_, mappingSize_);
}

bool GuardedBuffer::SurroundingsUnchanged() const {
  return std::all_of(front_, data_, [](uint8_t b) { return b == kFill; });
}
