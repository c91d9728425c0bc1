// The configuration file: the text-typed values read from a fixture file,
// written back and read again; reading rules; the safe rewrite of the file.
#include <functional>

#include "tests/manager/config/config_fixture.h"
#include "tests/support/fifo_guard.h"

namespace {
// The text-typed values read from the fixture, written to a second file
// and read back from there.
TEST_F(ConfigTest, TextValuesRoundTrip) {
  WithConfig("name=\"Hello world\"\nflag=YES\npath=/usr/share/doc\npaths=\"/tmp; ;/usr/lib;\"\n"
             "strings=\"a;bb;;ccc\"\nlong=\"" + std::string(400, 'L') + "\"\ninplace='kept'\nnone=\"\"\n");
  UHandle name = AZNewHandle(1);
  int32 flag = 0;
  Path path = nullptr;
  UHandle paths = NewList(), strings = NewList(), none = NewList();
  LStrHandle longText = nullptr;
  uInt8 buffer[256] = {};
  uInt8 *inplace = buffer;
  struct Item {
    int32 type;
    const char *key;
    void *variable;
  };
  const Item items[] = {
      {kCfgPStrHandle, "name", &name}, {kCfgBool, "flag", &flag},     {kCfgPath, "path", &path},
      {kCfgPathList, "paths", &paths}, {kCfgStrList, "strings", &strings}, {kCfgLStr, "long", &longText},
      {kCfgPStrInPlace, "inplace", &inplace},
  };
  for (const Item &item : items) EXPECT_EQ(CfgGetDefaultC(item.type, item.key, item.variable), kErrNone) << item.key;
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*name + 1), (*name)[0]), "Hello world");
  EXPECT_EQ(AZGetHandleSize(name), 12);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(PathText(path), "/usr/share/doc");
  ASSERT_EQ(Count(paths), 2);
  EXPECT_EQ(PathText(reinterpret_cast<Path *>(*paths + 4)[0]), "/tmp");
  EXPECT_EQ(PathText(reinterpret_cast<Path *>(*paths + 4)[1]), "/usr/lib");
  ASSERT_EQ(Count(strings), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*strings + 4), 8), std::string("\x01" "a\x02" "bb\x00\x03" "ccc", 8));
  // Two quotes alone are an empty list.
  EXPECT_EQ(CfgGetDefaultC(kCfgStrList, "none", &none), kErrNone);
  EXPECT_EQ(Count(none), 0);
  ASSERT_NE(longText, nullptr);
  EXPECT_EQ((*longText)->cnt, 400);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(inplace + 1), inplace[0]), "kept");

  const std::string copy = folder_ + "/copy.ini";
  UsePrefs(copy);
  for (const Item &item : items) EXPECT_EQ(CfgWriteC(item.type, item.key, item.variable), kErrNone) << item.key;
  EXPECT_EQ(ReadFile(copy), "[cfgtest]\nname=\"Hello world\"\nflag=True\npath=/usr/share/doc\npaths=\"/tmp;/usr/lib\"\n"
                            "strings=\"a;bb;;ccc\"\nlong=\"" + std::string(400, 'L') + "\"\ninplace=\"kept\"\n");
  UHandle strings2 = NewList(), paths2 = NewList();
  LStrHandle long2 = nullptr;
  EXPECT_EQ(CfgGetDefaultC(kCfgStrList, "strings", &strings2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgPathList, "paths", &paths2), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgLStr, "long", &long2), kErrNone);
  EXPECT_EQ(AZGetHandleSize(strings2), AZGetHandleSize(strings));
  EXPECT_EQ(memcmp(*strings2, *strings, size_t(AZGetHandleSize(strings))), 0);
  EXPECT_EQ(Count(paths2), 2);
  EXPECT_EQ((*long2)->cnt, 400);

  for (UHandle list : {paths, paths2})
    for (int32 i = 0; i < Count(list); ++i) FDisposePath(reinterpret_cast<Path *>(*list + 4)[i]);
  for (UHandle h : {name, paths, paths2, strings, strings2, none}) AZDisposeHandle(h);
  DSDisposeHandle(reinterpret_cast<UHandle>(longText));
  DSDisposeHandle(reinterpret_cast<UHandle>(long2));
  FDestroyPath(&path);
}

TEST_F(ConfigTest, ReadingRules) {
  WithConfig("quoted=\"text\"\nlone=\"\nbad=maybe\nempty=\nrect=1,2,3\nlong=" + std::string(600, 'x') +
             "\n");
  char *raw = nullptr;
  EXPECT_EQ(CfgReadRaw(K(P("quoted")), &raw), kErrNone);
  EXPECT_STREQ(raw, "text");
  EXPECT_EQ(CfgReadRaw(K(P("lone")), &raw), kErrNone);
  EXPECT_STREQ(raw, "\"");
  EXPECT_EQ(CfgReadRaw(K(P("long")), &raw), kErrNone);
  EXPECT_EQ(std::string(raw), std::string(600, 'x'));
  int32 value = 7;
  EXPECT_EQ(CfgGetDefaultC(kCfgBool, "bad", &value), kErrCfgParse);
  EXPECT_EQ(CfgGetDefaultC(kCfgBool, "missing", &value), kErrCfgMissing);
  EXPECT_EQ(CfgGetDefaultC(kCfgBool, "empty", &value), kErrCfgMissing);
  EXPECT_EQ(CfgGetDefaultC(kCfgBool, "flag", &value), kErrCfgMissing);  // another section's key
  EXPECT_EQ(value, 7);
  EXPECT_EQ(CfgGetDefaultC(13, "quoted", &value), kErrCfgType);
  EXPECT_EQ(CfgWriteC(-1, "quoted", &value), kErrCfgType);
  UsePrefs(folder_ + "/absent.ini");
  EXPECT_EQ(CfgGetDefaultC(kCfgBool, "quoted", &value), kErrCfgMissing);
}

TEST_F(ConfigTest, WritingIsSafe) {
  const std::string path = WithConfig("keep=1\nline=old\n");
  // A value or key with a line end is refused and nothing changes.
  const std::string before = ReadFile(path);
  uInt8 buffer[256];
  memcpy(buffer, "\x0B" "a\nb=evil\rx", 12);
  uInt8 *split = buffer;
  EXPECT_EQ(CfgWriteC(kCfgPStrInPlace, "line", &split), kErrArg);
  int32 one = 1;
  EXPECT_EQ(CfgWriteC(kCfgBool, "bad\nkey", &one), kErrArg);
  EXPECT_EQ(ReadFile(path), before);
  // Replacing, adding and removing keys keeps other sections and keys.
  EXPECT_EQ(CfgWriteC(kCfgBool, "line", &one), kErrNone);
  EXPECT_EQ(CfgWriteC(kCfgBool, "added", &one), kErrNone);
  EXPECT_EQ(CfgRemove(0, K(P("keep"))), kErrNone);
  EXPECT_EQ(ReadFile(path), "[other]\nflag=off\n\n[cfgtest]\nline=True\nadded=True\n");
  // No temporary file is left beside it.
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"cfgtest.ini"});
  // A read-only file is not written: 8.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(CfgWriteC(kCfgBool, "line", &one), kErrDenied);
  EXPECT_EQ(CfgRemove(0, K(P("line"))), kErrDenied);
  EXPECT_EQ(ReadFile(path), "[other]\nflag=off\n\n[cfgtest]\nline=True\nadded=True\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  chmod(path.c_str(), 0644);
}

// A write that leaves the text as it is does not rewrite the file (each
// rewrite syncs it to the disk, and the engine's start removes keys that
// are seldom there): the file keeps its inode, where a rewrite renames a
// new file over it. A removal finds no file to make.
TEST_F(ConfigTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  const std::string path = WithConfig("line=True\ncount=7\n");
  const std::string before = ReadFile(path);
  auto inode = [&path] {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_ino;
  };
  const ino_t original = inode();
  const int32 yes = 1, seven = 7;
  const struct {
    const char *what;
    std::function<MgErr()> write;
  } unchanged[] = {
      {"a key that is not there removed", [] { return CfgRemove(0, K(P("absent"))); }},
      {"a key of another section removed", [] { return CfgRemove(0, K(P("flag"))); }},
      {"a boolean set to its value", [&] { return CfgWriteC(kCfgBool, "line", &yes); }},
      {"an integer set to its value", [&] { return CfgWriteC(kCfgInt, "count", &seven); }},
  };
  for (const auto &write : unchanged) {
    EXPECT_EQ(write.write(), kErrNone) << write.what;
    EXPECT_EQ(inode(), original) << write.what;
    EXPECT_EQ(ReadFile(path), before) << write.what;
  }
  // A change still rewrites it.
  const int32 eight = 8;
  ASSERT_EQ(CfgWriteC(kCfgInt, "count", &eight), kErrNone);
  EXPECT_NE(inode(), original);
  EXPECT_EQ(ReadFile(path), "[other]\nflag=off\n\n[cfgtest]\nline=True\ncount=8\n");

  const std::string absent = folder_ + "/absent.ini";
  UsePrefs(absent);
  EXPECT_EQ(CfgRemove(0, K(P("line"))), kErrNone);
  EXPECT_FALSE(std::filesystem::exists(absent));
}

// A key the reader would not find again, or would take for another key,
// is refused and the file stays as it was: written as "a=b=7", the key
// "a=b" would set "a".
TEST_F(ConfigTest, KeysTheReaderCannotFindAgainAreRefused) {
  const std::string path = WithConfig("a=1\n");
  const std::string before = ReadFile(path);
  const int32 seven = 7;
  for (const char *key : {"a=b", " a", "a ", "\ta", "[a", ";a", ""})
    EXPECT_EQ(CfgWriteC(kCfgInt, key, &seven), kErrArg) << key;
  const uInt8 withNul[] = {3, 'a', 0, 'b'};
  EXPECT_EQ(CfgWrite(kCfgInt, withNul, &seven), kErrArg);
  EXPECT_EQ(CfgRemove(0, K(P("a="))), kErrArg);
  EXPECT_EQ(ReadFile(path), before);
  // Blanks, brackets and ';' inside a key are kept.
  int32 read = 0;
  ASSERT_EQ(CfgWriteC(kCfgInt, "a b[c];d", &seven), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgInt, "a b[c];d", &read), kErrNone);
  EXPECT_EQ(read, 7);
  EXPECT_EQ(CfgGetDefaultC(kCfgInt, "a", &read), kErrNone);
  EXPECT_EQ(read, 1);
}

// A line that opens with '[' but has no ']' ends the section for the
// writer as it does for the reader, so a key written is the one read.
TEST_F(ConfigTest, AnUnclosedSectionLineEndsTheSection) {
  const std::string path = folder_ + "/cfgtest.ini";
  WriteFile(path, "[cfgtest]\n[junk\nkey=1\n[cfgtest]\nkey=2\n");
  UsePrefs(path);
  int32 value = 0;
  ASSERT_EQ(CfgGetDefaultC(kCfgInt, "key", &value), kErrNone);
  EXPECT_EQ(value, 2);
  const int32 five = 5;
  ASSERT_EQ(CfgWriteC(kCfgInt, "key", &five), kErrNone);
  EXPECT_EQ(ReadFile(path), "[cfgtest]\n[junk\nkey=1\n[cfgtest]\nkey=5\n");
  ASSERT_EQ(CfgGetDefaultC(kCfgInt, "key", &value), kErrNone);
  EXPECT_EQ(value, 5);
  ASSERT_EQ(CfgRemove(0, K(P("key"))), kErrNone);
  EXPECT_EQ(ReadFile(path), "[cfgtest]\n[junk\nkey=1\n[cfgtest]\n");
}

// The file's reader trims blanks around a value, takes off enclosing quotes
// and reads an empty value as missing: a path whose text would change that
// way is written quoted. A list item keeps a trailing blank by "/." and a
// relative path's leading blank by "./", which name the same path.
TEST_F(ConfigTest, PathsWhoseTextTheFileWouldChangeReadBack) {
  WithConfig("blank=\"a/b /.\"\nempty=\"\"\nquoted='\"q\"'\nlist=\"a/b /.; ./ c ;x\"\n");
  Path blank = nullptr, empty = nullptr, quoted = nullptr;
  UHandle list = NewList();
  ASSERT_EQ(CfgGetDefaultC(kCfgPath, "blank", &blank), kErrNone);
  ASSERT_EQ(CfgGetDefaultC(kCfgPath, "empty", &empty), kErrNone);
  ASSERT_EQ(CfgGetDefaultC(kCfgPath, "quoted", &quoted), kErrNone);
  ASSERT_EQ(CfgGetDefaultC(kCfgPathList, "list", &list), kErrNone);
  EXPECT_EQ(PathText(blank), "a/b ");
  EXPECT_EQ(PathText(empty), "");
  EXPECT_EQ(PathText(quoted), "\"q\"");
  ASSERT_EQ(Count(list), 3);

  const std::string copy = folder_ + "/copy.ini";
  UsePrefs(copy);
  ASSERT_EQ(CfgWriteC(kCfgPath, "blank", &blank), kErrNone);
  ASSERT_EQ(CfgWriteC(kCfgPath, "empty", &empty), kErrNone);
  ASSERT_EQ(CfgWriteC(kCfgPath, "quoted", &quoted), kErrNone);
  ASSERT_EQ(CfgWriteC(kCfgPathList, "list", &list), kErrNone);
  EXPECT_EQ(ReadFile(copy),
            "[cfgtest]\nblank=\"a/b \"\nempty=\"\"\nquoted=\"\"q\"\"\nlist=\"a/b /.;./ c;x\"\n");
  const struct {
    const char *key;
    Path written;
  } values[] = {{"blank", blank}, {"empty", empty}, {"quoted", quoted}};
  for (const auto &value : values) {
    Path again = nullptr;
    ASSERT_EQ(CfgGetDefaultC(kCfgPath, value.key, &again), kErrNone) << value.key;
    EXPECT_EQ(PathText(again), PathText(value.written)) << value.key;
    FDestroyPath(&again);
  }
  UHandle listAgain = NewList();
  ASSERT_EQ(CfgGetDefaultC(kCfgPathList, "list", &listAgain), kErrNone);
  ASSERT_EQ(Count(listAgain), 3);
  for (int32 i = 0; i < 3; ++i)
    EXPECT_EQ(PathText(reinterpret_cast<Path *>(*listAgain + 4)[i]), PathText(reinterpret_cast<Path *>(*list + 4)[i]));

  // A list cannot hold a path whose text has ';' in it.
  UHandle semicolon = NewList();
  ASSERT_EQ(CfgGetDefaultC(kCfgPathList, "list", &semicolon), kErrNone);
  Path split = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("a;b"), 3, &split), kErrNone);
  FDisposePath(reinterpret_cast<Path *>(*semicolon + 4)[0]);
  reinterpret_cast<Path *>(*semicolon + 4)[0] = split;
  EXPECT_EQ(CfgWriteC(kCfgPathList, "semicolon", &semicolon), kErrArg);

  for (UHandle h : {list, listAgain, semicolon}) {
    for (int32 i = 0; i < Count(h); ++i) FDisposePath(reinterpret_cast<Path *>(*h + 4)[i]);
    AZDisposeHandle(h);
  }
  for (Path *p : {&blank, &empty, &quoted}) FDestroyPath(p);
}

// A FIFO in the configuration file's place would stop a reader that waits
// for its writer: reading gives "missing" and writing is refused at once.
TEST_F(ConfigTest, AFifoInPlaceOfTheFileIsNeverWaitedOn) {
  const std::string path = folder_ + "/cfgtest.ini";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  UsePrefs(path);
  ExpectEndsWithoutWaitingOn(path, [] {
    int32 flag = 0;
    EXPECT_EQ(CfgGetDefaultC(kCfgBool, "flag", &flag), kErrCfgMissing);
    EXPECT_EQ(CfgWriteC(kCfgBool, "flag", &flag), kErrDenied);
  }, "the configuration file");
}

TEST_F(ConfigTest, PrefsPathAndSectionName) {
  const std::string path = WithConfig("");
  Path p = nullptr;
  ASSERT_EQ(CfgGetPrefsPath(&p), kErrNone);
  EXPECT_EQ(PathText(p), path);
  FDestroyPath(&p);
  EXPECT_EQ(CfgGetPrefsPath(nullptr), kErrArg);
  LStrHandle name = nullptr;
  ASSERT_EQ(CfgGetSectionName(&name), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*name)), size_t((*name)->cnt)), "cfgtest");
  DSDisposeHandle(reinterpret_cast<UHandle>(name));
  EXPECT_EQ(CfgGetSectionName(nullptr), kErrArg);
}
}  // namespace
