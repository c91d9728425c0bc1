// The built-in procedural pictures as the start-up makes them, reached by
// their control-image indexes: for the first and the last image of every
// run of the built-in table (runs of consecutive images with one picture
// procedure), the image that CtrlImageFromIndex hands out is a procedural
// picture of that procedure with that param and two zero end points, and
// it answers the shape, coverage, style and natural-rect messages as its
// procedure's look defines them. The expected values are the engine's
// documented table, written out here image index by image index.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "draw/images/image_entries.h"
#include "panel/methods/picc/picc.h"
#include "tests/panel/ctrl_image_fixture.h"
#include "zr/images.h"
#include "zr/panel_methods.h"

namespace ctrl_image_runs_test {

// The test walks a table of runs in index order and hands the first and last image of each run to
// a checker, which fetches the image by index, compares the words stored in its entry with the
// table row and then, for rows whose answers are settled, asks the picture itself. Images between
// the two ends of a run are not looked at. The class adds nothing to its base: it names the suite,
// so that the engine is started once before the test and shut down after it. The lookups need that
// start, since it is what makes the pictures.
class CtrlImageRunsTest : public ctrl_image_fixture::EngineStartedTest {};

// What a picture answers to message 7 (its shape, and whether it covers
// its shape with two colours that are set, and with a transparent colour
// 1), message 18 (its drawing style) and message 4 (its natural rect).
enum Answers {
  kRect,          // rectangular, not said to cover; classic
  kCovers,        // rectangular, covers with both colours set; classic
  // The one kind expected to answer 1 even when colour 1 is transparent; kCovers and kOval drop to
  // 0 there.
  kAlwaysCovers,  // rectangular, covers whatever the colours; classic
  kOval,          // oval, covers with both colours set; classic
  kOvalRing,      // oval, never covers; classic
  kSystemRect,    // rectangular, not said to cover; the system look
  // For these rows only the stored entry is compared; no message is sent to the picture.
  kLater,         // process symbols, lines, system-look and model parts, whose answers come with their drawing
};

// One row describes a run by its two ends. Both indexes are inclusive, so a run of one image
// repeats its index and its param, as {39, 39, PiccWideFrame, 0x400, 0x400, kCovers} does.
struct TableRun {
  int32 firstIndex, lastIndex;
  PiccProc proc;
  // Each param belongs to the image at the same end of the run. They are no range: in the row 174
  // to 197 the first param, 0xc4201, is greater than the last, 0x38402.
  uInt32 firstParam, lastParam;
  // Holds for both ends, so images that answer differently need rows of their own.
  Answers answers;
};

// Rows must stay in ascending order without gap or overlap, from image 9 to image 688, because the
// test checks each first index against the end of the row before. Splitting a run therefore means
// giving the second half a first index one above the last index of the first half. The same
// procedure may come back in several rows, as PiccBevelRect does at 9, 222, 239 and later.
const TableRun kRuns[] = {
    {9, 20, PiccBevelRect, 0x4201, 0x8402, kCovers},
    {21, 32, PiccBevelOval, 0x4201, 0x8402, kOval},
    {33, 35, PiccBevelFrame, 0x200, 0x400, kRect},
    {36, 38, PiccOvalFrame, 0x200, 0x400, kOvalRing},
    {39, 39, PiccWideFrame, 0x400, 0x400, kCovers},
    {40, 40, PiccWideOvalFrame, 0x400, 0x400, kOval},
    {41, 41, PiccCheckBox, 0x4400, 0x4400, kCovers},
    {42, 50, PiccRoundPush, 0x2100, 0x4200, kRect},
    {51, 59, PiccSquarePush, 0x2100, 0x4200, kRect},
    {60, 63, PiccSwitch, 0x10000, 0x80000, kCovers},
    {64, 69, PiccToggle, 0x10000, 0x30000, kRect},
    {70, 81, PiccSlider, 0x12000, 0x84000, kRect},
    {82, 85, PiccRoundLED, 0x100, 0x800, kOval},
    {86, 89, PiccSquareLED, 0x100, 0x800, kCovers},
    {90, 101, PiccLEDButton, 0x2100, 0x4800, kCovers},
    {102, 121, PiccTriangle, 0x14200, 0x81100, kRect},
    {122, 141, PiccRightTriangle, 0x14200, 0x81100, kRect},
    {142, 161, PiccArrowBox, 0x14200, 0x81100, kCovers},
    {162, 173, PiccRoundRect, 0x4201, 0x8402, kRect},
    {174, 197, PiccOblong, 0xc4201, 0x38402, kRect},
    {198, 221, PiccHalfOval, 0x14200, 0x88400, kRect},
    {222, 231, PiccBevelRect, 0x34201, 0xc1101, kCovers},
    {232, 237, PiccLine, 0x10001, 0x20003, kLater},
    {238, 238, PiccBevelFrame, 0x201, 0x201, kRect},
    {239, 239, PiccBevelRect, 0x4400, 0x4400, kCovers},
    {240, 242, PiccRefnum, 0x1100, 0x8400, kRect},
    {243, 243, PiccKnob, 0x0, 0x0, kOval},
    {244, 245, PiccPathGlyph, 0x4400, 0x8400, kRect},
    {246, 247, PiccBevelRect, 0x102202, 0x101102, kCovers},
    {248, 249, PiccBevelOval, 0x102202, 0x101102, kOval},
    {250, 251, PiccRoundRect, 0x102202, 0x101102, kRect},
    {252, 255, PiccOblong, 0x1c2202, 0x131102, kRect},
    {256, 258, PiccBevelFrame, 0xa00, 0xc00, kRect},
    {259, 261, PiccOvalFrame, 0xa00, 0xc00, kOvalRing},
    {262, 267, PiccGlyphButton, 0x4200, 0x4102, kRect},
    {268, 269, PiccGrooveEnd, 0x14200, 0x24200, kRect},
    {270, 271, PiccDiamond, 0x4400, 0x8400, kRect},
    {272, 275, PiccSysButton, 0x0, 0x2, kLater},
    {276, 276, PiccRefnum, 0x2200, 0x2200, kRect},
    {277, 277, PiccSysSunkenBox, 0x200, 0x200, kLater},
    {278, 287, PiccGlyphButton, 0x4203, 0x4107, kRect},
    {288, 291, PiccTriangle, 0x18400, 0x88400, kRect},
    {292, 295, PiccSysRadio, 0x0, 0x2, kLater},
    {296, 299, PiccSysCheckBox, 0x0, 0x2, kLater},
    {300, 300, PiccSysWell, 0x0, 0x0, kLater},
    {301, 302, PiccSysField, 0x0, 0x0, kLater},
    {303, 303, PiccSysEtchedBox, 0x0, 0x0, kLater},
    {304, 307, PiccValve, 0x14200, 0x84200, kLater},
    {308, 311, PiccValveAlt, 0x14200, 0x84200, kLater},
    {312, 315, PiccTee, 0x14200, 0x84200, kLater},
    {316, 319, PiccElbow, 0x14200, 0x84200, kLater},
    {320, 321, PiccPipe, 0x34200, 0xc4200, kLater},
    {322, 323, PiccPump, 0x14200, 0x24200, kLater},
    {324, 324, PiccMotor, 0x34200, 0x34200, kLater},
    {325, 328, PiccValve, 0x14400, 0x84400, kLater},
    {329, 332, PiccValveAlt, 0x14400, 0x84400, kLater},
    {333, 336, PiccTee, 0x14400, 0x84400, kLater},
    {337, 340, PiccElbow, 0x14400, 0x84400, kLater},
    {341, 342, PiccPipe, 0x34400, 0xc4400, kLater},
    {343, 344, PiccPump, 0x14400, 0x24400, kLater},
    {345, 345, PiccMotor, 0x34400, 0x34400, kLater},
    {346, 347, PiccBar, 0x38800, 0xc8800, kLater},
    {348, 351, PiccFlatTriangle, 0x48800, 0x18800, kLater},
    {352, 352, PiccFunnel, 0x4200, 0x4200, kLater},
    {353, 353, PiccStem, 0x8400, 0x8400, kLater},
    {354, 354, PiccHopper, 0x4200, 0x4200, kLater},
    {355, 355, PiccOpenTank, 0x4400, 0x4400, kLater},
    {356, 356, PiccWaveCircle, 0x4400, 0x4400, kLater},
    {357, 357, PiccBottle, 0x4400, 0x4400, kLater},
    {358, 358, PiccDrum, 0x4400, 0x4400, kLater},
    {359, 359, PiccCrossCircle, 0x4400, 0x4400, kLater},
    {360, 360, PiccBowtie, 0x4400, 0x4400, kLater},
    {361, 361, PiccTaper, 0x4400, 0x4400, kLater},
    {362, 362, PiccStepLine, 0x4400, 0x4400, kLater},
    {363, 364, PiccSysArrowBox, 0x4400, 0x8400, kLater},
    {365, 365, PiccSysFlatFace, 0x0, 0x0, kLater},
    {366, 366, PiccSysSunkenBox, 0x0, 0x0, kLater},
    {367, 372, PiccLine, 0x30001, 0xc0003, kLater},
    {373, 374, PiccSysStateBox, 0x200, 0x100, kLater},
    {375, 376, PiccTagGlyph, 0x4001, 0x8001, kRect},
    {377, 378, PiccSysStateBox, 0x100400, 0x100800, kLater},
    {379, 379, PiccAppColorFill, 0x0, 0x0, kAlwaysCovers},
    {380, 380, PiccAppColorBevel, 0x0, 0x0, kAlwaysCovers},
    {381, 381, PiccBevelFrame, 0xa01, 0xa01, kRect},
    {382, 383, PiccBevelRect, 0x2c4400, 0x234400, kCovers},
    {384, 385, PiccSysStateBox, 0x400, 0x800, kLater},
    {386, 391, PiccSysShadedFace, 0x0, 0x101, kLater},
    {392, 392, PiccLine, 0x500, 0x500, kLater},
    {393, 393, PiccLampLED, 0x0, 0x0, kOval},
    {394, 394, PiccModelGlyphButton, 0x4200, 0x4200, kLater},
    {395, 396, PiccTagGlyph, 0x4002, 0x4004, kRect},
    {397, 400, PiccFolderButton, 0x4400, 0x4403, kLater},
    {401, 402, PiccModelGlyphButton, 0x4100, 0x4201, kLater},
    {403, 403, PiccClassGlyph, 0x400, 0x400, kRect},
    {404, 408, PiccModel, 0x90000, 0x88005, kLater},
    {409, 410, PiccModelGlyphButton, 0x4101, 0x4202, kLater},
    {411, 411, PiccModel, 0x88002, 0x88002, kLater},
    {412, 412, PiccModelFramedSlider, 0x48007, 0x48007, kLater},
    {413, 418, PiccModel, 0x9, 0x1600a, kLater},
    {419, 419, PiccModelGlyphButton, 0x4102, 0x4102, kLater},
    {420, 428, PiccModel, 0x4000c, 0x40008, kLater},
    {429, 434, PiccTagGlyph, 0x4002, 0x8008, kRect},
    {435, 444, PiccModel, 0x490013, 0x94004, kLater},
    {445, 445, PiccModelSlider, 0x48019, 0x48019, kLater},
    {446, 475, PiccModel, 0x4001a, 0x3023, kLater},
    {476, 481, PiccTab, 0x0, 0x5, kRect},
    {482, 484, PiccTabBevel, 0x404201, 0x404205, kCovers},
    {485, 490, PiccSysTab, 0x0, 0x5, kLater},
    {491, 493, PiccSysTabBevel, 0x404201, 0x404205, kLater},
    {494, 496, PiccSizedImage, 0x100, 0x400, kRect},
    {497, 498, PiccModel, 0x0, 0x1, kLater},
    {499, 500, PiccModelTab, 0x40026, 0x40026, kLater},
    {501, 504, PiccLine, 0x20101, 0x21004, kLater},
    {505, 508, PiccModelTab, 0x2, 0x5, kLater},
    {509, 510, PiccModelFrame, 0x0, 0x5, kLater},
    {511, 511, PiccModel, 0x850027, 0x850027, kLater},
    {512, 517, PiccTabAlt, 0x20200, 0x10a00, kCovers},
    {518, 523, PiccSysTabAlt, 0x20200, 0x10a00, kLater},
    {524, 529, PiccModelIncDec, 0x20200, 0x10a00, kLater},
    {530, 531, PiccModel, 0x28, 0x14028, kLater},
    {532, 532, PiccLine, 0x1002, 0x1002, kLater},
    {533, 533, PiccRingIndicator, 0x20000, 0x20000, kRect},
    {534, 534, PiccModel, 0x40029, 0x40029, kLater},
    {535, 536, PiccModelShadowBox, 0x42021, 0x46021, kLater},
    {537, 540, PiccFolderButton, 0x804400, 0x804403, kLater},
    {541, 541, PiccBevelRect, 0x800100, 0x800100, kCovers},
    {542, 542, PiccLine, 0x4000, 0x4000, kLater},
    {543, 544, PiccTwoLayerImage, 0x100, 0x200, kLater},
    {545, 564, PiccModel, 0x491013, 0x2a, kLater},
    {565, 582, PiccModelTab, 0x43026, 0x1005, kLater},
    {583, 600, PiccTab, 0x10000, 0x20005, kRect},
    {601, 618, PiccSysTab, 0x10000, 0x20005, kLater},
    {619, 619, PiccPatternFrame, 0x8402, 0x8402, kCovers},
    {620, 627, PiccSysArrowButton, 0x10000, 0x80001, kLater},
    {628, 635, PiccSysScrollTrack, 0x10200, 0x80100, kLater},
    {636, 639, PiccSysScrollThumb, 0xc0100, 0x30200, kLater},
    {640, 641, PiccSysSplitBar, 0x30001, 0xc0001, kLater},
    {642, 643, PiccSysLine, 0xc0001, 0x30001, kLater},
    {644, 645, PiccSysSliderTrack, 0x200, 0x100, kLater},
    {646, 647, PiccSysSliderTrackAlt, 0x200, 0x100, kLater},
    {648, 655, PiccSysScrollArrow, 0x40000, 0x20001, kLater},
    {656, 657, PiccSysBarA, 0xc0000, 0x30000, kLater},
    {658, 659, PiccSysBarB, 0xc0000, 0x30000, kLater},
    {660, 661, PiccTreeExpander, 0x20000, 0x80000, kSystemRect},
    {662, 663, PiccTreeArrow, 0x20000, 0x80000, kSystemRect},
    {664, 665, PiccSysBevelBox, 0x0, 0x3, kLater},
    {666, 673, PiccCalendarButton, 0x0, 0x800003, kLater},
    {674, 674, PiccSysColorFill, 0x0, 0x0, kSystemRect},
    {675, 675, PiccPlainFrame, 0x0, 0x0, kRect},
    {676, 677, PiccRefnumOutline, 0x2200, 0x1100, kRect},
    {678, 681, PiccSysCheckBoxClassic, 0x0, 0x2, kLater},
    {682, 682, PiccSysColorFill, 0x1, 0x1, kSystemRect},
    {683, 683, PiccTagGlyph, 0x4010, 0x4010, kRect},
    {684, 688, PiccBlank, 0x804401, 0x804401, kCovers},
};

// Both have to differ from kDTransparent, or the answer 1 expected of kCovers and kOval with both
// colours set would not be a fair demand.
constexpr DColor kFore = 0x112233, kBack = 0x445566;

// Message 7 with the two colours: {shape, answer}.
std::pair<int32, int32> ShapeAnswer(ImageID image, DColor fore, DColor back) {
  // Starts with every field zero, so that the picture sees only the two colours set below.
  ProcImageParams block{};
  block.paramA = int32(fore);
  block.paramB = int32(back);
  // Neither -1 is a valid expectation here, so a procedure that leaves an answer unwritten fails
  // the comparison instead of passing as 0.
  block.answer = block.answer2 = -1;
  // A failed send is recorded but does not stop the function; the caller still gets a pair to
  // compare.
  EXPECT_EQ(IProcImageSend(image, kPiccShape, &block), kErrNone);
  // The shape comes back in answer2 and the covering in answer, hence the swapped order in the
  // pair.
  return {block.answer2, block.answer};
}

// Checks from the outside in: the image exists, it is a procedural picture, its entry holds the
// right words, and only then what it answers. An ASSERT that fails leaves this function alone, so
// the caller goes on to the next image.
void CheckImage(int32 index, PiccProc proc, uInt32 param, Answers answers) {
  // Both ends of all runs pass through the same lines, so the index has to be in the failure
  // message to tell which image failed.
  SCOPED_TRACE("control image " + std::to_string(index));
  const ImageID image = CtrlImageFromIndex(index);
  ASSERT_NE(image, 0);
  // The words of the entry are read below as procedure, param and two points, which is their
  // meaning for this image type.
  ASSERT_EQ(IGetType(image), kProcImage);
  const ImageEntry *entry = IEntryOf(image);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->flags, 0) << "made with flags 0";
  // The entry keeps the procedure as a plain word, so the address from the table is converted to
  // the same integer type before comparing.
  EXPECT_EQ(entry->words[0], reinterpret_cast<uintptr_t>(proc)) << "the procedure";
  // Only the low 32 bits of the word are compared, the width of the param in the table.
  EXPECT_EQ(uInt32(entry->words[1]), param) << "the param";
  EXPECT_EQ(entry->words[2], 0u) << "point A";
  EXPECT_EQ(entry->words[3], 0u) << "point B";
  if (answers == kLater) return;

  const auto [shape, covers] = ShapeAnswer(image, kFore, kBack);
  // The same question with only colour 1 changed, which separates pictures that cover whatever the
  // colours from those that need both.
  const auto [shapeSeeThrough, coversSeeThrough] = ShapeAnswer(image, kDTransparent, kBack);
  const bool oval = answers == kOval || answers == kOvalRing;
  // For kOvalRing this is false while oval is true, so the expected answers are shape 1 and covers
  // 0 in both calls; for kOval they are shape 1, covers 1, and covers 0 once colour 1 is
  // transparent.
  const bool coversSet = answers == kCovers || answers == kAlwaysCovers || answers == kOval;
  EXPECT_EQ(shape, oval ? 1 : 0) << "shape";
  EXPECT_EQ(shapeSeeThrough, shape) << "shape with colour 1 transparent";
  EXPECT_EQ(covers, coversSet ? 1 : 0) << "covers with both colours";
  EXPECT_EQ(coversSeeThrough, answers == kAlwaysCovers ? 1 : 0) << "covers with colour 1 transparent";
  // Of the kinds that get this far, only kSystemRect expects the system look.
  EXPECT_EQ(IProcImageMsg18(image), answers == kSystemRect ? kPiccSystemLook : kPiccClassic) << "style";
  // Preset to -1 because two of the expected sides are 0: a side left unwritten would otherwise go
  // unnoticed.
  Rect natural{-1, -1, -1, -1};
  EXPECT_EQ(IGetRect(image, &natural), 0);
  EXPECT_EQ(natural.top, 0);
  EXPECT_EQ(natural.left, 0);
  EXPECT_EQ(natural.bottom, 32);
  EXPECT_EQ(natural.right, 32);
}

TEST_F(CtrlImageRunsTest, FirstAndLastImageOfEachRun) {
  // The index the coming row must start with; the table begins at image 9.
  int32 next = 9;
  for (const TableRun &run : kRuns) {
    // After the row 9 to 20 the next value is 21, which the second row has to start with. A gap or
    // an overlap ends the test here, as every later row would be out of step too.
    ASSERT_EQ(run.firstIndex, next) << "the runs follow each other";
    ASSERT_LE(run.firstIndex, run.lastIndex);
    CheckImage(run.firstIndex, run.proc, run.firstParam, run.answers);
    // For a run of one image this repeats the check above on the same image.
    CheckImage(run.lastIndex, run.proc, run.lastParam, run.answers);
    next = run.lastIndex + 1;
  }
  // The check inside the loop cannot notice rows missing at the end of the table. The last row
  // ends at 688, which leaves 689 here.
  EXPECT_EQ(next, 689) << "the runs end with image 688";
}

}  // namespace ctrl_image_runs_test
