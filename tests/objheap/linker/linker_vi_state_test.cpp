// What the linker tells a VI beyond its slots: its run-state display is
// refreshed when a link breaks or mends it, a panel that would hold its
// own VI is refused with the engine's alert, a rename can mark it
// modified, its signature reaches its publics and their clients, and a
// reentrant VI's clone is readied for calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/rsrc_builder.h"
#include "tests/objheap/linker/linker_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/unit_access.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {

// Exercises the effects a link has on the VI around it, by driving the linker by hand. A test
// usually makes a reference by name before its target is resolved, then calls LinkResolveWaiting
// on that name's bucket, or publishes the target, so that the waiting reference binds. The outcome
// is read from the flags and slots, from the number of display refreshes RefreshesOf counts, and
// from the captured debug output. References must exist before the step being measured, or the
// refresh or message it causes falls outside the count or the log.
class LinkerVIStateTest : public LinkerScenarioTest {
 protected:
  static LinkRef *VIRef(LinkObj *owner, uInt32 linkClass, const std::string &name, const uInt8 *qualifier = nullptr) {
    LinkRef *ref = nullptr;
    // EXPECT is used because ASSERT cannot return from a function that has a result. On failure
    // the caller still gets whatever ref holds, null unless the linker set it.
    EXPECT_EQ(LinkNewRef(owner, linkClass, PName(name).p(), nullptr, 0, reinterpret_cast<const TypeDesc *>(qualifier),
                         nullptr, &ref),
              kErrNone);
    return ref;
  }
};

TEST_F(LinkerVIStateTest, BreakingOrMendingACallRefreshesTheCallersDisplay) {
  VI *caller = Make(kVIKindSubVI, "Shown.vi");
  VI *callee = Make(kVIKindSubVI, "Shown sub.vi");
  callee->connPane = DSNewHClr(4);
  // The callee's pane gets the same four bytes the first caller's reference carries as its
  // qualifier, so that call is sound. The later caller carries kDBL and mismatches.
  std::memcpy(*callee->connPane, kI32, 4);
  LinkRef *matching = VIRef(LinkVIPublic(caller), kLinkVI, "Shown sub.vi", kI32);
  EXPECT_EQ(RefreshesOf([&] { LinkResolveWaiting(LinkerNameBucket(PName("Shown sub.vi").p()), LinkVIPublic(callee)); }),
            0)
      << "a sound call changes nothing";
  EXPECT_EQ(RefreshesOf([&] { LinkUnbindRef(matching); }), 1) << "the caller's broken display is re-evaluated";
  // Unbinding and unpatching are counted apart: each gives one refresh, and after the second the
  // caller carries kVIBadSubVI.
  EXPECT_EQ(RefreshesOf([&] { matching->UnPatch(kLinkAllOffsets); }), 1) << "an unbound call breaks the caller";
  EXPECT_TRUE(caller->viFlags & kVIBadSubVI);

  VI *other = Make(kVIKindSubVI, "Mismatched.vi");
  VIRef(LinkVIPublic(other), kLinkVI, "Shown sub.vi", kDBL);
  EXPECT_EQ(RefreshesOf([&] { LinkResolveWaiting(LinkerNameBucket(PName("Shown sub.vi").p()), LinkVIPublic(callee)); }),
            1)
      << "the mismatched caller; the first one, bound again, was shown broken already";
  EXPECT_TRUE(other->viFlags & kVIBadSubVI);
}

// A subroutine VI shows whether its subroutine runs one clump at a time.
TEST_F(LinkerVIStateTest, ASubroutineWithUnitAccessRefreshesItsSubroutineVI) {
  for (const bool unitAccess : {false, true}) {
    SCOPED_TRACE(unitAccess);
    VI *vi = WithDS(kVIKindSubVI, "Subroutine VI.vi");
    vi->viFlags |= kVISubroutine;
    // The client waits for "code" before any subroutine is published under it, so LinkCreatePublic
    // below does the binding and its refresh falls inside the count.
    DSRef(vi, kLinkSubroutine, "code", {kSlot});
    SubrRecord *record = NewSubrRecord(0);
    ASSERT_NE(record, nullptr);
    // This is the only difference between the two passes, so the expected count moves from 0 to 1
    // because of it alone.
    if (unitAccess) record->unitAccess = NewUnitAccessDefault(kUnitNoGroup);
    LinkObj *pub = nullptr;
    EXPECT_EQ(RefreshesOf([&] {
                ASSERT_EQ(LinkCreatePublic(record, PName("code").p(), kLinkSubroutine, nullptr, nullptr, &pub),
                          kErrNone);
              }),
              unitAccess ? 1 : 0);
    // The slot holds the record's address as 32 bits, so the pointer is narrowed the same way
    // before comparing.
    EXPECT_EQ(Slot(vi, kSlot), uInt32(uintptr_t(record)));
    Dispose(vi);  // the subroutine's last client goes, and the subroutine with it
    EXPECT_EQ(FindLinkObj(PName("code").p(), kLinkSubroutine, nullptr), nullptr);
  }
}

// A panel object bound to a VI that would contain the panel's own VI is
// refused: the alert of the engine's 'STR ' 2023 names that VI.
TEST_F(LinkerVIStateTest, APanelThatWouldHoldItsOwnVIIsRefusedWithTheAlert) {
  ASSERT_EQ(RMgrInit(), kErrNone);
  const std::string folder = MakeTempFolder();
  // A Pascal string: the first byte, 19, counts the characters after it. The alert puts the VI's
  // name in place of %p, which gives "No room for Outer panel.vi here".
  const Bytes format = {19, 'N', 'o', ' ', 'r', 'o', 'o', 'm', ' ', 'f', 'o', 'r', ' ', '%', 'p', ' ', 'h', 'e', 'r', 'e'};
  const Bytes file = RsrcBuilder().Add("STR ", 2023, format).Build();
  WriteFile(folder + "/zrapp.rsc", std::string(file.begin(), file.end()));
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder.data()), int32(folder.size()), &path), kErrNone);
  ASSERT_EQ(OpenEngineResourcesIn(path), kErrNone);
  FDestroyPath(&path);

  VI *outer = Make(kVIKindSubVI, "Outer panel.vi");
  VI *inner = Make(kVIKindSubVI, "Inner panel.vi");
  Link(outer, inner);  // Outer panel.vi calls Inner panel.vi
  LinkObj *panel = LinkHeapPublic(inner->fpHeap);
  ASSERT_NE(panel, nullptr);
  // A second reference from the same panel, to a name that is not resolved here. It must stay
  // unflagged, which shows that only the looping reference is refused and not the whole panel.
  LinkRef *fine = VIRef(panel, kLinkControl, "Elsewhere.vi");
  // This closes the loop: the outer VI calls the inner one, whose panel would in turn hold the
  // outer one.
  LinkRef *loop = VIRef(panel, kLinkVI, "Outer panel.vi");
  std::string log;
  const int32 refreshes = RefreshesOf([&] {
    log = CaptureDebugOutput(
        [&] { LinkResolveWaiting(LinkerNameBucket(PName("Outer panel.vi").p()), LinkVIPublic(outer)); });
  });
  // Refusal does not leave the reference unbound: its target is set and kLinkBad marks it as
  // unusable.
  EXPECT_EQ(loop->target, LinkVIPublic(outer));
  EXPECT_TRUE(loop->flags & kLinkBad);
  EXPECT_NE(log.find("No room for Outer panel.vi here"), std::string::npos) << log;
  EXPECT_EQ(refreshes, 1) << "the panel's VI shows it cannot run";
  EXPECT_TRUE(inner->viFlags & kVIBadSubVI);
  EXPECT_FALSE(fine->flags & kLinkBad);
  CloseEngineResources();
  (void)outer->subVIs.RemoveKey(inner);
  (void)inner->callers.RemoveKey(outer);
}

TEST_F(LinkerVIStateTest, ARenameMarksTheVIModifiedWhenAsked) {
  VI *vi = Make(kVIKindSubVI, "Before.vi");
  // The unmarked rename runs first, so its silent log cannot be explained by an earlier marking.
  for (const Bool32 mark : {Bool32(0), Bool32(1)}) {
    SCOPED_TRACE(mark);
    const std::string log = CaptureDebugOutput([&] {
      ASSERT_EQ(LinkRenameVI(vi, PName(mark ? "Marked.vi" : "Unmarked.vi").p(), nullptr, mark), kErrNone);
    });
    EXPECT_EQ(log.find("Doc Mod in RT!!!!!") != std::string::npos, mark != 0) << log;
    if (mark) {
      EXPECT_NE(log.find("modMask 10000200"), std::string::npos) << log;
    }
  }
  EXPECT_EQ(NameOf(vi), "Marked.vi");
}

// A VI's signature is carried by every public made for it and copied into
// the clients of its public.
TEST_F(LinkerVIStateTest, TheSignatureReachesPublicsAndClients) {
  VI *caller = WithDS(kVIKindSubVI, "Signed caller.vi");
  LinkRef *call = VIRef(LinkVIPublic(caller), kLinkVI, "Signed.vi");
  LinkRef *data = DSRef(caller, kLinkDataSpace, "Signed.vi", {kSlot});
  VI *callee = Make(kVIKindSubVI, "Signed.vi");
  const uInt32 signature[3] = {0x11111111, 0x22222222, 0x33333333};
  EXPECT_EQ(call->signature[0], 0u) << "published before it had one";
  // This writes the VI's own field only. The public and its clients hold separate copies, which
  // LinkCopyVISignature then brings up to date.
  std::memcpy(callee->viSignature, signature, sizeof signature);
  LinkCopyVISignature(callee);
  EXPECT_EQ(std::memcmp(LinkVIPublic(callee)->signature, signature, sizeof signature), 0);
  EXPECT_EQ(std::memcmp(call->signature, signature, sizeof signature), 0);

  ASSERT_EQ(NewVIDataSpace(callee), kErrNone);
  ASSERT_EQ(DSSetHSzClr(callee->dataSpace, kDSSize), kErrNone);
  ASSERT_EQ(InitDataSpace(callee->dataSpace), kErrNone);
  // The data space is sized and initialised before it is published, since publishing also binds
  // the reference that has waited for it since the start of the test.
  ASSERT_EQ(LinkPublishDataSpace(callee, callee->dataSpace), kErrNone);
  EXPECT_EQ(std::memcmp(DSPublic(callee)->signature, signature, sizeof signature), 0) << "published with it";
  EXPECT_EQ(std::memcmp(data->signature, signature, sizeof signature), 0) << "bound clients copy it";

  // These values differ from the first signature in every word, so a copy that was not refreshed
  // fails the comparison.
  const uInt32 later[3] = {4, 5, 6};
  std::memcpy(callee->viSignature, later, sizeof later);
  LinkRefreshVIPublics(callee);
  EXPECT_EQ(std::memcmp(DSPublic(callee)->signature, later, sizeof later), 0);
  EXPECT_EQ(std::memcmp(LinkHeapPublic(callee->fpHeap)->signature, later, sizeof later), 0);
}

// Each clone of a reentrant VI takes the procedures of the callee's main
// data space and, through them, is laid out and given its defaults before
// a caller gets it.
int32 gLaidOut = 0;
int32 gDefaulted = 0;
// The procedure table takes plain functions, which cannot capture, so the test shares its state
// through globals. Keeping the handle rather than the pointer lets CountLayout compare with the
// block's address at the time of the call.
UHandle gCallee = nullptr;
MgErr CountLayout(UPtr ds) {
  EXPECT_NE(ds, *gCallee) << "the clone is laid out, not the main data space";
  ++gLaidOut;
  return kErrNone;
}
MgErr CountDefaults(UPtr) {
  ++gDefaulted;
  return kErrNone;
}
// It does not count itself, so gDefaulted stays 0 in the failing case although the entry was set.
MgErr FailDefaults(UPtr) { return kErrMemFull; }

TEST_F(LinkerVIStateTest, ClonesAreLaidOutAndDefaultedBeforeUse) {
  const struct {
    const char *what;
    MgErr (*defaults)(UPtr);
    bool cloned;
  } cases[] = {{"defaults set", CountDefaults, true}, {"defaults fail", FailDefaults, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gLaidOut = gDefaulted = 0;
    VI *callee = WithDS(kVIKindSubVI, "Readied.vi", true);
    gCallee = callee->dataSpace;
    auto *entries = DSField<MgErr (**)(UPtr)>(*callee->dataSpace, ZR_DS_PROC_TABLE);
    ASSERT_NE(entries, nullptr) << "a VI with code has a procedure table";
    // Both entries must be in place before the caller's reference is made and resolved, because
    // cloning calls through them.
    entries[kProcInitLayout] = CountLayout;
    entries[kProcSetAllDefaults] = c.defaults;
    VI *caller = WithDS(kVIKindSubVI, "Readied caller.vi");
    LinkRef *ref = nullptr;
    const std::string log = CaptureDebugOutput([&] {
      ref = DSRef(caller, kLinkDataSpace, "Readied.vi", {kSlot});
      LinkResolveWaiting(LinkerNameBucket(PName("Readied.vi").p()), DSPublic(callee));
    });
    EXPECT_EQ(LinkObjCloneCount(DSPublic(callee)), c.cloned ? 1 : 0);
    EXPECT_EQ(Slot(caller, kSlot) != 0, c.cloned);
    // The count is 1 in both cases: layout has already run when the defaults fail, and the clone
    // is then given up.
    EXPECT_EQ(gLaidOut, 1);
    EXPECT_EQ(gDefaulted, c.cloned ? 1 : 0);
    EXPECT_EQ((ref->flags & kLinkBad) != 0, !c.cloned) << "no caller shares the reentrant VI's data space";
    EXPECT_EQ(log.find("Reentrant data space could not be Cloned") != std::string::npos, !c.cloned);
    // The next case uses the same two names, so both VIs go now, the client before the VI it
    // refers to.
    Dispose(caller);
    Dispose(callee);
  }
}

// The two code messages answer for what the table holds.
TEST_F(LinkerVIStateTest, CodeMessagesOfTheProcedureTable) {
  VI *vi = WithDS(kVIKindSubVI, "Messaged.vi", true);
  auto *entries = DSField<MgErr (**)(UPtr)>(*vi->dataSpace, ZR_DS_PROC_TABLE);
  ASSERT_NE(entries, nullptr);
  const struct {
    const char *what;
    MgErr (*entry)(UPtr);
    uInt32 flags;
    MgErr expected;
  } cases[] = {
      {"no entry", nullptr, 0, 1},
      {"the entry's result", FailDefaults, 0, kErrMemFull},
      {"no runnable code", CountDefaults, kVICompileBad, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    entries[kProcInitLayout] = c.entry;
    entries[kProcSetAllDefaults] = c.entry;
    // Clearing the bit first keeps one case's flag out of the next, while the VI's other flags
    // stay as they were.
    vi->viFlags = (vi->viFlags & ~kVICompileBad) | c.flags;
    EXPECT_EQ(CodeSetAllDfltMsg(vi->dataSpace, 0), c.expected);
    EXPECT_EQ(CodeInitDSMsg(vi->dataSpace), c.expected) << "its layout entry";
  }
  // The entries are emptied so that nothing later reaches the test's functions through this table.
  entries[kProcInitLayout] = entries[kProcSetAllDefaults] = nullptr;
  EXPECT_EQ(CodeSetAllDfltMsg(nullptr, 0), kErrArg);
}

}  // namespace
