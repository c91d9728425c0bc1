// The pieces the style-run edits share: comparing runs, adding and
// removing runs in the record's block, the selection as a range of the
// text, and deleting a range of bytes with the runs kept right.
#pragma once

#include <functional>

#include "ui/text/text_record_fields.h"
#include "zr/text_style_runs.h"

namespace textruns {

// True when the runs' fonts (kTextRunFontMask) and colours are equal.
bool SameStyle(const TextRun &a, const TextRun &b);

// Resizes the record to hold capacity runs (its count unchanged). 0, or
// the memory manager's error with the record unchanged.
[[nodiscard]] MgErr Reserve(TextRecHandle record, int32 capacity);
// Inserts the run (which brings its own font reference) before index;
// the record must have room for it.
void InsertAt(TextRecHandle record, int32 index, const TextRun &run);
// Removes the run at index and releases its font; the block keeps its
// size.
void RemoveAt(TextRecHandle record, int32 index);

// The selection clamped to the text: 0 <= *start <= *end <= length.
void SelectionRange(TextRecHandle record, int32 *start, int32 *end);

// Deletes the bytes [start, end) of the text without shrinking its
// handle: runs after start move back (a + s - min(s, end)), the edit is
// recorded for layout and the selection becomes a caret at start.
void DeleteRange(TextRecHandle record, int32 start, int32 end);

// Restyles each run that covers part of [start, end), splitting runs at
// both ends: restyle answers the run's new style and takes over the old
// run's font reference (releasing it or handing it on). A record without
// runs gets the runs before, inside and after the range in the style
// `outside` (the header style before the edit; the caller keeps its
// reference); over the whole text such a record changes nothing. An empty
// range changes nothing in a record with runs. The runs are normalised
// after. 0, or the memory manager's error with the runs unchanged.
using Restyle = std::function<TextRun(const TextRun &)>;
[[nodiscard]] MgErr RestyleRange(TextRecHandle record, int32 start, int32 end, const TextRun &outside,
                                 const Restyle &restyle);

}  // namespace textruns
