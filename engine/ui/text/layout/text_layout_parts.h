// The pieces the layout of text records is built from: fonts by offset,
// measuring across style runs, line tables and the line at the text's end.
// Shared by the layout files and the record operations of this folder.
#pragma once

#include "ui/text/text_record_fields.h"
#include "zr/text_layout.h"

namespace textlayout {

// The font that styles the byte at offset: the header run's with no
// runs, else the run that holds the offset (run 0's with one run).
FontIndex FontAt(TextRecHandle record, int32 offset);

// Walks the style runs forward: the font of the run that holds an offset
// and where that run ends, looked up again only when a walk leaves it.
class RunCursor {
 public:
  explicit RunCursor(TextRecHandle record) : record_(record) {}
  FontIndex FontFor(int32 offset);

 private:
  TextRecHandle record_;
  FontIndex font_ = -1;
  int32 runStart_ = 0;
  int32 runEnd_ = -1;  // nothing looked up yet
};

// Height and ascent of the fonts a range touches: the largest ascent and
// the largest descent + leading.
struct LineMetrics {
  int32 ascent = 0;
  int32 descentLeading = 0;
  void Add(FontIndex font);
  int32 Height() const { return ascent + descentLeading; }
};

// Width of length bytes from offset across the runs, each piece in its
// display form under password or hex display; the fonts touched go into
// metrics when it is given. No margin.
int32 MeasureSpan(TextRecHandle record, int32 offset, int32 length, LineMetrics *metrics);
// Width of bytes in one font, in their display form under password or hex
// display.
int32 PieceWidth(uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font);

// Whether a range [offset, offset + length) holds the whole selection.
bool RangeHoldsSelection(TextRecHandle record, int32 offset, int32 length);

// Line tables: a new zero-filled one for capacity lines (null without
// memory), and resizing one to capacity lines (keeping its header).
UHandle NewLineTable(int32 capacity);
[[nodiscard]] MgErr SetLineCapacity(UHandle table, int32 capacity);

// The empty line at the text's end: after a final line end, or the one
// line of an empty text. Its font is the typing style's when the
// selection starts at the end (or the text is empty), else the last run's.
LineEntry FinalEmptyLine(TextRecHandle record);

// Offset after the line end at offset (CR LF and LF CR are one break);
// offset itself when there is no line end there.
int32 SkipLineEnd(TextRecHandle record, int32 offset, RunCursor *runs);

// Width of the own vertical and height of the own horizontal scroll bar
// under the mode: 11 each for small bars, else the system's sizes.
void ScrollBarSizes(uInt32 mode, int32 *vBarWidth, int32 *hBarHeight);
// The rect the record takes with its own scroll bars (the view rect with
// them added back).
Rect RectWithScrollBars(TextRecHandle record);

// Index of the first line whose start lies beyond offset (count when
// none), by bisection: line starts only grow.
int32 FirstLineAfter(const LineEntry *lines, int32 count, int32 offset);
// The heights of the first count lines added up: a line's top less the
// dest's top.
int32 HeightOfLines(const LineEntry *lines, int32 count);
// Passes whole blocks of lines that end at or above limit, from a first
// line whose top is *top: answers the index of the first line not passed,
// at most one block before the first line that ends below limit, and sets
// *top to its top. A block holding a negative height is not passed. The
// lines left are for the caller's walk line by line.
int32 PassBlocksAbove(const LineEntry *lines, int32 count, int32 limit, int32 *top);

// Where a laid-out line starts on the left: the dest left moved by the
// justification (centred lines without their trailing blanks).
int32 LineLeft(TextRecHandle record, const LineEntry &line);
// The line that holds the offset in a laid-out record, and its top in
// *top. An offset at a soft line break (any line start in hex display)
// belongs to the line before unless atLineStart.
int32 LineOfOffset(TextRecHandle record, int32 offset, bool atLineStart, int32 *top);
// Whether the offset is the start of a line that a soft break began
// (any line start after the first in hex display).
bool AtSoftBreak(TextRecHandle record, int32 line);

// The view rect as layout sees it: turned a quarter about its centre for
// a rotated record, so that text always runs left to right.
Rect UnrotatedView(TextRecHandle record);

// Line building for each layout kind; the dest rect's top and left are
// where the text starts. False when a line table could not be had: the
// layout is then left as it was.
bool LayOutSingleLine(TextRecHandle record, int32 margin);
bool LayOutHardBreakLines(TextRecHandle record);
bool LayOutWrappedLines(TextRecHandle record);
// The view follows the laid-out text (kinds 3 and 6).
bool AutosizeView(TextRecHandle record, int32 margin);
// Slides a scrolled dest rect back so that no empty space shows after the
// text's end while its start is hidden.
void PinScroll(TextRecHandle record, int32 margin);

}  // namespace textlayout
