/*
 * Scans the kernel's list of mappings for the range holding the address and reads its permission
 * letters.
 */
#include "tests/support/page_access.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

bool PageAccess(const void *address, bool *writable, bool *executable) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const uintptr_t a = uintptr_t(address);
  while (std::getline(maps, line)) {
    unsigned long lo = 0, hi = 0;
    char perms[5] = {};
    // The upper bound is exclusive, and four letters plus the NUL fill perms.
    if (sscanf(line.c_str(), "%lx-%lx %4s", &lo, &hi, perms) != 3 || a < lo || a >= hi) continue;
    *writable = perms[1] == 'w';
    *executable = perms[2] == 'x';
    return true;
  }
  return false;
}
