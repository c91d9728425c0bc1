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
