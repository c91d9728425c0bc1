// Fuzzes the replay of 3-D scene streams with GL bound to stubs: every
// command the stream names is carried out against a table of functions that
// do nothing but read what they are handed, so that glDrawElements reads
// every element its indices name from every array enabled. The scene is
// written into an 8 x 8 rect of a memory canvas. Every input must end
// without a crash, a sanitizer report or a leak.
//
// The seeds in corpus/scene_stream_fuzzer are small scenes written by hand
// from the command layout: a lit triangle, one drawn from arrays, and
// display lists.
#include <cstdint>
#include <cstring>

#include "draw/render/gl_table.h"
#include "draw/render/render.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/memory_canvas.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
struct Arrays {
  const GLvoid *pointer[5] = {};
  bool on[5] = {};
};
Arrays gArrays;
volatile uint8_t gSink;
int gContext;

int ArrayIndex(GLenum array) {
  switch (array) {
    case GL_VERTEX_ARRAY: return 0;
    case GL_NORMAL_ARRAY: return 1;
    case GL_COLOR_ARRAY: return 2;
    case GL_TEXTURE_COORD_ARRAY: return 3;
    case GL_EDGE_FLAG_ARRAY: return 4;
    default: return -1;
  }
}

void Touch(const void *p, size_t n) {
  const auto *b = static_cast<const uint8_t *>(p);
  for (size_t i = 0; i < n; ++i) gSink = b[i];
}

RMGLTable StubTable() {
  RMGLTable t{};
  t.OSMesaCreateContext = [](GLenum, OSMesaContext) { return reinterpret_cast<OSMesaContext>(&gContext); };
  t.OSMesaMakeCurrent = [](OSMesaContext, void *buffer, GLenum, GLsizei w, GLsizei h) -> GLboolean {
    std::memset(buffer, 0x40, size_t(w) * size_t(h) * 4);
    return GL_TRUE;
  };
  t.OSMesaPixelStore = [](GLint, GLint) {};
  t.OSMesaDestroyContext = [](OSMesaContext) {};
  t.glGetString = [](GLenum) -> const GLubyte * { return reinterpret_cast<const GLubyte *>("stub"); };
  t.glEnable = t.glDisable = [](GLenum) {};
  t.glEnableClientState = [](GLenum a) {
    if (ArrayIndex(a) >= 0) gArrays.on[ArrayIndex(a)] = true;
  };
  t.glDisableClientState = [](GLenum a) {
    if (ArrayIndex(a) >= 0) gArrays.on[ArrayIndex(a)] = false;
  };
  t.glHint = t.glBlendFunc = t.glPolygonMode = [](GLenum, GLenum) {};
  t.glCullFace = t.glFrontFace = t.glShadeModel = t.glMatrixMode = [](GLenum) {};
  t.glClearColor = [](GLclampf, GLclampf, GLclampf, GLclampf) {};
  t.glClearDepth = [](GLclampd) {};
  t.glClear = [](GLbitfield) {};
  t.glScissor = t.glViewport = [](GLint, GLint, GLsizei, GLsizei) {};
  t.glFinish = t.glLoadIdentity = t.glEnd = t.glEndList = [] {};
  t.glLightfv = t.glMaterialfv = [](GLenum, GLenum, const GLfloat *v) { Touch(v, sizeof(float)); };
  t.glLightModelfv = [](GLenum, const GLfloat *v) { Touch(v, sizeof(float)); };
  t.glMaterialf = [](GLenum, GLenum, GLfloat) {};
  t.glLoadMatrixf = t.glMultMatrixf = [](const GLfloat *m) { Touch(m, 16 * sizeof(float)); };
  t.glOrtho = t.glFrustum = [](GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {};
  t.glTranslatef = t.glScalef = t.glVertex3f = t.glNormal3f = [](GLfloat, GLfloat, GLfloat) {};
  t.glRotatef = t.glColor4f = [](GLfloat, GLfloat, GLfloat, GLfloat) {};
  t.glBegin = [](GLenum) {};
  t.glVertex2f = [](GLfloat, GLfloat) {};
  t.glVertex3fv = t.glNormal3fv = [](const GLfloat *v) { Touch(v, 3 * sizeof(float)); };
  t.glColor4ubv = [](const GLubyte *v) { Touch(v, 4); };
  t.glLineWidth = t.glPointSize = [](GLfloat) {};
  t.glLineStipple = [](GLint, GLushort) {};
  t.glVertexPointer = [](GLint, GLenum, GLsizei, const GLvoid *p) { gArrays.pointer[0] = p; };
  t.glNormalPointer = [](GLenum, GLsizei, const GLvoid *p) { gArrays.pointer[1] = p; };
  t.glColorPointer = [](GLint, GLenum, GLsizei, const GLvoid *p) { gArrays.pointer[2] = p; };
  t.glTexCoordPointer = [](GLint, GLenum, GLsizei, const GLvoid *p) { gArrays.pointer[3] = p; };
  t.glEdgeFlagPointer = [](GLsizei, const GLvoid *p) { gArrays.pointer[4] = p; };
  t.glDrawElements = [](GLenum, GLsizei count, GLenum, const GLvoid *indices) {
    static const size_t kElement[5] = {12, 12, 4, 12, 1};
    const auto *index = static_cast<const GLuint *>(indices);
    for (GLsizei i = 0; i < count; ++i)
      for (int a = 0; a < 5; ++a)
        if (gArrays.on[a])
          Touch(static_cast<const uint8_t *>(gArrays.pointer[a]) + index[i] * kElement[a], kElement[a]);
  };
  t.glRasterPos2f = [](GLfloat, GLfloat) {};
  t.glDrawPixels = [](GLsizei, GLsizei, GLenum, GLenum, const GLvoid *) {};
  t.glNewList = [](GLuint, GLenum) {};
  t.glCallList = [](GLuint) {};
  return t;
}

MemoryCanvas *Started() {
  static MemoryCanvas *canvas = []() -> MemoryCanvas * {
    if (MemInit() != kErrNone) return nullptr;
    ThInit();
    static const RMGLTable table = StubTable();
    RMSetGLTable(&table);
    return new MemoryCanvas(8, 32);
  }();
  return canvas;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  MemoryCanvas *canvas = Started();
  if (!canvas) return 0;
  gPort.hdc = uintptr_t(canvas->dc);
  RunWithoutLeaks([=] {
    // A copy of exactly the bytes given, so the sanitizer sees any read past them.
    uint8_t *stream = new uint8_t[size ? size : 1];
    if (size) std::memcpy(stream, bytes, size);
    const Rect rect{0, 0, 8, 8};
    RMRenderScene(stream, int32(size), &rect);
    delete[] stream;
  });
  return 0;
}
