// The variant operation table as a plain-C client calls it: every slot
// removes exactly its arguments, and the value, string, array and copy
// operations behave as the client expects.
#include <cstdint>
#include <cstring>
#include <string>

#include "data/type_heap/type_heap.h"
#include "tests/data/variants/variant_test_support.h"
#include "tests/support/leak_check.h"
#include "zr/numeric.h"
#include "zr/path.h"

// Exercises the variant operation table through the client_ functions, which see a variant only as
// an opaque Obj pointer. One test walks the whole table by slot number with raw argument words;
// the others build variants with Held, call the typed functions, and check the returned status
// together with what landed in the variant's data, an output argument or a client Buffer. Buffers,
// paths and string handles made by a test are released by that test, while Held destroys its own
// variant. A status of 0 means success throughout, including for yes-or-no questions.
struct Obj;
struct Buffer;

extern "C" {
Buffer *client_buffer_new(const char *text, int32_t length);
const uint8_t *client_buffer_bytes(Buffer *b);
int32_t client_buffer_length(Buffer *b);
int32_t client_buffer_set_length_calls(Buffer *b);
void client_buffer_free(Buffer *b);
int32_t client_add_ref(Obj *v);
int32_t client_release(Obj *v);
int32_t client_query(Obj *v);
int32_t client_begin(Obj *v);
int32_t client_end(Obj *v);
int32_t client_set_bool(Obj *v, uint8_t x);
int32_t client_get_bool(Obj *v, uint8_t *out);
int32_t client_set_i32(Obj *v, int32_t x);
int32_t client_get_i32(Obj *v, int32_t *out);
int32_t client_set_u32(Obj *v, uint32_t x);
int32_t client_get_u32(Obj *v, uint32_t *out);
int32_t client_set_i64(Obj *v, int64_t x);
int32_t client_get_u64(Obj *v, uint64_t *out);
int32_t client_set_dbl(Obj *v, double x);
int32_t client_get_dbl(Obj *v, double *out);
int32_t client_set_csg(Obj *v, float re, float im);
int32_t client_get_csg(Obj *v, float *re, float *im);
int32_t client_set_cdb(Obj *v, double re, double im);
int32_t client_get_cdb(Obj *v, double *re, double *im);
int32_t client_set_string(Obj *v, Buffer *b);
int32_t client_get_string(Obj *v, Buffer *b);
int32_t client_is_string(Obj *v, int32_t which);
int32_t client_copy_to(Obj *v, Obj *other);
int32_t client_copy_from(Obj *v, Obj *other);
int32_t client_flex_type(Obj *v);
int32_t client_flex_set(Obj *v, Buffer *b);
int32_t client_flex_get(Obj *v, Buffer *b);
int32_t client_num_dims(Obj *v);
int32_t client_num_elements(Obj *v);
int32_t client_dim_size(Obj *v, int32_t dim);
int32_t client_get_path(Obj *v, void **out);
int32_t client_destroy(Obj *v, int32_t flags);
Obj *client_foreign_new(void);
void client_foreign_free(Obj *o);
// Calls a slot by its number with raw 32-bit words, so nothing checks the argument types and the
// count in words has to match the slot. The result comes back as the return value, and balanced
// reports 1 when the slot took exactly its arguments off.
int32_t client_call_slot_words(Obj *v, int32_t slot, const uint32_t *args, int32_t words, int32_t *balanced);
}

namespace {

using namespace tdb;
using namespace variant_test;
using VariantOpsTest = DataTest;

// Only the pointer type changes, so a test can call the client through the Obj and then look at
// refCount, data or type in the same object.
Obj *C(ZrVariant *v) { return reinterpret_cast<Obj *>(v); }

// A variant holding one value of the given type, owned by the test.
struct Held {
  // The initializer runs for each constructor, so v exists before SetContents is called. One Held
  // owns one variant: a copied Held would share v and destroy it twice.
  ZrVariant *v = ZrVariantNew();
  Held() = default;
  template <typename T>
  Held(const Bytes &td, const T &value) {
    // SetContents receives the address of value, so for a string, path or inner variant that is
    // the address of the handle or pointer, not the handle itself. The tests dispose their own
    // handle while the Held is still alive, which relies on the contents being copied.
    EXPECT_EQ(v->SetContents(&value, TD(td), 0), 0);
  }
  // A null source gives the type without a value: a string or array then starts with a null
  // handle, and a variant slot starts empty.
  explicit Held(const Bytes &td) { EXPECT_EQ(v->SetContents(nullptr, TD(td), 0), 0); }
  ~Held() { ZrVariantDestroy(v, 1); }
  Obj *c() const { return C(v); }
};

const Bytes kU8 = Scalar(0x05).Native(), kVariantOpsI16 = Scalar(0x02).Native(), kVariantOpsI32 = Scalar(0x03).Native();
const Bytes kVariantOpsDBL = Scalar(0x0A).Native(), kBool = Scalar(0x21).Native(), kVariantOpsString = Str().Native();
const Bytes kVariantOpsVariant = Scalar(0x53).Native(), kPath = Str(-1, 0x32).Native();

// Argument words after the object, per slot, as the client declares them.
constexpr int32_t kWords[kZrVariantOpCount] = {2, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 2, 4,
                                               2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 7, 5, 3, 0,
                                               0, 1, 2, 1, 2, 1, 1, 0, 2, 2, 1, 1, 2, 2, 2, 2, 1};

TEST_F(VariantOpsTest, EverySlotRemovesExactlyItsArguments) {
  ZrVariant *v = ZrVariantNew();  // empty: every slot answers without a value
  Buffer *buffer = client_buffer_new("", 0);
  uint32_t scratch[16] = {};
  Path path = nullptr;
  for (int32_t slot = 0; slot < kZrVariantOpCount; ++slot) {
    // Seven words is the largest entry in kWords (slot 36), so one array serves every slot.
    uint32_t args[7];
    // By default each word is the address of scratch, so a slot that writes through a pointer
    // argument hits zeroed storage owned by the test. The cast to 32 bits keeps a whole address
    // only where pointers are 32 bits wide.
    for (uint32_t &a : args) a = uint32_t(reinterpret_cast<uintptr_t>(scratch));
    if (slot == 21 || slot == 22 || slot == 29 || slot == 30) args[0] = uint32_t(reinterpret_cast<uintptr_t>(buffer));
    // These two slots need a real variant as their argument, and the test hands them v itself.
    if (slot == 27 || slot == 28) args[0] = uint32_t(reinterpret_cast<uintptr_t>(v));
    // This slot stores a path through its argument, so it gets its own variable, which is disposed
    // after the loop if it was set.
    if (slot == 51) args[0] = uint32_t(reinterpret_cast<uintptr_t>(&path));
    if (slot == 56) args[0] = 0;  // destroy the contents only
    int32_t balanced = 0;
    const int32_t status = client_call_slot_words(C(v), slot, args, kWords[slot], &balanced);
    EXPECT_EQ(balanced, 1) << "slot " << slot;
    // The fixed answers of the slots without an operation behind them.
    int32_t expected = status;
    // expected starts out equal to status, so a slot outside the ranges below passes the
    // comparison whatever it answers and is tested for its argument count alone. The ranges do not
    // overlap, so their order does not matter.
    if ((slot >= 31 && slot <= 33) || (slot >= 35 && slot <= 38) || slot == 42 || slot == 43 || slot == 45)
      expected = 1;
    if (slot == 44 || (slot >= 48 && slot <= 50)) expected = kQJFail;
    if (slot == 46 || slot == 47) expected = 0;
    if (slot >= 52 && slot <= 55) expected = kQJNotImplemented;
    if (slot >= 11 && slot <= 14) expected = kQJWrongType;
    EXPECT_EQ(status, expected) << "slot " << slot;
  }
  EXPECT_EQ(scratch[0], 0u);  // slots 48 to 50 store 0
  if (path) FDisposePath(path);
  client_buffer_free(buffer);
  // v is still alive at this point because slot 56 was called with flag 0.
  ZrVariantDestroy(v, 1);
}

TEST_F(VariantOpsTest, NumbersConvertIntoAndOutOfTheHeldType) {
  {
    Held u8(kU8, uInt8(0));
    EXPECT_EQ(client_set_i32(u8.c(), 300), 0);
    uInt8 expected;
    const int32 in = 300;
    // 300 does not fit in a U8. The expected byte is computed with ConvertNum instead of being
    // written out, so the test demands that the setter agree with the library's own conversion.
    ConvertNum(TypeCode::I32, &in, TypeCode::U8, &expected);
    EXPECT_EQ(u8.v->data[0], expected);
  }
  Held dbl(kVariantOpsDBL, 2.5);
  int32_t i = 0;
  EXPECT_EQ(client_get_i32(dbl.c(), &i), 0);
  EXPECT_EQ(i, 2);
  // The setter converts to the held type instead of replacing it: 7 is stored as 7.0 and the
  // variant stays a DBL.
  EXPECT_EQ(client_set_u32(dbl.c(), 7u), 0);
  double d = 0;
  EXPECT_EQ(client_get_dbl(dbl.c(), &d), 0);
  EXPECT_EQ(d, 7.0);
  EXPECT_EQ(client_set_cdb(dbl.c(), 3.5, 9.0), 0);  // the real part lands
  double re = 0, im = 0;
  // Reading a DBL as a complex number pairs the stored 3.5 with an imaginary part of 0, so the 9.0
  // passed above is not kept anywhere.
  EXPECT_EQ(client_get_cdb(dbl.c(), &re, &im), 0);
  EXPECT_EQ(re, 3.5);
  EXPECT_EQ(im, 0.0);
  EXPECT_EQ(client_set_csg(dbl.c(), 1.25f, 0), 0);
  uint32_t u = 0;
  EXPECT_EQ(client_get_u32(dbl.c(), &u), 0);
  EXPECT_EQ(u, 1u);
  // 64-bit integers are refused even though the variant holds a number, the same answer slots 11
  // to 14 give in the table walk.
  EXPECT_EQ(client_set_i64(dbl.c(), 5), kQJWrongType);
  uint64_t big = 9;
  EXPECT_EQ(client_get_u64(dbl.c(), &big), kQJWrongType);
}

TEST_F(VariantOpsTest, BooleansAndNumbersDoNotMix) {
  Held i32(kVariantOpsI32, int32(5)), boolean(kBool, uInt8(0));
  EXPECT_EQ(client_set_bool(i32.c(), 1), kQJWrongType);
  EXPECT_EQ(client_set_i32(boolean.c(), 1), kQJWrongType);
  // Starts at 7 so that the 0 written by the failing getter can be seen.
  uint8_t b = 7;
  EXPECT_EQ(client_get_bool(i32.c(), &b), kQJWrongType);
  EXPECT_EQ(b, 0);  // written in every case
  // Any nonzero argument has to be stored as exactly 1, so 42 must not reach the data byte.
  EXPECT_EQ(client_set_bool(boolean.c(), 42), 0);
  EXPECT_EQ(boolean.v->data[0], 1);
  EXPECT_EQ(client_get_bool(boolean.c(), &b), 0);
  EXPECT_EQ(b, 1);
  // The wrong type leaves the other getters' outputs alone, except the
  // complex ones, which write zeros.
  Held text(kVariantOpsString);
  int32_t i = 77;
  EXPECT_EQ(client_get_i32(text.c(), &i), kQJWrongType);
  EXPECT_EQ(i, 77);
  float re = 1, im = 1;
  EXPECT_EQ(client_get_csg(text.c(), &re, &im), kQJWrongType);
  EXPECT_EQ(re, 0.0f);
  EXPECT_EQ(im, 0.0f);
  Held empty;
  // An empty variant has no held type to convert into, so a setter cannot give it one.
  EXPECT_EQ(client_set_dbl(empty.c(), 1.0), kQJWrongType);
}

TEST_F(VariantOpsTest, AVariantInAVariantIsReadAndWrittenThroughTheInnerOne) {
  Held inner(kVariantOpsI16, int16(7));
  Held outer(kVariantOpsVariant, inner.v);
  int32_t i = -1;
  EXPECT_EQ(client_get_i32(outer.c(), &i), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(client_set_dbl(outer.c(), 2.5), 0);
  // The slot is read again after the write. A directly held number converts to its own type, but
  // here the inner variant takes the type of the new value, so I16 becomes DBL and 2.5 is not
  // squeezed into an integer.
  const ZrVariant *now = *reinterpret_cast<ZrVariant **>(outer.v->data);
  EXPECT_EQ(TDCode(now->GetTD()), TypeCode::DBL);
  // A string cannot be read as a number: the output gets the default.
  LStrHandle text = NewLStr("x");
  Held holder(kVariantOpsString, text);
  Held wrap(kVariantOpsVariant, holder.v);
  // Unlike a directly held string, which answers kQJWrongType and leaves the output alone, an
  // inner string gives a conversion error and overwrites the 5 with 0.
  i = 5;
  EXPECT_EQ(client_get_i32(wrap.c(), &i), kErrVariantConvert);
  EXPECT_EQ(i, 0);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
  // An empty inner slot gets a variant of the value's type.
  Held nobody(kVariantOpsVariant);
  EXPECT_EQ(client_set_bool(nobody.c(), 1), 0);
  uint8_t b = 0;
  EXPECT_EQ(client_get_bool(nobody.c(), &b), 0);
  EXPECT_EQ(b, 1);
}

TEST_F(VariantOpsTest, StringsMoveThroughTheClientsBuffer) {
  Held text(kVariantOpsString);
  // The buffer starts with four bytes so that the length of 0 after the call proves the getter
  // really set it.
  Buffer *out = client_buffer_new("junk", 4);
  EXPECT_EQ(client_get_string(text.c(), out), 0);  // no handle: length 0
  EXPECT_EQ(client_buffer_length(out), 0);
  Buffer *in = client_buffer_new("hello", 5);
  EXPECT_EQ(client_set_string(text.c(), in), 0);
  EXPECT_EQ(client_get_string(text.c(), out), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(client_buffer_bytes(out)), 5), "hello");
  // Setting a text of length 0 leaves a null handle in the variant, not a handle to an empty
  // string.
  Buffer *none = client_buffer_new("", 0);
  EXPECT_EQ(client_set_string(text.c(), none), 0);
  EXPECT_EQ(*reinterpret_cast<LStrHandle *>(text.v->data), nullptr);
  Held number(kVariantOpsI32, int32(1));
  EXPECT_EQ(client_set_string(number.c(), in), kQJWrongType);
  EXPECT_EQ(client_get_string(number.c(), out), kQJWrongType);
  // The answer is a status, so 0 means the variant is a string for each of the four values of
  // which.
  for (int32_t which = 0; which < 4; ++which) {
    EXPECT_EQ(client_is_string(text.c(), which), 0);
    EXPECT_EQ(client_is_string(number.c(), which), kQJWrongType);
  }
  for (Buffer *b : {in, out, none}) client_buffer_free(b);
}

TEST_F(VariantOpsTest, ArrayShapeQueries) {
  const Bytes matrix = Array({-1, -1}, Scalar(0x03)).Native();
  Held held(matrix);
  EXPECT_EQ(client_num_dims(held.c()), 2);
  EXPECT_EQ(client_num_elements(held.c()), 0);
  // A reference into the variant's data, so the handle allocated next becomes the variant's own
  // array.
  UHandle &array = *reinterpret_cast<UHandle *>(held.v->data);
  // Room for two 4-byte dimension sizes and 12 four-byte elements, 56 bytes. It is an ASSERT
  // because the memcpy below writes through the handle.
  ASSERT_EQ(DSSetHandleSizeOrNew(&array, 8 + 4 * 12), 0);
  const int32 dims[2] = {3, 4};
  std::memcpy(*array, dims, 8);
  EXPECT_EQ(client_num_elements(held.c()), 12);
  // Dimensions count from 0, so index 1 is the 4 of {3, 4}; an index outside the range gives -1
  // instead of an error status.
  EXPECT_EQ(client_dim_size(held.c(), 1), 4);
  EXPECT_EQ(client_dim_size(held.c(), 5), -1);
  EXPECT_EQ(client_dim_size(held.c(), -1), -1);
  Held number(kVariantOpsI32, int32(1));
  EXPECT_EQ(client_num_dims(number.c()), 0);
  EXPECT_EQ(client_dim_size(number.c(), 0), -1);
}

TEST_F(VariantOpsTest, FlexTypeCodes) {
  const struct {
    Bytes td;
    int32 code;
  } kCases[] = {
      {Scalar(0x01).Native(), 0x0100},     {Scalar(0x07).Native(), 0x0301},
      {Scalar(0x1A).Native(), 0x0402},     {Scalar(0x0E).Native(), 0x0600},
      {Scalar(0x21).Native(), 0x0102},     {Str().Native(), 0x0900},
      {Str(-1, 0x32).Native(), 0x0905},    {Array({-1}, Scalar(0x01)).Native(), 0x0800},
      {Cluster({Scalar(0x01)}).Native(), 0x0801}, {Scalar(0x53).Native(), 0x0902},
      {Enum(0x15, {"a"}).Native(), 0},     {Str(-1, 0x33).Native(), 0},
      {Scalar(0x04).Native(), 0},          {Scalar(0x03).Name("n").Native(), 0x0300},
  };
  // A code of 0 means the type has no flex type. The name on the last I32 does not matter: its
  // 0x0300 is what the unnamed I32 writes as the bytes 0x00, 0x03 in the next test.
  for (const auto &c : kCases) {
    Held held(c.td);
    EXPECT_EQ(client_flex_type(held.c()), c.code) << std::hex << int(c.td[2]);
  }
  Held empty;
  EXPECT_EQ(client_flex_type(empty.c()), 0);
}

// Flex data: the description of a held I32 is its type record and its
// four bytes after the total length; a variant given that description
// holds a variant holding the I32.
TEST_F(VariantOpsTest, FlexDataMovesThroughTheClientsBuffer) {
  Held number(kVariantOpsI32, int32(5));
  Buffer *flex = client_buffer_new("", 0);
  EXPECT_EQ(client_flex_get(number.c(), flex), 0);
  // The leading length counts itself: 4 bytes of length, 2 of type record and 4 of value make 10.
  const uint8_t expected[] = {10, 0, 0, 0, 0x00, 0x03, 5, 0, 0, 0};
  ASSERT_EQ(client_buffer_length(flex), int32_t(sizeof expected));
  EXPECT_EQ(std::memcmp(client_buffer_bytes(flex), expected, sizeof expected), 0);
  Held target;
  EXPECT_EQ(client_flex_set(target.c(), flex), 0);
  EXPECT_EQ(TDCode(target.v->GetTD()), TypeCode::ZrVariant);
  int32_t i = 0;
  EXPECT_EQ(client_get_i32(target.c(), &i), 0);
  EXPECT_EQ(i, 5);
  Held wide(Scalar(0x04).Native(), int64(1));
  EXPECT_NE(client_flex_get(wide.c(), flex), 0);  // no flex form
  client_buffer_free(flex);
}

TEST_F(VariantOpsTest, PathsComeOutAsNewCopies) {
  Path p = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/tmp/a"), 6, &p), 0);
  Held held(kPath, p);
  void *out = nullptr;
  EXPECT_EQ(client_get_path(held.c(), &out), 0);
  ASSERT_NE(out, nullptr);
  // The pointer must differ from the one in the variant, since the caller disposes it while the
  // variant still holds its own.
  EXPECT_NE(out, *reinterpret_cast<Path *>(held.v->data));
  EXPECT_TRUE(FPathEqual(static_cast<Path>(out), p));
  FDisposePath(static_cast<Path>(out));
  FDisposePath(p);
  Held number(kVariantOpsI32, int32(1));
  EXPECT_EQ(client_get_path(number.c(), &out), kQJWrongType);
}

// The last release destroys the object: the test runs under ExpectNoLeak.
// The object holds a string, so one left alive keeps a handle live, which
// the check counts in every build (the object itself is counted only where
// the allocator reports its live bytes).
TEST_F(VariantOpsTest, ReferenceAndTransactionCounts) {
  ExpectNoLeak("released variant", [&] {
    ZrVariant *v = ZrVariantNew();
    LStrHandle text = NewLStr("held");
    EXPECT_EQ(v->SetContents(&text, TD(kVariantOpsString), 0), 0);
    // Disposed before the releases, so the variant's copy is the one string left for the leak
    // check to find.
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    EXPECT_EQ(client_query(C(v)), kQJFail);
    EXPECT_EQ(client_add_ref(C(v)), 0);
    EXPECT_EQ(v->refCount, 2);
    EXPECT_EQ(client_release(C(v)), 0);
    EXPECT_EQ(v->refCount, 1);
    EXPECT_EQ(client_begin(C(v)), 0);
    EXPECT_EQ(client_end(C(v)), 0);
    // One begin was already matched by one end, so this extra end has to log a message and leave
    // the count at 0 instead of taking it to -1.
    const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(client_end(C(v)), 0); });
    EXPECT_NE(log.find("Too many calls to QJZrVariantImp::EndTransaction()"), std::string::npos);
    EXPECT_EQ(v->transactions, 0);
    // The count goes from 1 to 0 here, which replaces the ZrVariantDestroy call other tests make.
    EXPECT_EQ(client_release(C(v)), 0);
  });
}

TEST_F(VariantOpsTest, CopyingBetweenTwoVariantsEnds) {
  Held source(kVariantOpsI32, int32(12)), target;
  EXPECT_EQ(client_copy_to(source.c(), target.c()), 0);
  EXPECT_EQ(ZrVariantCompare(source.v, target.v), 0);
  Held other(kVariantOpsDBL, 0.5);
  EXPECT_EQ(client_copy_from(target.c(), other.c()), 0);
  EXPECT_EQ(ZrVariantCompare(target.v, other.v), 0);
  EXPECT_EQ(client_copy_to(source.c(), source.c()), 0);
  // A foreign object that hands the copy straight back is stopped.
  Obj *foreign = client_foreign_new();
  EXPECT_EQ(client_copy_to(source.c(), foreign), kQJFail);
  EXPECT_EQ(client_copy_from(source.c(), foreign), kQJFail);
  client_foreign_free(foreign);
  // The destructor slot with flag 0 empties the object and keeps it.
  EXPECT_EQ(client_destroy(source.c(), 0), 0);
  EXPECT_TRUE(source.v->IsEmpty());
}

}  // namespace
