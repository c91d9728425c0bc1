// The CLIPBOARD selection shared with another X client: the client reads
// the text the engine copied (also a mebibyte, which comes in INCR
// pieces), and the engine takes the text the client copies, in UTF-8 or
// Latin-1, at once or in pieces, refusing what is over its limit.
// clang-format off
#include "tests/support/x11_clipboard_client.h"
// clang-format on

#include "platform/display/x11/x11_clipboard.h"

#include <X11/Xatom.h>

#include <memory>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "platform/window/desktop.h"
#include "platform/window/window.h"
#include "tests/platform/x11/x11_test_kit.h"
#include "tests/support/other_program_clipboard.h"
#include "tests/support/xvfb_suite.h"

namespace x11_clipboard_test {
namespace {
using namespace std::string_literals;

class X11ClipboardTest : public XvfbSuite<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    ASSERT_TRUE(clipboard_test::OtherProgramClearsClipboard());
    desktop_ = std::make_unique<x11_test::X11Desktop>(server_->DisplayName(), 64, 48);
    ASSERT_TRUE(desktop_->Opened());
    connection_ = std::make_unique<x11_test::TestClient>(server_->DisplayName());
    ASSERT_NE(connection_->Connection(), nullptr);
    client_ = std::make_unique<ClipboardClient>(connection_->Connection(), Pump);
  }
  void TearDown() override {
    client_.reset();
    connection_.reset();
    desktop_.reset();
  }

  static void Pump() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
  }

  // The engine copies wide text (UTF-16 units in machine order).
  static void EngineCopies(const std::u16string &text) {
    std::string bytes(reinterpret_cast<const char *>(text.data()), text.size() * 2);
    bytes.append(2, '\0');
    const platform::HGLOBAL block = platform::GlobalAlloc(platform::GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(block, 0u);
    memcpy(platform::GlobalLock(block), bytes.data(), bytes.size());
    platform::GlobalUnlock(block);
    ASSERT_TRUE(platform::OpenClipboard(0));
    ASSERT_TRUE(platform::EmptyClipboard());
    ASSERT_EQ(platform::SetClipboardData(platform::CF_UNICODETEXT, block), block);
    ASSERT_TRUE(platform::CloseClipboard());
    Pump();
  }

  // The client copies; true once the engine's clipboard changed.
  bool ClientCopies(const std::string &type, const std::string &text, size_t piece = 0, long announced = -1) {
    const uint32_t before = platform::GetClipboardSequenceNumber();
    client_->Own(type, text, piece, announced);
    return client_->ServeUntil([before] { return platform::GetClipboardSequenceNumber() != before; });
  }

  std::unique_ptr<x11_test::X11Desktop> desktop_;
  std::unique_ptr<x11_test::TestClient> connection_;
  std::unique_ptr<ClipboardClient> client_;
};

// e acute is C3 A9 in UTF-8 and E9 in Latin-1; U+4E2D is E4 B8 AD in
// UTF-8 and missing from Latin-1.
TEST_F(X11ClipboardTest, ClientReadsWhatTheEngineCopied) {
  EngineCopies(u"caf\u00E9 \u4E2D\r\nx");
  struct Case {
    const char *target;
    std::string type, expected;
  } cases[] = {
      {"UTF8_STRING", "UTF8_STRING", "caf\xC3\xA9 \xE4\xB8\xAD\r\nx"},
      {"TEXT", "UTF8_STRING", "caf\xC3\xA9 \xE4\xB8\xAD\r\nx"},
      {"STRING", "STRING", "caf\xE9 ?\r\nx"},
  };
  for (const Case &c : cases) {
    std::string data, type;
    ASSERT_TRUE(client_->Read(c.target, &data, &type)) << c.target;
    EXPECT_EQ(type, c.type) << c.target;
    EXPECT_EQ(data, c.expected) << c.target;
  }
  std::string data, type;
  ASSERT_TRUE(client_->Read("TARGETS", &data, &type));
  EXPECT_EQ(type, "ATOM");
  ASSERT_EQ(data.size(), 4 * sizeof(long));
  std::string names;
  for (size_t i = 0; i < 4; ++i) {
    char *name = XGetAtomName(connection_->Connection(), reinterpret_cast<const long *>(data.data())[i]);
    names += std::string(name) + " ";
    XFree(name);
  }
  EXPECT_EQ(names, "TARGETS UTF8_STRING TEXT STRING ");
  EXPECT_FALSE(client_->Read("image/png", &data, &type)) << "only text is offered";
}

TEST_F(X11ClipboardTest, AMebibyteGoesInPieces) {
  std::u16string text;
  std::string expected;
  for (size_t i = 0; i < (size_t(1) << 20); ++i) {
    const char c = char('a' + i % 26);
    text.push_back(char16_t(c));
    expected.push_back(c);
  }
  EngineCopies(text);
  std::string data, type;
  ASSERT_TRUE(client_->Read("UTF8_STRING", &data, &type));
  EXPECT_EQ(type, "UTF8_STRING");
  EXPECT_EQ(data.size(), expected.size());
  EXPECT_TRUE(data == expected);
}

struct TakeCase {
  const char *what;
  std::string type, given;
  size_t piece;
  long announced;
  std::string expected;  // the engine's CF_UNICODETEXT
};

TEST_F(X11ClipboardTest, EngineTakesWhatTheClientCopied) {
  const TakeCase cases[] = {
      {"UTF-8", "UTF8_STRING", "hi \xC3\xA9", 0, -1, "h\0i\0 \0\xE9\0\0\0"s},
      {"invalid UTF-8", "UTF8_STRING", "a\xFF", 0, -1, "a\0\xFD\xFF\0\0"s},
      {"embedded NUL", "UTF8_STRING", "a\0b"s, 0, -1, "a\0\0\0b\0\0\0"s},
      {"Latin-1 alone", "STRING", "caf\xE9", 0, -1, "c\0a\0f\0\xE9\0\0\0"s},
      {"in pieces", "UTF8_STRING", "abcdefg", 3, -1, "a\0b\0c\0d\0e\0f\0g\0\0\0"s},
      {"offering no text", "image/png", "\x89PNG", 0, -1, "<none>"},
      {"announced over the limit", "UTF8_STRING", "abc", 2, long(platform::x11::ClipboardBridge::kMaxIncomingBytes) + 1,
       "<none>"},
  };
  for (const TakeCase &c : cases) {
    ASSERT_TRUE(ClientCopies(c.type, c.given, c.piece, c.announced)) << c.what;
    EXPECT_EQ(clipboard_test::ReadClipboardBytes(platform::CF_UNICODETEXT), c.expected) << c.what;
    EXPECT_EQ(platform::GetClipboardOwner(), 0u) << c.what;
  }
}

TEST_F(X11ClipboardTest, AMebibyteFromTheClientInPieces) {
  const std::string given(size_t(1) << 20, 'z');
  ASSERT_TRUE(ClientCopies("UTF8_STRING", given, 64 << 10));
  const std::string wide = clipboard_test::ReadClipboardBytes(platform::CF_UNICODETEXT);
  ASSERT_EQ(wide.size(), 2 * given.size() + 2);
  EXPECT_EQ(wide.substr(0, 4), "z\0z\0"s);
  EXPECT_EQ(wide.substr(wide.size() - 4), "z\0\0\0"s);
}

// Long texts of every kind of character cross in pieces that cut through
// characters and arrive whole: e acute, U+4E2D, U+1F600 (a surrogate pair
// in UTF-16) and, in each direction, what is no text (a lone surrogate,
// a byte no UTF-8 has) as U+FFFD.
TEST_F(X11ClipboardTest, LongMixedTextsCrossInPieces) {
  std::u16string copied, expectedWide;
  std::string expectedUtf8, given;
  for (int i = 0; i < 40000; ++i) {
    copied += u"caf\u00E9 \u4E2D\xD83D\xDE00\xD800!";
    expectedUtf8 += "caf\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD!";
    given += "caf\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\xFF!";
    expectedWide += u"caf\u00E9 \u4E2D\xD83D\xDE00\xFFFD!";
  }
  EngineCopies(copied);
  std::string data, type;
  ASSERT_TRUE(client_->Read("UTF8_STRING", &data, &type));
  EXPECT_EQ(data.size(), expectedUtf8.size());
  EXPECT_TRUE(data == expectedUtf8);

  ASSERT_TRUE(ClientCopies("UTF8_STRING", given, 65537));
  std::string wideBytes(reinterpret_cast<const char *>(expectedWide.data()), expectedWide.size() * 2);
  wideBytes.append(2, '\0');
  const std::string taken = clipboard_test::ReadClipboardBytes(platform::CF_UNICODETEXT);
  EXPECT_EQ(taken.size(), wideBytes.size());
  EXPECT_TRUE(taken == wideBytes);
}
}  // namespace
}  // namespace x11_clipboard_test
