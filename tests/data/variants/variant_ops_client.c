/* A data-sharing client written in plain C: it sees a variant only as an
   object whose first word points to a table of stdcall operations, and
   declares that table itself, slot by slot, as an outside library would.
   The test program drives it through the small functions below. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* With stdcall the callee removes the arguments from the stack. A slot declared with the wrong
   argument list would therefore leave the caller's stack pointer off by the difference, not just
   pass bad values. */
#define STDCALL __attribute__((stdcall))

typedef struct Obj Obj;
typedef struct Buffer Buffer;

/* The order of the members is the contract: a call is made through the word at 4 times the slot
   number. The signatures must match too, because the callee pops as many bytes as its own
   parameters take. */
typedef struct {
  int32_t(STDCALL *QueryInterface)(Obj *, const void *, void **);
  int32_t(STDCALL *AddRef)(Obj *);
  int32_t(STDCALL *Release)(Obj *);
  int32_t(STDCALL *BeginTransaction)(Obj *, int32_t);
  int32_t(STDCALL *EndTransaction)(Obj *);
  int32_t(STDCALL *SetBool)(Obj *, uint8_t);
  int32_t(STDCALL *GetBool)(Obj *, uint8_t *);
  int32_t(STDCALL *SetI32)(Obj *, int32_t);
  int32_t(STDCALL *GetI32)(Obj *, int32_t *);
  int32_t(STDCALL *SetU32)(Obj *, uint32_t);
  int32_t(STDCALL *GetU32)(Obj *, uint32_t *);
  int32_t(STDCALL *SetI64)(Obj *, int64_t);
  int32_t(STDCALL *GetI64)(Obj *, int64_t *);
  int32_t(STDCALL *SetU64)(Obj *, uint64_t);
  int32_t(STDCALL *GetU64)(Obj *, uint64_t *);
  int32_t(STDCALL *SetDBL)(Obj *, double);
  int32_t(STDCALL *GetDBL)(Obj *, double *);
  /* Complex values travel as two separate numbers, not as a struct: 8 bytes of arguments here and
     16 for the double version, besides the object. */
  int32_t(STDCALL *SetCSG)(Obj *, float, float);
  int32_t(STDCALL *GetCSG)(Obj *, float *, float *);
  int32_t(STDCALL *SetCDB)(Obj *, double, double);
  int32_t(STDCALL *GetCDB)(Obj *, double *, double *);
  int32_t(STDCALL *SetString)(Obj *, Buffer *);
  int32_t(STDCALL *GetString)(Obj *, Buffer *);
  /* Four neighbouring slots, 23 to 26, share this signature and are reached by index. */
  int32_t(STDCALL *IsStringType[4])(Obj *, int32_t);
  int32_t(STDCALL *CopyToOther)(Obj *, Obj *);
  int32_t(STDCALL *CopyFromOther)(Obj *, Obj *);
  int32_t(STDCALL *SetFlexData)(Obj *, Buffer *);
  int32_t(STDCALL *GetFlexData)(Obj *, Buffer *);
  /* The reserved members hold the place of slots this client does not call. The numbers in their
     names are the first and last slot, both included, so 31 to 33 takes three words and
     GetFlexType lands on 34. */
  void *reserved31to33[3];
  int32_t(STDCALL *GetFlexType)(Obj *);
  void *reserved35to38[4];
  int32_t(STDCALL *GetNumDims)(Obj *);
  int32_t(STDCALL *GetNumElements)(Obj *);
  int32_t(STDCALL *GetDimSize)(Obj *, int32_t);
  void *reserved42to50[9];
  int32_t(STDCALL *GetPath)(Obj *, void **);
  void *reserved52to55[4];
  int32_t(STDCALL *Destroy)(Obj *, int32_t);
} Ops;

/* 57 words of 4 bytes make 228, so a forgotten or doubled slot stops the build, as does a target
   with 8-byte pointers. Two swapped members would still pass. */
_Static_assert(sizeof(Ops) == 57 * 4, "57 slots of one word");

/* Only this first word is known to the client. Whatever follows it in the object stays out of
   sight, so objects it did not create are handled by pointer and never copied. */
struct Obj {
  const Ops *ops;
};

/* The client's byte buffer: its own table of stdcall operations over a
   malloc block. */
typedef struct {
  int32_t(STDCALL *QueryInterface)(Buffer *, const void *, void **);
  int32_t(STDCALL *AddRef)(Buffer *);
  int32_t(STDCALL *Release)(Buffer *);
  uint8_t *(STDCALL *ReadPointer)(Buffer *);
  int32_t(STDCALL *Length)(Buffer *);
  uint8_t *(STDCALL *WritePointer)(Buffer *);
  /* The buffer is resized by its owner's code on request from the variant, so neither side frees
     memory that the other allocated. */
  int32_t(STDCALL *SetLength)(Buffer *, int32_t, int32_t);
  void(STDCALL *Destroy)(Buffer *, int32_t);
} BufferOps;

/* bytes has room for at least length bytes. setLengthCalls lets a test see whether, and how often,
   the variant resized the buffer. */
struct Buffer {
  const BufferOps *ops;
  uint8_t *bytes;
  int32_t length;
  int32_t setLengthCalls;
};

/* The high bit makes the result a negative int32, and out is left unwritten. */
static int32_t STDCALL BufQuery(Buffer *b, const void *id, void **out) {
  (void)b, (void)id, (void)out;
  return (int32_t)0x80004005u;
}
/* Serves as both AddRef and Release. No count is kept: the buffer lives until client_buffer_free. */
static int32_t STDCALL BufRef(Buffer *b) {
  (void)b;
  return 0;
}
/* An empty buffer yields NULL even though a one-byte block is still allocated. The function also
   fills the write slot, so the length has to be set before a write pointer is asked for. */
static uint8_t *STDCALL BufRead(Buffer *b) { return b->length ? b->bytes : NULL; }
static int32_t STDCALL BufLength(Buffer *b) { return b->length; }
static int32_t STDCALL BufSetLength(Buffer *b, int32_t length, int32_t flag) {
  (void)flag;
  /* Counted before the allocation, so a failed attempt counts as well. */
  ++b->setLengthCalls;
  /* Length 0 still asks for one byte, since realloc with size 0 may free the block and return
     NULL, which would look like a failure. The result goes into a local first, so on failure the
     old block and length remain valid. */
  uint8_t *bytes = realloc(b->bytes, length > 0 ? (size_t)length : 1);
  if (!bytes) return 2;
  b->bytes = bytes;
  b->length = length;
  return 0;
}
/* Frees the bytes but not the Buffer itself. Clearing the pointer makes a second call harmless, as
   free accepts NULL. */
static void STDCALL BufDestroy(Buffer *b, int32_t flags) {
  (void)flags;
  free(b->bytes);
  b->bytes = NULL;
  b->length = 0;
}

/* The initialisers are positional and must follow the order of BufferOps; BufRef and BufRead each
   fill two slots. */
static const BufferOps kBufferOps = {BufQuery, BufRef, BufRef, BufRead, BufLength, BufRead, BufSetLength, BufDestroy};

Buffer *client_buffer_new(const char *text, int32_t length) {
  /* The zeroed struct has a NULL bytes pointer, so the first realloc in BufSetLength acts as
     malloc. */
  Buffer *b = calloc(1, sizeof *b);
  b->ops = &kBufferOps;
  BufSetLength(b, length, 1);
  if (length > 0) memcpy(b->bytes, text, (size_t)length);
  /* The setup went through BufSetLength and was counted; starting again at 0 leaves only the calls
     made by the variant. */
  b->setLengthCalls = 0;
  return b;
}
/* Reads the field directly and so, unlike BufRead, returns a pointer for an empty buffer too. */
const uint8_t *client_buffer_bytes(Buffer *b) { return b->bytes; }
int32_t client_buffer_length(Buffer *b) { return b->length; }
int32_t client_buffer_set_length_calls(Buffer *b) { return b->setLengthCalls; }
/* Destroy has to run first, because it still reads the struct that the second step frees. */
void client_buffer_free(Buffer *b) {
  b->ops->Destroy(b, 1);
  free(b);
}

/* Typed calls through the table. */
int32_t client_add_ref(Obj *v) { return v->ops->AddRef(v); }
int32_t client_release(Obj *v) { return v->ops->Release(v); }
/* Only the result code is handed back; an interface pointer, if one were delivered, is dropped. */
int32_t client_query(Obj *v) {
  void *out = NULL;
  return v->ops->QueryInterface(v, NULL, &out);
}
int32_t client_begin(Obj *v) { return v->ops->BeginTransaction(v, 0); }
int32_t client_end(Obj *v) { return v->ops->EndTransaction(v); }
int32_t client_set_bool(Obj *v, uint8_t x) { return v->ops->SetBool(v, x); }
int32_t client_get_bool(Obj *v, uint8_t *out) { return v->ops->GetBool(v, out); }
int32_t client_set_i32(Obj *v, int32_t x) { return v->ops->SetI32(v, x); }
int32_t client_get_i32(Obj *v, int32_t *out) { return v->ops->GetI32(v, out); }
int32_t client_set_u32(Obj *v, uint32_t x) { return v->ops->SetU32(v, x); }
int32_t client_get_u32(Obj *v, uint32_t *out) { return v->ops->GetU32(v, out); }
/* The setter is the signed slot while the 64-bit getter below is the unsigned one, so reading back
   with it crosses from one type to the other. */
int32_t client_set_i64(Obj *v, int64_t x) { return v->ops->SetI64(v, x); }
int32_t client_get_u64(Obj *v, uint64_t *out) { return v->ops->GetU64(v, out); }
int32_t client_set_dbl(Obj *v, double x) { return v->ops->SetDBL(v, x); }
int32_t client_get_dbl(Obj *v, double *out) { return v->ops->GetDBL(v, out); }
int32_t client_set_csg(Obj *v, float re, float im) { return v->ops->SetCSG(v, re, im); }
int32_t client_get_csg(Obj *v, float *re, float *im) { return v->ops->GetCSG(v, re, im); }
int32_t client_set_cdb(Obj *v, double re, double im) { return v->ops->SetCDB(v, re, im); }
int32_t client_get_cdb(Obj *v, double *re, double *im) { return v->ops->GetCDB(v, re, im); }
int32_t client_set_string(Obj *v, Buffer *b) { return v->ops->SetString(v, b); }
int32_t client_get_string(Obj *v, Buffer *b) { return v->ops->GetString(v, b); }
/* which must be 0 to 3; it is not checked, and a larger value would call one of the slots that
   follow with the wrong signature. */
int32_t client_is_string(Obj *v, int32_t which) { return v->ops->IsStringType[which](v, 0); }
int32_t client_copy_to(Obj *v, Obj *other) { return v->ops->CopyToOther(v, other); }
int32_t client_copy_from(Obj *v, Obj *other) { return v->ops->CopyFromOther(v, other); }
int32_t client_flex_type(Obj *v) { return v->ops->GetFlexType(v); }
int32_t client_flex_set(Obj *v, Buffer *b) { return v->ops->SetFlexData(v, b); }
int32_t client_flex_get(Obj *v, Buffer *b) { return v->ops->GetFlexData(v, b); }
int32_t client_num_dims(Obj *v) { return v->ops->GetNumDims(v); }
int32_t client_num_elements(Obj *v) { return v->ops->GetNumElements(v); }
int32_t client_dim_size(Obj *v, int32_t dim) { return v->ops->GetDimSize(v, dim); }
int32_t client_get_path(Obj *v, void **out) { return v->ops->GetPath(v, out); }
int32_t client_destroy(Obj *v, int32_t flags) { return v->ops->Destroy(v, flags); }

/* A foreign variant implemented the naive way: each copy slot hands the
   work to the other object's opposite slot. */
static int32_t STDCALL ForeignCopyTo(Obj *self, Obj *other) { return other->ops->CopyFromOther(other, self); }
static int32_t STDCALL ForeignCopyFrom(Obj *self, Obj *other) { return other->ops->CopyToOther(other, self); }

Obj *client_foreign_new(void) {
  /* The table is static, so it outlives the objects and is shared by them all. The slots not set
     here are zero, so a foreign object can only be used through its two copy slots. */
  static Ops ops;
  ops.CopyToOther = ForeignCopyTo;
  ops.CopyFromOther = ForeignCopyFrom;
  Obj *o = calloc(1, sizeof *o);
  o->ops = &ops;
  return o;
}
void client_foreign_free(Obj *o) { free(o); }

/* Calls slot `slot` with the object and `words` argument words, from a
   hand-written call site, and tells whether the callee removed exactly
   those words from the stack. */
int32_t client_call_slot_words(Obj *v, int32_t slot, const uint32_t *args, int32_t words, int32_t *balanced);

/* Example with 3 words: esp goes down 12, is rounded down to 16 and goes up 12 again, so the three
   pushes end on the boundary. After a stdcall callee has removed its arguments, esp equals edi.
   ecx is cleared before the comparison because xor changes the flags that sete reads. esp is then
   restored from ebp, so a callee that popped too much or too little does no harm, and eax still
   holds its result. */
__asm__(
    ".text\n"
    ".globl client_call_words\n"
    ".type client_call_words, @function\n"
    /* int32 client_call_words(void *fn, const uint32 *args, int32 words,
       int32 *balanced): args are pushed last to first, onto a stack that
       is 16-byte aligned at the call (the sanitizer's stack bookkeeping
       relies on it); edi keeps where the arguments begin. */
    "client_call_words:\n"
    "  push %ebp\n"
    "  mov %esp, %ebp\n"
    "  push %ebx\n"
    "  push %esi\n"
    "  push %edi\n"
    "  mov 12(%ebp), %esi\n"
    "  mov 16(%ebp), %ecx\n"
    "  lea (,%ecx,4), %eax\n"
    "  sub %eax, %esp\n"
    "  and $-16, %esp\n"
    "  add %eax, %esp\n"
    "  mov %esp, %edi\n"
    "1:\n"
    "  test %ecx, %ecx\n"
    "  jz 2f\n"
    "  dec %ecx\n"
    "  push (%esi,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  xor %ecx, %ecx\n"
    "  cmp %esp, %edi\n"
    "  sete %cl\n"
    "  mov 20(%ebp), %ebx\n"
    "  mov %ecx, (%ebx)\n"
    "  lea -12(%ebp), %esp\n"
    "  pop %edi\n"
    "  pop %esi\n"
    "  pop %ebx\n"
    "  pop %ebp\n"
    "  ret\n"
    ".size client_call_words, .-client_call_words\n");

/* Declared without STDCALL because the routine ends in a plain ret and leaves its own four
   arguments to the caller. */
int32_t client_call_words(void *fn, const uint32_t *args, int32_t words, int32_t *balanced);

/* words counts 4-byte units, not parameters, so a double or an int64 takes two entries in args. It
   may be at most 7, because the array below has room for the object and seven more. */
int32_t client_call_slot_words(Obj *v, int32_t slot, const uint32_t *args, int32_t words, int32_t *balanced) {
  uint32_t all[8];
  all[0] = (uint32_t)(uintptr_t)v;
  for (int32_t i = 0; i < words && i < 7; ++i) all[i + 1] = args[i];
  /* Seen as a flat array of pointers, the table is indexed by slot number, which also reaches the
     reserved slots that have no typed member. */
  void *const *table = (void *const *)v->ops;
  /* The object pointer is an argument that the callee must remove as well, hence the extra word: a
     slot with one int32 parameter has to pop 8 bytes. */
  return client_call_words(table[slot], all, words + 1, balanced);
}
