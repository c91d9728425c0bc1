// libmng handles with the engine's services: their creation and release,
// the callbacks every handle has (memory, errors, clock, canvas, timer),
// and reading and displaying a stream. Every failing libmng call is
// logged with its name and number, and the number is returned.
#include "draw/codecs/mng_stream.h"

#include "draw/codecs/mng_stream_io.h"
#include "draw/codecs/png_chunk_check.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
constexpr MgErr kMNGNoHandle = 1;             // mng_initialize made none
constexpr mng_retcode kMNGInvalidHandle = 2;  // libmng's code for a missing handle
// A pause and not a failure: libmng returns it when the next frame is not due yet, after it has
// called MNGSetTimer with the wait.
constexpr mng_retcode kMNGNeedTimerWait = 15;

// libmng expects the blocks it is given to be zero-filled, so this must stay a clearing
// allocation; it also has to pair with AZDisposePtr in MNGFree.
mng_ptr MNG_DECL MNGAlloc(mng_size_t size) { return AZNewPClr(size); }

void MNG_DECL MNGFree(mng_ptr block, mng_size_t) {
  if (block) (void)AZDisposePtr(static_cast<UPtr>(block));
}

// The callback's job is to log; the failing libmng call still returns its own code, which the
// functions below pass on. A null text is replaced before it reaches %s.
mng_bool MNG_DECL ZRMNGError(mng_handle, mng_int32 code, mng_int8 severity, mng_chunkid chunk, mng_uint32 sequence,
                             mng_int32, mng_int32, mng_pchar text) {
  DPrintf("ZRMNGError error in mng iErrorcode = %d, iSeverity = %d, iChunkname = %4c,iChunkseq = %d, zErrortext = %s",
          int(code), int(severity), int(chunk), int(sequence), text ? text : "");
  return MNG_TRUE;
}

// MNGSetTimer stamps timerStart from this same clock, so libmng's idea of time and the record's
// stay comparable.
mng_uint32 MNG_DECL MNGTickCount(mng_handle) { return MilliSecs(); }

// libmng calls this once the header's sizes are known. The style fixes the 4 bytes a pixel that
// ZRMNGMakeCanvas allocates and MNGCanvasLine steps by, so the three must change together.
// Returning MNG_FALSE makes libmng give up the stream.
mng_bool MNG_DECL ZRMNGProcessHeader(mng_handle handle, mng_uint32, mng_uint32) {
  if (const mng_retcode err = mng_set_canvasstyle(handle, MNG_CANVAS_RGBA8)) {
    DPrintf("ZRMNGProcessHeader:: error #%d calling mng_set_canvasstyle", int(err));
    return MNG_FALSE;
  }
  return MNG_TRUE;
}

}  // namespace

// Sizes the canvas from the header libmng has already read, so it has to run after a read. A 10 x
// 3 image gets canvasSize 120 and canvasRowBytes 40. The canvas stays with the record until
// ZRMNGCleanup.
bool ZRMNGMakeCanvas(mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return false;
  // Both DrawMNG and MNGCanvasLine come here, the latter for each row, so a canvas that exists is
  // kept with what is already drawn in it.
  if (user->canvas) return true;
  const mng_uint32 width = mng_get_imagewidth(handle), height = mng_get_imageheight(handle);
  // Must come before the multiplication below, which is done in 32 bits and then narrowed to
  // int32.
  if (!PixelBufferFits(width, height, 4)) return false;
  const int32 size = int32(width * height * 4);
  user->canvas = AZNewPClr(size_t(size));
  if (!user->canvas) return false;
  user->canvasSize = size;
  user->canvasRowBytes = int32(width * 4);
  return true;
}

namespace {
// Row `row` (0 = top) of the canvas, which the first call makes at the
// image's size. Null when the canvas cannot be made or the row is not in
// it (libmng does not check: displays make the canvas first).
mng_ptr MNG_DECL MNGCanvasLine(mng_handle handle, mng_uint32 row) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !ZRMNGMakeCanvas(handle)) return nullptr;
  // Flips the row, since storage runs bottom-up. With 10 x 3 pixels (120 bytes, 40 a row), row 0
  // gives 3 - 1 - 0 = 2 and so offset 80, row 2 gives offset 0, and row 3 gives -1 and a null
  // result. The sum is 64-bit because row may be any unsigned 32-bit value.
  const int64_t stored = int64_t(user->canvasSize / user->canvasRowBytes) - 1 - int64_t(row);
  if (stored < 0 || (stored + 1) * user->canvasRowBytes > user->canvasSize) return nullptr;
  return user->canvas + stored * user->canvasRowBytes;
}

// libmng has just drawn in R, G, B, A order, so the mark that says the canvas was converted no
// longer holds. The flag covers the whole canvas, which is why the changed rectangle is ignored.
mng_bool MNG_DECL MNGRefresh(mng_handle handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) {
  if (ZRMNGUserData *user = ZRMNGUser(handle)) user->canvasFlags &= ~kZRMNGCanvasConverted;
  return MNG_TRUE;
}

// Notes the wait and returns at once; nothing sleeps here. libmng then hands MNG_NEEDTIMERWAIT
// back to DrawMNG, and whoever drives the animation works out from timerStart and timerInterval
// when to call it again.
mng_bool MNG_DECL MNGSetTimer(mng_handle handle, mng_uint32 delay) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return MNG_FALSE;
  user->timerInterval = delay;
  user->timerStart = MilliSecs();
  user->frameDelay = mng_get_currframdelay(handle);
  return MNG_TRUE;
}

// Installs the four stream callbacks: 0 or the first libmng error.
MgErr SetStreamCallbacks(mng_handle handle, mng_readdata read, mng_writedata write, mng_openstream open,
                         mng_closestream close) {
  // The first failure returns at once and leaves the callbacks set before it in place;
  // ZRMNGInitialize answers that by releasing the whole handle.
  if (const mng_retcode err = mng_setcb_readdata(handle, read)) {
    DPrintf("error #%d calling mng_setcb_readdata", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_writedata(handle, write)) {
    DPrintf("error #%d calling mng_setcb_writedata", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_openstream(handle, open)) {
    DPrintf("error #%d calling mng_setcb_openstream", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_closestream(handle, close)) {
    DPrintf("error #%d calling mng_setcb_closestream", int(err));
    return err;
  }
  return kErrNone;
}

// These do not depend on the stream kind. libmng refuses to display when its clock, canvas-line,
// refresh or timer callback is missing, so a handle without them could be read but not drawn.
MgErr SetCommonCallbacks(mng_handle handle) {
  if (const mng_retcode err = mng_setcb_errorproc(handle, ZRMNGError)) {
    DPrintf("error #%d calling mng_setcb_errorproc", int(err));
  }
  if (const mng_retcode err = mng_setcb_gettickcount(handle, MNGTickCount)) {
    DPrintf("error #%d calling mng_setcb_gettickcount", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_getcanvasline(handle, MNGCanvasLine)) {
    DPrintf("error #%d calling mng_setcb_getcanvasline", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_refresh(handle, MNGRefresh)) {
    DPrintf("error #%d calling mng_setcb_refresh", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_processheader(handle, ZRMNGProcessHeader)) {
    DPrintf("error #%d calling mng_setcb_processheader", int(err));
    return err;
  }
  if (const mng_retcode err = mng_setcb_settimer(handle, MNGSetTimer)) {
    DPrintf("error #%d calling mng_setcb_settimer", int(err));
    return err;
  }
  return kErrNone;
}

// The bytes of the file at path, read whole for the chunk check: 0, or
// the file's error, or 74 for a file past kMaxStreamBytes. *bytes is an
// AZ pointer the caller frees.
MgErr ReadWholeFile(Path path, UPtr *bytes, int32 *size) {
  *bytes = nullptr;
  *size = 0;
  File file = nullptr;
  if (const MgErr err = FMOpen(&file, path, kAccessRead, kDenyNone)) return err;
  int32 eof = 0;
  MgErr err = FGetEOF(file, &eof);
  // Tested before the allocation, so that a size the file system reports cannot ask for a huge or
  // negative block.
  if (!err && (eof < 0 || eof > kMaxStreamBytes)) err = kErrBadData;
  UPtr block = nullptr;
  if (!err) {
    // The extra byte keeps the request above zero for an empty file, which then comes back as a
    // valid block with size 0.
    block = AZNewPtr(size_t(eof) + 1);
    if (!block) err = kErrMemFull;
  }
  int32 actual = 0;
  if (!err && eof > 0) err = FMRead(file, eof, &actual, block);
  // The file is closed on both the good and the failing path, and an earlier error takes
  // precedence over one from closing.
  const MgErr closed = FMClose(file);
  if (!err) err = closed;
  // On failure the block is freed here and the outputs keep their null and 0, so a caller may test
  // *bytes to know whether there is something to free.
  if (err) {
    if (block) (void)AZDisposePtr(block);
    return err;
  }
  *bytes = block;
  *size = actual;
  return kErrNone;
}

// Works on a copy of its own, which is gone before libmng starts; libmng then opens the file again
// through FileOpen.
MgErr CheckFileStream(Path path) {
  UPtr bytes = nullptr;
  int32 size = 0;
  MgErr err = ReadWholeFile(path, &bytes, &size);
  if (!err) err = CheckChunkStream(bytes, size_t(size), nullptr);
  if (bytes) (void)AZDisposePtr(bytes);
  return err;
}
}  // namespace

MgErr ZRMNGInitialize(mng_handle *out, int32 ioMethod) {
  *out = nullptr;
  // The zero fill matters: a null canvas makes ZRMNGMakeCanvas allocate, and a capacity of 0 makes
  // HandleOpen and PtrOpen start a new block for writing.
  auto *user = reinterpret_cast<ZRMNGUserData *>(AZNewPClr(sizeof(ZRMNGUserData)));
  if (!user) return kErrMemFull;
  // The record becomes the handle's user data, which is how the callbacks find it through
  // ZRMNGUser. From here ZRMNGCleanup frees it; before that, the failure path below must.
  mng_handle handle = mng_initialize(user, MNGAlloc, MNGFree, MNG_NULL);
  if (!handle) {
    DPrintf("error #%d calling mng_initialize", int(kMNGNoHandle));
    (void)AZDisposePtr(reinterpret_cast<UPtr>(user));
    return kMNGNoHandle;
  }
  *out = handle;
  // *out is set first so that ZRMNGCleanup can release the handle and the record through it and
  // leave it null.
  if (const MgErr err = ZRMNGSetCallbacks(handle, ioMethod)) {
    DPrintf("ZRMNGInitialize:: error #%d calling ZRMNGSetCallbacks", int(err));
    (void)ZRMNGCleanup(out);
    return err;
  }
  return kErrNone;
}

// FileOpen takes the path and the mode from the record, so both must be set before libmng opens
// the stream.
MgErr ZRMNGSetFileIOCallbacks(mng_handle handle) {
  using namespace mng_stream_io;
  return SetStreamCallbacks(handle, FileRead, FileWrite, FileOpen, FileClose);
}

MgErr ZRMNGSetHandleIOCallbacks(mng_handle handle) {
  using namespace mng_stream_io;
  return SetStreamCallbacks(handle, HandleRead, HandleWrite, HandleOpen, HandleClose);
}

MgErr ZRMNGSetPtrIOCallbacks(mng_handle handle) {
  using namespace mng_stream_io;
  return SetStreamCallbacks(handle, PtrRead, PtrWrite, PtrOpen, PtrClose);
}

MgErr ZRMNGSetCallbacks(mng_handle handle, int32 ioMethod) {
  switch (ioMethod) {
    case kZRMNGFileIO:
      if (const MgErr err = ZRMNGSetFileIOCallbacks(handle)) {
        DPrintf("error #%d calling ZRMNGSetFileIOCallbacks", int(err));
        return err;
      }
      break;
    case kZRMNGHandleIO:
      if (const MgErr err = ZRMNGSetHandleIOCallbacks(handle)) {
        DPrintf("error #%d calling ZRMNGSetHandleIOCallbacks", int(err));
        return err;
      }
      break;
    case kZRMNGPtrIO:
      if (const MgErr err = ZRMNGSetPtrIOCallbacks(handle)) {
        DPrintf("error #%d calling ZRMNGSetPtrIOCallbacks", int(err));
        return err;
      }
      break;
    default: DPrintf("ZRMNGSetCallbacks:: wrong I/O method %d", int(ioMethod)); break;
  }
  return SetCommonCallbacks(handle);
}

// Replaces the record's path and mode, then reads the stream through to its end in one call. The
// path is not taken over: it must stay valid while libmng may open it.
MgErr ZRMNGReadFromFile(Path path, mng_handle handle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return kMNGInvalidHandle;
  if (const MgErr err = CheckFileStream(path)) return err;
  // Set before mng_read, which calls FileOpen from inside.
  user->path = path;
  user->mode = kZRMNGRead;
  if (const mng_retcode err = mng_read(handle)) {
    DPrintf("error #%d calling mng_read", int(err));
    return err;
  }
  return kErrNone;
}

// Installs the handle callbacks itself, so the kind the libmng handle was created with does not
// matter.
MgErr ZRMNGReadFromHandle(mng_handle handle, UHandle dataHandle) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || !dataHandle || !*dataHandle) return kMNGInvalidHandle;
  const int32 size = AZGetHandleSize(dataHandle);
  // A negative size would turn into a huge size_t, so it is checked as an empty stream instead.
  if (const MgErr err = CheckChunkStream(*dataHandle, size_t(size < 0 ? 0 : size), nullptr)) return err;
  if (const MgErr err = ZRMNGSetHandleIOCallbacks(handle)) return err;
  user->mode = kZRMNGRead;
  // The UHandle is stored and not the address it holds now, because its block may move; HandleRead
  // looks the address up at each call.
  user->buffer = dataHandle;
  user->capacity = size;
  user->position = 0;
  return mng_read(handle);
}

MgErr DrawMNG(mng_handle handle) {
  // libmng takes every canvas row it asks for: without a canvas it is
  // not asked to draw.
  if (!ZRMNGMakeCanvas(handle)) {
    DPrintf("DrawMNG:: no canvas for the image");
    return kErrArg;
  }
  // The first call starts the display and later ones resume it, so the caller can use this same
  // function for each frame.
  const mng_retcode result = mng_status_displaying(handle) ? mng_display_resume(handle) : mng_display(handle);
  if (result == MNG_NOERROR || result == kMNGNeedTimerWait) return kErrNone;
  DPrintf("DrawMNG:: error #%d occurred when drawing mng", int(result));
  return kErrArg;
}

// Frees what the record owns: the canvas and the record itself. The stream's buffer is left alone,
// so bytes written to memory must be taken from the record before this call.
MgErr ZRMNGCleanup(mng_handle *handle) {
  if (!handle || !*handle) return kMNGInvalidHandle;
  // Fetched first, because mng_cleanup destroys the handle and nulls it; the record is freed after
  // that call so that it is still there for any callback made during it.
  ZRMNGUserData *user = ZRMNGUser(*handle);
  const mng_retcode result = mng_cleanup(handle);
  if (user) {
    if (user->canvas) (void)AZDisposePtr(user->canvas);
    (void)AZDisposePtr(reinterpret_cast<UPtr>(user));
  }
  return result;
}
