// Replaying a 3-D scene stored in a picture: a stream of commands {u16
// opcode, i32 payload size, payload}, big-endian, each turned into the
// OpenGL call it names, drawn by a context of the scene's own into a
// buffer of at most 512 x 512 pixels and written to the port.
//
// The stream is outside data. A payload is read only within its declared
// size, and a size that is negative or passes the stream ends the scene
// (what was drawn so far is written). Array counts of opcode 14 are checked
// against the payload and every triangle index against the arrays it
// indexes; a capability index past the table ignores the command; display
// lists are numbered 1 to kSceneMaxList and never opened inside one
// another.
#include <bit>
#include <cstring>
#include <vector>

#include "draw/render/gl_table.h"
#include "draw/render/render.h"
#include "draw/render/render_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/images.h"
#include "zr/memory.h"

namespace {
// Caps the scene buffer at 512 x 512 x 4 = 1048576 bytes.
constexpr int32 kSceneMaxSide = 512;
// Two bytes of opcode and four of payload size.
constexpr int32 kSceneHeader = 6;
constexpr int32 kSceneMaxList = 65535;

// Opcodes 19 and 20 carry an index into this table, so the order is part of the stream format: 12
// is GL_DEPTH_TEST and 24 is GL_LIGHTING. Moving an entry changes what stored pictures enable.
const GLenum kCapabilities[] = {
    GL_ALPHA_TEST,
    GL_AUTO_NORMAL,
    GL_BLEND,
    GL_CLIP_PLANE0,
    GL_CLIP_PLANE1,
    GL_CLIP_PLANE2,
    GL_CLIP_PLANE3,
    GL_CLIP_PLANE4,
    GL_CLIP_PLANE5,
    GL_COLOR_LOGIC_OP,
    GL_COLOR_MATERIAL,
    GL_CULL_FACE,
    GL_DEPTH_TEST,
    GL_DITHER,
    GL_FOG,
    GL_INDEX_LOGIC_OP,
    GL_LIGHT0,
    GL_LIGHT1,
    GL_LIGHT2,
    GL_LIGHT3,
    GL_LIGHT4,
    GL_LIGHT5,
    GL_LIGHT6,
    GL_LIGHT7,
    GL_LIGHTING,
    GL_LINE_SMOOTH,
    GL_LINE_STIPPLE,
    GL_MAP1_COLOR_4,
    GL_MAP1_INDEX,
    GL_MAP1_NORMAL,
    GL_MAP1_TEXTURE_COORD_1,
    GL_MAP1_TEXTURE_COORD_2,
    GL_MAP1_TEXTURE_COORD_3,
    GL_MAP1_TEXTURE_COORD_4,
    GL_MAP1_VERTEX_3,
    GL_MAP1_VERTEX_4,
    GL_MAP2_COLOR_4,
    GL_MAP2_INDEX,
    GL_MAP2_NORMAL,
    GL_MAP2_TEXTURE_COORD_1,
    GL_MAP2_TEXTURE_COORD_2,
    GL_MAP2_TEXTURE_COORD_3,
    GL_MAP2_TEXTURE_COORD_4,
    GL_MAP2_VERTEX_3,
    GL_MAP2_VERTEX_4,
    GL_NORMALIZE,
    GL_POINT_SMOOTH,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE,
    GL_POLYGON_OFFSET_POINT,
    GL_POLYGON_SMOOTH,
    GL_POLYGON_STIPPLE,
    GL_RESCALE_NORMAL,
    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,
    GL_TEXTURE_1D,
    GL_TEXTURE_2D,
    GL_TEXTURE_3D,
    GL_TEXTURE_GEN_Q,
    GL_TEXTURE_GEN_R,
    GL_TEXTURE_GEN_S,
    GL_TEXTURE_GEN_T,
};
// Catches an entry added or dropped, which would shift the indices after it; it cannot catch two
// entries swapped.
static_assert(sizeof(kCapabilities) / sizeof(kCapabilities[0]) == 62);

// Lives from one scene to the next until RMFreeSceneBuffer. Since the context is reused, GL state
// set by one stream is still in force when the next begins, unless that stream sets it anew.
struct SceneTarget {
  UPtr pixels = nullptr;
  int64 bytes = 0;
  OSMesaContext context = nullptr;
};
SceneTarget gScene;

// A payload read within its size: every read past it fails, and a failed
// read leaves the reader failed.
class Payload {
 public:
  Payload(const uInt8 *bytes, int32 size) : bytes_(bytes), size_(size) {}
  bool ok() const { return ok_; }
  int32 left() const { return size_ - at_; }
  // Take has already moved at_ past the value, so the readers look back from at_. A failed read
  // gives 0, which callers must tell from a real 0 by asking ok().
  uInt8 Byte() { return Take(1) ? bytes_[at_ - 1] : 0; }
  uInt16 U16() { return Take(2) ? platform::LoadBig16(bytes_ + at_ - 2) : 0; }
  int32 I32() { return Take(4) ? int32(platform::LoadBig32(bytes_ + at_ - 4)) : 0; }
  float F32() { return std::bit_cast<float>(uInt32(I32())); }
  // The high word comes first, read by a declarator of its own so that the order is fixed: the
  // bytes 3F F0 and six zeros give 1.0.
  double F64() {
    const uInt32 high = uInt32(I32()), low = uInt32(I32());
    return std::bit_cast<double>(uint64_t(high) << 32 | low);
  }
  // Past the end the remaining values become 0 and ok() turns false, so test it once after the
  // whole group.
  void Floats(float *out, int32 n) {
    for (int32 i = 0; i < n; ++i) out[i] = F32();
  }
  // A count of elements of elementBytes each that the payload holds.
  bool Holds(int32 count, int32 elementBytes) {
    // The product is taken in 64 bits: 400000000 elements of 12 bytes would overflow an int32 and
    // could seem to fit. Callers ask this before they resize a vector, which bounds the memory a
    // stream can claim by its payload size.
    if (count < 0 || int64(count) * elementBytes > left()) ok_ = false;
    return ok_;
  }

 private:
  bool Take(int32 n) {
    // Compares with what is left instead of adding n to at_, which could overflow. The failure
    // sticks, so a later, shorter read cannot succeed at a wrong position.
    if (!ok_ || n > size_ - at_) return ok_ = false;
    at_ += n;
    return true;
  }
  const uInt8 *bytes_;
  int32 size_;
  int32 at_ = 0;
  bool ok_ = true;
};

struct SceneState {
  const RMGLTable *gl;
  // True between opcodes 11 and 12. GL does not allow one list to be opened inside another, and a
  // list still open at the end must be closed.
  bool inList = false;
};

// 1 and unknown codes give GL_ONE. The codes differ from BlendDestination's: 2 is the destination
// colour here and the source colour there, and 8 exists only here.
GLenum BlendSource(uInt8 b) {
  switch (b) {
    case 0: return GL_ZERO;
    case 2: return GL_DST_COLOR;
    case 3: return GL_ONE_MINUS_DST_COLOR;
    case 4: return GL_SRC_ALPHA;
    case 5: return GL_ONE_MINUS_SRC_ALPHA;
    case 6: return GL_DST_ALPHA;
    case 7: return GL_ONE_MINUS_DST_ALPHA;
    case 8: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// 0 and unknown codes give GL_ZERO, so a pair of unknown codes means GL_ONE, GL_ZERO, which is
// plain replacement.
GLenum BlendDestination(uInt8 b) {
  switch (b) {
    case 1: return GL_ONE;
    case 2: return GL_SRC_COLOR;
    case 3: return GL_ONE_MINUS_SRC_COLOR;
    case 4: return GL_SRC_ALPHA;
    case 5: return GL_ONE_MINUS_SRC_ALPHA;
    case 6: return GL_DST_ALPHA;
    case 7: return GL_ONE_MINUS_DST_ALPHA;
    default: return GL_ZERO;
  }
}

// The payload is a light number, a parameter number and as many floats as kCounts gives: 1, 3 and
// four floats set the position of GL_LIGHT1.
void SceneLight(const RMGLTable *gl, Payload &p) {
  const uInt8 light = p.Byte(), parameter = p.Byte();
  static const GLenum kNames[] = {GL_AMBIENT,
                                  GL_DIFFUSE,
                                  GL_SPECULAR,
                                  GL_POSITION,
                                  GL_SPOT_DIRECTION,
                                  GL_SPOT_EXPONENT,
                                  GL_SPOT_CUTOFF,
                                  GL_CONSTANT_ATTENUATION,
                                  GL_LINEAR_ATTENUATION,
                                  GL_QUADRATIC_ATTENUATION};
  static const int32 kCounts[] = {4, 4, 4, 4, 3, 1, 1, 1, 1, 1};
  // Tested before the tables are indexed. The reader has not failed, so the command is merely
  // ignored and the scene goes on.
  if (parameter > 9) return;
  float values[4] = {};
  p.Floats(values, kCounts[parameter]);
  // A light number past 7 is dropped here, after its values have been read, so a payload too short
  // for them still ends the scene.
  if (p.ok() && light < 8) gl->glLightfv(GL_LIGHT0 + light, kNames[parameter], values);
}

void SceneMaterial(const RMGLTable *gl, Payload &p) {
  const uInt8 face = p.Byte();
  uInt8 parameter = p.Byte();
  // 1 is the back, 2 both faces, and any other value the front.
  const GLenum glFace = face == 1 ? GL_BACK : face == 2 ? GL_FRONT_AND_BACK : GL_FRONT;
  // Must be caught before the table lookup, since kNames ends at index 5. The command is skipped
  // without failing the reader.
  if (parameter == 6) {
    DPrintf("This is unsupported.");
    return;
  }
  if (parameter > 6) {
    DPrintf("This needs to have an expected value");
    // Larger numbers are reported and then taken as 0, ambient, with four floats.
    parameter = 0;
  }
  static const GLenum kNames[] = {GL_AMBIENT,  GL_DIFFUSE,   GL_SPECULAR,
                                  GL_EMISSION, GL_SHININESS, GL_AMBIENT_AND_DIFFUSE};
  float values[4] = {};
  // Shininess, number 4, is a single value; the others are four-component colours.
  p.Floats(values, parameter == 4 ? 1 : 4);
  if (p.ok()) gl->glMaterialfv(glFace, kNames[parameter], values);
}

// Opcode 14: the arrays, each read and checked before any is used.
void SceneArrays(const RMGLTable *gl, Payload &p) {
  // GL is given pointers into these vectors, not copies, so they must outlive the draw call and
  // must not be resized once a pointer is set.
  std::vector<float> vertices, normals, texture;
  std::vector<uInt8> colours, edges;
  std::vector<GLuint> triangles;
  // In stream order: vertices, normals, colours, texture coordinates, edge flags, triangles. All
  // six counts are present even when zero: three vertices and one triangle take 40 + 16 + 16 = 72
  // bytes.
  int32 counts[6] = {};
  // Reads a count, then that many triples of floats, 12 bytes each. On a bad count the vector
  // stays empty and the failed reader stops the command further down.
  const auto floats = [&p](std::vector<float> &out, int32 *count) {
    *count = p.I32();
    if (!p.Holds(*count, 12)) return;
    out.resize(size_t(*count) * 3);
    p.Floats(out.data(), *count * 3);
  };
  // The same for byte elements: four bytes for a colour, one for an edge flag.
  const auto bytes = [&p](std::vector<uInt8> &out, int32 *count, int32 each) {
    *count = p.I32();
    if (!p.Holds(*count, each)) return;
    out.resize(size_t(*count) * size_t(each));
    for (uInt8 &b : out) b = p.Byte();
  };
  floats(vertices, &counts[0]);
  floats(normals, &counts[1]);
  bytes(colours, &counts[2], 4);
  floats(texture, &counts[3]);
  bytes(edges, &counts[4], 1);
  counts[5] = p.I32();
  if (p.Holds(counts[5], 12)) {
    triangles.resize(size_t(counts[5]) * 3);
    // A negative index turns into a huge unsigned one, -1 into 4294967295, so the upper bound test
    // below catches it too.
    for (GLuint &index : triangles) index = GLuint(p.I32());
  }
  // One test covers all six arrays, because a failed reader stays failed. Nothing has been passed
  // to GL yet, and SceneCommand then ends the scene.
  if (!p.ok()) {
    DPrintf("This opcode doesn't fit in the data");
    return;
  }
  // An index must name an element of every array that is drawn from.
  for (GLuint index : triangles)
    for (int32 a = 0; a < 5; ++a)
      if (counts[a] > 0 && index >= GLuint(counts[a])) {
        DPrintf("A triangle index is past its arrays in RMRenderScene");
        // The reader is still ok, so only this draw is dropped and the next command runs.
        return;
      }
  // Sets both states explicitly: an array left enabled without a new pointer would make GL read
  // from an address set earlier.
  const auto use = [gl](GLenum array, bool on) {
    on ? gl->glEnableClientState(array) : gl->glDisableClientState(array);
  };
  use(GL_VERTEX_ARRAY, counts[0] > 0);
  // Stride 0 means tightly packed, which is how the readers filled the vectors.
  if (counts[0] > 0) gl->glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  use(GL_NORMAL_ARRAY, counts[1] > 0);
  if (counts[1] > 0) gl->glNormalPointer(GL_FLOAT, 0, normals.data());
  use(GL_COLOR_ARRAY, counts[2] > 0);
  if (counts[2] > 0) gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
  use(GL_TEXTURE_COORD_ARRAY, counts[3] > 0);
  if (counts[3] > 0) gl->glTexCoordPointer(3, GL_FLOAT, 0, texture.data());
  use(GL_EDGE_FLAG_ARRAY, counts[4] > 0);
  if (counts[4] > 0) gl->glEdgeFlagPointer(0, edges.data());
  // Triangles need vertices to index.
  if (counts[5] > 0 && counts[0] > 0)
    gl->glDrawElements(GL_TRIANGLES, 3 * counts[5], GL_UNSIGNED_INT, triangles.data());
  // The arrays are freed here; nothing may point at them afterwards.
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY})
    gl->glDisableClientState(array);
}

// One command: false when the scene ends here.
bool SceneCommand(SceneState &s, uInt16 opcode, Payload &p) {
  const RMGLTable *gl = s.gl;
  float f[16] = {};
  switch (opcode) {
    case 1:
      p.Floats(f, 3);
      if (p.ok()) gl->glVertex3f(f[0], f[1], f[2]);
      break;
    case 2: {
      const uInt16 primitive = p.U16();
      if (p.ok()) gl->glBegin(primitive);
      break;
    }
    case 3: gl->glEnd(); break;
    case 4:
      p.Floats(f, 3);
      if (p.ok()) gl->glNormal3f(f[0], f[1], f[2]);
      break;
    case 5: gl->glLoadIdentity(); break;
    case 6:
      p.Floats(f, 3);
      if (p.ok()) gl->glTranslatef(f[0], f[1], f[2]);
      break;
    case 7:
      p.Floats(f, 4);
      // The angle in degrees comes first, then the axis.
      if (p.ok()) gl->glRotatef(f[0], f[1], f[2], f[3]);
      break;
    case 8:
      p.Floats(f, 3);
      if (p.ok()) gl->glScalef(f[0], f[1], f[2]);
      break;
    case 9:
      // Sixteen floats in GL's own order, column by column.
      p.Floats(f, 16);
      if (p.ok()) gl->glLoadMatrixf(f);
      break;
    case 10:
      p.Floats(f, 16);
      if (p.ok()) gl->glMultMatrixf(f);
      break;
    case 11: {
      const int32 list = p.I32();
      const uInt8 execute = p.Byte();
      // A request to open a list inside an open one is ignored, so the commands after it go on
      // into the list already open, and the next opcode 12 closes that one.
      if (!p.ok() || s.inList || list < 1 || list > kSceneMaxList) break;
      gl->glNewList(GLuint(list), execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
      s.inList = true;
      break;
    }
    case 12:
      // A close without an open list is ignored instead of raising a GL error.
      if (s.inList) gl->glEndList();
      s.inList = false;
      break;
    case 13: {
      const int32 list = p.I32();
      if (p.ok() && list >= 1 && list <= kSceneMaxList) gl->glCallList(GLuint(list));
      break;
    }
    case 14: SceneArrays(gl, p); break;
    case 15: {
      const uInt8 mode = p.Byte();
      if (p.ok() && mode <= 2) gl->glMatrixMode(mode == 0 ? GL_MODELVIEW : mode == 1 ? GL_PROJECTION : GL_TEXTURE);
      break;
    }
    case 16:
    case 17: {
      double d[6];
      // These six are stored as 4-byte floats, 24 bytes in all, and only widened for GL; opcode 22
      // is the one that stores a real double.
      for (double &v : d) v = p.F32();
      if (!p.ok()) break;
      (opcode == 16 ? gl->glFrustum : gl->glOrtho)(d[0], d[1], d[2], d[3], d[4], d[5]);
      break;
    }
    case 18: {
      // A braced list is evaluated left to right, so the four reads are sure to come in R, G, B, A
      // order. Function arguments would not give that promise.
      const GLubyte rgba[4] = {p.Byte(), p.Byte(), p.Byte(), p.Byte()};
      if (p.ok()) gl->glColor4ubv(rgba);
      break;
    }
    case 19:
    case 20: {
      const uInt16 index = p.U16();
      // An index past the table is ignored, while a missing one fails the reader and ends the
      // scene.
      if (!p.ok() || index >= sizeof(kCapabilities) / sizeof(kCapabilities[0])) break;
      (opcode == 19 ? gl->glEnable : gl->glDisable)(kCapabilities[index]);
      break;
    }
    case 21: SceneLight(gl, p); break;
    case 22: {
      const double depth = p.F64();
      if (p.ok()) gl->glClearDepth(depth);
      break;
    }
    case 23:
      p.Floats(f, 4);
      if (p.ok()) gl->glClearColor(f[0], f[1], f[2], f[3]);
      break;
    case 24: {
      const uInt8 mask = p.Byte();
      if (!p.ok()) break;
      // The stream has its own bit numbers, translated one by one: a mask of 3 clears colour and
      // depth. Higher bits have no effect.
      GLbitfield bits = 0;
      if (mask & 1) bits |= GL_COLOR_BUFFER_BIT;
      if (mask & 2) bits |= GL_DEPTH_BUFFER_BIT;
      if (mask & 4) bits |= GL_ACCUM_BUFFER_BIT;
      if (mask & 8) bits |= GL_STENCIL_BUFFER_BIT;
      gl->glClear(bits);
      break;
    }
    case 25: {
      const uInt8 source = p.Byte(), destination = p.Byte();
      if (p.ok()) gl->glBlendFunc(BlendSource(source), BlendDestination(destination));
      break;
    }
    case 26: {
      const uInt8 b = p.Byte();
      if (p.ok()) gl->glFrontFace(b == 0 ? GL_CCW : GL_CW);
      break;
    }
    case 27: {
      const uInt8 face = p.Byte(), mode = p.Byte();
      if (!p.ok()) break;
      gl->glPolygonMode(face == 0   ? GL_FRONT
                        : face == 1 ? GL_BACK
                                    : GL_FRONT_AND_BACK,
                        mode == 0   ? GL_POINT
                        : mode == 1 ? GL_LINE
                                    : GL_FILL);
      break;
    }
    case 33: SceneMaterial(gl, p); break;
    case 34: {
      const uInt16 m = p.U16();
      if (p.ok()) gl->glShadeModel(m == 0 ? GL_FLAT : GL_SMOOTH);
      break;
    }
    case 35: {
      const uInt16 which = p.U16();
      // Only the ambient colour has four components; the other two settings are a single float
      // used as a switch.
      p.Floats(f, which == 0 ? 4 : 1);
      if (p.ok())
        gl->glLightModelfv(which == 0   ? GL_LIGHT_MODEL_AMBIENT
                           : which == 1 ? GL_LIGHT_MODEL_LOCAL_VIEWER
                                        : GL_LIGHT_MODEL_TWO_SIDE,
                           f);
      break;
    }
    default: DPrintf("Unknown opcode in RMRenderScene"); return false;
  }
  // Catches the failures of all the cases above, which leave the switch without a GL call when
  // their reads fall short.
  if (!p.ok()) {
    DPrintf("This opcode doesn't fit in the data");
    return false;
  }
  return true;
}

// The scene buffer of width x height and the scene's context current on
// it: the table, or null (reported).
const RMGLTable *SceneContext(int32 width, int32 height) {
  const RMGLTable *gl = RMGL();
  if (!gl) return nullptr;
  const int64 bytes = int64(width) * height * 4;
  // The buffer only grows: after a 512 x 512 scene, smaller ones reuse its memory.
  if (bytes > gScene.bytes) {
    // Allocated before the old buffer is released, so a failure leaves the old one and its size as
    // they were.
    UPtr grown = AZNewPtr(size_t(bytes));
    if (!grown) {
      DPrintf("Unable to allocate buffer in RMRenderScene");
      return nullptr;
    }
    if (gScene.pixels) (void)AZDisposePtr(gScene.pixels);
    gScene.pixels = grown, gScene.bytes = bytes;
  }
  bool made = false;
  if (!gScene.context) {
    gScene.context = gl->OSMesaCreateContext(OSMESA_RGBA, nullptr);
    if (!gScene.context) {
      DPrintf("Unable to create OSMesa Context");
      return nullptr;
    }
    made = true;
  }
  // Needed even for an existing context: the buffer may have moved, and the size sets the row
  // spacing of 4 x width bytes that the final blit relies on.
  if (!gl->OSMesaMakeCurrent(gScene.context, gScene.pixels, GL_UNSIGNED_BYTE, width, height)) {
    DPrintf("width = %d, height = %d", int(width), int(height));
    return nullptr;
  }
  // Works on the current context, so it has to follow OSMesaMakeCurrent.
  if (made) gl->OSMesaPixelStore(OSMESA_Y_UP, 1);
  return gl;
}
}  // namespace

void RMRenderScene(const uInt8 *stream, int32 length, const Rect *rect) {
  if (!rect || DEmptyRect(rect)) {
    DPrintf("Empty rect in RMRenderScene");
    return;
  }
  // Larger rects are cut, not scaled: 800 x 300 renders 512 x 300 pixels.
  const int32 width = RectWidth(rect) < kSceneMaxSide ? RectWidth(rect) : kSceneMaxSide;
  const int32 height = RectHeight(rect) < kSceneMaxSide ? RectHeight(rect) : kSceneMaxSide;
  const RMGLTable *gl = SceneContext(width, height);
  if (!gl) return;
  // The context remembers the previous scene's sizes, so both are set before any command runs.
  gl->glScissor(0, 0, width, height);
  gl->glViewport(0, 0, width, height);
  SceneState state{gl};
  const uInt8 *at = stream;
  while (stream && length > 0) {
    if (length < kSceneHeader) {
      DPrintf("This opcode doesn't fit in the data");
      break;
    }
    // The bytes 00 05 00 00 00 00 are opcode 5 with an empty payload, six bytes in all.
    const uInt16 opcode = platform::LoadBig16(at);
    const int32 size = int32(platform::LoadBig32(at + 2));
    length -= kSceneHeader;
    // The header is already taken off length, so size is held against what really follows it. This
    // must come before the Payload is made, which trusts its size.
    if (size < 0 || size > length) {
      DPrintf("This opcode doesn't fit in the data");
      break;
    }
    Payload payload(at + kSceneHeader, size);
    // Moves on by the declared size, whatever the command reads, so one that ignores its payload
    // cannot put the stream out of step.
    at += kSceneHeader + size;
    length -= size;
    if (!SceneCommand(state, opcode, payload)) break;
  }
  // The context outlives this call, so a list left open would swallow the next scene's commands.
  if (state.inList) gl->glEndList();
  // Drawing must be complete before the pixels are read from memory.
  gl->glFinish();
  // Width and height never exceed the rect's own, so the sums stay within its right and bottom
  // edges and fit an int16.
  const Rect drawn{rect->top, rect->left, int16(rect->top + height), int16(rect->left + width)};
  (void)IMesaBuffer(&drawn, gScene.pixels, kPutMesaBuffer, 4 * width, nullptr, nullptr);
}

// The context goes first, as it still points at the pixels. The reset leaves zero bytes and no
// context, so a later scene builds both again.
void RMFreeSceneBuffer(void) {
  if (gScene.context)
    if (const RMGLTable *gl = RMGL()) gl->OSMesaDestroyContext(gScene.context);
  if (gScene.pixels) (void)AZDisposePtr(gScene.pixels);
  gScene = SceneTarget{};
}
