// Cursor images: built-in ids, system cursors shared by name, cursor files
// shared by path and counted, hot spots, the cursor each window shows (as
// the headless display records it), the windows' cursor words and which
// ids count as cursors.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "draw/images/image_entries.h"
#include "platform/window/cursor.h"
#include "tests/draw/png_fixture.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/ui_fixture.h"
#include "ui/windows/window_cursors.h"
#include "zr/files.h"
#include "zr/images.h"
#include "zr/window_ops.h"

namespace cursor_images_test {
using Bytes = std::vector<uInt8>;

int32 Ignore(WEventRec *, intptr_t) { return 0; }

// Both helpers append the low byte first, the order cursor files use: Put16 of 0x0116 adds 16 01.
void Put16(Bytes *b, uint32_t v) { b->insert(b->end(), {uInt8(v), uInt8(v >> 8)}); }
void Put32(Bytes *b, uint32_t v) { b->insert(b->end(), {uInt8(v), uInt8(v >> 8), uInt8(v >> 16), uInt8(v >> 24)}); }

// A ".cur" file of one 2 x 2 black entry with the hot spot (1, 1):
// directory, then a 40-byte bitmap header, the table {black, white}, two
// colour rows and two mask rows (bottom first, 32 bits each).
Bytes CursorFile() {
  Bytes b;
  // The six-byte directory head: a zero word, type 2 for cursors (1 would be an icon) and one
  // entry.
  Put16(&b, 0), Put16(&b, 2), Put16(&b, 1);
  b.insert(b.end(), {2, 2, 0, 0});
  // In a cursor entry these two words are the hot spot, h then v; an icon would keep planes and
  // bit depth here.
  Put16(&b, 1), Put16(&b, 1);
  // The data size is header 40 + table 8 + rows 16 = 64 bytes, and it begins at 22, after the
  // 6-byte head and the 16-byte entry.
  Put32(&b, 40 + 8 + 16), Put32(&b, 22);
  // The height is 4 for a 2-pixel image because it counts the colour rows and the mask rows
  // together.
  Put32(&b, 40), Put32(&b, 2), Put32(&b, 4), Put16(&b, 1), Put16(&b, 1);
  for (int i = 0; i < 6; ++i) Put32(&b, 0);
  b.insert(b.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
  // Four rows of 4 bytes, all zero: colour index 0 is black, and a clear mask bit makes the pixel
  // opaque.
  b.resize(b.size() + 16, 0);
  return b;
}

// The tests compare two views of a cursor: Shown() is what the display has, CursorWord() is what a
// window has recorded. They can differ, as an inactive window records a cursor without showing it.
class CursorImagesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WSetApplicationInactive(0);
    desktop_.emplace(200, 160);
    ASSERT_EQ(IInitImages(16), kErrNone);
    WForgetCurrentCursor();
  }
  // The order matters: windows go first, the events still queued are then sent, and the image
  // table is shut down last. Cursors are counted only after that, because some tests end with
  // system cursors still listed.
  void TearDown() override {
    for (WindHandle w : windows_)
      if (WIsListedWindow(w)) WDestroy(w);
    WEventRec event{};
    while (WGetNextEvent(&event)) WSendEvent(&event);
    IShutdownImages();
    EXPECT_EQ(platform::GetWindowObjectCounts().cursors, made_) << "a cursor was left";
    UiTest::TearDown();
  }

  uintptr_t Shown() { return desktop_->Display().Cursor(); }
  // Windows are 40 x 40 at top 20, so lefts of 10 and 100 do not overlap on the 200-wide desktop.
  // Each is remembered for TearDown.
  WindHandle Window(int16 left) {
    const Rect global{20, left, 60, int16(left + 40)};
    const WindHandle w = WCreate(kWStyleDocument, nullptr, Ignore, &global, 0, 1, 0);
    EXPECT_NE(w, 0);
    windows_.push_back(w);
    return w;
  }
  // The caller owns the path and gives it back with FDestroyPath.
  Path FilePath(const std::string &name, const Bytes &bytes) {
    const std::string native = scratch_.File(name);
    png_fixture::WriteBytesToFile(native, bytes);
    Path path = nullptr;
    EXPECT_EQ(FNativeTextToPath(native.c_str(), &path), kErrNone);
    return path;
  }
  static int32 CursorWord(WindHandle w) {
    int32 word = 0;
    EXPECT_TRUE(WGetCursorWord(w, kWCursorShown, &word));
    return word;
  }

  png_fixture::Scratch scratch_;
  std::vector<WindHandle> windows_;

 private:
  // Taken when the fixture is constructed, before SetUp runs, so the count in TearDown also covers
  // what SetUp makes.
  int made_ = platform::GetWindowObjectCounts().cursors;
  // Optional so that SetUp can make it after UiTest::SetUp; it lives until the fixture is
  // destroyed, after TearDown.
  std::optional<desktop_kit::TestDesktop> desktop_;
};

// Handles can be compared directly because LoadCursor without a module returns the shared system
// cursor, the same one at every call.
TEST_F(CursorImagesTest, BuiltInIdsAreThePlatformsCursors) {
  const struct {
    ImageID id;
    uintptr_t system;
  } cases[] = {{-1, platform::IDC_ARROW},  {-2, platform::IDC_WAIT},   {-3, platform::IDC_SIZENWSE},
               {-4, platform::IDC_SIZENESW}, {-5, platform::IDC_SIZENS}, {-6, platform::IDC_SIZEWE},
               {-7, platform::IDC_SIZEALL},  {-8, platform::IDC_IBEAM}};
  for (const auto &c : cases) EXPECT_EQ(IGetHCursor(c.id), platform::LoadCursor(nullptr, c.system)) << c.id;
}

TEST_F(CursorImagesTest, SystemCursorsAreSharedByName) {
  ImageID first = 0, second = 0, other = 0;
  ASSERT_EQ(ICreateSystemCursor(3, &first), kErrNone);
  ASSERT_EQ(ICreateSystemCursor(3, &second), kErrNone);
  EXPECT_EQ(second, first);
  EXPECT_EQ(IGetHCursor(first), platform::LoadCursor(nullptr, platform::IDC_IBEAM));
  ASSERT_EQ(ICreateSystemCursor(4, &other), kErrNone);
  EXPECT_NE(other, first);
  EXPECT_EQ(IGetHCursor(other), platform::LoadCursor(nullptr, platform::IDC_CROSS));
  for (int32 kind : {0, 6, -1}) {
    // Starts at 5 so that the check below proves a refused kind writes zero.
    ImageID none = 5;
    EXPECT_EQ(ICreateSystemCursor(kind, &none), kErrArg) << kind;
    EXPECT_EQ(none, 0);
  }
  // Not counted: one release frees it.
  EXPECT_EQ(IReleaseNamedCursor(first), kErrNone);
  EXPECT_EQ(IIsCursorId(first), 0);
  EXPECT_EQ(IIsCursorId(other), 1);
}

// The same file twice: one image counted twice; windows showing it fall
// back to the arrow when the last reference goes.
TEST_F(CursorImagesTest, FileCursorsAreCountedAndWindowsFallBack) {
  Path path = FilePath("hand.cur", CursorFile());
  ImageID a = 0, b = 0;
  // A hot spot of -1 has both halves at -1, outside 0..31, so the file's own is kept.
  ASSERT_EQ(ICreateFileCursor(0, path, 0, -1, &a), kErrNone);
  ASSERT_EQ(ICreateFileCursor(0, path, 0, -1, &b), kErrNone);
  EXPECT_EQ(b, a);
  const WindHandle w = Window(10);
  (void)ISetCursor(a, w);
  EXPECT_EQ(CursorWord(w), a);
  EXPECT_EQ(IReleaseNamedCursor(a), kErrNone);
  EXPECT_EQ(IIsCursorId(a), 1) << "one reference is left";
  EXPECT_EQ(CursorWord(w), a);
  EXPECT_EQ(IReleaseNamedCursor(a), kErrNone);
  EXPECT_EQ(IIsCursorId(a), 0);
  // -1 is the built-in id of the arrow.
  EXPECT_EQ(CursorWord(w), -1);
  EXPECT_EQ(IReleaseNamedCursor(a), kErrNone) << "not listed: nothing";
  FDestroyPath(&path);
}

// A hot spot replaces the file's only when both halves lie in 0..31 and
// the name ends in "CUR" or "ICO".
TEST_F(CursorImagesTest, HotSpots) {
  struct Case {
    const char *what, *name;
    int32 hotSpot;
    int x, y;
  };
  // The high half is v and the low half h: 0x00020028 is v 2, h 40. The last row's (0, 0) is in
  // range, so only its extension keeps it out.
  const Case cases[] = {
      {"the file's own", "a.cur", -1, 1, 1},
      {"(h 0, v 1) taken", "b.CUR", 0x00010000, 0, 1},
      {"h 40 ignored", "c.cur", 0x00020028, 1, 1},
      {"v 32 ignored", "d.ico", 0x00200000, 1, 1},
      {"another extension", "e.bin", 0x00000000, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every row has its own file name, since file cursors are shared by path and an earlier row's
    // hot spot must not be reused.
    Path path = FilePath(c.name, CursorFile());
    ImageID image = 0;
    ASSERT_EQ(ICreateFileCursor(0, path, 0, c.hotSpot, &image), kErrNone);
    platform::CursorImage shape;
    ASSERT_TRUE(platform::GetCursorImage(IGetHCursor(image), &shape));
    EXPECT_EQ(shape.hotSpot.x, c.x);
    EXPECT_EQ(shape.hotSpot.y, c.y);
    EXPECT_EQ(IReleaseNamedCursor(image), kErrNone);
    FDestroyPath(&path);
  }
}

TEST_F(CursorImagesTest, MissingAndDamagedFilesGiveSeven) {
  Path missing = FilePath("there.cur", CursorFile());
  Path path = nullptr;
  ASSERT_EQ(FNativeTextToPath(scratch_.File("not-there.cur").c_str(), &path), kErrNone);
  ImageID image = 9;
  EXPECT_EQ(ICreateFileCursor(0, path, 0, -1, &image), kErrNotFound);
  EXPECT_EQ(image, 0);
  // The head promises one entry, but the file ends before it.
  Path damaged = FilePath("damaged.cur", Bytes{0, 0, 2, 0, 1, 0});
  EXPECT_EQ(ICreateFileCursor(0, damaged, 0, -1, &image), kErrNotFound);
  EXPECT_EQ(image, 0);
  for (Path *p : {&missing, &path, &damaged}) FDestroyPath(p);
}

// ISetCursor records the window's cursor and shows it when the window is
// active; the cursor it has already is not shown again.
TEST_F(CursorImagesTest, SetCursorShowsOnTheActiveWindow) {
  const WindHandle back = Window(10), front = Window(100);
  ASSERT_TRUE(WIsActive(front));
  ASSERT_FALSE(WIsActive(back));
  ImageID cross = 0;
  ASSERT_EQ(ICreateSystemCursor(4, &cross), kErrNone);
  (void)ISetCursor(cross, front);
  EXPECT_EQ(Shown(), IGetHCursor(cross));
  EXPECT_EQ(CursorWord(front), cross);
  // Another cursor is put on the display directly, so showing the cross again would be noticed.
  const uintptr_t elsewhere = platform::LoadCursor(nullptr, platform::IDC_SIZEALL);
  (void)platform::SetCursor(elsewhere);
  WForgetCurrentCursor();
  EXPECT_EQ(ISetCursor(cross, front), uintptr_t(front)) << "the same cursor: nothing done";
  EXPECT_EQ(Shown(), elsewhere);
  EXPECT_EQ(ISetCursor(-8, back), 0u) << "an inactive window only records it";
  EXPECT_EQ(CursorWord(back), -8);
  EXPECT_EQ(Shown(), elsewhere);
  (void)ISetCursor(-8, WindHandle(-2));
  EXPECT_EQ(CursorWord(front), -8) << "-2: the active document window";
  EXPECT_EQ(Shown(), platform::LoadCursor(nullptr, platform::IDC_IBEAM));
}

TEST_F(CursorImagesTest, WindowWords) {
  const WindHandle w = Window(10);
  EXPECT_EQ(ISetCursorLock(w, 5), kErrNone);
  // The only window is the active one, so -2 must reach w, which the reads through w confirm.
  EXPECT_EQ(ISetIgnoreClicks(WindHandle(-2), 1), kErrNone);
  int32 lock = 0, ignore = 0;
  EXPECT_EQ(IGetCursorLock(w, &lock), kErrNone);
  EXPECT_EQ(IGetIgnoreClicks(w, &ignore), kErrNone);
  EXPECT_EQ(lock, 5);
  EXPECT_EQ(ignore, 1);
  EXPECT_EQ(IGetCursorLock(0, &lock), 26);
  EXPECT_EQ(ISetIgnoreClicks(WindHandle(0x1234), 1), 26);
}

TEST_F(CursorImagesTest, WhichIdsAreCursors) {
  ImageID used = 0;
  ASSERT_EQ(ICreateSystemCursor(1, &used), kErrNone);
  const struct {
    ImageID id;
    int32 is;
  } cases[] = {{-1, 1}, {-4, 1}, {0, 1}, {-5, 0}, {-2, 0}, {-8, 0}, {used, 1}, {used + 1, 0}, {70000, 0}};
  // Being a cursor id is narrower than having a cursor: -2, -5 and -8 answer 0 here although
  // IGetHCursor gives a cursor for each. The id used + 1 was never made.
  for (const auto &c : cases) EXPECT_EQ(IIsCursorId(c.id), c.is) << c.id;
}

}  // namespace cursor_images_test
