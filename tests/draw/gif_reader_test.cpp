// The GIF reader's block grammar: which sink slots a file calls, in what
// order, and how it ends.
#include <gtest/gtest.h>

#include "tests/draw/gif_fixture.h"
#include "tests/draw/jpeg_fixture.h"

namespace gif_fixture {
namespace {

using gif_writer::Block;
using gif_writer::File;

// A 2 x 2 file of four grey levels with the blocks given.
File Base(std::vector<Block> blocks, bool trailer = true) {
  File file = gif_writer::OneFrame(2, 2, 2, {0, 1, 2, 3});
  // This drops the frame OneFrame made and keeps its screen and its global table of four entries.
  file.blocks = std::move(blocks);
  file.trailer = trailer;
  return file;
}

// Disposal and delay have no effect unless control is true, as no graphic control is written
// without it. The four indices take 20 bits of LZW data: clear, 3, 2 and 1 in 3 bits each, then 0
// and the end code in 4 bits each. That makes the 3 data bytes the tests expect.
Block FrameBlock(bool control = false, int disposal = 0, uint16_t delay = 0) {
  Block block;
  block.frame.width = 2;
  block.frame.height = 2;
  block.frame.indices = {3, 2, 1, 0};
  block.frame.hasControl = control;
  block.frame.control.disposal = disposal;
  block.frame.control.delay = delay;
  return block;
}

// The bytes go into the file as given, without label or sub-block lengths, so a test can write
// blocks that break the grammar.
Block Raw(Bytes bytes) {
  Block block;
  block.kind = Block::kRaw;
  block.data = std::move(bytes);
  return block;
}

// Each line starts with the number of the sink slot called. These three hold for files made by
// Base alone: 12 is the byte count of its four table entries, and another screen or table needs
// lines of its own.
const char *const kHead[] = {"10 version 89a",
                             "6 screen 2x2 global 1 sorted 0 resolution 8 bits 2 background 0 aspect 0",
                             "7 global 12 first 0,0,0"};

std::vector<std::string> WithHead(std::vector<std::string> rest) {
  std::vector<std::string> all(std::begin(kHead), std::end(kHead));
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// The calls are compared as a whole list, so an extra call fails a case just as a missing one
// does.
struct GrammarCase {
  const char *name;
  std::vector<Block> blocks;
  bool trailer;
  MgErr result;
  std::vector<std::string> calls;  // after the version, screen and global table
};

TEST_F(GIFTest, GrammarCallsTheSlotsInFileOrder) {
  Block comment;
  comment.kind = Block::kComment;
  comment.data = {'h', 'i'};
  Block application;
  application.kind = Block::kApplication;
  application.identifier = "NETSCAPE2.0";
  application.data = {1, 0, 0};
  Block text;
  text.kind = Block::kPlainText;
  text.plainText = {3, 4, 16, 8, 8, 8, 1, 0, "GIF"};
  // This gives "0 control 2 1 1 7 3": disposal 2, both flags set, delay 7 and transparent index 3.
  Block transparent = FrameBlock(true, 2, 7);
  transparent.frame.control.transparent = true;
  transparent.frame.control.userInput = true;
  transparent.frame.control.transparentIndex = 3;

  // The result turns on whether a frame was completed: a bad block or a missing trailer gives
  // kErrArg before the first complete frame and kErrNone after it. A trailer with no frame at all
  // is still a success. The end slot is called in each of these cases. The sizes 5 and 13 are one
  // more than the 4 and 12 bytes the format fixes for a graphic control and a plain text. In the
  // raw control the delay is stored low byte first, so 0x0A, 0x00 reads as 10.
  const GrammarCase cases[] = {
      {"trailer right after the screen", {}, true, kErrNone, {"11 end"}},
      {"one frame",
       {FrameBlock()},
       true,
       kErrNone,
       {"1 image 44 v0 h0 2x2 local 0 interlaced 0 sorted 0 bits 1 frame 0", "2 start 2 frame 0", "4 data 3 block 0",
        "5 end frame 0", "11 end"}},
      {"graphic control then image",
       {transparent},
       true,
       kErrNone,
       {"0 control 2 1 1 7 3 frame 0", "1 image 44 v0 h0 2x2 local 0 interlaced 0 sorted 0 bits 1 frame 0",
        "2 start 2 frame 0", "4 data 3 block 0", "5 end frame 0", "11 end"}},
      // The control must be followed by its image: a comment there ends
      // the file, with no frame read, so its error is the result.
      {"graphic control followed by a comment",
       {Raw({0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00}), comment, FrameBlock()},
       true,
       kErrArg,
       {"0 control 0 0 0 10 0 frame 0", "11 end"}},
      {"comment, application and plain text count frames",
       {comment, application, FrameBlock(), text, comment},
       true,
       kErrNone,
       {"8 comment \"hi\" frame 0", "9 application NETSCAPE2.0 3 first 1 frame 0",
        "1 image 44 v0 h0 2x2 local 0 interlaced 0 sorted 0 bits 1 frame 0", "2 start 2 frame 0", "4 data 3 block 0",
        "5 end frame 0", "12 text v4 h3 16x8 cell 8x8 colours 1/0 \"GIF\" frame 1", "8 comment \"hi\" frame 2",
        "11 end"}},
      {"no trailer after a frame",
       {FrameBlock()},
       false,
       kErrNone,
       {"1 image 44 v0 h0 2x2 local 0 interlaced 0 sorted 0 bits 1 frame 0", "2 start 2 frame 0", "4 data 3 block 0",
        "5 end frame 0", "11 end"}},
      {"no trailer and no frame", {}, false, kErrArg, {"11 end"}},
      {"unknown extension label", {Raw({0x21, 0x42, 0x00})}, true, kErrArg, {"11 end"}},
      {"graphic control of size 5", {Raw({0x21, 0xF9, 0x05, 0, 0, 0, 0, 0, 0})}, true, kErrArg, {"11 end"}},
      {"plain text of size 13", {Raw({0x21, 0x01, 0x0D})}, true, kErrArg, {"11 end"}},
      {"a stray byte", {Raw({0x00})}, true, kErrArg, {"11 end"}},
      // A broken block after a complete frame ends the file successfully.
      {"stray byte after a frame",
       {FrameBlock(), Raw({0x99, 0x3B})},
       true,
       kErrNone,
       {"1 image 44 v0 h0 2x2 local 0 interlaced 0 sorted 0 bits 1 frame 0", "2 start 2 frame 0", "4 data 3 block 0",
        "5 end frame 0", "11 end"}},
  };
  for (const GrammarCase &c : cases) {
    SCOPED_TRACE(c.name);
    Parsed parsed;
    Parse(gif_writer::WriteFile(Base(c.blocks, c.trailer)), &parsed);
    EXPECT_EQ(parsed.result, c.result);
    EXPECT_EQ(parsed.sink.calls, WithHead(c.calls));
  }
}

// Without a global table slot 7 is not called, and the screen still reports 1 bit. The trailer
// makes this a success although the file has no frame.
TEST_F(GIFTest, TrailerAfterTheScreenWithoutGlobalTable) {
  File file;
  file.width = 5;
  file.height = 6;
  file.version = "87a";
  Parsed parsed;
  Parse(gif_writer::WriteFile(file), &parsed);
  EXPECT_EQ(parsed.result, kErrNone);
  EXPECT_EQ(parsed.sink.calls, (std::vector<std::string>{"10 version 87a",
                                                         "6 screen 5x6 global 0 sorted 0 resolution "
                                                         "8 bits 1 background 0 aspect 0",
                                                         "11 end"}));
}

TEST_F(GIFTest, DataSubBlocksAreNumberedWithinEachFrame) {
  Block frame = FrameBlock();
  // One byte to a sub-block turns the 3 data bytes of a frame into blocks 0, 1 and 2. The third
  // code takes bits 6 to 8, so it begins in one sub-block and ends in the next.
  frame.frame.blockSize = 1;
  Parsed parsed;
  Parse(gif_writer::WriteFile(Base({frame, frame})), &parsed);
  EXPECT_EQ(parsed.result, kErrNone);
  std::vector<std::string> data;
  for (const std::string &line : parsed.sink.calls)
    if (line.rfind("4 ", 0) == 0 || line.rfind("5 ", 0) == 0) data.push_back(line);
  // The second frame starts again at block 0, while the frame number in the end call goes on to 1.
  EXPECT_EQ(data,
            (std::vector<std::string>{"4 data 1 block 0", "4 data 1 block 1", "4 data 1 block 2", "5 end frame 0",
                                      "4 data 1 block 0", "4 data 1 block 1", "4 data 1 block 2", "5 end frame 1"}));
  ASSERT_EQ(parsed.sink.frames.size(), 2u);
  // The second frame decodes to its own four indices, so no codes or bits left from the first
  // frame may reach it.
  EXPECT_EQ(parsed.sink.frames[1], (Bytes{3, 2, 1, 0}));
}

// A sink's answer: the version's, the screen's and the global table's end
// parsing at once, without the end-of-stream call; a frame's slots and the
// plain text's fail the block; the comment's and the application's are not
// looked at; the end of stream's is the result.
TEST_F(GIFTest, SinkAnswersEndParsingWhereTheirSlotSays) {
  Block comment;
  comment.kind = Block::kComment;
  comment.data = {'c'};
  Block application;
  application.kind = Block::kApplication;
  application.identifier = "ABCDEFGHIJK";
  Block text;
  text.kind = Block::kPlainText;
  text.plainText = {0, 0, 8, 8, 8, 8, 1, 0, "x"};
  // The file reaches each slot tried below. The control is there for slot 0, and the text stands
  // after the frame so that its failure comes when one frame is already complete.
  const File file = Base({comment, application, FrameBlock(true), text});
  // The frames column counts what the sink stored, not what the reader accepted. Slot 5 shows the
  // difference: the sink has its frame when it answers 42, but the frame does not count as
  // complete, so 42 is the result. A failing plain text comes after a complete frame and leaves
  // kErrNone.
  struct {
    int slot;
    MgErr result;
    size_t frames;
    bool endCalled;
  } const cases[] = {
      {10, 42, 0, false},     {6, 42, 0, false}, {7, 42, 0, false},       {8, kErrNone, 1, true},
      {9, kErrNone, 1, true}, {0, 42, 0, true},  {1, 42, 0, true},        {2, 42, 0, true},
      {4, 42, 0, true},       {5, 42, 1, true},  {12, kErrNone, 1, true}, {11, 42, 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.slot);
    Parsed parsed;
    // The sink answers 42 from the one slot named, so each row shows the effect of a single
    // refusal.
    Parse(gif_writer::WriteFile(file), &parsed, c.slot, 42);
    EXPECT_EQ(parsed.result, c.result);
    EXPECT_EQ(parsed.sink.frames.size(), c.frames);
    // The check for an empty list comes first because back() on an empty vector is undefined.
    EXPECT_EQ(!parsed.sink.calls.empty() && parsed.sink.calls.back() == "11 end", c.endCalled);
  }
}

TEST_F(GIFTest, AFileThatCannotBeOpenedFailsWithOne) {
  jpeg_fixture::OwnedPath path(folder_ + "/missing.gif");
  // The constructor reports no error itself; IsOpen tells whether the file was opened. Parse may
  // still be called then: it returns kErrArg and calls no slot, not even the end of stream, unlike
  // a file that opens and turns out to be broken after its global table.
  GIFContext context(path);
  EXPECT_FALSE(context.IsOpen());
  RecordingSink sink;
  EXPECT_EQ(context.Parse(sink), kErrArg);
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
}  // namespace gif_fixture
