// Fuzzes pattern compile and match: the first byte splits the rest into a
// pattern and a string (and gives the offset). The compiled pattern must
// match without reading past anything, its three pieces must put the
// string back together, and the match must begin at or after the offset.
// The input's own bytes are also matched as a compiled pattern, as a
// caller could hand any string to the matcher.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

std::string S(LStrHandle h) {
  return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
}

void Dispose(LStrHandle h) {
  if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

void MatchAndCheck(LStrHandle compiled, const std::string &text, int32 offset) {
  LStrHandle before = nullptr, match = nullptr, after = nullptr;
  int32 past = 0;
  const PatternMatchOutputs outputs = {{&before}, {&match}, {&after}, &past};
  // The string sits in a block of its own size, so that the sanitizer sees
  // any read past it.
  std::string copy = text;
  if (MatchPatternOutputs(compiled, int32(copy.size()), reinterpret_cast<const uInt8 *>(copy.data()), offset,
                          outputs) != kErrNone)
    CheckFailed("matching ran out of memory", text);
  if (S(before) + S(match) + S(after) != text) CheckFailed("the pieces do not make the string", text);
  const int32 start = int32(S(before).size());
  if (past >= 0 && (past != start + int32(S(match).size()) || start < (offset < 0 ? 0 : offset)))
    CheckFailed("the match is not where its offset says", text);
  if (past < 0 && (S(before) != text)) CheckFailed("no match but not the whole string before", text);
  Dispose(before), Dispose(match), Dispose(after);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 2 || size > 512) return;
  const size_t split = 1 + (bytes[0] * (size - 1)) / 256;
  const std::string pattern(reinterpret_cast<const char *>(bytes + 1), split - 1);
  const std::string text(reinterpret_cast<const char *>(bytes + split), size - split);
  const int32 offset = int32(bytes[0] % 7) - 1;
  LStrHandle compiled = nullptr;
  if (CompilePattern(int32(pattern.size()), reinterpret_cast<const uInt8 *>(pattern.data()), &compiled) != kErrNone)
    CheckFailed("compiling ran out of memory", pattern);
  if (LStrLen(*compiled) > 2 * int32(pattern.size()) + 10 || LStrBuf(*compiled)[LStrLen(*compiled) - 1] != 0)
    CheckFailed("the compiled pattern outgrew its room or lost its end", pattern);
  MatchAndCheck(compiled, text, offset);
  Dispose(compiled);
  LStrHandle raw = nullptr;
  if (LStrFromPtr(&raw, int32(pattern.size()), pattern.data()) == kErrNone) MatchAndCheck(raw, text, offset);
  Dispose(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([&] { FuzzOne(bytes, size); });
  return 0;
}
