// Text between the engine and the system clipboard: what goes on (the
// bytes another program reads) and what comes back (the engine's string),
// with the line ends and the Unicode form worked by hand.
#include <future>
#include <thread>

#include "tests/ui/clipboard_fixture.h"
#include "tests/ui/text/text_record_kit.h"
#include "zr/image_clipboard.h"

namespace {
using namespace std::string_literals;
using clipboard_test::OtherProgramCopiesPicture;
using clipboard_test::OtherProgramCopiesText;
using clipboard_test::ReadClipboardBytes;
using platform::CF_TEXT;
using platform::CF_UNICODETEXT;

// One read: `given` holds the exact bytes put on the clipboard, with a terminator only where
// written out, and `expected` the string's bytes without its count.
struct ReadCase {
  const char *what;
  platform::UINT format;
  std::string given;
  std::string expected;
};

// Starts the window system for each test, after the base fixture has emptied the clipboard. Tests
// that need the Unicode key set it themselves afterwards.
class ClipboardExchangeTest : public ClipboardUiTest {
 protected:
  void SetUp() override {
    ClipboardUiTest::SetUp();
    StartWindowSystem();
  }
  // Each case's data put on by another program, read into a handle that
  // held "old".
  static void ExpectReads(const ReadCase *cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const ReadCase &c = cases[i];
      ASSERT_TRUE(OtherProgramCopiesText(c.format, c.given)) << c.what;
      LStrHandle h = Str("old");
      EXPECT_EQ(TGetClipboard(h), kErrNone) << c.what;
      EXPECT_EQ(Text(h), c.expected) << c.what;
      // The handle must hold the count and the text and nothing more: "hi" makes 4 + 2 = 6 bytes,
      // whatever the size was before.
      EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), int32(sizeof(int32) + c.expected.size()))
          << c.what << ": trimmed to the text";
      Dispose(h);
    }
  }
};

// The Unicode case starts as FF FE and three units. The mark is dropped, the line feed becomes the
// units 0D 00 0A 00, and a zero unit ends the text, so 8 bytes go in and 10 come out. The code
// page cases expect two zero bytes at the end as well.
TEST_F(ClipboardExchangeTest, TextGoesOnWithNativeLineEnds) {
  struct Case {
    const char *what;
    std::string text;
    platform::UINT format;
    std::string expected;
  } cases[] = {
      {"code page text", "a\nb\xE9", CF_TEXT, "a\r\nb\xE9\0\0"s},
      {"CR LF stays one line end", "a\r\nb", CF_TEXT, "a\r\nb\0\0"s},
      {"Unicode text",
       "\xFF\xFE"
       "a\0\n\0\xE9\0"s,
       CF_UNICODETEXT, "a\0\r\0\n\0\xE9\0\0\0"s},
  };
  for (const Case &c : cases) {
    LStrHandle text = Str(c.text);
    EXPECT_EQ(TSetClipboard(text), kErrNone) << c.what;
    Dispose(text);
    EXPECT_EQ(ReadClipboardBytes(c.format), c.expected) << c.what;
    EXPECT_EQ(platform::GetClipboardOwner(), WRootOSWindow()) << c.what;
  }
}

// Several runs: one Unicode run makes the whole text Unicode, its plain
// runs turned wide first; plain runs alone stay code page text.
TEST_F(ClipboardExchangeTest, RunsDecideTheFormat) {
  // The two plain fonts differ only in weight, which gives the second case two runs without making
  // either of them Unicode.
  const FontIndex plain = Font("Liberation Sans", 16), bold = Font("Liberation Sans", 16, 0, kFontWeightBold);
  const FontIndex wide = TUnicodeVariant(plain);
  struct Case {
    const char *what;
    std::string text;
    std::vector<textkit::RunSpec> runs;
    platform::UINT format;
    std::string expected;
  } cases[] = {
      {"plain and Unicode runs", "a\n\xE9\0"s, {{0, plain, 0}, {2, wide, 0}}, CF_UNICODETEXT, "a\0\r\0\n\0\xE9\0\0\0"s},
      {"plain runs alone", "ab\xE9", {{0, plain, 0}, {1, bold, 0}}, CF_TEXT, "ab\xE9\0\0"s},
  };
  for (const Case &c : cases) {
    // Run offsets count bytes of the mixed text. In the first case bytes 0 and 1 are single-byte
    // characters and the wide run starts at 2, where E9 00 is one unit; no FF FE mark stands in
    // the record's text.
    TextRecHandle record = textkit::MakeRecord(c.text, 0, Rect{0, 0, 50, 50}, plain, c.runs);
    EXPECT_EQ(TXPutTextOnClipboard(record), kErrNone) << c.what;
    TDispose(record);
    EXPECT_EQ(ReadClipboardBytes(c.format), c.expected) << c.what;
  }
  for (const FontIndex font : {plain, bold, wide}) TDisposeFont(font);
}

// An empty or absent string answers 0 and leaves what another program
// put there.
TEST_F(ClipboardExchangeTest, EmptyTextChangesNothing) {
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "kept"));
  // Comparing the sequence number also catches a write that would put the same bytes back, which
  // the content check below could not see.
  const uint32_t sequence = platform::GetClipboardSequenceNumber();
  LStrHandle empty = Str("");
  EXPECT_EQ(TSetClipboard(empty), kErrNone);
  Dispose(empty);
  EXPECT_EQ(TSetClipboard(nullptr), kErrNone);
  EXPECT_EQ(platform::GetClipboardSequenceNumber(), sequence);
  EXPECT_EQ(ReadClipboardBytes(CF_TEXT), "kept");
  // Unlike a null string, a null record is an error.
  EXPECT_EQ(TXPutTextOnClipboard(nullptr), kErrArg);
}

// Without the key the result is single-byte text: the unit E9 00 comes back as the one byte E9,
// and no FF FE mark is added.
TEST_F(ClipboardExchangeTest, TextComesBackWithLineFeeds) {
  const ReadCase cases[] = {
      {"code page text", CF_TEXT, "x\r\ny\0"s, "x\ny"},
      {"lone CR", CF_TEXT, "x\ry\0"s, "x\ny"},
      {"wide text without the key", CF_UNICODETEXT, "c\0\r\0\n\0\xE9\0\0\0"s, "c\n\xE9"},
  };
  ExpectReads(cases, std::size(cases));
}

// With the key, the content chooses the form: units up to 127 come back as plain bytes, and one
// unit above that makes the whole string wide behind FF FE. The bytes AC 20 are the unit 20AC, low
// byte first.
TEST_F(ClipboardExchangeTest, WideTextWithTheKey) {
  SetUseUnicode();
  const ReadCase cases[] = {
      {"ASCII-only wide text reads as plain text", CF_UNICODETEXT, "h\0i\0\0\0"s, "hi"},
      {"a unit above 127 gives the FF FE form", CF_UNICODETEXT, "c\0\r\0\n\0\xE9\0\0\0"s,
       "\xFF\xFE"
       "c\0\n\0\xE9\0"s},
      {"a unit above 255", CF_UNICODETEXT, "\xAC\x20\0\0"s, "\xFF\xFE\xAC\x20"},
      // The wide form is offered for code page text too.
      {"code page text above 127 comes back wide", CF_TEXT, "\xE9\0"s, "\xFF\xFE\xE9\0"s},
      {"ASCII code page text", CF_TEXT, "ab\0"s, "ab"},
  };
  ExpectReads(cases, std::size(cases));
}

// Data another program gave: never read past its size, cut at its first
// NUL.
TEST_F(ClipboardExchangeTest, HostileClipboardData) {
  SetUseUnicode();
  const std::string big(1 << 20, 'q');
  // In the odd-sized case the three bytes hold one whole unit, E9 00, and half of another; the
  // stray "z" is dropped, which leaves the mark and one unit.
  const ReadCase cases[] = {
      {"no NUL", CF_TEXT, "abc", "abc"},
      {"embedded NUL", CF_TEXT, "ab\0cd"s, "ab"},
      {"NUL first", CF_TEXT, "\0abc"s, ""},
      {"wide without NUL", CF_UNICODETEXT, "\xE9\0"s, "\xFF\xFE\xE9\0"s},
      {"wide embedded NUL", CF_UNICODETEXT, "\xE9\0\0\0z\0"s, "\xFF\xFE\xE9\0"s},
      {"wide of odd size", CF_UNICODETEXT, "\xE9\0z"s, "\xFF\xFE\xE9\0"s},
      {"a megabyte without NUL", CF_TEXT, big, big},
  };
  ExpectReads(cases, std::size(cases));
}

TEST_F(ClipboardExchangeTest, NoTextGivesTheEmptyString) {
  LStrHandle h = Str("old");
  EXPECT_EQ(TGetClipboard(h), kErrGeneric) << "empty clipboard";
  EXPECT_EQ(Text(h), "");
  ASSERT_TRUE(OtherProgramCopiesPicture());
  // The failed read above left the string empty, so it is given a count of 3 again (4 + 3 = 7
  // bytes). Otherwise the next check would pass even if the call did not touch the string.
  ASSERT_EQ(DSSetHandleSize(reinterpret_cast<UHandle>(h), 7), kErrNone);
  (**h).cnt = 3;
  EXPECT_EQ(TGetClipboard(h), kErrGeneric) << "a picture alone";
  EXPECT_EQ(Text(h), "");

  // Held open by another thread: not available.
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "x"));
  // `opened` holds the test back until the thread has tried to take the clipboard, and `release`
  // keeps it there until both the read and the write have been refused.
  std::promise<void> opened, release;
  std::thread holder([&] {
    const bool open = platform::OpenClipboard(0);
    opened.set_value();
    release.get_future().wait();
    // Closed by the thread that opened it, and only if the opening succeeded.
    if (open) (void)platform::CloseClipboard();
  });
  opened.get_future().wait();
  EXPECT_EQ(TGetClipboard(h), kErrGeneric);
  EXPECT_EQ(Text(h), "");
  LStrHandle unused = Str("a");
  EXPECT_EQ(TSetClipboard(unused), kErrMemFull) << "the clipboard cannot be had";
  release.set_value();
  // The clipboard is free again only after the join; the last check then shows that the refused
  // write left "x" in place.
  holder.join();
  Dispose(unused);
  Dispose(h);
  EXPECT_EQ(ReadClipboardBytes(CF_TEXT), "x");
}

TEST_F(ClipboardExchangeTest, ExternalClipboardKinds) {
  ImageID image = 99;
  LStrHandle text = Str("stale");
  // The call sets `text` to null without disposing the old handle, so a second pointer is kept to
  // free it.
  LStrHandle mine = text;
  EXPECT_EQ(WGetExternalClipboard(&image, &text), 0) << "nothing there";
  EXPECT_EQ(text, nullptr);
  Dispose(mine);

  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "one\r\ntwo"));
  EXPECT_EQ(WGetExternalClipboard(&image, &text), 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(text), "one\ntwo");
  // The returned handle belongs to the caller. The variable still holds the old address
  // afterwards, until the next call overwrites it.
  Dispose(text);

  ASSERT_TRUE(OtherProgramCopiesPicture());
  // A value no call here returns, so that the 0 expected below must have been written by the call.
  image = 99;
  EXPECT_EQ(WGetExternalClipboard(&image, &text), 0) << "pictures are not taken";
  EXPECT_EQ(image, 0);
  EXPECT_EQ(text, nullptr);
  image = 99;
  EXPECT_EQ(IGetClipboard(&image), kErrNotFound);
  EXPECT_EQ(image, 0);
}
}  // namespace
