#include "tests/support/vi_builder_settings.h"

#include <algorithm>
#include <limits>

namespace vifix {

namespace {

// Where a form does not store a field.
constexpr size_t kAbsent = std::numeric_limits<size_t>::max();

// A number of the settings and the byte offset at which each form stores
// it, big-endian in width bytes.
struct NumberField {
  size_t width;
  size_t zrsrAt, zrinAt;
  uint32_t (*value)(const VISettings &s);
};

const NumberField kNumberFields[] = {
    {4, 0, 96, [](const VISettings &s) { return s.fileVersion; }},
    {4, 4, 0, [](const VISettings &s) { return s.viFlags; }},
    {4, 8, 400, [](const VISettings &s) { return s.viFlags2; }},
    {4, 12, 424, [](const VISettings &s) { return s.viFlags4; }},
    {1, kZRSRPresenceByte, kAbsent, [](const VISettings &s) { return uint32_t(s.presence); }},
    // The older form holds two of the presence bits as words of their own.
    {4, kAbsent, 16, [](const VISettings &s) { return uint32_t((s.presence & kHasCode) ? 1 : 0); }},
    {4, kAbsent, 28, [](const VISettings &s) { return uint32_t((s.presence & kHasDataSpaceMap) ? 1 : 0); }},
    {2, 18, 44, [](const VISettings &s) { return uint32_t(s.viWord1); }},
    {2, 20, 84, [](const VISettings &s) { return uint32_t(s.viWord2); }},
    {2, 22, 86, [](const VISettings &s) { return uint32_t(s.viWord3); }},
    {4, 24, 52, [](const VISettings &s) { return s.instrState; }},
    {4, 28, 412, [](const VISettings &s) { return s.execState; }},
    {2, 32, 88, [](const VISettings &s) { return uint32_t(s.priority); }},
    {2, 34, 90, [](const VISettings &s) { return uint32_t(s.kind); }},
    {4, 36, 404, [](const VISettings &s) { return uint32_t(s.execSystem); }},
    {4, 40, kAbsent, [](const VISettings &s) { return s.signature[0]; }},
    {4, 44, kAbsent, [](const VISettings &s) { return s.signature[1]; }},
    {4, 48, kAbsent, [](const VISettings &s) { return s.signature[2]; }},
    {4, 68, kAbsent, [](const VISettings &s) { return s.count1; }},
    {4, 72, kAbsent, [](const VISettings &s) { return s.count2; }},
    {2, 76, kAbsent, [](const VISettings &s) { return uint32_t(s.savedRegion); }},
    {2, 78, kAbsent, [](const VISettings &s) { return uint32_t(s.viWord4); }},
};

// A 16-byte key of the settings and where each form stores it.
struct KeyField {
  std::array<uint8_t, 16> VISettings::*key;
  size_t zrsrAt, zrinAt;
};

const KeyField kKeyFields[] = {
    {&VISettings::key1, 52, 460},
    {&VISettings::key2, 80, kAbsent},
};

// Writes every field the form stores at its offset (picked by at) into a
// zeroed block of size bytes.
template <typename At>
Bytes SettingsBytes(const VISettings &s, size_t size, At at) {
  Bytes out(size, 0);
  for (const NumberField &f : kNumberFields) {
    const size_t offset = at(f);
    if (offset == kAbsent) continue;
    const uint32_t v = f.value(s);
    for (size_t i = 0; i < f.width; ++i) out[offset + i] = uint8_t(v >> (8 * (f.width - 1 - i)));
  }
  for (const KeyField &f : kKeyFields) {
    const size_t offset = at(f);
    if (offset != kAbsent) std::copy((s.*f.key).begin(), (s.*f.key).end(), out.begin() + long(offset));
  }
  return out;
}

}  // namespace

Bytes ZRSRBytes(const VISettings &s) {
  return SettingsBytes(s, kZRSRSize, [](const auto &f) { return f.zrsrAt; });
}

Bytes OldZRINBytes(const VISettings &s, size_t length) {
  Bytes out = SettingsBytes(s, kOldZRINFullSize, [](const auto &f) { return f.zrinAt; });
  out.resize(length, 0);
  return out;
}

}  // namespace vifix
