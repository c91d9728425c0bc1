// Characters of text records. Each style run's font decides how its bytes
// read: a Unicode-variant font makes UTF-16 in machine order, a font whose
// character set is not western makes double-byte text of the system code
// page (a DBCS font), any other font single bytes. Main thread only.
#pragma once

#include "zr/text.h"
#include "zr/text_record.h"

// Stepping. TNextCharPos (zr/text.h) steps forward in a string.
// The offset of the character before offset (0 stays 0).
int32 TPrevChar(const uInt8 *text, int32 offset, FontIndex font);
// Bytes of the character at bytes: 2 Unicode, 1 single-byte, the DBCS
// step otherwise (1 at end, the text's end).
int32 TXCharSize(TextRecHandle record, const uInt8 *bytes, const uInt8 *end, FontIndex font);
// The neighbouring character offset (direction -1, 0 or +1) in the record,
// through the font of the run there; clamped to [0, length].
int32 TXStepChar(TextRecHandle record, int32 offset, int32 direction);
// The font of the run at the offset; with start or end, the bounds of the
// piece of text within one line and one run that holds it (without a line
// table: 0, the text's length and the header font).
FontIndex TXSegmentAt(TextRecHandle record, int32 offset, int32 *start, int32 *end);
// Characters from from up to to; 0 (with a warning) when to < from.
int32 TXCountChars(const uInt8 *text, int32 from, int32 to, FontIndex font);
// The code at the offset: the 16-bit unit (Unicode), lead * 256 + trail
// (a double-byte character), else the byte; 0 outside the text.
int32 TXCharCodeAt(TextRecHandle record, int32 offset, FontIndex font);

// Bounds that stop the word scans. An offset outside [0, length] is a
// fault of the caller (DAbort), and so is a record without a line table
// for the two line bounds.
// The start of the first run after the offset, else the text's length.
int32 TXNextRunStart(TextRecHandle record, int32 offset);
// The start of the run that holds the character before the offset.
int32 TXRunStartBefore(TextRecHandle record, int32 offset);
// The start of the line that holds the character before the offset.
int32 TXLineStartBefore(TextRecHandle record, int32 offset);
// The start of the first line after the offset, else the text's length.
int32 TXNextLineStart(TextRecHandle record, int32 offset);

// Predicates on the character at bytes, decided by the font: 16-bit units
// for a Unicode font, bytes otherwise.
// Space or tab; for Unicode also U+3000.
bool TXIsBlank(const uInt8 *bytes, FontIndex font);
// One of + , - / : \ after which a line may break.
bool TXIsBreakAfter(const uInt8 *bytes, FontIndex font);
// CR or LF, and each alone.
bool TXIsLineEnd(const uInt8 *bytes, FontIndex font);
bool TXIsCR(const uInt8 *bytes, FontIndex font);
bool TXIsLF(const uInt8 *bytes, FontIndex font);
// The line-end test for the character at a pointer into the record's
// text, through the font of the run there.
bool TXLineEndAt(TextRecHandle record, const uInt8 *bytes);

// Display forms. Each answers a new pointer block (DSNewPtr) that the
// caller frees, with *length set to the display length; null when the
// mode has neither display or the block cannot be had (callers then use
// the stored bytes).
UPtr TXDisplayStr(uInt32 mode, const uInt8 *bytes, int32 *length, FontIndex font);
UPtr TXPassWordStr(const uInt8 *bytes, int32 *length, FontIndex font);
UPtr TXHexStr(const uInt8 *bytes, int32 *length, FontIndex font);

// Word classes: one per character. Two characters are of one word when
// the low 16 bits of their classes agree; a number separator followed by
// a digit joins the word as a letter, so 3.5 and 1,000 are one word.
enum : int32 {
  kCharClassLetter = 0x1,
  kCharClassDigit = 0x20001,
  kCharClassBlank = 0x2,
  kCharClassControl = 0x8,
  kCharClassBlankControl = 0x200,
  kCharClassNumberSeparator = 0x40004,
  kCharClassPunctuation = 0x80004,
  kCharClassKatakana = 0x20,
  kCharClassHiragana = 0x40,
  kCharClassHalfWidthKatakana = 0x80,
  kCharClassHalfWidthHiragana = 0x100,
  kCharClassOther = 0x400,
};
enum : int32 {
  kCharClassDigitBit = 0x20000,
  kCharClassSeparatorBit = 0x40000,
  kCharClassWordMask = 0xFFFF,
};
// The classes of up to count characters from the offset, each through the
// font of its run; the number classified (0 without memory).
int32 TXCharClasses(TextRecHandle record, int32 offset, int32 count, int32 *classes);
// The offset after the word that follows the offset (blanks before it
// passed over), within its line and run; the next byte in hex display;
// line by line in password display. An offset outside the text: DAbort.
int32 TXNextWordEnd(TextRecHandle record, int32 offset);
// The offset after the word that holds the character at the offset (one
// character when that is a blank), within its line and run; as
// TXNextWordEnd in password and hex display.
int32 TXWordEndAt(TextRecHandle record, int32 offset);
// The mirror: the start of the word before the offset.
int32 TXPrevWordStart(TextRecHandle record, int32 offset);
// The control-arrow step (direction > 0 forward, else back): one
// character over a CR or LF, else to the word's end or start.
int32 TXWordStep(TextRecHandle record, int32 offset, int32 direction);
