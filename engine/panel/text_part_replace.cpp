// Replacing the text of a text part (a label or another part holding a
// text record) and refitting the part to its new text.
#include <cstring>

#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"
#include "zr/panel_text.h"
#include "zr/text_record.h"

namespace {
constexpr uInt32 kRefitToText = 0x20000;
constexpr uInt32 kRefitToTextUnlessNumeric = 0x40000;
constexpr uInt32 kWideText = 0x1000000;

}  // namespace

// A label whose heap came from a file but whose Load has not run still
// holds the stored handle word, which is no handle of this engine: it is
// checked first.
TextRecHandle LabelTextRecord(ObjHeap heap, int32 part) {
  return ObjHeapIsObject(heap, part) ? LabelTextRecordOfObject(heap, part) : nullptr;
}

TextRecHandle LabelTextRecordOfObject(ObjHeap heap, int32 part) {
  if (!ObjIsKindOf(heap, part, kClassLabel) || GetObjSize(heap, part) < int32(sizeof(PanelLabel))) return nullptr;
  const TextRecHandle record = PanelRecord<PanelLabel>(heap, part)->text;
  if (!record || !DSIsHandle(record) || DSGetHandleSize(record) < kTextRecRunsAt) return nullptr;
  const UHandle text = reinterpret_cast<UHandle>(TGetText(record));
  if (!text || !AZIsHandle(text) || AZGetHandleSize(text) < int32(offsetof(LStr, str))) return nullptr;
  const int32 length = (**reinterpret_cast<LStrHandle>(text)).cnt;
  if (length < 0 || length > AZGetHandleSize(text) - int32(offsetof(LStr, str))) return nullptr;
  return record;
}

LStrHandle TextPartText(ObjHeap heap, int32 part) {
  const TextRecHandle record = LabelTextRecord(heap, part);
  return record ? TGetText(record) : nullptr;
}

int32 TextPartReplace(ObjHeap heap, int32 part, const uInt8 *text, int32 length, int32, int32) {
  return TextRecordReplace(heap, part, LabelTextRecord(heap, part), text, length);
}

int32 TextRecordReplace(ObjHeap heap, int32 part, TextRecHandle record, const uInt8 *text, int32 length) {
  if (!record || length < 0) return kTextPartNotStored;
  const PanelPart *rec = PanelPartOf(heap, part);
  uInt32 refit = rec->flags & (kRefitToText | kRefitToTextUnlessNumeric);
  if (ObjHeapIsObject(heap, rec->owner) && ObjIsKindOf(heap, rec->owner, kClassNumeric))
    refit &= ~kRefitToTextUnlessNumeric;
  if (rec->flags & kWideText) {
    // The bytes are 2-byte characters: they go to the record as a block
    // {length, bytes}.
    if (length && !text) return kTextPartNotStored;
    UHandle block = AZNewHandle(size_t(4 + length));
    if (!block) return kTextPartNotStored;
    std::memcpy(*block, &length, 4);
    if (length) std::memcpy(*block + 4, text, size_t(length));
    const MgErr err = TSetWideText(record, *block);
    (void)AZDisposeHandle(block);
    if (err != kErrNone) return kTextPartNotStored;
  } else if (TReplaceText(record, text, length) != kErrNone) {
    return kTextPartNotStored;
  }
  if (!refit) return 0;
  oInval(heap, part, 0);
  (void)oResize(heap, part, 0, 0);
  oInval(heap, part, 0);
  return kTextPartRefitted;
}
