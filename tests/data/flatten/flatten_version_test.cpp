// Descriptors inside flattened data written for older versions and read
// back: variants and the attributes of waveforms carry their descriptor in
// the older version's layout, made by type mutation.
#include <cstring>
#include <vector>

#include "data/convert/convert_internal.h"
#include "tests/data/data_fixture.h"
#include "tests/data/flatten/flat_round_trip.h"
#include "tests/data/variants/variant_make.h"
#include "zr/data_compare.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/variant_flat.h"

namespace {

using namespace tdb;
using FlattenVersionTest = DataTest;

// Reads through the string entry point, as callers of the library do.
MgErr UnflattenString(const std::vector<uInt8> &bytes, const TypeDesc *td, void *data, int32 flags) {
  TestString text(std::string(bytes.begin(), bytes.end()));
  return UnflattenFromLStr(*text.slot(), td, data, flags);
}

TEST_F(FlattenVersionTest, VariantsRoundTripAtOlderVersions) {
  const int32 answer = 42;
  const double half = 0.5;
  for (int32 flags : {int32(kFlatOld700a), int32(kFlatOld700b)}) {
    VariantPtr v = MakeVariant(Cluster({Scalar(0x03), Str()}), nullptr);
    AddAttribute(v.get(), "a", Scalar(0x0A), &half);
    const ZrVariant *in = v.get();
    const std::vector<uInt8> bytes = Flatten(VariantTD().data(), &in, flags);
    ASSERT_FALSE(bytes.empty()) << flags;
    ZrVariant *out = nullptr;
    ASSERT_EQ(UnflattenString(bytes, VariantTD().data(), &out, flags), 0) << flags;
    VariantPtr owned(out);
    EXPECT_EQ(CompareData(VariantTD().data(), &in, &out), 0) << flags;
  }
  // A plain I32 variant at 0x07007FFF: {length 16, 00 04 00 03, 42, no
  // attributes}.
  VariantPtr v = MakeVariant(Scalar(0x03), &answer);
  const ZrVariant *in = v.get();
  EXPECT_EQ(Flatten(VariantTD().data(), &in, kFlatOld700b),
            (std::vector<uInt8>{0, 0, 0, 16, 0x00, 0x04, 0x00, 0x03, 0, 0, 0, 42, 0, 0, 0, 0}));
}

// Before 0x07004044 object type 66 was unknown: the variant carries the
// plain refnum descriptor {00 06 00 70 00 00} and reads back as one.
TEST_F(FlattenVersionTest, ObjectRefnumUnknownThenIsWrittenAsThePlainRefnum) {
  const int32 cookie = 0;
  VariantPtr v = MakeVariant(RefnumObject(66, Scalar(0x03)), &cookie);
  const ZrVariant *in = v.get();
  const std::vector<uInt8> bytes = Flatten(VariantTD().data(), &in, kFlatOld700a);
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(std::vector<uInt8>(bytes.begin() + 4, bytes.begin() + 10), Refnum(0).Stored());
  ZrVariant *out = nullptr;
  ASSERT_EQ(UnflattenString(bytes, VariantTD().data(), &out, kFlatOld700a), 0);
  VariantPtr owned(out);
  ASSERT_NE(out->type, nullptr);
  EXPECT_EQ(std::vector<uInt8>(out->type, out->type + TDSize(out->type)), Refnum(0).Native());
  // At 0x07007FFF it is known and kept.
  const std::vector<uInt8> later = Flatten(VariantTD().data(), &in, kFlatOld700b);
  ASSERT_GE(later.size(), 16u);
  EXPECT_EQ(std::vector<uInt8>(later.begin() + 4, later.begin() + 16), RefnumObject(66, Scalar(0x03)).Stored());
}

TEST_F(FlattenVersionTest, WaveformWithAttributesRoundTripsAtOlderVersions) {
  const TypeDesc *td = nullptr;
  MeasureTypeDefaultTD(&td, kFlavourDBLWaveform);
  TypedValue wave(td, true);
  const TypeDesc *member = nullptr;
  const double dt = 0.25;
  std::memcpy(wave.data() + MeasureElementOffset(td, 1, &member), &dt, sizeof dt);
  // The default value has no attributes variant; the value owns this one.
  ZrVariant *attributes = ZrVariantNew();
  std::memcpy(wave.data() + MeasureElementOffset(td, 4, &member), &attributes, sizeof attributes);
  const int32 channel = 3;
  AddAttribute(attributes, "channel", Scalar(0x03), &channel);

  // 0x07004033 writes the older layout (t0 a DBL): the value comes back all the same.
  for (int32 flags : {kFlatOld700b, kFlatOld700a}) {
    const std::vector<uInt8> bytes = Flatten(td, wave.data(), flags);
    ASSERT_FALSE(bytes.empty()) << flags;
    TypedValue back(td, true);
    ASSERT_EQ(UnflattenString(bytes, td, back.data(), flags), 0) << flags;
    EXPECT_EQ(CompareData(td, wave.data(), back.data()), 0) << flags;
  }
}

// A descriptor that an older version's layout cannot hold fails the write
// and the read with the mutation's error instead of 53.
TEST_F(FlattenVersionTest, DamagedOlderDescriptorIsRefused) {
  // A variant at 0x07004033 whose descriptor is an external object of kind
  // 9: {length, 00 06 00 84 00 09, no attributes}.
  const std::vector<uInt8> bytes = {0, 0, 0, 14, 0x00, 0x06, 0x00, 0x84, 0x00, 0x09, 0, 0, 0, 0};
  ZrVariant *out = nullptr;
  EXPECT_NE(UnflattenString(bytes, VariantTD().data(), &out, kFlatOld700a), 0);
  if (out) ZrVariantDestroy(out, 1);
}

}  // namespace
