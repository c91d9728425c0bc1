// Reading the XML form back: what each type accepts, the decoding of
// entities, skipped variants and template elements, older waveform
// documents, and a table of hostile texts each of which must give its
// error without a crash or an allocation beyond what the text justifies.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "data/xml/xml_data.h"
#include "tests/data/data_fixture.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using XMLReaderTest = DataTest;

// Lines joined with CR LF, as the writer ends them.
std::string Lines(const std::vector<std::string> &lines) {
  std::string text;
  // The last line gets its CR LF too, so texts built here can be joined without a separator.
  for (const std::string &line : lines) text += line + "\r\n";
  return text;
}

// Each call builds a new reader, so no position carries over from one text to the next. The length
// is passed explicitly and the reader cannot count on a terminator. The data pointer may be null,
// in which case nothing is stored.
MgErr Read(const TypeDesc *td, const std::string &text, void *data, int32 flags = 0) {
  XMLDataReader reader(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), kFlattenVersion, flags);
  return reader.ReadData(td, data);
}

// A string handle holds a four-byte length and then the bytes, with no terminator. A null handle
// and a length of zero both come back as "", so a test using this cannot tell them apart.
std::string StringOf(UHandle h) {
  if (!h) return "";
  int32 n;
  std::memcpy(&n, *h, 4);
  return std::string(reinterpret_cast<const char *>(*h + 4), size_t(n));
}

// The value goes in as it stands, without escaping, so callers write entities such as &lt;
// themselves. The same tag opens and closes the element, which means a wrong tag here tests the
// type check and not the closing.
std::string Scalar3(const char *tag, const char *value) {
  return Lines({std::string("<") + tag + ">", "<Name>n</Name>", std::string("<Val>") + value + "</Val>",
                std::string("</") + tag + ">"});
}

TEST_F(XMLReaderTest, IntegersUnderAnyTagOfTheirWidth) {
  // The tag has to match the width, and the sign comes from the type: "-7" under U8 is still -7
  // for code 0x01. A tag of another width gives 1106, and text that is no number gives 1108.
  // Boolean stands apart, since U8 is refused for it.
  struct Row {
    uint8_t code;
    const char *tag;
    const char *text;
    MgErr expected;
    int64 value;
  } rows[] = {
      {0x01, "I8", "-5", 0, -5},        {0x01, "U8", "-7", 0, -7},     {0x01, "EB", "12", 0, 12},
      {0x05, "U8", "250", 0, 250},      {0x02, "I16", "-300", 0, -300}, {0x06, "EW", "65535", 0, 65535},
      {0x03, "U32", "-2", 0, -2},       {0x07, "EL", "4000000000", 0, 4000000000},
      {0x03, "I16", "1", 1106, 0},      {0x01, "I32", "1", 1106, 0},   {0x03, "I32", "", 1108, 0},
      {0x03, "I32", "x1", 1108, 0},     {0x21, "Boolean", "1", 0, 1},  {0x21, "Boolean", "", 1108, 0},
      {0x21, "U8", "1", 1106, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.tag) + " " + r.text);
    TypedValue v(Scalar(r.code), false);
    EXPECT_EQ(Read(v.td(), Scalar3(r.tag, r.text), v.data()), r.expected);
    // After an error the stored value is not part of what this table promises, so it is not
    // compared.
    if (r.expected) continue;
    // The size picks the width of the load and the type code picks its sign. The sign matters
    // because 250 stored under 0x05 would come back as -6 if it were loaded as int8.
    switch (DataSize(v.td())) {
      case 1: EXPECT_EQ(r.code == 0x01 ? int64(v.At<int8>()) : int64(v.At<uInt8>()), r.value); break;
      case 2: EXPECT_EQ(r.code == 0x02 ? int64(v.At<int16>()) : int64(v.At<uInt16>()), r.value); break;
      default: EXPECT_EQ(r.code == 0x03 ? int64(v.At<int32>()) : int64(v.At<uInt32>()), r.value); break;
    }
  }
  // The empty value forms are no number.
  TypedValue v(Scalar(0x03), false);
  // The error is 1108 and not 1105, which shows that the self-closed name is accepted as an empty
  // name and that the reader gets as far as the value.
  EXPECT_EQ(Read(v.td(), Lines({"<I32>", "<Name/>", "<Val/>", "</I32>"}), v.data()), 1108);
}

TEST_F(XMLReaderTest, RealAndComplexNumbers) {
  TypedValue d(Scalar(0x0A), false);
  EXPECT_EQ(Read(d.td(), Scalar3("DBL", "5.00000E-2"), d.data()), 0);
  EXPECT_DOUBLE_EQ(d.At<double>(), 0.05);
  EXPECT_EQ(Read(d.td(), Scalar3("DBL", "-Inf"), d.data()), 0);
  EXPECT_EQ(d.At<double>(), -INFINITY);
  // Real numbers are stricter than integers: "1.0" would be a fine DBL, but the SGL tag alone is
  // enough for 1106.
  EXPECT_EQ(Read(d.td(), Scalar3("SGL", "1.0"), d.data()), 1106);
  EXPECT_EQ(Read(d.td(), Scalar3("DBL", "one"), d.data()), 1108);
  // A number with a unit is read under the plain DBL tag, and the text does not mention the unit.
  TypedValue u(Unit(0x1A, {{1, 1}}), false);
  EXPECT_EQ(Read(u.td(), Scalar3("DBL", "2.5"), u.data()), 0);
  EXPECT_EQ(u.At<double>(), 2.5);
  TypedValue c(Scalar(0x0D), false);
  // Both parts share one value element, separated by a blank and ended by "i". The real part is
  // stored at offset 0 and the imaginary part at offset 8.
  EXPECT_EQ(Read(c.td(), Scalar3("CDB", "1.00000 -2.00000 i"), c.data()), 0);
  EXPECT_EQ(c.At<double>(0), 1.0);
  EXPECT_EQ(c.At<double>(8), -2.0);
}

TEST_F(XMLReaderTest, EnumerationsCheckTheirItemsAndRefuseValuesOutsideThem) {
  // The first item contains a less-than sign, which the document writes as &lt;, so the choices
  // can match only if they are decoded before the comparison.
  const Desc type = Enum(0x16, {"a<b", "c", "d"});
  const auto doc = [](const char *second, const char *value) {
    return Lines({"<EW>", "<Name></Name>", "<Choice>a&lt;b</Choice>", std::string("<Choice>") + second + "</Choice>",
                  "<Choice>d</Choice>", std::string("<Val>") + value + "</Val>", "</EW>"});
  };
  // Valid items are 0 to 2. A value of -1 and an empty value both end up as 0, and " 1x" is read
  // as 1, so this parsing is more lenient than that of plain integers. A value of 3 is the first
  // one out of range. The names must match exactly: "C" differs in case and "cc" in length, and
  // both give 1107.
  const struct {
    const char *second;
    const char *value;
    MgErr expected;
    uInt16 stored;
  } rows[] = {
      {"c", "2", 0, 2},    {"c", "-1", 0, 0},     {"c", " 1x", 0, 1}, {"c", "", 0, 0},
      {"c", "3", 1108, 9}, {"c", "7", 1108, 9},   {"c", "99999999999999999999", 1108, 9},
      {"C", "1", 1107, 9}, {"cc", "1", 1107, 9},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.second) + " " + r.value);
    TypedValue v(type, false);
    // The 9 is outside the item range and no accepted row stores it, so finding it afterwards
    // proves that a refused text wrote nothing.
    v.Put(uInt16(9));
    EXPECT_EQ(Read(v.td(), doc(r.second, r.value), v.data()), r.expected);
    EXPECT_EQ(v.At<uInt16>(), r.stored);
  }
  TypedValue v(type, false);
  // Here the value stands where the first choice is due, which is a wrong element (1105) and not a
  // wrong item name (1107).
  EXPECT_EQ(Read(v.td(), Lines({"<EW>", "<Name></Name>", "<Val>1</Val>", "</EW>"}), v.data()), 1105);
}

TEST_F(XMLReaderTest, StringsDecodeOnlyTheThreeEntities) {
  TypedValue v(Str(), false);
  // Decoding is a single pass: &amp;lt; becomes &lt; and is not decoded again to a less-than sign.
  // The quote entity, the numeric entity and the &amp without its semicolon stay as they are.
  EXPECT_EQ(Read(v.td(), Scalar3("String", "&amp;lt; &lt;&gt; &quot; &#60; &amp"), v.data()), 0);
  EXPECT_EQ(StringOf(v.At<UHandle>()), "&lt; <> &quot; &#60; &amp");
  // Reading again replaces the handle.
  EXPECT_EQ(Read(v.td(), Scalar3("DAQChannel", ""), v.data()), 0);
  EXPECT_EQ(StringOf(v.At<UHandle>()), "");
  // For type code 0x33 the text is taken literally, so the entity survives under the same String
  // tag.
  TypedValue raw(Str(-1, 0x33), false);
  EXPECT_EQ(Read(raw.td(), Scalar3("String", "&lt;"), raw.data()), 0);
  EXPECT_EQ(StringOf(raw.At<UHandle>()), "&lt;");
  // Of the 13 characters, the first & begins no entity and stays, &amp; becomes &, the following
  // amp; is plain text, and &gt stays because the length ends before any semicolon.
  EXPECT_EQ(XMLDecodeEntities(reinterpret_cast<const uInt8 *>("&&amp;amp;&gt"), 13), "&&amp;&gt");
}

TEST_F(XMLReaderTest, PathsAndTheNotAPathValue) {
  TypedValue v(Str(-1, 0x32), false);
  EXPECT_EQ(Read(v.td(), Scalar3("Path", "/tmp/a&amp;b"), v.data()), 0);
  char text[64];
  FPathToCText(v.At<Path>(), text, sizeof text);
  EXPECT_STREQ(text, "/tmp/a&b");
  // This reads into the same v as before, so it also covers replacing an earlier path. The two
  // checks after it tell the special value from an ordinary path and from something that is no
  // path value at all.
  EXPECT_EQ(Read(v.td(), Scalar3("Path", "&lt;Not A Path&gt;"), v.data()), 0);
  EXPECT_FALSE(FIsAPath(v.At<Path>()));
  EXPECT_TRUE(FIsAPathOrNotAPath(v.At<Path>()));
}

TEST_F(XMLReaderTest, ClustersNeedTheirExactElementCount) {
  const Desc type = Cluster({Scalar(0x03), Str()});
  // The document always holds two elements and the count alone varies, so each failure comes from
  // the count text. The loose line between the elements has to be passed over without being
  // counted.
  const auto doc = [](const char *count) {
    return Lines({"<Cluster>", "<Name></Name>", std::string("<NumElts>") + count + "</NumElts>", "<I32>",
                  "<Name></Name>", "<Val>4</Val>", "</I32>", "a comment, ignored", "<String>", "<Name></Name>",
                  "<Val>s</Val>", "</String>", "</Cluster>"});
  };
  // The count takes digits and nothing else: a leading blank or plus sign is refused even though
  // the number would be right. A number too large for 32 bits must be refused too, not wrapped.
  for (const auto &[count, expected] : std::vector<std::pair<const char *, MgErr>>{
           {"2", 0}, {" 2", 1108}, {"3", 1108}, {"", 1108}, {"+2", 1108}, {"99999999999999", 1108}}) {
    SCOPED_TRACE(count);
    TypedValue v(type, false);
    EXPECT_EQ(Read(v.td(), doc(count), v.data()), expected);
  }
  TypedValue v(type, false);
  ASSERT_EQ(Read(v.td(), doc("2"), v.data()), 0);
  EXPECT_EQ(v.At<int32>(0), 4);
  EXPECT_EQ(StringOf(v.At<UHandle>(4)), "s");
}

TEST_F(XMLReaderTest, ArraysAndSkippedTemplates) {
  TypedValue grid(Array({-1, -1}, Scalar(0x03)), false);
  // There is one Dimsize element for each dimension of the type, outermost first, and then the
  // elements follow in a single run without any row marks.
  std::vector<std::string> lines = {"<Array>", "<Name></Name>", "<Dimsize>2</Dimsize>", "<Dimsize>2</Dimsize>"};
  for (int i = 1; i <= 4; ++i)
    for (const std::string &l : {std::string("<I32>"), std::string("<Name/>"), "<Val>" + std::to_string(i) + "</Val>",
                                 std::string("</I32>")})
      lines.push_back(l);
  lines.push_back("</Array>");
  ASSERT_EQ(Read(grid.td(), Lines(lines), grid.data()), 0);
  const UHandle h = grid.At<UHandle>();
  ASSERT_NE(h, nullptr);
  const int32 *words = reinterpret_cast<const int32 *>(*h);
  // The handle starts with one word for each dimension and the elements come straight after, so
  // the 2 by 2 grid is the six words 2, 2, 1, 2, 3, 4 with the last index running fastest.
  EXPECT_EQ(std::vector<int32>(words, words + 6), (std::vector<int32>{2, 2, 1, 2, 3, 4}));

  // An empty array's template, itself holding arrays, is skipped whole and
  // the element after it is read.
  TypedValue pair(Cluster({Array({-1}, Cluster({Array({-1}, Scalar(0x03))})), Scalar(0x03)}), false);
  // The first closing Array tag belongs to the inner template, so the skip has to count nested
  // openings and closings to find the end of the outer one. The empty I32 value in the template
  // would give 1108 if it were read as a number.
  const std::string doc = Lines({"<Cluster>", "<Name></Name>", "<NumElts>2</NumElts>", "<Array>", "<Name></Name>",
                                 "<Dimsize>0</Dimsize>", "<Cluster>", "<Name></Name>", "<NumElts>1</NumElts>",
                                 "<Array>", "<Name></Name>", "<Dimsize>0</Dimsize>", "<I32>", "<Name></Name>",
                                 "<Val></Val>", "</I32>", "</Array>", "</Cluster>", "</Array>", "<I32>",
                                 "<Name></Name>", "<Val>8</Val>", "</I32>", "</Cluster>"});
  ASSERT_EQ(Read(pair.td(), doc, pair.data()), 0);
  const UHandle inner = pair.At<UHandle>(0);
  // An empty array may be a null handle or a handle whose count is 0, and the test accepts both.
  EXPECT_TRUE(!inner || *reinterpret_cast<const int32 *>(*inner) == 0);
  EXPECT_EQ(pair.At<int32>(4), 8);

  // Arrays of fixed size are read only when the flags allow them.
  TypedValue fixed(Array({FixedBound(1)}, Scalar(0x03)), false);
  const std::string one = Lines({"<Array>", "<Name></Name>", "<Dimsize>1</Dimsize>", "<I32>", "<Name></Name>",
                                 "<Val>5</Val>", "</I32>", "</Array>"});
  EXPECT_EQ(Read(fixed.td(), one, fixed.data()), 1);
  EXPECT_EQ(Read(fixed.td(), one, fixed.data(), 0x80), 0);
}

TEST_F(XMLReaderTest, VariantsAreSkippedAndKeepTheirContents) {
  const Bytes td = Cluster({Scalar(0x53), Scalar(0x03)}).Native();
  uInt8 value[8] = {};
  ZrVariant *variant = ZrVariantNew();
  const int32 kept = 77;
  ASSERT_EQ(ZrVariantSetValue(&variant, TD(Scalar(0x03).Native()), &kept), 0);
  // ZrVariantSetValue gets the address of the pointer, so the pointer is copied into the cluster
  // after that call. It takes four bytes, which puts the integer at offset 4.
  std::memcpy(value, &variant, 4);
  // Three variants are nested under the same tag. Stopping at the first closing tag would leave
  // two closings standing where the I32 element is due.
  const std::string doc = Lines({"<Cluster>", "<Name></Name>", "<NumElts>2</NumElts>", "<ZrVariant>",
                                 "<Name></Name>", "<ZrVariant>", "<Name></Name>", "<ZrVariant>", "<Name></Name>",
                                 "</ZrVariant>", "</ZrVariant>", "</ZrVariant>", "<I32>", "<Name></Name>",
                                 "<Val>3</Val>", "</I32>", "</Cluster>"});
  EXPECT_EQ(Read(td.data(), doc, value), 0);
  int32 after;
  std::memcpy(&after, value + 4, 4);
  EXPECT_EQ(after, 3);
  // The pointer has to be the same and its contents still 77; the first check alone would miss a
  // change made in place.
  EXPECT_EQ(std::memcmp(value, &variant, 4), 0);
  EXPECT_EQ(*reinterpret_cast<const int32 *>(variant->data), 77);
  // The cluster held a copy of this pointer in raw bytes that release nothing by themselves, so
  // the variant is destroyed once, here.
  ZrVariantDestroy(variant, 1);
}

TEST_F(XMLReaderTest, RefnumsCheckKindAndType) {
  const std::string cls = "My.Class";
  // The middle lines stand between the name and the value. A kind may be left out, but one that is
  // given must match, unless the refnum's number has no entry to compare with, as with 40. Object
  // and generic refnums must match in their RefType as well. The prefix must be a lower-case "0x"
  // with at least one digit after it.
  const struct {
    const char *what;
    Desc type;
    std::vector<std::string> middle;
    const char *value;
    MgErr expected;
  } rows[] = {
      {"TCP", Refnum(5), {"<RefKind>TCP</RefKind>"}, "0x0000001f", 0},
      {"without a kind", Refnum(5), {}, "0x1f", 0},
      {"upper-case X", Refnum(5), {"<RefKind>TCP</RefKind>"}, "0X1F", 1108},
      {"no digits", Refnum(5), {"<RefKind>TCP</RefKind>"}, "0x", 1108},
      {"wrong kind", Refnum(5), {"<RefKind>UDP</RefKind>"}, "0x1", 1106},
      {"kind outside the table", Refnum(40), {"<RefKind>anything</RefKind>"}, "0x1", 0},
      {"application", RefnumObject(1, Scalar(0)), {"<RefKind>ZR Object</RefKind>", "<RefType>Application</RefType>"},
       "0x2", 0},
      {"control expected", RefnumObject(3, Scalar(0)), {"<RefKind>ZR Object</RefKind>", "<RefType>VI</RefType>"},
       "0x2", 1106},
      {"generic", RefnumGeneric(20, cls, nullptr), {"<RefKind>Generic</RefKind>", "<RefType>My.Class</RefType>"},
       "0x3", 0},
      {"generic of another class", RefnumGeneric(20, cls, nullptr),
       {"<RefKind>Generic</RefKind>", "<RefType>Other</RefType>"}, "0x3", 1106},
      {"element other than a kind", Refnum(5), {"<Kind>TCP</Kind>"}, "0x1", 1105},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> lines = {"<Refnum>", "<Name></Name>"};
    lines.insert(lines.end(), r.middle.begin(), r.middle.end());
    lines.push_back(std::string("<Val>") + r.value + "</Val>");
    lines.push_back("</Refnum>");
    TypedValue v(r.type, false);
    EXPECT_EQ(Read(v.td(), Lines(lines), v.data()), r.expected);
    if (!r.expected) {
      // The prefix is stepped over before the conversion, so "0x0000001f" is compared as 31.
      EXPECT_EQ(v.At<uInt32>(), std::stoul(r.value + 2, nullptr, 16));
    }
  }
}

TEST_F(XMLReaderTest, TagsWithoutAFormAndTypesWithoutOne) {
  TypedValue v(Scalar(0x03), false);
  // These tags get the same 1103 as an unknown tag, before any comparison with the type.
  EXPECT_EQ(Read(v.td(), Lines({"<Default>", "<Name></Name>", "</Default>"}), v.data()), 1103);
  EXPECT_EQ(Read(v.td(), Lines({"<OldWaveform>", "<Name></Name>", "</OldWaveform>"}), v.data()), 1103);
  // Anything after a blank in a tag is ignored.
  EXPECT_EQ(Read(v.td(), Lines({"<I32 unit=\"V\">", "<Name></Name>", "<Val>6</Val>", "</I32>"}), v.data()), 0);
  EXPECT_EQ(v.At<int32>(), 6);
  TypedValue i64(Scalar(0x04), false);
  MgErr err = 0;
  // The error is carried out through a captured variable because the call itself returns the debug
  // text. The I32 tag is a known one, so 1109 comes from the type code 0x04 and not from the text.
  const std::string log = CaptureDebugOutput(
      [&] { err = Read(i64.td(), Lines({"<I32>", "<Name></Name>", "<Val>1</Val>", "</I32>"}), i64.data()); });
  EXPECT_EQ(err, 1109);
  EXPECT_NE(log.find("reading unexpected type (0x4)"), std::string::npos);
  // Without storage only the tag and the name are taken.
  EXPECT_EQ(Read(v.td(), Lines({"<I32>", "<Name></Name>", "<Val>x</Val>", "</I32>"}), nullptr), 0);
}

// A waveform document of the older layout: the start time as a DBL, an
// extra "hi res t0" cluster and six elements.
std::string OldWaveformDocument(const char *t0, bool withHiRes) {
  // The count says 6 whether or not the "hi res t0" cluster is added. Without it there are five
  // elements, and the attributes variant stands where that cluster is due.
  std::vector<std::string> lines = {"<WDT>", "<Name>wave</Name>", "<Cluster>", "<Name></Name>", "<NumElts>6</NumElts>",
                                    "<DBL>", "<Name>t0</Name>", std::string("<Val>") + t0 + "</Val>", "</DBL>",
                                    "<DBL>", "<Name>dt</Name>", "<Val>0.25000</Val>", "</DBL>", "<Array>",
                                    "<Name>Y</Name>", "<Dimsize>2</Dimsize>", "<DBL>", "<Name></Name>",
                                    "<Val>1.00000</Val>", "</DBL>", "<DBL>", "<Name></Name>", "<Val>2.00000</Val>",
                                    "</DBL>", "</Array>", "<Cluster>", "<Name>error</Name>", "<NumElts>3</NumElts>",
                                    "<Boolean>", "<Name>status</Name>", "<Val>0</Val>", "</Boolean>", "<I32>",
                                    "<Name>code</Name>", "<Val>0</Val>", "</I32>", "<String>", "<Name>source</Name>",
                                    "<Val></Val>", "</String>", "</Cluster>"};
  if (withHiRes) {
    for (const char *l : {"<Cluster>", "<Name>hi res t0</Name>", "<NumElts>2</NumElts>", "<DBL>", "<Name></Name>",
                          "<Val>0.00000</Val>", "</DBL>", "<DBL>", "<Name></Name>", "<Val>0.00000</Val>", "</DBL>",
                          "</Cluster>"})
      lines.push_back(l);
  }
  for (const char *l : {"<ZrVariant>", "<Name>attributes</Name>", "</ZrVariant>", "</Cluster>", "</WDT>"})
    lines.push_back(l);
  return Lines(lines);
}

TEST_F(XMLReaderTest, OlderWaveformDocumentsAreBroughtUpToDate) {
  const TypeDesc *td = BuiltinTD(kBuiltinDBLWaveform);
  ASSERT_NE(td, nullptr);
  std::vector<uInt8> value(size_t(DataSize(td)) + 1, 0);
  ASSERT_EQ(InflateDefData(td, value.data()), 0);
  ASSERT_EQ(Read(td, OldWaveformDocument("1.50000", true), value.data()), 0);
  uInt32 t0[4];
  std::memcpy(t0, value.data(), 16);
  // The words run from low to high: two for the fraction, then two for the seconds. For 1.5 the
  // half is 0x80000000 in the upper fraction word and the 1 is in the lower seconds word.
  EXPECT_EQ(std::vector<uInt32>(t0, t0 + 4), (std::vector<uInt32>{0, 0x80000000u, 1, 0}));
  double dt;
  std::memcpy(&dt, value.data() + 16, 8);
  EXPECT_EQ(dt, 0.25);
  UHandle y;
  // The stamp takes bytes 0 to 15 and dt bytes 16 to 23, so the Y handle is at 24. Its samples
  // begin after a four-byte count and need not be aligned for a double, hence the copy.
  std::memcpy(&y, value.data() + 24, 4);
  ASSERT_NE(y, nullptr);
  double samples[2];
  std::memcpy(samples, *y + 4, 16);
  EXPECT_EQ(samples[0], 1.0);
  EXPECT_EQ(samples[1], 2.0);
  DeflateData(td, value.data(), value.data() + value.size());

  // The start time in seconds becomes the 64.64 time stamp, negatives as
  // the 128-bit negation and infinities as the extreme values.
  const struct {
    const char *seconds;
    std::vector<uInt32> words;
  } stamps[] = {
      {"0.00000", {0, 0, 0, 0}},
      {"-1.50000", {0, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}},
      {"4294967296.25000", {0, 0x40000000u, 0, 1}},
      {"Inf", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu}},
      {"-Inf", {0, 0, 0, 0x80000000u}},
  };
  for (const auto &row : stamps) {
    SCOPED_TRACE(row.seconds);
    std::vector<uInt8> wave(size_t(DataSize(td)) + 1, 0);
    ASSERT_EQ(Read(td, OldWaveformDocument(row.seconds, true), wave.data()), 0);
    uInt32 words[4];
    std::memcpy(words, wave.data(), 16);
    // For -1.5, the words of 1.5 are inverted and 1 is added: the carry leaves 0 and 0x80000000 in
    // the fraction, with 0xFFFFFFFE and 0xFFFFFFFF above. The value 4294967296.25 is 2^32 plus a
    // quarter, so the upper seconds word is 1 and the fraction is 0x40000000.
    EXPECT_EQ(std::vector<uInt32>(words, words + 4), row.words);
    DeflateData(td, wave.data(), wave.data() + wave.size());
  }

  std::vector<uInt8> other(size_t(DataSize(td)) + 1, 0);
  // The missing cluster shows up as a wrong tag, 1106, while a start time that is no number gives
  // 1108. Both reads use the same buffer, which is released once after the second.
  EXPECT_EQ(Read(td, OldWaveformDocument("1.50000", false), other.data()), 1106);
  EXPECT_EQ(Read(td, OldWaveformDocument("soon", true), other.data()), 1108);
  DeflateData(td, other.data(), other.data() + other.size());
}

TEST_F(XMLReaderTest, TheEntryPointResetsTheValueAfterAnError) {
  const Bytes td = Cluster({Str(), Scalar(0x03)}).Native();
  uInt8 value[8] = {};
  // The string comes before the bad integer, so it has been read by the time the error occurs.
  // Without a reset "kept?" would still be in the value.
  const std::string doc = Lines({"<Cluster>", "<Name></Name>", "<NumElts>2</NumElts>", "<String>", "<Name></Name>",
                                 "<Val>kept?</Val>", "</String>", "<I32>", "<Name></Name>", "<Val>bad</Val>", "</I32>",
                                 "</Cluster>"});
  const int32 n = int32(doc.size());
  // The entry point takes a string handle, so the block needs four bytes for the length in front
  // of the text.
  UHandle text = DSNewHandle(size_t(n) + 4);
  std::memcpy(*text, &n, 4);
  std::memcpy(*text + 4, doc.data(), doc.size());
  LStrHandle s = reinterpret_cast<LStrHandle>(text);
  EXPECT_EQ(XMLUnflattenData(s, value, td.data(), n, 0), 1108);
  EXPECT_EQ(StringOf(*reinterpret_cast<UHandle *>(value)), "");
  EXPECT_EQ(*reinterpret_cast<int32 *>(value + 4), 0);
  // A length beyond the text is cut to it.
  EXPECT_EQ(XMLUnflattenData(s, value, td.data(), n + 1000, 0), 1108);
  DeflateData(td.data(), value, value + 8);
  DSDisposeHandle(text);
}

struct Hostile {
  // One row gives a label for the trace, the type to read, the text and the error that must come
  // back, where 0 means the text is accepted.
  const char *what;
  Desc td;
  std::string text;
  MgErr expected;
};

std::string Repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// In these rows 1103 means that no known type tag was found where one is due, 1104 that an element
// is not closed properly, 1105 that another element stands in place of the expected one, 1106 that
// the content does not suit the type, 1108 that a value or count is unusable, and 74 that the
// claimed array size is too large.
TEST_F(XMLReaderTest, HostileTexts) {
  const Desc i32 = Scalar(0x03);
  const Desc vector = Array({-1}, Scalar(0x03));
  // Three clusters deep, to go with the text that repeats the cluster head three times and then
  // stops just where the integer would begin.
  const Desc deep = Cluster({Cluster({Cluster({Scalar(0x03)})})});
  const std::string arrayHead = "<Array>\r\n<Name></Name>\r\n";
  // Some numbers are chosen around 32-bit limits. The dimension 4294967296 would wrap to 0, and
  // the element count 4294967297 would wrap to 1, the cluster's true count. Two dimensions of
  // 100000 each fit, but their product is 10^10. The 200 blanks give the text room for the three
  // claimed elements, so the error is the missing second element and not the size. Each
  // nine-character &amp;amp; shrinks to the five characters &amp; and is not decoded further.
  const std::vector<Hostile> rows = {
      {"empty text", i32, "", 1103},
      {"a lone less-than", i32, "<", 1103},
      {"no greater-than", i32, "<I32", 1103},
      {"no tag at all", i32, "I32>", 1103},
      {"unknown type tag", i32, "<Int32>\r\n<Name></Name>\r\n<Val>1</Val>\r\n</Int32>", 1103},
      {"a declaration first", i32, "<?xml version=\"1.0\"?>" + Scalar3("I32", "1"), 1103},
      {"a doctype with entities", i32,
       "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + Scalar3("I32", "1"), 1103},
      {"never closed", i32, "<I32>\r\n<Name></Name>\r\n<Val>1</Val>\r\n", 1104},
      {"closed as another type", i32, "<I32>\r\n<Name></Name>\r\n<Val>1</Val>\r\n</I16></I32>", 1104},
      {"name element missing", i32, "<I32>\r\n<Val>1</Val>\r\n</I32>", 1105},
      {"name closed wrongly", i32, "<I32>\r\n<Name>x</Nome>\r\n<Val>1</Val>\r\n</I32>", 1104},
      {"name left open", i32, "<I32>\r\n<Name>x<Val>1</Val>\r\n</I32>", 1104},
      {"value element missing", i32, "<I32>\r\n<Name></Name>\r\n<Value>1</Value>\r\n</I32>", 1105},
      {"value never closed", i32, "<I32>\r\n<Name></Name>\r\n<Val>1\r\n</I32>", 1104},
      {"value text not a number", i32, Scalar3("I32", "0x10"), 1108},
      {"deep text for a shallow type", i32, Repeat("<Cluster>", 100000) + Scalar3("I32", "1"), 1104},
      {"deep type, text stops", deep, Repeat("<Cluster>\r\n<Name></Name>\r\n<NumElts>1</NumElts>\r\n", 3), 1104},
      {"huge dimension", vector, arrayHead + "<Dimsize>4294967296</Dimsize>\r\n</Array>", 74},
      {"endless digits", vector, arrayHead + "<Dimsize>" + std::string(5000, '9') + "</Dimsize>\r\n</Array>", 74},
      {"count beyond the text", vector, arrayHead + "<Dimsize>100000000</Dimsize>\r\n</Array>", 74},
      {"product overflows", Array({-1, -1}, Scalar(0x03)),
       arrayHead + "<Dimsize>100000</Dimsize>\r\n<Dimsize>100000</Dimsize>\r\n</Array>", 74},
      {"negative dimension", vector, arrayHead + "<Dimsize>-1</Dimsize>\r\n</Array>", 1108},
      {"fewer elements than claimed", vector,
       arrayHead + "<Dimsize>3</Dimsize>\r\n" + Scalar3("I32", "1") + "</Array>" + std::string(200, ' '), 1103},
      {"template never closed", vector, arrayHead + "<Dimsize>0</Dimsize>\r\n" + Scalar3("I32", ""), 1104},
      {"template with more openings than closings", vector,
       arrayHead + "<Dimsize>0</Dimsize>\r\n<Array><Array></Array>", 1104},
      {"huge element count", Cluster({i32}),
       "<Cluster>\r\n<Name></Name>\r\n<NumElts>4294967297</NumElts>\r\n" + Scalar3("I32", "1") + "</Cluster>", 1108},
      {"variant never closed", Scalar(0x53), "<ZrVariant>\r\n<Name></Name>\r\n<ZrVariant>\r\n</ZrVariant>", 1104},
      {"variant without a close", Scalar(0x53), "<ZrVariant>\r\n<Name></Name>\r\n", 1104},
      {"entity bomb stays literal", Str(), Scalar3("String", Repeat("&amp;amp;", 20000).c_str()), 0},
      {"refnum value garbage", Refnum(5), "<Refnum>\r\n<Name></Name>\r\n<Val>0xZZ</Val>\r\n</Refnum>", 1108},
      {"waveform tag for a time stamp", Measure(6, Cluster({i32, i32, i32, i32})),
       "<DBLWaveform>\r\n<Name></Name>\r\n</DBLWaveform>", 1106},
      {"legacy waveform without its start time", Measure(3, Cluster({i32})),
       "<WDT>\r\n<Name></Name>\r\n</WDT>", 1106},
  };
  for (const Hostile &row : rows) {
    SCOPED_TRACE(row.what);
    TypedValue v(row.td, false);
    MemCounters before, after;
    // The counters are taken after v exists, so its own handles are not charged to the read. The
    // limit is on the number of handles created, not on their size, and it also holds for rows
    // that fail.
    DSGetCounters(&before);
    EXPECT_EQ(Read(v.td(), row.text, v.data()), row.expected);
    DSGetCounters(&after);
    // At most the handles of one small value.
    EXPECT_LE(after.handlesCreated - before.handlesCreated, 4);
  }
}

}  // namespace
