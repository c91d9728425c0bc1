/*
 * Replaces the GL and OSMesa entry points with functions that draw nothing, so a test can check
 * what the renderer asked for. Install resets the shared log and state, then hands the renderer
 * the table. From there the renderer's calls go through the table's lambdas, which write text with
 * Note or NoteFloats and, for contexts and buffers, read or update State(). A test steers the run
 * by setting the failure flags or onFinish in State(), reads the result through Log() or Calls(),
 * and ends with Remove.
 */
#include "tests/draw/gl_recorder.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace gl_recorder {
namespace {
template <typename... A>
void Note(const char *name, A... args) {
  std::ostringstream out;
  out << name;
  ((out << ' ' << +args), ...);
  Log().push_back(out.str());
}
// Reads exactly n floats from v, so n must not exceed what the GL call promises its pointer holds.
void NoteFloats(const char *name, const float *v, int n) {
  std::ostringstream out;
  out << name;
  for (int i = 0; i < n; ++i) out << ' ' << v[i];
  Log().push_back(out.str());
}
// Only its address matters: a non-null handle that is never read through. Every created context
// gets this same address, so tests tell contexts apart by the counters.
int gFakeContext;
const GLubyte kVersion[] = "1.3 Mesa 22.3 (recording stubs)";

RMGLTable MakeTable() {
  RMGLTable t{};
  t.OSMesaCreateContext = [](GLenum format, OSMesaContext) -> OSMesaContext {
    // Logged before the failure check, so a refused creation still shows in the log though
    // contextsMade stays unchanged.
    Note("OSMesaCreateContext", format);
    if (State().failCreate) return nullptr;
    ++State().contextsMade;
    return reinterpret_cast<OSMesaContext>(&gFakeContext);
  };
  t.OSMesaMakeCurrent = [](OSMesaContext, void *buffer, GLenum type, GLsizei w, GLsizei h) -> GLboolean {
    Note("OSMesaMakeCurrent", type, w, h);
    // A refusal leaves the buffer and size of the last successful call in place.
    if (State().failMakeCurrent) return GL_FALSE;
    State().buffer = static_cast<unsigned char *>(buffer), State().width = w, State().height = h;
    return GL_TRUE;
  };
  t.OSMesaPixelStore = [](GLint n, GLint v) { Note("OSMesaPixelStore", n, v); };
  t.OSMesaDestroyContext = [](OSMesaContext) {
    Note("OSMesaDestroyContext");
    ++State().contextsDestroyed;
  };
  // Answers the same string for every name and leaves no line in the log.
  t.glGetString = [](GLenum) -> const GLubyte * { return kVersion; };
  t.glEnable = [](GLenum c) { Note("glEnable", c); };
  t.glDisable = [](GLenum c) { Note("glDisable", c); };
  t.glEnableClientState = [](GLenum c) { Note("glEnableClientState", c); };
  t.glDisableClientState = [](GLenum c) { Note("glDisableClientState", c); };
  t.glHint = [](GLenum a, GLenum b) { Note("glHint", a, b); };
  t.glCullFace = [](GLenum a) { Note("glCullFace", a); };
  t.glFrontFace = [](GLenum a) { Note("glFrontFace", a); };
  t.glPolygonMode = [](GLenum a, GLenum b) { Note("glPolygonMode", a, b); };
  t.glShadeModel = [](GLenum a) { Note("glShadeModel", a); };
  t.glBlendFunc = [](GLenum a, GLenum b) { Note("glBlendFunc", a, b); };
  t.glClearColor = [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) { Note("glClearColor", r, g, b, a); };
  t.glClearDepth = [](GLclampd d) { Note("glClearDepth", d); };
  t.glClear = [](GLbitfield m) { Note("glClear", m); };
  t.glScissor = [](GLint x, GLint y, GLsizei w, GLsizei h) { Note("glScissor", x, y, w, h); };
  t.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h) { Note("glViewport", x, y, w, h); };
  t.glFinish = [] {
    Note("glFinish");
    // Runs after the line is logged and before the caller gets control back, so pixels the hook
    // paints into State().buffer are there when the renderer reads it.
    if (State().onFinish) State().onFinish();
  };
  t.glLightfv = [](GLenum l, GLenum n, const GLfloat *v) {
    Note("glLightfv", l, n);
    // Extends the line Note has just pushed, so it must follow that call directly. The dots stand
    // for the values, which are not recorded.
    Log().back() += " ...";
    (void)v;
  };
  t.glLightModelfv = [](GLenum n, const GLfloat *v) {
    // The parameter number goes into the name because NoteFloats prints only floats. Just the
    // first value is logged, even for parameters that take four.
    NoteFloats(("glLightModelfv " + std::to_string(n)).c_str(), v, 1);
  };
  t.glMaterialfv = [](GLenum f, GLenum n, const GLfloat *v) {
    // Shininess is a single float, so reading four there would run past the caller's value.
    NoteFloats(("glMaterialfv " + std::to_string(f) + " " + std::to_string(n)).c_str(), v, n == GL_SHININESS ? 1 : 4);
  };
  t.glMaterialf = [](GLenum f, GLenum n, GLfloat v) { Note("glMaterialf", f, n, v); };
  t.glMatrixMode = [](GLenum m) { Note("glMatrixMode", m); };
  t.glLoadIdentity = [] { Note("glLoadIdentity"); };
  t.glLoadMatrixf = [](const GLfloat *m) { NoteFloats("glLoadMatrixf", m, 16); };
  t.glMultMatrixf = [](const GLfloat *m) { NoteFloats("glMultMatrixf", m, 16); };
  t.glOrtho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble tp, GLdouble n, GLdouble f) {
    Note("glOrtho", l, r, b, tp, n, f);
  };
  t.glFrustum = [](GLdouble l, GLdouble r, GLdouble b, GLdouble tp, GLdouble n, GLdouble f) {
    Note("glFrustum", l, r, b, tp, n, f);
  };
  t.glTranslatef = [](GLfloat x, GLfloat y, GLfloat z) { Note("glTranslatef", x, y, z); };
  t.glRotatef = [](GLfloat a, GLfloat x, GLfloat y, GLfloat z) { Note("glRotatef", a, x, y, z); };
  t.glScalef = [](GLfloat x, GLfloat y, GLfloat z) { Note("glScalef", x, y, z); };
  t.glBegin = [](GLenum m) { Note("glBegin", m); };
  t.glEnd = [] { Note("glEnd"); };
  t.glVertex2f = [](GLfloat x, GLfloat y) { Note("glVertex2f", x, y); };
  t.glVertex3f = [](GLfloat x, GLfloat y, GLfloat z) { Note("glVertex3f", x, y, z); };
  t.glVertex3fv = [](const GLfloat *v) { NoteFloats("glVertex3fv", v, 3); };
  t.glNormal3f = [](GLfloat x, GLfloat y, GLfloat z) { Note("glNormal3f", x, y, z); };
  t.glNormal3fv = [](const GLfloat *v) { NoteFloats("glNormal3fv", v, 3); };
  t.glColor4f = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Note("glColor4f", r, g, b, a); };
  t.glColor4ubv = [](const GLubyte *v) { Note("glColor4ubv", v[0], v[1], v[2], v[3]); };
  t.glLineWidth = [](GLfloat w) { Note("glLineWidth", w); };
  t.glPointSize = [](GLfloat s) { Note("glPointSize", s); };
  t.glLineStipple = [](GLint f, GLushort p) { Note("glLineStipple", f, p); };
  // The array's address is left out here and in the similar calls below, since it can differ
  // between runs and would make expected lines unstable.
  t.glVertexPointer = [](GLint s, GLenum ty, GLsizei st, const GLvoid *) { Note("glVertexPointer", s, ty, st); };
  t.glNormalPointer = [](GLenum ty, GLsizei st, const GLvoid *) { Note("glNormalPointer", ty, st); };
  t.glColorPointer = [](GLint s, GLenum ty, GLsizei st, const GLvoid *) { Note("glColorPointer", s, ty, st); };
  t.glTexCoordPointer = [](GLint s, GLenum ty, GLsizei st, const GLvoid *) { Note("glTexCoordPointer", s, ty, st); };
  t.glEdgeFlagPointer = [](GLsizei st, const GLvoid *) { Note("glEdgeFlagPointer", st); };
  t.glDrawElements = [](GLenum m, GLsizei c, GLenum ty, const GLvoid *) { Note("glDrawElements", m, c, ty); };
  t.glRasterPos2f = [](GLfloat x, GLfloat y) { Note("glRasterPos2f", x, y); };
  t.glDrawPixels = [](GLsizei w, GLsizei h, GLenum f, GLenum ty, const GLvoid *p) {
    // The copy below counts four bytes a pixel whatever the format and type, so both p and the
    // current buffer must hold that much: 2 x 3 pixels move 24 bytes. With no buffer current, the
    // call is only logged.
    Note("glDrawPixels", w, h, f, ty);
    // What the library does: the pixels become the framebuffer's.
    if (State().buffer) std::memcpy(State().buffer, p, size_t(w) * size_t(h) * 4);
  };
  t.glNewList = [](GLuint l, GLenum m) { Note("glNewList", l, m); };
  t.glEndList = [] { Note("glEndList"); };
  t.glCallList = [](GLuint l) { Note("glCallList", l); };
  return t;
}
}  // namespace

std::vector<std::string> &Log() {
  static std::vector<std::string> log;
  return log;
}

Current &State() {
  static Current state;
  return state;
}

// Built on first use and kept for the rest of the program, so the pointer Install passes on stays
// valid between tests.
const RMGLTable &Table() {
  static const RMGLTable table = MakeTable();
  return table;
}

void Install() {
  Log().clear();
  // Clears the failure flags and onFinish too, so a test must set them after Install.
  State() = Current{};
  RMSetGLTable(&Table());
}

void Remove() {
  RMSetGLTable(nullptr);
  Log().clear();
  // Also destroys the onFinish closure, which may refer to locals of the test that is ending.
  State() = Current{};
}

// Matches plain text, so "glEnd" also finds "glEndList" and "glVertex3f" also finds "glVertex3fv";
// a trailing space, as in "glVertex3f ", keeps the latter apart. An empty prefix returns the whole
// log. The lines are copies in call order and outlast a later clear.
std::vector<std::string> Calls(const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &line : Log())
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}
}  // namespace gl_recorder
