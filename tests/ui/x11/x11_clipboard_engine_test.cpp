// The engine's clipboard text on an X server: text another client copies
// is what TGetClipboard returns, and it raises kind 31 once; text the
// engine copies is what the client reads, with the engine's own change
// raising none.
// clang-format off
#include "tests/support/x11_clipboard_client.h"
// clang-format on

#include <memory>

#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"
#include "tests/ui/clipboard_fixture.h"

namespace {
class X11ClipboardEngineTest : public XvfbSuite<ClipboardUiTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    env_.Set("ZR_DISPLAY", std::string("x11"));
    env_.Set("DISPLAY", server_->DisplayName());
    ClipboardUiTest::SetUp();
    StartWindowSystem();
    x_ = XOpenDisplay(server_->DisplayName().c_str());
    ASSERT_NE(x_, nullptr);
    client_ = std::make_unique<x11_clipboard_test::ClipboardClient>(x_, [] { (void)WMainLoop(0, 1); });
  }
  void TearDown() override {
    client_.reset();
    if (x_) XCloseDisplay(x_);
    ClipboardUiTest::TearDown();
    env_.Restore();
  }
  static void EngineReads() {
    ImageID image = 0;
    LStrHandle text = nullptr;
    (void)WGetExternalClipboard(&image, &text);
    if (text) Dispose(text);
  }

  EnvOverrides env_;
  ::Display *x_ = nullptr;
  std::unique_ptr<x11_clipboard_test::ClipboardClient> client_;
};

TEST_F(X11ClipboardEngineTest, TextCrossesBothWays) {
  EngineReads();
  ASSERT_EQ(CheckOnce(), 0);

  const uint32_t before = platform::GetClipboardSequenceNumber();
  client_->Own("UTF8_STRING", "one\r\ntwo \xC3\xA9");
  ASSERT_TRUE(client_->ServeUntil([before] { return platform::GetClipboardSequenceNumber() != before; }));
  EXPECT_EQ(CheckOnce(), 1);
  LStrHandle text = Str("");
  EXPECT_EQ(TGetClipboard(text), kErrNone);
  EXPECT_EQ(Text(text), "one\ntwo \xE9");
  Dispose(text);
  EngineReads();
  EXPECT_EQ(CheckOnce(), 0) << "read by the engine";

  text = Str("mine\nall \xE9");
  ASSERT_EQ(TSetClipboard(text), kErrNone);
  Dispose(text);
  ASSERT_TRUE(client_->ServeUntil([this] { return !client_->Owns(); })) << "the engine takes the selection";
  std::string data, type;
  ASSERT_TRUE(client_->Read("UTF8_STRING", &data, &type));
  EXPECT_EQ(data, "mine\r\nall \xC3\xA9");
  EXPECT_EQ(CheckOnce(), 0) << "the engine's own copy";
}
}  // namespace
