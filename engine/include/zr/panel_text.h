// Text parts of panel objects: labels, captions and the other parts that
// hold a text record.
#pragma once

#include "zr/objheap.h"
#include "zr/strings.h"
#include "zr/types.h"

// Result bits of TextPartReplace.
enum : int32 {
  kTextPartNotStored = 16,  // the text was not stored (no text record, out of memory)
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
