// The linker on VIs and data spaces made in memory: callers wait for their
// subVIs and are patched when they appear, clones for reentrant subVIs,
// the call check, renaming, external functions and the offsets a patch
// may write. Every scenario leaves the memory it found.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/objheap/linker/linker_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/extcode.h"

namespace {

// The subVI's data space reaches its caller's slot only once the subVI
// is there, and leaves it again with the subVI.
TEST_F(LinkerScenarioTest, ACallerWaitsForItsSubVIAndIsPatchedWhenItAppears) {
  // The caller and its reference come first, so the name has no public yet and the reference must
  // wait.
  VI *caller = WithDS(kVIKindSubVI, "Caller.vi");
  LinkRef *ref = DSRef(caller, kLinkDataSpace, "Callee.vi", {kSlot});
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(ref->flags & kLinkUnresolved);
  EXPECT_TRUE(Waiting(ref));
  EXPECT_EQ(Slot(caller, kSlot), 0u);

  VI *callee = WithDS(kVIKindSubVI, "CALLEE.VI");  // names match without regard to case
  EXPECT_EQ(ref->target, DSPublic(callee));
  EXPECT_FALSE(ref->flags & kLinkUnresolved);
  EXPECT_FALSE(Waiting(ref));
  EXPECT_EQ(Slot(caller, kSlot), Block(callee->dataSpace));
  EXPECT_EQ(LinkObjClientCount(DSPublic(callee)), 1);

  // The target goes while its client is still alive. The reference must fall back to the waiting
  // state rather than disappear, so that a later Callee.vi could bind it again.
  Dispose(callee);
  EXPECT_EQ(Slot(caller, kSlot), 0u) << "no slot keeps a freed data space";
  EXPECT_EQ(ref->target, nullptr);
  EXPECT_TRUE(ref->flags & kLinkUnresolved);
  EXPECT_TRUE(Waiting(ref));
}

TEST_F(LinkerScenarioTest, TwoCallersOfAReentrantSubVIGetTwoClones) {
  // The callee exists before either reference, so making them does not patch anything by itself.
  // The single resolve below handles both waiting references.
  VI *callee = WithDS(kVIKindSubVI, "Reentrant.vi", true);
  VI *first = WithDS(kVIKindSubVI, "First.vi");
  VI *second = WithDS(kVIKindSubVI, "Second.vi");
  ASSERT_NE(DSRef(first, kLinkDataSpace, "Reentrant.vi", {kSlot}), nullptr);
  ASSERT_NE(DSRef(second, kLinkDataSpace, "Reentrant.vi", {kSlot}), nullptr);
  LinkResolveWaiting(LinkerNameBucket(PName("Reentrant.vi").p()), DSPublic(callee));

  LinkObj *pub = DSPublic(callee);
  // Each patched offset gets its own clone. Two callers with one offset each give 2; the leak
  // scenario at the end has three offsets and expects 3.
  ASSERT_EQ(LinkObjCloneCount(pub), 2);
  const uInt32 a = Slot(first, kSlot);
  const uInt32 b = Slot(second, kSlot);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_NE(a, Block(callee->dataSpace)) << "no caller shares the main data space";
  for (VI *caller : {first, second}) {
    // The clone is reached through the slot, which proves that the word written there leads to a
    // real data space and not just to a nonzero value.
    auto clone = DSInSlot(caller, kSlot);
    EXPECT_EQ(DSField<VI *>(*clone, ZR_DS_VI), callee);
    EXPECT_EQ(DSField<UHandle>(*clone, ZR_DS_CLONE_CALLER), caller->dataSpace) << "the clone knows its caller";
  }

  Dispose(first);
  ASSERT_EQ(LinkObjCloneCount(pub), 1);
  // After the removal the remaining clone is at index 0, so a clone list must not be indexed by
  // caller across a disposal.
  EXPECT_EQ(Block(LinkObjCloneAt(pub, 0)), b) << "only the disposed caller's clone went";
  EXPECT_EQ(Slot(second, kSlot), b);
}

// The clone carries the callee's own links: a subVI of the reentrant VI is
// patched into each clone as into the main data space.
TEST_F(LinkerScenarioTest, AClonesOwnLinksArePatchedIntoIt) {
  VI *leaf = WithDS(kVIKindSubVI, "Leaf.vi");
  VI *callee = WithDS(kVIKindSubVI, "Middle.vi", true);
  ASSERT_NE(DSRef(callee, kLinkDataSpace, "Leaf.vi", {kSlot}), nullptr);
  // Leaf.vi is bound into Middle.vi before any clone exists. The clone made for Top.vi further
  // down must therefore receive the link when it is created, without another resolve of Leaf.vi.
  LinkResolveWaiting(LinkerNameBucket(PName("Leaf.vi").p()), DSPublic(leaf));
  VI *caller = WithDS(kVIKindSubVI, "Top.vi");
  ASSERT_NE(DSRef(caller, kLinkDataSpace, "Middle.vi", {kSlot}), nullptr);
  LinkResolveWaiting(LinkerNameBucket(PName("Middle.vi").p()), DSPublic(callee));
  auto clone = DSInSlot(caller, kSlot);
  ASSERT_NE(clone, nullptr);
  uInt32 word;
  // The slot is a 4-byte word at a byte offset in the clone's block, so it is copied out instead
  // of being read through a cast pointer.
  std::memcpy(&word, *clone + kSlot, 4);
  EXPECT_EQ(word, Block(leaf->dataSpace));
}

// A caller's VI reference checks the subVI's connector pane against what
// the caller was compiled for.
TEST_F(LinkerScenarioTest, TheCallCheckMarksAMismatchedCaller) {
  // The callee's kind decides both the class of the reference and which bad flag a mismatch
  // raises. A null pane leaves the callee without a connector pane, which counts as a mismatch for
  // a subVI.
  const struct {
    const char *what;
    int16 calleeKind;
    const uInt8 *pane;
    uInt32 expected;
  } cases[] = {
      {"matching pane", kVIKindSubVI, kI32, 0},
      {"mismatched subVI", kVIKindSubVI, kDBL, kVIBadSubVI},
      {"mismatched control", kVIKindControl, kDBL, kVIBadControl},
      {"subVI without a pane", kVIKindSubVI, nullptr, kVIBadSubVI},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    VI *caller = Make(kVIKindSubVI, "Checker.vi");
    VI *callee = Make(c.calleeKind, "Checked.vi");
    if (c.pane) {
      callee->connPane = DSNewHClr(4);
      std::memcpy(*callee->connPane, c.pane, 4);
    }
    const uInt32 refClass = c.calleeKind == kVIKindControl ? kLinkControl : kLinkVI;
    LinkRef *ref = nullptr;
    // kI32 is the pane the caller expects. It is stored as the reference's qualifier and compared
    // with the callee's pane when the reference is resolved.
    ASSERT_EQ(LinkNewRef(LinkVIPublic(caller), refClass, PName("Checked.vi").p(), nullptr, 0, kI32, nullptr, &ref),
              kErrNone);
    EXPECT_EQ(LinkRefOffsetCount(ref), 1);
    EXPECT_EQ(LinkRefOffsetAt(ref, 0), kLinkRelationOnly) << "a VI reference without offsets";
    LinkResolveWaiting(LinkerNameBucket(PName("Checked.vi").p()), LinkVIPublic(callee));
    ASSERT_EQ(ref->target, LinkVIPublic(callee));
    // Both flags are masked in, so raising the wrong one fails as well: a mismatched control must
    // give kVIBadControl alone.
    EXPECT_EQ(caller->viFlags & (kVIBadSubVI | kVIBadControl), c.expected);
    // A mismatch does not stop the binding: the target is set and the relation recorded, unlike
    // the recursive call in the next test.
    EXPECT_EQ(caller->subVIs.IndexOfKey(callee) >= 0, true) << "the relation is recorded";
    EXPECT_EQ(callee->callers.IndexOfKey(caller) >= 0, true);
    // The caller goes first, to show that its disposal takes it off the callee's list while the
    // callee is still alive.
    Dispose(caller);
    EXPECT_EQ(callee->callers.Count(), 0);
    Dispose(callee);
  }
}

TEST_F(LinkerScenarioTest, AVIThatWouldCallItselfIsMarkedBad) {
  VI *a = Make(kVIKindSubVI, "Outer.vi");
  VI *b = Make(kVIKindSubVI, "Inner.vi");
  LinkRef *down = nullptr;
  LinkRef *up = nullptr;
  LinkRef *self = nullptr;
  ASSERT_EQ(LinkNewRef(LinkVIPublic(a), kLinkVI, PName("Inner.vi").p(), nullptr, 0, nullptr, nullptr, &down), 0);
  // Inner.vi already exists, so the reference needs an explicit resolve. This first call is legal
  // and records Outer.vi as a caller of Inner.vi, which the second half relies on.
  LinkResolveWaiting(LinkerNameBucket(PName("Inner.vi").p()), LinkVIPublic(b));
  EXPECT_FALSE(down->flags & kLinkBad);
  EXPECT_FALSE(a->viFlags & kVIBadSubVI);

  ASSERT_EQ(LinkNewRef(LinkVIPublic(b), kLinkVI, PName("outer.vi").p(), nullptr, 0, nullptr, nullptr, &up), 0);
  // The reference was made as outer.vi and is resolved through Outer.vi: both spellings lead to
  // the same bucket.
  LinkResolveWaiting(LinkerNameBucket(PName("Outer.vi").p()), LinkVIPublic(a));
  EXPECT_TRUE(up->flags & kLinkBad) << "Inner.vi is called by Outer.vi";
  EXPECT_TRUE(b->viFlags & kVIBadSubVI);
  EXPECT_EQ(a->callers.Count(), 0) << "no relation for a recursive call";

  // A VI that names itself is the shortest cycle. It has no recorded caller at all, so it must be
  // caught without relying on an existing relation.
  VI *c = Make(kVIKindSubVI, "Self.vi");
  ASSERT_EQ(LinkNewRef(LinkVIPublic(c), kLinkVI, PName("Self.vi").p(), nullptr, 0, nullptr, nullptr, &self), 0);
  LinkResolveWaiting(LinkerNameBucket(PName("Self.vi").p()), LinkVIPublic(c));
  EXPECT_TRUE(self->flags & kLinkBad);
  EXPECT_TRUE(c->viFlags & kVIBadSubVI);
}

TEST_F(LinkerScenarioTest, RenamingAVIBindsTheReferencesWaitingForItsNewName) {
  VI *caller = WithDS(kVIKindSubVI, "Renamer.vi");
  LinkRef *ref = DSRef(caller, kLinkDataSpace, "New name.vi", {kSlot});
  VI *callee = WithDS(kVIKindSubVI, "Old name.vi");
  // The old name must not satisfy the reference. Otherwise the binding checked after the rename
  // would prove nothing.
  EXPECT_TRUE(Waiting(ref));
  // No explicit resolve follows: the rename itself binds whatever waits for the new name, and
  // patches the slot.
  ASSERT_EQ(LinkRenameVI(callee, PName("New name.vi").p(), nullptr), kErrNone);
  EXPECT_EQ(NameOf(callee), "New name.vi");
  EXPECT_EQ(ref->target, DSPublic(callee));
  EXPECT_EQ(Slot(caller, kSlot), Block(callee->dataSpace));
  EXPECT_EQ(LinkFindVIByName(PName("new NAME.vi").p()), callee);
  EXPECT_EQ(LinkFindVIByName(PName("Old name.vi").p()), nullptr);
  // A name without holders stays in the table until the sweep, so its absence can only be checked
  // afterwards.
  SweepLinkerNames();
  EXPECT_FALSE(LinkerNameExists(PName("Old name.vi").p())) << "the old name had no holder left";
}

// Renaming with clients: they follow the public to its new name.
TEST_F(LinkerScenarioTest, ClientsFollowARenamedSubVI) {
  VI *caller = WithDS(kVIKindSubVI, "Follower.vi");
  LinkRef *ref = DSRef(caller, kLinkDataSpace, "Leader.vi", {kSlot});
  VI *callee = WithDS(kVIKindSubVI, "Leader.vi");
  // The binding must exist before the rename, since this test is about a client that is already
  // attached, not one that waits.
  ASSERT_EQ(ref->target, DSPublic(callee));
  ASSERT_EQ(LinkRenameVI(callee, PName("Leader 2.vi").p(), nullptr), kErrNone);
  EXPECT_EQ(ref->target, DSPublic(callee));
  // Linker names start with a length byte, so the text begins at index 1 and name[0] gives its
  // length. The reference now holds the new name, so it would wait under that one if the VI went
  // away.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(ref->name->name + 1), ref->name->name[0]), "Leader 2.vi");
  EXPECT_EQ(Slot(caller, kSlot), Block(callee->dataSpace));
}

TEST_F(LinkerScenarioTest, ANullFunctionAddressRaisesTheUnboundFlag) {
  for (const uInt32 address : {0u, 0x1234u}) {
    SCOPED_TRACE(address);
    // The flag is shared by the whole process and stays up until cleared. The first round raises
    // it with address 0, and without this line the second round would still see it.
    LinkClearUnboundFunction();
    VI *caller = WithDS(kVIKindSubVI, "Calls out.vi");
    // The function record is 8 bytes long, with the 4-byte address in its second word. That word
    // is what the clients' slots receive.
    UHandle function = DSNewHClr(8);
    std::memcpy(*function + 4, &address, 4);
    LinkObj *pub = nullptr;
    ASSERT_EQ(LinkCreatePublic(function, PName("lib.so:fn  C").p(), kLinkFunction, nullptr, nullptr, &pub), kErrNone);
    LinkRef *ref = DSRef(caller, kLinkFunction, "lib.so:fn  C", {kSlot});
    LinkResolveWaiting(LinkerNameBucket(PName("lib.so:fn  C").p()), pub);
    EXPECT_EQ(ref->target, pub);
    EXPECT_EQ(bool(LinkUnboundFunction()), address == 0);
    EXPECT_EQ(Slot(caller, kSlot), address);
    Dispose(caller);  // its reference was the function's last client: the function goes with it
    EXPECT_EQ(FindLinkObj(PName("lib.so:fn  C").p(), kLinkFunction, nullptr), nullptr);
  }
  LinkClearUnboundFunction();
}

// A function public bound to its library takes the function's address,
// which its clients' slots receive; the last client takes the function,
// and the function its library, with it.
TEST_F(LinkerScenarioTest, AFunctionIsBoundThroughItsLibrary) {
  // Both names carry their length in front by hand: 9 for the library, and 18 for the function,
  // which is 9 + 1 for the colon + 6 for strlen + 2 for the space and letter.
  const uInt8 kLib[] = "\x09libc.so.6";
  const uInt8 kFunction[] = "\x12libc.so.6:strlen C";  // the last character is the flag letter
  UHandle library = DSNewHClr(sizeof(ExtLibModule));
  // The module is loaded into the record before it is published, because binding the function
  // looks its address up in that module.
  ASSERT_EQ(LoadExternalLib("libc.so.6", reinterpret_cast<ExtLibModule *>(*library), nullptr), kErrNone);
  LinkObj *libPub = nullptr;
  LinkObj *fnPub = nullptr;
  ASSERT_EQ(LinkCreatePublic(library, kLib, kLinkLibrary, nullptr, nullptr, &libPub), kErrNone);
  UHandle function = DSNewHClr(8);
  const uInt32 unbound = 1;  // what a function record holds until its library binds it
  std::memcpy(*function + 4, &unbound, 4);
  ASSERT_EQ(LinkCreatePublic(function, kFunction, kLinkFunction, nullptr, nullptr, &fnPub), kErrNone);
  LinkRef *toLib = nullptr;
  // The function's public is the client here, so the function keeps the library alive, and
  // resolving this reference is what fills in the address.
  ASSERT_EQ(LinkNewRef(fnPub, kLinkLibrary, kLib, nullptr, 0, nullptr, nullptr, &toLib), kErrNone);
  LinkResolveWaiting(LinkerNameBucket(kLib), libPub);
  ASSERT_EQ(toLib->target, libPub);
  EXPECT_TRUE(libPub->flags & kLinkLibraryChecked);
  uInt32 address;
  std::memcpy(&address, *function + 4, 4);
  void *expected = nullptr;
  // The same symbol is looked up directly, so the expected address does not depend on how the
  // linker splits the name.
  ASSERT_EQ(LoadExternalFunc("strlen", reinterpret_cast<ExtLibModule *>(*library), &expected), kErrNone);
  EXPECT_NE(address, 0u);
  // The record has room for 32 bits, so the looked-up pointer is cut to that width before the
  // comparison.
  EXPECT_EQ(address, uInt32(uintptr_t(expected))) << "the function part of the name, without the flag letters";

  VI *caller = WithDS(kVIKindSubVI, "Counts.vi");
  (void)DSRef(caller, kLinkFunction, reinterpret_cast<const char *>(kFunction + 1), {kSlot});
  LinkResolveWaiting(LinkerNameBucket(kFunction), fnPub);
  EXPECT_EQ(Slot(caller, kSlot), address);
  Dispose(caller);
  EXPECT_EQ(FindLinkObj(kFunction, kLinkFunction, nullptr), nullptr);
  EXPECT_EQ(FindLinkObj(kLib, kLinkLibrary, nullptr), nullptr);
}

// An offset outside the data space's slots is never written: the
// reference and its owner are bad, so the owner cannot run with an empty
// slot. 208 is a subVI data-space slot only.
TEST_F(LinkerScenarioTest, OnlyOffsetsInsideTheDataSpacesSlotsAreWritten) {
  // The cases sit on both sides of each limit. A slot takes 4 bytes, so kDSSize - 4 is the last
  // offset that fits, and kDSSize - 3 would run one byte past the end. Offset 208 is good for a
  // data space but refused for a script table.
  const struct {
    uInt32 linkClass;
    int32 offset;
    bool written;
  } cases[] = {
      {kLinkDataSpace, 207, false}, {kLinkDataSpace, 208, true},          {kLinkDataSpace, 335, false},
      {kLinkDataSpace, 336, true},  {kLinkDataSpace, kDSSize - 4, true},  {kLinkDataSpace, kDSSize - 3, false},
      {kLinkDataSpace, -1, false},  {kLinkScriptTable, 208, false},       {kLinkScriptTable, 336, true},
      {kLinkScriptTable, kDSSize - 3, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + (c.linkClass == kLinkDataSpace ? " VIDS" : " SFTB"));
    VI *caller = WithDS(kVIKindSubVI, "Offsets.vi");
    VI *callee = nullptr;
    UHandle table = nullptr;
    // The reference is made before its target, so the patch, and any complaint about the offset,
    // happens inside the captured step below.
    LinkRef *ref = DSRef(caller, c.linkClass, "Target", {c.offset});
    const std::string log = CaptureDebugOutput([&] {
      if (c.linkClass == kLinkDataSpace) {
        callee = WithDS(kVIKindSubVI, "Target");
      } else {
        // A script table without a server: the linker frees it with its
        // public once its last client goes.
        table = reinterpret_cast<UHandle>(DSNewPClr(104));
        ASSERT_EQ(LinkCreatePublic(table, PName("Target").p(), kLinkScriptTable, nullptr, nullptr, nullptr), 0);
      }
    });
    // A refused offset does not undo the binding: the reference has its target in every case, and
    // only the flags tell that nothing was written.
    ASSERT_NE(ref->target, nullptr);
    // The table is a plain pointer cast to UHandle, so its expected word is taken with Address
    // instead of Block.
    const uInt32 expected = callee ? Block(callee->dataSpace) : Address(table);
    // The slot is read only where 4 bytes fit. For -1 and kDSSize - 3 the test's own read would
    // leave the data space, so those cases rest on the flags and the log.
    if (c.offset >= 0 && c.offset <= kDSSize - 4) {
      EXPECT_EQ(Slot(caller, c.offset) == expected, c.written);
    }
    EXPECT_EQ(bool(ref->flags & kLinkBad), !c.written);
    EXPECT_EQ(bool(caller->viFlags & kVIBadSubVI), !c.written) << "the owner cannot run";
    EXPECT_EQ(log.find("at bad offset") != std::string::npos, !c.written) << log;
    // The caller must go first: the table lives only as long as this last client, while the callee
    // is not owned by its callers and is disposed separately.
    Dispose(caller);
    if (callee) Dispose(callee);
    if (table) {
      EXPECT_EQ(FindLinkObj(PName("Target").p(), kLinkScriptTable, nullptr), nullptr) << "gone with its client";
    }
  }
}

TEST_F(LinkerScenarioTest, SwitchingReentrancyGivesCallersClonesOrTheSharedDataSpace) {
  VI *callee = WithDS(kVIKindSubVI, "Switch.vi", true);
  // With the flag taken off before the first resolve, both callers start on the shared data space,
  // and the switch can be seen in both directions.
  callee->viFlags &= ~kVIReentrant;
  VI *first = WithDS(kVIKindSubVI, "Switch caller 1.vi");
  VI *second = WithDS(kVIKindSubVI, "Switch caller 2.vi");
  (void)DSRef(first, kLinkDataSpace, "Switch.vi", {kSlot});
  (void)DSRef(second, kLinkDataSpace, "Switch.vi", {kSlot});
  LinkResolveWaiting(LinkerNameBucket(PName("Switch.vi").p()), DSPublic(callee));
  const uInt32 shared = Block(callee->dataSpace);
  EXPECT_EQ(Slot(first, kSlot), shared);
  EXPECT_EQ(Slot(second, kSlot), shared);

  // The call sets the VI's flag itself and repatches callers that are already bound, so no resolve
  // is needed after it.
  LinkRepatchReentrant(callee, 1);
  EXPECT_TRUE(callee->viFlags & kVIReentrant);
  EXPECT_EQ(LinkObjCloneCount(DSPublic(callee)), 2);
  EXPECT_NE(Slot(first, kSlot), shared);
  EXPECT_NE(Slot(second, kSlot), shared);
  EXPECT_NE(Slot(first, kSlot), Slot(second, kSlot));

  LinkRepatchReentrant(callee, 0);
  // No clone may outlive the switch back, and the slots must hold the shared data space again, not
  // the address of a clone that is gone.
  EXPECT_EQ(LinkObjCloneCount(DSPublic(callee)), 0);
  EXPECT_EQ(Slot(first, kSlot), shared);
  EXPECT_EQ(Slot(second, kSlot), shared);
}

TEST_F(LinkerScenarioTest, NamesAreFoundByOffsetAndCollectedThroughReferences) {
  VI *a = WithDS(kVIKindSubVI, "Chain A.vi");
  VI *b = WithDS(kVIKindSubVI, "Chain B.vi");
  VI *c = WithDS(kVIKindSubVI, "Chain C.vi");
  (void)DSRef(a, kLinkDataSpace, "Chain B.vi", {kSlot});
  (void)DSRef(b, kLinkDataSpace, "Chain C.vi", {kSlot});
  (void)DSRef(b, kLinkScriptTable, "Table", {344});
  (void)DSRef(c, kLinkDataSpace, "Chain A.vi", {kSlot});  // a cycle ends the walk, not the test
  // The references close a ring, A to B to C and back to A, so no order of creation would bind
  // them all. Each name is resolved explicitly.
  for (VI *vi : {a, b, c}) LinkResolveWaiting(LinkerNameBucket(VIName(vi)), DSPublic(vi));

  uInt8 out[256];
  // Offset 344 in Chain B.vi belongs to the script table reference. Table was never published, so
  // a reference's name is found even while it waits.
  EXPECT_EQ(LinkNameAtOffset(PName("chain b.vi").p(), kLinkDataSpace, 344, kLinkScriptTable, out), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(out + 1), out[0]), "Table");
  // No reference of Chain B.vi uses offset 348. The result is 0 and the output is made empty, so
  // the earlier Table does not linger in the buffer.
  EXPECT_EQ(LinkNameAtOffset(PName("Chain B.vi").p(), kLinkDataSpace, 348, kLinkScriptTable, out), 0);
  EXPECT_EQ(out[0], 0);

  PtrList<LinkerName *> names;
  ASSERT_EQ(LinkCollectNames(PName("Chain A.vi").p(), kLinkDataSpace, kLinkDataSpace, &names), kErrNone);
  std::vector<std::string> seen;
  for (int32 i = 0; i < names.Count(); ++i)
    seen.emplace_back(reinterpret_cast<const char *>((*names.At(i))->name + 1), (*names.At(i))->name[0]);
  // The order is that of the walk: A names B, B names C, C names A. The start appears because C
  // refers to it, and only once. Table is left out, since only data space references are followed.
  EXPECT_EQ(seen, (std::vector<std::string>{"Chain B.vi", "Chain C.vi", "Chain A.vi"}));
  EXPECT_EQ(LinkCollectNames(PName("Nothing.vi").p(), kLinkDataSpace, kLinkDataSpace, &names), kErrArg);
}

// A template instance that lost its path: its publics take the new path
// and its callers' expected connector pane becomes its current one.
TEST_F(LinkerScenarioTest, RefreshingAVIsPublicsGivesClientsItsConnectorPane) {
  VI *caller = Make(kVIKindSubVI, "Refresher.vi");
  VI *callee = WithDS(kVIKindSubVI, "Refreshed.vi");
  LinkRef *ref = nullptr;
  // The caller first expects kI32, a 4-byte descriptor, so the refresh has to replace the
  // qualifier with one of a different length.
  ASSERT_EQ(LinkNewRef(LinkVIPublic(caller), kLinkVI, PName("Refreshed.vi").p(), nullptr, 0, kI32, nullptr, &ref),
            kErrNone);
  LinkResolveWaiting(LinkerNameBucket(PName("Refreshed.vi").p()), LinkVIPublic(callee));
  const uInt8 pane[] = {8, 0, 0x40, 0, 0x7F, 0, 0, 0};  // a longer descriptor than the qualifier it replaces
  callee->connPane = DSNewHClr(sizeof pane);
  std::memcpy(*callee->connPane, pane, sizeof pane);
  const uInt8 text[] = "/tmp/Refreshed.vi";
  ASSERT_EQ(FTextToPath(text, int32(sizeof text - 1), &callee->path), kErrNone);
  // The pane and the path must both be set before this call, because it hands out what the VI
  // holds at that moment.
  LinkRefreshVIPublics(callee);
  ASSERT_NE(LinkRefQualifier(ref), nullptr);
  EXPECT_EQ(std::vector<uInt8>(LinkRefQualifier(ref), LinkRefQualifier(ref) + sizeof pane),
            std::vector<uInt8>(pane, pane + sizeof pane));
  // The VI, its data space and its panel heap each have a public of their own. All three must take
  // the path, or they would disagree about where the VI is.
  for (LinkObj *pub : {LinkVIPublic(callee), LinkDataSpacePublic(callee->dataSpace), LinkHeapPublic(callee->fpHeap)}) {
    ASSERT_NE(pub, nullptr);
    EXPECT_TRUE(FIsAPath(pub->path));
    EXPECT_EQ(FDepth(pub->path), FDepth(callee->path));
  }
}

TEST_F(LinkerScenarioTest, UnlinkingAVIRemovesEveryReferenceOfItsPublics) {
  VI *vi = Make(kVIKindSubVI, "Unlinked.vi");
  VI *callee = Make(kVIKindSubVI, "Unlinked sub.vi");
  // One reference will be bound and the other has no target and keeps waiting, so the removal is
  // tested for both states.
  for (const char *name : {"Unlinked sub.vi", "Missing.vi"})
    ASSERT_EQ(LinkNewRef(LinkVIPublic(vi), kLinkVI, PName(name).p(), nullptr, 0, nullptr, nullptr, nullptr), 0);
  LinkResolveWaiting(LinkerNameBucket(PName("Unlinked sub.vi").p()), LinkVIPublic(callee));
  ASSERT_EQ(callee->callers.Count(), 1);
  // The result is 1 although two references go, so it is not the number removed.
  EXPECT_EQ(LinkUnlinkVIRefs(vi), 1);
  EXPECT_EQ(LinkObjRefCount(LinkVIPublic(vi)), 0);
  EXPECT_EQ(callee->callers.Count(), 0) << "the call went with its reference";
  // A waiting reference is also listed in its name's bucket. Left there, it would be a dangling
  // entry for the next resolve of that name.
  EXPECT_EQ(LinkBucketWaitingCount(LinkerNameBucket(PName("Missing.vi").p())), 0);
}

// Each scenario again, measured: the linker's records, lists, clones and
// names all go (the names at the sweep).
TEST_F(LinkerScenarioTest, ScenariosLeaveNothingBehind) {
  // The leak check runs this body more than once, so it has to clean up completely and be able to
  // start again with the same names.
  ExpectNoLeak("linker scenarios", [&] {
    VI *callee = WithDS(kVIKindSubVI, "Leak callee.vi", true);
    VI *first = WithDS(kVIKindSubVI, "Leak first.vi");
    VI *second = WithDS(kVIKindSubVI, "Leak second.vi");
    (void)DSRef(first, kLinkDataSpace, "Leak callee.vi", {kSlot, 344});
    (void)DSRef(second, kLinkDataSpace, "Leak callee.vi", {kSlot});
    (void)DSRef(second, kLinkDataSpace, "Nobody.vi", {348});
    LinkResolveWaiting(LinkerNameBucket(PName("Leak callee.vi").p()), DSPublic(callee));
    // Two offsets in the first caller and one in the second give three clones. The reference to
    // Nobody.vi adds none, since it is never bound.
    ASSERT_EQ(LinkObjCloneCount(DSPublic(callee)), 3);
    ASSERT_EQ(LinkRenameVI(second, PName("Leak renamed.vi").p(), nullptr), kErrNone);
    // The callee goes between its two callers, so one run covers both a client leaving a live
    // target and a target leaving a live client, which has been renamed as well.
    Dispose(first);
    Dispose(callee);
    Dispose(second);
    // Names without holders are freed only here. Without the sweep they would be counted as
    // leaked.
    SweepLinkerNames();
  });
}

}  // namespace
