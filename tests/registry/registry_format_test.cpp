// The store's text form: what is written reads back the same, and text that
// is not a store is refused, also when it is found on disk.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/registry/registry_format.h"
#include "tests/registry/store_fixture.h"

using namespace platform;

namespace {
// Two trees hold the same keys, names and values (names compared exactly).
void ExpectSameTree(const RegNode &a, const RegNode &b, const std::string &where = "") {
  EXPECT_EQ(a.name, b.name) << where;
  // Asserted, not just expected: the loop below indexes b by a's count and would run past the end
  // of a shorter b.
  ASSERT_EQ(a.values.size(), b.values.size()) << where;
  for (size_t i = 0; i < a.values.size(); ++i) {
    EXPECT_EQ(a.values[i].name, b.values[i].name) << where;
    EXPECT_EQ(a.values[i].type, b.values[i].type) << where << "/" << a.values[i].name;
    EXPECT_EQ(a.values[i].data, b.values[i].data) << where << "/" << a.values[i].name;
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << where;
  // A failed assertion leaves only the nested call, so the remaining children are still compared.
  // The path grows by this node's name at each level and tells where in the tree a mismatch lies.
  for (size_t i = 0; i < a.children.size(); ++i) ExpectSameTree(a.children[i], b.children[i], where + "\\" + a.name);
}

// The tree is built in memory, written, parsed into a second tree and compared node by node. The
// values are chosen so that the plain str and dword forms cannot hold them all, and the type and
// exact bytes must survive all the same.
TEST(RegistryFormat, EveryTreeReadsBackAsWritten) {
  RegNode root;
  bool created = false;
  // The ending NUL is spelled out because it belongs to the data; the value "text without NUL"
  // below leaves it out and must come back without one.
  RegPutValue(root, "", kRegSz, Bytes("root default\0"));
  // The path is given as separate components, so a name may hold brackets, quotes, a percent sign
  // or a line break, which the writer has to escape to keep each key on one line.
  RegNode &odd = RegMakePath(root, {"Key [with] \"odd\" %names", "line\nbreak\x7f", "\xc3\xa9t\xc3\xa9"}, &created);
  RegPutValue(odd, "quote\"percent%tab\t", kRegSz, Bytes("C:\\a \"b\" 100%\r\n\0"));
  RegPutValue(odd, "expand", kRegExpandSz, Bytes("%HOME%/x\0"));
  RegPutValue(odd, "dword", kRegDword, Bytes("\x78\x56\x34\x12"));
  // Two bytes under the dword type: the parser refuses a dword with fewer than eight digits, so
  // this value needs another form that still keeps its type.
  RegPutValue(odd, "short dword", kRegDword, Bytes("\x01\x02"));
  RegPutValue(odd, "binary", kRegBinary, Bytes("\0\xff\n\""));
  RegPutValue(odd, "empty binary", kRegBinary, std::string());
  RegPutValue(odd, "multi", kRegMultiSz, Bytes("a\0bc\0\0"));
  RegPutValue(odd, "text without NUL", kRegSz, Bytes("abc"));
  // The parser refuses an escaped NUL inside a str value, so this text too has to be written in
  // another way.
  RegPutValue(odd, "text with inner NUL", kRegSz, Bytes("a\0b\0"));
  RegPutValue(odd, "empty text", kRegSz, Bytes("\0"));
  // The largest 32-bit type number; the table of refused texts holds 4294967296, one more.
  RegPutValue(odd, "odd type", 0xFFFFFFFFu, Bytes("x"));
  // With no values and no sub-keys, this key survives only if the writer gives it a line of its
  // own.
  RegMakePath(root, {"Empty key"}, &created);

  const std::string text = RegFormatStore(root);
  RegNode back;
  ASSERT_TRUE(RegParseStore(text, &back)) << text;
  ExpectSameTree(root, back);
  // Writing the parsed tree again must give the same bytes, so a load and save without changes
  // leaves the text as it was.
  EXPECT_EQ(RegFormatStore(back), text);
}

TEST(RegistryFormat, TextThatIsNotAStoreIsRefused) {
  // Rows that build on this good first line can fail only by the flaw they name.
  const std::string head = "ZR registry 1\n";
  const struct {
    const char *what;
    // The size rows sit one past the limit. A hex value has two digits a byte, so 2 *
    // (kRegMaxValueBytes + 1) digits make one byte too many; a text of kRegMaxValueBytes letters
    // is too large because its ending NUL counts as well. The rows with a second key check that a
    // flaw is not forgotten once another key line follows.
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"other first line", "ZR registry 2\n[]\n"},
      {"value before any key", head + "\"v\"=str:\"x\"\n"},
      {"unknown line", head + "[k]\nv=str:\"x\"\n"},
      {"key line not closed", head + "[k\n"},
      {"empty key name", head + "[a\\\\b]\n"},
      {"trailing separator", head + "[a\\]\n"},
      {"separator escaped into a key name", head + "[a%5cb]\n"},
      {"NUL in a key name", head + "[a%00b]\n"},
      {"bad escape", head + "[k]\n\"v%zz\"=str:\"x\"\n"},
      {"escape cut short", head + "[k]\n\"v%4\"=str:\"x\"\n"},
      {"NUL in a value name", head + "[k]\n\"a%00\"=str:\"x\"\n"},
      {"empty quoted name", head + "[k]\n\"\"=str:\"x\"\n"},
      {"name not closed", head + "[k]\n\"v=str:\"x\"\n"},
      {"no equals sign", head + "[k]\n\"v\"str:\"x\"\n"},
      {"no type", head + "[k]\n\"v\"=\"x\"\n"},
      {"unknown type", head + "[k]\n\"v\"=text:\"x\"\n"},
      {"text not quoted", head + "[k]\n\"v\"=str:x\n"},
      {"text followed by more", head + "[k]\n\"v\"=str:\"x\"y\n"},
      {"carriage return", head + "[k]\n\"v\"=str:\"x\"\r\n"},
      {"NUL escaped into a text", head + "[k]\n\"v\"=str:\"a%00b\"\n"},
      {"dword too short", head + "[k]\n\"v\"=dword:1234\n"},
      {"dword not hexadecimal", head + "[k]\n\"v\"=dword:1234567g\n"},
      {"odd number of hex digits", head + "[k]\n\"v\"=hex(3):abc\n"},
      {"type number too large", head + "[k]\n\"v\"=hex(4294967296):00\n"},
      {"type number not decimal", head + "[k]\n\"v\"=hex(x):00\n"},
      {"type number missing", head + "[k]\n\"v\"=hex():00\n"},
      {"same value twice", head + "[k]\n\"v\"=str:\"x\"\n\"V\"=str:\"y\"\n"},
      {"same value under two listings of a key", head + "[k]\n\"v\"=str:\"x\"\n[o]\n[K]\n\"V\"=str:\"y\"\n"},
      {"bad value under the first of two listings of a key", head + "[k]\n\"v\"=dword:1\n[o]\n[k]\n"},
      {"unknown line before another key", head + "[k]\nv=str:\"x\"\n[o]\n"},
      {"bad value of the root before a key", head + "[]\n@=hex(3):0\n[k]\n"},
      {"key name too long", head + "[" + std::string(kRegMaxKeyNameBytes + 1, 'k') + "]\n"},
      {"value too large", head + "[k]\n\"v\"=hex(3):" + std::string(2 * (kRegMaxValueBytes + 1), '0') + "\n"},
      {"text too large", head + "[k]\n\"v\"=str:\"" + std::string(kRegMaxValueBytes, 'x') + "\"\n"},
  };
  for (const auto &c : cases) {
    // A new root for each row, so that keys left by a refused text cannot make the next one fail.
    RegNode root;
    EXPECT_FALSE(RegParseStore(c.text, &root)) << c.what;
  }
}

TEST(RegistryFormat, PathsDeeperThanTheLimitAreRefused) {
  std::string path;
  // The loop includes the limit, so the path has kRegMaxKeyDepth + 1 components: a limit of 3
  // would give k\k\k\k. The first has no separator before it, since an empty component is refused
  // for its own reason.
  for (uint32_t i = 0; i <= kRegMaxKeyDepth; ++i) path += i ? "\\k" : "k";
  RegNode root;
  EXPECT_FALSE(RegParseStore("ZR registry 1\n[" + path + "]\n", &root));
  // Cuts the last "\k", which leaves a path of exactly the limit.
  path.resize(path.size() - 2);
  EXPECT_TRUE(RegParseStore("ZR registry 1\n[" + path + "]\n", &root));
}

// A store edited by hand may list keys in any order: it reads as the same
// keys listed in order would, each named as it was first met.
TEST(RegistryFormat, KeysListedInAnyOrderReadAsIfListedInOrder) {
  const std::string head = "ZR registry 1\n";
  // Many siblings, each named twice: first the odd ones going down and the
  // even ones going up, each with a value, then all again in another case.
  std::string manyNamedTwice = head, manyInOrder = head + "[]\n";
  for (int i = 39; i >= 1; i -= 2) manyNamedTwice += "[k" + std::to_string(i) + "]\n\"a\"=dword:00000001\n";
  for (int i = 0; i < 40; i += 2) manyNamedTwice += "[k" + std::to_string(i) + "]\n\"a\"=dword:00000001\n";
  // The second naming is in capitals and adds "b" to the key that already holds "a"; the expected
  // text keeps the small k, the spelling met first.
  for (int i = 0; i < 40; ++i) manyNamedTwice += "[K" + std::to_string(i) + "]\n\"b\"=dword:00000002\n";
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("k" + std::to_string(i));
  // Order is by characters, not by number: k1, k10, k11 and so on to k19, then k2. The names are
  // all in lower case, so a plain sort agrees with the store's order.
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) manyInOrder += "[" + name + "]\n\"a\"=dword:00000001\n\"b\"=dword:00000002\n";
  const struct {
    const char *what;
    std::string text;
    // The exact text RegFormatStore gives, with a line for the root even where the input has none.
    // The underscore row tells the case rule apart: '_' sorts before 'a' but after 'Z', so it
    // comes first only if letters compare as lower case. Values stay in the order they were met,
    // as c, a, b in the key listed three times.
    std::string inOrder;
  } cases[] = {
      {"siblings in reverse order", head + "[k3]\n[k2]\n[k1]\n", head + "[]\n[k1]\n[k2]\n[k3]\n"},
      {"letters ordered as lower case", head + "[b]\n[_]\n[Z]\n[A]\n", head + "[]\n[_]\n[A]\n[b]\n[Z]\n"},
      {"children before their parents", head + "[B\\x]\n[a]\n[b]\n@=dword:00000001\n[A\\y]\n",
       head + "[]\n[a]\n[a\\y]\n[B]\n@=dword:00000001\n[B\\x]\n"},
      {"one name under two parents", head + "[p2\\c]\n[p1\\C]\n[p1\\c]\n", head + "[]\n[p1]\n[p1\\C]\n[p2]\n[p2\\c]\n"},
      {"a key listed twice", head + "[k]\n\"one\"=dword:00000001\n[other]\n[K]\n\"two\"=dword:00000002\n",
       head + "[]\n[k]\n\"one\"=dword:00000001\n\"two\"=dword:00000002\n[other]\n"},
      {"the root after a key", head + "[k]\n[]\n@=dword:00000001\n", head + "[]\n@=dword:00000001\n[k]\n"},
      {"a key listed three times, values among comments",
       head + "[k]\n\"c\"=dword:00000003\n# note\n[o]\n[k]\n\n\"a\"=dword:00000001\n[o]\n[K]\n\"b\"=dword:00000002\n",
       head + "[]\n[k]\n\"c\"=dword:00000003\n\"a\"=dword:00000001\n\"b\"=dword:00000002\n[o]\n"},
      {"many siblings named twice", manyNamedTwice, manyInOrder},
  };
  for (const auto &c : cases) {
    RegNode root;
    ASSERT_TRUE(RegParseStore(c.text, &root)) << c.what;
    // Comparing the written text checks order, spelling and values at once.
    EXPECT_EQ(RegFormatStore(root), c.inOrder) << c.what;
  }
}

TEST(RegistryFormat, CommentsAndEmptyLinesAreSkipped) {
  RegNode root;
  ASSERT_TRUE(RegParseStore("ZR registry 1\n# note\n\n[k]\n# another\n@=dword:0000002a\n", &root));
  // Looked up in the other case, as lookups ignore it.
  RegNode *key = RegFindChild(root, "K");
  ASSERT_NE(key, nullptr);
  // The @ line sets the default value, whose name is empty.
  const RegValueEntry *value = RegFindValue(*key, "");
  ASSERT_NE(value, nullptr);
  // The digits give the number, the data holds it lowest byte first: 0000002a becomes 2a 00 00 00.
  EXPECT_EQ(value->data, Bytes("\x2a\0\0\0"));
}

// A damaged store is reported and left alone: no write replaces what the
// user may still recover.
TEST_F(StoreTest, DamagedStoreFileIsReportedAndKept) {
  // The file is put in place by hand, so its directory has to be made first.
  std::filesystem::create_directories(root_ + "/config/zr");
  // The header and the key line are good; only the closing quote is missing, so one bad line must
  // condemn the whole file.
  const std::string damaged = "ZR registry 1\n[Software]\n\"v\"=str:\"unterminated\n";
  WriteFile(UserStoreFile(), damaged);
  RegKey key = 0;
  EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Software", kKeyRead, &key), kRegCorrupt);
  // Creating a key is the call that would write the store, so it has to fail before it replaces
  // the file.
  EXPECT_EQ(RegCreateKey(kRegCurrentUser, "Software\\New", kKeyAllAccess, &key), kRegCorrupt);
  EXPECT_EQ(ReadFile(UserStoreFile()), damaged);
}
}  // namespace
