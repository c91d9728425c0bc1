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
  kTextModeVJustifyMask = 0xC0,  // not supported: drawing reports it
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
// runs and its text (unless it shares another record's); an active record
// is reported ("### Disposing Active Text!") and deactivated with drawing
// first. Null does nothing.
ZR_EXPORT void TDispose(TextRecHandle record);

// The record's own text handle (not a copy: the caller must not free it),
// null when the record has none. A null record is a fault of the caller
// (DAbort).
ZR_EXPORT LStrHandle TGetText(TextRecHandle record);
// Makes the bytes the record's whole text in the style of its first run:
// 0 (also, with the line table kept, when the text is already equal); 1
// for a null record or a negative length; the memory manager's error when
// the text cannot be resized (the record unchanged). A selection that
// reached the old end reaches the new one when the text grew; both ends
// stay inside the text. The whole text is laid out again.
ZR_EXPORT [[nodiscard]] MgErr TReplaceText(TextRecHandle record, const uInt8 *bytes, int32 length);
// Makes the wide text of a block {i32 length in bytes, 2-byte characters
// in machine order} the record's whole text, as TReplaceText does, in the
// engine's code page (a character the page lacks becomes '?'; an odd last
// byte is no character): 0, 1 for a null record or block or a negative
// length, or the memory manager's error.
ZR_EXPORT [[nodiscard]] MgErr TSetWideText(TextRecHandle record, const uInt8 *block);
// Inserts the bytes at the selection, replacing it, in the typing style:
// 0, 1 for a null record, or the memory manager's error (the record
// unchanged).
ZR_EXPORT [[nodiscard]] MgErr TInsert(TextRecHandle record, const uInt8 *bytes, int32 length);
// 1 when every byte is a space, tab, LF, FF, CR or backspace (also for an
// empty text and a null record), else 0.
ZR_EXPORT Bool32 TIsBlank(TextRecHandle record);
// Marks the whole text for layout at its next use.
ZR_EXPORT void TRecalc(TextRecHandle record);
// Makes the record's text the escaped form of the string: backspace, tab,
// LF, FF, CR and space as a backslash and b, t, n, f, r, s; a backslash
// doubled; 0x21-0x7E as themselves; other bytes as a backslash and two
// upper-case hex digits. Where the record's run at a position is Unicode
// the string is read in 16-bit units, and units other than the named ones
// stay as they are. The selection and the run starts, read as positions
// in the string, move to the same characters in the escaped text. 0; 1 for
// a null record; the memory manager's error (the record unchanged).
ZR_EXPORT [[nodiscard]] MgErr TSetEscapedText(LStrHandle string, TextRecHandle record);
// The bytes of a line after layout: *start and *end are its offsets and
// *handle, when handle is given, a DS handle {i32 count, bytes} made or
// resized for them. A record without a line table (collapsed) gives its
// whole text. 0; 1 for a line outside the table (*handle freed and null,
// offsets 0) or a null record; 2 when the handle cannot be made, or the
// memory manager's error when it cannot be resized.
ZR_EXPORT [[nodiscard]] MgErr TGetLineText(TextRecHandle record, int32 line, UHandle *handle, int32 *start, int32 *end);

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
// A copy of the record without a line table, neither active nor
// suspended, showing its selection only under kTextModeKeepHighlight.
// With shareText it uses the original's text handle (kTextRecSharedText),
// else a copy. Every font of the copy gets a reference (a bad one becomes
// the app font, kTextStatusBadFont). Null without memory, nothing kept.
ZR_EXPORT TextRecHandle TDuplicate(TextRecHandle record, Bool32 shareText);
// A copy for drawing the record from the from rect's coordinates into the
// to rect's (printing, zooming): its rects mapped, its fonts scaled, and
// the selection words holding the mapped width of a vertical and height
// of a horizontal own scroll bar (kTextRecScaledCopy); it is laid out
// again at its first use and never edited. A collapsed record's copy is
// not scaled. Null when the copy cannot be made.
ZR_EXPORT TextRecHandle TScaleText(TextRecHandle record, const Rect *from, const Rect *to);

// The view rect with the own scroll bars added back, and the laid-out
// text's rect as a 16-bit rect (sides clamped); either out may be null.
// Asking for the dest rect, or a kind that sizes its view to the text,
// brings the layout up to date first. A null record gives empty rects.
ZR_EXPORT void TGetRect(TextRecHandle record, Rect *rect, Rect *dest);
// The laid-out text's rect in 32 bits after layout; empty for a null
// record.
void TXGetDestRect(TextRecHandle record, LRect *dest);
// Sets the rect the text and its own scroll bars take: 0.
ZR_EXPORT MgErr TSetRect(TextRecHandle record, const Rect *rect);
// Moves the view and the laid-out text by the packed point {v low, h
// high} without laying out again.
ZR_EXPORT void TOffsetRect(TextRecHandle record, int32 packedPoint);
// The record's mode; 0 for a null record.
ZR_EXPORT uInt32 TGetMode(TextRecHandle record);
// Changes the mode: the box on screen turns with a rotation, grows or
// shrinks by the margin, the runs turn Unicode with kTextModeUnicode, the
// view is set again when the justification, the kind's bit 0x2 or the own
// scroll bars change, and the whole text is laid out again; with draw the
// text is drawn. An unchanged mode does nothing.
ZR_EXPORT void TSetMode(TextRecHandle record, uInt32 mode, Bool32 draw);
// The typing colour and the background; a null record gives 0 and
// 0xFFFFFF. Either out may be null.
ZR_EXPORT void TGetColors(TextRecHandle record, DColor *text, DColor *background);
// Stores a given background and applies a given text colour over the
// selection (a caret changes only the typing colour); with draw a
// laid-out record is drawn. 0, or the memory manager's error with the
// colours of the text unchanged.
ZR_EXPORT MgErr TSetColors(TextRecHandle record, const DColor *text, const DColor *background, Bool32 draw);

// The number of lines after layout; -1 for a null record or one without a
// line table.
ZR_EXPORT int32 TNLines(TextRecHandle record);
// Selects a line and draws the text with its highlight, also when it is
// inactive; the empty line after a final line end, an index outside the
// table and a record without one give -1 and -1 and draw without
// highlight.
ZR_EXPORT void TSelectLine(TextRecHandle record, int32 line, int32 *start, int32 *end);
// The number of style runs; 0 for a null record.
ZR_EXPORT int32 TGetNStyleRuns(TextRecHandle record);
// The style run at the index (clamped to the runs; the header run for the
// whole text without runs): its font (no reference added), colour and
// bounds. A null record gives the app font, 0xFFFFFF, 0 and 0. Outs may be
// null.
ZR_EXPORT void TGetStyleRun(TextRecHandle record, int32 index, FontIndex *font, DColor *colour, int32 *start,
                            int32 *end);
// The typing font with one more reference for the caller
// (TDisposeFont); the app font for a null record.
ZR_EXPORT FontIndex TGetFont(TextRecHandle record);
// Applies the font under the change mask (zr/fonts.h) over the selection,
// or over [start, end] keeping the selection; with draw a laid-out record
// is drawn. 0, or the memory manager's error.
ZR_EXPORT MgErr TSetFont(TextRecHandle record, FontIndex font, int32 mask, Bool32 draw);
ZR_EXPORT MgErr TSetFontOfRange(TextRecHandle record, FontIndex font, int32 start, int32 end, int32 mask, Bool32 draw);
// 1 for the active text (kTextRecActive), else 0.
ZR_EXPORT Bool32 TIsActive(TextRecHandle record);
// 1 when a font of the text is a Unicode variant: the header font with at
// most one run, else any run's.
ZR_EXPORT Bool32 THasUnicodeRun(TextRecHandle record);
// 1 when the view is below its minimum size (and for a null record).
ZR_EXPORT Bool32 TIsCollapsed(TextRecHandle record);

// Selects [start, end], start clamped to the text and end to [start,
// length]; the typing style follows. The caller draws.
ZR_EXPORT void TSelectText(TextRecHandle record, int32 start, int32 end);
// Makes an active record inactive: with draw its highlight goes from the
// screen (kept under kTextModeKeepHighlight) and a transparent or
// owner-drawn text that is not collapsed has its rect invalidated in the
// current port window.
ZR_EXPORT void TDeactivate(TextRecHandle record, Bool32 draw);

// A font description for measuring: the name, the size, five style bytes
// (strike-out, italic, underline, outline and the fifth style bit, each
// set when not zero) and a bold byte.
struct TextRectFont {
  LStrHandle name;
  int16 size;
  uInt8 styles[5];
  uInt8 bold;
};
// Sizes {height, width} of the text laid out with lines at line ends
// only (or wrapped by the mode's kind bits 0x1 and 0x4), in a font of the
// kind: 0 the described font, 1 the app, 2 the system, 3 the dialog font.
// A rotating mode exchanges height and width. 0; 1 for an unknown kind (the
// size left); 2 when no record can be made.
struct TextRectSize {
  int32 height;
  int32 width;
};
ZR_EXPORT [[nodiscard]] MgErr GetTextRect(LStrHandle text, int32 fontKind, const TextRectFont *font, uInt32 mode,
                                          TextRectSize *size);
