// The text form of variants: golden texts for values, arrays with their
// element limit, clusters with their depth limit, nested variants and
// attributes. The formatter's backslash-n gives CR LF.
#include <cstring>
#include <string>
#include <vector>

#include "data/variants/variant_internal.h"
#include "tests/data/data_fixture.h"
#include "tests/data/variants/variant_make.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/printf.h"

namespace {

using namespace tdb;
using VariantTextTest = DataTest;

// Compares the text of variants with exact expected strings. TextOf asks ZrVariantText for a
// handle, copies its bytes into a std::string and frees the handle, so the tests compare plain
// strings; a handle must come back even when the text is empty or the variant is null. MakeVariant
// builds the variants as owning pointers, and array and path sources are disposed before the text
// is taken, so each variant must hold its own copy. Text handles are freed with AZDisposeHandle,
// array handles with DSDisposeHandle.
std::string TextOf(const ZrVariant *v, int32 mode = 1) {
  LStrHandle h = ZrVariantText(v, mode);
  EXPECT_NE(h, nullptr);
  std::string text;
  if (h) text.assign(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h)));
  AZDisposeHandle(reinterpret_cast<UHandle>(h));
  return text;
}

// Lays out a one-dimensional array as a 4-byte count followed by the elements, each equal to its
// index, so a count of 3 takes 16 bytes and holds 0, 1, 2. The caller disposes the handle.
UHandle I32Array(int32 count) {
  UHandle h = DSNewHandle(4 + 4 * size_t(count));
  std::memcpy(*h, &count, 4);
  for (int32 i = 0; i < count; ++i) std::memcpy(*h + 4 + 4 * i, &i, 4);
  return h;
}

TEST_F(VariantTextTest, ValuesAtTheTopLevel) {
  const int32 five = 5;
  const uint8_t yes = 1;
  const uint16_t item = 1;
  TestString text("hi");
  UHandle three = I32Array(3);
  struct Case {
    const char *what;
    VariantPtr v;
    std::string expected;
  };
  Case cases[] = {
      {"empty", VariantPtr(ZrVariantNew()), ""},
      {"number", MakeVariant(Scalar(0x03), &five), "5\r\n"},
      {"Boolean", MakeVariant(Scalar(0x21), &yes), "TRUE\r\n"},
      {"enum item", MakeVariant(Enum(0x16, {"zero", "one"}), &item), "one\r\n"},
      {"string", MakeVariant(Str(), text.slot()), "\"hi\"\r\n"},
      {"array", MakeVariant(Array({-1}, Scalar(0x03)), &three),
       "[3]\r\n[ 0] -> 0\r\n[ 1] -> 1\r\n[ 2] -> 2\r\n"},
  };
  DSDisposeHandle(three);
  // Each component starts with its length byte. The literals are split because a hex escape would
  // otherwise swallow the a and the b as further hex digits.
  Path path = FMakePath(nullptr, kPathRelative, "\x01" "a", "\x02" "bc", nullptr);
  VariantPtr pathVariant = MakeVariant(Str(-1, 0x32), &path);
  FDisposePath(path);
  EXPECT_EQ(TextOf(pathVariant.get()), "\"a/bc\"\r\n");
  // A null string or path handle is two quotes.
  for (uint8_t code : {uint8_t(0x30), uint8_t(0x32)}) {
    const Bytes td = Str(-1, code).Native();
    const UHandle none = nullptr;
    LStrHandle h = reinterpret_cast<LStrHandle>(AZNewHClr(4));
    // Called directly, ZrValueText yields the bare value; the line end seen in the top-level texts
    // is not part of it.
    EXPECT_EQ(ZrValueText(h, td.data(), &none, 1, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))), "\"\"");
    AZDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextOf(c.v.get()), c.expected);
  }
  // Only modes 1 and 3 describe.
  EXPECT_EQ(TextOf(cases[1].v.get(), 3), "5\r\n");
  EXPECT_EQ(TextOf(cases[1].v.get(), 2), "");
}

TEST_F(VariantTextTest, LongArraysListTheFirstThousandAndTheLast) {
  UHandle array = I32Array(1500);
  VariantPtr v = MakeVariant(Array({-1}, Scalar(0x03)), &array);
  DSDisposeHandle(array);
  const std::string text = TextOf(v.get());
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the text.
  EXPECT_EQ(text.rfind("[1500]\r\n[ 0] -> 0\r\n[ 1] -> 1\r\n", 0), 0u);
  EXPECT_NE(text.find("[998] -> 998\r\n[999] -> 999 ... \r\n"), std::string::npos);
  EXPECT_EQ(text.find("[1000]"), std::string::npos);
  // The marker stands for skipped elements: of 1500, indexes 0 to 999 and 1499 are listed and 499
  // are left out. With 1001 nothing lies between index 999 and the last one.
  const std::string tail = " ... \r\n[1499] -> 1499\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  // With 1001 elements the last one follows without the marker.
  array = I32Array(1001);
  v = MakeVariant(Array({-1}, Scalar(0x03)), &array);
  DSDisposeHandle(array);
  const std::string shorter = TextOf(v.get());
  EXPECT_NE(shorter.find("[999] -> 999\r\n[1000] -> 1000\r\n"), std::string::npos);
  EXPECT_EQ(shorter.find(" ... "), std::string::npos);
}

TEST_F(VariantTextTest, ClustersLabelTheirElementsAndStopAtTheDepth) {
  const int32 pair[2] = {1, 2};
  VariantPtr named = MakeVariant(Cluster({Scalar(0x03).Name("a"), Scalar(0x03).Name("b")}), pair);
  EXPECT_EQ(TextOf(named.get()), "'a' -> 1\r\n'b' -> 2\r\n");
  VariantPtr unnamed = MakeVariant(Cluster({Scalar(0x03), Scalar(0x03)}), pair);
  EXPECT_EQ(TextOf(unnamed.get()), "Element 1 -> 1\r\nElement 2 -> 2\r\n");
  // {{1, {2}}}: the innermost cluster is below the depth limit.
  VariantPtr deep = MakeVariant(Cluster({Cluster({Scalar(0x03), Cluster({Scalar(0x03)})})}), pair);
  // Elements of the outer cluster get a line each, the cluster inside is written in braces, and
  // the one inside that shrinks to {...}, so the 2 in the data never shows.
  EXPECT_EQ(TextOf(deep.get()), "Element 1 -> {1, {...}}\r\n");
}

TEST_F(VariantTextTest, NestedVariantsAndAttributes) {
  const int32 three = 3, five = 5;
  const int16 one = 1;
  TestString text("s");
  VariantPtr inner = MakeVariant(Scalar(0x03), &three);
  AddAttribute(inner.get(), "hidden", Scalar(0x02), &one);
  const ZrVariant *slot = inner.get();
  // The inner variant's attributes are not shown.
  VariantPtr outer = MakeVariant(Scalar(0x53), &slot);
  EXPECT_EQ(TextOf(outer.get()), "<3>\r\n");
  // Four zero bytes are a null inner variant pointer, which is shown as <Empty>.
  const uint8_t nothing[4] = {};
  VariantPtr holdsEmpty = MakeVariant(Cluster({Scalar(0x53)}), nothing);
  EXPECT_EQ(TextOf(holdsEmpty.get()), "Element 1 -> <Empty>\r\n");

  VariantPtr v = MakeVariant(Scalar(0x03), &five);
  AddAttribute(v.get(), "b", Str(), text.slot());
  // Added after b but expected first, since attributes are listed by name and not in the order
  // they were added.
  AddAttribute(v.get(), "a", Scalar(0x02), &one);
  EXPECT_EQ(TextOf(v.get()), "5\r\n\r\nAttributes (2):\r\n   'a' -> 1\r\n   'b' -> \"s\"\r\n");
  // Attributes alone: no blank line before the heading.
  VariantPtr onlyAttributes(ZrVariantNew());
  AddAttribute(onlyAttributes.get(), "a", Scalar(0x02), &one);
  EXPECT_EQ(TextOf(onlyAttributes.get()), "Attributes (1):\r\n   'a' -> 1\r\n");
}

TEST_F(VariantTextTest, NullVariantIsEmptyAndTheHandleIsReused) {
  EXPECT_EQ(TextOf(nullptr), "");
  const int32 five = 5;
  VariantPtr v = MakeVariant(Scalar(0x03), &five);
  LStrHandle h = reinterpret_cast<LStrHandle>(AZNewHClr(4));
  // Leaves earlier content in the handle, so the exact comparison below fails if the new text is
  // appended instead of replacing it.
  ASSERT_EQ(AZLStrCatPrintf(h, "old text"), 0);
  ASSERT_EQ(ZrVariantTextCore(v.get(), &h, 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))), "5\r\n");
  AZDisposeHandle(reinterpret_cast<UHandle>(h));
}

}  // namespace
