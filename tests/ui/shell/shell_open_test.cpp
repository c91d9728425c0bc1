// Opening texts with the desktop through a recording opener, and the
// application events this engine does not send.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process/desktop_opener.h"
#include "zr/desktop_open.h"
#include "zr/errors.h"

namespace {
// The opener is a plain function without a context argument, so it shares these globals with the
// test: the texts it received and the answer it gives.
std::vector<std::string> gOpened;
bool gOpenerSucceeds = true;

// Records the text before answering, so a failed open is still seen: that row expects error 2
// together with the recorded path.
bool RecordingOpener(const char *text) {
  gOpened.push_back(text);
  return gOpenerSucceeds;
}

// A long string holding the bytes; freed by the caller.
LStrHandle LongString(const std::string &bytes) {
  // A four-byte count is followed by the bytes without a terminator, so "--help" takes 10 bytes.
  auto *s = static_cast<LStrPtr>(malloc(4 + bytes.size()));
  s->cnt = int32(bytes.size());
  memcpy(LStrBuf(s), bytes.data(), bytes.size());
  return new LStrPtr(s);
}

void FreeLongString(LStrHandle h) {
  // The block came from malloc and the handle from new. The block goes first, because its address
  // is read through the handle.
  free(*h);
  delete h;
}

TEST(ShellOpenTest, TheTextReachesTheOpenerWholeUnlessItWouldBeAnOption) {
  struct Row {
    const char *what;
    std::string text;
    bool openerSucceeds;
    MgErr result;
    std::vector<std::string> opened;
  } rows[] = {
      {"an address", "https://example.org/a?b=1&c=2", true, 0, {"https://example.org/a?b=1&c=2"}},
      {"a file with blanks and quotes", "/docs/a b/\"x\" $(y);.txt", true, 0, {"/docs/a b/\"x\" $(y);.txt"}},
      {"the opener fails", "/docs/missing.txt", false, 2, {"/docs/missing.txt"}},
      {"an option", "--help", true, 2, {}},
      {"a single dash", "-", true, 2, {}},
      {"empty", "", true, 2, {}},
      {"a NUL inside", std::string("/docs/a\0b", 9), true, 2, {}},
      {"a dash later is no option", "/docs/-x", true, 0, {"/docs/-x"}},
  };
  const platform::DesktopOpener previous = platform::SetDesktopOpener(RecordingOpener);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    gOpened.clear();
    gOpenerSucceeds = row.openerSucceeds;
    LStrHandle text = LongString(row.text);
    EXPECT_EQ(ShellOpen(text), row.result);
    // Error 2 stands for a refused text as well as for a failed opener. The list tells them apart,
    // since a refused text leaves it empty.
    EXPECT_EQ(gOpened, row.opened);
    FreeLongString(text);
  }
  gOpened.clear();
  EXPECT_EQ(ShellOpen(nullptr), 2);
  EXPECT_TRUE(gOpened.empty());
  platform::SetDesktopOpener(previous);
}

TEST(ShellOpenTest, ApplicationEventsAnswerNotSupportedOrUnknownType) {
  struct Row {
    int32 type;
    MgErr result;
  } rows[] = {
      {0x626F6F6C, 53},  // 'bool'
      {0x70737472, 53},  // 'pstr'
      {0x54455854, 73},  // 'TEXT'
      {0, 73},
  };
  const uint8_t data[4] = {};
  for (const Row &row : rows) EXPECT_EQ(SendAppEvent(nullptr, 0x6B657920, row.type, data), row.result) << row.type;
}
}  // namespace
