// The code generator's settings read at start-up: the cache alignment from
// "i386_CacheAlign", which aligned ('FAKE') buffers then use; and the
// compiler-error alert with the engine's alert switch.
#include <string>

#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/codegen_target.h"
#include "zr/data_space.h"
#include "zr/editor.h"
#include "zr/vi_data_space.h"

namespace {
// Start-up is run on one configuration line at a time, and the target record it leaves is checked;
// a buffer is then allocated to see the cache alignment take effect. Other tests cover shut-down
// and the compiler-error alert. The target record outlives a test, so the fixture copies it after
// the base set-up and puts it back before the base tear-down.
class CodeGenSettingsTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    saved_ = *CurrentCodeGenTarget();
  }
  void TearDown() override {
    *CurrentCodeGenTarget() = saved_;
    ExecTest::TearDown();
  }

 private:
  CodeGenTarget saved_;
};

TEST_F(CodeGenSettingsTest, StartUpReadsTheCacheAlignmentThatAlignedBuffersUse) {
  const struct {
    const char *line;
    int32 align;
  } cases[] = {
      {"", 64},
      {"i386_CacheAlign=32\n", 32},
      {"i386_CacheAlign=4096\n", 4096},
      {"i386_CacheAlign=0\n", 0},
      {"i386_CacheAlign=48\n", 64},  // not a power of two
      {"i386_CacheAlign=-64\n", 64},
      {"i386_CacheAlign=8192\n", 64},  // more than a buffer may waste
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    UseConfig(c.line);
    // These starting values differ from the expected ones, so a field that start-up left alone
    // would show: no case expects 16, and maxAlign and targetFlags must go from 4 and 3 to 1 and
    // 0.
    CurrentCodeGenTarget()->cacheAlign = 16;
    CurrentCodeGenTarget()->maxAlign = 4;
    CurrentCodeGenTarget()->targetFlags = 3;
    InitCodeGenSettings(1);
    const CodeGenTarget *target = CurrentCodeGenTarget();
    EXPECT_EQ(target->cacheAlign, c.align);
    EXPECT_EQ(target->maxAlign, 1);
    EXPECT_EQ(target->targetFlags, 0);
    EXPECT_STREQ(target->processor, "i386");
    DSHdr *buffer = NewDSHdrHandle(100);
    ASSERT_NE(buffer, nullptr);
    // A setting of 0 is accepted, but the buffer then records 1. The address check is skipped for
    // it, since the remainder by 0 is undefined.
    EXPECT_EQ(buffer->alignment, c.align ? c.align : 1);
    if (c.align) {
      EXPECT_EQ(uintptr_t(buffer->data) % uintptr_t(c.align), 0u);
    }
    EXPECT_EQ(DSHdrDispose(buffer), kErrNone);
  }
}

TEST_F(CodeGenSettingsTest, ShutDownLeavesTheSettings) {
  UseConfig("i386_CacheAlign=32\n");
  CurrentCodeGenTarget()->cacheAlign = 16;
  InitCodeGenSettings(0);
  EXPECT_EQ(CurrentCodeGenTarget()->cacheAlign, 16);
}

TEST_F(CodeGenSettingsTest, TheCompilerErrorAlertIsShownUnlessAlertsAreSuppressed) {
  for (bool suppressed : {false, true}) {
    SCOPED_TRACE(suppressed ? "suppressed" : "shown");
    ASSERT_EQ(AcquireGCompile(), kErrNone);
    // The switch answers its former value, which is kept for the way back; the second call shows
    // that the alert left the switch alone.
    const bool before = SetErrorAlertsSuppressed(suppressed);
    const std::string out = CaptureDebugOutput([] { CompilerErrorAlert("bad patch at 0x%lx", 0x2A); });
    EXPECT_EQ(SetErrorAlertsSuppressed(before), suppressed);
    const bool shown = out.find("WAlert: Compiler error.  Report this problem to Marlix Tech Support.") !=
                       std::string::npos;
    EXPECT_EQ(shown, !suppressed) << out;
    if (!suppressed) {
      EXPECT_NE(out.find("bad patch at 0x2A"), std::string::npos) << out;
    }
    EXPECT_TRUE(GCompile()->error & kCompilerErrorReported) << "marked in either case";
    ReleaseGCompile();
  }
}
}  // namespace
