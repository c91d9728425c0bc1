// A list menu made from an indexed string list of a resource file written
// by the fixture builder: string 1 the title, each further string an item
// specification ("-" a separator) keyed by its index - 1, until a string
// is missing.
#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/ui/menus/list_menu_fixture.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/resources.h"

namespace list_menu_strings_test {
using namespace list_menu_fixture;

constexpr int32 kList = 4100;

TEST_F(ListMenuTest, MadeFromAStringList) {
  ASSERT_EQ(RMgrInit(), kErrNone);
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const Bytes bytes =
      RsrcBuilder()
          .Add("STR#", kList, StringList({"Edit", "_Cut:cut:Ctrl+X", "-", "Paste:paste:vkF5", "Select _All"}))
          .Build();
  const std::string file = folder + "/menus.rsc";
  WriteFile(file, std::string(bytes.begin(), bytes.end()));
  Path path = nullptr;
  ASSERT_EQ(FNativeTextToPath(file.c_str(), &path), kErrNone);
  ResRefnum refnum = 0;
  ASSERT_EQ(ROpenFile(path, 1, &refnum, nullptr, nullptr), kErrNone);
  FDestroyPath(&path);
  ListMenu *menu = nullptr;
  ASSERT_EQ(NewListMenuFromStrings(refnum, kList, 5, &menu), kErrNone);
  menus_.emplace_back(menu);
  MenuHeader header;
  menu->GetHeader(&header);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(header.title + 1), header.title[0]), "Edit");
  EXPECT_EQ(Names(menu), (std::vector<std::string>{"Cut", "-", "Paste", "Select All"}));
  MenuItemInfo info;
  menu->GetItemInfo(1, &info);
  EXPECT_EQ(info.key, 1) << "the string's index - 1";
  EXPECT_EQ(info.shortcutChar, 'X');
  EXPECT_EQ(info.shortcutKeyCode, 27);
  menu->GetItemInfo(2, &info);
  EXPECT_EQ(info.enabled, 0) << "a separator";
  EXPECT_EQ(info.key, 2);
  menu->GetItemInfo(3, &info);
  EXPECT_EQ(info.shortcutKeyCode, 19) << "F5";
  uInt8 tag[256];
  menu->GetItemTag(3, tag);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(tag + 1), tag[0]), "paste");
  EXPECT_EQ(menu->ItemByte(4, kLIMnemonicChar), 'A');
  EXPECT_GT(menu->GetRect(kMROBounds).bottom, 0) << "measured";
  // A list that is not there: its error, no menu.
  ListMenu *none = nullptr;
  EXPECT_NE(NewListMenuFromStrings(refnum, kList + 1, 5, &none), kErrNone);
  EXPECT_EQ(none, nullptr);
  (void)RCloseFile(refnum);
}

}  // namespace list_menu_strings_test
