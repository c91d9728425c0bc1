// Setting a variant's value and attributes with each allocation failing in
// turn: the door answers 2 or does the whole job, the variant stays sound
// (a failed set of the value leaves it without one, a failed set of an
// attribute leaves the list as it was), the value set from is untouched,
// and nothing stays allocated.
#include <cstring>
#include <string>

#include "tests/data/data_fixture.h"
#include "tests/data/fault_sample.h"
#include "tests/data/variants/variant_make.h"
#include "tests/data/variants/variant_test_support.h"
#include "tests/support/fault_sweep.h"
#include "zr/data_compare.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using namespace variant_test;
using VariantFaultTest = DataTest;

// A variant holding an I32 with two attributes, "b" a string and "m" an
// I32: the starting point of every run.
VariantPtr Start() {
  const int32 one = 1, two = 2;
  VariantPtr v = MakeVariant(Scalar(0x03), &one);
  TestString text("bee");
  AddAttribute(v.get(), "b", Str(), text.slot());
  AddAttribute(v.get(), "m", Scalar(0x03), &two);
  return v;
}

TEST_F(VariantFaultTest, SetContentsFailsCleanly) {
  SampleValue sample;
  SampleValue reference;
  const Bytes td = SampleDesc().Native();
  VariantPtr expected = Start();
  ASSERT_EQ(expected->SetContents(sample.data(), td.data(), 1), kErrNone);
  for (int32 keep : {0, 1}) {
    SCOPED_TRACE(keep ? "keeping the attributes" : "dropping the attributes");
    const int runs = SweepAllocationFaults("SetContents", [&](FaultRun &faulty) {
      VariantPtr v = Start();
      const MgErr err = faulty([&] { return v->SetContents(sample.data(), td.data(), keep); });
      ExpectSoundList(v.get());
      if (err == kErrNone) {
        if (keep) {
          EXPECT_EQ(ZrVariantCompare(v.get(), expected.get()), 0);
        }
        EXPECT_EQ(CompareData(td.data(), v->data, sample.data()), 0);
      } else {
        EXPECT_EQ(err, kErrMemFull);
        EXPECT_EQ(v->type, nullptr) << "a failed set leaves no value";
        EXPECT_EQ(v->data, nullptr);
      }
      EXPECT_EQ(v->AttributeCount(), keep ? 2 : 0);
      EXPECT_EQ(CompareData(td.data(), sample.data(), reference.data()), 0) << "the source changed";
    });
    EXPECT_GE(runs, 8);
  }
}

// New names, a replaced one, and a variant value stored as a copy of the
// variant itself, through the method and the exported door.
TEST_F(VariantFaultTest, SetAttributeFailsCleanly) {
  SampleValue sample;
  const Bytes sampleTd = SampleDesc().Native();
  VariantPtr inner = Start();
  const ZrVariant *innerSlot = inner.get();
  const Bytes variantTd = Scalar(0x53).Native();
  struct Case {
    const char *name;
    const TypeDesc *td;
    const void *value;
  };
  const Case cases[] = {
      {"a", sampleTd.data(), sample.data()},  // new, first in the list
      {"m", sampleTd.data(), sample.data()},  // replaces
      {"z", variantTd.data(), &innerSlot},    // new, last, a variant value
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    VariantPtr expected = Start();
    ASSERT_EQ(expected->SetAttribute(Chars(name), Len(name), c.td, c.value, nullptr), kErrNone);
    const int runs = SweepAllocationFaults("SetAttribute", [&](FaultRun &faulty) {
      VariantPtr v = Start();
      VariantPtr before = Start();
      bool replaced = false;
      const MgErr err = faulty([&] { return v->SetAttribute(Chars(name), Len(name), c.td, c.value, &replaced); });
      ExpectSoundList(v.get());
      EXPECT_EQ(replaced, name == "m");
      if (err == kErrNone) {
        EXPECT_EQ(ZrVariantCompare(v.get(), expected.get()), 0);
      } else {
        EXPECT_EQ(err, kErrMemFull);
        EXPECT_EQ(ZrVariantCompare(v.get(), before.get()), 0) << "a failed set changed the variant";
      }
    });
    EXPECT_GE(runs, 3);
  }

  // The exported door, on an empty slot: it fills the slot only when the
  // attribute is set.
  LStrHandle name = NewLStr("n");
  const TypeDesc *base = sampleTd.data();
  const int runs = SweepAllocationFaults("ZrVariantSetAttr", [&](FaultRun &faulty) {
    ZrVariant *slot = nullptr;
    uInt8 replaced = 9;
    const MgErr err = faulty([&] { return ZrVariantSetAttr(&slot, name, sample.data(), &base, 0, &replaced); });
    EXPECT_EQ(replaced, 0);
    if (err == kErrNone) {
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(Names(slot), std::vector<std::string>{"n"});
    } else {
      EXPECT_EQ(err, kErrMemFull);
      EXPECT_EQ(slot, nullptr);
    }
    if (slot) ZrVariantDestroy(slot, 1);
  });
  EXPECT_GE(runs, 3);
  EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(name)), kErrNone);
}

}  // namespace
