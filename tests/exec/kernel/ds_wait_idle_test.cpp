// Waiting until no execution context runs an element of a data space:
// elements of other data spaces do not count, and the wait ends only
// after the last context has left the data space's element.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/exec/exec_fixture.h"
#include "zr/vi_run_procs.h"

namespace {
class WaitDSIdleTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
  }
};

TEST_F(WaitDSIdleTest, ReturnsOnlyOnceNoContextRunsAnElementOfTheDataSpace) {
  TestDataSpace ds(1, 1), other(1);
  ExecCtx *ctx = ExecUIContext();
  ctx->current = other.Root();
  WaitDSIdle(ds.bytes);  // another data space's element: no wait

  ctx->current = ds.Element(0);
  std::atomic<bool> left{false};
  std::thread finisher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    left = true;
    __atomic_store_n(&ctx->current, other.Root(), __ATOMIC_RELEASE);
  });
  WaitDSIdle(ds.bytes);
  EXPECT_TRUE(left) << "returned while the context still ran the data space's element";
  finisher.join();
  ctx->current = nullptr;
}
}  // namespace
