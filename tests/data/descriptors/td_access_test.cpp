// Descriptor accessors and name lookup over every type code.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/memory.h"

namespace {

using namespace tdb;
using DescriptorAccessTest = DataTest;

// Reads the Pascal string by its length byte, since no terminating zero is promised. A null name
// becomes readable text, so a failed lookup shows up as a mismatch and not as a crash.
std::string NameText(ConstPStr name) { return name ? std::string(reinterpret_cast<const char *>(name + 1), name[0]) : "<null>"; }

// bodyEnd is the byte offset at which the code's own data stops, pad byte included; an appended
// name starts exactly there.
struct BodyCase {
  const char *what;
  Desc desc;
  int32 bodyEnd;
};

// The offsets are written out by hand and not computed, so that they check the builder and the
// accessors against each other. Each starts from the 4-byte header; a new type code needs its row
// here to be covered by the name test.
std::vector<BodyCase> EveryCode() {
  std::vector<BodyCase> cases;
  for (uint8_t code = 0x00; code <= 0x0E; ++code) cases.push_back({"numeric", Scalar(code), 4});
  // Header 4, item count 2, items "a" and "bc" with their length bytes 2 + 3, and one pad byte:
  // 12.
  for (uint8_t code : {0x15, 0x16, 0x17}) cases.push_back({"enum", Enum(code, {"a", "bc"}), 12});
  // Header 4, count 2 and two pairs of 4 bytes: 14.
  for (uint8_t code = 0x19; code <= 0x1E; ++code) cases.push_back({"unit", Unit(code, {{2, -1}, {3, 2}}), 14});
  for (uint8_t code : {0x20, 0x21, 0x34, 0x35, 0x53, 0x80}) cases.push_back({"no body", Scalar(code), 4});
  for (uint8_t code : {0x30, 0x32, 0x33, 0x3F}) cases.push_back({"string", Str(-1, code), 8});
  cases.push_back({"fixed bytes", FixedBytes(12), 8});
  cases.push_back({"handle", Handle(3), 6});
  cases.push_back({"DAQ channel", DAQ(-1, 5), 10});
  cases.push_back({"opaque", Opaque(16, 4), 10});
  // Header 4, dimension count 2, two 4-byte bounds, then the 4-byte element descriptor: 18.
  for (uint8_t code : {0x40, 0x41, 0x4F}) cases.push_back({"array", Array({-1, 3}, Scalar(0x02), code), 18});
  cases.push_back({"cluster", Cluster({Scalar(0x01), Str()}), 18});
  cases.push_back({"union", Union({Scalar(0x01), Str()}), 18});
  // The flavour word puts the payload at 6; the cluster is 4 + 2 + 4 * 4 = 22 bytes, so the body
  // ends at 28.
  cases.push_back({"measure", Measure(6, Cluster({Scalar(3), Scalar(3), Scalar(3), Scalar(3)})), 28});
  for (uint8_t code : {0x61, 0x62, 0x83}) cases.push_back({"wrapper", Wrap(code, Scalar(0x0A)), 8});
  cases.push_back({"empty optional", Optional({}), 6});
  cases.push_back({"optional", Optional({Scalar(3)}), 10});
  cases.push_back({"refnum without payload", Refnum(3), 6});
  cases.push_back({"refnum carrying", RefnumCarrying(1, Scalar(3)), 10});
  // The payload starts at 8 and a function type without terminals takes 8 bytes, which gives 16.
  cases.push_back({"VI refnum", RefnumObject(2, Function(0, {}, {})), 16});
  cases.push_back({"refnum string", RefnumString(14, "Instr"), 12});
  // The class name takes 1 + 13 bytes after the first 6, giving 20. The next case also ends at 20,
  // by a different sum: 6 + 6 + 8 with its second string.
  cases.push_back({"generic class only", RefnumGeneric(20, "Generic Thing", nullptr), 20});
  const std::string second = "Channel";
  cases.push_back({"generic two strings", RefnumGeneric(21, "QJDAQ", &second), 20});
  cases.push_back({"refnum element list", RefnumList({Scalar(3)}), 14});
  cases.push_back({"external object", ExtObject(1), 6});
  // Terminals start at 8 plus 2 bytes per flag word, here 12; the scalar adds 4 and the string 8,
  // so 24.
  cases.push_back({"function", Function(0, {0, 0}, {Scalar(3), Str()}), 24});
  // Header 4, instance number 4, the name "a.ctl" with its length byte 6, then the inner scalar 4:
  // 18.
  cases.push_back({"named type", NamedType(0, "a.ctl", Scalar(3)), 18});
  return cases;
}

// Builds each descriptor twice, without and with a name. The plain one must be filled by its body
// exactly; in the named one the lookup must land on the first byte after that body.
TEST_F(DescriptorAccessTest, NameFollowsTheBodyOfEveryCode) {
  for (BodyCase &c : EveryCode()) {
    SCOPED_TRACE(c.what);
    const Bytes plain = c.desc.Native();
    EXPECT_EQ(TDSize(TD(plain)), int32(plain.size()));
    EXPECT_EQ(TDBodyEnd(TD(plain)), c.bodyEnd);
    EXPECT_EQ(TDName(TD(plain)), nullptr);
    // Names a copy, leaving the descriptor of the case as it was.
    const Bytes named = Desc(c.desc).Name("nm").Native();
    // "nm" takes a length byte, two characters and a pad byte, so 4 more. This is an ASSERT
    // because the next checks follow a pointer into those added bytes.
    ASSERT_EQ(named.size(), plain.size() + 4);
    EXPECT_EQ(TDName(TD(named)), TD(named) + c.bodyEnd);
    EXPECT_EQ(NameText(TDName(TD(named))), "nm");
  }
}

// The name bytes and the flag are present in these descriptors, yet the lookup must refuse:
// without knowing the body of a code it cannot tell where the name begins.
TEST_F(DescriptorAccessTest, CodesThatAreNotTypesHaveNoName) {
  for (uint8_t code : {0x10, 0x71, 0x72, 0x81, 0xF2, 0x99}) {
    const Bytes named = Scalar(code).Name("x").Native();
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(TDName(TD(named)), nullptr); });
    EXPECT_NE(out.find("unknown type"), std::string::npos) << int(code);
  }
  // External objects of a kind other than 1 to 3 have no known body.
  const Bytes ext = ExtObject(4).Name("x").Native();
  EXPECT_EQ(TDName(TD(ext)), nullptr);
}

TEST_F(DescriptorAccessTest, NameFlagWithoutANameIsReported) {
  // Flag 0x40 set but the body fills the descriptor.
  Bytes bytes = Scalar(0x21).Native();
  // Byte 3 holds the flags in native order and byte 2 the code. The size stays 4, so the flag
  // promises a name for which there is no room.
  bytes[3] = 0x40;
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(TDName(TD(bytes)), nullptr); });
  EXPECT_NE(out.find("tdnameappended but no tdname"), std::string::npos);
  // An empty name counts as none.
  Bytes empty = Scalar(0x21).Name("").Native();
  // Here the descriptor does have room for a length byte, but it is zero; the lookup gives null
  // and the same message, so callers need not handle a zero-length name.
  out = CaptureDebugOutput([&] { EXPECT_EQ(TDName(TD(empty)), nullptr); });
  EXPECT_NE(out.find("tdnameappended but no tdname"), std::string::npos);
}

TEST_F(DescriptorAccessTest, NamedLayoutsFromTheFormat) {
  // Enum with items of one and two characters: 5 item bytes, one pad byte.
  const Bytes e = Enum(0x16, {"a", "bc"}).Name("e").Native();
  EXPECT_EQ(TDName(TD(e)) - TD(e), 12);
  // Boolean with a two-character name: 4 + 3 + 1 pad byte.
  const Bytes b = Scalar(0x21).Name("ok").Native();
  EXPECT_EQ(TDSize(TD(b)), 8);
  EXPECT_EQ(TDName(TD(b)) - TD(b), 4);
  // Function type: the name follows the second terminal.
  const Bytes f = Function(0, {0, 0}, {Str(), Scalar(3)}).Name("fn").Native();
  // The terminals begin at 12: 8 fixed bytes and two 2-byte flag words. Stepping over the 8-byte
  // string reaches the second terminal at 20, and stepping over that one reaches the name at 24.
  const TypeDesc *second = TDPNext(TD(f) + 12);
  EXPECT_EQ(second - TD(f), 12 + 8);
  EXPECT_EQ(TDName(TD(f)), TDPNext(second));
}

// Two wrappers are nested so that an accessor removing just one level would fail. The expected
// addresses are measured from the innermost type, not from the pointer passed in.
TEST_F(DescriptorAccessTest, AccessorsSkipNestedNamedTypes) {
  const Desc cluster = Cluster({Scalar(0x21), Str(), Scalar(0x0A)});
  const Bytes twice = NamedType(7, "outer.ctl", NamedType(0, "in.ctl", cluster).Name("inner")).Native();
  const Bytes bare = cluster.Native();
  const TypeDesc *inner = TDPSkipNames(TD(twice));
  ASSERT_EQ(TDCode(inner), TypeCode::Cluster);
  EXPECT_EQ(Bytes(inner, inner + TDSize(inner)), bare);
  EXPECT_EQ(TDCount(TD(twice)), 3);
  // Elements start 6 bytes in, after the 4-byte header and the 2-byte count. The next check adds 4
  // for the Boolean in front of element 1.
  EXPECT_EQ(TDPFirstElement(TD(twice)), inner + 6);
  EXPECT_EQ(NthTDPtr(TD(twice), 1), inner + 6 + 4);
  EXPECT_EQ(TDBody(TD(twice)), inner + 4);
  EXPECT_EQ(TDOffset6(TD(twice)), inner + 6);
  // The word holds flags in the high byte and the code in the low byte; 0x0050 is a cluster
  // without flags.
  EXPECT_EQ(*TDTypeWordPtr(TD(twice)), 0x0050);
  // Unlike the accessors above, this one takes off a single wrapper. It passes the header and
  // instance, 8 bytes, and "outer.ctl" with its length byte, 10, and arrives at the inner named
  // type.
  EXPECT_EQ(TDNamedInner(TD(twice)), TD(twice) + 8 + 10);

  const Bytes array = NamedType(0, "a.ctl", NamedType(0, "b.ctl", Array({-1, -1}, Scalar(0x0A)))).Native();
  const TypeDesc *element = TDPArrayElement(TD(array));
  EXPECT_EQ(TDCode(element), TypeCode::DBL);
  // Two bounds of 4 bytes stand between the dimension count and the element descriptor; a 1-D
  // array would give 6 + 4.
  EXPECT_EQ(element - TDPSkipNames(TD(array)), 6 + 8);

  const Bytes vi = NamedType(0, "v.ctl", RefnumObject(2, Function(0, {}, {}))).Native();
  EXPECT_EQ(TDCode(TDVIRefPayload(TD(vi))), TypeCode::FunctionType);
  EXPECT_EQ(TDVIRefPayload(TD(vi)), TDPSkipNames(TD(vi)) + 8);

  const Bytes measure = NamedType(0, "m.ctl", Measure(6, cluster)).Native();
  // A measurement has its 2-byte flavour after the header, so the payload is 6 bytes in.
  EXPECT_EQ(TDPSkipMeasure(TD(measure)), TDPSkipNames(TD(measure)) + 6);
  EXPECT_EQ(TDMeasureFlavour(TD(measure)), 6);
  EXPECT_TRUE(TDIsTimestamp(TD(measure)));
}

TEST_F(DescriptorAccessTest, NthElementIndexLimits) {
  const Bytes c = Cluster({Scalar(1), Scalar(2), Scalar(3)}).Name("c").Native();
  EXPECT_EQ(NthTDPtr(TD(c), 0), TD(c) + 6);
  EXPECT_EQ(NthTDPtr(TD(c), 2), TD(c) + 14);
  // The count itself gives the place after the last element, silently.
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(NthTDPtr(TD(c), 3), TD(c) + 18); });
  EXPECT_EQ(out, "");
  // Takes one index above the count and one below zero, the nearest values on each side that must
  // give null and a message.
  for (int32 bad : {4, -1}) {
    out = CaptureDebugOutput([&] { EXPECT_EQ(NthTDPtr(TD(c), bad), nullptr); });
    EXPECT_NE(out.find("index out of range"), std::string::npos);
  }
  const Bytes s = Str().Native();
  out = CaptureDebugOutput([&] { EXPECT_EQ(NthTDPtr(TD(s), 0), nullptr); });
  EXPECT_NE(out.find("bad type code"), std::string::npos);
  // Function types count terminals, which start after the flag words.
  const Bytes f = Function(0, {0, 0, 0}, {Scalar(1), Scalar(2), Scalar(3)}).Native();
  // Three flag words move the first terminal to 8 + 3 * 2 = 14, while the elements of a cluster
  // start at 6.
  EXPECT_EQ(NthTDPtr(TD(f), 0), TD(f) + 14);
  EXPECT_EQ(TDFirstTerminal(TD(f)), TD(f) + 14);
  EXPECT_EQ(TDCode(NthTDPtr(TD(f), 2)), 3);
  // An optional type counts one element.
  const Bytes o = Optional({Scalar(3)}).Native();
  EXPECT_EQ(NthTDPtr(TD(o), 0), TD(o) + 6);
  EXPECT_EQ(NthTDPtr(TD(o), 1), TD(o) + 10);
  out = CaptureDebugOutput([&] { EXPECT_EQ(NthTDPtr(TD(o), 2), nullptr); });
  EXPECT_NE(out.find("index out of range"), std::string::npos);
}

// The second string has to be counted before the name can be found: "Thing" takes 6 bytes and
// "Task" takes 5 and a pad byte, which moves the name from 12 to 18.
TEST_F(DescriptorAccessTest, GenericRefnumStringsFollowTheClassOnlyFlag) {
  const std::string second = "Task";
  const Bytes one = RefnumGeneric(26, "Thing", nullptr).Name("n").Native();
  const Bytes two = RefnumGeneric(26, "Thing", &second).Name("n").Native();
  EXPECT_EQ(TDName(TD(one)) - TD(one), 6 + 6);
  EXPECT_EQ(TDName(TD(two)) - TD(two), 6 + 6 + 6);
  EXPECT_EQ(NameText(TDName(TD(two))), "n");
}

TEST_F(DescriptorAccessTest, FlavourAndCodeSetters) {
  Bytes m = NamedType(0, "w.ctl", Measure(3, Cluster({Scalar(0x0A)}))).Native();
  // The descriptor passed in is the wrapper, so the setter has to reach the measurement inside it;
  // writing at a fixed offset of the outer bytes would damage the wrapper instead.
  TDSetMeasureFlavour(m.data(), 8);
  EXPECT_EQ(TDMeasureFlavour(TD(m)), 8);
  Bytes s = Str().Name("x").Native();
  std::string out = CaptureDebugOutput([&] { TDSetMeasureFlavour(s.data(), 8); });
  EXPECT_NE(out.find("Can't SetMDTFlavor of non-MDT"), std::string::npos);
  // Changing the code must leave the flags alone. The 0x40 flag is what makes the name findable,
  // so the type word afterwards is 0x4033: old flags, new code.
  TDSetCode(s.data(), TypeCode::String2);
  EXPECT_EQ(TDCode(TD(s)), TypeCode::String2);
  EXPECT_EQ(TDFlags(TD(s)), 0x40);
  EXPECT_EQ(*TDTypeWordPtr(TD(s)), 0x4033);
}

struct PredicateCase {
  const char *what;
  Desc desc;
  // Columns are in the order in which the loop calls the predicates. They are integers and not
  // bool because the results are compared with exactly 0 or 1.
  int32 stringOrSub, arrayOrSub, subType, viRefnum, ext1, nonComplex;
};

TEST_F(DescriptorAccessTest, TypePredicates) {
  // Cases worth knowing: a path is not a string, sub-types count in both their family column and
  // the sub-type column, and an enum is a non-complex number. A unit does not change the numeric
  // answer: DBL with one stays non-complex, CXT with one stays complex.
  const std::vector<PredicateCase> cases = {
      {"string", Str(), 1, 0, 0, 0, 0, 0},
      {"substring", Str(-1, 0x3F), 1, 0, 1, 0, 0, 0},
      {"path", Str(-1, 0x32), 0, 0, 0, 0, 0, 0},
      {"array", Array({-1}, Scalar(3)), 0, 1, 0, 0, 0, 0},
      {"sub-array", Array({-1}, Scalar(3), 0x4F), 0, 1, 1, 0, 0, 0},
      {"VI refnum", RefnumObject(2, Function(0, {}, {})), 0, 0, 0, 1, 0, 0},
      {"other refnum", Refnum(3), 0, 0, 0, 0, 0, 0},
      {"automation object", ExtObject(1), 0, 0, 0, 0, 1, 0},
      {"external object 2", ExtObject(2), 0, 0, 0, 0, 0, 0},
      {"I32", Scalar(3), 0, 0, 0, 0, 0, 1},
      {"EXT", Scalar(0x0B), 0, 0, 0, 0, 0, 1},
      {"CDB", Scalar(0x0D), 0, 0, 0, 0, 0, 0},
      {"enum", Enum(0x16, {"a"}), 0, 0, 0, 0, 0, 1},
      {"CXT with unit", Unit(0x1E, {}), 0, 0, 0, 0, 0, 0},
      {"DBL with unit", Unit(0x1A, {}), 0, 0, 0, 0, 0, 1},
      {"Boolean", Scalar(0x21), 0, 0, 0, 0, 0, 0},
  };
  for (const PredicateCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Wrapped in a named type on purpose, so each predicate also has to look through the wrapper
    // before it tests the code.
    const Bytes b = NamedType(0, "t.ctl", c.desc).Native();
    EXPECT_EQ(TDIsStringOrSub(TD(b)), c.stringOrSub);
    EXPECT_EQ(TDIsArrayOrSub(TD(b)), c.arrayOrSub);
    EXPECT_EQ(TDIsSubType(TD(b)), c.subType);
    EXPECT_EQ(TDIsVIRefnum(TD(b)), c.viRefnum);
    EXPECT_EQ(TDIsExtObjectKind1(TD(b)), c.ext1);
    EXPECT_EQ(TDIsNonComplexNumeric(TD(b)), c.nonComplex);
  }
}

// The accepted shape is exactly three elements: a Boolean, an integer code and a string. The
// lenient form also takes code 0x06 and a substring; a DBL code, a path, a non-Boolean status or a
// fourth element fails both forms.
TEST_F(DescriptorAccessTest, ErrorClusterShapes) {
  const Desc status = Scalar(0x21).Name("status");
  const Desc source = Str().Name("source");
  struct Case {
    Desc desc;
    int32 strict, lenient;
  } cases[] = {
      {Cluster({status, Scalar(3).Name("code"), source}).Name("error in"), 1, 1},
      {Cluster({status, Scalar(0x06), Str(-1, 0x3F)}), 0, 1},
      {Cluster({status, Scalar(0x0A), source}), 0, 0},
      {Cluster({status, Scalar(3), Str(-1, 0x32)}), 0, 0},
      {Cluster({Scalar(5), Scalar(3), source}), 0, 0},
      {Cluster({status, Scalar(3), source, Scalar(3)}), 0, 0},
      {Array({-1}, Scalar(3)), 0, 0},
  };
  for (const Case &c : cases) {
    const Bytes b = c.desc.Native();
    // The second argument selects leniency, so false goes with the strict column.
    EXPECT_EQ(TDIsErrorCluster(TD(b), false), c.strict);
    EXPECT_EQ(TDIsErrorCluster(TD(b), true), c.lenient);
  }
}

// yCode sets the sample type independently of the flavour, so a test can vary one or the other.
// The cluster has t0, dt and Y in that order, with Y a 1-D array.
Desc TdAccessWaveform(int16_t flavour, uint8_t yCode) {
  const Desc t0 = Measure(6, Cluster({Scalar(3), Scalar(3), Scalar(3), Scalar(3)})).Name("t0");
  return Measure(flavour, Cluster({t0, Scalar(0x0A).Name("dt"), Array({-1}, Scalar(yCode)).Name("Y")}));
}

TEST_F(DescriptorAccessTest, MeasurementFlavourPredicates) {
  // The range runs past 18 to catch a waveform test without an upper limit. Inside it, 4 is not a
  // waveform, and 6 to 9 have predicates of their own.
  for (int32 f = 0; f <= 20; ++f) {
    const bool waveform = f == 1 || f == 2 || f == 3 || f == 5 || (f >= 10 && f <= 18);
    EXPECT_EQ(TDIsWaveformFlavour(f), waveform) << f;
    // The payload is a bare I32, which no waveform would hold, so the answers must come from the
    // flavour number alone.
    const Bytes b = Measure(int16_t(f), Scalar(3)).Native();
    EXPECT_EQ(TDIsWaveform(TD(b)), waveform) << f;
    EXPECT_EQ(TDIsTimestamp(TD(b)), f == 6);
    EXPECT_EQ(TDIsDigitalData(TD(b)), f == 7);
    EXPECT_EQ(TDIsDigitalWaveform(TD(b)), f == 8);
    EXPECT_EQ(TDIsDigital(TD(b)), f == 7 || f == 8);
    EXPECT_EQ(TDIsDynamicData(TD(b)), f == 9);
    EXPECT_EQ(TDIsDynamicFlavour(f), f == 9);
    // The widest test adds the two digital flavours, 7 and 8, but leaves out timestamps, 6, and
    // dynamic data, 9.
    EXPECT_EQ(TDIsAnyWaveform(TD(b)), waveform || f == 7 || f == 8) << f;
  }
  // Not a measurement at all: flavour 0.
  const Bytes plain = Scalar(3).Native();
  EXPECT_EQ(TDMeasureFlavour(TD(plain)), 0);
  EXPECT_EQ(TDIsAnyWaveform(TD(plain)), 0);
}

// The array test needs all three: one dimension, waveform elements and DBL samples. The second and
// third arrays break one of these conditions each.
TEST_F(DescriptorAccessTest, WaveformArraysAndClusters) {
  const Bytes dblArray = Array({-1}, TdAccessWaveform(3, 0x0A)).Native();
  EXPECT_EQ(TDIsDBLWaveformArray(TD(dblArray)), 1);
  EXPECT_EQ(TDWaveformElementCode(TDPArrayElement(TD(dblArray))), TypeCode::DBL);
  const Bytes twoD = Array({-1, -1}, TdAccessWaveform(3, 0x0A)).Native();
  EXPECT_EQ(TDIsDBLWaveformArray(TD(twoD)), 0);
  const Bytes i16Array = Array({-1}, TdAccessWaveform(2, 0x02)).Native();
  EXPECT_EQ(TDIsDBLWaveformArray(TD(i16Array)), 0);
  EXPECT_EQ(TDWaveformElementCode(TDPArrayElement(TD(i16Array))), TypeCode::I16);
  const Bytes stamp = Measure(6, Scalar(3)).Native();
  // A timestamp is a measurement without samples, so there is no element code to give and the
  // result is 0.
  EXPECT_EQ(TDWaveformElementCode(TD(stamp)), 0);

  const Bytes c = Cluster({TdAccessWaveform(3, 0x0A), TdAccessWaveform(1, 0x0A), Scalar(3)}).Native();
  // The name suggests "any waveform", but the results say otherwise: 2 gives 1, while 3 and -1
  // give 0 although two waveforms are present, because the third element is an I32. A count of 0
  // gives 0 as well.
  EXPECT_EQ(TDClusterHasWaveform(TD(c), 2), 1);
  EXPECT_EQ(TDClusterHasWaveform(TD(c), 3), 0);
  EXPECT_EQ(TDClusterHasWaveform(TD(c), -1), 0);
  EXPECT_EQ(TDClusterHasWaveform(TD(c), 0), 0);
  const Bytes all = Cluster({TdAccessWaveform(3, 0x0A)}).Native();
  EXPECT_EQ(TDClusterHasWaveform(TD(all), -1), 1);
  const Bytes notCluster = Array({-1}, TdAccessWaveform(3, 0x0A)).Native();
  EXPECT_EQ(TDClusterHasWaveform(TD(notCluster), -1), 0);
}

TEST_F(DescriptorAccessTest, DynamicDataReachesItsWaveformArray) {
  const Bytes dyn = Measure(9, Cluster({Array({-1}, TdAccessWaveform(3, 0x0A)), Scalar(3)})).Native();
  const TypeDesc *array = TDPSkipDynamicData(TD(dyn));
  EXPECT_EQ(TDCode(array), TypeCode::Array);
  // Two 6-byte steps: header and flavour of the measurement, then header and element count of the
  // cluster, whose first element is the array.
  EXPECT_EQ(array, TD(dyn) + 6 + 6);
  EXPECT_EQ(TDPSubElement(TD(dyn)), array);
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(TDDynamicDataArrayElement(TD(dyn)), TDPArrayElement(array)); });
  EXPECT_EQ(out, "");
  // Other descriptors pass through, with a warning from the strict form.
  const Bytes plain = Cluster({Scalar(3)}).Native();
  EXPECT_EQ(TDPSkipDynamicData(TD(plain)), TD(plain));
  out = CaptureDebugOutput([&] { EXPECT_EQ(TDPSubElement(TD(plain)), TD(plain)); });
  EXPECT_NE(out, "");
  const Bytes badDyn = Measure(9, Cluster({Array({-1}, Scalar(0x0A))})).Native();
  // The array here holds plain DBL values and not waveforms. The check is for a message alone, so
  // no particular return value is promised for this input.
  out = CaptureDebugOutput([&] { TDDynamicDataArrayElement(TD(badDyn)); });
  EXPECT_NE(out, "");
}

// The cluster is placed 10 bytes into the block, so a function that forgets to add the start
// offset fails.
TEST_F(DescriptorAccessTest, ElementOffsetsInsideADescriptorHandle) {
  const Bytes c = Cluster({Scalar(3), Str(), Scalar(5), Array({-1}, Scalar(0x0A)), Scalar(1)}).Native();
  UHandle h = DSNewHandle(c.size() + 10);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h + 10, c.data(), c.size());
  EXPECT_EQ(TDElementOffset(h, 10, 0), 16);
  // Skips the cluster's 6 leading bytes, then the I32, the string and the U8: 10 + 6 + 4 + 8 + 4 =
  // 32.
  EXPECT_EQ(TDElementOffset(h, 10, 3), 10 + 6 + 4 + 8 + 4);
  // A negative index is reported, and the answer falls back to the start offset, which is itself a
  // usable offset. The return value alone therefore does not reveal the error.
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(TDElementOffset(h, 10, -1), 10); });
  EXPECT_NE(out, "");
  int32 offset = 0;
  EXPECT_EQ(TDClusterArrayEltOffset(nullptr, h, 10, &offset), kErrNone);
  // The array descriptor is at 32, and its header, dimension count and single bound take 10 more
  // bytes, so the element type is at 42.
  EXPECT_EQ(offset, 10 + 6 + 4 + 8 + 4 + 10);
  EXPECT_EQ(TDCode(*h + offset), TypeCode::DBL);
  out = CaptureDebugOutput([&] { EXPECT_EQ(TDClusterArrayEltOffset(nullptr, h, 10, nullptr), kErrArg); });
  EXPECT_NE(out, "");
  DSDisposeHandle(h);
}

}  // namespace
