// The start of a fuzz target that imports files and may draw while doing
// so: memory, threads, the file manager, the drawing system with a window
// as the port, and the fonts; then a file of the private scratch folder
// that each input is written to. Started once per process.
#pragma once

#include <string>

#include "fuzz/support/scratch_folder.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/pens.h"
#include "zr/thread.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

struct DrawingScratchFile {
  std::string name;
  Path path = nullptr;
};

inline int32 IgnoreScratchWindowEvents(WEventRec *, intptr_t) { return 0; }

// The scratch file named leaf, or null when something did not start.
inline const DrawingScratchFile *StartDrawingScratchFile(const char *leaf) {
  static const DrawingScratchFile *scratch = [leaf]() -> const DrawingScratchFile * {
    if (MemInit() != kErrNone) return nullptr;
    ThInit();
    if (FMgrInit() != kErrNone || ScratchFolder().empty()) return nullptr;
    if (WEventQueueInit(1) != kErrNone || WInitWindowSystem() != kErrNone || IInitImages(64) != kErrNone ||
        WReserveWindowImage() != kErrNone || DInitDrawMgr() != kErrNone || TXInitFonts() != kErrNone)
      return nullptr;
    const Rect place{100, 100, 140, 140};
    const WindHandle window = WCreate(kWStyleDocument, nullptr, IgnoreScratchWindowEvents, &place, 0, 0, 0);
    if (!window) return nullptr;
    WSetPort(window);
    static DrawingScratchFile made;
    made.name = ScratchFolder() + "/" + leaf;
    if (FTextToPath(reinterpret_cast<const uInt8 *>(made.name.data()), int32(made.name.size()), &made.path) != kErrNone)
      return nullptr;
    return &made;
  }();
  return scratch;
}
