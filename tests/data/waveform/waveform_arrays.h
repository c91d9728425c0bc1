// Arrays of DBL waveforms for the waveform-array tests, each waveform
// holding its dt and a one-element Y array of that value.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/data/arrays/array_handles.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

// Arrays of DBL waveforms: t0 (16 bytes), dt, the Y array, then the error
// cluster and the attributes.
struct Waveforms {
  UHandle h = nullptr;
  const TypeDesc *td = BuiltinTD(kBuiltinDBLWaveformArray);
  int32 size = DataSize(TDPArrayElement(td));
  Waveforms(std::initializer_list<double> dts) {
    EXPECT_EQ(VectorSetCount(TDPArrayElement(td), &h, int32(dts.size())), 0);
    int32 i = 0;
    for (double dt : dts) {
      uInt8 *w = *h + 4 + i++ * size;
      EXPECT_EQ(InflateDefData(TDPArrayElement(td), w), 0);
      std::memcpy(w + 16, &dt, 8);
      UHandle y = NewArray({1}, {0, 0});  // one DBL
      std::memcpy(*y + 4, &dt, 8);
      std::memcpy(w + 24, &y, 4);
    }
  }
  ~Waveforms() { DeflateData(td, &h, &h + 1); }
  std::vector<double> Dts() const {
    std::vector<double> out;
    for (int32 i = 0; h && i < *reinterpret_cast<int32 *>(*h); ++i) {
      double dt;
      std::memcpy(&dt, *h + 4 + i * size + 16, 8);
      out.push_back(dt);
    }
    return out;
  }
  UHandle Y(int32 i) const {
    UHandle y;
    std::memcpy(&y, *h + 4 + i * size + 24, 4);
    return y;
  }
};
