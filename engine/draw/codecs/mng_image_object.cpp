// MNG and PNG images of the image table: reading, sharing, animating,
// drawing and saving a libmng handle.
//
// libmng draws each frame into the handle's canvas (R, G, B, A, rows
// bottom-up) and composes later frames over what it drew before, so the
// canvas is only ever read here: the blit takes its pixels in libmng's
// order, and a frame that redraws part of the image leaves the rest as it
// was.
#include "draw/codecs/mng_image_object.h"

#include "draw/codecs/mng_canvas_blit.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/errors.h"
#include "zr/memory.h"
#include "zr/startup_prefs.h"
#include "zr/time.h"
#include "zr/window_port.h"

namespace {
// The object holds no handle.
constexpr MgErr kMNGObjNoHandle = 16;
// No handle could be made for the stream.
constexpr MgErr kMNGObjNoStream = 17;
// Rect sides are 16-bit.
constexpr mng_uint32 kMaxRectSide = 32767;

uInt32 MinFrameDelay() {
  const int32 delay = TheDrawingPrefs()->mngMinFrameDelay;
  return delay > 0 ? uInt32(delay) : 0;
}

// The stream's own file or data is the caller's: the record forgets it
// once the stream has been read.
void ForgetStream(mng_handle handle) {
  if (ZRMNGUserData *user = ZRMNGUser(handle)) {
    user->path = nullptr;
    user->buffer = nullptr;
    user->capacity = 0;
    user->position = 0;
  }
}
}  // namespace

MNGImageObj::MNGImageObj() { MNGBlitAddUser(); }

MNGImageObj::~MNGImageObj() {
  if (handle) {
    ZRMNGUserData *user = ZRMNGUser(handle);
    // A handle whose reading failed was never counted: it goes too.
    if (!user || user->refCount-- <= 1) (void)ZRMNGCleanup(&handle);
  }
  MNGBlitRemoveUser();
}

int32 MNGImageObj::LiveCount() { return MNGBlitUsers(); }

template <typename Read>
MgErr MNGImageObj::ReadStream(int32 ioMethod, Read read) {
  if (handle) return kErrArg;
  if (ZRMNGInitialize(&handle, ioMethod)) return kMNGObjNoStream;
  const MgErr err = read(handle);
  ForgetStream(handle);
  if (err) return kErrIO;
  return Init(true);
}

MgErr MNGImageObj::ReadFile(Path path) {
  return ReadStream(kZRMNGFileIO, [path](mng_handle h) { return ZRMNGReadFromFile(path, h); });
}

MgErr MNGImageObj::ReadHandle(UHandle data) {
  return ReadStream(kZRMNGHandleIO, [data](mng_handle h) { return ZRMNGReadFromHandle(h, data); });
}

MgErr MNGImageObj::Attach(mng_handle taken) {
  if (handle) return kErrArg;
  handle = taken;
  return Init(true);
}

MgErr MNGImageObj::Init(bool testAlpha) {
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return kMNGObjNoHandle;
  ++user->refCount;
  hasAlpha = testAlpha ? TestAlpha() : 1;
  return kErrNone;
}

MgErr MNGImageObj::CopyFrom(const MNGImageObj &other) {
  if (handle) return kErrArg;
  handle = other.handle;
  if (const MgErr err = Init(false)) return err;
  hasAlpha = other.hasAlpha;
  return kErrNone;
}

void MNGImageObj::GetRect(Rect *out) const {
  if (!handle) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  const mng_uint32 width = mng_get_imagewidth(handle), height = mng_get_imageheight(handle);
  *out = Rect{0, 0, int16(height < kMaxRectSide ? height : kMaxRectSide),
              int16(width < kMaxRectSide ? width : kMaxRectSide)};
}

int32 MNGImageObj::TestAlpha() {
  if (!handle) return 0;
  const mng_imgtype kind = mng_get_sigtype(handle);
  if (kind == mng_it_unknown) return 0;
  if (kind != mng_it_png) return (mng_get_simplicity(handle) & MNG_SIMPLICITY_TRANSPARENCY) ? 1 : 0;
  if (DrawMNG(handle)) return 0;
  const ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user->canvas) return 0;
  for (int32 at = 3; at < user->canvasSize; at += 4)
    if (user->canvas[at] != 255) return 1;
  return 0;
}

MgErr MNGImageObj::Draw(const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW, DColor backBW) {
  if (!handle) return kMNGObjNoHandle;
  if (!dest) return kErrArg;
  WClipState saved{};
  WLimitClip(dest, &saved);
  Rect full{};
  GetRect(&full);
  Rect from = full;
  bool scaled = false;
  if (source && !DEqualRect(source, &full)) {
    from = *source;
    scaled = true;
  }
  ZRMNGUserData *user = ZRMNGUser(handle);
  MgErr err = kErrNone;
  if (TheDrawingPrefs()->mngAnimate) {
    if (user->timerInterval != kZRMNGNoTimer && IsFrameDue(MilliSecs())) {
      user->timerInterval = kZRMNGNoTimer;
      user->frameDelay = kZRMNGNoTimer;
      err = DrawMNG(handle);
    }
  } else if (!mng_status_displaying(handle)) {
    // Started: the first frame is drawn, and stays. (Going on once more
    // would draw the second.)
    err = DrawMNG(handle);
  }
  if (!err)
    err = MNGBlitCanvas(&from, dest, user->canvas, user->canvasSize, hasAlpha || scaled, fore, back, foreBW, backBW,
                        kMNGBlitRGBA, user->canvasRowBytes / 4);
  WRestoreClip(&saved);
  return err;
}

bool MNGImageObj::IsDisplaying() const { return handle && mng_status_displaying(handle); }

MgErr MNGImageObj::Freeze() { return handle ? mng_display_freeze(handle) : kMNGObjNoHandle; }

MgErr MNGImageObj::ResetDisplay() { return handle ? mng_display_reset(handle) : kMNGObjNoHandle; }

MgErr MNGImageObj::Display() {
  if (!handle) return kMNGObjNoHandle;
  return ZRMNGMakeCanvas(handle) ? mng_display(handle) : kErrMemFull;
}

bool MNGImageObj::IsFrameDue(uInt32 now) const {
  const ZRMNGUserData *user = ZRMNGUser(handle);
  return user && now - user->timerStart >= user->timerInterval;
}

int32 MNGImageObj::TimeToNextFrame(uInt32 now) const {
  const ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user || user->timerInterval == kZRMNGNoTimer) return int32(kZRMNGNoTimer);
  const uInt32 minimum = MinFrameDelay();
  const uInt32 interval = user->timerInterval > minimum ? user->timerInterval : minimum;
  return int32(user->timerStart + interval - now);
}

uInt32 MNGImageObj::FrameDelay() const {
  const ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return kZRMNGNoTimer;
  const uInt32 minimum = MinFrameDelay();
  return user->frameDelay > minimum ? user->frameDelay : minimum;
}

MgErr MNGImageObj::SaveToHandle(UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  ZRMNGUserData *user = ZRMNGUser(handle);
  if (!user) return kMNGObjNoHandle;
  if (ZRMNGSetHandleIOCallbacks(handle)) return kErrGeneric;
  user->mode = kZRMNGWriteMemory;
  user->buffer = nullptr;
  user->capacity = 0;
  user->position = 0;
  const mng_retcode written = mng_write(handle);
  auto *saved = static_cast<UHandle>(user->buffer);
  user->mode = kZRMNGRead;
  ForgetStream(handle);
  if (written) {
    DPrintf("MNGImageObj::SaveToHandle:: error #%d calling mng_write", int(written));
    if (saved) AZDisposeHandle(saved);
    return kErrGeneric;
  }
  if (!saved) return kErrGeneric;
  *out = saved;
  return kErrNone;
}
