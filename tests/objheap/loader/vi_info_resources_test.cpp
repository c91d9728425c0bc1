// The resources read with a VI's panel: description, help, title and type
// list with every stored length checked; the icon, or a copy of the
// engine's default icon; the run-time menu path and the datalog retrieval
// information with their relative paths resolved; loading a panel when it
// is first needed; the font-size fix-up after a load.
#include <cstdio>
#include <string>

#include "fixtures/descriptor_builder.h"
#include "fixtures/flat_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/panel_load.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"

namespace {

// A VI's own 'ICN#': the icon, then its mask; the family's one-bit member
// holds the icon half.
const Bytes kOwnIconList(256, 0x22);
const Bytes kOwnIcon(128, 0x22);

std::string LongText(UHandle h) {
  if (!h) return "<none>";
  int32 length = 0;
  std::memcpy(&length, *h, 4);
  return std::string(reinterpret_cast<const char *>(*h) + 4, size_t(length));
}

std::string PathText(Path path) {
  if (!path) return "<none>";
  char text[512];
  FPathToCText(path, text, int32(sizeof text));
  return text;
}

class VIInfoResourcesTest : public BareVITest {
 protected:
  // A VI of the kind whose file (name, in the scratch folder) holds the
  // resources, open and kept by the VI; no panel heap, no icon.
  VI *NewVI(int32 kind, const RsrcBuilder &file, const std::string &name = "info.vi") {
    VI *vi = NewBareVI(kind, name);
    if (!vi) return nullptr;
    // Some kinds of bare VI come with a file record. It is taken away so that a later non-null
    // topLevelFile can only come from the load under test. The path and handles are reached
    // through the block, so they are disposed before it.
    if (vi->topLevelFile) {
      auto *record = reinterpret_cast<VITopLevelFileRecord *>(*vi->topLevelFile);
      (void)FDisposePath(record->path);
      for (UHandle h : {record->stringList, record->first, record->second})
        if (h) AZDisposeHandle(h);
      AZDisposeHandle(vi->topLevelFile);
      vi->topLevelFile = nullptr;
    }
    WriteBytes(name, file.Build());
    // The path is set before the open because ROpenFile reads it, and it stays with the VI so that
    // a test can close the file and have the loader find it again.
    vi->path = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(vi->path, P(name)), kErrNone);
    EXPECT_EQ(ROpenFile(vi->path, 1, &vi->openResFile, nullptr, nullptr), kErrNone);
    return vi;
  }
  // Writes a big-endian length word and then the text. The length is given apart from the text so
  // that it can be wrong: ("short", 6) gives 0, 0, 0, 6 and only five bytes.
  static Bytes LongString(const std::string &text, uint32_t length) {
    Bytes b = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    b.insert(b.end(), text.begin(), text.end());
    return b;
  }
  // A missing member gives empty bytes, which cannot equal a 128-byte icon, so the comparison
  // fails without reading through a null handle.
  static Bytes Member(ImageID icon) {
    UHandle h = IIconFamilyMember(icon, 0);
    return h ? Bytes(*h, *h + AZGetHandleSize(h)) : Bytes();
  }

};

TEST_F(VIInfoResourcesTest, StoredTextsAreTakenOnlyWhenTheyFitTheirResource) {
  UseEngineResources();
  struct Case {
    const char *what;
    Bytes description, title;
    std::string wantDescription, wantTitle;
  };
  // Titles start with a length byte, descriptions with a four-byte length. 0xFFFFFFF0 is -16 as a
  // signed number, so a signed test against the upper bound alone would let it pass. Three bytes
  // are too few to hold even the length word. A rejected text leaves its field null, but the load
  // still succeeds and the other texts are kept.
  const Case cases[] = {
      {"sound", LongString("Adds two numbers", 16), {5, 'G', 'a', 'i', 'n', 's'}, "Adds two numbers", "Gains"},
      {"empty", LongString("", 0), {0}, "", ""},
      {"description past its end", LongString("short", 6), {5, 'G', 'a', 'i', 'n', 's'}, "<none>", "Gains"},
      {"huge description", LongString("x", 0xFFFFFFF0u), {5, 'G', 'a', 'i', 'n', 's'}, "<none>", "Gains"},
      {"three bytes", {0, 0, 0}, {1, 'x'}, "<none>", "x"},
      {"title past its end", LongString("d", 1), {9, 'G', 'a', 'i', 'n', 's'}, "d", "<none>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // STRG and HLPT hold the same bytes, so one expected text checks both fields.
    VI *vi = NewVI(kVIKindSubVI, RsrcBuilder().Add("STRG", 0, c.description).Add("HLPT", 0, c.description)
                                     .Add("TITL", 0, c.title).Add("ICN#", 0, kOwnIconList));
    ASSERT_EQ(LoadVIInfoResources(vi, 0), kErrNone);
    EXPECT_EQ(LongText(vi->description), c.wantDescription);
    EXPECT_EQ(LongText(vi->helpTag), c.wantDescription);
    const std::string title =
        vi->customTitle ? std::string(reinterpret_cast<const char *>(*vi->customTitle) + 1, (*vi->customTitle)[0])
                        : "<none>";
    EXPECT_EQ(title, c.wantTitle);
    EXPECT_EQ(Member(vi->icon), kOwnIcon);
  }
}

TEST_F(VIInfoResourcesTest, HelpPathAndTypeListAreRead) {
  UseEngineResources();
  // A cluster of one I16, stored big-endian: size, type word {flags,
  // code}, count, then the I16.
  const Bytes types = {0, 10, 0, 0x50, 0, 1, 0, 4, 0, 2};
  VI *vi = NewVI(kVIKindSubVI, RsrcBuilder()
                                   .Add("HLPP", 0, flat::Builder().Path(1, {"help", "gain.html"}).Done())
                                   .Add("CPCT", 0, types));
  vi->fileVersion = kTestEngineVersion;
  ASSERT_EQ(LoadVIInfoResources(vi, 0), kErrNone);
  // The help path stays relative as stored, unlike the run-time menu path, which is resolved when
  // read.
  EXPECT_EQ(PathText(vi->helpPath), "help/gain.html");
  ASSERT_NE(vi->paneTypes, nullptr);
  // Every 16-bit word is swapped to native order: the size 0, 10 becomes 10, 0. That size counts
  // the whole descriptor, five words of two bytes.
  EXPECT_EQ(HandleBytes(vi->paneTypes), Bytes({10, 0, 0x50, 0, 1, 0, 4, 0, 2, 0}));
}

TEST_F(VIInfoResourcesTest, AVIWithoutAnIconGetsACopyOfTheDefaultOne) {
  struct Case {
    const char *what;
    bool engineIcon;
    MgErr err;
    int32 loadError;
    Bytes icon;
  };
  const Case cases[] = {
      {"default icon", true, kErrNone, 0, kDefaultIconBits},
      {"no default icon either", false, kErrMemFull, 13, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UseEngineResources(c.engineIcon);
    gZRLoadErrorCode = 0;
    VI *vi = NewVI(kVIKindSubVI, RsrcBuilder().Add("STRG", 0, LongString("d", 1)));
    EXPECT_EQ(LoadVIInfoResources(vi, 0), c.err);
    EXPECT_EQ(gZRLoadErrorCode, c.loadError);
    // With no icon at all the field stays null, so Member is not called and the empty bytes match
    // the second case.
    EXPECT_EQ(vi->icon ? Member(vi->icon) : Bytes(), c.icon);
    // Closed in each pass because the next case opens the engine's resources again with its own
    // choice of icon.
    CloseEngineResources();
  }
}

TEST_F(VIInfoResourcesTest, WithAnIconOnlyARefreshRereadsAndThenOnlyTheTitle) {
  UseEngineResources();
  VI *vi = NewVI(kVIKindSubVI, RsrcBuilder().Add("STRG", 0, LongString("d", 1)).Add("TITL", 0, {1, 'T'}));
  // An icon already in place makes a plain load skip the file's resources, so it has to be set
  // before the first call.
  ASSERT_EQ(IGet(EngineResChain(), kIconFamilyImage, 5501, &vi->icon, 0), kErrNone);
  ASSERT_EQ(LoadVIInfoResources(vi, 0), kErrNone);
  EXPECT_EQ(vi->description, nullptr);
  EXPECT_EQ(vi->customTitle, nullptr);
  // The second argument asks for the refresh. It brings in the title, while the description stays
  // null although the file has one.
  ASSERT_EQ(LoadVIInfoResources(vi, 1), kErrNone);
  EXPECT_EQ(vi->description, nullptr);
  ASSERT_NE(vi->customTitle, nullptr);
  EXPECT_EQ((*vi->customTitle)[1], 'T');
}

TEST_F(VIInfoResourcesTest, WithoutItsFileTheIconIsTheDefaultOne) {
  UseEngineResources();
  VI *vi = NewVI(kVIKindSubVI, RsrcBuilder());
  ASSERT_EQ(RCloseFile(vi->openResFile), kErrNone);
  vi->openResFile = 0;
  (void)FDisposePath(vi->path);
  // With the refnum zeroed and the path gone, nothing leads back to the file. The error shows only
  // in the debug log, and the caller still gets a usable icon.
  vi->path = nullptr;
  ImageID icon = 0;
  const std::string log = CaptureDebugOutput([&] { icon = GetVIIcon(vi); });
  EXPECT_NE(log.find("GetVIIcon got error 7"), std::string::npos) << log;
  EXPECT_EQ(Member(icon), kDefaultIconBits);
}

TEST_F(VIInfoResourcesTest, WithoutAnOpenFileItsFileIsFoundByItsPath) {
  UseEngineResources();
  VI *vi = NewVI(kVIKindSubVI, vifix::VIBuilder().Description("found").Resources());
  ASSERT_EQ(RCloseFile(vi->openResFile), kErrNone);
  vi->openResFile = 0;
  ASSERT_EQ(LoadVIInfoResources(vi, 0), kErrNone);
  EXPECT_EQ(LongText(vi->description), "found");
  // The file opened for this load is not left in the VI: its refnum field is still 0 afterwards.
  EXPECT_EQ(vi->openResFile, 0);
}

TEST_F(VIInfoResourcesTest, TheRunTimeMenuPathIsTakenFromTheVIsFolder) {
  UseEngineResources();
  struct Case {
    const char *what;
    Bytes stored;
    MgErr err;
    int32 loadError;
    std::string path;  // relative to the scratch folder
  };
  // The damaged path announces 40 bytes after its eight-byte header, but none follow.
  const Case cases[] = {
      {"relative", flat::Builder().Path(1, {"menus", "run.rtm"}).Done(), kErrNone, 0, "menus/run.rtm"},
      {"damaged", {'P', 'T', 'H', '0', 0, 0, 0, 40}, kErrGeneric, 31, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gZRLoadErrorCode = 0;
    VI *vi = NewVI(kVIKindSubVI, RsrcBuilder().Add("RTMP", 0, c.stored).Add("PRT ", 0, {1, 2, 3}));
    ObjHeap heap = NewObjHeap(64, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
    ASSERT_NE(heap, nullptr);
    // LoadFPHeapResources is given only the heap and finds the VI through this field of the root,
    // so it must be filled in first. The root is an offset from the start of the heap block, and
    // the copy of four bytes relies on 32-bit pointers.
    std::memcpy(reinterpret_cast<uInt8 *>(*heap) + (*heap)->root + kHdrExtOwnerVI, &vi, 4);
    EXPECT_EQ(LoadFPHeapResources(heap), c.err);
    EXPECT_EQ(gZRLoadErrorCode, c.loadError);
    if (c.err == kErrNone) {
      EXPECT_EQ(PathText(vi->runTimeMenuPath), root_ + "/" + c.path);
      EXPECT_EQ(HandleBytes(vi->printRecord), Bytes({1, 2, 3}));
    }
    // The heap was never made the VI's fpHeap, so the test disposes of it itself.
    EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  }
}

TEST_F(VIInfoResourcesTest, RetrievalInfoOfATopLevelVI) {
  UseEngineResources();
  // The record's words big-endian: datalogged, then 16 and 24 kept.
  Bytes record(28, 0);
  // Bytes 3, 19 and 27 are the low bytes of the big-endian words at offsets 0, 16 and 24, so the
  // word at 16 reads as 0x16.
  record[3] = 1;
  record[19] = 0x16;
  record[27] = 0x24;
  const Bytes controlMap = {0, 2, 0x12, 0x34, 0xAB, 0xCD};
  const Bytes recordType = {0, 4, 0, 3};  // an I32
  VI *vi = NewVI(kVIKindTopLevel, RsrcBuilder()
                                      .Add("DLDR", 0, record)
                                      .Add("DLLP", 0, flat::Builder().Path(1, {"log.dat"}).Done())
                                      .Add("FPTD", 0, recordType)
                                      .Add("CPMp", 0, controlMap));
  vi->fileVersion = kTestEngineVersion;
  ASSERT_EQ(LoadVIRetrievalInfo(vi), kErrNone);
  ASSERT_NE(vi->topLevelFile, nullptr);
  const auto *info = reinterpret_cast<const VITopLevelFileRecord *>(*vi->topLevelFile);
  // Resolved against the path of the VI itself.
  EXPECT_EQ(PathText(info->path), root_ + "/info.vi/log.dat");
  EXPECT_EQ(HandleBytes(info->stringList), Bytes({4, 0, 3, 0}));
  EXPECT_EQ(AZGetHandleSize(info->first), 4);
  EXPECT_EQ(info->second, nullptr);
  // The count and both entries are swapped word by word: 0x1234, stored as 0x12, 0x34, becomes
  // 0x34, 0x12.
  EXPECT_EQ(HandleBytes(info->controlMap), Bytes({2, 0, 0x34, 0x12, 0xCD, 0xAB}));
  EXPECT_EQ(info->kept16, 0x16u);
  EXPECT_EQ(info->kept24, 0x24u);
}

TEST_F(VIInfoResourcesTest, DamagedRetrievalInfoSetsLoadError23) {
  UseEngineResources();
  struct Case {
    const char *what;
    const char *type;
    Bytes stored;
  };
  // A count of 9 has a single entry behind it, 0x8000 is -32768 as a signed 16-bit count, one byte
  // cannot hold a count, and a type size of 40 stands in a resource of four bytes.
  const Case cases[] = {
      {"map count past its end", "CPMp", {0, 9, 0, 1}},
      {"negative map count", "CPMp", {0x80, 0, 0, 1}},
      {"map of one byte", "CPMp", {0}},
      {"type past its end", "FPTD", {0, 40, 0, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gZRLoadErrorCode = 0;
    RsrcBuilder file;
    file.Add("FPTD", 0, {0, 4, 0, 3}).Add("CPMp", 0, {0, 0});
    // This relies on the later Add winning over the sound resource of the same type and id, so
    // each case has exactly one damaged resource.
    file.Add(c.type, 0, c.stored);
    VI *vi = NewVI(kVIKindTopLevel, file);
    vi->fileVersion = kTestEngineVersion;
    EXPECT_NE(LoadVIRetrievalInfo(vi), kErrNone);
    EXPECT_EQ(gZRLoadErrorCode, 23);
    // A failed load attaches no partly filled record to the VI.
    EXPECT_EQ(vi->topLevelFile, nullptr);
  }
}

TEST_F(VIInfoResourcesTest, APanelIsLoadedWhenFirstNeededFromItsFileFoundAgain) {
  UseEngineResources();
  VI *vi = NewVI(kVIKindSubVI, RsrcBuilder(), "min-panel.vi");
  ASSERT_EQ(RCloseFile(vi->openResFile), kErrNone);
  vi->openResFile = 0;
  // The empty file made by NewVI is closed before it is overwritten, and the VI's path still names
  // it, so the load finds the new contents there.
  WriteBytes("min-panel.vi", *vifix::Fixture("min-panel.vi"));
  vi->savedRegion = 7;  // saved elsewhere: its font sizes are checked once loaded
  std::string log;
  MgErr err = kErrGeneric;
  log = CaptureDebugOutput([&] { err = LoadFPHeapIfNeeded(vi); });
  ASSERT_EQ(err, kErrNone);
  ASSERT_NE(vi->fpHeap, nullptr);
  EXPECT_EQ(vi->openResFile, 0);
  // The differing region sets this flag during the load, so finding it clear shows that the
  // font-size check has already run.
  EXPECT_EQ((*vi->fpHeap)->flags & kPanelHeapCheckFontSizes, 0u);
  EXPECT_EQ(log.find("Doc Mod"), std::string::npos) << log;
  // Loaded already: nothing more happens.
  ObjHeap heap = vi->fpHeap;
  EXPECT_EQ(LoadFPHeapIfNeeded(vi), kErrNone);
  // The same handle as before shows that the panel was not read a second time.
  EXPECT_EQ(vi->fpHeap, heap);
}

TEST_F(VIInfoResourcesTest, APanelWhoseFileIsGoneIsNotLoaded) {
  UseEngineResources();
  VI *vi = NewVI(kVIKindSubVI, RsrcBuilder(), "gone.vi");
  ASSERT_EQ(RCloseFile(vi->openResFile), kErrNone);
  vi->openResFile = 0;
  // The VI keeps its path, but the file it names no longer exists. It was closed first because
  // some systems refuse to delete an open file.
  std::remove(Native("gone.vi").c_str());
  EXPECT_EQ(LoadFPHeapIfNeeded(vi), 2);
  EXPECT_EQ(vi->fpHeap, nullptr);
}

}  // namespace
