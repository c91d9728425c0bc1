// Patching of compiled code on plain buffers, the code running where it
// lies: routine words after a mov-immediate opcode get the routine's
// address and others a rel32 displacement, relocated words move with the
// code (also in the second 64 KB page, also when patched again after a
// move), an empty list changes nothing, and a slot past the table is
// reported and leaves its word alone. Patch lists are written by hand,
// little-endian words, from the block's format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/codegen_target.h"
#include "zr/compiled_code.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi_data_space.h"

namespace {

class CodePatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { GCompile()->error = 0; }
};

void Put(std::vector<uInt8> &code, size_t at, uInt32 v) { std::memcpy(code.data() + at, &v, 4); }
uInt32 Get(const std::vector<uInt8> &code, size_t at) {
  uInt32 v;
  std::memcpy(&v, code.data() + at, 4);
  return v;
}
uInt32 Address(const std::vector<uInt8> &code) { return uInt32(uintptr_t(code.data())); }
uInt32 Routine(int32 slot) { return uInt32(uintptr_t(RunTimeRoutineTable()[slot])); }

constexpr size_t kList = 0x80;  // where the tests put their patch lists

TEST_F(CodePatchTest, ARoutineWordGetsTheAddressAfterAMovImmediateAndTheDisplacementOtherwise) {
  const struct {
    uInt8 opcode;
    bool absolute;
  } cases[] = {{0xB9, true}, {0xB8, true}, {0xBF, true}, {0xE8, false}, {0xE9, false}, {0xC0, false}};
  for (const auto &c : cases) {
    std::vector<uInt8> code(0xC0, 0);
    code[0x3F] = c.opcode;
    Put(code, kList, 0x40);  // {0x40, 5}, then the end
    Put(code, kList + 4, 5);
    ASSERT_EQ(PatchCode(code.data() + kList, code.data(), int32(code.size())), 0);
    const uInt32 expected = c.absolute ? Routine(5) : Routine(5) - (Address(code) + 0x44);
    EXPECT_EQ(Get(code, 0x40), expected) << "opcode 0x" << std::hex << int(c.opcode);
  }
}

TEST_F(CodePatchTest, RelocatedWordsGetTheCodeAddressAndLaterOnlyTheDistanceMoved) {
  std::vector<uInt8> code(0xC0, 0);
  Put(code, 0x20, 0x30);  // offsets in the block: targets 0x30 and 0x34
  Put(code, 0x28, 0x34);
  // {base 1, -1, 1 page: 2 offsets 0x20 and 0x28}: w = 4 halves, 16 bytes.
  const uInt8 list[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 2, 0, 0x20, 0, 0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(code.data() + kList, list, sizeof list);
  ASSERT_EQ(PatchCode(code.data() + kList, code.data(), int32(code.size())), 0);
  const uInt32 at = Address(code);
  EXPECT_EQ(Get(code, 0x20), at + 0x30);
  EXPECT_EQ(Get(code, 0x28), at + 0x34);
  EXPECT_EQ(Get(code, kList), at) << "the base records where the code runs";
  EXPECT_EQ(Get(code, 0x24), 0u) << "a word not listed";

  // The same bytes now run 0x1000 further on.
  ASSERT_EQ(PatchCodeViews(code.data(), at + 0x1000, uInt32(code.size()), kList), 0);
  EXPECT_EQ(Get(code, 0x20), at + 0x1030);
  EXPECT_EQ(Get(code, 0x28), at + 0x1034);
  EXPECT_EQ(Get(code, kList), at + 0x1000);
}

TEST_F(CodePatchTest, OffsetsOfTheSecondPageAreFromItsStart) {
  std::vector<uInt8> code(65536 + 0x100, 0);
  Put(code, 8, 0x11);
  Put(code, 65536 + 8, 0x22);
  // {1, -1, 2 pages: none in page 0, one in page 1 at 8}: w = 4, 16 bytes.
  const uInt8 list[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const size_t at = 65536 + 0x40;
  std::memcpy(code.data() + at, list, sizeof list);
  ASSERT_EQ(PatchCode(code.data() + at, code.data(), int32(code.size())), 0);
  EXPECT_EQ(Get(code, 8), 0x11u);
  EXPECT_EQ(Get(code, 65536 + 8), Address(code) + 0x22);
}

TEST_F(CodePatchTest, AListOfOnlyItsEndChangesNothing) {
  std::vector<uInt8> code(0xC0, 0x5A);
  std::memset(code.data() + kList, 0, 8);
  const std::vector<uInt8> before = code;
  EXPECT_EQ(PatchCode(code.data() + kList, code.data(), int32(code.size())), 0);
  EXPECT_EQ(code, before);
  EXPECT_EQ(GCompile()->error, 0);
}

TEST_F(CodePatchTest, ASlotPastTheTableIsReportedAndItsWordLeftAlone) {
  std::vector<uInt8> code(0xC0, 0);
  code[0x3F] = 0xE8;
  Put(code, 0x40, 0xA5A5A5A5);
  Put(code, kList, 0x40);  // {0x40, 777}, {0x48, 5}, end
  Put(code, kList + 4, 777);
  Put(code, kList + 8, 0x48);
  Put(code, kList + 12, 5);
  int32 result = -1;
  const std::string out =
      CaptureDebugOutput([&] { result = PatchCode(code.data() + kList, code.data(), int32(code.size())); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Get(code, 0x40), 0xA5A5A5A5u);
  EXPECT_EQ(Get(code, 0x48), Routine(5) - (Address(code) + 0x4C)) << "the entries after it are applied";
  EXPECT_NE(out.find("Compiler error.  Report this problem to Marlix Tech Support."), std::string::npos) << out;
  EXPECT_NE(out.find("zrcore index out of range: idx=777"), std::string::npos) << out;
  EXPECT_EQ(GCompile()->error, kCompilerErrorReported);
}

TEST_F(CodePatchTest, AListThatDoesNotStartInTheBlockIsRefused) {
  std::vector<uInt8> bytes(0x60, 0);  // the block from 0x10 to 0x50
  UPtr code = bytes.data() + 0x10;
  EXPECT_EQ(PatchCode(code + 0x40, code, 0x40), 1);
  EXPECT_EQ(PatchCode(code - 8, code, 0x40), 1);
  EXPECT_EQ(PatchCode(code, code, -1), 1);
  EXPECT_EQ(bytes, std::vector<uInt8>(0x60, 0));
}

}  // namespace
