// Loading a VI embedded in its caller's file: it loads under its instance
// name beside its caller, and an instance that cannot be loaded lets the
// caller go on without it.
#include <gtest/gtest.h>

#include "fixtures/link_info_builder.h"
#include "tests/objheap/loader/vi_load_fixture.h"

namespace {

// The caller's list of instances ('VINS' 0), by hand: 256 bytes the list
// does not use, a big-endian count at 256 and the ids from 260.
Bytes ViLoadEmbeddedInstanceList(const std::vector<uint32_t> &ids) {
  Bytes list(260 + 4 * ids.size(), 0);
  list[259] = uInt8(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) list[260 + 4 * i + 3] = uInt8(ids[i]);
  return list;
}

TEST_F(VILoadTest, AnEmbeddedVILoadsUnderItsInstanceNameBesideItsCaller) {
  const Bytes caller = vifix::VIBuilder()
                           .Raw("VINS", ViLoadEmbeddedInstanceList({5}), 0)
                           .Instance(5, *vifix::Fixture("min.vi"))
                           .Build();
  WriteBytes("outer.vi", caller);
  const ResRefnum r = Open("outer.vi", 1);
  const std::vector<uInt8> instance = PStrOf("min 5.vi");
  VI *vi = nullptr;
  MgErr err = 99;
  EXPECT_EQ(LoadEmbeddedInstance(r, P("outer.vi"), 5, instance.data(), &vi, &err), kLoadStatusLoaded);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(NameOfVI(vi), "min 5.vi");
  EXPECT_EQ(FPathCmp(vi->path, P("min 5.vi")), 0);
  EXPECT_TRUE(IsValidVI(vi));
  EXPECT_EQ(closes_, 1) << "the instance file closed once, by the loader";

  VI *missing = reinterpret_cast<VI *>(1);
  EXPECT_EQ(LoadEmbeddedInstance(r, P("outer.vi"), 6, instance.data(), &missing, &err), kLoadStatusGoOn);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(err, kErrNotFound) << "not listed";
}

}  // namespace
