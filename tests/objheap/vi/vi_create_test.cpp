// Making and disposing VI records: what each kind gets, the kinds that are
// refused, every allocation of the creation failing in turn, and disposal
// releasing every part.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/leak_check.h"
#include "zr/app.h"
#include "zr/exec_abi.h"
#include "zr/obj_class.h"

namespace {

struct KindCase {
  int32 kind;
  bool listed;
  bool panelHeap;
  int16 windowKind;
  int16 windowAttributes;
  int16 kindCode;
  int32 execSystem;
  uInt32 instrState;  // bits that must be set
  uInt32 viFlags;     // bits that must be set
};

// Kinds 8 and 9 have no panel heap, hence no window settings; kind 10 is
// top level like 2.
const KindCase kKinds[] = {
    {0, false, true, 13, 0, 0, 0, 0, 0},
    {1, false, true, 14, 0, 0, -1, kInstrDebugging | kInstrNoOwnDataSpace | kInstrCompileNeeded, 0},
    {2, true, true, 60, 31, 0, -1, kInstrDebugging | kInstrNoOwnDataSpace | kInstrCompileNeeded, 0},
    {3, false, true, 60, 3, 0, 0, kInstrDebugging, 0},
    {4, true, true, 60, 31, 188, -1, kInstrDebugging | kInstrNoOwnDataSpace | kInstrCompileNeeded, 0},
    {5, false, true, 60, 27, 189, 0, 0, 0},
    {6, true, true, 60, 31, 188, -1, kInstrDebugging | kInstrNoOwnDataSpace | kInstrCompileNeeded, 0},
    {7, true, true, 60, 31, 0, -1, kInstrDebugging | kInstrNoOwnDataSpace | kInstrCompileNeeded, 0},
    {8, true, false, 0, 0, 0, -1, kInstrDebugging, kVIReentrant},
    {9, true, false, 0, 0, 0, 0, kInstrDebugging, 0},
    {10, true, true, 60, 31, 1, -1, kInstrDebugging | kInstrNoOwnDataSpace | kInstrCompileNeeded, 0},
};

TEST_F(VIRecordTest, EachKindGetsItsSettingsAndPlace) {
  for (const KindCase &c : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    const std::string name = "K" + std::to_string(c.kind) + ".vi";
    VI *vi = Make(c.kind, name);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(bool(IsValidVI(vi)), c.listed);
    EXPECT_EQ(vi->fpHeap != nullptr, c.panelHeap);
    EXPECT_EQ(vi->windowKind, c.windowKind);
    EXPECT_EQ(vi->windowAttributes, c.windowAttributes);
    EXPECT_EQ(vi->kindCode, c.kindCode);
    EXPECT_EQ(vi->execSystem, c.execSystem);
    EXPECT_EQ(vi->instrState & c.instrState, c.instrState);
    EXPECT_EQ(vi->viFlags & c.viFlags, c.viFlags);
    EXPECT_EQ(vi->priority, 1);
    EXPECT_EQ(vi->execState & 0xF, kExecStateIdle);
    EXPECT_TRUE(HasInstrTypeRec(vi));
    EXPECT_TRUE(VIIsPurgeable(vi));
    if (vi->fpHeap) {
      EXPECT_EQ(ObjHeapOwnerVI(vi->fpHeap), vi);
      const int32 top = *reinterpret_cast<int32 *>(reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root);
      EXPECT_TRUE(ObjIsKindOf(vi->fpHeap, top, 76)) << "the root names the panel's top object";
      EXPECT_TRUE(ObjIsKindOf(vi->fpHeap, vi->panelList, 7));
      EXPECT_EQ(vi->blinkList != 0, c.kind == 2 || c.kind == 10);
    }
    EXPECT_EQ(vi->topLevel != nullptr, c.kind == 2 || c.kind == 10);
    // Panel-only VIs and the clipboard VI get a data space of their own, the
    // header alone, bound to them and not runnable (they have no code).
    const bool ownDataSpace = c.kind == 0 || c.kind == 3 || c.kind == 5;
    ASSERT_EQ(vi->dataSpace != nullptr, ownDataSpace);
    if (ownDataSpace) {
      const UPtr ds = *vi->dataSpace;
      EXPECT_EQ(std::memcmp(ds + ZR_DS_TAG, "DATA", 4), 0);
      EXPECT_EQ(DSField<VI *>(ds, ZR_DS_VI), vi);
      EXPECT_EQ(DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP), vi->fpHeap);
      EXPECT_EQ(DSField<UHandle>(ds, ZR_DS_SELF_HANDLE), vi->dataSpace);
      EXPECT_EQ(vi->viFlags & kVICompileBad, kVICompileBad);
    }
    // Only VIs that went through the link step are found by name.
    const bool published = c.kind != 0 && c.kind != 5;
    EXPECT_EQ(FindVIByName(PName("k" + std::to_string(c.kind) + ".VI").p()) == vi, published);
    if (c.listed) {
      DisposeInstrument(vi, 1);
      EXPECT_EQ(TestSetHead(), nullptr);
    }
  }
}

TEST_F(VIRecordTest, KindsOutsideZeroToTenAreRefused) {
  for (const int32 kind : {11, 12, -1}) {
    SCOPED_TRACE(kind);
    VI *vi = reinterpret_cast<VI *>(1);
    const std::string log = CaptureDebugOutput([&] { vi = NewVICore(kind, PName("Bad.vi").p(), -1, 0); });
    EXPECT_EQ(vi, nullptr);
    EXPECT_NE(log.find("Bad VI type passed to NewVICore"), std::string::npos) << log;
    EXPECT_EQ(TestSetHead(), nullptr);
    SweepLinkerNames();  // an unheld name goes at the linker's sweep
    EXPECT_FALSE(LinkerNameExists(PName("Bad.vi").p()));
  }
}

TEST_F(VIRecordTest, PolymorphicAndPreferenceFlags) {
  SetPrefPanelScaling(true);
  SetPrefNewVIFlag2Switch(true);
  VI *poly = NewVICore(kVIKindSubVI, PName("Poly.vi").p(), -1, 1);
  SetPrefPanelScaling(false);
  SetPrefNewVIFlag2Switch(false);
  VI *plain = NewVICore(kVIKindSubVI, PName("Plain.vi").p(), -1, 0);
  ASSERT_NE(poly, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(poly->viFlags2 & 0x90000u, 0x90000u);
  EXPECT_TRUE(poly->viFlags & kVIPanelScaling);
  EXPECT_TRUE(poly->viFlags2 & kVI2CreationSwitch);
  EXPECT_EQ(plain->viFlags2 & (0x90000u | kVI2CreationSwitch), 0u);
  EXPECT_FALSE(plain->viFlags & kVIPanelScaling);
}

TEST_F(VIRecordTest, NullNameIsReportedForListedKinds) {
  VI *vi = nullptr;
  const std::string log = CaptureDebugOutput([&] { vi = NewVICore(kVIKindSubVI, nullptr, -1, 0); });
  ASSERT_NE(vi, nullptr);
  EXPECT_NE(log.find("NewVICore: name was NULL... You wanted the window opened??"), std::string::npos) << log;
  EXPECT_EQ(VIName(vi)[0], 0);
}

TEST_F(VIRecordTest, PanelOnlyHeapBelongsToAnUnlistedVI) {
  ObjHeap heap = NewPanelOnlyHeap();
  ASSERT_NE(heap, nullptr);
  VI *vi = ObjHeapOwnerVI(heap);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->kind, kVIKindPanelOnly);
  EXPECT_FALSE(IsValidVI(vi));
  DisposeInstrument(vi, 1);
}

// Every allocation NewVICore makes fails once, for every kind: a failed
// creation answers NULL and leaves nothing listed, named, registered or
// allocated; a successful one is disposed without leaving anything.
TEST_F(VIRecordTest, EveryFailedAllocationOfCreationLeavesNothing) {
  for (int32 kind = 0; kind <= kVIKindLast; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const int32 records = TypeRecordCount();
    const int runs = SweepAllocationFaults("NewVICore", [&](FaultRun &faulty) {
      VI *vi = faulty([&] { return NewVICore(kind, PName("Fault.vi").p(), 0, 0); });
      if (faulty.Fired()) {
        EXPECT_EQ(vi, nullptr);
      }
      if (!vi) {
        EXPECT_EQ(TestSetHead(), nullptr);
        SweepLinkerNames();
        EXPECT_FALSE(LinkerNameExists(PName("Fault.vi").p()));
        EXPECT_EQ(FindVIByName(PName("Fault.vi").p()), nullptr);
        EXPECT_EQ(TypeRecordCount(), records);
        return;
      }
      DisposeInstrument(vi, 1);
      EXPECT_EQ(TestSetHead(), nullptr);
      SweepLinkerNames();
      EXPECT_FALSE(LinkerNameExists(PName("Fault.vi").p()));
    });
    EXPECT_GT(runs, 4);
  }
}

// Disposal of each kind, with the parts a loaded VI would also hold: no
// handle, name, public, type record or list place survives it.
TEST_F(VIRecordTest, DisposingEachKindReleasesEverything) {
  for (int32 kind = 0; kind <= kVIKindLast; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ExpectNoLeak("DisposeInstrument", [&] {
      VI *vi = NewVICore(kind, PName("Gone.vi").p(), -1, 0);
      ASSERT_NE(vi, nullptr);
      vi->path = FEmptyPath(nullptr);
      vi->customTitle = AZNewHClr(8);
      vi->linkInfo = AZNewHClr(8);
      vi->cookieHandle = AZNewHClr(4);
      DisposeInstrument(vi, 1);
      EXPECT_EQ(TestSetHead(), nullptr);
      SweepLinkerNames();
      EXPECT_FALSE(LinkerNameExists(PName("Gone.vi").p()));
      EXPECT_EQ(FindVIByName(PName("Gone.vi").p()), nullptr);
    });
  }
}

// A disposed VI leaves no address behind in the VIs it was linked with.
TEST_F(VIRecordTest, DisposalUnlinksCallersAndCallees) {
  VI *top = Make(kVIKindTopLevel, "Top.vi");
  VI *mid = Make(kVIKindSubVI, "Mid.vi");
  VI *leaf = Make(kVIKindSubVI, "Leaf.vi");
  Link(top, mid);
  Link(mid, leaf);
  DisposeInstrument(mid, 1);
  EXPECT_EQ(top->subVIs.Count(), 0);
  EXPECT_EQ(leaf->callers.Count(), 0);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Leaf.vi", "Top.vi"}));
}

TEST_F(VIRecordTest, DisposingARunningVIWarnsAndStillDisposes) {
  VI *vi = Make(kVIKindSubVI, "Busy.vi");
  vi->execState = kExecStateRunning;
  (void)SetPurgeability(vi, 0);
  const std::string log = CaptureDebugOutput([&] { DisposeInstrument(vi, 1); });
  EXPECT_NE(log.find("Disposing VI without calling Reset on it!"), std::string::npos) << log;
  EXPECT_EQ(TestSetHead(), nullptr);
}

}  // namespace
