// Moving a file's data into an existing file: the destination takes the
// source's bytes and length, then the source is removed.
#include "zr/files.h"

namespace {
constexpr int32 kBlockSize = 8192;
}

MgErr FMoveByCopy(Path from, Path to) {
  if (!FIsAbsPath(from) || !FIsAbsPath(to) || FDepth(from) < 2 || FDepth(to) < 1) return kErrArg;
  File source = nullptr, destination = nullptr;
  if (MgErr err = FMOpen(&source, from, kAccessRead, kDenyAll)) return err;
  if (MgErr err = FMOpen(&destination, to, kAccessWrite, kDenyAll)) {
    (void)FMClose(source);  // opened for reading
    return err;
  }
  MgErr err = kErrNone;
  int32 total = 0;
  uInt8 block[kBlockSize];
  for (;;) {
    int32 got = 0;
    const MgErr readErr = FMRead(source, kBlockSize, &got, block);
    if (readErr != kErrNone && readErr != kErrEOF) {
      err = kErrIO;
      break;
    }
    if (got > 0 && (err = FMWrite(destination, got, nullptr, block))) break;
    total += got;
    if (readErr == kErrEOF) break;
  }
  if (!err) err = FSetEOF(destination, total);
  const MgErr closeSource = FMClose(source), closeDestination = FMClose(destination);
  if (!err && (closeSource || closeDestination)) err = kErrIO;
  return err ? err : FRemove(from);
}
