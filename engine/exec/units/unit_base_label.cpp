// The display text of a base-unit combination, as a unit type descriptor
// carries it. The codes may come from a stored descriptor, so a code that
// names nothing is written as the invalid unit "??" rather than trusted.
#include <cstring>

#include "exec/units/units_internal.h"

#include "zr/number_text.h"

namespace {

constexpr int32 kBaseKilogram = 4;

// Appends bytes to the Pascal string (cut at 255) and counts them all.
class LabelWriter {
 public:
  explicit LabelWriter(PStr text) : text_(text) {
    if (text_) text_[0] = 0;
  }
  void Put(const char *bytes) {
    const int32 n = int32(std::strlen(bytes));
    if (text_) {
      const int32 room = 255 - text_[0];
      const int32 take = n < room ? n : room;
      std::memcpy(text_ + 1 + text_[0], bytes, size_t(take));
      text_[0] = uInt8(text_[0] + take);
    }
    length_ += n;
  }
  int32 Length() const { return length_; }

 private:
  PStr text_;
  int32 length_ = 0;
};

// The first derived unit whose record is exactly these factors with offset
// 0 and scale 1, or -1.
int32 DerivedSymbolFor(const UnitFactors *factors) {
  for (int32 i = kUnitBaseCount; i < kUnitTableCount; ++i) {
    const UnitRecord *record = UnitDerivedRecord(i);
    if (record && record->offset == 0 && record->scale == 1 && UnitFactorsEqual(&record->factors, factors)) return i;
  }
  return -1;
}

// Prefix and symbol of a base code; false for a code that names nothing.
// A kilogram with a prefix is shown as gram with the prefix three decades
// higher; when no prefix has that exponent there is no text for it.
bool BaseText(int16 code, const char **prefix, const char **symbol) {
  const int32 base = code & 0x3FF, prefixIndex = (code >> 10) & 0x1F;
  if (code < 0 || (code & 0x8000) || base >= kUnitBaseCount || prefixIndex > kUnitPrefixCount) return false;
  *prefix = kUnitPrefixes[prefixIndex].text;
  *symbol = kUnitTable[base].symbol;
  if (base == kBaseKilogram && prefixIndex != 0) {
    const int32 gramPrefix = UnitPrefixIndexOf(kUnitPrefixes[prefixIndex].exponent + 3);
    if (gramPrefix < 0) return false;
    *prefix = kUnitPrefixes[gramPrefix].text;
    *symbol = "g";
  }
  return true;
}

void PutFactor(LabelWriter *writer, const UnitFactor &factor) {
  const char *prefix, *symbol;
  if (factor.code <= -1 && factor.code >= -9) {
    const char user[3] = {'$', char('0' - factor.code), 0};
    writer->Put(user);
  } else if (BaseText(factor.code, &prefix, &symbol)) {
    writer->Put(prefix);
    writer->Put(symbol);
  } else {
    writer->Put("??");
  }
  if (factor.exponent != 1) {
    char number[12];
    IntToDecStr(factor.exponent, number);
    writer->Put("^");
    writer->Put(number);
  }
}

}  // namespace

int32 UnitBaseLabel(const UnitFactors *factors, PStr text) {
  LabelWriter writer(text);
  const int32 derived = DerivedSymbolFor(factors);
  if (derived >= 0) {
    writer.Put(kUnitTable[derived].symbol);
    return writer.Length();
  }
  for (int32 i = 0; i < factors->count; ++i) {
    if (i) writer.Put(" ");
    PutFactor(&writer, factors->factor[i]);
  }
  return writer.Length();
}

Bool32 UnitLabelOfType(const TypeDesc *td, PStr text) {
  text[0] = 0;
  UnitFactors factors;
  if (!UnitFactorsOfType(td, &factors)) return 0;
  UnitBaseLabel(&factors, text);
  return 1;
}
