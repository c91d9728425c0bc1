// The user-interface thread's client: its states from construction to
// destruction, waiting for its start-up, and its creation through the
// engine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "tests/support/engine_setup.h"
#include "zr/client.h"
#include "zr/events.h"
#include "zr/manager.h"

class UIThreadClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

TEST_F(UIThreadClientTest, NewClientStatesAndSlots) {
  ZRUIThreadClient client;
  ZRUIThreadClientConstruct(&client);
  EXPECT_EQ(client.kind, 4);
  EXPECT_EQ(client.ready, 0);
  EXPECT_EQ(client.status, 0);
  ASSERT_NE(client.event, nullptr);
  EXPECT_EQ(client.ops->callLevel(&client), 0);
  EXPECT_EQ(client.ops->yieldFlag(&client), 1);
  client.ops->start(&client);
  EXPECT_EQ(client.ready, 1);
  EXPECT_EQ(WaitZRClientReady(&client), 0);  // ready: no wait
  const ZRClientOps *own = client.ops;
  EXPECT_EQ(client.ops->destroy(&client, 0), &client);
  EXPECT_NE(client.ops, own);  // the base operations are back
  EXPECT_EQ(client.event, nullptr);
}

TEST_F(UIThreadClientTest, BaseAndEngineClients) {
  ZRClient base;
  ZRClientConstruct(&base);
  EXPECT_EQ(base.kind, 100000);
  EXPECT_EQ(base.ops->callLevel(&base), 1);
  EXPECT_EQ(WaitZRClientReady(&base), kErrNotAClient);
  base.ops->destroy(&base, 0);
  ZRAnyLevelClient engine;
  ZRAnyLevelClientConstruct(&engine);
  EXPECT_EQ(engine.kind, 2);
  EXPECT_EQ(engine.ops->callLevel(&engine), 0);
  engine.ops->destroy(&engine, 0);
  EXPECT_EQ(WaitZRClientReady(nullptr), kErrNotAClient);
}

TEST_F(UIThreadClientTest, WaiterPassesOnceTheStartUpRan) {
  ZRUIThreadClient client;
  ZRUIThreadClientConstruct(&client);
  MgErr waited = -1;
  std::thread waiter([&] { waited = WaitZRClientReady(&client); });
  client.ops->start(&client);
  waiter.join();
  EXPECT_EQ(waited, 0);
  client.ops->destroy(&client, 0);
}

// Creation starts the engine, posts the start-up to the user-interface
// thread (this one) and the teardown likewise. It runs in a child process:
// starting the engine would otherwise change what the other tests of this
// program share. The exit code names the first check that failed.
namespace {
int CreateThroughTheEngine() {
  ZRClient *client = nullptr;
  if (InitZRClient(&client, 4, 0) != 0 || !client) return 1;
  if (client->kind != 4 || client->value != 0 || client->ready != 0) return 2;
  WDispatchPendingEvents();
  if (client->ready != 1 || WaitZRClientReady(client) != 0) return 3;
  (void)UninitZRClient(client);
  WDispatchPendingEvents();
  ZRClient *other = nullptr;
  if (InitZRClient(&other, 5, 0) != kErrMemFull || other) return 4;
  if (InitZRClient(nullptr, 4, 0) != 0) return 5;
  return 0;
}
}  // namespace

TEST_F(UIThreadClientTest, CreatedThroughTheEngine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(_exit(CreateThroughTheEngine()), ::testing::ExitedWithCode(0), "");
}
