// Cut, copy and paste between a text record and a scrap: an ordinary text
// record that the caller owns (the system clipboard is the caller's
// business). A copy carries the selected bytes with their style runs; a
// password text gives nothing, and a hex display text gives its digits as
// they are shown. Pasting into hex display reads the scrap as digits, two
// to a byte, an odd last digit waiting for the next typed one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/text/select/text_select_parts.h"
#include "ui/text/style_runs/style_run_table.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_chars.h"
#include "zr/text_edit.h"
#include "zr/text_layout.h"
#include "zr/window_ops.h"

namespace {

// The font attributes the scrap's typing font takes from the record's.
constexpr int32 kScrapFontMask = 397;

// Makes the bytes the scrap's whole text, without its runs unless
// keepRuns; false when its text cannot be grown (the text then empty).
bool SetScrapText(TextRecHandle scrap, const uInt8 *bytes, int32 length, bool keepRuns = false) {
  if (!keepRuns)
    while (textrec::RunCount(scrap) > 0) textruns::RemoveAt(scrap, textrec::RunCount(scrap) - 1);
  LStrHandle text = textrec::Text(scrap);
  if (!text) return false;
  if (AZSetHandleSize(reinterpret_cast<UHandle>(text), int32(sizeof(int32)) + length) != kErrNone) {
    (**text).cnt = 0;
    return false;
  }
  if (length > 0) std::memcpy((**text).str, bytes, size_t(length));
  (**text).cnt = length;
  textrec::SelStart(scrap) = textrec::SelEnd(scrap) = length;
  return true;
}

// The run bounds of a record: each run's start and end, the header run
// alone for a record without runs.
struct RunPiece {
  int32 start;
  int32 end;
  TextRun run;
};
std::vector<RunPiece> Pieces(TextRecHandle record) {
  std::vector<RunPiece> pieces;
  const int32 length = textrec::TextLength(record), count = textrec::RunCount(record);
  if (count == 0) {
    pieces.push_back(RunPiece{0, length, textrec::HeaderRun(record)});
    return pieces;
  }
  for (int32 i = 0; i < count; ++i) {
    const TextRun run = textrec::Runs(record)[i];
    pieces.push_back(RunPiece{run.start, i + 1 < count ? textrec::Runs(record)[i + 1].start : length, run});
  }
  return pieces;
}

// Replaces the scrap's bytes by their hex display form, run by run.
void ShowAsHex(TextRecHandle scrap) {
  const std::vector<RunPiece> pieces = Pieces(scrap);
  std::vector<uInt8> shown;
  std::vector<int32> starts;
  const uInt8 *bytes = textrec::TextBytes(scrap);
  bool failed = false;
  for (const RunPiece &piece : pieces) {
    starts.push_back(int32(shown.size()));
    int32 length = piece.end - piece.start;
    if (length <= 0) continue;
    UPtr form = TXDisplayStr(kTextModeHex, bytes + piece.start, &length, piece.run.font);
    if (!form) {
      failed = true;
      break;
    }
    shown.insert(shown.end(), form, form + length);
    DSDisposePtr(form);
  }
  if (failed) {
    const uInt8 star = '*';
    (void)SetScrapText(scrap, &star, 1);
    return;
  }
  const int32 runs = textrec::RunCount(scrap);
  if (!SetScrapText(scrap, shown.data(), int32(shown.size()), true)) return;
  for (int32 i = 0; i < runs; ++i) textrec::Runs(scrap)[i].start = starts[size_t(i)];
}

}  // namespace

void TCopy(TextRecHandle record, TextRecHandle scrap) {
  if (!textrec::BeginOperation(record) || !scrap) return;
  (void)SetScrapText(scrap, nullptr, 0);
  TextRun &header = textrec::HeaderRun(scrap);
  const FontIndex old = header.font;
  header.font = TApplyFontChange(old, textrec::HeaderRun(record).font, kScrapFontMask, 0);
  TDisposeFont(old);
  header.colour = textrec::HeaderRun(record).colour;
  const uInt32 mode = textrec::Mode(record);
  if (mode & kTextModePassword) {
    TRecalc(scrap);
    return;
  }
  int32 start = 0, end = 0;
  textruns::SelectionRange(record, &start, &end);
  // The record's bytes are copied out first: the scrap's text may move
  // memory.
  const std::vector<uInt8> bytes(textrec::TextBytes(record) + start, textrec::TextBytes(record) + end);
  if (!SetScrapText(scrap, bytes.data(), int32(bytes.size()))) {
    TRecalc(scrap);
    return;
  }
  // The runs that style the copied bytes, their starts moved down.
  const std::vector<RunPiece> pieces = Pieces(record);
  if (textrec::RunCount(record) > 0 && textruns::Reserve(scrap, int32(pieces.size())) == kErrNone) {
    for (const RunPiece &piece : pieces) {
      if (piece.end <= start && !(piece.start == start && start == end)) continue;
      if (piece.start >= end && end > start) break;
      TextRun run = piece.run;
      run.start = std::max(0, run.start - start);
      run.font = TDupFont(run.font);
      textruns::InsertAt(scrap, textrec::RunCount(scrap), run);
    }
  }
  textrec::SelStart(scrap) = textrec::SelEnd(scrap) = textrec::TextLength(scrap);
  TRecalc(scrap);
  TXNormalizeRuns(scrap);
  TXTypingStyleFromSelection(scrap);
  if (mode & kTextModeHex) {
    ShowAsHex(scrap);
    textrec::SelStart(scrap) = textrec::SelEnd(scrap) = textrec::TextLength(scrap);
    TXNormalizeRuns(scrap);
  }
}

void TCut(TextRecHandle record, TextRecHandle scrap, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return;
  if (scrap) TCopy(record, scrap);
  TXDeleteSelection(record);
  TXNormalizeRuns(record);
  TXTypingStyleFromSelection(record);
  TXScrollToOffset(record, textrec::SelStart(record), 0);
  textrec::ClearGoalH(record);
  textrec::Flags(record) &= ~(kTextRecHexPending | kTextRecWordSelecting);
  if (draw && textrec::LineTable(record)) TDraw(record);
  if (textrec::Flags(record) & kTextRecActive) TXRestartBlink(textops::kFirstBlinkMs);
}

namespace {

// The bytes a hex display text takes from scrap text of digits, spaces,
// tabs and line ends: two digits a byte, the first the high one; *odd
// when the last byte holds one digit. False for any other character.
bool HexBytes(const uInt8 *text, int32 length, std::vector<uInt8> *bytes, bool *odd) {
  int32 digits = 0;
  for (int32 i = 0; i < length; ++i) {
    const uInt8 c = text[i];
    int32 value = -1;
    if (c >= '0' && c <= '9')
      value = c - '0';
    else if (c >= 'A' && c <= 'F')
      value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      value = c - 'a' + 10;
    else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      continue;
    else
      return false;
    if (digits % 2 == 0)
      bytes->push_back(uInt8(value));
    else
      bytes->back() = uInt8(bytes->back() * 16 + value);
    ++digits;
  }
  *odd = digits % 2 != 0;
  return true;
}

// Gives the pasted range [at, at + length) the scrap's runs.
void PasteStyles(TextRecHandle record, TextRecHandle scrap, int32 at) {
  const TextRun outside = textrec::HeaderRun(record);
  for (const RunPiece &piece : Pieces(scrap)) {
    const TextRun style = piece.run;
    (void)textruns::RestyleRange(record, at + piece.start, at + piece.end, outside, [&](const TextRun &old) {
      TDisposeFont(old.font);
      return TextRun{old.start, TDupFont(style.font), style.colour};
    });
  }
}

bool StyleDiffers(TextRecHandle record, TextRecHandle scrap) {
  if (textrec::RunCount(scrap) > 1) return true;
  const TextRun style = textrec::RunCount(scrap) == 1 ? textrec::Runs(scrap)[0] : textrec::HeaderRun(scrap);
  const TextRun typing = textrec::HeaderRun(record);
  return TFontCompare(style.font, typing.font, kScrapFontMask) != 0 || style.colour != typing.colour;
}

}  // namespace

void TPaste(TextRecHandle scrap, TextRecHandle record, Bool32 draw, Bool32 keepStyles) {
  if (!textrec::BeginOperation(record)) return;
  const uInt32 mode = textrec::Mode(record);
  TextRecHandle source = scrap;
  if (scrap && (mode & kTextModeUnicode)) {
    source = TDuplicate(scrap, 0);
    if (source) {
      const int32 runs = std::max(int32(1), textrec::RunCount(source));
      for (int32 i = 0; i < runs; ++i) (void)TXConvertRunToUnicode(source, i);
    }
  }
  std::vector<uInt8> hex;
  bool odd = false;
  if (source && (mode & kTextModeHex) &&
      !HexBytes(textrec::TextBytes(source), textrec::TextLength(source), &hex, &odd)) {
    WBeep();
    if (source != scrap) TDispose(source);
    return;
  }
  TXDeleteSelection(record);
  textrec::ClearGoalH(record);
  textrec::Flags(record) &= ~kTextRecWordSelecting;
  if (source) {
    const int32 at = textrec::SelStart(record);
    if (mode & kTextModeHex) {
      if (TXInsertBytes(record, hex.data(), int32(hex.size()), 0) == kErrNone) {
        if (odd)
          textrec::Flags(record) |= kTextRecHexPending;
        else
          textrec::Flags(record) &= ~kTextRecHexPending;
      }
    } else {
      const std::vector<uInt8> bytes(textrec::TextBytes(source),
                                     textrec::TextBytes(source) + textrec::TextLength(source));
      if (TXInsertBytes(record, bytes.data(), int32(bytes.size()), 0) == kErrNone && keepStyles &&
          StyleDiffers(record, source)) {
        TXNormalizeRuns(record);
        PasteStyles(record, source, at);
        textrec::SelStart(record) = textrec::SelEnd(record) = at + int32(bytes.size());
      }
    }
  }
  if (source && source != scrap) TDispose(source);
  TXNormalizeRuns(record);
  TXTypingStyleFromSelection(record);
  TXScrollToOffset(record, textrec::SelStart(record), 0);
  if (draw && textrec::LineTable(record)) TDraw(record);
  if (textrec::Flags(record) & kTextRecActive) TXRestartBlink(textops::kFirstBlinkMs);
}
