// The tokenizer: operators, delimiters, conversions in operators, empty
// tokens, and the cache kept between calls.
#include <string>
#include <vector>

#include "tests/exec/patterns/patterns_fixture.h"
#include "tests/support/live_memory.h"

namespace {

struct Token {
  std::string text;
  int32 index, offset;
  bool operator==(const Token &o) const { return text == o.text && index == o.index && offset == o.offset; }
};

std::ostream &operator<<(std::ostream &os, const Token &t) {
  return os << "{'" << t.text << "', " << t.index << ", " << t.offset << "}";
}

class TokensTest : public PatternsTest {
 protected:
  // Every token of the text from offset 0 until the offset output is -1.
  std::vector<Token> All(const std::string &text, LStrArrayHandle delimiters, LStrArrayHandle operators,
                         bool allowEmpty = false, TokenizerCache *cache = nullptr) {
    std::vector<Token> tokens;
    int32 offset = 0;
    for (int guard = 0; offset >= 0 && guard < 50; ++guard) {
      LStrHandle token = nullptr;
      int32 index = 99;
      EXPECT_EQ(ScanStringForTokens(B(text), int32(text.size()), delimiters, operators, &offset, allowEmpty,
                                    &token, &index, cache),
                kErrNone);
      Own(token);
      tokens.push_back({S(token), index, offset});
    }
    return tokens;
  }
};

TEST_F(TokensTest, OperatorsAreTokensOfTheirOwn) {
  EXPECT_EQ(All("a+b", nullptr, Array({"+"})),
            (std::vector<Token>{{"a", -1, 1}, {"+", 0, 2}, {"b", -1, -1}}));
}

TEST_F(TokensTest, DelimitersAreSkippedAndTheLongestWins) {
  EXPECT_EQ(All("  x , y", nullptr, nullptr), (std::vector<Token>{{"x", -1, 4}, {",", -1, 6}, {"y", -1, -1}}));
  EXPECT_EQ(All("a;;b;c", Array({";", ";;"}), nullptr),
            (std::vector<Token>{{"a", -1, 3}, {"b", -1, 5}, {"c", -1, -1}}));
  // The longest operator at a position, reported by its array index.
  EXPECT_EQ(All("a<=b", nullptr, Array({"<", "<="})),
            (std::vector<Token>{{"a", -1, 1}, {"<=", 1, 3}, {"b", -1, -1}}));
}

TEST_F(TokensTest, EmptyTokensComeOneDelimiterAtATime) {
  EXPECT_EQ(All("a,,b", Array({","}), nullptr, true),
            (std::vector<Token>{{"a", -1, 2}, {"", -1, 3}, {"b", -1, -1}}));
  // At the end: -2 without the flag, -1 with it for a valid offset.
  const std::string text = "a";
  int32 offset = 1, index = 0;
  LStrHandle token = nullptr;
  ASSERT_EQ(ScanStringForTokens(B(text), 1, nullptr, nullptr, &offset, false, &token, &index, nullptr), kErrNone);
  EXPECT_EQ(index, -2);
  EXPECT_EQ(offset, -1);
  offset = 1;
  ASSERT_EQ(ScanStringForTokens(B(text), 1, nullptr, nullptr, &offset, true, &token, &index, nullptr), kErrNone);
  EXPECT_EQ(index, -1);
  offset = 9;  // beyond the string: the end, but not a valid offset
  ASSERT_EQ(ScanStringForTokens(B(text), 1, nullptr, nullptr, &offset, true, &token, &index, nullptr), kErrNone);
  EXPECT_EQ(index, -2);
  Own(token);
}

TEST_F(TokensTest, ConversionsInOperatorsMatchKindsOfText) {
  // '%d' takes the sign unless '-' is an operator of its own.
  EXPECT_EQ(All("x=-12", nullptr, Array({"%d"})), (std::vector<Token>{{"x=", -1, 2}, {"-12", 0, -1}}));
  EXPECT_EQ(All("x=-12", nullptr, Array({"%d", "-"})),
            (std::vector<Token>{{"x=", -1, 2}, {"-", 1, 3}, {"12", 0, -1}}));
  const struct {
    const char *op, *text, *token;
  } cases[] = {
      {"%x", "ff+", "ff"},        {"%o", "0789", "07"},      {"%b", "1012", "101"},
      {"%f", "1.5e3x", "1.5e3"},  {"%g", ".5 ", ".5"},       {"%s", "_a1 b", "_a1"},
      {"#%d", "#42!", "#42"},     {"%%", "%x", "%"},         {"%q", "%q1", "%q"},
  };
  for (const auto &c : cases) EXPECT_EQ(All(c.text, nullptr, Array({c.op}))[0].text, c.token) << c.op;
  // A number never begins with a space or a sign followed by one.
  EXPECT_EQ(All("- 5", Array({"|"}), Array({"%d"}))[0], (Token{"- ", -1, 2}));
}

TEST_F(TokensTest, TheCacheIsBuiltOnceAndReused) {
  TokenizerCache cache = {};
  const LStrArrayHandle delimiters = Array({" ", ","}), operators = Array({"+", "%d"});
  EXPECT_EQ(All("1+ a,b", delimiters, operators, false, &cache),
            (std::vector<Token>{{"1", 1, 1}, {"+", 0, 2}, {"a", -1, 5}, {"b", -1, -1}}));
  const UHandle table = cache.firstByteTable;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(DSGetHandleSize(table), 2052);
  EXPECT_EQ(cache.percentOperators, 1);
  // Operators with '%' come first in the operator order.
  EXPECT_EQ(reinterpret_cast<int32 *>(*cache.operatorOrder)[0], 1);
  EXPECT_EQ(reinterpret_cast<int32 *>(*table)[1 + '+'], 2);  // 1 + sorted position
  EXPECT_EQ(reinterpret_cast<int32 *>(*table)[1 + 256 + ','], 2);  // after " "
  EXPECT_EQ(All("2,3", delimiters, operators, false, &cache)[0], (Token{"2", 1, 1}));
  EXPECT_EQ(cache.firstByteTable, table);
  // A cache made for arrays of other sizes is made again, not read past them.
  EXPECT_EQ(All("a b", Array({" "}), nullptr, false, &cache)[0], (Token{"a", -1, 2}));
  TokenizerCacheDispose(&cache);
  EXPECT_EQ(cache.firstByteTable, nullptr);
}

// Offsets, lengths and arrays that a caller could pass wrong, and texts
// that end inside what an operator's conversion takes: each call gives its
// token, index and offset, reads nothing outside the string and keeps
// nothing but the token.
TEST_F(TokensTest, HostileArgumentsEndInTheirToken) {
  enum Arrays { kNone, kGiven, kNullAndEmpty, kNegativeCount };
  const struct {
    const char *what;
    std::string text;
    int32 length;  // -1: the text's own
    Arrays delimiters;
    std::vector<std::string> operators;
    bool allowEmpty;
    int32 offset;
    Token expected;
  } cases[] = {
      {"negative offset", "ab", -1, kNone, {}, false, -5, {"", -2, -1}},
      {"offset past the end", "ab", -1, kNone, {}, false, 3, {"", -2, -1}},
      {"offset past the end, empty tokens allowed", "ab", -1, kNone, {}, true, 3, {"", -2, -1}},
      {"negative length", "ab", -7, kNone, {}, false, 0, {"", -2, -1}},
      {"length shorter than the text", "ab cd", 4, kNone, {}, false, 3, {"c", -1, -1}},
      {"null and empty delimiters delimit nothing", "a b", -1, kNullAndEmpty, {}, false, 0, {"a b", -1, -1}},
      {"a negative count is no array: white space delimits", "a b", -1, kNegativeCount, {}, false, 0,
       {"a", -1, 2}},
      {"only delimiters", " \t\r\n", -1, kNone, {}, false, 0, {"", -2, -1}},
      {"a lone percent as the last byte", "5%", -1, kNone, {"%"}, false, 1, {"%", 0, -1}},
      {"a conversion at the end of the operator", "7%", -1, kNone, {"7%"}, false, 0, {"7%", 0, -1}},
      {"a sign and nothing after it", "-", -1, kNone, {"%d", "%f"}, false, 0, {"-", -1, -1}},
      {"an exponent cut at the end", "1e", -1, kNone, {"%e"}, false, 0, {"1", 0, 1}},
      {"a point and nothing after it", ".", -1, kNone, {"%g"}, false, 0, {".", -1, -1}},
      {"an operator longer than the rest of the text", "ab", -1, kNone, {"abc"}, false, 0, {"ab", -1, -1}},
      {"a text of NUL bytes", std::string(3, '\0'), -1, kNone, {std::string(1, '\0')}, false, 0,
       {std::string(1, '\0'), 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LStrArrayHandle delimiters = nullptr;
    if (c.delimiters == kNullAndEmpty) {
      delimiters = Array({"", ""});
      (*delimiters)->element[0] = nullptr;
    } else if (c.delimiters == kNegativeCount) {
      delimiters = Array({","});
      (*delimiters)->count = -3;
    }
    const LStrArrayHandle operators = c.operators.empty() ? nullptr : Array(c.operators);
    // The text in a block of its own size, so that a sanitizer sees any
    // read past it.
    std::vector<uInt8> bytes(c.text.begin(), c.text.end());
    const int32 length = c.length == -1 ? int32(bytes.size()) : c.length;
    const LiveMemory before = ReadLiveMemory();
    LStrHandle token = nullptr;
    int32 offset = c.offset, index = 99;
    TokenizerCache cache = {};
    EXPECT_EQ(ScanStringForTokens(bytes.data(), length, delimiters, operators, &offset, c.allowEmpty, &token, &index,
                                  &cache),
              kErrNone);
    EXPECT_EQ((Token{S(token), index, offset}), c.expected);
    TokenizerCacheDispose(&cache);
    if (token) DSDisposeHandle(reinterpret_cast<UHandle>(token));
    // Handles only: heap bytes also count the test framework's own.
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
}

}  // namespace
