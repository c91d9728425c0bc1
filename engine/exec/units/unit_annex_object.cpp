// The object an annex names: a data-display object's annex (its part 66)
// may name an object of the heap holding three words and a text, which a
// control property reads.
#include <cstring>

#include "exec/units/units_internal.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"

namespace {
// The named object: three i32 words, then the text as {i32 length, bytes}.
constexpr int32 kAnnexObjectText = 12;
}  // namespace

MgErr DDOAnnexObjectRead(ObjHeap heap, int32 control, AnnexObjectRecord *out) {
  int32 named = 0;
  if (heap && (*heap)->kind == kObjHeapFrontPanel && ObjHeapIsObject(heap, control) &&
      ObjIsKindOf(heap, control, kClassDataDisplayObject)) {
    const int32 annex = FindPart(heap, control, kPartAnnex, 0);
    if (annex && ObjIsKindOf(heap, annex, kClassAnnex) && GetObjSize(heap, annex) >= int32(sizeof(PanelAnnex)))
      named = PanelRecord<PanelAnnex>(heap, annex)->words24[0];
  }
  int32 length = -1;
  if (named && ObjHeapIsObject(heap, named) && GetObjSize(heap, named) >= kAnnexObjectText + 4) {
    std::memcpy(&length, PanelRecord<uInt8>(heap, named) + kAnnexObjectText, 4);
    if (length > GetObjSize(heap, named) - kAnnexObjectText - 4) length = -1;
  }
  if (length < 0) {
    std::memset(out->words, 0, sizeof out->words);
    if (out->text) DSDisposeHandle(reinterpret_cast<UHandle>(out->text));
    out->text = nullptr;
    return kErrNone;
  }
  UHandle text = reinterpret_cast<UHandle>(out->text);
  if (const MgErr err = DSSetHandleSizeOrNew(&text, int32(offsetof(LStr, str)) + length)) return err;
  out->text = reinterpret_cast<LStrHandle>(text);
  const uInt8 *record = PanelRecord<uInt8>(heap, named);
  std::memcpy(out->words, record, sizeof out->words);
  (**out->text).cnt = length;
  std::memcpy((**out->text).str, record + kAnnexObjectText + 4, size_t(length));
  return kErrNone;
}
