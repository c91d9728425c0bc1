// The engine's colours at start-up: the system colour list and the
// application palette (from which the default palette is built), the
// preferred colours, and the M-index tables, all read from the engine's
// resource chain, detached and turned from big-endian into machine order.
// The colours are the engine's own and are always delivered in
// "zrapp.rsc": a missing table (or one too short for the palette it
// serves) ends the start after its message, as a missing resource file
// does. Only the preferred colours may be missing.
#include "app/startup/init_main.h"
#include "zr/app.h"
#include "zr/byte_order.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/support.h"

namespace {
constexpr int32 kPaletteEntries = 221;  // at 8 bits; the 4-bit half is shorter
constexpr int32 k4BitPaletteEntries = 129;
constexpr int32 kPreferredColorsId = 2000;

struct ColourResource {
  uInt32 type;
  int32 id;
  int32 leastBytes;  // what the colour model indexes into it
  bool words;        // 32-bit words, swapped to machine order
  const char *missing;
};

// The resource detached from the chain, its words in machine order; NULL
// when the chain lacks it.
UHandle Load(uInt32 type, int32 id, bool words) {
  const ResRefnum chain = EngineResChain();
  UHandle h = nullptr;
  if (!chain || RGet(chain, type, id, &h) != kErrNone || !h) return nullptr;
  if (RDetach(h) != kErrNone) {
    (void)RRelease(h);
    return nullptr;
  }
  if (words)
    for (int32 at = 0; at + 4 <= AZGetHandleSize(h); at += 4) RevBL(*h + at);
  return h;
}

// Reports the message and gives the start's error.
MgErr Fault(const char *message, MgErr err) {
  uInt8 text[256];
  PPrintf(text, "%s", message);
  WAlert(text);
  return err;
}

// Loads a table; its error when it is missing or short.
MgErr LoadTable(const ColourResource &r, UHandle *out) {
  *out = Load(r.type, r.id, r.words);
  if (!*out) return Fault(r.missing, kErrNoSuchRes);
  if (AZGetHandleSize(*out) < r.leastBytes) {
    AZDisposeHandle(*out);
    *out = nullptr;
    return Fault(r.missing, kErrBadData);
  }
  return kErrNone;
}

void Dispose(UHandle h) {
  if (h) AZDisposeHandle(h);
}

MgErr LoadPalettes() {
  UHandle systemColors = nullptr, palette = nullptr;
  MgErr err = LoadTable({FourCharTag("CLR#"), 1003, 0, true, "can't get kSystemColorsPalette"}, &systemColors);
  if (err == kErrNone)
    err = LoadTable({FourCharTag("PALT"), 1001, 4 * (1 + 2 * kPaletteEntries), true, "can't get appPaletteResource"},
                    &palette);
  if (err != kErrNone) {
    Dispose(systemColors);
    return err;
  }
  DColorMaps maps = DGetColorMaps();
  maps.preferred = Load(FourCharTag("PALT"), kPreferredColorsId, true);
  if (!maps.preferred) DWarn("can't get preferred colors %ld", long(kPreferredColorsId));
  DSetColorMaps(maps);
  return DSetAppColors(systemColors, palette);
}

MgErr LoadMaps() {
  const bool alternate = gDAltColorMode != 0;
  const ColourResource tables[] = {
      {FourCharTag("4BCT"), 401, 4, true, "can't get 4BCT resource"},
      {FourCharTag("8BCT"), 800, 4, true, "can't get 8BCT resource"},
      {FourCharTag("4BIT"), 401, k4BitPaletteEntries, false, "can't get 4BIT resource"},
      {FourCharTag("8BIT"), alternate ? 800 : 805, kPaletteEntries, false, "can't get 8BIT resource"},
      {FourCharTag("4BIT"), 410, 1, false, "can't get 4BIT MIndexToIndex resource"},
      {FourCharTag("8BIT"), alternate ? 810 : 820, 1, false, "can't get 8BIT MIndexToIndex resource"},
  };
  UHandle loaded[6] = {};
  for (int32 i = 0; i < 6; ++i) {
    if (const MgErr err = LoadTable(tables[i], &loaded[i])) {
      for (UHandle h : loaded) Dispose(h);
      return err;
    }
  }
  DColorMaps maps = DGetColorMaps();
  maps.colors4 = loaded[0];
  maps.colors8 = loaded[1];
  maps.inverse4 = loaded[2];
  maps.inverse8 = loaded[3];
  maps.toIndex4 = loaded[4];
  maps.toIndex8 = loaded[5];
  DSetColorMaps(maps);
  return kErrNone;
}
}  // namespace

MgErr InitAppColors(void) {
  MgErr err = LoadPalettes();
  if (err == kErrNone) err = LoadMaps();
  if (err == kErrNone) DRefreshSystemColors();
  return err;
}
