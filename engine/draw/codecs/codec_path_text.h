// The path of a NUL-terminated path text, for the conversions exported to
// callers that hold text instead of a path.
#pragma once

#include <cstring>

#include "zr/errors.h"
#include "zr/path.h"

// kErrArg for a null text, else the error of turning the text into a path
// (*out is then null). The caller destroys the path.
inline MgErr CodecPathOfText(const char *text, Path *out) {
  *out = nullptr;
  if (!text) return kErrArg;
  const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), out);
  if (err != kErrNone) FDestroyPath(out);
  return err;
}
