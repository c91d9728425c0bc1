// Subroutine code files ('ZRSB'): found beside their caller or in the VI
// file being loaded, checked for this platform, prepared, published, and
// a code interface node told it is loaded. The files are written here
// byte by byte; the code is one of the project's test libraries.
#include <cstring>

#include "fixtures/link_info_builder.h"
#include "tests/objheap/code/subr_load_fixture.h"
#include "tests/support/live_memory.h"
#include "zr/app.h"
#include "zr/extcode.h"
#include "zr/memory.h"

namespace {

Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }

// The bytes of the resource of type and id, which must carry the name.
Bytes ResourceBytes(ResRefnum file, uInt32 type, int32 id, const std::string &name) {
  UHandle h = nullptr;
  if (RGet(file, type, id, &h) != kErrNone || !h) return {};
  Bytes bytes(*h, *h + AZGetHandleSize(h));
  int32 foundId = 0;
  uInt32 foundType = 0;
  uInt8 foundName[256];
  EXPECT_EQ(RGetInfo(h, &foundId, &foundType, foundName), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(foundName + 1), foundName[0]), name);
  (void)RRelease(h);
  return bytes;
}

// A subroutine file: 'PLAT' and 'ZRSB' (and 'LIsb' when given) named like
// the subroutine.
Bytes SubrFile(const std::string &name, const Bytes &platform, const Bytes &code, const Bytes &linkInfo = {}) {
  RsrcBuilder file;
  file.FileType("ZRSB");
  if (!platform.empty()) file.Add("PLAT", 1, platform, name);
  if (!code.empty()) file.Add("ZRSB", 1, code, name);
  if (!linkInfo.empty()) file.Add("LIsb", 1, linkInfo, name);
  return file.Build();
}

class SubrLoadFileTest : public SubrLoadTest {
 protected:
  // Loads the subroutine for a reference at kSlot of caller's data space
  // (publicClass 'VIDS') or for no caller ('ZRSB': a subroutine's call).
  int32 Load(const std::string &name, uInt32 publicClass, VI *caller = nullptr, SubrRecord **record = nullptr) {
    if (caller) (void)DSRef(caller, kLinkSubroutine, name, {kSlot});
    SubrRecord *loaded = nullptr;
    return SubrLoadMethod(PName(name).p(), owner_, nullptr, publicClass, nullptr, record ? record : &loaded);
  }
  void SetUp() override {
    SubrLoadTest::SetUp();
    owner_ = P("Caller.vi");
  }
  Path owner_ = nullptr;  // where the caller lies: its subroutines lie beside it
  static LinkObj *Public(const std::string &name) { return FindLinkObj(PName(name).p(), kLinkSubroutine, nullptr); }
  // A function of the prepared library of a subroutine.
  template <typename Proc>
  static Proc Function(const SubrRecord *record, const char *name) {
    void *address = nullptr;
    ExtLibModule module = record->code->module;
    EXPECT_EQ(LoadExternalFunc(name, &module, &address), kErrNone) << name;
    return reinterpret_cast<Proc>(address);
  }
};

// A code interface node that a data space calls: its record is in the
// caller's slot, it was sent the load message, and a version-3 node gets
// a unit-access record while a version-4 node whose query says it needs
// none gets none. Its code is kept in the temporary resource file, named
// like it, under the id the record holds. The caller's disposal takes it
// and its copy.
TEST_F(SubrLoadFileTest, CodeInterfaceNodesAreLoadedForTheirDataSpace) {
  const struct {
    const char *library;
    int32 version;
    bool unitAccess;
  } cases[] = {{"libsubr_cin_v3_lib.so", 3, true}, {"libsubr_cin_v4_lib.so", 4, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.library);
    const Bytes code = ReadFileBytes(TestLibrary(c.library));
    Put("Node.qsb", SubrFile("Node", Text("i386"), code));
    VI *caller = WithDS(kVIKindSubVI, "Caller.vi");
    SubrRecord *record = nullptr;
    ASSERT_EQ(Load("Node", kLinkDataSpace, caller, &record), kLoadStatusLoaded);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, kSubrKindCIN);
    EXPECT_EQ(record->version, c.version);
    EXPECT_EQ(Public("Node")->value, record);
    EXPECT_EQ(Slot(caller, kSlot), uInt32(uintptr_t(record)));
    EXPECT_EQ(record->unitAccess != nullptr, c.unitAccess);
    EXPECT_EQ(Function<int (*)(void)>(record, "CinLoads")(), 1);
    if (c.version < 4) {
      EXPECT_EQ(Function<uInt32 (*)(void)>(record, "CinLastMessage")(), kSubrMsgLoad);
    }
    else EXPECT_EQ(Function<int (*)(void)>(record, "CinQueries")(), 1);
    EXPECT_FALSE(LinkUnboundFunction());
    ResRefnum temp = 0;
    ASSERT_EQ(CreateTempResFile(&temp), kErrNone);
    EXPECT_EQ(record->tempResFile, temp);
    const int32 copyId = record->tempResId;
    EXPECT_GT(copyId, 0);
    EXPECT_EQ(ResourceBytes(temp, FourCharTag("ZRSB"), copyId, "Node"), code);
    EXPECT_EQ(ResourceBytes(temp, FourCharTag("PLAT"), copyId, "Node"), Text("i386"));
    Dispose(caller);
    EXPECT_EQ(Public("Node"), nullptr);
    UHandle gone = nullptr;
    EXPECT_NE(RGet(temp, FourCharTag("ZRSB"), copyId, &gone), kErrNone) << "the copy goes with the record";
  }
}

// A subroutine that is not a code interface node loads for another
// subroutine but is refused (15) for a data space; files that do not hold
// usable code for this platform are refused too, and a missing file is
// not loaded (3: no search may ask the user). Every failure raises the unbound-function flag and leaves no
// public, no memory and no open file behind.
TEST_F(SubrLoadFileTest, SubroutineFilesTable) {
  const Bytes driver = ReadFileBytes(TestLibrary("libextcode_test_lib.so"));  // a "DRVR" code header
  ASSERT_FALSE(driver.empty());
  const struct {
    const char *what;
    Bytes file;  // empty: no file
    uInt32 publicClass;
    int32 status;
  } cases[] = {
      {"other kind for a subroutine", SubrFile("Sub", Text("i386"), driver), kLinkSubroutine, kLoadStatusLoaded},
      {"other kind for a data space", SubrFile("Sub", Text("i386"), driver), kLinkDataSpace, 15},
      {"no platform", SubrFile("Sub", {}, driver), kLinkSubroutine, 15},
      {"another platform", SubrFile("Sub", Text("ppc "), driver), kLinkSubroutine, 15},
      {"short platform", SubrFile("Sub", Text("i3"), driver), kLinkSubroutine, 15},
      {"no code", SubrFile("Sub", Text("i386"), {}), kLinkSubroutine, 15},
      {"not code", SubrFile("Sub", Text("i386"), Text("not a library at all")), kLinkSubroutine, 15},
      {"no file", {}, kLinkSubroutine, kLoadStatusSkipped},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Native("Sub.qsb"));
    if (!c.file.empty()) Put("Sub.qsb", c.file);
    LinkClearUnboundFunction();
    const LiveMemory before = ReadLiveMemory();
    const int descriptors = OpenDescriptors();
    EXPECT_EQ(Load("Sub", c.publicClass), c.status);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the subroutine's file is closed";
    const bool loaded = c.status == kLoadStatusLoaded;
    EXPECT_EQ(Public("Sub") != nullptr, loaded);
    EXPECT_EQ(bool(LinkUnboundFunction()), !loaded);
    if (loaded) {
      EXPECT_EQ(static_cast<SubrRecord *>(Public("Sub")->value)->tempResId, 0) << "called by a subroutine: no copy";
      objheap::LinkReleaseSubroutine(Public("Sub"));
    } else {
      // The zones' handles: the C library keeps the text of a refused
      // library's load error until the next one.
      const LiveMemory after = ReadLiveMemory();
      EXPECT_EQ(after.azHandles, before.azHandles);
      EXPECT_EQ(after.dsHandles, before.dsHandles);
    }
  }
}

// In the VI file being loaded the subroutine is found by name, without a
// file of its own, and the VI file stays open for the loader.
TEST_F(SubrLoadFileTest, TheCurrentVIFileIsLookedInFirst) {
  Put("Holder.vi", SubrFile("Inside", Text("i386"), ReadFileBytes(TestLibrary("libsubr_cin_v3_lib.so"))));
  ResRefnum file = 0;
  ASSERT_EQ(ROpenFile(P("Holder.vi"), 1, &file, nullptr, nullptr), kErrNone);
  LinkSetCurrentVIFile(file, P("Holder.vi"));
  SubrRecord *record = nullptr;
  EXPECT_EQ(SubrLoadMethod(PName("Inside").p(), nullptr, nullptr, kLinkDataSpace, nullptr, &record), kLoadStatusLoaded);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, kSubrKindCIN);
  int32 count = 0;
  EXPECT_EQ(RCount(file, FourCharTag("PLAT"), &count), kErrNone) << "the VI file is still open";
  LinkSetCurrentVIFile(0, nullptr);
  EXPECT_EQ(RCloseFile(file), kErrNone);
  objheap::LinkReleaseSubroutine(Public("Inside"));
}

// A subroutine's link info names it as it was saved: the public takes the
// subroutine's own name, and the items it calls are referenced. A block
// that cannot be read leaves nothing.
TEST_F(SubrLoadFileTest, LinkInfoOfASubroutine) {
  const Bytes driver = ReadFileBytes(TestLibrary("libextcode_test_lib.so"));
  const Bytes linkInfo = vifix::LinkInfoBytes({vifix::LinkSection{"ZRSB", "Saved as", {}, {{"ZRSB", "Helper", {}, {}}}}});
  Put("Renamed.qsb", SubrFile("Renamed", Text("i386"), driver, linkInfo));
  EXPECT_EQ(Load("Renamed", kLinkSubroutine), kLoadStatusLoaded);
  LinkObj *pub = Public("Renamed");
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(Public("Saved as"), nullptr);
  LinkRef *helper = LinkFindRef(pub, PName("Helper").p(), kLinkSubroutine);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->target, nullptr) << "no file holds the helper";
  objheap::LinkReleaseSubroutine(pub);

  Bytes truncated(linkInfo.begin(), linkInfo.begin() + 12);
  Put("Broken.qsb", SubrFile("Broken", Text("i386"), driver, truncated));
  const LiveMemory before = ReadLiveMemory();
  EXPECT_EQ(Load("Broken", kLinkSubroutine), kLoadStatusFailed);
  EXPECT_EQ(Public("Broken"), nullptr);
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
}

}  // namespace
