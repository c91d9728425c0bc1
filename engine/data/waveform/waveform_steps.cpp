// Compiled code's check of waveform time steps, for operations that
// combine two waveform arrays element by element.
//
// With kStepsCompare the dt of each pair must agree: a single waveform
// (or an array of one) is paired with every element of the other side,
// otherwise elements pair by index up to the shorter side. Two steps
// agree when equal (the same infinity included) or, both finite, when
// they match to six significant decimal digits; a NaN never agrees.
// Without it, when the first side is one waveform and the second several,
// each of the second side's envelopes (everything but Y) is copied into
// the third array's element of the same index, so that the result of
// broadcasting the single waveform carries the second side's timing.
#include <algorithm>
#include <cmath>

#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/waveform_com.h"

namespace {

constexpr int32 kDtOffset = 16;
constexpr int32 kEnvelopeOnly = 1;  // the converting copy leaves the clusters' arrays alone

// The DBL waveforms of one argument: the array at its handle, or the
// single waveform it points at.
struct Waveforms {
  uInt8 *first = nullptr;
  int32 count = 0;
  uInt8 *At(int32 i, int32 size) const { return first + (count == 1 ? 0 : i) * size; }
};

Waveforms Argument(void *argument, bool isArray) {
  if (!argument) return {};
  if (!isArray) return {static_cast<uInt8 *>(argument), 1};
  const UHandle h = LoadHandle(argument);
  if (!h) return {};
  return {*h + 4, LoadField<int32>(*h)};
}

bool StepsAgree(double a, double b) {
  if (a == b) return true;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const double difference = std::fabs(a - b);
  const double scale = a != 0 && b != 0 ? std::log10(std::max(std::fabs(a), std::fabs(b))) : 0;
  return scale - std::log10(difference) >= 6;
}

// Pairs broadcast a single element; nothing pairs with an empty side.
int32 PairCount(int32 a, int32 b) {
  if (a == 0 || b == 0) return 0;
  if (a == 1 || b == 1) return std::max(a, b);
  return std::min(a, b);
}

}  // namespace

MgErr CheckWaveformSteps(void *first, void *second, void *third, int32 flags) {
  const TypeDesc *waveformTd = BuiltinTD(kBuiltinDBLWaveform);
  const int32 size = DataSize(waveformTd);
  const Waveforms a = Argument(first, flags & kStepsFirstIsArray);
  const Waveforms b = Argument(second, flags & kStepsSecondIsArray);
  if (flags & kStepsCompare) {
    const int32 pairs = PairCount(a.count, b.count);
    for (int32 i = 0; i < pairs; ++i) {
      if (!StepsAgree(LoadField<double>(a.At(i, size) + kDtOffset), LoadField<double>(b.At(i, size) + kDtOffset)))
        return kErrWaveformStepsDiffer;
    }
    return kErrNone;
  }
  if (a.count != 1 || b.count <= 1) return kErrNone;
  const Waveforms c = Argument(third, true);
  const int32 n = std::min(b.count, c.count);
  for (int32 i = 0; i < n; ++i) {
    if (const MgErr err = CopyDataConvert(waveformTd, waveformTd, b.At(i, size), c.At(i, size), kEnvelopeOnly))
      return err;
  }
  return kErrNone;
}
