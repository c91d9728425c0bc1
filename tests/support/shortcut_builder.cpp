/*
 * Builds a shell-link file in one growing byte vector: each block is appended zeroed, then its
 * sizes and offsets are written back once the data behind them is in place. The strings follow the
 * link-information header, and a network name takes the place of the local base path.
 */
#include "tests/support/shortcut_builder.h"

namespace {
void PutU16(std::vector<uint8_t> *out, size_t at, uint32_t v) {
  (*out)[at] = uint8_t(v);
  (*out)[at + 1] = uint8_t(v >> 8);
}
// Overwrites four bytes, low byte first; the vector must already reach them.
void PutU32(std::vector<uint8_t> *out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void AppendCString(std::vector<uint8_t> *out, const std::string &text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}
}  // namespace

std::vector<uint8_t> BuildShortcut(const ShortcutSpec &spec) {
  std::vector<uint8_t> out(0x4C, 0);
  PutU32(&out, 0, 0x4C);
  const uint8_t classId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  for (int i = 0; i < 16; ++i) out[4 + size_t(i)] = classId[i];
  PutU32(&out, 0x14, (spec.withIdList ? 0x01u : 0u) | 0x02u);
  if (spec.withIdList) {
    const size_t at = out.size();
    // The size field counts only the six filler bytes after it, not its own two.
    out.resize(at + 2 + 6, 0xAB);
    PutU16(&out, at, 6);
  }
  // Link information: a 28-byte header, then the strings it points to.
  const size_t info = out.size();
  out.resize(info + 0x1C, 0);
  PutU32(&out, info + 4, 0x1C);
  const bool network = !spec.networkName.empty();
  PutU32(&out, info + 8, network ? 0x02u : 0x01u);
  if (network) {
    PutU32(&out, info + 20, uint32_t(out.size() - info));
    const size_t link = out.size();
    out.resize(link + 0x14, 0);
    PutU32(&out, link + 8, 0x14);
    AppendCString(&out, spec.networkName);
    PutU32(&out, link, uint32_t(out.size() - link));
  } else {
    PutU32(&out, info + 16, uint32_t(out.size() - info));
    AppendCString(&out, spec.localBasePath);
  }
  // Offsets count from the start of the link information: a base path "C:\a" starts at 28 and
  // takes 5 bytes with its terminator, so the suffix lands at 33.
  PutU32(&out, info + 24, uint32_t(out.size() - info));
  AppendCString(&out, spec.suffix);
  PutU32(&out, info, uint32_t(out.size() - info));
  out.resize(out.size() + 4, 0);  // the terminal block
  return out;
}

std::string WindowsFormOf(const std::string &posixPath) {
  std::string text = "C:";
  for (char c : posixPath) text += c == '/' ? '\\' : c;
  return text;
}
