#include "platform/registry/registry_format.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/registry_builder.h"

namespace platform {
namespace {
constexpr std::string_view kMagicLine = "ZR registry 1";
constexpr char kHexDigits[] = "0123456789abcdef";

bool NeedsEscape(unsigned char c, char quote) { return c < 0x20 || c == 0x7f || c == '%' || c == quote; }

void AppendEscaped(std::string &out, std::string_view text, char quote) {
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c, quote)) {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    } else {
      out += ch;
    }
  }
}

void AppendHex(std::string &out, std::string_view bytes) {
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
}

// Text of type 1 or 2 whose only NUL ends it.
bool IsPlainText(const RegValueEntry &value) {
  if (value.type != kRegSz && value.type != kRegExpandSz) return false;
  if (value.data.empty() || value.data.back() != '\0') return false;
  return value.data.find('\0') == value.data.size() - 1;
}

void AppendValue(std::string &out, const RegValueEntry &value) {
  if (value.name.empty()) {
    out += '@';
  } else {
    out += '"';
    AppendEscaped(out, value.name, '"');
    out += '"';
  }
  out += '=';
  if (IsPlainText(value)) {
    out += value.type == kRegSz ? "str:\"" : "expand:\"";
    AppendEscaped(out, std::string_view(value.data).substr(0, value.data.size() - 1), '"');
    out += '"';
  } else if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(value.data[size_t(i)]);
    char text[16];
    for (int i = 7; i >= 0; --i, word >>= 4) text[i] = kHexDigits[word & 15];
    out += "dword:";
    out.append(text, 8);
  } else {
    out += "hex(" + std::to_string(value.type) + "):";
    AppendHex(out, value.data);
  }
  out += '\n';
}

void AppendKey(std::string &out, const RegNode &node, std::string &path) {
  out += '[';
  AppendEscaped(out, path, 0);
  out += "]\n";
  for (const RegValueEntry &value : node.values) AppendValue(out, value);
  for (const RegNode &child : node.children) {
    const size_t mark = path.size();
    if (!path.empty()) path += '\\';
    path += child.name;
    AppendKey(out, child, path);
    path.resize(mark);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes AppendEscaped. A name may not hold NUL; nor may a key name hold
// the path separator.
bool Unescape(std::string_view text, std::string *out) {
  out->clear();
  for (size_t escape = text.find('%'); escape != std::string_view::npos; escape = text.find('%')) {
    if (escape + 2 >= text.size()) return false;
    const int high = HexValue(text[escape + 1]);
    const int low = HexValue(text[escape + 2]);
    if (high < 0 || low < 0) return false;
    out->append(text.substr(0, escape));
    *out += static_cast<char>(high << 4 | low);
    text.remove_prefix(escape + 3);
  }
  out->append(text);
  return true;
}

bool ParseHexBytes(std::string_view text, std::string *out) {
  if (text.size() % 2 != 0 || text.size() / 2 > kRegMaxValueBytes) return false;
  out->clear();
  out->reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high << 4 | low);
  }
  return true;
}

// A key line: the key it names, made with its missing parents.
bool ParseKeyLine(std::string_view line, RegTreeBuilder &tree, RegTreeBuilder::KeyId *key) {
  if (line.size() < 2 || line.back() != ']') return false;
  std::string_view inner = line.substr(1, line.size() - 2);
  RegTreeBuilder::KeyId at = RegTreeBuilder::kRoot;
  uint32_t depth = 0;
  while (!inner.empty()) {
    const size_t cut = inner.find('\\');
    std::string name;
    if (!Unescape(inner.substr(0, cut), &name) || name.empty() || name.size() > kRegMaxKeyNameBytes ||
        name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
      return false;
    if (++depth > kRegMaxKeyDepth) return false;
    at = tree.SubKey(at, std::move(name));
    if (cut == std::string_view::npos) break;
    inner.remove_prefix(cut + 1);
    if (inner.empty()) return false;
  }
  *key = at;
  return true;
}

// A quoted text at the start of rest: its unescaped content, and rest moved
// past the closing quote.
bool TakeQuoted(std::string_view *rest, std::string *text) {
  if (rest->empty() || rest->front() != '"') return false;
  const size_t close = rest->find('"', 1);
  if (close == std::string_view::npos) return false;
  if (!Unescape(rest->substr(1, close - 1), text)) return false;
  rest->remove_prefix(close + 1);
  return true;
}

bool ParseTypeAndData(std::string_view kind, std::string_view body, uint32_t *type, std::string *data) {
  if (kind == "str" || kind == "expand") {
    if (!TakeQuoted(&body, data) || !body.empty() || data->size() >= kRegMaxValueBytes) return false;
    if (data->find('\0') != std::string::npos) return false;
    *data += '\0';
    *type = kind == "str" ? kRegSz : kRegExpandSz;
    return true;
  }
  if (kind == "dword") {
    if (body.size() != 8) return false;
    std::string bytes;
    if (!ParseHexBytes(body, &bytes)) return false;
    *data = {bytes[3], bytes[2], bytes[1], bytes[0]};
    *type = kRegDword;
    return true;
  }
  if (kind.size() < 6 || kind.substr(0, 4) != "hex(" || kind.back() != ')') return false;
  const std::string_view digits = kind.substr(4, kind.size() - 5);
  if (digits.empty() || digits.size() > 10) return false;
  uint64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + uint64_t(c - '0');
  }
  if (number > UINT32_MAX) return false;
  *type = uint32_t(number);
  return ParseHexBytes(body, data);
}

bool ParseValueLine(std::string_view line, std::vector<RegValueEntry> *values) {
  std::string name;
  std::string_view rest = line;
  if (rest.front() == '@') {
    rest.remove_prefix(1);
  } else if (!TakeQuoted(&rest, &name) || name.empty() || name.size() > kRegMaxValueNameBytes ||
             name.find('\0') != std::string::npos) {
    return false;
  }
  if (rest.empty() || rest.front() != '=') return false;
  rest.remove_prefix(1);
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  uint32_t type = 0;
  std::string data;
  if (!ParseTypeAndData(rest.substr(0, colon), rest.substr(colon + 1), &type, &data)) return false;
  values->push_back(RegValueEntry{std::move(name), type, std::move(data)});
  return true;
}

// The line at the start of text, and text moved past it.
std::string_view TakeLine(std::string_view *text) {
  const size_t end = text->find('\n');
  const std::string_view line = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return line;
}

bool IsSkipped(std::string_view line) { return line.empty() || line.front() == '#'; }

// The lines between a key line and the next: values, comments and empty
// lines; the values are added after those in *values.
bool ParseValueLines(std::string_view text, std::vector<RegValueEntry> *values) {
  while (!text.empty()) {
    const std::string_view line = TakeLine(&text);
    if (IsSkipped(line)) continue;
    if ((line.front() != '"' && line.front() != '@') || !ParseValueLine(line, values)) return false;
  }
  return true;
}

// Whether two of the values have one name; sorting keeps this quick for
// keys with many values.
bool HasDuplicateValues(const std::vector<RegValueEntry> &values) {
  if (values.size() < 2) return false;
  std::vector<std::string_view> names;
  names.reserve(values.size());
  for (const RegValueEntry &value : values) names.push_back(value.name);
  std::sort(names.begin(), names.end(), RegNameLess);
  for (size_t i = 1; i < names.size(); ++i)
    if (RegNamesEqual(names[i - 1], names[i])) return true;
  return false;
}

bool ReadKeyValues(std::string_view text, RegNode &node) {
  return ParseValueLines(text, &node.values) && !HasDuplicateValues(node.values);
}

// Keeps the lines of the key's values for when the tree is taken; the
// lines it kept before, from an earlier line naming the key, are read now,
// so that the values stay in the order they were listed.
bool KeepValueLines(RegTreeBuilder &tree, RegTreeBuilder::KeyId key, std::string_view lines) {
  const std::string_view before = tree.KeepValueText(key, lines);
  std::vector<RegValueEntry> values;
  if (!ParseValueLines(before, &values)) return false;
  for (RegValueEntry &value : values) tree.AddValue(key, std::move(value));
  return true;
}
}  // namespace

std::string RegFormatStore(const RegNode &root) {
  std::string out(kMagicLine);
  out += '\n';
  std::string path;
  AppendKey(out, root, path);
  return out;
}

bool RegParseStore(std::string_view text, RegNode *root) {
  if (text.empty() || TakeLine(&text) != kMagicLine) return false;
  // Each key's value lines are kept as text and read when the tree is
  // taken (see registry_builder.h).
  RegTreeBuilder tree;
  std::optional<RegTreeBuilder::KeyId> current;  // the key of the last key line
  std::string_view::size_type valuesAt = 0;      // where the lines after it start
  const std::string_view all = text;
  while (!text.empty()) {
    const size_t lineAt = all.size() - text.size();
    const std::string_view line = TakeLine(&text);
    if (IsSkipped(line)) continue;
    if (line.front() != '[') {
      if (!current) return false;  // a value before any key
      continue;
    }
    if (current && !KeepValueLines(tree, *current, all.substr(valuesAt, lineAt - valuesAt))) return false;
    RegTreeBuilder::KeyId key = RegTreeBuilder::kRoot;
    if (!ParseKeyLine(line, tree, &key)) return false;
    current = key;
    valuesAt = all.size() - text.size();
  }
  if (current && !KeepValueLines(tree, *current, all.substr(valuesAt))) return false;
  return tree.Take(ReadKeyValues, root);
}

}  // namespace platform
