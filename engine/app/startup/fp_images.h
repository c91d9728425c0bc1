// The front panel's images of the engine's resource chain (see
// fp_images.cpp), loaded once at start-up and released at shutdown.
#pragma once

#include "zr/images.h"

constexpr int32 kFPPieceCount = 100, kFPCursorCount = 4, kFPFamilyCount = 128, kFPControlPartCount = 680;

struct FPImageTables {
  ImageID pixmap;                   // 'bmap' 129
  ImageID pieces[kFPPieceCount];    // its sub-images, by 'Rct#' 129
  ImageID cursors[kFPCursorCount];  // 'CURS' 2051, 2052, 2049, 2050
  ImageID checkMark;                // the menus' check mark, 'ICN#' 2019
  ImageID families[kFPFamilyCount]; // icon families 140 to 267 (0: missing)
  // The procedural images of the built-in control parts, control images 9 to
  // 688 (0 until made).
  ImageID controlParts[kFPControlPartCount];
};

// A missing pixmap or a rectangle list of another count than 100 ends the
// process; other missing images are logged and left 0.
void InitFPImages(void);
void ReleaseFPImages(void);
const FPImageTables &FPImages(void);
