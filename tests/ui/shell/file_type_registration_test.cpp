// The document types written to the classes root of the key store, and
// the handler of the library extension. The whole content of the classes
// root is compared against key and value texts written out by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/file_types.h"
#include "zr/ui_services.h"

namespace {
using platform::RegKey;

// Gives a test a scratch home on a temporary folder and a fixed program name, so that the classes
// root can be compared as one text. SetDefault plants values before a registration, ClassesRoot
// prints what stands there afterwards, and FullTableContent builds the text to expect from app_
// and the two values that vary between tests.
class FileTypeRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    // The whole array is saved, not just the string, so that TearDown puts back the exact bytes.
    // The new name turns up in the expected texts as the value of the application keys.
    memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    strcpy(TheAppGlobals()->shortName, "MyEngine");
    char exe[PATH_MAX] = {};
    // readlink writes no terminating NUL. The zeroed buffer and the size reduced by one leave a
    // NUL behind the path.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    app_ = exe;
  }
  void TearDown() override {
    memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    // home_ was built on folder_, so it ends before the folder is removed.
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The asserts in here return from this helper and not from the test that called it; a failure is
  // still recorded and fails the test.
  static void SetDefault(const std::string &subKey, const std::string &value) {
    RegKey key = 0;
    ASSERT_EQ(platform::RegCreateKey(platform::kRegClassesRoot, subKey.c_str(), platform::kKeyAllAccess, &key),
              platform::kRegOk);
    // The empty name addresses the key's default value. The size counts the terminating NUL, so
    // "%1" is stored with size 3, which is what Dump checks when it reads the value back.
    ASSERT_EQ(platform::RegSetValue(key, "", platform::kRegSz, value.c_str(), uint32_t(value.size() + 1)),
              platform::kRegOk);
    platform::RegCloseKey(key);
  }

  // Every key below the parent as "path = value" lines, in order of names;
  // a key without a default value shows as "path".
  static void Dump(RegKey parent, const std::string &prefix, std::string *out) {
    for (uint32_t i = 0;; ++i) {
      char name[256];
      uint32_t size = sizeof name;
      if (platform::RegEnumKey(parent, i, name, &size) != platform::kRegOk) return;
      RegKey key = 0;
      ASSERT_EQ(platform::RegOpenKey(parent, name, platform::kKeyRead, &key), platform::kRegOk);
      const std::string path = prefix + name;
      char value[1024] = {};
      uint32_t valueSize = sizeof value;
      uint32_t type = 0;
      *out += path;
      if (platform::RegQueryValue(key, "", &type, value, &valueSize) == platform::kRegOk) {
        EXPECT_EQ(type, platform::kRegSz) << path;
        EXPECT_EQ(valueSize, strlen(value) + 1) << path;
        *out += std::string(" = ") + value;
      }
      *out += "\n";
      // The children are printed right after their parent's line, through the handle still open
      // here, so the key is closed after the recursion.
      Dump(key, path + "\\", out);
      platform::RegCloseKey(key);
    }
  }
  static std::string ClassesRoot() {
    std::string out;
    Dump(platform::kRegClassesRoot, "", &out);
    return out;
  }

  // The content the full table registers into an empty classes root.
  std::string FullTableContent(const std::string &qrbDefault, const std::string &viIcon) const {
    // For a program at /x/app this is "/x/app" "%1", with both parts quoted so that blanks in
    // either do not split it.
    const std::string open = "\"" + app_ + "\" \"%1\"";
    // The lines one type gets under its shell key. The value of ifexec is a single blank, which
    // after " = " leaves two blanks before the line end.
    auto verbs = [&](const std::string &progId) {
      return progId + "\\shell = Open\n" + progId + "\\shell\\open = &Open\n" + progId +
             "\\shell\\open\\command = " + open + "\n" + progId + "\\shell\\open\\ddeexec = open(%1)\n" + progId +
             "\\shell\\open\\ddeexec\\application = MyEngine\n" + progId + "\\shell\\open\\ddeexec\\ifexec =  \n";
    };
    // The lines stand in the order Dump yields, by key name with each key's children after it: the
    // three extensions, then the types ending in Instrument, Library and Software Program. A new
    // type has to go in at its sorted place.
    return ".QRB = " + qrbDefault + "\n" +                   //
           ".SPRELL = Keplo Brakon ZEKSoftware Program\n" +  //
           ".VI = Keplo Brakon ZEKInstrument\n" +            //
           "Keplo Brakon ZEKInstrument = Keplo Brakon ZEK Instrument\n" +
           "Keplo Brakon ZEKInstrument\\DefaultIcon = " + viIcon + "\n" + verbs("Keplo Brakon ZEKInstrument") +
           "Keplo Brakon ZEKLibrary = Keplo Brakon ZEK VI Library\n" +
           "Keplo Brakon ZEKLibrary\\DefaultIcon = " + app_ + ",-3\n" + verbs("Keplo Brakon ZEKLibrary") +
           "Keplo Brakon ZEKSoftware Program = Keplo Brakon ZEK Software Program\n" +
           "Keplo Brakon ZEKSoftware Program\\DefaultIcon = " + app_ + ",-7\n" +
           verbs("Keplo Brakon ZEKSoftware Program");
  }

  std::string folder_;
  std::string app_;
  std::optional<ScratchHome> home_;
  char savedName_[sizeof TheAppGlobals()->shortName];
};

const std::string kShellHandler = "CLSID\\{855E8C10-1091-4B40-A879-FD7084710CB1}";

TEST_F(FileTypeRegistrationTest, TheFullTableWritesItsKeysAndRunningItAgainChangesNothing) {
  ASSERT_EQ(ClassesRoot(), "");
  RegisterFileTypes(DocumentFileTypes(false));
  const std::string expected = FullTableContent("Keplo Brakon ZEKLibrary", app_ + ",-2");
  EXPECT_EQ(ClassesRoot(), expected);
  RegisterFileTypes(DocumentFileTypes(false));
  EXPECT_EQ(ClassesRoot(), expected);
}

TEST_F(FileTypeRegistrationTest, TheReducedTableWritesOnlyTheProgramType) {
  RegisterFileTypes(DocumentFileTypes(true));
  const std::string p = "Keplo Brakon ZEKSoftware Program";
  EXPECT_EQ(ClassesRoot(),
            ".SPRELL = " + p + "\n" + p + " = Keplo Brakon ZEK Software Program\n" + p + "\\DefaultIcon = " + app_ +
                ",-7\n" + p + "\\shell = Open\n" + p + "\\shell\\open = &Open\n" + p + "\\shell\\open\\command = \"" +
                app_ + "\" \"%1\"\n" + p + "\\shell\\open\\ddeexec = open(%1)\n" + p +
                "\\shell\\open\\ddeexec\\application = MyEngine\n" + p + "\\shell\\open\\ddeexec\\ifexec =  \n");
}

TEST_F(FileTypeRegistrationTest, ANewVerbHandsOverNewDocuments) {
  // The ".TPL" row yields the type id "Keplo Brakon ZEKTemplate", the description with a blank
  // before "Template", and the icon number -9 after the program path. The flag turns the verb into
  // New, which also puts /n into the command. The empty entry closes the table.
  const FileTypeEntry table[] = {{".TPL", "Template", "Template", kFileTypeNewVerb, -9}, {}};
  RegisterFileTypes(table);
  const std::string p = "Keplo Brakon ZEKTemplate";
  EXPECT_EQ(ClassesRoot(),
            ".TPL = " + p + "\n" + p + " = Keplo Brakon ZEK Template\n" + p + "\\DefaultIcon = " + app_ + ",-9\n" + p +
                "\\shell = New\n" + p + "\\shell\\new = &New\n" + p + "\\shell\\new\\command = \"" + app_ +
                "\" /n \"%1\"\n" + p + "\\shell\\new\\ddeexec = new(%1)\n" + p +
                "\\shell\\new\\ddeexec\\application = MyEngine\n" + p + "\\shell\\new\\ddeexec\\ifexec =  \n");
}

TEST_F(FileTypeRegistrationTest, APerFileIconAndTheShellExtensionsHandlerAreKept) {
  struct Row {
    const char *what;
    // An empty text in either "before" field means that the key is not made before the
    // registration.
    std::string viIcon;  // before
    std::string qrb;     // before
    std::string viIconAfter;
    std::string qrbAfter;
  } rows[] = {
      {"per-file icon kept", "%1", "", "%1", "Keplo Brakon ZEKLibrary"},
      {"another icon replaced", "other.ico,0", "", app_ + ",-2", "Keplo Brakon ZEKLibrary"},
      {"shell extension kept", "", kShellHandler, app_ + ",-2", kShellHandler},
      {"another handler replaced", "", "Somebody.Else", app_ + ",-2", "Keplo Brakon ZEKLibrary"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // Rebuilds the fixture by hand so that each row starts from an empty root. The calls pair up
    // with the framework's: the first TearDown ends its SetUp, and its TearDown ends the last
    // SetUp made here.
    TearDown();
    SetUp();
    if (!row.viIcon.empty()) SetDefault("Keplo Brakon ZEKInstrument\\DefaultIcon", row.viIcon);
    if (!row.qrb.empty()) SetDefault(".QRB", row.qrb);
    RegisterFileTypes(DocumentFileTypes(false));
    EXPECT_EQ(ClassesRoot(), FullTableContent(row.qrbAfter, row.viIconAfter));
  }
}

TEST_F(FileTypeRegistrationTest, TheLibraryExtensionsHandlerIsSetBothWaysAndRead) {
  // No ".QRB" key: nothing is made, and it is on no handler.
  SetLibraryExtensionHandler(1, DocumentFileTypes(false), LibraryShellExtClsid);
  EXPECT_EQ(ClassesRoot(), "");
  EXPECT_FALSE(IsLibraryExtensionOnShellHandler());
  EXPECT_FALSE(IsDocClassRegistered());

  RegisterFileTypes(DocumentFileTypes(false));
  EXPECT_FALSE(IsLibraryExtensionOnShellHandler());
  SetLibraryExtensionHandler(1, DocumentFileTypes(false), LibraryShellExtClsid);
  // The switch changes the ".QRB" value and nothing else: the keys of the Library type stay as
  // registered.
  EXPECT_EQ(ClassesRoot(), FullTableContent(kShellHandler, app_ + ",-2"));
  EXPECT_TRUE(IsLibraryExtensionOnShellHandler());
  EXPECT_TRUE(IsDocClassRegistered());

  SetLibraryExtensionHandler(0, DocumentFileTypes(false), LibraryShellExtClsid);
  EXPECT_EQ(ClassesRoot(), FullTableContent("ZorrelLibrary", app_ + ",-2"));
  EXPECT_FALSE(IsLibraryExtensionOnShellHandler());
  EXPECT_FALSE(IsDocClassRegistered());

  // Another class id is no handler of the engine's.
  SetLibraryExtensionHandler(1, DocumentFileTypes(false), "{00000000-0000-0000-0000-000000000001}");
  EXPECT_FALSE(IsLibraryExtensionOnShellHandler());
}
}  // namespace
