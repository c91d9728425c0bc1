// Wildcard matching: the pattern table, stop and escape characters,
// double-byte characters, a reference matcher on random cases, and a
// pathological pattern.
#include <random>
#include <string>

#include "tests/manager/strings/strings_fixture.h"

namespace {

using WildcardTest = StringsTest;

bool Matches(const std::string &pattern, const std::string &text, uInt8 stop = 0, uInt8 escape = 0,
             StrCompareProc compare = nullptr) {
  return StrSearchCmp(reinterpret_cast<const uInt8 *>(pattern.data()), reinterpret_cast<const uInt8 *>(text.data()),
                      int32(pattern.size()), int32(text.size()), compare, escape, stop);
}

TEST_F(WildcardTest, PatternTable) {
  struct Case {
    std::string pattern, text;
    bool match;
  } cases[] = {
      {"a*c", "abc", true},    {"a*c", "ac", true},      {"a?c", "ac", false},   {"a?c", "abc", true},
      {"abc", "abc", true},    {"abc", "ABC", true},     {"abc", "abcd", false}, {"abcd", "abc", false},
      {"*", "", true},         {"*", "anything", true},  {"", "", true},         {"", "x", false},
      {"?", "", false},        {"a*", "a", true},        {"*a", "ba", true},     {"*a", "ab", false},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXcYb", false}, {"*x*", "x", true},  {"a*?", "a", false},
      // A star followed by more pattern needs text left after the literal run.
      {"a*b", "a", false},     {"a**", "a", true},       {"??", "ab", true},     {"??", "abc", false},
  };
  for (const Case &c : cases) EXPECT_EQ(Matches(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST_F(WildcardTest, StopCharacter) {
  const uInt8 stop = '\\';
  EXPECT_FALSE(Matches("a*c", "ab\\c", stop));  // a single star does not cross it
  EXPECT_TRUE(Matches("a**c", "ab\\c", stop));  // two stars do
  EXPECT_TRUE(Matches("a*\\c", "ab\\c", stop));  // the stop itself is tried
  EXPECT_FALSE(Matches("a*", "ab\\c", stop));
  EXPECT_TRUE(Matches("a**", "ab\\c", stop));
  EXPECT_TRUE(Matches("*\\*", "dir\\file", stop));
  EXPECT_FALSE(Matches("a?c", "a\\c", stop));  // nor does '?'
  EXPECT_TRUE(Matches("a?c", "a\\c"));
}

TEST_F(WildcardTest, EscapeCharacter) {
  EXPECT_TRUE(Matches("a`*", "a*"));  // an escaped star as the last text character
  EXPECT_FALSE(Matches("a`*", "ab"));
  EXPECT_TRUE(Matches("`?`*", "?*"));
  EXPECT_TRUE(Matches("*`**", "x*y"));
  EXPECT_FALSE(Matches("`a", "A"));  // escaped characters compare byte for byte
  EXPECT_TRUE(Matches("!*x", "*x", 0, '!'));
  EXPECT_FALSE(Matches("!*x", "yx", 0, '!'));
  EXPECT_TRUE(Matches("a`", "a`"));  // an escape that ends the pattern stands for itself
}

int32 ExactCompare(const char *a, const char *b, int32 n) { return StrNCmp(a, b, n); }

TEST_F(WildcardTest, CallersCompare) {
  EXPECT_TRUE(Matches("A*C", "abc"));
  EXPECT_FALSE(Matches("A*C", "abc", 0, 0, ExactCompare));
  EXPECT_TRUE(Matches("a*c", "abc", 0, 0, ExactCompare));
}

TEST_F(WildcardTest, FindWildcard) {
  const uInt8 *p = reinterpret_cast<const uInt8 *>("ab?c*d`e");
  int32 pos = 0;
  EXPECT_TRUE(StrFindWildcard(p, &pos, 8, '`'));
  EXPECT_EQ(pos, 2);
  pos = 3;
  EXPECT_TRUE(StrFindWildcard(p, &pos, 8, '`'));
  EXPECT_EQ(pos, 4);
  pos = 5;
  EXPECT_TRUE(StrFindWildcard(p, &pos, 8, '`'));
  EXPECT_EQ(pos, 6);
  pos = 7;
  EXPECT_FALSE(StrFindWildcard(p, &pos, 8, '`'));
  EXPECT_EQ(pos, 8);
}

// In Shift-JIS (code page 932) the trail byte of a character may be a
// backslash or a '?'-free ASCII byte; it never counts as a wildcard, an
// escape or a stop, and '?' takes a whole double-byte character.
TEST_F(WildcardTest, DoubleByteCharactersAreWhole) {
  ASSERT_TRUE(platform::CodePageSelect("CP932"));
  const std::string so = "\x83\x5C";  // katakana SO, trail byte 0x5C
  EXPECT_TRUE(Matches("a" + so, "a" + so, 0, '\\'));
  EXPECT_TRUE(Matches("a?b", "a" + so + "b"));
  EXPECT_FALSE(Matches("a??b", "a" + so + "b"));
  EXPECT_TRUE(Matches("a*b", "a" + so + so + "b", '\\'));  // no stop inside the characters
  EXPECT_TRUE(Matches("`" + so + "x", so + "x"));
  int32 pos = 0;
  EXPECT_FALSE(StrFindWildcard(reinterpret_cast<const uInt8 *>(so.data()), &pos, 2, '\\'));

  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  EXPECT_FALSE(Matches("a?b", "a" + so + "b"));  // two characters here
  EXPECT_FALSE(Matches("a*b", "a" + so + "b", '\\'));
}

// The matcher written straight from its recursive definition: exponential,
// but a fine oracle on short inputs.
bool Reference(const std::string &p, size_t pi, const std::string &t, size_t ti, uInt8 stop) {
  const uInt8 esc = '`';
  size_t w = pi;
  while (w < p.size() && p[w] != '*' && p[w] != '?' && uInt8(p[w]) != esc) ++w;
  size_t run = w - pi;
  auto runEqual = [&] { return ti + run <= t.size() && StrNCaseCmp(p.data() + pi, t.data() + ti, int32(run)) == 0; };
  if (w == p.size()) return t.size() - ti == run && (run == 0 || runEqual());
  if (!runEqual()) return false;
  ti += run;
  if (p[w] == '?') return ti < t.size() && uInt8(t[ti]) != stop && Reference(p, w + 1, t, ti + 1, stop);
  if (uInt8(p[w]) == esc) {
    size_t lit = w + 1 < p.size() ? w + 1 : w;
    return ti < t.size() && t[ti] == p[lit] && Reference(p, lit + 1, t, ti + 1, stop);
  }
  bool two = w + 1 < p.size() && p[w + 1] == '*';
  size_t next = w + (two ? 2 : 1);
  if (next == p.size()) return two || stop == 0 || t.find(char(stop), ti) == std::string::npos;
  for (size_t u = ti; u < t.size(); ++u) {
    if (Reference(p, next, t, u, stop)) return true;
    if (!two && stop != 0 && uInt8(t[u]) == stop) break;
  }
  return false;
}

TEST_F(WildcardTest, AgreesWithTheRecursiveDefinition) {
  std::mt19937 random(2024);
  const char patternChars[] = "ab*?`/A";
  const char textChars[] = "abAB/*`";
  for (int round = 0; round < 20000; ++round) {
    std::string p, t;
    for (int n = int(random() % 8); n > 0; --n) p += patternChars[random() % 7];
    for (int n = int(random() % 8); n > 0; --n) t += textChars[random() % 7];
    for (uInt8 stop : {uInt8(0), uInt8('/')})
      ASSERT_EQ(Matches(p, t, stop), Reference(p, 0, t, 0, stop))
          << "pattern " << p << " text " << t << " stop " << int(stop);
  }
}

// Backtracking over every star would take time exponential in the number
// of stars here; the result must come back (and be right) at once.
TEST_F(WildcardTest, PathologicalPatternsOfTenThousandCharacters) {
  std::string manyLiterals;
  while (manyLiterals.size() < 9998) manyLiterals += "*a";
  manyLiterals += "*b";
  ASSERT_EQ(manyLiterals.size(), 10000u);
  EXPECT_FALSE(Matches(manyLiterals, std::string(60, 'a')));
  EXPECT_FALSE(Matches(manyLiterals, std::string(60, 'a') + "b"));

  std::string manyStars = std::string(9995, '*') + "a*a*b";
  ASSERT_EQ(manyStars.size(), 10000u);
  std::string text = std::string(50, 'x') + "a" + std::string(20, 'y') + "a" + std::string(20, 'z') + "b";
  EXPECT_TRUE(Matches(manyStars, text));
  EXPECT_FALSE(Matches(manyStars, text + "c"));
  EXPECT_FALSE(Matches(manyStars, std::string(90, 'a')));
  EXPECT_TRUE(Matches(std::string(10000, '*'), std::string(300, 'z')));
  EXPECT_FALSE(Matches(std::string(5000, '?') + std::string(5000, '*') + "x", std::string(200, 'y')));
}

}  // namespace
