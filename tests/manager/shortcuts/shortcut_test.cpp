// Shortcut files in the shell-link format replace the paths that name
// them; damaged ones are ignored. Also the documents folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "tests/support/shortcut_builder.h"
#include "zr/files.h"
#include "zr/shortcuts.h"

namespace {

class ShortcutTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  void WriteShortcut(const std::string &name, const ShortcutSpec &spec) {
    const std::vector<uint8_t> bytes = BuildShortcut(spec);
    WriteFile(folder_ + "/" + name, std::string(bytes.begin(), bytes.end()));
  }

  // Runs the resolution on a buffer of exactly the size callers give.
  bool Resolve(std::string *text, Bool32 (*resolve)(char *) = Win32ResolveShortCut) {
    char buffer[kShortcutPathMax];
    memset(buffer, 0, sizeof buffer);
    strncpy(buffer, text->c_str(), sizeof buffer - 1);
    const bool replaced = resolve(buffer);
    *text = buffer;
    return replaced;
  }

  std::string folder_;
};

TEST_F(ShortcutTest, ShortcutFilesResolveToTheirTargets) {
  WriteFile(folder_ + "/target.txt", "x");
  WriteShortcut("named.lnk", {WindowsFormOf(folder_ + "/target.txt")});
  WriteShortcut("upper.LNK", {WindowsFormOf(folder_ + "/target.txt"), "", "", true});
  WriteShortcut("share.lnk", {"", "\\\\server\\share", "file.txt"});

  struct Case {
    std::string given;
    bool replaced;
    std::string result;
  };
  const Case cases[] = {
      {folder_ + "/named.lnk", true, folder_ + "/target.txt"},
      // The name without its suffix finds the shortcut beside it.
      {folder_ + "/named", true, folder_ + "/target.txt"},
      {folder_ + "/upper.LNK", true, folder_ + "/target.txt"},
      // A file that exists is what it is, shortcut or not.
      {folder_ + "/target.txt", false, folder_ + "/target.txt"},
      {folder_ + "/missing", false, folder_ + "/missing"},
      // A network target is kept as such; opening it needs a configured
      // mount.
      {folder_ + "/share.lnk", true, "\\\\server\\share\\file.txt"},
  };
  for (const Case &c : cases) {
    std::string text = c.given;
    EXPECT_EQ(Resolve(&text), c.replaced) << c.given;
    EXPECT_EQ(text, c.result) << c.given;
  }
}

TEST_F(ShortcutTest, FolderShortcutsInsideAPathAreReplaced) {
  ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "/real/inner'").c_str()), 0);
  WriteFile(folder_ + "/real/inner/file.txt", "x");
  WriteShortcut("docs.lnk", {WindowsFormOf(folder_ + "/real")});
  WriteShortcut("deeper.lnk", {WindowsFormOf(folder_ + "/real/inner/")});

  std::string text = folder_ + "/docs/inner/file.txt";
  EXPECT_TRUE(Resolve(&text, ResolveShortcutsInPath));
  EXPECT_EQ(text, folder_ + "/real/inner/file.txt");

  text = folder_ + "/deeper/file.txt";
  EXPECT_TRUE(Resolve(&text, ResolveShortcutsInPath));
  EXPECT_EQ(text, folder_ + "/real/inner/file.txt") << "a target's trailing separator is dropped";

  text = folder_ + "/real/inner/file.txt";
  EXPECT_FALSE(Resolve(&text, ResolveShortcutsInPath));
  EXPECT_EQ(text, folder_ + "/real/inner/file.txt");
}

// Paths of 256 to 259 bytes leave no room for the suffix: the buffer is
// never written past its end (the sanitizer checks the stack buffer).
TEST_F(ShortcutTest, LongPathsNeverOverflowTheBuffer) {
  for (size_t length : {255u, 256u, 257u, 259u}) {
    std::string text = folder_ + "/";
    text += std::string(length - text.size(), 'n');
    ASSERT_EQ(text.size(), length);
    const std::string before = text;
    EXPECT_FALSE(Resolve(&text)) << length;
    EXPECT_EQ(text, before) << length;
    EXPECT_FALSE(Resolve(&text, ResolveShortcutsInPath)) << length;
  }
}

// The format is outside input: every damaged form is refused.
TEST(ShortcutFormatTest, DamagedShortcutsHaveNoTarget) {
  const std::vector<uint8_t> good = BuildShortcut({"C:\\a\\b.txt"});
  ASSERT_EQ(ShortcutTargetText(good.data(), good.size()), "C:\\a\\b.txt");
  const std::vector<uint8_t> withSuffix = BuildShortcut({"C:\\a", "", "b.txt"});
  EXPECT_EQ(ShortcutTargetText(withSuffix.data(), withSuffix.size()), "C:\\a\\b.txt");

  struct Damage {
    const char *what;
    size_t offset;
    uint8_t value;
  };
  const size_t info = 0x4C;
  const Damage damages[] = {
      {"header size", 0, 0x4D},
      {"class id", 4, 0x02},
      {"no link information", 0x14, 0x00},
      {"link information larger than the file", info + 1, 0x10},
      {"link information header past its size", info + 5, 0x01},
      {"base path offset past the information", info + 17, 0x01},
      {"suffix offset past the information", info + 25, 0x01},
  };
  for (const Damage &d : damages) {
    std::vector<uint8_t> bytes = good;
    bytes[d.offset] = d.value;
    EXPECT_EQ(ShortcutTargetText(bytes.data(), bytes.size()), "") << d.what;
  }
  // Every truncation of a good file, and a base path without its NUL.
  for (size_t length = 0; length < good.size() - 8; ++length)
    EXPECT_EQ(ShortcutTargetText(good.data(), length), "") << "truncated to " << length;
  std::vector<uint8_t> unterminated = good;
  for (size_t i = info + 0x1C; i < unterminated.size(); ++i)
    if (unterminated[i] == 0) unterminated[i] = 'x';
  EXPECT_EQ(ShortcutTargetText(unterminated.data(), unterminated.size()), "");
  // An item-id list claiming more bytes than there are.
  std::vector<uint8_t> idList = BuildShortcut({"C:\\a", "", "", true});
  idList[info] = 0xFF;
  idList[info + 1] = 0xFF;
  EXPECT_EQ(ShortcutTargetText(idList.data(), idList.size()), "");
}

TEST_F(ShortcutTest, DocumentsFolderComesFromTheUserFolders) {
  EXPECT_EQ(GetDocumentsFolder(nullptr), kErrArg);
  ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "/config' '" + folder_ + "/My Papers'").c_str()), 0);
  WriteFile(folder_ + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + folder_ + "/My Papers\"\n");
  const char *saved = getenv("XDG_CONFIG_HOME");
  const std::string savedText = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/"), 1, &path), kErrNone);
  EXPECT_EQ(GetDocumentsFolder(path), kErrNone);
  if (saved)
    setenv("XDG_CONFIG_HOME", savedText.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  char text[512];
  FPathToCText(path, text, sizeof text);
  EXPECT_EQ(std::string(text), folder_ + "/My Papers");
  FDestroyPath(&path);
}

TEST(ShellTextTest, StrRetToStrHasNoShellLibrary) {
  char buffer[8] = "keep";
  EXPECT_EQ(StrRetToStr(buffer, sizeof buffer, nullptr, nullptr), 1);
  EXPECT_STREQ(buffer, "keep");
}

}  // namespace
