// Reading a VI's panel heap from tool-written VI files: the heap becomes
// the VI's with its root readied, its objects loaded and the VI's types
// read; every missing or damaged resource, a changed file, a second load
// inside a load and a failing Load give their load error, leave the VI
// without a heap and leave nothing behind.
#include <string>

#include "fixtures/descriptor_builder.h"
#include "fixtures/heap_image_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_heaps.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/live_memory.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/font_map.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/panel_core.h"
#include "zr/panel_load.h"
#include "zr/panel_observers.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/variant.h"
#include "zr/vi.h"
#include "zr/vi_tags.h"

namespace {

constexpr uInt32 kFPHP = FourCharTag("FPHP");
alignas(4) const uInt8 kI32Native[] = {4, 0, 3, 0};
const Bytes kI32Stored = {0x00, 0x04, 0x00, 0x03};

// A panel heap: root, a Front Panel (load id 1) and a label (load id 10,
// its text record 'TRec' 11) on it.
Bytes LabelledPanel() {
  heapimg::Builder heap("FPHP");
  const uint32_t root = heap.Object(vifix::kRootClass, 0, Bytes(vifix::kRootSize, 0));
  const uint32_t fp = heap.Object(kClassFrontPanel, 1, Bytes(vifix::kFrontPanelSize, 0));
  // Part: flags, owner, part id and index, delegate, resize mode, bounds;
  // cosmetic: image tag and two colours; label: its text.
  Bytes label = heapimg::Fields().U32(0).U32(fp).U16(kPartLabel).U16(0).U16(0).U16(0).Zeros(8).U32(0).Zeros(8)
                    .U32(0x5151).Data();
  label.resize(48, 0);
  heap.Object(kClassSelLabel, 10, label);
  Bytes image = heap.Root(root).Build();
  PutBig32(image, root + vifix::kRootTopObjectWord, fp);
  return image;
}

// min-panel.vi's resources, with a labelled panel when asked.
vifix::VIBuilder PanelVI(bool labelled) {
  vifix::VIBuilder vi;
  const std::string name = "min-panel.vi";
  vi.ConnectorPane(tdb::Cluster({}).Stored())
      .VILinks(vifix::LinkInfoBytes({{"ZRIN", name, {}, {}}}))
      .PanelHeap(labelled ? LabelledPanel() : vifix::FrontPanelHeap(1))
      .PanelLinks(vifix::LinkInfoBytes({{"FPHP", name, {}, {}}}))
      .TypeHeap(vifix::TypeHeap({kI32Stored}));
  if (labelled) vi.Raw("TRec", paneltest::StoredTextRec("Gain"), 11).Raw("FTAB", FontTableBuilder().Build(), 128);
  return vi;
}

class VIHeapLoadTest : public BareVITest {
 protected:
  void SetUp() override {
    BareVITest::SetUp();
    EnsureFontManager();
    UseEngineResources();
  }
  void TearDown() override {
    // The font map remembers its file by refnum, which a later file reuses.
    TReleaseFontMap();
    BareVITest::TearDown();
  }
  // A subVI record named as the file's VI.
  VI *NewLoadingVI(const std::string &name = "min-panel.vi") { return NewBareVI(kVIKindSubVI, name); }
  // A file the test keeps open; VIs that read it leave it open.
  ResRefnum FileOf(const Bytes &bytes) {
    const std::string name = "vi" + std::to_string(files_++) + ".vi";
    WriteBytes(name, bytes);
    return Open(name, 1);
  }
  // The VI's file, open and kept by the VI as the loader keeps it.
  ResRefnum GiveFile(VI *vi, const Bytes &bytes) {
    const std::string name = "vi" + std::to_string(files_++) + ".vi";
    WriteBytes(name, bytes);
    EXPECT_EQ(ROpenFile(P(name), 1, &vi->openResFile, nullptr, nullptr), kErrNone);
    return vi->openResFile;
  }
  static int32 RootWord(ObjHeap heap, int32 field) {
    return *reinterpret_cast<int32 *>(reinterpret_cast<uInt8 *>(*heap) + (*heap)->root + field);
  }

 private:
  int files_ = 0;
};

TEST_F(VIHeapLoadTest, MinPanelVIBecomesTheVIsPanelWithItsTypes) {
  VI *vi = NewLoadingVI();
  const ResRefnum file = GiveFile(vi, *vifix::Fixture("min-panel.vi"));
  int32 status = -1;
  ASSERT_EQ(LoadVIHeap(vi, kFPHP, 0, file, 2, &status), kErrNone);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gZRLoadErrorCode, 0);
  ObjHeap heap = vi->fpHeap;
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(ObjHeapOwnerVI(heap), vi);
  EXPECT_NE(RootWord(heap, kHdrExtBlock256), 0);
  EXPECT_EQ(RootWord(heap, kHdrExtLoadingFile), 0);
  EXPECT_EQ((*heap)->flags & (kPanelHeapLoading | kPanelHeapCheckFontSizes | kPanelHeapLoadFailed), 0u);
  EXPECT_NE(LinkHeapPublic(heap), nullptr);
  // Type ID 1 of the file names the stored I32.
  const TypeDesc *td = FindTypeIDTD(heap, 1, 0);
  ASSERT_NE(td, nullptr);
  EXPECT_EQ(Bytes(td, td + 4), Bytes({4, 0, 3, 0}));
}

TEST_F(VIHeapLoadTest, MissingOrDamagedResourcesGiveTheirLoadErrors) {
  Bytes damagedHeap = vifix::FrontPanelHeap(1);
  damagedHeap[56] ^= 0x40;  // the first block's size word now reaches past the heap
  Bytes rootless = vifix::FrontPanelHeap(1);
  PutBig32(rootless, 8, 0);  // the header's root word
  struct Case {
    const char *what;
    vifix::VIBuilder vi;
    int32 loadError;
  };
  const Case cases[] = {
      {"no panel link info", PanelVI(false).Without("LIfp"), 2},
      {"no panel heap", PanelVI(false).Without("FPHP"), 3},
      {"damaged panel heap", PanelVI(false).PanelHeap(damagedHeap), 3},
      {"panel heap without root", PanelVI(false).PanelHeap(rootless), 3},
      {"no types", PanelVI(false).Without("DTHP"), 29},
      {"damaged types", PanelVI(false).TypeHeap(Bytes(60, 0)), 29},
      {"label without its text record", PanelVI(true).Without("TRec"), 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gZRLoadErrorCode = 0;
    VI *vi = NewLoadingVI();
    int32 status = -1;
    EXPECT_NE(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, c.vi.Build()), 2, &status), kErrNone);
    EXPECT_EQ(gZRLoadErrorCode, c.loadError);
    EXPECT_EQ(vi->fpHeap, nullptr);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(VIHeapLoadTest, AFileChangedSinceItsDateWasRecordedIsRefused) {
  VI *vi = NewLoadingVI();
  vi->fileModDate = 1;  // recorded long before the file was written
  int32 status = 0;
  EXPECT_NE(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, PanelVI(false).Build()), 2, &status), kErrNone);
  EXPECT_EQ(gZRLoadErrorCode, 28);
  EXPECT_EQ(vi->fpHeap, nullptr);
}

TEST_F(VIHeapLoadTest, ASecondLoadInsideALoadIsRefused) {
  VI *vi = NewLoadingVI();
  const ResRefnum file = GiveFile(vi, PanelVI(false).Build());
  ASSERT_EQ(ReserveErrorMethod(nullptr), 0);  // a load in progress
  MgErr err = kErrNone;
  int32 status = 0;
  const std::string log = CaptureDebugOutput([&] { err = LoadVIHeap(vi, kFPHP, 0, file, 2, &status); });
  ReleaseErrorMethod();
  EXPECT_EQ(err, 1);
  EXPECT_NE(log.find("LoadVIHeap called reentrantly"), std::string::npos) << log;
  EXPECT_EQ(gZRLoadErrorCode, 3);
  EXPECT_EQ(vi->fpHeap, nullptr);
  // The guard was left as found: a load now succeeds.
  gZRLoadErrorCode = 0;
  EXPECT_EQ(LoadVIHeap(vi, kFPHP, 0, file, 2, &status), kErrNone);
}

TEST_F(VIHeapLoadTest, AnotherRegionAsksForTheFontSizesToBeChecked) {
  struct Case {
    int16 savedRegion;
    bool check;
  };
  // Without the engine's 'vers' 5 its region is 0.
  const Case cases[] = {{0, false}, {-1, true}, {3, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.savedRegion);
    VI *vi = NewLoadingVI();
    vi->savedRegion = c.savedRegion;
    int32 status = 0;
    ASSERT_EQ(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, PanelVI(false).Build()), 2, &status), kErrNone);
    EXPECT_EQ(((*vi->fpHeap)->flags & kPanelHeapCheckFontSizes) != 0, c.check);
  }
}

TEST_F(VIHeapLoadTest, TheLinkInfoTakesTheVIsName) {
  VI *vi = NewLoadingVI("renamed.vi");
  int32 status = 0;
  ASSERT_EQ(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, PanelVI(false).Build()), 2, &status), kErrNone);
  LinkObj *pub = LinkHeapPublic(vi->fpHeap);
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(PText(pub->name->name), "renamed.vi");
}

TEST_F(VIHeapLoadTest, OwnerNameRewriteKeepsTheRestOfTheBlock) {
  // Written by hand: tag 1, 'FPHP', "ab" (3 bytes, padded to 4), then a
  // count of 0 and the end tag.
  const Bytes stored = {0, 1, 'F', 'P', 'H', 'P', 2, 'a', 'b', 0, 0, 0, 0, 0, 0, 3};
  struct Case {
    const char *name;
    Bytes expected;
  };
  const Case cases[] = {
      {"AB", stored},  // the same name but for case: untouched
      {"abc", {0, 1, 'F', 'P', 'H', 'P', 3, 'a', 'b', 'c', 0, 0, 0, 0, 0, 3}},
      {"longer", {0, 1, 'F', 'P', 'H', 'P', 6, 'l', 'o', 'n', 'g', 'e', 'r', 0, 0, 0, 0, 0, 0, 3}},
      {"x", {0, 1, 'F', 'P', 'H', 'P', 1, 'x', 0, 0, 0, 0, 0, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UHandle block = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(stored.data(), &block, int32(stored.size())), kErrNone);
    EXPECT_EQ(LinkInfoSetOwnerName(block, PStrOf(c.name).data()), kErrNone);
    EXPECT_EQ(HandleBytes(block), c.expected);
    EXPECT_EQ(AZDisposeHandle(block), kErrNone);
  }
}

TEST_F(VIHeapLoadTest, AFailureAfterTheObjectsLoadedUnloadsThemAndLeavesNothing) {
  // One VI for every run (making and disposing VI records is not what is
  // measured); the type record a failed load registered goes after each.
  VI *vi = NewLoadingVI();
  const ResRefnum file = FileOf(PanelVI(true).Without("DTHP").Build());
  const auto run = [&] {
    vi->openResFile = file;
    gZRLoadErrorCode = 0;
    int32 status = 0;
    EXPECT_NE(LoadVIHeap(vi, kFPHP, 0, file, 2, &status), kErrNone);
    EXPECT_EQ(gZRLoadErrorCode, 29);
    EXPECT_EQ(vi->fpHeap, nullptr);
    if (HasInstrTypeRec(vi)) {
      EXPECT_EQ(DisposeInstrTypeRec(vi), kErrNone);
    }
    vi->openResFile = 0;
  };
  run();
  const LiveMemory before = ReadLiveMemory();
  run();
  const LiveMemory after = ReadLiveMemory();
  EXPECT_EQ(LiveMemoryGrowth(before, after), "");
}

// The panel's tags come with it ('FPTS' of the VI's id, in the form of the
// VI's version); tags that cannot be read cost only the tags.
TEST_F(VIHeapLoadTest, ThePanelsTagsAreReadWithIt) {
  // One object (offset 0x30) with the tag "k" = I32 5, written by hand.
  const Bytes tags = {0, 0, 0, 1, 0, 0, 0, 0x30,                   // count, object
                      0, 0, 0, 1, 0, 0, 0, 1, 'k',                 // its tags: count, name
                      0, 0, 0, 16, 0, 4, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0};  // I32 variant 5
  VI *vi = NewLoadingVI();
  vi->fileVersion = 0x07158001;
  int32 status = 0;
  ASSERT_EQ(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, PanelVI(false).Raw("FPTS", tags, 0).Build()), 2, &status), 0);
  const VITagList *list = ObjTagsOf(vi->objTags, vi->fpHeap, 0x30);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->records.Count(), 1);
  int32 value = 0;
  ASSERT_NE((*list->records.At(0))->value, nullptr);
  EXPECT_EQ((*list->records.At(0))->value->GetContents(&value, reinterpret_cast<const TypeDesc *>(kI32Native)), 0);
  EXPECT_EQ(value, 5);

  VI *damaged = NewLoadingVI();
  damaged->fileVersion = 0x07158001;
  const Bytes cut(tags.begin(), tags.end() - 6);
  MgErr err = 1;
  const std::string log = CaptureDebugOutput([&] {
    err = LoadVIHeap(damaged, kFPHP, 0, GiveFile(damaged, PanelVI(false).Raw("FPTS", cut, 0).Build()), 2, &status);
  });
  EXPECT_EQ(err, kErrNone);
  EXPECT_NE(log.find("error Loading VI Tags"), std::string::npos) << log;
  EXPECT_NE(damaged->fpHeap, nullptr);
  EXPECT_EQ(ObjTagsOf(damaged->objTags, damaged->fpHeap, 0x30), nullptr);
}

// A loaded panel of a VI that may be served gets a local observer holding
// control; no remote client watches it.
TEST_F(VIHeapLoadTest, APanelGetsItsLocalControllerByKind) {
  struct Case {
    int16 kind;
    bool remoteCopy;
    bool controller;
  } cases[] = {{kVIKindUnlisted, false, false}, {kVIKindTopLevel, false, true}, {kVIKindSubVI, false, true},
               {kVIKindControl, false, true},   {kVIKindSubVI, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << (c.remoteCopy ? " remote copy" : ""));
    VI *vi = NewBareVI(c.kind, "min-panel.vi");
    if (c.remoteCopy) vi->viFlags2 |= kVI2RemoteCopy;
    int32 status = 0;
    ASSERT_EQ(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, PanelVI(false).Build()), 2, &status), kErrNone);
    const PanelObserver *controller = VIControllerObserver(vi);
    EXPECT_EQ(controller != nullptr, c.controller);
    if (controller) {
      EXPECT_EQ(controller->kind, kObserverUserHolds);
    }
    EXPECT_EQ(vi->panelObservers.Count(), c.controller ? 1 : 0);
    EXPECT_EQ(VIActiveObserverCount(vi), 0);
    EXPECT_EQ(VIFindRemoteObserver(vi, nullptr), nullptr);
  }
  // A controller already there stays.
  VI *vi = NewLoadingVI();
  ASSERT_EQ(VISetControllerObserver(vi, {kObserverUserYields, 0, 1, nullptr}), kErrNone);
  int32 status = 0;
  ASSERT_EQ(LoadVIHeap(vi, kFPHP, 0, GiveFile(vi, PanelVI(false).Build()), 2, &status), kErrNone);
  EXPECT_EQ(vi->panelObservers.Count(), 1);
  EXPECT_EQ(VIControllerObserver(vi)->kind, kObserverUserYields);
}

// The registry of observers: a new controller takes the old one's place at
// the head; remote observers are the active ones that hold control.
TEST_F(VIHeapLoadTest, ObserverRegistryFindsOnlyActiveControllingClients) {
  VI *vi = NewLoadingVI();
  void *connection = reinterpret_cast<void *>(0x77);
  int32 peer = 0;
  ASSERT_EQ(vi->panelObservers.Insert({0, 1, 0, &peer}, -1), kErrNone);  // a viewer
  EXPECT_EQ(VIFindRemoteObserver(vi, nullptr), nullptr);
  ASSERT_EQ(vi->panelObservers.Insert({3, 1, 0, connection}, -1), kErrNone);
  ASSERT_EQ(VISetControllerObserver(vi, {kObserverUserHolds, 0, 1, nullptr}), kErrNone);
  ASSERT_EQ(VISetControllerObserver(vi, {kObserverClientMayControl, 0, 1, nullptr}), kErrNone);
  EXPECT_EQ(vi->panelObservers.Count(), 3);
  EXPECT_EQ(vi->panelObservers.At(0)->kind, kObserverClientMayControl);
  EXPECT_EQ(VIActiveObserverCount(vi), 2);
  void *found = nullptr;
  EXPECT_EQ(VIFindRemoteObserver(vi, &found), vi->panelObservers.At(2));
  EXPECT_EQ(found, connection);
}

}  // namespace
