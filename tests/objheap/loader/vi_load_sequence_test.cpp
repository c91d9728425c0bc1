// Loads that follow one another in one process, as the VI-file fuzz target
// runs them: every file is loaded under one name, whatever its link info
// names, and after each load (and the disposal of a VI that loaded) no VI
// is listed, no linker name is held and no handle is left. A public that
// outlived its VI would be bound by a later load, which would then patch
// its data space from a disposed (and reused) handle.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder_heaps.h"
#include "tests/objheap/loader/vi_load_fixture.h"

namespace {

using vifix::LinkInfoBytes;
using vifix::LinkSection;
using vifix::VIBuilder;

constexpr char kLoadName[] = "fuzz.vi";

std::set<std::string> HeldLinkerNames() {
  SweepLinkerNames();
  std::set<std::string> names;
  for (int32 chain = 0; chain < kLinkerNameChains; ++chain)
    for (LinkerName *r = LinkerNameChainHead(chain); r; r = r->next)
      names.emplace(reinterpret_cast<const char *>(r->name + 1), r->name[0]);
  return names;
}

constexpr uint8_t kViLoadSequenceI32 = 0x03;

LinkSection ViLoadSequenceOwner(const std::string &cls, const std::string &name) { return {cls, name, {}, {}}; }

// A VI with code and a data space of one I32 after the header (as
// callee-ds.vi), with the link info given.
VIBuilder DataSpaceVI(const Bytes &viLinks, const Bytes &dsLinks) {
  VIBuilder vi;
  vi.Settings(vifix::VISettings())
      .ConnectorPane(tdb::Cluster({}).Stored())
      .DataSpace(vifix::DataSpaceBuilder().Element(tdb::Opaque(336, 4)).Element(tdb::Scalar(kViLoadSequenceI32)))
      .Code(vifix::ReturnZeroCode().Build())
      .VILinks(viLinks)
      .DataSpaceLinks(dsLinks);
  return vi;
}

VIBuilder DataSpaceVINamed(const std::string &name) {
  return DataSpaceVI(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", name)}), LinkInfoBytes({ViLoadSequenceOwner("VIDS", name)}));
}

// As caller-ds.vi: a VI whose data space keeps callee's at offset 336.
Bytes DataSpaceCaller(const std::string &name, const std::string &callee) {
  LinkSection dataSpace = ViLoadSequenceOwner("VIDS", name);
  dataSpace.entries.push_back({"VIDS", callee, {336}, {}});
  return DataSpaceVI(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", name)}), LinkInfoBytes({dataSpace})).Build();
}

class VILoadSequenceTest : public VILoadTest {
 protected:
  // Loads the bytes under kLoadName, disposes the VI if it loaded and
  // checks that nothing of the load is left (the failure table checks the
  // memory zones; the paths this fixture holds for each file stay until
  // the test ends): the load status.
  int32 LoadAndCheck(const std::string &what, const Bytes &bytes) {
    const std::set<std::string> namesBefore = HeldLinkerNames();
    VI *vi = nullptr;
    MgErr err = 0;
    const int32 status = LoadBytes(kLoadName, bytes, kLoadNoAlert, &vi, &err);
    const bool loaded = status == kLoadStatusLoaded || status == kLoadStatusGoOn;
    EXPECT_EQ(loaded, vi != nullptr) << what;
    if (!loaded) {
      EXPECT_NE(err, kErrNone) << what;
    }
    if (vi) DisposeInstrument(vi, 1);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    EXPECT_EQ(TestSetHead(), nullptr) << what;
    EXPECT_EQ(HeldLinkerNames(), namesBefore) << what;
    return status;
  }
};

// Every fixture the fuzz target is seeded with, and VIs that fail after
// their data space was published, loaded one after another.
TEST_F(VILoadSequenceTest, LoadsOneAfterAnotherLeaveNothingBehind) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char *seed : {"min.vi", "min-panel.vi", "caller.vi", "callee.vi", "caller-ds.vi", "callee-ds.vi",
                           "slot631.vi"})
    files.emplace_back(seed, *vifix::Fixture(seed));
  files.emplace_back("callee-ds.vi without 'LIvi'", DataSpaceVINamed("callee-ds.vi").Without("LIvi").Build());
  files.emplace_back("callee-ds.vi with a missing binding list",
                     DataSpaceVINamed("callee-ds.vi")
                         .ExplicitPresence(vifix::kHasCode | vifix::kHasDataSpaceMap | vifix::kHasBindingList).Build());
  files.emplace_back("a data space published under another name",
                     DataSpaceVI(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", kLoadName)}), LinkInfoBytes({ViLoadSequenceOwner("VIDS", "callee-ds.vi")}))
                         .Build());
  files.emplace_back("a caller of that data space", DataSpaceCaller(kLoadName, "callee-ds.vi"));
  for (int pass = 0; pass < 2; ++pass)
    for (const auto &[what, bytes] : files) (void)LoadAndCheck(what, bytes);
}

// The fault the fuzz target found, in its smallest form: a VI whose 'LIvi'
// is missing (so its name is not rewritten) publishes its data space under
// the name its 'LIds' stores, then fails; a caller naming that data space
// must not find it afterwards.
TEST_F(VILoadSequenceTest, AFailedLoadLeavesNoDataSpacePublicForALaterCaller) {
  const Bytes callee = DataSpaceVINamed("callee-ds.vi").Without("LIvi").Build();
  EXPECT_EQ(LoadAndCheck("callee-ds.vi without LIvi", callee), kLoadStatusFailed);
  const std::vector<uInt8> calleeName = PStrOf("callee-ds.vi");
  EXPECT_EQ(FindLinkObj(calleeName.data(), kLinkDataSpace, nullptr), nullptr);
  (void)LoadAndCheck("caller-ds.vi after it", DataSpaceCaller(kLoadName, "callee-ds.vi"));
}

// A VI's own link info publishes the VI (or its data space) under the
// name of each section. A section naming anything but the VI (after the
// rename of a file renamed on disk) would publish something the VI cannot
// take back when it goes: the block does not read.
TEST_F(VILoadSequenceTest, OwnLinkInfoThatNamesAnotherVIDoesNotRead) {
  const auto codeVI = [](const Bytes &viLinks, const Bytes &dsLinks) { return DataSpaceVI(viLinks, dsLinks).Build(); };
  const Bytes ownVI = LinkInfoBytes({ViLoadSequenceOwner("ZRIN", kLoadName)});
  const Bytes ownDS = LinkInfoBytes({ViLoadSequenceOwner("VIDS", kLoadName)});
  const struct {
    const char *what;
    Bytes file;
    int32 loadError;  // 0: loads
  } cases[] = {
      {"both blocks name the VI", codeVI(ownVI, ownDS), 0},
      {"both name the VI in other letter case",
       codeVI(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", "FUZZ.VI")}), LinkInfoBytes({ViLoadSequenceOwner("VIDS", "Fuzz.vi")})), 0},
      {"a renamed file: both blocks name the old name",
       codeVI(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", "old.vi")}), LinkInfoBytes({ViLoadSequenceOwner("VIDS", "old.vi")})), 0},
      {"'LIds' names another VI", codeVI(ownVI, LinkInfoBytes({ViLoadSequenceOwner("VIDS", "other.vi")})), 16},
      {"'LIds' has a second section naming another VI",
       codeVI(ownVI, LinkInfoBytes({ViLoadSequenceOwner("VIDS", kLoadName), ViLoadSequenceOwner("VIDS", "other.vi")})), 16},
      {"'LIvi' has a second section naming another VI",
       codeVI(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", kLoadName), ViLoadSequenceOwner("ZRIN", "other.vi")}), ownDS), 17},
  };
  const std::vector<uInt8> other = PStrOf("other.vi");
  for (const auto &c : cases) {
    MgErr err = 0;
    VI *vi = nullptr;
    const int32 status = LoadBytes(kLoadName, c.file, kLoadNoAlert, &vi, &err);
    if (c.loadError == 0) {
      EXPECT_EQ(status, kLoadStatusLoaded) << c.what;
      ASSERT_NE(vi, nullptr) << c.what;
      EXPECT_NE(LinkDataSpacePublic(vi->dataSpace), nullptr) << c.what;
      DisposeInstrument(vi, 1);
    } else {
      EXPECT_EQ(status, kLoadStatusFailed) << c.what;
      EXPECT_EQ(err, LoadErrorToMgErr(c.loadError)) << c.what;
    }
    EXPECT_EQ(FindLinkObj(other.data(), kLinkDataSpace, nullptr), nullptr) << c.what;
    EXPECT_EQ(FindLinkObj(other.data(), kLinkVI, nullptr), nullptr) << c.what;
    EXPECT_EQ(TestSetHead(), nullptr) << c.what;
  }
}

// A panel VI (as min-panel.vi) whose panel link info has the sections
// given, loaded with its panel heap.
Bytes ViLoadSequencePanelVI(const std::string &name, const std::vector<LinkSection> &panelSections, bool withSubVILinks = true) {
  vifix::VISettings s;
  s.instrState = vifix::kCompileNeeded;
  VIBuilder vi;
  vi.Settings(s)
      .ConnectorPane(tdb::Cluster({}).Stored())
      .VILinks(LinkInfoBytes({ViLoadSequenceOwner("ZRIN", name)}))
      .PanelHeap(vifix::FrontPanelHeap(1))
      .PanelLinks(LinkInfoBytes(panelSections))
      .TypeHeap(vifix::TypeHeap({tdb::Scalar(kViLoadSequenceI32).Stored()}));
  if (!withSubVILinks) vi.Without("LIvi");
  return vi.Build();
}

// The panel heap's link info publishes the heap under the name of each of
// its sections, and only the first is renamed to the VI's. Whatever name
// a public of the heap was made under, it goes with the heap: after the VI
// is disposed, or its load failed after the heap was read, no public of
// another VI's name is left, and that VI, loaded later, publishes its own
// panel heap (a stale public would have refused it, and a caller would
// have bound to the freed heap).
TEST_F(VILoadSequenceTest, PanelLinkInfoNamingAnotherVILeavesNoPublicBehind) {
  const std::vector<LinkSection> sections = {ViLoadSequenceOwner("FPHP", kLoadName), ViLoadSequenceOwner("FPHP", "other.vi")};
  const struct {
    const char *what;
    Bytes file;
    int32 status;
  } cases[] = {
      {"loaded, then disposed", ViLoadSequencePanelVI(kLoadName, sections), kLoadStatusLoaded},
      {"failed after its panel heap", ViLoadSequencePanelVI(kLoadName, sections, false), kLoadStatusFailed},
  };
  const std::vector<uInt8> other = PStrOf("other.vi");
  for (const auto &c : cases) {
    VI *vi = nullptr;
    MgErr err = 0;
    EXPECT_EQ(LoadBytes(kLoadName, c.file, kLoadNoAlert | kLoadPanelHeap, &vi, &err), c.status) << c.what;
    if (vi) {
      ASSERT_NE(vi->fpHeap, nullptr) << c.what;
      LinkObj *stray = FindLinkObj(other.data(), kLinkPanelHeap, nullptr);
      ASSERT_NE(stray, nullptr) << c.what << ": the second section publishes under its own name";
      EXPECT_EQ(stray->value, vi->fpHeap) << c.what;
      DisposeInstrument(vi, 1);
    }
    EXPECT_EQ(FindLinkObj(other.data(), kLinkPanelHeap, nullptr), nullptr) << c.what;

    VI *later = nullptr;
    ASSERT_EQ(LoadBytes("other.vi", ViLoadSequencePanelVI("other.vi", {ViLoadSequenceOwner("FPHP", "other.vi")}), kLoadNoAlert | kLoadPanelHeap,
                        &later, &err),
              kLoadStatusLoaded)
        << c.what;
    ASSERT_NE(later, nullptr);
    LinkObj *own = FindLinkObj(other.data(), kLinkPanelHeap, nullptr);
    ASSERT_NE(own, nullptr) << c.what;
    EXPECT_EQ(own->value, later->fpHeap) << c.what;
    DisposeInstrument(later, 1);
    EXPECT_EQ(FindLinkObj(other.data(), kLinkPanelHeap, nullptr), nullptr) << c.what;
    EXPECT_EQ(TestSetHead(), nullptr) << c.what;
  }
}

}  // namespace
