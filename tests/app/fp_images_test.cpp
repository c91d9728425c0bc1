// The front panel's images at start-up: the engine's own resource file
// holds every one of them, so a start loads them all and logs no failure,
// and the shutdown releases them; a chain without the panel pixmap ends
// the process with its message, one whose rectangle list has another
// count than 100 too.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/startup/fp_images.h"
#include "app/startup/init_main.h"
#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "ui/menus/menu_module_state.h"
#include "tests/support/debug_capture.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/files.h"
#include "zr/manager.h"
#include "zr/panel_methods.h"
#include "zr/resources.h"

namespace fp_images_test {

class FPImagesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    ASSERT_EQ(MgInit(0, nullptr, nullptr), kErrNone);
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "fpimages");
    SetPrefsPath(folder_ + "/fpimages.ini");
  }
  void TearDown() override {
    (void)MgShutdown();
    SetPrefsPath("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    home_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static void SetPrefsPath(std::string path) {
    std::string app = "app", pref = "-pref";
    char *argv[] = {app.data(), pref.data(), path.data()};
    CfgSetPrefsPath(3, argv);
  }

  std::string folder_;
  std::optional<ScratchHome> home_;
  char savedName_[256];
};

TEST_F(FPImagesTest, TheStartLoadsEveryPanelImage) {
  MgErr err = 1;
  const std::string log = CaptureDebugOutput([&] { err = ZRStartupHandler(); });
  ASSERT_EQ(err, kErrNone) << log;
  EXPECT_EQ(log.find("InitFPImages"), std::string::npos) << log;
  EXPECT_EQ(log.find("rList"), std::string::npos) << log;
  const FPImageTables &t = FPImages();
  ASSERT_NE(t.pixmap, 0);
  EXPECT_EQ(IGetType(t.pixmap), kPixmapImage);
  for (int32 i = 0; i < kFPPieceCount; ++i) {
    ASSERT_NE(t.pieces[i], 0) << i;
    EXPECT_EQ(IGetType(t.pieces[i]), 7) << i;
  }
  // The pieces lie on a grid of 8 x 8: the 12th is the second of row 1.
  Rect r{};
  (void)IGetRect(t.pieces[11], &r);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.bottom, 16);
  EXPECT_EQ(r.right, 16);
  for (ImageID cursor : t.cursors) {
    ASSERT_NE(cursor, 0);
    EXPECT_EQ(IGetType(cursor), kCursorImage);
    EXPECT_NE(IGetHCursor(cursor), 0u);
  }
  ASSERT_NE(t.checkMark, 0);
  EXPECT_EQ(IGetType(t.checkMark), kIconImage);
  // The check mark is the menus' default check image, its rect at 0,0.
  EXPECT_EQ(MenuCheckImage(), t.checkMark);
  Rect mark{};
  (void)IGetRect(t.checkMark, &mark);
  const Rect atOrigin = MenuCheckImageRect();
  EXPECT_EQ(atOrigin.top, 0);
  EXPECT_EQ(atOrigin.left, 0);
  EXPECT_EQ(atOrigin.bottom, mark.bottom - mark.top);
  EXPECT_EQ(atOrigin.right, mark.right - mark.left);
  EXPECT_GT(atOrigin.right, 0);
  EXPECT_EQ(IDecimalImageCacheSize(), 10000);
  for (int32 i = 0; i < kFPFamilyCount; ++i) {
    ASSERT_NE(t.families[i], 0) << 140 + i;
    EXPECT_EQ(IGetType(t.families[i]), kIconFamilyImage);
  }
  // One procedural picture per entry of the picture table, in entry
  // order, with the entry's procedure and param.
  for (int32 i = 0; i < kFPControlPartCount; ++i) {
    ASSERT_NE(t.controlParts[i], 0) << i;
    ASSERT_EQ(IGetType(t.controlParts[i]), kProcImage) << i;
  }
  EXPECT_EQ(CtrlImageFromIndex(9), t.controlParts[0]);
  EXPECT_EQ(CtrlImageFromIndex(688), t.controlParts[679]);
  // Image 9 is the raised bevelled box 0x4201: 32 x 32, classic, covering
  // its rect; 660 the tree expander (system look); 674 the system-colour
  // fill, which answers its colour 2 as the colour behind its contents.
  Rect natural{1, 1, 1, 1};
  EXPECT_EQ(IGetRect(CtrlImageFromIndex(9), &natural), 0);
  EXPECT_EQ(natural.bottom, 32);
  EXPECT_EQ(natural.right, 32);
  EXPECT_EQ(IProcImageMsg18(CtrlImageFromIndex(9)), 1);
  EXPECT_EQ(IProcImageMsg18(CtrlImageFromIndex(660)), 3);
  EXPECT_EQ(IProcImageMsg20(CtrlImageFromIndex(674), 0x123456, 0x654321), 0x654321);
  int32 covers = 0;
  const Rect box{0, 0, 10, 10};
  EXPECT_EQ(IProcImageMsg7(CtrlImageFromIndex(9), &covers, &box), 0) << "rectangular";
  ZRShutdownHandler();
  EXPECT_EQ(FPImages().pixmap, 0);
  EXPECT_EQ(FPImages().families[0], 0);
  EXPECT_EQ(MenuCheckImage(), 0);
  EXPECT_EQ(FPImages().controlParts[0], 0);
  EXPECT_EQ(FPImages().controlParts[679], 0);
}

// The chain replaced by a file the builder wrote; InitFPImages in a child
// process, which the message must end.
void StartWithChain(const Bytes &file, const std::string &folder) {
  const std::string name = folder + "/chain.rsrc";
  FILE *f = std::fopen(name.c_str(), "wb");
  if (!f) _exit(3);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  Path path = nullptr;
  if (FNativeTextToPath(name.c_str(), &path) != kErrNone) _exit(3);
  if (IInitImages(350) != kErrNone) _exit(3);
  ResRefnum chain = 0;
  if (ROpenFile(path, kResOpenReadOnly, &chain, nullptr, nullptr) != kErrNone) _exit(3);
  *EngineResChainVariable() = chain;
  InitFPImages();
  _exit(0);
}

TEST_F(FPImagesTest, AChainWithoutThePanelPixmapEndsTheStart) {
  const Bytes bmap = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes rects = {0, 99};
  rects.resize(2 + 99 * 8, 0);
  EXPECT_EXIT(StartWithChain(RsrcBuilder().Add("ICON", 140, Bytes(128, 0)).Build(), folder_),
              testing::ExitedWithCode(1), " couldn't get pixmap");
  EXPECT_EXIT(StartWithChain(RsrcBuilder().Add("bmap", 129, bmap).Add("Rct#", 129, rects).Build(), folder_),
              testing::ExitedWithCode(1), "holds 99 rects");
}

}  // namespace fp_images_test
