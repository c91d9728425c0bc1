// The drag-handle questions away from a window: warnings for a missing
// list and an index out of range, names of any length, links resolved,
// text without its NUL, and the answers for kinds that have no data.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/com_objects.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/ui_fixture.h"
#include "zr/drag_drop.h"
#include "zr/path.h"

namespace drag_handles_test {
// A data object whose CF_TEXT is exactly the given bytes (no NUL added).
struct RawText {
  platform::IDataObject object;
  std::string bytes;
};
platform::HRESULT PLATFORM_STDCALL RawGetData(platform::IDataObject *self, const platform::FORMATETC *format,
                                              platform::STGMEDIUM *medium) {
  *medium = platform::STGMEDIUM{platform::TYMED_NULL, 0, nullptr};
  if (format->cfFormat != platform::CF_TEXT) return platform::DV_E_FORMATETC;
  const std::string &bytes = reinterpret_cast<RawText *>(self)->bytes;
  const platform::HGLOBAL block = platform::GlobalAlloc(platform::GMEM_MOVEABLE, bytes.size());
  std::memcpy(platform::GlobalLock(block), bytes.data(), bytes.size());
  (void)platform::GlobalUnlock(block);
  *medium = platform::STGMEDIUM{platform::TYMED_HGLOBAL, block, nullptr};
  return platform::S_OK;
}
platform::HRESULT PLATFORM_STDCALL RawQueryGetData(platform::IDataObject *, const platform::FORMATETC *format) {
  return format->cfFormat == platform::CF_TEXT ? platform::S_OK : platform::DV_E_FORMATETC;
}
const platform::IDataObjectVtbl kRawTextVtbl = {nullptr, nullptr, nullptr, RawGetData, nullptr, RawQueryGetData,
                                                nullptr, nullptr, nullptr, nullptr,    nullptr, nullptr};

std::string PathText(Path path) {
  char buffer[1024];
  const int32 length = FPathToCText(path, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

class DragHandleTest : public UiTest {
 protected:
  void TearDown() override {
    std::error_code ignored;
    if (folder_[0]) std::filesystem::remove_all(folder_, ignored);
    UiTest::TearDown();
  }
  // A private folder for files that a drop names.
  std::string Folder() {
    std::snprintf(folder_, sizeof folder_, "%s/dragXXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
    EXPECT_NE(mkdtemp(folder_), nullptr);
    char real[4096];
    EXPECT_NE(realpath(folder_, real), nullptr);
    return real;
  }
  // The path the drop procedure gets for item index of a file drop.
  static std::string DroppedPath(const std::vector<std::string> &names, int32 index, MgErr *err) {
    const platform::HDROP drop = platform::NewFileDropBlock(names, platform::POINT{0, 0});
    DragHandle handle = nullptr;
    EXPECT_EQ(NewDragHandle(&handle, drop), kErrNone);
    Path path = nullptr;
    *err = DragGetItemPath(handle, index, &path, kDragKindFileDrop);
    const std::string text = *err == kErrNone ? PathText(path) : "";
    if (path) (void)FDisposePath(path);
    DisposeDragHandle(handle);
    platform::DragFinish(drop);
    return text;
  }
  char folder_[256] = "";
};

TEST_F(DragHandleTest, FlagQuestionsWarnAndAnswerZeroOutsideTheList) {
  const platform::HDROP drop = platform::NewFileDropBlock({"/a", "/b", "/c"}, platform::POINT{0, 0});
  DragHandle handle = nullptr;
  ASSERT_EQ(NewDragHandle(&handle, drop), kErrNone);
  // Before the list is built it holds no item.
  std::string said = CaptureDebugOutput([&] { EXPECT_EQ(DragItemIsFile(handle, 0), 0); });
  EXPECT_NE(said.find("Out of Range Index"), std::string::npos) << said;
  ASSERT_EQ(DragBuildFlavorList(handle, kDragKindFileDrop), kErrNone);
  EXPECT_EQ(DragItemIsFile(handle, 2), 1);
  EXPECT_EQ(DragItemIsText(handle, 2), 0);
  EXPECT_EQ(DragItemIsFlag8(handle, 2), 0);
  const struct { int32 index; } outside[] = {{3}, {-1}, {1000}};
  for (const auto &c : outside) {
    said = CaptureDebugOutput([&] { EXPECT_EQ(DragItemIsFile(handle, c.index), 0); });
    EXPECT_NE(said.find("Out of Range Index"), std::string::npos) << c.index;
  }
  said = CaptureDebugOutput([&] { EXPECT_EQ(DragItemIsText(nullptr, 0), 0); });
  EXPECT_NE(said.find("Flavor List Not Found"), std::string::npos) << said;
  // A missing handle has no items and no list.
  EXPECT_EQ(DragGetItemCount(nullptr, kDragKindFileDrop), 0);
  EXPECT_EQ(DragBuildFlavorList(nullptr, kDragKindFileDrop), kErrArg);
  said = CaptureDebugOutput([&] { EXPECT_EQ(DragGetItemCount(handle, 3), 0); });
  EXPECT_NE(said.find("Invalid operation"), std::string::npos) << said;
  DisposeDragHandle(handle);
  EXPECT_EQ(platform::GlobalSize(drop), 20u + 10u);  // the source is the caller's: still there
  platform::DragFinish(drop);
}

TEST_F(DragHandleTest, PathsAreTakenWholeAndLinksGiveTheirTargets) {
  const std::string folder = Folder();
  const std::string target = folder + "/target.txt";
  FILE *made = fopen(target.c_str(), "w");
  ASSERT_NE(made, nullptr);
  fclose(made);
  ASSERT_EQ(symlink(target.c_str(), (folder + "/link").c_str()), 0);
  // A name of 300 bytes: the folder, 150 'm's, then enough 'n's (each
  // component short enough for a path).
  const std::string longName = folder + "/" + std::string(150, 'm') + "/" + std::string(300 - folder.size() - 152, 'n');
  ASSERT_EQ(longName.size(), 300u);
  MgErr err = kErrNone;
  EXPECT_EQ(DroppedPath({folder + "/link"}, 0, &err), target);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(DroppedPath({"/x", longName}, 1, &err), longName);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(DroppedPath({"/x"}, 1, &err), "");
  EXPECT_EQ(err, kErrNotFound);
  EXPECT_EQ(DroppedPath({"/x"}, -1, &err), "");
  EXPECT_EQ(err, kErrNotFound);
}

TEST_F(DragHandleTest, TextWithoutNulEndsWithItsData) {
  RawText raw{{&kRawTextVtbl}, "abc"};
  DragHandle handle = nullptr;
  ASSERT_EQ(NewDragHandle(&handle, uintptr_t(&raw.object)), kErrNone);
  LStrHandle text = nullptr;
  ASSERT_EQ(DragGetItemText(handle, &text, kDragKindDataObject), kErrNone);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(LStrLen(*text), 3);
  EXPECT_EQ(std::memcmp(LStrBuf(*text), "abc", 3), 0);
  raw.bytes = std::string("de\0fg", 5);  // the text ends at its first NUL
  ASSERT_EQ(DragGetItemText(handle, &text, kDragKindDataObject), kErrNone);
  EXPECT_EQ(LStrLen(*text), 2);
  EXPECT_EQ(DragGetItemCount(handle, kDragKindDataObject), 1);  // no files: one text item
  Path path = nullptr;
  EXPECT_EQ(DragGetItemPath(handle, 0, &path, kDragKindDataObject), kErrMemFull);  // no file data
  int32 start = 0, end = 0;
  EXPECT_EQ(DragGetItemData(handle, 0, kDragKindDataObject, &start, &end, nullptr), kErrNone);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
  EXPECT_EQ(DragGetItemData(handle, 0, kDragKindFileDrop, &start, &end, nullptr), kErrNotSupported);
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  DisposeDragHandle(handle);
}
}  // namespace drag_handles_test
