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

#include "panel/objects/ctrl_image.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/draw.h"
#include "zr/images.h"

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

}  // namespace
