// Library clients and the entry points of VIs exported from a library.
//
// The cases that start the engine run in child processes: a started engine
// would change what the other tests of this program share. A child's exit
// code names the first check that failed. The host programs are written in
// C and load the engine's library with dlopen, as a program that uses a
// library built from VIs does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/entry_vis.h"
#include "tests/launcher/scratch_run_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/client.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/files.h"
#include "zr/fpdco.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/ui_loop.h"
#include "zr/vi_ref_param_table.h"

namespace {

class ZRClientsTest : public ScratchRunTest {
 protected:
  void SetUp() override {
    ScratchRunTest::SetUp();
    EnsureManagerCore();
    // Each case that starts the engine runs in a child started afresh: a
    // forked child would keep what the tests before it in this program did
    // to the engine (one that started and quit it leaves no library client
    // to be made), and its parent's thread layer, whose main thread it is
    // not.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

// Runs the engine's queue until the client is ready (at most a bound).
bool DispatchUntilReady(ZRClient *client) {
  for (int32 i = 0; i < 1000 && !client->ready; ++i) (void)WDispatchPendingEvents();
  return client->ready != 0;
}

int EdgeCases(const std::string &folder) {
  if (!MgAttach(nullptr)) return 1;
  // Kinds 0 and 5 create nothing.
  for (uInt32 kind : {0u, 5u}) {
    ZRClient *none = nullptr;
    if (InitZRClient(&none, kind, 0) != kErrMemFull || none) return 2;
  }
  // A null out pointer only starts the engine.
  int32 version = -1;
  if (_CompatibleWithZorrelVersion(kZRLibraryVersion, &version) != 1 || version != 0) return 3;
  if (_CompatibleWithZorrelVersion(0x07158000, nullptr) != 0 || _CompatibleWithZorrelVersion(0x08000000, &version))
    return 4;
  const int32 nesting = MgInitNesting();
  if (InitZRClient(nullptr, 1, 0) != kErrNone || MgInitNesting() != nesting + 1) return 5;
  // A kind-2 client is no library client.
  ZRClient *any = nullptr;
  if (InitZRClient(&any, 2, 0) != kErrNone || !any || any->kind != 2 || any->ready) return 6;
  if (!DispatchUntilReady(any) || WaitZRClientReady(any) != kErrNone) return 7;
  char text[32] = "unchanged";
  if (WaitZRDLLReady(any, text, int32(sizeof text)) != kErrNotAClient || std::strcmp(text, "Invalid client")) return 8;
  if (WaitZRDLLReady(any, text, 1) != kErrNotAClient || text[0] != 0) return 9;
  std::strcpy(text, "kept");
  if (WaitZRDLLReady(nullptr, text, 0) != kErrNotAClient || std::strcmp(text, "kept")) return 10;
  if (WaitZRClientReady(nullptr) != kErrNotAClient) return 11;
  if (_CompatibleWithZorrelVersion(kZRLibraryVersion, &version) != 1 || version != kZRLibraryVersion) return 12;
  // A list that holds only the folder has no entries.
  const char *folderOnly[] = {folder.c_str()};
  const ZRVIList onlyFolder = {1, folderOnly};
  ZRClient *empty = nullptr;
  if (InitZRClient(&empty, 1, int32(intptr_t(&onlyFolder))) != kErrNone || !DispatchUntilReady(empty)) return 13;
  if (WaitZRDLLReady(empty, text, int32(sizeof text)) != kErrNone || text[0]) return 14;
  if (static_cast<ZRDLLClient *>(empty)->entryCount != 0) return 15;
  EPDSReservation r = {1, 2, &r};
  int32 slot = 7;
  if (ReserveEPDS(0, empty, &r, &slot) != kErrNotAClient || r.typeTable || r.params || r.instance || slot != -1)
    return 16;
  if (ReserveEPDS(0, empty, nullptr, &slot) != kErrNotAClient || ReserveEPDS(0, any, &r, &slot) != kErrNotAClient)
    return 17;
  if (CallVIFromDll(0, empty, &r) != kErrNotAClient || ReleaseEPDS(0, empty, &r, 0) != kErrNotAClient) return 18;
  // Lists that fail the client: only the first error is kept, loading
  // ends with it, and the detail is the name of the first error that
  // comes with one. A missing VI is 7 with its file name as the detail; a
  // null name is 1 with no name to tell.
  const char *noFolder[] = {nullptr};
  const char *missingNames[] = {"Missing.vi", "Other.vi", folder.c_str()};
  const char *nullName[] = {nullptr, folder.c_str()};
  const char *nullBeforeMissing[] = {nullptr, "Missing.vi", folder.c_str()};
  const char *missingBeforeNull[] = {"Missing.vi", nullptr, folder.c_str()};
  const struct {
    const char *what;
    ZRVIList list;
    MgErr status;
    const char *detail;
    int32 entries;
  } failing[] = {
      {"no folder text", {1, noFolder}, kErrNotAClient, "", 0},
      {"no strings", {2, nullptr}, kErrNotAClient, "", 0},
      {"no count", {0, noFolder}, kErrNotAClient, "", 0},
      {"a missing VI", {3, missingNames}, kErrNotFound, "Missing.vi", 2},
      {"a null name", {2, nullName}, kErrArg, "", 1},
      {"a null name, then a missing VI", {3, nullBeforeMissing}, kErrArg, "", 2},
      {"a missing VI, then a null name", {3, missingBeforeNull}, kErrNotFound, "Missing.vi", 2},
  };
  ZRClient *missing = nullptr;
  for (size_t row = 0; row < sizeof failing / sizeof failing[0]; ++row) {
    const auto &f = failing[row];
    ZRClient *client = nullptr;
    std::strcpy(text, "unchanged");
    const bool made = InitZRClient(&client, 1, int32(intptr_t(&f.list))) == kErrNone && DispatchUntilReady(client);
    const MgErr status = made ? WaitZRDLLReady(client, text, int32(sizeof text)) : -1;
    if (!made || status != f.status || std::strcmp(text, f.detail) ||
        static_cast<ZRDLLClient *>(client)->entryCount != f.entries) {
      fprintf(stderr, "%s: %d \"%s\"\n", f.what, int(status), text);
      return int(40 + row);
    }
    if (ReserveEPDS(0, client, &r, &slot) != kErrNotAClient || r.instance || slot != -1) return int(50 + row);
    if (f.list.names == missingNames) missing = client;
  }
  if (WaitZRDLLReady(missing, text, 5) != kErrNotFound || std::strcmp(text, "Miss")) return 23;
  if (ReserveEPDS(0, missing, &r, &slot) != kErrNotAClient) return 24;
  // Ended before its start was delivered, a client never starts: its
  // start is taken out of the queue, the client is destroyed and its count
  // of the nesting goes.
  ZRClient *late = nullptr;
  const int32 before = MgInitNesting();
  const int32 pending = WCountPendingEvents();
  if (InitZRClient(&late, 3, 0) != kErrNone || !late || WCountPendingEvents() != pending + 1) return 25;
  if (UninitZRClient(late) != kErrNone || MgInitNesting() != before) return 26;
  // Were the start still queued, it would now run on the freed client
  // (which the sanitizer build reports).
  (void)WDispatchPendingEvents();
  // Unreadable addresses are ignored.
  if (UninitZRClient(nullptr) != kErrNone || UninitZRClient(reinterpret_cast<ZRClient *>(16)) != kErrNone) return 27;
  // A ready client's end is posted and run on the main thread.
  if (UninitZRClient(any) != kErrNone || MgInitNesting() != before) return 28;
  (void)WDispatchPendingEvents();
  if (MgInitNesting() != before - 1) return 29;
  if (ReleaseThreadEC() != nullptr) return 30;
  return 0;
}

TEST_F(ZRClientsTest, TheEdgesOfCreatingWaitingAndEnding) {
  EXPECT_EXIT(_exit(EdgeCases(folder_)), ::testing::ExitedWithCode(0), "");
}

// The one client of the process is ended before its start was delivered:
// nothing is left to run the quit sequence on the main thread, so the
// engine's quit is asked for (the quit request is queued), the nesting
// keeps the count for the final shutdown and the engine counts as
// quitting, so that no user-interface client is made meanwhile (1, and
// the out pointer is left alone).
int LastClientEndedBeforeItsStart(uInt32 kind) {
  if (!MgAttach(nullptr)) return 1;
  if (MgInitNesting() != 0 || ZRClientsQuitting()) return 2;
  WEventRec quit{};
  quit.kind = kEvtQuitRequest;
  quit.window = kRootWindow;
  ZRClient *only = nullptr;
  if (InitZRClient(&only, kind, 0) != kErrNone || !only || MgInitNesting() != 1) return 3;
  if (WFindQueuedEvent(&quit) >= 0) return 4;
  if (UninitZRClient(only) != kErrNone) return 5;
  if (MgInitNesting() != 1) return 6;
  if (!ZRClientsQuitting()) return 7;
  if (WFindQueuedEvent(&quit) < 0) return 8;
  ZRClient *const untouched = reinterpret_cast<ZRClient *>(uintptr_t(0x5a5a5a5a));
  ZRClient *ui = untouched;
  if (InitUIThreadClient(&ui, nullptr) != kErrArg || ui != untouched || MgInitNesting() != 1) return 9;
  return 0;
}

TEST_F(ZRClientsTest, TheLastClientEndedBeforeItsStartAsksTheEngineToQuit) {
  for (uInt32 kind : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(kind);
    EXPECT_EXIT(_exit(LastClientEndedBeforeItsStart(kind)), ::testing::ExitedWithCode(0), "");
  }
}

// Ending a client while the engine is not attached as a library does
// nothing: its start stays queued and runs on the client, which still
// exists (the sanitizer build reports a run on a freed one), and the
// nesting keeps the client's count.
int EndedWhileNotAttached() {
  if (MgIsAttached()) return 1;
  ZRClient *client = nullptr;
  if (InitZRClient(&client, 3, 0) != kErrNone || !client) return 2;
  const int32 nesting = MgInitNesting(), pending = WCountPendingEvents();
  client->status = 5;  // the root-level start clears it
  if (UninitZRClient(client) != kErrNone) return 3;
  if (WCountPendingEvents() != pending || MgInitNesting() != nesting || ZRClientsQuitting()) return 4;
  if (!DispatchUntilReady(client) || client->status != kErrNone) return 5;
  return 0;
}

TEST_F(ZRClientsTest, EndingAClientDoesNothingUnlessTheEngineIsAttached) {
  EXPECT_EXIT(_exit(EndedWhileNotAttached()), ::testing::ExitedWithCode(0), "");
}

// Waiting on the main thread from inside a nested loop (modal levels)
// for a client whose start is posted for the root level can never end:
// it aborts instead. A client already started, or one whose start is
// delivered at any level, is no deadlock.
int WaitFromANestedLoop(uInt32 kind, bool startFirst) {
  if (!MgAttach(nullptr)) return 2;
  if (!ThIsMainThread()) return 7;
  // A wait that never ends fails the case instead of holding up the run.
  (void)alarm(60);
  // The engine's start is delivered first, at the root level: before it,
  // every client's start is held, whatever its level.
  ZRClient *first = nullptr;
  if (InitZRClient(&first, 2, 0) != kErrNone || !first || !DispatchUntilReady(first) || !MgEngineStarted()) return 8;
  const char *names[] = {"/"};
  const ZRVIList list = {1, names};
  ZRClient *client = nullptr;
  if (InitZRClient(&client, kind, int32(intptr_t(&list))) != kErrNone || !client) return 3;
  if (startFirst && !DispatchUntilReady(client)) return 4;
  // Two modal levels: the level of a modal dialog opened from a dialog.
  (void)WChangeModalDepth(1);
  (void)WChangeModalDepth(1);
  if (WIsAtRootLevel()) return 5;
  const MgErr err = WaitZRClientReady(client);
  if (err != kErrNone || !client->ready) {
    fprintf(stderr, "waited: %d, ready %d\n", int(err), int(client->ready));
    return 6;
  }
  return 0;
}

TEST_F(ZRClientsTest, WaitingForARootLevelStartInsideANestedLoopAborts) {
  const struct {
    const char *what;
    uInt32 kind;
    bool startFirst, aborts;
  } cases[] = {
      {"root level, not started", 3, false, true},
      {"library, not started", 1, false, true},
      {"root level, started", 3, true, false},
      {"library, started", 1, true, false},
      {"any level, not started", 2, false, false},
      {"user-interface thread, not started", 4, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.aborts) {
      EXPECT_EXIT(_exit(WaitFromANestedLoop(c.kind, c.startFirst)), ::testing::ExitedWithCode(1),
                  "Welcome to Deadlock\\. Population - you\\.");
    } else {
      EXPECT_EXIT(_exit(WaitFromANestedLoop(c.kind, c.startFirst)), ::testing::ExitedWithCode(0), "");
    }
  }
}

TEST_F(ZRClientsTest, TheKindsAndTheirOperations) {
  const struct {
    const char *what;
    void (*make)(ZRClient *);
    int32 kind, callLevel;
  } kinds[] = {
      {"any level", [](ZRClient *c) { ZRAnyLevelClientConstruct(static_cast<ZRAnyLevelClient *>(c)); }, 2, 0},
      {"root level", [](ZRClient *c) { ZRRootLevelClientConstruct(static_cast<ZRRootLevelClient *>(c)); }, 3, 1},
      {"user-interface thread", [](ZRClient *c) { ZRUIThreadClientConstruct(static_cast<ZRUIThreadClient *>(c)); }, 4,
       0},
  };
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.what);
    ZRDLLClient room;  // large enough for every kind
    ZRClient *c = &room;
    k.make(c);
    EXPECT_EQ(c->kind, k.kind);
    EXPECT_EQ(c->ops->callLevel(c), k.callLevel);
    EXPECT_EQ(c->ops->yieldFlag(c), 1);
    c->status = 5;
    c->ops->start(c);
    EXPECT_EQ(c->ready, 1);
    EXPECT_EQ(c->status, k.kind == 3 ? 0 : 5) << "only the root-level start sets the status";
    c->ops->destroy(c, 0);
    EXPECT_EQ(c->event, nullptr);
  }
  ZRDLLClient dll;
  ZRDLLClientConstruct(&dll);
  EXPECT_EQ(dll.kind, 1);
  EXPECT_EQ(dll.ops->callLevel(&dll), 1);
  EXPECT_EQ(dll.entryCount, 0);
  EXPECT_EQ(dll.pools, nullptr);
  EXPECT_EQ(dll.detail, nullptr);
  dll.ops->destroy(&dll, 0);
}

// The default of the control on a connector is copied into the connector's
// value: a reserved instance laid out by hand, a proxy data space standing
// for a VI's data space whose controller table has an I32 on connector 0
// and a string on connector 2 (a deep copy: a handle of its own).
TEST_F(ZRClientsTest, CopyDefForZRDLLCopiesTheDefaultOfTheConnectorsControl) {
  constexpr size_t kI32At = 600, kStringAt = 620, kControllersAt = 700;
  std::vector<uint64_t> calleeRoom(1024 / 8, 0), proxyRoom(ZR_DS_HEADER_SIZE / 8 + 1, 0);
  const UPtr callee = reinterpret_cast<UPtr>(calleeRoom.data());
  UPtr proxy = reinterpret_cast<UPtr>(proxyRoom.data());
  auto *controllers = reinterpret_cast<FPDCO *>(callee + kControllersAt);
  const struct {
    int8 connector;
    uInt8 copyProc;
    int32 dataOffset;
  } rows[] = {{0, 3, int32(kI32At)}, {-1, 3, int32(kI32At)}, {2, 7, int32(kStringAt)}};
  for (size_t i = 0; i < 3; ++i) {
    controllers[i].connector = rows[i].connector;
    controllers[i].copyProc = rows[i].copyProc;
    controllers[i].dataOffset = rows[i].dataOffset;
    controllers[i].dataSize = 4;
  }
  DSField<int32>(callee, ZR_DS_CONTROLLER_COUNT) = 3;
  DSField<FPDCO *>(callee, ZR_DS_CONTROLLERS) = controllers;
  DSField<int32>(callee, kI32At + 4) = 55;  // the defaults follow the values
  LStrHandle text = nullptr;
  ASSERT_EQ(LStrFromPtr(&text, 4, "dflt"), kErrNone);
  DSField<LStrHandle>(callee, kStringAt + 4) = text;
  DSField<UPtr>(proxy, ZR_DS_PROXIED) = callee;

  int32 input = -1;
  LStrHandle output = nullptr;
  uInt32 entries[6] = {uInt32(uintptr_t(&input)), 4, 0, 0, uInt32(uintptr_t(&output)), 4};
  ProxyCallerRec record{};
  record.dataSpace = &proxy;
  EPDSReservation r = {0, uInt32(uintptr_t(entries)), &record};
  EXPECT_EQ(CopyDefForZRDLL(&r, 0), kErrNone);
  EXPECT_EQ(input, 55);
  EXPECT_EQ(CopyDefForZRDLL(&r, 2), kErrNone);
  ASSERT_NE(output, nullptr);
  EXPECT_NE(output, text) << "a copy of its own";
  EXPECT_EQ(std::string(reinterpret_cast<const char *>((*output)->str), size_t((*output)->cnt)), "dflt");
  input = -1;
  EXPECT_EQ(CopyDefForZRDLL(&r, 1), kErrArg) << "no control carries connector 1";
  EXPECT_EQ(CopyDefForZRDLL(&r, -1), kErrArg) << "an unwired control's -1 names no entry";
  EXPECT_EQ(CopyDefForZRDLL(&r, 255), kErrArg);
  EXPECT_EQ(input, -1) << "nothing copied";
  EXPECT_EQ(CopyDefForZRDLL(nullptr, 0), kErrArg);
  const EPDSReservation cleared = {0, 0, nullptr};
  EXPECT_EQ(CopyDefForZRDLL(const_cast<EPDSReservation *>(&cleared), 0), kErrArg);
  DSDisposeHandle(reinterpret_cast<UHandle>(output));
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// The VIs are called from a C program that loads the engine itself: with
// its own thread as the engine's main thread, and with the main loop on
// the thread InitUIThreadClient starts.
TEST_F(ZRClientsTest, AHostProgramCallsTheVIsOfALibraryFromFourThreads) {
  const std::string library = Put("entry.qrb", vifix::EntryLibrary());
  const std::string host = std::string(ZR_TEST_LIB_DIR) + "/zr_library_host";
  const std::string engine = std::string(ZR_BIN_DIR) + "/libzrcore.so";
  for (const char *mode : {"main", "ui"}) {
    SCOPED_TRACE(mode);
    std::string output;
    EXPECT_EQ(RunChild(host, {mode, engine, library}, &output), 0) << output;
    const bool main = std::strcmp(mode, "main") == 0;
    for (const char *line : {"missing: 7 Missing.vi\n", "done\n"})
      EXPECT_NE(output.find(line), std::string::npos) << line;
    for (int i = 1; i <= 4; ++i) {
      const int in = 100 * i;
      const bool triple = !main || i % 2 == 1;
      const std::string line = "entry " + std::string(triple ? "0 " : "1 ") + std::to_string(in) + " -> " +
                               std::to_string(triple ? 3 * in : in + 10) + "\n";
      EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
  }
}

// An engine whose start fails (its resource file is not beside it) ends
// every wait for a client with the start's error: the waits of clients
// made on other threads, which do not pump the engine's events, as well as
// the library client's wait on the thread that runs the start. Before, the
// failed start quit the engine and the waiting clients waited for ever.
TEST_F(ZRClientsTest, AFailedStartReachesEveryWaitingClient) {
  const std::string library = Put("entry.qrb", vifix::EntryLibrary());
  const std::string alone = folder_ + "/engine-alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(std::string(ZR_BIN_DIR) + "/libzrcore.so", alone + "/libzrcore.so");
  const std::string host = std::string(ZR_TEST_LIB_DIR) + "/zr_library_host";
  std::string output;
  EXPECT_EQ(RunChild(host, {"nostart", alone + "/libzrcore.so", library}, &output), 0) << output;
  size_t waits = 0;
  for (size_t at = output.find("waited: "); at != std::string::npos; at = output.find("waited: ", at + 1)) ++waits;
  EXPECT_EQ(waits, 3u) << output;
  EXPECT_EQ(output.find("waited: 0\n"), std::string::npos) << output;
  EXPECT_NE(output.find("done\n"), std::string::npos) << output;
}

}  // namespace
