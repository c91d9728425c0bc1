// The byte-order converters of stored objects (method slot 132): for each
// class with numeric fields of its own, where they lie, and which class's
// converter runs after it. Positions are byte offsets in the object; some
// fields exist only in objects long enough to hold them (older engines
// stored shorter ones), which the length bounds of a run say.
//
// Objects are only ever read from files, so only the direction towards
// machine order is defined; asking for the other gets 1 and leaves the
// object alone.
#include <iterator>

#include "objheap/heap/objheap_internal.h"
#include "zr/type_desc.h"
#include "zr/type_mutation.h"

namespace {
using namespace objheap;
using Conv = ObjConverter;

constexpr FieldRun kGrouperObject[] = {{0, 4, 2}, {24, 4, 1}, {8, 2, 8}};
constexpr FieldRun kDataDisplayObject[] = {{28, 4, 1}, {36, 4, 1}, {32, 2, 2}};
constexpr FieldRun kCosmetic[] = {{0, 4, 2}, {24, 4, 3}, {8, 2, 8}};
constexpr FieldRun kAt40[] = {{40, 4, 1}};
constexpr FieldRun kSelLabel[] = {{40, 4, 2}};
constexpr FieldRun kMultiCosmetic[] = {{38, 2, 1}};
constexpr FieldRun kAnnex[] = {{0, 4, 2}, {24, 4, 3}, {8, 2, 4}, {36, 4, 1, 37}, {40, 2, 2, 37}};
constexpr FieldRun kWizardData[] = {{0, 4, 2}, {24, 4, 3}, {40, 4, 1}};
constexpr FieldRun kPage[] = {{0, 4, 2}, {16, 4, 2}, {8, 2, 4}};
constexpr FieldRun kScale[] = {{0, 4, 2}, {24, 4, 3}, {8, 2, 8}, {36, 2, 8}, {52, 4, 1, 56}};
constexpr FieldRun kGridPart[] = {{28, 4, 5}};
constexpr FieldRun kNumeric[] = {{40, 2, 1}, {44, 4, 2}};
constexpr FieldRun kSlide[] = {{52, 4, 2}};
constexpr FieldRun kKnob[] = {{60, 4, 1}, {64, 4, 1, 65}};
constexpr FieldRun kColorBox[] = {{52, 4, 1}};
constexpr FieldRun kRing[] = {{56, 2, 1}, {60, 4, 2, 65}};
constexpr FieldRun kCluster[] = {{40, 4, 2}};
constexpr FieldRun kFrontPanel[] = {{48, 4, 2}, {60, 4, 1}, {68, 4, 2, 76}};
constexpr FieldRun kRadioButtons[] = {{48, 4, 2}};
constexpr FieldRun kTypeDefinition[] = {{44, 4, 1}};
constexpr FieldRun kPath[] = {{40, 4, 2, 41}};
constexpr FieldRun kComboBox[] = {{40, 4, 5}, {60, 4, 1, 64}};
constexpr FieldRun kTag[] = {{40, 4, 5, 60}, {60, 4, 4, 76}};
constexpr FieldRun kTimeStamp[] = {{40, 4, 2}};
constexpr FieldRun kPlugInControl[] = {{40, 4, 5}};
constexpr FieldRun kPicture[] = {{40, 4, 1}, {60, 4, 1, 64}, {44, 2, 8, 64}};
constexpr FieldRun kGraphChart[] = {{40, 4, 14}, {96, 2, 2}};
constexpr FieldRun kPixmap[] = {{40, 2, 2}, {44, 4, 3}, {68, 4, 1}};
constexpr FieldRun kArray[] = {{40, 4, 1}, {44, 2, 4}, {52, 4, 2}};
constexpr FieldRun kTable[] = {{40, 4, 9}, {76, 4, 3, 88}};
constexpr FieldRun kListbox[] = {{40, 4, 4}, {56, 2, 2}};
constexpr FieldRun kTableControls[] = {{40, 4, 5}, {60, 2, 2}, {64, 4, 2}};
constexpr FieldRun kBaseListboxControl[] = {{72, 4, 3}};
constexpr FieldRun kListboxControl[] = {{92, 4, 1}};
// 88 bytes: the word at 84; 92 bytes: 84 and 88; any other length: 92 and 96.
constexpr FieldRun kTreeControl[] = {{84, 4, 1, 88, 88}, {84, 4, 2, 92, 92}, {92, 4, 2, 0, 87}, {92, 4, 2, 89, 91},
                                     {92, 4, 2, 93}};
constexpr FieldRun kTabControl[] = {{40, 4, 3}};
constexpr FieldRun kTabArray[] = {{40, 4, 3}, {52, 2, 6}};
constexpr FieldRun kSubPanelControl[] = {{40, 4, 4}, {56, 2, 4}, {64, 4, 3}, {76, 2, 2}};
constexpr FieldRun kConnectorPane[] = {{0, 4, 1}, {4, 2, 4}};
constexpr FieldRun kDataController[] = {{0, 4, 4}, {16, 2, 1}};
constexpr FieldRun kFrontPanelDataController[] = {{20, 4, 3}, {32, 2, 1}};
constexpr FieldRun kObjHeapHdrExtension[] = {{0, 4, 1}, {8, 4, 1},  {16, 4, 1}, {100, 4, 3},       {116, 4, 3},
                                             {56, 2, 10}, {86, 2, 1}, {132, 2, 4, 140}};

template <size_t n>
constexpr StoredLayout Fixed(const FieldRun (&runs)[n]) {
  StoredLayout layout;
  layout.runs = runs;
  layout.runCount = uInt8(n);
  return layout;
}

template <size_t n>
constexpr StoredLayout WithTable(const FieldRun (&runs)[n], CountedTable table) {
  StoredLayout layout = Fixed(runs);
  layout.table = table;
  return layout;
}

constexpr StoredLayout CountedTableOnly(CountedTable table) {
  StoredLayout layout;
  layout.table = table;
  return layout;
}

constexpr StoredLayout CountedStrings() {
  StoredLayout layout;
  layout.strings = {.present = true, .counted = true, .countOffset = 0, .firstString = 4};
  return layout;
}

struct Converter {
  StoredLayout layout;
  Conv then;
};

constexpr Converter kConverters[] = {
    /* kNone */ {{}, Conv::kNone},
    /* kGrouperObject */ {Fixed(kGrouperObject), Conv::kNone},
    /* kDataDisplayObject */ {Fixed(kDataDisplayObject), Conv::kGrouperObject},
    /* kCosmetic */ {Fixed(kCosmetic), Conv::kNone},
    /* kNumericLabel: "Label" adds nothing */ {Fixed(kAt40), Conv::kCosmetic},
    /* kSelLabel */ {Fixed(kSelLabel), Conv::kCosmetic},
    /* kMultiLabel */ {Fixed(kAt40), Conv::kCosmetic},
    /* kBigMultiLabel */ {CountedTableOnly({48, 2, 52, {2, 2, 2, 2, 4, 4}}), Conv::kMultiLabel},
    /* kMultiCosmetic */ {WithTable(kMultiCosmetic, {36, 2, 40, {4}}), Conv::kCosmetic},
    /* kBigMultiCosmetic */ {WithTable(kMultiCosmetic, {36, 2, 40, {2, 2, 2, 2, 4, 4, 4}}), Conv::kCosmetic},
    /* kAnnex */ {Fixed(kAnnex), Conv::kNone},
    /* kWizardData */ {Fixed(kWizardData), Conv::kNone},
    /* kPage */ {Fixed(kPage), Conv::kNone},
    /* kScale */ {Fixed(kScale), Conv::kNone},
    /* kGridPart */ {Fixed(kGridPart), Conv::kGrouperObject},
    /* kNumeric */ {Fixed(kNumeric), Conv::kDataDisplayObject},
    /* kSlide */ {Fixed(kSlide), Conv::kNumeric},
    /* kKnob */ {Fixed(kKnob), Conv::kSlide},
    /* kColorBox */ {Fixed(kColorBox), Conv::kNumeric},
    /* kRing */ {Fixed(kRing), Conv::kNumeric},
    /* kCluster */ {Fixed(kCluster), Conv::kDataDisplayObject},
    /* kFrontPanel */ {Fixed(kFrontPanel), Conv::kCluster},
    /* kRadioButtons */ {Fixed(kRadioButtons), Conv::kCluster},
    /* kRefNum */ {Fixed(kAt40), Conv::kDataDisplayObject},
    /* kTypeDefinition */ {Fixed(kTypeDefinition), Conv::kDataDisplayObject},
    /* kPath */ {Fixed(kPath), Conv::kDataDisplayObject},
    /* kComboBox */ {Fixed(kComboBox), Conv::kDataDisplayObject},
    /* kTag */ {Fixed(kTag), Conv::kDataDisplayObject},
    /* kTimeStamp */ {Fixed(kTimeStamp), Conv::kDataDisplayObject},
    /* kPlugInControl */ {Fixed(kPlugInControl), Conv::kDataDisplayObject},
    /* kPicture */ {Fixed(kPicture), Conv::kDataDisplayObject},
    /* kGraphChart */ {Fixed(kGraphChart), Conv::kDataDisplayObject},
    /* kPixmap */ {Fixed(kPixmap), Conv::kDataDisplayObject},
    /* kArray */ {Fixed(kArray), Conv::kDataDisplayObject},
    /* kTable */ {Fixed(kTable), Conv::kDataDisplayObject},
    /* kListbox */ {Fixed(kListbox), Conv::kDataDisplayObject},
    /* kTableControls */ {Fixed(kTableControls), Conv::kDataDisplayObject},
    /* kBaseListboxControl */ {Fixed(kBaseListboxControl), Conv::kTableControls},
    /* kListboxControl */ {Fixed(kListboxControl), Conv::kBaseListboxControl},
    /* kTreeControl */ {Fixed(kTreeControl), Conv::kBaseListboxControl},
    /* kTabControl */ {Fixed(kTabControl), Conv::kDataDisplayObject},
    /* kTabArray */ {Fixed(kTabArray), Conv::kDataDisplayObject},
    /* kSubPanelControl */ {Fixed(kSubPanelControl), Conv::kDataDisplayObject},
    // A byte at 15 counts the connector pane's entries.
    /* kConnectorPane */ {WithTable(kConnectorPane, {15, 1, 16, {4, 2, 2, 2, 2, 2, 2}}), Conv::kNone},
    /* kDataController */ {Fixed(kDataController), Conv::kNone},
    /* kFrontPanelDataController */ {Fixed(kFrontPanelDataController), Conv::kDataController},
    /* kList */ {CountedTableOnly({0, 4, 4, {4}}), Conv::kNone},
    /* kCLStrObject */ {CountedStrings(), Conv::kNone},
    /* kObjHeapHdrExtension */ {Fixed(kObjHeapHdrExtension), Conv::kNone},
    /* kTypeDescriptor: the object is a type descriptor (below) */ {{}, Conv::kNone},
};
static_assert(std::size(kConverters) == size_t(Conv::kCount), "one converter per name");

// Every chain of converters ends.
constexpr bool ChainsEnd() {
  for (const Converter &c : kConverters) {
    Conv next = c.then;
    for (size_t steps = 0; next != Conv::kNone; ++steps) {
      if (steps > std::size(kConverters)) return false;
      next = kConverters[size_t(next)].then;
    }
  }
  return true;
}
static_assert(ChainsEnd());
}  // namespace

namespace objheap {

MgErr StandardizeObjectWith(ObjConverter converter, ObjHeap heap, int32 object, int32 direction) {
  if (direction != 0) return kErrArg;
  const int32 length = ObjectLength(Word(heap, object - kBlockHeader));
  if (converter == Conv::kTypeDescriptor) {
    // Stored in the layout of the VI being loaded, whose version is the
    // mutation version; bounded by the object, since it comes from a file.
    return TDStandardizeWithin(Bytes(heap) + object, length, 0, GetMutationVersion(), nullptr) == kErrNone
               ? kErrNone
               : kErrBadData;
  }
  for (Conv c = converter; c != Conv::kNone; c = kConverters[size_t(c)].then)
    if (MgErr err = ConvertStoredFields(kConverters[size_t(c)].layout, Bytes(heap) + object, length, true)) return err;
  return kErrNone;
}

}  // namespace objheap
