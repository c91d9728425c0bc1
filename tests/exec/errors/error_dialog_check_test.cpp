// Whether a node's error goes to the automatic error dialog (routine slot
// 691): only with the application's setting on, for a VI that has its own
// automatic error handling and is no subroutine, and not when a proxy
// caller runs it or a remote panel watches it unless the application
// asks for the dialog whoever called.
#include <gtest/gtest.h>

#include "tests/exec/errors/error_cluster_fixture.h"
#include "zr/error_cluster.h"
#include "zr/run_time_routine_table.h"

namespace {

int32 CheckThroughTable(UPtr ds) {
  return reinterpret_cast<int32 (*)(UPtr)>(RunTimeRoutineTable()[kSlotErrorDialogCheck])(ds);
}

class ErrorDialogCheckTest : public CallChainTest {
 protected:
  void TearDown() override {
    SetAutoErrorHandling(0);
    SetErrorDialogForAnyCaller(0);
    CallChainTest::TearDown();
  }
};

TEST_F(ErrorDialogCheckTest, TheDialogGoesOnlyWhereALocalUserCanAnswerIt) {
  enum Scene { kPlain, kProxyCaller, kRemotePanel };
  const struct {
    const char *what;
    bool setting, anyCaller, viFlag, subroutine;
    Scene scene;
    int32 expected;
  } cases[] = {
      {"setting on, VI with automatic error handling", true, false, true, false, kPlain, 0},
      {"the setting off", false, false, true, false, kPlain, 1},
      {"a VI without automatic error handling", true, false, false, false, kPlain, 1},
      {"a subroutine VI", true, false, true, true, kPlain, 1},
      {"run under a proxy caller", true, false, true, false, kProxyCaller, 1},
      {"watched by a remote panel", true, false, true, false, kRemotePanel, 1},
      {"a proxy caller, dialog asked for whoever calls", true, true, true, false, kProxyCaller, 0},
      {"a remote panel, dialog asked for whoever calls", true, true, true, false, kRemotePanel, 0},
      {"whoever calls, still not for a subroutine VI", true, true, true, true, kProxyCaller, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Chain chain = MakeChain({"Inner.vi", "Middle.vi", "Top.vi"});
    VI *inner = chain.vis.front();
    VI *top = chain.vis.back();
    SetAutoErrorHandling(c.setting);
    SetErrorDialogForAnyCaller(c.anyCaller);
    if (c.viFlag) inner->viFlags2 |= 0x20000000;
    if (c.subroutine) inner->viFlags |= kVISubroutine;
    const int16 topKind = top->kind;
    if (c.scene == kProxyCaller) top->kind = kVIKindProxyCaller;
    if (c.scene == kRemotePanel) {
      ASSERT_EQ(inner->panelObservers.Insert({0, 1, 0, nullptr}, -1), kErrNone);
    }
    EXPECT_EQ(CheckThroughTable(chain.Innermost()), c.expected);
    top->kind = topKind;
  }
}

// The proxy test looks at the outermost caller only: a proxy caller in
// the middle of the chain does not count, and a VI that nobody calls is
// its own outermost caller.
TEST_F(ErrorDialogCheckTest, OnlyTheOutermostCallerDecidesAProxyChain) {
  SetAutoErrorHandling(1);
  Chain chain = MakeChain({"Inner.vi", "Middle.vi", "Top.vi"});
  for (VI *vi : chain.vis) vi->viFlags2 |= 0x20000000;
  VI *middle = chain.vis[1];
  const int16 kind = middle->kind;
  middle->kind = kVIKindProxyCaller;
  EXPECT_EQ(ErrorDialogCheck(chain.Innermost()), 0);
  EXPECT_EQ(ErrorDialogCheck(chain.At(1)), 0);
  middle->kind = kind;
  VI *top = chain.vis.back();
  const int16 topKind = top->kind;
  top->kind = kVIKindProxyCaller;
  EXPECT_EQ(ErrorDialogCheck(chain.At(2)), 1);
  top->kind = topKind;
  EXPECT_EQ(ErrorDialogCheck(nullptr), 1);
}

}  // namespace
