// Text records (`TextRec`): the text of a label, caption or text part with
// its runs of fonts and colours. A record is a DS handle whose block starts
// with two state words and the AZ handle of its text ({i32 length,
// bytes}); layout, selection and style runs follow.
#pragma once

#include <cstddef>

#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/text.h"
#include "zr/types.h"

typedef UHandle TextRecHandle;

// The start of a record's block.
struct TextRecHeader {
  uInt32 flags;
  uInt32 mode;
  LStrHandle text;  // owned by the record
};
static_assert(offsetof(TextRecHeader, mode) == 4 && offsetof(TextRecHeader, text) == 8);
constexpr int32 kTextRecHeaderSize = int32(sizeof(TextRecHeader));

// Reads the stored text record 'TRec' id (or 'TREC' id when there is
// none) from the file into a new DS handle in *record, its header in
// machine order. Its text is the given text handle (the record takes it),
// else the text stored after the runs, else an empty one. 0; the resource
// manager's error, or 74 for a record shorter than its header and runs or
// a stored text past its end, with *record null. A null record: 1.
[[nodiscard]] MgErr TLoad(ResRefnum file, UHandle text, int32 id, TextRecHandle *record, Bool32 checkScripts);
// Frees a text record with its text (unless it shares another record's);
// null does nothing.
void TDispose(TextRecHandle record);

// The record's own text handle (not a copy: the caller must not free it),
// null when the record has none. A null record is a fault of the caller
// (DAbort).
LStrHandle TGetText(TextRecHandle record);
// Makes the bytes the record's whole text: 0 (also when the text is
// already equal); 1 for a null record or a negative length; the memory
// manager's error when the text cannot be resized (the text unchanged).
[[nodiscard]] MgErr TReplaceText(TextRecHandle record, const uInt8 *bytes, int32 length);

// The font a stored font number names through the file's font table
// ('FTAB' 128). Least form: the font table's index is the number itself.
// 0; the resource manager's error when the file has no font table; 1 for
// a negative number.
[[nodiscard]] MgErr TLoadFontReference(ResRefnum file, int32 fontNumber, FontIndex *font);
// Loads the file's font table: 0, 15 when the file has none, or the
// resource manager's error; *substituted tells whether a font of the table
// had to be replaced by another (least form: never).
[[nodiscard]] MgErr LoadFontTable(ResRefnum file, Bool32 *substituted);
