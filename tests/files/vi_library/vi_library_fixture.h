// Library cache and editing tests: a scratch folder, a configuration file
// of the test's own, and the library code started afresh and cleaned up
// after every test.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/vi_library_reader.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/support.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

class LibTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    std::memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    std::strcpy(TheAppGlobals()->shortName, "libtest");
    UseConfig("");
  }
  void TearDown() override {
    EXPECT_EQ(CleanUpArchive(), 0);
    UsePrefs("");
    std::memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    RsrcTest::TearDown();
  }

  // The configuration file's lines for the application; the library code
  // then starts again and reads them.
  void UseConfig(const std::string &lines) {
    Write("libtest.ini", "[libtest]\n" + lines);
    UsePrefs(Native("libtest.ini"));
    ASSERT_EQ(ArchiveStart(), 0);
  }
  static void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }

  // A file inside a library: the library's path with the name appended.
  Path Inside(const std::string &library, const std::string &name) { return P(library + "/" + name); }

  std::vector<LibDirRecord> DirectoryOnDisk(const std::string &library) {
    return ParseLibDirectory(ResourceOnDisk(library, "ADir", 0));
  }
  // A resource of a library file as it is on disk now.
  Bytes ResourceOnDisk(const std::string &library, const char *type, int32 id) {
    ResRefnum r = 0;
    if (OpenFile(library, 1, &r) != 0) return {};
    UHandle h = nullptr;
    Bytes bytes;
    if (RGet(r, Code(type), id, &h) == 0) bytes = HandleBytes(h);
    Close(r);
    return bytes;
  }
  Bytes ResourceOf(ResRefnum r, const char *type, int32 id) {
    UHandle h = nullptr;
    return RGet(r, Code(type), id, &h) == 0 ? HandleBytes(h) : Bytes();
  }

  // The process's temporary folder, where working copies and expansion
  // files go.
  static std::string TempFolder() {
    Path p = nullptr;
    EXPECT_EQ(FGetTempDir(&p), 0);
    char text[1024];
    FPathToCText(p, text, sizeof text);
    FDestroyPath(&p);
    return text;
  }
  static std::string TempName(const char *pattern) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, long(ProcessUniqueNumber()));
    return TempFolder() + "/" + name;
  }
  static bool FileThere(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

  // Makes a file or folder refuse changes: permissions for a normal user,
  // the immutable attribute for the superuser (whom permissions do not
  // bind). False when neither can be had.
  static bool Lock(const std::string &path, bool on) {
    if (geteuid() != 0) {
      struct stat st;
      if (stat(path.c_str(), &st) != 0) return false;
      const mode_t mode = S_ISDIR(st.st_mode) ? (on ? 0555 : 0755) : (on ? 0444 : 0644);
      return chmod(path.c_str(), mode) == 0;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }

  char savedName_[256];
};

// A library of the given files, written into the scratch folder.
inline Bytes LibraryOf(std::initializer_list<LibFile> files) {
  VILibraryBuilder builder;
  for (const LibFile &f : files) builder.Add(f);
  return builder.Build();
}

inline LibFile VIEntry(const std::string &name, const std::string &body, const std::string &type = "ZRIN") {
  LibFile f;
  f.name = name;
  f.type = type;
  f.data = LibTestVIFile(type, BytesOf(body));
  f.modDate = 3000000000u;
  f.createDate = 2900000000u;
  return f;
}
