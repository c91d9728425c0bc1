// Folder listings.
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/files/file_manager/file_fixture.h"
#include "tests/support/shortcut_builder.h"
#include "zr/memory.h"

namespace {
// Checks what FListDir reports about a folder: the names, their order, and the flags and type of
// each entry. List turns the two raw handles into a Listing in which names and types run in
// parallel, and the tests compare it with lists written by hand. Some tests first change settings
// that the listing depends on, namely the volume folders and the extension tables, or put shortcut
// files in the folder.
struct Listing {
  std::vector<std::string> names;
  std::vector<std::pair<uInt32, uInt32>> types;
};

// Decodes names as a four-byte count followed by Pascal strings, and types as eight bytes per
// entry, flags first. The error code is checked here, so callers may ignore the result; when an
// error is expected the handles are not decoded and the Listing stays empty.
Listing List(Path folder, MgErr expected = 0) {
  Listing out;
  UHandle names = AZNewHandle(0), types = AZNewHandle(0);
  EXPECT_EQ(FListDir(folder, names, types), expected);
  if (expected == 0) {
    int32 count = 0;
    std::memcpy(&count, *names, 4);
    const uInt8 *p = *names + 4;
    for (int32 i = 0; i < count; ++i) {
      // The first byte is the length and no terminator follows, so "A" takes two bytes and p moves
      // on by 1 + 1.
      out.names.emplace_back(reinterpret_cast<const char *>(p + 1), p[0]);
      p += 1 + p[0];
      uInt32 flags, type;
      std::memcpy(&flags, *types + i * 8, 4);
      std::memcpy(&type, *types + i * 8 + 4, 4);
      out.types.push_back({flags, type});
    }
    // After the loop p stands just past the last name, so equality shows that the handle carries
    // no spare bytes; for an empty folder that is the count alone, 4 bytes.
    EXPECT_EQ(AZGetHandleSize(names), p - *names);
    EXPECT_EQ(AZGetHandleSize(types), count * 8);
  }
  AZDisposeHandle(names);
  AZDisposeHandle(types);
  return out;
}

TEST_F(FileTest, ListingIsSortedIgnoringCase) {
  Write("b", "");
  Write("A", "");
  Write("c.txt", "");
  Write("a2", "");
  ASSERT_EQ(FNewDir(P("D"), 0), 0);
  ASSERT_EQ(symlink("/nonexistent/target", Native("e-dangling").c_str()), 0);
  const Listing l = List(P());
  // Plain byte order would put "D" before "a2" and "b"; here case is ignored and "A" comes before
  // the longer "a2".
  EXPECT_EQ(l.names, (std::vector<std::string>{"A", "a2", "b", "c.txt", "D", "e-dangling"}));
  // The dangling link is still listed: 0x21 is a file's 0x01 with 0x20 added. The folder "D" has
  // no flags at all.
  const std::vector<std::pair<uInt32, uInt32>> types = {{0x01, 0}, {0x01, 0}, {0x01, 0},
                                                        {0x01, 0}, {0x00, 0}, {0x21, 0}};
  EXPECT_EQ(l.types, types);
}

TEST_F(FileTest, ListingEmptyAndMissingFolders) {
  ASSERT_EQ(FNewDir(P("empty"), 0), 0);
  EXPECT_TRUE(List(P("empty")).names.empty());
  List(P("missing"), 7);
  Path relative = ParsePath("a");
  // A relative path is an argument error, 1, unlike an absolute one that names nothing, which
  // gives 7.
  List(relative, 1);
  FDestroyPath(&relative);
  UHandle names = AZNewHandle(0);
  EXPECT_EQ(FListDir(P(), nullptr, nullptr), 1);
  // Without a types list only names come back.
  EXPECT_EQ(FListDir(P("empty"), names, nullptr), 0);
  AZDisposeHandle(names);
}

TEST_F(FileTest, TheComputerLevelListsTheMappedDrives) {
  Path empty = FEmptyPath(nullptr);
  Listing l = List(empty);
  EXPECT_EQ(l.names, (std::vector<std::string>{"C"}));
  ASSERT_EQ(l.types.size(), 1u);
  EXPECT_EQ(l.types[0].first, 0x02u);
  EXPECT_EQ(l.types[0].second, FourCharTag("hdsk"));
  // Mapped out of order and in lower case, the drive still comes back as "E", in its sorted place.
  ASSERT_EQ(FSetVolumeFolder(PName("e").p(), root_.c_str()), 0);
  ASSERT_EQ(FSetVolumeFolder(PName("D").p(), "/tmp"), 0);
  l = List(empty);
  EXPECT_EQ(l.names, (std::vector<std::string>{"C", "D", "E"}));
  FDestroyPath(&empty);
}

TEST_F(FileTest, KnownExtensionsGiveFileTypes) {
  // Room for the count and one entry of eight bytes: the type, then the extension padded with
  // zeros to four.
  UHandle primary = AZNewHandle(4 + 8);
  const int32 count = 1;
  std::memcpy(*primary, &count, 4);
  const uInt32 type = FourCharTag("ZRIN");
  std::memcpy(*primary + 4, &type, 4);
  std::memcpy(*primary + 8, "vi\0\0", 4);
  FSetExtensionTables(primary, nullptr);
  Write("x.VI", "");
  Write("y.txt", "");
  const Listing l = List(P());
  // The table's "vi" matches "VI" whatever the case, and a known type adds 0x02 to a file's 0x01.
  EXPECT_EQ(l.types[0], (std::pair<uInt32, uInt32>{0x03, type}));
  EXPECT_EQ(l.types[1], (std::pair<uInt32, uInt32>{0x01, 0}));
  FileInfo info;
  ASSERT_EQ(FGetInfo(P("x.VI"), &info), 0);
  EXPECT_EQ(info.type, type);
  EXPECT_EQ(info.creator, FourCharTag("ZORL"));
  // The tables are not tied to this test's fixture, and other listings expect type 0, so they are
  // dropped here.
  FDisposeExtensionTables();
}
}  // namespace

namespace {
void WriteShortcutFile(const std::string &file, const std::string &target) {
  const std::vector<uint8_t> bytes = BuildShortcut({WindowsFormOf(target)});
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Shortcuts are listed under their own names and described by their
// targets: flag 0x04 with a file's flags, a folder's, or unreadable when
// the target is gone.
TEST_F(FileTest, ShortcutsAreListedAsTheirTargets) {
  Write("doc.txt", "x");
  ASSERT_EQ(FNewDir(P("dir"), 0), 0);
  WriteShortcutFile(Native("to-file.lnk"), Native("doc.txt"));
  WriteShortcutFile(Native("to-dir.lnk"), Native("dir"));
  WriteShortcutFile(Native("to-nothing.lnk"), Native("gone.txt"));
  // The suffix alone does not make a shortcut: this one must be listed as an ordinary file, 0x01.
  Write("not-a-shortcut.lnk", "plain bytes");
  const Listing l = List(P());
  EXPECT_EQ(l.names, (std::vector<std::string>{"dir", "doc.txt", "not-a-shortcut.lnk", "to-dir.lnk", "to-file.lnk",
                                               "to-nothing.lnk"}));
  // A shortcut to a folder is 0x04 alone, one to a file 0x04 + 0x01 = 0x05, and one whose target
  // is gone adds 0x20 for 0x25.
  const std::vector<std::pair<uInt32, uInt32>> types = {{0x00, 0}, {0x01, 0}, {0x01, 0},
                                                        {0x04, 0}, {0x05, 0}, {0x25, 0}};
  EXPECT_EQ(l.types, types);
}
}  // namespace
