// Finding VI files: a scratch tree of VI files and libraries written by the
// fixture tool, searched in the order the loader uses (own folder, caller
// file, neighbouring library, missing names, search path, the user), with
// the dialogs answered by the script.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/app_file_builder.h"
#include "objheap/heap/objheap_internal.h"
#include "tests/files/vi_library/vi_library_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/leak_check.h"
#include "tests/support/scratch_home.h"
#include "tests/support/shortcut_builder.h"
#include "zr/app_file.h"
#include "zr/editor.h"
#include "zr/find_vi_file.h"
#include "zr/server.h"
#include "zr/vi_search_path.h"

namespace {

// A VI or control file whose 'BODY' 0 tells which one was found.
Bytes VIFile(const std::string &body, const std::string &type = "ZRIN") {
  return LibTestVIFile(type, Bytes(body.begin(), body.end()));
}

// "Instance " with the id in 11 places and the name's length in 3.
std::string InstanceName(int id, const std::string &viName) {
  char text[64];
  std::snprintf(text, sizeof text, "Instance %11d%3d", id, int(viName.size()));
  return text + viName + ".vi";
}

// The 'VINS' 0 list: 256 bytes, a big-endian count, the ids.
Bytes InstanceList(uint32_t count, std::vector<uint32_t> ids) {
  Bytes b(256, 0);
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(count >> shift));
  for (uint32_t id : ids)
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(id >> shift));
  return b;
}

int OpenDescriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

class FindVIFileTest : public LibTest {
 protected:
  void SetUp() override {
    LibTest::SetUp();
    home_.emplace(root_);  // the library set-up makes the user's data folder
    UHandle table = AZNewHClr(4 + 3 * 8);
    ASSERT_NE(table, nullptr);
    const int32 count = 3;
    std::memcpy(*table, &count, 4);
    const std::pair<uInt32, const char *> entries[] = {
        {kResTypeVI, "vi\0\0"}, {kResTypeControl, "ctl\0"}, {kResTypeLibrary, "qrb\0"}};
    for (int i = 0; i < 3; ++i) {
      std::memcpy(*table + 4 + i * 8, &entries[i].first, 4);
      std::memcpy(*table + 8 + i * 8, entries[i].second, 4);
    }
    FSetExtensionTables(table, nullptr);
    ClearMissingVINames();
    findvi::ResetLoadAlwaysSearches();
    DlgScriptReset();
    SetAppNoDialogMode(true);
    SetAppHasCoreLib(true);
    SetAppSuppressesMissingVIDialog(false);
    UseSearchPath({});
  }
  void TearDown() override {
    for (ResRefnum r : found_) (void)RCloseFile(r);
    RemoveInstanceFiles();
    ClearMissingVINames();
    DlgScriptReset();
    SetAppNoDialogMode(true);
    SetAppHasCoreLib(true);
    SetAppSuppressesMissingVIDialog(false);
    EXPECT_EQ(FSetLibDir(nullptr), 0);
    if (progressInstalled_) (void)ClearProgressProc();
    DisposeVISearchPath();
    FDisposeExtensionTables();
    EXPECT_EQ(DisposeSpecialDirs(), kErrNone);
    home_.reset();
    LibTest::TearDown();
  }

  void Folder(const std::string &name) { std::filesystem::create_directories(Native(name)); }
  void Put(const std::string &name, const Bytes &bytes) {
    Folder(std::filesystem::path(name).parent_path().string());
    WriteBytes(name, bytes);
  }
  // Search-path entries: scratch folders, or symbolic texts as given.
  void UseSearchPath(const std::vector<std::string> &entries) {
    std::vector<Path> paths;
    for (const std::string &e : entries) {
      if (e[0] == '<') {
        uInt8 volume[256], rest[256];
        const size_t slash = e.find('/');
        const std::string head = e.substr(0, slash);
        BytesToPStr(head.data(), head.size(), volume);
        Path p = slash == std::string::npos ? FMakePath(nullptr, kPathAbsolute, volume, nullptr)
                                            : (BytesToPStr(e.data() + slash + 1, e.size() - slash - 1, rest),
                                               FMakePath(nullptr, kPathAbsolute, volume, rest, nullptr));
        held_.push_back(p);
        paths.push_back(p);
      } else {
        paths.push_back(P(e));
      }
    }
    ASSERT_EQ(SetVISearchPath(paths.data(), int32(paths.size())), 0);
  }

  struct Found {
    int32 result = -1;
    std::string path;  // where the file was found
    std::string body;  // its 'BODY' 0
    int32 inLibrary = -1;
  };
  // Looks for name near the expected path (in the scratch folder).
  Found Find(const std::string &expected, const std::string &name, const char *type = "ZRIN") {
    Path path = P(expected);
    ResRefnum file = 0;
    Found f;
    f.result = FindVIFile(path, PStrOf(name).data(), Code(type), 1, &file, &f.inLibrary);
    char text[1024];
    FPathToCText(path, text, sizeof text);
    f.path = text;
    if (file) {
      found_.push_back(file);
      UHandle h = nullptr;
      if (RGet(file, Code("BODY"), 0, &h) == 0) f.body = std::string(*h, *h + AZGetHandleSize(h));
    }
    return f;
  }
  void CloseFound() {
    for (ResRefnum r : found_) EXPECT_EQ(RCloseFile(r), 0);
    found_.clear();
  }
  std::vector<ResRefnum> found_;
  std::optional<ScratchHome> home_;
  bool progressInstalled_ = false;  // a test's progress procedure, cleared after it
};

// The places a file is found in, each beside the places searched later.
TEST_F(FindVIFileTest, SearchOrderTable) {
  Put("own/Target.vi", VIFile("own"));
  Put("path1/Target.vi", VIFile("search path"));
  Put("path1/Lone.vi", VIFile("lone"));
  Put("libs/Group.qrb", LibraryOf({VIEntry("X.vi", "x in library")}));
  Folder("libs/Group");
  Put("libs/Group/Y.vi", VIFile("y in folder"));
  Put("deep/a/b/Deep.vi", VIFile("deep"));
  Put("deep/c/inner.qrb", LibraryOf({VIEntry("InLib.vi", "nested library")}));
  Put("wrong/Target.vi", VIFile("a control", "ZRCC"));
  UseSearchPath({"path1", "deep/*"});
  struct Case {
    const char *what;
    const char *expected;
    const char *name;
    int32 result;
    const char *body;
    int32 inLibrary;
    const char *foundAt;
  };
  const Case cases[] = {
      {"own folder before the search path", "own/Target.vi", "Target.vi", kFindFoundHere, "own", 0, "own/Target.vi"},
      {"search path", "nowhere/Lone.vi", "Lone.vi", kFindFound, "lone", 0, "path1/Lone.vi"},
      {"neighbouring library of a folder", "libs/Group/X.vi", "X.vi", kFindFound, "x in library", 1,
       "libs/Group.qrb/X.vi"},
      {"folder beside a library", "libs/Group.qrb/Y.vi", "Y.vi", kFindFound, "y in folder", 0, "libs/Group/Y.vi"},
      {"recursive entry, nested folder", "nowhere/Deep.vi", "Deep.vi", kFindFound, "deep", 0, "deep/a/b/Deep.vi"},
      {"recursive entry, library in a subfolder", "nowhere/InLib.vi", "InLib.vi", kFindFound, "nested library", 1,
       "deep/c/inner.qrb/InLib.vi"},
      {"wrong type passed over for the search path", "wrong/Target.vi", "Target.vi", kFindFound, "search path", 0,
       "path1/Target.vi"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Found f = Find(c.expected, c.name);
    EXPECT_EQ(f.result, c.result);
    EXPECT_EQ(f.body, c.body);
    EXPECT_EQ(f.inLibrary, c.inLibrary);
    EXPECT_EQ(f.path, Native(c.foundAt));
    CloseFound();
  }
}

// A control is accepted for "VI* " but not for "ZRIN"; the refused file is
// closed again.
TEST_F(FindVIFileTest, WrongTypeIsClosedAndNotFound) {
  Put("own/Panel.ctl", VIFile("control", "ZRCC"));
  const int before = OpenDescriptors();
  EXPECT_EQ(Find("own/Panel.ctl", "Panel.ctl", "ZRIN").result, kFindCancelled);  // no dialogs: given up
  EXPECT_EQ(OpenDescriptors(), before);
  const Found any = Find("own/Panel.ctl", "Panel.ctl", "VI* ");
  EXPECT_EQ(any.result, kFindFoundHere);
  EXPECT_EQ(any.body, "control");
}

TEST_F(FindVIFileTest, SymbolicEntriesResolveThroughTheLibraryFolder) {
  Put("lib/userlib/Sym.vi", VIFile("userlib"));
  ASSERT_EQ(FSetLibDir(P("lib")), 0);
  UseSearchPath({"<topvi>", "<foundvi>", "<corelib>", "<userlib>", "<drvlib>"});
  EXPECT_EQ(VISearchPathFoundVIPosition(), 1);
  EXPECT_FALSE(VISearchPathFoundVIRecursive());
  const Found f = Find("nowhere/Sym.vi", "Sym.vi");
  EXPECT_EQ(f.result, kFindFound);
  EXPECT_EQ(f.path, Native("lib/userlib/Sym.vi"));
  EXPECT_EQ(FSetLibDir(nullptr), 0);
  UseSearchPath({"path1", "<foundvi>/*"});
  EXPECT_EQ(VISearchPathFoundVIPosition(), 1);
  EXPECT_TRUE(VISearchPathFoundVIRecursive());
}

// Links to folders are followed, except those that lead back to an
// ancestor of the folder holding them: the search ends.
TEST_F(FindVIFileTest, RecursionSkipsLinksToAncestors) {
  Put("tree/a/Leaf.vi", VIFile("leaf"));
  Put("other/Linked.vi", VIFile("through a link"));
  Put("viashortcut/Short.vi", VIFile("through a shortcut"));
  ASSERT_EQ(symlink(Native("tree").c_str(), Native("tree/a/up").c_str()), 0);
  ASSERT_EQ(symlink(Native("other").c_str(), Native("tree/sideways").c_str()), 0);
  ShortcutSpec toAncestor, toFolder;
  toAncestor.localBasePath = WindowsFormOf(root_);
  toFolder.localBasePath = WindowsFormOf(Native("viashortcut"));
  Put("tree/a/root.lnk", BuildShortcut(toAncestor));
  Put("tree/b/there.lnk", BuildShortcut(toFolder));
  UseSearchPath({"tree/*"});
  const std::string log =
      CaptureDebugOutput([&] { EXPECT_EQ(Find("nowhere/Absent.vi", "Absent.vi").result, kFindCancelled); });
  EXPECT_NE(log.find("not following ancestor dir link"), std::string::npos) << log;
  EXPECT_NE(log.find("up"), std::string::npos) << log;
  EXPECT_NE(log.find("root.lnk"), std::string::npos) << log;
  EXPECT_EQ(Find("nowhere/Linked.vi", "Linked.vi").body, "through a link");
  EXPECT_EQ(Find("nowhere/Short.vi", "Short.vi").body, "through a shortcut");
}

// A name searched for in vain (the user asked, and cancelled) is not
// searched again within the load while loadAlwaysSearches is true (the
// default); with it false it is, and the user is asked again.
TEST_F(FindVIFileTest, MissingNameSet) {
  SetAppNoDialogMode(false);
  UseSearchPath({"path1"});
  for (const bool always : {true, false}) {
    SCOPED_TRACE(always);
    UseConfig(always ? "" : "loadAlwaysSearches=False\n");
    findvi::ResetLoadAlwaysSearches();
    ClearMissingVINames();
    std::filesystem::remove_all(Native("path1"));
    DlgScriptReset();
    EXPECT_EQ(Find("nowhere/Late.vi", "Late.vi").result, kFindNotFound);
    EXPECT_EQ(IsMissingVIName(PStrOf("LATE.VI").data()), always);
    EXPECT_EQ(Find("nowhere/Late.vi", "Late.vi").result, kFindNotFound);
    EXPECT_EQ(DlgScriptFileDialogsShown(), always ? 1 : 2);
    Put("path1/Late.vi", VIFile("late"));
    EXPECT_EQ(Find("nowhere/Late.vi", "Late.vi").result, always ? kFindNotFound : kFindFound);
    ClearMissingVINames();
    EXPECT_EQ(Find("nowhere/Late.vi", "Late.vi").result, kFindFound);
    CloseFound();
  }
}

// The user chooses any file in the right folder: the missing name is then
// found there. A folder without it makes the dialog come again.
TEST_F(FindVIFileTest, ScriptedDialogFindsTheMissingNameInTheChosenFolder) {
  SetAppNoDialogMode(false);
  UseSearchPath({"<foundvi>"});
  Put("empty/Other.vi", VIFile("other"));
  Put("right/Other.vi", VIFile("other"));
  Put("right/Want.vi", VIFile("wanted"));
  DlgScriptFileAnswer(0, P("empty/Other.vi"));
  DlgScriptFileAnswer(0, P("right/Other.vi"));
  const Found f = Find("nowhere/Want.vi", "Want.vi");
  EXPECT_EQ(f.result, kFindFound);
  EXPECT_EQ(f.body, "wanted");
  EXPECT_EQ(f.path, Native("right/Want.vi"));
  EXPECT_EQ(DlgScriptFileDialogsShown(), 2);
  EXPECT_EQ(DlgScriptLastFilter(), 137);
  ASSERT_EQ(FoundVIFolderCount(), 1);
  EXPECT_EQ(FPathCmp(findvi::FoundVIFolder(0), P("right")), 0);
  // The found folder is searched at "<foundvi>" from then on.
  Put("right/Next.vi", VIFile("next"));
  EXPECT_EQ(Find("nowhere/Next.vi", "Next.vi").result, kFindFound);
  EXPECT_EQ(DlgScriptFileDialogsShown(), 2);
}

// Without a "<foundvi>" entry the user is offered to add the folder to the
// search path; accepting opens the preferences on the paths page.
TEST_F(FindVIFileTest, FolderOfferedForTheSearchPathWithoutFoundVIEntry) {
  SetAppNoDialogMode(false);
  Put("right/Want.vi", VIFile("wanted"));
  DlgScriptFileAnswer(0, P("right/Want.vi"));
  DlgScriptAlertAnswer(1);
  EXPECT_EQ(Find("nowhere/Want.vi", "Want.vi").result, kFindFound);
  EXPECT_EQ(FoundVIFolderCount(), 0);
  ASSERT_EQ(DlgScriptPrefsPagesOpened(), 1);
  EXPECT_EQ(FPathCmp(DlgScriptLastPrefsFolder(), P("right")), 0);
}

int32 AnswerThree(void *, int32 action, ConstPStr, Path, uInt32) { return action == kLoadProgressSearching ? 3 : 1; }

// Cancelling gives 3 when the load's progress says so, or at once in an
// installation without "corelib"; otherwise the name is not found.
TEST_F(FindVIFileTest, CancelledDialog) {
  SetAppNoDialogMode(false);
  EXPECT_EQ(Find("nowhere/Want.vi", "Want.vi").result, kFindNotFound);
  EXPECT_EQ(DlgScriptFileDialogsShown(), 1);
  ClearMissingVINames();
  SetAppHasCoreLib(false);
  EXPECT_EQ(Find("nowhere/Want.vi", "Want.vi").result, kFindCancelled);
  EXPECT_TRUE(IsMissingVIName(PStrOf("Want.vi").data()));
  ClearMissingVINames();
  SetAppHasCoreLib(true);
  UseSearchPath({"path1"});
  Folder("path1");
  ASSERT_EQ(SetProgressProc(AnswerThree, this), 1);
  progressInstalled_ = true;
  // The search path's folders already report to the progress: 3 ends the
  // search before any dialog.
  EXPECT_EQ(Find("nowhere/Want.vi", "Want.vi").result, kFindCancelled);
  EXPECT_EQ(DlgScriptFileDialogsShown(), 2);
}

class InstanceFileTest : public FindVIFileTest {
 protected:
  void WriteCaller(const Bytes &list, bool withData = true) {
    RsrcBuilder b;
    b.FileType("ZRIN");
    b.Add("VINS", 0, list);
    if (withData) b.Add("VINS", 12, VIFile("instance 12"));
    Put("inst/Caller.vi", b.Build());
  }
  Found FindInstance() { return Find("inst/Caller.vi/" + InstanceName(12, "Sub"), InstanceName(12, "Sub")); }
  std::string InstanceFile(int index) {
    return TempName(("instextr%ld_" + std::to_string(index) + ".vi").c_str());
  }
};

// Two loads at once take two indexes; a closed one's index is used again,
// and shutdown removes every file.
TEST_F(InstanceFileTest, LoadsAtOnceUseDifferentIndexes) {
  WriteCaller(InstanceList(1, {12}));
  const Found first = FindInstance();
  EXPECT_EQ(first.result, kFindFoundHere);
  EXPECT_EQ(first.body, "instance 12");
  EXPECT_EQ(first.inLibrary, 0);
  EXPECT_EQ(first.path, InstanceFile(0));
  const Found second = FindInstance();
  EXPECT_EQ(second.result, kFindFoundHere);
  EXPECT_EQ(second.path, InstanceFile(1));
  EXPECT_EQ(InstanceFileHighestIndex(), 1);
  CloseFound();
  EXPECT_EQ(FindInstance().path, InstanceFile(0));
  CloseFound();
  RemoveInstanceFiles();
  EXPECT_FALSE(FileThere(InstanceFile(0)));
  EXPECT_FALSE(FileThere(InstanceFile(1)));
}

// Memory refused anywhere while an instance is extracted and opened: the
// instance is found or the search goes on to its end (3 without dialogs),
// never the answer that stops the whole load, and nothing leaks.
TEST_F(InstanceFileTest, RefusedMemoryNeverStopsTheLoad) {
  WriteCaller(InstanceList(1, {12}));
  Path expected = P("inst/Caller.vi/" + InstanceName(12, "Sub")), path = P("");
  const std::vector<uInt8> name = PStrOf(InstanceName(12, "Sub"));
  const int runs = SweepAllocationFaults("instance extraction", [&](FaultRun &run) {
    ASSERT_EQ(FPathCpy(path, expected), 0);
    ResRefnum file = 0;
    int32 inLibrary = 0;
    const int32 result =
        run([&] { return FindVIFile(path, name.data(), kResTypeVI, 1, &file, &inLibrary); });
    EXPECT_TRUE(result == kFindFoundHere || result == kFindNotFound || result == kFindCancelled) << result;
    EXPECT_EQ(file != 0, result == kFindFoundHere);
    if (file) {
      EXPECT_EQ(RCloseFile(file), 0);
    }
    ClearMissingVINames();
    // The path handle leaves the run at the size it came in with.
    ASSERT_EQ(FPathCpy(path, expected), 0);
  });
  EXPECT_GT(runs, 3);
}

// A damaged or mismatched instance list makes the instance step give up;
// the search goes on (and, without dialogs, ends in 3) with nothing
// written.
TEST_F(InstanceFileTest, HostileInstanceLists) {
  struct Case {
    const char *what;
    Bytes list;
    bool withData;
  };
  const Case cases[] = {
      {"count past the resource", InstanceList(1000, {12}), true},
      {"count of 2^30 ids", InstanceList(0x40000000u, {12}), true},
      {"shorter than the count", Bytes(258, 0), true},
      {"instance not listed", InstanceList(1, {13}), true},
      {"listed without data", InstanceList(1, {12}), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteCaller(c.list, c.withData);
    EXPECT_EQ(FindInstance().result, kFindCancelled);
    EXPECT_EQ(InstanceFileHighestIndex(), -1);
    ClearMissingVINames();
  }
  // No caller file at all: the next steps run too (a sibling library).
  Put("inst/Caller.vi.qrb", LibraryOf({VIEntry(InstanceName(12, "Sub"), "from a library")}));
  std::filesystem::remove(Native("inst/Caller.vi"));
  EXPECT_EQ(FindInstance().result, kFindFound);
}

// The connector-pane map is read from the file in its stored form (bytes
// written here by hand) and handed back in machine order.
TEST_F(FindVIFileTest, ConnectorPaneMapWithoutLoading) {
  const Bytes version = {0x07, 0x15, 0x80, 0x01};
  // A cluster of one I32: size 10, flags 0, code 0x50, one element.
  const Bytes stored = {0x00, 0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03};
  const Bytes machine = {0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00};
  const Bytes tooLong = {0x00, 0x20, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03};
  Put("m/Good.vi", RsrcBuilder().FileType("ZRIN").Add("ZRSR", 0, version).Add("CPTM", 0, stored).Build());
  Put("m/Bad.vi", RsrcBuilder().FileType("ZRIN").Add("ZRSR", 0, version).Add("CPTM", 0, tooLong).Build());
  Put("m/None.vi", RsrcBuilder().FileType("ZRIN").Add("ZRSR", 0, version).Build());
  Put("m/Panel.ctl", RsrcBuilder().FileType("ZRCC").Add("ZRSR", 0, version).Add("CPTM", 0, stored).Build());
  Put("m/L.qrb",
      LibraryOf({LibEntry("In.vi", "ZRIN", RsrcBuilder().FileType("ZRIN").Add("ZRSR", 0, version).Add("CPTM", 0, stored).Build())}));
  for (const char *good : {"m/Good.vi", "m/L.qrb/In.vi"}) {
    SCOPED_TRACE(good);
    UHandle map = nullptr;
    ASSERT_EQ(ReadConnectorPaneTypeMap(P(good), &map), 0);
    EXPECT_EQ(HandleBytes(map), machine);
    AZDisposeHandle(map);
  }
  struct Case {
    const char *path;
    MgErr err;
  };
  for (const Case &c : {Case{"m/Bad.vi", 74}, Case{"m/None.vi", 7}, Case{"m/Panel.ctl", 1059}, Case{"m/No.vi", 7}}) {
    SCOPED_TRACE(c.path);
    UHandle map = nullptr;
    EXPECT_EQ(ReadConnectorPaneTypeMap(P(c.path), &map), c.err);
    EXPECT_EQ(map, nullptr);
  }
}

// Damaged maps and versions, bytes written by hand in the stored order
// (size, flags, code): each is refused with its error, no map is handed
// out and nothing leaks.
TEST_F(FindVIFileTest, HostileConnectorPaneMaps) {
  const Bytes version = {0x07, 0x15, 0x80, 0x01};
  const Bytes oneI32 = {0x00, 0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03};
  // Clusters of one cluster each, around one I32, nested past the limit.
  Bytes tooDeep = {0x00, 0x04, 0x00, 0x03};
  for (int level = 0; level < kTDMaxDepth + 2; ++level) {
    const int size = int(tooDeep.size()) + 6;
    tooDeep.insert(tooDeep.begin(), {uint8_t(size >> 8), uint8_t(size), 0x00, 0x50, 0x00, 0x01});
  }
  // Five blocks of 0x3FFFFFFF fixed bytes: each fits, their sum passes 32 bits.
  Bytes overflow = {0x00, 0x2E, 0x00, 0x50, 0x00, 0x05};
  for (int k = 0; k < 5; ++k) overflow.insert(overflow.end(), {0x00, 0x08, 0x00, 0x60, 0x3F, 0xFF, 0xFF, 0xFF});
  struct Case {
    const char *what;
    Bytes version;
    Bytes map;
    MgErr err;
  };
  const Case cases[] = {
      {"shorter than a descriptor", version, {0x00, 0x04, 0x00}, 74},
      {"size word below 4", version, {0x00, 0x02, 0x00, 0x03}, 74},
      {"odd size word", version, {0x00, 0x05, 0x00, 0x03, 0x00}, 74},
      {"size word past the map", version, {0x00, 0x0C, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03}, 74},
      {"element count past the cluster", version, {0x00, 0x0A, 0x00, 0x50, 0x00, 0x05, 0x00, 0x04, 0x00, 0x03}, 74},
      {"element past the cluster", version, {0x00, 0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x08, 0x00, 0x03}, 74},
      {"dimensions past the array", version,
       {0x00, 0x0E, 0x00, 0x40, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x0A}, 74},
      {"name past the descriptor", version, {0x00, 0x06, 0x40, 0x03, 0xFF, 0x41}, 74},
      {"nesting too deep", version, tooDeep, 74},
      {"in-place size past 32 bits", version, overflow, 74},
      // Without a readable 'ZRSR' the version is looked for in 'ZRIN',
      // which this file does not have.
      {"version word cut short", {0x07, 0x15}, oneI32, 15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Put("h/Map.vi", RsrcBuilder().FileType("ZRIN").Add("ZRSR", 0, c.version).Add("CPTM", 0, c.map).Build());
    const Path path = P("h/Map.vi");
    ExpectNoLeak(c.what, [&] {
      UHandle map = nullptr;
      EXPECT_EQ(ReadConnectorPaneTypeMap(path, &map), c.err);
      EXPECT_EQ(map, nullptr);
    });
  }
}

TEST_F(FindVIFileTest, IsVIFileOfTypeTable) {
  Put("f/A.vi", VIFile("a"));
  Put("f/B.ctl", VIFile("b", "ZRCC"));
  Put("f/L.qrb", LibraryOf({VIEntry("C.vi", "c"), VIEntry("D.ctl", "d", "ZRCC")}));
  struct Case {
    const char *path;
    const char *type;
    Bool32 is;
  };
  const Case cases[] = {
      {"f/A.vi", "ZRIN", 1},     {"f/A.vi", "VI* ", 1},     {"f/A.vi", "ZRCC", 0},     {"f/B.ctl", "VI* ", 1},
      {"f/B.ctl", "ZRIN", 0},    {"f/L.qrb/C.vi", "ZRIN", 1}, {"f/L.qrb/D.ctl", "ZRIN", 0},
      {"f/L.qrb/E.vi", "ZRIN", 0}, {"g/A.vi", "ZRIN", 0},   {"f/None.vi", "ZRIN", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.type);
    MgErr err = 0;
    EXPECT_EQ(IsVIFileOfType(P(c.path), Code(c.type), &err), c.is);
    EXPECT_EQ(err != 0, !c.is);
  }
}

// The application file: this test program with a library and the trailer
// appended. Run as a child, it finds the VI in its own library before the
// own folder.
TEST_F(FindVIFileTest, BuiltApplicationLibraryComesFirst) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(size_t(n));
  WriteBytes("app", BuildAppFile(ReadFileBytes(self), LibraryOf({VIEntry("Main.vi", "from the application")})));
  ASSERT_EQ(chmod(Native("app").c_str(), 0755), 0);
  Put("own/Main.vi", VIFile("own"));
  setenv("ZR_TEST_FIND_ROOT", root_.c_str(), 1);
  std::string output;
  const int code = RunChild(Native("app"),
                            {Native("app"), "--gtest_also_run_disabled_tests",
                             "--gtest_filter=FindVIFileTest.DISABLED_ApplicationSide"}, &output);
  unsetenv("ZR_TEST_FIND_ROOT");
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Runs only inside the application file made above.
TEST_F(FindVIFileTest, DISABLED_ApplicationSide) {
  ASSERT_TRUE(IsBuiltApp());
  const char *root = getenv("ZR_TEST_FIND_ROOT");
  ASSERT_NE(root, nullptr);
  // The parent's tree; the child's own scratch folder stays empty.
  const std::string tree = root;
  Path path = ParsePath(tree + "/own/Main.vi");
  held_.push_back(path);
  ResRefnum file = 0;
  int32 inLibrary = -1;
  EXPECT_EQ(FindVIFile(path, PStrOf("Main.vi").data(), kResTypeVI, 1, &file, &inLibrary), kFindFound);
  ASSERT_NE(file, 0);
  found_.push_back(file);
  EXPECT_EQ(ResourceOf(file, "BODY", 0), BytesOf("from the application"));
  EXPECT_EQ(inLibrary, 1);
  char text[1024];
  FPathToCText(path, text, sizeof text);
  EXPECT_EQ(std::string(text), tree + "/app/Main.vi");
}

// The library folders of an installation: "corelib" beside the launcher,
// or (a run-time installation) in the launcher's "engine" folder; the
// configuration's "libdir" moves the library folder when it names an
// existing folder.
TEST_F(FindVIFileTest, LibraryFolderSetUpTable) {
  Folder("full/corelib");
  Folder("runtime/engine/corelib");
  Folder("bare");
  Folder("elsewhere/corelib");
  struct Case {
    const char *what;
    const char *launcher;
    std::string config;
    const char *corelib;  // where "<corelib>" leads
    bool engineLayout;
    bool suppressDialog;
  };
  const Case cases[] = {
      {"corelib beside the launcher", "full", "", "full/corelib", false, false},
      {"run-time installation", "runtime", "", "runtime/engine/corelib", true, true},
      {"neither: the engine folder all the same", "bare", "", "bare/engine/corelib", true, true},
      {"libdir names another folder", "full", "libdir=" + Native("elsewhere") + "\n", "elsewhere/corelib", false, false},
      {"libdir in a run-time installation", "runtime", "libdir=" + Native("elsewhere") + "\n", "elsewhere/corelib", true,
       true},
      {"libdir naming no folder is ignored", "full", "libdir=" + Native("gone") + "\n", "full/corelib", false, false},
      {"the dialog suppressed by setting", "full", "suppressFileDlgForMissingVIs=True\n", "full/corelib", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UseConfig(c.config);
    ASSERT_EQ(SetUpLibraryFolders(P(c.launcher)), kErrNone);
    EXPECT_EQ(AppEngineLayout(), c.engineLayout);
    EXPECT_EQ(AppHasCoreLib(), !c.engineLayout);
    EXPECT_EQ(AppSuppressesMissingVIDialog(), c.suppressDialog);
    PathHolder corelib(FEmptyPath(nullptr));
    ASSERT_EQ(FGetVILibPath(corelib.get()), kErrNone);
    EXPECT_EQ(FPathCmp(corelib.get(), P(c.corelib)), 0);
    // A stored "<CORELIB>" path (any letter case) leads into the same folder.
    PathHolder stored(FMakePath(nullptr, kPathAbsolute, PStrOf("<CORELIB>").data(), PStrOf("sub").data(),
                                PStrOf("X.vi").data(), nullptr));
    EXPECT_TRUE(FResolveSymPath(stored.get()));
    EXPECT_EQ(FPathCmp(stored.get(), P(std::string(c.corelib) + "/sub/X.vi")), 0);
  }
  // This program's own folder holds no "corelib".
  UseConfig("");
  EXPECT_EQ(SetUpLibraryFolders(nullptr), kErrNone);
  EXPECT_TRUE(AppEngineLayout());
}

// Where the user is not to be asked for missing VIs, the search gives up
// with 3 and shows no dialog, even with dialogs possible.
TEST_F(FindVIFileTest, SuppressedDialogForMissingVIs) {
  SetAppNoDialogMode(false);
  SetAppSuppressesMissingVIDialog(true);
  EXPECT_EQ(Find("nowhere/Want.vi", "Want.vi").result, kFindCancelled);
  EXPECT_EQ(DlgScriptFileDialogsShown(), 0);
}

// While a VI-server operation runs nobody is asked: the dialog does not
// come and the user counts as having given up; once it ends the dialog
// comes again.
TEST_F(FindVIFileTest, NoDialogWhileAServerOperationRuns) {
  Put("right/Want.vi", VIFile("wanted"));
  VIServerOpBegin();
  VIServerOpBegin();
  VIServerOpEnd();
  DlgScriptFileAnswer(0, P("right/Want.vi"));
  Path path = P("nowhere/Want.vi");
  EXPECT_EQ(AskUserToFindVIFile(path, kResTypeVI, PStrOf("Want.vi").data()), kFindCancelled);
  EXPECT_EQ(DlgScriptFileDialogsShown(), 0);
  VIServerOpEnd();
  VIServerOpEnd();  // one end too many changes nothing
  EXPECT_EQ(VIServerOpsRunning(), 0);
  EXPECT_EQ(AskUserToFindVIFile(path, kResTypeVI, PStrOf("Want.vi").data()), kFindFound);
  EXPECT_EQ(DlgScriptFileDialogsShown(), 1);
  EXPECT_EQ(FPathCmp(path, P("right/Want.vi")), 0);
}

}  // namespace
