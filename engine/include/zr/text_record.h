// Text records (`TextRec`): the text of a label, caption or text part with
// its runs of fonts and colours. A record is a DS handle whose block starts
// with two state words and the AZ handle of its text ({i32 length,
// bytes}); layout, selection and style runs follow.
#pragma once

#include <cstddef>

#include "zr/colors.h"
#include "zr/font_map.h"
#include "zr/geometry.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/text.h"
#include "zr/types.h"

typedef UHandle TextRecHandle;

// The start of a record's block.
struct TextRecHeader {
  uInt32 flags;
  uInt32 mode;
  LStrHandle text;  // owned by the record unless kTextRecSharedText
};
static_assert(offsetof(TextRecHeader, mode) == 4 && offsetof(TextRecHeader, text) == 8);
constexpr int32 kTextRecHeaderSize = int32(sizeof(TextRecHeader));

// The rest of the header at its byte offsets: view rect (4 x i16), dest
// rect (4 x i32), line table (AZ handle), background colour, selection
// start and end, two reserved i16, run count, the header run; the style
// runs follow it.
enum : int32 {
  kTextRecViewRectAt = 12,
  kTextRecDestRectAt = 20,
  kTextRecLineTableAt = 36,
  kTextRecBackgroundAt = 40,
  kTextRecSelStartAt = 44,
  kTextRecSelEndAt = 48,
  kTextRecReservedAt = 52,
  kTextRecRunCountAt = 56,
  kTextRecHeaderRunAt = 60,
  kTextRecRunsAt = 72,
};
// A style run: it covers the text from its start to the next run's start
// (the last to the text's end). Each run holds one reference on its font.
struct TextRun {
  int32 start;
  FontIndex font;
  uInt32 colour;
};
static_assert(sizeof(TextRun) == 12 && offsetof(TextRun, font) == 4 && offsetof(TextRun, colour) == 8);

// Flags of a record: state the engine keeps.
enum : uInt32 {
  kTextRecCollapsed = 0x20,  // the view rect is below its minimum: background only, no layout
  kTextRecHexPending = 0x40,
  kTextRecSuspended = 0x80,
  kTextRecActive = 0x100,
  kTextRecAnchorAtLineStart = 0x200,  // an anchor on a soft break shows at the next line's start
  kTextRecCaretAtLineStart = 0x400,   // the same for the moving end
  kTextRecHighlightShown = 0x800,
  kTextRecWordSelecting = 0x1000,
  kTextRecScaledCopy = 0x4000,
  kTextRecSharedText = 0x8000,  // the text handle belongs to another record
  kTextRecGrowSpare = 0x10000,  // insertions grow the text with 4096 spare bytes
};

// Mode of a record: settings its owner chooses.
enum : uInt32 {
  kTextModeKindMask = 0x0F,
  kTextModeJustifyMask = 0x30,
  kTextModeJustifyRight = 0x10,
  kTextModeJustifyCentre = 0x20,
  kTextModeEditLevelMask = 0xF00,
  kTextModeVScrollBar = 0x1000,
  kTextModeHScrollBar = 0x2000,
  kTextModeOwnerDrawn = 0x4000,
  kTextModeKeepHighlight = 0x8000,
  kTextModeSmallScrollBars = 0x10000,
  kTextModePassword = 0x20000,
  kTextModeHex = 0x40000,
  kTextModeRotatedCW = 0x100000,
  kTextModeRotatedCCW = 0x200000,
  kTextModeOneEncoding = 0x400000,
  kTextModeMargin = 0x800000,
  kTextModeUnicode = 0x1000000,
};
// Layout kinds (mode & kTextModeKindMask); 7 to 15 lay out as single line.
enum : uInt32 {
  kTextKindSingleLine = 0,
  kTextKindCharWrap = 1,
  kTextKindHardBreaks = 2,
  kTextKindAutosize = 3,
  kTextKindWordWrap = 4,
  kTextKindStacked = 5,
  kTextKindStackedAutosize = 6,
};

// The line table, an AZ handle: this header, then one LineEntry per line.
// While a table is being built, count holds its capacity.
struct LineTableHeader {
  int32 count;
  int32 dirty;         // bit 0: a changed range waits for layout
  int32 changeStart;   // first changed byte; -1 = lay out everything
  int32 changeLength;  // bytes of the change in the current text
  int32 delta;         // bytes inserted less bytes removed since the last layout
  int16 goalH;         // caret column kept across vertical moves; kNoGoalH = none
  int16 activeEnd;     // 1: the selection start moves; 0: the end
};
static_assert(sizeof(LineTableHeader) == 24 && offsetof(LineTableHeader, goalH) == 20);
struct LineEntry {
  int32 start;
  int16 ascent;
  int16 height;
  int16 width;
  int16 widthWithoutBlanks;  // the width less the blanks before the line's break
};
static_assert(sizeof(LineEntry) == 12);
constexpr int16 kNoGoalH = 0x7FFF;
constexpr int32 kLineTableBlock = 128;  // lines a table is made with and grows by

// Reads the stored text record 'TRec' id (or 'TREC' id when there is
// none) from the file into a new DS handle in *record, its header in
// machine order and its font numbers mapped through the file's font table
// ('FTAB' 128). Its text is the given text handle (the record takes it),
// else the text stored after the runs, else an empty one. 0; the resource
// manager's error (a missing record also leaves kTextStatusNoText in
// gTextStatus); 74 for a record whose runs or text do not lie inside it,
// or whose runs do not start in increasing order inside its text, with
// *record null and nothing kept. A null record: 1.
[[nodiscard]] MgErr TLoad(ResRefnum file, UHandle text, int32 id, TextRecHandle *record, Bool32 checkScripts);
// Frees a text record with its line table, the font references of its
// runs and its text (unless it shares another record's); null does
// nothing.
void TDispose(TextRecHandle record);

// The record's own text handle (not a copy: the caller must not free it),
// null when the record has none. A null record is a fault of the caller
// (DAbort).
LStrHandle TGetText(TextRecHandle record);
// Makes the bytes the record's whole text: 0 (also when the text is
// already equal); 1 for a null record or a negative length; the memory
// manager's error when the text cannot be resized (the text unchanged).
[[nodiscard]] MgErr TReplaceText(TextRecHandle record, const uInt8 *bytes, int32 length);

// Turns a record read from a file into a live one: the header and runs
// to machine order, the line table cleared, the text taken from the bytes
// after the runs (or a new empty one when the record was saved with a
// text handle), each run's font number mapped through the loaded font map
// (one reference each; an unmapped number gives the app font), the block
// cut after the runs. 0; 1 for a null record or without a font map; 74
// when the runs or the text do not lie inside the record; 2 without
// memory. With checkScripts a run in a script font leaves
// kTextStatusScriptFont in gTextStatus.
[[nodiscard]] MgErr TRestoreTextIndices(TextRecHandle record, Bool32 checkScripts);

// The index of the last style run that starts at or before the offset
// (the last run for an offset past them all); 0 for a record without runs.
int32 GetFontRunIndex(TextRecHandle record, int32 offset);
// The run that styles the offset: the header run when the record has
// fewer than two runs.
TextRun *TRunAt(TextRecHandle record, int32 offset);

// A new record of the bytes in the font (a bad one becomes the app font,
// kTextStatusBadFont) and colours, laid into the rect with the mode
// (kinds 0, 3 and 6 without own scroll bars). More than two bytes that
// begin with 0xFF 0xFE lose those two and take the font's Unicode variant.
// The record holds one reference on its font and has no line table until
// it is first laid out. Null without memory.
ZR_EXPORT TextRecHandle TNew(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font,
                             DColor textColour, DColor background);
