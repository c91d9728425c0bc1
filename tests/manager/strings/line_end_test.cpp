// Line-end conversion to and from the native CR LF form, in bytes and in
// 16-bit units.
#include <cstring>
#include <random>
#include <vector>

#include "tests/manager/strings/strings_fixture.h"
#include "zr/memory.h"

namespace {

using LineEndTest = StringsTest;

// Runs the two line-end converters on handles built from strings and compares the bytes they
// leave. ToNative and FromNative each make a handle, convert it, read it back and dispose of it,
// so a test can treat a conversion as a function from string to string. The az flag has to stay
// the same through all of these steps, because it picks the zone that creates, sizes, converts and
// frees the handle. Fixed tables, a start offset, 16-bit units and random texts are covered, the
// last against a second implementation kept here.
UHandle NewBytes(const std::string &bytes, bool az) {
  UHandle h = az ? AZNewHandle(bytes.size()) : DSNewHandle(bytes.size());
  if (h && !bytes.empty()) memcpy(*h, bytes.data(), bytes.size());
  return h;
}
// The length comes from the handle and not from a NUL, so zero bytes inside the data are compared
// too.
std::string Bytes(UHandle h, bool az) {
  int32 size = az ? AZGetHandleSize(h) : DSGetHandleSize(h);
  return std::string(reinterpret_cast<char *>(*h), size_t(size));
}
std::string ToNative(const std::string &text, int32 start = 0, bool az = false) {
  UHandle h = NewBytes(text, az);
  // EXPECT rather than ASSERT lets the function go on after a failure, so the handle is still
  // disposed and a string is still returned.
  EXPECT_EQ(StrHConvertToNative(h, start, az, false), 0);
  std::string out = Bytes(h, az);
  az ? AZDisposeHandle(h) : DSDisposeHandle(h);
  return out;
}
std::string FromNative(const std::string &text, int32 start = 0, bool az = false) {
  UHandle h = NewBytes(text, az);
  EXPECT_EQ(StrHConvertFromNative(h, start, az, false), 0);
  std::string out = Bytes(h, az);
  az ? AZDisposeHandle(h) : DSDisposeHandle(h);
  return out;
}

// Two different line-end bytes side by side are one line end, two equal ones are two. So LF CR LF
// is read as the pair LF CR and then a lone LF, which gives two CR LF.
TEST_F(LineEndTest, ToNativeTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\n", "\r\n"},         {"\r", "\r\n"},           {"\r\n", "\r\n"},       {"\n\r", "\r\n"},
      {"\n\n", "\r\n\r\n"},   {"\r\r", "\r\n\r\n"},     {"\r\n\r", "\r\n\r\n"}, {"\n\r\n", "\r\n\r\n"},
      {"a\nb\rc", "a\r\nb\r\nc"}, {"", ""},             {"plain", "plain"},     {"\r\n\n\r", "\r\n\r\n"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ToNative(c.in), c.out) << "in: " << ::testing::PrintToString(c.in);
    EXPECT_EQ(ToNative(c.in, 0, true), c.out) << "AZ, in: " << ::testing::PrintToString(c.in);
  }
}

// Pairs are taken from the left here as well: CR LF CR is one pair and a lone CR, hence two LF. A
// lone LF is already in the target form and stays.
TEST_F(LineEndTest, FromNativeTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\r\n", "\n"},   {"\n\r", "\n"},     {"\r\n\r", "\n\n"}, {"\r", "\n"},       {"\n", "\n"},
      {"\n\n", "\n\n"}, {"a\r\nb", "a\nb"}, {"", ""},           {"x\r", "x\n"},     {"\r\n\r\n", "\n\n"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FromNative(c.in), c.out) << "in: " << ::testing::PrintToString(c.in);
    EXPECT_EQ(FromNative(c.in, 0, true), c.out) << "AZ, in: " << ::testing::PrintToString(c.in);
  }
}

TEST_F(LineEndTest, BytesBeforeTheStartAreLeftAlone) {
  // A count word ahead of the text is not touched; the caller updates it.
  std::string withCount = std::string("\n\r\0\0", 4) + "a\nb";
  // The four leading bytes begin with LF CR, which would be rewritten if the start were ignored.
  // Their length is given explicitly because the literal holds NULs.
  EXPECT_EQ(ToNative(withCount, 4), std::string("\n\r\0\0", 4) + "a\r\nb");
  EXPECT_EQ(FromNative(std::string("\r\n\0\0", 4) + "a\r\nb", 4), std::string("\r\n\0\0", 4) + "a\nb");
  UHandle h = NewBytes("abc", false);
  // The handle holds 3 bytes, so 4 lies outside it. Both bad starts must return 1 and leave the
  // text as it was.
  EXPECT_EQ(StrHConvertToNative(h, 4, false, false), 1);  // start past the end
  EXPECT_EQ(StrHConvertFromNative(h, -1, false, false), 1);
  EXPECT_EQ(Bytes(h, false), "abc");
  DSDisposeHandle(h);
}

std::string Wide(const std::u16string &units) {
  return std::string(reinterpret_cast<const char *>(units.data()), units.size() * 2);
}

TEST_F(LineEndTest, SixteenBitUnits) {
  // 0x0A0D is one unit, not a line end; only whole units count.
  std::u16string in = u"a\nb\r\n\x0A0D" u"c\r";
  UHandle h = NewBytes(Wide(in), false);
  ASSERT_EQ(StrHConvertToNative(h, 0, false, true), 0);
  // In little-endian memory 0x0A0D is the bytes 0D 0A, which a byte-wise scan would take for CR
  // LF. The literal is split before c because c would otherwise be read as another hex digit of
  // the escape.
  EXPECT_EQ(Bytes(h, false), Wide(u"a\r\nb\r\n\x0A0D" u"c\r\n"));
  ASSERT_EQ(StrHConvertFromNative(h, 0, false, true), 0);
  EXPECT_EQ(Bytes(h, false), Wide(u"a\nb\n\x0A0D" u"c\n"));
  DSDisposeHandle(h);

  // A trailing odd byte stays the last byte.
  h = NewBytes(Wide(u"\n") + "Z", true);
  // Three bytes go in, one unit and the Z. The unit becomes two, so Z moves from offset 2 to
  // offset 4.
  ASSERT_EQ(StrHConvertToNative(h, 0, true, true), 0);
  EXPECT_EQ(Bytes(h, true), Wide(u"\r\n") + "Z");
  ASSERT_EQ(StrHConvertFromNative(h, 0, true, true), 0);
  EXPECT_EQ(Bytes(h, true), Wide(u"\n") + "Z");
  AZDisposeHandle(h);
}

// Reference conversion written straight from the definition, left to
// right into a new buffer.
std::string ReferenceToNative(const std::string &in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    // The second byte is skipped only when it is the other line-end byte, so LF LF gives two line
    // ends and LF CR just one.
    if (i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n') && in[i + 1] != c) ++i;
    out += "\r\n";
  }
  return out;
}

TEST_F(LineEndTest, RandomTextsAgreeWithTheReferenceAndRoundTrip) {
  // The fixed seed gives the same texts on every run. Three letters and at most 11 bytes make
  // neighbouring line ends frequent.
  std::mt19937 random(12345);
  const char alphabet[] = {'\r', '\n', 'x'};
  for (int round = 0; round < 500; ++round) {
    std::string in;
    for (int n = int(random() % 12); n > 0; --n) in += alphabet[random() % 3];
    std::string native = ToNative(in);
    EXPECT_EQ(native, ReferenceToNative(in)) << ::testing::PrintToString(in);
    // Native text holds only CR LF pairs, so it comes back as one LF each.
    std::string back = FromNative(native);
    // The comparison is with the native text and not with the input, because the input's own form
    // is lost: a lone CR comes back as LF.
    EXPECT_EQ(ToNative(back), native) << ::testing::PrintToString(in);
  }
}

TEST_F(LineEndTest, NullHandleIsAProgrammingError) {
  EXPECT_DEATH((void)StrHConvertToNative(nullptr, 0, false, false), "NULL handle in StrHConvertToNative");
  EXPECT_DEATH((void)StrHConvertFromNative(nullptr, 0, false, false), "NULL handle in StrHConvertFromNative");
}

}  // namespace
