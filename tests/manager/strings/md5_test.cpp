// MD5 digests: the RFC 1321 test suite, lengths at the block boundaries
// and the long-string entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "manager/strings/md5.h"
#include "zr/memory.h"

namespace {

// Computes MD5 digests through the init, update and final calls and compares them as lower-case
// hex text with known values. Digest runs that sequence for one message, whole or in pieces, and
// Hex turns the 16 result bytes into 32 digits. The last test uses MD5LStr instead, which reads a
// long string from a handle and writes a long string into another.
std::string Hex(const uInt8 *digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 15];
  }
  return text;
}

std::string Digest(const std::string &message, size_t piece = std::string::npos) {
  MD5Context context;
  MD5Init(&context);
  // Fed in pieces, the digest must not change.
  const size_t step = piece == std::string::npos ? (message.empty() ? 1 : message.size()) : piece;
  // An empty message never enters the loop, so its digest comes from MD5Init and MD5Final alone.
  // The last piece may be short: 26 letters in pieces of 7 go in as 7, 7, 7 and 5.
  for (size_t at = 0; at < message.size(); at += step) {
    const size_t n = std::min(step, message.size() - at);
    MD5Update(&context, reinterpret_cast<const uInt8 *>(message.data() + at), uInt32(n));
  }
  uInt8 digest[16];
  MD5Final(digest, &context);
  return Hex(digest);
}

TEST(MD5Test, RfcTestSuite) {
  struct Case {
    const char *message;
    const char *digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Digest(c.message), c.digest) << '"' << c.message << '"';
    // Seven does not divide the 64-byte block, so pieces can straddle its end. In the 80-byte
    // message the tenth piece covers bytes 63 to 69.
    EXPECT_EQ(Digest(c.message, 7), c.digest) << '"' << c.message << "\" in pieces of 7";
  }
}

// 55 bytes fit one padded block; 56 need a second one; 64 are a full
// block and the padding goes in a block of its own.
TEST(MD5Test, BlockBoundaryLengths) {
  struct Case {
    size_t length;
    const char *digest;
  };
  // Padding needs at least 9 bytes, a marker byte and an 8-byte length: 55 + 9 = 64 just fits, 56
  // + 9 = 65 does not.
  const Case cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const Case &c : cases) EXPECT_EQ(Digest(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(MD5Test, FinalClearsTheContext) {
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const uInt8 *>("abc"), 3);
  uInt8 digest[16];
  MD5Final(digest, &context);
  const MD5Context zero{};
  // The whole structure is compared byte for byte, so neither message bytes nor running state may
  // remain after MD5Final.
  EXPECT_EQ(memcmp(&context, &zero, sizeof zero), 0);
}

TEST(MD5Test, LongStringDigestFillsTwentyBytes) {
  // This has to come before the first handle is made, as the test has no fixture to set things up.
  EnsureManagerCore();
  const char text[] = "message digest";
  const int32 length = int32(strlen(text));
  UHandle string = DSNewHandle(sizeof length + size_t(length));
  memcpy(*string, &length, sizeof length);
  memcpy(*string + sizeof length, text, size_t(length));
  // The result starts with no bytes, so the size of 20 below shows that MD5LStr resizes it: a
  // 4-byte count and 16 digest bytes.
  UHandle result = AZNewHandle(0);
  ASSERT_EQ(MD5LStr(string, result), kErrNone);
  ASSERT_EQ(AZGetHandleSize(result), 20);
  int32 count;
  memcpy(&count, *result, sizeof count);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(Hex(*result + 4), "f96b697d7cb7938d525a2f31aaf161d0");

  // A damaged length is refused, the result left alone.
  const int32 negative = -5;
  // Only the count is overwritten; the handle keeps its 18 bytes.
  memcpy(*string, &negative, sizeof negative);
  EXPECT_EQ(MD5LStr(string, result), kErrArg);
  EXPECT_EQ(AZGetHandleSize(result), 20);
  DSDisposeHandle(string);
  AZDisposeHandle(result);
}

}  // namespace
