// Activation of compiled code for a data space: header and trailer words,
// patched routine words and relocated words; the view the code runs from
// becomes executable only at activation and is never writable; the code,
// called through the clump-call thunk, runs and keeps the caller's
// registers. Wrong tags are reported and activation goes on; every bad
// block of the fixture tool, with guard pages on both sides, marks the VI
// and writes nothing outside the block. Words are checked at offsets
// written by hand from the block's and the data space's layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/support/bad_code_blocks.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/page_access.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi.h"

extern "C" uInt32 call_clump_with_marks(uintptr_t code, QE *element, UPtr dataSpace, ExecCtx *ctx, uInt32 kept[4]);

namespace {

constexpr uInt32 kTypeMapWord = 0x5EED0004;  // stands for the data space's type-map handle

// A data space of the 336-byte header and three I32s, with the words that
// activation reads written at their offsets: type map at 4, VI at 12,
// "DATA" at 24.
struct DataSpace {
  alignas(16) uInt8 bytes[348] = {};
  explicit DataSpace(VI *vi) {
    std::memcpy(bytes + 4, &kTypeMapWord, 4);
    std::memcpy(bytes + 12, &vi, 4);
    std::memcpy(bytes + 24, "DATA", 4);
  }
  uInt32 Word(size_t at) const {
    uInt32 w;
    std::memcpy(&w, bytes + at, 4);
    return w;
  }
  QE *Root() { return reinterpret_cast<QE *>(bytes + 160); }
};

uInt32 CodeWord(const VICode *code, uInt32 at) {
  uInt32 w;
  std::memcpy(&w, code->writable + at, 4);
  return w;
}

uInt32 AddressOf(const void *p) { return uInt32(uintptr_t(p)); }

class CodeActivateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void TearDown() override {
    for (VICode *code : codes_) DisposeVICode(code);
  }
  VICode *Load(const Bytes &block) {
    VICode *code = nullptr;
    EXPECT_EQ(NewVICode(block.data(), block.size(), &code), kErrNone);
    if (code) codes_.push_back(code);
    return code;
  }
  std::vector<VICode *> codes_;
};

bool Executable(const void *at) {
  bool w = true, x = false;
  return PageAccess(at, &w, &x) && x && !w;
}
bool WritableOnly(const void *at) {
  bool w = false, x = true;
  return PageAccess(at, &w, &x) && w && !x;
}

TEST_F(CodeActivateTest, FillsHeaderAndTrailerPatchesTheCodeAndRunsIt) {
  const vifix::CodeBuilder builder = vifix::Slot631Code();
  const Bytes block = builder.Build();
  VICode *code = Load(block);
  ASSERT_NE(code, nullptr);
  ASSERT_EQ(code->length, block.size());
  EXPECT_TRUE(WritableOnly(code->writable));
  bool w = true, x = true;
  ASSERT_TRUE(PageAccess(reinterpret_cast<void *>(code->address), &w, &x));
  EXPECT_FALSE(w || x) << "the view the code runs from is read-only until activation";

  VI vi;
  DataSpace ds(&vi);
  CodeActivate(code, ds.bytes);
  EXPECT_EQ(vi.viFlags, 0u);

  const uInt32 at = uInt32(code->address);
  EXPECT_EQ(CodeWord(code, 12), at) << "self";
  EXPECT_EQ(CodeWord(code, 24), AddressOf(&vi));
  const uInt32 trailer = CodeWord(code, 28);
  EXPECT_EQ(std::memcmp(code->writable + trailer, "CODE", 4), 0);
  EXPECT_EQ(CodeWord(code, trailer + 4), AddressOf(&vi));
  EXPECT_EQ(CodeWord(code, trailer + 8), AddressOf(RunTimeRoutineTable()));
  EXPECT_EQ(CodeWord(code, trailer + 12), kTypeMapWord);
  EXPECT_EQ(CodeWord(code, trailer + 16), trailer);

  // The clump: E8 rel32 at +0, mov [ebp+336], eax; B9 imm32 at +11; call
  // ecx; mov [ebp+340], eax; C7 85 58 01 00 00 imm32 at +24.
  const uInt32 clump = builder.LabelOffset("clump");
  const uInt32 routine = AddressOf(reinterpret_cast<void *>(&NotSupportedRoutine));
  EXPECT_EQ(CodeWord(code, clump + 1), routine - (at + clump + 5)) << "call rel32";
  EXPECT_EQ(CodeWord(code, clump + 12), routine) << "mov ecx, imm32";
  EXPECT_EQ(CodeWord(code, clump + 30), at + clump) << "the relocated word";
  // Patch list: two routine entries, then the relocation block's base.
  EXPECT_EQ(CodeWord(code, CodeWord(code, 8) + 16), at);

  EXPECT_TRUE(Executable(reinterpret_cast<void *>(code->address)));
  EXPECT_TRUE(WritableOnly(code->writable));
  // What was written through one view is what runs in the other.
  EXPECT_EQ(std::memcmp(code->writable, reinterpret_cast<void *>(code->address), code->length), 0);

  ExecCtx ctx{};
  uInt32 kept[4] = {};
  EXPECT_EQ(call_clump_with_marks(at + clump, ds.Root(), ds.bytes, &ctx, kept), 0u);
  EXPECT_EQ(ds.Word(336), 53u);
  EXPECT_EQ(ds.Word(340), 53u);
  EXPECT_EQ(ds.Word(344), at + clump);
  EXPECT_EQ(kept[0], 0x11111111u) << "EBX";
  EXPECT_EQ(kept[1], 0x22222222u) << "ESI";
  EXPECT_EQ(kept[2], 0x33333333u) << "EDI";
  EXPECT_EQ(kept[3], 0x44444444u) << "EBP";
}

TEST_F(CodeActivateTest, WritingTheViewTheCodeRunsFromFaults) {
  GTEST_FLAG_SET(death_test_style, "fast");
  VICode *code = Load(vifix::Slot631Code().Build());
  ASSERT_NE(code, nullptr);
  VI vi;
  DataSpace ds(&vi);
  CodeActivate(code, ds.bytes);
  volatile uInt8 *running = reinterpret_cast<uInt8 *>(code->address);
  EXPECT_DEATH(running[0] = 0x90, "");
}

TEST_F(CodeActivateTest, WrongTagsAreReportedAndActivationGoesOn) {
  const struct {
    const char *what;
    uInt32 word;  // 0: none
    bool inTrailer;
    const char *message;
    bool trailerFilled;
  } cases[] = {
      {"entry tag", 20, false, "CodeEntry has wrong verifirer", false},
      {"end tag", 0, true, "CodeEnd has wrong verifier", false},
      {"trailer's copy of its offset", 16, true, "CodeEnd does not look right!", true},
  };
  for (const auto &c : cases) {
    Bytes block = vifix::Slot631Code().Build();
    uInt32 trailer;
    std::memcpy(&trailer, block.data() + 28, 4);
    block[(c.inTrailer ? trailer : 0) + c.word] ^= 0x01;
    VICode *code = Load(block);
    ASSERT_NE(code, nullptr);
    VI vi;
    DataSpace ds(&vi);
    const std::string out = CaptureDebugOutput([&] { CodeActivate(code, ds.bytes); });
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(vi.viFlags, 0u) << c.what;
    EXPECT_EQ(CodeWord(code, 12), uInt32(code->address)) << c.what;
    EXPECT_EQ(CodeWord(code, trailer + 4), c.trailerFilled ? AddressOf(&vi) : 0u) << c.what;
    EXPECT_EQ(CodeWord(code, CodeWord(code, 8) + 16), uInt32(code->address)) << c.what << ": the code is patched";
    EXPECT_TRUE(Executable(reinterpret_cast<void *>(code->address))) << c.what;
  }
}

TEST_F(CodeActivateTest, CodeOfAVIWithoutRunnableCodeIsNotPatched) {
  const vifix::CodeBuilder builder = vifix::Slot631Code();
  VICode *code = Load(builder.Build());
  ASSERT_NE(code, nullptr);
  VI vi;
  vi.viFlags = 0x10000;
  DataSpace ds(&vi);
  CodeActivate(code, ds.bytes);
  EXPECT_EQ(vi.viFlags, 0x10000u);
  EXPECT_EQ(CodeWord(code, builder.LabelOffset("clump") + 12), 0u) << "the routine word stays open";
  EXPECT_EQ(CodeWord(code, 12), uInt32(code->address));
}

// What activation reports for each bad block of the fixture tool.
const std::map<std::string, std::string> kBadBlockReports = {
    {"routine word straddling the block's end", "zrcore patch out of range: ofst=0x49"},
    {"routine word just past the block", "zrcore patch out of range: ofst=0x4C"},
    {"routine word at a negative offset", "zrcore patch out of range: ofst=0xFFFFFFFC"},
    {"routine word at the largest offset", "zrcore patch out of range: ofst=0x7FFFFFFF"},
    {"slot 777, one past the table", "zrcore index out of range: idx=777"},
    {"slot -2", "zrcore index out of range: idx=-2"},
    {"the most negative slot", "zrcore index out of range: idx=-2147483648"},
    {"empty slot 30", "zrcore no routine in slot: idx=30"},
    {"empty slot 692", "zrcore no routine in slot: idx=692"},
    {"slot 702, not built yet", "zrcore no routine in slot: idx=702"},
    {"relocated word straddling the block's end", "zrcore patch out of range: ofst=0x52"},
    {"relocated word in a page past the block", "zrcore patch out of range: ofst=0x10020"},
    {"relocation pages past the block", "zrcore patch list out of range: ofst=0x28"},
    {"relocation offsets past the block", "zrcore patch list out of range: ofst=0x28"},
    {"patch list past the block", "zrcore patch list out of range: ofst=0x5C"},
    {"patch list straddling the block's end", "zrcore patch list out of range: ofst=0x50"},
    {"patch list without its end", "zrcore patch list out of range: ofst=0x48"},
    {"trailer past the block", "zrcore code trailer out of range: ofst=0x54"},
    {"trailer straddling the block's end", "zrcore code trailer out of range: ofst=0x4A"},
    {"trailer at an offset that wraps", "zrcore code trailer out of range: ofst=0xFFFFFFF0"},
    {"block shorter than its header", "zrcore code header out of range: len=0x10"},
};

// Each bad block twice: in a buffer between guard pages (the block runs
// where it lies) and in code memory, whose executable view must stay
// read-only.
TEST_F(CodeActivateTest, EveryBadBlockMarksTheVIAndNothingOutsideIsWritten) {
  for (const vifix::BadCodeBlock &bad : vifix::BadCodeBlocks()) {
    SCOPED_TRACE(bad.what);
    {
      GuardedBuffer buffer(bad.bytes, bad.bytes.size());
      VICode view{uintptr_t(buffer.data()), buffer.data(), uInt32(bad.bytes.size()), 0};
      VI vi;
      DataSpace ds(&vi);
      const std::string out = CaptureDebugOutput([&] { CodeActivate(&view, ds.bytes); });
      EXPECT_EQ(vi.viFlags, 0x90000u);
      EXPECT_TRUE(buffer.SurroundingsUnchanged());
      const auto report = kBadBlockReports.find(bad.what);
      ASSERT_NE(report, kBadBlockReports.end()) << "no report listed for this block";
      EXPECT_NE(out.find(report->second), std::string::npos) << out;
    }
    VICode *code = Load(bad.bytes);
    ASSERT_NE(code, nullptr);
    VI vi;
    DataSpace ds(&vi);
    (void)CaptureDebugOutput([&] { CodeActivate(code, ds.bytes); });
    EXPECT_EQ(vi.viFlags, 0x90000u);
    bool w = true, x = true;
    ASSERT_TRUE(PageAccess(reinterpret_cast<void *>(code->address), &w, &x));
    EXPECT_FALSE(w || x) << "the code must not become executable";
  }
}

TEST_F(CodeActivateTest, SlotsOfOperationsNotOfferedAnswer53Silently) {
  for (int32 slot = 631; slot <= 633; ++slot) {
    auto routine = reinterpret_cast<int32 (*)(void)>(RunTimeRoutineTable()[slot]);
    ASSERT_NE(routine, nullptr) << slot;
    int32 result = 0;
    const std::string out = CaptureDebugOutput([&] { result = routine(); });
    EXPECT_EQ(result, 53) << slot;
    EXPECT_EQ(out, "") << slot;
  }
}

TEST_F(CodeActivateTest, EmptyAndOversizedBlocksAreRefusedAtLoading) {
  const uInt8 byte = 0;
  VICode *code = reinterpret_cast<VICode *>(1);
  EXPECT_EQ(NewVICode(&byte, 0, &code), kErrBadData);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(NewVICode(&byte, kMaxCodeBlockBytes + 1, &code), kErrBadData);
  EXPECT_EQ(code, nullptr);
}

}  // namespace
