// Starts that cannot go on: each ends with exactly one line on standard
// error naming the file or folder at fault, its documented exit status,
// nothing on standard output and nothing left in the temporary folder.
// The damaged application files are made from the delivered demo's bytes
// (cut short, trailer removed) and from bytes written here field by field:
// the 16-byte trailer {"APPB", version, flags, library offset}, every word
// big-endian, and a VI library (a resource file of type 'ZRAR').
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kBadStartsBin = ZR_BIN_DIR;

std::string Big32(uint32_t word) {
  return {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
}

// A trailer: "APPB", the version, flags 5 (a built application), and the
// offset of the library.
std::string Trailer(uint32_t version, uint32_t offset) { return "APPB" + Big32(version) + Big32(5) + Big32(offset); }

// A VI library holding one resource, its directory 'ADir' 0, whose eight
// bytes are no directory (a directory starts with 0, "adir", format 2 and
// takes at least 24 bytes): header, data section, map.
const std::string kLibraryWithGarbageDirectory = std::string{
    // header: magic, 0D 0A, version 3, type 'ZRAR', creator 'ZORL'
    'R', 'S', 'R', 'C', 0x0D, 0x0A, 0x00, 0x03, 'Z', 'R', 'A', 'R', 'Z', 'O', 'R', 'L',
    // map offset 44, map size 88, data offset 32, data size 12
    0, 0, 0, 44, 0, 0, 0, 88, 0, 0, 0, 32, 0, 0, 0, 12,
    // data item at 32: length 8, the bytes
    0, 0, 0, 8, 'g', 'a', 'r', 'b', 'a', 'g', 'e', '!',
    // map at 44: the header's copy
    'R', 'S', 'R', 'C', 0x0D, 0x0A, 0x00, 0x03, 'Z', 'R', 'A', 'R', 'Z', 'O', 'R', 'L',
    0, 0, 0, 44, 0, 0, 0, 88, 0, 0, 0, 32, 0, 0, 0, 12,
    // two reserved words, file attributes, type list at 52, no name list
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 52, 0, 0, 0, 0,
    // type list: one type, 'ADir', one resource, its references at 16
    0, 0, 0, 0, 'A', 'D', 'i', 'r', 0, 0, 0, 0, 0, 0, 0, 16,
    // reference: id 0, no name, attributes 0, data at 0, reserved
    0, 0, 0, 0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class BadStartsTest : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    folder_ = fs::canonical(folder_).string();  // as the engine names its own file
    home_.emplace(folder_);
    fs::create_directories(Temp());
    home_->Set("TMPDIR", Temp());
    // The engine with its resource file and error texts; the programs
    // started lie beside it.
    fs::create_directories(App());
    for (const char *name : {"zrlaunch", "libzrcore.so", "zrapp.rsc"}) fs::copy_file(kBadStartsBin + "/" + name, App() + name);
    fs::copy(kBadStartsBin + "/errors", App() + "errors", fs::copy_options::recursive);
    launcher_ = ReadFile(kBadStartsBin + "/zrlaunch");
    demo_ = ReadFile(kBadStartsBin + "/zrdemo");
    ASSERT_GT(demo_.size(), launcher_.size() + 16);
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::string Temp() const { return folder_ + "/tmp"; }
  std::string App() const { return folder_ + "/app/"; }

  // An executable program beside the engine.
  std::string PutProgram(const std::string &name, const std::string &bytes) {
    const std::string path = App() + name;
    WriteFile(path, bytes);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  // Settings that let every program of the folder run beside others.
  std::string Prefs() {
    std::string text;
    for (const char *section : {"BrakonRT", "cut", "untrailed", "past", "astray", "version3", "baddir"})
      text += std::string("[") + section + "]\nallowMultipleInstances=True\n";
    const std::string path = folder_ + "/prefs.ini";
    WriteFile(path, text);
    return path;
  }

  std::vector<std::string> TempEntries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(Temp()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::string folder_, launcher_, demo_;
  std::optional<ScratchHome> home_;
};

TEST_F(BadStartsTest, EachIsOneLineNamingTheFileWithItsStatus) {
  struct Case {
    const char *what;
    std::string program;    // the file started
    std::string argument;   // a document, when given; "-" for no argument at all
    std::string tempDir;    // TMPDIR, when another than the scratch one
    int status;
    std::string named;      // the file or folder the line names
    std::string says;       // part of the line: the error and why
  };
  const uint32_t end = uint32_t(launcher_.size());
  const std::string launcher = App() + "zrlaunch", unconvertible = folder_ + "/\xe6\x97\xa5.vi",
                    missing = folder_ + "/no such folder";
  const Case cases[] = {
      {"a name outside the engine's code page", launcher, unconvertible, "", 1, unconvertible,
       "error 1 (An argument is not valid"},
      {"a missing temporary folder", launcher, "", missing, 7, missing, "no temporary folder in"},
      {"the demo cut short", PutProgram("cut", demo_.substr(0, demo_.size() - 100)), "", "", 101, App() + "cut",
       "damaged application file"},
      {"the demo cut short, started without arguments", App() + "cut", "-", "", 101, App() + "cut",
       "bytes follow the program but no application trailer ends them"},
      {"the launcher cut inside its program", PutProgram("shortened", launcher_.substr(0, launcher_.size() - 100)),
       "-", "", 101, App() + "shortened", "it ends inside the program"},
      {"the demo without its trailer", PutProgram("untrailed", demo_.substr(0, demo_.size() - 16)), "", "", 101,
       App() + "untrailed", "bytes follow the program but no application trailer ends them"},
      {"a trailer locating the library past the end", PutProgram("past", launcher_ + Trailer(4, end + 4096)), "", "",
       13, App() + "past", "past the end of the file"},
      {"a trailer locating no resource file",
       PutProgram("astray", launcher_ + std::string(64, '?') + Trailer(4, end)), "", "", 13, App() + "astray",
       "where no resource file starts"},
      {"a trailer of another version", PutProgram("version3", demo_.substr(0, demo_.size() - 12) + Big32(3) +
                                                                   demo_.substr(demo_.size() - 8)),
       "", "", 101, App() + "version3", "its trailer has version 3, not 4"},
      {"a library whose directory is garbage",
       PutProgram("baddir", launcher_ + kLibraryWithGarbageDirectory + Trailer(4, end)), "", "", 74,
       App() + "baddir", "its VI library's directory is damaged"},
  };
  const std::string prefs = Prefs(), errors = folder_ + "/errors.txt";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    home_->Set("TMPDIR", c.tempDir.empty() ? Temp() : c.tempDir);
    std::vector<std::string> args{"-pref", prefs};
    if (c.argument == "-") args.clear();
    else if (!c.argument.empty()) args.push_back(c.argument);
    std::string output;
    EXPECT_EQ(RunChild(c.program, args, &output, errors), c.status) << ReadFile(errors);
    EXPECT_EQ(output, "") << "nothing on standard output";
    const std::string line = ReadFile(errors);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "exactly one line: " << line;
    EXPECT_NE(line.find("\"" + c.named + "\": error " + std::to_string(c.status)), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_TRUE(TempEntries().empty()) << TempEntries().front();
  }
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing temporary folder is not made";
}

// The launcher alone, with nothing behind its program, is no damaged
// application: it starts as a plain launcher.
TEST_F(BadStartsTest, APlainLauncherCopyStartsAndEndsWithZero) {
  std::string output;
  const std::string errors = folder_ + "/errors.txt";
  EXPECT_EQ(RunChild(App() + "zrlaunch", {"-pref", Prefs()}, &output, errors), 0) << ReadFile(errors);
  EXPECT_EQ(ReadFile(errors), "");
  EXPECT_TRUE(TempEntries().empty()) << TempEntries().front();
}
}  // namespace
