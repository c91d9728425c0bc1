// Shortcut files named by a path: opened through to their targets, removed
// themselves.
#include <fstream>

#include "support/shortcut_builder.h"
#include "tests/files/file_fixture.h"

namespace {
// Writes shortcut files into the scratch folder and checks where the engine ends up when given
// their paths. WriteShortcut takes a native target, turns it into its Windows form and writes the
// built bytes; the tests then open, resolve or remove by the shortcut's path. A shortcut to itself
// and a .lnk file with other content both resolve to their own names.
class ShortcutFileTest : public FileTest {
 protected:
  void WriteShortcut(const std::string &name, const std::string &target) {
    const std::vector<uint8_t> bytes = BuildShortcut({WindowsFormOf(target)});
    std::ofstream(Native(name), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  }
};

TEST_F(ShortcutFileTest, OpeningAShortcutOpensItsTarget) {
  Write("target.txt", "behind");
  WriteShortcut("s.lnk", Native("target.txt"));
  File file = nullptr;
  ASSERT_EQ(FMOpen(&file, P("s.lnk"), kAccessRead, kDenyNone), 0);
  // Two bytes more than are read, all zero, so the six characters end in a NUL for the string
  // comparison.
  char buffer[8] = {};
  EXPECT_EQ(FMRead(file, 6, nullptr, reinterpret_cast<UPtr>(buffer)), 0);
  EXPECT_STREQ(buffer, "behind");
  EXPECT_EQ(FMClose(file), 0);
  char name[4096];
  // The last argument chooses: 1 follows the shortcut to its target, 0 gives the shortcut's own
  // name.
  ASSERT_EQ(FPathToNativeText(P("s.lnk"), name, sizeof name, 1), 0);
  EXPECT_EQ(std::string(name), Native("target.txt"));
  ASSERT_EQ(FPathToNativeText(P("s.lnk"), name, sizeof name, 0), 0);
  EXPECT_EQ(std::string(name), Native("s.lnk"));
  // Removing takes the shortcut itself.
  EXPECT_EQ(FRemove(P("s.lnk")), 0);
  EXPECT_FALSE(Exists("s.lnk"));
  EXPECT_EQ(Read("target.txt"), "behind");
}

TEST_F(ShortcutFileTest, AShortcutToItselfEndsAtTheShortcut) {
  WriteShortcut("loop.lnk", Native("loop.lnk"));
  char name[4096];
  // Resolving gives the shortcut's own name; nothing recurses.
  ASSERT_EQ(FPathToNativeText(P("loop.lnk"), name, sizeof name, 1), 0);
  EXPECT_EQ(std::string(name), Native("loop.lnk"));
}

TEST_F(ShortcutFileTest, AFileEndingInLnkThatIsNoShortcutStaysItself) {
  Write("plain.lnk", "not a shortcut");
  char name[4096];
  ASSERT_EQ(FPathToNativeText(P("plain.lnk"), name, sizeof name, 1), 0);
  EXPECT_EQ(std::string(name), Native("plain.lnk"));
}
}  // namespace
