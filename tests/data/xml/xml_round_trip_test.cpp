// Writing values as XML and reading them back, over seeded random
// descriptors and values: the value read equals the value written, and
// writing it again gives the same text. Real numbers are drawn from values
// that five fractional digits hold exactly.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "data/xml/xml_data.h"
#include "tests/data/data_fixture.h"
#include "tests/data/random_filler.h"
#include "zr/data_compare.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/path.h"

namespace {

using namespace tdb;
using XMLRoundTripTest = DataTest;

// Random descriptors are built, filled with random values and passed through the XML writer and
// reader, and both the values and the two texts are compared. One generator, seeded before the
// loop, supplies both the descriptors and their leaf values, so a round depends on the draws of
// the rounds before it. A value buffer is first inflated to the descriptor's default, then filled
// or read into, and at last deflated to release what it holds. A second test sends the defaults of
// built-in descriptors through the same round trip.
class Generator : public RandomFiller {
 public:
  using RandomFiller::RandomFiller;

  // Cases 0 to 5 end the recursion, 6 and 7 build an array, and 8 and 9 a cluster. Past depth 2
  // only the first six can be drawn, so a descriptor at depth 3 has no generated children and the
  // recursion stops.
  Desc Type(int depth) {
    // Codes 0x04 and 0x08 are left out because the writer gives them a Default element without a
    // value, so nothing could be read back.
    static const uint8_t kScalars[] = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x09, 0x0A,
                                       0x0B, 0x0C, 0x0D, 0x0E, 0x21};
    Desc d = [&]() -> Desc {
      switch (depth > 2 ? Pick(6) : Pick(10)) {
        case 0: case 1: return Scalar(kScalars[Pick(sizeof kScalars)]);
        case 2: return Enum(uint8_t(0x15 + Pick(3)), {"zero", "one & two", "<three>"});
        case 3: return Pick(4) ? Str() : DAQ(-1, 0);
        case 4: return Pick(2) ? Str(-1, 0x32) : Refnum(uint16_t(Pick(5) ? 5 : 40));
        case 5: return Pick(2) ? Unit(uint8_t(0x19 + Pick(6)), {{1, 1}})
                               : Measure(6, Cluster({Scalar(0x03), Scalar(0x03), Scalar(0x03), Scalar(0x03)}));
        case 6: case 7: {
          std::vector<int32_t> dims(size_t(1 + Pick(2)), -1);
          Desc element = Type(depth + 1);
          // Byte 2 of the descriptor is its type code. An array drawn as the element is wrapped in
          // a cluster, so no array directly holds another.
          if (element.Native()[2] == 0x40) element = Cluster({element});
          return Array(dims, element);
        }
        default: {
          std::vector<Desc> elements;
          for (int i = 0, n = 1 + Pick(4); i < n; ++i) elements.push_back(Type(depth + 1));
          return Cluster(elements);
        }
      }
    }();
    if (!Pick(3)) d.Name(Pick(2) ? "a&b" : "label");
    return d;
  }

  double Real() {
    // These are exact in single precision too: -99999.03125 needs 17 bits before the point and 5
    // after it, within the 24 available.
    static const double kValues[] = {0, 1, -1.5, 0.25, -0.0625, 1234.5, 0.125, -99999.03125, 1e6, 0.5};
    return kValues[Pick(10)];
  }

 protected:
  bool FillLeaf(const TypeDesc *td, uInt8 *data) override {
    const uInt8 code = TDCode(td);
    if (code >= 1 && code <= 0x1E) {
      // The low four bits give the number type for plain, enum and unit codes alike: 0x16 becomes
      // 6 and 0x1A becomes 10.
      const uInt8 type = code & 0x0F;
      if (type <= 8) {
        const double x = std::uniform_int_distribution<int32>(-100000, 100000)(rng_);
        ConvertNum(kNumDouble, &x, type, data);
        return true;
      }
      const double re = Real();
      ConvertNum(kNumDouble, &re, type, data);
      if (type >= 12) {
        const double im = Real();
        // Subtracting 3 turns a complex type into the type of its parts, 13 into 10, and the
        // imaginary part starts half-way, at byte 8 of 16.
        ConvertNum(kNumDouble, &im, type - 3, data + NumTypeSize(type) / 2);
      }
      return true;
    }
    switch (code) {
      case TypeCode::String: case TypeCode::DAQChannel: {
        static const char kBytes[] = "ab<>&;\"'\r\n\t \x80\xff";
        std::string text(size_t(Pick(12)), 'x');
        for (char &c : text) c = kBytes[Pick(sizeof kBytes - 1)];
        PutString(data, text);
        return true;
      }
      case TypeCode::Path: {
        Path p = Load<Path>(data);
        const char *texts[] = {"/a/b", "/x y/&<z>", "rel/ative", ""};
        const char *text = texts[Pick(4)];
        EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &p), 0);
        if (!Pick(5)) p = FNotAPath(p);
        // The path is stored back because both calls above may have given p a new value.
        Store(data, p);
        return true;
      }
      case TypeCode::Refnum:
        Store(data, uInt32(rng_()));
        return true;
      default: return false;
    }
  }

  // The text carries only zero sizes for an empty array.
  std::vector<int32> ArraySizes(int32 dims) override {
    // One draw decides for all dimensions, so sizes such as {4, 0}, which the text would turn into
    // {0, 0}, never occur.
    const int32 common = Pick(4);
    std::vector<int32> sizes(static_cast<size_t>(dims));
    for (int32 &s : sizes) s = common ? 1 + Pick(3) : 0;
    return sizes;
  }
};

std::string Text(LStrHandle h) { return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)); }

void RoundTrip(const TypeDesc *td, const uInt8 *value, int round) {
  const int32 size = DataSize(td);
  // The extra byte keeps the vector from being empty when the size is 0.
  std::vector<uInt8> back(size_t(size) + 1);
  ASSERT_EQ(InflateDefData(td, back.data()), 0);
  LStrHandle h = nullptr;
  ASSERT_EQ(XMLFlattenData(&h, td, value, 0), 0) << round;
  ASSERT_EQ(XMLUnflattenData(h, back.data(), td, (*h)->cnt, 0), 0) << round << "\n" << Text(h);
  EXPECT_EQ(CompareData(td, value, back.data()), 0) << round << "\n" << Text(h);
  LStrHandle again = nullptr;
  ASSERT_EQ(XMLFlattenData(&again, td, back.data(), 0), 0);
  EXPECT_EQ(Text(h), Text(again)) << round;
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  DSDisposeHandle(reinterpret_cast<UHandle>(again));
  DeflateData(td, back.data(), back.data() + size);
}

TEST_F(XMLRoundTripTest, SeededValuesOverManyDescriptors) {
  Generator gen(20261212);
  for (int round = 0; round < 300; ++round) {
    const Bytes td = gen.Type(0).Native();
    // Checking the descriptor first keeps a generator mistake from showing up as an XML failure.
    ASSERT_EQ(TDValidate(td.data(), int32(td.size()), false), 0);
    const int32 size = DataSize(td.data());
    std::vector<uInt8> value(size_t(size) + 1);
    ASSERT_EQ(InflateDefData(td.data(), value.data()), 0);
    gen.Fill(td.data(), value.data());
    RoundTrip(td.data(), value.data(), round);
    DeflateData(td.data(), value.data(), value.data() + size);
  }
}

TEST_F(XMLRoundTripTest, WaveformsAndDefaults) {
  for (int32 n : {kBuiltinDBLWaveform, kBuiltinTimestamp, kBuiltinErrorCluster, kBuiltinDBLWaveformArray}) {
    SCOPED_TRACE(n);
    const TypeDesc *td = BuiltinTD(n);
    ASSERT_NE(td, nullptr);
    std::vector<uInt8> value(size_t(DataSize(td)) + 1);
    ASSERT_EQ(InflateDefData(td, value.data()), 0);
    RoundTrip(td, value.data(), n);
    DeflateData(td, value.data(), value.data() + DataSize(td));
  }
}

}  // namespace
