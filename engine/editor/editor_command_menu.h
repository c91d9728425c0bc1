// EditorCommandMenu: the editor's own kind of menu, whose menu procedure
// lives in the editor. The menu windows ask whether a menu is of this kind:
// its windows open without animation. No menu is one until the editor
// makes them.
#pragma once

#include "ui/menus/base_menu.h"

class EditorCommandMenu : public BaseMenu {
 public:
  explicit EditorCommandMenu(UHandle record = nullptr) : BaseMenu(record) {}
  ~EditorCommandMenu() override = default;
};
