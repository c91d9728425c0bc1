// Adding a resource with each allocation failing in turn, from a handle
// (RAdd) and from bytes the file copies: the add answers 2 (the file then
// disposes the handle, as for any refused add) or adds the resource; the resources already there stay readable, and the
// file written at the close is the one an add without faults writes, or the file as it was.
#include <string>

#include "files/resources/rsrc_internal.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/fault_sweep.h"

namespace {

using RsrcAddFaultTest = RsrcTest;

struct AddCase {
  const char *what;
  Bytes start;  // the file before the add
  const char *type;
  int32 id;
  const char *name;  // "" for none
};

TEST_F(RsrcAddFaultTest, AddFailsCleanly) {
  const Bytes existing = RsrcBuilder().Add("TEXT", 1, BytesOf("one"), "first").Add("ICON", 9, Bytes(40, 3)).Build();
  const AddCase cases[] = {
      {"first resource of a file", RsrcBuilder().Build(), "TEXT", 1, "only"},
      {"new id of a type", existing, "TEXT", 2, "second"},
      {"new type, no name", existing, "DATA", -4, ""},
  };
  const Bytes added = BytesOf("added bytes");
  const Path path = P("a.rsrc");
  for (const AddCase &c : cases) {
    for (const bool fromBytes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (fromBytes ? ", from bytes" : ", from a handle"));
      const std::vector<uInt8> name = PStrOf(c.name);
      ConstPStr resName = c.name[0] ? name.data() : nullptr;
      Bytes written;  // the file an add without faults writes
      const int runs = SweepAllocationFaults("adding a resource", [&](FaultRun &faulty) {
        WriteBytes("a.rsrc", c.start);
        ResRefnum r = 0;
        ASSERT_EQ(ROpenFile(path, 0, &r, nullptr, nullptr), kErrNone);
        UHandle h = nullptr;
        if (!fromBytes) {
          ASSERT_EQ(AZNewHandleFromPtr(added.data(), &h, int32(added.size())), kErrNone);
        }
        const MgErr err = faulty([&] {
          return fromBytes ? ResGetFile(r)->AddBytes(added.data(), int32(added.size()), Code(c.type), c.id, resName)
                           : RAdd(h, r, Code(c.type), c.id, resName);
        });
        UHandle got = nullptr;
        if (err == kErrNone) {
          EXPECT_EQ(RGet(r, Code(c.type), c.id, &got), kErrNone);
          EXPECT_EQ(HandleBytes(got), added);
        } else {
          EXPECT_EQ(err, kErrMemFull);
          EXPECT_EQ(RGet(r, Code(c.type), c.id, &got), kErrNoSuchRes);
        }
        if (c.start == existing) {
          EXPECT_EQ(Get(r, "TEXT", 1), BytesOf("one"));
          EXPECT_EQ(Get(r, "ICON", 9), Bytes(40, 3));
        }
        EXPECT_EQ(RCloseFile(r), kErrNone);
        if (err != kErrNone) {
          EXPECT_EQ(ReadBytes("a.rsrc"), c.start);
        } else if (written.empty()) {
          written = ReadBytes("a.rsrc");
        } else {
          EXPECT_EQ(ReadBytes("a.rsrc"), written);
        }
      });
      EXPECT_GE(runs, fromBytes ? 2 : 1);
    }
  }
}

}  // namespace
