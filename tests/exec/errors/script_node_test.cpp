// The script-node run time against project-built servers from the "script"
// folder beside the engine: binding, set-up and clean-up, a run's calls in
// order, each error with its message, and bad run-time records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/exec/errors/error_cluster_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/error_cluster.h"
#include "zr/exec_abi.h"
#include "zr/files.h"
#include "zr/script_node.h"

namespace {

// Drives the script-node calls with a run-time record built by hand and checks three things: the
// answer, the error cluster, and the log that the test server keeps of the calls it received. A
// test loads its servers, lets Build lay out the record for one of them, sets the instance word
// where it needs one, and then calls init, run or clean-up on Record(). A Terminal is one row of
// that record before it is laid out. The record holds the address of an element of servers_, so
// that vector must not grow once a test has taken a pointer from it.
struct Terminal {
  const char *name;
  bool output;
  // Goes into the record as it is and shows up as the second value in the server's log, such as
  // the 5 in "(a,5,...)".
  uInt32 data;
};

// A data space with a script node: the run-time record at byte 340, the
// script text and terminal names after it, and a type block of its own
// (types at offset 8 * i for terminal i).
class ScriptNodeTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    for (ScriptServerRec &server : servers_) UnloadExternalLib(server.library);
  }

  // Loads a library and binds it to a new element of servers_, which TearDown unloads. The pointer
  // returned holds only until the vector reallocates, so a test with two servers reserves room
  // first.
  ScriptServerRec *Server(const char *fileName) {
    uInt8 name[64];
    name[0] = uInt8(std::strlen(fileName));
    std::memcpy(name + 1, fileName, name[0]);
    ExtLibModule library = nullptr;
    EXPECT_EQ(LoadScriptServer(name, &library), kErrNone) << fileName;
    // EXPECT does not stop the test, so a failed load is passed on as null for the caller's
    // ASSERT_NE.
    if (!library) return nullptr;
    servers_.emplace_back();
    servers_.back() = ScriptServerRec{};
    BindScriptServer(library, &servers_.back());
    return &servers_.back();
  }

  // Looks up an extra function that the test server exports. The cast is unchecked, so Fn must
  // match the function's real signature.
  template <typename Fn>
  Fn ServerFunction(ScriptServerRec *server, const char *name) {
    void *f = nullptr;
    EXPECT_EQ(LoadExternalFunc(name, &server->library, &f), kErrNone) << name;
    return reinterpret_cast<Fn>(f);
  }
  std::string Log(ScriptServerRec *server) { return ServerFunction<const char *(*)()>(server, "zrsnTestLog")(); }
  void ClearLog(ScriptServerRec *server) { ServerFunction<void (*)()>(server, "zrsnTestClearLog")(); }

  UPtr Record() { return ds_.bytes + kRecordAt; }
  // Lays out the record as 32-bit words: tag, instance, server, script offset and terminal count,
  // then four words for each terminal. The strings follow the last entry: with two terminals they
  // start at 340 + 20 + 32 = 392, so "ok" lies at 392, "a" at 395 and "z" at 397.
  void Build(ScriptServerRec *server, const char *script, const std::vector<Terminal> &terminals) {
    // Also clears the instance word, so a test that wants an instance must set it after Build.
    std::memset(ds_.bytes + kRecordAt, 0, sizeof ds_.bytes - kRecordAt);
    // A handle points to a master pointer; the member typeBlock_ plays that part, so its address
    // serves as the handle.
    DSField<UHandle>(ds_.bytes, ZR_DS_TYPE_MAP) = reinterpret_cast<UHandle>(&typeBlock_);
    uInt32 *record = reinterpret_cast<uInt32 *>(Record());
    std::memcpy(record, "SRTB", 4);
    record[2] = uInt32(uintptr_t(server));
    record[4] = uInt32(terminals.size());
    uInt32 text = kRecordAt + 20 + 16 * uInt32(terminals.size());
    record[3] = Put(&text, script);
    for (size_t i = 0; i < terminals.size(); ++i) {
      uInt32 *t = record + 5 + 4 * i;
      t[0] = Put(&text, terminals[i].name);
      t[1] = uInt32(8 * i);
      t[2] = terminals[i].data;
      t[3] = terminals[i].output ? 0x1 : 0x2;  // bits other than 0 mean nothing here
    }
  }
  // The log shows a type as its address, which is known only at run time, so the expected text is
  // made from the same 8 * i offset that Build stores.
  std::string TypeText(size_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void *>(typeBlock_ + 8 * i));
    return text;
  }

  static constexpr uInt32 kRecordAt = 340;  // in the data after the 336-byte header
  TestDataSpace ds_{1};
  uInt8 types_[64] = {};
  uInt8 *typeBlock_ = types_;
  std::vector<ScriptServerRec> servers_ = std::vector<ScriptServerRec>();

 private:
  // Copies the text with its final zero, moves *at past it and returns where it began, counted
  // from the start of the data space and not from the record.
  uInt32 Put(uInt32 *at, const char *text) {
    const uInt32 offset = *at;
    std::strcpy(reinterpret_cast<char *>(ds_.bytes + offset), text);
    *at += uInt32(std::strlen(text)) + 1;
    return offset;
  }
};

TEST_F(ScriptNodeTest, BindingFindsTheEntriesAndTheSupportTypes) {
  // Without the reserve the second Server call could move the first record and leave ex pointing
  // at freed memory.
  servers_.reserve(2);
  ScriptServerRec *ex = Server("zrsn_test_ex.so");
  ScriptServerRec *plain = Server("zrsn_test_plain.so");
  ASSERT_NE(ex, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(ex->entry[kSnSetDataEx], nullptr);
  EXPECT_EQ(plain->entry[kSnSetDataEx], nullptr);
  EXPECT_EQ(ex->entry[kSnEditScript], nullptr) << "not offered by the server";
  EXPECT_EQ(ex->support[0], 1);
  EXPECT_EQ(ex->support[1], 1);
  EXPECT_EQ(ex->support[2], 0);
  EXPECT_EQ(ScriptServerIncomplete(ex, 0), 0);
  // Works on a copy, so the bound record that TearDown uses stays whole.
  ScriptServerRec broken = *ex;
  broken.entry[kSnGetData] = nullptr;
  EXPECT_EQ(ScriptServerIncomplete(&broken, 0), 1) << "a required entry is missing";
  EXPECT_EQ(ScriptServerIncomplete(&broken, 1), 0) << "accept all";
  // Starts again from the full record, so that the missing type support alone accounts for the
  // answer 1.
  broken = *ex;
  broken.support[1] = 0;
  EXPECT_EQ(ScriptServerIncomplete(&broken, 0), 1) << "no type support";
  ExtLibModule none = nullptr;
  EXPECT_NE(LoadScriptServer(reinterpret_cast<ConstPStr>("\x0bnothing.so"), &none), kErrNone);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ScriptNodeTest, InitAndCleanupMakeAndEndTheInstance) {
  ScriptServerRec *server = Server("zrsn_test_ex.so");
  ASSERT_NE(server, nullptr);
  ClearLog(server);
  Build(server, "x", {});
  ScriptNodeInit(Record());
  // Word 1 of the record is the instance: init stores the server's 77 there and clean-up sets it
  // back to 0, which makes the second clean-up do nothing.
  EXPECT_EQ(reinterpret_cast<int32 *>(Record())[1], 77);
  ScriptNodeCleanup(Record());
  EXPECT_EQ(reinterpret_cast<int32 *>(Record())[1], 0);
  ScriptNodeCleanup(Record());  // no instance: nothing
  EXPECT_EQ(Log(server), "init(1);cleanup(77);");
  Build(nullptr, "x", {});
  ScriptNodeInit(Record());  // no server: nothing
  EXPECT_EQ(reinterpret_cast<int32 *>(Record())[1], 0);
}

// The calls of a run in order, what it answers and what the cluster gets.
TEST_F(ScriptNodeTest, RunsAndTheirErrors) {
  servers_.reserve(2);
  ScriptServerRec *ex = Server("zrsn_test_ex.so");
  ScriptServerRec *plain = Server("zrsn_test_plain.so");
  ASSERT_NE(ex, nullptr);
  ASSERT_NE(plain, nullptr);
  const std::vector<Terminal> inOut = {{"a", false, 5}, {"z", true, 6}};
  const std::string setA = "(a,5," + TypeText(0) + ")", getZ = "(z,6," + TypeText(1) + ")";
  const std::string folder = std::string(ZR_BIN_DIR) + "/script";
  // Once the server has answered "begin", "end" follows even after a refusal, while the calls in
  // between stop at the one that failed: a refused input leaves out script and execute. Without an
  // instance or a server, nothing is called.
  const struct {
    const char *what;
    ScriptServerRec *server;
    bool instance;
    const char *script;
    std::vector<Terminal> terminals;
    MgErr expected;
    std::string log, message;
  } cases[] = {
      {"success: every call, the cluster untouched", ex, true, "ok", inOut, 0,
       "begin;setEx" + setA + ";script(ok);execute(1,1);getEx" + getZ + ";end;", "untouched"},
      {"a server without the message-taking entries", plain, true, "ok", inOut, 0,
       "begin;set" + setA + ";script(ok);execute(1,1);get" + getZ + ";end;", "untouched"},
      {"an input refused", ex, true, "ok", {{"bad-in", false, 1}}, 1047,
       "begin;setEx(bad-in,1," + TypeText(0) + ");end;", "Input bad-in refused.\n Server:\"no such type\""},
      {"an output refused", ex, true, "ok", {{"bad-out", true, 2}}, 1048,
       "begin;script(ok);execute(1,1);getEx(bad-out,2," + TypeText(0) + ");end;",
       "Output bad-out refused.\n Server:\"no such type\""},
      {"the script refused", ex, true, "refuse", {}, 1049, "begin;script(refuse);end;", "Script refused.\n"},
      {"execution failed at a position", ex, true, "fail-at", {}, 1050, "begin;script(fail-at);execute(1,1);end;",
       "Failed at line 3 column 7: boom\n"},
      {"execution failed without a position: 1089 with the server's message", ex, true, "fail-nowhere", {}, 1089,
       "begin;script(fail-nowhere);execute(1,1);end;", "The script failed: lost\n"},
      {"no instance", ex, false, "ok", inOut, 1046, "", "No script server instance.\n"},
      {"no server", nullptr, true, "ok", inOut, 1053, "", "No script server in " + folder + "\n"},
  };
  for (const auto &c : cases) {
    ClearLog(ex);
    ClearLog(plain);
    Build(c.server, c.script, c.terminals);
    // Stands in for ScriptNodeInit, whose call would otherwise appear in the log.
    reinterpret_cast<int32 *>(Record())[1] = c.instance ? 77 : 0;
    ErrorClusterBytes cluster;
    // The old source and the cleared status show both outcomes: success must leave them alone, an
    // error must replace them.
    cluster.SetSource(NewSource("untouched"));
    cluster.bytes[0] = 0;
    EXPECT_EQ(ScriptNodeExec(ds_.bytes, Record(), cluster.bytes), c.expected) << c.what;
    if (c.server) {
      EXPECT_EQ(Log(c.server), c.log) << c.what;
    }
    EXPECT_EQ(cluster.Source(), c.message) << c.what;
    EXPECT_EQ(cluster.bytes[0], c.expected ? 1 : 0) << c.what;
    EXPECT_EQ(cluster.Code(), c.expected ? c.expected : 0) << c.what;
    // Without a cluster the same code.
    ClearLog(ex);
    // Runs on the same record without a new Build, so the first run must have left the instance
    // and the entries usable.
    EXPECT_EQ(ScriptNodeExec(ds_.bytes, Record(), nullptr), c.expected) << c.what;
  }
}

// A bad record is data of the VI gone bad: an error, never the end of the
// process.
TEST_F(ScriptNodeTest, ABadRecordAnswers1053AndInitAndCleanupDoNothing) {
  ScriptServerRec *server = Server("zrsn_test_ex.so");
  ASSERT_NE(server, nullptr);
  ClearLog(server);
  Build(server, "ok", {});
  // With an instance present, clean-up would have something to end if it accepted the record; the
  // 77 that remains shows that it did not.
  reinterpret_cast<int32 *>(Record())[1] = 77;
  std::memcpy(Record(), "SRTX", 4);
  ErrorClusterBytes cluster;
  EXPECT_EQ(ScriptNodeExec(ds_.bytes, Record(), cluster.bytes), 1053);
  EXPECT_EQ(cluster.Code(), 1053);
  EXPECT_EQ(ScriptNodeExec(ds_.bytes, nullptr, nullptr), 1053);
  ScriptNodeCleanup(Record());
  EXPECT_EQ(reinterpret_cast<int32 *>(Record())[1], 77);
  // Init gets the opposite state: an empty instance word that it would fill if it took the bad
  // tag.
  reinterpret_cast<int32 *>(Record())[1] = 0;
  ScriptNodeInit(Record());
  EXPECT_EQ(reinterpret_cast<int32 *>(Record())[1], 0);
  // The empty log covers all the calls above: none of them reached the server.
  EXPECT_EQ(Log(server), "");
}

}  // namespace
