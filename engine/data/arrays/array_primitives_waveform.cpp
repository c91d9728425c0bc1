// The waveform array functions: appending one array of DBL waveforms to
// another and taking one waveform out as a one-element array.
#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "zr/data_copy.h"
#include "data/primitives.h"
#include "zr/typed_data.h"

namespace {
const TypeDesc *WaveformArrayTD() { return BuiltinTD(kBuiltinDBLWaveformArray); }
const TypeDesc *WaveformTD() { return TDPArrayElement(WaveformArrayTD()); }
uInt8 *Waveform(UHandle h, int32 i) { return *h + 4 + i * DataSize(WaveformTD()); }
}  // namespace

MgErr WaveformArrayAppend(UHandle *destination, UHandle source, Bool32 replace) {
  if (!destination) return kErrArg;
  if (!*destination || replace) return CopyData(WaveformArrayTD(), &source, destination);
  const int32 held = HandleCount(*destination, 1);
  const int32 added = HandleCount(source, 1);
  if (held < 0 || added < 0) return kErrArg;
  if (added == 0) return kErrNone;
  if (int64_t(held) + added > 0x7FFFFFFF) return kErrMemFull;
  // When the source is the destination itself, its elements are read
  // through the handle after it has grown.
  if (const MgErr err = VectorSetCount(WaveformTD(), destination, held + added)) return err;
  for (int32 i = 0; i < added; ++i)
    if (const MgErr err = CopyData(WaveformTD(), Waveform(source, i), Waveform(*destination, held + i))) return err;
  return kErrNone;
}

MgErr WaveformArrayIndex(UHandle source, UHandle *destination, int32 index) {
  if (!destination) return kErrArg;
  const int32 count = HandleCount(source, 1);
  if (index < 0 || index >= count) return VectorSetCount(WaveformTD(), destination, 0);
  if (const MgErr err = VectorSetCount(WaveformTD(), destination, 1)) return err;
  return CopyData(WaveformTD(), Waveform(source, index), Waveform(*destination, 0));
}
