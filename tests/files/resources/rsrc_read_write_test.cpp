// RFReadWrite: a reader and writer bound to a refnum's object or to a file
// it opened itself.
#include "files/resources/rsrc_internal.h"
#include "tests/files/resources/rsrc_fixture.h"

namespace {
using RFReadWriteTest = RsrcTest;

// With nothing bound, lookups answer kErrNoSuchRes and Refnum() answers 0, but File() ends the
// process, hence the death check, which runs that call in a child process. An unknown refnum such
// as 12345 leaves the object just as unbound.
TEST_F(RFReadWriteTest, AnUnboundReaderFindsNothing) {
  RFReadWrite reader;
  const uInt8 *bytes = nullptr;
  int32 size = 0;
  EXPECT_FALSE(reader.IsBound());
  EXPECT_EQ(reader.Bytes(Code("STR "), 1, &bytes, &size), kErrNoSuchRes);
  Path path = nullptr;
  EXPECT_EQ(reader.GetIndPath(&path, 1, 1), kErrNoSuchRes);
  EXPECT_EQ(reader.Refnum(), 0);
  RFReadWrite unknown(12345);
  EXPECT_FALSE(unknown.IsBound());
  EXPECT_DEATH(reader.File(), "Uninitialized RFReadWrite");
}

TEST_F(RFReadWriteTest, AFileItOpensTakesResourcesAndIsClosedWithIt) {
  ASSERT_EQ(RFReadWrite::CreateFile(P("new.rsrc"), 0, Code("ZORL"), Code("ZRAR"), 0644), kErrNone);
  {
    RFReadWrite writer;
    ASSERT_EQ(writer.Open(P("new.rsrc"), 0), kErrNone);
    // A second Open on a bound object is turned down with kErrArg, and the first binding survives:
    // the add below still succeeds.
    EXPECT_EQ(writer.Open(P("new.rsrc"), 0), kErrArg);
    ASSERT_EQ(writer.AddResource("\x05hello", 6, Code("STR "), 7, nullptr), kErrNone);
    const ResRefnum refnum = writer.Refnum();
    ASSERT_NE(refnum, 0);
    EXPECT_EQ(writer.Refnum(), refnum);
    uInt8 text[256];
    ASSERT_EQ(RGetPStr(refnum, 7, text), kErrNone);
    EXPECT_EQ(PText(text), "hello");
  }
  // The writer went out of scope with the block, which closed its file, so this read-only open has
  // to find the added resource on disk.
  const ResRefnum reopened = Open("new.rsrc", 1);
  EXPECT_EQ(Get(reopened, "STR ", 7), BytesOf("\x05hello"));
}

TEST_F(RFReadWriteTest, OverAChainItReadsButHasNoFile) {
  // The literal is split because a hex escape swallows all the hex digits that follow it: "\x01a"
  // would be the single byte 0x1A.
  WriteBytes("a.rsrc", RsrcBuilder().Add("STR ", 1, BytesOf("\x01" "a")).Build());
  WriteBytes("b.rsrc", RsrcBuilder().Add("STR ", 2, BytesOf("\x01" "b")).Build());
  const ResRefnum files[] = {Open("a.rsrc", 1), Open("b.rsrc", 1)};
  ResRefnum chain = 0;
  ASSERT_EQ(ROpenChain(&chain, 2, files), kErrNone);
  {
    RFReadWrite reader(chain);
    const uInt8 *bytes = nullptr;
    int32 size = 0;
    // Id 2 exists in b.rsrc alone, the second file given to the chain, so the lookup has to go
    // past a.rsrc.
    ASSERT_EQ(reader.Bytes(Code("STR "), 2, &bytes, &size), kErrNone);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), size_t(size)), "\x01" "b");
    EXPECT_DEATH(reader.File(), "Uninitialized RFReadWrite");
    // A reader over a refnum leaves the refnum's object alone.
    RFReadWrite second(files[0]);
    EXPECT_NE(second.Refnum(), 0);
  }
  ASSERT_EQ(Get(files[0], "STR ", 1), BytesOf("\x01" "a"));
  // The chain is released; closing answers that it is no file.
  EXPECT_EQ(RCloseFile(chain), kErrNotResFile);
}
}  // namespace
