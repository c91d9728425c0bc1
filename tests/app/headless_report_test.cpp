// The report of a document that cannot be opened, without a display: one
// line on standard error naming the file, the code and its text, with the
// load-failure alerts of the open joined to it; an alert outside an open
// is a line of its own.
#include <gtest/gtest.h>

#include <string>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/exit_status.h"
#include "zr/headless.h"
#include "zr/vi.h"
#include "zr/vi_search_path.h"

namespace {

// A VI file ('ZRIN') holding only 'vers' 4 (7.1.5), no settings ('ZRSR'):
// header, one data item, map.
const Bytes kVIWithoutSettings = {
    'R', 'S', 'R', 'C', 0x0D, 0x0A, 0x00, 0x03, 'Z', 'R', 'I', 'N', 'Z', 'O', 'R', 'L',  // magic, version, codes
    0, 0, 0, 40, 0, 0, 0, 88, 0, 0, 0, 32, 0, 0, 0, 8,                                   // map and data places
    0, 0, 0, 4, 0x07, 0x15, 0x80, 0x01,                                                  // the data item
    'R', 'S', 'R', 'C', 0x0D, 0x0A, 0x00, 0x03, 'Z', 'R', 'I', 'N', 'Z', 'O', 'R', 'L',  // map: the header's copy
    0, 0, 0, 40, 0, 0, 0, 88, 0, 0, 0, 32, 0, 0, 0, 8,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 52, 0, 0, 0, 0,  // reserved, attributes, type list 52, no names
    0, 0, 0, 0, 'v', 'e', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 16,      // one type, 'vers', one resource at 16
    0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // id 4, no name, data at 0
};

class HeadlessReportTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    EnsureManagerCore();
    Path folder = nullptr;
    ASSERT_EQ(FNativeTextToPath(ZR_BIN_DIR, &folder), kErrNone);
    ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);  // the delivered texts
    FDestroyPath(&folder);
    ResetExitStatus();
  }
  void TearDown() override {
    SetAppNoDialogMode(true);
    CloseEngineResources();
    ResetExitStatus();
    RsrcTest::TearDown();
  }
  // What opening the file as a document writes to standard error.
  std::string OpenAsDocument(const std::string &name) {
    Path path = P(name);
    Path owned = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(owned, path), kErrNone);
    testing::internal::CaptureStderr();
    EXPECT_NE(OpenShellVI(&owned, nullptr, kOpenPanel), kErrNone);
    if (owned) FDestroyPath(&owned);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(HeadlessReportTest, AnAlertOutsideAnOpenIsALineOfItsOwn) {
  testing::internal::CaptureStderr();
  ReportLoadFailure("\"x.vi\" could not be loaded. Load error 9: newer.");
  ReportLoadFailure("");  // nothing to say: no line
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\"x.vi\" could not be loaded. Load error 9: newer.\n");
}

// The loader shows its alert when dialogs are allowed; without a display
// the alert joins the line of the open it failed.
TEST_F(HeadlessReportTest, AFailedLoadJoinsTheOpensLine) {
  SetAppNoDialogMode(false);
  WriteBytes("bare.vi", kVIWithoutSettings);
  const std::string path = Native("bare.vi");
  EXPECT_EQ(OpenAsDocument("bare.vi"),
            "cannot open \"" + path + "\": error 7 (File or VI not found.); \"bare.vi\" could not be loaded. "
            "Load error 8: its settings cannot be read: it is not a VI.\n");
  MgErr noted = kErrNone;
  EXPECT_EQ(FirstExitFailure(&noted), kExitOpenFailed);
  EXPECT_EQ(noted, 7);
}

TEST_F(HeadlessReportTest, AFileThatIsNoVIIsTheOpensLineAlone) {
  SetAppNoDialogMode(false);
  WriteBytes("text.vi", BytesOf("plain text\n"));
  EXPECT_EQ(OpenAsDocument("text.vi"), "cannot open \"" + Native("text.vi") + "\": error 7 (File or VI not found.)\n");
}

}  // namespace
