// Small services of the start-up code: an empty long string for the
// application property getters, a list of big-endian words turned to
// machine order, the floating-point error alert and the closing of the
// start-up windows.
#include <cstdio>
#include <cstring>

#include "zr/app.h"
#include "zr/app_services.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/strings.h"

namespace {
constexpr int32 kFPUErrorTextId = 2002;
}  // namespace

MgErr CopyEmptyLStr(void * /*unused*/, LStrHandle *out) {
  if (!out) return kErrArg;
  if (!*out) {
    *out = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32)));
    if (!*out) return kErrMemFull;
  } else if (const MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(*out), sizeof(int32))) {
    return err;
  }
  (**out)->cnt = 0;
  return kErrNone;
}

void SwapLongList(UHandle list) {
  if (!list || !*list) return;
  const int32 words = AZGetHandleSize(list) / 4;
  uInt8 *p = *list;
  for (int32 i = 0; i < words; ++i, p += 4) {
    const uInt32 value = uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | uInt32(p[3]);
    std::memcpy(p, &value, 4);
  }
}

void ShowFPUErrorAlert(void) {
  // Without a display the one-button alert is its text on standard error.
  // The 'STR ' resource is a Pascal string the resource file keeps.
  UHandle text = nullptr;
  const ResRefnum chain = EngineResChain();
  if (chain && RGetString(chain, kFPUErrorTextId, &text) == kErrNone && text && *text &&
      AZGetHandleSize(text) > int32((*text)[0]))
    std::fprintf(stderr, "%.*s\n", int((*text)[0]), reinterpret_cast<const char *>(*text + 1));
  else
    std::fputs("floating-point error\n", stderr);
}

// Without a display no splash window or start-up dialog is ever made.
void CloseStartupWindows(void) {}
