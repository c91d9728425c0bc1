/*
 * Describes a type as a list of body parts and turns it into bytes only when asked, so one
 * description gives both byte orders. The free functions at the end start a Desc with its code and
 * append the parts that form needs; nested types go in as children. Lay then walks the parts in
 * order, calls itself for children, adds the name and fills in the header once the size is known.
 */
#include "tests/support/descriptor_builder.h"

namespace tdb {
namespace {
void PutU16(Bytes &out, uint16_t v, bool big) {
  out.push_back(uint8_t(big ? v >> 8 : v));
  out.push_back(uint8_t(big ? v : v >> 8));
}
void PutI32(Bytes &out, int32_t v, bool big) {
  // Going through unsigned keeps the bit pattern of negative values: -1 becomes four 0xFF bytes in
  // either order.
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (big ? 24 - 8 * i : 8 * i)));
}
// The length goes into one byte, so the text must not exceed 255 bytes. The pad byte is not
// counted in it: "ab" gives 2, 'a', 'b', 0.
Bytes PascalBytes(const std::string &text, bool padToEven) {
  Bytes b;
  b.push_back(uint8_t(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  if (padToEven && b.size() % 2) b.push_back(0);
  return b;
}
}  // namespace

Desc &Desc::U16(uint16_t v) {
  parts_.push_back({Part::kU16, v, {}, nullptr});
  return *this;
}
Desc &Desc::I32(int32_t v) {
  parts_.push_back({Part::kI32, v, {}, nullptr});
  return *this;
}
// Raw bytes come out the same in both orders, so a multi-byte number belongs in U16 or I32
// instead.
Desc &Desc::Raw(Bytes bytes) {
  parts_.push_back({Part::kRaw, 0, std::move(bytes), nullptr});
  return *this;
}
Desc &Desc::PStr(const std::string &text, bool padToEven) { return Raw(PascalBytes(text, padToEven)); }
Desc &Desc::Child(const Desc &child) {
  // The child is copied as it stands now; changing the caller's Desc afterwards does not affect
  // this one. Copies of the parent share the child, which is safe to do because it is const.
  parts_.push_back({Part::kChild, 0, {}, std::make_shared<const Desc>(child)});
  return *this;
}
Desc &Desc::Name(const std::string &name) {
  named_ = true;
  name_ = name;
  flags_ |= 0x40;
  return *this;
}
Desc &Desc::Flags(uint8_t flags) {
  // Replaces all the flags, including the 0x40 set by Name, so call it before Name or pass that
  // bit along.
  flags_ = flags;
  return *this;
}

Bytes Desc::Lay(bool big) const {
  // Four bytes are held for the header, whose size word counts itself, the body and the name.
  Bytes out(4, 0);
  for (const Part &p : parts_) {
    switch (p.kind) {
      case Part::kU16: PutU16(out, uint16_t(p.value), big); break;
      case Part::kI32: PutI32(out, p.value, big); break;
      case Part::kRaw: out.insert(out.end(), p.raw.begin(), p.raw.end()); break;
      case Part::kChild: {
        Bytes child = p.child->Lay(big);
        out.insert(out.end(), child.begin(), child.end());
        break;
      }
    }
  }
  if (named_) {
    Bytes name = PascalBytes(name_, true);
    out.insert(out.end(), name.begin(), name.end());
  }
  // Sizes past 0xFFFF saturate.
  const uint16_t size = out.size() > 0xFFFF ? 0xFFFF : uint16_t(out.size());
  // The header is two 16-bit words: the size, then the type word with the
  // code in its low byte and the flags in its high byte.
  Bytes header;
  PutU16(header, size, big);
  // For Str() the size is 8 and the type word 0x0030: stored as 00 08 00 30 FF FF FF FF, native as
  // 08 00 30 00 FF FF FF FF.
  PutU16(header, uint16_t(flags_ << 8 | code_), big);
  for (int i = 0; i < 4; ++i) out[i] = header[i];
  return out;
}

Desc Scalar(uint8_t code) { return Desc(code); }

Desc Enum(uint8_t code, const std::vector<std::string> &items) {
  Desc d(code);
  d.U16(uint16_t(items.size()));
  Bytes all;
  for (const std::string &item : items) {
    Bytes b = PascalBytes(item, false);
    all.insert(all.end(), b.begin(), b.end());
  }
  // The items are packed without padding and only their total is made even: "a" and "bc" take 2 +
  // 3 = 5 bytes, then one zero.
  if (all.size() % 2) all.push_back(0);
  return d.Raw(all);
}

Desc Unit(uint8_t code, const std::vector<std::pair<int16_t, int16_t>> &terms) {
  Desc d(code);
  d.U16(uint16_t(terms.size()));
  // The casts keep negative exponents as two's complement: -1 is written as 0xFFFF.
  for (const auto &[base, exponent] : terms) d.U16(uint16_t(base)).U16(uint16_t(exponent));
  return d;
}

Desc Str(int32_t bound, uint8_t code) { return Desc(code).I32(bound); }
Desc Handle(uint16_t kind) { return Desc(0x31).U16(kind); }
Desc DAQ(int32_t bound, uint16_t kind) { return Desc(0x37).I32(bound).U16(kind); }

Desc Array(const std::vector<int32_t> &dims, const Desc &element, uint8_t code) {
  Desc d(code);
  d.U16(uint16_t(dims.size()));
  for (int32_t dim : dims) d.I32(dim);
  return d.Child(element);
}

namespace {
Desc WithElements(uint8_t code, const std::vector<Desc> &elements) {
  Desc d(code);
  d.U16(uint16_t(elements.size()));
  for (const Desc &e : elements) d.Child(e);
  return d;
}
}  // namespace

Desc Cluster(const std::vector<Desc> &elements) { return WithElements(0x50, elements); }
Desc Union(const std::vector<Desc> &elements) { return WithElements(0x52, elements); }
Desc Optional(const std::vector<Desc> &element) { return WithElements(0x64, element); }
Desc Measure(int16_t flavour, const Desc &inner) { return Desc(0x54).U16(uint16_t(flavour)).Child(inner); }
Desc Wrap(uint8_t code, const Desc &inner) { return Desc(code).Child(inner); }
Desc FixedBytes(int32_t count) { return Desc(0x60).I32(count); }
Desc Opaque(int32_t count, int16_t alignment) { return Desc(0x63).I32(count).U16(uint16_t(alignment)); }
Desc ExtObject(uint16_t kind) { return Desc(0x84).U16(kind); }

Desc Function(uint16_t kindWord, const std::vector<uint16_t> &terminalFlags, const std::vector<Desc> &terminals) {
  Desc d(0xF0);
  // The count comes from terminals alone. All flag words precede the first terminal, and their
  // number is not checked, so the caller gives one per terminal.
  d.U16(uint16_t(terminals.size())).U16(kindWord);
  for (uint16_t f : terminalFlags) d.U16(f);
  for (const Desc &t : terminals) d.Child(t);
  return d;
}

Desc NamedType(int32_t instance, const std::string &file, const Desc &inner) {
  return Desc(0xF1).I32(instance).PStr(file, true).Child(inner);
}

Desc Refnum(uint16_t kind) { return Desc(0x70).U16(kind); }
Desc RefnumCarrying(uint16_t kind, const Desc &element) { return Refnum(kind).Child(element); }
Desc RefnumString(uint16_t kind, const std::string &text) { return Refnum(kind).PStr(text, true); }

// A null second writes no second string and sets flag 0x01 instead.
Desc RefnumGeneric(uint16_t kind, const std::string &className, const std::string *second) {
  Desc d = Refnum(kind).PStr(className, true);
  if (second)
    d.PStr(*second, true);
  else
    d.Flags(0x01);
  return d;
}

Desc RefnumObject(uint16_t objectType, const Desc &carried) { return Refnum(8).U16(objectType).Child(carried); }

Desc RefnumList(const std::vector<Desc> &elements) {
  Desc d = Refnum(23);
  // Starts at 4 for the size and count words themselves; two scalars of 4 bytes each give 12.
  // Native() serves for measuring because both byte orders have the same length.
  uint32_t size = 4;
  for (const Desc &e : elements) size += uint32_t(e.Native().size());
  d.U16(uint16_t(size)).U16(uint16_t(elements.size()));
  for (const Desc &e : elements) d.Child(e);
  return d;
}

}  // namespace tdb
