// Panel objects bound to VIs through the panel heap's links: the object
// flags that show a binding refused because the VI would contain the
// panel's own VI, the state display that an object asks to follow its
// binding, bad offsets, and unbinding one offset or all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objheap/linker/linker_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/editor.h"
#include "zr/panel_object.h"

namespace {

// Tests set this bit to make an object ask for a refresh of the state display when its binding is
// decided. A refused binding refreshes it too, as the Outer.vi test shows.
constexpr uInt32 kRefreshOnBind = 0x10000;
// The linker sets this bit on an object bound as none, and the next binding that succeeds clears
// it. Tests also preset it, so that a missing clear is noticed.
constexpr uInt32 kBoundAsNone = 0x40000;

class LinkerPanelBindingTest : public LinkerScenarioTest {
 protected:
  // A Type Definition object in the VI's panel heap with the flags.
  static int32 TypeDef(VI *vi, uInt32 flags) {
    // A whole PanelDDO is allocated because the flags are reached through PanelPartOf. An object
    // too small for that is refused by the linker as a bad offset.
    const int32 object = NewObject(vi->fpHeap, int32(sizeof(PanelDDO)), kClassTypeDefinition);
    EXPECT_NE(object, 0);
    if (object) PanelPartOf(vi->fpHeap, object)->flags = flags;
    return object;
  }
  static uInt32 Flags(VI *vi, int32 object) { return PanelPartOf(vi->fpHeap, object)->flags; }
  // A reference of the VI's panel to name at the offsets.
  static LinkRef *PanelRef(VI *vi, uInt32 linkClass, const std::string &name, std::vector<int32> offsets) {
    // The panel heap's public owns the reference, so the offsets are object offsets in that heap.
    // No expected connector pane is given.
    LinkRef *ref = nullptr;
    EXPECT_EQ(LinkNewRef(LinkHeapPublic(vi->fpHeap), linkClass, PName(name).p(), offsets.data(),
                         int32(offsets.size()), nullptr, nullptr, &ref),
              kErrNone);
    return ref;
  }
};

TEST_F(LinkerPanelBindingTest, BindingClearsTheRefusedMarkAndFollowsTheRefreshFlag) {
  // refreshes counts the whole binding, not each object: two objects that both ask still give 1.
  struct Case {
    const char *what;
    uInt32 flagsA, flagsB;
    int32 refreshes;
  };
  // In the last case a starts at 0x50000 and must end at 0x10000: only the refused mark goes, the
  // refresh request stays. The 0x1 in the third case shows that other bits survive.
  const Case cases[] = {
      {"plain objects", 0, 0, 0},
      {"a mark left from an earlier refusal is cleared", kBoundAsNone, 0, 0},
      {"an object that follows its binding refreshes the display once", kRefreshOnBind, 0x1, 1},
      {"both follow it: still one refresh", kRefreshOnBind | kBoundAsNone, kRefreshOnBind, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VI *panelVI = Make(kVIKindSubVI, "Panel owner.vi");
    const int32 a = TypeDef(panelVI, c.flagsA), b = TypeDef(panelVI, c.flagsB);
    const int32 unbound = TypeDef(panelVI, kBoundAsNone);
    // The reference must exist before the definition. It then waits, and making the definition is
    // what binds it, inside the measured call below.
    PanelRef(panelVI, kLinkControl, "Definition.ctl", {a, b});
    VI *definition = nullptr;
    std::string log;
    // Both the refresh count and the debug output are taken around this one step, so the setup
    // above cannot add to either.
    const auto publish = [&] { definition = Make(kVIKindControl, "Definition.ctl"); };
    EXPECT_EQ(RefreshesOf([&] { log = CaptureDebugOutput(publish); }), c.refreshes);
    EXPECT_EQ(log, "");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(Flags(panelVI, a), c.flagsA & ~kBoundAsNone);
    EXPECT_EQ(Flags(panelVI, b), c.flagsB & ~kBoundAsNone);
    EXPECT_EQ(Flags(panelVI, unbound), kBoundAsNone) << "an object the reference does not name is untouched";
    EXPECT_EQ(LinkPanelObjectVI(panelVI->fpHeap, a), definition);
    EXPECT_EQ(LinkPanelObjectVI(panelVI->fpHeap, b), definition);
    EXPECT_EQ(LinkPanelObjectVI(panelVI->fpHeap, unbound), nullptr);
    EXPECT_FALSE(panelVI->viFlags & kVIBadSubVI);
    // Each case reuses the same two names, so both VIs must be gone before the next round, or its
    // reference would find the old definition.
    Dispose(definition);
    Dispose(panelVI);
  }
}

// The panel of Inner.vi, which Outer.vi calls, cannot hold Outer.vi.
TEST_F(LinkerPanelBindingTest, AVIThatWouldContainThePanelsOwnIsBoundAsNone) {
  VI *outer = Make(kVIKindSubVI, "Outer.vi");
  VI *inner = Make(kVIKindSubVI, "Inner.vi");
  // The call relation has to be in place before the panel reference is resolved, since the
  // containment check depends on it.
  Link(outer, inner);
  const int32 a = TypeDef(inner, 0), b = TypeDef(inner, kRefreshOnBind);
  LinkRef *ref = PanelRef(inner, kLinkVI, "Outer.vi", {a, b});
  std::string log;
  const int32 refreshes = RefreshesOf([&] {
    // Outer.vi was published before the reference was made, so nothing binds it by itself. The
    // name's waiting references are resolved by hand.
    log = CaptureDebugOutput([&] { LinkResolveWaiting(LinkerNameBucket(PName("Outer.vi").p()), LinkVIPublic(outer)); });
  });
  // Only b asks for a refresh, and it gets one although its binding is refused.
  EXPECT_EQ(refreshes, 1);
  EXPECT_NE(log.find("\"Outer.vi\" would contain itself"), std::string::npos) << log;
  // Here 0 becomes 0x40000, while b goes from 0x10000 to 0x50000.
  EXPECT_EQ(Flags(inner, a), kBoundAsNone);
  EXPECT_EQ(Flags(inner, b), kRefreshOnBind | kBoundAsNone);
  EXPECT_EQ(LinkPanelObjectVI(inner->fpHeap, a), nullptr) << "bound as none";
  EXPECT_TRUE(ref->flags & kLinkBad);
  EXPECT_TRUE(inner->viFlags & kVIBadSubVI);
  (void)outer->subVIs.RemoveKey(inner);
  (void)inner->callers.RemoveKey(outer);
}

TEST_F(LinkerPanelBindingTest, PolymorphicDefinitionsAndBadOffsetsAreRefused) {
  VI *panelVI = Make(kVIKindSubVI, "Offsets.vi");
  const int32 good = TypeDef(panelVI, kBoundAsNone);
  const int32 tooSmall = NewObject(panelVI->fpHeap, 8, kClassLabel);
  ASSERT_NE(tooSmall, 0);
  // Five offsets share one reference: a sound one, one two bytes into that object, one far past
  // the heap, one at the 8-byte label, and -1, which is skipped without a warning.
  LinkRef *offsets = PanelRef(panelVI, kLinkControl, "Bound.ctl", {good, good + 2, 0x7FFFFFF0, tooSmall, -1});
  std::string log = CaptureDebugOutput([&] { Make(kVIKindControl, "Bound.ctl"); });
  size_t warnings = 0;
  // The search restarts one character after each hit. Restarting at the hit itself would find the
  // same warning forever.
  for (size_t at = log.find("binding panel object at bad offset"); at != std::string::npos;
       at = log.find("binding panel object at bad offset", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 3u) << "inside an object, past the heap, an object too small; -1 names none: " << log;
  // One bad offset marks the whole reference bad, yet the others are still handled one by one.
  EXPECT_TRUE(offsets->flags & kLinkBad);
  EXPECT_EQ(Flags(panelVI, good), 0u) << "the sound offset is bound";
  EXPECT_NE(LinkPanelObjectVI(panelVI->fpHeap, good), nullptr);

  VI *polyVI = NewVICore(kVIKindSubVI, PName("Poly.vi").p(), -1, 1);
  ASSERT_NE(polyVI, nullptr);
  VI *polyPanel = Make(kVIKindSubVI, "Poly panel.vi");
  // Both bits are preset, so a binding that went through by mistake would show as a cleared
  // refused mark.
  const int32 object = TypeDef(polyPanel, kBoundAsNone | kRefreshOnBind);
  LinkRef *poly = PanelRef(polyPanel, kLinkVI, "Poly.vi", {object});
  log = CaptureDebugOutput([&] { LinkResolveWaiting(LinkerNameBucket(PName("Poly.vi").p()), LinkVIPublic(polyVI)); });
  EXPECT_NE(log.find("Typedefs should not be marked as Polymorphic"), std::string::npos) << log;
  EXPECT_TRUE(poly->flags & kLinkBad);
  EXPECT_EQ(Flags(polyPanel, object), kBoundAsNone | kRefreshOnBind) << "a refused binding writes nothing";
  Dispose(polyVI);
}

TEST_F(LinkerPanelBindingTest, UnbindingOneOffsetOrAll) {
  VI *panelVI = Make(kVIKindSubVI, "Unbinding.vi");
  const int32 a = TypeDef(panelVI, 0), b = TypeDef(panelVI, 0);
  LinkRef *ref = PanelRef(panelVI, kLinkControl, "Shared.ctl", {a, b});
  VI *definition = Make(kVIKindControl, "Shared.ctl");
  // Without this check the null expected after the removal could also mean that a was never bound.
  ASSERT_EQ(LinkPanelObjectVI(panelVI->fpHeap, a), definition);

  std::string log = CaptureDebugOutput([&] {
    EXPECT_FALSE(LinkRemoveOffset(LinkHeapPublic(panelVI->fpHeap), a, PName("Shared.ctl").p(), kLinkControl));
  });
  EXPECT_EQ(log, "");
  EXPECT_EQ(LinkPanelObjectVI(panelVI->fpHeap, a), nullptr);
  EXPECT_EQ(LinkPanelObjectVI(panelVI->fpHeap, b), definition);

  // By now b is the only object still bound to the definition, so disposing it has just that one
  // to unbind.
  log = CaptureDebugOutput([&] { Dispose(definition); });
  EXPECT_EQ(log, "") << "a panel's VI reference unbinds without complaint";
  EXPECT_EQ(LinkPanelObjectVI(panelVI->fpHeap, b), nullptr);
  EXPECT_TRUE(Waiting(ref)) << "the reference waits for the definition again";
  // The count started at 2. Removing a took one away, while losing the target takes none, so b can
  // be bound again later.
  EXPECT_EQ(LinkRefOffsetCount(ref), 1);
}

// Moving a public to a new name keeps the place its item was found.
TEST_F(LinkerPanelBindingTest, ChangePublicNameRefusesADifferentPath) {
  Path here = nullptr, there = nullptr;
  // The length is passed without the terminating zero: 3 characters of directory and 10 of file
  // name make 13.
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/a/Located.vi"), 13, &here), kErrNone);
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/b/Moved.vi"), 11, &there), kErrNone);
  int32 item = 0;  // a panel-heap public's value is only compared
  LinkObj *pub = nullptr;
  ASSERT_EQ(LinkCreatePublic(&item, PName("Located.vi").p(), kLinkPanelHeap, nullptr, here, &pub), kErrNone);

  // A new name and a different path come together here: the name is taken, the path is refused
  // with a message, and the call still returns kErrNone.
  std::string log =
      CaptureDebugOutput([&] { EXPECT_EQ(ChangePublicName(pub, PName("Moved.vi").p(), there, 1), kErrNone); });
  EXPECT_NE(log.find("already has a different path"), std::string::npos) << log;
  EXPECT_TRUE(FPathEqual(pub->path, here)) << "the recorded path stays";
  EXPECT_EQ(FindLinkObj(PName("Moved.vi").p(), kLinkPanelHeap, &item), pub) << "the name moved all the same";

  log = CaptureDebugOutput([&] { EXPECT_EQ(ChangePublicName(pub, PName("Again.vi").p(), here, 1), kErrNone); });
  EXPECT_EQ(log, "") << "the same path";
  // The recorded path is still here, and this call offers there, just as the first one did. The
  // difference is that the name is equal apart from case, so the new path is accepted.
  log = CaptureDebugOutput([&] { EXPECT_EQ(ChangePublicName(pub, PName("again.VI").p(), there, 1), kErrNone); });
  EXPECT_EQ(log, "") << "a change of letter case only moves the path";
  EXPECT_TRUE(FPathEqual(pub->path, there));
  LinkDisposePublic(pub);

  // Renaming a VI moves its publics to the new file first.
  VI *vi = Make(kVIKindSubVI, "Located.vi");
  // The VI gets a first path here, so that the next rename is a real move between two files and
  // could raise the path complaint seen above.
  ASSERT_EQ(LinkRenameVI(vi, PName("Located.vi").p(), here), kErrNone);
  log = CaptureDebugOutput([&] { EXPECT_EQ(LinkRenameVI(vi, PName("Saved as.vi").p(), there), kErrNone); });
  EXPECT_EQ(log.find("different path"), std::string::npos) << log;
  ASSERT_NE(LinkVIPublic(vi), nullptr);
  EXPECT_TRUE(FPathEqual(LinkVIPublic(vi)->path, there));
  EXPECT_TRUE(FPathEqual(LinkHeapPublic(vi->fpHeap)->path, there));
  FDisposePath(here);
  FDisposePath(there);
}

}  // namespace
