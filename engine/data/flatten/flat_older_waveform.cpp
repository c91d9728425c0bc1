// Waveforms, analog and digital, flattened before version 0x07004034 have
// the layout kept by the old waveform's constant descriptor: {t0 DBL
// seconds since 1904, dt, Y, error, "hi res t0" {DBL, DBL}, attributes}.
// Per value the reader turns t0 into a time stamp, reads dt, Y and error
// by the current layout, reads "hi res t0" and drops it, and reads the
// older attributes into the current member after error. The writer does
// the reverse, with a "hi res t0" of zeros, so that what it writes for
// such a version reads back. A waveform whose own t0 is not a time stamp
// already has the older layout and is processed as it stands.
#include <cstring>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/flatten/flatten_internal.h"
#include "data/layout/layout.h"
#include "zr/flatten.h"
#include "zr/time.h"

namespace {
struct Member {
  const TypeDesc *td;
  int32 offset;
};

std::vector<Member> MembersOf(const TypeDesc *measure) {
  std::vector<Member> out;
  const TypeDesc *cluster = TDPSkipNames(TDPSkipMeasure(measure));
  if (TDCode(cluster) != TypeCode::Cluster) return out;
  ForEachElement(cluster, [&](const TypeDesc *e, int32 offset) {
    out.push_back({TDPSkipNames(e), offset});
    return false;
  });
  return out;
}

enum class OlderForm { kAsItStands, kConverted, kBad };

// The members of a waveform (now) and of the older layout (then).
struct Layouts {
  std::vector<Member> now, then;
};

OlderForm PairLayouts(const TypeDesc *td, Layouts *out) {
  const TypeDesc *older = nullptr;
  MeasureTypeDefaultTD(&older, kFlavourOldWaveform);
  out->now = MembersOf(td);
  out->then = older ? MembersOf(older) : std::vector<Member>();
  const std::vector<Member> &now = out->now, &then = out->then;
  if (!now.empty() && !TDIsTimestamp(now[0].td)) return OlderForm::kAsItStands;
  if (now.size() < 5 || then.size() < 6 || DataSize(now[0].td) != int32(sizeof(QJTime)) ||
      TDCode(now[4].td) != TDCode(then[5].td))
    return OlderForm::kBad;
  return OlderForm::kConverted;
}
}  // namespace

void ZRDataReader::ReadOlderWaveforms(const TypeDesc *td, uInt8 *data, int32 count) {
  Layouts l;
  switch (PairLayouts(td, &l)) {
    case OlderForm::kAsItStands:
      return Read(td + 6, data, count);
    case OlderForm::kBad:
      return Fail(kErrBadData);
    case OlderForm::kConverted:
      break;
  }
  const int32 size = DataSize(td);
  for (int32 i = 0; i < count && !error_; ++i) {
    uInt8 *value = data ? data + int64(size) * i : nullptr;
    const uInt8 *p = TakeChecked(8);
    if (!p) return;
    if (value) {
      double seconds = 0;
      table_->In64(p, &seconds);
      QJTime stamp;
      QJTimeFromDouble(seconds, &stamp);
      std::memcpy(value + l.now[0].offset, &stamp, sizeof stamp);
    }
    for (size_t m = 1; m < 4; ++m) Read(l.now[m].td, value ? value + l.now[m].offset : nullptr, 1);
    Read(l.then[4].td, nullptr, 1);
    Read(l.now[4].td, value ? value + l.now[4].offset : nullptr, 1);
  }
}

int32 ZRDataWriter::WriteOlderWaveforms(const TypeDesc *td, const uInt8 *data, int32 count) {
  Layouts l;
  switch (PairLayouts(td, &l)) {
    case OlderForm::kAsItStands:
      return Write(td + 6, data, count);
    case OlderForm::kBad:
      Fail(kErrBadData);
      return 0;
    case OlderForm::kConverted:
      break;
  }
  const int32 size = DataSize(td);
  // "hi res t0" is written as zeros: readers of this layout drop it.
  std::vector<uInt8> hiRes(size_t(DataSize(l.then[4].td)), 0);
  int32 written = 0;
  for (int32 i = 0; i < count && !error_; ++i) {
    const uInt8 *value = data + int64(size) * i;
    QJTime stamp;
    std::memcpy(&stamp, value + l.now[0].offset, sizeof stamp);
    const double seconds = QJTimeToDouble(stamp);
    bool counted;
    if (UPtr room = Reserve(8, &counted)) table_->Out64(&seconds, room);
    if (counted) written += 8;
    for (size_t m = 1; m < 4; ++m) written += Write(l.now[m].td, value + l.now[m].offset, 1);
    written += Write(l.then[4].td, hiRes.data(), 1);
    written += Write(l.now[4].td, value + l.now[4].offset, 1);
  }
  return error_ ? 0 : written;
}

int32 OlderWaveformFlatSizeChange(const TypeDesc *td) {
  Layouts l;
  if (PairLayouts(td, &l) != OlderForm::kConverted) return 0;
  // t0 shrinks from a time stamp to a DBL; "hi res t0" is added.
  return 8 - int32(sizeof(QJTime)) + DataSize(l.then[4].td);
}
