// The shell's small services: application strings and configuration-token
// names from the engine's resources, finding a VI by name in any letter
// case, the load-progress slot, the status log and the start-up helpers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/vi_shell_fixture.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/app_services.h"
#include "zr/config.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/vi.h"
#include "zr/vi_search_path.h"

namespace {

std::string ReadText(const std::string &file) {
  // Binary mode keeps the "\r\n" line ends as they are. A file that cannot be opened reads as
  // empty text, so tests that need a file to be absent ask for its existence instead.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Items "<list>.<n>" for n = 1..count.
Bytes NumberedList(int32 list, int32 count) {
  std::vector<std::string> items;
  // Each item names its own list and position, such as "501.3" for the third of list 501, so a
  // wrong mapping shows which item was taken.
  for (int32 n = 1; n <= count; ++n) items.push_back(std::to_string(list) + "." + std::to_string(n));
  return StringList(items);
}

class AppServicesTest : public RsrcTest {
 protected:
  void TearDown() override {
    CloseEngineResources();
    RsrcTest::TearDown();
  }
  void OpenChain(RsrcBuilder builder) {
    WriteBytes("zrapp.rsc", builder.Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
    ASSERT_NE(EngineResChain(), 0);
  }
};

// The expected ranges are 0 to 2 in list 501, 3 and 4 in 502, 5 to 13 in 500, 14 to 32 in 14400,
// 33 to 59 in 503, 60 to 65 in 504, and 66 in 505. Index 58 is thus item 58 - 33 + 1 = 26 of list
// 503. The cases take the ends of these ranges, where a shift by one would show.
TEST_F(AppServicesTest, AppIndStringMapsEachRangeToItsListAndFallsBackOtherwise) {
  RsrcBuilder builder;
  // List 503 stops short of its 27 items: index 59 is missing.
  for (auto [list, count] : std::vector<std::pair<int32, int32>>{
           {500, 9}, {501, 3}, {502, 2}, {503, 26}, {504, 6}, {505, 1}, {14400, 19}})
    builder.Add("STR#", list, NumberedList(list, count));
  OpenChain(builder);
  // The first byte is the length of a Pascal string. The literal is split because the d, e, f and
  // a of "default" are hex digits and would be drawn into the escape.
  const uInt8 fallback[] = "\x07" "default";
  const struct {
    int32 index;
    bool withDefault;
    MgErr err;
    const char *text;
  } cases[] = {
      {0, true, kErrNone, "501.1"},      {2, true, kErrNone, "501.3"},    {3, true, kErrNone, "502.1"},
      {4, true, kErrNone, "502.2"},      {5, true, kErrNone, "500.1"},    {13, true, kErrNone, "500.9"},
      {14, true, kErrNone, "14400.1"},   {32, true, kErrNone, "14400.19"}, {33, true, kErrNone, "503.1"},
      {58, true, kErrNone, "503.26"},    {60, true, kErrNone, "504.1"},   {65, true, kErrNone, "504.6"},
      {66, true, kErrNone, "505.1"},     {59, true, kErrNoSuchRes, "default"},
      {59, false, kErrNoSuchRes, ""},    {67, true, kErrArg, "default"},  {67, false, kErrArg, ""},
      {-1, true, kErrArg, "default"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    // The buffer starts as the five characters "xxxxx", so a call that fails without a default and
    // leaves the buffer alone is told from one that empties it.
    uInt8 out[256] = {5, 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetAppIndString(c.index, out, c.withDefault ? fallback : nullptr), c.err);
    EXPECT_EQ(PText(out), c.text);
  }
}

TEST_F(AppServicesTest, AppIndStringWithoutTheChainGivesTheDefault) {
  uInt8 out[256];
  EXPECT_NE(GetAppIndString(0, out, reinterpret_cast<ConstPStr>("\x02" "ok")), kErrNone);
  EXPECT_EQ(PText(out), "ok");
}

TEST_F(AppServicesTest, ConfigTokenNamesComeFromList11400OrAreMadeUp) {
  // This has to come before `OpenChain`: without a chain the name is empty, whereas with one a
  // token outside the list gets a made-up name.
  EXPECT_EQ(PText(GetConfigTokenName(1)), "") << "no chain: empty";
  OpenChain(RsrcBuilder().Add("STR#", 11400, StringList({"server.tcp.port", "skipAutoLaunchVIs"})));
  // The list has two items counted from 1, so 3 and 417 lie past it and 0 before it; all three
  // become "token" and the number.
  const struct {
    int32 token;
    const char *name;
  } cases[] = {{1, "server.tcp.port"}, {2, "skipAutoLaunchVIs"}, {3, "token3"}, {417, "token417"}, {0, "token0"}};
  for (const auto &c : cases) EXPECT_EQ(PText(GetConfigTokenName(c.token)), c.name) << c.token;
}

class FindVITest : public VIShellTest {};

TEST_F(FindVITest, FindsTheListedVIWhateverTheLetterCase) {
  VI *first = NewVICore(kVIKindTopLevel, PStrOf("Main Panel.vi").data(), -1, 0);
  VI *second = NewVICore(kVIKindTopLevel, PStrOf("helper.VI").data(), -1, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Only the letter case may differ. "Main Panel" and "Main Panel.vix" share their start with a
  // listed name but not its length, and must not match.
  const struct {
    const char *name;
    VI *expected;
  } cases[] = {
      {"Main Panel.vi", first}, {"MAIN PANEL.VI", first}, {"main panel.vi", first}, {"Helper.vi", second},
      {"helper.VI", second},    {"Main Panel", nullptr},  {"Main Panel.vix", nullptr}, {"", nullptr},
  };
  for (const auto &c : cases) EXPECT_EQ(FindVIByName(PStrOf(c.name).data()), c.expected) << c.name;
  EXPECT_EQ(FindVIByName(nullptr), nullptr);
}

TEST(AppExportsTest, TheEngineLibraryExportsTheServicesByName) {
  // Kept mapped after dlclose: the copy's start-up allocations stay
  // reachable from its globals, so the leak check does not count them.
  void *library = dlopen(ZR_BIN_DIR "/libzrcore.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  // `dlsym` looks for the exact symbol name, so this also holds the functions to C linkage; a C++
  // function would be exported under a mangled name and not be found.
  for (const char *name : {"FindVIByName", "InstallQuitNotification", "CreateZRClassInstance", "CallInstrument"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  dlclose(library);
}

// ---------------------------------------------------------------------
// The progress slot.

struct ProgressCall {
  void *data;
  int32 action;
  ConstPStr name;
  Path path;
  uInt32 linkClass;
};
// The calls are kept in a global because the slot takes a plain function, which cannot capture a
// local list.
std::vector<ProgressCall> gProgressCalls;
int32 RecordProgress(void *data, int32 action, ConstPStr name, Path path, uInt32 linkClass) {
  gProgressCalls.push_back({data, action, name, path, linkClass});
  // The answer carries the action, so 41 comes from `ProgressNote` and 42 from `ProgressStep`;
  // neither can be mistaken for the 1 of an empty slot or the 99 of `OtherProgress`.
  return 40 + action;
}
int32 OtherProgress(void *, int32, ConstPStr, Path, uInt32) { return 99; }

TEST(ProgressSlotTest, OneProcedureAtATimeAskedWithItsDataWord) {
  gProgressCalls.clear();
  const uInt8 name[] = "\x04" "A.vi";
  Path path = reinterpret_cast<Path>(&gProgressCalls);  // only passed along
  EXPECT_EQ(ProgressNote(name, path, 7), 1) << "empty slot";
  EXPECT_EQ(ProgressStep(nullptr, path, 7), 1);
  EXPECT_EQ(SetProgressProc(nullptr, nullptr), 0) << "no procedure";

  int data = 0;
  ASSERT_EQ(SetProgressProc(RecordProgress, &data), 1);
  EXPECT_EQ(SetProgressProc(OtherProgress, nullptr), 0) << "the slot is taken";
  // 41 rather than 99 shows that the refused procedure did not replace the one in the slot.
  EXPECT_EQ(ProgressNote(name, path, 7), 41);
  EXPECT_EQ(ProgressStep(nullptr, path, 9), 42);
  // This is fatal because the lines below index both entries.
  ASSERT_EQ(gProgressCalls.size(), 2u);
  EXPECT_EQ(gProgressCalls[0].data, &data);
  EXPECT_EQ(gProgressCalls[0].action, 1);
  // The pointers are compared, not the texts: the procedure gets the caller's own name and path.
  EXPECT_EQ(gProgressCalls[0].name, name);
  EXPECT_EQ(gProgressCalls[0].path, path);
  EXPECT_EQ(gProgressCalls[0].linkClass, 7u);
  EXPECT_EQ(gProgressCalls[1].action, 2);
  EXPECT_EQ(gProgressCalls[1].linkClass, 9u);

  // Releasing the slot hands back the data word it was set with, so the owner can dispose of it.
  EXPECT_EQ(ClearProgressProc(), &data);
  EXPECT_EQ(ProgressNote(name, path, 7), 1) << "cleared";
  ASSERT_EQ(SetProgressProc(OtherProgress, nullptr), 1) << "free again";
  EXPECT_EQ(ProgressStep(nullptr, nullptr, 0), 99);
  // Null is here the data word of a procedure that was set, so a null answer does not mean that
  // the slot was empty.
  EXPECT_EQ(ClearProgressProc(), nullptr);
}

// The statement runs in a child process, so the slot of the test program itself stays empty. The
// first release is in order; the second finds no procedure and ends the process with the message.
TEST(ProgressSlotDeathTest, ASecondReleaseEndsTheProcess) {
  EXPECT_DEATH(
      {
        (void)SetProgressProc(OtherProgress, nullptr);
        (void)ClearProgressProc();
        (void)ClearProgressProc();
      },
      "double release on progress proc");
}

// ---------------------------------------------------------------------
// The status log.

class StatusLogTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    // The short name has to match the "[statustest]" section that `Configure` writes, or the
    // settings would not be found under it.
    std::strcpy(TheAppGlobals()->shortName, "statustest");
    // The log remembers whether this run has written yet. Forgetting that makes the next line a
    // first write, whatever earlier tests logged.
    StatusLogNewRun();
  }
  void TearDown() override {
    // The settings file, the short name and the state of the run are all shared by the process, so
    // each is put back before the next test.
    UsePrefs("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    StatusLogNewRun();
    RsrcTest::TearDown();
  }
  void Configure(const std::string &lines) {
    const std::string file = Native("status.ini");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before `UsePrefs` points the engine to it.
    std::ofstream(file, std::ios::binary) << "[statustest]\n" << lines;
    UsePrefs(file);
  }
  static void UsePrefs(const std::string &path) {
    // The arguments are passed as a writable `argv`, hence the local strings instead of literals;
    // they live only until this function returns.
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  std::string Log() const { return Native("status.txt"); }

 private:
  char savedName_[256];
};

TEST_F(StatusLogTest, FirstWriteOfARunKeepsTheOldLogAsBackupThenLinesAppend) {
  Configure("numStatusItemsToLog=5\nstatusLogPath=\"" + Log() + "\"\n");
  // An older backup is laid down as well, to show that the first write replaces it rather than
  // failing or adding to it.
  std::ofstream(Log() + ".bk", std::ios::binary) << "older";
  std::ofstream(Log(), std::ios::binary) << "previous run\r\n";
  // `%z` takes a path and writes it in native form, unlike `%s`; the log adds the "\r\n" itself.
  StatusLogPrintf("Loading: %z", P("lib/A.vi"));
  StatusLogPrintf("Running: %s", "B.vi");
  EXPECT_EQ(ReadText(Log() + ".bk"), "previous run\r\n") << "the older backup is replaced";
  EXPECT_EQ(ReadText(Log()), "Loading: " + Native("lib/A.vi") + "\r\nRunning: B.vi\r\n");

  // A new run starts afresh.
  StatusLogNewRun();
  StatusLogPrintf("%s %d", "again", 3);
  // The new run moved the two lines of the run before into the backup, so "previous run" is gone:
  // only one earlier log is kept.
  EXPECT_EQ(ReadText(Log() + ".bk"), "Loading: " + Native("lib/A.vi") + "\r\nRunning: B.vi\r\n");
  EXPECT_EQ(ReadText(Log()), "again 3\r\n");
}

TEST_F(StatusLogTest, FirstWriteWithoutAnOldLogMakesNoBackup) {
  Configure("numStatusItemsToLog=1\nstatusLogPath=\"" + Log() + "\"\n");
  StatusLogPrintf("one");
  EXPECT_EQ(ReadText(Log()), "one\r\n");
  EXPECT_FALSE(std::filesystem::exists(Log() + ".bk"));
}

TEST_F(StatusLogTest, NothingIsWrittenUnlessItemsAreToBeLogged) {
  // The log's path is set in both cases, so the missing or zero item count alone must keep the log
  // from being written.
  for (const char *lines : {"", "numStatusItemsToLog=0\n"}) {
    SCOPED_TRACE(lines);
    Configure(std::string(lines) + "statusLogPath=\"" + Log() + "\"\n");
    // An old log is in place, so an unwanted backup would show as well as an unwanted line.
    std::ofstream(Log(), std::ios::binary) << "kept";
    StatusLogPrintf("Loading: %s", "X.vi");
    EXPECT_EQ(ReadText(Log()), "kept");
    EXPECT_FALSE(std::filesystem::exists(Log() + ".bk"));
  }
}

TEST_F(StatusLogTest, ALineIsBoundedTo1000BytesWithItsLineEndAndNul) {
  Configure("numStatusItemsToLog=1\nstatusLogPath=\"" + Log() + "\"\n");
  // The limit of 1000 leaves 1000 - 2 - 1 = 997 bytes of text beside the line end and the NUL. The
  // 1500 characters are cut to 997 and still get their line end, while the second text of exactly
  // 997 passes whole.
  const std::string longText(1500, 'q');
  StatusLogPrintf("%s", longText.c_str());
  StatusLogPrintf("%s", std::string(997, 'r').c_str());
  EXPECT_EQ(ReadText(Log()), std::string(997, 'q') + "\r\n" + std::string(997, 'r') + "\r\n");
}

TEST_F(StatusLogTest, LinesLoggedFromSeveralThreadsAtOnceAreAllKept) {
  Configure("numStatusItemsToLog=1\nstatusLogPath=\"" + Log() + "\"\n");
  // With an old log present, the threads also compete for the first write, and just one of them
  // may move that log to the backup.
  std::ofstream(Log(), std::ios::binary) << "previous run\r\n";
  constexpr int kThreads = 4, kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) StatusLogPrintf("Loading: %d.%d", t, i);
    });
  for (std::thread &thread : threads) thread.join();
  // The order in which threads get their lines in is open, so the lines are compared without it. A
  // multiset still counts repeats, so a line written twice fails as a lost one does.
  std::multiset<std::string> lines;
  std::istringstream text(ReadText(Log()));
  // `getline` removes the "\n" but leaves the "\r", which is why the expected lines end in one.
  for (std::string line; std::getline(text, line);) lines.insert(line);
  std::multiset<std::string> expected;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kLines; ++i) expected.insert("Loading: " + std::to_string(t) + "." + std::to_string(i) + "\r");
  EXPECT_EQ(lines, expected) << "each line once, none overwritten, none before the new log";
  // A second move by another thread would have put lines of this run into the backup.
  EXPECT_EQ(ReadText(Log() + ".bk"), "previous run\r\n");
}

// ---------------------------------------------------------------------
// Start-up helpers.

TEST(StartupHelpersTest, CopyEmptyLStrEmptiesOrMakesTheString) {
  // These tests have no fixture, so each one that uses handles starts the memory manager itself.
  EnsureManagerCore();
  EXPECT_EQ(CopyEmptyLStr(nullptr, nullptr), kErrArg);
  LStrHandle made = nullptr;
  ASSERT_EQ(CopyEmptyLStr(nullptr, &made), kErrNone);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(LStrLen(*made), 0);
  // The string is filled first, so that the length 0 below comes from emptying it and not from its
  // being new.
  ASSERT_EQ(LStrFromPtr(&made, 5, "hello"), kErrNone);
  LStrHandle before = made;
  ASSERT_EQ(CopyEmptyLStr(nullptr, &made), kErrNone);
  EXPECT_EQ(made, before) << "the handle is reused";
  EXPECT_EQ(LStrLen(*made), 0);
  DSDisposeHandle(reinterpret_cast<UHandle>(made));
}

TEST(StartupHelpersTest, SwapLongListTurnsCompleteBigEndianWords) {
  EnsureManagerCore();
  // Only whole groups of four bytes are turned: of the six bytes in the last case the first four
  // are reversed, and AA BB stay in place as they make no full word.
  const struct {
    Bytes in;
    Bytes out;  // as machine-order bytes of a little-endian machine
  } cases[] = {
      {{}, {}},
      {{0x01, 0x02, 0x03, 0x04}, {0x04, 0x03, 0x02, 0x01}},
      {{0x00, 0x00, 0x00, 0x2A, 0x80, 0x00, 0x00, 0x01}, {0x2A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80}},
      {{0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB}, {0x04, 0x03, 0x02, 0x01, 0xAA, 0xBB}},  // the tail stays
  };
  for (const auto &c : cases) {
    UHandle h = AZNewHandle(c.in.size());
    ASSERT_NE(h, nullptr);
    // An empty vector may give a null `data()`, which `memcpy` must not be passed even for zero
    // bytes.
    if (!c.in.empty()) std::memcpy(*h, c.in.data(), c.in.size());
    SwapLongList(h);
    EXPECT_EQ(HandleBytes(h), c.out);
    AZDisposeHandle(h);
  }
  // A null handle has to be accepted and ignored; the test passes if the call simply returns.
  SwapLongList(nullptr);
}

}  // namespace
