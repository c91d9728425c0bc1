// The store's file is read again only when it changed: a change made by
// another program or process is seen on the next read, the engine's own
// changes read back at once, and keys made or listed in reverse order of
// their names enumerate in order of their names. Before each read that
// matters the store's time is put back, so that the store is kept.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/registry/store_fixture.h"
#include "tests/support/outside_change.h"

using namespace platform;

namespace {
constexpr char kKey[] = "Software\\Marlix\\Cache";

// The names of the key's sub-keys, in the order of enumeration.
std::vector<std::string> SubKeys(RegKey root, const std::string &path) {
  std::vector<std::string> names;
  RegKey key = 0;
  if (RegOpenKey(root, path.c_str(), kKeyRead, &key) != kRegOk) return {"<cannot open " + path + ">"};
  char name[kRegMaxKeyNameBytes + 1];
  uint32_t size = sizeof name;
  for (uint32_t i = 0; RegEnumKey(key, i, name, &size) == kRegOk; ++i, size = sizeof name) names.push_back(name);
  RegCloseKey(key);
  return names;
}

class RegistryCache : public StoreTest {
 protected:
  // The store's time put back and a value read, which keeps the store.
  void ReadAndKeep(const std::string &expected) {
    BackdateFile(UserStoreFile());
    ASSERT_EQ(GetText(kRegCurrentUser, kKey, "v"), expected);
  }
};

TEST_F(RegistryCache, AChangeByAnotherProgramIsSeenOnTheNextRead) {
  for (const NamedOutsideChange &change : EveryOutsideChange()) {
    SCOPED_TRACE(change.name);
    PutText(kRegCurrentUser, kKey, "v", "old value");
    ReadAndKeep("old value");
    const std::string newer = change.how == OutsideChange::kResizeKeepingTimes ? "newer value" : "new value";
    std::string text = ReadFile(UserStoreFile());
    text.replace(text.find("old value"), strlen("old value"), newer);
    ChangeFromOutside(UserStoreFile(), text, change.how);
    EXPECT_EQ(GetText(kRegCurrentUser, kKey, "v"), newer);
  }
}

TEST_F(RegistryCache, ChangesThroughTheCallsReadBackAtOnce) {
  PutText(kRegCurrentUser, kKey, "v", "old value");
  const struct {
    const char *what;
    std::function<void()> change;
    std::function<void()> check;
  } steps[] = {
      {"a value set", [] { PutText(kRegCurrentUser, kKey, "v", "new value"); },
       [] { EXPECT_EQ(GetText(kRegCurrentUser, kKey, "v"), "new value"); }},
      {"a value set by another process",
       [] {
         const pid_t pid = fork();
         if (pid == 0) {
           RegKey key = 0;
           _exit(RegOpenKey(kRegCurrentUser, kKey, kKeySetValue, &key) == kRegOk &&
                         RegSetValue(key, "v", kRegSz, "other's", 8) == kRegOk
                     ? 0
                     : 1);
         }
         int status = -1;
         ASSERT_EQ(waitpid(pid, &status, 0), pid);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
       },
       [] { EXPECT_EQ(GetText(kRegCurrentUser, kKey, "v"), "other's"); }},
      {"a key created",
       [] {
         RegKey child = 0;
         ASSERT_EQ(RegCreateKey(kRegCurrentUser, "Software\\Marlix\\Cache\\Child", kKeyAllAccess, &child), kRegOk);
         RegCloseKey(child);
       },
       [] { EXPECT_EQ(SubKeys(kRegCurrentUser, kKey), std::vector<std::string>{"Child"}); }},
      {"a key deleted", [] { ASSERT_EQ(RegDeleteKey(kRegCurrentUser, "Software\\Marlix\\Cache\\child"), kRegOk); },
       [] { EXPECT_EQ(SubKeys(kRegCurrentUser, kKey), std::vector<std::string>{}); }},
      {"a value deleted",
       [] {
         RegKey key = 0;
         ASSERT_EQ(RegOpenKey(kRegCurrentUser, kKey, kKeySetValue, &key), kRegOk);
         EXPECT_EQ(RegDeleteValue(key, "v"), kRegOk);
         RegCloseKey(key);
       },
       [] {
         int32_t result = kRegOk;
         GetText(kRegCurrentUser, kKey, "v", &result);
         EXPECT_EQ(result, kRegNotFound);
       }},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    BackdateFile(UserStoreFile());
    EXPECT_EQ(SubKeys(kRegCurrentUser, "Software\\Marlix").size(), 1u);  // a read, which keeps the store
    step.change();
    step.check();
  }
}

// Names of mixed case whose order is that of their numbers.
std::string SiblingName(int number) {
  char name[16];
  snprintf(name, sizeof name, number % 2 ? "Key%03d" : "key%03d", number);
  return name;
}

TEST_F(RegistryCache, KeysMadeInReverseOrderEnumerateInOrderOfNames) {
  constexpr int kKeys = 40;
  std::vector<std::string> inOrder;
  for (int i = 0; i < kKeys; ++i) inOrder.push_back(SiblingName(i));

  for (int i = kKeys - 1; i >= 0; --i) {
    RegKey key = 0;
    ASSERT_EQ(RegCreateKey(kRegCurrentUser, (std::string(kKey) + "\\" + SiblingName(i)).c_str(), kKeyAllAccess, &key),
              kRegOk);
    RegCloseKey(key);
  }
  EXPECT_EQ(SubKeys(kRegCurrentUser, kKey), inOrder) << "made through the calls";

  std::string text = "ZR registry 1\n";
  for (int i = kKeys - 1; i >= 0; --i) text += "[SOFTWARE\\Marlix\\Cache\\" + SiblingName(i) + "]\n";
  std::filesystem::create_directories(root_ + "/machine");
  WriteFile(MachineStoreFile(), text);
  BackdateFile(MachineStoreFile());
  EXPECT_EQ(SubKeys(kRegLocalMachine, "SOFTWARE\\Marlix\\Cache"), inOrder) << "listed so in the file";
  EXPECT_EQ(SubKeys(kRegLocalMachine, "SOFTWARE\\Marlix\\Cache"), inOrder) << "read again from the kept store";
}
}  // namespace
