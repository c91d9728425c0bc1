// The engine's resource chain, the strings and configuration-token names
// read from it, its extension tables and the token-keyed preferences.
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/init_main.h"
#include "manager/debug/debug_internal.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/path_list_builder.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/data_space.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/printf.h"

namespace {

// An 'EXTL' table: the count big-endian, entries {type, 4 extension bytes}
// in the machine's order.
Bytes ExtensionTable(const std::vector<std::pair<std::string, std::string>> &entries) {
  // Reserves the count, which PutBig32 then writes over these four bytes. Two entries make a table
  // of 4 + 2 * 8 = 20 bytes.
  Bytes table(4, 0);
  PutBig32(table, 0, uint32_t(entries.size()));
  for (const auto &[type, extension] : entries) {
    table.insert(table.end(), type.begin(), type.end());
    // Zeros pad a short extension: "zvi" is stored as 'z', 'v', 'i', 0. The buffer holds exactly
    // four bytes, so an extension must not be longer; the type is copied without padding, so it
    // must be exactly four characters.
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
    // The chain and the extension tables outlive a test body, also one that an ASSERT ended early.
    // Both are dropped here so that the next test starts without them.
    CloseEngineResources();
    FSetExtensionTables(nullptr, nullptr);
    RsrcTest::TearDown();
  }
  // A result of 0 does not mean that a chain exists: a missing listed file also gives 0. Tests
  // that need the chain therefore check EngineResChain() as well.
  MgErr OpenIn() { return OpenEngineResourcesIn(P()); }
};

TEST_F(EngineResourcesTest, WithoutTheFileTheStartFailsAndLookupsFallBack) {
  EXPECT_NE(OpenIn(), 0);
  EXPECT_EQ(EngineResChain(), 0);
  // Without a chain the name is empty. The made-up form "token99" in the next test comes from an
  // open chain whose list is too short.
  EXPECT_EQ(TokenName(251), "");
  uInt8 text[256];
  // The default is a Pascal string, its first byte the length 4. It is copied to the output
  // although the call reports an error.
  EXPECT_NE(GetAppIndString(3, text, reinterpret_cast<ConstPStr>("\x04none")), 0);
  EXPECT_EQ(PText(text), "none");
  // With no default the output becomes the empty Pascal string, so the "none" left by the call
  // before does not stay.
  EXPECT_NE(GetAppIndString(5, text, nullptr), 0);
  EXPECT_EQ(text[0], 0);
}

TEST_F(EngineResourcesTest, ThePathListJoinsFilesRelativeToTheFirst) {
  std::filesystem::create_directory(Native("sub"));
  // Each file holds a list the others lack: 11400 here, 501 in the second, 505 in the third. The
  // lookups below thus show that every one of the three was joined.
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("PTH#", 102, PathList({"second.rsc", "sub/third.rsc"}))
                              .Add("STR#", 11400, StringList({"firstKey", "secondKey"}))
                              .Build());
  WriteBytes("second.rsc", RsrcBuilder().Add("STR#", 501, StringList({"zero", "one", "two"})).Build());
  WriteBytes("sub/third.rsc", RsrcBuilder().Add("STR#", 505, StringList({"last"})).Build());
  ASSERT_EQ(OpenIn(), 0);
  ASSERT_NE(EngineResChain(), 0);

  // Tokens count from 1, so token 2 is the second item of list 11400.
  EXPECT_EQ(TokenName(2), "secondKey");
  EXPECT_EQ(TokenName(99), "token99");  // past the end of the list

  // String numbers map to (list, item): 0-2 list 501, 66 list 505 item 1.
  uInt8 text[256];
  // These numbers count from 0, unlike the items of a list: number 2 is the third string of list
  // 501.
  ASSERT_EQ(GetAppIndString(2, text, nullptr), 0);
  EXPECT_EQ(PText(text), "two");
  ASSERT_EQ(GetAppIndString(66, text, nullptr), 0);
  EXPECT_EQ(PText(text), "last");
  // No text in these files answers to 67, as list 505 has one string. The result is 1 and the
  // two-character default is handed out; a negative number gives 1 too.
  EXPECT_EQ(GetAppIndString(67, text, reinterpret_cast<ConstPStr>("\x02no")), 1);
  EXPECT_EQ(PText(text), "no");
  EXPECT_EQ(GetAppIndString(-1, text, nullptr), 1);
}

TEST_F(EngineResourcesTest, AListedFileThatIsMissingLeavesTheChainUnbuilt) {
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("PTH#", 102, PathList({"missing.rsc"}))
                              .Add("STR#", 11400, StringList({"firstKey"}))
                              .Build());
  // The open still succeeds, unlike one without zrapp.rsc itself. What is lost is the whole chain,
  // including the key list that the first file does hold.
  ASSERT_EQ(OpenIn(), 0);
  EXPECT_EQ(EngineResChain(), 0);
  EXPECT_EQ(TokenName(1), "");
  // The first file was closed again: it can be replaced.
  EXPECT_EQ(std::remove(Native("zrapp.rsc").c_str()), 0);
}

TEST_F(EngineResourcesTest, AChainOfOneFileIsTheFileAlone) {
  // There is no 'PTH#' 102 here: the path list is optional, and a file without one forms the chain
  // by itself.
  WriteBytes("zrapp.rsc", RsrcBuilder().Add("STR#", 11400, StringList({"onlyKey"})).Build());
  ASSERT_EQ(OpenIn(), 0);
  ASSERT_NE(EngineResChain(), 0);
  EXPECT_EQ(TokenName(1), "onlyKey");
}

// Six listed files fill the chain of seven; a seventh listed file fails the
// start with 74 after its message instead of ending the process.
TEST_F(EngineResourcesTest, SevenListedFilesAreTooMany) {
  std::vector<std::string> names;
  for (int i = 1; i <= 7; ++i) {
    names.push_back("extra" + std::to_string(i) + ".rsc");
    // Every extra file gets a list number of its own, 601 to 607, so that a lookup can tell which
    // file answered.
    WriteBytes(names.back(), RsrcBuilder().Add("STR#", 600 + i, StringList({"x"})).Build());
  }
  std::vector<std::string> six(names.begin(), names.begin() + 6);
  WriteBytes("zrapp.rsc", RsrcBuilder().Add("PTH#", 102, PathList(six)).Build());
  ASSERT_EQ(OpenIn(), 0);
  uInt8 text[256];
  // List 606 is in extra6.rsc alone, the last of the six names. With zrapp.rsc itself that makes 1
  // + 6 = 7 files.
  EXPECT_EQ(RGetIndString(EngineResChain(), text, 606, 1), 0) << "the sixth listed file is in the chain";
  CloseEngineResources();

  WriteBytes("zrapp.rsc", RsrcBuilder().Add("PTH#", 102, PathList(names)).Build());
  MgErr err = kErrNone;
  // CaptureDebugOutput hands back the text written, so the error code leaves the lambda through
  // the captured err.
  const std::string output = CaptureDebugOutput([&] { err = OpenIn(); });
  EXPECT_EQ(err, kErrBadData);
  EXPECT_NE(output.find("Too many app resource files"), std::string::npos) << output;
  EXPECT_EQ(EngineResChain(), 0);
}

namespace {
// A version record: the word, the region, a short and a long text.
Bytes VersionRecord(uint32_t word, uint16_t region = 0, const std::string &text = "7.1.5") {
  // Four bytes of version word and two of region, both big-endian, then the same text twice as a
  // Pascal string. The default text gives 6 + 2 * (1 + 5) = 18 bytes.
  Bytes record(6, 0);
  PutBig32(record, 0, word);
  record[4] = uint8_t(region >> 8);
  record[5] = uint8_t(region);
  for (int i = 0; i < 2; ++i) {
    record.push_back(uint8_t(text.size()));
    record.insert(record.end(), text.begin(), text.end());
  }
  return record;
}
}  // namespace

// A missing record or another version is fatal (1); a record shorter than
// its fields is malformed (74).
TEST_F(EngineResourcesTest, TheVersionCheckNeedsEveryRecordAndThisEnginesVersion) {
  struct Case {
    const char *name;
    int drop;        // the record left out (0: none)
    int shorten;     // the record cut to 3 bytes (0: none)
    uint32_t first;  // the word of 'vers' 1
    MgErr result;
    const char *message;
  };
  // The word's first byte is the major number and the next two hex digits the rest: 0x0715 is
  // 7.1.5, 0x0601 is 6.0.1. The second row keeps the text "7.1.5" in its record, so the 6.0.1 in
  // the message must come from the word. A missing and a short record share a message and differ
  // in the result.
  const Case cases[] = {
      {"all there", 0, 0, 0x07158001, kErrNone, ""},
      {"another version", 0, 0, 0x06018001, 1,
       "Executable version (7.1.5) doesn't match resource file (6.0.1).\nCheck your configuration."},
      {"no file version", 1, 0, 0x07158001, 1, "nofile vers"},
      {"short file version", 0, 1, 0x07158001, kErrBadData, "nofile vers"},
      {"no system version", 2, 0, 0x07158001, 1, "nosys vers"},
      {"short system version", 0, 2, 0x07158001, kErrBadData, "nosys vers"},
      {"no oldest loadable", 3, 0, 0x07158001, 1, "noOldestLoadable vers"},
      {"no oldest compatible", 4, 0, 0x07158001, 1, "noOldestCompat vers"},
      {"no language record", 5, 0, 0x07158001, 1, "no lang vers"},
      {"short language record", 0, 5, 0x07158001, kErrBadData, "no lang vers"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RsrcBuilder builder;
    for (int id = 1; id <= 5; ++id) {
      if (id == c.drop) continue;
      // Record 1 alone carries the word under test. The others hold 0x04000000, and the first row
      // passes with them, so they need not equal the engine's version.
      Bytes record = VersionRecord(id == 1 ? c.first : 0x04000000);
      // Three bytes end inside the version word, before the region and the texts.
      if (id == c.shorten) record.resize(3);
      builder.Add("vers", id, record);
    }
    WriteBytes("zrapp.rsc", builder.Build());
    // Opening does not judge the versions: it succeeds in every row, and the failure comes from
    // CheckEngineVersions.
    ASSERT_EQ(OpenIn(), 0);
    MgErr err = kErrNone;
    const std::string output = CaptureDebugOutput([&] { err = CheckEngineVersions(); });
    EXPECT_EQ(err, c.result);
    if (c.message[0]) {
      EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    // Each round writes zrapp.rsc anew, so the chain of this round is closed first; TearDown would
    // come only after the last one.
    CloseEngineResources();
  }
}

// Record 1 is present in the first file, yet the check looks in the chain, which is missing. It
// therefore reports the record as absent (1), not as malformed, and a start that passed the open
// stops here.
TEST_F(EngineResourcesTest, AChainLeftUnbuiltFailsTheVersionCheck) {
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("PTH#", 102, PathList({"missing.rsc"}))
                              .Add("vers", 1, VersionRecord(0x07158001))
                              .Build());
  ASSERT_EQ(OpenIn(), 0);
  MgErr err = kErrNone;
  const std::string output = CaptureDebugOutput([&] { err = CheckEngineVersions(); });
  EXPECT_EQ(err, 1);
  EXPECT_NE(output.find("nofile vers"), std::string::npos) << output;
}

TEST_F(EngineResourcesTest, ExtensionTablesComeFromTheChain) {
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("EXTL", 0, ExtensionTable({{"ZRIN", "zvi"}, {"ZRAR", "zlib"}}))
                              .Add("EXTL", 1, ExtensionTable({{"ZRCC", "ctl"}}))
                              .Build());
  ASSERT_EQ(OpenIn(), 0);
  // The literal is split after the length byte because 'a' is a hex digit: "\x05a" would be one
  // escape, 0x5A. The 'b' and 'c' below need the same, while the 'x' of "x.zlib" ends the escape
  // by itself. Opening the chain was enough to put both tables in force; ZRCC comes from table 1.
  EXPECT_EQ(CodeText(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x05" "a.zvi"))), "ZRIN");
  EXPECT_EQ(CodeText(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x06x.zlib"))), "ZRAR");
  EXPECT_EQ(CodeText(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x05" "b.ctl"))), "ZRCC");
  EXPECT_EQ(PStrHasRezExt(reinterpret_cast<ConstPStr>("\x05" "c.txt")), 0u);
}

TEST_F(EngineResourcesTest, TokenPreferencesAreReadAndWrittenBackUnderTheirNames) {
  // Tokens count from 1, so names[250] is token 251. The other names fill the places before it.
  std::vector<std::string> names(251);
  for (size_t i = 0; i < names.size(); ++i) names[i] = "key" + std::to_string(i + 1);
  names[250] = "preallocShell";
  WriteBytes("zrapp.rsc", RsrcBuilder().Add("STR#", 11400, StringList(names)).Build());
  // The short name is global state: it is set to match the [prefs] section for this test, and the
  // saved bytes are put back at the end.
  char saved[256];
  std::memcpy(saved, TheAppGlobals()->shortName, sizeof saved);
  std::strcpy(TheAppGlobals()->shortName, "prefs");
  Write("prefs.ini", "[prefs]\nautoPreallocate=True\npreallocShell=yes\n");
  std::string app = "app", pref = "-pref", file = Native("prefs.ini");
  char *argv[] = {app.data(), pref.data(), file.data()};
  CfgSetPrefsPath(3, argv);

  ASSERT_EQ(OpenIn(), 0);
  // Switched off first, so that the 1 read back below must come from the file, where "yes" counts
  // as true.
  AutoPreallocateSetShellSetting(false);
  EXPECT_EQ(ReadWritePrefs(0), 0);
  EXPECT_EQ(AutoPreallocateEnabled(), 1);

  // The key is taken out of the file while the setting stays on in memory. Writing must add it
  // again, spelled "True".
  Write("prefs.ini", "[prefs]\n");
  EXPECT_EQ(ReadWritePrefs(1), 0);
  EXPECT_NE(Read("prefs.ini").find("preallocShell=True"), std::string::npos) << Read("prefs.ini");
  // A file that holds every value already is not rewritten: its own
  // spelling of the value stays.
  Write("prefs.ini", "[prefs]\npreallocShell=yes\n");
  EXPECT_EQ(ReadWritePrefs(1), 0);
  EXPECT_EQ(Read("prefs.ini"), "[prefs]\npreallocShell=yes\n");

  // A chain without names reads and writes nothing.
  CloseEngineResources();
  Write("prefs.ini", "[prefs]\n");
  EXPECT_EQ(ReadWritePrefs(1), 0);
  EXPECT_EQ(Read("prefs.ini"), "[prefs]\n");

  // The setting, the preferences path and the short name are not restored by TearDown, so the test
  // resets them itself.
  AutoPreallocateSetShellSetting(false);
  std::string none;
  char *reset[] = {app.data(), pref.data(), none.data()};
  CfgSetPrefsPath(3, reset);
  std::memcpy(TheAppGlobals()->shortName, saved, sizeof saved);
}

// The diagnostics' report formats and the memory manager's messages come
// from string lists 11502 and 10000 of the chain; a list shorter than its
// manager reads is not installed, so no index falls on another text.
TEST_F(EngineResourcesTest, ManagerTextsComeFromTheChainWhenWhole) {
  // Indexes count from 0. ReportFormat answers null while no formats are installed, which is shown
  // as "(none)" so that the checks can compare plain strings.
  const auto formatText = [](int32 index) {
    ConstPStr format = dbg::ReportFormat(index);
    return format ? PText(format) : std::string("(none)");
  };
  // String list 11502 as stored, written by hand: the count (big-endian
  // 16 bits), then the four Pascal strings.
  const Bytes formats = {0x00, 0x04, 9,   'e', 'r', 'r', 'o', 'r', ' ', '%', 'l', 'd', 6,   'a',
                         's',  's',  'e', 'r', 't', 10,  'w', 'a', 'r', 'n', 'i', 'n', 'g', ' ',
                         '%',  's',  8,   'f', 'a', 't', 'a', 'l', ' ', '%', 's'};
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("STR#", 11502, formats)
                              .Add("STR#", 10000, StringList({"m0", "m1", "m2", "m3", "m4", "memory five"}))
                              .Build());
  ASSERT_EQ(OpenIn(), 0);
  ASSERT_EQ(InstallManagerTexts(), 0);
  EXPECT_EQ(formatText(0), "error %ld");
  EXPECT_EQ(formatText(3), "fatal %s");
  MemFullNote(1, 0);
  // Message 5 is the sixth string of list 10000, counted from 0, so "memory five" shows that the
  // index is not shifted.
  const std::string report = CaptureDebugOutput([] { MemFullReport(5, 2); });
  EXPECT_NE(report.find("memory five"), std::string::npos) << report;
  DisposeManagerTexts();
  // The chain is still open here, yet the format is gone: formats are answered from what was
  // installed, not looked up in the chain at each call.
  EXPECT_EQ(formatText(0), "(none)");
  CloseEngineResources();

  // Both lists are now too short: three formats where the first round had four, and one memory
  // message.
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("STR#", 11502, StringList({"error %ld", "assert", "warning %s"}))
                              .Add("STR#", 10000, StringList({"m0"}))
                              .Build());
  ASSERT_EQ(OpenIn(), 0);
  // A short list is no error for the installation. It is left out as a whole, so even index 0,
  // which the list does hold, gives no format.
  ASSERT_EQ(InstallManagerTexts(), 0);
  EXPECT_EQ(formatText(0), "(none)");
  MemFullNote(1, 0);
  const std::string builtIn = CaptureDebugOutput([] { MemFullReport(5, 2); });
  // With list 10000 refused, the report falls back to the memory manager's built-in wording.
  EXPECT_NE(builtIn.find("-Not enough memory to complete this operation."), std::string::npos) << builtIn;
  DisposeManagerTexts();
}
