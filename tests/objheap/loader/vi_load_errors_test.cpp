// LoadInstrument on damaged VI files: one file per load error, each of
// which must end with status 0, the error's MgErr, no VI listed or
// published, the memory zones as they were and the file closed exactly
// once; allocation failures anywhere in a load end the same way.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/descriptor_builder.h"
#include "fixtures/flat_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder_heaps.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "tests/support/fault_sweep.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/vi_search_path.h"

namespace {

using vifix::LinkInfoBytes;
using vifix::LinkSection;
using vifix::VIBuilder;
using vifix::VISettings;

constexpr uint8_t kI32 = 0x03;
const Bytes kViLoadErrorsEmptyPane = {0x00, 0x06, 0x00, 0x50, 0x00, 0x00};

Bytes Owner(const std::string &cls, const std::string &name) { return LinkInfoBytes({LinkSection{cls, name, {}, {}}}); }

VISettings NeedsCompiling() {
  VISettings s;
  s.instrState = vifix::kCompileNeeded;
  return s;
}

// A VI like min.vi.
VIBuilder Minimal() {
  VIBuilder vi;
  vi.Settings(NeedsCompiling()).ConnectorPane(kViLoadErrorsEmptyPane).VILinks(Owner("ZRIN", "bad.vi"));
  return vi;
}

// The data space after the header: `stored` I32 values with defaults of
// their own (5 each).
vifix::DataSpaceBuilder StoredI32s(int stored) {
  vifix::DataSpaceBuilder dataSpace;
  dataSpace.Element(tdb::Opaque(336, 4));
  for (int i = 0; i < stored; ++i) dataSpace.Default(tdb::Scalar(kI32), flat::Builder().I32(5).Done());
  return dataSpace;
}

// A VI with a data space of one I32 after the header, its default data,
// code and 'LIds'.
VIBuilder WithDataSpace() {
  VIBuilder vi;
  vi.Settings(VISettings())
      .ConnectorPane(kViLoadErrorsEmptyPane)
      .DataSpace(StoredI32s(1))
      .Code(vifix::ReturnZeroCode().Build())
      .VILinks(Owner("ZRIN", "bad.vi"))
      .DataSpaceLinks(Owner("VIDS", "bad.vi"));
  return vi;
}

Bytes WithVersion(uint32_t version) {
  VISettings s = NeedsCompiling();
  s.fileVersion = version;
  return Minimal().Settings(s).Build();
}

// A polymorphic VI with the connector pane given: its type reference is
// read from the pane's first element.
Bytes PolymorphicWithPane(const Bytes &pane) {
  VISettings s = NeedsCompiling();
  s.viFlags2 = kVI2Polymorphic;
  return Minimal().Settings(s).ConnectorPane(pane).Build();
}

Bytes CodeForPlatform(const char *platform) {
  Bytes code = vifix::ReturnZeroCode().Build();
  std::copy(platform, platform + 4, code.begin() + 4);
  return code;
}

// A VI like min-panel.vi, loaded with its panel heap.
VIBuilder WithPanel() {
  VIBuilder vi = Minimal();
  vi.PanelHeap(vifix::FrontPanelHeap(1))
      .PanelLinks(Owner("FPHP", "bad.vi"))
      .TypeHeap(vifix::TypeHeap({tdb::Scalar(kI32).Stored()}));
  return vi;
}

struct Case {
  const char *what;
  std::function<Bytes()> file;
  int32 loadError;
  uInt32 flags = 0;
};

const Case kCases[] = {
    {"no code, not marked as needing compiling", [] { return Minimal().Settings(VISettings()).Build(); }, 1},
    {"no panel links", [] { return WithPanel().Without("LIfp").Build(); }, 2, kLoadPanelHeap},
    {"no panel heap", [] { return WithPanel().Without("FPHP").Build(); }, 3, kLoadPanelHeap},
    {"no settings", [] { return Minimal().Without("ZRSR").Build(); }, 8},
    {"settings shorter than their fields",
     [] { return Minimal().Without("ZRSR").Raw("ZRSR", Bytes{0x07, 0x15, 0x80, 0x01, 0, 0, 0, 0}).Build(); }, 8},
    {"saved by a newer engine", [] { return WithVersion(0x07200000); }, 9},
    {"saved by a newer engine that does not admit this one",
     [] {
       VISettings s = NeedsCompiling();
       s.fileVersion = 0x07200000;
       return Minimal().Settings(s).AdmitsVersion(0x07190000).Build();
     },
     9},
    {"saved by an engine older than the oldest readable", [] { return WithVersion(0x03000000); }, 10},
    {"no connector pane", [] { return Minimal().Without("CPTM").Build(); }, 12},
    {"a connector pane that is no descriptor",
     [] { return Minimal().ConnectorPane(Bytes{0x00, 0x07, 0x00, 0x50, 0x00, 0x00, 0x00}).Build(); }, 12},
    // Sound descriptors each, but none has a first element whose word at
    // byte 4 lies inside it.
    {"a polymorphic VI whose connector pane holds no element",
     [] { return PolymorphicWithPane(kViLoadErrorsEmptyPane); }, 12},
    {"a polymorphic VI whose connector pane is a scalar",
     [] { return PolymorphicWithPane(Bytes{0x00, 0x04, 0x00, 0x03}); }, 12},
    {"a polymorphic VI whose connector pane is a named scalar",
     [] { return PolymorphicWithPane(Bytes{0x00, 0x0E, 0x00, 0xF1, 0, 0, 0, 0, 0x01, 'x', 0x00, 0x04, 0x00, 0x03}); },
     12},
    {"a polymorphic VI whose first element ends before its word at byte 4",
     [] { return PolymorphicWithPane(Bytes{0x00, 0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03}); }, 12},
    {"a data-space map announced but missing",
     [] { return Minimal().ExplicitPresence(vifix::kHasDataSpaceMap).Build(); }, 14},
    {"a data-space header that is neither 336 bytes nor opaque",
     [] { return WithDataSpace().DataSpaceMap(tdb::Cluster({tdb::Scalar(kI32), tdb::Scalar(kI32)}).Stored()).Build(); },
     14},
    {"a data-space map that is no descriptor",
     [] { return WithDataSpace().DataSpaceMap(Bytes{0x00, 0x02}).Build(); }, 14},
    {"no default data", [] { return WithDataSpace().Without("DFDS").Build(); }, 15},
    {"default data that ends before a stored value",
     [] { return WithDataSpace().DataSpace(StoredI32s(3)).DefaultData(Bytes(4, 0)).Build(); }, 15},
    {"no data-space links", [] { return WithDataSpace().Without("LIds").Build(); }, 16},
    {"no subVI links", [] { return Minimal().Without("LIvi").Build(); }, 17},
    {"subVI links that do not read", [] { return Minimal().VILinks(Bytes{0x00, 0x01, 'Z', 'R'}).Build(); }, 17},
    {"code for another processor", [] { return WithDataSpace().Code(CodeForPlatform("ppc ")).Build(); }, 22},
    {"code shorter than its header", [] { return WithDataSpace().Code(Bytes(20, 0)).Build(); }, 22},
    {"a binding list announced but missing",
     [] { return Minimal().ExplicitPresence(vifix::kHasBindingList).Build(); }, 32},
};

class VILoadErrorTest : public VILoadTest {
 protected:
  // Loads the file twice (the first load fills what the engine caches
  // once) and checks what every failed load must leave. prepare runs
  // before each load.
  void ExpectFailure(const Case &c, const std::function<void()> &prepare = [] {}) {
    prepare();
    VI *vi = nullptr;
    (void)LoadBytes("bad.vi", c.file(), kLoadNoAlert | c.flags, &vi, nullptr);
    const Opened o = OpenForLoad("bad.vi", c.file());
    prepare();
    const LiveMemory before = ReadLiveMemory();
    vi = reinterpret_cast<VI *>(1);
    MgErr err = 0;
    closes_ = 0;
    EXPECT_EQ(LoadOpened(o, "bad.vi", kLoadNoAlert | c.flags, &vi, &err), kLoadStatusFailed) << c.what;
    EXPECT_EQ(vi, nullptr) << c.what;
    EXPECT_EQ(err, LoadErrorToMgErr(c.loadError)) << c.what;
    EXPECT_EQ(TestSetHead(), nullptr) << c.what;
    const std::vector<uInt8> name = PStrOf("bad.vi");
    EXPECT_EQ(FindLinkObj(name.data(), kLinkVI, nullptr), nullptr) << c.what;
    EXPECT_EQ(FindLinkObj(name.data(), kLinkPanelHeap, nullptr), nullptr) << c.what;
    EXPECT_EQ(FindLinkObj(name.data(), kLinkDataSpace, nullptr), nullptr) << c.what;
    EXPECT_EQ(closes_, 1) << c.what;
    SweepLinkerNames();
    EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "") << c.what;
  }
};

TEST_F(VILoadErrorTest, EachLoadErrorTearsDownWhatWasBuilt) {
  for (const Case &c : kCases) ExpectFailure(c);
}

TEST_F(VILoadErrorTest, LoadErrorsMapToTheirMgErr) {
  const std::pair<int32, MgErr> cases[] = {{0, 0},       {1, 1124},  {8, 1124}, {9, 1125},
                                           {10, 1126},   {23, 2},    {32, 1124}, {33, 1124}};
  for (const auto &[loadError, mgErr] : cases) EXPECT_EQ(LoadErrorToMgErr(loadError), mgErr) << loadError;
}

// A function public whose address is not bound: the data space that
// refers to it cannot run. The failed VI's teardown releases the function
// with its last client.
TEST_F(VILoadErrorTest, AnUnboundFunctionOfTheDataSpaceFailsTheLoad) {
  const std::vector<uInt8> fname = PStrOf("f");
  const auto unboundFunction = [&] {
    UHandle function = DSNewHClr(8);
    ASSERT_NE(function, nullptr);
    LinkObj *pub = nullptr;
    ASSERT_EQ(LinkCreatePublic(function, fname.data(), kLinkFunction, nullptr, nullptr, &pub), kErrNone);
  };
  LinkSection links{"VIDS", "bad.vi", {}, {}};
  links.entries.push_back({"XFun", "f", {336}, {}});
  const Case c{"an unbound function", [&] { return WithDataSpace().DataSpaceLinks(LinkInfoBytes({links})).Build(); },
               21};
  ExpectFailure(c, unboundFunction);
  EXPECT_EQ(FindLinkObj(fname.data(), kLinkFunction, nullptr), nullptr);
}

// The file the load-progress procedure of the test below changes.
Path gChangedFile = nullptr;

// A file written again while its VI loads: the data space's links load a
// library (reported to the load progress, which moves the file's date an
// hour on) before the panel heap is read, which then finds the file newer
// than the date the load recorded.
TEST_F(VILoadErrorTest, AFileChangedWhileItsVILoadsFailsWith28) {
  LinkSection links{"VIDS", "bad.vi", {}, {}};
  links.entries.push_back({"XLib", "nolib.so", {336}, {}});
  const Case c{"a file changed while its VI loads",
               [&] {
                 return WithDataSpace()
                     .DataSpaceLinks(LinkInfoBytes({links}))
                     .PanelHeap(vifix::FrontPanelHeap(1))
                     .PanelLinks(Owner("FPHP", "bad.vi"))
                     .TypeHeap(vifix::TypeHeap({tdb::Scalar(kI32).Stored()}))
                     .Build();
               },
               28, kLoadPanelHeap};
  const auto moveDateOn = [](void *, int32 action, ConstPStr, Path, uInt32 linkClass) -> int32 {
    if (action != kLoadProgressLoading || linkClass != kLinkLibrary) return -1;
    Path file = FEmptyPath(nullptr);
    FileInfo info{};
    EXPECT_EQ(FPathCpy(file, gChangedFile), kErrNone);
    EXPECT_EQ(FGetInfo(file, &info), kErrNone);
    info.modified += 3600;
    EXPECT_EQ(FSetInfo(file, &info), kErrNone);
    FDisposePath(file);
    return -1;
  };
  gChangedFile = P("bad.vi");
  SetAppHasCoreLib(true);
  ASSERT_EQ(SetProgressProc(moveDateOn, nullptr), 1);
  ExpectFailure(c);
  (void)ClearProgressProc();
  gChangedFile = nullptr;
}

TEST_F(VILoadErrorTest, AllocationFailuresEndInAFailedLoadOrALoadedVI) {
  for (const char *fixture : {"min.vi", "callee-ds.vi"}) {
    WriteBytes(fixture, *vifix::Fixture(fixture));
    const Path where = P(fixture);
    const int runs = SweepAllocationFaults(fixture, [&](FaultRun &run) {
      ResRefnum r = 0;
      ASSERT_EQ(ROpenFile(where, 1, &r, nullptr, nullptr), kErrNone);
      Path path = FEmptyPath(nullptr);
      ASSERT_EQ(FPathCpy(path, where), kErrNone);
      const std::vector<uInt8> name = PStrOf(fixture);
      VI *vi = nullptr;
      closes_ = 0;
      const int32 status =
          run([&] { return LoadInstrument(path, kLoadNoAlert, name.data(), r, &vi, 0, nullptr); });
      EXPECT_EQ(closes_, 1);
      if (status == kLoadStatusLoaded) {
        ASSERT_NE(vi, nullptr);
        DisposeInstrument(vi, 1);
      } else {
        EXPECT_EQ(status, kLoadStatusFailed);
        EXPECT_EQ(vi, nullptr);
      }
      EXPECT_EQ(TestSetHead(), nullptr);
      SweepLinkerNames();
    });
    EXPECT_GE(runs, 10) << fixture << ": the load's allocations were swept";
  }
}

}  // namespace
