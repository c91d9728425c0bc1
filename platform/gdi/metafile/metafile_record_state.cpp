// The state records of a recording: attributes, mapping, the current
// position, saved states, the palette's realisation and the clip region.
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
// Appends the records that change a context's state, most of them just a few 32-bit values written
// by RecordValues. Clip records carry region data instead: RgnDataSize reserves the space and
// PutRgnData fills it, so the two must agree on the layout. Nothing here widens the drawn bounds
// or alters the context itself.
size_t RgnDataSize(const Region &region) {
  int count = 0;
  region.Boxes(&count);
  return kRgnDataHeaderBytes + kRgnDataRectBytes * size_t(count);
}

void PutRgnData(FieldWriter &out, const Region &region) {
  int count = 0;
  const pixman_box32_t *boxes = region.Boxes(&count);
  out.U32(kRgnDataHeaderBytes).U32(1).U32(uint32_t(count)).U32(uint32_t(kRgnDataRectBytes * size_t(count)));
  out.Rect(region.Box());
  for (int i = 0; i < count; ++i) out.S32(boxes[i].x1).S32(boxes[i].y1).S32(boxes[i].x2).S32(boxes[i].y2);
}

namespace record_state {
namespace {
// A record of `values` 32-bit values after its type and size.
bool RecordValues(Dc &dc, EnhRecordType type, std::initializer_list<uint32_t> values) {
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  // An empty list makes a bare record of 8 bytes, and a pair makes 16.
  uint8_t *record = r.Add(type, 8 + 4 * values.size());
  if (!record) return false;
  FieldWriter out(record + 8);
  for (uint32_t v : values) out.U32(v);
  return true;
}
}  // namespace
}  // namespace record_state

bool RecordValue(Dc &dc, EnhRecordType type, uint32_t value) { return record_state::RecordValues(dc, type, {value}); }

bool RecordPair(Dc &dc, EnhRecordType type, int32_t x, int32_t y) {
  // The casts keep the bits, so -1 is stored as 0xFFFFFFFF.
  return record_state::RecordValues(dc, type, {uint32_t(x), uint32_t(y)});
}

bool RecordSaveDc(Dc &dc) { return record_state::RecordValues(dc, EMR_SAVEDC, {}); }

bool RecordRestoreDc(Dc &dc, int relative) {
  return record_state::RecordValues(dc, EMR_RESTOREDC, {uint32_t(relative)});
}

bool RecordRealizePalette(Dc &dc) { return record_state::RecordValues(dc, EMR_REALIZEPALETTE, {}); }

bool RecordClip(Dc &dc, const Region *region) {
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  // No region gives a record of 16 bytes with a data size of 0. A region without boxes still
  // writes its header, so the two stay distinct.
  const size_t data = region ? RgnDataSize(*region) : 0;
  uint8_t *record = r.Add(EMR_EXTSELECTCLIPRGN, 16 + data);
  if (!record) return false;
  FieldWriter out(record + 8);
  out.U32(uint32_t(data)).U32(RGN_COPY);
  if (region) PutRgnData(out, *region);
  return true;
}
}  // namespace platform::gdi_detail
