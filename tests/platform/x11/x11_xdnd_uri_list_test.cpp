// The file names taken from a dragged text/uri-list: local files only,
// escapes decoded, and hostile or foreign lines left out.
#include "platform/display/x11/x11_xdnd_uri_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using platform::x11::FilePathsOfUriList;
using namespace std::string_literals;

// Each row feeds a literal uri-list to FilePathsOfUriList and compares the whole returned vector,
// so a missing, extra or reordered path fails. The first table holds text that must give paths,
// the second single lines that must give none. One loop walks each table and prints the row's
// label on failure, so a new case is a new row.
TEST(XdndUriListTest, LocalFilesAreDecoded) {
  struct Case {
    const char *what;
    std::string list;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"empty host", "file:///home/a.txt\r\n", {"/home/a.txt"}},
      {"localhost in any case", "file://LocalHost/b\r\n", {"/b"}},
      {"no authority", "file:/c/d", {"/c/d"}},
      {"scheme in capitals", "FILE:///e", {"/e"}},
      {"escapes", "file:///my%20file%2Fx%c3%a9", {"/my file/x\xC3\xA9"}},
      {"LF alone and a last line without end", "file:///1\nfile:///2", {"/1", "/2"}},
      {"comments and blank lines", "# from a file manager\r\n\r\nfile:///f\r\n", {"/f"}},
      {"order kept", "file:///z\r\nfile:///a\r\nfile:///m\r\n", {"/z", "/a", "/m"}},
  };
  for (const Case &c : cases) EXPECT_EQ(FilePathsOfUriList(c.list), c.paths) << c.what;
}

// Each line is refused whole; the good line after it still comes through.
TEST(XdndUriListTest, HostileLinesAreLeftOut) {
  struct Case {
    const char *what;
    std::string line;
  };
  const Case cases[] = {
      {"other host", "file://server/share/x"},
      {"host that starts like localhost", "file://localhost.evil/x"},
      {"host with a port", "file://localhost:80/x"},
      {"other scheme", "http://localhost/x"},
      {"scheme alone", "file:"},
      {"host without path", "file://localhost"},
      {"relative path", "file:x/y"},
      {"truncated escape", "file:///a%2"},
      {"escape at the very end", "file:///a%"},
      {"escape not hex", "file:///a%zz"},
      {"escaped NUL", "file:///a%00b"},
      {"query", "file:///a?b"},
      {"fragment", "file:///a#b"},
      {"raw NUL", "file:///a\0b"s},
      {"scheme cut short", "fil"},
      {"empty authority then nothing", "file://"},
  };
  for (const Case &c : cases) {
    // The bad line comes first: a parser that gave up on it would lose /good.
    EXPECT_EQ(FilePathsOfUriList(c.line + "\r\nfile:///good\r\n"), std::vector<std::string>{"/good"}) << c.what;
    // Alone, the line also ends the input, so a%2 has nothing after it to take for a second digit.
    EXPECT_TRUE(FilePathsOfUriList(c.line).empty()) << c.what;
  }
}
}  // namespace
