// Editing text records while keeping their style runs right: insertion
// and deletion at the selection, fonts and colours over a range, and the
// run invariants. Every run and the header run hold one reference on
// their font. Main thread only.
#pragma once

#include "zr/colors.h"
#include "zr/text_record.h"

// Inserts length bytes at the selection (a non-empty selection is deleted
// first); with useTypingStyle the inserted bytes take the typing style.
// The selection ends as a caret after them. 0, or the memory manager's
// error with text and selection unchanged.
[[nodiscard]] MgErr TXInsertBytes(TextRecHandle record, const uInt8 *bytes, int32 length, Bool32 useTypingStyle);
// Deletes the selected bytes; the selection becomes a caret where they were.
void TXDeleteSelection(TextRecHandle record);
