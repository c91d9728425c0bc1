// Why a VI cannot run: the lines of the engine's string list 14200 chosen
// by the references that wait for their items (its own, its data space's
// and those of bound subVIs that cannot run), else by its flags.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/rsrc_builder.h"
#include "tests/objheap/linker/linker_fixture.h"
#include "tests/support/child_process.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/strings.h"

namespace {

// Gives each test a small string list 14200 of its own, so the expected lines rest on wording set
// here and not on the engine's shipped text. Tests make VIs through the base fixture, hang waiting
// references on them with Ref, and read the result through Reasons.
class BrokenReasonTest : public LinkerScenarioTest {
 protected:
  void SetUp() override {
    LinkerScenarioTest::SetUp();
    ASSERT_EQ(RMgrInit(), kErrNone);
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    // Each item names itself, so a line shows which item was chosen.
    const Bytes list = StringList({"bad call in %p %p", "busy subVI in %p %p", "flags %x",
                                   "missing subVI %p of %p", "missing control %p of VI %p",
                                   "missing control %p of control %p", "unbound function %p of %p"});
    const Bytes file = RsrcBuilder().Add("STR#", 14200, list).Build();
    // The list must be on disk under this name before OpenEngineResourcesIn is given the folder.
    WriteFile(folder_ + "/zrapp.rsc", std::string(file.begin(), file.end()));
    Path folder = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(folder_.data()), int32(folder_.size()), &folder), kErrNone);
    ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
    FDestroyPath(&folder);
  }
  void TearDown() override {
    CloseEngineResources();
    LinkerScenarioTest::TearDown();
  }
  // The text for vi, or the error as text.
  static std::string Reasons(VI *vi, MgErr expected = kErrNone) {
    // Starting from a null handle shows that the call makes the handle itself when it has text to
    // give.
    LStrHandle text = nullptr;
    EXPECT_EQ(LinkBrokenReasonText(vi, &text), expected);
    std::string out;
    // The handle can still be null when the call fails, and the result is then the empty string.
    if (text) out.assign(reinterpret_cast<const char *>(LStrBuf(*text)), size_t(LStrLen(*text)));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
  }
  // The new reference stays unbound until LinkResolveWaiting runs for its name, even if a VI of
  // that name exists. A failed ASSERT here leaves only this helper, so the calling test goes on.
  static void Ref(LinkObj *owner, uInt32 linkClass, const std::string &name) {
    LinkRef *ref = nullptr;
    ASSERT_EQ(LinkNewRef(owner, linkClass, PName(name).p(), nullptr, 0, nullptr, nullptr, &ref), kErrNone);
  }
  std::string folder_;
};

TEST_F(BrokenReasonTest, EachWaitingReferenceGivesItsLine) {
  const struct {
    const char *what;
    // The owner's kind picks between the two control lines: the same kLinkControl reference reads
    // "of VI" for a subVI and "of control" for a control.
    int16 kind;
    bool onDataSpace;
    uInt32 refClass;
    const char *line;
  } cases[] = {
      {"subVI", kVIKindSubVI, false, kLinkVI, "missing subVI Gone.vi of Owner.vi\n"},
      {"control of a VI", kVIKindSubVI, false, kLinkControl, "missing control Gone.vi of VI Owner.vi\n"},
      {"control of a control", kVIKindControl, false, kLinkControl, "missing control Gone.vi of control Owner.vi\n"},
      {"subVI data space", kVIKindSubVI, true, kLinkDataSpace, "missing subVI Gone.vi of Owner.vi\n"},
      {"external function", kVIKindSubVI, true, kLinkFunction, "unbound function Gone.vi of Owner.vi\n"},
      {"subroutine", kVIKindSubVI, true, kLinkSubroutine, "unbound function Gone.vi of Owner.vi\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = WithDS(c.kind, "Owner.vi");
    // The reference hangs either on the data space's public or on the VI's own; both lead to a
    // line that names the VI.
    Ref(c.onDataSpace ? DSPublic(vi) : LinkVIPublic(vi), c.refClass, "Gone.vi");
    EXPECT_EQ(Reasons(vi), c.line);
    // Each round makes another "Owner.vi", so this one has to go first.
    Dispose(vi);
  }
}

TEST_F(BrokenReasonTest, WithoutWaitingReferencesTheFlagsChooseTheLine) {
  const struct {
    // Busy wins over bad when both are set. With none of the broken flags set, the line shows the
    // flags in hex: kVISubroutine | kVIReentrant gives 20020.
    uInt32 flags;
    const char *line;
  } cases[] = {
      {kVISubVIBusy | kVIBadSubVI, "busy subVI in  Plain.vi\n"},
      {kVIBadSubVI, "bad call in  Plain.vi\n"},
      {kVIBadControl, "bad call in  Plain.vi\n"},
      {0x1, "bad call in  Plain.vi\n"},
      {kVICompileBad, "bad call in  Plain.vi\n"},
      {kVISubroutine | kVIReentrant, "flags 20020\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    VI *vi = WithDS(kVIKindSubVI, "Plain.vi");
    // Overwrites whatever flags the setup left, so only the case's bits choose the line. The
    // double space in the expected text is the first %p filled with nothing.
    vi->viFlags = c.flags;
    EXPECT_EQ(Reasons(vi), c.line);
    Dispose(vi);
  }
}

// A bound subVI that cannot run is explained by its own waiting items; a
// runnable one adds nothing.
TEST_F(BrokenReasonTest, BoundSubVIsThatCannotRunAreExplainedToo) {
  VI *top = WithDS(kVIKindSubVI, "Top.vi");
  VI *sub = WithDS(kVIKindSubVI, "Sub.vi");
  Ref(LinkVIPublic(sub), kLinkVI, "Leaf.vi");
  Ref(LinkVIPublic(top), kLinkVI, "Sub.vi");
  // Binds top's waiting reference to sub, so top has nothing waiting itself and any missing item
  // must come from sub.
  LinkResolveWaiting(LinkerNameBucket(PName("Sub.vi").p()), LinkVIPublic(sub));
  ASSERT_EQ(LinkObjRefAt(LinkVIPublic(top), 0)->target, LinkVIPublic(sub));
  // Cleared so that the fallback line is exactly "flags 0".
  top->viFlags = 0;
  EXPECT_EQ(Reasons(top), "flags 0\n") << "Sub.vi is idle: it can run";
  SetVIExecState(sub, kExecStateBad);
  // Sub's line replaces the flags line, which appears only when no reference gave a reason.
  EXPECT_EQ(Reasons(top), "missing subVI Leaf.vi of Sub.vi\n");
  // A cycle of callers that cannot run is walked once.
  Ref(LinkVIPublic(sub), kLinkVI, "Top.vi");
  LinkResolveWaiting(LinkerNameBucket(PName("Top.vi").p()), LinkVIPublic(top));
  // Top must be unable to run as well, or the walk would pass over it as runnable and never enter
  // the cycle.
  SetVIExecState(top, kExecStateBad);
  EXPECT_EQ(Reasons(top), "missing subVI Leaf.vi of Sub.vi\n");
}

TEST_F(BrokenReasonTest, TextIsAppendedToWhatTheHandleHolds) {
  VI *vi = WithDS(kVIKindSubVI, "Owner.vi");
  Ref(LinkVIPublic(vi), kLinkVI, "A.vi");
  Ref(LinkVIPublic(vi), kLinkVI, "B.vi");
  LStrHandle text = nullptr;
  ASSERT_EQ(LStrHandleCatCStr(&text, "before\n", 0), kErrNone);
  ASSERT_EQ(LinkBrokenReasonText(vi, &text), kErrNone);
  // The earlier text stays in front, and the two references follow in the order they were made.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*text)), size_t(LStrLen(*text))),
            "before\nmissing subVI A.vi of Owner.vi\nmissing subVI B.vi of Owner.vi\n");
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(BrokenReasonTest, AVIWithoutDataSpacePublicGives42) {
  // Make, unlike WithDS, publishes no data space.
  VI *vi = Make(kVIKindSubVI, "No DS.vi");
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Reasons(vi, kErrGeneric), ""); });
  EXPECT_NE(log.find("Loaded VI doesn't have a public?"), std::string::npos);
  EXPECT_EQ(LinkBrokenReasonText(nullptr, nullptr), kErrArg);
}

}  // namespace
