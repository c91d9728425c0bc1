// The least form of stored text records and font references, which the window
// system's text replaces.
// Loading stored text records, and font references in their least form:
// a stored record ('TRec', older files 'TREC') becomes a live record with
// its header in machine order and its own text handle; font numbers are
// taken as font-table indices until the font map exists, so labels and
// tables load and unload without the text engine.
#include <cstring>

#include "zr/byte_order.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
// The stored header: flags, mode, text word, view rect (4 x i16), dest
// rect (4 x i32), line table, background, selection start and end, two
// reserved i16, run count, header run {start, font, colour}; the style
// runs (12 bytes each) follow, then the text when the text word is 0.
constexpr int32 kStoredHeaderSize = 72;
constexpr int32 kRunSize = 12;
constexpr int32 kRunCountAt = 56;
constexpr int32 kLineTableAt = 36;
constexpr uInt32 kClearedOnLoad = 0x1040;  // hex digit pending, layout state
constexpr uInt32 kSharedText = 0x8000;     // the text belongs to another record

void Reverse32(uInt8 *block, int32 at) { RevBL(block + at); }

// Swaps the stored header and the runs to machine order: every 32-bit
// word, the i16 rect sides and reserved words as 16-bit words.
void HeaderToMachineOrder(uInt8 *block, int32 runs) {
  for (int32 at = 0; at < 12; at += 4) Reverse32(block, at);
  for (int32 at = 12; at < 20; at += 2) SwapBW(block + at);
  for (int32 at = 20; at < 52; at += 4) Reverse32(block, at);
  for (int32 at = 52; at < 56; at += 2) SwapBW(block + at);
  for (int32 at = 56; at < kStoredHeaderSize + runs * kRunSize; at += 4) Reverse32(block, at);
}

// The text stored after the runs, {u32 big-endian length, bytes}: a new
// text handle, an empty one when nothing is stored there, or null when
// the stored length runs past the record.
LStrHandle StoredText(const uInt8 *block, int32 size, int32 at) {
  int32 length = 0;
  if (size - at >= 4) {
    uInt32 stored;
    std::memcpy(&stored, block + at, 4);
    RevBL(&stored);
    if (stored > uInt32(size - at - 4)) return nullptr;
    length = int32(stored);
  }
  auto text = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(4 + length)));
  if (!text) return nullptr;
  (**text).cnt = length;
  if (length) std::memcpy((**text).str, block + at + 4, size_t(length));
  return text;
}
}  // namespace

MgErr TLoad(ResRefnum file, UHandle text, int32 id, TextRecHandle *record, Bool32 /*checkScripts*/) {
  if (!record) {
    DWarn("TLoad:  passed null Text");
    return kErrArg;
  }
  *record = nullptr;
  UHandle stored = nullptr;
  MgErr err = RGet(file, FourCharTag("TRec"), id, &stored);
  if (err) err = RGet(file, FourCharTag("TREC"), id, &stored);
  if (err) return err;
  const int32 size = AZGetHandleSize(stored);
  if (size < kStoredHeaderSize) return kErrBadData;
  uInt32 runWord;
  std::memcpy(&runWord, *stored + kRunCountAt, 4);
  RevBL(&runWord);
  if (runWord > uInt32((size - kStoredHeaderSize) / kRunSize)) return kErrBadData;
  const int32 runs = int32(runWord);
  const int32 recordSize = kStoredHeaderSize + runs * kRunSize;

  UHandle copy = nullptr;
  if ((err = DSNewHandleFromPtr(*stored, &copy, recordSize))) return err;
  HeaderToMachineOrder(reinterpret_cast<uInt8 *>(*copy), runs);
  auto *header = reinterpret_cast<TextRecHeader *>(*copy);
  const bool textWordStored = header->text != nullptr;
  LStrHandle own = reinterpret_cast<LStrHandle>(text);
  if (!own) {
    own = textWordStored ? reinterpret_cast<LStrHandle>(AZNewHClr(4))
                         : StoredText(reinterpret_cast<const uInt8 *>(*stored), size, recordSize);
  }
  if (!own) {
    DSDisposeHandle(copy);
    return textWordStored ? kErrMemFull : kErrBadData;
  }
  header = reinterpret_cast<TextRecHeader *>(*copy);
  header->text = own;
  // What the flags say of the text's owner meant something in memory
  // when the record was saved: the record read now owns its text.
  header->flags &= ~(kClearedOnLoad | kSharedText);
  std::memset(*copy + kLineTableAt, 0, 4);
  *record = copy;
  return kErrNone;
}

void TDispose(TextRecHandle record) {
  if (!record) return;
  const auto *header = reinterpret_cast<const TextRecHeader *>(*record);
  if (DSGetHandleSize(record) >= kTextRecHeaderSize && header->text && !(header->flags & kSharedText))
    AZDisposeHandle(reinterpret_cast<UHandle>(header->text));
  DSDisposeHandle(record);
}

MgErr TLoadFontReference(ResRefnum file, int32 fontNumber, FontIndex *font) {
  *font = 0;
  UHandle table = nullptr;
  if (const MgErr err = RGet(file, FourCharTag("FTAB"), 128, &table)) return err;
  if (fontNumber < 0) return kErrArg;
  *font = fontNumber;
  return kErrNone;
}
