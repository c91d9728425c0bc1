// The open of the datalog access dialogs: a datalog of an older form is
// converted only once the alert made of engine strings 701/8 and 701/12 is
// accepted or the "silentDatalogConvert" key says so; a refusal or a
// missing string leaves the old file as it was, closed, and no refnum.
#include <gtest/gtest.h>

#include "fixtures/rsrc_builder.h"
#include "tests/exec/files/datalog_fixture.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/editor.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"
#include "zr/resources.h"
#include "zr/ui_proc_post.h"

namespace {
// {I32, Boolean}: a version-2 file stores the Boolean as a 16-bit word, a
// current one as a byte, so the old file needs converting.
tdb::Desc DatalogDialogOpenBoolDesc() { return tdb::Cluster({tdb::Scalar(0x03), tdb::Scalar(0x21)}); }
tdb::Bytes DatalogDialogOpenOldRecord(int32 n, bool b) { return flat::Builder().I32(n).U16(b ? 0x8000 : 0).Done(); }
tdb::Bytes DatalogDialogOpenNewRecord(int32 n, bool b) { return flat::Builder().I32(n).U8(b ? 1 : 0).Done(); }
// The last argument is the version word: 2 marks the old layout, with 6 bytes per record, while
// NewFile leaves it out and gets the builder's default version, with 5 bytes per record.
tdb::Bytes OldFile() { return dlb::FixedLog(DatalogDialogOpenBoolDesc().Stored(), {DatalogDialogOpenOldRecord(1, true), DatalogDialogOpenOldRecord(2, false)}, 2); }
tdb::Bytes NewFile() { return dlb::FixedLog(DatalogDialogOpenBoolDesc().Stored(), {DatalogDialogOpenNewRecord(1, true), DatalogDialogOpenNewRecord(2, false)}); }

// A Pascal-string list resource: the count (big-endian), then the items.
Bytes StringList(const std::vector<std::string> &items) {
  // The braces put two bytes in front, high byte first: twelve items give 0x00, 0x0C.
  std::string list{char(items.size() >> 8), char(items.size() & 0xFF)};
  // One byte holds the length, so an item must stay below 256 characters; an empty item is a lone
  // zero byte.
  for (const std::string &item : items) list += char(item.size()) + item;
  return BytesOf(list);
}

// Each test sets up the engine strings, the configuration and the scripted alert answer before it
// calls DatalogOpen, since the open's decision depends on all three.
class DatalogDialogOpenTest : public DatalogTest {
 protected:
  void SetUp() override {
    DatalogTest::SetUp();
    ASSERT_EQ(RMgrInit(), kErrNone);
    DlgScriptReset();
  }
  void TearDown() override {
    // Refnums stay listed after a test closes them, so the check skips those; what is left to
    // close here is one a failed assertion abandoned.
    for (FileRefNum r : refnums_) {
      if (FIsARefNum(r)) {
        EXPECT_EQ(RTFileClose(r), kErrNone);
      }
    }
    CloseEngineResources();
    UsePrefs("");
    DlgScriptReset();
    DatalogTest::TearDown();
  }
  // The engine's resource file, with the prompt's strings or without them.
  void EngineStrings(bool withPrompt) {
    // String numbers count from 1, hence the minus 1 below, and twelve items are enough to reach
    // string 12.
    std::vector<std::string> items(12);
    items[kDatalogPromptMessage - 1] = "Convert %p?";
    items[kDatalogPromptButton - 1] = "Convert";
    // An existing folder is no error for create_directory, so a test may call this once per case.
    std::filesystem::create_directory(Native("engine"));
    // Without the prompt the same list is stored under number 1: the resource file still opens,
    // and only the lookup of the prompt's list can fail.
    const Bytes file = RsrcBuilder().Add("STR#", withPrompt ? kDatalogPromptList : 1, StringList(items)).Build();
    Write("engine/zrapp.rsc", std::string(file.begin(), file.end()));
    // The file of the preceding case may still be open, so it is closed before the rewritten one
    // is opened.
    CloseEngineResources();
    ASSERT_EQ(OpenEngineResourcesIn(P("engine")), kErrNone);
  }
  // The configuration file, read under the application's section.
  void UseConfig(const std::string &lines) {
    Write("dialog.ini", "[" + std::string(TheAppGlobals()->shortName) + "]\n" + lines);
    UsePrefs(Native("dialog.ini"));
  }
  static void UsePrefs(const std::string &path) {
    std::string app = "dialog", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  // True when nobody holds the file open (an open that denies all others
  // is admitted).
  bool Closed(const std::string &name) {
    // Any failed open counts as not closed, that of a missing file included.
    File f = nullptr;
    if (FMOpen(&f, P(name), kAccessRead, kDenyAll) != kErrNone) return false;
    EXPECT_EQ(FMClose(f), kErrNone);
    return true;
  }
  std::vector<FileRefNum> refnums_;
};

// Every case starts from a fresh version-2 file and checks three things together: the answer,
// whether the alert took the scripted reply, and the bytes left on disk.
TEST_F(DatalogDialogOpenTest, AnOlderDatalogIsConvertedOnlyWhenAccepted) {
  const TypeDesc *type = Keep(DatalogDialogOpenBoolDesc().Native());
  const struct {
    const char *what;
    bool strings;
    const char *config;
    // 0 is a real answer, the second button, so "none" needs a value of its own.
    int32 alertAnswer;  // -1: none scripted
    MgErr answer;
    bool converted, alertUsed;
  } cases[] = {
      {"the key converts without asking", true, "silentDatalogConvert=True\n", 0, kErrNone, true, false},
      {"the first button converts", true, "silentDatalogConvert=False\n", 1, kErrNone, true, true},
      {"the second button refuses", true, "", 0, kErrCancelled, false, true},
      {"no answer is a refusal", true, "", -1, kErrCancelled, false, false},
      {"a missing string ends the open", false, "silentDatalogConvert=True\n", 1, kErrNoSuchRes, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // EngineStrings asserts inside a helper, which ends only the helper; this wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(EngineStrings(c.strings));
    UseConfig(c.config);
    // Starting from an empty script matters for the case with -1, which must meet no answer at
    // all.
    DlgScriptReset();
    if (c.alertAnswer >= 0) DlgScriptAlertAnswer(c.alertAnswer);
    WriteBytes("old.log", OldFile());
    // 77 is neither 0 nor a refnum from the open, so finding 0 after a refusal proves that the
    // open wrote it.
    FileRefNum r = 77;
    EXPECT_EQ(DatalogOpen(P("old.log"), kAccessReadWrite, kDenyNone, type, &r), c.answer);
    // -7 comes back when no answer is left. With the key set, the scripted 0 is still there, so 0
    // == -7 is false and matches alertUsed; with none scripted, -7 comes back although no alert
    // took anything, which the second half of the condition allows for.
    EXPECT_EQ(DlgScriptTakeAlertAnswer(-7) == -7, c.alertUsed || c.alertAnswer < 0) << "the alert was asked or not";
    if (c.converted) {
      ASSERT_TRUE(FIsARefNum(r));
      // Listed before the checks that follow, so TearDown can close it if the test stops early.
      refnums_.push_back(r);
      EXPECT_EQ(FileRefNumRecord(r)->currentRecord, 0);
      EXPECT_EQ(RTFileClose(r), kErrNone);
      EXPECT_EQ(ReadBytes("old.log"), NewFile());
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(ReadBytes("old.log"), OldFile()) << "the old file is untouched";
      EXPECT_TRUE(Closed("old.log")) << "and closed";
    }
  }
}

// An accepting answer is scripted for every case, and no case may use it up: neither a file that
// needs no conversion nor a refused one leads to a question.
TEST_F(DatalogDialogOpenTest, OpensWithoutAskingOrRefusesAsTheFilePrimitiveDoes) {
  ASSERT_NO_FATAL_FAILURE(EngineStrings(true));
  UseConfig("");
  const TypeDesc *type = Keep(DatalogDialogOpenBoolDesc().Native());
  WriteBytes("new.log", NewFile());
  // Version 1 answers kErrNotDatalog here, whereas DatalogConvert itself answers kErrDatalogTooOld
  // for it.
  WriteBytes("v1.log", dlb::FixedLog(DatalogDialogOpenBoolDesc().Stored(), {DatalogDialogOpenNewRecord(1, true)}, 1));
  Write("bytes.txt", "plain bytes");
  const struct {
    const char *what;
    std::string name;
    int16 access, deny;
    // A null type opens the file as a byte stream, so plain text passes without being a datalog.
    const TypeDesc *type;
    MgErr answer;
  } cases[] = {
      {"a current datalog", "new.log", kAccessReadWrite, kDenyNone, type, kErrNone},
      {"a byte stream", "bytes.txt", kAccessRead, kDenyNone, nullptr, kErrNone},
      {"version 1 is not a datalog", "v1.log", kAccessReadWrite, kDenyNone, type, kErrNotDatalog},
      {"a missing file", "none.log", kAccessReadWrite, kDenyNone, type, kErrNotFound},
      {"access beyond 3", "new.log", 4, kDenyNone, type, kErrArg},
      {"deny beyond 2", "new.log", kAccessRead, 3, type, kErrArg},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DlgScriptAlertAnswer(1);
    FileRefNum r = 77;
    EXPECT_EQ(DatalogOpen(P(c.name), c.access, c.deny, c.type, &r), c.answer);
    // Had the alert been asked, it would have taken the 1 and -7 would come back.
    EXPECT_EQ(DlgScriptTakeAlertAnswer(-7), 1) << "no alert";
    if (c.answer == kErrNone) {
      ASSERT_TRUE(FIsARefNum(r));
      refnums_.push_back(r);
      EXPECT_EQ(RTFileClose(r), kErrNone);
    } else {
      EXPECT_EQ(r, 0);
    }
  }
  EXPECT_EQ(ReadBytes("new.log"), NewFile());
  EXPECT_TRUE(Closed("v1.log"));
  FileRefNum r = 0;
  // The path and type are good, so only the missing place for the refnum can be refused; the next
  // call does the same for a missing path.
  EXPECT_EQ(DatalogOpen(P("new.log"), kAccessRead, kDenyNone, type, nullptr), kErrArg);
  EXPECT_EQ(DatalogOpen(nullptr, kAccessRead, kDenyNone, type, &r), kErrArg);
}
}  // namespace
