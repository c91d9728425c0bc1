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
