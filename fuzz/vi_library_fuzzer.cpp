// libFuzzer target: opens the input as a VI library image in memory, walks
// its directory, expands every entry it names (by id and by name), reads
// the palette lists and lists the library.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/leak_guard.h"
#include "fuzz/support/resource_image_input.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

namespace {

// Looks for the id under the compressed type first and falls back to the stored type, so an id
// present under both is read as compressed.
void ExpandEntry(ResRefnum r, const ADirEntry &entry) {
  UHandle data = nullptr;
  const bool compressed = RGet(r, kLibCompressedType, entry.id, &data) == 0;
  if (!compressed && RGet(r, kLibStoredType, entry.id, &data) != 0) return;
  const int32 size = AZGetHandleSize(data);
  // A stored entry expands to its own size; for a compressed one LibCompressedLength replaces this
  // value, or the entry is dropped if it fails.
  int32 length = size;
  if (compressed && LibCompressedLength(*data, size, &length) != 0) return;
  // The output is allocated at full length before any expansion; a length that cannot be allocated
  // ends the entry here.
  UHandle out = AZNewHandle(size_t(length));
  if (!out) return;
  HandleEntrySink sink(out);
  (void)(compressed ? LibExpand(*data, size, &sink) : LibCopyStored(*data, size, &sink));
  AZDisposeHandle(out);
}

void ReadPalette(ResRefnum r, int32 id) {
  UHandle palette = nullptr;
  int16 columns = 0, items = 0;
  if (RGet(r, kLibPaletteType, id, &palette) == 0 &&
      PaletteHeader(*palette, AZGetHandleSize(palette), &columns, &items) == 0) {
    int32 at = kPaletteHeaderSize;
    PaletteItem item;
    // The body is empty because the reading is the work: PaletteItemAt takes the offset and moves
    // it to the next item. The loop ends after the header's item count or at the first item
    // refused, and a count of zero or less reads none.
    for (int16 i = 0; i < items && PaletteItemAt(*palette, AZGetHandleSize(palette), at, &item, &at) == 0; ++i) {
    }
  }
  // The name list is fetched even if the palette itself was absent or refused.
  UHandle names = nullptr;
  bool changed = false;
  if (RGet(r, kLibPaletteNamesType, id, &names) == 0) (void)LibRepairNameListCount(names, &changed);
}

void ReadLibrary(ResRefnum r) {
  UHandle dir = nullptr;
  int32 count = 0;
  if (ADirGet(r, &dir, &count) == 0) {
    const int32 size = AZGetHandleSize(dir);
    int32 at = kADirHeaderSize;
    // The count comes from the input, so it is only an upper limit: ADirEntryAt gets the
    // directory's real size, and the first entry it refuses ends the loop.
    for (int32 i = 0; i < count; ++i) {
      ADirEntry entry;
      if (ADirEntryAt(*dir, size, at, &entry, &at) != 0) break;
      (void)ADirFindName(*dir, size, entry.name);
      ExpandEntry(r, entry);
      // The same entry found by name, as the engine's lookups find it.
      UHandle byName = nullptr;
      // A handle handed out on success belongs to this loop and is disposed before the next entry.
      if (ArchiveExtractResourceHandle(r, entry.name, &byName) == 0) AZDisposeHandle(byName);
    }
    (void)ADirLargestId(*dir, size);
  }
  // The palettes and the listing do not depend on the directory, so they also run for an image
  // whose directory could not be read.
  ReadPalette(r, kLibPaletteVIs);
  ReadPalette(r, kLibPaletteControls);
  // Listing needs both handles, but each is disposed on its own, so one failed allocation does not
  // leak the other.
  UHandle names = AZNewHClr(4), info = AZNewHClr(0);
  if (names && info) (void)ArchiveListRefnum(r, names, info, nullptr, kArchiveSortTopLevelFirst, kArchiveListTemplates);
  if (names) AZDisposeHandle(names);
  if (info) AZDisposeHandle(info);
}

void FuzzOne(const uint8_t *data, size_t size) {
  ResRefnum r = 0;
  // Nothing is left to close on a refusal, since OpenResourceImage disposes of the image itself
  // when it does not open.
  if (!OpenResourceImage(data, size, &r)) return;
  ReadLibrary(r);
  (void)RCloseFile(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(data, size); });
  return 0;
}
