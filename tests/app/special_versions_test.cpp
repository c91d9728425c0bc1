// The add-on resource files of the engine folder: only a supervisory-
// control add-on file whose string list 10000 starts with a copyright text
// counts as installed; a file that cannot be read is logged and absent.
#include <string>
#include <vector>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"

namespace {

class SpecialVersionsTest : public RsrcTest {
 protected:
  void WriteVersionList(const std::string &name, const std::vector<std::string> &items) {
    WriteBytes(name, RsrcBuilder().Add("STR#", 10000, StringList(items)).Build());
  }
};

constexpr char kDataSharing[] = "zrdatashare.rsc";
constexpr char kAddOn[] = "zrsupvctl.rsc";

TEST_F(SpecialVersionsTest, OnlyTheAddOnsCopyrightTextMarksItInstalled) {
  const struct {
    const char *what;
    std::vector<std::string> dataSharing;  // empty: no file
    std::vector<std::string> addOn;
    bool installed;
    int errorsLogged;
  } cases[] = {
      {"both present", {"(c) 2026 Keplo"}, {"(c) 2026 Keplo"}, true, 0},
      {"the add-on alone", {}, {"(c)"}, true, 1},
      {"the data-sharing file alone is not the add-on", {"(c) 2026 Keplo"}, {}, false, 1},
      {"no copyright text", {"(c)"}, {"Copyright 2026"}, false, 0},
      {"a capital C is no copyright text", {"(c)"}, {"(C) 2026"}, false, 0},
      {"too short", {"(c)"}, {"(c"}, false, 0},
      {"neither", {}, {}, false, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Native(kDataSharing));
    std::filesystem::remove(Native(kAddOn));
    if (!c.dataSharing.empty()) WriteVersionList(kDataSharing, c.dataSharing);
    if (!c.addOn.empty()) WriteVersionList(kAddOn, c.addOn);
    const std::string log = CaptureDebugOutput([&] { ReadSpecialVersionsIn(P()); });
    EXPECT_EQ(SupervisoryAddOnInstalled(), c.installed);
    int logged = 0;
    for (size_t at = log.find("reading special version resource"); at != std::string::npos;
         at = log.find("reading special version resource", at + 1))
      ++logged;
    EXPECT_EQ(logged, c.errorsLogged) << log;
  }
}

// A file without the list, or with an empty one, is absent as well.
TEST_F(SpecialVersionsTest, AFileWithoutItsVersionListCountsAsAbsent) {
  WriteBytes(kAddOn, RsrcBuilder().Add("STR#", 10001, StringList({"(c) 2026"})).Build());
  const std::string log = CaptureDebugOutput([&] { ReadSpecialVersionsIn(P()); });
  EXPECT_FALSE(SupervisoryAddOnInstalled());
  EXPECT_NE(log.find("Error "), std::string::npos) << log;
  WriteVersionList(kAddOn, {});
  ReadSpecialVersionsIn(P());
  EXPECT_FALSE(SupervisoryAddOnInstalled());
}

}  // namespace
