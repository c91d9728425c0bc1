// The clipboard VI made at start-up: named by string 3 of the engine's
// string list 301, with the icon family 5468, off the VI list; and the
// shutdown that closes it and disposes every listed VI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/vi_shell_fixture.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/vi.h"

namespace {

class ClipVITest : public VIShellTest {};

TEST_F(ClipVITest, NamedAndIconedFromTheEngineResources) {
  const Bytes icon(256, 0x5A);
  WriteBytes("zrapp.rsc", RsrcBuilder()
                              .Add("STR#", 301, StringList({"one", "two", "Clipboard"}))
                              .Add("ICN#", 5468, icon)
                              .Build());
  ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  ASSERT_NE(EngineResChain(), 0);
  CreateClipVI();
  ASSERT_NE(gClipVI, nullptr);
  ConstPStr name = VIName(gClipVI);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(name + 1), name[0]), "Clipboard");
  EXPECT_TRUE(gClipVI->viFlags & kVIClipboard);
  EXPECT_EQ(gClipVI->kind, kVIKindClipboard);
  EXPECT_FALSE(IsValidVI(gClipVI)) << "the clipboard VI is not listed";
  ASSERT_NE(gClipVI->icon, 0);
  UHandle bits = IIconFamilyMember(gClipVI->icon, 0);
  ASSERT_NE(bits, nullptr);
  // The one-bit member holds the icon half of the 'ICN#'.
  EXPECT_EQ(Bytes(*bits, *bits + AZGetHandleSize(bits)), Bytes(icon.begin(), icon.begin() + 128));
}

TEST_F(ClipVITest, ShutdownDisposesTheClipboardVIAndTheList) {
  CreateClipVI();
  ASSERT_NE(gClipVI, nullptr);
  EXPECT_EQ(VIName(gClipVI)[0], 0) << "no engine resources: no name";
  for (const char *text : {"\x04" "A.vi", "\x04" "B.vi"})
    ASSERT_NE(NewVICore(kVIKindTopLevel, reinterpret_cast<ConstPStr>(text), -1, 0), nullptr);
  DisposeAllVIs();
  EXPECT_EQ(gClipVI, nullptr);
  EXPECT_EQ(TestSetHead(), nullptr);
}

}  // namespace
