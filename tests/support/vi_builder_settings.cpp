#include "tests/support/vi_builder_settings.h"

#include <algorithm>

namespace vifix {

namespace {

void PutBig16(Bytes &out, size_t at, uint16_t v) {
  out[at] = uint8_t(v >> 8);
  out[at + 1] = uint8_t(v);
}

}  // namespace

Bytes ZRSRBytes(const VISettings &s) {
  Bytes out(kZRSRSize, 0);
  PutBig32(out, 0, s.fileVersion);
  PutBig32(out, 4, s.viFlags);
  PutBig32(out, 8, s.viFlags2);
  PutBig32(out, 12, s.viFlags4);
  out[kZRSRPresenceByte] = s.presence;
  PutBig16(out, 18, s.viWord1);
  PutBig16(out, 20, s.viWord2);
  PutBig16(out, 22, s.viWord3);
  PutBig32(out, 24, s.instrState);
  PutBig32(out, 28, s.execState);
  PutBig16(out, 32, s.priority);
  PutBig16(out, 34, s.kind);
  PutBig32(out, 36, uint32_t(s.execSystem));
  for (size_t i = 0; i < 3; ++i) PutBig32(out, 40 + 4 * i, s.signature[i]);
  std::copy(s.key1.begin(), s.key1.end(), out.begin() + 52);
  PutBig32(out, 68, s.count1);
  PutBig32(out, 72, s.count2);
  PutBig16(out, 76, s.savedRegion);
  PutBig16(out, 78, s.viWord4);
  std::copy(s.key2.begin(), s.key2.end(), out.begin() + 80);
  return out;
}

Bytes OldZRINBytes(const VISettings &s, size_t length) {
  Bytes out(kOldZRINFullSize, 0);
  PutBig32(out, 0, s.viFlags);
  PutBig32(out, 16, (s.presence & kHasCode) ? 1 : 0);
  PutBig32(out, 28, (s.presence & kHasDataSpaceMap) ? 1 : 0);
  PutBig16(out, 44, s.viWord1);
  PutBig32(out, 52, s.instrState);
  PutBig16(out, 84, s.viWord2);
  PutBig16(out, 86, s.viWord3);
  PutBig16(out, 88, s.priority);
  PutBig16(out, 90, s.kind);
  PutBig32(out, 96, s.fileVersion);
  PutBig32(out, 400, s.viFlags2);
  PutBig32(out, 404, uint32_t(s.execSystem));
  PutBig32(out, 412, s.execState);
  PutBig32(out, 424, s.viFlags4);
  std::copy(s.key1.begin(), s.key1.end(), out.begin() + 460);
  out.resize(length, 0);
  return out;
}

}  // namespace vifix
