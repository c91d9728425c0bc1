// Hostile MNG streams read as the image table reads them: each is refused
// with 6 (the engine's chunk check stops it before libmng sees it) or
// reads and then draws without a crash, a sanitizer report or a hang.
#include <gtest/gtest.h>

#include <string>

#include "draw/codecs/mng_image_object.h"
#include "draw/codecs/png_chunk_check.h"
#include "tests/draw/mng_image_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/support/test_clock.h"
#include "zr/errors.h"
#include "zr/memory.h"

namespace mng_hostile_test {
using mng_image_fixture::MNGImageTest;
using namespace mng_stream_builder;

const Pixels kRed(4, 0xFF0000FF);
const std::string kFrame = FramDelay(100) + ImageChunks(2, 2, kRed);

// An MHDR of the given data (sizes and the rest as the stream has them).
std::string MhdrOf(const std::string &data) { return Chunk("MHDR", data); }
const std::string kMhdrTail = Be32(1000) + Be32(0) + Be32(0) + Be32(0) + Be32(0x0B);

// n loops of the count nested around the chunks.
std::string Nested(int n, uint32_t count, const std::string &inside) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Loop(uint8_t(i), count);
  s += inside;
  for (int i = n - 1; i >= 0; --i) s += Endl(uint8_t(i));
  return s;
}

// FRAM giving the next frame alone the delay.
std::string NextFrameDelay(uint32_t ticks) { return Chunk("FRAM", std::string{1, 0, 1, 0, 0, 0} + Be32(ticks)); }
const std::string kNoDelay = FramDelay(0) + ImageChunks(2, 2, kRed);

// FRAM switching to the framing mode, with the delay for every frame.
std::string FramingMode(uint8_t mode, uint32_t ticks) {
  return Chunk("FRAM", std::string{char(mode), 0, 2, 0, 0, 0} + Be32(ticks));
}

// TERM repeating the stream the number of times, the delay between.
std::string Term(uint32_t delay, uint32_t iterations) {
  return Chunk("TERM", std::string{3, 0} + Be32(delay) + Be32(iterations));
}

// SHOW of the objects first to last, and CLON of an object (clone type 0,
// a full clone; 1, a partial one; 2, a renumbering).
std::string Show(uint16_t first, uint16_t last) {
  return Chunk("SHOW", std::string{char(first >> 8), char(first), char(last >> 8), char(last), 0});
}
std::string Clon(uint16_t source, uint16_t clone, uint8_t type) {
  return Chunk("CLON", std::string{char(source >> 8), char(source), char(clone >> 8), char(clone), char(type), 0, 1});
}
const std::string kBlue = ImageChunks(1, 1, Pixels(1, 0x0000FFFF));

// TERM showing the first frame after it (action 2), with a delay and an
// iteration count that libmng does not use for it.
const std::string kTermShowFirst = Chunk("TERM", std::string{2, 0} + Be32(10) + Be32(0xF9FF217F));

std::string Without(const std::string &stream, size_t tail) { return stream.substr(0, stream.size() - tail); }

// An IHDR of the given size inside an MNG (no image data follows).
std::string HugeImage(uint32_t width, uint32_t height) {
  return Chunk("IHDR", Be32(width) + Be32(height) + std::string{8, 6, 0, 0, 0});
}

// A BASI of the given size, with IDAT and IEND of a 2 x 2 image: a basis
// object declares its size as IHDR does.
std::string BasisImage(uint32_t width, uint32_t height) {
  constexpr size_t kIhdrChunk = 12 + 13;
  return Chunk("BASI", Be32(width) + Be32(height) + std::string{8, 6, 0, 0, 0}) +
         ImageChunks(2, 2, Pixels(4, 0xFF0000FF)).substr(kIhdrChunk);
}

struct HostileCase {
  const char *what;
  std::string stream;
  MgErr read;  // ReadHandle's result
};

TEST_F(MNGImageTest, HostileStreams) {
  const std::string good = MngOf(2, 2, 0x0B, kFrame);
  std::string badCrc = good;
  badCrc[8 + 8 + 28] ^= 1;  // the MHDR's CRC
  const HostileCase cases[] = {
      {"the good stream", good, kErrNone},
      // Bad MHDR.
      {"MHDR too short for its sizes", kMNGSignature + MhdrOf(Be32(2)) + kFrame + Chunk("MEND", ""), kErrIO},
      {"MHDR of zero width", kMNGSignature + MhdrOf(Be32(0) + Be32(2) + kMhdrTail) + kFrame + Chunk("MEND", ""),
       kErrIO},
      {"MHDR past the widest side",
       kMNGSignature + MhdrOf(Be32(100000) + Be32(2) + kMhdrTail) + kFrame + Chunk("MEND", ""), kErrIO},
      {"MHDR of 2^32 - 1 by 2^32 - 1",
       kMNGSignature + MhdrOf(Be32(0xFFFFFFFF) + Be32(0xFFFFFFFF) + kMhdrTail) + kFrame + Chunk("MEND", ""), kErrIO},
      {"MHDR whose length runs past the data", Without(good, good.size() - 8 - 20), kErrIO},
      // libmng reads an MNG's CRCs without checking them.
      {"MHDR with a bad CRC", badCrc, kErrNone},
      {"MNG signature and nothing else", kMNGSignature, kErrIO},
      // Huge frames.
      {"a frame of 32768 x 32768 (4 GB of canvas)", MngOf(2, 2, 0x0B, FramDelay(100) + HugeImage(32768, 32768)),
       kErrIO},
      {"a frame wider than the widest side", MngOf(2, 2, 0x0B, FramDelay(100) + HugeImage(40000, 1)), kErrIO},
      {"a frame of zero height", MngOf(2, 2, 0x0B, FramDelay(100) + HugeImage(2, 0)), kErrIO},
      {"a basis object of 2 x 2", MngOf(2, 2, 0x0B, FramDelay(100) + BasisImage(2, 2)), kErrNone},
      {"a basis object 218103808 wide and of zero height (rows of 872 MB)",
       MngOf(2, 2, 0x0B, FramDelay(100) + BasisImage(0x0D000000, 0)), kErrIO},
      {"a basis object wider than the widest side", MngOf(2, 2, 0x0B, FramDelay(100) + BasisImage(40000, 1)), kErrIO},
      // No MEND.
      {"no MEND", Without(good, 12), kErrIO},
      {"no MEND and the last image cut short", Without(good, 12 + 12 + 10), kErrIO},
      // Loops.
      {"17 loops deep", MngOf(2, 2, 0x0B, Nested(17, 1, kFrame)), kErrIO},
      {"16 loops deep", MngOf(2, 2, 0x0B, Nested(16, 1, kFrame)), kErrNone},
      {"three loops of 1000 (10^9 frames)", MngOf(2, 2, 0x0B, Nested(3, 1000, kFrame)), kErrIO},
      {"two loops of 1000 (a million frames walked as it reads)", MngOf(2, 2, 0x0B, Nested(2, 1000, kFrame)), kErrIO},
      {"two loops of 200", MngOf(2, 2, 0x0B, Nested(2, 200, kFrame)), kErrNone},
      {"a frame, then 262146 images, three times (3 million chunks walked)",
       MngOf(2, 2, 0x0B,
             Loop(0, 3) + kFrame + Loop(1, 262146) + ImageChunks(2, 2, kRed) + Endl(1) + Endl(0)),
       kErrIO},
      {"a loop of 8192 around 32 frames (a million chunks walked)",
       MngOf(2, 2, 0x0B, Nested(1, 8192, [] {
               std::string frames;
               for (int i = 0; i < 32; ++i) frames += kFrame;
               return frames;
             }())),
       kErrIO},
      {"loops for ever within loops for ever", MngOf(2, 2, 0x0B, Nested(3, 0x7FFFFFFF, kFrame)), kErrNone},
      {"a loop for ever with nothing in it", MngOf(2, 2, 0x0B, kFrame + Nested(1, 0x7FFFFFFF, "")), kErrIO},
      {"a loop around a frame definition only", MngOf(2, 2, 0x0B, kFrame + Nested(1, 5, FramDelay(10))), kErrIO},
      {"a loop without its count", MngOf(2, 2, 0x0B, Chunk("LOOP", std::string(1, '\0')) + kFrame + Endl(0)), kErrIO},
      {"a loop without its end", MngOf(2, 2, 0x0B, Loop(0, 0x7FFFFFFF) + kFrame), kErrNone},
      // The chunk check lets it by; libmng refuses it.
      {"an end without its loop", MngOf(2, 2, 0x0B, kFrame + Endl(0)), kErrIO},
      // Objects.
      {"an object numbered after an image without one",
       MngOf(2, 2, 0x0B, kFrame + FramDelay(100) + Defi(1, 0, 0) + ImageChunks(1, 1, Pixels(1, 0x0000FFFF))), kErrIO},
      {"an object numbered after one numbered 0",
       MngOf(2, 2, 0x0B,
             Defi(0, 0, 0) + kFrame + FramDelay(100) + Defi(1, 0, 0) + ImageChunks(1, 1, Pixels(1, 0x0000FFFF))),
       kErrNone},
      {"an object numbered first",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + FramDelay(100) + ImageChunks(1, 1, Pixels(1, 0x0000FFFF))), kErrNone},
      // libmng makes an object when a DEFI names it; one shown before an
      // image fills it would be drawn from rows it does not have.
      {"an object shown before an image fills it", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Defi(2, 0, 0) + Show(2, 2)),
       kErrIO},
      {"an object shown far to the left before an image fills it",
       MngOf(2, 2, 0x0B, Defi(3072, 0, 0) + kFrame + Defi(1, -818413824, 1) + Show(1, 1)), kErrIO},
      {"objects shown backwards over one no image filled",
       MngOf(2, 2, 0x0B, Defi(3, 0, 0) + kFrame + Defi(2, 0, 0) + Show(5, 1)), kErrIO},
      {"a clone of an object no image filled, shown",
       MngOf(2, 2, 0x0B, Defi(3, 0, 0) + kFrame + Defi(2, 0, 0) + Clon(2, 4, 0) + Show(4, 4)), kErrIO},
      {"an object no image filled, renumbered and shown",
       MngOf(2, 2, 0x0B, Defi(3, 0, 0) + kFrame + Defi(2, 0, 0) + Clon(2, 4, 2) + Show(4, 4)), kErrIO},
      // libmng clones through the source's image, which such a source has
      // not: a clone of one is refused even when it is never shown.
      {"a clone of an object no image filled",
       MngOf(2, 2, 0x0B, Defi(3, 0, 0) + kFrame + Defi(2, 0, 0) + Clon(2, 4, 1)), kErrIO},
      {"a clone of an object no DEFI named", MngOf(2, 2, 0x0B, Defi(3, 0, 0) + kFrame + Clon(5, 4, 0)), kErrIO},
      {"a clone of object 0, which no image filled", MngOf(2, 2, 0x0B, Defi(3, 0, 0) + kFrame + Clon(0, 4, 0)),
       kErrIO},
      {"a clone of a clone of a filled object, shown",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 0) + Clon(2, 3, 1) + Show(3, 3)), kErrNone},
      {"a filled object renumbered, then cloned from its old number",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 2) + Clon(1, 3, 0)), kErrIO},
      // libmng loses a renumbered object, or a clone into object 0, and
      // never frees it; it reads an unknown clone type through a null image.
      {"a filled object cloned into object 0", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 0, 0)), kErrIO},
      {"a filled object cloned partly into object 0", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 0, 1)),
       kErrIO},
      {"a filled object renumbered", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 2)), kErrIO},
      {"a filled object renumbered and shown", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 2) + Show(2, 2)),
       kErrIO},
      {"a filled object cloned by clone type 3", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 3)), kErrIO},
      {"a filled object cloned by clone type 34", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 34)), kErrIO},
      // libmng counts a SHOW's objects upwards in 16 signed bits: up to
      // 32767 it never ends; downwards from there it does.
      {"objects shown up to object 32767", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Show(1, 0x7FFF)), kErrIO},
      {"object 32767 shown alone", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Show(0x7FFF, 0x7FFF)), kErrIO},
      {"objects shown down from object 32767", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Show(0x7FFF, 1)), kErrNone},
      {"objects shown up to object 32766", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Show(1, 0x7FFE)), kErrNone},
      {"a partial clone of a filled object, shown",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 1) + Show(2, 2)), kErrNone},
      {"an object shown after its image", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Show(1, 1)), kErrNone},
      {"an object filled after it is named, then shown",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Defi(2, 0, 0) + kBlue + Show(1, 2)), kErrNone},
      {"a clone of a filled object, shown", MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Clon(1, 2, 0) + Show(2, 2)),
       kErrNone},
      // The chunk check lets it by; libmng refuses a clone onto an object
      // that exists.
      {"an object cloned over by a filled one, shown",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Defi(2, 0, 0) + Clon(1, 2, 0) + Show(1, 2)), kErrIO},
      {"objects shown beside one no image filled",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + Defi(5, 0, 0) + Show(1, 4)), kErrNone},
      // Frames without delay are drawn in one go: they may be repeated 64
      // times, no more.
      {"64 frames without delay", MngOf(2, 2, 0x0B, Nested(1, 64, kNoDelay)), kErrNone},
      {"100000 frames without delay", MngOf(2, 2, 0x0B, Nested(1, 100000, kNoDelay)), kErrIO},
      {"8 x 8 x 2 frames without delay", MngOf(2, 2, 0x0B, Nested(3, 8, FramDelay(0)) + Nested(3, 8, kNoDelay)),
       kErrIO},
      {"frames without delay for ever", MngOf(2, 2, 0x0B, Nested(1, 0x7FFFFFFF, kNoDelay)), kErrIO},
      {"frames without delay for ever in a loop of 2", MngOf(2, 2, 0x0B, Nested(1, 2, Nested(1, 0x7FFFFFFF, kNoDelay))),
       kErrIO},
      {"no delay for the next frame, for ever",
       MngOf(2, 2, 0x0B, Nested(1, 0x7FFFFFFF, NextFrameDelay(0) + ImageChunks(2, 2, kRed))), kErrIO},
      {"no delay from before the loop, for ever",
       MngOf(2, 2, 0x0B, FramDelay(0) + Nested(1, 0x7FFFFFFF, ImageChunks(2, 2, kRed))), kErrIO},
      {"no delay from before the loop but one inside for the next frame",
       MngOf(2, 2, 0x0B, FramDelay(0) + Nested(1, 0x7FFFFFFF, NextFrameDelay(5) + ImageChunks(2, 2, kRed))), kErrNone},
      {"the default delay, for ever", MngOf(2, 2, 0x0B, Nested(1, 0x7FFFFFFF, ImageChunks(2, 2, kRed))), kErrNone},
      {"repeated for ever by TERM without delay", MngOf(2, 2, 0x0B, Term(0, 0x7FFFFFFF) + kNoDelay), kErrIO},
      {"repeated 64 times by TERM without delay", MngOf(2, 2, 0x0B, Term(0, 64) + kNoDelay), kErrNone},
      {"repeated for ever by TERM with a delay", MngOf(2, 2, 0x0B, Term(10, 0x7FFFFFFF) + kNoDelay), kErrNone},
      {"repeated for ever by TERM, frames with a delay", MngOf(2, 2, 0x0B, Term(0, 0x7FFFFFFF) + kFrame), kErrNone},
      // TERM showing the first frame after it goes back there for ever when
      // there is none.
      {"TERM showing the first frame after it, none following", MngOf(2, 2, 0x0B, kFrame + kTermShowFirst), kErrIO},
      {"TERM showing the first frame after it, a frame definition only following",
       MngOf(2, 2, 0x0B, kFrame + kTermShowFirst + FramDelay(10)), kErrIO},
      {"TERM of the action alone, showing the first frame after it, none following",
       MngOf(2, 2, 0x0B, kFrame + Chunk("TERM", std::string(1, 2))), kErrIO},
      {"TERM showing the first frame after it, frames without a wait following",
       MngOf(2, 2, 0x0B, kTermShowFirst + FramingMode(5, 20) + ImageChunks(2, 2, kRed)), kErrIO},
      {"TERM repeating 5 times, then showing the first frame after it, none following",
       MngOf(2, 2, 0x0B, kFrame + Chunk("TERM", std::string{3, 2} + Be32(0) + Be32(5))), kErrIO},
      {"TERM repeating 5 times, then showing the first frame after it",
       MngOf(2, 2, 0x0B, Chunk("TERM", std::string{3, 2} + Be32(0) + Be32(5)) + kFrame), kErrNone},
      // The chunk check lets it by; libmng refuses a TERM that repeats
      // without the fields for it.
      {"TERM repeating, its after-action alone", MngOf(2, 2, 0x0B, kFrame + Chunk("TERM", std::string{3, 2})),
       kErrIO},
      {"TERM showing the first frame after it", MngOf(2, 2, 0x0B, kTermShowFirst + kFrame), kErrNone},
      {"TERM showing the first frame after it, a shown object following",
       MngOf(2, 2, 0x0B, Defi(1, 0, 0) + kFrame + kTermShowFirst + Show(1, 1)), kErrNone},
      // Framing modes: libmng waits before images in modes 1 and 3, before
      // frames in modes 2 and 4, and never in another mode.
      {"repeated for ever by TERM with a delay, frames in framing mode 5",
       MngOf(2, 2, 0x0B, Term(10, 0x7FFFFFFF) + FramingMode(5, 20) + ImageChunks(2, 2, kRed)), kErrIO},
      {"frames with a delay in framing mode 5, for ever",
       MngOf(2, 2, 0x0B, Nested(1, 0x7FFFFFFF, FramingMode(5, 20) + ImageChunks(2, 2, kRed))), kErrIO},
      {"images with a delay in framing mode 2 without a frame in the loop, for ever",
       MngOf(2, 2, 0x0B, FramingMode(2, 20) + Nested(1, 0x7FFFFFFF, ImageChunks(2, 2, kRed))), kErrIO},
      {"frames with a delay in framing mode 2, for ever",
       MngOf(2, 2, 0x0B, Nested(1, 0x7FFFFFFF, FramingMode(2, 20) + ImageChunks(2, 2, kRed))), kErrNone},
      {"frames with a delay in framing mode 3, for ever",
       MngOf(2, 2, 0x0B, Nested(1, 0x7FFFFFFF, FramingMode(3, 20) + ImageChunks(2, 2, kRed))), kErrNone},
      {"repeated for ever by TERM with a delay, a frame in framing mode 4 after it",
       MngOf(2, 2, 0x0B, FramingMode(4, 0) + Term(10, 0x7FFFFFFF) + ImageChunks(2, 2, kRed) + FramingMode(0, 0) +
                             ImageChunks(2, 2, kRed)),
       kErrNone},
  };
  TestClock clock(1000);
  const Rect dest{0, 0, 2, 2};
  for (const HostileCase &c : cases) {
    SCOPED_TRACE(c.what);
    MgErr err = 0;
    MNGImageObj *object = Read(c.stream, &err);
    EXPECT_EQ(err, c.read);
    if (err == kErrNone) {
      // Drawing goes on frame by frame; it may fail, but it ends.
      for (int frame = 0; frame < 4; ++frame) {
        const MgErr drawn = object->Draw(nullptr, &dest, 0, 0xFFFFFF, 0, 0xFFFFFF);
        EXPECT_TRUE(drawn == kErrNone || drawn == kErrArg) << drawn;
        clock.Advance(1000);
      }
      UHandle saved = nullptr;
      if (object->SaveToHandle(&saved) == kErrNone) (void)AZDisposeHandle(saved);
    }
    delete object;
  }
}

}  // namespace mng_hostile_test
