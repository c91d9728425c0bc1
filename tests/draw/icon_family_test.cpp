// Icon-family images: the members a file holds for an id are copied into
// the image (of an 'ICN#' its icon half), 'ICON' standing in for a missing
// 'ICN#'; a file with none of them gives 16; releasing the image frees the
// copies.
#include <gtest/gtest.h>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/draw.h"

namespace {

// Builds small resource files with RsrcBuilder, opens them, loads an icon family by id with IGet
// and compares the handles the image holds with the bytes put into the file. The image table
// starts after the base fixture and shuts down before it, so it lives inside the resource
// fixture's lifetime. Images are released before their file is closed.
class IconFamilyTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    ASSERT_EQ(IInitImages(4), kErrNone);
  }
  void TearDown() override {
    IShutdownImages();
    RsrcTest::TearDown();
  }
  // A member with no handle and one of zero length both read as empty bytes, which is what {}
  // stands for in the expectations.
  static Bytes MemberBytes(ImageID image, int32 member) {
    UHandle h = IIconFamilyMember(image, member);
    return h ? Bytes(*h, *h + AZGetHandleSize(h)) : Bytes();
  }
};

TEST_F(IconFamilyTest, MembersOfTheIdAreCopied) {
  const Bytes oneBit(256, 0x11), icon(128, 0x22), eightBit(1024, 0x33), other(512, 0x44);
  // The 256 bytes are a 128-byte icon followed by its 128-byte mask, and only the icon is expected
  // as member 0.
  const Bytes iconHalf(oneBit.begin(), oneBit.begin() + 128);
  struct Case {
    const char *what;
    RsrcBuilder file;
    Bytes member0, member1, member2;
  };
  // The 'icl4' of the first case has id 1, not 5500, so member 1 has to stay empty although the
  // file holds that type.
  const Case cases[] = {
      {"ICN# and icl8", RsrcBuilder().Add("ICN#", 5500, oneBit).Add("icl8", 5500, eightBit).Add("icl4", 1, other),
       iconHalf, {}, eightBit},
      {"ICON stands in for ICN#", RsrcBuilder().Add("ICON", 5500, icon).Add("icl4", 5500, other), icon, other, {}},
      {"ICN# preferred to ICON", RsrcBuilder().Add("ICON", 5500, icon).Add("ICN#", 5500, oneBit), iconHalf, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("icons.rsrc", c.file.Build());
    const ResRefnum r = Open("icons.rsrc", 1);
    ImageID image = 0;
    ASSERT_EQ(IGet(r, kIconFamilyImage, 5500, &image, 0), kErrNone);
    EXPECT_EQ(IGetType(image), kIconFamilyImage);
    EXPECT_EQ(MemberBytes(image, 0), c.member0);
    EXPECT_EQ(MemberBytes(image, 1), c.member1);
    EXPECT_EQ(MemberBytes(image, 2), c.member2);
    EXPECT_EQ(IRelease(image), kErrNone);
    EXPECT_EQ(Close(r), kErrNone);
  }
}

TEST_F(IconFamilyTest, RefusalsLeaveNoImage) {
  WriteBytes("icons.rsrc", RsrcBuilder().Add("ICN#", 7, Bytes(256, 1)).Build());
  const ResRefnum r = Open("icons.rsrc", 1);
  // Starts at 99 so that the 0 below can only have been written by the refused call.
  ImageID image = 99;
  EXPECT_EQ(IGet(r, kIconFamilyImage, 8, &image, 0), 16) << "no member of that id";
  EXPECT_EQ(image, 0);
  EXPECT_EQ(IGet(r, 1, 7, &image, 0), kErrNone) << "the one-bit icon alone";
  EXPECT_EQ(IRelease(image), kErrNone);
  ExpectNoLeak("an icon family loaded and released", [&] {
    ImageID loaded = 0;
    ASSERT_EQ(IGet(r, kIconFamilyImage, 7, &loaded, 0), kErrNone);
    EXPECT_EQ(IRelease(loaded), kErrNone);
  });
}

}  // namespace
