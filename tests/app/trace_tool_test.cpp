// The trace tool's switches: an outside tool turns VI tracing on with a
// hook and off with null, with the tracing configuration that
// "EventLogging.EnableVITracing" fixes when it is set, or that the tool
// gives otherwise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/event_logging.h"
#include "app/shell/trace_tool.h"

namespace {

class TraceToolTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "tracetest");
  }
  void TearDown() override {
    TraceToolFinish();
    UsePrefs("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
  }
  void StartWith(const std::string &lines) {
    const std::string path = folder_ + "/trace.ini";
    WriteFile(path, "[tracetest]\n" + lines);
    UsePrefs(path);
    ASSERT_EQ(TraceToolInit(), kErrNone);
  }
  static void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }

 private:
  std::string folder_;
  char savedName_[256];
};

TEST_F(TraceToolTest, TheHookStatesWithAndWithoutTheConfigurationKey) {
  const struct {
    const char *what;
    const char *lines;
    Bool32 fromFile;
    int32 configuration;  // after the tool asked for 5
  } cases[] = {
      {"key missing: the tool configures", "", 0, 5},
      {"key on: the file configures", "EventLogging.EnableVITracing=True\n", 1, 1},
      {"key off: the file configures", "EventLogging.EnableVITracing=False\n", 1, 0},
  };
  int hookA = 0, hookB = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    StartWith(c.lines);
    EXPECT_EQ(TraceToolSnapshot().fromFile, c.fromFile);
    EXPECT_EQ(TraceToolConfigure(5), c.fromFile);
    EXPECT_EQ(TraceToolSnapshot().configuration, c.configuration);
    EXPECT_EQ(EventLoggingVITracing(), 0);

    // On with a hook: the configuration becomes current and is answered.
    EXPECT_EQ(TraceToolEnableLogging(&hookA), intptr_t(c.configuration));
    EXPECT_EQ(EventLoggingVITracing(), 1);
    EXPECT_EQ(TraceToolSnapshot().hook, &hookA);
    EXPECT_EQ(TraceToolSnapshot().current, c.configuration);
    // Another hook while on: the one it replaces is answered.
    EXPECT_EQ(TraceToolEnableLogging(&hookB), reinterpret_cast<intptr_t>(&hookA));
    EXPECT_EQ(TraceToolSnapshot().hook, &hookB);
    EXPECT_EQ(EventLoggingVITracing(), 1);
    EXPECT_EQ(TraceToolEnableDetailedLogging(7), 1);
    EXPECT_EQ(TraceToolSnapshot().detailed, 1);

    // Off with null: 0, detailed tracing and the current configuration
    // cleared; null again while off answers the (null) active hook.
    EXPECT_EQ(TraceToolEnableLogging(nullptr), 0);
    EXPECT_EQ(EventLoggingVITracing(), 0);
    EXPECT_EQ(TraceToolSnapshot().detailed, 0);
    EXPECT_EQ(TraceToolSnapshot().current, 0);
    EXPECT_EQ(TraceToolSnapshot().hook, nullptr);
    EXPECT_EQ(TraceToolEnableLogging(nullptr), 0);
    // The configuration stays for the next tracing.
    EXPECT_EQ(TraceToolEnableLogging(&hookA), intptr_t(c.configuration));
    EXPECT_EQ(TraceToolEnableLogging(nullptr), 0);
    TraceToolFinish();
  }
}

TEST_F(TraceToolTest, DetailedTracingIsAFlag) {
  StartWith("");
  EXPECT_EQ(TraceToolEnableDetailedLogging(0), 0);
  EXPECT_EQ(TraceToolEnableDetailedLogging(-3), 1);
  EXPECT_EQ(TraceToolEnableDetailedLogging(0), 0);
}

// The end of tracing with the engine leaves it off and forgets the hook.
TEST_F(TraceToolTest, FinishingTurnsTracingOff) {
  int hook = 0;
  StartWith("");
  EXPECT_EQ(TraceToolEnableLogging(&hook), 0);
  TraceToolFinish();
  EXPECT_EQ(EventLoggingVITracing(), 0);
  EXPECT_EQ(TraceToolSnapshot().hook, nullptr);
}

}  // namespace
