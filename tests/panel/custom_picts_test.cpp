// Custom pictures of decorations on load: a stored tag whose high half is
// a resource id is read from the VI's file as the object's next resource
// (a device-independent bitmap, an enhanced metafile, an MNG, a recorded
// picture or an icon family, the first kind that reads), shared through
// the reference-counted custom picture table by objects of the same load
// that name the same id, and released with its last reference. The table's
// entries are read as the 6-byte records {i16 resource id, i16 references,
// i16 image} they are.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/images/image_entries.h"
#include "panel/objects/ctrl_image.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/server.h"

namespace {
using namespace paneltest;

struct Entry {
  int16 resourceId, references, image;
};
std::vector<Entry> TableEntries() {
  std::vector<Entry> entries(static_cast<size_t>(CustomPictTableCount()));
  for (size_t i = 0; i < entries.size(); ++i) std::memcpy(&entries[i], *gCustomPicts + 6 * i, 6);
  return entries;
}

// A 'WDIB' written from the format: a big-endian 40-byte header of a
// 2 x 1 bitmap at 32 bits (size, width, height, planes, depth, then zeros),
// and one bottom-up row of two pixels, B G R 0 each: red, blue.
const Bytes kWdib = {0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 32, 0, 0, 0,    0, 0,    0, 0, 0,
                     0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
// A 'DSIM' recorded picture written from the format: the extended header
// (a 10 x 12 frame, depth 8) and one record, opcode 5 without data.
Bytes Dsim() {
  Bytes b(18, 0);
  b[5] = 10, b[7] = 12, b[9] = 8;
  b.insert(b.end(), {0, 5, 0, 0, 0, 0});
  return b;
}

class CustomPictsTest : public PanelLoadTest {
 protected:
  void SetUp() override {
    PanelLoadTest::SetUp();
    ASSERT_EQ(IInitImages(64), kErrNone);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    ASSERT_EQ(gCustomPicts, nullptr) << "no handle while the table holds nothing";
    ASSERT_EQ(CustomPictTableCount(), 0) << "an earlier test left pictures registered";
  }
  void TearDown() override {
    for (int32 object : loaded_) (void)oUnload(heap(), object);
    EXPECT_EQ(CustomPictTableCount(), 0);
    EXPECT_EQ(gCustomPicts, nullptr) << "freed with the last entry";
    DDisposeDrawMgr();
    IShutdownImages();
    PanelLoadTest::TearDown();
  }
  // A decoration storing the tag, loaded with its resources numbered from
  // the load id.
  int32 Decoration(int32 storedTag, int32 loadId, MgErr expect = kErrNone) {
    const int32 object = Place(heap(), kClassCosmetic, sizeof(PanelCosmetic), panel());
    PanelRecord<PanelCosmetic>(heap(), object)->imageTag = storedTag;
    EXPECT_EQ(LoadOne(heap(), object, loadId), expect);
    loaded_.push_back(object);
    return object;
  }
  int32 TagOf(int32 object) { return PanelRecord<PanelCosmetic>(heap(), object)->imageTag; }
  void Unload(int32 object) {
    EXPECT_EQ(oUnload(heap(), object), 0);
    loaded_.erase(std::find(loaded_.begin(), loaded_.end(), object));
  }

  std::vector<int32> loaded_;
};

// Two objects of one load naming resource 5 share one picture, counted
// twice; the entry goes, and the image is released, with the last.
TEST_F(CustomPictsTest, ObjectsNamingOneResourceShareOnePicture) {
  GiveFile(RsrcBuilder().Add("WDIB", 5, kWdib));
  const int32 first = Decoration(5 << 16, 4);
  EXPECT_EQ(CurCustomPictId(), 5) << "the picture was the object's next resource";
  const int32 second = Decoration(5 << 16, 20);
  EXPECT_EQ(CurCustomPictId(), 20) << "a shared picture reads nothing";
  EXPECT_EQ(TagOf(first), TagOf(second));
  EXPECT_EQ(TagOf(first) >> 16, 1) << "a live custom tag";
  const ImageID image = ImageOfTag(TagOf(first));
  ASSERT_NE(image, 0);
  EXPECT_EQ(IGetType(image), kPixmapImage) << "read as the bitmap";
  Rect bounds{};
  ASSERT_EQ(IGetRect(image, &bounds), 1);
  EXPECT_EQ(bounds.right - bounds.left, 2);
  EXPECT_EQ(bounds.bottom - bounds.top, 1);
  std::vector<Entry> entries = TableEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].resourceId, 5);
  EXPECT_EQ(entries[0].references, 2);
  EXPECT_EQ(uInt16(entries[0].image), uInt16(image));

  Unload(first);
  EXPECT_EQ(TagOf(first), 0);
  entries = TableEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].references, 1);
  EXPECT_NE(ImageOfTag(TagOf(second)), 0) << "still shown by the second";
  Unload(second);
  EXPECT_EQ(CustomPictTableCount(), 0);
  EXPECT_EQ(ImageOfTag(0x10000 | image), 0) << "released";
}

// What a stored tag that cannot be read becomes: a resource id past the
// object's next one is built-in image 41 with no error; a picture that no
// kind reads is built-in image 41 with the reading error, reported; one
// readable only as a recorded picture is read on the fourth attempt.
TEST_F(CustomPictsTest, UnreadablePicturesBecomeTheMissingPictureImage) {
  GiveFile(RsrcBuilder().Add("DSIM", 3, Dsim()).Add("WDIB", 8, Bytes(12, 0)));
  const int32 outOfTurn = Decoration(5 << 16, 2);
  EXPECT_EQ(int16(TagOf(outOfTurn) >> 16), -41);
  EXPECT_EQ(CurCustomPictId(), 2) << "nothing read";

  const int32 recorded = Decoration(3 << 16, 2);
  EXPECT_EQ(TagOf(recorded) >> 16, 1);
  EXPECT_EQ(IGetType(ImageOfTag(TagOf(recorded))), kPictureImage);

  int32 unreadable = 0;
  const std::string said = CaptureDebugOutput([&] {
    unreadable = Place(heap(), kClassCosmetic, sizeof(PanelCosmetic), panel());
    PanelRecord<PanelCosmetic>(heap(), unreadable)->imageTag = 8 << 16;
    EXPECT_NE(LoadOne(heap(), unreadable, 7), kErrNone);
  });
  EXPECT_NE(said.find("Could not load the image"), std::string::npos) << said;
  EXPECT_EQ(CurCustomPictId(), 8) << "the id was taken";
  EXPECT_EQ(TagOf(unreadable), 0) << "a failed Load shows nothing";
  EXPECT_EQ(CustomPictTableCount(), 1);
}

// Resource ids name pictures of one load: after they are forgotten, an
// object naming the same id reads the picture again as a new entry; the
// loader forgets them before it loads a heap. Removing the middle one of
// three entries keeps the order of the others.
TEST_F(CustomPictsTest, ForgottenIdsAreReadAgainAndEntriesKeepTheirOrder) {
  GiveFile(RsrcBuilder().Add("WDIB", 5, kWdib).Add("DSIM", 6, Dsim()));
  const int32 a = Decoration(5 << 16, 4);
  ForgetCustomPictIds();
  const int32 b = Decoration(5 << 16, 4);
  EXPECT_NE(TagOf(a), TagOf(b));
  const int32 c = Decoration(6 << 16, 5);
  std::vector<Entry> entries = TableEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].resourceId, -1);
  EXPECT_EQ(entries[1].resourceId, 5);
  EXPECT_EQ(entries[2].resourceId, 6);
  Unload(b);
  entries = TableEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(uInt16(entries[0].image), uInt16(TagOf(a)));
  EXPECT_EQ(uInt16(entries[1].image), uInt16(TagOf(c)));

  int32 fence = 0;
  ASSERT_EQ(LoadHeapObjects(OtherHeap(kObjHeapFrontPanel), file(), &fence), kErrNone);
  for (const Entry &e : TableEntries()) EXPECT_EQ(e.resourceId, -1);
}

// Registering: an image already in the table gets one more reference and
// its tag is left; a new one is added and its tag marked; tags that are 0
// or built-in are not registered.
TEST_F(CustomPictsTest, AddCustomPictRegistersEachImageOnce) {
  ImageID image = 0;
  const Rect r{0, 0, 2, 2};
  ASSERT_EQ(ICreatePixmap(0, &r, 1, &image, 0), kErrNone);
  int32 tag = image;
  ASSERT_EQ(AddCustomPict(&tag, -1), kErrNone);
  EXPECT_EQ(tag, 0x10000 | image);
  ASSERT_EQ(AddCustomPict(&tag, -1), kErrNone);
  EXPECT_EQ(tag, 0x10000 | image);
  EXPECT_EQ(CustomPictReferences(tag), 2);
  int32 none = 0, builtIn = int32(0xFFD70000u);
  EXPECT_EQ(AddCustomPict(&none, 3), kErrNone);
  EXPECT_EQ(AddCustomPict(&builtIn, 3), kErrNone);
  EXPECT_EQ(builtIn, int32(0xFFD70000u));
  EXPECT_EQ(CustomPictTableCount(), 1);
  ZRDisposeImage(tag);
  ZRDisposeImage(tag);
  EXPECT_EQ(CustomPictTableCount(), 0);
  EXPECT_EQ(ImageOfTag(0x10000 | image), 0) << "released with the last reference";
  // A tag not in the table is reported and changes nothing.
  const std::string said = CaptureDebugOutput([&] { ZRDisposeImage(tag); });
  EXPECT_NE(said.find("couldn't find image"), std::string::npos) << said;
}

// A stored tag is live only once its object's Load resolved it: an object
// without a load id reads none of its resources, so a stored custom tag of
// resource id 1, whose form is that of a live custom tag, must not be
// taken for the live picture whose image its low half happens to name.
// The load gives such objects the stored meaning of their tags (custom:
// none; built-in: the image named by the high half, its low half
// cleared), so they neither draw another object's picture nor drop a
// reference they do not hold when unloaded.
TEST_F(CustomPictsTest, AStoredTagOfAnObjectThatLoadsNothingIsNeverLive) {
  GiveFile(RsrcBuilder().Add("WDIB", 5, kWdib));
  const int32 shown = Decoration(5 << 16, 4);
  const int32 live = TagOf(shown);
  ASSERT_EQ(live >> 16, 1);

  ObjHeap other = OtherHeap(kObjHeapFrontPanel);
  const int32 otherPanel = PanelFrontPanelOf(other);
  const int32 lookalike = (1 << 16) | (live & 0xFFFF);
  const int32 single = Place(other, kClassCosmetic, sizeof(PanelCosmetic), otherPanel);
  PanelRecord<PanelCosmetic>(other, single)->imageTag = lookalike;
  const int32 listSize = int32(offsetof(PanelMultiCosmetic, images)) + 2 * 4;
  const int32 multi = Place(other, kClassMultiCosmetic, listSize, otherPanel);
  PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(other, multi);
  m->count = 2;
  m->current = 0;
  m->images[0] = lookalike;
  m->images[1] = int32(0xFFD71234u);  // built-in image 41 with a stray low half
  m->cosmetic.imageTag = lookalike;
  int32 fence = -1;
  ASSERT_EQ(LoadHeapObjects(other, file(), &fence), kErrNone);

  EXPECT_EQ(PanelRecord<PanelCosmetic>(other, single)->imageTag, 0);
  m = PanelRecord<PanelMultiCosmetic>(other, multi);
  EXPECT_EQ(m->images[0], 0);
  EXPECT_EQ(m->images[1], int32(0xFFD70000u));
  EXPECT_EQ(m->cosmetic.imageTag, 0);
  EXPECT_EQ(ImageOfTag(PanelRecord<PanelCosmetic>(other, single)->imageTag), 0);
  EXPECT_EQ(oUnload(other, single), 0);
  EXPECT_EQ(oUnload(other, multi), 0);
  ASSERT_EQ(CustomPictTableCount(), 1);
  EXPECT_EQ(TableEntries()[0].references, 1) << "the shown picture keeps its one reference";
  EXPECT_NE(ImageOfTag(live), 0);
}

// A stored built-in tag is resolved to the image its high half names: a
// stray low half names no image of this engine and is cleared. A tag
// whose high half is 0 is reported and kept.
TEST_F(CustomPictsTest, StoredBuiltInTagsNameTheirImageByTheHighHalf) {
  const int32 builtIn = Decoration(int32(0xFFD70033u), 0);
  EXPECT_EQ(TagOf(builtIn), int32(0xFFD70000u));
  int32 invalid = 0;
  const std::string said = CaptureDebugOutput([&] { invalid = Decoration(0x33, 0); });
  EXPECT_NE(said.find("old VI or bad image tag"), std::string::npos) << said;
  EXPECT_EQ(ImageOfTag(TagOf(invalid)), 0);
}

// A procedural picture that answers message 10 (it keeps data of its own)
// with its data word.
int32 OwnDataPictureProc(int32 message, int32 *data, ProcImageParams *block) {
  if (message == 10) block->answer = data[0];
  return 0;
}

// Copying an object gives the copy its own reference: a custom picture
// counts one more, released with the copy; a built-in procedural picture
// that keeps data of its own is duplicated (same high half, a new image
// the copy releases); a shared built-in image is left as it is. Tags that
// cannot be copied are reported and answer 1.
TEST_F(CustomPictsTest, ZRCopyImageGivesTheCopyItsOwnReference) {
  GiveFile(RsrcBuilder().Add("WDIB", 5, kWdib));
  const int32 original = Decoration(5 << 16, 4);
  int32 copy = TagOf(original);
  ASSERT_EQ(ZRCopyImage(&copy), 0);
  EXPECT_EQ(copy, TagOf(original));
  EXPECT_EQ(CustomPictReferences(copy), 2);
  ZRDisposeImage(copy);
  EXPECT_EQ(CustomPictReferences(copy), 1);

  int32 none = 0;
  EXPECT_EQ(ZRCopyImage(&none), 0);
  EXPECT_EQ(none, 0);

  ImageID keeps = 0, plain = 0;
  ASSERT_EQ(ICreateProcImage(&OwnDataPictureProc, 1, &keeps), kErrNone);
  ASSERT_EQ(ICreateProcImage(&OwnDataPictureProc, 0, &plain), kErrNone);
  int32 procCopy = int32(0xFFD80000u | uInt32(keeps));
  ASSERT_EQ(ZRCopyImage(&procCopy), 0);
  EXPECT_EQ(uInt32(procCopy) >> 16, 0xFFD8u) << "the same control image";
  const ImageID duplicate = ImageID(uInt32(procCopy) & 0xFFFF);
  EXPECT_NE(duplicate, keeps);
  EXPECT_EQ(IGetType(duplicate), kProcImage);
  ZRDisposeImage(procCopy);
  EXPECT_EQ(IEntryOf(duplicate), nullptr) << "the copy's own picture is released with it";
  EXPECT_NE(IEntryOf(keeps), nullptr);

  int32 shared = int32(0xFFD90000u | uInt32(plain));
  ASSERT_EQ(ZRCopyImage(&shared), 0);
  EXPECT_EQ(shared, int32(0xFFD90000u | uInt32(plain)));
  ZRDisposeImage(shared);
  EXPECT_NE(IEntryOf(plain), nullptr) << "a shared picture is not the copy's to release";

  const struct {
    const char *what;
    int32 tag;
    const char *said;
  } refused[] = {
      {"a custom tag not in the table", int32(0x10000 | 0x7FF0), "Copying external image that is not in table"},
      {"a tag whose high half is 0", 0x33, "ZRCopyImage image with resId == 0"},
  };
  for (const auto &r : refused) {
    int32 tag = r.tag;
    int32 result = 0;
    const std::string said = CaptureDebugOutput([&] { result = ZRCopyImage(&tag); });
    EXPECT_EQ(result, 1) << r.what;
    EXPECT_EQ(tag, r.tag) << r.what;
    EXPECT_NE(said.find(r.said), std::string::npos) << r.what << ": " << said;
  }
  EXPECT_EQ(IRelease(keeps), kErrNone);
  EXPECT_EQ(IRelease(plain), kErrNone);
}

// The icon a refnum control shows for an object type comes from the
// engine's resource chain, read the first time it is asked for (an 'ICN#'
// of the entry's icon id: the one-bit icon, then its mask) and kept in the
// entry; an icon the chain lacks gives none and is reported once; the
// icons go at shutdown.
TEST_F(CustomPictsTest, ObjectTypeIconsComeFromTheEnginesResources) {
  Bytes icn(256, 0x5A);
  for (size_t i = 128; i < 256; ++i) icn[i] = 0xFF;
  GiveFile(RsrcBuilder().Add("ICN#", 11001, icn));
  ResRefnum *chain = EngineResChainVariable();
  const ResRefnum saved = *chain;
  *chain = file();
  ZRObjTypeEntry *control = ZRObjTypeLookup(4);
  ASSERT_NE(control, nullptr);
  const ImageID icon = ZRObjTypeImage(control);
  ASSERT_NE(icon, 0);
  EXPECT_EQ(IGetType(icon), kIconFamilyImage);
  const UHandle member = IIconFamilyMember(icon, 0);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(Bytes(*member, *member + AZGetHandleSize(member)), Bytes(128, 0x5A));
  EXPECT_EQ(ZRObjTypeImage(control), icon) << "kept in the entry";
  ZRObjTypeEntry *colourBox = ZRObjTypeLookup(7);
  std::string said = CaptureDebugOutput([&] { EXPECT_EQ(ZRObjTypeImage(colourBox), 0); });
  EXPECT_NE(said.find("no icon 3008"), std::string::npos) << said;
  said = CaptureDebugOutput([&] { EXPECT_EQ(ZRObjTypeImage(colourBox), 0); });
  EXPECT_EQ(said, "") << "asked once";
  ZRObjTypeReleaseImages();
  EXPECT_EQ(control->image, 0);
  EXPECT_EQ(IEntryOf(icon), nullptr);
  *chain = saved;
}

}  // namespace
