// Fuzzes the stored text of a VI: the input is a resource file image
// whose text records ('TRec', 'TREC' 0 to 2) are loaded with the fonts of
// its font table ('FTAB' 128), whose font numbers 0 to 3 are looked up
// through that table, whose saved predefined fonts are checked, and whose
// stashed fonts ('FREC' 0 to 2) are read, both as resources and as the
// StashedFont structures callers hand over. Every input must load or be
// refused without a crash, a sanitizer report or a leak; a loaded record
// has its runs in increasing order inside its text and its selection
// inside the text.
//
// The seeds in corpus/text_record_fuzzer are resource files written with
// the fixture builders (fixtures/text_record_builder, rsrc_builder); the
// stashed-fonts seed holds 'FREC' resources from StashedFontBuilder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/resource_image_input.h"
#include "zr/font_map.h"
#include "zr/fonts.h"
#include "zr/text_record.h"

namespace {

bool FontsStarted() {
  static const bool started = [] {
    ResRefnum none = 0;
    (void)OpenResourceImage(nullptr, 0, &none);  // starts the zones, threads and resource manager
    return TXInitFonts() == kErrNone;
  }();
  return started;
}

int32 WordAt(TextRecHandle record, int32 at) { return *reinterpret_cast<const int32 *>(*record + at); }

void CheckLoaded(TextRecHandle record) {
  const int32 length = (**TGetText(record)).cnt;
  const int32 runs = WordAt(record, kTextRecRunCountAt);
  if (DSGetHandleSize(record) != kTextRecRunsAt + 12 * runs)
    CheckFailed("record size", std::to_string(DSGetHandleSize(record)));
  const auto *run = reinterpret_cast<const TextRun *>(*record + kTextRecRunsAt);
  for (int32 i = 0; i < runs; ++i) {
    if (run[i].start < 0 || run[i].start >= length) CheckFailed("a run outside the text", std::to_string(run[i].start));
    if (i > 0 && run[i].start <= run[i - 1].start) CheckFailed("runs out of order", std::to_string(i));
  }
  const int32 start = WordAt(record, kTextRecSelStartAt);
  const int32 end = WordAt(record, kTextRecSelEndAt);
  if (start < 0 || start > end || end > length)
    CheckFailed("a selection outside the text", std::to_string(start) + ".." + std::to_string(end));
}

void ReadAll(ResRefnum file) {
  for (int32 id = 0; id < 3; ++id) {
    TextRecHandle record = nullptr;
    if (TLoad(file, nullptr, id, &record, id == 1) == kErrNone) {
      CheckLoaded(record);
      TDispose(record);
    } else if (record) {
      CheckFailed("a refused record is handed out", std::to_string(id));
    }
  }
  for (int32 number = 0; number < 4; ++number) TDisposeFont(TLoadFontReference(file, number));
  const FontIndex predefined[] = {gAppFont, gSystemFont, gDialogFont};
  (void)TCheckVIFonts(file, predefined, 3);
  for (int32 id = 0; id < 3; ++id) {
    TDisposeFont(TLoadFont(file, id));
    // The same bytes as a StashedFont, which holds at most its own size.
    UHandle resource = nullptr;
    if (RGet(file, FourCharTag("FREC"), id, &resource) != kErrNone || !resource) continue;
    StashedFont stash;
    memset(&stash, 0, sizeof stash);
    memcpy(&stash, *resource, size_t(std::clamp(AZGetHandleSize(resource), 0, int32(sizeof stash))));
    const FontIndex font = TFontFromStash(&stash);
    if (!TGetFontInfo(font, nullptr, nullptr, nullptr, nullptr))
      CheckFailed("a stash gives no live font", std::to_string(font));
    TDisposeFont(font);
  }
  // The map names its file by refnum, which the next input's file reuses.
  TReleaseFontMap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!FontsStarted()) return 0;
  RunWithoutLeaks([&] {
    ResRefnum file = 0;
    if (!OpenResourceImage(data, size, &file)) return;
    ReadAll(file);
    (void)RCloseFile(file);
  });
  return 0;
}
