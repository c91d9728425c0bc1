// File information, access rights, volumes, the temporary folder, the
// file-name check, extension helpers and the error maps.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/files/file.h"
#include "tests/files/file_manager/file_fixture.h"
#include "zr/memory.h"

namespace {
// The 66 years from 1904 to 1970 include 17 leap days: 24107 days of 86400 seconds.
constexpr int64_t k1904To1970 = 2082844800;

TEST_F(FileTest, LargeFilesReportTheClampedSize) {
  // Sparse files: nothing is written to the disk.
  const struct {
    // A size that fits 32 bits is reported as it is, up to 4 GiB - 1. The 5 GiB file gives
    // 0x7FFFFFFF and not the highest 32-bit value, so a larger file can report a smaller size.
    int64_t bytes;
    uInt32 size;
  } rows[] = {{int64_t(5) << 30, 0x7FFFFFFF}, {(int64_t(4) << 30) - 1, 0xFFFFFFFF}, {int64_t(3) << 30, 0xC0000000u}};
  for (const auto &row : rows) {
    Write("big", "");
    // Write has just emptied the file, so truncate extends it to the full length without storing
    // data.
    ASSERT_EQ(truncate(Native("big").c_str(), off_t(row.bytes)), 0);
    FileInfo info;
    // The filler makes a field that FGetInfo leaves unset show up as 0xAB bytes, so the zero
    // checks below mean something.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(FGetInfo(P("big"), &info), 0);
    EXPECT_EQ(info.size, row.size) << row.bytes;
    EXPECT_EQ(info.folder, 0);
    EXPECT_EQ(info.type, FourCharTag("????"));
    EXPECT_EQ(info.creator, FourCharTag("????"));
    EXPECT_EQ(info.permissions, 0666);
    const int64_t now1904 = int64_t(time(nullptr)) + k1904To1970;
    // The clock is read after the file was made, so the times are compared with a minute of
    // tolerance.
    EXPECT_NEAR(double(info.modified), double(now1904), 60.0);
    EXPECT_NEAR(double(info.created), double(now1904), 60.0);
    EXPECT_EQ(info.owner[0], 0);
    EXPECT_EQ(info.group[0], 0);
    EXPECT_EQ(info.zero1, 0);
  }
}

TEST_F(FileTest, DatesCountFrom1904) {
  Write("f", "x");
  FileInfo info;
  // The information is read first, so that FSetInfo gets sensible values in the fields the test
  // does not change.
  ASSERT_EQ(FGetInfo(P("f"), &info), 0);
  info.modified = uInt32(k1904To1970 + 86400);  // 1970-01-02
  info.permissions = 0444;
  ASSERT_EQ(FSetInfo(P("f"), &info), 0);
  struct stat st;
  ASSERT_EQ(stat(Native("f").c_str(), &st), 0);
  // The system counts from 1970, so the 1904 offset must be gone: 2082931200 - 2082844800 = 86400.
  EXPECT_EQ(st.st_mtime, 86400);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(FGetInfo(P("f"), &info), 0);
  EXPECT_EQ(info.modified, uInt32(k1904To1970 + 86400));
  EXPECT_EQ(info.permissions, 0444);
}

TEST_F(FileTest, FolderVolumeAndComputerInformation) {
  ASSERT_EQ(FNewDir(P("d"), 0), 0);
  Write("d/a", "");
  Write("d/b", "");
  ASSERT_EQ(FNewDir(P("d/c"), 0), 0);
  FileInfo info;
  ASSERT_EQ(FGetInfo(P("d"), &info), 0);
  EXPECT_EQ(info.folder, 1);
  // For a folder the size is the number of its entries, here a, b and c, with the subfolder
  // counted like a file.
  EXPECT_EQ(info.size, 3u);
  EXPECT_EQ(info.permissions, 0777);
  EXPECT_NE(info.modified, 0u);
  Path volume = ParsePath("C:"), empty = FEmptyPath(nullptr);
  ASSERT_EQ(FGetInfo(volume, &info), 0);
  EXPECT_EQ(info.folder, 1);
  EXPECT_EQ(info.created, 0u);
  EXPECT_EQ(info.modified, 0u);
  // The empty path is accepted too and reports itself as a folder.
  ASSERT_EQ(FGetInfo(empty, &info), 0);
  EXPECT_EQ(info.folder, 1);
  EXPECT_EQ(info.size, 1u);
  EXPECT_EQ(info.reserved, 0u);
  EXPECT_EQ(info.type, FourCharTag("????"));
  EXPECT_EQ(FGetInfo(P("missing"), &info), 7);
  FDestroyPath(&volume);
  FDestroyPath(&empty);
}

TEST_F(FileTest, AccessRights) {
  ASSERT_EQ(FNewDir(P("ro"), 0), 0);
  // FSetAccessRights takes the permissions by pointer, and null for owner, group or permissions
  // means that part is not to be set.
  const int16 readOnly = 0555;
  ASSERT_EQ(FSetAccessRights(P("ro"), nullptr, nullptr, &readOnly), 0);
  // Both texts start with a length byte that is not zero, so the zeros below show that the call
  // emptied them.
  uInt8 owner[256] = {3, 'x', 'y', 'z'}, group[256] = {1, 'g'};
  int32 permissions = 0;
  ASSERT_EQ(FGetAccessRights(P("ro"), owner, group, &permissions), 0);
  EXPECT_EQ(permissions, 0555);
  EXPECT_EQ(owner[0], 0);
  EXPECT_EQ(group[0], 0);
  const int16 writable = 0777;
  ASSERT_EQ(FSetAccessRights(P("ro"), nullptr, nullptr, &writable), 0);
  ASSERT_EQ(FGetAccessRights(P("ro"), owner, group, &permissions), 0);
  EXPECT_EQ(permissions, 0777);
  // The outputs are not optional here: a null owner is refused with 1.
  EXPECT_EQ(FGetAccessRights(P("ro"), nullptr, group, &permissions), 1);
  EXPECT_EQ(FSetAccessRights(P("ro"), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FSetAccessRights(P("missing"), nullptr, nullptr, &writable), 7);
  Path empty = FEmptyPath(nullptr);
  ASSERT_EQ(FGetAccessRights(empty, owner, group, &permissions), 0);
  EXPECT_EQ(permissions, 0);
  FDestroyPath(&empty);
  // The mask is read without being changed, also with several threads at
  // once.
  const mode_t mask = umask(027);
  // The bits of the mask are taken away from the wanted rights: 0777 without 027 is 0750.
  EXPECT_EQ(FGetDefPerm(0777), 0750);
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([] {
      // The mask belongs to the whole process. A reader that set it and put it back could,
      // alongside others, leave a wrong mask behind, which the check after the joins would catch.
      for (int i = 0; i < 200; ++i) FGetDefPerm(0777);
    });
  for (std::thread &reader : readers) reader.join();
  // One call does both jobs: it restores the mask saved above and returns the current one, which
  // must still be 027.
  EXPECT_EQ(umask(mask), mode_t(027));
  UHandle g = FGetDefGroup(nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(AZGetHandleSize(g), 4);
  // The handle holds a single 32-bit zero, and the caller has to dispose of it.
  EXPECT_EQ(*reinterpret_cast<int32 *>(*g), 0);
  AZDisposeHandle(g);
}

TEST_F(FileTest, Volumes) {
  Path out = nullptr;
  ASSERT_EQ(FMGetVolPath(P("a/b"), &out), 0);
  EXPECT_EQ(Text(out), "/");
  Path relative = ParsePath("a"), empty = FEmptyPath(nullptr), longVolume = ParsePath("ab:\\x");
  // A relative path, an empty path and a volume name of two letters have no volume to return, and
  // all three give 1.
  EXPECT_EQ(FMGetVolPath(relative, &out), 1);
  EXPECT_EQ(FMGetVolPath(empty, &out), 1);
  EXPECT_EQ(FMGetVolPath(longVolume, &out), 1);
  double freeBytes = -1, totalBytes = -1;
  ASSERT_EQ(FMGetVolInfo(P(), &freeBytes, &totalBytes), 0);
  EXPECT_GT(totalBytes, 0);
  EXPECT_LE(freeBytes, totalBytes);
  EXPECT_EQ(FMGetVolInfo(relative, &freeBytes, nullptr), 1);
  // A refused call also sets the output to 0, so an earlier result does not linger.
  EXPECT_EQ(freeBytes, 0);
  VolumeInfo info;
  // FGetVolInfo changes the path it is given, so this one is made for the call and not reused as a
  // path to x.
  Path p = ParsePath(Native("x"));
  ASSERT_EQ(FGetVolInfo(p, &info), 0);
  EXPECT_EQ(Names(p), (std::vector<std::string>{"C"}));  // cut to its volume
  EXPECT_GT(info.total, 0u);
  Path unmapped = ParsePath("Q:\\x");
  // A volume that is well formed but not mapped gives 7, unlike the 1 for paths with no usable
  // volume.
  EXPECT_EQ(FGetVolInfo(unmapped, &info), 7);
  for (Path *q : {&out, &relative, &empty, &longVolume, &p, &unmapped}) FDestroyPath(q);
}

TEST_F(FileTest, PrivateTemporaryFolder) {
  Path temp = nullptr;
  ASSERT_EQ(FGetTempDir(&temp), 0);
  char name[4096];
  ASSERT_EQ(FPathToNativeText(temp, name, sizeof name, 1), 0);
  struct stat st;
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the owner may enter the folder, and the next check makes sure that the owner is the
  // current user.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  // The same folder for the whole process.
  Path again = nullptr;
  // Each call hands out a path that the caller must destroy, so the two are compared by content
  // and released separately.
  ASSERT_EQ(FGetTempDir(&again), 0);
  EXPECT_EQ(FPathCmp(temp, again), 0);
  FDestroyPath(&temp);
  FDestroyPath(&again);
}

TEST_F(FileTest, NativeNames) {
  char name[4096];
  // The second volume shows that the mapped folder replaces the volume name: "D:\x" becomes
  // "/mnt/d/x".
  ASSERT_EQ(FSetVolumeFolder(PName("D").p(), "/mnt/d"), 0);
  // Result 7 stands for a well-formed path whose volume has no folder here, such as Q or a network
  // share. Result 1 stands for a path that cannot be named at all: relative, empty, with a
  // trailing dot or with a device name.
  struct {
    const char *path;
    MgErr result;
    const char *native;
  } rows[] = {
      {"C:\\a\\b", 0, "/a/b"},
      {"C:", 0, "/"},
      {"D:\\x", 0, "/mnt/d/x"},
      {"Q:\\x", 7, ""},
      {"\\\\srv\\sh\\x", 7, ""},
      {"ab:\\x", 1, ""},
      {"x", 1, ""},
      {"", 1, ""},
      {"C:\\a\\b.", 1, ""},
      {"C:\\nul", 1, ""},
  };
  for (const auto &row : rows) {
    Path p = ParsePath(row.path);
    ASSERT_NE(p, nullptr) << row.path;
    EXPECT_EQ(FPathToNativeText(p, name, sizeof name, 1), row.result) << row.path;
    // The buffer still holds the name from the row before, so the empty text proves that a failure
    // clears it.
    EXPECT_STREQ(name, row.native) << row.path;
    FDestroyPath(&p);
  }
  Path p = ParsePath("/a/bcd");
  // The name has 6 characters and needs a seventh byte for its terminating zero.
  EXPECT_EQ(FPathToNativeText(p, name, 6, 1), 1);  // does not fit
  FDestroyPath(&p);
}

TEST_F(FileTest, FileNameCheck) {
  struct {
    const char *name;
    // The bits are 8 for a device name, 32 for a trailing dot and 4 for forbidden characters. A
    // device name counts in either case but must be the whole name, so "com12" and "con.txt" pass,
    // and "nul." gets only the 32 for its dot.
    int32 bits;
    const char *offending;
  } rows[] = {
      {"com1", 8, ""}, {"com12", 0, ""}, {"LPT9", 8, ""}, {"clock$", 8, ""}, {"Con", 8, ""},
      {"con.txt", 0, ""}, {"a.", 32, ""}, {"a?b", 4, "?"}, {"a<b>|c", 4, "<>|"}, {"x/y\\z:", 4, "/\\:"},
      {"plain.vi", 0, ""}, {"nul.", 32 | 8 * 0, ""},
  };
  for (const auto &row : rows) {
    uInt8 out[256];
    EXPECT_EQ(FileNameChk(PName(row.name).p(), nullptr, 0, out), row.bits) << row.name;
    // The offending characters come back as a text with a length byte, in the order in which they
    // stand in the name.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out + 1), out[0]), row.offending) << row.name;
  }
  EXPECT_EQ(FileNameChk(PName("").p(), nullptr, 0, nullptr), 2);
  // With 1 as the third argument the question mark is let through, which gives 4 when that
  // argument is 0.
  EXPECT_EQ(FileNameChk(PName("a?").p(), nullptr, 1, nullptr), 0);
}

TEST_F(FileTest, ExtensionHelpers) {
  // The table is a 4-byte count followed by entries of 8 bytes, each a 4-byte tag and an extension
  // padded with zeros to 4 bytes, so two entries take 16.
  UHandle primary = AZNewHandle(4 + 16);
  const int32 count = 2;
  std::memcpy(*primary, &count, 4);
  const uInt32 vi = FourCharTag("ZRIN"), lib = FourCharTag("ZRAR");
  std::memcpy(*primary + 4, &vi, 4);
  std::memcpy(*primary + 8, "vi\0\0", 4);
  std::memcpy(*primary + 12, &lib, 4);
  std::memcpy(*primary + 16, "zlib", 4);
  FSetExtensionTables(primary, nullptr);
  EXPECT_EQ(PStrHasRezExt(PName("a.Vi").p()), vi);
  EXPECT_EQ(PStrHasRezExt(PName("a.ZLIB").p()), lib);
  // The extension must match in full: "zlibx" only begins with a known one, and "vi" below has no
  // dot at all.
  EXPECT_EQ(PStrHasRezExt(PName("a.zlibx").p()), 0u);
  EXPECT_EQ(PStrHasRezExt(PName("vi").p()), 0u);
  PName name("base");
  // The extension is added in place, so the caller's buffer needs room for the dot and the
  // extension.
  ASSERT_EQ(PStrAppendRezExt(name.bytes, lib), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(name.bytes + 1), name.bytes[0]), "base.zlib");
  EXPECT_EQ(PStrAppendRezExt(name.bytes, FourCharTag("none")), 15);
  // 252 bytes and the 5 of ".zlib" make 257, more than a length byte can count.
  EXPECT_EQ(PStrAppendRezExt(PName(std::string(252, 'x')).bytes, lib), 1);
  // The result is the number of bytes removed: 0 when the name ends in another extension, 5 for
  // ".zlib".
  EXPECT_EQ(PStrStripRezExt(name.bytes, vi), 0);
  EXPECT_EQ(PStrStripRezExt(name.bytes, lib), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(name.bytes + 1), name.bytes[0]), "base");
  PName two("a.xy");
  // Tag 0 strips an extension that the table does not know, and returns 0 once there is none left.
  EXPECT_EQ(PStrStripRezExt(two.bytes, 0), 3);
  EXPECT_EQ(PStrStripRezExt(two.bytes, 0), 0);
  Path p = ParsePath("C:\\d\\x.vi"), r = ParsePath("x.vi");
  EXPECT_EQ(HasRezExt(p), vi);
  // A relative path gives 0 even though its name carries a known extension.
  EXPECT_EQ(HasRezExt(r), 0u);
  FDestroyPath(&p);
  FDestroyPath(&r);
  FDisposeExtensionTables();
  // Once the tables are disposed of, no extension is recognised.
  EXPECT_EQ(PStrHasRezExt(PName("a.vi").p()), 0u);
}

TEST(FileErrorMaps, SystemCodes) {
  const std::pair<int32, MgErr> rows[] = {{2, 7},  {3, 7},  {267, 7}, {5, 8},   {32, 8},  {33, 8}, {8, 2},
                                          {80, 10}, {183, 10}, {87, 1}, {123, 1}, {158, 1}, {1, 6}, {0, 6}};
  // Codes without a mapping of their own give 6. Even 0 does, so this function is meaningful only
  // after a call has failed.
  for (const auto &row : rows) EXPECT_EQ(FWin32ErrToMgErr(row.first), row.second) << row.first;
}

TEST(FileErrorMaps, CLibraryErrors) {
  const std::pair<int32, MgErr> rows[] = {{0, 0},       {ENOENT, 7},  {EBADF, 1},  {EINVAL, 1}, {ENOMEM, 2},
                                          {EACCES, 8},  {EEXIST, 10}, {EMFILE, 11}, {ENFILE, 11}, {ENOSPC, 9},
                                          {ESPIPE, 4},  {EIO, 6},     {ENOTEMPTY, 6}, {platform::kFileShareViolation, 8}};
  // Unlike the map above, 0 stays 0 here, so a result can be passed on without checking for
  // success first.
  for (const auto &row : rows) EXPECT_EQ(FErrnoToMgErr(row.first, 0), row.second) << row.first;
  // A second argument of 1 turns the answer for ENOENT from 7 into 1.
  EXPECT_EQ(FErrnoToMgErr(ENOENT, 1), 1);
}
}  // namespace
