// The image manager: one table whose entries name every image the engine
// draws or draws into (icons, pixmaps, sub-images, recorded pictures,
// procedural pictures, cursors, window and printer ports, metafiles, MNG
// images), the constructors of the kinds that are not loaded from
// resources, the exchange of pixels with callers (host bits and the flat
// image data record), bounds and hit testing. Main thread only.
#pragma once

#include "zr/colors.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/geometry.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/types.h"
#include "zr/window_port.h"

struct DrawFuncTable;

// The low 16 bits are a 1-based index into the table (the high half is
// ignored); 0 is no image; -1 to -8 name the built-in cursors.
typedef int32 ImageID;

// Image kinds.
enum : int32 {
  kIconImage = 1,        // 'ICON': 32 x 32 one-bit bits
  kIcl4Image = 2,        // 'icl4': four-bit pixels
  kIcl8Image = 3,        // 'icl8': eight-bit pixels
  kIconMaskImage = 4,    // 'ICN#': the mask half
  kIconFamilyImage = 5,  // the members of kinds 1 to 4
  kPixmapImage = 6,      // 'bmap': an off-screen pixmap
  kSubImage = 7,         // a rectangle of another image
  kPICTImage = 8,        // 'PICT': holds no data
  kPictureImage = 9,     // 'DSIM': a recorded picture
  kProcImage = 10,       // 'PICC': a procedural picture
  kCursorImage = 11,     // 'CURS'
  kDIBImage = 12,        // 'WDIB': loads as a pixmap
  kWindowImage = 13,     // a window as a drawing target
  kPrinterImage = 14,    // a printer page as a drawing target
  kEMFImage = 16,        // 'WEMF': an enhanced metafile
  kPNGImage = 17,        // 'PNGI': loads as a pixmap
  kMNGImage = 18,        // 'MNGI': an MNG image object
};

// Entry flags.
enum : int32 {
  kImagePurgeable = 0x1,   // the data may be dropped and reloaded from its resource file
  kImageOwned = 0x2,       // the table disposes the data; else it is released to its resource file
  kPictDirectTools = 0x8,  // a picture's records name the engine's own pens and fonts
  kImageBorrowed = 0x10,   // a picture handle that stays the caller's
  kImageAZPict = 0x20,     // argument of ICreatePict: the picture is an AZ handle
  kImageInPicture = 0x40,  // released with the picture that holds it
  kPictOwnsImages = 0x80,  // a picture being recorded copies what is drawn into it
  kImagePrinted = 0x200,   // a picture made while the port printed
};

// The flat image record exchanged with callers (its handles are DS
// handles): pixel rows top-down, rows up to 8 bits padded to 16 bits, 32
// bits 4 bytes a pixel and other depths above 8 three; the mask one-bit
// rows padded to 16 bits; colours 0x00RRGGBB. Bounds horizontal first.
struct ImageData {
  int32 kind;
  int32 depth;
  UHandle pixels;  // {i32 byte count, bytes}
  UHandle mask;    // {i32 byte count, bytes} or null
  UHandle colors;  // {i32 count, u32 colours} or null
  int16 left, top, right, bottom;
};
static_assert(__builtin_offsetof(ImageData, pixels) == 8 && __builtin_offsetof(ImageData, colors) == 16 &&
              __builtin_offsetof(ImageData, left) == 20 && __builtin_offsetof(ImageData, bottom) == 26 &&
              sizeof(ImageData) == 28);

// A colour table entry as pixmaps and picture bitmaps keep them.
struct ColorSpec {
  uInt16 value, red, green, blue;
};
static_assert(sizeof(ColorSpec) == 8);

// ---- The table -----------------------------------------------------------

// Start-up: a table of count free entries (0 to 65,535; else 1). A table
// that cannot be had is fatal.
[[nodiscard]] MgErr IInitImages(int32 count);
// Shutdown: releases every image and frees the table.
void IShutdownImages(void);
// The kind of an image; fatal ("bad image in ValidateImage") for an image
// that names no entry, as for every operation below but IRelease.
ZR_EXPORT int32 IGetType(ImageID image);
// Bits per pixel: icons 1, 4 and 8, the record's depth for pixmaps,
// pictures, metafiles and printer ports, a window's own; else 0.
ZR_EXPORT int32 IGetDepth(ImageID image);
// The resource type of a kind (low byte), 0 for kinds without one.
ZR_EXPORT uInt32 IImageTypeToRsrcType(int32 kind);
// Frees the image with what it owns. 0, -2 and -3 to -7 are ignored; an
// image that names no entry is a warning and 1.
ZR_EXPORT MgErr IRelease(ImageID image);
ZR_EXPORT void ISetImagePurgeable(ImageID image, int32 on);
// The number of entries the drawing code's decimal-image cache may hold
// (set at start-up; 0 until then).
ZR_EXPORT void ISetDecimalImageCacheSize(int32 entries);
ZR_EXPORT int32 IDecimalImageCacheSize(void);

// ---- Constructors: *out is 0 whenever the result is not 0 ------------------

// A pixmap of the rect: a bitmap of the depth, or (depth 0) one compatible
// with the current port's context. 17 when the entry, its record or the
// bitmap cannot be had.
ZR_EXPORT MgErr ICreatePixmap(WindHandle window, const Rect *rect, int32 depth, ImageID *out, int32 flags);
// A rectangle of a parent image, at most 127 x 127 (kept in signed bytes).
ZR_EXPORT MgErr ICreateSubImage(ImageID parent, const Rect *rect, ImageID *out);
// A picture of the rect and depth (0: the window's) around the given
// picture handle (a DS handle, or an AZ one with kImageAZPict), or an
// empty one. 2 when the table is full, 17 without its record.
ZR_EXPORT MgErr ICreatePict(WindHandle window, const Rect *rect, int32 depth, UHandle picture, int32 flags,
                            ImageID *out);
// An enhanced-metafile image around the metafile, or (null) one to record
// into, bounds from the metafile's header or the rect grown by a pixel
// and moved to the origin. 1 for both or neither, 17 for empty bounds.
ZR_EXPORT MgErr ICreatePCMetaFile(WindHandle window, int32 depth, uintptr_t metafile, ImageID *out, const Rect *rect);
// A pixmap (the rect moved to the origin in place) or a metafile.
ZR_EXPORT MgErr ICreateMetaOrPixmap(WindHandle window, int32 depth, Rect *rect, ImageID *out, int32 pixmap);
// A printer page of the depth (0: the window's) with the printing code's
// value (its spool file) and print record (the caller's, not freed with
// the image). 1 without out, 2 when the table is full, 17 without its
// record.
[[nodiscard]] MgErr ICreatePrinterImage(WindHandle window, int32 depth, File value, ImageID *out, UHandle printRecord);
// The window as a drawing target (0 until a port points it at one).
ZR_EXPORT MgErr ICreateWindowImage(ImageID *out, WindHandle window);
// A pixmap around a GDI bitmap, which the image then owns.
ZR_EXPORT MgErr IPixmapFromBitmap(uintptr_t bitmap, ImageID *out);
// A copy of an image of any kind but windows, printers and cursors (1).
ZR_EXPORT MgErr IDuplicateImage(ImageID image, ImageID *out);
// Resizes a pixmap's bitmap to the rect at the depth (0 the port's, -1
// its own), keeping the pixels of the new rect when keep is set.
ZR_EXPORT MgErr IResizePixmap(ImageID image, WindHandle window, const Rect *rect, int32 depth, int32 keep);

// ---- Pictures and image data ---------------------------------------------

// A picture of one bitmap record made from image data: 1 for a null out
// or record, and for pixels, a mask or colours that the bounds, depth and
// counts do not fit.
ZR_EXPORT MgErr IImageDataToPict(const ImageData *data, ImageID *out);
// The bitmap of a picture's first record as image data (new DS handles):
// 1 for a null record and for a first record that is no sound bitmap
// record (the record is then left as it was), 2 without memory; 0 and no
// change for image 0 or an image that is not a picture.
ZR_EXPORT MgErr IPictToImageData(ImageID picture, ImageData *data);
// The bits of a picture's first bitmap record into the handle as
// {i32 height + 1, i32 width, bits}; 1 for a record that does not hold
// what it claims (the handle is left as it was).
ZR_EXPORT MgErr IGetZRPictBits(ImageID picture, UHandle bits);
// Draws a picture into a pixmap of the rect (empty: the picture's drawn
// bounds, given back) over the background and reads its host bits at the
// depth (0: the pixmap's, given back) into the DS handle as {count, bits}.
ZR_EXPORT MgErr PictToPix(UHandle picture, int32 *depth, Rect *rect, UHandle bits, int32 unused, DColor background);

// ---- Host bits: the engine's own pixel rows ---------------------------------

// Reads a rect of a pixmap at a depth (1, 4, 8, 15, 16, 24, 32; 0 the
// pixmap's): an empty rect is the whole pixmap, rowBytes and size 0 are
// computed; without a buffer only those are answered. The colour table
// (room for 256) receives the depth's default table. 1 for a depth, rect,
// rowBytes or size that does not fit, and for kinds other than pixmaps
// and metafiles (whose bytes are read instead).
ZR_EXPORT MgErr IGetHostBits(ImageID image, int32 unused, int32 *depth, Rect *rect, int32 *rowBytes, int32 *size,
                             UPtr buffer, DColor *colours);
// Writes rows of the depth over a rect of a pixmap; size (0: unknown) is
// the byte count of the bits. 1 for a rect outside the pixmap, a rowBytes
// or size the rows do not fit in, and other kinds.
ZR_EXPORT MgErr IPutHostBits(ImageID image, int32 unused, int32 depth, const Rect *rect, int32 rowBytes,
                             const void *bits, int32 size);
// A rect of a pixmap as {count, bits} and {count, colours} in DS handles;
// corner (when given) receives the rect's top-left before it is moved to
// the origin.
ZR_EXPORT MgErr IGetImageData(ImageID image, int32 *depth, UHandle bits, Point *corner, UHandle colours, int32 *count,
                              Rect *rect);
ZR_EXPORT MgErr IImageToJPEG(Path path, ImageID image, int32 depth, int32 quality);
ZR_EXPORT MgErr IImageToPNG(Path path, ImageID image, int32 depth, int32 level);
// Copies a metafile image to the file: 0, or 2.
ZR_EXPORT MgErr ISaveEMFToFile(ImageID image, const char *fileName);
// An enhanced metafile converted from an old-style one, or 0.
ZR_EXPORT uintptr_t WMFToEMF(uintptr_t metafile);

// Colours of a depth: 1 -> 2, 4 -> 16, 8 -> 256, 16, 24, 32 -> 0; any other
// depth becomes 8.
ZR_EXPORT int32 INumColorsForDepth(int32 *depth);
// The default colour table of a depth into table (room for 256): white and
// black at 1 bit, the engine's 16- or 256-colour table at 4 and 8; the
// count.
ZR_EXPORT int32 IGetDefaultColorTable(int32 depth, DColor *table);

// ---- Pixel converters ----------------------------------------------------

// The wanted rect's pixels of rows that hold the source rect, converted
// from one depth to another; destination rows of rowBytes, top row first.
ZR_EXPORT void ConvertPixelRows(const uInt8 *source, uInt8 *destination, const Rect *sourceRect, const Rect *wantedRect,
                                int32 sourceDepth, int32 destinationDepth, int32 sourceStride,
                                int32 destinationRowBytes);
// Device-independent rows (the rect's width, stride bytes apart) to host
// form in place; table holds the rows' colours (0x00RRGGBB) at 4 and 8
// bits.
ZR_EXPORT void WinBitsToDColorBits(uInt8 *bits, const DColor *table, const Rect *rect, int32 depth, int32 stride);
// Ordered dithering of 4-, 8- or 24-bit rows to one bit a pixel.
ZR_EXPORT void DitherToBW(int32 depth, const uInt8 *source, uInt8 *destination, int32 width, int32 height,
                          const DColor *colours, int32 count);
// The 16 thresholds of the 4 x 4 dither matrix, scaled.
ZR_EXPORT void MakeBayerMatrix(uInt8 *out, double scale);
ZR_EXPORT void DColorsToGrays(const DColor *colours, uInt8 *out, int32 n);
ZR_EXPORT void ColorSpecsToDColors(const ColorSpec *entries, int32 n, DColor *out);

// Copies rows of 4-byte pixels: mode 3 as they are, mode 2 with bytes 0
// and 2 of each pixel swapped (R, G, B, A to B, G, R, A and back). Other
// modes copy nothing and are reported.
ZR_EXPORT void CopyPixelRows(const void *source, int32 sourceStride, void *destination, int32 destinationStride,
                             int32 rows, int32 pixels, int32 mode);

// ---- Rendered 3-D pixels and the port --------------------------------------

// Operations of IMesaBuffer on rows of 4-byte pixels R, G, B, A, bottom
// row first, rowLength bytes apart.
enum : int32 {
  kPutMesaBuffer = 0,            // the rows onto the port
  kGetMesaBuffer = 1,            // the port's pixels into the rows as R, G, B; the rows' alpha bytes stay
  kPutMaskedMesaBuffer = 2,      // the pixels whose alpha is not 0 onto the port
  kPutAlphaMesaBuffer = 3,       // the pixels blended onto the port by their alpha
  kPutRawMesaBuffer = 5,         // the rows onto the port as they are (B, G, R, A)
  kGetRawMesaBuffer = 6,         // the port's pixels into the rows as B, G, R, A
  kReleaseDirectMesaBuffer = 7,  // direct access to the buffer: refused
  kAcquireDirectMesaBuffer = 8,  // direct access to the buffer: refused
};
// What the 3-D renderer hands along with its pixels: a framed part's
// insets and how it wants the frame drawn (flags 1: only the border
// strips; 2: the border strips and the inside filled with one colour).
// The two last words are the renderer's own and neither read nor written
// here.
struct MesaExchange {
  uInt16 hInset;
  uInt16 vInset;
  int32 flags;
  int32 renderer[2];
};
static_assert(__builtin_offsetof(MesaExchange, flags) == 4 && sizeof(MesaExchange) == 16);
// Moves pixels between the rows and the port at the rect (engine
// coordinates) through one shared 32-bit buffer that grows to the largest
// rect asked for. An empty rect does nothing (0). Errors: 1 for a null
// rect or rows, an operation refused, a palette or selection the buffer
// cannot take; 2 when the buffer cannot be made. Failed blits are
// reported and answer 0. exchange and direct are not read.
ZR_EXPORT MgErr IMesaBuffer(const Rect *rect, void *rows, int32 op, int32 rowLength, MesaExchange *exchange,
                            void *direct);
// IMesaBuffer of rows 4 x width bytes long. A framed part (exchange flags
// 1 or 2, insets below half the rect's sides, export mode not 2, op not 4)
// sends only its border strips that need drawing; with flags 2 a put or a
// masked put first paints the inside in the colour of the rows' pixel
// (h inset + 1, v inset + 1), rows counted from the bottom: 1 when that
// pixel lies past the rows.
ZR_EXPORT MgErr IMesaBufferFramed(const Rect *rect, void *rows, int32 op, MesaExchange *exchange);
// Direct access to the buffer is refused: 1.
ZR_EXPORT MgErr IAcquireMesaBuffer(const Rect *rect, void *direct);
ZR_EXPORT MgErr IReleaseMesaBuffer(const Rect *rect, void *direct);

// ---- Bounds and hit testing ----------------------------------------------

// The image's rectangle: 1, or 0 for a procedural picture (whose procedure
// fills it). Kinds without bounds leave the rect as it is.
ZR_EXPORT int32 IGetRect(ImageID image, Rect *out);
// 1 when the packed point (v low, h high) lies on the image drawn in the
// rect (null: at its own bounds).
ZR_EXPORT int32 IPtInImage(int32 point, ImageID image, const Rect *drawn);
// The tight bounds of an icon family's mask, scaled to the drawn rect when
// one is given: 0, or 42 for another kind.
ZR_EXPORT MgErr IGetMaskBounds(ImageID image, const Rect *drawn, Rect *out);

// ---- Procedural pictures -----------------------------------------------

// The parameter block of a message to a procedural picture (eleven words).
struct ProcImageParams {
  uintptr_t rect;  // a Rect* (messages 1, 2, 4) or a value (14)
  int32 unused1;
  int32 paramA;
  int32 paramB;
  int32 point;  // packed, v low
  int32 answer;
  int32 unused6;
  int32 answer2;
  int32 point2;
  int32 pair[2];
};
static_assert(sizeof(ProcImageParams) == 44 && __builtin_offsetof(ProcImageParams, answer) == 20 &&
              __builtin_offsetof(ProcImageParams, pair) == 36);
// data points at the entry's three data words inside the table, which
// may move: the procedure must not keep it.
typedef int32 (*ProcImageProc)(int32 message, int32 *data, ProcImageParams *block);
// Messages the image manager sends.
enum : int32 {
  kProcImageDraw = 1,
  kProcImageHit = 2,
  kProcImageBounds = 4,
  kProcImageRecordsPrimitives = 10,  // answer not 0: a recording takes the primitives it draws
};
ZR_EXPORT MgErr ICreateProcImage(ProcImageProc proc, int32 data, ImageID *out);
// Calls the procedure: 0, or 53 for image 0 and images that are not
// procedural.
ZR_EXPORT MgErr IProcImageSend(ImageID image, int32 message, ProcImageParams *block);

// The messages of the senders below, each with the block words it fills.
// Every sender answers for image 0 and images that are not procedural
// without calling anything, as each says.
enum : int32 {
  kProcImageMsg7 = 7,
  kProcImageGetSizeMsg = 13,
  kProcImageSetValueMsg = 14,
  kProcImageGetValueMsg = 15,
  kProcImageHitTestMsg = 16,
  kProcImageBWSubstituteMsg = 17,
  kProcImageMsg18 = 18,
  kProcImageMsg20 = 20,
};
// Message 7 with the rect's two halves (top and left, bottom and right) in
// paramA and paramB (0 without a rect): the answer goes to *out and the
// second answer is returned. 0, *out untouched, when not procedural.
ZR_EXPORT int32 IProcImageMsg7(ImageID image, int32 *out, const Rect *rect);
// Message 13: the two packed points the procedure answers, and the rect
// they span (either output may be null); the procedure's result, or 53.
ZR_EXPORT int32 IProcImageGetSize(ImageID image, int32 *pair, Rect *rect);
// Message 14 with the value and the two packed points: the procedure's
// result, or 53.
ZR_EXPORT int32 IProcImageSetValue(ImageID image, const int32 *pair, int32 value);
// Message 15: the answer goes to *out; the procedure's result, or 53
// (*out untouched).
ZR_EXPORT int32 IProcImageGetValue(ImageID image, int32 *out);
// Message 16 with the packed point: the point as the procedure leaves it.
// Image 0 answers the point (5, 5), other images 0.
ZR_EXPORT int32 IProcImageHitTest(ImageID image, int32 point);
// Message 17 with the rect to be drawn and the colours (0 for a null
// pointer): the image the procedure answers, with the colours it leaves
// written back, or, when it answers 0, the image itself with the colours
// untouched. Not procedural: the image itself.
ZR_EXPORT ImageID IGetBWSubstitute(ImageID image, DColor *fore, DColor *back, const Rect *rect);
// 1 when message 17 answers an image other than the image itself.
ZR_EXPORT int32 IHasBWSubstitute(ImageID image);
// Message 18: its answer, 0 when not procedural.
ZR_EXPORT int32 IProcImageMsg18(ImageID image);
// Message 20 with the argument and the default: the answer when it is not
// 0, else the default (also when not procedural).
ZR_EXPORT int32 IProcImageMsg20(ImageID image, int32 argument, int32 fallback);
// The colours an image is drawn in.
struct ImageColours {
  DColor fore, back, foreBW, backBW;
};
// Adjusts the colours: a procedural picture answering 2 to message 18 has
// its back made its fore, and its foreBW is copied into backBW; then, for
// every image, back becomes its black-and-white form (IBWColor). 0.
ZR_EXPORT MgErr IProcImageColors(ImageID image, ImageColours *colours);

// ---- Drawing into an image -----------------------------------------------

// The caller's port while an image is drawn into (IOpen fills it, IClose
// takes it back); also the flat form of the foreign-context record.
struct ImagePortSave {
  uintptr_t hdc;
  uintptr_t ownedDC;
  uintptr_t windowDC;
  int32 originH;
  int32 originV;
  int32 windowOrigin;  // the window's content origin: v low, h high
  ImageID image;
  int16 depth;
  int16 bw;
  WClipState clip;
};
static_assert(__builtin_offsetof(ImagePortSave, originH) == 12 && __builtin_offsetof(ImagePortSave, image) == 24 &&
              __builtin_offsetof(ImagePortSave, depth) == 28 && __builtin_offsetof(ImagePortSave, clip) == 32);
// The port while a device context that belongs to someone else is drawn
// into.
struct HDCPortSave {
  uintptr_t hdc;
  uintptr_t ownedDC;
  uintptr_t windowDC;
  int32 originH;
  int32 originV;
  ImageID image;
  int16 depth;
  int16 bw;
  WClipState clip;
};
static_assert(__builtin_offsetof(HDCPortSave, image) == 20 && __builtin_offsetof(HDCPortSave, clip) == 28);

// Makes the image the port of the current window, the caller's port saved
// into out and its device contexts kept alive; IClose ends the drawing and
// gives the saved port back. The pairs nest; each IClose gets the record
// of its own IOpen.
ZR_EXPORT void IOpen(ImageID image, ImagePortSave *out);
ZR_EXPORT int32 IClose(ImageID image, ImagePortSave *saved);
// 1 while the port records a picture.
ZR_EXPORT int32 IIsRecording(void);
// Prepares the image that is the open port for drawing into it: the clip
// becomes its bounds and the normal pen white; a metafile gets its
// bottom-right edges marked so that the recording covers the bounds, any
// other image is painted white.
ZR_EXPORT void IEraseImage(ImageID image);
// Double-buffered drawing through one shared pixmap: IDrawOffscreen sends
// what is drawn up to the matching ICopyOffscreen into the pixmap, made or
// resized to the rect (an empty rect reuses it as it is), with the clip
// limited to the rect (saved into clipSave); ICopyOffscreen puts the clip
// back and, when copy is set, draws the pixmap onto the window. The pairs
// nest: only the outermost uses the pixmap. IDrawOffscreen answers the
// error that kept the pixmap from being made (drawing then goes to the
// window); an ICopyOffscreen without its IDrawOffscreen is refused with a
// warning.
ZR_EXPORT MgErr IDrawOffscreen(const Rect *rect, WClipState *clipSave);
ZR_EXPORT void ICopyOffscreen(WClipState *clipSave, int32 copy);
// Points the port at a device context of someone else's, drawn through the
// screen table (the table before is put in savedTable), and back. Both
// answer 1 and leave the port untouched without savedTable. Nothing is
// released: the context stays its owner's.
ZR_EXPORT int32 ISetupToHDC(uintptr_t dc, HDCPortSave *out, DrawFuncTable **savedTable);
ZR_EXPORT int32 IRestoreFromHDC(HDCPortSave *saved, DrawFuncTable **savedTable);
// The same with the caller's record in the shape of ImagePortSave.
ZR_EXPORT int32 ISetupToHDCFlat(uintptr_t dc, ImagePortSave *out, DrawFuncTable **savedTable);
ZR_EXPORT int32 IRestoreFromHDCFlat(ImagePortSave *saved, DrawFuncTable **savedTable);

// ---- Images in resource files ------------------------------------------

// Loads an image of the kind (its low byte) from the file's resources by
// id or by name. detach set: the data is detached from the file and the
// image owns it; else the data stays the file's. Kind 5 loads the members
// of kinds 1, 2 and 3 of the id and the mask (made from the members when
// the file has none): 16 when no member loads. Cursor ids -2 and -3 name
// built-in cursors. Errors: the resource manager's, 2 without memory or
// entry, 16 for a kind without a stored form or data that is too short.
[[nodiscard]] MgErr IGet(ResRefnum file, int32 kind, int32 id, ImageID *out, int32 detach);
[[nodiscard]] MgErr IGetNamed(ResRefnum file, int32 kind, ConstPStr name, ImageID *out, int32 detach);
// Makes an image of a kind from stored data. mode 0: the handle is the
// caller's, handed to the table; 1: a resource handle, detached; 2: a
// resource handle that stays its file's. Data that cannot be used (16) or
// an error releases the handle as its mode says.
[[nodiscard]] MgErr CreateImage(int32 kind, UHandle data, ImageID *out, int32 mode);
// Writes icons (kinds 1 to 4), the members of a family and MNG images as
// resources of the id and name; other kinds write nothing (0).
[[nodiscard]] MgErr IAdd(ImageID image, ResRefnum file, ConstPStr name, int32 id);
// Removes the resources of a kind and id (a family's members all).
[[nodiscard]] MgErr IRemoveImageResource(ResRefnum file, int32 kind, int32 id);

// ---- Icon families ---------------------------------------------------------

// A new owned mask (kind 4) covering everything but the white area that
// touches the border of the members given (0 for absent ones); 0 when the
// table is full or the mask cannot be had.
ImageID IMakeIconMask(ImageID oneBit, ImageID fourBit, ImageID eightBit);
// An owned icon of kind 1, 2 or 3 around the caller's bits: 0 or 2.
[[nodiscard]] MgErr ICreateIconImage(int32 kind, UHandle bits, ImageID *out);
// An icon's bits (of a family, the member the kind asks for: 3 the
// eight-bit, 2 the four-bit, 4 the mask, each else the one-bit) into the
// DS handle, after {i32 32, i32 bytes a row} with withHeader, else after
// {i32 byte count}; *kind receives the member's kind.
[[nodiscard]] MgErr IGetIconData(ImageID image, int32 *kind, UHandle out, int32 withHeader);
// Sets an icon's bits (a family's member of kind 1, 2 or 3) from the
// handle's bytes after its first 8; a handle shorter than the icon needs,
// a missing member or another kind changes nothing. 0.
MgErr ISetIconData(ImageID image, int32 kind, UHandle in);
// The members of a family (outputs may be null): 0, or 17 for another kind.
[[nodiscard]] MgErr IGetIconFamilyMembers(ImageID image, ImageID *oneBit, ImageID *fourBit, ImageID *eightBit);

// ---- Cursors ---------------------------------------------------------------

// The OS cursor of a built-in id (-1 to -8) or a cursor image; 0, with a
// warning, for another image or one without a cursor.
ZR_EXPORT uintptr_t IGetHCursor(ImageID id);
// Records the cursor shown over the window (-1 the current, -2 the active
// document window: then the cursor is shown anyway) and shows it when the
// window is active: the previous OS cursor, the window when it had the
// cursor already, else 0.
ZR_EXPORT uintptr_t ISetCursor(ImageID cursor, WindHandle window);
// A system cursor by kind (1 arrow, 2 wait, 3 I-beam, 4 cross, 5 sizing in
// every direction), shared by name: 1 for another kind, 17 table full.
ZR_EXPORT MgErr ICreateSystemCursor(int32 kind, ImageID *out);
// A cursor of a ".cur" or ".ico" file (any other file the platform reads),
// shared by path and counted; the hot spot (h low, v high) replaces the
// file's when it lies in 0..31 and the name ends in "CUR" or "ICO". 7 for
// a missing or unusable file, 17 table full.
ZR_EXPORT MgErr ICreateFileCursor(int32 unused1, Path path, int32 unused2, int32 hotSpot, ImageID *out);
// Lists the image under the name, or, when the name is listed, releases
// it and answers the listed image (count set: counted once more). 7
// without a name.
ZR_EXPORT MgErr IAddNamedCursor(ImageID *image, int32 unused, const char *name, int32 count);
// One release of a named cursor; the last frees it and sets windows
// showing it to -1. 0.
ZR_EXPORT MgErr IReleaseNamedCursor(ImageID image);
// 1 for -1, -4, 0 and used entries.
ZR_EXPORT int32 IIsCursorId(ImageID id);
// A window's cursor lock and ignore-clicks words (-2: the active document
// window): 26 for a window that names none.
ZR_EXPORT MgErr IGetCursorLock(WindHandle window, int32 *out);
ZR_EXPORT MgErr ISetCursorLock(WindHandle window, int32 value);
ZR_EXPORT MgErr IGetIgnoreClicks(WindHandle window, int32 *out);
ZR_EXPORT MgErr ISetIgnoreClicks(WindHandle window, int32 value);

// ---- Registered images and MNG animation ----------------------------------------

// Registers the picture file under *number (-1: a new number, given
// back; else the number's image replaced): 1 for a bad number or path and
// for files that are not pictures; size (two i16, width first) receives
// the image's size, (0, 0) on an error.
ZR_EXPORT MgErr IRegisterImage(int32 *number, Path path, int32 *size);
// Registers the picture drawn into a pixmap of the rect over the
// background: 1 (number -1) for an empty rect.
ZR_EXPORT MgErr IPictToRegisteredImage(int32 *number, UHandle picture, int32 depth, const Rect *rect,
                                       DColor background);
ZR_EXPORT MgErr IClearRegisteredImageTable(void);
// The image registered under the number, 0 for none.
ImageID IRegisteredImage(int32 number);
// The built-in animation 0 or 1 of the engine's resource file (loaded
// once) and its bounds; 0 and an empty rect for other values.
ZR_EXPORT ImageID IGetBuiltInMNG(Rect *rect, int32 which);
// MNG images: whether it can be transparent; whether the next frame is
// due; milliseconds to it and the current delay (0x7FFFFFFF: none, and
// for images that are no MNG).
ZR_EXPORT int32 IMNGIsTransparent(ImageID image);
ZR_EXPORT int32 ITimeToUpdateAnimation(ImageID image, uInt32 now);
ZR_EXPORT uInt32 ITimeToNextFrame(ImageID image, uInt32 now);
ZR_EXPORT uInt32 IGetCurFrameDelay(ImageID image);
// The image drawn over back into a new pixmap of the rect (null: its
// bounds), moved to the origin; restart first restarts an animation.
ZR_EXPORT MgErr IRenderToPixmap(ImageID image, ImageID *out, const Rect *rect, DColor fore, DColor back, DColor foreBW,
                                DColor backBW, int32 restart);
// An MNG image's frame drawn from source to destination: 1 for another
// kind.
ZR_EXPORT MgErr IDrawMNGFrame(ImageID image, const Rect *source, const Rect *destination, DColor fore, DColor back,
                              DColor foreBW, DColor backBW);

// ---- Icon families ---------------------------------------------------------

// The bytes of member 0 ('ICN#' or 'ICON'), 1 ('icl4') or 2 ('icl8') of an
// icon family, NULL when it is absent.
UHandle IIconFamilyMember(ImageID image, int32 member);
