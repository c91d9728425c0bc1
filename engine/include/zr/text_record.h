// Text-edit records (`TextRec`) as far as the panel's text parts use them
// yet: the record's own text. A record is a DS handle whose block starts
// with two state words and the AZ handle of its text ({i32 length,
// bytes}); layout, selection and style runs follow and are not read here.
#pragma once

#include <cstddef>

#include "zr/strings.h"
#include "zr/types.h"

struct TextRecHeader {
  uInt32 flags;
  uInt32 mode;
  LStrHandle text;  // owned by the record
};
static_assert(offsetof(TextRecHeader, mode) == 4 && offsetof(TextRecHeader, text) == 8);
typedef TextRecHeader **TextRec;

// The record's own text handle (not a copy: the caller must not free it),
// null when the record has none. A null record is a fault of the caller
// (DAbort).
LStrHandle TGetText(TextRec record);
// Makes the bytes the record's whole text: 0 (also when the text is
// already equal); 1 for a null record or a negative length; the memory
// manager's error when the text cannot be resized (the text unchanged).
[[nodiscard]] MgErr TReplaceText(TextRec record, const uInt8 *bytes, int32 length);
