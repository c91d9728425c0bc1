// Shortcut files named by a path: opened through to their targets, removed
// themselves.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "tests/files/file_manager/file_fixture.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/shortcut_builder.h"
#include "zr/memory.h"
#include "zr/shortcuts.h"

namespace {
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
  char buffer[8] = {};
  EXPECT_EQ(FMRead(file, 6, nullptr, reinterpret_cast<UPtr>(buffer)), 0);
  EXPECT_STREQ(buffer, "behind");
  EXPECT_EQ(FMClose(file), 0);
  char name[4096];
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

// A FIFO named like a shortcut would stop any reader that opens it and
// waits for a writer: listing its folder, resolving it and resolving a path
// through it must each end, and none treats it as a shortcut.
TEST_F(ShortcutFileTest, AFifoNamedLikeAShortcutIsNeverWaitedOn) {
  ASSERT_EQ(mkfifo(Native("fifo.lnk").c_str(), 0600), 0);
  const std::string fifo = Native("fifo.lnk");
  ExpectEndsWithoutWaitingOn(fifo, [&] {
    UHandle names = AZNewHandle(0);
    EXPECT_EQ(FListDir(P(), names, nullptr), 0);
    int32 count = 0;
    memcpy(&count, *names, 4);
    EXPECT_EQ(count, 1);
    AZDisposeHandle(names);
  }, "listing the folder");
  const struct {
    std::string text;
    Bool32 (*resolve)(char *);
  } cases[] = {
      {fifo, Win32ResolveShortCut},
      {Native("fifo"), Win32ResolveShortCut},  // the suffix is tried too
      {fifo + "/inside.txt", ResolveShortcutsInPath},
  };
  for (const auto &c : cases) {
    ExpectEndsWithoutWaitingOn(fifo, [&] {
      char path[kShortcutPathMax] = {};
      memcpy(path, c.text.c_str(), c.text.size() + 1);
      EXPECT_FALSE(c.resolve(path)) << c.text;
      EXPECT_EQ(std::string(path), c.text);
    }, "resolving " + c.text);
  }
}
}  // namespace
