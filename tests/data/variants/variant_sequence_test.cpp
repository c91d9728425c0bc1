// Variants under long seeded sequences of operations, checked against a
// model after every step, and under refused allocations.
#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "data/type_heap/type_heap.h"
#include "tests/data/variants/variant_test_support.h"
#include "tests/support/leak_check.h"

namespace {

using namespace tdb;
using namespace variant_test;
using VariantSequenceTest = DataTest;

const Bytes kVariantSequenceI32 = Scalar(0x03).Native(), kVariantSequenceDBL = Scalar(0x0A).Native(), kVariantSequenceString = Str().Native();

// The model: attribute name -> I32 value.
using Model = std::map<std::string, int32>;

void ExpectMatches(const ZrVariant *v, const Model &model) {
  ExpectSoundList(v);
  std::vector<std::string> expected;
  for (const auto &entry : model) expected.push_back(entry.first);  // std::map orders bytes as unsigned chars
  ASSERT_EQ(Names(v), expected);
  for (const auto &[name, value] : model) {
    int32 out = 0;
    ASSERT_EQ(v->GetAttribute(Chars(name), Len(name), TD(kVariantSequenceI32), &out), 0) << name;
    EXPECT_EQ(out, value) << name;
  }
}

// Names from a small alphabet with bytes above 0x7F, so that collisions,
// prefixes and the unsigned order all come up.
std::string RandomName(std::mt19937 &rng) {
  static const char kLetters[] = {'a', 'b', 'A', '\x80', '\xFF', '0'};
  std::string name(1 + rng() % 3, 'a');
  for (char &c : name) c = kLetters[rng() % sizeof kLetters];
  return name;
}

TEST_F(VariantSequenceTest, AttributeListStaysSortedUniqueAndMatchesTheModel) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    ZrVariant *v = ZrVariantNew();
    Model model;
    for (int step = 0; step < 400; ++step) {
      const std::string name = RandomName(rng);
      const int32 value = int32(rng() % 1000);
      switch (rng() % 8) {
        case 0: case 1: case 2: {
          bool replaced = false;
          ASSERT_EQ(v->SetAttribute(Chars(name), Len(name), TD(kVariantSequenceI32), &value, &replaced), 0);
          EXPECT_EQ(replaced, model.count(name) == 1);
          model[name] = value;
          break;
        }
        case 3: case 4: {
          const MgErr err = v->DeleteAttribute(Chars(name), Len(name));
          EXPECT_EQ(err, model.erase(name) ? MgErr(kErrNone) : MgErr(kErrAttrNotFound));
          break;
        }
        case 5: {
          // The value changes; attributes stay only when asked to.
          const double d = value;
          const bool keep = rng() % 2;
          ASSERT_EQ(v->SetContents(&d, TD(kVariantSequenceDBL), keep), 0);
          if (!keep) model.clear();
          break;
        }
        case 6: {
          ZrVariant *copy = nullptr;
          ASSERT_EQ(ZrVariantCopy(v, &copy), 0);
          EXPECT_EQ(ZrVariantCompare(copy, v), 0);
          ZrVariantDestroy(v, 1);
          v = copy;
          break;
        }
        default:
          if (rng() % 8 == 0) {
            ASSERT_EQ(v->RemoveAllAttributes(), 0);
            model.clear();
          }
          break;
      }
      ExpectMatches(v, model);
      if (HasFatalFailure()) break;
    }
    ZrVariantDestroy(v, 1);
  }
}

// Requests larger than the pool grants fail for real, and a source string
// that claims more bytes than its block holds is refused by the copy.
// Whatever step of SetContents fails, the variant is left sound: no value
// at all rather than half of one (a reused block goes with the failed
// value), its attributes kept when asked, nothing leaked. ExpectNoLeak
// checks the last: it counts the string handles in every build, and the
// value blocks where the allocator reports its live bytes.
TEST_F(VariantSequenceTest, RefusedAllocationInSetContentsLeavesASoundVariant) {
  ExpectNoLeak("refused SetContents", [&] {
    const Bytes huge = FixedBytes(0x7FFFFFFC).Native();
    const Bytes namedString = Str().Name("n").Native();
    LStrHandle claim = reinterpret_cast<LStrHandle>(DSNewHClr(4));
    (*claim)->cnt = 0x7FFFFFF0;
    LStrHandle held = NewLStr("held");

    struct Case {
      const char *what;
      const Bytes &set;
      const void *source;
      MgErr err;
    } const kCases[] = {
        {"a new data block refused", huge, nullptr, kErrMemFull},
        {"a copy into the reused block of the same type refused", kVariantSequenceString, &claim, kErrArg},
        {"a copy into the reused block of another type refused", namedString, &claim, kErrArg},
    };
    for (const Case &c : kCases) {
      SCOPED_TRACE(c.what);
      ZrVariant *v = ZrVariantNew();
      const int32 one = 1;
      ASSERT_EQ(v->SetContents(&held, TD(kVariantSequenceString), 0), 0);
      ASSERT_EQ(v->SetAttribute(Chars("kept"), 4, TD(kVariantSequenceI32), &one, nullptr), 0);
      EXPECT_EQ(v->SetContents(c.source, TD(c.set), 1), c.err);
      EXPECT_TRUE(v->IsSane());
      EXPECT_EQ(v->type, nullptr);
      EXPECT_EQ(v->data, nullptr);
      EXPECT_EQ(Names(v), std::vector<std::string>{"kept"});
      // Still fully usable.
      const double d = 1.5;
      EXPECT_EQ(v->SetContents(&d, TD(kVariantSequenceDBL), 1), 0);
      ExpectSoundList(v);
      ZrVariantDestroy(v, 1);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(claim));
    DSDisposeHandle(reinterpret_cast<UHandle>(held));
  });
}

}  // namespace
