// The hand-over server as a later start meets it: a client on another
// thread connects for a service and topic and sends its requests, while
// this thread pumps the messages that serve them. The documents arrive as
// open-document events at the root window.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/instance_channel.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/path.h"
#include "zr/window_ops.h"

namespace {
using platform::InstanceReply;
using platform::InstanceRequest;

struct Posted {
  std::string path;
  int16 mode;
  bool operator==(const Posted &) const = default;
};
std::vector<Posted> gPosted;

int32 RecordOpenDocuments(WEventRec *event, intptr_t) {
  if (event->kind != kEvtOpenDocument) return 0;
  Path path = static_cast<Path>(event->GetPtr(kOpenDocPathOffset));
  char text[1024];
  FPathToCText(path, text, sizeof text);
  gPosted.push_back({text, event->GetI16(kOpenDocModeOffset)});
  FDisposePath(path);
  return 0;
}

int32 NoEvents(WEventRec *, intptr_t) { return 0; }

class DdeServerTest : public UiTest {
 protected:
  static constexpr char kKey[] = "/tests/dde-server-test;ZRtest";

  void SetUp() override {
    UiTest::SetUp();
    memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    strcpy(TheAppGlobals()->shortName, "MyEngine");
    WSetEventProc(kRootWindow, RecordOpenDocuments);
    gPosted.clear();
    ASSERT_EQ(DDEServerInit(kKey), kErrNone);
  }
  void TearDown() override {
    DDEServerTerm();
    if (outside_ && platform::IsWindow(outside_)) platform::DestroyWindow(outside_);
    memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    UiTest::TearDown();
  }

  // Runs the client on a thread of its own and serves it here until it is
  // done; then delivers the events its requests posted.
  template <typename Client>
  void Serve(Client client) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      client();
      done = true;
      (void)WWakeMainLoop();
    });
    while (!done) {
      WMainLoop(0, 1);
      if (!done) (void)ThEventWaitTimed(WGetWakeEvent(), 20);
    }
    thread.join();
    WMainLoop(0, 1);
  }

  // A visible window outside the engine's, made the active one.
  void ActivateOutsideWindow() {
    outside_ =
        platform::CreateWindowExA(0, platform::MAKEINTATOM(platform::kDialogClassAtom), "outside",
                                  platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 40, 30, 0, 0, nullptr, nullptr);
    ASSERT_NE(outside_, 0u);
    (void)platform::SetForegroundWindow(outside_);
    WMainLoop(0, 1);  // the activation arrives as messages
    ASSERT_EQ(platform::GetActiveWindow(), outside_);
  }

  char savedName_[sizeof TheAppGlobals()->shortName];
  platform::HWND outside_ = 0;
};

TEST_F(DdeServerTest, OnlyTheApplicationsServiceWithTheSystemTopicIsServed) {
  struct Row {
    const char *service;
    const char *topic;
    bool accepted;
  } rows[] = {
      {"MyEngine", "System", true}, {"myengine", "SYSTEM", true},  // names of a conversation are compared without case
      {"MyEngine", "Other", false}, {"MyEngine", "", false},      {"Another", "System", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.service) + "/" + row.topic);
    bool connected = false;
    const std::string log = CaptureDebugOutput(
        [&] { Serve([&] { connected = platform::InstanceClient().Connect(kKey, row.service, row.topic, 5000); }); });
    EXPECT_EQ(connected, row.accepted);
    EXPECT_NE(log.find("DDECallBack: XTYP_CONNECT (4194), fmt=0, "), std::string::npos) << log;
    EXPECT_NE(log.find(row.accepted ? "accepted connection" : "connection refused!!!"), std::string::npos) << log;
  }
}

// A topic is taken with its length: one with a NUL in it is another topic.
TEST_F(DdeServerTest, ARefusedConnectLeavesTheConnectionUnserved) {
  InstanceReply reply = InstanceReply::kAcknowledged;
  Serve([&] {
    platform::InstanceClient client;
    ASSERT_TRUE(client.Connect(kKey, "MyEngine", "System", 5000));
    // A second connect on the same connection, for "System\0x", is refused
    // and ends the service of the first; an open after it is refused.
    (void)client.Send(InstanceRequest::kConnect, std::string("MyEngine\0System\0x", 17), 5000, &reply);
    EXPECT_EQ(reply, InstanceReply::kRefused);
    (void)client.Send(InstanceRequest::kOpen, "/docs/a.vi", 5000, &reply);
  });
  EXPECT_EQ(reply, InstanceReply::kRefused);
  EXPECT_TRUE(gPosted.empty());
}

TEST_F(DdeServerTest, RequestsPostTheirDocumentsAndAnswerAsTheyShould) {
  struct Row {
    const char *what;
    InstanceRequest kind;
    std::string text;
    InstanceReply reply;
    std::vector<Posted> posted;
    const char *logged;
  } rows[] = {
      {"open of an odd path",
       InstanceRequest::kOpen,
       "/docs/a b/it's \"(x)\"\nnext.sprell",
       InstanceReply::kAcknowledged,
       {{"/docs/a b/it's \"(x)\"\nnext.sprell", kOpenDocModeOpen}},
       "path to open :/docs/a b/it's \"(x)\"\nnext.sprell"},
      {"new",
       InstanceRequest::kNew,
       "/docs/new.vi",
       InstanceReply::kAcknowledged,
       {{"/docs/new.vi", kOpenDocModeNew}},
       "path to new :/docs/new.vi"},
      {"text the code page cannot hold",
       InstanceRequest::kOpen,
       "/docs/caf\xff.vi",
       InstanceReply::kNotProcessed,
       {},
       "unexpected DDE exec[/docs/caf\xff.vi]"},
      {"a path with a NUL",
       InstanceRequest::kNew,
       std::string("/docs/a\0b.vi", 12),
       InstanceReply::kNotProcessed,
       {},
       "unexpected DDE exec[/docs/a]"},
      {"activate", InstanceRequest::kActivate, "", InstanceReply::kNotProcessed, {}, "DDECallBack: XTYP_EXECUTE"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    gPosted.clear();
    InstanceReply reply = InstanceReply::kRefused;
    const std::string log = CaptureDebugOutput([&] {
      Serve([&] {
        platform::InstanceClient client;
        ASSERT_TRUE(client.Connect(kKey, "MyEngine", "System", 5000));
        (void)client.Send(row.kind, row.text, 5000, &reply);
      });
    });
    EXPECT_EQ(reply, row.reply);
    EXPECT_EQ(gPosted, row.posted);
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    EXPECT_NE(log.find("DDECallBack: XTYP_EXECUTE (16464), fmt=1, "), std::string::npos) << log;
  }
}

// Bringing the application forward hands the activation to the engine's
// front document window, away from the outside window that had it.
TEST_F(DdeServerTest, OpenAndActivateBringTheApplicationForward) {
  const Rect place{100, 100, 200, 200};
  const WindHandle document = WCreate(kWStyleDocument, nullptr, NoEvents, &place, 0, 1, 0);
  ASSERT_NE(document, 0);
  for (const InstanceRequest kind : {InstanceRequest::kOpen, InstanceRequest::kActivate}) {
    SCOPED_TRACE(int(kind));
    ActivateOutsideWindow();
    Serve([&] {
      platform::InstanceClient client;
      ASSERT_TRUE(client.Connect(kKey, "MyEngine", "System", 5000));
      (void)client.Send(kind, "/docs/a.vi", 5000);
    });
    EXPECT_EQ(platform::GetActiveWindow(), WGetHWND(document));
    platform::DestroyWindow(outside_);
    outside_ = 0;
  }
  WDestroy(document);
}
}  // namespace
