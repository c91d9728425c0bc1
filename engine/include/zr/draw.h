// The drawing manager and the image table.
#pragma once

#include "zr/events.h"
#include "zr/files.h"
#include "zr/geometry.h"
#include "zr/resources.h"
#include "zr/types.h"

typedef int32 ImageID;

[[nodiscard]] MgErr DMgrInit(void);
void DMgrFinish(void);
// Creates the image table with count free entries.
[[nodiscard]] MgErr IInitImages(int32 count);
void IShutdownImages(void);
// Takes a free entry, marks it kind 13 with the value and stores its index
// in *record; 2 when the table is full.
[[nodiscard]] MgErr IReserveEntry(ImageID *record, uintptr_t value);
// Points a window image's entry at the window it draws for.
void IPointWindowImage(ImageID image, WindHandle window);

// A window of this exact style draws for a printer.
constexpr int32 kWStylePrintingWindow = 0x4000;

// Image kinds.
enum : int32 {
  kWindowImage = 13,
  kPrinterImage = 14,  // a PostScript printer port
  kIconFamilyImage = 5,  // the icon resources of one id
};

// Loads an image of the kind from the file's resources of that id. Kind 5
// keeps the bytes of the id's 'ICN#' (else 'ICON'), 'icl4' and 'icl8'
// resources that the file holds: 16 when it holds none, 2 without memory,
// 1 for another kind.
[[nodiscard]] MgErr IGet(ResRefnum file, int32 kind, int32 id, ImageID *out, int32 detach);
// The bytes of member 0 ('ICN#' or 'ICON'), 1 ('icl4') or 2 ('icl8') of an
// icon family, NULL when it is absent.
UHandle IIconFamilyMember(ImageID image, int32 member);

// The kind of an image; a DAbort "bad image in ValidateImage" for an
// image that names no entry.
int32 IGetType(ImageID image);
// The depth in bits per pixel: for a PostScript printer port the depth of
// its port record, for a window image its window's; 0 for the kinds whose
// depth is not known yet.
int32 IGetDepth(ImageID image);
// Frees the entry; a printer port's port record goes with it. 0, or 1 with
// a DWarn for an image that names no entry.
MgErr IRelease(ImageID image);

// The engine's palette (an HPALETTE of the platform's drawing layer): 0
// until the colour tables are set; the window system's end deletes it.
extern uintptr_t gDefaultWinPalette;

// The drawing operations and the state of the port that uses them; one
// record per kind of port (screen and pixmap, PostScript printer,
// refusing). Slots not listed are not built yet and hold NULL.
enum : int32 {
  kDrawDepth = 0,             // int32 (void)
  kDrawIsBW = 1,              // int32 (void)
  kDrawSelectNormPen = 3,     // void (uInt32 colour, uInt32 bwColour)
  kDrawMoveTo = 8,            // void (int32 h, int32 v)
  kDrawLineTo = 10,           // void (int32 h, int32 v)
  kDrawFrameRect = 15,        // void (const Rect *)
  kDrawPaintRect = 16,        // void (const Rect *)
  kDrawSetDrawable = 35,      // void (ImageID): attaches the table to a port
  kDrawGetDrawableRect = 36,  // int32 (Rect *out)
  kDrawSlotCount = 38,
};

struct DrawFuncTable {
  void *slots[kDrawSlotCount];
  ImageID image;  // the port the table draws into
  Point penPos;
  Rect psClip;    // PostScript: the clip rectangle last written to the output
  Rect clipRect;  // PostScript: the port's clip rectangle
};
static_assert(__builtin_offsetof(DrawFuncTable, image) == 152 && __builtin_offsetof(DrawFuncTable, penPos) == 156 &&
              __builtin_offsetof(DrawFuncTable, psClip) == 160 &&
              __builtin_offsetof(DrawFuncTable, clipRect) == 168 && sizeof(DrawFuncTable) == 176);

// Chooses the table by the image: no image, or a window that is neither
// visible nor of style 0x4000, the refusing table; a PostScript printer
// port the PostScript table; anything else the screen table. Then calls
// the chosen table's attach slot with the image.
void DSetDrawFuncTable(ImageID image);
// The table chosen last (NULL before the first choice).
DrawFuncTable *DCurrentDrawFuncTable(void);
// Stores the image as the current table's port.
void DSetPortImage(ImageID image);
// The drawing entry points: each calls its slot of the current table.
// Colours are 0x00RRGGBB or 0x01000000 + n for system colour n; rects and
// points are in engine coordinates.
int32 DGetDepth(void);
int32 DIsBW(void);
// The normal pen in the colour (bwColour on black-and-white ports).
void DSelectNormPen(uInt32 colour, uInt32 bwColour);
void DMoveTo(int32 h, int32 v);
// A line from the pen position to the point, both end pixels included.
void DLineTo(int32 h, int32 v);
void DFrameRect(const Rect *rect);
void DPaintRect(const Rect *rect);

// The record behind a PostScript printer port's image entry.
struct PSPortRecord {
  int32 depth;          // bits per pixel; 1 prints in black and white only
  File spoolFile;       // where the PostScript text goes
  UHandle printRecord;  // a PrintRecord
};
static_assert(__builtin_offsetof(PSPortRecord, spoolFile) == 4 &&
              __builtin_offsetof(PSPortRecord, printRecord) == 8 && sizeof(PSPortRecord) == 12);

// The print record holds the page rectangle after six 32-bit words.
struct PrintRecord {
  int32 header[6];
  Rect page;
};
static_assert(__builtin_offsetof(PrintRecord, page) == 24);

// Makes a PostScript printer port: an image entry of kind 14 whose record
// holds the depth, the spool file and the print record (the caller's; it
// is not freed with the image). 0, 2 when the table is full, 17 when the
// port record cannot be had, 1 for a depth of 0 (a window's depth is not
// known yet).
[[nodiscard]] MgErr ICreatePrinterImage(WindHandle window, int32 depth, File spoolFile, ImageID *out,
                                        UHandle printRecord);

// The PostScript table's queries and attach; they expect the table to be
// attached to a PostScript printer port.
int32 PSGetDepth(void);
int32 PSIsBW(void);
void PSAttachPort(ImageID image);
int32 PSGetPortRect(Rect *out);
// The pen whose attributes were written to the PostScript output last; 0
// after an attach, so that the next pen selection writes every attribute.
extern int32 PSLastPen;
