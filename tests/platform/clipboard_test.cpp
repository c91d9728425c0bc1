// The clipboard: who may open and change it, its text formats read in one
// another's form, the sequence number, the owner and the viewer chain.
#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/clipboard/clipboard_outside.h"
#include "platform/clipboard/clipboard_text.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/other_program_clipboard.h"

namespace clipboard_test {
namespace {
using namespace platform;
using namespace std::string_literals;

// Drives the clipboard from two sides: as the engine, through the window calls, and as another
// program, through the OtherProgram helpers. Tests put content on from one side, then read it back
// in some format or check who owns it, how far the sequence number moved and which windows were
// told. The clipboard, the change listener and the hidden state of the sequence number outlive a
// single test, so the fixture empties the first before the body and resets the other two after it.
// Engine calls follow a fixed order: open, empty or set, close.
class ClipboardTest : public window_test::WindowTest {
 protected:
  // The base fixture is set up first, then the content is cleared. FormatsOnOffer and
  // SequenceNumberAndOwner depend on this, as they expect no text before they have copied any.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OtherProgramClearsClipboard());
  }
  // The listener set by SequenceNumberAndOwner writes through a pointer to a local of that test,
  // so it must be gone before a later test changes the clipboard. A sequence number left hidden
  // would likewise make later lookups return null.
  void TearDown() override {
    SetClipboardChangeListener(nullptr);
    HideClipboardSequenceNumber(false);
    WindowTest::TearDown();
  }
  // The engine's window puts the bytes on in the format.
  static bool PutAs(HWND window, UINT format, const std::string &bytes) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return false;
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (!OpenClipboard(window)) return false;
    // Success is the same handle coming back. If emptying fails, the set is skipped, but the
    // result is kept in a variable so that the clipboard is still closed below.
    const bool put = EmptyClipboard() && SetClipboardData(format, block) == block;
    // CloseClipboard stands first in the condition so that it runs even when the put failed.
    // Otherwise the clipboard would stay open and block the following calls.
    return CloseClipboard() && put;
  }
};

// One conversion: bytes put on as one format and the exact bytes expected in another. Both are
// std::string, so embedded and closing NULs count in the comparison.
struct TextCase {
  const char *what;
  UINT from;
  std::string bytes;
  UINT to;
  std::string expected;
};

// Expected bytes worked from the pages: e acute is E9 in 1252 and 82 in
// 437; the euro sign is 80 in 1252 and missing from 437.
TEST_F(ClipboardTest, TextIsReadInEveryTextFormat) {
  // Wide bytes are little-endian: AC 20 is the unit 20AC, the euro sign, which becomes the single
  // byte 80. Where a hex escape is followed by the digit 1, the literal is split, or the digit
  // would be read as part of the escape. Results include their terminator, one zero byte or two.
  const TextCase cases[] = {
      {"code page to wide", CF_TEXT, "caf\xE9\0"s, CF_UNICODETEXT, "c\0a\0f\0\xE9\0\0\0"s},
      {"code page to OEM", CF_TEXT, "caf\xE9\0"s, CF_OEMTEXT, "caf\x82\0"s},
      {"OEM to code page", CF_OEMTEXT, "caf\x82\0"s, CF_TEXT, "caf\xE9\0"s},
      {"OEM to wide", CF_OEMTEXT, "\x82\0"s, CF_UNICODETEXT, "\xE9\0\0\0"s},
      {"wide to code page", CF_UNICODETEXT,
       "\xAC\x20"
       "1\0\0\0"s,
       CF_TEXT,
       "\x80"
       "1\0"s},
      {"wide the OEM page lacks", CF_UNICODETEXT, "\xAC\x20\0\0"s, CF_OEMTEXT, "?\0"s},
      {"wide the code page lacks", CF_UNICODETEXT, "\x2D\x4E\0\0"s, CF_TEXT, "?\0"s},
      {"same format as given", CF_TEXT, "abc\0"s, CF_TEXT, "abc\0"s},
  };
  for (const TextCase &c : cases) {
    ASSERT_TRUE(OtherProgramCopiesText(c.from, c.bytes)) << c.what;
    EXPECT_EQ(ReadClipboardBytes(c.to), c.expected) << c.what;
  }
}

// Text from another program is whatever bytes it gave: conversions read
// no further than its size and stop at its first NUL.
TEST_F(ClipboardTest, HostileTextIsReadWithinItsSize) {
  // Literals without the s suffix are cut at their first NUL and carry no terminator, so "abc"
  // arrives as three bytes and the reader must add the end itself. In the odd-sized case, 61 00 62
  // holds one whole unit, and the stray third byte is dropped. Byte 81 has no character in the
  // page and becomes FFFD, while the E9 after it is still converted.
  const TextCase cases[] = {
      {"no NUL", CF_TEXT, "abc", CF_UNICODETEXT, "a\0b\0c\0\0\0"s},
      {"embedded NUL", CF_TEXT, "ab\0cd"s, CF_UNICODETEXT, "a\0b\0\0\0"s},
      {"wide without NUL", CF_UNICODETEXT, "h\0i\0"s, CF_TEXT, "hi\0"s},
      {"wide of odd size", CF_UNICODETEXT, "a\0b"s, CF_TEXT, "a\0"s},
      {"wide embedded NUL", CF_UNICODETEXT, "a\0\0\0b\0"s, CF_OEMTEXT, "a\0"s},
      {"byte the page does not define", CF_TEXT, "a\x81\xE9", CF_UNICODETEXT, "a\0\xFD\xFF\xE9\0\0\0"s},
      {"lone surrogate", CF_UNICODETEXT, "\x00\xD8"s, CF_TEXT, "?\0"s},
      {"empty", CF_TEXT, "", CF_UNICODETEXT, "\0\0"s},
  };
  for (const TextCase &c : cases) {
    ASSERT_TRUE(OtherProgramCopiesText(c.from, c.bytes)) << c.what;
    EXPECT_EQ(ReadClipboardBytes(c.to), c.expected) << c.what;
  }
  PoolBytes utf8;
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "caf\xE9"));
  ASSERT_TRUE(ClipboardTextUtf8(&utf8));
  EXPECT_EQ(std::string_view(utf8), "caf\xC3\xA9");
}

// Wide text is read where it lies when its units are aligned, else from
// a copy: both give the same UTF-8, up to the first NUL unit, for a long
// text with characters of every length and lone surrogates.
TEST_F(ClipboardTest, LongWideTextAsUtf8InPlaceOrCopied) {
  std::u16string wide;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // Each round adds 8 units and 15 bytes of UTF-8: 2 for ab, 2, 3, 4 for the surrogate pair, 3
    // for the lone DC00 as a replacement character, and 1 for z. After 5000 rounds that is 40,000
    // units against 75,000 bytes, so output sized from the unit count would be too small.
    wide += u"ab\u00E9\u4E2D\xD83D\xDE00\xDC00z";
    expected += "ab\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBDz";
  }
  // The text behind this NUL is inside the size passed on, so its absence from the result shows
  // that the conversion stopped at the NUL and not at the end of the data.
  wide += u'\0';
  wide += u"after the NUL";
  std::string bytes(1, '\0');  // the text then starts at an odd address
  bytes.append(reinterpret_cast<const char *>(wide.data()), wide.size() * 2);
  const auto *odd = reinterpret_cast<const uint8_t *>(bytes.data()) + 1;
  const auto *aligned = reinterpret_cast<const uint8_t *>(wide.data());
  PoolBytes inPlace, copied, utf8;
  ClipboardTextToUtf8(CF_UNICODETEXT, aligned, wide.size() * 2, &inPlace);
  EXPECT_TRUE(std::string_view(inPlace) == expected);
  ClipboardTextToUtf8(CF_UNICODETEXT, odd, wide.size() * 2, &copied);
  EXPECT_TRUE(std::string_view(copied) == expected);
  // Dropping the padding byte gives back the plain wide text, which now goes the whole way through
  // the clipboard.
  ASSERT_TRUE(OtherProgramCopiesText(CF_UNICODETEXT, bytes.substr(1)));
  ASSERT_TRUE(ClipboardTextUtf8(&utf8));
  EXPECT_TRUE(std::string_view(utf8) == expected);
}

TEST_F(ClipboardTest, FormatsOnOffer) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  PoolBytes utf8;
  EXPECT_FALSE(ClipboardTextUtf8(&utf8));
  ASSERT_TRUE(OtherProgramCopiesText(CF_UNICODETEXT, "x\0\0\0"s));
  // One text format put on makes the three text formats available, since the others are converted
  // from it.
  for (const UINT text : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) EXPECT_TRUE(IsClipboardFormatAvailable(text)) << text;
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OtherProgramCopiesPicture());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  EXPECT_EQ(ReadClipboardBytes(CF_TEXT), "<none>");
}

// The clipboard owns the drawing object put on it and deletes it when it
// is emptied.
TEST_F(ClipboardTest, PictureIsDeletedWithTheContent) {
  ASSERT_TRUE(OtherProgramCopiesPicture());
  ASSERT_TRUE(OpenClipboard(0));
  const HANDLE bitmap = GetClipboardData(CF_BITMAP);
  ASSERT_TRUE(CloseClipboard());
  // A null handle would make the DeleteObject check at the end pass for the wrong reason, so the
  // bitmap is proved to exist first.
  ASSERT_NE(bitmap, 0u);
  ASSERT_TRUE(OtherProgramClearsClipboard());
  EXPECT_FALSE(DeleteObject(bitmap)) << "already deleted by the clipboard";
}

TEST_F(ClipboardTest, OnlyTheOpenerReachesTheData) {
  const HWND mine = Make(), other = Make();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2);
  ASSERT_NE(block, 0u);
  // These four calls come before any OpenClipboard and must be refused. The refused set leaves the
  // block with the test, which puts the same block on further down.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), 0u) << "not opened";
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());

  ASSERT_TRUE(OpenClipboard(mine));
  EXPECT_FALSE(OpenClipboard(other)) << "held by another window";
  EXPECT_TRUE(OpenClipboard(mine)) << "opened again by its holder";
  // Starts as true so that the check below passes only if the thread ran and was refused. The
  // thread names the same window, so the refusal comes from the thread and not from the window.
  bool otherThreadOpened = true;
  std::thread([&] { otherThreadOpened = OpenClipboard(mine); }).join();
  EXPECT_FALSE(otherThreadOpened);
  const ClipboardItem item{CF_TEXT, GlobalCopyOf("x", 1)};
  EXPECT_FALSE(ClipboardTakenByOtherProgram(&item, 1)) << "another program waits while the engine holds it";
  // GlobalFree returns 0 on success, so this shows that the refused block still existed and was
  // not taken over.
  EXPECT_EQ(GlobalFree(item.data), 0u) << "a refused block stays the giver's";
  EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0u);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());

  bool otherThreadClosed = false;
  std::thread([&] { otherThreadClosed = OpenClipboard(other) && CloseClipboard(); }).join();
  EXPECT_TRUE(otherThreadClosed) << "free again once closed";
  const ClipboardItem picture{CF_BITMAP, GlobalCopyOf("x", 1)};
  EXPECT_FALSE(ClipboardTakenByOtherProgram(&picture, 1)) << "pictures never come from outside";
  EXPECT_EQ(GlobalFree(picture.data), 0u);
  const ClipboardItem none{CF_TEXT, 0};
  EXPECT_FALSE(ClipboardTakenByOtherProgram(&none, 1)) << "no block, no text";
  // The block was two zero bytes, and exactly those are read back. The refused offers in between
  // replaced nothing.
  EXPECT_EQ(ReadClipboardBytes(CF_TEXT), "\0\0"s) << "the data put on while it was held";
}

// Each change raises the sequence number once, whoever made it; reading
// changes nothing. The owner is the window that emptied the clipboard.
TEST_F(ClipboardTest, SequenceNumberAndOwner) {
  const HWND mine = Make();
  int ownChanges = 0;
  // The listener is a lambda without captures, so it reaches the local count through this static
  // pointer.
  static int *counter;
  counter = &ownChanges;
  SetClipboardChangeListener([] { ++*counter; });
  const uint32_t start = GetClipboardSequenceNumber();
  EXPECT_EQ(ReadClipboardBytes(CF_TEXT), "<none>");
  EXPECT_EQ(GetClipboardSequenceNumber(), start);
  ASSERT_TRUE(PutAs(mine, CF_TEXT, "a"s));
  // PutAs both empties and sets, yet the number rises by one: the change is counted per opening
  // and not per call.
  EXPECT_EQ(GetClipboardSequenceNumber(), start + 1);
  EXPECT_EQ(GetClipboardOwner(), mine);
  EXPECT_EQ(ownChanges, 1);
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "b"));
  EXPECT_EQ(GetClipboardSequenceNumber(), start + 2);
  EXPECT_EQ(GetClipboardOwner(), 0u);
  EXPECT_EQ(ownChanges, 1) << "another program's change is not the engine's to announce";

  ASSERT_NE(FindClipboardSequenceNumber(), nullptr);
  // The lookup returns a function, hence the second pair of parentheses. While the number is
  // hidden, the lookup gives null instead.
  EXPECT_EQ(FindClipboardSequenceNumber()(), start + 2);
  HideClipboardSequenceNumber(true);
  EXPECT_EQ(FindClipboardSequenceNumber(), nullptr);
}

TEST_F(ClipboardTest, ViewerChain) {
  const HWND first = Make(), second = Make();
  log().Clear();
  EXPECT_EQ(SetClipboardViewer(first), 0u);
  EXPECT_EQ(log().MessagesOf(first), std::vector<UINT>{WM_DRAWCLIPBOARD}) << "a new viewer is told at once";
  // The return value is the previous head of the chain. A viewer needs it to pass messages on, and
  // second is now the head.
  EXPECT_EQ(SetClipboardViewer(second), first);
  log().Clear();
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "x"));
  EXPECT_EQ(log().MessagesOf(second), std::vector<UINT>{WM_DRAWCLIPBOARD}) << "one message a change";
  EXPECT_TRUE(log().MessagesOf(first).empty()) << "the first viewer passes it on, not the clipboard";

  log().Clear();
  // Here first is not the head, so the clipboard does not unlink it itself. It tells the head,
  // second, which window leaves (wParam) and which one follows it (lParam, 0 for none).
  EXPECT_TRUE(ChangeClipboardChain(first, 0));
  const std::vector<window_test::Seen> seen = log().All();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].hwnd, second);
  EXPECT_EQ(seen[0].message, WM_CHANGECBCHAIN);
  EXPECT_EQ(seen[0].wParam, first);
  EXPECT_EQ(seen[0].lParam, 0);

  // Now the head itself leaves, and the window given as its successor, none, takes its place.
  EXPECT_TRUE(ChangeClipboardChain(second, 0));
  log().Clear();
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "y"));
  EXPECT_TRUE(log().All().empty()) << "no viewer is left";
}
}  // namespace
}  // namespace clipboard_test
