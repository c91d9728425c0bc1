// The text accessor over each storage kind: one table of edits runs over
// every resizable kind and checks the storage itself afterwards (length
// byte, NUL, handle count, inline or spilled buffer), so a kind whose
// resizing forgets part of its bookkeeping shows up.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "tests/data/data_fixture.h"
#include "zr/memory.h"
#include "zr/sub_string.h"

namespace {

using SubStringTest = DataTest;

// The length is tested first because Data() is null for an empty long-string handle, and a
// std::string must not be built from a null pointer.
std::string View(const ZRSubString &s) {
  return s.Length() ? std::string(reinterpret_cast<const char *>(s.Data()), size_t(s.Length())) : std::string();
}

// One storage kind with the text as the storage itself holds it.
struct Storage {
  // The kinds are deleted through a pointer to Storage, so the destructor has to be virtual for
  // the handles of the derived kinds to be released.
  virtual ~Storage() = default;
  virtual ZRSubString &Sub() = 0;
  // Reads the raw storage instead of asking the accessor, so that bookkeeping the accessor gets
  // wrong in the same way twice is still noticed.
  virtual std::string Stored() const = 0;
};

struct PascalStorage : Storage {
  uInt8 buffer[256] = {};
  // The accessor points into buffer, so buffer must be declared before it. The zeroed array is
  // already a valid empty Pascal string, with length byte 0 and a NUL behind it.
  ZRSubString sub = ZRSubString::OverPascal(buffer);
  ZRSubString &Sub() override { return sub; }
  std::string Stored() const override {
    EXPECT_EQ(buffer[1 + buffer[0]], 0) << "NUL after the text";
    return std::string(reinterpret_cast<const char *>(buffer + 1), buffer[0]);
  }
};

struct CStorage : Storage {
  char buffer[64] = {};
  // The 64 bytes include the NUL. The tests that run over every kind must therefore stay within 63
  // characters; long texts belong in LimitsOfEachKind.
  ZRSubString sub = ZRSubString::OverC(buffer, sizeof buffer);
  ZRSubString &Sub() override { return sub; }
  std::string Stored() const override { return buffer; }
};

struct LStrStorage : Storage {
  LStrHandle h = nullptr;
  // The accessor gets the address of h, not its value, because it creates the handle for the first
  // text and sets h back to null when the text becomes empty.
  ZRSubString sub = ZRSubString::OverLStr(&h);
  ~LStrStorage() override {
    if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  ZRSubString &Sub() override { return sub; }
  std::string Stored() const override {
    if (!h) return "";
    // The handle must hold exactly the 4-byte count and the text, with no slack. A resize that
    // changes only one of the two is caught here.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), (*h)->cnt + 4);
    EXPECT_NE((*h)->cnt, 0) << "an empty string is a null handle";
    return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt));
  }
};

// A Pascal string between a 3-byte head and a 4-byte tail in an AZ handle.
struct HandlePascalStorage : Storage {
  // Eight bytes: a 3-byte head, the length byte of an empty string, and a 4-byte tail. It has to
  // be declared before sub, whose initialiser Make fills the handle and takes its address.
  UHandle h = AZNewHandle(3 + 1 + 4);
  ZRSubString sub = Make();
  ~HandlePascalStorage() override { AZDisposeHandle(h); }
  ZRSubString Make() {
    std::memcpy(*h, "HD\x7f\0TAIL", 8);
    return ZRSubString::OverPStrInHandle(&h, 3);
  }
  ZRSubString &Sub() override { return sub; }
  std::string Stored() const override {
    // The length byte is at offset 3, right after the head. With n characters the tail must start
    // at 4 + n, so an edit that fails to move it, or moves it too far, breaks the comparison with
    // "TAIL".
    const int32 n = (*h)[3];
    EXPECT_EQ(AZGetHandleSize(h), 3 + 1 + n + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(*h), 3), std::string("HD\x7f"));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(*h) + 4 + n, 4), "TAIL");
    return std::string(reinterpret_cast<const char *>(*h) + 4, size_t(n));
  }
};

struct InlineStorage : Storage {
  ZRInlineSubString sub;
  ZRSubString &Sub() override { return sub; }
  std::string Stored() const override {
    // The inline buffer holds up to 255 characters and their NUL; from 256 on the text lives in a
    // handle. The state must follow the current length in both directions, not just the largest
    // length seen.
    EXPECT_EQ(sub.Spilled(), sub.Length() >= 256);
    if (!sub.Spilled()) {
      EXPECT_EQ(sub.Data()[sub.Length()], 0);
    }
    return View(sub);
  }
};

using Maker = std::function<std::unique_ptr<Storage>()>;
// Each call of make builds a new storage, so what one table row leaves behind cannot affect the
// next.
const struct {
  const char *name;
  Maker make;
} kKinds[] = {
    {"pascal buffer", [] { return std::unique_ptr<Storage>(new PascalStorage); }},
    {"C buffer", [] { return std::unique_ptr<Storage>(new CStorage); }},
    {"long-string handle", [] { return std::unique_ptr<Storage>(new LStrStorage); }},
    {"Pascal string in a handle", [] { return std::unique_ptr<Storage>(new HandlePascalStorage); }},
    {"inline buffer", [] { return std::unique_ptr<Storage>(new InlineStorage); }},
};

TEST_F(SubStringTest, ReplaceTableOverEveryResizableKind) {
  // In the last two rows the range is bad: 3 + 5 goes past the 4 characters, and a negative count
  // has no meaning. Both must leave "abcd" as it was. A position of 9 with nothing to replace is
  // not an error but an append.
  const struct {
    const char *bytes;
    int32 position, replaced;
    MgErr err;
    const char *result;
  } cases[] = {
      {"XYZ", 1, 2, 0, "aXYZd"},    // longer replacement opens a gap
      {"X", 1, 2, 0, "aXd"},        // shorter one closes it
      {"", 1, 2, 0, "ad"},          // pure delete
      {"XYZ", -1, 0, 0, "abcdXYZ"}, // negative position appends
      {"XY", 9, 0, 0, "abcdXY"},    // beyond the end appends too
      {"XY", 0, 0, 0, "XYabcd"},
      {"", 0, 4, 0, "" },           // everything removed
      {"XY", 3, 5, kErrArg, "abcd"},
      {"XY", 1, -1, kErrArg, "abcd"},
  };
  for (const auto &kind : kKinds) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " replace at " + std::to_string(c.position));
      auto storage = kind.make();
      ZRSubString &s = storage->Sub();
      ASSERT_EQ(s.SetC("abcd"), kErrNone);
      MgErr err = 0;
      // The capture keeps the messages of the two bad rows out of the test log. The result goes
      // through err so that it can be compared outside the lambda.
      CaptureDebugOutput([&] { err = s.Replace(c.bytes, int32(strlen(c.bytes)), c.position, c.replaced); });
      EXPECT_EQ(err, c.err);
      EXPECT_EQ(View(s), c.result);
      EXPECT_EQ(storage->Stored(), c.result);
    }
  }
}

TEST_F(SubStringTest, InsertAppendAndNullBytesReserveRoom) {
  for (const auto &kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto storage = kind.make();
    ZRSubString &s = storage->Sub();
    // The literal is a Pascal string: \3 is the length byte, and the octal escape ends at the 'a'.
    // The edits then give "abce", "abcde", "abcdef" and "abcdefgh".
    ASSERT_EQ(s.SetP(reinterpret_cast<ConstPStr>("\3ace")), kErrNone);
    EXPECT_EQ(s.Insert(1, "b", 1), kErrNone);
    EXPECT_EQ(s.InsertC(3, "d"), kErrNone);
    EXPECT_EQ(s.AppendC("f"), kErrNone);
    EXPECT_EQ(s.Append("gh", 2), kErrNone);
    EXPECT_EQ(storage->Stored(), "abcdefgh");
    // Null bytes only make room; the caller writes it.
    ASSERT_EQ(s.Replace(nullptr, 2, 0, 0), kErrNone);
    // Data() is fetched only after the Replace, as the resize may have moved the storage and an
    // earlier pointer would be stale.
    std::memcpy(s.Data(), "<>", 2);
    EXPECT_EQ(storage->Stored(), "<>abcdefgh");
  }
}

TEST_F(SubStringTest, TextTakenFromItselfSurvivesTheResize) {
  for (const auto &kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto storage = kind.make();
    ZRSubString &s = storage->Sub();
    ASSERT_EQ(s.SetC("abcdefgh"), kErrNone);
    // Source and destination are the same storage, which may move while it grows. The accessor
    // must keep hold of the source text across the resize, or it copies from memory that is no
    // longer the string.
    ASSERT_EQ(s.Append(s.Data(), s.Length()), kErrNone);
    EXPECT_EQ(storage->Stored(), "abcdefghabcdefgh");
    // Takes "gh" from offset 14 and inserts it at 0. Opening the gap shifts the source by 2, so
    // copying from the old offset afterwards would give the wrong characters.
    ASSERT_EQ(s.Insert(0, s.Data() + 14, 2), kErrNone);
    EXPECT_EQ(storage->Stored(), "ghabcdefghabcdefgh");
    // The last 8 of 18 characters become the whole text. The source at offset 10 lies beyond the
    // new length of 8, so it must be saved before the storage is cut.
    ASSERT_EQ(s.Set(s.Data() + 10, 8), kErrNone);
    EXPECT_EQ(storage->Stored(), "abcdefgh");
  }
  // Across the inline buffer's limit, where the storage moves.
  InlineStorage big;
  ASSERT_EQ(big.sub.Set(std::string(200, 'x').data(), 200), kErrNone);
  // At 400 characters the text leaves the inline buffer while the source still points into it. The
  // Set below goes the other way, with its source in the handle that is given up.
  ASSERT_EQ(big.sub.Append(big.sub.Data(), 200), kErrNone);
  EXPECT_EQ(big.Stored(), std::string(400, 'x'));
  ASSERT_EQ(big.sub.Set(big.sub.Data() + 390, 10), kErrNone);
  EXPECT_EQ(big.Stored(), std::string(10, 'x'));
}

TEST_F(SubStringTest, LimitsOfEachKind) {
  const std::string longText(300, 'x');
  // Pascal buffer: 254 fit, 255 do not and the text stays.
  {
    PascalStorage p;
    ASSERT_EQ(p.sub.SetC("keep"), kErrNone);
    // The 256 bytes hold the length byte, the text and a NUL, which leaves 254 characters even
    // though a length byte could count to 255.
    EXPECT_EQ(p.sub.Set(longText.data(), 255), kErrArg);
    EXPECT_EQ(p.Stored(), "keep");
    EXPECT_EQ(p.sub.Set(longText.data(), 254), kErrNone);
    EXPECT_EQ(p.Stored(), longText.substr(0, 254));
  }
  // C buffer of 8 bytes: 7 characters and the NUL.
  {
    char buffer[8] = "";
    ZRSubString c = ZRSubString::OverC(buffer, 8);
    EXPECT_EQ(c.SetC("1234567"), kErrNone);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(c.AppendC("8"), kErrArg);
    EXPECT_STREQ(buffer, "1234567");
  }
  // Pascal string in a handle: 255 fit, 256 do not.
  {
    HandlePascalStorage hp;
    EXPECT_EQ(hp.sub.Set(longText.data(), 255), kErrNone);
    EXPECT_EQ(hp.Stored(), longText.substr(0, 255));
    // There is no NUL in this kind, so the length byte sets the limit: 255 is the largest value it
    // holds, and a 256th character is refused.
    EXPECT_EQ(hp.sub.Append("y", 1), kErrArg);
    EXPECT_EQ(hp.Stored(), longText.substr(0, 255));
  }
  // Read-only text cannot be resized or changed.
  {
    ZRStrSpan span("text");
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(span.SetLength(2), kErrArg); });
    EXPECT_NE(out.find("Cant resize fixed strings"), std::string::npos) << out;
    // One character for one needs no resize, yet it is refused too, with a message of its own.
    // SetLength and Replace are checked separately for that reason.
    out = CaptureDebugOutput([&] { EXPECT_EQ(span.Replace("X", 1, 0, 1), kErrArg); });
    EXPECT_NE(out.find("Can't Change Fixed Strings!"), std::string::npos) << out;
    EXPECT_EQ(View(span), "text");
  }
}

TEST_F(SubStringTest, BadRangeIsReportedWithItsNumbers) {
  ZRInlineSubString s;
  ASSERT_EQ(s.SetC("abcd"), kErrNone);
  // Position 3, count 5 and length 4 are all different, and so is the replacement's length of 2,
  // so numbers printed in the wrong order would be noticed.
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(s.Replace("XY", 2, 3, 5), kErrArg); });
  EXPECT_NE(out.find("BadParams"), std::string::npos) << out;
  EXPECT_NE(out.find("Bad Params:at:3\tdstLen:5\tSize:4"), std::string::npos) << out;
}

TEST_F(SubStringTest, InlineBufferSpillsIntoAHandleAndComesBack) {
  InlineStorage s;
  std::string text;
  // The running alphabet makes each character depend on its position, so bytes lost or shifted in
  // the move to the handle show up, which a text of equal letters would hide.
  for (int32 i = 0; i < 300; ++i) text.push_back(char('a' + i % 26));
  ASSERT_EQ(s.sub.Set(text.data(), 255), kErrNone);
  EXPECT_FALSE(s.sub.Spilled());
  ASSERT_EQ(s.sub.Append(text.data() + 255, 45), kErrNone);
  EXPECT_TRUE(s.sub.Spilled());
  EXPECT_EQ(s.Stored(), text);
  // Removing 290 of the 300 characters leaves 10, and the text must return to the inline buffer
  // with its start intact.
  ASSERT_EQ(s.sub.Replace(nullptr, 0, 10, 290), kErrNone);
  EXPECT_FALSE(s.sub.Spilled());
  EXPECT_EQ(s.Stored(), text.substr(0, 10));
}

TEST_F(SubStringTest, LongStringHandleIsCreatedAndDisposed) {
  LStrHandle h = nullptr;
  ZRSubString s = ZRSubString::OverLStr(&h);
  EXPECT_EQ(s.Length(), 0);
  ASSERT_EQ(s.SetC("made"), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ((*h)->cnt, 4);
  EXPECT_EQ(s.Data(), LStrBuf(*h));
  ASSERT_EQ(s.SetC(""), kErrNone);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(s.Data(), nullptr);
  // A substring made over an existing handle sees its text.
  ASSERT_EQ(LStrFromPtr(&h, 3, "old"), kErrNone);
  ZRSubString again = ZRSubString::OverLStr(&h);
  EXPECT_EQ(View(again), "old");
  // The source is the very handle being replaced, so it must not be disposed or resized before its
  // text has been read.
  ASSERT_EQ(again.Set(h), kErrNone);  // onto itself
  EXPECT_EQ(View(again), "old");
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(SubStringTest, CompareAndFind) {
  const struct {
    const char *a, *b;
    int sign, caseSign;
  } compares[] = {
      {"", "a", -1, -1}, {"ab", "a", 1, 1}, {"abc", "abc", 0, 0},
      {"ABC", "abc", -1, 0}, {"abd", "abc", 1, 1}, {"", "", 0, 0},
  };
  // Only the sign of a comparison is fixed, so the tests reduce it to -1, 0 or 1. "ABC" sorts
  // before "abc" by byte value, 0x41 against 0x61, and equals it when case is ignored.
  auto sign = [](int32 v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const auto &c : compares) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    ZRStrSpan a(c.a);
    EXPECT_EQ(sign(a.Compare(ZRStrSpan(c.b))), c.sign);
    EXPECT_EQ(sign(a.CaseCompare(ZRStrSpan(c.b))), c.caseSign);
  }
  const ZRStrSpan text("one Two one two");
  // The words start at 0, 4, 8 and 12. A search for "one" from 1 therefore finds 8, "two" finds 12
  // or, ignoring case, 4, and a start of -5 counts as 0. Results are offsets from the start of the
  // text, not from the start of the search.
  const struct {
    const char *pattern;
    int32 start;
    bool caseSensitive;
    int32 found;
  } finds[] = {
      {"one", 0, true, 0},  {"one", 1, true, 8},   {"two", 0, true, 12}, {"two", 0, false, 4},
      {"TWO", 5, false, 12}, {"three", 0, false, -1}, {"two", 13, true, -1}, {"one", -5, true, 0},
      {"e two", 0, true, 10},
  };
  for (const auto &f : finds) {
    SCOPED_TRACE(f.pattern);
    EXPECT_EQ(text.Find(f.pattern, int32(strlen(f.pattern)), f.start, f.caseSensitive), f.found);
  }
}

TEST_F(SubStringTest, CopyOut) {
  const ZRStrSpan text("abcdef");
  char c[4];
  text.CopyToC(c, sizeof c);
  EXPECT_STREQ(c, "abc");
  // A marker: with a capacity of 0 there is no room even for the NUL, so the call must report the
  // argument and leave the buffer untouched.
  c[0] = 'z';
  const std::string out = CaptureDebugOutput([&] { text.CopyToC(c, 0); });
  EXPECT_NE(out.find("Bad Arg"), std::string::npos) << out;
  EXPECT_EQ(c[0], 'z');
  const std::string longText(300, 'q');
  uInt8 p[256];
  // The 300 characters are cut to the 255 that a length byte can count, without an error. The cast
  // below selects the handle constructor, and a null handle must write length 0 over the old 255.
  ZRStrSpan(longText.data(), 300).CopyToP(p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(p + 1), 255), longText.substr(0, 255));
  ZRStrSpan(static_cast<LStrHandle>(nullptr)).CopyToP(p);
  EXPECT_EQ(p[0], 0);
}

TEST_F(SubStringTest, FormattedOutputReplacesOrAppends) {
  for (const auto &kind : kKinds) {
    SCOPED_TRACE(kind.name);
    auto storage = kind.make();
    ZRSubString &s = storage->Sub();
    ASSERT_EQ(s.SetC("old"), kErrNone);
    EXPECT_EQ(ZRSubStringPrintf(&s, "n=%d", 42), kErrNone);
    EXPECT_EQ(storage->Stored(), "n=42");
    EXPECT_EQ(ZRSubStringCatPrintf(&s, ", %s", "more"), kErrNone);
    EXPECT_EQ(storage->Stored(), "n=42, more");
  }
  // Straight into a long-string handle variable.
  LStrHandle h = nullptr;
  ASSERT_EQ(ZRSubStringPrintfLStr(&h, "%s-%d", "id", 7), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*h)), size_t((*h)->cnt)), "id-7");
  ASSERT_EQ(ZRSubStringPrintfLStr(&h, "%s", ""), kErrNone);
  EXPECT_EQ(h, nullptr);
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(ZRSubStringPrintf(nullptr, "x"), kErrArg); });
  EXPECT_NE(out.find("Bad string ptr"), std::string::npos) << out;
  // Past a buffer's capacity the append fails and the text stays.
  char buffer[8] = "";
  ZRSubString c = ZRSubString::OverC(buffer, 8);
  ASSERT_EQ(c.SetC("abcd"), kErrNone);
  // The 4 characters present and 5 new ones exceed the 7 that fit. The append is all or nothing:
  // no leading digits may be left behind.
  EXPECT_EQ(ZRSubStringCatPrintf(&c, "%d", 12345), kErrArg);
  EXPECT_STREQ(buffer, "abcd");
}

TEST_F(SubStringTest, WideTextGoesThroughTheCodePage) {
  ZRInlineSubString s;
  // Count below 1: up to the wide NUL. e-acute is 0xE9 in the code page.
  ASSERT_EQ(s.SetWide(u"caf\u00e9", 0), kErrNone);
  EXPECT_EQ(View(s), "caf\xe9");
  ASSERT_EQ(s.SetWide(u"abcdef", 3), kErrNone);
  EXPECT_EQ(View(s), "abc");
  // Characters the page lacks, a surrogate pair included, become '?'.
  ASSERT_EQ(s.AppendWide(u"\u4e2d\U0001F600z", 0), kErrNone);
  // The pair is two 16-bit units but one character, so it gives one '?', and the other character
  // gives the second.
  EXPECT_EQ(View(s), "abc??z");
  ASSERT_EQ(s.InsertWide(0, u">", 1), kErrNone);
  EXPECT_EQ(View(s), ">abc??z");
}

}  // namespace
