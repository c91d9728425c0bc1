// Recognises run-time menu files by their signature: the Pascal string
// "Run-Time Menu" at the start of the file.
#include <cstring>

#include "zr/app.h"
#include "zr/files.h"

bool IsRunTimeMenuFile(Path path) {
  static const uInt8 kSignature[] = "\015Run-Time Menu";
  File file = nullptr;
  if (FMOpenRegular(&file, path, kAccessRead, kDenyNone) != kErrNone) return false;
  uInt8 head[sizeof kSignature - 1];
  int32 got = 0;
  const bool read = FMRead(file, int32(sizeof head), &got, head) == kErrNone;
  (void)FMClose(file);
  return read && std::memcmp(head, kSignature, sizeof head) == 0;
}
