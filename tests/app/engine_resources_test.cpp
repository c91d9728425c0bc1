// The engine's resource chain, the strings and configuration-token names
// read from it, its extension tables and the token-keyed preferences.
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/rsrc_fixture.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/data_space.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/printf.h"

namespace {

// A 'PTH#' list of the given path texts.
Bytes PathList(const std::vector<std::string> &texts) {
  Bytes list(4, 0);
  PutBig32(list, 0, uint32_t(texts.size()));
  for (const std::string &text : texts) {
    Path p = ParsePath(text);
    EXPECT_NE(p, nullptr) << text;
    Bytes flat(size_t(FFlattenPath(p, nullptr)));
    FFlattenPath(p, flat.data());
    FDestroyPath(&p);
    list.insert(list.end(), flat.begin(), flat.end());
    list.resize((list.size() + 3) & ~size_t(3), 0);
  }
  return list;
}

// An 'EXTL' table: the count big-endian, entries {type, 4 extension bytes}
// in the machine's order.
Bytes ExtensionTable(const std::vector<std::pair<std::string, std::string>> &entries) {
  Bytes table(4, 0);
  PutBig32(table, 0, uint32_t(entries.size()));
  for (const auto &[type, extension] : entries) {
    table.insert(table.end(), type.begin(), type.end());
    Bytes text(4, 0);
    std::memcpy(text.data(), extension.data(), extension.size());
    table.insert(table.end(), text.begin(), text.end());
  }
  return table;
}

std::string TokenName(int32 token) { return PText(GetConfigTokenName(token)); }

}  // namespace

class EngineResourcesTest : public RsrcTest {
 protected:
  void TearDown() override {
    CloseEngineResources();
    FSetExtensionTables(nullptr, nullptr);
    RsrcTest::TearDown();
  }
  MgErr OpenIn() { return OpenEngineResourcesIn(P()); }
};

TEST_F(EngineResourcesTest, WithoutTheFileTheChainStaysClosedAndLookupsFallBack) {
  ASSERT_EQ(OpenIn(), 0);
  EXPECT_EQ(EngineResChain(), 0);
  EXPECT_EQ(TokenName(251), "");
  uInt8 text[256];
  EXPECT_NE(GetAppIndString(3, text, reinterpret_cast<ConstPStr>("\x04none")), 0);
  EXPECT_EQ(PText(text), "none");
  EXPECT_NE(GetAppIndString(5, text, nullptr), 0);
  EXPECT_EQ(text[0], 0);
}

TEST_F(EngineResourcesTest, ThePathListJoinsFilesRelativeToTheFirst) {
  std::filesystem::create_directory(Native("sub"));
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("PTH#", 102, PathList({"second.rsc", "sub/third.rsc"}))
                              .Add("STR#", 11400, StringList({"firstKey", "secondKey"}))
                              .Build());
  WriteBytes("second.rsc", RsrcBuilder().Add("STR#", 501, StringList({"zero", "one", "two"})).Build());
  WriteBytes("sub/third.rsc", RsrcBuilder().Add("STR#", 505, StringList({"last"})).Build());
  ASSERT_EQ(OpenIn(), 0);
  ASSERT_NE(EngineResChain(), 0);

  EXPECT_EQ(TokenName(2), "secondKey");
  EXPECT_EQ(TokenName(99), "token99");  // past the end of the list

  // String numbers map to (list, item): 0-2 list 501, 66 list 505 item 1.
  uInt8 text[256];
  ASSERT_EQ(GetAppIndString(2, text, nullptr), 0);
  EXPECT_EQ(PText(text), "two");
  ASSERT_EQ(GetAppIndString(66, text, nullptr), 0);
  EXPECT_EQ(PText(text), "last");
  EXPECT_EQ(GetAppIndString(67, text, reinterpret_cast<ConstPStr>("\x02no")), 1);
  EXPECT_EQ(PText(text), "no");
  EXPECT_EQ(GetAppIndString(-1, text, nullptr), 1);
}

TEST_F(EngineResourcesTest, AListedFileThatIsMissingLeavesTheChainUnbuilt) {
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("PTH#", 102, PathList({"missing.rsc"}))
                              .Add("STR#", 11400, StringList({"firstKey"}))
                              .Build());
  ASSERT_EQ(OpenIn(), 0);
  EXPECT_EQ(EngineResChain(), 0);
  EXPECT_EQ(TokenName(1), "");
  // The first file was closed again: it can be replaced.
  EXPECT_EQ(std::remove(Native("zrapp.rsc").c_str()), 0);
}

TEST_F(EngineResourcesTest, ExtensionTablesComeFromTheChain) {
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("EXTL", 0, ExtensionTable({{"ZRIN", "zvi"}, {"ZRAR", "zlib"}}))
                              .Add("EXTL", 1, ExtensionTable({{"ZRCC", "ctl"}}))
                              .Build());
  ASSERT_EQ(OpenIn(), 0);
  EXPECT_EQ(CodeText(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x05" "a.zvi"))), "ZRIN");
  EXPECT_EQ(CodeText(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x06x.zlib"))), "ZRAR");
  EXPECT_EQ(CodeText(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x05" "b.ctl"))), "ZRCC");
  EXPECT_EQ(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x05" "c.txt")), 0u);
}

TEST_F(EngineResourcesTest, TokenPreferencesAreReadAndWrittenBackUnderTheirNames) {
  std::vector<std::string> names(251);
  for (size_t i = 0; i < names.size(); ++i) names[i] = "key" + std::to_string(i + 1);
  names[250] = "preallocShell";
  WriteBytes("zrapp.rsc", RsrcBuilder().Add("STR#", 11400, StringList(names)).Build());
  char saved[256];
  std::memcpy(saved, TheAppGlobals()->shortName, sizeof saved);
  std::strcpy(TheAppGlobals()->shortName, "prefs");
  Write("prefs.ini", "[prefs]\nautoPreallocate=True\npreallocShell=yes\n");
  std::string app = "app", pref = "-pref", file = Native("prefs.ini");
  char *argv[] = {app.data(), pref.data(), file.data()};
  CfgSetPrefsPath(3, argv);

  ASSERT_EQ(OpenIn(), 0);
  AutoPreallocateSetShellSetting(false);
  EXPECT_EQ(ReadWritePrefs(0), 0);
  EXPECT_EQ(AutoPreallocateEnabled(), 1);

  Write("prefs.ini", "[prefs]\n");
  EXPECT_EQ(ReadWritePrefs(1), 0);
  EXPECT_NE(Read("prefs.ini").find("preallocShell=True"), std::string::npos) << Read("prefs.ini");

  // A chain without names reads and writes nothing.
  CloseEngineResources();
  Write("prefs.ini", "[prefs]\n");
  EXPECT_EQ(ReadWritePrefs(1), 0);
  EXPECT_EQ(Read("prefs.ini"), "[prefs]\n");

  AutoPreallocateSetShellSetting(false);
  std::string none;
  char *reset[] = {app.data(), pref.data(), none.data()};
  CfgSetPrefsPath(3, reset);
  std::memcpy(TheAppGlobals()->shortName, saved, sizeof saved);
}
