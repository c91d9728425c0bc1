// A text record as a file stores it, made live: its header and runs come
// big-endian with font numbers of the VI's font table, and its text, when
// it was saved with the record, follows the runs as {u32 length, bytes}.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/byte_order.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
constexpr int32 kRunSize = int32(sizeof(TextRun));

void Reverse32(uInt8 *block, int32 at) { RevBL(block + at); }

// Every 32-bit word of the header and runs to machine order, the i16
// rect sides and reserved words as 16-bit words.
void HeaderToMachineOrder(uInt8 *block, int32 runs) {
  for (int32 at = 0; at < kTextRecViewRectAt; at += 4) Reverse32(block, at);
  for (int32 at = kTextRecViewRectAt; at < kTextRecDestRectAt; at += 2) SwapBW(block + at);
  for (int32 at = kTextRecDestRectAt; at < kTextRecReservedAt; at += 4) Reverse32(block, at);
  for (int32 at = kTextRecReservedAt; at < kTextRecRunCountAt; at += 2) SwapBW(block + at);
  for (int32 at = kTextRecRunCountAt; at < kTextRecRunsAt + runs * kRunSize; at += 4) Reverse32(block, at);
}

// The text stored from offset at: a new text handle, an empty one when
// nothing is stored there. Null with *err set when the stored length runs
// past the record or memory is short.
LStrHandle StoredText(const uInt8 *block, int32 size, int32 at, MgErr *err) {
  int32 length = 0;
  if (size - at >= 4) {
    const uInt32 stored = platform::LoadBig32(block + at);
    if (stored > uInt32(size - at - 4)) {
      *err = kErrBadData;
      return nullptr;
    }
    length = int32(stored);
  }
  auto text = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(4 + length)));
  if (!text) {
    *err = kErrMemFull;
    return nullptr;
  }
  (**text).cnt = length;
  if (length) std::memcpy((**text).str, block + at + 4, size_t(length));
  return text;
}

// A new reference to the font the map gives the run's font number.
FontIndex MappedFont(int32 number, Bool32 checkScripts) {
  const FontMapEntry *entry = FontMapEntryAt(number);
  if (!entry || entry->font < 0) {
    DPrintf("Error loading text !!!!! %ld", long(number));
    return TDupFont(gAppFont);
  }
  const int32 status = gTextStatus;
  const FontIndex font = TDupFont(entry->font);
  gTextStatus = status | (checkScripts && (entry->flags & kFontMapScript) ? kTextStatusScriptFont : 0);
  return font;
}
}  // namespace

MgErr TRestoreTextIndices(TextRecHandle record, Bool32 checkScripts) {
  if (!record) {
    DPrintf("TRestoreTextIndices:  passed null Text");
    return kErrArg;
  }
  if (!gFontMapTable) {
    DPrintf("TRestoreTextIndices:  trying to restore text without gFontMapTable!");
    return kErrArg;
  }
  const int32 size = DSGetHandleSize(record);
  if (size < kTextRecRunsAt) return kErrBadData;
  const uInt32 runWord = platform::LoadBig32(*record + kTextRecRunCountAt);
  if (runWord > uInt32((size - kTextRecRunsAt) / kRunSize)) return kErrBadData;
  const int32 runs = int32(runWord);
  const int32 recordSize = kTextRecRunsAt + runs * kRunSize;

  const bool textWordStored = platform::LoadBig32(*record + 8) != 0;
  MgErr err = kErrNone;
  LStrHandle text = textWordStored ? reinterpret_cast<LStrHandle>(AZNewHClr(4))
                                   : StoredText(reinterpret_cast<const uInt8 *>(*record), size, recordSize, &err);
  if (!text) return err ? err : kErrMemFull;

  auto *block = reinterpret_cast<uInt8 *>(*record);
  HeaderToMachineOrder(block, runs);
  auto *header = reinterpret_cast<TextRecHeader *>(block);
  header->text = text;
  std::memset(block + kTextRecLineTableAt, 0, 4);
  auto *headerRun = reinterpret_cast<TextRun *>(block + kTextRecHeaderRunAt);
  headerRun->font = MappedFont(headerRun->font, checkScripts);
  for (int32 i = 0; i < runs; ++i) {
    TextRun *run = reinterpret_cast<TextRun *>(*record + kTextRecRunsAt) + i;
    run->font = MappedFont(run->font, checkScripts);
    if (checkScripts && i + 1 < runs && run[1].start < run->start) DPrintf("Negative font run length");
  }
  // A block that cannot be cut keeps the stored text behind its runs,
  // where nothing reads it.
  (void)DSSetHandleSize(record, recordSize);
  return kErrNone;
}
