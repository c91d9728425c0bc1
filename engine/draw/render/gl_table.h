// The off-screen OpenGL the renderer draws with: the OSMesa entry points
// and every GL 1.1 call the engine makes, held in one table of function
// pointers. The table is bound once, from "mesa.dll" (this platform's
// libOSMesa.so.8): OSMesa's own functions by name from the library, the GL
// calls through OSMesaGetProcAddress. Tests install a table of their own
// (recording stubs) in its place. Main thread only.
#pragma once

#include <GL/osmesa.h>

#include "zr/types.h"

struct RMGLTable {
  // OSMesa.
  OSMesaContext (*OSMesaCreateContext)(GLenum format, OSMesaContext share);
  GLboolean (*OSMesaMakeCurrent)(OSMesaContext context, void *buffer, GLenum type, GLsizei width, GLsizei height);
  void (*OSMesaPixelStore)(GLint name, GLint value);
  void (*OSMesaDestroyContext)(OSMesaContext context);
  // GL state.
  const GLubyte *(*glGetString)(GLenum name);
  void (*glEnable)(GLenum capability);
  void (*glDisable)(GLenum capability);
  void (*glEnableClientState)(GLenum array);
  void (*glDisableClientState)(GLenum array);
  void (*glHint)(GLenum target, GLenum mode);
  void (*glCullFace)(GLenum face);
  void (*glFrontFace)(GLenum mode);
  void (*glPolygonMode)(GLenum face, GLenum mode);
  void (*glShadeModel)(GLenum mode);
  void (*glBlendFunc)(GLenum source, GLenum destination);
  void (*glClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
  void (*glClearDepth)(GLclampd depth);
  void (*glClear)(GLbitfield mask);
  void (*glScissor)(GLint x, GLint y, GLsizei width, GLsizei height);
  void (*glViewport)(GLint x, GLint y, GLsizei width, GLsizei height);
  void (*glFinish)(void);
  // Lights and materials.
  void (*glLightfv)(GLenum light, GLenum name, const GLfloat *values);
  void (*glLightModelfv)(GLenum name, const GLfloat *values);
  void (*glMaterialfv)(GLenum face, GLenum name, const GLfloat *values);
  void (*glMaterialf)(GLenum face, GLenum name, GLfloat value);
  // Matrices.
  void (*glMatrixMode)(GLenum mode);
  void (*glLoadIdentity)(void);
  void (*glLoadMatrixf)(const GLfloat *m);
  void (*glMultMatrixf)(const GLfloat *m);
  void (*glOrtho)(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
  void (*glFrustum)(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
  void (*glTranslatef)(GLfloat x, GLfloat y, GLfloat z);
  void (*glRotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
  void (*glScalef)(GLfloat x, GLfloat y, GLfloat z);
  // Geometry.
  void (*glBegin)(GLenum mode);
  void (*glEnd)(void);
  void (*glVertex2f)(GLfloat x, GLfloat y);
  void (*glVertex3f)(GLfloat x, GLfloat y, GLfloat z);
  void (*glVertex3fv)(const GLfloat *v);
  void (*glNormal3f)(GLfloat x, GLfloat y, GLfloat z);
  void (*glNormal3fv)(const GLfloat *v);
  void (*glColor4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
  void (*glColor4ubv)(const GLubyte *v);
  void (*glLineWidth)(GLfloat width);
  void (*glPointSize)(GLfloat size);
  void (*glLineStipple)(GLint factor, GLushort pattern);
  void (*glVertexPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer);
  void (*glNormalPointer)(GLenum type, GLsizei stride, const GLvoid *pointer);
  void (*glColorPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer);
  void (*glTexCoordPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid *pointer);
  void (*glEdgeFlagPointer)(GLsizei stride, const GLvoid *pointer);
  void (*glDrawElements)(GLenum mode, GLsizei count, GLenum type, const GLvoid *indices);
  // Pixels.
  void (*glRasterPos2f)(GLfloat x, GLfloat y);
  void (*glDrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid *pixels);
  // Display lists.
  void (*glNewList)(GLuint list, GLenum mode);
  void (*glEndList)(void);
  void (*glCallList)(GLuint list);
};

// The bound table; null when the library or one of its entry points
// cannot be had (reported once).
const RMGLTable *RMGL(void);
// Installs a table in place of the library's (null: the library's again,
// bound on next use). For tests.
void RMSetGLTable(const RMGLTable *table);
