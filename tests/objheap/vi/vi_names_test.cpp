// Names made from VI names (instance names, saved-copy names), window
// titles, the code segments kept in a resource file and the load and save
// failure alert.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/debug_capture.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/support.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {

// A Pascal string keeps its length in byte 0 and has no terminator, so the text is built from that
// count. A stale length byte would therefore show up as stray characters in a comparison.
std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// The result is a vector returned by value, so a pointer from PS(...).data() lives only until the
// end of the full expression. It may be passed straight into a call, as the tests do, but must not
// be kept in a variable.
std::vector<uInt8> PS(const std::string &text) { return PStrOf(text); }

// A Pascal string's stored bytes: the length, then the characters.
Bytes PBytes(const std::string &text) {
  // The length is narrowed to one byte, so a text over 255 characters would get a wrapped length.
  // The one caller passes a short format string.
  Bytes bytes(1, uInt8(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// ---------------------------------------------------------------------
// Instance names: no VI needed.

TEST(InstanceName, FilterNumberTwelveIsWrittenAndReadBack) {
  // 256 bytes hold the largest Pascal string: one length byte and 255 characters.
  uInt8 out[256];
  ASSERT_EQ(EncodeInstanceName(PS("Filter.vi").data(), 12, out), kErrNone);
  // The title is "Instance ", the number right-aligned in 11 columns, the name's length in 3
  // columns, the name, then " .vi". The stored 9 is the length of "Filter.vi", and it is what lets
  // the decoder separate the name's own extension from the suffix.
  EXPECT_EQ(Text(out), "Instance          12  9Filter.vi .vi");
  uInt8 name[256];
  int32 number = 0;
  ASSERT_EQ(DecodeInstanceName(out, name, &number), 1);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(Text(name), "Filter.vi");
}

TEST(InstanceName, LongestNameFillsTheTitleAndTheNextIsRefused) {
  uInt8 out[256];
  // 27 characters of fixed text leave 228 for the name.
  const std::string longest(228, 'n');
  // The fixed text is 9 + 11 + 3 characters before the name and 4 after it, and 27 + 228 = 255 is
  // the most a length byte can state. The largest int32 has 10 digits and still fits its 11
  // columns.
  ASSERT_EQ(EncodeInstanceName(PS(longest).data(), 2147483647, out), kErrNone);
  EXPECT_EQ(out[0], 255);
  uInt8 name[256];
  int32 number = 0;
  ASSERT_EQ(DecodeInstanceName(out, name, &number), 1);
  EXPECT_EQ(number, 2147483647);
  EXPECT_EQ(Text(name), longest);

  // The fault guarded: a 229-character name used to be cut at 255, losing
  // the end of the name and the suffix that the length field promises.
  out[0] = 7;
  EXPECT_EQ(EncodeInstanceName(PS(std::string(229, 'n')).data(), 1, out), kErrArg);
  // One more character would need 27 + 229 = 256. The 7 planted in the length byte beforehand
  // shows that a refusal actively empties the output rather than leaving it untouched.
  EXPECT_EQ(out[0], 0);
}

// The decoder rejects the number 0, a signed number and a name length of 0. If the encoder let
// them through, it would produce titles that cannot be read back.
TEST(InstanceName, EncodeRefusesWhatDecodeWouldRefuse) {
  uInt8 out[256];
  EXPECT_EQ(EncodeInstanceName(PS("Filter.vi").data(), 0, out), kErrArg) << "number 0";
  EXPECT_EQ(EncodeInstanceName(PS("Filter.vi").data(), -3, out), kErrArg) << "negative number";
  EXPECT_EQ(EncodeInstanceName(PS("").data(), 4, out), kErrArg) << "empty name";
}

TEST(InstanceName, DecodeAcceptsOnlyWellFormedTitles) {
  struct Case {
    const char *what;
    std::string title;
    bool ok;
    int32 number;
    std::string name;
  };
  // The rows keep the field columns exact: the number ends at character 20, the length at
  // character 23 and the name starts at 24. A space added or lost in a title shifts the fields,
  // and the row would then fail for a reason other than the one it names.
  const Case cases[] = {
      {"well formed", "Instance           3  4abcd .vi", true, 3, "abcd"},
      {"prefix in other case", "INSTANCE           3  4abcd .vi", true, 3, "abcd"},
      {"no suffix needed", "Instance           3  4abcd", true, 3, "abcd"},
      {"number 0", "Instance           0  4abcd .vi", false, 0, ""},
      {"length 0", "Instance           3  0abcd .vi", false, 0, ""},
      {"number field blank", "Instance              4abcd .vi", false, 0, ""},
      {"sign in number", "Instance          -3  4abcd .vi", false, 0, ""},
      {"letter in length", "Instance           3 x4abcd .vi", false, 0, ""},
      {"number past 32 bits", "Instance 99999999999  4abcd .vi", false, 0, ""},
      // The fault guarded: the stored length was trusted, copying bytes
      // from past the title.
      {"length past the title", "Instance           3 99abcd .vi", false, 0, ""},
      {"other prefix", "Instancf           3  4abcd .vi", false, 0, ""},
      {"too short for the fields", "Instance  3", false, 0, ""},
      {"empty", "", false, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uInt8 name[256] = {0};
    // The preset -1 is no number a title can carry, so finding it again after a refusal proves
    // that the decoder did not store a partial result.
    int32 number = -1;
    EXPECT_EQ(DecodeInstanceName(PS(c.title).data(), name, &number), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(Text(name), c.name);
    } else {
      EXPECT_EQ(number, -1) << "number left alone";
    }
  }
}

// ---------------------------------------------------------------------
// What needs VIs, resource files and windows.

class VINamesTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    ASSERT_EQ(InitLinker(), kErrNone);  // VIs publish themselves
    // The type heap may still be there from an earlier test in the same process, so it is set up
    // only when absent.
    if (!TheTypeHeap()) {
      ASSERT_EQ(InitTypeManager(), kErrNone);
    }
    ASSERT_EQ(OccurInit(), kErrNone);
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    // The extension table the application shell installs: ".vi" is a VI.
    UHandle table = AZNewHClr(4 + 8);
    ASSERT_NE(table, nullptr);
    const int32 count = 1;
    const uInt32 vi = kResTypeVI;
    // The table is a 4-byte entry count followed by 8-byte entries, each a 4-byte type code and a
    // 4-byte extension padded with zeros, without the dot. One entry makes 4 + 8 = 12 bytes.
    std::memcpy(*table, &count, 4);
    std::memcpy(*table + 4, &vi, 4);
    std::memcpy(*table + 8, "vi\0\0", 4);
    FSetExtensionTables(table, nullptr);
  }
  void TearDown() override {
    // The VIs go first, while the window system and the extension table that SetUp installed are
    // still in place.
    for (VI *vi : made_) DisposeInstrument(vi, 1);
    FDisposeExtensionTables();
    WTermWindowSystem();
    CloseEngineResources();
    RsrcTest::TearDown();
  }
  VI *Make(const std::string &name) {
    VI *vi = NewVICore(kVIKindUnlisted, PS(name).data(), -1, 0);
    // A function that returns a value cannot use the ASSERT macros, so a failure is only recorded
    // here and the null comes back. Tests check the result themselves before using it. A VI that
    // was made belongs to the fixture, and a test must not dispose it.
    EXPECT_NE(vi, nullptr);
    if (vi) made_.push_back(vi);
    return vi;
  }
  // A resource file to write into, open read-write.
  ResRefnum NewFile() {
    EXPECT_EQ(RCreateFile(P("temp.rsc"), 1, Code("ZORL"), Code("ZRRS"), 0), kErrNone);
    return Open("temp.rsc", 0);
  }
  // The new handle belongs to the caller, who either disposes it or hands it over, for instance to
  // a resource file.
  UHandle HandleOf(const std::string &text) {
    UHandle h = nullptr;
    EXPECT_EQ(AZNewHandleFromPtr(text.data(), &h, int32(text.size())), kErrNone);
    return h;
  }
  // A failed ASSERT in here leaves only this helper, not the test that called it.
  void UseEngineResources(const RsrcBuilder &builder) {
    WriteBytes("zrapp.rsc", builder.Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  }

 private:
  std::vector<VI *> made_;
};

// The limit of 245 covers the 8-character prefix "Saved   " as well. With it, 246 x's lose their
// extension and are cut to 245 - 8 = 237; without it, 247 x's are cut to 245.
TEST_F(VINamesTest, SavedCopyNameDropsTheExtensionAndIsCutTo245) {
  struct Case {
    const char *what;
    std::string name;
    bool prefix;
    std::string want;
  };
  const std::string long246(246, 'x');
  const Case cases[] = {
      {"with prefix", "Filter.vi", true, "Saved   Filter"},
      {"without prefix", "Filter.vi", false, "Filter"},
      {"other extension kept", "Filter.ctl", true, "Saved   Filter.ctl"},
      {"long name cut", long246 + ".vi", true, "Saved   " + long246.substr(0, 245 - 8)},
      {"long name cut without prefix", long246 + "x.vi", false, long246.substr(0, 245)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = Make(c.name);
    ASSERT_NE(vi, nullptr);
    uInt8 out[256];
    MakeSavedCopyName(vi, out, c.prefix);
    EXPECT_EQ(Text(out), c.want);
  }
}

TEST_F(VINamesTest, CodeSegmentIsWrittenAsThreeResources) {
  const ResRefnum file = NewFile();
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copies" : "handles handed over");
    // Both rounds write to the same file, so each needs its own id: adding under a used one fails.
    const int32 id = copy ? 5 : 6;
    UHandle code = HandleOf("code bytes");
    UHandle links = HandleOf("links");
    ASSERT_EQ(SaveCodeResources(code, links, id, PS("seg").data(), file, copy), kErrNone);
    EXPECT_EQ(Get(file, "PLAT", id), BytesOf("i386"));
    EXPECT_EQ(Get(file, "ZRSB", id), BytesOf("code bytes"));
    EXPECT_EQ(Get(file, "LIsb", id), BytesOf("links"));
    UHandle got = nullptr;
    ASSERT_EQ(RGet(file, Code("ZRSB"), id, &got), kErrNone);
    int32 gotId = 0;
    uInt32 type = 0;
    uInt8 name[256];
    ASSERT_EQ(RGetInfo(got, &gotId, &type, name), kErrNone);
    EXPECT_EQ(Text(name), "seg");
    if (copy) {
      EXPECT_NE(got, code) << "a copy went into the file";
      EXPECT_EQ(HandleBytes(code), BytesOf("code bytes"));
      // With copies the two handles still belong to the test. In the other round the file holds
      // the very handles passed in, so disposing them here would free memory the file still refers
      // to.
      AZDisposeHandle(code);
      AZDisposeHandle(links);
    } else {
      EXPECT_EQ(got, code) << "the handle itself went into the file";
    }
  }
}

TEST_F(VINamesTest, NullCodeIsRefusedAndAnAddErrorIsReturned) {
  const ResRefnum file = NewFile();
  UHandle links = HandleOf("links");
  MgErr err = kErrNone;
  const std::string log =
      CaptureDebugOutput([&] { err = SaveCodeResources(nullptr, links, 1, nullptr, file, 1); });
  EXPECT_EQ(err, kErrArg);
  EXPECT_NE(log.find("NULL subr"), std::string::npos) << log;
  UHandle got = nullptr;
  EXPECT_EQ(RGet(file, Code("PLAT"), 1, &got), kErrNoSuchRes) << "nothing added";
  // The call asked for copies and was refused, so the handle is still the test's to dispose.
  AZDisposeHandle(links);

  // An id already used: the first add fails and its error comes back.
  ASSERT_EQ(SaveCodeResources(HandleOf("a"), HandleOf("b"), 2, nullptr, file, 0), kErrNone);
  EXPECT_NE(SaveCodeResources(HandleOf("c"), HandleOf("d"), 2, nullptr, file, 0), kErrNone);
  EXPECT_EQ(Get(file, "ZRSB", 2), BytesOf("a")) << "the first segment stays";
}

TEST_F(VINamesTest, RemovingAResourceAndAMissingOne) {
  const ResRefnum file = NewFile();
  ASSERT_EQ(SaveCodeResources(HandleOf("code"), HandleOf("links"), 3, nullptr, file, 0), kErrNone);
  EXPECT_EQ(RemoveResource(file, Code("ZRSB"), 3), kErrNone);
  UHandle got = nullptr;
  EXPECT_EQ(RGet(file, Code("ZRSB"), 3, &got), kErrNoSuchRes);
  EXPECT_EQ(Get(file, "LIsb", 3), BytesOf("links")) << "only the one resource goes";
  EXPECT_EQ(RemoveResource(file, Code("ZRSB"), 3), kErrNone) << "a missing resource counts as removed";
  // Here the type itself was never written to the file, unlike the case above, where the resource
  // had been removed before.
  EXPECT_EQ(RemoveResource(file, Code("NONE"), 77), kErrNone);
}

TEST_F(VINamesTest, WindowTitleFromCustomTitleOrName) {
  VI *vi = Make("Panel.vi");
  ASSERT_NE(vi, nullptr);
  uInt8 title[256] = {0};
  MakeVIWindowTitle(vi, 0, title, 1);
  EXPECT_EQ(Text(title), "Panel.vi");
  // The title buffer is input as well as output: text already in it is kept. Its length has to be
  // zeroed before each call that is to build a new title.
  title[0] = 0;
  MakeVIWindowTitle(vi, 0, title, 0);
  EXPECT_EQ(Text(title), "__Panel.vi");
  PStrCpy(title, PS("Given").data());
  MakeVIWindowTitle(vi, 0, title, 1);
  EXPECT_EQ(Text(title), "Given") << "a title given is kept";

  // A custom title whose length byte claims more than its handle holds is
  // read only as far as the handle goes.
  vi->customTitle = HandleOf(std::string("\x09Mine", 5));
  title[0] = 0;
  MakeVIWindowTitle(vi, 0, title, 1);
  // The length byte claims 9, but the handle holds 5 bytes, which leaves 4 characters after the
  // length byte.
  EXPECT_EQ(Text(title), "Mine");
  AZDisposeHandle(vi->customTitle);
  // The field is cleared because the fixture disposes the VI later, and it must not find a freed
  // handle there.
  vi->customTitle = nullptr;
}

TEST_F(VINamesTest, RemoteCopyGetsItsSuffixes) {
  // The suffixes are items 12 and 13 of the list, counted from 1. The fillers keep them in those
  // places, and item 14 would show up in the title if the wrong item were read.
  UseEngineResources(RsrcBuilder().Add(
      "STR#", 27001,
      StringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", " (remote)", " (viewing)", " (x)"})));
  VI *vi = Make("Panel.vi");
  ASSERT_NE(vi, nullptr);
  vi->viFlags2 |= kVI2RemoteCopy;
  uInt8 title[256] = {0};
  MakeVIWindowTitle(vi, 0, title, 1);
  EXPECT_EQ(Text(title), "Panel.vi (remote) (viewing)");
  vi->viFlags2 &= ~kVI2RemoteCopy;
  title[0] = 0;
  MakeVIWindowTitle(vi, 0, title, 1);
  EXPECT_EQ(Text(title), "Panel.vi");
}

TEST_F(VINamesTest, RetitleSetsTheTitleOfThePanelWindow) {
  VI *vi = Make("Panel.vi");
  ASSERT_NE(vi, nullptr);
  RetitleVIWindow(vi);  // no window: nothing happens
  const Rect place{40, 40, 140, 240};
  const WindHandle window = WCreate(kWStyleDocument, nullptr, nullptr, &place, 0, 0, 0);
  ASSERT_NE(window, 0);
  vi->panelWindow = window;
  RetitleVIWindow(vi);
  uInt8 title[256];
  WGetTitle(window, title);
  EXPECT_EQ(Text(title), "Panel.vi");
  // The window is detached before it is destroyed, so the VI does not name a dead window when
  // TearDown disposes it.
  vi->panelWindow = 0;
  WDestroy(window);

  WGetTitle(WRootWindowHandle(), title);
  EXPECT_EQ(Text(title), "Event handler");
  const WindHandle never = 0x7777;
  const std::string log = CaptureDebugOutput([&] { WSetTitle(never, PS("gone").data()); });
  EXPECT_NE(log.find("WSetTitle of an unknown window"), std::string::npos) << log;
}

// No engine resources are opened in this test, so the format string 4000 cannot be found.
TEST_F(VINamesTest, LoadSaveAlertWithoutItsFormatOnlyLogs) {
  const std::string log =
      CaptureDebugOutput([] { LoadSaveErrorAlert(PS("My.vi").data(), 4000, 4001, 0, 3, 0, 0); });
  EXPECT_NE(log.find("can't get format string for error alert (err="), std::string::npos) << log;
  EXPECT_EQ(log.find("alert:"), std::string::npos) << "nothing shown";
}

TEST_F(VINamesTest, LoadSaveAlertComposesItsTwoLines) {
  UseEngineResources(RsrcBuilder()
                         .Add("STR ", 4000, PBytes("Could not load %p."))
                         .Add("STR#", 4001,
                              StringList({"Error %d: %p", "object %p is bad", "x", "x", "x", "x", "x", "x",
                                          "file %p, engine %p", "x", "x"})));
  struct Case {
    const char *what;
    int32 index;
    Bool32 flag;
    std::string second;
  };
  // The object name is recorded ahead of the alerts and kept outside this test. Only the object
  // item puts it into its text.
  LoadSaveRecordObjectName(PS("Knob").data());
  const uInt32 fileVersion = 0x07158000;
  uInt8 fileVersionText[256];
  // The expected text comes from the same conversion routine, so the test does not fix how a
  // version is spelled.
  VersionToText(fileVersion, fileVersionText);
  const std::string engineVersion = TheAppGlobals() ? TheAppGlobals()->version : "";
  // The index is both the number shown and the list item used, counted from 1: index 3 gives
  // "Error 3: " and the third item, "x". Item 9 has its two %p filled with the file's and the
  // engine's versions only when the flag is 0; with the flag set they stay as written.
  const Case cases[] = {
      {"plain item", 3, 0, "Error 3: x"},
      {"version item", 9, 0, "Error 9: file " + Text(fileVersionText) + ", engine " + engineVersion},
      {"version item with flag", 9, 1, "Error 9: file %p, engine %p"},
      {"object item", 2, 1, "Error 2: object Knob is bad"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log =
        CaptureDebugOutput([&] { LoadSaveErrorAlert(PS("My.vi").data(), 4000, 4001, 0, c.index, c.flag, fileVersion); });
    // Without a display both lines are one line on standard error.
    EXPECT_NE(log.find("Could not load My.vi. " + c.second + "\n"), std::string::npos) << log;
  }
  // Clears the recorded name, so that "Knob" does not reach alerts in later tests.
  LoadSaveRecordObjectName(nullptr);
}

}  // namespace
