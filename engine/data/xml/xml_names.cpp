// The names the XML form gives to measurement flavours, refnum kinds and
// the object types of object references.
#include "data/convert/convert_internal.h"
#include "data/xml/xml_data.h"
#include "zr/server.h"

namespace {

// By refnum kind.
constexpr const char *kRefnumKindNames[] = {
    "Untyped",  "Data Log File",     "Byte Stream File", "Device",     "Occurrence",
    "TCP",      "Old Visa",          "ActiveX",          "ZR Object",  "Menu",
    "Old IVI",  "Optra",             "unused",           "Fluxport",   "VISA",
    "IVI",      "UDP",               "Notifier",         "Queue",      "Irda",
    "Generic",  "Generic Tag",       "unused acqra",     "Event Registration",
    ".NET Refnum", "User Event Refnum", "Generic Deep Copy", "Event Callback Refnum",
    "Generic By Ref Flatten", "Generic Tag By Ref Flatten", "Bluetooth", "unused nrefnumkind",
    "Special ZR Object",
};
constexpr int32 kRefnumKindCount = int32(sizeof kRefnumKindNames / sizeof kRefnumKindNames[0]);
// The kind is the index into the table, so a dropped or added entry would shift every later name;
// kind 32, the last, is also the highest whose name ReadRefnum checks.
static_assert(kRefnumKindCount == 33);

constexpr uInt16 kObjTypeApplication = 1;
constexpr uInt16 kObjTypeVIRef = 2;

}  // namespace

// Null for a flavour without a record: the writer then falls back to a "Default" element, and the
// reader accepts only the "WDT" tag.
const char *XMLMeasureName(int32 flavour) {
  const MeasureTypeInfo *record = MeasureTypeRecord(flavour);
  return record ? record->Name() : nullptr;
}

// ReadRefnum compares this text exactly with the document's RefKind, so changing a spelling makes
// documents already written fail as a tag mismatch.
const char *XMLRefnumKindName(int32 kind) {
  return kind >= 0 && kind < kRefnumKindCount ? kRefnumKindNames[kind] : "Unknown";
}

// Writer and reader both ask here whether a RefType element follows RefKind, which keeps the two
// in step.
bool XMLRefnumHasType(int32 kind) {
  return kind == 8 || kind == 20 || kind == 21 || kind == 26 || kind == 28 || kind == 29;
}

// The order decides: type 1 is "Application" whatever its flag says, while type 2 is "VI" only if
// ZRObjTypeFlag does not claim it first.
const char *XMLObjectRefTypeName(uInt16 objectType) {
  if (objectType == kObjTypeApplication) return "Application";
  if (ZRObjTypeFlag(objectType)) return "Control";
  if (objectType == kObjTypeVIRef) return "VI";
  return "ZR Object";
}
