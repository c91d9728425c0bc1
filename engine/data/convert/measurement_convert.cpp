// Converting values between measurement flavours.
//
// Dynamic data converts through its own rules. Waveforms whose t0 forms
// differ (the old waveform keeps t0 as a DBL number of seconds, the others
// as a time stamp) convert element by element; every other pair goes to
// the destination record, which converts the inner clusters.
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "zr/data_copy.h"
#include "zr/debug.h"

namespace {

// -1 when the descriptor holds no waveform, else whether the first one
// found has a time-stamp t0.
int32 FirstWaveformT0(const TypeDesc *td, int32 depth) {
  if (depth > kTDMaxDepth) return -1;
  td = TDPSkipNames(td);
  switch (TDCode(td)) {
    case TypeCode::MeasureType: {
      const TypeDesc *inner = TDPSkipNames(td + 6);
      if ((TDIsWaveform(td) || TDIsDigitalWaveform(td)) && TDCode(inner) == TypeCode::Cluster && TDGetU16(inner, 4))
        return TDIsTimestamp(inner + 6) ? 1 : 0;
      return FirstWaveformT0(inner, depth + 1);
    }
    case TypeCode::Array:
    case TypeCode::SubArray:
      return FirstWaveformT0(TDPArrayElement(td), depth + 1);
    case TypeCode::Cluster: {
      const TypeDesc *element = td + 6;
      for (int32 n = TDGetU16(td, 4); n > 0; --n, element = TDPNext(element)) {
        const int32 found = FirstWaveformT0(element, depth + 1);
        if (found >= 0) return found;
      }
      return -1;
    }
    default:
      return -1;
  }
}

bool IsTimedWaveform(const TypeDesc *td) { return TDIsWaveform(td) || TDIsDigitalWaveform(td); }

struct Element {
  const TypeDesc *td;
  int32 offset;
};

// The elements of a waveform cluster other than the old form's "hi res t0"
// (its fifth element).
std::vector<Element> WaveformElements(const TypeDesc *measure) {
  const bool old = TDMeasureFlavour(measure) == kFlavourOldWaveform;
  std::vector<Element> out;
  const TypeDesc *cluster = TDPSkipNames(TDPSkipMeasure(measure));
  if (TDCode(cluster) != TypeCode::Cluster) return out;
  int32 index = 0;
  ForEachElement(cluster, [&](const TypeDesc *e, int32 offset) {
    if (!(old && index == 4)) out.push_back({e, offset});
    ++index;
    return false;
  });
  return out;
}

double ReadSeconds(const TypeDesc *td, const uInt8 *data) {
  if (TDIsTimestamp(td)) return TimestampToDouble(data);
  double seconds = 0;
  if (CopyDataConvert(td, BuiltinTD(TypeCode::DBL), data, &seconds, 0)) return 0;
  return seconds;
}

MgErr WriteSeconds(double seconds, const TypeDesc *td, uInt8 *data) {
  if (TDIsTimestamp(td)) {
    TimestampFromDouble(seconds, data);
    return kErrNone;
  }
  return CopyDataConvert(BuiltinTD(TypeCode::DBL), td, &seconds, data, 0);
}

// t0 and dt as numbers of seconds, then Y, error and attributes.
MgErr ConvertAcrossT0(const TypeDesc *s, const uInt8 *src, const TypeDesc *d, uInt8 *dst, int32 flags) {
  const std::vector<Element> from = WaveformElements(s), to = WaveformElements(d);
  if (from.size() != to.size() || from.size() < 2) {
    DWarn("CopyDataConvert elts=%d, eltsSrc=%d", int(to.size()), int(from.size()));
    return kErrArg;
  }
  for (size_t i = 0; i < from.size(); ++i) {
    const uInt8 *in = src + from[i].offset;
    uInt8 *out = dst + to[i].offset;
    const MgErr err = i < 2 ? WriteSeconds(ReadSeconds(from[i].td, in), to[i].td, out)
                            : CopyDataConvert(from[i].td, to[i].td, in, out, flags);
    if (err) return err;
  }
  return kErrNone;
}

// Callers that predate the current layout mark a flavour with bit 0x8000;
// the conversion goes on with the flavour the other bits name.
void WarnIfOutdated(int32 sourceFlavour, int32 destinationFlavour) {
  if ((sourceFlavour | destinationFlavour) & 0x8000) DInternalWarn("Outdated CopyConvertMeasureData call");
}

}  // namespace

int32 WaveformHasTimestampT0(const TypeDesc *td) { return td && FirstWaveformT0(td, 0) == 1 ? 1 : 0; }

MgErr CopyConvertMeasureData(const void *source, void *destination, const TypeDesc *sourceTd,
                             const TypeDesc *destinationTd, int32 flags) {
  if (!source || !destination || !sourceTd || !destinationTd) return kErrArg;
  const TypeDesc *s = TDPSkipNames(sourceTd), *d = TDPSkipNames(destinationTd);
  const int16 fs = TDMeasureFlavour(s), fd = TDMeasureFlavour(d);
  WarnIfOutdated(fs, fd);
  if (TDIsDynamicFlavour(fd) && fs != fd) return ConvertDynamicDataTD(s, source, d, destination, flags);
  if (IsTimedWaveform(s) && IsTimedWaveform(d) && WaveformHasTimestampT0(s) != WaveformHasTimestampT0(d))
    return ConvertAcrossT0(s, static_cast<const uInt8 *>(source), d, static_cast<uInt8 *>(destination), flags);
  const MeasureTypeInfo *record = MeasureTypeRecord(fd & 0x7FFF);
  if (!record) return kErrArg;
  return record->ConvertFrom(s, source, d, destination, flags);
}

MgErr CopyConvertMeasureDataByFlavour(const void *source, void *destination, int32 sourceFlavour,
                                      int32 destinationFlavour, int32 flags) {
  WarnIfOutdated(sourceFlavour, destinationFlavour);
  const MeasureTypeInfo *from = MeasureTypeRecord(sourceFlavour & 0x7FFF);
  const MeasureTypeInfo *to = MeasureTypeRecord(destinationFlavour & 0x7FFF);
  if (!from || !to) return kErrArg;
  return CopyConvertMeasureData(source, destination, from->ElementTD(), to->ElementTD(), flags);
}
