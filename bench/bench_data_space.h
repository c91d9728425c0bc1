// A data space header with its root element, at the header's offsets: what
// the benchmarks that run clumps give their elements to run in.
#pragma once

#include "zr/exec_abi.h"

struct BenchDataSpace {
  alignas(16) uInt8 bytes[ZR_DS_HEADER_SIZE] = {};
  BenchDataSpace() {
    DSField<uInt32>(bytes, ZR_DS_TAG) = kTagDATA;
    DSField<uInt8>(bytes, ZR_DS_PRIORITY) = 1;
    Root()->dataSpace = bytes;
    Root()->index = 1;
  }
  QE *Root() { return DSRootElement(bytes); }
};
