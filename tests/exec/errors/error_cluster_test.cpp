// Filling error clusters: the source kinds, the status and code, a null
// cluster, a failed resize, and the call chain joined into the source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "manager/memory/memory_fault.h"
#include "tests/exec/errors/error_cluster_fixture.h"
#include "tests/support/fault_sweep.h"
#include "zr/call_chain.h"
#include "zr/error_cluster.h"
#include "zr/memory.h"

namespace {

TEST(ErrorClusterTest, SourceKindsStatusAndCode) {
  EnsureManagerCore();
  const LStrHandle given = NewSource("handle text");
  const struct {
    const char *what;
    int32 status, kind;
    const void *source;
    std::string expected;
  } cases[] = {
      {"kind 48: the handle's text", 1, kErrSourceLStrHandle, given, "handle text"},
      {"kind 52: a C string", 1, kErrSourceCString, "abc", "abc"},
      {"kind 53: a Pascal string (bytes after its count are not read)", 1, kErrSourcePString, "\x02pqr", "pq"},
      {"another kind: no source text", 1, 54, "abc", ""},
      {"kind 52 with a null source: none", 1, kErrSourceCString, nullptr, ""},
      {"any non-zero status is 1", 77, kErrSourceCString, "s", "s"},
      {"status 0 stays 0", 0, kErrSourceCString, "s", "s"},
  };
  for (const auto &c : cases) {
    ErrorClusterBytes cluster;
    cluster.SetSource(NewSource("an older and longer source"));
    EXPECT_EQ(SetErrorCluster(cluster.bytes, c.status, 5003, c.kind, c.source, nullptr), kErrNone) << c.what;
    EXPECT_EQ(cluster.bytes[0], c.status ? 1 : 0) << c.what;
    EXPECT_EQ(cluster.Code(), 5003) << c.what;
    EXPECT_EQ(cluster.Source(), c.expected) << c.what;
  }
  DSDisposeHandle(reinterpret_cast<UHandle>(given));
}

TEST(ErrorClusterTest, ANullSourceHandleIsCreated) {
  EnsureManagerCore();
  ErrorClusterBytes cluster;
  EXPECT_EQ(SetErrorCluster(cluster.bytes, 1, -7, kErrSourceCString, "made", nullptr), kErrNone);
  ASSERT_NE(cluster.Handle(), nullptr);
  EXPECT_EQ(cluster.Source(), "made");
  EXPECT_EQ(cluster.Code(), -7);
}

TEST(ErrorClusterTest, ANullClusterAnswersZeroAndChangesNothing) {
  EnsureManagerCore();
  EXPECT_EQ(SetErrorCluster(nullptr, 1, 42, kErrSourceCString, "x", nullptr), kErrNone);
}

// A resize that fails leaves the handle at its length, holding the
// beginning of the source, and answers the error.
TEST(ErrorClusterTest, AFailedResizeKeepsTheBeginningOfTheSource) {
  EnsureManagerCore();
  ErrorClusterBytes cluster;
  cluster.SetSource(NewSource("xyz"));
  MemFaultArm(2);  // 1: the copy of the source, 2: growing the cluster's handle
  const MgErr err = SetErrorCluster(cluster.bytes, 1, 9, kErrSourceCString, "abcdefgh", nullptr);
  EXPECT_TRUE(MemFaultDisarm());
  EXPECT_EQ(err, kErrMemFull);
  EXPECT_EQ(cluster.Source(), "abc");
  EXPECT_EQ(cluster.Code(), 9);
}

TEST(ErrorClusterTest, NoMemoryForTheSourceCopyGivesTwoAndLeaksNothing) {
  EnsureManagerCore();
  const int runs = SweepAllocationFaults("SetErrorCluster", [](FaultRun &run) {
    ErrorClusterBytes cluster;
    const MgErr err = run([&] { return SetErrorCluster(cluster.bytes, 1, 3, kErrSourceCString, "text", nullptr); });
    if (run.Fired())
      EXPECT_EQ(err, kErrMemFull);
    else
      EXPECT_EQ(cluster.Source(), "text");
  });
  EXPECT_EQ(runs, 2) << "the source copy and the cluster's new handle";
}

// The chain: the calling VI's data space is the one the thread runs.
TEST_F(CallChainTest, AChainJoinsTheSourceAndTheCallersByTheFallbackFormat) {
  Chain chain = MakeChain({"Inner.vi", "Middle.vi", "Top.vi"});
  RunOnThisThread(chain.Innermost());
  const struct {
    const char *what;
    int32 kind;
    const void *source;
    std::string expected;
  } cases[] = {
      // "%P:  %P" adds its three literal bytes between source and chain.
      {"a source", kErrSourceCString, "Read File", "Read File:  Inner.vi->Middle.vi->Top.vi"},
      {"no source: the default source text (empty without the list)", 0, nullptr, ":  Inner.vi->Middle.vi->Top.vi"},
  };
  for (const auto &c : cases) {
    ErrorClusterBytes cluster;
    EXPECT_EQ(SetErrorCluster(cluster.bytes, 1, 1, c.kind, c.source, chain.Innermost()), kErrNone) << c.what;
    EXPECT_EQ(cluster.Source(), c.expected) << c.what;
  }
}

TEST_F(CallChainTest, AChainThatCannotBeMadeLeavesTheSourceAlone) {
  Chain chain = MakeChain({"Inner.vi", "Top.vi"});
  ErrorClusterBytes cluster;  // the thread runs no VI: no chain
  EXPECT_EQ(SetErrorCluster(cluster.bytes, 1, 1, kErrSourceCString, "only", chain.Innermost()), kErrNone);
  EXPECT_EQ(cluster.Source(), "only");
}

}  // namespace
