// The flat path: golden bytes, round trips and malformed input.
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/paths/path_fixture.h"

namespace {
using Bytes = std::vector<uInt8>;

// The flat size is asked for first with a null buffer, then the bytes are written and the same
// size is expected again. The buffer starts as 0xEE, so a byte the second call skips shows up in
// the golden comparison instead of passing as a zero.
Bytes Flatten(Path p) {
  const int32 size = FFlattenPath(p, nullptr);
  Bytes bytes(size_t(size), 0xEE);
  EXPECT_EQ(FFlattenPath(p, bytes.data()), size);
  return bytes;
}

Bytes B(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(uInt8(v));
  return b;
}

// The layout is four magic bytes, a big-endian 4-byte body length, a 2-byte kind, a 2-byte name
// count, then names that each follow a length byte. The body length starts counting at the kind:
// for C, a, bc it is 4 + 2 + 2 + 3 = 11. An up-level is a name of length 0, so "..\x" gives 4 + 1
// + 2 = 7. A null path has body length 0 and yet takes 12 bytes, which tells it from the empty
// path with length 4.
TEST_F(PathTest, FlatGoldenBytes) {
  Path empty = FEmptyPath(nullptr);
  EXPECT_EQ(Flatten(empty), B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 0, 0, 0}));
  EXPECT_EQ(Flatten(nullptr), B({'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0, 0, 0}));
  Path p = ParsePath("C:\\a\\bc");
  EXPECT_EQ(Flatten(p), B({'P', 'T', 'H', '0', 0, 0, 0, 11, 0, 0, 0, 3, 1, 'C', 1, 'a', 2, 'b', 'c'}));
  Path r = ParsePath("..\\x");
  EXPECT_EQ(Flatten(r), B({'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 1, 0, 2, 0, 1, 'x'}));
  Path n = FNotAPath(nullptr);
  EXPECT_EQ(Flatten(n), B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 2, 0, 0}));
  Path u = ParsePath("\\\\s\\h");
  EXPECT_EQ(Flatten(u), B({'P', 'T', 'H', '0', 0, 0, 0, 10, 0, 3, 0, 1, 5, '\\', '\\', 's', '\\', 'h'}));
  for (Path *q : {&empty, &p, &r, &n, &u}) FDestroyPath(q);
}

TEST_F(PathTest, FlatRoundTrips) {
  for (const char *text : {"", "C:\\a\\b", "/x/y z", "..\\..\\a", ".", "\\\\srv\\sh\\d", "Q:\\", "rel/x.vi"}) {
    Path p = ParsePath(text);
    ASSERT_NE(p, nullptr);
    const Bytes flat = Flatten(p);
    Path back = nullptr;
    // On success the bounded reader returns the bytes it consumed, so equality with the full size
    // also shows that nothing was left over.
    EXPECT_EQ(FUnFlattenPathLen(flat.data(), &back, int32(flat.size())), int32(flat.size())) << text;
    EXPECT_EQ(FPathCmp(back, p), 0) << text;
    EXPECT_EQ(Kind(back), Kind(p)) << text;
    // Into a held handle, which is resized in place.
    Path held = FEmptyPath(nullptr);
    Path before = held;
    EXPECT_EQ(FUnFlattenPath(flat.data(), &held), int32(flat.size())) << text;
    // The caller's handle value must survive the read, because other holders of the same handle
    // would otherwise point at a stale one.
    EXPECT_EQ(held, before);
    EXPECT_EQ(FPathCmp(held, p), 0) << text;
    FDestroyPath(&held);
    FDestroyPath(&back);
    FDestroyPath(&p);
  }
  // Not-a-path has no text in the list above, so it is built directly and told apart with the two
  // predicates. Its 12 bytes are the 8-byte header plus a body of kind and count.
  Path n = FNotAPath(nullptr);
  const Bytes flat = Flatten(n);
  Path back = nullptr;
  ASSERT_EQ(FUnFlattenPath(flat.data(), &back), 12);
  EXPECT_TRUE(FIsAPathOrNotAPath(back));
  EXPECT_FALSE(FIsAPath(back));
  FDestroyPath(&back);
  FDestroyPath(&n);
}

// Every path made from text must flatten and read back: a drive name the
// flat reader refuses (".") is refused when the text is read instead. So is
// a volume holding ':' that up-levels above the drive leave behind: no
// text names it again.
TEST_F(PathTest, DriveNamesFromTextFlattenAndReadBack) {
  // In "C:\..\a:b" the up-level removes C, so "a:b" would become the volume and is refused for its
  // colon. In "C:\..\x\a:b" the volume is x, and "a:b" is an ordinary later name, which may hold a
  // colon. "\..\..\b:c\d" starts on drive C, loses it to the first up-level, and ends in the same
  // refusal.
  const struct {
    std::string text;
    MgErr expected;
  } cases[] = {
      {".:", kErrArg},          {".:\\a", kErrArg},       {"..:\\a", kErrNone},
      {"...:", kErrNone},       {"q:\\a", kErrNone},      {":\\a", kErrNone},
      {"x y:\\z", kErrNone},  {"\xE9:\\a", kErrNone},  {std::string(300, 'd') + ":\\a", kErrNone},
      {"C:\\..\\a:b", kErrArg}, {"\\..\\..\\b:c\\d", kErrArg}, {"C:\\..\\x\\a:b", kErrNone},
  };
  for (const auto &c : cases) {
    Path p = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(c.text.data()), int32(c.text.size()), &p), c.expected)
        << c.text;
    // A refused text must leave the variable null. There is then nothing to flatten, so the row
    // ends here.
    if (c.expected != kErrNone) {
      EXPECT_EQ(p, nullptr) << c.text;
      FDestroyPath(&p);
      continue;
    }
    const Bytes flat = Flatten(p);
    Path back = nullptr;
    EXPECT_EQ(FUnFlattenPathBytes(flat.data(), int32(flat.size()), &back, nullptr), kErrNone) << c.text;
    EXPECT_EQ(FPathCmp(back, p), 0) << c.text;
    // FPathCmp ignores case, so the names are compared as well to show that the exact bytes came
    // back.
    EXPECT_EQ(Names(back), Names(p)) << c.text;
    FDestroyPath(&back);
    FDestroyPath(&p);
  }
}

TEST_F(PathTest, FlatNullPath) {
  const Bytes flat = Flatten(nullptr);
  Path p = nullptr;
  int32 used = 0;
  // Reading a null path counts as success: the result is 0, the 12 bytes are reported as used, and
  // the variable stays null.
  EXPECT_EQ(FUnFlattenPathBytes(flat.data(), int32(flat.size()), &p, &used), 0);
  EXPECT_EQ(used, 12);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(FUnFlattenPath(flat.data(), &p), 12);
  // A held handle is left as it is, with 1.
  Path held = ParsePath("C:\\keep");
  Path before = held;
  // Result 1 tells the caller that the bytes were sound but held a null path, so the handle still
  // carries its earlier contents.
  EXPECT_EQ(FUnFlattenPathBytes(flat.data(), int32(flat.size()), &held, &used), 1);
  EXPECT_EQ(held, before);
  EXPECT_EQ(Text(held), "/keep");
  FDestroyPath(&held);
  // No variable: only the length is read.
  const Bytes body = Flatten(nullptr);
  EXPECT_EQ(FUnFlattenPathBytes(body.data(), int32(body.size()), nullptr, &used), 0);
}

// The body is 4 + 2 + 2 + 1 + 2 = 11 bytes with a count of 4, the zero-length third name being the
// up-level. Reading cancels "a" against it and leaves C, b, which the default volume table writes
// as "/b". The consumed size is still the full 19 bytes, because it follows the input and not the
// shortened path.
TEST_F(PathTest, FlatReaderNormalisesUpLevels) {
  // An absolute path stored with an up-level: C, a, up-level, b.
  const Bytes flat = B({'P', 'T', 'H', '0', 0, 0, 0, 11, 0, 0, 0, 4, 1, 'C', 1, 'a', 0, 1, 'b'});
  Path p = nullptr;
  ASSERT_EQ(FUnFlattenPathLen(flat.data(), &p, int32(flat.size())), int32(flat.size()));
  EXPECT_EQ(Text(p), "/b");
  FDestroyPath(&p);
}

// A share is named by a first component of two backslashes: an absolute
// path whose volume is one backslash stays absolute, and flattens to the
// bytes it was read from (it was taken for a share, which the reader then
// refused). Written out: "PTH0", length 8, kind 0, two names.
TEST_F(PathTest, AVolumeOfOneBackslashIsNoShare) {
  const struct {
    const char *what;
    Bytes flat;
    int16 kind;
  } cases[] = {
      {"one backslash", B({'P', 'T', 'H', '0', 0, 0, 0, 8, 0, 0, 0, 2, 1, '\\', 1, 'a'}), kPathAbsolute},
      {"two backslashes", B({'P', 'T', 'H', '0', 0, 0, 0, 9, 0, 0, 0, 2, 2, '\\', '\\', 1, 'a'}), kPathUNC},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Path p = nullptr;
    ASSERT_EQ(FUnFlattenPathBytes(c.flat.data(), int32(c.flat.size()), &p, nullptr), kErrNone);
    int16 kind = -1;
    // The kind is the first two bytes of the path's block in native byte order. Reading it there
    // checks what is stored, without going through FGetPathType.
    std::memcpy(&kind, *p, 2);
    EXPECT_EQ(kind, c.kind);
    const Bytes flat = Flatten(p);
    // Byte 9 is the low half of the big-endian kind, after four magic bytes, four length bytes and
    // the high half.
    EXPECT_EQ(flat[9], uInt8(c.kind));
    Path back = nullptr;
    EXPECT_EQ(FUnFlattenPathBytes(flat.data(), int32(flat.size()), &back, nullptr), kErrNone);
    EXPECT_EQ(Flatten(back), flat);
    FDestroyPath(&back);
    FDestroyPath(&p);
  }
}

// One malformed input, with the label that is printed when its row fails.
struct Hostile {
  const char *what;
  Bytes bytes;
};

TEST_F(PathTest, HostileFlatPaths) {
  // Most rows break one rule of the layout. In "name overruns the body" the input does hold all
  // five letters, but a body of 6 ends after the first one, so the body length and not the input
  // size must bound a name. In "bytes after the names" the single name ends at 6 of 7 bytes, and
  // the spare 'z' is enough for refusal.
  const std::vector<Hostile> rows = {
      {"no bytes", {}},
      {"seven bytes", B({'P', 'T', 'H', '0', 0, 0, 0})},
      {"magic byte 0", B({'Q', 'T', 'H', '0', 0, 0, 0, 4, 0, 0, 0, 0})},
      {"magic byte 1", B({'P', 'X', 'H', '0', 0, 0, 0, 4, 0, 0, 0, 0})},
      {"magic byte 2", B({'P', 'T', 'h', '0', 0, 0, 0, 4, 0, 0, 0, 0})},
      {"magic byte 3", B({'P', 'T', 'H', '1', 0, 0, 0, 4, 0, 0, 0, 0})},
      {"null path cut short", B({'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0})},
      {"null path with a body", B({'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0, 0, 1})},
      {"length 1", B({'P', 'T', 'H', '0', 0, 0, 0, 1, 0, 0, 0, 0})},
      {"length 3", B({'P', 'T', 'H', '0', 0, 0, 0, 3, 0, 0, 0, 0})},
      {"length past the input", B({'P', 'T', 'H', '0', 0, 0, 0, 10, 0, 0, 0, 1, 1, 'C'})},
      {"length 2^32-1", B({'P', 'T', 'H', '0', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
      {"length 2^31", B({'P', 'T', 'H', '0', 0x80, 0, 0, 0, 0, 0, 0, 0})},
      {"kind 4", B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 4, 0, 0})},
      {"kind -1", B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0xFF, 0xFF, 0, 0})},
      {"not-a-path with a name", B({'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 2, 0, 1, 1, 'x'})},
      {"count -1", B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 1, 0xFF, 0xFF})},
      {"damaged count", B({'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 1, 0x80, 1, 1, 'x'})},
      {"count beyond the names", B({'P', 'T', 'H', '0', 0, 0, 0, 8, 0, 1, 0, 3, 1, 'a', 1, 'b'})},
      {"huge count, no names", B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 1, 0x7F, 0xFF})},
      {"name overruns the body", B({'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 1, 0, 1, 5, 'a', 'b', 'c', 'd', 'e'})},
      {"bytes after the names", B({'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 1, 0, 1, 1, 'a', 'z'})},
      {"a '.' name", B({'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 1, 0, 1, 1, '.'})},
      {"empty volume", B({'P', 'T', 'H', '0', 0, 0, 0, 7, 0, 0, 0, 2, 0, 1, 'a'})},
      {"share without backslashes", B({'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 3, 0, 1, 1, 's'})},
      {"share without names", B({'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 3, 0, 0})},
  };
  for (const Hostile &row : rows) {
    Path p = nullptr;
    // Starting at -1 shows that a failing call writes 0 here instead of leaving the variable
    // alone.
    int32 used = -1;
    EXPECT_EQ(FUnFlattenPathBytes(row.bytes.data(), int32(row.bytes.size()), &p, &used), kErrBadData) << row.what;
    EXPECT_EQ(p, nullptr) << row.what;
    EXPECT_EQ(used, 0) << row.what;
    const int32 length = int32(row.bytes.size());
    // Failure is reported as length + 1, a count that no successful read of that input can return.
    // For the row without bytes this is 1.
    EXPECT_EQ(FUnFlattenPathLen(row.bytes.data(), &p, length), length + 1) << row.what;
    EXPECT_EQ(p, nullptr) << row.what;
    // A held handle keeps its path.
    Path held = ParsePath("C:\\keep");
    EXPECT_EQ(FUnFlattenPathLen(row.bytes.data(), &held, length), length + 1) << row.what;
    EXPECT_EQ(Text(held), "/keep") << row.what;
    FDestroyPath(&held);
  }
  // A null pointer is refused even though the stated length of 12 would be enough for a header and
  // an empty body.
  EXPECT_EQ(FUnFlattenPathBytes(nullptr, 12, nullptr, nullptr), kErrBadData);
}

// This reader is given no length, so it cannot answer length + 1 as the bounded one does. It
// reports failure as 0, which a successful read never returns, since the shortest flat path is 12
// bytes.
TEST_F(PathTest, UnboundedReaderRefusesABadMagic) {
  const Bytes flat = B({'P', 'T', 'H', '9', 0, 0, 0, 4, 0, 0, 0, 0});
  Path p = nullptr;
  EXPECT_EQ(FUnFlattenPath(flat.data(), &p), 0);
  EXPECT_EQ(p, nullptr);
}
}  // namespace
