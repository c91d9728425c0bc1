// Changing resource files: creating, adding, replacing, removing, attributes
// and the update that compacts the data in place, checked against the
// builder's bytes and by reopening.
#include <sys/resource.h>

#include <csignal>
#include <map>
#include <random>

#include "files/resources/rsrc_internal.h"
#include "tests/files/resources/rsrc_fixture.h"

namespace {

// Copies the bytes into a new AZ handle that the caller owns until some file takes it. It checks
// with EXPECT because ASSERT cannot be used in a function that returns a value.
UHandle NewHandle(const Bytes &bytes) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), 0);
  return h;
}

// Gives the file a fresh handle, which the file owns whether it takes or refuses the add, so
// callers have nothing to dispose. That holds for an open refnum only; an unknown one would leave
// the handle without an owner. An empty name goes in as null, and the temporary Pascal string
// lives until RAdd returns.
MgErr Add(ResRefnum r, const char *type, int32 id, const Bytes &bytes, const std::string &name = "") {
  return RAdd(NewHandle(bytes), r, Code(type), id, name.empty() ? nullptr : PStrOf(name).data());
}

TEST_F(RsrcTest, NewFileIsAHeaderAndReopensEmpty) {
  ASSERT_EQ(RCreateFile(P("new.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  EXPECT_EQ(ReadBytes("new.rsrc"), RsrcBuilder().Build());
  // With 0 as the second argument an existing file is refused with 10; with 1, as below, it is
  // replaced by a new header.
  EXPECT_EQ(RCreateFile(P("new.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 10);
  ASSERT_EQ(RCreateFile(P("new.rsrc"), 1, Code("ZORL"), Code("ZRIN"), 0), 0);
  EXPECT_EQ(ReadBytes("new.rsrc"), RsrcBuilder().FileType("ZRIN").Build());
}

TEST_F(RsrcTest, AddsOfAFreshFileWriteTheBuilderBytes) {
  ASSERT_EQ(RCreateFile(P("f.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  const ResRefnum r = Open("f.rsrc", 0);
  // 255 is the longest name that a single length byte can describe.
  const std::string longName(255, 'n');
  // The adds mix types and leave ids unsorted, with a negative id, an empty resource and names on
  // only some. The sizes sit around 4096: one of 4097 bytes, and one of 4092 that makes exactly
  // 4096 together with its four-byte length.
  ASSERT_EQ(Add(r, "BBBB", 20, BytesOf("b20"), "second"), 0);
  ASSERT_EQ(Add(r, "AAAA", 5, Bytes(4097, 7)), 0);
  ASSERT_EQ(Add(r, "BBBB", -3, Bytes()), 0);
  ASSERT_EQ(Add(r, "CCCC", 1, BytesOf("c"), longName), 0);
  ASSERT_EQ(Add(r, "BBBB", 7, BytesOf("b7"), "third"), 0);
  ASSERT_EQ(Add(r, "AAAA", 6, Bytes(4096 - 4, 9)), 0);
  ASSERT_EQ(Close(r), 0);
  // The builder gets the same resources in the same order, so the comparison covers the layout of
  // data, map and names and not only what can be read back. A file written with changes carries
  // the attribute 0x20.
  const Bytes expected = RsrcBuilder()
                             .FileAttrs(0x20)
                             .Add("BBBB", 20, BytesOf("b20"), "second")
                             .Add("AAAA", 5, Bytes(4097, 7))
                             .Add("BBBB", -3, Bytes())
                             .Add("CCCC", 1, BytesOf("c"), longName)
                             .Add("BBBB", 7, BytesOf("b7"), "third")
                             .Add("AAAA", 6, Bytes(4096 - 4, 9))
                             .Build();
  EXPECT_EQ(ReadBytes("f.rsrc"), expected);
}

TEST_F(RsrcTest, AddFailuresLeaveTheMapAsItWas) {
  WriteBytes("a.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("one")).Build());
  ResRefnum r = Open("a.rsrc", 0);
  // The handle of a refused add is disposed by the file.
  EXPECT_EQ(Add(r, "TEXT", 1, BytesOf("again")), 14);
  int32 count = 0;
  ASSERT_EQ(RCount(r, Code("TEXT"), &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(RAdd(nullptr, r, Code("TEXT"), 2, nullptr), 14);
  UHandle h = NewHandle(BytesOf("x"));
  // Refnum 0 leads to no file that could take the handle over, so here, unlike after the refused
  // add above, the test still owns it and disposes it.
  EXPECT_EQ(RAdd(h, 0, Code("TEXT"), 2, nullptr), 13);
  AZDisposeHandle(h);
  ASSERT_EQ(Close(r), 0);
  // No 0x20 in the expected attributes: refused adds do not mark the file as changed, so the close
  // writes nothing.
  EXPECT_EQ(ReadBytes("a.rsrc"), RsrcBuilder().Add("TEXT", 1, BytesOf("one")).Build());

  // Opened read-only, the file refuses with 8 whatever would change it, down to marking a loaded
  // resource as changed, while reading still works.
  r = Open("a.rsrc", 1);
  EXPECT_EQ(Add(r, "TEXT", 2, BytesOf("two")), 8);
  EXPECT_EQ(RSetFileAttrs(r, 0), 8);
  int32 attrs = 0;
  ASSERT_EQ(RGetFileAttrs(r, &attrs), 0);
  EXPECT_EQ(attrs, 0x80);
  EXPECT_EQ(RPreAllocFile(r, 10), 8);
  UHandle one = nullptr;
  ASSERT_EQ(RGet(r, Code("TEXT"), 1, &one), 0);
  EXPECT_EQ(RChanged(one), 8);
  EXPECT_EQ(RSetAttrs(one, 0x40), 8);
}

TEST_F(RsrcTest, RemovingWithoutNamesKeepsTheFileReadable) {
  // BBBB has a single resource, so removing it must take the type out of the map as well; AAAA
  // loses one of two and stays.
  WriteBytes("r.rsrc", RsrcBuilder().Add("AAAA", 1, BytesOf("a1")).Add("BBBB", 2, BytesOf("b2")).Add("AAAA", 3, BytesOf("a3")).Build());
  ResRefnum r = Open("r.rsrc", 0);
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("BBBB"), 2, &h), 0);
  ASSERT_EQ(RRemove(h, r), 0);
  AZDisposeHandle(h);
  ASSERT_EQ(RGet(r, Code("AAAA"), 1, &h), 0);
  ASSERT_EQ(RRemove(h, r), 0);
  AZDisposeHandle(h);
  ASSERT_EQ(Close(r), 0);
  r = Open("r.rsrc", 1);
  EXPECT_EQ(Get(r, "AAAA", 3), BytesOf("a3"));
  int32 count = 0;
  ASSERT_EQ(RCountTypes(r, &count), 0);
  EXPECT_EQ(count, 1);
  // Byte for byte the file of someone who had only ever added AAAA 3: no gap is left in the data
  // and no empty type in the map.
  EXPECT_EQ(ReadBytes("r.rsrc"), RsrcBuilder().FileAttrs(0x20).Add("AAAA", 3, BytesOf("a3")).Build());
}

TEST_F(RsrcTest, RemovingTheLastResourceLeavesAHeader) {
  WriteBytes("l.rsrc", RsrcBuilder().Add("AAAA", 1, BytesOf("only"), "name").Build());
  ResRefnum r = Open("l.rsrc", 0);
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("AAAA"), 1, &h), 0);
  ASSERT_EQ(RRemove(h, r), 0);
  AZDisposeHandle(h);
  ASSERT_EQ(Close(r), 0);
  // An update that finds no resources writes the bare header, without the 0x20 attribute and
  // without the old name. The file must still accept adds afterwards, which the reopening below
  // checks.
  EXPECT_EQ(ReadBytes("l.rsrc"), RsrcBuilder().Build());
  r = Open("l.rsrc", 0);
  ASSERT_EQ(Add(r, "ZZZZ", 4, BytesOf("back")), 0);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(ReadBytes("l.rsrc"), RsrcBuilder().FileAttrs(0x20).Add("ZZZZ", 4, BytesOf("back")).Build());
}

TEST_F(RsrcTest, ProtectedResourcesStay) {
  // Attribute 0x08 protects a resource from removal. RRemove then answers 15, the same code as for
  // an unknown handle, so a caller must not take 15 to mean that the handle is its own to dispose.
  WriteBytes("p.rsrc", RsrcBuilder().Add("AAAA", 1, BytesOf("kept"), "", 0x08).Build());
  const ResRefnum r = Open("p.rsrc", 0);
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("AAAA"), 1, &h), 0);
  EXPECT_EQ(RRemove(h, r), 15);
  // The refused removal leaves the resource loaded and in the file.
  EXPECT_EQ(HandleBytes(h), BytesOf("kept"));
  EXPECT_EQ(Get(r, "AAAA", 1), BytesOf("kept"));
  int32 id = 0;
  EXPECT_EQ(RGetInfo(h, &id, nullptr, nullptr), 0);
}

TEST_F(RsrcTest, UpdateWithoutChangesWritesNothing) {
  // The attributes 0x1234 differ from the 0x20 of the written files in the other tests, so a
  // rewrite that set them anew would show in the bytes. Loading a resource does not count as a
  // change.
  const Bytes original = RsrcBuilder().FileAttrs(0x1234).Add("AAAA", 1, BytesOf("x")).Build();
  WriteBytes("u.rsrc", original);
  const ResRefnum r = Open("u.rsrc", 0);
  EXPECT_EQ(Get(r, "AAAA", 1), BytesOf("x"));
  EXPECT_EQ(RUpdateFile(r), 0);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(ReadBytes("u.rsrc"), original);
}

TEST_F(RsrcTest, ClearingTheChangedBitDiscardsChanges) {
  const Bytes original = RsrcBuilder().Add("AAAA", 1, BytesOf("x")).Build();
  WriteBytes("d.rsrc", original);
  const ResRefnum r = Open("d.rsrc", 0);
  ASSERT_EQ(Add(r, "AAAA", 2, BytesOf("y")), 0);
  // Writing 0 to the file attributes also drops the mark that something is pending. The close then
  // skips the update and the added resource is lost, on purpose here.
  ASSERT_EQ(RSetFileAttrs(r, 0), 0);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(ReadBytes("d.rsrc"), original);
}

TEST_F(RsrcTest, UpdateKeepsTheUnchangedPrefixInPlace) {
  RsrcBuilder builder;
  // Sizes of 101 to 120 bytes, each filled with its own id, so an item read from a wrong offset
  // differs in length or content.
  for (int32 id = 1; id <= 20; ++id) builder.Add("DATA", id, Bytes(size_t(100 + id), uInt8(id)));
  const Bytes original = builder.Build();
  WriteBytes("c.rsrc", original);
  ResRefnum r = Open("c.rsrc", 0);
  // ReplaceBytes belongs to ZRResFile, hence the cast. Only the last item changes, so the 19
  // before it keep their offsets and the file equals one built with the short item from the start.
  ASSERT_EQ(static_cast<ZRResFile *>(ResGetFile(r))->ReplaceBytes("last", 4, Code("DATA"), 20), 0);
  ASSERT_EQ(Close(r), 0);
  RsrcBuilder changed;
  for (int32 id = 1; id <= 19; ++id) changed.Add("DATA", id, Bytes(size_t(100 + id), uInt8(id)));
  changed.FileAttrs(0x20).Add("DATA", 20, BytesOf("last"));
  EXPECT_EQ(ReadBytes("c.rsrc"), changed.Build());

  // Changing the first item moves every other one down in front of it.
  r = Open("c.rsrc", 0);
  ASSERT_EQ(static_cast<ZRResFile *>(ResGetFile(r))->ReplaceBytes("first", 5, Code("DATA"), 1), 0);
  ASSERT_EQ(Close(r), 0);
  const Bytes bytes = ReadBytes("c.rsrc");
  // An item starts with its length as a big-endian word, and the data area starts at offset 32. Id
  // 2 has 100 + 2 = 102 bytes, where the length 101 of id 1 stood before.
  EXPECT_EQ(GetBig32(bytes, 32), 102u);  // item of id 2 now starts the data
  r = Open("c.rsrc", 1);
  EXPECT_EQ(Get(r, "DATA", 1), BytesOf("first"));
  for (int32 id = 2; id <= 19; ++id) EXPECT_EQ(Get(r, "DATA", id), Bytes(size_t(100 + id), uInt8(id)));
  EXPECT_EQ(Get(r, "DATA", 20), BytesOf("last"));
}

TEST_F(RsrcTest, FailedUpdateLeavesTheOldFileReadable) {
  RsrcBuilder builder;
  for (int32 id = 1; id <= 4; ++id) builder.Add("DATA", id, Bytes(1000, uInt8(id)));
  const Bytes original = builder.Build();
  WriteBytes("w.rsrc", original);
  const ResRefnum r = Open("w.rsrc", 0);
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("DATA"), 1, &h), 0);
  // The removal leaves a gap at the front and the add below needs far more room than the gap
  // gives, so the update has both old data to move and new data to append.
  ASSERT_EQ(RRemove(h, r), 0);
  AZDisposeHandle(h);
  ASSERT_EQ(Add(r, "DATA", 9, Bytes(20000, 9)), 0);
  // Writes past the limit fail: the update stops part way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write return an error that the update can report.
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. The old size
  // plus 10000 cannot hold the new item of 20000 bytes, so the update is bound to fail.
  limited.rlim_cur = original.size() + 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const MgErr err = RUpdateFile(r);
  // Limit and signal are restored before the result is checked, since they apply to the whole
  // process and would disturb later writes.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_NE(err, 0);
  {
    // A second, read-only refnum sees what is on disk while r still holds its changes. Id 1 must
    // be there although r has removed it: the old map and the data it points to have to stay
    // intact until the new ones are written.
    ResRefnum reader = Open("w.rsrc", 1);
    for (int32 id = 1; id <= 4; ++id) EXPECT_EQ(Get(reader, "DATA", id), Bytes(1000, uInt8(id))) << id;
    ASSERT_EQ(Close(reader), 0);
  }
  // With room again the same changes are written.
  ASSERT_EQ(Close(r), 0);
  // The failed update must keep its changes pending, because the close above is what writes them:
  // ids 2 to 4, then id 9.
  RsrcBuilder after;
  for (int32 id = 2; id <= 4; ++id) after.Add("DATA", id, Bytes(1000, uInt8(id)));
  EXPECT_EQ(ReadBytes("w.rsrc"), after.FileAttrs(0x20).Add("DATA", 9, Bytes(20000, 9)).Build());
}

TEST_F(RsrcTest, PreallocationIsCutByTheNextUpdate) {
  WriteBytes("g.rsrc", RsrcBuilder().Add("AAAA", 1, BytesOf("x")).Build());
  const ResRefnum r = Open("g.rsrc", 0);
  const size_t before = ReadBytes("g.rsrc").size();
  EXPECT_EQ(RPreAllocFile(r, 0), 0);
  EXPECT_EQ(ReadBytes("g.rsrc").size(), before);
  EXPECT_EQ(RPreAllocFile(r, 20000), 0);
  // The file grows by exactly the 20000 bytes asked for, at once and without an update.
  EXPECT_EQ(ReadBytes("g.rsrc").size(), before + 20000);
  ASSERT_EQ(Add(r, "AAAA", 2, BytesOf("y")), 0);
  ASSERT_EQ(Close(r), 0);
  // Two small resources need far less than the reserved space; the update cuts off what is left,
  // so no trailing bytes remain.
  EXPECT_EQ(ReadBytes("g.rsrc"), RsrcBuilder().FileAttrs(0x20).Add("AAAA", 1, BytesOf("x")).Add("AAAA", 2, BytesOf("y")).Build());
}

TEST_F(RsrcTest, ZoneHandlesAndHandleReplacementsAreWritten) {
  ASSERT_EQ(RCreateFile(P("z.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  const ResRefnum r = Open("z.rsrc", 0);
  ZRResFile *file = static_cast<ZRResFile *>(ResGetFile(r));
  UHandle ds = nullptr;
  ASSERT_EQ(DSNewHandleFromPtr("from DS", &ds, 7), 0);
  // The file accepts a handle of another memory zone if told which one, as it has to use that
  // zone's calls on it.
  ASSERT_EQ(file->AddZoneHandle(ds, ZoneHandle::kDS, Code("ZONE"), 1, nullptr), 0);
  // Asked for, the resource is an AZ copy of the DS bytes.
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code("ZONE"), 1, &h), 0);
  EXPECT_NE(h, ds);
  EXPECT_EQ(HandleBytes(h), BytesOf("from DS"));
  ASSERT_EQ(file->AddBytes("abc", 3, Code("BYTE"), 2, nullptr), 0);
  UHandle source = NewHandle(BytesOf("replaced"));
  // ReplaceHandle leaves the source with the caller, unlike RAdd. It is disposed before the close
  // and the file still gets "replaced", so the file does not depend on it.
  ASSERT_EQ(file->ReplaceHandle(source, Code("BYTE"), 2), 0);
  AZDisposeHandle(source);
  // Replacing does not add: the missing id 3 gives 14. A null pointer with length 1 gives 14 too
  // and leaves the data of id 2 alone, as the final bytes show.
  EXPECT_EQ(file->ReplaceBytes("x", 1, Code("BYTE"), 3), 14);
  EXPECT_EQ(file->ReplaceBytes(nullptr, 1, Code("BYTE"), 2), 14);
  ASSERT_EQ(Close(r), 0);
  EXPECT_EQ(ReadBytes("z.rsrc"),
            RsrcBuilder().FileAttrs(0x20).Add("ZONE", 1, BytesOf("from DS")).Add("BYTE", 2, BytesOf("replaced")).Build());
}

TEST_F(RsrcTest, ImageInMemoryHasTheFileBytes) {
  ASSERT_EQ(RCreateFile(P("i.rsrc"), 0, Code("ZORL"), Code("ZRAR"), 0), 0);
  const ResRefnum r = Open("i.rsrc", 0);
  ZRResFile *file = static_cast<ZRResFile *>(ResGetFile(r));
  UHandle image = nullptr;
  // The image is a new handle that the caller disposes. For a file without resources it is just
  // the header, with the file type given at creation.
  ASSERT_EQ(file->WriteImage(&image), 0);
  EXPECT_EQ(HandleBytes(image), RsrcBuilder().FileType("ZRAR").Build());
  AZDisposeHandle(image);
  ASSERT_EQ(Add(r, "BBBB", 2, BytesOf("two"), "b"), 0);
  ASSERT_EQ(Add(r, "AAAA", 1, Bytes(5000, 1)), 0);
  ASSERT_EQ(file->WriteImage(&image), 0);
  // The image holds the adds that no update has written yet, and has the 0x20 attribute just as a
  // written file would.
  const Bytes expected =
      RsrcBuilder().FileType("ZRAR").FileAttrs(0x20).Add("BBBB", 2, BytesOf("two"), "b").Add("AAAA", 1, Bytes(5000, 1)).Build();
  EXPECT_EQ(HandleBytes(image), expected);
  ResRefnum copy = 0;
  // With a null path the resources come from the image. The test does not dispose the handle after
  // this: it goes to the opened file, along with the zone it belongs to.
  ASSERT_EQ(ROpenImageOrFile(nullptr, 1, &copy, nullptr, nullptr, image, ZoneHandle::kAZ), 0);
  EXPECT_EQ(Get(copy, "AAAA", 1), Bytes(5000, 1));
  EXPECT_EQ(RCloseFile(copy), 0);
}

// A model of a file's contents: resources by (type, id), the order of
// types and of names as the file keeps them.
struct Model {
  struct Res {
    Bytes data;
    std::string name;
    int32 attrs;
  };
  std::map<std::pair<std::string, int32>, Res> resources;
  // A type joins at the end with its first resource and leaves with its last, so one that comes
  // back later stands behind the others.
  std::vector<std::string> typeOrder;
  // Keys in the order of their adds. A replaced resource keeps its place; one removed and added
  // again moves to the end.
  std::vector<std::pair<std::string, int32>> addOrder;

  // Builds the file that a single update should write. The 0x20 is set in any case, so an empty
  // model must not be compared through this: such a file is a bare header.
  Bytes Build() const {
    RsrcBuilder b;
    b.FileAttrs(0x20).TypeOrder(typeOrder);
    for (const auto &key : addOrder) {
      const Res &res = resources.at(key);
      b.Add(key.first, key.second, res.data, res.name, res.attrs);
    }
    return b.Build();
  }
};

// Equal bytes, or the first offset where they differ.
void ExpectSameBytes(const Bytes &actual, const Bytes &expected) {
  // The sizes must agree first, because mismatch reads as many bytes of expected as actual has.
  ASSERT_EQ(actual.size(), expected.size());
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
  EXPECT_TRUE(diff.first == actual.end()) << "first difference at " << (diff.first - actual.begin());
}

// Applies each random step to the open file and to the model and checks the result code against
// the model's state. Of ten values of op, 0 to 4 add, 5 and 6 replace, 7 and 8 remove, and 9 sets
// attributes. One seed gives the same edits on each run, so a failure can be repeated.
void RunRandomEdits(RsrcTest &, ResRefnum r, Model &model, std::mt19937 &rng, int32 steps) {
  const char *types[] = {"AAAA", "BBBB", "CCCC", "DDDD"};
  for (int32 step = 0; step < steps; ++step) {
    const int32 op = int32(rng() % 10);
    const std::string type = types[rng() % 4];
    // Ids from -3 to 8 in four types make only 48 keys, so adds often clash and the other steps
    // often find their resource.
    const int32 id = int32(rng() % 12) - 3;
    const auto key = std::make_pair(type, id);
    const bool present = model.resources.count(key) != 0;
    if (op < 5) {
      // About a third of the resources have 4090 to 4109 bytes, on both sides of 4096 with or
      // without the four-byte length; the rest have 0 to 39.
      Bytes data(rng() % 3 == 0 ? 4090 + rng() % 20 : rng() % 40);
      for (uInt8 &byte : data) byte = uInt8(rng());
      const std::string name = rng() % 2 ? "n" + std::to_string(rng() % 1000) : "";
      // A key already present must be refused with 14, and the model then stays as it is.
      ASSERT_EQ(Add(r, type.c_str(), id, data, name), present ? 14 : 0);
      if (present) continue;
      model.resources[key] = Model::Res{data, name, 0};
      model.addOrder.push_back(key);
      bool typeKnown = false;
      // The new key is already in the map and has to be left out, or the type would always seem
      // known and would not enter typeOrder.
      for (const auto &[k, v] : model.resources) typeKnown |= k.first == type && k != key;
      if (!typeKnown) model.typeOrder.push_back(type);
      continue;
    }
    if (!present) continue;
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, Code(type.c_str()), id, &h), 0);
    Model::Res &res = model.resources[key];
    if (op < 7) {
      // Replace, through the handle and RChanged or through the file.
      Bytes data(rng() % 50);
      for (uInt8 &byte : data) byte = uInt8(rng());
      if (op == 5) {
        ASSERT_EQ(AZSetHandleSize(h, int32(data.size())), 0);
        // The pointer of an empty vector may be null, which memcpy does not allow even for zero
        // bytes.
        if (!data.empty()) std::memcpy(*h, data.data(), data.size());
        ASSERT_EQ(RChanged(h), 0);
      } else {
        ASSERT_EQ(static_cast<ZRResFile *>(ResGetFile(r))->ReplaceBytes(data.data(), int32(data.size()), Code(type.c_str()), id), 0);
      }
      res.data = data;
    } else if (op < 9) {
      // A protected resource stays in file and model, and its handle remains the file's. Only
      // after a successful removal may the handle be disposed.
      ASSERT_EQ(RRemove(h, r), (res.attrs & 0x08) ? 15 : 0);
      if (res.attrs & 0x08) continue;
      AZDisposeHandle(h);
      model.resources.erase(key);
      model.addOrder.erase(std::find(model.addOrder.begin(), model.addOrder.end(), key));
      bool typeLeft = false;
      for (const auto &[k, v] : model.resources) typeLeft |= k.first == type;
      if (!typeLeft) model.typeOrder.erase(std::find(model.typeOrder.begin(), model.typeOrder.end(), type));
    } else {
      // The changed bit stays as it is: without it the data would count
      // as already written.
      int32 attrs = 0;
      ASSERT_EQ(RGetAttrs(h, &attrs), 0);
      // The shift binds before the or, so the value is 0x08 or nothing plus 0x00 to 0x30;
      // protection with 3 << 4 gives 0x38. A later step can take the protection away again.
      const int32 bits = int32(rng() % 2 ? 0x08 : 0) | int32(rng() % 4) << 4;
      ASSERT_EQ(RSetAttrs(h, (attrs & 0x02) | bits), 0);
      res.attrs = bits;
    }
  }
}

// Compares an open file with the model: types in order, then data, name and attributes of each
// resource. Call it only after an update or on a reopened file, since a pending changed bit 0x02
// would make the attributes differ.
void ExpectContents(RsrcTest &, ResRefnum r, const Model &model) {
  int32 count = 0;
  ASSERT_EQ(RCountTypes(r, &count), 0);
  ASSERT_EQ(size_t(count), model.typeOrder.size());
  for (size_t k = 0; k < model.typeOrder.size(); ++k) {
    uInt32 type = 0;
    // Type indexes start at 1, hence k + 1.
    ASSERT_EQ(RGetIndType(r, &type, int32(k + 1)), 0);
    EXPECT_EQ(CodeText(type), model.typeOrder[k]);
  }
  for (const auto &[key, res] : model.resources) {
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, Code(key.first.c_str()), key.second, &h), 0);
    EXPECT_EQ(HandleBytes(h), res.data);
    uInt8 name[256];
    int32 attrs = 0;
    ASSERT_EQ(RGetInfo(h, nullptr, nullptr, name), 0);
    ASSERT_EQ(RGetAttrs(h, &attrs), 0);
    EXPECT_EQ(PText(name), res.name);
    EXPECT_EQ(attrs, res.attrs);
  }
}

TEST_F(RsrcTest, RandomEditsOfAFreshFileEqualTheBuilder) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::string name = "fresh" + std::to_string(seed);
    ASSERT_EQ(RCreateFile(P(name), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
    ResRefnum r = Open(name, 0);
    Model model;
    // All 120 steps happen before the one write at the close. Data items then lie in the order of
    // their adds, and the whole file can be compared with the builder's bytes.
    RunRandomEdits(*this, r, model, rng, 120);
    ASSERT_EQ(Close(r), 0);
    if (model.resources.empty()) {
      EXPECT_EQ(ReadBytes(name), RsrcBuilder().Build());
    }
    else ExpectSameBytes(ReadBytes(name), model.Build());
    r = Open(name, 1);
    ExpectContents(*this, r, model);
  }
}

TEST_F(RsrcTest, RandomEditsWithUpdatesReopenWithTheSameContents) {
  for (uint32_t seed = 11; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::string name = "edit" + std::to_string(seed);
    ASSERT_EQ(RCreateFile(P(name), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
    // The model outlives the rounds, so each reopened file is edited further from what earlier
    // rounds left: 5 rounds of 3 parts with 25 steps, 375 steps for a seed.
    Model model;
    for (int32 round = 0; round < 5; ++round) {
      ResRefnum r = Open(name, 0);
      for (int32 part = 0; part < 3; ++part) {
        RunRandomEdits(*this, r, model, rng, 25);
        // An update between edits can leave changed items behind unchanged ones, so the data order
        // no longer follows the adds. That is why this test compares contents and not bytes.
        ASSERT_EQ(RUpdateFile(r), 0);
      }
      // Checked first through the refnum that made the edits, then through a fresh read-only one,
      // so an error in the loaded map can be told from one in the file.
      ExpectContents(*this, r, model);
      ASSERT_EQ(Close(r), 0);
      r = Open(name, 1);
      ExpectContents(*this, r, model);
      ASSERT_EQ(Close(r), 0);
    }
  }
}

}  // namespace
