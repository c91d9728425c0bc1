// The one way the engine reads and writes PNG and MNG streams: a libmng
// handle made with the engine's memory, file and clock services and bound
// to one of three stream kinds (a file, a relocatable handle, a pointer
// block), with a record of the engine's own state beside it (stream
// position, the canvas libmng draws into, the animation timer). Callers
// use libmng's own calls on the handle for everything else.
//
// The canvas is 4 bytes a pixel, R, G, B, A; image row y (0 = top) is
// stored at buffer row height - 1 - y, so rows run bottom-up as in a
// device-independent bitmap.
//
// Main thread only; nothing here locks.
#pragma once

#include <cstdio>  // libmng's JPEG declarations name FILE

#define MNG_USE_SO
#include <libmng.h>

#include "zr/files.h"
#include "zr/path.h"
#include "zr/types.h"

// What the stream of a handle is doing.
enum ZRMNGStreamMode : int32 {
  kZRMNGRead = 1,         // reading
  kZRMNGWriteMemory = 2,  // writing into a handle or pointer block
  kZRMNGCreateFile = 3,   // creating (or replacing) a file and writing it
};

// Stream kinds of ZRMNGInitialize and ZRMNGSetCallbacks.
enum : int32 {
  kZRMNGFileIO = 0,
  kZRMNGHandleIO = 1,
  kZRMNGPtrIO = 2,
};

// timerInterval when no frame is pending.
constexpr uInt32 kZRMNGNoTimer = 0x7FFFFFFF;
// canvasFlags bit: the canvas is in drawing order (B, G, R, A) since
// libmng last drew into it.
constexpr uInt32 kZRMNGCanvasConverted = 1;

// The engine's record of one handle, its user data (mng_get_userdata).
// Fifteen 32-bit words, zero-filled at creation.
struct ZRMNGUserData {
  File file;             // open file of a file stream, null when closed
  Path path;             // file of a file stream (owned by whoever set it)
  int32 mode;            // ZRMNGStreamMode
  void *buffer;          // the UHandle (handle streams) or UPtr (pointer streams) of the bytes
  int32 capacity;        // bytes allocated in buffer
  int32 position;        // read position, or bytes written so far
  uInt8 *canvas;         // what libmng draws into; made by the first canvas-line call
  int32 canvasSize;      // width x height x 4
  int32 canvasRowBytes;  // width x 4
  uInt32 canvasFlags;    // kZRMNGCanvasConverted
  int32 refCount;        // image objects holding the handle
  uInt32 timerStart;     // MilliSecs when libmng last set its timer
  uInt32 timerInterval;  // milliseconds libmng asked to wait; kZRMNGNoTimer: none
  uInt32 frameDelay;     // libmng's delay of the current frame when the timer was set
  void *pngState;        // a PNG read's transient state, valid during that read only
};
static_assert(sizeof(void *) != 4 || (offsetof(ZRMNGUserData, buffer) == 12 && offsetof(ZRMNGUserData, canvas) == 24 &&
                                      offsetof(ZRMNGUserData, refCount) == 40 && sizeof(ZRMNGUserData) == 60));

// The record of a handle (null for a null handle).
inline ZRMNGUserData *ZRMNGUser(mng_handle handle) {
  return handle ? static_cast<ZRMNGUserData *>(mng_get_userdata(handle)) : nullptr;
}

// A new handle with its record and the callbacks of the stream kind in
// *out: 0; 1 when libmng makes no handle; 2 without memory for the
// record; else the error of ZRMNGSetCallbacks (the handle is released and
// *out is null).
[[nodiscard]] MgErr ZRMNGInitialize(mng_handle *out, int32 ioMethod);
// Installs the stream callbacks of ioMethod (none for an unknown one, so
// that a later read fails in libmng), then the error, clock, canvas-line,
// refresh, header and timer callbacks: 0 or the first libmng error.
[[nodiscard]] MgErr ZRMNGSetCallbacks(mng_handle handle, int32 ioMethod);
// The stream callbacks of one kind alone: 0 or the first libmng error.
[[nodiscard]] MgErr ZRMNGSetFileIOCallbacks(mng_handle handle);
[[nodiscard]] MgErr ZRMNGSetHandleIOCallbacks(mng_handle handle);
[[nodiscard]] MgErr ZRMNGSetPtrIOCallbacks(mng_handle handle);

// Reads the whole stream of the file at path (a handle with file
// streams): 0, 2 without a handle, the chunk check's error (74) or
// mng_read's.
[[nodiscard]] MgErr ZRMNGReadFromFile(Path path, mng_handle handle);
// Reads the whole stream held in dataHandle (which the caller keeps):
// 0, 2 without a handle or data, the chunk check's error (74) or
// mng_read's.
[[nodiscard]] MgErr ZRMNGReadFromHandle(mng_handle handle, UHandle dataHandle);
// Makes the handle's canvas at the image's size when it has none: false
// when it cannot be made. libmng takes every canvas row it asks for, so a
// display starts only once the canvas is there.
[[nodiscard]] bool ZRMNGMakeCanvas(mng_handle handle);
// Starts or goes on displaying: 0 (also while waiting for the next
// frame's time), 1 when libmng fails or there is no canvas.
[[nodiscard]] MgErr DrawMNG(mng_handle handle);
// Releases *handle, its canvas and its record, and clears *handle:
// mng_cleanup's result (2 when there is no handle).
MgErr ZRMNGCleanup(mng_handle *handle);

// Row sizes of an image in the engine's pixel data: *rowBytes the bytes
// of a row's pixels, *stride the distance between rows (rows of 1- to
// 8-bit grey and indexed pixels are padded to 16 bits; RGB, grey with
// alpha and RGBA rows count 8 bits a channel). 0, or 1036 for a depth and
// colour type the engine does not hold.
[[nodiscard]] MgErr PNGRowBytes(int32 bitDepth, int32 colourType, int32 width, int32 *rowBytes, int32 *stride);
// Deflates the rows of an image, each preceded by filter byte 0, into one
// zlib stream at the given level (-1: zlib's default), the IDAT data of a
// PNG. 16-bit RGB, grey-alpha and RGBA rows hold two bytes a sample. On
// success *data (an AZ pointer the caller frees), *length and *capacity
// describe the output; on failure they are null, 0, 0 and the result is
// 1036 (depth), 1 (size or memory) or 5 (deflate failed).
[[nodiscard]] MgErr mng_zlib_compress_image(mng_handle handle, const void *pixels, int32 width, int32 height,
                                            int32 bitDepth, int32 colourType, int32 level, UPtr *data, int32 *length,
                                            int32 *capacity);
