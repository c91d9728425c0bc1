// The waveform time-step check and the waveform method tables, called
// directly and from compiled code through their routine-table slots.
#include <limits>

#include "tests/data/waveform/waveform_com_fixture.h"
#include "tests/support/slot_call_block.h"
#include "zr/run_time_routine_table.h"

namespace {

using WaveformStepsTest = DataTest;

constexpr int32 kElement = 41;  // a DBL waveform's bytes

// An array of DBL waveforms with the given dt values.
struct WaveformArray {
  TypedValue value{WaveformArrayTD(3), true};
  // VectorSetCount gets the address of h, so h goes into value only after that call. The dt loop
  // comes last because At finds the elements through value.
  explicit WaveformArray(const std::vector<double> &dts) {
    UHandle h = nullptr;
    EXPECT_EQ(VectorSetCount(WaveformTD(3), &h, int32(dts.size())), kErrNone);
    value.Put(h);
    for (size_t i = 0; i < dts.size(); ++i) Store(At(int32(i)) + kWfDt, dts[i]);
  }
  // A four-byte count comes before the elements, so element 1 starts at byte 4 + 41 = 45. The
  // index must be below the count given to the constructor.
  uInt8 *At(int32 i) { return *value.At<UHandle>() + 4 + i * kElement; }
  void *Arg() { return value.data(); }
};

// Both directly and through slot 761 from compiled code.
MgErr Check(void *first, void *second, void *third, int32 flags) {
  // Both calls get the same arguments, the direct one first, so a call that fills the third array
  // does so twice and the tests see the state after the second.
  const MgErr direct = CheckWaveformSteps(first, second, third, flags);
  const SlotCallResult called =
      CallSlotFromCompiledCode(kSlotCheckWaveformSteps, {Word(first), Word(second), Word(third), uint32_t(flags)});
  EXPECT_TRUE(called.ran);
  EXPECT_EQ(MgErr(called.eax), direct) << "slot 761 answers as the routine";
  return direct;
}

TEST_F(WaveformStepsTest, StepsAgreeToSixSignificantDigits) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // The tolerance follows the size of the values: 1e-3 and 1.00001e-3 are just 1e-8 apart but are
  // refused, being 1e-5 apart in proportion. Near zero, 0 and 1e-7 still have to agree. Equal
  // infinities agree, while a NaN does not agree even with itself. For 1e308 and -1e308 the
  // subtraction overflows to infinity, which must still count as a difference.
  const struct {
    double a, b;
    MgErr expected;
  } cases[] = {
      {1.0, 1.0, 0},
      {1.0, 1.0000001, 0},
      {1.0, 1.001, kErrWaveformStepsDiffer},
      {1e-3, 1.0000001e-3, 0},
      {1e-3, 1.00001e-3, kErrWaveformStepsDiffer},
      {0.0, 1e-7, 0},
      {1e-5, 0.0, kErrWaveformStepsDiffer},
      {inf, inf, 0},
      {-inf, -inf, 0},
      {inf, -inf, kErrWaveformStepsDiffer},
      {inf, 1.0, kErrWaveformStepsDiffer},
      {nan, nan, kErrWaveformStepsDiffer},
      {1.0, nan, kErrWaveformStepsDiffer},
      {1e308, -1e308, kErrWaveformStepsDiffer},
  };
  for (const auto &c : cases) {
    TypedValue a(WaveformTD(3), true), b(WaveformTD(3), true);
    Store(a.data() + kWfDt, c.a);
    Store(b.data() + kWfDt, c.b);
    EXPECT_EQ(Check(a.data(), b.data(), nullptr, kStepsCompare), c.expected) << c.a << " vs " << c.b;
  }
}

TEST_F(WaveformStepsTest, ArraysPairByIndexAndBroadcastASingleElement) {
  // In the first row 1.0 meets three elements, and the last pair, 1.0 with 1.001, decides the
  // result. With lengths 2 and 3 the 5.0 has no partner and does not count. An empty side gives no
  // pairs, so there is nothing to refuse.
  const struct {
    const char *what;
    std::vector<double> first, second;
    MgErr expected;
  } cases[] = {
      {"one against several: each pair", {1.0}, {1.0, 1.0000001, 1.001}, kErrWaveformStepsDiffer},
      {"one against several that agree", {2.0}, {2.0, 2.0000001}, 0},
      {"several against one", {1.0, 1.0, 3.0}, {1.0}, kErrWaveformStepsDiffer},
      {"the shorter length", {1.0, 2.0}, {1.0, 2.0, 5.0}, 0},
      {"by index", {1.0, 2.0}, {1.0, 2.5}, kErrWaveformStepsDiffer},
      {"an empty side", {}, {1.0}, 0},
  };
  for (const auto &c : cases) {
    WaveformArray a(c.first), b(c.second);
    EXPECT_EQ(Check(a.Arg(), b.Arg(), nullptr, kStepsCompare | kStepsFirstIsArray | kStepsSecondIsArray),
              c.expected)
        << c.what;
  }
  // A scalar counts as one element.
  TypedValue scalar(WaveformTD(3), true);
  Store(scalar.data() + kWfDt, 3.0);
  WaveformArray same({3.0, 3.0}), other({3.0, 1.0});
  // The first-is-array flag is left out because this pointer leads to the waveform itself, not to
  // an array handle.
  EXPECT_EQ(Check(scalar.data(), same.Arg(), nullptr, kStepsCompare | kStepsSecondIsArray), 0);
  EXPECT_EQ(Check(scalar.data(), other.Arg(), nullptr, kStepsCompare | kStepsSecondIsArray),
            kErrWaveformStepsDiffer);
}

// Without the compare flag, one waveform against several: the second
// side's envelopes (t0, dt, error, attributes) go into the third array,
// whose Y stays its own.
TEST_F(WaveformStepsTest, EnvelopesOfTheSecondSideGoIntoTheThird) {
  WaveformArray one({1.0}), several({0.5, 0.25}), result({1.0, 1.0});
  PutStamp(several.At(1) + kWfT0, 0, 0, 42, 0);
  Store<int32>(several.At(1) + kWfCode, -8);
  SetDBLSamples(several.At(1), {5, 5, 5});
  SetDBLSamples(result.At(1), {9});
  // Without kStepsCompare, dt 1.0 against 0.5 is no error, so both calls below return 0.
  const int32 bothArrays = kStepsFirstIsArray | kStepsSecondIsArray;
  ASSERT_EQ(Check(one.Arg(), several.Arg(), result.Arg(), bothArrays), 0);
  EXPECT_EQ(Load<double>(result.At(0) + kWfDt), 0.5);
  EXPECT_EQ(Load<double>(result.At(1) + kWfDt), 0.25);
  EXPECT_EQ(StampAt(result.At(1) + kWfT0).secondsLow, 42u);
  EXPECT_EQ(Load<int32>(result.At(1) + kWfCode), -8);
  EXPECT_EQ(Samples<double>(Load<UHandle>(result.At(1) + kWfY)), (std::vector<double>{9}));

  // Two against several: nothing is copied.
  WaveformArray two({1.0, 1.0}), untouched({1.0, 1.0});
  ASSERT_EQ(Check(two.Arg(), several.Arg(), untouched.Arg(), bothArrays), 0);
  EXPECT_EQ(Load<double>(untouched.At(0) + kWfDt), 1.0);
}

TEST_F(WaveformStepsTest, MethodTablesFromCompiledCode) {
  for (int32 type : {1, 2, 3}) {
    const SlotCallResult called = CallSlotFromCompiledCode(kSlotWaveformComVTable, {uint32_t(type)});
    ASSERT_TRUE(called.ran);
    EXPECT_NE(called.eax, 0u) << type;
    EXPECT_EQ(called.eax, Word(WaveformComVTable(type))) << type;
  }
  TypedValue v(WaveformTD(3), true);
  WaveformComObject *o = NewWaveformObject(v.td(), v.data());
  // The object made from WaveformTD(3) must carry the table returned for 1, so the number given to
  // WaveformTD is not the one to ask the slot for.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotWaveformComVTable, {1}).eax, Word(o->com.operations));
  // The release comes after the last look at o and before v, whose data the object was built on,
  // goes out of scope.
  W(&o->com).Release(&o->com);
}

}  // namespace
