// One page of memory mapped above 2 GiB, where a 32-bit address has its
// top bit set: for checking that such addresses are taken as ordinary
// pointers.
#pragma once

#include <cstddef>
#include <cstdint>

class HighAddressPage {
 public:
  HighAddressPage();
  ~HighAddressPage();
  HighAddressPage(const HighAddressPage &) = delete;
  HighAddressPage &operator=(const HighAddressPage &) = delete;

  // NULL (and a test failure added) when no page could be had up there.
  uint8_t *data() const { return static_cast<uint8_t *>(page_); }
  size_t size() const { return size_; }

 private:
  void *page_ = nullptr;
  size_t size_ = 0;
};
