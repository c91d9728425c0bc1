// Type and measurement predicates over descriptors.
#include "zr/debug.h"
#include "zr/type_desc.h"

namespace {
uInt8 CodeOf(const TypeDesc *td) { return TDCode(TDPSkipNames(td)); }

// Accepts 1 to 8 and 17 to 24: code 21 has low digit 5 and passes, code 30 has low digit 14 and
// fails.
bool IsIntegerCode(uInt8 code) {
  const int32 low = code & 0x0F;
  return code >= 1 && code <= 30 && low >= 1 && low <= 8;
}
}  // namespace

int32 TDIsStringOrSub(const TypeDesc *td) {
  const uInt8 code = CodeOf(td);
  return code == TypeCode::String || code == TypeCode::SubString;
}

int32 TDIsArrayOrSub(const TypeDesc *td) {
  const uInt8 code = CodeOf(td);
  return code == TypeCode::Array || code == TypeCode::SubArray;
}

int32 TDIsSubType(const TypeDesc *td) {
  const uInt8 code = CodeOf(td);
  return code == TypeCode::SubArray || code == TypeCode::SubString;
}

int32 TDIsVIRefnum(const TypeDesc *td) {
  td = TDPSkipNames(td);
  return TDCode(td) == TypeCode::Refnum && TDGetU16(td, 4) == 8;
}

int32 TDIsExtObjectKind1(const TypeDesc *td) {
  td = TDPSkipNames(td);
  return TDCode(td) == TypeCode::ExtObject && TDGetU16(td, 4) == 1;
}

// Within 1 to 30 this rejects only 12 to 14 and 28 to 30, the codes whose low digit is 12 to 14.
int32 TDIsNonComplexNumeric(const TypeDesc *td) {
  const uInt8 code = CodeOf(td);
  const int32 low = code & 0x0F;
  return code >= 1 && code <= 30 && (low < 12 || low > 14);
}

// Matches by position and type alone: exactly three elements, a Boolean, an I32 and a string or
// sub-string. Element names are not looked at. With lenient, the second element may have any code
// IsIntegerCode accepts; the other two tests stay the same.
int32 TDIsErrorCluster(const TypeDesc *td, bool lenient) {
  td = TDPSkipNames(td);
  if (TDCode(td) != TypeCode::Cluster || TDGetU16(td, 4) != 3) return 0;
  const TypeDesc *status = td + 6;
  // The count of 3 was checked above, so both steps with TDPNext land on elements of this cluster.
  const TypeDesc *code = TDPNext(status);
  const TypeDesc *source = TDPNext(code);
  if (CodeOf(status) != TypeCode::Boolean) return 0;
  const uInt8 codeCode = CodeOf(code);
  if (!(codeCode == TypeCode::I32 || (lenient && IsIntegerCode(codeCode)))) return 0;
  return TDIsStringOrSub(source);
}

// Holds only for one dimension and flavour 3; arrays of the other waveform flavours give 0.
int32 TDIsDBLWaveformArray(const TypeDesc *td) {
  td = TDPSkipNames(td);
  if (TDCode(td) != TypeCode::Array || TDGetU16(td, 4) != 1) return 0;
  const TypeDesc *element = TDPArrayElement(td);
  return CodeOf(element) == TypeCode::MeasureType && TDMeasureFlavour(element) == 3;
}

// Flavours 4 and 6 to 9 lie between the accepted values and give 0, so this cannot be reduced to
// one range test.
int32 TDIsWaveformFlavour(int32 flavour) {
  return flavour == 1 || flavour == 2 || flavour == 3 || flavour == 5 || (flavour >= 10 && flavour <= 18);
}
int32 TDIsWaveform(const TypeDesc *td) { return TDIsWaveformFlavour(TDMeasureFlavour(td)); }
int32 TDIsTimestamp(const TypeDesc *td) { return TDMeasureFlavour(td) == kFlavourTimestamp; }
int32 TDIsDigitalData(const TypeDesc *td) { return TDMeasureFlavour(td) == kFlavourDigitalData; }
int32 TDIsDigitalWaveform(const TypeDesc *td) { return TDMeasureFlavour(td) == kFlavourDigitalWaveform; }
int32 TDIsDigital(const TypeDesc *td) { return TDIsDigitalData(td) || TDIsDigitalWaveform(td); }
int32 TDIsDynamicFlavour(int32 flavour) { return flavour == kFlavourDynamicData; }
int32 TDIsDynamicData(const TypeDesc *td) { return TDIsDynamicFlavour(TDMeasureFlavour(td)); }
int32 TDIsAnyWaveform(const TypeDesc *td) { return TDIsWaveform(td) || TDIsDigital(td); }

// Requires every one of the first count elements to be a waveform, not just one of them. A
// negative count stands for the whole cluster. For a cluster of 3, count 2 ignores the last
// element and count 4 gives 0.
int32 TDClusterHasWaveform(const TypeDesc *td, int32 count) {
  td = TDPSkipNames(td);
  if (TDCode(td) != TypeCode::Cluster) return 0;
  const int32 elements = TDGetU16(td, 4);
  if (count < 0) count = elements;
  // Without the zero test an empty cluster would pass the loop untested and give 1.
  if (count == 0 || count > elements) return 0;
  const TypeDesc *element = td + 6;
  for (int32 i = 0; i < count; ++i, element = TDPNext(element))
    if (!TDIsWaveform(element)) return 0;
  return 1;
}

// A DynamicData descriptor wraps a cluster whose first element is the
// array of its waveforms.
const TypeDesc *TDPSkipDynamicData(const TypeDesc *td) {
  // Any other descriptor comes back unchanged, so callers may pass either sort.
  return TDIsDynamicData(td) ? TDPFirstElement(TDPSkipMeasure(td)) : td;
}

const TypeDesc *TDPSubElement(const TypeDesc *td) {
  // The warning does not stop the call: td itself is then returned, and TDDynamicDataArrayElement
  // would go on to treat it as an array.
  if (!TDIsDynamicData(td)) DInternalWarn("TDPSubElement: not dynamic data");
  return TDPSkipDynamicData(td);
}

const TypeDesc *TDDynamicDataArrayElement(const TypeDesc *td) {
  const TypeDesc *element = TDPArrayElement(TDPSubElement(td));
  if (!TDIsWaveform(element)) DInternalWarn("TDDynamicDataArrayElement: element is not a waveform");
  return element;
}

// The data element of a waveform is the element of its "Y" array, the
// third element of the cluster the measurement wraps.
int32 TDWaveformElementCode(const TypeDesc *td) {
  // A result of 0 means no element code was found: not a waveform, no cluster of at least three
  // elements inside, or a third element that is not an array.
  if (!TDIsWaveform(td)) return 0;
  const TypeDesc *cluster = TDPSkipNames(TDPSkipMeasure(td));
  if (TDCode(cluster) != TypeCode::Cluster || TDGetU16(cluster, 4) < 3) return 0;
  // Index 2 is the third element, which the count test above guarantees to exist. Names are
  // skipped at each level, so a named cluster, array or element type gives the same code as a
  // plain one.
  const TypeDesc *y = TDPSkipNames(NthTDPtr(cluster, 2));
  if (TDCode(y) != TypeCode::Array) return 0;
  return TDCode(TDPSkipNames(TDPArrayElement(y)));
}
