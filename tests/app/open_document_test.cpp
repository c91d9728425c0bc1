// Documents to open (kinds -18 and 68): relative paths taken from the
// current folder, else from the library folder; a -18 document offered to
// the event structures registered for it and opened once it comes back as
// 68; a template document setting the template open mode first; a VI
// library that cannot be opened reported and failing the exit status; and
// the event's path disposed exactly once on every branch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/special_folders_fixture.h"
#include "fixtures/rsrc_builder.h"
#include "fixtures/vi_library_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/leak_check.h"
#include "zr/editor.h"
#include "zr/event_oracle.h"
#include "zr/event_records.h"
#include "zr/events.h"
#include "zr/exit_status.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/vi_search_path.h"

namespace {
// What the seam saw: the action and, for the actions that get the
// document, its path as text.
std::vector<std::pair<std::string, std::string>> gOpenDocumentSeen;
bool gTake = true;

int32 Record(const char *action, const WEventRec *, intptr_t detail) {
  const std::string name = action;
  std::string text;
  if (name == "OpenInstrument" || name == "EventOracle::DispatchEvent" || name == "OpenLibraryTopLevelVIs") {
    char buffer[2048] = "";
    if (detail) FPathToCText(reinterpret_cast<Path>(detail), buffer, sizeof buffer);
    text = buffer;
  }
  if (name != "DoMenuBarEvent") gOpenDocumentSeen.emplace_back(name, text);
  return gTake ? 1 : 0;
}
// The same answers without recording, for the leak checks (the record
// itself would grow).
int32 Answer(const char *, const WEventRec *, intptr_t) { return gTake ? 1 : 0; }

class OpenDocumentTest : public SpecialFoldersTest {
 protected:
  void SetUp() override {
    SpecialFoldersTest::SetUp();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    savedCwd_ = here;
    std::filesystem::create_directories(Native("cwd"));
    std::filesystem::create_directories(Native("elsewhere"));
    ASSERT_EQ(chdir(Native("cwd").c_str()), 0);
    UseConfig("libdir=" + Native("elsewhere") + "\n");
    ASSERT_EQ(SetUpLibraryFolders(P("full")), kErrNone);
    gOpenDocumentSeen.clear();
    gTake = true;
    previous_ = SetMainEventSeam(Record);
  }
  void TearDown() override {
    SetMainEventSeam(previous_);
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
    SpecialFoldersTest::TearDown();
  }
  // Hands the procedure a document event that owns a new path of the text.
  static void Open(int32 kind, const std::string &text, int16 docFlags = 0) {
    WEventRec event{};
    event.kind = kind;
    event.window = kRootWindow;
    event.SetPtr(kOpenDocPathOffset, ParsePath(text));
    event.SetI16(kOpenDocModeOffset, docFlags);
    event.SetI32(kOpenDocWindowRefOffset, -2);
    (void)ZRMainEventProc(&event, 0);
  }
  std::string savedCwd_;
  MainEventSeam previous_ = nullptr;
};

TEST_F(OpenDocumentTest, RelativeDocumentsFromTheCurrentFolderThenTheLibraryFolder) {
  Write("cwd/both.vi", "x");
  Write("elsewhere/both.vi", "x");
  Write("elsewhere/lib_only.vi", "x");
  struct Case {
    const char *relative;
    std::string opened;
  } cases[] = {
      {"both.vi", Native("cwd/both.vi")},
      {"lib_only.vi", Native("elsewhere/lib_only.vi")},
      {"missing.vi", Native("elsewhere/missing.vi")},  // the library folder is the last base
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.relative);
    gOpenDocumentSeen.clear();
    Open(kEvtOpenDocumentNow, c.relative);
    ASSERT_EQ(gOpenDocumentSeen.size(), 1u);
    EXPECT_EQ(gOpenDocumentSeen[0].first, "OpenInstrument");
    EXPECT_EQ(gOpenDocumentSeen[0].second, c.opened);
  }
}

TEST_F(OpenDocumentTest, OfferedToARegisteredStructureThenOpenedOnItsReturn) {
  Write("cwd/asked.vi", "x");
  const std::string file = Native("cwd/asked.vi");
  // Without a registration it opens at once.
  Open(kEvtOpenDocument, file);
  ASSERT_EQ(gOpenDocumentSeen.size(), 1u);
  EXPECT_EQ(gOpenDocumentSeen[0], std::make_pair(std::string("OpenInstrument"), file));

  ASSERT_EQ(EventOracle::Init(), kErrNone);
  int32 queue = 0;
  ASSERT_EQ(EventOracle::CreateQueue(&queue, 0, 0), kErrNone);
  ASSERT_EQ(EventOracle::RegisterEvent(queue, kEvSrcUI, kEvTypeOpenDocument_, kEvLevelApp, 0, nullptr, 0, 0), 0);
  gOpenDocumentSeen.clear();
  gTake = false;  // the dispatch runs
  Open(kEvtOpenDocument, file);
  ASSERT_EQ(gOpenDocumentSeen.size(), 1u) << "offered, not opened";
  EXPECT_EQ(gOpenDocumentSeen[0], std::make_pair(std::string("EventOracle::DispatchEvent"), file));
  EXPECT_EQ(EventOracle::QueueInfo(queue).queued, 1);
  uInt32 type = 0;
  EventOracle::PeekQueue(queue, &type, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, kEvTypeOpenDocument_);
  EventRec *front = EventOracle::GetFrontEvent(queue);
  ASSERT_NE(front, nullptr);
  char text[2048] = "";
  FPathToCText(reinterpret_cast<PathEventRec *>(front)->path, text, sizeof text);
  EXPECT_EQ(std::string(text), file) << "the record holds the document";
  EventOracle::DoneProcessingEvent(queue, 1, nullptr);

  // The structure let it pass: it comes back as 68 and opens without asking.
  gOpenDocumentSeen.clear();
  gTake = true;
  Open(kEvtOpenDocumentNow, file);
  ASSERT_EQ(gOpenDocumentSeen.size(), 1u);
  EXPECT_EQ(gOpenDocumentSeen[0], std::make_pair(std::string("OpenInstrument"), file));
  EventOracle::DestroyQueue(queue, 1);
  EventOracle::Uninit();
}

// Each branch leaves no path behind and frees none twice (the sanitizer
// build reports a second disposal).
TEST_F(OpenDocumentTest, ThePathIsDisposedExactlyOnceOnEveryBranch) {
  Write("cwd/doc.vi", "not a VI");
  ASSERT_EQ(EventOracle::Init(), kErrNone);
  SetMainEventSeam(Answer);
  struct Case {
    const char *what;
    bool take;
    bool registered;
    int32 kind;
    std::string path;
  };
  const Case cases[] = {
      {"opened by the seam", true, false, kEvtOpenDocumentNow, "doc.vi"},
      {"opened for real (not a VI)", false, false, kEvtOpenDocumentNow, "doc.vi"},
      {"opened for real (missing)", false, false, kEvtOpenDocumentNow, Native("cwd/none.vi")},
      {"offered, the seam took it", true, true, kEvtOpenDocument, "doc.vi"},
      {"offered to the structure", false, true, kEvtOpenDocument, "doc.vi"},
  };
  for (const Case &c : cases) {
    gTake = c.take;
    ExpectNoLeak(c.what, [&] {
      int32 queue = 0;
      if (c.registered) {
        ASSERT_EQ(EventOracle::CreateQueue(&queue, 0, 0), kErrNone);
        ASSERT_EQ(EventOracle::RegisterEvent(queue, kEvSrcUI, kEvTypeOpenDocument_, kEvLevelApp, 0, nullptr, 0, 0), 0);
      }
      Open(c.kind, c.path);
      if (c.registered) EventOracle::DestroyQueue(queue, 1);  // its events go with it
    });
  }
  EventOracle::Uninit();
}

// An extension table of (type, extension) pairs as the file manager keeps
// it: the count, then a type and four bytes of extension each.
UHandle ExtensionTable(const std::vector<std::pair<const char *, const char *>> &entries) {
  UHandle table = AZNewHandle(4 + 8 * entries.size());
  if (!table) return nullptr;
  const int32 count = int32(entries.size());
  std::memcpy(*table, &count, 4);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(*table + 4 + 8 * i, entries[i].first, 4);  // the tag's bytes in memory order
    std::memset(*table + 8 + 8 * i, 0, 4);
    std::memcpy(*table + 8 + 8 * i, entries[i].second, std::strlen(entries[i].second));
  }
  return table;
}

TEST_F(OpenDocumentTest, ATemplateDocumentSetsTheTemplateOpenModeFirst) {
  const auto resourceFile = [](const char *type) {
    const Bytes bytes = RsrcBuilder().FileType(type).Add("STR#", 1, StringList({"x"})).Build();
    return std::string(bytes.begin(), bytes.end());
  };
  Write("cwd/file.vit", resourceFile("sVIN"));
  Write("cwd/file.ctt", resourceFile("sVCC"));
  Write("cwd/named.vit", "no resource header: the extension tells");
  Write("cwd/named.ctt", "no resource header: the extension tells");
  Write("cwd/plain.vi", resourceFile("ZRIN"));
  Write("cwd/plain.vit.vi", "neither");
  FSetExtensionTables(ExtensionTable({{"ZRIN", "vi"}, {"sVIN", "vit"}, {"sVCC", "ctt"}}), nullptr);
  struct Case {
    const char *file;
    int16 docFlags;
    int32 before, after;
  };
  const Case cases[] = {
      {"file.vit", 0, 0, 1},   {"file.vit", 8, 0, 3},   {"file.ctt", 0, 3, 1},  {"file.ctt", 0xF, 0, 3},
      {"named.vit", 0, 0, 1},  {"named.vit", 8, 1, 3},  {"named.ctt", 8, 0, 3}, {"plain.vi", 8, 2, 2},
      {"plain.vi", 0, 0, 0},   {"plain.vit.vi", 8, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " flags " + std::to_string(c.docFlags));
    SetAppOpenMode(c.before);
    gOpenDocumentSeen.clear();
    Open(kEvtOpenDocumentNow, Native(std::string("cwd/") + c.file), c.docFlags);
    ASSERT_EQ(gOpenDocumentSeen.size(), 1u);
    EXPECT_EQ(gOpenDocumentSeen[0].first, "OpenInstrument");
    EXPECT_EQ(AppOpenMode(), c.after);
  }
  SetAppOpenMode(0);
  FSetExtensionTables(nullptr, nullptr);
}

TEST_F(OpenDocumentTest, ALibraryThatCannotBeOpenedIsReportedAndFailsTheExitStatus) {
  // A library's header (type 'ZRAR') in front of a map that is not there,
  // or a directory that is not one: the file is taken for a library, and
  // opening it fails.
  const LibFile entry = LibEntry("Plain.vi", "ZRIN", LibTestVIFile("ZRIN", Bytes{1, 2, 3}));
  const Bytes library = VILibraryBuilder().Add(entry).Build();
  const Bytes damagedDirectory = VILibraryBuilder().Add(entry).Directory(Bytes(24, 0xEE)).Build();
  Bytes truncated(library.begin(), library.end() - 8);
  Bytes mapPastTheEnd = library;
  PutBig32(mapPastTheEnd, 16, uint32_t(library.size() + 4096));
  struct Case {
    const char *what;
    const Bytes &bytes;
    const char *picked;  // the entry the user picks when asked; null: the pick is cancelled
    bool fails;          // the exit status notes a failure
    bool libraryNamed;   // the library itself is reported
  };
  const Case cases[] = {
      {"map cut short", truncated, nullptr, true, true},
      {"map offset past the end", mapPastTheEnd, nullptr, true, true},
      {"damaged directory", damagedDirectory, nullptr, true, true},
      // Opened, but without top-level VIs and nobody to pick one: the pick
      // is cancelled, which is no failure of the document.
      {"no top-level VI", library, nullptr, false, false},
      // The library opened; the VI picked from it did not, and only that
      // VI is reported, once.
      {"no top-level VI, the VI picked fails", library, "Plain.vi", true, false},
  };
  gTake = false;  // the open runs
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Write("cwd/doc.qrb", std::string(c.bytes.begin(), c.bytes.end()));
    const std::string file = Native("cwd/doc.qrb");
    DlgScriptReset();
    if (c.picked) {
      Path chosen = ParsePath(file + "/" + c.picked);
      DlgScriptFileAnswer(kErrNone, chosen);
      FDestroyPath(&chosen);
    }
    ResetExitStatus();
    const std::string output = CaptureDebugOutput([&] { Open(kEvtOpenDocumentNow, file); });
    MgErr err = kErrNone;
    EXPECT_EQ(FirstExitFailure(&err), c.fails ? kExitOpenFailed : kExitNoFailure) << output;
    EXPECT_EQ(err != kErrNone, c.fails);
    EXPECT_EQ(output.find("cannot open \"" + file + "\": error ") != std::string::npos, c.libraryNamed) << output;
    if (c.picked) {
      const std::string pickedLine = "cannot open \"" + file + "/" + c.picked + "\": error ";
      const size_t first = output.find(pickedLine);
      EXPECT_NE(first, std::string::npos) << output;
      EXPECT_EQ(output.find("cannot open", first + pickedLine.size()), std::string::npos) << "reported once: " << output;
    }
  }
  DlgScriptReset();
  ResetExitStatus();
}

}  // namespace
