// Typed access to the fields of a text record's block and of its line
// table. A reference is good only until the next call that may move the
// block (any resize of the record or allocation in the DS zone).
#pragma once

#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/fonts.h"
#include "zr/geometry.h"
#include "zr/text_record.h"

namespace textrec {

template <typename T>
T &At(TextRecHandle record, int32 offset) {
  return *reinterpret_cast<T *>(*record + offset);
}
inline uInt32 &Flags(TextRecHandle record) { return reinterpret_cast<TextRecHeader *>(*record)->flags; }
inline uInt32 &Mode(TextRecHandle record) { return reinterpret_cast<TextRecHeader *>(*record)->mode; }
inline LStrHandle &Text(TextRecHandle record) { return reinterpret_cast<TextRecHeader *>(*record)->text; }
inline Rect &ViewRect(TextRecHandle record) { return At<Rect>(record, kTextRecViewRectAt); }
inline LRect &DestRect(TextRecHandle record) { return At<LRect>(record, kTextRecDestRectAt); }
inline UHandle &LineTable(TextRecHandle record) { return At<UHandle>(record, kTextRecLineTableAt); }
inline DColor &Background(TextRecHandle record) { return At<DColor>(record, kTextRecBackgroundAt); }
inline int32 &SelStart(TextRecHandle record) { return At<int32>(record, kTextRecSelStartAt); }
inline int32 &SelEnd(TextRecHandle record) { return At<int32>(record, kTextRecSelEndAt); }
inline int32 &RunCount(TextRecHandle record) { return At<int32>(record, kTextRecRunCountAt); }
inline TextRun &HeaderRun(TextRecHandle record) { return At<TextRun>(record, kTextRecHeaderRunAt); }
inline TextRun *Runs(TextRecHandle record) { return &At<TextRun>(record, kTextRecRunsAt); }
inline uInt32 Kind(TextRecHandle record) { return Mode(record) & kTextModeKindMask; }
inline bool Rotated(TextRecHandle record) { return (Mode(record) & (kTextModeRotatedCW | kTextModeRotatedCCW)) != 0; }

// The text's byte length and bytes; 0 and null without a text handle.
inline int32 TextLength(TextRecHandle record) {
  const LStrHandle text = Text(record);
  return text ? (**text).cnt : 0;
}
inline uInt8 *TextBytes(TextRecHandle record) {
  const LStrHandle text = Text(record);
  return text ? (**text).str : nullptr;
}

// The start of every exported text operation: the text status word is
// cleared, and a null record is reported; false for a null record.
inline bool BeginOperation(TextRecHandle record) {
  gTextStatus = 0;
  if (record) return true;
  DWarn("passed null Text");
  return false;
}
// The background as a record keeps it: system colour 55 is kept as
// transparent.
inline DColor StoredBackground(DColor background) {
  return background == kDTransparent + kDLastSystemColor ? kDTransparent : background;
}
// Kinds 0, 3 and 6 keep no own scroll bars.
inline uInt32 ModeWithoutBarsIfFitted(uInt32 mode) {
  const uInt32 kind = mode & kTextModeKindMask;
  if (kind == kTextKindSingleLine || kind == kTextKindAutosize || kind == kTextKindStackedAutosize)
    mode &= ~uInt32(kTextModeVScrollBar | kTextModeHScrollBar);
  return mode;
}

inline LineTableHeader *LineHeader(UHandle table) { return reinterpret_cast<LineTableHeader *>(*table); }
inline LineEntry *Lines(UHandle table) { return reinterpret_cast<LineEntry *>(*table + sizeof(LineTableHeader)); }

// Clears the kept caret column of a laid-out record.
inline void ClearGoalH(TextRecHandle record) {
  if (UHandle table = LineTable(record)) LineHeader(table)->goalH = kNoGoalH;
}

}  // namespace textrec
