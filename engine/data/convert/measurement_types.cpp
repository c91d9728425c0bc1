// The registry of measurement flavours: one record per flavour with its
// descriptors, its name and its behaviour.
//
// Every analog waveform is the same cluster {t0 time stamp, dt DBL, Y 1-D
// array of the flavour's number, error cluster, attributes variant}; only
// the element code of Y differs, so each is composed from one template.
// A waveform record keeps the one-dimensional array of its measurement
// descriptor and uses that array's element as its element descriptor, so
// arrays of the type need no construction.
#include <array>
#include <memory>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/descriptors/td_internal.h"
#include "data/layout/layout.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/resources.h"
#include "zr/typed_data.h"

using namespace tdc;

namespace {

// Both lists end with 0, so a reader needs no count. The analog list names the same flavours that
// the Registry constructor builds from its kAnalog table; a flavour added there belongs here too,
// and in WaveformElementCodeOfFlavour.
const int16 kAnalogFamily[] = {5, 3, 10, 14, 2, 15, 11, 12, 13, 16, 17, 18, 0};
const int16 kDigitalFamily[] = {7, 8, 0};

Bytes Stamp() { return Measure(kFlavourTimestamp, ClusterOf(std::vector<Bytes>(4, Scalar(TypeCode::I32)))); }
Bytes ErrorCluster() {
  return Named(Cluster({Named(Scalar(TypeCode::Boolean), "status"), Named(Scalar(TypeCode::I32), "code"),
                        Named(Str(), "source")}),
               "error");
}
Bytes Attributes() { return Named(Scalar(TypeCode::ZrVariant), "attributes"); }
// Positions matter more than names: dt must stay element 1 and Y element 2, because SetDefault,
// IsDefault, YTD and ConvertDigital find them by index.
Bytes AnalogWaveform(int16 flavour, uInt8 code) {
  return Measure(flavour, Cluster({Named(Stamp(), "t0"), Named(Scalar(TypeCode::DBL), "dt"),
                                   Named(Array(Scalar(code)), "Y"), ErrorCluster(), Attributes()}));
}
// Here t0 is a plain DBL. The extra "hi res t0" cluster comes after the error cluster, so dt and Y
// keep the indexes 1 and 2 that WaveformInfo relies on.
Bytes OldWaveform() {
  return Measure(kFlavourOldWaveform,
                 Cluster({Named(Scalar(TypeCode::DBL), "t0"), Named(Scalar(TypeCode::DBL), "dt"),
                          Named(Array(Scalar(TypeCode::DBL)), "Y"), ErrorCluster(),
                          Named(Cluster({Scalar(TypeCode::DBL), Scalar(TypeCode::DBL)}), "hi res t0"), Attributes()}));
}
Bytes DigitalData() {
  return Measure(kFlavourDigitalData, Cluster({Named(Array(Scalar(TypeCode::U32)), "transitions"),
                                               Named(Array(Scalar(TypeCode::U8), 2), "data")}));
}
// Y is a complete digital data measurement rather than an array, which lets ConvertDigital pass it
// straight to CopyDataConvert as one side of the copy.
Bytes DigitalWaveform() {
  return Measure(kFlavourDigitalWaveform, Cluster({Named(Stamp(), "t0"), Named(Scalar(TypeCode::DBL), "dt"),
                                                   Named(DigitalData(), "Y"), ErrorCluster(), Attributes()}));
}

// Removes the measurement wrapper first and then any names around what it holds. The result need
// not be a cluster, so code that walks elements tests the type code first.
const TypeDesc *InnerCluster(const TypeDesc *td) { return TDPSkipNames(TDPSkipMeasure(td)); }

// Waveforms (analog, old and digital): the default dt is 1.0.
class WaveformInfo : public MeasureTypeInfo {
 public:
  using MeasureTypeInfo::MeasureTypeInfo;
  // The base call comes first: it rejects null data and fills the whole value, and would overwrite
  // a dt stored earlier. A null td means the record's own element descriptor. If element 1 is
  // absent or not a DBL, the base default stands.
  MgErr SetDefault(const TypeDesc *td, void *data, int32 flags) const override {
    if (MgErr err = MeasureTypeInfo::SetDefault(td, data, flags)) return err;
    const TypeDesc *dt = nullptr;
    const int32 at = MeasureElementOffset(td ? td : element_, 1, &dt);
    if (at >= 0 && TDCode(dt) == TypeCode::DBL) StoreField(static_cast<uInt8 *>(data) + at, 1.0);
    return kErrNone;
  }
  // The walk stops at the first element that is not at its default, and a walk that was not
  // stopped means the value is default. Element 1 is measured against 1.0, matching SetDefault, so
  // a waveform whose dt is 0.0 does not count as default.
  int32 IsDefault(const TypeDesc *td, const void *data) const override {
    const TypeDesc *cluster = InnerCluster(td ? td : element_);
    if (TDCode(cluster) != TypeCode::Cluster) return MeasureTypeInfo::IsDefault(td, data);
    const uInt8 *value = static_cast<const uInt8 *>(data);
    int32 index = 0;
    return !ForEachElement(cluster, [&](const TypeDesc *e, int32 offset) {
      if (index++ == 1 && TDCode(TDPSkipNames(e)) == TypeCode::DBL) return LoadField<double>(value + offset) != 1.0;
      return IsDefaultDefaultValue(e, value + offset) == 0;
    });
  }
  int32 TestArgument(int32 argument) const override { return argument == 3; }
  // Looks in the record's own descriptor, not one supplied by a caller, and returns Y without its
  // name. The result points into a block the registry keeps.
  const TypeDesc *YTD() const override {
    const TypeDesc *y = nullptr;
    return MeasureElementOffset(element_, 2, &y) >= 0 ? y : nullptr;
  }
};

// Used where Y is an array of numbers, the old waveform included. Digital waveforms derive from
// WaveformInfo directly and so keep the null YElementTD of the base.
class AnalogWaveformInfo : public WaveformInfo {
 public:
  using WaveformInfo::WaveformInfo;
  const TypeDesc *YElementTD() const override { return TDPArrayElement(YTD()); }
};

class TimestampInfo : public MeasureTypeInfo {
 public:
  using MeasureTypeInfo::MeasureTypeInfo;
  // Slots 6 and 18 are the reverse of the base table, which gives 0 and 1 for them; other slots
  // fall through to it.
  int32 Constant(int32 slot) const override { return slot == 6 ? 1 : slot == 18 ? 0 : MeasureTypeInfo::Constant(slot); }
  int32 HandleKind(int32) const override { return 0; }
};

// Digital data and digital waveforms convert into each other through the
// waveform's Y.
MgErr ConvertDigital(const TypeDesc *s, const void *src, const TypeDesc *d, void *dst, int32 flags) {
  const bool fromWaveform = TDIsDigitalWaveform(s) && TDIsDigitalData(d);
  const bool toWaveform = TDIsDigitalData(s) && TDIsDigitalWaveform(d);
  // The two tests cannot both hold for one pair, so past this line exactly one direction is set.
  if (!fromWaveform && !toWaveform) return kErrArg;
  const TypeDesc *y = nullptr;
  // Finds Y inside whichever side is the waveform; the same offset then applies to that side's
  // data. Only Y is read or written, so a destination waveform keeps its t0, dt, error and
  // attributes.
  const int32 at = MeasureElementOffset(fromWaveform ? s : d, 2, &y);
  if (at < 0) return kErrArg;
  if (fromWaveform) return CopyDataConvert(y, d, static_cast<const uInt8 *>(src) + at, dst, flags);
  return CopyDataConvert(s, y, src, static_cast<uInt8 *>(dst) + at, flags);
}

class DigitalDataInfo : public MeasureTypeInfo {
 public:
  using MeasureTypeInfo::MeasureTypeInfo;
  // Only the source flavour is tested here; ConvertDigital checks the destination itself and
  // answers kErrArg for a pair it does not handle.
  MgErr ConvertFrom(const TypeDesc *s, const void *src, const TypeDesc *d, void *dst, int32 flags) const override {
    if (TDMeasureFlavour(s) == kFlavourDigitalWaveform) return ConvertDigital(s, src, d, dst, flags);
    return MeasureTypeInfo::ConvertFrom(s, src, d, dst, flags);
  }
};

class DigitalWaveformInfo : public WaveformInfo {
 public:
  using WaveformInfo::WaveformInfo;
  MgErr ConvertFrom(const TypeDesc *s, const void *src, const TypeDesc *d, void *dst, int32 flags) const override {
    if (TDMeasureFlavour(s) == kFlavourDigitalData) return ConvertDigital(s, src, d, dst, flags);
    return MeasureTypeInfo::ConvertFrom(s, src, d, dst, flags);
  }
};

// Descriptor blocks and records, built together on the first lookup.
struct Registry {
  // The records and dblSubArray hold raw pointers into these blocks, so a block must not be
  // resized or dropped while the registry lives. Keep returns the address after the bytes have
  // been moved into place.
  std::vector<std::unique_ptr<Bytes>> blocks;
  // Indexed by the flavour number itself, so slot 0 stays empty. A flavour the constructor does
  // not fill keeps a null record, which MeasureTypeRecord passes on.
  std::array<std::unique_ptr<MeasureTypeInfo>, kFlavourCount + 1> records;
  const TypeDesc *dblSubArray = nullptr;

  const TypeDesc *Keep(Bytes td) {
    blocks.push_back(std::make_unique<Bytes>(std::move(td)));
    return blocks.back()->data();
  }
  // The element pointer is taken from inside the kept array block, not from a second copy, so one
  // block serves both ElementTD and ArrayTD.
  template <typename Info>
  void AddArrayed(int16 flavour, Bytes element, const int16 *family, const char *name) {
    const TypeDesc *array = Keep(Array(element));
    records[size_t(flavour)] = std::make_unique<Info>(flavour, family, TDPArrayElement(array), array, name);
  }

  Registry() {
    static const struct {
      int16 flavour;
      const char *name;
    } kAnalog[] = {{3, "DBLWaveform"}, {2, "I16Waveform"}, {5, "SGLWaveform"}, {10, "EXTWaveform"},
                   {14, "I8Waveform"}, {15, "I32Waveform"}, {11, "U8Waveform"}, {12, "U16Waveform"},
                   {13, "U32Waveform"}, {16, "CSGWaveform"}, {17, "CDBWaveform"}, {18, "CXTWaveform"}};
    // These records must exist before the sub-array below is made from the DBL one. The flavour
    // number also selects the element code: 2 gives I16, 16 gives CSG.
    for (const auto &a : kAnalog)
      AddArrayed<AnalogWaveformInfo>(a.flavour, AnalogWaveform(a.flavour, uInt8(WaveformElementCodeOfFlavour(a.flavour))),
                                     kAnalogFamily, a.name);
    // Copies the bytes of the DBL waveform array descriptor, from its start to the next
    // descriptor, then changes just the code byte. Bounds and element stay identical to the
    // array's.
    Bytes sub(records[kFlavourDBLWaveform]->ArrayTD(), TDPNext(records[kFlavourDBLWaveform]->ArrayTD()));
    sub[2] = TypeCode::SubArray;
    dblSubArray = Keep(std::move(sub));
    AddArrayed<AnalogWaveformInfo>(kFlavourOldWaveform, OldWaveform(), nullptr, "OldWaveform");
    AddArrayed<TimestampInfo>(kFlavourTimestamp, Stamp(), nullptr, "Timestamp");
    AddArrayed<DigitalDataInfo>(kFlavourDigitalData, DigitalData(), kDigitalFamily, "DigitalData");
    AddArrayed<DigitalWaveformInfo>(kFlavourDigitalWaveform, DigitalWaveform(), kDigitalFamily, "DigitalWaveform");
    // The dynamic type is a cluster holding one array of DBL waveforms. Only the element is kept,
    // so its record has a null array descriptor and no family.
    const TypeDesc *dynamic = Keep(Measure(kFlavourDynamicData, Cluster({Array(AnalogWaveform(3, TypeCode::DBL))})));
    records[kFlavourDynamicData] =
        std::make_unique<MeasureTypeInfo>(kFlavourDynamicData, nullptr, dynamic, nullptr, "DynamicData");
  }
};

// The language runs this construction once, on the first call, even with several threads;
// afterwards the registry is const.
const Registry &TheRegistry() {
  static const Registry registry;
  return registry;
}

}  // namespace

MeasureTypeInfo::MeasureTypeInfo(int16 flavour, const int16 *family, const TypeDesc *element, const TypeDesc *array,
                                 const char *name)
    : flavour_(flavour), family_(family), element_(element), array_(array), name_(name) {}

MeasureTypeInfo::~MeasureTypeInfo() = default;

// Both fill routines receive the type without its measurement wrapper; the flag picks which one
// runs. Derived classes call this before adjusting single fields.
MgErr MeasureTypeInfo::SetDefault(const TypeDesc *td, void *data, int32 flags) const {
  if (!data) return kErrArg;
  const TypeDesc *inner = InnerCluster(td ? td : element_);
  return (flags & kMeasureDefaultReinit) ? ResetToDefaultData(inner, data) : InflateDefData(inner, data);
}

int32 MeasureTypeInfo::IsDefault(const TypeDesc *td, const void *data) const {
  return IsDefaultDefaultValue(InnerCluster(td ? td : element_), data);
}

// Slots outside the two groups give -1, which keeps "unknown" apart from a real 0.
int32 MeasureTypeInfo::Constant(int32 slot) const {
  switch (slot) {
    case 5: case 7: case 9: case 18:
      return 1;
    case 6: case 8: case 10: case 11:
      return 0;
    default:
      return -1;
  }
}

MgErr MeasureTypeInfo::DisplayName(int32 resourceFile, PStr out) const {
  return RGetIndString(resourceFile, out, kMeasureNamesListId, flavour_);
}

int32 MeasureTypeInfo::TestArgument(int32) const { return 0; }
int32 MeasureTypeInfo::HandleKind(int32) const { return 1; }
const TypeDesc *MeasureTypeInfo::YElementTD() const { return nullptr; }
const TypeDesc *MeasureTypeInfo::YTD() const { return nullptr; }

MgErr MeasureTypeInfo::ConvertFrom(const TypeDesc *s, const void *src, const TypeDesc *d, void *dst,
                                   int32 flags) const {
  const int16 fs = TDMeasureFlavour(s), fd = TDMeasureFlavour(d);
  // Equal flavours, or two flavours that are both not dynamic, are copied as plain clusters: an
  // I16 waveform into a DBL waveform converts Y's elements on the way. A dynamic type facing a
  // different flavour needs ConvertDynamicDataTD.
  if (fs == fd || (!TDIsDynamicFlavour(fs) && !TDIsDynamicFlavour(fd))) {
    // Bit 0 asks for the envelope only: the arrays of the clusters stay.
    const int32 inner = (flags & ~(kCopyOldBoolean | kCopySkipClusterArrays)) |
                        ((flags & kCopyOldBoolean) ? kCopySkipClusterArrays : 0);
    // The incoming bit kCopyOldBoolean has another meaning here, so it is cleared and turned into
    // kCopySkipClusterArrays. A skip bit that the caller set itself is dropped; other flags pass
    // unchanged.
    return CopyDataConvert(TDPSkipMeasure(s), TDPSkipMeasure(d), src, dst, inner);
  }
  return ConvertDynamicDataTD(s, src, d, dst, flags);
}

// Valid flavours run from 1 to kFlavourCount. Anything else, including the 0 of a type that is not
// a measurement, is logged and gives null, so callers must test the result.
const MeasureTypeInfo *MeasureTypeRecord(int32 flavour) {
  if (flavour < 1 || flavour > kFlavourCount) {
    DWarn("Bad flavor %d", int(flavour));
    return nullptr;
  }
  return TheRegistry().records[size_t(flavour)].get();
}

const MeasureTypeInfo *MeasureTypeOfTD(const TypeDesc *td) { return MeasureTypeRecord(TDMeasureFlavour(td)); }

void MeasureTypeDefaultTD(const TypeDesc **slot, int32 flavour) {
  const MeasureTypeInfo *record = MeasureTypeRecord(flavour);
  *slot = record ? record->ElementTD() : nullptr;
}

void MeasureTypeArrayTD(const TypeDesc **slot, int32 flavour) {
  const MeasureTypeInfo *record = MeasureTypeRecord(flavour);
  *slot = record ? record->ArrayTD() : nullptr;
}

// n counts from 0. On success *element receives the type without its name; on -1, for a
// non-cluster or too few elements, it is left untouched, so callers set it to null beforehand.
int32 MeasureElementOffset(const TypeDesc *measure, int32 n, const TypeDesc **element) {
  const TypeDesc *cluster = InnerCluster(measure);
  if (TDCode(cluster) != TypeCode::Cluster) return -1;
  int32 found = -1, index = 0;
  ForEachElement(cluster, [&](const TypeDesc *e, int32 offset) {
    // Returning false continues the walk and true ends it: for n = 2, elements 0 and 1 are passed
    // over and the third is taken.
    if (index++ < n) return false;
    found = offset;
    *element = TDPSkipNames(e);
    return true;
  });
  return found;
}

const TypeDesc *DBLWaveformSubArrayTD() { return TheRegistry().dblSubArray; }

// The registry constructor calls this, so it must not look up a record: entering the registry's
// static again while it is being built is undefined. Flavours without a numeric Y code give 0.
int32 WaveformElementCodeOfFlavour(int32 flavour) {
  switch (flavour) {
    case 2: return TypeCode::I16;
    case 3: return TypeCode::DBL;
    case 5: return TypeCode::SGL;
    case 10: return TypeCode::EXT;
    case 11: return TypeCode::U8;
    case 12: return TypeCode::U16;
    case 13: return TypeCode::U32;
    case 14: return TypeCode::I8;
    case 15: return TypeCode::I32;
    case 16: return TypeCode::CSG;
    case 17: return TypeCode::CDB;
    case 18: return TypeCode::CXT;
    default: return 0;
  }
}
