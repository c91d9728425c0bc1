// One key applied to the active text record: moves of the caret or of the
// selection's moving end by character, word, line, line end and page;
// deletion; and typed characters of one, two or four bytes, with the
// rules of hex display, where two typed digits make one byte (the first
// digit waits in flag 0x40 for the second). After the key the moving end
// is scrolled into view, a changed text is drawn again (only the lines
// the key changed when the view did not scroll) and the caret's blink
// restarts.
//
// The selection has an anchor and a moving end (the line table's active
// end says which). Without shift a move collapses the selection; with
// shift only the moving end moves, and passing the anchor exchanges them.
#include <algorithm>
#include <cstring>

#include "ui/text/chars/text_char_kind.h"
#include "ui/text/draw/text_edit_redraw.h"
#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/select/text_select_parts.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/text_chars.h"
#include "zr/text_edit.h"
#include "zr/text_style_runs.h"
#include "zr/window_ops.h"

namespace {

constexpr int32 kLineEndLF = 0x0A;
constexpr int32 kBackspace = 8, kDeleteBackward = 127;
constexpr uInt32 kBothEndFlags = kTextRecAnchorAtLineStart | kTextRecCaretAtLineStart;

LineTableHeader *Header(TextRecHandle record) { return textrec::LineHeader(textrec::LineTable(record)); }
bool ActiveStart(TextRecHandle record) { return textrec::LineTable(record) && Header(record)->activeEnd == 1; }
int32 MovingEnd(TextRecHandle record) {
  return ActiveStart(record) ? textrec::SelStart(record) : textrec::SelEnd(record);
}
int32 AnchorEnd(TextRecHandle record) {
  return ActiveStart(record) ? textrec::SelEnd(record) : textrec::SelStart(record);
}

// The selection becomes [anchor, moving] ordered, drawn when draw is set
// and the record can show it, else only set.
void Select(TextRecHandle record, int32 anchor, int32 moving, bool draw) {
  const uInt32 flags = textrec::Flags(record);
  if (draw && textrec::LineTable(record) && !(flags & kTextRecCollapsed)) {
    TXExtendSelection(record, (flags & kTextRecAnchorAtLineStart) != 0, (flags & kTextRecCaretAtLineStart) != 0, anchor,
                      moving);
    return;
  }
  textrec::SelStart(record) = std::min(anchor, moving);
  textrec::SelEnd(record) = std::max(anchor, moving);
  if (textrec::LineTable(record)) Header(record)->activeEnd = moving < anchor ? 1 : 0;
}

// Both position flags: set shows an end on a soft break at the next
// line's start.
void SetEndFlags(TextRecHandle record, bool atLineStart) {
  if (atLineStart)
    textrec::Flags(record) |= kBothEndFlags;
  else
    textrec::Flags(record) &= ~kBothEndFlags;
}

bool IsUnicodeFont(FontIndex font) { return TextCharKindOf(font) == TextCharKind::kUnicode; }

// A point of the text's own orientation turned onto the port for a
// rotated record.
Point OntoPort(TextRecHandle record, Point pt) {
  if (!textrec::Rotated(record)) return pt;
  Point centre;
  RectCentroid(&textrec::ViewRect(record), &centre);
  RotatePtAboutPt(&pt, centre, textrec::Mode(record) & kTextModeRotatedCW);
  return pt;
}

// Rotated text turns the arrows so that they follow the text's lines.
int32 TurnArrow(uInt32 mode, int32 code) {
  if (!(mode & (kTextModeRotatedCW | kTextModeRotatedCCW))) return code;
  const bool cw = mode & kTextModeRotatedCW;
  switch (code) {
    case kTextKeyUp: return cw ? kTextKeyLeft : kTextKeyRight;
    case kTextKeyDown: return cw ? kTextKeyRight : kTextKeyLeft;
    case kTextKeyLeft: return cw ? kTextKeyDown : kTextKeyUp;
    case kTextKeyRight: return cw ? kTextKeyUp : kTextKeyDown;
    default: return code;
  }
}

void LeftRight(TextRecHandle record, int32 code, int32 modifiers, bool draw) {
  const int32 direction = code == kTextKeyLeft || code == kTextKeyLeftAlt ? -1 : 1;
  const bool control = modifiers & kTextKeyControl;
  const int32 length = textrec::TextLength(record);
  const auto step = [&](int32 offset) {
    return control ? TXWordStep(record, offset, direction) : TXStepChar(record, offset, direction);
  };
  int32 offset = 0;
  SetEndFlags(record, false);
  if (modifiers & kTextKeyShift) {
    offset = step(MovingEnd(record));
    if (offset < 0 || offset > length) offset = MovingEnd(record);
    Select(record, AnchorEnd(record), offset, draw);
  } else {
    const int32 start = textrec::SelStart(record), end = textrec::SelEnd(record);
    offset = start != end ? (direction < 0 ? start : end) : std::clamp(step(start), int32(0), length);
    Select(record, offset, offset, draw);
  }
  textrec::ClearGoalH(record);
  TXTypingStyleFromSelection(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  const bool atLineEnd = offset < length && TXLineEndAt(record, bytes + offset);
  const bool afterLineEnd = offset > 0 && TXLineEndAt(record, bytes + TXStepChar(record, offset, -1));
  if (!atLineEnd && (offset == 0 || afterLineEnd)) SetEndFlags(record, true);
}

void UpDown(TextRecHandle record, int32 code, int32 modifiers, bool draw) {
  const bool shift = modifiers & kTextKeyShift;
  const bool down = code == kTextKeyDown;
  if (!textrec::LineTable(record)) {
    TXTypingStyleFromSelection(record);
    return;
  }
  if (!shift && textrec::SelStart(record) != textrec::SelEnd(record)) {
    const int32 end = down ? textrec::SelEnd(record) : textrec::SelStart(record);
    Select(record, end, end, draw);
  }
  const int32 from = MovingEnd(record);
  const bool fromFlag = textrec::Flags(record) & kTextRecCaretAtLineStart;
  const int32 point = TXOffsetToPoint(record, from, fromFlag, nullptr);
  LineTableHeader *header = Header(record);
  if (header->goalH == kNoGoalH) header->goalH = PointOfPacked(point).h;
  const int32 goalH = header->goalH;

  int32 top = 0;
  const int32 index = textlayout::LineOfOffset(record, from, fromFlag, &top);
  const int32 count = header->count;
  const LineEntry *lines = textrec::Lines(textrec::LineTable(record));
  int32 target = 0;
  if (!down && index == 0) {
    target = 0;
    textrec::ClearGoalH(record);
    SetEndFlags(record, true);
  } else if (down && index + 1 >= count) {
    target = textrec::TextLength(record);
    textrec::ClearGoalH(record);
    SetEndFlags(record, false);
  } else {
    const int32 targetLine = down ? index + 1 : index - 1;
    const int32 targetTop = down ? top + lines[index].height : top - lines[targetLine].height;
    const Point pt = OntoPort(record, Point{int16(targetTop + lines[targetLine].ascent), int16(goalH)});
    target = TXPointToOffset(record, PackedPoint(pt), 0, nullptr);
    lines = textrec::Lines(textrec::LineTable(record));
    const int32 nextStart = targetLine + 1 < count ? lines[targetLine + 1].start : textrec::TextLength(record);
    if (target == lines[targetLine].start)
      SetEndFlags(record, true);
    else if (target == nextStart)
      SetEndFlags(record, false);
  }
  if (shift)
    Select(record, AnchorEnd(record), target, draw);
  else
    Select(record, target, target, draw);
  TXTypingStyleFromSelection(record);
}

void HomeEnd(TextRecHandle record, int32 code, int32 modifiers, bool draw) {
  const bool home = code == kTextKeyHome;
  const bool shift = modifiers & kTextKeyShift, control = modifiers & kTextKeyControl;
  const int32 length = textrec::TextLength(record);
  int32 target = home ? 0 : length;
  if (textrec::LineTable(record) && !control) {
    const int32 from = shift ? MovingEnd(record) : home ? textrec::SelStart(record) : textrec::SelEnd(record);
    const bool fromFlag = textrec::Flags(record) & kTextRecCaretAtLineStart;
    const int32 index = textlayout::LineOfOffset(record, from, fromFlag, nullptr);
    const LineEntry *lines = textrec::Lines(textrec::LineTable(record));
    const int32 count = Header(record)->count;
    if (home)
      target = lines[index].start;
    else
      target = index + 1 < count ? TXStepChar(record, lines[index + 1].start, -1) : length;
  }
  SetEndFlags(record, home);
  if (shift) {
    Select(record, AnchorEnd(record), target, draw);
  } else {
    Select(record, target, target, draw);
    if (textrec::LineTable(record)) Header(record)->activeEnd = home ? 1 : 0;
  }
  textrec::ClearGoalH(record);
  if (control) {
    // The text's top, or its bottom at the view's bottom: a direct move
    // past the whole vertical range, which the move clamps to the range.
    TXScroll(record, int32(home ? kTextScrollDirect : kTextScrollDirect | 0x3FFFFFFF), draw);
  }
}

// Deletes the selection as a key does: runs normalised, an end on a soft
// break shown at the next line's start, the typing style from the caret.
void DeleteSelection(TextRecHandle record) {
  TXDeleteSelection(record);
  TXNormalizeRuns(record);
  SetEndFlags(record, true);
  TXTypingStyleFromSelection(record);
}

// Deletion keys; answers whether the text changed.
bool DeleteKey(TextRecHandle record, int32 character, int32 modifiers, bool forward) {
  const bool control = modifiers & kTextKeyControl;
  int32 start = textrec::SelStart(record), end = textrec::SelEnd(record);
  if (start == end) {
    if (forward) {
      if (end >= textrec::TextLength(record)) return false;
      end = control ? TXWordStep(record, end, 1) : TXStepChar(record, end, 1);
    } else {
      if (start <= 0) return false;
      start = control && character == kBackspace ? TXWordStep(record, start, -1) : TXStepChar(record, start, -1);
    }
    textrec::SelStart(record) = start;
    textrec::SelEnd(record) = end;
  }
  DeleteSelection(record);
  return true;
}

// The value of a hexadecimal digit, or -1.
int32 HexDigit(int32 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A typed digit in hex display; answers whether the text changed.
bool HexKey(TextRecHandle record, int32 code, int32 character, bool pending) {
  if (code == kTextKeyWideChar && character >= 0xFF10 && character <= 0xFF19) character = '0' + (character - 0xFF10);
  const int32 digit = code == kTextKeyChar || code == kTextKeyWideChar ? HexDigit(character) : -1;
  if (digit < 0) {
    WBeep();
    return false;
  }
  uInt8 byte = uInt8(digit);
  if (pending && textrec::SelStart(record) > 0) {
    const int32 previous = textrec::SelStart(record) - 1;
    byte = uInt8((textrec::TextBytes(record)[previous] & 0x0F) * 16 + digit);
    textrec::SelStart(record) = previous;
  } else {
    textrec::Flags(record) |= kTextRecHexPending;
  }
  const bool replaced = textrec::SelStart(record) != textrec::SelEnd(record);
  if (TXInsertBytes(record, &byte, 1, 1) != kErrNone) return replaced;
  if (replaced) TXNormalizeRuns(record);
  return true;
}

// A typed character of codes 27 to 30: its bytes in the typing style,
// with a run of its own when its encoding differs from the typing font's.
// *styleChanged is set when the runs or the typing font changed encoding.
bool CharKey(TextRecHandle record, int32 code, int32 character, int32 modifiers, bool *styleChanged) {
  const uInt32 mode = textrec::Mode(record);
  const FontIndex typing = textrec::HeaderRun(record).font;
  const bool unicodeTyping = IsUnicodeFont(typing);
  uInt8 bytes[4] = {};
  int32 count = 0;
  int32 ownRun = 0;  // 1: a plain run, 2: a Unicode run of its own
  const auto unit = [&](uInt16 u) {
    std::memcpy(bytes + count, &u, 2);  // machine order
    count += 2;
  };
  switch (code) {
    case kTextKeyChar:
      if ((mode & kTextModeUnicode) || (unicodeTyping && (character == kLineEndLF || (mode & kTextModeOneEncoding)))) {
        unit(uInt16(character));
      } else {
        bytes[count++] = uInt8(character);
        if (unicodeTyping) ownRun = 1;
      }
      break;
    case kTextKeyWideChar:
      if (!unicodeTyping) {
        if (textrec::TextLength(record) == 0) {
          const FontIndex unicode = TUnicodeVariant(typing);
          TDisposeFont(textrec::HeaderRun(record).font);
          textrec::HeaderRun(record).font = unicode;
        } else if (mode & kTextModeOneEncoding) {
          if (TXConvertRunToUnicode(record, 0) != kErrNone) return false;
        } else if (textrec::SelStart(record) == textrec::SelEnd(record)) {
          ownRun = 2;
        } else {
          TextRun *run = TRunAt(record, textrec::SelEnd(record));
          const FontIndex old = run->font;
          run->font = TUnicodeVariant(old);
          TDisposeFont(old);
        }
        *styleChanged = true;
      }
      unit(uInt16(character));
      break;
    case kTextKeyTwoBytes:
      bytes[count++] = uInt8(character);
      bytes[count++] = uInt8(character >> 8);
      break;
    default:  // kTextKeyFourBytes
      unit(uInt16(character));
      unit(uInt16(uInt32(modifiers) >> 16));
      break;
  }
  const bool replaced = textrec::SelStart(record) != textrec::SelEnd(record);
  if (TXInsertBytes(record, bytes, count, 1) != kErrNone) return replaced;
  if (ownRun) {
    const int32 at = textrec::SelStart(record) - count;
    if (TXInsertCharRun(record, at, count, typing, ownRun == 2) == kErrNone) *styleChanged = true;
    TXTypingStyleFromSelection(record);
  }
  if (replaced) TXNormalizeRuns(record);
  return true;
}

}  // namespace

int32 TKey(TextRecHandle record, int32 code, int32 character, int32 modifiers, Bool32 draw) {
  gTextStatus = 0;
  if (!record) {
    DWarn("passed null Text parameter");
    return 0;
  }
  const bool hexPending = textrec::Flags(record) & kTextRecHexPending;
  textrec::Flags(record) &= ~(kTextRecHexPending | kTextRecWordSelecting);
  code = TurnArrow(textrec::Mode(record), code);
  TXEnsureLayout(record);
  TXStopBlink(draw);
  // A changed text is drawn again from what its view shows now: only the
  // lines the key changed, when that is the same as drawing it whole.
  textdraw::EditRedraw redraw;
  if (draw) redraw.NoteBefore(record);

  bool changed = false, styleChanged = false;
  switch (code) {
    case kTextKeyClear:
      if (textrec::SelStart(record) != textrec::SelEnd(record)) {
        DeleteSelection(record);
        changed = true;
      }
      break;
    case kTextKeyUp:
    case kTextKeyDown: UpDown(record, code, modifiers, draw); break;
    case kTextKeyLeft:
    case kTextKeyLeftAlt:
    case kTextKeyRight:
    case kTextKeyRightAlt: LeftRight(record, code, modifiers, draw); break;
    case kTextKeyDelete: changed = DeleteKey(record, 0, modifiers, true); break;
    case kTextKeyHome:
    case kTextKeyEnd: HomeEnd(record, code, modifiers, draw); break;
    case kTextKeyPageUp:
    case kTextKeyPageDown: TXScroll(record, code == kTextKeyPageUp ? kTextScrollPageUp : kTextScrollPageDown, 1); break;
    case kTextKeyChar:
    case kTextKeyWideChar:
    case kTextKeyTwoBytes:
    case kTextKeyFourBytes:
      textrec::ClearGoalH(record);
      if (code == kTextKeyChar && (character == kBackspace || character == kDeleteBackward))
        changed = DeleteKey(record, character, modifiers, false);
      else if (textrec::Mode(record) & kTextModeHex)
        changed = HexKey(record, code, character, hexPending);
      else
        changed = CharKey(record, code, character, modifiers, &styleChanged);
      break;
    default: break;
  }
  if (code != kTextKeyPageUp && code != kTextKeyPageDown) {
    if (changed) {
      redraw.NoteChange(record);
      TXEnsureLayout(record);
    }
    TXScrollToOffset(record, MovingEnd(record), draw && !changed);
  }
  if (changed && draw) {
    if (styleChanged)
      TDraw(record);
    else
      redraw.Draw(record);
  }
  TXRestartBlink(textops::kFirstBlinkMs);
  return styleChanged ? 1 : 0;
}
