// Palette-menu tests: a window port with the pinned fonts (menus take the
// hand-drawn face "ZrTest": line height 10, capitals five pixels wide on
// advances of 6), the default menu colours, and items whose images are
// pixmaps painted in one colour (or plain numbers where nothing is drawn).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/text/text_draw_fixture.h"
#include "ui/menus/icon_menu.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "zr/draw.h"
#include "zr/images.h"

namespace icon_menu_fixture {

inline std::string P(const std::string &s) { return std::string(1, char(s.size())) + s; }
inline ConstPStr PS(const std::string &p) { return reinterpret_cast<ConstPStr>(p.data()); }

class IconMenuTest : public text_draw_fixture::TextDrawTest {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    InitMenuMetrics();
    SetDefaultMenuColors();
    SetIconMenuHoverBox(true);
    gMenuBrowseOnly = false;
    gMenuEditMode = false;
    TypeAheadReset();
  }
  void TearDown() override {
    menus_.clear();
    for (ImageID image : images_) (void)IRelease(image);
    TextDrawTest::TearDown();
  }
  // A palette of the columns in ZrTest, value 7, owned by the fixture.
  IconMenu *Make(int32 columns, bool names, const std::string &title = "") {
    IconMenu *menu = nullptr;
    const std::string t = P(title);
    EXPECT_EQ(IconMenu::Create(&menu, PS(t), 7, columns, names), kErrNone);
    if (!menu) return nullptr;
    menus_.emplace_back(menu);
    menu->SetFont(font_);
    return menu;
  }
  // Appends an item with the name and image, key = its number.
  static void Add(IconMenu *menu, const std::string &name, ImageID image, uInt8 flagByte = 0, int32 itemFlags = 0) {
    const std::string n = P(name);
    EXPECT_EQ(menu->InsertItem(PS(n), image, nullptr, nullptr, flagByte, nullptr, 0, menu->CountItems() + 1, nullptr,
                               itemFlags),
              kErrNone);
  }
  // A 32-bit pixmap of the size painted in the colour, with an optional
  // inner rect in another; released by the fixture.
  ImageID Painted(int16 size, DColor colour, Rect inner = Rect{}, DColor innerColour = 0) {
    const Rect rect{0, 0, size, size};
    ImageID pixmap = 0;
    if (ICreatePixmap(0, &rect, 32, &pixmap, 0) != kErrNone) return 0;
    ImagePortSave save{};
    IOpen(pixmap, &save);
    DSelectNormPen(colour, colour);
    DPaintRect(&rect);
    if (inner.bottom > inner.top) {
      DSelectNormPen(innerColour, innerColour);
      DPaintRect(&inner);
    }
    (void)IClose(pixmap, &save);
    images_.push_back(pixmap);
    return pixmap;
  }
  // The centre of the cell's icon, unscrolled, as a point in the menu.
  static Point IconCentre(IconMenu *menu, int32 cell) {
    const Rect f = menu->IconFrame(cell);
    return Point{int16((f.top + f.bottom) / 2), int16((f.left + f.right) / 2)};
  }

  std::vector<std::unique_ptr<IconMenu>> menus_;
  std::vector<ImageID> images_;
};

}  // namespace icon_menu_fixture
