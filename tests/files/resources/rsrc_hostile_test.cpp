// Malformed resource files: each is refused with its error, read-only and
// read-write, without a crash, a sanitizer report or an allocation the
// file's size does not justify.
#include <functional>

#include "tests/files/resources/rsrc_fixture.h"

namespace {

// Two resources with one name: data items of 8 bytes at 32 and 40, the map
// at 48 (type list at +52, reference entries at +80 and +100, the name at
// +120).
Bytes Base() {
  // TEXT is added first, so the item at 32 and the reference entry at +80 are its own; it alone
  // has a name, which gives the map a name list to spoil.
  return RsrcBuilder().Add("TEXT", 1, BytesOf("one"), "name").Add("ICON", 2, BytesOf("two")).Build();
}
// 32 header bytes plus two items of 8, each a 4-byte length, 3 bytes of data and 1 of padding.
// Longer data in Base would move the map and every offset below that builds on this.
constexpr size_t kMap = 48;

struct HostileCase {
  const char *what;
  // Edits a fresh copy of Base in place and may also resize it.
  std::function<void(Bytes &)> spoil;
  MgErr readOnly;   // error of a read-only open
  MgErr readWrite;  // error of a read-write open
  // Matters just for cases whose open gives 0.
  MgErr get = 0;    // error of getting TEXT 1 once open
};

// Both tests below run this table; the one on memory images uses readOnly and get but not
// readWrite. Counts in the map are stored less one, so 0xFFFFFFFF at +52 means no types. The last
// three cases open without error, since a bad item shows up when it is fetched, not when the map
// is read.
const HostileCase kCases[] = {
    {"31 bytes", [](Bytes &b) { b.resize(31); }, 4, 4},
    {"empty file", [](Bytes &b) { b.clear(); }, 4, 4},
    {"bad magic", [](Bytes &b) { b[0] = 'X'; }, 13, 13},
    {"version 1", [](Bytes &b) { b[7] = 1; }, 13, 13},
    {"negative version", [](Bytes &b) { b[6] = 0xFF; }, 13, 13},
    {"version 3 without CR LF", [](Bytes &b) { b[4] = 0; }, 13, 13},
    {"map beyond the end", [](Bytes &b) { PutBig32(b, 16, uint32_t(b.size() + 100)); }, 13, 13},
    {"huge map size", [](Bytes &b) { PutBig32(b, 20, 0x7FFFFFF0); }, 13, 13},
    {"map shorter than its fixed part", [](Bytes &b) { PutBig32(b, 20, 40); }, 6, 6},
    {"header copy names another creator", [](Bytes &b) { b[kMap + 12] = 'X'; }, 6, 6},
    {"type list beyond the map", [](Bytes &b) { PutBig32(b, kMap + 44, 1000); }, 6, 6},
    {"name list beyond the map", [](Bytes &b) { PutBig32(b, kMap + 48, 1000); }, 6, 6},
    {"huge type count", [](Bytes &b) { PutBig32(b, kMap + 52, 0x7FFFFFFF); }, 6, 6},
    {"no types in a stored map", [](Bytes &b) { PutBig32(b, kMap + 52, 0xFFFFFFFF); }, 6, 6},
    {"reference list out of place", [](Bytes &b) { PutBig32(b, kMap + 76, 200); }, 6, 6},
    {"huge resource count", [](Bytes &b) { PutBig32(b, kMap + 72, 0x7FFFFFFE); }, 6, 6},
    {"name offset beyond the names", [](Bytes &b) { PutBig32(b, kMap + 84, 100); }, 6, 6},
    {"name longer than the map", [](Bytes &b) { b[kMap + 120] = 200; }, 6, 6},
    {"two resources share a name", [](Bytes &b) { PutBig32(b, kMap + 104, 0); }, 6, 6},
    {"named resource without a name list", [](Bytes &b) { PutBig32(b, kMap + 48, 0); }, 6, 6},
    {"locator beyond the end",
     [](Bytes &b) {
       // With the magic at offset 0 spoiled, a read-only open turns to the last four bytes of the
       // file, which give the offset of another header.
       b[0] = 'X';
       PutBig32(b, b.size() - 4, 0x7FFFFFF0);
     },
     13, 13},
    {"locator at no header",
     [](Bytes &b) {
       b[0] = 'X';
       // Offset 8 lies inside the file, but the bytes there do not start a header.
       PutBig32(b, b.size() - 4, 8);
     },
     13, 13},
    {"locator at a header cut short",
     [](Bytes &b) {
       b[0] = 'X';
       // Leaves 10 bytes where a header needs 32, hence the 4 of a file that is too short;
       // read-write gives 13, as for a bad magic alone.
       PutBig32(b, b.size() - 4, uint32_t(b.size() - 10));
     },
     4, 13},
    {"item outside the data section", [](Bytes &b) { PutBig32(b, kMap + 92, 100); }, 0, 0, 4},
    {"item longer than the data section", [](Bytes &b) { PutBig32(b, 32, 1000); }, 0, 0, 4},
    {"data section larger than the file",
     [](Bytes &b) {
       // Raises the data size in the map's copy of the header above the item length set next, so
       // the item fits its section and the get fails with 13 instead of 4.
       PutBig32(b, kMap + 28, 0x7FFFFF00);
       PutBig32(b, 32, 0x7FFFF000);
     },
     0, 0, 13},
};

TEST_F(RsrcTest, MalformedFilesAreRefusedWithTheirErrors) {
  for (const HostileCase &c : kCases) {
    Bytes bytes = Base();
    c.spoil(bytes);
    WriteBytes("bad.rsrc", bytes);
    for (int32 mode : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (mode ? " read-only" : " read-write"));
      ResRefnum r = 0;
      // Called directly because Open would expect success; a refnum got here is therefore closed
      // by hand below.
      const MgErr err = ROpenFile(P("bad.rsrc"), mode, &r, nullptr, nullptr);
      EXPECT_EQ(err, mode ? c.readOnly : c.readWrite);
      if (err != 0) {
        EXPECT_EQ(r, 0);
        continue;
      }
      UHandle h = nullptr;
      EXPECT_EQ(RGet(r, Code("TEXT"), 1, &h), c.get);
      EXPECT_EQ(RCloseFile(r), 0);
    }
  }
}

TEST_F(RsrcTest, MalformedImagesInMemoryAreRefused) {
  for (const HostileCase &c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = Base();
    c.spoil(bytes);
    UHandle h = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), 0);
    ResRefnum r = 0;
    const MgErr err = ROpenImageOrFile(nullptr, 1, &r, nullptr, nullptr, h, ZoneHandle::kAZ);
    EXPECT_EQ(err, c.readOnly);
    if (err != 0) {
      // After a refused open the handle is still the test's to dispose of; after a successful one
      // the test leaves it to the open file.
      AZDisposeHandle(h);
      continue;
    }
    UHandle got = nullptr;
    EXPECT_EQ(RGet(r, Code("TEXT"), 1, &got), c.get);
    EXPECT_EQ(RCloseFile(r), 0);
  }
}

TEST_F(RsrcTest, MalformedStringListsAreRefused) {
  // A count of 3 and a first string of 1000 bytes, with nothing after these 8 bytes.
  Bytes longList(8, 0);
  PutBig32(longList, 0, 3);
  PutBig32(longList, 4, 1000);
  WriteBytes("s.rsrc", RsrcBuilder()
                           .Add("STR#", 1, Bytes{0, 5, 200, 'a'})
                           .Add("LSTR", 2, longList)
                           .Add("LSTR", 3, Bytes{0, 0})
                           .Add("PATH", 4, Bytes{'P', 'T', 'H', '0', 0, 0, 0, 0x40})
                           .Build());
  const ResRefnum r = Open("s.rsrc", 1);
  uInt8 text[256];
  // STR# 1 claims 5 strings, the first 200 long, but one byte follows. Index 2 fails as well,
  // since it is reached by stepping over the first.
  EXPECT_EQ(RGetIndString(r, text, 1, 1), 15);
  EXPECT_EQ(RGetIndString(r, text, 1, 2), 15);
  UHandle h = nullptr;
  EXPECT_EQ(RGetIndLStr(r, &h, 2, 1, Code("LSTR")), 74);
  // LSTR 3 has two bytes, too few for its 4-byte count.
  EXPECT_EQ(RGetIndLStr(r, &h, 3, 1, Code("LSTR")), 74);
  EXPECT_EQ(h, nullptr);
  Path path = nullptr;
  EXPECT_EQ(RGetPath(r, Code("PATH"), 4, &path), 74);
  EXPECT_EQ(path, nullptr);
}

}  // namespace
