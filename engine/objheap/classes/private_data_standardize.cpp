// The byte-order converters of the private-data records of controls,
// numbered 1 to 12 as the control-data code calls them. Only the widths and
// places of the fields are known here; what they mean belongs to the
// controls. Records 1 to 5, 10 and 11 are only ever read from files, so
// they convert towards machine order only; the others both ways.
#include <iterator>

#include "objheap/heap/objheap_internal.h"

namespace {
using namespace objheap;

constexpr FieldRun kRecord1[] = {{0, 4, 1}, {4, 2, 3}};
constexpr FieldRun kRecord2[] = {{0, 4, 1}, {4, 2, 8}, {20, 4, 4}};
constexpr FieldRun kRecord3[] = {{0, 4, 1}, {4, 2, 8}, {20, 4, 2}};
constexpr FieldRun kRecord4[] = {{0, 4, 1}, {4, 2, 4}};
constexpr FieldRun kRecord5And6[] = {{0, 4, 2}};
constexpr FieldRun kRecord7[] = {{4, 4, 1}, {0, 2, 2}};
constexpr FieldRun kRecord8[] = {{0, 4, 3}};
constexpr FieldRun kRecord9[] = {{0, 4, 1}};
constexpr FieldRun kRecord10[] = {{0, 4, 1}, {4, 2, 8}, {20, 4, 5}, {40, 2, 4}, {48, 4, 1}};
constexpr FieldRun kRecord11[] = {{0, 2, 2}};
constexpr FieldRun kRecord12[] = {{0, 4, 1}, {12, 4, 1}, {4, 2, 4}, {16, 8, 9}, {88, 2, 6}};

template <size_t n>
constexpr StoredLayout Layout(const FieldRun (&runs)[n], CountedTable table = {}) {
  StoredLayout layout;
  layout.runs = runs;
  layout.runCount = uInt8(n);
  layout.table = table;
  return layout;
}

constexpr StoredLayout Record10() {
  StoredLayout layout = Layout(kRecord10);
  layout.placed = {.present = true, .placeByte = 52, .base = 56};
  return layout;
}

constexpr StoredLayout Record11() {
  StoredLayout layout = Layout(kRecord11);
  layout.strings = {.present = true, .counted = false, .countOffset = 0, .firstString = 4, .fixedCount = 4};
  return layout;
}

struct RecordConverter {
  StoredLayout layout;
  bool bothWays;
};

// Indexed by converter number - 1.
constexpr RecordConverter kRecords[] = {
    {Layout(kRecord1, {10, 2, 12, {4, 2, 2}}), false},
    {Layout(kRecord2), false},
    {Layout(kRecord3, {28, 4, 32, {4, 4}}), false},
    {Layout(kRecord4, {12, 4, 16, {2, 2, 2, 2, 4, 4, 4, 4}}), false},
    {Layout(kRecord5And6), false},
    {Layout(kRecord5And6), true},
    {Layout(kRecord7), true},
    {Layout(kRecord8, {12, 4, 16, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}}), true},
    {Layout(kRecord9), true},
    {Record10(), false},
    {Record11(), false},
    {Layout(kRecord12, {102, 2, 104, {4, 2, 2}}), true},
};
static_assert(std::size(kRecords) == 12);
}  // namespace

MgErr StandardizePrivateData(int32 converter, void *record, int32 length, int32 direction) {
  if (converter < 1 || converter > int32(std::size(kRecords)) || !record || length < 0) return kErrArg;
  const RecordConverter &c = kRecords[converter - 1];
  if (direction != 0 && !c.bothWays) return kErrArg;
  return ConvertStoredFields(c.layout, static_cast<uInt8 *>(record), length, direction == 0);
}
