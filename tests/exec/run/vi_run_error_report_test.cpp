// The error report of a run: its text from string list 313 of the engine's
// resources (the item chosen by what the source names), the built-in text
// for a list item that is missing or converts other arguments than the
// report gives, and no report for a proxy caller or a cancelled run, whose
// run is reset all the same. Without a display the report is one line on
// standard error, also when the run is no debugging one.
#include <string>

#include "fixtures/descriptor_builder.h"
#include "platform/process/debug_output.h"
#include "tests/exec/run/vi_run_fixture.h"
#include "zr/fpdco.h"
#include "zr/linker.h"
#include "zr/memory.h"

namespace {

class RunErrorReportTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=0\n");
  }
  // The engine's resources become one file holding string list 313.
  void UseErrorTexts(const std::vector<std::string> &items) {
    CloseEngineResources();
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const Bytes file = RsrcBuilder().Add("STR#", 313, StringList(items)).Build();
    WriteFile(folder + "/zrapp.rsc", std::string(file.begin(), file.end()));
    Path path = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder.data()), int32(folder.size()), &path), kErrNone);
    ASSERT_EQ(OpenEngineResourcesIn(path), kErrNone);
    FDestroyPath(&path);
  }
};

// A running VI named "Main.vi" with two controllers: 0 whose value type is
// named "Level", 1 without a name.
struct ReportFixture : RunVIFixture {
  uInt8 nameText[9] = "\x07Main.vi";
  LinkerName name{nullptr, 1, nameText};
  UHandle typeMap = nullptr;
  FPDCO controllers[2] = {};

  ReportFixture() : RunVIFixture(kVIStateRunTopLevel) {
    vi.name = &name;
    const auto area = [](const tdb::Desc &value) { return tdb::Cluster({tdb::Cluster({tdb::Scalar(0x03)}), value}); };
    const tdb::Bytes map =
        tdb::Cluster({area(tdb::Scalar(0x0A).Name("Level")), area(tdb::Scalar(0x03))}).Native();
    typeMap = DSNewHandle(map.size());
    std::memcpy(*typeMap, map.data(), map.size());
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    controllers[1].typeIndex = 1;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = controllers;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 2;
    Byte(ZR_DS_RUN_STATE) = 1;
    DSField<int32>(ds, ZR_DS_RUN_COUNT) = 10;
  }
  ~ReportFixture() {
    vi.name = nullptr;
    DSDisposeHandle(typeMap);
  }
  std::string Message(int32 code, int32 source) {
    char text[1024];
    RunErrorMessage(ds, nullptr, code, source, text, int32(sizeof text));
    return text;
  }
};

TEST_F(RunErrorReportTest, TheSourceChoosesTheItemOfTheList) {
  UseErrorTexts({"node: %p error %d of %p", "control: %p error %ld of %p", "named: %p at %p error %d of %p"});
  const struct {
    const char *what;
    int32 source;
    const char *expected;
  } cases[] = {
      {"a named control", 0, "named: Main.vi at Level error 7 of Main.vi"},
      {"a control without a name", -1, "control: Main.vi error 7 of Main.vi"},
      {"a node", 5, "node: Main.vi error 7 of Main.vi"},
      {"no such control", -2, "node: Main.vi error 7 of Main.vi"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ReportFixture f;
    EXPECT_EQ(f.Message(7, c.source), c.expected);
  }
}

TEST_F(RunErrorReportTest, AnItemThatAsksForOtherArgumentsGivesWayToTheBuiltInText) {
  const std::string builtIn = "\"Main.vi\" stopped with error 7 at a node of its diagram (run of \"Main.vi\").";
  const struct {
    const char *what;
    std::vector<std::string> items;
  } cases[] = {
      {"no item 1", {}},
      {"a C string", {"%s error %d of %p"}},
      {"an argument too few", {"%p error %d"}},
      {"an argument too many", {"%p error %d of %p %p"}},
      {"a width", {"%300p error %d of %p"}},
      {"the code where a name goes", {"%d error %p of %p"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    UseErrorTexts(c.items);
    ReportFixture f;
    EXPECT_EQ(f.Message(7, 5), builtIn);
  }
  UseErrorTexts({"100%% %p error %d of %p"});
  ReportFixture f;
  EXPECT_EQ(f.Message(7, 5), "100% Main.vi error 7 of Main.vi") << "a percent sign is no argument";
}

TEST_F(RunErrorReportTest, ProxyCallersAndCancelledRunsAreResetWithoutAReport) {
  UseErrorTexts({"node: %p error %d of %p"});
  const struct {
    const char *what;
    int16 kind;
    int32 code;
    bool shown;
  } cases[] = {
      {"an error", kVIKindTopLevel, 7, true},
      {"a cancelled run", kVIKindTopLevel, 43, false},
      {"a proxy caller", kVIKindProxyCaller, 7, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ReportFixture f;
    f.vi.kind = c.kind;
    bool shown = !c.shown;
    // Trace lines off, as in a run that is not a debugging one: the report
    // must reach standard error all the same, as a line of its own.
    const bool verbose = platform::DebugOutputVerbose();
    platform::DebugOutputSetVerbose(false);
    testing::internal::CaptureStderr();
    shown = ReportRunErrorOnUI(f.ds, nullptr, c.code, 5, 10);
    const std::string out = testing::internal::GetCapturedStderr();
    platform::DebugOutputSetVerbose(verbose);
    const std::string line = "node: Main.vi error " + std::to_string(c.code);
    EXPECT_EQ(out.compare(0, line.size(), line) == 0, c.shown) << out;
    EXPECT_EQ(out.empty(), !c.shown) << out;
    EXPECT_EQ(shown, c.shown) << "the answer says whether the report was shown";
    EXPECT_EQ(f.Root()->kind, kQEKindResetting) << "the run is reset";
  }
}

}  // namespace
