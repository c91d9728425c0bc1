#include "tests/support/high_address_page.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

HighAddressPage::HighAddressPage() {
  size_ = size_t(sysconf(_SC_PAGESIZE));
  // A few places above 2 GiB; the first free one is taken, never one that
  // something already holds.
  for (uintptr_t hint : {uintptr_t(0xA0000000u), uintptr_t(0xB0000000u), uintptr_t(0xC0000000u),
                         uintptr_t(0x90000000u)}) {
    void *p = mmap(reinterpret_cast<void *>(hint), size_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) continue;
    if (reinterpret_cast<uintptr_t>(p) == hint) {
      page_ = p;
      return;
    }
    munmap(p, size_);  // a kernel that took the hint as a hint only
  }
  ADD_FAILURE() << "no page could be mapped above 2 GiB";
}

HighAddressPage::~HighAddressPage() {
  if (page_) munmap(page_, size_);
}
