// Reading a waveform value into the info records and writing them back.
// A read record points at the value's own samples, so an outside object
// fills the samples in place and writes back only t0, dt and the error
// code.
#include <cstring>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "data/waveform/waveform_internal.h"

namespace {

// Dimension sizes and elements of an array handle (null: empty).
int32 Dimension(UHandle h, int32 n) { return h ? LoadField<int32>(*h + 4 * n) : 0; }
// The elements lie behind one 4-byte size per dimension, so those of a two-dimensional array start
// at 8.
void *Elements(UHandle h, int32 dims) { return h ? *h + 4 * dims : nullptr; }

bool ReadsInfo(int32 kind) { return kind == kWaveformKindDBL || kind == kWaveformKindI16; }
// The digital kinds can be read only into the second record form, which has a column count.
bool ReadsInfo2(int32 kind) {
  return ReadsInfo(kind) || kind == kWaveformKindDigitalWaveform || kind == kWaveformKindDigitalData;
}
// Digital data is left out: it can be read, but WriteInfo2 needs a t0 and a dt to write to.
bool WritesInfo2(int32 kind) { return ReadsInfo(kind) || kind == kWaveformKindDigitalWaveform; }

}  // namespace

MgErr ReadInfo(int32 kind, void *value, int32 flags, WaveformInfoRecord *record) {
  if (!ReadsInfo(kind) || !record) return kErrArg;
  // The resize uses the record's input, so it must come before the record is cleared, and before
  // the sample handle is loaded, since it may change that handle.
  if (record->flags & kWaveformInfoResizeY) {
    if (const MgErr err = SetYCount(kind, value, record->count)) return err;
  }
  const WaveformParts parts = PartsOf(kind, value);
  const UHandle y = LoadHandle(parts.y);
  *record = {};
  record->dt = LoadField<double>(parts.dt);
  record->t0 = TimestampToDouble(parts.t0);
  record->flags = flags;
  record->count = Dimension(y, 0);
  record->kind = kind;
  record->samples = Elements(y, 1);
  record->eight = 8;
  record->errorCode = ErrorCodeOf(kind, value);
  record->four = 4;
  return kErrNone;
}

MgErr WriteInfo(int32 kind, void *value, const WaveformInfoRecord *record) {
  const WaveformParts parts = PartsOf(kind, value);
  // Count and samples in the record are ignored; only t0, dt and the error code go back.
  if (!parts.t0 || !record) return kErrArg;
  TimestampFromDouble(record->t0, parts.t0);
  StoreField(parts.dt, record->dt);
  return SetErrorCode(kind, value, record->errorCode);
}

MgErr ReadInfo2(int32 kind, void *value, int32 argument, WaveformInfoRecord2 *record) {
  if (!record) return kErrArg;
  // The size and sample fields are cleared for an unsupported kind, so a caller that ignores the
  // error finds no samples.
  if (!ReadsInfo2(kind)) {
    record->count = record->columns = 0;
    record->samples = nullptr;
    return kErrArg;
  }
  const WaveformParts parts = PartsOf(kind, value);
  *record = {};
  // The time stamp is copied as raw bytes, without the passage through DBL seconds that ReadInfo
  // makes. A kind without t0 keeps zero, and one without dt gets 1.0.
  if (parts.t0) std::memcpy(&record->t0, parts.t0, sizeof record->t0);
  record->dt = parts.dt ? LoadField<double>(parts.dt) : 1.0;
  record->four = 4;
  record->argument = argument;
  record->kind = kind;
  if (parts.y) {
    const UHandle y = LoadHandle(parts.y);
    record->count = Dimension(y, 0);
    record->columns = 1;
    record->samples = Elements(y, 1);
  } else {
    // Digital samples are two-dimensional, so the second size gives the columns.
    const UHandle bytes = LoadHandle(parts.digitalData);
    record->count = Dimension(bytes, 0);
    record->columns = Dimension(bytes, 1);
    record->samples = Elements(bytes, 2);
  }
  return kErrNone;
}

// The kind is checked before the copy because t0 and dt are written without a null test.
MgErr WriteInfo2(int32 kind, void *value, const WaveformInfoRecord2 *record) {
  if (!WritesInfo2(kind) || !record) return kErrArg;
  const WaveformParts parts = PartsOf(kind, value);
  std::memcpy(parts.t0, &record->t0, sizeof record->t0);
  StoreField(parts.dt, record->dt);
  return SetErrorCode(kind, value, record->errorCode);
}
