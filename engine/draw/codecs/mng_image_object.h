// An MNG or PNG stream held in the image table (kind 18): a libmng handle
// that has read the whole stream, shared between the entries that copy
// it, with whether the image can have transparent pixels.
//
// The animation lives in the handle: after each frame libmng sets a timer
// (mng_stream.h keeps its start, interval and frame delay in the handle's
// record); drawing consumes a timer that has run out and lets libmng draw
// the next frame. The clock is MilliSecs, so whoever holds the engine's
// clock drives the animation. Whether images animate at all and the least
// delay between frames are drawing preferences read at start-up.
//
// Main thread only: the count of live objects and the scratch buffer of
// the canvas blit (mng_canvas_blit.h) have no lock.
#pragma once

#include "draw/codecs/mng_stream.h"
#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/types.h"

class MNGImageObj {
 public:
  MNGImageObj();
  // Gives up the handle: the last object holding it releases it. The last
  // live object frees the blit's scratch buffer.
  ~MNGImageObj();
  MNGImageObj(const MNGImageObj &) = delete;
  MNGImageObj &operator=(const MNGImageObj &) = delete;

  // Reads the PNG or MNG file at path: 0, 17 when no handle can be made,
  // 6 when the stream cannot be read, or Init's result.
  [[nodiscard]] MgErr ReadFile(Path path);
  // Reads the stream held in data (which the caller keeps): as ReadFile.
  [[nodiscard]] MgErr ReadHandle(UHandle data);
  // Takes over a handle that has already read its stream, then Init.
  [[nodiscard]] MgErr Attach(mng_handle taken);
  // Counts this object as a holder of its handle; hasAlpha becomes the
  // alpha test's answer (testAlpha) or 1. 16 without a handle.
  [[nodiscard]] MgErr Init(bool testAlpha);
  // Shares other's handle and copies its hasAlpha: 0, or 16 when other
  // holds no handle.
  [[nodiscard]] MgErr CopyFrom(const MNGImageObj &other);

  // The frame rectangle {0, 0, height, width} (empty without a handle).
  void GetRect(Rect *out) const;
  // Draws the current frame, advancing the animation first when its timer
  // has run out, from source (image coordinates; null: the whole image) to
  // dest (engine coordinates) within dest. The four colours are the image
  // call's and change nothing. 0, 16 without a handle, 1 when libmng
  // fails to draw, or the blit's error.
  [[nodiscard]] MgErr Draw(const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW,
                           DColor backBW);

  // libmng's display state, for restarting an animation from its first
  // frame (Freeze, ResetDisplay, Display).
  bool IsDisplaying() const;
  [[nodiscard]] MgErr Freeze();
  [[nodiscard]] MgErr ResetDisplay();
  [[nodiscard]] MgErr Display();

  // Whether the pending frame's time has come at now (unsigned
  // milliseconds, so the clock may wrap).
  bool IsFrameDue(uInt32 now) const;
  // Milliseconds from now to the pending frame, at least the minimum frame
  // delay after the timer's start (negative when overdue); 0x7FFFFFFF when
  // no frame is pending.
  int32 TimeToNextFrame(uInt32 now) const;
  // The current frame's delay, at least the minimum frame delay.
  uInt32 FrameDelay() const;

  // Writes the stream again into a new AZ handle, sized to the bytes
  // written, which *out then owns: 0, 16 without a handle, or 42.
  [[nodiscard]] MgErr SaveToHandle(UHandle *out);

  // Whether the image can have transparent pixels: an MNG's or JNG's
  // profile says so; a PNG is displayed once and its pixels looked at.
  int32 TestAlpha();

  // The number of objects in existence.
  static int32 LiveCount();

  int32 hasAlpha = 0;
  mng_handle handle = nullptr;

 private:
  // A new handle of the stream kind that read reads: 17, 6 or Init's result.
  template <typename Read>
  MgErr ReadStream(int32 ioMethod, Read read);
};
static_assert(sizeof(void *) != 4 || sizeof(MNGImageObj) == 8);
