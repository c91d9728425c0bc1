// Loading VIs for the linker: by name (the VI in memory, else its file
// with its subVIs), for references by their class and owner, with the
// load progress able to stop the load or go on without an item, and from
// the application's own library in a built application. The VI files are
// the fixture tool's.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "fixtures/app_file_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "fixtures/vi_library_builder.h"
#include "manager/memory/memory_fault.h"
#include "tests/objheap/code/subr_load_fixture.h"
#include "tests/support/child_process.h"
#include "zr/app_file.h"

namespace {

Bytes FixtureFile(const std::string &name) {
  const std::optional<Bytes> bytes = vifix::Fixture(name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes.value_or(Bytes());
}

class SubrLoadVITest : public SubrLoadTest {
 protected:
  // The VIs a caller names without a path are looked for in the top-level
  // VI's folder ("<topvi>"), which a load by name sets; a load without
  // one looks in the scratch folder.
  void SetUp() override {
    SubrLoadTest::SetUp();
    Path topVI = FMakePath(nullptr, kPathAbsolute, PName("<topvi>").p(), nullptr);
    ASSERT_EQ(SetVISearchPath(&topVI, 1), kErrNone);
    FDestroyPath(&topVI);
    ASSERT_EQ(FSetTopVIDir(PathOf(root_)), kErrNone);
  }
  void TearDown() override {
    EXPECT_EQ(FSetTopVIDir(nullptr), kErrNone);
    SubrLoadTest::TearDown();
  }
  void PutFixture(const std::string &name) { Put(name, FixtureFile(name)); }
  static VI *InMemory(const std::string &name) { return LinkFindVIByName(PName(name).p()); }
  int32 ByName(const std::string &name, Path path, VI **vi, Bool32 *found, int32 flags = 0) {
    MgErr err = kErrNone;
    return LinkLoadVIByName(PName(name).p(), path, vi, flags, found, &err);
  }
  int32 ActionCount(int32 action) const {
    int32 n = 0;
    for (const ProgressCall &call : calls_) n += call.action == action;
    return n;
  }
};

// A VI in memory is returned as it is: no file is looked for, though one
// of that name lies at the path.
TEST_F(SubrLoadVITest, AVIInMemoryIsReturnedWithoutReadingAFile) {
  PutFixture("min.vi");
  VI *here = Make(kVIKindSubVI, "min.vi");
  for (const int32 flags : {0, int32(kLoadNoProgress)}) {
    SCOPED_TRACE(flags);
    ScriptProgress({});
    VI *vi = nullptr;
    Bool32 found = 0;
    EXPECT_EQ(ByName("min.vi", P("min.vi"), &vi, &found, flags), 1);
    EXPECT_EQ(vi, here);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(ActionCount(kLoadProgressLoading), 0) << "nothing was loaded";
    EXPECT_EQ(ActionCount(kLoadProgressSearching), flags ? 0 : 1) << "the running progress is asked once";
    EndProgress();
  }
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"min.vi"});
}

// A VI not in memory is loaded from its file with its subVIs, and is then
// found in memory by the next call.
TEST_F(SubrLoadVITest, AVINotInMemoryIsLoadedWithItsSubVIs) {
  PutFixture("caller.vi");
  PutFixture("callee.vi");
  VI *vi = nullptr;
  Bool32 found = 1;
  ASSERT_EQ(ByName("caller.vi", P("caller.vi"), &vi, &found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(vi, InMemory("caller.vi"));
  VI *callee = InMemory("callee.vi");
  ASSERT_NE(callee, nullptr);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"callee.vi", "caller.vi"})) << "the callee listed first";
  ASSERT_EQ(vi->subVIs.Count(), 1);
  EXPECT_EQ(*vi->subVIs.At(0), callee);
  ASSERT_EQ(callee->callers.Count(), 1);
  EXPECT_EQ(*callee->callers.At(0), vi);
  EXPECT_EQ(vi->viFlags & kVIBadSubVI, 0u) << "not broken";
  EXPECT_EQ(LoadProgressState(), nullptr) << "the progress the call began has ended";
  VI *again = nullptr;
  EXPECT_EQ(ByName("caller.vi", P("caller.vi"), &again, &found), 1);
  EXPECT_EQ(again, vi);
  EXPECT_EQ(found, 1);
}

// Which references load a VI file: a VI or a control for a VI (or for no
// public), a control for a control; a panel heap's reference to a control
// waits for the VI that owns it. A front panel or a data space is never
// loaded on its own, and an unknown class is reported.
TEST_F(SubrLoadVITest, LinkObjLoadByClassAndOwner) {
  PutFixture("callee.vi");
  const struct {
    const char *linkClass;
    const char *publicClass;
    int32 status;
    bool fileLookedFor;
  } cases[] = {
      {"ZRCC", "FPHP", kLoadStatusFailed, false}, {"ZRIN", "FPHP", kLoadStatusFailed, false},
      {"ZRIN", "ZRCC", kLoadStatusFailed, false}, {"ZRPR", "VIDS", kLoadStatusFailed, false},
      {"FPHP", "ZRIN", kLoadStatusFailed, false}, {"VIDS", "VIDS", kLoadStatusFailed, false},
      {"ZRCC", "ZRIN", kLoadStatusSkipped, true},  // looked for, but callee.vi is no control
      {"ZRIN", "ZRIN", kLoadStatusLoaded, true},  {"POLY", "NONE", kLoadStatusLoaded, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.linkClass) + " for " + c.publicClass);
    ScriptProgress({});
    uInt32 linkClass, publicClass;
    std::memcpy(&linkClass, c.linkClass, 4);
    std::memcpy(&publicClass, c.publicClass, 4);
    EXPECT_EQ(LinkObjLoad(PName("callee.vi").p(), linkClass, P("owner.vi"), nullptr, publicClass, nullptr, 0),
              c.status);
    EXPECT_EQ(ActionCount(kLoadProgressLoading), c.fileLookedFor ? 1 : 0);
    VI *callee = InMemory("callee.vi");
    EXPECT_EQ(callee != nullptr, c.status == kLoadStatusLoaded);
    if (callee) {
      Forget(callee);
      (void)RemoveFromTestSet(callee);
      DisposeInstrument(callee, 1);
    }
    EndProgress();
  }
  const std::string log = CaptureDebugOutput([] {
    EXPECT_EQ(LinkObjLoad(PName("x").p(), FourCharTag("abcd"), nullptr, nullptr, kLinkVI, nullptr, 0), kLoadStatusFailed);
  });
  EXPECT_NE(log.find("unknown class(abcd) in LinkObjLoad"), std::string::npos) << log;
}

// The user stops the load at the subVI: the caller that was being loaded
// goes and no VI is left. Going on without the subVI keeps the caller,
// its reference waiting.
TEST_F(SubrLoadVITest, StoppingTheLoadDisposesTheTopVIGoingOnKeepsIt) {
  PutFixture("caller.vi");
  PutFixture("callee.vi");
  for (const int32 answer : {int32(kLoadStatusStop), int32(kLoadStatusGoOn)}) {
    SCOPED_TRACE(answer);
    ScriptProgress({}, {{"callee.vi", answer}});
    VI *vi = reinterpret_cast<VI *>(1);
    Bool32 found = 1;
    const int32 result = ByName("caller.vi", P("caller.vi"), &vi, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(InMemory("callee.vi"), nullptr);
    if (answer == kLoadStatusStop) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(vi, nullptr);
      EXPECT_EQ(InMemory("caller.vi"), nullptr);
      EXPECT_EQ(TestSetHead(), nullptr);
    } else {
      EXPECT_EQ(result, 1);
      ASSERT_NE(vi, nullptr);
      EXPECT_EQ(vi, InMemory("caller.vi"));
      LinkRef *toCallee = LinkFindRef(LinkVIPublic(vi), PName("callee.vi").p(), kLinkVI);
      ASSERT_NE(toCallee, nullptr);
      EXPECT_EQ(toCallee->target, nullptr);
    }
    EndProgress();
    CleanUpTestSet(0);
  }
}

// One load progress runs at a time; it counts the items loaded and takes
// its title from the first, and only the begin that started it ends it.
TEST_F(SubrLoadVITest, OneLoadProgressAtATime) {
  PutFixture("callee.vi");
  const int32 started = LoadProgressBegin();
  ASSERT_EQ(started, 1);
  EXPECT_EQ(LoadProgressBegin(), 0);
  EXPECT_EQ(LinkObjLoad(PName("callee.vi").p(), kLinkVI, nullptr, nullptr, kLinkNone, nullptr, 0), kLoadStatusLoaded);
  EXPECT_EQ(LoadProgressItemCount(), 1);
  uInt8 title[256];
  LoadProgressTitle(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(title + 1), title[0]), "callee.vi");
  LoadProgressEnd(0);
  EXPECT_NE(LoadProgressState(), nullptr);
  LoadProgressEnd(started);
  EXPECT_EQ(LoadProgressState(), nullptr);
  EXPECT_EQ(LoadProgressItemCount(), 0);
}

// A link path that cannot be made is a failed load (0), not the user's
// choice to go on without the VI (6).
TEST_F(SubrLoadVITest, APathThatCannotBeMadeFailsTheLoad) {
  PutFixture("callee.vi");
  for (Path linkPath : {static_cast<Path>(nullptr), P("callee.vi")}) {
    MgErr err = kErrNone;
    MemFaultArm(1);
    const int32 status = LinkLoadVIFromFile(PName("callee.vi").p(), nullptr, kResTypeVI, linkPath, kLinkNone,
                                            nullptr, 0, &err);
    EXPECT_TRUE(MemFaultDisarm());
    EXPECT_EQ(status, kLoadStatusFailed);
    EXPECT_EQ(err, kErrMemFull);
    EXPECT_EQ(InMemory("callee.vi"), nullptr);
  }
}

// The caller's list of the VIs embedded in it ('VINS' 0), by hand: 256
// bytes the list does not use, a big-endian count at 256, big-endian ids
// from 260.
Bytes InstanceList(const std::vector<uint32_t> &ids, uint32_t count) {
  Bytes list(256, 0);
  for (const uint32_t word : std::vector<uint32_t>{count})
    for (int shift = 24; shift >= 0; shift -= 8) list.push_back(uint8_t(word >> shift));
  for (const uint32_t id : ids)
    for (int shift = 24; shift >= 0; shift -= 8) list.push_back(uint8_t(id >> shift));
  return list;
}

// "Instance ", the id in 11 places, the name's length in 3, the name and
// " .vi".
std::string InstanceName(const std::string &name, int id) {
  char text[300];
  std::snprintf(text, sizeof text, "Instance %11d%3d%s .vi", id, int(name.size()), name.c_str());
  return text;
}

const Bytes kEmptyPane = {0x00, 0x06, 0x00, 0x50, 0x00, 0x00};

// A VI without code that needs compiling, named inst.vi in its own link
// info; without its connector pane it does not load.
Bytes EmbeddedVI(uint32_t viFlags2, bool loads) {
  vifix::VISettings s;
  s.instrState = vifix::kCompileNeeded;
  s.viFlags2 = viFlags2;
  vifix::VIBuilder vi;
  vi.Settings(s).VILinks(vifix::LinkInfoBytes({vifix::LinkSection{"ZRIN", "inst.vi", {}, {}}}));
  if (loads) vi.ConnectorPane(kEmptyPane);
  return vi.Build();
}

constexpr uint32_t kMemoryOnly = 0x10000000;

// The VIs embedded in a VI file load ahead of it, under instance names
// made of the file's name and their ids, and its references to them bind.
// An instance that fails fails the file (6, go on without it) and the
// instances loaded before it go again; a damaged list fails it (0). A
// memory-only instance called by the file gets a fresh instance name: the
// first id no linker name uses.
TEST_F(SubrLoadVITest, EmbeddedVIsLoadAheadOfTheirCaller) {
  const std::string first = InstanceName("outer", 5), second = InstanceName("outer", 6);
  const struct {
    const char *what;
    Bytes list;
    std::vector<std::pair<int32, Bytes>> instances;
    int32 status;
    std::vector<std::string> listed;  // callees first
  } cases[] = {
      {"one instance", InstanceList({5}, 1), {{5, EmbeddedVI(0, true)}}, kLoadStatusLoaded, {first, "outer.vi"}},
      {"two instances", InstanceList({5, 6}, 2), {{5, EmbeddedVI(0, true)}, {6, EmbeddedVI(0, true)}},
       kLoadStatusLoaded, {first, second, "outer.vi"}},
      {"a memory-only instance", InstanceList({5}, 1), {{5, EmbeddedVI(kMemoryOnly, true)}}, kLoadStatusLoaded,
       {InstanceName("outer", 1), "outer.vi"}},
      {"an instance that fails", InstanceList({5}, 1), {{5, EmbeddedVI(0, false)}}, kLoadStatusGoOn, {}},
      {"the second instance fails", InstanceList({5, 6}, 2), {{5, EmbeddedVI(0, true)}, {6, EmbeddedVI(0, false)}},
       kLoadStatusGoOn, {}},
      {"a listed instance without data", InstanceList({5, 6}, 2), {{5, EmbeddedVI(0, true)}}, kLoadStatusGoOn, {}},
      {"a list counting more ids than it holds", InstanceList({5}, 2), {{5, EmbeddedVI(0, true)}}, kLoadStatusFailed,
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    vifix::LinkSection calls{"ZRIN", "outer.vi", {}, {}};
    vifix::VIBuilder outer;
    outer.Raw("VINS", c.list, 0);
    for (const auto &[id, bytes] : c.instances) {
      outer.Instance(id, bytes);
      calls.entries.push_back({"ZRIN", InstanceName("outer", id), {}, kEmptyPane});
    }
    vifix::VISettings s;
    s.instrState = vifix::kCompileNeeded;
    Put("outer.vi", outer.Settings(s).ConnectorPane(kEmptyPane).VILinks(vifix::LinkInfoBytes({calls})).Build());
    const int descriptors = OpenDescriptors();
    MgErr err = kErrNone;
    EXPECT_EQ(LinkLoadVIFromFile(PName("outer.vi").p(), nullptr, kResTypeVI, P("outer.vi"), kLinkNone, nullptr,
                                 kLoadNoAlert, &err),
              c.status);
    // The instances call nothing: their order among themselves is free.
    std::vector<std::string> listed = ListedNames();
    if (listed.size() > 2) std::sort(listed.begin(), listed.end() - 1);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "every file closed";
    if (VI *vi = InMemory("outer.vi")) {
      ASSERT_EQ(vi->subVIs.Count(), int32(c.instances.size()));
      for (int32 i = 0; i < vi->subVIs.Count(); ++i) {
        VI *instance = *vi->subVIs.At(i);
        EXPECT_EQ(instance->callers.Count(), 1);
        char text[1024];
        ASSERT_GT(FPathToCText(instance->path, text, sizeof text), 0);
        EXPECT_EQ(std::string(text).rfind(Native("Instance "), 0), 0u) << text << ": beside its caller";
      }
      EXPECT_EQ(vi->viFlags & kVIBadSubVI, 0u) << "not broken";
    }
    CleanUpTestSet(0);
    EXPECT_EQ(TestSetHead(), nullptr);
  }
}

// In a built application the VIs come from the application's own library,
// wherever their paths point: the test program, with the library
// appended, runs the other half as a child.
TEST_F(SubrLoadVITest, VIsLoadThroughTheApplicationLibrary) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(size_t(n));
  VILibraryBuilder library;
  for (const char *name : {"caller.vi", "callee.vi"}) {
    LibFile entry;
    entry.name = name;
    entry.data = FixtureFile(name);
    library.Add(entry);
  }
  Put("app", BuildAppFile(ReadFileBytes(self), library.Build()));
  ASSERT_EQ(chmod(Native("app").c_str(), 0755), 0);
  std::string output;
  const int code = RunChild(Native("app"),
                            {Native("app"), "--gtest_also_run_disabled_tests",
                             "--gtest_filter=SubrLoadVITest.DISABLED_ApplicationSide"}, &output);
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Runs only inside the application file made above.
TEST_F(SubrLoadVITest, DISABLED_ApplicationSide) {
  ASSERT_TRUE(IsBuiltApp());
  VI *vi = nullptr;
  Bool32 found = 1;
  ASSERT_EQ(ByName("caller.vi", P("elsewhere/caller.vi"), &vi, &found), 1);
  EXPECT_EQ(found, 0);
  ASSERT_NE(vi, nullptr);
  EXPECT_NE(InMemory("callee.vi"), nullptr);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"callee.vi", "caller.vi"}));
}

}  // namespace
