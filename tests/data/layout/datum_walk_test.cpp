// The shared walk over typed values: which kind every type code belongs
// to, and how a walk is dispatched through names, measurements, optional
// types and the flat kinds.
#include <string>
#include <vector>

#include "data/layout/layout.h"
#include "tests/data/data_fixture.h"

namespace {

using namespace tdb;
using DatumWalkTest = DataTest;

struct KindCase {
  uInt8 code;
  DatumKind kind;
};

TEST_F(DatumWalkTest, EveryCodeBelongsToItsKind) {
  const std::vector<KindCase> cases = {
      {0x00, DatumKind::Empty},     {0x62, DatumKind::Empty},     {0x01, DatumKind::Number},
      {0x0A, DatumKind::Number},    {0x0E, DatumKind::Number},    {0x0F, DatumKind::Number},
      {0x15, DatumKind::Number},    {0x1E, DatumKind::Number},    {0x1F, DatumKind::Unknown},
      {0x20, DatumKind::Boolean16}, {0x21, DatumKind::Boolean},   {0x22, DatumKind::Unknown},
      {0x30, DatumKind::String},    {0x33, DatumKind::String},    {0x37, DatumKind::String},
      {0x31, DatumKind::AZHandle},  {0x32, DatumKind::Path},      {0x34, DatumKind::Pointer},
      {0x35, DatumKind::Pointer},   {0x41, DatumKind::Pointer},   {0x83, DatumKind::Pointer},
      {0x36, DatumKind::Unknown},   {0x3F, DatumKind::SubString}, {0x40, DatumKind::Array},
      {0x4F, DatumKind::SubArray},  {0x50, DatumKind::Cluster},   {0x64, DatumKind::Optional},
      {0x52, DatumKind::Union},     {0x51, DatumKind::Unknown},   {0x53, DatumKind::Variant},
      {0x54, DatumKind::Measure},   {0x60, DatumKind::Block},     {0x63, DatumKind::Block},
      {0x61, DatumKind::InPlace},   {0x70, DatumKind::Refnum},    {0x71, DatumKind::Reserved},
      {0x72, DatumKind::Reserved},  {0x80, DatumKind::Reserved},  {0x81, DatumKind::Reserved},
      {0x82, DatumKind::Unknown},   {0x84, DatumKind::ExtObject}, {0xF0, DatumKind::Function},
      {0xF2, DatumKind::Function},  {0xF1, DatumKind::Named},     {0xFF, DatumKind::Unknown},
  };
  for (const KindCase &c : cases)
    EXPECT_EQ(int(KindOfCode(c.code)), int(c.kind)) << "code 0x" << std::hex << int(c.code);
  EXPECT_TRUE(IsStringCode(0x37));
  EXPECT_FALSE(IsStringCode(0x32));
}

// Records the handlers a walk reaches; clusters and arrays walk on into
// their elements, everything else stops.
struct RecordingWalk : DatumWalk<RecordingWalk, int> {
  std::vector<std::string> seen;

  int Note(const char *what, const TypeDesc *td) {
    seen.push_back(std::string(what) + " " + std::to_string(TDCode(td)));
    return int(seen.size());
  }
  int Flat(const TypeDesc *td) { return Note("flat", td); }
  int String(const TypeDesc *td) { return Note("string", td); }
  int AZHandle(const TypeDesc *td) { return Note("handle", td); }
  int Path(const TypeDesc *td) { return Note("path", td); }
  int Variant(const TypeDesc *td) { return Note("variant", td); }
  int Union(const TypeDesc *td) { return Note("union", td); }
  int Array(const TypeDesc *td) {
    Note("array", td);
    return Visit(TDPArrayElement(td));
  }
  int Cluster(const TypeDesc *td) {
    Note("cluster", td);
    ForEachElement(td, [this](const TypeDesc *e, int32) {
      Visit(e);
      return false;
    });
    return int(seen.size());
  }
};

std::vector<std::string> Walked(const Desc &desc) {
  const Bytes bytes = desc.Native();
  RecordingWalk walk;
  walk.Visit(bytes.data());
  return walk.seen;
}

TEST_F(DatumWalkTest, SharedHandlersForwardToTheWalksOwn) {
  using Seen = std::vector<std::string>;
  // A named type is walked as what it names.
  EXPECT_EQ(Walked(NamedType(7, "lib", Scalar(0x03))), Seen({"flat 3"}));
  // A measurement is walked as its inner cluster.
  EXPECT_EQ(Walked(Measure(6, Cluster({Scalar(0x0A), Str()}))), Seen({"cluster 80", "flat 10", "string 48"}));
  // An optional type is walked as a cluster of its one element.
  EXPECT_EQ(Walked(Optional({Handle(0)})), Seen({"cluster 100", "handle 49"}));
  // Kinds without handles reach Flat unless the walk takes them itself.
  EXPECT_EQ(Walked(Cluster({Scalar(0x21), Scalar(0x20), Scalar(0x34), FixedBytes(3), Refnum(1), Scalar(0x71),
                            ExtObject(1), Scalar(0x00), Wrap(0x61, Scalar(0x02))})),
            Seen({"cluster 80", "flat 33", "flat 32", "flat 52", "flat 96", "flat 112", "flat 113", "flat 132",
                  "flat 0", "flat 97"}));
  // The walk's own handlers see the kinds that hold handles, through nesting.
  EXPECT_EQ(Walked(Array({-1}, NamedType(0, "x", Cluster({Str(-1, 0x32), Scalar(0x53), Union({Scalar(0x03)})})))),
            Seen({"array 64", "cluster 80", "path 50", "variant 83", "union 82"}));
}

TEST_F(DatumWalkTest, UnionSelectorChoosesTheAlternativeOrNothing) {
  const Bytes bytes = Union({Scalar(0x03), Scalar(0x0A)}).Native();
  const struct {
    int16 selector;
    int code;  // -1: no alternative
  } cases[] = {{0, 0x03}, {1, 0x0A}, {2, -1}, {-1, -1}};
  for (const auto &c : cases) {
    uInt8 value[10] = {};
    StoreField<int16>(value, c.selector);
    const TypeDesc *alternative = SelectedAlternative(bytes.data(), value);
    if (c.code < 0)
      EXPECT_EQ(alternative, nullptr) << c.selector;
    else
      EXPECT_EQ(alternative ? TDCode(alternative) : -1, c.code) << c.selector;
  }
}

TEST_F(DatumWalkTest, ArrayLayoutPlacesElementsAfterTheSizes) {
  const Bytes bytes = Array({-1, FixedBound(2)}, Cluster({Scalar(0x03), Scalar(0x0A)})).Native();
  const ArrayLayout layout = ArrayLayoutOf(bytes.data());
  EXPECT_EQ(layout.dims, 2);
  EXPECT_EQ(layout.header, 8);
  EXPECT_EQ(layout.size, 12);
  EXPECT_EQ(TDCode(layout.element), 0x50);
}

}  // namespace
