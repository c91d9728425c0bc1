// Fuzzes the readers of paths from outside: the first byte chooses path
// text, the flat path in memory, the flat path on a stream (big-endian or
// native order) or a path list; the rest is the input. Every input must be
// refused or read without a crash, a sanitizer report or a leak. A path read
// from text is written as text and must read back as the same path; a path
// read from a flat form is flattened again and must read back to the same
// bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/bin_data.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

std::string Flat(Path path) {
  std::string bytes(size_t(FFlattenPath(path, nullptr)), '\0');
  FFlattenPath(path, reinterpret_cast<UPtr>(bytes.data()));
  return bytes;
}

std::string TextOf(Path path) {
  LStrHandle h = nullptr;
  if (FPathToDSString(path, &h) != kErrNone) CheckFailed("a path read from text has no text", Flat(path));
  std::string text(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt));
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  return text;
}

// The flat form read back must give the same bytes again.
void CheckFlatRoundTrip(Path path) {
  const std::string flat = Flat(path);
  Path again = nullptr;
  int32 used = 0;
  const MgErr err =
      FUnFlattenPathBytes(reinterpret_cast<const uInt8 *>(flat.data()), int32(flat.size()), &again, &used);
  if (err != kErrNone || used != int32(flat.size()) || Flat(again) != flat)
    CheckFailed("flat form does not read back", flat);
  FDestroyPath(&again);
}

void ReadText(const uint8_t *text, int32 length) {
  Path path = nullptr;
  if (FTextToPath(text, length, &path) == kErrNone) {
    // The engine's own text of the path names the same path.
    const std::string written = TextOf(path);
    Path again = nullptr;
    if (FTextToPath(reinterpret_cast<const uInt8 *>(written.data()), int32(written.size()), &again) != kErrNone ||
        !FPathEqual(path, again))
      CheckFailed("path text does not read back as the same path", written);
    FDestroyPath(&again);
    CheckFlatRoundTrip(path);
    char c[300];
    (void)FPathToCText(path, c, int32(sizeof c));
    LStrHandle slash = nullptr;
    if (FPathToSlashAZString(path, &slash) == kErrNone) AZDisposeHandle(reinterpret_cast<UHandle>(slash));
  }
  FDestroyPath(&path);
}

void ReadFlat(const uint8_t *bytes, int32 length) {
  int32 checked = 0;
  const MgErr valid = FUnFlattenPathBytes(bytes, length, nullptr, &checked);
  Path path = nullptr;
  const int32 used = FUnFlattenPathLen(bytes, &path, length);
  // Checking alone and reading agree on the input and its length.
  if ((valid == kErrNone) != (used <= length) || (valid == kErrNone && used != checked))
    CheckFailed("reading and checking a flat path disagree", std::to_string(used) + " " + std::to_string(checked));
  if (path) CheckFlatRoundTrip(path);
  FDestroyPath(&path);
}

void ReadFlatStream(const uint8_t *bytes, int32 length, const Endianizer *table) {
  MemInputBuf source(bytes, length);
  Path path = nullptr;
  if (FUnFlattenPathFromStream(&source, table, &path) == kErrNone) {
    // Written on a stream of the same order, it reads back the same.
    HandleOutputBuf sink(0);
    MgErr err = kErrNone;
    FFlattenPathToStream(path, &sink, table, &err);
    UHandle written = sink.GetHandle(true);
    if (err != kErrNone || !written) CheckFailed("a path read from a stream cannot be written", Flat(path));
    MemInputBuf back(*written, AZGetHandleSize(written));
    Path again = nullptr;
    if (FUnFlattenPathFromStream(&back, table, &again) != kErrNone || Flat(again) != Flat(path))
      CheckFailed("flat path on a stream does not read back", Flat(path));
    FDestroyPath(&again);
    AZDisposeHandle(written);
  }
  FDestroyPath(&path);
}

void ReadList(const uint8_t *bytes, int32 length) {
  // Every index the list claims, up to a bound, then one past it.
  const int32 claimed = length >= 4 ? int32(uInt32(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]) : 0;
  const int32 last = claimed < 0 || claimed > 64 ? 64 : claimed;
  for (int32 index = 0; index <= last + 1; ++index) {
    Path path = nullptr;
    if (FPathListGetIndPath(bytes, length, index, &path) == kErrNone && path) CheckFlatRoundTrip(path);
    FDestroyPath(&path);
  }
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 1 || size > 0x40000) return;
  const uint8_t *rest = bytes + 1;
  const int32 length = int32(size - 1);
  switch (bytes[0] % 5) {
    case 0:
      ReadText(rest, length);
      break;
    case 1:
      ReadFlat(rest, length);
      break;
    case 2:
      ReadFlatStream(rest, length, &kBigEndianizer);
      break;
    case 3:
      ReadFlatStream(rest, length, &kNativeEndianizer);
      break;
    case 4:
      ReadList(rest, length);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
