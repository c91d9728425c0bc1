// Line layout of text records: the line table that every position,
// drawing, hit-test and scroll operation reads. Layout is lazy: edits
// record what changed and TXEnsureLayout brings the table up to date.
// Main thread only.
#pragma once

#include "zr/geometry.h"
#include "zr/text_record.h"

// Records an edit of the text: removed bytes went and inserted bytes came
// at offset (-1: lay out everything). Nothing is recorded without a line
// table; an edit that neither removes nor inserts is ignored.
void TXMarkChanged(TextRecHandle record, int32 offset, int32 removed, int32 inserted);

// Lays the text out again: the line table and the dest rect, for the
// record's kind, rect, margin, fonts and rotation. A wrapped text lays out
// only the lines around the recorded change. 0; 1 for a record without
// text; 2 when a line table cannot be had (the layout as it was). Called
// through TXEnsureLayout.
[[nodiscard]] MgErr TXCalText(TextRecHandle record);
// Lays the text out when it has no line table or a change is recorded,
// then clears the recorded change; a failed layout keeps it for the next
// call. Every operation that needs positions starts with it.
void TXEnsureLayout(TextRecHandle record);
// Sets the view rect (with the record's own scroll bars inside it): the
// collapsed flag, the dest rect aligned with it, and a re-layout when the
// width changed.
void TXSetViewRect(TextRecHandle record, const Rect *rect);
// Fills the line's ascent, height and width for length bytes from its
// start, across the style runs; answers the width.
int32 TXMeasureRange(TextRecHandle record, LineEntry *line, int32 length);
// Width of a byte range across the runs, plus twice the margin when the
// record has a line table.
int32 TXRangeWidth(TextRecHandle record, int32 offset, int32 length);
// The inset of the text on both sides: a tenth of the line height of the
// font at offset 0 under the margin mode, else 0.
int32 TXMargin(TextRecHandle record);
