// The XML form of typed values: golden texts written by hand for every
// type code, the number forms, the template form of absent data, and the
// sizing and buffer rules of the writer and its entry point.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/xml/xml_data.h"
#include "tests/data/data_fixture.h"
#include "zr/flatten.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using XMLWriterTest = DataTest;

// XmlWriterLines joined as the writer ends them: CR LF after every line.
std::string XmlWriterLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\r\n";
  return text;
}

// The text XMLFlattenData writes for the value; the sizing pass must agree.
std::string XML(const TypeDesc *td, const void *data) {
  LStrHandle h = nullptr;
  // A fatal assertion cannot be used in a function that returns a value, so a failure is only
  // recorded here and the null check below keeps the rest from reading through a missing handle.
  EXPECT_EQ(XMLFlattenData(&h, td, data, 0), 0);
  std::string text;
  if (h) text.assign(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt));
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  EXPECT_EQ(XMLFlatSize(td, data, 0), int32(text.size()));
  return text;
}

// A string handle holds a four-byte length followed by the bytes, with no terminator: "a<b" takes
// 7 bytes.
LStrHandle NewLStr(const std::string &s) {
  UHandle h = DSNewHandle(s.size() + 4);
  const int32 n = int32(s.size());
  std::memcpy(*h, &n, 4);
  std::memcpy(*h + 4, s.data(), s.size());
  return reinterpret_cast<LStrHandle>(h);
}

// One row of the table: the label shown on failure, the descriptor, a function that stores the
// value into fresh default data, and the expected lines without their line ends.
struct ScalarCase {
  const char *what;
  Desc type;
  std::function<void(TypedValue &)> set;
  std::vector<std::string> lines;
};

// Reals are written with five fractional digits, but a non-zero magnitude below 0.1 takes the
// exponent form: 0.05 gives 5.00000E-2, while 0.1 and 0 stay fixed. In a complex number the
// imaginary part carries its sign, as in "1.00000 -2.00000 i". When only that part is small and it
// is negative, a plus stands before the minus, as in "+-2.00000E-2"; when both parts are small it
// does not. Codes without an XML form give a Default element that keeps just the name.
TEST_F(XMLWriterTest, ScalarsOfEveryCode) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<ScalarCase> cases = {
      {"I8", Scalar(0x01).Name("n"), [](TypedValue &v) { v.Put(int8(-5)); },
       {"<I8>", "<Name>n</Name>", "<Val>-5</Val>", "</I8>"}},
      {"I16", Scalar(0x02), [](TypedValue &v) { v.Put(int16(-300)); },
       {"<I16>", "<Name></Name>", "<Val>-300</Val>", "</I16>"}},
      {"I32", Scalar(0x03), [](TypedValue &v) { v.Put(int32(-2147483647 - 1)); },
       {"<I32>", "<Name></Name>", "<Val>-2147483648</Val>", "</I32>"}},
      {"U8", Scalar(0x05), [](TypedValue &v) { v.Put(uInt8(200)); },
       {"<U8>", "<Name></Name>", "<Val>200</Val>", "</U8>"}},
      {"U16", Scalar(0x06), [](TypedValue &v) { v.Put(uInt16(65535)); },
       {"<U16>", "<Name></Name>", "<Val>65535</Val>", "</U16>"}},
      {"U32", Scalar(0x07), [](TypedValue &v) { v.Put(uInt32(4294967295u)); },
       {"<U32>", "<Name></Name>", "<Val>4294967295</Val>", "</U32>"}},
      {"SGL", Scalar(0x09), [](TypedValue &v) { v.Put(0.5f); },
       {"<SGL>", "<Name></Name>", "<Val>0.50000</Val>", "</SGL>"}},
      {"DBL pi", Scalar(0x0A), [](TypedValue &v) { v.Put(3.14159265358979); },
       {"<DBL>", "<Name></Name>", "<Val>3.14159</Val>", "</DBL>"}},
      {"DBL small", Scalar(0x0A), [](TypedValue &v) { v.Put(0.05); },
       {"<DBL>", "<Name></Name>", "<Val>5.00000E-2</Val>", "</DBL>"}},
      {"DBL 0.1", Scalar(0x0A), [](TypedValue &v) { v.Put(0.1); },
       {"<DBL>", "<Name></Name>", "<Val>0.10000</Val>", "</DBL>"}},
      {"DBL -0.1", Scalar(0x0A), [](TypedValue &v) { v.Put(-0.1); },
       {"<DBL>", "<Name></Name>", "<Val>-0.10000</Val>", "</DBL>"}},
      {"DBL zero", Scalar(0x0A), [](TypedValue &v) { v.Put(0.0); },
       {"<DBL>", "<Name></Name>", "<Val>0.00000</Val>", "</DBL>"}},
      {"DBL -Inf", Scalar(0x0A), [=](TypedValue &v) { v.Put(-inf); },
       {"<DBL>", "<Name></Name>", "<Val>-Inf</Val>", "</DBL>"}},
      {"DBL NaN", Scalar(0x0A), [](TypedValue &v) { v.Put(std::nan("")); },
       {"<DBL>", "<Name></Name>", "<Val>NaN</Val>", "</DBL>"}},
      {"DBL with unit", Unit(0x1A, {{1, 1}}), [](TypedValue &v) { v.Put(-12.5); },
       {"<DBL>", "<Name></Name>", "<Val>-12.50000</Val>", "</DBL>"}},
      {"EXT", Scalar(0x0B), [](TypedValue &v) { ExtStore(-12.5L, v.data()); },
       {"<EXT>", "<Name></Name>", "<Val>-12.50000</Val>", "</EXT>"}},
      {"CSG", Scalar(0x0C), [](TypedValue &v) { v.Put(1.0f, 0); v.Put(2.0f, 4); },
       {"<CSG>", "<Name></Name>", "<Val>1.00000 +2.00000 i</Val>", "</CSG>"}},
      {"CDB negative imaginary", Scalar(0x0D), [](TypedValue &v) { v.Put(1.0, 0); v.Put(-2.0, 8); },
       {"<CDB>", "<Name></Name>", "<Val>1.00000 -2.00000 i</Val>", "</CDB>"}},
      {"CDB one small part", Scalar(0x0D), [](TypedValue &v) { v.Put(1.0, 0); v.Put(-0.02, 8); },
       {"<CDB>", "<Name></Name>", "<Val>1.00000 +-2.00000E-2 i</Val>", "</CDB>"}},
      {"CXT both small", Scalar(0x0E),
       [](TypedValue &v) { ExtStore(0.01L, v.data()); ExtStore(-0.025L, v.data() + kExtSize); },
       {"<CXT>", "<Name></Name>", "<Val>1.00000E-2 -2.50000E-2 i</Val>", "</CXT>"}},
      {"Boolean", Scalar(0x21), [](TypedValue &v) { v.Put(uInt8(1)); },
       {"<Boolean>", "<Name></Name>", "<Val>1</Val>", "</Boolean>"}},
      {"EW", Enum(0x16, {"off", "a<b&c"}).Name("mode"), [](TypedValue &v) { v.Put(uInt16(1)); },
       {"<EW>", "<Name>mode</Name>", "<Choice>off</Choice>", "<Choice>a&lt;b&amp;c</Choice>", "<Val>1</Val>",
        "</EW>"}},
      {"EB", Enum(0x15, {"x"}), [](TypedValue &v) { v.Put(uInt8(0)); },
       {"<EB>", "<Name></Name>", "<Choice>x</Choice>", "<Val>0</Val>", "</EB>"}},
      {"EL", Enum(0x17, {"x", "y", "z"}), [](TypedValue &v) { v.Put(uInt32(2)); },
       {"<EL>", "<Name></Name>", "<Choice>x</Choice>", "<Choice>y</Choice>", "<Choice>z</Choice>", "<Val>2</Val>",
        "</EL>"}},
      {"String escaped", Str(), [](TypedValue &v) { v.Put(NewLStr("<&>\"\r\n\x80")); },
       {"<String>", "<Name></Name>", "<Val>&lt;&amp;&gt;\"\r\n\x80</Val>", "</String>"}},
      {"String kind 0x33 raw", Str(-1, 0x33), [](TypedValue &v) { v.Put(NewLStr("<&>")); },
       {"<String>", "<Name></Name>", "<Val><&></Val>", "</String>"}},
      {"DAQChannel", DAQ(-1, 0), [](TypedValue &v) { v.Put(NewLStr("Dev1/ai0")); },
       {"<DAQChannel>", "<Name></Name>", "<Val>Dev1/ai0</Val>", "</DAQChannel>"}},
      {"null string handle", Str(), [](TypedValue &) {}, {"<String>", "<Name></Name>", "<Val></Val>", "</String>"}},
      {"I64 has no form", Scalar(0x04).Name("big"), [](TypedValue &v) { v.Put(int64(5)); },
       {"<Default>", "<Name>big</Name>", "</Default>"}},
      {"old boolean has no form", Scalar(0x20), [](TypedValue &) {}, {"<Default>", "<Name></Name>", "</Default>"}},
      {"U64 has no form", Scalar(0x08), [](TypedValue &v) { v.Put(uInt64(5)); },
       {"<Default>", "<Name></Name>", "</Default>"}},
      {"union has no form", Union({Scalar(0x03), Scalar(0x0A)}).Name("u"), [](TypedValue &) {},
       {"<Default>", "<Name>u</Name>", "</Default>"}},
      {"sub-array has no form", Array({-1}, Scalar(0x03), 0x4F), [](TypedValue &) {},
       {"<Default>", "<Name></Name>", "</Default>"}},
      {"SGL with unit", Unit(0x19, {{1, 1}}), [](TypedValue &v) { v.Put(0.25f); },
       {"<SGL>", "<Name></Name>", "<Val>0.25000</Val>", "</SGL>"}},
      {"CSG with unit", Unit(0x1C, {{1, 1}}), [](TypedValue &v) { v.Put(0.5f, 0); v.Put(-1.0f, 4); },
       {"<CSG>", "<Name></Name>", "<Val>0.50000 -1.00000 i</Val>", "</CSG>"}},
  };
  for (const ScalarCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new default value, so a row whose setter does nothing tests the
    // default itself, such as a string with a null handle.
    TypedValue v(c.type, false);
    c.set(v);
    EXPECT_EQ(XML(v.td(), v.data()), XmlWriterLines(c.lines));
  }
}

// The element is tagged by the type inside the named type. Only the start and the end of the text
// are checked, so the test does not settle whether "outer" or "inner" is written as the name.
TEST_F(XMLWriterTest, NamedTypeIsLookedThrough) {
  const Bytes td = NamedType(0, "lib.ctl", Scalar(0x03).Name("inner")).Name("outer").Native();
  int32 value = 7;
  const std::string text = XML(td.data(), &value);
  // The opening tag has five characters and its line end two, hence 7.
  EXPECT_EQ(text.substr(0, 7), "<I32>\r\n");
  EXPECT_NE(text.find("<Val>7</Val>\r\n</I32>\r\n"), std::string::npos);
}

TEST_F(XMLWriterTest, ClusterOfTheExample) {
  TypedValue v(Cluster({Scalar(0x03).Name("x"), Str().Name("s")}).Name("pt"), false);
  v.Put(int32(-3), 0);
  // The string handle sits at offset 4, directly after the four-byte I32.
  v.Put(NewLStr("a<b"), 4);
  EXPECT_EQ(XML(v.td(), v.data()), XmlWriterLines({"<Cluster>", "<Name>pt</Name>", "<NumElts>2</NumElts>", "<I32>",
                                          "<Name>x</Name>", "<Val>-3</Val>", "</I32>", "<String>",
                                          "<Name>s</Name>", "<Val>a&lt;b</Val>", "</String>", "</Cluster>"}));
}

TEST_F(XMLWriterTest, ArraysInStorageOrderAndEmptyArraysAsTemplates) {
  TypedValue grid(Array({-1, -1}, Scalar(0x03)), false);
  // The handle holds two four-byte dimension sizes and then 2 * 3 = 6 elements of four bytes, 32
  // bytes in all, which is the size of the layout array below.
  UHandle h = DSNewHClr(8 + 6 * 4);
  const int32 layout[8] = {2, 3, 1, 2, 3, 4, 5, 6};
  std::memcpy(*h, layout, sizeof layout);
  grid.Put(h);
  std::vector<std::string> lines = {"<Array>", "<Name></Name>", "<Dimsize>2</Dimsize>", "<Dimsize>3</Dimsize>"};
  // Elements are written one after the other as they lie in memory, each with its own tag and
  // empty name; no row boundaries appear in the text.
  for (int i = 1; i <= 6; ++i)
    for (const std::string &l : {std::string("<I32>"), std::string("<Name></Name>"),
                                 "<Val>" + std::to_string(i) + "</Val>", std::string("</I32>")})
      lines.push_back(l);
  lines.push_back("</Array>");
  EXPECT_EQ(XML(grid.td(), grid.data()), XmlWriterLines(lines));

  // No handle, and a handle with a zero dimension, both write the template.
  const std::vector<std::string> empty = {
      "<Array>",       "<Name>list</Name>", "<Dimsize>0</Dimsize>", "<Dimsize>0</Dimsize>",
      "<Cluster>",     "<Name></Name>",     "<NumElts>2</NumElts>", "<DBL>",
      "<Name>a</Name>", "<Val></Val>",      "</DBL>",               "<String>",
      "<Name>b</Name>", "<Val></Val>",      "</String>",            "</Cluster>",
      "</Array>"};
  // The default value of an array has no handle, which gives the first of the two empty forms.
  TypedValue none(Array({-1, -1}, Cluster({Scalar(0x0A).Name("a"), Str().Name("b")})).Name("list"), false);
  EXPECT_EQ(XML(none.td(), none.data()), XmlWriterLines(empty));
  UHandle zero = DSNewHClr(8);
  // With sizes 4 and 0 the array has no elements. Both dimensions are then written as 0, so the 4
  // is lost, and the element type appears once with empty values.
  const int32 dims[2] = {4, 0};
  std::memcpy(*zero, dims, 8);
  none.Put(zero);
  EXPECT_EQ(XML(none.td(), none.data()), XmlWriterLines(empty));
}

TEST_F(XMLWriterTest, PathsAsTheirText) {
  TypedValue v(Str(-1, 0x32), false);
  Path p = nullptr;
  // The length 8 counts the characters of the text without a terminator.
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/tmp/a&b"), 8, &p), 0);
  v.Put(p);
  EXPECT_EQ(XML(v.td(), v.data()), XmlWriterLines({"<Path>", "<Name></Name>", "<Val>/tmp/a&amp;b</Val>", "</Path>"}));
  v.Put(FNotAPath(p));
  // The marker text for a path that is not one goes through the same escaping as an ordinary path,
  // so its angle brackets become entities.
  EXPECT_EQ(XML(v.td(), v.data()), XmlWriterLines({"<Path>", "<Name></Name>", "<Val>&lt;Not A Path&gt;</Val>", "</Path>"}));
}

// Three states are told apart: a null variant writes its name alone, a new variant without a value
// adds an unnamed Default element, and a variant with a value adds that value's element.
TEST_F(XMLWriterTest, VariantsWriteTheirContentsOnly) {
  const Bytes td = Scalar(0x53).Name("v").Native();
  // The data of a variant is the pointer itself, so the address of this variable is what the
  // writer receives.
  ZrVariant *variant = nullptr;
  EXPECT_EQ(XML(td.data(), &variant), XmlWriterLines({"<ZrVariant>", "<Name>v</Name>", "</ZrVariant>"}));
  variant = ZrVariantNew();
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(XML(td.data(), &variant), XmlWriterLines({"<ZrVariant>", "<Name>v</Name>", "<Default>", "<Name></Name>",
                                             "</Default>", "</ZrVariant>"}));
  const Bytes i16 = Scalar(0x02).Name("k").Native();
  const int16 value = -9;
  ASSERT_EQ(ZrVariantSetValue(&variant, i16.data(), &value), 0);
  // The outer name "v" comes from the variant's descriptor, the inner name "k" from the descriptor
  // stored along with the value.
  EXPECT_EQ(XML(td.data(), &variant), XmlWriterLines({"<ZrVariant>", "<Name>v</Name>", "<I16>", "<Name>k</Name>",
                                             "<Val>-9</Val>", "</I16>", "</ZrVariant>"}));
  ZrVariantDestroy(variant, 1);
}

TEST_F(XMLWriterTest, TimestampIsAClusterOfFourWords) {
  // The name belongs to the outer Timestamp element; the cluster inside it is unnamed.
  TypedValue v(Measure(6, Cluster({Scalar(0x03), Scalar(0x03), Scalar(0x03), Scalar(0x03)})).Name("t0"), false);
  // The words are signed, so the bit pattern 0x80000000 must appear as -2147483648 and not as
  // 2147483648.
  const int32 words[4] = {0, int32(0x80000000u), 1, 0};
  std::memcpy(v.data(), words, 16);
  std::vector<std::string> lines = {"<Timestamp>", "<Name>t0</Name>", "<Cluster>", "<Name></Name>",
                                    "<NumElts>4</NumElts>"};
  for (const char *w : {"0", "-2147483648", "1", "0"})
    for (const std::string &l : {std::string("<I32>"), std::string("<Name></Name>"),
                                 std::string("<Val>") + w + "</Val>", std::string("</I32>")})
      lines.push_back(l);
  lines.push_back("</Cluster>");
  lines.push_back("</Timestamp>");
  EXPECT_EQ(XML(v.td(), v.data()), XmlWriterLines(lines));
}

// The tag follows from the flavour number alone. The content here is the same cluster with one DBL
// for every row, so even flavour 2 is written as I16Waveform around a DBL. Flavour 6 has its own
// test above.
TEST_F(XMLWriterTest, MeasurementTypesAreNamedByFlavour) {
  const struct {
    int16_t flavour;
    const char *tag;
  } cases[] = {{1, "OldWaveform"}, {2, "I16Waveform"},      {3, "DBLWaveform"},  {5, "SGLWaveform"},
               {7, "DigitalData"}, {8, "DigitalWaveform"},  {9, "DynamicData"},  {10, "EXTWaveform"},
               {11, "U8Waveform"}, {12, "U16Waveform"},     {13, "U32Waveform"}, {14, "I8Waveform"},
               {15, "I32Waveform"}, {16, "CSGWaveform"},    {17, "CDBWaveform"}, {18, "CXTWaveform"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    const Bytes td = Measure(c.flavour, Cluster({Scalar(0x0A).Name("dt")})).Native();
    const double dt = 2;
    EXPECT_EQ(XML(td.data(), &dt),
              XmlWriterLines({std::string("<") + c.tag + ">", "<Name></Name>", "<Cluster>", "<Name></Name>",
                     "<NumElts>1</NumElts>", "<DBL>", "<Name>dt</Name>", "<Val>2.00000</Val>", "</DBL>",
                     "</Cluster>", std::string("</") + c.tag + ">"}));
  }
}

// The kind number selects the RefKind text, and a number past the table, such as 33, gives
// Unknown. Of the kinds tested, only objects and generic refnums add a RefType line. For objects
// it depends on the object number: 1, 2 and 3 have their own texts, while 52 falls back to ZR
// Object. For generic refnums it is the first string, so kind 29 with an empty first string writes
// an empty RefType although a second string is given.
TEST_F(XMLWriterTest, RefnumsNameTheirKindAndType) {
  const std::string fooClass = "Foo.Bar";
  const struct {
    const char *what;
    Desc type;
    std::vector<std::string> middle;
  } cases[] = {
      {"TCP", Refnum(5), {"<RefKind>TCP</RefKind>"}},
      {"untyped", Refnum(0), {"<RefKind>Untyped</RefKind>"}},
      {"special", Refnum(32), {"<RefKind>Special ZR Object</RefKind>"}},
      {"outside the table", Refnum(33), {"<RefKind>Unknown</RefKind>"}},
      {"application", RefnumObject(1, Scalar(0x00)), {"<RefKind>ZR Object</RefKind>", "<RefType>Application</RefType>"}},
      {"VI", RefnumObject(2, Scalar(0x00)), {"<RefKind>ZR Object</RefKind>", "<RefType>VI</RefType>"}},
      {"panel object", RefnumObject(3, Scalar(0x00)), {"<RefKind>ZR Object</RefKind>", "<RefType>Control</RefType>"}},
      {"other object", RefnumObject(52, Scalar(0x00)), {"<RefKind>ZR Object</RefKind>", "<RefType>ZR Object</RefType>"}},
      {"generic", RefnumGeneric(20, fooClass, nullptr), {"<RefKind>Generic</RefKind>", "<RefType>Foo.Bar</RefType>"}},
      {"generic unnamed", RefnumGeneric(29, "", &fooClass),
       {"<RefKind>Generic Tag By Ref Flatten</RefKind>", "<RefType></RefType>"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes td = c.type.Native();
    // A refnum is written as eight lower-case hexadecimal digits, padded with zeros, so 0x1F
    // becomes 0x0000001f.
    const uInt32 refnum = 0x1F;
    std::vector<std::string> lines = {"<Refnum>", "<Name></Name>"};
    // The kind and type lines stand between the name and the value.
    lines.insert(lines.end(), c.middle.begin(), c.middle.end());
    lines.push_back("<Val>0x0000001f</Val>");
    lines.push_back("</Refnum>");
    EXPECT_EQ(XML(td.data(), &refnum), XmlWriterLines(lines));
  }
}

TEST_F(XMLWriterTest, TemplatesWithoutData) {
  // Without a buffer the writer only counts. The count then sizes the real buffer, so both passes
  // must produce the same number of bytes.
  XMLDataWriter counter(nullptr, 0);
  const Bytes td = Cluster({Scalar(0x03), Refnum(5), Enum(0x15, {"a"})}).Native();
  // Null data asks for the template: all tags, names and choices are written, but the values stay
  // empty.
  counter.WriteData(td.data(), nullptr);
  std::vector<uInt8> buffer(size_t(counter.Count()));
  // The capacity is exactly the counted size, so a single byte more in this pass would not fit.
  XMLDataWriter writer(buffer.data(), counter.Count());
  EXPECT_EQ(writer.WriteData(td.data(), nullptr), counter.Count());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()),
            XmlWriterLines({"<Cluster>", "<Name></Name>", "<NumElts>3</NumElts>", "<I32>", "<Name></Name>", "<Val></Val>",
                   "</I32>", "<Refnum>", "<Name></Name>", "<RefKind>TCP</RefKind>", "<Val></Val>", "</Refnum>",
                   "<EB>", "<Name></Name>", "<Choice>a</Choice>", "<Val></Val>", "</EB>", "</Cluster>"}));
  // The entry point leaves the text zero-filled and empty.
  LStrHandle h = nullptr;
  EXPECT_EQ(XMLFlattenData(&h, td.data(), nullptr, 0), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ((*h)->cnt, 0);
  // The handle still has room for the whole template plus its four-byte length, even though the
  // length says 0.
  EXPECT_GE(DSGetHandleSize(reinterpret_cast<UHandle>(h)), counter.Count() + 4);
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// Very large magnitudes leave the fixed form, whatever their sign. The values tested place the
// change between 9e245 and 1e250.
TEST_F(XMLWriterTest, HugeNumbersTakeTheExponentForm) {
  double big = 1e300;
  EXPECT_EQ(XML(TD(Scalar(0x0A).Native()), &big), XmlWriterLines({"<DBL>", "<Name></Name>", "<Val>1.00000E+300</Val>", "</DBL>"}));
  big = -1e250;
  EXPECT_EQ(XML(TD(Scalar(0x0A).Native()), &big), XmlWriterLines({"<DBL>", "<Name></Name>", "<Val>-1.00000E+250</Val>", "</DBL>"}));
  // Just below the bound the fixed form still fits its line.
  big = 9e245;
  // In fixed form this number has 246 digits before the point and, with the point and five
  // decimals, takes 252 characters.
  const std::string fixed = XML(TD(Scalar(0x0A).Native()), &big);
  EXPECT_EQ(fixed.find("E+"), std::string::npos);
  EXPECT_NE(fixed.find(".00000</Val>"), std::string::npos);

  uInt8 ext[kExtSize];
  // This value is far beyond the range of a double, so the test fails if an extended number passes
  // through a double on its way to text.
  ExtStore(1e4000L, ext);
  EXPECT_NE(XML(TD(Scalar(0x0B).Native()), ext).find("<Val>1.00000E+4000</Val>"), std::string::npos);
  // Each part chooses its form by its own size. Here both take the exponent form; below, the
  // imaginary part becomes 2 and returns to the fixed form while the real part keeps its exponent.
  double parts[2] = {-1e300, 1e300};
  EXPECT_NE(XML(TD(Scalar(0x0D).Native()), parts).find("<Val>-1.00000E+300 +1.00000E+300 i</Val>"),
            std::string::npos);
  parts[1] = 2;
  EXPECT_NE(XML(TD(Scalar(0x0D).Native()), parts).find("<Val>-1.00000E+300 +2.00000 i</Val>"), std::string::npos);
}

// The first line takes 7 bytes and fits the limit of 10. The next, the empty name with its line
// end, needs 15 more and does not, so the count stays at 7 and error 74 is recorded.
TEST_F(XMLWriterTest, ABufferTooSmallRecordsTheErrorAndDropsTheRest) {
  const Bytes td = Scalar(0x03).Native();
  const int32 value = 12;
  uInt8 buffer[16];
  // The buffer is larger than the limit given to the writer and filled with a known byte, so that
  // a write past the limit can be seen at index 10.
  std::memset(buffer, '#', sizeof buffer);
  const std::string log = CaptureDebugOutput([&] {
    // The writer is created and destroyed inside the capture, so a message it gives at the end of
    // its life is caught as well.
    XMLDataWriter writer(buffer, 10);
    writer.WriteData(td.data(), &value);
    EXPECT_EQ(writer.Error(), 74);
    EXPECT_EQ(writer.Count(), 7);
  });
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 7), "<I32>\r\n");
  EXPECT_EQ(buffer[10], '#');
  EXPECT_NE(log.find("XMLDataWriter finished with 74 error"), std::string::npos);
}

TEST_F(XMLWriterTest, FlattenEntryWritesIntoAnExistingHandle) {
  const Bytes td = Scalar(0x06).Native();
  const uInt16 value = 9;
  // The old text is longer than the new one, 300 bytes against 44. The length in the handle must
  // therefore be set anew, or the remaining x bytes would show up after the XML.
  LStrHandle h = NewLStr(std::string(300, 'x'));
  EXPECT_EQ(FlattenToXML(&h, td.data(), &value, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*h)), size_t((*h)->cnt)),
            XmlWriterLines({"<U16>", "<Name></Name>", "<Val>9</Val>", "</U16>"}));
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  // A null address for the handle is refused with an argument error, unlike a null handle, for
  // which the entry point makes a new one.
  EXPECT_EQ(XMLFlattenData(nullptr, td.data(), &value, 0), kErrArg);
}

}  // namespace
