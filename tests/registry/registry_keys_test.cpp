// Keys and values in one process: opening, creating, rights, the size
// protocol of reads, enumeration, deletion and the classes view.
#include <cstring>

#include "tests/registry/store_fixture.h"

using namespace platform;

namespace {
// These tests make the registry calls on one key, which the fixture creates with full rights
// before each test and closes after it. A test uses that handle, key_, or opens the same path
// again from kRegCurrentUser when it needs a handle with fewer rights. Most checks look at the
// exact result code, since callers tell a missing key from a refused one by it, and then at what
// the call left in its output arguments.
constexpr char kRegistryKeysKey[] = "Software\\Marlix\\Test";

class RegistryKeys : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A fatal failure here makes the test framework skip the test's body, so no test runs without
    // the key.
    ASSERT_EQ(RegCreateKey(kRegCurrentUser, kRegistryKeysKey, kKeyAllAccess, &key_), kRegOk);
  }
  void TearDown() override {
    // Closed before the base class tears down, the reverse of the order in SetUp.
    RegCloseKey(key_);
    StoreTest::TearDown();
  }
  RegKey key_ = 0;
};

TEST_F(RegistryKeys, CreateReportsWhetherTheKeyIsNew) {
  RegKey key = 0;
  bool created = true;
  // Neither A nor B exists yet: one call makes every missing level of the path.
  ASSERT_EQ(RegCreateKey(kRegCurrentUser, "Software\\Marlix\\Test\\A\\B", kKeyAllAccess, &key, &created), kRegOk);
  EXPECT_TRUE(created);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKey(kRegCurrentUser, "software\\MARLIX\\test\\a\\b", kKeyAllAccess, &key, &created), kRegOk);
  EXPECT_FALSE(created) << "names compare without regard to case";
  RegCloseKey(key);
}

TEST_F(RegistryKeys, OpeningAMissingKeyGivesNotFoundAndNoHandle) {
  // Starts as a number that is not 0, so the check below proves that a failed open clears the
  // handle.
  RegKey key = 12345;
  EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Software\\Marlix\\Missing", kKeyRead, &key), kRegNotFound);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(RegOpenKey(kRegCurrentUser, kRegistryKeysKey, kKeyRead, nullptr), kRegBadArgument);
}

TEST_F(RegistryKeys, PathsIgnoreEmptyComponents) {
  RegKey key = 0;
  // Leading, doubled and trailing separators are dropped here, while the store's text form refuses
  // such paths.
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, "\\Software\\\\Marlix\\Test\\", kKeyRead, &key), kRegOk);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKey(key_, "", kKeyRead, &key), kRegOk) << "an empty sub-key names the key itself";
  RegCloseKey(key);
}

TEST_F(RegistryKeys, OverlongNamesAndDataAreRefused) {
  RegKey key = 0;
  const std::string longName(kRegMaxKeyNameBytes + 1, 'k');
  EXPECT_EQ(RegCreateKey(key_, longName.c_str(), kKeyAllAccess, &key), kRegBadArgument);
  const std::string longValueName(kRegMaxValueNameBytes + 1, 'v');
  // The data is valid, a single NUL with size 1, so only the name can be the reason for the
  // refusal.
  EXPECT_EQ(RegSetValue(key_, longValueName.c_str(), kRegSz, "", 1), kRegBadArgument);
  std::vector<char> big(kRegMaxValueBytes + 1);
  EXPECT_EQ(RegSetValue(key_, "big", kRegBinary, big.data(), uint32_t(big.size())), kRegBadArgument);
  // A null pointer with a size other than 0 must be refused before anything is read through it.
  EXPECT_EQ(RegSetValue(key_, "null", kRegBinary, nullptr, 4), kRegBadArgument);
}

TEST_F(RegistryKeys, QueryFollowsTheSizeProtocol) {
  // Seven characters and the NUL make 8: the size counts the NUL, and reads report it the same
  // way.
  ASSERT_EQ(RegSetValue(key_, "Path", kRegSz, "/opt/zr", 8), kRegOk);
  uint32_t type = 0, size = 0;
  // With no buffer the call only reports type and size, so a caller can ask first and allocate
  // after.
  ASSERT_EQ(RegQueryValue(key_, "path", &type, nullptr, &size), kRegOk) << "value names ignore case";
  EXPECT_EQ(type, uint32_t(kRegSz));
  EXPECT_EQ(size, 8u);

  char buffer[16];
  memset(buffer, '#', sizeof buffer);
  // One byte short of the 8 needed. The '#' fill shows whether any part of the value was copied.
  size = 7;
  EXPECT_EQ(RegQueryValue(key_, "Path", nullptr, buffer, &size), kRegMoreData);
  EXPECT_EQ(size, 8u) << "the size needed";
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#')) << "buffer untouched";

  size = sizeof buffer;
  ASSERT_EQ(RegQueryValue(key_, "Path", nullptr, buffer, &size), kRegOk);
  EXPECT_EQ(size, 8u);
  EXPECT_STREQ(buffer, "/opt/zr");
  // The first byte after the value keeps its fill: nothing is written past the reported size.
  EXPECT_EQ(buffer[8], '#');

  // A buffer without a size gives the call no bound for its copy.
  EXPECT_EQ(RegQueryValue(key_, "Path", nullptr, buffer, nullptr), kRegBadArgument);
  EXPECT_EQ(RegQueryValue(key_, "Missing", &type, nullptr, &size), kRegNotFound);
}

TEST_F(RegistryKeys, DefaultValueHasTheEmptyName) {
  // A null name and an empty one mean the same value: it is set by one and read by the other.
  ASSERT_EQ(RegSetValue(key_, nullptr, kRegSz, "dflt", 5), kRegOk);
  EXPECT_EQ(GetText(kRegCurrentUser, kRegistryKeysKey, ""), "dflt");
  EXPECT_EQ(RegDeleteValue(key_, ""), kRegOk);
  int32_t result = 0;
  GetText(kRegCurrentUser, kRegistryKeysKey, nullptr, &result);
  EXPECT_EQ(result, kRegNotFound);
  EXPECT_EQ(RegDeleteValue(key_, ""), kRegNotFound);
}

TEST_F(RegistryKeys, RightsAreThoseTheKeyWasOpenedWith) {
  RegKey reader = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryKeysKey, kKeyRead, &reader), kRegOk);
  EXPECT_EQ(RegSetValue(reader, "v", kRegDword, "\1\0\0\0", 4), kRegDenied);
  // No value "v" exists, so kRegDenied rather than kRegNotFound shows that rights are checked
  // before the value is looked up.
  EXPECT_EQ(RegDeleteValue(reader, "v"), kRegDenied);
  RegKey child = 0;
  EXPECT_EQ(RegCreateKey(reader, "Child", kKeyAllAccess, &child), kRegDenied);
  RegCloseKey(reader);

  RegKey valuesOnly = 0;
  // The right to query values alone does not include listing sub-keys.
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryKeysKey, kKeyQueryValue, &valuesOnly), kRegOk);
  char name[32];
  uint32_t size = sizeof name;
  EXPECT_EQ(RegEnumKey(valuesOnly, 0, name, &size), kRegDenied);
  RegCloseKey(valuesOnly);

  RegKey writer = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryKeysKey, kKeySetValue, &writer), kRegOk);
  EXPECT_EQ(RegQueryValue(writer, "v", nullptr, nullptr, &size), kRegDenied);
  RegCloseKey(writer);
}

TEST_F(RegistryKeys, ClosedHandlesAreRefusedEvenWhenTheirSlotIsReused) {
  RegKey first = 0;
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryKeysKey, kKeyRead, &first), kRegOk);
  ASSERT_EQ(RegCloseKey(first), kRegOk);
  RegKey second = 0;
  // Opened right after the close, when the freed slot is free to be taken again; the new handle
  // must still differ, or the stale one would reach the new key.
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, kRegistryKeysKey, kKeyRead, &second), kRegOk);
  EXPECT_NE(first, second);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValue(first, nullptr, nullptr, nullptr, &size), kRegBadHandle);
  EXPECT_EQ(RegCloseKey(first), kRegBadHandle);
  EXPECT_EQ(RegCloseKey(second), kRegOk);
  EXPECT_EQ(RegCloseKey(0), kRegBadHandle);
  // Closing a predefined root succeeds, so callers need not treat it apart; 0 is no handle at all.
  EXPECT_EQ(RegCloseKey(kRegCurrentUser), kRegOk);
}

TEST_F(RegistryKeys, EnumerationListsKeysByNameAndValuesInOrderSet) {
  for (const char *name : {"beta", "Alpha", "gamma"}) {
    RegKey child = 0;
    ASSERT_EQ(RegCreateKey(key_, name, kKeyAllAccess, &child), kRegOk);
    RegCloseKey(child);
  }
  std::vector<std::string> keys;
  char name[64];
  uint32_t size = sizeof name;
  // The size goes in as the buffer's capacity and comes out as the name's length without the NUL.
  // It is set again each round, or a short name would leave too little room for the next.
  for (uint32_t i = 0; RegEnumKey(key_, i, name, &size) == kRegOk; ++i, size = sizeof name) {
    EXPECT_EQ(size, strlen(name));
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  size = sizeof name;
  EXPECT_EQ(RegEnumKey(key_, 3, name, &size), kRegNoMoreItems);
  size = 5;  // "Alpha" needs 6 with its NUL
  EXPECT_EQ(RegEnumKey(key_, 0, name, &size), kRegMoreData);

  ASSERT_EQ(RegSetValue(key_, "z", kRegDword, "\1\0\0\0", 4), kRegOk);
  ASSERT_EQ(RegSetValue(key_, "a", kRegBinary, "\xff", 1), kRegOk);
  // The value keeps its place and its first spelling and takes the new data, hence "z" with 2 at
  // the front below.
  ASSERT_EQ(RegSetValue(key_, "Z", kRegDword, "\2\0\0\0", 4), kRegOk);  // replaces "z" in place
  std::vector<std::string> values;
  uint32_t type = 0;
  char data[8];
  uint32_t dataSize = sizeof data;
  size = sizeof name;
  // Both sizes are in and out, so both are restored before the next call.
  for (uint32_t i = 0; RegEnumValue(key_, i, name, &size, &type, data, &dataSize) == kRegOk;
       ++i, size = sizeof name, dataSize = sizeof data) {
    // Name, type, data size and first byte. The cast keeps 0xff at 255 where char is signed.
    values.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(dataSize) + ":" +
                     std::to_string(uint8_t(data[0])));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"z:4:4:2", "a:3:1:255"}));
  // Room for 2 of the 4 bytes: the call fails and reports the size needed.
  dataSize = 2;
  size = sizeof name;
  EXPECT_EQ(RegEnumValue(key_, 0, name, &size, &type, data, &dataSize), kRegMoreData);
  EXPECT_EQ(dataSize, 4u);
}

// Unregistration deletes a tree by deleting each key's first sub-key until
// none is left: deletion refuses keys that still have sub-keys.
TEST_F(RegistryKeys, DeletingATreeGoesLeavesFirst) {
  RegKey leaf = 0;
  ASSERT_EQ(RegCreateKey(key_, "Tree\\Branch\\Leaf", kKeyAllAccess, &leaf), kRegOk);
  RegCloseKey(leaf);
  // Tree still holds Branch, so it cannot go yet.
  EXPECT_EQ(RegDeleteKey(key_, "Tree"), kRegDenied);
  EXPECT_EQ(RegDeleteKey(key_, "Tree\\Branch\\Leaf"), kRegOk);
  EXPECT_EQ(RegDeleteKey(key_, "Tree\\Branch\\Leaf"), kRegNotFound);
  EXPECT_EQ(RegDeleteKey(key_, "Tree\\Branch"), kRegOk);
  EXPECT_EQ(RegDeleteKey(key_, "tree"), kRegOk);
  RegKey gone = 0;
  EXPECT_EQ(RegOpenKey(key_, "Tree", kKeyRead, &gone), kRegNotFound);
  // An empty path names the key itself when opening, but a key cannot be deleted that way.
  EXPECT_EQ(RegDeleteKey(key_, ""), kRegBadArgument);
}

TEST_F(RegistryKeys, AHandleToADeletedKeyFindsNothing) {
  RegKey child = 0;
  ASSERT_EQ(RegCreateKey(key_, "Doomed", kKeyAllAccess, &child), kRegOk);
  ASSERT_EQ(RegDeleteKey(key_, "Doomed"), kRegOk);
  // The handle is still open, so the result is kRegNotFound and not kRegBadHandle; setting a value
  // must not bring the deleted key back.
  EXPECT_EQ(RegSetValue(child, "v", kRegSz, "", 1), kRegNotFound);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValue(child, "v", nullptr, nullptr, &size), kRegNotFound);
  RegCloseKey(child);
}

TEST_F(RegistryKeys, ClassesRootPrefersTheUsersClassesOverTheMachines) {
  PutText(kRegLocalMachine, "SOFTWARE\\Classes\\.qrb", "", "machine");
  EXPECT_EQ(GetText(kRegClassesRoot, ".QRB", ""), "machine") << "falls back to the machine's";
  RegKey key = 0;
  bool created = false;
  // Neither side has .vi, so this shows where a key made through the classes view is stored.
  ASSERT_EQ(RegCreateKey(kRegClassesRoot, ".vi\\DefaultIcon", kKeyAllAccess, &key, &created), kRegOk);
  EXPECT_TRUE(created);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Software\\Classes\\.vi\\DefaultIcon", kKeyRead, &key), kRegOk)
      << "new keys go to the user's classes";
  RegCloseKey(key);

  PutText(kRegCurrentUser, "Software\\Classes\\.qrb", "", "user");
  EXPECT_EQ(GetText(kRegClassesRoot, ".qrb", ""), "user");
  // Deletes only the user's key; the machine's, hidden until now, shows through again.
  EXPECT_EQ(RegDeleteKey(kRegClassesRoot, ".qrb"), kRegOk);
  EXPECT_EQ(GetText(kRegClassesRoot, ".qrb", ""), "machine");
}
}  // namespace
