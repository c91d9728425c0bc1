// Refnums and handles of the resource manager: who owns a handle after
// release, detach and remove, the null file and holder, chains of files and
// the update on close.
#include "tests/files/resources/rsrc_fixture.h"

namespace {

// Bare two-resource file the tests below start from: "one" under id 1, "two" under id 2, neither
// with a name.
Bytes Two() { return RsrcBuilder().Add("TEXT", 1, BytesOf("one")).Add("TEXT", 2, BytesOf("two")).Build(); }

TEST_F(RsrcTest, UnknownRefnumsAreFilesNotOpen) {
  WriteBytes("a.rsrc", Two());
  const ResRefnum r = Open("a.rsrc", 1);
  ASSERT_EQ(Close(r), 0);
  // Zero, a refnum closed just before, and a number that was not handed out here must all be
  // answered alike.
  for (ResRefnum refnum : {ResRefnum(0), r, ResRefnum(0x12345678)}) {
    // A non-null start value, so the null check below passes only if the failing call clears the
    // output itself.
    UHandle h = reinterpret_cast<UHandle>(1);
    EXPECT_EQ(RGet(refnum, Code("TEXT"), 1, &h), 13);
    EXPECT_EQ(h, nullptr);
    int32 count = 7;
    EXPECT_EQ(RCount(refnum, Code("TEXT"), &count), 13);
    EXPECT_EQ(RUniqueID(refnum, Code("TEXT")), 13);
    EXPECT_EQ(RUpdateFile(refnum), 13);
    EXPECT_EQ(RCloseFile(refnum), 13);
    // Preallocation answers 8 for an unknown refnum, where the calls above answer 13.
    EXPECT_EQ(RPreAllocFile(refnum, 1), 8);
  }
  // A live AZ handle that was never put in a resource file. Calls that take a handle answer 15 for
  // it, and RRemove does so even though r is closed too: the handle's error comes before the
  // refnum's 13.
  UHandle stranger = AZNewHandle(4);
  int32 id = 0;
  EXPECT_EQ(RGetInfo(stranger, &id, nullptr, nullptr), 15);
  EXPECT_EQ(RSize(stranger, &id), 15);
  EXPECT_EQ(RChanged(stranger), 15);
  EXPECT_EQ(RDetach(stranger), 15);
  EXPECT_EQ(RRelease(stranger), 15);
  EXPECT_EQ(RRemove(stranger, r), 15);
  AZDisposeHandle(stranger);
}

// Each row: what happens to a handle fetched from a file opened this way.
struct HolderCase {
  const char *what;
  int32 mode;
  bool changeFirst;
  // Expected codes of a first RRelease, of a second one on the same handle, and of RDetach on
  // another handle.
  MgErr release, releaseAgain, detach;
};

// Without changes a release succeeds and the file then forgets the handle, so the second release
// gives 15. A changed resource refuses both releases with 1, since its new data is not in the file
// yet, and refuses to be detached with 15.
const HolderCase kHolderCases[] = {
    {"read-only", 1, false, 0, 15, 0},
    {"read-write", 0, false, 0, 15, 0},
    {"changed", 0, true, 1, 1, 15},
};

TEST_F(RsrcTest, ReleaseAndDetachFollowTheResourceState) {
  for (const HolderCase &c : kHolderCases) {
    SCOPED_TRACE(c.what);
    WriteBytes("h.rsrc", Two());
    const ResRefnum r = Open("h.rsrc", c.mode);
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, Code("TEXT"), 1, &h), 0);
    if (c.changeFirst) {
      ASSERT_EQ(RChanged(h), 0);
    }
    EXPECT_EQ(RRelease(h), c.release);
    if (c.changeFirst) {
      // Still loaded and changed.
      int32 attrs = 0;
      ASSERT_EQ(RGetAttrs(h, &attrs), 0);
      // Bit 0x02 is the changed mark; the refused release must not clear it, or the close would
      // have nothing to write.
      EXPECT_EQ(attrs & 0x02, 0x02);
      EXPECT_EQ(HandleBytes(h), BytesOf("one"));
    }
    EXPECT_EQ(RRelease(h), c.releaseAgain);

    // Detach is tried on id 2 because the handle of id 1 may already be released by now.
    UHandle d = nullptr;
    ASSERT_EQ(RGet(r, Code("TEXT"), 2, &d), 0);
    if (c.changeFirst) {
      ASSERT_EQ(RChanged(d), 0);
    }
    EXPECT_EQ(RDetach(d), c.detach);
    if (c.detach == 0) {
      // The handle is the caller's now: no resource any more, and closing
      // the file leaves it alone.
      EXPECT_EQ(RGetInfo(d, nullptr, nullptr, nullptr), 15);
      // The close comes before the bytes are read, so a file that still owned the handle would be
      // noticed. In the other branch the handle stays the file's and must not be disposed here.
      ASSERT_EQ(Close(r), 0);
      EXPECT_EQ(HandleBytes(d), BytesOf("two"));
      AZDisposeHandle(d);
    } else {
      EXPECT_EQ(RGetInfo(d, nullptr, nullptr, nullptr), 0);
      ASSERT_EQ(Close(r), 0);
    }
  }
}

TEST_F(RsrcTest, RemovedResourceHandleBelongsToTheCaller) {
  WriteBytes("x.rsrc", Two());
  const ResRefnum r = Open("x.rsrc", 0);
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("TEXT"), 1, &h), 0);
  ASSERT_EQ(RRemove(h, r), 0);
  // The removal cuts the link at once, before any update: the handle is already unknown as a
  // resource while the file is open.
  EXPECT_EQ(RGetInfo(h, nullptr, nullptr, nullptr), 15);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(HandleBytes(h), BytesOf("one"));
  AZDisposeHandle(h);
}

TEST_F(RsrcTest, ClosingWritesPendingChanges) {
  WriteBytes("c.rsrc", Two());
  const ResRefnum r = Open("c.rsrc", 0);
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("TEXT"), 2, &h), 0);
  // The data grows from 3 to 5 bytes, and *h is read only afterwards because resizing may move the
  // block. The file learns of an edit made through the handle only from RChanged.
  ASSERT_EQ(AZSetHandleSize(h, 5), 0);
  std::memcpy(*h, "TWO!!", 5);
  ASSERT_EQ(RChanged(h), 0);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(ReadBytes("c.rsrc"),
            RsrcBuilder().FileAttrs(0x20).Add("TEXT", 1, BytesOf("one")).Add("TEXT", 2, BytesOf("TWO!!")).Build());
}

TEST_F(RsrcTest, ChainsAskTheirFilesInOrder) {
  // Both files hold TEXT 1, and the names "shared" and "Shared" differ only in case, so the
  // lookups below depend on the order of the chain. The STR# data is a two-byte count of 1, then a
  // length byte 1 and the letter a.
  WriteBytes("a.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("A1"), "shared").Add("STR#", 9, Bytes{0, 1, 1, 'a'}).Build());
  WriteBytes("b.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("B1")).Add("TEXT", 2, BytesOf("B2"), "Shared").Build());
  const ResRefnum a = Open("a.rsrc", 1);
  const ResRefnum b = Open("b.rsrc", 1);
  const ResRefnum files[] = {a, b};
  ResRefnum chain = 0;
  ASSERT_EQ(ROpenChain(&chain, 2, files), 0);
  ASSERT_NE(chain, 0);
  // Id 1 is found in the first file, id 2 only after the first file has missed, and id 3 in
  // neither, which gives 15.
  EXPECT_EQ(Get(chain, "TEXT", 1), BytesOf("A1"));
  EXPECT_EQ(Get(chain, "TEXT", 2), BytesOf("B2"));
  UHandle h = nullptr;
  EXPECT_EQ(RGet(chain, Code("TEXT"), 3, &h), 15);
  // Names match without regard to case, so "SHARED" fits a resource in each file and the earlier
  // file wins with A1.
  ASSERT_EQ(RGetNamed(chain, Code("TEXT"), PStrOf("SHARED").data(), &h), 0);
  EXPECT_EQ(HandleBytes(h), BytesOf("A1"));
  // The handle of a chain's resource is known as its file's.
  int32 id = 0;
  EXPECT_EQ(RGetInfo(h, &id, nullptr, nullptr), 0);
  uInt8 text[256];
  ASSERT_EQ(RGetIndString(chain, text, 9, 1), 0);
  EXPECT_EQ(PText(text), "a");
  int32 flag = 0;
  EXPECT_EQ(RExists(chain, Code("TEXT"), 2, &flag), 0);
  EXPECT_EQ(flag, 1);
  // File-only calls do not take a chain.
  EXPECT_EQ(RGetInd(chain, Code("TEXT"), 1, &h), 13);
  // h still held the handle of the named lookup, so null here means the refused call cleared it.
  EXPECT_EQ(h, nullptr);
  int32 count = 0;
  EXPECT_EQ(RCount(chain, Code("TEXT"), &count), 13);
  // Closing a chain refnum gives 13 but takes it away; its files stay open.
  EXPECT_EQ(RCloseFile(chain), 13);
  EXPECT_EQ(RCloseFile(chain), 13);
  EXPECT_EQ(Get(a, "TEXT", 1), BytesOf("A1"));
  // One refnum that is not open spoils the whole chain, though a is still open; the output is set
  // to 0 rather than left at the old chain's number.
  const ResRefnum stale[] = {a, 0};
  EXPECT_EQ(ROpenChain(&chain, 2, stale), 13);
  EXPECT_EQ(chain, 0);
}

TEST_F(RsrcTest, OpenUseAndCloseGiveBackEveryBlock) {
  WriteBytes("m.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("one"), "first").Add("STR#", 2, Bytes{0, 1, 1, 'a'}).Build());
  Path path = P("m.rsrc");
  // The lambda must return nothing, since the ASSERT macros leave it with a plain return.
  auto cycle = [&](int32 mode) {
    ResRefnum r = 0;
    ASSERT_EQ(ROpenFile(path, mode, &r, nullptr, nullptr), 0);
    UHandle h = nullptr;
    ASSERT_EQ(RGetNamed(r, Code("TEXT"), PStrOf("FIRST").data(), &h), 0);
    int32 size = 0;
    ASSERT_EQ(RSize(h, &size), 0);
    uInt8 text[256];
    ASSERT_EQ(RGetIndString(r, text, 2, 1), 0);
    if (mode == 0) {
      ASSERT_EQ(RChanged(h), 0);
      // The file owns the added handle until RRemove gives it back, so the test disposes it.
      // Taking NEW 5 out again also lets the next cycle add the same id without a clash.
      ASSERT_EQ(RAdd(AZNewHandle(10), r, Code("NEW "), 5, PStrOf("added").data()), 0);
      ASSERT_EQ(RGet(r, Code("NEW "), 5, &h), 0);
      ASSERT_EQ(RRemove(h, r), 0);
      AZDisposeHandle(h);
    }
    ASSERT_EQ(RCloseFile(r), 0);
  };
  // Each mode runs once before measuring, so blocks that are allocated on first use and then kept
  // do not count as a leak.
  for (int32 mode : {1, 0}) {
    SCOPED_TRACE(mode);
    cycle(mode);
    MemStatRec before{}, after{};
    EXPECT_EQ(AZMemStats(&before), kErrNone);
    cycle(mode);
    EXPECT_EQ(AZMemStats(&after), kErrNone);
    EXPECT_EQ(after.totAllocSize, before.totAllocSize);
    // Locked and unlocked handles are summed, so a handle that only changed its lock state makes
    // no difference.
    EXPECT_EQ(after.nUnlockedHdls + after.nLockedHdls, before.nUnlockedHdls + before.nLockedHdls);
  }
}

TEST_F(RsrcTest, HeaderQueryAndModificationDate) {
  WriteBytes("q.rsrc", RsrcBuilder().FileType("ZRCC").Creator("ABCD").Build());
  uInt32 type = 0, creator = 0;
  ASSERT_EQ(RFileTypeAndCreator(P("q.rsrc"), &type, &creator), 0);
  EXPECT_EQ(CodeText(type), "ZRCC");
  EXPECT_EQ(CodeText(creator), "ABCD");
  WriteBytes("junk", BytesOf(std::string(40, 'j')));
  // Forty letters j are long enough to read a header from but are no resource file, which gives
  // 13.
  EXPECT_EQ(RFileTypeAndCreator(P("junk"), &type, &creator), 13);
  uInt32 byPath = 0, byRefnum = 0;
  int32 readOnly = -1;
  // The date can be asked by path, with refnum 0, or by refnum, with a null path; both must name
  // the same moment.
  ASSERT_EQ(RGetModDate(P("q.rsrc"), 0, &byPath, &readOnly), 0);
  const ResRefnum r = Open("q.rsrc", 1);
  ASSERT_EQ(RGetModDate(nullptr, r, &byRefnum, &readOnly), 0);
  EXPECT_EQ(byPath, byRefnum);
  EXPECT_NE(byPath, 0u);
  // With neither output to fill the call is refused with 1.
  EXPECT_EQ(RGetModDate(nullptr, r, nullptr, nullptr), 1);
}

}  // namespace
