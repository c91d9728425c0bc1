// The library cache: slot states across opens and closes, working copies
// and their write-back, the rescue file, and pending edits at shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "manager/startup/startup_internal.h"
#include "tests/files/vi_library/vi_library_fixture.h"
#include "zr/run_time_cleanup.h"

namespace {

constexpr int32 kRead = 0, kWrite = 1;

class LibCacheTest : public LibTest {
 protected:
  void SetUp() override {
    LibTest::SetUp();
    WriteBytes("a.qrb", LibraryOf({VIEntry("First.vi", "one")}));
    WriteBytes("b.qrb", LibraryOf({VIEntry("Other.vi", "two")}));
    original_ = ReadBytes("a.qrb");
  }
  // Adds a VI to an open library.
  MgErr AddVI(ResRefnum r, const std::string &name, const std::string &body) {
    const Bytes file = LibTestVIFile("ZRIN", BytesOf(body));
    UHandle data = nullptr;
    EXPECT_EQ(AZNewHandleFromPtr(file.data(), &data, int32(file.size())), 0);
    int32 id = 0;
    const MgErr err = ArchiveAddMemoryFile(r, data, 100, 50, PStrOf(name).data(), kLibFileVI, kTestEngineVersion,
                                           &id, 0, 0);
    AZDisposeHandle(data);
    return err;
  }
  std::vector<std::string> NamesOnDisk(const std::string &library) {
    std::vector<std::string> names;
    for (const LibDirRecord &r : DirectoryOnDisk(library)) names.push_back(r.name);
    return names;
  }
  void ExpectSlot(int32 slot, int32 state, int32 uses) {
    const ArchiveSlotInfo info = ArchiveSlotState(slot);
    EXPECT_EQ(info.state, state) << "slot " << slot;
    EXPECT_EQ(info.uses, uses) << "slot " << slot;
  }

  Bytes original_;
};

TEST_F(LibCacheTest, ReadOnlyOpensShareOneRefnumUntilTheLastClose) {
  ResRefnum first = 0, second = 0;
  uInt32 type = 0, creator = 0;
  ASSERT_EQ(OpenArchive(P("a.qrb"), &first, kArchiveReadOnly, &type, &creator), 0);
  EXPECT_EQ(CodeText(type), "ZRAR");
  EXPECT_EQ(CodeText(creator), "ZORL");
  ASSERT_EQ(OpenArchive(P("a.qrb"), &second, kArchiveReadOnly, nullptr, nullptr), 0);
  EXPECT_EQ(second, first);
  ExpectSlot(kRead, kArchiveSlotReadOnly, 2);
  EXPECT_EQ(CloseArchive(first), 0);
  ExpectSlot(kRead, kArchiveSlotReadOnly, 1);
  EXPECT_EQ(CloseArchive(second), 0);
  ExpectSlot(kRead, kArchiveSlotEmpty, 0);
  // The refnum is closed with the slot.
  int32 count = 0;
  EXPECT_EQ(RCount(first, kLibDirType, &count), 13);
}

TEST_F(LibCacheTest, ModesAndFileTypesAreChecked) {
  ResRefnum r = 0;
  EXPECT_EQ(OpenArchive(P("a.qrb"), &r, 2, nullptr, nullptr), 1);
  WriteBytes("plain.rsrc", RsrcBuilder().Add("DATA", 1, BytesOf("x")).Build());
  EXPECT_EQ(OpenArchive(P("plain.rsrc"), &r, kArchiveReadOnly, nullptr, nullptr), 1);
  EXPECT_EQ(r, 0);
  ExpectSlot(kRead, kArchiveSlotEmpty, 0);
  EXPECT_EQ(OpenArchive(P("missing.qrb"), &r, kArchiveForChange, nullptr, nullptr), 7);
  ExpectSlot(kWrite, kArchiveSlotEmpty, 0);
}

TEST_F(LibCacheTest, CachingKeepsALibraryOpenAfterItsLastClose) {
  ArchiveRaiseCaching();
  ResRefnum r = 0, again = 0;
  ASSERT_EQ(OpenArchive(P("a.qrb"), &r, kArchiveReadOnly, nullptr, nullptr), 0);
  EXPECT_EQ(CloseArchive(r), 0);
  ExpectSlot(kRead, kArchiveSlotReadOnly, 0);
  ASSERT_EQ(OpenArchive(P("a.qrb"), &again, kArchiveReadOnly, nullptr, nullptr), 0);
  EXPECT_EQ(again, r);
  EXPECT_EQ(CloseArchive(again), 0);
  // Another library takes the read slot.
  ASSERT_EQ(OpenArchive(P("b.qrb"), &again, kArchiveReadOnly, nullptr, nullptr), 0);
  EXPECT_NE(again, r);
  EXPECT_EQ(CloseArchive(again), 0);
  ArchiveEndCaching();
  ExpectSlot(kRead, kArchiveSlotEmpty, 0);
  EXPECT_EQ(ArchiveCachingDepth(), 0);
}

TEST_F(LibCacheTest, OpeningForChangeFlushesTheReadOnlyOpenAndWorksOnACopy) {
  ArchiveRaiseCaching();
  ResRefnum readOnly = 0, forChange = 0;
  ASSERT_EQ(OpenArchive(P("a.qrb"), &readOnly, kArchiveReadOnly, nullptr, nullptr), 0);
  ASSERT_EQ(CloseArchive(readOnly), 0);
  ASSERT_EQ(OpenArchive(P("a.qrb"), &forChange, kArchiveForChange, nullptr, nullptr), 0);
  ExpectSlot(kRead, kArchiveSlotEmpty, 0);
  ExpectSlot(kWrite, kArchiveSlotWorkingCopy, 1);
  EXPECT_TRUE(FileThere(TempName("tarc%ld.qrb")));
  ASSERT_EQ(AddVI(forChange, "Added.vi", "three"), 0);
  // A read-only open of the library being changed meets the working copy.
  ResRefnum reader = 0;
  ASSERT_EQ(OpenArchive(P("a.qrb"), &reader, kArchiveReadOnly, nullptr, nullptr), 0);
  EXPECT_EQ(reader, forChange);
  EXPECT_NE(GetADEntryForName(reader, PStrOf("added.VI").data()), nullptr);
  EXPECT_EQ(CloseArchive(reader), 0);
  EXPECT_EQ(CloseArchive(forChange), 0);
  // While caching, the edits stay in the working copy.
  ExpectSlot(kWrite, kArchiveSlotWorkingCopy, 0);
  EXPECT_EQ(ReadBytes("a.qrb"), original_);
  ArchiveEndCaching();
  ExpectSlot(kWrite, kArchiveSlotEmpty, 0);
  EXPECT_EQ(NamesOnDisk("a.qrb"), (std::vector<std::string>{"First.vi", "Added.vi"}));
  EXPECT_FALSE(FileThere(TempName("tarc%ld.qrb")));
}

// Round trips of a working copy: each way of ending its use writes the
// edits into the library exactly once, and a copy without edits leaves
// the library's bytes as they were.
TEST_F(LibCacheTest, WorkingCopyRoundTrips) {
  struct Case {
    const char *what;
    const char *config;
    bool caching;
    bool edit;
    int32 stateAfterClose;    // of the write slot, before caching ends
    bool writtenAtClose;
  };
  const Case cases[] = {
      {"no caching, edited", "", false, true, kArchiveSlotEmpty, true},
      {"no caching, untouched", "", false, false, kArchiveSlotEmpty, false},
      {"caching, edited", "", true, true, kArchiveSlotWorkingCopy, false},
      {"caching, not extreme, edited", "gCachedArc.extreme=False\n", true, true, kArchiveSlotWorkingChanged, false},
      {"caching, not extreme, untouched", "gCachedArc.extreme=False\n", true, false, kArchiveSlotWorkingCopy, false},
      {"replaced by a move, edited", "SaveBackIntoOriginalFile=False\n", false, true, kArchiveSlotEmpty, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UseConfig(c.config);
    WriteBytes("a.qrb", original_);
    if (c.caching) ArchiveRaiseCaching();
    ResRefnum r = 0;
    ASSERT_EQ(OpenArchive(P("a.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
    if (c.edit) {
      ASSERT_EQ(AddVI(r, "New.vi", "fresh"), 0);
    }
    ASSERT_EQ(CloseArchive(r), 0);
    ExpectSlot(kWrite, c.stateAfterClose, 0);
    EXPECT_EQ(ReadBytes("a.qrb") != original_, c.writtenAtClose);
    if (c.caching) ArchiveEndCaching();
    ExpectSlot(kWrite, kArchiveSlotEmpty, 0);
    if (c.edit) {
      EXPECT_EQ(NamesOnDisk("a.qrb"), (std::vector<std::string>{"First.vi", "New.vi"}));
      const std::vector<LibDirRecord> dir = DirectoryOnDisk("a.qrb");
      ASSERT_EQ(dir.size(), 2u);
      EXPECT_EQ(LibExpandBytes(ResourceOnDisk("a.qrb", "CPRF", dir[1].id)), LibTestVIFile("ZRIN", BytesOf("fresh")));
    } else {
      EXPECT_EQ(ReadBytes("a.qrb"), original_);
    }
    EXPECT_FALSE(FileThere(TempName("tarc%ld.qrb")));
  }
}

TEST_F(LibCacheTest, ALibraryThatCannotBeWrittenIsNotOpenedForChange) {
  if (!Lock(Native("a.qrb"), true)) GTEST_SKIP() << "the file cannot be locked here";
  ResRefnum r = 0;
  EXPECT_NE(OpenArchive(P("a.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
  ExpectSlot(kWrite, kArchiveSlotEmpty, 0);
  Lock(Native("a.qrb"), false);
}

// A working copy that cannot replace its library is never lost: it lands
// beside the library as "rescued.qrb", or, when the library's folder
// cannot be written either, in the user's documents folder, and without
// one in the private temporary folder, which shutdown leaves it in.
TEST_F(LibCacheTest, WriteBackThatFailsEndsInTheRescueFile) {
  struct Case {
    const char *what;
    const char *config;
    bool lockFolder;  // else the library file itself
    bool documents;   // the documents folder exists
    std::string rescue;
  };
  const Case cases[] = {
      {"library file locked", "", false, true, Native("lib/rescued.qrb")},
      {"library folder locked", "SaveBackIntoOriginalFile=False\n", true, true, Native("home/Documents/rescued.qrb")},
      {"no documents folder", "SaveBackIntoOriginalFile=False\n", true, false, TempFolder() + "/rescued.qrb"},
  };
  // The documents folder is the test's own.
  struct SavedEnv {
    std::string name, value;
    bool set;
    explicit SavedEnv(const char *n) : name(n), value(getenv(n) ? getenv(n) : ""), set(getenv(n) != nullptr) {}
    ~SavedEnv() {
      if (set) setenv(name.c_str(), value.c_str(), 1);
      else unsetenv(name.c_str());
    }
  } home("HOME"), config("XDG_CONFIG_HOME");
  setenv("HOME", Native("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", Native("home/.config").c_str(), 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UseConfig(c.config);
    if (c.documents) std::filesystem::create_directories(Native("home/Documents"));
    else std::filesystem::remove_all(Native("home/Documents"));
    std::filesystem::create_directories(Native("lib"));
    WriteBytes("lib/a.qrb", original_);
    ResRefnum r = 0;
    ASSERT_EQ(OpenArchive(P("lib/a.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
    ASSERT_EQ(AddVI(r, "Rescued.vi", "kept"), 0);
    const std::string locked = Native(c.lockFolder ? "lib" : "lib/a.qrb");
    if (!Lock(locked, true)) {
      EXPECT_EQ(CloseArchive(r), 0);
      GTEST_SKIP() << "files cannot be locked here";
    }
    EXPECT_EQ(CloseArchive(r), 0);
    Lock(locked, false);
    EXPECT_EQ(ReadBytes("lib/a.qrb"), original_);
    std::error_code ignored;
    std::filesystem::remove(Native("rescued-copy.qrb"), ignored);
    ASSERT_TRUE(std::filesystem::copy_file(c.rescue, Native("rescued-copy.qrb"), ignored)) << c.rescue;
    EXPECT_EQ(NamesOnDisk("rescued-copy.qrb"), (std::vector<std::string>{"First.vi", "Rescued.vi"}));
    EXPECT_FALSE(FileThere(TempName("tarc%ld.qrb")));
    // Shutdown leaves the rescued file where it is.
    EXPECT_EQ(CleanUpArchive(), 0);
    EXPECT_TRUE(FileThere(c.rescue));
    std::filesystem::remove_all(Native("lib"));
    std::filesystem::remove(c.rescue);
  }
}

// Edits still held in the working copy when the engine stops are written
// into the library by the shutdown step, not dropped with the copy.
TEST_F(LibCacheTest, ShutdownWritesPendingEditsBack) {
  const MgFinishStep *step = nullptr;
  for (int32 i = 0; i < kMgFinishStepCount; ++i)
    if (std::string(kMgFinishSteps[i].name) == "CleanUpArchive") step = &kMgFinishSteps[i];
  ASSERT_NE(step, nullptr);
  ArchiveRaiseCaching();
  ResRefnum r = 0, other = 0;
  ASSERT_EQ(OpenArchive(P("a.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
  ASSERT_EQ(AddVI(r, "Pending.vi", "late"), 0);
  ASSERT_EQ(CloseArchive(r), 0);
  ASSERT_EQ(OpenArchive(P("b.qrb"), &other, kArchiveReadOnly, nullptr, nullptr), 0);
  ASSERT_EQ(CloseArchive(other), 0);
  EXPECT_EQ(ReadBytes("a.qrb"), original_);
  step->run();
  EXPECT_EQ(NamesOnDisk("a.qrb"), (std::vector<std::string>{"First.vi", "Pending.vi"}));
  ExpectSlot(kRead, kArchiveSlotEmpty, 0);
  ExpectSlot(kWrite, kArchiveSlotEmpty, 0);
  EXPECT_EQ(ArchiveCachingDepth(), 0);
  EXPECT_FALSE(FileThere(TempName("tarc%ld.qrb")));
  // The read slot's refnum was closed.
  int32 count = 0;
  EXPECT_EQ(RCount(other, kLibDirType, &count), 13);
}

// VIs on several threads open libraries at once: every open gives a
// refnum of the library asked for, valid until its own close, whichever
// library another thread moves into the slot meanwhile.
TEST_F(LibCacheTest, ThreadsOpeningLibrariesAtOnceEachGetTheirOwn) {
  const Path libraries[2] = {P("a.qrb"), P("b.qrb")};
  const std::vector<uInt8> names[2] = {PStrOf("First.vi"), PStrOf("Other.vi")};
  std::atomic<int32> failures{0};
  auto work = [&](int32 start) {
    for (int32 i = 0; i < 60; ++i) {
      const int32 which = (start + i) % 2;
      ResRefnum r = 0;
      if (OpenArchive(libraries[which], &r, kArchiveReadOnly, nullptr, nullptr) != 0 ||
          !GetADEntryForName(r, names[which].data()) || CloseArchive(r) != 0)
        ++failures;
    }
  };
  std::vector<std::thread> threads;
  for (int32 t = 0; t < 3; ++t) threads.emplace_back(work, t);
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  ExpectSlot(kRead, kArchiveSlotEmpty, 0);
}

TEST_F(LibCacheTest, CachingRequestedByAVIEndsWhenTheVIFinishes) {
  EXPECT_EQ(RTSetArchiveCache(1), 1);
  EXPECT_EQ(ArchiveCachingDepth(), 1);
  // One registration per VI: asking again changes nothing.
  EXPECT_EQ(RTSetArchiveCache(1), 0);
  EXPECT_EQ(ArchiveCachingDepth(), 1);
  ResRefnum r = 0;
  ASSERT_EQ(OpenArchive(P("a.qrb"), &r, kArchiveForChange, nullptr, nullptr), 0);
  ASSERT_EQ(AddVI(r, "ByVI.vi", "x"), 0);
  ASSERT_EQ(CloseArchive(r), 0);
  RTRunCleanupProcs();
  EXPECT_EQ(ArchiveCachingDepth(), 0);
  EXPECT_EQ(NamesOnDisk("a.qrb"), (std::vector<std::string>{"First.vi", "ByVI.vi"}));
  // Turning it off without a registration does nothing.
  EXPECT_EQ(RTSetArchiveCache(0), 0);
  EXPECT_EQ(RTSetArchiveCache(1), 1);
  EXPECT_EQ(RTSetArchiveCache(0), 1);
  EXPECT_EQ(ArchiveCachingDepth(), 0);
}

}  // namespace
