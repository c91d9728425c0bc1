// Text parts of panel objects: labels, captions and the other parts that
// hold a text record.
#pragma once

#include "zr/objheap.h"
#include "zr/strings.h"
#include "zr/text_record.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// Result bits of TextPartReplace.
enum : int32 {
  kTextPartNotStored = 16,   // the text was not stored (no text record, out of memory)
  kTextPartRefitted = 0x80,  // the part was refitted to its new text
};

// Puts length bytes of text into the text part as its whole text (a part
// whose record holds no live text is refused as not stored) and,
// when the part's flags ask for it (0x20000 or 0x40000; the second not
// for a part of a Numeric), refits the part to its text. Key strokes
// (length < 0) and parts that store 2-byte characters are not handled
// yet: they answer kTextPartNotStored and change nothing.
int32 TextPartReplace(ObjHeap heap, int32 part, const uInt8 *text, int32 length, int32 key, int32 keyChar);
// The text part's text record's text: the handle (not a copy) or null
// when the object is no label with a text record holding a live text.
LStrHandle TextPartText(ObjHeap heap, int32 part);
// The text part's text record when it holds a live text; null when the
// object is no label, or its record or text is no live handle.
TextRecHandle LabelTextRecord(ObjHeap heap, int32 part);
// Sets a label's text from a string value: a label of wide text is not
// served yet (1); a formatted label shows "<string>"; any other takes the
// string's bytes. 0, or the error of the replacement.
int32 LabelTextFromValue(ObjHeap heap, int32 label, TextRecHandle text, LStrHandle string);
// The length of a long string held in either memory zone; -1 for null, a
// handle of neither zone or a count past the handle.
int32 LiveStringLength(LStrHandle string);
// The value (data of the type, null: zero) as text in the display format
// into *out: each literal of the format as it stands, each code the whole
// value (numbers, complex numbers, times; unit values in their control's
// label unit, which needs heap and object). 1 (reported) for a type that
// is neither numeric nor a time stamp, a null out, or a unit value without
// its control; else the last item's result, or a memory error.
int32 FormatDataToString(LStrHandle format, LStrHandle *out, const TypeDesc *type, const void *data, ObjHeap heap,
                         int32 object);
// Sets a multi-label's text to its item (an item outside its list gives
// the empty text); a formatted multi-label must be part 12 ("MLabelReplaceText:
// bad part ID" and 1). The result of the replacement.
int32 MLabelReplaceText(ObjHeap heap, int32 label, int32 item);
