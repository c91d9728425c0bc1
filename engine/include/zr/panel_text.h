// Text parts of panel objects: labels, captions and the other parts that
// hold a text record.
#pragma once

#include <string_view>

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

class FormatCodeIter;

// Puts length bytes of text into the text part as its whole text (a part
// whose record holds no live text is refused as not stored) and,
// when the part's flags ask for it (0x20000 or 0x40000; the second not
// for a part of a Numeric), refits the part to its text. A part that
// stores 2-byte characters (flag 0x1000000) takes the bytes as such
// (TSetWideText). Key strokes (length < 0) are not handled yet: they
// answer kTextPartNotStored and change nothing.
int32 TextPartReplace(ObjHeap heap, int32 part, const uInt8 *text, int32 length, int32 key, int32 keyChar);
// The text part's text record's text: the handle (not a copy) or null
// when the object is no label with a text record holding a live text.
LStrHandle TextPartText(ObjHeap heap, int32 part);
// The text part's text record when it holds a live text; null when the
// object is no label, or its record or text is no live handle.
TextRecHandle LabelTextRecord(ObjHeap heap, int32 part);
// The same for an object its caller has already checked to be one of the
// heap's objects (the panel's own walks and methods, past their checks).
TextRecHandle LabelTextRecordOfObject(ObjHeap heap, int32 part);
// TextPartReplace for a part whose text record LabelTextRecord (or
// LabelTextRecordOfObject) gave; a null record answers kTextPartNotStored.
int32 TextRecordReplace(ObjHeap heap, int32 part, TextRecHandle record, const uInt8 *text, int32 length);
// Sets a label's text from a string value: a label of wide text (flag
// 0x1000000) takes the string's bytes as 2-byte characters; a formatted
// label (0x8000000) shows "<string>"; any other takes the string's bytes.
// 0, 1 without a text record, or the error of the replacement.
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
// Appends the text of the iterator's current item (a literal as it
// stands, a code as the whole value) to *out: 0, 1 for a value the code
// cannot show (reported), or a memory error.
int32 FormatOneItem(const FormatCodeIter &iter, LStrHandle *out, const TypeDesc *type, const void *data, ObjHeap heap,
                    int32 object);
// Reads the text typed into a display of the format back into *result
// (which holds a copy of the current value on entry). A format of one
// code reads the whole text; otherwise the items are walked and only the
// first code whose typed text differs from the current value's text is
// read (the rest stay as they are). 0 when read (or nothing changed),
// else 1.
int32 ScanValueWithFormat(LStrHandle format, LStrHandle text, const TypeDesc *type, const void *current,
                          const TypeDesc *resultType, void *result, ObjHeap heap, int32 object);
// Reads the iterator's current item from text at *position and moves the
// position past what was read: a literal is matched, a time code read by
// its time format, a number from the run of characters a number of the
// type and code may hold (unit values in their control's display unit).
// 0, or 1 (reported for a type that is not numeric) when nothing fits.
int32 TextToNumFormatCode(const FormatCodeIter &iter, std::string_view text, int32 *position, const TypeDesc *type,
                          const void *current, const TypeDesc *resultType, void *result, ObjHeap heap, int32 object);
// Formats the current item of the value and moves *position past as many
// characters of text (at most its end): the result of the formatting.
int32 SkipFormattedItem(const FormatCodeIter &iter, const void *data, const TypeDesc *type, std::string_view text,
                        int32 *position, ObjHeap heap, int32 object);
// Compares literal with text from their positions (each may be null:
// from 0), case ignored, blanks skipped on both sides: the lower-cased
// difference of the first pair that differs, or at an end the characters
// left in the literal minus those left in the text. Both positions are
// written back.
int32 MatchLiteralText(std::string_view literal, int32 *literalPosition, std::string_view text, int32 *textPosition);
// Whether the character may be typed into the text of a numeric display
// of the type and display code (k-code): 1 or 0.
int32 NumericCharAllowed(int32 character, int32 typeCode, int32 formatCode);
// Sets a multi-label's text to its item (an index past its list gives the
// last item, a negative one the first; no list or an empty one gives the
// empty text); a formatted multi-label must be part 12 ("MLabelReplaceText:
// bad part ID" and 1). The result of the replacement.
int32 MLabelReplaceText(ObjHeap heap, int32 label, int32 item);
