// The unit table: 9 base units and 95 derived units, each defined by a text
// of the label grammar that refers only to units before it. The order
// decides which symbol names a base-unit combination. The derived units'
// records are parsed once at start into one zero-filled block and are only
// read afterwards.
#include "exec/units/units_internal.h"

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

// Holds the unit symbols with their defining texts and keeps the parsed records of the derived
// ones. UnitTableInit runs the parser over the definitions in table order, and the parser asks
// UnitDerivedRecord for the units done so far, so "N" has to be stored before "J" can be read.
// Until that has happened, a text naming a derived unit makes the parser abort. Positions matter
// as well: a base unit's index is its factor code, and other code refers to "kg" as 4 and "g" as
// 9.
const UnitEntry kUnitTable[kUnitTableCount] = {
    {"rad", nullptr},       {"sr", nullptr},
    {"s", nullptr},         {"m", nullptr},
    {"kg", nullptr},        {"A", nullptr},
    {"K", nullptr},         {"mol", nullptr},
    {"cd", nullptr},        {"g", "/ 1000 kg"},
    {"Hz", "s^-1"},         {"N", "kg m/s^2"},
    {"Pa", "N/m^2"},        {"J", "N m"},
    {"W", "J/s"},           {"C", "A s"},
    {"V", "W/A"},           {"F", "C/V"},
    {"Ohm", "V/A"},         {"S", "A/V"},
    {"Wb", "V s"},          {"T", "Wb/m^2"},
    {"H", "Wb/A"},          {"lm", "cd sr"},
    {"lx", "lm/m^2"},       {"degC", "+ 273.15 K"},
    {"Bq", "s^-1"},         {"Gy", "J/kg"},
    {"Sv", "J/kg"},         {"min", "* 60 s"},
    {"h", "* 60 min"},      {"d", "* 24 h"},
    {"deg", "/ 180 * pi rad"}, {"'", "/ 60 deg"},
    {"\"", "/ 60 '"},       {"l", "/ 1000 m^3"},
    {"t", "* 1000 kg"},     {"ha", "* 10000 m^2"},
    {"eV", "* 1.60217642e-19 J"}, {"u", "* 1.66053873e-27 kg"},
    {"b", "* 1e-24 cm^2"},  {"dyn", "g cm s^-2"},
    {"erg", "dyn cm"},      {"bar", "* 1e6 dyn cm^-2"},
    {"Mx", "/ 1e8 Wb"},     {"Gs", "/ 1e4 T"},
    {"Oe", "/4 / pi kA m^-1"}, {"emu", "/ 1000 A m^2"},
    {"Rad", "* 1e-2 J/kg"}, {"degF", "- 32 * 5 / 9 degC"},
    {"Cdeg", "K"},          {"Fdeg", "* 5 / 9 Cdeg"},
    {"a", "* 365.2531897 d"}, {"lb", "* .45359237 kg"},
    {"oz", "/ 16 lb"},      {"dr", "/ 16 oz"},
    {"slug", "* 14.59390 kg"}, {"stone", "* 14 lb"},
    {"ton", "* 2000 lb"},   {"Ton", "* 2240 lb"},
    {"gr", "/ 7000 lb"},    {"CM", "* 200 mg"},
    {"fermi", "fm"},        {"Angstrom", "/ 1e10 m"},
    {"ft", "* 0.3048 m"},   {"in", "/ 12 ft"},
    {"line", "/ 12 in"},    {"cubit", "* 20.6 in"},
    {"rod", "* 5.029210 m"}, {"mi", "* 5280 ft"},
    {"yd", "* 3 ft"},       {"chain", "* 22 yd"},
    {"furlong", "* 10 chain"}, {"fathom", "* 2 yd"},
    {"AU", "* 149597900000 m"}, {"ly", "* 9.46073 Pm"},
    {"hubble", "Gly"},      {"acre", "* 43560 ft^2"},
    {"UKgal", "* 4.54609 l"}, {"gal", "* 3.7854118 l"},
    {"quart", "/ 4 gal"},   {"pint", "/ 2 quart"},
    {"gill", "/ 4 pint"},   {"fl.oz", "/ 4 gill"},
    {"fl.dr", "/ 32 gill"}, {"minim", "/ 1920 gill"},
    {"barrel", "* 42 gal"}, {"bushel", "* 8 gal"},
    {"peck", "/ 4 bushel"}, {"kn", "* 1852 m h^-1"},
    {"lbf", "* 4.448222 N"}, {"atm", "* 1.01325 bar"},
    {"torr", "/ 760 atm"},  {"m.Hg", "ktorr"},
    {"psi", "lbf in^-2"},   {"cal", "* 4.184 J"},
    {"Btu", "* 1055.87 J"}, {"hp", "* 746 W"},
    {"P", "g cm^-1 s^-1"},  {"fc", "* 10.7639 lx"},
    {"r", "* 2.58e-4 C/kg"}, {"rem", "Rad"},
    {"Ci", "* 3.7e10 s^-1"}, {"dpt", "m^-1"},
};

// The matcher tries prefixes from the last entry down, so "da" has to stand after "d" to be tried
// first. Re-prefixing relies on "k" being at index 13.
const UnitPrefix kUnitPrefixes[kUnitPrefixCount + 1] = {
    {"", 0},    {"y", -24}, {"z", -21}, {"a", -18}, {"f", -15}, {"p", -12}, {"n", -9},
    {"u", -6},  {"m", -3},  {"c", -2},  {"d", -1},  {"da", 1},  {"h", 2},   {"k", 3},
    {"M", 6},   {"G", 9},   {"T", 12},  {"P", 15},  {"E", 18},  {"Z", 21},  {"Y", 24},
};

namespace {

constexpr int32 kDerivedCount = kUnitTableCount - kUnitBaseCount;

UHandle gRecords;     // kDerivedCount records, in table order
// Bounds the lookups while the table is being built, so a definition that refers to itself or a
// later unit finds no record instead of a zero-filled one.
int32 gBuiltCount;    // derived records parsed so far

}  // namespace

int32 UnitPrefixIndexOf(int32 exponent) {
  // Exponent 0 finds index 0, the empty prefix; an exponent between the steps, such as 4, gives
  // -1.
  for (int32 i = 0; i <= kUnitPrefixCount; ++i)
    if (kUnitPrefixes[i].exponent == exponent) return i;
  return -1;
}

const UnitRecord *UnitDerivedRecord(int32 index) {
  const int32 derived = index - kUnitBaseCount;
  if (!gRecords || derived < 0 || derived >= gBuiltCount) return nullptr;
  // The pointer leads into the block of gRecords and must not be used after UnitTableDispose.
  return reinterpret_cast<const UnitRecord *>(*gRecords) + derived;
}

void UnitTableInit(void) {
  if (gRecords) return;
  // Base units have no definition and must fill the first kUnitBaseCount entries, because a
  // record's place is its table index minus that count.
  for (int32 i = 0; i < kUnitTableCount; ++i)
    if ((kUnitTable[i].definition == nullptr) != (i < kUnitBaseCount)) DAbort("fix totalBaseUnits!");
  gRecords = DSNewHClr(sizeof(UnitRecord) * kDerivedCount);
  if (!gRecords) DAbort("can't alloc unit buf");
  for (int32 i = kUnitBaseCount; i < kUnitTableCount; ++i) {
    const char *definition = kUnitTable[i].definition;
    const uInt8 *cursor = reinterpret_cast<const uInt8 *>(definition);
    UnitRecord record;
    // Definitions are parsed with operators allowed, which labels are not.
    const int32 err = UnitParse(&cursor, cursor + StrLen(definition), &record, true, nullptr);
    if (err) DAbort("error %ld on unit conversion:%s at #%s", long(err), definition, cursor);
    reinterpret_cast<UnitRecord *>(*gRecords)[i - kUnitBaseCount] = record;
    // The count rises only after the record is stored, which opens it to the next definitions.
    // "min" is stored with scale 60, so "* 60 min" gives "h" a scale of 3600.
    gBuiltCount = i - kUnitBaseCount + 1;
  }
}

void UnitTableDispose(void) {
  if (gRecords) DSDisposeHandle(gRecords);
  // Clearing the handle and the count makes lookups return NULL and lets UnitTableInit build the
  // table again.
  gRecords = nullptr;
  gBuiltCount = 0;
}
