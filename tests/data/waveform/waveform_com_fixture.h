// Shared pieces of the waveform-object tests: waveform values by flavour,
// their parts at the offsets of the packed cluster, and calls through the
// objects' method tables.
#pragma once

#include <cstring>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/type_heap/type_heap.h"
#include "tests/data/data_fixture.h"
#include "zr/time.h"
#include "zr/waveform_com.h"

// Offsets inside an analog waveform.
constexpr int32 kWfT0 = 0, kWfDt = 16, kWfY = 24, kWfStatus = 28, kWfCode = 29, kWfAttributes = 37;

inline const TypeDesc *WaveformTD(int32 flavour) {
  const TypeDesc *td = nullptr;
  MeasureTypeDefaultTD(&td, flavour);
  return td;
}
inline const TypeDesc *WaveformArrayTD(int32 flavour) {
  const TypeDesc *td = nullptr;
  MeasureTypeArrayTD(&td, flavour);
  return td;
}

inline const WaveformOps &W(WaveformCom *o) { return *static_cast<const WaveformOps *>(o->operations); }
inline const WaveformArrayOps &A(WaveformCom *o) { return *static_cast<const WaveformArrayOps *>(o->operations); }
inline const WaveformViewOps &V(WaveformCom *o) { return *static_cast<const WaveformViewOps *>(o->operations); }

inline QJTime StampAt(const uInt8 *p) {
  QJTime t;
  std::memcpy(&t, p, sizeof t);
  return t;
}
inline void PutStamp(uInt8 *p, uInt32 w0, uInt32 w1, uInt32 w2, uInt32 w3) {
  const QJTime t{w0, w1, w2, w3};
  std::memcpy(p, &t, sizeof t);
}

// The samples of a 1-D array handle of numbers T.
template <typename T>
std::vector<T> Samples(UHandle h) {
  if (!h) return {};
  std::vector<T> out(size_t(Load<int32>(*h)));
  if (!out.empty()) std::memcpy(out.data(), *h + 4, out.size() * sizeof(T));
  return out;
}

// Y of the DBL waveform at value := samples.
inline void SetDBLSamples(uInt8 *value, const std::vector<double> &samples) {
  UHandle y = Load<UHandle>(value + kWfY);
  ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::DBL), &y, int32(samples.size())), kErrNone);
  Store(value + kWfY, y);
  if (!samples.empty()) std::memcpy(*y + 4, samples.data(), samples.size() * sizeof(double));
}
