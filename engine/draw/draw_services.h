// What drawing calls of the image table, the picture recorder, the
// PostScript page output, the resolution settings and the export mode.
// The page output is a least form until it is built
// (draw_services_least.cpp): pages that only empty their spool file. The
// recorder is draw/pictures/picture_recorder.cpp; the off-screen renderer
// (fades, translucent images) is draw/render/render.h.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"

// Picture opcodes the drawing calls record.
enum : int32 {
  kOpSelectNormPen = 1,
  kOpSelectPen = 2,
  kOpSetPenState = 3,
  kOpSetPixel = 4,
  kOpMove = 5,
  kOpMoveTo = 6,
  kOpLine = 7,
  kOpLineTo = 8,
  kOpFrameRect = 9,
  kOpPaintRect = 10,
  kOpFrameOval = 11,
  kOpPaintOval = 12,
  kOpFrameArc = 13,
  kOpPaintArc = 14,
  kOpGrayOutRect = 15,
  kOpPolyLine = 16,
  kOpPaintPoly = 17,
  kOpTBox = 18,
  kOpDrawImage = 20,
  kOpSetClip = 22,
  kOpFrameRoundRect = 24,
  kOpPaintRoundRect = 25,
  kOpFrameRgn = 26,
  kOpPaintRgn = 27,
  kOpMHLineTo = 34,
  kOpPolyPattern = 35,
  kOpSetResolution = 37,
  kOpRestoreResolution = 38,
  kOpDrawImageMasked = 39,
  kOpSetOrigin = 42,
  kOpFadeRect = 43,
  kOpDrawBlended = 44,
};

// Appends one record of the opcode with its arguments to the picture the
// port records into: 0, or the memory manager's error.
MgErr IRecord(int32 opcode, ...);
// A printer page's PostScript: IOpen of a printer image starts the page
// (its spool file emptied), IClose ends and delivers it.
void PSOpenPage(ImageID image);
void PSClosePage(ImageID image);
// Both drawing resolution pairs back to 0, as at start-up (the drawing
// manager's start-up).
void DResetResolution(void);
// The image module's export mode, 0 at start; kExportPanelImage while a
// panel image with transparency is rendered.
constexpr int32 kExportPanelImage = 2;
int32 IGetExportMode(void);
void ISetExportMode(int32 mode);
