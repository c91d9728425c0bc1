// Drops from another X client onto an engine window: the client drags a
// uri-list of files, then a text, with the XDND protocol onto the display's
// window; the window's drop procedure gets drag enter, over and drop (45,
// 46, 48) with the paths and the text, and the client is told the copy was
// taken. A source of an unknown protocol version is not served.
// clang-format off
#include "tests/platform/x11/x11_test_kit.h"
// clang-format on

#include <X11/Xatom.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/drop_recorder.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"
#include "tests/ui/ui_fixture.h"
#include "zr/drag_drop.h"

namespace x11_xdnd_test {
namespace {
using drop_recorder::Seen;

// The other client: the source of a drag.
class DragSource {
 public:
  DragSource(::Display *x, std::function<void()> pump) : x_(x), pump_(std::move(pump)) {
    window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    XFlush(x_);
  }
  ~DragSource() { XDestroyWindow(x_, window_); }

  Atom AtomOf(const char *name) const { return XInternAtom(x_, name, False); }
  // Offers the data of the type for the drag, as the selection's owner.
  void Offer(const std::string &type, const std::string &data) {
    type_ = AtomOf(type.c_str());
    data_ = data;
    XSetSelectionOwner(x_, AtomOf("XdndSelection"), window_, CurrentTime);
    XFlush(x_);
  }
  void Send(::Window target, const char *message, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = AtomOf(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(x_, target, False, NoEventMask, &event);
    XFlush(x_);
  }
  // Serves data requests and pumps the engine until the target answers the
  // message named; false when it never does.
  bool Await(const char *message, XClientMessageEvent *answer, int rounds = 5000) {
    const Atom wanted = AtomOf(message);
    for (int round = 0; round < rounds; ++round) {
      XEvent event;
      while (XPending(x_)) {
        XNextEvent(x_, &event);
        if (event.type == SelectionRequest) Answer(event.xselectionrequest);
        if (event.type == ClientMessage && event.xclient.message_type == wanted) {
          *answer = event.xclient;
          return true;
        }
      }
      pump_();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  void Answer(const XSelectionRequestEvent &request) {
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    notify.xselection.property = None;
    if (request.target == type_) {
      XChangeProperty(x_, request.requestor, request.property, type_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(data_.data()), int(data_.size()));
      notify.xselection.property = request.property;
    }
    XSendEvent(x_, request.requestor, False, NoEventMask, &notify);
    XFlush(x_);
  }

  ::Display *const x_;
  const std::function<void()> pump_;
  ::Window window_;
  Atom type_ = None;
  std::string data_;
};

class X11XdndTest : public XvfbSuite<UiTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    env_.Set("ZR_DISPLAY", std::string("x11"));
    env_.Set("DISPLAY", server_->DisplayName());
    UiTest::SetUp();
    drop_recorder::Clear();
    OleStart();
    window_ = drop_recorder::MakeDropWindow(&originX_, &originY_);
    ASSERT_NE(window_, 0);
    Pump();
    client_ = std::make_unique<x11_test::TestClient>(server_->DisplayName());
    ASSERT_NE(client_->Connection(), nullptr);
    target_ = client_->TopWindow();
    ASSERT_NE(target_, 0u);
    source_ = std::make_unique<DragSource>(client_->Connection(), Pump);
  }
  void TearDown() override {
    source_.reset();
    client_.reset();
    if (window_) WDisableDrops(window_);
    OleStop();
    UiTest::TearDown();
    env_.Restore();
    drop_recorder::Clear();
  }
  static void Pump() { (void)WMainLoop(0, 1); }

  long Root(int dx, int dy) const { return long((originX_ + dx) << 16 | (originY_ + dy)); }

  // Enter, two positions and a drop of the offered data; the answers of
  // the target: the statuses' flags and the finish's.
  void DragAndDrop(const char *type, const std::string &data, long version, long *statusFlags, long *finishedFlags) {
    source_->Offer(type, data);
    source_->Send(target_, "XdndEnter", version << 24, long(source_->AtomOf(type)), 0, 0);
    const long copy = long(source_->AtomOf("XdndActionCopy"));
    XClientMessageEvent answer{};
    *statusFlags = -1;
    for (int dx : {10, 12}) {
      source_->Send(target_, "XdndPosition", 0, Root(dx, 5), CurrentTime, copy);
      ASSERT_TRUE(source_->Await("XdndStatus", &answer));
      // The first answer may come before the data: wait for the accepting one.
      if (!(answer.data.l[1] & 1) && dx == 10) (void)source_->Await("XdndStatus", &answer);
      *statusFlags = answer.data.l[1];
    }
    source_->Send(target_, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(source_->Await("XdndFinished", &answer));
    *finishedFlags = answer.data.l[1];
    EXPECT_EQ(Atom(answer.data.l[0]), target_);
  }

  EnvOverrides env_;
  WindHandle window_ = 0;
  int originX_ = 0, originY_ = 0;
  std::unique_ptr<x11_test::TestClient> client_;
  ::Window target_ = 0;
  std::unique_ptr<DragSource> source_;
};

TEST_F(X11XdndTest, TheWindowIsAwareOfVersionFive) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  ASSERT_EQ(XGetWindowProperty(client_->Connection(), target_, source_->AtomOf("XdndAware"), 0, 1, False, XA_ATOM,
                               &actual, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<const long *>(data), 5);
  XFree(data);
}

TEST_F(X11XdndTest, AUriListOfFilesArrivesAsPaths) {
  long status = 0, finished = 0;
  ASSERT_NO_FATAL_FAILURE(DragAndDrop("text/uri-list",
                                      "file:///srv/one.txt\r\nfile://localhost/srv/two%20words\r\n"
                                      "file://elsewhere/srv/refused\r\n",
                                      5, &status, &finished));
  EXPECT_EQ(status & 1, 1);
  EXPECT_EQ(finished & 1, 1);
  ASSERT_EQ(Seen().size(), 3u);
  const int32 kinds[] = {kEvtDragEnter, kEvtDragOver, kEvtDrop};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Seen()[i].kind, kinds[i]);
    EXPECT_EQ(Seen()[i].paths, (std::vector<std::string>{"/srv/one.txt", "/srv/two words"}));
  }
  // Screen points: vertical in the low half, horizontal in the high half.
  EXPECT_EQ(Seen()[0].screen, int32((originX_ + 10) << 16 | (originY_ + 5)));
  EXPECT_EQ(Seen()[2].screen, int32((originX_ + 12) << 16 | (originY_ + 5)));
}

TEST_F(X11XdndTest, ATextArrivesInTheCodePage) {
  long status = 0, finished = 0;
  ASSERT_NO_FATAL_FAILURE(DragAndDrop("UTF8_STRING", "caf\xC3\xA9 words", 3, &status, &finished));
  EXPECT_EQ(finished & 1, 1);
  ASSERT_EQ(Seen().size(), 3u);
  EXPECT_EQ(Seen()[0].kind, kEvtDragEnter);
  EXPECT_EQ(Seen()[2].kind, kEvtDrop);
  EXPECT_EQ(Seen()[2].text, "caf\xE9 words");
  EXPECT_TRUE(Seen()[2].paths.empty());
}

TEST_F(X11XdndTest, AnUnknownVersionIsNotServed) {
  source_->Offer("text/uri-list", "file:///a\r\n");
  source_->Send(target_, "XdndEnter", 2L << 24, long(source_->AtomOf("text/uri-list")), 0, 0);
  source_->Send(target_, "XdndPosition", 0, Root(10, 5), CurrentTime, 0);
  source_->Send(target_, "XdndDrop", 0, CurrentTime, 0, 0);
  XClientMessageEvent answer{};
  // The drop of a drag that was never entered gets no answer at all; the
  // wait ends with nothing.
  EXPECT_FALSE(source_->Await("XdndFinished", &answer, 200));
  EXPECT_TRUE(Seen().empty());
}
}  // namespace
}  // namespace x11_xdnd_test
