// Finding and expanding library entries: in memory, in temporary files
// above the configured size, into files at a path, and in a built
// application's own library first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/resources/rsrc_internal.h"
#include "fixtures/app_file_builder.h"
#include "tests/files/vi_library/vi_library_fixture.h"
#include "tests/support/child_process.h"
#include "zr/app_file.h"

namespace {

// Checks name lookup, information, extraction and opening for entries of one small library that
// SetUp builds anew for each test. The extraction helper takes the route without a destination
// path, where the engine chooses memory or a temporary file; the tests that need a destination, a
// handle or a reader call the library directly. Successful refnums go into the fixture's opened_
// list unless a test closes them itself. Two tests write damaged libraries of their own, and the
// last two form a pair in which the first runs the second in a child process.
class LibAccessTest : public LibTest {
 protected:
  void SetUp() override {
    LibTest::SetUp();
    // The one entry marked stored, so that the library holds both plain and compressed entries.
    LibFile stored = VIEntry("Stored.vi", "kept as it is");
    stored.stored = true;
    // The order fixes the entry ids: Second.vi is fourth, and OpeningAFileOrAnEntry expects id 4
    // for it. Panel.ctl alone has type ZRCC, which lets a test tell a freshly written type from a
    // default.
    WriteBytes("lib.qrb", LibraryOf({VIEntry("Main.vi", "main body"), VIEntry("Panel.ctl", "control", "ZRCC"),
                                     stored, VIEntry("Second.vi", "second body")}));
  }
  // Extracts the entry and opens it as a resource file.
  MgErr Extract(const std::string &name, ResRefnum *r, uInt32 *type = nullptr) {
    uInt32 ignored = 0;
    Point where{0, 0};
    // The null destination leaves it to the engine where the entry is expanded. A type pointer is
    // passed even when the caller wants none.
    const MgErr err = ArchiveExtractFileForPath(Inside("lib.qrb", name), nullptr, r, type ? type : &ignored, &where);
    if (err == 0) {
      // Recorded only on success, since a failed call gives no refnum to close. The point starts
      // at 0,0, so the -1 values must have been written by the call.
      opened_.push_back(*r);
      EXPECT_EQ(where.h, -1);
      EXPECT_EQ(where.v, -1);
    }
    return err;
  }
};

TEST_F(LibAccessTest, EntriesAreFoundByNameIgnoringCase) {
  uInt32 type = 0;
  EXPECT_EQ(FileInArchive(P("lib.qrb"), PStrOf("main.VI").data(), &type), 0);
  EXPECT_EQ(CodeText(type), "ZRIN");
  // The same variable still holds ZRIN from the lookup before, so ZRCC proves that this call wrote
  // it.
  EXPECT_EQ(FileInArchive(P("lib.qrb"), PStrOf("PANEL.ctl").data(), &type), 0);
  EXPECT_EQ(CodeText(type), "ZRCC");
  EXPECT_EQ(FileInArchive(P("lib.qrb"), PStrOf("Absent.vi").data(), &type), 7);
  ArchiveEntryInfo info{};
  ASSERT_EQ(ArchiveGetEntryInfoForPath(Inside("lib.qrb", "Main.vi"), &info), 0);
  EXPECT_EQ(CodeText(info.type), "ZRIN");
  EXPECT_EQ(CodeText(info.creator), "ZORL");
  EXPECT_EQ(info.created, 2900000000u);
  EXPECT_EQ(info.modified, 3000000000u);
  EXPECT_EQ(ArchiveGetEntryInfoForPath(Inside("lib.qrb", "none.vi"), &info), 7);
}

TEST_F(LibAccessTest, SmallEntriesOpenFromMemory) {
  for (const char *name : {"Main.vi", "Stored.vi", "Panel.ctl"}) {
    SCOPED_TRACE(name);
    ResRefnum r = 0;
    ASSERT_EQ(Extract(name, &r), 0);
    EXPECT_FALSE(ResourceOf(r, "BODY", 0).empty());
  }
  // The refnums from the loop have not been closed yet, so an expansion file in use would still be
  // there to see.
  EXPECT_FALSE(FileThere(TempName("uarc%ld.vi")));
  EXPECT_FALSE(FileThere(TempName("uarc%ld.ctl")));
  ResRefnum r = 0;
  uInt32 type = 0;
  ASSERT_EQ(Extract("Panel.ctl", &r, &type), 0);
  EXPECT_EQ(CodeText(type), "ZRCC");
  EXPECT_EQ(ResourceOf(r, "BODY", 0), BytesOf("control"));
}

// With the size setting lowered every entry goes to a temporary file; two
// VIs open at once take the two VI names, a third is refused.
TEST_F(LibAccessTest, LargeEntriesOpenFromTemporaryFiles) {
  // The bodies are only 7 to 13 bytes long, yet these entries pass the limit of 16: what is
  // measured is larger than the body text, as each entry holds a whole resource file.
  UseConfig("maxVISizeForMemoryUncompress=16\n");
  ResRefnum main = 0, second = 0, third = 0, control = 0;
  ASSERT_EQ(Extract("Main.vi", &main), 0);
  EXPECT_TRUE(FileThere(TempName("uarc%ld.vi")));
  ASSERT_EQ(Extract("Second.vi", &second), 0);
  EXPECT_TRUE(FileThere(TempName("uarc2%ld.vi")));
  EXPECT_NE(Extract("Stored.vi", &third), 0);
  // The control succeeds while both VI names are taken, because its temporary name ends in .ctl
  // and does not compete with them.
  ASSERT_EQ(Extract("Panel.ctl", &control), 0);
  EXPECT_TRUE(FileThere(TempName("uarc%ld.ctl")));
  // Reading after all the extractions shows that a later one did not overwrite an expansion file
  // still open.
  EXPECT_EQ(ResourceOf(main, "BODY", 0), BytesOf("main body"));
  EXPECT_EQ(ResourceOf(second, "BODY", 0), BytesOf("second body"));
  EXPECT_EQ(ResourceOf(control, "BODY", 0), BytesOf("control"));
  // A closed expansion file is taken again.
  ASSERT_EQ(Close(main), 0);
  // The same entry was refused above; closing main is the only change, so its name must have
  // become free.
  ASSERT_EQ(Extract("Stored.vi", &third), 0);
  EXPECT_EQ(ResourceOf(third, "BODY", 0), BytesOf("kept as it is"));
  // With main closed earlier, this closes the last expansion files, so the cleanup below meets
  // none in use.
  for (ResRefnum r : {second, third, control}) ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(CleanUpArchive(), 0);
  for (const char *pattern : {"uarc%ld.vi", "uarc2%ld.vi", "uarc%ld.ctl"}) EXPECT_FALSE(FileThere(TempName(pattern)));
}

TEST_F(LibAccessTest, EntriesExtractToAPathWithTheirDates) {
  // One compressed and one stored entry, so both ways of writing the destination are covered. The
  // files made here stay, and out-Stored.vi serves below as the existing destination.
  for (const char *name : {"Main.vi", "Stored.vi"}) {
    SCOPED_TRACE(name);
    const std::string out = std::string("out-") + name;
    ResRefnum r = 0;
    uInt32 type = 0;
    ASSERT_EQ(ArchiveExtractFileForPath(Inside("lib.qrb", name), P(out), &r, &type, nullptr), 0);
    opened_.push_back(r);
    // Compares the whole file and not just its body, so a wrong header or a lost tail would show.
    EXPECT_EQ(ReadBytes(out), LibTestVIFile("ZRIN", BytesOf(name == std::string("Main.vi") ? "main body"
                                                                                         : "kept as it is")));
    FileInfo info{};
    ASSERT_EQ(FGetInfo(P(out), &info), 0);
    // The entry's own date, not the time of extraction. 3000000000 is above the signed 32-bit
    // limit of 2147483647, so it must stay unsigned all the way.
    EXPECT_EQ(info.modified, 3000000000u);
    EXPECT_FALSE(ResourceOf(r, "BODY", 0).empty());
  }
  // An existing destination is not overwritten.
  EXPECT_EQ(ArchiveExtractFileForPath(Inside("lib.qrb", "Main.vi"), P("out-Stored.vi"), nullptr, nullptr, nullptr),
            10);
  EXPECT_EQ(ArchiveExtractFileForPath(Inside("lib.qrb", "Nope.vi"), P("never"), nullptr, nullptr, nullptr), 7);
  // A missing entry must be noticed before the destination is created, or an empty file would be
  // left behind.
  EXPECT_FALSE(Exists("never"));
}

TEST_F(LibAccessTest, EntriesExpandIntoHandlesByName) {
  ResRefnum r = 0;
  ASSERT_EQ(OpenArchive(P("lib.qrb"), &r, kArchiveReadOnly, nullptr, nullptr), 0);
  UHandle h = nullptr;
  ZoneHandle holder(nullptr, ZoneHandle::kAZ);
  ASSERT_EQ(ArchiveExtractToZone(r, PStrOf("main.vi").data(), &h, &holder), 0);
  EXPECT_EQ(HandleBytes(h), LibTestVIFile("ZRIN", BytesOf("main body")));
  // Both outputs name one handle, so it is disposed once, through h.
  EXPECT_TRUE(holder == h);
  AZDisposeHandle(h);
  ASSERT_EQ(ArchiveExtractResourceHandle(r, PStrOf("Stored.vi").data(), &h), 0);
  EXPECT_EQ(HandleBytes(h), LibTestVIFile("ZRIN", BytesOf("kept as it is")));
  AZDisposeHandle(h);
  // By refnum and name a missing entry gives 15, while the calls that take a path give 7.
  EXPECT_EQ(ArchiveExtractResourceHandle(r, PStrOf("Missing.vi").data(), &h), 15);
  // h still held the handle disposed above, so null here means the failing call cleared it.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(CloseArchive(r), 0);
}

// A compressed entry whose bitmap promises more bytes than it holds is an
// error, never a read past the resource.
TEST_F(LibAccessTest, MalformedEntriesGiveErrors) {
  // Four bytes of length and two of bitmap: 16 set bits ask for 16 values, and the entry ends
  // right there.
  Bytes shortEntry(4 + 2, 0xFF);
  PutBig32(shortEntry, 0, 16);  // 16 bytes, all present, none stored
  Bytes zeroLength(4, 0);
  // The compressed resources are swapped by id, 1 and 2 in the order of adding, while the
  // directory still lists both entries normally.
  WriteBytes("bad.qrb", VILibraryBuilder()
                            .Add(VIEntry("Short.vi", "x"))
                            .Add(VIEntry("Empty.vi", "y"))
                            .Replace("CPRF", 1, shortEntry, "Short.vi")
                            .Replace("CPRF", 2, zeroLength, "Empty.vi")
                            .Build());
  ResRefnum r = 0;
  Point where{};
  uInt32 type = 0;
  EXPECT_EQ(ArchiveExtractFileForPath(Inside("bad.qrb", "Short.vi"), nullptr, &r, &type, &where), 74);
  EXPECT_EQ(ArchiveExtractFileForPath(Inside("bad.qrb", "Empty.vi"), nullptr, &r, &type, &where), 13);
  // Neither failure may leave a refnum behind; r is still the 0 it started with.
  EXPECT_EQ(r, 0);
}

// A directory that promises more entries than it holds: every operation
// on the library reports it, none reads past it.
TEST_F(LibAccessTest, AMalformedDirectoryFailsEveryOperation) {
  Bytes dir = LibDirectoryBytes({{1, "ZRIN", kTestEngineVersion, 0, 0, 0, "Main.vi"}});
  // Raises the count in the directory to 2 while only one record follows it.
  PutBig32(dir, 20, 2);
  WriteBytes("bad.qrb", VILibraryBuilder().Add(VIEntry("Main.vi", "m")).Directory(dir).Build());
  uInt32 type = 0;
  EXPECT_EQ(FileInArchive(P("bad.qrb"), PStrOf("Main.vi").data(), &type), 74);
  UHandle names = AZNewHandle(0);
  EXPECT_EQ(ArchiveListDir(P("bad.qrb"), names, nullptr, kArchiveSortByName, 0), 74);
  AZDisposeHandle(names);
  ResRefnum r = 0;
  EXPECT_EQ(ArchiveExtractFileForPath(Inside("bad.qrb", "Main.vi"), nullptr, &r, &type, nullptr), 74);
  // Opening succeeds even so; the damage is reported by the calls that go through the directory.
  ASSERT_EQ(OpenArchive(P("bad.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
  // This call has no error code to return, so a bad directory looks like a missing name, even for
  // a record that is present.
  EXPECT_EQ(GetADEntryForName(r, PStrOf("Main.vi").data()), nullptr);
  EXPECT_EQ(ArchiveRemoveFile(r, PStrOf("Main.vi").data()), 74);
  const Bytes file = LibTestVIFile("ZRIN", BytesOf("new"));
  UHandle data = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(file.data(), &data, int32(file.size())), 0);
  int32 id = 0;
  // Adding is refused too, although New.vi is not in the library. The data handle remains the
  // caller's and is disposed below.
  EXPECT_EQ(ArchiveAddMemoryFile(r, data, 0, 0, PStrOf("New.vi").data(), kLibFileVI, 0, &id, 0, 0), 74);
  AZDisposeHandle(data);
  EXPECT_EQ(CloseArchive(r), 0);
}

TEST_F(LibAccessTest, OpeningAFileOrAnEntry) {
  WriteBytes("plain.vi", LibTestVIFile("ZRIN", BytesOf("plain")));
  ResRefnum r = 0;
  int32 id = -1;
  uInt32 modified = 0;
  ASSERT_EQ(ArchiveOpenFileOrEntry(P("plain.vi"), kArchiveReadOnly, &r, nullptr, &id, &modified), 0);
  opened_.push_back(r);
  // A plain file has entry id 0. The variable starts at -1, so the 0 was written by the call.
  EXPECT_EQ(id, 0);
  EXPECT_EQ(ResourceOf(r, "BODY", 0), BytesOf("plain"));
  ASSERT_EQ(ArchiveOpenFileOrEntry(Inside("lib.qrb", "second.vi"), kArchiveReadOnly, &r, nullptr, &id, &modified), 0);
  opened_.push_back(r);
  EXPECT_EQ(id, 4);
  // Only the library has an ADir resource here, so the refnum belongs to the library itself and
  // not to an expanded entry.
  EXPECT_FALSE(ResourceOf(r, "ADir", 0).empty());
  EXPECT_EQ(ArchiveOpenFileOrEntry(Inside("lib.qrb", "none.vi"), kArchiveReadOnly, &r, nullptr, &id, nullptr), 7);
}

// A reader asked for is opened on the file or the library as well, and
// stays unbound when the entry is missing.
TEST_F(LibAccessTest, OpeningAFileOrAnEntryWithAReader) {
  WriteBytes("plain.vi", LibTestVIFile("ZRIN", BytesOf("plain")));
  ResRefnum r = 0;
  int32 id = -1;
  const uInt8 *bytes = nullptr;
  int32 size = 0;
  {
    RFReadWrite reader;
    ASSERT_EQ(ArchiveOpenFileOrEntry(P("plain.vi"), kArchiveReadOnly, &r, &reader, &id, nullptr), 0);
    opened_.push_back(r);
    ASSERT_EQ(reader.Bytes(Code("BODY"), 0, &bytes, &size), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), size_t(size)), "plain");
    // The reader is still bound from the first call, and a bound reader is refused rather than
    // bound again.
    EXPECT_EQ(ArchiveOpenFileOrEntry(P("plain.vi"), kArchiveReadOnly, &r, &reader, &id, nullptr), kErrArg);
  }
  RFReadWrite inLibrary;
  ASSERT_EQ(ArchiveOpenFileOrEntry(Inside("lib.qrb", "second.vi"), kArchiveReadOnly, &r, &inLibrary, &id, nullptr), 0);
  opened_.push_back(r);
  EXPECT_EQ(inLibrary.Bytes(Code("ADir"), 0, &bytes, &size), 0);
  RFReadWrite missing;
  EXPECT_EQ(ArchiveOpenFileOrEntry(Inside("lib.qrb", "none.vi"), kArchiveReadOnly, &r, &missing, &id, nullptr), 7);
  EXPECT_FALSE(missing.IsBound());
}

// The application file: this test program with a library and the trailer
// appended. Run as a child, it finds entries in its own library first.
TEST_F(LibAccessTest, BuiltApplicationsSearchTheirOwnLibraryFirst) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  // readlink adds no terminating zero, so the length it returns cuts the string to the path.
  self.resize(size_t(n));
  const Bytes program = ReadFileBytes(self);
  ASSERT_FALSE(program.empty());
  WriteBytes("app", BuildAppFile(program, LibraryOf({VIEntry("main.vi", "from the application")})));
  ASSERT_EQ(chmod(Native("app").c_str(), 0755), 0);
  // Both entries here are ZRCC, while the application's own main.vi is ZRIN. The type the child
  // reads back therefore tells which library answered.
  WriteBytes("named.qrb", LibraryOf({VIEntry("Main.vi", "named", "ZRCC"), VIEntry("Only.vi", "only here", "ZRCC")}));
  // The child inherits the environment, which is how it learns the path of the named library.
  setenv("ZR_TEST_NAMED_LIBRARY", Native("named.qrb").c_str(), 1);
  std::string output;
  const int code = RunChild(Native("app"),
                            {Native("app"), "--gtest_also_run_disabled_tests",
                             "--gtest_filter=LibAccessTest.DISABLED_ApplicationSide"}, &output);
  unsetenv("ZR_TEST_NAMED_LIBRARY");
  EXPECT_EQ(code, 0) << output;
  // The exit code alone is not enough: a filter that matches no test also ends with 0.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Runs only inside the application file made above.
TEST_F(LibAccessTest, DISABLED_ApplicationSide) {
  // Without a recognised application library, the lookups below would test only the named one.
  ASSERT_TRUE(IsBuiltApp());
  const char *named = getenv("ZR_TEST_NAMED_LIBRARY");
  ASSERT_NE(named, nullptr);
  Path library = ParsePath(named);
  held_.push_back(library);
  uInt32 type = 0;
  EXPECT_EQ(FileInArchive(library, PStrOf("Main.vi").data(), &type), 0);
  EXPECT_EQ(CodeText(type), "ZRIN");
  // Only.vi is missing from the application's library, so the search must go on to the named one.
  EXPECT_EQ(FileInArchive(library, PStrOf("Only.vi").data(), &type), 0);
  EXPECT_EQ(CodeText(type), "ZRCC");
  EXPECT_EQ(FileInArchive(library, PStrOf("Neither.vi").data(), &type), 7);
  ArchiveEntryInfo info{};
  Path inside = ParsePath(std::string(named) + "/Main.vi");
  held_.push_back(inside);
  EXPECT_EQ(ArchiveGetEntryInfoForPath(inside, &info), 0);
  // Entry information follows the same order as the lookup: the path names the ZRCC entry, but the
  // application's ZRIN one answers.
  EXPECT_EQ(CodeText(info.type), "ZRIN");
}

}  // namespace
