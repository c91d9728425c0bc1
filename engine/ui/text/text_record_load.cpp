// Loading a stored text record ('TRec', in older files 'TREC') with the
// fonts of its file's font table. What a file holds is checked before the
// record is used: its runs must start in increasing order inside its text
// and its selection is kept inside the text.
#include <algorithm>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
constexpr uInt32 kFontTableType = FourCharTag("FTAB");
constexpr int32 kFontTableId = 128;
// A hex digit waiting for its second, and word selection: states of an
// edit in progress when the record was saved.
constexpr uInt32 kClearedOnLoad = kTextRecHexPending | kTextRecWordSelecting;

int32 &WordAt(TextRecHandle record, int32 at) { return *reinterpret_cast<int32 *>(*record + at); }

// Whether the runs start in increasing order inside the text.
bool RunsInsideText(TextRecHandle record, int32 length) {
  const int32 runs = WordAt(record, kTextRecRunCountAt);
  const auto *run = reinterpret_cast<const TextRun *>(*record + kTextRecRunsAt);
  for (int32 i = 0; i < runs; ++i) {
    if (run[i].start < 0 || run[i].start >= length) return false;
    if (i > 0 && run[i].start <= run[i - 1].start) return false;
  }
  return true;
}

// The resource's bytes in a new DS handle.
MgErr CopyStored(ResRefnum file, int32 id, UHandle *copy) {
  UHandle stored = nullptr;
  MgErr err = RGet(file, FourCharTag("TRec"), id, &stored);
  if (err) err = RGet(file, FourCharTag("TREC"), id, &stored);
  if (err) {
    gTextStatus |= kTextStatusNoText;
    return err;
  }
  return DSNewHandleFromPtr(*stored, copy, AZGetHandleSize(stored));
}

MgErr LoadFonts(ResRefnum file) {
  UHandle table = nullptr;
  if (const MgErr err = RGet(file, kFontTableType, kFontTableId, &table)) {
    if (err == kErrNoSuchRes) DPrintf("textRec is really old, used to call TRestoreText for these");
    return err;
  }
  const FontIndex predefined[] = {gAppFont, gSystemFont, gDialogFont};
  return TLoadFontMap(file, table, predefined, 3);
}
}  // namespace

MgErr TLoad(ResRefnum file, UHandle text, int32 id, TextRecHandle *record, Bool32 checkScripts) {
  if (!record) {
    DPrintf("TLoad:  passed null Text");
    return kErrArg;
  }
  *record = nullptr;
  UHandle copy = nullptr;
  MgErr err = CopyStored(file, id, &copy);
  if (!err) err = LoadFonts(file);
  if (!err) err = TRestoreTextIndices(copy, checkScripts);
  if (err) {
    // A record whose restore failed has its header still as stored: only
    // the block itself is freed.
    if (copy) DSDisposeHandle(copy);
    return err;
  }
  auto *header = reinterpret_cast<TextRecHeader *>(*copy);
  if (text) {
    AZDisposeHandle(reinterpret_cast<UHandle>(header->text));
    header->text = reinterpret_cast<LStrHandle>(text);
  }
  // What the flags said of the text's owner meant something in memory
  // when the record was saved: the record read now owns its text.
  header->flags &= ~(kClearedOnLoad | kTextRecSharedText);
  const int32 length = (**header->text).cnt;
  if (!RunsInsideText(copy, length)) {
    // The caller keeps its text when the load fails.
    if (text) reinterpret_cast<TextRecHeader *>(*copy)->text = nullptr;
    TDispose(copy);
    return kErrBadData;
  }
  int32 &start = WordAt(copy, kTextRecSelStartAt);
  int32 &end = WordAt(copy, kTextRecSelEndAt);
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  *record = copy;
  return kErrNone;
}
