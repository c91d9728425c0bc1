// The store shared by processes: values written by one read the same in
// another, writers running at once lose nothing, and a writer that dies
// before its rename leaves the old store whole.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/registry/registry_file.h"
#include "tests/registry/store_fixture.h"

using namespace platform;

namespace {
constexpr char kRegistryProcessKey[] = "Software\\Marlix\\Shared \"store\" [test]";

struct TypedValue {
  const char *name;
  uint32_t type;
  std::string data;
};

// One value of every type the engine uses, with data that tests the text
// form's escapes, plus the forms that do not fit a type's usual shape.
const std::vector<TypedValue> &EveryType() {
  static const std::vector<TypedValue> values = {
      {"", kRegSz, Bytes("default\0")},
      {"text", kRegSz, Bytes("C:\\Program Files\\\"quoted\" 100%\t\xe9\0")},
      {"expandable", kRegExpandSz, Bytes("%ProgramFiles%\\Marlix\0")},
      {"word", kRegDword, Bytes("\xef\xbe\xad\xde")},
      {"binary", kRegBinary, Bytes("\0\x01\xff\n\r\"%")},
      {"empty binary", kRegBinary, std::string()},
      {"multi", kRegMultiSz, Bytes("first\0second\0\0")},
      {"text without NUL", kRegSz, Bytes("raw")},
      {"name with \"quote\" and %", kRegSz, Bytes("\0")},
  };
  return values;
}

// Runs body in a child process; returns the child's exit code.
int InChild(const std::function<int()> &body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int WriteEveryType() {
  RegKey key = 0;
  if (RegCreateKey(kRegCurrentUser, kRegistryProcessKey, kKeyAllAccess, &key) != kRegOk) return 1;
  for (const TypedValue &value : EveryType()) {
    if (RegSetValue(key, value.name, value.type, value.data.data(), uint32_t(value.data.size())) != kRegOk) return 2;
  }
  return RegCloseKey(key) == kRegOk ? 0 : 3;
}

// 0 when every value reads back with its type and bytes.
int CheckEveryType() {
  RegKey key = 0;
  if (RegOpenKey(kRegCurrentUser, kRegistryProcessKey, kKeyRead, &key) != kRegOk) return 1;
  int failures = 0;
  for (const TypedValue &value : EveryType()) {
    std::vector<char> data(value.data.size() + 1);
    uint32_t type = 0, size = uint32_t(data.size());
    if (RegQueryValue(key, value.name, &type, data.data(), &size) != kRegOk || type != value.type ||
        std::string(data.data(), size) != value.data)
      ++failures;
  }
  RegCloseKey(key);
  return failures ? 10 + failures : 0;
}

TEST_F(StoreTest, EveryValueTypeCrossesBetweenProcesses) {
  ASSERT_EQ(InChild(WriteEveryType), 0);
  EXPECT_EQ(CheckEveryType(), 0) << ReadFile(UserStoreFile());

  // And the other way: a change made here is what a new child reads.
  RegKey key = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryProcessKey, kKeySetValue, &key), kRegOk);
  ASSERT_EQ(RegDeleteValue(key, "binary"), kRegOk);
  RegCloseKey(key);
  EXPECT_EQ(InChild([] {
              RegKey k = 0;
              uint32_t size = 0;
              if (RegOpenKey(kRegCurrentUser, kRegistryProcessKey, kKeyRead, &k) != kRegOk) return 1;
              if (RegQueryValue(k, "binary", nullptr, nullptr, &size) != kRegNotFound) return 2;
              if (RegQueryValue(k, "word", nullptr, nullptr, &size) != kRegOk || size != 4) return 3;
              return 0;
            }),
            0);
}

// Each change reads, changes and rewrites the whole store; without the lock
// one writer's rename would drop the other's values.
TEST_F(StoreTest, WritersRunningAtOnceLoseNothing) {
  constexpr int kWriters = 2;
  constexpr int kValuesEach = 20;
  RegKey key = 0;
  ASSERT_EQ(RegCreateKey(kRegCurrentUser, kRegistryProcessKey, kKeyAllAccess, &key), kRegOk);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < kValuesEach; ++i) {
        const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
        if (RegSetValue(key, name.c_str(), kRegDword, &i, 4) != kRegOk) _exit(1);
      }
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
      int32_t word = -1;
      uint32_t size = sizeof word;
      EXPECT_EQ(RegQueryValue(key, name.c_str(), nullptr, &word, &size), kRegOk) << name;
      EXPECT_EQ(word, i) << name;
    }
  }
  RegCloseKey(key);
}

TEST_F(StoreTest, CrashBeforeTheRenameLeavesTheOldStore) {
  PutText(kRegCurrentUser, kRegistryProcessKey, "v", "old");
  const std::string before = ReadFile(UserStoreFile());
  EXPECT_EQ(InChild([] {
              gRegBeforeRenameHook = [] { _exit(42); };
              RegKey key = 0;
              if (RegOpenKey(kRegCurrentUser, kRegistryProcessKey, kKeyAllAccess, &key) != kRegOk) return 1;
              (void)RegSetValue(key, "v", kRegSz, "new", 4);
              return 2;  // the hook ends the process before this
            }),
            42);
  EXPECT_EQ(ReadFile(UserStoreFile()), before);
  EXPECT_EQ(GetText(kRegCurrentUser, kRegistryProcessKey, "v"), "old");
  EXPECT_NE(ReadFile(root_ + "/config/zr/registry.tmp").find("new"), std::string::npos)
      << "the new store had been written when the process ended";

  // The dead writer's lock went with it; its temporary file is reused.
  PutText(kRegCurrentUser, kRegistryProcessKey, "v", "newer");
  EXPECT_EQ(GetText(kRegCurrentUser, kRegistryProcessKey, "v"), "newer");
  struct stat st;
  EXPECT_NE(stat((root_ + "/config/zr/registry.tmp").c_str(), &st), 0);
}

TEST_F(StoreTest, UnwritableStoreFolderDeniesChangesAndKeepsTheStore) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  PutText(kRegCurrentUser, kRegistryProcessKey, "v", "kept");
  const std::string before = ReadFile(UserStoreFile());
  const std::string folder = root_ + "/config/zr";
  ASSERT_EQ(unlink((folder + "/registry.lock").c_str()), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
  RegKey key = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryProcessKey, kKeyAllAccess, &key), kRegOk);
  EXPECT_EQ(RegSetValue(key, "v", kRegSz, "lost", 5), kRegDenied);
  RegCloseKey(key);
  chmod(folder.c_str(), 0700);
  EXPECT_EQ(ReadFile(UserStoreFile()), before);
}
}  // namespace
