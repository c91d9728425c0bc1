// The application's localised strings: a fixed table maps each string
// number to an item of a string list of the engine's resource chain.
#include "zr/app.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/strings.h"

namespace {
constexpr int32 kStringCount = 67;
constexpr int32 kNotAPathText = 3;
constexpr int32 kPathTooLongText = 4;

struct ListItem {
  int32 list;
  int32 item;
};

// Numbers 0-2: list 501; 3-4: list 502; 5-13: list 500; 14-32: list
// 14400; 33-59: list 503; 60-65: list 504; 66: list 505.
ListItem ItemOf(int32 index) {
  struct Range {
    int32 first, last, list;
  };
  static const Range kRanges[] = {{0, 2, 501},   {3, 4, 502},   {5, 13, 500}, {14, 32, 14400},
                                  {33, 59, 503}, {60, 65, 504}, {66, 66, 505}};
  for (const Range &r : kRanges)
    if (index >= r.first && index <= r.last) return {r.list, index - r.first + 1};
  return {0, 0};
}

void CopyDefault(PStr out, ConstPStr fallback) {
  if (fallback) PStrCpy(out, fallback);
  else out[0] = 0;
}
}  // namespace

MgErr GetAppIndString(int32 index, PStr out, ConstPStr fallback) {
  if (!out) return kErrArg;
  if (index < 0 || index >= kStringCount) {
    CopyDefault(out, fallback);
    return kErrArg;
  }
  const ListItem where = ItemOf(index);
  const ResRefnum chain = EngineResChain();
  const MgErr err = chain ? RGetIndString(chain, out, where.list, where.item) : kErrNotResFile;
  if (err != kErrNone) CopyDefault(out, fallback);
  return err;
}

void InstallPathTexts(void) {
  uInt8 text[256];
  // Without the string the built-in text stands.
  (void)GetAppIndString(kNotAPathText, text, reinterpret_cast<ConstPStr>("\x0C<Not A Path>"));
  FSetNotAPathText(text);
  if (GetAppIndString(kPathTooLongText, text, nullptr) == kErrNone) PStrCpy(gPathTooLongText, text);
}
