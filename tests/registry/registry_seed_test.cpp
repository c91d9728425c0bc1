// What a new store starts with, and that seeding happens once.
#include <sys/stat.h>

#include <cstdio>

#include "platform/registry/registry_folders.h"
#include "platform/registry/registry_languages.h"
#include "platform/locale/user_language.h"
#include "tests/registry/store_fixture.h"

using namespace platform;

namespace {
// Checks the language and folder lookups as plain functions, then the values that reach the user
// and machine stores through the registry calls. The store tests run on the fixture's fresh
// temporary folder, where the first access to a store seeds it from the environment of that
// moment. A test therefore sets LANG, the XDG variables or user-dirs.dirs before its first GetText
// or PutText on that store; a later change does not alter what was seeded. The expected values
// follow from the fixture's settings, such as root_ + "/home" for HOME and en_US.UTF-8 for LANG.
constexpr char kUserFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kMachineFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kInternational[] = "Control Panel\\International";
constexpr char kLanguageTable[] = "SOFTWARE\\Classes\\MIME\\Database\\Rfc1766";

// The number packs a region above a ten-bit language: 0x0C07 is 3 << 10 | 0x07, German in its
// third variety, and 0x0407 is the first. A name without a known language gives 0x0409.
// "de_AT_extra" has the region "AT_extra", which is unknown, so German's first entry answers;
// "de-AT" has no underscore, so the whole text is taken as an unknown language.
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
      // Malformed names: no language, an empty region, stray separators.
      {"_", 0x0409},
      {"_AT", 0x0409},
      {".UTF-8", 0x0409},
      {"@euro", 0x0409},
      {"de_", 0x0407},
      {"de_AT_extra", 0x0407},
      {"de-AT", 0x0409},
      {"de_AT.", 0x0C07},
      {"\xff\xfe_\x80", 0x0409},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(RegLanguageIdOfLocale(c.locale), c.id) << (c.locale ? c.locale : "(null)");
  }
  // A name far longer than any language or region.
  EXPECT_EQ(RegLanguageIdOfLocale(("de_" + std::string(100000, 'A')).c_str()), 0x0407);
  EXPECT_EQ(RegLanguageIdOfLocale(std::string(100000, 'x').c_str()), 0x0409);
}

// The documents folder as a user-dirs.dirs text names it; empty (the
// caller then takes ~/Documents) for every line it cannot use.
TEST(RegistryFolders, UserDirsEntries) {
  // Longer than 65535, the most a 16-bit length can count, so a folder cut or wrapped at that size
  // would show.
  const std::string longName(70000, 'n');
  const struct {
    const char *what;
    // A std::string rather than a char pointer, because two cases hold a NUL. Their explicit
    // lengths, 28 and 29, count the bytes through the final newline; without them the text would
    // end at the NUL and test a missing closing quote instead.
    std::string text;
    const char *home;
    std::string folder;
  } cases[] = {
      {"below the home", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/h", "/h/Docs"},
      {"absolute", "XDG_DESKTOP_DIR=\"/d\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"", "/h", "/srv/docs"},
      {"a line ended by CR LF", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\r\n", "/h", "/srv/docs"},
      {"the first line wins", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/h", "/a"},
      {"a long folder", "XDG_DOCUMENTS_DIR=\"/" + longName + "\"", "/h", "/" + longName},
      {"no home", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "", ""},
      {"empty text", "", "/h", ""},
      {"cut in the key", "XDG_DOCUMENTS_D", "/h", ""},
      {"cut after the quote", "XDG_DOCUMENTS_DIR=\"", "/h", ""},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"/srv/docs\n", "/h", ""},
      {"a relative folder", "XDG_DOCUMENTS_DIR=\"docs\"\n", "/h", ""},
      {"the root alone", "XDG_DOCUMENTS_DIR=\"/\"\n", "/h", ""},
      {"$HOME without a slash", "XDG_DOCUMENTS_DIR=\"$HOMEDocs\"\n", "/h", ""},
      {"a longer key", "XDG_DOCUMENTS_DIRS=\"/x\"\n", "/h", ""},
      {"no quotes", "XDG_DOCUMENTS_DIR=/srv/docs\n", "/h", ""},
      {"a NUL in the folder", std::string("XDG_DOCUMENTS_DIR=\"/srv\0/x\"\n", 28), "/h", ""},
      {"a NUL below the home", std::string("XDG_DOCUMENTS_DIR=\"$HOME/\0x\"\n", 29), "/h", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(UserDirsEntry(c.text, "XDG_DOCUMENTS_DIR", c.home), c.folder) << c.what;
  }
}

TEST(RegistryLanguages, NumbersAndTagsAreUnique) {
  const auto languages = RegLanguages();
  for (size_t i = 0; i < languages.size(); ++i) {
    for (size_t j = i + 1; j < languages.size(); ++j) {
      // The machine store names its language values by this number, so two languages with one
      // number would compete for a single value.
      EXPECT_NE(languages[i].id, languages[j].id) << languages[i].tag;
      EXPECT_STRNE(languages[i].tag, languages[j].tag);
    }
  }
}

TEST_F(StoreTest, UserStoreIsSeededFromTheSession) {
  // Must come before the first read, which seeds the store; the fixture's en_US would otherwise
  // give 00000409.
  SetEnv("LANG", "de_AT.UTF-8");
  EXPECT_EQ(GetText(kRegCurrentUser, kUserFolders, "Personal"), root_ + "/home/Documents");
  EXPECT_EQ(GetText(kRegCurrentUser, kUserFolders, "AppData"), root_ + "/home/.local/share");
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000C07");
  struct stat st;
  ASSERT_EQ(stat(UserStoreFile().c_str(), &st), 0) << "the seed is written";
  // The mask drops the file type bits that st_mode also carries. 0600 keeps other users out of the
  // user's store.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoreTest, DocumentsFolderComesFromUserDirs) {
  // SetUp names this folder in XDG_CONFIG_HOME but does not create it. The file has to be in place
  // before the first GetText, since seeding reads it then.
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
  // A second seeding would now be visible as 00000411, Japanese.
  SetEnv("LANG", "ja_JP.UTF-8");
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000409");
  PutText(kRegCurrentUser, kInternational, "Locale", "00000411");
  EXPECT_EQ(GetText(kRegCurrentUser, kInternational, "Locale"), "00000411");
}

// The user's language is the stored "Locale" when that is eight
// hexadecimal digits; any other stored text gives LANG's language.
TEST_F(StoreTest, StoredLocaleOrTheLanguageOfLang) {
  // The fallback, 0x0C07, differs from the 0x0411 that most of the malformed texts resemble, so a
  // lenient parse shows up. strtoul, for one, would take the sign, the leading space and the "0x".
  SetEnv("LANG", "de_AT.UTF-8");
  const struct {
    const char *stored;
    uint16_t id;
  } cases[] = {
      {"00000411", 0x0411}, {"00000c07", 0x0C07}, {"-0000001", 0x0C07}, {"+0000411", 0x0C07}, {" 0000411", 0x0C07},
      {"0x000411", 0x0C07}, {"0000411", 0x0C07},  {"000004110", 0x0C07}, {"0000041g", 0x0C07}, {"", 0x0C07},
  };
  for (const auto &c : cases) {
    // The stored text changes between calls within one process, so the language must be read anew
    // and not kept from an earlier call.
    PutText(kRegCurrentUser, kInternational, "Locale", c.stored);
    EXPECT_EQ(UserDefaultLanguageId(), c.id) << "\"" << c.stored << "\"";
  }
}

TEST_F(StoreTest, MachineStoreHoldsSharedFoldersAndEveryLanguage) {
  // The first absolute entry becomes "Common AppData": the relative one is passed over and
  // /usr/share comes too late.
  SetEnv("XDG_DATA_DIRS", "relative/ignored:/opt/share:/usr/share");
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common Documents"), "/srv");
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common AppData"), "/opt/share");
  for (const RegLanguage &language : RegLanguages()) {
    char name[8];
    // Four digits padded with zeros, so 0x0C07 gives "0c07".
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
  // A regular file stands where a parent folder is needed, so nothing can be created below it.
  // Unlike permission bits, this also stops the superuser.
  WriteFile(root_ + "/plainfile", "x");
  SetEnv("ZR_MACHINE_REGISTRY_DIR", root_ + "/plainfile/machine");
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common Documents"), "/srv");
  RegKey key = 0;
  // Opening with full access still succeeds; the refusal comes at the write.
  ASSERT_EQ(RegOpenKey(kRegLocalMachine, kMachineFolders, kKeyAllAccess, &key), kRegOk);
  // The size 3 counts the NUL after "/x". The exact error is left open.
  EXPECT_NE(RegSetValue(key, "Common Documents", kRegSz, "/x", 3), kRegOk);
  RegCloseKey(key);
  // Reading again shows that the failed write did not linger in memory either.
  EXPECT_EQ(GetText(kRegLocalMachine, kMachineFolders, "Common Documents"), "/srv");
}
}  // namespace
