// Fuzzes the reading of a VI's connector-pane type map without loading the
// VI: the input is a resource-file image taken as a VI file, whose 'CPTM' 0
// is checked and brought from the layout of the engine version that saved
// it ('ZRSR' 0, else the word at 96 of 'ZRIN' 0) to machine order. Every
// input must give a map or one of the reader's errors (7 none, 74 damaged,
// 2 memory, or the error of reading the version) without a crash, a
// sanitizer report or a leak. A map given back must be one sound descriptor
// in machine order that fills its handle; where the file's layout is this
// engine's, turned back to the stored order it must be the stored bytes.
//
// The seeds in corpus/connector_pane_map_fuzzer are the VI fixtures written
// by zrvifix (fixtures/vi_builder_fixtures, named zrvifix-*) and small
// files written by hand: a map with numeric, named, string, path, array,
// wrapper and DAQ-channel descriptors; the version in 'ZRIN' only; older
// layouts (strings without a bound word, a DAQ kind word in machine
// order); a count past the map; nesting too deep; a version too short to
// read; a file without a map.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/resource_image_input.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr uInt32 kMapType = FourCharTag("CPTM");
// From this version on the stored layout of every descriptor is this
// engine's: only the byte order differs.
constexpr uInt32 kCurrentLayoutVersion = 0x07006054;

void CheckAnswer(MgErr err) {
  if (err != kErrNone && err != kErrNotFound && err != kErrBadData && err != kErrMemFull)
    CheckFailed("an answer the reader does not give", std::to_string(err));
}

// The map back in the stored order must be the stored resource's bytes.
void CheckRoundTrip(ResRefnum file, UHandle map, int32 size) {
  uInt32 version = 0;
  if (ArchiveFileVersion(file, &version) != kErrNone) CheckFailed("a map read without a version", "");
  if (version < kCurrentLayoutVersion) return;
  UHandle stored = nullptr;
  if (RGet(file, kMapType, 0, &stored) != kErrNone || !stored) CheckFailed("a map read without a resource", "");
  const bool fits = AZGetHandleSize(stored) >= size;
  UHandle back = nullptr;
  if (AZNewHandleFromPtr(*map, &back, size) != kErrNone) {
    (void)RRelease(stored);
    return;
  }
  const bool turned =
      TDStandardizeWithin(reinterpret_cast<TypeDesc *>(*back), size, 1, version, nullptr) == kErrNone;
  const bool same = fits && turned && std::memcmp(*back, *stored, size_t(size)) == 0;
  AZDisposeHandle(back);
  (void)RRelease(stored);
  if (!same) CheckFailed("the map does not turn back into the stored bytes", std::to_string(size));
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  ResRefnum file = 0;
  if (!OpenResourceImage(bytes, size, &file)) return;
  UHandle map = nullptr;
  const MgErr err = findvi::ReadStoredConnectorPaneMap(file, &map);
  if (err == kErrNone) {
    if (!map) CheckFailed("no map given for an answer of 0", "");
    const int32 length = AZGetHandleSize(map);
    int32 real = 0;
    if (TDValidate(*map, length, false, &real) != kErrNone || real != length)
      CheckFailed("the map given back is not one sound descriptor", std::to_string(length));
    CheckRoundTrip(file, map, length);
    AZDisposeHandle(map);
  } else {
    if (map) CheckFailed("a map given with an error", std::to_string(err));
    uInt32 version = 0;
    if (ArchiveFileVersion(file, &version) == kErrNone) CheckAnswer(err);
  }
  if (RCloseFile(file) != kErrNone) CheckFailed("the image did not close", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([&] { FuzzOne(bytes, size); });
  return 0;
}
