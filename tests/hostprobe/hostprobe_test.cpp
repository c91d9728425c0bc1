// The OS query library as VIs use it: loaded with dlopen, each export called
// through its pointer with the C calling convention, answering from the
// key store the test prepares.
#include <dlfcn.h>

#include <cstring>

#include "tests/registry/store_fixture.h"

using namespace platform;

namespace {
using Query = int32_t (*)(char *buffer, int32_t *length);

constexpr char kUserFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kMachineFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kInternational[] = "Control Panel\\International";
constexpr char kLanguageTable[] = "SOFTWARE\\Classes\\MIME\\Database\\Rfc1766";
constexpr char kCanary = '#';
constexpr size_t kBufferSize = 64;

class HostProbe : public StoreTest {
 protected:
  static void SetUpTestSuite() {
    library_ = dlopen(ZR_BIN_DIR "/libhostprobe.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    if (library_) dlclose(library_);
    library_ = nullptr;
  }
  static Query Export(const char *name) {
    Query query = reinterpret_cast<Query>(dlsym(library_, name));
    EXPECT_NE(query, nullptr) << name;
    return query;
  }
  void SetUp() override {
    StoreTest::SetUp();
    memset(buffer_, kCanary, sizeof buffer_);
  }
  // A value for each of the five exports.
  void PutEveryValue() {
    PutText(kRegCurrentUser, kUserFolders, "Personal", "/home/u/Documents");
    PutText(kRegCurrentUser, kUserFolders, "AppData", "/home/u/.local/share");
    PutText(kRegLocalMachine, kMachineFolders, "Common Documents", "/srv/shared");
    PutText(kRegLocalMachine, kMachineFolders, "Common AppData", "/usr/local/share");
    PutText(kRegCurrentUser, kInternational, "Locale", "00000407");
    PutText(kRegLocalMachine, kLanguageTable, "0407", "de-de;German (Germany)");
  }
  // Whether buffer bytes from index on are all untouched.
  bool UntouchedFrom(size_t index) const {
    for (size_t i = index; i < sizeof buffer_; ++i)
      if (buffer_[i] != kCanary) return false;
    return true;
  }

  static void *library_;
  char buffer_[kBufferSize];
};
void *HostProbe::library_ = nullptr;

TEST_F(HostProbe, EachExportAnswersFromTheStoreThroughItsPointer) {
  PutEveryValue();
  const struct {
    const char *name;
    const char *text;
  } cases[] = {
      {"GetHomePath", "/home/u/Documents"},
      {"GetLocalAppData", "/home/u/.local/share"},
      {"GetSharedFolder", "/srv/shared"},
      {"GetGlobalAppData", "/usr/local/share"},
      {"GetOSLang", "de"},
  };
  for (const auto &c : cases) {
    const Query query = Export(c.name);
    ASSERT_NE(query, nullptr);
    memset(buffer_, kCanary, sizeof buffer_);
    int32_t length = int32_t(sizeof buffer_);
    EXPECT_EQ(query(buffer_, &length), 0) << c.name;
    EXPECT_STREQ(buffer_, c.text) << c.name;
    EXPECT_EQ(length, int32_t(sizeof buffer_)) << c.name << ": length is not changed";
  }
}

TEST_F(HostProbe, SeededStoreAnswersWithTheSessionsFoldersAndLanguage) {
  SetEnv("LANG", "fr_CA.UTF-8");
  int32_t length = int32_t(sizeof buffer_);
  ASSERT_EQ(Export("GetHomePath")(buffer_, &length), 0);
  EXPECT_EQ(std::string(buffer_), root_ + "/home/Documents");
  ASSERT_EQ(Export("GetOSLang")(buffer_, &length), 0);
  EXPECT_STREQ(buffer_, "fr");
  ASSERT_EQ(Export("GetSharedFolder")(buffer_, &length), 0);
  EXPECT_STREQ(buffer_, "/srv");
}

// Every export under the size protocol as callers use it: the size query
// with no buffer at all, then a buffer of exactly that size, then one byte
// less, which is refused with the buffer untouched.
TEST_F(HostProbe, EveryExportKeepsTheSizeProtocol) {
  PutEveryValue();
  const struct {
    const char *name;
    int32_t size;  // the stored value's size, its NUL included
    const char *text;
  } cases[] = {
      {"GetHomePath", 18, "/home/u/Documents"},
      {"GetLocalAppData", 21, "/home/u/.local/share"},
      {"GetSharedFolder", 12, "/srv/shared"},
      {"GetGlobalAppData", 17, "/usr/local/share"},
      {"GetOSLang", 23, "de"},  // the size of the whole entry the code is cut from
  };
  for (const auto &c : cases) {
    const Query query = Export(c.name);
    ASSERT_NE(query, nullptr);
    int32_t length = 0;
    ASSERT_EQ(query(nullptr, &length), 0) << c.name;
    EXPECT_EQ(length, c.size) << c.name;

    memset(buffer_, kCanary, sizeof buffer_);
    EXPECT_EQ(query(buffer_, &length), 0) << c.name;
    EXPECT_STREQ(buffer_, c.text) << c.name;
    EXPECT_EQ(length, c.size) << c.name;
    EXPECT_TRUE(UntouchedFrom(size_t(c.size))) << c.name;

    memset(buffer_, kCanary, sizeof buffer_);
    length = c.size - 1;
    EXPECT_EQ(query(buffer_, &length), 234) << c.name;
    EXPECT_EQ(length, c.size - 1) << c.name;
    EXPECT_TRUE(UntouchedFrom(0)) << c.name;
  }
}

// A folder of 21 characters: the size protocol at each capacity.
TEST_F(HostProbe, SizeProtocolAtEachCapacity) {
  const std::string folder = "/home/user/Documents1";
  ASSERT_EQ(folder.size(), 21u);
  PutText(kRegCurrentUser, kUserFolders, "Personal", folder);
  const Query getHomePath = Export("GetHomePath");

  int32_t length = 0;
  EXPECT_EQ(getHomePath(buffer_, &length), 0);
  EXPECT_EQ(length, 22) << "the size with its NUL";
  EXPECT_TRUE(UntouchedFrom(0));

  for (const int32_t capacity : {1, 10, 21}) {
    length = capacity;
    EXPECT_EQ(getHomePath(buffer_, &length), 234) << capacity;
    EXPECT_EQ(length, capacity);
    EXPECT_TRUE(UntouchedFrom(0)) << capacity;
  }

  length = 22;
  EXPECT_EQ(getHomePath(buffer_, &length), 0);
  EXPECT_EQ(std::string(buffer_), folder);
  EXPECT_TRUE(UntouchedFrom(22));

  memset(buffer_, kCanary, sizeof buffer_);
  length = 40;
  EXPECT_EQ(getHomePath(buffer_, &length), 0);
  EXPECT_EQ(std::string(buffer_), folder);
  EXPECT_EQ(length, 40);
  EXPECT_EQ(buffer_[22], '\0') << "a NUL after the bytes copied, as there is room";
  EXPECT_TRUE(UntouchedFrom(23));
}

// A value stored without its NUL gets one when there is room, and none past
// the capacity when there is not.
TEST_F(HostProbe, ValueWithoutNulIsEndedWithinTheCapacity) {
  RegKey key = 0;
  ASSERT_EQ(RegCreateKey(kRegLocalMachine, kMachineFolders, kKeyAllAccess, &key), kRegOk);
  ASSERT_EQ(RegSetValue(key, "Common AppData", kRegSz, "/opt", 4), kRegOk);
  RegCloseKey(key);
  const Query getGlobalAppData = Export("GetGlobalAppData");
  int32_t length = 4;
  EXPECT_EQ(getGlobalAppData(buffer_, &length), 0);
  EXPECT_EQ(std::string(buffer_, 4), "/opt");
  EXPECT_TRUE(UntouchedFrom(4));
  length = 5;
  EXPECT_EQ(getGlobalAppData(buffer_, &length), 0);
  EXPECT_STREQ(buffer_, "/opt");
  EXPECT_TRUE(UntouchedFrom(5));
}

TEST_F(HostProbe, MissingValueOrKeyGivesNotFoundWithNothingWritten) {
  PutText(kRegCurrentUser, kUserFolders, "Other", "x");
  RegKey key = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kUserFolders, kKeySetValue, &key), kRegOk);
  ASSERT_EQ(RegDeleteValue(key, "Personal"), kRegOk);
  RegCloseKey(key);
  ASSERT_EQ(RegDeleteKey(kRegLocalMachine, kMachineFolders), kRegOk);
  for (const char *name : {"GetHomePath", "GetSharedFolder"}) {
    for (const int32_t capacity : {0, 16}) {
      int32_t length = capacity;
      EXPECT_EQ(Export(name)(buffer_, &length), 2) << name;
      EXPECT_EQ(length, capacity) << name;
      EXPECT_TRUE(UntouchedFrom(0)) << name;
    }
  }
}

TEST_F(HostProbe, ArgumentsTheProtocolCannotServeAreRefused) {
  const Query getHomePath = Export("GetHomePath");
  EXPECT_EQ(getHomePath(buffer_, nullptr), 87);
  int32_t length = -1;
  EXPECT_EQ(getHomePath(buffer_, &length), 87);
  EXPECT_EQ(length, -1);
  length = 8;
  EXPECT_EQ(getHomePath(nullptr, &length), 87);
  EXPECT_EQ(Export("GetOSLang")(nullptr, &length), 87);
  EXPECT_TRUE(UntouchedFrom(0));
}

// GetOSLang keeps the language of a "language-region;description" entry:
// the text up to its first ";" or its first two characters.
TEST_F(HostProbe, LanguageEntriesAreCutToTheirLanguageCode) {
  PutText(kRegCurrentUser, kInternational, "Locale", "00000409");
  const Query getOSLang = Export("GetOSLang");
  const struct {
    const char *entry;
    const char *code;
  } cases[] = {
      {"en-us;English (United States)", "en"},
      {"de;German", "de"},
      {"e;short", "e"},
      {";nothing", ""},
      {"fra", "fr"},
      {"x", "x"},
  };
  for (const auto &c : cases) {
    PutText(kRegLocalMachine, kLanguageTable, "0409", c.entry);
    int32_t length = 0;
    EXPECT_EQ(getOSLang(buffer_, &length), 0) << c.entry;
    EXPECT_EQ(length, int32_t(strlen(c.entry) + 1)) << c.entry << ": the whole entry's size";
    memset(buffer_, kCanary, sizeof buffer_);
    EXPECT_EQ(getOSLang(buffer_, &length), 0) << c.entry;
    EXPECT_STREQ(buffer_, c.code) << c.entry;
    EXPECT_TRUE(UntouchedFrom(strlen(c.entry) + 1)) << c.entry;
  }
  int32_t length = 3;  // room for "en" but not for the entry it is cut from
  PutText(kRegLocalMachine, kLanguageTable, "0409", "en-us;English");
  memset(buffer_, kCanary, sizeof buffer_);
  EXPECT_EQ(getOSLang(buffer_, &length), 234);
  EXPECT_TRUE(UntouchedFrom(0));
}

// The language number is the four characters before the NUL of "Locale";
// a locale too short to hold one names no language and gives 2.
TEST_F(HostProbe, LocaleGivesTheLanguageNumber) {
  PutText(kRegLocalMachine, kLanguageTable, "0409", "en-us;English");
  PutText(kRegLocalMachine, kLanguageTable, "0c07", "de-at;German (Austria)");
  const Query getOSLang = Export("GetOSLang");
  const struct {
    const char *locale;
    int32_t result;
    const char *code;
  } cases[] = {
      {"00000C07", 0, "de"},
      {"0C07", 0, "de"},     // exactly a number and its NUL
      {"409", 2, nullptr},   // four bytes with its NUL: no number
      {"", 2, nullptr},
      {"0000FFFF", 2, nullptr},  // a number the table does not hold
  };
  for (const auto &c : cases) {
    PutText(kRegCurrentUser, kInternational, "Locale", c.locale);
    memset(buffer_, kCanary, sizeof buffer_);
    for (const int32_t capacity : {0, 32}) {
      int32_t length = capacity;
      EXPECT_EQ(getOSLang(buffer_, &length), c.result) << c.locale << " " << capacity;
      if (c.result != 0) {
        EXPECT_EQ(length, capacity) << c.locale;
        EXPECT_TRUE(UntouchedFrom(0)) << c.locale;
      }
    }
    if (c.code) {
      EXPECT_STREQ(buffer_, c.code) << c.locale;
    }
  }

  RegKey key = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kInternational, kKeySetValue, &key), kRegOk);
  ASSERT_EQ(RegDeleteValue(key, "Locale"), kRegOk);
  RegCloseKey(key);
  int32_t length = 0;
  EXPECT_EQ(getOSLang(buffer_, &length), 2);
  EXPECT_EQ(length, 0);
}
}  // namespace
