// The call chain of the running VI: its own name first, then its callers
// out to the top-level VI; a probe shows as its signal's line before the VI
// it probes; nothing outside VI code.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/exec/errors/error_cluster_fixture.h"
#include "zr/call_chain.h"

namespace {

// The names in a chain array, after its count word.
std::vector<std::string> Names(UHandle array) {
  std::vector<std::string> names;
  const int32 count = *reinterpret_cast<const int32 *>(*array);
  const LStrHandle *elements = reinterpret_cast<const LStrHandle *>(*array + 4);
  for (int32 i = 0; i < count; ++i) names.push_back(TextOf(elements[i]));
  return names;
}

void DisposeArray(UHandle array) {
  if (!array) return;
  const int32 count = *reinterpret_cast<const int32 *>(*array);
  for (int32 i = 0; i < count; ++i) DSDisposeHandle(reinterpret_cast<UHandle *>(*array + 4)[i]);
  DSDisposeHandle(array);
}

using Strings = std::vector<std::string>;

TEST_F(CallChainTest, ATopLevelVIGivesItsOwnName) {
  Chain chain = MakeChain({"Top.vi"});
  RunOnThisThread(chain.Innermost());
  UHandle array = nullptr;
  int32 count = -1, total = -1;
  EXPECT_EQ(GetCallChain(chain.Innermost(), &array, &count, &total), kErrNone);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(Names(array), Strings({"Top.vi"}));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(total, 6);
  DisposeArray(array);
}

TEST_F(CallChainTest, ThreeNestedCallsWithAProbeLine) {
  Chain chain = MakeChain({"Inner.vi", "Middle.vi", "Top.vi"});
  // A probe on a wire of Inner.vi: the element of Inner.vi waits for it.
  Chain probe = MakeChain({"Probe.vi"});
  probe.vis[0]->probeSignal = 12;
  DSField<QE *>(probe.Innermost(), ZR_DS_PENDING_PROBE) = DSRootElement(chain.Innermost());

  const struct {
    const char *what;
    UPtr running;
    Strings expected;
  } cases[] = {
      {"from the innermost subVI", chain.Innermost(), {"Inner.vi", "Middle.vi", "Top.vi"}},
      {"from the middle one", chain.At(1), {"Middle.vi", "Top.vi"}},
      {"from the probe", probe.Innermost(), {"*** PROBE of signal #12", "Inner.vi", "Middle.vi", "Top.vi"}},
  };
  for (const auto &c : cases) {
    RunOnThisThread(c.running);
    UHandle array = nullptr;
    int32 count = 0, total = 0;
    EXPECT_EQ(GetCallChain(c.running, &array, &count, &total), kErrNone) << c.what;
    EXPECT_EQ(Names(array), c.expected) << c.what;
    EXPECT_EQ(count, int32(c.expected.size())) << c.what;
    int32 bytes = 0;
    for (const std::string &name : c.expected) bytes += int32(name.size());
    EXPECT_EQ(total, bytes) << c.what;
    // The export answers the same for the thread's current data space.
    UHandle exported = nullptr;
    EXPECT_EQ(CallChain(&exported), kErrNone) << c.what;
    EXPECT_EQ(Names(exported), c.expected) << c.what;
    DisposeArray(exported);
    DisposeArray(array);
  }
}

// A polymorphic-flagged VI or one of another kind is not a probe, whatever
// its signal word; a probe without its waiting element ends the chain.
TEST_F(CallChainTest, WhatCountsAsAProbe) {
  Chain chain = MakeChain({"Inner.vi", "Top.vi"});
  const struct {
    const char *what;
    int16 kind;
    uInt32 flags2;
    bool pending;
    Strings expected;
  } cases[] = {
      {"kind 2 with a signal", kVIKindTopLevel, 0, true, {"*** PROBE of signal #3", "Inner.vi", "Top.vi"}},
      {"flag 0x80000: an ordinary VI", kVIKindTopLevel, 0x80000, true, {"Probe.vi"}},
      {"kind 4: an ordinary VI", kVIKindSubVI, 0, true, {"Probe.vi"}},
      {"no waiting element: the probe line alone", kVIKindTopLevel, 0, false, {"*** PROBE of signal #3"}},
  };
  for (const auto &c : cases) {
    Chain probe = MakeChain({"Probe.vi"});
    probe.vis[0]->probeSignal = 3;
    probe.vis[0]->kind = c.kind;
    probe.vis[0]->viFlags2 = c.flags2;
    if (c.pending) DSField<QE *>(probe.Innermost(), ZR_DS_PENDING_PROBE) = DSRootElement(chain.Innermost());
    RunOnThisThread(probe.Innermost());
    UHandle array = nullptr;
    EXPECT_EQ(GetCallChain(probe.Innermost(), &array, nullptr, nullptr), kErrNone) << c.what;
    EXPECT_EQ(Names(array), c.expected) << c.what;
    DisposeArray(array);
    probe.vis[0]->kind = kVIKindTopLevel;
  }
}

TEST_F(CallChainTest, AnArrayFromALongerChainShrinksToThisOne) {
  Chain chain = MakeChain({"A.vi", "B.vi"});
  RunOnThisThread(chain.At(1));
  UHandle array = nullptr;
  Chain longer = MakeChain({"One.vi", "Two.vi", "Three.vi"});
  RunOnThisThread(longer.Innermost());
  ASSERT_EQ(GetCallChain(longer.Innermost(), &array, nullptr, nullptr), kErrNone);
  RunOnThisThread(chain.At(1));
  EXPECT_EQ(GetCallChain(chain.At(1), &array, nullptr, nullptr), kErrNone);
  EXPECT_EQ(Names(array), Strings({"B.vi"}));
  DisposeArray(array);
}

TEST_F(CallChainTest, OutsideTheRunningVIItAnswersOneAndLeavesTheArray) {
  Chain chain = MakeChain({"Inner.vi", "Top.vi"});
  UHandle untouched = reinterpret_cast<UHandle>(0x1);  // never read: the call must not touch it
  int32 count = -1;
  // This thread runs no VI code yet.
  EXPECT_EQ(GetCallChain(chain.Innermost(), &untouched, &count, nullptr), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CallChain(&untouched), 1);
  // Running another data space than the one asked about.
  RunOnThisThread(chain.At(1));
  EXPECT_EQ(GetCallChain(chain.Innermost(), &untouched, nullptr, nullptr), 1);
  EXPECT_EQ(GetCallChain(chain.At(1), nullptr, nullptr, nullptr), 1);
  // A thread that is no execution thread.
  MgErr fromThread = 0;
  std::thread([&] { fromThread = CallChain(&untouched); }).join();
  EXPECT_EQ(fromThread, 1);
  EXPECT_EQ(untouched, reinterpret_cast<UHandle>(0x1));
}


TEST_F(CallChainTest, TheCallerAndTheTopOfTheCallers) {
  Chain chain = MakeChain({"Inner.vi", "Middle.vi", "Top.vi"});
  UPtr blocks[3];
  UHandle handles[3];
  for (size_t i = 0; i < 3; ++i) {
    blocks[i] = chain.At(i);
    handles[i] = &blocks[i];
    DSField<UHandle>(chain.At(i), ZR_DS_SELF_HANDLE) = handles[i];
  }
  VI *vi = reinterpret_cast<VI *>(0x1);
  EXPECT_EQ(GetCallerInfo(chain.Innermost(), &vi), chain.At(1));
  EXPECT_EQ(vi, chain.vis[1]);
  EXPECT_EQ(GetCallerInfo(chain.At(2), &vi), nullptr) << "the top-level VI has no caller";
  EXPECT_EQ(vi, nullptr);
  DSEntryRecord(chain.At(2))->caller = DSRootElement(chain.At(2));
  EXPECT_EQ(GetCallerInfo(chain.At(2), nullptr), nullptr) << "its own root element is no caller";

  EXPECT_EQ(FindTopCallerDS(handles[0], 0), nullptr) << "not busy";
  DSField<uInt8>(chain.Innermost(), ZR_DS_BUSY) = 1;
  EXPECT_EQ(FindTopCallerDS(handles[0], 0), handles[2]) << "the outermost caller";
  EXPECT_EQ(FindTopCallerDS(handles[0], 1), nullptr) << "no caller is suspended";
  chain.vis[1]->execState = 9;
  EXPECT_EQ(FindTopCallerDS(handles[0], 1), handles[1]) << "the first suspended caller";
  chain.vis[1]->execState = 0;
}

}  // namespace
