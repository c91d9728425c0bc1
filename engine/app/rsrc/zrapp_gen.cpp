// zrapp_gen SOURCE OUTPUT: writes the engine's resource file from its
// plain-text source (see zrapp.src for the form) through the engine's own
// resource-file layer. The same source always gives the same bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "zr/files.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/thread.h"

namespace {
// One section of the source. Parse turns the text into a list of these, Contents turns each one
// into the bytes of its resource, and Write adds those bytes to the output file in source order.
// The type is exactly four characters, which TypeCode relies on when it indexes them.
struct Section {
  std::string type;
  int32 id = 0;
  // The line of the header, not of an item: a failure anywhere in the section's contents is
  // reported with this number.
  int lineNumber = 0;
  std::vector<std::string> lines;
};

// Ends the program with status 1. Callers rely on it not returning and go on without checks of
// their own.
[[noreturn]] void Fail(int line, const std::string &message) {
  std::fprintf(stderr, "zrapp_gen: line %d: %s\n", line, message.c_str());
  std::exit(1);
}

// "\n", "\\" and a leading "\#" in item text.
std::string Unescape(const std::string &text, int line) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // The step onto the escaped character comes first, so a lone backslash at the end is caught
    // before the reads below go past the text.
    if (++i == text.size()) Fail(line, "a backslash ends the line");
    if (text[i] == 'n') out += '\n';
    else if (text[i] == '\\' || text[i] == '#') out += text[i];
    else Fail(line, "unknown escape");
  }
  return out;
}

// Splits the source at its headers. Comment lines are dropped before anything else is looked at,
// so an item that begins with # has to be written with the escape.
std::vector<Section> Parse(std::ifstream &in) {
  std::vector<Section> sections;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '[') {
      char *end = nullptr;
      // The shortest header is 8 characters, as in "[STR# 1]". The type is taken by position, so
      // it may itself end in a blank: "[STR  5]" gives the type "STR " and the id 5.
      if (line.size() < 8 || line[5] != ' ' || line.back() != ']') Fail(number, "header is not [TYPE id]");
      const long id = std::strtol(line.c_str() + 6, &end, 10);
      // The number has to stop right at the closing bracket, which rejects both a missing id and
      // text after it.
      if (end != line.c_str() + line.size() - 1) Fail(number, "bad resource id");
      sections.push_back({line.substr(1, 4), int32(id), number, {}});
      continue;
    }
    if (sections.empty()) {
      if (!line.empty()) Fail(number, "text before the first section");
      continue;
    }
    // Blank lines are dropped: no item is blank.
    if (!line.empty()) sections.back().lines.push_back(line);
  }
  return sections;
}

// Appends the low count bytes of value, high byte first, whatever the byte order of the host: 258
// with a count of 2 gives 1, then 2.
void PutBig(std::vector<uInt8> &bytes, uInt32 value, int count) {
  for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) bytes.push_back(uInt8(value >> shift));
}

// A length byte, then the text; one byte can count no more than 255. Callers pass unescaped text,
// so a "\n" in the source counts as one byte here.
void PutPStr(std::vector<uInt8> &bytes, const std::string &text, int line) {
  if (text.size() > 255) Fail(line, "text longer than 255 bytes");
  bytes.push_back(uInt8(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// A 2-byte count, then each line as a counted string: the single item "ab" gives 0 1 2 'a' 'b'.
std::vector<uInt8> StringList(const Section &s) {
  std::vector<uInt8> bytes;
  PutBig(bytes, uInt32(s.lines.size()), 2);
  for (const std::string &item : s.lines) PutPStr(bytes, Unescape(item, s.lineNumber), s.lineNumber);
  return bytes;
}

// A 4-byte count, then the flattened paths, each padded with zeros to a multiple of four.
std::vector<uInt8> PathList(const Section &s) {
  std::vector<uInt8> bytes;
  PutBig(bytes, uInt32(s.lines.size()), 4);
  for (const std::string &text : s.lines) {
    Path path = nullptr;
    if (FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path) != kErrNone)
      Fail(s.lineNumber, "bad path " + text);
    // The first call, without a buffer, only gives the size; the second fills the buffer.
    std::vector<uInt8> flat(size_t(FFlattenPath(path, nullptr)));
    FFlattenPath(path, flat.data());
    FDestroyPath(&path);
    bytes.insert(bytes.end(), flat.begin(), flat.end());
    // Rounds up the size of the whole resource so far: 4 bytes of count and a 6-byte path make 10,
    // padded to 12.
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
  }
  return bytes;
}

// A picture row: each character stands for the number its "map" line
// gives it, packed depth bits a pixel, first pixel in the high bits.
void PutRow(std::vector<uInt8> &bytes, const std::string &value, const std::map<char, uInt32> &colours, int line) {
  const size_t space = value.find(' ');
  const std::string depthText = value.substr(0, space);
  const int depth = depthText == "1" ? 1 : depthText == "4" ? 4 : depthText == "8" ? 8 : 0;
  if (!depth || space == std::string::npos) Fail(line, "a row is \"row DEPTH PIXELS\", DEPTH 1, 4 or 8");
  const std::string pixels = value.substr(space + 1);
  // Checked before any pixel is packed: 5 pixels at depth 4 are 20 bits and are refused, 6 make 3
  // bytes.
  if (pixels.size() * size_t(depth) % 8) Fail(line, "a row does not fill whole bytes");
  uInt32 pending = 0;
  int bits = 0;
  for (char c : pixels) {
    const auto found = colours.find(c);
    // The colour number must fit the depth of this row, at most 1, 15 or 255; a larger one would
    // spill into its neighbours' bits.
    if (found == colours.end() || found->second >= (1u << depth)) Fail(line, std::string("no colour for ") + c);
    pending = pending << depth | found->second;
    // The depths 1, 4 and 8 all divide 8, so the count meets 8 exactly and no bits carry over. At
    // depth 4, colours 3 and 10 become 0x3A.
    if ((bits += depth) == 8) {
      bytes.push_back(uInt8(pending));
      pending = 0;
      bits = 0;
    }
  }
}

// A list of byte values in C form, separated by blanks.
void PutByteList(std::vector<uInt8> &bytes, const std::string &value, int line) {
  const char *at = value.c_str();
  for (;;) {
    while (*at == ' ') ++at;
    if (!*at) break;
    char *end = nullptr;
    // Base 0 takes the prefix into account: 16, 0x10 and 020 are the same byte.
    const unsigned long number = std::strtoul(at, &end, 0);
    if (end == at || (*end && *end != ' ') || number > 255) Fail(line, "bad byte in " + value);
    bytes.push_back(uInt8(number));
    at = end;
  }
}

// The folder of the source file: "picture" and "file" fields name files
// relative to it.
std::string gSourceFolder;

// Gives the lines of a text file without blank and comment lines, as Parse does for the main
// source.
std::vector<std::string> ReadLines(const std::string &name, int line) {
  std::ifstream in(gSourceFolder + name);
  if (!in) Fail(line, "cannot read " + name);
  std::vector<std::string> lines;
  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!text.empty() && text[0] != '#') lines.push_back(text);
  }
  return lines;
}

void PutFileBytes(std::vector<uInt8> &bytes, const std::string &name, int line) {
  std::ifstream in(gSourceFolder + name, std::ios::binary);
  if (!in) Fail(line, "cannot read " + name);
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Declared ahead because Fields and PutPicture call each other. The nesting ends after one level,
// since a picture file may hold only "map" and "row" lines.
std::vector<uInt8> Fields(const Section &s);

// A text picture: a file of "map" and "row" lines (and comments), read as
// fields of the section.
void PutPicture(std::vector<uInt8> &bytes, const std::string &name, const Section &s) {
  Section picture{s.type, s.id, s.lineNumber, ReadLines(name, s.lineNumber)};
  for (const std::string &line : picture.lines)
    if (line.compare(0, 4, "map ") != 0 && line.compare(0, 4, "row ") != 0)
      Fail(s.lineNumber, name + " holds a line that is no \"map\" or \"row\"");
  // This call starts with an empty colour map, so a picture neither sees the section's "map" lines
  // nor changes them.
  const std::vector<uInt8> rows = Fields(picture);
  bytes.insert(bytes.end(), rows.begin(), rows.end());
}

// Handles the lines in order, each appending its bytes; "map" appends nothing but sets a colour
// for the rows after it. A "map" line must therefore come before the rows that use it, and a later
// one for the same character replaces the earlier.
std::vector<uInt8> Fields(const Section &s) {
  std::vector<uInt8> bytes;
  std::map<char, uInt32> colours;
  for (const std::string &line : s.lines) {
    const size_t space = line.find(' ');
    const std::string field = line.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (field == "u32" || field == "u16") {
      char *end = nullptr;
      const unsigned long number = std::strtoul(value.c_str(), &end, 0);
      if (value.empty() || *end) Fail(s.lineNumber, "bad number " + value);
      PutBig(bytes, uInt32(number), field == "u32" ? 4 : 2);
    } else if (field == "bytes") {
      PutByteList(bytes, value, s.lineNumber);
    } else if (field == "pstr") {
      PutPStr(bytes, Unescape(value, s.lineNumber), s.lineNumber);
    } else if (field == "tag" || field == "ext") {
      // A "tag" is exactly four characters; an "ext" may be shorter and is filled up with zero
      // bytes, so "txt" becomes 't' 'x' 't' 0.
      if (value.size() > 4 || (field == "tag" && value.size() != 4)) Fail(s.lineNumber, "bad " + field);
      std::string four = value;
      four.resize(4, '\0');
      bytes.insert(bytes.end(), four.begin(), four.end());
    } else if (field == "map") {
      // The character is taken by position, so a blank can stand for a pixel too.
      if (value.size() < 3 || value[1] != ' ') Fail(s.lineNumber, "a colour is \"map C N\"");
      char *end = nullptr;
      const unsigned long number = std::strtoul(value.c_str() + 2, &end, 0);
      if (number > 255 || *end) Fail(s.lineNumber, "bad colour number " + value);
      colours[value[0]] = uInt32(number);
    } else if (field == "row") {
      PutRow(bytes, value, colours, s.lineNumber);
    } else if (field == "picture") {
      PutPicture(bytes, value, s);
    } else if (field == "file") {
      PutFileBytes(bytes, value, s.lineNumber);
    } else {
      Fail(s.lineNumber, "unknown field " + field);
    }
  }
  return bytes;
}

// The type chooses the form: the four text and path types have their own layout, and every other
// type is written as a list of fields.
std::vector<uInt8> Contents(const Section &s) {
  if (s.type == "STR#") return StringList(s);
  if (s.type == "PTH#") return PathList(s);
  if (s.type == "STRG") {
    std::string text;
    // Lines are joined by a newline, with none after the last. The length is taken after joining:
    // "ab" and "c" give 4, then the text. ShowTextDialog reads this form.
    for (const std::string &line : s.lines) text += (text.empty() ? "" : "\n") + Unescape(line, s.lineNumber);
    std::vector<uInt8> bytes;
    PutBig(bytes, uInt32(text.size()), 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  }
  if (s.type == "STR ") {
    if (s.lines.size() != 1) Fail(s.lineNumber, "a text resource holds one line");
    std::vector<uInt8> bytes;
    PutPStr(bytes, Unescape(s.lines[0], s.lineNumber), s.lineNumber);
    return bytes;
  }
  return Fields(s);
}

// The type's four characters in memory order, as the engine's type codes.
uInt32 TypeCode(const std::string &type) {
  // The first character lands in the lowest byte, so "STR#" is 0x23525453. The casts to uInt8 keep
  // a character above 127 from extending its sign over the other bytes.
  return uInt32(uInt8(type[0])) | uInt32(uInt8(type[1])) << 8 | uInt32(uInt8(type[2])) << 16 | uInt32(uInt8(type[3])) << 24;
}

// Creates the file and adds the sections one by one. The first error skips the remaining steps and
// is the one returned.
MgErr Write(const std::vector<Section> &sections, const char *output) {
  Path path = nullptr;
  if (MgErr err = FNativeTextToPath(output, &path)) return err;
  (void)FRemove(path);  // a fresh file: nothing of an earlier build is kept
  MgErr err = RCreateFile(path, 1, kEngineCreator, kResTypePlain, 0644);
  ResRefnum file = 0;
  if (err == kErrNone) err = ROpenFile(path, 0, &file, nullptr, nullptr);
  FDestroyPath(&path);
  for (size_t i = 0; err == kErrNone && i < sections.size(); ++i) {
    const std::vector<uInt8> bytes = Contents(sections[i]);
    UHandle h = nullptr;
    err = AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size()));
    if (err == kErrNone) err = RAdd(h, file, TypeCode(sections[i].type), sections[i].id, nullptr);
  }
  if (err == kErrNone) err = RUpdateFile(file);
  // An opened file is closed even after a failure; the error of closing counts only when nothing
  // failed before.
  if (file) {
    const MgErr closed = RCloseFile(file);
    if (err == kErrNone) err = closed;
  }
  return err;
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zrapp_gen SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "zrapp_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string source = argv[1];
  const size_t slash = source.rfind('/');
  // Keeps the slash, so names can be appended directly: "rsrc/zrapp.src" gives "rsrc/". Without a
  // slash the folder is empty and names are relative to the current directory.
  gSourceFolder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
  // Parsing comes before Write, so a malformed header ends the program while an existing output
  // file is still untouched.
  const std::vector<Section> sections = Parse(in);
  if (MemInit() != kErrNone) return 1;
  ThInit();
  if (RMgrInit() != kErrNone) return 1;
  if (const MgErr err = Write(sections, argv[2])) {
    std::fprintf(stderr, "zrapp_gen: cannot write %s: error %d\n", argv[2], int(err));
    // Removes what Write left, so that a half-written file is not taken for a finished one.
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
