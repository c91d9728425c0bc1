// The XML form of typed values: one value element per value, written line
// by line (every line ends CR LF, no indentation) and read back by a
// scanner that follows the type descriptor element by element.
//
// A value element is "<tag>", "<Name>name</Name>", a body that depends on
// the type code, "</tag>". Bodies hold "<Val>" lines for scalars,
// "<Choice>" lines for enumeration items, "<NumElts>" for clusters,
// "<Dimsize>" for arrays and "<RefKind>"/"<RefType>" for refnums. Only
// "&amp;", "&lt;" and "&gt;" are entities; there are no attributes,
// declarations, comments or external references.
#pragma once

#include <map>
#include <string>

#include "zr/strings.h"
#include "zr/type_desc.h"

// The number format of values in fixed notation.
constexpr int32 kFixedCode = -5;

// Writes value elements into a caller's buffer of a given capacity, or
// only counts their bytes when the buffer is null. Once an error is
// recorded (74 when the buffer is too small or a count would pass the
// largest string) every later write does nothing.
class XMLDataWriter {
 public:
  XMLDataWriter(uInt8 *buffer, int32 capacity);
  virtual ~XMLDataWriter();

  virtual int32 WriteI8(const void *value);
  virtual int32 WriteU8(const void *value);
  virtual int32 WriteI16(const void *value);
  virtual int32 WriteU16(const void *value);
  virtual int32 WriteI32(const void *value);
  virtual int32 WriteU32(const void *value);
  virtual int32 WriteSGL(const void *value);
  virtual int32 WriteDBL(const void *value);
  virtual int32 WriteEXT(const void *value);
  virtual int32 WriteCSG(const void *value);
  virtual int32 WriteCDB(const void *value);
  virtual int32 WriteCXT(const void *value);
  virtual int32 WriteBoolean(const void *value);
  virtual int32 WritePath(const void *value);
  virtual int32 WriteString(const void *value);
  virtual int32 WriteStringRaw(const void *value);
  // One value element of the type; null data writes the template form.
  // Returns the bytes written for it.
  virtual int32 WriteData(const TypeDesc *td, const void *data);
  // A literal through the engine's printf (its "\n" gives CR LF).
  virtual int32 WriteText(const char *text);
  virtual int32 WritePStrEscaped(ConstPStr text);
  virtual int32 WriteBytes(const void *bytes, int32 length);
  virtual int32 WriteDimsize(int32 size);
  virtual int32 WriteNumElts(int32 count);
  virtual int32 WriteRefnumVal(const void *value);
  virtual int32 WriteRefKind(const TypeDesc *td);
  virtual int32 WriteEB(const TypeDesc *td, const void *value);
  virtual int32 WriteEW(const TypeDesc *td, const void *value);
  virtual int32 WriteEL(const TypeDesc *td, const void *value);
  // Bytes with "&", "<" and ">" replaced by their entities.
  virtual int32 WriteEscaped(const void *bytes, int32 length);

  [[nodiscard]] MgErr Error() const { return error_; }
  int32 Count() const { return count_; }

 private:
  void Append(const void *bytes, int32 length);
  int32 WriteValueLine(const char *text);
  int32 WriteReal(uInt8 code, const void *value);
  int32 WriteComplex(uInt8 code, const void *value);
  int32 WriteEnum(const TypeDesc *td, uInt32 value, bool present);
  int32 WriteArray(const TypeDesc *td, const void *data);
  int32 WriteCluster(const TypeDesc *td, const void *data);
  int32 WriteVariant(const void *data);
  // The walk that writes one value element by the kind of its type.
  struct ElementWalk;

  MgErr error_ = kErrNone;
  int32 count_ = 0;
  int32 capacity_;
  uInt8 *buffer_;
};

// Reads one value element from a copy of the caller's text into typed
// storage, as the descriptor dictates. Flags bit 7 and above allow arrays
// of fixed size. The first error stops every later step.
class XMLDataReader {
 public:
  XMLDataReader(const uInt8 *text, int32 length, uInt32 version, int32 flags);
  virtual ~XMLDataReader();
  [[nodiscard]] virtual MgErr Error() const { return error_; }
  // Reads the element of the type into data (null: only the type tag and
  // the name are taken). Returns the error code.
  [[nodiscard]] virtual MgErr ReadData(const TypeDesc *td, void *data);

 private:
  // The walk that reads one value by the kind of its type.
  struct ValueWalk;
  // Scanning: the next "<...>" from the position and its tag name.
  bool NextTag(size_t *open, size_t *close, std::string *tag) const;
  bool NextIs(const char *text) const;
  size_t Find(const char *text, size_t from) const;
  void MoveTo(size_t position);
  bool ReadSimple(const char *tag, bool emptyForm);
  std::string Content() const;
  bool ContentDigits(int64 *value) const;
  bool ReadValueElement();
  bool CloseTypeElement();
  bool CloseNamed(const char *closing);
  bool ClosingTagAhead();
  void ReadTypeTag();
  void ReadName();
  // Values by type.
  void StoreNumber(uInt8 code, int32 format, uInt8 *data);
  void ReadInteger(uInt8 code, uInt8 *data);
  void ReadReal(uInt8 code, uInt8 *data);
  void ReadEnum(const TypeDesc *td, uInt8 code, uInt8 *data);
  void ReadString(uInt8 code, uInt8 *data);
  void ReadPath(uInt8 *data);
  void ReadArray(const TypeDesc *td, uInt8 *data);
  void SkipArrayTemplate();
  void ReadCluster(const TypeDesc *td, uInt8 *data);
  void SkipVariant();
  void ReadMeasure(const TypeDesc *td, uInt8 *data);
  void RewriteLegacyWaveform();
  void ReadRefnum(const TypeDesc *td, uInt8 *data);
  void Fail(MgErr err);

  int32 flags_;
  MgErr error_ = kErrNone;
  std::string input_;
  std::string typeTag_;   // of the value element being read
  std::string refKind_;   // the last refnum-kind text
  std::string refType_;   // the last refnum-type text
  size_t position_ = 0;   // where the next search starts
  size_t contentStart_ = 0;
  size_t contentLength_ = 0;
  // Where the closing tag of each type tag was last found.
  std::map<std::string, size_t> closingSeen_;
};

// Decodes "&lt;", "&gt;" and "&amp;"; every other byte stays as it is.
std::string XMLDecodeEntities(const uInt8 *text, size_t length);

// The exact byte count XMLDataWriter writes for the value (negative when
// it would pass the largest string).
int32 XMLFlatSize(const TypeDesc *td, const void *data, int32 flags);
// The value's XML text into the string handle (created or resized). With
// null data the text is left zero-filled and the length 0. 1 when the
// written length differs from the sized one.
[[nodiscard]] MgErr XMLFlattenData(LStrHandle *text, const TypeDesc *td, const void *data, int32 flags);
// Reads the first length bytes of the handle's text into data. Flag bit
// 22 reaches the reader as flag 1. After an error the value is emptied
// and set to its type's default.
[[nodiscard]] MgErr XMLUnflattenData(LStrHandle text, void *data, const TypeDesc *td, int32 length, int32 flags);

// The tag of a measurement flavour (its record's name; null for a flavour
// without a record) and the name of a refnum kind ("Unknown" outside
// 0..32).
const char *XMLMeasureName(int32 flavour);
const char *XMLRefnumKindName(int32 kind);
// Whether refnums of the kind carry a refnum-type line (object references
// and the generic kinds), and the text of that line for an object
// reference of the VI-server object type.
bool XMLRefnumHasType(int32 kind);
const char *XMLObjectRefTypeName(uInt16 objectType);
