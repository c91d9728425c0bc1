// Pattern compile and match: the edge cases of anchors, repeats and
// classes, the compiled form of classes, and matching that never takes
// exponential time.
#include <string>

#include "tests/exec/patterns/patterns_fixture.h"

namespace {

struct MatchResult {
  std::string before, match, after;
  int32 offsetPast;
};

class PatternMatchTest : public PatternsTest {
 protected:
  LStrHandle Compile(const std::string &pattern) {
    LStrHandle compiled = nullptr;
    EXPECT_EQ(CompilePattern(int32(pattern.size()), B(pattern), &compiled), kErrNone);
    Own(compiled);
    return compiled;
  }
  MatchResult Match(LStrHandle compiled, const std::string &text, int32 offset = 0) {
    LStrHandle before = nullptr, match = nullptr, after = nullptr;
    MatchResult r;
    EXPECT_EQ(MatchPattern(compiled, int32(text.size()), text.empty() ? nullptr : B(text), offset,
                           reinterpret_cast<uintptr_t>(&before), reinterpret_cast<uintptr_t>(&match),
                           reinterpret_cast<uintptr_t>(&after), &r.offsetPast),
              kErrNone);
    r.before = S(before), r.match = S(match), r.after = S(after);
    Own(before), Own(match), Own(after);
    return r;
  }
  MatchResult Match(const std::string &pattern, const std::string &text, int32 offset = 0) {
    return Match(Compile(pattern), text, offset);
  }
};

TEST_F(PatternMatchTest, MatchesFollowTheLeftmostGreedyOrder) {
  const struct {
    const char *what, *pattern, *text;
    int32 offset;
    MatchResult expected;
  } cases[] = {
      {"a* on bbb matches empty at 0", "a*", "bbb", 0, {"", "", "bbb", 0}},
      {"a* on the empty string finds nothing", "a*", "", 0, {"", "", "", -1}},
      {"^ab from offset 2", "^ab", "xxab", 2, {"xx", "ab", "", 4}},
      {"^ab from offset 0", "^ab", "xxab", 0, {"xxab", "", "", -1}},
      {"[0-9]+ and its four outputs", "[0-9]+", "ab123c", 0, {"ab", "123", "c", 5}},
      {"[^0-9] never matches a TAB", "[^0-9]", "1\t2", 0, {"1\t2", "", "", -1}},
      {"[~0-9] matches a TAB", "[~0-9]", "1\t2", 0, {"1", "\t", "2", 2}},
      {"[a-Z] holds a, - and Z", "[a-Z]+", "bZ-az", 0, {"b", "Z-a", "z", 4}},
      {"[^^] is every byte but ^", "[^^]+", "^^ab^", 0, {"^^", "ab", "^", 4}},
      {"end anchor", "b$", "abab", 0, {"aba", "b", "", 4}},
      {"repeats give back bytes", "a.*b", "xaxbxbx", 0, {"x", "axbxb", "x", 6}},
      {"optional item", "colou?r", "color", 0, {"", "color", "", 5}},
      {"a leading repeat is a literal", "*a", "x*a", 0, {"x", "*a", "", 3}},
      {"backslash code", "\\t", "a\tb", 0, {"a", "\t", "b", 2}},
      {"escaped bracket in a class", "[\\]x]+", "a]x]b", 0, {"a", "]x]", "b", 4}},
      {"negative offset counts as 0", "b", "ab", -5, {"a", "b", "", 2}},
      {"offset past the end", "a", "a", 7, {"a", "", "", -1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const MatchResult r = Match(c.pattern, c.text, c.offset);
    EXPECT_EQ(r.before, c.expected.before);
    EXPECT_EQ(r.match, c.expected.match);
    EXPECT_EQ(r.after, c.expected.after);
    EXPECT_EQ(r.offsetPast, c.expected.offsetPast);
  }
}

// Compiled classes, written byte by byte: duplicates dropped, ranges kept.
TEST_F(PatternMatchTest, ClassesCompileToTheirCanonicalForm) {
  const struct {
    const char *pattern;
    std::string compiled;
  } cases[] = {
      {"[0-9]", std::string("0\x04" "0-9", 5) + '\0'},
      {"[aab]", std::string("0\x03" "ab") + '\0'},
      {"[^x]*", std::string("1\x03^x") + '\0'},
      {"[^^]", std::string("0\x03^^") + '\0'},  // found by the pattern fuzzer
      {"[-a]", std::string("0\x03-a") + '\0'},
      {"[a-Z]", std::string("0\x04-Za") + '\0'},
      {"x?", std::string("dx") + '\0'},
      {"^.$", std::string("X( ") + '\0'},
  };
  for (const auto &c : cases) EXPECT_EQ(S(Compile(c.pattern)), c.compiled) << c.pattern;
}

TEST_F(PatternMatchTest, AClassOfThreeHundredMembersKeepsItsLengthInOneByte) {
  std::string pattern = "[";
  for (int i = 0; i < 300; ++i) pattern += char(0x80 + i % 100);  // 100 bytes, each three times
  pattern += "]+";
  LStrHandle compiled = Compile(pattern);
  ASSERT_EQ(LStrBuf(*compiled)[0], '2');
  EXPECT_EQ(LStrBuf(*compiled)[1], 101);
  const std::string text = "ab" + std::string(1, char(0x80)) + std::string(1, char(0xE3)) + "c";
  const MatchResult r = Match(compiled, text);
  EXPECT_EQ(r.before, "ab");
  EXPECT_EQ(r.match.size(), 2u);
  EXPECT_EQ(r.offsetPast, 4);

  // Every byte but 0 in one class: its canonical form still fits the
  // length byte, and every byte matches.
  std::string all = "[\\]\\\\";
  for (int i = 1; i < 256; ++i)
    if (i != ']' && i != '\\') all += char(i);
  all += "]";
  compiled = Compile(all);
  const int32 classLength = LStrBuf(*compiled)[1];
  EXPECT_EQ(LStrLen(*compiled), 1 + classLength + 1);
  std::string every;
  for (int i = 1; i < 256; ++i) every += char(i);
  EXPECT_EQ(Match(compiled, every).match, every.substr(0, 1));
  EXPECT_EQ(Match(L(S(compiled).replace(0, 1, "2")), every).match, every);
}

// A damaged compiled pattern (a class longer than its string, an unknown
// opcode, no terminator) matches nothing, or ends at its string's end.
TEST_F(PatternMatchTest, DamagedCompiledPatternsAreNeverReadPastTheirEnd) {
  const struct {
    const char *what;
    std::string compiled;
    int32 offsetPast;
  } cases[] = {
      {"class longer than its string", std::string("0\x40" "ab"), -1},
      {"class length 0", std::string("0\x00", 2), -1},
      {"unknown opcode", std::string("Q") + '\0', -1},
      {"literal without its byte", std::string("`"), -1},
      {"no terminator", std::string("`a"), 1},
  };
  for (const auto &c : cases) EXPECT_EQ(Match(L(c.compiled), "ab").offsetPast, c.offsetPast) << c.what;
  EXPECT_EQ(Match(LStrHandle(nullptr), "ab").offsetPast, -1);
}

TEST_F(PatternMatchTest, ManyRepeatsFailInPolynomialTime) {
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "a*";
  pattern += "b";
  const MatchResult r = Match(pattern, std::string(1000, 'a'));
  EXPECT_EQ(r.offsetPast, -1);
  // The remembered failures keep the first match the greedy order finds.
  const MatchResult found = Match("a*a*b", "aaab");
  EXPECT_EQ(found.match, "aaab");
}

TEST_F(PatternMatchTest, OutputArgumentsAreHandleVariablesAtAnyAddress) {
  // Compiled code's outputs are handle variables, whatever the top bit of
  // their address: a 32-bit address above 2 GiB is an ordinary one.
  const PieceOutput high = PieceOutputFromArg(0x80001230u), low = PieceOutputFromArg(0x00001230u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(high.handle), 0x80001230u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(low.handle), 0x00001230u);
}

}  // namespace

namespace {

// Compiled code may hand the string's own handle as an output.
TEST_F(PatternMatchTest, AnOutputMayBeTheStringsOwnHandle) {
  LStrHandle compiled = Compile("[0-9]+");
  LStrHandle text = nullptr, match = nullptr, after = nullptr;
  ASSERT_EQ(LStrFromPtr(&text, 6, "ab123c"), kErrNone);
  int32 past = 0;
  ASSERT_EQ(MatchPattern(compiled, LStrLen(*text), LStrBuf(*text), 0, reinterpret_cast<uintptr_t>(&text),
                         reinterpret_cast<uintptr_t>(&match), reinterpret_cast<uintptr_t>(&after), &past),
            kErrNone);
  Own(text), Own(match), Own(after);
  EXPECT_EQ(S(text), "ab");
  EXPECT_EQ(S(match), "123");
  EXPECT_EQ(S(after), "c");
}

}  // namespace
