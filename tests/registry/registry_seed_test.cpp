// What a new store starts with, and that seeding happens once.
#include <sys/stat.h>

#include <cstdio>

#include "platform/registry_languages.h"
#include "tests/registry/store_fixture.h"

using namespace platform;

namespace {
constexpr char kUserFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kMachineFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kInternational[] = "Control Panel\\International";
constexpr char kLanguageTable[] = "SOFTWARE\\Classes\\MIME\\Database\\Rfc1766";

TEST(RegistryLanguages, LocaleNamesGiveTheirLanguageNumber) {
  const struct {
    const char *locale;
    uint16_t id;
  } cases[] = {
      {"de_AT.UTF-8", 0x0C07},     // language and region known
      {"de_DE", 0x0407},           //
      {"de", 0x0407},              // no region: the language's first entry
      {"fr_XX.UTF-8", 0x040C},     // unknown region: the language's first entry
      {"pt_BR.utf8@euro", 0x0416}, // modifier and code set stripped
      {"EN_gb", 0x0809},           // case does not matter
      {"C", 0x0409},
      {"POSIX", 0x0409},
      {"", 0x0409},
      {nullptr, 0x0409},
      {"xx_YY", 0x0409},           // unknown language
  };
  for (const auto &c : cases) {
    EXPECT_EQ(RegLanguageIdOfLocale(c.locale), c.id) << (c.locale ? c.locale : "(null)");
  }
}

TEST(RegistryLanguages, NumbersAndTagsAreUnique) {
  const auto languages = RegLanguages();
  for (size_t i = 0; i < languages.size(); ++i) {
    for (size_t j = i + 1; j < languages.size(); ++j) {
      EXPECT_NE(languages[i].id, languages[j].id) << languages[i].tag;
      EXPECT_STRNE(languages[i].tag, languages[j].tag);
    }
  }
}

TEST_F(StoreTest, UserStoreIsSeededFromTheSession) {
  SetEnv("LANG", "de_AT.UTF-8");
  EXPECT_EQ(GetText(kRegCurrentUser, kUserFolders, "Personal"), root_ + "/home/Documents");
  EXPECT_EQ(GetText(kRegCurrentUser, kUserFolders, "AppData"), root_ + "/home/.local/share");
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000C07");
  struct stat st;
  ASSERT_EQ(stat(UserStoreFile().c_str(), &st), 0) << "the seed is written";
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoreTest, DocumentsFolderComesFromUserDirs) {
  std::filesystem::create_directories(root_ + "/config");
  WriteFile(root_ + "/config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  SetEnv("XDG_DATA_HOME", root_ + "/data");
  EXPECT_EQ(GetText(kRegCurrentUser, kUserFolders, "Personal"), root_ + "/home/Dokumente");
  EXPECT_EQ(GetText(kRegCurrentUser, kUserFolders, "AppData"), root_ + "/data");
}

TEST_F(StoreTest, SeedingHappensOnceOnly) {
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000409");
  SetEnv("LANG", "ja_JP.UTF-8");
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000409");
  PutText(kRegCurrentUser, kInternational, "Locale", "00000411");
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000411");
}

TEST_F(StoreTest, MachineStoreHoldsSharedFoldersAndEveryLanguage) {
  SetEnv("XDG_DATA_DIRS", "relative/ignored:/opt/share:/usr/share");
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common Documents"), "/srv");
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common AppData"), "/opt/share");
  for (const RegLanguage &language : RegLanguages()) {
    char name[8];
    snprintf(name, sizeof name, "%04x", unsigned(language.id));  // value names ignore case
    EXPECT_EQ(GetText(kRegLocalMachine, kLanguageTable, name), std::string(language.tag) + ";" + language.name);
  }
  struct stat st;
  ASSERT_EQ(stat(MachineStoreFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "every user reads the machine store";
}

// Most users cannot write the machine store's folder: they still read the
// seed, and their writes fail without leaving anything behind.
TEST_F(StoreTest, UnwritableMachineStoreStillReadsItsSeed) {
  WriteFile(root_ + "/plainfile", "x");
  SetEnv("ZR_MACHINE_REGISTRY_DIR", root_ + "/plainfile/machine");
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common Documents"), "/srv");
  RegKey key = 0;
  ASSERT_EQ(RegOpenKey(kRegLocalMachine, kMachineFolders, kKeyAllAccess, &key), kRegOk);
  EXPECT_NE(RegSetValue(key, "Common Documents", kRegSz, "/x", 3), kRegOk);
  RegCloseKey(key);
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common Documents"), "/srv");
}
}  // namespace
