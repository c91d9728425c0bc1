// Reading resource files written by the builder: every lookup, both ways of
// reading (plain reads for read-write opens, an in-memory copy for
// read-only ones), header forms, the appended form and the string readers.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/resources/rsrc_internal.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/outside_change.h"

namespace {

Bytes Sample() {
  return RsrcBuilder()
      .FileType("ZRIN")
      .Add("TEXT", 300, BytesOf("three hundred"), "beta", 0x10)
      .Add("TEXT", 1, BytesOf("one"), "Alpha")
      .Add("ICON", 7, Bytes(5000, 0xAB))
      .Add("TEXT", -5, Bytes())
      .Add("ICON", 2, BytesOf("x"), "alpha")
      .Build();
}

class RsrcReadTest : public RsrcTest, public ::testing::WithParamInterface<int32> {};

TEST_P(RsrcReadTest, EveryLookupFindsTheBuilderResources) {
  WriteBytes("a.rsrc", Sample());
  uInt32 type = 0, creator = 0;
  ResRefnum r = 0;
  ASSERT_EQ(ROpenFile(P("a.rsrc"), GetParam(), &r, &type, &creator), 0);
  opened_.push_back(r);
  EXPECT_EQ(CodeText(type), "ZRIN");
  EXPECT_EQ(CodeText(creator), "ZORL");

  EXPECT_EQ(Get(r, "TEXT", 300), BytesOf("three hundred"));
  EXPECT_EQ(Get(r, "TEXT", -5), Bytes());
  EXPECT_EQ(Get(r, "ICON", 7), Bytes(5000, 0xAB));

  int32 count = 0;
  ASSERT_EQ(RCountTypes(r, &count), 0);
  EXPECT_EQ(count, 2);
  uInt32 t = 0;
  ASSERT_EQ(RGetIndType(r, &t, 1), 0);
  EXPECT_EQ(CodeText(t), "TEXT");
  ASSERT_EQ(RGetIndType(r, &t, 2), 0);
  EXPECT_EQ(CodeText(t), "ICON");
  EXPECT_EQ(RGetIndType(r, &t, 3), 15);
  EXPECT_EQ(t, 0u);
  ASSERT_EQ(RCount(r, Code("TEXT"), &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(RCount(r, Code("NONE"), &count), 0);
  EXPECT_EQ(count, 0);

  // By position in id order.
  UHandle h = nullptr;
  int32 id = 0;
  ASSERT_EQ(RGetInd(r, Code("TEXT"), 1, &h), 0);
  ASSERT_EQ(RGetInfo(h, &id, &t, nullptr), 0);
  EXPECT_EQ(id, -5);
  ASSERT_EQ(RGetInd(r, Code("TEXT"), 3, &h), 0);
  EXPECT_EQ(HandleBytes(h), BytesOf("three hundred"));
  EXPECT_EQ(RGetInd(r, Code("TEXT"), 0, &h), 15);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(RGetInd(r, Code("TEXT"), 4, &h), 15);

  // By name, ignoring case.
  ASSERT_EQ(RGetNamed(r, Code("TEXT"), PStrOf("ALPHA").data(), &h), 0);
  EXPECT_EQ(HandleBytes(h), BytesOf("one"));
  EXPECT_EQ(RGetNamed(r, Code("TEXT"), PStrOf("gamma").data(), &h), 15);
  EXPECT_EQ(h, nullptr);

  // Info, size and attributes of a handle.
  ASSERT_EQ(RGet(r, Code("TEXT"), 300, &h), 0);
  uInt8 name[256];
  ASSERT_EQ(RGetInfo(h, &id, &t, name), 0);
  EXPECT_EQ(id, 300);
  EXPECT_EQ(CodeText(t), "TEXT");
  EXPECT_EQ(PText(name), "beta");
  int32 value = 0;
  ASSERT_EQ(RSize(h, &value), 0);
  EXPECT_EQ(value, 13);
  ASSERT_EQ(RGetAttrs(h, &value), 0);
  EXPECT_EQ(value, 0x10);
  ASSERT_EQ(RGet(r, Code("TEXT"), -5, &h), 0);
  ASSERT_EQ(RGetInfo(h, &id, &t, name), 0);
  EXPECT_EQ(name[0], 0);

  int32 flag = 5;
  EXPECT_EQ(RExists(r, Code("ICON"), 2, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(RExists(r, Code("ICON"), 3, &flag), 15);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(RGet(r, Code("ICON"), 3, &h), 15);
  EXPECT_EQ(h, nullptr);

  int32 attrs = 0;
  ASSERT_EQ(RGetFileAttrs(r, &attrs), 0);
  EXPECT_EQ(attrs, GetParam() == 1 ? 0x80 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RsrcReadTest, ::testing::Values(0, 1));

TEST_F(RsrcTest, NamesDifferingInCaseGiveTheLowerId) {
  WriteBytes("n.rsrc", RsrcBuilder().Add("TYPE", 9, BytesOf("nine"), "panel").Add("TYPE", 4, BytesOf("four"), "PANEL").Build());
  const ResRefnum r = Open("n.rsrc", 1);
  UHandle h = nullptr;
  ASSERT_EQ(RGetNamed(r, Code("TYPE"), PStrOf("Panel").data(), &h), 0);
  EXPECT_EQ(HandleBytes(h), BytesOf("four"));
}

TEST_F(RsrcTest, HeaderOnlyFileHasNoResources) {
  WriteBytes("e.rsrc", RsrcBuilder().Build());
  const ResRefnum r = Open("e.rsrc", 0);
  int32 count = -1;
  ASSERT_EQ(RCountTypes(r, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(RUniqueID(r, Code("TEXT")), 128);
  EXPECT_EQ(RUniqueID(r, Code("TEXT")), 128);
}

TEST_F(RsrcTest, UniqueIdScansFromTheSharedCounter) {
  WriteBytes("u.rsrc", RsrcBuilder().Add("TEXT", 128, {}).Add("TEXT", 129, {}).Add("TEXT", 130, {}).Build());
  const ResRefnum r = Open("u.rsrc", 1);
  *ResUniqueCounter() = 128;
  EXPECT_EQ(RUniqueID(r, Code("TEXT")), 131);
  EXPECT_EQ(*ResUniqueCounter(), 129);
  EXPECT_EQ(RUniqueID(r, Code("TEXT")), 131);
  EXPECT_EQ(RUniqueID(r, Code("ICON")), 130);
  *ResUniqueCounter() = 5;
  EXPECT_EQ(RUniqueID(r, Code("ICON")), 5);
  EXPECT_EQ(*ResUniqueCounter(), 128);
}

TEST_F(RsrcTest, HeaderVersionsAndLineEnd) {
  WriteBytes("v2.rsrc", RsrcBuilder().Version(2, false).Add("TEXT", 1, BytesOf("old")).Build());
  WriteBytes("v3.rsrc", RsrcBuilder().Version(3, false).Add("TEXT", 1, BytesOf("new")).Build());
  const ResRefnum r = Open("v2.rsrc", 0);
  EXPECT_EQ(Get(r, "TEXT", 1), BytesOf("old"));
  ResRefnum bad = 0;
  EXPECT_EQ(OpenFile("v3.rsrc", 1, &bad), 13);
  // Written back, the old version becomes version 3 with CR LF.
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("TEXT"), 1, &h), 0);
  ASSERT_EQ(RChanged(h), 0);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(ReadBytes("v2.rsrc"),
            RsrcBuilder().FileAttrs(0x20).Add("TEXT", 1, BytesOf("old")).Build());
}

TEST_F(RsrcTest, AppendedImageOpensReadOnlyOnly) {
  const Bytes image = RsrcBuilder().FileType("ZRAR").Add("LIBR", 3, BytesOf("library entry"), "entry").Build();
  const Bytes host = BytesOf(std::string(1000, 'E'));
  WriteBytes("plain.exe", AppendImage(host, image, false));
  WriteBytes("app.exe", AppendImage(host, image, true));
  for (const char *name : {"plain.exe", "app.exe"}) {
    ResRefnum r = 0;
    EXPECT_EQ(OpenFile(name, 0, &r), 13) << name;
    r = Open(name, 1);
    EXPECT_EQ(Get(r, "LIBR", 3), BytesOf("library entry")) << name;
    UHandle h = nullptr;
    EXPECT_EQ(RGetNamed(r, Code("LIBR"), PStrOf("ENTRY").data(), &h), 0);
    uInt32 type = 0, creator = 0;
    EXPECT_EQ(RFileTypeAndCreator(P(name), &type, &creator), 0);
    EXPECT_EQ(CodeText(type), "ZRAR");
  }
}

TEST_F(RsrcTest, ReadOnlyResourcesAreHandCopiesOfTheFile) {
  WriteBytes("m.rsrc", RsrcBuilder().Add("DATA", 1, BytesOf("original")).Build());
  const ResRefnum r = Open("m.rsrc", 1);
  UHandle first = nullptr, second = nullptr;
  ASSERT_EQ(RGet(r, Code("DATA"), 1, &first), 0);
  ASSERT_EQ(RGet(r, Code("DATA"), 1, &second), 0);
  EXPECT_EQ(first, second);
  (*first)[0] = 'X';
  // Released, the resource is read anew from the file.
  ASSERT_EQ(RRelease(first), 0);
  EXPECT_EQ(Get(r, "DATA", 1), BytesOf("original"));
}

TEST_F(RsrcTest, FileCutShortWhileOpenReadOnlyStillReads) {
  WriteBytes("t.rsrc", RsrcBuilder().Add("DATA", 1, Bytes(10000, 3)).Add("DATA", 2, BytesOf("tail")).Build());
  const ResRefnum r = Open("t.rsrc", 1);
  // Another program cuts the file to nothing.
  WriteBytes("t.rsrc", Bytes());
  EXPECT_EQ(Get(r, "DATA", 2), BytesOf("tail"));
  EXPECT_EQ(Get(r, "DATA", 1), Bytes(10000, 3));
}

// The copy of a file with an image appended to a program holds the image
// (from its start, not the file's), so that it still reads whole.
TEST_F(RsrcTest, AppendedImageCutShortWhileOpenReadOnlyStillReads) {
  const Bytes image = RsrcBuilder().Add("DATA", 1, Bytes(10000, 3)).Add("DATA", 2, BytesOf("tail")).Build();
  WriteBytes("cut.exe", AppendImage(Bytes(5000, 0x7F), image, true));
  ResRefnum r = 0;
  ASSERT_EQ(ROpenAppFile(P("cut.exe"), 1, &r), 0);
  opened_.push_back(r);
  WriteBytes("cut.exe", Bytes());
  EXPECT_EQ(Get(r, "DATA", 2), BytesOf("tail"));
  EXPECT_EQ(Get(r, "DATA", 1), Bytes(10000, 3));
}

// Read-only opens of one file share one copy of it while any holds it:
// the application file, opened at start and again by every load from its
// library, is read from the disk once.
TEST_F(RsrcTest, ReadOnlyOpensOfOneFileShareOneCopy) {
  WriteBytes("s.rsrc", RsrcBuilder().Add("DATA", 1, BytesOf("shared")).Build());
  WriteBytes("app", AppendImage(BytesOf("launcher"), RsrcBuilder().Add("vers", 1, BytesOf("7")).Build(), true));
  BackdateFile(Native("s.rsrc"));
  BackdateFile(Native("app"));
  const int32 before = ResSharedCopyCount();
  const ResRefnum a = Open("s.rsrc", 1), b = Open("s.rsrc", 1);
  ResRefnum app1 = 0, app2 = 0;
  ASSERT_EQ(ROpenAppFile(P("app"), 1, &app1), 0);
  opened_.push_back(app1);
  ASSERT_EQ(ROpenFile(P("app"), 1, &app2, nullptr, nullptr), 0);
  opened_.push_back(app2);
  EXPECT_EQ(ResSharedCopyCount(), before + 2);
  EXPECT_EQ(Get(app2, "vers", 1), BytesOf("7"));
  // The copy outlives the open that made it while another holds it.
  ASSERT_EQ(Close(a), 0);
  EXPECT_EQ(Get(b, "DATA", 1), BytesOf("shared"));
  ASSERT_EQ(Close(b), 0);
  ASSERT_EQ(Close(app1), 0);
  ASSERT_EQ(Close(app2), 0);
  EXPECT_EQ(ResSharedCopyCount(), before);
}

// The descriptors of this process open on the named file.
int DescriptorsOn(const std::string &name) {
  char wanted[PATH_MAX];
  if (!realpath(name.c_str(), wanted)) return 0;
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (const dirent *entry = readdir(d)) {
      char target[PATH_MAX];
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      if (length <= 0) continue;
      target[length] = '\0';
      if (strcmp(target, wanted) == 0) ++n;
    }
    closedir(d);
  }
  return n;
}

// Read-only opens by name of a file another open holds in memory take its
// copy and its descriptor: the application file is opened once however
// often the libraries in it are opened again. Each open closes alone, the
// last one closes the file. A read-write open has its own descriptor, and
// a read-only open after its writes reads what it wrote.
TEST_F(RsrcTest, ReadOnlyOpensByNameShareOneDescriptor) {
  WriteBytes("app", AppendImage(BytesOf("launcher"), RsrcBuilder().Add("vers", 1, BytesOf("7")).Build(), true));
  BackdateFile(Native("app"));
  ResRefnum app = 0;
  ASSERT_EQ(ROpenAppFile(P("app"), 1, &app), 0);
  opened_.push_back(app);
  const ResRefnum again = Open("app", 1), third = Open("app", 1);
  EXPECT_EQ(DescriptorsOn(Native("app")), 1);
  ASSERT_EQ(Close(app), 0);
  EXPECT_EQ(Get(again, "vers", 1), BytesOf("7"));
  uInt32 seconds = 0;
  int32 readOnly = -1;
  ASSERT_EQ(RGetModDate(nullptr, again, &seconds, &readOnly), 0);
  EXPECT_GT(seconds, 0u);
  ASSERT_EQ(Close(again), 0);
  EXPECT_EQ(Get(third, "vers", 1), BytesOf("7"));
  EXPECT_EQ(DescriptorsOn(Native("app")), 1);
  ASSERT_EQ(Close(third), 0);
  EXPECT_EQ(DescriptorsOn(Native("app")), 0);

  WriteBytes("w.rsrc", RsrcBuilder().Add("DATA", 1, BytesOf("old")).Build());
  BackdateFile(Native("w.rsrc"));
  const ResRefnum reader = Open("w.rsrc", 1), writer = Open("w.rsrc", 0);
  EXPECT_EQ(DescriptorsOn(Native("w.rsrc")), 2);
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(BytesOf("new").data(), &h, 3), 0);
  ASSERT_EQ(RAdd(h, writer, Code("DATA"), 2, nullptr), 0);
  ASSERT_EQ(Close(writer), 0);
  const ResRefnum later = Open("w.rsrc", 1);
  EXPECT_EQ(Get(later, "DATA", 2), BytesOf("new"));
  int32 flag = 0;
  EXPECT_EQ(RExists(reader, Code("DATA"), 2, &flag), 15);  // the reader keeps what it read
  EXPECT_EQ(Get(reader, "DATA", 1), BytesOf("old"));
  ASSERT_EQ(Close(reader), 0);
  ASSERT_EQ(Close(later), 0);
  EXPECT_EQ(DescriptorsOn(Native("w.rsrc")), 0);
}

// A file changed between two opens, however little stat shows of the
// change, is read again; the first open keeps what it read.
TEST_F(RsrcTest, FileChangedBetweenReadOnlyOpensGetsItsOwnCopy) {
  for (const NamedOutsideChange &change : EveryOutsideChange()) {
    SCOPED_TRACE(change.name);
    const Bytes old = RsrcBuilder().Add("DATA", 1, BytesOf("old1")).Build();
    // A resize needs contents of another length; the other changes keep it.
    const char *fresh = change.how == OutsideChange::kResizeKeepingTimes ? "newer" : "new1";
    const Bytes now = RsrcBuilder().Add("DATA", 1, BytesOf(fresh)).Build();
    WriteBytes("c.rsrc", old);
    BackdateFile(Native("c.rsrc"));
    const int32 before = ResSharedCopyCount();
    const ResRefnum a = Open("c.rsrc", 1);
    ChangeFromOutside(Native("c.rsrc"), std::string(now.begin(), now.end()), change.how);
    const ResRefnum b = Open("c.rsrc", 1);
    EXPECT_EQ(ResSharedCopyCount(), before + 2);
    EXPECT_EQ(Get(a, "DATA", 1), BytesOf("old1"));
    EXPECT_EQ(Get(b, "DATA", 1), BytesOf(fresh));
    ASSERT_EQ(Close(a), 0);
    ASSERT_EQ(Close(b), 0);
    EXPECT_EQ(ResSharedCopyCount(), before);
  }
}

// A read-write open reads each resource from the disk when it is loaded,
// one item after another, so that most reads start where the last one
// ended. Another program growing the file or cutting it between loads must
// neither shift the bytes read nor hand out bytes that are gone.
TEST_F(RsrcTest, ReadWriteOpenReadsTheFileAsItIsNow) {
  const Bytes file = RsrcBuilder()
                         .Add("DATA", 1, BytesOf("first"))
                         .Add("DATA", 2, BytesOf("second"))
                         .Add("DATA", 3, Bytes(3000, 7))
                         .Build();
  WriteBytes("g.rsrc", file);
  const ResRefnum r = Open("g.rsrc", 0);
  EXPECT_EQ(Get(r, "DATA", 1), BytesOf("first"));
  // Grown behind the map: every item stays where it was.
  Bytes grown = file;
  grown.insert(grown.end(), 5000, 0xEE);
  WriteBytes("g.rsrc", grown);
  EXPECT_EQ(Get(r, "DATA", 2), BytesOf("second"));
  // Cut inside the last item: its bytes are no longer there to read.
  WriteBytes("g.rsrc", Bytes(file.begin(), file.begin() + 100));
  UHandle h = nullptr;
  EXPECT_EQ(RGet(r, Code("DATA"), 3, &h), 13);
  EXPECT_EQ(h, nullptr);
  // Whole again, the item reads once more.
  WriteBytes("g.rsrc", file);
  EXPECT_EQ(Get(r, "DATA", 3), Bytes(3000, 7));
}

// A resource file opened over a file of the caller's reads right wherever
// the caller leaves the file's position between loads.
TEST_F(RsrcTest, OpenOverACallersFileReadsWhereverItsPositionIs) {
  WriteBytes("o.rsrc", RsrcBuilder().Add("DATA", 1, BytesOf("one!")).Add("DATA", 2, BytesOf("two!")).Build());
  File file = nullptr;
  ASSERT_EQ(FMOpen(&file, P("o.rsrc"), kAccessReadWrite, kDenyNone), 0);
  ResRefnum r = 0;
  ASSERT_EQ(ROpenImageOrFile(file, 0, &r, nullptr, nullptr, nullptr, 0), 0);
  opened_.push_back(r);
  EXPECT_EQ(Get(r, "DATA", 1), BytesOf("one!"));
  ASSERT_EQ(FMSeek(file, 0, kSeekFromEnd), 0);
  EXPECT_EQ(Get(r, "DATA", 2), BytesOf("two!"));
}

TEST_F(RsrcTest, ApplicationFileOpensByPathOrAsTheEngineFile) {
  WriteBytes("app", AppendImage(BytesOf("launcher"), RsrcBuilder().Add("vers", 1, BytesOf("7")).Build(), true));
  ResRefnum r = 0;
  ASSERT_EQ(ROpenAppFile(P("app"), 1, &r), 0);
  opened_.push_back(r);
  EXPECT_EQ(Get(r, "vers", 1), BytesOf("7"));
  // Without a path the engine's own file is opened; here it carries no
  // resources.
  EXPECT_EQ(ROpenAppFile(nullptr, 1, &r), 13);
  EXPECT_EQ(r, 0);
}

TEST_F(RsrcTest, ImageInMemoryOpensOverItsHandle) {
  const Bytes image = RsrcBuilder().Add("DLOG", 5, BytesOf("dialog")).Build();
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(image.data(), &h, int32(image.size())), 0);
  ResRefnum r = 0;
  uInt32 type = 0;
  ASSERT_EQ(ROpenImageOrFile(nullptr, 1, &r, &type, nullptr, h, ZoneHandle::kAZ), 0);
  EXPECT_EQ(CodeText(type), "ZRRS");
  EXPECT_EQ(Get(r, "DLOG", 5), BytesOf("dialog"));
  // Nothing to write for an image; closing disposes the image.
  EXPECT_EQ(RUpdateFile(r), 0);
  EXPECT_EQ(RCloseFile(r), 0);

  // A failed open leaves the image with the caller.
  ASSERT_EQ(AZNewHandleFromPtr("not a resource file, not at all", &h, 31), 0);
  EXPECT_EQ(ROpenImageOrFile(nullptr, 1, &r, nullptr, nullptr, h, ZoneHandle::kAZ), 4);
  EXPECT_EQ(AZDisposeHandle(h), 0);
}

TEST_F(RsrcTest, StringReaders) {
  Bytes list = {0, 3, 3, 'o', 'n', 'e', 3, 't', 'w', 'o', 5, 't', 'h', 'r', 'e', 'e'};
  Bytes longList(4, 0);
  PutBig32(longList, 0, 2);
  for (const std::string &s : {std::string("first"), std::string(300, 'L')}) {
    const size_t at = longList.size();
    longList.resize(at + ((s.size() + 7) & ~size_t(3)), 0);
    PutBig32(longList, at, uint32_t(s.size()));
    std::memcpy(longList.data() + at + 4, s.data(), s.size());
  }
  Path path = ParsePath("/folder/file.txt");
  ASSERT_NE(path, nullptr);
  Bytes flat(size_t(FFlattenPath(path, nullptr)));
  FFlattenPath(path, flat.data());
  Bytes pathList(4, 0);
  PutBig32(pathList, 0, 1);
  pathList.insert(pathList.end(), flat.begin(), flat.end());
  pathList.resize((pathList.size() + 3) & ~size_t(3), 0);
  WriteBytes("s.rsrc", RsrcBuilder()
                           .Add("STR ", 1, BytesOf("\x05hello"))
                           .Add("STR#", 2, list)
                           .Add("LSTR", 3, longList)
                           .Add("PATH", 4, flat)
                           .Add("PTH#", 5, pathList)
                           .Build());
  const ResRefnum r = Open("s.rsrc", 1);
  uInt8 text[256];
  ASSERT_EQ(RGetPStr(r, 1, text), 0);
  EXPECT_EQ(PText(text), "hello");
  UHandle h = nullptr;
  ASSERT_EQ(RGetString(r, 1, &h), 0);
  EXPECT_EQ(HandleBytes(h), BytesOf("\x05hello"));

  ASSERT_EQ(RGetIndString(r, text, 2, 3), 0);
  EXPECT_EQ(PText(text), "three");
  EXPECT_EQ(RGetIndString(r, text, 2, 0), 15);
  EXPECT_EQ(RGetIndString(r, text, 2, 4), 15);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(RGetIndString(0, text, 2, 1), 15);

  ASSERT_EQ(RGetIndLStr(r, &h, 3, 2, Code("LSTR")), 0);
  ASSERT_EQ(AZGetHandleSize(h), 304);
  int32 n = 0;
  std::memcpy(&n, *h, 4);
  EXPECT_EQ(n, 300);
  EXPECT_EQ((*h)[303], 'L');
  AZDisposeHandle(h);
  EXPECT_EQ(RGetIndLStr(r, &h, 3, 3, Code("LSTR")), 15);
  EXPECT_EQ(h, nullptr);

  Path read = nullptr;
  ASSERT_EQ(RGetPath(r, Code("PATH"), 4, &read), 0);
  EXPECT_TRUE(FPathEqual(read, path));
  FDestroyPath(&read);
  ASSERT_EQ(RGetIndPath(r, &read, 5, 1), 0);
  EXPECT_TRUE(FPathEqual(read, path));
  FDestroyPath(&read);
  EXPECT_EQ(RGetIndPath(r, &read, 5, 2), 15);
  FDestroyPath(&read);
  FDestroyPath(&path);
}

}  // namespace
