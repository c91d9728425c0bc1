// The sub-resources the Load methods read as blocks: long strings and
// tables of Pascal strings, stored big-endian. Their counts and lengths
// come from the file and are checked against the block before use.
#include "panel/objects/panel_load_internal.h"
#include "zr/byte_order.h"
#include "zr/memory.h"

namespace panelload {
namespace {

uInt32 FirstWord(UHandle h) { return *reinterpret_cast<const uInt32 *>(*h); }

// Reads the next sub-resource of the type, at least 4 bytes (else short),
// converts its first word and hands it to check: 0, or an error with the
// block freed.
template <typename Check>
MgErr ReadCounted(ObjHeap heap, uInt32 type, MgErr tooShort, UHandle *out, Check check) {
  *out = nullptr;
  UHandle h = nullptr;
  if (const MgErr err = PanelLoadNextSubResource(heap, type, &h)) return err;
  const int32 size = AZGetHandleSize(h);
  MgErr err = size < 4 ? tooShort : kErrNone;
  if (!err) {
    RevBL(*h);
    err = check(*h + 4, size - 4, FirstWord(h)) ? kErrNone : kErrBadData;
  }
  if (err) {
    AZDisposeHandle(h);
    return err;
  }
  *out = h;
  return kErrNone;
}

}  // namespace

MgErr ReadLongString(ObjHeap heap, UHandle *out) {
  return ReadCounted(heap, FourCharTag("STRG"), kErrGeneric, out,
                     [](const uInt8 *, int32 room, uInt32 length) { return length <= uInt32(room); });
}

MgErr ReadStringTable(ObjHeap heap, UHandle *out) {
  return ReadCounted(heap, FourCharTag("CPST"), kErrBadData, out, [](const uInt8 *p, int32 room, uInt32 count) {
    int32 at = 0;
    for (uInt32 i = 0; i < count; ++i) {
      if (at >= room) return false;
      at += 1 + p[at];
    }
    return at <= room;
  });
}

}  // namespace panelload
