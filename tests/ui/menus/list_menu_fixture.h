// List-menu tests: the window system up, the pinned fonts, and menus whose
// font is the hand-drawn face "ZrTest" (10-pixel cells, ascent 8: rows are
// 12 pixels; "A", "B" and "W" advance 6 pixels, "i" and "l" 2, space 4).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "zr/fonts.h"

namespace list_menu_fixture {

inline std::string P(const std::string &s) { return std::string(1, char(s.size())) + s; }
inline ConstPStr PS(const std::string &p) { return reinterpret_cast<ConstPStr>(p.data()); }

class ListMenuTest : public UiTest {
 protected:
  void SetUp() override {
    EnsureFontManager();
    UiTest::SetUp();
    const std::string face = P("ZrTest");
    font_ = TNewFont(PS(face), 10, 0, 0);
    ASSERT_GE(font_, 0);
    SetListMenusCollapsed(false);
    SetMenuHotMenus(true);
    SetMenuKeepsChosenItems(true);
    gMenuBrowseOnly = false;
    gMenuEditMode = false;
    SetMenuCheckImage(0);
    InitMenuMetrics();
  }
  void TearDown() override {
    menus_.clear();
    TDisposeFont(font_);
    SetListMenusCollapsed(false);
    SetMenuKeepsChosenItems(true);
    UiTest::TearDown();
  }
  // A menu in ZrTest with the items named (each an item specification's
  // name; "-" a separator), keys 1, 2, ...
  ListMenu *Make(const std::vector<std::string> &names, int32 value = 7) {
    ListMenu *menu = nullptr;
    const std::string title = P("Menu");
    EXPECT_EQ(ListMenu::Create(&menu, PS(title), value), kErrNone);
    if (!menu) return nullptr;
    menus_.emplace_back(menu);
    menu->SetFont(font_);
    int32 key = 1;
    for (const std::string &name : names) {
      const std::string p = P(name);
      EXPECT_EQ(menu->InsertItem(PS(p), nullptr, 0, nullptr, 0, -1, key++, nullptr, 0), kErrNone) << name;
    }
    return menu;
  }
  static std::string Name(ListMenu *menu, int32 item) {
    uInt8 name[256];
    menu->GetItemName(item, name);
    return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  }
  static std::vector<std::string> Names(ListMenu *menu) {
    std::vector<std::string> out;
    for (int32 i = 1; i <= menu->CountItems(); ++i) out.push_back(Name(menu, i));
    return out;
  }
  // The names of the items that take a row now.
  static std::vector<std::string> Shown(ListMenu *menu) {
    std::vector<std::string> out;
    for (int32 i = 1; i <= menu->CountItems(); ++i) {
      if (!menu->IsHidden(i)) out.push_back(Name(menu, i));
    }
    return out;
  }

  FontIndex font_ = -1;
  std::vector<std::unique_ptr<ListMenu>> menus_;
};

}  // namespace list_menu_fixture
