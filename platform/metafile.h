// Metafiles: drawing recorded as a list of records in the enhanced
// metafile format that other programs read and write, and the older
// Windows metafile format, taken in by converting it.
//
// A recording context is a device context like any other: the calls made
// on it are kept as records, with the bounds of what each one draws, and
// answer as the reference device would (the primary screen unless another
// context is given). Closing it gives a metafile handle; playing the
// metafile makes the same calls again on another context, the picture's
// frame mapped onto a rectangle there.
//
// Metafile bytes come from outside (picture files, resources, the
// clipboard): every size, count, offset and object index of a record is
// checked against the record and the header before it is used, and a bad
// record ends playback, never the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace platform {
// Metafile handles live in the table of drawing objects.
using HENHMETAFILE = HGDIOBJ;
using HMETAFILE = HGDIOBJ;
constexpr uint32_t OBJ_METAFILE = 9;
constexpr uint32_t OBJ_ENHMETADC = 12;
constexpr uint32_t OBJ_ENHMETAFILE = 13;

// The header of an enhanced metafile, as GetEnhMetaFileHeader gives it.
// Bounds are in device pixels of the reference device, inclusive; the
// frame is in hundredths of a millimetre, inclusive.
struct ENHMETAHEADER {
  uint32_t iType;
  uint32_t nSize;
  RECT rclBounds;
  RECT rclFrame;
  uint32_t dSignature;
  uint32_t nVersion;
  uint32_t nBytes;
  uint32_t nRecords;
  uint16_t nHandles;
  uint16_t sReserved;
  uint32_t nDescription;  // UTF-16 units
  uint32_t offDescription;
  uint32_t nPalEntries;
  SIZE szlDevice;       // pixels of the reference device
  SIZE szlMillimeters;  // its size in millimetres
  uint32_t cbPixelFormat;
  uint32_t offPixelFormat;
  uint32_t bOpenGL;
  SIZE szlMicrometers;
};

// ---- Recording ---------------------------------------------------------------

// A recording context. `reference` null: the primary screen. `file` null:
// the metafile is kept in memory; else it is written to that file, which
// must not be held by a live recording context or metafile (whatever name
// reaches it). The file is made (as any document the user saves), or cut
// to nothing, at once. `frame`
// null: the frame is the bounds of what was drawn. `description`: null, or
// text ending in two NULs within 4096 bytes (the program's name, a NUL,
// the picture's title), in the engine's code page. 0 on failure.
HDC CreateEnhMetaFileA(HDC reference, const char *file, const RECT *frame, const char *description);
// Ends the recording and deletes the context; the metafile, or 0.
HENHMETAFILE CloseEnhMetaFile(HDC dc);

// ---- Enhanced metafiles ----------------------------------------------------

// Plays the records on the context, the frame mapped onto the rectangle
// (logical coordinates of the context). The context's state is as before
// when it returns. False when a record is bad (the records before it are
// drawn) or the arguments are.
bool PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT *rect);
// A copy, in memory when `file` is null, else written to the file as
// CreateEnhMetaFileA writes one (the file stays when the copy's handle is
// deleted; a file a metafile holds is refused).
HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, const char *file);
// A metafile recorded into a file gives up the file with its handle: the
// file is removed and its name may be used again. (DeleteObject refuses
// metafile handles.)
bool DeleteEnhMetaFile(HENHMETAFILE metafile);
// The metafile in the file, or 0 when it holds none.
HENHMETAFILE GetEnhMetaFileA(const char *file);
// The bytes of the metafile: with a null buffer the byte count, else the
// bytes written (at most `size`); 0 on failure.
uint32_t GetEnhMetaFileBits(HENHMETAFILE metafile, uint32_t size, uint8_t *buffer);
// A metafile in memory from its bytes, or 0 when they hold none.
HENHMETAFILE SetEnhMetaFileBits(uint32_t size, const uint8_t *bits);
// With a null header the header's size, else the bytes written (at most
// `size`, and at most sizeof(ENHMETAHEADER)); 0 on failure.
uint32_t GetEnhMetaFileHeader(HENHMETAFILE metafile, uint32_t size, ENHMETAHEADER *header);
// The palette the metafile carries: with null entries their count, else
// the entries written (at most `count`); 0 when it carries none; a
// failure answers 0xFFFFFFFF.
uint32_t GetEnhMetaFilePaletteEntries(HENHMETAFILE metafile, uint32_t count, PALETTEENTRY *entries);

// ---- Windows metafiles ---------------------------------------------------------

// How a Windows metafile's picture maps onto a device: a mapping mode and
// an extent (hundredths of a millimetre for MM_ANISOTROPIC).
struct METAFILEPICT {
  int32_t mm;
  int32_t xExt;
  int32_t yExt;
  HMETAFILE hMF;
};
// An enhanced metafile converted from a Windows metafile's bytes, drawn
// through the picture's mapping; 0 when the bytes hold no metafile.
// `reference` null: the primary screen.
HENHMETAFILE SetWinMetaFileBits(uint32_t size, const uint8_t *bits, HDC reference, const METAFILEPICT *picture);
// The Windows metafile in the file, or 0.
HMETAFILE GetMetaFileA(const char *file);
// Its bytes, as GetEnhMetaFileBits gives an enhanced metafile's.
uint32_t GetMetaFileBitsEx(HMETAFILE metafile, uint32_t size, void *buffer);
bool DeleteMetaFile(HMETAFILE metafile);
}  // namespace platform
