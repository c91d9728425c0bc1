// What zrlaunch says when a document cannot be opened: exactly one line on
// standard error naming the file, the error code and the code's text (and
// why the VI's load failed, when a load was tried), exit status 1, and no
// temporary file left behind. The hostile files are written byte by byte
// here from the resource-file format.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "fixtures/vi_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kLoadFailureReportLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

// A VI file ('ZRIN') holding one resource, 'vers' 4 (the oldest engine
// version it admits: 7.1.5), and no settings ('ZRSR'): header, data
// section, map.
const Bytes kVIWithoutSettings = {
    // header: magic, 0D 0A, version 3, type 'ZRIN', creator 'ZORL'
    'R', 'S', 'R', 'C', 0x0D, 0x0A, 0x00, 0x03, 'Z', 'R', 'I', 'N', 'Z', 'O', 'R', 'L',
    // map offset 40, map size 88, data offset 32, data size 8
    0, 0, 0, 40, 0, 0, 0, 88, 0, 0, 0, 32, 0, 0, 0, 8,
    // data item at 32: length 4, the version word
    0, 0, 0, 4, 0x07, 0x15, 0x80, 0x01,
    // map at 40: the header's copy
    'R', 'S', 'R', 'C', 0x0D, 0x0A, 0x00, 0x03, 'Z', 'R', 'I', 'N', 'Z', 'O', 'R', 'L',
    0, 0, 0, 40, 0, 0, 0, 88, 0, 0, 0, 32, 0, 0, 0, 8,
    // two reserved words, file attributes, type list at 52, no name list
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 52, 0, 0, 0, 0,
    // type list: one type, 'vers', one resource, its references at 16
    0, 0, 0, 0, 'v', 'e', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 16,
    // reference: id 4, no name, attributes 0, data at 0, reserved
    0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

Bytes Cut(const Bytes &bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + long(size)); }

// The same file whose header names a map past its end.
Bytes MapPastTheEnd() {
  Bytes bytes = kVIWithoutSettings;
  PutBig32(bytes, 16, 4096);
  return bytes;
}

// A VI saved by a newer engine (8.0) that does not admit this one.
Bytes NewerVI() {
  vifix::VISettings settings;
  settings.fileVersion = 0x08008001;
  return vifix::VIBuilder().Settings(settings).Build();
}

class LoadFailureReportTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    folder_ = std::filesystem::canonical(folder_).string();
    home_.emplace(folder_);
    std::filesystem::create_directories(folder_ + "/tmp");
    home_->Set("TMPDIR", folder_ + "/tmp");
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::string Put(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  // The entries of the temporary folder.
  std::vector<std::string> TempEntries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/tmp"))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::string folder_;
  std::optional<ScratchHome> home_;
};

TEST_F(LoadFailureReportTest, AFileThatCannotBeOpenedIsOneLineAndStatusOne) {
  struct Case {
    const char *what;
    const char *name;
    std::optional<Bytes> bytes;  // none: the file is missing
    std::string cause;           // why the load failed, when a load was tried
  };
  const Case cases[] = {
      {"a missing file", "missing.vi", std::nullopt, ""},
      {"an empty file", "empty.vi", Bytes{}, ""},
      {"a text file", "text.vi", BytesOf("plain text, not a VI\n"), ""},
      {"a resource map cut short", "cut.vi", Cut(kVIWithoutSettings, 100), ""},
      {"a map past the end", "far.vi", MapPastTheEnd(), ""},
      {"a VI without settings", "bare.vi", kVIWithoutSettings,
       "; \"bare.vi\" could not be loaded. Load error 8: its settings cannot be read: it is not a VI."},
      {"a VI of a newer version", "newer.vi", NewerVI(),
       "; \"newer.vi\" could not be loaded. Load error 9: the VI was saved by version 8.0, newer than this "
       "engine (7.1.5)."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder_ + "/" + c.name;
    if (c.bytes) Put(c.name, *c.bytes);
    std::string output;
    EXPECT_EQ(RunChild(kLoadFailureReportLauncher, {path}, &output), 1) << output;
    const std::string line = "cannot open \"" + path + "\": error 7 (File or VI not found.)";
    // A load that was tried and failed says why on the same line.
    EXPECT_EQ(output, line + c.cause + "\n");
    EXPECT_TRUE(TempEntries().empty()) << TempEntries().front();
  }
}

// A document whose name the engine's code page cannot hold is reported as
// such: one line, status 1, whether or not the file exists.
TEST_F(LoadFailureReportTest, ANameOutsideTheCodePageIsOneLineAndStatusOne) {
  const char *const names[] = {"\xff.vi", "\xe6\x97\xa5\xe6\x9c\xac.vi"};  // a stray byte 0xFF; two CJK characters
  for (const char *name : names) {
    SCOPED_TRACE(name);
    const std::string path = Put(name, vifix::VIBuilder().Build());
    std::string output;
    EXPECT_EQ(RunChild(kLoadFailureReportLauncher, {path}, &output), 1) << output;
    EXPECT_EQ(output, "cannot open \"" + path +
                          "\": error 1 (An argument is not valid, or the request does not fit the value it is "
                          "about.); its name cannot be written in the engine's code page\n");
    EXPECT_TRUE(TempEntries().empty()) << TempEntries().front();
  }
}

// Without a temporary folder the engine does not start: one line names
// the folder it looked in, and the status is the error's code.
TEST_F(LoadFailureReportTest, AMissingTemporaryFolderIsOneLineAndStatusSeven) {
  const std::string missing = folder_ + "/no such folder";
  home_->Set("TMPDIR", missing);
  const std::string vi = Put("a.vi", vifix::VIBuilder().Build());
  std::string output;
  EXPECT_EQ(RunChild(kLoadFailureReportLauncher, {vi}, &output), 7) << output;
  EXPECT_EQ(output, "cannot start: no temporary folder in \"" + missing + "\": error 7 (File or VI not found.)\n");
}

// An engine whose resource file lacks the language record ('vers' 5)
// does not start: its message, and exit status 1.
TEST_F(LoadFailureReportTest, AnEngineWithoutItsLanguageRecordEndsWithStatusOne) {
  namespace fs = std::filesystem;
  const std::string app = folder_ + "/app";
  fs::create_directories(app);
  fs::copy_file(kLoadFailureReportLauncher, app + "/zrlaunch");
  fs::copy_file(std::string(ZR_BIN_DIR) + "/libzrcore.so", app + "/libzrcore.so");
  // Each record: version word, region 0, a short and a long text "7".
  const auto record = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return Bytes{a, b, c, d, 0, 0, 1, '7', 1, '7'};
  };
  RsrcBuilder chain;
  chain.Add("vers", 1, record(0x07, 0x15, 0x80, 0x01)).Add("vers", 2, record(0x07, 0x15, 0x80, 0x01));
  chain.Add("vers", 3, record(0x04, 0, 0, 0)).Add("vers", 4, record(0x04, 0, 0, 0));
  Put("app/zrapp.rsc", chain.Build());
  std::string output;
  EXPECT_EQ(RunChild(app + "/zrlaunch", {"-pref", folder_ + "/none.ini"}, &output), 1) << output;
  EXPECT_NE(output.find("no lang vers"), std::string::npos) << output;
  EXPECT_TRUE(TempEntries().empty()) << TempEntries().front();
}

}  // namespace
