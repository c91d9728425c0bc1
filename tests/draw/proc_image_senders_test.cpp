// The senders of messages to procedural pictures: the block words each
// fills, what each takes back from the block, the fixed answers for
// images that are not procedural (nothing called), and the black-and-white
// substitute.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/draw/image_fixture.h"

namespace proc_image_senders_test {
using image_fixture::ImageTest;
using image_fixture::Same;

// With v in the low half and h in the high half, Packed(1, 2) is 0x00020001.
int32 Packed(int16 v, int16 h) { return PackedPoint(Point{v, h}); }

// What the procedure was sent, and what it does with the block: the test
// sets the reply, which writes the block's words and gives the return
// value.
struct Recorded {
  // Counts every call since the last reset, so a test can show that a sender called nothing.
  int calls = 0;
  int32 message = 0;
  int32 data0 = 0;
  // A copy of the block as the sender filled it, taken before the reply writes its answers.
  ProcImageParams block{};
} gRecorded;
// A std::function, because replies capture values while RecordingProc is a plain function that
// can't. When empty, the procedure leaves the block alone and returns 0.
std::function<int32(ProcImageParams *)> gReply;

int32 RecordingProc(int32 message, int32 *data, ProcImageParams *block) {
  ++gRecorded.calls;
  gRecorded.message = message;
  gRecorded.data0 = data[0];
  // The copy has to come before the reply: several replies overwrite the words that carried the
  // question, such as point2 or paramA, and the tests check both directions.
  gRecorded.block = *block;
  return gReply ? gReply(block) : 0;
}

class ProcImageSenderTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // Cleared before the image is made, so a message sent during creation would be counted too.
    // The test of images that are not procedural expects 0 calls in all.
    gRecorded = Recorded{};
    gReply = nullptr;
    // 0x77 is the data word that the procedure should find in data[0].
    ASSERT_EQ(ICreateProcImage(RecordingProc, 0x77, &image_), kErrNone);
  }
  void TearDown() override {
    // Dropped before the release, so a message sent while the image goes away would get 0 and not
    // the last test's answer.
    gReply = nullptr;
    EXPECT_EQ(IRelease(image_), kErrNone);
    ImageTest::TearDown();
  }
  // The words a sender may not touch but for those it names.
  static void ExpectUnusedZero(const ProcImageParams &b, bool rect, bool a, bool bWord, bool answer) {
    if (!rect) {
      EXPECT_EQ(b.rect, 0u);
    }
    if (!a) {
      EXPECT_EQ(b.paramA, 0);
    }
    if (!bWord) {
      EXPECT_EQ(b.paramB, 0);
    }
    if (!answer) {
      EXPECT_EQ(b.answer, 0);
    }
  }
  ImageID image_ = 0;
};

TEST_F(ProcImageSenderTest, Message7SendsTheRectHalvesAndReturnsBothAnswers) {
  // The returned 99 must show up nowhere: this sender takes both its results from the block,
  // answer through the pointer and answer2 as its own return value.
  gReply = [](ProcImageParams *b) {
    b->answer = 11;
    b->answer2 = 22;
    return 99;
  };
  const Rect rect{1, 2, 3, 4};
  int32 out = 0;
  EXPECT_EQ(IProcImageMsg7(image_, &out, &rect), 22);
  EXPECT_EQ(out, 11);
  EXPECT_EQ(gRecorded.message, 7);
  EXPECT_EQ(gRecorded.data0, 0x77) << "the procedure gets the entry's data words";
  EXPECT_EQ(gRecorded.block.rect, 0u);
  EXPECT_EQ(gRecorded.block.paramA, Packed(1, 2)) << "top low, left high";
  EXPECT_EQ(gRecorded.block.paramB, Packed(3, 4)) << "bottom low, right high";

  // A null rect is sent as zero halves. The record holds the latest call, so these checks see this
  // one without a reset.
  EXPECT_EQ(IProcImageMsg7(image_, &out, nullptr), 22);
  EXPECT_EQ(gRecorded.block.paramA, 0);
  EXPECT_EQ(gRecorded.block.paramB, 0);
}

TEST_F(ProcImageSenderTest, GetSizeAnswersThePairAndTheRectItSpans) {
  // The two points are not given as top-left and bottom-right: v runs 10 then 5, h 40 then 60. The
  // rect takes the smaller and larger of each, so top 5, left 40, bottom 10, right 60.
  gReply = [](ProcImageParams *b) {
    b->pair[0] = Packed(10, 40);
    b->pair[1] = Packed(5, 60);
    return 7;
  };
  int32 pair[2] = {};
  Rect rect{};
  EXPECT_EQ(IProcImageGetSize(image_, pair, &rect), 7);
  EXPECT_EQ(gRecorded.message, 13);
  EXPECT_EQ(pair[0], Packed(10, 40));
  EXPECT_EQ(pair[1], Packed(5, 60));
  EXPECT_TRUE(Same(rect, Rect{5, 40, 10, 60}))
      << rect.top << " " << rect.left << " " << rect.bottom << " " << rect.right;
  EXPECT_EQ(IProcImageGetSize(image_, nullptr, nullptr), 7) << "outputs may be left out";
}

TEST_F(ProcImageSenderTest, SetValueSendsTheValueAndThePair) {
  gReply = [](ProcImageParams *) { return 9; };
  const int32 pair[2] = {Packed(1, 2), Packed(3, 4)};
  EXPECT_EQ(IProcImageSetValue(image_, pair, 0x1234), 9);
  EXPECT_EQ(gRecorded.message, 14);
  // The value travels in the block's rect word, as a plain number and not as an address.
  EXPECT_EQ(gRecorded.block.rect, 0x1234u);
  EXPECT_EQ(gRecorded.block.pair[0], pair[0]);
  EXPECT_EQ(gRecorded.block.pair[1], pair[1]);
}

TEST_F(ProcImageSenderTest, GetValueAnswersThroughOut) {
  // Two different numbers keep the two ways back apart: 33 comes through the pointer, 4 is the
  // procedure's own return value.
  gReply = [](ProcImageParams *b) {
    b->answer = 33;
    return 4;
  };
  int32 out = 0;
  EXPECT_EQ(IProcImageGetValue(image_, &out), 4);
  EXPECT_EQ(out, 33);
  EXPECT_EQ(gRecorded.message, 15);
  ExpectUnusedZero(gRecorded.block, false, false, false, false);
}

TEST_F(ProcImageSenderTest, HitTestAnswersThePointAsReturned) {
  // point2 carries the question in and the answer out. The returned 1 is ignored, and the negative
  // v shows that the answer is not clipped.
  gReply = [](ProcImageParams *b) {
    b->point2 = Packed(-3, 8);
    return 1;
  };
  EXPECT_EQ(IProcImageHitTest(image_, Packed(20, 30)), Packed(-3, 8));
  EXPECT_EQ(gRecorded.message, 16);
  EXPECT_EQ(gRecorded.block.point2, Packed(20, 30));
  ExpectUnusedZero(gRecorded.block, false, false, false, false);
}

TEST_F(ProcImageSenderTest, Messages18And20) {
  // Here the answer word is the result and the procedure's return value of 0 is not.
  gReply = [](ProcImageParams *b) {
    b->answer = 2;
    return 0;
  };
  EXPECT_EQ(IProcImageMsg18(image_), 2);
  EXPECT_EQ(gRecorded.message, 18);
  ExpectUnusedZero(gRecorded.block, false, false, false, false);

  EXPECT_EQ(IProcImageMsg20(image_, 8, 9), 2);
  EXPECT_EQ(gRecorded.message, 20);
  EXPECT_EQ(gRecorded.block.paramA, 8);
  EXPECT_EQ(gRecorded.block.paramB, 9);
  EXPECT_EQ(gRecorded.block.answer, 0) << "the answer word starts at 0";
  // The procedure returns 5, yet the caller gets 9, its own second argument, because only the
  // answer word decides.
  gReply = [](ProcImageParams *b) {
    b->answer = 0;
    return 5;
  };
  EXPECT_EQ(IProcImageMsg20(image_, 8, 9), 9) << "no answer: the default";
}

TEST_F(ProcImageSenderTest, ABlackAndWhiteSubstituteComesWithItsColours) {
  const ImageID other = FillImageSlot(kWindowImage, 0, 0);
  gReply = [other](ProcImageParams *b) {
    // paramA and paramB carry the fore and back colours both ways, so the reply overwrites what
    // was sent.
    b->answer = other;
    b->paramA = 0x000000;
    b->paramB = 0xFFFFFF;
    return 0;
  };
  DColor fore = 0x112233, back = 0x445566;
  const Rect drawn{1, 2, 3, 4};
  EXPECT_EQ(IGetBWSubstitute(image_, &fore, &back, &drawn), other);
  EXPECT_EQ(gRecorded.message, 17);
  // The rect word holds the address of the caller's rect here, while message 7 sends the halves by
  // value.
  EXPECT_EQ(gRecorded.block.rect, reinterpret_cast<uintptr_t>(&drawn));
  EXPECT_EQ(gRecorded.block.paramA, 0x112233);
  EXPECT_EQ(gRecorded.block.paramB, 0x445566);
  EXPECT_EQ(gRecorded.block.answer, 0);
  EXPECT_EQ(fore, 0x000000u);
  EXPECT_EQ(back, 0xFFFFFFu);

  // The reply still writes both colours, so the sender has to skip storing them when the pointers
  // are null.
  EXPECT_EQ(IGetBWSubstitute(image_, nullptr, nullptr, nullptr), other);
  EXPECT_EQ(gRecorded.block.paramA, 0) << "a null colour is sent as 0";
  EXPECT_EQ(gRecorded.block.paramB, 0);
  EXPECT_EQ(IHasBWSubstitute(image_), 1);
  EXPECT_EQ(IRelease(other), kErrNone);
}

TEST_F(ProcImageSenderTest, NoSubstituteLeavesImageAndColours) {
  const struct {
    const char *what;
    bool answerItself;
  } kCases[] = {{"answer 0", false}, {"answer the image itself", true}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    // Copied to a local so that the reply captures the number itself and not the fixture.
    const ImageID self = image_;
    const bool itself = c.answerItself;
    gReply = [self, itself](ProcImageParams *b) {
      b->answer = itself ? self : 0;
      b->paramA = 0x010203;  // written, but must not come back unless an image is answered
      b->paramB = 0x040506;
      return 0;
    };
    DColor fore = 0x112233, back = 0x445566;
    EXPECT_EQ(IGetBWSubstitute(image_, &fore, &back, nullptr), image_);
    if (!itself) {
      EXPECT_EQ(fore, 0x112233u);
      EXPECT_EQ(back, 0x445566u);
    }
    EXPECT_EQ(IHasBWSubstitute(image_), 0);
  }
}

// The colours of a procedural picture answering 2 to message 18 take the
// fore colour as back; a procedural picture's black-and-white back is its
// black-and-white fore; on black-and-white ports every image's back is its
// black-and-white back, unless it is transparent.
TEST_F(ProcImageSenderTest, ColoursFollowMessage18AndThePort) {
  MakePort(Rect{100, 100, 200, 300});
  ImageID pixmap = 0;
  const Rect bounds{0, 0, 4, 4};
  ASSERT_EQ(ICreatePixmap(0, &bounds, 32, &pixmap, 0), kErrNone);
  constexpr DColor kFore = 0x112233, kBack = 0x445566, kForeBW = 0x000000, kBackBW = 0xFFFFFF;
  const ImageColours given{kFore, kBack, kForeBW, kBackBW};
  // In the third row two rules meet: backBW first becomes foreBW, 0x000000, and the port then
  // makes back that same value. In the pixmap rows the answer 2 must have no effect, since nothing
  // is asked.
  const struct {
    const char *what;
    bool procedural;
    int32 answer;
    int32 bw;
    DColor back;
    ImageColours expected;
  } kCases[] = {
      {"answer 2", true, 2, 0, kBack, {kFore, kFore, kForeBW, kForeBW}},
      {"answer 1", true, 1, 0, kBack, {kFore, kBack, kForeBW, kForeBW}},
      {"answer 2, black-and-white", true, 2, 1, kBack, {kFore, kForeBW, kForeBW, kForeBW}},
      {"pixmap", false, 2, 0, kBack, {kFore, kBack, kForeBW, kBackBW}},
      {"pixmap, black-and-white", false, 2, 1, kBack, {kFore, kBackBW, kForeBW, kBackBW}},
      {"transparent, black-and-white", false, 2, 1, kDTransparent, {kFore, kDTransparent, kForeBW, kBackBW}},
  };
  // The port's own setting is put back right after each call, before the checks.
  const int32 bw = gPort.bw;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const int32 answer = c.answer;
    gReply = [answer](ProcImageParams *b) {
      b->answer = answer;
      return 0;
    };
    // Reset for each row, so that the count of 1 or 0 belongs to that row alone.
    gRecorded = Recorded{};
    ImageColours colours = given;
    colours.back = c.back;
    gPort.bw = c.bw;
    EXPECT_EQ(IProcImageColors(c.procedural ? image_ : pixmap, &colours), kErrNone);
    gPort.bw = bw;
    EXPECT_EQ(gRecorded.calls, c.procedural ? 1 : 0);
    if (c.procedural) {
      EXPECT_EQ(gRecorded.message, 18);
    }
    EXPECT_EQ(colours.fore, c.expected.fore);
    EXPECT_EQ(colours.back, c.expected.back);
    EXPECT_EQ(colours.foreBW, c.expected.foreBW);
    EXPECT_EQ(colours.backBW, c.expected.backBW);
  }
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

// Every sender answers a pixmap and image 0 without calling anything and
// leaves its outputs alone.
TEST_F(ProcImageSenderTest, ImagesThatAreNotProceduralGetFixedAnswers) {
  ImageID pixmap = 0;
  const Rect bounds{0, 0, 4, 4};
  ASSERT_EQ(ICreatePixmap(0, &bounds, 32, &pixmap, 0), kErrNone);
  // A value that no reply or fixed answer here uses, so a write to an output would show.
  constexpr int32 kUntouched = -7;
  int32 out = kUntouched;
  int32 pair[2] = {kUntouched, kUntouched};
  Rect rect{kUntouched, kUntouched, kUntouched, kUntouched};
  DColor fore = 0x111111, back = 0x222222;
  const int32 sent[2] = {1, 2};
  // The lambdas share the outputs by reference, so one check after the loop covers every sender.
  // Message 20 answers 6, its last argument, as it does when a procedure gives no answer.
  const struct {
    const char *what;
    std::function<int32(ImageID)> send;
    int32 forPixmap;  // -1: the image itself
    int32 forZero;
  } kCases[] = {
      {"message 7", [&](ImageID i) { return IProcImageMsg7(i, &out, &bounds); }, 0, 0},
      {"get size", [&](ImageID i) { return IProcImageGetSize(i, pair, &rect); }, 53, 53},
      {"set value", [&](ImageID i) { return IProcImageSetValue(i, sent, 3); }, 53, 53},
      {"get value", [&](ImageID i) { return IProcImageGetValue(i, &out); }, 53, 53},
      {"hit test", [&](ImageID i) { return IProcImageHitTest(i, Packed(20, 30)); }, 0, Packed(5, 5)},
      {"substitute", [&](ImageID i) { return IGetBWSubstitute(i, &fore, &back, &bounds); }, -1, 0},
      {"has substitute", [&](ImageID i) { return IHasBWSubstitute(i); }, 0, 0},
      {"message 18", [&](ImageID i) { return IProcImageMsg18(i); }, 0, 0},
      {"message 20", [&](ImageID i) { return IProcImageMsg20(i, 4, 6); }, 6, 6},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.send(pixmap), c.forPixmap < 0 ? pixmap : c.forPixmap);
    EXPECT_EQ(c.send(0), c.forZero);
  }
  EXPECT_EQ(gRecorded.calls, 0);
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(pair[0], kUntouched);
  EXPECT_EQ(pair[1], kUntouched);
  EXPECT_EQ(rect.top, kUntouched);
  EXPECT_EQ(fore, 0x111111u);
  EXPECT_EQ(back, 0x222222u);
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

}  // namespace proc_image_senders_test
