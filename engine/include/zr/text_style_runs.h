// Editing text records while keeping their style runs right: insertion
// and deletion at the selection, fonts and colours over a range, and the
// run invariants. Every run and the header run hold one reference on
// their font. Main thread only.
//
// The run invariants, restored by TXNormalizeRuns after every edit: the
// first run starts at 0; starts strictly increase; a run whose font
// (TFontCompare, kTextRunFontMask) and colour equal its predecessor's is
// merged into it; no run starts at or past the text end; an empty text has
// no runs; a single run equal to the header run is dropped.
#pragma once

#include "zr/colors.h"
#include "zr/text_record.h"

// The font attributes that make two runs' fonts equal: name, size,
// weight, style and the Unicode form.
constexpr int32 kTextRunFontMask = 0x18D;

// Inserts length bytes at the selection (a non-empty selection is deleted
// first); with useTypingStyle the inserted bytes take the typing style.
// Bytes that begin with 0xFF 0xFE (a UTF-16 byte-order mark) lose those
// two bytes and first turn the run at the insertion to Unicode. A run that
// starts at the insertion keeps its start when it has the typing style,
// so typing at a style boundary extends the following run only when it is
// in the typing style. The selection ends as a caret after the bytes.
// 0; 1 for a record without a text handle or a negative length; or the
// memory manager's error with the text and the selection unchanged: the
// room for the result is had before anything is deleted.
[[nodiscard]] MgErr TXInsertBytes(TextRecHandle record, const uInt8 *bytes, int32 length, Bool32 useTypingStyle);
// Deletes the selected bytes; the selection becomes a caret where they were.
void TXDeleteSelection(TextRecHandle record);

// Sets the colour of the selected text and makes it the typing colour;
// with resolve the system colours (zr/colors.h) there and in the typing
// style are turned into their current RGB values instead. A caret changes
// only the typing colour. 0, or the memory manager's error.
[[nodiscard]] MgErr TXSetColorRange(TextRecHandle record, DColor colour, Bool32 resolve);
// Changes the font of the selected text and of the typing style with
// TApplyFontChange (zr/fonts.h) under the change mask. For a style toggle
// (kFontAddStyle | kFontToggleStyle) the styles that the given font, the
// typing font and every selected run all have are turned off, the others
// on. A caret changes only the typing font. 0, or the memory manager's
// error.
[[nodiscard]] MgErr TXSetFontRange(TextRecHandle record, FontIndex font, int32 mask);

// Makes room for extra + 2 more runs (a record without runs first gets
// one equal to its header run) and splits the runs so that one starts at
// start and one at end (each new piece holding its own font reference).
// *first is the run that starts at start, *last the last run that starts
// before end (*first - 1 when start == end). 0, or the memory manager's
// error with the runs unchanged. The record keeps the spare room until
// TXNormalizeRuns.
[[nodiscard]] MgErr CreateSpaceForFRs(TextRecHandle record, int32 extra, int32 start, int32 end, int32 *first,
                                      int32 *last);

// Makes the typing style that of the selection: with one run, that run
// becomes the header run; with more, the header run takes the style of
// the run that holds the selection start, or of the run before it when
// the selection is a caret exactly at a run's start.
void TXTypingStyleFromSelection(TextRecHandle record);

// Restores the run invariants (above), releasing the font of every run it
// removes, and cuts the record after its runs.
void TXNormalizeRuns(TextRecHandle record);

// Turns run `run` (the whole text for a record without runs) into UTF-16
// in machine order: its bytes are converted from the active code page,
// precomposed, later runs move by the growth, the selection keeps its
// offsets, and its font becomes the Unicode variant. An empty text only
// switches the header font. A run already in a Unicode font is left. 0;
// the memory manager's error, or 1 when the bytes are not text of the code
// page ("MultiByteToWideChar failed with error %d"), with the run left as
// it was.
[[nodiscard]] MgErr TXConvertRunToUnicode(TextRecHandle record, int32 run);

// Gives the length bytes at offset a run of their own in the Unicode
// (unicode true) or plain variant of the font, keeping the colour of the
// run they lie in, which is split around them. 0, or the memory manager's
// error with the runs unchanged.
[[nodiscard]] MgErr TXInsertCharRun(TextRecHandle record, int32 offset, int32 length, FontIndex font, Bool32 unicode);
