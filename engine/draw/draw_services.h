// What drawing calls of the image table, the picture recorder, the
// PostScript page output, the resolution settings, the export mode and the
// off-screen renderer. The page output and the renderer are least forms
// until they are built (draw_services_least.cpp): pages that only empty
// their spool file, fades on the port's pixels, no translucent images. The
// recorder is draw/pictures/picture_recorder.cpp.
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
// The scale factor of the 3-D render code (1.0 at start): the previous
// one.
double RMSetScaleFactor(double scale);
// Fades the rect of the port toward the colour, each channel keeping
// `keep` of itself: 1.
int32 RMFadeRect(const Rect *rect, DColor colour, double keep);
// Draws the image over the rect with alpha (1 - transparency) x 255: 1.
int32 RMDrawImageTranslucent(const Rect *rect, ImageID image, double transparency);
