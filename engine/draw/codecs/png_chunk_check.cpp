// The chunk structure of PNG, MNG and JNG streams: an 8-byte signature,
// then chunks of {u32 length, 4-byte type, length bytes of data, u32 CRC},
// all big-endian. The walk reads only what each chunk header says is
// there, after checking that it is.
#include "draw/codecs/png_chunk_check.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "zr/debug.h"
#include "zr/errors.h"

namespace {
constexpr uInt8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uInt8 kMNGSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uInt8 kJNGSignature[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kChunkFrame = 12;  // length, type and CRC around the data
constexpr uInt32 kHeaderSizes = 8;  // width and height, the first words of IHDR, JHDR, MHDR and BASI

uInt32 ChunkWord(const uInt8 *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }

// IEND ends a PNG or JNG; MEND an MNG (whose embedded images have IENDs).
bool EndsStream(int32 kind, const uInt8 *type) {
  return !std::memcmp(type, kind == kChunkStreamMNG ? "MEND" : "IEND", 4);
}

// How an MNG repeats its frames. libmng draws a stream's frames one
// after the other and stops to wait only for a frame's delay; frames
// without one are drawn at once. So a loop (LOOP to ENDL) or a repeated
// stream (TERM, action 3) whose frames all have no delay is drawn, every
// repetition, inside one call, and a loop repeated for ever never returns.
// Such repetitions are held to kMaxUnpacedIterations. Repetitions that
// wait are paced by the clock and may go on for ever, but libmng also
// walks finite loops as it reads, so the chunks it walks, each counted
// once per iteration of the finite loops around it, are held to
// kMaxLoopChunkVisits.
//
// A frame's delay: FRAM changes the delay of the next frame (change 1) or
// of every frame from then on (change 2); the default before any FRAM is
// one tick. Where libmng waits depends on the framing mode (FRAM's first
// byte; 0 keeps the mode, the first is 1): in modes 1 and 3 before each
// image (IHDR, JHDR, BASI) or SHOW, in modes 2 and 4 before each FRAM
// after the first that does not switch to mode 1 or 3, and in any other
// mode never. A wait with a positive delay paces the loops it is in.
// TERM restarts the stream after itself with at least its own delay, so
// its repetitions are paced when something after it waits. Showing the
// first frame after itself (action 2, or action 3's after-action 2), it
// goes back there for ever, and only the waits after it pace that.
class MNGRepeats {
 public:
  // A LOOP chunk of the given data: false when it is refused.
  bool OpenLoop(const uInt8 *data, uInt32 length) {
    if (length < kLoopFields || depth_ == kMaxLoopDepth) return false;
    const uInt32 count = ChunkWord(data + 1);
    const uint64_t outer = depth_ ? loops_[depth_ - 1].iterations : 1;
    const bool forEver = count == kForEver || (depth_ && loops_[depth_ - 1].forEver);
    const uint64_t iterations = count == kForEver || count == 0 ? outer : outer * count;
    if (iterations > kMaxLoopChunkVisits) return false;
    loops_[depth_++] = Loop{iterations, forEver, false, false, false};
    return true;
  }
  // Any chunk, before its own part: false when the decoder would walk too
  // many chunks as it reads. (A LOOP counts with the loops around it, an
  // ENDL with the loop it closes.)
  bool Visit() {
    visits_ += depth_ ? loops_[depth_ - 1].iterations : 1;
    return visits_ <= kMaxLoopChunkVisits;
  }
  // An ENDL: false when the loop it closes holds no image, or repeats
  // frames without delay too often.
  bool CloseLoop() {
    if (depth_ == 0) return true;  // nothing open: the decoder ignores it
    const Loop &loop = loops_[--depth_];
    // In modes 2 and 4 a FRAM in the loop waits when the loop comes round
    // to it again.
    const bool waitsWhenRepeated = loop.sawFrame && (mode_ == 2 || mode_ == 4) && DelayInForce();
    return loop.sawImage &&
           (loop.paced || waitsWhenRepeated || (!loop.forEver && loop.iterations <= kMaxUnpacedIterations));
  }
  void Frame(const uInt8 *data, uInt32 length) {
    const uInt8 mode = length ? data[0] : 0;
    if ((mode_ == 2 || mode_ == 4) && frameStarted_ && mode != 1 && mode != 3) Wait(DelayInForce());
    frameStarted_ = true;
    if (mode != 1 && mode != 3)
      for (int32 i = 0; i < depth_; ++i) loops_[i].sawFrame = true;
    if (mode) mode_ = mode;
    // A name ended by 0, then four change bytes and, when the first is not
    // 0, the delay.
    if (length < 2) return;
    const uInt8 *end = data + length;
    const uInt8 *name = data + 1;
    while (name < end && *name) ++name;
    if (end - name < 5) return;
    const uInt8 change = name[1];
    if (change == 0 || end - name < 9) return;
    const uInt32 delay = ChunkWord(name + 5);
    if (change == 1) {
      nextDelay_ = delay;
      nextSet_ = true;
    } else {
      defaultDelay_ = delay;
      nextSet_ = false;
    }
  }
  void Image() {
    const uInt32 delay = DelayInForce();
    nextSet_ = false;
    for (int32 i = 0; i < depth_; ++i) loops_[i].sawImage = true;
    if (mode_ == 1 || mode_ == 3) Wait(delay);
  }
  void Term(const uInt8 *data, uInt32 length) {
    const uInt8 action = length ? data[0] : 0;
    const bool full = length >= kTermFields;
    termSeen_ = true;
    // Showing the first frame after TERM (action 2, or action 3's
    // after-action 2 once its repetitions are over), libmng goes back to
    // the chunk after TERM for ever, TERM's delay left out.
    foreverAfterTerm_ = action == kTermShowFirst || (action == kTermRepeat && full && data[1] == kTermShowFirst);
    if (full && action == kTermRepeat) {
      termRepeats_ = true;
      termDelay_ = ChunkWord(data + 2);
      termIterations_ = ChunkWord(data + 6);
    }
  }
  // At the end of the stream: false when TERM repeats frames without
  // delay too often, or for ever.
  bool EndStream() const {
    if (foreverAfterTerm_ && !pacedAfterTerm_) return false;
    return !termRepeats_ || termIterations_ <= kMaxUnpacedIterations || pacedAfterTerm_ ||
           (termDelay_ && waitsAfterTerm_);
  }

 private:
  static constexpr uInt32 kLoopFields = 5;  // nest level and iteration count
  static constexpr uInt32 kTermFields = 10;
  static constexpr uInt8 kTermShowFirst = 2, kTermRepeat = 3;
  static constexpr uInt32 kForEver = 0x7FFFFFFF;
  // Repetitions of frames without delay one drawing may make.
  static constexpr uint64_t kMaxUnpacedIterations = 64;
  struct Loop {
    uint64_t iterations;
    bool forEver, sawImage, paced, sawFrame;
  };
  uInt32 DelayInForce() const { return nextSet_ ? nextDelay_ : defaultDelay_; }
  // A point where libmng waits for the delay.
  void Wait(uInt32 delay) {
    if (termSeen_) waitsAfterTerm_ = true;
    if (!delay) return;
    if (termSeen_) pacedAfterTerm_ = true;
    for (int32 i = 0; i < depth_; ++i) loops_[i].paced = true;
  }
  Loop loops_[kMaxLoopDepth] = {};
  int32 depth_ = 0;
  uint64_t visits_ = 0;
  uInt32 defaultDelay_ = 1, nextDelay_ = 0;
  uInt8 mode_ = 1;
  bool nextSet_ = false, frameStarted_ = false;
  bool termSeen_ = false, termRepeats_ = false, foreverAfterTerm_ = false;
  bool waitsAfterTerm_ = false, pacedAfterTerm_ = false;
  uInt32 termDelay_ = 0, termIterations_ = 0;
};

bool Is(const uInt8 *type, const char *name) { return !std::memcmp(type, name, 4); }

// Objects of an MNG, as libmng keeps them. It frees an image twice when an
// image came before any DEFI and a later DEFI names an object other than
// 0. It makes an object as soon as a DEFI names it: displaying one that no
// image has filled yet (SHOW) reads past the object's rows. A CLON whose
// source no image has filled (one a DEFI named, or none at all), or of a
// clone type past the three MNG defines, reads through a null image; a
// renumbering CLON (type 2), or one into object 0, loses the object,
// which is never freed. And it walks the objects of a SHOW upwards in a
// signed 16-bit count, which never passes 32767: a SHOW up to that object
// never ends. Such streams are refused.
class MNGObjects {
 public:
  // An image header: the image fills the object the last DEFI named.
  void Image() {
    if (!sawDefi_) imageBeforeDefi_ = true;
    empty_.erase(current_);
    filled_.insert(current_);
  }
  // A DEFI: false when it is refused.
  bool Define(const uInt8 *data, uInt32 length) {
    sawDefi_ = true;
    const uInt16 id = length >= 2 ? Id(data) : 0;
    if (id && imageBeforeDefi_) return false;
    current_ = id;
    if (id) {
      empty_.insert(id);
      filled_.erase(id);
    }
    return true;
  }
  // A CLON: false when its source is not filled, when it clones into
  // object 0, or when it is no full or partial clone (types 0 and 1). The
  // clone is filled.
  bool Clone(const uInt8 *data, uInt32 length) {
    if (length < 4) return true;
    const uInt16 source = Id(data), clone = Id(data + 2);
    if (!filled_.count(source) || clone == 0 || (length >= 5 && data[4] > kPartialClone)) return false;
    empty_.erase(clone);
    filled_.insert(clone);
    return true;
  }
  // A SHOW of the objects from the first to the last named (either way
  // round; the first alone when no last is named): false when one of
  // them is empty, or when it goes up to object 32767. A SHOW naming none
  // shows no empty object.
  bool Show(const uInt8 *data, uInt32 length) const {
    if (length < 2) return true;
    const uInt16 first = Id(data), last = length >= 4 ? Id(data + 2) : first;
    if (first <= last && last == kHighestCountedObject) return false;
    const auto empty = empty_.lower_bound(std::min(first, last));
    return empty == empty_.end() || *empty > std::max(first, last);
  }

 private:
  static constexpr uInt8 kPartialClone = 1;
  static constexpr uInt16 kHighestCountedObject = 0x7FFF;
  static uInt16 Id(const uInt8 *p) { return uInt16(p[0] << 8 | p[1]); }
  bool sawDefi_ = false, imageBeforeDefi_ = false;
  uInt16 current_ = 0;
  std::set<uInt16> empty_;   // named by a DEFI, filled by no image since
  std::set<uInt16> filled_;  // filled by an image, or a clone of one
};

bool IsImage(const uInt8 *type) { return Is(type, "IHDR") || Is(type, "JHDR") || Is(type, "BASI"); }

// The chunks that declare an image's or a frame's size, which the
// decoders make their buffers of: an image's header (an MNG's BASI defines
// an image as IHDR does) or an MNG's.
bool IsHeaderChunk(const uInt8 *type) { return IsImage(type) || Is(type, "MHDR"); }

// Follows one MNG chunk's part in the objects and repetitions: false when
// it is refused.
bool FollowMNGChunk(MNGObjects &objects, MNGRepeats &repeats, const uInt8 *type, uInt32 length) {
  const uInt8 *data = type + 4;
  if (!repeats.Visit()) return false;
  if (IsImage(type)) objects.Image();
  if (Is(type, "DEFI") && !objects.Define(data, length)) return false;
  if (Is(type, "CLON") && !objects.Clone(data, length)) return false;
  if (Is(type, "SHOW") && !objects.Show(data, length)) return false;
  if (Is(type, "LOOP")) return repeats.OpenLoop(data, length);
  if (Is(type, "ENDL")) return repeats.CloseLoop();
  if (Is(type, "FRAM")) repeats.Frame(data, length);
  if (Is(type, "TERM")) repeats.Term(data, length);
  if (IsImage(type) || Is(type, "SHOW")) repeats.Image();
  return true;
}

int32 SignatureKind(const uInt8 *bytes) {
  if (!std::memcmp(bytes, kPNGSignature, 8)) return kChunkStreamPNG;
  if (!std::memcmp(bytes, kMNGSignature, 8)) return kChunkStreamMNG;
  if (!std::memcmp(bytes, kJNGSignature, 8)) return kChunkStreamJNG;
  return 0;
}
}  // namespace

bool PixelBufferFits(uInt32 width, uInt32 height, uInt32 bytesPerPixel) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) <= kMaxImageBytes;
}

MgErr CheckChunkStream(const void *data, size_t size, int32 *kind) {
  const auto *bytes = static_cast<const uInt8 *>(data);
  const int32 found = bytes && size >= 8 ? SignatureKind(bytes) : 0;
  if (!found) {
    DPrintf("CheckChunkStream: no PNG, MNG or JNG signature");
    return kErrBadData;
  }
  int32 chunks = 0;
  MNGObjects objects;
  MNGRepeats repeats;
  for (size_t at = 8; at < size; ++chunks) {
    if (chunks == kMaxStreamChunks) {
      DPrintf("CheckChunkStream: more than %d chunks", int(kMaxStreamChunks));
      return kErrBadData;
    }
    if (size - at < kChunkFrame) {
      DPrintf("CheckChunkStream: chunk %d ends past the data", int(chunks));
      return kErrBadData;
    }
    const uInt32 length = ChunkWord(bytes + at);
    const uInt8 *type = bytes + at + 4;
    if (uint64_t(length) > uint64_t(size - at - kChunkFrame)) {
      DPrintf("CheckChunkStream: chunk %d of %u bytes runs past the data", int(chunks), unsigned(length));
      return kErrBadData;
    }
    if (IsHeaderChunk(type)) {
      const uInt8 *fields = type + 4;
      if (length < kHeaderSizes || !PixelBufferFits(ChunkWord(fields), ChunkWord(fields + 4), 4)) {
        DPrintf(
            "CheckChunkStream: header chunk %.4s declares no size within "
            "the limits",
            reinterpret_cast<const char *>(type));
        return kErrBadData;
      }
    }
    if (found == kChunkStreamMNG && !FollowMNGChunk(objects, repeats, type, length)) {
      DPrintf(
          "CheckChunkStream: chunk %d is a loop too short or too deep, "
          "holding no image or repeating too often, walked too often, "
          "an object the decoder cannot define, a show or a clone of an object "
          "no image has filled, a show up to object 32767, or a clone into object 0, "
          "that renumbers or is of no known type",
          int(chunks));
      return kErrBadData;
    }
    at += kChunkFrame + length;
    if (EndsStream(found, type)) break;  // what follows is not the stream's
  }
  if (found == kChunkStreamMNG && !repeats.EndStream()) {
    DPrintf("CheckChunkStream: TERM repeats frames without delay too often or for ever");
    return kErrBadData;
  }
  if (kind) *kind = found;
  return kErrNone;
}
