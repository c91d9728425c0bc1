// Link info read into the linker and written back from it: publics and
// references made from a block, duplicates merged, 'POLY' entries
// skipped, malformed blocks and publics already present refused, and the
// block of a public written with its paths relative to its owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "fixtures/link_info_builder.h"
#include "tests/objheap/vi_record_fixture.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi_search_path.h"

namespace {

using vifix::LinkEntry;
using vifix::LinkInfoBytes;
using vifix::LinkSection;

const Bytes kLinkInfoLinkerI32Stored = {0x00, 0x04, 0x00, 0x03};

// Blocks compared as hex text, so that a failure shows where they part.
std::string Hex(const Bytes &bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
    text += ' ';
  }
  return text;
}

std::string HexOf(UHandle h) { return h ? Hex(Bytes(*h, *h + AZGetHandleSize(h))) : ""; }

class LinkInfoLinkerTest : public VIRecordTest {
 protected:
  void TearDown() override {
    for (LinkObj *pub : publics_) LinkDisposePublic(pub);
    for (UHandle h : handles_) AZDisposeHandle(h);
    for (Path &p : paths_) FDestroyPath(&p);
    VIRecordTest::TearDown();
  }
  UHandle Block(const Bytes &bytes) {
    UHandle h = nullptr;
    EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), kErrNone);
    handles_.push_back(h);
    return h;
  }
  Path FlatPath(const Bytes &flat) {
    Path p = nullptr;
    EXPECT_NE(FUnFlattenPath(flat.data(), &p), 0);
    paths_.push_back(p);
    return p;
  }
  // An owner VI whose own public goes, as it does before the loader reads
  // the VI's link info.
  VI *Owner(const std::string &name) {
    VI *vi = Make(kVIKindSubVI, name);
    LinkUnpublishVI(vi);
    return vi;
  }
  // A public made by the test, disposed after it.
  LinkObj *Public(void *value, const std::string &name, uInt32 linkClass, Path path) {
    LinkObj *pub = nullptr;
    EXPECT_EQ(LinkCreatePublic(value, PName(name).p(), linkClass, nullptr, path, &pub), kErrNone);
    publics_.push_back(pub);
    return pub;
  }
  UHandle FunctionRecord() {
    UHandle h = AZNewHClr(8);
    handles_.push_back(h);
    return h;
  }
  UHandle Written(const LinkObj *pub) {
    UHandle h = nullptr;
    EXPECT_EQ(GetLinkInfo(pub, &h), kErrNone);
    handles_.push_back(h);
    return h;
  }

 private:
  std::vector<LinkObj *> publics_;
  std::vector<UHandle> handles_;
  std::vector<Path> paths_;
};

TEST_F(LinkInfoLinkerTest, BlockReadIntoTheLinkerIsWrittenBackTheSame) {
  VI *sub = Make(kVIKindSubVI, "Sub.vi");
  ASSERT_NE(sub, nullptr);
  const Bytes functionPath = flat::Builder().Path(kPathRelative, {"lib", "f.so"}).Done();
  Public(FunctionRecord(), "lib.so:f", kLinkFunction, FlatPath(functionPath));
  VI *owner = Owner("Owner.vi");
  ASSERT_NE(owner, nullptr);

  LinkEntry call{"ZRIN", "Sub.vi", {0xFFFFFFFFu}, kLinkInfoLinkerI32Stored};
  LinkEntry function{"XFun", "lib.so:f", {336, 344}, {}};
  function.path = functionPath;
  LinkEntry missing{"ZRIN", "Missing.vi", {0xFFFFFFFFu}, {}};
  const Bytes block = LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {call, function, missing}}});
  const Path ownerPath = FlatPath(flat::Builder().Path(kPathAbsolute, {"C", "vis", "Owner.vi"}).Done());

  // Missing.vi has no public and no file: its load's status (3: the
  // search may not ask the user) is the status, and it waits.
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, Block(block), ownerPath, 0), 3);
  LinkObj *pub = LinkVIPublic(owner);
  ASSERT_NE(pub, nullptr);
  ASSERT_EQ(LinkObjRefCount(pub), 3);
  EXPECT_EQ(LinkObjRefAt(pub, 0)->target, LinkVIPublic(sub));
  EXPECT_EQ(LinkObjRefAt(pub, 2)->target, nullptr);
  EXPECT_TRUE(LinkObjRefAt(pub, 2)->flags & kLinkUnresolved);
  ASSERT_EQ(LinkRefOffsetCount(LinkObjRefAt(pub, 1)), 2);
  EXPECT_EQ(LinkRefOffsetAt(LinkObjRefAt(pub, 1), 1), 344);
  EXPECT_TRUE(owner->viFlags & 0x4) << "a caller whose subVI is missing is broken";

  // Written back: the bound function keeps its relative path, the waiting
  // VI has none to give, the reserved bytes are zeros.
  EXPECT_EQ(HexOf(Written(pub)), Hex(block));
}

TEST_F(LinkInfoLinkerTest, WithLoadingOffNothingIsLoadedAndTheStatusStays) {
  VI *owner = Owner("Owner.vi");
  const Bytes block = LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {LinkEntry{"ZRIN", "Missing.vi", {}, {}}}}});
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, Block(block), nullptr, kLinkInfoNoLoad), 1);
  const LinkRef *ref = LinkObjRefAt(LinkVIPublic(owner), 0);
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(ref->flags & kLinkUnresolved);
  ASSERT_EQ(LinkRefOffsetCount(ref), 1);
  EXPECT_EQ(LinkRefOffsetAt(ref, 0), -1) << "a VI reference without offsets is a relation only";
}

// The fault guarded: the owner's public binds the references waiting for
// it as soon as it is made, before its own references exist, so those
// clients were taken for sound although the owner misses a subVI.
TEST_F(LinkInfoLinkerTest, ClientsOfAnOwnerWithMissingItemsAreBad) {
  LinkObj *holder = Public(FunctionRecord(), "holder", kLinkFunction, nullptr);
  LinkRef *waiting = nullptr;
  ASSERT_EQ(LinkNewRef(holder, kLinkVI, PName("Owner.vi").p(), nullptr, 0, nullptr, nullptr, &waiting), kErrNone);
  VI *owner = Owner("Owner.vi");
  const Bytes block = LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {LinkEntry{"ZRIN", "Missing.vi", {}, {}}}}});
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, Block(block), nullptr, kLinkInfoNoLoad), 1);
  EXPECT_EQ(waiting->target, LinkVIPublic(owner));
  EXPECT_TRUE(waiting->flags & kLinkBad);
  EXPECT_TRUE(holder->flags & kLinkBad);
}

TEST_F(LinkInfoLinkerTest, AbsoluteItemPathsAreWrittenRelativeToTheOwner) {
  Public(FunctionRecord(), "lib.so:f", kLinkFunction,
         FlatPath(flat::Builder().Path(kPathAbsolute, {"C", "vis", "lib", "f.so"}).Done()));
  Public(FunctionRecord(), "far.so:g", kLinkFunction,
         FlatPath(flat::Builder().Path(kPathAbsolute, {"D", "far.so"}).Done()));
  VI *owner = Owner("Owner.vi");
  const Path ownerPath = FlatPath(flat::Builder().Path(kPathAbsolute, {"C", "vis", "Owner.vi"}).Done());
  const Bytes block = LinkInfoBytes(
      {LinkSection{"ZRIN", "Owner.vi", {}, {LinkEntry{"XFun", "lib.so:f", {336}, {}}, LinkEntry{"XFun", "far.so:g", {340}, {}}}}});
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, Block(block), ownerPath, 0), 1);

  LinkEntry near{"XFun", "lib.so:f", {336}, {}};
  near.path = flat::Builder().Path(kPathRelative, {"lib", "f.so"}).Done();
  LinkEntry far{"XFun", "far.so:g", {340}, {}};  // another volume: no path
  EXPECT_EQ(HexOf(Written(LinkVIPublic(owner))), Hex(LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {near, far}}})));
}

// Items inside the special folders that link information names (corelib,
// userlib, drvlib) are written symbolically, so that another installation
// finds them; items elsewhere in the library folder, in the help folder or
// beside the top-level VI go relative to the owner like any other. The
// symbolic path resolves to the item again.
TEST_F(LinkInfoLinkerTest, ItemsInSpecialFoldersAreWrittenSymbolically) {
  ASSERT_EQ(FSetLibDir(FlatPath(flat::Builder().Path(kPathAbsolute, {"C", "engine"}).Done())), kErrNone);
  ASSERT_EQ(FSetTopVIDir(FlatPath(flat::Builder().Path(kPathAbsolute, {"C", "top"}).Done())), kErrNone);
  struct Case {
    std::vector<std::string> item;  // absolute
    int16 writtenKind;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {{"C", "engine", "userlib", "tools", "t.so"}, kPathAbsolute, {"<userlib>", "tools", "t.so"}},
      {{"C", "engine", "corelib", "c.so"}, kPathAbsolute, {"<corelib>", "c.so"}},
      {{"C", "engine", "drvlib", "d.so"}, kPathAbsolute, {"<drvlib>", "d.so"}},
      {{"C", "engine", "x.so"}, kPathRelative, {"", "engine", "x.so"}},
      {{"C", "engine", "help", "h.so"}, kPathRelative, {"", "engine", "help", "h.so"}},
      {{"C", "top", "y.so"}, kPathRelative, {"", "top", "y.so"}},
  };
  std::vector<LinkEntry> read, written;
  uInt32 offset = 336;
  for (const Case &c : cases) {
    const std::string name = c.item.back() + ":f";
    Public(FunctionRecord(), name, kLinkFunction, FlatPath(flat::Builder().Path(kPathAbsolute, c.item).Done()));
    read.push_back(LinkEntry{"XFun", name, {offset}, {}});
    LinkEntry out{"XFun", name, {offset}, {}};
    out.path = flat::Builder().Path(c.writtenKind, c.written).Done();
    written.push_back(out);
    offset += 4;
  }
  VI *owner = Owner("Owner.vi");
  const Path ownerPath = FlatPath(flat::Builder().Path(kPathAbsolute, {"C", "vis", "Owner.vi"}).Done());
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, Block(LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, read}})), ownerPath, 0), 1);
  EXPECT_EQ(HexOf(Written(LinkVIPublic(owner))), Hex(LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, written}})));

  for (const Case &c : cases) {
    if (c.writtenKind != kPathAbsolute) continue;
    SCOPED_TRACE(c.written.front());
    Path symbolic = FlatPath(flat::Builder().Path(kPathAbsolute, c.written).Done());
    EXPECT_EQ(FResolveSymPath(symbolic), 1);
    EXPECT_TRUE(FPathEqual(symbolic, FlatPath(flat::Builder().Path(kPathAbsolute, c.item).Done())));
  }
  ASSERT_EQ(FSetTopVIDir(nullptr), kErrNone);
  ASSERT_EQ(FSetLibDir(nullptr), kErrNone);
}

TEST_F(LinkInfoLinkerTest, DuplicateEntryJoinsItsOffsetsWithAWarning) {
  Public(FunctionRecord(), "lib.so:f", kLinkFunction, nullptr);
  VI *owner = Owner("Owner.vi");
  const Bytes block = LinkInfoBytes({LinkSection{
      "ZRIN", "Owner.vi", {}, {LinkEntry{"XFun", "lib.so:f", {336}, {}}, LinkEntry{"XFun", "lib.so:f", {336, 340}, {}}}}});
  int32 status = -1;
  const std::string log =
      CaptureDebugOutput([&] { status = AddLinkInfo(owner, kLinkVI, Block(block), nullptr, 0); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(log.find("Purging redundant reference"), std::string::npos) << log;
  LinkObj *pub = LinkVIPublic(owner);
  ASSERT_EQ(LinkObjRefCount(pub), 1);
  const LinkRef *ref = LinkObjRefAt(pub, 0);
  ASSERT_EQ(LinkRefOffsetCount(ref), 2);
  EXPECT_EQ(LinkRefOffsetAt(ref, 0), 336);
  EXPECT_EQ(LinkRefOffsetAt(ref, 1), 340);
}

TEST_F(LinkInfoLinkerTest, PolymorphicEntriesAreSkipped) {
  VI *owner = Owner("Owner.vi");
  const Bytes block = LinkInfoBytes({LinkSection{
      "ZRIN", "Owner.vi", {}, {LinkEntry{"POLY", "Poly.vi", {0xFFFFFFFFu}, kLinkInfoLinkerI32Stored}}}});
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, Block(block), nullptr, 0), 1) << "nothing loaded";
  EXPECT_EQ(LinkObjRefCount(LinkVIPublic(owner)), 0);
  EXPECT_EQ(LinkBucketWaitingCount(LinkerNameBucket(PName("Poly.vi").p())), 0);
}

TEST_F(LinkInfoLinkerTest, TwoSectionsMakeTwoPublics) {
  UHandle record = AZNewHClr(64);
  ASSERT_NE(record, nullptr);
  const Bytes block = LinkInfoBytes({LinkSection{"ZRSB", "first", {}, {LinkEntry{"XLib", "lib.so", {}, {}}}},
                                     LinkSection{"ZRSB", "second", {}, {}}});
  EXPECT_EQ(AddLinkInfo(record, kLinkSubroutine, Block(block), nullptr, 0), 0) << "the library's load failed";
  LinkObj *first = FindLinkObj(PName("first").p(), kLinkSubroutine, record);
  LinkObj *second = FindLinkObj(PName("second").p(), kLinkSubroutine, record);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(LinkObjRefCount(first), 1);
  EXPECT_EQ(LinkObjRefCount(second), 0);
  LinkDisposePublic(first);
  LinkDisposePublic(second);
  AZDisposeHandle(record);
}

TEST_F(LinkInfoLinkerTest, BadBlocksEndWithStatusZeroAndAWarning) {
  VI *owner = Owner("Owner.vi");
  Bytes cut = LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {LinkEntry{"ZRIN", "Sub.vi", {}, {}}}}});
  cut.resize(cut.size() - 1);
  struct Case {
    const char *what;
    Bytes block;
    uInt32 ownerClass;
    const char *warning;
  };
  const Case cases[] = {
      {"cut short", cut, kLinkVI, "link info cut short in AddLinkInfo"},
      {"no section", Bytes{0x00, 0x03}, kLinkVI, "linkinfo has no public in AddLinkInfo"},
      {"count not matching",
       [] {
         Bytes b = LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {LinkEntry{"ZRIN", "Sub.vi", {}, {}}}}});
         b[b.size() - 1] = 2;  // the end tag reads as another entry
         return b;
       }(),
       kLinkVI, "linker info inconsistent in AddLinkInfo"},
      {"qualifier on a data-space public", LinkInfoBytes({LinkSection{"VIDS", "Owner.vi", {1}, {}}}), kLinkDataSpace,
       "Why do we have this in AddLinkInfo"},
      // The fault guarded: a data-space section in a VI's link info made
      // the linker patch the VI record as if it were a data space.
      {"section of another class than the owner", LinkInfoBytes({LinkSection{"VIDS", "Owner.vi", {}, {}}}), kLinkVI,
       "public of another class than its owner in AddLinkInfo"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int32 status = -1;
    const std::string log =
        CaptureDebugOutput([&] { status = AddLinkInfo(owner, c.ownerClass, Block(c.block), nullptr, 0); });
    EXPECT_EQ(status, 0);
    EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    EXPECT_EQ(FindLinkObj(PName("Owner.vi").p(), kLinkVI, nullptr), nullptr) << "nothing made";
    EXPECT_EQ(FindLinkObj(PName("Owner.vi").p(), kLinkDataSpace, nullptr), nullptr) << "nothing made";
  }
  EXPECT_EQ(AddLinkInfo(owner, kLinkVI, nullptr, nullptr, 0), 0) << "no block";
}

TEST_F(LinkInfoLinkerTest, PublicAlreadyPresentEndsTheRead) {
  VI *owner = Make(kVIKindSubVI, "Owner.vi");  // published at creation
  ASSERT_NE(LinkVIPublic(owner), nullptr);
  const Bytes block = LinkInfoBytes({LinkSection{"ZRIN", "Owner.vi", {}, {LinkEntry{"ZRIN", "Sub.vi", {}, {}}}}});
  int32 status = -1;
  const std::string log = CaptureDebugOutput([&] { status = AddLinkInfo(owner, kLinkVI, Block(block), nullptr, 0); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(log.find("Public already present in AddLinkInfo"), std::string::npos) << log;
  EXPECT_EQ(LinkObjRefCount(LinkVIPublic(owner)), 0) << "the public there keeps what it had";
}

TEST_F(LinkInfoLinkerTest, NullPublicGivesNoBlock) {
  UHandle h = reinterpret_cast<UHandle>(1);
  EXPECT_EQ(GetLinkInfo(nullptr, &h), kErrNone);
  EXPECT_EQ(h, nullptr);
}

}  // namespace
